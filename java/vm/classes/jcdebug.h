/*
 * jcdebug.h: the natives of the debugger classes in corvane.debug: the
 * threads' debugger hooks and states, the walk over a stopped thread's
 * frames, program counters and their source locations.
 *
 * This VM runs no debugger of its own, so a ThreadState reaches these
 * natives only when code outside the VM built it: the thread, a valid
 * flag, a resumed flag and the address of the thread's saved current
 * frame.  A frame address arrives as a Java int (in a ThreadState or a
 * JavaStackFrameInfo), which any Java code can forge, so it is used only
 * when it is one of the thread's own frames: the state's frame must lie
 * on the chain of the thread's environment, a frame info's on the chain
 * from its state's frame.  Any other address, a clear valid flag or a
 * thread without environment raises corvane.debug.InvalidInfoException
 * "invalid StackFrameInfo".  Frame steps follow prev and pass over frames
 * that run no method.  The monitor inquiries, sendInterrupt and
 * setInstructionHook0 raise InternalError "unimplemented".
 */
#ifndef BEANVM16_JCDEBUG_H
#define BEANVM16_JCDEBUG_H

#include "beanvm16/jvstring.h"
#include "beanvm16/jvtypes.h"

PR_BEGIN_EXTERN_C

PR_PUBLIC_API(void) corvane_debug_DebugController_sendInterrupt(HObject *self, HObject *thread);
PR_PUBLIC_API(void) corvane_debug_DebugController_setInstructionHook0(HObject *self, HObject *hook);
/* NullPointerException for a null thread; the hook set before (null the
 * first time). */
PR_PUBLIC_API(HObject *) corvane_debug_DebugController_setThreadHook(HObject *self, HObject *thread, HObject *hook);
PR_PUBLIC_API(HObject *) corvane_debug_DebugController_getThreadHook(HObject *self, HObject *thread);

PR_PUBLIC_API(HObject *) corvane_debug_MonitorInfo_getOwner(HObject *self);
PR_PUBLIC_API(int32) corvane_debug_MonitorInfo_getEntryCount(HObject *self);
PR_PUBLIC_API(HArray *) corvane_debug_MonitorInfo_getMonitorWaiters(HObject *self);
PR_PUBLIC_API(HArray *) corvane_debug_MonitorInfo_getConditionWaiters(HObject *self);

/* The thread's current state; InvalidInfoException "Thread is not being
 * debugged" when it has none. */
PR_PUBLIC_API(HObject *) corvane_debug_ThreadState_getThreadState(void *unused, HObject *thread);
/* The frames with a method from the saved frame down. */
PR_PUBLIC_API(int32) corvane_debug_ThreadState_countStackFrames(HObject *self);
/* NullPointerException "End of stack reached" when no frame runs a method. */
PR_PUBLIC_API(HObject *) corvane_debug_ThreadState_getCurrentFrame(HObject *self);
/* Marks the state resumed and resumes a thread the debugger suspended. */
PR_PUBLIC_API(void) corvane_debug_ThreadState_resume0(HObject *self);

PR_PUBLIC_API(HObject *) corvane_debug_JavaStackFrameInfo_getCaller0(HObject *self);
/* The frame's method and the offset of its last instruction. */
PR_PUBLIC_API(HObject *) corvane_debug_JavaStackFrameInfo_getPC(HObject *self);
/* InternalError "getSourceLocation" for a Method naming no method. */
PR_PUBLIC_API(HObject *) corvane_debug_JavaPC_getSourceLocation(HObject *self);

PR_END_EXTERN_C

#endif
