/*
 * window.h: window classes and the window tree.
 *
 * Windows form one tree under the desktop window, which covers the display
 * (gdi.h) and is never destroyed.  A child window (WS_CHILD) lives in its
 * parent's client area and is positioned in the parent's client
 * coordinates; overlapped and pop-up windows are children of the desktop,
 * positioned in screen coordinates, and may have an owner (the top-level
 * window of the `parent` given to CreateWindow), which GetParent answers for
 * them.  Each parent keeps its children in Z order, the topmost first; a new
 * window goes on top of its siblings.
 *
 * Window handles are 16-bit and never 0; a destroyed window's handle is not
 * reused while other handles are free, and its queued messages and timers
 * go with it.  Classes belong to the instance that registered them and are
 * found by name without regard to case; CreateWindow takes the instance's
 * own class first, then any instance's (the system classes of the controls
 * are registered that way and accept every instance handle).
 *
 * The non-client area has fixed metrics: WS_THICKFRAME a frame of 4 pixels
 * on every side; otherwise WS_BORDER (and so WS_CAPTION) or WS_DLGFRAME a
 * line of 1; WS_CAPTION adds a caption bar of 18 below the top frame; a
 * menu handle on a window that is not a child a menu bar of 18 below that;
 * WS_VSCROLL a scroll bar of 16 on the right and WS_HSCROLL one of 16 at the
 * bottom of the client area (drawn and tracked as controls.h says; they
 * stay shown when their range is empty).  The client rectangle follows from the style
 * when the window is made and again at SWP_FRAMECHANGED, not at every
 * SetWindowLong(GWL_STYLE), as USER's did.
 *
 * Creation sends, in order: WM_NCCREATE (0 refuses), WM_CREATE (-1
 * refuses), WM_SIZE and WM_MOVE, WM_PARENTNOTIFY(WM_CREATE) to each
 * ancestor of a child that lacks WS_EX_NOPARENTNOTIFY, then, for WS_VISIBLE,
 * ShowWindow(SW_SHOW) (which activates a top-level window).  A refused
 * creation destroys the half-made window (WM_DESTROY, WM_NCDESTROY) and
 * answers 0.
 *
 * DestroyWindow hides the window (uncovering what was below), sends
 * WM_PARENTNOTIFY(WM_DESTROY) to the ancestors as above, destroys the
 * windows it owns, then sends WM_DESTROY to the window and to its
 * descendants, parents before children, and WM_NCDESTROY children before
 * parents; records go children first.  Focus, capture and activation leave
 * the tree before its records go, and a top-level window's menu (menu.h)
 * is destroyed with it.
 *
 * SetWindowPos sends WM_WINDOWPOSCHANGING (the procedure may change the
 * WINDOWPOS), moves, sizes, reorders, shows or hides, and sends
 * WM_WINDOWPOSCHANGED, which DefWindowProc turns into WM_MOVE (client
 * origin in the parent's client coordinates) unless SWP_NOMOVE, then
 * WM_SIZE (client width and height) unless SWP_NOSIZE.  A position or size
 * that does not change sets SWP_NOMOVE or SWP_NOSIZE in what the procedure
 * sees.  Unless SWP_NOACTIVATE, a visible top-level window it touches is
 * activated.
 */
#ifndef WIN16_WINDOW_H
#define WIN16_WINDOW_H

#include "win16/gdi.h"

typedef LRESULT (*WNDPROC)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
typedef BOOL (*WNDENUMPROC)(HWND hwnd, LPARAM lParam);
typedef WORD ATOM;
typedef HANDLE HMENU;
typedef HANDLE HCURSOR;
typedef HANDLE HICON;

typedef struct WNDCLASS {
  UINT style;
  WNDPROC lpfnWndProc;
  INT16 cbClsExtra;
  INT16 cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground; /* a brush, or COLOR_x + 1 (input.h), or 0: no erasing */
  const char *lpszMenuName;
  const char *lpszClassName;
} WNDCLASS;

/* What WM_NCCREATE and WM_CREATE point at in lParam. */
typedef struct CREATESTRUCT {
  void *lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  INT16 cy;
  INT16 cx;
  INT16 y;
  INT16 x;
  LONG style;
  const char *lpszName;
  const char *lpszClass;
  DWORD dwExStyle;
} CREATESTRUCT;

/* What WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED point at in lParam. */
typedef struct WINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  INT16 x;
  INT16 y;
  INT16 cx;
  INT16 cy;
  UINT flags;
} WINDOWPOS;

