// Scroll bars: every part of vertical and horizontal bars (controls and
// windows' own) gives its SB_ code, holding a part repeats on the driven
// clock, the thumb drags without moving, positions stay in the range, and
// the SCROLLBAR control paints its shaft with the parent's brush.
#include "control_fixture.h"

namespace {

struct Bar {
  const char *what;
  DWORD style;  // the control's, or the window's WS_ bar
  INT16 which;  // SB_CTL, SB_VERT, SB_HORZ
};

}  // namespace

TEST_F(ControlTest, EveryPartOfABarGivesItsCode) {
  registerClass("Bars", 0, static_cast<HBRUSH>(COLOR_WINDOW + 1));
  Bar bars[] = {
      {"vertical control", SBS_VERT, SB_CTL},
      {"horizontal control", SBS_HORZ, SB_CTL},
      {"window's vertical bar", WS_VSCROLL, SB_VERT},
      {"window's horizontal bar", WS_HSCROLL, SB_HORZ},
  };
  for (const Bar &b : bars) {
    HWND h = 0;
    std::string who;
    if (b.which == SB_CTL) {
      bool vertical = b.style == SBS_VERT;
      h = control("bar", "SCROLLBAR", b.style, 20, 20, vertical ? 16 : 200, vertical ? 200 : 16, 12);
      who = "parent ";
    } else {
      h = make("win", WS_POPUP | WS_VISIBLE | b.style, 20, 20, 200, 200, 0, "Bars");
      who = "win ";
    }
    ASSERT_NE(h, 0) << b.what;
    // The position is put in the middle so that there is a page area on both sides of the thumb;
    // at 0 there would be no SB_PAGEUP part to press.
    SetScrollRange(h, b.which, 0, 100, TRUE);
    SetScrollPos(h, b.which, 50, TRUE);
    w16h_Pump();
    record({WM_VSCROLL, WM_HSCROLL});
    bool vertical = b.style == SBS_VERT || b.style == WS_VSCROLL;
    // The expected lines differ by who gets the message and by the last word: the control's name
    // for a control, a dash for a window's own bar. SB_LINEDOWN on the first bar gives "parent
    // VSCROLL 1 0 bar", then "parent VSCROLL 8 0 bar", where 8 is SB_ENDSCROLL; on the third bar
    // the first line is "win VSCROLL 1 0 -".
    std::string msg = who + (vertical ? "VSCROLL " : "HSCROLL "), tail = b.which == SB_CTL ? " bar" : " -";
    for (UINT part : {SB_LINEUP, SB_PAGEUP, SB_PAGEDOWN, SB_LINEDOWN}) {
      ASSERT_TRUE(w16h_PressScrollBar(h, b.which, part)) << b.what << " part " << part;
      w16h_Pump();
      w16h_Release(W16_BUTTON_LEFT);
      w16h_Pump();
      // The clock is not advanced during the hold, so a press gives its code once, and the release
      // adds SB_ENDSCROLL.
      EXPECT_EQ(take(), (Lines{msg + std::to_string(part) + " 0" + tail, msg + "8 0" + tail}))
          << b.what << " part " << part;
    }
    EXPECT_EQ(GetScrollPos(h, b.which), 50) << "the bar itself moves nothing: " << b.what;
    EXPECT_EQ(GetCapture(), 0) << b.what;
    take();
    DestroyWindow(h);
  }
  EXPECT_TRUE(UnregisterClass("Bars", 1));
}

