// The harness over the controls: each control's state read through its
// own messages, and controls at the sizes users reach.
#include "control_fixture.h"

namespace {

// The string is cut by the returned count, not by a terminator, so each comparison made through
// this helper also checks that count. A count of 0 gives an empty string.
std::string state(HWND h) {
  char buf[128];
  INT16 n = w16h_ControlState(h, buf, sizeof buf);
  return std::string(buf, static_cast<size_t>(n));
}

}  // namespace

TEST_F(ControlTest, TheHarnessReadsEachControlsState) {
  HWND edit = control("edit", "EDIT", ES_AUTOHSCROLL, 10, 10, 100, 24, 1, "hello");
  // MAKELONG puts the start in the low word and the end in the high word, so characters 1 and 2 of
  // "hello" are selected and the state reads "sel 1,3".
  SendMessage(edit, EM_SETSEL, 0, MAKELONG(1, 3));
  HWND check = control("check", "BUTTON", BS_CHECKBOX, 10, 40, 100, 20, 2, "c");
  SendMessage(check, BM_SETCHECK, 1, 0);
  HWND list = control("list", "LISTBOX", LBS_MULTIPLESEL | LBS_NOINTEGRALHEIGHT, 10, 70, 100, 50, 3);
  for (const char *s : {"a", "b", "c"}) SendMessage(list, LB_ADDSTRING, 0, ptr(s));
  // Items 0 and 2 are selected and item 1 is left out, so the state has to list separate indexes
  // and not a range.
  SendMessage(list, LB_SETSEL, TRUE, 0);
  SendMessage(list, LB_SETSEL, TRUE, 2);
  HWND single = control("single", "LISTBOX", LBS_NOINTEGRALHEIGHT, 120, 70, 100, 50, 4);
  SendMessage(single, LB_ADDSTRING, 0, ptr("x"));
  HWND combo = control("combo", "COMBOBOX", CBS_DROPDOWNLIST | CBS_HASSTRINGS, 120, 10, 100, 80, 5);
  SendMessage(combo, CB_ADDSTRING, 0, ptr("x"));
  SendMessage(combo, CB_SETCURSEL, 0, 0);
  HWND bar = control("bar", "SCROLLBAR", SBS_HORZ, 10, 130, 100, 16, 6);
  // The range starts below zero so that the state must print signed values.
  SetScrollRange(bar, SB_CTL, -5, 5, FALSE);
  SetScrollPos(bar, SB_CTL, 2, FALSE);
  // The single-selection list has an item but no selection, so it reports cur -1 and has no "sel"
  // part. The parent is not a control and must give an empty state.
  struct Case {
    HWND h;
    const char *state;
  } cases[] = {
      {edit, "EDIT text \"hello\" sel 1,3"},
      {check, "BUTTON check 1 state 1"},
      {list, "LISTBOX count 3 cur -1 top 0 sel 0,2"},
      {single, "LISTBOX count 1 cur -1 top 0"},
      {combo, "COMBOBOX count 1 cur 0 dropped 0"},
      {bar, "SCROLLBAR pos 2 range -5,5"},
      {parent_, ""},
  };
  for (const Case &c : cases) EXPECT_EQ(state(c.h), c.state);
  // Six bytes hold five characters and the terminator. The returned count is what was stored, 5,
  // not the length of the full state.
  char tiny[6];
  EXPECT_EQ(w16h_ControlState(edit, tiny, sizeof tiny), 5);
  EXPECT_STREQ(tiny, "EDIT ");
}

