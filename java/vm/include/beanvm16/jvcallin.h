/*
 * jvcallin.h: calls from native code into Java, object creation, static
 * initialisers, type tests and multi-dimensional arrays.
 *
 * A call-in builds a frame of its own on the thread's Java stack, above
 * the current frame's operand stack, with a private four-byte code (one
 * invoke, then return) and a private six-entry constant pool, and runs it
 * with a nested ExecuteJava, so that lookup, access checks, invocation and
 * exception handling are those of ordinary bytecode.  An exception pending
 * before a call is dropped; after it, the result is 0 and the exception
 * stays pending (exceptionKind above 0).  The caller's frame is current
 * again whatever happened.  Every function returns 0 or null with the
 * exception pending, except that an invalid signature only prints.
 */
#ifndef BEANVM16_JVCALLIN_H
#define BEANVM16_JVCALLIN_H

#include <stdarg.h>

#include "beanvm16/jvexec.h"
#include "beanvm16/jvobject.h"
#include "beanvm16/jvtypes.h"

PR_BEGIN_EXTERN_C

/* Receives the first (lower-address) word of a long or double result. */
typedef struct CallInSecondWord {
  uint32 word;
} CallInSecondWord;

/* The worker of every call-in: `target` is the receiver, or the class of a
 * static call; `mb` (or null: looked up by name and signature) the method;
 * `floatsAsFloats` says whether float arguments are 32-bit floats (else
 * doubles, as a variable argument list promotes them). */
PR_PUBLIC_API(int32) do_execute_java_method_vararg(ExecEnv *ee, void *target, const char *name,
                                                   const char *signature, MethodBlock *mb,
                                                   bool16 isStatic, va_list args,
                                                   CallInSecondWord *secondWord,
                                                   bool16 floatsAsFloats);
PR_PUBLIC_API(int32) do_execute_java_method(ExecEnv *ee, void *target, const char *name,
                                            const char *signature, MethodBlock *mb,
                                            bool16 isStatic, ...);

/* The call-ins by name and signature (the base names them in the hooks
 * header too): a new instance of the class named or given (cb)... */
PR_PUBLIC_API(HObject *) execute_java_constructor(ExecEnv *ee, const char *className, ClassHandle *cb,
                                                  const char *signature, ...);
/* ...and the result word of a static or an instance method. */
PR_PUBLIC_API(int32) execute_java_static_method(ExecEnv *ee, ClassHandle *cb, const char *method,
                                                const char *signature, ...);
PR_PUBLIC_API(int32) execute_java_dynamic_method(ExecEnv *ee, HObject *object, const char *method,
                                                 const char *signature, ...);

/* `ee` null: EE() with access checks; (ExecEnv *)-1: EE() without. */
PR_PUBLIC_API(HObject *) execute_java_constructor_vararg(ExecEnv *ee, const char *className,
                                                         ClassHandle *cb, const char *signature,
                                                         va_list args);

/* Where a call-in frame of `words` operand words goes: above the current
 * frame's operands, else at the start of the next segment (*segment says
 * which); null with OutOfMemoryError (the message, or none) pending when
 * no segment can be had. */
PR_PUBLIC_API(JavaFrame *) PlaceCallInFrame(ExecEnv *ee, int32 words, JavaStack **segment, const char *message);

/* is_instance_of: beanvm16/jvobject.h; newobject and MultiArrayAlloc: the
 * interpreter's header. */
PR_PUBLIC_API(bool16) is_subclass_of(ClassHandle *cb, ClassHandle *other, ExecEnv *ee);
PR_PUBLIC_API(bool16) ImplementsInterface(ClassHandle *cb, ClassHandle *iface);
PR_PUBLIC_API(bool16) ArrayIsInstance(HArray *array, ClassHandle *arrayClass, ExecEnv *ee);

PR_END_EXTERN_C

#endif
