// mprt.cpp: loading and giving back the movie runtime, its version word,
// the clean-up of its task state, and the stubs.
#include "mprt.h"

#include "win16/kernel.h"
#include "win16/message.h"
#include "win16/module.h"
#include "win16/tasks.h"
#include "win16/ver.h"

#include <vector>

namespace {

// The fall-backs take any arguments and ignore them, so a stub can call through its entry without
// testing whether a library is loaded.
DWORD imageFallback(DWORD, ...) { return MP_NOT_LOADED; }
DWORD componentFallback(DWORD, DWORD, ...) { return MP_NOT_LOADED; }

// The binding's state: one set per loaded plug-in.
struct Binding {
  // Stays set after RuntimeCleanup too, so stubs called later answer MP_NOT_LOADED until
  // RuntimeLoader is called explicitly.
  WORD loaderEntered = 0;  // set by the first load, never cleared
  MpImageEntry imageEntry = imageFallback;
  HINSTANCE imageModule = 0;
  WORD imageUses = 0;
  MpComponentEntry componentEntry = componentFallback;
  HINSTANCE componentModule = 0;
  WORD componentUses = 0;
} g;

template <class... Args>
DWORD callImage(WORD selector, Args... args) {
  // Both tests are needed: an entry set through mp_SetImageEntry is used without loading anything,
  // and a load already tried is not repeated on each call. The loader's result is dropped, as the
  // entry then tells the outcome.
  if (g.imageEntry == imageFallback && !g.loaderEntered) RuntimeLoader(nullptr);
  return g.imageEntry(selector, args...);
}

template <class... Args>
DWORD callComponent(WORD selector, WORD variant, Args... args) {
  if (g.componentEntry == componentFallback && !g.loaderEntered) RuntimeLoader(nullptr);
  return g.componentEntry(selector, variant, args...);
}

DWORD loadImage() {
  if (g.imageModule == 0) {
    const HINSTANCE module = LoadLibrary("VLIM.DLL");
    // LoadLibrary reports failure as a small number, not only as 0.
    if (module <= 32) {
      g.imageEntry = imageFallback;
      return MP_LIBRARY_MISSING;
    }
    auto entry = reinterpret_cast<MpImageEntry>(GetProcAddress(module, "_EntryPoint"));
    if (entry == nullptr) {
      g.imageEntry = imageFallback;
      FreeLibrary(module);
      return MP_ENTRY_MISSING;
    }
    // The module is recorded only once its entry is known, so a failed load holds nothing and the
    // next one starts afresh.
    g.imageModule = module;
    g.imageEntry = entry;
  }
  // Counts each successful call, also when the library was already loaded; each needs one
  // releaseImage.
  g.imageUses++;
  return MP_LOADED;
}

DWORD loadComponents() {
  if (g.componentModule == 0) {
    const HINSTANCE module = LoadLibrary("VLIMCMGR.DLL");
    if (module <= 32) {
      g.componentEntry = componentFallback;
      return MP_LIBRARY_MISSING;
    }
    auto entry = reinterpret_cast<MpComponentEntry>(GetProcAddress(module, "_EntryPoint"));
    auto initialize = reinterpret_cast<DWORD (*)()>(GetProcAddress(module, "_CMgrInitialize"));
    // Initialisation runs once per load, before the module is recorded; a nonzero result counts as
    // failure and the library is freed.
    if (entry == nullptr || initialize == nullptr || initialize() != 0) {
      g.componentEntry = componentFallback;
      FreeLibrary(module);
      return MP_ENTRY_MISSING;
    }
    g.componentModule = module;
    g.componentEntry = entry;
  }
  g.componentUses++;
  return MP_LOADED;
}

void releaseImage() {
  // Guards the unsigned count, which would otherwise wrap from 0 to 65535.
  if (g.imageUses == 0) return;
  if (--g.imageUses > 0) return;
  // This is itself a stub that goes through g.imageEntry, so it must run before the library is
  // freed and the entry reset.
  ImUnloadExit();
  FreeLibrary(g.imageModule);
  g.imageModule = 0;
  g.imageEntry = imageFallback;
}

void releaseComponents() {
  if (g.componentUses == 0) return;
  if (--g.componentUses > 0) return;
  // The counterpart of _CMgrInitialize, called while the library's code is still in memory.
  if (auto terminate = reinterpret_cast<void (*)()>(GetProcAddress(g.componentModule, "_CMgrTerminate")))
    terminate();
  FreeLibrary(g.componentModule);
  g.componentModule = 0;
  g.componentEntry = componentFallback;
}

// ((16 x major + 10 x minor + release) mod 256) x 256 + build, from the
// product version of the image runtime's version block; 0 without one.
WORD versionWord() {
  WORD v[4];
  if (!mp_ReadProductVersion(g.imageModule, v)) return 0;
  // Version 2.1.2 build 57 gives 32 + 10 + 2 = 44, then 44 x 256 + 57 = 11321. A build above 255
  // carries into the upper byte.
  return WORD(((16 * v[0] + 10 * v[1] + v[2]) % 256) * 256 + v[3]);
}

// Wakes the runtime's notification task (a WM_USER when the runtime did
// not clean up by itself) and lets it run.
void wakeNotificationTask(bool post) {
  const HMODULE notify = GetModuleHandle("VLNOTIFY");
  if (notify == 0) return;
  const HINSTANCE toolhelp = LoadLibrary("toolhelp.dll");
  if (toolhelp < 32) return;
  using WalkFn = BOOL (*)(TASKENTRY *);
  auto first = reinterpret_cast<WalkFn>(GetProcAddress(toolhelp, "#63"));
  auto next = reinterpret_cast<WalkFn>(GetProcAddress(toolhelp, "#64"));
  TASKENTRY task{};
  // ToolHelp requires the structure's size to be filled in before the first call.
  task.dwSize = sizeof task;
  for (BOOL more = first != nullptr && next != nullptr && first(&task); more; more = next(&task))
    if (task.hModule == notify) {
      // Posted before the yield, so the message is already waiting when the task runs.
      if (post) PostAppMessage(task.hTask, WM_USER, 0, 0);
      DirectedYield(task.hTask);
      break;
    }
  FreeLibrary(toolhelp);
}

}  // namespace

