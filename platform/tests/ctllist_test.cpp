// LISTBOX: selection and scrolling by message and by the user, multiple
// selection, double clicks, notifications only for the user's actions,
// owner-drawn lists measured, drawn and told of deleted items, and
// painting with the parent's WM_CTLCOLOR answer.
#include "control_fixture.h"

namespace {

constexpr INT16 kRow = 16;  // the system font's height

// Each string lives for one turn of the loop, which is enough because a list with strings keeps
// its own copy.
void fill(HWND list, int n, const char *prefix = "item ") {
  for (int i = 0; i < n; ++i) {
    std::string s = prefix + std::to_string(i);
    SendMessage(list, LB_ADDSTRING, 0, ControlTest::ptr(s.c_str()));
  }
}

// In a multiple-selection list this answers with the caret's item instead of a selection. Without
// a current item it is LB_ERR, which is -1.
LRESULT cur(HWND list) { return SendMessage(list, LB_GETCURSEL, 0, 0); }
LRESULT top(HWND list) { return SendMessage(list, LB_GETTOPINDEX, 0, 0); }

}  // namespace

TEST_F(ControlTest, SelectionAndTopIndexByMessage) {
  // The cases run in order on one list, each starting from the state the one before left. With 20
  // items and five rows, selecting 12 puts it on the bottom row, so the top is 12 - 4 = 8. A top
  // index of 18 stops at 20 - 5 = 15. Deleting item 0 leaves 19 items, so the last page starts at
  // 14 and the selection moves from 5 to 4. Moving or adding a case changes the expected values
  // after it.
  struct Case {
    const char *what;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT answer;
    LRESULT cur, top;
  } cases[] = {
      {"select in view", LB_SETCURSEL, 3, 0, 3, 3, 0},
      {"select below scrolls it to the bottom row", LB_SETCURSEL, 12, 0, 12, 12, 8},
      {"select above scrolls it to the top", LB_SETCURSEL, 5, 0, 5, 5, 5},
      {"top index", LB_SETTOPINDEX, 9, 0, LB_OKAY, 5, 9},
      {"top index stops at the last full page", LB_SETTOPINDEX, 18, 0, LB_OKAY, 5, 15},
      {"top index past the items", LB_SETTOPINDEX, 20, 0, LB_ERR, 5, 15},
      {"select past the items", LB_SETCURSEL, 20, 0, LB_ERR, 5, 15},
      {"deleting before the selection moves it", LB_DELETESTRING, 0, 0, 19, 4, 14},
      {"inserting before it moves it back", LB_INSERTSTRING, 1, 0, 1, 5, 14},
      {"deleting the selected item", LB_DELETESTRING, 5, 0, 19, -1, 14},
      {"no selection", LB_SETCURSEL, static_cast<WPARAM>(-1), 0, LB_ERR, -1, 14},
      {"the last item", LB_SETCURSEL, 18, 0, 18, 18, 14},
  };
  // The 2 extra pixels are the border, one at the top and one at the bottom, which leaves exactly
  // five rows in view.
  HWND list = control("list", "LISTBOX", WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 10, 10, 120,
                      5 * kRow + 2, 3);
  fill(list, 20);
  w16h_Pump();
  record({WM_COMMAND});
  for (const Case &c : cases) {
    // The table holds 0 for the insertion's lParam, and the string's address is filled in here.
    LPARAM l = c.message == LB_INSERTSTRING ? ptr("new") : c.lParam;
    EXPECT_EQ(SendMessage(list, c.message, c.wParam, l), c.answer) << c.what;
    EXPECT_EQ(cur(list), c.cur) << c.what;
    EXPECT_EQ(top(list), c.top) << c.what;
    // The scroll bar's position must follow the top index, also after a refused message.
    EXPECT_EQ(GetScrollPos(list, SB_VERT), c.top) << c.what;
  }
  EXPECT_EQ(take(), Lines{}) << "messages notify nobody";
}

