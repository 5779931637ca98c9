// dialog.cpp: the dialog class and DefDlgProc, dialogs made from
// templates, EndDialog, the modal loop and dialog units (dialog.h).
#include "w16ctl.h"
#include "w16dlg.h"
#include "w16kernel.h"
#include "w16queue.h"

#include "win16/hook.h"
#include "win16/memory.h"
#include "win16/msgbox.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

using w16dlg::Dialog;
using w16dlg::Template;

namespace {

// Holds the record of each dialog window from makeWindow until afterMessage erases it at
// WM_NCDESTROY. A pointer to a record is good only that long, so code that sends messages looks
// the record up again through find afterwards: a handler may have destroyed the dialog.
std::map<HWND, std::unique_ptr<Dialog>> g_dialogs;
std::vector<HWND> g_modal;  // the dialogs whose modal loops run, innermost last

template <class T>
LPARAM pointerParam(T *p) {
  return static_cast<LPARAM>(reinterpret_cast<uintptr_t>(p));
}

// ---- Units and fonts ----

struct Units {
  INT16 x, y;
};

// The average character width and the height of a font, in pixels. A dialog unit is a quarter of
// the first across and an eighth of the second down.
Units unitsOf(HFONT font) {
  TEXTMETRIC tm = w16ctl::fontMetrics(font);
  return {tm.tmAveCharWidth, tm.tmHeight};
}

// With baseX 8, 10 units across give (80 + 2) / 4 = 20 pixels; with baseY 16, 10 units down give
// (160 + 4) / 8 = 20.
INT16 across(const Dialog &d, int units) { return w16dlg::toPixels(units, d.baseX, 4); }
INT16 down(const Dialog &d, int units) { return w16dlg::toPixels(units, d.baseY, 8); }

// Keeps the sum of two 16-bit values from wrapping when it is narrowed: 32767 + 32767 becomes
// 32767, not -2.
INT16 clamp16(int v) { return static_cast<INT16>(std::clamp(v, -32768, 32767)); }

// A template's rectangle in pixels, each of x, y, width and height converted.
RECT pixelRect(const Dialog &d, INT16 x, INT16 y, INT16 cx, INT16 cy) {
  INT16 left = across(d, x), top = down(d, y);
  // The width is converted by itself and then added, so controls with equal template widths get
  // equal pixel widths wherever they stand. With baseX 7, x 3 and cx 3 each give 5, so the right
  // edge is 10; converting 6 units at once would give 11.
  return {left, top, clamp16(left + across(d, cx)), clamp16(top + down(d, cy))};
}

// The template's font: the face at its point size on the display, normal weight.
HFONT templateFont(const Template &t) {
  HDC dc = CreateCompatibleDC(0);
  int perInch = GetDeviceCaps(dc, LOGPIXELSY);
  DeleteDC(dc);
  LOGFONT lf{};
  // A negative height asks for the height of the characters, not of the cell. 8 points at 96
  // pixels per inch give (768 + 36) / 72 = 11, so lfHeight is -11.
  lf.lfHeight = static_cast<INT16>(-std::min<int>(w16dlg::toPixels(t.points, perInch, 72), 28000));
  lf.lfWeight = FW_NORMAL;
  // copy adds no terminator; the last byte stays zero from the initialiser.
  t.face.copy(lf.lfFaceName, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}

// ---- Creation ----

// Where a template came from, for the driver's reports.
struct Origin {
  // An id of 0 with an empty name means a template without a resource name, which label prints as
  // "from memory".
  WORD id = 0;
  std::string name;
};

Origin originOf(const char *name) {
  Origin o;
  if (W16_IS_INT_NAME(name)) {
    // An integer name carries the id in the pointer itself, so it must be tested before name is
    // read as a string.
    o.id = static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
  } else if (name[0] == '#' && name[1] != '\0' && std::strspn(name + 1, "0123456789") == std::strlen(name + 1)) {
    // "#123" counts as the id 123. The digits must reach the end of the string, so "#12a" and a
    // lone "#" stay names.
    o.id = static_cast<WORD>(std::strtoul(name + 1, nullptr, 10));
  } else {
    o.name = name;
  }
  return o;
}

// The class a template names must be a dialog's: DLGWINDOWEXTRA bytes at least.
bool dialogClass(HINSTANCE hInstance, const std::string &name) {
  WNDCLASS wc{};
  // The module's own class is looked for first, and a class registered under instance 0 only when
  // that fails.
  if (!GetClassInfo(hInstance, name.c_str(), &wc) && !GetClassInfo(0, name.c_str(), &wc)) return false;
  // The dialog procedure and its message result are kept in these extra bytes, at DWL_DLGPROC and
  // DWL_MSGRESULT.
  return wc.cbWndExtra >= DLGWINDOWEXTRA;
}

// WS_POPUP wins when both bits are set: such a dialog may have a menu and is placed from its
// owner's client area.
bool isChildStyle(DWORD style) { return (style & WS_CHILD) != 0 && (style & WS_POPUP) == 0; }

// Makes one control and adds it below its siblings. On false makeDialog destroys the whole dialog,
// and afterMessage then frees any edit blocks already recorded.
bool makeControl(Dialog &d, HINSTANCE hInstance, DWORD dialogStyle, const w16dlg::ControlTemplate &c) {
  RECT r = pixelRect(d, c.x, c.y, c.cx, c.cy);
  HINSTANCE instance = hInstance;
  if (strcasecmp(c.className.c_str(), "EDIT") == 0 && (dialogStyle & DS_LOCALEDIT) == 0) {
    // Without DS_LOCALEDIT an edit control gets a zeroed, movable block of its own as its
    // instance, in place of the module's. The block is recorded before the window is made, so it
    // is freed with the dialog even if the creation fails.
    HGLOBAL block = GlobalAlloc(GHND, 256);
    if (block == 0) return false;
    d.editBlocks.push_back(block);
    instance = block;
  }
  void *data = c.data.empty() ? nullptr : const_cast<BYTE *>(c.data.data());
  // The style is forced to a child's whatever the template says, and WS_EX_NOPARENTNOTIFY spares
  // the dialog a WM_PARENTNOTIFY for the control.
  HWND control = CreateWindowEx(WS_EX_NOPARENTNOTIFY, c.className.c_str(), c.text.c_str(),
                                (c.style | WS_CHILD) & ~WS_POPUP, r.left, r.top,
                                static_cast<INT16>(r.right - r.left), static_cast<INT16>(r.bottom - r.top), d.hwnd,
                                c.id, instance, data);
  if (control == 0) return false;
  // Putting each new control at the bottom makes the z-order the template's order, which walks
  // such as firstDefaultButton's follow.
  SetWindowPos(control, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
  if (d.font != 0 && IsWindow(control)) SendMessage(control, WM_SETFONT, d.font, FALSE);
  // The control may have been destroyed while it handled these messages, so only a window that
  // still exists counts as made.
  return IsWindow(control) != FALSE;
}

// Gives the id of the first child, in z-order, that says it is a default push button, or 0 if
// there is none. makeDialog calls it once all controls exist.
WORD firstDefaultButton(HWND dialog) {
  for (HWND c = GetWindow(dialog, GW_CHILD); c != 0; c = GetWindow(c, GW_HWNDNEXT))
    if ((w16dlg::dialogCode(c, nullptr) & DLGC_DEFPUSHBUTTON) != 0) return static_cast<WORD>(GetDlgCtrlID(c));
  return 0;
}

// The dialog window of a template, with its record; 0 when it cannot be made.
HWND makeWindow(HINSTANCE hInstance, const Template &t, std::unique_ptr<Dialog> record, HWND owner) {
  Dialog &d = *record;
  std::string cls = t.className.empty() ? WC_DIALOG : t.className;
  w16ctl::registerClasses();
  if (!dialogClass(hInstance, cls)) return 0;
  // The window stays hidden while its controls are made. A modeless dialog is shown at the end of
  // makeDialog, a modal one by runModal.
  DWORD style = t.style & ~WS_VISIBLE;
  bool child = isChildStyle(style);
  HMENU menu = 0;
  // A child window has no menu, so the template's menu is ignored for it. For other dialogs a
  // named menu that cannot be loaded fails the whole creation.
  if (!child && !t.menu.empty() && (menu = LoadMenu(hInstance, t.menu.c_str())) == 0) return 0;
  // ownFont remembers the font made here, which must be deleted with the dialog; font may later be
  // replaced by a WM_SETFONT.
  if ((t.style & DS_SETFONT) != 0) d.font = d.ownFont = templateFont(t);
  Units u = unitsOf(d.font);
  // The base units are fixed here. A later WM_SETFONT changes the record's font but not the scale
  // MapDialogRect uses.
  d.baseX = u.x;
  d.baseY = u.y;
  RECT r = pixelRect(d, t.x, t.y, t.cx, t.cy);
  // The template's position counts from the owner's client area, so it is moved to screen
  // coordinates, unless DS_ABSALIGN says it is on the screen already. A child's position is
  // relative to its parent as it stands.
  if (!child && (t.style & DS_ABSALIGN) == 0 && IsWindow(owner)) {
    POINT origin{0, 0};
    ClientToScreen(owner, &origin);
    OffsetRect(&r, origin.x, origin.y);
  }
  DWORD exStyle = (t.style & DS_MODALFRAME) != 0 ? WS_EX_DLGMODALFRAME : 0;
  // The template's size is that of the client area; the frame, caption and menu are added around
  // it.
  AdjustWindowRectEx(&r, style, menu != 0, exStyle);
  HWND hwnd = CreateWindowEx(exStyle, cls.c_str(), t.caption.c_str(), style, r.left, r.top,
                             static_cast<INT16>(r.right - r.left), static_cast<INT16>(r.bottom - r.top), owner, menu,
                             hInstance, nullptr);
  if (hwnd == 0) {
    // A window that failed part of the way may have taken the menu with it, hence the IsMenu test.
    if (menu != 0 && IsMenu(menu)) DestroyMenu(menu);
    if (d.ownFont != 0) DeleteObject(d.ownFont);
    return 0;
  }
  d.hwnd = hwnd;
  // The record is entered only once the window exists, so find gives null for the messages sent
  // during CreateWindowEx, and DefDlgProc has to cope with that.
  g_dialogs[hwnd] = std::move(record);
  return hwnd;
}

// Makes the dialog of a template (dialog.h): its window, font, controls and
// WM_INITDIALOG; the window, hidden when modal, or 0.
HWND makeDialog(HINSTANCE hInstance, const Template &t, const Origin &origin, HWND owner, DLGPROC proc,
                LPARAM param, bool modal) {
  auto record = std::make_unique<Dialog>();
  record->templateId = origin.id;
  record->templateName = origin.name;
  record->modal = modal;
  HWND hwnd = makeWindow(hInstance, t, std::move(record), owner);
  if (hwnd == 0) return 0;
  // Set after the window is made, so the dialog procedure does not see the messages of its
  // creation. It is in place before WM_SETFONT, the controls and WM_INITDIALOG, in that order.
  SetWindowLong(hwnd, DWL_DLGPROC, static_cast<LONG>(reinterpret_cast<uintptr_t>(proc)));
  Dialog *d = w16dlg::find(hwnd);
  if (d->font != 0) SendMessage(hwnd, WM_SETFONT, d->font, FALSE);
  for (const w16dlg::ControlTemplate &c : t.controls)
    if ((d = w16dlg::find(hwnd)) == nullptr || !makeControl(*d, hInstance, t.style, c)) {
      DestroyWindow(hwnd);
      return 0;
    }
  d->defId = firstDefaultButton(hwnd);
  HWND first = GetNextDlgTabItem(hwnd, 0, FALSE);
  // The procedure gets the first tab stop in wParam. A nonzero answer asks for the focus to be put
  // there; zero leaves the focus as the procedure set it.
  LRESULT focus = SendMessage(hwnd, WM_INITDIALOG, first, param);
  // WM_INITDIALOG may have destroyed the dialog, and its record with it.
  if ((d = w16dlg::find(hwnd)) == nullptr) return 0;
  // Must come before the dialog is shown: afterMessage reports a first showing only when this is
  // set.
  d->initialised = true;
  if (focus != 0 && first != 0 && IsChild(hwnd, first)) w16dlg::focusControl(hwnd, first);
  if (!modal && (t.style & WS_VISIBLE) != 0 && IsWindow(hwnd)) ShowWindow(hwnd, SW_SHOWNORMAL);
  return IsWindow(hwnd) ? hwnd : 0;
}

// The template of a module's resource, of a global block, or in memory.
bool resourceTemplate(HINSTANCE hInstance, const char *name, Template *t) {
  if (name == nullptr) return false;
  const W16Resource *r = w16kernel::findIn(w16kernel::moduleTable(hInstance), w16kernel::kRtDialog, name);
  return r != nullptr && w16dlg::readTemplate(r->data, r->data + r->size, t);
}

bool blockTemplate(HGLOBAL block, Template *t) {
  const BYTE *p = static_cast<const BYTE *>(GlobalLock(block));
  // A block that cannot be locked is refused like a malformed template, and the caller reports
  // failure.
  if (p == nullptr) return false;
  bool read = w16dlg::readTemplate(p, p + GlobalSize(block), t);
  GlobalUnlock(block);
  return read;
}

bool memoryTemplate(const void *dialogTemplate, Template *t) {
  const BYTE *p = static_cast<const BYTE *>(dialogTemplate);
  HGLOBAL block = GlobalHandle(p);
  // Outside a global block the template's size is not known, so the reader gets no end; inside
  // one, reading is bounded by the end of the block.
  if (block == 0) return w16dlg::readTemplate(p, nullptr, t);
  const BYTE *start = static_cast<const BYTE *>(GlobalLock(block));
  const BYTE *end = start + GlobalSize(block);
  GlobalUnlock(block);
  return w16dlg::readTemplate(p, end, t);
}

// ---- The modal loop ----

std::string label(const Dialog &d) {
  if (d.templateId != 0) return std::to_string(d.templateId);
  return d.templateName.empty() ? "from memory" : d.templateName;
}

// Nothing is left that could end the dialog: it is cancelled.
void giveUp(HWND hwnd, const Dialog &d) {
  char caption[256] = "";
  GetWindowText(hwnd, caption, sizeof caption);
  std::fprintf(stderr, "DialogBox: nothing is left that could close dialog %s (\"%s\"): it ends with IDCANCEL\n",
               label(d).c_str(), caption);
  EndDialog(hwnd, IDCANCEL);
}

// What the loop does when the queue has nothing ready; false when all
// that is left is to wait for a timer or the message source.
bool idle(HWND hwnd, bool *defaultPressed) {
  HWND owner = GetWindow(hwnd, GW_OWNER);
  // The owner hears that the dialog is idle on each such pass, unless DS_NOIDLEMSG is set.
  if (owner != 0 && (GetWindowLong(hwnd, GWL_STYLE) & DS_NOIDLEMSG) == 0)
    SendMessage(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, MAKELONG(hwnd, 0));
  // The owner's handler may have ended or destroyed the dialog, or posted something. The record is
  // therefore fetched only now, and if there is anything to do the loop goes round again.
  Dialog *d = w16dlg::find(hwnd);
  MSG m;
  if (d == nullptr || d->ended || w16dlg::hasSteps(hwnd) || PeekMessage(&m, 0, 0, 0, PM_NOREMOVE)) return true;
  if (!*defaultPressed) {
    *defaultPressed = true;
    // With nothing else to do the default button is pressed, once per modal loop. The flag is set
    // first, so a dialog that ignores the press comes to the wait or to giveUp next time.
    w16dlg::pressControl(hwnd, w16dlg::defaultId(hwnd));
    return true;
  }
  if (w16msg_WaitCouldEnd()) return false;
  giveUp(hwnd, *d);
  return true;
}

// Runs the dialog until EndDialog; its result, -1 for WM_QUIT.
INT16 modalLoop(HWND hwnd) {
  bool defaultPressed = false;
  for (;;) {
    Dialog *d = w16dlg::find(hwnd);
    if (d == nullptr) return -1;
    // Tested before another message is taken, so whatever is queued behind the one that ended the
    // dialog stays for the loops outside.
    if (d->ended) return d->result;
    MSG m;
    // When idle returns false the code goes on to GetMessage, which waits.
    if (!PeekMessage(&m, 0, 0, 0, PM_NOREMOVE) && idle(hwnd, &defaultPressed)) continue;
    if (!GetMessage(&m, 0, 0, 0)) {
      // WM_QUIT has been taken from the queue here, so it is posted again with its exit code for
      // the loop outside.
      PostQuitMessage(static_cast<INT16>(m.wParam));
      return -1;
    }
    // The message filter hook comes first, then the dialog's keyboard handling; only what neither
    // takes is translated and dispatched.
    if (!CallMsgFilter(&m, MSGF_DIALOGBOX) && !IsDialogMessage(hwnd, &m)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
}

INT16 runModal(HINSTANCE hInstance, const Template &t, const Origin &origin, HWND owner, DLGPROC proc,
               LPARAM param) {
  HWND hwnd = makeDialog(hInstance, t, origin, owner, proc, param, true);
  if (hwnd == 0) return -1;
  // Entered before the dialog is shown, so that steps queued for it during the showing find it as
  // the innermost modal dialog.
  g_modal.push_back(hwnd);
  HWND top = GetWindow(hwnd, GW_OWNER);
  bool disabled = false;
  // If WM_INITDIALOG has already called EndDialog, the dialog is not shown, the owner is not
  // disabled, and modalLoop returns the result at once.
  if (!w16dlg::find(hwnd)->ended) {
    ShowWindow(hwnd, SW_SHOWNORMAL);
    // Only an owner disabled by this call is enabled again; one already disabled, by an outer
    // modal dialog for instance, stays so.
    if (top != 0 && IsWindowEnabled(top)) disabled = EnableWindow(top, FALSE) == FALSE;
  }
  INT16 result = modalLoop(hwnd);
  g_modal.pop_back();
  w16dlg::ended(hwnd, result);
  // The owner is enabled before the dialog is destroyed, because a disabled window could not take
  // the activation back and another one would get it.
  if (disabled && IsWindow(top)) EnableWindow(top, TRUE);
  if (IsWindow(hwnd)) DestroyWindow(hwnd);
  return result;
}

// ---- The default procedure ----

void saveFocus(Dialog &d) {
  HWND focus = GetFocus();
  // A focus outside the dialog leaves the earlier saved control in place.
  if (focus != 0 && IsChild(d.hwnd, focus)) d.savedFocus = focus;
}

void restoreFocus(HWND hwnd, const Dialog &d) {
  // The saved control may be gone by now; the first tab stop then takes the focus.
  if (d.savedFocus != 0 && IsChild(hwnd, d.savedFocus)) {
    SetFocus(d.savedFocus);
  } else if (HWND first = GetNextDlgTabItem(hwnd, 0, FALSE)) {
    w16dlg::focusControl(hwnd, first);
  }
}

// Moves the default button: the old one is drawn plain, the id is recorded, then the new one gets
// the default look. The dialog codes are asked first, so that BM_SETSTYLE does not reach a control
// that is no push button. An id of 0 leaves no default.
void setDefaultId(HWND hwnd, Dialog &d, WORD id) {
  HWND old = d.defId != 0 ? GetDlgItem(hwnd, static_cast<INT16>(d.defId)) : 0;
  if (old != 0 && (w16dlg::dialogCode(old, nullptr) & DLGC_DEFPUSHBUTTON) != 0)
    SendMessage(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  d.defId = id;
  HWND now = id != 0 ? GetDlgItem(hwnd, static_cast<INT16>(id)) : 0;
  if (now != 0 && (w16dlg::dialogCode(now, nullptr) & DLGC_UNDEFPUSHBUTTON) != 0)
    SendMessage(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

LRESULT erase(HWND hwnd, HDC hdc) {
  // The request goes through the dialog's own procedure, which can so choose the background;
  // without a brush the default erasing is used.
  HBRUSH brush = static_cast<HBRUSH>(SendMessage(hwnd, WM_CTLCOLOR, hdc, w16_PackCtlColor(hwnd, CTLCOLOR_DLG)));
  if (brush == 0) return DefWindowProc(hwnd, WM_ERASEBKGND, hdc, 0);
  RECT all;
  GetClientRect(hwnd, &all);
  FillRect(hdc, &all, brush);
  return 1;
}

LRESULT nextControl(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  HWND focus = GetFocus();
  // A nonzero low word of lParam makes wParam the window to focus. Otherwise wParam is a
  // direction, nonzero for backwards, counted from the focused control if it is in this dialog.
  HWND target = LOWORD(lParam) != 0 ? static_cast<HWND>(wParam)
                                    : GetNextDlgTabItem(hwnd, IsChild(hwnd, focus) ? focus : 0, wParam != 0);
  if (target != 0 && IsChild(hwnd, target)) w16dlg::focusControl(hwnd, target);
  return 0;
}

// DefDlgProc's own handling of what the dialog procedure left.
LRESULT byDefault(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Dialog *d = w16dlg::find(hwnd);
  switch (message) {
    case WM_ERASEBKGND: return erase(hwnd, static_cast<HDC>(wParam));
    case WM_CLOSE: {
      HWND cancel = GetDlgItem(hwnd, IDCANCEL);
      if (cancel != 0 && !IsWindowEnabled(cancel))
        MessageBeep(0);
      else
        PostMessage(hwnd, WM_COMMAND, IDCANCEL, w16_PackCommand(cancel, BN_CLICKED));
      return 0;
    }
    case WM_ACTIVATE:
      if (d == nullptr) break;
      if (wParam == WA_INACTIVE)
        saveFocus(*d);
      else
        restoreFocus(hwnd, *d);
      return 0;
    case WM_SETFOCUS:
      if (d == nullptr) break;
      restoreFocus(hwnd, *d);
      return 0;
    case WM_SHOWWINDOW:
      if (d != nullptr && wParam == FALSE) saveFocus(*d);
      break;
    case WM_NEXTDLGCTL: return nextControl(hwnd, wParam, lParam);
    // DC_HASDEFID in the high word marks a real id: default button 1 gives MAKELONG(1,
    // DC_HASDEFID), and no default gives 0.
    case DM_GETDEFID: return d != nullptr && d->defId != 0 ? MAKELONG(d->defId, DC_HASDEFID) : 0;
    case DM_SETDEFID:
      if (d != nullptr) setDefaultId(hwnd, *d, wParam);
      return TRUE;
    case WM_SETFONT:
      if (d != nullptr) d->font = static_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT: return d != nullptr ? d->font : 0;
    default: break;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// The answer of a message the dialog procedure handled.
LRESULT handledAnswer(HWND hwnd, UINT message, BOOL answer) {
  switch (message) {
    // These answers are handles, so they are widened without a sign: -1 becomes 0xFFFF and not
    // 0xFFFFFFFF.
    case WM_CTLCOLOR: case WM_QUERYDRAGICON: return static_cast<WORD>(answer);
    case WM_COMPAREITEM: case WM_VKEYTOITEM: case WM_CHARTOITEM: case WM_INITDIALOG: return answer;
    // For other messages the procedure's return value only says "handled"; the answer itself is
    // what it stored at DWL_MSGRESULT.
    default: return GetWindowLong(hwnd, DWL_MSGRESULT);
  }
}

// What follows every message, handled or not: the first showing is
// reported, and the record goes with the window.
void afterMessage(HWND hwnd, UINT message, LPARAM lParam) {
  Dialog *d = w16dlg::find(hwnd);
  if (d == nullptr) return;
  if (message == WM_WINDOWPOSCHANGED) {
    const auto *wp = reinterpret_cast<const WINDOWPOS *>(static_cast<uintptr_t>(lParam));
    if (wp != nullptr && (wp->flags & SWP_SHOWWINDOW) != 0 && d->initialised && !d->reported) {
      // Set before the call, so that a driver which hides and shows the dialog again causes no
      // second report.
      d->reported = true;
      w16dlg::shown(*d);
    }
  } else if (message == WM_NCDESTROY) {
    // At WM_NCDESTROY the child windows are already gone, so no control still uses the font or the
    // edit blocks. The record is erased last, since d points into it.
    if (d->ownFont != 0) DeleteObject(d->ownFont);
    for (HGLOBAL b : d->editBlocks) GlobalFree(b);
    w16dlg::gone(hwnd);
    g_dialogs.erase(hwnd);
  }
}

}  // namespace

// ---- Shared with the dialog manager's other modules ----

Dialog *w16dlg::find(HWND hwnd) {
  // Gives null when the window is gone even if its record is still there. The map keeps ownership
  // of what is returned.
  auto it = g_dialogs.find(hwnd);
  return it != g_dialogs.end() && IsWindow(hwnd) ? it->second.get() : nullptr;
}

HWND w16dlg::innermostModal() { return g_modal.empty() ? 0 : g_modal.back(); }

// Rounds to the nearest pixel, halves away from zero: 6 units at base 7 per 4 are 42 / 4, giving
// 11, and -6 units give -11. The product is taken in 64 bits and the result is clamped to 16.
// templateFont uses it for points too.
INT16 w16dlg::toPixels(int units, int base, int perBase) {
  long long n = static_cast<long long>(units) * base;
  long long half = perBase / 2;
  long long v = (n >= 0 ? n + half : n - half) / perBase;
  return static_cast<INT16>(std::clamp<long long>(v, -32768, 32767));
}

void w16ctl::registerDialog() {
  registerSystemClass(WC_DIALOG, DefDlgProc, 0, IDC_ARROW, DLGWINDOWEXTRA);
}

// ---- Dialog boxes ----

INT16 DialogBox(HINSTANCE hInstance, const char *templateName, HWND owner, DLGPROC proc) {
  return DialogBoxParam(hInstance, templateName, owner, proc, 0);
}

INT16 DialogBoxParam(HINSTANCE hInstance, const char *templateName, HWND owner, DLGPROC proc, LPARAM param) {
  Template t;
  if (!resourceTemplate(hInstance, templateName, &t)) return -1;
  // resourceTemplate has already refused a null name, so originOf may read it.
  return runModal(hInstance, t, originOf(templateName), owner, proc, param);
}

INT16 DialogBoxIndirect(HINSTANCE hInstance, HGLOBAL dialogTemplate, HWND owner, DLGPROC proc) {
  return DialogBoxIndirectParam(hInstance, dialogTemplate, owner, proc, 0);
}

INT16 DialogBoxIndirectParam(HINSTANCE hInstance, HGLOBAL dialogTemplate, HWND owner, DLGPROC proc,
                             LPARAM param) {
  Template t;
  if (!blockTemplate(dialogTemplate, &t)) return -1;
  return runModal(hInstance, t, Origin{}, owner, proc, param);
}

HWND CreateDialog(HINSTANCE hInstance, const char *templateName, HWND owner, DLGPROC proc) {
  return CreateDialogParam(hInstance, templateName, owner, proc, 0);
}

HWND CreateDialogParam(HINSTANCE hInstance, const char *templateName, HWND owner, DLGPROC proc, LPARAM param) {
  Template t;
  if (!resourceTemplate(hInstance, templateName, &t)) return 0;
  return makeDialog(hInstance, t, originOf(templateName), owner, proc, param, false);
}

HWND CreateDialogIndirect(HINSTANCE hInstance, const void *dialogTemplate, HWND owner, DLGPROC proc) {
  return CreateDialogIndirectParam(hInstance, dialogTemplate, owner, proc, 0);
}

HWND CreateDialogIndirectParam(HINSTANCE hInstance, const void *dialogTemplate, HWND owner, DLGPROC proc,
                               LPARAM param) {
  Template t;
  // Here the template is given by address, while the modal DialogBoxIndirect calls take a global
  // handle.
  if (!memoryTemplate(dialogTemplate, &t)) return 0;
  return makeDialog(hInstance, t, Origin{}, owner, proc, param, false);
}

// Marks the dialog as ended but does not destroy it. For a modal one, modalLoop sees the flag on
// its next pass, and runModal reports the result and destroys the window; a second call before
// that replaces the result. For a modeless one the result is reported here and the window stays.
void EndDialog(HWND dialog, INT16 result) {
  Dialog *d = w16dlg::find(dialog);
  if (d == nullptr) return;
  d->ended = true;
  d->result = result;
  if (!d->modal) w16dlg::ended(dialog, result);
}

LRESULT DefDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsWindow(hwnd)) return 0;
  auto proc = reinterpret_cast<DLGPROC>(static_cast<uintptr_t>(GetWindowLong(hwnd, DWL_DLGPROC)));
  BOOL handled = proc != nullptr ? proc(hwnd, message, wParam, lParam) : FALSE;
  // The answer is worked out before afterMessage, which at WM_NCDESTROY drops the record that
  // byDefault may need.
  LRESULT answer = handled != FALSE ? handledAnswer(hwnd, message, handled) : byDefault(hwnd, message, wParam, lParam);
  afterMessage(hwnd, message, lParam);
  return answer;
}

// ---- Units ----

void MapDialogRect(HWND dialog, RECT *rect) {
  const Dialog *d = w16dlg::find(dialog);
  // Each edge is converted by itself, unlike in pixelRect. With no dialog record the rectangle is
  // left as it was.
  if (d == nullptr || rect == nullptr) return;
  *rect = {across(*d, rect->left), down(*d, rect->top), across(*d, rect->right), down(*d, rect->bottom)};
}

DWORD GetDialogBaseUnits(void) {
  // Measured with font handle 0, not with a dialog's own font. A width of 8 and a height of 16
  // give 0x00100008.
  Units u = unitsOf(0);
  return static_cast<DWORD>(MAKELONG(u.x, u.y));
}
