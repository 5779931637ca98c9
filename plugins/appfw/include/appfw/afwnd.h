/*
 * afwnd.h: the application framework's window class, CWnd, its message
 * maps and its map of window handles to objects.
 *
 * A CWnd stands for one window while attached (m_hWnd).  The handle map
 * holds the attached ("permanent") objects; FromHandle answers one of them,
 * or a temporary object for a window no object holds, which lives until the
 * outermost message the framework dispatches is done (DeleteTempMap).
 *
 * Windows the framework made (Create, with a null class: the framework's
 * own) or took over (SubclassWindow) send their messages to the framework's
 * window procedure, which finds the object and calls its WindowProc.  The
 * default WindowProc offers the message to the message maps, the object's
 * class's first and then each base class's, the first entry matching in a
 * map taking it; what no entry takes goes to DefWindowProc: the procedure
 * the window had before it was taken over (kept where
 * GetSuperWndProcAddr points), else the system's.  Default() is that for
 * the message being dispatched.  WM_COMMAND goes to an entry for its
 * identifier or a range holding it.  At WM_NCDESTROY the window gets its
 * earlier procedure back, the object is detached and PostNcDestroy runs.
 *
 * A class with a message map declares AF_DECLARE_MESSAGE_MAP() and defines
 * its map with AF_MESSAGE_MAP(Class, Base, entries...), each entry made by
 * af_OnMessage, af_OnCommand or af_OnCommandRange from a member function:
 *   void ()                      any message (its parameters unread)
 *   void (UINT flags, POINT at)  mouse messages (lParam the point)
 *   void (CWnd *other)           messages whose wParam is a window
 *   void (UINT id)               commands of a range
 *   LRESULT (WPARAM, LPARAM)     any message, its result the answer
 * A map entry that takes a message answers 0 unless its handler answers.
 */
#ifndef APPFW_AFWND_H
#define APPFW_AFWND_H

#include "win16/paint.h"
#include "win16/window.h"

#include <cstddef>
#include <type_traits>

class CWnd;

struct AF_MSGMAP_ENTRY {
  UINT message;       // WM_COMMAND for commands
  UINT firstId;       // commands: the identifiers taken, firstId..lastId
  UINT lastId;
  LRESULT (*call)(CWnd &self, UINT message, WPARAM wParam, LPARAM lParam);
};

struct AF_MSGMAP {
  const AF_MSGMAP *base;  // the base class's map, null for CWnd's
  const AF_MSGMAP_ENTRY *entries;
  size_t count;
};

class CWnd {
 public:
  CWnd() = default;
  CWnd(const CWnd &) = delete;
  CWnd &operator=(const CWnd &) = delete;
  // Destroys a window still attached.
  virtual ~CWnd();

  HWND m_hWnd = 0;
  operator HWND() const { return m_hWnd; }

  // ---- The handle map ----
  static CWnd *FromHandle(HWND hwnd);           // permanent or temporary; null for 0
  static CWnd *FromHandlePermanent(HWND hwnd);  // null when no object holds it
  static void DeleteTempMap();
  BOOL Attach(HWND hwnd);  // FALSE for 0, a window with an object, or one attached already
  HWND Detach();

  // ---- Making and taking over windows ----
  // A null class is the framework's own; another class's window is taken
  // over once made.  FALSE when the window could not be made.
  BOOL Create(const char *className, const char *windowName, DWORD style, const RECT &rect, CWnd *parent, UINT id);
  BOOL DestroyWindow();
  // Takes the window over: attached, its messages through the framework.
  BOOL SubclassWindow(HWND hwnd);
  // Gives the window its earlier procedure back and detaches it.
  HWND UnsubclassWindow();

  // ---- Messages ----
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Default();
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  // Where the procedure the window had before is kept.
  virtual WNDPROC *GetSuperWndProcAddr();
  virtual const AF_MSGMAP *GetMessageMap() const;
  static const AF_MSGMAP messageMap;

