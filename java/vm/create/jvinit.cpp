// jvinit.cpp: the VM's creation in its fixed order, and its shut-down.
#include "beanvm16/jvinit.h"

#include <cstring>

#include "basert16/prhost.h"
#include "jvalloc.h"
#include "beanvm16/jvcallin.h"
#include "thread/jvcompiler.h"
#include "beanvm16/jvconsole.h"
#include "beanvm16/jvexcept.h"
#include "link/jvfind.h"
#include "thread/jvgc.h"
#include "interp/jvinterp.h"
#include "beanvm16/jvnative.h"
#include "sys/jvpath.h"
#include "jvpool.h"
#include "beanvm16/jvstring.h"
#include "beanvm16/jvthread.h"

ClassHandle *classJavaLangSystem = nullptr;

namespace {

PRLibrary *g_vmLibrary = nullptr;
PRLibrary *g_toolkitLibrary = nullptr;

using ShutdownEntry = void (*)(void);

// The caller's class path text stays the caller's: the class path owns a
// copy of it.
bool keepClassPathCopy(const char *text) {
  char *copy = rt_strdup(text);
  if (copy == nullptr) return false;
  setCLASSPATH(copy);
  return true;
}

int16 failed(const char *what) {
  ConsolePrintf(consoleErrorStream, "Unable to initialize the Java VM: %s\n", what);
  return -1;
}

// The primordial Java thread named "main", the thread system and the
// finalizer's identity; false with the message printed when a class is
// missing.
bool startPrimordialThread(ExecEnv *ee) {
  const char *message = nullptr;
  HObject *thread = CreatePrimordialThread(ee, &message);
  if (thread == nullptr) {
    if (message == nullptr) outOfMemoryExit();
    failed(message);
    return false;
  }
  static constexpr unicode kMain[] = {'m', 'a', 'i', 'n'};
  HArray *name = ArrayAlloc(T_CHAR, 4);
  if (name == nullptr) outOfMemoryExit();
  std::memcpy(ArrayElementAddress(name, 0), kMain, sizeof kMain);
  SetThreadName(thread, name);
  return true;
}

// The debugger when debugging is on, else java/lang/Compiler (whose
// initialiser starts a compiler if there is one): 0 or the debugger's
// failure.
int16 startDebuggerOrCompiler(ExecEnv *ee, const JavaVMInitArgs *args) {
  if (vmDebugging) return sysStartDebugger(args->debugPort);
  if (FindClass(ee, "java/lang/Compiler", PR_TRUE) == nullptr && exceptionOccurred(ee)) exceptionClear(ee);
  if (DidCompilerInitialize() == 0) jv_InliningSwitch = 0;
  return 0;
}

// The start-up self-check of the static natives, the debugger or the
// compiler, and the "main" thread group.
int16 finishStartUp(ExecEnv *ee, const JavaVMInitArgs *args) {
  CheckNativeTable(ee, NativeTableRows());
  if (int16 debugger = startDebuggerOrCompiler(ee, args)) return debugger;
  CreateMainThreadGroup();
  if (mainThreadGroup == nullptr) outOfMemoryExit();
  return 0;
}

}  // namespace

PRLibrary *JavaVMLibrary(void) { return g_vmLibrary; }
PRLibrary *JavaToolkitLibrary(void) { return g_toolkitLibrary; }

void LoadRuntimeLibraries(void) {
  g_vmLibrary = PR_LoadLibrary(JAVA_VM_LIBRARY);
  if (g_toolkitLibrary == nullptr) g_toolkitLibrary = PR_LoadLibrary(JAVA_TOOLKIT_LIBRARY);
}

int16 InitializeJavaVM(ExecEnv *ee, const JavaVMInitArgs *args) {
  // The standard handles 0 to 2 of the platform's DOS layer are binary
  // already: no line ends are translated on them.
  vmDebugging = args->debugging != 0 ? PR_TRUE : PR_FALSE;
  if (args->classpath != nullptr && !keepClassPathCopy(args->classpath)) outOfMemoryExit();
  InitThreadStartLock();
  InitializeExecEnv(ee, nullptr);
  if (ee->firstSegment == nullptr) return failed("no Java stack for the primordial thread");
  sysSocketInit();
  InitializeHeap(args->maxHeapSize, args->minHeapSize);
  jv_InliningSwitch = 1;
  if (!InitializeVMLocks()) outOfMemoryExit();
  // String constants are made with String's own constructor: the class is
  // linked before the first Java code runs.
  if (FindStickySystemClass(ee, "java/lang/String", PR_TRUE) == nullptr) {
    if (exceptionOccurred(ee)) exceptionClear(ee);
    return failed("cannot find class java/lang/String");
  }
  if (!startPrimordialThread(ee)) return -1;
  classJavaLangSystem = FindStickySystemClass(ee, "java/lang/System", PR_TRUE);
  if (classJavaLangSystem == nullptr) {
    if (exceptionOccurred(ee)) exceptionClear(ee);
    return failed("cannot find class java/lang/System");
  }
  execute_java_static_method(ee, classJavaLangSystem, "initializeSystemClass", "()V");
  // What initializeSystemClass threw stays pending once creation is
  // done; the steps after it run with nothing pending.
  HeldException held;
  HoldPendingException(ee, &held);
  const int16 result = finishStartUp(ee, args);
  RestorePendingException(ee, &held);
  return result;
}

int16 ReleaseJavaVMResources(void *) {
  FlushJavaStackFreeList();
  FreeClassPathEntries();
  return 0;
}

int16 UnloadRuntimeLibraries(void) {
  if (g_toolkitLibrary != nullptr) {
    if (auto shutdown = reinterpret_cast<ShutdownEntry>(PR_FindSymbol("shutdownDLL", g_toolkitLibrary)))
      shutdown();
    PR_UnloadLibrary(g_toolkitLibrary);
    g_toolkitLibrary = nullptr;
  }
  if (g_vmLibrary != nullptr) {
    PR_UnloadLibrary(g_vmLibrary);
    g_vmLibrary = nullptr;
  }
  return 0;
}
