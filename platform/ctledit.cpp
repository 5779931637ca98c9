// ctledit.cpp: the EDIT control, single-line and multi-line.
//
// The text lives in a global block: the one given as the control's instance
// when that is a global block no other edit uses (as USER kept an edit's text
// in the local heap of its instance's segment), else a block of the
// control's own.  The block holds the text and a terminator and grows as the
// text does.  Lines end with CR LF; a position (a byte index) never falls
// between the two.  The selection runs from an anchor to the caret (either
// may come first); EM_GETSEL answers it ordered.  Typing replaces the
// selection; the user's edits notify EN_CHANGE, messages that change the
// text do not.  A single-line edit without ES_AUTOHSCROLL takes no more text
// than its width shows, a multi-line one without ES_AUTOVSCROLL no more lines
// than its height.  A multi-line edit without ES_AUTOHSCROLL wraps its lines
// at the client width (the EM_ line numbers count wrapped lines); other long
// lines scroll sideways.
#include "w16ctl.h"

#include "win16/gdidraw.h"
#include "win16/gdifont.h"
#include "win16/memory.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

constexpr INT16 kMargin = 1;  // pixels between the client edge and the text

struct Edit {
  HWND hwnd = 0;
  HGLOBAL block = 0;
  bool ownBlock = false;  // allocated here, freed with the control
  UINT anchor = 0;        // where the selection started
  UINT caret = 0;         // where it ends; the caret
  HFONT font = 0;
  char password = 0;      // shown in place of every character (single-line)
  UINT limit = 0;         // EM_LIMITTEXT's limit on typing, 0 for none
  INT16 firstLine = 0;    // the line shown at the top
  int xOffset = 0;        // pixels scrolled to the left (long lines pass 16 bits)
  bool dragging = false;  // a press is selecting with the mouse
};

std::map<HWND, std::unique_ptr<Edit>> g_edits;
std::set<HGLOBAL> g_borrowed;  // instance blocks that hold an edit's text

DWORD style(const Edit &e) { return static_cast<DWORD>(GetWindowLong(e.hwnd, GWL_STYLE)); }
bool multiLine(const Edit &e) { return (style(e) & ES_MULTILINE) != 0; }

std::string textOf(const Edit &e) {
  DWORD size = GlobalSize(e.block);
  const char *p = static_cast<const char *>(GlobalLock(e.block));
  if (p == nullptr) return {};
  std::string s(p, strnlen(p, size));
  GlobalUnlock(e.block);
  return s;
}

