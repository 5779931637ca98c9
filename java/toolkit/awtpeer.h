/*
 * awtpeer.h: the native half of every component peer (NativePeer) and of
 * every peer that owns one window (NativeChildPeer).
 *
 * A NativePeer stands for one Java peer (basis.awt.windows.WComponentPeer or
 * a subclass), its owner: construction stores the peer's address in the
 * Java peer's native-peer field, destruction clears it, so a Java peer
 * whose field is 0 has no native half and its natives do nothing.  The
 * peer holds one reference on each of its foreground and background
 * brush-cache entries (always both), on its font entry and on its DcState
 * while it has them.  Its handlers turn window messages into events posted
 * for the Java peer (nothing is posted once the owner is gone).
 *
 * A NativeChildPeer owns at most one window, subclassed while it exists:
 * the window's "ThisPtr" and "ThisLow" properties hold the high and low 16
 * bits of the peer's address, so GetPeer finds the peer from the window;
 * the peer's current message points at the message its subclass procedure
 * is handling, and is null at all other times.
 *
 * The virtual operations are declared in the order of the peers' common
 * operation table, which every peer class of the toolkit follows; the
 * subclasses of NativeChildPeer replace them and add their own after
 * handleMessage.
 */
#ifndef AWTPEER_H
#define AWTPEER_H

#include "awtdc.h"
#include "awtobject.h"
#include "beanui16/awtevent.h"
#include "beanui16/awtfont.h"
#include "win16/controls.h"
#include "win16/message.h"
#include "win16/window.h"

// The Java fields the peers read and write, by byte offset in the objects'
// instance data; the toolkit compares each with its class when it starts
// (PeerFieldOffsetRows).
struct JavaPeerFields {  // basis.awt.windows.WComponentPeer
  HObject *appletPeer;   // basis.awt.ObjectPeer's: null outside an applet
  int32 javaSide[4];     // what only Java reads
  HObject *target;       // the java.awt.Component
  int32 pData;           // the NativePeer's address, 0 when none
};
struct JavaComponentFields {  // java.awt.Component
  HObject *peer, *parent;
  int32 x, y, width, height;
  HObject *foreground, *background;
};
struct JavaColorFields {  // java.awt.Color
  int32 pData;
  int32 value;  // 0x00RRGGBB
};
struct JavaEventFields {  // java.awt.Event
  int32 data;  // the QueuedEvent's address, 0 when none
  HObject *target;
  int64 when;
  int32 id, x, y, key, modifiers, clickCount;
};
struct JavaInsetsFields {  // java.awt.Insets
  int32 top, left, bottom, right;
};
struct JavaRectangleFields {  // java.awt.Rectangle
  int32 x, y, width, height;
};

// A Java object's instance data as one of the records above.
template <typename Fields>
Fields *JavaFields(HObject *object) {
  return static_cast<Fields *>(object->body);
}

// The rows of the fields above, for CheckFieldOffsets.
PR_VISIBLE const AwtFieldOffset *PeerFieldOffsetRows(int32 *count);
PR_VISIBLE bool16 CheckPeerFieldOffsets(ExecEnv *ee);

// The native peer of a Java peer object (null for a null object or one
// without its native half).
class NativePeer;
PR_VISIBLE NativePeer *NativePeerOf(HObject *javaPeer);
// A Java colour 0x00RRGGBB as a palette-relative colour reference
// 0x02BBGGRR.
PR_VISIBLE COLORREF JavaColourReference(int32 rgb);
// The Java modifiers of a mouse message's key-state flags, and of the
// keyboard state now.
PR_VISIBLE int32 MouseModifiers(WPARAM flags);
PR_VISIBLE int32 KeyModifiers();

