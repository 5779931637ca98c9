/*
 * jsnumclass.cpp: the Number class (constructor, methods and constants),
 * the global number functions and the runtime's NaN and infinities.
 */
#include "classes/jsnumclass.h"

#include <bit>
#include <fenv.h>
#include <math.h>
#include <string.h>

#include <basert16/prdtoa.h>
#include <basert16/prprf.h>

#include "jsatom.h"
#include "jscntxt.h"
#include "jsgc.h"
#include "jsinterp.h"
#include "jsnum.h"
#include "jsobj.h"
#include "jsobjclass.h"
#include "jsstr.h"

// Wraps numbers as objects, parses numbers out of strings and sets up the numeric globals.
// js_InitNumberClass ties it together: it makes the runtime's shared NaN and infinities, defines
// the global functions, then builds the class and its constants. The runtime values must come
// first, because the parsing functions answer with the shared NaN instead of allocating one.
// Constructor and methods meet in the private slot, which holds an int or a double value, so
// readers must accept both forms.
static const jsdouble number_infinity = std::bit_cast<jsdouble>(0x7FF0000000000000ull);

// True under "new". cx->fp is tested first because it may be null when no frame is active.
static JSBool num_constructing(JSContext *cx)
{
    return cx->fp && cx->fp->constructing;
}

static JSBool Number(JSContext *cx, JSObject *obj, uintn argc, jsval *argv, jsval *rval)
{
    // No argument gives 0, whereas an explicit undefined is converted and gives NaN.
    jsdouble d = 0;
    if (argc && !js_ValueToNumber(cx, argv[0], &d))
        return JS_FALSE;
    jsval v;
    if (!js_NewNumberValue(cx, d, &v))
        return JS_FALSE;
    if (!num_constructing(cx)) {
        *rval = v;
        return JS_TRUE;
    }
    // Under "new", obj is the object being built: it takes the value and *rval is left alone.
    OBJ_SET_SLOT(obj, JSSLOT_PRIVATE, v);
    return JS_TRUE;
}

static JSBool num_toSource(JSContext *cx, JSObject *obj, uintn argc, jsval *argv, jsval *rval)
{
    if (!JS_InstanceOf(cx, obj, &js_NumberClass, argv))
        return JS_FALSE;
    jsval v = OBJ_GET_SLOT(obj, JSSLOT_PRIVATE);
    if (!JSVAL_IS_NUMBER(v))
        return js_ObjectToSource(cx, obj, argc, argv, rval);  /* another kind of object */
    jsdouble d = JSVAL_IS_INT(v) ? (jsdouble)JSVAL_TO_INT(v) : *JSVAL_TO_DOUBLE(v);
    // The text is built in three pieces, so 5 gives "(new Number(5))". The length is measured
    // again after PR_cnvtf, whose result is not used as a count.
    char buf[64];
    size_t n = PR_snprintf(buf, sizeof buf, "(new %s(", js_NumberClass.name);
    PR_cnvtf(buf + n, (uint16)(sizeof buf - n), 20, d);
    n = strlen(buf);
    PR_snprintf(buf + n, (uint16)(sizeof buf - n), "))");
    JSString *str = JS_NewStringCopyZ(cx, buf);
    if (!str)
        return JS_FALSE;
    *rval = STRING_TO_JSVAL(str);
    return JS_TRUE;
}

