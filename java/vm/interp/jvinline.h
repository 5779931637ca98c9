/*
 * jvinline.h: the inlining analysis, which decides whether a call site can
 * be replaced by at most three bytes with the same effect on the operand
 * stack (a trivial getter or setter, an empty method, an identity method).
 *
 * A method's inlining word (`MethodBlock.inlining`, 0 = not analysed) holds
 * the replacement in its low 24 bits (byte 0 the first opcode) and three
 * flags.  It is computed at most once per setting of the inlining switch.
 * A call site is rewritten only under "Code rewrite lock", only while it
 * still holds the opcode given, operands first and byte 0 last, so the
 * interpreter may read the bytes without the lock.
 */
#ifndef BEANVM16_JVINLINE_H
#define BEANVM16_JVINLINE_H

#include "beanvm16/jvtypes.h"

PR_BEGIN_EXTERN_C

/* The inlining switch: while set, field and virtual-call rewrites keep the
 * pool index (getfield_quick_w, putfield_quick_w, invokevirtual_quick_w).
 * VM creation sets and clears it; 0 as loaded. */
PR_PUBLIC_DATA(int16) jv_InliningSwitch;

enum {
  JV_INLINE_BYTES = 0x00FFFFFF,     /* the replacement, byte 0 lowest */
  JV_INLINE_NEVER = 0x01000000,     /* the method is never inlined */
  JV_INLINE_OWN_CLASS = 0x02000000, /* reads the callee's constant pool: only
                                       sites in the callee's class may use it */
  JV_INLINE_SWITCHED = 0x04000000   /* analysed while the inlining switch was set */
};

/* The inlining word of `callee` from a walk over its (quickened) code. */
PR_PUBLIC_API(uint32) AnalyseMethodForInlining(MethodBlock *callee);

/* True with the three replacement bytes in `out` when the call at `site`
 * from `caller` to `callee` may be replaced; analyses the callee first
 * when it has no valid word. */
PR_PUBLIC_API(bool16) InlineDecision(uint8 *site, MethodBlock *caller, MethodBlock *callee, uint8 out[3]);

/* Replaces the call at `site` when InlineDecision allows it and the site
 * still holds `opcode`. */
PR_PUBLIC_API(void) InlineCheck(int32 opcode, uint8 *site, MethodBlock *caller, MethodBlock *callee);

/* Replaces an invokenonvirtual_quick site (a constructor's, a private
 * method's) whose callee only drops argument words (its replacement is
 * invokeignored_quick: an empty constructor such as Object's, or one that
 * only calls such a constructor) however its first call ended, so that the
 * empty callee is never called again; other sites are left as they are. */
PR_PUBLIC_API(void) InlineEmptyCall(uint8 *site, MethodBlock *caller, MethodBlock *callee);

PR_END_EXTERN_C

#endif
