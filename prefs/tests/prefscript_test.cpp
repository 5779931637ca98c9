// Preference scripts and files: start-up with the user file, the script
// functions, the administrator's error boxes, scopes, and the guard on the
// store's own functions.
#include <cstring>

#include "basert16/prhost.h"
#include "basert16/prsystem.h"
#include "ecmavm16/jsapi.h"
#include "optstore/preflock.h"
#include "preftest.h"
#include "win16/dosfile.h"
#include "win16/module.h"

namespace {

const char kAdminStart[] =
    "An error occurred reading the startup configuration file.  Please contact your "
    "administrator.\n\n";
const char kWarningText[] =
    "Error in preference file (prefs.js).  Default preferences will be used.";
// The warning of a user file that failed now, whose bytes were kept.
const std::string kWarningKept = std::string(kWarningText) + "  The file was kept as PREFS.BAK.";

using PrefScripts = PrefTest;

TEST_F(PrefScripts, InitReadsTheUserFileKeepingItsFirstLineUnrun) {
  WriteFile("prefs.js", "// my header\r\nuser_pref(\"a.b\", 1);\r\n");
  Watch watch;
  PREF_RegisterCallback("", Watch::Hook, &watch);
  ASSERT_TRUE(PREF_Init("prefs.js"));
  EXPECT_EQ(Int("a.b"), 1);
  EXPECT_EQ(PREF_GetPrefType("a.b"), PrefKindInt);
  EXPECT_TRUE(watch.names.empty());  // no callbacks while a file is read
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(PREF_SetIntPref("a.b", 2), PrefChanged);
  EXPECT_EQ(watch.names.size(), 1u);  // on again afterwards
  // A second start keeps the table and reads the file again.
  ASSERT_TRUE(PREF_Init("prefs.js"));
  EXPECT_EQ(Int("a.b"), 1);
}

TEST_F(PrefScripts, AFirstLineIsNeverRunWhateverItHolds) {
  struct Case {
    const char *file;
    const char *unset;  // the first line would have set it
    const char *set;    // the rest sets it
  };
  const Case cases[] = {
      {"user_pref('first', 1);\nuser_pref('second', 2);\n", "first", "second"},
      {"user_pref('first', 1);\ruser_pref('second', 2);\n", "first", "second"},  // CR alone
      {"user_pref('first', 1); user_pref('same', 1);", "same", nullptr},  // one line only
  };
  for (const Case &c : cases) {
    PREF_Cleanup();
    WriteFile("prefs.js", c.file);
    EXPECT_TRUE(PREF_Init("prefs.js")) << c.file;
    EXPECT_EQ(PREF_GetPrefType("first"), -1) << c.file;
    EXPECT_EQ(PREF_GetPrefType(c.unset), -1) << c.file;
    if (c.set != nullptr) {
      EXPECT_EQ(Int(c.set), 2) << c.file;
    }
  }
}

TEST_F(PrefScripts, SettingFunctionsTakeTheKindFromTheValue) {
  Start();
  ASSERT_TRUE(Run("pref('half', 1.5); pref('flag', true); pref('n', 3); pref('s', 'text');"
                  "pref('obj', {}); pref('nul', null); pref('undef', undefined);"
                  "pref(3, 4); pref('one'); defaultPref('d', 8);"
                  "user_pref('n', 'x');"  // the wrong kind changes nothing
                  "user_pref('big', 2147483647); user_pref('low', -2147483648);"
                  "user_pref('v30', -1073741824); pref('huge', 4294967296); pref('frac', 2.25);"
                  "config('cfg', false); var after = 1;"));
  for (const char *none : {"half", "obj", "nul", "undef", "3", "one", "huge", "frac"})
    EXPECT_EQ(PREF_GetPrefType(none), -1) << none;
  EXPECT_EQ(PREF_GetPrefType("flag"), PrefKindBool);
  EXPECT_EQ(Int("n"), 3);
  EXPECT_EQ(Text("s"), "text");
  EXPECT_EQ(Int("d"), 8);
  // Integral numbers beyond 31 bits are 32-bit integers all the same.
  EXPECT_EQ(Int("big"), 2147483647);
  EXPECT_EQ(Int("low"), -2147483647 - 1);
  EXPECT_EQ(Int("v30"), -1073741824);
  PRBool b = 7;
  EXPECT_EQ(PREF_GetConfigBool("cfg", &b), PrefOK);
  EXPECT_EQ(b, PR_FALSE);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(PrefScripts, GetPrefReadsTheVisibleValueWholeAndUnlockPrefShowsTheUserValue) {
  Start();
  PREF_SetCharPref("s", "abc");
  PREF_SetIntPref("big", 2147483647);
  PREF_SetIntPref("small", -7);
  PREF_SetBoolPref("t", PR_TRUE);
  PREF_SetDefaultCharPref("empty", nullptr);
  ASSERT_TRUE(Run("user_pref('r.s', getPref('s') + '!');"
                  "user_pref('r.big', getPref('big') - 1);"
                  "user_pref('r.small', getPref('small') * 2);"
                  "user_pref('r.t', !getPref('t'));"
                  "user_pref('r.empty', '[' + getPref('empty') + ']');"
                  "var kept = 'kept'; kept = getPref('nothing'); user_pref('r.none', kept);"
                  "user_pref('r.ldap', getLDAPAttributes(1, 2, 3, 4) === null);"
                  "lockPref('small', 1); user_pref('small', 5);"
                  "user_pref('r.locked', getPref('small'));"
                  "unlockPref('small'); user_pref('r.unlocked', getPref('small'));"));
  EXPECT_EQ(Text("r.s"), "abc!");
  EXPECT_EQ(Int("r.big"), 2147483646);
  EXPECT_EQ(Int("r.small"), -14);
  PRBool t = 5;
  EXPECT_EQ(PREF_GetBoolPref("r.t", &t), PrefOK);
  EXPECT_EQ(t, PR_FALSE);
  EXPECT_EQ(Text("r.empty"), "[]");
  EXPECT_EQ(PREF_GetPrefType("r.none"), -1);  // getPref of nothing left the result alone
  PREF_GetBoolPref("r.ldap", &t);
  EXPECT_EQ(t, PR_TRUE);
  EXPECT_EQ(Int("r.locked"), 1);
  EXPECT_EQ(Int("r.unlocked"), 5);
  EXPECT_FALSE(PREF_PrefIsLocked("small"));
}

TEST_F(PrefScripts, EnvironmentFunctionsUseTheHostsCopiesAndStopOnBadArguments) {
  Start();
  ASSERT_TRUE(Run("user_pref('put', putenv('PREFS_TEST_VAR=' + 'value' + 1));"));
  EXPECT_EQ(Int("put"), 0);
  // The host keeps its own copy: the script's string is long collected.
  JSContext *cx = nullptr;
  ASSERT_TRUE(PREF_GetConfigContext(&cx));
  JS_GC(cx);
  ASSERT_NE(PR_GetEnv("PREFS_TEST_VAR"), nullptr);
  EXPECT_STREQ(PR_GetEnv("PREFS_TEST_VAR"), "value1");
  ASSERT_TRUE(Run("user_pref('got', getenv('PREFS_TEST_VAR'));"
                  "user_pref('unset', getenv('PREFS_NOT_SET') === null);"));
  EXPECT_EQ(Text("got"), "value1");
  PRBool unset = 0;
  PREF_GetBoolPref("unset", &unset);
  EXPECT_EQ(unset, PR_TRUE);

  // Bad arguments end the script at once, with no message.
  for (const char *bad : {"getenv();", "getenv('A', 'B');", "getenv(1);", "putenv();",
                          "putenv(5);"}) {
    std::string script = std::string(bad) + " user_pref('after', 1);";
    EXPECT_FALSE(Run(script)) << bad;
    EXPECT_EQ(PREF_GetPrefType("after"), -1) << bad;
  }
  EXPECT_TRUE(boxes.empty());
}

TEST_F(PrefScripts, ARunTimeErrorShowsTheAdministratorBoxThenTheWarning) {
  WriteFile("prefs.js",
            "// header\nuser_pref('before', 1);\nuser_pref('c', nosuch);\nuser_pref('after', 2);\n");
  EXPECT_FALSE(PREF_Init("prefs.js"));
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].caption, "Corvane -- JS Preference Warning");
  EXPECT_EQ(boxes[0].text, std::string(kAdminStart) + "prefs.js, line 3: nosuch is not defined. ");
  EXPECT_EQ(boxes[1].caption, "Corvane - Warning");
  EXPECT_EQ(boxes[1].text, kWarningKept);
  for (const ShownBox &b : boxes) {
    EXPECT_EQ(b.style, 0u);  // OK only
    EXPECT_EQ(b.owner, 0);
  }
  // The store stays usable with what ran before the error.
  EXPECT_EQ(Int("before"), 1);
  EXPECT_EQ(PREF_GetPrefType("after"), -1);
  EXPECT_EQ(PREF_SetIntPref("x", 1), PrefChanged);

