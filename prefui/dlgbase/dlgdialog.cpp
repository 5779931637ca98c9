// dlgdialog.cpp: the dialog class: creation from the template, and the
// routing of the dialog's messages to the object's virtual members.
#include "dlgbase/dlgbase.h"

#include "win16/controls.h"
#include "win16/dialog.h"
#include "win16/msgbox.h"
#include "win16/resource.h"

namespace {

// Runs a dialog as an object: Create or DoModal passes the object's address as the creation
// parameter, and DialogProc stores it in the window's DWL_USER slot when WM_INITDIALOG arrives.
// From then on SubclassProc gets each message first, finds the object through that slot and hands
// it to WindowProc. Init must come before creation, and the object must outlive its window.
CBaseDialog *objectOf(HWND hwnd) {
  return reinterpret_cast<CBaseDialog *>(GetWindowLong(hwnd, DWL_USER));
}

LPARAM paramOf(CBaseDialog *object) {
  return static_cast<LPARAM>(reinterpret_cast<intptr_t>(object));
}

}  // namespace

void CBaseDialog::Init(HINSTANCE module, UINT templateId) {
  module_ = module;
  templateId_ = templateId;
  window_ = 0;
  previous_ = nullptr;
}

// Acts only on WM_INITDIALOG: ties window and object together, subclasses
// the dialog with this library's procedure and asks the object.
BOOL CBaseDialog::DialogProc(HWND hwnd, UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_INITDIALOG) return FALSE;
  auto *object = reinterpret_cast<CBaseDialog *>(static_cast<intptr_t>(lParam));
  object->window_ = hwnd;
  // The slot is filled before the procedure is swapped, because SubclassProc calls through
  // whatever it finds there.
  SetWindowLong(hwnd, DWL_USER, paramOf(object));
  object->previous_ = reinterpret_cast<WNDPROC>(SetWindowLong(
      hwnd, GWL_WNDPROC, static_cast<LONG>(reinterpret_cast<intptr_t>(&SubclassProc))));
  // Asked last, since the data exchange needs window_ to reach the controls.
  return object->OnInitDialog();
}

LRESULT CBaseDialog::SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CBaseDialog *object = objectOf(hwnd);
  LRESULT result = object->WindowProc(message, wParam, lParam);
  // The object sees WM_DESTROY first; later messages, such as WM_NCDESTROY, go straight to the
  // previous procedure.
  if (message == WM_DESTROY) {
    SetWindowLong(hwnd, GWL_WNDPROC,
                  static_cast<LONG>(reinterpret_cast<intptr_t>(object->previous_)));
    object->window_ = 0;
  }
  return result;
}

BOOL CBaseDialog::OnInitDialog() {
  DoDataExchange(FALSE);
  return TRUE;
}

BOOL CBaseDialog::OnCommand(UINT id, HWND, UINT) {
  if (id == IDOK) {
    OnOK();
    return TRUE;
  }
  if (id == IDCANCEL) {
    OnCancel();
    return TRUE;
  }
  return FALSE;
}

void CBaseDialog::OnOK() {
  // A failed exchange leaves the dialog open.
  if (DoDataExchange(TRUE)) EndDialog(window_, IDOK);
}

void CBaseDialog::OnCancel() { EndDialog(window_, IDCANCEL); }

LRESULT CBaseDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A command that OnCommand takes stops here with 0; one it declines goes on to the previous
  // procedure like other messages.
  if (message == WM_COMMAND && OnCommand(wParam, LOWORD(lParam), HIWORD(lParam))) return 0;
  return CallWindowProc(previous_, window_, message, wParam, lParam);
}

BOOL CBaseDialog::Create(HWND parent) {
  return CreateDialogParam(module_, MAKEINTRESOURCE(templateId_), parent, &DialogProc,
                           paramOf(this)) != 0;
}

INT16 CBaseDialog::DoModal(HWND parent) {
  INT16 result =
      DialogBoxParam(module_, MAKEINTRESOURCE(templateId_), parent, &DialogProc, paramOf(this));
  window_ = 0;
  return result;
}

BOOL CBaseDialog::DestroyWindow() {
  if (!::DestroyWindow(window_)) return FALSE;
  window_ = 0;
  return TRUE;
}

void CBaseDialog::EnableDlgItem(INT16 id, BOOL enable) {
  EnableWindow(GetDlgItem(window_, id), enable);
}

BOOL CBaseDialog::IsDlgItemChecked(INT16 id) {
  // A three-state box answers 2 when grey, which also counts as checked.
  return SendDlgItemMessage(window_, id, BM_GETCHECK, 0, 0) != 0;
}
