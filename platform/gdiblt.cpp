// gdiblt.cpp: bitmaps, BitBlt and PatBlt with the ROP3 truth table, and
// device-independent bitmaps (gdibits.h).
#include "w16gdi.h"

#include <algorithm>
#include <cstring>
#include <functional>

using namespace w16gdi;

namespace {

// Creates bitmaps and moves pixels between surfaces and device-independent bitmaps. BitBlt, PatBlt
// and StretchDIBits all end in transferPixels, which clips the destination, asks a reader callback
// for source pixels and combines pattern, source and destination through the raster operation's
// truth table. The callback returns a value already in the destination's format, or -1 where there
// is no source pixel. SetDIBits and GetDIBits bypass that path and the clip: they convert between
// packed rows and a bitmap's surface, using the context for colours or just checking that it
// exists.
bool validBits(UINT bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 24; }

HBITMAP makeBitmap(int width, int height, BYTE bits) {
  if (!dibSize(width, height) || !validBits(bits)) return 0;
  auto bm = std::make_unique<Bitmap>();
  bm->surface.resize(static_cast<INT16>(width), static_cast<INT16>(height), bits);
  return addObject(std::move(bm));
}

// Writes pixel i of a packed row and keeps its neighbours' bits. The leftmost pixel takes the
// highest bits: at 1 bit, pixel 10 is mask 0x20 of byte 1; at 4 bits, even pixels take the high
// nibble. 24-bit pixels are stored blue first.
void pack(uint8_t *row, int i, int bits, uint32_t v) {
  switch (bits) {
    case 1: {
      uint8_t m = static_cast<uint8_t>(0x80 >> (i & 7));
      row[i >> 3] = static_cast<uint8_t>(v & 1 ? row[i >> 3] | m : row[i >> 3] & ~m);
      break;
    }
    case 4: {
      int shift = (i & 1) ? 0 : 4;
      row[i >> 1] = static_cast<uint8_t>((row[i >> 1] & ~(15 << shift)) | ((v & 15) << shift));
      break;
    }
    case 8: row[i] = static_cast<uint8_t>(v); break;
    default:
      row[3 * i] = static_cast<uint8_t>(v);
      row[3 * i + 1] = static_cast<uint8_t>(v >> 8);
      row[3 * i + 2] = static_cast<uint8_t>(v >> 16);
  }
}

// The source pixel shown in the destination's format (gdibits.h).
class SourceConverter {
 public:
  // The colours are resolved once here, not per pixel. Monochrome to colour uses the destination's
  // text colour for 0 and background colour for 1; colour to monochrome needs the source's
  // background colour instead.
  SourceConverter(const DC &src, const DC &dst)
      : from_(src.surface->bitsPixel), to_(dst.surface->bitsPixel) {
    if (from_ == 1 && to_ != 1) {
      zero_ = deviceValue(dst, dst.textColor);
      one_ = deviceValue(dst, dst.bkColor);
    } else if (from_ != 1 && to_ == 1) {
      background_ = deviceValue(src, src.bkColor);
    }
  }
  uint32_t operator()(uint32_t v) const {
    if (from_ == to_) return v;
    if (from_ == 1) return v & 1 ? one_ : zero_;
    // Pixels equal to the source's background become 1 and the others 0, the reverse of the
    // mapping above.
    if (to_ == 1) return v == background_ ? 1 : 0;
    return nearestValue(to_, shownRGB(from_, v));
  }

 private:
  BYTE from_, to_;
  uint32_t zero_ = 0, one_ = 0, background_ = 0;
};

// A table bit's index is pattern*4 + source*2 + destination, so shifting by 2 lines up entries
// that differ only in the source. For 0xCC, 0x33 ^ 0xCC is 0xFF and the source matters; for 0xF0,
// 0x3C ^ 0xF0 is 0xCC, which the mask 0x33 reduces to 0.
bool usesSource(uint8_t t) { return ((t >> 2) ^ t) & 0x33; }
bool usesPattern(uint8_t t) { return ((t >> 4) ^ t) & 0x0F; }

}  // namespace

std::function<uint32_t(uint32_t)> w16gdi::sourceConverter(const DC &src, const DC &dst) {
  return SourceConverter(src, dst);
}

// The truth table is bits 16 to 23 of the operation: 0x00CC0020 gives 0xCC.
bool w16gdi::ropReadsSource(DWORD rop) { return usesSource(static_cast<uint8_t>(rop >> 16)); }

