/*
 * awtmenu.h: Java menu bars, menus and menu items as Windows menus, and
 * what a frame peer calls for the menu messages its window gets.
 *
 * A menu bar and each menu have a native object (NativeMenuBar,
 * NativeMenu) whose address the Java peer keeps in its second field; an
 * item has none: its peer's second field is its command id (0: none).
 * The bar owns the command table (id - 1 -> item peer), so a command that
 * reaches the frame becomes an action event of the right item.  Ids come
 * from the bar, start at 1 and are never reused; a command for an id that
 * has no entry posts nothing.  While the shell's multilingual functions
 * are available the items are owner-drawn and each label a menu label (a
 * compound string that knows the menu it was made for); otherwise labels
 * are 8-bit text.  A menu's item count, child list and kept labels, and
 * the bar's command table, change under the VM monitor keyed by the native
 * object's address.
 */
#ifndef BEANUI16_AWTMENU_H
#define BEANUI16_AWTMENU_H

#include "basert16/prtypes.h"
#include "beanvm16/jvstring.h"
#include "beanvm16/jvtypes.h"
#include "win16/controls.h"
#include "win16/menu.h"

class NativeMenuBar;

PR_BEGIN_EXTERN_C

/* The frame peer's side.  The native bar of a Java WMenuBarPeer (null for
 * a null peer or one without it), its menu handle for SetMenu (0 for
 * null), and the frame's WM_COMMAND for a menu or accelerator id: posts
 * the item's action, answers 1 (0 for a null bar). */
PR_PUBLIC_API(NativeMenuBar *) AwtMenuBarOfPeer(HObject *menuBarPeer);
PR_PUBLIC_API(HMENU) AwtMenuBarHandle(NativeMenuBar *bar);
PR_PUBLIC_API(int16) AwtMenuBarCommand(NativeMenuBar *bar, UINT id);

/* WM_MEASUREITEM and WM_DRAWITEM of an owner-drawn menu item (the item's
 * data a menu label), for the window that shows the menu: 1 when handled,
 * 0 when the item has no label or there is no menu font. */
PR_PUBLIC_API(int16) AwtMeasureMenuItem(WPARAM wParam, MEASUREITEMSTRUCT *item);
PR_PUBLIC_API(int16) AwtDrawMenuItem(WPARAM wParam, const DRAWITEMSTRUCT *item);

/* Natives (receiver first); each does nothing (false) when a native object
 * it needs is missing. */
PR_PUBLIC_API(void) basis_awt_windows_WMenuBarPeer_create(HObject *self, HObject *framePeer);
PR_PUBLIC_API(void) basis_awt_windows_WMenuBarPeer_dispose(HObject *self);
PR_PUBLIC_API(void) basis_awt_windows_WMenuPeer_createMenu(HObject *self, HObject *menuBarPeer,
                                                         Hjava_lang_String *label, bool16 enabled);
PR_PUBLIC_API(void) basis_awt_windows_WMenuPeer_createSubMenu(HObject *self, HObject *parentMenuPeer,
                                                            Hjava_lang_String *label, bool16 enabled);
PR_PUBLIC_API(void) basis_awt_windows_WMenuPeer_pEnable(HObject *self, bool16 enabled);
PR_PUBLIC_API(void) basis_awt_windows_WMenuPeer_pSetLabel(HObject *self, Hjava_lang_String *label);
PR_PUBLIC_API(void) basis_awt_windows_WMenuPeer_dispose(HObject *self);
PR_PUBLIC_API(void) basis_awt_windows_WMenuItemPeer_create(HObject *self, HObject *parentMenuPeer,
                                                         Hjava_lang_String *label, bool16 enabled);
PR_PUBLIC_API(void) basis_awt_windows_WMenuItemPeer_pEnable(HObject *self, HObject *parentMenuPeer, bool16 enabled);
PR_PUBLIC_API(void) basis_awt_windows_WMenuItemPeer_pSetLabel(HObject *self, HObject *parentMenuPeer,
                                                            Hjava_lang_String *label);
PR_PUBLIC_API(void) basis_awt_windows_WMenuItemPeer_pDispose(HObject *self, HObject *parentMenuPeer);
PR_PUBLIC_API(void) basis_awt_windows_WCheckboxMenuItemPeer_create(HObject *self, HObject *parentMenuPeer,
                                                                 Hjava_lang_String *label, bool16 enabled,
                                                                 bool16 state);
PR_PUBLIC_API(bool16) basis_awt_windows_WCheckboxMenuItemPeer_getState(HObject *self, HObject *parentMenuPeer);
PR_PUBLIC_API(void) basis_awt_windows_WCheckboxMenuItemPeer_pSetState(HObject *self, HObject *parentMenuPeer,
                                                                    bool16 state);

PR_END_EXTERN_C

#endif
