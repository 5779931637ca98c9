/*
 * jsstdinit.h: the standard-class initialiser table and the services of
 * the class library (classes/) that the core calls.
 *
 * The class modules depend on the core, never the reverse, except through
 * this module: its table (jsstdinit.cpp, the one core file that includes
 * a class header) sets the classes up on a global object, and the
 * declarations below are the only class functions a core module calls:
 * the object a string value converts to, the String toString shortcut of
 * the default-value conversion and its length read without the object,
 * regular-expression literals, the per-context statics of the last match
 * and memo of programs, the sharp-variable array, and the Array class,
 * whose objects may keep their elements in runs (jsscope.h).
 * The class modules define them and include this header for their
 * declarations.
 */
#ifndef ECMAVM16_JSSTDINIT_H
#define ECMAVM16_JSSTDINIT_H

#include "jsprvtd.h"

/* The String object of a string value; null after a report. */
JSObject *js_StringToObject(JSContext *cx, JSString *str);

/* What calling the function object fval on obj gives when fval is the
 * String class's own toString and obj a String object with its string:
 * that string, in *rval, without the call; false for any other pair. */
JS_FRIEND_API(JSBool) js_StringToStringOf(JSObject *obj, jsval fval, jsval *rval);

/* Flags of a compiled regular expression. */
#define JSREG_FOLD 0x01  /* "i": ignore case */
#define JSREG_GLOB 0x02  /* "g": global */

/* A RegExp object compiled from length code units with JSREG_ flags (the
 * scanner's literals and the embedding interface); null after a report. */
JS_FRIEND_API(JSObject *) js_NewRegExpObject(JSContext *cx, jschar *chars, size_t length,
                                             uintn flags);

/* The statics of a new context, and their release with the context. */
JSBool js_InitRegExpStatics(JSContext *cx, JSRegExpStatics *res);
void js_FreeRegExpStatics(JSContext *cx, JSRegExpStatics *res);
/* Frees the context's memo of the programs it compiled lately. */
void js_FreeRegExpMemo(JSContext *cx);
/* Lets go of the runtime's array layouts (its last context goes). */
void js_DropArrayLayouts(JSContext *cx);

/* The length a read of "length" on the String object made now for str
 * would give, where that object's prototype holds the class's own length
 * property: *knownp tells whether *vp holds it.  False after a report. */
JSBool js_StringLengthRead(JSContext *cx, JSString *str, jsval *vp, JSBool *knownp);

/* The method a String object made now for a method call on a primitive
 * string would find as id, when the String class can call it with the
 * string left in the call's this slot instead (the context's stringThis
 * standing in for the object): making that object and reading id in it
 * would run no script (its prototype read from the memo, its parent from
 * a plain constructor property, id a plain property of the prototype) and
 * the method reads its this only as that object's string.  *foundp tells
 * whether *fvalp holds it; false after a report. */
JSBool js_StringPrimitiveMethod(JSContext *cx, jsid id, jsval *fvalp, JSBool *foundp);

/* The Array class: the one whose objects keep element runs. */
JS_FRIEND_DATA(JSClass) js_ArrayClass;
/* The accessors of an Array's "length": while they are its property's,
 * reading and writing it touch its slot alone (jsscope.h's appends rely on
 * that). */
JS_FRIEND_API(JSBool) js_ArrayLengthGetter(JSContext *cx, JSObject *obj, jsval id, jsval *vp);
JS_FRIEND_API(JSBool) js_ArrayLengthSetter(JSContext *cx, JSObject *obj, jsval id, jsval *vp);

/* A new Array of length elements, from vector when there is one (else
 * without elements); null after a report. */
JS_FRIEND_API(JSObject *) js_NewArrayObject(JSContext *cx, jsuint length, jsval *vector);

/* Writes v as the new element id of obj past its run's end, as the set
 * operation would, when that write needs no property record and runs no
 * script: obj an Array that owns its scope, its run takes id (the scope
 * holds its length alone), no native prototype may hold an element, and
 * the class's length is an integer in its own slot.  *donep is false, with
 * nothing done, otherwise; false after a report. */
JSBool js_ArrayAppendRunElement(JSContext *cx, JSObject *obj, jsid id, jsval v, JSBool *donep);

#endif
