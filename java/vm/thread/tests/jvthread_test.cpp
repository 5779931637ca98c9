/*
 * Tests Java threads as a layer over the runtime's own threads: binding, names, priorities, the
 * user thread count, suspension, posted exceptions, stack checks and time slicing. A thread made
 * by MakeJavaThread runs nothing until sysThreadResume. The main thread then gives up the
 * processor through Settle, sysThreadYield or WaitForUserThreads, and afterwards checks what the
 * threads left in static variables. The time slicing tests stop the clock from running by itself,
 * so that time moves only as they drive it, and let it run again before they end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "basert16/prclock.h"
#include "basert16/prgc.h"
#include "basert16/prhost.h"
#include "jvalloc.h"
#include "beanvm16/jvexcept.h"
#include "link/jvlink.h"
#include "beanvm16/jvstring.h"
#include "beanvm16/jvthread.h"
#include "thread_fixture.h"
#include "win16/clock.h"
#include "win16/message.h"

using namespace tt;

namespace {

// What the threads of a test share (each thread has its own stack copy).
std::vector<std::string> g_trace;
bool g_ran = false;

// Appends in the order in which the threads run, so the trace shows both what happened and in
// which sequence.
void note(const std::string &what) { g_trace.push_back(what); }

void markRan(void *) { g_ran = true; }

// Records the name of whichever thread runs it, as the runtime knows it at that moment.
void noteName(void *) { note(PR_GetThreadName(PR_CurrentThread())); }

void sleepThenNote(void *) {
  Settle(300);
  note("slept");
}

class Threads : public ::testing::Test {
 protected:
  // Taking the debug output here throws away what earlier tests printed, so a later comparison
  // sees only its own text.
  void SetUp() override {
    g_trace.clear();
    g_ran = false;
    TakeDebugOutput();
  }
};

// arg is the vector to fill. Returning PR_TRUE for each thread keeps the enumeration going to the
// end.
PRBool collectThread(PRThread *t, intn, void *arg) {
  static_cast<std::vector<PRThread *> *>(arg)->push_back(t);
  return PR_TRUE;
}

std::vector<PRThread *> g_visited;
void visit(sys_thread_t *t, void *) { g_visited.push_back(t); }

}  // namespace

TEST_F(Threads, ThePrimordialThreadIsBoundAtPriorityFive) {
  HObject *main = MainThread();
  EXPECT_EQ(sysThreadGetJavaThread(sysThreadSelf()), main);
  EXPECT_EQ(ThreadFields(main)->eetop, Env());
  EXPECT_EQ(Env()->thread, main);
  // PrivateInfo holds the runtime thread's address as a 32-bit integer, while eetop leads to the
  // environment. Together with the environment's thread field they tie the three records to one
  // another.
  EXPECT_EQ(ThreadFields(main)->PrivateInfo, reinterpret_cast<int32>(sysThreadSelf()));
  EXPECT_EQ(ThreadFields(main)->priority, 5);
  // Java priority 5 plus the offset of 10.
  EXPECT_EQ(PR_GetThreadPriority(sysThreadSelf()), 15);
  EXPECT_EQ(sysThreadSelf()->dump, &sysThreadDumpInfo);
  EXPECT_EQ(Text(CurrentThreadName()), "main");
  ASSERT_NE(ThreadFields(main)->group, nullptr);
  ClassHandle *groupClass = reinterpret_cast<MethodTable *>(ThreadFields(main)->group->methods)->classdescriptor;
  EXPECT_STREQ(unhand_class(groupClass)->name, "java/lang/ThreadGroup");
  ASSERT_NE(threadQueueLock, nullptr);
  EXPECT_STREQ(threadQueueLock->name, "Thread queue lock");
  EXPECT_NE(GetStaticException(STATIC_OUT_OF_MEMORY), nullptr) << "the static exceptions are ready";
}

TEST_F(Threads, TheFinalizerThreadHasItsJavaIdentity) {
  PRThread *finalizer = PR_GetGCInfo()->finalizerThread;
  ASSERT_NE(finalizer, nullptr);
  HObject *thread = sysThreadGetJavaThread(finalizer);
  ASSERT_NE(thread, nullptr);
  Classjava_lang_Thread *fields = ThreadFields(thread);
  EXPECT_EQ(Text(fields->name), "Finalizer thread");
  EXPECT_EQ(fields->priority, 10);
  EXPECT_EQ(fields->daemon, 1);
  EXPECT_EQ(fields->PrivateInfo, reinterpret_cast<int32>(finalizer));
  ASSERT_NE(fields->eetop, nullptr);
  // The environment must point back to the same Thread object that led to it.
  EXPECT_EQ(fields->eetop->thread, thread);
  EXPECT_NE(fields->eetop->firstSegment, nullptr);
  EXPECT_EQ(PR_GetThreadPriority(finalizer), 20);
  int32 java = 0;
  sysThreadGetPriority(finalizer, &java);
  EXPECT_EQ(java, 10);
}

TEST_F(Threads, JavaPrioritiesAreRuntimePrioritiesMinusTen) {
  JavaThread j = MakeJavaThread("prio", false, markRan);
  ASSERT_NE(j.thread, nullptr);
  int32 java = 0;
  sysThreadGetPriority(j.thread, &java);
  EXPECT_EQ(java, 5) << "created at runtime priority 15";
  // The lowest, the default and the highest Java priority; each maps to the runtime value ten
  // higher, and reading it back has to undo the offset.
  const struct {
    int32 java;
    intn runtime;
  } cases[] = {{1, 11}, {5, 15}, {10, 20}};
  for (const auto &c : cases) {
    EXPECT_EQ(sysThreadSetPriority(j.thread, c.java), 0);
    EXPECT_EQ(PR_GetThreadPriority(j.thread), c.runtime) << c.java;
    sysThreadGetPriority(j.thread, &java);
    EXPECT_EQ(java, c.java);
  }
  // Lets the thread run to its end, so that it doesn't stay behind suspended for the tests that
  // follow.
  sysThreadResume(j.thread);
  Settle();
  EXPECT_TRUE(g_ran);
}

TEST_F(Threads, ACreatedThreadRunsNothingUntilResumedAndIsCountedFromCreation) {
  // Compared as a difference, because the count belongs to the whole process.
  const int32 before = UserThreadCount();
  // The second argument makes a user thread. Without it the thread gets the runtime's system flag
  // and isn't counted.
  JavaThread user = MakeJavaThread("user", true, markRan);
  JavaThread daemon = MakeJavaThread("daemon", false, noteName);
  ASSERT_NE(user.thread, nullptr);
  ASSERT_NE(daemon.thread, nullptr);
  EXPECT_EQ(sysThreadGetJavaThread(user.thread), user.object);
  EXPECT_STREQ(PR_GetThreadName(user.thread), "_java");
  EXPECT_EQ(user.thread->dump, &sysThreadDumpInfo);
  EXPECT_EQ(user.thread->flags & _PR_SYSTEM, 0);
  EXPECT_NE(daemon.thread->flags & _PR_SYSTEM, 0) << "not a user thread: a system thread of the runtime";
  EXPECT_EQ(UserThreadCount(), before + 1) << "only the user thread counts";
  // Gives both threads ample time to run, so that an empty trace means that they were really held
  // back.
  Settle(1000);
  EXPECT_FALSE(g_ran) << "never resumed, it ran nothing";
  EXPECT_TRUE(g_trace.empty());
  EXPECT_EQ(UserThreadCount(), before + 1);
  sysThreadResume(user.thread);
  sysThreadResume(daemon.thread);
  Settle();
  EXPECT_TRUE(g_ran);
  EXPECT_EQ(g_trace, std::vector<std::string>{"\"daemon\""});
  EXPECT_EQ(UserThreadCount(), before) << "the user thread's exit lowered the count";
}

TEST_F(Threads, TheFirstResumeGivesTheQuotedJavaName) {
  const struct {
    const char *name, *runtimeName;
  } cases[] = {{"worker", "\"worker\""}, {"", "\"\""}, {"Thread-12", "\"Thread-12\""}};
  for (const auto &c : cases) {
    // Cleared for each case, so the trace holds just the one name this thread reports.
    g_trace.clear();
    JavaThread j = MakeJavaThread(c.name, false, noteName);
    ASSERT_NE(j.thread, nullptr);
    EXPECT_STREQ(PR_GetThreadName(j.thread), "_java");
    sysThreadResume(j.thread);
    Settle();
    EXPECT_EQ(g_trace, std::vector<std::string>{c.runtimeName});
  }
  // A later resume keeps the name the first one gave.
  g_trace.clear();
  // The body stops itself between two reports, so the second resume below continues a thread that
  // already has its name.
  JavaThread j = MakeJavaThread("again", false, [](void *) {
    noteName(nullptr);
    sysThreadSuspend(sysThreadSelf());
    noteName(nullptr);
  });
  sysThreadResume(j.thread);
  Settle();
  // Changes the Java name while the thread is suspended. The second report must still say "again",
  // because only the first resume copies the name to the runtime.
  ThreadFields(j.object)->name = CharArray("renamed");
  sysThreadResume(j.thread);
  Settle();
  EXPECT_EQ(g_trace, (std::vector<std::string>{"\"again\"", "\"again\""}));
}

TEST_F(Threads, ExitDeletesTheEnvironmentAndClearsTheThreadsFields) {
  JavaThread j = MakeJavaThread("exiting", false, markRan);
  ASSERT_NE(ThreadFields(j.object)->eetop, nullptr);
  // Read before the thread runs, so the difference of one is the segment of this thread.
  const int32 deferred = DeferredJavaStackCount();
  sysThreadResume(j.thread);
  Settle();
  EXPECT_TRUE(g_ran);
  EXPECT_EQ(ThreadFields(j.object)->eetop, nullptr) << "no pointer to the freed environment stays behind";
  EXPECT_EQ(ThreadFields(j.object)->PrivateInfo, 0);
  EXPECT_EQ(DeferredJavaStackCount(), deferred + 1) << "its stack segment waits to be freed";
}

namespace {
PRThread *g_attached = nullptr;
JHandle *g_attachedObject = nullptr;
// The attached thread is started directly on this function, so it has to call sysThreadExit itself
// to go through the Java exit path.
void runAttached(void *, void *) { sysThreadExit(); }
}  // namespace

TEST_F(Threads, OnlyCountedThreadsLowerTheUserThreadCount) {
  const int32 before = UserThreadCount();
  // A thread attached from native code was never counted: its exit leaves
  // the count alone instead of taking it below zero.
  g_attachedObject = New("java/lang/Thread");
  // Attaching creates and binds the runtime thread but doesn't start it; that is left to PR_Start
  // below.
  ASSERT_EQ(sysThreadAttach(&g_attached, g_attachedObject), 0);
  EXPECT_STREQ(PR_GetThreadName(g_attached), "_java");
  EXPECT_EQ(PR_GetThreadPriority(g_attached), 15);
  EXPECT_EQ(sysThreadGetJavaThread(g_attached), g_attachedObject);
  EXPECT_EQ(g_attached->dump, &sysThreadDumpInfo);
  ASSERT_EQ(PR_Start(g_attached, runAttached, nullptr, nullptr), 0);
  Settle();
  EXPECT_EQ(UserThreadCount(), before);
  // A daemon's exit neither.
  JavaThread daemon = MakeJavaThread("daemon", false, markRan);
  sysThreadResume(daemon.thread);
  Settle();
  EXPECT_TRUE(g_ran);
  EXPECT_EQ(UserThreadCount(), before);
  WaitForUserThreads();  // returns at once: no user thread left
}

namespace {
// Finds the main thread through its Thread object and posts to it while it is waiting for the user
// threads.
void postToMain(void *, void *) {
  Settle(100);
  PR_SetPendingException(static_cast<PRThread *>(reinterpret_cast<void *>(ThreadFields(MainThread())->PrivateInfo)));
}
}  // namespace

TEST_F(Threads, WaitForUserThreadsWaitsUntilTheLastOneExits) {
  JavaThread a = MakeJavaThread("a", true, sleepThenNote);
  // Ends after the other thread (600 against 300), so a wait that returned at the first exit would
  // miss "b done".
  JavaThread b = MakeJavaThread("b", true, [](void *) {
    Settle(600);
    note("b done");
  });
  sysThreadResume(a.thread);
  sysThreadResume(b.thread);
  // A runtime thread wakes the waiter early, as a posted exception does.
  PRThread *poster = PR_CreateThread("poster", 16, 0);
  ASSERT_EQ(PR_Start(poster, postToMain, nullptr, nullptr), 0);
  // The post at about 100 comes before either thread is done. The wait has to check the count
  // again and go on waiting.
  WaitForUserThreads();
  EXPECT_EQ(g_trace, (std::vector<std::string>{"slept", "b done"}));
  EXPECT_EQ(UserThreadCount(), 0);
  // The post left a mark on the main thread; without this it could cut short a wait in a later
  // test.
  sysThreadClearPendingExceptions(sysThreadSelf());
  EXPECT_EQ(PR_PendingException(sysThreadSelf()), 0);
}

TEST_F(Threads, ForEachVisitsOnlyThreadsCarryingAJavaThread) {
  JavaThread j = MakeJavaThread("visited", false, markRan);
  PRThread *plain = PR_CreateThread("plain", 12, 0);
  ASSERT_EQ(PR_Start(plain, [](void *, void *) { Settle(2000); }, nullptr, nullptr), 0);
  // Lets the plain thread start and go to sleep; its 2000 keep it alive during the checks.
  Settle(10);
  std::vector<PRThread *> all;
  PR_EnumerateThreads(collectThread, &all);
  // Shows that the runtime itself lists the plain thread, so its absence below is due to the Java
  // filter and not to its being gone.
  ASSERT_NE(std::find(all.begin(), all.end(), plain), all.end());
  g_visited.clear();
  sysThreadForEach(visit, nullptr);
  auto has = [](PRThread *t) { return std::find(g_visited.begin(), g_visited.end(), t) != g_visited.end(); };
  EXPECT_TRUE(has(sysThreadSelf()));
  EXPECT_TRUE(has(j.thread));
  EXPECT_TRUE(has(PR_GetGCInfo()->finalizerThread));
  EXPECT_FALSE(has(plain)) << "the runtime's own threads are skipped";
  for (PRThread *t : g_visited) EXPECT_NE(sysThreadGetJavaThread(t), nullptr);
  sysThreadResume(j.thread);
  // Longer than the plain thread's sleep, so it has ended before the next test.
  Settle(2500);
}

TEST_F(Threads, SuspendAllLeavesTheCallerRunning) {
  JavaThread a = MakeJavaThread("a", false, [](void *) {
    for (int i = 0; i < 5; ++i) {
      Settle(100);
      note("a");
    }
  });
  sysThreadResume(a.thread);
  // Steps are 100 apart, so at 150 the thread has noted once and is asleep before its second note.
  Settle(150);
  ASSERT_EQ(g_trace.size(), 1u);
  SuspendAllJavaThreads();
  note("caller");
  // Long enough for the four remaining notes, which would show up here if the thread were still
  // running.
  Settle(1000);
  EXPECT_EQ(g_trace, (std::vector<std::string>{"a", "caller"})) << "the Java thread stays suspended";
  PRThread *finalizer = PR_GetGCInfo()->finalizerThread;
  // A thread may already be stopped or only be marked to stop the next time it would run; both
  // count as suspended.
  EXPECT_TRUE(finalizer->state == _PR_SUSPENDED || (finalizer->flags & _PR_SUSPENDING) != 0);
  // The finalizer was suspended with the others and must go on, or later tests would wait in vain
  // for finalizers.
  sysThreadResume(finalizer);
  EXPECT_STREQ(PR_GetThreadName(finalizer), "finalizer") << "only a thread named _java is renamed";
  sysThreadResume(a.thread);
  Settle(1000);
  // One note before the suspension, one from the caller and the four that were still to come make
  // 6.
  EXPECT_EQ(g_trace.size(), 6u);
}

namespace {
JHandle *g_stop = nullptr;
}  // namespace

TEST_F(Threads, PostedExceptionsReachTheEnvironmentAndWakeTheThread) {
  g_stop = New("java/lang/ThreadDeath");
  ASSERT_NE(g_stop, nullptr);
  JavaThread j = MakeJavaThread("target", false, [](void *) {
    // The post comes after about 100 of the 5000, so an elapsed time below 1000 proves that it
    // woke the thread.
    const uint32 start = GetTickCount();
    Settle(5000);  // woken early by the post
    note(std::to_string(GetTickCount() - start < 1000));
    note(std::to_string(EE()->exceptionKind));
    note(std::to_string(EE()->exception == g_stop));
    note(std::to_string(PR_PendingException(sysThreadSelf())));
  });
  sysThreadResume(j.thread);
  Settle(100);
  sysThreadPostException(j.thread, g_stop);
  Settle(100);
  // In order: woken early, exception kind 1, the posted object itself in the environment, and one
  // pending mark in the runtime.
  EXPECT_EQ(g_trace, (std::vector<std::string>{"1", "1", "1", "1"}));
  // Clearing takes away every pending mark.
  PRThread *self = sysThreadSelf();
  // Marks add up when posted repeatedly, so three are set to show that one call clears them all.
  PR_SetPendingException(self);
  PR_SetPendingException(self);
  PR_SetPendingException(self);
  sysThreadClearPendingExceptions(self);
  EXPECT_EQ(PR_PendingException(self), 0);
}

TEST_F(Threads, StackPointersAreTheCallersPositionOrTheSavedImage) {
  volatile char here = 0;
  auto *mine = static_cast<char *>(sysThreadStackPointer(sysThreadSelf()));
  // The subtraction is turned into an unsigned value, so a stack pointer above this local would
  // wrap to a huge number and fail as well.
  EXPECT_LT(static_cast<size_t>(const_cast<char *>(&here) - mine), 4096u) << "near the caller's own frame";
  JavaThread j = MakeJavaThread("away", false, [](void *) { Settle(500); });
  sysThreadResume(j.thread);
  Settle(100);
  PRThreadStack *s = j.thread->stack;
  // While another thread runs, this one's stack exists only as a saved copy, and the pointer
  // returned is the lowest address of that copy.
  EXPECT_EQ(sysThreadStackPointer(j.thread), s->lowestSaved);
  EXPECT_GE(static_cast<char *>(sysThreadStackPointer(j.thread)), s->bufferFloor);
  EXPECT_LT(static_cast<char *>(sysThreadStackPointer(j.thread)), s->bufferTop);
  Settle(1000);
}

namespace {
int g_depth = 0;
bool g_survived = false;

// Nests as Java -> native -> Java does, as long as the stack check allows.
__attribute__((noinline)) void nest(int depth) {
  // Makes each level use at least 512 bytes of stack; volatile keeps the compiler from dropping
  // the array.
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  if (!sysThreadCheckStack()) {
    // Records the depth at which the check first said no; the levels above then return without
    // nesting further.
    g_depth = depth;
    PR_Yield();  // the thread's stack image is saved and restored whole
    return;
  }
  nest(depth + 1);
  // Touching the array after the call keeps this from becoming a tail call, which could turn the
  // recursion into a loop that uses no stack.
  frame[1] = frame[0];
}
}  // namespace

TEST_F(Threads, TheStackCheckStopsNestingBeforeTheThreadsStackIsUsedUp) {
  const struct {
    uint32 stackSize;
  } cases[] = {{16384}, {32768}};
  for (const auto &c : cases) {
    g_depth = 0;
    g_survived = false;
    PRThread *t = PR_CreateThread("deep", 16, c.stackSize);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(PR_Start(t, [](void *, void *) {
                EXPECT_TRUE(sysThreadCheckStack()) << "room at the start";
                nest(0);
                g_survived = true;
              }, nullptr, nullptr), 0);
    Settle();
    EXPECT_TRUE(g_survived) << c.stackSize;
    EXPECT_GT(g_depth, 0);
    // Depth times 512 is less than what was really used, since frames hold more than the array.
    // For 16384 bytes the depth must stay below 32.
    EXPECT_LT(g_depth * 512, static_cast<int>(c.stackSize)) << "stopped inside the thread's own stack";
    // The lower limit catches a check that gives up too soon: for 32768 bytes the arrays alone
    // must pass 16384 less the reserve.
    EXPECT_GT(g_depth * 512, static_cast<int>(c.stackSize) / 2 - NATIVE_STACK_RESERVE)
        << "and not long before its end";
  }
}

TEST_F(Threads, DumpInfoPrintsTheGroupAndTheFrames) {
  // A thread without a Java thread prints nothing.
  PRThread *plain = PR_CreateThread("plain", 12, 0);
  sysThreadDumpInfo(plain, nullptr);
  EXPECT_EQ(TakeDebugOutput(), "");
  // Never started, so it has to be destroyed by hand.
  PR_DestroyThread(plain);
  // No group and no frames.
  JavaThread j = MakeJavaThread("dumped", false, markRan);
  sysThreadDumpInfo(j.thread, nullptr);
  EXPECT_EQ(TakeDebugOutput(), "    no group\n");
  // The group's name, then a line per frame from the newest.
  HObject *group = New("java/lang/ThreadGroup");
  ASSERT_NE(group, nullptr);
  static_cast<Classjava_lang_ThreadGroup *>(group->body)->name = makeJavaStringUTF("system");
  ThreadFields(j.object)->group = group;
  ClassHandle *holder = SystemClass("tg/Holder");
  ASSERT_NE(holder, nullptr);
  ExecEnv *ee = ThreadFields(j.object)->eetop;
  MethodBlock *init = &unhand_class(holder)->methods[0];
  ASSERT_STREQ(init->fb.name, "<init>");
  uint32 *args = ee->firstSegment->data;
  // A null receiver is enough, because the frames are only printed and the method is never run.
  args[0] = 0;
  ASSERT_NE(PushJavaFrame(ee, init, args, ee->firstSegment), nullptr);
  JavaFrame *outer = ee->currentFrame;
  // The second frame takes its locals from the first one's operand stack, as a real call passes
  // its arguments.
  ASSERT_NE(PushJavaFrame(ee, init, outer->operands, ee->firstSegment), nullptr);
  sysThreadDumpInfo(j.thread, nullptr);
  const std::string frame = "\ttg.Holder.<init>(Holder.java";
  const std::string dump = TakeDebugOutput();
  // Four spaces, "in group system" and the newline make exactly 20 characters.
  EXPECT_EQ(dump.substr(0, 20), "    in group system\n");
  size_t first = dump.find(frame), second = dump.find(frame, first + 1);
  EXPECT_NE(first, std::string::npos) << dump;
  EXPECT_NE(second, std::string::npos) << dump;
  // One line for the group and one for each of the two frames.
  EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 3) << dump;
  // Both frames go before the thread is resumed, since it will run in this same environment.
  PopJavaFrame(ee);
  PopJavaFrame(ee);
  sysThreadResume(j.thread);
  Settle();
}

namespace {
std::vector<std::string> g_steps;
int g_hookYields = 0;

// A compute loop as the interpreter runs one: each step costs 10 ms of
// the driven clock (the task's messages, the clock's among them, are
// delivered as time passes) and at every safe point the thread yields when
// its environment asks it to.
void computeLoop(void *) {
  // Looked up once before the loop, so that the steps themselves only advance the clock and
  // record.
  const std::string me = Text(CurrentThreadName());
  for (int step = 0; step < 60; ++step) {
    w16_AdvanceClock(10);
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);  // the clock's tick when one is due
    g_steps.push_back(me);
    ExecEnv *ee = EE();
    // -1 is a request to yield and not an exception. It is reset before yielding, so that the next
    // tick can ask again.
    if (ee->exceptionKind == -1) {
      ee->exceptionKind = 0;
      ++g_hookYields;
      sysThreadYield();
    }
  }
}
}  // namespace

TEST_F(Threads, EqualComputeLoopsTakeTurnsOnTheClocksTicks) {
  g_steps.clear();
  g_hookYields = 0;
  // Time moves only with the loops' steps here.
  w16_DriveClock(w16_ClockMicros(), GetTickCount(), FALSE);
  JavaThread a = MakeJavaThread("a", false, computeLoop);
  JavaThread b = MakeJavaThread("b", false, computeLoop);
  // Both loops get 6, above the main thread's usual 5, so they share the processor with each other
  // and not with it.
  sysThreadSetPriority(a.thread, 6);
  sysThreadSetPriority(b.thread, 6);
  // Both are resumed before either runs.
  sysThreadSetPriority(sysThreadSelf(), 10);
  sysThreadResume(a.thread);
  sysThreadResume(b.thread);
  sysThreadSetPriority(sysThreadSelf(), 5);
  // Below the loops' priority, this runs again once both are done.
  for (int i = 0; i < 1000 && g_steps.size() < 120; ++i) sysThreadYield();
  // Put back before the checks, so a failing ASSERT can't leave the clock stopped for later tests.
  w16_DriveClock(w16_ClockMicros(), GetTickCount(), TRUE);
  Settle();
  ASSERT_EQ(g_steps.size(), 120u);
  // Runs of one thread's steps, while both still had work: each ends at a
  // tick (every 10 steps of 10 ms).
  std::vector<size_t> runs{1};
  // Counts stretches of equal names: a, a, b, a gives runs of 2, 1 and 1. The list starts with one
  // run of length 1 for the first step.
  for (size_t i = 1; i < g_steps.size(); ++i) {
    if (g_steps[i] == g_steps[i - 1]) {
      ++runs.back();
    } else {
      runs.push_back(1);
    }
  }
  // 120 steps in turns of about 10 would make some 12 runs; 10 leaves a little room.
  ASSERT_GE(runs.size(), 10u) << "the loops took turns";
  // Leaves out the last run, because one loop may be finishing alone by then. A turn may be one
  // step longer than the 10 between ticks.
  for (size_t i = 0; i + 1 < runs.size(); ++i) EXPECT_LE(runs[i], 11u) << "run " << i;
  EXPECT_GE(g_hookYields, 10) << "each turn ended at the safe point the hook asked for";
}

namespace {
// -1 until the Java method returns, so it also tells whether the spinner is still running.
int32 g_spinTurns = -1;
void spinInJava(void *) {
  g_spinTurns = execute_java_static_method(EE(), SystemClass("tg/Spin"), "spin", "()I");
}
}  // namespace

// A Java sleep and a timed wait end while another Java thread of the same
// priority computes without pause (time goes by only with its turns): its
// forced yields take the clock's tick when it is due, so the waiter wakes
// at the first tick after its time (the tick found at most 51 turns late),
// long before the spinner would give up.
TEST_F(Threads, AJavaSleepOrTimedWaitEndsWhileAJavaLoopSpins) {
  ClassHandle *spin = SystemClass("tg/Spin");
  ASSERT_NE(spin, nullptr);
  for (const bool sleep : {true, false}) {
    // Stopped anew for each of the two cases, since the end of the loop body lets the clock run
    // again.
    w16_DriveClock(w16_ClockMicros(), GetTickCount(), FALSE);
    execute_java_static_method(Env(), spin, "start", "()V");
    g_spinTurns = -1;
    JavaThread spinner = MakeJavaThread("spinner", false, spinInJava);
    sysThreadSetPriority(spinner.thread, 5);
    // The same priority as the spinner, so the main thread gets its turn only when the spinner
    // yields.
    sysThreadSetPriority(sysThreadSelf(), 5);
    sysThreadResume(spinner.thread);
    const DWORD start = GetTickCount();
    if (sleep) {
      execute_java_static_method(Env(), spin, "nap", "(I)V", 50);
    } else {
      execute_java_static_method(Env(), spin, "waitOn", "(Ljava/lang/Object;I)V", New("java/lang/Object"), 50);
    }
    const DWORD waited = GetTickCount() - start;
    EXPECT_FALSE(exceptionOccurred(Env())) << PendingMessage(Env());
    EXPECT_GT(waited, 0u) << (sleep ? "sleep" : "wait");
    EXPECT_LE(waited, 160u) << (sleep ? "sleep" : "wait");
    // The wait therefore ended because its time was up and not because the spinner had finished.
    EXPECT_EQ(g_spinTurns, -1) << "the spinner still runs";
    execute_java_static_method(Env(), spin, "halt", "()V");
    w16_DriveClock(w16_ClockMicros(), GetTickCount(), TRUE);
    Settle();
    EXPECT_GT(g_spinTurns, 0);
    // A smaller count than this means that halt ended the loop, and not its own limit.
    EXPECT_LT(g_spinTurns, 20000);
  }
}

namespace {
int g_recorder = 0;
void recordInJava(void *) {
  // Numbers the threads 1 and 2 in the order in which they start.
  const int me = ++g_recorder;
  execute_java_static_method(EE(), SystemClass("tg/Compute"), "record", "(II)I", me, 1000);
}
}  // namespace

TEST_F(Threads, EqualJavaLoopsTakeTurnsAtTheSafePointsWithoutTheClock) {
  // The clock stands still, so no tick asks for a yield: the loops'
  // backward branches alone hand the processor over, every 51st one.
  w16_DriveClock(w16_ClockMicros(), GetTickCount(), FALSE);
  g_recorder = 0;
  ClassHandle *compute = SystemClass("tg/Compute");
  // Made as user threads, so WaitForUserThreads below can wait for both loops to end.
  JavaThread a = MakeJavaThread("a", true, recordInJava);
  JavaThread b = MakeJavaThread("b", true, recordInJava);
  sysThreadSetPriority(a.thread, 6);
  sysThreadSetPriority(b.thread, 6);
  // Both are resumed before either runs.
  sysThreadSetPriority(sysThreadSelf(), 10);
  sysThreadResume(a.thread);
  sysThreadResume(b.thread);
  sysThreadSetPriority(sysThreadSelf(), 5);
  WaitForUserThreads();
  w16_DriveClock(w16_ClockMicros(), GetTickCount(), TRUE);
  // Two threads record 1000 entries each. Turns of about 51 would give some 39 runs, so 20 is a
  // cautious minimum.
  EXPECT_GE(execute_java_static_method(Env(), compute, "runs", "()I"), 20);
  const int32 longest = execute_java_static_method(Env(), compute, "longestRun", "()I");
  // The lower limit shows that a thread isn't switched at every branch, the upper one that it
  // isn't left running much past the 51st.
  EXPECT_GE(longest, 40);
  EXPECT_LE(longest, 52);
  EXPECT_FALSE(exceptionOccurred(Env()));
}

TEST_F(Threads, TheYieldHookAsksTheCurrentEnvironmentUnlessAnExceptionIsPending) {
  ExecEnv *ee = Env();
  // A request turns 0 into -1 and leaves -1 as it is. The values 1 and 2 stand for a pending
  // exception and must not be overwritten, yet the hook returns true for them too.
  const struct {
    int8 before, after;
  } cases[] = {{0, -1}, {-1, -1}, {1, 1}, {2, 2}};
  for (const auto &c : cases) {
    ee->exceptionKind = c.before;
    EXPECT_TRUE(JavaYieldHook());
    EXPECT_EQ(ee->exceptionKind, c.after) << int(c.before);
  }
  // A yield asked for is no pending exception: lookups and calls go on.
  ee->exceptionKind = -1;
  EXPECT_FALSE(exceptionOccurred(ee));
  EXPECT_NE(FindClassFromClass(ee, "tg/Compute", PR_TRUE, nullptr), nullptr);
  EXPECT_EQ(execute_java_static_method(ee, SystemClass("tg/Compute"), "answer", "()I"), 42);
  // Takes back the request set by hand, so that it doesn't reach the next test.
  ee->exceptionKind = 0;
}

TEST_F(Threads, TheMainThreadGroupIsMadeAndHandedToInit) {
  CreateMainThreadGroup();
  ASSERT_NE(mainThreadGroup, nullptr);
  // An empty class name means that building the group left no exception pending.
  EXPECT_EQ(PendingClass(Env()), "");
  EXPECT_EQ(StringText(static_cast<Classjava_lang_ThreadGroup *>(mainThreadGroup->body)->name), "main");
  EXPECT_EQ(ThreadFields(MainThread())->group, mainThreadGroup) << "Thread.init took the group";
  EXPECT_EQ(ThreadFields(MainThread())->target, nullptr);
}

namespace {
int32 g_results[3];
void callJava(void *) {
  ClassHandle *compute = SystemClass("tg/Compute");
  g_results[0] = execute_java_static_method(EE(), compute, "answer", "()I");
  g_results[1] = execute_java_static_method(EE(), compute, "sum", "(I)I", 100000);
  // Gives 1 only if the thread has an environment other than the main one and no exception came
  // out of the two calls.
  g_results[2] = EE() != Env() && !exceptionOccurred(EE());
}
}  // namespace

TEST_F(Threads, AThreadsBodyCallsJavaInItsOwnEnvironment) {
  std::fill(std::begin(g_results), std::end(g_results), 0);
  JavaThread j = MakeJavaThread("caller", true, callJava);
  sysThreadResume(j.thread);
  WaitForUserThreads();
  EXPECT_EQ(g_results[0], 42);
  // The full sum is 5000050000, too large for 32 bits. The cast wraps it to 705082704, as Java's
  // int addition does; the LL suffix keeps the C++ product itself from overflowing.
  EXPECT_EQ(g_results[1], static_cast<int32>(100000LL * 100001 / 2));
  EXPECT_EQ(g_results[2], 1);
}

namespace {
int32 g_sums[100];
int g_next = 0;
void sumInJava(void *) {
  // The index taken here is both the slot and the argument, so each result can be checked whatever
  // order the threads run in.
  const int me = g_next++;
  g_sums[me] = execute_java_static_method(EE(), SystemClass("tg/Compute"), "sum", "(I)I", me);
}
}  // namespace

TEST_F(Threads, AHundredUserThreadsRunJavaAndAreAllWaitedFor) {
  g_next = 0;
  // Filled with -1 because 0 is a valid result, that of sum(0); a slot still at -1 belongs to a
  // thread that never ran.
  std::fill(std::begin(g_sums), std::end(g_sums), -1);
  std::vector<JavaThread> threads;
  for (int i = 0; i < 100; ++i) threads.push_back(MakeJavaThread("t" + std::to_string(i), true, sumInJava));
  // An absolute number, so no user thread of an earlier test may still be alive at this point.
  EXPECT_EQ(UserThreadCount(), 100);
  for (const JavaThread &j : threads) sysThreadResume(j.thread);
  WaitForUserThreads();
  EXPECT_EQ(UserThreadCount(), 0);
  // For the last thread, 99 * 100 / 2 = 4950.
  for (int i = 0; i < 100; ++i) EXPECT_EQ(g_sums[i], i * (i + 1) / 2) << i;
}

TEST_F(Threads, ACreationTheRuntimeRefusesReportsNoResource) {
  const int32 before = UserThreadCount();
  HObject *object = New("java/lang/Thread");
  // Starts as a non-null dummy, so the null found below must have been written by the failed call.
  sys_thread_t *t = reinterpret_cast<sys_thread_t *>(1);
  // The size is above the runtime's maximum, which makes it refuse the thread after the Java layer
  // has accepted the request.
  EXPECT_EQ(sysThreadCreate(PR_MAX_STACK_SIZE + 4096, PR_TRUE, markRan, &t, object), SYS_NORESOURCE);
  EXPECT_EQ(t, nullptr);
  EXPECT_EQ(UserThreadCount(), before) << "nothing was counted";
  // Gives a thread created by mistake the chance to run and set the flag.
  Settle();
  EXPECT_FALSE(g_ran);
}