// Three steps that each need the one before: the block's size, its contents, then the fixed part
// inside it. Parts are written only after all succeed, and the library is freed either way.
BOOL mp_ReadProductVersion(HINSTANCE module, WORD parts[4]) {
  const HINSTANCE ver = LoadLibrary("ver.dll");
  if (ver < 32) return FALSE;
  using SizeFn = DWORD (*)(const char *, DWORD *);
  using ReadFn = BOOL (*)(const char *, DWORD, DWORD, void *);
  using QueryFn = BOOL (*)(const void *, const char *, void **, UINT *);
  auto size = reinterpret_cast<SizeFn>(GetProcAddress(ver, "#6"));
  auto read = reinterpret_cast<ReadFn>(GetProcAddress(ver, "#7"));
  auto query = reinterpret_cast<QueryFn>(GetProcAddress(ver, "#11"));
  char name[261] = "";
  GetModuleFileName(module, name, 260);
  DWORD handle = 0;
  const DWORD bytes = size != nullptr ? size(name, &handle) : 0;
  std::vector<BYTE> block(bytes);
  void *value = nullptr;
  UINT length = 0;
  BOOL found = FALSE;
  // The backslash asks for the root of the block. The value points into the block, so the numbers
  // are copied out before the vector goes away.
  if (bytes > 0 && read != nullptr && query != nullptr && read(name, handle, bytes, block.data()) &&
      query(block.data(), "\\", &value, &length) && length >= sizeof(VS_FIXEDFILEINFO)) {
    const auto *fixed = static_cast<const VS_FIXEDFILEINFO *>(value);
    parts[0] = HIWORD(fixed->dwProductVersionMS);
    parts[1] = LOWORD(fixed->dwProductVersionMS);
    parts[2] = HIWORD(fixed->dwProductVersionLS);
    parts[3] = LOWORD(fixed->dwProductVersionLS);
    found = TRUE;
  }
  FreeLibrary(ver);
  return found;
}

