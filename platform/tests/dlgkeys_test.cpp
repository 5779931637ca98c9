// The dialog keyboard: Tab and Shift+Tab, arrows in groups, Enter and
// Escape, what WM_GETDLGCODE changes, WM_NEXTDLGCTL, the default id, and
// mnemonics, through a modeless dialog whose messages go to
// IsDialogMessage as a program's loop hands them.
#include "dialog_fixture.h"

#include "win16/msgbox.h"

namespace {

// Tests the dialog keyboard on the modeless dialog #110, shown and active. A test sets the focus,
// sends keys through the harness, lets pumpDialog hand the messages to the dialog, and then
// compares the focused control, the commands recorded and the buttons' look. Commands do not end
// the dialog here, so one dialog serves many steps. Since state carries over from step to step,
// the tests clear commands and set the focus before each case that depends on them.
class DialogKeys : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    endOnCommand = false;
    dialog = modeless("#110");
    ASSERT_NE(dialog, 0);
    ShowWindow(dialog, SW_SHOWNORMAL);
    pumpDialog(dialog);
  }
  void TearDown() override {
    DestroyWindow(dialog);
    DialogTest::TearDown();
  }
  // The modifiers go down before the key and come up after it in the reverse order. The keys only
  // queue messages; the pump at the end lets the dialog act on them, so a test can look at the
  // result as soon as this returns.
  void key(UINT vk, UINT modifiers = 0) {
    if (modifiers & W16H_SHIFT) w16h_KeyDown(VK_SHIFT, FALSE);
    if (modifiers & W16H_ALT) w16h_KeyDown(VK_MENU, FALSE);
    w16h_Key(vk, vk >= VK_PRIOR && vk <= VK_DOWN);
    if (modifiers & W16H_ALT) w16h_KeyUp(VK_MENU, FALSE);
    if (modifiers & W16H_SHIFT) w16h_KeyUp(VK_SHIFT, FALSE);
    pumpDialog(dialog);
  }
  // Answers 0 when the focus is outside the dialog, so that the id of a foreign window is not
  // mistaken for one of its controls.
  INT16 focus() const { return IsChild(dialog, GetFocus()) ? GetDlgCtrlID(GetFocus()) : 0; }
  HWND item(INT16 id) const { return GetDlgItem(dialog, id); }
  // The low four bits of a button's style hold its kind, which is where the default look shows.
  UINT buttonStyle(INT16 id) const { return static_cast<UINT>(GetWindowLong(item(id), GWL_STYLE) & 0x0F); }
  // With TRUE as lParam, wParam is the window to focus rather than a direction. Going through the
  // dialog and not through SetFocus also updates the default button's look and selects an edit's
  // text.
  void focusOn(INT16 id) { SendMessage(dialog, WM_NEXTDLGCTL, item(id), TRUE); }

  HWND dialog = 0;
};

TEST_F(DialogKeys, TabAndShiftTabVisitTheTabStopsThatAreShownAndEnabled) {
  EXPECT_EQ(focus(), 201) << "activation gave the first tab stop the focus";
  // The text gives the last check something to select: the start, 0, is in the low word and the
  // end, 5, in the high one.
  SetDlgItemText(dialog, 201, "hello");
  struct Step {
    UINT modifiers;
    INT16 focus;
  } steps[] = {{0, 211}, {0, 220}, {0, 240}, {0, 1}, {0, 2}, {0, 201},  // 230 disabled, 231 hidden
               {W16H_SHIFT, 2}, {W16H_SHIFT, 1}, {W16H_SHIFT, 240}, {W16H_SHIFT, 220}, {W16H_SHIFT, 211},
               {W16H_SHIFT, 201}};
  for (const Step &s : steps) {
    key(VK_TAB, s.modifiers);
    EXPECT_EQ(focus(), s.focus) << (s.modifiers != 0 ? "Shift+Tab" : "Tab") << " to " << s.focus;
  }
  EXPECT_EQ(SendDlgItemMessage(dialog, 201, EM_GETSEL, 0, 0), MAKELONG(0, 5)) << "tabbed into: all selected";
  EXPECT_TRUE(commands.empty()) << "moving presses nothing";
}

