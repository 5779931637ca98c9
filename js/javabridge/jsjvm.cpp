// jsjvm.cpp: the table of the VM's exports, filled from the VM's library
// (see jsjvm.h).
#include "javabridge/jsjvm.h"

#include "basert16/prlink.h"

JSJVMExports jsj_vm;

namespace {

// The VM's library, held for the bridge's life once its exports are
// found.
PRLibrary *g_library = nullptr;

// Each export by its name in the system's form (a leading underscore).
const char *findAll(PRLibrary *library, JSJVMExports *found) {
#define JSJ_VM_FIND(name)                                                              \
  found->name = reinterpret_cast<decltype(found->name)>(PR_FindSymbol("_" #name, library)); \
  if (found->name == nullptr) return #name;
  JSJ_VM_EXPORTS(JSJ_VM_FIND)
#undef JSJ_VM_FIND
  return nullptr;
}

}  // namespace

const char *jsj_FindVMExports() {
  if (g_library != nullptr) return nullptr;
  PRLibrary *library = PR_FindLibrary(JAVA_VM_LIBRARY);
  if (library == nullptr) return JAVA_VM_LIBRARY;
  JSJVMExports found{};
  if (const char *missing = findAll(library, &found)) return missing;
  jsj_vm = found;
  g_library = library;
  return nullptr;
}

bool jsj_VMLoaded() { return jsj_FindVMExports() == nullptr; }
