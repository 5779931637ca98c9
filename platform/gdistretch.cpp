// gdistretch.cpp: StretchBlt (gdistretch.h), BitBlt's transfer with each
// destination pixel taking its nearest source pixel.
#include "w16gdi.h"
#include "win16/gdistretch.h"

using namespace w16gdi;

BOOL StretchBlt(HDC dest, INT16 x, INT16 y, INT16 width, INT16 height, HDC source, INT16 xSource,
                INT16 ySource, INT16 sourceWidth, INT16 sourceHeight, DWORD rop) {
  DC *dst = findDC(dest);
  if (dst == nullptr || width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return FALSE;
  // Such an operation needs no source, so the source handle isn't even looked up and may be 0.
  if (!ropReadsSource(rop)) return transferPixels(*dst, x, y, width, height, rop, nullptr);
  DC *src = findDC(source);
  if (src == nullptr || !src->drawing) return FALSE;
  const auto convert = sourceConverter(*src, *dst);
  const Surface &s = *src->surface;
  const int sx = xSource + src->origin.x, sy = ySource + src->origin.y;
  return transferPixels(*dst, x, y, width, height, rop, [&](int i, int j) -> int64_t {
    // Rounding down picks the source pixel: with 4 pixels stretched to 8, column 5 takes source
    // column 5 * 4 / 8 = 2. The product is taken in 64 bits, ahead of the division, to keep
    // precision.
    const int px = sx + static_cast<int>(static_cast<int64_t>(i) * sourceWidth / width);
    const int py = sy + static_cast<int>(static_cast<int64_t>(j) * sourceHeight / height);
    // A negative value stands for a point outside the source surface.
    return s.contains(px, py) ? static_cast<int64_t>(convert(s.at(px, py))) : -1;
  });
}
