/*
 * boothook.h: BOOTHOOK, the component launcher, as its program and its
 * tests see it.
 *
 * The launcher hands its command line to the browser shell that runs (a
 * top-level window titled "Corvane's Hidden Frame" that answers the
 * registered message "ExitingCorvane" with 10, then a DDE execute on
 * service "CVCMDLINE", topic "WWW_ProcessCMDLINE"), or starts the shell
 * beside itself with it (WinExec), and shows a message box owned by its
 * hidden window when neither works.  It runs the road once; no message
 * loop runs, so a close request it posts stays in the queue.
 */
#ifndef BOOTHOOK_BOOTHOOK_H
#define BOOTHOOK_BOOTHOOK_H

#include "win16/ddeml.h"
#include "win16/window.h"

/* The launcher's string resources. */
enum LauncherString : UINT {
  kStrCaption = 108,
  kStrStartErrorBase = 200,  // start error N is string 200 + N
  kStrPathNotFound = 203,
  kStrShellClosing = 216,
  kStrShellBusy = 225,
  kStrTopic = 230,
  kStrService = 231,
  kStrShellBase = 233,
  kStrDdeFailed = 236,
  kStrShellFile = 237,
  kStrWindowTitle = 238,
};

/* The reply of a shell that takes the command line by DDE. */
constexpr LRESULT kShellAccepts = 10;
/* The launcher's own code for a shell that runs but takes nothing now. */
constexpr UINT kShellNotAccepting = 25;
/* The execute transaction's time-out, in milliseconds. */
constexpr DWORD kExecuteTimeout = 3000;
/* The command of the hidden window that closes it. */
constexpr WPARAM kCloseCommand = 102;

/* Makes module 0 the launcher: its name and its resources. */
void LauncherStart(void);

/* The number of the message "ExitingCorvane", registered before main. */
UINT RegisterExitingMessage(void);
UINT ExitingCorvaneMessage(void);

/* The main routine: registers the class "HIDDEN:1" unless `previous` is
 * set, makes the hidden window, forwards a copy of the command line;
 * answers 0. */
INT16 LauncherWinMain(HINSTANCE instance, HINSTANCE previous, const char *commandLine,
                      INT16 show);

/* The hidden window (0 before the main routine made it). */
HWND LauncherWindow(void);

/* The shell's frame: the first top-level window whose text is "Corvane's
 * Hidden Frame" in any letter case; 0 when none is. */
HWND FindShellFrame(void);

/* Hands the command line to the shell or starts it; reports what failed. */
void ForwardCommandLine(const char *commandLine);

/* The box for a start result or the launcher's own code (a close request
 * to the hidden window for a code without one). */
void ReportLaunchError(UINT code, const char *baseName, const char *commandLine);

HDDEDATA LauncherDdeCallback(UINT type, UINT format, HCONV conv, HSZ hsz1, HSZ hsz2,
                             HDDEDATA data, DWORD data1, DWORD data2);
LRESULT LauncherWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

/* For tests: the launcher's DDE instance (0 when none) and the
 * conversation records it holds. */
DWORD LauncherDdeInstance(void);
UINT LauncherConversationCount(void);

#endif
