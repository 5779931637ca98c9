/*
 * prthread.h: user-level threads, the scheduler and the runtime's start.
 *
 * All threads run on one processor thread and share one stack region that
 * runs down from the position of PR_Init's first argument.  Whichever thread
 * runs uses the region; at a switch the live part of it (from the top down
 * to the switch routine) is copied into the outgoing thread's save buffer
 * and the incoming thread's saved bytes are copied back.  Switches happen
 * only inside runtime calls: when a thread blocks, yields, or ends a section
 * in which switching was held off while a switch was pending.
 *
 * Invariants: the current thread is RUNNING and on no queue; a RUNNABLE
 * thread is on the run queue of its priority and bit p of the ready mask is
 * set exactly when run queue p is non-empty; the idle thread is runnable
 * whenever it is not running, so the mask is never empty when a thread
 * blocks.  Every change to the queues, the mask and the thread records is
 * made between _PR_IntsOff and _PR_IntsOn.
 */
#ifndef BASERT16_PRTHREAD_H
#define BASERT16_PRTHREAD_H

#include <stdio.h>

#include "basert16/prclist.h"
#include "basert16/prtypes.h"
#include "win16/context.h"

typedef struct PRThread PRThread;
typedef struct PRMonitor PRMonitor;

/* Thread states (the dumps print the names without the prefix). */
enum {
  _PR_UNBORN = 0,    /* created, not started; on no queue */
  _PR_RUNNING = 1,   /* the current thread; on no queue */
  _PR_RUNNABLE = 2,  /* on the run queue of its priority */
  _PR_COND_WAIT = 4, /* on a monitor's condition queue and on the sleep queue */
  _PR_MON_WAIT = 5,  /* on a monitor's entry queue and on the monitor queue */
  _PR_SLEEPING = 6,  /* on the sleep queue */
  _PR_SUSPENDED = 7, /* on the suspend list */
  _PR_ZOMBIE = 8     /* exited; on the zombie list until freed */
};

/* Thread flags. */
enum {
  _PR_ON_SLEEPQ = 1,   /* on the sleep queue, with a sleep delta */
  _PR_SUSPENDING = 2,  /* stays suspended once its current wait ends */
  _PR_SYSTEM = 4       /* a system thread: not counted as a user thread */
};

#define PR_MAXPRIORITY 31
#define PR_MINPRIORITY 0
#define PR_NUM_PRIORITIES 32

/* Requests above this many bytes are refused: the save buffer's 16-bit
 * size could not hold them. */
#define PR_MAX_STACK_SIZE 61440

/* The save area of a thread's stack image.  The collector scans a
 * switched-away thread's stack from lowestSaved up to bufferTop. */
typedef struct PRThreadStack {
  char *saveBuffer;  /* block of stackSize + 512 bytes */
  uint16 bufferSize; /* stackSize + 512 */
  char *bufferFloor; /* saveBuffer + 256: the image never goes below it */
  char *bufferTop;   /* saveBuffer + stackSize + 256; holds the region's top byte */
  uint16 stackSize;  /* multiple of the 4096-byte page */
  uint16 inUse;      /* 1 */
  char *lowestSaved; /* one below the last byte of the last copy-out */
} PRThreadStack;

/* One thread-private value. */
typedef struct PRThreadPrivate {
  uint32 id;
  void *value;
  struct PRThreadPrivate *next;
} PRThreadPrivate;

/* The thread's one socket wait record; the socket layer gives it meaning. */
typedef struct PRSocketWait {
  PRCList link;
  int16 socket;
  int16 event;
  int16 result;
  PRMonitor *monitor;
} PRSocketWait;

typedef void (*PRThreadStart)(void *arg1, void *arg2);
typedef void (*PRThreadDumpProc)(PRThread *thread, FILE *stream);

struct PRThread {
  PRCList queueLink;      /* run queue, sleep queue, zombie, suspend or monitor queue */
  PRCList monitorLink;    /* a monitor's entry or condition queue */
  PRCList ownedMonitors;  /* head of the monitors this thread holds */
  PRMonitor *monitor;     /* the monitor of a MON_WAIT or COND_WAIT thread */
  int16 savedEntryCount;  /* entry count to restore when it gets the monitor back */
  int64 sleepDelta;       /* microseconds after the previous sleeper wakes */
  char *name;
  PRThreadStack *stack;
  uint8 state;
  uint8 flags;
  uint8 priority;
  uint32 id;              /* 1, 2, 3 ... in order of creation */
  PRThreadStart startFunc; /* set by PR_Start, cleared when the thread begins */
  void *startArg1;
  void *startArg2;
  uint16 pendingExceptions;
  PRThreadDumpProc dump;  /* filled in by the Java virtual machine */
  PRThreadPrivate *privateData;
  int16 errorCode;        /* the C library's error number while switched away */
  const char *errorText;  /* last failed library operation's text, not owned */
  CATCHBUF context;       /* where the thread resumes */
  int64 scheduledAt;      /* clock time it last got the processor */
  PRSocketWait *socketWait;
};

