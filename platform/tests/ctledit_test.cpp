// EDIT: typing, replacing, selecting by keys and by mouse, read-only and
// password controls, multi-line text with CR LF, the text block given as
// the instance, notifications only for the user's edits, and painting with
// the parent's WM_CTLCOLOR answer.
#include "control_fixture.h"

#include <functional>

namespace {

// Drives EDIT controls with typed text, keys, the mouse and messages, then reads back text,
// selection, notifications and pixels. The first test works through a table of these cases: a
// fresh control gets the initial text and the focus, act() runs on it, and after a pump its text
// and selection are compared. The helpers keys() and withShift() make keyboard input, which needs
// a w16h_Pump before its effect is read, while setSel() and replace() send messages that act at
// once. An action can therefore set a selection and type over it, in that order.
struct EditCase {
  const char *what;
  DWORD style;
  const char *initial;
  std::function<void(HWND)> act;
  const char *text;
  int selStart, selEnd;
};

// The flag is TRUE for VK_PRIOR to VK_DOWN, 0x21 to 0x28, which covers paging, Home, End and the
// arrows. VK_DELETE, 0x2E, falls outside that range, so the tests press it through w16h_Key with
// the flag given.
void keys(std::initializer_list<UINT> vks) {
  for (UINT vk : vks) w16h_Key(vk, vk >= VK_PRIOR && vk <= VK_DOWN ? TRUE : FALSE);
}

// Shift has to be let go again, or it would still be down for the keys of the next case.
void withShift(std::initializer_list<UINT> vks) {
  w16h_KeyDown(VK_SHIFT, FALSE);
  keys(vks);
  w16h_KeyUp(VK_SHIFT, FALSE);
}

// Both ends share the LPARAM, start in the low word and end in the high word, so each is cut to 16
// bits and 0xFFFF is the largest. The ends may come in either order: 4, 2 selects the same as 2,
// 4.
void setSel(HWND e, int a, int b) { SendMessage(e, EM_SETSEL, 0, MAKELONG(a, b)); }

// The message is sent and not posted, so the text has to last just for the call.
void replace(HWND e, const char *t) {
  SendMessage(e, EM_REPLACESEL, 0, static_cast<LPARAM>(reinterpret_cast<uintptr_t>(t)));
}

}  // namespace