class PR_VISIBLE NativePeer : public NativeObject, public DcOwner, public DcClient {
 public:
  // Links itself to the Java peer (whose native-peer field it fills).
  explicit NativePeer(HObject *javaPeer);
  ~NativePeer() override;
  // Deletes the peer inside the Java peer's monitor.
  void dispose() override;
  // Codes 257-260 (below); 0 for any other.
  int16 request(void *record) override;

  virtual void replayMessage(QueuedEvent *record, HObject *event) = 0;
  virtual void createWindow(HWND parent) = 0;
  virtual void destroyWindow(HWND window) = 0;
  virtual void show(int16 flag) = 0;
  virtual void reshape(int16 x, int16 y, int16 width, int16 height) = 0;
  virtual void enable(int16 flag) = 0;
  virtual void takeFocus() = 0;
  virtual void nextFocus() = 0;
  virtual int16 lacksFocus() = 0;
  virtual void captureMouse(int16 button, WPARAM flags) = 0;
  virtual int16 releaseMouse(int16 button, WPARAM flags, int16 x, int16 y) = 0;
  // The window of another Java peer's native half, 0 when it has none.
  virtual HWND windowOfPeer(HObject *javaPeer);
  // 0: the foreground entry, 1: the background entry, other: null.
  virtual GdiCacheEntry *getColour(int16 which);
  virtual int16 setColour(int16 which, COLORREF colour);
  virtual FontEntry *getFont();
  virtual int16 setFont(FontEntry *entry);
  virtual int16 charsetId();
  virtual int16 onClose();
  virtual int16 onDestroy();
  virtual int16 onPaint(UINT type, int16 x, int16 y, int16 width, int16 height);
  virtual int16 onEraseBackground(HDC dc);
  virtual int16 onControlColour(HDC dc);
  virtual int16 onSize(UINT type, int16 x, int16 y, int16 width, int16 height);
  virtual int16 onMove(int16 x, int16 y);
  virtual int16 onMouseDown(int16 button, WPARAM flags, int16 x, int16 y);
  virtual int16 onMouseUp(int16 button, WPARAM flags, int16 x, int16 y);
  virtual int16 onMouseMove(int16 drag, WPARAM flags, int16 x, int16 y);
  virtual int16 onKeyDown(UINT key, UINT scanCode);
  virtual int16 onKeyUp(UINT key, UINT scanCode);
  virtual int16 onChar(UINT character);
  virtual int16 onGotFocus();
  virtual int16 onLostFocus();
  virtual int16 onSetCursor(HWND window, UINT hitCode, UINT mouseMessage);
  virtual int16 onScroll(UINT code, int16 position);
  virtual int16 onControlCommand(UINT notification, UINT id);
  virtual int16 onMenuCommand(UINT id);
  virtual int16 onMenuSelect(WPARAM wParam, LPARAM lParam);
  virtual int16 onHitTest(POINT *screenPoint, WPARAM wParam);
  virtual int16 onDrawMenuItem(WPARAM wParam, DRAWITEMSTRUCT *item);
  virtual int16 onMeasureMenuItem(WPARAM wParam, MEASUREITEMSTRUCT *item);
  virtual int16 onDrawItem(WPARAM wParam, DRAWITEMSTRUCT *item);
  // Keeps the table's place of an operation nothing calls any more.
  virtual int16 unusedOperation44();
  virtual int16 onDeleteItem(WPARAM wParam, DELETEITEMSTRUCT *item);
  virtual const MSG *currentMessage() = 0;
  virtual int16 onDoubleClick(int16 button);

  // DcOwner: a device context of the window for each operation.
  DcState *getDcState() override { return dcState; }
  HDC initialDc() override { return 0; }
  HDC acquireDc() override;
  void releaseDc(HDC dc) override;
  HBRUSH backgroundBrush() override;
  HWND windowHandle() override = 0;

  // The Java peer (null once it is gone) and its target component.
  HObject *javaPeer() const { return owner; }
  HObject *target() const;
  // Posts an event of a kind for the Java peer (nothing without one).
  void post(int16 kind, int64 time, const MSG *message, int32 a1 = 0, int32 a2 = 0, int32 a3 = 0, int32 a4 = 0);

