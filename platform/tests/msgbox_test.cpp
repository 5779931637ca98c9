/*
 * Checks what MessageBox answers when no user is there to press a button. Without an answerer the
 * style alone decides, by its default button; with one installed, the answerer's result is
 * returned. The record counts boxes either way from the start of the program, so a test compares
 * it with a count taken beforehand. An answerer stays until it is replaced, so a test that passes
 * a local as its closure must remove it before it returns.
 */
#include "win16/msgbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Holds the texts as strings of its own, so they can be compared after the box is gone.
struct Shown {
  HWND owner;
  std::string text, caption;
  UINT style;
};

// Answers IDCANCEL even to boxes without such a button, which shows that the answer is passed on
// unchecked. Building the strings needs text that is not null; MessageBox turns a null text into
// "" first.
INT16 collect(HWND owner, const char *text, const char *caption, UINT style, void *closure) {
  static_cast<std::vector<Shown> *>(closure)->push_back({owner, text, caption, style});
  return IDCANCEL;
}

}  // namespace

TEST(MessageBox, WithoutAnswererTheDefaultButtonIsPressed) {
  struct Case {
    UINT style;
    INT16 answer;
  };
  // The style picks a row of buttons and MB_DEFBUTTON a place in it: MB_YESNO has IDYES and IDNO,
  // so the second is IDNO. A place past the last button answers 0.
  const Case cases[] = {
      {MB_OK, IDOK},
      {MB_OK | MB_ICONHAND | MB_TASKMODAL, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
      {MB_YESNOCANCEL, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_RETRYCANCEL, IDRETRY},
      {MB_OK | MB_DEFBUTTON2, 0},  // no second button
      {MB_YESNO | MB_DEFBUTTON3, 0},
      {0x0006, 0},                 // no such type
  };
  for (const Case &c : cases) EXPECT_EQ(MessageBox(0, "t", "c", c.style), c.answer) << c.style;
}

TEST(MessageBox, AnswererSeesEveryBoxAndTheLatestIsRecorded) {
  std::vector<Shown> shown;
  // Returns the answerer that was there before, here none.
  EXPECT_EQ(w16_SetMessageBoxAnswerer(collect, &shown), nullptr);
  const DWORD before = w16_MessageBoxRecord().calls;  // boxes since the program started

  EXPECT_EQ(MessageBox(0x20, "first text", "First", MB_OK), IDCANCEL);
  EXPECT_EQ(MessageBox(0, nullptr, nullptr, MB_YESNO | MB_ICONQUESTION), IDCANCEL);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].owner, 0x20);
  EXPECT_EQ(shown[0].text, "first text");
  EXPECT_EQ(shown[0].caption, "First");
  EXPECT_EQ(shown[1].text, "");
  EXPECT_EQ(shown[1].style, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));

  W16MessageBoxRecord r = w16_MessageBoxRecord();
  EXPECT_EQ(r.calls, before + 2);
  EXPECT_EQ(r.lastOwner, 0);
  EXPECT_STREQ(r.lastText, "");
  EXPECT_STREQ(r.lastCaption, "");
  EXPECT_EQ(r.lastAnswer, IDCANCEL);

  EXPECT_EQ(w16_SetMessageBoxAnswerer(nullptr, nullptr), &collect);
  // With the answerer gone the default button counts again: IDOK, where collect would have said
  // IDCANCEL.
  EXPECT_EQ(MessageBox(0, "again", "Box", MB_OKCANCEL), IDOK);
  r = w16_MessageBoxRecord();
  EXPECT_EQ(r.calls, before + 3);
  EXPECT_STREQ(r.lastText, "again");
  EXPECT_STREQ(r.lastCaption, "Box");
  EXPECT_EQ(r.lastStyle, static_cast<UINT>(MB_OKCANCEL));
  EXPECT_EQ(shown.size(), 2u);
}

// What an answerer reads of a style: the default button and the buttons
// the box has.
TEST(MessageBox, AnAnswererCanTellTheDefaultAndTheButtonsOfABox) {
  struct Case {
    UINT style;
    INT16 fallback;
    std::vector<INT16> buttons;
  };
  const Case cases[] = {
      {MB_OK, IDOK, {IDOK}},
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL, {IDOK, IDCANCEL}},
      {MB_ABORTRETRYIGNORE | MB_ICONHAND, IDABORT, {IDABORT, IDRETRY, IDIGNORE}},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL, {IDYES, IDNO, IDCANCEL}},
      {MB_YESNO, IDYES, {IDYES, IDNO}},
      {MB_RETRYCANCEL, IDRETRY, {IDRETRY, IDCANCEL}},
      {0x0007, 0, {}},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(w16_MessageBoxDefault(c.style), c.fallback) << c.style;
    // Starts at 0, the value that stands for no button, so it must not pass for one even where the
    // default is 0.
    for (INT16 id = 0; id <= IDNO; ++id) {
      const bool has = std::find(c.buttons.begin(), c.buttons.end(), id) != c.buttons.end();
      EXPECT_EQ(w16_MessageBoxHasButton(c.style, id), has ? TRUE : FALSE) << c.style << " button " << id;
    }
  }
}