// Every source pixel is read before any pixel is written, since the source
// may be the destination itself.
BOOL w16gdi::transferPixels(DC &dst, int x, int y, int w, int h, DWORD rop,
                            const SourceRead &read) {
  auto table = static_cast<uint8_t>(rop >> 16);
  if (!dst.drawing) return FALSE;
  uint32_t pattern = 0;
  if (usesPattern(table)) {
    auto *brush = find<Brush>(dst.brush, Kind::Brush);
    if (brush == nullptr || !brush->visible()) return TRUE;  // the null brush paints nothing
    pattern = deviceValue(dst, brush->log.lbColor);
  }
  // Only the part of the destination the clip shows is visited.
  Target t(dst);
  RECT clip = t.clipBox();
  // Intersects the transfer with the clip box. A zero or negative width or height gives an empty
  // range, which counts as success with nothing drawn.
  int x0 = std::max<int>(t.dx(x), clip.left), x1 = std::min<int>(t.dx(x) + w, clip.right);
  int y0 = std::max<int>(t.dy(y), clip.top), y1 = std::min<int>(t.dy(y) + h, clip.bottom);
  if (x1 <= x0 || y1 <= y0) return TRUE;
  // di and dj are where the visible part begins within the transfer. If the left edge falls at
  // device x -3 and the clip starts at 0, di is 3 and reading starts at the fourth column.
  int cw = x1 - x0, ch = y1 - y0, di = x0 - t.dx(x), dj = y0 - t.dy(y);
  // 64-bit elements leave room for -1 beside every 32-bit pixel value. When the table ignores the
  // source the zeros stay, so no pixel is skipped and read, which may then be null, is not called.
  std::vector<int64_t> sourceValues(static_cast<size_t>(cw) * ch, 0);
  if (usesSource(table))
    for (int j = 0; j < ch; ++j)
      for (int i = 0; i < cw; ++i) sourceValues[static_cast<size_t>(j) * cw + i] = read(di + i, dj + j);
  uint32_t mask = t.surface().valueMask();
  for (int j = 0; j < ch; ++j)
    for (int i = 0; i < cw; ++i) {
      int64_t s = sourceValues[static_cast<size_t>(j) * cw + i];
      // The clip box may cover gaps between the clip's rectangles, so each pixel is tested again.
      // A negative source leaves the destination as it was.
      if (s < 0 || !t.inClip(x0 + i, y0 + j)) continue;
      uint32_t &d = t.surface().at(x0 + i, y0 + j);
      // The mask drops the bits above the pixel depth that complementing sets.
      d = applyRop3(table, pattern, static_cast<uint32_t>(s), d) & mask;
    }
  return TRUE;
}

namespace {

// The colour table GetDIBits writes for a bit count, as 0xRRGGBB.
std::vector<uint32_t> dibTable(int bits) {
  std::vector<uint32_t> table;
  if (bits == 1) table = {0, 0xFFFFFF};
  if (bits == 4)
    for (const PALETTEENTRY &e : kVgaColours) table.push_back(rgbOf(e));
  if (bits == 8)
    for (const PALETTEENTRY &e : systemPalette().entries) table.push_back(rgbOf(e));
  return table;
}

// The rows [start, start + scans) of a DIB of `height` rows, clipped; false
// when nothing is left.
bool scanRange(UINT start, UINT scans, int height, int *first, int *count) {
  // Rejecting start at or past height also keeps the subtraction below from wrapping. With height
  // 100, start 90 and scans 20, the result is first 90 and count 10.
  if (start >= static_cast<UINT>(height) || scans == 0) return false;
  *first = static_cast<int>(start);
  *count = static_cast<int>(std::min<UINT>(scans, static_cast<UINT>(height) - start));
  return true;
}

}  // namespace

HBITMAP CreateBitmap(INT16 width, INT16 height, UINT planes, UINT bitsPixel, const void *bits) {
  if (planes != 1) return 0;
  HBITMAP h = makeBitmap(width, height, static_cast<BYTE>(bitsPixel));
  if (h == 0 || bits == nullptr) return h;
  Surface &s = find<Bitmap>(h, Kind::Bitmap)->surface;
  // Rows here are padded to 16 bits, not to a DIB's 32: 10 pixels at 1 bit take 2 bytes, 5 pixels
  // at 4 bits take 4.
  size_t stride = (static_cast<size_t>(width) * bitsPixel + 15) / 16 * 2;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      s.at(x, y) = unpackPixel(static_cast<const uint8_t *>(bits) + y * stride, x, bitsPixel);
  return h;
}

