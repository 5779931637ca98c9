// harness.cpp: the test harness over the stand-in's USER, GDI and clock.
#include "win16/harness.h"

#include "w16ctl.h"
#include "w16wave.h"

#include "win16/clock.h"
#include "win16/gdiinspect.h"
#include "win16/icon.h"
#include "win16/mmtime.h"
#include "win16/paint.h"
#include "win16/timer.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

namespace {

// Bounds the pumping of a program that posts a new message for each one it handles.
constexpr DWORD kPumpLimit = 100000;

bool take(MSG *m) { return PeekMessage(m, 0, 0, 0, PM_REMOVE) != FALSE; }

}  // namespace

BOOL w16h_Begin(BYTE bitsPixel) {
  W16DisplayConfig config = w16_DefaultDisplay(bitsPixel);
  if (!w16_SetDisplay(&config)) return FALSE;
  // The clock is set only once the display is accepted, so a refused depth leaves it alone.
  w16_DriveClock(0, 0, FALSE);
  return TRUE;
}

void w16h_Move(INT16 x, INT16 y) { w16_InjectMouseMove(x, y); }
void w16h_Press(UINT button) { w16_InjectMouseButton(button, TRUE); }
void w16h_Release(UINT button) { w16_InjectMouseButton(button, FALSE); }

// The move comes first because a press carries no position of its own.
void w16h_Click(INT16 x, INT16 y, UINT button) {
  w16h_Move(x, y);
  w16h_Press(button);
  w16h_Release(button);
}

void w16h_KeyDown(UINT vk, BOOL extended) { w16_InjectKey(vk, extended, TRUE); }
void w16h_KeyUp(UINT vk, BOOL extended) { w16_InjectKey(vk, extended, FALSE); }

void w16h_Key(UINT vk, BOOL extended) {
  w16h_KeyDown(vk, extended);
  w16h_KeyUp(vk, extended);
}

void w16h_Type(const char *text) { w16_InjectText(text); }

void w16h_Advance(DWORD millis) { w16_AdvanceClock(millis); }

// Returns how many messages were dispatched. It ends when the queue is empty, on WM_QUIT, which
// isn't counted, or at kPumpLimit.
DWORD w16h_Pump(void) {
  DWORD n = 0;
  MSG m;
  while (take(&m)) {
    if (m.message == WM_QUIT) {
      PostQuitMessage(static_cast<INT16>(m.wParam));  // left for the program's own loop
      // Without the break, the message just posted would be taken again and again.
      break;
    }
    TranslateMessage(&m);
    DispatchMessage(&m);
    if (++n == kPumpLimit) {
      std::fprintf(stderr, "w16h_Pump: still busy after %lu messages (last %#x to window %u)\n",
                   static_cast<unsigned long>(n), m.message, m.hwnd);
      break;
    }
  }
  return n;
}

DWORD w16h_WindowPixel(HWND hwnd, INT16 x, INT16 y) {
  if (!IsWindow(hwnd)) return W16_NO_PIXEL;
  POINT p{x, y};
  // The point is read from the screen, so a window lying over this one supplies the pixel there.
  ClientToScreen(hwnd, &p);
  return w16_PixelRGB(0, p.x, p.y);
}

BOOL w16h_SaveWindowPNG(HWND hwnd, const char *path) {
  // No window means the whole screen; a given window is cut out of the screen by its outer
  // rectangle, frame included.
  if (hwnd == 0) return w16_SavePNG(0, nullptr, path);
  if (!IsWindow(hwnd)) return FALSE;
  RECT r;
  GetWindowRect(hwnd, &r);
  return w16_SavePNG(0, &r, path);
}

const char *w16h_CursorAt(INT16 x, INT16 y) {
  // The pointer really moves and is left there, since the cursor depends on where it is.
  w16h_Move(x, y);
  const char *name = w16_CursorName(GetCursor());
  return name != nullptr ? name : "";
}

