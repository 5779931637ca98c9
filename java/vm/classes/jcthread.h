/*
 * jcthread.h: the natives of java.lang.Thread, the body every thread that
 * Thread.start makes runs, and the VM's console error stream as Java code
 * reaches it.
 *
 * A Thread is new (no runtime thread), started (its PrivateInfo holds the
 * runtime thread and its stopped flag is clear: alive), or stopped or
 * finished (the flag set).  start works once and holds the object's
 * monitor, as stop0 does; the body sets the flag when run has ended,
 * hands an uncaught exception to the thread's group and calls the
 * thread's exit until it has left its group.  A thread stopped before its
 * body called run never runs it, and still leaves its group.  sleep waits
 * on a monitor keyed by the sleeping thread's own runtime record, which
 * nothing else uses, so only the runtime (a stop, an interrupt) ends it
 * early.  The operations on another thread do nothing to a thread that
 * was never started.
 */
#ifndef BEANVM16_JCTHREAD_H
#define BEANVM16_JCTHREAD_H

#include "beanvm16/jvstring.h"
#include "beanvm16/jvtypes.h"

PR_BEGIN_EXTERN_C

/* The calling thread's Thread object; null on a runtime thread that runs
 * no Java code. */
PR_PUBLIC_API(HObject *) threadSelf(void);

/* Stores the three stream handles straight into System's static fields
 * "in", "out" and "err" (each only when the field exists), running no Java
 * code: 1, or 0 (nothing changed) when System cannot be found. */
PR_PUBLIC_API(int32) braindead_win16_thunk_to_setSystemIO(void *unused, HObject *in, HObject *out,
                                                           HObject *err);

PR_PUBLIC_API(HObject *) java_lang_Thread_currentThread(void *unused);
PR_PUBLIC_API(void) java_lang_Thread_yield(void *unused);
/* IllegalArgumentException for a negative time; up to 4 ms only yields. */
PR_PUBLIC_API(void) java_lang_Thread_sleep(void *unused, int64 millis);
/* IllegalThreadStateException when the thread has a runtime thread
 * already, OutOfMemoryError when no thread or first stack can be had. */
PR_PUBLIC_API(void) java_lang_Thread_start(HObject *self);
PR_PUBLIC_API(int32) java_lang_Thread_isInterrupted(HObject *self, int32 clear);
PR_PUBLIC_API(int32) java_lang_Thread_isAlive(HObject *self);
/* The frames that run a method, from the thread's current one down; 0
 * for a thread without environment or frame. */
PR_PUBLIC_API(int32) java_lang_Thread_countStackFrames(HObject *self);
PR_PUBLIC_API(void) java_lang_Thread_setPriority0(HObject *self, int32 priority);
/* NullPointerException for a null throwable; a ThreadDeath loses its
 * trace before it is posted to the thread. */
PR_PUBLIC_API(void) java_lang_Thread_stop0(HObject *self, HObject *throwable);
PR_PUBLIC_API(void) java_lang_Thread_suspend0(HObject *self);
PR_PUBLIC_API(void) java_lang_Thread_resume0(HObject *self);
PR_PUBLIC_API(void) java_lang_Thread_interrupt0(HObject *self);

/* The text on the VM's console error stream, as it is. */
PR_PUBLIC_API(void) corvane_misc_ErrorConsole_write(void *unused, Hjava_lang_String *text);

PR_END_EXTERN_C

#endif
