// The preference table: setters and their results, getters, colours and
// rectangles, configuration values, deletion, child lists and callbacks.
#include <algorithm>
#include <cstring>
#include <functional>
#include <set>

#include "basert16/prhost.h"
#include "preftest.h"
#include "win16/module.h"

namespace {

using Op = std::function<PrefResult()>;

// A step on the table: what it returns, how many callbacks it fires and
// what the preference's visible value reads afterwards.
struct Step {
  const char *what;
  Op op;
  PrefResult result;
  // Counted on the fixture's watch, whose empty prefix matches each name, so a callback for
  // another preference would be counted too.
  size_t fired;
  std::string visible;
};

// Asks for the kind first, then reads with the getter of that kind. Booleans go through
// std::to_string as integers, so values other than 0 and 1 stay visible, such as the -2 that a
// boolean starts with. A name the table doesn't hold reads "<unknown>", which keeps "absent" apart
// from "present with its start value".
std::string visibleOf(const char *name) {
  switch (PREF_GetPrefType(name)) {
    case PrefKindInt: {
      int32 v;
      return PREF_GetIntPref(name, &v) == PrefOK ? std::to_string(v) : "<no int>";
    }
    case PrefKindBool: {
      PRBool v;
      return PREF_GetBoolPref(name, &v) == PrefOK ? std::to_string(v) : "<no bool>";
    }
    case PrefKindString: {
      char *copy;
      // A string preference can hold a null text. The copy then doesn't answer PrefOK, and the
      // function returns before copy is read or freed.
      if (PREF_CopyCharPref(name, &copy) != PrefOK) return "<no text>";
      std::string text = copy;
      rt_free(copy);
      return text;
    }
    default:
      return "<unknown>";
  }
}

class PrefTable : public PrefTest {
 protected:
  // The order matters: the base fixture comes first, then the table is started, then the watch is
  // registered. As the first registration a test sees, the watch is the oldest one and so is
  // called last.
  void SetUp() override {
    PrefTest::SetUp();
    Start();
    PREF_RegisterCallback("", Watch::Hook, &watch);
  }

  // Runs the steps on one preference, each checked on its own.
  void RunSteps(const char *name, const std::vector<Step> &steps) {
    // The steps build on each other: each one starts from the state the step before it left, so
    // moving or removing one changes what the later ones must expect.
    for (const Step &s : steps) {
      // The watch's list only grows during the run, so the difference in size around the call is
      // the number of callbacks that this step fired.
      size_t before = watch.names.size();
      EXPECT_EQ(s.op(), s.result) << s.what;
      EXPECT_EQ(watch.names.size() - before, s.fired) << s.what;
      EXPECT_EQ(visibleOf(name), s.visible) << s.what;
    }
  }

  // A script step: the setter's result stays inside the script, so the
  // step answers 1 when the script ran.
  Op Script(const std::string &text) {
    // The text is captured by value because the caller's string is gone when the step runs; the
    // fixture is captured by pointer and must outlive the step. Since 1 means only that the script
    // ran, locking again with the same value expects 1 although no callback fires.
    return [this, text] { return static_cast<PrefResult>(Run(text) ? 1 : 0); };
  }

