/*
 * prlong.h: 64-bit integers as the runtime passes them.
 *
 * A 64-bit integer is two 32-bit words, low word first, which is int64 on
 * this target; values are signed unless an operation says otherwise.  Times
 * are microseconds, and LL_MAXINT as a time-out means no time limit.
 */
#ifndef BASERT16_PRLONG_H
#define BASERT16_PRLONG_H

#include "basert16/prtypes.h"

PR_PUBLIC_DATA(const int64) LL_MAXINT;  /* 0x7FFFFFFFFFFFFFFF */
PR_PUBLIC_DATA(const int64) LL_MININT;  /* 0x8000000000000000 */
PR_PUBLIC_DATA(const int64) LL_ZERO;

/* Unsigned division: either output may be null.  A zero divisor gives a
 * quotient of all ones and the dividend as the remainder. */
PR_PUBLIC_API(void) ll_udivmod(uint64 *quotient, uint64 *remainder, uint64 dividend,
                               uint64 divisor);

/* The value as text in the buffer: octal for radix 8, hexadecimal for 16,
 * unsigned decimal for -10 and signed decimal for any other radix.  Returns
 * the buffer. */
PR_PUBLIC_API(char *) LL_TO_S(int64 value, intn radix, char *buffer, uintn length);

#endif
