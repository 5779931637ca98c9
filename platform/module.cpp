// module.cpp: LoadLibrary and friends over the project's shared libraries
// and in-process export tables, the stand-in's own modules, ordinals and
// module file names.
#include "w16kernel.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The project's own modules: the only files LoadLibrary ever opens.  A
// prefix maps an underscore export name to the C symbol behind it when the
// module renames its C-library-named functions.
struct OwnModule {
  const char *name;
  const char *symbolPrefix;
};
// The rows of kind "library" of cmake/components.tbl.
constexpr OwnModule kOwnModules[] = {
#include "win16/cv_modules.inc"
};

constexpr size_t kNameMax = 32;
constexpr size_t kMaxModules = 64;
constexpr size_t kMaxRegistrations = 32;
constexpr HINSTANCE kFirstHandle = 0x0100;
constexpr HINSTANCE kHandleStep = 0x0008;

using LibMainProc = INT16 (*)(HINSTANCE, WORD, WORD, char *);
using WepProc = INT16 (*)(INT16);

struct Registration {
  char name[kNameMax];  // empty: slot free
  const W16Export *exports;
};

struct Module {
  char name[kNameMax];       // normalised base name; empty: slot free
  WORD usage;
  void *library;             // dlopen handle, or null for an in-process table
  const W16Export *exports;  // in-process exports
  const char *symbolPrefix;
};

Registration g_registrations[kMaxRegistrations];
Module g_modules[kMaxModules];
const W16Export *g_programExports = nullptr;

// The stand-in's own in-process modules.
struct BuiltIn {
  const char *name;
  const W16Export *exports;
};
const BuiltIn kBuiltIns[] = {{"ver", w16kernel::verExports}, {"toolhelp", w16kernel::toolhelpExports}};

const char kDefaultFolder[] = "C:\\CORVANE";
constexpr size_t kFolderMax = 200;
char g_programFolder[kFolderMax + 1] = "C:\\CORVANE";
// The program's module name, for module 0's file name.
char g_programName[kNameMax] = "CORVANE";

// The module name inside a DOS file name: after the last '\', '/' or ':',
// without a ".dll" extension, in lower case.  False when what is left is
// empty, too long or more than letters, digits, '_' and '-'.
bool baseName(const char *given, char out[kNameMax]) {
  if (given == nullptr) return false;
  const char *start = given;
  for (const char *p = given; *p != '\0'; p++)
    if (*p == '\\' || *p == '/' || *p == ':') start = p + 1;
  size_t length = std::strlen(start);
  if (length > 4 && strcasecmp(start + length - 4, ".dll") == 0) length -= 4;
  if (length == 0 || length >= kNameMax) return false;
  for (size_t i = 0; i < length; i++) {
    auto c = static_cast<unsigned char>(start[i]);
    if (!std::isalnum(c) && c != '_' && c != '-') return false;
    out[i] = static_cast<char>(std::tolower(c));
  }
  out[length] = '\0';
  return true;
}

const OwnModule *ownModule(const char *name) {
  for (const OwnModule &m : kOwnModules)
    if (std::strcmp(m.name, name) == 0) return &m;
  return nullptr;
}

Registration *registration(const char *name) {
  for (Registration &r : g_registrations)
    if (r.name[0] != '\0' && std::strcmp(r.name, name) == 0) return &r;
  return nullptr;
}

// The exports a module of that name loads with when it is not a library:
// its registration's, else a built-in module's; null for neither.
const W16Export *inProcessExports(const char *name) {
  if (Registration *r = registration(name)) return r->exports;
  for (const BuiltIn &b : kBuiltIns)
    if (std::strcmp(b.name, name) == 0) return b.exports;
  return nullptr;
}

HINSTANCE handleOf(const Module &m) {
  return static_cast<HINSTANCE>(kFirstHandle + (&m - g_modules) * kHandleStep);
}

Module *moduleOf(HINSTANCE h) {
  if (h < kFirstHandle || (h - kFirstHandle) % kHandleStep != 0) return nullptr;
  size_t index = (h - kFirstHandle) / kHandleStep;
  if (index >= kMaxModules || g_modules[index].name[0] == '\0') return nullptr;
  return &g_modules[index];
}