  Watch watch;
};

TEST_F(PrefTable, IntegerSettersReportVisibleChangesAndFireCallbacks) {
  // The steps trace two layers, default and user value. With user value 7 over default 9, lockPref
  // with 9 makes the default visible, so the view changes from 7 to 9 and a callback fires. While
  // locked, setting 11 answers 0 and shows nothing, yet the value is stored: unlocking reveals 11.
  // Locking with 10 also replaced the default, which is why clearing the user value ends at 10.
  RunSteps("i", {
      {"default equal to the start value", [] { return PREF_SetDefaultIntPref("i", -5632); }, 0, 0,
       "-5632"},
      {"first real default", [] { return PREF_SetDefaultIntPref("i", 5); }, 1, 1, "5"},
      {"same default again", [] { return PREF_SetDefaultIntPref("i", 5); }, 0, 0, "5"},
      {"user value equal to the default", [] { return PREF_SetIntPref("i", 5); }, 0, 0, "5"},
      {"user value", [] { return PREF_SetIntPref("i", 7); }, 1, 1, "7"},
      {"default under a user value", [] { return PREF_SetDefaultIntPref("i", 9); }, 0, 0, "7"},
      {"same user value", [] { return PREF_SetIntPref("i", 7); }, 0, 0, "7"},
      {"lock with the default's value", Script("lockPref('i', 9);"), 1, 1, "9"},
      {"lock again", Script("lockPref('i', 9);"), 1, 0, "9"},
      {"user set on a locked preference", [] { return PREF_SetIntPref("i", 11); }, 0, 0, "9"},
      {"default set on a locked preference", [] { return PREF_SetDefaultIntPref("i", 3); }, 0, 0,
       "9"},
      {"lock with a new value", Script("lockPref('i', 10);"), 1, 1, "10"},
      {"unlock shows the kept user value", Script("unlockPref('i');"), 1, 1, "11"},
      {"wrong kind", [] { return PREF_SetCharPref("i", "x"); }, -4, 0, "11"},
      {"clear the user value", [] { return PREF_ClearUserPref("i"); }, 0, 1, "10"},
      {"clear again", [] { return PREF_ClearUserPref("i"); }, -1, 0, "10"},
      {"config value", Script("config('i', 12);"), 1, 1, "12"},
  });
  EXPECT_EQ(PREF_GetPrefType("i"), PrefKindInt);
  int32 v;
  EXPECT_EQ(PREF_GetConfigInt("i", &v), PrefOK);
  EXPECT_EQ(v, 12);
}

TEST_F(PrefTable, BooleanAndStringSettersFollowTheSameRules) {
  // Setting -2 as the first default answers 0 and fires nothing because a new boolean already
  // reads -2, but the preference now exists: its text is "-2" and not "<unknown>".
  RunSteps("b", {
      {"default equal to the start value", [] { return PREF_SetDefaultBoolPref("b", -2); }, 0, 0,
       "-2"},
      {"default", [] { return PREF_SetDefaultBoolPref("b", PR_FALSE); }, 1, 1, "0"},
      {"user", [] { return PREF_SetBoolPref("b", PR_TRUE); }, 1, 1, "1"},
      {"wrong kind", [] { return PREF_SetIntPref("b", 1); }, -4, 0, "1"},
  });
  // A default set under a user value changes nothing visible, so it answers 0 and stays silent,
  // but it is kept. The last step shows this: clearing the user value brings up C:\x, the default
  // set four steps before. Null is the exception to the "same value" rule, since setting it twice
  // counts as a change both times.
  RunSteps("s", {
      {"first user value", [] { return PREF_SetCharPref("s", "abc"); }, 1, 1, "abc"},
      {"same text", [] { return PREF_SetCharPref("s", "abc"); }, 0, 0, "abc"},
      {"default under it", [] { return PREF_SetDefaultCharPref("s", "def"); }, 0, 0, "abc"},
      {"path pref as default", [] { return PREF_SetPathPref("s", "C:\\x", PR_TRUE); }, 0, 0,
       "abc"},
      {"path pref as user value", [] { return PREF_SetPathPref("s", "C:\\y", PR_FALSE); }, 1, 1,
       "C:\\y"},
      {"null text always counts", [] { return PREF_SetCharPref("s", nullptr); }, 1, 1,
       "<no text>"},
      {"null again still counts", [] { return PREF_SetCharPref("s", nullptr); }, 1, 1,
       "<no text>"},
      {"clear shows the default", [] { return PREF_ClearUserPref("s"); }, 0, 1, "C:\\x"},
  });
  // Reads the default layer by itself, to show that the path preference set with PR_TRUE went
  // there and replaced "def".
  char *copy = nullptr;
  EXPECT_EQ(PREF_CopyDefaultCharPref("s", &copy), PrefOK);
  EXPECT_STREQ(copy, "C:\\x");
  rt_free(copy);
}

TEST_F(PrefTable, GettersCheckKindAndCopyTextsWithinTheBuffer) {
  PREF_SetDefaultCharPref("t", "sixsix");
  PREF_SetCharPref("t", "abcdef");
  PREF_SetDefaultIntPref("n", 4);
  PREF_SetDefaultBoolPref("f", PR_TRUE);

  char buffer[16];
  // The filler makes a write visible: after the size query the first byte must still be '*'.
  std::memset(buffer, '*', sizeof buffer);
  // A length of 0 turns the call into a size query: nothing is copied, and length comes back as 7,
  // the six characters of "abcdef" plus the NUL.
  intn length = 0;
  EXPECT_EQ(PREF_GetCharPref("t", buffer, &length), PrefOK);
  EXPECT_EQ(length, 7);  // the size needed, NUL included
  EXPECT_EQ(buffer[0], '*');
  // A buffer that is too short isn't an error for texts: with 4 bytes the getter stores "abc" and
  // a NUL, answers PrefOK and leaves length at 4. A caller can't tell from the result that the
  // text was cut.
  length = 4;
  EXPECT_EQ(PREF_GetCharPref("t", buffer, &length), PrefOK);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(length, 4);
  length = sizeof buffer;
  EXPECT_EQ(PREF_GetDefaultCharPref("t", buffer, &length), PrefOK);
  EXPECT_STREQ(buffer, "sixsix");

  int32 n = 0;
  PRBool f = 0;
  struct Wrong {
    const char *what;
    PrefResult result;
  };
  // The calls run while the array is being built, in the order written, and the loop below only
  // compares the stored results. They share n, f, buffer and length.
  const Wrong wrongs[] = {
      {"int of a string", PREF_GetIntPref("t", &n)},
      {"bool of an int", PREF_GetBoolPref("n", &f)},
      {"text of a bool", PREF_GetCharPref("f", buffer, &length)},
      {"unknown name", PREF_GetIntPref("nothing", &n)},
      {"config int of a string", PREF_GetConfigInt("t", &n)},
      {"config bool of an int", PREF_GetConfigBool("n", &f)},
      {"config string of an int", PREF_CopyConfigString("n", nullptr)},
      {"config string has no working form", PREF_GetConfigString("t", buffer, &length)},
  };
  for (const Wrong &w : wrongs) EXPECT_EQ(w.result, PrefFailed) << w.what;
  // Both still hold their initial 0, so a getter that fails on the kind or the name leaves its
  // output alone.
  EXPECT_EQ(n, 0);
  EXPECT_EQ(f, 0);
  EXPECT_EQ(PREF_GetPrefType("nothing"), -1);
  EXPECT_EQ(PREF_GetPrefType("t"), PrefKindString);
  EXPECT_EQ(PREF_GetPrefType("f"), PrefKindBool);

  EXPECT_EQ(PREF_GetConfigBool("f", &f), PrefOK);
  EXPECT_EQ(f, PR_TRUE);
  // The indexed getter builds this name from its parts: "mail", 3 and "server" become
  // mail_3.server.
  PREF_SetDefaultCharPref("mail_3.server", "pop.example");
  char *copy = nullptr;
  EXPECT_EQ(PREF_CopyIndexConfigString("mail", 3, "server", &copy), PrefOK);
  EXPECT_STREQ(copy, "pop.example");
  rt_free(copy);
  EXPECT_EQ(PREF_CopyConfigString("t", nullptr), PrefOK);  // nothing to write to
}

TEST_F(PrefTable, ColoursAndRectanglesAreFixedTexts) {
  EXPECT_EQ(PREF_SetColorPref("c", 0x1FF, 128, 0), PrefChanged);  // low 8 bits used
  EXPECT_EQ(Text("c"), "#FF8000");
  uint8 r, g, b;
  EXPECT_EQ(PREF_GetColorPref("c", &r, &g, &b), PrefOK);
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 128);
  EXPECT_EQ(b, 0);
  uint32 packed = 0;
  EXPECT_EQ(PREF_GetColorPrefDWord("c", &packed), PrefOK);
  // Red sits in the lowest byte: 255 | 128 << 8 | 0 << 16 is 0x80FF.
  EXPECT_EQ(packed, 0x80FFu);

