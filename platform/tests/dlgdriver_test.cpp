// The harness's dialog driver: what it is told of a dialog shown, the steps
// that answer it, the default button pressed when nobody answers, answers
// queued by template id, and the record of every dialog shown.
#include "dialog_fixture.h"
#include "plattest_fixture.h"

#include "win16/clock.h"
#include "win16/timer.h"

#include <unistd.h>

#include <fstream>

namespace {

// Tests the harness's dialog driver by showing dialogs and comparing what was reported, pressed
// and recorded. drive() installs a static callback with the fixture as its closure; the callback
// copies the report into the fixture's vectors and then lets the test's closure queue steps. The
// steps run later, in the dialog's message loop, and their effects are seen by handlers set with
// onDialog while the controls still exist. The copies are compared once the dialog has ended.
struct ReportedControl {
  INT16 id;
  std::string className, text;
  DWORD style;
  BOOL enabled, visible;
  RECT rect;
};

class DialogDriver : public DialogTest {
 protected:
  // The closure in steps often holds references to locals of the test body, which are gone by now,
  // so it is dropped before the base class tears down.
  void TearDown() override {
    steps = nullptr;
    DialogTest::TearDown();
  }
  // Installs a driver that keeps each report and queues `steps` for it.
  void drive(std::function<void(HWND)> queueSteps) {
    steps = std::move(queueSteps);
    w16h_SetDialogDriver(&DialogDriver::driver, this);
  }
  // Copying the report struct copies its pointers, not the text behind them. The caption and the
  // controls' strings are therefore copied into vectors of their own, and the tests read text from
  // those rather than from reports.
  static void driver(const W16DialogReport *r, void *self) {
    auto *t = static_cast<DialogDriver *>(self);
    t->reports.push_back(*r);
    t->captions.emplace_back(r->caption);
    // Emptied at each report, so that controls describes one dialog while reports and captions
    // grow over the whole test.
    t->controls.clear();
    for (UINT i = 0; i < r->controlCount; ++i) {
      const W16DialogControl &c = r->controls[i];
      t->controls.push_back({c.id, c.className, c.text, c.style, c.enabled, c.visible, c.rect});
    }
    // After drive(nullptr) there is nothing to call: the dialog is reported but gets no steps,
    // which leaves a modal one to its default button.
    if (t->steps) t->steps(r->dialog);
  }
  // The process id in the name keeps test processes running side by side from writing the same
  // picture.
  std::string png(const char *name) const {
    return ::testing::TempDir() + name + "-" + std::to_string(getpid()) + ".png";
  }

