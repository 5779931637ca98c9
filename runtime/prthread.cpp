// prthread.cpp: threads, the scheduler and the stack-copying switch.
#include "basert16/prclock.h"
#include "basert16/prmon.h"
#include "prkernel.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#ifdef CV_SANITIZE
#include <sanitizer/asan_interface.h>
#include "printernal.h"
#endif

using namespace prk;

PRKernel _pr_kernel;

extern "C" {
// prswitch.S
void _pr_ResumeOnCopy(char *dst, const char *src, uint32 count, char *scratch,
                      const DWORD *context, void (*thrower)(const DWORD *, int))
    __attribute__((noreturn));
void _pr_ThreadEntry(void);
}

namespace {

constexpr uint32 kPageSize = 4096;
// Rounded up to whole pages in newStack: 32767 becomes 32768, and the buffer with its slack takes
// 33280 bytes.
constexpr uint32 kDefaultStack = 32767;
constexpr uint32 kBufferSlack = 512;  // 256 below the floor, 256 above the top
constexpr uint32 kStartDepth = 64;    // a new thread starts this far below the top
constexpr intn kStarvationLimit = 20;

PRScanWordProc g_scanWord = nullptr;

// Working variables of the switch: never on the stack being copied.
PRThread *s_incoming;
// The lowest live byte of the outgoing stack, set in switchTo.
char *s_copyLow;

void clampPriority(intn *p) {
  if (*p < PR_MINPRIORITY) *p = PR_MINPRIORITY;
  if (*p > PR_MAXPRIORITY) *p = PR_MAXPRIORITY;
}

// The stack record of a new thread; null when the size can't be had.
PRThreadStack *newStack(uint32 request) {
  // The limit is checked before rounding and before anything is allocated, so a refused size
  // leaves nothing to release.
  if (request > PR_MAX_STACK_SIZE) return nullptr;
  uint32 size = request == 0 ? kDefaultStack : request;
  size = (size + kPageSize - 1) / kPageSize * kPageSize;
  auto *st = static_cast<PRThreadStack *>(allocZeroed(sizeof(PRThreadStack)));
  if (st == nullptr) return nullptr;
  st->saveBuffer = static_cast<char *>(alloc(size + kBufferSlack));
  if (st->saveBuffer == nullptr) {
    release(st);
    return nullptr;
  }
  st->bufferSize = static_cast<uint16>(size + kBufferSlack);
  st->bufferFloor = st->saveBuffer + kBufferSlack / 2;
  st->bufferTop = st->saveBuffer + size + kBufferSlack / 2;
  st->stackSize = static_cast<uint16>(size);
  st->inUse = 1;
  // `lowestSaved` points one byte below the saved image, so being equal to `bufferTop` means an
  // empty image. A new thread's first switch therefore copies no stack bytes.
  st->lowestSaved = st->bufferTop;
  return st;
}

// Releases a thread that no longer runs; its save buffer goes too, so it must not be the current
// one. Owned monitors are handed on first, with switching held off, so threads queued for them
// aren't stranded. The wish to switch is gathered over all of them and acted on once, in
// _PR_IntsOn.
void freeThread(PRThread *t) {
  intn prev = _PR_IntsOff();
  PRBool want = PR_FALSE;
  while (!PR_CLIST_IS_EMPTY(&t->ownedMonitors)) {
    PRMonitor *mon = monitorOfOwnerLink(t->ownedMonitors.next);
    PR_REMOVE_AND_INIT_LINK(&mon->ownerLink);
    mon->owner = nullptr;
    mon->entryCount = 0;
    want = static_cast<PRBool>(want | _PR_HandOffMonitor(mon));
  }
  _PR_IntsOn(prev, want);
  if (t->stack != nullptr) {
    release(t->stack->saveBuffer);
    release(t->stack);
  }
  release(t->socketWait);
  for (PRThreadPrivate *p = t->privateData; p != nullptr;) {
    PRThreadPrivate *next = p->next;
    release(p);
    p = next;
  }
  release(t->name);
  release(t);
}

PRThread *newThread(const char *name, intn priority, uint32 stackSize) {
  _PR_FreeZombies();
  clampPriority(&priority);
  auto *t = static_cast<PRThread *>(allocZeroed(sizeof(PRThread)));
  if (t == nullptr) return nullptr;
  t->id = ++k().lastThreadId;
  // The lists are set up before the allocations that can fail, because freeThread walks
  // `ownedMonitors` and a zeroed head would not read as empty.
  PR_INIT_CLIST(&t->queueLink);
  PR_INIT_CLIST(&t->monitorLink);
  PR_INIT_CLIST(&t->ownedMonitors);
  t->priority = static_cast<uint8>(priority);
  t->state = _PR_UNBORN;
  t->name = rt_strdup(name != nullptr ? name : "");
  t->socketWait = static_cast<PRSocketWait *>(allocZeroed(sizeof(PRSocketWait)));
  t->stack = newStack(stackSize);
  if (t->name == nullptr || t->socketWait == nullptr || t->stack == nullptr) {
    freeThread(t);
    return nullptr;
  }
  PR_INIT_CLIST(&t->socketWait->link);
  return t;
}

// The anti-starvation rule, applied as each thread gets the processor: the
// protected thread is raised to 31 after 20 switches in a row to others and
// gets its own priority back when it is next switched to.
void applyAntiStarvation(PRThread *incoming) {
  PRKernel &s = k();
  PRThread *prim = s.starving;
  if (prim == nullptr) return;
  if (incoming == prim) {
    // A saved priority of -1 means the thread isn't raised. It is reset before
    // PR_SetThreadPriority is called. Switching is already held off here, so that call changes the
    // priority without yielding from inside the switch.
    if (s.starvingSavedPriority >= 0) {
      intn saved = s.starvingSavedPriority;
      s.starvingSavedPriority = -1;
      PR_SetThreadPriority(prim, saved);
    }
    s.starvationCount = 0;
  } else {
    ++s.starvationCount;
  }
  // Suppose the protected thread has priority 5. The 20th switch to another thread saves 5 and
  // raises it to 31. The thread for this switch is already chosen, so the raise counts from the
  // next choice on. The test for a negative saved value keeps 31 from being saved as the thread's
  // own priority.
  if (s.starvationCount >= kStarvationLimit && s.starvingSavedPriority < 0) {
    s.starvingSavedPriority = prim->priority;
    PR_SetThreadPriority(prim, PR_MAXPRIORITY);
    s.starvationCount = 0;
  }
}

// Copies the live region, from its top down to `low`, into the outgoing
// thread's save buffer.  Stack bytes include the checker's red zones, so
// the copy is a plain string move it does not see.
__attribute__((no_sanitize_address)) void copyOut(PRThread *out, char *low) {
  PRThreadStack *st = out->stack;
  char *top = k().stackTop;
  // Both ends are included, hence the +1: if `low` is 999 below the top, 1000 bytes are copied.
  uint32 count = low > top ? 0 : static_cast<uint32>(top - low) + 1;
  if (count > static_cast<uint32>(st->bufferTop - st->bufferFloor)) {
    fatal("PR: thread stack deeper than its save buffer; the thread can't be switched away\n");
  }
  // The last byte lands on `bufferTop` itself. For 1000 bytes the image starts at `bufferTop` -
  // 999 and `lowestSaved` becomes `bufferTop` - 1000, from which switchTo gets the count 1000 back
  // by subtraction.
  char *dst = st->bufferTop - count + 1;
  uint32 n = count;
  const char *src = low;
  __asm__ volatile("cld\n\trep movsb" : "+D"(dst), "+S"(src), "+c"(n) : : "memory");
  st->lowestSaved = st->bufferTop - count;
}

// Gives the processor to `incoming`: the outgoing thread's live stack goes
// to its buffer and the incoming thread's image comes back onto the region,
// from a scratch stack inside the incoming thread's buffer.
__attribute__((noinline, noreturn, no_sanitize_address)) void switchTo(PRThread *incoming) {
  applyAntiStarvation(incoming);
  PRThread *out = k().current;
  // Happens when a yielding thread is still the best choice. Throw makes its Catch in _PR_Switch
  // return 1, and nothing is copied.
  if (incoming == out) Throw(incoming->context, 1);  // its stack is in place
  s_incoming = incoming;
  // The address of the parameter marks the low end of what must be kept: the frames of _PR_Switch
  // and its callers lie above it. This needs a real call frame, so the function must stay
  // noinline.
  s_copyLow = reinterpret_cast<char *>(&incoming);
  copyOut(out, s_copyLow);
  k().current = s_incoming;
  PRThreadStack *st = s_incoming->stack;
  uint32 count = static_cast<uint32>(st->bufferTop - st->lowestSaved);
  char *dst = k().stackTop - count + 1;
  // All threads share one errno, so the incoming thread's value, saved in _PR_Switch, is put back
  // here.
  errno = s_incoming->errorCode;
#ifdef CV_SANITIZE
  // Red zones of the outgoing thread's frames must not stand over the
  // incoming thread's bytes.
  char *lowest = dst < s_copyLow ? dst : s_copyLow;
  ASAN_UNPOISON_MEMORY_REGION(lowest, static_cast<size_t>(k().stackTop - lowest) + 1);
#endif
  // The scratch stack grows down from just below the saved image, aligned to 16 bytes. Even when
  // the image fills the buffer to its floor, the slack below the floor leaves room for it.
  char *scratch = reinterpret_cast<char *>(reinterpret_cast<uintptr_t>(st->lowestSaved) & ~uintptr_t{15});
  _pr_ResumeOnCopy(dst, st->lowestSaved + 1, count, scratch, s_incoming->context, Throw);
}

// A new thread's first code, entered with switching held off.
__attribute__((noreturn)) void threadMain() {
  PRThread *me = k().current;
  PRThreadStart fn = me->startFunc;
  void *a1 = me->startArg1;
  void *a2 = me->startArg2;
  me->startFunc = nullptr;
  me->startArg1 = me->startArg2 = nullptr;
  // The 0 says that switching was on before, so this call really turns it on instead of leaving it
  // to an outer caller.
  _PR_IntsOn(0, PR_FALSE);
  fn(a1, a2);
  // A start function may simply return; its thread then ends here, as there is no caller to go
  // back to.
  PR_Exit();
}

}  // namespace

