// jvjnivm.cpp: the JNI invocation interface (see beanvm16/jvinvoke.h):
// the default start-up record, creation and destruction of the one VM,
// attaching and detaching threads with the spare thread, GetJavaVM, and
// the launcher's lookup of main.
//
// The record's settings are copied before the start-up sequence runs, so
// a failed start-up still leaves them.  The spare thread is made by a
// thread that has an environment (creation, then every attach), because
// the thread that attaches has none until it has attached.

#include <cstring>

#include "basert16/prhost.h"
#include "beanvm16/jvcallin.h"
#include "thread/jvcompiler.h"
#include "beanvm16/jvconsole.h"
#include "beanvm16/jvexcept.h"
#include "thread/jvgc.h"
#include "beanvm16/jvinit.h"
#include "beanvm16/jvinvoke.h"
#include "jni/jvjnienv.h"
#include "link/jvlink.h"
#include "sys/jvbinclass.h"
#include "beanvm16/jvthread.h"
#include "jni/jvjni.h"

namespace {

constexpr int32 kDefaultJavaStack = 409600;
constexpr int32 kSmallestStack = 1000;
constexpr int32 kAttachedPriority = 5;
constexpr int kExitTries = 3;
constexpr char kMainPrefix[] = "([Ljava/lang/String;)";
constexpr size_t kMainPrefixLength = sizeof kMainPrefix - 1;
constexpr uint16 kPublicStatic = ACC_PUBLIC | ACC_STATIC;

// The settings of the start-up record the VM keeps beside the ones other
// modules own (verifyMode, JavaStackSize, vmDebugging, the hooks).
struct StartUpSettings {
  int16 verbose;
  int16 enableClassGC;
  int16 disableAsyncGC;
  int16 verboseGC;
  int16 skipSourceChecks;
  int32 nativeStackSize;
  VMAbortHook abort;
};

jint destroyJavaVM(JavaVM *vm);
jint attachCurrentThread(JavaVM *vm, JNIEnv **env, void *args);
jint detachCurrentThread(JavaVM *vm);

const JNIInvokeInterface_ kInvokeTable = {nullptr, nullptr, nullptr, destroyJavaVM, attachCurrentThread,
                                          detachCurrentThread};
ExecEnv g_primordialEnv;
JavaVM g_vm = {&kInvokeTable, &g_primordialEnv};
StartUpSettings g_settings;
bool16 g_alive = PR_FALSE;
// The next attach's environment and Thread object (a global reference).
ExecEnv *g_spareEnv = nullptr;
jobject g_spareThread = 0;

Classjava_lang_Thread *threadBody(HObject *thread) {
  return static_cast<Classjava_lang_Thread *>(thread->body);
}

bool created() { return g_primordialEnv.firstSegment != nullptr; }

JNIEnv *jniEnvOf(ExecEnv *ee) { return reinterpret_cast<JNIEnv *>(&ee->jniEnv); }

void copySettings(const JavaVMInitArgs *args) {
  vmDebugging = args->debugging != 0 ? PR_TRUE : PR_FALSE;
  g_settings.verbose = static_cast<int16>(args->verbose);
  verboseClassLoading = g_settings.verbose;
  g_settings.enableClassGC = static_cast<int16>(args->enableClassGC);
  g_settings.disableAsyncGC = static_cast<int16>(args->disableAsyncGC);
  g_settings.verboseGC = static_cast<int16>(args->enableVerboseGC);
  SetCollectionOptions(g_settings.verboseGC, g_settings.enableClassGC);
  g_settings.skipSourceChecks = args->checkSource == 0 ? 1 : 0;
  if (args->nativeStackSize >= kSmallestStack) g_settings.nativeStackSize = args->nativeStackSize;
  if (args->javaStackSize >= kSmallestStack) JavaStackSize = args->javaStackSize;
  if (args->verifyMode >= 0 && args->verifyMode <= 2) verifyMode = args->verifyMode;
  SetConsoleOutputHook(args->vfprintf);
  sysSetExitHook(args->exit);
  g_settings.abort = args->abort;
}

// Marks the calling thread's native stack at `here` unless an outer mark
// lies higher up the stack already.
void markNativeStack(char *here) {
  sys_thread_t *self = sysThreadSelf();
  void *previous = sysThreadGetNativeStackMark(self);
  if (reinterpret_cast<uintptr_t>(previous) < reinterpret_cast<uintptr_t>(here))
    sysThreadSetNativeStackMark(self, here);
}

// The spare environment goes back to the heap when no Thread object can
// be made for it.
void dropSpare() {
  rt_free(g_spareEnv);
  g_spareEnv = nullptr;
}

// After a failed attach the spare environment holds stack segments and a
// local table: a fresh one takes its place beside the same Thread object,
// so that the next attach starts clean and the old ones are released.
void renewSpare(HObject *thread) {
  auto *fresh = static_cast<ExecEnv *>(rt_calloc(1, sizeof(ExecEnv)));
  threadBody(thread)->PrivateInfo = 0;
  threadBody(thread)->eetop = fresh;
  if (fresh != nullptr) fresh->thread = thread;
  DeleteExecEnv(g_spareEnv);
  g_spareEnv = fresh;
}

jint destroyJavaVM(JavaVM *vm) {
  if (!g_alive) return -1;
  if (ReleaseJavaVMResources(vm) != 0) return -1;
  UnloadRuntimeLibraries();
  g_alive = PR_FALSE;
  return 0;
}

// The calling thread becomes a Java thread of the spare object: a Java
// stack segment made ahead, the spare environment, the Thread constructor
// run with the "main" group.  Called under the attach-thread-lock.
jint attachSpare(JNIEnv **env) {
  if (g_spareEnv == nullptr || g_spareThread == 0) return -1;
  const jni::NativeStackMark mark;
  JNIEnv *spare = jniEnvOf(g_spareEnv);
  HObject *thread = jni::DeRef(spare, g_spareThread);
  if (thread == nullptr) return -1;
  sys_thread_t *self = sysThreadSelf();
  if (self == nullptr) return -1;
  sysThreadSetJavaThread(self, thread);
  threadBody(thread)->PrivateInfo = reinterpret_cast<int32>(self);
  threadBody(thread)->priority = kAttachedPriority;
  sysThreadSetPriority(self, kAttachedPriority);
  volatile char stackBase = 0;
  sysThreadSetStackBase(thread, const_cast<char *>(&stackBase));
  auto *segment = static_cast<JavaStack *>(rt_malloc(sizeof(JavaStack)));
  if (segment == nullptr) {
    sysThreadSetJavaThread(self, nullptr);
    sysThreadDestroy(self);
    return -1;
  }
  threadBody(thread)->initialStack = segment;
  ExecEnv *ee = g_spareEnv;
  InitializeExecEnv(ee, thread);
  JNIEnv *attached = jniEnvOf(ee);
  const JNINativeInterface_ *f = *attached;
  jclass threadClass = jni::NewLocal(attached, classJavaLangThread);
  jobject group = jni::NewLocal(attached, mainThreadGroup);
  jmethodID init = f->GetMethodID(attached, threadClass, "<init>", "(Ljava/lang/ThreadGroup;Ljava/lang/Runnable;)V");
  if (init != nullptr) f->CallVoidMethod(attached, g_spareThread, init, group, nullptr);
  if (init == nullptr || f->ExceptionOccurred(attached) != 0) {
    sysThreadSetJavaThread(self, nullptr);
    sysThreadDestroy(self);
    renewSpare(thread);
    return -1;
  }
  f->DeleteLocalRef(attached, threadClass);
  f->DeleteLocalRef(attached, group);
  g_spareEnv = nullptr;
  ee->jniEnv.functions = &jni_WrapperTable;
  *env = attached;
  jni_PrepareSpareThread(attached);
  return 0;
}

jint attachCurrentThread(JavaVM *, JNIEnv **env, void *) {
  if (!g_alive) return -1;
  if (HObject *thread = sysThreadGetJavaThread(sysThreadSelf())) {
    ExecEnv *ee = threadBody(thread)->eetop;
    if (ee == nullptr || ee->firstSegment == nullptr) return -1;
    *env = jniEnvOf(ee);
    return 0;
  }
  sysAttachThreadLock();
  const jint result = attachSpare(env);
  sysAttachThreadUnlock();
  sysThreadSetNativeStackMark(sysThreadSelf(), nullptr);
  return result;
}

jint detachCurrentThread(JavaVM *) {
  // The mark is set as the wrappers set it, and never set back: the
  // thread leaves the VM for good.
  volatile char mark = 0;
  markNativeStack(const_cast<char *>(&mark));
  ExecEnv *ee = EE();
  HObject *thread = sysThreadGetJavaThread(sysThreadSelf());
  if (ee == nullptr || ee == &g_primordialEnv || thread == nullptr) return -1;
  Classjava_lang_Thread *body = threadBody(thread);
  body->stillborn = 1;
  for (int i = 0; i < kExitTries && body->group != nullptr; ++i) {
    ee->exceptionKind = 0;
    execute_java_dynamic_method(ee, thread, "exit", "()V");
  }
  sys_thread_t *self = sysThreadSelf();
  body->eetop = nullptr;
  body->PrivateInfo = 0;
  sysThreadSetJavaThread(self, nullptr);
  sysThreadDestroy(self);
  DeleteExecEnv(ee);
  return 0;
}

}  // namespace

