// userinput.cpp: focus, activation, capture, injected mouse input, cursors,
// system colours and metrics.
#include "w16kernel.h"
#include "w16user.h"
#include "win16/clock.h"
#include "win16/keyboard.h"
#include "win16/resource.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

using w16user::Window;

namespace {

// The windows with the focus, the activation and the mouse, 0 for none. SetFocus may activate a
// window, and activating one may set the focus through defInput; comparing with these handles is
// what ends that circle.
HWND g_focus = 0;
HWND g_active = 0;
// While this is set, mouseEvent sends every mouse event here and skips hit testing and activation.
HWND g_capture = 0;
POINT g_cursorPos{0, 0};
HCURSOR g_cursor = 0;
INT16 g_cursorCount = 0;
UINT g_doubleClickTime = 500;
WPARAM g_activationState = WA_ACTIVE;  // what the next WM_ACTIVATE says

// The press that may start a double click.
struct LastPress {
  // 0 when no press is waiting for a second one.
  HWND hwnd = 0;
  UINT button = 0;
  DWORD time = 0;
  POINT pt{0, 0};
};
LastPress g_lastPress;

// A standard image is known by its place in its table: the handle is the first handle of the range
// plus the index. Reordering a table changes the handles given out.
struct Standard {
  WORD id;
  const char *name;
};
constexpr Standard kCursors[] = {
    {32512, "ARROW"},    {32513, "IBEAM"},    {32514, "WAIT"},    {32515, "CROSS"},
    {32516, "UPARROW"},  {32640, "SIZE"},     {32641, "ICON"},    {32642, "SIZENWSE"},
    {32643, "SIZENESW"}, {32644, "SIZEWE"},   {32645, "SIZENS"},
};
constexpr Standard kIcons[] = {
    {32512, "APPLICATION"}, {32513, "HAND"}, {32514, "QUESTION"},
    {32515, "EXCLAMATION"}, {32516, "ASTERISK"},
};
// The two ranges must not overlap, because w16_CursorName tells cursors from icons by range.
// Eleven cursors take 0x7F00 to 0x7F0A, five icons 0x7F40 to 0x7F44.
constexpr HANDLE kFirstCursor = 0x7F00;
constexpr HANDLE kFirstIcon = 0x7F40;

// The standard colour scheme.
constexpr COLORREF kSysColors[] = {
    RGB(192, 192, 192), RGB(192, 192, 192), RGB(0, 0, 128),     RGB(255, 255, 255),
    RGB(255, 255, 255), RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(0, 0, 0),       RGB(255, 255, 255), RGB(192, 192, 192), RGB(192, 192, 192),
    RGB(255, 255, 255), RGB(0, 0, 128),     RGB(255, 255, 255), RGB(192, 192, 192),
    RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(255, 255, 255),
};
// GetSysColor checks its index against COLOR_BTNHIGHLIGHT only, so the table must end exactly
// there.
static_assert(std::size(kSysColors) == COLOR_BTNHIGHLIGHT + 1);

// Turns a numeric name into a handle: id 32514 is at index 2 of kCursors, so LoadCursor gives
// 0x7F02. A string name, a nonzero instance or an unknown id gives 0.
template <size_t N>
HANDLE standardHandle(const Standard (&table)[N], HANDLE first, HINSTANCE hInstance,
                      const char *name) {
  if (hInstance != 0 || !W16_IS_INT_NAME(name)) return 0;
  WORD id = static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
  for (size_t i = 0; i < N; ++i)
    if (table[i].id == id) return static_cast<HANDLE>(first + i);
  return 0;
}

HCURSOR cursorById(WORD id) { return LoadCursor(0, MAKEINTRESOURCE(id)); }

// The test for 0 keeps "no capture" or "no focus" from counting as inside a window.
bool within(const Window &w, HWND h) { return h != 0 && (h == w.hwnd || IsChild(w.hwnd, h)); }

bool shownAndEnabled(HWND h) { return IsWindowVisible(h) && IsWindowEnabled(h); }

// The window to activate when `leaving` gives up activation.
HWND nextActive(const Window &leaving) {
  // The owner comes first, so that closing a dialog returns to the window it belongs to; otherwise
  // the first usable top-level window in the desktop's order is taken.
  if (leaving.owner != 0 && shownAndEnabled(leaving.owner)) return leaving.owner;
  for (HWND h : w16user::desktop().children)
    if (h != leaving.hwnd && shownAndEnabled(h)) return h;
  return 0;
}

// GetAsyncKeyState sets the top bit of a key that is down, which makes the 16-bit result negative.
WPARAM mkFlags() {
  WPARAM f = 0;
  if (GetAsyncKeyState(VK_LBUTTON) < 0) f |= MK_LBUTTON;
  if (GetAsyncKeyState(VK_RBUTTON) < 0) f |= MK_RBUTTON;
  if (GetAsyncKeyState(VK_MBUTTON) < 0) f |= MK_MBUTTON;
  if (GetAsyncKeyState(VK_SHIFT) < 0) f |= MK_SHIFT;
  if (GetAsyncKeyState(VK_CONTROL) < 0) f |= MK_CONTROL;
  return f;
}

bool isPress(UINT message) {
  return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
}

void postInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  w16msg_PostInput(hwnd, message, wParam, lParam, g_cursorPos);
}

