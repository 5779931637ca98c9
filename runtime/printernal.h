/*
 * printernal.h: the runtime's internal operations and data, shared by its
 * modules and by no other library.
 *
 * They stay in the library's export table only because the runtime's own
 * tests drive them (the scheduler's state, the clock's interrupts, the
 * monitor cache, the descriptor table); no other library includes this
 * header, which tools/layers enforces as a private header of basert16.
 */
#ifndef BASERT16_PRINTERNAL_H
#define BASERT16_PRINTERNAL_H

#include <stdio.h>

#include "basert16/prcmon.h"
#include "basert16/prevent.h"
#include "basert16/prfile.h"
#include "basert16/prhost.h"
#include "basert16/prlink.h"
#include "basert16/prmon.h"
#include "basert16/prsystem.h"
#include "basert16/prthread.h"

/* prhost.cpp */
/* The instance handle kept by library entry (0 outside entry and exit). */
PR_PUBLIC_API(HINSTANCE) _PR_InstanceHandle(void);

/* Lowers *size to 61440 when it is larger and allocates that much. */
PR_PUBLIC_API(void *) _PR_AllocClamped(uint32 *size);

/* prsystem.cpp */
/* The page size (4096) and its base-2 logarithm (12); 0 until
 * PR_InitPageStuff. */
PR_PUBLIC_DATA(int32) _pr_pageSize;
PR_PUBLIC_DATA(int32) _pr_pageShift;


/* prthread.cpp */
/* The scheduler's state, one for the library (read by the dumps). */
typedef struct PRKernel {
  PRCList runQueues[PR_NUM_PRIORITIES];
  uint32 readyMask;       /* bit p set exactly when run queue p is non-empty */
  PRCList sleepQueue;
  PRCList suspendList;
  PRCList zombieList;
  PRCList monitorQueue;   /* every MON_WAIT thread */
  PRCList allMonitors;    /* every initialised monitor */
  PRThread *current;
  PRThread *primordial;   /* the thread that ran PR_Init */
  PRThread *idle;
  PRThread *starving;     /* the thread the anti-starvation rule protects */
  int32 userThreads;      /* started and not destroyed */
  int32 systemThreads;
  uint32 lastThreadId;
  intn intsOff;           /* switching held off */
  intn switchPending;     /* a clock tick asked for a switch */
  char *stackTop;         /* highest byte of the shared stack region */
  intn starvationCount;   /* switches in a row to threads other than `starving` */
  int16 starvingSavedPriority; /* its own priority while raised, else -1 */
  PRBool initialized;
} PRKernel;

PR_PUBLIC_DATA(PRKernel) _pr_kernel;

/* Monitors made at start-up, in the order they are made. */
PR_PUBLIC_DATA(PRMonitor *) _pr_heap_lock;
PR_PUBLIC_DATA(PRMonitor *) _pr_general_lock;
PR_PUBLIC_DATA(PRMonitor *) _pr_dns_lock;
PR_PUBLIC_DATA(PRMonitor *) _pr_child_intr;
PR_PUBLIC_DATA(PRMonitor *) _pr_async_io_intr;
PR_PUBLIC_DATA(PRMonitor *) _pr_tempname_lock;
PR_PUBLIC_DATA(PRMonitor *) _pr_single_lock;

/* The diagnostic stream opened at start on the null device, or null. */
PR_PUBLIC_API(FILE *) _PR_DiagnosticStream(void);

/* Internal operations shared by the runtime's modules. */
PR_PUBLIC_API(intn) _PR_IntsOff(void);
PR_PUBLIC_API(intn) _PR_IntsOn(intn previous, intn wantSwitch);
PR_PUBLIC_API(void) _PR_Switch(PRThread *thread);
PR_PUBLIC_API(void) _PR_Reschedule(void) __attribute__((noreturn));
PR_PUBLIC_API(void) _PR_AddToRunQueue(PRThread *thread);
PR_PUBLIC_API(void) _PR_FreeZombies(void);
PR_PUBLIC_API(DWORD *) _PR_ThreadContext(PRThread *thread, PRBool isCurrent, int32 *count);

/* The collector's word callback, called with each 32-bit value that
 * _PR_ScanRange finds; null when no collector is running.  The range is
 * read a word at each 4-byte boundary from `low` up (a stack image keeps
 * its addresses' alignment), as the machine's frames keep their pointers:
 * a value that straddles two words is no root. */
typedef void (*PRScanWordProc)(prword value);

