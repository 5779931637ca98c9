// ctlbutton.cpp: the BUTTON control: push buttons, check boxes, radio
// buttons, group boxes and owner-drawn buttons.
//
// A press captures the mouse; the button shows pressed while the cursor is
// over it and sends BN_CLICKED when the release comes inside (the space bar
// presses and clicks the same way).  Check boxes and radio buttons change
// their check only by BM_SETCHECK, the automatic kinds also by a click.  A
// double click is a second press, except on radio and owner-drawn buttons,
// which send BN_DOUBLECLICKED.  An automatic radio button's click clears
// the other radio buttons of its group (dialog.h says what a group is); a
// group box lets presses through to what lies below it (HTTRANSPARENT).  An owner-drawn button asks its parent to
// draw it: ODA_DRAWENTIRE when painted, ODA_SELECT at once when its pressed
// state changes and ODA_FOCUS when its focus does.
#include "w16ctl.h"
#include "w16dlg.h"

#include "win16/gdidraw.h"
#include "win16/gdifont.h"

#include <algorithm>
#include <map>

namespace {

constexpr INT16 kBox = 12;      // the check box and radio circle
constexpr INT16 kTextGap = 4;   // between the box and the text

// One record per live button window, kept in g_buttons. tracking and pressed are separate because
// a held mouse press stays tracked while the cursor is outside, when the button no longer shows
// pressed.
struct Button {
  // Holds 0 or 1: BM_SETCHECK turns each nonzero wParam into 1.
  UINT check = 0;
  bool pressed = false;
  bool tracking = false;  // a mouse press is held
  bool focused = false;   // between WM_SETFOCUS and WM_KILLFOCUS
  HFONT font = 0;
};

// Entries are made on WM_CREATE and erased on WM_NCDESTROY. A std::map keeps references to its
// other elements valid, so buttons made or destroyed while a message is handled do not move this
// button's record.
std::map<HWND, Button> g_buttons;

// Read from the style at each call and not cached, since BM_SETSTYLE can turn one kind into
// another during the window's life.
UINT kind(HWND hwnd) { return static_cast<UINT>(GetWindowLong(hwnd, GWL_STYLE) & 0x0F); }

bool checkable(UINT k) {
  return k == BS_CHECKBOX || k == BS_AUTOCHECKBOX || k == BS_RADIOBUTTON || k == BS_AUTORADIOBUTTON;
}

bool radio(UINT k) { return k == BS_RADIOBUTTON || k == BS_AUTORADIOBUTTON; }

UINT itemState(HWND hwnd, const Button &b) {
  UINT s = 0;
  if (b.pressed) s |= ODS_SELECTED;
  if (b.focused) s |= ODS_FOCUS;
  if (!IsWindowEnabled(hwnd)) s |= ODS_DISABLED;
  return s;
}

// The action says why drawing is asked for, while itemState gives the whole current state. Without
// a parent nothing is drawn.
void ownerDraw(HWND hwnd, const Button &b, HDC hdc, UINT action) {
  DRAWITEMSTRUCT dis{ODT_BUTTON, w16ctl::controlId(hwnd), 0, action, itemState(hwnd, b), hwnd, hdc,
                     w16ctl::clientRect(hwnd), 0};
  if (HWND parent = GetParent(hwnd)) w16ctl::sendRecord(parent, WM_DRAWITEM, w16ctl::controlId(hwnd), &dis);
}

// The rectangle comes by value, so the caller's copy stays as it was whatever DrawText does to it.
void drawText(HDC hdc, HWND hwnd, RECT r, UINT format) {
  std::string t = w16ctl::ownText(hwnd);
  DrawText(hdc, t.c_str(), static_cast<INT16>(t.size()), &r, format | DT_SINGLELINE | DT_VCENTER);
}

// DT_CALCRECT measures instead of drawing, and with left at 0 the right edge is the width. The
// result depends on the font selected in hdc, so paint selects the button's font first.
INT16 textWidth(HDC hdc, HWND hwnd) {
  std::string t = w16ctl::ownText(hwnd);
  RECT r{0, 0, 0, 0};
  DrawText(hdc, t.c_str(), static_cast<INT16>(t.size()), &r, DT_CALCRECT | DT_SINGLELINE);
  return r.right;
}

void paintPush(HWND hwnd, const Button &b, HDC hdc, const RECT &c) {
  RECT face{1, 1, static_cast<INT16>(c.right - 1), static_cast<INT16>(c.bottom - 1)};
  w16ctl::fillSys(hdc, face, COLOR_BTNFACE);
  COLORREF black = GetSysColor(COLOR_WINDOWFRAME);
  // The frame leaves the corner pixels to the parent's brush.
  HBRUSH frame = CreateSolidBrush(black);
  // Each strip stops one pixel short of the corners. For a 50 by 14 button the top strip covers x
  // 1 to 48 and the left strip y 1 to 12, so pixel (0, 0) is in neither and keeps the fill made by
  // paint.
  RECT edges[] = {{1, 0, static_cast<INT16>(c.right - 1), 1},
                  {1, static_cast<INT16>(c.bottom - 1), static_cast<INT16>(c.right - 1), c.bottom},
                  {0, 1, 1, static_cast<INT16>(c.bottom - 1)},
                  {static_cast<INT16>(c.right - 1), 1, c.right, static_cast<INT16>(c.bottom - 1)}};
  for (const RECT &e : edges) FillRect(hdc, &e, frame);
  DeleteObject(frame);
  RECT inner = face;
  if (kind(hwnd) == BS_DEFPUSHBUTTON) {
    w16ctl::frameRect(hdc, inner, black);
    // The default button's second frame takes one more pixel on each side, so the edge and the
    // text move inward with it.
    InflateRect(&inner, -1, -1);
  }
  w16ctl::drawEdge(hdc, inner, b.pressed);
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  RECT text = inner;
  if (b.pressed) OffsetRect(&text, 1, 1);
  drawText(hdc, hwnd, text, DT_CENTER);
  if (b.focused) {
    // Taken from inner and not from the shifted text, so the focus rectangle stays put while the
    // button is pressed.
    RECT f = inner;
    InflateRect(&f, -3, -3);
    DrawFocusRect(hdc, &f);
  }
}

void paintCheck(HWND hwnd, const Button &b, HDC hdc, const RECT &c) {
  bool leftText = (GetWindowLong(hwnd, GWL_STYLE) & BS_LEFTTEXT) != 0;
  // Centres the box vertically: in a window 20 high, top is (20 - 12) / 2 = 4 and the box ends at
  // 16.
  INT16 top = static_cast<INT16>((c.bottom - kBox) / 2);
  INT16 left = leftText ? static_cast<INT16>(c.right - kBox) : 0;
  RECT box{left, top, static_cast<INT16>(left + kBox), static_cast<INT16>(top + kBox)};
  // These are the colours controlColor left in the DC, perhaps chosen by the parent. The check
  // mark needs others, so they are kept here and put back before the label is drawn.
  COLORREF text = GetTextColor(hdc), back = GetBkColor(hdc);
  HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(BLACK_PEN));
  HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(b.pressed ? GRAY_BRUSH : WHITE_BRUSH));
  if (radio(kind(hwnd))) {
    Ellipse(hdc, box.left, box.top, box.right, box.bottom);
    if (b.check != 0) {
      SelectObject(hdc, GetStockObject(BLACK_BRUSH));
      // An inset of 3 on each side of the 12-pixel circle leaves a dot 6 pixels across.
      Ellipse(hdc, static_cast<INT16>(box.left + 3), static_cast<INT16>(box.top + 3),
              static_cast<INT16>(box.right - 3), static_cast<INT16>(box.bottom - 3));
    }
  } else {
    Rectangle(hdc, box.left, box.top, box.right, box.bottom);
    if (b.check != 0) {
      // drawCheckMark paints with the DC's text and background colours, so both must be set before
      // the call.
      SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(hdc, GetSysColor(b.pressed ? COLOR_BTNSHADOW : COLOR_WINDOW));
      w16ctl::drawCheckMark(hdc, static_cast<INT16>(box.left + 2), static_cast<INT16>(box.top + 2));
    }
  }
  SelectObject(hdc, oldBrush);
  SelectObject(hdc, oldPen);
  // A disabled button's label is grey whatever text colour the parent chose.
  SetTextColor(hdc, IsWindowEnabled(hwnd) ? text : GetSysColor(COLOR_GRAYTEXT));
  SetBkColor(hdc, back);
  SetBkMode(hdc, TRANSPARENT);
  RECT label = leftText ? RECT{0, 0, static_cast<INT16>(c.right - kBox - kTextGap), c.bottom}
                        : RECT{static_cast<INT16>(kBox + kTextGap), 0, c.right, c.bottom};
  drawText(hdc, hwnd, label, leftText ? DT_RIGHT : DT_LEFT);
  if (b.focused) {
    INT16 w = textWidth(hdc, hwnd), h = w16ctl::fontHeight(b.font);
    // One pixel around the text. With label.left 16, a text 40 wide, a font 16 high and a window
    // 20 high, the rectangle is 15, 1, 57, 19.
    RECT f{static_cast<INT16>(label.left - 1), static_cast<INT16>((c.bottom - h) / 2 - 1),
           static_cast<INT16>(label.left + w + 1), static_cast<INT16>((c.bottom + h) / 2 + 1)};
    // Right-aligned text ends at label.right, so the rectangle moves by the unused width. With a
    // label 84 wide and text of 40 the shift is 44.
    if (leftText) OffsetRect(&f, static_cast<INT16>(label.right - label.left - w), 0);
    DrawFocusRect(hdc, &f);
  }
}

