/*
 * cvtree.h: CVTreeView, the category tree of the preference frame.
 *
 * Windows 3.1 has no tree control, so OPTSHEET carries this one.  It
 * answers the tree-view messages the frame sends with the published
 * numbers, notification codes, flags and records, so the frame is written
 * as against the standard control: items with a text and a 32-bit
 * parameter inserted first or last under a parent, expand and collapse,
 * selection the parent may veto, item rectangles, hit testing,
 * ensure-visible, a vertical scroll bar, buttons, dotted lines and labels.
 * Items are never deleted singly and their texts never change.
 *
 * Invariants: items and the control record live in the local heap; an
 * item handle is its local handle, and the control answers only handles of
 * its own items (others give FALSE or null); every item not hidden by a
 * collapsed ancestor carries its 1-based row number over the shown items,
 * and the visible count is the last of them.
 */
#ifndef OPTSHEET_CVTREE_H
#define OPTSHEET_CVTREE_H

#include "win16/window.h"

#define CVTREE_CLASS "CVTreeView"

/* Styles of the tree (the low bits of the window style). */
#define TVS_HASBUTTONS 0x0001L
#define TVS_HASLINES 0x0002L
#define TVS_LINESATROOT 0x0004L
#define TVS_SHOWSELALWAYS 0x0020L

/* Messages. */
#define TV_FIRST 0x1100
#define TVM_INSERTITEM (TV_FIRST + 0)
#define TVM_EXPAND (TV_FIRST + 2)
#define TVM_GETITEMRECT (TV_FIRST + 4)
#define TVM_GETNEXTITEM (TV_FIRST + 10)
#define TVM_SELECTITEM (TV_FIRST + 11)
#define TVM_GETITEM (TV_FIRST + 12)
#define TVM_GETVISIBLECOUNT (TV_FIRST + 16)
#define TVM_HITTEST (TV_FIRST + 17)
#define TVM_ENSUREVISIBLE (TV_FIRST + 20)

/* TVM_EXPAND's actions, and the action of the expansion notifications. */
#define TVE_COLLAPSE 0x0001
#define TVE_EXPAND 0x0002
#define TVE_TOGGLE 0x0003

/* TVM_SELECTITEM's codes, and TVM_GETNEXTITEM's: the first item at the
 * top, the item after one among its siblings, its parent, its first
 * child, the selection (lParam unused for the first and the last). */
#define TVGN_ROOT 0x0000
#define TVGN_NEXT 0x0001
#define TVGN_PARENT 0x0003
#define TVGN_CHILD 0x0004
#define TVGN_FIRSTVISIBLE 0x0005
#define TVGN_CARET 0x0009

/* The cause in the selection notifications. */
#define TVC_UNKNOWN 0x0000
#define TVC_BYMOUSE 0x0001
#define TVC_BYKEYBOARD 0x0002

/* Where TVM_HITTEST found the point. */
#define TVHT_NOWHERE 0x0001
#define TVHT_ONITEMLABEL 0x0004
#define TVHT_ONITEMINDENT 0x0008
#define TVHT_ONITEMBUTTON 0x0010
#define TVHT_ONITEMRIGHT 0x0020
#define TVHT_ABOVE 0x0100
#define TVHT_BELOW 0x0200
#define TVHT_TORIGHT 0x0400
#define TVHT_TOLEFT 0x0800

/* Notification codes (WM_NOTIFY). */
#define NM_CLICK (-2)
#define NM_DBLCLK (-3)
#define NM_RETURN (-4)
#define NM_SETFOCUS (-7)
#define NM_KILLFOCUS (-8)
#define TVN_SELCHANGING (-401)
#define TVN_SELCHANGED (-402)
#define TVN_ITEMEXPANDING (-405)
#define TVN_ITEMEXPANDED (-406)
#define TVN_KEYDOWN (-412)

/* TV_ITEM's mask bits and state bits as the notifications fill them. */
#define TVIF_TEXT 0x0001
#define TVIF_STATE 0x0008
#define TVIF_HANDLE 0x0010
#define TVIF_PARAM 0x0004
#define TVIS_SELECTED 0x0002
#define TVIS_EXPANDED 0x0020

typedef DWORD HTREEITEM;
#define TVI_ROOT ((HTREEITEM)0xFFFF0000UL)
#define TVI_FIRST ((HTREEITEM)0xFFFF0001UL)
#define TVI_LAST ((HTREEITEM)0xFFFF0002UL)

/* The records are laid out without padding, as the 16-bit control's. */
#pragma pack(push, 1)
typedef struct TV_ITEM {
  UINT mask;
  HTREEITEM hItem;
  UINT state;
  UINT stateMask;
  char *pszText;
  INT16 cchTextMax;
  INT16 iImage;
  INT16 iSelectedImage;
  INT16 cChildren;
  LPARAM lParam;
} TV_ITEM;

typedef struct TV_INSERTSTRUCT {
  HTREEITEM hParent;
  HTREEITEM hInsertAfter;
  TV_ITEM item;
} TV_INSERTSTRUCT;

typedef struct TV_HITTESTINFO {
  POINT pt;
  UINT flags;
  HTREEITEM hItem;
} TV_HITTESTINFO;

typedef struct NM_TREEVIEW {
  NMHDR hdr;
  UINT action;
  TV_ITEM itemOld;
  TV_ITEM itemNew;
  POINT ptDrag;
} NM_TREEVIEW;

typedef struct TV_KEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  DWORD flags;
} TV_KEYDOWN;
#pragma pack(pop)

static_assert(sizeof(TV_ITEM) == 26, "TV_ITEM is laid out as the 16-bit control's");
static_assert(sizeof(TV_HITTESTINFO) == 10, "TV_HITTESTINFO is laid out as the 16-bit control's");

/* Registers the class for the module `instance` (CS_DBLCLKS, the control
 * record in 4 bytes of window data, the arrow cursor, the window colour);
 * its atom, or 0.  CVTreeUnregister removes it. */
extern "C" ATOM CVTreeRegister(HINSTANCE instance);
extern "C" BOOL CVTreeUnregister(HINSTANCE instance);

#endif