TEST_F(ControlTest, TheUsersSelectionsNotify) {
  HWND list = control("list", "LISTBOX", WS_BORDER | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 10, 10, 120, 5 * kRow + 2, 3);
  HWND quiet = control("quiet", "LISTBOX", WS_BORDER | LBS_NOINTEGRALHEIGHT, 150, 10, 120, 5 * kRow + 2, 4);
  fill(list, 10);
  fill(quiet, 10);
  // The list gets the focus before recording starts, so the first click's log holds the selection
  // and no focus notification.
  SetFocus(list);
  w16h_Pump();
  record({WM_COMMAND});
  // The last number is the notification code: 1 is LBN_SELCHANGE and 2 is LBN_DBLCLK. The 3 is the
  // control's id.
  std::string sel = "parent COMMAND 3 list 1", dbl = "parent COMMAND 3 list 2";
  // These steps also build on one another: Down goes from item 4 to 5, and End leaves items 5 to 9
  // in view for the drag.
  struct Step {
    const char *what;
    std::function<void()> act;
    Lines log;
    LRESULT cur;
  } steps[] = {
      {"a click selects", [&] { click(list, 5, 2 * kRow + 3); }, {sel}, 2},
      {"a click on the selection changes nothing", [&] { w16h_Advance(1000); click(list, 5, 2 * kRow + 3); }, {}, 2},
      {"a double click", [&] {
         // The pause keeps the first click from pairing with the click of the step before. Of the
         // two clicks here the first selects item 4 and the second reports only the double click.
         w16h_Advance(1000);
         click(list, 5, 4 * kRow + 3);
         click(list, 5, 4 * kRow + 3);
       }, {sel, dbl}, 4},
      {"down arrow", [&] { w16h_Key(VK_DOWN, TRUE); w16h_Pump(); }, {sel}, 5},
      {"home", [&] { w16h_Key(VK_HOME, TRUE); w16h_Pump(); }, {sel}, 0},
      {"up at the first item", [&] { w16h_Key(VK_UP, TRUE); w16h_Pump(); }, {}, 0},
      {"end scrolls", [&] { w16h_Key(VK_END, TRUE); w16h_Pump(); }, {sel}, 9},
      {"dragging follows the cursor", [&] {
         w16h_Advance(1000);
         // After End the top item is 5, so the press at y 3 selects item 5 and the move to y 19
         // selects item 6. That makes two notifications.
         POINT a = screen(list, 5, 3), b = screen(list, 5, kRow + 3);
         w16h_Move(a.x, a.y);
         w16h_Press(W16_BUTTON_LEFT);
         w16h_Pump();
         w16h_Move(b.x, b.y);
         w16h_Release(W16_BUTTON_LEFT);
         w16h_Pump();
       }, {sel, sel}, 6},
  };
  for (const Step &s : steps) {
    s.act();
    EXPECT_EQ(take(), s.log) << s.what;
    EXPECT_EQ(cur(list), s.cur) << s.what;
  }
  EXPECT_EQ(top(list), 5);
  EXPECT_EQ(GetCapture(), 0);
  w16h_Advance(1000);
  // The list without LBS_NOTIFY takes the selection but stays silent. Code 5 is LBN_KILLFOCUS,
  // sent by the first list as the click moves the focus.
  click(quiet, 5, 3);
  click(quiet, 5, 3);
  EXPECT_EQ(take(), Lines{"parent COMMAND 3 list 5"}) << "only the first list's losing the focus";
  EXPECT_EQ(cur(quiet), 0);
}

TEST_F(ControlTest, MultipleSelectionTogglesItems) {
  HWND list = control("list", "LISTBOX", WS_BORDER | LBS_NOTIFY | LBS_MULTIPLESEL | LBS_NOINTEGRALHEIGHT, 10, 10,
                      120, 5 * kRow + 2, 3);
  fill(list, 6);
  w16h_Pump();
  EXPECT_EQ(SendMessage(list, LB_SETCURSEL, 1, 0), LB_ERR) << "only for single selection";
  // LB_SETSEL takes the new state in wParam and the item in lParam.
  SendMessage(list, LB_SETSEL, TRUE, 1);
  SendMessage(list, LB_SETSEL, TRUE, 3);
  EXPECT_EQ(SendMessage(list, LB_GETSELCOUNT, 0, 0), 2);
  SetFocus(list);
  record({WM_COMMAND});
  // A click toggles the item under it and leaves the others alone. Items 1 and 3 were on, so after
  // the two clicks 1 and 4 are.
  click(list, 5, 3 * kRow + 3);  // item 3 off
  w16h_Advance(1000);
  click(list, 5, 4 * kRow + 3);  // item 4 on
  EXPECT_EQ(take(), (Lines{"parent COMMAND 3 list 1", "parent COMMAND 3 list 1"}));
  std::vector<LRESULT> states;
  for (int i = 0; i < 6; ++i) states.push_back(SendMessage(list, LB_GETSEL, static_cast<WPARAM>(i), 0));
  EXPECT_EQ(states, (std::vector<LRESULT>{0, 1, 0, 0, 1, 0}));
  EXPECT_EQ(cur(list), 4) << "the caret";
  // The arrow moves the caret from item 4 to 3 without selecting, and Space then toggles item 3
  // back on.
  w16h_Key(VK_UP, TRUE);
  w16h_Key(VK_SPACE, FALSE);
  w16h_Pump();
  EXPECT_EQ(SendMessage(list, LB_GETSEL, 3, 0), 1);
  // Item -1 stands for the whole list, so this clears every selection at once.
  SendMessage(list, LB_SETSEL, FALSE, -1);
  EXPECT_EQ(SendMessage(list, LB_GETSELCOUNT, 0, 0), 0);
}

