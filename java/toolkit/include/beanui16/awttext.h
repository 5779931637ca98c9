/*
 * awttext.h: the natives of the text peers (basis.awt.windows.
 * WTextComponentPeer, WTextAreaPeer, WTextFieldPeer).
 *
 * A text area is a multi-line EDIT control, a text field a single-line
 * one, each the window of its native peer.  Positions are Java's: they
 * count characters and a line break as one.  Every native does nothing
 * (answering 0 or null) for a null receiver or one without its native
 * half.
 */
#ifndef BEANUI16_AWTTEXT_H
#define BEANUI16_AWTTEXT_H

#include "basert16/prtypes.h"
#include "beanvm16/jvstring.h"
#include "beanvm16/jvtypes.h"

PR_BEGIN_EXTERN_C

PR_PUBLIC_API(void) basis_awt_windows_WTextComponentPeer_widget_setEditable(HObject *self, bool16 editable);
PR_PUBLIC_API(void) basis_awt_windows_WTextComponentPeer_select(HObject *self, int32 start, int32 end);
PR_PUBLIC_API(int32) basis_awt_windows_WTextComponentPeer_getSelectionStart(HObject *self);
PR_PUBLIC_API(int32) basis_awt_windows_WTextComponentPeer_getSelectionEnd(HObject *self);
/* Nothing for null text. */
PR_PUBLIC_API(void) basis_awt_windows_WTextComponentPeer_setText(HObject *self, Hjava_lang_String *text);
/* Null when no buffer for the text can be had. */
PR_PUBLIC_API(Hjava_lang_String *) basis_awt_windows_WTextComponentPeer_getText(HObject *self);

PR_PUBLIC_API(void) basis_awt_windows_WTextAreaPeer_create(HObject *self, HObject *parent);
PR_PUBLIC_API(void) basis_awt_windows_WTextAreaPeer_insertText(HObject *self, Hjava_lang_String *text, int32 position);
PR_PUBLIC_API(void) basis_awt_windows_WTextAreaPeer_replaceText(HObject *self, Hjava_lang_String *text, int32 start,
                                                              int32 end);

PR_PUBLIC_API(void) basis_awt_windows_WTextFieldPeer_create(HObject *self, HObject *parent);
/* The character as the control's password character (0: none). */
PR_PUBLIC_API(void) basis_awt_windows_WTextFieldPeer_setEchoCharacter(HObject *self, uint16 character);

PR_END_EXTERN_C

#endif