namespace prk {

// Finds the queue by the thread's priority, so the priority must not change while the thread is
// queued. The ready bit goes only with the last thread of that priority; for priority 5 it is
// 0x20.
void removeFromRunQueue(PRThread *t) {
  PR_REMOVE_AND_INIT_LINK(&t->queueLink);
  if (PR_CLIST_IS_EMPTY(&k().runQueues[t->priority])) k().readyMask &= ~(uint32{1} << t->priority);
}

}  // namespace prk

// Calls nest: the returned value goes to the matching _PR_IntsOn, and only the one that gets 0
// turns switching on again.
intn _PR_IntsOff(void) {
  intn prev = k().intsOff;
  k().intsOff = 1;
  return prev;
}

intn _PR_IntsOn(intn previous, intn wantSwitch) {
  // An inner call can't switch yet, so it hands the wish back for its caller to pass on.
  if (previous) return wantSwitch;
  // Pending interrupts run while switching is still held off; what they make ready can add to the
  // wish to switch.
  if (_PR_RunPendingInterrupts()) wantSwitch = PR_TRUE;
  k().intsOff = 0;
  if ((wantSwitch || k().switchPending) && k().current != nullptr) PR_Yield();
  return 0;
}

void _PR_AddToRunQueue(PRThread *t) {
  t->state = _PR_RUNNABLE;
  // Joins at the tail, so threads of equal priority take turns.
  PR_APPEND_LINK(&t->queueLink, &k().runQueues[t->priority]);
  k().readyMask |= uint32{1} << t->priority;
}

