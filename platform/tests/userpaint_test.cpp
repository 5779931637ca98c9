// Painting: update regions, the order of WM_PAINT, erasing, contexts
// clipped to the visible region, and ScrollDC's update under a covering
// window.
#include "user_fixture.h"

#include "win16/gdipal.h"

using Lines = std::vector<std::string>;

namespace {

// Pixel readings hold red in the high byte, the reverse of a COLORREF: a fill with RGB(255, 0, 0),
// which is 0x0000FF, reads back as 0xFF0000. Expected pixels must use these constants and not
// RGB().
constexpr DWORD kWhite = 0xFFFFFF;
constexpr DWORD kBlack = 0x000000;
constexpr DWORD kRed = 0xFF0000;

// The rectangles of a window's update region.
std::vector<RECT> updateRects(HWND hwnd) {
  // GetUpdateRgn writes into a region that already exists, hence the empty one made first. FALSE
  // keeps the query from erasing, so looking does not disturb what a test is about to check.
  HRGN r = CreateRectRgn(0, 0, 0, 0);
  GetUpdateRgn(hwnd, r, FALSE);
  std::vector<RECT> out;
  // Walk the region by probing its box row by row into maximal runs.
  RECT box;
  // An empty update region gives an empty box, so neither loop runs and the result is an empty
  // list.
  GetRgnBox(r, &box);
  for (INT16 y = box.top; y < box.bottom; ++y)
    for (INT16 x = box.left; x < box.right; ++x)
      if (PtInRegion(r, x, y)) {
        // The inner loop moves the outer loop's x to the first pixel outside the run. The outer
        // ++x then skips that pixel, which is already known to be outside.
        INT16 x0 = x;
        while (x < box.right && PtInRegion(r, x, y)) ++x;
        // A run joins the rectangle above only if that is the last one stored: after
        // {10,10,30,11}, a run 10..30 on row 11 makes it {10,10,30,12}. With two runs on each row,
        // the last one stored is the neighbour, so such rows stay separate rectangles.
        if (!out.empty() && out.back().left == x0 && out.back().right == x && out.back().bottom == y)
          out.back().bottom = static_cast<INT16>(y + 1);
        else
          out.push_back({x0, y, x, static_cast<INT16>(y + 1)});
      }
  DeleteObject(r);
  return out;
}

// Compares pair by pair, so expected lists must stand in the order updateRects makes them: by top,
// then from left to right.
bool sameRects(const std::vector<RECT> &a, const std::vector<RECT> &b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!EqualRect(&a[i], &b[i])) return false;
  return true;
}

std::string show(const std::vector<RECT> &rs) {
  std::string s;
  for (const RECT &r : rs)
    s += "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
         "," + std::to_string(r.bottom) + ")";
  return s;
}

// The fill goes through GetDC, so it reaches only what the window's visible region lets through.
// The clipping tests rely on that, and on the fill leaving the update region alone.
void fillClient(HWND hwnd, COLORREF colour) {
  HDC hdc = GetDC(hwnd);
  RECT all;
  GetClientRect(hwnd, &all);
  HBRUSH b = CreateSolidBrush(colour);
  FillRect(hdc, &all, b);
  DeleteObject(b);
  ReleaseDC(hwnd, hdc);
}

}  // namespace

TEST_F(UserTest, InvalidationsAccumulateAndValidationRemoves) {
  HWND w = make("w", WS_POPUP | WS_VISIBLE, 0, 0, 100, 80);
  // Creation leaves the new window owing a paint. Pumping settles that, so the update region
  // starts empty and holds only what follows.
  w16h_Pump();
  RECT box;
  EXPECT_FALSE(GetUpdateRect(w, &box, FALSE));
  // Rows 10..15 hold a alone (10..30), rows 15..18 both a and b (10..40), rows 18..22 are cut
  // away, and rows 22..30 keep b alone (20..40). The last rectangle is trimmed from 200,200 to the
  // client corner 100,80.
  RECT a{10, 10, 30, 20}, b{20, 15, 40, 30}, cut{0, 18, 100, 22}, outside{90, 70, 200, 200};
  InvalidateRect(w, &a, FALSE);
  InvalidateRect(w, &b, TRUE);
  InvalidateRect(w, &outside, FALSE);
  ValidateRect(w, &cut);
  EXPECT_TRUE(sameRects(updateRects(w), {{10, 10, 30, 15}, {10, 15, 40, 18}, {20, 22, 40, 30},
                                         {90, 70, 100, 80}}))
      << show(updateRects(w)) << " (clipped to the client area)";
  EXPECT_TRUE(GetUpdateRect(w, &box, FALSE));
  // The box is the hull of all the pieces, so it also spans the validated rows 18..22.
  RECT expect{10, 10, 100, 80};
  EXPECT_TRUE(EqualRect(&box, &expect));
  ValidateRect(w, nullptr);
  EXPECT_FALSE(GetUpdateRect(w, &box, FALSE));
  // A hidden window gets no WM_PAINT, whatever its update region.
  ShowWindow(w, SW_HIDE);
  InvalidateRect(w, nullptr, TRUE);
  record({WM_PAINT});
  w16h_Pump();
  EXPECT_TRUE(take().empty());
}