// Stores the text; false (nothing changed) when the block cannot grow.
bool store(Edit &e, const std::string &s) {
  if (GlobalSize(e.block) < s.size() + 1) {
    HGLOBAL grown = GlobalReAlloc(e.block, static_cast<DWORD>(s.size() + 1 + 256), GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (grown == 0) return false;
    e.block = grown;
  }
  char *p = static_cast<char *>(GlobalLock(e.block));
  if (p == nullptr) return false;
  std::memcpy(p, s.c_str(), s.size() + 1);
  GlobalUnlock(e.block);
  return true;
}

bool lineBreakAt(const std::string &s, size_t i) {
  return i + 1 < s.size() && s[i] == '\r' && s[i + 1] == '\n';
}

UINT clampPos(const std::string &s, DWORD p) {
  UINT pos = static_cast<UINT>(std::min<DWORD>(p, static_cast<DWORD>(s.size())));
  if (pos > 0 && lineBreakAt(s, pos - 1)) --pos;
  return pos;
}

UINT prevPos(const std::string &s, UINT p) {
  if (p == 0) return 0;
  return p >= 2 && lineBreakAt(s, p - 2) ? p - 2 : p - 1;
}

UINT nextPos(const std::string &s, UINT p) {
  if (p >= s.size()) return static_cast<UINT>(s.size());
  return lineBreakAt(s, p) ? p + 2 : p + 1;
}

// Widths of texts in the control's font, summed from each character's
// advance so that lines wider than 16 bits of pixels measure right.
struct Measure {
  int advance[256] = {};
  explicit Measure(const Edit &e) {
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, w16ctl::fontOrSystem(e.font));
    for (int c = 0; c < 256; ++c) {
      char ch = static_cast<char>(c);
      SIZE sz{0, 0};
      GetTextExtentPoint(dc, &ch, 1, &sz);
      advance[c] = sz.cx;
    }
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  int of(char c) const { return advance[static_cast<unsigned char>(c)]; }
  int width(const std::string &t) const {
    int w = 0;
    for (char c : t) w += of(c);
    return w;
  }
};

// Wraps the line [from, to) at `width` pixels: after the last blank that
// fits, or inside a word longer than the width; adds each wrapped line's
// start.
void wrap(const Measure &m, const std::string &s, UINT from, UINT to, int width, std::vector<UINT> *starts) {
  UINT lineStart = from, blank = to;  // blank: the last blank on the line, `to` for none
  int x = 0;
  for (UINT p = from; p < to;) {
    int w = m.of(s[p]);
    if (x + w <= width || p == lineStart) {
      if (s[p] == ' ' || s[p] == '\t') blank = p;
      x += w;
      ++p;
      continue;
    }
    lineStart = blank != to && blank + 1 > lineStart ? blank + 1 : p;
    starts->push_back(lineStart);
    blank = to;
    x = 0;
    for (UINT q = lineStart; q < p; ++q) x += m.of(s[q]);
  }
}

// The first position of every line: after each CR LF and, in a multi-line
// edit without ES_AUTOHSCROLL, where a line wraps at the client width.
std::vector<UINT> lineStarts(const Edit &e, const std::string &s) {
  std::vector<UINT> starts{0};
  if (!multiLine(e)) return starts;
  bool wraps = (style(e) & ES_AUTOHSCROLL) == 0;
  Measure m(e);
  int width = std::max(1, w16ctl::clientRect(e.hwnd).right - 2 * kMargin);
  UINT from = 0;
  for (size_t i = 0; i <= s.size(); ++i) {
    bool hardEnd = i == s.size() || lineBreakAt(s, i);
    if (!hardEnd) continue;
    if (wraps) wrap(m, s, from, static_cast<UINT>(i), width, &starts);
    if (i == s.size()) break;
    from = static_cast<UINT>(i + 2);
    starts.push_back(from);
    ++i;
  }
  return starts;
}

size_t lineOf(const std::vector<UINT> &starts, UINT pos) {
  return static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), pos) - starts.begin()) - 1;
}

// Where a line's text ends: before its CR LF, or where it wraps.
UINT lineEnd(const std::vector<UINT> &starts, size_t line, const std::string &s) {
  if (line + 1 >= starts.size()) return static_cast<UINT>(s.size());
  UINT next = starts[line + 1];
  return next >= 2 && lineBreakAt(s, next - 2) ? next - 2 : next;
}

// What the line shows: the text, or the password character for each byte.
std::string shown(const Edit &e, const std::string &line) {
  if (e.password != 0 && !multiLine(e)) return std::string(line.size(), e.password);
  return line;
}

INT16 lineHeight(const Edit &e) { return std::max<INT16>(w16ctl::fontHeight(e.font), 1); }

INT16 visibleLines(const Edit &e) {
  RECT c = w16ctl::clientRect(e.hwnd);
  return static_cast<INT16>(std::max(1, c.bottom / lineHeight(e)));
}

// The caret's x in pixels from the start of its line.
int caretX(const Edit &e, const std::string &s, const std::vector<UINT> &starts) {
  size_t line = lineOf(starts, e.caret);
  return Measure(e).width(shown(e, s.substr(starts[line], e.caret - starts[line])));
}

