// Saving the user file and the HTML listing.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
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

// A text of `length` bytes repeating `piece`.
std::string repeated(const std::string &piece, size_t length) {
  std::string text;
  while (text.size() < length) text += piece;
  text.resize(length);
  return text;
}

TEST_F(PrefSave, LongValuesAreSavedWhole) {
  const std::string values[] = {
      repeated("v", 5000),
      repeated("long value ", 20000),
      repeated("quote\"", 16384),  // its quoted form is past 16K
      repeated("v", 32766),         // the longest a script string holds
  };
  for (const std::string &value : values) {
    PREF_Cleanup();
    Start();
    ASSERT_EQ(PREF_SetCharPref("long", value.c_str()), PrefChanged) << value.size();
    ASSERT_EQ(PREF_SetIntPref("other", 1), PrefChanged);
    ASSERT_EQ(PREF_SavePrefFileAs("long.js"), 0) << value.size();
    PREF_Cleanup();
    ASSERT_TRUE(PREF_Init("long.js")) << value.size();
    EXPECT_EQ(Text("long"), value);
    EXPECT_EQ(Int("other"), 1);
  }
}

// Makes `wide`, 20,000 control characters: 80,000 bytes once quoted.
const std::string kWide =
    "var wide = '\\x01';"
    "while (wide.length < 20000) wide += wide.substring(0, 20000 - wide.length);";
// Makes `big`, 32,767 characters: one more than a saved text may hold.
const std::string kLong =
    "var big = 'x';"
    "while (big.length < 32767) big += big.substring(0, 32767 - big.length);";

// A line longer than one write carries (and than 64 KB) is saved whole and
// reads back, from a script's value as from a setter's.
TEST_F(PrefSave, ALineLongerThanOneWriteIsSavedAndReadBack) {
  Start();
  ASSERT_TRUE(Run(kWide + "user_pref('wide', wide);"));
  const std::string wide = repeated("\x01", 20000);
  EXPECT_EQ(Text("wide"), wide);
  const std::string quotes = repeated("\"\\", 32766);  // 65,532 bytes once quoted
  ASSERT_EQ(PREF_SetCharPref("quotes", quotes.c_str()), PrefChanged);
  ASSERT_EQ(PREF_SavePrefFileAs("wide.js"), 0);
  EXPECT_GT(ReadFile("wide.js").size(), 80000u + 65532u);
  PREF_Cleanup();
  ASSERT_TRUE(PREF_Init("wide.js"));
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(Text("wide"), wide);
  EXPECT_EQ(Text("quotes"), quotes);
}

// The store saves only what it can read back, and one value it could not
// save never stands in the way of the others.
TEST_F(PrefSave, AValueNoFileCouldCarryIsRefusedWhenSetAndBlocksNothing) {
  Start();
  PREF_SetIntPref("a.before", 1);
  struct Case {
    std::string name;
    std::string value;
  };
  const Case refused[] = {
      {"too.long", repeated("x", 32767)},        // longer than a script string
      {"far.too.long", repeated("x", 70000)},
      {repeated("n", 32767), "short"},            // the name is the line's too
  };
  for (const Case &c : refused) {
    EXPECT_EQ(PREF_SetCharPref(c.name.c_str(), c.value.c_str()), PrefFailed) << c.value.size();
    EXPECT_EQ(PREF_GetPrefType(c.name.c_str()), -1);
  }
  EXPECT_EQ(PREF_SetIntPref(repeated("n", 32767).c_str(), 1), PrefFailed);
  // From a script the value is refused the same way and the script goes on.
  EXPECT_TRUE(Run(kLong + "user_pref('too.long', big); user_pref('z.after', 2);"));
  EXPECT_EQ(PREF_GetPrefType("too.long"), -1);
  // A default is not saved, so it may be anything a script string holds.
  EXPECT_EQ(PREF_SetDefaultCharPref("wide.default", repeated("\x01", 20000).c_str()),
            PrefChanged);

  EXPECT_EQ(PREF_SavePrefFileAs("saved.js"), 0);
  EXPECT_EQ(ReadFile("saved.js"), std::string(kHeaders) +
                                      "user_pref(\"a.before\", 1);\r\n"
                                      "user_pref(\"z.after\", 2);\r\n");
}

TEST_F(PrefSave, ALockedValueNoFileCouldCarryIsLeftOutOfTheSave) {
  Start();
  ASSERT_TRUE(Run(kLong + "lockPref('big', big); lockPref('narrow', 'n');"));
  EXPECT_EQ(PREF_SavePrefFileAs("saved.js"), 0);
  EXPECT_EQ(ReadFile("saved.js"), std::string(kHeaders) + "user_pref(\"narrow\", \"n\");\r\n");
}