// A press becomes a double click (see input.h); answers the message to post.
UINT doubleClick(const Window &w, UINT message, UINT button) {
  DWORD now = GetTickCount();
  const LastPress &last = g_lastPress;
  // The second press must hit the same window with the same button, in time and within 2 pixels
  // each way. The unsigned difference of the ticks stays right when the tick count wraps.
  bool dbl = (w16user::classStyle(w) & CS_DBLCLKS) != 0 && last.hwnd == w.hwnd &&
             last.button == button && now - last.time <= g_doubleClickTime &&
             std::abs(g_cursorPos.x - last.pt.x) <= 2 && std::abs(g_cursorPos.y - last.pt.y) <= 2;
  if (dbl) {
    // Forgetting the press makes a third quick one single again: three presses at 0, 200 and 400
    // ms give down, double click, down.
    g_lastPress = LastPress{};
    return message + 2;  // WM_xBUTTONDOWN + 2 is WM_xBUTTONDBLCLK
  }
  g_lastPress = {w.hwnd, button, now, g_cursorPos};
  return message;
}

// Activation on a press; false when the press is eaten.
bool clickActivate(HWND target, INT16 hit, UINT message) {
  Window *w = w16user::find(target);
  if (w == nullptr) return false;
  HWND top = w16user::topLevelOf(*w).hwnd;
  // A press in the window that is already active is passed on without asking.
  if (top == g_active) return true;
  // The handler may destroy the window, hence the IsWindow test before activating. An answer of 0
  // both activates and lets the press through.
  LRESULT answer = SendMessage(target, WM_MOUSEACTIVATE, top, MAKELONG(hit, message));
  if (answer != MA_NOACTIVATE && answer != MA_NOACTIVATEANDEAT && IsWindow(top)) {
    // SetActiveWindow sends WM_ACTIVATE before it returns, so the state holds just for this call
    // and every other activation reports WA_ACTIVE.
    g_activationState = WA_CLICKACTIVE;
    SetActiveWindow(top);
    g_activationState = WA_ACTIVE;
  }
  return answer != MA_ACTIVATEANDEAT && answer != MA_NOACTIVATEANDEAT;
}

