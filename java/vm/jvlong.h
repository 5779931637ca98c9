/*
 * jvlong.h: Java long arithmetic and the floating-point helpers.
 *
 * A long is int64 (two 32-bit words, low word first).  Every operation
 * wraps modulo 2^64 and none traps: the most negative value divided by -1
 * is itself, and conversions of NaN or out-of-range values saturate (NaN
 * gives 0).  Shift counts are 0 to 63.
 */
#ifndef BEANVM16_JVLONG_H
#define BEANVM16_JVLONG_H

#include "beanvm16/jvtypes.h"

PR_BEGIN_EXTERN_C

PR_PUBLIC_API(int64) int2ll(int32 v);
PR_PUBLIC_API(int64) uint2ll(uint32 v);
PR_PUBLIC_API(int32) ll2int(int64 v);
PR_PUBLIC_API(int64) float2ll(float v);
PR_PUBLIC_API(int64) double2ll(double v);
PR_PUBLIC_API(int32) double2int(double v);
PR_PUBLIC_API(float) ll2float(int64 v);
PR_PUBLIC_API(double) ll2double(int64 v);

PR_PUBLIC_API(int64) ll_add(int64 a, int64 b);
PR_PUBLIC_API(int64) ll_sub(int64 a, int64 b);
PR_PUBLIC_API(int64) ll_mul(int64 a, int64 b);
PR_PUBLIC_API(int64) ll_neg(int64 a);
/* The divisor is never 0: callers test it first. */
PR_PUBLIC_API(int64) ll_div(int64 a, int64 b);
PR_PUBLIC_API(int64) ll_rem(int64 a, int64 b);
PR_PUBLIC_API(int64) ll_and(int64 a, int64 b);
PR_PUBLIC_API(int64) ll_or(int64 a, int64 b);
PR_PUBLIC_API(int64) ll_xor(int64 a, int64 b);
PR_PUBLIC_API(int64) ll_shl(int64 a, int32 n);
PR_PUBLIC_API(int64) ll_shr(int64 a, int32 n);
PR_PUBLIC_API(int64) ll_ushr(int64 a, int32 n);

PR_PUBLIC_API(int32) sysIsNaN(double x);
PR_PUBLIC_API(int32) sysIsFinite(double x);
PR_PUBLIC_API(double) sysCopySign(double x, double y);
PR_PUBLIC_API(double) sysRint(double x);
/* Truncating remainder (drem, frem) and the IEEE 754 remainder, whose
 * quotient is rounded to the nearest integer, an exact half to even. */
PR_PUBLIC_API(double) sysRemainder(double x, double y);
PR_PUBLIC_API(double) sysIEEERemainder(double x, double y);

PR_END_EXTERN_C

#endif
