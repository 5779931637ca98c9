// Dialogs made from templates: dialog units against a model of the
// conversion, the dialog class and DefDlgProc, WM_INITDIALOG and its focus
// rule, the modal loop (EndDialog, nesting, WM_ENTERIDLE, the message
// filter), and templates that are refused leaving nothing behind.
#include "cvtest/command.h"
#include "cvtest/needs.h"
#include "dialog_fixture.h"

#include "win16/gdifont.h"
#include "win16/hook.h"
#include "win16/menu.h"
#include "win16/msgbox.h"

#include <cstdio>
#include <sstream>

namespace {

bool havePython() { return std::system("python3 --version >/dev/null 2>&1") == 0; }

// The order left, top, right, bottom and the single spaces have to match the model's output,
// because the two are compared as text.
std::string rectText(const RECT &r) {
  return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
         std::to_string(r.bottom);
}

// Where a dialog and its controls are, in the model's lines.
std::string layout(HWND dialog) {
  // The window line is in screen coordinates, while each control is given relative to the dialog's
  // client area, so a caption or border does not shift the control lines.
  RECT w;
  GetWindowRect(dialog, &w);
  std::string out = "window " + rectText(w) + "\n";
  for (HWND c = GetWindow(dialog, GW_CHILD); c != 0; c = GetWindow(c, GW_HWNDNEXT)) {
    RECT r;
    GetWindowRect(c, &r);
    POINT p[2] = {{r.left, r.top}, {r.right, r.bottom}};
    // Both corners are mapped as two points from the screen (window 0) to the dialog's client
    // area.
    MapWindowPoints(0, dialog, p, 2);
    out += "control " + std::to_string(GetDlgCtrlID(c)) + " " + rectText({p[0].x, p[0].y, p[1].x, p[1].y}) + "\n";
  }
  return out;
}

TEST_F(DialogTest, DialogUnitsPlaceWindowsAndControlsAsTheModelSays) {
  CVTEST_NEEDS(havePython(), "python3");
  POINT origin{0, 0};
  // The script is given the screen position of the owner's client area, from which it works out
  // the window lines in the same coordinates as layout.
  ClientToScreen(owner, &origin);
  for (const char *id : {"120", "121", "122", "123"}) {
    // A name of the form "#120" stands for the integer resource id 120.
    HWND d = modeless(("#" + std::string(id)).c_str());
    ASSERT_NE(d, 0) << id;
    std::string model =
        cvtest_RunCommand("python3 " CV_SOURCE_DIR "/platform/tests/data/dlgunits.py " +
                          std::string(id) + " " + std::to_string(origin.x) + " " +
                          std::to_string(origin.y))
            .output;
    EXPECT_EQ(layout(d), model) << "dialog " << id;
    DestroyWindow(d);
  }
}

TEST_F(DialogTest, MapDialogRectUsesTheDialogsFontAndBaseUnitsTheSystemFont) {
  HWND d = modeless("#120");  // MS Sans Serif 8: 11 pixels, 'x' of 4 columns
  ASSERT_NE(d, 0);
  TEXTMETRIC tm{};
  HDC dc = GetDC(d);
  // The dialog's font has to be selected before measuring, as a fresh device context holds the
  // system font. The old font goes back in before the release.
  HGDIOBJ old = SelectObject(dc, static_cast<HFONT>(SendMessage(d, WM_GETFONT, 0, 0)));
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(d, dc);
  EXPECT_EQ(tm.tmHeight, 12);
  // The values exercise rounding and sign. With a height of 12, 8 * 12 / 8 is 12 exactly, and 3 *
  // 12 / 8 = 4.5 becomes 5. For the -6, adding 2 before the division by 4 rounds the magnitude: an
  // average width of 5 would give 7.5 and so -8.
  RECT r{4, 8, -6, 3};
  MapDialogRect(d, &r);
  // x * 6 / 4 and y * 12 / 8, halves away from zero.
  EXPECT_EQ(rectText(r), std::to_string(4 * tm.tmAveCharWidth / 4) + " 12 " +
                             std::to_string(-(6 * tm.tmAveCharWidth + 2) / 4) + " 5");
  RECT untouched{1, 2, 3, 4};
  MapDialogRect(owner, &untouched);
  EXPECT_EQ(rectText(untouched), "1 2 3 4") << "not a dialog";
  DestroyWindow(d);

  HDC screen = CreateCompatibleDC(0);
  SelectObject(screen, GetStockObject(SYSTEM_FONT));
  GetTextMetrics(screen, &tm);
  DeleteDC(screen);
  // The base units pack the system font's average width in the low word and its height in the high
  // word.
  EXPECT_EQ(GetDialogBaseUnits(), static_cast<DWORD>(MAKELONG(tm.tmAveCharWidth, tm.tmHeight)));
}

TEST_F(DialogTest, TheDialogClassKeepsItsBytesAndItsProcedureIsDefDlgProc) {
  WNDCLASS wc{};
  ASSERT_TRUE(GetClassInfo(0, WC_DIALOG, &wc));
  EXPECT_EQ(wc.cbWndExtra, DLGWINDOWEXTRA);
  EXPECT_EQ(wc.lpfnWndProc, DefDlgProc);

  int seen = 0;
  // A procedure's BOOL only says whether it handled the message. The real answer goes into
  // DWL_MSGRESULT, and DefDlgProc returns it when the procedure says TRUE; after a FALSE the
  // stored 99 is ignored and the sender gets 0.
  onDialog(WM_USER + 5, [&](HWND h, WPARAM, LPARAM) {
    SetWindowLong(h, DWL_MSGRESULT, 1234);
    ++seen;
    return TRUE;
  });
  onDialog(WM_USER + 6, [](HWND h, WPARAM, LPARAM) {
    SetWindowLong(h, DWL_MSGRESULT, 99);
    return FALSE;  // not handled: DefWindowProc answers
  });
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  // WM_CTLCOLOR is an exception to that rule: the brush handle is the return value itself and does
  // not pass through DWL_MSGRESULT.
  onDialog(WM_CTLCOLOR, [&](HWND, WPARAM, LPARAM lParam) {
    return static_cast<BOOL>(w16_CtlColorType(lParam) == CTLCOLOR_DLG ? red : 0);
  });
  HWND d = modeless("#110");
  ASSERT_NE(d, 0);
  EXPECT_EQ(GetWindowLong(d, DWL_DLGPROC), static_cast<LONG>(reinterpret_cast<uintptr_t>(&dialogProc)));
  EXPECT_EQ(SendMessage(d, WM_USER + 5, 0, 0), 1234);
  EXPECT_EQ(SendMessage(d, WM_USER + 6, 0, 0), 0);
  EXPECT_EQ(SendMessage(d, WM_CTLCOLOR, 0, w16_PackCtlColor(d, CTLCOLOR_DLG)), red) << "answered as it stands";
  SetWindowLong(d, DWL_USER, 0x12345678);
  EXPECT_EQ(GetWindowLong(d, DWL_USER), 0x12345678);
  EXPECT_EQ(seen, 1);

  // The dialog fills its background with its own WM_CTLCOLOR answer.
  ShowWindow(d, SW_SHOWNORMAL);
  w16h_Pump();
  // The pixel is read as 0xRRGGBB, so red is 0xFF0000 here although RGB(255, 0, 0) keeps red in
  // the low byte.
  EXPECT_EQ(w16h_WindowPixel(d, 1, 1), 0xFF0000u);
  DestroyWindow(d);
  // The brush is deleted after the window, which may ask for it whenever it paints its background.
  DeleteObject(red);
}

TEST_F(DialogTest, WmInitDialogNamesTheFirstTabStopAndTheAnswerDecidesTheFocus) {
  struct Case {
    const char *what;
    bool answer;       // WM_INITDIALOG's answer
    INT16 focusedById; // what the procedure focuses itself (0: nothing)
    INT16 focus;       // the control focused after creation
  } cases[] = {
      {"TRUE gives the focus to the first tab stop", true, 0, 201},
      {"FALSE leaves the focus where the procedure put it", false, 240, 240},
      {"TRUE overrides the procedure's own choice", true, 240, 201},
  };
  HWND first = 0;
  LPARAM param = 0;
  for (const Case &c : cases) {
    first = 0;
    param = 0;
    // Each case replaces the handler of the one before. The case is captured by value, and the two
    // results by reference so that they can be checked after creation.
    onDialog(WM_INITDIALOG, [&first, &param, c](HWND h, WPARAM wParam, LPARAM lParam) {
      first = wParam;
      param = lParam;
      if (c.focusedById != 0) SetFocus(GetDlgItem(h, c.focusedById));
      return static_cast<BOOL>(c.answer);
    });
    HWND d = modeless("#110", 0x5150);
    ASSERT_NE(d, 0) << c.what;
    // The message names control 201 in all three cases, whatever the procedure then does with the
    // focus.
    EXPECT_EQ(first, GetDlgItem(d, 201)) << c.what;
    EXPECT_EQ(param, 0x5150) << c.what;
    EXPECT_EQ(GetFocus(), GetDlgItem(d, c.focus)) << c.what;
    EXPECT_FALSE(IsWindowVisible(d)) << "a template without WS_VISIBLE stays hidden";
    DestroyWindow(d);
  }
  HWND shown = modeless("NAMED");
  EXPECT_TRUE(IsWindowVisible(shown)) << "WS_VISIBLE shows it after WM_INITDIALOG";
  DestroyWindow(shown);
}

TEST_F(DialogTest, EndDialogFromWmInitDialogAnswersWithoutShowingOrDisablingTheOwner) {
  record({WM_ENABLE, WM_ENTERIDLE});
  // The count of shown dialogs is taken first, so the check below measures this run alone.
  DWORD shown = w16h_DialogRecord().shown;
  onDialog(WM_INITDIALOG, [](HWND h, WPARAM, LPARAM) {
    // Ending here, before the modal loop has started, must still deliver 42 as the result of the
    // call.
    EndDialog(h, 42);
    return TRUE;
  });
  EXPECT_EQ(run("#110"), 42);
  EXPECT_EQ(w16h_DialogRecord().shown, shown) << "never shown";
  EXPECT_TRUE(take().empty()) << "the owner was neither disabled nor idle";
  EXPECT_EQ(w16h_LiveWindows(), 1u) << "only the owner is left";
}

TEST_F(DialogTest, ModalDialogsNestAndEachDisablesItsOwnerWhileItRuns) {
  HWND outer = 0;
  bool outerEnabledInside = true, ownerEnabledInside = true;
  INT16 innerResult = 0;
  onDialog(WM_INITDIALOG, [&](HWND h, WPARAM, LPARAM lParam) {
    // One procedure serves both dialogs: the creation parameter is 1 for the outer and 2 for the
    // inner.
    if (lParam == 1) {
      outer = h;
      // The presses are scripted from WM_INITDIALOG. The first makes the outer dialog run the
      // inner one, and IDOK takes effect once that nested call has returned.
      w16h_DialogPress(h, 300);  // run the inner one, then
      w16h_DialogPress(h, IDOK);
    } else {
      w16h_DialogPress(h, IDCANCEL);
    }
    return TRUE;
  });
  onDialog(WM_COMMAND, [&](HWND h, WPARAM id, LPARAM lParam) {
    if (w16_CommandNotification(lParam) != BN_CLICKED) return FALSE;
    // True just for the inner dialog's command, the moment when both the outer dialog and its
    // owner should be disabled.
    if (h != outer) {
      outerEnabledInside = IsWindowEnabled(outer) != FALSE;
      ownerEnabledInside = IsWindowEnabled(owner) != FALSE;
    }
    if (id == 300) {
      // The call blocks until the inner dialog has ended, so the two checks after it see the outer
      // dialog enabled and active again.
      innerResult = DialogBoxParam(module, MAKEINTRESOURCE(131), h, dialogProc, 2);
      EXPECT_TRUE(IsWindowEnabled(h)) << "enabled again before the inner dialog goes";
      EXPECT_EQ(GetActiveWindow(), h);
    } else {
      EndDialog(h, static_cast<INT16>(id));
    }
    return TRUE;
  });
  EXPECT_EQ(run("#130", 1), IDOK);
  EXPECT_EQ(innerResult, IDCANCEL);
  EXPECT_FALSE(outerEnabledInside);
  EXPECT_FALSE(ownerEnabledInside) << "the outer dialog's owner stays disabled";
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(GetActiveWindow(), owner);
  W16ShownDialog first{}, second{};
  // Records are numbered in the order of showing: the outer dialog is n - 2 and the inner n - 1,
  // although the inner one finished first.
  DWORD n = w16h_DialogRecord().shown;
  ASSERT_TRUE(w16h_ShownDialog(n - 2, &first));
  ASSERT_TRUE(w16h_ShownDialog(n - 1, &second));
  EXPECT_EQ(first.templateId, 130);
  EXPECT_EQ(first.result, IDOK);
  EXPECT_EQ(second.templateId, 131);
  EXPECT_STREQ(second.caption, "Inner");
  EXPECT_EQ(second.result, IDCANCEL);
}

TEST_F(DialogTest, TheOwnerHearsOfIdleTimeUnlessTheTemplateSaysNoIdleMessages) {
  // The same dialog runs twice, differing in the one style bit, so that bit alone explains the
  // change in what the owner hears.
  for (DWORD noIdle : std::vector<DWORD>{0, DS_NOIDLEMSG}) {
    TemplateWriter t;
    t.dialog(WS_POPUP | WS_CAPTION | noIdle, 0, 0, 80, 40, "Idle", 1)
        .control(IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 0x80, "OK");
    record({WM_ENTERIDLE});
    HGLOBAL block = t.block();
    HWND dialog = 0;
    onDialog(WM_INITDIALOG, [&](HWND h, WPARAM, LPARAM) {
      // DialogBoxIndirect returns just the result, so the handle is saved here for the comparison
      // with the idle message's lParam.
      dialog = h;
      return TRUE;
    });
    EXPECT_EQ(DialogBoxIndirect(module, block, owner, dialogProc), IDOK);
    GlobalFree(block);
    std::vector<std::string> idle = take();
    if (noIdle != 0) {
      EXPECT_TRUE(idle.empty());
    } else {
      ASSERT_FALSE(idle.empty());
      // 0x0121 is WM_ENTERIDLE, with the reason in wParam and the dialog in lParam. Only the first
      // entry is compared, as the number of idle messages may vary.
      EXPECT_EQ(idle.front(), "owner 0x0121 " + std::to_string(MSGF_DIALOGBOX) + " " + std::to_string(dialog));
    }
  }
}

// The message filter, for the hook test below.
std::vector<std::pair<INT16, UINT>> g_filtered;
// The hook procedure is a plain function with no closure argument, so the test sets what to
// swallow, and reads what was seen, through globals.
UINT g_swallow = 0;

// lParam carries the address of the MSG. A nonzero answer takes the message, and the modal loop
// then handles it no further.
LRESULT filter(INT16 code, WPARAM, LPARAM lParam) {
  const MSG *m = reinterpret_cast<const MSG *>(static_cast<uintptr_t>(lParam));
  g_filtered.emplace_back(code, m->message);
  return m->message == g_swallow ? TRUE : FALSE;
}

TEST_F(DialogTest, TheMessageFilterSeesEveryMessageOfTheModalLoopAndMayTakeIt) {
  HHOOK hook = SetWindowsHookEx(WH_MSGFILTER, filter, 0, 0);
  ASSERT_NE(hook, 0u);
  g_filtered.clear();
  // If Escape got through, it would end the dialog with IDCANCEL before the scripted end with 77,
  // so the result shows whether the filter took it.
  g_swallow = WM_KEYDOWN;  // Escape never reaches the dialog
  std::vector<UINT> dispatched;
  record({WM_USER + 7});
  onDialog(WM_INITDIALOG, [&](HWND h, WPARAM, LPARAM) {
    PostMessage(owner, WM_USER + 7, 0, 0);
    w16h_DialogKey(h, VK_ESCAPE, 0);
    w16h_DialogEnd(h, 77);
    return TRUE;
  });
  EXPECT_EQ(run("#110"), 77) << "the swallowed Escape cancelled nothing";
  // The hook is removed before the first ASSERT that follows the run, since a failed one leaves
  // the test at once and would leave the hook set for later tests.
  UnhookWindowsHookEx(hook);
  std::vector<std::string> ownerSaw = take();
  ASSERT_EQ(ownerSaw.size(), 1u) << "a message for another window is dispatched after the filter";
  std::map<UINT, int> counts;
  for (auto [code, message] : g_filtered) {
    EXPECT_EQ(code, MSGF_DIALOGBOX);
    counts[message]++;
  }
  EXPECT_EQ(counts[WM_USER + 7], 1);
  // The key press is counted although it was swallowed, because the filter sees a message before
  // deciding. Its WM_KEYUP passes through. Paints depend on the state of the window, so just a
  // minimum is asked for.
  EXPECT_EQ(counts[WM_KEYDOWN], 1);
  EXPECT_EQ(counts[WM_KEYUP], 1);
  EXPECT_GE(counts[WM_PAINT], 1);
  EXPECT_TRUE(commands.empty()) << "no IDCANCEL came";
}

TEST_F(DialogTest, CloseAsksForCancelUnlessTheCancelButtonIsDisabled) {
  HWND d = modeless("#110");
  ASSERT_NE(d, 0);
  // Keeps dialogProc from calling EndDialog, so the same dialog can be closed a second time.
  endOnCommand = false;
  SendMessage(d, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(d)) << "a dialog is not destroyed by WM_CLOSE";
  // WM_CLOSE queues the cancel command instead of sending it, so it is recorded once the messages
  // are pumped.
  pumpDialog(d);
  ASSERT_EQ(commands, std::vector<WPARAM>{IDCANCEL});
  EnableWindow(GetDlgItem(d, IDCANCEL), FALSE);
  DWORD beeps = w16_BeepRecord().calls;
  SendMessage(d, WM_CLOSE, 0, 0);
  pumpDialog(d);
  // With the button disabled the second close adds no command, leaving the total at 1, and beeps
  // once instead.
  EXPECT_EQ(commands.size(), 1u);
  EXPECT_EQ(w16_BeepRecord().calls, beeps + 1);
  DestroyWindow(d);
}

TEST_F(DialogTest, ActivationGivesTheFocusBackToTheControlThatHadIt) {
  HWND d = modeless("#110");
  ASSERT_NE(d, 0);
  ShowWindow(d, SW_SHOWNORMAL);
  // Control 240 is not the first tab stop (201), so getting it back proves that the focus was
  // remembered and not chosen afresh.
  SetFocus(GetDlgItem(d, 240));
  SetActiveWindow(owner);
  EXPECT_EQ(GetFocus(), owner);
  SetActiveWindow(d);
  EXPECT_EQ(GetFocus(), GetDlgItem(d, 240));
  DestroyWindow(d);
}

TEST_F(DialogTest, TheTemplatesFontGoesToEveryControlAndWithTheDialog) {
  DWORD fonts = w16_GdiObjectCount(W16_GDI_FONT);
  HWND d = modeless("#100");
  ASSERT_NE(d, 0);
  HFONT font = static_cast<HFONT>(SendMessage(d, WM_GETFONT, 0, 0));
  ASSERT_NE(font, 0);
  // One font is created for the whole dialog and its handle is shared by the controls, as the loop
  // below confirms. It is deleted with the dialog, which brings the count back.
  EXPECT_EQ(w16_GdiObjectCount(W16_GDI_FONT), fonts + 1);
  char face[LF_FACESIZE] = "";
  HDC dc = GetDC(d);
  HGDIOBJ old = SelectObject(dc, font);
  GetTextFace(dc, sizeof face, face);
  SelectObject(dc, old);
  ReleaseDC(d, dc);
  EXPECT_STREQ(face, "MS Sans Serif");
  for (HWND c = GetWindow(d, GW_CHILD); c != 0; c = GetWindow(c, GW_HWNDNEXT))
    EXPECT_EQ(SendMessage(c, WM_GETFONT, 0, 0), font) << GetDlgCtrlID(c);
  DestroyWindow(d);
  EXPECT_EQ(w16_GdiObjectCount(W16_GDI_FONT), fonts);
  HWND plain = modeless("#110");
  EXPECT_EQ(SendMessage(plain, WM_GETFONT, 0, 0), 0) << "the system font";
  DestroyWindow(plain);
}

TEST_F(DialogTest, ControlsAreChildrenInTemplateOrderAndEditsKeepTheirTextInBlocksOfTheirOwn) {
  // Runs once without DS_LOCALEDIT and once with it; order, styles and text have to be the same,
  // and only the instance of the edits differs.
  for (DWORD local : std::vector<DWORD>{0, DS_LOCALEDIT}) {
    TemplateWriter t;
    t.dialog(WS_POPUP | local, 0, 0, 80, 60, "Order", 3)
        .control(10, WS_POPUP | ES_AUTOHSCROLL, 0x81, "first")
        .control(11, 0, 0x82, "second")
        .control(12, 0, 0x81, "third");
    HGLOBAL block = t.block();
    HWND d = CreateDialogIndirect(module, GlobalLock(block), owner, dialogProc);
    GlobalUnlock(block);
    ASSERT_NE(d, 0);
    std::vector<INT16> order;
    for (HWND c = GetWindow(d, GW_CHILD); c != 0; c = GetWindow(c, GW_HWNDNEXT)) {
      order.push_back(GetDlgCtrlID(c));
      EXPECT_EQ(GetParent(c), d);
      // Control 10 asks for WS_POPUP in the template, yet the window made has WS_CHILD alone of
      // the two bits.
      EXPECT_EQ(GetWindowLong(c, GWL_STYLE) & (WS_CHILD | WS_POPUP), static_cast<LONG>(WS_CHILD));
      EXPECT_NE(GetWindowLong(c, GWL_EXSTYLE) & WS_EX_NOPARENTNOTIFY, 0);
    }
    EXPECT_EQ(order, (std::vector<INT16>{10, 11, 12}));
    // An edit's instance handle says where its text is stored. With DS_LOCALEDIT it is the module;
    // without it, a global block separate for each edit, so controls 10 and 12 must differ.
    HINSTANCE editInstance = GetWindowWord(GetDlgItem(d, 10), GWW_HINSTANCE);
    if (local != 0) {
      EXPECT_EQ(editInstance, module);
    } else {
      EXPECT_NE(editInstance, module);
      EXPECT_GT(GlobalSize(editInstance), 0u) << "the text's own block";
      EXPECT_NE(editInstance, GetWindowWord(GetDlgItem(d, 12), GWW_HINSTANCE));
    }
    char text[16] = "";
    GetDlgItemText(d, 12, text, sizeof text);
    EXPECT_STREQ(text, "third");
    DestroyWindow(d);
    GlobalFree(block);
  }
}

TEST_F(DialogTest, CreationDataReachesTheControlAndATemplateMayNameItsClass) {
  // Static because the window procedure below is a lambda turned into a plain function pointer and
  // so cannot capture a local.
  static std::string g_data;
  WNDCLASS wc{};
  ASSERT_TRUE(GetClassInfo(0, WC_DIALOG, &wc));
  wc.lpszClassName = "OwnDialog";
  wc.hInstance = module;
  ASSERT_NE(RegisterClass(&wc), 0);
  WNDCLASS small = wc;
  small.lpszClassName = "SmallDialog";
  // Four extra bytes are fewer than the DLGWINDOWEXTRA a dialog keeps for itself, so a dialog of
  // this class has to be refused.
  small.cbWndExtra = 4;
  ASSERT_NE(RegisterClass(&small), 0);
  WNDCLASS probe{};
  probe.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_CREATE) {
      // lpCreateParams points at the control's data bytes, or is null when the template gives
      // none. No length comes with it, so the rows that carry data use exactly the three bytes
      // read here.
      auto *cs = reinterpret_cast<const CREATESTRUCT *>(static_cast<uintptr_t>(l));
      const BYTE *p = static_cast<const BYTE *>(cs->lpCreateParams);
      g_data = p != nullptr ? std::string(reinterpret_cast<const char *>(p), 3) : "(none)";
    }
    return DefWindowProc(h, m, w, l);
  };
  probe.hInstance = module;
  probe.lpszClassName = "Probe";
  ASSERT_NE(RegisterClass(&probe), 0);

  struct Case {
    const char *dialogClass;
    std::string data;
    bool made;
    std::string seen;
  } cases[] = {
      {"", "abc", true, "abc"},
      {"", "", true, "(none)"},
      {"OwnDialog", "xyz", true, "xyz"},
      {"SmallDialog", "xyz", false, ""},
      {"NoSuchDialog", "xyz", false, ""},
  };
  for (const Case &c : cases) {
    g_data.clear();
    std::vector<BYTE> bytes;
    TemplateWriter t;
    t.dialog(WS_POPUP, 0, 0, 80, 60, "Data", 1).control(5, 0, 0, "", 0, 0, 40, 12, "Probe", c.data);
    bytes = t.bytes();
    // The class name goes where the writer put an empty one (after the menu byte).
    bytes.insert(bytes.begin() + 14, c.dialogClass, c.dialogClass + std::strlen(c.dialogClass));
    HWND d = CreateDialogIndirect(module, bytes.data(), owner, dialogProc);
    EXPECT_EQ(d != 0, c.made) << c.dialogClass;
    // In the refused rows the string stays empty, which shows that no control was created before
    // the dialog class was rejected.
    EXPECT_EQ(g_data, c.seen) << c.dialogClass;
    if (d != 0) {
      EXPECT_EQ(classOf(d), c.dialogClass[0] != '\0' ? c.dialogClass : "#32770");
      DestroyWindow(d);
    }
    EXPECT_EQ(w16h_LiveWindows(), 1u) << c.dialogClass;
  }
  UnregisterClass("Probe", module);
  UnregisterClass("OwnDialog", module);
  UnregisterClass("SmallDialog", module);
}

