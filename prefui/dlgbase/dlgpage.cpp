// dlgpage.cpp: the property-page base: the page's COM face, its window
// inside the frame, its information and the keys it shares with the frame.
#include "dlgbase/proppage.h"

#include "win16/dialog.h"
#include "win16/input.h"
#include "win16/keyboard.h"
#include "win16/resource.h"

#include <cstring>

namespace {

constexpr INT16 kPageText = 256;  // the string-table entry of a page, with its zero

// A copy of n bytes of the text from the task allocator, null when it has
// no room.
char *copyText(const char *text, size_t n) {
  auto *copy = static_cast<char *>(DlgAlloc(static_cast<DWORD>(n + 1)));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, text, n);
  copy[n] = '\0';
  return copy;
}

// The record is packed, so its texts are reached by name, never by address.
void clearTexts(PROPPAGEINFO *info) {
  DlgFree(info->pszTitle);
  DlgFree(info->pszDocString);
  DlgFree(info->pszHelpFile);
  info->pszTitle = info->pszDocString = info->pszHelpFile = nullptr;
}

BOOL measureProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// The child of `page` that holds `focus` (a descendant of it).
HWND pageChildOf(HWND page, HWND focus) {
  while (focus != 0 && GetParent(focus) != page) focus = GetParent(focus);
  return focus;
}

// Whether a sibling after `from` (before it, backwards) is an enabled tab stop.
bool tabStopBeyond(HWND from, bool backwards) {
  for (HWND w = GetWindow(from, backwards ? GW_HWNDPREV : GW_HWNDNEXT); w != 0;
       w = GetWindow(w, backwards ? GW_HWNDPREV : GW_HWNDNEXT))
    if ((GetWindowLong(w, GWL_STYLE) & WS_TABSTOP) != 0 && IsWindowEnabled(w)) return true;
  return false;
}

LPARAM messageParam(MSG *message) { return static_cast<LPARAM>(reinterpret_cast<uintptr_t>(message)); }

}  // namespace

void CPropertyPageImpl::Init(const char *helpTopic) {
  site_ = nullptr;
  object_ = nullptr;
  references_ = 0;
  size_ = SIZE{0, 0};
  dirty_ = FALSE;
  helpTopic_ = helpTopic;
}

