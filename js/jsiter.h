/*
 * jsiter.h: for-in iteration, sharp variables of initialisers, and the
 * export and import of properties, for the interpreter's opcodes of those
 * families.
 *
 * A for-in loop keeps one state slot on the operand stack: undefined
 * before the first step, then a "PropertyIterator" object whose parent
 * slot holds the object being enumerated at the moment and whose slot 3
 * holds that object's enumeration state.  The walk goes on down the
 * prototype chain; an id shadowed by a nearer object comes out once.  An
 * iterator abandoned early ends its enumeration when it is finalized.
 */
#ifndef ECMAVM16_JSITER_H
#define ECMAVM16_JSITER_H

#include "jsprvtd.h"

#define JSSLOT_ITER_STATE 3   /* the enumeration state of the parent */

JS_FRIEND_DATA(JSClass) js_PropertyIteratorClass;

JS_FRIEND_API(void) js_FinalizePropertyIterator(JSContext *cx, JSObject *obj);

/*
 * One for-in step.  statep is the loop's state slot; iterval the iterated
 * value (converted to an object here when convert is set, else an object
 * or null); base the assignment target's base (converted by the
 * base-object rule when an id is produced).  *foundp answers whether an id
 * came out: then *objp receives the target object and *vp the value the
 * caller assigns to the target's property; else *objp is null.
 */
JS_FRIEND_API(JSBool) js_ForInStep(JSContext *cx, jsval *statep, jsval iterval, JSBool convert,
                                   jsval base, JSObject **objp, jsval *vp, JSBool *foundp);

/* Sharp variables of the initialisers running in fp: record the object v
 * as #n=, and read #n# into *vp. */
JS_FRIEND_API(JSBool) js_DefineSharp(JSContext *cx, JSStackFrame *fp, uintn n, jsval v);
JS_FRIEND_API(JSBool) js_UseSharp(JSContext *cx, JSStackFrame *fp, uintn n, jsval *vp);

/* Marks a name (defining it when missing) or every enumerable property of
 * the variables object exported; *objp receives the variables object. */
JS_FRIEND_API(JSBool) js_ExportName(JSContext *cx, JSAtom *atom, JSObject **objp);
JS_FRIEND_API(JSBool) js_ExportAll(JSContext *cx, JSObject **objp);

/* Imports the exported property id of obj, or all of them when id is
 * undefined, into the current variables object. */
JS_FRIEND_API(JSBool) js_ImportProperties(JSContext *cx, JSObject *obj, jsid id);

#endif
