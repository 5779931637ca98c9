// awtpeer.cpp: NativePeer, the base of every component peer, and the
// natives of WComponentPeer (awtpeer.h, beanui16/awtpeer.h).
#include "awtpeer.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "awtintl.h"
#include "awtkeys.h"
#include "awtlist.h"
#include "basert16/prtime.h"
#include "beanui16/awtmenu.h"
#include "beanui16/awtpeer.h"
#include "beanui16/awttoolkit.h"
#include "beanvm16/jvbasis.h"
#include "beanvm16/jvexec.h"
#include "beanvm16/jvsys.h"
#include "win16/gdidraw.h"
#include "win16/input.h"
#include "win16/keyboard.h"
#include "win16/paint.h"

namespace {

constexpr int32 kBlack = 0x000000;

// Request codes of a peer.
constexpr int16 kRequestCreateWindow = 257;
constexpr int16 kRequestDestroyWindow = 258;
constexpr int16 kRequestTakeFocus = 259;
constexpr int16 kRequestReplayMessage = 260;
// A request record: the object (far pointer), the 16-bit code, then the
// code's arguments, packed.
constexpr size_t kRequestCodeAt = 4;
// The 4-byte pointer and the 2-byte code come first, so arguments start at 6 and a 32-bit one is
// not aligned.
constexpr size_t kRequestArgumentsAt = 6;

// Each row ties a Java class, field name and signature to the offset the native struct gives it. A
// change to one of these structs needs its row kept in step.
constexpr AwtFieldOffset kPeerFieldOffsets[] = {
    {JV_WCOMPONENT_PEER, "appletPeer", "Lcorvane/applet/AppletPeer;", offsetof(JavaPeerFields, appletPeer)},
    {JV_WCOMPONENT_PEER, "target", "Ljava/awt/Component;", offsetof(JavaPeerFields, target)},
    {JV_WCOMPONENT_PEER, "pData", "I", offsetof(JavaPeerFields, pData)},
    {"java/awt/Component", "x", "I", offsetof(JavaComponentFields, x)},
    {"java/awt/Component", "y", "I", offsetof(JavaComponentFields, y)},
    {"java/awt/Component", "width", "I", offsetof(JavaComponentFields, width)},
    {"java/awt/Component", "height", "I", offsetof(JavaComponentFields, height)},
    {"java/awt/Component", "background", "Ljava/awt/Color;", offsetof(JavaComponentFields, background)},
    {"java/awt/Color", "value", "I", offsetof(JavaColorFields, value)},
    {"java/awt/Event", "data", "I", offsetof(JavaEventFields, data)},
    {"java/awt/Event", "id", "I", offsetof(JavaEventFields, id)},
    {"java/awt/Event", "key", "I", offsetof(JavaEventFields, key)},
    {"java/awt/Event", "modifiers", "I", offsetof(JavaEventFields, modifiers)},
    {"java/awt/Insets", "top", "I", offsetof(JavaInsetsFields, top)},
    {"java/awt/Insets", "left", "I", offsetof(JavaInsetsFields, left)},
    {"java/awt/Insets", "bottom", "I", offsetof(JavaInsetsFields, bottom)},
    {"java/awt/Insets", "right", "I", offsetof(JavaInsetsFields, right)},
    {"java/awt/Rectangle", "x", "I", offsetof(JavaRectangleFields, x)},
    {"java/awt/Rectangle", "y", "I", offsetof(JavaRectangleFields, y)},
    {"java/awt/Rectangle", "width", "I", offsetof(JavaRectangleFields, width)},
    {"java/awt/Rectangle", "height", "I", offsetof(JavaRectangleFields, height)},
};
// These pin a few offsets at compile time; the rows above are for the check at run time.
static_assert(offsetof(JavaPeerFields, target) == 20 && offsetof(JavaPeerFields, pData) == 24);
static_assert(offsetof(JavaComponentFields, x) == 8 && offsetof(JavaComponentFields, background) == 28);
static_assert(offsetof(JavaEventFields, id) == 16 && offsetof(JavaEventFields, modifiers) == 32);

// Native addresses are kept in Java int fields, so they have to fit in 32 bits.
int32 addressOf(const void *p) { return static_cast<int32>(reinterpret_cast<uintptr_t>(p)); }
template <typename T>
T *atAddress(int32 address) {
  // Going through uint32 stops an address with its top bit set, such as 0x80001000, from being
  // sign-extended where pointers are wider.
  return reinterpret_cast<T *>(static_cast<uintptr_t>(static_cast<uint32>(address)));
}

// The high bit means the key is down; the low bit, the toggle state, is ignored.
bool keyDown(INT16 vk) { return (GetKeyState(vk) & 0x8000) != 0; }

// A brush-cache entry replaced by the one of a colour; the old entry stays
// when no new one can be had.
void replaceBrush(GdiCacheEntry *&entry, COLORREF colour) {
  // The new brush is fetched before the old one is released, so the entry never points at a
  // released brush.
  GdiCacheEntry *fresh = GetCachedBrush(colour);
  if (fresh == nullptr) return;
  ReleaseCachedBrush(entry);
  entry = fresh;
}

template <typename T>
T argumentAt(const void *record, size_t at) {
  T value;
  // Copied bytewise because the packed arguments may be unaligned.
  std::memcpy(&value, static_cast<const uint8 *>(record) + at, sizeof value);
  return value;
}

}  // namespace

