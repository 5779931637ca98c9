// dlgkeys.cpp: the dialog keyboard (IsDialogMessage), tab stops and
// groups, mnemonics, and the dialog's way of moving the focus (dialog.h).
#include "w16ctl.h"
#include "w16dlg.h"

#include "win16/ansi.h"
#include "win16/msgbox.h"

#include <strings.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

DWORD styleOf(HWND h) { return static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)); }

// Shown (by its own style: the dialog may still be hidden) and enabled.
bool usable(HWND h) { return (styleOf(h) & (WS_VISIBLE | WS_DISABLED)) == WS_VISIBLE; }

// A snapshot of the direct children in window order, which is the order that Tab, the arrows and
// the mnemonics step through.
std::vector<HWND> childrenOf(HWND dialog) {
  std::vector<HWND> kids;
  for (HWND c = GetWindow(dialog, GW_CHILD); c != 0; c = GetWindow(c, GW_HWNDNEXT)) kids.push_back(c);
  return kids;
}

// The dialog's child holding `control` (itself when it is one); 0 for none.
HWND childHolding(HWND dialog, HWND control) {
  // The focus may be in a window deeper than the dialog's own children, such as the edit inside a
  // combo box, so this climbs until the parent is the dialog.
  for (HWND h = control; h != 0 && IsChild(dialog, h); h = GetParent(h))
    if (GetParent(h) == dialog) return h;
  return 0;
}

// Gives kids.size() when h isn't in the list.
size_t indexOf(const std::vector<HWND> &kids, HWND h) {
  return static_cast<size_t>(std::find(kids.begin(), kids.end(), h) - kids.begin());
}

// The position k places after (or before) `at` among `count`, wrapping.
size_t stepFrom(size_t at, size_t k, size_t count, bool previous) {
  // Adding count first keeps the unsigned difference from going below zero: one step back from 0
  // among 5 is (0 + 5 - 1) % 5 = 4.
  return previous ? (at + count - k % count) % count : (at + k) % count;
}

BYTE upper(BYTE c) {
  char s[2] = {static_cast<char>(c), '\0'};
  AnsiUpper(s);
  return static_cast<BYTE>(s[0]);
}

// Whether the text has "&" before the letter (a "&&" is a plain "&").
bool hasMnemonic(const std::string &text, BYTE letter) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] != '&' && upper(static_cast<BYTE>(text[i + 1])) == letter) return true;
    // Skips the character after the "&" as well, so the second half of "&&" can't start a
    // mnemonic: "R&&D" has none, but "&&&D" has D.
    ++i;
  }
  return false;
}

HWND defaultButton(HWND dialog) {
  LRESULT r = SendMessage(dialog, DM_GETDEFID, 0, 0);
  return HIWORD(r) == DC_HASDEFID ? GetDlgItem(dialog, static_cast<INT16>(LOWORD(r))) : 0;
}

