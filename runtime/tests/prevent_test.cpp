/*
 * Exercises event queues: posting, synchronous posting, revoking, mapping, and destroying a queue
 * while threads still use it. Events made by make_event carry a name, and their handler and
 * destructor write that name to a trace. The trace therefore shows which events ran, which were
 * merely destroyed, and in what order. Events reach their handler through PR_ProcessPendingEvents
 * or, for the main queue, through a window message that pump dispatches. Most tests compare the
 * trace after the runtime has ended, when the spawned threads have had their turn.
 */
#include "basert16/prclock.h"
#include "basert16/prevent.h"
#include "kernel_fixture.h"
#include "win16/clock.h"
#include "win16/message.h"

#include <gtest/gtest.h>
#include "printernal.h"

using kt::Note;
using kt::RunRuntime;
using kt::Spawn;
using kt::Trace;
using Lines = std::vector<std::string>;

namespace {

// An event with a name for the trace and the value its handler returns. The casts between PREvent
// and TestEvent work because both start at the same address.
struct TestEvent {
  PREvent base;  // first, so the handler gets the whole record
  std::string name;
  int32 result;
};

// The returned value is what a synchronous poster receives from its post.
int32 handle(PREvent *e) {
  auto *t = reinterpret_cast<TestEvent *>(e);
  Note("handle " + t->name);
  return t->result;
}

// Frees the record that make_event allocated. The note comes first because the name is part of
// that record.
void destroy(PREvent *e) {
  auto *t = reinterpret_cast<TestEvent *>(e);
  Note("destroy " + t->name);
  delete t;
}

// The result belongs to whoever holds the event: a queue frees it after handling, revoking or
// being destroyed, and an event taken off a queue must go to PR_DestroyEvent.
PREvent *make_event(const std::string &name, void *owner = nullptr, int32 result = 0) {
  auto *t = new TestEvent{{}, name, result};
  PR_InitEvent(&t->base, owner, handle, destroy);
  return &t->base;
}

// Delivers what is queued; the clock is made manual so that an empty queue
// ends the loop instead of skipping to the next tick.
void pump() {
  w16_DriveClock(w16_ClockMicros(), GetTickCount(), FALSE);
  MSG m;
  while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
}

// Global so that thread bodies without captures can reach it. It keeps its old value after a queue
// is gone, so a test has to create its own queue before using it.
PREventQueue *g_queue;

}  // namespace

TEST(Events, HandledInOrderOfPostingAndDestroyedAfterTheHandler) {
  RunRuntime([] {
    g_queue = PR_CreateEventQueue("q", PR_CurrentThread());
    EXPECT_EQ(PR_GetEvent(g_queue), nullptr);
    EXPECT_FALSE(PR_EventAvailable(g_queue));
    for (const char *n : {"1", "2", "3"}) PR_PostEvent(g_queue, make_event(n));
    EXPECT_TRUE(PR_EventAvailable(g_queue));
    PR_ProcessPendingEvents(g_queue);
    EXPECT_FALSE(PR_EventAvailable(g_queue));
    // A null queue is accepted: posting gives 0 and no event is reported as available.
    EXPECT_EQ(PR_PostEvent(nullptr, nullptr), 0);
    EXPECT_EQ(PR_PostSynchronousEvent(nullptr, nullptr), 0);
    EXPECT_FALSE(PR_EventAvailable(nullptr));
    PR_DestroyEventQueue(g_queue);
  });
  EXPECT_EQ(Trace(), (Lines{"handle 1", "destroy 1", "handle 2", "destroy 2", "handle 3", "destroy 3"}));
}

