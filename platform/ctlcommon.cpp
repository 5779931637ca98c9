// ctlcommon.cpp: the system classes of the controls, the table of their
// messages, and the helpers every control draws and notifies with.
#include "w16ctl.h"

#include "win16/gdibits.h"
#include "win16/gdidraw.h"
#include "win16/gdifont.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// One row of the message table. The control's name is part of the key, since different controls
// may use the same number for different messages.
struct MessageName {
  const char *control;
  UINT number;
  const char *name;
};

// Each W16_CONTROL_MESSAGE line of the included table becomes one row; # turns the control and
// message names into strings, while the number stays a value.
constexpr MessageName kMessages[] = {
#define W16_CONTROL_MESSAGE(name, number, control) {#control, number, #name},
#include "win16/ctlmsg.tbl"
#undef W16_CONTROL_MESSAGE
};

// A comparison usable at compile time, which strcmp is not. It goes on while either string has
// characters, so "AB" and "A" differ at the second step, before either end is passed.
constexpr bool sameText(const char *a, const char *b) {
  for (; *a != '\0' || *b != '\0'; ++a, ++b)
    if (*a != *b) return false;
  return true;
}

// No control has two messages of one number; every number is a control's.
constexpr bool tableIsSound() {
  for (size_t i = 0; i < std::size(kMessages); ++i) {
    if (kMessages[i].number < WM_USER || kMessages[i].number > WM_USER + 0x3F) return false;
    // Starting at i + 1 compares each pair once and never a row with itself.
    for (size_t j = i + 1; j < std::size(kMessages); ++j)
      if (kMessages[i].number == kMessages[j].number &&
          sameText(kMessages[i].control, kMessages[j].control))
        return false;
  }
  return true;
}
static_assert(tableIsSound(), "ctlmsg.tbl: a number twice for one control, or out of range");

bool g_registered = false;

// The 8 x 8 check mark, one byte per row padded to a word; set bits are
// the background.
constexpr BYTE kCheckMark[16] = {0xFF, 0, 0xFE, 0, 0xFC, 0, 0xB8, 0,
                                 0x91, 0, 0x83, 0, 0xC7, 0, 0xEF, 0};

}  // namespace

// The class name is matched without regard to case. The result points into the static table, so
// the caller must not free it; null means no such message for that class.
const char *w16_ControlMessageName(const char *className, UINT message) {
  if (className == nullptr) return nullptr;
  for (const MessageName &m : kMessages)
    if (m.number == message && strcasecmp(m.control, className) == 0) return m.name;
  return nullptr;
}

