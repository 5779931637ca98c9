// awttoolkit.cpp: the toolkit object, its dispatch window, the posting
// functions, the mouse-exit timer and the WToolkit natives
// (beanui16/awttoolkit.h).
#include "awttoolkit.h"

#include <cstdint>
#include <cstring>

#include "awtgraphics.h"
#include "awtimage.h"
#include "awtpeer.h"
#include "awtwindow.h"
#include "basert16/prhost.h"
#include "basert16/prclock.h"
#include "basert16/prtime.h"
#include "beanui16/awtdsi.h"
#include "beanui16/awtfont.h"
#include "beanui16/awtimage.h"
#include "beanui16/awtlib.h"
#include "beanui16/awtpalette.h"
#include "beanvm16/jvcallin.h"
#include "beanvm16/jvexec.h"
#include "beanvm16/jvsys.h"
#include "beanvm16/jvthread.h"
#include "win16/input.h"
#include "win16/module.h"
#include "win16/paint.h"
#include "win16/timer.h"

namespace {

// Runs the single toolkit object with its dispatch window and event queue, and carries peer events
// to their consumer. WToolkit_init publishes the toolkit in g_toolkit once it is complete, and its
// destructor clears that pointer. An event goes to Java's sendEvent when its peer belongs to an
// applet, otherwise into the native queue under the queue monitor. Shut-down has to call
// StopToolkitDispatcher before DisposeToolkit, because the dispatcher still uses the toolkit while
// leaving. A timer for the mouse leaving a window and a cached screen palette are kept beside it
// as file-wide state.
constexpr char kLibraryName[] = "beanui16.dll";
constexpr WORD kAcceleratorTable = 4000;
constexpr UINT kRequestMessage = WM_USER + 1;
constexpr int16 kChoiceSelectionMargin = 6;

NativeToolkit *g_toolkit = nullptr;
// Not owned. The timer callback calls through this pointer, so it must be cleared before the peer
// goes away.
NativePeer *g_mouseInside = nullptr;
UINT g_mouseExitTimer = 0;
PaletteState *g_screenPalette = nullptr;
// Null until a hook is set; GetPeer does the lookup meanwhile.
AwtPeerOfWindowHook g_peerOfWindow = nullptr;

// A request record: the object it is for, then its code.
struct RequestRecord {
  NativeObject *object;
  int16 code;
};

LRESULT dispatchWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    HWND active = GetActiveWindow();
    // Commands are passed on to the active window. Leaving out this window itself prevents the
    // procedure from sending to itself without end.
    if (active != 0 && active != hwnd) SendMessage(active, WM_COMMAND, wParam, lParam);
  } else if (message == kRequestMessage) {
    // Going through uint32 keeps an address with its top bit set from being sign-extended on the
    // way to a pointer.
    auto *record = reinterpret_cast<RequestRecord *>(static_cast<uintptr_t>(static_cast<uint32>(lParam)));
    if (record == nullptr || record->object == nullptr) return 0;
    return record->object->request(record);
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

HINSTANCE libraryModule() { return GetModuleHandle(kLibraryName); }

// Refused only when the class is there already, which serves as well.
void registerDispatchClass() {
  WNDCLASS wc = {};
  wc.lpfnWndProc = dispatchWindowProc;
  wc.hInstance = libraryModule();
  wc.hIcon = LoadIcon(0, IDI_APPLICATION);
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  // A system colour used as a class brush has to be given as its index plus one.
  wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = AWT_DISPATCH_CLASS;
  RegisterClass(&wc);
}

// Writes fixed offsets, independent of struct padding: window at 0, message at 2, wParam at 4,
// lParam at 6, time at 10 and the point at 14. A null message leaves the bytes zero.
void packMessage(uint8 *out, const MSG *m) {
  std::memset(out, 0, AWT_MESSAGE_BYTES);
  if (m == nullptr) return;
  const uint16 words[3] = {m->hwnd, m->message, m->wParam};
  std::memcpy(out, words, 6);
  std::memcpy(out + 6, &m->lParam, 4);
  std::memcpy(out + 10, &m->time, 4);
  const int16 point[2] = {m->pt.x, m->pt.y};
  std::memcpy(out + 14, point, 4);
}

// Reads the first field of the Java peer by position, so that field must stay first. Null means
// the peer's events use the native queue.
HObject *appletOf(HObject *peer) { return *static_cast<HObject **>(peer->body); }

HObject *javaToolkit() { return g_toolkit != nullptr ? g_toolkit->owner : nullptr; }

// Posts a filled record: to the applet's side or into the queue.
void deliver(QueuedEvent *record) {
  // Takes over the record: it is handed to Java, linked into the queue, or freed when the queue
  // refuses it.
  HObject *applet = appletOf(record->peer);
  if (applet != nullptr) {
    // The hold comes before the call, since Java receives the record's bare address as an int and
    // may use it as soon as sendEvent runs.
    HoldEventForJava(record);
    execute_java_dynamic_method(EE(), javaToolkit(), "sendEvent",
                                "(Lcorvane/applet/AppletPeer;ILbasis/awt/ObjectPeer;)V", applet,
                                static_cast<int32>(reinterpret_cast<uintptr_t>(record)), record->peer);
  } else if (QueueEvent(g_toolkit, record) == 0) {
    FreeEvent(record);
  }
}

void mouseExitTick(HWND, UINT, UINT, DWORD) {
  NativePeer *peer = g_mouseInside;
  const HWND window = peer != nullptr ? peer->windowHandle() : 0;
  if (window != 0 && IsWindow(window)) {
    POINT cursor;
    GetCursorPos(&cursor);
    // While the cursor is over the window the timer keeps running. WindowFromPoint finds child
    // windows too, so moving onto a child counts as leaving.
    if (WindowFromPoint(cursor) == window) return;
    const int64 now = PR_NowMS();
    // Converted only now, because WindowFromPoint needs screen coordinates. The posted point is
    // relative to the window and can be negative.
    ScreenToClient(window, &cursor);
    PostPeerEvent(peer->owner, AWT_EVENT_5, now, nullptr, cursor.x, cursor.y, 0, 0, 0);
  }
  // Reached after the exit was posted or when the window is gone, so one entry yields at most one
  // exit event from here.
  StopMouseExitTimer();
  g_mouseInside = nullptr;
}

int32 desktopCaps(INT16 index) {
  HWND desktop = GetDesktopWindow();
  HDC dc = GetDC(desktop);
  const int32 value = GetDeviceCaps(dc, index);
  // Shared device contexts are scarce in 16-bit Windows, so each one goes back at once.
  ReleaseDC(desktop, dc);
  return value;
}

}  // namespace

