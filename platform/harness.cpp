// harness.cpp: the test harness over the stand-in's USER, GDI and clock.
#include "win16/harness.h"

#include "win16/clock.h"
#include "win16/gdiinspect.h"
#include "win16/paint.h"
#include "win16/timer.h"

#include <cstdio>

namespace {

constexpr DWORD kPumpLimit = 100000;

bool take(MSG *m) { return PeekMessage(m, 0, 0, 0, PM_REMOVE) != FALSE; }

}  // namespace

BOOL w16h_Begin(BYTE bitsPixel) {
  W16DisplayConfig config = w16_DefaultDisplay(bitsPixel);
  if (!w16_SetDisplay(&config)) return FALSE;
  w16_DriveClock(0, 0, FALSE);
  return TRUE;
}

void w16h_Move(INT16 x, INT16 y) { w16_InjectMouseMove(x, y); }
void w16h_Press(UINT button) { w16_InjectMouseButton(button, TRUE); }
void w16h_Release(UINT button) { w16_InjectMouseButton(button, FALSE); }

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

DWORD w16h_Pump(void) {
  DWORD n = 0;
  MSG m;
  while (take(&m)) {
    if (m.message == WM_QUIT) {
      PostQuitMessage(static_cast<INT16>(m.wParam));  // left for the program's own loop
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
  ClientToScreen(hwnd, &p);
  return w16_PixelRGB(0, p.x, p.y);
}

BOOL w16h_SaveWindowPNG(HWND hwnd, const char *path) {
  if (hwnd == 0) return w16_SavePNG(0, nullptr, path);
  if (!IsWindow(hwnd)) return FALSE;
  RECT r;
  GetWindowRect(hwnd, &r);
  return w16_SavePNG(0, &r, path);
}

const char *w16h_CursorAt(INT16 x, INT16 y) {
  w16h_Move(x, y);
  const char *name = w16_CursorName(GetCursor());
  return name != nullptr ? name : "";
}

UINT w16h_LiveWindows(void) { return w16_WindowCount(); }
UINT w16h_LiveTimers(void) { return w16_TimerCount(); }
DWORD w16h_LiveGdiObjects(void) { return w16_GdiObjectCount(W16_GDI_ANY); }