// Gives up the processor and returns when the thread is next chosen. The caller must hold
// switching off and have put the thread in a queue with its new state; otherwise nothing would
// find it again. Catch returns 0 when the context is saved and non-zero when Throw resumes it.
void _PR_Switch(PRThread *thread) {
  // Callee-saved registers of every caller go to this frame, so a
  // switched-away thread's pointers all lie in its stack image.
  __builtin_unwind_init();
  if (Catch(thread->context) == 0) {
    thread->errorCode = static_cast<int16>(errno);
    _PR_Reschedule();
  }
}

// Picks the first thread of the highest ready priority and never returns. With ready bits 15 and 5
// set (0x8020) there are 16 leading zeros, so the choice is 31 - 16 = 15.
void _PR_Reschedule(void) {
  PRKernel &s = k();
  s.switchPending = 0;
  if (s.readyMask == 0) fatal("PR: no thread can run\n");
  intn p = static_cast<intn>(31 - __builtin_clz(s.readyMask));
  PRThread *t = threadOfQueueLink(s.runQueues[p].next);
  removeFromRunQueue(t);
  t->state = _PR_RUNNING;
  t->scheduledAt = _PR_ClockNow();
  switchTo(t);
}

PRThread *PR_CreateThread(const char *name, intn priority, uint32 stackSize) {
  return newThread(name, priority, stackSize);
}

