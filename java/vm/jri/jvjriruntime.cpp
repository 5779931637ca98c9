// jvjriruntime.cpp: the JRI's way to create the one VM (JRI_NewRuntime),
// the runtime object and its interface, environments for runtime threads
// without a Java identity, the operations every interface shares and the
// interface lookups of the other interfaces.
//
// The runtime object is one word, the address of the runtime interface's
// table.  It is handed out only for a VM the JRI itself made, and only
// until it is disposed.  A start-up record of another version, or a VM
// made through the invocation interface, is refused before the start
// counts as attempted, so the refusal can be repeated and changes
// nothing.  New environments name their threads "JRIEnv-1", "JRIEnv-2"
// and so on in creation order.

#include <cstdio>
#include <cstring>

#include "basert16/prhost.h"
#include "jvalloc.h"
#include "sys/jvbinclass.h"
#include "beanvm16/jvexcept.h"
#include "link/jvfind.h"
#include "beanvm16/jvinvoke.h"
#include "beanvm16/jvstring.h"
#include "beanvm16/jvthread.h"
#include "jri/jvjri.h"

namespace {

constexpr int32 kEnvPriority = 5;

// The runtime object: its first word is the runtime interface's table.
JRIRuntimeInstance g_runtime = &jri_RuntimeInterface;
// JRI_NewRuntime started the VM once; whether that made a VM.
bool g_attempted = false;
bool g_made = false;
// The counter that names new environments' threads.
uint16 g_envCounter = 0;

JRIRuntimeInstance *runtimeObject() { return &g_runtime; }

bool live() { return g_made && JavaVMIsAlive(); }

Classjava_lang_Thread *threadBody(HObject *thread) { return static_cast<Classjava_lang_Thread *>(thread->body); }

// The classes the JRI's checks rely on, kept for the VM's life.
bool keepClass(ExecEnv *ee, const char *name) {
  ClassHandle *cb = FindClass(ee, name, TRUE);
  if (cb == nullptr) return false;
  MakeClassSticky(cb);
  return true;
}

bool startVM(const JRIRuntimeInitArgs *record) {
  JavaVMInitArgs args;
  JNI_GetDefaultJavaVMInitArgs(&args);
  args.minHeapSize = static_cast<int32>(record->initialHeapSize);
  args.maxHeapSize = static_cast<int32>(record->maxHeapSize);
  args.verifyMode = record->verifyMode;
  if (JavaVMStart(&args) != 0) return false;
  ExecEnv *ee = JavaVMPrimordialEnv();
  return keepClass(ee, "java/lang/NullPointerException") && keepClass(ee, "java/lang/Throwable");
}

void raiseInternal(const char *message) { SignalError(EE(), "java/lang/InternalError", message); }

// Takes a runtime thread's binding back: the thread has no Java identity
// any more and its Thread object no environment.
void unbind(sys_thread_t *thread, HObject *object) {
  sysThreadSetJavaThread(thread, nullptr);
  threadBody(object)->eetop = nullptr;
  threadBody(object)->PrivateInfo = 0;
}

// The new environment's Thread object runs its init with the "main"
// group, no target and the next "JRIEnv-%d" name.
bool initThread(ExecEnv *ee, HObject *thread) {
  char name[64];
  std::snprintf(name, sizeof name, "JRIEnv-%d", ++g_envCounter);
  Hjava_lang_String *text = makeJavaString(name, static_cast<uint16>(std::strlen(name)));
  if (text == nullptr) return false;
  execute_java_dynamic_method(ee, thread, "init", "(Ljava/lang/ThreadGroup;Ljava/lang/Runnable;Ljava/lang/String;)V",
                              mainThreadGroup, nullptr, text);
  return ee->exceptionKind <= 0;
}

}  // namespace