NativeToolkit::NativeToolkit(HObject *javaToolkit) : NativeObject(javaToolkit) {
  // Takes the toolkit off the global object list, leaving its disposal to DisposeToolkit.
  unlink();
  // An empty queue is a head linked to itself; walks over the queue end when they meet the head
  // again.
  queue.next = queue.prev = &queue;
  queueMonitor = PR_NewNamedMonitor("toolkit queue");
  registerDispatchClass();
  // Disabled, off the screen and without WS_VISIBLE: the window exists to receive messages, not to
  // be seen.
  dispatchWindow = CreateWindow(AWT_DISPATCH_CLASS, AWT_DISPATCH_WINDOW, WS_DISABLED, -50, -50, 10, 10, 0, 0,
                                libraryModule(), nullptr);
  // Only whether the name was found counts; ShellManagesPalette tests the pointer.
  shellPalette = GetProcAddress(0, "_GET_APPLICATION_PALETTE");
  accelerators = LoadAccelerators(g_libraryInstance, MAKEINTRESOURCE(kAcceleratorTable));
  AwtChoiceSelectionMargin = kChoiceSelectionMargin;
}

NativeToolkit::~NativeToolkit() {
  // The window goes before its class, as UnregisterClass fails while a window of the class exists.
  if (dispatchWindow != 0) DestroyWindow(dispatchWindow);
  dispatchWindow = 0;
  UnregisterClass(AWT_DISPATCH_CLASS, libraryModule());
  if (accelerators != 0) FreeResource(accelerators);
  owner = nullptr;
  // An incomplete toolkit is disposed by init before it was published, hence the comparison.
  if (g_toolkit == this) g_toolkit = nullptr;
  // The head is part of this object, so no record may stay linked to it once the memory is gone.
  UnlinkEvent(&queue);
  PR_DestroyMonitor(queueMonitor);
  queueMonitor = nullptr;
}

int16 NativeToolkit::request(void *record) {
  // The focus request is the one code answered with 1; the lookup uses the installed hook or,
  // without one, GetPeer.
  if (static_cast<RequestRecord *>(record)->code != AWT_REQUEST_FOCUS_PEER) return 0;
  (g_peerOfWindow != nullptr ? g_peerOfWindow : GetPeer)(GetFocus());
  return 1;
}

