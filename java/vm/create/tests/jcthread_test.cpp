// Java threads as Java code sees them in a created VM: ecj programs (th/*)
// that start, join, sleep on the driven clock, stop and lose threads, each
// case returning what it saw or threw as text; the wait for user threads,
// the exit through the host's hook and the call-profile switch.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "classes/jcloader.h"
#include "classes/jcruntime.h"
#include "classes/jcthread.h"
#include "interp/jvprofile.h"
#include "jvalloc.h"
#include "sys/jvbinclass.h"
#include "beanvm16/jvcallin.h"
#include "link/jvfind.h"
#include "beanvm16/jvstring.h"
#include "beanvm16/jvthread.h"
#include "basert16/prthread.h"
#include "create_fixture.h"

using namespace ct;

namespace {

ClassHandle *threads() { return SystemClass("th/Threads"); }

// th.Threads.method(), a String; nothing may be left pending.
std::string RunCase(const char *method) {
  auto *result = reinterpret_cast<JHandle *>(execute_java_static_method(Env(), threads(), method, "()Ljava/lang/String;"));
  EXPECT_EQ(PendingClass(Env()), "") << method;
  return StringText(result);
}

std::string Sleep(int64 millis) {
  auto *result =
      reinterpret_cast<JHandle *>(execute_java_static_method(Env(), threads(), "sleep", "(J)Ljava/lang/String;", millis));
  EXPECT_EQ(PendingClass(Env()), "") << millis;
  return StringText(result);
}

bool staticFlag(const char *name) {
  auto *slot = static_cast<int32 *>(FindStaticFieldAddress(threads(), name));
  return slot != nullptr && *slot != 0;
}

}  // namespace

TEST(JavaThreads, SleepWaitsOnTheDrivenClockAndShortSleepsOnlyYield) {
  EXPECT_EQ(Sleep(-1), "java.lang.IllegalArgumentException: timeout value is negative");
  // Up to 4 ms the thread only yields: no time passes.  Longer sleeps
  // last at least their time (the idle clock moves on by its ticks).
  for (int64 millis : {0, 3, 4}) EXPECT_EQ(Sleep(millis), "0") << millis;
  for (int64 millis : {5, 250, 1000}) {
    const std::string slept = Sleep(millis);
    EXPECT_GE(std::stoll(slept), millis) << slept;
    EXPECT_LT(std::stoll(slept), millis + 200) << slept;
  }
}

TEST(JavaThreads, StartRunsTheBodyOnceAndTheStatesFollow) {
  const struct {
    const char *method, *expected;
  } cases[] = {
      {"startTwice", "java.lang.IllegalThreadStateException"},
      // Before start, while it sleeps, after join.
      {"aliveness", "false true false"},
      // A thread never started has no frames; one call deeper is one more.
      {"stackFrames", "0 1"},
      // run runs the target on the new thread, which is alive meanwhile.
      {"runsItsTarget", "noter true"},
      {"joinTimesOut", "true true false"},
      {"namesAndGroups", "main main named main inner main Thread-"},
  };
  for (const auto &c : cases) EXPECT_EQ(RunCase(c.method), c.expected) << c.method;
}

TEST(JavaThreads, StopEndsASleepingThreadWithThreadDeath) {
  EXPECT_EQ(RunCase("stopsASleeper"), "false java.lang.ThreadDeath in sleeper");
  // The stopped thread's ThreadDeath was its group's to hear: nothing was
  // printed for it.
  EXPECT_EQ(CreationConsole().find("ThreadDeath"), std::string::npos) << CreationConsole();
}

TEST(JavaThreads, AThreadStoppedBeforeItRanStillLeavesItsGroup) {
  EXPECT_EQ(RunCase("stoppedBeforeItRan"), "not run false 0");
}

TEST(JavaThreads, AnUncaughtExceptionReachesTheThreadsGroupAsTheSameObject) {
  // The group saw the thread and the very exception run threw, and the
  // thread left the group.
  EXPECT_EQ(RunCase("uncaughtReachesTheGroup"), "true true java.lang.IllegalArgumentException: from run 0");
}

// System.err's lines end as the platform's line separator says.
TEST(JavaThreads, TheRootGroupPrintsAnUncaughtExceptionOnSystemErr) {
  const size_t before = CreationConsole().size();
  EXPECT_EQ(RunCase("uncaughtIsPrinted"), "java.lang.IllegalArgumentException: from run");
  const std::string printed = CreationConsole().substr(before);
  EXPECT_EQ(printed.find("Exception in thread \"thrower\" java.lang.IllegalArgumentException: from run\r\n"), 0u)
      << printed;
  EXPECT_NE(printed.find("at th.Thrower.run(Thrower.java"), std::string::npos) << printed;
}

TEST(JavaThreads, TheWaitForUserThreadsOutlastsThemButNotDaemons) {
  execute_java_static_method(Env(), threads(), "startDaemon", "()V");
  execute_java_static_method(Env(), threads(), "startUserThread", "(I)V", 400);
  ASSERT_EQ(PendingClass(Env()), "");
  EXPECT_EQ(UserThreadCount(), 1) << "the daemon is not counted";
  EXPECT_FALSE(staticFlag("userThreadDone"));
  WaitForUserThreads();
  EXPECT_TRUE(staticFlag("userThreadDone"));
  EXPECT_EQ(UserThreadCount(), 0);
}

