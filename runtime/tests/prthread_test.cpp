/*
 * Each scenario is a lambda that RunRuntime runs as the main thread, at priority 10 unless a
 * second argument gives another. Higher numbers are more urgent, and a spawned thread that
 * outranks main runs before Spawn returns, while an equal or lower one waits until main yields,
 * sleeps or drops its priority. Threads leave notes in a shared trace, and most tests compare its
 * order with the expected one. The others look straight at kernel fields such as state, flags and
 * sleepDelta, so they depend on the internal layout. A flag or monitor shared between lambdas is a
 * static local, which needs no capture.
 */
#include "basert16/prclock.h"
#include "basert16/prmon.h"
#include "kernel_fixture.h"

#include <gtest/gtest.h>
#include "printernal.h"

using kt::Note;
using kt::RunRuntime;
using kt::Spawn;
using kt::Trace;
using Lines = std::vector<std::string>;

// Main's own yield lets only "equal" in, since "lower" at 9 loses to main at 10. It runs once
// Settle takes main off the processor, which is why it comes after "yielded".
TEST(Threads, StartOrderFollowsPriorities) {
  RunRuntime([] {
    Spawn("higher", 11, [] { Note("higher"); });
    Note("after higher");
    Spawn("equal", 10, [] { Note("equal"); });
    Spawn("lower", 9, [] { Note("lower"); });
    Note("after all");
    PR_Yield();
    Note("yielded");
    kt::Settle(100);
    Note("settled");
  });
  EXPECT_EQ(Trace(), (Lines{"higher", "after higher", "after all", "equal", "yielded", "lower", "settled"}));
}

// Main yields once, and each of the three takes one turn before main is back. The second turns
// come while Settle holds main, so "main" is not noted a third time.
TEST(Threads, YieldRotatesThreadsOfOnePriority) {
  RunRuntime([] {
    for (const char *name : {"a", "b", "c"}) {
      std::string n = name;
      Spawn(name, 10, [n] {
        for (int i = 1; i <= 2; ++i) {
          Note(n + std::to_string(i));
          PR_Yield();
        }
      });
    }
    Note("main");
    PR_Yield();
    Note("main");
    kt::Settle(100);
  });
  EXPECT_EQ(Trace(), (Lines{"main", "a1", "b1", "c1", "main", "a2", "b2", "c2"}));
}

// Main at 5 competes with two threads at 20 that are always ready, so without the raise its first
// yield would not return. The raise is temporary: main is back at 5 when the yield returns and has
// to wait another 20 turns in the next round.
TEST(Threads, PrimordialThreadIsRaisedAfterTwentySwitchesToOthers) {
  static int workerTurns = 0;
  static bool stop = false;
  RunRuntime(
      [] {
        for (const char *name : {"w1", "w2"})
          Spawn(name, 20, [] {
            while (!stop) {
              ++workerTurns;
              PR_Yield();
            }
          });
        std::vector<int> turnsBetween;
        std::vector<int> priorityOnReturn;
        for (int round = 0; round < 3; ++round) {
          int before = workerTurns;
          PR_Yield();
          turnsBetween.push_back(workerTurns - before);
          priorityOnReturn.push_back(PR_GetThreadPriority(PR_CurrentThread()));
        }
        // The workers loop until they see this flag, so it has to be set before main finishes.
        stop = true;
        // The first yield's 20 include the two workers' first turns.
        EXPECT_EQ(turnsBetween, (std::vector<int>{20, 20, 20}));
        EXPECT_EQ(priorityOnReturn, (std::vector<int>{5, 5, 5}));
      },
      5);
}