extern "C" {

jint JNI_GetDefaultJavaVMInitArgs(JavaVMInitArgs *args) {
  args->version = 0;
  args->properties = nullptr;
  args->checkSource = 0;
  args->javaStackSize = kDefaultJavaStack;
  args->verifyMode = 1;
  args->classpath = nullptr;
  args->exit = nullptr;
  args->abort = nullptr;
  args->enableClassGC = 1;
  args->enableVerboseGC = 0;
  args->disableAsyncGC = 0;
  args->verbose = 0;
  args->debugging = 0;
  args->debugPort = 0;
  sysGetDefaultJavaVMInitArgs(args);
  return 0;
}

bool16 JavaVMWasCreated(void) { return created() || g_alive; }

int16 JavaVMStart(const JavaVMInitArgs *args) {
  copySettings(args);
  LoadRuntimeLibraries();
  return InitializeJavaVM(&g_primordialEnv, args);
}

jint JNI_CreateJavaVM(JavaVM **vm, JNIEnv **env, JavaVMInitArgs *args) {
  if (JavaVMWasCreated()) return -1;
  if (JavaVMStart(args) != 0) {
    *vm = nullptr;
    *env = nullptr;
    return -1;
  }
  g_alive = PR_TRUE;
  *vm = &g_vm;
  *env = jniEnvOf(&g_primordialEnv);
  g_primordialEnv.jniEnv.functions = &jni_WrapperTable;
  sysThreadSetNativeStackMark(sysThreadSelf(), nullptr);
  jni_PrepareSpareThread(*env);
  return 0;
}

jint JNI_GetCreatedJavaVMs(JavaVM **vms, jsize length, jsize *count) {
  if (count != nullptr) *count = g_alive ? 1 : 0;
  if (g_alive && length > 0) vms[0] = &g_vm;
  return 0;
}

jint jni_GetJavaVM(JNIEnv *, JavaVM **vm) {
  if (!g_alive) return -1;
  *vm = &g_vm;
  return 0;
}

bool16 JavaVMIsAlive(void) { return g_alive; }
void JavaVMSetAlive(bool16 alive) { g_alive = alive; }
ExecEnv *JavaVMPrimordialEnv(void) { return &g_primordialEnv; }

void jni_PrepareSpareThread(JNIEnv *env) {
  const JNINativeInterface_ *f = *env;
  g_spareEnv = static_cast<ExecEnv *>(rt_calloc(1, sizeof(ExecEnv)));
  if (g_spareEnv == nullptr) return;
  jclass threadClass = f->FindClass(env, "java/lang/Thread");
  jobject object = threadClass != 0 ? f->AllocObject(env, threadClass) : 0;
  f->DeleteGlobalRef(env, g_spareThread);
  g_spareThread = object != 0 ? f->NewGlobalRef(env, object) : 0;
  f->DeleteLocalRef(env, object);
  f->DeleteLocalRef(env, threadClass);
  if (g_spareThread == 0) {
    dropSpare();
    return;
  }
  const jni::NativeStackMark mark;
  HObject *thread = jni::DeRef(env, g_spareThread);
  g_spareEnv->thread = thread;
  threadBody(thread)->eetop = g_spareEnv;
  threadBody(thread)->group = mainThreadGroup;
}

MethodBlock *FindMainMethod(ClassHandle *cb, const char **message) {
  for (ClassHandle *c = cb; c != nullptr; c = unhand_class(c)->superclass) {
    ClassBlock *block = unhand_class(c);
    for (uint16 i = 0; i < block->methods_count; ++i) {
      MethodBlock *mb = &block->methods[i];
      if (std::strcmp(mb->fb.name, "main") != 0 ||
          std::strncmp(mb->fb.signature, kMainPrefix, kMainPrefixLength) != 0)
        continue;
      if (mb->fb.signature[kMainPrefixLength] != 'V') {
        *message = "main must return void\n";
        return nullptr;
      }
      if ((mb->fb.access & kPublicStatic) != kPublicStatic) {
        *message = "main must be public and static\n";
        return nullptr;
      }
      *message = nullptr;
      return mb;
    }
  }
  *message = "void main(String argv[]) is not defined\n";
  return nullptr;
}

}  // extern "C"
