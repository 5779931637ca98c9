// COMBOBOX (drop-down list): the CB_ messages, the drop order (CBN_DROPDOWN
// before the list is sized from the combo's height), picks and cancels by
// the mouse, the keys, owner-drawn combos, and painting with the parent's
// WM_CTLCOLOR answer.
#include "control_fixture.h"

#include <strings.h>

namespace {

// The combo's list: the top-level window of class ComboLBox.
HWND dropList() {
  // Stays 0 if no such window exists. The callback gets the address of this variable through its
  // LPARAM and returns TRUE to keep the enumeration going, so with several lists the last one
  // found would win; the tests here make one combo at a time.
  HWND found = 0;
  EnumWindows(
      [](HWND h, LPARAM p) -> BOOL {
        // Room enough for "ComboLBox" and its terminator.
        char cls[16];
        GetClassName(h, cls, sizeof cls);
        if (strcasecmp(cls, "ComboLBox") == 0) *reinterpret_cast<HWND *>(static_cast<uintptr_t>(p)) = h;
        return TRUE;
      },
      static_cast<LPARAM>(reinterpret_cast<uintptr_t>(&found)));
  return found;
}

}  // namespace

// Runs through the messages on one combo, so each expectation builds on the state the lines before
// it left: items are added, one is deleted, then the rest are searched and cleared.
TEST_F(ControlTest, ComboMessagesActOnItsList) {
  HWND combo = control("combo", "COMBOBOX", CBS_DROPDOWNLIST | CBS_HASSTRINGS | WS_VSCROLL, 10, 10, 120, 100, 5);
  ASSERT_NE(combo, 0);
  EXPECT_EQ(SendMessage(combo, CB_ADDSTRING, 0, ptr("one")), 0);
  EXPECT_EQ(SendMessage(combo, CB_ADDSTRING, 0, ptr("three")), 1);
  // Inserting at 1 pushes "three" to index 2, giving one, two, three.
  EXPECT_EQ(SendMessage(combo, CB_INSERTSTRING, 1, ptr("two")), 1);
  EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_EQ(SendMessage(combo, CB_SETCURSEL, 2, 0), 2);
  char buf[16];
  EXPECT_EQ(SendMessage(combo, CB_GETLBTEXTLEN, 2, 0), 5);
  EXPECT_EQ(SendMessage(combo, CB_GETLBTEXT, 2, ptr(buf)), 5);
  EXPECT_STREQ(buf, "three");
  EXPECT_EQ(SendMessage(combo, CB_SETITEMDATA, 0, 77), CB_OKAY);
  EXPECT_EQ(SendMessage(combo, CB_GETITEMDATA, 0, 0), 77);
  // The result is the number of items left. "two" and "three" move up to 0 and 1, and the selected
  // "three" goes from 2 to 1.
  EXPECT_EQ(SendMessage(combo, CB_DELETESTRING, 0, 0), 2);
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1) << "the selection moves with its item";
  EXPECT_EQ(SendMessage(combo, CB_SETCURSEL, 5, 0), CB_ERR);
  EXPECT_EQ(SendMessage(combo, CB_GETITEMHEIGHT, 0, 0), 16);
  // Index -1 asks for the height of the field instead of a list item.
  EXPECT_EQ(SendMessage(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 16);
  RECT r;
  GetWindowRect(combo, &r);
  // The height of 100 given at creation is not the window's: it measures the field's 16 plus 4
  // around it, and follows the field when that is set to 24.
  EXPECT_EQ(r.bottom - r.top, 16 + 4) << "the window is the field; the rest is the list's";
  EXPECT_EQ(SendMessage(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), 24), CB_OKAY);
  GetWindowRect(combo, &r);
  EXPECT_EQ(r.bottom - r.top, 24 + 4);
  // A prefix picks the first item it begins; without a match nothing changes.
  EXPECT_EQ(SendMessage(combo, CB_FINDSTRING, static_cast<WPARAM>(-1), ptr("T")), 0);
  // The search begins after the given index, so starting from 0 it passes over "two" and finds
  // "three". Starting from -1, as above, it begins with item 0. Case does not matter.
  EXPECT_EQ(SendMessage(combo, CB_SELECTSTRING, 0, ptr("t")), 1);
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(SendMessage(combo, WM_GETTEXT, sizeof buf, ptr(buf)), 5);
  EXPECT_STREQ(buf, "three");
  EXPECT_EQ(SendMessage(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), ptr("four")), CB_ERR);
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(SendMessage(combo, CB_RESETCONTENT, 0, 0), CB_OKAY);
  EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(control("simple", "COMBOBOX", CBS_SIMPLE, 10, 10, 120, 100, 6), 0) << "only the drop-down list form";
  EXPECT_EQ(control("drop", "COMBOBOX", CBS_DROPDOWN, 10, 10, 120, 100, 6), 0);
}

