// jcthread.cpp: the natives of java.lang.Thread and the thread body (see
// classes/jcthread.h).
#include "classes/jcthread.h"

#include "basert16/prhost.h"
#include "beanvm16/jvcallin.h"
#include "beanvm16/jvconsole.h"
#include "beanvm16/jvexcept.h"
#include "link/jvfind.h"
#include "link/jvlink.h"
#include "beanvm16/jvsys.h"
#include "beanvm16/jvthread.h"
#include "classes/jcshared.h"

namespace {

// Waits this short only yield the processor.
constexpr int32 kLongestYield = 4;
// How often the body asks a thread still in its group to leave it.
constexpr int kExitAttempts = 3;
// The native stack of a thread start makes: the runtime's default.
constexpr uint32 kNativeStackSize = 0;

Classjava_lang_Thread *fieldsOf(HObject *thread) { return static_cast<Classjava_lang_Thread *>(thread->body); }

// The runtime thread of a started thread, else null.
sys_thread_t *runtimeThreadOf(HObject *thread) {
  // PrivateInfo holds the pointer as a 32-bit integer; it is 0 until startLocked stores it.
  return reinterpret_cast<sys_thread_t *>(fieldsOf(thread)->PrivateInfo);
}

// Hands the pending exception, if any, to the thread's group.
void reportUncaught(ExecEnv *ee, HObject *thread) {
  HObject *group = fieldsOf(thread)->group;
  // Without a group the exception stays pending here, and no handler is called.
  if (!exceptionOccurred(ee) || group == nullptr) return;
  HObject *thrown = ee->exception;
  // Cleared before the call, so that uncaughtException starts with nothing pending; the throwable
  // is kept in a local for its argument.
  exceptionClear(ee);
  execute_java_dynamic_method(ee, group, "uncaughtException", "(Ljava/lang/Thread;Ljava/lang/Throwable;)V",
                              thread, thrown);
}

// Calls the thread's exit until it has left its group, with nothing
// pending each time.
void leaveGroup(ExecEnv *ee, HObject *thread) {
  // Stops as soon as the group field is null. The limit keeps an exit that fails each time from
  // holding the thread forever.
  for (int i = 0; i < kExitAttempts && fieldsOf(thread)->group != nullptr; ++i) {
    // Exceptions sit in two places: those posted to the runtime thread by a stop, and the one in
    // the environment. Both are cleared, or a leftover could cut exit short.
    sysThreadClearPendingExceptions(sysThreadSelf());
    exceptionClear(ee);
    execute_java_dynamic_method(ee, thread, "exit", "()V");
  }
}

// Runs on the new runtime thread with the Thread object as its argument: it builds the
// environment, calls run, then reports, marks and leaves the group in that order.
void threadBody(void *argument) {
  auto *thread = static_cast<HObject *>(argument);
  Classjava_lang_Thread *fields = fieldsOf(thread);
  auto *ee = static_cast<ExecEnv *>(rt_calloc(1, sizeof(ExecEnv)));
  if (ee == nullptr) sysThreadExit();
  InitializeExecEnv(ee, thread);
  if (ee->firstSegment == nullptr) {
    // Raised on the new environment itself, so reportUncaught hands it to the group just like an
    // exception thrown by run.
    SignalError(ee, "java/lang/OutOfMemoryError", nullptr);
  } else {
    // The address of this local marks the stack base; volatile makes the compiler give it real
    // memory.
    volatile char stackBase = 0;
    sysThreadSetStackBase(thread, const_cast<char *>(&stackBase));
    // A thread stopped before it got here never runs.
    if (!fields->stillborn) execute_java_dynamic_method(ee, thread, "run", "()V");
  }
  // Must come before leaveGroup, which clears the pending exception and ends with the group field
  // null, both of which are needed here.
  reportUncaught(ee, thread);
  // Set before leaveGroup, so isAlive is already false while exit runs, and a later stop0 returns
  // without posting anything.
  fields->stillborn = 1;
  leaveGroup(ee, thread);
  sysThreadExit();
}

// Starts the thread under its monitor: false with the exception raised.
bool startLocked(HObject *self) {
  Classjava_lang_Thread *fields = fieldsOf(self);
  // The caller holds the monitor, so two racing starts cannot both find 0 here. Nothing in these
  // natives sets the field back to 0, so a finished thread cannot be started again.
  if (fields->PrivateInfo != 0) {
    SignalError(nullptr, "java/lang/IllegalThreadStateException", nullptr);
    return false;
  }
  fields->initialStack = static_cast<JavaStack *>(rt_malloc(sizeof(JavaStack)));
  sys_thread_t *t = nullptr;
  // When the first stack could not be had, the test stops here and no thread is created. Both
  // failures share the cleanup below, which leaves the object as it was, so start can be tried
  // again.
  if (fields->initialStack == nullptr ||
      sysThreadCreate(kNativeStackSize, fields->daemon ? PR_FALSE : PR_TRUE, threadBody, &t, self) != 0) {
    rt_free(fields->initialStack);
    fields->initialStack = nullptr;
    SignalError(nullptr, "java/lang/OutOfMemoryError", nullptr);
    return false;
  }
  // Stored, and the priority applied, before the resume, so that code run by the thread finds
  // itself alive and its priority set.
  fields->PrivateInfo = reinterpret_cast<int32>(t);
  sysThreadSetPriority(t, fields->priority);
  sysThreadResume(t);
  return true;
}

void stopLocked(HObject *self, HObject *throwable) {
  Classjava_lang_Thread *fields = fieldsOf(self);
  sys_thread_t *t = runtimeThreadOf(self);
  if (t == nullptr || fields->stillborn) return;
  fields->stillborn = 1;
  // Without an environment there is nothing to post to; threadBody sees the flag set above and
  // skips run.
  if (fields->eetop == nullptr) return;
  // A ThreadDeath carries no trace of the thread that stopped another.
  if (classJavaLangThreadDeath != nullptr && is_instance_of(throwable, classJavaLangThreadDeath, EE()))
    static_cast<Classjava_lang_Throwable *>(throwable->body)->backtrace = nullptr;
  sysThreadPostException(t, throwable);
}

void storeStatic(ClassHandle *cb, const char *name, HObject *value) {
  if (auto *slot = static_cast<HObject **>(FindStaticFieldAddress(cb, name))) *slot = value;
}

}  // namespace