TEST_F(UserTest, PaintComesAfterPostedMessagesParentsFirstBeforeTimers) {
  HWND p = make("p", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  HWND c1 = make("c1", WS_CHILD | WS_VISIBLE, 0, 0, 30, 30, p);
  // Made after c1, so it lies above c1 and is painted before it.
  HWND c2 = make("c2", WS_CHILD | WS_VISIBLE, 50, 50, 30, 30, p);
  HWND g = make("g", WS_CHILD | WS_VISIBLE, 5, 5, 10, 10, c1);
  w16h_Pump();
  (void)c2;
  (void)g;
  record({WM_PAINT, WM_ERASEBKGND, WM_NCPAINT, WM_TIMER, WM_USER});
  // The timer falls due before the pump, so a posted message, the paints and a timer all wait at
  // once. The order in the log is then the pump's choice and not that of arrival: WM_USER is
  // posted last and comes first.
  SetTimer(p, 1, 10, nullptr);
  w16h_Advance(10);
  InvalidateRect(p, nullptr, TRUE);
  PostMessage(p, WM_USER, 0, 0);
  w16h_Pump();
  // Each window erases inside its own paint, and c1's child g follows c1 before the timer gets its
  // turn. WM_NCPAINT is recorded too; its absence shows that invalidating the client area leaves
  // the frame alone.
  EXPECT_EQ(take(), (Lines{"p 0x0400 0 0", "p PAINT", "p ERASEBKGND", "c2 PAINT", "c2 ERASEBKGND",
                           "c1 PAINT", "c1 ERASEBKGND", "g PAINT", "g ERASEBKGND", "p TIMER 1 0"}));
  KillTimer(p, 1);
  // UpdateWindow paints at once, and only the window itself.
  InvalidateRect(p, nullptr, FALSE);
  UpdateWindow(p);
  EXPECT_EQ(take(), (Lines{"p PAINT"}));
  w16h_Pump();
  // The children were invalidated along with p but not painted by UpdateWindow, so the next pump
  // still owes them their paints.
  EXPECT_EQ(take(), (Lines{"c2 PAINT", "c1 PAINT", "g PAINT"}));
  // A parent with WS_CLIPCHILDREN keeps its invalidations to itself.
  SetWindowLong(p, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN));
  InvalidateRect(p, nullptr, FALSE);
  w16h_Pump();
  EXPECT_EQ(take(), (Lines{"p PAINT"}));
}

TEST_F(UserTest, ErasingUsesTheClassBrush) {
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  registerClass("RedBack", 0, red);
  registerClass("NoBack", 0, 0);
  // One above the largest 24-bit colour, so it can never equal a real pixel.
  constexpr DWORD kUnchanged = 0x1000000;
  struct Case {
    const char *cls;
    DWORD pixel;
    BOOL fErase;
  } cases[] = {
      {"Traced", kWhite, FALSE},  // COLOR_WINDOW + 1
      {"RedBack", kRed, FALSE},
      {"NoBack", kUnchanged, TRUE},  // nothing erased: the caller must
  };
  for (const Case &k : cases) {
    // Read before the window exists. The popup stands at 10,10, so screen pixel 30,30 is its
    // client pixel 20,20, the one checked after painting.
    DWORD before = w16_PixelRGB(0, 30, 30);
    HWND w = make(k.cls, WS_POPUP | WS_VISIBLE, 10, 10, 40, 40, 0, k.cls);
    PAINTSTRUCT ps;
    BeginPaint(w, &ps);
    EXPECT_EQ(ps.fErase, k.fErase) << k.cls;
    EndPaint(w, &ps);
    EXPECT_EQ(w16h_WindowPixel(w, 20, 20), k.pixel == kUnchanged ? before : k.pixel) << k.cls;
    // Each round removes its window so that the next "before" shows the bare desktop, and because
    // a class with living windows cannot be unregistered below.
    DestroyWindow(w);
    w16h_Pump();
  }
  EXPECT_TRUE(UnregisterClass("RedBack", 1));
  EXPECT_TRUE(UnregisterClass("NoBack", 1));
  DeleteObject(red);
}