PRThread *PR_AttachThread(const char *name, intn priority, PRThreadStack *stack) {
  // Only the size is taken from the given record; the thread gets a stack record and buffer of its
  // own.
  return newThread(name, priority, stack != nullptr ? stack->stackSize : 0);
}

intn PR_Start(PRThread *t, PRThreadStart function, void *arg1, void *arg2) {
  intn prev = _PR_IntsOff();
  // A thread starts once: after that its state is no longer unborn, and a second call returns -1
  // without touching the counts.
  if (t == nullptr || t->state != _PR_UNBORN) {
    _PR_IntsOn(prev, PR_FALSE);
    return -1;
  }
  if (t->flags & _PR_SYSTEM)
    ++k().systemThreads;
  else
    ++k().userThreads;
  // Catch fills the whole context from the caller, then the stack and entry registers are
  // replaced. The first switch to the thread thus jumps to _pr_ThreadEntry near the top of the
  // stack region, with the address of threadMain in EBX.
  Catch(t->context);  // control words and registers the thread starts with
  t->context[CATCHBUF_ESP] = static_cast<DWORD>(reinterpret_cast<uintptr_t>(k().stackTop - kStartDepth));
  t->context[CATCHBUF_EBP] = 0;
  t->context[CATCHBUF_EIP] = static_cast<DWORD>(reinterpret_cast<uintptr_t>(&_pr_ThreadEntry));
  t->context[CATCHBUF_EBX] = static_cast<DWORD>(reinterpret_cast<uintptr_t>(&threadMain));
  t->startFunc = function;
  t->startArg1 = arg1;
  t->startArg2 = arg2;
  _PR_AddToRunQueue(t);
  // Equal priority doesn't displace the caller; the new thread waits its turn in the queue.
  PRBool want = static_cast<PRBool>(k().current != nullptr && t->priority > k().current->priority);
  _PR_IntsOn(prev, want);
  return 0;
}

// Ends a thread in whatever state it is. A running one can't free the stack it stands on, so it
// becomes a zombie for _PR_FreeZombies; others are unlinked from their queues and freed at once.
void PR_DestroyThread(PRThread *t) {
  if (t == nullptr) return;
  PRKernel &s = k();
  intn prev = _PR_IntsOff();
  // Only a started thread was counted; an unborn one leaves the counts alone.
  if (t->state != _PR_UNBORN) {
    if (t->flags & _PR_SYSTEM) {
      // When the last user thread goes, exitService is called even if system threads remain;
      // switching is turned on around the call.
      --s.systemThreads;
    } else if (--s.userThreads == 0) {
      _PR_IntsOn(prev, PR_FALSE);
      exitService(0);
      prev = _PR_IntsOff();
    }
  }
  switch (t->state) {
    case _PR_RUNNING:
      t->state = _PR_ZOMBIE;
      PR_APPEND_LINK(&t->queueLink, &s.zombieList);
      // Doesn't return, so the next case isn't entered. The switch still copies this thread's
      // stack into its buffer, which is why the buffer must outlast it.
      _PR_Reschedule();
    case _PR_RUNNABLE:
      removeFromRunQueue(t);
      break;
    case _PR_SLEEPING:
    case _PR_COND_WAIT:
      // A condition wait may also have a place in the sleep queue; the flag tells whether there is
      // one to give up.
      if (t->flags & _PR_ON_SLEEPQ) {
        _PR_TakeOffSleepQueue(t);
        t->flags &= static_cast<uint8>(~_PR_ON_SLEEPQ);
      }
      PR_REMOVE_AND_INIT_LINK(&t->queueLink);
      PR_REMOVE_AND_INIT_LINK(&t->monitorLink);
      break;
    case _PR_MON_WAIT:
    case _PR_SUSPENDED:
      PR_REMOVE_AND_INIT_LINK(&t->monitorLink);
      PR_REMOVE_AND_INIT_LINK(&t->queueLink);
      break;
    default:
      break;
  }
  t->state = _PR_ZOMBIE;
  _PR_IntsOn(prev, PR_FALSE);
  freeThread(t);
}

