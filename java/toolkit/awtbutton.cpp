// awtbutton.cpp: the button and checkbox peers over the BUTTON control
// and the natives of WButtonPeer and WCheckboxPeer (awtbutton.h,
// beanui16/awtbutton.h).
#include "awtbutton.h"

#include <cstdint>

#include "awtintl.h"
#include "awtlist.h"
#include "basert16/prhost.h"
#include "basert16/prtime.h"
#include "beanui16/awtevent.h"
#include "win16/controls.h"
#include "win16/gdi.h"
#include "win16/gdidraw.h"
#include "win16/input.h"
#include "win16/paint.h"

namespace {

// All three components are equal, so the value reads the same in RGB and in COLORREF byte order.
constexpr int32 kLightGrey = 0xC0C0C0;
// An owner-drawn checkbox's label starts this far right; its focus
// rectangle one pixel before that, and one past the label's end.
constexpr INT16 kCheckboxIndent = 18;
// The frame takes pixel 0 and the raised edge pixel 1, so an inset of 3 leaves pixel 2 free
// between the edge and the focus rectangle.
constexpr INT16 kFocusInset = 3;

// A colour reference's component, and one made again (palette-relative).
int32 red(COLORREF c) { return GetRValue(c); }
int32 green(COLORREF c) { return GetGValue(c); }
int32 blue(COLORREF c) { return GetBValue(c); }
COLORREF paletteColour(int32 r, int32 g, int32 b) {
  return 0x02000000u | static_cast<uint32>(b) << 16 | static_cast<uint32>(g) << 8 | static_cast<uint32>(r);
}

// Computes one and a half times the background less half the foreground. Foreground 0 on
// background 128 gives 192; on background 192 it gives 288, which becomes 255. A negative result
// also becomes 255, not 0.
int32 highlightComponent(int32 fg, int32 bg) {
  const int32 c = bg + bg / 2 - fg / 2;
  return c < 0 || c > 255 ? 255 : c;
}

void offset(RECT *r, INT16 by) {
  r->left = static_cast<INT16>(r->left + by);
  r->right = static_cast<INT16>(r->right + by);
  r->top = static_cast<INT16>(r->top + by);
  r->bottom = static_cast<INT16>(r->bottom + by);
}

// The glyphs an owner-drawn control draws as Windows draws its standard
// ones: a push button's black frame (its corner pixels left to the
// background) round a raised edge, or a sunken one while pressed; a check
// box's square, white inside (grey while pressed), crossed when on; a
// radio button's circle with a black dot when on.
constexpr INT16 kBox = 13;        // the check box's side
constexpr INT16 kBoxLeft = 1;     // from the item's left edge
// Taken off both sides of the 13-pixel circle, this leaves a dot 7 pixels across.
constexpr INT16 kDotInset = 3;    // the radio button's dot inside its circle

RECT inset(const RECT &r, INT16 by) {
  return {static_cast<INT16>(r.left + by), static_cast<INT16>(r.top + by), static_cast<INT16>(r.right - by),
          static_cast<INT16>(r.bottom - by)};
}

void fillWith(HDC dc, const RECT &r, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

// A line from one point to another, the last point drawn too.
void line(HDC dc, INT16 x0, INT16 y0, INT16 x1, INT16 y1) {
  // LineTo leaves out its end point, so SetPixel adds it in the device context's text colour.
  // Callers must therefore set the text colour to the pen's colour first, or the last pixel comes
  // out different.
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
  SetPixel(dc, x1, y1, GetTextColor(dc));
}

// Draws one pair of one-pixel edges just inside the rectangle, whose right and bottom are
// exclusive. The top-left pair owns the bottom-left and top-right corner pixels; the bottom-right
// pair starts one pixel further in, so drawing it second leaves those corners alone.
void edgeLines(HDC dc, const RECT &r, COLORREF colour, bool topLeft) {
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ old = SelectObject(dc, pen);
  const COLORREF text = SetTextColor(dc, colour);
  const INT16 right = static_cast<INT16>(r.right - 1), bottom = static_cast<INT16>(r.bottom - 1);
  if (topLeft) {
    line(dc, r.left, bottom, r.left, r.top);
    line(dc, r.left, r.top, right, r.top);
  } else {
    line(dc, right, static_cast<INT16>(r.top + 1), right, bottom);
    line(dc, static_cast<INT16>(r.left + 1), bottom, right, bottom);
  }
  SetTextColor(dc, text);
  // The old pen goes back first, since a pen must not be deleted while it is selected in a device
  // context.
  SelectObject(dc, old);
  DeleteObject(pen);
}

void drawButtonFrame(HDC dc, const RECT &r, bool pressed) {
  // The frame and the edge inside it take two pixels on each side, so anything under 4 pixels in
  // either direction has no room for both and gets neither.
  if (r.right - r.left < 4 || r.bottom - r.top < 4) return;
  const COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
  // Each strip stops one pixel short of the corners. For a 10 by 10 rectangle at the origin the
  // top strip covers x 1 to 8, so pixels 0 and 9 keep the background already painted there.
  const RECT edges[] = {{static_cast<INT16>(r.left + 1), r.top, static_cast<INT16>(r.right - 1), static_cast<INT16>(r.top + 1)},
                        {static_cast<INT16>(r.left + 1), static_cast<INT16>(r.bottom - 1), static_cast<INT16>(r.right - 1), r.bottom},
                        {r.left, static_cast<INT16>(r.top + 1), static_cast<INT16>(r.left + 1), static_cast<INT16>(r.bottom - 1)},
                        {static_cast<INT16>(r.right - 1), static_cast<INT16>(r.top + 1), r.right, static_cast<INT16>(r.bottom - 1)}};
  for (const RECT &e : edges) fillWith(dc, e, frame);
  const RECT face = inset(r, 1);
  edgeLines(dc, face, GetSysColor(pressed ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT), true);
  if (!pressed) edgeLines(dc, face, GetSysColor(COLOR_BTNSHADOW), false);
}

void drawCheckGlyph(HDC dc, const RECT &item, bool radio, bool on, bool pressed) {
  // Centres the box vertically in the item: for an item from 0 to 20, (0 + 20 - 13) / 2 puts it at
  // 3, ending before 16.
  const INT16 top = static_cast<INT16>((item.top + item.bottom - kBox) / 2);
  const INT16 left = static_cast<INT16>(item.left + kBoxLeft);
  const RECT box = {left, top, static_cast<INT16>(left + kBox), static_cast<INT16>(top + kBox)};
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWFRAME));
  HBRUSH inside = CreateSolidBrush(pressed ? GetSysColor(COLOR_BTNSHADOW) : GetSysColor(COLOR_WINDOW));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, inside);
  // line() takes its end pixel from the text colour, so the cross needs this to match the pen.
  const COLORREF text = SetTextColor(dc, GetSysColor(COLOR_WINDOWFRAME));
  if (radio) {
    Ellipse(dc, box.left, box.top, box.right, box.bottom);
    if (on) {
      // The stock brush only replaces the inside brush for the dot. It is not deleted, and
      // selecting oldBrush below takes it out again.
      SelectObject(dc, GetStockObject(BLACK_BRUSH));
      const RECT dot = inset(box, kDotInset);
      Ellipse(dc, dot.left, dot.top, dot.right, dot.bottom);
    }
  } else {
    Rectangle(dc, box.left, box.top, box.right, box.bottom);
    if (on) {
      const RECT cross = inset(box, 1);
      // The inside of the box is 11 pixels wide, so its last pixel lies 10 past the first and both
      // diagonals run from corner to corner.
      const INT16 last = static_cast<INT16>(kBox - 3);
      line(dc, cross.left, cross.top, static_cast<INT16>(cross.left + last), static_cast<INT16>(cross.top + last));
      line(dc, static_cast<INT16>(cross.left + last), cross.top, cross.left, static_cast<INT16>(cross.top + last));
    }
  }
  SetTextColor(dc, text);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(inside);
  DeleteObject(pen);
}