// Loads the image library first and the component library second, and keeps either both or
// neither, so the two use counts rise together. Each success must be matched by one
// RuntimeCleanup.
DWORD RuntimeLoader(WORD *version) {
  // Set before the checks, so that even a refused start keeps the stubs from trying again.
  g.loaderEntered = 1;
  const WORD packed = LOWORD(GetVersion());  // major in the low byte
  // The bytes are swapped so that the major version weighs more: Windows 3.10 reports 0x0A03,
  // which becomes 0x030A.
  const WORD windows = WORD((packed & 0xFF) * 256 + (packed >> 8));
  if (windows < 0x030A) return MP_WINDOWS_OLD;
  if (GetWinFlags() & WF_CPU286) return MP_CPU_286;
  // Keeps the system from showing its own message box for a missing library; the former mode is
  // restored before the result is looked at.
  const UINT mode = SetErrorMode(SEM_NOOPENFILEERRORBOX);
  DWORD result = loadImage();
  // True only for the load that took the count from 0 to 1, so ImLoadInit runs once per stay in
  // memory.
  const bool firstUse = g.imageUses == 1;
  if (result == MP_LOADED) {
    result = loadComponents();
    if (result != MP_LOADED) releaseImage();
  }
  SetErrorMode(mode);
  if (result != MP_LOADED) return result;
  if (version != nullptr) *version = versionWord();
  if (firstUse) ImLoadInit();
  return MP_LOADED;
}

// Gives back in the reverse order of loading. While uses remain, the task state is left alone.
void RuntimeCleanup() {
  releaseComponents();
  releaseImage();
  if (g.imageUses > 0) return;
  bool wake = true;
  // The library can still be in memory if something else holds it; then it is asked to clean up,
  // and a nonzero answer means the notification task needs no message, only the yield.
  if (const HMODULE image = GetModuleHandle("VLIM")) {
    auto cleanUp = reinterpret_cast<DWORD (*)()>(GetProcAddress(image, "_CLEANUPTASK"));
    if (cleanUp != nullptr && cleanUp() != 0) wake = false;
  }
  wakeNotificationTask(wake);
}

// Replaces the entry alone: module and use count stay as they are, and a later load of the library
// overwrites it.
void mp_SetImageEntry(MpImageEntry entry) { g.imageEntry = entry; }
void mp_SetComponentEntry(MpComponentEntry entry) { g.componentEntry = entry; }
WORD mp_ImageUses() { return g.imageUses; }
WORD mp_ComponentUses() { return g.componentUses; }

// The table gives arguments as a parenthesised list, which becomes this macro's own call. The
// comma appears only when the list is not empty: (a, b) yields ", a, b" and () yields nothing.
#define MP_FORWARD(...) __VA_OPT__(, ) __VA_ARGS__
// The header expands the same table into declarations and then undefines its macros; defined anew
// here, they turn each row into a function body.
#define MP_IMAGE(selector, name, parameters, arguments) \
  DWORD name parameters { return callImage(selector MP_FORWARD arguments); }
#define MP_CONTROLLER(selector, name, parameters, arguments) \
  DWORD name parameters { return callComponent(selector, 1 MP_FORWARD arguments); }
#define MP_MANAGER(selector, name, parameters, arguments) \
  DWORD name parameters { return callComponent(selector, 0 MP_FORWARD arguments); }
// Selectors without a named operation still get a stub, named after the number and passing no
// arguments.
#define MP_IMAGE_UNUSED(selector) \
  DWORD ImSelector##selector() { return callImage(selector); }
#define MP_CONTROLLER_UNUSED(selector) \
  DWORD CtlSelector##selector() { return callComponent(selector, 1); }
#define MP_MANAGER_UNUSED(selector) \
  DWORD CmSelector##selector() { return callComponent(selector, 0); }
#include "mpstubs.tbl"