TEST_F(ControlTest, AHeldArrowRepeatsOnTheDrivenClock) {
  HWND bar = control("bar", "SCROLLBAR", SBS_VERT, 20, 20, 16, 200, 12);
  SetScrollRange(bar, SB_CTL, 0, 100, FALSE);
  w16h_Pump();
  record({WM_VSCROLL});
  ASSERT_TRUE(w16h_PressScrollBar(bar, SB_CTL, SB_LINEDOWN));
  w16h_Pump();
  // Each step starts where the one before it ended. The press sends one message at once; the next
  // comes when the full W16_SCROLL_DELAY has passed, not a unit earlier, and later ones
  // W16_SCROLL_REPEAT apart. The last step skips three intervals in one advance and still gives
  // one message: missed repeats do not pile up.
  struct Step {
    DWORD advance;
    size_t messages;
  } steps[] = {{0, 1}, {W16_SCROLL_DELAY - 1, 0}, {1, 1}, {W16_SCROLL_REPEAT - 1, 0}, {1, 1},
               {W16_SCROLL_REPEAT, 1}, {3 * W16_SCROLL_REPEAT, 1}};
  int i = 0;
  for (const Step &s : steps) {
    w16h_Advance(s.advance);
    w16h_Pump();
    EXPECT_EQ(take().size(), s.messages) << "step " << i++;
  }
  // Off the arrow the repeat pauses; back on it, it goes on.
  POINT off{300, 150}, on;
  ASSERT_TRUE(w16h_ScrollPartPoint(bar, SB_CTL, SB_LINEDOWN, &on));
  w16h_Move(off.x, off.y);
  w16h_Advance(W16_SCROLL_REPEAT);
  w16h_Pump();
  EXPECT_EQ(take(), Lines{});
  w16h_Move(on.x, on.y);
  w16h_Advance(W16_SCROLL_REPEAT);
  w16h_Pump();
  EXPECT_EQ(take(), Lines{"parent VSCROLL 1 0 bar"});
  w16h_Release(W16_BUTTON_LEFT);
  w16h_Pump();
  EXPECT_EQ(take(), Lines{"parent VSCROLL 8 0 bar"});
  w16h_Advance(1000);
  w16h_Pump();
  EXPECT_EQ(take(), Lines{}) << "nothing after the release";
  // The silence above could also come from a timer that runs and does nothing, so the count shows
  // that the release ended it.
  EXPECT_EQ(w16h_LiveTimers(), 0u);
}

TEST_F(ControlTest, APageAreaRepeatsUntilTheThumbReachesTheCursor) {
  HWND bar = control("bar", "SCROLLBAR", SBS_VERT, 20, 20, 16, 200, 12);
  SetScrollRange(bar, SB_CTL, 0, 100, FALSE);
  // The parent moves the thumb as the scroll-bar peer does.
  answer(parent_, WM_VSCROLL, [bar](HWND, UINT, WPARAM code, LPARAM) -> LRESULT {
    if (code == SB_PAGEDOWN) SetScrollPos(bar, SB_CTL, static_cast<INT16>(GetScrollPos(bar, SB_CTL) + 10), TRUE);
    return 0;
  });
  POINT p = screen(bar, 8, 150);
  w16h_Move(p.x, p.y);
  w16h_Press(W16_BUTTON_LEFT);
  w16h_Pump();
  // Ten pages would reach the end of the range, so the twenty rounds leave time to run past the
  // cursor if the repeat did not stop.
  for (int i = 0; i < 20; ++i) {
    w16h_Advance(W16_SCROLL_DELAY);
    w16h_Pump();
  }
  w16h_Release(W16_BUTTON_LEFT);
  w16h_Pump();
  // The thumb (16 high) travels 168 - 16 pixels over the range 0..100;
  // the cursor at 150 is reached once its top passes 150 - 16.
  INT16 pos = GetScrollPos(bar, SB_CTL);
  // Position 70 puts the thumb's top at 16 + 70 * 152 / 100 = 122 and its end at 138, short of the
  // cursor; 80 puts it at 137 to 153, which covers 150. So the paging ends at about 80, inside the
  // bounds checked here.
  EXPECT_GE(pos, 70);
  EXPECT_LT(pos, 100) << "stopped before the end of the range";
  POINT thumb;
  ASSERT_TRUE(w16h_ScrollPartPoint(bar, SB_CTL, SB_THUMBTRACK, &thumb));
  EXPECT_LE(std::abs(thumb.y - p.y), 8) << "the thumb lies under the cursor";
}

