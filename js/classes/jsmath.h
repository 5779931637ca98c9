/*
 * jsmath.h: the Math object.
 *
 * Math is a plain object on the global object (there is no constructor)
 * carrying the read-only, permanent constants and the mathematical
 * functions.  Every function converts its arguments with js_ValueToNumber
 * (a missing one is NaN) and answers through js_NewNumberValue.  The
 * pseudo-random generator is the runtime's JSRandomState: a 48-bit linear
 * congruential generator seeded once, from the clock, at the first
 * Math.random of the runtime, and advanced by two draws per call.
 */
#ifndef ECMAVM16_JSMATH_H
#define ECMAVM16_JSMATH_H

#include "jsprvtd.h"

JS_FRIEND_DATA(JSClass) js_MathClass;

/* Defines "Math" on obj; the Math object, or null after a report. */
JS_FRIEND_API(JSObject *) js_InitMathClass(JSContext *cx, JSObject *obj);

#endif