/* Window styles. */
#define WS_OVERLAPPED 0x00000000UL
#define WS_POPUP 0x80000000UL
#define WS_CHILD 0x40000000UL
#define WS_MINIMIZE 0x20000000UL
#define WS_VISIBLE 0x10000000UL
#define WS_DISABLED 0x08000000UL
#define WS_CLIPSIBLINGS 0x04000000UL
#define WS_CLIPCHILDREN 0x02000000UL
#define WS_MAXIMIZE 0x01000000UL
#define WS_CAPTION 0x00C00000UL
#define WS_BORDER 0x00800000UL
#define WS_DLGFRAME 0x00400000UL
#define WS_VSCROLL 0x00200000UL
#define WS_HSCROLL 0x00100000UL
#define WS_SYSMENU 0x00080000UL
#define WS_THICKFRAME 0x00040000UL
#define WS_GROUP 0x00020000UL
#define WS_TABSTOP 0x00010000UL
#define WS_MINIMIZEBOX 0x00020000UL
#define WS_MAXIMIZEBOX 0x00010000UL
#define WS_OVERLAPPEDWINDOW \
  (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)
#define WS_CHILDWINDOW WS_CHILD

#define WS_EX_DLGMODALFRAME 0x00000001UL
#define WS_EX_NOPARENTNOTIFY 0x00000004UL
#define WS_EX_TOPMOST 0x00000008UL

/* Class styles. */
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_SAVEBITS 0x0800
#define CS_GLOBALCLASS 0x4000

#define CW_USEDEFAULT ((INT16)0x8000)

/* Messages of the window manager. */
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_CTLCOLOR 0x0019
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_DRAWITEM 0x002B
#define WM_MEASUREITEM 0x002C
#define WM_DELETEITEM 0x002D
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCACTIVATE 0x0086
#define WM_COMMAND 0x0111
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_MENUSELECT 0x011F
#define WM_PARENTNOTIFY 0x0210
#define WM_QUERYNEWPALETTE 0x030F
#define WM_PALETTECHANGED 0x0311

#define SIZE_RESTORED 0
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

/* SetWindowPos. */
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)

/* ShowWindow. */
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_SHOWNA 8
#define SW_RESTORE 9

/* GetWindow. */
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5

/* Get/SetWindowLong and Get/SetWindowWord. */
#define GWL_WNDPROC (-4)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWW_HINSTANCE (-6)
#define GWW_HWNDPARENT (-8)
#define GWW_ID (-12)

/* An integer resource or atom in place of a name (names are never below
 * 0x10000 in this process). */
#define MAKEINTRESOURCE(i) ((const char *)(uintptr_t)(WORD)(i))
#define MAKEINTATOM(i) MAKEINTRESOURCE(i)
#define W16_IS_INT_NAME(p) ((uintptr_t)(p) < 0x10000)

/* ---- Classes ---- */

/* Registers a class; its atom, or 0 when the instance already has a class
 * of that name or an argument is missing. */
WIN16_API ATOM RegisterClass(const WNDCLASS *wc);

/* Removes an instance's class; FALSE when it has none of that name or a
 * window of the class still exists. */
WIN16_API BOOL UnregisterClass(const char *className, HINSTANCE hInstance);

/* Copies an instance's class record into `wc`; FALSE when there is none. */
WIN16_API BOOL GetClassInfo(HINSTANCE hInstance, const char *className, WNDCLASS *wc);

/* The class's name copied as GetWindowText copies; 0 for a bad handle. */
WIN16_API INT16 GetClassName(HWND hwnd, char *buffer, INT16 size);

/* ---- Creation and destruction ---- */

/* Makes a window of the named class (see above); 0 when no such class
 * exists, a child has no valid parent, or the procedure refuses.  For a
 * child, `menu` is its control id. */
WIN16_API HWND CreateWindowEx(DWORD exStyle, const char *className, const char *windowName,
                              DWORD style, INT16 x, INT16 y, INT16 width, INT16 height,
                              HWND parent, HMENU menu, HINSTANCE hInstance, void *param);
WIN16_API HWND CreateWindow(const char *className, const char *windowName, DWORD style,
                            INT16 x, INT16 y, INT16 width, INT16 height, HWND parent,
                            HMENU menu, HINSTANCE hInstance, void *param);

/* Destroys the window and its descendants (see above); FALSE for a handle
 * that is not a window or is the desktop. */
WIN16_API BOOL DestroyWindow(HWND hwnd);

WIN16_API BOOL IsWindow(HWND hwnd);

/* ---- The tree ---- */

WIN16_API HWND GetDesktopWindow(void);
/* A child's parent, a top-level window's owner (0 when none). */
WIN16_API HWND GetParent(HWND hwnd);
/* Moves a window under another parent (0: the desktop); the previous
 * parent, or 0 when either handle is bad or the move would make a cycle. */