Module *loaded(const char *name) {
  for (Module &m : g_modules)
    if (m.name[0] != '\0' && std::strcmp(m.name, name) == 0) return &m;
  return nullptr;
}

Module *freeSlot() {
  for (Module &m : g_modules)
    if (m.name[0] == '\0') return &m;
  return nullptr;
}

std::string libraryPath(const char *name) {
  return w16kernel::besideProgram(std::string("lib") + name + ".so");
}

// A symbol of `library` defined by that object itself, not by one of the
// libraries it depends on.
void *ownSymbol(void *library, const char *symbol) {
  void *address = dlsym(library, symbol);
  if (address == nullptr) return nullptr;
  struct link_map *mine = nullptr, *owner = nullptr;
  Dl_info info;
  if (dlinfo(library, RTLD_DI_LINKMAP, &mine) != 0 ||
      dladdr1(address, &info, reinterpret_cast<void **>(&owner), RTLD_DL_LINKMAP) == 0)
    return nullptr;
  return owner == mine ? address : nullptr;
}

bool endOfTable(const W16Export &e) { return e.name == nullptr && e.ordinal == 0; }

FARPROC tableSymbol(const W16Export *exports, const char *symbol) {
  for (const W16Export *e = exports; e != nullptr && !endOfTable(*e); e++)
    if (e->name != nullptr && std::strcmp(e->name, symbol) == 0) return e->function;
  return nullptr;
}

FARPROC tableOrdinal(const W16Export *exports, WORD ordinal) {
  for (const W16Export *e = exports; e != nullptr && !endOfTable(*e); e++)
    if (e->ordinal == ordinal) return e->function;
  return nullptr;
}

// A library's export list (W16_EXPORT_TABLE), or null.
const W16Export *libraryList(void *library) {
  using ListFunction = const W16Export *(*)(void);
  auto list = reinterpret_cast<ListFunction>(ownSymbol(library, "w16_ExportList"));
  return list != nullptr ? list() : nullptr;
}

FARPROC moduleSymbol(const Module &m, const char *symbol) {
  if (m.library == nullptr) return tableSymbol(m.exports, symbol);
  if (FARPROC f = tableSymbol(libraryList(m.library), symbol)) return f;
  return reinterpret_cast<FARPROC>(ownSymbol(m.library, symbol));
}

FARPROC moduleOrdinal(const Module &m, WORD ordinal) {
  return tableOrdinal(m.library != nullptr ? libraryList(m.library) : m.exports, ordinal);
}

FARPROC programSymbol(const char *symbol) {
  if (FARPROC f = tableSymbol(g_programExports, symbol)) return f;
  void *program = dlopen(nullptr, RTLD_NOW);
  FARPROC f = reinterpret_cast<FARPROC>(ownSymbol(program, symbol));
  dlclose(program);
  return f;
}

// The ordinal an export name asks for ("#n" or MAKEINTRESOURCE(n)); 0 for a
// name, -1 for an ordinal that cannot be (0, or not a number up to 65535).
long ordinalOf(const char *name) {
  uintptr_t value = reinterpret_cast<uintptr_t>(name);
  if (value <= 0xFFFF) return value != 0 ? static_cast<long>(value) : -1;
  if (name[0] != '#') return 0;
  char *end = nullptr;
  long n = std::isdigit(static_cast<unsigned char>(name[1])) ? std::strtol(name + 1, &end, 10) : 0;
  return end != nullptr && *end == '\0' && n >= 1 && n <= 0xFFFF ? n : -1;
}