  // The shifts bind tighter than the ors. 120, 86 and 52 are 0x78, 0x56 and 0x34, giving #785634;
  // the top byte 0xAB is no part of the colour and is dropped.
  EXPECT_EQ(PREF_SetColorPrefDWord("d", 120 | 86 << 8 | 52 << 16 | 0xAB000000u), PrefChanged);
  EXPECT_EQ(Text("d"), "#785634");
  // The user colour hides this default, so the answer is PrefOK rather than PrefChanged. The
  // default getters below still read it past the user value.
  EXPECT_EQ(PREF_SetDefaultColorPref("d", 1, 2, 3), PrefOK);
  EXPECT_EQ(PREF_GetDefaultColorPrefDWord("d", &packed), PrefOK);
  EXPECT_EQ(packed, 0x030201u);
  EXPECT_EQ(PREF_GetDefaultColorPref("d", &r, &g, &b), PrefOK);
  EXPECT_EQ(b, 3);

  // The corners are 16-bit signed values; -32768 is the lowest one and must survive the trip
  // through the text.
  EXPECT_EQ(PREF_SetRectPref("rect", -1, 2, 300, -32768), PrefChanged);
  EXPECT_EQ(Text("rect"), "-1,2,300,-32768");
  int16 left, top, right, bottom;
  EXPECT_EQ(PREF_GetRectPref("rect", &left, &top, &right, &bottom), PrefOK);
  EXPECT_EQ(left, -1);
  EXPECT_EQ(bottom, -32768);

