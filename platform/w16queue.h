/*
 * w16queue.h: what the window, message and timer modules of the stand-in
 * tell each other (not exported).
 */
#ifndef WIN16_W16QUEUE_H
#define WIN16_W16QUEUE_H

#include "win16/message.h"
#include "win16/timer.h"

/* The window's procedure, or null when `hwnd` is not a window. */
WNDPROC w16win_Procedure(HWND hwnd);

/* Posts an input message with its cursor position and the current tick. */
void w16msg_PostInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, POINT pt);

/* Whether a wait for a message could end: a timer or multimedia timer
 * event is due some time, or the message source watches something. */
bool w16msg_WaitCouldEnd(void);

/* Runs the dialog driver's next step when a retrieval finds nothing ready
 * (harness.h); false when there was none to run. */
bool w16dlg_RunIdleStep(void);

/* Drops the queued messages of a window that is going away. */
void w16msg_DropWindow(HWND hwnd);

/* Ends every timer of a window that is going away. */
void w16timer_DropWindow(HWND hwnd);

/* Finds a due timer matching the window filter (0: any) and fills `msg`
 * with its WM_TIMER; with `remove` the timer's next period starts. */
bool w16timer_TakeDue(HWND filter, bool remove, MSG *msg);

/* The tick at which the next timer matching the filter is due; false when
 * there is none. */
bool w16timer_NextDue(HWND filter, DWORD *due);

/* True when (hwnd, id) is a live timer whose callback is `proc`. */
bool w16timer_IsLive(HWND hwnd, UINT id, TIMERPROC proc);

/* Runs the multimedia timer events that are due (mmtime.h). */
void w16mmtime_RunDue(void);

/* The tick at which the next multimedia timer event is due; false when
 * there is none, or while an event runs (none can start then). */
bool w16mmtime_NextDue(DWORD *due);

/* True when tick `a` is at or after tick `b` (the tick count wraps). */
inline bool w16_TickReached(DWORD a, DWORD b) { return static_cast<int32_t>(a - b) >= 0; }

#endif