const AwtFieldOffset *PeerFieldOffsetRows(int32 *count) {
  *count = sizeof kPeerFieldOffsets / sizeof kPeerFieldOffsets[0];
  return kPeerFieldOffsets;
}

bool16 CheckPeerFieldOffsets(ExecEnv *ee) {
  int32 count = 0;
  const AwtFieldOffset *rows = PeerFieldOffsetRows(&count);
  return CheckFieldOffsets(ee, rows, count);
}

// Null for a null Java peer and also once the native peer is gone, because the destructor sets
// pData to 0. Callers have to test the result.
NativePeer *NativePeerOf(HObject *javaPeer) {
  return javaPeer != nullptr ? atAddress<NativePeer>(JavaFields<JavaPeerFields>(javaPeer)->pData) : nullptr;
}

// Java keeps red in the high byte and a COLORREF keeps it in the low one: 0xFF8000 becomes
// 0x020080FF. The 0x02 on top is the PALETTERGB mark, which asks GDI for the nearest palette
// colour.
COLORREF JavaColourReference(int32 rgb) {
  const uint32 red = (rgb >> 16) & 0xFF, green = (rgb >> 8) & 0xFF, blue = rgb & 0xFF;
  return 0x02000000u | blue << 16 | green << 8 | red;
}

// Bits: 1 shift, 2 control, 4 right button, 8 middle button or Alt. Shift with the right button
// gives 5, and the left button adds nothing. Mouse flags do not carry Alt, so its key state is
// read.
int32 MouseModifiers(WPARAM flags) {
  int32 modifiers = 0;
  if (flags & MK_SHIFT) modifiers |= 1;
  if (flags & MK_CONTROL) modifiers |= 2;
  if (flags & MK_RBUTTON) modifiers |= 4;
  if ((flags & MK_MBUTTON) || keyDown(VK_MENU)) modifiers |= 8;
  return modifiers;
}

// The same bits as MouseModifiers, all read from key states, because key messages carry no MK_
// flags.
int32 KeyModifiers() {
  int32 modifiers = 0;
  if (keyDown(VK_SHIFT)) modifiers |= 1;
  if (keyDown(VK_CONTROL)) modifiers |= 2;
  if (keyDown(VK_RBUTTON)) modifiers |= 4;
  if (keyDown(VK_MBUTTON) || keyDown(VK_MENU)) modifiers |= 8;
  return modifiers;
}

// Stores this object's address in the Java peer's pData, from which NativePeerOf finds it again.
// The foreground starts black; there is no background brush until setColour makes one.
NativePeer::NativePeer(HObject *javaPeer)
    : NativeObject(javaPeer), foreground(GetCachedBrush(JavaColourReference(kBlack))), background(nullptr),
      charset(IntlFunctionsAvailable() ? static_cast<int16>(DefaultCharsetId()) : 0) {
  if (javaPeer != nullptr) JavaFields<JavaPeerFields>(javaPeer)->pData = addressOf(this);
}

