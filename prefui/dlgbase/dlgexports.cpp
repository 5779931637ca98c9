// dlgexports.cpp: the export list, by ordinal only, and the C functions it
// names, each handing its call to the member it stands for.
#include "dlgbase/dlgbase.h"
#include "dlgbase/proppage.h"

#include "win16/module.h"

#include <new>

// Publishes the string, dialog and page classes as C functions that reach their objects through
// pointers. Each row of dlgexports.tbl is expanded twice, first into an extern "C" prototype and
// then into a table entry with the function's address and ordinal; the prototypes come first
// because the table takes those addresses before the definitions appear. Strings returned by value
// are built in storage the caller passes as out. Dialog and page calls that name the class run
// that class's own body, so an overriding member can hand its call back here.
#define DLG_EXPORT(ordinal, function, result, parameters) extern "C" result function parameters;
#include "dlgbase/dlgexports.tbl"
#undef DLG_EXPORT

// A definition below gets its C linkage from the matching prototype above, so a signature changed
// here must change in its table row too.
W16_EXPORT_TABLE = {
#define DLG_EXPORT(ordinal, function, result, parameters) \
  {nullptr, reinterpret_cast<FARPROC>(&function), ordinal},
#include "dlgbase/dlgexports.tbl"
#undef DLG_EXPORT
    {}};

// Strings.
void DlgString_CopyConstruct(CDlgString *self, const CDlgString *from) {
  // Placement new fills the caller's storage without freeing what it held, so self must not be a
  // live string: its buffer would be lost.
  new (self) CDlgString(*from);
}
void DlgString_TextConstruct(CDlgString *self, const char *text) { new (self) CDlgString(text); }
// Releases the text buffer only; the record itself stays the caller's.
void DlgString_Destruct(CDlgString *self) { self->~CDlgString(); }
void DlgString_Empty(CDlgString *self) { self->Empty(); }
// Overwrites the fields without freeing, so it suits fresh storage; Empty is the call for a string
// that may own a buffer.
void DlgString_Init(CDlgString *self) { self->Init(); }
CDlgString *DlgString_AssignString(CDlgString *self, const CDlgString *from) {
  // The answer is self even when no buffer could be had and the old text remains.
  return &(*self = *from);
}
CDlgString *DlgString_AssignChar(CDlgString *self, char c) { return &(*self = c); }
CDlgString *DlgString_AssignText(CDlgString *self, const char *text) { return &(*self = text); }
void DlgString_AddStringString(CDlgString *out, const CDlgString *a, const CDlgString *b) {
  // The caller must later destruct out. It must not be a or b, whose fields the construction would
  // overwrite.
  new (out) CDlgString(*a + *b);
}
void DlgString_AddStringChar(CDlgString *out, const CDlgString *a, char c) {
  new (out) CDlgString(*a + c);
}
void DlgString_AddStringText(CDlgString *out, const CDlgString *a, const char *text) {
  new (out) CDlgString(*a + text);
}
void DlgString_AddCharString(CDlgString *out, char c, const CDlgString *b) {
  new (out) CDlgString(c + *b);
}
void DlgString_AddTextString(CDlgString *out, const char *text, const CDlgString *b) {
  new (out) CDlgString(text + *b);
}
CDlgString *DlgString_AppendString(CDlgString *self, const CDlgString *more) {
  return &(*self += *more);
}
CDlgString *DlgString_AppendChar(CDlgString *self, char c) { return &(*self += c); }
CDlgString *DlgString_AppendText(CDlgString *self, const char *text) { return &(*self += text); }
INT16 DlgString_Find(const CDlgString *self, char c) { return self->Find(c); }
INT16 DlgString_ReverseFind(const CDlgString *self, char c) { return self->ReverseFind(c); }
void DlgString_MidFrom(CDlgString *out, const CDlgString *self, INT16 first) {
  // With "hello", first 2 gives "llo", and first 9 is clamped to 5 and gives an empty string.
  new (out) CDlgString(self->Mid(first));
}
void DlgString_Mid(CDlgString *out, const CDlgString *self, INT16 first, INT16 count) {
  new (out) CDlgString(self->Mid(first, count));
}
void DlgString_Left(CDlgString *out, const CDlgString *self, INT16 count) {
  new (out) CDlgString(self->Left(count));
}
void DlgString_Right(CDlgString *out, const CDlgString *self, INT16 count) {
  new (out) CDlgString(self->Right(count));
}
BOOL DlgString_LoadString(CDlgString *self, HINSTANCE module, UINT id) {
  return self->LoadString(module, id);
}
void DlgString_GetWindowText(CDlgString *self, HWND window) { self->GetWindowText(window); }
char *DlgString_GetBufferSetLength(CDlgString *self, INT16 length) {
  // The pointer is good only until the string next replaces or frees its buffer.
  return self->GetBufferSetLength(length);
}

