/*
 * Checks how modules are found by name, how their loads are counted and how procedures are looked
 * up by name or ordinal. Many tests register a W16Export table as a module, so no library file is
 * needed; others load real libraries through the same LoadLibrary. A handle of 32 or more means
 * success. The registry is shared by the tests, and a loaded module cannot be unregistered, so
 * each test must match its loads with FreeLibrary before it takes its table out again.
 */
#include "win16/module.h"
#include "win16/window.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Any load of kWarden adds to this log, so a test that reads it must clear it first.
std::vector<std::string> g_events;

// Logs the handle it receives, so that a test can match it with the one LoadLibrary returned. A
// result other than 0 accepts the load.
INT16 fakeLibMain(HINSTANCE h, WORD, WORD, char *) {
  g_events.push_back("LibMain " + std::to_string(h));
  return 1;
}
// The 0 makes LoadLibrary fail with W16_LOAD_INIT_FAILED.
INT16 refusingLibMain(HINSTANCE, WORD, WORD, char *) { return 0; }
INT16 fakeWep(INT16 reason) {
  g_events.push_back("WEP " + std::to_string(reason));
  return 1;
}
// The tests compare the addresses of this function and the next one, and call neither.
int answer() { return 42; }
int other() { return 7; }

// Brings functions of different signatures to one type, so that they fit in an export table and
// compare with what GetProcAddress returns.
FARPROC proc(auto f) { return reinterpret_cast<FARPROC>(f); }

// Names stand here without the leading underscore that callers may add. The rows give no ordinals.
const W16Export kWarden[] = {
    {"LibMain", proc(fakeLibMain)}, {"WEP", proc(fakeWep)},
    {"PREF_Answer", proc(answer)},  {"QX_GETENTRYPOINTS", proc(other)},
    {nullptr, nullptr}};
const W16Export kRefuses[] = {{"LibMain", proc(refusingLibMain)}, {nullptr, nullptr}};

}  // namespace

TEST(ModuleRegistry, NamesMatchWithOrWithoutPathExtensionAndCase) {
  ASSERT_TRUE(w16_RegisterModule("warden16", kWarden));
  HINSTANCE h = LoadLibrary("warden16.dll");
  ASSERT_GE(h, 32);
  // Folder, drive, extension and case all drop out before names are compared, with either kind of
  // slash.
  const char *same[] = {"WARDEN16", "Warden16.DLL", "C:\\WINDOWS\\SYSTEM\\WARDEN16.DLL",
                        "c:warden16", "lib/warden16.dll", "warden16"};
  for (const char *name : same) {
    EXPECT_EQ(LoadLibrary(name), h) << name;
    EXPECT_EQ(GetModuleHandle(name), h) << name;
  }
  // One load before the loop and six inside it; GetModuleHandle adds none. It takes the same seven
  // frees to unload the module.
  EXPECT_EQ(GetModuleUsage(h), 7);
  for (int i = 0; i < 7; i++) FreeLibrary(h);
  EXPECT_EQ(GetModuleHandle("warden16"), 0);
  EXPECT_TRUE(w16_UnregisterModule("warden16"));
}

TEST(ModuleRegistry, UnknownOrMalformedNamesAreNotFound) {
  // Among these are names with another extension than .dll, one with a space, and some such as
  // "C:\\" and ".dll" that leave no base name at all.
  const char *names[] = {"nosuchlib", "warden16.exe", "..\\..\\etc\\passwd", "/tmp/x.so",
                         "a b", "", "C:\\", ".dll", "libbasert16.so"};
  for (const char *name : names) {
    // Cleared each time, so that ENOENT must come from this very call.
    errno = 0;
    EXPECT_EQ(LoadLibrary(name), W16_LOAD_FILE_NOT_FOUND) << name;
    EXPECT_EQ(errno, ENOENT) << name;
  }
  EXPECT_EQ(LoadLibrary(nullptr), W16_LOAD_FILE_NOT_FOUND);
  EXPECT_EQ(GetModuleHandle("nosuchlib"), 0);
}

