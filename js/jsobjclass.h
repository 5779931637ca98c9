/*
 * jsobjclass.h: the Object class, the With class and the sharp-object walk.
 *
 * Object is the root of every prototype chain; its prototype carries
 * __proto__, __parent__ and __count__ and the methods toSource, toString,
 * valueOf and eval.  A With object puts its prototype in front of a scope
 * chain: its operations forward to the prototype.  The sharp walk numbers
 * the objects that a source form meets more than once (#n= where it is
 * first written, #n# after) so cycles print finitely; it keeps its table in
 * the context and every successful enter is paired with one leave.
 */
#ifndef ECMAVM16_JSOBJCLASS_H
#define ECMAVM16_JSOBJCLASS_H

#include <basert16/prhash.h>

#include "jsprvtd.h"

JS_FRIEND_DATA(JSClass) js_ObjectClass;
JS_FRIEND_DATA(JSClass) js_WithClass;
JS_FRIEND_DATA(JSObjectOps) js_WithObjectOps;

/* Object and With on obj; the Object prototype, or null. */
JS_FRIEND_API(JSObject *) js_InitObjectClass(JSContext *cx, JSObject *obj);

/* Sharp values of the walk's table entries: 0 seen once, n << 1 numbered
 * n and not yet written, (n << 1) | 1 written. */
#define SHARP_BIT 1
#define IS_SHARP(he) (((prword)(he)->value) & SHARP_BIT)
#define MAKE_SHARP(he) ((he)->value = (void *)((prword)(he)->value | SHARP_BIT))

/*
 * Enters obj in the walk: the outermost call numbers every object reached
 * from obj more than once.  *sp receives the object's "#n=" or "#n#" text
 * (JS_malloc'd, or null when it has no number); *idap, when asked, the
 * object's ids unless it is written already.  Null after a report; on
 * success the caller must call js_LeaveSharpObject once.
 */
JS_FRIEND_API(PRHashEntry *) js_EnterSharpObject(JSContext *cx, JSObject *obj,
                                                 JSIdArray **idap, jschar **sp);
/* Leaves the walk (the outermost leave forgets the table) and frees *idap. */
JS_FRIEND_API(void) js_LeaveSharpObject(JSContext *cx, JSIdArray **idap);

JS_FRIEND_API(JSBool) js_ObjectToSource(JSContext *cx, JSObject *obj, uintn argc, jsval *argv,
                                        jsval *rval);
JS_FRIEND_API(JSBool) js_ObjectToString(JSContext *cx, JSObject *obj, uintn argc, jsval *argv,
                                        jsval *rval);

#endif
