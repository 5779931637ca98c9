// prclock.cpp: the 100 ms clock, the sleep queue and the software interrupts.
#include "basert16/prclock.h"
#include "prkernel.h"
#include "win16/clock.h"
#include "win16/timer.h"
#include "printernal.h"

using namespace prk;

namespace {

// Wakes sleeping threads and delivers the clock, child-death and asynchronous I/O interrupts. An
// arrival goes through raiseInterrupt, which counts it in g_pending while switching is held off
// and otherwise runs its handler at once; _PR_RunPendingInterrupts later runs the counted ones.
// The clock handler takes the time since g_lastTick off the sleep queue, where each thread stores
// only its delay after the thread ahead of it. That queue is shared with the handler, so PR_Sleep
// turns switching off before touching it.
constexpr int64 kBackwardsTick = 50000;  // what a tick counts when the clock went back

int64 g_lastTick = 0;
// Arrivals per kind, but a handler resets its count to 0, so several deferred ones become one run.
// No clock time is lost, as elapsed time is measured from g_lastTick.
uint16 g_pending[_PR_INT_KINDS] = {0, 0, 0};
PRSwitchHook g_hook = nullptr;
void *g_hookArg = nullptr;
UINT g_timerId = 0;  // the clock's window timer, once set

int64 addWrapping(int64 a, int64 b) {
  return static_cast<int64>(static_cast<uint64>(a) + static_cast<uint64>(b));
}

PRBool childDeathHandler() {
  g_pending[_PR_INT_CHILD_DEATH] = 0;
  return _pr_child_intr != nullptr ? _PR_NotifyMonitor(_pr_child_intr, PR_TRUE) : PR_FALSE;
}

PRBool asyncIoHandler() {
  g_pending[_PR_INT_ASYNC_IO] = 0;
  return _pr_async_io_intr != nullptr ? _PR_NotifyMonitor(_pr_async_io_intr, PR_TRUE) : PR_FALSE;
}

PRBool runHandler(intn kind) {
  switch (kind) {
    case _PR_INT_CLOCK:
      return _PR_ClockInterrupt();
    case _PR_INT_CHILD_DEATH:
      return childDeathHandler();
    default:
      return asyncIoHandler();
  }
}

// An interrupt arriving: deferred while switching is held off, else its
// handler runs now and a wanted switch is marked pending for the running
// thread's next _PR_IntsOn.
void raiseInterrupt(intn kind) {
  PRKernel &s = k();
  if (s.intsOff) {
    ++g_pending[kind];
    return;
  }
  // Held while the handler runs, so an interrupt raised inside it is counted and not nested.
  s.intsOff = 1;
  PRBool want = runHandler(kind);
  bool singleLocked = _pr_single_lock != nullptr && _pr_single_lock->owner != nullptr;
  // While the single lock has an owner no switch is marked, even if the handler wants one.
  if (!singleLocked && s.current != nullptr && (want || readyAtOrAbove(s.current->priority))) {
    s.switchPending = 1;
    if (g_hook != nullptr) g_hook(g_hookArg);
  }
  s.intsOff = 0;
}

void clockTimerProc(HWND, UINT, UINT, DWORD) { raiseInterrupt(_PR_INT_CLOCK); }

PRThread *firstSleeper() {
  PRCList *head = &k().sleepQueue;
  return PR_CLIST_IS_EMPTY(head) ? nullptr : threadOfQueueLink(head->next);
}

// A sleeper whose time is up: wake it by its state.
PRBool wake(PRThread *t) {
  switch (t->state) {
    case _PR_COND_WAIT: {
      PRMonitor *mon = t->monitor;
      _PR_MoveToEntryQueue(mon, t);
      // With an owner present the thread just waits in the entry queue.
      return mon->owner == nullptr ? _PR_HandOffMonitor(mon) : PR_FALSE;
    }
    case _PR_SLEEPING:
      // A suspend requested during the sleep takes effect now: the thread goes to the suspend
      // list, not the run queue.
      if (t->flags & _PR_SUSPENDING) {
        t->flags &= static_cast<uint8>(~_PR_SUSPENDING);
        t->state = _PR_SUSPENDED;
        PR_APPEND_LINK(&t->queueLink, &k().suspendList);
        return PR_FALSE;
      }
      _PR_AddToRunQueue(t);
      return static_cast<PRBool>(t->priority >= k().current->priority);
    default:
      fatal("PR: a thread on the sleep queue is neither sleeping nor waiting\n");
  }
}

}  // namespace