void PR_Exit(void) {
  PR_DestroyThread(k().current);
  __builtin_unreachable();
}

void PR_DetachThread(void) {}

void _PR_FreeZombies(void) {
  if (_pr_heap_lock == nullptr) return;  // the runtime is not running yet
  PRCList reaped;
  PR_INIT_CLIST(&reaped);
  intn prev = _PR_IntsOff();
  // Zombies are moved to a private list with switching held off and freed with it on, because
  // freeThread may yield when it hands on monitors. The list head lies on this thread's stack,
  // which is back at the same addresses whenever the thread runs.
  while (!PR_CLIST_IS_EMPTY(&k().zombieList)) {
    PRCList *l = k().zombieList.next;
    PR_REMOVE_AND_INIT_LINK(l);
    PR_APPEND_LINK(l, &reaped);
  }
  _PR_IntsOn(prev, PR_FALSE);
  while (!PR_CLIST_IS_EMPTY(&reaped)) {
    PRCList *l = reaped.next;
    PR_REMOVE_AND_INIT_LINK(l);
    freeThread(threadOfQueueLink(l));
  }
}

void PR_Yield(void) {
  PRThread *me = k().current;
  if (me == nullptr) return;
  _PR_PollClock();
  intn prev = _PR_IntsOff();
  // The thread queues behind others of its priority, so it goes on at once only if it is still the
  // first of the highest ready priority.
  _PR_AddToRunQueue(me);
  _PR_Switch(me);
  _PR_IntsOn(prev, PR_FALSE);
}

intn PR_Suspend(PRThread *t) {
  if (t == nullptr) return -1;
  intn prev = _PR_IntsOff();
  intn result = 0;
  switch (t->state) {
    case _PR_RUNNING:
      t->state = _PR_SUSPENDED;
      PR_APPEND_LINK(&t->queueLink, &k().suspendList);
      // Returns only after PR_Resume has put the thread back in a run queue and it has been chosen
      // again.
      _PR_Switch(t);
      break;
    case _PR_RUNNABLE:
      removeFromRunQueue(t);
      t->state = _PR_SUSPENDED;
      PR_APPEND_LINK(&t->queueLink, &k().suspendList);
      break;
    case _PR_COND_WAIT:
    case _PR_MON_WAIT:
    case _PR_SLEEPING:
      // A waiting thread stays in its queue and is only marked; PR_Resume clears the mark.
      t->flags |= _PR_SUSPENDING;
      break;
    default:
      result = -1;
  }
  _PR_IntsOn(prev, PR_FALSE);
  return result;
}

intn PR_Resume(PRThread *t) {
  if (t == nullptr) return -1;
  intn prev = _PR_IntsOff();
  intn result = -1;
  PRBool want = PR_FALSE;
  switch (t->state) {
    case _PR_SUSPENDED:
      PR_REMOVE_AND_INIT_LINK(&t->queueLink);
      _PR_AddToRunQueue(t);
      // Equal priority is enough here, unlike in PR_Start: the yielding caller queues behind the
      // resumed thread.
      want = static_cast<PRBool>(t->priority >= k().current->priority);
      result = 0;
      break;
    case _PR_MON_WAIT:
    case _PR_COND_WAIT:
    case _PR_SLEEPING:
      if (t->flags & _PR_SUSPENDING) {
        t->flags &= static_cast<uint8>(~_PR_SUSPENDING);
        // A monitor without an owner has no coming exit that would pass it on, so the hand-off is
        // made now.
        if (t->state == _PR_MON_WAIT && t->monitor->owner == nullptr)
          want = _PR_HandOffMonitor(t->monitor);
        result = 0;
      }
      break;
    default:
      break;
  }
  _PR_IntsOn(prev, want);
  return result;
}

