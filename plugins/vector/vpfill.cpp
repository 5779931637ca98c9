/*
 * Turns a fill layer's style into the routines that draw it on the rasterizer's current surface: a
 * solid colour, a gradient or a bitmap. FillPrepare picks the kind from the style type, takes
 * whatever ramp, colour table or image lock that kind needs, and sets the layer's direct, blend
 * and sample pointers. The direct routines write a span into the pixel row, the blend routines
 * work on a buffer of wide colours, and the sample routines leave one pixel's colour in the layer.
 * They share the pixel row held by the rasterizer, which has to be set to the right row before a
 * span is drawn. A gradient or bitmap that cannot get its resources becomes a solid fill, and
 * FillRelease gives back what was taken.
 */
#include "vpfill.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "vpmem.h"
#include "win16/memory.h"

namespace vp {

namespace {

// Spans are worked through stack buffers of this many pixels, so a routine filling such a buffer
// must be asked for at most this many at once.
constexpr int32_t kChunk = 256;
// One 4x4 pattern per special mode, a nibble for each row. Entry 0 has every bit set, so an
// unmodified solid fill shows its first value alone.
constexpr uint16_t kSpecialPatterns[4] = {0xFFFF, 0xA5A5, 0x33CC, 0x39C6};

// Mask b keeps the bits from bit b of a 32-bit word to its end, counted in screen order: bytes
// ascending, the high bit of each byte leftmost. With b = 4 the first byte gives 0x0F and the
// others 0xFF, hence 0xFFFFFF0F. The first byte in memory is taken as the lowest of the word,
// which is little-endian order.
constexpr std::array<uint32_t, 32> EdgeMaskTable() {
  std::array<uint32_t, 32> masks{};
  for (int b = 0; b < 32; ++b) {
    uint32_t m = 0;
    for (int byte = 0; byte < 4; ++byte)
      for (int bit = 0; bit < 8; ++bit)
        if (byte * 8 + (7 - bit) >= b) m |= uint32_t{1} << (byte * 8 + bit);
    masks[b] = m;
  }
  return masks;
}
constexpr auto kMasks = EdgeMaskTable();

// Valid only for a layer whose kindData is a FillData. FillPrepare and FillRelease leave clip
// layers and layers without data alone before they get here.
FillData &StyleOf(FillLayer &fill) { return *static_cast<FillData *>(fill.kindData); }
Rasterizer &RasterOf(FillLayer &fill) { return *fill.context; }
int32_t CurrentRow(FillLayer &fill) { return RasterOf(fill).pixels.pixelRow; }

// Copying through memcpy lets p have any alignment and any underlying type.
uint32_t LoadWord(const uint8_t *p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
void SaveWord(uint8_t *p, uint32_t v) { std::memcpy(p, &v, 4); }

// WideColor lists blue, green, red, alpha in that order. The result is opaque whatever alpha came
// in.
WideColor Inverse(const WideColor &c) {
  return {static_cast<uint16_t>(255 - c.blue), static_cast<uint16_t>(255 - c.green),
          static_cast<uint16_t>(255 - c.red), 255};
}

// The channels are unsigned but are promoted to int before subtracting, so the differences may be
// negative. For 8-bit channels the sum runs from 0 to 765.
int ErrorSum(const WideColor &a, const WideColor &b) {
  return std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue);
}

void ApplySpecial(FillLayer &fill, int32_t x0, int32_t x1, WideColor *buffer) {
  SpecialModeApply(fill.specialMode, CurrentRow(fill), x0, x1, buffer);
}

void SolidBlend(FillLayer &fill, int32_t x0, int32_t x1, WideColor *buffer) {
  BlendColorOver(fill.color, buffer, x1 - x0);
}

// ---- Solid fills ----

// The pixel value of a colour in a surface format of 8 bits or more, as
// bytes in memory order.
void PixelBytes(const PixelRow &row, const WideColor &c, uint8_t *out) {
  // The caller gives room for four bytes, since the default case writes a whole word. The 16-bit
  // formats are stored low byte first.
  switch (row.depthCode) {
    case kDepth8:
      out[0] = NearestIndex(row, c);
      break;
    case kDepth555: {
      uint16_t v = Pack555(c.red, c.green, c.blue);
      out[0] = static_cast<uint8_t>(v);
      out[1] = static_cast<uint8_t>(v >> 8);
      break;
    }
    case kDepth565: {
      uint16_t v = Pack565(c.red, c.green, c.blue);
      out[0] = static_cast<uint8_t>(v);
      out[1] = static_cast<uint8_t>(v >> 8);
      break;
    }
    case kDepth24:
      out[0] = static_cast<uint8_t>(c.blue);
      out[1] = static_cast<uint8_t>(c.green);
      out[2] = static_cast<uint8_t>(c.red);
      break;
    default:
      SaveWord(out, Pack32(c));
      break;
  }
}

// Gives 0 for depths below 8 bits, so callers have to handle those through SubByte first.
int BytesPerPixel(uint16_t depthCode) { return kDepthBits[depthCode] / 8; }
bool SubByte(uint16_t depthCode) { return depthCode <= kDepth4; }

// Writes the four rows of the pattern: where the (phase-rotated) nibble's
// bit is set the first value, else the second.
void BuildSolidPattern(const uint8_t *first, const uint8_t *second, uint16_t pattern, int phase,
                       uint16_t depthCode, FillData &style) {
  int bits = kDepthBits[depthCode];
  int bytes = SubByte(depthCode) ? 1 : bits / 8;
  for (int r = 0; r < 4; ++r) {
    // Row 0 takes the top nibble and row 3 the lowest. Rotating left by the phase shifts the
    // pattern sideways: 1010 with phase 1 becomes 0101. Phase 0 works too, because the right shift
    // by 4 then gives 0.
    unsigned nibble = (pattern >> (12 - 4 * r)) & 0xF;
    nibble = ((nibble << phase) | (nibble >> (4 - phase))) & 0xF;
    uint8_t *out = style.pattern[r];
    std::memset(out, 0, sizeof style.pattern[r]);
    // From 8 bits up, a row holds four whole pixels, at most 16 bytes, and the nibble's high bit
    // belongs to the leftmost.
    if (!SubByte(depthCode)) {
      for (int i = 0; i < 4; ++i)
        std::memcpy(out + i * bytes, (nibble & (8u >> i)) ? first : second, bytes);
      continue;
    }
    // Below 8 bits, a row is one 32-bit word of packed pixels with the nibble repeated across it.
    // The leftmost pixel goes into the high bits of its byte: at 4 bits per pixel, pixel 0 is
    // shifted by 4 and pixel 1 by 0.
    for (int j = 0; j < 32 / bits; ++j) {
      uint8_t value = (nibble & (8u >> (j & 3))) ? first[0] : second[0];
      int position = j * bits;
      out[position / 8] |= static_cast<uint8_t>(value << (8 - bits - position % 8));
    }
  }
}

// Writes [x0, x1) of a sub-byte row from the pattern word, masking the
// first and last words.
void PatternWordSpan(PixelRow &row, uint32_t word, int bits, int32_t x0, int32_t x1) {
  // Bit positions within the row. The span must not be empty, as w1 is the word holding its last
  // bit. At 1 bit and no offset, pixels 5 to 39 (x1 = 40) touch words 0 and 1: the first is masked
  // from bit 5, the second keeps its first 8 bits.
  int32_t p0 = (x0 + row.xOffset) * bits, p1 = (x1 + row.xOffset) * bits;
  int32_t w0 = p0 >> 5, w1 = (p1 - 1) >> 5;
  for (int32_t w = w0; w <= w1; ++w) {
    uint32_t mask = ~uint32_t{0};
    if (w == w0) mask &= kMasks[p0 & 31];
    // When the span ends exactly on a word boundary the last word is written whole. Applying the
    // complement of mask 0 there would clear the mask and lose that word.
    if (w == w1 && (p1 & 31) != 0) mask &= ~kMasks[p1 & 31];
    uint8_t *p = row.row + w * 4;
    // Whole words are read and written back, so the row's storage must reach the end of the last
    // word touched.
    SaveWord(p, (LoadWord(p) & ~mask) | (word & mask));
  }
}

void SolidPatternSpan(FillLayer &fill, int32_t x0, int32_t x1) {
  if (x0 >= x1) return;
  Rasterizer &r = RasterOf(fill);
  PixelRow &row = r.pixels;
  // The pattern is anchored to surface rows and columns, not to the start of the span, so
  // neighbouring spans and separately drawn areas join without a seam.
  const uint8_t *pattern = StyleOf(fill).pattern[(r.patternOrigin + row.pixelRow) & 3];
  if (SubByte(row.depthCode)) {
    PatternWordSpan(row, LoadWord(pattern), kDepthBits[row.depthCode], x0, x1);
    return;
  }
  int bytes = BytesPerPixel(row.depthCode);
  int32_t xOffset = row.xOffset;
  uint8_t *p = row.row + (x0 + xOffset) * bytes;
  // The row's bytes may alias anything: the pattern is read into locals
  // first, so the loop stores without reloading it.
  uint8_t cycle[16];
  std::memcpy(cycle, pattern, sizeof cycle);
  // The width arrives as a type, which makes each copy a fixed-size one in the inner loop.
  auto repeat = [&](auto width) {
    for (int32_t x = x0; x < x1; ++x, p += width)
      std::memcpy(p, cycle + ((x + xOffset) & 3) * width, width);
  };
  switch (bytes) {
    case 1: repeat(std::integral_constant<int, 1>{}); break;
    case 2: repeat(std::integral_constant<int, 2>{}); break;
    case 3: repeat(std::integral_constant<int, 3>{}); break;
    default: repeat(std::integral_constant<int, 4>{}); break;
  }
}

// Used by PrepareSolid when solidDither is 2 and there is no special mode: the colour goes through
// the surface's store routine, as gradient pixels do, instead of a prepared pattern.
void SolidSpanGeneric(FillLayer &fill, int32_t x0, int32_t x1) {
  Rasterizer &r = RasterOf(fill);
  WideColor buffer[kChunk];
  while (x0 < x1) {
    int32_t end = std::min(x1, x0 + kChunk);
    std::fill(buffer, buffer + (end - x0), fill.color);
    ApplySpecial(fill, x0, end, buffer);
    r.store(r.pixels, x0, end, buffer);
    x0 = end;
  }
}

// The two pixel values and the pattern of a solid fill on this surface.
void PrepareSolidPattern(FillLayer &fill) {
  Rasterizer &r = RasterOf(fill);
  const PixelRow &row = r.pixels;
  FillData &style = StyleOf(fill);
  // A mode above 3 counts as 0, which also keeps the table index in range. Mode 1 mixes the colour
  // with magenta, modes 2 and 3 with its inverse.
  uint16_t mode = fill.specialMode <= 3 ? fill.specialMode : 0;
  WideColor c1 = fill.color, c2 = fill.color;
  if (mode == 1) c2 = {255, 0, 255, 255};
  if (mode >= 2) c2 = Inverse(fill.color);
  uint16_t pattern = kSpecialPatterns[mode];
  uint8_t v1[4] = {}, v2[4] = {};
  // Depth codes ascend with depth, so this covers 16 bits and up, where no palette lookup is
  // needed.
  if (row.depthCode > kDepth8) {
    PixelBytes(row, c1, v1);
    PixelBytes(row, c2, v2);
  } else if (mode != 0) {
    v1[0] = NearestIndex(row, c1);
    v2[0] = NearestIndex(row, c2);
  } else if (row.depthCode == kDepth1) {
    v1[0] = v2[0] = NearestIndex(row, {0, 0, 0, 255});
    if (r.solidDither) {
      v2[0] = NearestIndex(row, {255, 255, 255, 255});
      // The channel sum selects how much white is mixed into black: 0 gives entry 0 (all black),
      // 765 gives 768 / 48 = 16 (all white), and mid grey 384 gives entry 8, half of each.
      pattern = kDensityPatterns[(c1.blue + c1.green + c1.red + 3) / 48];
    }
  } else {
    v1[0] = v2[0] = NearestIndex(row, c1);
    WideColor p1 = PaletteColor(row, v1[0]);
    int e1 = ErrorSum(p1, c1);
    // A palette match within 7 in total is used alone. Otherwise a second colour is sought on the
    // opposite side of the wanted one, so that the two average out to it: wanted 100 and found 80
    // aims at 120.
    if (r.solidDither && e1 > 7) {
      WideColor aim = {static_cast<uint16_t>(ClampByte(2 * c1.blue - p1.blue)),
                       static_cast<uint16_t>(ClampByte(2 * c1.green - p1.green)),
                       static_cast<uint16_t>(ClampByte(2 * c1.red - p1.red)), 255};
      v2[0] = NearestIndex(row, aim);
      int e2 = ErrorSum(PaletteColor(row, v2[0]), c1);
      // The nearer colour gets the larger share. With errors 60 and 90 the index is 16 * 60 / 150
      // = 6, whose pattern has 10 of 16 bits set for the first colour. The cap of 15 keeps at
      // least one pixel of the first colour even when the second matches exactly. The divisor
      // cannot be 0, as e1 is above 7.
      pattern = kDensityPatterns[std::min(15, 16 * e1 / (e1 + e2))];
    }
  }
  BuildSolidPattern(v1, v2, pattern, r.patternPhase & 3, row.depthCode, style);
}

// Also the fallback for gradients and bitmaps. Setting the kind to solid matters then: FillRelease
// goes by the kind and so does not unlock an image that this layer holds no lock on.
void PrepareSolid(FillLayer &fill) {
  Rasterizer &r = RasterOf(fill);
  fill.kind = kFillSolid;
  fill.sample = nullptr;
  fill.blend = SolidBlend;
  if (fill.specialMode == 0 && r.solidDither == 2) {
    fill.direct = SolidSpanGeneric;
    return;
  }
  fill.direct = SolidPatternSpan;
  PrepareSolidPattern(fill);
}

// ---- Gradients ----

void GradientIndexes(FillLayer &fill, int32_t x, int32_t y, int32_t n, uint16_t *out) {
  FillData &style = StyleOf(fill);
  const FixedMatrix &m = style.toGradient;
  // Pixels are given with 8 fraction bits, so one pixel to the right moves the result by the 16.16
  // matrix term shifted down by 8. The starting point is transformed afresh on each call, which
  // limits the rounding error of the stepping to one chunk.
  Point g = MatrixTransformPoint(m, {WrapShl(x, 8), WrapShl(y, 8)});
  Point step = {m.a >> 8, m.b >> 8};
  if (style.type == kStyleRadial) {
    RadialIndexes(g, step, n, out);
    return;
  }
  for (int32_t i = 0; i < n; ++i, g.x = WrapAdd(g.x, step.x))
    out[i] = static_cast<uint16_t>(LinearIndex(g.x));
}

// Ramp entries are already in blue, green, red, alpha order and multiplied by alpha. The index
// runs from 0 to 256 inclusive.
WideColor RampColor(const GradientRamp &ramp, int index) {
  const uint8_t *e = ramp.entries[index];
  return {e[0], e[1], e[2], e[3]};
}

void GradientColors(FillLayer &fill, int32_t x0, int32_t x1, WideColor *buffer) {
  const GradientRamp *ramp = StyleOf(fill).ramp;
  if (ramp == nullptr) return;
  uint16_t indexes[kChunk];
  for (int32_t x = x0; x < x1; x += kChunk) {
    int32_t n = std::min(kChunk, x1 - x);
    GradientIndexes(fill, x, CurrentRow(fill), n, indexes);
    for (int32_t i = 0; i < n; ++i) *buffer++ = RampColor(*ramp, indexes[i]);
  }
}

void GradientBlend(FillLayer &fill, int32_t x0, int32_t x1, WideColor *buffer) {
  WideColor colors[kChunk];
  for (int32_t x = x0; x < x1; x += kChunk) {
    int32_t end = std::min(x1, x + kChunk);
    GradientColors(fill, x, end, colors);
    BlendColorsOver(colors, buffer, end - x);
    buffer += end - x;
  }
}

void GradientSpanDirect(FillLayer &fill, int32_t x0, int32_t x1) {
  Rasterizer &r = RasterOf(fill);
  WideColor buffer[kChunk];
  for (int32_t x = x0; x < x1; x += kChunk) {
    int32_t end = std::min(x1, x + kChunk);
    GradientColors(fill, x, end, buffer);
    ApplySpecial(fill, x, end, buffer);
    r.store(r.pixels, x, end, buffer);
  }
}

// Computes a single pixel's colour into the layer's own colour, with the same index calculation as
// a span.
void GradientSample(FillLayer &fill, int32_t x, int32_t y) {
  const GradientRamp *ramp = StyleOf(fill).ramp;
  if (ramp == nullptr) return;
  uint16_t index;
  GradientIndexes(fill, x, y, 1, &index);
  fill.color = RampColor(*ramp, index);
}

// ---- Bitmaps ----

int FormatBytes(uint16_t format) {
  return format == kBitmap8 ? 1 : format == kBitmap555 ? 2 : format == kBitmap32 ? 4 : 0;
}

// Packed formats are expanded to 8 bits by their decoders; a pixel of one
// reads as transparent black.
void FetchNothing(const BitmapImage &, const uint8_t *, WideColor &out) { out = {0, 0, 0, 0}; }
void FetchPalette(const BitmapImage &image, const uint8_t *pixel, WideColor &out) {
  // The palette begins with a two-byte count, followed by four-byte entries: index 3 starts at
  // byte 14. BitmapImageCreate makes room for 256 entries, so no byte value can read past the end.
  const uint8_t *e = image.palette + 2 + *pixel * 4;
  out = {e[0], e[1], e[2], e[3]};
}
void Fetch555(const BitmapImage &, const uint8_t *pixel, WideColor &out) {
  // Stored low byte first, with blue in the low five bits. The top bit is ignored and the pixel is
  // opaque.
  uint16_t v = static_cast<uint16_t>(pixel[0] | pixel[1] << 8);
  out = {kExpand5[v & 31], kExpand5[(v >> 5) & 31], kExpand5[(v >> 10) & 31], 255};
}
void Fetch32(const BitmapImage &, const uint8_t *pixel, WideColor &out) {
  out = {pixel[0], pixel[1], pixel[2], pixel[3]};
}

BitmapFetch FetchFor(uint16_t format) {
  switch (format) {
    case kBitmap8: return FetchPalette;
    case kBitmap555: return Fetch555;
    case kBitmap32: return Fetch32;
    default: return FetchNothing;
  }
}

// Does no range check: u and v must already lie inside the image, which the clamping, clipping and
// wrapping routines below ensure.
const uint8_t *PixelAt(const BitmapImage &image, int32_t u, int32_t v) {
  return image.bits + static_cast<uint32_t>(v) * image.rowBytes +
         static_cast<uint32_t>(u) * FormatBytes(image.format);
}

// The blits store fetched colours without the store mode's own dithering:
// 16 and 32 bits packed plainly, 8 bits through the ordered dither.
void Blit8(FillLayer &fill, const WideColor *colors, int32_t x0, int32_t x1) {
  PixelRow &row = RasterOf(fill).pixels;
  Store8Ordered(row, x0 + row.xOffset, x1 + row.xOffset, colors, row.row + x0 + row.xOffset);
}
template <uint16_t (*Pack)(uint16_t, uint16_t, uint16_t)>
void Blit16(FillLayer &fill, const WideColor *colors, int32_t x0, int32_t x1) {
  PixelRow &row = RasterOf(fill).pixels;
  uint8_t *p = row.row + (x0 + row.xOffset) * 2;
  for (int32_t x = x0; x < x1; ++x, ++colors, p += 2) {
    uint16_t v = Pack(colors->red, colors->green, colors->blue);
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
  }
}
void Blit32(FillLayer &fill, const WideColor *colors, int32_t x0, int32_t x1) {
  PixelRow &row = RasterOf(fill).pixels;
  uint8_t *p = row.row + (x0 + row.xOffset) * 4;
  for (int32_t x = x0; x < x1; ++x, ++colors, p += 4) SaveWord(p, Pack32(*colors));
}

// Null sends the span through the store routine instead, as happens for 24-bit surfaces and packed
// bitmap formats.
BitmapBlit BlitFor(uint16_t depthCode, uint16_t format) {
  if (format < kBitmap8 || format > kBitmap32) return nullptr;
  switch (depthCode) {
    case kDepth8: return Blit8;
    case kDepth555: return Blit16<Pack555>;
    case kDepth565: return Blit16<Pack565>;
    case kDepth32: return Blit32;
    default: return nullptr;
  }
}

// Where the pixel of row y and column x lands in the bitmap, 16.16.
struct BitmapCursor {
  // 64 bits wide, so that adding a whole chunk of 32-bit steps to a 32-bit start cannot overflow.
  int64_t u, v;
};

BitmapCursor CursorAt(const FillData &style, int32_t x, int32_t y) {
  Point p = MatrixTransformPoint(style.toBitmap, {WrapShl(x, 16), WrapShl(y, 16)});
  return {p.x, p.y};
}

// Samples outside the image repeat its nearest edge pixel: a u of -2.5 reads column 0. Width and
// height must not be 0, which PrepareBitmap checks.
WideColor ClampedPixel(const FillData &style, const BitmapCursor &c) {
  const BitmapImage &image = *style.image;
  int64_t u = std::clamp<int64_t>(c.u >> 16, 0, image.width - 1);
  int64_t v = std::clamp<int64_t>(c.v >> 16, 0, image.height - 1);
  WideColor out;
  style.fetch(image, PixelAt(image, static_cast<int32_t>(u), static_cast<int32_t>(v)), out);
  return out;
}

// With inset set, the last column and row count as outside and are fetched through ClampedPixel.
bool InsideValidArea(const FillData &style, const BitmapCursor &c) {
  int64_t w = style.image->width - (style.inset ? 1 : 0);
  int64_t h = style.image->height - (style.inset ? 1 : 0);
  int64_t u = c.u >> 16, v = c.v >> 16;
  return u >= 0 && u < w && v >= 0 && v < h;
}

// Fetches n samples known to lie inside the image.
void FetchRun(const FillData &style, BitmapCursor c, int32_t n, WideColor *out) {
  const BitmapImage &image = *style.image;
  for (int32_t i = 0; i < n; ++i, c.u += style.du, c.v += style.dv)
    style.fetch(image, PixelAt(image, static_cast<int32_t>(c.u >> 16), static_cast<int32_t>(c.v >> 16)),
                out[i]);
}

// Splits the run into a clamped start, an inside middle and a clamped end. Samples follow a
// straight line through a rectangle, so everything between two inside samples is inside too and
// needs no test. For a width of 10, a step of one pixel and a start at u = -3 with v inside, 20
// samples give 3 of column 0, 10 fetched directly and 7 of column 9.
void ClippedColors(const FillData &style, BitmapCursor c, int32_t n, WideColor *out) {
  int32_t first = 0;
  while (first < n && !InsideValidArea(style, c)) {
    out[first++] = ClampedPixel(style, c);
    c.u += style.du;
    c.v += style.dv;
  }
  int32_t last = n;
  while (last > first) {
    // The cursor now stands at sample first, so sample last - 1 is that many steps further on. If
    // no sample was inside, first has reached n and both this loop and the fetch do nothing.
    BitmapCursor end = {c.u + int64_t{style.du} * (last - 1 - first),
                        c.v + int64_t{style.dv} * (last - 1 - first)};
    if (InsideValidArea(style, end)) break;
    out[--last] = ClampedPixel(style, end);
  }
  FetchRun(style, c, last - first, out + first);
}

// Tiles the image: wraps both coordinates into it, fetches up to the point where either would
// leave, and starts again. Each run has at least one sample, since a wrapped coordinate is inside,
// so the loop always ends.
void RepeatingColors(const FillData &style, BitmapCursor c, int32_t n, WideColor *out) {
  int64_t width = int64_t{style.image->width} << 16, height = int64_t{style.image->height} << 16;
  while (n > 0) {
    c.u = WrapCoordinate(c.u, width);
    c.v = WrapCoordinate(c.v, height);
    int32_t run = static_cast<int32_t>(
        std::min(LimitRun(c.u, style.du, width, n), LimitRun(c.v, style.dv, height, n)));
    FetchRun(style, c, run, out);
    c.u += int64_t{style.du} * run;
    c.v += int64_t{style.dv} * run;
    out += run;
    n -= run;
  }
}

// The colours of [x0, x1) of row y, at most kChunk, transformed.
void BitmapChunk(FillLayer &fill, int32_t x0, int32_t x1, int32_t y, WideColor *out) {
  const FillData &style = StyleOf(fill);
  BitmapCursor c = CursorAt(style, x0, y);
  // An odd style type clips to the image edges, an even one repeats the image.
  if (style.type & 1)
    ClippedColors(style, c, x1 - x0, out);
  else
    RepeatingColors(style, c, x1 - x0, out);
  if (style.table != nullptr) ApplyChannelTables(*style.table, out, x1 - x0);
}

// Serves as the blend routine of opaque bitmaps: it overwrites the buffer, so nothing beneath has
// to be mixed in.
void BitmapColors(FillLayer &fill, int32_t x0, int32_t x1, WideColor *buffer) {
  for (int32_t x = x0; x < x1; x += kChunk, buffer += kChunk)
    BitmapChunk(fill, x, std::min(x1, x + kChunk), CurrentRow(fill), buffer);
}

void BitmapBlend(FillLayer &fill, int32_t x0, int32_t x1, WideColor *buffer) {
  WideColor colors[kChunk];
  for (int32_t x = x0; x < x1; x += kChunk, buffer += kChunk) {
    int32_t end = std::min(x1, x + kChunk);
    BitmapChunk(fill, x, end, CurrentRow(fill), colors);
    BlendColorsOver(colors, buffer, end - x);
  }
}

void BitmapSpanDirect(FillLayer &fill, int32_t x0, int32_t x1) {
  Rasterizer &r = RasterOf(fill);
  const FillData &style = StyleOf(fill);
  WideColor buffer[kChunk];
  for (int32_t x = x0; x < x1; x += kChunk) {
    int32_t end = std::min(x1, x + kChunk);
    BitmapChunk(fill, x, end, CurrentRow(fill), buffer);
    // The blit skips the special mode, which is sound because PrepareBitmap sets one only when the
    // layer has no special mode.
    if (style.blit != nullptr) {
      style.blit(fill, buffer, x, end);
      continue;
    }
    ApplySpecial(fill, x, end, buffer);
    r.store(r.pixels, x, end, buffer);
  }
}

void BitmapSample(FillLayer &fill, int32_t x, int32_t y) { BitmapChunk(fill, x, x + 1, y, &fill.color); }

void PrepareGradient(FillLayer &fill) {
  FillData &style = StyleOf(fill);
  // The ramp is borrowed from the rasterizer until FillRelease. Without one the layer is drawn in
  // its plain colour.
  style.ramp = static_cast<GradientRamp *>(TakeGradientRamp(RasterOf(fill)));
  if (style.ramp == nullptr) {
    PrepareSolid(fill);
    return;
  }
  BuildGradientRamp(style.gradient, *style.ramp);
  fill.direct = GradientSpanDirect;
  // An opaque gradient replaces the buffer's colours, so the cost of blending is paid only by
  // transparent ones.
  fill.blend = fill.transparent ? GradientBlend : GradientColors;
  fill.sample = GradientSample;
}

void PrepareBitmap(FillLayer &fill) {
  Rasterizer &r = RasterOf(fill);
  FillData &style = StyleOf(fill);
  style.table = nullptr;
  style.blit = nullptr;
  BitmapImage *image = style.image;
  if (image == nullptr || image->bitsHandle == 0 || image->width == 0 || image->height == 0) {
    PrepareSolid(fill);
    return;
  }
  BitmapImageLock(*image);
  if (image->bits == nullptr) {
    // The lock count rises even when no address was obtained, so it is taken back here. The solid
    // fill that follows will not unlock the image again.
    BitmapImageUnlock(*image);
    PrepareSolid(fill);
    return;
  }
  // The step in the bitmap for one pixel to the right, 16.16.
  style.du = style.toBitmap.a;
  style.dv = style.toBitmap.b;
  if (style.cxform.flags != 0) {
    style.table = static_cast<ColorTable *>(TakeColorTable(r));
    // If no table can be had, the bitmap is drawn without its colour transform.
    if (style.table != nullptr) BuildColorTable(style.cxform, fill.transparent, *style.table);
  }
  style.fetch = FetchFor(image->format);
  // The direct blit is kept for plain cases. On an 8-bit surface with a diffusing store mode the
  // pixels have to pass through the store routine, as the blit would use the ordered dither
  // instead.
  if (fill.specialMode == 0 && style.table == nullptr &&
      (r.pixels.depthCode != kDepth8 || r.pixels.storeMode < kStoreDiffused))
    style.blit = BlitFor(r.pixels.depthCode, image->format);
  fill.direct = BitmapSpanDirect;
  fill.blend = fill.transparent ? BitmapBlend : BitmapColors;
  fill.sample = BitmapSample;
}

// The bitmap types are 0x40 to 0x4F; a type not recognised here is drawn solid.
FillKind KindOfType(uint16_t type) {
  if (type == kStyleLinear || type == kStyleRadial) return kFillGradient;
  if ((type & 0xF0) == 0x40) return kFillBitmap;
  return kFillSolid;
}

}  // namespace

// Entry i has 16 - i bits set, so it shows the first value in 16 - i of every 16 pixels: entry 8
// (0x5A5A) is an even mix.
const uint16_t kDensityPatterns[17] = {0xFFFF, 0x7FFF, 0x7FDF, 0x5FDF, 0x5F5F, 0x5B5F,
                                       0x5B5E, 0x5A5E, 0x5A5A, 0x1A5A, 0x1A4A, 0x0A4A,
                                       0x0A0A, 0x020A, 0x0208, 0x0008, 0x0000};
const uint32_t kEdgeMasks[32] = {
    kMasks[0],  kMasks[1],  kMasks[2],  kMasks[3],  kMasks[4],  kMasks[5],  kMasks[6],
    kMasks[7],  kMasks[8],  kMasks[9],  kMasks[10], kMasks[11], kMasks[12], kMasks[13],
    kMasks[14], kMasks[15], kMasks[16], kMasks[17], kMasks[18], kMasks[19], kMasks[20],
    kMasks[21], kMasks[22], kMasks[23], kMasks[24], kMasks[25], kMasks[26], kMasks[27],
    kMasks[28], kMasks[29], kMasks[30], kMasks[31]};

// Rows are padded to a multiple of 4 bytes: 33 pixels at 1 bit take 8 bytes, and 3 pixels in the
// 555 format take 6, padded to 8. An unknown format gives 0, which BitmapBitsFit refuses.
uint32_t BitmapRowBytes(uint16_t format, uint16_t width) {
  uint32_t w = width;
  switch (format) {
    case kBitmap1: return (w + 31) / 32 * 4;
    case kBitmap2: return (w + 15) / 16 * 4;
    case kBitmap4: return (w + 7) / 8 * 4;
    case kBitmap8: return (w + 3) & ~3u;
    case kBitmap555: return (2 * w + 3) & ~3u;
    case kBitmap32: return 4 * w;
    default: return 0;
  }
}

bool BitmapBitsFit(uint16_t format, uint32_t width, uint32_t height) {
  // The width is capped before it is narrowed, so a large one cannot wrap to a small size, and the
  // 64-bit product cannot overflow. A zero width or height gives size 0 and is refused.
  uint64_t size = uint64_t{BitmapRowBytes(format, static_cast<uint16_t>(std::min<uint32_t>(width, 0xFFFF)))} * height;
  return width <= 0xFFFF && height <= 0xFFFF && size != 0 && size <= W16_GLOBAL_MAX_BLOCK;
}

bool BitmapImageCreate(uint16_t format, uint16_t width, uint16_t height, const uint8_t *palette,
                       uint16_t count, BitmapImage &image) {
  // Whatever the image held is forgotten, not freed, so the caller must pass one that owns
  // nothing. When creation fails the image again holds neither palette nor bits.
  image = {};
  if (!BitmapBitsFit(format, width, height)) return false;
  image.format = format;
  image.width = width;
  image.height = height;
  image.rowBytes = BitmapRowBytes(format, width);
  if (format <= kBitmap8) {
    count = std::min<uint16_t>(count, 256);
    image.palette = static_cast<uint8_t *>(MemAlloc(2 + 256 * 4));
    if (image.palette == nullptr) return false;
    // Indexes at or above the count read transparent black.
    std::memset(image.palette, 0, 2 + 256 * 4);
    image.palette[0] = static_cast<uint8_t>(count);
    image.palette[1] = static_cast<uint8_t>(count >> 8);
    if (count != 0) std::memcpy(image.palette + 2, palette, count * 4u);
    for (int i = 0; i < count; ++i)
      if (palette[i * 4 + 3] != 255) image.paletteHasAlpha = 1;
  }
  // The bits start as zeros and are reached through a handle, so BitmapImageLock must come before
  // any access to them.
  image.bitsHandle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, image.rowBytes * height);
  if (image.bitsHandle == 0) {
    BitmapImageFree(image);
    return false;
  }
  return true;
}