// Checks the order in which a drop happens. The parent is told first and may resize the combo in
// its answer; the new height then decides the list's size, while the combo's own window keeps the
// height of its field.
TEST_F(ControlTest, TheDropNotifiesBeforeTheListIsSized) {
  HWND combo = control("combo", "COMBOBOX", CBS_DROPDOWNLIST | CBS_HASSTRINGS, 10, 10, 120, 60, 5);
  for (const char *s : {"a", "b", "c"}) SendMessage(combo, CB_ADDSTRING, 0, ptr(s));
  w16h_Pump();
  // The list exists, hidden, from the combo's creation, so its handle can be fetched before the
  // drop and used in the parent's answer.
  HWND list = dropList();
  ASSERT_NE(list, 0);
  EXPECT_FALSE(IsWindowVisible(list));
  // The parent answers CBN_DROPDOWN as the choice peer does: it makes room
  // for the items plus one.
  bool listShownAtDrop = true;
  answer(parent_, WM_COMMAND, [&](HWND, UINT, WPARAM, LPARAM l) -> LRESULT {
    // Focus, selection and close notifications come through the same message and must not resize
    // the combo again.
    if (w16_CommandNotification(l) != CBN_DROPDOWN) return 0;
    listShownAtDrop = IsWindowVisible(list) != FALSE;
    LRESULT n = SendMessage(combo, CB_GETCOUNT, 0, 0), h = SendMessage(combo, CB_GETITEMHEIGHT, 0, 0);
    RECT r;
    GetWindowRect(combo, &r);
    // With three items of 16 the new height is 20 + 16 * 4 = 84. Taking off the field's 20 leaves
    // the 64 that the list is expected to have below.
    SetWindowPos(combo, 0, 0, 0, static_cast<INT16>(r.right - r.left), static_cast<INT16>(r.bottom - r.top + h * (n + 1)),
                 SWP_NOMOVE | SWP_NOZORDER);
    return 0;
  });
  record({WM_COMMAND});
  click(combo, 20, 5);
  EXPECT_EQ(take(), (Lines{"parent COMMAND 5 combo 3", "parent COMMAND 5 combo 7"})) << "focus, then the drop";
  // The flag starts as true, so false here also proves that the answer ran and saw the list still
  // hidden.
  EXPECT_FALSE(listShownAtDrop);
  EXPECT_TRUE(IsWindowVisible(list));
  EXPECT_EQ(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0), TRUE);
  RECT cr, lr;
  GetWindowRect(combo, &cr);
  GetWindowRect(list, &lr);
  EXPECT_EQ(cr.bottom - cr.top, 20) << "the combo itself keeps its height";
  EXPECT_EQ(lr.bottom - lr.top, 16 * 4) << "the list four item heights";
  EXPECT_EQ(lr.top, cr.bottom);
  EXPECT_EQ(lr.left, cr.left);
  // A release on the list's third item picks it.
  click(list, 10, 2 * 16 + 4);
  // The click at y 36 falls in the third row, which covers 32 to 47. The close, code 8, is
  // reported before the new selection, code 1.
  EXPECT_EQ(take(), (Lines{"parent COMMAND 5 combo 8", "parent COMMAND 5 combo 1"}));
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 2);
  EXPECT_FALSE(IsWindowVisible(list));
  EXPECT_EQ(GetCapture(), 0);
  // Dropped again and pressed outside: nothing changes.
  w16h_Advance(1000);
  click(combo, 20, 5);
  // Throws away the lines of the second drop, so the next check sees just the close.
  take();
  click(parent_, 300, 250);
  // A close without a selection change: code 8 comes, code 1 does not.
  EXPECT_EQ(take(), Lines{"parent COMMAND 5 combo 8"});
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0), FALSE);
}

