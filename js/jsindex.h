/*
 * jsindex.h: element indexes and their ids, and the "length" of array-like
 * objects: what arrays, arguments, Function.prototype.apply and the String
 * pattern methods share.
 *
 * An index is 0 to ARRAY_INDEX_MAX; indexes up to 2^30 - 1 are integer ids,
 * larger ones the atoms of their decimal text, whose only form is decimal
 * digits without a leading "0" (but "0" itself).  A length is a uint32
 * read from the object's "length" through its own operations.
 */
#ifndef ECMAVM16_JSINDEX_H
#define ECMAVM16_JSINDEX_H

#include "jsprvtd.h"

/* The largest element index; lengths run up to one more. */
#define ARRAY_INDEX_MAX 4294967294u

/* Whether id names an element, and its index. */
JS_FRIEND_API(JSBool) js_ArrayIndexOfId(jsid id, jsuint *indexp);
/* The same for an id in value form, as class hooks receive it. */
JSBool js_ArrayIndexOfValue(jsval id, jsuint *indexp);
/* Integers and doubles as lengths; false, unreported, for other values. */
JS_FRIEND_API(JSBool) js_LengthOfValue(JSContext *cx, jsval v, jsuint *lengthp);
JS_FRIEND_API(JSBool) js_ValueToArrayLength(JSContext *cx, jsval v, jsuint *lengthp);
JS_FRIEND_API(JSBool) js_GetLengthProperty(JSContext *cx, JSObject *obj, jsuint *lengthp);
JS_FRIEND_API(JSBool) js_SetLengthProperty(JSContext *cx, JSObject *obj, jsuint length);
/* Whether obj has a length (asked with the error reporter off). */
JS_FRIEND_API(JSBool) js_HasLengthProperty(JSContext *cx, JSObject *obj, jsuint *lengthp);
JS_FRIEND_API(JSBool) js_ArrayIndexToValue(JSContext *cx, jsuint index, jsval *vp);
JS_FRIEND_API(JSBool) js_ArrayIndexToId(JSContext *cx, jsuint index, jsid *idp);

#endif