void paintGroup(HWND hwnd, const Button &b, HDC hdc, const RECT &c) {
  // Without text the height is 0, so the frame starts at the window's top. With a font 16 high it
  // starts at 8, halfway down the caption.
  INT16 h = textWidth(hdc, hwnd) > 0 ? w16ctl::fontHeight(b.font) : 0;
  RECT frame{0, static_cast<INT16>(h / 2), c.right, c.bottom};
  w16ctl::frameRect(hdc, frame, GetSysColor(COLOR_WINDOWFRAME));
  // The opaque background wipes out the frame line behind the caption, so the frame must be drawn
  // first.
  SetBkMode(hdc, OPAQUE);
  RECT label{8, 0, static_cast<INT16>(c.right - 8), h};
  std::string t = w16ctl::ownText(hwnd);
  DrawText(hdc, t.c_str(), static_cast<INT16>(t.size()), &label, DT_LEFT | DT_SINGLELINE);
}

void paint(HWND hwnd, const Button &b) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  // The parent does all the drawing for this kind, so no WM_CTLCOLOR is sent, nothing is filled
  // and no font is selected.
  if (kind(hwnd) == BS_OWNERDRAW) {
    ownerDraw(hwnd, b, hdc, ODA_DRAWENTIRE);
    EndPaint(hwnd, &ps);
    return;
  }
  HBRUSH brush = w16ctl::controlColor(hwnd, hwnd, hdc, CTLCOLOR_BTN);
  RECT c = w16ctl::clientRect(hwnd);
  FillRect(hdc, &c, brush);
  HGDIOBJ oldFont = SelectObject(hdc, w16ctl::fontOrSystem(b.font));
  switch (kind(hwnd)) {
    case BS_PUSHBUTTON: case BS_DEFPUSHBUTTON: paintPush(hwnd, b, hdc, c); break;
    case BS_GROUPBOX: paintGroup(hwnd, b, hdc, c); break;
    // Kinds not named above also land here, even those for which checkable is false.
    default: paintCheck(hwnd, b, hdc, c); break;
  }
  SelectObject(hdc, oldFont);
  EndPaint(hwnd, &ps);
}