// Replaces a peer's compound string with one of the text; the window text
// becomes empty.
void replaceLabel(CompoundString *&label, Hjava_lang_String *text) {
  DeleteItemString(label);
  label = NewItemString(text);
}

}  // namespace

// The light copy drawn under a disabled label. Black on 0xC0C0C0 gives white, since each component
// goes past 255.
COLORREF DisabledHighlight(COLORREF fg, COLORREF bg) {
  return paletteColour(highlightComponent(red(fg), red(bg)), highlightComponent(green(fg), green(bg)),
                       highlightComponent(blue(fg), blue(bg)));
}

// Averages the two colours by halving each component before adding, so 0 and 192 give 96, while
// 255 and 255 give 254 because both halves round down.
COLORREF DisabledText(COLORREF fg, COLORREF bg) {
  return paletteColour(red(fg) / 2 + red(bg) / 2, green(fg) / 2 + green(bg) / 2, blue(fg) / 2 + blue(bg) / 2);
}

NativeButtonPeer::NativeButtonPeer(HObject *javaPeer, Kind kind) : NativeControlPeer(javaPeer) {
  HObject *component = target();
  if (kind == Kind::Button) {
    buttonStyle = BS_PUSHBUTTON;
    background = GetCachedBrush(BackgroundField(component, kLightGrey));
    return;
  }
  // A checkbox whose group field is set when the peer is made becomes a radio button; one without
  // a group, or without a component, becomes a check box. Neither style toggles itself on a click,
  // so the mark changes only through setState.
  const bool grouped = component != nullptr && JavaFields<JavaCheckboxFields>(component)->group != nullptr;
  buttonStyle = grouped ? BS_RADIOBUTTON : BS_CHECKBOX;
  background = GetCachedBrush(TargetBackground(component));
}

