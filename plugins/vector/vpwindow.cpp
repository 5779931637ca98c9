// vpwindow.cpp: the player's window: subclassing, the message router, the
// placeholder of windowless instances, popup menus, cursors, painting,
// invalidation, printing and the screen palette.
#include "vpwindow.h"

#include <algorithm>
#include <cstring>

#include "plugglue/qxapi.h"
#include "vpmem.h"
#include "vpscreen.h"
#include "vpsound.h"
#include "vpurl.h"
#include "win16/gdi.h"
#include "win16/gdidraw.h"
#include "win16/gdirgn.h"
#include "win16/input.h"
#include "win16/menu.h"
#include "win16/message.h"
#include "win16/paint.h"
#include "win16/profile.h"
#include "win16/timer.h"

namespace vp {

namespace {

// Connects a player instance to the screen, either in a subclassed window or, when windowless, in
// a drawable of the host. SetPlayerWindow chooses the mode; messages of the window, of the
// placeholder and of the host's windowless events then meet in PlayerWindowMessage. Painting goes
// through EnsureSurface, which locks or rebuilds the surface and redraws its dirty parts before
// the pixels are copied to a device context. The screen palette is shared by all instances, so
// dropping it also invalidates their surfaces.
const WindowHost *g_host = nullptr;

// The palette the screen shows, shared by every instance; made at its
// first use.
SharedPalette *g_screenPalette = nullptr;
// Separate from the pointer because null is a valid result, as on screens deeper than 8 bits;
// without the flag each request would query the screen again.
bool g_screenPaletteMade = false;

constexpr UINT kFrameTimer = 1;
constexpr int32_t kPrintBitmapLimit = 800000;
constexpr int kSystemColors = 256;
// VECPLAY's build reads the host's records in their 4-byte-aligned form.
using PrintRecord = QXPrintAligned4;

// The cast to 16 bits keeps the sign: a captured mouse left of the window can send 0xFFFF, which
// must be read as -1 and not 65535.
int16_t LowSigned(LPARAM l) { return static_cast<int16_t>(l & 0xFFFF); }
int16_t HighSigned(LPARAM l) { return static_cast<int16_t>((static_cast<uint32_t>(l) >> 16) & 0xFFFF); }
Point PointOf(LPARAM l) { return {LowSigned(l), HighSigned(l)}; }

bool HasArea(const FixedRect &r) { return !RectIsEmpty(r) && r.xmax > r.xmin && r.ymax > r.ymin; }
// FixedRect lists xmin, xmax, ymin, ymax, while RECT lists left, top, right, bottom; brace lists
// of the two types are not interchangeable.
FixedRect FixedOf(const RECT &r) { return {r.left, r.right, r.top, r.bottom}; }
RECT RectOf(const FixedRect &r) {
  return {static_cast<INT16>(r.xmin), static_cast<INT16>(r.ymin), static_cast<INT16>(r.xmax),
          static_cast<INT16>(r.ymax)};
}

// An instance that has never subclassed a window has no saved procedure, so its messages end in
// the default one.
LRESULT CallPrevious(PlayerInstance &p, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (p.previousProc == nullptr) return DefWindowProc(window, message, wParam, lParam);
  return CallWindowProc(p.previousProc, window, message, wParam, lParam);
}

// ---- The screen palette ----

uint16_t ScreenDepth(HDC dc) {
  // Colour bits may be spread over planes: 1 bit per pixel on 4 planes is a depth of 4.
  return static_cast<uint16_t>(GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES));
}

// A logical palette of count entries from MemAlloc, version 0x300.
LOGPALETTE *NewLogPalette(int count) {
  auto *lp = static_cast<LOGPALETTE *>(
      MemAlloc(static_cast<uint32_t>(sizeof(LOGPALETTE) + count * sizeof(PALETTEENTRY))));
  if (lp == nullptr) return nullptr;
  lp->palVersion = 0x300;
  lp->palNumEntries = static_cast<WORD>(count);
  return lp;
}

// The system palette's entries (at most 256) into a new logical palette.
LOGPALETTE *SystemLogPalette(HDC dc) {
  // A device without a palette reports size 0; the count then comes from the depth, 16 entries for
  // 4 bits and never more than 256.
  int count = std::clamp<int>(GetDeviceCaps(dc, SIZEPALETTE), 0, kSystemColors);
  if (count == 0) count = 1 << std::min<int>(ScreenDepth(dc), 8);
  LOGPALETTE *lp = NewLogPalette(count);
  if (lp == nullptr) return nullptr;
  // Cleared first, so entries that the system call does not fill are black instead of leftover
  // memory.
  std::memset(lp->palPalEntry, 0, count * sizeof(PALETTEENTRY));
  GetSystemPaletteEntries(dc, 0, static_cast<UINT>(count), lp->palPalEntry);
  return lp;
}

SharedPalette *MakeScreenPalette() {
  HDC dc = GetDC(0);
  if (dc == 0) return nullptr;
  SharedPalette *made = nullptr;
  if (ScreenDepth(dc) <= 8) {
    LOGPALETTE *lp = SystemLogPalette(dc);
    if (lp != nullptr && ScreenDepth(dc) == 8 && (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) != 0) {
      // The static colours sit half at each end of the system palette. With 20 reserved of 256,
      // entries 0 to 9 and 246 to 255 keep flag 0 and match the existing statics; the rest get
      // PC_NOCOLLAPSE, so that equal colours are not merged and the order of the system palette is
      // kept.
      int reserved = GetDeviceCaps(dc, NUMRESERVED) / 2;
      for (int i = 0; i < lp->palNumEntries; i++) {
        bool statics = i < reserved || i >= lp->palNumEntries - reserved;
        lp->palPalEntry[i].peFlags = statics ? 0 : PC_NOCOLLAPSE;
      }
      made = SharedPaletteFromLogPalette(*lp);
    } else if (lp != nullptr) {
      // Screens of fewer than 8 bits, or without a settable palette, are described by their colour
      // list alone.
      ColorList list;
      ColorListFromLogPalette(*lp, list);
      made = SharedPaletteAcquire(list);
    }
    MemFree(lp);
  }
  ReleaseDC(0, dc);
  return made;
}

// Selects the screen palette (if any) into the context and realizes it;
// the palette it replaced, or 0.
HPALETTE SelectScreenPalette(HDC dc, bool background) {
  // A result of 0 means that nothing was selected, and PutPaletteBack then does nothing, so
  // callers can pair the two without testing.
  HPALETTE screen = GetScreenPalette();
  if (screen == 0) return 0;
  HPALETTE old = SelectPalette(dc, screen, background);
  RealizePalette(dc);
  return old;
}

void PutPaletteBack(HDC dc, HPALETTE old) {
  if (old != 0) SelectPalette(dc, old, TRUE);
}

// ---- Painting ----

void FillBackground(HDC dc, const RECT &box, const PlayerInstance &p) {
  // Red is in the lowest byte: 0x102030 paints red 0x30, green 0x20, blue 0x10.
  uint32_t c = p.displayList.background;
  HBRUSH brush = CreateSolidBrush(RGB(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
  FillRect(dc, &box, brush);
  DeleteObject(brush);
}

// Copies the surface's part r (pixels) to the context at r moved by (dx, dy).
void CopySurface(HDC dc, Surface &s, const FixedRect &r, int32_t dx, int32_t dy) {
  int32_t w = r.xmax - r.xmin, h = r.ymax - r.ymin;
  // The source origin of a bottom-up bitmap is its lower left corner, so y is counted from below:
  // in a surface 100 high, rows 10 to 30 start at 100 - 30 = 70.
  int32_t sourceY = s.bottomUp ? s.height - r.ymax : r.ymin;
  StretchDIBits(dc, static_cast<INT16>(r.xmin + dx), static_cast<INT16>(r.ymin + dy),
                static_cast<INT16>(w), static_cast<INT16>(h), static_cast<INT16>(r.xmin),
                static_cast<INT16>(sourceY), static_cast<INT16>(w), static_cast<INT16>(h), s.bits,
                reinterpret_cast<const BITMAPINFO *>(s.header), DIB_RGB_COLORS, SRCCOPY);
}

FixedRect SurfaceRect(const Surface &s) { return {0, s.width, 0, s.height}; }

// What changed: the pending dirty area in pixels after a geometry update,
// with what was drawn since the window last took it.
FixedRect ChangedArea(PlayerInstance &p) {
  DisplayList &dl = p.displayList;
  // Has to come before the loop, so that areas the update makes dirty are counted. The loop only
  // reads the dirty list; RedrawDirty still needs the entries when the surface is painted.
  UpdateGeometry(dl);
  FixedRect r = dl.drawn;
  for (int i = 0; i < dl.dirtyCount; i++) {
    FixedRect d = dl.dirty[i];
    if (RectIsEmpty(d)) continue;
    // Antialiased areas are in quarter pixels. The minimum rounds down and the maximum up, so that
    // partly touched pixels are included: 5 to 9 becomes 1 to 3.
    if (dl.antialias) d = {d.xmin >> 2, (d.xmax + 3) >> 2, d.ymin >> 2, (d.ymax + 3) >> 2};
    r = RectUnion(r, d);
  }
  return r;
}

// The host is asked to repaint the changed area of a windowless instance,
// in the drawable's coordinates, where the area lies at the record's x, y.
void InvalidateWindowless(PlayerInstance &p, const FixedRect &r) {
  const int32_t x = p.window != nullptr ? p.window->x : 0, y = p.window != nullptr ? p.window->y : 0;
  // Clamped before the origin is added, so an area reaching left of or above the instance starts
  // at its edge: -5 with origin 10 gives 10. The host's rectangle is unsigned.
  auto at = [](int32_t v, int32_t origin) { return static_cast<uint16_t>(std::max(v, 0) + origin); };
  QXRect q{at(r.xmin, x), at(r.ymin, y), at(r.xmax, x), at(r.ymax, y)};
  if (g_host != nullptr && g_host->invalidateRect != nullptr) g_host->invalidateRect(p.qxp, &q);
}

// ---- Popup menus ----

void PopupMenu(PlayerInstance &p, HWND window, Point at) {
  // Tested in this order because the frame count means something only once the header is parsed,
  // and an instance with its menu turned off gets the About menu whatever the movie holds.
  uint16_t id = !MovieLoaded(p) ? kMenuNotLoaded
                : !p.menu       ? kMenuAbout
                : p.movie.frameCount > 1 ? kMenuFull
                                         : kMenuOneFrame;
  HMENU bar = LoadMenu(p.module, MAKEINTRESOURCE(id));
  if (bar == 0) return;
  HMENU popup = GetSubMenu(bar, 0);
  UpdateMenuStates(popup, p);
  // Kept in the player's coordinates, before the conversion to the screen, because the zoom-in
  // command arrives later without a position.
  p.popupX = at.x;
  p.popupY = at.y;
  POINT screen{static_cast<INT16>(at.x), static_cast<INT16>(at.y)};
  HWND owner = window;
  // Windowless events come with window 0, so the placeholder owns the menu and DUMMYWNDPROC passes
  // its commands on. The point is moved by the area's origin first, since ClientToScreen expects
  // coordinates of the host window.
  if (p.windowless) {
    if (p.window != nullptr) {
      screen.x = static_cast<INT16>(screen.x + p.window->x);
      screen.y = static_cast<INT16>(screen.y + p.window->y);
    }
    if (p.hostWindow != 0) ClientToScreen(p.hostWindow, &screen);
    owner = p.placeholder;
  } else {
    ClientToScreen(window, &screen);
  }
  if (popup != 0) TrackPopupMenu(popup, TPM_RIGHTBUTTON, screen.x, screen.y, 0, owner, nullptr);
  // Destroying the bar destroys the popup with it; the popup needs no call of its own.
  DestroyMenu(bar);
}

void SetItem(HMENU menu, UINT id, bool enabled, bool checked) {
  EnableMenuItem(menu, id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
  CheckMenuItem(menu, id, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void AboutPage(PlayerInstance &p) {
  char url[256];
  GetProfileString(kAboutSection, kAboutKey, kAboutDefault, url, sizeof url);
  RequestURL(p, url, "_top");
}

// False means the id is not one of the player's, and the caller then offers the command to the
// previous window procedure.
bool RunCommand(PlayerInstance &p, WPARAM id) {
  switch (id) {
    case kCmdRewind: GotoFrameAndShow(p, 0); break;
    case kCmdHighQuality:
      p.highQuality = !p.highQuality;
      p.autoQuality = 0;
      ApplyView(p, kViewInvalidate);
      break;
    case kCmdZoomOut: ZoomBy(p, nullptr, 0x20000); break;
    case kCmdShowAll: ShowAll(p); break;
    case kCmdPlay: p.movie.playing ? PlayerStop(p) : PlayerPlay(p); break;
    case kCmdForward: GotoFrameAndShow(p, static_cast<int16_t>(p.movie.currentFrame + 1)); break;
    case kCmdBack: GotoFrameAndShow(p, static_cast<int16_t>(p.movie.currentFrame - 1)); break;
    case kCmdZoomIn: {
      // The right-click position saved by PopupMenu, so the zoom aims at the spot where the menu
      // was opened.
      Point at{p.popupX, p.popupY};
      ZoomBy(p, &at, 0x8000);
      break;
    }
    case kCmdLoop: p.movie.loop = !p.movie.loop; break;
    case kCmdAbout: AboutPage(p); break;
    default: return false;
  }
  return true;
}

// ---- The mouse ----

// A hot button whose mouse left the window is let go.  A windowless
// instance's area is the window record's part of the host window.
void LeaveCheck(PlayerInstance &p, HWND window) {
  // Windows sends no mouse message to a window the cursor has left, so the frame timer polls here
  // for it. Without a hot button there is nothing to let go.
  if (p.displayList.buttons.hot == nullptr || p.mouseState != 0) return;
  HWND over = window;
  RECT area{};
  if (p.windowless) {
    if (p.hostWindow == 0 || p.window == nullptr) return;
    over = p.hostWindow;
    area = {static_cast<INT16>(p.window->x), static_cast<INT16>(p.window->y),
            static_cast<INT16>(p.window->x + static_cast<int32_t>(p.window->width)),
            static_cast<INT16>(p.window->y + static_cast<int32_t>(p.window->height))};
  } else {
    GetClientRect(window, &area);
  }
  POINT cursor;
  GetCursorPos(&cursor);
  // Another window lying over the player counts as outside even when the cursor is within the
  // area's bounds.
  bool outside = WindowFromPoint(cursor) != over;
  ScreenToClient(over, &cursor);
  outside = outside || cursor.x < area.left || cursor.x > area.right || cursor.y < area.top ||
            cursor.y > area.bottom;
  if (outside) ResetMouseTracking(p, true);
}

void ReleaseMouse(PlayerInstance &) { ReleaseCapture(); }

void CaptureMouse(PlayerInstance &p) {
  HWND window = PlayerWindowHandle(p);
  if (GetCapture() == window && window != 0) return;
  SetCapture(window);
  // When the capture was not obtained, the button-up may go to another window, so tracking is
  // reset now instead of waiting for it.
  if (GetCapture() != window || window == 0) ResetMouseTracking(p, false);
}

// ---- The palette messages ----

LRESULT QueryNewPalette(HWND window) {
  // The foreground palette is realized first to claim system colours. Only then does
  // CheckSystemPalette see the new entries and drop an outdated screen palette, so that
  // GetScreenPalette builds one that matches; another order would select the old colours.
  HPALETTE foreground = CreateForegroundPalette();
  if (foreground == 0) return 0;
  HDC dc = GetDC(window);
  HPALETTE old = SelectPalette(dc, foreground, FALSE);
  RealizePalette(dc);
  CheckSystemPalette();
  if (HPALETTE screen = GetScreenPalette()) {
    SelectPalette(dc, screen, FALSE);
    RealizePalette(dc);
  }
  // The foreground palette must be out of the context before it is deleted; a selected palette
  // cannot be.
  SelectPalette(dc, old, TRUE);
  ReleaseDC(window, dc);
  DeleteObject(foreground);
  return 1;
}

void PaletteChanged(HWND window, HWND changer) {
  // Realizing a palette in answer to the window's own change would send the message again, without
  // end.
  if (changer == window) return;
  CheckSystemPalette();
  HPALETTE screen = GetScreenPalette();
  if (screen == 0 || window == 0) return;
  HDC dc = GetDC(window);
  HPALETTE old = SelectPalette(dc, screen, FALSE);
  RealizePalette(dc);
  SelectPalette(dc, old, TRUE);
  ReleaseDC(window, dc);
}

// ---- Windowless painting ----

void WindowlessPaint(PlayerInstance &p) {
  if (p.window == nullptr) return;
  // For a drawable the record's window member carries the device context, in its low 16 bits.
  auto dc = static_cast<HDC>(p.window->window & 0xFFFF);
  RECT clip;
  GetClipBox(dc, &clip);
  FixedRect box = FixedOf(clip);
  if (!HasArea(box)) return;
  const int32_t x = p.window->x, y = p.window->y;
  // Moves the clip box into the area's coordinates, where the surface starts at 0, 0; CopySurface
  // adds x and y again for the destination.
  RectOffset(box, -x, -y);
  FixedRect r = RectIntersect(
      box, FixedRect{0, static_cast<int32_t>(p.window->width), 0, static_cast<int32_t>(p.window->height)});
  if (!HasArea(r)) return;
  HPALETTE old = SelectScreenPalette(dc, true);
  ServiceSound();
  if (EnsureSurface(p, true)) {
    // EnsureSurface also returns true for an empty area, without a lock; there is then nothing to
    // copy or to unlock.
    if (p.surface.lockCount > 0) {
      FixedRect inside = RectIntersect(r, SurfaceRect(p.surface));
      if (HasArea(inside)) CopySurface(dc, p.surface, inside, x, y);
      SurfaceUnlock(p.surface);
    }
  } else {
    FillBackground(dc, clip, p);
  }
  PutPaletteBack(dc, old);
}

void RegisterPlaceholderClass() {
  // One registration serves the whole module. A failed one leaves the flag clear, so the next
  // windowless instance tries again.
  if (Module().placeholderClass) return;
  WNDCLASS wc{};
  wc.lpfnWndProc = DUMMYWNDPROC;
  wc.hInstance = Module().instance;
  wc.lpszClassName = kPlaceholderClass;
  if (RegisterClass(&wc) != 0) Module().placeholderClass = 1;
}

FixedRect ViewRect(PlayerInstance &p) {
  if (p.window == nullptr) {
    const FixedRect &f = p.movie.frame;
    // Without a window the view is the movie's own size. Frame units are twentieths of a pixel: a
    // width of 11000 gives 550.
    return FixedRect{0, (f.xmax - f.xmin) / 20, 0, (f.ymax - f.ymin) / 20};
  }
  return {0, static_cast<int32_t>(p.window->width), 0, static_cast<int32_t>(p.window->height)};
}

bool StartFrameTimer(PlayerInstance &p) {
  // The timer of a windowless instance runs on the placeholder, whose procedure forwards WM_TIMER.
  // Returns false when playback has not started, when there is no window, or when Windows has no
  // timer left.
  HWND window = PlayerWindowHandle(p);
  if (!p.started || window == 0) return false;
  return SetTimer(window, kFrameTimer, static_cast<UINT>(p.movie.framePeriod & 0xFFFF), nullptr) != 0;
}

void StopFrameTimer(PlayerInstance &p) {
  HWND window = PlayerWindowHandle(p);
  if (window != 0) KillTimer(window, kFrameTimer);
}

void SetCursorHook(PlayerInstance &p) { SetPlayerCursor(p); }

}  // namespace

// Only the pointer is kept, so the host's record must stay valid for as long as it is set.
void SetWindowHost(const WindowHost *host) { g_host = host; }

void SetWindowHooks(PlayerHooks &h) {
  h.setWindow = SetPlayerWindow;
  h.startFrameTimer = StartFrameTimer;
  h.stopFrameTimer = StopFrameTimer;
  h.drawNow = DrawDrawnNow;
  h.invalidateDrawn = InvalidateDrawnArea;
  h.viewRect = ViewRect;
  h.setCursor = SetCursorHook;
  h.captureMouse = CaptureMouse;
  h.releaseMouse = ReleaseMouse;
  h.print = PrintToPrinter;
  h.windowlessEvent = HandleWindowlessEvent;
  h.releaseScreenPalette = ReleaseModuleScreenPalette;
  ScreenHooks screen{};
  screen.screenPalette = [](void *) { return GetScreenPaletteRecord(); };
  screen.screenChanged = [](void *) { ReleaseModuleScreenPalette(); };
  SurfaceSetScreenHooks(screen);
}

// ---- Windows ----

QXError SetPlayerWindow(PlayerInstance &p, QXWindow *window) {
  // The surface was made for the old size and must be rebuilt at the next paint. The record is
  // read without a test, so the caller must pass one.
  InvalidateSurface(p);
  // A copy: the host may give a record that lives only for the call.
  p.windowRecord = *window;
  p.window = window = &p.windowRecord;
  if (Module().hostMinor >= QX_MINOR_WINDOWLESS && window->type == QXWindowTypeDrawable) {
    // Stopped before the mode changes: PlayerWindowHandle depends on the windowless flag, and
    // afterwards StopFrameTimer would look for the timer on another window.
    StopPlayback(p);
    p.windowless = 1;
    RegisterPlaceholderClass();
    // Created once and kept over later calls. It has no size and exists to receive timer messages
    // and menu commands.
    if (p.placeholder == 0)
      p.placeholder = CreateWindow(kPlaceholderClass, nullptr, WS_POPUP, 0, 0, 0, 0, 0, 0,
                                   Module().instance, nullptr);
    uint16_t host = 0;
    QXError got = g_host != nullptr && g_host->getValue != nullptr
                      ? g_host->getValue(p.qxp, QXHVcorvaneWindow, &host)
                      : QXERR_GENERIC_ERROR;
    // Without a host window the instance still plays, but LeaveCheck does nothing and PopupMenu
    // takes its point as a screen position.
    p.hostWindow = got == QXERR_NO_ERROR ? static_cast<HWND>(host) : 0;
    QXRect whole{static_cast<uint16_t>(window->x), static_cast<uint16_t>(window->y),
                 static_cast<uint16_t>(window->x + static_cast<int32_t>(window->width)),
                 static_cast<uint16_t>(window->y + static_cast<int32_t>(window->height))};
    if (g_host != nullptr && g_host->invalidateRect != nullptr) g_host->invalidateRect(p.qxp, &whole);
    StartPlayback(p);
    return QXERR_NO_ERROR;
  }
  p.windowless = 0;
  p.hostWindow = 0;
  SubclassPlayerWindow(static_cast<HWND>(window->window & 0xFFFF), p);
  return QXERR_NO_ERROR;
}

void SubclassPlayerWindow(HWND window, PlayerInstance &p) {
  InvalidateSurface(p);
  // The old procedure is put back even when the same window is given again. Otherwise
  // SetWindowLong would return PLAYERWNDPROC as the previous procedure, and CallPrevious would
  // call itself without end.
  if (p.subclassed != 0) {
    StopPlayback(p);
    SetWindowLong(p.subclassed, GWL_WNDPROC, reinterpret_cast<LONG>(p.previousProc));
    p.previousProc = nullptr;
  }
  // Recorded before the procedure is replaced, because PLAYERWNDPROC finds its instance by this
  // handle. A handle of 0 only detaches the player.
  p.subclassed = window;
  if (window == 0) return;
  p.previousProc = reinterpret_cast<WNDPROC>(
      SetWindowLong(window, GWL_WNDPROC, reinterpret_cast<LONG>(PLAYERWNDPROC)));
  StartPlayback(p);
  InvalidateRect(window, nullptr, FALSE);
}

LRESULT PLAYERWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  for (PlayerInstance *p = Module().instances; p != nullptr; p = p->next)
    if (p->subclassed == window) return PlayerWindowMessage(*p, window, message, wParam, lParam);
  return 0;
}

LRESULT DUMMYWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Only the messages the placeholder exists for are forwarded; the instance's result is dropped
  // and the default procedure runs in every case.
  if (message == WM_COMMAND || message == WM_TIMER) {
    for (PlayerInstance *p = Module().instances; p != nullptr; p = p->next)
      if (p->placeholder == window) PlayerWindowMessage(*p, window, message, wParam, lParam);
  }
  return DefWindowProc(window, message, wParam, lParam);
}

HWND PlayerWindowHandle(const PlayerInstance &p) { return p.windowless ? p.placeholder : p.subclassed; }

bool MovieLoaded(const PlayerInstance &p) { return p.movie.error == 0 && p.movie.headerParsed; }

// The single router for both modes. For windowless mouse events the window is 0, and for timers
// and menu commands it is the placeholder, so cases that need a real window must not rely on this
// argument.
LRESULT PlayerWindowMessage(PlayerInstance &p, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE: {
      // The previous procedure handles the new size first; the surface is then dropped and
      // EnsureSurface makes one that fits at the next paint.
      LRESULT r = CallPrevious(p, window, message, wParam, lParam);
      InvalidateSurface(p);
      return r;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // BeginPaint validates the update region, so the previous procedure, called after EndPaint,
      // finds nothing left to paint over the movie.
      HDC dc = BeginPaint(p.subclassed, &ps);
      PaintPlayer(dc, p);
      EndPaint(p.subclassed, &ps);
      return CallPrevious(p, window, message, wParam, lParam);
    }
    // Not erasing avoids a flash of background, since PaintPlayer covers the area itself.
    case WM_ERASEBKGND: return 0;
    case WM_SETCURSOR:
      if ((lParam & 0xFFFF) == HTCLIENT && SetPlayerCursor(p)) return 1;
      return CallPrevious(p, window, message, wParam, lParam);
    case WM_COMMAND:
      if (RunCommand(p, wParam)) return 0;
      return CallPrevious(p, window, message, wParam, lParam);
    case WM_TIMER:
      // Other timer ids belong to the procedure that was there before.
      if (wParam != kFrameTimer) return CallPrevious(p, window, message, wParam, lParam);
      LeaveCheck(p, window);
      FrameTick(p, false);
      return 0;
    case WM_MENUSELECT:
      // For a popup item wParam is the submenu's handle, so each submenu has its states set as it
      // is selected.
      if ((lParam & 0xFFFF) & MF_POPUP) UpdateMenuStates(static_cast<HMENU>(wParam), p);
      return CallPrevious(p, window, message, wParam, lParam);
    case WM_MOUSEMOVE:
      if (p.windowless) SetPlayerCursor(p);
      MouseMove(p, PointOf(lParam), (wParam & MK_LBUTTON) != 0);
      return 0;
    case WM_LBUTTONDOWN: MouseDown(p, PointOf(lParam)); return 0;
    case WM_LBUTTONUP: MouseUp(p, PointOf(lParam)); return 0;
    case WM_RBUTTONDOWN: PopupMenu(p, window, PointOf(lParam)); return 0;
    case WM_QUERYNEWPALETTE: return QueryNewPalette(window);
    case WM_PALETTECHANGED: PaletteChanged(window, static_cast<HWND>(wParam)); return 0;
    default: return CallPrevious(p, window, message, wParam, lParam);
  }
}

int16_t HandleWindowlessEvent(PlayerInstance &p, uint16_t message, uint16_t wParam, uint32_t lParam) {
  // Has to stand before the range test, which includes this message; it is reported as handled
  // without reaching the router.
  if (message == WM_LBUTTONDBLCLK) return 1;
  // With the area at 100, 50, a host point of 110, 60 reaches the player as 10, 10.
  if (message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK) {
    // The host's points are the drawable's; the player's are the area's.
    if (p.window != nullptr)
      lParam = static_cast<uint32_t>(MAKELONG(LowSigned(lParam) - p.window->x, HighSigned(lParam) - p.window->y));
    PlayerWindowMessage(p, 0, message, wParam, static_cast<LPARAM>(lParam));
    return 1;
  }
  if (message == WM_PAINT) {
    WindowlessPaint(p);
    return 1;
  }
  if (message == WM_PALETTECHANGED) {
    // There is no window of its own to realize a palette in; the check only drops a screen palette
    // that no longer matches.
    CheckSystemPalette();
    return 1;
  }
  return 0;
}

// Windows ignores ids that a menu does not hold, so this one routine serves all the popups and
// their submenus.
void UpdateMenuStates(HMENU menu, PlayerInstance &p) {
  if (menu == 0) return;
  const bool loaded = MovieLoaded(p);
  const bool zoomed = !RectIsEmpty(p.zoom);
  const bool frames = loaded && p.movie.frameCount > 1;
  const bool notFirst = loaded && p.movie.currentFrame > 0;
  CheckMenuItem(menu, kCmdHighQuality, MF_BYCOMMAND | (p.highQuality ? MF_CHECKED : MF_UNCHECKED));
  EnableMenuItem(menu, kCmdZoomOut, MF_BYCOMMAND | (loaded && zoomed ? MF_ENABLED : MF_GRAYED));
  // Show All is the state without a zoom, so its check mark is the opposite of whether Zoom Out is
  // enabled.
  SetItem(menu, kCmdShowAll, loaded, loaded && !zoomed);
  SetItem(menu, kCmdPlay, frames, p.movie.playing);
  SetItem(menu, kCmdLoop, frames, loaded && p.movie.loop);
  EnableMenuItem(menu, kCmdRewind, MF_BYCOMMAND | (notFirst ? MF_ENABLED : MF_GRAYED));
  EnableMenuItem(menu, kCmdBack, MF_BYCOMMAND | (notFirst ? MF_ENABLED : MF_GRAYED));
  EnableMenuItem(menu, kCmdForward, MF_BYCOMMAND | (loaded && !p.movie.endReached ? MF_ENABLED : MF_GRAYED));
}

bool SetPlayerCursor(PlayerInstance &p) {
  // A hot button outranks the zoom cursor. With neither, no cursor is set and the false result
  // lets WM_SETCURSOR go on to the previous procedure.
  uint16_t id = p.displayList.buttons.hot != nullptr ? kCursorButton
                : !RectIsEmpty(p.zoom)                ? kCursorZoomed
                                                      : 0;
  if (id == 0) return false;
  SetCursor(LoadCursor(p.module, MAKEINTRESOURCE(id)));
  return true;
}

// ---- Painting ----

void PaintPlayer(HDC dc, PlayerInstance &p) {
  RECT clip;
  GetClipBox(dc, &clip);
  FixedRect box = FixedOf(clip);
  if (!HasArea(box)) return;
  // False means there is no surface to show, such as before any movie data has arrived, and the
  // clip area gets the plain background colour.
  if (!EnsureSurface(p, true)) {
    FillBackground(dc, clip, p);
    return;
  }
  if (p.surface.lockCount == 0) return;  // an empty window: nothing to draw
  HPALETTE old = SelectScreenPalette(dc, true);
  FixedRect r = RectIntersect(box, SurfaceRect(p.surface));
  if (HasArea(r)) CopySurface(dc, p.surface, r, 0, 0);
  SurfaceUnlock(p.surface);
  PutPaletteBack(dc, old);
}

// On true the surface is locked and the caller must unlock it, except for an empty area, where the
// lock count stays 0. Callers therefore test lockCount before they copy.
bool EnsureSurface(PlayerInstance &p, bool render) {
  if (p.movie.buffer == nullptr && p.movie.headerCollected == 0) return false;
  // A successful lock means that the existing surface can still be used; otherwise it is built
  // again at the current size.
  if (!SurfaceLock(p.surface)) {
    RECT size{};
    if (p.subclassed != 0) {
      GetClientRect(p.subclassed, &size);
    } else if (p.windowless && p.window != nullptr) {
      size = {static_cast<INT16>(p.window->x), static_cast<INT16>(p.window->y),
              static_cast<INT16>(p.window->x + static_cast<int32_t>(p.window->width)),
              static_cast<INT16>(p.window->y + static_cast<int32_t>(p.window->height))};
    } else {
      return false;
    }
    if (size.right <= size.left || size.bottom <= size.top) return true;
    SurfaceSetDiscardable(true, p.surface);
    if (!SurfaceCreateForScreen(size, p.surface) || !SurfaceLock(p.surface)) return false;
    DisplayList &dl = p.displayList;
    // A new surface holds no picture. The view is fitted to it first, then everything is marked
    // dirty, so that RedrawDirty below draws the whole frame and not only the latest changes.
    SetSurface(&p.surface, dl);
    ApplyView(p, kViewNoDraw);
    UpdateVisibleRect(dl);
    InvalidateAll(dl);
    MarkChanged(dl.root);
  }
  // Windowless instances draw here too: nothing else fills their surface.
  if (render) RedrawDirty(p.displayList);
  return true;
}

void InvalidateDrawnArea(PlayerInstance &p) {
  FixedRect r = ChangedArea(p);
  if (!HasArea(r)) return;
  if (p.windowless) {
    InvalidateWindowless(p, r);
  } else if (p.subclassed != 0) {
    RECT area = RectOf(r);
    InvalidateRect(p.subclassed, &area, FALSE);
  }
  // Cleared once the area has been passed on, so the next call reports only what was drawn since.
  RectSetEmpty(p.displayList.drawn);
}

void DrawDrawnNow(PlayerInstance &p) {
  FixedRect r = ChangedArea(p);
  if (!HasArea(r)) return;
  if (p.windowless) {
    InvalidateWindowless(p, r);
    if (g_host != nullptr && g_host->forceRedraw != nullptr) g_host->forceRedraw(p.qxp);
  } else if (p.subclassed != 0) {
    HDC dc = GetDC(p.subclassed);
    // The region limits PaintPlayer to the changed area, because PaintPlayer takes its bounds from
    // the context's clip box.
    HRGN clip = CreateRectRgn(static_cast<INT16>(r.xmin), static_cast<INT16>(r.ymin),
                              static_cast<INT16>(r.xmax), static_cast<INT16>(r.ymax));
    SelectClipRgn(dc, clip);
    PaintPlayer(dc, p);
    // The context holds a copy of the region, so the clip is reset before the context goes back,
    // and the region itself can be deleted.
    SelectClipRgn(dc, 0);
    DeleteObject(clip);
    ReleaseDC(p.subclassed, dc);
  }
  RectSetEmpty(p.displayList.drawn);
}

// ---- Printing ----

void PrintBitmapSize(bool monochrome, int32_t &w, int32_t &h) {
  auto bytes = [&] {
    int64_t area = static_cast<int64_t>(w) * h;
    return monochrome ? area / 8 : area * 3;
  };
  // Both sides are halved together to keep the proportions: 1000 by 800 in colour needs 2,400,000
  // bytes and becomes 500 by 400 with 600,000. The 64-bit area keeps large printer sizes from
  // overflowing, and the test for 1 ends the loop at the smallest size.
  while (bytes() >= kPrintBitmapLimit && (w > 1 || h > 1)) {
    w = std::max<int32_t>(w / 2, 1);
    h = std::max<int32_t>(h / 2, 1);
  }
}

void PrintToPrinter(PlayerInstance &p, QXPrint *print) {
  auto &embed = reinterpret_cast<PrintRecord *>(print)->print.embedPrint;
  auto dc = static_cast<HDC>(embed.platformPrint & 0xFFFF);
  const QXWindowAligned4 &area = embed.window;
  POINT corners[2] = {{static_cast<INT16>(area.x), static_cast<INT16>(area.y)},
                      {static_cast<INT16>(area.x + static_cast<int32_t>(area.width)),
                       static_cast<INT16>(area.y + static_cast<int32_t>(area.height))}};
  // The bitmap is sized in device pixels, while the final copy uses logical units. The mapping
  // mode may turn an axis round, hence the absolute values.
  LPtoDP(dc, corners, 2);
  int32_t w = std::abs(corners[1].x - corners[0].x), h = std::abs(corners[1].y - corners[0].y);
  const bool monochrome = GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES) == 1;
  PrintBitmapSize(monochrome, w, h);
  InvalidateSurface(p);
  Surface temporary;
  // Initialized before any test, so that SurfaceFree at the end is valid whether or not the bitmap
  // was made.
  SurfaceInit(temporary);
  bool made = w > 0 && h > 0 &&
              SurfaceCreate(monochrome ? 1 : 24, nullptr, static_cast<uint16_t>(w),
                            static_cast<uint16_t>(h), true, temporary);
  if (MovieLoaded(p) && made && SurfaceLock(temporary)) {
    DisplayList &dl = p.displayList;
    // Borrows the display list to draw the movie into the print bitmap, with a view that fits the
    // frame to w by h.
    SetSurface(&temporary, dl);
    SetViewTransform(p.movie.frame, FixedRect{0, w, 0, h}, true, p.scaleWord, dl);
    UpdateVisibleRect(dl);
    InvalidateAll(dl);
    RedrawDirty(dl);
    // The list must leave the temporary surface before that is freed. The screen view is then
    // restored, because the print transform would otherwise stay in force in the window.
    SetSurface(&p.surface, dl);
    InvalidateSurface(p);
    ApplyView(p, kViewInvalidate);
    StretchDIBits(dc, static_cast<INT16>(area.x), static_cast<INT16>(area.y),
                  static_cast<INT16>(area.width), static_cast<INT16>(area.height), 0, 0,
                  static_cast<INT16>(w), static_cast<INT16>(h), temporary.bits,
                  reinterpret_cast<const BITMAPINFO *>(temporary.header), DIB_RGB_COLORS, SRCCOPY);
    SurfaceUnlock(temporary);
  } else {
    // When the movie cannot be drawn, an outline marks its place on the page; the null brush
    // leaves the inside untouched.
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, static_cast<INT16>(area.x), static_cast<INT16>(area.y),
              static_cast<INT16>(area.x + static_cast<int32_t>(area.width)),
              static_cast<INT16>(area.y + static_cast<int32_t>(area.height)));
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
  }
  SurfaceFree(temporary);
}