NativePeer::~NativePeer() {
  if (MouseInsidePeer() == this) SetMouseInsidePeer(nullptr);
  ReleaseCachedBrush(foreground);
  ReleaseCachedBrush(background);
  // A graphics context may keep the wrapper: it must not reach this peer.
  if (dcState != nullptr) dcState->owner = nullptr;
  ReleaseDcReference(dcState);
  ReleaseFontReference(font);
  // pData is cleared only if it still names this object, so a newer native peer of the same Java
  // object keeps its link.
  if (owner != nullptr && NativePeerOf(owner) == this) JavaFields<JavaPeerFields>(owner)->pData = 0;
  owner = nullptr;
}

void NativePeer::dispose() {
  // Copied first, because the destructor clears `owner` and the object no longer exists when the
  // monitor is left. Holding the Java peer's monitor across the delete shuts out other threads
  // that enter it.
  HObject *javaPeer = owner;
  if (javaPeer != nullptr) monitorEnter(javaPeer);
  delete this;
  if (javaPeer != nullptr) monitorExit(javaPeer);
}

// Returns 1 for a code it handled and 0 for one it does not know. Arguments are read only after
// the code is known, since their layout depends on it.
int16 NativePeer::request(void *record) {
  switch (argumentAt<int16>(record, kRequestCodeAt)) {
    case kRequestCreateWindow:
      createWindow(argumentAt<HWND>(record, kRequestArgumentsAt));
      return 1;
    case kRequestDestroyWindow:
      destroyWindow(argumentAt<HWND>(record, kRequestArgumentsAt));
      return 1;
    case kRequestTakeFocus:
      takeFocus();
      return 1;
    case kRequestReplayMessage:
      // Two 32-bit addresses: the queued event at offset 6 and the Java event at offset 10.
      replayMessage(atAddress<QueuedEvent>(argumentAt<int32>(record, kRequestArgumentsAt)),
                    atAddress<HObject>(argumentAt<int32>(record, kRequestArgumentsAt + 4)));
      return 1;
    default:
      return 0;
  }
}

HWND NativePeer::windowOfPeer(HObject *javaPeer) {
  NativePeer *peer = NativePeerOf(javaPeer);
  return peer != nullptr ? static_cast<DcOwner *>(peer)->windowHandle() : 0;
}

// 0 is the foreground, 1 the background, anything else null. No reference is added for the caller.
GdiCacheEntry *NativePeer::getColour(int16 which) {
  return which == 0 ? foreground : which == 1 ? background : nullptr;
}

// Returns 0 only for an unknown `which`. A colour already set costs nothing, and 1 is returned
// even when no new brush could be had and the old one stays.
int16 NativePeer::setColour(int16 which, COLORREF colour) {
  if (which == 0) {
    if (foreground == nullptr || foreground->colour != colour) replaceBrush(foreground, colour);
    return 1;
  }
  if (which != 1) return 0;
  if (background != nullptr && background->colour == colour) return 1;
  replaceBrush(background, colour);
  // A DC holds its own background colour, so a peer with a window and a DC state passes the change
  // on at once.
  if (windowHandle() != 0 && dcState != nullptr) {
    if (HDC dc = AcquireDc(nullptr, dcState)) SetBkColor(dc, colour);
    ReleaseDc(dcState);
  }
  return 1;
}

FontEntry *NativePeer::getFont() { return font; }

int16 NativePeer::setFont(FontEntry *entry) {
  // The new reference is taken before the old one is dropped, so setting the same font again
  // cannot release its last reference in between.
  AddFontReference(entry);
  ReleaseFontReference(font);
  font = entry;
  return 1;
}

int16 NativePeer::charsetId() { return charset; }

int16 NativePeer::onClose() {
  post(AWT_EVENT_8, 0, nullptr);
  return 1;
}

int16 NativePeer::onDestroy() { return 0; }

int16 NativePeer::onPaint(UINT, int16 x, int16 y, int16 w, int16 h) {
  // Only an all-zero rectangle posts nothing; one non-zero value is enough for an event.
  if (x != 0 || y != 0 || w != 0 || h != 0) PostPaintEvent(owner, AWT_EVENT_1, x, y, w, h);
  return 0;
}

int16 NativePeer::onEraseBackground(HDC) { return 1; }