TEST(Events, MainQueuePostsTheWindowMessageEvenForANullEvent) {
  RunRuntime([] {
    PREventQueue *main = PR_GetMainEventQueue();
    ASSERT_NE(main, nullptr);
    EXPECT_STREQ(main->name, "main");
    EXPECT_EQ(main->owner, PR_CurrentThread());
    char title[32];
    GetWindowText(_PR_EventWindow(), title, sizeof title);
    EXPECT_STREQ(title, "CVPR:EventReceiver");
    EXPECT_EQ(_PR_PostEventMessage(), RegisterWindowMessage("CVPR_PostEvent"));

    PR_PostEvent(main, nullptr);
    EXPECT_EQ(w16_QueuedMessageCount(), 1);
    MSG m;
    // PM_NOREMOVE leaves the message in the queue, because pump below needs it to trigger the
    // processing.
    ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.hwnd, _PR_EventWindow());
    EXPECT_EQ(m.message, _PR_PostEventMessage());
    EXPECT_EQ(m.lParam, static_cast<LPARAM>(reinterpret_cast<uintptr_t>(main)));
    // An event queued meanwhile is found when the window processes.
    PREvent *e = make_event("late");
    // Linked in by hand, so no second message is posted. The one message already waiting must be
    // enough to deliver this event.
    PR_APPEND_LINK(&e->link, &main->events);
    pump();
    EXPECT_EQ(Trace(), (Lines{"handle late", "destroy late"}));
    EXPECT_EQ(MD_EVENTRECEIVERPROC(_PR_EventWindow(), _PR_PostEventMessage(), 0, 12345), 0)
        << "another queue's address goes to the default procedure";
    PR_Shutdown();
    EXPECT_FALSE(IsWindow(_PR_EventWindow()));
  });
}

TEST(Events, SynchronousPostByTheOwnerRunsAtOnce) {
  RunRuntime([] {
    g_queue = PR_CreateEventQueue("q", PR_CurrentThread());
    // The owner is the thread that processes the queue, so waiting for the result would block it
    // forever. The handler runs inside the post instead, and its 17 comes straight back.
    EXPECT_EQ(PR_PostSynchronousEvent(g_queue, make_event("now", nullptr, 17)), 17);
    EXPECT_FALSE(PR_EventAvailable(g_queue));
  });
  EXPECT_EQ(Trace(), (Lines{"handle now", "destroy now"}));
}

TEST(Events, SynchronousPosterHoldingTheQueueMonitorReleasesAndRetakesIt) {
  // The handler here returns 1, so -5 can only mean that the post has not returned yet.
  static int32 result = -5;
  RunRuntime([] {
    g_queue = PR_CreateEventQueue("q", PR_CurrentThread());
    Spawn("poster", 12, [] {
      PRMonitor *mon = PR_GetEventQueueMonitor(g_queue);
      PR_EnterMonitor(mon);
      // Entered twice on purpose. The post has to give up both entries while it waits, or main
      // could not get in to process the event, and it has to restore both before returning.
      PR_EnterMonitor(mon);
      result = PR_PostSynchronousEvent(g_queue, make_event("sync", nullptr, 1));
      Note("poster holds " + std::to_string(mon->entryCount));
      PR_ExitMonitor(mon);
      PR_ExitMonitor(mon);
    });
    EXPECT_EQ(PR_GetEventQueueMonitor(g_queue)->owner, nullptr) << "released while waiting";
    PR_ProcessPendingEvents(g_queue);
    // Gives the poster time to retake the monitor and note its entry count before the trace is
    // checked.
    kt::Settle(10);
  });
  EXPECT_EQ(result, 1) << "a result of 1 is a result, not 'still pending'";
  EXPECT_EQ(Trace(), (Lines{"handle sync", "destroy sync", "poster holds 2"}));
}

TEST(Events, RevokeWakesSynchronousPostersWithZeroAndDestroysTheRest) {
  static int owner1, owner2;
  static int32 result = -5;
  RunRuntime([] {
    g_queue = PR_CreateEventQueue("q", PR_CurrentThread());
    PR_PostEvent(g_queue, make_event("a1", &owner1));
    PR_PostEvent(g_queue, make_event("b1", &owner2));
    // Its handler would return 9, so the 0 expected below shows that the post ended without the
    // handler running.
    Spawn("poster", 12, [] { result = PR_PostSynchronousEvent(g_queue, make_event("s1", &owner1, 9)); });
    PR_PostEvent(g_queue, make_event("b2", &owner2));
    // Takes out a1 and s1, which share owner1, and destroys them unhandled. b1 and b2 stay queued
    // in their original order.
    PR_RevokeEvents(g_queue, &owner1);
    kt::Settle(10);
    EXPECT_EQ(result, 0);
    Note("left:");
    PR_ProcessPendingEvents(g_queue);
  });
  EXPECT_EQ(Trace(), (Lines{"destroy a1", "destroy s1", "left:", "handle b1", "destroy b1", "handle b2",
                            "destroy b2"}));
}

