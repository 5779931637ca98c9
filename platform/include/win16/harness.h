/*
 * harness.h: what tests of windows use to drive the stand-in as a user
 * would and to read what it shows.
 *
 * A test starts with w16h_Begin (a display and a driven clock at tick 0
 * that does not skip idle time), injects input, advances the clock, pumps
 * the queue and reads pixels, PNG files, the cursor and the live counts.
 * Points of the input calls are screen points; pixels of a window are read
 * in its client coordinates from the screen, so a covered part shows what
 * covers it.
 */
#ifndef WIN16_HARNESS_H
#define WIN16_HARNESS_H

#include "win16/gdi.h"
#include "win16/input.h"
#include "win16/keyboard.h"
#include "win16/message.h"

/* Sets the default display at a depth (24, 8 or 4) and drives the clock
 * from tick 0; FALSE for a depth the display refuses. */
WIN16_API BOOL w16h_Begin(BYTE bitsPixel);

/* Input. */
WIN16_API void w16h_Move(INT16 x, INT16 y);
WIN16_API void w16h_Press(UINT button);
WIN16_API void w16h_Release(UINT button);
/* Moves to the point, presses and releases. */
WIN16_API void w16h_Click(INT16 x, INT16 y, UINT button);
/* Presses and releases a key (extended for the keys of the grey block). */
WIN16_API void w16h_Key(UINT vk, BOOL extended);
WIN16_API void w16h_KeyDown(UINT vk, BOOL extended);
WIN16_API void w16h_KeyUp(UINT vk, BOOL extended);
WIN16_API void w16h_Type(const char *text);

/* Moves the driven clock on. */
WIN16_API void w16h_Advance(DWORD millis);

/* Translates and dispatches every message that is ready now (posted
 * messages, paint, due timers), never moving the clock; the number
 * dispatched.  A queue that is still busy after 100000 messages (a window
 * that never validates its update region, a message that posts itself)
 * stops the pump with a message on the standard error. */
WIN16_API DWORD w16h_Pump(void);

/* The colour (0xRRGGBB) of a client point of a window as the screen shows
 * it; W16_NO_PIXEL off the screen or for a bad handle. */
WIN16_API DWORD w16h_WindowPixel(HWND hwnd, INT16 x, INT16 y);
/* Writes the window's rectangle (0: the whole screen) as a PNG file. */
WIN16_API BOOL w16h_SaveWindowPNG(HWND hwnd, const char *path);

/* Moves the cursor to a screen point and answers the name of the cursor
 * then shown (input.h: a standard one's or a module's), or "" for none. */
WIN16_API const char *w16h_CursorAt(INT16 x, INT16 y);

/* ---- Controls and menus ---- */

/* A control's state as its own messages report it, one line of text: the
 * class, then for EDIT `text "..." sel A,B`, BUTTON `check C state S`,
 * LISTBOX `count N cur C top T sel I,J,...` (the selected items of a
 * multiple-selection list), COMBOBOX `count N cur C dropped D`, SCROLLBAR
 * `pos P range A,B`, STATIC `text "..."` (an SS_ICON one `icon NAME`, the
 * name w16_CursorName gives, or `icon 0` without one); the characters
 * copied as GetWindowText copies, 0 for a window that is not a standard
 * control. */
WIN16_API INT16 w16h_ControlState(HWND hwnd, char *buffer, INT16 size);

/* The screen point at the middle of a part (SB_LINEUP, SB_PAGEUP,
 * SB_THUMBTRACK for the thumb, SB_PAGEDOWN, SB_LINEDOWN) of a scroll bar:
 * `bar` SB_CTL for a SCROLLBAR control, SB_HORZ or SB_VERT for a window's
 * own; FALSE when the bar or the part is not there. */
WIN16_API BOOL w16h_ScrollPartPoint(HWND hwnd, INT16 bar, UINT part, POINT *screen);
/* Moves the cursor onto the part and presses the left button, which stays
 * down until w16h_Release; FALSE (nothing done) when the part is not there. */
WIN16_API BOOL w16h_PressScrollBar(HWND hwnd, INT16 bar, UINT part);

/* A menu's items: each item's text (a string item's), flags
 * (GetMenuState's), id (the pop-up's handle for a pop-up), owner-drawn data
 * and pop-up; answers the number of items (-1 for a bad menu) and fills at
 * most `max` records. */
typedef struct W16MenuItem {
  char text[64];
  UINT flags;
  UINT id;
  DWORD data;
  HMENU popup;
} W16MenuItem;
WIN16_API INT16 w16h_MenuItems(HMENU menu, W16MenuItem *items, INT16 max);

/* Opens the menus along a path of positions from the frame's bar, as a user
 * would (WM_INITMENU, then each item highlighted with WM_MENUSELECT and each
 * pop-up opened after WM_INITMENUPOPUP), and picks the last item: the menus
 * close and WM_COMMAND (the id, lParam 0) is posted to the frame.  FALSE,
 * with everything closed and nothing posted, for a bad position, a
 * disabled, grayed or separator item, or a path that ends on a pop-up or
 * passes a command. */
WIN16_API BOOL w16h_PickMenuPath(HWND frame, const UINT *positions, UINT count);
/* Picks the item with a command id by the path leading to it. */
WIN16_API BOOL w16h_PickMenuCommand(HWND frame, UINT id);
/* Opens the path as above and leaves the menus open with the last item
 * highlighted, for a look at their pixels; w16h_CloseMenus closes them. */
WIN16_API BOOL w16h_OpenMenuPath(HWND frame, const UINT *positions, UINT count);
WIN16_API void w16h_CloseMenus(void);
/* The pop-up window showing an open menu, 0 when it is not open. */
WIN16_API HWND w16h_MenuWindow(HMENU menu);
/* The command the next TrackPopupMenu picks, 0 to give it up (menu.h);
 * calls queue, one per track. */
