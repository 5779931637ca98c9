// pagesrv.cpp: the page server's object per task, its four exports and
// its registration in the registration database, the start routine and
// the export list.
#include "pagesrv.h"

#include "dlgimport.h"
#include "win16/module.h"
#include "win16/regdb.h"
#include "win16/wsprintf.h"

#include <cstring>

// One task's server object; the list is newest first.
struct PageSrvNode {
  // The number from CoGetCurrentProcess, by which PageSrvServerObject finds a task's node.
  DWORD process;
  // The list holds no reference of its own; otherwise the count could not reach 0, and the object
  // would never take itself out.
  CComDll *server;
  PageSrvNode *next;
};

namespace {

// Shared by the tasks that use this module. The CComDll constructor adds to it, DeleteThis removes
// from it, and dllCanUnloadNow tests whether it is empty.
PageSrvNode *g_tasks = nullptr;
HINSTANCE g_instance = 0;

constexpr INT16 kFileNameMax = 260;
constexpr const char kKeyFormat[] = "CLSID\\%s\\InprocServer";

void unlink(PageSrvNode *node) {
  // The walk keeps the address of the link that leads to a node, so the head and a later node are
  // unlinked by the same assignment.
  for (PageSrvNode **at = &g_tasks; *at != nullptr; at = &(*at)->next)
    if (*at == node) {
      *at = node->next;
      return;
    }
}

// The module's file name without its folder, "" when it has none.
void moduleFileName(char (&name)[kFileNameMax + 1]) {
  char path[kFileNameMax + 1];
  INT16 n = GetModuleFileName(g_instance, path, sizeof path);
  // A length of 0 or less gives an empty name, which eachClassKey answers with E_UNEXPECTED before
  // it touches the registration database.
  path[n > 0 ? n : 0] = '\0';
  const char *base = std::strrchr(path, '\\');
  std::strcpy(name, base != nullptr ? base + 1 : path);
}

// The registration key of a class id; E_OUTOFMEMORY when its text cannot
// be had.
HRESULT keyOf(const CLSID &id, char (&key)[80]) {
  char *text = nullptr;
  if (FAILED(StringFromCLSID(id, &text))) return E_OUTOFMEMORY;
  // A class id's text has 38 characters, so the key takes 6 + 38 + 13 = 57 and its zero, within
  // the 80 bytes.
  wsprintf(key, kKeyFormat, text);
  DlgFree(text);
  return S_OK;
}

HRESULT registerOne(const char *key, const char *file) {
  return RegSetValue(HKEY_CLASSES_ROOT, key, REG_SZ, file, 0) == ERROR_SUCCESS ? S_OK : E_UNEXPECTED;
}

// Deletes the key when its value names this module, whatever the case.
HRESULT unregisterOne(const char *key, const char *file) {
  LONG size = 0;
  // This first query asks only for the size, which counts the closing zero, so 1 means an empty
  // value. A missing key or an empty value counts as done, and a repeated unregistration succeeds.
  if (RegQueryValue(HKEY_CLASSES_ROOT, key, nullptr, &size) != ERROR_SUCCESS || size <= 1) return S_OK;
  auto *value = static_cast<char *>(DlgAlloc(static_cast<DWORD>(size)));
  if (value == nullptr) return E_OUTOFMEMORY;
  HRESULT result = S_OK;
  if (RegQueryValue(HKEY_CLASSES_ROOT, key, value, &size) != ERROR_SUCCESS)
    result = E_UNEXPECTED;
  else if (lstrcmpi(value, file) == 0 && RegDeleteKey(HKEY_CLASSES_ROOT, key) != ERROR_SUCCESS)
    result = E_UNEXPECTED;
  DlgFree(value);
  return result;
}

// Walks the class ids with one step, stopping at the first failure.
template <class Step>
HRESULT eachClassKey(CComDll *server, Step step) {
  char file[kFileNameMax + 1];
  moduleFileName(file);
  if (file[0] == '\0') return E_UNEXPECTED;
  const CLSID **ids = server->GetClassIDs();
  if (ids == nullptr) return E_UNEXPECTED;
  HRESULT result = S_OK;
  // The null that GetClassIDs puts last ends the walk. Keys handled before a failure stay as the
  // step left them.
  for (const CLSID **id = ids; *id != nullptr && SUCCEEDED(result); id++) {
    char key[80];
    result = keyOf(**id, key);
    if (SUCCEEDED(result)) result = step(key, file);
  }
  DlgFree(ids);
  return result;
}

// Runs a member on the task's server object.
template <class Call>
HRESULT withServer(Call call) {
  // The reference spans the call. If the server object was made just for it and nothing else took
  // hold, the Release below frees it and the list is as before.
  CComDll *server = PageSrvServerObject();
  if (server == nullptr) return E_OUTOFMEMORY;
  HRESULT result = call(server);
  server->Release();
  return result;
}

}  // namespace

CComDll::CComDll() : node_(nullptr), references_(1) {
  auto *node = static_cast<PageSrvNode *>(DlgAlloc(sizeof(PageSrvNode)));
  // Without a node the object stays unlinked; PageSrvServerObject sees that through Linked() and
  // releases it.
  if (node == nullptr) return;
  *node = PageSrvNode{CoGetCurrentProcess(), this, g_tasks};
  g_tasks = node;
  node_ = node;
}

