// awtwindow.cpp: container, panel, window and dialog peers, the two window
// classes, the warning banner, and their natives (awtwindow.h).
#include "awtwindow.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "awttoolkit.h"
#include "basert16/prcmon.h"
#include "basert16/prhost.h"
#include "basert16/prmon.h"
#include "beanui16/awtlib.h"
#include "beanvm16/jvbasis.h"
#include "beanvm16/jvcallin.h"
#include "beanvm16/jvexcept.h"
#include "beanvm16/jvobject.h"
#include "beanvm16/jvstring.h"
#include "beanvm16/jvsys.h"
#include "win16/gdibits.h"
#include "win16/gdidraw.h"
#include "win16/gdifont.h"
#include "win16/input.h"
#include "win16/module.h"
#include "win16/paint.h"
#include "win16/resource.h"
#include "win16/toolhelp.h"

namespace {

constexpr char kLibraryName[] = "beanui16.dll";
constexpr WORD kIconGroup = 3000;
constexpr WORD kBannerBitmap = 2000;
constexpr UINT kClassStyle = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
constexpr DWORD kSizingStyles = WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

// Where the banner's parts go, in its client coordinates.
constexpr int16 kBitmapX = 10, kBitmapY = 4;
constexpr int16 kBoxGap = 20, kBoxTop = 3, kBoxBottom = 19;
constexpr int16 kTextGap = 23, kTextY = 4;

constexpr AwtFieldOffset kWindowFieldOffsets[] = {
    {JV_WCONTAINER_PEER, "insets", "Ljava/awt/Insets;", offsetof(JavaContainerPeerFields, insets)},
    {"java/awt/Component", "visible", "Z", offsetof(JavaWindowFields, visible)},
    {"java/awt/Window", "warningString", "Ljava/lang/String;", offsetof(JavaWindowFields, warningString)},
    {"corvane/applet/EmbeddedAppletFrame", "frameInfo", "I", offsetof(JavaEmbeddedFrameFields, frameInfo)},
    {"corvane/applet/AppletPeer", "windowPeer", JV_DESCRIPTOR(JV_OBJECT_PEER), 0},
};
static_assert(offsetof(JavaContainerPeerFields, insets) == 32);
static_assert(offsetof(JavaWindowFields, warningString) == 64);
static_assert(offsetof(JavaEmbeddedFrameFields, frameInfo) == 100);

// Made once from the first warning string met, kept for every window.
char *g_warningText = nullptr;
bool g_classesRegistered = false;

template <typename Fields>
Fields *fieldsOf(HObject *object) {
  return static_cast<Fields *>(object->body);
}

HINSTANCE libraryModule() { return GetModuleHandle(kLibraryName); }

int16 textWidth(HDC dc, const char *text, INT16 length) {
  return static_cast<int16>(LOWORD(GetTextExtent(dc, text, length)));
}

// Bitmap 2000 at (10, 4); its width, 0 when it did not load.
int16 drawBannerBitmap(HDC dc) {
  HBITMAP bitmap = LoadBitmap(g_libraryInstance, MAKEINTRESOURCE(kBannerBitmap));
  if (bitmap == 0) return 0;
  BITMAP info = {};
  GetObject(bitmap, sizeof info, &info);
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  BitBlt(dc, kBitmapX, kBitmapY, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
  SelectObject(memory, previous);
  DeleteDC(memory);
  DeleteObject(bitmap);
  return info.bmWidth;
}

void paintBanner(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  HGDIOBJ previousFont = SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
  RECT client;
  GetClientRect(hwnd, &client);
  HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  FillRect(dc, &client, face);
  const int16 bitmapWidth = drawBannerBitmap(dc);
  HPEN highlight = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
  HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HGDIOBJ previousPen = SelectObject(dc, shadow);
  const int16 length = g_warningText != nullptr ? static_cast<int16>(std::strlen(g_warningText)) : 0;
  if (g_warningText != nullptr) {
    int16 w = textWidth(dc, g_warningText, length);
    w = static_cast<int16>(w + w / 4);
    const int16 left = static_cast<int16>(bitmapWidth + kBoxGap), right = static_cast<int16>(left + w);
    MoveTo(dc, left, kBoxBottom);
    LineTo(dc, left, kBoxTop);
    LineTo(dc, right, kBoxTop);
    SelectObject(dc, highlight);
    LineTo(dc, right, kBoxBottom);
    LineTo(dc, left, kBoxBottom);
  }
  SelectObject(dc, highlight);
  MoveTo(dc, 0, 0);
  LineTo(dc, static_cast<int16>(client.right), 0);
  if (g_warningText != nullptr) {
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    SetBkMode(dc, TRANSPARENT);
    TextOut(dc, static_cast<int16>(bitmapWidth + kTextGap), kTextY, g_warningText, length);
  }
  SelectObject(dc, previousPen);
  SelectObject(dc, previousFont);
  EndPaint(hwnd, &ps);
  DeleteObject(highlight);
  DeleteObject(shadow);
  DeleteObject(face);
}

LRESULT bannerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      paintBanner(hwnd);
      return 0;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

void registerWindowClasses(HINSTANCE peerModule) {
  if (g_classesRegistered) return;
  g_classesRegistered = true;
  WNDCLASS generic = {};
  generic.style = kClassStyle;
  generic.lpfnWndProc = DefWindowProc;
  generic.hInstance = libraryModule();
  generic.hIcon = LoadIcon(g_libraryInstance, MAKEINTRESOURCE(kIconGroup));
  generic.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
  generic.lpszClassName = AWT_GENERIC_CLASS;
  RegisterClass(&generic);
  WNDCLASS warning = {};
  warning.style = kClassStyle;
  warning.lpfnWndProc = bannerProc;
  warning.hInstance = peerModule;
  warning.hCursor = LoadCursor(0, IDC_ARROW);
  warning.hbrBackground = static_cast<HBRUSH>(COLOR_BTNFACE + 1);
  warning.lpszClassName = AWT_WARNING_CLASS;
  RegisterClass(&warning);
}

// The warning text, made from the first warning string met.
void keepWarningText(Hjava_lang_String *warning) {
  if (g_warningText != nullptr) return;
  const int32 size = javaStringLength(warning) + 1;
  auto *text = static_cast<char *>(rt_malloc(static_cast<size_t>(size)));
  if (text == nullptr) return;
  javaString2CString(warning, text, static_cast<uint16>(size > UINT16_MAX ? UINT16_MAX : size));
  g_warningText = text;
}

// The banner's place: the bottom 21 pixels of the client area.
RECT bannerRect(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  return {0, static_cast<int16>(client.bottom - kBannerHeight), client.right, kBannerHeight};
}

void writeTargetPlace(HObject *target, int16 x, int16 y) {
  if (target == nullptr) return;
  fieldsOf<JavaComponentFields>(target)->x = x;
  fieldsOf<JavaComponentFields>(target)->y = y;
}

// The windows showModal counts and disables.
struct WindowWalk {
  HWND dialog;
  volatile int16 *stop;  // showModal's flag: the walk ends once it is set
  HWND *disabled;
  int16 room;
  int16 count;
};

BOOL countEnabled(HWND hwnd, LPARAM lParam) {
  auto *walk = reinterpret_cast<WindowWalk *>(static_cast<uintptr_t>(static_cast<uint32>(lParam)));
  if (hwnd != walk->dialog && IsWindowEnabled(hwnd)) ++walk->count;
  return TRUE;
}

BOOL disableEnabled(HWND hwnd, LPARAM lParam) {
  auto *walk = reinterpret_cast<WindowWalk *>(static_cast<uintptr_t>(static_cast<uint32>(lParam)));
  if (*walk->stop != 0) return FALSE;
  if (hwnd == walk->dialog || !IsWindowEnabled(hwnd) || walk->count >= walk->room) return TRUE;
  EnableWindow(hwnd, FALSE);
  walk->disabled[walk->count++] = hwnd;
  return TRUE;
}

LPARAM walkParameter(WindowWalk *walk) { return static_cast<LPARAM>(reinterpret_cast<uintptr_t>(walk)); }

// Wakes a modal show waiting in its loop, or for a hide to finish: both
// wait on the queue monitor.
void wakeModalShows() {
  if (NativeToolkit *toolkit = CurrentToolkit()) {
    PR_EnterMonitor(toolkit->queueMonitor);
    PR_NotifyAll(toolkit->queueMonitor);
    PR_ExitMonitor(toolkit->queueMonitor);
  }
}

// Until no hide is undoing the last modal show, or the flag is set.
void awaitHides(const volatile int16 &hiding, volatile int16 *stop) {
  NativeToolkit *toolkit = CurrentToolkit();
  if (toolkit == nullptr) return;
  PR_EnterMonitor(toolkit->queueMonitor);
  while (*stop == 0 && hiding != 0) PR_Wait(toolkit->queueMonitor, INT64_MAX);
  PR_ExitMonitor(toolkit->queueMonitor);
}

void enableWindows(const HWND *windows, int16 count) {
  for (int16 i = 0; i < count; ++i)
    if (windows[i] != 0) EnableWindow(windows[i], TRUE);
}

}  // namespace

bool16 CheckWindowFieldOffsets(ExecEnv *ee) {
  return CheckFieldOffsets(ee, kWindowFieldOffsets, sizeof kWindowFieldOffsets / sizeof kWindowFieldOffsets[0]);
}

// ---- NativeContainerPeer, NativePanelPeer ----

NativeContainerPeer::NativeContainerPeer(HObject *javaPeer) : NativeChildPeer(javaPeer) {
  background = GetCachedBrush(TargetBackground(target()));
}

const char *NativeContainerPeer::className() {
  registerWindowClasses(moduleInstance());
  cursor = LoadCursor(0, IDC_ARROW);
  SetCursor(cursor);
  return AWT_GENERIC_CLASS;
}

// ---- NativeWindowPeer ----

void NativeWindowPeer::createWindow(HWND parent) {
  NativeContainerPeer::createWindow(parent);
  HObject *javaTarget = target();
  if (window == 0 || javaTarget == nullptr) return;
  Hjava_lang_String *warning = fieldsOf<JavaWindowFields>(javaTarget)->warningString;
  if (warning == nullptr) return;
  keepWarningText(warning);
  const RECT place = bannerRect(window);
  banner = CreateWindow(AWT_WARNING_CLASS, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, place.left, place.top,
                        place.right, place.bottom, window, 0, libraryModule(), nullptr);
}

void NativeWindowPeer::show(int16 flag) {
  if (window == 0) return;
  if (flag == 0) {
    ShowWindow(window, SW_HIDE);
    return;
  }
  // The handle is read once: the messages of the first call let other
  // threads run, and one of them may dispose of the peer.
  const HWND shown = window;
  SetWindowPos(shown, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  SetActiveWindow(shown);
}

int16 NativeWindowPeer::onSize(UINT type, int16 x, int16 y, int16 width, int16 height) {
  NativeContainerPeer::onSize(type, x, y, width, height);
  writeTargetPlace(target(), x, y);
  if (banner != 0) {
    const RECT place = bannerRect(window);
    SetWindowPos(banner, HWND_TOP, place.left, place.top, place.right, place.bottom, SWP_NOACTIVATE);
  }
  return 0;
}

int16 NativeWindowPeer::onMove(int16 x, int16 y) {
  if (javaPeer() == nullptr) return 0;
  writeTargetPlace(target(), x, y);
  post(AWT_EVENT_7, 0, nullptr, x, y);
  return 0;
}

void NativeWindowPeer::insets(HObject *insets) {
  if (insets == nullptr || window == 0) return;
  RECT outer, client;
  GetWindowRect(window, &outer);
  GetClientRect(window, &client);
  POINT topLeft = {client.left, client.top}, bottomRight = {client.right, client.bottom};
  ClientToScreen(window, &topLeft);
  ClientToScreen(window, &bottomRight);
  auto *fields = fieldsOf<JavaInsetsFields>(insets);
  fields->top = topLeft.y - outer.top;
  fields->left = topLeft.x - outer.left;
  fields->bottom = outer.bottom - bottomRight.y + (banner != 0 ? kBannerHeight : 0);
  fields->right = outer.right - bottomRight.x;
}

void NativeWindowPeer::setResizable(int16 flag) {
  if (window == 0) return;
  const DWORD style = static_cast<DWORD>(GetWindowLong(window, GWL_STYLE));
  SetWindowLong(window, GWL_STYLE, static_cast<LONG>(flag != 0 ? style | kSizingStyles : style & ~kSizingStyles));
  SetWindowPos(window, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void NativeWindowPeer::toBack() {
  if (window != 0) SetWindowPos(window, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// ---- NativeDialogPeer ----

NativeDialogPeer::~NativeDialogPeer() {
  stopWaiting(kModalPeerGone);
  rt_free(disabled);
}

void NativeDialogPeer::stopWaiting(int16 why) {
  if (done == nullptr) return;
  *done = why;
  // The nested loop may be waiting for an event: it must see the flag
  // now, not at the next event.
  wakeModalShows();
}

// The messages showModal sends and the events they post let other threads
// run, and one of them may hide the dialog or dispose of it in between.
// So the dialog is modal, with its flag, before the first of them: a hide
// finds the modal state and sets the flag, and from there on showModal
// touches the peer only while the flag is clear, or says hidden (the peer
// still exists then), undoing what it did after the hide.
void NativeDialogPeer::showModal(int16 wait) {
  if (done != nullptr || (modal != 0 && hiding == 0)) {
    previousActive = GetActiveWindow();
    show(1);
    return;
  }
  auto *stop = static_cast<volatile int16 *>(rt_calloc(1, sizeof(int16)));
  if (stop == nullptr) {
    SignalError(EE(), "java/lang/OutOfMemoryError", nullptr);
    return;
  }
  done = stop;
  // The flag goes with this call; a peer that still exists forgets it.
  auto releaseWaitFlag = [this](volatile int16 *flag) {
    if (*flag != kModalPeerGone) done = nullptr;
    rt_free(const_cast<int16 *>(flag));
  };
  // A hide still undoing the last modal show finishes first (a hide
  // meanwhile sets the flag), so that this show's set-up comes after it.
  if (hiding != 0) awaitHides(hiding, stop);
  // A hide that came after Java's show marked the dialog visible and
  // before this call found nothing modal, and left it hidden to Java: a
  // wait for it would never end.  Nothing lets another thread run from
  // this test to the modal state.
  if (*stop == 0 && wait != 0 && hiddenToJava()) *stop = kModalHidden;
  if (*stop != 0) {
    releaseWaitFlag(stop);
    return;
  }
  previousActive = GetActiveWindow();
  modal = 1;
  const HWND dialog = window;
  show(1);
  if (*stop == kModalHidden) hideAgain(dialog);
  if (*stop == 0) disableOtherWindows(dialog, stop);
  if (*stop == 0) EnableWindow(dialog, TRUE);
  if (*stop == 0) SetActiveWindow(dialog);
  NativeToolkit *toolkit = CurrentToolkit();
  if (*stop == 0 && wait != 0 && toolkit != nullptr) DrainEventQueue(stop, toolkit);
  releaseWaitFlag(stop);
}

bool NativeDialogPeer::hiddenToJava() {
  HObject *javaTarget = target();
  return javaTarget != nullptr && fieldsOf<JavaWindowFields>(javaTarget)->visible == 0;
}

// A hide that came while the dialog was being shown: the rest of the
// showing may have made it visible and active again.
void NativeDialogPeer::hideAgain(HWND dialog) {
  const HWND previous = previousActive;
  if (GetActiveWindow() == dialog && previous != 0 && IsWindow(previous)) SetActiveWindow(previous);
  ShowWindow(dialog, SW_HIDE);
}

// Disables and records the task's other enabled windows.  The list is
// kept only when the walk ends with the flag clear; a hide or the peer's
// end during the walk stops it, and the windows it disabled are enabled
// again.
void NativeDialogPeer::disableOtherWindows(HWND dialog, volatile int16 *stop) {
  WindowWalk walk = {dialog, stop, nullptr, 0, 0};
  EnumWindows(countEnabled, walkParameter(&walk));
  const int16 room = walk.count;
  if (room <= 0) return;
  auto *list = static_cast<HWND *>(rt_calloc(static_cast<size_t>(room), sizeof(HWND)));
  if (list == nullptr) return;
  walk = {dialog, stop, list, room, 0};
  EnumTaskWindows(GetCurrentTask(), disableEnabled, walkParameter(&walk));
  if (*stop == 0) {
    disabled = list;
    count = room;
    return;
  }
  enableWindows(list, walk.count);
  rt_free(list);
}

// The list leaves the peer before the first message goes.
void NativeDialogPeer::enableDisabledWindows() {
  HWND *list = disabled;
  const int16 listed = count;
  disabled = nullptr;
  count = 0;
  enableWindows(list, listed);
  rt_free(list);
}

void NativeDialogPeer::hideModal() {
  if (modal == 0) {
    show(0);
    return;
  }
  ++hiding;
  stopWaiting(kModalHidden);
  enableDisabledWindows();
  const HWND disabledBrowser = browser;
  browser = 0;
  if (disabledBrowser != 0) EnableWindow(disabledBrowser, TRUE);
  if (previousActive != 0 && IsWindow(previousActive)) SetActiveWindow(previousActive);
  modal = 0;
  show(0);
  if (--hiding == 0) wakeModalShows();
}

void NativeDialogPeer::disableBrowser() {
  HObject *javaPeer = owner;
  HObject *applet = javaPeer != nullptr ? fieldsOf<JavaPeerFields>(javaPeer)->appletPeer : nullptr;
  if (applet == nullptr) return;
  HObject *framePeer = *static_cast<HObject **>(applet->body);
  ClassHandle *peerClass = FindClass(EE(), JV_WCOMPONENT_PEER, PR_TRUE);
  if (framePeer == nullptr || peerClass == nullptr || !is_instance_of(framePeer, peerClass, EE())) return;
  NativePeer *peer = NativePeerOf(framePeer);
  HWND top = peer != nullptr ? static_cast<DcOwner *>(peer)->windowHandle() : 0;
  if (top == 0) return;
  for (HWND up = GetParent(top); up != 0; up = GetParent(up)) top = up;
  browser = top;
  EnableWindow(top, FALSE);
}

// ---- Natives ----

void basis_awt_windows_WContainerPeer_calculateInsets(HObject *self, HObject *insets) {
  auto *peer = PeerAs<NativeContainerPeer>(self);
  if (peer != nullptr && insets != nullptr) peer->insets(insets);
}

void basis_awt_windows_WPanelPeer_create(HObject *self, HObject *parent) {
  if (self == nullptr) return;
  auto *peer = MakePeer<NativePanelPeer>(self);
  if (peer == nullptr) return;
  if (parent == nullptr) {
    peer->baseStyle = WS_POPUP | WS_BORDER;
    peer->createWindow(0);
  } else {
    peer->createWindow(peer->windowOfPeer(parent));
  }
}

void basis_awt_windows_WWindowPeer_create(HObject *self, HObject *parent) {
  if (self == nullptr || parent == nullptr) return;
  if (auto *peer = MakePeer<NativeWindowPeer>(self)) peer->createWindow(peer->windowOfPeer(parent));
}

void basis_awt_windows_WWindowPeer_toFront(HObject *self) {
  if (auto *peer = PeerAs<NativeWindowPeer>(self)) {
    peer->show(1);
    peer->takeFocus();
  }
}

void basis_awt_windows_WWindowPeer_toBack(HObject *self) {
  if (auto *peer = PeerAs<NativeWindowPeer>(self)) peer->toBack();
}

void basis_awt_windows_WDialogPeer_create(HObject *self, HObject *parent) {
  if (self == nullptr || parent == nullptr) return;
  if (auto *peer = MakePeer<NativeDialogPeer>(self)) peer->createWindow(peer->windowOfPeer(parent));
}

// The title in the platform encoding, at any length: Latin-1 as the
// characters' low bytes, other encodings through their converter into a
// byte array (pieced when large), copied out whole.
std::string PlatformTitle(Hjava_lang_String *title) {
  if (std::strcmp(PlatformEncoding(), "8859_1") != 0) {
    HArray *bytes = nullptr;
    const int32 count = encodeJavaString(title, PlatformEncoding(), &bytes);
    if (count >= 0) {
      std::string text(static_cast<size_t>(count), '\0');
      CopyFromPiecedArray(text.data(), bytes, 0, count, 1);
      return text;
    }
    exceptionClear(EE());
  }
  char *low = allocCString(title);
  if (low == nullptr) return std::string();
  std::string text(low);
  rt_free(low);
  return text;
}

void SetPeerWindowTitle(NativeChildPeer *peer, Hjava_lang_String *title) {
  if (peer == nullptr || title == nullptr || peer->window == 0) return;
  SetWindowText(peer->window, PlatformTitle(title).c_str());
}

void basis_awt_windows_WDialogPeer_setTitle(HObject *self, Hjava_lang_String *title) {
  SetPeerWindowTitle(PeerAs<NativeDialogPeer>(self), title);
}

void basis_awt_windows_WDialogPeer_setResizable(HObject *self, bool16 resizable) {
  if (auto *peer = PeerAs<NativeDialogPeer>(self)) peer->setResizable(resizable != 0 ? 1 : 0);
}

void basis_awt_windows_WDialogPeer_showModal(HObject *self, bool16 wait) {
  if (auto *peer = PeerAs<NativeDialogPeer>(self)) peer->showModal(wait != 0 ? 1 : 0);
}

void basis_awt_windows_WDialogPeer_hideModal(HObject *self) {
  if (auto *peer = PeerAs<NativeDialogPeer>(self)) peer->hideModal();
}

void basis_awt_windows_WDialogPeer_disableBrowser(HObject *self) {
  if (auto *peer = PeerAs<NativeDialogPeer>(self)) peer->disableBrowser();
}