  // The visible form reads with %i (010 is octal), the default one with %d.
  PREF_SetDefaultCharPref("octal", "010,0,0x10,0");
  EXPECT_EQ(PREF_GetRectPref("octal", &left, &top, &right, &bottom), PrefOK);
  EXPECT_EQ(left, 8);
  EXPECT_EQ(right, 16);
  EXPECT_EQ(PREF_SetDefaultRectPref("decimal", 0, 0, 0, 0), PrefChanged);
  // Replaces the text behind the rectangle setter's back, because the setter itself would never
  // write a leading zero.
  PREF_SetDefaultCharPref("decimal", "010,0,0,0");
  EXPECT_EQ(PREF_GetDefaultRectPref("decimal", &left, &top, &right, &bottom), PrefOK);
  EXPECT_EQ(left, 10);

  // A failed read writes nothing.
  r = 7;
  left = 7;
  EXPECT_EQ(PREF_GetColorPref("nothing", &r, &g, &b), PrefFailed);
  EXPECT_EQ(PREF_GetRectPref("nothing", &left, &top, &right, &bottom), PrefFailed);
  EXPECT_EQ(r, 7);
  EXPECT_EQ(left, 7);
}

TEST_F(PrefTable, BinaryPreferencesRoundTripThroughTheirText) {
  // The bytes include NUL, values above 0x7F, a quote and a newline, which could not all pass
  // through a plain quoted text unharmed.
  const uint8 data[] = {0, 1, 2, 0xFF, 0x80, '"', '\n'};
  // Sizes 1 to 7 cover each remainder modulo 3, and so each form of base64 padding. The last round
  // leaves bin7 behind for the checks after the loop.
  for (uint16 size = 1; size <= sizeof data; ++size) {
    std::string name = "bin" + std::to_string(size);
    ASSERT_EQ(PREF_SetBinaryPref(name.c_str(), data, size), PrefChanged);
    uint8 out[16] = {};
    intn length = sizeof out;
    ASSERT_EQ(PREF_GetBinaryPref(name.c_str(), out, &length), PrefOK);
    EXPECT_EQ(length, size);
    EXPECT_EQ(std::memcmp(out, data, size), 0);
    void *copy = nullptr;
    ASSERT_EQ(PREF_CopyBinaryPref(name.c_str(), &copy, &length), PrefOK);
    EXPECT_EQ(std::memcmp(copy, data, size), 0);
    rt_free(copy);
  }
  // Unlike the text getter, the binary one doesn't cut: a buffer of 2 for 7 bytes fails, though
  // length still reports the size needed.
  uint8 small[2];
  intn length = sizeof small;
  EXPECT_EQ(PREF_GetBinaryPref("bin7", small, &length), PrefFailed);
  EXPECT_EQ(length, 7);  // the size it needs
  // bin7 keeps its 7-byte user value, so a length of 2 from the default getter proves that it
  // reads the default layer.
  PREF_SetDefaultBinaryPref("bin7", data, 2);
  uint8 out[8];
  length = sizeof out;
  EXPECT_EQ(PREF_GetDefaultBinaryPref("bin7", out, &length), PrefOK);
  EXPECT_EQ(length, 2);

  // '*' is outside the base64 alphabet, so the text can't be decoded and the read fails.
  PREF_SetCharPref("notbase64", "a*b");
  length = sizeof out;
  EXPECT_EQ(PREF_GetBinaryPref("notbase64", out, &length), PrefFailed);
  // A value of zero bytes can be set but not read back: the getter answers PrefFailed, as for a
  // missing preference.
  PREF_SetBinaryPref("empty", data, 0);
  EXPECT_EQ(PREF_GetBinaryPref("empty", out, &length), PrefFailed);
  EXPECT_EQ(PREF_GetBinaryPref("bin7", nullptr, &length), PrefFailed);
}

