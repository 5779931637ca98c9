// dlgimport.cpp: DLGBASE's classes in the page server, each member a call
// through the table of DLGBASE's exports resolved by ordinal.  The table's
// rows are the rows of DLGBASE's own export list, so a function whose
// form differs from its row does not compile on either side.
#include "dlgimport.h"

#include "dlgbase/dlgbase.h"
#include "dlgbase/proppage.h"
#include "win16/module.h"
#include "win16/window.h"

namespace {

// Lets page code use DLGBASE's classes as if they were linked in. DlgImportsBind loads the library
// and fills one table of typed function pointers by ordinal; from then on each member passes its
// object and arguments through the matching slot. DlgImportsUnbind clears the table and lets the
// library go. Binding must therefore succeed before any of these members is called, and that
// includes constructors and destructors of strings with static lifetime. Objects are passed by
// address, so both sides must agree on their layout.
struct DlgImports {
#define DLG_EXPORT(ordinal, function, result, parameters) result(*function) parameters;
#include "dlgbase/dlgexports.tbl"
#undef DLG_EXPORT
};

// Zeroed at the start and after DlgImportsUnbind; a call through an empty slot would jump to a
// null pointer.
DlgImports g_dlg;
// The reference that LoadLibrary gave, or 0 while nothing is bound.
HINSTANCE g_dlgbase = 0;

// F is deduced from the slot, so the address gets the exact function type from the table row. A
// missing ordinal leaves the slot null and returns false.
template <class F>
bool resolve(F *&slot, WORD ordinal) {
  slot = reinterpret_cast<F *>(GetProcAddress(g_dlgbase, MAKEINTRESOURCE(ordinal)));
  return slot != nullptr;
}

}  // namespace

// Picks the slot by name from g_dlg. The qualification matters where a wrapper has its slot's
// name: inside DlgFree, DLG(DlgFree) is the imported function and not a call to itself.
#define DLG(function) g_dlg.function

// All or nothing: if one ordinal is missing, the library is released, the table is cleared and the
// result is FALSE. Each successful call takes one module reference, which one DlgImportsUnbind
// gives back.
BOOL DlgImportsBind() {
  HINSTANCE module = LoadLibrary("DLGBASE");
  // LoadLibrary reports failure with values below 32, not just with 0, and these must not be kept
  // as a handle.
  if (module < HINSTANCE(32)) return FALSE;
  g_dlgbase = module;
  bool all = true;
// The same row list that declared the slots now fills them, so the two cannot drift apart. resolve
// stands to the left of &&, so it runs for every row even after one has failed.
#define DLG_EXPORT(ordinal, function, result, parameters) all = resolve(g_dlg.function, ordinal) && all;
#include "dlgbase/dlgexports.tbl"
#undef DLG_EXPORT
  if (!all) DlgImportsUnbind();
  return all ? TRUE : FALSE;
}

// May be called when nothing is bound: the handle is tested and reset. The table is cleared
// because its addresses point into code that may be unloaded now.
void DlgImportsUnbind() {
  if (g_dlgbase != 0) FreeLibrary(g_dlgbase);
  g_dlgbase = 0;
  g_dlg = {};
}

// Blocks and buttons.
void *DlgAlloc(DWORD size) { return DLG(DlgAlloc)(size); }
// Blocks from DlgAlloc have to come back here, since DLGBASE does both the allocating and the
// freeing.
void DlgFree(void *block) { DLG(DlgFree)(block); }
void DrawColorButton(const DRAWITEMSTRUCT *record, HBRUSH brush) { DLG(DrawColorButton)(record, brush); }
void DrawBitmapButton(const DRAWITEMSTRUCT *record, HBITMAP bitmap, HDC memory) {
  DLG(DrawBitmapButton)(record, bitmap, memory);
}
void SizeButtonToBitmap(HWND button, HBITMAP bitmap) { DLG(SizeButtonToBitmap)(button, bitmap); }
HBITMAP LoadButtonBitmap(HINSTANCE module, UINT id) { return DLG(LoadButtonBitmap)(module, id); }

// Strings.  A string result is built by DLGBASE over an empty string,
// which owns no buffer.
CDlgString::CDlgString(const CDlgString &other) { DLG(DlgString_CopyConstruct)(this, &other); }
CDlgString::CDlgString(const char *text) { DLG(DlgString_TextConstruct)(this, text); }
CDlgString::~CDlgString() { DLG(DlgString_Destruct)(this); }
void CDlgString::Init() { DLG(DlgString_Init)(this); }
void CDlgString::Empty() { DLG(DlgString_Empty)(this); }
// DLGBASE returns a pointer to the string, which is turned back into the reference that C++
// assignment yields; the other assigning and appending operators do the same.
CDlgString &CDlgString::operator=(const CDlgString &other) { return *DLG(DlgString_AssignString)(this, &other); }
CDlgString &CDlgString::operator=(char c) { return *DLG(DlgString_AssignChar)(this, c); }
CDlgString &CDlgString::operator=(const char *text) { return *DLG(DlgString_AssignText)(this, text); }
CDlgString &CDlgString::operator+=(const CDlgString &other) { return *DLG(DlgString_AppendString)(this, &other); }
CDlgString &CDlgString::operator+=(char c) { return *DLG(DlgString_AppendChar)(this, c); }
CDlgString &CDlgString::operator+=(const char *text) { return *DLG(DlgString_AppendText)(this, text); }

