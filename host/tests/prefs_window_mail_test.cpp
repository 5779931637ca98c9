// `corvane prefs-window` on MAILOPTS's pages: the sender's identity, the
// start-up mode and the offline download settings, with their locks, the
// days field's check and the shell's choice of discussions.
#include <string>
#include <vector>

#include "prefswindow_fixture.h"

namespace {

using Lines = std::vector<std::string>;

using MailPages = PrefsWindow;

}  // namespace

// The three shown fields are written as typed; the reply-to address, the
// signature file and the card flag go back as they were read, and the
// signature's use follows whether a file is named.
TEST_F(MailPages, IdentityKeepsWhatItDoesNotShow) {
  user("user_pref(\"mail.identity.reply_to\", \"replies@corvane.example\");\n"
       "user_pref(\"mail.signature_file\", \"C:\\\\SIG.TXT\");\n"
       "user_pref(\"mail.attach_vcard\", true);\n");
  run("select Identity\nset 215 Ada Lovelace\nset 220 ada@corvane.example\nset 1383 Analytical\nok\n");
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(saved(), (Lines{"user_pref(\"mail.attach_vcard\", true);",
                            "user_pref(\"mail.identity.organization\", \"Analytical\");",
                            "user_pref(\"mail.identity.reply_to\", \"replies@corvane.example\");",
                            "user_pref(\"mail.identity.useremail\", \"ada@corvane.example\");",
                            "user_pref(\"mail.identity.username\", \"Ada Lovelace\");",
                            "user_pref(\"mail.signature_file\", \"C:\\\\SIG.TXT\");",
                            "user_pref(\"mail.use_signature_file\", true);"}));
  user("user_pref(\"mail.identity.username\", \"Ada\");\n");
  run("select Identity\nok\n");
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(get("mail.use_signature_file"), "false") << "no file named, no signature";
  EXPECT_EQ(get("mail.identity.username"), "Ada");
}

// Each start-up mode is its radio button; a locked mode disables all three
// and OK writes the mode back unchanged.
TEST_F(MailPages, OfflineStartupModeAndItsLock) {
  user("user_pref(\"offline.startup_mode\", 1);\n");
  run("select Offline\ncheck 1002 1\nok\n");
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(get("offline.startup_mode"), "2");
  run("select Offline\ncheck 1000 1\nok\n");
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(get("offline.startup_mode"), "0");
  lock("PrefConfig.lockPref(\"offline.startup_mode\", 1);\n"
       "PrefConfig.lockPref(\"mail.identity.useremail\", \"staff@corvane.example\");\n");
  expectRefusedUnderLock({"select Offline\ncheck 1000 1\n",
                          "select Offline\ncheck 1002 1\n",
                          "select Identity\nset 220 x\n"},
                         " disabled");
  run("select Identity\nset 215 Someone\nselect Offline\nok\n", "--lock lock.cfg");
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(get("mail.identity.username"), "Someone");
}

// The by-date box enables the period list, the days field and both radio
// buttons, even when the days are locked; clearing it disables them.
TEST_F(MailPages, ByDateSwitchesItsControlsWhateverTheLocks) {
  user("user_pref(\"offline.news.download.days\", 12);\n");
  run("select Offline/Download\nset 1007 3\n");
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find("script line 2: control 1007 is disabled"), std::string::npos) << out;
  run("select Offline/Download\ncheck 1003 1\ncheck 1005 1\nset 1007 30\ncheck 1010 1\nok\n");
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(saved(), (Lines{"user_pref(\"offline.news.download.by_date\", true);",
                            "user_pref(\"offline.news.download.days\", 30);",
                            "user_pref(\"offline.news.download.increments\", 0);",
                            "user_pref(\"offline.news.download.unread_only\", true);",
                            "user_pref(\"offline.news.download.use_days\", true);"}));
  run("select Offline/Download\ncheck 1003 0\npick 1006 1 week ago\n");
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find("script line 3: control 1006 is disabled"), std::string::npos) << out;
  lock("PrefConfig.lockPref(\"offline.news.download.days\", 9);\n");
  run("select Offline/Download\nset 1007 4\n", "--lock lock.cfg");
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find("control 1007 is disabled"), std::string::npos) << out;
  run("select Offline/Download\ncheck 1003 0\ncheck 1003 1\nset 1007 4\ncheck 1004 1\npick 1006 6 month ago\nok\n",
      "--lock lock.cfg");
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(get("offline.news.download.increments"), "4");
  EXPECT_EQ(get("offline.news.download.use_days"), "false");
}

