/*
 * jsstrclass.h: the String class, String.fromCharCode and the global
 * functions escape and unescape.
 *
 * A String object keeps its string value in its private slot as a string
 * value; the prototype is a String object holding the runtime's empty
 * string.  Every method converts its this object to a string first, so the
 * methods serve any value.  Elements 0 .. length - 1 of a String object are
 * made on demand as one-unit strings, enumerable, read-only and permanent.
 * The pattern methods (match, search, replace, split) join the method table
 * from the regular-expression layer.
 */
#ifndef ECMAVM16_JSSTRCLASS_H
#define ECMAVM16_JSSTRCLASS_H

#include "jsprvtd.h"
#include "jsstdinit.h"

JS_FRIEND_DATA(JSClass) js_StringClass;

/* Makes the runtime's empty string when missing, defines escape and
 * unescape on obj and the String class; the prototype, or null. */
JS_FRIEND_API(JSObject *) js_InitStringClass(JSContext *cx, JSObject *obj);

/* Class hooks: "length" (tiny id -1), the elements, and deleting "length",
 * which answers false. */
JS_FRIEND_API(JSBool) js_StringGetProperty(JSContext *cx, JSObject *obj, jsval id, jsval *vp);
JS_FRIEND_API(JSBool) js_StringDeleteProperty(JSContext *cx, JSObject *obj, jsval id,
                                              jsval *vp);
JS_FRIEND_API(JSBool) js_StringResolve(JSContext *cx, JSObject *obj, jsval id);
JS_FRIEND_API(JSBool) js_StringEnumerate(JSContext *cx, JSObject *obj);

/*
 * Boyer-Moore-Horspool search for a pattern of 2 to 255 code units in text
 * from start: the index found, -1 when there is none, or -2 when the
 * pattern holds a code unit of 256 or more before its last one (its skip
 * table covers 8-bit units only).
 */
JS_FRIEND_API(jsint) js_FastIndexOf(const jschar *text, jsint textlen, const jschar *pat,
                                    jsint patlen, jsint start);

#endif