HRESULT CComDll::QueryInterface(const IID &iid, void **out) {
  if (out == nullptr) return E_POINTER;
  if (!IsEqualGUID(iid, IID_IUnknown)) {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  *out = static_cast<IUnknown *>(this);
  AddRef();
  return S_OK;
}

ULONG CComDll::AddRef() { return ++references_; }

ULONG CComDll::Release() {
  ULONG left = --references_;
  if (left == 0) DeleteThis(1);
  return left;
}

void CComDll::DeleteThis(UINT flags) {
  // The node leaves the list before it is freed, so a later walk cannot meet it. With flag 1
  // clear, the object's own block stays for the caller to free.
  if (node_ != nullptr) {
    unlink(node_);
    DlgFree(node_);
    node_ = nullptr;
  }
  if ((flags & 1) != 0) DlgFree(this);
}

HRESULT CComDll::RegisterServer() { return eachClassKey(this, registerOne); }
HRESULT CComDll::UnregisterServer() { return eachClassKey(this, unregisterOne); }

HRESULT CPageServerDll::GetClassObject(const CLSID &id, const IID &iid, void **out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  const PrefCategoryKind *kind = PageSrvCategoryOf(id);
  if (kind == nullptr) return CLASS_E_CLASSNOTAVAILABLE;
  // The class's operator new is noexcept, so a null from it skips the constructor and reaches the
  // test below.
  auto *factory = new CCategoryFactory(*kind->id, this);
  if (factory == nullptr) return E_OUTOFMEMORY;
  // The factory starts at 0 and stands at 1 during the query. An interface it does not answer
  // leaves no other reference, so the Release frees it.
  factory->AddRef();
  HRESULT result = factory->QueryInterface(iid, out);
  factory->Release();
  return result;
}

const CLSID **CPageServerDll::GetClassIDs() {
  // One entry more than there are categories, for the closing null.
  auto **ids = static_cast<const CLSID **>(DlgAlloc(static_cast<DWORD>((kServerCategoryCount + 1) * sizeof(CLSID *))));
  if (ids == nullptr) return nullptr;
  for (size_t i = 0; i < kServerCategoryCount; i++) ids[i] = kServerCategories[i].id;
  ids[kServerCategoryCount] = nullptr;
  return ids;
}

CComDll *PageSrvServerObject() {
  DWORD process = CoGetCurrentProcess();
  for (PageSrvNode *node = g_tasks; node != nullptr; node = node->next)
    if (node->process == process) {
      // Found or new, the object comes with one reference for the caller: added here, or set to 1
      // by the constructor.
      node->server->AddRef();
      return node->server;
    }
  CComDll *server = new CPageServerDll;
  if (server != nullptr && !server->Linked()) {
    // Outside the list the server could be let go while it lives.
    server->Release();
    server = nullptr;
  }
  return server;
}

HINSTANCE PageSrvInstance() { return g_instance; }

const PrefCategoryKind *PageSrvCategoryOf(const CLSID &id) {
  for (size_t i = 0; i < kServerCategoryCount; i++)
    if (IsEqualGUID(*kServerCategories[i].id, id)) return &kServerCategories[i];
  return nullptr;
}

namespace {

HRESULT dllGetClassObject(const CLSID *id, const IID *iid, void **out) {
  if (out == nullptr || id == nullptr || iid == nullptr) return E_POINTER;
  *out = nullptr;
  // The result was cleared above, so the caller finds null there even when no server object can be
  // had.
  return withServer([&](CComDll *server) { return server->GetClassObject(*id, *iid, out); });
}

HRESULT dllCanUnloadNow() { return g_tasks == nullptr ? S_OK : S_FALSE; }

HRESULT dllRegisterServer() {
  return withServer([](CComDll *server) { return server->RegisterServer(); });
}

HRESULT dllUnregisterServer() {
  return withServer([](CComDll *server) { return server->UnregisterServer(); });
}

HRESULT comDllQueryInterface(CComDll *self, const IID *iid, void **out) {
  // The qualified name calls CComDll's own body and bypasses the virtual table, so an override in
  // a derived class is not reached through this export.
  return self->CComDll::QueryInterface(*iid, out);
}
ULONG comDllAddRef(CComDll *self) { return self->CComDll::AddRef(); }
ULONG comDllRelease(CComDll *self) { return self->CComDll::Release(); }

// The instance is stored first, since moduleFileName and PageSrvInstance depend on it. A return of
// 0 makes the load fail, which is needed when the imports are not bound, as DLGBASE's classes are
// called through their table.
INT16 libMain(HINSTANCE instance, WORD, WORD, char *) {
  g_instance = instance;
  return DlgImportsBind() ? 1 : 0;
}

// The counterpart of libMain at unload: after it, calls through the import table are no longer
// possible.
INT16 wep(INT16) {
  DlgImportsUnbind();
  return 1;
}

// The auto parameter accepts exports of differing signatures and brings them to the table's one
// pointer type; a caller has to cast back to the true signature.
FARPROC proc(auto f) { return reinterpret_cast<FARPROC>(f); }

}  // namespace

// The row of nulls closes the table, so new exports go above it.
W16_EXPORT_TABLE = {
    {"LibMain", proc(libMain), 0},
    {"WEP", proc(wep), 0},
    {"DLLGETCLASSOBJECT", proc(dllGetClassObject), 0},
    {"DLLCANUNLOADNOW", proc(dllCanUnloadNow), 0},
    {"DLLREGISTERSERVER", proc(dllRegisterServer), 0},
    {"DLLUNREGISTERSERVER", proc(dllUnregisterServer), 0},
    {"CComDll::QueryInterface", proc(comDllQueryInterface), 0},
    {"CComDll::AddRef", proc(comDllAddRef), 0},
    {"CComDll::Release", proc(comDllRelease), 0},
    {nullptr, nullptr, 0},
};
