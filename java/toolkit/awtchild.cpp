// awtchild.cpp: NativeChildPeer, the subclass procedure and its message
// table, the toolkit's child window class and the canvas peer (awtpeer.h).
#include <cstdint>
#include <cstring>

#include "awtintl.h"
#include "awtpeer.h"
#include "basert16/prtime.h"
#include "beanui16/awtpalette.h"
#include "beanui16/awtpeer.h"
#include "beanui16/awttoolkit.h"
#include "beanvm16/jvcallin.h"
#include "beanvm16/jvexcept.h"
#include "beanvm16/jvexec.h"
#include "win16/gdidraw.h"
#include "win16/gdipal.h"
#include "win16/gdirgn.h"
#include "win16/input.h"
#include "win16/keyboard.h"
#include "win16/module.h"
#include "win16/paint.h"

namespace {

// Ties a toolkit window to its C++ peer and turns the window's messages into calls on that peer.
// createWindow makes the window and subclass stores the peer's address in two window properties,
// from which GetPeer rebuilds it. PeerSubclassProc then hands each message to handleMessage, which
// picks an on... method; an answer of 0 sends the message on to the procedure the window had
// before. WM_DESTROY undoes the tie through onDestroy, after which window is 0 and methods that
// test it do nothing. The canvas peer at the end adds a background brush taken from the Java
// component.
constexpr char kHighProperty[] = "ThisPtr";
constexpr char kLowProperty[] = "ThisLow";
constexpr char kLibraryName[] = "beanui16.dll";
constexpr int32 kLightGrey = 0xC0C0C0;
constexpr int32 kFirstKeyEvent = 400, kLastKeyEvent = 404;
// lParam bit 24 of a key message: an extended key (the grey block).
constexpr LPARAM kExtendedKey = 0x01000000;

// Both atoms are added with the first child peer and never deleted.
void addPropertyAtoms() {
  // GlobalAddAtom raises an atom's count on each call, so the flag keeps this process to one
  // addition however many peers are built.
  static bool added = false;
  if (added) return;
  GlobalAddAtom(kHighProperty);
  GlobalAddAtom(kLowProperty);
  added = true;
}

// The stored message is read by byte offset: window at 0, number at 2, wParam at 4, lParam at 6.
// The copy through memcpy matters because a four-byte value at offset 6 need not be aligned.
WORD messageWord(const QueuedEvent *record, size_t at) {
  WORD value;
  std::memcpy(&value, record->message + at, sizeof value);
  return value;
}
LPARAM messageLong(const QueuedEvent *record, size_t at) {
  LPARAM value;
  std::memcpy(&value, record->message + at, sizeof value);
  return value;
}

// The character a key makes with the Java modifiers in place of the
// keyboard's Shift, Control and Alt.
UINT retranslate(UINT character, int32 modifiers) {
  // VkKeyScan puts the virtual key in the low byte and the shift state in the high one; the latter
  // is dropped because the Java modifiers replace it.
  const UINT vk = static_cast<UINT>(VkKeyScan(character)) & 0xFF;
  BYTE state[256];
  GetKeyboardState(state);
  // Only these three keys are overridden, so toggles such as Caps Lock keep their real state. With
  // modifier 1, an 'a' becomes 'A' on a US layout with Caps Lock off.
  state[VK_SHIFT] = (modifiers & 1) ? 0x80 : 0;
  state[VK_CONTROL] = (modifiers & 2) ? 0x80 : 0;
  state[VK_MENU] = (modifiers & (4 | 8)) ? 0x80 : 0;
  DWORD out = 0;
  // Any answer but 1 means the key gives no single character (none, or a dead key), and the
  // character passed in is kept.
  return ToAscii(vk, MapVirtualKey(vk, 0), state, &out, 0) == 1 ? static_cast<UINT>(out & 0xFF) : character;
}

bool isKeypadKey(WPARAM vk, LPARAM lParam) {
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return true;
  // The grey block and the keypad share virtual keys; only the grey ones set the extended bit.
  // VK_HOME without it is therefore the keypad's 7 with Num Lock off.
  if (lParam & kExtendedKey) return false;
  switch (vk) {
    case VK_CLEAR: case VK_PRIOR: case VK_NEXT: case VK_END: case VK_HOME:
    case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN: case VK_INSERT:
      return true;
    default:
      return false;
  }
}

int16 buttonOf(UINT message, UINT left, UINT right) {
  return message == left ? 1 : message == right ? 2 : 3;
}

// With several buttons held one is reported, in the order left, middle, right. The numbers match
// buttonOf: 1 left, 2 right, 3 middle.
int16 dragOf(WPARAM flags) {
  return (flags & MK_LBUTTON) ? 1 : (flags & MK_MBUTTON) ? 3 : (flags & MK_RBUTTON) ? 2 : 0;
}

// The sign must survive: with the mouse captured, a point left of the window arrives as 0xFFFB and
// has to be read as -5, not 65531.
int16 lowSigned(LPARAM lParam) { return static_cast<int16>(LOWORD(lParam)); }
int16 highSigned(LPARAM lParam) { return static_cast<int16>(HIWORD(lParam)); }

// Items are drawn by their owners only while the shell's text functions
// are there.
bool ownerDrawing() { return IntlFunctionsAvailable() != 0; }

}  // namespace