WIN16_API HWND SetParent(HWND hwnd, HWND parent);
WIN16_API HWND GetWindow(HWND hwnd, UINT relation);
WIN16_API HWND GetTopWindow(HWND parent);
WIN16_API BOOL IsChild(HWND parent, HWND hwnd);
/* The child of `parent` with the id, or 0. */
WIN16_API HWND GetDlgItem(HWND parent, INT16 id);
WIN16_API INT16 GetDlgCtrlID(HWND hwnd);

/* Calls `proc` for each top-level window, topmost first, until it answers
 * FALSE; FALSE then, TRUE when every window was visited.  The task has one
 * queue, so EnumTaskWindows visits the same windows. */
WIN16_API BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam);
WIN16_API BOOL EnumTaskWindows(HTASK task, WNDENUMPROC proc, LPARAM lParam);
/* Every descendant of `parent`, parents before their children. */
WIN16_API BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam);
/* The first top-level window, in EnumWindows' order, of the class (null:
 * any) whose text is `windowName` (null: any), both compared without regard
 * to case; 0 when none is. */
WIN16_API HWND FindWindow(const char *className, const char *windowName);

/* ---- Window data ---- */

/* GWL_WNDPROC (the procedure's address), GWL_STYLE, GWL_EXSTYLE, or 4 bytes
 * of the window's extra bytes at a non-negative offset; 0 for a bad handle
 * or offset.  SetWindowLong answers the previous value. */
WIN16_API LONG GetWindowLong(HWND hwnd, INT16 index);
WIN16_API LONG SetWindowLong(HWND hwnd, INT16 index, LONG value);
/* GWW_HINSTANCE, GWW_HWNDPARENT, GWW_ID, or 2 extra bytes. */
WIN16_API WORD GetWindowWord(HWND hwnd, INT16 index);
WIN16_API WORD SetWindowWord(HWND hwnd, INT16 index, WORD value);

/* Calls a procedure (a subclass calls the one it replaced); 0 for null. */
WIN16_API LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam,
                                 LPARAM lParam);

/* Texts go through WM_SETTEXT and WM_GETTEXT, which DefWindowProc answers
 * from the window's own text.  GetWindowText copies at most `size` - 1
 * characters and a terminator and answers how many it copied. */
WIN16_API BOOL SetWindowText(HWND hwnd, const char *text);
WIN16_API INT16 GetWindowText(HWND hwnd, char *buffer, INT16 size);
WIN16_API INT16 GetWindowTextLength(HWND hwnd);

/* Properties: a handle stored under a name (case ignored) or an atom
 * (MAKEINTATOM).  SetProp replaces an existing one; RemoveProp answers the
 * removed handle (0 when none).  A window's properties go with it. */
WIN16_API BOOL SetProp(HWND hwnd, const char *name, HANDLE data);
WIN16_API HANDLE GetProp(HWND hwnd, const char *name);
WIN16_API HANDLE RemoveProp(HWND hwnd, const char *name);

/* ---- Visibility, state and position ---- */

/* WS_VISIBLE on the window and every ancestor. */
WIN16_API BOOL IsWindowVisible(HWND hwnd);
/* Sends WM_SHOWWINDOW, then shows or hides through SetWindowPos;
 * SW_SHOWNA and SW_SHOWNOACTIVATE show without activating.  Answers whether
 * the window was visible before. */
WIN16_API BOOL ShowWindow(HWND hwnd, INT16 command);
/* Sends WM_ENABLE when the state changes; a window that loses its enabled
 * state loses the focus and the capture.  Answers whether it was disabled. */
WIN16_API BOOL EnableWindow(HWND hwnd, BOOL enable);
WIN16_API BOOL IsWindowEnabled(HWND hwnd);

WIN16_API BOOL SetWindowPos(HWND hwnd, HWND insertAfter, INT16 x, INT16 y, INT16 width,
                            INT16 height, UINT flags);
WIN16_API BOOL MoveWindow(HWND hwnd, INT16 x, INT16 y, INT16 width, INT16 height, BOOL repaint);
WIN16_API BOOL BringWindowToTop(HWND hwnd);

/* A top-level window's menu (0: none).  SetMenu changes the menu bar's
 * place in the frame at once (as SWP_FRAMECHANGED); FALSE for a child or a
 * bad handle.  The menus themselves belong to the menu module. */
WIN16_API BOOL SetMenu(HWND hwnd, HMENU menu);
WIN16_API HMENU GetMenu(HWND hwnd);

/* Grows a client rectangle into the window rectangle the style's frame,
 * caption and (with `menu`, for a window that is not a child) menu bar need,
 * by the metrics above; scroll bars are not counted. */
WIN16_API void AdjustWindowRect(RECT *rect, DWORD style, BOOL menu);
WIN16_API void AdjustWindowRectEx(RECT *rect, DWORD style, BOOL menu, DWORD exStyle);

/* The window rectangle in screen coordinates; the client rectangle from
 * (0, 0).  Both empty for a bad handle. */
