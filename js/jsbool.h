/*
 * jsbool.h: the value-to-boolean conversion and Boolean objects (the
 * Boolean class's constructor and methods are classes/jsboolclass.h).
 *
 * A Boolean object keeps its value in its private slot as a boolean value.
 */
#ifndef ECMAVM16_JSBOOL_H
#define ECMAVM16_JSBOOL_H

#include "jsprvtd.h"

JS_FRIEND_DATA(JSClass) js_BooleanClass;

JS_FRIEND_API(JSBool) js_ValueToBoolean(JSContext *cx, jsval v, JSBool *bp);
JS_FRIEND_API(JSString *) js_BooleanToText(JSContext *cx, JSBool b);
JS_FRIEND_API(JSObject *) js_BooleanToObject(JSContext *cx, JSBool b);

#endif