void updateBars(Edit &e, const std::vector<UINT> &starts) {
  DWORD st = style(e);
  if ((st & WS_VSCROLL) != 0) {
    SetScrollRange(e.hwnd, SB_VERT, 0, static_cast<INT16>(std::max<size_t>(starts.size(), 1) - 1), FALSE);
    SetScrollPos(e.hwnd, SB_VERT, e.firstLine, TRUE);
  }
  if ((st & WS_HSCROLL) != 0) SetScrollPos(e.hwnd, SB_HORZ, static_cast<INT16>(std::min(e.xOffset, 32767)), TRUE);
}

void scrollCaretIntoView(Edit &e) {
  std::string s = textOf(e);
  std::vector<UINT> starts = lineStarts(e, s);
  INT16 line = static_cast<INT16>(lineOf(starts, e.caret));
  INT16 rows = visibleLines(e);
  if (line < e.firstLine) e.firstLine = line;
  if (line >= e.firstLine + rows) e.firstLine = static_cast<INT16>(line - rows + 1);
  int x = caretX(e, s, starts);
  int width = std::max(1, w16ctl::clientRect(e.hwnd).right - 2 * kMargin);
  if (x < e.xOffset) e.xOffset = x;
  if (x >= e.xOffset + width) e.xOffset = x - width + 1;
  updateBars(e, starts);
}

void redraw(const Edit &e) { InvalidateRect(e.hwnd, nullptr, TRUE); }

UINT selStart(const Edit &e) { return std::min(e.anchor, e.caret); }
UINT selEnd(const Edit &e) { return std::max(e.anchor, e.caret); }

// Whether the new text still fits a control that does not scroll that way.
bool fits(const Edit &e, const std::string &s) {
  DWORD st = style(e);
  RECT c = w16ctl::clientRect(e.hwnd);
  if (!multiLine(e)) return (st & ES_AUTOHSCROLL) != 0 || Measure(e).width(shown(e, s)) <= c.right - 2 * kMargin;
  if ((st & ES_AUTOVSCROLL) != 0) return true;
  return static_cast<int>(lineStarts(e, s).size()) * lineHeight(e) <= c.bottom;
}

// Replaces the selection with `insert`; false (nothing changed) when the
// text cannot take it.  A user's edit is checked against the limits and
// notified.
bool replaceSelection(Edit &e, const std::string &insert, bool byUser) {
  std::string s = textOf(e);
  UINT a = selStart(e), b = selEnd(e);
  std::string next = s.substr(0, a) + insert + s.substr(b);
  if (byUser && ((e.limit != 0 && next.size() > e.limit) || !fits(e, next))) {
    w16ctl::notify(e.hwnd, EN_MAXTEXT);
    return false;
  }
  if (!store(e, next)) {
    w16ctl::notify(e.hwnd, EN_ERRSPACE);
    return false;
  }
  e.anchor = e.caret = static_cast<UINT>(a + insert.size());
  scrollCaretIntoView(e);
  redraw(e);
  if (byUser) w16ctl::notify(e.hwnd, EN_CHANGE);
  return true;
}

bool readOnly(const Edit &e) { return (style(e) & ES_READONLY) != 0; }

void typeChar(Edit &e, char c) {
  if (readOnly(e)) return;
  std::string insert;
  switch (c) {
    case '\b':
      if (e.anchor == e.caret) e.anchor = prevPos(textOf(e), e.caret);
      if (e.anchor != e.caret) replaceSelection(e, "", true);
      return;
    case '\r':
      if (!multiLine(e)) return;
      insert = "\r\n";
      break;
    case '\t':
      if (!multiLine(e)) return;
      insert = "\t";
      break;
    default:
      if (static_cast<unsigned char>(c) < 32) return;
      if ((style(e) & ES_UPPERCASE) != 0) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
      if ((style(e) & ES_LOWERCASE) != 0) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
      insert = std::string(1, c);
  }
  replaceSelection(e, insert, true);
}