// The result crosses the library border through a pointer as the first argument rather than as a
// returned class object, so it does not depend on how a compiler returns objects. The other
// operators and the substring members follow this pattern.
CDlgString operator+(const CDlgString &a, const CDlgString &b) {
  CDlgString out;
  DLG(DlgString_AddStringString)(&out, &a, &b);
  return out;
}
CDlgString operator+(const CDlgString &a, char c) {
  CDlgString out;
  DLG(DlgString_AddStringChar)(&out, &a, c);
  return out;
}
CDlgString operator+(const CDlgString &a, const char *text) {
  CDlgString out;
  DLG(DlgString_AddStringText)(&out, &a, text);
  return out;
}
// The operands keep their order: out comes first, then the left and the right side. Swapping them
// would call for a different slot, DlgString_AddStringChar.
CDlgString operator+(char c, const CDlgString &b) {
  CDlgString out;
  DLG(DlgString_AddCharString)(&out, c, &b);
  return out;
}
CDlgString operator+(const char *text, const CDlgString &b) {
  CDlgString out;
  DLG(DlgString_AddTextString)(&out, text, &b);
  return out;
}

INT16 CDlgString::Find(char c) const { return DLG(DlgString_Find)(this, c); }
INT16 CDlgString::ReverseFind(char c) const { return DLG(DlgString_ReverseFind)(this, c); }
// The form without a count has a slot of its own, so no default count is made up on this side.
CDlgString CDlgString::Mid(INT16 first) const {
  CDlgString out;
  DLG(DlgString_MidFrom)(&out, this, first);
  return out;
}
CDlgString CDlgString::Mid(INT16 first, INT16 count) const {
  CDlgString out;
  DLG(DlgString_Mid)(&out, this, first, count);
  return out;
}
CDlgString CDlgString::Left(INT16 count) const {
  CDlgString out;
  DLG(DlgString_Left)(&out, this, count);
  return out;
}
CDlgString CDlgString::Right(INT16 count) const {
  CDlgString out;
  DLG(DlgString_Right)(&out, this, count);
  return out;
}
BOOL CDlgString::LoadString(HINSTANCE module, UINT id) { return DLG(DlgString_LoadString)(this, module, id); }
void CDlgString::GetWindowText(HWND window) { DLG(DlgString_GetWindowText)(this, window); }
char *CDlgString::GetBufferSetLength(INT16 length) { return DLG(DlgString_GetBufferSetLength)(this, length); }