HObject *threadSelf(void) { return sysThreadGetJavaThread(sysThreadSelf()); }

int32 braindead_win16_thunk_to_setSystemIO(void *, HObject *in, HObject *out, HObject *err) {
  ClassHandle *system = FindClass(nullptr, "java/lang/System", PR_TRUE);
  if (system == nullptr) return 0;
  storeStatic(system, "in", in);
  storeStatic(system, "out", out);
  storeStatic(system, "err", err);
  return 1;
}

HObject *java_lang_Thread_currentThread(void *) { return threadSelf(); }

void java_lang_Thread_yield(void *) { sysThreadYield(); }

void java_lang_Thread_sleep(void *, int64 millis) {
  int32 wait;
  if (!jc::WaitTimeOf(millis, &wait)) return;
  // The lower bound matters because -1 means no limit: 0 to 4 only yield, 5 waits 5 ms, and -1
  // goes on to the wait.
  if (wait >= 0 && wait <= kLongestYield) {
    sysThreadYield();
    return;
  }
  // The runtime record serves only as a monitor key and is no Java object. The wait needs the
  // monitor held, hence the enter and exit around it.
  auto *key = reinterpret_cast<HObject *>(sysThreadSelf());
  monitorEnter(key);
  monitorWait(key, wait);
  monitorExit(key);
}

void java_lang_Thread_start(HObject *self) {
  monitorEnter(self);
  // The result can be dropped: a failure has already raised its exception, and the monitor must be
  // released either way.
  startLocked(self);
  monitorExit(self);
}

int32 java_lang_Thread_isInterrupted(HObject *self, int32 clear) {
  sys_thread_t *t = runtimeThreadOf(self);
  return t != nullptr && sysThreadIsInterrupted(t, clear != 0 ? PR_TRUE : PR_FALSE);
}

int32 java_lang_Thread_isAlive(HObject *self) {
  // Turns false as soon as stop0 sets the flag, even if the thread is still unwinding out of run.
  return runtimeThreadOf(self) != nullptr && !fieldsOf(self)->stillborn;
}

int32 java_lang_Thread_countStackFrames(HObject *self) {
  if (jc::RefusedAsNull(self)) return -1;
  ExecEnv *ee = fieldsOf(self)->eetop;
  return ee != nullptr ? CountJavaFrames(ee->currentFrame) : 0;
}

void java_lang_Thread_setPriority0(HObject *self, int32 priority) {
  // A thread not yet started is passed over; startLocked applies its priority field later.
  if (sys_thread_t *t = runtimeThreadOf(self)) sysThreadSetPriority(t, priority);
}

void java_lang_Thread_stop0(HObject *self, HObject *throwable) {
  monitorEnter(self);
  if (!jc::RefusedAsNull(throwable)) stopLocked(self, throwable);
  monitorExit(self);
}

void java_lang_Thread_suspend0(HObject *self) {
  if (sys_thread_t *t = runtimeThreadOf(self)) sysThreadSuspend(t);
}

void java_lang_Thread_resume0(HObject *self) {
  if (sys_thread_t *t = runtimeThreadOf(self)) sysThreadResume(t);
}

void java_lang_Thread_interrupt0(HObject *self) {
  if (sys_thread_t *t = runtimeThreadOf(self)) sysThreadInterrupt(t);
}

void corvane_misc_ErrorConsole_write(void *, Hjava_lang_String *text) {
  if (jc::RefusedAsNull(text)) return;
  // The text is an argument, not the format, so a "%" in it prints as it is. The temporary string
  // lives until the call returns.
  ConsolePrintf(consoleErrorStream, "%s", jc::Utf8Of(text).c_str());
}
