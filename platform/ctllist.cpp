// ctllist.cpp: the LISTBOX control, and the list a drop-down combo box
// shows (class "ComboLBox", made by ctlcombo.cpp).
//
// Items are strings or, in an owner-drawn list without LBS_HASSTRINGS,
// 32-bit values; every item also carries 32-bit data.  All items are one
// height: the font's, or what WM_MEASUREITEM answers for an owner-drawn list
// when it is made (LB_SETITEMHEIGHT changes it).  Unless
// LBS_NOINTEGRALHEIGHT, the list is made a whole number of items high.  The
// top index never passes the last item that leaves no empty rows, and
// LB_SETCURSEL scrolls its item into view.  A single-selection list selects
// one item (the current selection, -1 for none); LBS_MULTIPLESEL lists
// toggle items and keep a caret item, which LB_GETCURSEL answers.  With
// LBS_NOTIFY the user's selections send LBN_SELCHANGE and double clicks
// LBN_DBLCLK; changes by message send nothing.  LB_FINDSTRING and
// LB_SELECTSTRING look for a prefix, LB_FINDSTRINGEXACT for a whole text
// (case ignored), each from the item after the one given round to it.  Owner-drawn lists report
// each item that leaves them with WM_DELETEITEM, also when destroyed.
//
// A combo box's list speaks for the combo: its owner-drawing messages go to
// the combo's parent as ODT_COMBOBOX items of the combo, and the mouse picks
// or cancels through the combo rather than notifying.
#include "w16ctl.h"

#include "win16/gdidraw.h"
#include "win16/gdifont.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr INT16 kTextIndent = 2;

struct Item {
  std::string text;
  DWORD data = 0;
  bool selected = false;  // multiple selection only
};

struct List {
  HWND hwnd = 0;
  HWND combo = 0;       // the combo box this list drops for, 0 for a LISTBOX
  std::vector<Item> items;
  INT16 cur = -1;       // the selection (single) or the caret item (multiple)
  INT16 top = 0;
  INT16 itemHeight = 16;
  INT16 extent = 0;     // LB_SETHORIZONTALEXTENT
  INT16 xOffset = 0;    // pixels scrolled to the left
  HFONT font = 0;
  bool tracking = false;  // a mouse press is held
  bool focused = false;
};

std::map<HWND, std::unique_ptr<List>> g_lists;

DWORD style(const List &l) { return static_cast<DWORD>(GetWindowLong(l.hwnd, GWL_STYLE)); }
bool ownerDrawn(const List &l) { return (style(l) & LBS_OWNERDRAWFIXED) != 0; }
bool hasStrings(const List &l) { return !ownerDrawn(l) || (style(l) & LBS_HASSTRINGS) != 0; }
bool multiple(const List &l) { return (style(l) & LBS_MULTIPLESEL) != 0; }
INT16 count(const List &l) { return static_cast<INT16>(l.items.size()); }
bool valid(const List &l, int i) { return i >= 0 && i < count(l); }

// Where owner-drawing messages go, and as what.
struct Owner {
  HWND to;
  UINT type;
  WORD id;
  HWND item;
};
Owner ownerOf(const List &l) {
  if (l.combo != 0) return {GetParent(l.combo), ODT_COMBOBOX, w16ctl::controlId(l.combo), l.combo};
  return {GetParent(l.hwnd), ODT_LISTBOX, w16ctl::controlId(l.hwnd), l.hwnd};
}

INT16 rows(const List &l) {
  return static_cast<INT16>(std::max(1, w16ctl::clientRect(l.hwnd).bottom / std::max<INT16>(l.itemHeight, 1)));
}
INT16 maxTop(const List &l) { return static_cast<INT16>(std::max(0, count(l) - rows(l))); }

