/*
 * awttoolkit.h: the toolkit's natives of basis.awt.windows.WToolkit and the
 * functions the other toolkit modules post events with.
 *
 * Events of a peer that belongs to an applet (its first field non-null) go
 * straight to the Java WToolkit (sendEvent, sendPaintEvent,
 * removeEventsForObject) on the calling thread; the others go through the
 * native queue.  Without a toolkit every function here does nothing.
 */
#ifndef BEANUI16_AWTTOOLKIT_H
#define BEANUI16_AWTTOOLKIT_H

#include "basert16/prtypes.h"
#include "beanvm16/jvtypes.h"
#include "win16/message.h"
#include "win16/window.h"

class NativeToolkit;
class NativePeer;
struct PaletteState;

PR_BEGIN_EXTERN_C

#define AWT_DISPATCH_CLASS "AwtToolkitClass"
#define AWT_DISPATCH_WINDOW "AwtDispatchWnd"
/* The one request code the toolkit answers (with 1). */
#define AWT_REQUEST_FOCUS_PEER 0x101
/* The mouse-exit timer's period. */
#define AWT_MOUSE_EXIT_MILLIS 200

PR_PUBLIC_API(void) basis_awt_windows_WToolkit_init(HObject *self, HObject *unused);
PR_PUBLIC_API(void) basis_awt_windows_WToolkit_callbackLoop(HObject *self);
PR_PUBLIC_API(void) basis_awt_windows_WToolkit_eventLoop(HObject *self);
PR_PUBLIC_API(int32) basis_awt_windows_WToolkit_getScreenWidth(HObject *self);
PR_PUBLIC_API(int32) basis_awt_windows_WToolkit_getScreenHeight(HObject *self);
PR_PUBLIC_API(int32) basis_awt_windows_WToolkit_getScreenResolution(HObject *self);
PR_PUBLIC_API(HObject *) basis_awt_windows_WToolkit_makeColorModel(HObject *self);
PR_PUBLIC_API(void) basis_awt_windows_WToolkit_sync(HObject *self);
PR_PUBLIC_API(void) basis_awt_windows_WToolkit_notImplemented(HObject *self);

/* The first step of shut-down: sets the toolkit's stop flag (for good),
 * wakes the dispatcher and waits until it has left callbackLoop, unless
 * the caller is the dispatcher itself.  From then on nothing is queued. */
PR_PUBLIC_API(void) StopToolkitDispatcher(void);
/* The toolkit (null before init and after shut-down) and its window. */
PR_PUBLIC_API(NativeToolkit *) AwtToolkit(void);
PR_PUBLIC_API(HWND) AwtDispatchWindow(void);

/* Posts an event of `kind` for the Java peer: to the applet's side when
 * the peer belongs to an applet, else into the queue; dropped when no
 * record can be had.  `message` may be null (zeros are kept). */
PR_PUBLIC_API(void) PostPeerEvent(HObject *peer, int16 kind, int64 time, const MSG *message, int32 a1,
                                  int32 a2, int32 a3, int32 a4, int32 a5);
/* Kinds 0 (repaint) and 1 (expose) of a rectangle, without a time. */
PR_PUBLIC_API(void) PostPaintEvent(HObject *peer, int16 kind, int32 x, int32 y, int32 width, int32 height);
/* A peer dies: what waits for it goes. */
PR_PUBLIC_API(void) RemovePeerEvents(HObject *peer, NativeToolkit *toolkit);

/* The peer that last saw the mouse come in (null: none), and the timer
 * that posts its mouse exit: Start answers the timer's id (the running
 * one's when it runs already). */
PR_PUBLIC_API(void) SetMouseInsidePeer(NativePeer *peer);
PR_PUBLIC_API(NativePeer *) MouseInsidePeer(void);
PR_PUBLIC_API(UINT) StartMouseExitTimer(void);
PR_PUBLIC_API(void) StopMouseExitTimer(void);
PR_PUBLIC_API(UINT) MouseExitTimer(void);

/* Whether the shell manages the palette (it has "_GET_APPLICATION_PALETTE",
 * which the toolkit never calls): the screen palette then goes into the
 * toolkit's contexts as a background palette. */
PR_PUBLIC_API(bool16) ShellManagesPalette(void);
/* The screen's palette state, made once from the desktop's device context
 * and kept until shut-down; each call takes a reference for its caller. */
PR_PUBLIC_API(struct PaletteState *) GetScreenPaletteState(void);

/* The hook (null: none) that replaces the lookup of a window's peer
 * (GetPeer) that the request operation makes for the focus window. */
typedef NativePeer *(*AwtPeerOfWindowHook)(HWND window);
PR_PUBLIC_API(void) SetPeerOfWindowHook(AwtPeerOfWindowHook hook);

PR_END_EXTERN_C

#endif