// A change of the pressed or focus state: owner-drawn buttons are told at
// once, the others repaint.
void changed(HWND hwnd, const Button &b, UINT action) {
  if (kind(hwnd) != BS_OWNERDRAW) {
    InvalidateRect(hwnd, nullptr, FALSE);
    return;
  }
  // Drawn outside WM_PAINT, so the parent gets a DC fetched just for this call, and it is released
  // afterwards.
  HDC hdc = GetDC(hwnd);
  ownerDraw(hwnd, b, hdc, action);
  ReleaseDC(hwnd, hdc);
}

void setPressed(HWND hwnd, Button &b, bool pressed) {
  // Mouse moves and repeated key-downs that change nothing end here, without a repaint or another
  // ODA_SELECT.
  if (b.pressed == pressed) return;
  b.pressed = pressed;
  changed(hwnd, b, ODA_SELECT);
}

// Only records and repaints; BN_CLICKED comes from clicked, so a program's BM_SETCHECK does not
// notify the parent.
void setCheck(HWND hwnd, Button &b, UINT check) {
  if (!checkable(kind(hwnd)) || b.check == check) return;
  b.check = check;
  InvalidateRect(hwnd, nullptr, FALSE);
}

// An automatic radio button checked: the other radio buttons of its group clear.
void clearGroup(HWND hwnd) {
  for (HWND other : w16dlg::groupOf(hwnd))
    if (other != hwnd && (w16dlg::dialogCode(other, nullptr) & DLGC_RADIOBUTTON) != 0)
      SendMessage(other, BM_SETCHECK, 0, 0);
}