// ---- The class and the peer's window ----

void RegisterChildClass() { RegisterToolkitClass(AWT_CHILD_CLASS); }

void RegisterToolkitClass(const char *name) {
  WNDCLASS wc = {};
  // A class that is already registered is left alone, so callers may ask before each window they
  // make.
  if (GetClassInfo(GetModuleHandle(kLibraryName), name, &wc)) return;
  // CS_DBLCLKS is what makes Windows send the double-click messages handleMessage waits for; the
  // two redraw styles repaint the whole window when its size changes.
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  // The class itself does nothing special: the peer's behaviour comes from the subclass procedure
  // put on each window later.
  wc.lpfnWndProc = DefWindowProc;
  wc.hInstance = GetModuleHandle(kLibraryName);
  wc.hIcon = LoadIcon(0, IDI_APPLICATION);
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
  wc.lpszClassName = name;
  RegisterClass(&wc);
}

NativeChildPeer::NativeChildPeer(HObject *javaPeer) : NativePeer(javaPeer) { addPropertyAtoms(); }

NativeChildPeer::~NativeChildPeer() {
  // A window still set here never went through onDestroy. Its properties would go on naming a
  // freed peer, so the tie is cut first.
  if (window != 0) unsubclass();
}

void NativeChildPeer::dispose() {
  // DestroyWindow sends WM_DESTROY before it returns, so onDestroy has cleaned up and zeroed
  // window by the time the base class disposes.
  if (window != 0) destroyWindow(window);
  NativePeer::dispose();
}

void NativeChildPeer::createWindow(HWND parent) {
  HObject *component = target();
  if (component == nullptr) return;
  RegisterChildClass();
  const JavaComponentFields *bounds = JavaFields<JavaComponentFields>(component);
  const POINT place = placeInParent(parent, windowStyle(), static_cast<int16>(bounds->x), static_cast<int16>(bounds->y));
  window = CreateWindow(className(), "", windowStyle(), static_cast<INT16>(place.x), static_cast<INT16>(place.y),
                        static_cast<INT16>(bounds->width), static_cast<INT16>(bounds->height), parent, 0,
                        moduleInstance(), nullptr);
  if (window == 0) return;
  dcState = CreateDcState(static_cast<DcOwner *>(this));
  // Subclassing comes last: messages sent during creation go to the class's own procedure, and
  // dcState is in place before handleMessage first runs.
  subclass();
}

void NativeChildPeer::destroyWindow(HWND w) { DestroyWindow(w); }

void NativeChildPeer::show(int16 flag) {
  if (window == 0) return;
  if (flag != 0)
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  else
    ShowWindow(window, SW_HIDE);
}

// Java counts a child's position from its parent's outer corner, the
// window from the parent's client area: the difference is the parent's
// caption and borders.
POINT NativeChildPeer::fromParentCorner(HWND parent, int16 x, int16 y) {
  RECT outer;
  GetWindowRect(parent, &outer);
  POINT client = {0, 0};
  ClientToScreen(parent, &client);
  // With the parent's outer corner at (100, 100) and its client area starting at (104, 123),
  // Java's (10, 30) becomes (6, 7).
  return POINT{static_cast<int16>(x - (client.x - outer.left)), static_cast<int16>(y - (client.y - outer.top))};
}

