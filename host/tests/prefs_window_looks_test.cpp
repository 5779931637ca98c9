// `corvane prefs-window` on the Appearance category's Appearance and
// Colors pages: what starts with the suite, the toolbar style, and the
// colours through the colour dialog, stored as "#RRGGBB".
#include <string>
#include <vector>

#include "prefswindow_fixture.h"

namespace {

using Lines = std::vector<std::string>;

using LooksPages = PrefsWindow;

}  // namespace

// With mail starting the browser may stay off; with every component off
// the browser is turned on before writing.  Only the browser, Driftmere
// and the toolbar style are written.
TEST_F(LooksPages, SomethingAlwaysStarts) {
  const struct {
    const char *file, *script, *browser;
  } cases[] = {
      {"user_pref(\"general.startup.mail\", true);\nuser_pref(\"general.startup.browser\", false);\n", "", "false"},
      {"user_pref(\"general.startup.browser\", false);\n", "", "true"},
      {"user_pref(\"general.startup.browser\", false);\n", "check 1024 0\n", "true"},
      {"user_pref(\"general.startup.driftmere\", true);\n", "check 1024 0\n", "false"},
  };
  for (const auto &c : cases) {
    user(c.file);
    run(std::string("select Appearance\n") + c.script + "ok\n");
    ASSERT_EQ(status, 0) << c.file << out;
    EXPECT_EQ(get("general.startup.browser"), c.browser) << c.file << c.script;
  }
  user("");
  run("select Appearance\ncheck 1028 1\ncheck 1025 1\ncheck 1002 1\nok\n");
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(savedAll(), (Lines{"user_pref(\"browser.chrome.button_style\", 2);", "user_pref(\"general.startup.browser\", true);",
                            "user_pref(\"general.startup.driftmere\", true);"}))
      << "the mail box is neither loaded nor saved";
  lock("PrefConfig.lockPref(\"general.startup.news\", false);\nPrefConfig.lockPref(\"browser.chrome.button_style\", 1);\n");
  expectRefusedUnderLock({"select Appearance\ncheck 1026 1\n",
                          "select Appearance\ncheck 1000 1\n"},
                         "is hidden or disabled");
}

// Each button takes the colour dialog's answer on OK and keeps its colour
// on Cancel; the colours are stored as "#RRGGBB".
TEST_F(LooksPages, ColorButtonsGoThroughTheColorDialog) {
  user("user_pref(\"browser.foreground_color\", \"#102030\");\n");
  run("select Appearance/Colors\ncolor FF8000\nclick 1032\ncolor cancel\nclick 1033\ncolor 0000ee\nclick 1034\n"
      "color 551A8B\nclick 1035\ncheck 1025 1\ncheck 1026 1\nok\n");
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(savedAll(), (Lines{"user_pref(\"browser.anchor_color\", \"#0000EE\");",
                            "user_pref(\"browser.background_color\", \"#000000\");",
                            "user_pref(\"browser.chrome.button_style\", 0);",
                            "user_pref(\"browser.foreground_color\", \"#FF8000\");",
                            "user_pref(\"browser.underline_anchors\", true);",
                            "user_pref(\"browser.use_document_colors\", false);",
                            "user_pref(\"browser.visited_color\", \"#551A8B\");",
                            "user_pref(\"browser.wfe.use_windows_colors\", false);",
                            "user_pref(\"general.startup.browser\", true);",
                            "user_pref(\"general.startup.driftmere\", false);"}))
      << "the Appearance page, shown first, writes too";
  user("user_pref(\"browser.background_color\", \"#C0C0C0\");\n");
  run("select Appearance/Colors\ncolor cancel\nclick 1033\nok\n");
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(get("browser.background_color"), "#C0C0C0") << "a cancelled dialog keeps the colour";
}

// With Windows colours in use the text and background buttons are
// disabled; clearing the box enables them unless their colours are locked.
TEST_F(LooksPages, WindowsColorsDisableTheTextAndBackgroundButtons) {
  user("user_pref(\"browser.wfe.use_windows_colors\", true);\n");
  for (const char *id : {"1032", "1033"}) {
    run(std::string("select Appearance/Colors\nclick ") + id + "\n");
    EXPECT_EQ(status, 1) << id;
    EXPECT_NE(out.find(std::string("control ") + id + " is hidden or disabled"), std::string::npos) << out;
  }
  run("select Appearance/Colors\ncheck 1024 0\ncolor 123456\nclick 1033\nok\n");
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(get("browser.background_color"), "#123456");
  EXPECT_EQ(get("browser.wfe.use_windows_colors"), "false");
  lock("PrefConfig.lockPref(\"browser.foreground_color\", \"#000000\");\nPrefConfig.lockPref(\"browser.visited_color\", \"#800080\");\n");
  expectRefusedUnderLock({"select Appearance/Colors\ncheck 1024 1\ncheck 1024 0\nclick 1032\n",
                          "select Appearance/Colors\nclick 1035\n"},
                         "is hidden or disabled");
  run("select Appearance/Colors\ncheck 1024 1\ncheck 1024 0\ncolor 00FF00\nclick 1033\nok\n", "--lock lock.cfg");
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(get("browser.background_color"), "#00FF00");
}