void updateBars(List &l) {
  DWORD st = style(l);
  l.top = std::clamp<INT16>(l.top, 0, maxTop(l));
  if ((st & WS_VSCROLL) != 0) {
    SetScrollRange(l.hwnd, SB_VERT, 0, maxTop(l), FALSE);
    SetScrollPos(l.hwnd, SB_VERT, l.top, TRUE);
  }
  if ((st & WS_HSCROLL) != 0) {
    INT16 range = static_cast<INT16>(std::max(0, l.extent - w16ctl::clientRect(l.hwnd).right));
    l.xOffset = std::clamp<INT16>(l.xOffset, 0, range);
    SetScrollRange(l.hwnd, SB_HORZ, 0, range, FALSE);
    SetScrollPos(l.hwnd, SB_HORZ, l.xOffset, TRUE);
  }
}

void redraw(const List &l) { InvalidateRect(l.hwnd, nullptr, TRUE); }

void scrollIntoView(List &l, int i) {
  if (!valid(l, i)) return;
  if (i < l.top) l.top = static_cast<INT16>(i);
  if (i >= l.top + rows(l)) l.top = static_cast<INT16>(i - rows(l) + 1);
  updateBars(l);
}

void notify(const List &l, UINT code) {
  if (l.combo == 0 && (style(l) & LBS_NOTIFY) != 0) w16ctl::notify(l.hwnd, code);
}

void deleted(const List &l, int i) {
  if (!ownerDrawn(l)) return;
  Owner o = ownerOf(l);
  DELETEITEMSTRUCT d{static_cast<UINT>(o.type), o.id, static_cast<UINT>(i), o.item, l.items[static_cast<size_t>(i)].data};
  if (o.to != 0) w16ctl::sendRecord(o.to, WM_DELETEITEM, o.id, &d);
}

LRESULT insert(List &l, int at, LPARAM lParam) {
  Item item;
  if (hasStrings(l)) {
    item.text = lParam != 0 ? w16ctl::textOf(lParam) : "";
  } else {
    item.data = static_cast<DWORD>(lParam);
  }
  if (at < 0 || at > count(l)) at = count(l);
  if (count(l) == 0x7FFF) return LB_ERRSPACE;
  l.items.insert(l.items.begin() + at, std::move(item));
  if (l.cur >= at) ++l.cur;
  updateBars(l);
  redraw(l);
  return at;
}

// The first item after `after` (-1: from the top), wrapping round, whose
// text begins with the prefix, case ignored; an owner-drawn list without
// strings compares its values with `lParam` whole.  LB_ERR when none.
LRESULT findPrefix(const List &l, INT16 after, LPARAM lParam) {
  const char *want = lParam != 0 ? w16ctl::textOf(lParam) : "";
  size_t n = std::strlen(want);
  int from = valid(l, after) ? after + 1 : 0;
  for (int k = 0; k < count(l); ++k) {
    int at = (from + k) % count(l);
    const Item &item = l.items[static_cast<size_t>(at)];
    if (hasStrings(l) ? strncasecmp(item.text.c_str(), want, n) == 0 : item.data == static_cast<DWORD>(lParam))
      return at;
  }
  return LB_ERR;
}

int sortedPlace(const List &l, const char *text) {
  int i = 0;
  while (i < count(l) && strcasecmp(l.items[static_cast<size_t>(i)].text.c_str(), text) <= 0) ++i;
  return i;
}

LRESULT removeItem(List &l, int i) {
  if (!valid(l, i)) return LB_ERR;
  deleted(l, i);
  l.items.erase(l.items.begin() + i);
  if (l.cur == i) l.cur = -1;
  if (l.cur > i) --l.cur;
  updateBars(l);
  redraw(l);
  return count(l);
}

void reset(List &l) {
  for (int i = 0; i < count(l); ++i) deleted(l, i);
  l.items.clear();
  l.cur = -1;
  l.top = 0;
  updateBars(l);
  redraw(l);
}

