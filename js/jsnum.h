/*
 * jsnum.h: numbers and every number conversion, and Number objects (the
 * Number class's constructor and methods are classes/jsnumclass.h).
 *
 * A number value is a tagged integer for integers from -(2^30 - 1) to
 * 2^30 - 1 other than -0, else a pointer to a collected double (type 2).
 * Text is read through PR_strtod and written through PR_cnvtf.  The first
 * js_InitNumberClass of a runtime masks every floating-point exception, so
 * arithmetic yields infinities and NaNs instead of traps, and makes the
 * runtime's locked NaN and infinities.
 */
#ifndef ECMAVM16_JSNUM_H
#define ECMAVM16_JSNUM_H

#include "jscntxt.h"
#include "jsgc.h"
#include "jsprvtd.h"
#include "jsstr.h"

/* The library-wide NaN (bits 0x7FFFFFFFFFFFFFFF). */
JS_FRIEND_DATA(jsdouble) js_NaN;

#define JSDOUBLE_IS_NaN(d) ((d) != (d))
JS_FRIEND_API(JSBool) js_DoubleIsInt(jsdouble d, jsint *ip);
#define JSDOUBLE_IS_NEGZERO(d) ((d) == 0 && __builtin_signbit(d))

JS_FRIEND_DATA(JSClass) js_NumberClass;

JS_FRIEND_API(jsdouble *) js_NewDouble(JSContext *cx, jsdouble d);

/* A new double holding d, made as js_AllocGCThing makes a thing when it
 * need not collect first: the head of the free list, else a thing and its
 * flag byte from the newest arena.  Null, with nothing done, whenever the
 * allocator itself must run (stress, a collection due, no room in the
 * newest arena), so that every collection happens where it did. */
static inline jsdouble *js_NewDoubleQuick(JSContext *cx, jsdouble d)
{
    JSRuntime *rt = cx->runtime;
    uint8 *flagp;
    JSGCThing *thing = js_TakeGCThing(rt, &flagp);
    if (!thing)
        return NULL;
    *flagp = GCX_DOUBLE;
    rt->gcBytes += GC_THING_SIZE + 1;
    cx->newborn[GCX_DOUBLE] = thing;
    jsdouble *dp = (jsdouble *)thing;
    *dp = d;
    return dp;
}
JS_FRIEND_API(JSBool) js_NewDoubleValue(JSContext *cx, jsdouble d, jsval *rval);
JS_FRIEND_API(JSBool) js_NewNumberValue(JSContext *cx, jsdouble d, jsval *rval);
JS_FRIEND_API(JSObject *) js_NumberToObject(JSContext *cx, jsdouble d);
JS_FRIEND_API(JSString *) js_NumberToString(JSContext *cx, jsdouble d);
/* js_NewPieceString for units that may spell a small integer. */
JSString *js_NewDigitsPieceString(JSContext *cx, const jschar *chars, size_t n);

/* A string of the n units at chars, a piece of a script's string (a
 * match, a group, a part of a split), unlocked: when the units spell an
 * integer 0 to 255 as a number prints it, the string js_NumberToString
 * gives that number (made once between collections); a short piece made
 * again between collections may be the string made before for it; null
 * after a report. */
static inline JSString *js_NewPieceString(JSContext *cx, const jschar *chars, size_t n)
{
    if (n - 1 < 3 && chars[0] >= '0' && chars[0] <= '9')
        return js_NewDigitsPieceString(cx, chars, n);
    return js_NewPieceStringCopy(cx, chars, n);
}
/* The digits of the integer part of d (low 32 bits) in a radix 2 to 36. */
JS_FRIEND_API(JSString *) js_NumberToRadixString(JSContext *cx, jsdouble d, jsint radix);

JS_FRIEND_API(JSBool) js_ValueToNumber(JSContext *cx, jsval v, jsdouble *dp);
JS_FRIEND_API(JSBool) js_ValueToECMAInt32(JSContext *cx, jsval v, int32 *ip);
JS_FRIEND_API(JSBool) js_DoubleToECMAInt32(JSContext *cx, jsdouble d, int32 *ip);
JS_FRIEND_API(JSBool) js_ValueToECMAUint32(JSContext *cx, jsval v, uint32 *ip);
JS_FRIEND_API(JSBool) js_DoubleToECMAUint32(JSContext *cx, jsdouble d, uint32 *ip);
/* The low 32 bits of d when d is a whole number below 2^51 in magnitude
 * (what js_DoubleToECMAInt32 and js_DoubleToECMAUint32 answer for it in
 * every version), read from the mantissa of d + 1.5 * 2^52, whose units
 * are then d's own; false for any other number. */
static inline JSBool js_WholeDoubleLowWord(jsdouble d, uint32 *wp)
{
    const jsdouble shift = 6755399441055744.0;
    jsdouble biased = d + shift;
    if (!(__builtin_fabs(d) < 2251799813685248.0) || biased - shift != d)
        return JS_FALSE;
    uint64 bits;
    __builtin_memcpy(&bits, &biased, sizeof bits);
    *wp = (uint32)bits;
    return JS_TRUE;
}
JS_FRIEND_API(JSBool) js_ValueToInt32(JSContext *cx, jsval v, int32 *ip);
JS_FRIEND_API(JSBool) js_ValueToUint16(JSContext *cx, jsval v, uint16 *ip);
JS_FRIEND_API(jsdouble) js_DoubleToInteger(jsdouble d);
/* (int64)d, truncated toward zero; for |d| below 2^51 without the switch of
 * the floating-point unit's rounding mode the compiler's conversion costs
 * on this machine. */
JS_FRIEND_API(int64) js_DoubleTruncateToInt64(jsdouble d);
JS_FRIEND_API(JSBool) js_strtod(JSContext *cx, const jschar *s, const jschar **ep,
                                jsdouble *dp);
JS_FRIEND_API(JSBool) js_ParseInteger(JSContext *cx, const jschar *s, const jschar **ep,
                                      jsint radix, jsdouble *dp);

#endif
