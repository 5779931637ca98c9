/*
 * controls.h: the standard controls (EDIT, BUTTON, LISTBOX, COMBOBOX,
 * SCROLLBAR, STATIC) and the scroll bars of windows.
 *
 * The controls are system classes of the stand-in (registered with
 * instance 0, so every instance handle creates them) that behave as
 * Windows 3.1's did at the Win16 message numbers of ctlmsg.tbl.  Every
 * control paints with what its parent answers to WM_CTLCOLOR (wParam the
 * control's context, lParam the control and its CTLCOLOR_ type): the brush
 * fills the control's background and the text and background colours the
 * parent set on the context draw its text.  A parent that answers 0 gets
 * DefWindowProc's answer.  Every control answers WM_SETFONT (wParam the
 * font, 0 for the system font; lParam non-zero redraws), WM_GETFONT,
 * WM_SETTEXT, WM_GETTEXT and WM_GETTEXTLENGTH, and WM_GETDLGCODE (dialog.h)
 * for the dialog keyboard: EDIT wants characters and arrows and has a
 * selection (a multi-line one every key but Tab, Escape and, without
 * ES_WANTRETURN, Enter); BUTTON is a button (push buttons plain or the
 * default, radio buttons as such; a group box a static); LISTBOX and
 * COMBOBOX want arrows and characters (a dropped combo box every key);
 * SCROLLBAR wants arrows; STATIC is a static.
 *
 * Notifications go to the parent as WM_COMMAND (wParam the control's id,
 * lParam the control in the low word and the code in the high word), only
 * for what the user does: a control changed by a message tells nobody.
 * Owner-drawn controls ask their parent with WM_MEASUREITEM when they are
 * made, draw through WM_DRAWITEM and report removed items with
 * WM_DELETEITEM (on deletion and when the control is destroyed).
 *
 * Mouse presses capture the mouse until the release, as USER's controls
 * did; nothing runs a modal loop, so a test drives every step.  Holding a
 * scroll-bar arrow or page area repeats its code on the driven clock: the
 * first repeat W16_SCROLL_DELAY ms after the press, then one every
 * W16_SCROLL_REPEAT ms while the button stays down on that part (a page
 * area stops once the thumb reaches the cursor).  A bar pressed while
 * another window holds the capture (a dropped combo box list) gives it
 * back at the release.
 */
#ifndef WIN16_CONTROLS_H
#define WIN16_CONTROLS_H

#include "win16/window.h"

/* ---- The control messages (ctlmsg.tbl) ---- */

enum {
#define W16_CONTROL_MESSAGE(name, number, control) name = number,
#include "win16/ctlmsg.tbl"
#undef W16_CONTROL_MESSAGE
};

/* The name of a control message of a class ("EDIT" ...), as the table
 * spells it; null for a number the class does not have. */
WIN16_API const char *w16_ControlMessageName(const char *className, UINT message);

#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031

/* ---- EDIT ---- */

#define ES_LEFT 0x0000L
#define ES_MULTILINE 0x0004L
#define ES_UPPERCASE 0x0008L
#define ES_LOWERCASE 0x0010L
#define ES_PASSWORD 0x0020L
#define ES_AUTOVSCROLL 0x0040L
#define ES_AUTOHSCROLL 0x0080L
#define ES_NOHIDESEL 0x0100L
#define ES_READONLY 0x0800L
#define ES_WANTRETURN 0x1000L

#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_ERRSPACE 0x0500
#define EN_MAXTEXT 0x0501
#define EN_HSCROLL 0x0601
#define EN_VSCROLL 0x0602

/* ---- BUTTON ---- */

#define BS_PUSHBUTTON 0x00L
#define BS_DEFPUSHBUTTON 0x01L
#define BS_CHECKBOX 0x02L
#define BS_AUTOCHECKBOX 0x03L
#define BS_RADIOBUTTON 0x04L
#define BS_GROUPBOX 0x07L
#define BS_AUTORADIOBUTTON 0x09L
#define BS_OWNERDRAW 0x0BL
#define BS_LEFTTEXT 0x20L

#define BN_CLICKED 0
#define BN_DOUBLECLICKED 5

/* BM_GETSTATE: the check in the low two bits, pressed and focused. */
#define BST_PUSHED 0x0004
#define BST_FOCUS 0x0008

/* ---- LISTBOX ---- */

#define LBS_NOTIFY 0x0001L
#define LBS_SORT 0x0002L
#define LBS_MULTIPLESEL 0x0008L
#define LBS_OWNERDRAWFIXED 0x0010L
#define LBS_HASSTRINGS 0x0040L
#define LBS_NOINTEGRALHEIGHT 0x0100L

#define LB_OKAY 0
#define LB_ERR (-1)
#define LB_ERRSPACE (-2)

#define LBN_ERRSPACE (-2)
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define LBN_SETFOCUS 4
#define LBN_KILLFOCUS 5

/* ---- COMBOBOX (the drop-down list form) ---- */

#define CBS_SIMPLE 0x0001L
#define CBS_DROPDOWN 0x0002L
#define CBS_DROPDOWNLIST 0x0003L
#define CBS_OWNERDRAWFIXED 0x0010L
#define CBS_SORT 0x0100L
#define CBS_HASSTRINGS 0x0200L

