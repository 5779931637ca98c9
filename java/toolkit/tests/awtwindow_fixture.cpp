/*
 * Gives window tests their tools: Java calls by name and signature, the way from a component to
 * its native window, a page window for embedded frames, and a watchdog for modal shows. Call and
 * Text report a Java exception as a test failure and clear it, so that the test can go on.
 * ModalGuard starts a thread that shares g_guard with show() under one monitor. When the same show
 * is still running after a full wait of that thread, it ends the show and fails the test.
 */
#include "awtwindow_fixture.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <cstring>

#include "awtwindow.h"
#include "basert16/prhost.h"
#include "basert16/prmon.h"
#include "beanui16/awttoolkit.h"
#include "beanvm16/jvcallin.h"
#include "beanvm16/jvexcept.h"
#include "beanvm16/jvstring.h"
#include "win16/harness.h"
#include "win16/input.h"

namespace tw {

HObject *JavaText(const char *text) {
  // The length is passed in 16 bits, so the text must be shorter than 65536 bytes.
  return makeJavaString(text, static_cast<uint16>(std::strlen(text)));
}

HObject *PeerOf(HObject *component) {
  return component != nullptr ? static_cast<JavaComponentFields *>(component->body)->peer : nullptr;
}

HWND WindowOf(HObject *component) {
  NativePeer *peer = NativePeerOf(PeerOf(component));
  // Gives 0 for a component without a native peer. The cast is not checked, so the peer must be a
  // DcOwner.
  return peer != nullptr ? static_cast<DcOwner *>(peer)->windowHandle() : 0;
}

HObject *Frame(const char *title, int x, int y, int width, int height, bool warn) {
  return tk::CallStatic("tw/Windows", "frame", "(Ljava/lang/String;IIIIZ)Ljava/awt/Frame;", JavaText(title), x, y,
                        width, height, warn ? 1 : 0);
}

// The arguments must match the signature in number and type, as nothing else describes them. A
// returned reference comes back as a 32-bit word that the caller has to turn into a pointer.
int32 Call(HObject *target, const char *method, const char *signature, ...) {
  va_list args;
  va_start(args, signature);
  const int32 result = do_execute_java_method_vararg(tk::Env(), target, method, signature, nullptr, PR_FALSE, args,
                                                     nullptr, PR_FALSE);
  va_end(args);
  if (exceptionOccurred(tk::Env())) {
    ADD_FAILURE() << method << " threw " << tk::PendingClass(tk::Env());
    exceptionClear(tk::Env());
  }
  return result;
}

std::string Text(const char *method, const char *signature, ...) {
  va_list args;
  va_start(args, signature);
  ExecEnv *ee = tk::Env();
  const int32 result = do_execute_java_method_vararg(ee, tk::SystemClass("tw/Windows"), method, signature, nullptr,
                                                     PR_TRUE, args, nullptr, PR_FALSE);
  va_end(args);
  if (exceptionOccurred(ee)) {
    ADD_FAILURE() << method << " threw " << tk::PendingClass(ee);
    exceptionClear(ee);
    // After an exception the result is no string to read.
    return "";
  }
  return tk::StringText(reinterpret_cast<HObject *>(static_cast<uintptr_t>(static_cast<uint32>(result))));
}

RECT WindowRect(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  return r;
}

RECT ClientRectOnScreen(HWND window) {
  RECT r;
  GetClientRect(window, &r);
  POINT topLeft = {r.left, r.top}, bottomRight = {r.right, r.bottom};
  ClientToScreen(window, &topLeft);
  ClientToScreen(window, &bottomRight);
  return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

Page::Page(int16 state, int x, int y, int width, int height) {
  static bool registered = false;
  if (!registered) {
    WNDCLASS wc = {};
    wc.lpfnWndProc = DefWindowProc;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "TestPageWindow";
    registered = RegisterClass(&wc) != 0;
  }
  window = CreateWindow("TestPageWindow", "page", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE,
                        static_cast<INT16>(x), static_cast<INT16>(y), static_cast<INT16>(width),
                        static_cast<INT16>(height), 0, 0, 0, nullptr);
  // Zeroed, so fields not set here start as 0. The record is filled in before it is added to the
  // list, and stays this object's to free.
  info = static_cast<AwtEmbeddedFrameInfo *>(rt_calloc(1, sizeof(AwtEmbeddedFrameInfo)));
  info->state = state;
  info->window = window;
  AwtAddEmbeddedFrameInfo(info);
}

Page::~Page() {
  // The record leaves the list while it and its window still exist. The test may have destroyed
  // the window itself, hence the check after it.
  AwtRemoveEmbeddedFrameInfo(info);
  if (IsWindow(window)) DestroyWindow(window);
  rt_free(info);
}

// The cast keeps only the low 32 bits, so the number leads back to the record only if it lies in
// the first 4 GB.
int32 Page::address() const { return static_cast<int32>(reinterpret_cast<uintptr_t>(info)); }

namespace {

// A minute of the driven clock, in microseconds: no show that ends waits
// that long while every thread idles.
constexpr int64 kHangBound = int64{60} * 1000 * 1000;

// The watchdog's state, shared with its thread (static: threads have their
// own copies of the stack region).
struct GuardState {
  // Made by the first ModalGuard and kept for later ones. While the watchdog runs, the fields
  // below are read and changed with it held.
  PRMonitor *monitor = nullptr;
  HObject *dialog = nullptr;  // the one shown now (a root: program data)
  uint32 shows = 0;           // shows begun
  bool showing = false;
  bool running = false;
  bool ended = false;
  bool fired = false;         // the running show was ended by the watchdog
} g_guard;

// Ends the wait of the show that hangs: as a hide of a modal dialog
// would, or, with the dialog's native half gone, by stopping the toolkit.
void endHungShow() {
  // Runs on the watchdog thread with the monitor held. show() reads this once the dialog has
  // returned, and then answers false.
  g_guard.fired = true;
  ADD_FAILURE() << "the modal show never returned";
  auto *peer = static_cast<NativeDialogPeer *>(NativePeerOf(PeerOf(g_guard.dialog)));
  if (peer != nullptr && peer->done != nullptr) {
    // Set first, so that hideModal treats the dialog as a modal one.
    peer->modal = 1;
    peer->hideModal();
  } else {
    StopToolkitDispatcher();
  }
}

void guardBody(void *) {
  PR_EnterMonitor(g_guard.monitor);
  while (g_guard.running) {
    // Remembered across the wait, which lets go of the monitor. If show 3 ends and show 4 begins
    // meanwhile, something is showing both before and after, but the count tells them apart. A
    // show that begins 50 seconds into a wait is left alone when that wait ends, and judged after
    // the next full one, 70 seconds after it began.
    const uint32 seen = g_guard.shows;
    const bool wasShowing = g_guard.showing;
    PR_Wait(g_guard.monitor, kHangBound);
    if (g_guard.running && wasShowing && g_guard.showing && g_guard.shows == seen) endHungShow();
  }
  g_guard.ended = true;
  PR_NotifyAll(g_guard.monitor);
  PR_ExitMonitor(g_guard.monitor);
}

}  // namespace

ModalGuard::ModalGuard() {
  if (g_guard.monitor == nullptr) g_guard.monitor = PR_NewNamedMonitor("modal guard");
  g_guard.running = true;
  g_guard.ended = false;
  if (tk::StartJavaThread(guardBody, nullptr)) return;
  ADD_FAILURE() << "no watchdog thread";
  g_guard.running = false;
  // No thread will ever set this, and the destructor would wait for it without end.
  g_guard.ended = true;
}

ModalGuard::~ModalGuard() {
  PR_EnterMonitor(g_guard.monitor);
  g_guard.running = false;
  // Wakes the watchdog from its minute's wait. The destructor then waits for ended, because a
  // thread that lived on would share g_guard with the next guard's thread.
  PR_NotifyAll(g_guard.monitor);
  while (!g_guard.ended) PR_Wait(g_guard.monitor, INT64_MAX);
  PR_ExitMonitor(g_guard.monitor);
  // Lets go of the dialog, which this field would otherwise keep alive.
  g_guard.dialog = nullptr;
}

bool ModalGuard::show(HObject *dialog) {
  PR_EnterMonitor(g_guard.monitor);
  g_guard.dialog = dialog;
  g_guard.fired = false;
  ++g_guard.shows;
  g_guard.showing = true;
  // Released before the show, which may block until the dialog closes. The watchdog needs the
  // monitor to come out of its wait and look.
  PR_ExitMonitor(g_guard.monitor);
  tk::CallStatic("tw/Windows", "show", "(Ljava/awt/Component;)V", dialog);
  PR_EnterMonitor(g_guard.monitor);
  g_guard.showing = false;
  const bool byItself = !g_guard.fired;
  PR_ExitMonitor(g_guard.monitor);
  return byItself;
}

ScreenOnFailure::~ScreenOnFailure() {
  // Saves the screen only for a test that has failed, under the suite's and test's names. The
  // failure added with the path puts it in the report and changes no result.
  if (!::testing::Test::HasFailure()) return;
  const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string path = ::testing::TempDir() + test->test_suite_name() + "." + test->name() + ".png";
  if (w16h_SaveWindowPNG(0, path.c_str())) ADD_FAILURE() << "the screen: " << path;
}

}  // namespace tw