NativeToolkit *CurrentToolkit() { return g_toolkit; }

// The monitor is remembered, so the destructor leaves the one entered here even if g_toolkit has
// changed since. Without a toolkit the guard does nothing.
QueueGuard::QueueGuard() : monitor_(g_toolkit != nullptr ? g_toolkit->queueMonitor : nullptr) {
  if (monitor_ != nullptr) PR_EnterMonitor(monitor_);
}

QueueGuard::~QueueGuard() {
  if (monitor_ != nullptr) PR_ExitMonitor(monitor_);
}

void StopToolkitDispatcher(void) {
  if (g_toolkit == nullptr) return;
  // The flag is set and the waiters are woken inside the monitor, so a dispatcher that tests the
  // flag under it cannot miss the change just before it waits.
  PR_EnterMonitor(g_toolkit->queueMonitor);
  g_toolkit->stop = 1;
  PR_NotifyAll(g_toolkit->queueMonitor);
  // Must be released before the wait below: a dispatcher woken from this monitor has to enter it
  // again before it can go on.
  PR_ExitMonitor(g_toolkit->queueMonitor);
  // The dispatcher frees its records through the toolkit as it leaves:
  // the record must outlive it.
  while (g_toolkit->dispatching && g_toolkit->dispatcher != sysThreadSelf()) PR_Sleep(1000);
}

void DisposeToolkit(void) {
  if (g_toolkit != nullptr) g_toolkit->dispose();
}

void ReleaseScreenPalette(void) {
  // The cached pointer is dropped before the states are emptied, so that the next
  // GetScreenPaletteState looks the palette up afresh.
  g_screenPalette = nullptr;
  EmptyPaletteStates();
}

NativeToolkit *AwtToolkit(void) { return g_toolkit; }
HWND AwtDispatchWindow(void) { return g_toolkit != nullptr ? g_toolkit->dispatchWindow : 0; }

void basis_awt_windows_WToolkit_init(HObject *self, HObject *) {
  // A second call while a toolkit exists changes nothing.
  if (self == nullptr || g_toolkit != nullptr) return;
  // The natives read the font, peer, window, graphics, image and surface
  // classes by field position: a class that moved a field makes no toolkit,
  // with the reason pending.
  if (!CheckFontFieldOffsets(EE()) || !CheckPeerFieldOffsets(EE()) || !CheckWindowFieldOffsets(EE()) ||
      !CheckGraphicsFieldOffsets(EE()) || !CheckImageFieldOffsets(EE()) || !CheckSurfaceFieldOffsets(EE()))
    return;
  SetImageDrawTargetHook(GraphicsDrawTarget);
  auto *toolkit = new NativeToolkit(self);
  if (toolkit == nullptr) return;
  // Construction cannot return a failure, so it is checked here. g_toolkit is set only afterwards,
  // which lets every user of the pointer count on a monitor and a window.
  if (!toolkit->complete()) {
    toolkit->dispose();
    return;
  }
  g_toolkit = toolkit;
}

void basis_awt_windows_WToolkit_callbackLoop(HObject *self) {
  if (self != nullptr) RunCallbackLoop(g_toolkit);
}

void basis_awt_windows_WToolkit_eventLoop(HObject *self) {
  if (self == nullptr) return;
  // A notify requires owning the object's monitor. The call wakes one thread waiting on the
  // toolkit object and returns; it does not loop.
  monitorEnter(self);
  monitorNotify(self);
  monitorExit(self);
}

int32 basis_awt_windows_WToolkit_getScreenWidth(HObject *) { return desktopCaps(HORZRES); }
int32 basis_awt_windows_WToolkit_getScreenHeight(HObject *) { return desktopCaps(VERTRES); }
int32 basis_awt_windows_WToolkit_getScreenResolution(HObject *) { return desktopCaps(LOGPIXELSX); }

HObject *basis_awt_windows_WToolkit_makeColorModel(HObject *) {
  // Four bytes for each palette entry, needed only until the colour model is built.
  auto *table = static_cast<uint8 *>(rt_malloc(AWT_PALETTE_ENTRIES * 4));
  if (table == nullptr) return nullptr;
  PaletteState *screen = GetScreenPaletteState();
  HObject *model = nullptr;
  if (screen != nullptr) {
    PaletteColourTable(screen, table);
    model = ColourModelOfTable(table);
  }
  rt_free(table);
  // Gives back the reference that GetScreenPaletteState added.
  ReleasePaletteReference(screen);
  return model;
}