// Both calls give 0 when they act and -1 when the thread's state leaves nothing to do. A runnable
// thread is suspended at once, while a sleeping one is only marked and stays on its wait queue.
TEST(Threads, SuspendAndResumeInEachState) {
  RunRuntime([] {
    PRThread *unborn = kt::Create("unborn", 10);
    EXPECT_EQ(PR_Suspend(unborn), -1);
    EXPECT_EQ(PR_Resume(unborn), -1);
    EXPECT_EQ(PR_Resume(PR_CurrentThread()), -1) << "running";

    PRThread *runnable = Spawn("runnable", 10, [] { Note("runnable ran"); });
    EXPECT_EQ(PR_Resume(runnable), -1);
    EXPECT_EQ(PR_Suspend(runnable), 0);
    EXPECT_EQ(runnable->state, _PR_SUSPENDED);
    EXPECT_EQ(PR_Suspend(runnable), -1) << "already suspended";
    // With the suspended thread off its run queue, this yield finds nobody to run and the trace
    // stays empty.
    PR_Yield();
    EXPECT_TRUE(Trace().empty());
    EXPECT_EQ(PR_Resume(runnable), 0);
    EXPECT_EQ(Trace(), (Lines{"runnable ran"})) << "an equal priority runs before resume returns";

    // A higher thread that suspends itself comes back only through resume,
    // which switches to it at once.
    PRThread *self = Spawn("self", 12, [] {
      Note("self suspends");
      // For a thread that suspends itself, the 0 arrives only after someone has resumed it.
      EXPECT_EQ(PR_Suspend(PR_CurrentThread()), 0);
      Note("self resumed");
    });
    EXPECT_EQ(self->state, _PR_SUSPENDED);
    Note("main resumes");
    PR_Resume(self);
    Note("main again");

    // A sleeper with a suspend pending goes to the suspend list when its
    // time is up, not to a run queue.
    PRThread *sleeper = Spawn("sleeper", 12, [] {
      PR_Sleep(150 * kt::kMs);
      Note("sleeper woke");
    });
    EXPECT_EQ(sleeper->state, _PR_SLEEPING);
    EXPECT_EQ(PR_Suspend(sleeper), 0);
    EXPECT_TRUE(sleeper->flags & _PR_SUSPENDING);
    // 400 ms outlast the 150 ms sleep, so the pending mark has been turned into a real suspension
    // by the time main looks.
    kt::Settle(400);
    EXPECT_EQ(sleeper->state, _PR_SUSPENDED);
    EXPECT_FALSE(sleeper->flags & _PR_SUSPENDING);
    EXPECT_EQ(PR_Resume(sleeper), 0);
    EXPECT_EQ(Trace().back(), "sleeper woke");

    // Resuming a waiter whose suspend is pending only clears the mark.
    PRThread *late = Spawn("late", 12, [] { PR_Sleep(kt::kForever); });
    EXPECT_EQ(PR_Resume(late), -1) << "no suspend pending";
    EXPECT_EQ(PR_Suspend(late), 0);
    EXPECT_EQ(PR_Resume(late), 0);
    EXPECT_EQ(late->state, _PR_SLEEPING);
    EXPECT_FALSE(late->flags & _PR_SUSPENDING);
  });
  EXPECT_EQ(Trace(), (Lines{"runnable ran", "self suspends", "main resumes", "self resumed",
                            "main again", "sleeper woke"}));
}

// Main's climb to 31 changes nothing for "nine", which is waiting at 9. The drop to 8 puts main
// below it, so "nine" runs inside that call, ahead of the next note. Requests outside 0 to 31 are
// clamped at the nearer end.
TEST(Threads, PriorityChangesMoveQueuesAndAskForSwitches) {
  RunRuntime([] {
    PRThread *me = PR_CurrentThread();
    Spawn("nine", 9, [] { Note("nine"); });
    PR_SetThreadPriority(me, 31);
    Note("raised to 31");
    PR_SetThreadPriority(me, 8);
    Note("lowered to 8");
    PRThread *low = Spawn("low", 3, [] { Note("low"); });
    PR_SetThreadPriority(low, 40);  // clamped to 31
    EXPECT_EQ(PR_GetThreadPriority(low), 31);
    PR_SetThreadPriority(me, -5);
    EXPECT_EQ(PR_GetThreadPriority(me), 0);
  });
  EXPECT_EQ(Trace(), (Lines{"raised to 31", "nine", "lowered to 8", "low"}));
}

namespace {

struct Visit {
  std::vector<std::string> names;
  size_t stopAfter;
};

// The index must count up from 0 without gaps. The result turns false on visit number stopAfter,
// and that visit is not counted: with stopAfter 3 three names are recorded but the enumeration
// returns 2.
PRBool record_visit(PRThread *t, intn index, void *arg) {
  auto *v = static_cast<Visit *>(arg);
  EXPECT_EQ(static_cast<size_t>(index), v->names.size());
  v->names.push_back(t->name);
  return static_cast<PRBool>(v->names.size() < v->stopAfter);
}

}  // namespace