TEST_F(PrefTable, LockTestAnswersNoUntilTheFirstLock) {
  PREF_SetIntPref("a", 1);
  EXPECT_FALSE(PREF_PrefIsLocked("a"));
  // Uses a different name first, so that a lock has been set and released in the table before 'a'
  // is locked.
  ASSERT_TRUE(Run("lockPref('b', 2); unlockPref('b');"));
  EXPECT_FALSE(PREF_PrefIsLocked("b"));  // unlocked again
  ASSERT_TRUE(Run("lockPref('a', 3);"));
  EXPECT_TRUE(PREF_PrefIsLocked("a"));
  EXPECT_FALSE(PREF_PrefIsLocked("nothing"));
  ASSERT_TRUE(Run("unlockPref('a');"));
  EXPECT_FALSE(PREF_PrefIsLocked("a"));
}

TEST_F(PrefTable, DeleteBranchTakesTheBranchAndEverythingUnderIt) {
  // a.bc shares the characters of a.b but has no dot after them, and x.a.b holds them only in the
  // middle, so both must stay. The parent a must stay as well.
  for (const char *name : {"a.b", "a.b.c", "a.b.d", "a.bc", "a", "x.a.b"})
    PREF_SetIntPref(name, 1);
  size_t fired = watch.names.size();
  EXPECT_EQ(PREF_DeleteBranch("a.b"), PrefOK);
  for (const char *gone : {"a.b", "a.b.c", "a.b.d"}) EXPECT_EQ(PREF_GetPrefType(gone), -1) << gone;
  for (const char *kept : {"a.bc", "a", "x.a.b"}) EXPECT_EQ(PREF_GetPrefType(kept), PrefKindInt) << kept;
  // Deletion is silent: the watch matches every name, yet its count hasn't moved, so code that
  // relies on callbacks doesn't learn of it.
  EXPECT_EQ(watch.names.size(), fired);
  // A deleted name starts afresh, of any kind.
  EXPECT_EQ(PREF_SetCharPref("a.b.c", "x"), PrefChanged);
}

// Collects the names of a child list. The vector holds its own copies, so it stays valid after the
// list is freed. A branch without children gives PrefOK and an empty vector.
std::vector<std::string> children(const char *branch) {
  char *list = nullptr;
  EXPECT_EQ(PREF_CreateChildList(branch, &list), PrefOK);
  std::vector<std::string> names;
  intn cursor = 0;
  while (const char *name = PREF_NextChild(list, &cursor)) names.push_back(name);
  rt_free(list);
  return names;
}