TEST(ModuleRegistry, LoadsCountAndEntryAndExitRunOnce) {
  g_events.clear();
  ASSERT_TRUE(w16_RegisterModule("WARDEN16.DLL", kWarden));
  HINSTANCE h = LoadLibrary("warden16");
  ASSERT_GE(h, 32);
  EXPECT_EQ(LoadLibrary("warden16"), h);
  EXPECT_EQ(GetModuleUsage(h), 2);
  FreeLibrary(h);
  EXPECT_EQ(GetModuleUsage(h), 1);
  // The second load only raised the count: LibMain is logged once.
  EXPECT_EQ(g_events, std::vector<std::string>{"LibMain " + std::to_string(h)});
  // The last free takes the count to 0, and only then does WEP run.
  FreeLibrary(h);
  EXPECT_EQ(GetModuleUsage(h), 0);
  EXPECT_EQ(g_events.back(), "WEP 0");
  EXPECT_EQ(g_events.size(), 2u);
  FreeLibrary(h);  // a stale handle: nothing
  FreeLibrary(0);
  FreeLibrary(0x1234);
  // The table is still registered, but a module that is not loaded gives out no procedures.
  EXPECT_EQ(GetProcAddress(h, "_PREF_Answer"), nullptr);
  EXPECT_TRUE(w16_UnregisterModule("warden16"));
}

TEST(ModuleRegistry, RefusingLibMainFailsTheLoad) {
  ASSERT_TRUE(w16_RegisterModule("refuses", kRefuses));
  EXPECT_EQ(LoadLibrary("refuses"), W16_LOAD_INIT_FAILED);
  // A refused load leaves nothing behind, so the name can be unregistered without a FreeLibrary.
  EXPECT_EQ(GetModuleHandle("refuses"), 0);
  EXPECT_TRUE(w16_UnregisterModule("refuses"));
}

TEST(ModuleRegistry, SymbolsFollowTheUnderscoreRule) {
  ASSERT_TRUE(w16_RegisterModule("warden16", kWarden));
  HINSTANCE h = LoadLibrary("warden16");
  EXPECT_EQ(GetProcAddress(h, "_PREF_Answer"), proc(answer));
  EXPECT_EQ(GetProcAddress(h, "PREF_Answer"), proc(answer));
  EXPECT_EQ(GetProcAddress(h, "QX_GETENTRYPOINTS"), proc(other));
  // Dropping one underscore leaves "_PREF_Answer", which the table does not list.
  EXPECT_EQ(GetProcAddress(h, "__PREF_Answer"), nullptr);  // only one '_' goes
  EXPECT_EQ(GetProcAddress(h, "_pref_answer"), nullptr);   // case counts
  EXPECT_EQ(GetProcAddress(h, "_"), nullptr);
  // A pointer this small is read as a number and not as a string; the table has no ordinal 3.
  EXPECT_EQ(GetProcAddress(h, reinterpret_cast<const char *>(3)), nullptr);  // an ordinal
  EXPECT_EQ(GetProcAddress(0x0999, "_PREF_Answer"), nullptr);
  FreeLibrary(h);
  EXPECT_TRUE(w16_UnregisterModule("warden16"));
}

TEST(ModuleRegistry, ModuleZeroIsTheProgram) {
  const W16Export program[] = {{"INTL_Get_E", proc(answer)}, {nullptr, nullptr}};
  // Until a table is set, module 0 has no procedures to give.
  EXPECT_EQ(GetProcAddress(0, "_INTL_Get_E"), nullptr);
  w16_SetProgramExports(program);
  EXPECT_EQ(GetProcAddress(0, "_INTL_Get_E"), proc(answer));
  // The program's own symbols only, not those of the libraries it uses.
  EXPECT_EQ(GetProcAddress(0, "_malloc"), nullptr);
  EXPECT_EQ(GetProcAddress(0, "_GlobalAlloc"), nullptr);
  // The table is a local array, so it is taken out before the test ends.
  w16_SetProgramExports(nullptr);
}

TEST(ModuleRegistry, RegistrationRules) {
  EXPECT_FALSE(w16_RegisterModule("bad name", kWarden));
  EXPECT_FALSE(w16_RegisterModule("warden16", nullptr));
  ASSERT_TRUE(w16_RegisterModule("warden16", kWarden));
  // Both spellings reduce to one name, and the table registered first stays in force.
  EXPECT_FALSE(w16_RegisterModule("WARDEN16.DLL", kRefuses));  // already there
  HINSTANCE h = LoadLibrary("warden16");
  EXPECT_FALSE(w16_UnregisterModule("warden16"));  // loaded
  FreeLibrary(h);
  EXPECT_TRUE(w16_UnregisterModule("warden16"));
  EXPECT_FALSE(w16_UnregisterModule("warden16"));
  EXPECT_EQ(LoadLibrary("warden16"), W16_LOAD_FILE_NOT_FOUND);
}

