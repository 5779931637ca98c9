/*
 * beanvm16/jvinterp.h: what other components call of the interpreter: run
 * a thread's current frame, make an object of a resolved class, make a
 * multi-level array.  The interpreter's own contracts (invokers, quick
 * forms) are private to the VM (interp/jvinterp.h).
 */
#ifndef BEANVM16_PUBLIC_JVINTERP_H
#define BEANVM16_PUBLIC_JVINTERP_H

#include "beanvm16/jvexec.h"
#include "beanvm16/jvtypes.h"

PR_BEGIN_EXTERN_C

/* Runs the current frame of ee from pc.  True when the entry frame
 * returned normally (its result lies on its caller's operand stack, that
 * is on the entry frame's own operands for a call-in frame), false with
 * an exception pending.  The entry frame stays current either way: the
 * caller of ExecuteJava removes it.  Without native stack room
 * (sysThreadCheckStack) it raises StackOverflowError at once. */
PR_PUBLIC_API(bool16) ExecuteJava(uint8 *pc, ExecEnv *ee);

/* A zeroed instance of an already resolved and initialised class; null
 * with OutOfMemoryError pending (the frame's lastPc = pc when pc and ee
 * are both given). */
PR_PUBLIC_API(HObject *) newobject(ClassHandle *cb, uint8 *pc, ExecEnv *ee);
/* is_instance_of: beanvm16/jvobject.h. */
/* A `dimensions`-level array of the array class, counts[0] the outermost
 * level's length (the counts are the interpreter's operand words, already
 * checked not negative); null with the exception pending. */
PR_PUBLIC_API(HArray *) MultiArrayAlloc(int32 dimensions, ClassHandle *arrayClass, int32 *counts);

PR_END_EXTERN_C

#endif
