// `corvane prefs-window` over the real page servers: the Veldro, Languages
// and Waymark pages driven by scripts, the user file after OK and Cancel,
// locked preferences, the shell's calls, the pictures, and hostile input.
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>


#include "prefswindow_fixture.h"

// The Veldro page: the start mode, the current page from the shell, the
// history days; OK writes the page's three preferences and nothing of a
// page never shown.
TEST_F(PrefsWindow, TheVeldroPageAppliesWhatTheUserSet) {
  user("user_pref(\"browser.startup.homepage\", \"http://old.example/\");\n");
  run("select Veldro\ncheck 1002 1\nclick 1032\nset 1009 30\nok\n");
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(saved(), (std::vector<std::string>{"user_pref(\"browser.link_expiration\", 30);",
                                               "user_pref(\"browser.startup.homepage\", \"http://www.corvane.example/today\");",
                                               "user_pref(\"browser.startup.page\", 2);"}));
  EXPECT_EQ(get("browser.startup.homepage"), "http://www.corvane.example/today");
  EXPECT_EQ(ReadFile("log.txt"), "shell GetCurrentPage http://www.corvane.example/today\n");
}

// Shown twice, the page reads its preferences and asks the shell once, and
// what was typed the first time is still there.
TEST_F(PrefsWindow, AShownAgainPageKeepsItsEdits) {
  user("");
  run("select Veldro\nset 1008 http://typed.example/\nselect Veldro/Languages\nselect Veldro\nok\n");
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(get("browser.startup.homepage"), "http://typed.example/");
  EXPECT_EQ(ReadFile("log.txt"), "shell GetCurrentPage http://www.corvane.example/today\n");
}

// Clear History writes at once and puts the days back; Cancel afterwards
// saves nothing, and the file stays byte for byte.
TEST_F(PrefsWindow, ClearHistoryWritesAtOnceAndCancelSavesNothing) {
  user("user_pref(\"browser.link_expiration\", 9);\n");
  const std::string before = ReadFile("prefs.js");
  run("select Veldro\nbox ok\nclick 1034\ncancel\n");
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("box [History] This will clear the list of pages you have previously visited.\r\nContinue?"),
            std::string::npos)
      << out;
  EXPECT_EQ(ReadFile("prefs.js"), before);
  run("select Veldro\nbox ok\nclick 1034\nok\n");
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(get("browser.link_expiration"), "9") << "the days come back after the clearing";
  run("select Veldro\nbox ok\nclick 1035\nok\n");
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(get("browser.url_history.URL_15"), "");
  EXPECT_EQ(get("browser.url_history.clear"), "1");
}

// de,en shows two entries; moving en up stores en,de; adding a language
// already there selects it rather than adding a copy.
TEST_F(PrefsWindow, LanguagesAreReorderedAddedAndDeleted) {
  user("user_pref(\"intl.accept_languages\", \"de,en\");\n");
  run("select Veldro/Languages\npick 1048 en\nclick 1034\nclick 1032\nset 1008 de\nok\nok\n");
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(get("intl.accept_languages"), "en,de");
  run("select Veldro/Languages\nclick 1032\npick 1048 French/France [fr-FR]\nok\npick 1048 de\nclick 1033\nok\n");
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(get("intl.accept_languages"), "en,French/France [fr-FR]");
}

// Typing in Others disables the list of the Add Languages dialog; clearing
// it enables the list again.
TEST_F(PrefsWindow, TypingAnotherLanguageDisablesTheList) {
  user("");
  run("select Veldro/Languages\nclick 1032\nset 1008 x-klingon\npick 1048 0\n");
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find("corvane prefs-window: script line 4: control 1048 is disabled"), std::string::npos) << out;
  run("select Veldro/Languages\nclick 1032\nset 1008 x-klingon\nset 1008\npick 1048 Afrikaans [af]\nok\nok\n");
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(get("intl.accept_languages"), "Afrikaans [af]");
}

// With browser.related.enabled false the autoload buttons and the domains
// are disabled; checking Tanglewise enables them.
TEST_F(PrefsWindow, TheWaymarkPageFollowsTanglewise) {
  user("user_pref(\"browser.related.enabled\", false);\n");
  run("select Veldro/Waymark\nset 1008 example.com\n");
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find("script line 2: control 1008 is disabled"), std::string::npos) << out;
  run("select Veldro/Waymark\ncheck 1024 1\ncheck 1001 1\nset 1008 example.com,corvane.example\ncheck 1025 1\nok\n");
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(saved(), (std::vector<std::string>{"user_pref(\"browser.goBrowsing.enabled\", true);",
                                               "user_pref(\"browser.related.autoload\", 1);",
                                               "user_pref(\"browser.related.disabledForDomains\", \"example.com,corvane.example\");",
                                               "user_pref(\"browser.related.enabled\", true);"}));
}

// A lock file's preferences disable their controls.
TEST_F(PrefsWindow, LockedPreferencesDisableTheirControls) {
  user("");
  lock("PrefConfig.lockPref(\"browser.startup.homepage\", \"http://intranet.example/\");\n"
       "PrefConfig.lockPref(\"intl.accept_languages\", \"en\");\n");
  const struct {
    const char *script;
    const char *why;
  } cases[] = {
      {"select Veldro\nset 1008 x\n", "script line 2: control 1008 is disabled"},
      {"select Veldro\nclick 1033\n", "script line 2: control 1033 is hidden or disabled"},
      {"select Veldro/Languages\nclick 1032\n", "script line 2: control 1032 is hidden or disabled"},
  };
  for (const auto &c : cases) {
    run(c.script, "--lock lock.cfg");
    EXPECT_EQ(status, 1) << c.script;
    EXPECT_NE(out.find(c.why), std::string::npos) << out;
  }
  run("select Veldro\nset 1009 5\nok\n", "--lock lock.cfg");
  EXPECT_EQ(status, 0) << out;
}

