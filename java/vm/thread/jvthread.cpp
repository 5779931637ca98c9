// jvthread.cpp: Java threads over the runtime's threads (see
// beanvm16/jvthread.h).
#include "beanvm16/jvthread.h"

#include <cstdlib>
#include <cstring>

#include "basert16/prclock.h"
#include "basert16/prgc.h"
#include "basert16/prhost.h"
#include "basert16/prlong.h"
#include "basert16/prmon.h"
#include "jvalloc.h"
#include "sys/jvbinclass.h"
#include "beanvm16/jvconsole.h"
#include "beanvm16/jvexcept.h"
#include "jvhooks.h"
#include "beanvm16/jvstring.h"
#include "beanvm16/jvsys.h"

ClassHandle *classJavaLangThread = nullptr;
// Null until InitializeThreadSystem allocates it, sized at run time by sysMonitorSize; it stays
// null if that allocation fails.
sys_mon_t *threadQueueLock = nullptr;
// Null until CreateMainThreadGroup has built the group; a failure there leaves it null.
HObject *mainThreadGroup = nullptr;

namespace {

// The runtime name of every thread the layer makes or attaches, until its
// first resume.
constexpr const char *kUnnamed = "_java";
// A priority on the runtime's own scale: it goes to the runtime as it is, without
// JAVA_PRIORITY_BASE added.
constexpr intn kNewThreadPriority = 15;
constexpr int32 kGroupNameBytes = 256;

// "thread-start-lock": held while a creator sets a new thread up; guards
// g_userThreads.
PRMonitor *g_startLock = nullptr;
// Started user threads that have not exited.
int16 g_userThreads = 0;
// Thread-private key marking the threads g_userThreads counts, so that
// only those lower it when they exit; made with the lock.
uint32 g_countedKey = 0;

Classjava_lang_Thread *threadBody(HObject *thread) {
  return static_cast<Classjava_lang_Thread *>(thread->body);
}

// Null for a thread with no Java object, and also for one whose environment sysThreadExit has
// already taken away.
ExecEnv *envOf(sys_thread_t *t) {
  HObject *thread = sysThreadGetJavaThread(t);
  return thread != nullptr ? threadBody(thread)->eetop : nullptr;
}

bool isCounted(sys_thread_t *t) { return PR_GetThreadPrivate(t, g_countedKey) != nullptr; }

// First code of every thread sysThreadCreate starts: arg1 is the body function, arg2 the Java
// thread object handed to it. A body that returns still ends through sysThreadExit, so its
// environment and its place in the user count are given back.
void startWrapper(void *arg1, void *arg2) {
  // Waits until the creator has finished the set-up.
  PR_EnterMonitor(g_startLock);
  PR_ExitMonitor(g_startLock);
  reinterpret_cast<JavaThreadBody>(arg1)(arg2);
  sysThreadExit();
}

void switchHook(void *) { JavaYieldHook(); }

struct ForEachRecord {
  SysThreadVisitor function;
  void *argument;
};

// PR_TRUE comes back for skipped threads too, so a thread without a Java object does not look like
// a visitor's refusal.
PRBool visitJavaThread(PRThread *t, intn, void *arg) {
  auto *r = static_cast<ForEachRecord *>(arg);
  if (sysThreadGetJavaThread(t) != nullptr) r->function(t, r->argument);
  return PR_TRUE;
}

// The caller is skipped: suspending itself would stop the walk before the remaining threads were
// reached.
void suspendOther(sys_thread_t *t, void *) {
  if (t != sysThreadSelf()) sysThreadSuspend(t);
}

void dumpFrames(ExecEnv *ee) {
  char line[256];
  for (JavaFrame *f = ee->currentFrame; f != nullptr; f = f->prev) {
    // The limit is one short of the buffer, which keeps the last of the 256 bytes for the
    // terminator.
    char *end = FormatJavaFrame(f->lastPc, nullptr, line, line + sizeof line - 1);
    *end = '\0';
    rt_fprintf(consoleErrorStream, "\t%s\n", line);
  }
}

// Without the binding sysThreadGetJavaThread would return null and the thread would pass for one
// with no Java side, so a refusal ends the process. The abort keeps the noreturn promise should
// sysAbort come back.
[[noreturn]] void refusedBinding() {
  ConsolePrintf(consoleErrorStream, "The runtime refused a Java thread's binding\n");
  sysAbort();
  std::abort();
}

// Writes *message only when the class is not found; on success the caller's value stays.
ClassHandle *stickyClass(ExecEnv *ee, const char *name, const char **message, const char *missing) {
  ClassHandle *cb = FindStickySystemClass(ee, name, PR_TRUE);
  if (cb == nullptr) *message = missing;
  return cb;
}

}  // namespace