  // Once a read has failed, every later start warns again, even a clean one
  // (which keeps no backup: the failed file's stays).
  std::string failed = ReadFile("PREFS.BAK");
  WriteFile("prefs.js", "// header\nuser_pref('fine', 1);\n");
  EXPECT_TRUE(PREF_Init("prefs.js"));
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[2].text, kWarningText);
  EXPECT_EQ(ReadFile("PREFS.BAK"), failed);
}

TEST_F(PrefScripts, ASyntaxErrorShowsItsLineWithoutTheLessThanSigns) {
  WriteFile("prefs.js", "// header\nuser_pref('x', 1);\nif (a < b {\n");
  EXPECT_FALSE(PREF_Init("prefs.js"));
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].caption, "Corvane -- JS Preference Warning");
  EXPECT_EQ(boxes[0].text,
            std::string(kAdminStart) + "prefs.js, line 3: missing ) after condition. if (a  b {");
  EXPECT_EQ(boxes[1].caption, "Corvane - Warning");
  EXPECT_EQ(boxes[1].text, kWarningKept);
  EXPECT_EQ(PREF_GetPrefType("x"), -1);  // nothing of a script that did not compile runs
}

TEST_F(PrefScripts, TheReporterKeepsTheCharacterAtTheOffendingToken) {
  Start();
  // The offending token is the "<" itself: it stays, the others go.
  EXPECT_FALSE(Run("x = < 1; // a < b\n"));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text.substr(sizeof kAdminStart - 1), "test.js, line 1: syntax error. x = < 1; // a  b");
}