intn PR_GetThreadPriority(PRThread *t) { return t != nullptr ? t->priority : static_cast<intn>(-1); }

void PR_SetThreadPriority(PRThread *t, intn priority) {
  if (t == nullptr) return;
  clampPriority(&priority);
  if (priority == t->priority) return;
  intn prev = _PR_IntsOff();
  PRBool want = PR_FALSE;
  if (t->state == _PR_RUNNABLE) {
    // Removal must come before the change, since it looks the thread up under its old priority.
    removeFromRunQueue(t);
    t->priority = static_cast<uint8>(priority);
    _PR_AddToRunQueue(t);
    want = static_cast<PRBool>(k().current != nullptr && priority > k().current->priority);
  } else {
    t->priority = static_cast<uint8>(priority);
    // True only if a thread of strictly higher priority is ready. At priority 5 the shift leaves
    // bit 5 as 1, and a ready thread at 6 or above makes the value at least 2.
    if (t->state == _PR_RUNNING)
      want = static_cast<PRBool>((k().readyMask >> priority) > 1);
  }
  _PR_IntsOn(prev, want);
}

PRThread *PR_CurrentThread(void) { return k().current; }

uint32 PR_GetCurrentThreadID(void) { return k().current != nullptr ? k().current->id : 0; }

const char *PR_GetThreadName(PRThread *t) { return t != nullptr ? t->name : nullptr; }

intn PR_ActiveCount(void) { return static_cast<intn>(k().userThreads + k().systemThreads); }

namespace {

// Visits a circular list of threads; false once the enumerator said stop.
bool enumerateList(PRCList *head, PREnumerator fn, void *arg, intn *calls, intn *yes) {
  // The next link is read before the enumerator runs, so it may unlink the thread it is given.
  // `calls` numbers the visits and `yes` leaves out the one that said stop: stopping at the third
  // thread gives 3 and 2.
  for (PRCList *l = head->next; l != head;) {
    PRCList *next = l->next;
    PRBool go = fn(threadOfQueueLink(l), *calls, arg);
    ++*calls;
    if (!go) return false;
    ++*yes;
    l = next;
  }
  return true;
}

}  // namespace

intn PR_EnumerateThreads(PREnumerator fn, void *arg) {
  PRKernel &s = k();
  intn calls = 0, yes = 0;
  intn prev = _PR_IntsOff();
  bool go = true;
  // The running thread is in none of the queues, so it is visited separately. The enumerator runs
  // with switching held off throughout.
  if (s.current != nullptr) {
    go = fn(s.current, calls++, arg) != 0;
    if (go) ++yes;
  }
  for (intn p = 0; go && p < PR_NUM_PRIORITIES; ++p) go = enumerateList(&s.runQueues[p], fn, arg, &calls, &yes);
  if (go) go = enumerateList(&s.sleepQueue, fn, arg, &calls, &yes);
  if (go) go = enumerateList(&s.suspendList, fn, arg, &calls, &yes);
  if (go) enumerateList(&s.monitorQueue, fn, arg, &calls, &yes);
  _PR_IntsOn(prev, PR_FALSE);
  return yes;
}

namespace {
PRMonitor *g_privateIdLock = nullptr;  // "anon", made at start-up
uint32 g_nextPrivateId = 0;
}  // namespace

void _PR_InitThreadPrivate(void) {
  g_privateIdLock = PR_NewMonitor();
  g_nextPrivateId = 0;
}

uint32 PR_NewThreadPrivateID(void) {
  PR_EnterMonitor(g_privateIdLock);
  uint32 id = g_nextPrivateId++;
  PR_ExitMonitor(g_privateIdLock);
  return id;
}

