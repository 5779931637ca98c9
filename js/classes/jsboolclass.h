/*
 * jsboolclass.h: the Boolean class.
 *
 * The constructor converts its argument with js_ValueToBoolean; the
 * prototype is a Boolean object holding false, and toSource, toString and
 * valueOf serve Boolean objects only.  The record of the class and the
 * conversion of a boolean to an object are the core's (jsbool.h).
 */
#ifndef ECMAVM16_JSBOOLCLASS_H
#define ECMAVM16_JSBOOLCLASS_H

#include "jsprvtd.h"

/* Defines the Boolean class on obj; the prototype, or null. */
JS_FRIEND_API(JSObject *) js_InitBooleanClass(JSContext *cx, JSObject *obj);

#endif