TEST_F(PrefScripts, FilesThatCannotBeReadFailQuietlyOrWithTheWarning) {
  WriteFile("one.js", "x");
  WriteFile("empty.js", "");
  // Missing, empty and one-byte files fail at once, without a box.
  for (const char *name : {"none.js", "empty.js", "one.js"}) {
    EXPECT_FALSE(PREF_Init(name)) << name;
    EXPECT_TRUE(boxes.empty()) << name;
  }
  // A file that is there but cannot be opened (no handle left) is a failed
  // read, with the warning; since it cannot be copied either, the file
  // itself becomes the backup.
  const std::string unread = "// h\nuser_pref('a', 1);\n";
  WriteFile("prefs.js", unread);
  std::vector<INT16> handles;
  for (INT16 h; (h = dos_open("one.js", DOS_O_RDONLY, 0)) >= 0;) handles.push_back(h);
  EXPECT_FALSE(PREF_Init("prefs.js"));
  for (INT16 h : handles) dos_close(h);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, kWarningKept);
  EXPECT_EQ(PREF_GetPrefType("a"), -1);
  EXPECT_EQ(ReadFile("PREFS.BAK"), unread);
  EXPECT_FALSE(Exists("prefs.js"));
}

// A user file is read whole, however far it passes the 64 KB that one read
// or one 16-bit length carries; only a file longer than the store reads is
// refused, before anything of it runs.
TEST_F(PrefScripts, FilesPast64KAreReadWholeAndOnlyOverlongOnesRefused) {
  struct Case {
    size_t size;       // bytes of the file, as near as its lines allow
    const char *end;   // each line's end: LF, or CR LF that text mode reads as LF
    size_t comment;    // a comment's length on each line (a script names at most 65,536 literals)
  };
  const Case cases[] = {
      {65535, "\n", 0}, {65536 + 40, "\n", 0}, {200000, "\r\n", 0}, {3000000, "\n", 200}};
  for (const Case &c : cases) {
    PREF_Cleanup();
    std::string file = std::string("// header") + c.end;
    const std::string comment = c.comment != 0 ? " //" + std::string(c.comment, '-') : "";
    int lines = 0;
    for (; file.size() + 64 + comment.size() < c.size; ++lines)
      file += "user_pref('line" + std::to_string(lines) + "', " + std::to_string(lines) + ");" + comment + c.end;
    file += "user_pref('tail', 1);" + std::string(c.end);
    WriteFile("prefs.js", file);
    ASSERT_TRUE(PREF_Init("prefs.js")) << c.size;
    EXPECT_TRUE(boxes.empty()) << c.size;
    EXPECT_EQ(Int("tail"), 1) << c.size;
    EXPECT_EQ(Int(("line" + std::to_string(lines - 1)).c_str()), lines - 1) << c.size;
    // Cut modulo 65536 the file would have ended inside a line: every line
    // before the cut was read too.
    EXPECT_EQ(Int("line0"), 0) << c.size;
  }
  // A script file read the same way.
  std::string script = "/*" + std::string(70000, ' ') + "*/ PrefConfig.user_pref('script.tail', 2);\n";
  WriteFile("big.js", script);
  EXPECT_EQ(PREF_ReadUserJSFile("big.js"), PrefOK);
  EXPECT_EQ(Int("script.tail"), 2);
  // One byte past 16,777,216 is refused before anything runs: no
  // administrator box, the warning, and the file kept byte for byte.
  PREF_Cleanup();
  boxes.clear();
  std::string head = "// header\nuser_pref('cut', 1);\n";
  std::string file = head + "/*" + std::string(16777216 + 1 - head.size() - 4, ' ') + "*/";
  ASSERT_EQ(file.size(), 16777217u);
  WriteFile("prefs.js", file);
  EXPECT_FALSE(PREF_Init("prefs.js"));
  EXPECT_EQ(PREF_GetPrefType("cut"), -1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, kWarningKept);
  EXPECT_EQ(ReadFile("PREFS.BAK"), file);
}