// The position nearest a client point.
UINT positionAt(const Edit &e, POINT pt) {
  std::string s = textOf(e);
  std::vector<UINT> starts = lineStarts(e, s);
  int line = e.firstLine + (pt.y < 0 ? -1 : pt.y / lineHeight(e));
  line = std::clamp(line, 0, static_cast<int>(starts.size()) - 1);
  UINT from = starts[static_cast<size_t>(line)], to = lineEnd(starts, static_cast<size_t>(line), s);
  int x = pt.x - kMargin + e.xOffset;
  Measure m(e);
  int left = 0;  // the text before p is as wide as its characters together
  for (UINT p = from; p < to; ++p) {
    int right = left + m.width(shown(e, s.substr(p, 1)));
    if (x < (left + right + 1) / 2) return p;
    left = right;
  }
  return to;
}

UINT verticalMove(const Edit &e, int lines) {
  std::string s = textOf(e);
  std::vector<UINT> starts = lineStarts(e, s);
  int line = static_cast<int>(lineOf(starts, e.caret)) + lines;
  if (line < 0 || line >= static_cast<int>(starts.size())) return lines < 0 ? 0 : static_cast<UINT>(s.size());
  POINT pt{static_cast<INT16>(caretX(e, s, starts) - e.xOffset + kMargin),
           static_cast<INT16>((line - e.firstLine) * lineHeight(e))};
  return positionAt(e, pt);
}

bool isWordChar(char c) { return c != ' ' && c != '\t' && c != '\r' && c != '\n'; }

void selectWord(Edit &e, UINT at) {
  std::string s = textOf(e);
  UINT a = at, b = at;
  while (a > 0 && isWordChar(s[a - 1])) --a;
  while (b < s.size() && isWordChar(s[b])) ++b;
  e.anchor = a;
  e.caret = b;
}

// The caret keys and Delete; false for keys the control ignores.
bool key(Edit &e, WPARAM vk) {
  bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  std::string s = textOf(e);
  std::vector<UINT> starts = lineStarts(e, s);
  size_t line = lineOf(starts, e.caret);
  UINT to = e.caret;
  bool collapse = !shift && e.anchor != e.caret;
  switch (vk) {
    case VK_LEFT: to = collapse ? selStart(e) : prevPos(s, e.caret); break;
    case VK_RIGHT: to = collapse ? selEnd(e) : nextPos(s, e.caret); break;
    case VK_HOME: to = ctrl ? 0 : starts[line]; break;
    case VK_END: to = ctrl ? static_cast<UINT>(s.size()) : lineEnd(starts, line, s); break;
    case VK_UP: to = multiLine(e) ? verticalMove(e, -1) : prevPos(s, e.caret); break;
    case VK_DOWN: to = multiLine(e) ? verticalMove(e, 1) : nextPos(s, e.caret); break;
    case VK_PRIOR: to = multiLine(e) ? verticalMove(e, -visibleLines(e)) : e.caret; break;
    case VK_NEXT: to = multiLine(e) ? verticalMove(e, visibleLines(e)) : e.caret; break;
    case VK_DELETE:
      if (readOnly(e)) return true;
      if (e.anchor == e.caret) e.caret = nextPos(s, e.caret);
      if (e.anchor != e.caret) replaceSelection(e, "", true);
      return true;
    default: return false;
  }
  e.caret = to;
  if (!shift) e.anchor = to;
  scrollCaretIntoView(e);
  redraw(e);
  return true;
}

void drawRun(HDC hdc, int x, INT16 y, const std::string &t) {
  if (!t.empty()) TextOut(hdc, static_cast<INT16>(x), y, t.data(), static_cast<INT16>(t.size()));
}

// The part of a line [from, to) that shows in a view `width` wide after
// the scrolled-off pixels: its first character, the x it starts at (at
// most 0) and its end.
struct Span {
  UINT from, to;
  int x;
};
Span visiblePart(const Edit &e, const Measure &m, const std::string &s, UINT from, UINT to, int width) {
  int x = kMargin - e.xOffset;
  UINT p = from;
  while (p < to && x + m.of(s[p]) <= 0) x += m.of(s[p++]);
  Span span{p, p, x};
  for (int right = x; span.to < to && right < width; ++span.to) right += m.of(s[span.to]);
  return span;
}

