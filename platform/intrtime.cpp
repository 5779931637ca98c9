// intrtime.cpp: the interrupt-time flag, and the record of the calls made
// while it is set.
//
// The library is built with function-entry hooks (-finstrument-functions,
// see CMakeLists.txt): each of its functions calls __cyg_profile_func_enter
// when entered and __cyg_profile_func_exit when it returns.  While the flag
// is set the hooks count how deep inside the stand-in the running code is.
// An entry at depth 0 is a component calling in; when the function entered
// is one of the library's exports and not allowed at interrupt time, its
// name is recorded.  Nothing here is hooked itself.
#include "win16/intrtime.h"

#include "w16intr.h"

#include <dlfcn.h>

#include <cstring>

#define W16_UNHOOKED __attribute__((no_instrument_function))

namespace {

constexpr DWORD kKeptNames = 4096;

// The calls Windows allows at interrupt time.
constexpr const char *kAllowed[] = {
    "PostMessage",     "timeGetSystemTime", "timeGetTime",       "timeSetEvent",
    "timeKillEvent",   "midiOutShortMsg",   "midiOutLongMsg",    "OutputDebugString",
    "waveOutWrite",
};

bool g_atInterrupt = false;
int g_depth = 0;  // stand-in functions running inside the current interrupt-time call
DWORD g_calls = 0;
const char *g_names[kKeptNames];  // the exports' own names, valid while the library is loaded

W16_UNHOOKED bool allowed(const char *name) {
  for (const char *a : kAllowed)
    if (std::strcmp(a, name) == 0) return true;
  return false;
}

W16_UNHOOKED void noteEntry(void *function) {
  Dl_info info;
  if (dladdr(function, &info) == 0 || info.dli_saddr != function || info.dli_sname == nullptr) return;
  if (allowed(info.dli_sname)) return;
  if (g_calls < kKeptNames) g_names[g_calls] = info.dli_sname;
  ++g_calls;
}

}  // namespace

extern "C" W16_UNHOOKED void __cyg_profile_func_enter(void *function, void *) {
  if (g_atInterrupt && g_depth++ == 0) noteEntry(function);
}

extern "C" W16_UNHOOKED void __cyg_profile_func_exit(void *, void *) {
  if (g_atInterrupt && g_depth > 0) --g_depth;
}

W16_UNHOOKED void w16intr_Enter(void) {
  g_atInterrupt = true;
  g_depth = 0;
}

W16_UNHOOKED void w16intr_Leave(void) { g_atInterrupt = false; }

W16_UNHOOKED BOOL w16_AtInterruptTime(void) { return g_atInterrupt ? TRUE : FALSE; }

W16_UNHOOKED DWORD w16_InterruptCallCount(void) { return g_calls; }

W16_UNHOOKED const char *w16_InterruptCall(DWORD index) {
  return index < g_calls && index < kKeptNames ? g_names[index] : nullptr;
}

W16_UNHOOKED void w16_ClearInterruptCalls(void) { g_calls = 0; }