HRESULT CPropertyPageImpl::QueryInterface(const IID &iid, void **out) {
  if (out == nullptr) return E_POINTER;
  if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IPropertyPage) ||
      IsEqualGUID(iid, IID_IPreferencePage)) {
    *out = static_cast<IPreferencePage *>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG CPropertyPageImpl::AddRef() { return ++references_; }

ULONG CPropertyPageImpl::Release() {
  ULONG left = --references_;
  if (left == 0) DeleteThis(1);
  return left;
}

void CPropertyPageImpl::DeleteThis(UINT flags) {
  this->~CPropertyPageImpl();
  if ((flags & 1) != 0) DlgFree(this);
}

HRESULT CPropertyPageImpl::SetPageSite(IPropertyPageSite *site) {
  if (site == nullptr) {
    if (site_ != nullptr) site_->Release();
    site_ = nullptr;
    return S_OK;
  }
  if (site_ != nullptr) return E_UNEXPECTED;
  site_ = site;
  site_->AddRef();
  return MeasurePage(&size_);
}

HRESULT CPropertyPageImpl::Activate(HWND parent, const RECT *rect, BOOL) {
  if (rect == nullptr) return E_POINTER;
  if (window_ != 0) return E_UNEXPECTED;
  if (!Create(parent)) return E_OUTOFMEMORY;
  SetWindowPos(window_, 0, rect->left, rect->top, static_cast<INT16>(rect->right - rect->left),
               static_cast<INT16>(rect->bottom - rect->top), SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  dirty_ = TRUE;
  return S_OK;
}

HRESULT CPropertyPageImpl::Deactivate() {
  if (window_ == 0) return E_UNEXPECTED;
  DoDataExchange(TRUE);
  DestroyWindow();
  return S_OK;
}

HRESULT CPropertyPageImpl::GetPageInfo(PROPPAGEINFO *info) {
  if (info == nullptr) return E_POINTER;
  info->pszTitle = info->pszDocString = info->pszHelpFile = nullptr;
  info->dwHelpContext = 0;
  info->size = size_;
  if (helpTopic_ != nullptr &&
      (info->pszHelpFile = copyText(helpTopic_, std::strlen(helpTopic_))) == nullptr)
    return E_OUTOFMEMORY;
  char text[kPageText];
  INT16 n = LoadString(module_, templateId_, text, kPageText);
  if (n <= 0) return S_OK;
  const char *feed = std::strchr(text, '\n');
  size_t titleLength = feed != nullptr ? static_cast<size_t>(feed - text) : static_cast<size_t>(n);
  info->pszTitle = copyText(text, titleLength);
  if (info->pszTitle != nullptr && feed != nullptr) info->pszDocString = copyText(feed + 1, std::strlen(feed + 1));
  if (info->pszTitle == nullptr || (feed != nullptr && info->pszDocString == nullptr)) {
    // What was copied would be lost to a caller that sees the failure.
    clearTexts(info);
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT CPropertyPageImpl::SetObjects(ULONG count, IUnknown **objects) {
  if (count > 1) return E_INVALIDARG;
  if (count == 0 && object_ != nullptr) {
    object_->Release();
    object_ = nullptr;
    return S_OK;
  }
  if (count == 1 && object_ == nullptr) {
    if (objects == nullptr || objects[0] == nullptr) return E_POINTER;
    object_ = objects[0];
    object_->AddRef();
    return S_OK;
  }
  return E_UNEXPECTED;
}

HRESULT CPropertyPageImpl::Show(UINT command) {
  if (window_ == 0) return E_UNEXPECTED;
  ShowWindow(window_, static_cast<INT16>(command));
  if (command == SW_SHOW || command == SW_SHOWNORMAL) SetFocus(window_);
  return S_OK;
}

HRESULT CPropertyPageImpl::Move(const RECT *rect) {
  if (window_ == 0) return E_UNEXPECTED;
  if (rect == nullptr) return E_POINTER;
  SetWindowPos(window_, 0, rect->left, rect->top, static_cast<INT16>(rect->right - rect->left),
               static_cast<INT16>(rect->bottom - rect->top), SWP_NOZORDER | SWP_NOACTIVATE);
  return S_OK;
}

HRESULT CPropertyPageImpl::IsPageDirty() { return dirty_ ? S_OK : S_FALSE; }

HRESULT CPropertyPageImpl::Apply() {
  if (window_ != 0) DoDataExchange(TRUE);
  OnApply();
  return S_OK;
}

HRESULT CPropertyPageImpl::Help(const char *) { return E_NOTIMPL; }

HRESULT CPropertyPageImpl::ValidatePage(IPropertyPage *) { return DoDataExchange(TRUE) ? S_OK : S_FALSE; }

HRESULT CPropertyPageImpl::ToSite(MSG *message) {
  return site_ != nullptr ? site_->TranslateAccelerator(message) : S_FALSE;
}

// Keys go to the page's controls as a dialog's do, except those the frame
// answers: Escape and Cancel, Tab out of the page's last (first) tab stop,
// Enter away from a default button, and the characters that are no
// control's.  Tab into the page from the frame lands on its first (last)
// tab stop.
HRESULT CPropertyPageImpl::TranslateAccelerator(MSG *message) {
  if (message == nullptr) return E_POINTER;
  if (message->message == WM_KEYDOWN) {
    if ((SendMessage(message->hwnd, WM_GETDLGCODE, 0, messageParam(message)) & DLGC_WANTALLKEYS) != 0)
      return S_FALSE;
    bool shift = GetKeyState(VK_SHIFT) < 0;
    switch (message->wParam) {
      case VK_CANCEL:
      case VK_ESCAPE: return ToSite(message);
      case VK_TAB: {
        HWND focus = GetFocus();
        if (focus != 0 && IsChild(window_, focus)) {
          if (!tabStopBeyond(pageChildOf(window_, focus), shift) && ToSite(message) == S_OK) return S_OK;
          break;
        }
        HWND last = GetNextDlgTabItem(window_, GetWindow(window_, GW_CHILD), TRUE);
        HWND target = shift ? last : GetNextDlgTabItem(window_, last, FALSE);
        SendMessage(window_, WM_NEXTDLGCTL, static_cast<WPARAM>(target), TRUE);
        return S_OK;
      }
      case VK_RETURN:
      case VK_EXECUTE:
        if ((SendMessage(GetFocus(), WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) == 0) return ToSite(message);
        break;
      default: break;
    }
  }
  HWND before = GetFocus();
  BOOL handled = IsDialogMessage(window_, message);
  if (message->message == WM_CHAR && message->wParam != ' ' && GetFocus() == before) return ToSite(message);
  return handled ? S_OK : S_FALSE;
}

HRESULT CPropertyPageImpl::MeasurePage(SIZE *size) {
  if (size == nullptr) return E_POINTER;
  HWND hidden = CreateDialog(module_, MAKEINTRESOURCE(templateId_), GetDesktopWindow(), &measureProc);
  if (hidden == 0) return E_FAIL;
  RECT r;
  GetWindowRect(hidden, &r);
  size->cx = static_cast<INT16>(r.right - r.left);
  size->cy = static_cast<INT16>(r.bottom - r.top);
  ::DestroyWindow(hidden);
  return S_OK;
}

BOOL CPropertyPageImpl::OnInitDialog() {
  SetWindowLong(window_, GWL_STYLE, GetWindowLong(window_, GWL_STYLE) | WS_TABSTOP | WS_GROUP);
  CBaseDialog::OnInitDialog();
  return FALSE;
}
