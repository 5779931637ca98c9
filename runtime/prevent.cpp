// prevent.cpp: event queues, synchronous posts and the hidden event window.
#include "basert16/prcmon.h"
#include "basert16/prevent.h"
#include "prkernel.h"
#include "win16/message.h"
#include "printernal.h"

using namespace prk;

namespace {

// Passes events from posting threads to the code that handles them, in the order they were posted.
// A post links the event under the queue's monitor and, for the main queue, also sends a message
// to a hidden window whose procedure drains the queue. A synchronous post also waits on a monitor
// cached for the event until a handler or a revoke marks it done. A nonzero syncResult on a queued
// event means that a poster is waiting and will destroy the event itself; otherwise the handling
// or dropping side destroys it.
const char kWindowClass[] = "CVPR:EventWindow";
const char kWindowTitle[] = "CVPR:EventReceiver";
const char kPostEventMessage[] = "CVPR_PostEvent";

PREventQueue *g_mainQueue = nullptr;
HWND g_eventWindow = 0;
UINT g_postEventMessage = 0;

// A synchronous post in progress.  The poster waits until `done`: the
// handler's result word alone can't tell a result of 1 from "pending".
struct SyncPost {
  PREvent *event;
  bool done;
  SyncPost *next;
};
SyncPost *g_syncPosts = nullptr;

void markDone(PREvent *event) {
  for (SyncPost *p = g_syncPosts; p != nullptr; p = p->next)
    if (p->event == event) p->done = true;
}

void forgetPost(SyncPost *post) {
  // The walk keeps the address of the link rather than the node, so removing the first post needs
  // no special case.
  for (SyncPost **link = &g_syncPosts; *link != nullptr; link = &(*link)->next) {
    if (*link == post) {
      *link = post->next;
      break;
    }
  }
  release(post);
}

// Entering and leaving a queue's monitor on behalf of a call: the count of
// users keeps a dying queue alive until the last of them has left.
void lockQueue(PREventQueue *q) {
  // Counted before the monitor is entered, so a caller still blocked at the entry already holds
  // off PR_DestroyEventQueue.
  ++q->users;
  PR_EnterMonitor(q->monitor);
}

void unlockQueue(PREventQueue *q) {
  --q->users;
  // The destroyer waits on this monitor for the count to reach 0. It is woken while the monitor is
  // still held, so it can't free the queue before the exit below.
  if (q->dying) PR_NotifyAll(q->monitor);
  PR_ExitMonitor(q->monitor);
}

// The cast is right only while link is the first member of PREvent.
PREvent *eventOfLink(PRCList *l) { return reinterpret_cast<PREvent *>(l); }

// Ends a synchronous post without running its handler: the poster wakes
// with 0 and destroys the event itself.
void revokeSynchronous(PREvent *event) {
  PR_CEnterMonitor(event);
  event->syncResult = 0;
  markDone(event);
  PR_CNotify(event);
  PR_CExitMonitor(event);
}

void dropEvent(PREvent *event) {
  PR_REMOVE_AND_INIT_LINK(&event->link);
  // Zero means nobody waits for the event, so it is destroyed here. Otherwise its poster still
  // uses it and must be woken instead.
  if (event->syncResult == 0)
    PR_DestroyEvent(event);
  else
    revokeSynchronous(event);
}

}  // namespace

PRBool _PR_InitEventWindow(void) {
  g_postEventMessage = RegisterWindowMessage(kPostEventMessage);
  g_eventWindow = prk::hiddenWindow(kWindowClass, kWindowTitle, MD_EVENTRECEIVERPROC);
  return static_cast<PRBool>(g_eventWindow != 0);
}

void _PR_DestroyEventWindow(void) {
  if (g_eventWindow != 0) DestroyWindow(g_eventWindow);
  g_eventWindow = 0;
}

HWND _PR_EventWindow(void) { return g_eventWindow; }

UINT _PR_PostEventMessage(void) { return g_postEventMessage; }

PRBool _PR_InitMainEventQueue(const char *name, PRThread *owner) {
  g_mainQueue = PR_CreateEventQueue(name, owner);
  return static_cast<PRBool>(g_mainQueue != nullptr);
}