// Dialogs: the members the page server's classes do not replace run here.
void DlgDialog_Init(CBaseDialog *self, HINSTANCE module, UINT templateId) {
  // Nothing is constructed here, unlike the strings: CBaseDialog is abstract, so self must already
  // be an object of a derived class.
  self->Init(module, templateId);
}
BOOL DlgDialog_Create(CBaseDialog *self, HWND parent) { return self->Create(parent); }
BOOL DlgDialog_DestroyWindow(CBaseDialog *self) { return self->DestroyWindow(); }
INT16 DlgDialog_DoModal(CBaseDialog *self, HWND parent) { return self->DoModal(parent); }
// Without the class name this would dispatch to the override, and an override calling here for the
// base behaviour would call itself without end.
BOOL DlgDialog_OnInitDialog(CBaseDialog *self) { return self->CBaseDialog::OnInitDialog(); }
BOOL DlgDialog_OnCommand(CBaseDialog *self, UINT id, HWND control, UINT code) {
  return self->CBaseDialog::OnCommand(id, control, code);
}
LRESULT DlgDialog_WindowProc(CBaseDialog *self, UINT message, WPARAM wParam, LPARAM lParam) {
  return self->CBaseDialog::WindowProc(message, wParam, lParam);
}
void DlgDialog_OnOK(CBaseDialog *self) { self->CBaseDialog::OnOK(); }
void DlgDialog_OnCancel(CBaseDialog *self) { self->CBaseDialog::OnCancel(); }
void DlgDialog_EnableDlgItem(CBaseDialog *self, INT16 id, BOOL enable) {
  self->EnableDlgItem(id, enable);
}
BOOL DlgDialog_IsDlgItemChecked(CBaseDialog *self, INT16 id) { return self->IsDlgItemChecked(id); }
void DlgDialog_ExchangeRadio(CBaseDialog *self, INT16 id, INT16 *index, BOOL save) {
  self->ExchangeRadio(id, index, save);
}
void DlgDialog_ExchangeCheck(CBaseDialog *self, INT16 id, INT16 *flag, BOOL save) {
  self->ExchangeCheck(id, flag, save);
}
void DlgDialog_ExchangeInt(CBaseDialog *self, INT16 id, INT16 *value, BOOL save) {
  self->ExchangeInt(id, value, save);
}
void DlgDialog_ExchangeUInt(CBaseDialog *self, INT16 id, UINT *value, BOOL save) {
  self->ExchangeUInt(id, value, save);
}
void DlgDialog_ExchangeText(CBaseDialog *self, INT16 id, CDlgString *text, BOOL save) {
  self->ExchangeText(id, text, save);
}
void DlgDialog_ExchangeListIndex(CBaseDialog *self, INT16 id, INT16 *index, BOOL save) {
  self->ExchangeListIndex(id, index, save);
}
void DlgDialog_ExchangeComboIndex(CBaseDialog *self, INT16 id, INT16 *index, BOOL save) {
  self->ExchangeComboIndex(id, index, save);
}
void DlgDialog_ExchangeComboString(CBaseDialog *self, INT16 id, CDlgString *text, BOOL save) {
  self->ExchangeComboString(id, text, save);
}
void DlgDialog_ExchangeListString(CBaseDialog *self, INT16 id, CDlgString *text, BOOL save) {
  self->ExchangeListString(id, text, save);
}