TEST_F(PrefTable, ChildListsHoldEachDirectChildOnce) {
  // a.b.c and a.b.d both lead to the single child a.b, which is listed although no preference has
  // that name itself. ab.y isn't under "a." and a isn't its own child.
  for (const char *name : {"a.b.c", "a.b.d", "a.x", "ab.y", "a"}) PREF_SetIntPref(name, 1);
  std::vector<std::string> list = children("a");
  std::sort(list.begin(), list.end());
  EXPECT_EQ(list, (std::vector<std::string>{"a.b", "a.x"}));
  EXPECT_TRUE(children("nothing").empty());

  char *raw = nullptr;
  ASSERT_EQ(PREF_CreateChildList("a.b", &raw), PrefOK);
  std::string text = raw;
  // The order of children follows the table and isn't promised, so both orders pass. Each name
  // ends in a semicolon, the last one included.
  EXPECT_TRUE(text == "a.b.c;a.b.d;" || text == "a.b.d;a.b.c;") << text;
  intn cursor = 0;
  EXPECT_NE(PREF_NextChild(raw, &cursor), nullptr);
  // The cursor is an offset into the list: "a.b.c;" takes 6 characters, so the next name starts at
  // 6.
  EXPECT_EQ(cursor, 6);
  EXPECT_NE(PREF_NextChild(raw, &cursor), nullptr);
  EXPECT_EQ(PREF_NextChild(raw, &cursor), nullptr);
  rt_free(raw);
}

TEST_F(PrefTable, ChildListsMatchWholeNamesNotPiecesOfLongerOnes) {
  // Children p.b and p.bc, each with many entries: whatever the table's
  // order, p.b must be found as itself, not inside p.bc.
  for (int i = 0; i < 40; ++i) {
    PREF_SetIntPref(("p.b.n" + std::to_string(i)).c_str(), i);
    PREF_SetIntPref(("p.bc.n" + std::to_string(i)).c_str(), i);
  }
  std::vector<std::string> list = children("p");
  std::sort(list.begin(), list.end());
  EXPECT_EQ(list, (std::vector<std::string>{"p.b", "p.bc"}));
  EXPECT_EQ(children("p.b").size(), 40u);  // p.bc.* is no child of p.b
}

TEST_F(PrefTable, CallbacksMatchByPrefixNewestFirstAndReportNegativeAnswers) {
  Watch browser, cache;
  PREF_RegisterCallback("browser.", Watch::Hook, &browser);
  PREF_RegisterCallback("browser.cache.", Watch::Hook, &cache);
  // One change reaches three hooks here, in the order cache, browser, watch.
  EXPECT_EQ(PREF_SetIntPref("browser.cache.disk", 1), PrefChanged);
  EXPECT_EQ(PREF_SetIntPref("browser.home", 1), PrefChanged);
  EXPECT_EQ(PREF_SetIntPref("mail.x", 1), PrefChanged);
  EXPECT_EQ(cache.names, (std::vector<std::string>{"browser.cache.disk"}));
  EXPECT_EQ(browser.names, (std::vector<std::string>{"browser.cache.disk", "browser.home"}));
  EXPECT_EQ(watch.names.size(), 3u);  // the empty prefix matches every name

  // Newest first: the oldest registration (watch) has the last word.
  cache.answer = -7;
  // The hooks answer -7, 5 and 0 in turn. The 5 replaces the earlier -7, and as it isn't negative
  // the setter reports PrefChanged.
  browser.answer = 5;
  EXPECT_EQ(PREF_SetIntPref("browser.cache.disk", 2), PrefChanged);  // 5 is not negative
  browser.answer = 0;
  watch.answer = -9;
  // The answers are now -7, 0 and -9. The last one that isn't 0 counts, so -9 wins over -7.
  EXPECT_EQ(PREF_SetIntPref("browser.cache.disk", 3), -9);
  watch.answer = 0;
  // With -7, 0 and 0 the result is -7: a later 0 doesn't wipe out an earlier error.
  EXPECT_EQ(PREF_SetIntPref("browser.cache.disk", 4), -7);
  EXPECT_EQ(Int("browser.cache.disk"), 4);  // the value is set all the same

  EXPECT_EQ(PREF_UnregisterCallback("browser.cache.", Watch::Hook, &cache), PrefOK);
  EXPECT_EQ(PREF_UnregisterCallback("browser.cache.", Watch::Hook, &cache), PrefFailed);
  // The hook was registered for "browser." with the dot. Removal compares the whole prefix text,
  // so "browser" finds nothing and the registration stays.
  EXPECT_EQ(PREF_UnregisterCallback("browser", Watch::Hook, &browser), PrefFailed);  // whole text
  EXPECT_EQ(PREF_SetIntPref("browser.cache.disk", 5), PrefChanged);
  // Four of the five changes to browser.cache.disk came before the hook was removed; the fifth no
  // longer reaches it.
  EXPECT_EQ(cache.names.size(), 4u);
}

