// gdiinspect.cpp: pixels, area comparisons and PNG files for tests
// (gdiinspect.h).
#include "w16gdi.h"
#include "win16/debug.h"
#include "win16/gdiinspect.h"

#include <png.h>

#include <algorithm>
#include <string>

using namespace w16gdi;

namespace {

// Handle 0 stands for the screen. A handle that is no bitmap gives null, which callers must test
// for.
const Surface *surfaceOf(HBITMAP h) {
  if (h == 0) return &screen();
  auto *bm = find<Bitmap>(h, Kind::Bitmap);
  return bm != nullptr ? &bm->surface : nullptr;
}

// The area clipped to the surface; the whole surface for null.
RECT clipped(const Surface &s, const RECT *area) {
  RECT whole{0, 0, s.width, s.height};
  if (area == nullptr) return whole;
  RECT r;
  // An area wholly outside leaves an empty rectangle, over which the callers' loops do nothing.
  IntersectRect(&r, area, &whole);
  return r;
}

}  // namespace

// Answers the stored device value, not a colour; w16_PixelRGB translates it for the surface's
// depth.
DWORD w16_PixelValue(HBITMAP h, INT16 x, INT16 y) {
  const Surface *s = surfaceOf(h);
  if (s == nullptr || !s->contains(x, y)) return W16_NO_PIXEL;
  return s->at(x, y);
}

DWORD w16_PixelRGB(HBITMAP h, INT16 x, INT16 y) {
  const Surface *s = surfaceOf(h);
  if (s == nullptr || !s->contains(x, y)) return W16_NO_PIXEL;
  return shownRGB(s->bitsPixel, s->at(x, y));
}

// Right and bottom are exclusive. A missing bitmap answers 0, just like an area without a match.
DWORD w16_CountPixels(HBITMAP h, const RECT *area, DWORD rgb) {
  const Surface *s = surfaceOf(h);
  if (s == nullptr) return 0;
  RECT r = clipped(*s, area);
  DWORD n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (shownRGB(s->bitsPixel, s->at(x, y)) == rgb) ++n;
  return n;
}

// Compares shown colours, so surfaces of different depths can match. The area is not clipped: if
// part of it lies outside either surface, the answer is FALSE.
BOOL w16_SameArea(HBITMAP a, const RECT *areaA, HBITMAP b, INT16 xB, INT16 yB) {
  const Surface *sa = surfaceOf(a), *sb = surfaceOf(b);
  if (sa == nullptr || sb == nullptr || areaA == nullptr || IsRectEmpty(areaA)) return FALSE;
  int w = areaA->right - areaA->left, h = areaA->bottom - areaA->top;
  // Two opposite corners are enough for a rectangle; the -1 is there because right and bottom are
  // exclusive.
  if (!sa->contains(areaA->left, areaA->top) || !sa->contains(areaA->right - 1, areaA->bottom - 1) ||
      !sb->contains(xB, yB) || !sb->contains(xB + w - 1, yB + h - 1))
    return FALSE;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (shownRGB(sa->bitsPixel, sa->at(areaA->left + x, areaA->top + y)) !=
          shownRGB(sb->bitsPixel, sb->at(xB + x, yB + y)))
        return FALSE;
  return TRUE;
}

BOOL w16_SavePNG(HBITMAP h, const RECT *area, const char *path) {
  const Surface *s = surfaceOf(h);
  if (s == nullptr || path == nullptr) {
    OutputDebugString("w16_SavePNG: no such bitmap or no file name\n");
    return FALSE;
  }
  RECT r = clipped(*s, area);
  // Stops here so that neither the buffer nor the PNG gets a size of zero.
  if (IsRectEmpty(&r)) {
    OutputDebugString("w16_SavePNG: the area holds no pixel of the surface\n");
    return FALSE;
  }
  int w = r.right - r.left, ht = r.bottom - r.top;
  // Three bytes for each pixel, with no padding between rows; the stride w * 3 given to libpng
  // must agree.
  std::vector<png_byte> rgb(static_cast<size_t>(w) * ht * 3);
  for (int y = 0; y < ht; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t c = shownRGB(s->bitsPixel, s->at(r.left + x, r.top + y));
      png_byte *p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
      // The colour is 0xRRGGBB, so red is the high byte: 0x102030 is stored as 10, 20, 30.
      p[0] = static_cast<png_byte>(c >> 16);
      p[1] = static_cast<png_byte>(c >> 8);
      p[2] = static_cast<png_byte>(c);
    }
  png_image image{};
  // libpng checks the version before it writes; the fields not set here stay zero.
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(ht);
  image.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&image, path, 0, rgb.data(), w * 3, nullptr)) {
    std::string message = std::string("w16_SavePNG: cannot write ") + path + ": " + image.message + "\n";
    OutputDebugString(message.c_str());
    return FALSE;
  }
  return TRUE;
}