// Where a window of that style is made: a child window of a parent at the
// position as reshape would put it, any other window where Java says.
POINT NativeChildPeer::placeInParent(HWND parent, DWORD style, int16 x, int16 y) {
  if (parent != 0 && (style & WS_CHILD) != 0) return fromParentCorner(parent, x, y);
  return POINT{x, y};
}

void NativeChildPeer::reshape(int16 x, int16 y, int16 w, int16 h) {
  if (window == 0) return;
  const HWND parent = GetParent(window);
  // GetParent also answers the owner of an owned top-level window. Such a window is placed in
  // screen coordinates, so the shift is made only where there is a parent and no owner.
  if (GetWindow(window, GW_OWNER) == 0 && parent != 0) {
    const POINT place = fromParentCorner(parent, x, y);
    x = static_cast<int16>(place.x);
    y = static_cast<int16>(place.y);
  }
  SetWindowPos(window, 0, x, y, w, h, SWP_NOACTIVATE | SWP_NOZORDER);
}

void NativeChildPeer::enable(int16 flag) {
  if (window != 0) EnableWindow(window, flag != 0);
}

void NativeChildPeer::takeFocus() {
  if (window != 0) SetFocus(window);
}

// The sense is inverted: 1 means the focus is elsewhere, 0 that this window has it.
int16 NativeChildPeer::lacksFocus() { return GetFocus() != window ? 1 : 0; }

void NativeChildPeer::captureMouse(int16, WPARAM) {
  // Captures nest: the first call takes the mouse and the matching last releaseMouse gives it
  // back. A release without a capture leaves the count at 0.
  if (captureCount++ == 0) SetCapture(window);
}

int16 NativeChildPeer::releaseMouse(int16, WPARAM, int16, int16) {
  if (captureCount > 0 && --captureCount == 0) ReleaseCapture();
  return 0;
}

// The window gets the font of the peer's character set when the shell's
// text functions are there.
int16 NativeChildPeer::setFont(FontEntry *entry) {
  NativePeer::setFont(entry);
  if (entry == nullptr || window == 0) return 1;
  const HFONT shown = IntlFunctionsAvailable() ? FontForCharset(static_cast<uint16>(charsetId()), entry) : entry->font;
  SendMessage(window, WM_SETFONT, shown, 1);
  return 1;
}

int16 NativeChildPeer::unusedOperation50() { return 0; }

HINSTANCE NativeChildPeer::moduleInstance() { return GetModuleHandle(kLibraryName); }

void NativeChildPeer::applyState(HDC dc) { SelectClipRgn(dc, 0); }

void NativeChildPeer::subclass() {
  // The cast to NativePeer matters because GetPeer turns the number back into exactly that type,
  // and a class with several bases can have them at different addresses.
  const auto address = static_cast<uint32>(reinterpret_cast<uintptr_t>(static_cast<NativePeer *>(this)));
  // A property holds a 16-bit handle here, so the address is split: 0x12345678 is stored as 0x1234
  // and 0x5678. Both halves must be set before the procedure changes, since PeerSubclassProc finds
  // the peer through them.
  SetProp(window, kHighProperty, static_cast<HANDLE>(address >> 16));
  SetProp(window, kLowProperty, static_cast<HANDLE>(address & 0xFFFF));
  previousProc = reinterpret_cast<WNDPROC>(
      SetWindowLong(window, GWL_WNDPROC, static_cast<LONG>(reinterpret_cast<uintptr_t>(PeerSubclassProc))));
}

void NativeChildPeer::unsubclass() {
  SetWindowLong(window, GWL_WNDPROC, static_cast<LONG>(reinterpret_cast<uintptr_t>(previousProc)));
  // replayMessage takes a null previousProc as the sign that the window is no longer subclassed.
  previousProc = nullptr;
  RemoveProp(window, kHighProperty);
  RemoveProp(window, kLowProperty);
}

// ---- Messages ----

NativePeer *GetPeer(HWND window) {
  if (window == 0) return nullptr;
  const uint32 high = GetProp(window, kHighProperty), low = GetProp(window, kLowProperty);
  // One half may rightly be zero; only both together mean that the window has no peer.
  if (high == 0 && low == 0) return nullptr;
  return reinterpret_cast<NativePeer *>(static_cast<uintptr_t>(high << 16 | low));
}

