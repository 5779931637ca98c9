// The dialog class: creation, the routing of messages to its members, the
// exchange with every kind of control, the assertion box, and the export
// list of the loaded library.
#include "dlgbase/dlgbase.h"

#include "dlgbtest_fixture.h"

#include "win16/compobj.h"
#include "win16/controls.h"
#include "win16/dialog.h"
#include "win16/harness.h"
#include "win16/module.h"
#include "win16/msgbox.h"
#include "win16/resource.h"
#include "win16/toolhelp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr UINT kExchange = 100;

// A dialog whose members are one of each kind the exchange serves, and
// which writes down the calls its members get.
class ExchangeDialog : public CBaseDialog {
 public:
  using CBaseDialog::CBaseDialog;
  INT16 radio = 1, check = 1, number = -42, list = 2, combo = 1;
  UINT unsignedNumber = 65535;
  CDlgString text{"hello"};
  BOOL accept = TRUE;
  std::vector<std::string> calls;

  BOOL DoDataExchange(BOOL save) override {
    calls.push_back(save ? "save" : "load");
    ExchangeRadio(111, &radio, save);
    ExchangeCheck(120, &check, save);
    ExchangeInt(130, &number, save);
    ExchangeUInt(131, &unsignedNumber, save);
    ExchangeText(132, &text, save);
    ExchangeListIndex(140, &list, save);
    ExchangeComboIndex(150, &combo, save);
    return accept;
  }
  BOOL OnInitDialog() override {
    for (const char *item : {"a", "b", "c"}) {
      SendDlgItemMessage(window_, 140, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
      SendDlgItemMessage(window_, 150, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
    calls.push_back("init");
    return CBaseDialog::OnInitDialog();
  }
  BOOL OnCommand(UINT id, HWND control, UINT code) override {
    calls.push_back("command " + std::to_string(id));
    return CBaseDialog::OnCommand(id, control, code);
  }
};

class DlgDialog : public DlgbtestModule {
 protected:
  // Runs the exchange dialog modally; `steps` acts on it once shown.
  INT16 runModal(ExchangeDialog *dialog, void (*steps)(HWND)) {
    w16h_SetDialogDriver(
        [](const W16DialogReport *report, void *closure) {
          reinterpret_cast<void (*)(HWND)>(closure)(report->dialog);
        },
        reinterpret_cast<void *>(steps));
    return dialog->DoModal(0);
  }
};

TEST_F(DlgDialog, MembersGoIntoTheControlsAndComeBackOnOK) {
  ExchangeDialog dialog(module, kExchange);
  static ExchangeDialog *seen;
  seen = &dialog;
  INT16 result = runModal(&dialog, [](HWND d) {
    EXPECT_EQ(seen->Window(), d);
    EXPECT_FALSE(IsDlgButtonChecked(d, 111));
    EXPECT_TRUE(IsDlgButtonChecked(d, 112));
    EXPECT_FALSE(IsDlgButtonChecked(d, 113));
    EXPECT_TRUE(IsDlgButtonChecked(d, 120));
    EXPECT_EQ(itemText(d, 130), "-42");
    EXPECT_EQ(itemText(d, 131), "65535");
    EXPECT_EQ(itemText(d, 132), "hello");
    EXPECT_EQ(SendDlgItemMessage(d, 140, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(SendDlgItemMessage(d, 150, CB_GETCURSEL, 0, 0), 1);
    EXPECT_TRUE(seen->IsDlgItemChecked(120));
    // What the user changes.
    w16h_DialogClick(d, 113);
    w16h_DialogClick(d, 120);
    w16h_DialogSetText(d, 130, "12abc");
    w16h_DialogSetText(d, 131, "4000000000000000000000000000000000000000");
    w16h_DialogSetText(d, 132, "typed text");
    w16h_DialogPress(d, IDOK);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dialog.Window(), 0);
  EXPECT_EQ(dialog.radio, 2);  // the static between the buttons is not counted
  EXPECT_EQ(dialog.check, 0);
  EXPECT_EQ(dialog.number, 12);
  // Forty digits gather in 16 bits as the conversion of the day did.
  WORD wrapped = 4;
  for (int i = 0; i < 39; i++) wrapped = static_cast<WORD>(wrapped * 10);
  EXPECT_EQ(dialog.unsignedNumber, wrapped);
  EXPECT_STREQ(dialog.text.Text(), "typed text");
  // The clicks are commands of their own, which no member handles.
  EXPECT_EQ(dialog.calls,
            (std::vector<std::string>{"init", "load", "command 113", "command 120", "command 1", "save"}));
}

TEST_F(DlgDialog, AnExchangeThatRefusesKeepsTheDialogOpen) {
  ExchangeDialog dialog(module, kExchange);
  dialog.accept = FALSE;
  INT16 result = runModal(&dialog, [](HWND d) {
    w16h_DialogSetText(d, 130, "");
    w16h_DialogPress(d, IDOK);  // refused: still open
    w16h_DialogPress(d, 111);   // a command nobody handles
    w16h_DialogPress(d, IDCANCEL);
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(dialog.number, 0);  // an empty text exchanges as 0
  EXPECT_EQ(dialog.calls, (std::vector<std::string>{"init", "load", "command 1", "save",
                                                    "command 111", "command 2"}));
}

TEST_F(DlgDialog, ARadioGroupWithNothingSetExchangesMinusOne) {
  ExchangeDialog dialog(module, kExchange);
  dialog.radio = 7;  // no such button: every one cleared
  runModal(&dialog, [](HWND d) {
    for (INT16 id : {111, 112, 113}) EXPECT_FALSE(IsDlgButtonChecked(d, id)) << id;
    w16h_DialogPress(d, IDOK);
  });
  EXPECT_EQ(dialog.radio, -1);
}

TEST_F(DlgDialog, AModelessDialogIsMadeRoutedAndDestroyed) {
  ExchangeDialog dialog(module, kExchange);
  ASSERT_TRUE(dialog.Create(0));
  HWND window = dialog.Window();
  ASSERT_NE(window, 0);
  EXPECT_EQ(itemText(window, 132), "hello");
  dialog.EnableDlgItem(132, FALSE);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, 132)));
  SendMessage(window, WM_COMMAND, 5, MAKELONG(0, BN_CLICKED));
  EXPECT_EQ(dialog.calls.back(), "command 5");
  WNDPROC subclassed = reinterpret_cast<WNDPROC>(GetWindowLong(window, GWL_WNDPROC));
  EXPECT_TRUE(dialog.DestroyWindow());
  EXPECT_EQ(dialog.Window(), 0);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_NE(subclassed, nullptr);
  EXPECT_FALSE(dialog.DestroyWindow());  // no window left: refused
  ExchangeDialog missing(module, 999);
  EXPECT_FALSE(missing.Create(0));
  EXPECT_EQ(missing.DoModal(0), -1);
}

// The list and combo box of the exchange dialog, exchanged as texts.
class StringDialog : public CBaseDialog {
 public:
  using CBaseDialog::CBaseDialog;
  CDlgString list, combo;
  BOOL DoDataExchange(BOOL save) override {
    ExchangeListString(140, &list, save);
    ExchangeComboString(150, &combo, save);
    return TRUE;
  }
  BOOL OnInitDialog() override {
    for (const char *item : {"Apple", "banana", "Blueberry"}) {
      SendDlgItemMessage(window_, 140, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
      SendDlgItemMessage(window_, 150, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
    return CBaseDialog::OnInitDialog();
  }
};

TEST_F(DlgDialog, ListAndComboTextsSelectTheirEntryAndComeBack) {
  struct Case {
    const char *list, *combo;       // the members going in
    INT16 listShown, comboShown;    // the entries selected then
    const char *listBack, *comboBack;
  } cases[] = {
      {"blue", "BAN", 2, 1, "Blueberry", "banana"},  // a prefix, case ignored
      {"b", "apple", 1, 0, "banana", "Apple"},       // the first entry it begins
      {"cherry", "cherry", -1, -1, "", ""},          // no entry: nothing selected
      {"", "", 0, 0, "Apple", "Apple"},              // the empty text begins every entry
  };
  for (const Case &c : cases) {
    StringDialog dialog(module, kExchange);
    dialog.list = c.list;
    dialog.combo = c.combo;
    static const Case *now;
    now = &c;
    w16h_SetDialogDriver(
        [](const W16DialogReport *report, void *) {
          HWND d = report->dialog;
          EXPECT_EQ(SendDlgItemMessage(d, 140, LB_GETCURSEL, 0, 0), now->listShown) << now->list;
          EXPECT_EQ(SendDlgItemMessage(d, 150, CB_GETCURSEL, 0, 0), now->comboShown) << now->combo;
          w16h_DialogPress(d, IDOK);
        },
        nullptr);
    EXPECT_EQ(dialog.DoModal(0), IDOK);
    EXPECT_STREQ(dialog.list.Text(), c.listBack) << c.list;
    EXPECT_STREQ(dialog.combo.Text(), c.comboBack) << c.combo;
  }
}

// An entry of 70,000 characters is more than a string holds: the member
// stays as it was, never a part of the entry.
TEST_F(DlgDialog, AListEntryPastAStringsLengthLeavesTheMember) {
  StringDialog dialog(module, kExchange);
  dialog.list = "A";
  static std::string huge;
  huge = "A" + std::string(70000, 'x');
  w16h_SetDialogDriver(
      [](const W16DialogReport *report, void *) {
        SendDlgItemMessage(report->dialog, 140, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(huge.c_str()));
        SendDlgItemMessage(report->dialog, 140, LB_SETCURSEL, 0, 0);
        w16h_DialogPress(report->dialog, IDOK);
      },
      nullptr);
  EXPECT_EQ(dialog.DoModal(0), IDOK);
  EXPECT_STREQ(dialog.list.Text(), "A");
}

// With the allocator out of room the texts stay as they were.
TEST_F(DlgDialog, StringExchangeWithoutRoomKeepsTheMember) {
  StringDialog dialog(module, kExchange);
  dialog.list = "b";
  dialog.combo = "a";
  w16h_SetDialogDriver(
      [](const W16DialogReport *report, void *) {
        w16_FailComAllocation(0);
        w16h_DialogPress(report->dialog, IDOK);
      },
      nullptr);
  EXPECT_EQ(dialog.DoModal(0), IDOK);
  w16_FailComAllocation(0xFFFFFFFF);
  EXPECT_STREQ(dialog.list.Text(), "b");
  EXPECT_STREQ(dialog.combo.Text(), "a");
}

TEST_F(DlgDialog, AFailedAssertionShowsItsBoxAndEndsTheTask) {
  static std::string caption, text;
  static UINT style;
  w16_SetMessageBoxAnswerer(
      [](HWND, const char *t, const char *c, UINT s, void *) -> INT16 {
        caption = c;
        text = t;
        style = s;
        return IDOK;
      },
      nullptr);
  W16TerminateHandler previous = w16_SetTerminateHandler([](HTASK, WORD, void *) {}, nullptr);
  DWORD calls = w16_TerminateRecord().calls;
  DlgAssertFailed("page != NULL", "OPTPAGE.CPP", 213);
  EXPECT_EQ(caption, "ASSERTION FAILED");
  EXPECT_EQ(text, "Expression page != NULL, File OPTPAGE.CPP, Line 213\n");
  EXPECT_TRUE(style & MB_TASKMODAL);
  EXPECT_EQ(w16_TerminateRecord().calls, calls + 1);
  EXPECT_EQ(w16_TerminateRecord().lastFlags, NO_UAE_BOX);
  w16_SetTerminateHandler(previous, nullptr);
  w16_SetMessageBoxAnswerer(nullptr, nullptr);
}

// Every row of the export list answers its ordinal in the loaded library,
// and no function answers a name.
TEST_F(DlgDialog, TheLibraryExportsByOrdinalOnly) {
  HINSTANCE library = LoadLibrary("DLGBASE.DLL");
  ASSERT_GE(library, 32);
  struct Row {
    WORD ordinal;
    const char *name;
  };
  const Row rows[] = {
#define DLG_EXPORT(ordinal, function, result, parameters) {ordinal, #function},
#include "dlgbase/dlgexports.tbl"
#undef DLG_EXPORT
  };
  for (const Row &row : rows) {
    std::string byOrdinal = "#" + std::to_string(row.ordinal);
    EXPECT_NE(GetProcAddress(library, byOrdinal.c_str()), nullptr) << row.ordinal;
    EXPECT_EQ(GetProcAddress(library, row.name), nullptr) << row.name;
    EXPECT_EQ(GetProcAddress(library, (std::string("_") + row.name).c_str()), nullptr) << row.name;
  }
  EXPECT_EQ(GetProcAddress(library, "#255"), nullptr);
  // Through its ordinals, the loaded library makes and frees a string.
  using Construct = void (*)(CDlgString *, const char *);
  using Destruct = void (*)(CDlgString *);
  alignas(CDlgString) unsigned char storage[sizeof(CDlgString)];
  auto *s = reinterpret_cast<CDlgString *>(storage);
  reinterpret_cast<Construct>(GetProcAddress(library, "#257"))(s, "by ordinal");
  EXPECT_STREQ(s->Text(), "by ordinal");
  EXPECT_EQ(w16h_LiveComBlocks(), live + 1);
  reinterpret_cast<Destruct>(GetProcAddress(library, "#258"))(s);
  EXPECT_EQ(w16h_LiveComBlocks(), live);
  FreeLibrary(library);
}

}  // namespace