static JSBool num_toString(JSContext *cx, JSObject *obj, uintn argc, jsval *argv, jsval *rval)
{
    if (!JS_InstanceOf(cx, obj, &js_NumberClass, argv))
        return JS_FALSE;
    jsval v = OBJ_GET_SLOT(obj, JSSLOT_PRIVATE);
    if (!JSVAL_IS_NUMBER(v))
        return js_ObjectToString(cx, obj, argc, argv, rval);
    jsdouble d = JSVAL_IS_INT(v) ? (jsdouble)JSVAL_TO_INT(v) : *JSVAL_TO_DOUBLE(v);
    jsint radix = 10;
    // The method is declared with 0 arguments, so argc must be checked before argv[0] is read.
    if (argc != 0) {
        if (!js_ValueToECMAInt32(cx, argv[0], &radix))
            return JS_FALSE;
        if (radix < 2 || radix > 36) {
            JS_ReportError(cx, "illegal radix %d", (int)radix);
            return JS_FALSE;
        }
    }
    // NaN and the infinities have no digits to convert, so they take the decimal path whatever the
    // radix. The range check comes earlier, so a radix of 37 is an error even for NaN.
    JSString *str = (radix == 10 || !isfinite(d)) ? js_NumberToString(cx, d)
                                                  : js_NumberToRadixString(cx, d, radix);
    if (!str)
        return JS_FALSE;
    *rval = STRING_TO_JSVAL(str);
    return JS_TRUE;
}

static JSBool num_valueOf(JSContext *cx, JSObject *obj, uintn, jsval *argv, jsval *rval)
{
    if (!JS_InstanceOf(cx, obj, &js_NumberClass, argv))
        return JS_FALSE;
    *rval = OBJ_GET_SLOT(obj, JSSLOT_PRIVATE);
    return JS_TRUE;
}

/* Global functions. */

static JSBool num_isNaN(JSContext *cx, JSObject *, uintn, jsval *argv, jsval *rval)
{
    // argv[0] is read without a look at argc; this relies on the argument count of 1 in the
    // number_functions row.
    jsdouble d;
    if (!js_ValueToNumber(cx, argv[0], &d))
        return JS_FALSE;
    *rval = BOOLEAN_TO_JSVAL(JSDOUBLE_IS_NaN(d));
    return JS_TRUE;
}

static JSBool num_isFinite(JSContext *cx, JSObject *, uintn, jsval *argv, jsval *rval)
{
    jsdouble d;
    if (!js_ValueToNumber(cx, argv[0], &d))
        return JS_FALSE;
    *rval = BOOLEAN_TO_JSVAL(isfinite(d) != 0);
    return JS_TRUE;
}

// Shared ending of the two parsers. An end equal to the start means no number was read, as for
// "abc", and d is ignored; for "12px" parseFloat stops after the 2 and the answer is 12.
static JSBool num_result(JSContext *cx, const jschar *start, const jschar *end, jsdouble d,
                         jsval *rval)
{
    if (end == start) {
        *rval = DOUBLE_TO_JSVAL(cx->runtime->jsNaN);
        return JS_TRUE;
    }
    return js_NewNumberValue(cx, d, rval);
}

static JSBool num_parseFloat(JSContext *cx, JSObject *, uintn, jsval *argv, jsval *rval)
{
    JSString *str = js_ValueToString(cx, argv[0]);
    if (!str)
        return JS_FALSE;
    const jschar *chars = js_GetStringCharsZ(cx, str);
    const jschar *ep;
    jsdouble d;
    if (!chars || !js_strtod(cx, chars, &ep, &d))
        return JS_FALSE;
    return num_result(cx, chars, ep, d, rval);
}

static JSBool num_parseInt(JSContext *cx, JSObject *, uintn argc, jsval *argv, jsval *rval)
{
    JSString *str = js_ValueToString(cx, argv[0]);
    if (!str)
        return JS_FALSE;
    // 0 stands for no radix given and is passed on to js_ParseInteger. Other values outside 2 to
    // 36 give NaN, not an error as in num_toString.
    jsint radix = 0;
    if (argc > 1 && !js_ValueToECMAInt32(cx, argv[1], &radix))
        return JS_FALSE;
    if (radix != 0 && (radix < 2 || radix > 36)) {
        *rval = DOUBLE_TO_JSVAL(cx->runtime->jsNaN);
        return JS_TRUE;
    }
    const jschar *chars = js_GetStringCharsZ(cx, str);
    const jschar *ep;
    jsdouble d;
    if (!chars || !js_ParseInteger(cx, chars, &ep, radix, &d))
        return JS_FALSE;
    return num_result(cx, chars, ep, d, rval);
}