TEST_F(ControlTest, DraggingTheThumbTracksWithoutMovingIt) {
  // The travel is the width of 216 less two arrows of 16 and the thumb of 16, which is 168.
  HWND bar = control("bar", "SCROLLBAR", SBS_HORZ, 20, 20, 216, 16, 12);
  SetScrollRange(bar, SB_CTL, 0, 168, FALSE);  // one position per pixel of the thumb's travel
  w16h_Pump();
  record({WM_HSCROLL});
  ASSERT_TRUE(w16h_PressScrollBar(bar, SB_CTL, SB_THUMBTRACK));
  w16h_Pump();
  EXPECT_EQ(take(), Lines{}) << "a press on the thumb says nothing yet";
  POINT p;
  GetCursorPos(&p);
  // The moves ask for 10, 20, 20 and 520. The third changes nothing and sends nothing, and the
  // last is held to the end of the range, 168. The release then sends SB_THUMBPOSITION (4) with
  // the final position before SB_ENDSCROLL (8).
  for (INT16 dx : {10, 10, 0, 500}) {
    p.x = static_cast<INT16>(p.x + dx);
    w16h_Move(p.x, p.y);
    w16h_Pump();
  }
  w16h_Release(W16_BUTTON_LEFT);
  w16h_Pump();
  EXPECT_EQ(take(), (Lines{"parent HSCROLL 5 10 bar", "parent HSCROLL 5 20 bar", "parent HSCROLL 5 168 bar",
                           "parent HSCROLL 4 168 bar", "parent HSCROLL 8 0 bar"}));
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 0) << "only SetScrollPos moves the thumb";
}

TEST_F(ControlTest, PositionsStayInTheRange) {
  HWND bar = control("bar", "SCROLLBAR", SBS_VERT, 20, 20, 16, 200, 12);
  char state[64];
  w16h_ControlState(bar, state, sizeof state);
  EXPECT_STREQ(state, "SCROLLBAR pos 0 range 0,0") << "a new control's range is empty";
  SetScrollRange(bar, SB_CTL, 10, 20, TRUE);
  struct Case {
    INT16 set, previous, now;
  } cases[] = {{15, 10, 15}, {25, 15, 20}, {5, 20, 10}, {20, 10, 20}};
  // The cases run in order on one bar: each expects back what the one before it left. 25 is held
  // to 20, and the following 5 returns that 20 and is held to 10.
  for (const Case &c : cases) {
    EXPECT_EQ(SetScrollPos(bar, SB_CTL, c.set, TRUE), c.previous) << c.set;
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), c.now) << c.set;
  }
  SetScrollRange(bar, SB_CTL, 0, 5, TRUE);
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 5) << "a smaller range takes the thumb with it";
  // The thumb sits right after the top arrow at the minimum and right
  // before the bottom arrow at the maximum.
  POINT at;
  SetScrollPos(bar, SB_CTL, 0, TRUE);
  ASSERT_TRUE(w16h_ScrollPartPoint(bar, SB_CTL, SB_THUMBTRACK, &at));
  // The middle of a thumb that starts after the 16-pixel arrow: 16 + 8 = 24. At the maximum it is
  // 200 - 16 - 8 = 176.
  EXPECT_EQ(at.y, screen(bar, 0, 16 + 8).y);
  EXPECT_FALSE(w16h_ScrollPartPoint(bar, SB_CTL, SB_PAGEUP, &at)) << "no page area above the thumb";
  SetScrollPos(bar, SB_CTL, 5, TRUE);
  ASSERT_TRUE(w16h_ScrollPartPoint(bar, SB_CTL, SB_THUMBTRACK, &at));
  EXPECT_EQ(at.y, screen(bar, 0, 200 - 16 - 8).y);
  SetScrollRange(bar, SB_CTL, 3, 3, TRUE);
  EXPECT_FALSE(w16h_ScrollPartPoint(bar, SB_CTL, SB_THUMBTRACK, &at)) << "an empty range shows no thumb";
  EXPECT_TRUE(w16h_ScrollPartPoint(bar, SB_CTL, SB_LINEUP, &at));
  EXPECT_EQ(GetScrollPos(0, SB_CTL), 0) << "a bad handle";
  EXPECT_EQ(GetScrollPos(parent_, SB_VERT), 0) << "a window without the bar";
}