  std::function<void(HWND)> steps;
  std::vector<W16DialogReport> reports;
  std::vector<std::string> captions;
  std::vector<ReportedControl> controls;  // of the last report
};

// The width and height a PNG file's header gives.
std::pair<DWORD, DWORD> pngSize(const std::string &path) {
  // A file that cannot be read leaves the zeros in head, so the size comes out as 0 by 0 and the
  // caller's comparison fails.
  std::ifstream in(path, std::ios::binary);
  unsigned char head[24] = {};
  in.read(reinterpret_cast<char *>(head), sizeof head);
  // PNG numbers are big-endian. The signature takes 8 bytes and the first chunk's length and type
  // 8 more, which puts the width at 16 and the height at 20. The bytes 0, 0, 1, 44 give 256 + 44 =
  // 300.
  auto big = [&](int at) { return DWORD(head[at]) << 24 | DWORD(head[at + 1]) << 16 | DWORD(head[at + 2]) << 8 | head[at + 3]; };
  return {big(16), big(20)};
}

TEST_F(DialogDriver, EveryControlKindRoundTripsThroughTheDriver) {
  std::string picture = png("everycontrol");
  drive([&](HWND d) {
    EXPECT_TRUE(w16h_DialogSetText(d, 120, "typed"));
    EXPECT_TRUE(w16h_DialogPress(d, 113));  // the check box, from the keyboard
    EXPECT_TRUE(w16h_DialogClick(d, 112));  // the radio button inside the group box, by mouse
    // The picture has to be taken before OK is pressed, since that press ends the dialog.
    EXPECT_TRUE(w16h_DialogSavePNG(d, picture.c_str()));
    EXPECT_TRUE(w16h_DialogPress(d, IDOK));
  });
  std::string text;
  std::vector<UINT> checks;
  onDialog(WM_COMMAND, [&](HWND h, WPARAM id, LPARAM lParam) {
    // Commands of the other controls come here too; answering FALSE to them leaves the dialog open
    // until the press of OK.
    if (id != IDOK || w16_CommandNotification(lParam) != BN_CLICKED) return FALSE;
    // The text and the checks are read before EndDialog, because the controls no longer exist once
    // run() returns.
    text = itemText(h, 120);
    for (INT16 c : {111, 112, 113}) checks.push_back(IsDlgButtonChecked(h, c));
    EndDialog(h, 1);
    return TRUE;
  });
  ASSERT_EQ(run("#100"), 1);
  EXPECT_EQ(text, "typed");
  EXPECT_EQ(checks, (std::vector<UINT>{0, 1, 1}));

  ASSERT_EQ(reports.size(), 1u);
  const W16DialogReport &r = reports[0];
  EXPECT_EQ(r.templateId, 100);
  EXPECT_EQ(captions[0], "Every control");
  EXPECT_TRUE(r.modal);
  struct Want {
    INT16 id;
    const char *className, *text;
    INT16 x, y, cx, cy;  // dialog units; cy 0: the control sets its own height
  } want[] = {
      {101, "STATIC", "&Left text", 4, 4, 60, 8},    {102, "STATIC", "Centred", 70, 4, 60, 8},
      {103, "STATIC", "Right", 136, 4, 60, 8},       {104, "STATIC", "#302", 4, 16, 0, 0},
      {105, "STATIC", "", 30, 16, 20, 12},           {106, "STATIC", "", 56, 16, 20, 12},
      {110, "BUTTON", "Group", 4, 40, 100, 50},      {111, "BUTTON", "&One", 10, 50, 80, 10},
      {112, "BUTTON", "&Two", 10, 62, 80, 10},       {113, "BUTTON", "&Check", 10, 76, 80, 10},
      {120, "EDIT", "text", 110, 40, 100, 12},       {121, "EDIT", "", 110, 56, 100, 24},
      {130, "LISTBOX", "", 110, 84, 100, 0},         {140, "COMBOBOX", "", 4, 96, 100, 0},
      {150, "SCROLLBAR", "", 4, 118, 100, 10},       {1, "BUTTON", "OK", 110, 140, 50, 14},
      {2, "BUTTON", "Cancel", 166, 140, 50, 14},
  };
  // This has to stop the test on a mismatch, since the loop below indexes want by the position in
  // controls.
  ASSERT_EQ(controls.size(), std::size(want));
  // The dialog's base units, from a dialog of the same font.
  HWND units = modeless("#120");
  for (size_t i = 0; i < controls.size(); ++i) {
    const ReportedControl &c = controls[i];
    const Want &w = want[i];
    EXPECT_EQ(c.id, w.id);
    EXPECT_EQ(c.className, w.className) << w.id;
    EXPECT_EQ(c.text, w.text) << w.id;
    EXPECT_TRUE(c.enabled && c.visible) << w.id;
    // The rectangle carries a width and a height in right and bottom. That works because
    // MapDialogRect scales left and right by the horizontal unit and top and bottom by the
    // vertical one. With base units of 8 by 16, {4, 4, 60, 8} becomes {8, 8, 120, 16}, and the
    // control's right edge is expected at 8 + 120 = 128.
    RECT px{w.x, w.y, w.cx, w.cy};
    MapDialogRect(units, &px);
    EXPECT_EQ(c.rect.left, px.left) << w.id;
    EXPECT_EQ(c.rect.top, px.top) << w.id;
    // The template gives this control no size, so the sums below would expect an empty rectangle;
    // its width is checked against the icon instead.
    if (w.id == 104) {
      EXPECT_EQ(c.rect.right - c.rect.left, 32) << "an icon control takes the icon's size";
      continue;
    }
    EXPECT_EQ(c.rect.right, px.left + px.right) << w.id;
    if (w.cy != 0) {
      EXPECT_EQ(c.rect.bottom, px.top + px.bottom) << w.id;
    }
  }
  DestroyWindow(units);
  auto [width, height] = pngSize(picture);
  // The picture covers the whole dialog window, frame included, so its size must equal the
  // reported window rectangle.
  EXPECT_EQ(width, static_cast<DWORD>(r.rect.right - r.rect.left));
  EXPECT_EQ(height, static_cast<DWORD>(r.rect.bottom - r.rect.top));
  std::remove(picture.c_str());
}

// Nobody answers these dialogs, so the result is the id of the button the harness pressed. The
// second case changes the default while the dialog starts: DM_SETDEFID with 240 makes 240 the
// result, which shows that the default is looked up after WM_INITDIALOG.
TEST_F(DialogDriver, WithoutADriverAModalDialogPressesItsDefaultButton) {
  struct Case {
    const char *name;
    WORD defaultId;  // set at WM_INITDIALOG (0: the template's)
    INT16 result;
  } cases[] = {{"#110", 0, IDOK}, {"#110", 240, 240}, {"#131", 0, IDOK}, {"#140", 0, IDOK}};
  for (const Case &c : cases) {
    onDialog(WM_INITDIALOG, [&](HWND h, WPARAM, LPARAM) {
      if (c.defaultId != 0) SendMessage(h, DM_SETDEFID, c.defaultId, 0);
      return TRUE;
    });
    EXPECT_EQ(run(c.name), c.result) << c.name << " " << c.defaultId;
    // The one window left is the owner.
    EXPECT_EQ(w16h_LiveWindows(), 1u);
  }
}

TEST_F(DialogDriver, ADialogNothingCanCloseIsCancelledButATimerMayStillCloseIt) {
  // Commands no longer end the dialog, so pressing the default button does not close it and the
  // harness has to decide what happens next.
  endOnCommand = false;
  testing::internal::CaptureStderr();
  EXPECT_EQ(run("#110"), IDCANCEL);
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("nothing is left that could close dialog 110 (\"Keys\")"), std::string::npos) << said;