// A module's file name: the program's folder and the module's name.
std::string fileName(const char *module, const char *extension) {
  std::string name = std::string(g_programFolder) + "\\" + module + extension;
  for (char &c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

void release(Module &m) {
  if (m.library != nullptr) dlclose(m.library);
  m = {};
}

// Fills a free slot for a module just opened (library) or registered
// (exports) and runs its LibMain; the handle, or an error number.
HINSTANCE enter(Module *slot, const char *name, void *library, const W16Export *exports,
                const char *prefix) {
  std::strcpy(slot->name, name);
  slot->usage = 1;
  slot->library = library;
  slot->exports = exports;
  slot->symbolPrefix = prefix;
  HINSTANCE h = handleOf(*slot);
  auto libMain = reinterpret_cast<LibMainProc>(moduleSymbol(*slot, "LibMain"));
  if (libMain != nullptr && libMain(h, 0, 0, const_cast<char *>("")) == 0) {
    release(*slot);
    return W16_LOAD_INIT_FAILED;
  }
  return h;
}

// Opens one of our library files; may run the library's constructors, which
// can attach the module themselves (w16_AttachLinkedModule).
HINSTANCE openOwn(const char *name, const OwnModule &own) {
  std::string path = libraryPath(name);
  void *library = path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    bool exists = !path.empty() && access(path.c_str(), F_OK) == 0;
    errno = exists ? ENOEXEC : ENOENT;
    return exists ? W16_LOAD_INVALID_MODULE : W16_LOAD_FILE_NOT_FOUND;
  }
  if (Module *attached = loaded(name)) {
    // Its constructor attached it; that entry stands for this load.
    dlclose(library);
    return handleOf(*attached);
  }
  Module *slot = freeSlot();
  if (slot == nullptr) {
    dlclose(library);
    return W16_LOAD_OUT_OF_MEMORY;
  }
  return enter(slot, name, library, nullptr, own.symbolPrefix);
}

}  // namespace

HINSTANCE LoadLibrary(const char *given) {
  char name[kNameMax];
  if (!baseName(given, name)) {
    errno = ENOENT;
    return W16_LOAD_FILE_NOT_FOUND;
  }
  if (Module *m = loaded(name)) {
    m->usage++;
    return handleOf(*m);
  }
  if (const W16Export *exports = inProcessExports(name)) {
    Module *slot = freeSlot();
    return slot == nullptr ? W16_LOAD_OUT_OF_MEMORY : enter(slot, name, nullptr, exports, nullptr);
  }
  if (const OwnModule *own = ownModule(name)) return openOwn(name, *own);
  errno = ENOENT;
  return W16_LOAD_FILE_NOT_FOUND;
}

void FreeLibrary(HINSTANCE h) {
  Module *m = moduleOf(h);
  if (m == nullptr || --m->usage > 0) return;
  if (auto wep = reinterpret_cast<WepProc>(moduleSymbol(*m, "WEP"))) wep(WEP_FREE_DLL);
  release(*m);
}

FARPROC GetProcAddress(HINSTANCE h, const char *name) {
  if (long ordinal = ordinalOf(name); ordinal != 0) {
    if (ordinal < 0) return nullptr;
    if (h == 0) return tableOrdinal(g_programExports, static_cast<WORD>(ordinal));
    Module *m = moduleOf(h);
    return m != nullptr ? moduleOrdinal(*m, static_cast<WORD>(ordinal)) : nullptr;
  }
  bool underscore = name[0] == '_';
  const char *symbol = underscore ? name + 1 : name;
  if (*symbol == '\0') return nullptr;
  if (h == 0) return programSymbol(symbol);
  Module *m = moduleOf(h);
  if (m == nullptr) return nullptr;
  if (underscore && m->symbolPrefix != nullptr) {
    std::string renamed = std::string(m->symbolPrefix) + symbol;
    if (FARPROC f = moduleSymbol(*m, renamed.c_str())) return f;
  }
  return moduleSymbol(*m, symbol);
}

HMODULE GetModuleHandle(const char *given) {
  char name[kNameMax];
  if (!baseName(given, name)) return 0;
  Module *m = loaded(name);
  return m != nullptr ? handleOf(*m) : 0;
}

INT16 GetModuleUsage(HINSTANCE h) {
  Module *m = moduleOf(h);
  return m != nullptr ? static_cast<INT16>(m->usage) : 0;
}