// Locks nest: the first one fetches the address, which stays valid until the matching last unlock
// clears it. Each call needs its own unlock, even one that left bits null.
void BitmapImageLock(BitmapImage &image) {
  if (image.lockCount++ == 0) image.bits = static_cast<uint8_t *>(GlobalLock(image.bitsHandle));
}

void BitmapImageUnlock(BitmapImage &image) {
  if (image.lockCount == 0) return;
  if (--image.lockCount == 0) {
    GlobalUnlock(image.bitsHandle);
    image.bits = nullptr;
  }
}

void BitmapImageFree(BitmapImage &image) {
  // Remaining locks are undone before the block is freed, so no layer may still be drawing from
  // this image.
  MemFree(image.palette);
  image.palette = nullptr;
  while (image.lockCount != 0) BitmapImageUnlock(image);
  if (image.bitsHandle != 0) GlobalFree(image.bitsHandle);
  image.bitsHandle = 0;
}

void FillPrepare(FillLayer &fill) {
  // Repeated calls do nothing, so the ramp, table and image lock are taken once for each release.
  if (fill.prepared) return;
  fill.special = ApplySpecial;
  // Clip layers, and layers without style data, keep the kind and routines they already have.
  if (fill.kind != kFillClip && fill.kindData != nullptr) {
    FillData &style = StyleOf(fill);
    // Cleared first, so that FillRelease gives back only what this preparation obtained.
    style.ramp = nullptr;
    style.table = nullptr;
    fill.kind = KindOfType(style.type);
    switch (fill.kind) {
      case kFillGradient: PrepareGradient(fill); break;
      case kFillBitmap: PrepareBitmap(fill); break;
      default: PrepareSolid(fill); break;
    }
  }
  fill.prepared = 1;
  fill.sampleX = fill.sampleY = -32768;
}

