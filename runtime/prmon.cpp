// prmon.cpp: monitors with direct hand-off to the best waiter.
#include "basert16/prclock.h"
#include "basert16/prmon.h"
#include "prkernel.h"

#include <string.h>
#include "printernal.h"

using namespace prk;

namespace {

// Implements re-entrant monitors whose ownership passes straight to a waiting thread. A thread
// that finds the monitor taken joins entryQueue and switches away; whoever frees the monitor makes
// the best entrant its owner before that thread runs again. Waiters sit on condQueue until a
// notification moves them to entryQueue, so they too resume as owners. Changes to owners and
// queues are made between _PR_IntsOff and _PR_IntsOn.
constexpr size_t kMonitorRecordSize = 52;
static_assert(sizeof(PRMonitor) <= kMonitorRecordSize, "callers reserve 52 bytes for a monitor");

void takeOwnership(PRMonitor *mon, PRThread *t, int16 count) {
  mon->owner = t;
  mon->entryCount = count;
  PR_APPEND_LINK(&mon->ownerLink, &t->ownedMonitors);
}

void letGo(PRMonitor *mon) {
  PR_REMOVE_AND_INIT_LINK(&mon->ownerLink);
  mon->owner = nullptr;
  mon->entryCount = 0;
}

PRMonitor *newMonitor(const char *name) {
  auto *mon = static_cast<PRMonitor *>(alloc(kMonitorRecordSize));
  if (mon == nullptr) return nullptr;
  memset(mon, 0, sizeof(prword));
  PR_InitMonitor(mon, 0, name);
  return mon;
}

}  // namespace

PRMonitor *PR_NewMonitor(void) { return newMonitor("anon"); }

PRMonitor *PR_NewNamedMonitor(const char *name) { return newMonitor(name); }

void PR_InitMonitor(PRMonitor *mon, intn entryCount, const char *name) {
  // A non-null ownerLink.next marks a monitor already set up, so that field must be zero in fresh
  // memory or nothing is initialised.
  if (mon == nullptr || mon->ownerLink.next != nullptr) return;
  memset(mon, 0, sizeof(PRMonitor));
  mon->name = rt_strdup(name != nullptr ? name : "");
  mon->savedPriority = -1;
  PR_INIT_CLIST(&mon->ownerLink);
  PR_INIT_CLIST(&mon->condQueue);
  PR_INIT_CLIST(&mon->entryQueue);
  PR_INIT_CLIST(&mon->allLink);
  intn prev = _PR_IntsOff();
  // The global list head is set up by the first monitor created.
  if (k().allMonitors.next == nullptr) PR_INIT_CLIST(&k().allMonitors);
  PR_APPEND_LINK(&mon->allLink, &k().allMonitors);
  if (entryCount != 0 && k().current != nullptr) takeOwnership(mon, k().current, entryCount);
  _PR_IntsOn(prev, PR_FALSE);
}

void PR_DestroyMonitor(PRMonitor *mon) {
  if (mon == nullptr) return;
  intn prev = _PR_IntsOff();
  PR_REMOVE_AND_INIT_LINK(&mon->allLink);
  _PR_IntsOn(prev, PR_FALSE);
  release(mon->name);
  release(mon);
}

intn PR_EnterMonitor(PRMonitor *mon) {
  PRThread *me = k().current;
  intn prev = _PR_IntsOff();
  if (mon->owner == me) {
    ++mon->entryCount;
  } else if (mon->owner == nullptr) {
    takeOwnership(mon, me, 1);
  } else {
    me->monitor = mon;
    // The hand-off copies this into entryCount, so a blocked entrant wakes holding one entry.
    me->savedEntryCount = 1;
    PR_APPEND_LINK(&me->monitorLink, &mon->entryQueue);
    PR_APPEND_LINK(&me->queueLink, &k().monitorQueue);
    me->state = _PR_MON_WAIT;
    _PR_Switch(me);  // back as the owner
  }
  _PR_IntsOn(prev, PR_FALSE);
  return 0;
}

intn PR_ExitMonitor(PRMonitor *mon) {
  if (mon == nullptr || mon->owner != k().current) return -1;
  intn prev = _PR_IntsOff();
  PRBool want = PR_FALSE;
  // Only the outermost exit frees the monitor; after two enters, the first exit just drops the
  // count to 1.
  if (--mon->entryCount == 0) {
    letGo(mon);
    want = _PR_HandOffMonitor(mon);
  }
  _PR_IntsOn(prev, want);
  return 0;
}

PRBool PR_InMonitor(PRMonitor *mon) {
  return static_cast<PRBool>(mon != nullptr && k().current != nullptr && mon->owner == k().current);
}

