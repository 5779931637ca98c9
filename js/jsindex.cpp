/*
 * jsindex.cpp: element indexes and their ids, and the length of array-like
 * objects.
 */
#include "jsindex.h"

#include "jsatom.h"
#include "jscntxt.h"
#include "jsnum.h"
#include "jsobj.h"
#include "jsstr.h"

// Translates element indexes to and from ids and values, and builds reading and writing of an
// object's length on the same encodings. Text is decoded by one parser, so an id and a value with
// the same spelling give the same index. Encoding splits at JSVAL_INT_MAX, above which a value
// becomes a double and an id an atom. Use an out parameter only after a true return.
#define ATOM_ID(cx, name) ATOM_TO_JSID((cx)->runtime->atomState.name)

/* Decimal digits only, no leading "0" but "0" itself, at most the largest
 * index. */
static JSBool index_of_string(const JSString *str, jsuint *indexp)
{
    size_t n = str->length;
    const jschar *cp = str->chars;
    // Ten digits at most keep the sum within 64 bits; "4294967295" passes here and is refused by
    // the range check below.
    if (n == 0 || n > 10 || (cp[0] == '0' && n != 1))
        return JS_FALSE;
    uint64 index = 0;
    for (size_t i = 0; i < n; i++) {
        if (cp[i] < '0' || cp[i] > '9')
            return JS_FALSE;
        index = index * 10 + (cp[i] - '0');
    }
    if (index > ARRAY_INDEX_MAX)
        return JS_FALSE;
    *indexp = (jsuint)index;
    return JS_TRUE;
}

JSBool js_ArrayIndexOfId(jsid id, jsuint *indexp)
{
    if (JSID_IS_INT(id)) {
        jsint i = JSVAL_TO_INT(id);
        if (i < 0)
            return JS_FALSE;
        *indexp = (jsuint)i;
        return JS_TRUE;
    }
    JSAtom *atom = JSID_TO_ATOM(id);
    return ATOM_IS_STRING(atom) && index_of_string(ATOM_TO_STRING(atom), indexp);
}

JSBool js_ArrayIndexOfValue(jsval id, jsuint *indexp)
{
    // A string value is parsed directly, while an integer has the same form as its id. Doubles are
    // refused, even whole ones.
    if (JSVAL_IS_STRING(id))
        return index_of_string(JSVAL_TO_STRING(id), indexp);
    return JSVAL_IS_INT(id) && js_ArrayIndexOfId(id, indexp);
}

JSBool js_ArrayIndexToValue(JSContext *cx, jsuint index, jsval *vp)
{
    if (index <= (jsuint)JSVAL_INT_MAX) {
        *vp = INT_TO_JSVAL(index);
        return JS_TRUE;
    }
    return js_NewDoubleValue(cx, (jsdouble)index, vp);
}

JSBool js_ArrayIndexToId(JSContext *cx, jsuint index, jsid *idp)
{
    if (index <= (jsuint)JSVAL_INT_MAX) {
        *idp = INT_TO_JSVAL(index);
        return JS_TRUE;
    }
    JSString *str = js_NumberToString(cx, (jsdouble)index);
    JSAtom *atom = str ? js_AtomizeString(cx, str, 0) : NULL;
    if (!atom)
        return JS_FALSE;
    *idp = ATOM_TO_JSID(atom);
    return JS_TRUE;
}

JSBool js_LengthOfValue(JSContext *cx, jsval v, jsuint *lengthp)
{
    // A negative integer wraps modulo 2^32, so -1 gives 4294967295.
    if (JSVAL_IS_INT(v)) {
        *lengthp = (jsuint)JSVAL_TO_INT(v);
        return JS_TRUE;
    }
    return JSVAL_IS_DOUBLE(v) && js_ValueToECMAUint32(cx, v, lengthp);
}

JSBool js_ValueToArrayLength(JSContext *cx, jsval v, jsuint *lengthp)
{
    if (JSVAL_IS_INT(v)) {
        *lengthp = (jsuint)JSVAL_TO_INT(v);
        return JS_TRUE;
    }
    return js_ValueToECMAUint32(cx, v, lengthp);
}

JSBool js_GetLengthProperty(JSContext *cx, JSObject *obj, jsuint *lengthp)
{
    jsval v;
    return OBJ_GET_PROPERTY(cx, obj, ATOM_ID(cx, lengthAtom), &v) &&
           js_ValueToArrayLength(cx, v, lengthp);
}

JSBool js_SetLengthProperty(JSContext *cx, JSObject *obj, jsuint length)
{
    jsval v;
    // A length above JSVAL_INT_MAX needs a new double, so this can fail before the property is
    // touched.
    return js_ArrayIndexToValue(cx, length, &v) &&
           OBJ_SET_PROPERTY(cx, obj, ATOM_ID(cx, lengthAtom), &v);
}

JSBool js_HasLengthProperty(JSContext *cx, JSObject *obj, jsuint *lengthp)
{
    // The reporter is put back on success and failure alike. A length that is not a number, such
    // as the string "3", also answers false.
    JSErrorReporter older = JS_SetErrorReporter(cx, NULL);
    jsval v;
    JSBool ok = OBJ_GET_PROPERTY(cx, obj, ATOM_ID(cx, lengthAtom), &v) &&
                js_LengthOfValue(cx, v, lengthp);
    JS_SetErrorReporter(cx, older);
    return ok;
}
