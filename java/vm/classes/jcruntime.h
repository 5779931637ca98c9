/*
 * jcruntime.h: the natives of java.lang.Runtime (all but process
 * execution) and corvane.misc.ObjectHeader.
 *
 * The memory figures add the heap's held-back part to its own.  Native
 * libraries load only through the runtime's registry of built modules, by
 * name; a name it does not know loads nothing and gives false.  Texts
 * passed in are taken whole, as long as they are.  ObjectHeader reads and
 * writes the two bits the collector keeps free in an object's header for
 * Java code of the system.  exitInternal ends the VM through its exit
 * routine, which calls the host's exit hook first.  The call-profile
 * switch turns the call profiler on and off.
 */
#ifndef BEANVM16_JCRUNTIME_H
#define BEANVM16_JCRUNTIME_H

#include "beanvm16/jvstring.h"
#include "beanvm16/jvtypes.h"

PR_BEGIN_EXTERN_C

/* Set by Runtime.runFinalizersOnExit: whether the VM's exit runs the
 * finalizers still pending. */
PR_PUBLIC_DATA(int16) runFinalizersOnExit;

/* Sets the call profiler's switch (interp/jvprofile.h); turning it on
 * gives an empty table (the switch stays off when no table can be had): 0. */
PR_PUBLIC_API(int32) SetCallProfiling(int16 on);

/* Does not return: the exit hook runs, then the calling thread ends. */
PR_PUBLIC_API(void) java_lang_Runtime_exitInternal(HObject *self, int32 status);
PR_PUBLIC_API(void) java_lang_Runtime_runFinalizersOnExit0(void *unused, int32 on);
PR_PUBLIC_API(int64) java_lang_Runtime_freeMemory(HObject *self);
PR_PUBLIC_API(int64) java_lang_Runtime_totalMemory(HObject *self);
PR_PUBLIC_API(void) java_lang_Runtime_gc(HObject *self);
PR_PUBLIC_API(void) java_lang_Runtime_runFinalization(HObject *self);
PR_PUBLIC_API(void) java_lang_Runtime_traceInstructions(HObject *self, int32 on);
PR_PUBLIC_API(void) java_lang_Runtime_traceMethodCalls(HObject *self, int32 on);
PR_PUBLIC_API(Hjava_lang_String *) java_lang_Runtime_initializeLinkerInternal(HObject *self);
PR_PUBLIC_API(Hjava_lang_String *) java_lang_Runtime_buildLibName(HObject *self, Hjava_lang_String *directory,
                                                                  Hjava_lang_String *name);
PR_PUBLIC_API(int32) java_lang_Runtime_loadFileInternal(HObject *self, Hjava_lang_String *file);

PR_PUBLIC_API(int32) corvane_misc_ObjectHeader_GetObjectHeader(void *unused, HObject *object);
PR_PUBLIC_API(int32) corvane_misc_ObjectHeader_SetObjectHeader(void *unused, HObject *object, int32 bits);

PR_END_EXTERN_C

#endif