TEST(ModuleRegistry, ProjectLibraryLoadsFromTheProgramFolder) {
  // This program is not linked against the runtime, so this opens the file.
  ASSERT_EQ(GetModuleHandle("basert16"), 0);
  HINSTANCE h = LoadLibrary("C:\\CORVANE\\BASERT16.DLL");
  ASSERT_GE(h, 32);
  EXPECT_EQ(GetModuleUsage(h), 1);
  // The second load finds the open module by its bare name and returns the same handle with a
  // count of 2.
  EXPECT_EQ(LoadLibrary("basert16"), h);
  EXPECT_EQ(GetModuleUsage(h), 2);
  // The runtime's C-library names carry its prefix.
  FARPROC rtMalloc = GetProcAddress(h, "_malloc");
  ASSERT_NE(rtMalloc, nullptr);
  // "_malloc" and "_rt_malloc" are two spellings of one procedure, hence the same address.
  EXPECT_EQ(GetProcAddress(h, "_rt_malloc"), rtMalloc);
  EXPECT_EQ(GetProcAddress(h, "malloc"), nullptr);  // the C library's is not the module's
  EXPECT_EQ(GetProcAddress(h, "_GlobalAlloc"), nullptr);  // defined by a library it uses
  auto instance = reinterpret_cast<HINSTANCE (*)()>(GetProcAddress(h, "__PR_InstanceHandle"));
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(instance(), h);  // its LibMain ran with its handle
  FreeLibrary(h);
  FreeLibrary(h);
  EXPECT_EQ(GetModuleHandle("basert16"), 0);
  // Attaching does not load: once both loads are freed, it gives 0.
  EXPECT_EQ(w16_AttachLinkedModule("basert16"), 0);  // no longer in memory
  EXPECT_EQ(w16_AttachLinkedModule("warden16"), 0);  // not one of ours
}

TEST(ModuleOrdinals, ALibrarysListGivesNamesAndOrdinals) {
  HINSTANCE h = LoadLibrary("PLATTEST.DLL");
  ASSERT_GE(h, 32);
  // A FARPROC has to be cast back to the function's real type before it is called.
  auto twice = reinterpret_cast<int (*)(int)>(GetProcAddress(h, "Twice"));
  ASSERT_NE(twice, nullptr);
  EXPECT_EQ(twice(21), 42);
  EXPECT_EQ(GetProcAddress(h, "_Twice"), proc(twice));
  EXPECT_EQ(GetProcAddress(h, "#2"), proc(twice));
  // Ordinal 2 can be asked for as the text "#2" or as a number in place of the pointer.
  EXPECT_EQ(GetProcAddress(h, MAKEINTRESOURCE(2)), proc(twice));
  auto thrice = reinterpret_cast<int (*)(int)>(GetProcAddress(h, "#3"));
  ASSERT_NE(thrice, nullptr);
  EXPECT_EQ(thrice(5), 15);
  EXPECT_EQ(GetProcAddress(h, "thrice"), nullptr) << "exported by ordinal only";
  EXPECT_NE(GetProcAddress(h, "plattest_Plain"), nullptr) << "a C symbol the list does not name";
  // Apart from numbers without an export, these are malformed: 0, one too large for 16 bits (65536
  // would wrap to 0), a sign, a trailing letter, no digits and a space.
  for (const char *none : {"#1", "#5", "#0", "#65536", "#-2", "#2x", "#", "# 2"})
    EXPECT_EQ(GetProcAddress(h, none), nullptr) << none;
  EXPECT_EQ(GetProcAddress(h, MAKEINTRESOURCE(9)), nullptr);
  EXPECT_EQ(GetProcAddress(h, nullptr), nullptr);
  FreeLibrary(h);
}

TEST(ModuleOrdinals, ALibrarysStartFillsItsOwnListWhateverListsAreLoadedBefore) {
  // A copy of PLATTEST under another file name, opened into the program's
  // global scope, as a library the program links is: its list has the same
  // name as every library's.
  const std::string dir = testing::TempDir() + "lists";
  const std::string copy = dir + "/libearlier.so";
  // A copy is a file of its own to dlopen; opening the same file twice would give back the first
  // library.
  ASSERT_EQ(std::system(("mkdir -p " + dir + " && cp " + CV_BINARY_DIR + "/bin/libplattest.so " + copy).c_str()), 0);
  // RTLD_GLOBAL offers the copy's symbols to libraries opened later. If PLATTEST looked up its
  // list that way, its start would write the Fourfold row into the copy's list and the lookups
  // below would fail.
  void *earlier = dlopen(copy.c_str(), RTLD_NOW | RTLD_GLOBAL);
  ASSERT_NE(earlier, nullptr) << dlerror();
  HINSTANCE h = LoadLibrary("PLATTEST.DLL");
  ASSERT_GE(h, 32);
  auto fourfold = reinterpret_cast<int (*)(int)>(GetProcAddress(h, "Fourfold"));
  ASSERT_NE(fourfold, nullptr) << "the row written at load time is in the library's own list";
  EXPECT_EQ(fourfold(5), 20);
  EXPECT_EQ(GetProcAddress(h, "#4"), proc(fourfold));
  EXPECT_NE(GetProcAddress(h, "Twice"), nullptr);
  FreeLibrary(h);
  dlclose(earlier);
}