// Finds the window for an event at the cursor position and posts the message to it. Without
// capture the window is first asked for the hit code, then for the cursor, and on a press for
// activation; each of these is sent at once and can destroy the window, so its handle is checked
// again afterwards.
void mouseEvent(UINT message, UINT button) {
  POINT pt = g_cursorPos;
  LPARAM screen = MAKELONG(pt.x, pt.y);
  HWND target = g_capture;
  INT16 hit = HTCLIENT;
  if (target == 0) {
    std::vector<HWND> transparent;
    for (;;) {
      target = w16user::windowAt(pt, transparent);
      // Over the bare desktop the arrow is shown and the event goes nowhere.
      if (target == 0 || target == GetDesktopWindow()) {
        SetCursor(cursorById(32512));
        return;
      }
      hit = static_cast<INT16>(SendMessage(target, WM_NCHITTEST, 0, screen));
      if (hit != HTTRANSPARENT || !IsWindow(target)) break;
      transparent.push_back(target);  // the event goes to what lies below
    }
    if (!IsWindow(target)) return;
    // A disabled window hears only of the cursor, with HTERROR as the hit code, and gets no mouse
    // message.
    if (!IsWindowEnabled(target)) {
      SendMessage(target, WM_SETCURSOR, target, MAKELONG(HTERROR, message));
      return;
    }
    SendMessage(target, WM_SETCURSOR, target, MAKELONG(hit, message));
    if (isPress(message) && !clickActivate(target, hit, message)) return;
  }
  const Window *w = w16user::find(target);
  if (w == nullptr) return;
  // With capture hit is still HTCLIENT, so a captured window gets client messages even for points
  // outside it, and their coordinates may then be negative.
  if (hit == HTCLIENT) {
    // Must come before posting, as it may change the message. Presses on the frame do not pass
    // through here and never become double clicks.
    if (isPress(message)) message = doubleClick(*w, message, button);
    POINT client = pt;
    ScreenToClient(target, &client);
    postInput(target, message, mkFlags(), MAKELONG(client.x, client.y));
  } else {
    // The non-client messages run in the same order as the client ones, so the distance from
    // WM_MOUSEMOVE carries over: WM_LBUTTONDOWN is one above it and becomes WM_NCLBUTTONDOWN.
    // These carry the hit code and screen coordinates.
    postInput(target, message - WM_MOUSEMOVE + WM_NCMOUSEMOVE, static_cast<WPARAM>(hit), screen);
  }
}

// Names the part of a window under a screen point. The order matters: the client area is settled
// first, then the edges, and what is left is read from top to bottom as caption, menu and scroll
// bars.
INT16 hitTest(const Window &w, POINT pt) {
  RECT r = w16user::screenRect(w);
  RECT c = w16user::clientScreenRect(w);
  if (!PtInRect(&r, pt)) return HTNOWHERE;
  if (PtInRect(&c, pt)) return HTCLIENT;
  bool thick = (w.style & WS_THICKFRAME) != 0;
  // The frame widths and the caption height of 18 used below must agree with drawFrame, or clicks
  // would miss what is painted.
  int edge = thick ? 4 : ((w.style & (WS_BORDER | WS_DLGFRAME)) != 0 ? 1 : 0);
  // Right and bottom are exclusive: with r.right = 100 and an edge of 4, columns 96 to 99 are the
  // right edge.
  bool left = pt.x < r.left + edge, right = pt.x >= r.right - edge;
  bool top = pt.y < r.top + edge, bottom = pt.y >= r.bottom - edge;
  if (left || right || top || bottom) {
    if (!thick) return HTBORDER;
    if (top) return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
    if (bottom) return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
    return left ? HTLEFT : HTRIGHT;
  }
  int y = pt.y - r.top - edge;
  // WS_CAPTION is made of two style bits that also occur alone, so both have to be compared.
  if ((w.style & WS_CAPTION) == WS_CAPTION) {
    if (y < 18) return (w.style & WS_SYSMENU) != 0 && pt.x < r.left + edge + 18 ? HTSYSMENU : HTCAPTION;
    y -= 18;
  }
  if (pt.y < c.top) return HTMENU;
  bool vs = (w.style & WS_VSCROLL) != 0 && pt.x >= c.right;
  bool hs = (w.style & WS_HSCROLL) != 0 && pt.y >= c.bottom;
  // Where the two scroll bars meet, neither owns the corner.
  if (vs && hs) return HTSIZE;
  if (vs) return HTVSCROLL;
  if (hs) return HTHSCROLL;
  return HTNOWHERE;
}

LRESULT defaultSetCursor(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  Window *w = w16user::find(hwnd);
  if (w == nullptr) return FALSE;
  // The parents are asked first, and one that answers nonzero has the last word on the cursor.
  if ((w->style & WS_CHILD) != 0 && SendMessage(w->parent, WM_SETCURSOR, wParam, lParam) != 0)
    return TRUE;
  if (wParam != hwnd) return FALSE;  // passed up from a child: its own cursor decides
  INT16 hit = static_cast<INT16>(LOWORD(lParam));
  switch (hit) {
    case HTCLIENT:
      // Without a class cursor nothing is set, which leaves the choice to the window's own code.
      if (w->cls == nullptr || w->cls->wc.hCursor == 0) return FALSE;
      SetCursor(w->cls->wc.hCursor);
      return TRUE;
    case HTERROR: return FALSE;
    case HTLEFT: case HTRIGHT: SetCursor(cursorById(32644)); return TRUE;
    case HTTOP: case HTBOTTOM: SetCursor(cursorById(32645)); return TRUE;
    case HTTOPLEFT: case HTBOTTOMRIGHT: SetCursor(cursorById(32642)); return TRUE;
    case HTTOPRIGHT: case HTBOTTOMLEFT: SetCursor(cursorById(32643)); return TRUE;
    default: SetCursor(cursorById(32512)); return TRUE;
  }
}

}  // namespace

