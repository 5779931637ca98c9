// Lines and figures by GDI's pixel rules, raster modes, clipping and origins.
#include "gdi_fixture.h"

#include <cmath>
#include <functional>
#include <vector>

namespace {

using DrawingTest = GdiTest;

// One row of the figure table. draw gets a canvas of its own, so it may leave a pen, brush or fill
// mode selected without upsetting the next row.
struct DrawCase {
  const char *name;
  std::function<void(HDC)> draw;
  std::vector<Pixel> pixels;  // what must change and what must not
};

// The previous pen is not kept: a stock object needs no deletion and the canvas lasts for one row,
// so nothing is put back.
void nullPen(HDC dc) { SelectObject(dc, GetStockObject(NULL_PEN)); }

// LineTo leaves out (x1, y1), so line(dc, 1, 0, 2, 0) changes pixel (1, 0) alone; the ROP2 test
// relies on that to combine pen and destination exactly once.
void line(HDC dc, INT16 x0, INT16 y0, INT16 x1, INT16 y1) {
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

// A five-pointed star in drawing order. Its edges cross, and its middle is enclosed twice. Right
// of the centre of pixel (10, 10) lie two edges, at x = 12.97 and 13.45, both running down:
// ALTERNATE counts two, an even number, and leaves the pixel out, while WINDING sums them to 2,
// which is not zero, and fills it.
const POINT kStar[] = {{10, 1}, {15, 17}, {2, 7}, {18, 7}, {5, 17}};

}  // namespace

// Compares chosen pixels of each figure, among them neighbours just outside it, so that a figure
// one pixel too large fails as well as one too small. The rows count on a white canvas with a
// black pen and a red brush.
TEST_F(DrawingTest, FiguresLinesAndPolygonsCoverExactlyTheirPixels) {
  // Right and bottom edges are exclusive. Rectangle 2, 2, 6, 6 has its outline on columns 2 and 5
  // and the brush on 3 and 4; with NULL_PEN the brush covers 2 to 4, not 5. Arcs run
  // counterclockwise, so swapping the two end points turns one quarter into the other three. Those
  // points only give directions from the centre: (19, 15) and (9, 15) lie on one ray from (5, 15)
  // and yield the whole ellipse.
  const DrawCase cases[] = {
      {"Rectangle with a pen: outline on [l, r-1], brush inside",
       [](HDC dc) { Rectangle(dc, 2, 2, 6, 6); },
       {{2, 2, kBlack}, {5, 2, kBlack}, {2, 5, kBlack}, {5, 5, kBlack}, {3, 3, kRed},
        {4, 4, kRed}, {6, 6, kWhite}, {6, 2, kWhite}, {2, 6, kWhite}, {1, 1, kWhite}}},
      {"Rectangle with its corners swapped",
       [](HDC dc) { Rectangle(dc, 6, 6, 2, 2); },
       {{2, 2, kBlack}, {5, 5, kBlack}, {4, 4, kRed}, {6, 6, kWhite}}},
      {"Rectangle with NULL_PEN covers [l, r-2]",
       [](HDC dc) { nullPen(dc); Rectangle(dc, 2, 2, 6, 6); },
       {{2, 2, kRed}, {4, 4, kRed}, {4, 2, kRed}, {5, 5, kWhite}, {5, 2, kWhite},
        {2, 5, kWhite}}},
      {"Rectangle of zero size draws nothing",
       [](HDC dc) { Rectangle(dc, 3, 3, 3, 3); Rectangle(dc, 8, 3, 9, 3); },
       {{3, 3, kWhite}, {2, 2, kWhite}, {8, 3, kWhite}}},
      {"Rectangle one pixel wide with a pen is its outline",
       [](HDC dc) { Rectangle(dc, 3, 3, 4, 4); Rectangle(dc, 8, 3, 9, 7); },
       {{3, 3, kBlack}, {4, 4, kWhite}, {4, 3, kWhite}, {3, 4, kWhite}, {8, 3, kBlack},
        {8, 6, kBlack}, {8, 7, kWhite}, {9, 4, kWhite}}},
      {"Rectangle with NULL_PEN: 2 x 2 fills one pixel, 1 x 1 none",
       [](HDC dc) { nullPen(dc); Rectangle(dc, 3, 3, 5, 5); Rectangle(dc, 8, 8, 9, 9); },
       {{3, 3, kRed}, {4, 4, kWhite}, {4, 3, kWhite}, {8, 8, kWhite}}},
      {"Rectangle with NULL_BRUSH leaves the inside",
       [](HDC dc) { SelectObject(dc, GetStockObject(NULL_BRUSH)); Rectangle(dc, 2, 2, 6, 6); },
       {{2, 2, kBlack}, {5, 5, kBlack}, {3, 3, kWhite}, {4, 4, kWhite}}},
      {"LineTo leaves out its end point",
       [](HDC dc) { line(dc, 2, 2, 8, 2); line(dc, 2, 5, 2, 9); line(dc, 10, 10, 14, 14); },
       {{2, 2, kBlack}, {7, 2, kBlack}, {8, 2, kWhite}, {2, 5, kBlack}, {2, 8, kBlack},
        {2, 9, kWhite}, {10, 10, kBlack}, {13, 13, kBlack}, {14, 14, kWhite}}},
      {"LineTo back towards the start leaves out the other end",
       [](HDC dc) { line(dc, 8, 2, 2, 2); },
       {{8, 2, kBlack}, {3, 2, kBlack}, {2, 2, kWhite}}},
      {"LineTo to the current position draws nothing",
       [](HDC dc) { line(dc, 4, 4, 4, 4); },
       {{4, 4, kWhite}}},
      {"Polyline draws each point once and leaves the last out",
       [](HDC dc) {
         // The first segment leaves out (6, 2), but the second starts there, so the corner is set;
         // at (6, 6) no segment starts, and it stays white.
         const POINT p[] = {{2, 2}, {6, 2}, {6, 6}};
         Polyline(dc, p, 3);
       },
       {{2, 2, kBlack}, {5, 2, kBlack}, {6, 2, kBlack}, {6, 5, kBlack}, {6, 6, kWhite}}},
      {"Ellipse touches the middle of each side of [l, r-1] x [t, b-1]",
       [](HDC dc) { Ellipse(dc, 2, 2, 11, 9); },
       {{2, 5, kBlack}, {10, 5, kBlack}, {6, 2, kBlack}, {6, 8, kBlack}, {6, 5, kRed},
        {2, 2, kWhite}, {10, 8, kWhite}, {11, 5, kWhite}, {6, 9, kWhite}}},
      {"Ellipse with NULL_PEN is one pixel smaller each way",
       [](HDC dc) { nullPen(dc); Ellipse(dc, 2, 2, 11, 11); },
       {{2, 6, kRed}, {9, 6, kRed}, {6, 2, kRed}, {6, 9, kRed}, {10, 6, kWhite},
        {6, 10, kWhite}}},
      {"Arc from 3 o'clock to 12 o'clock is the top right quarter",
       [](HDC dc) { Arc(dc, 2, 2, 11, 11, 11, 6, 6, 2); },
       {{10, 6, kBlack}, {6, 2, kBlack}, {9, 3, kBlack}, {2, 6, kWhite}, {6, 10, kWhite},
        {3, 3, kWhite}, {3, 9, kWhite}, {9, 9, kWhite}, {6, 6, kWhite}}},
      {"Arc from 12 o'clock to 3 o'clock runs the other three quarters",
       [](HDC dc) { Arc(dc, 2, 2, 11, 11, 6, 2, 11, 6); },
       {{10, 6, kBlack}, {6, 2, kBlack}, {2, 6, kBlack}, {6, 10, kBlack}, {3, 3, kBlack},
        {9, 9, kBlack}, {9, 3, kWhite}}},
      {"Arc with equal points, or points on one ray, is the whole ellipse",
       [](HDC dc) { Arc(dc, 2, 2, 11, 11, 11, 6, 11, 6); Arc(dc, 2, 12, 8, 18, 19, 15, 9, 15); },
       {{10, 6, kBlack}, {2, 6, kBlack}, {6, 2, kBlack}, {6, 10, kBlack}, {9, 3, kBlack},
        {3, 9, kBlack}, {6, 6, kWhite}, {2, 15, kBlack}, {7, 15, kBlack}, {5, 12, kBlack}}},
      {"Pie of the top right quarter: radii in the pen, the inside in the brush",
       [](HDC dc) { Pie(dc, 2, 2, 11, 11, 11, 6, 6, 2); },
       {{6, 6, kBlack}, {8, 6, kBlack}, {6, 4, kBlack}, {10, 6, kBlack}, {8, 4, kRed},
        {4, 4, kWhite}, {4, 8, kWhite}, {8, 8, kWhite}, {5, 6, kWhite}}},
      {"Pie with equal points fills the whole ellipse",
       [](HDC dc) { Pie(dc, 2, 2, 11, 11, 6, 2, 6, 2); },
       {{4, 8, kRed}, {8, 8, kRed}, {4, 4, kRed}, {6, 6, kRed}, {2, 6, kBlack}}},
      {"RoundRect cuts its corners to the corner ellipse",
       [](HDC dc) { RoundRect(dc, 2, 2, 12, 12, 6, 6); },
       {{2, 2, kWhite}, {11, 11, kWhite}, {11, 2, kWhite}, {3, 2, kBlack}, {7, 2, kBlack},
        {2, 7, kBlack}, {11, 7, kBlack}, {6, 6, kRed}, {3, 3, kRed}}},
      {"RoundRect with a corner of zero is a rectangle",
       [](HDC dc) { RoundRect(dc, 2, 2, 12, 12, 0, 6); },
       {{2, 2, kBlack}, {11, 11, kBlack}, {12, 12, kWhite}, {6, 6, kRed}}},
      {"Polygon of a square fills the pixels whose centres it holds",
       [](HDC dc) {
         nullPen(dc);
         // Pixel centres lie at half coordinates: 2.5 to 5.5 are inside the square and 6.5 is not,
         // so the fill covers 2 to 5 each way, one more than Rectangle with NULL_PEN would.
         const POINT p[] = {{2, 2}, {6, 2}, {6, 6}, {2, 6}};
         Polygon(dc, p, 4);
       },
       {{2, 2, kRed}, {5, 5, kRed}, {5, 2, kRed}, {6, 6, kWhite}, {6, 2, kWhite},
        {2, 6, kWhite}}},
      {"Polygon with crossing edges, ALTERNATE: the star's middle stays",
       [](HDC dc) { nullPen(dc); Polygon(dc, kStar, 5); },
       {{10, 4, kRed}, {9, 4, kRed}, {3, 7, kRed}, {10, 10, kWhite}, {10, 9, kWhite},
        {14, 15, kRed}, {1, 1, kWhite}}},
      {"Polygon with crossing edges, WINDING: the star's middle is filled",
       [](HDC dc) { nullPen(dc); SetPolyFillMode(dc, WINDING); Polygon(dc, kStar, 5); },
       {{10, 4, kRed}, {10, 10, kRed}, {10, 9, kRed}, {1, 1, kWhite}}},
      {"Polygon with a pen closes its outline",
       [](HDC dc) {
         // The closing edge from (8, 8) to (2, 2) is not in the list; pixel (5, 5) lies on it and
         // shows that Polygon adds it. As that edge starts at (8, 8), the last point is black
         // here, where Polyline leaves its last one out.
         const POINT p[] = {{2, 2}, {8, 2}, {8, 8}};
         Polygon(dc, p, 3);
       },
       {{2, 2, kBlack}, {8, 2, kBlack}, {8, 8, kBlack}, {5, 5, kBlack}, {7, 4, kRed},
        {3, 6, kWhite}}},
  };
  for (const DrawCase &c : cases) {
    Canvas canvas(20, 20);
    c.draw(canvas.dc());
    for (const Pixel &p : c.pixels)
      EXPECT_EQ(canvas.rgb(p.x, p.y), p.rgb) << c.name << ": pixel (" << p.x << ", " << p.y << ")";
  }
}

// Sets one destination pixel, draws a one-pixel line over it in each mode and compares the stored
// value with a plain formula for that mode.
TEST_F(DrawingTest, EveryRop2CodeCombinesPenAndDestinationBitByBit) {
  struct Rop2 {
    INT16 code;
    // Works on all 32 bits, so an inverting code also sets bits above the pixel's own; the
    // comparison masks them off.
    DWORD (*f)(DWORD p, DWORD d);
  };
  const Rop2 rops[] = {
      {R2_BLACK, [](DWORD, DWORD) { return DWORD{0}; }},
      {R2_NOTMERGEPEN, [](DWORD p, DWORD d) { return ~(p | d); }},
      {R2_MASKNOTPEN, [](DWORD p, DWORD d) { return ~p & d; }},
      {R2_NOTCOPYPEN, [](DWORD p, DWORD) { return ~p; }},
      {R2_MASKPENNOT, [](DWORD p, DWORD d) { return p & ~d; }},
      {R2_NOT, [](DWORD, DWORD d) { return ~d; }},
      {R2_XORPEN, [](DWORD p, DWORD d) { return p ^ d; }},
      {R2_NOTMASKPEN, [](DWORD p, DWORD d) { return ~(p & d); }},
      {R2_MASKPEN, [](DWORD p, DWORD d) { return p & d; }},
      {R2_NOTXORPEN, [](DWORD p, DWORD d) { return ~(p ^ d); }},
      {R2_NOP, [](DWORD, DWORD d) { return d; }},
      {R2_MERGENOTPEN, [](DWORD p, DWORD d) { return ~p | d; }},
      {R2_COPYPEN, [](DWORD p, DWORD) { return p; }},
      {R2_MERGEPENNOT, [](DWORD p, DWORD d) { return p | ~d; }},
      {R2_MERGEPEN, [](DWORD p, DWORD d) { return p | d; }},
      {R2_WHITE, [](DWORD, DWORD) { return ~DWORD{0}; }},
  };
  // Pen and destination colours at 24 bits (values 0xRRGGBB) and at 8 bits
  // (indices of static colours: red 249 over black 0, white 255, cyan 254).
  struct Pair {
    UINT bits;
    COLORREF pen, dest;
    // What the canvas stores, which differs from the COLORREF, whose red is the low byte:
    // RGB(0xF0, 0x3C, 0x0F) is 0x0F3CF0 as a COLORREF and 0xF03C0F here. At 8 bits the modes
    // combine indices, not colours: 249 XOR 254 is 7.
    DWORD penValue, destValue;
  };
  // In the first pair the red bytes 0xF0 and 0xAA already hold all four combinations of a pen bit
  // and a destination bit, so no two of the sixteen codes can give the same result there.
  const Pair pairs[] = {
      {24, RGB(0xF0, 0x3C, 0x0F), RGB(0xAA, 0x55, 0x99), 0xF03C0F, 0xAA5599},
      {24, RGB(0, 0, 0), RGB(255, 255, 255), 0x000000, 0xFFFFFF},
      {8, RGB(255, 0, 0), RGB(0, 0, 0), 249, 0},
      {8, RGB(255, 0, 0), RGB(0, 255, 255), 249, 254},
  };
  for (const Pair &pair : pairs)
    for (const Rop2 &rop : rops) {
      Canvas canvas(4, 1, pair.bits);
      HPEN pen = CreatePen(PS_SOLID, 1, pair.pen);
      HGDIOBJ old = SelectObject(canvas.dc(), pen);
      SetPixel(canvas.dc(), 1, 0, pair.dest);
      // If the destination were stored as another value, the comparison below would prove nothing,
      // so the test stops here.
      ASSERT_EQ(canvas.value(1, 0), pair.destValue);
      EXPECT_EQ(SetROP2(canvas.dc(), rop.code), R2_COPYPEN);
      line(canvas.dc(), 1, 0, 2, 0);
      // ~249 is 0xFFFFFF06 as a DWORD; the mask leaves 0x06, the part an 8-bit pixel can hold.
      DWORD mask = pair.bits == 24 ? 0xFFFFFF : 0xFF;
      EXPECT_EQ(canvas.value(1, 0), rop.f(pair.penValue, pair.destValue) & mask)
          << "ROP2 " << rop.code << " at " << pair.bits << " bits";
      EXPECT_EQ(canvas.rgb(2, 0), kWhite) << "ROP2 " << rop.code << ": the end point";
      // The pen must leave the context before it is deleted.
      SelectObject(canvas.dc(), old);
      DeleteObject(pen);
    }
}

TEST_F(DrawingTest, RasterModeAppliesToFiguresButNotToFillRectOrPatBlt) {
  Canvas canvas(12, 12);
  HDC dc = canvas.dc();
  // A black left half beside a white right half lets a single figure meet both destinations.
  RECT left{0, 0, 6, 12};
  FillRect(dc, &left, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  SetROP2(dc, R2_XORPEN);
  SelectObject(dc, GetStockObject(WHITE_PEN));
  // A figure drawn twice in XOR mode leaves no trace.
  Rectangle(dc, 2, 2, 10, 10);
  // A corner belongs to two sides of the outline. Were it drawn twice, the second XOR would undo
  // the first and leave it black.
  EXPECT_EQ(canvas.rgb(2, 2), kWhite);  // white pen XOR black
  EXPECT_EQ(canvas.rgb(9, 2), kBlack);  // white pen XOR white
  EXPECT_EQ(canvas.rgb(8, 8), 0x00FFFF);  // red brush XOR white
  EXPECT_EQ(canvas.rgb(3, 3), kRed);    // red brush XOR black
  Rectangle(dc, 2, 2, 10, 10);
  for (INT16 y = 0; y < 12; ++y)
    for (INT16 x = 0; x < 12; ++x)
      ASSERT_EQ(canvas.rgb(x, y), x < 6 ? kBlack : kWhite) << x << ", " << y;
  // FillRect and PatBlt copy their brush whatever the raster mode.
  RECT r{0, 0, 12, 3};
  // Pixel (8, 1) decides: over white an XOR with the grey would give 0x7F7F7F, while over black it
  // gives 0x808080, just as a copy does.
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  expectPixels(canvas.bitmap(), {{1, 1, 0x808080}, {8, 1, 0x808080}}, "FillRect in XOR mode");
  // The sizes are a width and a height, not edges: rows 4 and 5 change and row 6 does not.
  PatBlt(dc, 0, 4, 12, 2, PATCOPY);
  expectPixels(canvas.bitmap(), {{1, 4, kRed}, {8, 5, kRed}, {8, 6, kWhite}}, "PatBlt PATCOPY");
}

TEST_F(DrawingTest, FillRectIsHalfOpenAndFocusRectInvertsADottedFrameTwiceAway) {
  Canvas canvas(12, 12);
  HDC dc = canvas.dc();
  RECT r{2, 3, 5, 7};
  EXPECT_EQ(FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 1);
  expectPixels(canvas.bitmap(),
               {{2, 3, kBlack}, {4, 6, kBlack}, {5, 6, kWhite}, {4, 7, kWhite}, {1, 3, kWhite}},
               "FillRect");
  EXPECT_EQ(FillRect(dc, &r, 0), 0);
  // The expected dots fall where x + y is even: (6, 6) and (10, 10) are inverted, (7, 6) and (10,
  // 9) are not.
  RECT focus{6, 6, 11, 11};
  DrawFocusRect(dc, &focus);
  expectPixels(canvas.bitmap(),
               {{6, 6, kBlack}, {7, 6, kWhite}, {8, 6, kBlack}, {10, 10, kBlack},
                {10, 9, kWhite}, {8, 8, kWhite}, {11, 11, kWhite}},
               "focus frame");
  DrawFocusRect(dc, &focus);
  // One column and one row larger than the frame, so that a dot left just outside it would also
  // break the count of 6 x 6 = 36.
  RECT area{6, 6, 12, 12};
  EXPECT_EQ(w16_CountPixels(canvas.bitmap(), &area, kWhite), 36u);
}

TEST_F(DrawingTest, EmptyClipRegionClipsEverythingAndNullRemovesTheClip) {
  Canvas canvas(10, 10);
  HDC dc = canvas.dc();
  RECT all{0, 0, 10, 10};
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  // A real region without pixels, unlike the null handle used further down, which lifts the clip.
  HRGN empty = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(SelectClipRgn(dc, empty), NULLREGION);
  FillRect(dc, &all, black);
  Rectangle(dc, 0, 0, 10, 10);
  EXPECT_EQ(SetPixel(dc, 5, 5, 0), CLR_INVALID);
  EXPECT_EQ(w16_CountPixels(canvas.bitmap(), &all, kWhite), 100u);
  RECT box;
  EXPECT_EQ(GetClipBox(dc, &box), NULLREGION);

  // Two rectangles: only their pixels change.
  HRGN two = CreateRectRgn(1, 1, 3, 3);
  HRGN other = CreateRectRgn(6, 6, 8, 9);
  // two is both a source and the target, while other stays as it was. The parts do not overlap, so
  // 2 x 2 + 2 x 3 counts each pixel once.
  CombineRgn(two, two, other, RGN_OR);
  EXPECT_EQ(SelectClipRgn(dc, two), COMPLEXREGION);
  DeleteObject(two);  // the context keeps its own copy
  FillRect(dc, &all, black);
  EXPECT_EQ(w16_CountPixels(canvas.bitmap(), &all, kBlack), 4u + 6u);
  expectPixels(canvas.bitmap(), {{1, 1, kBlack}, {2, 2, kBlack}, {3, 3, kWhite}, {7, 8, kBlack},
                                 {8, 8, kWhite}, {0, 0, kWhite}},
               "two-rectangle clip");

  EXPECT_EQ(SelectClipRgn(dc, 0), SIMPLEREGION);
  FillRect(dc, &all, black);
  EXPECT_EQ(w16_CountPixels(canvas.bitmap(), &all, kBlack), 100u);
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 10);
  DeleteObject(empty);
  DeleteObject(other);
}

TEST_F(DrawingTest, ScreenContextDrawsThroughItsOriginAndVisibleRegionAndClip) {
  HRGN visible = CreateRectRgn(100, 50, 120, 60);
  // The origin and the visible region are in screen coordinates; what is drawn later is relative
  // to the origin.
  HDC dc = w16_CreateDeviceDC(100, 50, visible);
  ASSERT_NE(dc, 0);
  DeleteObject(visible);
  // Reaches from screen (90, 40) to (140, 90), past the visible region on all four sides.
  RECT big{-10, -10, 40, 40};
  FillRect(dc, &big, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  expectPixels(0,
               {{100, 50, kWhite}, {119, 59, kWhite}, {120, 50, kBlack}, {99, 50, kBlack},
                {100, 60, kBlack}, {90, 40, kBlack}},
               "visible region");
  // Logical coordinates start at the origin; a clip region is in them too.
  line(dc, 0, 2, 5, 2);
  expectPixels(0, {{100, 52, kBlack}, {104, 52, kBlack}, {105, 52, kWhite}}, "line at the origin");
  // On the screen this is columns 105 to 109 and rows 55 to 149. The visible region cuts the rows
  // off after 59, which makes the box's bottom 60 - 50 = 10.
  HRGN clip = CreateRectRgn(5, 5, 10, 100);
  SelectClipRgn(dc, clip);
  RECT box;
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 5);
  EXPECT_EQ(box.top, 5);
  EXPECT_EQ(box.right, 10);
  EXPECT_EQ(box.bottom, 10);  // the visible region ends at screen row 60
  FillRect(dc, &big, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  expectPixels(0,
               {{105, 55, 0x808080}, {109, 59, 0x808080}, {110, 55, kWhite}, {104, 55, kWhite},
                {105, 60, kBlack}, {105, 54, kWhite}},
               "clip inside the visible region");
  // Moving the context moves its drawing.
  HRGN moved = CreateRectRgn(0, 0, 640, 480);
  EXPECT_TRUE(w16_SetDeviceDCArea(dc, 300, 300, moved));
  // The clip starts at logical (5, 5) and would hide pixel (1, 1), so it goes first.
  SelectClipRgn(dc, 0);
  SetPixel(dc, 1, 1, RGB(255, 0, 0));
  EXPECT_EQ(w16_PixelRGB(0, 301, 301), kRed);
  DeleteObject(moved);
  DeleteObject(clip);
  DeleteDC(dc);
}

TEST_F(DrawingTest, InformationContextsDrawNothing) {
  HDC ic = CreateIC("display", nullptr, nullptr, nullptr);
  ASSERT_NE(ic, 0);
  EXPECT_EQ(CreateIC("PRINTER", nullptr, nullptr, nullptr), 0);
  RECT all{0, 0, 640, 480};
  EXPECT_EQ(FillRect(ic, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))), 0);
  EXPECT_FALSE(Rectangle(ic, 0, 0, 100, 100));
  EXPECT_FALSE(TextOut(ic, 0, 0, "x", 1));
  // The attempts above must leave the screen as black as it started.
  EXPECT_EQ(w16_CountPixels(0, &all, kBlack), 640u * 480u);
  TEXTMETRIC tm;
  EXPECT_TRUE(GetTextMetrics(ic, &tm));  // it still answers questions
  EXPECT_EQ(GetDeviceCaps(ic, HORZRES), 640);
  DeleteDC(ic);
}