// Pages: the base class's own members, which a page's class falls back on.
void DlgPage_Init(CPropertyPageImpl *self, HINSTANCE module, UINT templateId, const char *helpTopic) {
  // Both halves are needed: this one sets the dialog's fields, the next the page's. The reference
  // count starts at 0, so the first holder must call AddRef, and helpTopic is kept as a pointer,
  // so its text must outlive the page.
  self->CBaseDialog::Init(module, templateId);
  self->Init(helpTopic);
}
// Ends the object but does not free its block, which DeleteThis does when bit 0 of its flags is
// set.
void DlgPage_Destruct(CPropertyPageImpl *self) { self->~CPropertyPageImpl(); }
HRESULT DlgPage_QueryInterface(CPropertyPageImpl *self, const IID *iid, void **out) {
  // The identifier is dereferenced before the member runs, so iid must not be null; a null out is
  // answered with E_POINTER.
  return self->CPropertyPageImpl::QueryInterface(*iid, out);
}
ULONG DlgPage_AddRef(CPropertyPageImpl *self) { return self->CPropertyPageImpl::AddRef(); }
// When the count reaches 0 the page is deleted through DeleteThis, so self must not be used after
// an answer of 0.
ULONG DlgPage_Release(CPropertyPageImpl *self) { return self->CPropertyPageImpl::Release(); }
HRESULT DlgPage_SetPageSite(CPropertyPageImpl *self, IPropertyPageSite *site) {
  // A null site releases the held one; a second site is refused with E_UNEXPECTED until that is
  // done.
  return self->CPropertyPageImpl::SetPageSite(site);
}
HRESULT DlgPage_Activate(CPropertyPageImpl *self, HWND parent, const RECT *rect, BOOL modal) {
  return self->CPropertyPageImpl::Activate(parent, rect, modal);
}
// Reads the controls into the members before the window goes, as their values could not be fetched
// afterwards.
HRESULT DlgPage_Deactivate(CPropertyPageImpl *self) { return self->CPropertyPageImpl::Deactivate(); }
HRESULT DlgPage_GetPageInfo(CPropertyPageImpl *self, PROPPAGEINFO *info) {
  // The texts are task allocator copies for the caller to free. A string-table entry "Fonts\nPick
  // a font" becomes the title "Fonts" and the description "Pick a font".
  return self->CPropertyPageImpl::GetPageInfo(info);
}
HRESULT DlgPage_SetObjects(CPropertyPageImpl *self, ULONG count, IUnknown **objects) {
  // A page holds one object at most: count 2 is E_INVALIDARG, and count 1 while one is held is
  // E_UNEXPECTED.
  return self->CPropertyPageImpl::SetObjects(count, objects);
}
HRESULT DlgPage_Show(CPropertyPageImpl *self, UINT command) { return self->CPropertyPageImpl::Show(command); }
HRESULT DlgPage_Move(CPropertyPageImpl *self, const RECT *rect) { return self->CPropertyPageImpl::Move(rect); }
// A clean page answers S_FALSE, which is also a success code, so compare with S_OK rather than
// testing for failure.
HRESULT DlgPage_IsPageDirty(CPropertyPageImpl *self) { return self->CPropertyPageImpl::IsPageDirty(); }
// Without a window the exchange is skipped and OnApply works on the values the members already
// have.
HRESULT DlgPage_Apply(CPropertyPageImpl *self) { return self->CPropertyPageImpl::Apply(); }
HRESULT DlgPage_Help(CPropertyPageImpl *self, const char *directory) {
  return self->CPropertyPageImpl::Help(directory);
}
HRESULT DlgPage_TranslateAccelerator(CPropertyPageImpl *self, MSG *message) {
  return self->CPropertyPageImpl::TranslateAccelerator(message);
}
HRESULT DlgPage_ValidatePage(CPropertyPageImpl *self, IPropertyPage *next) {
  return self->CPropertyPageImpl::ValidatePage(next);
}
HRESULT DlgPage_MeasurePage(CPropertyPageImpl *self, SIZE *size) {
  return self->CPropertyPageImpl::MeasurePage(size);
}
// The base answers FALSE, which tells the dialog manager not to set the focus itself.
BOOL DlgPage_OnInitDialog(CPropertyPageImpl *self) { return self->CPropertyPageImpl::OnInitDialog(); }
