// prlink.cpp: the library list, loading and unloading, symbol lookups in
// static tables and module exports, and the library path.
#include "basert16/prlink.h"

#include <cerrno>
#include <cstring>
#include <strings.h>

#include "basert16/prmon.h"
#include "basert16/prprf.h"
#include "prkernel.h"
#include "win16/module.h"
#include "printernal.h"

using namespace prk;

namespace {

// Keeps a linked list of library records, newest first, each with a reference count, a module
// handle (0 for none) and an optional static symbol table. Loading or finding a library raises the
// count of a matching record, and a load without a match adds one; unloading lowers the count and
// frees module and record at zero. List operations hold one monitor, made on first use together
// with the executable's record. _PR_ShutdownLinker drops both, and a later operation starts
// afresh. The library path is a separate string.
constexpr size_t kErrorTextSize = 128;
constexpr HINSTANCE kFirstModuleHandle = 32;  // smaller results of LoadLibrary are errors
const char kDefaultPath[] = ".;\\lib";

PRMonitor *g_lock = nullptr;  // "linker-lock"
PRLibrary *g_libraries = nullptr;
PRLibrary *g_executable = nullptr;
bool g_started = false;
char *g_errorText = nullptr;  // one buffer for the whole library
char *g_path = nullptr;

// Points the current thread's error text at "error N".
void setErrorText() {
  // Read first, because the allocation and formatting below may change errno.
  int error = errno;
  if (g_errorText == nullptr) g_errorText = static_cast<char *>(alloc(kErrorTextSize));
  if (g_errorText != nullptr) PR_snprintf(g_errorText, kErrorTextSize, "error %d", error);
  if (PRThread *me = PR_CurrentThread()) me->errorText = g_errorText;
}

const char *baseName(const char *name) {
  const char *slash = std::strrchr(name, '\\');
  return slash != nullptr ? slash + 1 : name;
}

PRLibrary *newRecord(const char *name, HINSTANCE module, const PRStaticSymbol *table) {
  auto *lib = static_cast<PRLibrary *>(allocZeroed(sizeof(PRLibrary)));
  if (lib == nullptr) return nullptr;
  lib->name = rt_strdup(name);
  if (lib->name == nullptr) {
    release(lib);
    return nullptr;
  }
  lib->refCount = 1;
  lib->module = module;
  lib->staticTable = table;
  // Pushing at the head makes PR_FindSymbolAndLibrary search the latest library first.
  lib->next = g_libraries;
  g_libraries = lib;
  return lib;
}

void start() {
  if (g_started) return;
  if (g_lock == nullptr) g_lock = PR_NewNamedMonitor("linker-lock");
  PR_EnterMonitor(g_lock);
  if (g_libraries == nullptr) g_executable = newRecord("Executable", 0, nullptr);
  g_started = true;
  PR_ExitMonitor(g_lock);
}

// The first record whose base name matches, its count raised.
PRLibrary *match(const char *name) {
  const char *base = baseName(name);
  for (PRLibrary *lib = g_libraries; lib != nullptr; lib = lib->next) {
    if (strcasecmp(baseName(lib->name), base) == 0) {
      ++lib->refCount;
      return lib;
    }
  }
  return nullptr;
}

// Returns the pointer that leads to the record, so unload can unlink the head or a middle record
// alike. The argument is only compared, not read, so a pointer that isn't in the list gives null.
PRLibrary **linkOf(PRLibrary *library) {
  for (PRLibrary **link = &g_libraries; *link != nullptr; link = &(*link)->next)
    if (*link == library) return link;
  return nullptr;
}

intn unload(PRLibrary *library) {
  PRLibrary **link = linkOf(library);
  if (link == nullptr) {
    setErrorText();
    return -1;
  }
  // With a count of 3, the first two calls stop here and the third frees the module and the
  // record.
  if (--library->refCount > 0) return 0;
  if (library->module != 0) FreeLibrary(library->module);
  *link = library->next;
  if (library == g_executable) g_executable = nullptr;
  release(library->name);
  release(library);
  return 0;
}

void *findIn(const char *name, PRLibrary *library) {
  if (name == nullptr || library == nullptr) return nullptr;
  // The table ends at a row with a null name. Its names are case-sensitive and win over the
  // module's exports.
  for (const PRStaticSymbol *row = library->staticTable; row != nullptr && row->name != nullptr; ++row)
    if (std::strcmp(row->name, name) == 0) return row->address;
  return reinterpret_cast<void *>(GetProcAddress(library->module, name));
}

// Holds "linker-lock" for one operation, after the start.
struct Locked {
  Locked() {
    // Must come before the enter, since start makes the monitor.
    start();
    PR_EnterMonitor(g_lock);
  }
  ~Locked() { PR_ExitMonitor(g_lock); }
};

}  // namespace

