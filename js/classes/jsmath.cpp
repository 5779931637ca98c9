/*
 * jsmath.cpp: the Math object, its constants, functions and random numbers.
 */
#include "classes/jsmath.h"

#include <math.h>

#include <ecmavm16/prmjtime.h>

#include "jsatom.h"
#include "jscntxt.h"
#include "jsnum.h"
#include "jsobj.h"

JSClass js_MathClass = {
    "Math", 0, JS_PropertyStub, JS_PropertyStub, JS_PropertyStub, JS_PropertyStub,
    JS_EnumerateStub, JS_ResolveStub, JS_ConvertStub, JS_FinalizeStub,
    NULL, NULL, NULL, NULL, NULL, NULL,
};

static JSConstDoubleSpec math_constants[] = {
    {2.718281828459045, "E", 0, {0, 0, 0}},
    {1.4426950408889634, "LOG2E", 0, {0, 0, 0}},
    {0.4342944819032518, "LOG10E", 0, {0, 0, 0}},
    {0.6931471805599453, "LN2", 0, {0, 0, 0}},
    {2.302585092994046, "LN10", 0, {0, 0, 0}},
    {3.141592653589793, "PI", 0, {0, 0, 0}},
    {1.4142135623730951, "SQRT2", 0, {0, 0, 0}},
    {0.7071067811865476, "SQRT1_2", 0, {0, 0, 0}},
    {0, NULL, 0, {0, 0, 0}},
};

/* Argument i as a number; a missing argument is undefined, hence NaN. */
static JSBool math_arg(JSContext *cx, uintn argc, jsval *argv, uintn i, jsdouble *dp)
{
    return js_ValueToNumber(cx, i < argc ? argv[i] : JSVAL_VOID, dp);
}

static JSBool math_apply1(JSContext *cx, uintn argc, jsval *argv, jsval *rval,
                          jsdouble (*f)(jsdouble))
{
    jsdouble x;
    if (!math_arg(cx, argc, argv, 0, &x))
        return JS_FALSE;
    return js_NewNumberValue(cx, f(x), rval);
}

static JSBool math_apply2(JSContext *cx, uintn argc, jsval *argv, jsval *rval,
                          jsdouble (*f)(jsdouble, jsdouble))
{
    jsdouble x, y;
    if (!math_arg(cx, argc, argv, 0, &x) || !math_arg(cx, argc, argv, 1, &y))
        return JS_FALSE;
    return js_NewNumberValue(cx, f(x, y), rval);
}

/* One native per function of one argument. */
template <jsdouble (*F)(jsdouble)>
static JSBool math_unary(JSContext *cx, JSObject *, uintn argc, jsval *argv, jsval *rval)
{
    return math_apply1(cx, argc, argv, rval, F);
}

/* One native per function of two arguments. */
template <jsdouble (*F)(jsdouble, jsdouble)>
static JSBool math_binary(JSContext *cx, JSObject *, uintn argc, jsval *argv, jsval *rval)
{
    return math_apply2(cx, argc, argv, rval, F);
}

/* Functions whose ECMA versions' rule differs from the older versions'. */
template <jsdouble (*OLD)(jsdouble), jsdouble (*ECMA)(jsdouble)>
static JSBool math_unary_by_version(JSContext *cx, JSObject *, uintn argc, jsval *argv,
                                    jsval *rval)
{
    return math_apply1(cx, argc, argv, rval, JSVERSION_IS_ECMA(cx->version) ? ECMA : OLD);
}

template <jsdouble (*OLD)(jsdouble, jsdouble), jsdouble (*ECMA)(jsdouble, jsdouble)>
static JSBool math_binary_by_version(JSContext *cx, JSObject *, uintn argc, jsval *argv,
                                     jsval *rval)
{
    return math_apply2(cx, argc, argv, rval, JSVERSION_IS_ECMA(cx->version) ? ECMA : OLD);
}

/* Halves round up: round(-2.5) is -2. */
static jsdouble math_round(jsdouble x)
{
    return floor(x + 0.5);
}

/* The nearest integer, halves up, keeping the sign of a zero result: -0
 * for -0.5 <= x <= -0.  Unlike floor(x + 0.5) it never rounds the sum
 * (0.49999999999999994 gives 0, 2^52 + 1 itself).  x - floor(x) is exact
 * wherever it can be near 0.5. */
