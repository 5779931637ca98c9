/*
 * awtbutton.h: the natives of the label, button and checkbox peers
 * (basis.awt.windows.WLabelPeer, WButtonPeer, WCheckboxPeer).
 *
 * A label is a window the toolkit paints; a button and a checkbox are
 * BUTTON controls (a checkbox in a group a radio button), owner-drawn
 * while the shell's multilingual functions are there.  A click posts the
 * peer's action on the release; a checkbox's action carries the state a
 * click asks for, and only setState changes the check.  Every native does
 * nothing for a null receiver or one without its native half, and for
 * null text.
 */
#ifndef BEANUI16_AWTBUTTON_H
#define BEANUI16_AWTBUTTON_H

#include "basert16/prtypes.h"
#include "beanvm16/jvstring.h"
#include "beanvm16/jvtypes.h"

PR_BEGIN_EXTERN_C

PR_PUBLIC_API(void) basis_awt_windows_WLabelPeer_create(HObject *self, HObject *parent);
PR_PUBLIC_API(void) basis_awt_windows_WLabelPeer_setText(HObject *self, Hjava_lang_String *text);
PR_PUBLIC_API(void) basis_awt_windows_WLabelPeer_setAlignment(HObject *self, int32 alignment);

PR_PUBLIC_API(void) basis_awt_windows_WButtonPeer_create(HObject *self, HObject *parent);
PR_PUBLIC_API(void) basis_awt_windows_WButtonPeer_setLabel(HObject *self, Hjava_lang_String *label);

PR_PUBLIC_API(void) basis_awt_windows_WCheckboxPeer_create(HObject *self, HObject *parent);
PR_PUBLIC_API(void)
basis_awt_windows_WCheckboxPeer_setLabel(HObject *self, Hjava_lang_String *label);
PR_PUBLIC_API(void) basis_awt_windows_WCheckboxPeer_setState(HObject *self, bool16 state);
/* The style chosen when the control was made stays. */
PR_PUBLIC_API(void) basis_awt_windows_WCheckboxPeer_setCheckboxGroup(HObject *self, HObject *group);

PR_END_EXTERN_C

#endif
