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

/*
 * The source text of v as a member of an object or array being written:
 * js_ValueToSource's text, and for an object whose text does not open with
 * a sharp text of its own (a Date, a function: their toSource knows nothing
 * of the walk) the walk's text here.  On success *strp is the text, or null
 * when the object is written already and its "#n#" alone stands, and
 * *sharpp the "#n=" or "#n#" text to write first (JS_malloc'd, or null).
 * False after a report.
 */
JS_FRIEND_API(JSBool) js_MemberToSource(JSContext *cx, jsval v, JSString **strp, jschar **sharpp);

JS_FRIEND_API(JSBool) js_ObjectToSource(JSContext *cx, JSObject *obj, uintn argc, jsval *argv,
                                        jsval *rval);
JS_FRIEND_API(JSBool) js_ObjectToString(JSContext *cx, JSObject *obj, uintn argc, jsval *argv,
                                        jsval *rval);

#endif
