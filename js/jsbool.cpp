/*
 * jsbool.cpp: the value-to-boolean conversion and Boolean objects.
 */
#include "jsbool.h"

#include "jsatom.h"
#include "jscntxt.h"
#include "jsinterp.h"
#include "jsnum.h"
#include "jsobj.h"
#include "jsstr.h"

/* The record every boolean value converts to an object of (its constructor
 * and methods are the class library's). */
JSClass js_BooleanClass = {
    "Boolean", JSCLASS_HAS_PRIVATE, JS_PropertyStub, JS_PropertyStub, JS_PropertyStub,
    JS_PropertyStub, JS_EnumerateStub, JS_ResolveStub, JS_ConvertStub, JS_FinalizeStub,
    NULL, NULL, NULL, NULL, NULL, NULL,
};

// On JS_FALSE *bp is left unwritten; only the version 1.2 object conversion can fail.
JSBool js_ValueToBoolean(JSContext *cx, jsval v, JSBool *bp)
{
    if (!bp)
        return JS_TRUE;
    JSBool b;
    // Null has to be caught before the object test, since a null jsval carries the object tag and
    // would come out true.
    if (JSVAL_IS_NULL(v) || JSVAL_IS_VOID(v)) {
        b = JS_FALSE;
    } else if (JSVAL_IS_OBJECT(v)) {
        b = JS_TRUE;
        if (cx->version == JSVERSION_1_2) {
            if (!OBJ_DEFAULT_VALUE(cx, JSVAL_TO_OBJECT(v), JSTYPE_BOOLEAN, &v))
                return JS_FALSE;
            // The conversion overwrote v, so its tag is tested afresh; a result that is not a
            // boolean, such as 0, leaves b true.
            if (JSVAL_IS_BOOLEAN(v))
                b = JSVAL_TO_BOOLEAN(v);
        }
    } else if (JSVAL_IS_STRING(v)) {
        b = JSVAL_TO_STRING(v)->length != 0;
    } else if (JSVAL_IS_INT(v)) {
        b = JSVAL_TO_INT(v) != 0;
    } else if (JSVAL_IS_DOUBLE(v)) {
        jsdouble d = *JSVAL_TO_DOUBLE(v);
        // NaN != 0 holds, so NaN needs its own test; -0 equals 0 and gives false.
        b = d != 0 && !JSDOUBLE_IS_NaN(d);
    } else {
        b = JSVAL_TO_BOOLEAN(v);
    }
    *bp = b;
    return JS_TRUE;
}

JSString *js_BooleanToText(JSContext *cx, JSBool b)
{
    // Any non-zero b, say 4, is brought to index 1, keeping the lookup inside the two entries.
    return ATOM_TO_STRING(cx->runtime->atomState.booleanAtoms[b ? 1 : 0]);
}

JSObject *js_BooleanToObject(JSContext *cx, JSBool b)
{
    JSObject *obj = js_NewObject(cx, &js_BooleanClass, NULL, NULL);
    if (obj)
        OBJ_SET_SLOT(obj, JSSLOT_PRIVATE, BOOLEAN_TO_JSVAL(b ? 1 : 0));
    return obj;
}