TEST(Events, MapDequeueAndOwnerSelection) {
  RunRuntime([] {
    g_queue = PR_CreateEventQueue("q", PR_CurrentThread());
    for (const char *n : {"x", "y", "z"}) PR_PostEvent(g_queue, make_event(n));
    // The function may dequeue the event it is given; the event is then
    // the caller's to destroy.
    PREvent *dequeued = nullptr;
    PR_MapEvents(g_queue, [](PREvent *e, void *data, PREventQueue *q) {
      auto *t = reinterpret_cast<TestEvent *>(e);
      Note("map " + t->name);
      if (t->name == "y") {
        // Dequeuing links y to itself, yet the walk must still go on to z. The next event
        // therefore has to be known before this function is called, not read from y afterwards.
        PR_DequeueEvent(e, q);
        *static_cast<PREvent **>(data) = e;
      }
    }, &dequeued);
    ASSERT_NE(dequeued, nullptr);
    EXPECT_EQ(dequeued->link.next, &dequeued->link) << "self-linked once dequeued";
    PR_DestroyEvent(dequeued);
    PREvent *first = PR_GetEvent(g_queue);
    EXPECT_EQ(first->link.next, &first->link) << "self-linked once taken";
    EXPECT_EQ(PR_GetEventOwner(first), nullptr);
    PR_DestroyEvent(first);
    PR_DestroyEvent(nullptr);
    PR_DestroyEventQueue(g_queue);  // z is still queued: destroyed with it
  });
  EXPECT_EQ(Trace(), (Lines{"map x", "map y", "map z", "destroy y", "destroy x", "destroy z"}));
}

TEST(Events, SynchronousPosterWokenEarlyWaitsForTheResult) {
  static PRThread *poster;
  static int32 result = -5;
  RunRuntime([] {
    g_queue = PR_CreateEventQueue("q", PR_CurrentThread());
    poster = Spawn("poster", 12, [] { result = PR_PostSynchronousEvent(g_queue, make_event("s", nullptr, 4)); });
    // The early wake brings no result. The poster must go back to waiting, because returning now
    // would leave its event queued with nobody to receive the 4.
    PR_SetPendingException(poster);  // wakes its wait early
    kt::Settle(10);
    EXPECT_EQ(result, -5) << "still waiting, the event still queued";
    EXPECT_TRUE(PR_EventAvailable(g_queue));
    PR_ProcessPendingEvents(g_queue);
    kt::Settle(10);
    EXPECT_EQ(result, 4);
  });
  EXPECT_EQ(Trace(), (Lines{"handle s", "destroy s"}));
}

TEST(Events, DestroyingAQueueWaitsForThreadsInsideItsMonitor) {
  static int32 result = -5;
  RunRuntime([] {
    g_queue = PR_CreateEventQueue("q", PR_CurrentThread());
    PRMonitor *mon = PR_GetEventQueueMonitor(g_queue);
    // Held while both threads start, so neither can get its event into the queue until main leaves
    // the monitor.
    PR_EnterMonitor(mon);
    // One thread blocks entering the monitor to post, another waits on a
    // synchronous post: neither may be left with a freed monitor.
    Spawn("async", 12, [] { PR_PostEvent(g_queue, make_event("late")); Note("async posted"); });
    Spawn("sync", 12, [] { result = PR_PostSynchronousEvent(g_queue, make_event("s", nullptr, 3)); });
    PR_ExitMonitor(mon);
    // Must not return until both threads are out of the monitor. The synchronous poster gets 0
    // instead of its handler's 3.
    PR_DestroyEventQueue(g_queue);
    Note("destroyed");
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Trace().back(), "destroyed");
  // Searched for rather than compared in sequence, since the order in which the two threads get
  // through is not fixed. What matters is that both events are destroyed and that "destroyed" is
  // noted last.
  EXPECT_NE(std::find(Trace().begin(), Trace().end(), "destroy s"), Trace().end());
  EXPECT_NE(std::find(Trace().begin(), Trace().end(), "destroy late"), Trace().end());
}