// ---- The screen palette ----

HPALETTE GetScreenPalette() {
  SharedPalette *s = GetScreenPaletteRecord();
  return s != nullptr ? s->gdiPalette : 0;
}

SharedPalette *GetScreenPaletteRecord() {
  if (!g_screenPaletteMade) {
    g_screenPalette = MakeScreenPalette();
    g_screenPaletteMade = true;
  }
  return g_screenPalette;
}

void CheckSystemPalette() {
  // Without a held palette there is nothing to compare, and the next request reads the screen
  // anyway.
  if (g_screenPalette == nullptr) return;
  HDC dc = GetDC(0);
  LOGPALETTE *lp = SystemLogPalette(dc);
  ReleaseDC(0, dc);
  if (lp == nullptr) return;
  ColorList now;
  ColorListFromLogPalette(*lp, now);
  MemFree(lp);
  const ColorList &held = g_screenPalette->list;
  // The counts are compared first, so memcmp reads only entries that both lists hold. An unchanged
  // palette is kept, which spares every instance a full redraw.
  bool same = now.count == held.count &&
              std::memcmp(now.colors, held.colors, sizeof now.colors[0] * now.count) == 0;
  if (!same) ReleaseModuleScreenPalette();
}

void ReleaseModuleScreenPalette() {
  // All surfaces are invalidated before the palette they may use is released. Clearing the flag as
  // well makes the next GetScreenPaletteRecord read the screen anew.
  for (PlayerInstance *p = Module().instances; p != nullptr; p = p->next) {
    if (p->subclassed != 0) InvalidateRect(p->subclassed, nullptr, FALSE);
    InvalidateSurface(*p);
  }
  SharedPaletteRelease(g_screenPalette);
  g_screenPalette = nullptr;
  g_screenPaletteMade = false;
}