// Both halves press on 16-bit limits. 60000 is above 32767, so a text position or width held as a
// signed 16-bit number would turn negative, while list indexes really do end at 32767.
TEST_F(ControlTest, ControlsAtTheSizesUsersReach) {
  // A 60 KB line: a click at its far end and typing there.
  std::string line(60000, 'i');
  HWND edit = control("edit", "EDIT", ES_AUTOHSCROLL, 10, 10, 200, 24, 1, line.c_str());
  SendMessage(edit, EM_SETSEL, 0, MAKELONG(60000, 60000));
  w16h_Pump();
  // The click lands 2 pixels from the right edge. It can give position 60000 only if setting the
  // selection has already scrolled the line's end into view.
  click(edit, 198, 5);
  EXPECT_EQ(selection(edit), std::make_pair(60000, 60000)) << "the view shows the end";
  RECT shown{0, 0, 200, 16};
  // The rectangle starts in the control's own coordinates and is moved to the control's place on
  // the screen before the black pixels in it are counted.
  POINT o = screen(edit, 0, 0);
  OffsetRect(&shown, o.x, o.y);
  EXPECT_GT(w16_CountPixels(0, &shown, 0x000000), 200u) << "the line's end is drawn, not lost past 16 bits";
  w16h_Type("z");
  w16h_Pump();
  EXPECT_EQ(SendMessage(edit, WM_GETTEXTLENGTH, 0, 0), 60001);
  // A list holds as many items as its 16-bit indexes reach.
  HWND list = control("list", "LISTBOX", WS_VSCROLL | LBS_NOINTEGRALHEIGHT, 10, 40, 200, 160, 2);
  // The loop adds 32767 items, with indexes 0 to 0x7FFE. The next add must fail with LB_ERRSPACE.
  for (int i = 0; i < 0x7FFF; ++i) SendMessage(list, LB_ADDSTRING, 0, ptr("row"));
  EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 0x7FFF);
  EXPECT_EQ(SendMessage(list, LB_ADDSTRING, 0, ptr("one too many")), LB_ERRSPACE);
  EXPECT_EQ(SendMessage(list, LB_SETCURSEL, 0x7FFE, 0), 0x7FFE);
  // The list is 160 pixels high and its rows are 16, so ten rows fit and the last page starts at
  // 32767 - 10 = 32757.
  EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 0x7FFF - 10);
  // Keys go to the window with the focus, so the list needs it before Home is sent.
  SetFocus(list);
  w16h_Key(VK_HOME, TRUE);
  w16h_Pump();
  EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 0);
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 0);
}

TEST_F(ControlTest, EveryControlKeepsItsFontAndText) {
  LOGFONT lf{};
  lf.lfHeight = 20;
  // One font serves each control below. WM_SETFONT does not hand over ownership, so the test
  // deletes the font itself, after the controls that use it are destroyed.
  HFONT font = CreateFontIndirect(&lf);
  struct Case {
    const char *cls;
    DWORD style;
  } cases[] = {{"EDIT", ES_AUTOHSCROLL}, {"BUTTON", BS_PUSHBUTTON}, {"BUTTON", BS_CHECKBOX},
               {"LISTBOX", LBS_NOINTEGRALHEIGHT}, {"COMBOBOX", CBS_DROPDOWNLIST | CBS_HASSTRINGS},
               {"SCROLLBAR", SBS_HORZ}};
  for (const Case &c : cases) {
    HWND h = control("c", c.cls, c.style, 10, 10, 150, 80, 1);
    ASSERT_NE(h, 0) << c.cls;
    EXPECT_EQ(SendMessage(h, WM_GETFONT, 0, 0), 0) << "the system font at first: " << c.cls;
    SendMessage(h, WM_SETFONT, font, TRUE);
    EXPECT_EQ(SendMessage(h, WM_GETFONT, 0, 0), font) << c.cls;
    w16h_Pump();
    // A drop-down list takes a text only if one of its items has it, so the item is added before
    // WM_SETTEXT. The "none such" check further down shows the refusal.
    if (std::string(c.cls) == "COMBOBOX") SendMessage(h, CB_ADDSTRING, 0, ptr("Label"));
    EXPECT_TRUE(SendMessage(h, WM_SETTEXT, 0, ptr("Label"))) << c.cls;
    EXPECT_EQ(SendMessage(h, WM_GETTEXTLENGTH, 0, 0), 5) << c.cls;
    EXPECT_EQ(text(h), "Label") << c.cls;
    DestroyWindow(h);
  }
  HWND list = control("list", "LISTBOX", LBS_NOINTEGRALHEIGHT, 10, 10, 150, 80, 1);
  SendMessage(list, WM_SETFONT, font, FALSE);
  // The row height comes from the font that was really chosen, 23 pixels, not from the 20 asked
  // for in lfHeight.
  EXPECT_EQ(SendMessage(list, LB_GETITEMHEIGHT, 0, 0), 23) << "a list's items are as high as its font";
  DestroyWindow(list);
  HWND combo = control("combo", "COMBOBOX", CBS_DROPDOWNLIST | CBS_HASSTRINGS, 10, 10, 150, 80, 1);
  EXPECT_EQ(SendMessage(combo, WM_SETTEXT, 0, ptr("none such")), CB_ERR) << "a drop-down list shows only its items";
  EXPECT_EQ(text(combo), "");
  DestroyWindow(combo);
  DeleteObject(font);
  // Control message numbers overlap between classes, so the class picks the name: 0x0400 is
  // EM_GETSEL for an edit and BM_GETCHECK for a button. The class is matched without regard to
  // case, and a number with no name gives null.
  EXPECT_STREQ(w16_ControlMessageName("edit", 0x0400), "EM_GETSEL");
  EXPECT_STREQ(w16_ControlMessageName("BUTTON", 0x0400), "BM_GETCHECK");
  EXPECT_STREQ(w16_ControlMessageName("LISTBOX", 0x0404), nullptr);
}

