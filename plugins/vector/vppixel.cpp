// vppixel.cpp: span reading and writing in every surface format, dithering.
#include "vppixel.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#include "vpmem.h"

namespace vp {

namespace {

// Moves spans of pixels between a surface row and WideColor buffers, choosing the routine by depth
// code from two tables. A caller binds a surface with PixelRowBind, picks each line with
// PixelRowSelect, reads or stores columns, and at the end frees the error rows with
// PixelRowRelease. Stores to palette formats go through row.store8, which turns colours into
// indices by the inverse map, plainly, with an ordered matrix or with error diffusion; formats
// below 8 bits then pack those indices. The 16-bit stores dither with a smaller matrix, and 24 and
// 32 bits are copied byte by byte.
constexpr std::array<uint8_t, 32> Expand5Table() {
  std::array<uint8_t, 32> t{};
  for (int i = 1; i < 32; ++i) t[i] = static_cast<uint8_t>((i << 3) | 7);
  return t;
}

// The 8-bit dither's inverse-map cell parts: v -> min(15, v) at the shift.
constexpr std::array<uint16_t, 19> NibbleCells(int shift) {
  // The table must reach past 15 because the matrix value is added before the shift: (255 + 15) >>
  // 4 is 16, which is held at 15.
  std::array<uint16_t, 19> t{};
  for (int v = 0; v < 19; ++v) t[v] = static_cast<uint16_t>(std::min(15, v) << shift);
  return t;
}

// The 5-5-5 dither's channel parts: v -> min(31, v) at the shift.
constexpr std::array<uint16_t, 33> FiveBitParts(int shift) {
  // The largest index is (255 + 7) >> 3 = 32, one past the 5-bit range, hence 33 entries.
  std::array<uint16_t, 33> t{};
  for (int v = 0; v < 33; ++v) t[v] = static_cast<uint16_t>(std::min(31, v) << shift);
  return t;
}

constexpr auto kRedCells = NibbleCells(8);
constexpr auto kGreenCells = NibbleCells(4);
constexpr auto kBlueCells = NibbleCells(0);
constexpr auto kRed555 = FiveBitParts(10);
constexpr auto kGreen555 = FiveBitParts(5);
constexpr auto kBlue555 = FiveBitParts(0);
// Only red and blue have tables for 5-6-5; the 6-bit green is worked out in Dither565.
constexpr auto kRed565 = FiveBitParts(11);
constexpr auto kBlue565 = FiveBitParts(0);

// Expand555To32's three pre-shifted tables, one per 5-bit field.
constexpr std::array<uint32_t, 32> Expand5Shifted(int shift) {
  std::array<uint32_t, 32> t{};
  auto e = Expand5Table();
  for (int i = 0; i < 32; ++i) t[i] = static_cast<uint32_t>(e[i]) << shift;
  return t;
}
constexpr auto kExpandBlue32 = Expand5Shifted(0);
constexpr auto kExpandGreen32 = Expand5Shifted(8);
constexpr auto kExpandRed32 = Expand5Shifted(16);

WideColor Wide(int blue, int green, int red, int alpha) {
  return {static_cast<uint16_t>(blue), static_cast<uint16_t>(green), static_cast<uint16_t>(red),
          static_cast<uint16_t>(alpha)};
}

// The column is widened before the multiplication, so the byte offset is computed in pointer width
// and may be negative.
uint8_t *Column(const PixelRow &row, int32_t x, int bytesPerPixel) {
  return row.row + static_cast<ptrdiff_t>(x + row.xOffset) * bytesPerPixel;
}

// Built from single bytes, low byte first, so the pixel needs no alignment.
uint16_t Load16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
void Save16(uint8_t *p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// Palette formats below 8 bits: bits per pixel 1, 2 or 4.
template <int Bits>
void ReadPacked(PixelRow &row, int32_t x0, int32_t x1, WideColor *buffer) {
  constexpr int perByte = 8 / Bits;
  constexpr int mask = (1 << Bits) - 1;
  for (int32_t x = x0; x < x1; ++x) {
    int32_t p = x + row.xOffset;
    // The leftmost pixel sits in the highest bits: at 4 bits, p = 2 is the high nibble of byte 1
    // (shift 4) and p = 3 its low nibble (shift 0).
    int shift = (perByte - 1 - p % perByte) * Bits;
    *buffer++ = PaletteColor(row, static_cast<uint8_t>((row.row[p / perByte] >> shift) & mask));
  }
}

template <int Bits>
void StorePacked(PixelRow &row, int32_t x0, int32_t x1, const WideColor *buffer) {
  constexpr int perByte = 8 / Bits;
  constexpr int mask = (1 << Bits) - 1;
  // The indices pass through a fixed buffer, so a long span is handled in runs of at most 256
  // pixels.
  uint8_t indices[256];
  while (x0 < x1) {
    int32_t n = std::min<int32_t>(x1 - x0, 256);
    row.store8(row, x0, x0 + n, buffer, indices);
    int32_t p = x0 + row.xOffset;
    uint8_t *byte = row.row + p / perByte;
    int shift = (perByte - 1 - p % perByte) * Bits;
    for (int32_t i = 0; i < n; ++i) {
      *byte = static_cast<uint8_t>((*byte & ~(mask << shift)) | (indices[i] & mask) << shift);
      // At 2 bits the shift runs 6, 4, 2, 0 and then starts at 6 again in the next byte; pixels
      // outside the span keep their bits.
      shift -= Bits;
      if (shift < 0) {
        shift = 8 - Bits;
        ++byte;
      }
    }
    x0 += n;
    buffer += n;
  }
}

void Read8(PixelRow &row, int32_t x0, int32_t x1, WideColor *buffer) {
  const uint8_t *p = Column(row, x0, 1);
  for (int32_t x = x0; x < x1; ++x) *buffer++ = PaletteColor(row, *p++);
}

void Store8Span(PixelRow &row, int32_t x0, int32_t x1, const WideColor *buffer) {
  row.store8(row, x0, x1, buffer, Column(row, x0, 1));
}

void Read555(PixelRow &row, int32_t x0, int32_t x1, WideColor *buffer) {
  const uint8_t *p = Column(row, x0, 2);
  for (int32_t x = x0; x < x1; ++x, p += 2) *buffer++ = Unpack555(Load16(p));
}

void Read565(PixelRow &row, int32_t x0, int32_t x1, WideColor *buffer) {
  const uint8_t *p = Column(row, x0, 2);
  for (int32_t x = x0; x < x1; ++x, p += 2) *buffer++ = Unpack565(Load16(p));
}

// The 16-bit pixel of c, plain or with the matrix value d added.
uint16_t Dither555(const WideColor &c, int d) {
  // Adding before the shift lifts a channel to the next level at some matrix places only: red 60
  // gives 7 with d = 0 and 8 with d = 4.
  return static_cast<uint16_t>(kRed555[(c.red + d) >> 3] | kGreen555[(c.green + d) >> 3] |
                               kBlue555[(c.blue + d) >> 3]);
}
uint16_t Plain555(const WideColor &c) { return Pack555(c.red, c.green, c.blue); }
uint16_t Dither565(const WideColor &c, int d) {
  // A 6-bit step is 4 rather than 8, so green gets half the matrix value; (255 + 3) >> 2 is 64 and
  // is held at 63.
  int green = std::min(63, (c.green + d / 2) >> 2);
  return static_cast<uint16_t>(kRed565[(c.red + d) >> 3] | green << 5 |
                               kBlue565[(c.blue + d) >> 3]);
}
uint16_t Plain565(const WideColor &c) { return Pack565(c.red, c.green, c.blue); }

template <uint16_t (*Dithered)(const WideColor &, int), uint16_t (*Plain)(const WideColor &)>
void Store16(PixelRow &row, int32_t x0, int32_t x1, const WideColor *buffer) {
  uint8_t *p = Column(row, x0, 2);
  // The matrix is indexed by surface row and column, not by place in the span, so neighbouring
  // spans join without a break in the pattern.
  const uint8_t *matrix = &kOrderedMatrix4[(row.pixelRow & 3) * 4];
  // Diffused mode also lands here as ordered dithering, since errors are carried for palette
  // formats only.
  bool dither = row.storeMode != kStoreNearest;
  for (int32_t x = x0; x < x1; ++x, p += 2, ++buffer)
    Save16(p, dither ? Dithered(*buffer, matrix[x & 3]) : Plain(*buffer));
}

// 24 and 32 bits: bytes blue, green, red and, in 32 bits, alpha (255 when
// the pixel has none).
template <int Bytes>
void ReadBytes(PixelRow &row, int32_t x0, int32_t x1, WideColor *buffer) {
  const uint8_t *p = Column(row, x0, Bytes);
  for (int32_t x = x0; x < x1; ++x, p += Bytes)
    *buffer++ = Wide(p[0], p[1], p[2], Bytes == 4 ? p[3] : 255);
}

template <int Bytes>
void StoreBytes(PixelRow &row, int32_t x0, int32_t x1, const WideColor *buffer) {
  uint8_t *p = Column(row, x0, Bytes);
  for (int32_t x = x0; x < x1; ++x, p += Bytes, ++buffer) {
    p[0] = static_cast<uint8_t>(buffer->blue);
    p[1] = static_cast<uint8_t>(buffer->green);
    p[2] = static_cast<uint8_t>(buffer->red);
    if (Bytes == 4) p[3] = static_cast<uint8_t>(buffer->alpha);
  }
}

// Both tables are indexed by depth code and must keep the same order; the last two entries are
// alike because kDepth32NoBlit has the pixels of kDepth32.
constexpr SpanRead kReads[kDepthCodes] = {ReadPacked<1>, ReadPacked<2>, ReadPacked<4>,
                                          Read8,         Read555,       Read565,
                                          ReadBytes<3>,  ReadBytes<4>,  ReadBytes<4>};
constexpr SpanStore kStores[kDepthCodes] = {StorePacked<1>,
                                            StorePacked<2>,
                                            StorePacked<4>,
                                            Store8Span,
                                            Store16<Dither555, Plain555>,
                                            Store16<Dither565, Plain565>,
                                            StoreBytes<3>,
                                            StoreBytes<4>,
                                            StoreBytes<4>};
// Indexed by StoreMode, so the order must follow the enum.
constexpr Store8 kStore8[] = {Store8Nearest, Store8Ordered, Store8Diffused};

// Carried errors can push a value below 0 or above 255: -5 >> 4 is -1 and becomes 0, 280 >> 4 is
// 17 and becomes 15.
int Nibble(int v) { return std::clamp(v >> 4, 0, 15); }

bool EnsureErrorRows(PixelRow &row) {
  if (row.errorEntries != 0) return true;
  // The two extra entries take the errors written one place left of the first column and one place
  // right of the last; width 100 with offset -3 gives 105.
  uint32_t entries = row.width + static_cast<uint32_t>(std::abs(row.xOffset)) + 2;
  uint32_t bytes = entries * 3 * sizeof(int16_t);
  // Both rows share one block, which starts at errorRows[0]; that is why PixelRowRelease frees
  // only that pointer.
  auto *block = static_cast<int16_t *>(MemAlloc(bytes * 2));
  if (block == nullptr) return false;
  std::memset(block, 0, bytes * 2);
  row.errorRows[0] = reinterpret_cast<int16_t(*)[3]>(block);
  row.errorRows[1] = reinterpret_cast<int16_t(*)[3]>(block + entries * 3);
  row.errorEntries = entries;
  row.currentError = 0;
  return true;
}

}  // namespace

// The extern declaration in the header gives this constexpr table external linkage, so other
// sources can use it.
constexpr std::array<uint8_t, 32> kExpand5 = Expand5Table();

// The matrices, one row per line.
// clang-format off
const uint8_t kOrderedMatrix8[64] = {
     0,  8,  0,  8,  1,  9, 15,  7,
    10,  6,  2, 14, 11,  7,  3, 13,
     4, 14, 10,  2,  5, 15, 11,  1,
    12,  4, 12,  6, 13,  3,  5,  9,
     1,  9, 15,  7,  2, 10,  0,  6,
    11,  7,  3, 13, 12,  8,  4, 12,
     5, 15,  9,  1,  6, 14, 10,  0,
    13,  3, 11,  5, 14,  2,  4,  8};
// Store8Diffused adds these values only while picking the index; they do not enter the error it
// passes on.
const uint8_t kOffsetMatrix8[64] = {
     7,  0,  0,  7,  0,  7,  7,  0,
     0,  7,  0,  7,  0,  7,  0,  7,
     0,  7,  7,  0,  7,  0,  7,  7,
     0,  7,  7,  0,  7,  0,  7,  7,
     7,  0,  7,  0,  0,  7,  0,  7,
     0,  7,  0,  7,  7,  0,  7,  0,
     7,  7,  0,  7,  0,  7,  0,  0,
     0,  7,  7,  0,  7,  0,  7,  7};
const uint8_t kOrderedMatrix4[16] = {
     7,  0,  5,  1,
     2,  6,  4,  3,
     4,  3,  7,  2,
     0,  6,  1,  5};
// clang-format on

uint16_t Pack555(uint16_t red, uint16_t green, uint16_t blue) {
  // Blue is shifted without a mask, so channels must not exceed 255; pure red 255 packs to 0x7C00.
  return static_cast<uint16_t>((red & 0xF8) << 7 | (green & 0xF8) << 2 | blue >> 3);
}

uint16_t Pack565(uint16_t red, uint16_t green, uint16_t blue) {
  return static_cast<uint16_t>(((red << 8) & 0xF800) | (green & 0xFC) << 3 | blue >> 3);
}

uint32_t Pack32(const WideColor &c) {
  return static_cast<uint32_t>(c.blue) | static_cast<uint32_t>(c.green) << 8 |
         static_cast<uint32_t>(c.red) << 16 | static_cast<uint32_t>(c.alpha) << 24;
}

WideColor Unpack555(uint16_t v) {
  return Wide(kExpand5[v & 31], kExpand5[(v >> 5) & 31], kExpand5[(v >> 10) & 31], 255);
}

WideColor Unpack565(uint16_t v) {
  // Zero stays zero and other levels get their two low bits set, so 1 becomes 7 and 63 becomes
  // 255.
  int g6 = (v >> 5) & 63;
  return Wide(kExpand5[v & 31], g6 == 0 ? 0 : (g6 << 2) | 3, kExpand5[v >> 11], 255);
}

WideColor Unpack32(uint32_t v) {
  return Wide(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF, v >> 24);
}

uint32_t Expand555To32(uint16_t v) {
  return kExpandBlue32[v & 31] | kExpandGreen32[(v >> 5) & 31] | kExpandRed32[(v >> 10) & 31] |
         0xFF000000u;
}

int ClampByte(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

void PixelRowSetMode(uint16_t storeMode, PixelRow &row) {
  row.storeMode = storeMode;
  // An unknown mode gets the ordered variant; storeMode keeps the value given, which is not
  // kStoreNearest, so 16-bit stores dither as well.
  row.store8 = kStore8[storeMode < 3 ? storeMode : uint16_t{kStoreOrdered}];
}

void PixelRowBind(const Surface &s, uint16_t storeMode, PixelRow &row) {
  row.bottomUp = s.bottomUp;
  row.bits = s.bits;
  row.rowBytes = s.rowBytes;
  row.depthCode = s.depthCode;
  row.width = s.width;
  row.height = s.height;
  row.xOffset = s.xOffset;
  // On a bottom-up surface the first byte belongs to the lowest line, so PixelRowSelect has to run
  // before pixels are addressed.
  row.row = s.bits;
  row.pixelRow = 0;
  // The tables are borrowed from the palette, which must outlive the binding.
  row.colorTable = s.palette != nullptr ? s.palette->list.colors : nullptr;
  row.inverseMap = s.palette != nullptr ? s.palette->inverseMap : nullptr;
  PixelRowSetMode(storeMode, row);
}

bool PixelRowSelect(uint16_t y, PixelRow &row) {
  uint32_t line = row.bottomUp ? static_cast<uint32_t>(row.height - 1 - y) : y;
  row.row = row.bits + static_cast<ptrdiff_t>(line) * row.rowBytes;
  row.pixelRow = y;
  // Deeper formats never call store8, so they need no error rows.
  if (row.store8 != Store8Diffused || row.depthCode > kDepth8) return true;
  // Fresh rows are already zero and start with row 0 as current, so the first selection does not
  // swap. After a failed allocation the next selection tries again.
  if (row.errorEntries == 0) return EnsureErrorRows(row);
  // What was gathered for the next row becomes current, and the old current row is cleared to
  // gather anew. Each call counts as one step down, so a row should be selected once per pass.
  row.currentError ^= 1;
  std::memset(row.errorRows[row.currentError ^ 1], 0, row.errorEntries * 3 * sizeof(int16_t));
  return true;
}

void PixelRowRelease(PixelRow &row) {
  MemFree(row.errorRows[0]);
  row.errorRows[0] = row.errorRows[1] = nullptr;
  row.errorEntries = 0;
  row.currentError = 0;
}

SpanRead ReadSpanFor(uint16_t depthCode) {
  return kReads[depthCode < kDepthCodes ? depthCode : uint16_t{kDepth32}];
}
SpanStore StoreSpanFor(uint16_t depthCode) {
  return kStores[depthCode < kDepthCodes ? depthCode : uint16_t{kDepth32}];
}

void ReadSpan(PixelRow &row, int32_t x0, int32_t x1, WideColor *buffer) {
  ReadSpanFor(row.depthCode)(row, x0, x1, buffer);
}

void StoreSpan(PixelRow &row, int32_t x0, int32_t x1, const WideColor *buffer) {
  StoreSpanFor(row.depthCode)(row, x0, x1, buffer);
}

uint8_t NearestIndex(const PixelRow &row, const WideColor &c) {
  // Example: red 0x80, green 0x40, blue 0xFF gives cell 0x84F.
  return row.inverseMap[(c.red >> 4) << 8 | (c.green & 0xF0) | c.blue >> 4];
}

WideColor PaletteColor(const PixelRow &row, uint8_t index) {
  // Alpha comes from the table's fourth byte, which is 0 in the lists, whereas Unpack555 and
  // Unpack565 give 255.
  const uint8_t *e = row.colorTable[index];
  return Wide(e[0], e[1], e[2], e[3]);
}

void Store8Nearest(PixelRow &row, int32_t x0, int32_t x1, const WideColor *buffer, uint8_t *dest) {
  for (int32_t x = x0; x < x1; ++x) *dest++ = NearestIndex(row, *buffer++);
}

void Store8Ordered(PixelRow &row, int32_t x0, int32_t x1, const WideColor *buffer, uint8_t *dest) {
  const uint8_t *matrix = &kOrderedMatrix8[(row.pixelRow & 7) * 8];
  for (int32_t x = x0; x < x1; ++x, ++buffer) {
    // Red 120 falls in nibble 7 with d = 7 and in nibble 8 with d = 8, so a flat area mixes the
    // two cells' colours.
    int d = matrix[x & 7];
    *dest++ =
        row.inverseMap[kRedCells[(buffer->red + d) >> 4] | kGreenCells[(buffer->green + d) >> 4] |
                       kBlueCells[(buffer->blue + d) >> 4]];
  }
}

void Store8Diffused(PixelRow &row, int32_t x0, int32_t x1, const WideColor *buffer, uint8_t *dest) {
  // Without error rows, as after a failed allocation, the span is dithered by the ordered matrix
  // instead.
  if (row.errorEntries == 0) {
    Store8Ordered(row, x0, x1, buffer, dest);
    return;
  }
  int16_t(*current)[3] = row.errorRows[row.currentError];
  int16_t(*next)[3] = row.errorRows[row.currentError ^ 1];
  const uint8_t *matrix = &kOffsetMatrix8[(row.pixelRow & 7) * 8];
  for (int32_t x = x0; x < x1; ++x, ++buffer) {
    uint32_t j = static_cast<uint32_t>(x + row.xOffset) + 1;  // entry of column x
    int v[3] = {buffer->red + current[j][0], buffer->green + current[j][1],
                buffer->blue + current[j][2]};
    // The offset sways the choice of index only; the error below is measured from v without it.
    int d = matrix[x & 7];
    uint8_t index =
        row.inverseMap[Nibble(v[0] + d) << 8 | Nibble(v[1] + d) << 4 | Nibble(v[2] + d)];
    *dest++ = index;
    const uint8_t *shown = row.colorTable[index];
    // The colour table is blue first while the error entries are red first.
    const int shownRgb[3] = {shown[2], shown[1], shown[0]};
    for (int k = 0; k < 3; ++k) {
      // Half the error goes to the right, a quarter down-left and a quarter straight down: 20
      // splits into 10, 5 and 5. Division truncates, so small remainders are dropped.
      int e = v[k] - shownRgb[k];
      current[j + 1][k] = static_cast<int16_t>(current[j + 1][k] + e / 2);
      next[j - 1][k] = static_cast<int16_t>(next[j - 1][k] + e / 4);
      next[j][k] = static_cast<int16_t>(next[j][k] + e / 4);
    }
  }
}

// The row is ignored; it is a parameter so that the function fits SpanRead.
void FillMagenta(PixelRow &, int32_t x0, int32_t x1, WideColor *buffer) {
  std::fill(buffer, buffer + (x1 - x0), Wide(255, 0, 255, 0));
}

void BlendColorOver(const WideColor &source, WideColor *dest, int32_t n) {
  // With source alpha 128, a destination channel of 200 keeps 200 * 128 >> 8 = 100 before the
  // premultiplied source is added; alpha 0 keeps all of it.
  for (int32_t i = 0; i < n; ++i) BlendOver(source, dest[i]);
}

void BlendColorsOver(const WideColor *source, WideColor *dest, int32_t n) {
  for (int32_t i = 0; i < n; ++i) BlendOver(source[i], dest[i]);
}

}  // namespace vp
