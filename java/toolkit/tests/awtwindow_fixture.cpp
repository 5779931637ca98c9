#include "awtwindow_fixture.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <cstring>

#include "basert16/prhost.h"
#include "beanvm16/jvcallin.h"
#include "beanvm16/jvexcept.h"
#include "beanvm16/jvstring.h"
#include "win16/harness.h"
#include "win16/input.h"

namespace tw {

HObject *JavaText(const char *text) {
  return makeJavaString(text, static_cast<uint16>(std::strlen(text)));
}

HObject *PeerOf(HObject *component) {
  return component != nullptr ? static_cast<JavaComponentFields *>(component->body)->peer : nullptr;
}

HWND WindowOf(HObject *component) {
  NativePeer *peer = NativePeerOf(PeerOf(component));
  return peer != nullptr ? static_cast<DcOwner *>(peer)->windowHandle() : 0;
}

HObject *Frame(const char *title, int x, int y, int width, int height, bool warn) {
  return tk::CallStatic("tw/Windows", "frame", "(Ljava/lang/String;IIIIZ)Ljava/awt/Frame;", JavaText(title), x, y,
                        width, height, warn ? 1 : 0);
}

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
  info = static_cast<AwtEmbeddedFrameInfo *>(rt_calloc(1, sizeof(AwtEmbeddedFrameInfo)));
  info->state = state;
  info->window = window;
  AwtAddEmbeddedFrameInfo(info);
}

Page::~Page() {
  AwtRemoveEmbeddedFrameInfo(info);
  if (IsWindow(window)) DestroyWindow(window);
  rt_free(info);
}

int32 Page::address() const { return static_cast<int32>(reinterpret_cast<uintptr_t>(info)); }

ScreenOnFailure::~ScreenOnFailure() {
  if (!::testing::Test::HasFailure()) return;
  const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string path = ::testing::TempDir() + test->test_suite_name() + "." + test->name() + ".png";
  if (w16h_SaveWindowPNG(0, path.c_str())) ADD_FAILURE() << "the screen: " << path;
}

}  // namespace tw