PRBool PR_SetThreadPrivate(PRThread *t, uint32 id, void *value) {
  // `link` points at the pointer to fill, so when the id isn't found it is the tail and the new
  // entry is joined there. Replacing a value doesn't release the old one, nor does freeThread
  // release values.
  PRThreadPrivate **link = &t->privateData;
  for (; *link != nullptr; link = &(*link)->next) {
    if ((*link)->id == id) {
      (*link)->value = value;
      return PR_TRUE;
    }
  }
  auto *p = static_cast<PRThreadPrivate *>(allocZeroed(sizeof(PRThreadPrivate)));
  if (p == nullptr) return PR_FALSE;
  p->id = id;
  p->value = value;
  *link = p;
  return PR_TRUE;
}

void *PR_GetThreadPrivate(PRThread *t, uint32 id) {
  for (PRThreadPrivate *p = t->privateData; p != nullptr; p = p->next)
    if (p->id == id) return p->value;
  // An id that was never set and one set to null look the same to the caller.
  return nullptr;
}

// While a thread runs, its error number lives in the C library's errno,
// which every switch saves into the thread's word.  The code goes to both,
// so a switch before the caller reads it keeps it.
void PR_SetError(int16 code) {
  if (k().current == nullptr) return;
  k().current->errorCode = code;
  errno = code;
}

// Reads the thread's saved word, not errno itself; a code that the C library sets appears here
// after the next switch away.
int16 PR_GetError(void) { return k().current != nullptr ? k().current->errorCode : 0; }

const char *PR_GetErrorString(void) {
  PRThread *me = k().current;
  if (me == nullptr || me->errorText == nullptr) return "";
  const char *text = me->errorText;
  // The text is given out once: the next call returns "" until a new one is set.
  me->errorText = nullptr;
  return text;
}

void PR_SetPendingException(PRThread *t) {
  intn prev = _PR_IntsOff();
  PRBool want = PR_FALSE;
  // Only the first post wakes the thread; later ones just raise the count.
  if (t->pendingExceptions++ == 0) {
    if (t->state == _PR_COND_WAIT) {
      PRMonitor *mon = t->monitor;
      // A condition waiter needs its monitor again before it can go on, so it joins the entry
      // queue instead of a run queue.
      _PR_MoveToEntryQueue(mon, t);
      if (mon->owner == nullptr) want = _PR_HandOffMonitor(mon);
    } else if (t->state == _PR_SLEEPING) {
      if (t->flags & _PR_ON_SLEEPQ) {
        _PR_TakeOffSleepQueue(t);
        t->flags &= static_cast<uint8>(~_PR_ON_SLEEPQ);
      }
      PR_REMOVE_AND_INIT_LINK(&t->queueLink);
      _PR_AddToRunQueue(t);
      want = static_cast<PRBool>(t->priority >= k().current->priority);
    }
  }
  _PR_IntsOn(prev, want);
}

uint16 PR_PendingException(PRThread *t) { return t->pendingExceptions; }

void PR_ClearPendingException(PRThread *t) {
  // The count never goes below zero: a clear without a post is ignored.
  if (t->pendingExceptions > 0) --t->pendingExceptions;
}

void PR_SingleThread(void) { PR_EnterMonitor(_pr_single_lock); }

void PR_MultiThread(void) { PR_ExitMonitor(_pr_single_lock); }

DWORD *_PR_ThreadContext(PRThread *t, PRBool isCurrent, int32 *count) {
  // The running thread's context dates from its last switch, so it is taken afresh; for other
  // threads _PR_Switch has already saved it.
  if (isCurrent) Catch(t->context);
  if (count != nullptr) *count = 0;
  return t->context;
}

void _PR_SetScanWordProc(PRScanWordProc proc) { g_scanWord = proc; }

__attribute__((no_sanitize("address"))) void _PR_ScanRange(const char *low, const char *high) {
  PRScanWordProc proc = g_scanWord;
  if (proc == nullptr) return;
  const uintptr_t end = reinterpret_cast<uintptr_t>(high);
  // Starts at the first 4-byte boundary at or above `low`: for 0x1001 to 0x100C the words at
  // 0x1004 and 0x1008 are passed on.
  for (uintptr_t p = (reinterpret_cast<uintptr_t>(low) + 3) & ~uintptr_t{3}; p < end; p += 4)
    proc(*reinterpret_cast<const volatile uint32 *>(p));
}