TEST_F(ControlTest, EditsLeaveTheTextAndSelectionExpected) {
  const DWORD single = ES_AUTOHSCROLL, multi = ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL;
  // Positions count characters, and a line break counts as two: in "abc\r\nxyz" the second line
  // starts at 5, so moving down from 2 lands on 5 + 2 = 7. The caret never rests between CR and
  // LF, which is why position 2 in "a\r\nb" becomes 1. A "\r" in the typed text is the Enter key.
  EditCase cases[] = {
      {"typing", single, "", [](HWND) { w16h_Type("Hello"); }, "Hello", 5, 5},
      {"typing replaces the selection", single, "abcdef",
       [](HWND e) { setSel(e, 1, 4); w16h_Type("X"); }, "aXef", 2, 2},
      {"backspace and delete", single, "abcdef",
       [](HWND e) { setSel(e, 3, 3); keys({VK_BACK}); w16h_Key(VK_DELETE, TRUE); }, "abef", 2, 2},
      {"backspace at the start", single, "ab", [](HWND e) { setSel(e, 0, 0); keys({VK_BACK}); }, "ab", 0, 0},
      {"replace inserts at the caret", single, "abc", [](HWND e) { setSel(e, 1, 1); replace(e, "XY"); },
       "aXYbc", 3, 3},
      {"replace of a selection", single, "abcdef", [](HWND e) { setSel(e, 4, 2); replace(e, ""); },
       "abef", 2, 2},
      {"shift-arrows select from the caret", single, "abcdef",
       [](HWND e) { setSel(e, 2, 2); withShift({VK_RIGHT, VK_RIGHT, VK_RIGHT}); }, "abcdef", 2, 5},
      {"shift-left selects backwards", single, "abcdef",
       [](HWND e) { setSel(e, 4, 4); withShift({VK_LEFT, VK_LEFT}); }, "abcdef", 2, 4},
      {"shift-home and end", single, "abcdef",
       [](HWND e) { setSel(e, 3, 3); withShift({VK_END}); }, "abcdef", 3, 6},
      {"an arrow collapses the selection", single, "abcdef",
       [](HWND e) { setSel(e, 1, 4); keys({VK_RIGHT}); }, "abcdef", 4, 4},
      {"home", single, "abcdef", [](HWND e) { setSel(e, 4, 4); keys({VK_HOME}); }, "abcdef", 0, 0},
      {"an end of 0xFFFF clamps", single, "abcdef", [](HWND e) { setSel(e, 2, 0xFFFF); }, "abcdef", 2, 6},
      {"positions past the end clamp", single, "abc", [](HWND e) { setSel(e, 50, 60); }, "abc", 3, 3},
      {"typing past the end appends", single, "abc", [](HWND e) { setSel(e, 9, 9); w16h_Type("d"); }, "abcd", 4, 4},
      {"read-only refuses typing", single | ES_READONLY, "abc",
       [](HWND e) { setSel(e, 1, 1); w16h_Type("zz"); keys({VK_BACK}); w16h_Key(VK_DELETE, TRUE); }, "abc", 1, 1},
      {"read-only still takes a replace", single | ES_READONLY, "abc",
       [](HWND e) { setSel(e, 3, 3); replace(e, "d"); }, "abcd", 4, 4},
      {"read-only still moves the caret", single | ES_READONLY, "abc",
       [](HWND e) { setSel(e, 0, 0); withShift({VK_RIGHT}); }, "abc", 0, 1},
      {"the password character hides nothing of the text", single, "",
       [](HWND e) { SendMessage(e, EM_SETPASSWORDCHAR, '*', 0); w16h_Type("pw"); }, "pw", 2, 2},
      {"Enter adds CR LF in a multi-line edit", multi, "", [](HWND) { w16h_Type("a\rb"); }, "a\r\nb", 4, 4},
      {"Enter adds nothing on one line", single, "", [](HWND) { w16h_Type("a\rb"); }, "ab", 2, 2},
      {"a line break is one step left", multi, "a\r\nb", [](HWND e) { setSel(e, 3, 3); keys({VK_LEFT}); },
       "a\r\nb", 1, 1},
      {"a line break is one backspace", multi, "a\r\nb", [](HWND e) { setSel(e, 3, 3); keys({VK_BACK}); },
       "ab", 1, 1},
      {"delete before a line break takes it whole", multi, "a\r\nb",
       [](HWND e) { setSel(e, 1, 1); w16h_Key(VK_DELETE, TRUE); }, "ab", 1, 1},
      {"a position inside CR LF moves before it", multi, "a\r\nb", [](HWND e) { setSel(e, 2, 2); }, "a\r\nb", 1, 1},
      {"down keeps the column", multi, "abc\r\nxyz", [](HWND e) { setSel(e, 2, 2); keys({VK_DOWN}); },
       "abc\r\nxyz", 7, 7},
      {"up from the first line goes to the start", multi, "abc\r\nxyz",
       [](HWND e) { setSel(e, 2, 2); keys({VK_UP}); }, "abc\r\nxyz", 0, 0},
      {"end stops at the line break", multi, "abc\r\nxyz", [](HWND e) { setSel(e, 0, 0); keys({VK_END}); },
       "abc\r\nxyz", 3, 3},
      {"ctrl-end goes to the text's end", multi, "abc\r\nxyz",
       [](HWND e) { setSel(e, 0, 0); w16h_KeyDown(VK_CONTROL, FALSE); keys({VK_END}); w16h_KeyUp(VK_CONTROL, FALSE); },
       "abc\r\nxyz", 8, 8},
      {"upper case", single | ES_UPPERCASE, "", [](HWND) { w16h_Type("aB"); }, "AB", 2, 2},
  };
  for (const EditCase &c : cases) {
    HWND e = control("edit", "EDIT", WS_BORDER | c.style, 10, 10, 200, 60, 7, c.initial);
    // Stops the test, since the steps below need a window.
    ASSERT_NE(e, 0) << c.what;
    // Typed keys go to the window with the focus.
    SetFocus(e);
    w16h_Pump();
    c.act(e);
    w16h_Pump();
    EXPECT_EQ(text(e), c.text) << c.what;
    EXPECT_EQ(selection(e), std::make_pair(c.selStart, c.selEnd)) << c.what;
    DestroyWindow(e);
  }
}

