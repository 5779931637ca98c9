/*
 * jvjni.h: the VM's side of the native method interface: the JNIEnv of
 * every execution environment, the reference tables and the two function
 * tables.
 *
 * The JNIEnv handed to native code is the jniEnv member of the thread's
 * ExecEnv; its first word points at the direct table (operations called
 * as they are) or the wrapper table (the same operations with the
 * thread's native stack marked around them).  A reference is +n for entry
 * n - 1 of the thread's local table, -n for entry n - 1 of the global
 * table, 0 for null; an object has at most one entry per local frame and
 * one in the global table, repeated references raise its use count.  A
 * reference that names no entry in use is a JNI panic, as is every other
 * broken rule the operations detect: the message and the Java stack go to
 * the console and the calling thread ends.
 */
#ifndef BEANVM16_JVJNI_H
#define BEANVM16_JVJNI_H

#include "basert16/prgc.h"
#include "beanvm16/jni.h"
#include "beanvm16/jvexec.h"
#include "jvhooks.h"

PR_BEGIN_EXTERN_C

/* The two instances of the function table, and the name of each slot
 * (null for the reserved ones). */
PR_PUBLIC_DATA(const struct JNINativeInterface_) jni_DirectTable;
PR_PUBLIC_DATA(const struct JNINativeInterface_) jni_WrapperTable;
PR_PUBLIC_DATA(const char *const) jni_SlotNames[220];

/* A table holds at most this many entries (its counts are 16-bit). */
#define JNI_MAX_REFERENCES 32767

/* jni_InitEnv, jni_FreeEnv and jni_RegisterRoots, which the environments
 * call: jvhooks.h. */
PR_PUBLIC_API(void) jni_MarkRoots(PRGCMarkPointerProc markOne);
/* The environment whose JNIEnv this is. */
PR_PUBLIC_API(ExecEnv *) jni_Env(JNIEnv *env);
/* The global table (for the tests). */
PR_PUBLIC_API(const JNIRefTable *) jni_GlobalTable(void);

PR_END_EXTERN_C

#endif
