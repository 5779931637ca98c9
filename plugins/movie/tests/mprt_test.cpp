// The runtime binding: the loader's results, use counts, the version
// word, the stubs before and after a load, and the task clean-up.
#include "mprt.h"

#include "win16/kernel.h"
#include "win16/message.h"
#include "win16/module.h"
#include "win16/tasks.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <vector>

namespace {

// Fake runtimes, registered in-process under the runtime's names.
struct Call {
  // The image entry point takes no variant, so its calls are recorded with 0xFFFF; that tells them
  // from the manager's calls in the same list.
  WORD selector, variant;
  DWORD first;
};
// Calls to both fakes in the order they came. The tests compare its size with exact counts, so
// they rely on it being empty when they start.
std::vector<Call> g_calls;
// What the fake CMgrInitialize returns: 0 lets the load succeed, the 5 of one row makes it fail.
DWORD g_initializeAnswer = 0;
int g_terminated = 0;

// The answer encodes the routine reached: selector 18 gives 1018. The manager's fake adds 2000
// instead, so a stub bound to the wrong library shows up in its result.
DWORD fakeImage(DWORD selector, ...) {
  va_list a;
  va_start(a, selector);
  g_calls.push_back({WORD(selector), 0xFFFF, va_arg(a, DWORD)});
  va_end(a);
  return 1000 + selector;
}
DWORD fakeManager(DWORD selector, DWORD variant, ...) {
  va_list a;
  va_start(a, variant);
  g_calls.push_back({WORD(selector), WORD(variant), va_arg(a, DWORD)});
  va_end(a);
  return 2000 + selector;
}
DWORD initialize() { return g_initializeAnswer; }
void terminate() { ++g_terminated; }
// Exported as LibMain, the 0 makes the module's start-up fail, and so its loading.
INT16 refuseToLoad(HINSTANCE, WORD, WORD, char *) { return 0; }

// An empty entry ends each export list. This one offers neither a version block nor _CLEANUPTASK,
// which later tests depend on.
const W16Export kImage[] = {{"EntryPoint", reinterpret_cast<FARPROC>(fakeImage), 0}, {}};
// Loads normally but has no "EntryPoint", which separates a missing entry from a missing library.
const W16Export kImageWithoutEntry[] = {{"Other", reinterpret_cast<FARPROC>(fakeImage), 0}, {}};
const W16Export kManager[] = {{"EntryPoint", reinterpret_cast<FARPROC>(fakeManager), 0},
                              {"CMgrInitialize", reinterpret_cast<FARPROC>(initialize), 0},
                              {"CMgrTerminate", reinterpret_cast<FARPROC>(terminate), 0},
                              {}};
const W16Export kUnloadable[] = {{"LibMain", reinterpret_cast<FARPROC>(refuseToLoad), 0}, {}};
const W16Export kNothing[] = {{}};

struct LoaderCase {
  const char *name;
  const W16Export *image;    // null: the real VLIM
  const W16Export *manager;  // null: the real VLIMCMGR
  DWORD initializeAnswer;
  DWORD winFlags, version;   // 0: the system's own
  DWORD result;
};

// In the version value the low byte is the major and the next byte the minor number: 0x05000003 is
// Windows 3.0, and 0x05000A03, with 0x0A = 10, is 3.10, which is accepted.
const LoaderCase kLoaderCases[] = {
    {"ImageMissing", kUnloadable, kManager, 0, 0, 0, MP_LIBRARY_MISSING},
    {"ImageEntryMissing", kImageWithoutEntry, kManager, 0, 0, 0, MP_ENTRY_MISSING},
    {"ManagerMissing", kImage, kUnloadable, 0, 0, 0, MP_LIBRARY_MISSING},
    {"ManagerEntryMissing", kImage, kNothing, 0, 0, 0, MP_ENTRY_MISSING},
    {"InitialisationFails", kImage, kManager, 5, 0, 0, MP_ENTRY_MISSING},
    {"Processor286", kImage, kManager, 0, WF_PMODE | WF_CPU286 | WF_STANDARD, 0, MP_CPU_286},
    {"Windows300", kImage, kManager, 0, 0, 0x05000003, MP_WINDOWS_OLD},
    {"Windows310", kImage, kManager, 0, 0, 0x05000A03, MP_LOADED},
};

class Loader : public ::testing::TestWithParam<LoaderCase> {};

// Runs the loader under one fault at a time. On failure both modules must be out of memory, the
// use count 0 and the caller's version word untouched.
TEST_P(Loader, AnswersItsResultAndLeavesNothingLoadedOnFailure) {
  const LoaderCase &c = GetParam();
  ASSERT_TRUE(w16_RegisterModule("VLIM", c.image));
  ASSERT_TRUE(w16_RegisterModule("VLIMCMGR", c.manager));
  g_initializeAnswer = c.initializeAnswer;
  if (c.winFlags != 0) w16_SetWinFlags(c.winFlags);
  if (c.version != 0) w16_SetVersion(c.version);
  // A mode other than the default, so that a loader which merely reset it to 0 would be caught.
  // This call is itself the first of those counted below.
  SetErrorMode(SEM_FAILCRITICALERRORS);
  WORD version = 0xBEEF;
  EXPECT_EQ(RuntimeLoader(&version), c.result);
  EXPECT_EQ(w16_KernelRecord().errorMode, SEM_FAILCRITICALERRORS) << "the mode is restored";
  if (c.result == MP_CPU_286 || c.result == MP_WINDOWS_OLD)
    EXPECT_EQ(w16_KernelRecord().errorModeCalls, 1u) << "refused before loading";
  else
    EXPECT_EQ(w16_KernelRecord().errorModeCalls, 3u) << "0x8000 around the loading";
  if (c.result != MP_LOADED) {
    EXPECT_EQ(version, 0xBEEF);
    EXPECT_EQ(GetModuleHandle("VLIM"), 0);
    EXPECT_EQ(GetModuleHandle("VLIMCMGR"), 0);
    EXPECT_EQ(mp_ImageUses(), 0);
    // The failed load may already have reached a fake; once cleared, an empty list proves that the
    // three stubs did not.
    g_calls.clear();
    EXPECT_EQ(ImDuration(7), MP_NOT_LOADED);
    EXPECT_EQ(CtlGetMovie(7), MP_NOT_LOADED);
    EXPECT_EQ(CmVersion(7), MP_NOT_LOADED);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(GetModuleHandle("VLIM"), 0) << "a failed load is not tried again";
  } else {
    EXPECT_EQ(version, 0) << "a runtime without a version block";
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].selector, 57) << "ImLoadInit";
  }
}

