// vccmgr.cpp: VLIMCMGR, the movie runtime's component manager.
//
// A component file is a library of ours exporting THNGIDENTIFY, which
// fills an 18-byte global block: two words (0, 1), the count of
// components, a pointer to that many 24-byte registration records (type,
// subtype and maker as 12 characters, flags, flags mask, dispatcher) and
// two procedures that receive the image runtime's and the component
// manager's entry points.  The file stays loaded while registered.
// Instances are numbers of this table, each with the 16-bit storage its
// component gave it; every call of a component passes its dispatcher a
// VlComponentCall.  Registering a data handler ("dhlr"/"hndl") makes the
// image runtime read movies through it; registering a panorama controller
// ("play"/"STpn" or "stna") gives panorama movies panorama controllers.
#include "vlim/vlim.h"

#include "win16/memory.h"
#include "win16/module.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr DWORD kThng = VL_FOURCC('t', 'h', 'n', 'g');
constexpr INT16 kOpen = -1, kClose = -2, kVersion = -4;

struct Registration {
  VlComponentDescription description{};
  VlComponentProc dispatcher = nullptr;
  HINSTANCE library = 0;
};

struct Instance {
  size_t component;  // index of its registration
  WORD storage = 0;
};

std::vector<Registration> g_components;
std::vector<HINSTANCE> g_files;
std::map<DWORD, Instance> g_instances;
DWORD g_nextInstance = 0x00800001;

DWORD managerEntry(DWORD selector, DWORD variant, ...);

DWORD callComponent(DWORD instance, INT16 selector, WORD argCount, const DWORD *args) {
  auto it = g_instances.find(instance);
  if (it == g_instances.end()) return DWORD(VLERR_BAD_OBJECT);
  VlComponentCall call{};
  call.selector = selector;
  call.argCount = std::min<WORD>(argCount, VL_CALL_ARGS);
  call.instance = instance;
  call.storage = it->second.storage;
  for (WORD i = 0; i < call.argCount; ++i) call.args[i] = args[i];
  return g_components[it->second.component].dispatcher(&call);
}

bool matches(const VlComponentDescription &have, const VlComponentDescription &want) {
  return (want.type == 0 || want.type == have.type) && (want.subtype == 0 || want.subtype == have.subtype) &&
         (want.maker == 0 || want.maker == have.maker) &&
         (have.flags & want.flagsMask) == (want.flags & want.flagsMask);
}

DWORD openComponent(DWORD type, DWORD subtype) {
  for (size_t i = 0; i < g_components.size(); ++i) {
    const VlComponentDescription &d = g_components[i].description;
    if (d.type != type || (subtype != 0 && d.subtype != subtype)) continue;
    const DWORD number = g_nextInstance++;
    g_instances[number] = Instance{i, 0};
    const DWORD args[1] = {number};
    if (callComponent(number, kOpen, 1, args) != 0) {
      g_instances.erase(number);
      return 0;
    }
    return number;
  }
  return 0;
}

void closeComponent(DWORD instance) {
  if (g_instances.count(instance) == 0) return;
  const DWORD args[1] = {instance};
  callComponent(instance, kClose, 1, args);
  g_instances.erase(instance);
}

DWORD openDataHandler() { return openComponent(VL_FOURCC('d', 'h', 'l', 'r'), VL_FOURCC('h', 'n', 'd', 'l')); }

void announce(const VlComponentDescription &d) {
  if (d.type == VL_FOURCC('d', 'h', 'l', 'r') && d.subtype == VL_FOURCC('h', 'n', 'd', 'l')) {
    static const VlDataHandlerAccess access = {openDataHandler, callComponent, closeComponent};
    vl_UseDataHandler(&access);
  }
  if (d.type == VL_FOURCC('p', 'l', 'a', 'y') &&
      (d.subtype == VL_FOURCC('S', 'T', 'p', 'n') || d.subtype == VL_FOURCC('s', 't', 'n', 'a')))
    vl_SetPanoramaRegistered(TRUE);
}