TEST_F(ControlTest, StringsDataSortingAndSearch) {
  HWND list = control("list", "LISTBOX", LBS_SORT | LBS_NOINTEGRALHEIGHT, 10, 10, 120, 80, 3);
  for (const char *s : {"pear", "Apple", "fig", "banana"}) SendMessage(list, LB_ADDSTRING, 0, ptr(s));
  std::vector<std::string> got;
  char buf[32];
  for (int i = 0; i < 4; ++i) {
    // Both messages answer with the text's length, and LB_GETTEXT also fills buf, which the next
    // statement reads.
    EXPECT_EQ(SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0),
              SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), ptr(buf)));
    got.push_back(buf);
  }
  EXPECT_EQ(got, (std::vector<std::string>{"Apple", "banana", "fig", "pear"}));
  // A start of -1 begins at the first item, and case is ignored.
  EXPECT_EQ(SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), ptr("FIG")), 2);
  // The search starts after item 2, tries "pear", and goes round to "Apple" at 0.
  EXPECT_EQ(SendMessage(list, LB_FINDSTRINGEXACT, 2, ptr("apple")), 0) << "the search wraps";
  EXPECT_EQ(SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), ptr("kiwi")), LB_ERR);
  EXPECT_EQ(SendMessage(list, LB_SETITEMDATA, 1, 0x12345678), LB_OKAY);
  EXPECT_EQ(SendMessage(list, LB_GETITEMDATA, 1, 0), 0x12345678);
  EXPECT_EQ(SendMessage(list, LB_GETITEMDATA, 9, 0), LB_ERR);
  EXPECT_EQ(SendMessage(list, LB_GETTEXT, 9, ptr(buf)), LB_ERR);
  EXPECT_EQ(SendMessage(list, LB_INSERTSTRING, 9, ptr("x")), LB_ERR);
  // LB_INSERTSTRING goes by position even in a sorted list: "aaa" would sort first but lands at
  // the end, index 4.
  EXPECT_EQ(SendMessage(list, LB_INSERTSTRING, static_cast<WPARAM>(-1), ptr("aaa")), 4) << "-1 appends, unsorted";
  EXPECT_EQ(SendMessage(list, LB_RESETCONTENT, 0, 0), LB_OKAY);
  EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 0);
  // A list keeps a thousand items and finds the last.
  fill(list, 1000, "n");
  EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 1000);
  // The items are sorted as text, so n10 comes before n2. "n999" is the greatest of these strings
  // and so has the last index.
  EXPECT_EQ(SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), ptr("n999")), 999);
}

