// user_fixture.h: windows whose procedure writes down the messages a test
// asks to see, named so that traces read as tables; a display, a driven
// clock, and a check that every window, timer and GDI object is gone at
// the end of each test.
#ifndef PLATFORM_TESTS_USER_FIXTURE_H
#define PLATFORM_TESTS_USER_FIXTURE_H

#include "win16/gdidraw.h"
#include "win16/gdiinspect.h"
#include "win16/gdirgn.h"
#include "win16/harness.h"
#include "win16/paint.h"
#include "win16/timer.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

// A window procedure carries no object, so the static proc finds the running test through self_.
// It names the window, logs the message if it was asked for, then lets a handler or DefWindowProc
// answer. A test creates windows with make, picks messages with record, drives input and compares
// what take returns. As self_ is shared, one fixture can be active at a time.
class UserTest : public ::testing::Test {
 public:
  using Handler = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

 protected:
  void SetUp() override {
    ASSERT_TRUE(w16h_Begin(24));
    self_ = this;
    // A class background may be a system colour number plus one in place of a brush handle, so
    // there is no brush to delete.
    registerClass("Traced", 0, static_cast<HBRUSH>(COLOR_WINDOW + 1));
  }
  void TearDown() override {
    // Destroying a window also destroys its children and the windows it owns, so a handle in the
    // map may already be dead when its turn comes; hence the check.
    for (auto it = names_.rbegin(); it != names_.rend(); ++it)
      if (IsWindow(it->first)) DestroyWindow(it->first);
    // The order counts: windows go first, the pump delivers what is still queued, then the class
    // can be unregistered and the leftovers counted. self_ is cleared last because proc still
    // serves the messages of destruction.
    w16h_Pump();
    UnregisterClass("Traced", 1);
    EXPECT_EQ(w16h_LiveWindows(), 0u);
    EXPECT_EQ(w16h_LiveTimers(), 0u);
    EXPECT_EQ(w16h_LiveGdiObjects(), 0u);
    self_ = nullptr;
  }

  // A class of the traced procedure (instance 1).
  static void registerClass(const char *name, UINT style, HBRUSH background,
                            HCURSOR cursor = 0) {
    // ASSERT_NE needs a function that returns void. A failure leaves this helper but does not stop
    // the calling test by itself.
    WNDCLASS wc{};
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.hInstance = 1;
    wc.hbrBackground = background;
    wc.hCursor = cursor;
    wc.lpszClassName = name;
    ASSERT_NE(RegisterClass(&wc), 0);
  }

  HWND make(const std::string &name, DWORD style, INT16 x, INT16 y, INT16 w, INT16 h,
            HWND parent = 0, const char *cls = "Traced", DWORD exStyle = 0, HMENU id = 0) {
    // CreateWindowEx sends messages such as WM_NCCREATE before it returns the handle. proc takes
    // the name from pending_ for these, so they too appear under it.
    pending_ = name;
    HWND hwnd = CreateWindowEx(exStyle, cls, name.c_str(), style, x, y, w, h, parent, id, 1, nullptr);
    pending_.clear();
    // Also covers classes with another procedure, for which proc never sees a message. A failed
    // creation returns 0 to the caller without an entry made here.
    if (hwnd != 0) names_[hwnd] = name;
    return hwnd;
  }

  // Which messages the log records (and nothing else).
  void record(std::initializer_list<UINT> messages) { recorded_ = messages; }
  // A handler that answers a message for one window in place of DefWindowProc.
  void answer(HWND hwnd, UINT message, Handler handler) { handlers_[{hwnd, message}] = std::move(handler); }

  // Hands over the log and leaves it empty, so the next call returns only what came in between.
  // Calling it without using the result discards messages of no interest.
  std::vector<std::string> take() {
    std::vector<std::string> out;
    out.swap(log_);
    return out;
  }
  // Gives a window made elsewhere (a control) a name in the traces.
  void nameWindow(HWND h, const std::string &n) { names_[h] = n; }
  // A fixture's own description of a message; empty: the usual one.
  virtual std::string describeMore(HWND, UINT, WPARAM, LPARAM) const { return {}; }
  std::string name(HWND h) const {
    // No window reads as "-", and a window without a name as "#" and its handle, so a trace always
    // has something in that place.
    if (h == 0) return "-";
    auto it = names_.find(h);
    return it != names_.end() ? it->second : "#" + std::to_string(h);
  }