namespace {

std::string controlClass(HWND hwnd) {
  // 15 characters hold each class name compared in describe, and a longer name cut short can't
  // match one of them. Upper case makes the match ignore case.
  char cls[16] = "";
  GetClassName(hwnd, cls, sizeof cls);
  std::string s = cls;
  for (char &c : s) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string number(LRESULT v) { return std::to_string(v); }

// The state comes from the control's own messages and window calls, so nothing is kept here. An
// unknown class gives an empty string, which w16h_ControlState turns into 0.
std::string describe(HWND hwnd) {
  std::string cls = controlClass(hwnd);
  auto ask = [&](UINT m, WPARAM w = 0, LPARAM l = 0) { return SendMessage(hwnd, m, w, l); };
  auto text = [&] { return "text \"" + w16ctl::windowText(hwnd) + "\""; };
  if (cls == "EDIT") {
    // One result holds both ends, the start in the low word and the end in the high, so 0x00050002
    // reads as "sel 2,5".
    LRESULT sel = ask(EM_GETSEL);
    return cls + " " + text() + " sel " + number(LOWORD(sel)) + "," + number(HIWORD(sel));
  }
  if (cls == "STATIC") {
    // The low five bits of the style hold the kind of static control; the rest are flags that
    // mustn't disturb the test.
    if ((GetWindowLong(hwnd, GWL_STYLE) & 0x1F) != SS_ICON) return cls + " " + text();
    const char *icon = w16_CursorName(static_cast<HICON>(ask(STM_GETICON)));
    return cls + " icon " + (icon != nullptr ? icon : "0");
  }
  if (cls == "BUTTON") return cls + " check " + number(ask(BM_GETCHECK)) + " state " + number(ask(BM_GETSTATE));
  if (cls == "LISTBOX") {
    std::string s = cls + " count " + number(ask(LB_GETCOUNT)) + " cur " + number(ask(LB_GETCURSEL)) + " top " +
                    number(ask(LB_GETTOPINDEX));
    if ((GetWindowLong(hwnd, GWL_STYLE) & LBS_MULTIPLESEL) == 0) return s;
    std::string sel;
    // LB_GETSEL is positive for a selected item, and the > 0 also passes over a negative error.
    // Items 1 and 3 give "sel 1,3".
    for (LRESULT i = 0; i < ask(LB_GETCOUNT); ++i)
      if (ask(LB_GETSEL, static_cast<WPARAM>(i)) > 0) sel += (sel.empty() ? "" : ",") + number(i);
    return s + " sel " + sel;
  }
  if (cls == "COMBOBOX")
    return cls + " count " + number(ask(CB_GETCOUNT)) + " cur " + number(ask(CB_GETCURSEL)) + " dropped " +
           number(ask(CB_GETDROPPEDSTATE));
  if (cls == "SCROLLBAR") {
    INT16 lo = 0, hi = 0;
    GetScrollRange(hwnd, SB_CTL, &lo, &hi);
    return cls + " pos " + number(GetScrollPos(hwnd, SB_CTL)) + " range " + number(lo) + "," + number(hi);
  }
  return {};
}

}  // namespace

INT16 w16h_ControlState(HWND hwnd, char *buffer, INT16 size) {
  if (!IsWindow(hwnd)) return 0;
  std::string s = describe(hwnd);
  if (s.empty() || buffer == nullptr || size <= 0) return 0;
  return static_cast<INT16>(w16ctl::copyText(s, static_cast<WPARAM>(size), static_cast<LPARAM>(reinterpret_cast<uintptr_t>(buffer))));
}

BOOL w16h_ScrollPartPoint(HWND hwnd, INT16 bar, UINT part, POINT *screen) {
  return w16ctl::scrollPartPoint(hwnd, bar, part, screen) ? TRUE : FALSE;
}

// The button is left down, so the caller must follow with w16h_Release.
BOOL w16h_PressScrollBar(HWND hwnd, INT16 bar, UINT part) {
  POINT p;
  if (!w16ctl::scrollPartPoint(hwnd, bar, part, &p)) return FALSE;
  w16h_Move(p.x, p.y);
  w16h_Press(W16_BUTTON_LEFT);
  return TRUE;
}

INT16 w16h_MenuItems(HMENU menu, W16MenuItem *items, INT16 max) {
  INT16 n = GetMenuItemCount(menu);
  // Fills no more than max entries but returns the full count, so a call with null items asks how
  // many are needed.
  for (INT16 i = 0; i < n && i < max && items != nullptr; ++i) {
    W16MenuItem &it = items[i];
    it = W16MenuItem{};
    GetMenuString(menu, static_cast<UINT>(i), it.text, sizeof it.text, MF_BYPOSITION);
    it.flags = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    it.popup = GetSubMenu(menu, i);
    // A popup has no command number, so its menu handle takes the place.
    it.id = it.popup != 0 ? it.popup : GetMenuItemID(menu, i);
    it.data = w16ctl::menuItemData(menu, static_cast<UINT>(i));
  }
  return n;
}

BOOL w16h_PickMenuPath(HWND frame, const UINT *positions, UINT count) {
  return w16ctl::pickMenuPath(frame, positions, count, false) ? TRUE : FALSE;
}

BOOL w16h_PickMenuCommand(HWND frame, UINT id) {
  // The command is turned into the positions that lead to it, so picking by number goes the same
  // way as w16h_PickMenuPath. An id not found in the frame's menu picks nothing.
  std::vector<UINT> path;
  if (!w16ctl::commandPath(GetMenu(frame), id, &path)) return FALSE;
  return w16h_PickMenuPath(frame, path.data(), static_cast<UINT>(path.size()));
}

BOOL w16h_OpenMenuPath(HWND frame, const UINT *positions, UINT count) {
  return w16ctl::pickMenuPath(frame, positions, count, true) ? TRUE : FALSE;
}

void w16h_CloseMenus(void) { w16ctl::closeMenus(); }

HWND w16h_MenuWindow(HMENU menu) { return w16ctl::menuWindow(menu); }
void w16h_PickNextPopupCommand(UINT id) { w16_PickNextPopupCommand(id); }

UINT w16h_LiveMenus(void) { return w16_MenuCount(); }

UINT w16h_LiveWindows(void) { return w16_WindowCount(); }
UINT w16h_LiveTimers(void) { return w16_TimerCount(); }
UINT w16h_LiveMmTimers(void) { return w16_MmTimerCount(); }
UINT w16h_LiveWaveDevices(void) { return w16wave::liveDevices(); }
DWORD w16h_LiveGdiObjects(void) { return w16_GdiObjectCount(W16_GDI_ANY); }
UINT w16h_LiveIcons(void) { return w16_IconCount(); }
