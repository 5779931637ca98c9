/*
 * jvthread.h: Java threads over the portable runtime's threads.
 *
 * A runtime thread that runs Java code carries its java/lang/Thread object
 * as thread-private data under JAVA_THREAD_KEY; the object's PrivateInfo
 * field holds the runtime thread and its eetop field the ExecEnv.  Java
 * priority p is runtime priority p + 10.  New threads are made suspended,
 * under the runtime name "_java", while "thread-start-lock" is held, so a
 * new thread runs nothing before its creator is done; their first resume
 * renames them after their Java name.  The user-thread count covers the
 * threads made as user threads and only those: it goes down once for each
 * when it exits, under "thread-start-lock", which is notified at 0.  The
 * clock's interrupt-switch hook asks the current environment to yield
 * (exceptionKind -1) so the interpreter switches at its next safe point.
 */
#ifndef BEANVM16_JVTHREAD_H
#define BEANVM16_JVTHREAD_H

#include <stdio.h>

#include "basert16/prthread.h"
#include "beanvm16/jvexec.h"

PR_BEGIN_EXTERN_C

typedef PRThread sys_thread_t;
typedef void (*JavaThreadBody)(void *argument);

/* Failures of creation and attachment. */
#define SYS_NORESOURCE (-6)
/* Runtime priority of a Java priority 0. */
#define JAVA_PRIORITY_BASE 10

/* The first fields of java/lang/ThreadGroup, in declaration order. */
typedef struct Classjava_lang_ThreadGroup {
  HObject *parent;
  JHandle *name; /* a String */
  int32 maxPriority;
} Classjava_lang_ThreadGroup;

/* The well-known class java/lang/Thread once the primordial thread exists. */
PR_PUBLIC_DATA(ClassHandle *) classJavaLangThread;
/* "Thread queue lock", made by InitializeThreadSystem. */
PR_PUBLIC_DATA(sys_mon_t *) threadQueueLock;
/* The "main" thread group once CreateMainThreadGroup made it, else null. */
PR_PUBLIC_DATA(HObject *) mainThreadGroup;

PR_PUBLIC_API(sys_thread_t *) sysThreadSelf(void);
PR_PUBLIC_API(void) sysThreadYield(void);
PR_PUBLIC_API(void) sysThreadSuspend(sys_thread_t *t);
/* Renames a thread still called "_java" after its Java name, then resumes it. */
PR_PUBLIC_API(void) sysThreadResume(sys_thread_t *t);
PR_PUBLIC_API(int32) sysThreadDestroy(sys_thread_t *t);
PR_PUBLIC_API(int32) sysThreadSetPriority(sys_thread_t *t, int32 javaPriority);
PR_PUBLIC_API(int32) sysThreadGetPriority(sys_thread_t *t, int32 *javaPriority);
/* Stores the binding; a refused binding ends the process with a message. */
PR_PUBLIC_API(void) sysThreadSetJavaThread(sys_thread_t *t, HObject *thread);
PR_PUBLIC_API(HObject *) sysThreadGetJavaThread(sys_thread_t *t);

/* A suspended new thread that will run body(thread) and then exit: 0, or
 * SYS_NORESOURCE with *out null and no binding.  A user thread is counted
 * from here on. */
PR_PUBLIC_API(int32) sysThreadCreate(uint32 stackSize, bool16 userThread, JavaThreadBody body,
                                     sys_thread_t **out, HObject *thread);
/* Binds the calling native thread to the Java thread: 0 or SYS_NORESOURCE. */
PR_PUBLIC_API(int32) sysThreadAttach(sys_thread_t **out, HObject *thread);
/* Unbinds the caller (its environment deleted and the fields cleared),
 * lowers the count when the caller was counted, and ends the thread. */
PR_PUBLIC_API(void) sysThreadExit(void) __attribute__((noreturn));
/* function(t, argument) for every runtime thread carrying a Java thread. */
typedef void (*SysThreadVisitor)(sys_thread_t *t, void *argument);
PR_PUBLIC_API(void) sysThreadForEach(SysThreadVisitor function, void *argument);
PR_PUBLIC_API(void) sysThreadPostException(sys_thread_t *t, HObject *exception);
PR_PUBLIC_API(void) sysThreadClearPendingExceptions(sys_thread_t *t);
/* The caller's native stack position, or another thread's lowest saved
 * stack address. */
PR_PUBLIC_API(void *) sysThreadStackPointer(sys_thread_t *t);
/* 1 while the calling thread's native stack has room for another nested
 * call into Java, else 0. */
PR_PUBLIC_API(int32) sysThreadCheckStack(void);
/* The native stack room sysThreadCheckStack keeps in reserve. */
#define NATIVE_STACK_RESERVE 8192
PR_PUBLIC_API(void) sysThreadSetNativeStackMark(sys_thread_t *t, void *mark);
PR_PUBLIC_API(void *) sysThreadGetNativeStackMark(sys_thread_t *t);
PR_PUBLIC_API(void) sysThreadSetStackBase(HObject *thread, void *base);
PR_PUBLIC_API(void) sysThreadInterrupt(sys_thread_t *t);
PR_PUBLIC_API(bool16) sysThreadIsInterrupted(sys_thread_t *t, bool16 clear);
/* The dump routine of every Java runtime thread: its group and frames. */
PR_PUBLIC_API(void) sysThreadDumpInfo(sys_thread_t *t, FILE *stream);
/* Suspends every Java thread but the caller. */
PR_PUBLIC_API(void) SuspendAllJavaThreads(void);

/* The clock's interrupt-switch hook: asks the current environment (or the
 * primordial one) to yield unless an exception is pending; whether an
 * environment exists. */
PR_PUBLIC_API(bool16) JavaYieldHook(void);

/* Makes "thread-start-lock" (VM creation, before any thread). */
PR_PUBLIC_API(void) InitThreadStartLock(void);
/* The primordial Thread object bound to `ee` with its group, the thread
 * system started; null with *message set (a missing class) or with
 * OutOfMemoryError pending. */
PR_PUBLIC_API(HObject *) CreatePrimordialThread(ExecEnv *ee, const char **message);
PR_PUBLIC_API(void) InitializeThreadSystem(HObject *thread, void *stackBase);
/* The "main" group, and the primordial thread's init with it. */
PR_PUBLIC_API(void) CreateMainThreadGroup(void);
/* Waits on "thread-start-lock" until no counted user thread is left. */
PR_PUBLIC_API(void) WaitForUserThreads(void);
/* Started threads made as user threads that have not exited. */
PR_PUBLIC_API(int32) UserThreadCount(void);
PR_PUBLIC_API(void) SetThreadName(HObject *thread, HArray *name);
PR_PUBLIC_API(HArray *) CurrentThreadName(void);

PR_END_EXTERN_C

#endif
