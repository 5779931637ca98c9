// ctlcombo.cpp: the COMBOBOX control in its drop-down list form
// (CBS_DROPDOWNLIST): a selection field with a drop button over a list
// ("ComboLBox", ctllist.cpp) that opens below it.
//
// The combo's window is as high as its selection field and frame; a height
// given at creation or by SetWindowPos beyond that is the height of the
// dropped list, which is kept and used when the list opens.  The CB_
// messages act on the list.  The user's drop (a press on the field, F4 or
// Alt+Down) sends CBN_DROPDOWN first, then sizes the list from the height
// kept at that moment and shows it holding the mouse capture; a release on
// an item picks it, a press outside cancels.  Closing sends CBN_CLOSEUP and,
// when the pick changed the selection, CBN_SELCHANGE; the arrow keys change
// the selection of a closed combo at once (CBN_SELCHANGE).  An owner-drawn
// combo measures its field (itemID 0xFFFF) and its items when made, and
// draws its field through WM_DRAWITEM.  The scroll-bar styles a combo is
// made with are its list's: the combo itself loses them, so it never
// shows a bar of its own.  The simple and drop-down forms with an edit
// field are not built: creating them fails.
#include "w16ctl.h"

#include "win16/gdidraw.h"
#include "win16/gdifont.h"

#include <algorithm>
#include <map>
#include <string>