// Values that fit one by one may not fit together: such a save is refused
// and the old file kept.
TEST_F(PrefSave, ASaveThatWouldPassTheFileLimitIsRefused) {
  Start();
  const std::string old = "// old\r\nuser_pref(\"kept\", 1);\r\n";
  WriteFile("prefs.js", old);
  // 560 lines of 30,027 bytes pass the 16,777,216 bytes the store reads.
  const std::string value = repeated("x", 30000);
  auto nameOf = [](int i) { return "big." + std::to_string(100 + i); };
  for (int i = 0; i < 560; ++i)
    ASSERT_EQ(PREF_SetCharPref(nameOf(i).c_str(), value.c_str()), PrefChanged);
  EXPECT_EQ(PREF_SavePrefFileAs("prefs.js"), EFBIG);
  EXPECT_EQ(ReadFile("prefs.js"), old);
  EXPECT_FALSE(Exists("prefs.$$$"));
  ASSERT_EQ(PREF_ClearUserPref(nameOf(0).c_str()), PrefOK);
  ASSERT_EQ(PREF_ClearUserPref(nameOf(1).c_str()), PrefOK);
  EXPECT_EQ(PREF_SavePrefFileAs("prefs.js"), 0);
  EXPECT_EQ(ReadFile("prefs.js").size(), sizeof kHeaders - 1 + 558 * (30000 + 27));
}

// Saved files at the store's real sizes read back exactly.
TEST_F(PrefSave, FilesUpToTheLimitReadBackExactly) {
  struct Case {
    int count;       // preferences
    size_t target;   // bytes of the saved file, as near as the lines allow
  };
  const Case cases[] = {{700, 39000}, {700, 64000}, {2000, 65534}, {2000, 65537}, {600, 16777216}};
  for (const Case &c : cases) {
    PREF_Cleanup();
    Start();
    size_t perLine = (c.target - (sizeof kHeaders - 1)) / c.count;
    size_t total = sizeof kHeaders - 1;
    std::vector<std::string> values;
    auto nameOf = [](int i) {
      char name[16];
      std::snprintf(name, sizeof name, "p.n%05d", i);
      return std::string(name);
    };
    for (int i = 0; i < c.count; ++i) {
      // user_pref("p.n00000", "...");\r\n: 28 bytes besides the value.
      size_t length = i + 1 < c.count ? perLine - 28 : c.target - total - 28;
      values.push_back(repeated("value " + std::to_string(i) + " ", length));
      ASSERT_EQ(PREF_SetCharPref(nameOf(i).c_str(), values.back().c_str()), PrefChanged);
      total += length + 28;
    }
    ASSERT_EQ(PREF_SavePrefFileAs("prefs.js"), 0) << c.target;
    std::string saved = ReadFile("prefs.js");
    ASSERT_EQ(saved.size(), c.target);
    PREF_Cleanup();
    ASSERT_TRUE(PREF_Init("prefs.js")) << c.target;
    EXPECT_TRUE(boxes.empty()) << c.target;
    for (int i = 0; i < c.count; ++i) ASSERT_EQ(Text(nameOf(i).c_str()), values[i]) << i;
    ASSERT_EQ(PREF_SavePrefFile(), 0);
    EXPECT_EQ(ReadFile("prefs.js"), saved) << c.target;
  }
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
  EXPECT_EQ(result, ENOSPC);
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

TEST_F(PrefSave, TheListingGrowsPastItsFirstBlockAnd64K) {
  Start();
  for (int i = 0; i < 400; ++i) PREF_SetIntPref(("grow.n" + std::to_string(i)).c_str(), i);
  char *listing = PREF_AboutConfig();
  ASSERT_NE(listing, nullptr);
  EXPECT_GT(std::strlen(listing), 8192u);
  EXPECT_EQ(listingLines(listing).size(), 400u);
  rt_free(listing);
  for (int i = 0; i < 700; ++i)
    PREF_SetCharPref(("wide.n" + std::to_string(i)).c_str(), repeated("w", 100).c_str());
  listing = PREF_AboutConfig();
  ASSERT_NE(listing, nullptr);
  EXPECT_GT(std::strlen(listing), 65535u);
  EXPECT_EQ(listingLines(listing).size(), 1100u);
  rt_free(listing);
}

}  // namespace