HBITMAP CreateCompatibleBitmap(HDC hdc, INT16 width, INT16 height) {
  DC *dc = findDC(hdc);
  if (dc == nullptr) return 0;
  // The depth is that of the context's current surface, which for a new memory context is the
  // stock bitmap's and not the screen's.
  return makeBitmap(width, height, dc->surface->bitsPixel);
}

BOOL BitBlt(HDC dest, INT16 x, INT16 y, INT16 width, INT16 height, HDC source, INT16 xSource,
            INT16 ySource, DWORD rop) {
  DC *dst = findDC(dest), *src = findDC(source);
  auto table = static_cast<uint8_t>(rop >> 16);
  // The source context matters only if the operation reads it; then it must exist and be one that
  // can draw, not an information context.
  if (dst == nullptr || (usesSource(table) && (src == nullptr || !src->drawing))) return FALSE;
  if (!usesSource(table)) return transferPixels(*dst, x, y, width, height, rop, nullptr);
  SourceConverter convert(*src, *dst);
  const Surface &s = *src->surface;
  int sx = xSource + src->origin.x, sy = ySource + src->origin.y;
  return transferPixels(*dst, x, y, width, height, rop, [&](int i, int j) -> int64_t {
    // Source positions outside the surface give -1, so those destination pixels keep their values.
    return s.contains(sx + i, sy + j) ? static_cast<int64_t>(convert(s.at(sx + i, sy + j))) : -1;
  });
}

BOOL PatBlt(HDC hdc, INT16 x, INT16 y, INT16 width, INT16 height, DWORD rop) {
  DC *dc = findDC(hdc);
  auto table = static_cast<uint8_t>(rop >> 16);
  // There is no source context here, so an operation that needs one is refused.
  if (dc == nullptr || usesSource(table)) return FALSE;
  return transferPixels(*dc, x, y, width, height, rop, nullptr);
}

INT16 SetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT scans, const void *bits,
                const BITMAPINFO *info, UINT usage) {
  DC *dc = findDC(hdc);
  auto *bm = find<Bitmap>(bitmap, Kind::Bitmap);
  DibLayout dib;
  int first, count;
  if (dc == nullptr || bm == nullptr || bits == nullptr || !dibLayout(info, usage, &dib) ||
      !scanRange(start, scans, dib.height, &first, &count))
    return 0;
  Surface &s = bm->surface;
  DibColours shown(*dc, s.bitsPixel, dib);
  const auto *rows = static_cast<const uint8_t *>(bits);
  for (int j = 0; j < count; ++j) {
    int scan = first + j;  // in the order the rows are stored
    // A bottom-up DIB stores its lowest row first: with height 10, scan 0 is y 9.
    int y = dib.topDown ? scan : dib.height - 1 - scan;
    // Rows below the bitmap are skipped but still counted in the result.
    if (y >= s.height) continue;
    // The bits begin at scan `start`, not at scan 0, so the offset uses j.
    const uint8_t *row = rows + static_cast<size_t>(j) * dib.stride;
    for (int x = 0; x < std::min<int>(dib.width, s.width); ++x)
      s.at(x, y) = shown(unpackPixel(row, x, dib.bits));
  }
  return static_cast<INT16>(count);
}