TEST_F(ControlTest, TheMouseSelectsByCharacters) {
  HWND e = control("edit", "EDIT", WS_BORDER | ES_AUTOHSCROLL, 10, 10, 200, 24, 7, "abcdefgh");
  w16h_Pump();
  INT16 y = 5;
  // Gives the screen point just after that many characters: the left margin of 1 plus the width of
  // the text before it, measured in the system font.
  auto at = [&](int chars) {
    return screen(e, static_cast<INT16>(1 + width(std::string("abcdefgh").substr(0, chars))), y);
  };
  POINT from = at(1), to = at(4);
  w16h_Move(from.x, from.y);
  w16h_Press(W16_BUTTON_LEFT);
  w16h_Pump();
  EXPECT_EQ(GetFocus(), e) << "a press takes the focus";
  w16h_Move(to.x, to.y);
  w16h_Release(W16_BUTTON_LEFT);
  w16h_Pump();
  EXPECT_EQ(selection(e), std::make_pair(1, 4));
  EXPECT_EQ(GetCapture(), 0);
  // Dragging leftwards past the start, and a click past the end.
  w16h_Move(to.x, to.y);
  w16h_Press(W16_BUTTON_LEFT);
  w16h_Pump();  // the press takes the capture
  // Left of the control, so the edit hears of this move just because it holds the capture.
  POINT left = screen(e, -30, y);
  w16h_Move(left.x, left.y);
  w16h_Release(W16_BUTTON_LEFT);
  w16h_Pump();
  // The drag ran from 4 back to 0, yet the smaller position is reported first.
  EXPECT_EQ(selection(e), std::make_pair(0, 4));
  // x 190 is beyond the last letter, so the caret goes to the end, 8, which then serves as the
  // anchor for the shift-click.
  click(e, 190, y);
  EXPECT_EQ(selection(e), std::make_pair(8, 8));
  // A shift-click extends from the anchor.
  w16h_KeyDown(VK_SHIFT, FALSE);
  POINT two = at(2);
  w16h_Click(two.x, two.y, W16_BUTTON_LEFT);
  w16h_KeyUp(VK_SHIFT, FALSE);
  w16h_Pump();
  EXPECT_EQ(selection(e), std::make_pair(2, 8));
}

TEST_F(ControlTest, ADoubleClickSelectsAWord) {
  HWND e = control("edit", "EDIT", ES_AUTOHSCROLL, 10, 10, 200, 24, 7, "one two three");
  w16h_Pump();
  // Just after the "t" of "two", which covers 4 to 7; the blank behind the word is not selected.
  POINT p = screen(e, static_cast<INT16>(1 + width("one t")), 5);
  w16h_Click(p.x, p.y, W16_BUTTON_LEFT);
  w16h_Click(p.x, p.y, W16_BUTTON_LEFT);
  w16h_Pump();
  EXPECT_EQ(selection(e), std::make_pair(4, 7));
}

