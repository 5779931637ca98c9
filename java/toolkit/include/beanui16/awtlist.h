/*
 * awtlist.h: the natives of the list, choice and scrollbar peers
 * (basis.awt.windows.WListPeer, WChoicePeer, WScrollbarPeer).
 *
 * A list is a LISTBOX, a choice a drop-down COMBOBOX list, a scrollbar a
 * SCROLLBAR control, each the window of its native peer.  While the
 * shell's multilingual functions are available the list and the choice
 * are owner-drawn and every item's data is a compound string of its text,
 * which lives exactly as long as the item: the owner-drawn items' parent
 * frees it when the control reports the item gone.  Every native does
 * nothing (false) for a null receiver or one without its native half.
 */
#ifndef BEANUI16_AWTLIST_H
#define BEANUI16_AWTLIST_H

#include "basert16/prtypes.h"
#include "beanvm16/jvstring.h"
#include "beanvm16/jvtypes.h"

PR_BEGIN_EXTERN_C

PR_PUBLIC_API(void) basis_awt_windows_WListPeer_create(HObject *self, HObject *parent);
/* Recreates the control in the other mode, keeping the items and the first
 * selected one; nothing when the mode is the one it has. */
PR_PUBLIC_API(void) basis_awt_windows_WListPeer_setMultipleSelections(HObject *self, bool16 multiple);
PR_PUBLIC_API(void) basis_awt_windows_WListPeer_addItem(HObject *self, Hjava_lang_String *item, int32 index);
PR_PUBLIC_API(void) basis_awt_windows_WListPeer_delItems(HObject *self, int32 start, int32 end);
PR_PUBLIC_API(void) basis_awt_windows_WListPeer_select(HObject *self, int32 index);
PR_PUBLIC_API(void) basis_awt_windows_WListPeer_deselect(HObject *self, int32 index);
PR_PUBLIC_API(void) basis_awt_windows_WListPeer_makeVisible(HObject *self, int32 index);
PR_PUBLIC_API(bool16) basis_awt_windows_WListPeer_isSelected(HObject *self, int32 index);

PR_PUBLIC_API(void) basis_awt_windows_WChoicePeer_create(HObject *self, HObject *parent);
PR_PUBLIC_API(void) basis_awt_windows_WChoicePeer_addItem(HObject *self, Hjava_lang_String *item, int32 index);
PR_PUBLIC_API(void) basis_awt_windows_WChoicePeer_select(HObject *self, int32 index);
PR_PUBLIC_API(void) basis_awt_windows_WChoicePeer_remove(HObject *self, int32 index);

PR_PUBLIC_API(void) basis_awt_windows_WScrollbarPeer_pCreate(HObject *self, HObject *parent);
PR_PUBLIC_API(void) basis_awt_windows_WScrollbarPeer_nativeSetValue(HObject *self, int32 value);
/* The range only: the first argument is not used. */
PR_PUBLIC_API(void) basis_awt_windows_WScrollbarPeer_nativeSetData(HObject *self, int32 first, int32 minimum,
                                                                 int32 maximum);
PR_PUBLIC_API(void) basis_awt_windows_WScrollbarPeer_setLineIncrement(HObject *self, int32 increment);
PR_PUBLIC_API(void) basis_awt_windows_WScrollbarPeer_setPageIncrement(HObject *self, int32 increment);

PR_END_EXTERN_C

#endif
