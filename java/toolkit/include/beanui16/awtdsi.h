/*
 * awtdsi.h: the natives of basis.awt.windows.WDrawingSurfaceInfo, which
 * hand native code the window handle and a device context of a component
 * or an offscreen image while the surface is locked.
 *
 * The surface record is made by the first lock and lives until dispose.
 * While it is locked it holds its wrapper's device context and the
 * monitor keyed by the native peer's (or the image's) address, entered
 * by the locking thread.  Every error is a NullPointerException with its
 * message, after which a query answers 0.
 */
#ifndef BEANUI16_AWTDSI_H
#define BEANUI16_AWTDSI_H

#include "beanvm16/jvtypes.h"

PR_BEGIN_EXTERN_C

/* The field positions the natives read, checked when the toolkit starts. */
PR_PUBLIC_API(bool16) CheckSurfaceFieldOffsets(ExecEnv *ee);

/* The library-wide lock counter's value before this lock (it advances
 * after errors too). */
PR_PUBLIC_API(int32) basis_awt_windows_WDrawingSurfaceInfo_lock(HObject *self);
PR_PUBLIC_API(void) basis_awt_windows_WDrawingSurfaceInfo_unlock(HObject *self);
PR_PUBLIC_API(void) basis_awt_windows_WDrawingSurfaceInfo_dispose(HObject *self);
PR_PUBLIC_API(int32) basis_awt_windows_WDrawingSurfaceInfo_getHWnd(HObject *self);
PR_PUBLIC_API(int32) basis_awt_windows_WDrawingSurfaceInfo_getHDC(HObject *self);
PR_PUBLIC_API(int32) basis_awt_windows_WDrawingSurfaceInfo_getHBitmap(HObject *self);
PR_PUBLIC_API(int32) basis_awt_windows_WDrawingSurfaceInfo_getPBits(HObject *self);
PR_PUBLIC_API(int32) basis_awt_windows_WDrawingSurfaceInfo_getDepth(HObject *self);
PR_PUBLIC_API(int32) basis_awt_windows_WDrawingSurfaceInfo_getHPalette(HObject *self);

PR_END_EXTERN_C

#endif