void paint(Edit &e) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(e.hwnd, &ps);
  HBRUSH brush = w16ctl::controlColor(e.hwnd, e.hwnd, hdc, CTLCOLOR_EDIT);
  RECT c = w16ctl::clientRect(e.hwnd);
  FillRect(hdc, &c, brush);
  HGDIOBJ oldFont = SelectObject(hdc, w16ctl::fontOrSystem(e.font));
  SetBkMode(hdc, OPAQUE);
  std::string s = textOf(e);
  std::vector<UINT> starts = lineStarts(e, s);
  bool showSel = GetFocus() == e.hwnd || (style(e) & ES_NOHIDESEL) != 0;
  UINT a = showSel ? selStart(e) : 0, b = showSel ? selEnd(e) : 0;
  COLORREF text = GetTextColor(hdc), back = GetBkColor(hdc);
  if (!IsWindowEnabled(e.hwnd)) SetTextColor(hdc, text = GetSysColor(COLOR_GRAYTEXT));
  INT16 h = lineHeight(e);
  Measure m(e);
  for (size_t line = static_cast<size_t>(e.firstLine); line < starts.size(); ++line) {
    INT16 y = static_cast<INT16>((static_cast<int>(line) - e.firstLine) * h);
    if (y >= c.bottom) break;
    Span v = visiblePart(e, m, s, starts[line], lineEnd(starts, line, s), c.right);
    UINT sa = std::clamp(a, v.from, v.to), sb = std::clamp(b, v.from, v.to);
    std::string before = shown(e, s.substr(v.from, sa - v.from)), inside = shown(e, s.substr(sa, sb - sa)),
                after = shown(e, s.substr(sb, v.to - sb));
    int x = v.x;
    drawRun(hdc, x, y, before);
    x += m.width(before);
    SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    SetBkColor(hdc, GetSysColor(COLOR_HIGHLIGHT));
    drawRun(hdc, x, y, inside);
    x += m.width(inside);
    SetTextColor(hdc, text);
    SetBkColor(hdc, back);
    drawRun(hdc, x, y, after);
  }
  SelectObject(hdc, oldFont);
  EndPaint(e.hwnd, &ps);
}

void scrollLines(Edit &e, WPARAM code, INT16 thumb) {
  std::vector<UINT> starts = lineStarts(e, textOf(e));
  int first = e.firstLine, rows = visibleLines(e), last = static_cast<int>(starts.size()) - 1;
  switch (code) {
    case SB_LINEUP: --first; break;
    case SB_LINEDOWN: ++first; break;
    case SB_PAGEUP: first -= rows; break;
    case SB_PAGEDOWN: first += rows; break;
    case SB_THUMBTRACK: case SB_THUMBPOSITION: first = thumb; break;
    case SB_TOP: first = 0; break;
    case SB_BOTTOM: first = last; break;
    default: return;
  }
  first = std::clamp(first, 0, std::max(last, 0));
  if (first == e.firstLine) return;
  e.firstLine = static_cast<INT16>(first);
  updateBars(e, starts);
  redraw(e);
  w16ctl::notify(e.hwnd, EN_VSCROLL);
}

void scrollSideways(Edit &e, WPARAM code, INT16 thumb) {
  int x = e.xOffset, page = std::max(1, w16ctl::clientRect(e.hwnd).right - 2 * kMargin);
  switch (code) {
    case SB_LINELEFT: x -= 8; break;
    case SB_LINERIGHT: x += 8; break;
    case SB_PAGELEFT: x -= page; break;
    case SB_PAGERIGHT: x += page; break;
    case SB_THUMBTRACK: case SB_THUMBPOSITION: x = thumb; break;
    case SB_TOP: x = 0; break;
    default: return;
  }
  x = std::max(x, 0);
  if (x == e.xOffset) return;
  e.xOffset = x;
  if ((style(e) & WS_HSCROLL) != 0) SetScrollPos(e.hwnd, SB_HORZ, static_cast<INT16>(std::min(x, 32767)), TRUE);
  redraw(e);
  w16ctl::notify(e.hwnd, EN_HSCROLL);
}