PRLibrary *PR_LoadLibrary(const char *name) {
  if (name == nullptr) return nullptr;
  Locked hold;
  if (PRLibrary *lib = match(name)) return lib;
  HINSTANCE module = LoadLibrary(name);
  if (module < kFirstModuleHandle) {
    setErrorText();
    return nullptr;
  }
  PRLibrary *lib = newRecord(name, module, nullptr);
  if (lib == nullptr) {
    // No record owns the module now, so its handle is given back here.
    FreeLibrary(module);
    setErrorText();
    return nullptr;
  }
  // A module may export a function that supplies its static table; without one, lookups use its
  // exports alone.
  if (auto table = reinterpret_cast<PRStaticTableProc>(GetProcAddress(module, "NODL_TABLE")))
    lib->staticTable = table();
  return lib;
}

PRLibrary *PR_FindLibrary(const char *name) {
  if (name == nullptr) return nullptr;
  // A hit raises the count, so it needs its own PR_UnloadLibrary.
  Locked hold;
  return match(name);
}

intn PR_UnloadLibrary(PRLibrary *library) {
  if (library == nullptr) return 0;
  Locked hold;
  return unload(library);
}

void *PR_FindSymbol(const char *name, PRLibrary *library) {
  Locked hold;
  void *address = findIn(name, library);
  if (address == nullptr) setErrorText();
  return address;
}

void *PR_FindSymbolAndLibrary(const char *name, PRLibrary **library) {
  Locked hold;
  for (PRLibrary *lib = g_libraries; lib != nullptr; lib = lib->next) {
    // Clears the text left by a miss in an earlier record, so a successful search ends with no
    // error text.
    if (PRThread *me = PR_CurrentThread()) me->errorText = nullptr;
    void *address = findIn(name, lib);
    if (address == nullptr) {
      setErrorText();
      continue;
    }
    ++lib->refCount;
    if (library != nullptr) *library = lib;
    return address;
  }
  return nullptr;
}

PRLibrary *PR_LoadStaticLibrary(const char *name, const PRStaticSymbol *table) {
  if (name == nullptr) return nullptr;
  Locked hold;
  if (PRLibrary *lib = match(name)) {
    // A record already listed keeps its module and takes the new table in place of its old one.
    lib->staticTable = table;
    return lib;
  }
  return newRecord(name, 0, table);
}

void PR_SetLibraryPath(const char *path) {
  // Copied before the release, so the caller may pass the pointer PR_GetLibraryPath returned. A
  // null path makes the next PR_GetLibraryPath read the environment again.
  char *copy = path != nullptr ? rt_strdup(path) : nullptr;
  release(g_path);
  g_path = copy;
}

const char *PR_GetLibraryPath(void) {
  if (g_path == nullptr) {
    const char *env = rt_getenv("LD_LIBRARY_PATH");
    g_path = rt_strdup(env != nullptr ? env : kDefaultPath);
  }
  return g_path;
}

char *PR_GetLibName(const char *directory, const char *name) {
  return PR_smprintf("%s\\%s.dll", directory, name);
}

void _PR_ShutdownLinker(void) {
  if (!g_started) return;
  PR_EnterMonitor(g_lock);
  while (g_libraries != nullptr) {
    // Drops outstanding loads, so the single unload below removes the record whatever its count.
    if (g_libraries->refCount > 1) g_libraries->refCount = 1;
    unload(g_libraries);
  }
  g_started = false;
  PR_ExitMonitor(g_lock);
  PR_DestroyMonitor(g_lock);
  g_lock = nullptr;
}