// F1 and Help call the shell's help with the shown page's topic.
TEST_F(PrefsWindow, HelpGoesToTheShellWithThePagesTopic) {
  user("");
  run("select Veldro/Languages\nkey F1\nselect Veldro\nclick 9\ncancel\n");
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(ReadFile("log.txt"), "shell help veldrane:PREFERENCES_VELDRO_LANGUAGES\n"
                                 "shell GetCurrentPage http://www.corvane.example/today\n"
                                 "shell help veldrane:PREFERENCES_VELDRO\n");
}

// Every page's picture decodes, and a second run draws the same bytes.
TEST_F(PrefsWindow, PicturesDecodeAndRepeat) {
  user("user_pref(\"intl.accept_languages\", \"de,en\");\n");
  ASSERT_EQ(mkdir(HostPath("a").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(HostPath("b").c_str(), 0755), 0);
  const std::string script = "select Veldro\npng veldro\nselect Veldro/Languages\npick 1048 en\npng languages\n"
                             "select Veldro/Waymark\npng waymark\nselect Advanced\npng advanced\n"
                             "select Advanced/Cache\npng cache\nselect Advanced/Proxies\ncheck 1001 1\npng proxies\n"
                             "click 1032\npng manualproxy\ncancel\nselect Identity\npng identity\n"
                             "select Offline\npng offline\nselect Offline/Download\ncheck 1003 1\npng download\n"
                             "select Appearance\npng appearance\nselect Appearance/Fonts\npng fonts\nselect Appearance/Colors\ncolor 336699\nclick 1033\npng colors\n";
  for (const char *folder : {"a", "b"}) {
    run(script + "cancel\n", std::string("--png ") + folder);
    ASSERT_EQ(status, 0) << out;
  }
  for (const char *name : {"veldro", "languages", "waymark", "advanced", "cache", "proxies", "manualproxy", "identity",
                           "offline", "download", "appearance", "fonts", "colors"}) {
    const std::string a = ReadFile(std::string("a/") + name + ".png"), b = ReadFile(std::string("b/") + name + ".png");
    EXPECT_GT(a.size(), 100u) << name;
    EXPECT_EQ(a, b) << name << " draws the same twice";
    const std::string pil = "/usr/bin/python3 -c 'import PIL.Image,sys; im = PIL.Image.open(sys.argv[1]); im.load(); "
                            "sys.exit(0 if im.size[0] > 300 else 1)' " +
                            HostPath(std::string("a/") + name + ".png") + " 2>/dev/null";
    EXPECT_EQ(std::system(pil.c_str()), 0) << "PIL (python3-pil) decodes " << name;
  }
}

// Hostile input: a missing control or page, a script ending with the
// window open, a lock file that fails its digest: status 1 with the
// failing line, nothing saved, the user file as it was, even with a
// thousand preferences no page knows.
TEST_F(PrefsWindow, HostileInputFailsWithItsLineAndSavesNothing) {
  std::string many;
  for (int i = 0; i < 1000; i++) many += "user_pref(\"nobody.knows." + std::to_string(i) + "\", " + std::to_string(i) + ");\n";
  user(many);
  const std::string before = ReadFile("prefs.js");
  WriteFile("forged.cfg", "not a sealed file\n");
  const struct {
    const char *script, *options, *why;
  } cases[] = {
      {"select Veldro\nset 1099 x\nok\n", "", "script line 2: no control 1099"},
      {"# the pages\nselect Nowhere\nok\n", "", "script line 2: no page Nowhere"},
      {"select Veldro/Nowhere\nok\n", "", "script line 1: no page Veldro/Nowhere"},
      {"select Veldro\nfrobnicate\nok\n", "", "script line 2: unknown step frobnicate"},
      {"select Veldro\nset 1009 4\n", "", "script line 2: the script ends with the window open"},
      {"select Veldro\nok\n", "--lock forged.cfg", "lock file forged.cfg does not match its digest"},
  };
  for (const auto &c : cases) {
    run(c.script, c.options);
    EXPECT_EQ(status, 1) << c.script;
    EXPECT_NE(out.find(std::string("corvane prefs-window: ") + c.why), std::string::npos) << out;
    EXPECT_EQ(ReadFile("prefs.js"), before) << c.script;
  }
  run("select Veldro\nset 1009 4\nok\n");
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(get("nobody.knows.999"), "999") << "the preferences no page knows are kept";
  EXPECT_EQ(get("browser.link_expiration"), "4");
}

// Browse puts the chosen file in the location; a cancelled dialog leaves
// the location alone.
TEST_F(PrefsWindow, BrowseChoosesTheHomePageFile) {
  user("user_pref(\"browser.startup.homepage\", \"http://old.example/\");\n");
  WriteFile("HOME.HTM", "<html>\n");
  run("select Veldro\nfile cancel\nclick 1033\nok\n");
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(get("browser.startup.homepage"), "http://old.example/");
  run("select Veldro\nfile HOME.HTM\nclick 1033\nok\n");
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(get("browser.startup.homepage"), "C:\\HOME.HTM");
}