extern "C" {

JRIRuntimeInstance *JRI_NewRuntime(JRIRuntimeInitArgs *args) {
  if (g_attempted) return live() ? runtimeObject() : nullptr;
  if (args == nullptr || args->majorVersion != 1 || args->minorVersion != 0 || JavaVMWasCreated()) return nullptr;
  g_attempted = true;
  if (!startVM(args)) return nullptr;
  g_made = true;
  JavaVMSetAlive(TRUE);
  return runtimeObject();
}

jint jri_AddRef(const void *) { return 0; }
jint jri_Release(const void *) { return 0; }

jint jri_NotImplemented(const void *self, int32 slot) {
  SignalError(jri_EnvOfSlot(self, slot), "java/lang/InternalError", "not implemented");
  return 0;
}

void *jri_RuntimeQueryInterface(JRIRuntimeInstance *, const JRIInterfaceID *id) {
  return std::memcmp(id, &jri_InterfaceIDs[1], sizeof *id) == 0 ? runtimeObject() : nullptr;
}
void *jri_ReflectionQueryInterface(JRIReflectionEnv *refl, const JRIInterfaceID *id) {
  return jri_LookupInterface(jri_EnvOfSlot(refl, 2), id);
}
void *jri_DebuggerQueryInterface(JRIDebuggerEnv *dbg, const JRIInterfaceID *id) {
  return jri_LookupInterface(jri_EnvOfSlot(dbg, 3), id);
}
void *jri_Interface5QueryInterface(JRIInterface5Env *self, const JRIInterfaceID *id) {
  return jri_LookupInterface(jri_EnvOfSlot(self, 4), id);
}
void *jri_Interface6QueryInterface(JRIInterface6Env *self, const JRIInterfaceID *id) {
  return jri_LookupInterface(jri_EnvOfSlot(self, 5), id);
}

// The VM stays counted as created: no second one can be made.
jbool jri_DisposeRuntime(JRIRuntimeInstance *) {
  FreePlatformEncoding();
  jri_FreeGlobalRefTable();
  jri_FreeCopies(nullptr);
  JavaVM *vm = nullptr;
  jsize count = 0;
  JNI_GetCreatedJavaVMs(&vm, 1, &count);
  if (count == 1) vm->functions->DestroyJavaVM(vm);
  return 1;
}

void jri_SetIOMode(JRIRuntimeInstance *, jint) { raiseInternal("jri_SetIOMode no longer supported"); }
void jri_SetFSMode(JRIRuntimeInstance *, jint) { raiseInternal("jri_SetFSMode no longer supported"); }
void jri_SetRTMode(JRIRuntimeInstance *, jint) { raiseInternal("jri_SetRTMode no longer supported"); }

JRIEnv *jri_NewEnv(JRIRuntimeInstance *runtime, void *thread) {
  if (runtime != runtimeObject() || !live() || thread == nullptr) return nullptr;
  auto *self = static_cast<sys_thread_t *>(thread);
  if (HObject *known = sysThreadGetJavaThread(self)) return reinterpret_cast<JRIEnv *>(threadBody(known)->eetop);
  auto *ee = static_cast<ExecEnv *>(rt_calloc(1, sizeof(ExecEnv)));
  HObject *object = ee != nullptr ? ObjectAlloc(classJavaLangThread) : nullptr;
  if (object == nullptr) {
    rt_free(ee);
    return nullptr;
  }
  Classjava_lang_Thread *body = threadBody(object);
  body->eetop = ee;
  body->group = mainThreadGroup;
  body->initialStack = static_cast<JavaStack *>(rt_malloc(sizeof(JavaStack)));
  if (body->initialStack == nullptr) {
    rt_free(ee);
    SignalError(EE(), "java/lang/OutOfMemoryError", nullptr);
    return nullptr;
  }
  InitializeExecEnv(ee, object);
  body->PrivateInfo = reinterpret_cast<int32>(self);
  sysThreadSetJavaThread(self, object);
  body->priority = kEnvPriority;
  sysThreadSetPriority(self, kEnvPriority);
  if (initThread(ee, object)) return reinterpret_cast<JRIEnv *>(ee);
  unbind(self, object);
  DeleteExecEnv(ee);
  return nullptr;
}

void jri_DisposeEnv(JRIRuntimeInstance *, JRIEnv *env) {
  ExecEnv *ee = jri_Env(env);
  if (HObject *object = ee->thread) {
    auto *self = reinterpret_cast<sys_thread_t *>(threadBody(object)->PrivateInfo);
    if (self != nullptr) unbind(self, object);
    threadBody(object)->stillborn = 1;
  }
  DeleteExecEnv(ee);
}

JRIRuntimeInstance *jri_GetRuntime(JRIRuntimeInstance *) { return g_made ? runtimeObject() : nullptr; }

void *jri_GetThreadPrivateWord(JRIRuntimeInstance *, JRIEnv *env) {
  HObject *object = jri_Env(env)->thread;
  return object == nullptr ? nullptr : reinterpret_cast<void *>(threadBody(object)->PrivateInfo);
}

void jri_RuntimeNop(JRIRuntimeInstance *) {}

}  // extern "C"