PR_PUBLIC_API(void) _PR_SetScanWordProc(PRScanWordProc proc);
PR_PUBLIC_API(void) _PR_ScanRange(const char *low, const char *high);

/* prclock.cpp */
/* Software interrupt kinds. */
enum { _PR_INT_CLOCK = 0, _PR_INT_CHILD_DEATH = 1, _PR_INT_ASYNC_IO = 2, _PR_INT_KINDS = 3 };

/* Milliseconds between clock ticks. */
#define _PR_CLOCK_PERIOD_MS 100

/* Sleep queue upkeep: insert with a delay; pass a leaving thread's delta
 * on to its successor (the caller unlinks it). */
PR_PUBLIC_API(void) _PR_PutOnSleepQueue(PRThread *thread, int64 delay);

PR_PUBLIC_API(void) _PR_TakeOffSleepQueue(PRThread *thread);

/* Interrupt entries. */
PR_PUBLIC_API(void) _PR_ChildDeath(void);

PR_PUBLIC_API(void) _PR_AsyncIO(void);

/* Handlers; each answers whether a switch is wanted. */
PR_PUBLIC_API(PRBool) _PR_ClockInterrupt(void);

/* Runs the pending interrupts in order (clock, child death, I/O) and joins
 * their switch wishes; used by _PR_IntsOn. */
PR_PUBLIC_API(PRBool) _PR_RunPendingInterrupts(void);

/* Pending count of an interrupt kind. */
PR_PUBLIC_API(uint16) _PR_PendingInterrupts(intn kind);

/* Start-up: the last tick time is now and the 100 ms timer is set;
 * false when the timer can't be set. */
PR_PUBLIC_API(PRBool) _PR_StartClock(void);

/* Runs the clock's tick when its period is due, as the timer's message
 * would (and takes that message): PR_Yield's first step, so that time
 * slicing reaches the clock while no thread waits. */
PR_PUBLIC_API(void) _PR_PollClock(void);

/* Turns of the idle thread's loop since start-up. */
PR_PUBLIC_API(uint32) _PR_IdleTurns(void);

/* The time the clock and the scheduler read, in microseconds since 1970. */
PR_PUBLIC_API(int64) _PR_ClockNow(void);

/* prmon.cpp */
/* Internal: hand a free monitor to its best waiter; move a condition waiter
 * to the entry queue; notify one or all.  Each answers whether a switch is
 * wanted, and runs with switching held off. */
PR_PUBLIC_API(PRBool) _PR_HandOffMonitor(PRMonitor *mon);
PR_PUBLIC_API(void) _PR_MoveToEntryQueue(PRMonitor *mon, PRThread *thread);
PR_PUBLIC_API(PRBool) _PR_NotifyMonitor(PRMonitor *mon, PRBool all);
/* Makes `owner` the owner of a free monitor with `count` entries; false
 * (nothing changed) when it has an owner. */
PR_PUBLIC_API(PRBool) _PR_GiveMonitor(PRMonitor *mon, PRThread *owner, int16 count);

/* prcmon.cpp */
PR_PUBLIC_DATA(PRMonitorCache) _pr_mcache;

PR_PUBLIC_API(PRMonitor *) _PR_CEnterMonitorGet(void *address);

/* Start-up: the cache lock and the first 32 buckets; -1 on failure. */
PR_PUBLIC_API(intn) _PR_InitMonitorCache(void);

/* The bucket of an address under the current mask. */
PR_PUBLIC_API(uint32) _PR_MonitorCacheBucket(prword address);

/* prevent.cpp */
/* Start and end of the event window: its class, its window and the
 * registered message; false when the window can't be made. */
PR_PUBLIC_API(PRBool) _PR_InitEventWindow(void);
PR_PUBLIC_API(void) _PR_DestroyEventWindow(void);
PR_PUBLIC_API(HWND) _PR_EventWindow(void);
PR_PUBLIC_API(UINT) _PR_PostEventMessage(void);

/* Start-up: the main queue. */
PR_PUBLIC_API(PRBool) _PR_InitMainEventQueue(const char *name, PRThread *owner);

/* prfile.cpp */
PR_PUBLIC_DATA(PRFileDesc) _pr_fd_table[PR_NUM_FDS];

PR_PUBLIC_API(intn) _PR_WaitForFD(intn fd, PRBool forWrite);

/* Start-up of the table: its monitors and the default entries (once). */
PR_PUBLIC_API(void) _PR_InitFileDescriptors(void);

/* prlink.cpp */
/* Shut-down: unloads every record, the executable's too. */
PR_PUBLIC_API(void) _PR_ShutdownLinker(void);

#endif