static JSFunctionSpec number_functions[] = {
    {"isNaN", num_isNaN, 1, 0, 0},
    {"isFinite", num_isFinite, 1, 0, 0},
    {"parseFloat", num_parseFloat, 1, 0, 0},
    {"parseInt", num_parseInt, 2, 0, 0},
    {NULL, NULL, 0, 0, 0},
};

static JSFunctionSpec number_methods[] = {
    {"toSource", num_toSource, 0, 0, 0},
    {"toString", num_toString, 0, 0, 0},
    {"valueOf", num_valueOf, 0, 0, 0},
    {NULL, NULL, 0, 0, 0},
};

// Row 0 must stay NaN, since num_make_runtime_values writes to it by index. MIN_VALUE is the
// double with only its lowest bit set, the smallest positive denormal, about 5e-324.
static JSConstDoubleSpec number_constants[] = {
    {js_NaN, "NaN", 0, {0, 0, 0}},
    {number_infinity, "POSITIVE_INFINITY", 0, {0, 0, 0}},
    {-number_infinity, "NEGATIVE_INFINITY", 0, {0, 0, 0}},
    {1.7976931348623157e308, "MAX_VALUE", 0, {0, 0, 0}},
    {std::bit_cast<jsdouble>(1ull), "MIN_VALUE", 0, {0, 0, 0}},
    {0, NULL, 0, {0, 0, 0}},
};

/* The runtime's NaN and infinities, made once and locked for its life. */
static JSBool num_make_runtime_values(JSContext *cx)
{
    JSRuntime *rt = cx->runtime;
    // With floating-point traps off, invalid operations and overflows yield NaN or infinity
    // instead of a signal.
    fedisableexcept(FE_ALL_EXCEPT);
    // Written again here because the table is filled at static initialization, when a js_NaN
    // defined elsewhere may not have its value yet.
    number_constants[0].dval = js_NaN;
    // slots and values run in parallel, so their order must match.
    jsdouble **slots[] = {&rt->jsNaN, &rt->jsNegativeInfinity, &rt->jsPositiveInfinity};
    const jsdouble values[] = {js_NaN, -number_infinity, number_infinity};
    for (uintn i = 0; i < 3; i++) {
        jsdouble *dp = js_NewDouble(cx, values[i]);
        if (!dp || !js_LockGCThing(cx, dp))
            return JS_FALSE;
        *slots[i] = dp;
    }
    return JS_TRUE;
}

JSObject *js_InitNumberClass(JSContext *cx, JSObject *obj)
{
    JSRuntime *rt = cx->runtime;
    // A non-null jsNaN is the sign that the runtime values exist, so later calls on the same
    // runtime skip making them.
    if (!rt->jsNaN && !num_make_runtime_values(cx))
        return NULL;
    if (!JS_DefineFunctions(cx, obj, number_functions))
        return NULL;
    JSObject *proto = JS_InitClass(cx, obj, NULL, &js_NumberClass, Number, 1, NULL,
                                   number_methods, NULL, NULL);
    if (!proto)
        return NULL;
    // Gives the prototype its number; without one, num_toString and num_toSource would treat it as
    // a plain object.
    OBJ_SET_SLOT(proto, JSSLOT_PRIVATE, JSVAL_ZERO);
    // The constants belong on the constructor, as in Number.MAX_VALUE, so it is fetched back from
    // the prototype.
    JSObject *ctor = JS_GetConstructor(cx, proto);
    if (!ctor || !JS_DefineConstDoubles(cx, ctor, number_constants))
        return NULL;
    if (!JS_DefineProperty(cx, obj, "NaN", DOUBLE_TO_JSVAL(rt->jsNaN), NULL, NULL, 0) ||
        !JS_DefineProperty(cx, obj, "Infinity", DOUBLE_TO_JSVAL(rt->jsPositiveInfinity), NULL,
                           NULL, 0))
        return NULL;
    return proto;
}