LRESULT PeerSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto *peer = static_cast<NativeChildPeer *>(GetPeer(window));
  if (peer == nullptr) return 0;
  const DWORD position = GetMessagePos();
  const MSG record = {window, message, wParam, lParam, GetMessageTime(),
                      {static_cast<INT16>(LOWORD(position)), static_cast<INT16>(HIWORD(position))}};
  // Unsubclassing during WM_DESTROY leaves this call the procedure it had.
  const WNDPROC previous = peer->previousProc;
  const MSG *outer = peer->message;
  // Handling a message can send another to the same window. Each call points message at its own
  // record on the stack and puts the outer one back, so no pointer to a finished call's record
  // stays behind.
  peer->message = &record;
  LRESULT result = 0;
  if (peer->handleMessage(message, wParam, lParam, &result) == 0)
    result = CallWindowProc(previous, window, message, wParam, lParam);
  // A Java thread may have disposed of the peer while this message posted
  // (its window is gone then, and the properties with it).
  if (GetPeer(window) == peer) peer->message = outer;
  return result;
}

// A nonzero answer ends the message with *result as its reply. On 0 the previous procedure runs
// and its reply replaces *result, so a value set beside a 0 answer is not seen.
int16 NativeChildPeer::handleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT *result) {
  *result = 0;
  RECT r;
  switch (msg) {
    case WM_DESTROY:
      return onDestroy();
    case WM_MOVE:
      // The window is measured afresh because the message's own numbers describe the client area,
      // while the peer is told the outer corner in screen coordinates.
      GetWindowRect(window, &r);
      return onMove(r.left, r.top);
    case WM_SIZE: {
      GetWindowRect(window, &r);
      const int16 answer = onSize(wParam, r.left, r.top, static_cast<int16>(r.right - r.left),
                                  static_cast<int16>(r.bottom - r.top));
      *result = answer == 0 ? 1 : 0;
      return answer;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      if (wParam == window) return 0;
      const int16 answer = msg == WM_SETFOCUS ? onGotFocus() : onLostFocus();
      *result = answer == 0 ? 1 : 0;
      return answer;
    }
    case WM_PAINT:
      // The update rectangle has to be read before onPaint calls BeginPaint, which empties it.
      GetUpdateRect(window, &r, FALSE);
      return onPaint(wParam, r.left, r.top, static_cast<int16>(r.right - r.left),
                     static_cast<int16>(r.bottom - r.top));
    case WM_CLOSE:
      return onClose();
    case WM_ERASEBKGND: {
      const int16 answer = onEraseBackground(static_cast<HDC>(wParam));
      *result = answer;
      return answer;
    }
    case WM_CTLCOLOR: {
      // Windows asks the parent for a control's colours, so the question is passed to the
      // control's own peer; the reply must be the background brush.
      NativePeer *control = GetPeer(w16_CtlColorControl(lParam));
      if (control == nullptr) return 0;
      const int16 answer = control->onControlColour(static_cast<HDC>(wParam));
      if (answer != 0 && control->getColour(1) != nullptr) *result = control->getColour(1)->object;
      return answer;
    }
    case WM_SETCURSOR: {
      const int16 answer = onSetCursor(static_cast<HWND>(wParam), LOWORD(lParam), HIWORD(lParam));
      *result = answer;
      return answer;
    }
    case WM_DRAWITEM: {
      auto *item = reinterpret_cast<DRAWITEMSTRUCT *>(static_cast<uintptr_t>(static_cast<uint32>(lParam)));
      if (!ownerDrawing() || item == nullptr) return 0;
      if (item->CtlType == ODT_MENU) return onDrawMenuItem(wParam, item);
      NativePeer *owner = GetPeer(item->hwndItem);
      return owner != nullptr ? owner->onDrawItem(wParam, item) : 0;
    }
    case WM_MEASUREITEM: {
      auto *item = reinterpret_cast<MEASUREITEMSTRUCT *>(static_cast<uintptr_t>(static_cast<uint32>(lParam)));
      if (!ownerDrawing() || item == nullptr || item->CtlType != ODT_MENU) return 0;
      return onMeasureMenuItem(wParam, item);
    }
    case WM_DELETEITEM: {
      auto *item = reinterpret_cast<DELETEITEMSTRUCT *>(static_cast<uintptr_t>(static_cast<uint32>(lParam)));
      if (!ownerDrawing() || item == nullptr) return 0;
      return onDeleteItem(wParam, item);
    }
    case WM_NCHITTEST: {
      POINT cursor = {lowSigned(lParam), highSigned(lParam)};
      return onHitTest(&cursor, wParam);
    }
    case WM_KEYDOWN:
      // Bits 16 to 23 of lParam are the scan code: 0x011E0001 gives 0x1E, the extended bit above
      // it being masked off.
      return onKeyDown(wParam, (static_cast<DWORD>(lParam) >> 16) & 0xFF);
    case WM_KEYUP:
      return onKeyUp(wParam, (static_cast<DWORD>(lParam) >> 16) & 0xFF);
    case WM_CHAR:
    case WM_SYSCHAR:
      return onChar(wParam);
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
      // Alt and the keypad's digits compose a character: the keys go on.
      if (isKeypadKey(wParam, lParam)) return 1;
      return msg == WM_SYSKEYDOWN ? onKeyDown(wParam, (static_cast<DWORD>(lParam) >> 16) & 0xFF)
                                  : onKeyUp(wParam, (static_cast<DWORD>(lParam) >> 16) & 0xFF);
    case WM_COMMAND: {
      int16 answer;
      if (NativePeer *control = GetPeer(w16_CommandControl(lParam))) {
        answer = control->onControlCommand(w16_CommandNotification(lParam), wParam);
      } else {
        // No peer stands behind the handle, so notification 0 is taken as a menu choice. The
        // answer stays 0 and the previous procedure sees the command too.
        if (w16_CommandNotification(lParam) == 0) onMenuCommand(wParam);
        answer = 0;
      }
      *result = answer == 0 ? 1 : 0;
      return answer;
    }
    case WM_HSCROLL:
      if (w16_ScrollControl(lParam) == 0) return 0;
      [[fallthrough]];
    case WM_VSCROLL: {
      NativePeer *bar = GetPeer(w16_ScrollControl(lParam));
      return bar != nullptr ? bar->onScroll(wParam, w16_ScrollPosition(lParam)) : 0;
    }
    case WM_MENUSELECT:
      return onMenuSelect(wParam, lParam);
    case WM_MOUSEMOVE:
      return onMouseMove(dragOf(wParam), wParam, lowSigned(lParam), highSigned(lParam));
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      return onMouseDown(buttonOf(msg, WM_LBUTTONDOWN, WM_RBUTTONDOWN), wParam, lowSigned(lParam), highSigned(lParam));
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      return onMouseUp(buttonOf(msg, WM_LBUTTONUP, WM_RBUTTONUP), wParam, lowSigned(lParam), highSigned(lParam));
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
      // Windows sends a double click in place of the second press. Each of these messages is two
      // above its button-down (0x203 and 0x201 for the left), so the press is delivered first,
      // then the double click.
      SendMessage(window, msg - 2, wParam, lParam);
      return onDoubleClick(buttonOf(msg, WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK));
    case WM_QUERYNEWPALETTE:
      return realizePalette(true);
    case WM_PALETTECHANGED:
      // The window's own palette change is skipped, as answering it by realizing again could go on
      // without end.
      if (wParam != window) realizePalette(false);
      return 0;
    default:
      return 0;
  }
}

