// awtframe.cpp: frame and applet-frame peers, the frame's cursors and menu
// bar, and the WFramePeer natives (awtwindow.h, beanui16/awtframe.h).
#include <cstdint>
#include <cstring>

#include "awtwindow.h"
#include "basert16/prcmon.h"
#include "basert16/prhost.h"
#include "beanvm16/jvobject.h"
#include "win16/input.h"
#include "win16/menu.h"

namespace {

// A request record: the object, the 16-bit code, then the arguments.
constexpr size_t kRequestCodeAt = 4;
// The code at offset 4 is 16 bits wide, so the arguments begin at 4 + 2 = 6, with no padding in
// between.
constexpr size_t kRequestArgumentsAt = 6;
constexpr int16 kRequestSetCursor = 262;

// Java cursor types 0-13 and the system cursor each shows.
const char *const kCursorOfType[] = {
    IDC_ARROW,    IDC_CROSS,    IDC_IBEAM,  IDC_WAIT,   IDC_SIZENESW, IDC_SIZENWSE, IDC_SIZENWSE,
    IDC_SIZENESW, IDC_SIZENS,   IDC_SIZENS, IDC_SIZEWE, IDC_SIZEWE,   IDC_UPARROW,  IDC_SIZE,
};
constexpr int32 kCursorTypes = sizeof kCursorOfType / sizeof kCursorOfType[0];
static_assert(kCursorTypes == 14, "a cursor for each type 0-13");

// Null until SetFrameMenuHooks is called. Until then menu commands go unanswered and setMenuBar
// can only take a menu away, so both users test it first.
const AwtFrameMenuHooks *g_menuHooks = nullptr;

// The records the shell handed over: a Java int names one only when it is
// on this list.
struct KnownFrameInfo {
  KnownFrameInfo *next;
  AwtEmbeddedFrameInfo *info;
};
KnownFrameInfo *g_knownFrameInfo = nullptr;

// Compares addresses only and does not read through info, so a value that came from a Java int can
// be tested before it is used as a pointer.
bool isKnownFrameInfo(const AwtEmbeddedFrameInfo *info) {
  for (KnownFrameInfo *k = g_knownFrameInfo; k != nullptr; k = k->next)
    if (k->info == info) return true;
  return false;
}
// corvane/applet/EmbeddedAppletFrame, looked up once and kept.
ClassHandle *g_embeddedFrameClass = nullptr;

// Copies bytes instead of casting the pointer because an argument need not be aligned for its
// type: the cursor type is an int32 at offset 6.
template <typename T>
T argumentAt(const void *record, size_t at) {
  T value;
  std::memcpy(&value, static_cast<const uint8 *>(record) + at, sizeof value);
  return value;
}

// A failed lookup clears its exception and leaves the cache null, so the next call tries again. A
// class that was found is made sticky before it is relied on, because the cached pointer must stay
// good for later calls.
ClassHandle *embeddedFrameClass() {
  if (g_embeddedFrameClass == nullptr) {
    ExecEnv *ee = EE();
    g_embeddedFrameClass = FindClass(ee, "corvane/applet/EmbeddedAppletFrame", PR_TRUE);
    if (g_embeddedFrameClass == nullptr) exceptionClear(ee);
    else MakeClassSticky(g_embeddedFrameClass);
  }
  return g_embeddedFrameClass;
}

// Window handles are 16 bits, so only the low half of the field counts: 0x00012345 gives handle
// 0x2345.
HWND pageWindow(const AwtEmbeddedFrameInfo *info) { return static_cast<HWND>(info->window & 0xFFFF); }

// The answer holds only as long as the state does, so callers that act on it hold the record's
// monitor through a FrameInfoGuard.
bool pageReady(const AwtEmbeddedFrameInfo *info) {
  return info->state == AWT_FRAME_PAGE_LOADING || info->state == AWT_FRAME_PAGE_READY;
}

// The frame record's monitor for a scope.
class FrameInfoGuard {
 public:
  // Enter and exit are paired by scope, so an early return cannot leave the monitor held. Copying
  // is deleted because a copy would exit the monitor a second time.
  explicit FrameInfoGuard(AwtEmbeddedFrameInfo *info) : info_(info) { PR_CEnterMonitor(info_); }
  ~FrameInfoGuard() { PR_CExitMonitor(info_); }
  FrameInfoGuard(const FrameInfoGuard &) = delete;
  FrameInfoGuard &operator=(const FrameInfoGuard &) = delete;

