// dlgexchange.cpp: moving values between a dialog's controls and the
// members of its object.
#include "dlgbase/dlgbase.h"

#include "win16/controls.h"
#include "win16/dialog.h"
#include "win16/wsprintf.h"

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