// A user file the store saved may name more literals than one script can
// (a name and a text a preference): it is read in pieces, each starting at
// a user_pref line, and reports name the file's own lines.
TEST_F(PrefScripts, AUserFileOfMoreLiteralsThanOneScriptTakesIsReadWhole) {
  auto line = [](int i) { return "user_pref(\"many." + std::to_string(i) + "\", \"text " + std::to_string(i) + "\");\n"; };
  std::string file = "// header\n";
  for (int i = 0; i < 50000; ++i) file += line(i);
  WriteFile("prefs.js", file);
  ASSERT_TRUE(PREF_Init("prefs.js"));
  EXPECT_TRUE(boxes.empty());
  for (int i : {0, 16383, 16384, 32768, 49999}) EXPECT_EQ(Text(("many." + std::to_string(i)).c_str()), "text " + std::to_string(i)) << i;
  // An error in the third piece names its line in the file.
  PREF_Cleanup();
  file = "// header\n";
  for (int i = 0; i < 40000; ++i) file += i == 35000 ? "nosuch();\n" : line(i);
  WriteFile("prefs.js", file);
  EXPECT_FALSE(PREF_Init("prefs.js"));
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, std::string(kAdminStart) + "prefs.js, line 35002: nosuch is not defined. ");
  EXPECT_EQ(Text("many.34999"), "text 34999");  // the pieces before the error ran
  EXPECT_EQ(PREF_GetPrefType("many.39999"), -1);
}