TEST_F(UserTest, BeginPaintDrawsOnlyTheUpdateRegion) {
  HWND w = make("w", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  w16h_Pump();
  RECT part{10, 20, 30, 40};
  InvalidateRect(w, &part, FALSE);
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(w, &ps);
  EXPECT_TRUE(EqualRect(&ps.rcPaint, &part));
  // The fill asks for the whole client area on purpose: only the context's clip keeps the black
  // inside the update rectangle.
  RECT all{0, 0, 100, 100};
  FillRect(hdc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EndPaint(w, &ps);
  EXPECT_EQ(w16h_WindowPixel(w, 15, 25), kBlack);
  EXPECT_EQ(w16h_WindowPixel(w, 50, 50), kWhite);
  EXPECT_EQ(w16h_WindowPixel(w, 30, 25), kWhite) << "the right edge is outside";
  RECT box;
  EXPECT_FALSE(GetUpdateRect(w, &box, FALSE)) << "BeginPaint validates";
}

TEST_F(UserTest, WindowContextsAreClippedToTheVisibleRegion) {
  // Parent 0..100, child A at 10..50 and sibling B over it at 30..70 (B on top).
  struct Case {
    DWORD parentClip;
    DWORD siblingClip;  // on A, the lower sibling
    // The probes are 15,15 (A alone), 40,40 (A and B) and 60,60 (B alone). White means neither
    // fill got there. In the last case the parent blackens everything, then A turns red except
    // where B covers it, so the overlap stays black.
    DWORD underA, underOverlap, underB;  // after filling the parent black, then A red
  } cases[] = {
      {0, 0, kRed, kRed, kBlack},
      {WS_CLIPCHILDREN, 0, kRed, kRed, kWhite},
      {WS_CLIPCHILDREN, WS_CLIPSIBLINGS, kRed, kWhite, kWhite},
      {0, WS_CLIPSIBLINGS, kRed, kBlack, kBlack},
  };
  for (const Case &k : cases) {
    HWND p = make("p", WS_POPUP | WS_VISIBLE | k.parentClip, 0, 0, 100, 100);
    HWND a = make("a", WS_CHILD | WS_VISIBLE | k.siblingClip, 10, 10, 40, 40, p);
    HWND b = make("b", WS_CHILD | WS_VISIBLE, 30, 30, 40, 40, p);
    // Paints every window white before the fills, the state the kWhite entries count on.
    w16h_Pump();
    fillClient(p, RGB(0, 0, 0));
    fillClient(a, RGB(255, 0, 0));
    EXPECT_EQ(w16h_WindowPixel(p, 15, 15), k.underA) << k.parentClip << "/" << k.siblingClip;
    EXPECT_EQ(w16h_WindowPixel(p, 40, 40), k.underOverlap) << k.parentClip << "/" << k.siblingClip;
    EXPECT_EQ(w16h_WindowPixel(p, 60, 60), k.underB) << k.parentClip << "/" << k.siblingClip;
    (void)b;
    DestroyWindow(p);
    w16h_Pump();
  }
}

TEST_F(UserTest, TopLevelWindowsAboveAlwaysClip) {
  HWND low = make("low", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  // Covers screen 50..150, so 60,60 lies in both windows and 120,120 in this one alone. Neither
  // window has WS_CLIPSIBLINGS.
  HWND high = make("high", WS_POPUP | WS_VISIBLE, 50, 50, 100, 100);
  w16h_Pump();
  fillClient(low, RGB(255, 0, 0));
  EXPECT_EQ(w16h_WindowPixel(low, 10, 10), kRed);
  EXPECT_EQ(w16h_WindowPixel(low, 60, 60), kWhite) << "the higher window is not drawn over";
  // Hiding it uncovers the overlap, which the lower window must repaint.
  ShowWindow(high, SW_HIDE);
  // Read before the pump, which would paint the region and leave it empty.
  EXPECT_TRUE(sameRects(updateRects(low), {{50, 50, 100, 100}})) << show(updateRects(low));
  EXPECT_EQ(w16_PixelRGB(0, 120, 120), 0xC0C0C0u)
      << "the desktop is filled at once";
  record({WM_PAINT, WM_ERASEBKGND});
  w16h_Pump();
  EXPECT_EQ(take(), (Lines{"low PAINT", "low ERASEBKGND"}));
  EXPECT_EQ(w16h_WindowPixel(low, 60, 60), kWhite);
}

TEST_F(UserTest, MovingAndGrowingInvalidate) {
  HWND w = make("w", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
  w16h_Pump();
  // From 50x50 to 80x60: the right strip covers the old rows 0..50, the bottom strip the full new
  // width, so the two do not overlap.
  SetWindowPos(w, 0, 0, 0, 80, 60, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_TRUE(sameRects(updateRects(w), {{50, 0, 80, 50}, {0, 50, 80, 60}}))
      << "growing in place adds the new strips: " << show(updateRects(w));
  w16h_Pump();
  registerClass("Redraw", CS_HREDRAW | CS_VREDRAW, static_cast<HBRUSH>(COLOR_WINDOW + 1));
  HWND r = make("r", WS_POPUP | WS_VISIBLE, 100, 0, 50, 50, 0, "Redraw");
  w16h_Pump();
  // Only the width changes, yet the old 50 columns are invalid too, unlike w's above.
  SetWindowPos(r, 0, 0, 0, 60, 50, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_TRUE(sameRects(updateRects(r), {{0, 0, 60, 50}})) << "CS_HREDRAW redraws all";
  w16h_Pump();
  SetWindowPos(w, 0, 200, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_TRUE(sameRects(updateRects(w), {{0, 0, 80, 60}})) << "a moved window redraws all";
  DestroyWindow(r);
  EXPECT_TRUE(UnregisterClass("Redraw", 1));
}

TEST_F(UserTest, ScrollDCUnderACoveringWindowAddsWhatCameFromBelowIt) {
  HWND w = make("w", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100);
  HWND cover = make("cover", WS_POPUP | WS_VISIBLE, 0, 40, 200, 20, 0);  // rows 40..60
  w16h_Pump();
  // Each row of w shows its own grey.
  HDC hdc = GetDC(w);
  for (INT16 y = 0; y < 100; ++y) {
    // Grey y on row y lets a pixel tell which row it came from.
    HBRUSH b = CreateSolidBrush(RGB(y, y, y));
    RECT row{0, y, 200, static_cast<INT16>(y + 1)};
    FillRect(hdc, &row, b);
    DeleteObject(b);
  }
  HRGN update = CreateRectRgn(0, 0, 0, 0);
  RECT box;
  // Moving up by 10 gives row y what row y + 10 showed: row 0 reads 10. Rows 29 and 60 are the
  // nearest ones on either side of the cover that get a visible source.
  EXPECT_TRUE(ScrollDC(hdc, 0, -10, nullptr, nullptr, update, &box));
  ReleaseDC(w, hdc);
  auto rowGrey = [&](INT16 y) { return w16h_WindowPixel(w, 5, y) & 0xFF; };
  EXPECT_EQ(rowGrey(0), 10u);
  EXPECT_EQ(rowGrey(29), 39u);
  EXPECT_EQ(rowGrey(60), 70u);
  EXPECT_EQ(rowGrey(89), 99u);
  // Rows 30..40 would have come from under the cover, rows 90..100 from nowhere.
  HRGN expect = CreateRectRgn(0, 30, 200, 40);
  HRGN bottom = CreateRectRgn(0, 90, 200, 100);
  CombineRgn(expect, expect, bottom, RGN_OR);
  EXPECT_TRUE(EqualRgn(update, expect));
  // The box runs from the first invalid row to the last, so it includes rows 40..90, which the
  // region leaves out.
  RECT expectBox{0, 30, 200, 100};
  EXPECT_TRUE(EqualRect(&box, &expectBox));
  DeleteObject(expect);
  DeleteObject(bottom);
  DeleteObject(update);
  (void)cover;
}

TEST_F(UserTest, ScrollDCMovesPixelsOutOfTheScrolledRectangleWithinTheClip) {
  HWND w = make("w", WS_POPUP | WS_VISIBLE, 0, 0, 100, 40);
  w16h_Pump();
  HDC hdc = GetDC(w);
  // Moved 30 to the right, the square lands on 30..40. The second clip ends at 25, short of that,
  // so nothing may land.
  RECT whole{0, 0, 100, 40}, square{0, 0, 10, 10};
  const struct {
    RECT clip;
    bool lands;  // at (30, 0)
  } cases[] = {{{0, 0, 100, 40}, true}, {{0, 0, 25, 40}, false}};
  for (const auto &c : cases) {
    // Redrawn each round, or the square landed by the first case would still be there in the
    // second.
    FillRect(hdc, &whole, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    FillRect(hdc, &square, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    HRGN update = CreateRectRgn(0, 0, 0, 0);
    RECT box;
    EXPECT_TRUE(ScrollDC(hdc, 30, 0, &square, &c.clip, update, &box));
    EXPECT_EQ(w16h_WindowPixel(w, 30, 0) == kBlack, c.lands) << "clip right " << c.clip.right;
    EXPECT_EQ(w16h_WindowPixel(w, 39, 9) == kBlack, c.lands);
    EXPECT_EQ(w16h_WindowPixel(w, 40, 0), kWhite) << "nothing lands past the moved pixels";
    EXPECT_EQ(w16h_WindowPixel(w, 5, 5), kBlack) << "the source stays (nothing covered it)";
    // Left behind: the source the destination does not cover.
    RECT expectBox{0, 0, 10, 10};
    EXPECT_TRUE(EqualRect(&box, &expectBox)) << box.left << "," << box.top << "," << box.right << "," << box.bottom;
    DeleteObject(update);
  }
  ReleaseDC(w, hdc);
}

TEST_F(UserTest, ContextsFollowTheirWindow) {
  HWND w = make("w", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
  w16h_Pump();
  // Taken before the move and used after it: client 5,5 must then be screen 105,105.
  HDC hdc = GetDC(w);
  SetWindowPos(w, 0, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  RECT r{0, 0, 10, 10};
  FillRect(hdc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(w16_PixelRGB(0, 105, 105), kBlack);
  EXPECT_EQ(ReleaseDC(w, hdc), 1);
  EXPECT_EQ(ReleaseDC(w, hdc), 0) << "a context goes back once";
}

TEST_F(UserTest, ChangingTheSystemPaletteTellsEveryTopLevelWindow) {
  // The system palette can be changed only on a palette display, hence 8 bits in place of the
  // fixture's depth.
  W16DisplayConfig eight = w16_DefaultDisplay(8);
  ASSERT_TRUE(w16_SetDisplay(&eight));
  HWND a = make("a", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
  HWND b = make("b", WS_POPUP, 100, 0, 50, 50);
  HWND kid = make("kid", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, a);
  (void)b;
  record({WM_PALETTECHANGED});
  LOGPALETTE log{0x300, 1, {{12, 34, 56, 0}}};
  HPALETTE pal = CreatePalette(&log);
  HDC hdc = GetDC(kid);
  HPALETTE old = SelectPalette(hdc, pal, FALSE);
  EXPECT_EQ(RealizePalette(hdc), 1u);
  // The message goes to b though it is hidden, and to a though its own child caused the change,
  // with the topmost first. The child kid is named in wParam but gets no message itself.
  EXPECT_EQ(take(), (Lines{"b 0x0311 " + std::to_string(kid) + " 0", "a 0x0311 " + std::to_string(kid) + " 0"}));
  EXPECT_EQ(RealizePalette(hdc), 0u);
  EXPECT_TRUE(take().empty()) << "nothing changed, nobody told";
  // A palette cannot be deleted while a context holds it, so the old one goes back first.
  SelectPalette(hdc, old, FALSE);
  ReleaseDC(kid, hdc);
  DeleteObject(pal);
}
