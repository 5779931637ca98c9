// dlgexchange.cpp: moving values between a dialog's controls and the
// members of its object.
#include "dlgbase/dlgbase.h"

#include "win16/controls.h"
#include "win16/dialog.h"
#include "win16/wsprintf.h"

#include <algorithm>

namespace {

constexpr INT16 kNumberText = 32;  // the first 31 characters of a number's text, and a zero

// The radio buttons of the group that starts at `first`: it and the
// siblings after it up to the next window with WS_GROUP, those that answer
// as radio buttons counted.
template <typename Visit>
void eachRadio(HWND first, Visit visit) {
  INT16 index = 0;
  for (HWND w = first; w != 0; w = GetWindow(w, GW_HWNDNEXT)) {
    if (w != first && (GetWindowLong(w, GWL_STYLE) & WS_GROUP) != 0) break;
    if ((SendMessage(w, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) != 0) visit(w, index++);
  }
}

// The number the first 31 characters of a control's text begin with:
// blanks, a sign, decimal digits, gathered in 16 bits as the conversion of
// the day did (a longer number wraps, never overflows); 0 without digits.
WORD numberOf(HWND dialog, INT16 id) {
  char text[kNumberText];
  GetDlgItemText(dialog, id, text, kNumberText);
  const char *p = text;
  while (*p == ' ' || *p == '\t') p++;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') p++;
  WORD value = 0;
  for (; *p >= '0' && *p <= '9'; p++) value = static_cast<WORD>(value * 10 + (*p - '0'));
  return negative ? static_cast<WORD>(0 - value) : value;
}

// Sets the string to the `length` bytes `copy` puts into its buffer (copy
// answers the count it put there); the string unchanged when the allocator
// has no room for them, or when they are more than a string holds.
template <typename Copy>
void takeText(CDlgString *text, LRESULT length, Copy copy) {
  if (length > 0x7FFF) return;
  auto n = static_cast<INT16>(std::max<LRESULT>(length, 0));
  char *buffer = text->GetBufferSetLength(n);
  if (buffer == nullptr) return;
  LRESULT copied = n > 0 ? copy(buffer, n) : 0;
  text->GetBufferSetLength(static_cast<INT16>(std::clamp<LRESULT>(copied, 0, n)));
}

LPARAM textParam(const char *text) {
  return static_cast<LPARAM>(reinterpret_cast<uintptr_t>(text));
}

}  // namespace

void CBaseDialog::ExchangeRadio(INT16 id, INT16 *index, BOOL save) {
  HWND first = GetDlgItem(window_, id);
  if (save) {
    *index = -1;
    eachRadio(first, [&](HWND w, INT16 i) {
      if (*index < 0 && SendMessage(w, BM_GETCHECK, 0, 0) != 0) *index = i;
    });
  } else {
    eachRadio(first, [&](HWND w, INT16 i) { SendMessage(w, BM_SETCHECK, i == *index, 0); });
  }
}

void CBaseDialog::ExchangeCheck(INT16 id, INT16 *flag, BOOL save) {
  if (save)
    *flag = static_cast<INT16>(IsDlgButtonChecked(window_, id));
  else
    CheckDlgButton(window_, id, static_cast<UINT>(*flag));
}

void CBaseDialog::ExchangeInt(INT16 id, INT16 *value, BOOL save) {
  char text[kNumberText];
  if (save) {
    *value = static_cast<INT16>(numberOf(window_, id));
  } else {
    wsprintf(text, "%i", *value);
    SetDlgItemText(window_, id, text);
  }
}

void CBaseDialog::ExchangeUInt(INT16 id, UINT *value, BOOL save) {
  char text[kNumberText];
  if (save) {
    *value = numberOf(window_, id);
  } else {
    wsprintf(text, "%u", *value);
    SetDlgItemText(window_, id, text);
  }
}

void CBaseDialog::ExchangeText(INT16 id, CDlgString *text, BOOL save) {
  if (save)
    text->GetWindowText(GetDlgItem(window_, id));
  else
    SetWindowText(GetDlgItem(window_, id), text->Text());
}

void CBaseDialog::ExchangeListIndex(INT16 id, INT16 *index, BOOL save) {
  if (save)
    *index = static_cast<INT16>(SendDlgItemMessage(window_, id, LB_GETCURSEL, 0, 0));
  else
    SendDlgItemMessage(window_, id, LB_SETCURSEL, static_cast<WPARAM>(*index), 0);
}

void CBaseDialog::ExchangeComboIndex(INT16 id, INT16 *index, BOOL save) {
  if (save)
    *index = static_cast<INT16>(SendDlgItemMessage(window_, id, CB_GETCURSEL, 0, 0));
  else
    SendDlgItemMessage(window_, id, CB_SETCURSEL, static_cast<WPARAM>(*index), 0);
}

// Into the control: the first entry the text begins (case ignored), or,
// when none does, the text itself.  Back: the control's text.
void CBaseDialog::ExchangeComboString(INT16 id, CDlgString *text, BOOL save) {
  HWND combo = GetDlgItem(window_, id);
  if (!save) {
    if (SendMessage(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), textParam(text->Text())) == CB_ERR)
      SetWindowText(combo, text->Text());
    return;
  }
  LRESULT length = SendMessage(combo, WM_GETTEXTLENGTH, 0, 0);
  takeText(text, length == -1 ? 255 : length, [&](char *buffer, INT16 n) {
    return ::GetWindowText(combo, buffer, static_cast<INT16>(n + 1));
  });
}

// Into the control: the first entry the text begins selected.  Back: the
// selected entry's text, empty when nothing is selected.
void CBaseDialog::ExchangeListString(INT16 id, CDlgString *text, BOOL save) {
  HWND list = GetDlgItem(window_, id);
  if (!save) {
    SendMessage(list, LB_SELECTSTRING, static_cast<WPARAM>(-1), textParam(text->Text()));
    return;
  }
  LRESULT selected = SendMessage(list, LB_GETCURSEL, 0, 0);
  if (selected < 0) {
    *text = "";
    return;
  }
  WPARAM item = static_cast<WPARAM>(selected);
  takeText(text, SendMessage(list, LB_GETTEXTLEN, item, 0), [&](char *buffer, INT16) {
    return SendMessage(list, LB_GETTEXT, item, textParam(buffer));
  });
}