void FillRelease(FillLayer &fill) {
  if (!fill.prepared) return;
  fill.prepared = 0;
  if (fill.kind == kFillClip || fill.kindData == nullptr) return;
  FillData &style = StyleOf(fill);
  Rasterizer &r = RasterOf(fill);
  // The kind is still bitmap only if PrepareBitmap kept its lock; a fallback to solid has changed
  // it.
  if (fill.kind == kFillBitmap) BitmapImageUnlock(*style.image);
  if (style.table != nullptr) GiveColorTable(r, style.table);
  if (style.ramp != nullptr) GiveGradientRamp(r, style.ramp);
  style.table = nullptr;
  style.ramp = nullptr;
  // Restores the kind the style asks for, undoing a fallback, so the next preparation starts from
  // the true type.
  fill.kind = KindOfType(style.type);
}

void BuildChannelTable(int32_t mul, int32_t add, uint8_t *table) {
  // Works with 8 fraction bits: entry i is add + i * mul / 256, clamped to a byte. With mul 128
  // and add 10, entry 200 is 10 + 100 = 110.
  int32_t v = WrapMul(add, 256);
  for (int i = 0; i < 256; ++i, v = WrapAdd(v, mul))
    table[i] = static_cast<uint8_t>(ClampByte(v >> 8));
}

