/*
 * prclock.h: the 100 ms clock, sleeping and the software interrupts.
 *
 * A window timer raises the "clock" software interrupt every 100 ms when
 * the task dispatches its message, or when a running thread finds the
 * period due at a PR_Yield (the Java interpreter yields every 51 safe
 * points), which takes the message instead: the clock ticks once a period
 * of the tick count, while every thread waits (the idle thread delivers
 * the message) and while one computes without pause alike.  The interrupt
 * wakes sleepers and timed out waiters and asks for time slicing, but
 * never switches by itself: it marks a switch pending (and calls the
 * switch hook), and the running thread switches at its next _PR_IntsOn.
 * An interrupt that arrives while switching is held off is counted and
 * runs when switching is turned back on.
 *
 * The sleep queue is ordered by wake-up time; each thread's delta counts
 * from the previous sleeper's wake-up, the first's from the last tick.
 * A sleep (or a timed wait) of d microseconds therefore ends at the first
 * tick by which d has passed since the tick before it began: never
 * earlier, and at most one period plus the time to the running thread's
 * next yield later.
 */
#ifndef BASERT16_PRCLOCK_H
#define BASERT16_PRCLOCK_H

#include "basert16/prthread.h"

typedef void (*PRSwitchHook)(void *arg);

/* Sleeps `micros` microseconds (from the last tick); returns at once when
 * the thread has a pending exception. */
PR_PUBLIC_API(void) PR_Sleep(int64 micros);

/* Installs the hook an interrupt calls when it marks a switch pending;
 * a null function removes it. */
PR_PUBLIC_API(void) PR_SetInterruptSwitchHook(PRSwitchHook hook, void *arg);

#endif