// Dialogs.
void CBaseDialog::Init(HINSTANCE module, UINT templateId) { DLG(DlgDialog_Init)(this, module, templateId); }
// The call goes straight to DLGBASE's function and not through the object's virtual table, so an
// override in a derived class can call this base version without coming back to itself.
BOOL CBaseDialog::OnInitDialog() { return DLG(DlgDialog_OnInitDialog)(this); }
BOOL CBaseDialog::OnCommand(UINT id, HWND control, UINT code) {
  return DLG(DlgDialog_OnCommand)(this, id, control, code);
}
void CBaseDialog::OnOK() { DLG(DlgDialog_OnOK)(this); }
void CBaseDialog::OnCancel() { DLG(DlgDialog_OnCancel)(this); }
LRESULT CBaseDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return DLG(DlgDialog_WindowProc)(this, message, wParam, lParam);
}
BOOL CBaseDialog::Create(HWND parent) { return DLG(DlgDialog_Create)(this, parent); }
INT16 CBaseDialog::DoModal(HWND parent) { return DLG(DlgDialog_DoModal)(this, parent); }
BOOL CBaseDialog::DestroyWindow() { return DLG(DlgDialog_DestroyWindow)(this); }
void CBaseDialog::EnableDlgItem(INT16 id, BOOL enable) { DLG(DlgDialog_EnableDlgItem)(this, id, enable); }
BOOL CBaseDialog::IsDlgItemChecked(INT16 id) { return DLG(DlgDialog_IsDlgItemChecked)(this, id); }
// The Exchange members share one shape: a control id, the address of the variable and the save
// flag, which is passed on unchanged. The variable's type must match the member, because DLGBASE
// works through the pointer.
void CBaseDialog::ExchangeRadio(INT16 id, INT16 *index, BOOL save) { DLG(DlgDialog_ExchangeRadio)(this, id, index, save); }
void CBaseDialog::ExchangeCheck(INT16 id, INT16 *flag, BOOL save) { DLG(DlgDialog_ExchangeCheck)(this, id, flag, save); }
void CBaseDialog::ExchangeInt(INT16 id, INT16 *value, BOOL save) { DLG(DlgDialog_ExchangeInt)(this, id, value, save); }
void CBaseDialog::ExchangeUInt(INT16 id, UINT *value, BOOL save) { DLG(DlgDialog_ExchangeUInt)(this, id, value, save); }
void CBaseDialog::ExchangeText(INT16 id, CDlgString *text, BOOL save) { DLG(DlgDialog_ExchangeText)(this, id, text, save); }
void CBaseDialog::ExchangeListIndex(INT16 id, INT16 *index, BOOL save) {
  DLG(DlgDialog_ExchangeListIndex)(this, id, index, save);
}
void CBaseDialog::ExchangeComboIndex(INT16 id, INT16 *index, BOOL save) {
  DLG(DlgDialog_ExchangeComboIndex)(this, id, index, save);
}
void CBaseDialog::ExchangeComboString(INT16 id, CDlgString *text, BOOL save) {
  DLG(DlgDialog_ExchangeComboString)(this, id, text, save);
}
void CBaseDialog::ExchangeListString(INT16 id, CDlgString *text, BOOL save) {
  DLG(DlgDialog_ExchangeListString)(this, id, text, save);
}

// Pages.  The base's constructor body sets the dialog part again, to the
// values it already holds.
void CPropertyPageImpl::Init(const char *helpTopic) { DLG(DlgPage_Init)(this, module_, templateId_, helpTopic); }
// The interface id is a reference in C++ but crosses the border as a pointer.
HRESULT CPropertyPageImpl::QueryInterface(const IID &iid, void **out) { return DLG(DlgPage_QueryInterface)(this, &iid, out); }
ULONG CPropertyPageImpl::AddRef() { return DLG(DlgPage_AddRef)(this); }
// The count is kept on DLGBASE's side; after the last release the page must not be used.
ULONG CPropertyPageImpl::Release() { return DLG(DlgPage_Release)(this); }
HRESULT CPropertyPageImpl::SetPageSite(IPropertyPageSite *site) { return DLG(DlgPage_SetPageSite)(this, site); }
HRESULT CPropertyPageImpl::Activate(HWND parent, const RECT *rect, BOOL modal) {
  return DLG(DlgPage_Activate)(this, parent, rect, modal);
}
HRESULT CPropertyPageImpl::Deactivate() { return DLG(DlgPage_Deactivate)(this); }
HRESULT CPropertyPageImpl::GetPageInfo(PROPPAGEINFO *info) { return DLG(DlgPage_GetPageInfo)(this, info); }
HRESULT CPropertyPageImpl::SetObjects(ULONG count, IUnknown **objects) { return DLG(DlgPage_SetObjects)(this, count, objects); }
HRESULT CPropertyPageImpl::Show(UINT command) { return DLG(DlgPage_Show)(this, command); }
HRESULT CPropertyPageImpl::Move(const RECT *rect) { return DLG(DlgPage_Move)(this, rect); }
HRESULT CPropertyPageImpl::IsPageDirty() { return DLG(DlgPage_IsPageDirty)(this); }
HRESULT CPropertyPageImpl::Apply() { return DLG(DlgPage_Apply)(this); }
HRESULT CPropertyPageImpl::Help(const char *directory) { return DLG(DlgPage_Help)(this, directory); }
HRESULT CPropertyPageImpl::TranslateAccelerator(MSG *message) { return DLG(DlgPage_TranslateAccelerator)(this, message); }
HRESULT CPropertyPageImpl::ValidatePage(IPropertyPage *next) { return DLG(DlgPage_ValidatePage)(this, next); }
HRESULT CPropertyPageImpl::MeasurePage(SIZE *size) { return DLG(DlgPage_MeasurePage)(this, size); }
BOOL CPropertyPageImpl::OnInitDialog() { return DLG(DlgPage_OnInitDialog)(this); }
// Runs DLGBASE's destructor and then frees the memory only if bit 0 of flags is set: 1 destroys
// and frees, 0 just destroys, for an object whose storage belongs to someone else. A freed page
// must have come from DlgAlloc.
void CPropertyPageImpl::DeleteThis(UINT flags) {
  DLG(DlgPage_Destruct)(this);
  if ((flags & 1) != 0) DlgFree(this);
}
