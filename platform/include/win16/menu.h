/*
 * menu.h: menus, the menu bar of a frame and pop-up menus.
 *
 * A menu is a list of items, each a string, an owner-drawn item (its 32-bit
 * data kept for WM_MEASUREITEM and WM_DRAWITEM), a separator, or a pop-up
 * (an item that opens another menu; its id is that menu's handle).  Menu
 * handles are 16-bit and never 0; a destroyed menu's handle is not given
 * out again while others are free.  Calls addressing an item take its
 * position (MF_BYPOSITION) or its command id (MF_BYCOMMAND), which is
 * looked for in the menu and then in its pop-ups, depth first.
 *
 * The menu bar (SetMenu) is laid out left to right in the frame's bar row:
 * a string item is its text's width plus 8 on each side in the menu font
 * (the system font), an owner-drawn one as wide as WM_MEASUREITEM says.
 * Owner-drawn items are measured (ODT_MENU, itemID the command id) when
 * their menu is laid out and drawn (hwndItem the menu handle) through the
 * window that shows the menu.  A pop-up menu opens as a pop-up window
 * under its bar item (or beside its parent item) after WM_INITMENUPOPUP:
 * string items in rows 18 high with 12 pixels for the check mark left of
 * the text and 8 right of it, separators 8 high, owner-drawn items as
 * measured.  A highlighted item sends
 * WM_MENUSELECT (wParam the command id or, for a pop-up item, its menu;
 * lParam the item's flags with MF_HILITE in the low word and the menu
 * holding it in the high word); closing sends WM_MENUSELECT with flags
 * 0xFFFF and menu 0.  A press on a bar item opens its pop-up (or picks
 * it when it opens none); while menus are open their windows hold the
 * mouse capture, a release on an item picks it and a press outside every
 * menu closes them.  A pick closes every open menu and posts WM_COMMAND
 * (wParam the id, lParam 0) to the frame.  Destroying a frame destroys its
 * menu.
 *
 * TrackPopupMenu opens a pop-up menu at a point for its owner window and
 * returns once the user has picked an item or given up, as in Windows.
 * There is no user here: the harness says beforehand which command the
 * next tracked pop-up picks (harness.h), and a track without a pick is
 * given up.  Either way the owner is sent WM_INITMENUPOPUP (wParam the
 * menu, lParam 0) and the menu opens in its window at the point (aligned
 * as TPM_ flags say, moved onto the screen); the pick then opens the
 * pop-ups on the way to the command as a user would (WM_MENUSELECT,
 * WM_INITMENUPOPUP), closes the menus and posts WM_COMMAND (wParam the id,
 * lParam 0) to the owner, which arrives after the call returns.  A track
 * given up (or whose pick is not an enabled command of the menu) closes
 * the menus and posts nothing.  TPM_RIGHTBUTTON changes nothing here.
 *
 * Menu templates (RT_MENU, resource.h) become menus: LoadMenu of a
 * module's resource, LoadMenuIndirect of a template in memory, a menu bar
 * whose pop-ups are pop-up menus.
 */
#ifndef WIN16_MENU_H
#define WIN16_MENU_H

#include "win16/window.h"

#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117

#define MF_INSERT 0x0000
#define MF_CHANGE 0x0080
#define MF_APPEND 0x0100
#define MF_DELETE 0x0200
#define MF_REMOVE 0x1000
#define MF_BYCOMMAND 0x0000
#define MF_BYPOSITION 0x0400
#define MF_SEPARATOR 0x0800
#define MF_ENABLED 0x0000
#define MF_GRAYED 0x0001
#define MF_DISABLED 0x0002
#define MF_UNCHECKED 0x0000
#define MF_CHECKED 0x0008
#define MF_STRING 0x0000
#define MF_BITMAP 0x0004
#define MF_OWNERDRAW 0x0100
#define MF_POPUP 0x0010
#define MF_MENUBARBREAK 0x0020
#define MF_MENUBREAK 0x0040
#define MF_UNHILITE 0x0000
#define MF_HILITE 0x0080
#define MF_MOUSESELECT 0x8000

/* An empty menu bar or pop-up menu; 0 when no handle is free. */
WIN16_API HMENU CreateMenu(void);
WIN16_API HMENU CreatePopupMenu(void);
/* Destroys a menu and the pop-ups its items open; FALSE for a bad handle. */
WIN16_API BOOL DestroyMenu(HMENU menu);
WIN16_API BOOL IsMenu(HMENU menu);