template <class T>
T field(const BYTE *at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// A component file's module: its name without folder or extension
// (C:\VL\VLVRW.VLK is the module VLVRW).
std::string moduleOf(const char *path) {
  std::string name = path;
  const size_t slash = name.find_last_of("\\/:");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const size_t dot = name.find('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

// Loads a component file and keeps its registrations; 0 or an error.
LONG registerFile(const char *path) {
  if (path == nullptr) return VLERR_BAD_ARGUMENT;
  const HINSTANCE library = LoadLibrary(moduleOf(path).c_str());
  if (library < 32) return VLERR_FILE_NOT_FOUND;
  for (HINSTANCE file : g_files)
    if (file == library) {  // registered already
      FreeLibrary(library);
      return VLERR_NONE;
    }
  using Identify = DWORD (*)(HGLOBAL *);
  auto identify = reinterpret_cast<Identify>(GetProcAddress(library, "THNGIDENTIFY"));
  HGLOBAL block = 0;
  const BYTE *record = nullptr;
  if (identify == nullptr || identify(&block) != kThng || block == 0 || GlobalSize(block) < 18 ||
      (record = static_cast<const BYTE *>(GlobalLock(block))) == nullptr) {
    if (block != 0) GlobalFree(block);
    FreeLibrary(library);
    return VLERR_NO_COMPONENT;
  }
  const WORD count = field<WORD>(record + 4);
  const BYTE *registrations = field<const BYTE *>(record + 6);
  using Receive = void (*)(FARPROC);
  auto receiveImage = field<Receive>(record + 10);
  auto receiveManager = field<Receive>(record + 14);
  for (WORD i = 0; registrations != nullptr && i < count; ++i) {
    const BYTE *r = registrations + 24 * i;
    Registration reg;
    reg.description = {field<DWORD>(r), field<DWORD>(r + 4), field<DWORD>(r + 8), field<DWORD>(r + 12),
                       field<DWORD>(r + 16)};
    reg.dispatcher = field<VlComponentProc>(r + 20);
    reg.library = library;
    if (reg.dispatcher != nullptr) g_components.push_back(reg);
  }
  GlobalUnlock(block);
  GlobalFree(block);
  if (receiveImage != nullptr) receiveImage(reinterpret_cast<FARPROC>(vl_ImageEntryPoint));
  if (receiveManager != nullptr) receiveManager(reinterpret_cast<FARPROC>(managerEntry));
  g_files.push_back(library);
  for (const Registration &reg : g_components)
    if (reg.library == library) announce(reg.description);
  return VLERR_NONE;
}

DWORD managerCall(WORD selector, va_list a) {
  switch (selector) {
    case VL_SEL_CmClose: {
      DWORD instance = va_arg(a, DWORD);
      if (g_instances.count(instance) == 0) return DWORD(VLERR_BAD_OBJECT);
      closeComponent(instance);
      return 0;
    }
    case VL_SEL_CmCountMatching: {
      const auto *want = va_arg(a, const VlComponentDescription *);
      if (want == nullptr) return 0;
      DWORD n = 0;
      for (const Registration &reg : g_components) n += matches(reg.description, *want) ? 1 : 0;
      return n;
    }
    case VL_SEL_CmDescribe: {
      auto it = g_instances.find(va_arg(a, DWORD));
      auto *out = va_arg(a, VlComponentDescription *);
      if (it == g_instances.end() || out == nullptr) return DWORD(VLERR_BAD_OBJECT);
      *out = g_components[it->second.component].description;
      return 0;
    }
    case VL_SEL_CmGetStorage: {
      auto it = g_instances.find(va_arg(a, DWORD));
      return it == g_instances.end() ? 0 : it->second.storage;
    }
    case VL_SEL_CmSetStorage: {
      auto it = g_instances.find(va_arg(a, DWORD));
      if (it == g_instances.end()) return DWORD(VLERR_BAD_OBJECT);
      it->second.storage = WORD(va_arg(a, int));
      return 0;
    }
    case VL_SEL_CmVersion: {
      DWORD instance = va_arg(a, DWORD);
      return callComponent(instance, kVersion, 0, nullptr);
    }
    case VL_SEL_CmOpenDefault: {
      DWORD type = va_arg(a, DWORD);
      return openComponent(type, va_arg(a, DWORD));
    }
    case VL_SEL_CmRegisterFile: {
      const char *path = va_arg(a, const char *);
      return DWORD(registerFile(path));
    }
    default: return VL_UNUSED_SELECTOR;
  }
}

DWORD managerEntry(DWORD selector, DWORD variant, ...) {
  va_list args;
  va_start(args, variant);
  const DWORD result = variant == 1 ? vl_ControllerCall(WORD(selector), args)
                       : variant == 0 ? managerCall(WORD(selector), args)
                                      : VL_UNUSED_SELECTOR;
  va_end(args);
  return result;
}

DWORD initialize() { return 0; }

// Closes every instance and gives every component file back.
void terminate() {
  vl_UseDataHandler(nullptr);  // the movies read through it close theirs first
  while (!g_instances.empty()) closeComponent(g_instances.begin()->first);
  vl_SetPanoramaRegistered(FALSE);
  g_components.clear();
  for (HINSTANCE file : g_files) FreeLibrary(file);
  g_files.clear();
}

}  // namespace

W16_EXPORT_TABLE = {
    {"EntryPoint", reinterpret_cast<FARPROC>(managerEntry), 0},
    {"CMgrInitialize", reinterpret_cast<FARPROC>(initialize), 0},
    {"CMgrTerminate", reinterpret_cast<FARPROC>(terminate), 0},
    {nullptr, nullptr, 0},
};
