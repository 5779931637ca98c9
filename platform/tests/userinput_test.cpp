// Input: hit testing, mouse messages and their cursor, capture, dropped
// clicks on disabled windows, double clicks on the driven clock, focus and
// activation traces, message time and position.
#include "user_fixture.h"

using Lines = std::vector<std::string>;

// A hidden or disabled child gives way to its parent: 110,20 lies in "hidden" and 20,110 in "off",
// yet both find "back". A disabled top-level window such as "lone" is still found. inner starts at
// 15,15 on the screen, 10 for kid and 5 for itself, so 16,16 hits it.
TEST_F(UserTest, HitTestingSkipsHiddenAndDisabledWindows) {
  HWND back = make("back", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
  HWND front = make("front", WS_POPUP | WS_VISIBLE | WS_BORDER, 150, 150, 100, 100);
  HWND kid = make("kid", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, back);
  HWND hidden = make("hidden", WS_CHILD, 100, 10, 50, 50, back);
  HWND off = make("off", WS_CHILD | WS_VISIBLE | WS_DISABLED, 10, 100, 50, 50, back);
  HWND inner = make("inner", WS_CHILD | WS_VISIBLE, 5, 5, 10, 10, kid);
  HWND lone = make("lone", WS_POPUP | WS_VISIBLE | WS_DISABLED, 300, 0, 50, 50);
  (void)front; (void)hidden; (void)off; (void)inner; (void)lone;
  struct Case {
    INT16 x, y;
    const char *window;
  } cases[] = {
      {1, 1, "back"},     {12, 12, "kid"},    {16, 16, "inner"},  {110, 20, "back"},
      {20, 110, "back"},  {160, 160, "front"}, {150, 150, "front"}, {149, 149, "back"},
      {310, 10, "lone"},  {500, 400, "desk"}, {-1, 5, "none"},
  };
  for (const Case &c : cases) {
    HWND h = WindowFromPoint({c.x, c.y});
    // The desktop has no name in the fixture and gets a word of its own; a point off the screen
    // finds no window.
    std::string got = h == 0 ? "none" : h == GetDesktopWindow() ? "desk" : name(h);
    EXPECT_EQ(got, c.window) << c.x << "," << c.y;
  }
  EXPECT_EQ(ChildWindowFromPoint(back, {110, 20}), hidden) << "ChildWindowFromPoint sees hidden ones";
  struct Hit {
    INT16 x, y;
    INT16 code;
  } hits[] = {{150, 150, HTBORDER}, {200, 200, HTCLIENT}, {149, 149, HTNOWHERE}};
  // WM_NCHITTEST takes screen points. 150,150 is the corner of front, which its border covers, and
  // 149,149 lies just outside.
  for (const Hit &h : hits)
    EXPECT_EQ(SendMessage(front, WM_NCHITTEST, 0, MAKELONG(h.x, h.y)), h.code) << h.x << "," << h.y;
}

TEST_F(UserTest, ATransparentWindowPassesTheMouseBelow) {
  HWND p = make("p", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  HWND under = make("under", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, p);
  HWND label = make("label", WS_CHILD | WS_VISIBLE, 20, 20, 50, 50, p);
  // HTTRANSPARENT makes the search go on with the windows below the label.
  answer(label, WM_NCHITTEST, [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return HTTRANSPARENT; });
  (void)under;
  w16h_Pump();
  record({WM_LBUTTONDOWN});
  w16h_Click(30, 30, W16_BUTTON_LEFT);  // label over under
  w16h_Click(65, 65, W16_BUTTON_LEFT);  // label over the parent only
  w16h_Pump();
  // The points are client points of the window that got the click: under starts at 10,10, so 30,30
  // becomes 20,20, while p starts at the origin. The 1 is MK_LBUTTON, the button now down.
  EXPECT_EQ(take(), (Lines{"under LBUTTONDOWN 1 20,20", "p LBUTTONDOWN 1 65,65"}));
  EXPECT_EQ(WindowFromPoint({30, 30}), label) << "WindowFromPoint itself asks nothing";
}

TEST_F(UserTest, FrameHitTestsAndCursors) {
  // An I-beam as class cursor tells the client area apart from the frame, whose parts show sizing
  // cursors or the arrow.
  registerClass("Text", 0, static_cast<HBRUSH>(COLOR_WINDOW + 1), LoadCursor(0, IDC_IBEAM));
  HWND w = make("w", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE, 0, 0, 200, 100, 0, "Text");
  struct Case {
    INT16 x, y;
    INT16 code;
    const char *cursor;
  } cases[] = {
      {1, 50, HTLEFT, "SIZEWE"},         {198, 50, HTRIGHT, "SIZEWE"},
      {100, 1, HTTOP, "SIZENS"},         {100, 98, HTBOTTOM, "SIZENS"},
      {1, 1, HTTOPLEFT, "SIZENWSE"},     {198, 98, HTBOTTOMRIGHT, "SIZENWSE"},
      {198, 1, HTTOPRIGHT, "SIZENESW"},  {1, 98, HTBOTTOMLEFT, "SIZENESW"},
      {10, 10, HTSYSMENU, "ARROW"},      {100, 10, HTCAPTION, "ARROW"},
      {190, 50, HTVSCROLL, "ARROW"},     {50, 50, HTCLIENT, "IBEAM"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELONG(c.x, c.y)), c.code) << c.x << "," << c.y;
    // Opposite corners share a cursor: 1,1 and 198,98 both show SIZENWSE.
    EXPECT_STREQ(w16h_CursorAt(c.x, c.y), c.cursor) << c.x << "," << c.y;
  }
  // A class cannot be unregistered while a window of it exists, and the fixture removes only its
  // own class, so both steps are done here.
  DestroyWindow(w);
  EXPECT_TRUE(UnregisterClass("Text", 1));
}

TEST_F(UserTest, TheCursorIsWhatWmSetCursorAnswers) {
  registerClass("Cross", 0, static_cast<HBRUSH>(COLOR_WINDOW + 1), LoadCursor(0, IDC_CROSS));
  HWND p = make("p", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, 0, "Cross");
  HWND c = make("c", WS_CHILD | WS_VISIBLE, 10, 10, 30, 30, p, "Traced");
  // Starts with no cursor, so the cross below must come from the window's class.
  SetCursor(0);
  EXPECT_STREQ(w16h_CursorAt(50, 50), "CROSS") << "the class cursor";
  // A child without a class cursor keeps what was shown.
  EXPECT_STREQ(w16h_CursorAt(20, 20), "CROSS");
  // A parent that answers TRUE decides for its children.
  answer(p, WM_SETCURSOR, [](HWND, UINT, WPARAM, LPARAM) -> LRESULT {
    SetCursor(LoadCursor(0, IDC_WAIT));
    return TRUE;
  });
  // The child has no handler, so its DefWindowProc asks the parent first; the TRUE from there ends
  // the matter.
  EXPECT_STREQ(w16h_CursorAt(20, 20), "WAIT");
  // A child answering itself comes after its parent's DefWindowProc only.
  answer(p, WM_SETCURSOR, [](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); });
  answer(c, WM_SETCURSOR, [](HWND, UINT, WPARAM, LPARAM) -> LRESULT {
    SetCursor(LoadCursor(0, IDC_UPARROW));
    return TRUE;
  });
  EXPECT_STREQ(w16h_CursorAt(20, 20), "UPARROW");
  // This point lies in the parent alone, so the child's handler has no part in it and the class
  // cursor returns.
  EXPECT_STREQ(w16h_CursorAt(60, 60), "CROSS");
  EXPECT_STREQ(w16h_CursorAt(300, 300), "ARROW") << "the desktop shows the arrow";
  EXPECT_EQ(LoadCursor(0, MAKEINTRESOURCE(1)), 0);
  // System cursors belong to instance 0; any other instance is searched as a module.
  EXPECT_EQ(LoadCursor(5, IDC_ARROW), 0) << "no cursors of our own modules";
  EXPECT_STREQ(w16_CursorName(LoadIcon(0, IDI_APPLICATION)), "APPLICATION");
  // The child goes with its parent, which leaves no window of the class.
  DestroyWindow(p);
  EXPECT_TRUE(UnregisterClass("Cross", 1));
}