// Threads are listed by the queue they are on, not by age: "blocked" is created first and comes
// last. "suspended" at 3 has not run when it is suspended, and "twenty" suspends itself later, so
// it follows on the same list. The unborn thread is on none of these queues and is not visited.
TEST(Threads, EnumerationVisitsCurrentRunQueuesSleepSuspendAndMonitorQueues) {
  RunRuntime([] {
    static PRMonitor *mon = PR_NewNamedMonitor("held");
    PR_EnterMonitor(mon);
    Spawn("blocked", 12, [] { PR_EnterMonitor(mon); });
    Spawn("sleeper", 12, [] { PR_Sleep(kt::kForever); });
    PRThread *suspended = Spawn("suspended", 3, [] {});
    PR_Suspend(suspended);
    Spawn("five", 5, [] {});
    Spawn("twenty", 20, [] { PR_Suspend(PR_CurrentThread()); });
    kt::Create("unborn", 10);
    Visit all{{}, 100};
    EXPECT_EQ(PR_EnumerateThreads(record_visit, &all), 7);
    EXPECT_EQ(all.names, (Lines{"main", "idle", "five", "sleeper", "suspended", "twenty", "blocked"}));
    Visit some{{}, 3};
    EXPECT_EQ(PR_EnumerateThreads(record_visit, &some), 2) << "the third call said stop";
    PR_ExitMonitor(mon);
  });
}

// A request of 0 gives the default of 32768 bytes, and others round up to a multiple of 4096, so
// 5000 becomes 8192. The save buffer adds 512 bytes, 256 at each end. The largest request is
// 61440, because 61441 would round to 65536, which a 16-bit size cannot hold.
TEST(Threads, StackSizesRoundToPagesAndRefuseWhatCantFit) {
  RunRuntime([] {
    const struct { uint32 request; uint16 stack; uint16 buffer; } cases[] = {
        {0, 32768, 33280}, {1, 4096, 4608}, {5000, 8192, 8704}, {4096, 4096, 4608}, {61440, 61440, 61952}};
    for (const auto &c : cases) {
      PRThread *t = PR_CreateThread("t", 10, c.request);
      ASSERT_NE(t, nullptr) << c.request;
      EXPECT_EQ(t->stack->stackSize, c.stack) << c.request;
      EXPECT_EQ(t->stack->bufferSize, c.buffer) << c.request;
      EXPECT_EQ(t->stack->bufferFloor, t->stack->saveBuffer + 256);
      EXPECT_EQ(t->stack->bufferTop, t->stack->saveBuffer + c.stack + 256);
      // Nothing has been saved yet, so the lowest saved address starts at the top.
      EXPECT_EQ(t->stack->lowestSaved, t->stack->bufferTop);
      PR_DestroyThread(t);
    }
    for (uint32 tooBig : {61441u, 65535u, 65536u, 100000u})
      EXPECT_EQ(PR_CreateThread("t", 10, tooBig), nullptr) << tooBig;
    EXPECT_EQ(PR_CurrentThread()->stack->stackSize, 32768) << "30000 rounded up";
  });
}

TEST(Threads, IdsCountsAndDestroyingAnUnbornThread) {
  RunRuntime([] {
    EXPECT_EQ(PR_ActiveCount(), 2) << "main and idle";
    EXPECT_EQ(PR_GetCurrentThreadID(), 1u);
    PRThread *a = kt::Create("a", 10);
    PRThread *b = kt::Create("b", 10);
    EXPECT_EQ(a->id + 1, b->id);
    EXPECT_STREQ(PR_GetThreadName(a), "a");
    EXPECT_EQ(PR_ActiveCount(), 2) << "unborn threads are not counted";
    PR_DestroyThread(a);
    EXPECT_EQ(PR_ActiveCount(), 2);
    EXPECT_EQ(_pr_kernel.userThreads, 1);
    kt::Start(b, [] { Note("b"); });
    EXPECT_EQ(kt::Start(b, [] {}), -1) << "started twice";
    EXPECT_EQ(PR_ActiveCount(), 3);
    PR_Yield();
    EXPECT_EQ(PR_ActiveCount(), 2) << "b has exited";
    // An exited thread stays readable as a zombie until the next creation reaps it, so b must not
    // be touched after that call.
    EXPECT_EQ(b->state, _PR_ZOMBIE);
    EXPECT_EQ(PR_Suspend(b), -1);
    EXPECT_EQ(PR_Resume(b), -1);
    kt::Create("reaps", 10);
    EXPECT_TRUE(PR_CLIST_IS_EMPTY(&_pr_kernel.zombieList));
  });
}