/* Start and end.  PR_Init makes the caller the primordial thread (a second
 * call does nothing); PR_Initialized says whether it ran. */
PR_PUBLIC_API(void) PR_Init(const char *name, intn priority, ...);
PR_PUBLIC_API(PRBool) PR_Initialized(void);
PR_PUBLIC_API(void) PR_Shutdown(void);

/* Creation, start and end.  Create and attach answer an unborn thread, or
 * null when the heap is exhausted or the stack size is above 61440 bytes.
 * PR_Start answers 0, or -1 for null or a thread that is not unborn. */
PR_PUBLIC_API(PRThread *) PR_CreateThread(const char *name, intn priority, uint32 stackSize);
PR_PUBLIC_API(PRThread *) PR_AttachThread(const char *name, intn priority, PRThreadStack *stack);
PR_PUBLIC_API(intn) PR_Start(PRThread *thread, PRThreadStart function, void *arg1, void *arg2);
PR_PUBLIC_API(void) PR_DestroyThread(PRThread *thread);
PR_PUBLIC_API(void) PR_Exit(void) __attribute__((noreturn));
PR_PUBLIC_API(void) PR_DetachThread(void);

/* Scheduling.  Suspend answers 0, or -1 for null or a thread that is
 * unborn, suspended or a zombie; Resume answers 0, or -1 for null or a
 * thread that is not suspended (nor marked to be); GetThreadPriority answers
 * -1 for null. */
PR_PUBLIC_API(void) PR_Yield(void);
PR_PUBLIC_API(intn) PR_Suspend(PRThread *thread);
PR_PUBLIC_API(intn) PR_Resume(PRThread *thread);
PR_PUBLIC_API(intn) PR_GetThreadPriority(PRThread *thread);
PR_PUBLIC_API(void) PR_SetThreadPriority(PRThread *thread, intn priority);

/* Queries, which cannot fail: the current thread (null before PR_Init), its
 * id (0 then), a thread's name (null for null), the started threads. */
PR_PUBLIC_API(PRThread *) PR_CurrentThread(void);
PR_PUBLIC_API(uint32) PR_GetCurrentThreadID(void);
PR_PUBLIC_API(const char *) PR_GetThreadName(PRThread *thread);
PR_PUBLIC_API(intn) PR_ActiveCount(void);

/* Calls fn(thread, index, arg) for the current thread, run queues 0 to 31,
 * the sleep queue, the suspend list and the monitor queue, until a call
 * returns 0; the number of calls that returned non-zero. */
typedef PRBool (*PREnumerator)(PRThread *thread, intn index, void *arg);
PR_PUBLIC_API(intn) PR_EnumerateThreads(PREnumerator fn, void *arg);

/* Thread-private data: a new id (never fails); set answers false when a
 * new entry cannot be allocated; get answers null for an id never set. */
PR_PUBLIC_API(uint32) PR_NewThreadPrivateID(void);
PR_PUBLIC_API(PRBool) PR_SetThreadPrivate(PRThread *thread, uint32 id, void *value);
PR_PUBLIC_API(void *) PR_GetThreadPrivate(PRThread *thread, uint32 id);

/* Error code and text of the current thread. */
PR_PUBLIC_API(void) PR_SetError(int16 code);
PR_PUBLIC_API(int16) PR_GetError(void);
PR_PUBLIC_API(const char *) PR_GetErrorString(void);

/* Pending exceptions. */
PR_PUBLIC_API(void) PR_SetPendingException(PRThread *thread);
PR_PUBLIC_API(uint16) PR_PendingException(PRThread *thread);
PR_PUBLIC_API(void) PR_ClearPendingException(PRThread *thread);

/* The "single-lock": while any thread holds it, clock ticks ask for no switch. */
PR_PUBLIC_API(void) PR_SingleThread(void);
PR_PUBLIC_API(void) PR_MultiThread(void);


#endif