// Locks on the unread switch, the by-date switch or the days-or-period
// choice disable their controls; the period list's lock disables it alone.
TEST_F(MailPages, DownloadLocksDisableTheirControls) {
  user("user_pref(\"offline.news.download.by_date\", true);\n");
  const struct {
    const char *lockLine, *script, *why;
  } cases[] = {
      {"PrefConfig.lockPref(\"offline.news.download.unread_only\", true);\n", "check 1010 0\n", "control 1010 is hidden or disabled"},
      {"PrefConfig.lockPref(\"offline.news.download.by_date\", true);\n", "check 1003 0\n", "control 1003 is hidden or disabled"},
      {"PrefConfig.lockPref(\"offline.news.download.by_date\", true);\n", "check 1005 1\n", "control 1005 is hidden or disabled"},
      {"PrefConfig.lockPref(\"offline.news.download.use_days\", false);\n", "set 1007 5\n", "control 1007 is disabled"},
      {"PrefConfig.lockPref(\"offline.news.download.increments\", 2);\n", "pick 1006 0\n", "control 1006 is disabled"},
  };
  for (const auto &c : cases) {
    lock(c.lockLine);
    run(std::string("select Offline/Download\n") + c.script, "--lock lock.cfg");
    EXPECT_EQ(status, 1) << c.lockLine;
    EXPECT_NE(out.find(c.why), std::string::npos) << c.lockLine << out;
  }
  lock("PrefConfig.lockPref(\"offline.news.download.increments\", 2);\n");
  run("select Offline/Download\nset 1007 8\ncheck 1005 1\nok\n", "--lock lock.cfg");
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(get("offline.news.download.days"), "8");
}

// Anything but digits in the days field beeps, says so and puts the last
// good number back; an empty field is 0.
TEST_F(MailPages, TheDaysFieldTakesDigitsOnly) {
  user("user_pref(\"offline.news.download.by_date\", true);\n"
       "user_pref(\"offline.news.download.days\", 7);\n");
  const std::string message = "beep 0x0010\nbox [Download] Please enter numeric digits only.";
  const struct {
    const char *typed, *days;
    bool refused;
  } cases[] = {
      {"12x", "7", true}, {"-1", "7", true}, {" 3", "7", true}, {"99999", "-31073", false}, {"", "0", false}, {"42", "42", false},
  };
  for (const auto &c : cases) {
    run(std::string("select Offline/Download\nset 1007 ") + c.typed + "\nok\n");
    ASSERT_EQ(status, 0) << c.typed << out;
    EXPECT_EQ(out.find(message) != std::string::npos, c.refused) << c.typed << out;
    EXPECT_EQ(get("offline.news.download.days"), c.days) << c.typed;
    user("user_pref(\"offline.news.download.by_date\", true);\n"
         "user_pref(\"offline.news.download.days\", 7);\n");
  }
  run("select Offline/Download\nset 1007 25\nset 1007 25a\nok\n");
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(get("offline.news.download.days"), "25") << "the last number accepted comes back";
}

// Select Messages hands the choice to the shell, which logs the
// discussions it offers.
TEST_F(MailPages, SelectMessagesAsksTheShell) {
  WriteFile("shell.txt", "discussion corvane.general\ndiscussion corvane.test\n");
  user("");
  run("select Offline/Download\nclick 1008\nclick 1008\ncancel\n");
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(ReadFile("log.txt"), "shell SelectMessages corvane.general corvane.test\n"
                                 "shell SelectMessages corvane.general corvane.test\n");
}