// The focused push button looks the default; without one, the default id's.
void showDefault(HWND dialog, HWND focus, UINT code) {
  // The code is the one focusControl read from the newly focused control. Either push button flag
  // means that control is a push button and takes the default look itself.
  HWND target = (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0 ? focus : defaultButton(dialog);
  // The old default is made plain before the new one is marked, and only buttons that now report
  // the default look get the message, so plain ones aren't redrawn.
  for (HWND c : childrenOf(dialog))
    if (c != target && (w16dlg::dialogCode(c, nullptr) & DLGC_DEFPUSHBUTTON) != 0)
      SendMessage(c, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  if (target != 0 && (w16dlg::dialogCode(target, nullptr) & DLGC_UNDEFPUSHBUTTON) != 0)
    SendMessage(target, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

// WM_COMMAND of a button's id to the dialog, as Enter and Escape send it.
void command(HWND dialog, INT16 id, HWND control) {
  // A missing button doesn't stop the command: Escape sends IDCANCEL with a control of 0 in a
  // dialog that has no such button. Only a disabled one blocks it, with a beep.
  if (control == 0) control = GetDlgItem(dialog, id);
  if (control != 0 && !IsWindowEnabled(control)) {
    MessageBeep(0);
    return;
  }
  SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id), w16_PackCommand(control, BN_CLICKED));
}

// A key the dialog takes; false for one left to the control.
bool dialogKey(HWND dialog, const MSG &msg) {
  UINT code = w16dlg::dialogCode(msg.hwnd, &msg);
  if ((code & DLGC_WANTALLKEYS) != 0) return false;
  // With the dialog itself focused there is no starting control, and 0 makes the searches begin at
  // an end of the child list.
  HWND at = msg.hwnd == dialog ? 0 : msg.hwnd;
  switch (msg.wParam) {
    case VK_TAB: {
      if ((code & DLGC_WANTTAB) != 0) return false;
      if (HWND to = GetNextDlgTabItem(dialog, at, GetKeyState(VK_SHIFT) < 0)) w16dlg::focusControl(dialog, to);
      return true;
    }
    case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN: {
      if ((code & DLGC_WANTARROWS) != 0) return false;
      HWND to = GetNextDlgGroupItem(dialog, at, msg.wParam == VK_LEFT || msg.wParam == VK_UP);
      // GetNextDlgGroupItem hands back the starting child when the group has no other usable one;
      // the key is still taken, but nothing moves or gets clicked.
      if (to == 0 || to == childHolding(dialog, at)) return true;
      w16dlg::focusControl(dialog, to);
      // In a group of radio buttons the choice follows the focus, so the arrow also clicks the
      // button it lands on.
      if ((w16dlg::dialogCode(to, nullptr) & DLGC_RADIOBUTTON) != 0) w16ctl::clickButton(to);
      return true;
    }
    case VK_RETURN: case VK_EXECUTE:
      // A focused push button that shows the default look answers Enter itself; from other
      // controls Enter goes to the dialog's default id.
      if ((code & DLGC_DEFPUSHBUTTON) != 0)
        command(dialog, GetDlgCtrlID(msg.hwnd), msg.hwnd);
      else
        command(dialog, w16dlg::defaultId(dialog), 0);
      return true;
    case VK_ESCAPE: case VK_CANCEL: command(dialog, IDCANCEL, 0); return true;
    default: return false;
  }
}

bool noPrefix(HWND h) {
  char cls[8] = "";
  GetClassName(h, cls, sizeof cls);
  // The class has to be checked first because the low style bits mean different things in
  // different classes.
  return strcasecmp(cls, "STATIC") == 0 && (styleOf(h) & SS_NOPREFIX) != 0;
}

// A character as a mnemonic (see dialog.h); false when no control has it.
bool mnemonic(HWND dialog, const MSG &msg) {
  std::vector<HWND> kids = childrenOf(dialog);
  if (kids.empty()) return false;
  BYTE letter = upper(static_cast<BYTE>(msg.wParam));
  HWND from = childHolding(dialog, msg.hwnd);
  // With no child focused the search starts from the last, so the first one tried is child 0.
  // Otherwise it starts after the focused child and tries that one last, which lets repeated keys
  // cycle through controls sharing a letter.
  size_t at = from != 0 ? indexOf(kids, from) : kids.size() - 1;
  for (size_t k = 1; k <= kids.size(); ++k) {
    HWND c = kids[stepFrom(at, k, kids.size(), false)];
    UINT code = w16dlg::dialogCode(c, nullptr);
    if (!usable(c) || (code & (DLGC_STATIC | DLGC_BUTTON)) == 0 || noPrefix(c)) continue;
    if (!hasMnemonic(w16ctl::windowText(c), letter)) continue;
    if ((code & DLGC_STATIC) != 0) {
      // A label can't take the focus, so its letter goes to the next tab stop after it. The
      // character counts as taken even when there is none.
      if (HWND to = GetNextDlgTabItem(dialog, c, FALSE)) w16dlg::focusControl(dialog, to);
    } else {
      w16dlg::focusControl(dialog, c);
      w16ctl::clickButton(c);
    }
    return true;
  }
  return false;
}

}  // namespace

// ---- Shared with the dialog manager's other modules ----

UINT w16dlg::dialogCode(HWND control, const MSG *msg) {
  return static_cast<UINT>(
      SendMessage(control, WM_GETDLGCODE, 0, static_cast<LPARAM>(reinterpret_cast<uintptr_t>(msg))));
}

void w16dlg::focusControl(HWND dialog, HWND control) {
  // The code is read before the focus moves, and showDefault later works from this answer.
  UINT code = dialogCode(control, nullptr);
  // The range 0 to 0xFFFF selects the whole text of an edit control, so typing replaces it.
  if ((code & DLGC_HASSETSEL) != 0) SendMessage(control, EM_SETSEL, 0, MAKELONG(0, 0xFFFF));
  SetFocus(control);
  // Moving the focus runs window procedures that may destroy the dialog, so it is checked again
  // before its buttons are touched.
  if (IsWindow(dialog)) showDefault(dialog, control, code);
}

std::vector<HWND> w16dlg::groupOf(HWND control) {
  HWND parent = GetParent(control);
  std::vector<HWND> kids = parent != 0 && IsChild(parent, control) ? childrenOf(parent) : std::vector<HWND>{control};
  // A group runs from a WS_GROUP control up to the next one. With the style on children 1 and 4 of
  // five, child 2 gives first = 1 and last = 4, so children 1 to 3.
  size_t at = indexOf(kids, control), first = at, last = at + 1;
  while (first > 0 && (styleOf(kids[first]) & WS_GROUP) == 0) --first;
  while (last < kids.size() && (styleOf(kids[last]) & WS_GROUP) == 0) ++last;
  return {kids.begin() + static_cast<long>(first), kids.begin() + static_cast<long>(last)};
}

INT16 w16dlg::defaultId(HWND dialog) {
  LRESULT r = SendMessage(dialog, DM_GETDEFID, 0, 0);
  // Unlike defaultButton, this falls back to IDOK, so Enter sends a command even when the dialog
  // names no default.
  return HIWORD(r) == DC_HASDEFID ? static_cast<INT16>(LOWORD(r)) : static_cast<INT16>(IDOK);
}

// ---- The dialog keyboard ----

BOOL IsDialogMessage(HWND dialog, MSG *msg) {
  if (msg == nullptr || !IsWindow(dialog) || (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd))) return FALSE;
  bool taken = false;
  switch (msg->message) {
    case WM_KEYDOWN: taken = dialogKey(dialog, *msg); break;
    case WM_CHAR:
      // Plain letters are mnemonics only while the focused control wants no characters, or typing
      // in an edit would jump about. WM_SYSCHAR, a letter with Alt, skips this test.
      taken = (w16dlg::dialogCode(msg->hwnd, msg) & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) == 0 && mnemonic(dialog, *msg);
      break;
    case WM_SYSCHAR: taken = mnemonic(dialog, *msg); break;
    default: break;
  }
  // A message that isn't a dialog key is dispatched here, so after TRUE the caller must not
  // dispatch it again. After FALSE it still has to.
  if (!taken) {
    TranslateMessage(msg);
    DispatchMessage(msg);
  }
  return TRUE;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> kids = childrenOf(dialog);
  HWND from = control != 0 ? childHolding(dialog, control) : 0;
  if (kids.empty() || (control != 0 && from == 0)) return 0;
  // One step from here must land on the first child going forward and on the last going back,
  // hence the opposite ends.
  size_t at = from != 0 ? indexOf(kids, from) : previous ? 0 : kids.size() - 1;
  // The last step comes back to the start, so a lone tab stop is its own next one.
  for (size_t k = 1; k <= kids.size(); ++k) {
    HWND c = kids[stepFrom(at, k, kids.size(), previous != FALSE)];
    if (usable(c) && (styleOf(c) & WS_TABSTOP) != 0) return c;
  }
  return 0;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  HWND from = control != 0 ? childHolding(dialog, control) : GetWindow(dialog, GW_CHILD);
  if (from == 0) return 0;
  std::vector<HWND> group = w16dlg::groupOf(from);
  size_t at = indexOf(group, from);
  for (size_t k = 1; k < group.size(); ++k) {
    HWND c = group[stepFrom(at, k, group.size(), previous != FALSE)];
    if (usable(c)) return c;
  }
  // Reached when no other member is usable; the starting child is returned without a check that it
  // is usable itself.
  return from;
}