// The user's selection of an item: single lists move the selection, multiple
// ones toggle the item; answers whether anything changed.
bool userSelect(List &l, int i, bool toggle) {
  if (!valid(l, i)) return false;
  if (multiple(l)) {
    l.cur = static_cast<INT16>(i);
    if (toggle) l.items[static_cast<size_t>(i)].selected = !l.items[static_cast<size_t>(i)].selected;
  } else if (l.cur == i) {
    return false;
  } else {
    l.cur = static_cast<INT16>(i);
  }
  scrollIntoView(l, i);
  redraw(l);
  return toggle || !multiple(l);
}

int itemAt(const List &l, INT16 y) { return l.top + (y < 0 ? -1 : y / std::max<INT16>(l.itemHeight, 1)); }

bool selectedItem(const List &l, int i) { return multiple(l) ? l.items[static_cast<size_t>(i)].selected : l.cur == i; }

void drawItem(const List &l, HDC hdc, int i, const RECT &r) {
  bool sel = selectedItem(l, i);
  bool focus = l.focused && i == l.cur;
  if (ownerDrawn(l)) {
    Owner o = ownerOf(l);
    UINT state = (sel ? ODS_SELECTED : 0) | (focus ? ODS_FOCUS : 0);
    DRAWITEMSTRUCT d{o.type, o.id, static_cast<UINT>(i), ODA_DRAWENTIRE, state, o.item, hdc, r,
                     l.items[static_cast<size_t>(i)].data};
    if (o.to != 0) w16ctl::sendRecord(o.to, WM_DRAWITEM, o.id, &d);
    return;
  }
  COLORREF text = GetTextColor(hdc), back = GetBkColor(hdc);
  if (sel) {
    w16ctl::fillSys(hdc, r, COLOR_HIGHLIGHT);
    SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    SetBkColor(hdc, GetSysColor(COLOR_HIGHLIGHT));
  }
  const std::string &t = l.items[static_cast<size_t>(i)].text;
  TextOut(hdc, static_cast<INT16>(kTextIndent - l.xOffset), r.top, t.data(),
          static_cast<INT16>(std::min<size_t>(t.size(), 32767)));
  SetTextColor(hdc, text);
  SetBkColor(hdc, back);
  if (focus) DrawFocusRect(hdc, &r);
}

void paint(List &l) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(l.hwnd, &ps);
  HWND asker = l.combo != 0 ? l.combo : l.hwnd;
  HBRUSH brush = w16ctl::controlColor(asker, asker, hdc, CTLCOLOR_LISTBOX);
  RECT c = w16ctl::clientRect(l.hwnd);
  FillRect(hdc, &c, brush);
  HGDIOBJ oldFont = SelectObject(hdc, w16ctl::fontOrSystem(l.font));
  SetBkMode(hdc, OPAQUE);
  for (int i = l.top; i < count(l); ++i) {
    INT16 y = static_cast<INT16>((i - l.top) * l.itemHeight);
    if (y >= c.bottom) break;
    drawItem(l, hdc, i, {0, y, c.right, static_cast<INT16>(y + l.itemHeight)});
  }
  SelectObject(hdc, oldFont);
  EndPaint(l.hwnd, &ps);
}

void scroll(List &l, bool vertical, WPARAM code, INT16 thumb) {
  int at = vertical ? l.top : l.xOffset;
  int line = vertical ? 1 : 8, page = vertical ? rows(l) : std::max<int>(1, w16ctl::clientRect(l.hwnd).right);
  switch (code) {
    case SB_LINEUP: at -= line; break;
    case SB_LINEDOWN: at += line; break;
    case SB_PAGEUP: at -= page; break;
    case SB_PAGEDOWN: at += page; break;
    case SB_THUMBTRACK: case SB_THUMBPOSITION: at = thumb; break;
    case SB_TOP: at = 0; break;
    case SB_BOTTOM: at = 32767; break;
    default: return;
  }
  at = std::clamp(at, 0, 32767);
  if (vertical) {
    l.top = static_cast<INT16>(at);
  } else {
    l.xOffset = static_cast<INT16>(at);
  }
  updateBars(l);
  redraw(l);
}