static jsdouble math_ecma_round(jsdouble x)
{
    jsdouble r = floor(x);
    if (x - r >= 0.5)
        r += 1;
    return (r == 0 && signbit(x)) ? -0.0 : r;
}

/* The second argument when it is larger or when the two do not compare, so
 * a NaN second argument wins and a NaN first one loses. */
static jsdouble math_max(jsdouble x, jsdouble y)
{
    return (x < y || x != x || y != y) ? y : x;
}

/* The first argument when it is smaller or when the two do not compare. */
static jsdouble math_min(jsdouble x, jsdouble y)
{
    return (x < y || x != x || y != y) ? x : y;
}

/* Either NaN gives NaN; +0 is larger than -0. */
static jsdouble math_ecma_max(jsdouble x, jsdouble y)
{
    if (x != x || y != y)
        return js_NaN;
    if (x == y)
        return signbit(x) ? y : x;
    return x > y ? x : y;
}

static jsdouble math_ecma_min(jsdouble x, jsdouble y)
{
    if (x != x || y != y)
        return js_NaN;
    if (x == y)
        return signbit(x) ? x : y;
    return x < y ? x : y;
}

/* Random numbers. */

static void random_init(JSRandomState *rs)
{
    rs->initialized = 1;
    rs->multiplier = 0x5D0EECE66DULL;
    rs->addend = 0xBULL;
    rs->mask = (1ULL << 48) - 1;
    rs->scale = 18014398509481984.0; /* 2^54 */
    int64 ms = PRMJ_Now() / 1000;
    rs->seed = ((uint64)ms ^ rs->multiplier) & rs->mask;
}

/* Advances the state and gives its top n of 48 bits. */
static uint32 random_draw(JSRandomState *rs, intn n)
{
    rs->seed = (rs->seed * rs->multiplier + rs->addend) & rs->mask;
    return (uint32)(rs->seed >> (48 - n));
}

static JSBool math_random(JSContext *cx, JSObject *, uintn, jsval *, jsval *rval)
{
    JSRandomState *rs = &cx->runtime->rngState;
    if (!rs->initialized)
        random_init(rs);
    uint64 a = random_draw(rs, 27);
    uint64 b = random_draw(rs, 27);
    return js_NewNumberValue(cx, (jsdouble)((a << 27) + b) / rs->scale, rval);
}

static JSBool math_toSource(JSContext *cx, JSObject *, uintn, jsval *, jsval *rval)
{
    *rval = ATOM_KEY(cx->runtime->atomState.MathAtom);
    return JS_TRUE;
}

static JSFunctionSpec math_prototype_methods[] = {
    {"toSource", math_toSource, 0, 0, 0},
    {NULL, NULL, 0, 0, 0},
};

static JSFunctionSpec math_functions[] = {
    {"abs", math_unary<fabs>, 1, 0, 0},
    {"acos", math_unary<acos>, 1, 0, 0},
    {"asin", math_unary<asin>, 1, 0, 0},
    {"atan", math_unary<atan>, 1, 0, 0},
    {"atan2", math_binary<atan2>, 2, 0, 0},
    {"ceil", math_unary<ceil>, 1, 0, 0},
    {"cos", math_unary<cos>, 1, 0, 0},
    {"exp", math_unary<exp>, 1, 0, 0},
    {"floor", math_unary<floor>, 1, 0, 0},
    {"log", math_unary<log>, 1, 0, 0},
    {"max", math_binary_by_version<math_max, math_ecma_max>, 2, 0, 0},
    {"min", math_binary_by_version<math_min, math_ecma_min>, 2, 0, 0},
    {"pow", math_binary<pow>, 2, 0, 0},
    {"random", math_random, 0, 0, 0},
    {"round", math_unary_by_version<math_round, math_ecma_round>, 1, 0, 0},
    {"sin", math_unary<sin>, 1, 0, 0},
    {"sqrt", math_unary<sqrt>, 1, 0, 0},
    {"tan", math_unary<tan>, 1, 0, 0},
    {NULL, NULL, 0, 0, 0},
};

JSObject *js_InitMathClass(JSContext *cx, JSObject *obj)
{
    /* Without a constructor the class object is Math itself, so both
     * tables land on it. */
    JSObject *math = JS_InitClass(cx, obj, NULL, &js_MathClass, NULL, 0, NULL,
                                  math_prototype_methods, NULL, math_functions);
    if (!math || !JS_DefineConstDoubles(cx, math, math_constants))
        return NULL;
    return math;
}
