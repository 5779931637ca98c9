// coserver.cpp: class factories from the libraries the registration
// database names, and the libraries held for them.
#include "win16/coserver.h"

#include "win16/module.h"
#include "win16/regdb.h"
#include "win16/wsprintf.h"

#include <algorithm>
#include <vector>

namespace cosrv {

// The libraries loaded for their classes, each held once.
std::vector<HINSTANCE> &held() {
  static std::vector<HINSTANCE> libraries;
  return libraries;
}

// The module name registered for the class: S_OK, REGDB_E_CLASSNOTREG
// without one, E_OUTOFMEMORY when the class's text cannot be had.
HRESULT registeredModule(const CLSID &id, char (&module)[261]) {
  char *text = nullptr;
  if (FAILED(StringFromCLSID(id, &text))) return E_OUTOFMEMORY;
  char key[80];
  wsprintf(key, "CLSID\\%s\\InprocServer", text);
  IMalloc *allocator = nullptr;
  if (SUCCEEDED(CoGetMalloc(MEMCTX_TASK, &allocator))) allocator->Free(text);
  LONG size = sizeof module;
  bool found = RegQueryValue(HKEY_CLASSES_ROOT, key, module, &size) == ERROR_SUCCESS && module[0] != '\0';
  return found ? S_OK : REGDB_E_CLASSNOTREG;
}

// Keeps one load of the library, letting a second one go.
void hold(HINSTANCE library) {
  auto &libraries = held();
  if (std::find(libraries.begin(), libraries.end(), library) != libraries.end())
    FreeLibrary(library);
  else
    libraries.push_back(library);
}

}  // namespace cosrv

HRESULT CoGetClassObject(const CLSID &id, DWORD context, void *, const IID &iid, void **out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (context != CLSCTX_INPROC_SERVER) return E_INVALIDARG;
  char module[261];
  if (HRESULT found = cosrv::registeredModule(id, module); FAILED(found)) return found;
  HINSTANCE library = LoadLibrary(module);
  if (library < HINSTANCE(32)) return CLASS_E_CLASSNOTAVAILABLE;
  auto get = reinterpret_cast<LPFNGETCLASSOBJECT>(GetProcAddress(library, "DLLGETCLASSOBJECT"));
  if (get == nullptr) {
    FreeLibrary(library);
    return CLASS_E_CLASSNOTAVAILABLE;
  }
  cosrv::hold(library);
  return get(&id, &iid, out);
}

void CoFreeUnusedLibraries() {
  auto &libraries = cosrv::held();
  for (auto at = libraries.begin(); at != libraries.end();) {
    auto canUnload = reinterpret_cast<LPFNCANUNLOADNOW>(GetProcAddress(*at, "DLLCANUNLOADNOW"));
    if (canUnload == nullptr || canUnload() == S_OK) {
      FreeLibrary(*at);
      at = libraries.erase(at);
    } else {
      ++at;
    }
  }
}

DWORD w16h_ComServerLibraries() { return static_cast<DWORD>(cosrv::held().size()); }
