// Saving the user file and the HTML listing.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "basert16/prhost.h"
#include "preftest.h"

namespace {

const char kHeaders[] =
    "// Corvane User Preferences\r\n// This is a generated file!  Do not edit.\r\n\r\n";

class PrefSave : public PrefTest {
 protected:
  // A known set: only user values that differ from the default, and locked
  // preferences, are saved.
  void SetKnownPreferences() {
    PREF_SetDefaultIntPref("z.default.only", 1);
    PREF_SetDefaultIntPref("d.same", 4);
    PREF_SetIntPref("d.same", 4);
    PREF_SetIntPref("b.int", -1);
    PREF_SetBoolPref("a.bool", PR_FALSE);
    PREF_SetCharPref("c.str", "a\"b\\c");
    ASSERT_TRUE(Run("lockPref('e.locked', 'L'); lockPref('f.lock2', 1);"));
    PREF_SetIntPref("f.lock2", 2);
    PREF_SetCharPref("g.we\"ird\nname", "line1\nline2\r\tend\x1A");
    PREF_SetIntPref("h.max", 2147483647);
    PREF_SetIntPref("h.min", -2147483647 - 1);
  }
};

const char kKnownLines[] =
    "user_pref(\"a.bool\", false);\r\n"
    "user_pref(\"b.int\", -1);\r\n"
    "user_pref(\"c.str\", \"a\\\"b\\\\c\");\r\n"
    "user_pref(\"e.locked\", \"L\");\r\n"
    "user_pref(\"f.lock2\", 2);\r\n"
    "user_pref(\"g.we\\\"ird\\nname\", \"line1\\nline2\\r\\tend\\x1A\");\r\n"
    "user_pref(\"h.max\", 2147483647);\r\n"
    "user_pref(\"h.min\", -2147483648);\r\n";

TEST_F(PrefSave, TheFileHoldsTheHeadersAndSortedEscapedUserPrefLines) {
  Start();
  SetKnownPreferences();
  EXPECT_EQ(PREF_SavePrefFileAs("saved.js"), 0);
  EXPECT_EQ(ReadFile("saved.js"), std::string(kHeaders) + kKnownLines);
  EXPECT_FALSE(Exists("saved.$$$"));
}

TEST_F(PrefSave, WhatIsSavedReadsBackAsUserValues) {
  WriteFile("prefs.js", "// kept header\n");
  ASSERT_TRUE(PREF_Init("prefs.js"));
  ASSERT_TRUE(PREF_EvaluateConfigScript("", 0, "x", PR_FALSE, PR_TRUE, PR_FALSE));
  SetKnownPreferences();
  EXPECT_EQ(PREF_SavePrefFile(), 0);
  std::string first = ReadFile("prefs.js");
  PREF_Cleanup();

  ASSERT_TRUE(PREF_Init("prefs.js"));
  EXPECT_TRUE(boxes.empty());
  PRBool b = 7;
  EXPECT_EQ(PREF_GetBoolPref("a.bool", &b), PrefOK);
  EXPECT_EQ(b, PR_FALSE);
  EXPECT_EQ(Int("b.int"), -1);
  EXPECT_EQ(Text("c.str"), "a\"b\\c");
  EXPECT_EQ(Text("e.locked"), "L");  // a user value now
  EXPECT_FALSE(PREF_PrefIsLocked("e.locked"));
  EXPECT_EQ(Int("f.lock2"), 2);
  EXPECT_EQ(Text("g.we\"ird\nname"), "line1\nline2\r\tend\x1A");
  EXPECT_EQ(Int("h.max"), 2147483647);
  EXPECT_EQ(Int("h.min"), -2147483647 - 1);
  EXPECT_EQ(PREF_GetPrefType("d.same"), -1);
  EXPECT_EQ(PREF_GetPrefType("z.default.only"), -1);
  // Saved again, the file is the same, its header line kept.
  EXPECT_EQ(PREF_SavePrefFile(), 0);
  EXPECT_EQ(ReadFile("prefs.js"), first);
  EXPECT_EQ(first.substr(0, 16), "// kept header\r\n");
}

TEST_F(PrefSave, TheUserFilesFirstLineIsTheHeaderOfTheSave) {
  struct Case {
    const char *file;
    const char *saved;
  };
  const Case cases[] = {
      {"// mine\r\nuser_pref('x', 1);\r\n",
       "// mine\r\n// This is a generated file!  Do not edit.\r\n\r\nuser_pref(\"x\", 1);\r\n"},
      // Without a line end the second header line follows on the same line.
      {"// only a header",
       "// only a header// This is a generated file!  Do not edit.\r\n\r\n"},
  };
  for (const Case &c : cases) {
    PREF_Cleanup();
    WriteFile("prefs.js", c.file);
    ASSERT_TRUE(PREF_Init("prefs.js"));
    EXPECT_EQ(PREF_SavePrefFile(), 0);
    EXPECT_EQ(ReadFile("prefs.js"), c.saved);
  }
}

TEST_F(PrefSave, AnEmptyTableOrNoFileName) {
  Start();
  EXPECT_EQ(PREF_SavePrefFileAs("empty.js"), 0);
  EXPECT_EQ(ReadFile("empty.js"), kHeaders);
  PREF_SetIntPref("a", 1);
  EXPECT_EQ(PREF_SavePrefFile(), 0);  // PREF_Init got no name: nothing written
  EXPECT_EQ(PREF_SavePrefFileAs(nullptr), 0);
}

TEST_F(PrefSave, LongValuesAreSavedWhole) {
  Start();
  std::string value(5000, 'v');
  PREF_SetCharPref("long", value.c_str());
  EXPECT_EQ(PREF_SavePrefFileAs("long.js"), 0);
  PREF_Cleanup();
  ASSERT_TRUE(PREF_Init("long.js"));
  EXPECT_EQ(Text("long"), value);
}

// A save that cannot be completed leaves the old file as it was and says so.
TEST_F(PrefSave, AFailedSaveKeepsTheOldFileAndReportsTheError) {
  Start();
  PREF_SetCharPref("a", std::string(400, 'x').c_str());
  const std::string old = "// old\r\nuser_pref(\"kept\", 1);\r\n";

  // The old file is read-only.
  WriteFile("ro.js", old);
  ASSERT_EQ(chmod(HostPath("ro.js").c_str(), 0444), 0);
  EXPECT_EQ(PREF_SavePrefFileAs("ro.js"), EACCES);
  EXPECT_EQ(ReadFile("ro.js"), old);

  // The new file cannot be made beside it.
  WriteFile("blocked.js", old);
  ASSERT_EQ(mkdir(HostPath("blocked.$$$").c_str(), 0755), 0);
  EXPECT_GT(PREF_SavePrefFileAs("blocked.js"), 0);
  EXPECT_EQ(ReadFile("blocked.js"), old);

  // The disk fills while the new file is written.
  WriteFile("full.js", old);
  signal(SIGXFSZ, SIG_IGN);
  rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = 200;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  int16 result = PREF_SavePrefFileAs("full.js");
  setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_GT(result, 0);
  EXPECT_EQ(ReadFile("full.js"), old);
  EXPECT_FALSE(Exists("full.$$$"));

  // And a file whose name ends in the new file's extension gets another.
  EXPECT_EQ(PREF_SavePrefFileAs("odd.$$$"), 0);
  EXPECT_EQ(ReadFile("odd.$$$").substr(0, sizeof kHeaders - 1), kHeaders);
  EXPECT_FALSE(Exists("odd.$$1"));
}

std::vector<std::string> listingLines(const char *listing) {
  std::string text = listing;
  EXPECT_EQ(text.substr(0, 6), "<HTML>");
  std::vector<std::string> lines;
  for (size_t at = 6; at < text.size();) {
    size_t end = text.find("<br>", at);
    EXPECT_NE(end, std::string::npos);
    lines.push_back(text.substr(at, end + 4 - at));
    at = end + 4;
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

TEST_F(PrefSave, TheListingColoursEachPreferenceByWhereItsValueComesFrom) {
  Start();
  PREF_SetIntPref("user", 100000);
  PREF_SetDefaultBoolPref("default", PR_TRUE);
  ASSERT_TRUE(Run("config('config', 'c'); lockPref('locked', 1);"));
  PREF_SetIntPref("locked", 2);  // a differing user value, hidden by the lock
  PREF_SetCharPref("<b>name</b>", "a&b \"q\" <i>");
  char *listing = PREF_AboutConfig();
  ASSERT_NE(listing, nullptr);
  EXPECT_EQ(listingLines(listing), (std::vector<std::string>{
      "<font color=\"black\">config =  c</font><br>",
      "<font color=\"blue\">&lt;b&gt;name&lt;/b&gt; =  a&amp;b &quot;q&quot; &lt;i&gt;</font><br>",
      "<font color=\"blue\">user =  100000</font><br>",
      "<font color=\"green\">default =  true</font><br>",
      "<font color=\"red\">locked =  1</font><br>",
  }));
  rt_free(listing);
}

TEST_F(PrefSave, TheListingGrowsPastItsFirstBlock) {
  Start();
  for (int i = 0; i < 400; ++i) PREF_SetIntPref(("grow.n" + std::to_string(i)).c_str(), i);
  char *listing = PREF_AboutConfig();
  ASSERT_NE(listing, nullptr);
  EXPECT_GT(std::strlen(listing), 8192u);
  EXPECT_EQ(listingLines(listing).size(), 400u);
  rt_free(listing);
}

}  // namespace