void key(List &l, WPARAM vk) {
  int i = l.cur < 0 ? 0 : l.cur;
  switch (vk) {
    case VK_UP: --i; break;
    case VK_DOWN: i += l.cur < 0 ? 0 : 1; break;
    case VK_PRIOR: i -= rows(l) - 1; break;
    case VK_NEXT: i += rows(l) - 1; break;
    case VK_HOME: i = 0; break;
    case VK_END: i = count(l) - 1; break;
    case VK_SPACE:
      if (multiple(l) && userSelect(l, i, true)) notify(l, LBN_SELCHANGE);
      return;
    default: return;
  }
  i = std::clamp(i, 0, count(l) - 1);
  if (userSelect(l, i, false)) notify(l, LBN_SELCHANGE);
}

// A press that the capture brought from the list's own scroll bar: the bar
// tracks it (and gives the capture back after).
bool pressOwnBar(const List &l, POINT client) {
  POINT screen = client;
  ClientToScreen(l.hwnd, &screen);
  LRESULT hit = SendMessage(l.hwnd, WM_NCHITTEST, 0, MAKELONG(screen.x, screen.y));
  if (hit != HTVSCROLL && hit != HTHSCROLL) return false;
  w16ctl::pressWindowBar(l.hwnd, static_cast<INT16>(hit), screen);
  return true;
}

void press(List &l, LPARAM lParam, bool dbl) {
  POINT p{static_cast<INT16>(LOWORD(lParam)), static_cast<INT16>(HIWORD(lParam))};
  RECT c = w16ctl::clientRect(l.hwnd);
  if (l.combo != 0) {
    if (!PtInRect(&c, p)) {
      if (!pressOwnBar(l, p)) w16ctl::comboListDone(l.combo, false);
      return;
    }
  } else if (GetFocus() != l.hwnd) {
    SetFocus(l.hwnd);
    if (!IsWindow(l.hwnd)) return;
  }
  l.tracking = true;
  SetCapture(l.hwnd);
  int i = itemAt(l, p.y);
  bool hit = valid(l, i);
  HWND hwnd = l.hwnd;
  if (userSelect(l, i, multiple(l))) notify(l, LBN_SELCHANGE);
  // The parent may have destroyed the list, and `l` with it.
  if (dbl && hit && g_lists.count(hwnd) != 0) notify(*g_lists[hwnd], LBN_DBLCLK);
}

void drag(List &l, LPARAM lParam) {
  if (!l.tracking || multiple(l)) return;
  int last = std::min<int>(count(l), l.top + rows(l)) - 1;
  if (last < l.top) return;
  int i = std::clamp<int>(itemAt(l, static_cast<INT16>(HIWORD(lParam))), l.top, last);
  if (userSelect(l, i, false)) notify(l, LBN_SELCHANGE);
}

void release(List &l, LPARAM lParam) {
  if (!l.tracking) return;
  l.tracking = false;
  if (l.combo != 0) {
    RECT c = w16ctl::clientRect(l.hwnd);
    POINT p{static_cast<INT16>(LOWORD(lParam)), static_cast<INT16>(HIWORD(lParam))};
    if (PtInRect(&c, p)) w16ctl::comboListDone(l.combo, true);
    return;
  }
  if (GetCapture() == l.hwnd) ReleaseCapture();
}