void BuildColorTable(const ColorTransform &cx, bool transparent, ColorTable &table) {
  BuildChannelTable(cx.mulR, cx.addR, table.red);
  BuildChannelTable(cx.mulG, cx.addG, table.green);
  BuildChannelTable(cx.mulB, cx.addB, table.blue);
  BuildChannelTable(cx.mulA, cx.addA, table.alpha);
  table.alphaHandling = cx.mulA < 256 || cx.addA < 0 || transparent;
  // A fully transparent pixel stays transparent even when the transform adds alpha.
  // ApplyChannelTables also relies on this: an alpha of 0 leaves before the division by it.
  table.alpha[0] = 0;
}

void ApplyChannelTables(const ColorTable &table, WideColor *colors, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    WideColor &c = colors[i];
    if (!table.alphaHandling) {
      c = {table.blue[c.blue & 0xFF], table.green[c.green & 0xFF], table.red[c.red & 0xFF],
           table.alpha[c.alpha & 0xFF]};
      continue;
    }
    int a = table.alpha[c.alpha & 0xFF];
    if (a == 0) {
      c = {0, 0, 0, 0};
      continue;
    }
    // Colours are multiplied by alpha, so each channel is divided out, looked up and multiplied by
    // the new alpha. The factor is 255 / alpha with 8 fraction bits: alpha 128 gives 510, and a
    // channel of 64 becomes 127. Through an unchanging table it returns as 129 * 127 >> 8 = 63,
    // one lower from rounding.
    int unmultiply = 65280 / c.alpha;
    // A channel above its alpha (not premultiplied) reads the table's top.
    auto channel = [&](const uint8_t *t, int v) {
      return static_cast<uint16_t>(((a + 1) * t[std::min(255, unmultiply * v >> 8)]) >> 8);
    };
    c = {channel(table.blue, c.blue), channel(table.green, c.green), channel(table.red, c.red),
         static_cast<uint16_t>(a)};
  }
}

