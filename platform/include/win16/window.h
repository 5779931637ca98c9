/*
 * window.h: window classes and windows.
 *
 * The stand-in is headless: a window is a record with a class, a title and a
 * window procedure, never drawn.  Classes belong to the instance that
 * registered them and are found by name without regard to case.  Window
 * handles are 16-bit and never 0; a destroyed window's handle is not reused
 * while other handles are free, and its queued messages and timers go with
 * it.
 */
#ifndef WIN16_WINDOW_H
#define WIN16_WINDOW_H

#include "win16/win16.h"

typedef LRESULT (*WNDPROC)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
typedef WORD ATOM;

typedef struct WNDCLASS {
  UINT style;
  WNDPROC lpfnWndProc;
  INT16 cbClsExtra;
  INT16 cbWndExtra;
  HINSTANCE hInstance;
  HANDLE hIcon;
  HANDLE hCursor;
  HANDLE hbrBackground;
  const char *lpszMenuName;
  const char *lpszClassName;
} WNDCLASS;

#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002

/* Registers a class; its atom, or 0 when the instance already has a class
 * of that name or an argument is missing. */
WIN16_API ATOM RegisterClass(const WNDCLASS *wc);

/* Removes an instance's class; FALSE when it has none of that name or a
 * window of the class still exists. */
WIN16_API BOOL UnregisterClass(const char *className, HINSTANCE hInstance);

/* Copies an instance's class record into `wc`; FALSE when there is none. */
WIN16_API BOOL GetClassInfo(HINSTANCE hInstance, const char *className, WNDCLASS *wc);

/* Makes a window of the named class (the instance's own class first, then
 * any instance's); 0 when no such class exists or the procedure answers -1
 * to WM_CREATE.  The window is never shown. */
WIN16_API HWND CreateWindow(const char *className, const char *windowName, DWORD style,
                            INT16 x, INT16 y, INT16 width, INT16 height, HWND parent,
                            HANDLE menu, HINSTANCE hInstance, void *param);

/* Sends WM_DESTROY, then removes the window with its queued messages and
 * timers; FALSE for a handle that is not a window. */
WIN16_API BOOL DestroyWindow(HWND hwnd);

WIN16_API BOOL IsWindow(HWND hwnd);

/* Copies at most `size` - 1 characters of the title and a terminator;
 * returns the number of characters copied. */
WIN16_API INT16 GetWindowText(HWND hwnd, char *buffer, INT16 size);

/* Calls the window's procedure at once; 0 for a handle that is not a window. */
WIN16_API LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

/* The default procedure: answers 0 to every message. */
WIN16_API LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

#endif