  // The second half shows the same dialog with a timer running. A live timer counts as something
  // that may still close it, so the loop waits and there is neither a cancel nor a message.
  DWORD start = GetTickCount();
  onDialog(WM_INITDIALOG, [](HWND h, WPARAM, LPARAM) {
    SetTimer(h, 1, 500, nullptr);
    return TRUE;
  });
  onDialog(WM_TIMER, [](HWND h, WPARAM, LPARAM) {
    // The timer is stopped before the dialog ends, so that it cannot fire a second time.
    KillTimer(h, 1);
    EndDialog(h, 9);
    return TRUE;
  });
  testing::internal::CaptureStderr();
  EXPECT_EQ(run("#110"), 9);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_GE(GetTickCount() - start, 500u) << "the loop waited for the timer";
}

// Answers are matched by template id, not by the order of the whole queue: 131 is shown first and
// takes its own answer although one for 110 was queued earlier. Within one id the order holds, so
// 110 takes 240 first and 230 next. An answer that is refused is used up all the same, which is
// why the third showing of 110 finds none.
TEST_F(DialogDriver, AnswersQueuedForATemplateIdPressTheirControlOnce) {
  w16h_AnswerDialog(110, 240);
  w16h_AnswerDialog(131, IDCANCEL);
  w16h_AnswerDialog(110, 230);       // disabled: not pressed
  w16h_AnswerDialog(140, IDCANCEL);  // no such control: the command
  EXPECT_EQ(run("#131"), IDCANCEL);
  EXPECT_EQ(run("#110"), 240);
  testing::internal::CaptureStderr();
  EXPECT_EQ(run("#110"), IDOK) << "the default button after the refused press";
  EXPECT_NE(testing::internal::GetCapturedStderr().find("control 230"), std::string::npos);
  EXPECT_EQ(run("#110"), IDOK) << "no answer left";
  EXPECT_EQ(run("#140"), IDCANCEL);
}