NativeButtonPeer::~NativeButtonPeer() { DeleteItemString(label); }

// BS_OWNERDRAW is a button type of its own and takes the place of the real one in the window
// style. buttonStyle still holds the real kind, which drawing and click handling go by.
DWORD NativeButtonPeer::windowStyle() {
  return WS_CHILD | WS_CLIPSIBLINGS | (IntlFunctionsAvailable() ? BS_OWNERDRAW : buttonStyle);
}

int16 NativeButtonPeer::onPaint(UINT type, int16 x, int16 y, int16 w, int16 h) {
  return NativePeer::onPaint(type, x, y, w, h);
}

int16 NativeButtonPeer::onControlCommand(UINT notification, UINT) {
  if (notification != BN_CLICKED || owner == nullptr) return 0;
  if (buttonStyle == BS_PUSHBUTTON) {
    post(AWT_EVENT_15, PR_NowMS(), nullptr);
    return 0;
  }
  // An owner-drawn button keeps no check mark of its own, so the peer's checkState answers for it;
  // a standard control is asked directly.
  const bool on = IntlFunctionsAvailable() ? checkState != 0 : SendMessage(window, BM_GETCHECK, 0, 0) != 0;
  // The click has not changed the mark, so the event carries the opposite of the current state: 0
  // when it is on, 1 when it is off.
  post(AWT_EVENT_17, PR_NowMS(), nullptr, on ? 0 : 1);
  return 0;
}

// The choice goes by buttonStyle, since the window's own style says only that it is owner-drawn.
int16 NativeButtonPeer::onDrawItem(WPARAM, DRAWITEMSTRUCT *item) {
  if (buttonStyle == BS_PUSHBUTTON) drawPushButton(item);
  else drawCheckbox(item);
  return 0;
}

// Repaints the whole button for every draw action, in the order background, frame, label, focus.
// The fill wipes any earlier focus rectangle, which matters because DrawFocusRect inverts pixels
// and drawing it twice would remove it.
void NativeButtonPeer::drawPushButton(const DRAWITEMSTRUCT *item) {
  HDC dc = item->hDC;
  RECT r = item->rcItem;
  FillRect(dc, &r, backgroundBrush());
  const bool pressed = (item->itemState & ODS_SELECTED) != 0;
  drawButtonFrame(dc, r, pressed);
  const bool disabled = (item->itemState & ODS_DISABLED) != 0;
  if (label != nullptr && font != nullptr) {
    const INT16 mode = SetBkMode(dc, TRANSPARENT);
    COLORREF colour = foreground->colour;
    // A disabled label is drawn twice for an engraved look: a highlight copy one pixel right and
    // down, then the dimmed text over it. The order matters, as the copy would otherwise cover the
    // text.
    if (disabled) {
      RECT shadow = r;
      offset(&shadow, 1);
      SetTextColor(dc, DisabledHighlight(foreground->colour, background->colour));
      DrawRunsInRect(dc, font, shadow, 1, *label);
      colour = DisabledText(foreground->colour, background->colour);
    }
    // Only the label moves with the press; the focus rectangle below starts again from
    // item->rcItem and stays in place.
    if (pressed) offset(&r, 1);
    SetTextColor(dc, colour);
    DrawRunsInRect(dc, font, r, 1, *label);
    SetBkMode(dc, mode);
  }
  if ((item->itemState & ODS_FOCUS) != 0 && !disabled) {
    const RECT focus = inset(item->rcItem, kFocusInset);
    DrawFocusRect(dc, &focus);
  }
}