int16 NativePeer::onControlColour(HDC dc) {
  if (background != nullptr) SetBkColor(dc, background->colour);
  if (foreground != nullptr) SetTextColor(dc, foreground->colour);
  return 1;
}

// The native size is kept even without a Java owner. With one, the component's fields are written
// before the event is posted, so the handler finds the new size already there.
int16 NativePeer::onSize(UINT, int16, int16, int16 w, int16 h) {
  width = w;
  height = h;
  if (owner == nullptr) return 0;
  if (HObject *component = target()) {
    JavaFields<JavaComponentFields>(component)->width = w;
    JavaFields<JavaComponentFields>(component)->height = h;
  }
  post(AWT_EVENT_6, 0, nullptr, w, h);
  return 0;
}

int16 NativePeer::onMove(int16, int16) { return 0; }

int16 NativePeer::onMouseDown(int16 button, WPARAM flags, int16 x, int16 y) {
  if (owner == nullptr) return 0;
  const int64 now = PR_NowMS();
  // Each press is compared with the one before it, not with the first. With a 500 ms double-click
  // time, presses at 1000, 1400 and 1800 count 1, 2 and 3, and one at 2400 starts again at 1.
  if (now - lastMouseDown > static_cast<int64>(GetDoubleClickTime()))
    clickCount = 1;
  else
    ++clickCount;
  lastMouseDown = now;
  // Focus is asked for and the mouse captured before the press is posted.
  if (lacksFocus()) takeFocus();
  captureMouse(button, flags);
  post(AWT_EVENT_9, now, nullptr, x, y, clickCount, MouseModifiers(flags));
  return 0;
}

int16 NativePeer::onMouseUp(int16 button, WPARAM flags, int16 x, int16 y) {
  if (owner == nullptr) return 0;
  // The capture is given up before the event is posted, and releaseMouse's answer decides the
  // return value. The posted click count is 1 whatever the press counted.
  const int16 released = releaseMouse(button, flags, x, y);
  post(AWT_EVENT_10, PR_NowMS(), nullptr, x, y, 1, MouseModifiers(flags));
  return released != 0 ? 1 : 0;
}

int16 NativePeer::onMouseMove(int16 drag, WPARAM flags, int16 x, int16 y) {
  post(drag != 0 ? AWT_EVENT_3 : AWT_EVENT_2, PR_NowMS(), nullptr, x, y, MouseModifiers(flags));
  return 0;
}

// Posts only keys that translate to an action or a plain code. Other keys post nothing here; their
// characters arrive through onChar, which posts the same event as a plain key.
int16 NativePeer::onKeyDown(UINT key, UINT) {
  const JavaKey java = TranslateVirtualKey(key);
  if (java.kind == JavaKeyKind::Action)
    post(AWT_EVENT_13, PR_NowMS(), nullptr, 0, 0, java.code, KeyModifiers());
  else if (java.kind == JavaKeyKind::Plain)
    post(AWT_EVENT_11, PR_NowMS(), nullptr, 0, 0, java.code, KeyModifiers());
  return 0;
}

int16 NativePeer::onKeyUp(UINT key, UINT scanCode) {
  if (owner == nullptr) return 0;
  const JavaKey java = TranslateVirtualKey(key);
  if (java.kind == JavaKeyKind::Action) {
    post(AWT_EVENT_14, PR_NowMS(), nullptr, 0, 0, java.code, KeyModifiers());
  } else if (java.kind == JavaKeyKind::Plain) {
    post(AWT_EVENT_12, PR_NowMS(), nullptr, 0, 0, java.code, KeyModifiers());
  } else if (java.kind == JavaKeyKind::None) {
    // There is no character message for a key going up, so the character is worked out here from
    // the current keyboard state.
    BYTE state[256];
    GetKeyboardState(state);
    DWORD character = 0;
    // Only a result of exactly one character is posted. Keys with no translation, dead keys and
    // two-character results are dropped.
    if (ToAscii(key, scanCode, state, &character, 0) == 1)
      post(AWT_EVENT_12, PR_NowMS(), nullptr, 0, 0, static_cast<int32>(character & 0xFF), KeyModifiers());
  }
  return 0;
}