TEST_F(DialogDriver, EveryDialogShownIsRecordedOnceAndItsResultWhenItEnds) {
  // A driver without steps collects the reports, while the modal dialogs still end by their
  // default buttons.
  drive(nullptr);
  // The count runs on over the whole program, so everything below is relative to this start.
  DWORD before = w16h_DialogRecord().shown;
  EXPECT_EQ(run("NAMED"), IDOK);
  W16DialogRecord rec = w16h_DialogRecord();
  EXPECT_EQ(rec.shown, before + 1);
  // A template found by name has the id 0 and keeps its name; one found by number has an empty
  // name, as the table below expects for 110.
  EXPECT_EQ(rec.lastTemplateId, 0);
  EXPECT_STREQ(rec.lastTemplateName, "NAMED");
  EXPECT_STREQ(rec.lastCaption, "Named");

  HWND d = modeless("#110");
  EXPECT_EQ(w16h_DialogRecord().shown, before + 1) << "hidden: not shown yet";
  ShowWindow(d, SW_SHOWNORMAL);
  ShowWindow(d, SW_HIDE);
  ShowWindow(d, SW_SHOWNORMAL);
  EXPECT_EQ(w16h_DialogRecord().shown, before + 2) << "once, at its first showing";
  EXPECT_EQ(w16h_DialogRecord().lastDialog, d);
  // For a modeless dialog EndDialog only records the result, here 5, and hides the window;
  // DestroyWindow has to remove it.
  EndDialog(d, 5);
  DestroyWindow(d);

  TemplateWriter t;
  t.dialog(WS_POPUP | WS_CAPTION, 0, 0, 60, 30, "In memory", 1).control(IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 0x80, "OK");
  HGLOBAL block = t.block();
  // A template in memory has neither id nor name, so its caption alone tells it apart in the
  // record.
  EXPECT_EQ(DialogBoxIndirect(module, block, owner, dialogProc), IDOK);
  GlobalFree(block);

  struct Want {
    WORD id;
    const char *name, *caption;
    BOOL modal;
    INT16 result;
  } want[] = {{0, "NAMED", "Named", TRUE, IDOK}, {110, "", "Keys", FALSE, 5}, {0, "", "In memory", TRUE, IDOK}};
  for (DWORD i = 0; i < std::size(want); ++i) {
    W16ShownDialog s{};
    // Entries are numbered from 0 over the whole program: the three dialogs of this test are
    // before, before + 1 and before + 2, and before + 3 is the first that does not exist.
    ASSERT_TRUE(w16h_ShownDialog(before + i, &s));
    EXPECT_EQ(s.templateId, want[i].id) << i;
    EXPECT_STREQ(s.templateName, want[i].name) << i;
    EXPECT_STREQ(s.caption, want[i].caption) << i;
    EXPECT_EQ(s.modal, want[i].modal) << i;
    EXPECT_TRUE(s.ended) << i;
    EXPECT_EQ(s.result, want[i].result) << i;
  }
  W16ShownDialog past{};
  EXPECT_FALSE(w16h_ShownDialog(before + 3, &past));
  EXPECT_EQ(reports.size(), 3u) << "the driver was told of each, once";
}

TEST_F(DialogDriver, StepsOfModelessDialogsRunWhenTheProgramWaitsButNotDuringAModalLoop) {
  endOnCommand = false;
  HWND d = modeless("#110");
  ASSERT_NE(d, 0);
  EXPECT_FALSE(w16h_DialogPress(owner, IDOK)) << "not a dialog";
  EXPECT_FALSE(w16h_DialogKey(0, VK_RETURN, 0));
  // This only queues the step. Nothing is typed until the loop that serves this dialog waits for
  // messages.
  ASSERT_TRUE(w16h_DialogSetText(d, 201, "later"));
  std::string textDuringModal = "?";
  onDialog(WM_COMMAND, [&](HWND h, WPARAM id, LPARAM lParam) {
    // Commands of the modeless dialog are turned away, so only the button of #131 takes the
    // reading and ends the modal loop.
    if (h == d || w16_CommandNotification(lParam) != BN_CLICKED) return FALSE;
    textDuringModal = itemText(d, 201);
    EndDialog(h, static_cast<INT16>(id));
    return TRUE;
  });
  EXPECT_EQ(run("#131"), IDOK);
  // The empty text shows that the step was still waiting while the modal loop ran, although that
  // loop waited for messages as well.
  EXPECT_EQ(textDuringModal, "") << "the modal dialog had the user's attention";
  pumpDialog(d);
  EXPECT_EQ(itemText(d, 201), "later");
  ASSERT_TRUE(w16h_DialogKey(d, VK_TAB, W16H_SHIFT));
  ASSERT_TRUE(w16h_DialogKey(d, VK_RETURN, 0));
  // The focus is set after the keys were queued but before they run. Since steps act on the focus
  // they find, Shift+Tab goes from the edit round to Cancel, and the Enter after it presses
  // Cancel.
  SetFocus(GetDlgItem(d, 201));
  commands.clear();
  pumpDialog(d);
  EXPECT_EQ(GetFocus(), GetDlgItem(d, IDCANCEL)) << "Shift+Tab from the edit";
  EXPECT_EQ(commands, std::vector<WPARAM>{IDCANCEL}) << "Enter on the focused Cancel";
  DestroyWindow(d);
}

