/*
 * prclock.h: the 100 ms clock, sleeping and the software interrupts.
 *
 * A window timer raises the "clock" software interrupt every 100 ms when
 * the task dispatches its message.  The interrupt wakes sleepers and timed
 * out waiters and asks for time slicing, but never switches by itself: it
 * marks a switch pending (and calls the switch hook), and the running
 * thread switches at its next _PR_IntsOn.  An interrupt that arrives while
 * switching is held off is counted and runs when switching is turned back
 * on.
 *
 * The sleep queue is ordered by wake-up time; each thread's delta counts
 * from the previous sleeper's wake-up, the first's from the last tick.
 */
#ifndef BASERT16_PRCLOCK_H
#define BASERT16_PRCLOCK_H

#include "basert16/prthread.h"

/* Software interrupt kinds. */
enum { _PR_INT_CLOCK = 0, _PR_INT_CHILD_DEATH = 1, _PR_INT_ASYNC_IO = 2, _PR_INT_KINDS = 3 };

/* Milliseconds between clock ticks. */
#define _PR_CLOCK_PERIOD_MS 100

typedef void (*PRSwitchHook)(void *arg);

/* Sleeps `micros` microseconds (from the last tick); returns at once when
 * the thread has a pending exception. */
PR_PUBLIC_API(void) PR_Sleep(int64 micros);

/* Installs the hook an interrupt calls when it marks a switch pending;
 * a null function removes it. */
PR_PUBLIC_API(void) PR_SetInterruptSwitchHook(PRSwitchHook hook, void *arg);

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

/* The time the clock and the scheduler read, in microseconds since 1970. */
PR_PUBLIC_API(int64) _PR_ClockNow(void);

#endif
