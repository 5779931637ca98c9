/*
 * awtwindow.h: the native halves of Java containers: panels (child
 * windows), and windows, dialogs and frames (top-level windows), all of
 * the toolkit's class "AwtGenericWindowClass".
 *
 * A window whose Java object carries a warning string has a banner, a
 * child of class "AwtWarningLabelClass" kept along the bottom 21 pixels of
 * its client area (the banner's height counts in the bottom inset).  A
 * modal dialog, while it shows, keeps the windows it disabled (those of
 * the task that were enabled) and the window that was active before it;
 * hiding it enables them again and makes that window active.  Its show is
 * modal, with a flag the hide sets, before anything that lets another
 * thread run, so a hide (or the peer's end) at any point of the show ends
 * it with every window enabled again; a show that comes while a hide still
 * undoes the last one waits for that hide first.  A frame's
 * cursor and menu bar change under the VM monitor keyed by the native
 * peer's address.  An applet frame is a child of the page's window that
 * the shell's frame record names; it shows only while the record's state
 * says the page is ready (1 or 2), read inside the record's monitor.
 */
#ifndef AWTWINDOW_H
#define AWTWINDOW_H

#include "awtpeer.h"
#include "beanui16/awtframe.h"
#include "beanvm16/jvexcept.h"
#include "beanvm16/jvsys.h"

#define AWT_GENERIC_CLASS "AwtGenericWindowClass"
#define AWT_WARNING_CLASS "AwtWarningLabelClass"
// The warning banner's height, also the bottom inset it adds.
constexpr int16 kBannerHeight = 21;

// The Java fields the container peers read by position.
struct JavaContainerPeerFields {  // basis.awt.windows.WContainerPeer
  JavaPeerFields peer;
  HObject *container;
  HObject *insets;  // java.awt.Insets, written at every size change
};
struct JavaWindowFields {  // java.awt.Window
  JavaComponentFields component;
  HObject *font;
  // Java's own view: set before a show reaches the peer, cleared before a
  // hide does.
  int32 visible;
  int32 enabled, valid;
  int32 containerFields[3];  // children, count, layout manager
  HObject *owner;
  Hjava_lang_String *warningString;  // null: no banner
};
struct JavaEmbeddedFrameFields {  // corvane.applet.EmbeddedAppletFrame
  JavaWindowFields window;
  int32 frameFields[4];  // title, resizable, cursorType, menuBar
  int32 appletFields[4];  // applet, documentURL, codeBase, pageWidth
  int32 frameInfo;  // the address of the shell's AwtEmbeddedFrameInfo
};

// The rows of the fields above, for CheckFieldOffsets.
PR_VISIBLE bool16 CheckWindowFieldOffsets(ExecEnv *ee);

class PR_VISIBLE NativeContainerPeer : public NativeChildPeer {
 public:
  // The background is the target's getBackground(), light grey without one.
  explicit NativeContainerPeer(HObject *javaPeer);
  // Registers both window classes once; the arrow becomes the cursor.
  const char *className() override;
  // The borders into an Insets object; none for containers and panels.
  virtual void insets(HObject *) {}

  HCURSOR cursor = 0;  // shown over the client area (frames set it)
};

class PR_VISIBLE NativePanelPeer : public NativeContainerPeer {
 public:
  explicit NativePanelPeer(HObject *javaPeer) : NativeContainerPeer(javaPeer) {}
  DWORD windowStyle() override { return baseStyle | WS_CLIPSIBLINGS | WS_CLIPCHILDREN; }

  DWORD baseStyle = WS_CHILD;  // WS_POPUP | WS_BORDER for a panel without a parent
};

class PR_VISIBLE NativeWindowPeer : public NativeContainerPeer {
 public:
  explicit NativeWindowPeer(HObject *javaPeer) : NativeContainerPeer(javaPeer) {}
  // The window, then the banner when the target has a warning string.
  void createWindow(HWND parent) override;
  // Shown on top and made active, or hidden.
  void show(int16 flag) override;
  int16 onSize(UINT type, int16 x, int16 y, int16 width, int16 height) override;
  int16 onMove(int16 x, int16 y) override;
  DWORD windowStyle() override { return WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN; }
  void insets(HObject *insets) override;
  virtual void setResizable(int16 flag);
  virtual void toBack();

  HWND banner = 0;  // the warning banner, 0 when none
};

// Why a dialog's showModal stops: the values of its flag.
constexpr int16 kModalHidden = 1;
constexpr int16 kModalPeerGone = 2;

