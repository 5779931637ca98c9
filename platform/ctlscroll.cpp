// ctlscroll.cpp: scroll bars: the SCROLLBAR control and the bars of windows
// (WS_VSCROLL, WS_HSCROLL), their geometry, painting and mouse tracking.
//
// A bar is an arrow at each end (as long as the bar is thick, or half the
// bar when it is shorter than two arrows), the shaft between them (a
// trough: the shaft's brush inside the frame colour's outline of the whole
// bar) and a square thumb in the shaft whose place shows the position in
// the range;
// an empty range, or a shaft shorter than the thumb, shows no thumb.
// A press on a part captures the mouse in a hidden tracking window (one at a
// time, as there is one mouse) until the release: arrows and page areas
// send their code at once and repeat on the tracking window's timer while
// the cursor stays on the part; the thumb sends SB_THUMBTRACK for every
// move that changes the position it points at, then SB_THUMBPOSITION at
// the release; every press ends with SB_ENDSCROLL.  A control tells its
// parent (WM_VSCROLL for SBS_VERT, else WM_HSCROLL, with the control in
// lParam), a window's bar tells the window (control 0).
#include "w16ctl.h"

#include "win16/gdidraw.h"
#include "win16/timer.h"

#include <algorithm>
#include <map>

using w16user::ScrollBar;

