/*
 * message.h: the task's message queue.
 *
 * One queue serves the task.  Posted messages come out first in the order
 * they were posted, then injected mouse and key input (input.h,
 * keyboard.h) in its order; when none matches, a window needing paint yields
 * WM_PAINT (paint.h), then a due window timer yields WM_TIMER
 * (see timer.h), and WM_QUIT comes out last once PostQuitMessage has asked
 * for it.  Every retrieval first brings the wave output devices up to the
 * clock and makes the callback calls they owe (mmwave.h), then runs the
 * multimedia timer events that are due (mmtime.h); a wait also ends for the
 * next of them and for the next buffer a device with a callback returns.  A retrieval filters by window (0: every message of the task) and
 * by a message range (0, 0: all).  Registered messages are numbered from
 * 0xC000 upward, one number per name whatever its case.
 *
 * A retrieval that finds nothing ready first lets the harness's dialog
 * driver take its next step (harness.h), as a user acts while the program
 * waits, and looks again.
 *
 * Waiting: GetMessage waits for a message.  With the real clock it sleeps
 * until the next timer is due; with a driven clock (clock.h) time moves on
 * to the next due timer at once.  With a driven clock that skips idle time,
 * PeekMessage does the same when it finds nothing.  A wait that nothing
 * could ever end (no message, no timer) aborts the program: the stand-in
 * has no user to type something.
 *
 * A message source outside the task (the host's socket notifications) can
 * be installed: every retrieval first lets it post what has happened, and
 * a wait sleeps in it rather than idly, so that its messages end the wait.
 */
#ifndef WIN16_MESSAGE_H
#define WIN16_MESSAGE_H

#include "win16/window.h"

typedef struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
} MSG;

#define WM_QUIT 0x0012
#define WM_TIMER 0x0113
#define WM_USER 0x0400

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

/* The number of a registered message (0xC000 to 0xFFFF), the same for every
 * spelling of the name; 0 for a null or empty name or a full table. */
WIN16_API UINT RegisterWindowMessage(const char *name);

/* Appends a message to the queue; FALSE when `hwnd` is neither 0 nor a window. */
WIN16_API BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

/* Makes the queue deliver WM_QUIT with `exitCode` once it is otherwise empty. */
WIN16_API void PostQuitMessage(INT16 exitCode);

/* Looks for a matching message; TRUE and the message when there is one,
 * removed from the queue with PM_REMOVE. */
WIN16_API BOOL PeekMessage(MSG *msg, HWND hwnd, UINT first, UINT last, UINT flags);

/* Removes the next matching message, waiting for one; FALSE for WM_QUIT. */
WIN16_API BOOL GetMessage(MSG *msg, HWND hwnd, UINT first, UINT last);

/* Hands a message to its window's procedure, or a WM_TIMER message to its
 * timer's callback (only a live timer's: a posted WM_TIMER naming any other
 * address calls nothing); the procedure's answer, else 0. */
WIN16_API LRESULT DispatchMessage(const MSG *msg);

/* A source of messages from outside the task: it posts what has happened,
 * first waiting up to `waitMillis` (W16_WAIT_FOREVER: no limit; 0: not at
 * all) for something to happen, and answers whether it watches anything
 * that could still post. */
#define W16_WAIT_FOREVER 0xFFFFFFFFUL
typedef BOOL (*W16MessageSource)(DWORD waitMillis, void *closure);

/* Installs the source (null removes it); returns the previous one. */
WIN16_API W16MessageSource w16_SetMessageSource(W16MessageSource source, void *closure);

/* The time (tick count) and cursor position (x low word, y high word) of
 * the last message retrieved.  Every message carries the tick at which it
 * was posted and the cursor position then. */
WIN16_API DWORD GetMessageTime(void);
WIN16_API DWORD GetMessagePos(void);

/* Number of posted messages waiting (timers and WM_QUIT not counted). */
WIN16_API UINT w16_QueuedMessageCount(void);

#endif