// ---- Shared with USER's other modules ----

HWND w16user::activeWindow() { return g_active; }

// Takes capture, activation and focus from a window that is being hidden or destroyed. Activation
// goes before focus, since activating another window may already have moved the focus away; only
// what is still inside the window is then dealt with.
void w16user::windowLeaving(Window &w, Leaving why) {
  if (within(w, g_capture)) g_capture = 0;
  if (w.hwnd == g_active) {
    HWND next = nextActive(w);
    SetActiveWindow(next);
    // No other window could take over, so nothing else would have cleared the focus.
    if (next == 0) SetFocus(0);
  }
  if (within(w, g_focus)) {
    Window *p = find(w.parent);
    // A hidden child hands the focus to its parent. A destroyed window, or one whose parent is
    // going too, leaves it with nobody.
    bool toParent = why == Leaving::Hidden && (w.style & WS_CHILD) != 0 && p != nullptr && !p->destroying;
    SetFocus(toParent ? w.parent : 0);
  }
}

LRESULT w16user::defInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window *w = find(hwnd);
  if (w == nullptr) return 0;
  switch (message) {
    // The casts keep the sign, so points left of or above the screen stay negative.
    case WM_NCHITTEST: return hitTest(*w, {static_cast<INT16>(LOWORD(lParam)), static_cast<INT16>(HIWORD(lParam))});
    case WM_SETCURSOR: return defaultSetCursor(hwnd, wParam, lParam);
    // A child lets its parents decide; only when they answer 0 does the press activate.
    case WM_MOUSEACTIVATE:
      if ((w->style & WS_CHILD) != 0)
        if (LRESULT r = SendMessage(w->parent, WM_MOUSEACTIVATE, wParam, lParam); r != 0) return r;
      return MA_ACTIVATE;
    case WM_ACTIVATE:
      if (wParam != WA_INACTIVE && HIWORD(lParam) == 0) SetFocus(hwnd);
      return 0;
    default: return 0;
  }
}

// ---- Focus, activation, capture ----

HWND SetFocus(HWND hwnd) {
  // Returns the window that had the focus before, or 0 when hwnd is not a window. The window's
  // top-level window is activated first.
  HWND old = g_focus;
  Window *w = w16user::find(hwnd);
  if (hwnd != 0 && w == nullptr) return 0;
  if (w != nullptr) {
    HWND top = w16user::topLevelOf(*w).hwnd;
    if (top != g_active && top != hwnd) SetActiveWindow(top);
    // Handlers of the activation messages may have destroyed the window or moved the focus, so
    // both are read afresh.
    if (!IsWindow(hwnd)) return 0;
    old = g_focus;
  }
  if (old == hwnd) return old;
  // Sent before g_focus changes, so a handler that calls GetFocus still sees the losing window.
  if (old != 0) SendMessage(old, WM_KILLFOCUS, hwnd, 0);
  if (hwnd != 0 && !IsWindow(hwnd)) return old;
  g_focus = hwnd;
  if (hwnd != 0) SendMessage(hwnd, WM_SETFOCUS, old, 0);
  return old;
}

HWND GetFocus(void) { return g_focus; }

HWND SetActiveWindow(HWND hwnd) {
  HWND old = g_active;
  Window *w = w16user::find(hwnd);
  if (hwnd != 0 && w == nullptr) return 0;
  // Only top-level windows are active; a child stands for the one it sits in.
  if (w != nullptr) hwnd = w16user::topLevelOf(*w).hwnd;
  if (hwnd == old) return old;
  if (old != 0) {
    // The old window hears of its loss while g_active still names it.
    SendMessage(old, WM_NCACTIVATE, FALSE, 0);
    SendMessage(old, WM_ACTIVATE, WA_INACTIVE, MAKELONG(hwnd, 0));
  }
  g_active = hwnd;
  if (hwnd == 0 || !IsWindow(hwnd)) return old;
  // SWP_NOACTIVATE keeps the raise from starting another activation.
  if (GetTopWindow(0) != hwnd)
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SendMessage(hwnd, WM_NCACTIVATE, TRUE, 0);
  SendMessage(hwnd, WM_ACTIVATE, g_activationState, MAKELONG(old, 0));
  SendMessage(hwnd, WM_QUERYNEWPALETTE, 0, 0);
  return old;
}