int16 NativePeer::onChar(UINT character) {
  // Carriage return is not posted from here, nor is a DBCS lead byte, which is only half a
  // character.
  if (owner == nullptr || character == 13 || IsDBCSLeadByte(static_cast<BYTE>(character))) return 0;
  // Unlike the key handlers above, this passes the current window message along with the event.
  post(AWT_EVENT_11, PR_NowMS(), currentMessage(), 0, 0, static_cast<int32>(character), KeyModifiers());
  return 1;
}

int16 NativePeer::onGotFocus() {
  post(AWT_EVENT_25, 0, nullptr);
  return 0;
}

int16 NativePeer::onLostFocus() {
  post(AWT_EVENT_26, 0, nullptr);
  return 0;
}

// From here to onHitTest the base does nothing and answers 0; a peer that cares overrides the
// handler.
int16 NativePeer::onSetCursor(HWND, UINT, UINT) { return 0; }
int16 NativePeer::onScroll(UINT, int16) { return 0; }
int16 NativePeer::onControlCommand(UINT, UINT) { return 0; }
int16 NativePeer::onMenuCommand(UINT) { return 0; }
int16 NativePeer::onMenuSelect(WPARAM, LPARAM) { return 0; }
int16 NativePeer::onHitTest(POINT *, WPARAM) { return 0; }
// Owner-drawn menu items are the menus' module's to draw and measure.
int16 NativePeer::onDrawMenuItem(WPARAM wParam, DRAWITEMSTRUCT *item) { return AwtDrawMenuItem(wParam, item); }
int16 NativePeer::onMeasureMenuItem(WPARAM wParam, MEASUREITEMSTRUCT *item) {
  return AwtMeasureMenuItem(wParam, item);
}

// A list or choice item's data is the CompoundString of its text.
int16 NativePeer::onDrawItem(WPARAM, DRAWITEMSTRUCT *item) {
  const bool selected = (item->itemState & ODS_SELECTED) != 0;
  // A selected item swaps the two brushes: text in the background colour on a foreground fill.
  // With no background set, an unselected item is not filled and a selected one keeps the DC's
  // text colour.
  GdiCacheEntry *text = selected ? background : foreground;
  GdiCacheEntry *fill = selected ? foreground : background;
  if (text != nullptr) SetTextColor(item->hDC, text->colour);
  if (fill != nullptr) {
    SetBkColor(item->hDC, fill->colour);
    FillRect(item->hDC, &item->rcItem, static_cast<HBRUSH>(fill->object));
  }
  DrawItemString(this, item);
  // Drawn last because DrawFocusRect inverts the pixels under it; a later fill would wipe it out.
  if (item->itemState & ODS_FOCUS) DrawFocusRect(item->hDC, &item->rcItem);
  return 1;
}

int16 NativePeer::unusedOperation44() { return 0; }
int16 NativePeer::onDeleteItem(WPARAM, DELETEITEMSTRUCT *item) { return DeleteItemString(item); }
int16 NativePeer::onDoubleClick(int16) { return 1; }

// Returns 0 when there is no window, which releaseDc accepts.
HDC NativePeer::acquireDc() {
  const HWND window = windowHandle();
  return window != 0 ? GetDC(window) : 0;
}

void NativePeer::releaseDc(HDC dc) {
  // The kept DC state is dealt with before the handle goes back to Windows. A zero `dc` skips only
  // that last call.
  ClearDcClient(dcState);
  DetachDc(dcState);
  if (dc != 0) ReleaseDC(windowHandle(), dc);
}

// The brush belongs to the cache entry. A later background change may release it, so callers
// should not keep or delete the handle.
HBRUSH NativePeer::backgroundBrush() {
  return background != nullptr ? static_cast<HBRUSH>(background->object) : 0;
}

HObject *NativePeer::target() const {
  return owner != nullptr ? JavaFields<JavaPeerFields>(owner)->target : nullptr;
}

void NativePeer::post(int16 kind, int64 time, const MSG *msg, int32 a1, int32 a2, int32 a3, int32 a4) {
  // Without a Java owner the event is dropped, which is why handlers such as onGotFocus need no
  // test of their own.
  if (owner != nullptr) PostPeerEvent(owner, kind, time, msg, a1, a2, a3, a4, 0);
}

// ---- The natives of WComponentPeer ----