sys_thread_t *sysThreadSelf(void) { return PR_CurrentThread(); }

void sysThreadYield(void) { PR_Yield(); }

void sysThreadSuspend(sys_thread_t *t) { PR_Suspend(t); }

// Resuming also gives the thread its Java name, once: after the swap the name no longer equals
// kUnnamed and later resumes skip the block. If the copy cannot be allocated the old name stays
// and the next resume tries again.
void sysThreadResume(sys_thread_t *t) {
  HObject *thread = sysThreadGetJavaThread(t);
  if (thread != nullptr && t->name != nullptr && std::strcmp(t->name, kUnnamed) == 0) {
    const char *described = DescribeObject(threadBody(thread)->name);
    // The runtime's thread needs a heap copy of its own, since its name is released with rt_free.
    char *name = rt_strdup(described);
    if (name != nullptr) {
      rt_free(t->name);
      t->name = name;
    }
  }
  PR_Resume(t);
}

int32 sysThreadDestroy(sys_thread_t *) { return 0; }

int32 sysThreadSetPriority(sys_thread_t *t, int32 javaPriority) {
  // Java priorities are shifted by JAVA_PRIORITY_BASE here and shifted back in
  // sysThreadGetPriority, so a value set reads back unchanged.
  PR_SetThreadPriority(t, static_cast<intn>(javaPriority + JAVA_PRIORITY_BASE));
  return 0;
}

int32 sysThreadGetPriority(sys_thread_t *t, int32 *javaPriority) {
  *javaPriority = PR_GetThreadPriority(t) - JAVA_PRIORITY_BASE;
  return 0;
}

void sysThreadSetJavaThread(sys_thread_t *t, HObject *thread) {
  if (!PR_SetThreadPrivate(t, JAVA_THREAD_KEY, thread)) refusedBinding();
}

HObject *sysThreadGetJavaThread(sys_thread_t *t) {
  return static_cast<HObject *>(PR_GetThreadPrivate(t, JAVA_THREAD_KEY));
}

// On success the new thread is left suspended, and its body runs only after a resume. On failure
// the result is SYS_NORESOURCE and *out stays null.
int32 sysThreadCreate(uint32 stackSize, bool16 userThread, JavaThreadBody body, sys_thread_t **out,
                      HObject *thread) {
  *out = nullptr;
  PRThread *t = PR_CreateThread(kUnnamed, kNewThreadPriority, stackSize);
  if (t == nullptr) return SYS_NORESOURCE;
  // The counting mark is set before the start, while a refusal can still be undone by destroying a
  // thread that has never run.
  if (userThread && !PR_SetThreadPrivate(t, g_countedKey, t)) {
    PR_DestroyThread(t);
    return SYS_NORESOURCE;
  }
  sysThreadSetJavaThread(t, thread);
  if (!userThread) t->flags |= _PR_SYSTEM;
  // Held until the thread is suspended and counted. If the new thread gets the processor earlier
  // it blocks in startWrapper, so it cannot run its body, or exit and lower the count, before the
  // count was raised.
  PR_EnterMonitor(g_startLock);
  PR_Start(t, startWrapper, reinterpret_cast<void *>(body), thread);
  t->dump = sysThreadDumpInfo;
  PR_Suspend(t);
  if (userThread) ++g_userThreads;
  PR_ExitMonitor(g_startLock);
  *out = t;
  return 0;
}

// An attached thread gets no counting mark, so WaitForUserThreads does not wait for it and its
// exit leaves g_userThreads alone. Nor is it started or suspended here.
int32 sysThreadAttach(sys_thread_t **out, HObject *thread) {
  *out = nullptr;
  PRThread *t = PR_AttachThread(kUnnamed, kNewThreadPriority, nullptr);
  if (t == nullptr) return SYS_NORESOURCE;
  sysThreadSetJavaThread(t, thread);
  t->dump = sysThreadDumpInfo;
  *out = t;
  return 0;
}

