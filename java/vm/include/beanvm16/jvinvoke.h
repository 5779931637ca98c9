/*
 * jvinvoke.h: the JNI 1.1 invocation interface: creating the one virtual
 * machine of the process, binding native threads to Java threads, and
 * finding a class's main method for the command-line launcher.
 *
 * A VM has been created once the primordial environment holds a first Java
 * stack segment; a second creation is then refused for the life of the
 * process, also after DestroyJavaVM.  The VM is alive from its creation
 * (by JNI_CreateJavaVM or by the JRI, which shares the flag) until it is
 * destroyed; GetCreatedJavaVMs, GetJavaVM and AttachCurrentThread see only
 * a live VM.  The spare thread (an environment and a Thread object made
 * ahead of time by a thread that has an environment) is what the next
 * attach consumes; without one, attach fails.
 */
#ifndef BEANVM16_JVINVOKE_H
#define BEANVM16_JVINVOKE_H

#include "beanvm16/jni.h"
#include "beanvm16/jvexec.h"
#include "beanvm16/jvsys.h"

PR_BEGIN_EXTERN_C

/* The invocation table, in the standard's order: three reserved slots. */
struct JNIInvokeInterface_ {
  void *reserved0;
  void *reserved1;
  void *reserved2;
  jint (*DestroyJavaVM)(JavaVM *vm);
  jint (*AttachCurrentThread)(JavaVM *vm, JNIEnv **env, void *args);
  jint (*DetachCurrentThread)(JavaVM *vm);
};

/* The one JavaVM record: its table, and the creating thread's environment,
 * whose JNIEnv creation hands out. */
struct JavaVM_ {
  const struct JNIInvokeInterface_ *functions;
  ExecEnv *primordial;
};

/* Fills the record with the defaults (Java stack 409,600 bytes, verify
 * mode 1, class collection on, the VM's own output hook): 0. */
PR_PUBLIC_API(jint) JNI_GetDefaultJavaVMInitArgs(JavaVMInitArgs *args);
/* Creates the VM from the record on the calling thread: 0 with the JavaVM
 * and the thread's JNIEnv stored; -1 with nothing written when a VM was
 * created before; -1 with both outputs null when the start-up failed (its
 * message went to the console). */
PR_PUBLIC_API(jint) JNI_CreateJavaVM(JavaVM **vm, JNIEnv **env, JavaVMInitArgs *args);
/* The live VM: count 1 (and the array's first element when length > 0),
 * else count 0; the count is written only when `count` is given.  Always 0. */
PR_PUBLIC_API(jint) JNI_GetCreatedJavaVMs(JavaVM **vms, jsize length, jsize *count);

/* Slot 219: 0 with the JavaVM stored, -1 when no VM is alive. */
PR_PUBLIC_API(jint) jni_GetJavaVM(JNIEnv *env, JavaVM **vm);

/* The created-and-alive flag the JRI shares: set by a creation, cleared by
 * the destruction. */
PR_PUBLIC_API(bool16) JavaVMIsAlive(void);
PR_PUBLIC_API(void) JavaVMSetAlive(bool16 alive);
/* Whether a VM was created in this process (alive or destroyed since). */
PR_PUBLIC_API(bool16) JavaVMWasCreated(void);
/* The start-up both creations share: the record's settings applied, the
 * runtime libraries loaded, the VM started in the primordial environment;
 * the start-up sequence's result (0 on success). */
PR_PUBLIC_API(int16) JavaVMStart(const JavaVMInitArgs *args);
/* The process's primordial environment (static), which every creation
 * starts the VM in. */
PR_PUBLIC_API(ExecEnv *) JavaVMPrimordialEnv(void);

/* Makes the next spare thread with the caller's environment; on a failure
 * no spare is left (attach then fails) and any exception stays pending. */
PR_PUBLIC_API(void) jni_PrepareSpareThread(JNIEnv *env);

/* public static void main(String[]) of the class or its nearest
 * superclass that has a main(String[]): the method, or null with the
 * reason in *message ("main must return void\n", "main must be public and
 * static\n", "void main(String argv[]) is not defined\n"); *message is null
 * on success. */
PR_PUBLIC_API(MethodBlock *) FindMainMethod(ClassHandle *cb, const char **message);

PR_END_EXTERN_C

#endif
