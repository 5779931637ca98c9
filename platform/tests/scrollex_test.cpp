// ScrollWindowEx: the moved pixels, the uncovered strip it reports, and
// the invalidation its flags ask for.
#include "user_fixture.h"

TEST_F(UserTest, ScrollWindowExReportsTheUncoveredStripAndInvalidatesOnRequest) {
  struct Case {
    const char *what;
    UINT flags;
    bool invalidated;
  } cases[] = {
      {"no flags: reported only", 0, false},
      {"SW_INVALIDATE", SW_INVALIDATE, true},
      {"SW_INVALIDATE | SW_ERASE", SW_INVALIDATE | SW_ERASE, true},
  };
  for (const Case &c : cases) {
    // Each case gets a new window, so no update region is carried over from the case before.
    HWND w = make("w", WS_POPUP | WS_VISIBLE, 0, 0, 100, 60);
    // The first paint is done here; whatever is pending later comes from the scroll.
    w16h_Pump();
    HDC hdc = GetDC(w);
    // Each row is painted in a grey of its own number, so the low byte of a pixel tells which row
    // it came from.
    for (INT16 y = 0; y < 60; ++y) {
      HBRUSH b = CreateSolidBrush(RGB(y, y, y));
      RECT row{0, y, 100, static_cast<INT16>(y + 1)};
      FillRect(hdc, &row, b);
      DeleteObject(b);
    }
    ReleaseDC(w, hdc);
    // Rows 20..60 move up 8: the strip 52..60 is left behind.
    RECT area{0, 20, 100, 60}, box{};
    // The region has to exist before the call, which replaces its empty contents with the
    // uncovered strip.
    HRGN update = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(ScrollWindowEx(w, 0, -8, &area, nullptr, update, &box, c.flags), SIMPLEREGION) << c.what;
    RECT strip{0, 52, 100, 60};
    EXPECT_TRUE(EqualRect(&box, &strip)) << c.what;
    HRGN expect = CreateRectRgnIndirect(&strip);
    EXPECT_TRUE(EqualRgn(update, expect)) << c.what;
    // Row 20 moves by -8 and lands on row 12, the first one above the area; row 5 lies outside
    // both places.
    EXPECT_EQ(w16h_WindowPixel(w, 5, 12) & 0xFF, 20u) << c.what << ": row 20 moved to 12";
    EXPECT_EQ(w16h_WindowPixel(w, 5, 5) & 0xFF, 5u) << c.what << ": above the area nothing moved";
    RECT pending{};
    EXPECT_EQ(GetUpdateRect(w, &pending, FALSE) != FALSE, c.invalidated) << c.what;
    if (c.invalidated) {
      EXPECT_TRUE(EqualRect(&pending, &strip)) << c.what;
    }
    // The fixture's teardown expects no live GDI objects, so both regions must go.
    DeleteObject(expect);
    DeleteObject(update);
    DestroyWindow(w);
  }
  EXPECT_EQ(ScrollWindowEx(0, 0, 4, nullptr, nullptr, 0, nullptr, SW_INVALIDATE), ERROR);
}
