// dlgitem.cpp: the calls on a dialog's controls by id (dialog.h).
#include "w16ctl.h"
#include "w16dlg.h"

#include <cctype>
#include <string>

namespace {

// The text as a decimal number (see GetDlgItemInt); false when it is none
// or does not fit.
bool readNumber(const std::string &text, bool isSigned, long *value) {
  // Only leading spaces are skipped, and text after the digits is ignored: "  42 px" reads as 42,
  // while "px 42" and "+42" fail.
  size_t i = text.find_first_not_of(' ');
  if (i == std::string::npos) return false;
  bool negative = isSigned && text[i] == '-';
  if (negative) ++i;
  if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  // The limit is tested after each digit, so v can't overflow however long the text is. Signed
  // "-32768" fits and "32768" doesn't; unsigned, 65535 is the last that fits.
  long limit = isSigned ? (negative ? 32768 : 32767) : 65535, v = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
    if ((v = v * 10 + (text[i] - '0')) > limit) return false;
  *value = negative ? -v : v;
  return true;
}

}  // namespace

LRESULT SendDlgItemMessage(HWND dialog, INT16 id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND control = GetDlgItem(dialog, id);
  return control != 0 ? SendMessage(control, message, wParam, lParam) : 0;
}

void SetDlgItemText(HWND dialog, INT16 id, const char *text) {
  if (HWND control = GetDlgItem(dialog, id)) SetWindowText(control, text);
}

INT16 GetDlgItemText(HWND dialog, INT16 id, char *buffer, INT16 size) {
  HWND control = GetDlgItem(dialog, id);
  if (control != 0) return GetWindowText(control, buffer, size);
  // Without the control the caller still gets an empty string instead of whatever the buffer held.
  if (buffer != nullptr && size > 0) buffer[0] = '\0';
  return 0;
}

void SetDlgItemInt(HWND dialog, INT16 id, UINT value, BOOL isSigned) {
  // The cast makes the low 16 bits signed: 65535 shows as "-1" when isSigned is set and as "65535"
  // when it isn't.
  std::string text = isSigned ? std::to_string(static_cast<INT16>(value)) : std::to_string(value);
  SetDlgItemText(dialog, id, text.c_str());
}

UINT GetDlgItemInt(HWND dialog, INT16 id, BOOL *translated, BOOL isSigned) {
  HWND control = GetDlgItem(dialog, id);
  long value = 0;
  bool ok = control != 0 && readNumber(w16ctl::windowText(control), isSigned != FALSE, &value);
  if (translated != nullptr) *translated = ok ? TRUE : FALSE;
  // A negative number comes back wrapped to unsigned, so the caller casts it to INT16. A result of
  // 0 may be a real zero or a failure; only *translated tells them apart.
  return ok ? static_cast<UINT>(value) : 0;
}

void CheckDlgButton(HWND dialog, INT16 id, UINT check) { SendDlgItemMessage(dialog, id, BM_SETCHECK, check, 0); }

UINT IsDlgButtonChecked(HWND dialog, INT16 id) {
  return static_cast<UINT>(SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0));
}

void CheckRadioButton(HWND dialog, INT16 first, INT16 last, INT16 check) {
  for (HWND c = GetWindow(dialog, GW_CHILD); c != 0; c = GetWindow(c, GW_HWNDNEXT)) {
    INT16 id = GetDlgCtrlID(c);
    // Every child with an id in the range is set, whatever its group, so a check outside
    // first..last clears them all.
    if (id >= first && id <= last) SendMessage(c, BM_SETCHECK, id == check ? 1 : 0, 0);
  }
}