// Realizes the screen palette in the window's device context; the window
// is repainted when entries changed (or always, for a palette change of
// another window).  1 when entries changed and this is the answer asked.
int16 NativeChildPeer::realizePalette(bool onlyWhenChanged) {
  HDC dc = AcquireDc(nullptr, dcState);
  UINT changed = 0;
  if (dc != 0) {
    PaletteState *screen = GetScreenPaletteState();
    changed = RealizePaletteState(screen, dc, ShellManagesPalette());
    ReleasePaletteReference(screen);
  }
  ReleaseDc(dcState);
  if (onlyWhenChanged && changed == 0) return 0;
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
  return onlyWhenChanged ? 1 : 0;
}

// ---- What the peer does with them ----

int16 NativeChildPeer::onDestroy() {
  // Queued events of this peer are dropped first. unsubclass still needs the handle, so window is
  // zeroed only at the end; the 0 answer then lets the previous procedure see WM_DESTROY.
  if (owner != nullptr) RemovePeerEvents(owner, AwtToolkit());
  if (dcState != nullptr) DetachDc(dcState);
  unsubclass();
  if (MouseInsidePeer() == this) {
    StopMouseExitTimer();
    SetMouseInsidePeer(nullptr);
  }
  window = 0;
  return 0;
}

int16 NativeChildPeer::onPaint(UINT, int16 x, int16 y, int16 w, int16 h) {
  PAINTSTRUCT ps;
  // BeginPaint and EndPaint run even for an empty area, because they mark the window as painted;
  // without them WM_PAINT would keep coming.
  HDC dc = BeginPaint(window, &ps);
  const RECT &area = ps.rcPaint;
  if (area.left != 0 || area.top != 0 || area.right != 0 || area.bottom != 0) {
    FillRect(dc, &area, backgroundBrush());
    PostPaintEvent(owner, AWT_EVENT_1, x, y, w, h);
  }
  EndPaint(window, &ps);
  return 1;
}