WIN16_API void w16h_PickNextPopupCommand(UINT id);

/* ---- Dialogs (dialog.h) ----
 *
 * The dialog driver stands in for the user of dialogs, as msgbox.h's
 * answerer does for message boxes.  Each dialog is reported when it is
 * first shown (after WM_INITDIALOG): to the driver installed, which
 * answers by queueing steps for it, and to the record of dialogs shown.
 * The steps run one at a time whenever the program waits for a message and
 * nothing is ready (message.h), each after the messages of the one before:
 * the steps of the innermost running modal dialog only, or when no modal
 * loop runs those of the modeless dialogs in the order they were queued.  A
 * modal dialog with nothing left to do presses its default button
 * (dialog.h).  A step that cannot be taken is left out with a message on
 * the standard error.
 */

/* One control of a reported dialog (a child, in the dialog's order). */
typedef struct W16DialogControl {
  INT16 id;
  const char *className; /* as registered: "BUTTON", "EDIT" ... */
  const char *text;
  DWORD style;
  BOOL enabled;          /* no WS_DISABLED */
  BOOL visible;          /* WS_VISIBLE of its own */
  RECT rect;             /* pixels, in the dialog's client coordinates */
} W16DialogControl;

/* What a driver is told of a dialog shown; valid during the call. */
typedef struct W16DialogReport {
  HWND dialog;
  WORD templateId;          /* 0 for a named template or one in memory */
  const char *templateName; /* "" for an id or a template in memory */
  const char *caption;
  BOOL modal;
  RECT rect;                /* the dialog's window on the screen */
  UINT controlCount;
  const W16DialogControl *controls;
} W16DialogReport;

typedef void (*W16DialogDriver)(const W16DialogReport *report, void *closure);

/* Installs the driver (null: none); returns the previous one. */
WIN16_API W16DialogDriver w16h_SetDialogDriver(W16DialogDriver driver, void *closure);
/* The driver installed, and its closure into *closure (unless null): what
 * one who installs a driver for a while puts back after. */
WIN16_API W16DialogDriver w16h_DialogDriver(void **closure);

/* Steps for a dialog, queued after its others; FALSE (nothing queued) for
 * a window the dialog manager did not make.  SetText sets a control's text
 * (SetDlgItemText); Press presses a button as the keyboard does (the focus
 * moves to it the dialog's way, then the space bar goes down and up), or,
 * for an id no control has, sends the dialog WM_COMMAND(id, BN_CLICKED)
 * as Enter and Escape do (a hidden or disabled control, or one that is no
 * button, is not pressed); Click presses and releases the left mouse
 * button at the middle of the control; Key presses and releases a key with
 * the modifiers held (W16H_SHIFT, W16H_CONTROL, W16H_ALT); End calls
 * EndDialog; SavePNG writes the dialog's window as a PNG file
 * (w16h_SaveWindowPNG), once what was to be painted is. */
#define W16H_SHIFT 0x01
#define W16H_CONTROL 0x02
#define W16H_ALT 0x04
WIN16_API BOOL w16h_DialogSetText(HWND dialog, INT16 id, const char *text);
WIN16_API BOOL w16h_DialogPress(HWND dialog, INT16 id);
WIN16_API BOOL w16h_DialogClick(HWND dialog, INT16 id);
WIN16_API BOOL w16h_DialogKey(HWND dialog, UINT vk, UINT modifiers);
WIN16_API BOOL w16h_DialogEnd(HWND dialog, INT16 result);
WIN16_API BOOL w16h_DialogSavePNG(HWND dialog, const char *path);
/* A step that calls the function with the dialog and the closure, for a
 * user's act no other step stands for; FALSE as above and for a null
 * function. */
typedef void (*W16DialogCallback)(HWND dialog, void *closure);
WIN16_API BOOL w16h_DialogCall(HWND dialog, W16DialogCallback call, void *closure);

/* The answer of the next dialog of a template id to be shown: a Press of
 * the control (a button's id, or IDOK, IDCANCEL ... for the command), after
 * whatever the driver queued.  Answers queue, one per dialog shown. */
WIN16_API void w16h_AnswerDialog(WORD templateId, INT16 control);

/* The dialogs shown so far, as message boxes are recorded; the texts stay
 * valid until the next dialog is shown. */
typedef struct W16DialogRecord {
  DWORD shown;
  HWND lastDialog;
  WORD lastTemplateId;
  const char *lastTemplateName; /* "" before the first */
  const char *lastCaption;
} W16DialogRecord;
WIN16_API W16DialogRecord w16h_DialogRecord(void);

/* The dialog shown `index`-th (from 0), with its caption when shown and
 * its result once it ended (a modal one's DialogBox answer, a modeless
 * one's EndDialog result); FALSE past the last. */
typedef struct W16ShownDialog {
  HWND dialog;
  WORD templateId;
  const char *templateName;
  const char *caption;
  BOOL modal;
  BOOL ended;
  INT16 result;
} W16ShownDialog;
WIN16_API BOOL w16h_ShownDialog(DWORD index, W16ShownDialog *shown);

/* Live counts: windows (the desktop not counted), menus, timers, multimedia
 * timer events, open wave output handles (mmwave.h), GDI objects, icons
 * and cursors made from modules. */
WIN16_API UINT w16h_LiveWindows(void);
WIN16_API UINT w16h_LiveMenus(void);
WIN16_API UINT w16h_LiveTimers(void);
WIN16_API UINT w16h_LiveMmTimers(void);
WIN16_API UINT w16h_LiveWaveDevices(void);
WIN16_API DWORD w16h_LiveGdiObjects(void);
WIN16_API UINT w16h_LiveIcons(void);

#endif
