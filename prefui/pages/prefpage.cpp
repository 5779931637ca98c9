// prefpage.cpp: the base of the servers' pages: the server kept alive,
// preferences read and guarded, and one page size for the whole server.
#include "prefpage.h"

#include "optstore/prefapi.h"
#include "win16/dialog.h"

namespace {

SIZE g_pageSize = {0, 0};  // this server's page size, 0 x 0 until a page is measured

}  // namespace

CPrefPage::CPrefPage(UINT templateId, const char *helpTopic)
    : CPropertyPageImpl(PageSrvInstance(), templateId, helpTopic), server_(PageSrvServerObject()) {}

// The pointer is copied to a local because the base call destroys the page, and releasing last
// keeps the server referenced during that teardown.
void CPrefPage::DeleteThis(UINT flags) {
  CComDll *server = server_;
  server_ = nullptr;
  CPropertyPageImpl::DeleteThis(flags);
  if (server != nullptr) server->Release();
}

HRESULT CPrefPage::Activate(HWND parent, const RECT *rect, BOOL modal) {
  // Set before the read and not reset if the base call fails, so a second Activate never reads
  // over the members.
  if (!prefsRead_) {
    prefsRead_ = true;
    ReadPrefs();
  }
  return CPropertyPageImpl::Activate(parent, rect, modal);
}

HRESULT CPrefPage::MeasurePage(SIZE *size) {
  if (size == nullptr) return E_POINTER;
  if (g_pageSize.cx == 0 && g_pageSize.cy == 0) {
    // Measuring into a local leaves both the cache and the caller's size untouched on failure.
    SIZE measured = {0, 0};
    HRESULT result = CPropertyPageImpl::MeasurePage(&measured);
    if (FAILED(result)) return result;
    g_pageSize = measured;
  }
  *size = g_pageSize;
  return S_OK;
}

INT16 CPrefPage::ReadCharPref(const char *name, CDlgString &text) {
  intn length = 0;
  PrefResult result = PREF_GetCharPref(name, nullptr, &length);
  if (result == -1) return -1;
  // The length counts the terminator: "abc" gives 4, so the string is sized to 3, while 1 means an
  // empty value.
  char *buffer = length > 1 ? text.GetBufferSetLength(static_cast<INT16>(length - 1)) : nullptr;
  if (buffer != nullptr)
    result = PREF_GetCharPref(name, buffer, &length);
  else
    text.Empty();
  return static_cast<INT16>(result);
}

INT16 CPrefPage::ReadIntPref(const char *name) {
  // The store's answer is ignored, so this preset is the default; the cut below turns 70000 into
  // 4464.
  int32 value = 0;
  PREF_GetIntPref(name, &value);
  return static_cast<INT16>(value);
}

INT16 CPrefPage::ReadBoolPref(const char *name) {
  PRBool value = 0;
  PREF_GetBoolPref(name, &value);
  return value != 0 ? 1 : 0;
}

BOOL CPrefPage::DisableIfLocked(const char *name, INT16 id) {
  if (!PREF_PrefIsLocked(name)) return FALSE;
  EnableDlgItem(id, FALSE);
  return TRUE;
}

void CPrefPage::DisableRadioGroup(INT16 firstId) {
  HWND first = GetDlgItem(window_, firstId);
  for (HWND w = first; w != 0; w = GetWindow(w, GW_HWNDNEXT)) {
    // The first control may carry WS_GROUP itself, so it is exempt; the next one carrying it
    // starts another group.
    if (w != first && (GetWindowLong(w, GWL_STYLE) & WS_GROUP) != 0) break;
    if ((SendMessage(w, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) != 0) EnableWindow(w, FALSE);
  }
}

SIZE PageSrvCachedPageSize() { return g_pageSize; }
