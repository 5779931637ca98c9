// gdi_fixture.h: a display set up for one test and a check that the test
// deleted every GDI object it made; memory canvases to draw on.
#ifndef PLATFORM_TESTS_GDI_FIXTURE_H
#define PLATFORM_TESTS_GDI_FIXTURE_H

#include "win16/gdi.h"
#include "win16/gdibits.h"
#include "win16/gdidraw.h"
#include "win16/gdifont.h"
#include "win16/gdiinspect.h"
#include "win16/gdipal.h"
#include "win16/gdirgn.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

class GdiTest : public ::testing::Test {
 protected:
  void SetUp() override { setDisplay(24); }
  void TearDown() override {
    for (UINT kind = W16_GDI_PEN; kind <= W16_GDI_DC; ++kind)
      EXPECT_EQ(w16_GdiObjectCount(kind), 0u) << "objects of kind " << kind << " left";
  }
  static void setDisplay(BYTE bits, UINT paletteEntries = 0) {
    W16DisplayConfig c = w16_DefaultDisplay(bits);
    if (paletteEntries != 0) c.systemPaletteEntries = paletteEntries;
    ASSERT_TRUE(w16_SetDisplay(&c));
  }
};

// A memory context holding a bitmap of `bits` per pixel, filled white (or
// the nearest to white), with a black pen and a red brush selected.
class Canvas {
 public:
  Canvas(INT16 width, INT16 height, UINT bits = 24)
      : dc_(CreateCompatibleDC(0)), bitmap_(CreateBitmap(width, height, 1, bits, nullptr)),
        pen_(CreatePen(PS_SOLID, 1, RGB(0, 0, 0))), brush_(CreateSolidBrush(RGB(255, 0, 0))) {
    oldBitmap_ = SelectObject(dc_, bitmap_);
    oldPen_ = SelectObject(dc_, pen_);
    oldBrush_ = SelectObject(dc_, brush_);
    RECT all{0, 0, width, height};
    FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  ~Canvas() {
    SelectObject(dc_, oldBitmap_);
    SelectObject(dc_, oldPen_);
    SelectObject(dc_, oldBrush_);
    DeleteDC(dc_);
    DeleteObject(bitmap_);
    DeleteObject(pen_);
    DeleteObject(brush_);
  }
  Canvas(const Canvas &) = delete;
  Canvas &operator=(const Canvas &) = delete;
  HDC dc() const { return dc_; }
  HBITMAP bitmap() const { return bitmap_; }
  DWORD rgb(INT16 x, INT16 y) const { return w16_PixelRGB(bitmap_, x, y); }
  DWORD value(INT16 x, INT16 y) const { return w16_PixelValue(bitmap_, x, y); }

 private:
  HDC dc_;
  HBITMAP bitmap_;
  HPEN pen_;
  HBRUSH brush_;
  HGDIOBJ oldBitmap_ = 0, oldPen_ = 0, oldBrush_ = 0;
};

struct Pixel {
  INT16 x, y;
  DWORD rgb;  // 0xRRGGBB
};

constexpr DWORD kWhite = 0xFFFFFF, kBlack = 0x000000, kRed = 0xFF0000, kBlue = 0x0000FF;

// Every listed pixel of the bitmap (0: the screen) has its colour.
inline void expectPixels(HBITMAP surface, std::initializer_list<Pixel> pixels,
                         const std::string &what) {
  for (const Pixel &p : pixels)
    EXPECT_EQ(w16_PixelRGB(surface, p.x, p.y), p.rgb)
        << what << ": pixel (" << p.x << ", " << p.y << ")";
}

#endif
