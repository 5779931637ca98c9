/*
 * prdtoa.h: exact conversion between doubles and decimal text.
 *
 * PR_strtod reads decimal text into the nearest double (ties to even);
 * PR_dtoa produces the decimal digits of a double, correctly rounded, under
 * one of ten modes; PR_cnvtf formats a double as the shortest text that reads
 * back to it.  Both directions are exact for every input: a fast path is
 * taken only when it is proven right, else the answer comes from
 * multiple-precision integer arithmetic.
 *
 * The string PR_dtoa returns is owned by this module and stays valid until
 * the next PR_dtoa call (PR_cnvtf calls PR_dtoa too).
 */
#ifndef BASERT16_PRDTOA_H
#define BASERT16_PRDTOA_H

#include "basert16/prtypes.h"

/* The point position PR_dtoa reports for an infinity or a NaN. */
#define PR_DTOA_SPECIAL_POINT 9999

/* Reads a decimal number (optional sign, digits with an optional point,
 * optional exponent) after leading white space.  Stores the address of the
 * first character not used through `end` when it is not null; when no number
 * is there that is `text` itself and the result is 0.  Overflow gives an
 * infinity, underflow to zero gives 0, and both set errno to ERANGE.  There is
 * no syntax for infinities, NaNs or hexadecimal numbers. */
PR_PUBLIC_API(float64) PR_strtod(const char *text, char **end);

/* The decimal digits of |value|, with neither leading nor trailing zeros nor
 * a point.  *pointPosition receives where the point goes relative to the
 * first digit ("15" with 1 is 1.5, with -2 is 0.0015; 9999 for "Infinity"
 * and "NaN"), *negative the sign bit of `value`, *end (when end is not null)
 * the address of the terminating NUL.  Modes:
 *   0  shortest text that reads back to value (a halfway text is accepted
 *      when the last bit of value is even);
 *   1  shortest text, never a halfway one;
 *   2  `digits` significant digits (at least 1);
 *   3  digits through position `digits` after the point (may be negative);
 *   4, 5  as 2 and 3, but stopping early when a shorter text reads back;
 *   6 to 9  as 2 to 5; any other mode counts as 0.
 * Modes 2 to 5 round to nearest, ties to even, and drop trailing zeros. */
PR_PUBLIC_API(char *) PR_dtoa(float64 value, intn mode, intn digits,
                              intn *pointPosition, intn *negative, char **end);

/* Writes value into buffer (at most bufferSize bytes, NUL included) as the
 * shortest text that reads back to it: fixed notation when the point
 * position lies in [max(1 - precision, -5), precision + 1], else exponential
 * ("1e+21", "1.5e-7").  A buffer too small gets the text cut, NUL-terminated;
 * a null buffer or a size below 1 gets nothing. */
PR_PUBLIC_API(void) PR_cnvtf(char *buffer, intn bufferSize, intn precision,
                             float64 value);

#endif