void basis_awt_windows_WToolkit_sync(HObject *) {}
void basis_awt_windows_WToolkit_notImplemented(HObject *) {}

void PostPeerEvent(HObject *peer, int16 kind, int64 time, const MSG *message, int32 a1, int32 a2, int32 a3,
                   int32 a4, int32 a5) {
  if (peer == nullptr) return;
  QueuedEvent *record = AllocEvent();
  // Without memory for a record the event is dropped and the caller is not told.
  if (record == nullptr) return;
  record->peer = peer;
  record->kind = static_cast<uint16>(kind);
  record->time = time;
  const int32 args[5] = {a1, a2, a3, a4, a5};
  std::memcpy(record->a, args, sizeof args);
  packMessage(record->message, message);
  deliver(record);
}

void PostPaintEvent(HObject *peer, int16 kind, int32 x, int32 y, int32 width, int32 height) {
  // Tested here because the applet path calls a method on the toolkit's Java object.
  if (peer == nullptr || g_toolkit == nullptr) return;
  if (HObject *applet = appletOf(peer)) {
    // The rectangle travels as plain arguments, so no record is allocated or held on this path.
    execute_java_dynamic_method(EE(), javaToolkit(), "sendPaintEvent",
                                "(Lcorvane/applet/AppletPeer;Lbasis/awt/ObjectPeer;IIIII)V", applet, peer,
                                static_cast<int32>(kind), x, y, width, height);
    return;
  }
  QueuedEvent *record = AllocEvent();
  if (record == nullptr) return;
  record->peer = peer;
  record->kind = static_cast<uint16>(kind);
  // A paint event carries no time and no message; both stay zero in the record.
  record->time = 0;
  const int32 args[5] = {x, y, width, height, 0};
  std::memcpy(record->a, args, sizeof args);
  packMessage(record->message, nullptr);
  if (QueueEvent(g_toolkit, record) == 0) FreeEvent(record);
}

void RemovePeerEvents(HObject *peer, NativeToolkit *toolkit) {
  if (peer == nullptr || toolkit == nullptr) return;
  // Follows the same choice as posting: events of an applet's peer were handed to Java, so Java
  // must remove them.
  if (appletOf(peer) != nullptr) {
    execute_java_dynamic_method(EE(), toolkit->owner, "removeEventsForObject", "(Lbasis/awt/ObjectPeer;)V", peer);
    return;
  }
  PR_EnterMonitor(toolkit->queueMonitor);
  for (QueuedEvent *r = toolkit->queue.next; r != &toolkit->queue;) {
    // The successor is read first, because FreeEvent takes the record out of the queue and its
    // links no longer lead on.
    QueuedEvent *next = r->next;
    if (r->peer == peer) FreeEvent(r);
    r = next;
  }
  PR_ExitMonitor(toolkit->queueMonitor);
}

void SetMouseInsidePeer(NativePeer *peer) { g_mouseInside = peer; }
NativePeer *MouseInsidePeer(void) { return g_mouseInside; }

UINT StartMouseExitTimer(void) {
  // At most one timer runs, and a failed SetTimer leaves 0, so the next call tries again. Without
  // a window the system picks the id, which KillTimer needs later.
  if (g_mouseExitTimer == 0) g_mouseExitTimer = SetTimer(0, 0, AWT_MOUSE_EXIT_MILLIS, mouseExitTick);
  return g_mouseExitTimer;
}

void StopMouseExitTimer(void) {
  if (g_mouseExitTimer != 0) KillTimer(0, g_mouseExitTimer);
  g_mouseExitTimer = 0;
}

UINT MouseExitTimer(void) { return g_mouseExitTimer; }

bool16 ShellManagesPalette(void) { return g_toolkit != nullptr && g_toolkit->shellPalette != nullptr ? 1 : 0; }

PaletteState *GetScreenPaletteState(void) {
  // Looked up once and cached. The device context serves the lookup only and is released right
  // after it.
  if (g_screenPalette == nullptr) {
    HWND desktop = GetDesktopWindow();
    HDC dc = GetDC(desktop);
    g_screenPalette = FindPaletteState(dc);
    ReleaseDC(desktop, dc);
  }
  // Every call adds a reference, which the caller must return with ReleasePaletteReference.
  AddPaletteReference(g_screenPalette);
  return g_screenPalette;
}

// Passing null brings back GetPeer as the lookup.
void SetPeerOfWindowHook(AwtPeerOfWindowHook hook) { g_peerOfWindow = hook; }