// The text block: the instance's when it is a global block nobody else's
// text lives in, else one of the control's own.
bool attachBlock(Edit &e, HINSTANCE instance) {
  if (instance != 0 && GlobalSize(instance) > 0 && g_borrowed.count(instance) == 0) {
    e.block = instance;
    g_borrowed.insert(instance);
    return true;
  }
  e.block = GlobalAlloc(GHND, 256);
  e.ownBlock = true;
  return e.block != 0;
}

void detachBlock(Edit &e) {
  if (e.ownBlock) {
    GlobalFree(e.block);
  } else {
    g_borrowed.erase(e.block);
  }
}

LRESULT create(HWND hwnd, const CREATESTRUCT *cs) {
  auto e = std::make_unique<Edit>();
  e->hwnd = hwnd;
  if (!attachBlock(*e, cs->hInstance)) return -1;
  if ((cs->style & ES_PASSWORD) != 0) e->password = '*';
  Edit &made = *e;
  g_edits[hwnd] = std::move(e);
  if (!store(made, cs->lpszName != nullptr ? cs->lpszName : "")) return -1;
  if ((cs->style & WS_HSCROLL) != 0) SetScrollRange(hwnd, SB_HORZ, 0, 100, FALSE);
  updateBars(made, lineStarts(made, textOf(made)));
  return 0;
}

// A multi-line edit wants every key but Tab, Escape and (without
// ES_WANTRETURN) Enter, which stay the dialog's.
UINT dialogCode(const Edit &e, const MSG *msg) {
  UINT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
  if (!multiLine(e)) return code;
  if (msg != nullptr && msg->message == WM_KEYDOWN &&
      (msg->wParam == VK_TAB || msg->wParam == VK_ESCAPE || (msg->wParam == VK_RETURN && (style(e) & ES_WANTRETURN) == 0)))
    return code;
  return code | DLGC_WANTALLKEYS;
}