  GdiCacheEntry *foreground;  // the text colour's brush entry
  GdiCacheEntry *background;  // set by each concrete class's constructor
  FontEntry *font = nullptr;
  DcState *dcState = nullptr;  // null while there is no window
  int16 width = 0, height = 0;  // from the last size message
  int64 lastMouseDown = 0;      // milliseconds
  int16 clickCount = 1;
  int16 captureCount = 0;
  int16 charset;  // the shell's default window character set, 0 without it
};

class PR_VISIBLE NativeChildPeer : public NativePeer {
 public:
  explicit NativeChildPeer(HObject *javaPeer);
  ~NativeChildPeer() override;
  // Destroys the window first (which unsubclasses it).
  void dispose() override;

  void replayMessage(QueuedEvent *record, HObject *event) override;
  void createWindow(HWND parent) override;
  void destroyWindow(HWND window) override;
  void show(int16 flag) override;
  void reshape(int16 x, int16 y, int16 width, int16 height) override;
  void enable(int16 flag) override;
  void takeFocus() override;
  void nextFocus() override {}
  int16 lacksFocus() override;
  void captureMouse(int16 button, WPARAM flags) override;
  int16 releaseMouse(int16 button, WPARAM flags, int16 x, int16 y) override;
  int16 setFont(FontEntry *entry) override;
  int16 onDestroy() override;
  int16 onPaint(UINT type, int16 x, int16 y, int16 width, int16 height) override;
  int16 onHitTest(POINT *screenPoint, WPARAM wParam) override;
  const MSG *currentMessage() override { return message; }

  virtual const char *className() = 0;
  virtual DWORD windowStyle() = 0;
  // Keeps the table's place of an operation nothing calls any more.
  virtual int16 unusedOperation50();
  virtual HINSTANCE moduleInstance();
  // Maps a window message onto the operations above; 0 hands it on to the
  // previous procedure, `result` is what the subclass procedure answers.
  virtual int16 handleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result);

  HWND windowHandle() override { return window; }
  // DcClient: no clip region.
  void applyState(HDC dc) override;

  // Subclassing: the two properties, then the procedure; and back.
  void subclass();
  void unsubclass();

  HWND window = 0;
  WNDPROC previousProc = nullptr;  // of the subclassed window
  const MSG *message = nullptr;    // the message being handled, or null

 protected:
  // A position Java gives (from the parent's outer corner) in the parent's
  // client area; and where createWindow puts a window of that style.
  static POINT fromParentCorner(HWND parent, int16 x, int16 y);
  static POINT placeInParent(HWND parent, DWORD style, int16 x, int16 y);

 private:
  int16 realizePalette(bool onlyWhenChanged);
};

// The peer of a subclassed window: the address its two properties hold,
// or null for window 0 or a window without them.
PR_VISIBLE NativePeer *GetPeer(HWND window);
// Every subclassed window's procedure.
PR_VISIBLE LRESULT PeerSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The toolkit's child window class, registered on first use.
#define AWT_CHILD_CLASS "AwtChildClass"
PR_VISIBLE void RegisterChildClass();
// A class of the toolkit's own painted windows (the child class's
// styles, procedure, icon, cursor and grey brush) under a name, once.
PR_VISIBLE void RegisterToolkitClass(const char *name);

// The colour a component answers getBackground() with, light grey for
// null (or a null component), as a colour reference.
PR_VISIBLE COLORREF TargetBackground(HObject *component);

class PR_VISIBLE NativeCanvasPeer : public NativeChildPeer {
 public:
  // The background is the target's getBackground(), light grey without one.
  explicit NativeCanvasPeer(HObject *javaPeer);
  const char *className() override { return AWT_CHILD_CLASS; }
  DWORD windowStyle() override { return WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN; }
};

#endif