TEST_F(DrawingTest, FiguresFarLargerThanTheScreenDrawWhatShows) {
  HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  RECT screen{0, 0, 640, 480};
  // The width of 60000 does not fit an INT16. The screen's far corner is only 800 from the centre,
  // so the ellipse covers the whole screen.
  ASSERT_TRUE(Ellipse(dc, -30000, -30000, 30000, 30000));
  EXPECT_EQ(w16_CountPixels(0, &screen, kWhite), 640u * 480u);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, red);
  // Only the right and bottom sides of the outline, column 319 and row 239, fall on the screen.
  ASSERT_TRUE(Rectangle(dc, -32000, -32000, 320, 240));
  expectPixels(0, {{319, 100, kBlack}, {100, 239, kBlack}, {0, 0, kRed}, {318, 238, kRed},
                   {320, 100, kWhite}},
               "huge rectangle");
  // A polygon of 2000 points round a circle of radius 200.
  std::vector<POINT> circle;
  for (int i = 0; i < 2000; ++i) {
    double a = i * 2 * 3.14159265358979 / 2000;
    // The cast cuts off the fraction, so neighbours can coincide: points 2 and 3 both become (519,
    // 241), an edge of no length. The checked pixels lie at least 10 from the circle, where this
    // rounding cannot matter.
    circle.push_back({static_cast<INT16>(320 + 200 * std::cos(a)),
                      static_cast<INT16>(240 + 200 * std::sin(a))});
  }
  SelectObject(dc, GetStockObject(NULL_PEN));
  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  ASSERT_TRUE(Polygon(dc, circle.data(), 2000));
  expectPixels(0, {{320, 240, kBlack}, {510, 240, kBlack}, {320, 50, kBlack}, {530, 240, kWhite},
                   {600, 400, kWhite}},
               "polygon of 2000 points");
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(red);
  DeleteDC(dc);
}