LRESULT MD_EVENTRECEIVERPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // lParam carries the queue's address. A message that arrives after the main queue is destroyed
  // finds g_mainQueue null and goes to DefWindowProc.
  if (message == g_postEventMessage && g_mainQueue != nullptr &&
      lParam == static_cast<LPARAM>(reinterpret_cast<uintptr_t>(g_mainQueue))) {
    // One message empties the whole queue, so messages from further posts may find nothing left to
    // do.
    PR_ProcessPendingEvents(g_mainQueue);
    return 1;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

PREventQueue *PR_CreateEventQueue(const char *name, PRThread *owner) {
  // The zeroed memory supplies the starting values of users and dying.
  auto *q = static_cast<PREventQueue *>(allocZeroed(sizeof(PREventQueue)));
  if (q == nullptr) return nullptr;
  q->monitor = PR_NewNamedMonitor(name);
  if (q->monitor == nullptr) {
    release(q);
    return nullptr;
  }
  // Only the pointer is kept, so the caller's string must live as long as the queue.
  q->name = name;
  PR_INIT_CLIST(&q->events);
  q->owner = owner;
  return q;
}

void PR_DestroyEventQueue(PREventQueue *q) {
  if (q == nullptr) return;
  PR_EnterMonitor(q->monitor);
  q->dying = PR_TRUE;
  // Waiting gives up the monitor, and a counted user may append another event meanwhile. Each pass
  // therefore empties the queue again before testing the count.
  for (;;) {
    while (!PR_CLIST_IS_EMPTY(&q->events)) dropEvent(eventOfLink(q->events.next));
    if (q->users == 0) break;
    PR_Wait(q->monitor, kForever);  // a poster still uses the monitor
  }
  PR_ExitMonitor(q->monitor);
  if (q == g_mainQueue) g_mainQueue = nullptr;
  PR_DestroyMonitor(q->monitor);
  release(q);
}

PREventQueue *PR_GetMainEventQueue(void) { return g_mainQueue; }

PRMonitor *PR_GetEventQueueMonitor(PREventQueue *q) { return q != nullptr ? q->monitor : nullptr; }

void PR_InitEvent(PREvent *event, void *owner, PRHandleEventProc handler, PRDestroyEventProc destructor) {
  PR_INIT_CLIST(&event->link);
  event->handler = handler;
  event->destructor = destructor;
  event->owner = owner;
  event->syncResult = 0;
}

void *PR_GetEventOwner(PREvent *event) { return event != nullptr ? event->owner : nullptr; }

intn PR_PostEvent(PREventQueue *q, PREvent *event) {
  if (q == nullptr) return 0;
  lockQueue(q);
  // A null event adds nothing but still sends the message and the notify, so it serves as a plain
  // wake-up.
  if (event != nullptr) PR_APPEND_LINK(&event->link, &q->events);
  if (q == g_mainQueue)
    PostMessage(g_eventWindow, g_postEventMessage, 0, static_cast<LPARAM>(reinterpret_cast<uintptr_t>(q)));
  PR_Notify(q->monitor);
  unlockQueue(q);
  return 0;
}

int32 PR_PostSynchronousEvent(PREventQueue *q, PREvent *event) {
  if (q == nullptr || event == nullptr) return 0;
  // Held from before the post until PR_CWait gives it up, so the handler's notify can't slip in
  // before the poster waits. Once both arguments are non-null every path destroys the event, and
  // the caller must not use it afterwards.
  if (PR_CEnterMonitor(event) != 0) {
    PR_DestroyEvent(event);
    return 0;
  }
  // The owner would be waiting for itself to handle the event, so it runs the handler directly.
  if (PR_CurrentThread() == q->owner) {
    int32 result = event->handler(event);
    PR_CExitMonitor(event);
    PR_DestroyEvent(event);
    return result;
  }
  auto *post = static_cast<SyncPost *>(allocZeroed(sizeof(SyncPost)));
  if (post == nullptr) {
    PR_CExitMonitor(event);
    PR_DestroyEvent(event);
    return 0;
  }
  post->event = event;
  post->next = g_syncPosts;
  g_syncPosts = post;
  // PR_PostEvent drops its own count on return; this one keeps the queue and its monitor alive
  // until the poster has finished with them.
  ++q->users;
  // The caller may be inside the queue's monitor, perhaps several levels deep. With an entryCount
  // of 2 it leaves twice before waiting, so another thread can fetch the event, and enters twice
  // afterwards.
  intn held = PR_InMonitor(q->monitor) ? q->monitor->entryCount : 0;
  // Must be set before the event is queued: a handler that saw 0 would destroy the event while the
  // poster waits.
  event->syncResult = 1;
  PR_PostEvent(q, event);
  for (intn i = 0; i < held; ++i) PR_ExitMonitor(q->monitor);
  // A waiter may wake before the result is in (an exception posted to the
  // thread): wait again until the handler or a revoke has finished with it.
  while (!post->done) PR_CWait(event, kForever);
  for (intn i = 0; i < held; ++i) PR_EnterMonitor(q->monitor);
  int32 result = event->syncResult;
  event->syncResult = 0;
  PR_EnterMonitor(q->monitor);
  --q->users;
  if (q->dying) PR_NotifyAll(q->monitor);
  PR_ExitMonitor(q->monitor);
  forgetPost(post);
  PR_CExitMonitor(event);
  PR_DestroyEvent(event);
  return result;
}

PREvent *PR_GetEvent(PREventQueue *q) {
  if (q == nullptr) return nullptr;
  lockQueue(q);
  PREvent *event = nullptr;
  if (!PR_CLIST_IS_EMPTY(&q->events)) {
    event = eventOfLink(q->events.next);
    PR_REMOVE_AND_INIT_LINK(&event->link);
  }
  unlockQueue(q);
  return event;
}

PRBool PR_EventAvailable(PREventQueue *q) {
  if (q == nullptr) return PR_FALSE;
  lockQueue(q);
  PRBool any = static_cast<PRBool>(!PR_CLIST_IS_EMPTY(&q->events));
  unlockQueue(q);
  return any;
}

void PR_MapEvents(PREventQueue *q, PREventFunProc fn, void *arg) {
  if (q == nullptr) return;
  lockQueue(q);
  for (PRCList *l = q->events.next; l != &q->events;) {
    // Read before the call, so fn may unlink or destroy the event it is given, but not the one
    // after it.
    PRCList *next = l->next;
    fn(eventOfLink(l), arg, q);
    l = next;
  }
  unlockQueue(q);
}

void PR_RevokeEvents(PREventQueue *q, void *owner) {
  if (q == nullptr) return;
  lockQueue(q);
  for (PRCList *l = q->events.next; l != &q->events;) {
    PRCList *next = l->next;
    PREvent *event = eventOfLink(l);
    if (event->owner == owner) dropEvent(event);
    l = next;
  }
  unlockQueue(q);
}

// PR_GetEvent leaves the monitor before the handler runs, so handlers can post to the same queue.
// Their events are handled in this loop too, and a handler that keeps posting keeps it going.
void PR_ProcessPendingEvents(PREventQueue *q) {
  if (q == nullptr) return;
  while (PREvent *event = PR_GetEvent(q)) PR_HandleEvent(event);
}

void PR_HandleEvent(PREvent *event) {
  if (event == nullptr) return;
  // The event must already be unlinked, as PR_GetEvent leaves it, because nothing here takes it
  // off a queue before it is destroyed.
  int32 result = event->handler(event);
  if (event->syncResult == 0) {
    PR_DestroyEvent(event);
    return;
  }
  PR_CEnterMonitor(event);
  event->syncResult = result;
  markDone(event);
  PR_CNotify(event);
  // From here on the event belongs to the woken poster, which destroys it, so it must not be
  // touched again.
  PR_CExitMonitor(event);
}

void PR_DestroyEvent(PREvent *event) {
  if (event != nullptr && event->destructor != nullptr) event->destructor(event);
}

void PR_DequeueEvent(PREvent *event, PREventQueue *q) {
  if (event == nullptr || q == nullptr) return;
  lockQueue(q);
  PR_REMOVE_AND_INIT_LINK(&event->link);
  unlockQueue(q);
}