TEST_F(DialogDriver, AStepThatCannotBeTakenIsLeftOutWithAMessage) {
  drive([](HWND d) {
    w16h_DialogSetText(d, 999, "x");
    w16h_DialogClick(d, 998);
    w16h_DialogPress(d, 231);  // hidden
    w16h_DialogPress(d, 201);  // an edit is no button
    w16h_DialogSavePNG(d, "/nonexistent-folder/dialog.png");
    // The result 3 proves that the queue goes on past each step that failed, since this end is the
    // last of them.
    w16h_DialogEnd(d, 3);
  });
  testing::internal::CaptureStderr();
  EXPECT_EQ(run("#110"), 3);
  std::string said = testing::internal::GetCapturedStderr();
  for (const char *line : {"no control 999 to set", "no control 998 to click", "control 231 is hidden",
                           "control 201 is hidden, disabled or no button", "cannot write /nonexistent-folder"})
    EXPECT_NE(said.find(line), std::string::npos) << line << " in: " << said;
}

// A call step runs in its turn, after the steps before it have had their
// messages, with the dialog and its closure; a null function is refused.
TEST_F(DialogDriver, ACallStepRunsItsFunctionInItsTurn) {
  // Static because the step is a plain function pointer, so its lambda cannot capture. It is
  // cleared because it would keep its lines if the test ran again in the same process.
  static std::vector<std::string> seen;
  seen.clear();
  drive([](HWND d) {
    EXPECT_FALSE(w16h_DialogCall(d, nullptr, nullptr));
    w16h_DialogSetText(d, 201, "typed");
    // The step runs after the driver's lambda has returned, so the closure must outlive that call;
    // an ordinary local would be gone.
    static int closure = 7;
    EXPECT_TRUE(w16h_DialogCall(
        d,
        [](HWND dialog, void *c) {
          char text[16] = "";
          GetDlgItemText(dialog, 201, text, sizeof text);
          seen.push_back(std::string(text) + " " + std::to_string(*static_cast<int *>(c)));
          EndDialog(dialog, 5);
        },
        &closure));
    w16h_DialogEnd(d, 3);  // never reached: the call ended the dialog
  });
  EXPECT_EQ(run("#110"), 5);
  // The text in the entry shows that the step before had taken full effect when the function ran.
  EXPECT_EQ(seen, std::vector<std::string>{"typed 7"});
  EXPECT_FALSE(w16h_DialogCall(0, [](HWND, void *) {}, nullptr)) << "no dialog";
}

TEST_F(DialogDriver, AtRealSizesEveryControlIsReportedAndALongTextGoesIn) {
  // 255 controls (a template's most): labels and edits by turns.
  TemplateWriter t;
  // The count of controls is one byte in the template, so 255 is the largest it can hold.
  t.dialog(WS_POPUP | WS_CAPTION, 0, 0, 400, 300, "Many", 255, "MS Sans Serif");
  // Control i has the id 1000 + i. Odd ones are edits (0x81) with a tab stop and even ones labels
  // (0x82) without, so the edits 1001, 1003 and so on to 1253 are the 127 tab stops and the last
  // control is the label 1254.
  for (WORD i = 0; i < 255; ++i)
    t.control(static_cast<WORD>(1000 + i), i % 2 != 0 ? WS_TABSTOP | ES_AUTOHSCROLL : 0, i % 2 != 0 ? 0x81 : 0x82,
              i % 2 != 0 ? "" : "&Label", static_cast<INT16>(i % 10 * 40), static_cast<INT16>(i / 10 * 11));
  std::string big(60000, 'x');
  big[59999] = 'y';
  std::string label(40000, 'L');  // a label past 32767 characters: reported whole
  onDialog(WM_INITDIALOG, [&](HWND h, WPARAM, LPARAM) {
    SetDlgItemText(h, 1000, label.c_str());
    return TRUE;
  });
  drive([&](HWND d) {
    w16h_DialogSetText(d, 1001, big.c_str());
    for (int k = 0; k < 128; ++k) w16h_DialogKey(d, VK_TAB, 0);  // 127 tab stops: once round and one on
    // No control of this template has the id IDOK, so the press arrives as the bare command, as
    // the queued answer for 140 does above.
    w16h_DialogPress(d, IDOK);
  });
  LRESULT length = 0;
  INT16 focus = 0;
  onDialog(WM_COMMAND, [&](HWND h, WPARAM id, LPARAM lParam) {
    if (id != IDOK || w16_CommandNotification(lParam) != BN_CLICKED) return FALSE;
    length = SendDlgItemMessage(h, 1001, WM_GETTEXTLENGTH, 0, 0);
    // The focus has to be read here, while the dialog still has it.
    focus = GetDlgCtrlID(GetFocus());
    EndDialog(h, 1);
    return TRUE;
  });
  HGLOBAL block = t.block();
  EXPECT_EQ(DialogBoxIndirect(module, block, owner, dialogProc), 1);
  GlobalFree(block);
  EXPECT_EQ(controls.size(), 255u);
  EXPECT_EQ(controls.back().id, 1254);
  EXPECT_EQ(controls.front().text, label);
  EXPECT_EQ(length, 60000);
  EXPECT_EQ(focus, 1003) << "round the 127 tab stops and on to the second";
}

