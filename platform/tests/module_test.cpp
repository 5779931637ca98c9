#include "win16/module.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_events;

INT16 fakeLibMain(HINSTANCE h, WORD, WORD, char *) {
  g_events.push_back("LibMain " + std::to_string(h));
  return 1;
}
INT16 refusingLibMain(HINSTANCE, WORD, WORD, char *) { return 0; }
INT16 fakeWep(INT16 reason) {
  g_events.push_back("WEP " + std::to_string(reason));
  return 1;
}
int answer() { return 42; }
int other() { return 7; }

FARPROC proc(auto f) { return reinterpret_cast<FARPROC>(f); }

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
  const char *same[] = {"WARDEN16", "Warden16.DLL", "C:\\WINDOWS\\SYSTEM\\WARDEN16.DLL",
                        "c:warden16", "lib/warden16.dll", "warden16"};
  for (const char *name : same) {
    EXPECT_EQ(LoadLibrary(name), h) << name;
    EXPECT_EQ(GetModuleHandle(name), h) << name;
  }
  EXPECT_EQ(GetModuleUsage(h), 7);
  for (int i = 0; i < 7; i++) FreeLibrary(h);
  EXPECT_EQ(GetModuleHandle("warden16"), 0);
}

TEST(ModuleRegistry, UnknownOrMalformedNamesAreNotFound) {
  const char *names[] = {"nosuchlib", "warden16.exe", "..\\..\\etc\\passwd", "/tmp/x.so",
                         "a b", "", "C:\\", ".dll", "libbasert16.so"};
  for (const char *name : names) {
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
  EXPECT_EQ(g_events, std::vector<std::string>{"LibMain " + std::to_string(h)});
  FreeLibrary(h);
  EXPECT_EQ(GetModuleUsage(h), 0);
  EXPECT_EQ(g_events.back(), "WEP 0");
  EXPECT_EQ(g_events.size(), 2u);
  FreeLibrary(h);  // a stale handle: nothing
  FreeLibrary(0);
  FreeLibrary(0x1234);
  EXPECT_EQ(GetProcAddress(h, "_PREF_Answer"), nullptr);
}

TEST(ModuleRegistry, RefusingLibMainFailsTheLoad) {
  ASSERT_TRUE(w16_RegisterModule("refuses", kRefuses));
  EXPECT_EQ(LoadLibrary("refuses"), W16_LOAD_INIT_FAILED);
  EXPECT_EQ(GetModuleHandle("refuses"), 0);
}

TEST(ModuleRegistry, SymbolsFollowTheUnderscoreRule) {
  ASSERT_TRUE(w16_RegisterModule("warden16", kWarden));
  HINSTANCE h = LoadLibrary("warden16");
  EXPECT_EQ(GetProcAddress(h, "_PREF_Answer"), proc(answer));
  EXPECT_EQ(GetProcAddress(h, "PREF_Answer"), proc(answer));
  EXPECT_EQ(GetProcAddress(h, "QX_GETENTRYPOINTS"), proc(other));
  EXPECT_EQ(GetProcAddress(h, "__PREF_Answer"), nullptr);  // only one '_' goes
  EXPECT_EQ(GetProcAddress(h, "_pref_answer"), nullptr);   // case counts
  EXPECT_EQ(GetProcAddress(h, "_"), nullptr);
  EXPECT_EQ(GetProcAddress(h, reinterpret_cast<const char *>(3)), nullptr);  // an ordinal
  EXPECT_EQ(GetProcAddress(0x0999, "_PREF_Answer"), nullptr);
  FreeLibrary(h);
}

TEST(ModuleRegistry, ModuleZeroIsTheProgram) {
  const W16Export program[] = {{"INTL_Get_E", proc(answer)}, {nullptr, nullptr}};
  EXPECT_EQ(GetProcAddress(0, "_INTL_Get_E"), nullptr);
  w16_SetProgramExports(program);
  EXPECT_EQ(GetProcAddress(0, "_INTL_Get_E"), proc(answer));
  // The program's own symbols only, not those of the libraries it uses.
  EXPECT_EQ(GetProcAddress(0, "_malloc"), nullptr);
  EXPECT_EQ(GetProcAddress(0, "_GlobalAlloc"), nullptr);
  w16_SetProgramExports(nullptr);
}

TEST(ModuleRegistry, RegistrationRules) {
  EXPECT_FALSE(w16_RegisterModule("bad name", kWarden));
  EXPECT_FALSE(w16_RegisterModule("warden16", nullptr));
  ASSERT_TRUE(w16_RegisterModule("warden16", kWarden));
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
  EXPECT_EQ(LoadLibrary("basert16"), h);
  EXPECT_EQ(GetModuleUsage(h), 2);
  // The runtime's C-library names carry its prefix.
  FARPROC rtMalloc = GetProcAddress(h, "_malloc");
  ASSERT_NE(rtMalloc, nullptr);
  EXPECT_EQ(GetProcAddress(h, "_rt_malloc"), rtMalloc);
  EXPECT_EQ(GetProcAddress(h, "malloc"), nullptr);  // the C library's is not the module's
  EXPECT_EQ(GetProcAddress(h, "_GlobalAlloc"), nullptr);  // defined by a library it uses
  auto instance = reinterpret_cast<HINSTANCE (*)()>(GetProcAddress(h, "__PR_InstanceHandle"));
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(instance(), h);  // its LibMain ran with its handle
  FreeLibrary(h);
  FreeLibrary(h);
  EXPECT_EQ(GetModuleHandle("basert16"), 0);
  EXPECT_EQ(w16_AttachLinkedModule("basert16"), 0);  // no longer in memory
  EXPECT_EQ(w16_AttachLinkedModule("warden16"), 0);  // not one of ours
}