  static std::string messageName(UINT m);

 private:
  static LRESULT proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    UserTest *t = self_;
    // Messages may arrive when no fixture is active; they get the default treatment.
    if (t == nullptr) return DefWindowProc(hwnd, message, wParam, lParam);
    if (t->names_.count(hwnd) == 0 && !t->pending_.empty()) t->names_[hwnd] = t->pending_;
    // Logged before it is answered, so messages sent while answering it follow it in the trace,
    // and a message with a handler is logged all the same.
    if (t->recorded_.count(message) != 0) t->log_.push_back(t->describe(hwnd, message, wParam, lParam));
    auto it = t->handlers_.find({hwnd, message});
    // The handler's result is final: DefWindowProc runs only if the handler calls it.
    if (it != t->handlers_.end()) return it->second(hwnd, message, wParam, lParam);
    return DefWindowProc(hwnd, message, wParam, lParam);
  }

  std::string describe(HWND hwnd, UINT m, WPARAM w, LPARAM l) const;

  static inline UserTest *self_ = nullptr;
  std::map<HWND, std::string> names_;
  std::string pending_;  // the name of the window being created
  std::set<UINT> recorded_;
  std::vector<std::string> log_;
  // Keyed by window and message; a second answer for the same pair replaces the first.
  std::map<std::pair<HWND, UINT>, Handler> handlers_;
};

inline std::string UserTest::messageName(UINT m) {
  static const std::map<UINT, const char *> names = {
      {WM_CREATE, "CREATE"}, {WM_DESTROY, "DESTROY"}, {WM_MOVE, "MOVE"}, {WM_SIZE, "SIZE"},
      {WM_ACTIVATE, "ACTIVATE"}, {WM_SETFOCUS, "SETFOCUS"}, {WM_KILLFOCUS, "KILLFOCUS"},
      {WM_ENABLE, "ENABLE"}, {WM_PAINT, "PAINT"}, {WM_ERASEBKGND, "ERASEBKGND"},
      {WM_SHOWWINDOW, "SHOWWINDOW"}, {WM_SETCURSOR, "SETCURSOR"},
      {WM_MOUSEACTIVATE, "MOUSEACTIVATE"}, {WM_WINDOWPOSCHANGING, "POSCHANGING"},
      {WM_WINDOWPOSCHANGED, "POSCHANGED"}, {WM_NCCREATE, "NCCREATE"},
      {WM_NCDESTROY, "NCDESTROY"}, {WM_NCHITTEST, "NCHITTEST"}, {WM_NCPAINT, "NCPAINT"},
      {WM_NCACTIVATE, "NCACTIVATE"}, {WM_PARENTNOTIFY, "PARENTNOTIFY"},
      {WM_QUERYNEWPALETTE, "QUERYNEWPALETTE"}, {WM_KEYDOWN, "KEYDOWN"}, {WM_KEYUP, "KEYUP"},
      {WM_CHAR, "CHAR"}, {WM_SYSKEYDOWN, "SYSKEYDOWN"}, {WM_SYSKEYUP, "SYSKEYUP"},
      {WM_SYSCHAR, "SYSCHAR"}, {WM_MOUSEMOVE, "MOUSEMOVE"}, {WM_LBUTTONDOWN, "LBUTTONDOWN"},
      {WM_LBUTTONUP, "LBUTTONUP"}, {WM_LBUTTONDBLCLK, "LBUTTONDBLCLK"},
      {WM_RBUTTONDOWN, "RBUTTONDOWN"}, {WM_RBUTTONUP, "RBUTTONUP"},
      {WM_MBUTTONDOWN, "MBUTTONDOWN"}, {WM_MBUTTONUP, "MBUTTONUP"},
      {WM_NCLBUTTONDOWN, "NCLBUTTONDOWN"}, {WM_NCLBUTTONUP, "NCLBUTTONUP"},
      {WM_NCMOUSEMOVE, "NCMOUSEMOVE"}, {WM_TIMER, "TIMER"}, {WM_CLOSE, "CLOSE"}};
  auto it = names.find(m);
  if (it != names.end()) return it->second;
  // Messages without a name appear as four hex digits, WM_COMMAND as 0x0111. The buffer holds the
  // prefix, the digits and the closing null.
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%04x", m);
  return hex;
}