HPALETTE CreateForegroundPalette() {
  HDC dc = GetDC(0);
  bool palette = dc != 0 && (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) != 0;
  if (dc != 0) ReleaseDC(0, dc);
  if (!palette) return 0;
  // The six cube colours with equal red, green and blue are left out because the grey ramp covers
  // that diagonal: 16 + 210 = 226 entries, which fit beside the 20 usual static colours in a
  // palette of 256.
  constexpr int kGreys = 16, kCube = 216 - 6;
  LOGPALETTE *lp = NewLogPalette(kGreys + kCube);
  if (lp == nullptr) return 0;
  auto set = [&](int i, int r, int g, int b) {
    lp->palPalEntry[i] = {static_cast<BYTE>(r), static_cast<BYTE>(g), static_cast<BYTE>(b), 0};
  };
  for (int i = 0; i < kGreys; i++) {
    // Steps of 16 would end at 240, so the last entry is set to 255 to give a true white.
    int level = i == kGreys - 1 ? 255 : 16 * i;
    set(i, level, level, level);
  }
  int n = kGreys;
  for (int b = 0; b < 6; b++)
    for (int g = 0; g < 6; g++)
      for (int r = 0; r < 6; r++)
        if (!(r == g && g == b)) set(n++, 51 * r, 51 * g, 51 * b);
  HPALETTE made = CreatePalette(lp);
  // CreatePalette has its own copy of the entries. The caller owns the returned palette and
  // deletes it, as QueryNewPalette does.
  MemFree(lp);
  return made;
}

}  // namespace vp