WIN16_API void GetWindowRect(HWND hwnd, RECT *rect);
WIN16_API void GetClientRect(HWND hwnd, RECT *rect);
WIN16_API void ClientToScreen(HWND hwnd, POINT *point);
WIN16_API void ScreenToClient(HWND hwnd, POINT *point);
/* Converts points from one window's client coordinates to another's (0:
 * the screen). */
WIN16_API void MapWindowPoints(HWND from, HWND to, POINT *points, UINT count);

/* The deepest visible window under a screen point: top-level windows in Z
 * order, then the children whose window rectangle holds the point,
 * skipping hidden and disabled children.  A disabled top-level window is
 * answered (its input is then dropped).  0 off the display. */
WIN16_API HWND WindowFromPoint(POINT point);
/* The child of `parent` (visible or not) under a point of its client area,
 * `parent` itself when none, 0 outside it. */
WIN16_API HWND ChildWindowFromPoint(HWND parent, POINT point);

/* ---- Messages ---- */

/* Calls the window's procedure at once; 0 for a handle that is not a window. */
WIN16_API LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

/* The default procedure: WM_NCCREATE TRUE; WM_SETTEXT, WM_GETTEXT,
 * WM_GETTEXTLENGTH on the window's text; WM_WINDOWPOSCHANGED as above;
 * WM_CLOSE destroys; WM_PAINT validates through BeginPaint and EndPaint;
 * WM_ERASEBKGND fills with the class brush (TRUE) or answers 0 without one;
 * WM_NCPAINT draws the frame and caption; WM_NCHITTEST the area of the
 * point; WM_SETCURSOR asks a child's parent first, then sets the class
 * cursor in the client area (TRUE) or the arrow elsewhere; WM_ACTIVATE
 * gives the focus to a window made active; WM_NCACTIVATE TRUE; WM_CTLCOLOR
 * the window colour's brush; everything else 0. */
WIN16_API LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

/* ---- Win16 packing of the control messages ---- */

/* WM_COMMAND: wParam the id, lParam the control in the low word and the
 * notification in the high word (0 for a menu, 1 for an accelerator). */
static inline LPARAM w16_PackCommand(HWND control, UINT notification) {
  return MAKELONG(control, notification);
}
static inline HWND w16_CommandControl(LPARAM lParam) { return (HWND)LOWORD(lParam); }
static inline UINT w16_CommandNotification(LPARAM lParam) { return HIWORD(lParam); }
/* WM_HSCROLL, WM_VSCROLL: wParam the code, lParam the thumb position in the
 * low word and the scroll-bar control in the high word (0: the window's own). */
static inline LPARAM w16_PackScroll(INT16 position, HWND control) {
  return MAKELONG(position, control);
}
static inline INT16 w16_ScrollPosition(LPARAM lParam) { return (INT16)LOWORD(lParam); }
static inline HWND w16_ScrollControl(LPARAM lParam) { return (HWND)HIWORD(lParam); }
/* WM_CTLCOLOR: wParam the context, lParam the control in the low word and
 * its CTLCOLOR_ type in the high word. */
#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6
static inline LPARAM w16_PackCtlColor(HWND control, UINT type) { return MAKELONG(control, type); }
static inline HWND w16_CtlColorControl(LPARAM lParam) { return (HWND)LOWORD(lParam); }
static inline UINT w16_CtlColorType(LPARAM lParam) { return HIWORD(lParam); }

/* ---- Global atoms ---- */

/* Atoms of the system's table: a name (case ignored) gets a number from
 * 0xC000 with a use count; "#n" (n below 0xC000) is the integer atom n and
 * is not counted.  0 for an empty or bad name or a full table. */
WIN16_API ATOM GlobalAddAtom(const char *name);
WIN16_API ATOM GlobalFindAtom(const char *name);
/* Lowers the use count, freeing the atom at 0; 0 on success, else the atom. */
WIN16_API ATOM GlobalDeleteAtom(ATOM atom);
WIN16_API UINT GlobalGetAtomName(ATOM atom, char *buffer, INT16 size);

/* ---- For tests ---- */

/* The number of windows alive, the desktop not counted. */
WIN16_API UINT w16_WindowCount(void);


/* ---- Notifications of the newer controls ---- */

/* WM_NOTIFY: a control tells its parent of an event; wParam the control's
 * id, lParam the record, which starts with an NMHDR.  The parent's answer
 * is the message's result (what it means depends on the code). */
#define WM_NOTIFY 0x004E
/* Each field is a 32-bit slot holding the 16-bit value in its low half and
 * 0 in its high half; codes are negative numbers, so a code is compared as
 * (UINT)code with the low half. */
typedef struct NMHDR {
  DWORD hwndFrom;
  DWORD idFrom;
  DWORD code;
} NMHDR;

#endif
