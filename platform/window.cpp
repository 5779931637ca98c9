// window.cpp: window classes and headless windows.
#include "w16queue.h"

#include <strings.h>

#include <list>
#include <string>

namespace {

struct WindowClass {
  std::string name;
  WNDCLASS wc;  // lpszClassName points at `name`, lpszMenuName is not kept
  ATOM atom;
};

struct Window {
  HWND hwnd;
  WNDPROC proc;
  std::string className;
  std::string title;
  HINSTANCE hInstance;
};

// Lists keep their records in place, so a class record's name pointer stays valid.
std::list<WindowClass> g_classes;
std::list<Window> g_windows;
ATOM g_nextAtom = 0xC000;
HWND g_lastHandle = 0;

WindowClass *find_class(const char *name, HINSTANCE hInstance, bool anyInstance) {
  for (WindowClass &c : g_classes)
    if (strcasecmp(c.name.c_str(), name) == 0 && (anyInstance || c.wc.hInstance == hInstance))
      return &c;
  return nullptr;
}

Window *find_window(HWND hwnd) {
  if (hwnd == 0) return nullptr;
  for (Window &w : g_windows)
    if (w.hwnd == hwnd) return &w;
  return nullptr;
}

// The next free handle after the last one given out, so that a destroyed
// window's handle comes back only after the whole 16-bit range.
HWND next_handle() {
  for (uint32_t tries = 0; tries < 0xFFFF; ++tries) {
    g_lastHandle = static_cast<HWND>(g_lastHandle + 1);
    if (g_lastHandle != 0 && find_window(g_lastHandle) == nullptr) return g_lastHandle;
  }
  return 0;
}

}  // namespace

WNDPROC w16win_Procedure(HWND hwnd) {
  Window *w = find_window(hwnd);
  return w != nullptr ? w->proc : nullptr;
}

ATOM RegisterClass(const WNDCLASS *wc) {
  if (wc == nullptr || wc->lpszClassName == nullptr || wc->lpszClassName[0] == '\0' ||
      wc->lpfnWndProc == nullptr)
    return 0;
  if (find_class(wc->lpszClassName, wc->hInstance, false) != nullptr) return 0;
  WindowClass &c = g_classes.emplace_back(WindowClass{wc->lpszClassName, *wc, g_nextAtom++});
  c.wc.lpszMenuName = nullptr;
  c.wc.lpszClassName = c.name.c_str();
  return c.atom;
}

BOOL UnregisterClass(const char *className, HINSTANCE hInstance) {
  if (className == nullptr) return FALSE;
  WindowClass *c = find_class(className, hInstance, false);
  if (c == nullptr) return FALSE;
  for (const Window &w : g_windows)
    if (strcasecmp(w.className.c_str(), c->name.c_str()) == 0) return FALSE;
  g_classes.remove_if([c](const WindowClass &k) { return &k == c; });
  return TRUE;
}

BOOL GetClassInfo(HINSTANCE hInstance, const char *className, WNDCLASS *wc) {
  if (className == nullptr) return FALSE;
  const WindowClass *c = find_class(className, hInstance, false);
  if (c == nullptr) return FALSE;
  if (wc != nullptr) *wc = c->wc;
  return TRUE;
}

HWND CreateWindow(const char *className, const char *windowName, DWORD, INT16, INT16, INT16,
                  INT16, HWND, HANDLE, HINSTANCE hInstance, void *) {
  if (className == nullptr) return 0;
  const WindowClass *c = find_class(className, hInstance, false);
  if (c == nullptr) c = find_class(className, hInstance, true);
  if (c == nullptr) return 0;
  HWND hwnd = next_handle();
  if (hwnd == 0) return 0;
  g_windows.push_back({hwnd, c->wc.lpfnWndProc, c->name, windowName ? windowName : "", hInstance});
  if (SendMessage(hwnd, WM_CREATE, 0, 0) == -1) {
    DestroyWindow(hwnd);
    return 0;
  }
  return hwnd;
}

BOOL DestroyWindow(HWND hwnd) {
  if (find_window(hwnd) == nullptr) return FALSE;
  SendMessage(hwnd, WM_DESTROY, 0, 0);
  Window *w = find_window(hwnd);  // the procedure may have changed the table
  if (w != nullptr) g_windows.remove_if([w](const Window &k) { return &k == w; });
  w16msg_DropWindow(hwnd);
  w16timer_DropWindow(hwnd);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return find_window(hwnd) != nullptr ? TRUE : FALSE; }

INT16 GetWindowText(HWND hwnd, char *buffer, INT16 size) {
  const Window *w = find_window(hwnd);
  if (w == nullptr || buffer == nullptr || size <= 0) return 0;
  size_t n = w->title.size() < static_cast<size_t>(size - 1) ? w->title.size() : size - 1;
  w->title.copy(buffer, n);
  buffer[n] = '\0';
  return static_cast<INT16>(n);
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC proc = w16win_Procedure(hwnd);
  return proc != nullptr ? proc(hwnd, message, wParam, lParam) : 0;
}

LRESULT DefWindowProc(HWND, UINT, WPARAM, LPARAM) { return 0; }
