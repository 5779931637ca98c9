/*
 * hook.h: USER's message-filter hooks.
 *
 * The loops of the system and of components (a modal dialog's, a property
 * frame's) hand each message they take to CallMsgFilter with a code saying
 * whose loop it is; the hooks installed see it first and may take it.  Two
 * chains are kept, WH_SYSMSGFILTER and WH_MSGFILTER (the task has one
 * queue, so a task's hooks and the system's see the same messages); the
 * hook installed last is called first and decides whether to hand the
 * message on with CallNextHookEx.  A hook may be removed while the chain
 * runs: the next hook is taken after it returns.
 *
 * SetWindowsHook and DefHookProc are the older form of the same chains:
 * SetWindowsHook answers the new hook's handle, which the hook hands to
 * DefHookProc to call the one after it.
 */
#ifndef WIN16_HOOK_H
#define WIN16_HOOK_H

#include "win16/message.h"

typedef DWORD HHOOK;
/* A hook: `code` the loop's MSGF_ code (below 0: only hand it on), lParam
 * the MSG; non-zero when it took the message. */
typedef LRESULT (*HOOKPROC)(INT16 code, WPARAM wParam, LPARAM lParam);

#define WH_MSGFILTER (-1)
#define WH_SYSMSGFILTER 6

#define MSGF_DIALOGBOX 0
#define MSGF_MESSAGEBOX 1
#define MSGF_MENU 2
#define MSGF_MOVE 3
#define MSGF_SIZE 4
#define MSGF_SCROLLBAR 5
#define MSGF_NEXTWINDOW 6

/* Installs a hook first in its chain; its handle (never 0), or 0 for a
 * null procedure or a kind of hook other than the two filters.  The
 * instance and task are the caller's; every hook sees the one task. */
WIN16_API HHOOK SetWindowsHookEx(INT16 kind, HOOKPROC proc, HINSTANCE hInstance, HTASK task);
/* FALSE when the handle names no installed hook. */
WIN16_API BOOL UnhookWindowsHookEx(HHOOK hook);
/* Calls the hook after `hook` in its chain; 0 when it is the last. */
WIN16_API LRESULT CallNextHookEx(HHOOK hook, INT16 code, WPARAM wParam, LPARAM lParam);

/* The older form: installs as SetWindowsHookEx does, removes the hook of
 * that kind and procedure installed last, and calls the hook after *hook. */
WIN16_API HHOOK SetWindowsHook(INT16 kind, HOOKPROC proc);
WIN16_API BOOL UnhookWindowsHook(INT16 kind, HOOKPROC proc);
WIN16_API LRESULT DefHookProc(INT16 code, WPARAM wParam, LPARAM lParam, HHOOK *hook);

/* Hands a message to the WH_SYSMSGFILTER hooks, then (when none took it)
 * to the WH_MSGFILTER hooks; TRUE when a hook took it (the caller then
 * leaves it alone). */
WIN16_API BOOL CallMsgFilter(MSG *msg, INT16 code);

#endif