int64 _PR_ClockNow(void) { return w16_ClockMicros(); }

PRBool _PR_StartClock(void) {
  g_lastTick = _PR_ClockNow();
  g_timerId = SetTimer(0, 0, _PR_CLOCK_PERIOD_MS, clockTimerProc);
  return static_cast<PRBool>(g_timerId != 0);
}

// The tick a running thread finds due takes the timer's message, so the
// clock ticks once a period whoever delivers it.
void _PR_PollClock(void) {
  if (g_timerId != 0 && !k().intsOff && w16_TakeDueTimer(0, g_timerId)) raiseInterrupt(_PR_INT_CLOCK);
}

PRBool _PR_ClockInterrupt(void) {
  int64 now = _PR_ClockNow();
  int64 elapsed = now - g_lastTick;
  g_lastTick = now;
  PRThread *t = firstSleeper();
  if (elapsed < 0) {
    elapsed = kBackwardsTick;
    // Capped at the first delay, so a first sleeper with 30000 left wakes and later ones lose only
    // 30000.
    if (t != nullptr && t->sleepDelta < kBackwardsTick) elapsed = t->sleepDelta;
  }
  PRBool want = PR_FALSE;
  // With delays 20000, 50000 and 60000 and 100000 elapsed, the first two wake and the third keeps
  // 30000.
  while ((t = firstSleeper()) != nullptr) {
    if (t->sleepDelta > elapsed) {
      t->sleepDelta -= elapsed;
      break;
    }
    elapsed -= t->sleepDelta;
    PR_REMOVE_AND_INIT_LINK(&t->queueLink);
    t->flags &= static_cast<uint8>(~_PR_ON_SLEEPQ);
    if (wake(t)) want = PR_TRUE;
  }
  g_pending[_PR_INT_CLOCK] = 0;
  return want;
}

PRBool _PR_RunPendingInterrupts(void) {
  PRBool want = PR_FALSE;
  for (intn kind = 0; kind < _PR_INT_KINDS; ++kind)
    if (g_pending[kind] != 0 && runHandler(kind)) want = PR_TRUE;
  return want;
}

uint16 _PR_PendingInterrupts(intn kind) {
  return kind >= 0 && kind < _PR_INT_KINDS ? g_pending[kind] : static_cast<uint16>(0);
}

void _PR_ChildDeath(void) { raiseInterrupt(_PR_INT_CHILD_DEATH); }

void _PR_AsyncIO(void) { raiseInterrupt(_PR_INT_ASYNC_IO); }

void PR_SetInterruptSwitchHook(PRSwitchHook hook, void *arg) {
  g_hook = hook;
  g_hookArg = hook != nullptr ? arg : nullptr;
}

// With delays 100 and 200 queued, a delay of 150 goes between them as 50, and the 200 becomes 150.
// Equal wake times keep arrival order.
void _PR_PutOnSleepQueue(PRThread *t, int64 delay) {
  PRCList *head = &k().sleepQueue;
  PRCList *l = head->next;
  for (; l != head; l = l->next) {
    PRThread *q = threadOfQueueLink(l);
    if (q->sleepDelta > delay) break;
    delay -= q->sleepDelta;
  }
  PR_INSERT_BEFORE(&t->queueLink, l);
  t->sleepDelta = delay;
  t->flags |= _PR_ON_SLEEPQ;
  if (l != head) threadOfQueueLink(l)->sleepDelta -= delay;
}

void _PR_TakeOffSleepQueue(PRThread *t) {
  PRCList *next = t->queueLink.next;
  // The follower inherits the leaver's delay, so its wake time stands. This reads the leaver's
  // link, so call it before unlinking.
  if (next != &k().sleepQueue)
    threadOfQueueLink(next)->sleepDelta = addWrapping(threadOfQueueLink(next)->sleepDelta, t->sleepDelta);
}

void PR_Sleep(int64 micros) {
  PRThread *me = k().current;
  intn prev = _PR_IntsOff();
  // A pending exception skips the sleep altogether.
  if (me->pendingExceptions == 0) {
    _PR_PutOnSleepQueue(me, micros);
    me->state = _PR_SLEEPING;
    _PR_Switch(me);
  }
  _PR_IntsOn(prev, PR_FALSE);
}