void NativeButtonPeer::drawCheckbox(const DRAWITEMSTRUCT *item) {
  HDC dc = item->hDC;
  const RECT &r = item->rcItem;
  if (item->itemAction & ODA_DRAWENTIRE) FillRect(dc, &r, backgroundBrush());
  drawCheckGlyph(dc, r, buttonStyle == BS_RADIOBUTTON, checkState != 0, (item->itemState & ODS_SELECTED) != 0);
  // Stays zero when there is no label or font, so the focus rectangle below still has a defined
  // size.
  SIZE size = {0, 0};
  if (label != nullptr && font != nullptr) {
    SetTextColor(dc, foreground->colour);
    SetBkColor(dc, background->colour);
    const INT16 mode = SetBkMode(dc, TRANSPARENT);
    RECT text = r;
    text.left = static_cast<INT16>(text.left + kCheckboxIndent);
    DrawRunsInRect(dc, font, text, 0, *label);
    MeasureRuns(dc, font, &size, *label);
    SetBkMode(dc, mode);
  }
  if ((item->itemState & ODS_FOCUS) == 0) return;
  // Encloses the measured label with a pixel to spare on each side. In an item 20 high starting at
  // 0, a 40 by 16 label gives left 17, right 59, top 1 and bottom 19.
  RECT focus;
  focus.left = static_cast<INT16>(r.left + kCheckboxIndent - 1);
  focus.right = static_cast<INT16>(r.left + size.cx + kCheckboxIndent + 1);
  focus.top = static_cast<INT16>((r.top + r.bottom - size.cy) / 2 - 1);
  focus.bottom = static_cast<INT16>(focus.top + size.cy + 2);
  DrawFocusRect(dc, &focus);
}

// With the international functions the text lives in the peer's compound string and is painted by
// the draw methods, so the window's own text is emptied. Otherwise the control shows the text
// itself, from a byte copy that is freed once SetWindowText has taken it. If that copy cannot be
// had, the old label stays.
void NativeButtonPeer::setLabel(Hjava_lang_String *text) {
  if (IntlFunctionsAvailable()) {
    replaceLabel(label, text);
    SetWindowText(window, "");
    return;
  }
  char *bytes = LowBytesOf(text);
  if (bytes == nullptr) return;
  SetWindowText(window, bytes);
  rt_free(bytes);
}

// An owner-drawn control has its state recorded here and is repainted at once by UpdateWindow,
// without a separate erase. A standard control keeps the state itself.
void NativeButtonPeer::setState(bool on) {
  if (IntlFunctionsAvailable()) {
    checkState = on ? 1 : 0;
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
  } else {
    SendMessage(window, BM_SETCHECK, on ? 1 : 0, 0);
  }
}

// ---- Natives ----

namespace {

// Answers null when the Java object has no native peer or the peer has no window, so the natives
// that use it then do nothing.
NativeButtonPeer *buttonPeer(HObject *self) {
  auto *peer = PeerAs<NativeButtonPeer>(self);
  return peer != nullptr && peer->window != 0 ? peer : nullptr;
}

}  // namespace

void basis_awt_windows_WButtonPeer_create(HObject *self, HObject *parent) {
  CreateControlPeer<NativePushButtonPeer>(self, parent);
}

void basis_awt_windows_WButtonPeer_setLabel(HObject *self, Hjava_lang_String *label) {
  NativeButtonPeer *peer = buttonPeer(self);
  // A null label is ignored and leaves the present text in place.
  if (peer != nullptr && label != nullptr) peer->setLabel(label);
}

void basis_awt_windows_WCheckboxPeer_create(HObject *self, HObject *parent) {
  CreateControlPeer<NativeCheckboxPeer>(self, parent);
}

// Both kinds share NativeButtonPeer, so the button's native serves here with the same null checks.
void basis_awt_windows_WCheckboxPeer_setLabel(HObject *self, Hjava_lang_String *label) {
  basis_awt_windows_WButtonPeer_setLabel(self, label);
}

void basis_awt_windows_WCheckboxPeer_setState(HObject *self, bool16 state) {
  if (NativeButtonPeer *peer = buttonPeer(self)) peer->setState(state != 0);
}

// Does nothing: the constructor chooses between radio button and check box from the group field,
// and a later group change does not alter that style.
void basis_awt_windows_WCheckboxPeer_setCheckboxGroup(HObject *, HObject *) {}
