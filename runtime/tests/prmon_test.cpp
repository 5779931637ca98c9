/*
 * Exercises ownership, hand-off, waiting and notification of monitors with threads of chosen
 * priorities, and reads the order of events from the trace that Note fills. Bodies run inside
 * RunRuntime, and those that use the shared g_mon first put a new monitor in it. The priorities
 * fix the interleaving: a thread spawned at 12 runs at once until it blocks or ends, while one at
 * 9 or 5 gets its turn only when main sleeps in Settle or waits. Changing a priority or dropping a
 * Settle therefore changes what a test proves.
 */
#include "basert16/prclock.h"
#include "basert16/prmon.h"
#include "kernel_fixture.h"

#include <gtest/gtest.h>

using kt::Note;
using kt::RunRuntime;
using kt::Spawn;
using kt::Trace;
using Lines = std::vector<std::string>;

namespace {
PRMonitor *g_mon;
}

TEST(Monitors, ReentryCountsAndExitByNonOwner) {
  RunRuntime([] {
    g_mon = PR_NewNamedMonitor("m");
    EXPECT_STREQ(g_mon->name, "m");
    EXPECT_EQ(g_mon->savedPriority, -1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(PR_EnterMonitor(g_mon), 0);
    Spawn("waiter", 9, [] {
      PR_EnterMonitor(g_mon);
      Note("waiter owns with count " + std::to_string(g_mon->entryCount));
      EXPECT_EQ(PR_ExitMonitor(g_mon), 0);
    });
    // At 12 this thread runs inside Spawn, while main holds the monitor three times. Each call
    // from a non-owner returns -1 and leaves the count at 3.
    Spawn("stranger", 12, [] {
      EXPECT_EQ(PR_ExitMonitor(g_mon), -1);
      EXPECT_EQ(PR_Notify(g_mon), -1);
      EXPECT_EQ(PR_NotifyAll(g_mon), -1);
      EXPECT_EQ(PR_Wait(g_mon, 0), -1);
      EXPECT_FALSE(PR_InMonitor(g_mon));
    });
    EXPECT_EQ(g_mon->entryCount, 3);
    PR_ExitMonitor(g_mon);
    // Two exits take the count from 3 to 1, and main still owns the monitor; only the third gives
    // it up.
    PR_ExitMonitor(g_mon);
    EXPECT_TRUE(PR_InMonitor(g_mon));
    EXPECT_EQ(g_mon->entryCount, 1);
    PR_ExitMonitor(g_mon);
    EXPECT_FALSE(PR_InMonitor(g_mon));
    EXPECT_EQ(g_mon->owner, nullptr) << "handed to a lower waiter, which has not run";
    kt::Settle(100);
    EXPECT_FALSE(PR_InMonitor(nullptr));
  });
  // The waiter was made owner by the hand-off while main ran on.
  EXPECT_EQ(Trace(), (Lines{"waiter owns with count 1"}));
}

TEST(Monitors, HandOffPicksHighestPriorityThenLongestWaiting) {
  RunRuntime([] {
    g_mon = PR_NewNamedMonitor("m");
    PR_EnterMonitor(g_mon);
    for (intn p : {5, 9, 9}) {
      // The number after # is the trace length so far, which gives p5#0, p9#1 and p9#2 and so
      // tells the two threads of equal priority apart.
      std::string name = "p" + std::to_string(p) + "#" + std::to_string(Trace().size());
      Note("queued " + name);
      Spawn(name.c_str(), p, [name] {
        PR_EnterMonitor(g_mon);
        Note("owner " + name);
        PR_ExitMonitor(g_mon);
      });
      // Main outranks these threads and has to sleep for them to run. It keeps the monitor
      // meanwhile, so they queue in the order they were spawned.
      kt::Settle(10);  // let it block on the monitor
    }
    // Drops the "queued" lines, so that the final trace holds the owners alone.
    Trace().clear();
    PR_ExitMonitor(g_mon);
    kt::Settle(100);
  });
  EXPECT_EQ(Trace(), (Lines{"owner p9#1", "owner p9#2", "owner p5#0"}));
}

TEST(Monitors, InitWithCountOwnsAndSecondInitChangesNothing) {
  RunRuntime([] {
    alignas(4) static unsigned char storage[52];
    auto *mon = reinterpret_cast<PRMonitor *>(storage);
    // A starting count of 2 makes the caller the owner, as if it had entered twice: two exits free
    // the monitor and a third returns -1.
    PR_InitMonitor(mon, 2, "embedded");
    EXPECT_TRUE(PR_InMonitor(mon));
    PR_InitMonitor(mon, 0, "again");
    EXPECT_STREQ(mon->name, "embedded");
    EXPECT_EQ(mon->entryCount, 2);
    PR_ExitMonitor(mon);
    EXPECT_TRUE(PR_InMonitor(mon));
    PR_ExitMonitor(mon);
    EXPECT_FALSE(PR_InMonitor(mon));
    EXPECT_EQ(PR_ExitMonitor(mon), -1);
    EXPECT_STREQ(PR_NewMonitor()->name, "anon");
  });
}

TEST(Monitors, NotifyMovesOldestAndPassesSuspendedWaiters) {
  static PRThread *older;
  RunRuntime([] {
    g_mon = PR_NewNamedMonitor("m");
    for (const char *name : {"older", "younger"}) {
      std::string n = name;
      PRThread *t = Spawn(name, 12, [n] {
        PR_EnterMonitor(g_mon);
        PR_Wait(g_mon, kt::kForever);
        Note(n + " notified, count " + std::to_string(g_mon->entryCount));
        PR_ExitMonitor(g_mon);
      });
      if (n == "older") older = t;
    }
    // Both threads ran up to PR_Wait inside Spawn, so they stand in the condition queue in the
    // order older, younger.
    EXPECT_EQ(older->state, _PR_COND_WAIT);
    EXPECT_TRUE(older->flags & _PR_ON_SLEEPQ) << "every wait is on the sleep queue";
    PR_EnterMonitor(g_mon);
    PR_Notify(g_mon);
    PR_ExitMonitor(g_mon);
    kt::Settle(10);
    EXPECT_EQ(Trace(), (Lines{"older notified, count 1"}));

    // Again with the older waiter suspend-pending: both move, and the
    // suspended one waits in the entry queue until resumed.
    Trace().clear();
    // The single notification above left "younger" waiting, so this thread queues behind it.
    Spawn("older2", 12, [] {
      PR_EnterMonitor(g_mon);
      PR_Wait(g_mon, kt::kForever);
      Note("older2 got it");
      PR_ExitMonitor(g_mon);
    });
    // The queue links point at the monitorLink member inside a thread, not at the thread's start.
    // Subtracting the member's offset gives the thread that has waited longest.
    PRThread *first = reinterpret_cast<PRThread *>(reinterpret_cast<char *>(g_mon->condQueue.next) -
                                                   offsetof(PRThread, monitorLink));
    EXPECT_STREQ(first->name, "younger");
    PR_Suspend(first);
    PR_EnterMonitor(g_mon);
    // One notification moves "younger", which can't run while suspended, and goes on to "older2",
    // so the condition queue is left empty.
    PR_Notify(g_mon);
    EXPECT_TRUE(PR_CLIST_IS_EMPTY(&g_mon->condQueue));
    PR_ExitMonitor(g_mon);
    kt::Settle(10);
    EXPECT_EQ(Trace(), (Lines{"older2 got it"}));
    EXPECT_EQ(first->state, _PR_MON_WAIT);
    PR_Resume(first);
    kt::Settle(10);
    EXPECT_EQ(Trace(), (Lines{"older2 got it", "younger notified, count 1"}));
  });
}

TEST(Monitors, TimedWaitsEndAtTicksWithTheCountRestored) {
  RunRuntime([] {
    g_mon = PR_NewNamedMonitor("m");
    PR_EnterMonitor(g_mon);
    PR_EnterMonitor(g_mon);
    uint32 start = kt::Now();
    // The wait gives up both entries and takes them back before it returns, hence the count of 2
    // below.
    EXPECT_EQ(PR_Wait(g_mon, 0), 0);
    EXPECT_EQ(kt::Now() - start, 100u) << "a timeout of 0 ends at the next tick";
    EXPECT_EQ(g_mon->entryCount, 2);
    // All bits set is halved to the longest wait, not taken as negative.
    Spawn("notifier", 9, [] {
      PR_Sleep(1000 * kt::kMs);
      PR_EnterMonitor(g_mon);
      PR_Notify(g_mon);
      PR_ExitMonitor(g_mon);
    });
    start = kt::Now();
    EXPECT_EQ(PR_Wait(g_mon, -1), 0);
    EXPECT_EQ(kt::Now() - start, 1000u);
    // With a notification already pending the wait only uses it up, 1 to 0, and no time passes.
    g_mon->pendingNotifications = 1;
    start = kt::Now();
    EXPECT_EQ(PR_Wait(g_mon, kt::kForever), 0);
    EXPECT_EQ(g_mon->pendingNotifications, 0);
    EXPECT_EQ(kt::Now(), start) << "a pending notification returns at once";
    PR_ExitMonitor(g_mon);
    PR_ExitMonitor(g_mon);
  });
}

TEST(Monitors, TimedOutWaiterStaysBlockedWhileAnotherOwns) {
  static PRThread *waiter;
  RunRuntime([] {
    g_mon = PR_NewNamedMonitor("m");
    waiter = Spawn("waiter", 12, [] {
      PR_EnterMonitor(g_mon);
      PR_Wait(g_mon, 100 * kt::kMs);
      Note("waiter back at " + std::to_string(kt::Now()));
      PR_ExitMonitor(g_mon);
    });
    PR_EnterMonitor(g_mon);
    kt::Settle(500);  // sleeping keeps the monitor
    // The wait ran out at 100 ms, but main owns the monitor, so the waiter has moved on to waiting
    // for entry and returns only after main's exit at 500.
    EXPECT_EQ(waiter->state, _PR_MON_WAIT);
    Note("main exits at " + std::to_string(kt::Now()));
    PR_ExitMonitor(g_mon);
  });
  EXPECT_EQ(Trace(), (Lines{"main exits at 500", "waiter back at 500"}));
}

TEST(Monitors, ExceptionPostedToWaiterWakesItThroughTheEntryQueue) {
  static PRThread *waiter;
  RunRuntime([] {
    g_mon = PR_NewNamedMonitor("m");
    waiter = Spawn("waiter", 12, [] {
      PR_EnterMonitor(g_mon);
      PR_Wait(g_mon, kt::kForever);
      Note("waiter woke");
      PR_ExitMonitor(g_mon);
    });
    // The monitor is free and the waiter outranks main, so it wakes, notes and exits before this
    // call returns. Its long sleep must be cancelled too, which the flag check confirms.
    PR_SetPendingException(waiter);
    EXPECT_EQ(Trace(), (Lines{"waiter woke"}));
    EXPECT_FALSE(waiter->flags & _PR_ON_SLEEPQ);
  });
}