namespace {

constexpr INT16 kFrame = 2;  // the border and the gap around the field

struct Combo {
  HWND list = 0;
  INT16 fieldHeight = 16;
  INT16 droppedHeight = 0;  // the list's height when it opens
  INT16 savedSel = -1;      // the selection when the list opened
  bool dropped = false;
  bool focused = false;
  bool sizing = false;      // the combo is setting its own height
  HFONT font = 0;
};

std::map<HWND, Combo> g_combos;

Combo *find(HWND hwnd) {
  auto it = g_combos.find(hwnd);
  return it != g_combos.end() ? &it->second : nullptr;
}

DWORD style(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }
bool ownerDrawn(HWND hwnd) { return (style(hwnd) & CBS_OWNERDRAWFIXED) != 0; }
INT16 ownHeight(const Combo &c) { return static_cast<INT16>(c.fieldHeight + 2 * kFrame); }

LRESULT toList(const Combo &c, UINT message, WPARAM wParam, LPARAM lParam) {
  return SendMessage(c.list, message, wParam, lParam);
}

INT16 current(const Combo &c) { return static_cast<INT16>(toList(c, LB_GETCURSEL, 0, 0)); }

// An item's text ("" for none, or for an owner-drawn list without strings).
std::string itemText(const Combo &c, INT16 index) {
  LRESULT n = index >= 0 ? toList(c, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0) : LB_ERR;
  DWORD listStyle = static_cast<DWORD>(GetWindowLong(c.list, GWL_STYLE));
  if (n < 0 || ((listStyle & LBS_OWNERDRAWFIXED) != 0 && (listStyle & LBS_HASSTRINGS) == 0)) return {};
  std::string t(static_cast<size_t>(n) + 1, '\0');
  t.resize(static_cast<size_t>(std::max<LRESULT>(
      toList(c, LB_GETTEXT, static_cast<WPARAM>(index), static_cast<LPARAM>(reinterpret_cast<uintptr_t>(t.data()))), 0)));
  return t;
}

// Keeps the window at the field's height.
void fitHeight(HWND hwnd, Combo &c) {
  RECT r;
  GetWindowRect(hwnd, &r);
  c.sizing = true;
  SetWindowPos(hwnd, 0, 0, 0, static_cast<INT16>(r.right - r.left), ownHeight(c),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  c.sizing = false;
}

void redraw(HWND hwnd) { InvalidateRect(hwnd, nullptr, FALSE); }

void drop(HWND hwnd, Combo &c, bool byUser) {
  if (c.dropped) return;
  if (byUser) {
    w16ctl::notify(hwnd, CBN_DROPDOWN);
    if ((find(hwnd)) == nullptr) return;
  }
  RECT r;
  GetWindowRect(hwnd, &r);
  INT16 item = static_cast<INT16>(toList(c, LB_GETITEMHEIGHT, 0, 0));
  INT16 height = std::max<INT16>(c.droppedHeight, static_cast<INT16>(item + 2));
  SetWindowPos(c.list, HWND_TOP, r.left, r.bottom, static_cast<INT16>(r.right - r.left), height,
               SWP_NOACTIVATE | SWP_SHOWWINDOW);
  c.savedSel = current(c);
  c.dropped = true;
  if (c.savedSel >= 0) toList(c, LB_SETCURSEL, static_cast<WPARAM>(c.savedSel), 0);
  SetCapture(c.list);
}

void closeUp(HWND hwnd, Combo &c, bool picked) {
  if (!c.dropped) return;
  c.dropped = false;
  if (GetCapture() == c.list) ReleaseCapture();
  ShowWindow(c.list, SW_HIDE);
  INT16 now = current(c);
  if (!picked && now != c.savedSel) toList(c, LB_SETCURSEL, static_cast<WPARAM>(c.savedSel), 0);
  redraw(hwnd);
  w16ctl::notify(hwnd, CBN_CLOSEUP);
  if (picked && now != c.savedSel && IsWindow(hwnd)) w16ctl::notify(hwnd, CBN_SELCHANGE);
}

void paint(HWND hwnd, Combo &c) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  HBRUSH brush = w16ctl::controlColor(hwnd, hwnd, hdc, CTLCOLOR_LISTBOX);
  RECT all = w16ctl::clientRect(hwnd);
  FillRect(hdc, &all, brush);
  w16ctl::frameRect(hdc, all, GetSysColor(COLOR_WINDOWFRAME));
  INT16 button = GetSystemMetrics(SM_CXVSCROLL);
  RECT arrow{static_cast<INT16>(all.right - button), 0, all.right, all.bottom};
  w16ctl::drawArrowButton(hdc, arrow, true, true);
  RECT field{kFrame, kFrame, static_cast<INT16>(arrow.left - 1), static_cast<INT16>(all.bottom - kFrame)};
  INT16 sel = current(c);
  if (ownerDrawn(hwnd)) {
    UINT state = c.focused ? ODS_SELECTED | ODS_FOCUS : 0;
    DWORD data = sel >= 0 ? static_cast<DWORD>(toList(c, LB_GETITEMDATA, static_cast<WPARAM>(sel), 0)) : 0;
    DRAWITEMSTRUCT d{ODT_COMBOBOX, w16ctl::controlId(hwnd), static_cast<UINT>(sel), ODA_DRAWENTIRE, state, hwnd, hdc,
                     field, data};
    if (HWND parent = GetParent(hwnd)) w16ctl::sendRecord(parent, WM_DRAWITEM, w16ctl::controlId(hwnd), &d);
  } else {
    HGDIOBJ oldFont = SelectObject(hdc, w16ctl::fontOrSystem(c.font));
    if (c.focused) {
      w16ctl::fillSys(hdc, field, COLOR_HIGHLIGHT);
      SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      SetBkColor(hdc, GetSysColor(COLOR_HIGHLIGHT));
    }
    if (sel >= 0) {
      std::string t = itemText(c, sel);
      DrawText(hdc, t.c_str(), static_cast<INT16>(t.size()), &field, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    SelectObject(hdc, oldFont);
  }
  EndPaint(hwnd, &ps);
}

void key(HWND hwnd, Combo &c, WPARAM vk) {
  if (vk == VK_F4) {
    if (c.dropped) {
      closeUp(hwnd, c, true);
    } else {
      drop(hwnd, c, true);
    }
    return;
  }
  if (c.dropped && (vk == VK_RETURN || vk == VK_ESCAPE)) {
    closeUp(hwnd, c, vk == VK_RETURN);
    return;
  }
  INT16 n = static_cast<INT16>(toList(c, LB_GETCOUNT, 0, 0)), sel = current(c), to = sel;
  switch (vk) {
    case VK_UP: to = static_cast<INT16>(sel - 1); break;
    case VK_DOWN: to = static_cast<INT16>(sel + 1); break;
    case VK_HOME: to = 0; break;
    case VK_END: to = static_cast<INT16>(n - 1); break;
    default: return;
  }
  to = std::clamp<INT16>(to, 0, static_cast<INT16>(std::max(0, n - 1)));
  if (n == 0 || to == sel) return;
  toList(c, LB_SETCURSEL, static_cast<WPARAM>(to), 0);
  redraw(hwnd);
  if (!c.dropped) w16ctl::notify(hwnd, CBN_SELCHANGE);
}

LRESULT create(HWND hwnd, const CREATESTRUCT *cs) {
  if ((cs->style & 3) != CBS_DROPDOWNLIST) return -1;
  Combo &c = g_combos[hwnd];
  WORD id = w16ctl::controlId(hwnd);
  c.fieldHeight = w16ctl::fontHeight(0);
  if ((cs->style & CBS_OWNERDRAWFIXED) != 0) {
    MEASUREITEMSTRUCT m{ODT_COMBOBOX, id, 0xFFFF, 0, static_cast<UINT>(c.fieldHeight), 0};
    if (cs->hwndParent != 0) w16ctl::sendRecord(cs->hwndParent, WM_MEASUREITEM, id, &m);
    c.fieldHeight = static_cast<INT16>(std::clamp<UINT>(m.itemHeight, 1, 255));
  }
  DWORD listStyle = WS_POPUP | WS_BORDER | WS_VSCROLL | LBS_NOINTEGRALHEIGHT;
  if ((cs->style & CBS_OWNERDRAWFIXED) != 0) listStyle |= LBS_OWNERDRAWFIXED;
  if ((cs->style & CBS_HASSTRINGS) != 0) listStyle |= LBS_HASSTRINGS;
  if ((cs->style & CBS_SORT) != 0) listStyle |= LBS_SORT;
  c.list = CreateWindow("ComboLBox", "", listStyle, 0, 0, cs->cx, 0, hwnd, 0, cs->hInstance,
                        reinterpret_cast<void *>(static_cast<uintptr_t>(hwnd)));
  if (c.list == 0) return -1;
  c.droppedHeight = static_cast<INT16>(std::max(0, cs->cy - ownHeight(c)));
  if ((cs->style & (WS_VSCROLL | WS_HSCROLL)) != 0) {
    SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(style(hwnd) & ~(WS_VSCROLL | WS_HSCROLL)));
    SetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
  fitHeight(hwnd, c);
  return 0;
}

LRESULT comboMessage(HWND hwnd, Combo &c, UINT message, WPARAM wParam, LPARAM lParam) {
  INT16 index = static_cast<INT16>(wParam);
  switch (message) {
    case CB_ADDSTRING: return toList(c, LB_ADDSTRING, 0, lParam);
    case CB_INSERTSTRING: return toList(c, LB_INSERTSTRING, wParam, lParam);
    case CB_DELETESTRING: {
      LRESULT r = toList(c, LB_DELETESTRING, wParam, 0);
      redraw(hwnd);
      return r;
    }
    case CB_RESETCONTENT:
      toList(c, LB_RESETCONTENT, 0, 0);
      redraw(hwnd);
      return CB_OKAY;
    case CB_GETCOUNT: return toList(c, LB_GETCOUNT, 0, 0);
    case CB_GETCURSEL: return current(c);
    case CB_SETCURSEL: {
      LRESULT r = toList(c, LB_SETCURSEL, wParam, 0);
      redraw(hwnd);
      return r;
    }
    case CB_FINDSTRING: return toList(c, LB_FINDSTRING, wParam, lParam);
    case CB_SELECTSTRING: {
      LRESULT r = toList(c, LB_SELECTSTRING, wParam, lParam);
      if (r >= 0) redraw(hwnd);
      return r;
    }
    case CB_GETLBTEXT: return toList(c, LB_GETTEXT, wParam, lParam);
    case CB_GETLBTEXTLEN: return toList(c, LB_GETTEXTLEN, wParam, 0);
    case CB_GETITEMDATA: return toList(c, LB_GETITEMDATA, wParam, 0);
    case CB_SETITEMDATA: return toList(c, LB_SETITEMDATA, wParam, lParam);
    case CB_SETITEMHEIGHT: {
      INT16 h = static_cast<INT16>(LOWORD(lParam));
      if (index != -1) return toList(c, LB_SETITEMHEIGHT, 0, lParam);
      if (h <= 0 || h > 255) return CB_ERR;
      c.fieldHeight = h;
      fitHeight(hwnd, c);
      redraw(hwnd);
      return CB_OKAY;
    }
    case CB_GETITEMHEIGHT: return index == -1 ? c.fieldHeight : toList(c, LB_GETITEMHEIGHT, 0, 0);
    case CB_SHOWDROPDOWN:
      if (wParam != 0) {
        drop(hwnd, c, false);
      } else {
        closeUp(hwnd, c, true);
      }
      return TRUE;
    case CB_GETDROPPEDSTATE: return c.dropped ? TRUE : FALSE;
    case WM_WINDOWPOSCHANGING: {
      auto *wp = reinterpret_cast<WINDOWPOS *>(static_cast<uintptr_t>(lParam));
      if (!c.sizing && wp != nullptr && (wp->flags & SWP_NOSIZE) == 0) {
        c.droppedHeight = static_cast<INT16>(std::max(0, wp->cy - ownHeight(c)));
        wp->cy = ownHeight(c);
      }
      return 0;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS | (c.dropped ? DLGC_WANTALLKEYS : 0);
    case WM_SETFONT:
      c.font = static_cast<HFONT>(wParam);
      toList(c, WM_SETFONT, wParam, lParam);
      if (lParam != 0) redraw(hwnd);
      return 0;
    case WM_GETFONT: return c.font;
    case WM_GETTEXT: return w16ctl::copyText(itemText(c, current(c)), wParam, lParam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(itemText(c, current(c)).size());
    case WM_SETTEXT: {
      LRESULT at = toList(c, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), lParam);
      if (at < 0) return CB_ERR;
      toList(c, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
      redraw(hwnd);
      return TRUE;
    }
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK:
      if (GetFocus() != hwnd) SetFocus(hwnd);
      if (Combo *still = find(hwnd)) drop(hwnd, *still, true);
      return 0;
    case WM_KEYDOWN: key(hwnd, c, wParam); return 0;
    case WM_SYSKEYDOWN:
      if (wParam == VK_DOWN || wParam == VK_UP) {
        key(hwnd, c, VK_F4);
        return 0;
      }
      return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_SETFOCUS:
      c.focused = true;
      redraw(hwnd);
      w16ctl::notify(hwnd, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      c.focused = false;
      closeUp(hwnd, c, false);
      redraw(hwnd);
      w16ctl::notify(hwnd, CBN_KILLFOCUS);
      return 0;
    case WM_ENABLE: redraw(hwnd); return 0;
    case WM_DESTROY:
      if (IsWindow(c.list)) DestroyWindow(c.list);
      return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: paint(hwnd, c); return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

LRESULT comboProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) return create(hwnd, reinterpret_cast<const CREATESTRUCT *>(static_cast<uintptr_t>(lParam)));
  Combo *c = find(hwnd);
  if (c == nullptr) return DefWindowProc(hwnd, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    g_combos.erase(hwnd);
    return 0;
  }
  return comboMessage(hwnd, *c, message, wParam, lParam);
}

}  // namespace

void w16ctl::comboListDone(HWND combo, bool picked) {
  if (Combo *c = find(combo)) closeUp(combo, *c, picked);
}

void w16ctl::registerCombo() {
  registerSystemClass("COMBOBOX", comboProc, CS_DBLCLKS, IDC_ARROW);
}