HWND GetActiveWindow(void) { return g_active; }

HWND SetCapture(HWND hwnd) {
  HWND old = g_capture;
  // A handle that is not a window leaves the capture as it was; 0 releases it.
  if (hwnd == 0 || IsWindow(hwnd)) g_capture = hwnd;
  return old;
}

void ReleaseCapture(void) { g_capture = 0; }

HWND GetCapture(void) { return g_capture; }

// ---- Cursors ----

HCURSOR LoadCursor(HINSTANCE hInstance, const char *name) {
  if (hInstance != 0) return w16kernel::loadImage(hInstance, name, true);
  return standardHandle(kCursors, kFirstCursor, hInstance, name);
}

HICON LoadIcon(HINSTANCE hInstance, const char *name) {
  if (hInstance != 0) return w16kernel::loadImage(hInstance, name, false);
  return standardHandle(kIcons, kFirstIcon, hInstance, name);
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old = g_cursor;
  g_cursor = cursor;
  return old;
}

HCURSOR GetCursor(void) { return g_cursor; }

void GetCursorPos(POINT *point) {
  if (point != nullptr) *point = g_cursorPos;
}

// Moves the position only. Unlike w16_InjectMouseMove it sends no mouse event.
void SetCursorPos(INT16 x, INT16 y) { g_cursorPos = {x, y}; }

// Answers the new count, which starts at 0 and goes below it when hides outnumber shows.
INT16 ShowCursor(BOOL show) { return show ? ++g_cursorCount : --g_cursorCount; }

const char *w16_CursorName(HCURSOR cursor) {
  if (cursor >= kFirstCursor && cursor < kFirstCursor + std::size(kCursors))
    return kCursors[cursor - kFirstCursor].name;
  if (cursor >= kFirstIcon && cursor < kFirstIcon + std::size(kIcons))
    return kIcons[cursor - kFirstIcon].name;
  return w16kernel::imageName(cursor);
}

UINT GetDoubleClickTime(void) { return g_doubleClickTime; }

void SetDoubleClickTime(UINT millis) { g_doubleClickTime = millis != 0 ? millis : 500; }

// ---- Colours and metrics ----

COLORREF GetSysColor(INT16 index) {
  // An index outside the table gives 0, which is black.
  return index >= 0 && index <= COLOR_BTNHIGHLIGHT ? kSysColors[index] : 0;
}

INT16 GetSystemMetrics(INT16 index) {
  const RECT &d = w16user::desktop().rect;
  switch (index) {
    case SM_CXSCREEN: return d.right;
    case SM_CYSCREEN: return d.bottom;
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVSCROLL: case SM_CXHSCROLL: return 16;
    case SM_CYCAPTION: case SM_CYMENU: return 18;
    case SM_CXBORDER: case SM_CYBORDER: case SM_CXDLGFRAME: case SM_CYDLGFRAME: return 1;
    case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_MOUSEPRESENT: return 1;
    case SM_CXFRAME: case SM_CYFRAME: case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return 4;
    case SM_DBCSENABLED: return w16kernel::doubleByte() ? 1 : 0;
    default: return 0;
  }
}

// ---- Injected mouse input ----

void w16_InjectMouseMove(INT16 x, INT16 y) {
  // Set before the event, because mouseEvent and postInput read the position from here.
  g_cursorPos = {x, y};
  mouseEvent(WM_MOUSEMOVE, 0);
}

void w16_InjectMouseButton(UINT button, BOOL down) {
  static constexpr BYTE kKeys[] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
  static constexpr UINT kDown[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
  // Larger numbers would index past the two tables.
  if (button > W16_BUTTON_MIDDLE) return;
  // The key state changes first, so a press carries its own button in the flags and a release does
  // not.
  w16user::setKey(kKeys[button], down != FALSE);
  // Each button's up message is one above its down message.
  mouseEvent(down ? kDown[button] : kDown[button] + 1, button);
}