TEST_F(PlattestTest, ThePluginDialogRunsWithItsTreeClassAndAnswersByItsButtons) {
  // A template that names an unregistered window class cannot be created, and DialogBox reports
  // that as -1.
  EXPECT_EQ(DialogBox(module, MAKEINTRESOURCE(301), 0, nullptr), -1) << "CategoryTree is not registered yet";
  WNDCLASS tree{};
  tree.lpfnWndProc = DefWindowProc;
  tree.hInstance = module;
  tree.lpszClassName = "CategoryTree";
  ASSERT_NE(RegisterClass(&tree), 0);
  // The driver below is a plain function pointer, so what it shares with the test has to be
  // static.
  static std::vector<std::string> seen;
  static std::string picture = ::testing::TempDir() + "dialog301-" + std::to_string(getpid()) + ".png";
  seen.clear();
  w16h_SetDialogDriver(
      [](const W16DialogReport *r, void *) {
        seen.push_back(std::string(r->caption) + " " + std::to_string(r->controlCount));
        for (UINT i = 0; i < r->controlCount; ++i)
          seen.push_back(std::to_string(r->controls[i].id) + " " + r->controls[i].className + " \"" +
                         r->controls[i].text + "\"" + (r->controls[i].visible ? "" : " hidden"));
        // One showing adds 1 line for the caption and 6 for the controls. After the first, seen
        // holds 7 lines and the steps are queued; after the second it holds 14, so that showing
        // and the third get no steps and end by the queued answer and the default button.
        if (seen.size() > 10) return;  // the first time only
        w16h_DialogSavePNG(r->dialog, picture.c_str());
        w16h_DialogKey(r->dialog, VK_ESCAPE, 0);
      },
      nullptr);
  DLGPROC proc = [](HWND h, UINT m, WPARAM w, LPARAM) -> BOOL {
    if (m == WM_INITDIALOG) {
      SetDlgItemText(h, 2015, "audio/x-cvpaudio");
      return TRUE;
    }
    if (m == WM_COMMAND && (w == 2012 || w == IDCANCEL || w == 2013)) {
      // Cancel has the id 2013 in this template, while Escape sends IDCANCEL; both are turned into
      // the same result.
      EndDialog(h, static_cast<INT16>(w == 2013 ? IDCANCEL : w));
      return TRUE;
    }
    return FALSE;
  };
  EXPECT_EQ(DialogBox(module, MAKEINTRESOURCE(301), 0, proc), IDCANCEL) << "Escape";
  EXPECT_EQ(seen, (Lines{"Plug-in Not Loaded 6", "2009 STATIC \"Information on this page requires a plug-in for:\"",
                         "2015 STATIC \"audio/x-cvpaudio\"", "2012 BUTTON \"Get the Plug-in\"",
                         "2013 BUTTON \"Cancel\"", "2020 EDIT \"\"", "2021 CategoryTree \"\" hidden"}));
  std::ifstream png(picture, std::ios::binary);
  EXPECT_TRUE(png.good()) << picture;
  std::remove(picture.c_str());
  // The answer serves one showing only. The call after it ends with 2012 as well, but through the
  // default button.
  w16h_AnswerDialog(301, 2012);
  EXPECT_EQ(DialogBox(module, MAKEINTRESOURCE(301), 0, proc), 2012) << "the answer the host queues";
  EXPECT_EQ(DialogBox(module, MAKEINTRESOURCE(301), 0, proc), 2012) << "no driver steps: the default button";
  // The driver and the class outlast the test unless they are removed, and a driver left behind
  // would be told of the dialogs of later tests.
  w16h_SetDialogDriver(nullptr, nullptr);
  UnregisterClass("CategoryTree", module);
}

}  // namespace