TEST_F(DialogTest, TemplatesThatRunPastTheirEndOrNameNoClassAreRefusedLeavingNothing) {
  TemplateWriter good;
  // The template has a font and two controls, so the cuts below fail at different stages: in the
  // header, in the font, or after a complete first control. Resources taken by then must be given
  // back.
  good.dialog(WS_POPUP | WS_CAPTION, 0, 0, 100, 60, "Good", 2, "MS Sans Serif")
      .control(IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 0x80, "OK")
      .control(7, 0, 0x81, "text", 0, 20, 40, 12, "", "xy");
  const std::vector<BYTE> &bytes = good.bytes();

  // The counts are taken before the first attempt and compared after each one. The check has to
  // follow GlobalFree, or the test's own block would be counted as left over.
  UINT windows = w16h_LiveWindows(), menus = w16h_LiveMenus();
  DWORD objects = w16h_LiveGdiObjects(), blocks = w16_GlobalBlockCount();
  auto nothingLeft = [&](const std::string &what) {
    EXPECT_EQ(w16h_LiveWindows(), windows) << what;
    EXPECT_EQ(w16h_LiveMenus(), menus) << what;
    EXPECT_EQ(w16h_LiveGdiObjects(), objects) << what;
    EXPECT_EQ(w16_GlobalBlockCount(), blocks) << what;
  };
  // Every template cut short, in a block of exactly its size.
  for (size_t cut = 1; cut <= bytes.size(); ++cut) {
    // The template is 78 bytes long: 36 for the box, 19 and 23 for the controls. The last cut
    // leaves no bytes, and the writer then allocates a block of 1, as a size of 0 would give no
    // usable memory.
    HGLOBAL block = good.block(cut);
    std::string what = "cut by " + std::to_string(cut);
    // The same fault is reported as -1 by the modal call and as 0, no window, by the modeless one.
    EXPECT_EQ(DialogBoxIndirect(module, block, owner, dialogProc), -1) << what;
    EXPECT_EQ(CreateDialogIndirect(module, GlobalLock(block), owner, dialogProc), 0) << what;
    GlobalUnlock(block);
    GlobalFree(block);
    nothingLeft(what);
  }
  struct Case {
    const char *what;
    size_t at;   // the byte changed
    BYTE value;
  } faults[] = {
      {"a count of more controls than there are", 4, 3},
      {"a class byte no standard class has", 50, 0x86},  // after the 36 bytes of the box and 14 of the control
      {"a menu id the module lacks", 13, 0xFF},
  };
  // Each fault is applied to a fresh copy of the good bytes. A count of 3 at offset 4, for
  // instance, sends the reader looking for a third control past the end.
  for (const Case &f : faults) {
    std::vector<BYTE> bad = bytes;
    ASSERT_LT(f.at, bad.size());
    if (f.value == 0xFF) {  // the menu byte becomes 0xFF and an id of 999
      bad[f.at] = 0xFF;
      // The bytes E7 03 are 999 with the low byte first. Inserting them, not overwriting, keeps
      // the class, caption and controls after them intact.
      bad.insert(bad.begin() + static_cast<long>(f.at) + 1, {0xE7, 0x03});
    } else {
      bad[f.at] = f.value;
    }
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bad.size());
    std::memcpy(GlobalLock(block), bad.data(), bad.size());
    GlobalUnlock(block);
    EXPECT_EQ(DialogBoxIndirect(module, block, owner, dialogProc), -1) << f.what;
    EXPECT_EQ(CreateDialogIndirect(module, GlobalLock(block), owner, dialogProc), 0) << f.what;
    GlobalUnlock(block);
    GlobalFree(block);
    nothingLeft(f.what);
  }
  EXPECT_EQ(run("#150"), -1) << "a control of a class nobody registered";
  EXPECT_EQ(modeless("#150"), 0);
  EXPECT_EQ(run("#999"), -1) << "no such template";
  // A null template name has to fail in the same way as a missing resource.
  EXPECT_EQ(DialogBox(module, nullptr, owner, dialogProc), -1);
  nothingLeft("resource templates");

  // The good one, whole, runs (its default button pressed).
  HGLOBAL block = good.block();
  // Shows that the refusals above came from the damage and not from the template itself, and that
  // a dialog which runs to its end leaves nothing either.
  EXPECT_EQ(DialogBoxIndirect(module, block, owner, dialogProc), IDOK);
  GlobalFree(block);
  nothingLeft("the good template");
}

}  // namespace
