// ctlstatic.cpp: the STATIC control: text, icons, rectangles and frames
// (controls.h).
#include "w16ctl.h"

#include "win16/gdidraw.h"
#include "win16/gdifont.h"
#include "win16/icon.h"

#include <map>

namespace {

// The low five style bits hold one kind number, not separate flags. The flags above them are
// tested on their own: style 0x82 gives kind 2 (SS_RIGHT) with SS_NOPREFIX (0x80) set.
constexpr UINT kKindMask = 0x1F;

struct Static {
  HFONT font = 0;
  HICON shown = 0;   // the icon drawn (SS_ICON)
  HICON loaded = 0;  // the icon its text named, freed with the control
};

// An entry lives from WM_CREATE to WM_NCDESTROY. Map references stay valid while other controls
// come and go, so handlers can hold a Static by reference.
std::map<HWND, Static> g_statics;

DWORD style(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }
UINT kind(HWND hwnd) { return style(hwnd) & kKindMask; }

// The system colour of a rectangle's or frame's kind: black, gray or white.
INT16 shade(UINT offset) {
  constexpr INT16 kShades[] = {COLOR_WINDOWFRAME, COLOR_BACKGROUND, COLOR_WINDOW};
  // Rectangles and frames both run black, gray, white, so one table serves both: SS_GRAYRECT -
  // SS_BLACKRECT is 1, which picks COLOR_BACKGROUND.
  return kShades[offset % 3];
}

void sizeToIcon(HWND hwnd) {
  SetWindowPos(hwnd, 0, 0, 0, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

UINT textFormat(HWND hwnd) {
  UINT noPrefix = (style(hwnd) & SS_NOPREFIX) != 0 ? DT_NOPREFIX : 0;
  switch (kind(hwnd)) {
    case SS_CENTER: return DT_CENTER | DT_WORDBREAK | noPrefix;
    case SS_RIGHT: return DT_RIGHT | DT_WORDBREAK | noPrefix;
    case SS_LEFTNOWORDWRAP: return DT_LEFT | noPrefix;
    case SS_SIMPLE: return DT_LEFT | DT_SINGLELINE | noPrefix;
    default: return DT_LEFT | DT_WORDBREAK | noPrefix;
  }
}

void paintText(HWND hwnd, const Static &s, HDC hdc, RECT c) {
  HBRUSH brush = w16ctl::controlColor(hwnd, hwnd, hdc, CTLCOLOR_STATIC);
  FillRect(hdc, &c, brush);
  // This must follow controlColor, so that gray replaces a text colour chosen there.
  if (!IsWindowEnabled(hwnd)) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  HGDIOBJ oldFont = SelectObject(hdc, w16ctl::fontOrSystem(s.font));
  std::string text = w16ctl::ownText(hwnd);
  // The count is an INT16, so longer text is cut at 32767 characters; an unclamped 40000 would
  // turn into -25536.
  DrawText(hdc, text.c_str(), static_cast<INT16>(std::min<size_t>(text.size(), 0x7FFF)), &c, textFormat(hwnd));
  SelectObject(hdc, oldFont);
}

void paint(HWND hwnd, const Static &s) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  RECT c = w16ctl::clientRect(hwnd);
  UINT k = kind(hwnd);
  if (k >= SS_BLACKRECT && k <= SS_WHITERECT) {
    w16ctl::fillSys(hdc, c, shade(k - SS_BLACKRECT));
  } else if (k >= SS_BLACKFRAME && k <= SS_WHITEFRAME) {
    w16ctl::frameRect(hdc, c, GetSysColor(shade(k - SS_BLACKFRAME)));
  } else if (k == SS_ICON) {
    FillRect(hdc, &c, w16ctl::controlColor(hwnd, hwnd, hdc, CTLCOLOR_STATIC));
    if (s.shown != 0) DrawIcon(hdc, 0, 0, s.shown);
  } else {
    // Any kind not matched above is drawn as text, including those numbered after the frames, such
    // as SS_SIMPLE.
    paintText(hwnd, s, hdc, c);
  }
  EndPaint(hwnd, &ps);
}

LRESULT create(HWND hwnd, const CREATESTRUCT *cs) {
  Static s;
  // For an icon control the window text is the name of an icon resource. If loading yields 0, the
  // control keeps its size and draws no icon.
  if ((cs->style & kKindMask) == SS_ICON && cs->lpszName != nullptr && cs->lpszName[0] != '\0')
    s.shown = s.loaded = LoadIcon(cs->hInstance, cs->lpszName);
  // The entry must be stored before sizeToIcon, because resizing sends messages back to
  // staticProc, which looks it up.
  g_statics[hwnd] = s;
  if (s.shown != 0) sizeToIcon(hwnd);
  return 0;
}

LRESULT staticMessage(HWND hwnd, Static &s, UINT message, WPARAM wParam, LPARAM lParam) {
  // Shared text and font handling comes first; when it takes the message, its result is the answer
  // and the switch is not reached.
  if (LRESULT r = 0; w16ctl::textControlMessage(hwnd, &s.font, message, wParam, lParam, &r)) return r;
  switch (message) {
    case STM_SETICON: {
      HICON before = s.shown;
      // Only `shown` changes. `loaded` keeps the control's own icon until WM_NCDESTROY, so the
      // handle returned here stays valid until then, and an icon passed in is never destroyed by
      // the control.
      s.shown = static_cast<HICON>(wParam);
      if (s.shown != 0) sizeToIcon(hwnd);
      InvalidateRect(hwnd, nullptr, TRUE);
      return before;
    }
    case STM_GETICON: return s.shown;
    case WM_GETDLGCODE: return DLGC_STATIC;
    // Mouse input passes through to the window beneath.
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_ERASEBKGND: return 1;  // the painting fills what it draws on
    case WM_PAINT: paint(hwnd, s); return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

LRESULT staticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE)
    return create(hwnd, reinterpret_cast<const CREATESTRUCT *>(static_cast<uintptr_t>(lParam)));
  auto it = g_statics.find(hwnd);
  // Messages before WM_CREATE or after WM_NCDESTROY find no entry and get default handling.
  if (it == g_statics.end()) return DefWindowProc(hwnd, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    if (it->second.loaded != 0) DestroyIcon(it->second.loaded);
    g_statics.erase(it);
    return 0;
  }
  return staticMessage(hwnd, it->second, message, wParam, lParam);
}

}  // namespace

void w16ctl::registerStatic() { registerSystemClass("STATIC", staticProc, 0, IDC_ARROW); }