int16 NativeChildPeer::onHitTest(POINT *screenPoint, WPARAM) {
  NativePeer *inside = MouseInsidePeer();
  // Hit tests arrive on each mouse move, so a change of peer shows here: the old peer gets
  // AWT_EVENT_5, this one AWT_EVENT_4, both with the same time. The timer starts only when the
  // mouse was in no peer.
  if (inside == this) return 0;
  const int64 now = PR_NowMS();
  if (inside != nullptr) {
    POINT there = *screenPoint;
    ScreenToClient(inside->windowHandle(), &there);
    inside->post(AWT_EVENT_5, now, nullptr, there.x, there.y);
  } else {
    StartMouseExitTimer();
  }
  SetMouseInsidePeer(this);
  POINT here = *screenPoint;
  ScreenToClient(window, &here);
  post(AWT_EVENT_4, now, nullptr, here.x, here.y);
  return 0;
}

void NativeChildPeer::replayMessage(QueuedEvent *record, HObject *event) {
  const UINT number = messageWord(record, 2);
  // Number 0 means the event carries no window message to replay; a WM_SYSCHAR is not replayed
  // either.
  if (number == 0 || number == WM_SYSCHAR) return;
  const JavaEventFields *java = JavaFields<JavaEventFields>(event);
  UINT character = messageWord(record, 4);
  // For key events the key in the Java event wins over the recorded one, so a key changed by Java
  // code takes effect.
  if (java->id >= kFirstKeyEvent && java->id <= kLastKeyEvent) character = static_cast<UINT>(java->key);
  if (previousProc == nullptr) return;
  if (java->modifiers != record->a[3]) character = retranslate(character, java->modifiers);
  // The previous procedure is called directly: sent to the window, the message would pass through
  // handleMessage again.
  CallWindowProc(previousProc, messageWord(record, 0), number, static_cast<WPARAM>(character), messageLong(record, 6));
}

// ---- The canvas ----

COLORREF TargetBackground(HObject *component) {
  int32 rgb = kLightGrey;
  if (component != nullptr) {
    auto *colour = reinterpret_cast<HObject *>(static_cast<uintptr_t>(static_cast<uint32>(
        execute_java_dynamic_method(EE(), component, "getBackground", "()Ljava/awt/Color;"))));
    // An exception from getBackground is cleared rather than left pending for the caller; without
    // a colour, light grey stands.
    if (exceptionOccurred(EE())) exceptionClear(EE());
    if (colour != nullptr) rgb = JavaFields<JavaColorFields>(colour)->value;
  }
  return JavaColourReference(rgb);
}

NativeCanvasPeer::NativeCanvasPeer(HObject *javaPeer) : NativeChildPeer(javaPeer) {
  background = GetCachedBrush(TargetBackground(target()));
}

// A null self or parent makes nothing and raises nothing. The constructor sets the background
// before createWindow runs, so it is ready for the first paint.
void basis_awt_windows_WCanvasPeer_create(HObject *self, HObject *parent) {
  if (self == nullptr || parent == nullptr) return;
  auto *peer = new NativeCanvasPeer(self);
  if (peer == nullptr) {
    SignalError(EE(), "java/lang/OutOfMemoryError", nullptr);
    return;
  }
  peer->createWindow(peer->windowOfPeer(parent));
}