INSTANTIATE_TEST_SUITE_P(Results, Loader, ::testing::ValuesIn(kLoaderCases),
                         [](const auto &info) { return std::string(info.param.name); });

// No RuntimeLoader call comes first: the stub itself triggers the load, so selector 57 is recorded
// ahead of its own 18.
TEST(Binding, TheFirstStubCallLoadsAndStubsPassSelectorVariantAndArguments) {
  ASSERT_TRUE(w16_RegisterModule("VLIM", kImage));
  ASSERT_TRUE(w16_RegisterModule("VLIMCMGR", kManager));
  EXPECT_EQ(ImDuration(0x1234), 1018u);
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[0].selector, 57) << "loaded, ImLoadInit";
  EXPECT_EQ(g_calls[1].selector, 18);
  EXPECT_EQ(g_calls[1].first, 0x1234u);
  EXPECT_EQ(mp_ImageUses(), 1);
  // The manager's entry point serves two groups of stubs told apart by the variant: Ctl calls pass
  // 1, Cm calls pass 0. The 8 is an argument here; the selector is 1, hence 2001.
  EXPECT_EQ(CtlAction(0x55, 8, 0x10000), 2001u);
  EXPECT_EQ(g_calls.back().variant, 1);
  EXPECT_EQ(g_calls.back().first, 0x55u);
  EXPECT_EQ(CmOpenDefault(0x77, 0), 2019u);
  EXPECT_EQ(g_calls.back().variant, 0);
  EXPECT_EQ(g_calls.back().first, 0x77u);
  EXPECT_EQ(ImSelector100(), 1100u);
  EXPECT_EQ(CmSelector28(), 2028u);
  EXPECT_EQ(CtlSelector23(), 2023u);
  EXPECT_EQ(g_calls.back().variant, 1);
}

