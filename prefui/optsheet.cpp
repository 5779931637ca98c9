// optsheet.cpp: OPTSHEET's start and end, and its export list.  Starting
// the library starts its local heap, tells the frame its module and
// registers the category tree's window class for the library's instance;
// its end removes the class.
#include "optsheet/cvtree.h"
#include "optsheet/optframe.h"
#include "win16/localheap.h"
#include "win16/module.h"

// Connects the library to the module loader. The loader finds libMain and wep through the export
// table, and callers reach the frame, site and tree functions through the same table. The instance
// taken at the start serves both the dialog template and the window class, so libMain must run
// before any frame is created.
extern "C" HRESULT OptSite_QueryInterface(IPropertyPageSite *site, const IID *iid, void **out);
extern "C" ULONG OptSite_AddRef(IPropertyPageSite *site);
extern "C" ULONG OptSite_Release(IPropertyPageSite *site);
extern "C" HRESULT OptSite_OnStatusChange(IPropertyPageSite *site, DWORD flags);
extern "C" HRESULT OptSite_GetLocaleID(IPropertyPageSite *site, DWORD *locale);
extern "C" HRESULT OptSite_GetPageContainer(IPropertyPageSite *site, IUnknown **container);
extern "C" HRESULT OptSite_TranslateAccelerator(IPropertyPageSite *site, MSG *message);
extern "C" BOOL FrameDialogProc(HWND hdlg, UINT message, WPARAM wParam, LPARAM lParam);
extern "C" BOOL OptFrame_TranslateAccelerator(HWND hdlg, MSG *message);
extern "C" LRESULT TreeViewWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

namespace {

// Kept because wep is not given the instance it needs to remove the class.
HINSTANCE g_instance = 0;

INT16 libMain(HINSTANCE instance, WORD dataSegment, WORD heapSize, char *) {
  if (heapSize != 0) LocalInit(dataSegment, 0, heapSize);
  g_instance = instance;
  OptSheetSetInstance(instance);
  // Returning 0 makes the load fail, so the library does not stay loaded without its tree class.
  return CVTreeRegister(instance) != 0 ? 1 : 0;
}

INT16 wep(INT16) {
  CVTreeUnregister(g_instance);
  return 1;
}

// Brings functions of different types to the table's one pointer type; callers must use the real
// signature.
FARPROC proc(auto f) { return reinterpret_cast<FARPROC>(f); }

}  // namespace

// Rows with a null name are exported by ordinal alone. The row without name and function ends the
// table.
W16_EXPORT_TABLE = {
    {"LibMain", proc(libMain), 0},
    {"WEP", proc(wep), 0},
    {"CV_CREATEPROPERTYFRAME", proc(CV_CREATEPROPERTYFRAME), OPTSHEET_ORD_CREATEPROPERTYFRAME},
    {nullptr, proc(OptSite_TranslateAccelerator), 2},
    {nullptr, proc(OptSite_AddRef), 11},
    {nullptr, proc(FrameDialogProc), 12},
    {nullptr, proc(OptSite_GetLocaleID), 13},
    {nullptr, proc(OptSite_GetPageContainer), 14},
    {nullptr, proc(OptSite_OnStatusChange), 15},
    {nullptr, proc(OptSite_QueryInterface), 16},
    {nullptr, proc(OptSite_Release), 17},
    {nullptr, proc(OptFrame_TranslateAccelerator), 18},
    {nullptr, proc(TreeViewWndProc), 19},
    {nullptr, nullptr, 0},
};