void sysThreadExit(void) {
  sys_thread_t *self = sysThreadSelf();
  // Done first, while the thread still has its Java object and environment.
  ReleaseThinMonitors(self);
  if (HObject *thread = sysThreadGetJavaThread(self)) {
    Classjava_lang_Thread *body = threadBody(thread);
    body->PrivateInfo = 0;
    if (ExecEnv *ee = body->eetop) {
      // Detached before it is deleted, so that envOf finds null rather than a freed environment.
      body->eetop = nullptr;
      DeleteExecEnv(ee);
    }
  }
  // The mark is removed together with the lowering, so a thread counts down once. Going from 2 to
  // 1 wakes nobody; going from 1 to 0 wakes WaitForUserThreads.
  if (isCounted(self)) {
    PR_EnterMonitor(g_startLock);
    PR_SetThreadPrivate(self, g_countedKey, nullptr);
    if (--g_userThreads == 0) PR_NotifyAll(g_startLock);
    PR_ExitMonitor(g_startLock);
  }
  PR_Exit();
}

void sysThreadForEach(SysThreadVisitor function, void *argument) {
  ForEachRecord r{function, argument};
  PR_EnumerateThreads(visitJavaThread, &r);
}

// The exception is in the environment before the runtime is told of it, so the target finds it
// there when it reacts. A thread without an environment gets only the runtime's pending mark.
void sysThreadPostException(sys_thread_t *t, HObject *exception) {
  if (ExecEnv *ee = envOf(t)) {
    ee->exceptionKind = 1;
    ee->exception = exception;
  }
  PR_SetPendingException(t);
  PR_Yield();
}

// Repeats until the runtime reports nothing pending, so several posts are all dropped. The
// exception stored in the environment is not touched.
void sysThreadClearPendingExceptions(sys_thread_t *t) {
  while (PR_PendingException(t) != 0) PR_ClearPendingException(t);
}

// The running thread's answer is its present frame; another thread's is the lowest point saved for
// its stack, or null when it has no stack record.
void *sysThreadStackPointer(sys_thread_t *t) {
  if (t == sysThreadSelf()) return __builtin_frame_address(0);
  return t->stack != nullptr ? t->stack->lowestSaved : nullptr;
}

// Exactly NATIVE_STACK_RESERVE bytes left already counts as too little: the result is 1 only above
// it.
int32 sysThreadCheckStack(void) { return PR_StackSpaceLeft(sysThreadSelf()) > NATIVE_STACK_RESERVE ? 1 : 0; }

void sysThreadSetNativeStackMark(sys_thread_t *, void *) {}

void *sysThreadGetNativeStackMark(sys_thread_t *) { return nullptr; }

void sysThreadSetStackBase(HObject *, void *) {}

void sysThreadInterrupt(sys_thread_t *) {}

bool16 sysThreadIsInterrupted(sys_thread_t *, bool16) { return PR_FALSE; }

// Installed as the dump function of created, attached and primordial threads. The stream argument
// is ignored: everything goes to the console's error stream.
void sysThreadDumpInfo(sys_thread_t *t, FILE *) {
  HObject *thread = sysThreadGetJavaThread(t);
  if (thread == nullptr) return;
  Classjava_lang_Thread *body = threadBody(thread);
  if (body->group != nullptr) {
    auto *group = static_cast<Classjava_lang_ThreadGroup *>(body->group->body);
    // Starts empty so that a group without a name prints as an empty one.
    char name[kGroupNameBytes] = "";
    if (group->name != nullptr) javaString2CString(group->name, name, sizeof name);
    rt_fprintf(consoleErrorStream, "    in group %s\n", name);
  } else {
    rt_fprintf(consoleErrorStream, "    no group\n");
  }
  if (body->eetop != nullptr) dumpFrames(body->eetop);
}

void SuspendAllJavaThreads(void) { sysThreadForEach(suspendOther, nullptr); }

// Marks the environment with -1 only when its kind is 0, so an exception posted with kind 1 is not
// overwritten. PR_FALSE means the current thread has no environment to mark.
bool16 JavaYieldHook(void) {
  ExecEnv *ee = EE();
  if (ee == nullptr) return PR_FALSE;
  if (ee->exceptionKind == 0) ee->exceptionKind = -1;
  return PR_TRUE;
}

void InitThreadStartLock(void) {
  // A second call must not replace the monitor or the key: threads may be waiting on the first
  // monitor and carry marks under the first key.
  if (g_startLock != nullptr) return;
  g_startLock = PR_NewNamedMonitor("thread-start-lock");
  g_countedKey = PR_NewThreadPrivateID();
}

