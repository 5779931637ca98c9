/*
 * awtframe.h: the natives of the window, dialog, panel and frame peers
 * (basis.awt.windows WContainerPeer, WPanelPeer, WWindowPeer, WDialogPeer,
 * WFramePeer), and the embedded frame record the shell shares with the
 * toolkit.
 *
 * The record belongs to the shell: it makes one per applet in a page,
 * hands it to the toolkit (AwtAddEmbeddedFrameInfo) and puts its address
 * into the EmbeddedAppletFrame's frameInfo field.  The toolkit takes only
 * an address the shell handed it (any other makes a frame of its own), and
 * reads the record only inside the runtime's cached monitor keyed by its
 * address; the shell changes it only inside that monitor too, and takes
 * it back (AwtRemoveEmbeddedFrameInfo) before it frees it.
 * Every native takes the Java peer first and does nothing when it is null
 * or its native half is gone.
 */
#ifndef BEANUI16_AWTFRAME_H
#define BEANUI16_AWTFRAME_H

#include "beanvm16/jvstring.h"
#include "beanvm16/jvtypes.h"
#include "win16/window.h"

PR_BEGIN_EXTERN_C

/* States 1 and 2 mean the page's window is ready; any other value that the
 * frame must not show. */
#define AWT_FRAME_PAGE_LOADING 1
#define AWT_FRAME_PAGE_READY 2

typedef struct AwtEmbeddedFrameInfo {
  int16 state;
  uint8 shellOwn[26]; /* the shell's, never read by the toolkit */
  uint32 window;      /* the page's window in the low 16 bits, 0 when none */
} AwtEmbeddedFrameInfo;

/* 1 when the toolkit now knows the record (0: no memory left). */
PR_PUBLIC_API(bool16) AwtAddEmbeddedFrameInfo(AwtEmbeddedFrameInfo *info);
PR_PUBLIC_API(void) AwtRemoveEmbeddedFrameInfo(AwtEmbeddedFrameInfo *info);

PR_PUBLIC_API(void)
basis_awt_windows_WContainerPeer_calculateInsets(HObject *self, HObject *insets);
PR_PUBLIC_API(void) basis_awt_windows_WPanelPeer_create(HObject *self, HObject *parent);
PR_PUBLIC_API(void) basis_awt_windows_WWindowPeer_create(HObject *self, HObject *parent);
PR_PUBLIC_API(void) basis_awt_windows_WWindowPeer_toFront(HObject *self);
PR_PUBLIC_API(void) basis_awt_windows_WWindowPeer_toBack(HObject *self);
PR_PUBLIC_API(void) basis_awt_windows_WDialogPeer_create(HObject *self, HObject *parent);
PR_PUBLIC_API(void) basis_awt_windows_WDialogPeer_setTitle(HObject *self, Hjava_lang_String *title);
PR_PUBLIC_API(void) basis_awt_windows_WDialogPeer_setResizable(HObject *self, bool16 resizable);
/* With wait, runs the toolkit's queue on the calling thread until the
 * dialog is hidden (or the toolkit stops). */
PR_PUBLIC_API(void) basis_awt_windows_WDialogPeer_showModal(HObject *self, bool16 wait);
PR_PUBLIC_API(void) basis_awt_windows_WDialogPeer_hideModal(HObject *self);
PR_PUBLIC_API(void) basis_awt_windows_WDialogPeer_disableBrowser(HObject *self);
/* A frame inside a page (an EmbeddedAppletFrame whose record says the page
 * is ready) becomes a child of the page's window; one whose page is not
 * ready gets no native half. */
PR_PUBLIC_API(void) basis_awt_windows_WFramePeer_create(HObject *self, HObject *parent);
PR_PUBLIC_API(void) basis_awt_windows_WFramePeer_setTitle(HObject *self, Hjava_lang_String *title);
PR_PUBLIC_API(void) basis_awt_windows_WFramePeer_setResizable(HObject *self, bool16 resizable);
PR_PUBLIC_API(void) basis_awt_windows_WFramePeer_setMenuBar(HObject *self, HObject *menuBarPeer);
PR_PUBLIC_API(void) basis_awt_windows_WFramePeer_setCursor(HObject *self, int32 type);

PR_END_EXTERN_C

#endif
