/*
 * jcnumber.h: the natives of java.lang.Float, Double and Math.
 *
 * Each takes a null first parameter (they are static methods) and the Java
 * arguments after it, and returns the Java result as a plain value.  The
 * bit conversions give every NaN the one pattern Java defines for it
 * (0x7FC00000, 0x7FF8000000000000); other values keep their bits.  The
 * Math functions are the C library's, except where Java defines another
 * value at a domain edge (pow with a NaN exponent or an infinite exponent
 * of a base of magnitude 1 is NaN).  valueOf0 reads decimal text
 * correctly rounded, with an optional one-letter suffix D, d, F or f;
 * anything else raises NumberFormatException with the text as message.
 * decimal0 writes a finite value's magnitude as "DIGITSEexponent" (the
 * value is DIGITS times ten to the exponent): the shortest digits that read
 * back as the value, the nearest of them when several do, for a count of 0,
 * else the count significant digits nearest to it (ties to even), trailing
 * zeros dropped.
 */
#ifndef BEANVM16_JCNUMBER_H
#define BEANVM16_JCNUMBER_H

#include "beanvm16/jvstring.h"
#include "beanvm16/jvtypes.h"

PR_BEGIN_EXTERN_C

PR_PUBLIC_API(int32) java_lang_Float_floatToIntBits(void *unused, float value);
PR_PUBLIC_API(float) java_lang_Float_intBitsToFloat(void *unused, int32 bits);
PR_PUBLIC_API(int64) java_lang_Double_doubleToLongBits(void *unused, double value);
PR_PUBLIC_API(double) java_lang_Double_longBitsToDouble(void *unused, int64 bits);
PR_PUBLIC_API(double) java_lang_Double_valueOf0(void *unused, Hjava_lang_String *text);
PR_PUBLIC_API(Hjava_lang_String *) java_lang_Double_decimal0(void *unused, double value, int32 count);

PR_PUBLIC_API(double) java_lang_Math_sin(void *unused, double x);
PR_PUBLIC_API(double) java_lang_Math_cos(void *unused, double x);
PR_PUBLIC_API(double) java_lang_Math_tan(void *unused, double x);
PR_PUBLIC_API(double) java_lang_Math_asin(void *unused, double x);
PR_PUBLIC_API(double) java_lang_Math_acos(void *unused, double x);
PR_PUBLIC_API(double) java_lang_Math_atan(void *unused, double x);
PR_PUBLIC_API(double) java_lang_Math_exp(void *unused, double x);
PR_PUBLIC_API(double) java_lang_Math_log(void *unused, double x);
PR_PUBLIC_API(double) java_lang_Math_sqrt(void *unused, double x);
PR_PUBLIC_API(double) java_lang_Math_IEEEremainder(void *unused, double x, double y);
PR_PUBLIC_API(double) java_lang_Math_ceil(void *unused, double x);
PR_PUBLIC_API(double) java_lang_Math_floor(void *unused, double x);
PR_PUBLIC_API(double) java_lang_Math_rint(void *unused, double x);
PR_PUBLIC_API(double) java_lang_Math_atan2(void *unused, double y, double x);
PR_PUBLIC_API(double) java_lang_Math_pow(void *unused, double x, double y);

PR_END_EXTERN_C

#endif
