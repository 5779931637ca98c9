/*
 * jsboolclass.cpp: the Boolean class: its constructor and methods.
 */
#include "classes/jsboolclass.h"

#include <basert16/prprf.h>

#include "jsbool.h"
#include "jscntxt.h"
#include "jsinterp.h"
#include "jsobj.h"
#include "jsobjclass.h"
#include "jsstr.h"

// Wraps a primitive boolean in an object by keeping it in the object's private slot. The
// constructor converts its first argument and, under new, stores the result there; the methods
// check the object's class and then read that slot. js_InitBooleanClass ties the constructor and
// the method table to the class and fills the prototype's slot.
static JSBool Boolean(JSContext *cx, JSObject *obj, uintn argc, jsval *argv, jsval *rval)
{
    JSBool b = JS_FALSE;
    // With no argument b stays false, so new Boolean() holds false; a failed conversion leaves
    // both obj and *rval unwritten.
    if (argc && !js_ValueToBoolean(cx, argv[0], &b))
        return JS_FALSE;
    jsval v = BOOLEAN_TO_JSVAL(b ? 1 : 0);
    // A plain call such as Boolean(1) answers the primitive true and must not touch obj, which is
    // then no new Boolean.
    if (!(cx->fp && cx->fp->constructing)) {
        *rval = v;
        return JS_TRUE;
    }
    OBJ_SET_SLOT(obj, JSSLOT_PRIVATE, v);
    return JS_TRUE;
}

static JSBool bool_toSource(JSContext *cx, JSObject *obj, uintn argc, jsval *argv, jsval *rval)
{
    if (!JS_InstanceOf(cx, obj, &js_BooleanClass, argv))
        return JS_FALSE;
    jsval v = OBJ_GET_SLOT(obj, JSSLOT_PRIVATE);
    if (!JSVAL_IS_BOOLEAN(v))
        return js_ObjectToSource(cx, obj, argc, argv, rval);  /* another kind of object */
    char buf[32];
    PR_snprintf(buf, sizeof buf, "(new %s(%s))", js_BooleanClass.name,
                JSVAL_TO_BOOLEAN(v) ? "true" : "false");
    JSString *str = JS_NewStringCopyZ(cx, buf);
    if (!str)
        return JS_FALSE;
    *rval = STRING_TO_JSVAL(str);
    return JS_TRUE;
}

static JSBool bool_toString(JSContext *cx, JSObject *obj, uintn argc, jsval *argv, jsval *rval)
{
    if (!JS_InstanceOf(cx, obj, &js_BooleanClass, argv))
        return JS_FALSE;
    jsval v = OBJ_GET_SLOT(obj, JSSLOT_PRIVATE);
    // Without this test JSVAL_TO_BOOLEAN would be applied to a slot holding some other kind of
    // value.
    if (!JSVAL_IS_BOOLEAN(v))
        return js_ObjectToString(cx, obj, argc, argv, rval);
    *rval = STRING_TO_JSVAL(js_BooleanToText(cx, JSVAL_TO_BOOLEAN(v)));
    return JS_TRUE;
}

static JSBool bool_valueOf(JSContext *cx, JSObject *obj, uintn, jsval *argv, jsval *rval)
{
    if (!JS_InstanceOf(cx, obj, &js_BooleanClass, argv))
        return JS_FALSE;
    *rval = OBJ_GET_SLOT(obj, JSSLOT_PRIVATE);
    return JS_TRUE;
}

static JSFunctionSpec boolean_methods[] = {
    {"toSource", bool_toSource, 0, 0, 0},
    {"toString", bool_toString, 0, 0, 0},
    {"valueOf", bool_valueOf, 0, 0, 0},
    {NULL, NULL, 0, 0, 0},
};

JSObject *js_InitBooleanClass(JSContext *cx, JSObject *obj)
{
    JSObject *proto = JS_InitClass(cx, obj, NULL, &js_BooleanClass, Boolean, 1, NULL,
                                   boolean_methods, NULL, NULL);
    // The prototype passes the methods' class check too, so its slot needs a boolean:
    // Boolean.prototype.valueOf() answers false.
    if (proto)
        OBJ_SET_SLOT(proto, JSSLOT_PRIVATE, JSVAL_FALSE);
    return proto;
}