// A user file that fails is kept beside it before anything can replace it:
// the next save writes the table, the backup still holds the user's file.
TEST_F(PrefScripts, AFailedUserFileIsKeptAsItsBackupBeforeASaveReplacesIt) {
  struct Case {
    const char *file;    // the user file, a DOS path
    const char *backup;  // where its bytes are kept
    const char *shown;   // the backup's name in the warning
  };
  const Case cases[] = {
      {"prefs.js", "PREFS.BAK", "PREFS.BAK"},
      {"mine", "MINE.BAK", "MINE.BAK"},
      {"old.bak", "OLD.BA1", "OLD.BA1"},  // never the file itself
      {"users\\ann.js", "users/ANN.BAK", "users\\ANN.BAK"},
      {"C:/users/settings.txt", "users/SETTINGS.BAK", "C:/users/SETTINGS.BAK"},
  };
  ASSERT_EQ(mkdir(HostPath("users").c_str(), 0755), 0);
  const std::string broken = "// mine\r\nuser_pref('kept', 'all of it');\r\nuser_pref('x', )\r\n";
  for (const Case &c : cases) {
    PREF_Cleanup();
    boxes.clear();
    std::string host = c.file;
    for (char &ch : host) ch = ch == '\\' ? '/' : ch;
    if (host.rfind("C:/", 0) == 0) host = host.substr(3);
    WriteFile(host, broken);
    EXPECT_FALSE(PREF_Init(c.file)) << c.file;
    ASSERT_EQ(boxes.size(), 2u) << c.file;
    EXPECT_EQ(boxes[1].text, std::string("Error in preference file (") + c.file +
                                 ").  Default preferences will be used.  The file was kept as " +
                                 c.shown + ".");
    PREF_SetIntPref("new", 1);
    EXPECT_EQ(PREF_SavePrefFile(), 0) << c.file;
    EXPECT_EQ(ReadFile(c.backup), broken) << c.file;
    EXPECT_NE(ReadFile(host).find("user_pref(\"new\", 1);"), std::string::npos) << c.file;
  }

  // A later failure replaces an older backup.
  PREF_Cleanup();
  WriteFile("prefs.js", "// h\nuser_pref('y', );\n");
  WriteFile("PREFS.BAK", "older");
  EXPECT_FALSE(PREF_Init("prefs.js"));
  EXPECT_EQ(ReadFile("PREFS.BAK"), "// h\nuser_pref('y', );\n");

  // Where no backup can be kept the warning says so, and the file stays.
  PREF_Cleanup();
  boxes.clear();
  ASSERT_EQ(unlink(HostPath("PREFS.BAK").c_str()), 0);
  ASSERT_EQ(mkdir(HostPath("PREFS.BAK").c_str(), 0755), 0);
  EXPECT_FALSE(PREF_Init("prefs.js"));
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, std::string(kWarningText) + "  It could not be kept as PREFS.BAK.");
  EXPECT_EQ(ReadFile("prefs.js"), "// h\nuser_pref('y', );\n");
}