void basis_awt_windows_WComponentPeer_dispose0(HObject *self) {
  // The destructor clears pData, so a second call finds no peer and does nothing.
  if (NativePeer *peer = NativePeerOf(self)) peer->dispose();
}

void basis_awt_windows_WComponentPeer_show(HObject *self) {
  if (NativePeer *peer = NativePeerOf(self)) peer->show(1);
}

void basis_awt_windows_WComponentPeer_hide(HObject *self) {
  if (NativePeer *peer = NativePeerOf(self)) peer->show(0);
}

void basis_awt_windows_WComponentPeer_enable(HObject *self) {
  if (NativePeer *peer = NativePeerOf(self)) peer->enable(1);
}

void basis_awt_windows_WComponentPeer_disable(HObject *self) {
  if (NativePeer *peer = NativePeerOf(self)) peer->enable(0);
}

void basis_awt_windows_WComponentPeer_setForeground(HObject *self, HObject *colour) {
  NativePeer *peer = NativePeerOf(self);
  // A null colour leaves the present one in place.
  if (peer != nullptr && colour != nullptr)
    peer->setColour(0, JavaColourReference(JavaFields<JavaColorFields>(colour)->value));
}

void basis_awt_windows_WComponentPeer_setBackground(HObject *self, HObject *colour) {
  NativePeer *peer = NativePeerOf(self);
  if (peer != nullptr && colour != nullptr)
    peer->setColour(1, JavaColourReference(JavaFields<JavaColorFields>(colour)->value));
}

void basis_awt_windows_WComponentPeer_setFont(HObject *self, HObject *font) {
  NativePeer *peer = NativePeerOf(self);
  if (peer != nullptr && font != nullptr) peer->setFont(GetFontEntry(font));
}

void basis_awt_windows_WComponentPeer_requestFocus(HObject *self) {
  if (NativePeer *peer = NativePeerOf(self)) peer->takeFocus();
}

void basis_awt_windows_WComponentPeer_nextFocus(HObject *self) {
  if (NativePeer *peer = NativePeerOf(self)) peer->nextFocus();
}

// The peer works in 16-bit coordinates, so each value has to lie within -32768 to 32767.
void basis_awt_windows_WComponentPeer_reshape(HObject *self, int32 x, int32 y, int32 width, int32 height) {
  if (NativePeer *peer = NativePeerOf(self))
    peer->reshape(static_cast<int16>(x), static_cast<int16>(y), static_cast<int16>(width),
                  static_cast<int16>(height));
}

bool16 basis_awt_windows_WComponentPeer_handleEvent(HObject *self, HObject *event) {
  if (NativePeerOf(self) == nullptr || event == nullptr) return 0;
  const int32 data = JavaFields<JavaEventFields>(event)->data;
  // Zero marks an event with no queued record behind it, or one already replayed.
  if (data == 0) return 0;
  QueuedEvent *record = EventForReplay(data);
  // Finding the record takes the queue monitor, which lets other threads
  // run; one of them may have disposed of the peer meanwhile.
  NativePeer *peer = NativePeerOf(self);
  // The peer is looked up again after the wait, and the record must belong to this same Java peer
  // before it is replayed.
  if (record == nullptr || record->peer != self || peer == nullptr) return 0;
  peer->replayMessage(record, event);
  ReturnReplayedEvent(record);
  // Cleared after the record has been returned, so handling the same event again stops at the zero
  // test and never reaches the old record.
  JavaFields<JavaEventFields>(event)->data = 0;
  return 1;
}

// Writes `data` into the first 32 bits of the object's body, so the object's first field must be
// an int. Returns the same object, or null when nothing was written.
HObject *basis_awt_windows_WComponentPeer_setData(HObject *self, int32 data, HObject *object) {
  if (NativePeerOf(self) == nullptr || object == nullptr) return nullptr;
  *static_cast<int32 *>(object->body) = data;
  return object;
}

void basis_awt_windows_WComponentPeer_widget_repaint(HObject *self, int32 x, int32 y, int32 width, int32 height) {
  // Queues a paint event instead of drawing; it is AWT_EVENT_0, where onPaint posts AWT_EVENT_1.
  if (NativePeer *peer = NativePeerOf(self)) PostPaintEvent(peer->owner, AWT_EVENT_0, x, y, width, height);
}