// Makes the list a whole number of items high.
void fitHeight(const List &l) {
  if ((style(l) & LBS_NOINTEGRALHEIGHT) != 0) return;
  RECT c = w16ctl::clientRect(l.hwnd), w;
  GetWindowRect(l.hwnd, &w);
  INT16 spare = static_cast<INT16>(c.bottom % std::max<INT16>(l.itemHeight, 1));
  if (spare != 0)
    SetWindowPos(l.hwnd, 0, 0, 0, static_cast<INT16>(w.right - w.left), static_cast<INT16>(w.bottom - w.top - spare),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT create(HWND hwnd, const CREATESTRUCT *cs) {
  auto made = std::make_unique<List>();
  List &l = *made;
  l.hwnd = hwnd;
  char cls[16] = "";
  GetClassName(hwnd, cls, sizeof cls);
  if (strcasecmp(cls, "ComboLBox") == 0) l.combo = static_cast<HWND>(reinterpret_cast<uintptr_t>(cs->lpCreateParams));
  g_lists[hwnd] = std::move(made);
  l.itemHeight = w16ctl::fontHeight(0);
  if ((cs->style & LBS_OWNERDRAWFIXED) != 0) {
    Owner o = ownerOf(l);
    MEASUREITEMSTRUCT m{o.type, o.id, 0, 0, static_cast<UINT>(l.itemHeight), 0};
    if (o.to != 0) w16ctl::sendRecord(o.to, WM_MEASUREITEM, o.id, &m);
    l.itemHeight = static_cast<INT16>(std::clamp<UINT>(m.itemHeight, 1, 255));
  }
  fitHeight(l);
  updateBars(l);
  return 0;
}

LRESULT listMessage(List &l, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND hwnd = l.hwnd;
  INT16 i = static_cast<INT16>(wParam);
  switch (message) {
    case LB_ADDSTRING:
      return insert(l, (style(l) & LBS_SORT) != 0 && hasStrings(l) ? sortedPlace(l, lParam != 0 ? w16ctl::textOf(lParam) : "")
                                                                  : count(l),
                    lParam);
    case LB_INSERTSTRING: return i > count(l) || i < -1 ? LB_ERR : insert(l, i, lParam);
    case LB_DELETESTRING: return removeItem(l, i);
    case LB_RESETCONTENT: reset(l); return LB_OKAY;
    case LB_SETSEL: {
      if (!multiple(l)) return LB_ERR;
      INT16 which = static_cast<INT16>(LOWORD(lParam));
      if (which != -1 && !valid(l, which)) return LB_ERR;
      for (int k = 0; k < count(l); ++k)
        if (which == -1 || k == which) l.items[static_cast<size_t>(k)].selected = wParam != 0;
      redraw(l);
      return LB_OKAY;
    }
    case LB_SETCURSEL:
      if (multiple(l) || (i != -1 && !valid(l, i))) return LB_ERR;
      l.cur = i;
      scrollIntoView(l, i);
      redraw(l);
      return i == -1 ? LB_ERR : i;
    case LB_GETSEL: return valid(l, i) ? (selectedItem(l, i) ? 1 : 0) : LB_ERR;
    case LB_GETCURSEL: return l.cur;
    case LB_GETTEXT: {
      if (!valid(l, i)) return LB_ERR;
      const Item &item = l.items[static_cast<size_t>(i)];
      if (hasStrings(l)) return w16ctl::copyText(item.text, 0xFFFF, lParam);
      if (lParam != 0) std::memcpy(reinterpret_cast<void *>(static_cast<uintptr_t>(lParam)), &item.data, 4);
      return 4;
    }
    case LB_GETTEXTLEN:
      return valid(l, i) ? (hasStrings(l) ? static_cast<LRESULT>(l.items[static_cast<size_t>(i)].text.size()) : 4) : LB_ERR;
    case LB_GETCOUNT: return count(l);
    case LB_GETTOPINDEX: return l.top;
    case LB_SETTOPINDEX:
      if (!valid(l, i)) return LB_ERR;
      l.top = i;
      updateBars(l);
      redraw(l);
      return LB_OKAY;
    case LB_FINDSTRINGEXACT: {
      const char *want = lParam != 0 ? w16ctl::textOf(lParam) : "";
      int from = valid(l, i) ? i + 1 : 0;
      for (int k = 0; k < count(l); ++k) {
        int at = (from + k) % count(l);
        if (hasStrings(l) ? strcasecmp(l.items[static_cast<size_t>(at)].text.c_str(), want) == 0
                          : l.items[static_cast<size_t>(at)].data == static_cast<DWORD>(lParam))
          return at;
      }
      return LB_ERR;
    }
    case LB_FINDSTRING: return findPrefix(l, i, lParam);
    case LB_SELECTSTRING: {
      // The match becomes the selection; without one the selection stays.
      LRESULT at = multiple(l) ? LB_ERR : findPrefix(l, i, lParam);
      if (at < 0) return LB_ERR;
      l.cur = static_cast<INT16>(at);
      scrollIntoView(l, l.cur);
      redraw(l);
      return at;
    }
    case LB_GETSELCOUNT:
      if (!multiple(l)) return LB_ERR;
      return static_cast<LRESULT>(std::count_if(l.items.begin(), l.items.end(), [](const Item &it) { return it.selected; }));
    case LB_GETHORIZONTALEXTENT: return l.extent;
    case LB_SETHORIZONTALEXTENT:
      l.extent = static_cast<INT16>(std::max<INT16>(i, 0));
      updateBars(l);
      redraw(l);
      return 0;
    case LB_GETITEMRECT: {
      if (!valid(l, i) || lParam == 0) return LB_ERR;
      INT16 y = static_cast<INT16>((i - l.top) * l.itemHeight);
      *reinterpret_cast<RECT *>(static_cast<uintptr_t>(lParam)) =
          RECT{0, y, w16ctl::clientRect(hwnd).right, static_cast<INT16>(y + l.itemHeight)};
      return LB_OKAY;
    }
    case LB_GETITEMDATA: return valid(l, i) ? static_cast<LRESULT>(l.items[static_cast<size_t>(i)].data) : LB_ERR;
    case LB_SETITEMDATA:
      if (!valid(l, i)) return LB_ERR;
      l.items[static_cast<size_t>(i)].data = static_cast<DWORD>(lParam);
      return LB_OKAY;
    case LB_SETITEMHEIGHT: {
      INT16 h = static_cast<INT16>(LOWORD(lParam));
      if (h <= 0 || h > 255) return LB_ERR;
      l.itemHeight = h;
      updateBars(l);
      redraw(l);
      return LB_OKAY;
    }
    case LB_GETITEMHEIGHT: return l.itemHeight;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
      l.font = static_cast<HFONT>(wParam);
      if (!ownerDrawn(l)) l.itemHeight = w16ctl::fontHeight(l.font);
      updateBars(l);
      if (lParam != 0) redraw(l);
      return 0;
    case WM_GETFONT: return l.font;
    case WM_LBUTTONDOWN: press(l, lParam, false); return 0;
    case WM_LBUTTONDBLCLK: press(l, lParam, true); return 0;
    case WM_MOUSEMOVE: drag(l, lParam); return 0;
    case WM_LBUTTONUP: release(l, lParam); return 0;
    case WM_KEYDOWN: key(l, wParam); return 0;
    case WM_SETFOCUS:
      l.focused = true;
      redraw(l);
      notify(l, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      l.focused = false;
      redraw(l);
      notify(l, LBN_KILLFOCUS);
      return 0;
    case WM_VSCROLL: case WM_HSCROLL: scroll(l, message == WM_VSCROLL, wParam, w16_ScrollPosition(lParam)); return 0;
    case WM_SIZE: updateBars(l); return 0;
    case WM_DESTROY: reset(l); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: paint(l); return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

LRESULT listProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE)
    return create(hwnd, reinterpret_cast<const CREATESTRUCT *>(static_cast<uintptr_t>(lParam)));
  auto it = g_lists.find(hwnd);
  if (it == g_lists.end()) return DefWindowProc(hwnd, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    g_lists.erase(it);
    return 0;
  }
  return listMessage(*it->second, message, wParam, lParam);
}

}  // namespace

void w16ctl::registerList() {
  for (const char *name : {"LISTBOX", "ComboLBox"}) registerSystemClass(name, listProc, CS_DBLCLKS, IDC_ARROW);
}