TEST_F(ControlTest, ComboKeysChangeTheSelection) {
  HWND combo = control("combo", "COMBOBOX", CBS_DROPDOWNLIST | CBS_HASSTRINGS, 10, 10, 120, 80, 5);
  for (const char *s : {"a", "b", "c"}) SendMessage(combo, CB_ADDSTRING, 0, ptr(s));
  // The focus is set before recording, which keeps its notification out of the log.
  SetFocus(combo);
  w16h_Pump();
  record({WM_COMMAND});
  SendMessage(combo, CB_SETCURSEL, 0, 0);
  EXPECT_EQ(take(), Lines{}) << "a message tells nobody";
  w16h_Key(VK_DOWN, TRUE);
  w16h_Key(VK_DOWN, TRUE);
  w16h_Key(VK_DOWN, TRUE);
  w16h_Pump();
  // Three presses from item 0 reach 1 and 2; the third has nowhere to go and sends nothing.
  EXPECT_EQ(take(), (Lines{"parent COMMAND 5 combo 1", "parent COMMAND 5 combo 1"})) << "stops at the last";
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 2);
  w16h_Key(VK_F4, FALSE);
  w16h_Pump();
  EXPECT_EQ(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0), TRUE);
  w16h_Key(VK_UP, TRUE);
  w16h_Key(VK_ESCAPE, FALSE);
  w16h_Pump();
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 2) << "Escape undoes the dropped list's move";
  // Neither the move by the Up key nor its undoing is reported while the list is down; the log
  // holds the drop and the close alone.
  EXPECT_EQ(take(), (Lines{"parent COMMAND 5 combo 7", "parent COMMAND 5 combo 8"}));
}

TEST_F(ControlTest, OwnerDrawnCombosAskTheirParent) {
  // Both the recording and the answer must be in place before the combo exists, because it asks
  // for its measures while being created.
  record({WM_MEASUREITEM, WM_DRAWITEM, WM_DELETEITEM});
  answer(parent_, WM_MEASUREITEM, [](HWND, UINT, WPARAM, LPARAM l) -> LRESULT {
    auto *m = reinterpret_cast<MEASUREITEMSTRUCT *>(static_cast<uintptr_t>(l));
    // Item 0xFFFF stands for the field, logged as -1. Two different heights show that field and
    // list rows are kept apart.
    m->itemHeight = m->itemID == 0xFFFF ? 22 : 18;
    return TRUE;
  });
  HWND combo = control("combo", "COMBOBOX", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, 10, 10, 120, 80, 5);
  EXPECT_EQ(take(), (Lines{"parent MEASUREITEM 3 5 item -1 data 0", "parent MEASUREITEM 3 5 item 0 data 0"}));
  EXPECT_EQ(SendMessage(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 22);
  EXPECT_EQ(SendMessage(combo, CB_GETITEMHEIGHT, 0, 0), 18);
  // Without CBS_HASSTRINGS the combo takes the LPARAM as the item's data and not as a text, so
  // plain numbers can be passed and come back in the draw and delete messages.
  SendMessage(combo, CB_ADDSTRING, 0, 1111);
  SendMessage(combo, CB_ADDSTRING, 0, 2222);
  w16h_Pump();
  EXPECT_EQ(take(), Lines{"parent DRAWITEM 3 5 item -1 action 1 state 0 data 0"}) << "the empty field";
  SendMessage(combo, CB_SETCURSEL, 1, 0);
  w16h_Pump();
  EXPECT_EQ(take(), Lines{"parent DRAWITEM 3 5 item 1 action 1 state 0 data 2222"});
  SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
  w16h_Pump();
  Lines drawn = take();
  // Looks for one line among those drawn, so the test does not depend on how many rows are painted
  // or in which order.
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), "parent DRAWITEM 3 5 item 1 action 1 state 1 data 2222"), drawn.end())
      << "the list's items are the combo's";
  SendMessage(combo, CB_SHOWDROPDOWN, FALSE, 0);
  DestroyWindow(combo);
  // Each item is reported for deletion with its data, and the window named is the combo, although
  // its list holds the items.
  EXPECT_EQ(take(), (Lines{"parent DELETEITEM 3 5 item 0 combo data 1111", "parent DELETEITEM 3 5 item 1 combo data 2222"}));
  EXPECT_EQ(dropList(), 0) << "the list goes with the combo";
}