// A prefix selects the first item it begins, searched from the item after
// the one given and round; without a match the selection stays.
TEST_F(ControlTest, ListsFindAndSelectByPrefix) {
  // At 30 pixels only one whole row fits, so a match far down the list has to scroll.
  HWND list = control("list", "LISTBOX", LBS_NOINTEGRALHEIGHT, 10, 10, 120, 30, 3);
  for (const char *s : {"Fig", "apple", "figure", "banana", "fig"}) SendMessage(list, LB_ADDSTRING, 0, ptr(s));
  struct Case {
    // An empty prefix matches the next item, so 3 finds 4. A start past the end, such as 99,
    // searches from the first item and finds "banana" at 3.
    INT16 after;
    const char *prefix;
    LRESULT found;
  } cases[] = {{-1, "FIG", 0}, {0, "fig", 2}, {2, "fig", 4}, {4, "fig", 0}, {-1, "figu", 2},
               {-1, "", 0},    {3, "", 4},     {-1, "kiwi", LB_ERR},       {99, "b", 3}};
  for (const Case &c : cases) {
    EXPECT_EQ(SendMessage(list, LB_FINDSTRING, static_cast<WPARAM>(c.after), ptr(c.prefix)), c.found)
        << c.after << " " << c.prefix;
    // Item 1 is not the expected match of any case, so a selection still at 1 shows that a failed
    // search changed nothing.
    SendMessage(list, LB_SETCURSEL, 1, 0);
    EXPECT_EQ(SendMessage(list, LB_SELECTSTRING, static_cast<WPARAM>(c.after), ptr(c.prefix)), c.found);
    EXPECT_EQ(cur(list), c.found == LB_ERR ? 1 : c.found) << c.prefix;
  }
  // The match is scrolled into view.
  SendMessage(list, LB_SETTOPINDEX, 0, 0);
  EXPECT_EQ(SendMessage(list, LB_SELECTSTRING, 2, ptr("fig")), 4);
  EXPECT_GT(SendMessage(list, LB_GETTOPINDEX, 0, 0), 0);
  HWND many = control("many", "LISTBOX", LBS_MULTIPLESEL, 150, 10, 120, 50, 4);
  SendMessage(many, LB_ADDSTRING, 0, ptr("one"));
  EXPECT_EQ(SendMessage(many, LB_FINDSTRING, static_cast<WPARAM>(-1), ptr("o")), 0);
  EXPECT_EQ(SendMessage(many, LB_SELECTSTRING, static_cast<WPARAM>(-1), ptr("o")), LB_ERR)
      << "a multiple-selection list has no one selection";
}

TEST_F(ControlTest, ListsAreAWholeNumberOfItemsHigh) {
  // Without LBS_NOINTEGRALHEIGHT the 50 pixels asked for shrink to three whole rows, 48.
  HWND fitted = control("fitted", "LISTBOX", 0, 10, 10, 120, 50, 3);
  HWND exact = control("exact", "LISTBOX", LBS_NOINTEGRALHEIGHT, 150, 10, 120, 50, 4);
  EXPECT_EQ(clientRect(fitted).bottom, 3 * kRow);
  EXPECT_EQ(clientRect(exact).bottom, 50);
  EXPECT_EQ(SendMessage(fitted, LB_GETITEMHEIGHT, 0, 0), kRow);
  EXPECT_EQ(SendMessage(fitted, LB_SETITEMHEIGHT, 0, 20), LB_OKAY);
  EXPECT_EQ(SendMessage(fitted, LB_GETITEMHEIGHT, 0, 0), 20);
  // An item may be at most 255 pixels high, so 300 is refused.
  EXPECT_EQ(SendMessage(fitted, LB_SETITEMHEIGHT, 0, 300), LB_ERR);
}

