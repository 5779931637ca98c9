/*
 * jsnumclass.h: the Number class and the global number functions (isNaN,
 * isFinite, parseFloat, parseInt).
 *
 * A Number object keeps its number value in its private slot; the
 * prototype is a Number object holding 0.  The constructor carries the
 * read-only constants NaN, POSITIVE_INFINITY, NEGATIVE_INFINITY, MAX_VALUE
 * and MIN_VALUE.  The record of the class and the conversion of a number
 * to an object are the core's (jsnum.h).
 */
#ifndef ECMAVM16_JSNUMCLASS_H
#define ECMAVM16_JSNUMCLASS_H

#include "jsprvtd.h"

/* Makes the runtime's locked NaN and infinities on the runtime's first
 * call, then defines the global functions, NaN, Infinity and the Number
 * class on obj; the prototype, or null. */
JS_FRIEND_API(JSObject *) js_InitNumberClass(JSContext *cx, JSObject *obj);

#endif
