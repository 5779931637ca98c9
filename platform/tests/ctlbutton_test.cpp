// BUTTON: clicks inside and outside, press-release sequences, check states
// that only BM_SETCHECK changes, owner-drawn buttons told their item
// states, and painting with the parent's WM_CTLCOLOR answer.
#include "control_fixture.h"

namespace {

// Plays scripted mouse steps on BUTTON windows and checks what the parent is told, what the
// control reports and which pixels show. A step combines a place inside or outside the button with
// a press, a move or a release, and run() carries the steps out one by one. Tests create the
// button with control(), choose the messages to log with record(), and compare take() with the
// expected lines. As take() returns what came since the last call, its place between the steps
// matters.
enum Step { PressIn, PressOut, MoveIn, MoveOut, Release };

// Both points are worked out once, before the first step, so the button must not move meanwhile.
// For a button at 50, 50 they are 55, 55 and 45, 45, the second still over the parent. The pump
// after each step lets the button react, for instance by taking the capture, before the mouse goes
// on.
void run(HWND b, std::initializer_list<Step> steps) {
  POINT in = ControlTest::screen(b, 5, 5), out = ControlTest::screen(b, -5, -5);
  for (Step s : steps) {
    switch (s) {
      case PressIn: w16h_Move(in.x, in.y); w16h_Press(W16_BUTTON_LEFT); break;
      case PressOut: w16h_Move(out.x, out.y); w16h_Press(W16_BUTTON_LEFT); break;
      case MoveIn: w16h_Move(in.x, in.y); break;
      case MoveOut: w16h_Move(out.x, out.y); break;
      case Release: w16h_Release(W16_BUTTON_LEFT); break;
    }
    w16h_Pump();
  }
}

}  // namespace

TEST_F(ControlTest, AClickIsAReleaseInsideAfterAPressInside) {
  struct Case {
    const char *what;
    std::initializer_list<Step> steps;
    bool clicked;
  } cases[] = {
      {"press and release inside", {PressIn, Release}, true},
      {"out and back in", {PressIn, MoveOut, MoveIn, Release}, true},
      {"released outside", {PressIn, MoveOut, Release}, false},
      {"pressed outside", {PressOut, MoveIn, Release}, false},
  };
  for (DWORD style : {BS_PUSHBUTTON, BS_CHECKBOX, BS_RADIOBUTTON, BS_DEFPUSHBUTTON}) {
    for (const Case &c : cases) {
      HWND b = control("b", "BUTTON", style, 50, 50, 80, 24, 9, "OK");
      w16h_Pump();
      // Recording starts after the first pump, so creation leaves nothing in the log.
      record({WM_COMMAND});
      run(b, c.steps);
      Lines expected;
      if (c.clicked) expected.push_back("parent COMMAND 9 b " + std::to_string(BN_CLICKED));
      EXPECT_EQ(take(), expected) << c.what << ", style " << style;
      // The capture must be given up after a cancelled press too, or later mouse input would still
      // go to the button.
      EXPECT_EQ(GetCapture(), 0) << c.what;
      EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), 0) << "no check without BM_SETCHECK: " << c.what;
      // A new button for each case keeps focus and press state from carrying over.
      DestroyWindow(b);
    }
  }
}

// The automatic check box toggles, 0 to 1 to 0, while the automatic radio button stays at 1 when
// clicked again. The plain styles leave the check to their owner, and a push button ignores even
// BM_SETCHECK.
TEST_F(ControlTest, ChecksChangeByMessageOrAutomatically) {
  struct Case {
    DWORD style;
    LRESULT afterClick, afterSecondClick;
  } cases[] = {
      {BS_CHECKBOX, 0, 0},       {BS_RADIOBUTTON, 0, 0}, {BS_AUTOCHECKBOX, 1, 0},
      {BS_AUTORADIOBUTTON, 1, 1}, {BS_PUSHBUTTON, 0, 0},
  };
  for (const Case &c : cases) {
    HWND b = control("b", "BUTTON", c.style, 50, 50, 80, 24, 9, "x");
    w16h_Pump();
    run(b, {PressIn, Release});
    EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), c.afterClick) << c.style;
    w16h_Advance(1000);  // not a double click
    run(b, {PressIn, Release});
    EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), c.afterSecondClick) << c.style;
    SendMessage(b, BM_SETCHECK, 1, 0);
    bool checkable = c.style != BS_PUSHBUTTON;
    EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), checkable ? 1 : 0) << c.style;
    SendMessage(b, BM_SETCHECK, 0, 0);
    EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), 0) << c.style;
    DestroyWindow(b);
  }
}

TEST_F(ControlTest, TheStateShowsAPressUntilTheRelease) {
  HWND b = control("b", "BUTTON", BS_PUSHBUTTON, 50, 50, 80, 24, 9, "OK");
  w16h_Pump();
  run(b, {PressIn});
  EXPECT_EQ(SendMessage(b, BM_GETSTATE, 0, 0), BST_PUSHED | BST_FOCUS);
  run(b, {MoveOut});
  // Dragging out clears the pushed bit but keeps the focus, which the press had brought.
  EXPECT_EQ(SendMessage(b, BM_GETSTATE, 0, 0), BST_FOCUS);
  run(b, {MoveIn, Release});
  EXPECT_EQ(SendMessage(b, BM_GETSTATE, 0, 0), BST_FOCUS);
  record({WM_COMMAND});
  w16h_Key(VK_SPACE, FALSE);
  w16h_Pump();
  EXPECT_EQ(take(), Lines{"parent COMMAND 9 b 0"}) << "the space bar clicks";
}