/* Adds an item: `flags` MF_STRING (`item` its text), MF_OWNERDRAW (`item`
 * its 32-bit data, passed as a pointer-sized value), MF_SEPARATOR or
 * MF_POPUP (`id` the pop-up's handle), with the state flags MF_GRAYED,
 * MF_DISABLED and MF_CHECKED.  InsertMenu puts it before the item at
 * `position` (by position or by command; a position past the end, or
 * 0xFFFF, appends); ModifyMenu replaces the item.  FALSE for a bad menu,
 * item or bitmap item (MF_BITMAP is not supported), or a pop-up that is
 * not a menu. */
WIN16_API BOOL AppendMenu(HMENU menu, UINT flags, UINT id, const char *item);
WIN16_API BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT id, const char *item);
WIN16_API BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT id, const char *item);
/* Takes an item out; RemoveMenu leaves its pop-up alive, DeleteMenu
 * destroys it.  FALSE when there is no such item. */
WIN16_API BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
WIN16_API BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);

/* Sets MF_ENABLED, MF_GRAYED or MF_DISABLED; answers the previous one of
 * those, -1 when there is no such item. */
WIN16_API INT16 EnableMenuItem(HMENU menu, UINT id, UINT flags);
/* Sets MF_CHECKED or MF_UNCHECKED; the previous one, -1 when none. */
WIN16_API INT16 CheckMenuItem(HMENU menu, UINT id, UINT flags);
/* The item's flags (a pop-up's item count in the high byte); -1 when none. */
WIN16_API UINT GetMenuState(HMENU menu, UINT id, UINT flags);
/* -1 for a bad menu. */
WIN16_API INT16 GetMenuItemCount(HMENU menu);
/* The command id at a position; -1 for a pop-up, a separator's 0, -1 for
 * none. */
WIN16_API UINT GetMenuItemID(HMENU menu, INT16 position);
/* The pop-up at a position; 0 when the item opens none. */
WIN16_API HMENU GetSubMenu(HMENU menu, INT16 position);
/* The text of a string item, copied as GetWindowText copies; 0 when none. */
WIN16_API INT16 GetMenuString(HMENU menu, UINT id, char *buffer, INT16 size, UINT flags);
/* Redraws a frame's menu bar after its menu changed. */
WIN16_API void DrawMenuBar(HWND hwnd);

#define TPM_LEFTBUTTON 0x0000
#define TPM_RIGHTBUTTON 0x0002
#define TPM_LEFTALIGN 0x0000
#define TPM_CENTERALIGN 0x0004
#define TPM_RIGHTALIGN 0x0008

/* Tracks a pop-up menu at screen point (x, y): TPM_LEFTALIGN puts its left
 * edge there, TPM_CENTERALIGN its middle, TPM_RIGHTALIGN its right edge.
 * `reserved` and `rect` are not used.  TRUE once the track is over, picked
 * or given up; FALSE for a bad menu or owner, or a menu its WM_INITMENUPOPUP
 * destroyed. */
WIN16_API BOOL TrackPopupMenu(HMENU menu, UINT flags, INT16 x, INT16 y, INT16 reserved,
                              HWND owner, const RECT *rect);

/* A menu from a module's RT_MENU resource; 0 when there is none or the
 * template is malformed. */
WIN16_API HMENU LoadMenu(HINSTANCE module, const char *name);
/* A menu from a template in memory; 0 for a malformed one (an item without
 * its end, pop-ups nested deeper than 32). */
WIN16_API HMENU LoadMenuIndirect(const void *menuTemplate);

/* ---- For tests ---- */

/* The number of menus alive. */
WIN16_API UINT w16_MenuCount(void);

/* The command the next tracked pop-up picks (0: it is given up).  Picks
 * queue up, each track taking the oldest. */
WIN16_API void w16_PickNextPopupCommand(UINT id);

/* The tracks so far and what the latest one did. */
typedef struct W16PopupRecord {
  DWORD tracks;     /* the tracks that opened their menu */
  HMENU lastMenu;
  HWND lastOwner;
  POINT lastPoint;  /* the point the track was given */
  UINT lastFlags;
  RECT lastWindow;  /* the screen rectangle its menu opened in */
  UINT lastPicked;  /* the command posted; 0 when given up */
} W16PopupRecord;
WIN16_API W16PopupRecord w16_PopupRecord(void);

#endif
