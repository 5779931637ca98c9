/*
 * timer.h: window timers.
 *
 * A timer of `elapse` milliseconds is due every `elapse` ms of the tick
 * count from the moment it is set.  A due timer makes the message queue
 * deliver one WM_TIMER (wParam the timer id, lParam its callback) when no
 * posted message is waiting; periods that pass before it is retrieved fold
 * into that one message.  After retrieval the timer is next due at the
 * first period boundary after the current tick.  Timers with a callback and
 * no window get a fresh id; a window's timer keeps the id given and replaces
 * the window's timer of that id.
 */
#ifndef WIN16_TIMER_H
#define WIN16_TIMER_H

#include "win16/win16.h"

typedef void (*TIMERPROC)(HWND hwnd, UINT message, UINT idTimer, DWORD time);

/* Sets a timer; its id, or 0 when `hwnd` is not a window or no id is free. */
WIN16_API UINT SetTimer(HWND hwnd, UINT idTimer, UINT elapse, TIMERPROC proc);

/* Ends a timer; FALSE when there is no such timer. */
WIN16_API BOOL KillTimer(HWND hwnd, UINT idTimer);

/* Takes the timer's WM_TIMER when it is due, as a retrieval would (the
 * periods that passed fold into it; next due at the following period
 * boundary), without delivering it: for a task that runs its own timer's
 * work between retrievals.  FALSE when the timer is not due or not set. */
WIN16_API BOOL w16_TakeDueTimer(HWND hwnd, UINT idTimer);

/* The number of live timers. */
WIN16_API UINT w16_TimerCount(void);

#endif