TEST_F(UserTest, MouseEventsAskForTheHitAndTheCursorFirst) {
  HWND p = make("p", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  HWND c = make("c", WS_CHILD | WS_VISIBLE, 10, 10, 30, 30, p);
  (void)c;
  w16h_Pump();
  record({WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN,
          WM_MOUSEACTIVATE});
  // Nothing is pumped until the first trace is taken, so that trace holds only messages sent
  // during the calls themselves.
  w16h_Move(15, 20);
  w16h_Press(W16_BUTTON_LEFT);
  w16h_Press(W16_BUTTON_RIGHT);
  // 1310735 is 20 * 65536 + 15, the screen point 15,20. The child's DefWindowProc passes
  // WM_SETCURSOR on to p, which is why it appears twice, both times with c as the window under the
  // cursor. No WM_MOUSEACTIVATE is expected.
  EXPECT_EQ(take(), (Lines{"c NCHITTEST 0 1310735", "c SETCURSOR c 1 MOUSEMOVE",
                           "p SETCURSOR c 1 MOUSEMOVE", "c NCHITTEST 0 1310735",
                           "c SETCURSOR c 1 LBUTTONDOWN", "p SETCURSOR c 1 LBUTTONDOWN",
                           "c NCHITTEST 0 1310735", "c SETCURSOR c 1 RBUTTONDOWN",
                           "p SETCURSOR c 1 RBUTTONDOWN"}))
      << "messages are sent at once, the mouse messages are queued";
  w16h_Release(W16_BUTTON_LEFT);
  // Drops the hit test and cursor messages of the release, leaving only what the pump delivers.
  take();
  w16h_Pump();
  // Client points of c: 15,20 less its corner 10,10. wParam holds the buttons down at the time: 1
  // for left, 3 for left and right, 2 once the left one is up.
  EXPECT_EQ(take(), (Lines{"c MOUSEMOVE 0 5,10", "c LBUTTONDOWN 1 5,10", "c RBUTTONDOWN 3 5,10",
                           "c LBUTTONUP 2 5,10"}));
  // The right button must be up again before the next part, or it would count as held there.
  w16h_Release(W16_BUTTON_RIGHT);
  take();
  // The frame gets non-client messages with screen points.
  HWND f = make("f", WS_POPUP | WS_VISIBLE | WS_CAPTION, 200, 0, 100, 100);
  w16h_Pump();
  record({WM_NCMOUSEMOVE, WM_NCLBUTTONDOWN});
  w16h_Click(250, 5, W16_BUTTON_LEFT);
  w16h_Pump();
  // The 2 is HTCAPTION: non-client messages carry the hit code where client ones carry the
  // buttons.
  EXPECT_EQ(take(), (Lines{"f NCMOUSEMOVE 2 250,5", "f NCLBUTTONDOWN 2 250,5"}));
  (void)f;
}

TEST_F(UserTest, ClicksOnADisabledWindowAreDropped) {
  HWND owner = make("owner", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  // Owned by the window that is disabled next, as a modal dialog would be.
  HWND dialog = make("dialog", WS_POPUP | WS_VISIBLE, 200, 0, 50, 50, owner);
  EnableWindow(owner, FALSE);
  w16h_Pump();
  record({WM_SETCURSOR, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEMOVE, WM_ACTIVATE});
  w16h_Click(50, 50, W16_BUTTON_LEFT);
  w16h_Pump();
  // The disabled window is still asked for a cursor, with hit code -2, HTERROR, and the mouse
  // message in the high word. No mouse message itself arrives, and no WM_ACTIVATE.
  EXPECT_EQ(take(), (Lines{"owner SETCURSOR owner -2 MOUSEMOVE", "owner SETCURSOR owner -2 LBUTTONDOWN",
                           "owner SETCURSOR owner -2 LBUTTONUP"}));
  EXPECT_EQ(GetActiveWindow(), dialog) << "the click does not activate the disabled owner";
  EnableWindow(owner, TRUE);
  w16h_Click(50, 50, W16_BUTTON_LEFT);
  w16h_Pump();
  Lines t = take();
  // Counted instead of compared in full, because this click also brings cursor and activation
  // messages.
  EXPECT_EQ(std::count(t.begin(), t.end(), "owner LBUTTONDOWN 1 50,50"), 1);
  EXPECT_EQ(GetActiveWindow(), owner);
}

TEST_F(UserTest, CaptureTakesEveryMouseEvent) {
  HWND a = make("a", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
  HWND b = make("b", WS_POPUP | WS_VISIBLE, 100, 100, 50, 50);
  w16h_Pump();
  record({WM_NCHITTEST, WM_SETCURSOR, WM_LBUTTONDOWN, WM_MOUSEMOVE});
  // SetCapture returns the window that held the capture before: none.
  EXPECT_EQ(SetCapture(a), 0);
  w16h_Click(110, 120, W16_BUTTON_LEFT);
  w16h_Move(-5, 300);
  w16h_Pump();
  // a lies at the screen's origin, so its client points equal the screen points, even at -5,300.
  // WM_NCHITTEST and WM_SETCURSOR are recorded too, and their absence is part of the check.
  EXPECT_EQ(take(), (Lines{"a MOUSEMOVE 0 110,120", "a LBUTTONDOWN 1 110,120", "a MOUSEMOVE 0 -5,300"}))
      << "no hit test, client points even outside";
  EXPECT_EQ(GetCapture(), a);
  ReleaseCapture();
  w16h_Click(110, 120, W16_BUTTON_LEFT);
  w16h_Pump();
  Lines t = take();
  // Without the capture the click goes to b, at 110,120 less its corner 100,100.
  EXPECT_EQ(std::count(t.begin(), t.end(), "b LBUTTONDOWN 1 10,20"), 1);
  // Capture leaves a window that is hidden.
  SetCapture(b);
  ShowWindow(b, SW_HIDE);
  EXPECT_EQ(GetCapture(), 0);
}

TEST_F(UserTest, DoubleClicksNeedTheClassStyleTimeAndPlace) {
  registerClass("Dbl", CS_DBLCLKS, static_cast<HBRUSH>(COLOR_WINDOW + 1));
  HWND d = make("d", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, 0, "Dbl");
  HWND d2 = make("d2", WS_POPUP | WS_VISIBLE, 200, 0, 100, 100, 0, "Dbl");
  HWND plain = make("plain", WS_POPUP | WS_VISIBLE, 0, 200, 100, 100);
  (void)d; (void)d2; (void)plain;
  w16h_Pump();
  // Two presses, wait milliseconds apart, and what the second must become. Up to 500 ms and 2
  // pixels either way still make a double click; 501 ms or 3 pixels make a plain press.
  struct Case {
    INT16 x1, y1;
    DWORD wait;
    INT16 x2, y2;
    const char *second;
  } cases[] = {
      {50, 50, 100, 50, 50, "d LBUTTONDBLCLK"},
      {50, 50, 500, 52, 48, "d LBUTTONDBLCLK"},  // at the limits of time and place
      {50, 50, 501, 50, 50, "d LBUTTONDOWN"},    // too late
      {50, 50, 100, 53, 50, "d LBUTTONDOWN"},    // too far
      {50, 50, 100, 50, 47, "d LBUTTONDOWN"},
      {99, 50, 100, 201, 50, "d2 LBUTTONDOWN"},  // another window
      {50, 250, 100, 50, 250, "plain LBUTTONDOWN"},  // no CS_DBLCLKS
  };
  record({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK});
  for (const Case &c : cases) {
    w16h_Advance(1000);  // no click before counts
    w16h_Click(c.x1, c.y1, W16_BUTTON_LEFT);
    w16h_Advance(c.wait);
    w16h_Click(c.x2, c.y2, W16_BUTTON_LEFT);
    w16h_Pump();
    Lines t = take();
    // Stops here if a press is missing, as the next line reads the second entry.
    ASSERT_EQ(t.size(), 2u);
    // The inner find gives the first space, the outer one the second, so "d LBUTTONDBLCLK 1 50,50"
    // is cut to "d LBUTTONDBLCLK".
    EXPECT_EQ(t[1].substr(0, t[1].find(' ', t[1].find(' ') + 1)), c.second)
        << c.x1 << "," << c.y1 << " +" << c.wait << "ms " << c.x2 << "," << c.y2;
  }
  // A third press starts afresh.
  w16h_Advance(1000);
  // The clock stands still between these clicks, so time and place would allow a double click each
  // time. The second press uses up the pair, and the third counts as a first one.
  for (int i = 0; i < 3; ++i) w16h_Click(50, 50, W16_BUTTON_LEFT);
  w16h_Pump();
  EXPECT_EQ(take(), (Lines{"d LBUTTONDOWN 1 50,50", "d LBUTTONDBLCLK 1 50,50", "d LBUTTONDOWN 1 50,50"}));
  EXPECT_EQ(GetDoubleClickTime(), 500u);
  // Both windows of the class must be gone before it can be unregistered; plain is left to the
  // fixture.
  DestroyWindow(d);
  DestroyWindow(d2);
  EXPECT_TRUE(UnregisterClass("Dbl", 1));
}

TEST_F(UserTest, FocusChangesCarryTheOtherWindow) {
  HWND top = make("top", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  HWND a = make("a", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top);
  HWND b = make("b", WS_CHILD | WS_VISIBLE, 20, 0, 10, 10, top);
  record({WM_SETFOCUS, WM_KILLFOCUS});
  // SetFocus returns the window that had the focus. top had it from being shown.
  EXPECT_EQ(SetFocus(a), top);
  EXPECT_EQ(SetFocus(b), a);
  EXPECT_EQ(SetFocus(b), b);
  // Four lines for three calls: setting the focus where it already is sends nothing. The loser
  // hears first and is told who gets the focus, then the winner who had it.
  EXPECT_EQ(take(), (Lines{"top KILLFOCUS a", "a SETFOCUS top", "a KILLFOCUS b", "b SETFOCUS a"}));
  // Hiding the focus hands it to the parent; disabling drops it.
  ShowWindow(b, SW_HIDE);
  EXPECT_EQ(GetFocus(), top);
  SetFocus(a);
  // Discards the focus changes made so far, so the next trace shows the disabling alone.
  take();
  EnableWindow(a, FALSE);
  // "-" stands for no window: the focus goes nowhere, unlike when its window is hidden.
  EXPECT_EQ(take(), (Lines{"a KILLFOCUS -"}));
  EXPECT_EQ(GetFocus(), 0);
  // 0x7777 is not the handle of a window.
  EXPECT_EQ(SetFocus(0x7777), 0);
}

TEST_F(UserTest, ActivationMovesBetweenTopLevelWindows) {
  HWND one = make("one", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  // Created hidden, so one stays active until ShowWindow below.
  HWND two = make("two", WS_POPUP, 50, 50, 100, 100);
  HWND kid = make("kid", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, two);
  record({WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS, WM_QUERYNEWPALETTE});
  ShowWindow(two, SW_SHOW);
  // The old window is deactivated in full before the new one is activated, and the focus moves
  // last. In WM_ACTIVATE 0 means inactive and 1 active, each followed by the other window.
  EXPECT_EQ(take(), (Lines{"one NCACTIVATE 0 0", "one ACTIVATE 0 two", "two NCACTIVATE 1 0",
                           "two ACTIVATE 1 one", "one KILLFOCUS two", "two SETFOCUS one",
                           "two QUERYNEWPALETTE"}));
  // Focusing a child of an inactive window activates that window first.
  ShowWindow(one, SW_SHOW);
  SetActiveWindow(one);
  take();
  SetFocus(kid);
  // The activation first gives the focus to two itself; a second change then moves it to kid.
  EXPECT_EQ(take(), (Lines{"one NCACTIVATE 0 0", "one ACTIVATE 0 two", "two NCACTIVATE 1 0",
                           "two ACTIVATE 1 one", "one KILLFOCUS two", "two SETFOCUS one",
                           "two QUERYNEWPALETTE", "two KILLFOCUS kid", "kid SETFOCUS two"}));
  EXPECT_EQ(GetTopWindow(0), two) << "the active window comes to the top";
  // Destroying the active window activates the next one.
  DestroyWindow(two);
  EXPECT_EQ(GetActiveWindow(), one);
  EXPECT_EQ(GetFocus(), one);
  // A click on an inactive window activates it with WA_CLICKACTIVE.
  HWND three = make("three", WS_POPUP | WS_VISIBLE, 300, 300, 50, 50);
  // Makes one the active window, so that the click has to take the activation from it.
  SetActiveWindow(one);
  take();
  record({WM_ACTIVATE, WM_MOUSEACTIVATE});
  w16h_Click(310, 310, W16_BUTTON_LEFT);
  // Nothing is pumped: these messages are sent during the click. 33619969 is 0x02010001,
  // WM_LBUTTONDOWN over HTCLIENT, and the handle is the top-level window's. The 2 in the last line
  // is WA_CLICKACTIVE.
  EXPECT_EQ(take(), (Lines{"three MOUSEACTIVATE " + std::to_string(three) + " 33619969",
                           "one ACTIVATE 0 three", "three ACTIVATE 2 one"}));
}

TEST_F(UserTest, MessagesCarryTheDrivenClockAndTheCursor) {
  HWND w = make("w", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  w16h_Pump();
  // The two steps give each message its own time: the move happens at 250 and the post at 255.
  w16h_Advance(250);
  w16h_Move(30, 40);
  w16h_Advance(5);
  PostMessage(w, WM_USER, 0, 0);
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER) << "posted messages come before input";
  EXPECT_EQ(m.time, 255u);
  EXPECT_EQ(m.pt.x, 30);
  // Tells the time of the message last taken from the queue, so it goes back from 255 to 250 when
  // the older move is read.
  EXPECT_EQ(GetMessageTime(), 255u);
  ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_MOUSEMOVE);
  EXPECT_EQ(m.time, 250u);
  EXPECT_EQ(m.pt.x, 30);
  EXPECT_EQ(m.pt.y, 40);
  EXPECT_EQ(GetMessageTime(), 250u);
  // The position is packed with x in the low word and y in the high word.
  EXPECT_EQ(GetMessagePos(), static_cast<DWORD>(MAKELONG(30, 40)));
}