INT16 StretchDIBits(HDC hdc, INT16 x, INT16 y, INT16 width, INT16 height, INT16 xSource,
                    INT16 ySource, INT16 sourceWidth, INT16 sourceHeight, const void *bits,
                    const BITMAPINFO *info, UINT usage, DWORD rop) {
  DC *dc = findDC(hdc);
  DibLayout dib;
  // Mirroring is not supported: zero or negative extents return 0, which also keeps the divisions
  // below from dividing by zero.
  if (dc == nullptr || bits == nullptr || !dibLayout(info, usage, &dib) || width <= 0 ||
      height <= 0 || sourceWidth <= 0 || sourceHeight <= 0)
    return 0;
  DibColours shown(*dc, dc->surface->bitsPixel, dib);
  const auto *rows = static_cast<const uint8_t *>(bits);
  // ySource counts from the bottom of the image. With height 100, ySource 10 and sourceHeight 20,
  // the area begins at row 70 from the top.
  int topRow = dib.height - ySource - sourceHeight;  // of the source area, counted from the top
  BOOL done = transferPixels(*dc, x, y, width, height, rop, [&](int i, int j) -> int64_t {
    // Takes one source pixel for each destination pixel, without blending. Stretching 2 columns to
    // 4 reads columns 0, 0, 1, 1.
    int sx = xSource + static_cast<int>(static_cast<int64_t>(i) * sourceWidth / width);
    int sy = topRow + static_cast<int>(static_cast<int64_t>(j) * sourceHeight / height);
    if (sx < 0 || sx >= dib.width || sy < 0 || sy >= dib.height) return -1;
    // sy counts from the top, while scanOfRow is given the row counted from the bottom and finds
    // where it is stored.
    size_t scan = static_cast<size_t>(dib.scanOfRow(dib.height - 1 - sy));
    return shown(unpackPixel(rows + scan * dib.stride, sx, dib.bits));
  });
  if (!done) return 0;
  chargeDibCall(dib);
  // The result is the height asked for, even if clipping hid part or all of the image.
  return sourceHeight;
}

INT16 GetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT scans, void *bits, BITMAPINFO *info,
                UINT usage) {
  auto *bm = find<Bitmap>(bitmap, Kind::Bitmap);
  if (findDC(hdc) == nullptr || bm == nullptr || info == nullptr || usage != DIB_RGB_COLORS ||
      info->bmiHeader.biSize < 40)
    return 0;
  const Surface &s = bm->surface;
  BITMAPINFOHEADER &h = info->bmiHeader;
  // Without a buffer the call only fills in the header. A bit count the caller already set is kept
  // and decides the image size.
  if (bits == nullptr) {
    h.biWidth = s.width;
    h.biHeight = s.height;
    h.biPlanes = 1;
    if (h.biBitCount == 0) h.biBitCount = s.bitsPixel;
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<DWORD>(dibStride(s.width, h.biBitCount) * s.height);
    return s.height;
  }
  DibLayout dib;
  int first, count;
  // The scans are limited by the bitmap's own height, so the header's height need not match it;
  // its width must.
  if (!dibLayout(info, usage, &dib) || !validBits(dib.bits) || dib.topDown ||
      h.biCompression != BI_RGB || dib.width != s.width ||
      !scanRange(start, scans, s.height, &first, &count))
    return 0;
  std::vector<uint32_t> table = dibTable(dib.bits);
  // The colour table lies directly after the header, whose size is biSize and may exceed 40.
  auto *quads = reinterpret_cast<RGBQUAD *>(reinterpret_cast<uint8_t *>(info) + h.biSize);
  for (size_t i = 0; i < table.size() && i < dib.colourCount; ++i)
    quads[i] = {static_cast<BYTE>(table[i]), static_cast<BYTE>(table[i] >> 8),
                static_cast<BYTE>(table[i] >> 16), 0};
  // The same colours again as palette entries, the form nearestIndex searches.
  std::vector<PALETTEENTRY> entries;
  for (uint32_t rgb : table)
    entries.push_back({static_cast<BYTE>(rgb >> 16), static_cast<BYTE>(rgb >> 8), static_cast<BYTE>(rgb), 0});
  auto *rows = static_cast<uint8_t *>(bits);
  for (int j = 0; j < count; ++j) {
    int y = s.height - 1 - (first + j);
    uint8_t *row = rows + static_cast<size_t>(j) * dib.stride;
    // Clears the padding at the row's end too, since pack writes only pixel bits.
    std::memset(row, 0, dib.stride);
    for (int x = 0; x < s.width; ++x) {
      uint32_t v = s.at(x, y);
      // At equal depth the index is copied unchanged; otherwise the pixel's shown colour is
      // matched to the nearest table entry. 24-bit output takes the colour itself.
      uint32_t out = dib.bits == 24                         ? shownRGB(s.bitsPixel, v)
                     : dib.bits == s.bitsPixel && dib.bits != 24 ? v
                     : nearestIndex(entries.data(), static_cast<UINT>(entries.size()),
                                    shownRGB(s.bitsPixel, v));
      pack(row, x, dib.bits, out);
    }
  }
  return static_cast<INT16>(count);
}