LRESULT editMessage(Edit &e, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND hwnd = e.hwnd;
  switch (message) {
    case WM_SETTEXT:
      if (!store(e, lParam != 0 ? w16ctl::textOf(lParam) : "")) {
        w16ctl::notify(hwnd, EN_ERRSPACE);
        return FALSE;
      }
      e.anchor = e.caret = 0;
      e.firstLine = e.xOffset = 0;
      updateBars(e, lineStarts(e, textOf(e)));
      redraw(e);
      return TRUE;
    case WM_GETTEXT: return w16ctl::copyText(textOf(e), wParam, lParam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(textOf(e).size());
    case WM_SETFONT:
      e.font = static_cast<HFONT>(wParam);
      if (lParam != 0) redraw(e);
      return 0;
    case WM_GETFONT: return e.font;
    case WM_GETDLGCODE: return dialogCode(e, reinterpret_cast<const MSG *>(static_cast<uintptr_t>(lParam)));
    case EM_GETSEL: return MAKELONG(selStart(e), selEnd(e));
    case EM_SETSEL: {
      std::string s = textOf(e);
      e.anchor = clampPos(s, LOWORD(lParam));
      e.caret = clampPos(s, HIWORD(lParam));
      if (wParam == 0) scrollCaretIntoView(e);
      redraw(e);
      return TRUE;
    }
    case EM_REPLACESEL:
      replaceSelection(e, lParam != 0 ? w16ctl::textOf(lParam) : "", false);
      return 0;
    case EM_LINEFROMCHAR: {
      std::string s = textOf(e);
      UINT at = wParam == 0xFFFF ? selStart(e) : clampPos(s, wParam);
      return static_cast<LRESULT>(lineOf(lineStarts(e, s), at));
    }
    case EM_GETLINECOUNT: return static_cast<LRESULT>(lineStarts(e, textOf(e)).size());
    case EM_LINEINDEX: {
      std::vector<UINT> starts = lineStarts(e, textOf(e));
      size_t line = wParam == 0xFFFF ? lineOf(starts, e.caret) : wParam;
      return line < starts.size() ? static_cast<LRESULT>(starts[line]) : -1;
    }
    case EM_LINELENGTH: {
      std::string s = textOf(e);
      std::vector<UINT> starts = lineStarts(e, s);
      size_t line = lineOf(starts, wParam == 0xFFFF ? e.caret : clampPos(s, wParam));
      return static_cast<LRESULT>(lineEnd(starts, line, s) - starts[line]);
    }
    case EM_LIMITTEXT: e.limit = wParam; return 0;
    case EM_SETPASSWORDCHAR:
      if (!multiLine(e)) e.password = static_cast<char>(wParam);
      redraw(e);
      return 0;
    case EM_SETREADONLY: {
      DWORD st = style(e);
      SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(wParam != 0 ? st | ES_READONLY : st & ~ES_READONLY));
      return TRUE;
    }
    case WM_CHAR: typeChar(e, static_cast<char>(wParam)); return 0;
    case WM_KEYDOWN:
      if (!key(e, wParam)) return DefWindowProc(hwnd, message, wParam, lParam);
      return 0;
    case WM_LBUTTONDOWN: {
      if (GetFocus() != hwnd) SetFocus(hwnd);
      UINT at = positionAt(e, {static_cast<INT16>(LOWORD(lParam)), static_cast<INT16>(HIWORD(lParam))});
      e.caret = at;
      if ((wParam & MK_SHIFT) == 0) e.anchor = at;
      e.dragging = true;
      SetCapture(hwnd);
      scrollCaretIntoView(e);
      redraw(e);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (e.dragging) {
        e.caret = positionAt(e, {static_cast<INT16>(LOWORD(lParam)), static_cast<INT16>(HIWORD(lParam))});
        scrollCaretIntoView(e);
        redraw(e);
      }
      return 0;
    case WM_LBUTTONUP:
      if (e.dragging) {
        e.dragging = false;
        if (GetCapture() == hwnd) ReleaseCapture();
      }
      return 0;
    case WM_LBUTTONDBLCLK:
      selectWord(e, positionAt(e, {static_cast<INT16>(LOWORD(lParam)), static_cast<INT16>(HIWORD(lParam))}));
      redraw(e);
      return 0;
    case WM_SETFOCUS:
      redraw(e);
      w16ctl::notify(hwnd, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      redraw(e);
      w16ctl::notify(hwnd, EN_KILLFOCUS);
      return 0;
    case WM_VSCROLL: scrollLines(e, wParam, w16_ScrollPosition(lParam)); return 0;
    case WM_HSCROLL: scrollSideways(e, wParam, w16_ScrollPosition(lParam)); return 0;
    case WM_SIZE: scrollCaretIntoView(e); return 0;
    case WM_ENABLE: redraw(e); return 0;
    case WM_PAINT: paint(e); return 0;
    case WM_ERASEBKGND: return 1;  // the painting fills with the parent's brush
    default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

LRESULT editProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE)
    return create(hwnd, reinterpret_cast<const CREATESTRUCT *>(static_cast<uintptr_t>(lParam)));
  auto it = g_edits.find(hwnd);
  if (it == g_edits.end()) return DefWindowProc(hwnd, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    detachBlock(*it->second);
    g_edits.erase(it);
    return 0;
  }
  return editMessage(*it->second, message, wParam, lParam);
}

}  // namespace

void w16ctl::registerEdit() {
  registerSystemClass("EDIT", editProc, CS_DBLCLKS, IDC_IBEAM);
}