// No time passes between the two clicks, so the second press counts as a double click. A push
// button reports it as another click, code 0; the other two styles report code 5,
// BN_DOUBLECLICKED.
TEST_F(ControlTest, DoubleClicksOfRadioAndOwnerDrawnButtons) {
  struct Case {
    DWORD style;
    Lines log;
  } cases[] = {
      {BS_PUSHBUTTON, {"parent COMMAND 9 b 0", "parent COMMAND 9 b 0"}},
      {BS_RADIOBUTTON, {"parent COMMAND 9 b 0", "parent COMMAND 9 b 5"}},
      {BS_OWNERDRAW, {"parent COMMAND 9 b 0", "parent COMMAND 9 b 5"}},
  };
  for (const Case &c : cases) {
    HWND b = control("b", "BUTTON", c.style, 50, 50, 80, 24, 9, "x");
    w16h_Pump();
    record({WM_COMMAND});
    run(b, {PressIn, Release, PressIn, Release});
    EXPECT_EQ(take(), c.log) << c.style;
    // The next case's button lies at the same spot, so without this pause its first press could
    // pair with the last one here.
    w16h_Advance(1000);
    DestroyWindow(b);
  }
}

TEST_F(ControlTest, OwnerDrawnButtonsAreToldTheirItemStates) {
  HWND b = control("b", "BUTTON", BS_OWNERDRAW, 50, 50, 80, 24, 9, "x");
  // Set before the first pump, unlike in the other tests, because the first paint is itself
  // expected in the log.
  record({WM_DRAWITEM});
  w16h_Pump();
  std::string d = "parent DRAWITEM 4 9 item 0 action ";
  EXPECT_EQ(take(), Lines{d + "1 state 0 data 0"});
  run(b, {PressIn});
  EXPECT_EQ(take(), (Lines{d + "4 state 16 data 0", d + "2 state 17 data 0"})) << "focus, then selected";
  run(b, {MoveOut, MoveIn, Release});
  EXPECT_EQ(take(), (Lines{d + "2 state 16 data 0", d + "2 state 17 data 0", d + "2 state 16 data 0"}));
  // The focus leaves first, so its loss is drawn with state 0 and the disabling then shows alone
  // as state 4.
  SetFocus(parent_);
  EnableWindow(b, FALSE);
  w16h_Pump();
  EXPECT_EQ(take(), (Lines{d + "4 state 0 data 0", d + "1 state 4 data 0"}));
  // What the parent draws lands on the screen.
  drawItemsRed(parent_);
  InvalidateRect(b, nullptr, TRUE);
  w16h_Pump();
  EXPECT_EQ(w16h_WindowPixel(b, 40, 12), 0xFF0000u);
}

TEST_F(ControlTest, ButtonsPaintWithTheirParentsBrush) {
  paintControlsIn(0x00FF00);
  HWND push = control("push", "BUTTON", BS_PUSHBUTTON, 10, 10, 80, 24, 1, "OK");
  HWND check = control("check", "BUTTON", BS_CHECKBOX, 10, 40, 120, 20, 2, "Check");
  HWND radio = control("radio", "BUTTON", BS_RADIOBUTTON, 10, 70, 120, 20, 3, "Radio");
  HWND group = control("group", "BUTTON", BS_GROUPBOX, 150, 10, 120, 80, 4, "Group");
  w16h_Pump();
  EXPECT_EQ(w16h_WindowPixel(push, 0, 0), 0x00FF00u) << "a push button's corners";
  EXPECT_EQ(w16h_WindowPixel(push, 40, 2), 0xC0C0C0u) << "its face";
  // Far enough right to lie past the label, where just the background shows.
  EXPECT_EQ(w16h_WindowPixel(check, 110, 10), 0x00FF00u);
  EXPECT_EQ(w16h_WindowPixel(radio, 110, 10), 0x00FF00u);
  EXPECT_EQ(w16h_WindowPixel(group, 60, 50), 0x00FF00u);
  // The check mark appears with BM_SETCHECK: the bitmap's clear bits in black.
  RECT box{2, 6, 10, 14};
  POINT o = screen(check, 0, 0);
  OffsetRect(&box, o.x, o.y);
  // A count of zero beforehand shows that the black pixels counted later come from the mark. The
  // rectangle is in screen coordinates: with the box at 10, 40 it runs from 12, 46 to 20, 54.
  EXPECT_EQ(w16_CountPixels(0, &box, 0x000000), 0u);
  SendMessage(check, BM_SETCHECK, 1, 0);
  w16h_Pump();
  EXPECT_EQ(w16_CountPixels(0, &box, 0x000000), 21u) << "the 8 x 8 mark's clear bits";
  RECT dot{4, 8, 8, 12};
  o = screen(radio, 0, 0);
  OffsetRect(&dot, o.x, o.y);
  EXPECT_EQ(w16_CountPixels(0, &dot, 0x000000), 0u);
  SendMessage(radio, BM_SETCHECK, 1, 0);
  w16h_Pump();
  // The whole 4 x 4 square is black, inside the round dot.
  EXPECT_EQ(w16_CountPixels(0, &dot, 0x000000), 16u);
}