TEST(ModuleOrdinals, InProcessTablesAndTheProgramGiveThemToo) {
  // The middle row has an ordinal but no name, so a null name alone cannot mark the end; the empty
  // last row does. Gamma has ordinal 0 and is reached by name.
  const W16Export table[] = {{"Alpha", proc(answer), 1}, {nullptr, proc(other), 5},
                             {"Gamma", proc(fakeWep), 0}, {}};
  ASSERT_TRUE(w16_RegisterModule("ordinals", table));
  HINSTANCE h = LoadLibrary("ordinals");
  ASSERT_GE(h, 32);
  EXPECT_EQ(GetProcAddress(h, "#1"), proc(answer));
  EXPECT_EQ(GetProcAddress(h, "_Alpha"), proc(answer));
  EXPECT_EQ(GetProcAddress(h, "#5"), proc(other)) << "a row without a name ends no table";
  EXPECT_EQ(GetProcAddress(h, "Gamma"), proc(fakeWep));
  EXPECT_EQ(GetProcAddress(h, "#2"), nullptr);
  FreeLibrary(h);
  w16_UnregisterModule("ordinals");
  // The same rows now serve module 0, which shows that both kinds of table follow one rule for the
  // end.
  w16_SetProgramExports(table);
  EXPECT_EQ(GetProcAddress(0, "#5"), proc(other));
  EXPECT_EQ(GetProcAddress(0, "#6"), nullptr);
  w16_SetProgramExports(nullptr);
  EXPECT_EQ(GetProcAddress(0, "#5"), nullptr);
}

TEST(ModuleFileNames, AreDosPathsInTheProgramsFolder) {
  ASSERT_TRUE(w16_RegisterModule("warden16", kWarden));
  // The folder given here does not come back: the expected names below use the program's folder.
  HINSTANCE h = LoadLibrary("c:\\windows\\warden16.dll");
  ASSERT_GE(h, 32);
  struct Case {
    const char *folder;  // null: the default
    HINSTANCE module;
    INT16 size;
    const char *name;
  } cases[] = {
      {nullptr, 0, 64, "C:\\CORVANE\\CORVANE.EXE"},
      {nullptr, h, 64, "C:\\CORVANE\\WARDEN16.DLL"},
      {nullptr, h, 8, "C:\\CORV"},
      {nullptr, h, 1, ""},
      {"C:\\Apps\\Web\\", h, 64, "C:\\APPS\\WEB\\WARDEN16.DLL"},
      {"c:\\", h, 64, "C:\\WARDEN16.DLL"},
      {"C:", 0, 64, "C:\\CORVANE.EXE"},
  };
  for (const Case &c : cases) {
    ASSERT_TRUE(w16_SetProgramFolder(c.folder));
    char name[64];
    // Filled with a character no result contains, so the comparison below passes only if the call
    // wrote the terminating zero itself.
    std::memset(name, '#', sizeof name);
    // The count leaves out the terminator: size 8 holds the seven characters "C:\\CORV" and a
    // zero, and size 1 only the zero.
    EXPECT_EQ(GetModuleFileName(c.module, name, c.size), static_cast<INT16>(std::strlen(c.name)));
    EXPECT_STREQ(name, c.name);
  }
  ASSERT_TRUE(w16_SetProgramFolder(nullptr));
  char name[16] = "#";
  EXPECT_EQ(GetModuleFileName(h, name, 0), 0);
  EXPECT_EQ(GetModuleFileName(0x1234, name, sizeof name), 0) << "no such module";
  // Neither a size of 0 nor an unknown module touches the buffer.
  EXPECT_STREQ(name, "#");
  // Another drive, no drive, nothing at all, and a drive followed by a name without a backslash. A
  // bare "C:" was accepted above as the root.
  for (const char *bad : {"D:\\APPS", "APPS", "", "C:APPS"})
    EXPECT_FALSE(w16_SetProgramFolder(bad)) << bad;
  EXPECT_FALSE(w16_SetProgramFolder(("C:\\" + std::string(200, 'A')).c_str()));
  // Cut to fit 16 bytes: 15 characters and the terminator.
  EXPECT_EQ(GetModuleFileName(h, name, sizeof name), 15);
  EXPECT_STREQ(name, "C:\\CORVANE\\WARD") << "a refused folder changes nothing";
  FreeLibrary(h);
  EXPECT_TRUE(w16_UnregisterModule("warden16"));
}
