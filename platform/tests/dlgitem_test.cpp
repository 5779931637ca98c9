// The calls on a dialog's controls by id: text and numbers in and out
// (bad text and overflow among them), check boxes and radio buttons, and
// messages to controls that are not there.
#include "dialog_fixture.h"

namespace {

// Tests the calls that reach a dialog's controls by id, on a hidden modeless dialog made anew for
// each test. Most go through the edit 201: text or a number is put in by one call and read back by
// another, so that the two check each other. The id 999 belongs to no control and shows what each
// call answers then. The dialog is destroyed before the base class tears down.
class DialogItems : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    dialog = modeless("#110");
    ASSERT_NE(dialog, 0);
  }
  void TearDown() override {
    DestroyWindow(dialog);
    DialogTest::TearDown();
  }
  HWND dialog = 0;
};

TEST_F(DialogItems, TextGoesInAndComesOutCutToTheBuffer) {
  SetDlgItemText(dialog, 201, "Corvane");
  char buffer[32];
  EXPECT_EQ(GetDlgItemText(dialog, 201, buffer, sizeof buffer), 7);
  EXPECT_STREQ(buffer, "Corvane");
  // The size counts the terminating null: a buffer of 4 takes 3 characters, and the result is the
  // number copied.
  EXPECT_EQ(GetDlgItemText(dialog, 201, buffer, 4), 3);
  EXPECT_STREQ(buffer, "Cor");
  // The old text makes sure that the empty string found below was written by the call.
  std::strcpy(buffer, "left");
  EXPECT_EQ(GetDlgItemText(dialog, 999, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "") << "no such control: an empty text";
  SetDlgItemText(dialog, 999, "nowhere");  // nothing to set, nothing happens
}

// A signed number must lie in -32768 to 32767 and an unsigned one in 0 to 65535. Outside that
// range the result is 0 with the flag FALSE, not the nearest limit. Leading spaces are skipped and
// digits end at the first other character, but a plus sign is not taken as part of a number.
TEST_F(DialogItems, NumbersAreReadFromTheTextUpToTheFirstOtherCharacter) {
  struct Case {
    const char *text;
    BOOL isSigned;
    UINT value;
    BOOL translated;
  } cases[] = {
      {"123", FALSE, 123, TRUE},
      {"  42", TRUE, 42, TRUE},
      {"12abc", TRUE, 12, TRUE},
      {"-17", TRUE, static_cast<UINT>(-17), TRUE},
      {"-17", FALSE, 0, FALSE},
      {"32767", TRUE, 32767, TRUE},
      {"32768", TRUE, 0, FALSE},
      {"-32768", TRUE, 0x8000, TRUE},
      {"-32769", TRUE, 0, FALSE},
      {"65535", FALSE, 65535, TRUE},
      {"65536", FALSE, 0, FALSE},
      {"99999999999999999999", FALSE, 0, FALSE},
      {"", TRUE, 0, FALSE},
      {"   ", TRUE, 0, FALSE},
      {"abc", FALSE, 0, FALSE},
      {"-", TRUE, 0, FALSE},
      {"+5", TRUE, 0, FALSE},
      {"0007", FALSE, 7, TRUE},
  };
  for (const Case &c : cases) {
    SetDlgItemText(dialog, 201, c.text);
    // The value 2 is neither TRUE nor FALSE, so a call that left the flag untouched would fail
    // either expectation.
    BOOL translated = 2;
    EXPECT_EQ(GetDlgItemInt(dialog, 201, &translated, c.isSigned), c.value) << '"' << c.text << '"';
    EXPECT_EQ(translated, c.translated) << '"' << c.text << '"';
  }
  BOOL translated = TRUE;
  EXPECT_EQ(GetDlgItemInt(dialog, 999, &translated, TRUE), 0u);
  EXPECT_FALSE(translated) << "no such control";
  // The 7 comes from "0007", the last case of the table, which is still in the edit.
  EXPECT_EQ(GetDlgItemInt(dialog, 201, nullptr, TRUE), 7u) << "the flag may be left out";
}

// The same 16 bits are written in two ways: 65531 is 65536 - 5, so it appears as "-5" when signed.
// Reading it back with the same flag must give the first value again.
TEST_F(DialogItems, NumbersAreWrittenSignedOrUnsigned) {
  struct Case {
    UINT value;
    BOOL isSigned;
    const char *text;
  } cases[] = {{0, TRUE, "0"}, {65531, TRUE, "-5"}, {65531, FALSE, "65531"}, {32767, TRUE, "32767"}};
  for (const Case &c : cases) {
    SetDlgItemInt(dialog, 201, c.value, c.isSigned);
    char buffer[16];
    GetDlgItemText(dialog, 201, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, c.text);
    BOOL ok = FALSE;
    EXPECT_EQ(GetDlgItemInt(dialog, 201, &ok, c.isSigned), c.value) << "reads back";
    EXPECT_TRUE(ok);
  }
}

TEST_F(DialogItems, CheckBoxesAndRadioButtonsByTheirIds) {
  CheckDlgButton(dialog, 220, 1);
  EXPECT_EQ(IsDlgButtonChecked(dialog, 220), 1u);
  CheckDlgButton(dialog, 220, 0);
  EXPECT_EQ(IsDlgButtonChecked(dialog, 220), 0u);
  CheckRadioButton(dialog, 211, 213, 212);
  std::vector<UINT> checks;
  for (INT16 id : {211, 212, 213}) checks.push_back(IsDlgButtonChecked(dialog, id));
  EXPECT_EQ(checks, (std::vector<UINT>{0, 1, 0}));
  // The range is now shorter by one button, so the call moves the check from 212 to 211 and has no
  // say over 213.
  CheckRadioButton(dialog, 211, 212, 211);
  EXPECT_EQ(IsDlgButtonChecked(dialog, 211), 1u);
  EXPECT_EQ(IsDlgButtonChecked(dialog, 212), 0u);
  EXPECT_EQ(IsDlgButtonChecked(dialog, 213), 0u) << "outside the range: left alone";
  EXPECT_EQ(IsDlgButtonChecked(dialog, 201), 0u) << "an edit is never checked";
  EXPECT_EQ(SendDlgItemMessage(dialog, 999, WM_GETTEXTLENGTH, 0, 0), 0);
  EXPECT_EQ(SendDlgItemMessage(dialog, 220, BM_GETCHECK, 0, 0), 0);
}

}  // namespace