namespace {

constexpr INT16 kNoPart = -1;
constexpr UINT kRepeatTimer = 1;
const char kTrackerClass[] = "W16ScrollTracker";

// The parts of a bar along its axis (screen or client coordinates alike).
struct Layout {
  int start, end;           // the bar
  int arrow;                // each arrow's length
  int thumbStart, thumb;    // thumb length 0: no thumb
};

Layout layoutOf(const RECT &r, bool vertical, const ScrollBar &bar) {
  Layout l{};
  l.start = vertical ? r.top : r.left;
  l.end = vertical ? r.bottom : r.right;
  int thick = vertical ? r.right - r.left : r.bottom - r.top;
  int length = l.end - l.start;
  l.arrow = std::min(thick, length / 2);
  int shaft = length - 2 * l.arrow;
  if (bar.max > bar.min && shaft >= thick && thick > 0) {
    l.thumb = thick;
    l.thumbStart = l.start + l.arrow + (bar.pos - bar.min) * (shaft - thick) / (bar.max - bar.min);
  }
  return l;
}

INT16 partAt(const Layout &l, int a) {
  if (a < l.start || a >= l.end) return kNoPart;
  if (a < l.start + l.arrow) return SB_LINEUP;
  if (a >= l.end - l.arrow) return SB_LINEDOWN;
  if (l.thumb == 0) return kNoPart;
  if (a < l.thumbStart) return SB_PAGEUP;
  if (a < l.thumbStart + l.thumb) return SB_THUMBTRACK;
  return SB_PAGEDOWN;
}

// The position a thumb whose leading edge is at `a` shows.
INT16 positionAt(const Layout &l, const ScrollBar &bar, int a) {
  int travel = l.end - l.start - 2 * l.arrow - l.thumb;
  if (travel <= 0) return bar.pos;
  int offset = std::clamp(a - (l.start + l.arrow), 0, travel);
  return static_cast<INT16>(bar.min + (offset * (bar.max - bar.min) + travel / 2) / travel);
}

// A SCROLLBAR control's bar, and the font it is given (and never draws).
struct Control {
  ScrollBar bar{0, 0, 0};
  HFONT font = 0;
};
std::map<HWND, Control> g_controls;

bool verticalControl(HWND hwnd) { return (GetWindowLong(hwnd, GWL_STYLE) & SBS_VERT) != 0; }

// The bar of a window: a control's own (SB_CTL) or a window's (SB_HORZ,
// SB_VERT, when the window has that style); null when it has none.
ScrollBar *barOf(HWND hwnd, INT16 which) {
  if (which == SB_CTL) {
    auto it = g_controls.find(hwnd);
    return it != g_controls.end() ? &it->second.bar : nullptr;
  }
  w16user::Window *w = w16user::find(hwnd);
  if (w == nullptr || (which != SB_HORZ && which != SB_VERT)) return nullptr;
  return &w->bars[which];
}

// Where the bar lies on the screen; false when it has no area.
bool barScreenRect(HWND hwnd, INT16 which, RECT *r, bool *vertical) {
  const w16user::Window *w = w16user::find(hwnd);
  if (w == nullptr) return false;
  RECT c = w16user::clientScreenRect(*w);
  if (which == SB_CTL) {
    *r = c;
    *vertical = verticalControl(hwnd);
  } else if (which == SB_VERT && (w->style & WS_VSCROLL) != 0) {
    *r = {c.right, c.top, static_cast<INT16>(c.right + GetSystemMetrics(SM_CXVSCROLL)), c.bottom};
    *vertical = true;
  } else if (which == SB_HORZ && (w->style & WS_HSCROLL) != 0) {
    *r = {c.left, c.bottom, c.right, static_cast<INT16>(c.bottom + GetSystemMetrics(SM_CYHSCROLL))};
    *vertical = false;
  } else {
    return false;
  }
  return r->right > r->left && r->bottom > r->top;
}

void repaintBar(HWND hwnd, INT16 which) {
  if (which == SB_CTL) {
    InvalidateRect(hwnd, nullptr, FALSE);
  } else if (w16user::Window *w = w16user::find(hwnd)) {
    w->frameDirty = true;
  }
}

// The one press being tracked.
struct Track {
  HWND tracker = 0;   // the hidden window holding the capture
  HWND owner = 0;     // the window whose bar was pressed
  INT16 which = 0;    // SB_CTL, SB_HORZ or SB_VERT
  INT16 part = kNoPart;
  int grab = 0;       // the cursor's distance from the thumb's leading edge
  INT16 thumbAt = 0;  // the position the dragged thumb last pointed at
  HWND before = 0;    // the capture the press found, given back at the release
};
Track g_track;

void tell(const Track &t, UINT code, INT16 position) {
  if (!IsWindow(t.owner)) return;
  if (t.which == SB_CTL) {
    UINT message = verticalControl(t.owner) ? WM_VSCROLL : WM_HSCROLL;
    HWND parent = GetParent(t.owner);
    if (parent != 0) SendMessage(parent, message, code, w16_PackScroll(position, t.owner));
  } else {
    SendMessage(t.owner, t.which == SB_VERT ? WM_VSCROLL : WM_HSCROLL, code, w16_PackScroll(position, 0));
  }
}

// The part under the cursor and the bar's layout now; false when the bar
// is gone.
bool cursorPart(const Track &t, INT16 *part, Layout *l, int *along) {
  RECT r;
  bool vertical = false;
  ScrollBar *bar = barOf(t.owner, t.which);
  if (bar == nullptr || !barScreenRect(t.owner, t.which, &r, &vertical)) return false;
  POINT p;
  GetCursorPos(&p);
  *l = layoutOf(r, vertical, *bar);
  *along = vertical ? p.y : p.x;
  bool across = vertical ? p.x >= r.left && p.x < r.right : p.y >= r.top && p.y < r.bottom;
  *part = across ? partAt(*l, *along) : kNoPart;
  return true;
}

void endTrack() {
  Track t = g_track;
  g_track = Track{};
  if (GetCapture() == t.tracker) ReleaseCapture();
  if (IsWindow(t.before)) SetCapture(t.before);
  if (t.part == SB_THUMBTRACK) tell(t, SB_THUMBPOSITION, t.thumbAt);
  tell(t, SB_ENDSCROLL, 0);
  DestroyWindow(t.tracker);
}

void dragThumb() {
  INT16 part;
  Layout l;
  int along;
  ScrollBar *bar = barOf(g_track.owner, g_track.which);
  if (bar == nullptr || !cursorPart(g_track, &part, &l, &along)) return;
  INT16 at = positionAt(l, *bar, along - g_track.grab);
  if (at == g_track.thumbAt) return;
  g_track.thumbAt = at;
  tell(g_track, SB_THUMBTRACK, at);
}

void repeat() {
  INT16 part;
  Layout l;
  int along;
  if (!cursorPart(g_track, &part, &l, &along)) return;
  SetTimer(g_track.tracker, kRepeatTimer, W16_SCROLL_REPEAT, nullptr);
  if (part == g_track.part) tell(g_track, static_cast<UINT>(part), 0);
}

LRESULT trackerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (hwnd == g_track.tracker) {
    if (!IsWindow(g_track.owner) && message != WM_DESTROY && message != WM_NCDESTROY) {
      endTrack();
      return 0;
    }
    switch (message) {
      case WM_MOUSEMOVE:
        if (g_track.part == SB_THUMBTRACK) dragThumb();
        return 0;
      case WM_LBUTTONUP: endTrack(); return 0;
      case WM_TIMER: repeat(); return 0;
      default: break;
    }
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// Starts tracking a press at a screen point on a bar.
void press(HWND owner, INT16 which, POINT screen) {
  if (g_track.tracker != 0) return;
  RECT r;
  bool vertical = false;
  ScrollBar *bar = barOf(owner, which);
  if (bar == nullptr || !barScreenRect(owner, which, &r, &vertical)) return;
  Layout l = layoutOf(r, vertical, *bar);
  int along = vertical ? screen.y : screen.x;
  INT16 part = partAt(l, along);
  if (part == kNoPart) return;
  HWND tracker = CreateWindow(kTrackerClass, "", WS_POPUP, 0, 0, 0, 0, 0, 0, 0, nullptr);
  if (tracker == 0) return;
  g_track = Track{tracker, owner, which, part, along - l.thumbStart, bar->pos, GetCapture()};
  SetCapture(tracker);
  if (part == SB_THUMBTRACK) return;
  SetTimer(tracker, kRepeatTimer, W16_SCROLL_DELAY, nullptr);
  tell(g_track, static_cast<UINT>(part), 0);
}

}  // namespace

void w16ctl::drawArrowButton(HDC hdc, const RECT &r, bool vertical, bool towardsEnd) {
  w16ctl::fillSys(hdc, r, COLOR_BTNFACE);
  w16ctl::frameRect(hdc, r, GetSysColor(COLOR_WINDOWFRAME));
  int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  int s = std::max(1, std::min(r.right - r.left, r.bottom - r.top) / 4);
  POINT tip, a, b;
  auto pt = [](int x, int y) { return POINT{static_cast<INT16>(x), static_cast<INT16>(y)}; };
  if (vertical) {
    int dir = towardsEnd ? 1 : -1;
    tip = pt(cx, cy + dir * s);
    a = pt(cx - s, cy - dir * s);
    b = pt(cx + s, cy - dir * s);
  } else {
    int dir = towardsEnd ? 1 : -1;
    tip = pt(cx + dir * s, cy);
    a = pt(cx - dir * s, cy - s);
    b = pt(cx - dir * s, cy + s);
  }
  POINT tri[] = {tip, a, b};
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  HGDIOBJ oldBrush = SelectObject(hdc, black);
  HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(BLACK_PEN));
  Polygon(hdc, tri, 3);
  SelectObject(hdc, oldPen);
  SelectObject(hdc, oldBrush);
}