 private:
  AwtEmbeddedFrameInfo *info_;
};

HObject *insetsOf(HObject *javaPeer) {
  return javaPeer != nullptr ? static_cast<JavaContainerPeerFields *>(javaPeer->body)->insets : nullptr;
}

// The monitor is held from the state test until the window exists, so code that changes the state
// under the same monitor cannot slip in between. When the page has no window yet, the peer is
// still made, but without a window of its own.
void createEmbeddedFrame(HObject *self, AwtEmbeddedFrameInfo *info) {
  FrameInfoGuard guard(info);
  if (!pageReady(info)) return;
  auto *peer = MakePeer<NativeAppletFramePeer>(self);
  if (peer != nullptr && pageWindow(info) != 0) peer->createWindow(pageWindow(info));
}

}  // namespace

void SetFrameMenuHooks(const AwtFrameMenuHooks *hooks) { g_menuHooks = hooks; }

// Adding a record twice keeps one entry, so a single removal is enough to forget it. Null also
// answers 1; 0 means only that memory for the list entry ran out.
bool16 AwtAddEmbeddedFrameInfo(AwtEmbeddedFrameInfo *info) {
  if (info == nullptr || isKnownFrameInfo(info)) return 1;
  auto *known = static_cast<KnownFrameInfo *>(rt_malloc(sizeof(KnownFrameInfo)));
  if (known == nullptr) return 0;
  *known = {g_knownFrameInfo, info};
  g_knownFrameInfo = known;
  return 1;
}

void AwtRemoveEmbeddedFrameInfo(AwtEmbeddedFrameInfo *info) {
  // Walks the links rather than the entries, so the head and a middle entry are unlinked by the
  // same assignment. Only the list entry is freed; the record stays with whoever handed it over.
  for (KnownFrameInfo **at = &g_knownFrameInfo; *at != nullptr; at = &(*at)->next) {
    if ((*at)->info != info) continue;
    KnownFrameInfo *gone = *at;
    *at = gone->next;
    rt_free(gone);
    return;
  }
}

// Answers null unless the target is an embedded frame and its number is on the known list. The
// class test must come first, because the frameInfo field exists only in that class.
AwtEmbeddedFrameInfo *EmbeddedFrameInfoOf(HObject *target) {
  ClassHandle *frameClass = embeddedFrameClass();
  if (target == nullptr || frameClass == nullptr || !is_instance_of(target, frameClass, EE())) return nullptr;
  const int32 address = static_cast<JavaEmbeddedFrameFields *>(target->body)->frameInfo;
  // Going through uint32 keeps an address with its top bit set from being sign-extended where
  // pointers are wider than 32 bits.
  auto *info = reinterpret_cast<AwtEmbeddedFrameInfo *>(static_cast<uintptr_t>(static_cast<uint32>(address)));
  return isKnownFrameInfo(info) ? info : nullptr;
}

// ---- NativeFramePeer ----

int16 NativeFramePeer::request(void *record) {
  // Only the cursor request is handled here; other codes go on to the base class with the record
  // untouched.
  if (argumentAt<int16>(record, kRequestCodeAt) != kRequestSetCursor) return NativeWindowPeer::request(record);
  setCursor(argumentAt<int32>(record, kRequestArgumentsAt));
  return 1;
}

int16 NativeFramePeer::onSize(UINT type, int16 x, int16 y, int16 width, int16 height) {
  // The insets are refreshed from the Java peer before the base class handles the new size.
  // Without a Java peer, null is passed.
  insets(insetsOf(javaPeer()));
  return NativeWindowPeer::onSize(type, x, y, width, height);
}

int16 NativeFramePeer::onSetCursor(HWND, UINT hitCode, UINT) {
  // Outside the client area the answer is 0, which leaves borders and caption to the default
  // cursor handling; 1 says the cursor has been set.
  if (hitCode != HTCLIENT) return 0;
  PR_CEnterMonitor(this);
  HCURSOR shown = cursor;
  PR_CExitMonitor(this);
  SetCursor(shown);
  return 1;
}

int16 NativeFramePeer::onMenuCommand(UINT id) {
  NativeMenuBar *bar = menuBar;
  return bar != nullptr && g_menuHooks != nullptr ? g_menuHooks->command(bar, id) : 0;
}

void NativeFramePeer::setCursor(int32 type) {
  // A type outside 0-13 falls back to the arrow: 1 gives the cross, 14 or -1 the arrow.
  const char *name = type >= 0 && type < kCursorTypes ? kCursorOfType[type] : IDC_ARROW;
  HCURSOR loaded = LoadCursor(0, name);
  PR_CEnterMonitor(this);
  // A failed load or the cursor already in use changes nothing. The field is written under the
  // monitor that onSetCursor reads it under, and SetCursor is called only after the monitor is
  // left.
  const bool changed = loaded != 0 && loaded != cursor;
  if (changed) cursor = loaded;
  PR_CExitMonitor(this);
  if (changed) SetCursor(loaded);
}