TEST_F(ControlTest, ComboPartsPaintWithTheParentsBrush) {
  paintControlsIn(0x00FF00);
  HWND combo = control("combo", "COMBOBOX", CBS_DROPDOWNLIST | CBS_HASSTRINGS, 10, 10, 120, 80, 5);
  SendMessage(combo, CB_ADDSTRING, 0, ptr("x"));
  SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
  w16h_Pump();
  EXPECT_EQ(w16h_WindowPixel(combo, 60, 10), 0x00FF00u) << "the field";
  EXPECT_EQ(w16h_WindowPixel(combo, 106, 3), 0xC0C0C0u) << "the drop button";
  // y 30 lies below the single row of 16, where the list shows its bare background.
  EXPECT_EQ(w16h_WindowPixel(dropList(), 60, 30), 0x00FF00u) << "the list";
  SendMessage(combo, CB_SHOWDROPDOWN, FALSE, 0);
}

// The scroll-bar styles a combo is made with are its list's: the combo
// shows its field and drop button across its whole width, and no bar.
TEST_F(ControlTest, AComboGivesItsScrollBarStylesToItsList) {
  paintControlsIn(0x00FF00);
  HWND combo = control("combo", "COMBOBOX", CBS_DROPDOWNLIST | CBS_HASSTRINGS | WS_VSCROLL, 10, 10, 120, 80, 5);
  SendMessage(combo, CB_ADDSTRING, 0, ptr("x"));
  w16h_Pump();
  // The style bits are gone from the combo itself; further down the list is found to have them.
  EXPECT_EQ(static_cast<DWORD>(GetWindowLong(combo, GWL_STYLE)) & (WS_VSCROLL | WS_HSCROLL), 0u);
  RECT client, outer;
  GetClientRect(combo, &client);
  GetWindowRect(combo, &outer);
  EXPECT_EQ(client.right, outer.right - outer.left) << "no bar beside the drop button";
  EXPECT_EQ(w16h_WindowPixel(combo, 106, 3), 0xC0C0C0u) << "the drop button at the right edge";
  SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
  w16h_Pump();
  EXPECT_NE(static_cast<DWORD>(GetWindowLong(dropList(), GWL_STYLE)) & WS_VSCROLL, 0u) << "the list has the bar";
  SendMessage(combo, CB_SHOWDROPDOWN, FALSE, 0);
}

TEST_F(ControlTest, ADroppedListScrollsByItsBarAndStaysOpen) {
  // 20 for the field, four rows of 16 and 2 to spare; the 30 items overflow that, so the bar has
  // something to scroll.
  HWND combo = control("combo", "COMBOBOX", CBS_DROPDOWNLIST | CBS_HASSTRINGS | WS_VSCROLL, 10, 10, 120, 20 + 4 * 16 + 2, 5);
  // The temporary string dies when the statement ends, so this relies on the combo keeping a copy
  // of the text.
  for (int i = 0; i < 30; ++i) SendMessage(combo, CB_ADDSTRING, 0, ptr(std::to_string(i).c_str()));
  w16h_Pump();
  click(combo, 20, 5);
  HWND list = dropList();
  ASSERT_TRUE(IsWindowVisible(list));
  EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 0);
  // The button stays down on the bar's arrow, so the pump lets the line scroll happen before the
  // release ends it.
  ASSERT_TRUE(w16h_PressScrollBar(list, SB_VERT, SB_LINEDOWN));
  w16h_Pump();
  w16h_Release(W16_BUTTON_LEFT);
  w16h_Pump();
  EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 1) << "scrolled a line";
  EXPECT_EQ(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0), TRUE) << "still open";
  // The bar needs the mouse while it is pressed. The list must have the capture back afterwards,
  // or it would miss a later press outside that should close it.
  EXPECT_EQ(GetCapture(), list) << "the capture came back";
  record({WM_COMMAND});
  click(list, 10, 4);
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1) << "the top row is item 1 now";
  EXPECT_EQ(take(), (Lines{"parent COMMAND 5 combo 8", "parent COMMAND 5 combo 1"}));
}