// Lets the self hook below reach the other watch without a capture. It points at a local of the
// test, so it is valid only while that test runs.
Watch *g_other = nullptr;

// The registrations are made in the order watch, other, self, later, and called in reverse. During
// the first change later adds itself again, self removes itself and other, and the walk must still
// go on to watch.
TEST_F(PrefTable, CallbacksMayUnregisterThemselvesAndOthersDuringACall) {
  Watch self, other, later;
  g_other = &other;
  self.during = [](Watch *me) {
    EXPECT_EQ(PREF_UnregisterCallback("", Watch::Hook, me), PrefOK);
    EXPECT_EQ(PREF_UnregisterCallback("", Watch::Hook, g_other), PrefOK);
  };
  PREF_RegisterCallback("", Watch::Hook, &other);
  PREF_RegisterCallback("", Watch::Hook, &self);  // called first
  // Clearing during first keeps this to one extra registration; otherwise each call would add
  // another. The new entry goes to the front of the order, which the current walk has already
  // passed, so later is called just once in this round.
  later.during = [](Watch *me) { me->during = nullptr; PREF_RegisterCallback("", Watch::Hook, me); };
  PREF_RegisterCallback("", Watch::Hook, &later);

  EXPECT_EQ(PREF_SetIntPref("x", 1), PrefChanged);
  EXPECT_EQ(later.names.size(), 1u);
  EXPECT_EQ(self.names.size(), 1u);
  EXPECT_TRUE(other.names.empty());  // withdrawn before its turn
  EXPECT_EQ(watch.names.size(), 1u);

  EXPECT_EQ(PREF_SetIntPref("x", 2), PrefChanged);
  EXPECT_EQ(self.names.size(), 1u);
  // One call from the first change and two from the second.
  EXPECT_EQ(later.names.size(), 3u);  // registered twice now
  EXPECT_EQ(watch.names.size(), 2u);
}

using PrefCallbacks = PrefTest;

// Uses the plain fixture, because PrefTable's SetUp has already started the table and would hide
// the state tested here. PREF_Init alone lets values be set, but callbacks fire only once a script
// has been evaluated.
TEST_F(PrefCallbacks, StayOffUntilTheFirstScriptHasRun) {
  ASSERT_TRUE(PREF_Init(nullptr));
  Watch early;
  PREF_RegisterCallback("", Watch::Hook, &early);
  EXPECT_EQ(PREF_SetIntPref("x", 1), PrefChanged);
  EXPECT_TRUE(early.names.empty());
  // 18 is the length of the script text, passed without its NUL.
  ASSERT_TRUE(PREF_EvaluateConfigScript("user_pref('x', 2);", 18, "f.js", PR_FALSE, PR_FALSE,
                                        PR_FALSE));
  EXPECT_TRUE(early.names.empty());  // off while the script runs
  EXPECT_EQ(Int("x"), 2);
  EXPECT_EQ(PREF_SetIntPref("x", 3), PrefChanged);
  EXPECT_EQ(early.names.size(), 1u);
}