// The breaks sit at 1, 5 and 7, so the lines start at 0, 3, 7 and 9, and the third one is empty. A
// position on a break belongs to the line it ends, and one past the text, such as 500, to the last
// line.
TEST_F(ControlTest, MultiLineMessagesCountLinesByCrLf) {
  HWND e = control("edit", "EDIT", ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL, 10, 10, 200, 80, 7,
                   "a\r\nbc\r\n\r\nd");
  struct Case {
    WPARAM at;
    LRESULT line;
  } lines[] = {{0, 0}, {1, 0}, {3, 1}, {5, 1}, {7, 2}, {9, 3}, {10, 3}, {500, 3}};
  for (const Case &c : lines) EXPECT_EQ(SendMessage(e, EM_LINEFROMCHAR, c.at, 0), c.line) << c.at;
  EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 4);
  EXPECT_EQ(SendMessage(e, EM_LINEINDEX, 2, 0), 7);
  EXPECT_EQ(SendMessage(e, EM_LINEINDEX, 4, 0), -1);
  // The argument is a character position, not a line number: 3 lies in "bc", whose length is 2.
  EXPECT_EQ(SendMessage(e, EM_LINELENGTH, 3, 0), 2);
  setSel(e, 5, 5);
  EXPECT_EQ(SendMessage(e, EM_LINEFROMCHAR, 0xFFFF, 0), 1) << "-1: the selection's line";
  HWND one = control("one", "EDIT", ES_AUTOHSCROLL, 10, 100, 200, 24, 8, "a\r\nb");
  EXPECT_EQ(SendMessage(one, EM_LINEFROMCHAR, 3, 0), 0) << "one line, whatever it holds";
}

TEST_F(ControlTest, TextWithoutAutoScrollStopsAtTheEdge) {
  // The 2 added to the width are a margin of 1 on either side, which leaves room for exactly four
  // letters. The second control has the same width but may scroll, so the style alone makes the
  // difference.
  HWND narrow = control("narrow", "EDIT", 0, 10, 10, static_cast<INT16>(width("abcd") + 2), 24, 7);
  HWND wide = control("wide", "EDIT", ES_AUTOHSCROLL, 10, 40, static_cast<INT16>(width("abcd") + 2), 24, 8);
  HWND rows = control("rows", "EDIT", ES_MULTILINE, 10, 70, 200, 2 * 16, 9);
  record({WM_COMMAND});
  for (HWND e : {narrow, wide, rows}) {
    SetFocus(e);
    w16h_Pump();
    // Clears the log after each focus change, so what is left at the end comes from the last
    // control, rows.
    take();
    w16h_Type(e == rows ? "1\r2\r3" : "abcdefg");
    w16h_Pump();
  }
  EXPECT_EQ(text(narrow), "abcd");
  EXPECT_EQ(text(wide), "abcdefg");
  // The second Enter would need a third line and is refused, so the "3" lands right after the "2".
  EXPECT_EQ(text(rows), "1\r\n23") << "two lines fit";
  Lines log = take();
  EXPECT_NE(std::find(log.begin(), log.end(), "parent COMMAND 9 rows " + std::to_string(EN_MAXTEXT)), log.end());
}

TEST_F(ControlTest, TheLimitStopsTypingOnly) {
  HWND e = control("edit", "EDIT", ES_AUTOHSCROLL, 10, 10, 200, 24, 7);
  SendMessage(e, EM_LIMITTEXT, 3, 0);
  SetFocus(e);
  w16h_Type("abcdef");
  w16h_Pump();
  EXPECT_EQ(text(e), "abc");
  // The caret stands at 3, where typing stopped, so the replacement is added there and goes past
  // the limit of 3.
  replace(e, "XYZ");
  EXPECT_EQ(text(e), "abcXYZ");
}

