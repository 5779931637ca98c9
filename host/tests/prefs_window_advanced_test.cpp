// `corvane prefs-window` on the Advanced category: the product's switches
// and cookies, the cache with its two Clear buttons, the proxy modes and
// the manual proxy dialog, with the saved user file, the locks and the
// shell's record of what it was told at once.
#include <string>
#include <vector>

#include "prefswindow_fixture.h"

namespace {

using Lines = std::vector<std::string>;

using AdvancedPages = PrefsWindow;

}  // namespace

// Every switch and the cookie choice go to their preferences; a locked
// switch or cookie choice disables its controls.
TEST_F(AdvancedPages, SwitchesAndCookies) {
  user("user_pref(\"security.enable_java\", true);\nuser_pref(\"network.cookie.cookieBehavior\", 2);\n");
  run("select Advanced\ncheck 1024 1\ncheck 1025 0\ncheck 1026 1\ncheck 1027 1\ncheck 1028 1\ncheck 1029 1\n"
      "check 1030 1\ncheck 1001 1\nok\n");
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(saved(), (Lines{"user_pref(\"autoupdate.enabled\", true);", "user_pref(\"browser.enable_style_sheets\", true);",
                            "user_pref(\"general.always_load_images\", true);", "user_pref(\"javascript.enabled\", true);",
                            "user_pref(\"network.cookie.cookieBehavior\", 1);",
                            "user_pref(\"network.cookie.warnAboutCookies\", true);",
                            "user_pref(\"security.email_as_ftp_password\", true);",
                            "user_pref(\"security.enable_java\", false);"}));
  lock("PrefConfig.lockPref(\"javascript.enabled\", false);\nPrefConfig.lockPref(\"network.cookie.cookieBehavior\", 0);\n");
  expectRefusedUnderLock({"select Advanced\ncheck 1026 1\n",
                          "select Advanced\ncheck 1002 1\n"},
                         "is hidden or disabled");
  run("select Advanced\ncheck 1027 0\nok\n", "--lock lock.cfg");
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(get("browser.enable_style_sheets"), "false");
}

// The sizes are unsigned 16-bit numbers of at most five characters: 99999
// wraps, letters count as 0, a leading number is kept.
TEST_F(AdvancedPages, CacheSizesAreUnsignedFiveCharacterFields) {
  const struct {
    const char *typed, *stored;
  } cases[] = {{"99999", "34463"}, {"abc", "0"}, {"512k", "512"}, {"65535", "65535"}, {"", "0"}};
  for (const auto &c : cases) {
    user("user_pref(\"browser.cache.disk_cache_size\", 7680);\n");
    run(std::string("select Advanced/Cache\nset 1008 ") + c.typed + "\nset 1009 " + c.typed + "\nok\n");
    ASSERT_EQ(status, 0) << c.typed << out;
    EXPECT_EQ(get("browser.cache.disk_cache_size"), c.stored) << c.typed;
    EXPECT_EQ(get("browser.cache.memory_cache_size"), c.stored) << c.typed;
  }
  user("");
  run("select Advanced/Cache\nset 1010 C:\\CACHE\ncheck 1001 1\nok\n");
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(saved(), (Lines{"user_pref(\"browser.cache.check_doc_frequency\", 1);",
                            "user_pref(\"browser.cache.directory\", \"C:\\\\CACHE\");",
                            "user_pref(\"browser.cache.disk_cache_size\", 0);",
                            "user_pref(\"browser.cache.memory_cache_size\", 0);"}));
  lock("PrefConfig.lockPref(\"browser.cache.directory\", \"D:\\\\\");\nPrefConfig.lockPref(\"browser.cache.check_doc_frequency\", 2);\n");
  expectRefusedUnderLock({"select Advanced/Cache\nset 1010 x\n",
                          "select Advanced/Cache\ncheck 1000 1\n"},
                         "disabled");
}

// Each Clear button asks first; on OK the shell is told the size went to
// 0 and back at once, and the frame's Cancel does not undo it.
TEST_F(AdvancedPages, ClearCacheTellsTheShellAtOnce) {
  WriteFile("shell.txt", "watch browser.cache.\n");
  user("user_pref(\"browser.cache.disk_cache_size\", 5000);\nuser_pref(\"browser.cache.memory_cache_size\", 1024);\n");
  const std::string before = ReadFile("prefs.js");
  run("select Advanced/Cache\nbox cancel\nclick 1032\nbox ok\nclick 1032\nbox ok\nclick 1033\ncancel\n");
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("box [Disk Cache] This will remove all the files currently in your disk cache.\r\nContinue?"),
            std::string::npos) << out;
  EXPECT_NE(out.find("box [Memory Cache] This will remove all the files currently in your memory cache.\r\nContinue?"),
            std::string::npos) << out;
  EXPECT_EQ(ReadFile("log.txt"), "shell pref browser.cache.disk_cache_size 0\n"
                                 "shell pref browser.cache.disk_cache_size 5000\n"
                                 "shell pref browser.cache.memory_cache_size 0\n"
                                 "shell pref browser.cache.memory_cache_size 1024\n");
  EXPECT_EQ(ReadFile("prefs.js"), before) << "Cancel saves nothing else";
}

