/*
 * jvexcept.h: raising Java exceptions, stack traces and handler search.
 *
 * An exception is a pending state of an environment: exceptionKind 1 and
 * the object in `exception` (-1, a yield the clock asked for, is none).
 * SignalError never fails: a name that names
 * no class raises java/lang/UnknownError with the same message, and when
 * no object can be made one of the two static exceptions (1
 * NoClassDefFoundError, 2 OutOfMemoryError, ready once
 * InitStaticExceptions ran; before that the object is null) stands in.  A
 * trace records only the bytecode address of each frame; the method is
 * found again when it is printed.  A pending state without an object
 * matches no handler and is described as nothing.
 */
#ifndef BEANVM16_JVEXCEPT_H
#define BEANVM16_JVEXCEPT_H

#include "beanvm16/jvexec.h"
#include "beanvm16/jvstring.h"
#include "beanvm16/jvtypes.h"

PR_BEGIN_EXTERN_C

/* The fields of java/lang/Throwable the VM reads, in declaration order. */
typedef struct Classjava_lang_Throwable {
  HArray *backtrace; /* int[] of bytecode addresses, 0 past the recorded frames */
  Hjava_lang_String *detailMessage;
} Classjava_lang_Throwable;

/* One entry of a method's line-number table, in ascending start order. */
typedef struct LineNumberEntry {
  uint32 start_pc;
  uint32 line_number;
} LineNumberEntry;

enum { STATIC_NO_CLASS_DEF = 1, STATIC_OUT_OF_MEMORY = 2 };

PR_PUBLIC_API(void) SignalError(ExecEnv *ee, const char *className, const char *message);
PR_PUBLIC_API(void) SignalErrorOfClass(ExecEnv *ee, ClassHandle *cb, const char *message);
PR_PUBLIC_API(void) SignalOutOfMemory(void);
/* Kind above 0: a yield request (-1) is no exception. */
PR_PUBLIC_API(bool16) exceptionOccurred(ExecEnv *ee);
PR_PUBLIC_API(void) exceptionClear(ExecEnv *ee);
PR_PUBLIC_API(void) exceptionDescribe(ExecEnv *ee);

/* A pending exception set aside while the VM does work that must run
 * with none pending (class lookup answers null while one is), and put
 * back afterwards. */
typedef struct HeldException {
  int8 kind; /* the environment's exceptionKind; above 0 when one was held */
  HObject *exception;
} HeldException;
/* Moves a pending exception into *held and clears it from the environment. */
PR_PUBLIC_API(void) HoldPendingException(ExecEnv *ee, HeldException *held);
/* Makes the held exception pending again (nothing when none was held). */
PR_PUBLIC_API(void) RestorePendingException(ExecEnv *ee, const HeldException *held);

PR_PUBLIC_API(void) InitStaticExceptions(void);
PR_PUBLIC_API(HObject *) GetStaticException(int32 index);

PR_PUBLIC_API(void) FillInStackTrace(HObject *throwable, ExecEnv *ee);
PR_PUBLIC_API(HObject *) java_lang_Throwable_fillInStackTrace(HObject *self);
PR_PUBLIC_API(void) java_lang_Throwable_printStackTrace0(HObject *self, HObject *stream);

/* The handler address for an exception thrown at pc in the frame, or
 * null (also when resolving a catch class failed: its error is pending). */
PR_PUBLIC_API(uint8 *) ExceptionHandlerSearch(ExecEnv *ee, JavaFrame *frame, HObject *exception,
                                              uint8 *pc);

/* "pkg.Class.method(File.java:12)" into [buffer, end); the end of the
 * text.  Nothing without a method. */
PR_PUBLIC_API(char *) FormatJavaFrame(uint8 *pc, MethodBlock *mb, char *buffer, char *end);
PR_PUBLIC_API(int32) PCToLineNumber(MethodBlock *mb, uint32 offset);
PR_PUBLIC_API(MethodBlock *) FindMethodByPC(uint8 *pc);
PR_PUBLIC_API(int32) CountJavaFrames(JavaFrame *frame);

/* A short text for any handle, in a static buffer the next call
 * overwrites. */
#define DESCRIBE_BUFFER 100
PR_PUBLIC_API(char *) DescribeObject(HObject *handle);

/* No debugger interface exists: raises IllegalAccessError. */
PR_PUBLIC_API(void) set_debugger_hooks(void);

PR_END_EXTERN_C

#endif