TEST_F(ControlTest, OnlyTheUsersEditsNotify) {
  HWND e = control("edit", "EDIT", ES_AUTOHSCROLL, 10, 10, 200, 24, 7);
  record({WM_COMMAND});
  SetWindowText(e, "set");
  replace(e, "x");
  setSel(e, 0, 2);
  EXPECT_EQ(take(), Lines{}) << "messages tell nobody";
  SetFocus(e);
  w16h_Type("k");
  w16h_Pump();
  SetFocus(parent_);
  std::string id = "parent COMMAND 7 edit ";
  // The one key typed gives one EN_CHANGE, between gaining and losing the focus.
  EXPECT_EQ(take(), (Lines{id + std::to_string(EN_SETFOCUS), id + std::to_string(EN_CHANGE),
                           id + std::to_string(EN_KILLFOCUS)}));
}

TEST_F(ControlTest, TheTextLivesInTheInstanceBlock) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE | GMEM_ZEROINIT, 8192);
  ASSERT_NE(block, 0);
  // Counted after the test's own allocation, so an unchanged number later means the edit allocated
  // nothing.
  DWORD blocks = w16_GlobalBlockCount();
  HWND e = control("edit", "EDIT", ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL, 10, 10, 200, 60, 7, "first",
                   block);
  ASSERT_NE(e, 0);
  EXPECT_EQ(w16_GlobalBlockCount(), blocks) << "no block of its own";
  // Locks the block anew on each call and copies the text before unlocking, because a movable
  // block may lie elsewhere after it has grown.
  auto held = [&] {
    const char *p = static_cast<const char *>(GlobalLock(block));
    std::string s = p;
    GlobalUnlock(block);
    return s;
  };
  EXPECT_EQ(held(), "first");
  SetFocus(e);
  setSel(e, 5, 5);
  w16h_Type("\rx");
  w16h_Pump();
  EXPECT_EQ(held(), "first\r\nx");
  // The text outgrows the 8 KB block: it grows with it.
  std::string big(60000, 'q');
  SetWindowText(e, big.c_str());
  // Read through the message, whose result has room for 60000, which an INT16 has not.
  EXPECT_EQ(SendMessage(e, WM_GETTEXTLENGTH, 0, 0), 60000);
  // The text and its terminator need 60001 bytes.
  EXPECT_GE(GlobalSize(block), 60001u);
  EXPECT_EQ(held(), big);
  // A second edit on the same block keeps its text apart.
  HWND other = control("other", "EDIT", ES_AUTOHSCROLL, 10, 80, 200, 24, 8, "mine", block);
  // The block is already taken, so the second edit gets one of its own, which makes one more in
  // the count.
  EXPECT_EQ(w16_GlobalBlockCount(), blocks + 1);
  EXPECT_EQ(held(), big);
  DestroyWindow(other);
  DestroyWindow(e);
  EXPECT_EQ(w16_GlobalBlockCount(), blocks) << "the given block stays, the own one goes";
  // The block still belongs to the test after the edit is gone, and 0 means that it was freed.
  EXPECT_EQ(GlobalFree(block), 0);
}

TEST_F(ControlTest, AnEditPaintsWithItsParentsColours) {
  paintControlsIn(0x00FF00);
  // ES_NOHIDESEL keeps the selection visible although the control is not given the focus here.
  HWND e = control("edit", "EDIT", ES_AUTOHSCROLL | ES_NOHIDESEL, 10, 10, 200, 24, 7, "WWWW");
  w16h_Pump();
  EXPECT_EQ(w16h_WindowPixel(e, 150, 10), 0x00FF00u) << "the background is the parent's brush";
  // Covers the one row of text, 16 high, starting after the left margin of 1.
  RECT letters{1, 0, static_cast<INT16>(1 + width("WWWW")), 16};
  POINT o = screen(e, 0, 0);
  OffsetRect(&letters, o.x, o.y);
  EXPECT_GT(w16_CountPixels(0, &letters, 0x000000), 0u) << "text in the window text colour";
  EXPECT_GT(w16_CountPixels(0, &letters, 0x00FF00), 0u) << "on the colour the parent set";
  setSel(e, 0, 4);
  w16h_Pump();
  EXPECT_GT(w16_CountPixels(0, &letters, 0x000080), 0u) << "the selection in the highlight colour";
  // With the four letters selected, the highlight replaces the parent's colour throughout the
  // rectangle.
  EXPECT_EQ(w16_CountPixels(0, &letters, 0x00FF00), 0u);
  SendMessage(e, EM_SETPASSWORDCHAR, '.', 0);
  w16h_Pump();
  EXPECT_LT(w16_CountPixels(0, &letters, 0x000080), static_cast<DWORD>((letters.right - letters.left) * 16))
      << "dots are narrower than Ws";
}