void NativeFramePeer::setMenuBar(HObject *menuBarPeer) {
  NativeMenuBar *bar =
      menuBarPeer != nullptr && g_menuHooks != nullptr ? g_menuHooks->menuBarOfPeer(menuBarPeer) : nullptr;
  const HMENU handle = bar != nullptr ? g_menuHooks->menuHandle(bar) : 0;
  // The bar is recorded only once the system has accepted its menu, so onMenuCommand does not send
  // commands to a bar that was never attached. A null peer gives handle 0, which removes the
  // current menu.
  if (window == 0 || !SetMenu(window, handle)) return;
  PR_CEnterMonitor(this);
  menuBar = bar;
  PR_CExitMonitor(this);
}

// ---- NativeAppletFramePeer ----

void NativeAppletFramePeer::createWindow(HWND parent) {
  HObject *javaTarget = target();
  if (javaTarget == nullptr) return;
  const auto *place = static_cast<JavaComponentFields *>(javaTarget->body);
  // The Java bounds are cut to the 16-bit values the call takes. The extended style keeps the
  // page's window from getting parent-notify messages about this child.
  window = CreateWindowEx(WS_EX_NOPARENTNOTIFY, className(), "", windowStyle(), static_cast<int16>(place->x),
                          static_cast<int16>(place->y), static_cast<int16>(place->width),
                          static_cast<int16>(place->height), parent, 0, moduleInstance(), nullptr);
  // The device context state and the subclassing both need a window, so a failed creation stops
  // here and leaves window at 0.
  if (window == 0) return;
  dcState = CreateDcState(this);
  subclass();
}

void NativeAppletFramePeer::show(int16 flag) {
  AwtEmbeddedFrameInfo *info = EmbeddedFrameInfoOf(target());
  if (info == nullptr) return;
  // The state test and the showing happen under one hold of the record's monitor. A record no
  // longer on the known list has already ended the call above.
  FrameInfoGuard guard(info);
  if (pageReady(info)) NativeChildPeer::show(flag);
}

// The position is ignored: the frame stays at (0, 0) of the page's window and only its size
// follows. SWP_NOZORDER makes the zero insert-after handle meaningless.
void NativeAppletFramePeer::reshape(int16, int16, int16 width, int16 height) {
  if (window != 0) SetWindowPos(window, 0, 0, 0, width, height, SWP_NOACTIVATE | SWP_NOZORDER);
}

// Goes straight to NativeWindowPeer, so the insets refresh of NativeFramePeer::onSize does not run
// here.
int16 NativeAppletFramePeer::onSize(UINT type, int16 x, int16 y, int16 width, int16 height) {
  return NativeWindowPeer::onSize(type, x, y, width, height);
}

// ---- Natives ----

void basis_awt_windows_WFramePeer_create(HObject *self, HObject *parent) {
  if (self == nullptr) return;
  auto *javaPeer = static_cast<JavaPeerFields *>(self->body);
  // The target decides the kind of peer. An embedded frame takes its parent window from the page
  // record, so the parent argument counts only for an ordinary frame.
  if (AwtEmbeddedFrameInfo *info = EmbeddedFrameInfoOf(javaPeer->target)) {
    createEmbeddedFrame(self, info);
    return;
  }
  if (auto *peer = MakePeer<NativeFramePeer>(self)) peer->createWindow(peer->windowOfPeer(parent));
}

void basis_awt_windows_WFramePeer_setTitle(HObject *self, Hjava_lang_String *title) {
  SetPeerWindowTitle(PeerAs<NativeFramePeer>(self), title);
}

void basis_awt_windows_WFramePeer_setResizable(HObject *self, bool16 resizable) {
  if (auto *peer = PeerAs<NativeFramePeer>(self)) peer->setResizable(resizable != 0 ? 1 : 0);
}

void basis_awt_windows_WFramePeer_setMenuBar(HObject *self, HObject *menuBarPeer) {
  if (auto *peer = PeerAs<NativeFramePeer>(self)) peer->setMenuBar(menuBarPeer);
}

void basis_awt_windows_WFramePeer_setCursor(HObject *self, int32 type) {
  if (auto *peer = PeerAs<NativeFramePeer>(self)) peer->setCursor(type);
}