TEST(JavaThreads, ComputeThreadsOfOnePriorityShareTheProcessor) {
  // Every step of both loops was logged, and the log changed hands many
  // times: neither ran to its end before the other had its turns.
  EXPECT_EQ(RunCase("computeTurns"), "4000 true");
}

TEST(JavaThreads, SuspendHoldsAThreadUntilResumeAndPriorityReachesTheRuntime) {
  EXPECT_EQ(RunCase("suspendAndResume"), "running slept");
  // Java priority p runs at runtime priority p + 10.
  auto *sleeper = reinterpret_cast<HObject *>(
      execute_java_static_method(Env(), threads(), "sleeperAt", "(I)Ljava/lang/Thread;", 7));
  ASSERT_NE(sleeper, nullptr) << PendingClass(Env());
  auto *t = reinterpret_cast<sys_thread_t *>(static_cast<Classjava_lang_Thread *>(sleeper->body)->PrivateInfo);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(PR_GetThreadPriority(t), 17);
  EXPECT_EQ(static_cast<Classjava_lang_Thread *>(sleeper->body)->priority, 7);
  EXPECT_STREQ(PR_GetThreadName(t), "\"sleeper\"") << "renamed at its first resume";
}

TEST(JavaThreads, AGroupHoldsHundredsOfThreadsAndLetsEachGo) {
  // A hundred when every allocation collects, scanning each thread's stack.
  const int32 count = collectionStress != 0 ? 100 : 300;
  auto *result = reinterpret_cast<JHandle *>(
      execute_java_static_method(Env(), threads(), "manyThreads", "(I)Ljava/lang/String;", count));
  ASSERT_EQ(PendingClass(Env()), "");
  const std::string n = std::to_string(count);
  EXPECT_EQ(StringText(result), n + " 0 " + n);
}

TEST(JavaThreads, ThreadSelfIsTheCallersThreadObjectOrNull) {
  EXPECT_EQ(threadSelf(), Env()->thread);
  static HObject *seen = reinterpret_cast<HObject *>(1);
  PRThread *plain = PR_CreateThread("plain", 15, 0);
  ASSERT_NE(plain, nullptr);
  PR_Start(plain, [](void *, void *) { seen = threadSelf(); }, nullptr, nullptr);
  Settle(10);
  EXPECT_EQ(seen, nullptr) << "a runtime thread that runs no Java code";
}

TEST(VMExit, RuntimeExitCallsTheHostsExitHookWithTheStatus) {
  EXPECT_EQ(StartUpInChild("exit"), "exit hook 7");
}

TEST(CallProfiling, TheSwitchGivesTheProfilerAFreshTable) {
  EXPECT_EQ(SetCallProfiling(1), 0);
  EXPECT_EQ(callProfiling, 1);
  ASSERT_NE(profileTable, nullptr);
  EXPECT_EQ(profileEntryCount, 0);
  // The profiler fills entries; turning the switch off keeps them, turning
  // it on again starts over.
  profileTable[PROFILE_SLOTS - 1].count = 9;
  profileEntryCount = 1;
  EXPECT_EQ(SetCallProfiling(0), 0);
  EXPECT_EQ(callProfiling, 0);
  EXPECT_EQ(profileTable[PROFILE_SLOTS - 1].count, 9u);
  EXPECT_EQ(SetCallProfiling(1), 0);
  EXPECT_EQ(profileTable[PROFILE_SLOTS - 1].count, 0u);
  EXPECT_EQ(profileEntryCount, 0);
  SetCallProfiling(0);
}

// The shell's way of handing System its three streams: stored straight
// into the static fields.
TEST(SystemIO, TheShellsThunkStoresTheThreeStreams) {
  ClassHandle *system = SystemClass("java/lang/System");
  ASSERT_NE(system, nullptr);
  auto field = [system](const char *name) { return static_cast<HObject **>(FindStaticFieldAddress(system, name)); };
  HObject *in = *field("in");
  HObject *out = *field("out");
  HObject *err = *field("err");
  ASSERT_NE(out, nullptr);
  ASSERT_NE(err, out);
  EXPECT_EQ(braindead_win16_thunk_to_setSystemIO(nullptr, in, err, out), 1);
  EXPECT_EQ(*field("in"), in);
  EXPECT_EQ(*field("out"), err);
  EXPECT_EQ(*field("err"), out);
  EXPECT_EQ(braindead_win16_thunk_to_setSystemIO(nullptr, in, out, err), 1);
  EXPECT_EQ(*field("out"), out);
}

TEST(LoadedClasses, TheAccessorsShowTheTableAndClass) {
  ClassHandle *loaded = SystemClass("th/Noter");
  ASSERT_NE(loaded, nullptr);
  ClassHandle **table = GetLoadedClassTable();
  ClassHandle **end = table + GetLoadedClassCount();
  EXPECT_NE(std::find(table, end, loaded), end);
  EXPECT_NE(std::find(table, end, FindLoadedClass("java/lang/String", nullptr)), end);
  EXPECT_EQ(GetClassJavaLangClass(), FindLoadedClass("java/lang/Class", nullptr));
  EXPECT_NE(GetClassJavaLangClass(), nullptr);
}