namespace w16ctl {

void registerClasses() {
  if (g_registered) return;
  // Set before the calls below, so a call that comes back here during registration returns at
  // once.
  g_registered = true;
  registerEdit();
  registerButton();
  registerList();
  registerCombo();
  registerScrollBar();
  registerStatic();
  registerMenuWindow();
  registerDialog();
}

// A null cursor leaves the class without one. No background brush is set, so the controls fill
// their own background when they paint.
void registerSystemClass(const char *name, WNDPROC proc, UINT style, const char *cursor, INT16 extraBytes) {
  WNDCLASS wc{};
  wc.style = style;
  wc.cbWndExtra = extraBytes;
  wc.lpfnWndProc = proc;
  wc.hCursor = cursor != nullptr ? LoadCursor(0, cursor) : 0;
  wc.lpszClassName = name;
  RegisterClass(&wc);
}

HBRUSH controlColor(HWND asker, HWND control, HDC hdc, UINT type) {
  // The default colours go in before the parent is asked, so whatever it sets in the DC while
  // handling WM_CTLCOLOR stays in force for the drawing that follows.
  SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(hdc, GetSysColor(COLOR_WINDOW));
  HWND parent = GetParent(asker);
  LPARAM lParam = w16_PackCtlColor(control, type);
  HBRUSH brush = parent != 0 ? static_cast<HBRUSH>(SendMessage(parent, WM_CTLCOLOR, hdc, lParam)) : 0;
  // Covers both a missing parent and one that answers 0. The caller does not own the brush and
  // must not delete it.
  if (brush == 0) brush = static_cast<HBRUSH>(DefWindowProc(parent != 0 ? parent : asker, WM_CTLCOLOR, hdc, lParam));
  return brush;
}

void notify(HWND control, UINT code) {
  HWND parent = GetParent(control);
  // SendMessage returns only after the parent has handled the code, and that handling may destroy
  // the control. Callers must check the window before using its state again.
  if (parent != 0) SendMessage(parent, WM_COMMAND, controlId(control), w16_PackCommand(control, code));
}

HFONT fontOrSystem(HFONT font) {
  return font != 0 ? font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

// Measures in a memory DC, so no window is needed. A font of 0 gives the system font's metrics.
TEXTMETRIC fontMetrics(HFONT font) {
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(dc, fontOrSystem(font));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  // The font must be out of the DC before the DC goes; the font itself belongs to the caller.
  SelectObject(dc, old);
  DeleteDC(dc);
  return tm;
}

INT16 fontHeight(HFONT font) { return fontMetrics(font).tmHeight; }

void fillSys(HDC hdc, const RECT &r, INT16 colour) {
  HBRUSH b = CreateSolidBrush(GetSysColor(colour));
  FillRect(hdc, &r, b);
  DeleteObject(b);
}

namespace {

// LineTo leaves out the end point, and drawEdge counts on that in its coordinates.
void line(HDC hdc, int x0, int y0, int x1, int y1, COLORREF colour) {
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ old = SelectObject(hdc, pen);
  MoveToEx(hdc, static_cast<INT16>(x0), static_cast<INT16>(y0), nullptr);
  LineTo(hdc, static_cast<INT16>(x1), static_cast<INT16>(y1));
  SelectObject(hdc, old);
  DeleteObject(pen);
}

}  // namespace

void drawEdge(HDC hdc, const RECT &r, bool pressed) {
  // Below two pixels either way the light and dark sides would fall on each other.
  if (r.right - r.left < 2 || r.bottom - r.top < 2) return;
  COLORREF light = GetSysColor(pressed ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT);
  COLORREF dark = GetSysColor(COLOR_BTNSHADOW);
  // For a rectangle 0, 0, 10, 10 this draws y 9 up to 1 at x 0, and the next line adds the corner
  // (0, 0) and the rest of the top.
  line(hdc, r.left, r.bottom - 1, r.left, r.top, light);
  line(hdc, r.left, r.top, r.right, r.top, light);
  if (pressed) return;
  // The dark sides start one pixel in, so the top right and bottom left corners stay light.
  line(hdc, r.right - 1, r.top + 1, r.right - 1, r.bottom, dark);
  line(hdc, r.left + 1, r.bottom - 1, r.right - 1, r.bottom - 1, dark);
}

void frameRect(HDC hdc, const RECT &r, COLORREF colour) {
  HBRUSH b = CreateSolidBrush(colour);
  RECT edges[] = {{r.left, r.top, r.right, static_cast<INT16>(r.top + 1)},
                  {r.left, static_cast<INT16>(r.bottom - 1), r.right, r.bottom},
                  {r.left, r.top, static_cast<INT16>(r.left + 1), r.bottom},
                  {static_cast<INT16>(r.right - 1), r.top, r.right, r.bottom}};
  for (const RECT &e : edges)
    if (e.right > e.left && e.bottom > e.top) FillRect(hdc, &e, b);
  DeleteObject(b);
}

// Copying from a one-bit bitmap gives clear bits the DC's text colour and set bits its background
// colour, so the caller sets both first.
void drawCheckMark(HDC hdc, INT16 x, INT16 y) {
  HBITMAP mark = CreateBitmap(8, 8, 1, 1, kCheckMark);
  HDC mem = CreateCompatibleDC(hdc);
  HGDIOBJ old = SelectObject(mem, mark);
  BitBlt(hdc, x, y, 8, 8, mem, 0, 0, SRCCOPY);
  // A bitmap still selected into a DC cannot be deleted, so the old one goes back first.
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(mark);
}

RECT clientRect(HWND hwnd) {
  RECT r;
  GetClientRect(hwnd, &r);
  return r;
}

// Asks DefWindowProc directly and not the window, so a control can read its stored text without
// running its own message handling.
std::string ownText(HWND hwnd) {
  std::string t(static_cast<size_t>(DefWindowProc(hwnd, WM_GETTEXTLENGTH, 0, 0)) + 1, '\0');
  LRESULT n = DefWindowProc(hwnd, WM_GETTEXT, static_cast<WPARAM>(std::min<size_t>(t.size(), 0xFFFF)),
                            static_cast<LPARAM>(reinterpret_cast<uintptr_t>(t.data())));
  t.resize(static_cast<size_t>(n));
  return t;
}

std::string windowText(HWND hwnd) {
  // The window's procedure answers here, so the length may be an error code; negatives become 0.
  // The cap of 0xFFFE leaves room for the terminator within 0xFFFF.
  LRESULT length = std::clamp<LRESULT>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0), 0, 0xFFFE);
  std::string t(static_cast<size_t>(length) + 1, '\0');
  LRESULT copied = SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(t.size()),
                               static_cast<LPARAM>(reinterpret_cast<uintptr_t>(t.data())));
  t.resize(static_cast<size_t>(std::clamp<LRESULT>(copied, 0, length)));
  return t;
}

// True means the message was handled and *result holds the answer; on false *result is untouched
// and the control goes on with its own handling.
bool textControlMessage(HWND hwnd, HFONT *font, UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result) {
  switch (message) {
    case WM_SETFONT:
      *font = static_cast<HFONT>(wParam);
      if (lParam != 0) InvalidateRect(hwnd, nullptr, TRUE);
      *result = 0;
      return true;
    case WM_GETFONT: *result = *font; return true;
    case WM_SETTEXT:
      *result = DefWindowProc(hwnd, message, wParam, lParam);
      // Follows DefWindowProc, which stores the new text that the repaint will read.
      InvalidateRect(hwnd, nullptr, TRUE);
      return true;
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      *result = 0;
      return true;
    default: return false;
  }
}

LRESULT copyText(const std::string &text, WPARAM size, LPARAM buffer) {
  char *out = reinterpret_cast<char *>(static_cast<uintptr_t>(buffer));
  if (out == nullptr || size == 0) return 0;
  // The size counts the terminator: "Hello" into a buffer of 4 copies "Hel" and returns 3. A size
  // of 0 has already returned, so the subtraction cannot wrap.
  size_t n = std::min<size_t>(text.size(), size - 1u);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
  return static_cast<LRESULT>(n);
}

}  // namespace w16ctl