  // ---- Thin calls on the window ----
  void Invalidate(BOOL erase = TRUE) const { InvalidateRect(m_hWnd, nullptr, erase); }
  void UpdateWindow() const { ::UpdateWindow(m_hWnd); }
  void GetClientRect(RECT *rect) const { ::GetClientRect(m_hWnd, rect); }
  void ClientToScreen(POINT *point) const { ::ClientToScreen(m_hWnd, point); }
  void MoveWindow(INT16 x, INT16 y, INT16 width, INT16 height, BOOL repaint = TRUE) const {
    ::MoveWindow(m_hWnd, x, y, width, height, repaint);
  }
  CWnd *GetParent() const { return FromHandle(::GetParent(m_hWnd)); }

 protected:
  // Tells whether a map entry took the message, and its answer.
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result);
  // After WM_NCDESTROY detached the object.
  virtual void PostNcDestroy() {}

 private:
  friend LRESULT af_WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  WNDPROC m_pfnSuper = nullptr;  // the procedure SubclassWindow replaced
};

/* The framework's window procedure. */
LRESULT af_WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
/* The framework's window class, which a null class name stands for. */
extern const char *const af_WndClass;

// ---- Message-map entries ----

namespace afmap {

template <typename M>
struct MemberOf;
template <typename T, typename R, typename... A>
struct MemberOf<R (T::*)(A...)> {
  using Class = T;
};

// Calls the handler with the message's parameters in the form it takes.
template <auto handler>
LRESULT call(CWnd &self, UINT, WPARAM wParam, LPARAM lParam) {
  using H = decltype(handler);
  using T = typename MemberOf<H>::Class;
  T &object = static_cast<T &>(self);
  if constexpr (std::is_same_v<H, void (T::*)()>) {
    (object.*handler)();
  } else if constexpr (std::is_same_v<H, void (T::*)(UINT, POINT)>) {
    (object.*handler)(wParam, POINT{static_cast<INT16>(LOWORD(lParam)), static_cast<INT16>(HIWORD(lParam))});
  } else if constexpr (std::is_same_v<H, void (T::*)(CWnd *)>) {
    (object.*handler)(CWnd::FromHandle(static_cast<HWND>(wParam)));
  } else if constexpr (std::is_same_v<H, void (T::*)(UINT)>) {
    (object.*handler)(wParam);
  } else {
    static_assert(std::is_same_v<H, LRESULT (T::*)(WPARAM, LPARAM)>, "a handler of a form the maps take");
    return (object.*handler)(wParam, lParam);
  }
  return 0;
}

}  // namespace afmap

template <auto handler>
constexpr AF_MSGMAP_ENTRY af_OnMessage(UINT message) {
  return {message, 0, 0, &afmap::call<handler>};
}
template <auto handler>
constexpr AF_MSGMAP_ENTRY af_OnCommand(UINT id) {
  return {WM_COMMAND, id, id, &afmap::call<handler>};
}
template <auto handler>
constexpr AF_MSGMAP_ENTRY af_OnCommandRange(UINT first, UINT last) {
  return {WM_COMMAND, first, last, &afmap::call<handler>};
}

#define AF_DECLARE_MESSAGE_MAP()                          \
 public:                                                  \
  static const AF_MSGMAP messageMap;                      \
  const AF_MSGMAP *GetMessageMap() const override { return &messageMap; }

// Entries may be none.
#define AF_MESSAGE_MAP(Class, Base, ...)                                               \
  static const AF_MSGMAP_ENTRY Class##_entries[] = {__VA_ARGS__ __VA_OPT__(, ){0, 0, 0, nullptr}}; \
  const AF_MSGMAP Class::messageMap = {&Base::messageMap, Class##_entries,             \
                                       sizeof Class##_entries / sizeof Class##_entries[0] - 1}

#endif