// The sleep queue stores each delay relative to the sleeper before it: behind a 100 ms sleeper, a
// 300 ms sleep is held as 200. Taking the first one out must add its 100 back, or "second" would
// wake too early.
TEST(Threads, DestroyingWaitingThreadsTakesThemOffEveryQueue) {
  RunRuntime([] {
    static PRMonitor *mon = PR_NewNamedMonitor("m");
    PR_EnterMonitor(mon);
    PRThread *blocked = Spawn("blocked", 12, [] { PR_EnterMonitor(mon); });
    PRThread *first = Spawn("first", 12, [] { PR_Sleep(100 * kt::kMs); });
    PRThread *second = Spawn("second", 12, [] {
      PR_Sleep(300 * kt::kMs);
      Note("second woke at " + std::to_string(kt::Now()));
    });
    EXPECT_EQ(second->sleepDelta, 200 * kt::kMs);
    PR_DestroyThread(first);
    EXPECT_EQ(second->sleepDelta, 300 * kt::kMs) << "the delta passes on";
    PR_DestroyThread(blocked);
    EXPECT_TRUE(PR_CLIST_IS_EMPTY(&mon->entryQueue));
    EXPECT_TRUE(PR_CLIST_IS_EMPTY(&_pr_kernel.monitorQueue));
    PR_ExitMonitor(mon);
    kt::Settle(500);
    // A thread destroyed while holding a monitor hands it on.
    PRThread *holder = Spawn("holder", 12, [] {
      PR_EnterMonitor(mon);
      PR_Sleep(kt::kForever);
    });
    Spawn("next", 12, [] {
      PR_EnterMonitor(mon);
      Note("next owns");
    });
    // "next" is blocked on the monitor that "holder" owns, so it can leave its note only if
    // destruction passes ownership on.
    PR_DestroyThread(holder);
    PR_Yield();
  });
  EXPECT_EQ(Trace(), (Lines{"second woke at 300", "next owns"}));
}

TEST(Threads, PrivateDataErrorsAndPendingExceptions) {
  RunRuntime([] {
    PRThread *me = PR_CurrentThread();
    uint32 id0 = PR_NewThreadPrivateID();
    uint32 id1 = PR_NewThreadPrivateID();
    EXPECT_EQ(id0, 0u);
    EXPECT_EQ(id1, 1u);
    int x, y;
    EXPECT_TRUE(PR_SetThreadPrivate(me, id1, &x));
    EXPECT_TRUE(PR_SetThreadPrivate(me, id1, &y));
    EXPECT_EQ(PR_GetThreadPrivate(me, id1), &y);
    EXPECT_EQ(me->privateData->next, nullptr) << "one entry per id";
    EXPECT_EQ(PR_GetThreadPrivate(me, 77), nullptr);

    EXPECT_STREQ(PR_GetErrorString(), "");
    // Reading the error text also clears it, so the second read is empty.
    me->errorText = "error 2";
    EXPECT_STREQ(PR_GetErrorString(), "error 2");
    EXPECT_STREQ(PR_GetErrorString(), "");

    // A code set survives a switch; the C library's errno is per thread.
    PR_SetError(42);
    EXPECT_EQ(PR_GetError(), 42);
    PR_Yield();
    EXPECT_EQ(PR_GetError(), 42);
    // After a yield, a newly set errno replaces the 42 that PR_SetError had stored.
    errno = 7;
    PR_Yield();
    EXPECT_EQ(PR_GetError(), 7);
    EXPECT_EQ(errno, 7);

    PR_ClearPendingException(me);
    EXPECT_EQ(PR_PendingException(me), 0) << "never below zero";
    PR_SetPendingException(me);
    // Pending exceptions are counted, so two sets need two clears before main can sleep normally
    // again.
    PR_SetPendingException(me);
    EXPECT_EQ(PR_PendingException(me), 2);
    uint32 before = kt::Now();
    PR_Sleep(500 * kt::kMs);
    EXPECT_EQ(kt::Now(), before) << "a pending exception skips the sleep";
    PR_ClearPendingException(me);
    PR_ClearPendingException(me);

    // An exception ends a sleep early.
    PRThread *sleeper = Spawn("sleeper", 12, [] {
      PR_Sleep(kt::kForever);
      Note("sleeper interrupted");
    });
    PR_SetPendingException(sleeper);
    EXPECT_EQ(Trace(), (Lines{"sleeper interrupted"}));
  });
}