void SpecialModeApply(uint16_t mode, int32_t row, int32_t x0, int32_t x1, WideColor *buffer) {
  // Mode 1 lightens: each channel is halved and raised by 128, so 0 becomes 128 and 255 stays 255.
  if (mode == 1) {
    for (int32_t x = x0; x < x1; ++x, ++buffer)
      *buffer = {static_cast<uint16_t>(buffer->blue / 2 + 128),
                 static_cast<uint16_t>(buffer->green / 2 + 128),
                 static_cast<uint16_t>(buffer->red / 2 + 128), 255};
    return;
  }
  if (mode != 2 && mode != 3) return;
  // Modes 2 and 3 invert the pixels whose pattern bit is set, choosing the nibble by the row and
  // the bit by the column, so chunks of one span continue the same pattern.
  unsigned nibble = (kSpecialPatterns[mode] >> ((row & 3) * 4)) & 0xF;
  for (int32_t x = x0; x < x1; ++x, ++buffer)
    if (nibble & (1u << (x & 3))) *buffer = Inverse(*buffer);
}

void BuildGradientRamp(const GradientRecord &gradient, GradientRamp &ramp) {
  int count = std::min<int>(gradient.count, kGradientStops);
  // Before the first stop both neighbours are the first colour, so the ramp starts flat. Without
  // stops it is transparent black throughout.
  int prevRatio = 0, nextRatio = count > 0 ? gradient.ratios[0] : 256;
  const uint8_t zero[4] = {0, 0, 0, 0};
  const uint8_t *prev = count > 0 ? gradient.colors[0] : zero, *next = prev;
  int k = 1;
  for (int i = 0; i <= 256; ++i) {
    // Moves to the pair of stops around i; several stops at one ratio are passed in one go. After
    // the last stop both colours are the last one and the ratio is 256, which ends the loop for
    // every i.
    while (nextRatio < i) {
      prevRatio = nextRatio;
      prev = next;
      if (k < count) {
        nextRatio = gradient.ratios[k];
        next = gradient.colors[k++];
      } else {
        nextRatio = 256;
      }
    }
    int span = nextRatio - prevRatio;
    uint8_t rgba[4];
    // Linear mix by distance: between stops at 64 and 192, entry 96 is three quarters the first
    // colour and one quarter the second. The span is 0 only at entry 0 with a first stop at ratio
    // 0.
    for (int b = 0; b < 4; ++b)
      rgba[b] = static_cast<uint8_t>(
          span == 0 ? prev[b] : ((i - prevRatio) * next[b] + (nextRatio - i) * prev[b]) / span);
    int alpha = rgba[3];
    uint8_t *e = ramp.entries[i];
    for (int b = 0; b < 3; ++b) {
      int v = rgba[2 - b];  // red, green, blue become blue, green, red
      e[b] = static_cast<uint8_t>(alpha == 255 ? v : alpha == 0 ? 0 : ((alpha + 1) * v) >> 8);
    }
    e[3] = static_cast<uint8_t>(alpha);
  }
}