// For each case the parent destroys the control while the control is still inside its own input
// handling. The rest of the input then runs against a window that is gone, and no capture or timer
// may be left behind.
TEST_F(ControlTest, AParentMayDestroyAControlInItsNotification) {
  struct Case {
    const char *cls;
    DWORD style;
    UINT code;
    int nth;  // the notification of that code that destroys
    std::function<void(HWND)> act;
  } cases[] = {
      {"BUTTON", BS_PUSHBUTTON, BN_CLICKED, 1, [](HWND h) { click(h, 5, 5); }},
      {"LISTBOX", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, LBN_SELCHANGE, 1, [](HWND h) { click(h, 5, 5); }},
      {"LISTBOX", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, LBN_DBLCLK, 1, [](HWND h) { click(h, 5, 5); click(h, 5, 5); }},
      {"LISTBOX", LBS_NOTIFY | LBS_MULTIPLESEL | LBS_NOINTEGRALHEIGHT, LBN_SELCHANGE, 2,
       [](HWND h) { click(h, 5, 5); click(h, 5, 5); }},  // the double click's toggle, before LBN_DBLCLK
      {"EDIT", ES_AUTOHSCROLL, EN_CHANGE, 1, [](HWND h) { SetFocus(h); w16h_Type("ab"); w16h_Pump(); }},
      {"COMBOBOX", CBS_DROPDOWNLIST | CBS_HASSTRINGS, CBN_DROPDOWN, 1, [](HWND h) { click(h, 5, 5); }},
      {"SCROLLBAR", SBS_VERT, SB_LINEDOWN, 1, [](HWND h) {
         // The bar dies at the first SB_LINEDOWN with the button still down. Advancing the clock
         // before the release gives a leftover repeat timer the chance to fire.
         w16h_PressScrollBar(h, SB_CTL, SB_LINEDOWN);
         w16h_Pump();
         w16h_Advance(1000);
         w16h_Pump();
         w16h_Release(W16_BUTTON_LEFT);
         w16h_Pump();
       }},
  };
  for (const Case &c : cases) {
    HWND h = control("victim", c.cls, c.style, 10, 10, 100, 60, 9);
    ASSERT_NE(h, 0) << c.cls;
    // Clicks need items to select, and the scroll bar needs a range to move in.
    for (const char *s : {"a", "b", "c"}) {
      if (std::string(c.cls) == "LISTBOX") SendMessage(h, LB_ADDSTRING, 0, ptr(s));
      if (std::string(c.cls) == "COMBOBOX") SendMessage(h, CB_ADDSTRING, 0, ptr(s));
    }
    if (std::string(c.cls) == "SCROLLBAR") SetScrollRange(h, SB_CTL, 0, 10, FALSE);
    w16h_Pump();
    UINT code = c.code;
    bool scroll = std::string(c.cls) == "SCROLLBAR";
    int seen = 0, nth = c.nth;
    answer(parent_, scroll ? WM_VSCROLL : WM_COMMAND, [h, code, scroll, nth, &seen](HWND, UINT, WPARAM w, LPARAM l) -> LRESULT {
      // WM_VSCROLL carries its code in wParam, WM_COMMAND in the packed lParam. The counter rises
      // only on a matching code, so with nth 2 the first toggle passes and the second destroys the
      // list.
      if ((scroll ? w : w16_CommandNotification(l)) == code && ++seen == nth && IsWindow(h)) DestroyWindow(h);
      return 0;
    });
    c.act(h);
    EXPECT_FALSE(IsWindow(h)) << c.cls << " " << code;
    // The handler above holds a reference to seen, which ends with this turn of the loop, so it
    // must be replaced before then.
    answer(parent_, scroll ? WM_VSCROLL : WM_COMMAND, [](HWND hw, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      return DefWindowProc(hw, m, w, l);
    });
    w16h_Advance(1000);
    w16h_Pump();
    EXPECT_EQ(GetCapture(), 0) << c.cls;
  }
  EXPECT_EQ(w16h_LiveTimers(), 0u);
}