#define CB_OKAY 0
#define CB_ERR (-1)
#define CB_ERRSPACE (-2)

#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8

/* ---- Owner drawing ---- */

#define ODT_MENU 1
#define ODT_LISTBOX 2
#define ODT_COMBOBOX 3
#define ODT_BUTTON 4

#define ODA_DRAWENTIRE 0x0001
#define ODA_SELECT 0x0002
#define ODA_FOCUS 0x0004

#define ODS_SELECTED 0x0001
#define ODS_GRAYED 0x0002
#define ODS_DISABLED 0x0004
#define ODS_CHECKED 0x0008
#define ODS_FOCUS 0x0010

/* What WM_DRAWITEM points at in lParam (wParam the control's id, 0 for a
 * menu).  For a menu item hwndItem is the menu's handle; itemID is 0xFFFF
 * for a combo box's selection field showing no item. */
typedef struct DRAWITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemAction;
  UINT itemState;
  HWND hwndItem;
  HDC hDC;
  RECT rcItem;
  DWORD itemData;
} DRAWITEMSTRUCT;

/* What WM_MEASUREITEM points at: the receiver sets the width (menus) and
 * height.  itemID 0xFFFF asks a combo box's selection field height. */
typedef struct MEASUREITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemWidth;
  UINT itemHeight;
  DWORD itemData;
} MEASUREITEMSTRUCT;

/* What WM_DELETEITEM points at: an item of an owner-drawn list or combo
 * box leaving it. */
typedef struct DELETEITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  HWND hwndItem;
  DWORD itemData;
} DELETEITEMSTRUCT;

/* ---- STATIC ----
 *
 * Text (SS_LEFT, SS_CENTER, SS_RIGHT: lines broken between words as
 * DrawText's DT_WORDBREAK breaks them; SS_LEFTNOWORDWRAP only at its line
 * ends; SS_SIMPLE one line) drawn from the top in the font WM_SETFONT gave
 * (the system font by default), over the brush of the parent's
 * WM_CTLCOLOR(CTLCOLOR_STATIC) answer, in its colours (COLOR_GRAYTEXT when
 * disabled); "&" marks a mnemonic unless SS_NOPREFIX.  SS_ICON: the text
 * names an icon resource of the control's instance, loaded when it is made
 * (and freed with it), drawn at the top left over the same brush; the
 * control takes the icon's size (32 x 32); STM_SETICON puts another in its
 * place (the caller's, never freed here) and answers the one before,
 * STM_GETICON answers it.  Rectangles fill the client area and frames draw
 * a line of one pixel inside its edge, leaving the inside as it was, in
 * the colour of window frames (SS_BLACKRECT, SS_BLACKFRAME), of the screen
 * background (SS_GRAYRECT, SS_GRAYFRAME) or of window backgrounds
 * (SS_WHITERECT, SS_WHITEFRAME), with no WM_CTLCOLOR.  A static takes no
 * input: presses pass through it (HTTRANSPARENT).
 */

#define SS_LEFT 0x00L
#define SS_CENTER 0x01L
#define SS_RIGHT 0x02L
#define SS_ICON 0x03L
#define SS_BLACKRECT 0x04L
#define SS_GRAYRECT 0x05L
#define SS_WHITERECT 0x06L
#define SS_BLACKFRAME 0x07L
#define SS_GRAYFRAME 0x08L
#define SS_WHITEFRAME 0x09L
#define SS_SIMPLE 0x0BL
#define SS_LEFTNOWORDWRAP 0x0CL
#define SS_NOPREFIX 0x80L

/* ---- Scroll bars ---- */

#define SBS_HORZ 0x0000L
#define SBS_VERT 0x0001L

#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2

#define SB_LINEUP 0
#define SB_LINEDOWN 1
#define SB_PAGEUP 2
#define SB_PAGEDOWN 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_BOTTOM 7
#define SB_ENDSCROLL 8
#define SB_LINELEFT SB_LINEUP
#define SB_LINERIGHT SB_LINEDOWN
#define SB_PAGELEFT SB_PAGEUP
#define SB_PAGERIGHT SB_PAGEDOWN

#define W16_SCROLL_DELAY 400
#define W16_SCROLL_REPEAT 100

/* A scroll bar's range and thumb: `bar` SB_HORZ or SB_VERT for a window's
 * own bars (0 to 100 at first), SB_CTL for a SCROLLBAR control (0 to 0 at
 * first).  The thumb stays inside the range and moves only by SetScrollPos
 * (or a range that no longer holds it).  SetScrollPos answers the previous
 * position; both answer 0 for a bad handle or bar.  `redraw` repaints the
 * bar. */
WIN16_API INT16 SetScrollPos(HWND hwnd, INT16 bar, INT16 position, BOOL redraw);
WIN16_API INT16 GetScrollPos(HWND hwnd, INT16 bar);
WIN16_API void SetScrollRange(HWND hwnd, INT16 bar, INT16 minimum, INT16 maximum, BOOL redraw);
WIN16_API void GetScrollRange(HWND hwnd, INT16 bar, INT16 *minimum, INT16 *maximum);

#endif
