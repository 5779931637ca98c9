/*
 * Stands in for the exception, class lookup and Java call routines that the system modules use,
 * and supplies them with a host heap and object types. FindClass and execute_java_static_method
 * raise through SignalError, which writes both g_raised and the environment's exceptionKind; the
 * clearing routines reset both. Nothing here empties the lists in g_calls, so a test that needs
 * them fresh has to reset them through HookCalls.
 */
#include "sys_hooks_fixture.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "basert16/prgc.h"
#include "basert16/prhost.h"
#include "jvalloc.h"
#include "beanvm16/jvexec.h"
#include "jvhooks.h"
#include "beanvm16/jvsys.h"

namespace st {
namespace {

Raised g_raised;
Calls g_calls;
HostHeap g_heap;

void *hostAllocate(uint16 size) {
  // Other than hostAllocate, no routine here heeds refusedSize.
  return g_heap.refusedSize != 0 && size == g_heap.refusedSize ? nullptr : std::calloc(1, size);
}
void *hostAllocateZeroed(uint16 count, uint16 size) { return std::calloc(count, size); }
void hostRelease(void *block) { std::free(block); }
void *hostReallocate(void *block, uint16 size) {
  // Each call uses up the front entry: {false, true} lets the first reallocation through and fails
  // the second. A refused call leaves the old block untouched and still owned by the caller.
  if (!g_heap.failReallocs.empty()) {
    bool fail = g_heap.failReallocs.front();
    g_heap.failReallocs.erase(g_heap.failReallocs.begin());
    if (fail) return nullptr;
  }
  return std::realloc(block, size);
}
}  // namespace
JHandle g_found;  // the stand-in of every class FindClass finds
namespace {

}  // namespace

Raised &LastRaised() { return g_raised; }
void ClearRaised() {
  if (ExecEnv *ee = EE()) ee->exceptionKind = 0;
  // The count survives clearing, so a test can tell how often something was raised over several
  // clears.
  int count = g_raised.count;
  g_raised = Raised{};
  g_raised.count = count;
}
Calls &HookCalls() { return g_calls; }

HostHeap &InstallHostHeap() {
  // Static, so the table stays valid after this call returns.
  static PRHostServices services{};
  services.allocate = hostAllocate;
  services.reallocate = hostReallocate;
  services.allocateZeroed = hostAllocateZeroed;
  services.release = hostRelease;
  PR_MDInit(&services);
  return g_heap;
}

void StartHeap() {
  static bool started = false;
  if (started) return;
  started = true;
  PR_InitGC(0, 16u << 20, 0);
  PRGCType plain{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 'J'};
  VMObjectTypes types;
  types.classBlock = PR_RegisterType(&plain);
  types.finalizable = PR_RegisterType(&plain);
  types.weakLink = PR_RegisterType(&plain);
  types.ordinary = PR_RegisterType(&plain);
  types.noReference = PR_RegisterType(&plain);
  SetVMObjectTypes(&types);
}

}  // namespace st

using st::g_calls;
using st::g_found;
using st::g_raised;

extern "C" void SignalError(ExecEnv *ee, const char *className, const char *message) {
  g_raised.className = className;
  g_raised.message = message != nullptr ? message : "";
  g_raised.pending = true;
  ++g_raised.count;
  if (ee != nullptr) ee->exceptionKind = 1;
}

extern "C" bool16 exceptionOccurred(ExecEnv *ee) {
  return ee != nullptr ? ee->exceptionKind != 0 : g_raised.pending;
}

extern "C" void exceptionDescribe(ExecEnv *) { g_calls.described.push_back(g_raised.className); }

extern "C" void exceptionClear(ExecEnv *ee) {
  // ClearRaised resets the environment that EE() returns, which need not be the one passed in.
  if (ee != nullptr) ee->exceptionKind = 0;
  st::ClearRaised();
}

extern "C" ClassHandle *FindClass(ExecEnv *ee, const char *name, bool16) {
  // Recorded before the search, so failed lookups are listed too.
  g_calls.findClass.push_back(name);
  for (const std::string &known : g_calls.knownClasses)
    if (known == name) return &g_found;
  if (g_calls.notFoundRaises) SignalError(ee, "java/lang/NoClassDefFoundError", name);
  return nullptr;
}

extern "C" int32 execute_java_static_method(ExecEnv *ee, ClassHandle *, const char *method,
                                            const char *signature, ...) {
  va_list args;
  va_start(args, signature);
  // The first variable argument is read as an int32, so callers must pass one. Method "run" with
  // signature "(I)V" and argument 5 is recorded as "run(I)V 5".
  g_calls.staticCalls.push_back(std::string(method) + signature + " " +
                                std::to_string(va_arg(args, int32)));
  va_end(args);
  if (!g_calls.staticRaises.empty()) SignalError(ee, g_calls.staticRaises.c_str(), nullptr);
  return 0;
}

extern "C" ClassHandle *FindStickySystemClass(ExecEnv *ee, const char *name, bool16 resolve) {
  return FindClass(ee, name, resolve);
}

// The rest are not reached by the system modules' tests.

extern "C" HObject *execute_java_constructor(ExecEnv *, const char *, ClassHandle *, const char *, ...) {
  return nullptr;
}
extern "C" int32 execute_java_dynamic_method(ExecEnv *, HObject *, const char *, const char *, ...) {
  return 0;
}

