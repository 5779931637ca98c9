/*
 * jvinterp.h: the bytecode interpreter, the rewriting of instructions into
 * their quick forms, and the contract every method invoker keeps.
 *
 * ExecuteJava runs one thread's frames, starting in its current frame (the
 * entry frame), until that frame returns or an exception leaves it.  Calls
 * from Java to Java never nest on the native stack: the loop calls the
 * callee's invoker, a bytecode invoker only pushes the callee's frame, and
 * the loop carries on in whatever frame is current afterwards.  Only
 * natives that call back into Java nest a further ExecuteJava.  An
 * instruction that names the constant pool is resolved on its first
 * execution and rewritten in place into its quick form; a rewrite that
 * changes operand bytes writes them first and the opcode last, under
 * "Code rewrite lock", after checking the opcode is still the old one.
 *
 * Who defines what: the interpreter module (jvinterp.cpp, jvquick.cpp)
 * ExecuteJava, the Quicken routines, IsSuperCall and the inlining switch;
 * the call-in module (jvcallin.cpp) newobject, is_instance_of and
 * MultiArrayAlloc; the invoker module (jvinvoker.cpp) every invoker;
 * frames are pushed and popped by PushJavaFrame / PopJavaFrame (jvexec.h).
 */
#ifndef BEANVM16_JVINTERP_H
#define BEANVM16_JVINTERP_H

#include "beanvm16/jvexec.h"
#include "interp/jvinline.h"
#include "beanvm16/jvobject.h"
#include "jvopcode.h"
#include "beanvm16/jvtypes.h"

PR_BEGIN_EXTERN_C

/*
 * The invoker contract (MethodInvoker in jvtypes.h), for every caller of
 * mb->invoker (the loop's invoke instructions, the call-ins, JNI, JRI,
 * reflection):
 *
 *   invoker(o, mb, words, ee) -> true exactly when no exception is pending
 *                                (exceptionKind not above 0) afterwards.
 *
 * o      the receiver for an instance method, the class for a static one.
 * words  mb's argument words, the receiver included (mb->args_size).
 * On entry ee->currentFrame is the caller's frame; its stackTop points at
 * the first argument word (popped, but still in place above stackTop),
 * its lastPc at the invoke instruction and its returnPc at the instruction
 * after it, or returnPc 0 and constantPool = (cp_item *)mb for a call
 * made right after the call site was rewritten (the loop settles that mark
 * when it resumes the frame; invokers leave both alone).
 *
 * A bytecode invoker builds the callee's frame with
 *   PushJavaFrame(ee, mb, caller->stackTop, caller->segment)
 * (returnPc = mb->code, the arguments becoming locals 0..words-1, the
 * monitor of a synchronized method entered), leaves it current and
 * returns true without running any bytecode: the loop resumes at
 * ee->currentFrame->returnPc.  The loop pops that frame again when it
 * returns or an exception leaves it (PopJavaFrame, which leaves its
 * monitor).
 * A native invoker runs the native, which leaves its result words (none,
 * one, or two for long and double, lower address first) at the caller's
 * stackTop, sets the caller's stackTop just past them and returns whether
 * no exception is pending; the caller stays current.
 * On failure an invoker returns false with the exception pending and the
 * caller's frame current (no frame of the callee left behind); the loop
 * then dispatches the exception at the caller's lastPc.
 */

/* Runs the current frame of ee from pc.  True when the entry frame
 * returned normally (its result lies on its caller's operand stack, that
 * is on the entry frame's own operands for a call-in frame), false with
 * an exception pending.  The entry frame stays current either way: the
 * caller of ExecuteJava removes it.  Without native stack room
 * (sysThreadCheckStack) it raises StackOverflowError at once. */
PR_PUBLIC_API(bool16) ExecuteJava(uint8 *pc, ExecEnv *ee);

/* What the loop needs of the call-in module. */
/* A zeroed instance of an already resolved and initialised class; null
 * with OutOfMemoryError pending (the frame's lastPc = pc when pc and ee
 * are both given). */
PR_PUBLIC_API(HObject *) newobject(ClassHandle *cb, uint8 *pc, ExecEnv *ee);
/* is_instance_of: beanvm16/jvobject.h. */
/* A `dimensions`-level array of the array class, counts[0] the outermost
 * level's length (the counts are the interpreter's operand words, already
 * checked not negative); null with the exception pending. */
PR_PUBLIC_API(HArray *) MultiArrayAlloc(int32 dimensions, ClassHandle *arrayClass, int32 *counts);

/* Native stack room for one more nested interpreter (the thread layer's):
 * non-zero when there is room. */
int32 sysThreadCheckStack(void);

/* The inlining switch, jv_InliningSwitch: interp/jvinline.h. */

/* The resolution and rewriting routines of the slow forms (jvquick.cpp).
 * Each returns 0 when rewritten (or already rewritten by another thread)
 * and -1 with the error pending; a refused instruction stays as it was. */
/* The pool entry that the instruction at pc names, once resolved; null
 * with nothing pending when another thread rewrote the instruction
 * meanwhile (dispatch it again), null with the error pending otherwise. */
PR_PUBLIC_API(void *) ResolveInstructionOperand(uint8 *pc, int32 opcode, cp_item *pool, ExecEnv *ee,
                                                uint32 kinds);
PR_PUBLIC_API(int32) QuickenFieldAccess(int32 opcode, uint8 *pc, FieldBlock *fb, ExecEnv *ee);
PR_PUBLIC_API(int32) QuickenStaticAccess(int32 opcode, uint8 *pc, FieldBlock *fb, ExecEnv *ee);
PR_PUBLIC_API(int32) QuickenInvoke(int32 opcode, uint8 *pc, MethodBlock *mb, ExecEnv *ee);
/* Whether invokespecial of mb from class `current` selects through the
 * superclass's method table. */
PR_PUBLIC_API(bool16) IsSuperCall(ClassHandle *current, MethodBlock *mb);
/* Raises "class A does not implement interface I" at pc; -1. */
PR_PUBLIC_API(int32) SignalInterfaceNotImplemented(ExecEnv *ee, uint8 *pc, ClassHandle *receiverClass,
                                                   ClassHandle *interfaceClass);

PR_END_EXTERN_C

#endif