// A script that never ends is stopped by the branch budget with a report
// naming its file; the store goes on as after any other script error.
TEST_F(PrefScripts, AnEndlessScriptIsStoppedAsAScriptError) {
  WriteFile("prefs.js", "// header\nuser_pref('before', 1);\nwhile (true) {}\nuser_pref('after', 2);\n");
  EXPECT_FALSE(PREF_Init("prefs.js"));
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, std::string(kAdminStart) +
                               "prefs.js, line 3: script stopped after 100000000 loop iterations. ");
  EXPECT_EQ(boxes[1].text, kWarningKept);
  EXPECT_EQ(Int("before"), 1);
  EXPECT_EQ(PREF_GetPrefType("after"), -1);
  // The next script has the whole budget again.
  EXPECT_TRUE(Run("var n = 0; for (var i = 0; i < 1000; ++i) n++; user_pref('n', n);"));
  EXPECT_EQ(Int("n"), 1000);
}

TEST_F(PrefScripts, BuffersRunInPrefConfigOrTheGlobalObject) {
  EXPECT_EQ(PREF_QuietEvaluateJSBuffer("1", 1), PrefNotStarted);
  JSContext *cx = reinterpret_cast<JSContext *>(1);
  JSObject *global = reinterpret_cast<JSObject *>(1), *config = global;
  EXPECT_FALSE(PREF_GetConfigContext(nullptr));
  EXPECT_TRUE(PREF_GetConfigContext(&cx));
  EXPECT_EQ(cx, nullptr);
  Start();
  ASSERT_TRUE(PREF_GetConfigContext(&cx));
  ASSERT_TRUE(PREF_GetGlobalConfigObject(&global));
  ASSERT_TRUE(PREF_GetPrefConfigObject(&config));
  EXPECT_FALSE(PREF_GetPrefConfigObject(nullptr));
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(JS_GetParent(cx, config), global);
  EXPECT_EQ(JS_GetVersion(cx), 120);

  // In PrefConfig the functions are names of the scope and var lands there.
  const char inConfig[] = "var where = 'config'; user_pref('a', typeof Object);";
  EXPECT_EQ(PREF_QuietEvaluateJSBuffer(inConfig, sizeof inConfig - 1), 1);
  EXPECT_EQ(Text("a"), "function");
  jsval v;
  ASSERT_TRUE(JS_LookupProperty(cx, config, "where", &v));
  EXPECT_TRUE(JSVAL_IS_STRING(v));
  // In the global object they are reached through PrefConfig.
  const char inGlobal[] = "var where2 = 1; PrefConfig.user_pref('b', typeof user_pref);";
  EXPECT_EQ(PREF_QuietEvaluateJSBufferWithGlobalScope(inGlobal, sizeof inGlobal - 1), 1);
  EXPECT_EQ(Text("b"), "undefined");
  ASSERT_TRUE(JS_LookupProperty(cx, global, "where2", &v));
  EXPECT_TRUE(JSVAL_IS_INT(v));
  const char bare[] = "user_pref('c', 1);";
  EXPECT_EQ(PREF_QuietEvaluateJSBufferWithGlobalScope(bare, sizeof bare - 1), 0);
  EXPECT_EQ(PREF_EvaluateJSBuffer(bare, sizeof bare - 1), 1);
  EXPECT_EQ(Int("c"), 1);
  // Quiet evaluations install no reporter: nothing is shown.
  EXPECT_TRUE(boxes.empty());

  // A config script file runs in the global object, and may lock.
  WriteFile("extra.js",
            "PrefConfig.pref('e', 5);\nwith (PrefConfig) lockPref('by.config', 3);\n"
            "var fromFile = 1;\n");
  EXPECT_EQ(PREF_ReadUserJSFile("extra.js"), PrefOK);
  EXPECT_EQ(Int("e"), 5);
  EXPECT_TRUE(PREF_PrefIsLocked("by.config"));
  EXPECT_EQ(PREF_SetIntPref("by.config", 4), PrefOK);
  EXPECT_EQ(Int("by.config"), 3);
  ASSERT_TRUE(JS_LookupProperty(cx, global, "fromFile", &v));
  EXPECT_TRUE(JSVAL_IS_INT(v));
  EXPECT_EQ(PREF_ReadUserJSFile("none.js"), PrefFailed);
}