class PR_VISIBLE NativeDialogPeer : public NativeWindowPeer {
 public:
  explicit NativeDialogPeer(HObject *javaPeer) : NativeWindowPeer(javaPeer) {}
  ~NativeDialogPeer() override;
  DWORD windowStyle() override { return WS_CLIPCHILDREN | WS_OVERLAPPEDWINDOW; }
  void showModal(int16 wait);
  void hideModal();
  void disableBrowser();

  // The flag of the showModal running for the dialog, set up or waiting
  // in its nested dispatcher loop (null when none): kModalHidden once a
  // hide came, kModalPeerGone once the peer is deleted.  showModal owns it
  // (on the heap, since threads share one stack region) from before its
  // first message until it returns, so a hide from another thread ends the
  // set-up or the wait, and a peer deleted meanwhile leaves it a flag to
  // read.
  volatile int16 *done = nullptr;
  int16 modal = 0;
  HWND *disabled = nullptr;  // the windows showModal disabled
  int16 count = 0;           // the room in `disabled`
  HWND previousActive = 0;   // active before the dialog showed
  HWND browser = 0;          // disabled by disableBrowser, 0 when none
  // Hides still undoing a modal show (enabling the windows, hiding the
  // dialog; their messages let other threads run): a new modal show waits
  // for them, lest they undo its own set-up.
  int16 hiding = 0;

 private:
  void disableOtherWindows(HWND dialog, volatile int16 *stop);
  void enableDisabledWindows();
  void hideAgain(HWND dialog);
  // Whether Java counts the dialog hidden.
  bool hiddenToJava();
  // Sets the running showModal's flag and wakes its loop.
  void stopWaiting(int16 why);
};

// The frame's menu bar belongs to the menus' module; the frame reaches it
// through these hooks (null: no menus built into the library).
class NativeMenuBar;
struct AwtFrameMenuHooks {
  NativeMenuBar *(*menuBarOfPeer)(HObject *menuBarPeer);
  HMENU (*menuHandle)(NativeMenuBar *bar);
  int16 (*command)(NativeMenuBar *bar, UINT id);
};
PR_VISIBLE void SetFrameMenuHooks(const AwtFrameMenuHooks *hooks);

class PR_VISIBLE NativeFramePeer : public NativeWindowPeer {
 public:
  explicit NativeFramePeer(HObject *javaPeer) : NativeWindowPeer(javaPeer) {}
  // Code 262 (the cursor type after the code) first.
  int16 request(void *record) override;
  int16 onSize(UINT type, int16 x, int16 y, int16 width, int16 height) override;
  int16 onSetCursor(HWND window, UINT hitCode, UINT mouseMessage) override;
  int16 onMenuCommand(UINT id) override;
  DWORD windowStyle() override { return WS_CLIPCHILDREN | WS_OVERLAPPEDWINDOW; }
  // The system cursor of a Java cursor type, shown at once when it changed.
  void setCursor(int32 type);
  void setMenuBar(HObject *menuBarPeer);

  NativeMenuBar *menuBar = nullptr;  // only which menu is attached
};

class PR_VISIBLE NativeAppletFramePeer : public NativeFramePeer {
 public:
  explicit NativeAppletFramePeer(HObject *javaPeer) : NativeFramePeer(javaPeer) {}
  // As a child's, with WS_EX_NOPARENTNOTIFY.
  void createWindow(HWND parent) override;
  // Only while the page's record says the page is ready.
  void show(int16 flag) override;
  // Fills (width, height) from the corner of the page's window.
  void reshape(int16 x, int16 y, int16 width, int16 height) override;
  int16 onSize(UINT type, int16 x, int16 y, int16 width, int16 height) override;
  DWORD windowStyle() override { return WS_CHILD | WS_CLIPCHILDREN; }
  void setResizable(int16) override {}
};

// The native half of a Java peer of one of the classes above: a Java peer
// class's natives meet only the native class its create made.
template <typename Peer>
Peer *PeerAs(HObject *javaPeer) {
  return static_cast<Peer *>(NativePeerOf(javaPeer));
}
// A create native's peer for the Java peer; null, with OutOfMemoryError
// pending, when it cannot be had.
template <typename Peer>
Peer *MakePeer(HObject *javaPeer) {
  auto *peer = new Peer(javaPeer);
  if (peer == nullptr) SignalError(EE(), "java/lang/OutOfMemoryError", nullptr);
  return peer;
}
// Sets a peer's window text from a Java string (nothing for null).
PR_VISIBLE void SetPeerWindowTitle(NativeChildPeer *peer, Hjava_lang_String *title);

// The frame record of an EmbeddedAppletFrame target (null for any other
// object, and for a frame whose field names no record the shell handed
// over).
PR_VISIBLE AwtEmbeddedFrameInfo *EmbeddedFrameInfoOf(HObject *target);

#endif