// Direct is shown for every type but 1 and 2 and is written as 3; View
// works only for manual, the address and Reload only for automatic, and a
// locked type leaves View and the address disabled in every mode.
TEST_F(AdvancedPages, ProxyModesAndTheirLocks) {
  for (const char *type : {"0", "3", "7"}) {
    user(std::string("user_pref(\"network.proxy.type\", ") + type + ");\n");
    run("select Advanced/Proxies\nclick 1032\n");
    EXPECT_EQ(status, 1) << type;
    EXPECT_NE(out.find("control 1032 is hidden or disabled"), std::string::npos) << type << out;
    run("select Advanced/Proxies\nok\n");
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(get("network.proxy.type"), "3") << type;
  }
  user("user_pref(\"network.proxy.type\", 1);\n");
  run("select Advanced/Proxies\nset 1008 http://pac.example/\n");
  EXPECT_NE(out.find("control 1008 is disabled"), std::string::npos) << out;
  run("select Advanced/Proxies\ncheck 1002 1\nset 1008 http://pac.example/proxy.pac\nok\n");
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(get("network.proxy.type"), "2");
  EXPECT_EQ(get("network.proxy.autoconfig_url"), "http://pac.example/proxy.pac");
  run("select Advanced/Proxies\ncheck 1001 1\nclick 1033\n");
  EXPECT_NE(out.find("control 1033 is hidden or disabled"), std::string::npos) << "Reload is for automatic only\n" << out;
  for (const char *mode : {"1", "2"}) {
    lock(std::string("PrefConfig.lockPref(\"network.proxy.type\", ") + mode + ");\n");
    expectRefusedUnderLock({"select Advanced/Proxies\nclick 1032\n",
                            "select Advanced/Proxies\nset 1008 x\n",
                            "select Advanced/Proxies\ncheck 1000 1\n"},
                           "disabled", mode);
  }
}

// Reload tells the shell the address went empty and back at once.
TEST_F(AdvancedPages, ReloadTellsTheShellAtOnce) {
  WriteFile("shell.txt", "watch network.proxy.autoconfig_url\n");
  user("user_pref(\"network.proxy.type\", 2);\nuser_pref(\"network.proxy.autoconfig_url\", \"http://pac.example/\");\n");
  run("select Advanced/Proxies\nclick 1033\ncancel\n");
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(ReadFile("log.txt"), "shell pref network.proxy.autoconfig_url \"\"\n"
                                 "shell pref network.proxy.autoconfig_url \"http://pac.example/\"\n");
}

// The manual dialog writes its thirteen preferences at its own OK, even
// when the frame is cancelled; ports wrap modulo 65536; its Cancel writes
// nothing.
TEST_F(AdvancedPages, TheManualProxyDialogWritesAtItsOwnOK) {
  WriteFile("shell.txt", "watch network.\n");
  user("user_pref(\"network.proxy.type\", 1);\nuser_pref(\"network.proxy.ftp\", \"ftp-proxy.example\");\n");
  run("select Advanced/Proxies\nclick 1032\nset 1008 proxy.example\nset 1009 70000\nset 1011 -1\n"
      "set 1020 corvane.example\ncancel\ncancel\n");
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(ReadFile("log.txt"), "") << "the dialog's Cancel tells nothing";
  run("select Advanced/Proxies\nclick 1032\nset 1008 proxy.example\nset 1009 70000\nset 1011 -1\nset 1015 1080\n"
      "set 1020 corvane.example,localhost\nok\ncancel\n");
  ASSERT_EQ(status, 0) << out;
  const std::string log = ReadFile("log.txt");
  for (const char *line : {"shell pref network.proxy.http \"proxy.example\"\n", "shell pref network.proxy.http_port 4464\n",
                           "shell pref network.proxy.ssl_port 65535\n", "shell pref network.hosts.socks_serverport 1080\n",
                           "shell pref network.proxy.no_proxies_on \"corvane.example,localhost\"\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line << log;
  EXPECT_EQ(log.find("network.proxy.ftp \""), std::string::npos) << "an unchanged host is no change\n" << log;
  run("select Advanced/Proxies\nclick 1032\nset 1009 70000\nok\nok\n");
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(get("network.proxy.http_port"), "4464");
  EXPECT_EQ(get("network.proxy.ftp"), "ftp-proxy.example");
  lock("PrefConfig.lockPref(\"network.proxy.http\", \"fixed.example\");\n");
  run("select Advanced/Proxies\nclick 1032\nset 1008 x\n", "--lock lock.cfg");
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find("control 1008 is disabled"), std::string::npos) << out;
}