TEST_F(ControlTest, AMultiLineEditScrollsToTheCaret) {
  HWND e = control("edit", "EDIT", WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL, 10, 10, 200,
                   3 * 16, 7);
  SetFocus(e);
  w16h_Type("1\r2\r3\r4\r5");
  w16h_Pump();
  EXPECT_EQ(GetScrollPos(e, SB_VERT), 2) << "the last three lines show";
  INT16 lo = 0, hi = 0;
  GetScrollRange(e, SB_VERT, &lo, &hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 4);
  // Recording starts after the typing, so the log shows the scroll notification alone.
  record({WM_COMMAND});
  SendMessage(e, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(GetScrollPos(e, SB_VERT), 0);
  EXPECT_EQ(take(), Lines{"parent COMMAND 7 edit " + std::to_string(EN_VSCROLL)});
  EXPECT_NE(w16h_WindowPixel(e, 1, 1), W16_NO_PIXEL);
}

TEST_F(ControlTest, AMultiLineEditWithoutSidewaysScrollingWraps) {
  // Exactly as wide as the first eight characters, so "three" has to go to the next row, which
  // begins at 8.
  INT16 w = static_cast<INT16>(width("one two ") + 2 + 2);  // the border and the margins
  HWND e = control("edit", "EDIT", WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL, 10, 10, w, 80, 7, "one two three");
  EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 2) << "wrapped after the blank that fits";
  EXPECT_EQ(SendMessage(e, EM_LINEINDEX, 1, 0), 8);
  EXPECT_EQ(SendMessage(e, EM_LINEFROMCHAR, 7, 0), 0);
  EXPECT_EQ(SendMessage(e, EM_LINEFROMCHAR, 8, 0), 1);
  // The blank at the wrap still counts in its row, 8 characters in place of 7.
  EXPECT_EQ(SendMessage(e, EM_LINELENGTH, 0, 0), 8);
  EXPECT_EQ(text(e), "one two three") << "wrapping adds nothing to the text";
  SetFocus(e);
  setSel(e, 1, 1);
  keys({VK_DOWN});
  w16h_Pump();
  // Column 1 of the first row becomes 8 + 1 = 9, so the caret moves by rows as displayed.
  EXPECT_EQ(selection(e), std::make_pair(9, 9)) << "down to the wrapped line";
  keys({VK_END});
  w16h_Type(" and on");
  w16h_Pump();
  // End goes to the end of the second row, and the added words no longer fit there.
  EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 3);
  // A word longer than the width breaks inside it.
  SetWindowText(e, "abcdefghijklmnopqrstuvwxyz");
  EXPECT_GT(SendMessage(e, EM_GETLINECOUNT, 0, 0), 1);
  EXPECT_LT(SendMessage(e, EM_LINELENGTH, 0, 0), 26);
  // Hard breaks still count, and the second row shows text.
  SetWindowText(e, "a\r\nb");
  EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 2);
  w16h_Pump();
  // The second row, from y 16 to 32, in the control's client coordinates; the 2 taken off the
  // width are the border.
  RECT row{1, 16, static_cast<INT16>(w - 2), 32};
  POINT o = screen(e, 0, 0);
  OffsetRect(&row, o.x, o.y);
  EXPECT_GT(w16_CountPixels(0, &row, 0x000000), 0u);
}