TEST_F(DialogKeys, AFocusedPushButtonLooksTheDefaultWhileItHasTheFocus) {
  EXPECT_EQ(buttonStyle(1), static_cast<UINT>(BS_DEFPUSHBUTTON));
  focusOn(240);
  EXPECT_EQ(buttonStyle(240), static_cast<UINT>(BS_DEFPUSHBUTTON));
  EXPECT_EQ(buttonStyle(1), static_cast<UINT>(BS_PUSHBUTTON));
  // A check box cannot look like the default, so the look goes back to the button of the default
  // id.
  focusOn(220);
  EXPECT_EQ(buttonStyle(240), static_cast<UINT>(BS_PUSHBUTTON));
  EXPECT_EQ(buttonStyle(1), static_cast<UINT>(BS_DEFPUSHBUTTON));
}

// The group is a ring of 211, 212 and 213: Down from 213 comes to 211, and Up from 211 goes back
// to 213. Each arrival checks the button reached, unchecks the others and sends one command.
TEST_F(DialogKeys, ArrowsMoveWithinTheGroupAndPressTheRadioButtonsTheyReach) {
  focusOn(211);
  struct Step {
    UINT vk;
    INT16 focus;
    INT16 checked;  // the radio button checked after it (0: no radio group)
  } steps[] = {{VK_DOWN, 212, 212}, {VK_RIGHT, 213, 213}, {VK_DOWN, 211, 211}, {VK_UP, 213, 213}, {VK_LEFT, 212, 212}};
  for (const Step &s : steps) {
    key(s.vk);
    EXPECT_EQ(focus(), s.focus);
    for (INT16 id : {211, 212, 213}) EXPECT_EQ(IsDlgButtonChecked(dialog, id), id == s.checked ? 1u : 0u) << id;
  }
  EXPECT_EQ(commands, (std::vector<WPARAM>{212, 213, 211, 213, 212})) << "each reached radio button clicked";
  focusOn(220);
  key(VK_DOWN);
  EXPECT_EQ(focus(), 240) << "past the disabled and the hidden button";
  key(VK_DOWN);
  EXPECT_EQ(focus(), 220) << "the group ends before OK, which starts the next";
  focusOn(201);
  key(VK_DOWN);
  EXPECT_EQ(focus(), 201) << "an edit wants its arrows";
}

TEST_F(DialogKeys, EnterPressesTheDefaultAndEscapeCancelsUnlessTheirButtonIsDisabled) {
  struct Case {
    const char *what;
    INT16 focus;
    UINT vk;
    WPARAM command;  // 0: none, a beep
    std::function<void(HWND)> before;
  } cases[] = {
      {"Enter in the edit", 201, VK_RETURN, IDOK, nullptr},
      {"Enter on a check box", 220, VK_RETURN, IDOK, nullptr},
      {"Enter on a focused push button", 240, VK_RETURN, 240, nullptr},
      {"Escape", 201, VK_ESCAPE, IDCANCEL, nullptr},
      {"Enter with OK disabled", 201, VK_RETURN, 0, [](HWND d) { EnableWindow(GetDlgItem(d, IDOK), FALSE); }},
      {"Escape with Cancel disabled", 201, VK_ESCAPE, 0, [](HWND d) { EnableWindow(GetDlgItem(d, IDCANCEL), FALSE); }},
      {"Enter after DM_SETDEFID", 201, VK_RETURN, 240, [](HWND d) { SendMessage(d, DM_SETDEFID, 240, 0); }},
  };
  for (const Case &c : cases) {
    // A case may disable a button or move the default id, and that would last into the next one,
    // so each starts from the same state.
    EnableWindow(item(IDOK), TRUE);
    EnableWindow(item(IDCANCEL), TRUE);
    SendMessage(dialog, DM_SETDEFID, IDOK, 0);
    if (c.before) c.before(dialog);
    focusOn(c.focus);
    commands.clear();
    // The beep record counts over the whole program, so only the difference made by this key is
    // compared.
    DWORD beeps = w16_BeepRecord().calls;
    key(c.vk);
    EXPECT_EQ(commands, c.command != 0 ? std::vector<WPARAM>{c.command} : std::vector<WPARAM>{}) << c.what;
    EXPECT_EQ(w16_BeepRecord().calls, beeps + (c.command == 0 ? 1 : 0)) << c.what;
  }
}

