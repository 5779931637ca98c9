/*
 * awtpeer.h: the natives of basis.awt.windows.WComponentPeer and
 * WCanvasPeer.
 *
 * Every native takes the Java peer first and does nothing (answering 0,
 * false or null) when it is null or its native half is gone.
 */
#ifndef BEANUI16_AWTPEER_H
#define BEANUI16_AWTPEER_H

#include "beanvm16/jvtypes.h"

PR_BEGIN_EXTERN_C

PR_PUBLIC_API(void) basis_awt_windows_WComponentPeer_disable(HObject *self);
PR_PUBLIC_API(void) basis_awt_windows_WComponentPeer_dispose0(HObject *self);
PR_PUBLIC_API(void) basis_awt_windows_WComponentPeer_enable(HObject *self);
/* Replays the native message of an event no component consumed and takes
 * its record back: true; false for an event without a record or with
 * another peer's. */
PR_PUBLIC_API(bool16) basis_awt_windows_WComponentPeer_handleEvent(HObject *self, HObject *event);
PR_PUBLIC_API(void) basis_awt_windows_WComponentPeer_hide(HObject *self);
PR_PUBLIC_API(void) basis_awt_windows_WComponentPeer_nextFocus(HObject *self);
PR_PUBLIC_API(void) basis_awt_windows_WComponentPeer_requestFocus(HObject *self);
PR_PUBLIC_API(void) basis_awt_windows_WComponentPeer_reshape(HObject *self, int32 x, int32 y, int32 width,
                                                            int32 height);
PR_PUBLIC_API(void) basis_awt_windows_WComponentPeer_setBackground(HObject *self, HObject *colour);
/* Stores `data` into the object's first field: the object (null for null). */
PR_PUBLIC_API(HObject *) basis_awt_windows_WComponentPeer_setData(HObject *self, int32 data, HObject *object);
PR_PUBLIC_API(void) basis_awt_windows_WComponentPeer_setFont(HObject *self, HObject *font);
PR_PUBLIC_API(void) basis_awt_windows_WComponentPeer_setForeground(HObject *self, HObject *colour);
PR_PUBLIC_API(void) basis_awt_windows_WComponentPeer_show(HObject *self);
PR_PUBLIC_API(void) basis_awt_windows_WComponentPeer_widget_repaint(HObject *self, int32 x, int32 y, int32 width,
                                                                   int32 height);

/* Makes the canvas's native peer and its window in the parent peer's;
 * OutOfMemoryError when the peer cannot be had. */
PR_PUBLIC_API(void) basis_awt_windows_WCanvasPeer_create(HObject *self, HObject *parent);

PR_END_EXTERN_C

#endif