BOOL w16_RegisterModule(const char *given, const W16Export *exports) {
  char name[kNameMax];
  if (exports == nullptr || !baseName(given, name) || registration(name) != nullptr ||
      loaded(name) != nullptr)
    return FALSE;
  for (Registration &r : g_registrations) {
    if (r.name[0] != '\0') continue;
    std::strcpy(r.name, name);
    r.exports = exports;
    return TRUE;
  }
  return FALSE;
}

BOOL w16_UnregisterModule(const char *given) {
  char name[kNameMax];
  if (!baseName(given, name)) return FALSE;
  Registration *r = registration(name);
  if (r == nullptr || loaded(name) != nullptr) return FALSE;
  *r = {};
  return TRUE;
}

void w16_SetProgramExports(const W16Export *exports) { g_programExports = exports; }

HINSTANCE w16_AttachLinkedModule(const char *given) {
  char name[kNameMax];
  if (!baseName(given, name)) return 0;
  const OwnModule *own = ownModule(name);
  if (own == nullptr) return 0;
  if (Module *m = loaded(name)) {
    m->usage++;
    return handleOf(*m);
  }
  std::string path = libraryPath(name);
  void *library = path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  Module *slot = freeSlot();
  if (library == nullptr || slot == nullptr) {
    if (library != nullptr) dlclose(library);
    return 0;
  }
  HINSTANCE h = enter(slot, name, library, nullptr, own->symbolPrefix);
  return h >= 32 ? h : 0;
}

INT16 GetModuleFileName(HINSTANCE h, char *buffer, INT16 size) {
  if (buffer == nullptr || size <= 0) return 0;
  Module *m = h != 0 ? moduleOf(h) : nullptr;
  if (h != 0 && m == nullptr) return 0;
  std::string name = m != nullptr ? fileName(m->name, ".DLL") : fileName(g_programName, ".EXE");
  size_t n = std::min(name.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, name.data(), n);
  buffer[n] = '\0';
  return static_cast<INT16>(n);
}

BOOL w16_SetProgramFolder(const char *dosFolder) {
  const char *folder = dosFolder != nullptr ? dosFolder : kDefaultFolder;
  size_t n = std::strlen(folder);
  if (n > kFolderMax || n < 2 || std::toupper(static_cast<unsigned char>(folder[0])) != 'C' ||
      folder[1] != ':' || (n > 2 && folder[2] != '\\'))
    return FALSE;
  // Kept without a last backslash, which file names put back.
  std::memcpy(g_programFolder, folder, n + 1);
  if (n > 2 && g_programFolder[n - 1] == '\\') g_programFolder[n - 1] = '\0';
  return TRUE;
}

BOOL w16_SetProgramName(const char *name) {
  char base[kNameMax];
  if (name == nullptr) name = "corvane";
  if (!baseName(name, base) || std::strlen(base) > 8) return FALSE;
  std::strcpy(g_programName, base);
  return TRUE;
}

// ---- Shared with the other modules ----

std::string w16kernel::besideProgram(const std::string &file) {
  char exe[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return {};
  std::string path(exe, static_cast<size_t>(n));
  return path.substr(0, path.rfind('/') + 1) + file;
}

const W16Resource *w16kernel::moduleTable(HINSTANCE module) {
  return reinterpret_cast<const W16Resource *>(GetProcAddress(module, "w16_Resources"));
}

bool w16kernel::withResourcesOf(const char *file,
                                const std::function<void(const W16Resource *)> &use) {
  char name[kNameMax];
  if (!baseName(file, name)) return false;
  if (Module *m = loaded(name)) {
    use(moduleTable(handleOf(*m)));
    return true;
  }
  if (const W16Export *exports = inProcessExports(name)) {
    use(reinterpret_cast<const W16Resource *>(tableSymbol(exports, "w16_Resources")));
    return true;
  }
  if (ownModule(name) == nullptr) return false;
  std::string path = libraryPath(name);
  void *library = path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return false;
  use(static_cast<const W16Resource *>(ownSymbol(library, "w16_Resources")));
  dlclose(library);
  return true;
}