TEST_F(DialogKeys, TheDefaultIdMovesTheDefaultLook) {
  EXPECT_EQ(SendMessage(dialog, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
  EXPECT_TRUE(SendMessage(dialog, DM_SETDEFID, 240, 0));
  EXPECT_EQ(SendMessage(dialog, DM_GETDEFID, 0, 0), MAKELONG(240, DC_HASDEFID));
  EXPECT_EQ(buttonStyle(240), static_cast<UINT>(BS_DEFPUSHBUTTON));
  EXPECT_EQ(buttonStyle(1), static_cast<UINT>(BS_PUSHBUTTON));
  // The id 0 takes the default away: the answer becomes a plain 0, without the DC_HASDEFID flag in
  // its high word.
  SendMessage(dialog, DM_SETDEFID, 0, 0);
  EXPECT_EQ(SendMessage(dialog, DM_GETDEFID, 0, 0), 0) << "no default id";
  EXPECT_EQ(buttonStyle(240), static_cast<UINT>(BS_PUSHBUTTON));
}

// An edit of the dialog answering WM_GETDLGCODE as a test says.
WNDPROC g_editProc = nullptr;
UINT g_editCode = 0;
// Counts the Tab key presses that reached the edit itself, as opposed to those the dialog used to
// move the focus.
UINT g_editTabs = 0;

// Stands in front of the edit's own procedure. WM_GETDLGCODE carries the message in question, or
// null when the question is a general one. Only for a Tab is the test's code given; other
// questions go on to the edit, which keeps its usual behaviour.
LRESULT wantingEdit(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_GETDLGCODE) {
    const MSG *msg = reinterpret_cast<const MSG *>(static_cast<uintptr_t>(l));
    if (msg != nullptr && msg->wParam == VK_TAB) return g_editCode;
  }
  if (m == WM_KEYDOWN && w == VK_TAB) ++g_editTabs;
  return CallWindowProc(g_editProc, h, m, w, l);
}

TEST_F(DialogKeys, WhatAControlAnswersToWmGetDlgCodeKeepsItsKeys) {
  // The old procedure is kept because wantingEdit passes messages on to it, and because it is put
  // back at the end, before the dialog is destroyed.
  g_editProc = reinterpret_cast<WNDPROC>(SetWindowLong(item(201), GWL_WNDPROC,
                                                       static_cast<LONG>(reinterpret_cast<uintptr_t>(&wantingEdit))));
  struct Case {
    UINT code;  // the edit's answer for Tab
    INT16 focus;
    UINT tabsSeen;
  } cases[] = {{DLGC_WANTALLKEYS, 201, 1}, {DLGC_WANTTAB, 201, 1}, {0, 211, 0}};
  for (const Case &c : cases) {
    focusOn(201);
    g_editCode = c.code;
    g_editTabs = 0;
    key(VK_TAB);
    EXPECT_EQ(focus(), c.focus) << c.code;
    EXPECT_EQ(g_editTabs, c.tabsSeen) << c.code;
  }
  SetWindowLong(item(201), GWL_WNDPROC, static_cast<LONG>(reinterpret_cast<uintptr_t>(g_editProc)));
}

// The same keys are typed with and without the style. With it, Enter adds a line and the text is
// "a\r\nb". Without it, Enter presses OK, which gives one command, and the text is "ab".
TEST_F(DialogKeys, AMultiLineEditTakesEnterOnlyWithWantReturn) {
  for (DWORD wantReturn : std::vector<DWORD>{0, ES_WANTRETURN}) {
    TemplateWriter t;
    t.dialog(WS_POPUP | WS_VISIBLE, 0, 0, 120, 60, "Notes", 2)
        .control(50, ES_MULTILINE | ES_AUTOVSCROLL | WS_TABSTOP | wantReturn, 0x81, "", 0, 0, 100, 30)
        .control(IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 0x80, "OK", 0, 40);
    HWND notes = CreateDialogIndirect(module, t.bytes().data(), owner, dialogProc);
    ASSERT_NE(notes, 0);
    pumpDialog(notes);
    commands.clear();
    w16h_Type("a");
    w16h_Key(VK_RETURN, FALSE);
    w16h_Type("b");
    pumpDialog(notes);
    char text[16] = "";
    GetDlgItemText(notes, 50, text, sizeof text);
    EXPECT_STREQ(text, wantReturn != 0 ? "a\r\nb" : "ab");
    EXPECT_EQ(commands.size(), wantReturn != 0 ? 0u : 1u);
    w16h_Key(VK_TAB, FALSE);
    pumpDialog(notes);
    EXPECT_EQ(GetFocus(), GetDlgItem(notes, IDOK)) << "Tab still leaves it";
    DestroyWindow(notes);
  }
}

// While lParam is 0, wParam is a direction: 0 moves to the next tab stop and any other value to
// the previous one. So from 201 a wParam of 1 wraps round to Cancel, 2.
TEST_F(DialogKeys, NextDialogControlMovesTheFocusAsTheKeyboardDoes) {
  struct Case {
    INT16 from;
    WPARAM wParam;
    LPARAM lParam;
    INT16 to;
  } cases[] = {{201, 0, 0, 211}, {201, 1, 0, 2}, {211, 0, 0, 220}, {1, 0, 0, 2}, {2, 0, 0, 201}};
  for (const Case &c : cases) {
    focusOn(c.from);
    SendMessage(dialog, WM_NEXTDLGCTL, c.wParam, c.lParam);
    EXPECT_EQ(focus(), c.to) << "from " << c.from << " wParam " << c.wParam;
  }
  SetDlgItemText(dialog, 201, "abc");
  SendMessage(dialog, WM_NEXTDLGCTL, item(201), TRUE);
  EXPECT_EQ(focus(), 201);
  EXPECT_EQ(SendDlgItemMessage(dialog, 201, EM_GETSEL, 0, 0), MAKELONG(0, 3));
}

TEST_F(DialogKeys, MnemonicsFocusTheLabelledControlOrPressTheButton) {
  struct Case {
    const char *what;
    INT16 from;       // the focus before
    const char *typed;
    UINT modifiers;
    INT16 focus;      // after
    std::vector<WPARAM> commands;
  } cases[] = {
      {"a label hands the focus on", 240, "n", 0, 201, {}},
      {"a check box is pressed", 240, "l", 0, 220, {220}},
      {"a push button is pressed", 220, "A", 0, 240, {240}},
      {"Alt reaches a radio button from the edit", 201, "g", W16H_ALT, 212, {212}},
      {"an edit keeps its characters", 201, "b", 0, 201, {}},
      {"a letter nobody has", 240, "z", 0, 240, {}},
  };
  for (const Case &c : cases) {
    focusOn(c.from);
    commands.clear();
    if (c.modifiers & W16H_ALT) {
      // With Alt the harness needs a virtual key, and for a letter that is its capital: "g" is
      // sent as 'G'.
      key(static_cast<UINT>(std::toupper(c.typed[0])), W16H_ALT);
    } else {
      w16h_Type(c.typed);
      pumpDialog(dialog);
    }
    EXPECT_EQ(focus(), c.focus) << c.what;
    EXPECT_EQ(commands, c.commands) << c.what;
  }
  EXPECT_EQ(IsDlgButtonChecked(dialog, 212), 1u);
  char text[8] = "";
  GetDlgItemText(dialog, 201, text, sizeof text);
  // Only the "b" is in the edit. The "n" that brought the focus there and the Alt+G typed from it
  // left no character.
  EXPECT_STREQ(text, "b");
}

// A doubled ampersand is a literal one, so "Fish && &Chips" has the mnemonic C and "&&Peas" has
// none. Were SS_NOPREFIX ignored, "&Cod" would claim the "c" first and hand the focus to the edit
// after it.
TEST_F(DialogKeys, AnAmpersandPairAndANoPrefixStaticMarkNoMnemonic) {
  TemplateWriter t;
  t.dialog(WS_POPUP | WS_VISIBLE, 0, 0, 120, 60, "Prefixes", 4)
      .control(60, SS_NOPREFIX, 0x82, "&Cod", 0, 0)
      .control(61, WS_TABSTOP, 0x81, "", 0, 12)
      .control(62, WS_TABSTOP, 0x80, "Fish && &Chips", 0, 24)
      .control(63, WS_TABSTOP, 0x80, "&&Peas", 0, 36);
  HWND d = CreateDialogIndirect(module, t.bytes().data(), owner, dialogProc);
  ASSERT_NE(d, 0);
  // The focus starts on a button, because an edit would keep the typed character. It is put back
  // after each letter, since "c" moves it to 62.
  SetFocus(GetDlgItem(d, 63));
  for (const char *typed : {"c", "&", "p"}) {
    commands.clear();
    w16h_Type(typed);
    pumpDialog(d);
    EXPECT_EQ(commands, std::string(typed) == "c" ? std::vector<WPARAM>{62} : std::vector<WPARAM>{}) << typed;
    SetFocus(GetDlgItem(d, 63));
  }
  DestroyWindow(d);
}

// The calls are made while the table is built, and the loop only compares the windows they gave.
// Searches wrap at both ends, skip what cannot take the focus, and answer 0 when there is nothing
// to find or the starting window is not of the dialog.
TEST_F(DialogKeys, TabStopsAndGroupsAtTheirEdges) {
  HWND empty = modeless("#140");
  TemplateWriter t;
  t.dialog(WS_POPUP, 0, 0, 80, 40, "One stop", 2).control(70, 0, 0x82, "label").control(71, WS_TABSTOP, 0x80, "Only", 0, 12);
  HWND single = CreateDialogIndirect(module, t.bytes().data(), owner, dialogProc);
  ASSERT_NE(single, 0);
  struct Case {
    const char *what;
    HWND got;
    HWND want;
  } cases[] = {
      {"next from nothing", GetNextDlgTabItem(dialog, 0, FALSE), item(201)},
      {"previous from nothing", GetNextDlgTabItem(dialog, 0, TRUE), item(IDCANCEL)},
      {"previous wraps", GetNextDlgTabItem(dialog, item(201), TRUE), item(IDCANCEL)},
      {"from a control that is no tab stop", GetNextDlgTabItem(dialog, item(212), FALSE), item(220)},
      {"a window not of the dialog", GetNextDlgTabItem(dialog, owner, FALSE), 0},
      {"a dialog without controls", GetNextDlgTabItem(empty, 0, FALSE), 0},
      {"the only tab stop is its own next", GetNextDlgTabItem(single, GetDlgItem(single, 71), FALSE),
       GetDlgItem(single, 71)},
      {"group: next wraps to the group's first", GetNextDlgGroupItem(dialog, item(213), FALSE), item(211)},
      {"group: the first group holds the label and the edit", GetNextDlgGroupItem(dialog, item(200), FALSE),
       item(201)},
      {"group: from nothing, the first child's", GetNextDlgGroupItem(dialog, 0, TRUE), item(201)},
      {"group: the last group holds OK and Cancel", GetNextDlgGroupItem(dialog, item(2), FALSE), item(1)},
      {"group: none for an empty dialog", GetNextDlgGroupItem(empty, 0, FALSE), 0},
  };
  for (const Case &c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  DestroyWindow(single);
  DestroyWindow(empty);
}

}  // namespace
