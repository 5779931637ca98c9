// `corvane prefs-window` on the Fonts page: the face lists from the
// screen's fonts, the sizes, the encodings the shell holds and what it is
// told at OK.
#include <string>
#include <vector>

#include "prefswindow_fixture.h"

namespace {

class FontsPage : public PrefsWindow {
 protected:
  void SetUp() override {
    PrefsWindow::SetUp();
    WriteFile("shell.txt", "encoding Western|Times New Roman|12|Courier New|10\n"
                           "encoding Central European|Arial|14|Courier New|9\n"
                           "encoding Everything|Arial|12|Arial|12|all\n"
                           "current-encoding 1\n");
    user("");
  }
};

}  // namespace

// (A number picks a size list's entry by its index: 3 is 11 points, 7 is
// 18, 10 is 24 and 15 is 72.)

// The screen's default fonts: Symbol (symbol set) and the raster faces
// are never listed; Courier New is fixed, the others variable; with
// show-all both lists take every scalable face.
TEST_F(FontsPage, FaceListsFollowPitchAndLeaveOutSymbolAndRasterFonts) {
  const struct {
    const char *script, *why;
  } refused[] = {
      {"pick 1041 Courier New\n", "control 1041 has no entry Courier New"},
      {"pick 1043 Arial\n", "control 1043 has no entry Arial"},
      {"pick 1041 Symbol\n", "control 1041 has no entry Symbol"},
      {"pick 1041 MS Sans Serif\n", "control 1041 has no entry MS Sans Serif"},
      {"pick 1043 System\n", "control 1043 has no entry System"},
  };
  for (const auto &c : refused) {
    run(std::string("select Appearance/Fonts\n") + c.script);
    EXPECT_EQ(status, 1) << c.script;
    EXPECT_NE(out.find(c.why), std::string::npos) << c.script << out;
  }
  run("select Appearance/Fonts\npick 1041 Times New Roman\npick 1042 7\npick 1043 Courier New\npick 1044 3\n"
      "check 1002 1\nok\n");
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(get("browser.use_document_fonts"), "2");
  EXPECT_EQ(ReadFile("log.txt"), "shell GetEncodingCount 3\n"
                                 "shell SetEncodingFonts Central European Times New Roman 18 Courier New 11\n");
  run("select Appearance/Fonts\npick 1040 Everything\npick 1043 Times New Roman\npick 1041 Courier New\nok\n");
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(ReadFile("log.txt").find("shell SetEncodingFonts Everything Courier New 12 Times New Roman 12\n"),
            std::string::npos) << ReadFile("log.txt");
}

// Switching to another encoding and back shows what the shell holds, not
// what was chosen before the switch; only the encoding shown is written.
TEST_F(FontsPage, SwitchingEncodingsDropsChoicesNotApplied) {
  run("select Appearance/Fonts\npick 1041 Times New Roman\npick 1042 10\npick 1040 Western\npick 1040 Central European\nok\n");
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(ReadFile("log.txt"), "shell GetEncodingCount 3\nshell SetEncodingFonts Central European Arial 14 Courier New 9\n");
  run("select Appearance/Fonts\npick 1040 Western\npick 1044 15\nok\n");
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(ReadFile("log.txt").find("shell SetEncodingFonts Western Times New Roman 12 Courier New 72\n"), std::string::npos)
      << ReadFile("log.txt");
}

// A locked document-fonts mode disables its three buttons.
TEST_F(FontsPage, ALockedModeDisablesItsButtons) {
  lock("PrefConfig.lockPref(\"browser.use_document_fonts\", 1);\n");
  run("select Appearance/Fonts\ncheck 1000 1\n", "--lock lock.cfg");
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find("control 1000 is hidden or disabled"), std::string::npos) << out;
}