TEST_F(ControlTest, TheShaftShowsTheParentsBrush) {
  paintControlsIn(0x00FF00);
  HWND bar = control("bar", "SCROLLBAR", SBS_VERT, 20, 20, 16, 200, 12);
  SetScrollRange(bar, SB_CTL, 0, 10, TRUE);
  w16h_Pump();
  EXPECT_EQ(w16h_WindowPixel(bar, 8, 100), 0x00FF00u) << "the shaft";
  EXPECT_EQ(w16h_WindowPixel(bar, 0, 100), 0x000000u) << "the trough's outline, left";
  EXPECT_EQ(w16h_WindowPixel(bar, 15, 100), 0x000000u) << "and right";
  EXPECT_EQ(w16h_WindowPixel(bar, 3, 3), 0xC0C0C0u) << "an arrow's face";
  EXPECT_NE(w16h_WindowPixel(bar, 8, 24), 0x00FF00u) << "the thumb at the minimum";
  SetScrollPos(bar, SB_CTL, 10, TRUE);
  w16h_Pump();
  EXPECT_EQ(w16h_WindowPixel(bar, 8, 24), 0x00FF00u) << "it moved away";
  EXPECT_NE(w16h_WindowPixel(bar, 8, 200 - 24), 0x00FF00u) << "to the maximum";
}

TEST_F(ControlTest, AWindowsOwnBarsAreDrawnInItsFrameAndScrollIt) {
  HWND e = control("edit", "EDIT", WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL, 20, 20,
                   120, 5 * 16 + 2, 7, "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9");
  w16h_Pump();
  RECT w;
  GetWindowRect(e, &w);
  // The bar: 16 wide inside the right border, arrows at both ends.
  INT16 x = static_cast<INT16>(w.right - 1 - 16 + 3);
  // The bar is in the frame, outside the client area, so the pixels are read at positions worked
  // out from the window's rectangle, three pixels inside each arrow.
  EXPECT_EQ(w16_PixelRGB(0, x, static_cast<INT16>(w.top + 4)), 0xC0C0C0u) << "the up arrow's face";
  EXPECT_EQ(w16_PixelRGB(0, x, static_cast<INT16>(w.bottom - 5)), 0xC0C0C0u) << "the down arrow's face";
  record({WM_COMMAND});
  ASSERT_TRUE(w16h_PressScrollBar(e, SB_VERT, SB_LINEDOWN));
  w16h_Pump();
  w16h_Release(W16_BUTTON_LEFT);
  w16h_Pump();
  EXPECT_EQ(GetScrollPos(e, SB_VERT), 1) << "the edit scrolled itself by a line";
  // One click gives a single notification; the end of the scroll adds none.
  EXPECT_EQ(take(), Lines{"parent COMMAND 7 edit " + std::to_string(EN_VSCROLL)});
  ASSERT_TRUE(w16h_PressScrollBar(e, SB_VERT, SB_PAGEDOWN));
  w16h_Pump();
  w16h_Release(W16_BUTTON_LEFT);
  w16h_Pump();
  // 1 from the arrow plus the five lines that the height of 5 * 16 shows makes 6.
  EXPECT_EQ(GetScrollPos(e, SB_VERT), 6) << "a page of five lines";
}