// Two loads need two clean-ups. The first only lowers the counts; the second calls ImUnloadExit
// and CMgrTerminate and frees both modules.
TEST(Binding, UseCountsAcrossTwoViews) {
  ASSERT_TRUE(w16_RegisterModule("VLIM", kImage));
  ASSERT_TRUE(w16_RegisterModule("VLIMCMGR", kManager));
  ASSERT_EQ(RuntimeLoader(nullptr), MP_LOADED);
  ASSERT_EQ(RuntimeLoader(nullptr), MP_LOADED);
  EXPECT_EQ(mp_ImageUses(), 2);
  EXPECT_EQ(mp_ComponentUses(), 2);
  // The second RuntimeLoader raised the binding's own counts, not the system's use count of the
  // module.
  EXPECT_EQ(GetModuleUsage(GetModuleHandle("VLIM")), 1) << "loaded once";
  int loadInits = 0;
  // The 0xFFFF test keeps a manager call with the same selector number out of the sum.
  for (const Call &c : g_calls) loadInits += c.selector == 57 && c.variant == 0xFFFF;
  EXPECT_EQ(loadInits, 1);
  RuntimeCleanup();
  EXPECT_NE(GetModuleHandle("VLIM"), 0);
  EXPECT_EQ(g_terminated, 0);
  // Drops the calls made so far, so that the unload call must stand alone in the list.
  g_calls.clear();
  RuntimeCleanup();
  EXPECT_EQ(GetModuleHandle("VLIM"), 0);
  EXPECT_EQ(GetModuleHandle("VLIMCMGR"), 0);
  EXPECT_EQ(g_terminated, 1);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].selector, 58) << "ImUnloadExit";
  // One clean-up too many must leave the counts at 0, or the next load would start from a wrong
  // number.
  RuntimeCleanup();
  EXPECT_EQ(mp_ImageUses(), 0) << "never below 0";
  EXPECT_EQ(ImDuration(1), MP_NOT_LOADED) << "a stub loads only before the first load";
  EXPECT_EQ(RuntimeLoader(nullptr), MP_LOADED) << "the next view loads again";
  EXPECT_EQ(ImDuration(1), 1018u);
}

// No fakes are registered here, so the loader binds the real runtime and reads its version block.
TEST(Binding, TheVersionWordOfTheRuntimeIsItsProductVersion) {
  WORD version = 0;
  ASSERT_EQ(RuntimeLoader(&version), MP_LOADED) << "our runtime, 2.1.1 build 57";
  EXPECT_EQ(version, 11065);
  EXPECT_EQ(ImLastError(), 0u);
  EXPECT_EQ(GetModuleHandle("ver"), 0) << "ver.dll given back";
  RuntimeCleanup();
}

// Clean-up with the notification task present: whether it is woken.
struct CleanupCase {
  const char *name;
  bool realRuntime;      // VLIM exports _CLEANUPTASK, answering 1
  bool keepImageLoaded;  // another user of VLIM keeps it in memory
  bool notifyTask;
  DWORD posts, yields;
};

// The task is posted to unless the runtime cleaned up by itself, which takes both the export and a
// VLIM still in memory. The yield follows whenever the task exists, posted to or not, and without
// the task neither happens.
const CleanupCase kCleanupCases[] = {
    {"RuntimeCleanedItself", true, true, true, 0, 1},
    {"RuntimeGone", true, false, true, 1, 1},
    {"NoCleanUpExport", false, true, true, 1, 1},
    {"NoNotificationTask", true, true, false, 0, 0},
};

class Cleanup : public ::testing::TestWithParam<CleanupCase> {};

TEST_P(Cleanup, WakesTheNotificationTaskWhenTheRuntimeDidNot) {
  const CleanupCase &c = GetParam();
  if (!c.realRuntime) {
    ASSERT_TRUE(w16_RegisterModule("VLIM", kImage));
    ASSERT_TRUE(w16_RegisterModule("VLIMCMGR", kManager));
  }
  // An extra reference taken before the loader's, so that RuntimeCleanup's release does not remove
  // VLIM from memory.
  const HINSTANCE held = c.keepImageLoaded ? LoadLibrary("VLIM") : HINSTANCE(0);
  if (c.notifyTask) {
    ASSERT_TRUE(w16_RegisterModule("VLNOTIFY", kNothing));
    const HINSTANCE notify = LoadLibrary("VLNOTIFY");
    // In 16-bit Windows, LoadLibrary reports errors as values below 32.
    ASSERT_GE(notify, 32);
    // A task of another module, so that finding the right one takes a comparison and not just a
    // first hit.
    w16_AddTask("OTHER", 0x4321);
    w16_AddTask("VLNOTIFY", notify);
  }
  ASSERT_EQ(RuntimeLoader(nullptr), MP_LOADED);
  RuntimeCleanup();
  // Read before the test releases its own reference, so the numbers belong to RuntimeCleanup and
  // what ran before it.
  const W16TaskRecord r = w16_TaskRecord();
  EXPECT_EQ(r.posts, c.posts);
  EXPECT_EQ(r.yields, c.yields);
  if (c.posts > 0) {
    EXPECT_EQ(r.lastPostMessage, WM_USER);
  }
  EXPECT_EQ(GetModuleHandle("toolhelp"), 0) << "toolhelp.dll given back";
  // Gives back the reference taken above; without keepImageLoaded there is none to give.
  if (held != 0) FreeLibrary(held);
}

INSTANTIATE_TEST_SUITE_P(Paths, Cleanup, ::testing::ValuesIn(kCleanupCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