namespace {

LRESULT scrollBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: g_controls[hwnd] = Control{}; return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_SETFONT:
      if (auto it = g_controls.find(hwnd); it != g_controls.end()) it->second.font = static_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT: {
      auto it = g_controls.find(hwnd);
      return it != g_controls.end() ? it->second.font : 0;
    }
    case WM_NCDESTROY: g_controls.erase(hwnd); return 0;
    case WM_LBUTTONDOWN: {
      POINT p{static_cast<INT16>(LOWORD(lParam)), static_cast<INT16>(HIWORD(lParam))};
      ClientToScreen(hwnd, &p);
      press(hwnd, SB_CTL, p);
      return 0;
    }
    case WM_LBUTTONDBLCLK: return scrollBarProc(hwnd, WM_LBUTTONDOWN, wParam, lParam);
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      HBRUSH shaft = w16ctl::controlColor(hwnd, hwnd, hdc, CTLCOLOR_SCROLLBAR);
      if (const ScrollBar *bar = barOf(hwnd, SB_CTL))
        w16ctl::drawBar(hdc, w16ctl::clientRect(hwnd), verticalControl(hwnd), *bar, shaft);
      EndPaint(hwnd, &ps);
      return 0;
    }
    default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace

// ---- Shared with the other modules ----

void w16ctl::drawBar(HDC hdc, const RECT &r, bool vertical, const ScrollBar &bar, HBRUSH shaft) {
  Layout l = layoutOf(r, vertical, bar);
  auto span = [&](int from, int to) {
    return vertical ? RECT{r.left, static_cast<INT16>(from), r.right, static_cast<INT16>(to)}
                    : RECT{static_cast<INT16>(from), r.top, static_cast<INT16>(to), r.bottom};
  };
  RECT middle = span(l.start + l.arrow, l.end - l.arrow);
  FillRect(hdc, &middle, shaft);
  frameRect(hdc, r, GetSysColor(COLOR_WINDOWFRAME));
  if (l.arrow > 0) {
    drawArrowButton(hdc, span(l.start, l.start + l.arrow), vertical, false);
    drawArrowButton(hdc, span(l.end - l.arrow, l.end), vertical, true);
  }
  if (l.thumb > 0) {
    RECT thumb = span(l.thumbStart, l.thumbStart + l.thumb);
    fillSys(hdc, thumb, COLOR_BTNFACE);
    frameRect(hdc, thumb, GetSysColor(COLOR_WINDOWFRAME));
    RECT inner{static_cast<INT16>(thumb.left + 1), static_cast<INT16>(thumb.top + 1),
               static_cast<INT16>(thumb.right - 1), static_cast<INT16>(thumb.bottom - 1)};
    drawEdge(hdc, inner, false);
  }
}