void clicked(HWND hwnd, Button &b) {
  UINT k = kind(hwnd);
  if (k == BS_AUTOCHECKBOX) setCheck(hwnd, b, b.check != 0 ? 0 : 1);
  if (k == BS_AUTORADIOBUTTON) {
    setCheck(hwnd, b, 1);
    clearGroup(hwnd);
  }
  // Sent after the check has changed, so a parent that asks with BM_GETCHECK while handling
  // BN_CLICKED gets the new value.
  w16ctl::notify(hwnd, BN_CLICKED);
}

UINT dialogCode(HWND hwnd) {
  switch (kind(hwnd)) {
    case BS_PUSHBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_RADIOBUTTON: case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX: return DLGC_STATIC;
    default: return DLGC_BUTTON;
  }
}

bool inside(HWND hwnd, LPARAM lParam) {
  RECT c = w16ctl::clientRect(hwnd);
  // The casts keep the sign: under capture the cursor can be left of or above the window, and a
  // low word of 0xFFFB must read as -5, not 65531. PtInRect leaves out the right and bottom edges.
  POINT p{static_cast<INT16>(LOWORD(lParam)), static_cast<INT16>(HIWORD(lParam))};
  return PtInRect(&c, p) != FALSE;
}

LRESULT buttonMessage(HWND hwnd, Button &b, UINT message, WPARAM wParam, LPARAM lParam) {
  if (LRESULT r = 0; w16ctl::textControlMessage(hwnd, &b.font, message, wParam, lParam, &r)) return r;
  switch (message) {
    case WM_LBUTTONDBLCLK:
      if (radio(kind(hwnd)) || kind(hwnd) == BS_OWNERDRAW) {
        // No press is tracked here, so the release that follows the double click is ignored and
        // sends no BN_CLICKED.
        w16ctl::notify(hwnd, BN_DOUBLECLICKED);
        return 0;
      }
      [[fallthrough]];
    case WM_LBUTTONDOWN:
      if (kind(hwnd) == BS_GROUPBOX) return 0;
      if (GetFocus() != hwnd) SetFocus(hwnd);
      // SetFocus runs other windows' handlers, which may destroy this button. Its record would
      // then be gone, so b must not be touched.
      if (!IsWindow(hwnd)) return 0;
      SetCapture(hwnd);
      b.tracking = true;
      setPressed(hwnd, b, true);
      return 0;
    case WM_MOUSEMOVE:
      if (b.tracking) setPressed(hwnd, b, inside(hwnd, lParam));
      return 0;
    case WM_LBUTTONUP: {
      if (!b.tracking) return 0;
      b.tracking = false;
      if (GetCapture() == hwnd) ReleaseCapture();
      // Worked out before setPressed below clears b.pressed, which is half of the condition.
      bool click = b.pressed && inside(hwnd, lParam);
      setPressed(hwnd, b, false);
      if (click) clicked(hwnd, b);
      return 0;
    }
    case WM_KEYDOWN:
      // The space bar is ignored while the mouse holds the button, so the two cannot both end the
      // same press.
      if (wParam == VK_SPACE && !b.tracking && kind(hwnd) != BS_GROUPBOX) setPressed(hwnd, b, true);
      return 0;
    case WM_KEYUP:
      // Losing the focus clears pressed, so a space bar let go after that does not click.
      if (wParam == VK_SPACE && !b.tracking && b.pressed) {
        setPressed(hwnd, b, false);
        clicked(hwnd, b);
      }
      return 0;
    case WM_SETFOCUS:
      b.focused = true;
      changed(hwnd, b, ODA_FOCUS);
      return 0;
    case WM_KILLFOCUS:
      if (b.tracking && GetCapture() == hwnd) ReleaseCapture();
      b.tracking = false;
      // Cleared directly and not by setPressed, so one ODA_FOCUS call reports both changes. A
      // press cut short this way does not click.
      b.pressed = false;
      b.focused = false;
      changed(hwnd, b, ODA_FOCUS);
      return 0;
    case BM_GETCHECK: return checkable(kind(hwnd)) ? b.check : 0;
    case BM_SETCHECK: setCheck(hwnd, b, wParam != 0 ? 1 : 0); return 0;
    case BM_GETSTATE:
      return (checkable(kind(hwnd)) ? b.check : 0) | (b.pressed ? BST_PUSHED : 0) |
             (b.focused ? BST_FOCUS : 0);
    case BM_SETSTATE: setPressed(hwnd, b, wParam != 0); return 0;
    case BM_SETSTYLE:
      // Only the low byte is replaced: style 0x50010000 with wParam 1 becomes 0x50010001.
      // Visibility, tab stop and the other high bits stay.
      SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>((GetWindowLong(hwnd, GWL_STYLE) & ~0xFFL) | (wParam & 0xFF)));
      if (lParam != 0) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETDLGCODE: return dialogCode(hwnd);
    case WM_NCHITTEST:
      if (kind(hwnd) == BS_GROUPBOX) return HTTRANSPARENT;  // a press goes to what the box holds
      return DefWindowProc(hwnd, message, wParam, lParam);
    // Reports the background as erased, since paint fills the client area itself; erasing first
    // would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: paint(hwnd, b); return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

LRESULT buttonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    g_buttons[hwnd] = Button{};
    return 0;
  }
  auto it = g_buttons.find(hwnd);
  // Messages that arrive before WM_CREATE or after WM_NCDESTROY have no record and get default
  // handling.
  if (it == g_buttons.end()) return DefWindowProc(hwnd, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    g_buttons.erase(it);
    return 0;
  }
  return buttonMessage(hwnd, it->second, message, wParam, lParam);
}

}  // namespace

// A known button goes through clicked, so automatic kinds change their check as with the mouse.
// For a window without a record the parent gets only BN_CLICKED.
void w16ctl::clickButton(HWND button) {
  auto it = g_buttons.find(button);
  if (it != g_buttons.end())
    clicked(button, it->second);
  else
    notify(button, BN_CLICKED);
}

void w16ctl::registerButton() {
  // CS_DBLCLKS is what makes the system send WM_LBUTTONDBLCLK; without it no BN_DOUBLECLICKED
  // could be sent.
  registerSystemClass("BUTTON", buttonProc, CS_DBLCLKS, IDC_ARROW);
}
