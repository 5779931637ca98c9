/*
 * input.h: focus, activation, capture, the mouse, cursors, system colours
 * and metrics.
 *
 * Focus: SetFocus sends WM_KILLFOCUS (wParam the window gaining it) to the
 * window losing it, then WM_SETFOCUS (wParam the window losing it) to the
 * window gaining it, after activating the latter's top-level window.
 * Activation: SetActiveWindow sends WM_NCACTIVATE(FALSE) and
 * WM_ACTIVATE(WA_INACTIVE, the new window in the low word of lParam) to the
 * window losing it, brings the new one to the top, then sends it
 * WM_NCACTIVATE(TRUE), WM_ACTIVATE(WA_ACTIVE or WA_CLICKACTIVE, the old
 * window) and WM_QUERYNEWPALETTE; DefWindowProc's WM_ACTIVATE gives the
 * window the focus.  When the active window is hidden, disabled or
 * destroyed, its owner (when shown and enabled) or else the topmost shown,
 * enabled top-level window becomes active; a window losing the focus that
 * way hands it to its parent (a child) or to nobody.
 *
 * Mouse input (injected by tests, screen coordinates): each event goes to
 * the capture window when there is one, as a client message; otherwise to
 * WindowFromPoint's window, which is sent WM_NCHITTEST (a window answering
 * HTTRANSPARENT passes the event to what lies below it, as if it were
 * hidden) and then
 * WM_SETCURSOR(the window, hit code in the low word, the mouse message in
 * the high word).  A disabled window gets WM_SETCURSOR with HTERROR and
 * the event is dropped.  A press on a window whose top-level window is not
 * active sends WM_MOUSEACTIVATE and activates it (WA_CLICKACTIVE) unless
 * the answer is MA_NOACTIVATE or MA_NOACTIVATEANDEAT; the ...ANDEAT answers
 * drop the press.  HTCLIENT gives the client message (wParam the MK_ flags,
 * lParam the client point), any other code the non-client one (wParam the
 * code, lParam the screen point).  A press is a double click when the
 * window's class has CS_DBLCLKS and the previous press, of the same button
 * on the same window, came at most GetDoubleClickTime() (500) ms earlier
 * and within the 4 x 4 rectangle centred on it (2 pixels either way); the
 * press after a double click starts afresh.  Every message is posted with
 * the driven clock's tick and the cursor position.
 *
 * Cursors: the standard cursors and icons have fixed handles; a module's
 * are made from its resources (icon.h).  The cursor shown is what the last
 * SetCursor set (tests read it by name).
 */
#ifndef WIN16_INPUT_H
#define WIN16_INPUT_H

#include "win16/window.h"

/* Mouse messages. */
#define WM_NCMOUSEMOVE 0x00A0
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_NCLBUTTONUP 0x00A2
#define WM_NCLBUTTONDBLCLK 0x00A3
#define WM_NCRBUTTONDOWN 0x00A4
#define WM_NCRBUTTONUP 0x00A5
#define WM_NCRBUTTONDBLCLK 0x00A6
#define WM_NCMBUTTONDOWN 0x00A7
#define WM_NCMBUTTONUP 0x00A8
#define WM_NCMBUTTONDBLCLK 0x00A9
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209

#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

#define MA_ACTIVATE 1
#define MA_ACTIVATEANDEAT 2
#define MA_NOACTIVATE 3
#define MA_NOACTIVATEANDEAT 4

/* Hit-test codes. */
#define HTERROR (-2)
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTSIZE 4
#define HTMENU 5
#define HTHSCROLL 6
#define HTVSCROLL 7
#define HTLEFT 10
#define HTRIGHT 11
#define HTTOP 12
#define HTTOPLEFT 13
#define HTTOPRIGHT 14
#define HTBOTTOM 15
#define HTBOTTOMLEFT 16
#define HTBOTTOMRIGHT 17
#define HTBORDER 18

/* ---- Focus, activation, capture ---- */

/* The window losing the focus (0 when none or for a bad handle). */
WIN16_API HWND SetFocus(HWND hwnd);
WIN16_API HWND GetFocus(void);
/* Activates a top-level window (a child's top-level window); the
 * previously active window. */
WIN16_API HWND SetActiveWindow(HWND hwnd);
WIN16_API HWND GetActiveWindow(void);
/* The previous capture window. */
WIN16_API HWND SetCapture(HWND hwnd);
WIN16_API void ReleaseCapture(void);
WIN16_API HWND GetCapture(void);

/* ---- Cursors and icons ---- */

#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)
#define IDC_SIZE MAKEINTRESOURCE(32640)
#define IDC_ICON MAKEINTRESOURCE(32641)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)

#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)

/* A standard cursor (instance 0), or one made from a module's
 * RT_GROUP_CURSOR resource (icon.h); 0 when there is none. */
WIN16_API HCURSOR LoadCursor(HINSTANCE hInstance, const char *name);
/* A standard icon (instance 0), or one made from a module's RT_GROUP_ICON
 * resource (icon.h); 0 when there is none. */
WIN16_API HICON LoadIcon(HINSTANCE hInstance, const char *name);
/* Shows a cursor (0: none); the one shown before. */
WIN16_API HCURSOR SetCursor(HCURSOR cursor);
WIN16_API HCURSOR GetCursor(void);
WIN16_API void GetCursorPos(POINT *point);
/* Moves the cursor without sending anything. */
WIN16_API void SetCursorPos(INT16 x, INT16 y);
/* The display count: the cursor is drawn while it is 0 or more. */
WIN16_API INT16 ShowCursor(BOOL show);
/* The name of a standard cursor or icon ("ARROW", "IBEAM", "APPLICATION"
 * ...), or of the resource a module's was made from ("PLAYER:#130",
 * "PLAYER:HAND": the module and the resource's id or name, valid until the
 * next call); null for any other handle. */
WIN16_API const char *w16_CursorName(HCURSOR cursor);

WIN16_API UINT GetDoubleClickTime(void);
WIN16_API void SetDoubleClickTime(UINT millis);

/* ---- Colours and metrics ---- */

#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20

/* The standard colour scheme of Windows 3.1; 0 for an unknown index. */
WIN16_API COLORREF GetSysColor(INT16 index);

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_MOUSEPRESENT 19
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_DBCSENABLED 42

/* The metrics of window.h and the display's size, SM_DBCSENABLED whether
 * the code page has double-byte characters (ansi.h); 0 for other indexes. */
WIN16_API INT16 GetSystemMetrics(INT16 index);

/* ---- Injected mouse input (the harness drives these) ---- */

#define W16_BUTTON_LEFT 0
#define W16_BUTTON_RIGHT 1
#define W16_BUTTON_MIDDLE 2

/* Moves the cursor to a screen point and posts what that does. */
WIN16_API void w16_InjectMouseMove(INT16 x, INT16 y);
/* Presses or releases a button where the cursor is. */
WIN16_API void w16_InjectMouseButton(UINT button, BOOL down);

#endif