// Takes the monitor for the given thread only if it is free; it never queues or blocks.
PRBool _PR_GiveMonitor(PRMonitor *mon, PRThread *owner, int16 count) {
  intn prev = _PR_IntsOff();
  const bool free = mon->owner == nullptr;
  if (free) takeOwnership(mon, owner, count);
  _PR_IntsOn(prev, PR_FALSE);
  return static_cast<PRBool>(free);
}

// The monitor must have no owner on entry. Returns true when the chosen thread's priority at least
// equals the current one's.
PRBool _PR_HandOffMonitor(PRMonitor *mon) {
  PRThread *best = nullptr;
  for (PRCList *l = mon->entryQueue.next; l != &mon->entryQueue; l = l->next) {
    PRThread *t = threadOfMonitorLink(l);
    // Suspending threads are passed over but keep their place in the queue.
    if (t->flags & _PR_SUSPENDING) continue;
    // The strict comparison favours the earliest among equals: priorities 1, 3, 3 select the first
    // 3.
    if (best == nullptr || t->priority > best->priority) best = t;
  }
  if (best == nullptr) return PR_FALSE;
  takeOwnership(mon, best, best->savedEntryCount);
  best->savedEntryCount = 0;
  best->monitor = nullptr;
  PR_REMOVE_AND_INIT_LINK(&best->monitorLink);
  PR_REMOVE_AND_INIT_LINK(&best->queueLink);
  _PR_AddToRunQueue(best);
  return static_cast<PRBool>(k().current != nullptr && best->priority >= k().current->priority);
}

// Leaves savedEntryCount alone, so the later hand-off can restore a waiter's nesting depth.
void _PR_MoveToEntryQueue(PRMonitor *mon, PRThread *t) {
  if (t->flags & _PR_ON_SLEEPQ) {
    _PR_TakeOffSleepQueue(t);
    t->flags &= static_cast<uint8>(~_PR_ON_SLEEPQ);
  }
  PR_REMOVE_AND_INIT_LINK(&t->queueLink);
  PR_REMOVE_AND_INIT_LINK(&t->monitorLink);
  t->state = _PR_MON_WAIT;
  PR_APPEND_LINK(&t->monitorLink, &mon->entryQueue);
  PR_APPEND_LINK(&t->queueLink, &k().monitorQueue);
}

PRBool _PR_NotifyMonitor(PRMonitor *mon, PRBool all) {
  while (!PR_CLIST_IS_EMPTY(&mon->condQueue)) {
    PRThread *t = threadOfMonitorLink(mon->condQueue.next);
    bool suspended = (t->flags & _PR_SUSPENDING) != 0;
    _PR_MoveToEntryQueue(mon, t);
    // A suspending waiter cannot be handed the monitor, so a single notification carries on until
    // it has moved one that can. With A suspending, then B and C, it moves A and B.
    if (!all && !suspended) break;
  }
  // While the monitor is held, the moved threads stay on entryQueue until the owner lets go.
  if (mon->owner != nullptr) return PR_FALSE;
  return _PR_HandOffMonitor(mon);
}

intn PR_Wait(PRMonitor *mon, int64 timeout) {
  // Turns a negative timeout into a huge positive one: -1 becomes the largest int64.
  if (timeout < 0) timeout = static_cast<int64>(static_cast<uint64>(timeout) >> 1);
  intn prev = _PR_IntsOff();
  // A stored notification is used up at once, without giving up the monitor or sleeping.
  if (mon->pendingNotifications != 0) {
    --mon->pendingNotifications;
    _PR_IntsOn(prev, PR_FALSE);
    return 0;
  }
  PRThread *me = k().current;
  if (mon->owner != me) {
    _PR_IntsOn(prev, PR_FALSE);
    return -1;
  }
  // Must be read before letGo clears it; a thread three entries deep gets all three back on
  // waking.
  int16 count = mon->entryCount;
  letGo(mon);
  // The result can be ignored because this thread is about to switch away anyway.
  _PR_HandOffMonitor(mon);
  _PR_PutOnSleepQueue(me, timeout);
  PR_APPEND_LINK(&me->monitorLink, &mon->condQueue);
  me->monitor = mon;
  me->savedEntryCount = count;
  me->state = _PR_COND_WAIT;
  _PR_Switch(me);  // back as the owner, with the count restored
  _PR_IntsOn(prev, PR_FALSE);
  return 0;
}

intn PR_Notify(PRMonitor *mon) {
  if (mon == nullptr || mon->owner != k().current) return -1;
  intn prev = _PR_IntsOff();
  PRBool want = _PR_NotifyMonitor(mon, PR_FALSE);
  _PR_IntsOn(prev, want);
  return 0;
}

intn PR_NotifyAll(PRMonitor *mon) {
  if (mon == nullptr || mon->owner != k().current) return -1;
  intn prev = _PR_IntsOff();
  PRBool want = _PR_NotifyMonitor(mon, PR_TRUE);
  _PR_IntsOn(prev, want);
  return 0;
}