TEST_F(ControlTest, OwnerDrawnListsMeasureDrawAndDeleteThroughTheParent) {
  // The list asks for its item height while it is being created, so both the recording and the
  // answer must be in place before that.
  record({WM_MEASUREITEM});
  answer(parent_, WM_MEASUREITEM, [](HWND, UINT, WPARAM, LPARAM l) -> LRESULT {
    // The lParam is the address of the list's own structure. The height is written into it, and
    // the list reads it when the message returns.
    reinterpret_cast<MEASUREITEMSTRUCT *>(static_cast<uintptr_t>(l))->itemHeight = 20;
    return TRUE;
  });
  HWND list = control("list", "LISTBOX", LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY, 10, 10, 120, 50, 3);
  EXPECT_EQ(take(), Lines{"parent MEASUREITEM 2 3 item 0 data 0"});
  EXPECT_EQ(SendMessage(list, LB_GETITEMHEIGHT, 0, 0), 20);
  // This owner-drawn list has no LBS_HASSTRINGS, so the lParam is stored as the item's 32-bit data
  // and not read as a string.
  for (DWORD data : {100u, 200u, 300u, 400u}) SendMessage(list, LB_ADDSTRING, 0, static_cast<LPARAM>(data));
  EXPECT_EQ(SendMessage(list, LB_GETITEMDATA, 2, 0), 300) << "no strings: the value is the data";
  SendMessage(list, LB_SETCURSEL, 1, 0);
  record({WM_DRAWITEM, WM_DELETEITEM});
  w16h_Pump();
  // At 20 pixels a row, 50 pixels show two rows and half of a third, so items 0 to 2 are drawn and
  // item 3 is not. State 1 is ODS_SELECTED.
  EXPECT_EQ(take(), (Lines{"parent DRAWITEM 2 3 item 0 action 1 state 0 data 100",
                           "parent DRAWITEM 2 3 item 1 action 1 state 1 data 200",
                           "parent DRAWITEM 2 3 item 2 action 1 state 0 data 300"}))
      << "the rows in view, the selection marked";
  SetFocus(list);
  InvalidateRect(list, nullptr, TRUE);
  w16h_Pump();
  // State 17 is ODS_SELECTED, 1, plus ODS_FOCUS, 16. The rows are drawn from the top, so item 1 is
  // the second line of the log.
  EXPECT_EQ(take()[1], "parent DRAWITEM 2 3 item 1 action 1 state 17 data 200") << "selected and focused";
  SendMessage(list, LB_DELETESTRING, 0, 0);
  EXPECT_EQ(take(), Lines{"parent DELETEITEM 2 3 item 0 list data 100"});
  // After the deletion the remaining items have moved up, so data 200 is now item 0. Destroying
  // the list reports each item left.
  DestroyWindow(list);
  EXPECT_EQ(take(), (Lines{"parent DELETEITEM 2 3 item 0 list data 200", "parent DELETEITEM 2 3 item 1 list data 300",
                           "parent DELETEITEM 2 3 item 2 list data 400"}));
  HWND plain = control("plain", "LISTBOX", LBS_NOINTEGRALHEIGHT, 10, 10, 120, 50, 4);
  fill(plain, 2);
  DestroyWindow(plain);
  EXPECT_EQ(take(), Lines{}) << "lists that are not owner-drawn report nothing";
}

TEST_F(ControlTest, TheHorizontalExtentSetsTheScrollRange) {
  HWND list = control("list", "LISTBOX", WS_HSCROLL | LBS_NOINTEGRALHEIGHT, 10, 10, 120, 80, 3);
  fill(list, 3);
  SendMessage(list, LB_SETHORIZONTALEXTENT, 300, 0);
  EXPECT_EQ(SendMessage(list, LB_GETHORIZONTALEXTENT, 0, 0), 300);
  // Starting at -1 shows that the call really writes the 0.
  INT16 lo = -1, hi = -1;
  GetScrollRange(list, SB_HORZ, &lo, &hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 300 - 120);
  // A page is the client width, 120. The first page goes to 120, and the second would reach 240
  // but stops at 300 - 120 = 180.
  SendMessage(list, WM_HSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(GetScrollPos(list, SB_HORZ), 120);
  SendMessage(list, WM_HSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(GetScrollPos(list, SB_HORZ), 180) << "the range's end";
  SendMessage(list, WM_HSCROLL, SB_TOP, 0);
  EXPECT_EQ(GetScrollPos(list, SB_HORZ), 0);
}

TEST_F(ControlTest, AListPaintsWithItsParentsBrush) {
  paintControlsIn(0x00FF00);
  HWND list = control("list", "LISTBOX", LBS_NOINTEGRALHEIGHT, 10, 10, 120, 80, 3);
  fill(list, 2);
  SendMessage(list, LB_SETCURSEL, 1, 0);
  w16h_Pump();
  // Two rows of 16 end at y 32, so y 60 is empty list. The next two points lie to the right of the
  // short texts: y 5 in the unselected row 0, and y 21 in row 1, where the selection colour covers
  // the parent's brush.
  EXPECT_EQ(w16h_WindowPixel(list, 100, 60), 0x00FF00u) << "below the items";
  EXPECT_EQ(w16h_WindowPixel(list, 100, 5), 0x00FF00u) << "beside an item";
  EXPECT_EQ(w16h_WindowPixel(list, 100, kRow + 5), 0x000080u) << "the selection";
}