void w16ctl::drawWindowBars(HDC windowDC, const w16user::Window &w) {
  RECT win = w16user::screenRect(w);
  HBRUSH shaft = CreateSolidBrush(GetSysColor(COLOR_SCROLLBAR));
  for (INT16 which : {SB_HORZ, SB_VERT}) {
    RECT r;
    bool vertical = false;
    if (!barScreenRect(w.hwnd, which, &r, &vertical)) continue;
    OffsetRect(&r, static_cast<INT16>(-win.left), static_cast<INT16>(-win.top));
    drawBar(windowDC, r, vertical, w.bars[which], shaft);
  }
  if ((w.style & (WS_HSCROLL | WS_VSCROLL)) == (WS_HSCROLL | WS_VSCROLL)) {
    RECT c = w16user::clientScreenRect(w);
    RECT box{c.right, c.bottom, static_cast<INT16>(c.right + GetSystemMetrics(SM_CXVSCROLL)),
             static_cast<INT16>(c.bottom + GetSystemMetrics(SM_CYHSCROLL))};
    OffsetRect(&box, static_cast<INT16>(-win.left), static_cast<INT16>(-win.top));
    fillSys(windowDC, box, COLOR_BTNFACE);
  }
  DeleteObject(shaft);
}

void w16ctl::pressWindowBar(HWND hwnd, INT16 hit, POINT screen) {
  press(hwnd, hit == HTVSCROLL ? SB_VERT : SB_HORZ, screen);
}

bool w16ctl::scrollPartPoint(HWND hwnd, INT16 which, UINT part, POINT *screen) {
  RECT r;
  bool vertical = false;
  const ScrollBar *bar = barOf(hwnd, which);
  if (bar == nullptr || screen == nullptr || !barScreenRect(hwnd, which, &r, &vertical)) return false;
  Layout l = layoutOf(r, vertical, *bar);
  int from = 0, to = 0;
  switch (part) {
    case SB_LINEUP: from = l.start; to = l.start + l.arrow; break;
    case SB_LINEDOWN: from = l.end - l.arrow; to = l.end; break;
    case SB_PAGEUP: from = l.start + l.arrow; to = l.thumbStart; break;
    case SB_THUMBTRACK: from = l.thumbStart; to = l.thumbStart + l.thumb; break;
    case SB_PAGEDOWN: from = l.thumbStart + l.thumb; to = l.end - l.arrow; break;
    default: return false;
  }
  if (part != SB_LINEUP && part != SB_LINEDOWN && l.thumb == 0) return false;
  if (to <= from) return false;
  int mid = (from + to) / 2;
  *screen = vertical ? POINT{static_cast<INT16>((r.left + r.right) / 2), static_cast<INT16>(mid)}
                     : POINT{static_cast<INT16>(mid), static_cast<INT16>((r.top + r.bottom) / 2)};
  return true;
}

void w16ctl::registerScrollBar() {
  registerSystemClass("SCROLLBAR", scrollBarProc, CS_DBLCLKS, IDC_ARROW);
  registerSystemClass(kTrackerClass, trackerProc, 0, nullptr);
}

// ---- The calls ----

INT16 SetScrollPos(HWND hwnd, INT16 which, INT16 position, BOOL redraw) {
  ScrollBar *bar = barOf(hwnd, which);
  if (bar == nullptr) return 0;
  INT16 old = bar->pos;
  bar->pos = std::clamp(position, bar->min, std::max(bar->min, bar->max));
  if (redraw && bar->pos != old) repaintBar(hwnd, which);
  return old;
}

INT16 GetScrollPos(HWND hwnd, INT16 which) {
  const ScrollBar *bar = barOf(hwnd, which);
  return bar != nullptr ? bar->pos : 0;
}

void SetScrollRange(HWND hwnd, INT16 which, INT16 minimum, INT16 maximum, BOOL redraw) {
  ScrollBar *bar = barOf(hwnd, which);
  if (bar == nullptr) return;
  bar->min = minimum;
  bar->max = std::max(minimum, maximum);
  bar->pos = std::clamp(bar->pos, bar->min, bar->max);
  if (redraw) repaintBar(hwnd, which);
}

void GetScrollRange(HWND hwnd, INT16 which, INT16 *minimum, INT16 *maximum) {
  const ScrollBar *bar = barOf(hwnd, which);
  if (minimum != nullptr) *minimum = bar != nullptr ? bar->min : 0;
  if (maximum != nullptr) *maximum = bar != nullptr ? bar->max : 0;
}