// Writes the window, the message and then its parameters in the form that suits the message. The
// traces in the tests are compared as whole strings, so a change of spacing or order here breaks
// them.
inline std::string UserTest::describe(HWND hwnd, UINT m, WPARAM w, LPARAM l) const {
  // A derived fixture has the first say; an empty text leaves the message to the switch.
  if (std::string more = describeMore(hwnd, m, w, l); !more.empty()) return more;
  std::string s = name(hwnd) + " " + messageName(m);
  auto pair = [](int a, int b) { return " " + std::to_string(a) + "," + std::to_string(b); };
  switch (m) {
    case WM_SIZE:
      return s + " " + std::to_string(w) + pair(LOWORD(l), HIWORD(l));
    case WM_MOVE:
    case WM_MOUSEMOVE: case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_MBUTTONDOWN: case WM_MBUTTONUP:
    case WM_NCLBUTTONDOWN: case WM_NCLBUTTONUP: case WM_NCMOUSEMOVE:
      // Coordinates are signed 16-bit halves: without the casts x = -5 would print as 65531.
      // WM_MOVE has no use for wParam, while the mouse messages show the buttons or hit code in
      // it.
      return s + (m == WM_MOVE ? "" : " " + std::to_string(w)) +
             pair(static_cast<INT16>(LOWORD(l)), static_cast<INT16>(HIWORD(l)));
    case WM_SETFOCUS: case WM_KILLFOCUS:
      return s + " " + name(w);
    case WM_ACTIVATE:
      // In Win16 the other window's handle is the low word of lParam.
      return s + " " + std::to_string(w) + " " + name(LOWORD(l));
    case WM_PARENTNOTIFY:
      // wParam is itself a message number, such as WM_CREATE, and the low word of lParam the child
      // it concerns.
      return s + " " + messageName(w) + " " + name(LOWORD(l));
    case WM_SETCURSOR:
      // wParam is the window under the cursor, which differs from the receiver when a parent is
      // asked. The hit code is signed, as HTERROR is -2, and the high word is the mouse message
      // that caused it.
      return s + " " + name(w) + " " + std::to_string(static_cast<INT16>(LOWORD(l))) + " " +
             messageName(HIWORD(l));
    case WM_WINDOWPOSCHANGING: case WM_WINDOWPOSCHANGED: {
      // lParam points at a structure that belongs to the sender, so its fields are turned into
      // text now, while the message is being handled.
      auto *wp = reinterpret_cast<const WINDOWPOS *>(static_cast<uintptr_t>(l));
      return s + pair(wp->x, wp->y) + pair(wp->cx, wp->cy) + " flags " + std::to_string(wp->flags);
    }
    case WM_KEYDOWN: case WM_KEYUP: case WM_SYSKEYDOWN: case WM_SYSKEYUP: case WM_CHAR:
    case WM_SYSCHAR: {
      char hex[16];
      // In hex the repeat count, scan code and flag bits of lParam can be read apart.
      std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(l));
      return s + " " + std::to_string(w) + " " + hex;
    }
    // Parameters here can be pointers or handles, such as WM_CREATE's structure or WM_ERASEBKGND's
    // device context, whose values no trace could predict.
    case WM_CREATE: case WM_DESTROY: case WM_NCCREATE: case WM_NCDESTROY: case WM_PAINT:
    case WM_NCPAINT: case WM_ERASEBKGND: case WM_QUERYNEWPALETTE:
      return s;
    default:
      return s + " " + std::to_string(w) + " " + std::to_string(l);
  }
}

#endif