TEST_F(PrefScripts, CleanupEndsTheScriptRuntimeAndAStartBuildsItAgain) {
  Start();
  PREF_SetIntPref("a", 1);
  PREF_Cleanup();
  JSContext *cx = reinterpret_cast<JSContext *>(1);
  EXPECT_TRUE(PREF_GetConfigContext(&cx));
  EXPECT_EQ(cx, nullptr);
  EXPECT_EQ(PREF_GetIntPref("a", nullptr), PrefNotStarted);
  Start();
  EXPECT_EQ(PREF_GetPrefType("a"), -1);
  EXPECT_TRUE(Run("user_pref('a', 2);"));
  EXPECT_EQ(Int("a"), 2);
}

TEST_F(PrefScripts, TheAdministrationLibraryIsLoadedByNameWhenThere) {
  EXPECT_FALSE(PREF_IsAutoAdminEnabled());  // not one of ours, not registered
  static const W16Export kNoExports[] = {{nullptr, nullptr}};
  ASSERT_TRUE(w16_RegisterModule("warden16", kNoExports));
  EXPECT_TRUE(PREF_IsAutoAdminEnabled());
  EXPECT_TRUE(PREF_IsAutoAdminEnabled());
  HINSTANCE module = GetModuleHandle("WARDEN16.DLL");
  EXPECT_NE(module, 0);
  EXPECT_EQ(GetModuleUsage(module), 1);  // loaded once, never unloaded
}

// A user file tries to disarm the administrator's locks; the lock file that
// runs after it must still lock.
TEST_F(PrefScripts, NoPreferenceScriptCanDisarmTheLockFile) {
  const char lockScript[] = "PrefConfig.lockPref('locked', 42);\n";
  char *sealed = nullptr;
  uint16 length = 0;
  ASSERT_EQ(pref_SealLockFile(lockScript, sizeof lockScript - 1, &sealed, &length), PrefOK);
  WriteFile("lock.cfg", std::string(sealed, length));
  rt_free(sealed);

  struct Attack {
    const char *script;
    bool global;  // read with PREF_ReadUserJSFile, in the global object
  };
  const Attack attacks[] = {
      {"lockPref = function() {};", false},
      {"function lockPref() {}", false},
      {"var lockPref = function() {};", false},
      {"var lockPref; lockPref = null;", false},
      {"this.lockPref = null;", false},
      {"PrefConfig.lockPref = null;", false},
      {"delete lockPref;", false},
      {"delete PrefConfig;", false},
      {"PrefConfig = null;", false},
      {"var PrefConfig = null;", true},
      {"function PrefConfig() {}", true},
      {"var PrefConfig; PrefConfig = 1;", true},
      {"delete PrefConfig;", true},
      {"with (PrefConfig) { var lockPref = 0; }", true},
      {"PrefConfig.lockPref = 0;", true},
  };
  for (const Attack &a : attacks) {
    PREF_Cleanup();
    std::string file = std::string("// header\n") + a.script + "\n";
    WriteFile("prefs.js", a.global ? "// h\n" : file);
    WriteFile("evil.js", a.script);
    PREF_Init("prefs.js");
    if (a.global) PREF_ReadUserJSFile("evil.js");
    JSContext *cx;
    PREF_GetConfigContext(&cx);
    JS_GC(cx);  // whatever the script dropped is gone now
    EXPECT_EQ(PREF_ReadLockFile("lock.cfg"), PrefOK) << a.script;
    EXPECT_EQ(Int("locked"), 42) << a.script;
    EXPECT_TRUE(PREF_PrefIsLocked("locked")) << a.script;
    // The store's own functions still work in both scopes.
    EXPECT_TRUE(Run("user_pref('still', 1);")) << a.script;
    EXPECT_TRUE(RunGlobal("PrefConfig.user_pref('still.global', 1);")) << a.script;
  }
}

}  // namespace