TEST(PrefNotStarted, EveryOperationFindsNoTable) {
  int32 n = 5;
  char buffer[4];
  intn length = sizeof buffer;
  char *copy = nullptr;
  struct Case {
    const char *what;
    // A common 16-bit type, so that results of different kinds, such as PrefResult and yes/no
    // answers, fit in one table.
    int16 result;
    int16 expected;
  };
  // The answer without a table differs by function: setters, plain getters, saving and evaluation
  // say PrefNotStarted, config getters, type and clear say PrefFailed, and deletion even says
  // PrefOK. Callers can't use one test for all of them.
  const Case cases[] = {
      {"setter", PREF_SetIntPref("a", 1), PrefNotStarted},
      {"default setter", PREF_SetDefaultCharPref("a", "x"), PrefNotStarted},
      {"colour setter", PREF_SetColorPref("a", 1, 2, 3), PrefNotStarted},
      {"getter", PREF_GetIntPref("a", &n), PrefNotStarted},
      {"text getter", PREF_GetCharPref("a", buffer, &length), PrefNotStarted},
      {"config getter", PREF_GetConfigInt("a", &n), PrefFailed},
      {"config copy", PREF_CopyConfigString("a", &copy), PrefFailed},
      {"type", PREF_GetPrefType("a"), PrefFailed},
      {"clear", PREF_ClearUserPref("a"), PrefFailed},
      {"locked", PREF_PrefIsLocked("a"), 0},
      {"delete", PREF_DeleteBranch("a"), PrefOK},
      {"save", PREF_SavePrefFile(), PrefNotStarted},
      {"save as", PREF_SavePrefFileAs("x.js"), PrefNotStarted},
      {"quiet evaluation", PREF_QuietEvaluateJSBuffer("1", 1), PrefNotStarted},
      {"evaluation", PREF_EvaluateJSBuffer("1", 1), PrefNotStarted},
      {"config script", PREF_EvaluateConfigScript("1", 1, "f", 0, 0, 0), 0},
  };
  for (const Case &c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
  EXPECT_EQ(n, 5);
  char *list = nullptr;
  EXPECT_EQ(PREF_CreateChildList("a", &list), PrefOK);
  // Even without a table the caller gets a real, empty string that it owns and must free, not a
  // null pointer.
  EXPECT_STREQ(list, "");
  rt_free(list);
  char *listing = PREF_AboutConfig();
  EXPECT_STREQ(listing, "<HTML>");
  rt_free(listing);
}

TEST(PrefExports, OrdinalsAreUniqueAndNameTheExportedFunctions) {
  // The nine ordinals the preference pages bind.
  const std::pair<uint16, const char *> pages[] = {
      {5, "PREF_SetCharPref"}, {6, "PREF_SetIntPref"}, {7, "PREF_SetBoolPref"},
      {10, "PREF_SetColorPrefDWord"}, {20, "PREF_GetCharPref"}, {22, "PREF_GetIntPref"},
      {23, "PREF_GetBoolPref"}, {25, "PREF_GetColorPrefDWord"}, {42, "PREF_PrefIsLocked"},
  };
  HINSTANCE module = LoadLibrary("OPTSTORE.DLL");
  // In Win16, LoadLibrary returns an error code below 32 when it fails, so 32 is the lowest valid
  // handle.
  ASSERT_GE(module, 32);
  std::set<uint16> ordinals;
  size_t rows = 0;
  // The table has no stored size; a row with ordinal 0 ends it.
  for (const PrefExport *e = pref_ExportTable; e->ordinal != 0; ++e, ++rows) {
    EXPECT_TRUE(ordinals.insert(e->ordinal).second) << e->ordinal;
    EXPECT_LE(e->ordinal, 69);
    // The module exports each function under its C name with an underscore in front, while the
    // table holds the bare name.
    std::string exported = std::string("_") + e->name;
    EXPECT_EQ(GetProcAddress(module, exported.c_str()), e->function) << e->name;
  }
  // With unique ordinals from 1 to 69, 65 rows leave four numbers unused, so an ordinal can't be
  // taken for a row index in general.
  EXPECT_EQ(rows, 65u);
  for (const auto &[ordinal, name] : pages) {
    const PrefExport *e = pref_ExportTable;
    while (e->ordinal != 0 && e->ordinal != ordinal) ++e;
    EXPECT_STREQ(e->name, name) << ordinal;
  }
  // Pins the fifth row to the setter's own address, which ties the table to the functions linked
  // into the test.
  EXPECT_EQ(reinterpret_cast<void *>(pref_ExportTable[4].function),
            reinterpret_cast<void *>(PREF_SetCharPref));
  FreeLibrary(module);
}

}  // namespace