// Returns null on failure: a missing class is reported through *message, a failed allocation as an
// OutOfMemoryError on ee. Success sets *message to null.
HObject *CreatePrimordialThread(ExecEnv *ee, const char **message) {
  classJavaLangThread = stickyClass(ee, "java/lang/Thread", message, "cannot find class java/lang/Thread");
  if (classJavaLangThread == nullptr) return nullptr;
  HObject *thread = ObjectAlloc(classJavaLangThread);
  if (thread == nullptr) {
    SignalError(ee, "java/lang/OutOfMemoryError", nullptr);
    return nullptr;
  }
  // Object, environment and runtime thread are tied together before the group's constructor below
  // runs Java code on this thread.
  threadBody(thread)->eetop = ee;
  ee->thread = thread;
  threadBody(thread)->PrivateInfo = reinterpret_cast<int32>(sysThreadSelf());
  sysThreadSetJavaThread(sysThreadSelf(), thread);
  ClassHandle *groupClass =
      stickyClass(ee, "java/lang/ThreadGroup", message, "cannot find class java/lang/ThreadGroup");
  if (groupClass == nullptr) return nullptr;
  // The group's constructor is not public: called without access checks.
  HObject *group = execute_java_constructor(reinterpret_cast<ExecEnv *>(-1), nullptr, groupClass, "()");
  if (group == nullptr) {
    SignalError(ee, "java/lang/OutOfMemoryError", nullptr);
    return nullptr;
  }
  // Only the lookup matters here: a missing class stops the start-up now.
  if (stickyClass(ee, "corvane/applet/AppletThreadGroup", message,
                  "cannot find class corvane/applet/AppletThreadGroup") == nullptr)
    return nullptr;
  threadBody(thread)->group = group;
  volatile char stackBase = 0;
  InitializeThreadSystem(thread, const_cast<char *>(&stackBase));
  *message = nullptr;
  return thread;
}

void InitializeThreadSystem(HObject *thread, void *stackBase) {
  // Comes before any thread is made, because sysThreadCreate enters this lock and uses the key
  // made with it.
  InitThreadStartLock();
  threadQueueLock = static_cast<sys_mon_t *>(rt_calloc(1, static_cast<size_t>(sysMonitorSize())));
  if (threadQueueLock != nullptr) sysMonitorInit(threadQueueLock, "Thread queue lock");
  sys_thread_t *self = sysThreadSelf();
  self->dump = sysThreadDumpInfo;
  PR_SetInterruptSwitchHook(switchHook, nullptr);
  threadBody(thread)->PrivateInfo = reinterpret_cast<int32>(self);
  // The Java field and the runtime's priority are set together so that they agree.
  threadBody(thread)->priority = 5;
  sysThreadSetPriority(self, 5);
  StartFinalizerThread();
  InitStaticExceptions();
  sysThreadSetStackBase(thread, stackBase);
}

// Needs the primordial thread's environment, whose Thread object was allocated without a
// constructor; the init call at the end supplies its group, a null Runnable and its name. One
// string "main" names both group and thread. A missing string, class or group ends as
// OutOfMemoryError.
void CreateMainThreadGroup(void) {
  ExecEnv *ee = EE();
  Hjava_lang_String *name = makeJavaStringUTF("main");
  ClassHandle *groupClass = FindStickySystemClass(ee, "java/lang/ThreadGroup", PR_TRUE);
  HObject *group = name != nullptr && groupClass != nullptr
                       ? execute_java_constructor(ee, nullptr, groupClass, "(Ljava/lang/String;)", name)
                       : nullptr;
  if (group == nullptr) {
    SignalError(ee, "java/lang/OutOfMemoryError", nullptr);
    return;
  }
  mainThreadGroup = group;
  execute_java_dynamic_method(ee, ee->thread, "init",
                              "(Ljava/lang/ThreadGroup;Ljava/lang/Runnable;Ljava/lang/String;)V", group,
                              nullptr, name);
}

// The count is tested with the lock held, and PR_Wait gives the lock up while waiting, so an
// exiting thread can enter to lower it. Each wake-up tests the count again.
void WaitForUserThreads(void) {
  PR_EnterMonitor(g_startLock);
  while (g_userThreads > 0) PR_Wait(g_startLock, LL_MAXINT);
  PR_ExitMonitor(g_startLock);
}

int32 UserThreadCount(void) { return g_userThreads; }

void SetThreadName(HObject *thread, HArray *name) { threadBody(thread)->name = name; }

// Null when the current thread has no Java object.
HArray *CurrentThreadName(void) {
  HObject *thread = sysThreadGetJavaThread(sysThreadSelf());
  return thread != nullptr ? threadBody(thread)->name : nullptr;
}
