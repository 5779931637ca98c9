/*
 * jsstdinit.cpp: the standard classes on a global object: Function and
 * Object first (each needs the other's prototype), then Array, whose
 * prototype the arguments objects share, and the rest in the table's order,
 * which is the order their names are defined in.
 */
#include "jsstdinit.h"

#include <ecmavm16/jsapi.h>

#include "classes/jsarray.h"
#include "classes/jsboolclass.h"
#include "classes/jsdate.h"
#include "classes/jsmath.h"
#include "classes/jsnumclass.h"
#include "classes/jsregexpclass.h"
#include "classes/jsstrclass.h"
#include "jsatom.h"
#include "jscntxt.h"
#include "jsfun.h"
#include "jsobj.h"
#include "jsobjclass.h"
#include "jsscope.h"
#include "jsscript.h"

typedef JSObject *(*JSClassInitializer)(JSContext *cx, JSObject *obj);

/* The classes after Array and the call objects' classes. */
static const JSClassInitializer std_class_initializers[] = {
    js_InitBooleanClass, js_InitNumberClass, js_InitStringClass, js_InitRegExpClass,
    js_InitScriptClass,  js_InitMathClass,   js_InitDateClass,
};

JS_PUBLIC_API(JSBool) JS_InitStandardClasses(JSContext *cx, JSObject *obj)
{
    if (!cx->globalObject)
        cx->globalObject = obj;
    JSAtom *undefinedAtom = cx->runtime->atomState.typeAtoms[JSTYPE_VOID];
    if (!OBJ_DEFINE_PROPERTY(cx, obj, ATOM_TO_JSID(undefinedAtom), JSVAL_VOID, NULL, NULL, 0,
                             NULL))
        return JS_FALSE;
    JSObject *funProto = js_InitFunctionClass(cx, obj);
    JSObject *objProto = funProto ? js_InitObjectClass(cx, obj) : NULL;
    if (!objProto)
        return JS_FALSE;
    js_MarkPrototype(objProto);
    OBJ_SET_SLOT(funProto, JSSLOT_PROTO, OBJECT_TO_JSVAL(objProto));
    if (!OBJ_GET_PROTO(obj))
        OBJ_SET_SLOT(obj, JSSLOT_PROTO, OBJECT_TO_JSVAL(objProto));
    JSObject *arrayProto = js_InitArrayClass(cx, obj);
    if (!arrayProto || !js_InitCallClasses(cx, obj, arrayProto))
        return JS_FALSE;
    for (JSClassInitializer init : std_class_initializers) {
        if (!init(cx, obj))
            return JS_FALSE;
    }
    return JS_TRUE;
}
