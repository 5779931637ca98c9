#include "win16/msgbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Shown {
  HWND owner;
  std::string text, caption;
  UINT style;
};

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
  EXPECT_EQ(w16_SetMessageBoxAnswerer(collect, &shown), nullptr);
  W16MessageBoxRecord before = w16_MessageBoxRecord();
  EXPECT_EQ(before.calls, 0u);
  EXPECT_STREQ(before.lastText, "");

  EXPECT_EQ(MessageBox(0x20, "first text", "First", MB_OK), IDCANCEL);
  EXPECT_EQ(MessageBox(0, nullptr, nullptr, MB_YESNO | MB_ICONQUESTION), IDCANCEL);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].owner, 0x20);
  EXPECT_EQ(shown[0].text, "first text");
  EXPECT_EQ(shown[0].caption, "First");
  EXPECT_EQ(shown[1].text, "");
  EXPECT_EQ(shown[1].style, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));

  W16MessageBoxRecord r = w16_MessageBoxRecord();
  EXPECT_EQ(r.calls, 2u);
  EXPECT_EQ(r.lastOwner, 0);
  EXPECT_STREQ(r.lastText, "");
  EXPECT_STREQ(r.lastCaption, "");
  EXPECT_EQ(r.lastAnswer, IDCANCEL);

  EXPECT_EQ(w16_SetMessageBoxAnswerer(nullptr, nullptr), &collect);
  EXPECT_EQ(MessageBox(0, "again", "Box", MB_OKCANCEL), IDOK);
  r = w16_MessageBoxRecord();
  EXPECT_EQ(r.calls, 3u);
  EXPECT_STREQ(r.lastText, "again");
  EXPECT_STREQ(r.lastCaption, "Box");
  EXPECT_EQ(r.lastStyle, static_cast<UINT>(MB_OKCANCEL));
  EXPECT_EQ(shown.size(), 2u);
}