// Maps -0x400000..0x400000 onto 0..256, with 0 at the middle index 128. Positions beyond either
// end take the end colour.
int LinearIndex(int32_t gx) {
  if (gx > 0x407FFF) return 256;
  if (gx < -0x400000) return 0;
  return (gx >> 15) + 128;
}

// Only the first pixel needs a true length. For the others the last change of index is taken as a
// guess and corrected against SquareTable until the squared distance fits, which takes few steps
// because the index changes slowly along a row. A squared distance of 65536 or more ends at index
// 256.
void RadialIndexes(Point g, Point step, int32_t n, uint16_t *out) {
  if (n <= 0) return;
  int index = std::min<int32_t>(256, PointLength(g) >> 14);
  int change = 0;
  out[0] = static_cast<uint16_t>(index);
  for (int32_t i = 1; i < n; ++i) {
    g.x = WrapAdd(g.x, step.x);
    g.y = WrapAdd(g.y, step.y);
    int64_t f = g.x >> 14, h = g.y >> 14;
    int64_t r2 = f * f + h * h;
    int k = std::clamp(index + change, 0, 256);
    while (k > 0 && r2 < SquareTable[k]) --k;
    while (k < 256 && (r2 >= 65536 || r2 > SquareTable[k + 1])) ++k;
    change = k - index;
    index = k;
    out[i] = static_cast<uint16_t>(k);
  }
}

int64_t WrapCoordinate(int64_t v, int64_t size) {
  // The remainder keeps the sign of v, so a negative one is moved up by one size: -1 with size 10
  // gives 9.
  v %= size;
  return v < 0 ? v + size : v;
}

// Counts the samples from v on that stay within 0..size - 1, at most n; v must already be inside.
// With size 10 and v = 7, a step of 2 gives 2 samples (7, 9) and a step of -2 gives 4 (7, 5, 3,
// 1).
int64_t LimitRun(int64_t v, int64_t step, int64_t size, int64_t n) {
  if (step > 0) return std::min(n, (size - v + step - 1) / step);
  if (step < 0) return std::min(n, v / -step + 1);
  return n;
}

}  // namespace vp
