/*
 * jsstrclass.cpp: the String class (constructor, prototype methods, HTML
 * methods, fromCharCode) and the global functions escape and unescape.
 */
#include "classes/jsstrclass.h"

#include <math.h>
#include <string.h>

#include <array>

#include <basert16/prprf.h>

#include "jsatom.h"
#include "jscntxt.h"
#include "jsfun.h"
#include "jsgc.h"
#include "jsinterp.h"
#include "jsnum.h"
#include "jsobj.h"
#include "jsobjclass.h"
#include "jsscope.h"
#include "jsstr.h"
#include "classes/jsstrpat.h"

/* "length" is served by tiny id from the prototype's one property. */
#define STRING_LENGTH (-1)

/* Elements of String objects: one code unit each, fixed for good. */
#define STRING_ELEMENT_ATTRS (JSPROP_ENUMERATE | JSPROP_READONLY | JSPROP_PERMANENT)

/*
 * The class's get-property hook is the stub; "length" has js_StringGetProperty
 * as its own getter.  A class getter would also be asked for every absent
 * property and every property added to a String object, and the element id
 * -1 cannot be told from the tiny id -1, so s[-1] would read as the length.
 */
JSClass js_StringClass = {
    "String", JSCLASS_HAS_PRIVATE, JS_PropertyStub, js_StringDeleteProperty, JS_PropertyStub,
    JS_PropertyStub, js_StringEnumerate, js_StringResolve, JS_ConvertStub, JS_FinalizeStub,
    NULL, NULL, NULL, NULL, NULL, NULL,
};

/* The string value a String object holds, or null (a prototype being made). */
static JSString *str_private(JSObject *obj)
{
    jsval v = OBJ_GET_SLOT(obj, JSSLOT_PRIVATE);
    return JSVAL_IS_STRING(v) ? JSVAL_TO_STRING(v) : NULL;
}

/* Class hooks. */

JSBool js_StringGetProperty(JSContext *, JSObject *obj, jsval id, jsval *vp)
{
    if (id == INT_TO_JSVAL(STRING_LENGTH)) {
        JSString *str = str_private(obj);
        *vp = INT_TO_JSVAL(str ? str->length : 0);
    }
    return JS_TRUE;
}

/* Whether proto is a native object that owns its scope, whose own
 * properties a String object made on it reads as its own (it shares the
 * map) after the elements. */
static JSBool str_own_scope_proto(JSObject *proto)
{
    return proto && OBJ_IS_NATIVE(proto) && OBJ_SCOPE(proto)->object == proto;
}

/* proto's own property id (proto as str_own_scope_proto takes it), through
 * the cache or its scope (the cache then holding it, as a read fills it);
 * null when it has none. */
static JSScopeProperty *str_proto_property(JSContext *cx, JSObject *proto, jsid id)
{
    prword entry = js_PropertyCacheProbe(&cx->runtime->propertyCache, proto, id);
    if (entry)
        return entry & 1 ? NULL : (JSScopeProperty *)entry;
    JSScope *scope = OBJ_SCOPE(proto);
    JSSymbol *sym = scope->ops->lookup(cx, scope, id, js_HashId(id));
    JSScopeProperty *sprop = sym ? sym_property(sym) : NULL;
    if (sprop)
        js_PropertyCacheFill(cx, proto, (prword)sprop);
    return sprop;
}

/* The value of proto's own property id when a read runs no getter (the
 * stub's, from its slot); false when it has no such property. */
static JSBool str_proto_plain_value(JSContext *cx, JSObject *proto, jsid id, jsval *vp)
{
    JSScopeProperty *sprop = str_proto_property(cx, proto, id);
    if (!sprop || sprop->getter != JS_PropertyStub)
        return JS_FALSE;
    *vp = OBJ_GET_SLOT(proto, sprop->slot);
    return JS_TRUE;
}

JSBool js_StringLengthRead(JSContext *cx, JSString *str, jsval *vp, JSBool *knownp)
{
    *knownp = JS_FALSE;
    JSObject *proto;
    if (!js_GetNewObjectPrototype(cx, &js_StringClass, &proto))
        return JS_FALSE;
    if (!str_own_scope_proto(proto))
        return JS_TRUE;
    JSScopeProperty *sprop =
        str_proto_property(cx, proto, ATOM_TO_JSID(cx->runtime->atomState.lengthAtom));
    if (!sprop || sprop->getter != js_StringGetProperty ||
        sprop->id != INT_TO_JSVAL(STRING_LENGTH))
        return JS_TRUE;
    *vp = INT_TO_JSVAL(str->length);
    *knownp = JS_TRUE;
    return JS_TRUE;
}

JSBool js_StringDeleteProperty(JSContext *cx, JSObject *, jsval id, jsval *vp)
{
    if (id == ATOM_KEY(cx->runtime->atomState.lengthAtom))
        *vp = JSVAL_FALSE;
    return JS_TRUE;
}

static JSBool str_define_element(JSContext *cx, JSObject *obj, JSString *str, jsint n)
{
    JSString *unit = js_NewStringCopyN(cx, str->chars + n, 1, 0);
    return unit && JS_DefineElement(cx, obj, n, STRING_TO_JSVAL(unit), JS_PropertyStub,
                                    JS_PropertyStub, STRING_ELEMENT_ATTRS);
}

JSBool js_StringResolve(JSContext *cx, JSObject *obj, jsval id)
{
    JSString *str = str_private(obj);
    if (!str || !JSVAL_IS_INT(id))
        return JS_TRUE;
    jsint n = JSVAL_TO_INT(id);
    if (n < 0 || n >= str->length)
        return JS_TRUE;
    return str_define_element(cx, obj, str, n);
}

JSBool js_StringEnumerate(JSContext *cx, JSObject *obj)
{
    JSString *str = str_private(obj);
    if (!str)
        return JS_TRUE;
    if (!js_LockGCThing(cx, str))
        return JS_FALSE;
    JSBool ok = JS_TRUE;
    for (jsint n = 0; ok && n < str->length; n++)
        ok = str_define_element(cx, obj, str, n);
    js_UnlockGCThing(cx, str);
    return ok;
}

/* Helpers of the natives. */

/* Methods called on a primitive string.
 *
 * A method call on a primitive string gives the call a String object made
 * for it as its this, which the natives of str_primitive_natives read only
 * through js_StringThis.  The interpreter calls those without the object
 * when making it and finding the method in it would run no script
 * (js_StringPrimitiveMethod): the string stays in the call's this slot and
 * cx->stringThis stands in for the object, with the prototype and parent
 * the object would have had.  Reading the string, js_StringThis proves that
 * the object's toString is still the class's own; else it makes the object
 * then, as the call's this, and reads it as the call would have. */

static JSBool str_toString(JSContext *cx, JSObject *obj, uintn argc, jsval *argv, jsval *rval);

/* Whether a read of toString on a String object made on proto (which owns
 * its scope) finds the class's own, from a slot: the read of its string is
 * then the string, with no call. */
static JSBool str_proto_reads_own_text(JSContext *cx, JSObject *proto)
{
    jsval fval;
    if (!str_proto_plain_value(cx, proto, ATOM_TO_JSID(cx->runtime->atomState.toStringAtom),
                               &fval) ||
        JSVAL_IS_PRIMITIVE(fval) || OBJ_GET_CLASS(JSVAL_TO_OBJECT(fval)) != &js_FunctionClass)
        return JS_FALSE;
    JSFunction *fun = (JSFunction *)OBJ_GET_PRIVATE(JSVAL_TO_OBJECT(fval));
    return fun && fun->call == str_toString;
}

/* The String object the call on the primitive string in *thisvp would have
 * had, made now as the running call's this; null after a report. */
static JSObject *str_make_call_object(JSContext *cx, JSObject *standin, jsval *thisvp)
{
    JSObject *obj =
        js_NewObject(cx, &js_StringClass, OBJ_GET_PROTO(standin), OBJ_GET_PARENT(standin));
    if (!obj)
        return NULL;
    OBJ_SET_SLOT(obj, JSSLOT_PRIVATE, *thisvp);
    cx->fp->thisp = obj;
    return obj;
}

JSString *js_StringThis(JSContext *cx, JSObject *obj, jsval *argv)
{
    JSObject *standin = cx->stringThis;
    if (standin && obj == standin) {
        obj = cx->fp->thisp;
        if (obj == standin) {
            if (str_proto_reads_own_text(cx, OBJ_GET_PROTO(obj))) {
                /* What the quiet toString call leaves behind. */
                cx->overRecursed = JS_FALSE;
                return JSVAL_TO_STRING(argv[-1]);
            }
            obj = str_make_call_object(cx, obj, &argv[-1]);
            if (!obj)
                return NULL;
        }
    }
    JSString *str = js_ValueToString(cx, OBJECT_TO_JSVAL(obj));
    if (str)
        argv[-1] = STRING_TO_JSVAL(str);
    return str;
}

/* A position argument: NaN and undefined become 0, infinities stay. */
static JSBool str_position(JSContext *cx, jsval v, jsdouble *dp)
{
    if (!js_ValueToNumber(cx, v, dp))
        return JS_FALSE;
    *dp = js_DoubleToInteger(*dp);
    return JS_TRUE;
}

static jsdouble str_clamp(jsdouble d, jsdouble lo, jsdouble hi)
{
    return d < lo ? lo : d > hi ? hi : d;
}

/* A position counted from the end when negative, then within [0, length]. */
static jsdouble str_relative(jsdouble d, jsdouble length)
{
    return d < 0 ? str_clamp(d + length, 0, length) : str_clamp(d, 0, length);
}

/* A buffer for a result of n code units plus the terminator; a result
 * past the string limit is refused as out of memory. */
static jschar *str_alloc_chars(JSContext *cx, size_t n)
{
    if (n > JSSTRING_MAX) {
        JS_ReportOutOfMemory(cx);
        return NULL;
    }
    return (jschar *)js_malloc(cx, (n + 1) * sizeof(jschar));
}

/* Makes the string of a filled buffer of n units (terminated here). */
static JSBool str_finish(JSContext *cx, jschar *chars, size_t n, jsval *rval)
{
    chars[n] = 0;
    JSString *str = js_NewString(cx, chars, n, 0);
    if (!str) {
        JS_free(cx, chars);
        return JS_FALSE;
    }
    *rval = STRING_TO_JSVAL(str);
    return JS_TRUE;
}

/* The new string of units [begin, end) of str. */
static JSBool str_result_span(JSContext *cx, JSString *str, jsdouble begin, jsdouble end,
                              jsval *rval)
{
    size_t b = (size_t)begin;
    JSString *sub = js_NewStringCopyN(cx, str->chars + b, (size_t)end - b, 0);
    if (!sub)
        return JS_FALSE;
    *rval = STRING_TO_JSVAL(sub);
    return JS_TRUE;
}

/* Constructor, conversions and quoting. */

static JSBool String(JSContext *cx, JSObject *obj, uintn argc, jsval *argv, jsval *rval)
{
    JSString *str = argc ? js_ValueToString(cx, argv[0]) : cx->runtime->emptyString;
    if (!str)
        return JS_FALSE;
    if (!(cx->fp && cx->fp->constructing)) {
        *rval = STRING_TO_JSVAL(str);
        return JS_TRUE;
    }
    OBJ_SET_SLOT(obj, JSSLOT_PRIVATE, STRING_TO_JSVAL(str));
    return JS_TRUE;
}

static JSBool str_toString(JSContext *cx, JSObject *obj, uintn argc, jsval *argv, jsval *rval)
{
    if (!JS_InstanceOf(cx, obj, &js_StringClass, argv))
        return JS_FALSE;
    jsval v = OBJ_GET_SLOT(obj, JSSLOT_PRIVATE);
    if (!JSVAL_IS_STRING(v))
        return js_ObjectToString(cx, obj, argc, argv, rval);
    *rval = v;
    return JS_TRUE;
}

JSBool js_StringToStringOf(JSObject *obj, jsval fval, jsval *rval)
{
    JSObject *funobj = JSVAL_TO_OBJECT(fval);
    if (OBJ_GET_CLASS(obj) != &js_StringClass || !JSVAL_IS_STRING(OBJ_GET_SLOT(obj, JSSLOT_PRIVATE)) ||
        OBJ_GET_CLASS(funobj) != &js_FunctionClass) {
        return JS_FALSE;
    }
    JSFunction *fun = (JSFunction *)JSVAL_TO_PRIVATE(OBJ_GET_SLOT(funobj, JSSLOT_PRIVATE));
    if (!fun || fun->call != str_toString)
        return JS_FALSE;
    *rval = OBJ_GET_SLOT(obj, JSSLOT_PRIVATE);
    return JS_TRUE;
}

static JSBool str_valueOf(JSContext *cx, JSObject *obj, uintn, jsval *argv, jsval *rval)
{
    if (!JS_InstanceOf(cx, obj, &js_StringClass, argv))
        return JS_FALSE;
    *rval = OBJ_GET_SLOT(obj, JSSLOT_PRIVATE);
    return JS_TRUE;
}

static JSBool str_toSource(JSContext *cx, JSObject *obj, uintn argc, jsval *argv, jsval *rval)
{
    if (!JS_InstanceOf(cx, obj, &js_StringClass, argv))
        return JS_FALSE;
    jsval v = OBJ_GET_SLOT(obj, JSSLOT_PRIVATE);
    if (!JSVAL_IS_STRING(v))
        return js_ObjectToSource(cx, obj, argc, argv, rval);
    JSString *quoted = js_ValueToSource(cx, v);
    if (!quoted)
        return JS_FALSE;
    char head[16];
    size_t headlen = (size_t)PR_snprintf(head, sizeof head, "(new %s(", js_StringClass.name);
    size_t n = headlen + quoted->length + 2;
    jschar *chars = str_alloc_chars(cx, n);
    if (!chars)
        return JS_FALSE;
    for (size_t i = 0; i < headlen; i++)
        chars[i] = (unsigned char)head[i];
    js_strncpy(chars + headlen, quoted->chars, quoted->length);
    chars[n - 2] = ')';
    chars[n - 1] = ')';
    return str_finish(cx, chars, n, rval);
}

static JSBool str_quote(JSContext *cx, JSObject *obj, uintn, jsval *argv, jsval *rval)
{
    JSString *str = js_StringThis(cx, obj, argv);
    JSString *quoted = str ? js_ValueToSource(cx, STRING_TO_JSVAL(str)) : NULL;
    if (!quoted)
        return JS_FALSE;
    *rval = STRING_TO_JSVAL(quoted);
    return JS_TRUE;
}

static JSBool str_fromCharCode(JSContext *cx, JSObject *, uintn argc, jsval *argv, jsval *rval)
{
    jschar *chars = str_alloc_chars(cx, argc);
    if (!chars)
        return JS_FALSE;
    for (uintn i = 0; i < argc; i++) {
        uint16 code;
        if (!js_ValueToUint16(cx, argv[i], &code)) {
            JS_free(cx, chars);
            return JS_FALSE;
        }
        chars[i] = code;
    }
    return str_finish(cx, chars, argc, rval);
}

/* Extraction. */

/* How substring, substr and slice read their arguments: the first
 * position clamped to the string or counted from its end when negative;
 * argument 1 the end, the count, or the end counted the same way. */
typedef enum StrExtraction { STR_SUBSTRING, STR_SUBSTR, STR_SLICE } StrExtraction;

/* With no argument the string itself, else the part the arguments name. */
static JSBool str_extract(JSContext *cx, JSObject *obj, uintn argc, jsval *argv, jsval *rval,
                          StrExtraction kind)
{
    JSString *str = js_StringThis(cx, obj, argv);
    if (!str)
        return JS_FALSE;
    if (argc == 0) {
        *rval = STRING_TO_JSVAL(str);
        return JS_TRUE;
    }
    jsdouble length = str->length, begin, end = length;
    if (!str_position(cx, argv[0], &begin))
        return JS_FALSE;
    begin = kind == STR_SUBSTRING ? str_clamp(begin, 0, length) : str_relative(begin, length);
    if (argc > 1) {
        jsdouble arg;
        if (!str_position(cx, argv[1], &arg))
            return JS_FALSE;
        if (kind == STR_SUBSTRING)
            end = str_clamp(arg, 0, length);
        else if (kind == STR_SUBSTR)
            end = str_clamp(begin + (arg < 0 ? 0 : arg), 0, length);
        else
            end = str_relative(arg, length);
    }
    if (begin > end) {
        /* Only substring takes its positions in either order, and not in
         * version 1.2; the others answer nothing. */
        if (kind != STR_SUBSTRING) {
            begin = end;
        } else if (cx->version == JSVERSION_1_2) {
            end = begin;
        } else {
            jsdouble t = begin;
            begin = end;
            end = t;
        }
    }
    return str_result_span(cx, str, begin, end, rval);
}

static JSBool str_substring(JSContext *cx, JSObject *obj, uintn argc, jsval *argv, jsval *rval)
{
    return str_extract(cx, obj, argc, argv, rval, STR_SUBSTRING);
}

static JSBool str_substr(JSContext *cx, JSObject *obj, uintn argc, jsval *argv, jsval *rval)
{
    return str_extract(cx, obj, argc, argv, rval, STR_SUBSTR);
}

static JSBool str_slice(JSContext *cx, JSObject *obj, uintn argc, jsval *argv, jsval *rval)
{
    return str_extract(cx, obj, argc, argv, rval, STR_SLICE);
}

static JSBool str_charAt(JSContext *cx, JSObject *obj, uintn, jsval *argv, jsval *rval)
{
    JSString *str = js_StringThis(cx, obj, argv);
    jsdouble pos;
    if (!str || !str_position(cx, argv[0], &pos))
        return JS_FALSE;
    if (pos < 0 || pos >= str->length) {
        *rval = STRING_TO_JSVAL(cx->runtime->emptyString);
        return JS_TRUE;
    }
    return str_result_span(cx, str, pos, pos + 1, rval);
}

static JSBool str_charCodeAt(JSContext *cx, JSObject *obj, uintn, jsval *argv, jsval *rval)
{
    JSString *str = js_StringThis(cx, obj, argv);
    jsdouble pos;
    if (!str || !str_position(cx, argv[0], &pos))
        return JS_FALSE;
    *rval = pos < 0 || pos >= str->length ? JS_GetNaNValue(cx)
                                          : INT_TO_JSVAL(str->chars[(size_t)pos]);
    return JS_TRUE;
}

static JSBool str_map_case(JSContext *cx, JSObject *obj, jsval *argv, jsval *rval,
                           jschar (*map)(jschar))
{
    JSString *str = js_StringThis(cx, obj, argv);
    if (!str)
        return JS_FALSE;
    size_t n = str->length;
    jschar *chars = str_alloc_chars(cx, n);
    if (!chars)
        return JS_FALSE;
    for (size_t i = 0; i < n; i++)
        chars[i] = map(str->chars[i]);
    return str_finish(cx, chars, n, rval);
}

static JSBool str_toLowerCase(JSContext *cx, JSObject *obj, uintn, jsval *argv, jsval *rval)
{
    return str_map_case(cx, obj, argv, rval, js_ToLower);
}

static JSBool str_toUpperCase(JSContext *cx, JSObject *obj, uintn, jsval *argv, jsval *rval)
{
    return str_map_case(cx, obj, argv, rval, js_ToUpper);
}

static JSBool str_concat(JSContext *cx, JSObject *obj, uintn argc, jsval *argv, jsval *rval)
{
    JSString *str = js_StringThis(cx, obj, argv);
    if (!str)
        return JS_FALSE;
    size_t n = str->length;
    jschar *chars = str_alloc_chars(cx, n);
    if (!chars)
        return JS_FALSE;
    js_strncpy(chars, str->chars, n);
    for (uintn i = 0; i < argc; i++) {
        JSString *more = js_ValueToString(cx, argv[i]);
        jschar *grown = NULL;
        if (more) {
            argv[i] = STRING_TO_JSVAL(more);
            if (n + more->length <= JSSTRING_MAX)
                grown = (jschar *)js_realloc(cx, chars, (n + more->length + 1) * sizeof(jschar));
            else
                JS_ReportOutOfMemory(cx);
        }
        if (!grown) {
            JS_free(cx, chars);
            return JS_FALSE;
        }
        chars = grown;
        js_strncpy(chars + n, more->chars, more->length);
        n += more->length;
    }
    return str_finish(cx, chars, n, rval);
}

/* Search. */

jsint js_FastIndexOf(const jschar *text, jsint textlen, const jschar *pat, jsint patlen,
                     jsint start)
{
    uint8 skip[256];
    memset(skip, (uint8)patlen, sizeof skip);
    jsint m = patlen - 1;
    for (jsint i = 0; i < m; i++) {
        if (pat[i] >= 256)
            return -2;
        skip[pat[i]] = (uint8)(m - i);
    }
    for (jsint k = start + m; k < textlen;) {
        jsint i = k, j = m;
        while (j >= 0 && text[i] == pat[j]) {
            i--;
            j--;
        }
        if (j < 0)
            return i + 1;
        k += text[k] >= 256 ? patlen : skip[text[k]];
    }
    return -1;
}

/* The scan every search falls back to. */
static jsint str_plain_index(const jschar *text, jsint textlen, const jschar *pat,
                             jsint patlen, jsint start)
{
    for (jsint i = start, j = 0; i + j < textlen;) {
        if (text[i + j] == pat[j]) {
            if (++j == patlen)
                return i;
        } else {
            i++;
            j = 0;
        }
    }
    return -1;
}

/* The pattern argument as a string, stored back in its slot. */
static JSString *str_pattern(JSContext *cx, jsval *argv)
{
    JSString *pat = js_ValueToString(cx, argv[0]);
    if (pat)
        argv[0] = STRING_TO_JSVAL(pat);
    return pat;
}

/* Horspool pays for its table only on long texts. */
#define STRING_FAST_MIN_TEXT 512
#define STRING_FAST_MAX_PATTERN 255

static JSBool str_indexOf(JSContext *cx, JSObject *obj, uintn argc, jsval *argv, jsval *rval)
{
    JSString *str = js_StringThis(cx, obj, argv);
    JSString *pat = str ? str_pattern(cx, argv) : NULL;
    if (!pat)
        return JS_FALSE;
    jsint textlen = str->length, patlen = pat->length, start = 0;
    if (argc > 1) {
        jsdouble d;
        if (!str_position(cx, argv[1], &d))
            return JS_FALSE;
        start = (jsint)str_clamp(d, 0, textlen);
    }
    jsint index = -2;
    if (patlen == 0) {
        index = start;
    } else if (patlen >= 2 && patlen <= STRING_FAST_MAX_PATTERN &&
               textlen >= STRING_FAST_MIN_TEXT) {
        index = js_FastIndexOf(str->chars, textlen, pat->chars, patlen, start);
    }
    if (index == -2)
        index = str_plain_index(str->chars, textlen, pat->chars, patlen, start);
    *rval = INT_TO_JSVAL(index);
    return JS_TRUE;
}

static JSBool str_lastIndexOf(JSContext *cx, JSObject *obj, uintn argc, jsval *argv,
                              jsval *rval)
{
    JSString *str = js_StringThis(cx, obj, argv);
    JSString *pat = str ? str_pattern(cx, argv) : NULL;
    if (!pat)
        return JS_FALSE;
    const jschar *text = str->chars;
    jsint patlen = pat->length, last = str->length - patlen, start = last;
    if (argc > 1) {
        jsdouble d;
        if (!js_ValueToNumber(cx, argv[1], &d))
            return JS_FALSE;
        if (!JSDOUBLE_IS_NaN(d)) {
            d = js_DoubleToInteger(d);
            if (d < 0)
                d = 0;
            start = d > last ? last : (jsint)d;
        }
    }
    jsint index = -1;
    if (patlen == 0) {
        index = start;
    } else {
        for (jsint i = start; i >= 0 && index < 0; i--) {
            jsint j = 0;
            while (j < patlen && text[i + j] == pat->chars[j])
                j++;
            if (j == patlen)
                index = i;
        }
    }
    *rval = INT_TO_JSVAL(index);
    return JS_TRUE;
}

/* HTML methods: "<" tag ["=" quoted argument] ">" this "</" end ">". */

#define STRING_HTML_METHODS(_)                          \
    _(bold, "B", JS_FALSE, "B")                         \
    _(italics, "I", JS_FALSE, "I")                      \
    _(fixed, "TT", JS_FALSE, "TT")                      \
    _(fontsize, "FONT SIZE", JS_TRUE, "FONT")           \
    _(fontcolor, "FONT COLOR", JS_TRUE, "FONT")         \
    _(link, "A HREF", JS_TRUE, "A")                     \
    _(anchor, "A NAME", JS_TRUE, "A")                   \
    _(strike, "STRIKE", JS_FALSE, "STRIKE")             \
    _(small, "SMALL", JS_FALSE, "SMALL")                \
    _(big, "BIG", JS_FALSE, "BIG")                      \
    _(blink, "BLINK", JS_FALSE, "BLINK")                \
    _(sup, "SUP", JS_FALSE, "SUP")                      \
    _(sub, "SUB", JS_FALSE, "SUB")

typedef struct StringTag {
    const char *begin;  /* the opening tag's text, attribute name included */
    JSBool hasArg;      /* the method takes the attribute's value */
    const char *end;    /* the closing tag's name */
} StringTag;

enum StringTagIndex {
#define STRING_TAG_INDEX(name, begin, hasArg, end) STRING_TAG_##name,
    STRING_HTML_METHODS(STRING_TAG_INDEX)
#undef STRING_TAG_INDEX
};

static const StringTag string_tags[] = {
#define STRING_TAG_ROW(name, begin, hasArg, end) {begin, hasArg, end},
    STRING_HTML_METHODS(STRING_TAG_ROW)
#undef STRING_TAG_ROW
};

static jschar *str_put_bytes(jschar *cp, const char *s)
{
    while (*s)
        *cp++ = (unsigned char)*s++;
    return cp;
}

static JSBool str_tag(JSContext *cx, JSObject *obj, jsval *argv, jsval *rval,
                      const StringTag *tag)
{
    JSString *str = js_StringThis(cx, obj, argv);
    if (!str)
        return JS_FALSE;
    JSString *arg = NULL;
    size_t arglen = 0;
    if (tag->hasArg) {
        arg = js_ValueToString(cx, argv[0]);
        if (!arg)
            return JS_FALSE;
        argv[0] = STRING_TO_JSVAL(arg);
        arglen = js_StringLengthToZero(arg);
    }
    size_t n = 1 + strlen(tag->begin) + (arg ? 2 + arglen + 1 : 0) + 1 + str->length + 2 +
               strlen(tag->end) + 1;
    jschar *chars = str_alloc_chars(cx, n);
    if (!chars)
        return JS_FALSE;
    jschar *cp = str_put_bytes(chars, "<");
    cp = str_put_bytes(cp, tag->begin);
    if (arg) {
        cp = str_put_bytes(cp, "=\"");
        js_strncpy(cp, arg->chars, arglen);
        cp = str_put_bytes(cp + arglen, "\"");
    }
    cp = str_put_bytes(cp, ">");
    js_strncpy(cp, str->chars, str->length);
    cp = str_put_bytes(cp + str->length, "</");
    cp = str_put_bytes(cp, tag->end);
    str_put_bytes(cp, ">");
    return str_finish(cx, chars, n, rval);
}

template <int K>
static JSBool str_html(JSContext *cx, JSObject *obj, uintn, jsval *argv, jsval *rval)
{
    return str_tag(cx, obj, argv, rval, &string_tags[K]);
}

/* escape and unescape. */

#define ESCAPE_MASK_ALL 7

/* Bits of the code units below 128 that a mask lets through unescaped. */
static constexpr uint8 str_escape_bits(int c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return 7;
    if (c == '@' || c == '*' || c == '_' || c == '-' || c == '.')
        return 7;
    return c == '+' || c == '/' ? 4 : 0;
}

static constexpr std::array<uint8, 128> string_escape_table = [] {
    std::array<uint8, 128> table{};
    for (int c = 0; c < 128; c++)
        table[c] = str_escape_bits(c);
    return table;
}();

static const char str_hex_digits[] = "0123456789ABCDEF";

/* The mask argument: a whole number with no bits outside 1, 2 and 4. */
static JSBool str_escape_mask(JSContext *cx, jsval v, jsint *maskp)
{
    jsdouble d;
    if (!js_ValueToNumber(cx, v, &d))
        return JS_FALSE;
    if (isfinite(d) && d == floor(d) && d >= 0 && d <= ESCAPE_MASK_ALL) {
        *maskp = (jsint)d;
        return JS_TRUE;
    }
    int32 shown = 0;
    if (isfinite(d))
        js_DoubleToECMAInt32(cx, d, &shown);
    JS_ReportError(cx, "invalid string escape mask %x", shown);
    return JS_FALSE;
}

/* Units written for c under mask. */
static size_t str_escape_width(jschar c, jsint mask)
{
    if (c < 128 && (string_escape_table[c] & mask))
        return 1;
    if (mask == 2 && c == ' ')
        return 1;
    return c < 256 ? 3 : 6;
}

static JSBool str_escape(JSContext *cx, JSObject *, uintn argc, jsval *argv, jsval *rval)
{
    jsint mask = ESCAPE_MASK_ALL;
    if (argc > 1 && !str_escape_mask(cx, argv[1], &mask))
        return JS_FALSE;
    JSString *str = str_pattern(cx, argv);
    if (!str)
        return JS_FALSE;
    size_t n = 0;
    for (size_t i = 0; i < str->length; i++)
        n += str_escape_width(str->chars[i], mask);
    jschar *chars = str_alloc_chars(cx, n);
    if (!chars)
        return JS_FALSE;
    jschar *cp = chars;
    for (size_t i = 0; i < str->length; i++) {
        jschar c = str->chars[i];
        switch (str_escape_width(c, mask)) {
        case 1:
            *cp++ = c == ' ' ? '+' : c;
            break;
        case 3:
            *cp++ = '%';
            *cp++ = str_hex_digits[c >> 4];
            *cp++ = str_hex_digits[c & 0xF];
            break;
        default:
            *cp++ = '%';
            *cp++ = 'u';
            for (int shift = 12; shift >= 0; shift -= 4)
                *cp++ = str_hex_digits[(c >> shift) & 0xF];
            break;
        }
    }
    return str_finish(cx, chars, n, rval);
}

/* The value of the n hexadecimal digits at s, or -1 when one is not. */
static int32 str_hex_run(const jschar *s, int n)
{
    int32 value = 0;
    for (int i = 0; i < n; i++) {
        int digit = js_HexDigitValue(s[i]);
        if (digit < 0)
            return -1;
        value = value << 4 | digit;
    }
    return value;
}

static JSBool str_unescape(JSContext *cx, JSObject *, uintn, jsval *argv, jsval *rval)
{
    JSString *str = str_pattern(cx, argv);
    if (!str)
        return JS_FALSE;
    const jschar *s = str->chars;
    size_t length = str->length, n = 0;
    jschar *chars = str_alloc_chars(cx, length);
    if (!chars)
        return JS_FALSE;
    for (size_t i = 0; i < length; i++) {
        jschar c = s[i];
        int32 code;
        if (c == '%' && i + 2 < length && (code = str_hex_run(s + i + 1, 2)) >= 0) {
            c = (jschar)code;
            i += 2;
        } else if (c == '%' && i + 5 < length && s[i + 1] == 'u' &&
                   (code = str_hex_run(s + i + 2, 4)) >= 0) {
            c = (jschar)code;
            i += 5;
        }
        chars[n++] = c;
    }
    return str_finish(cx, chars, n, rval);
}

/* Tables. */

static JSPropertySpec string_props[] = {
    {"length", STRING_LENGTH, JSPROP_READONLY, js_StringGetProperty, NULL},
    {NULL, 0, 0, NULL, NULL},
};

static JSFunctionSpec string_methods[] = {
    {"quote", str_quote, 0, 0, 0},
    {"toSource", str_toSource, 0, 0, 0},
    {"toString", str_toString, 0, 0, 0},
    {"valueOf", str_valueOf, 0, 0, 0},
    {"substring", str_substring, 2, 0, 0},
    {"toLowerCase", str_toLowerCase, 0, 0, 0},
    {"toUpperCase", str_toUpperCase, 0, 0, 0},
    {"charAt", str_charAt, 1, 0, 0},
    {"charCodeAt", str_charCodeAt, 1, 0, 0},
    {"indexOf", str_indexOf, 2, 0, 0},
    {"lastIndexOf", str_lastIndexOf, 2, 0, 0},
    {"match", js_StringMatch, 1, 0, 0},
    {"search", js_StringSearch, 1, 0, 0},
    {"replace", js_StringReplace, 2, 0, 0},
    {"split", js_StringSplit, 1, 0, 0},
    {"substr", str_substr, 2, 0, 0},
    {"concat", str_concat, 0, 0, 0},
    {"slice", str_slice, 0, 0, 0},
#define STRING_TAG_SPEC(name, begin, hasArg, end) \
    {#name, str_html<STRING_TAG_##name>, (uint8)(hasArg ? 1 : 0), 0, 0},
    STRING_HTML_METHODS(STRING_TAG_SPEC)
#undef STRING_TAG_SPEC
    {NULL, NULL, 0, 0, 0},
};

static JSFunctionSpec string_static_methods[] = {
    {"fromCharCode", str_fromCharCode, 1, 0, 0},
    {NULL, NULL, 0, 0, 0},
};

static JSFunctionSpec string_functions[] = {
    {"escape", str_escape, 1, 0, 0},
    {"unescape", str_unescape, 1, 0, 0},
    {NULL, NULL, 0, 0, 0},
};

/* The natives that read their this only through js_StringThis and never
 * hand it on. */
static const JSNative str_primitive_natives[] = {
    str_charAt,      str_charCodeAt, str_indexOf,     str_lastIndexOf,  str_substring,
    str_substr,      str_slice,      str_toLowerCase, str_toUpperCase,  str_concat,
    js_StringMatch, js_StringSearch, js_StringReplace, js_StringSplit,
};

/* Whether fval is a function of those, which takes the this it is given. */
static JSBool str_takes_primitive_this(jsval fval)
{
    if (JSVAL_IS_PRIMITIVE(fval) || OBJ_GET_CLASS(JSVAL_TO_OBJECT(fval)) != &js_FunctionClass)
        return JS_FALSE;
    JSFunction *fun = (JSFunction *)OBJ_GET_PRIVATE(JSVAL_TO_OBJECT(fval));
    if (!fun || fun->flags)
        return JS_FALSE;
    for (JSNative native : str_primitive_natives) {
        if (fun->call == native)
            return JS_TRUE;
    }
    return JS_FALSE;
}

/* The context's stand-in for the String objects made on proto with parent,
 * made at first use and kept for the context's life (a call may be on its
 * way to it); null when the one kept stands for others, and after a
 * report. */
static JSObject *str_stand_in(JSContext *cx, JSObject *proto, JSObject *parent, JSBool *failedp)
{
    *failedp = JS_FALSE;
    if (!cx->stringThis) {
        JSObject *obj = js_NewObject(cx, &js_StringClass, proto, parent);
        if (!obj) {
            *failedp = JS_TRUE;
            return NULL;
        }
        OBJ_SET_SLOT(obj, JSSLOT_PRIVATE, STRING_TO_JSVAL(cx->runtime->emptyString));
        cx->stringThis = obj;
    }
    JSObject *obj = cx->stringThis;
    return OBJ_GET_PROTO(obj) == proto && OBJ_GET_PARENT(obj) == parent ? obj : NULL;
}

JSBool js_StringPrimitiveMethod(JSContext *cx, jsid id, jsval *fvalp, JSBool *foundp)
{
    *foundp = JS_FALSE;
    JSObject *proto;
    if (!js_CachedNewObjectPrototype(cx, &js_StringClass, &proto) ||
        !str_own_scope_proto(proto) || proto->map->ops != &js_ObjectOps)
        return JS_TRUE;
    /* js_NewObject's parent, from the constructor, and the method, read as
     * the object would read them. */
    jsval ctor, fval;
    jsid ctorid = ATOM_TO_JSID(cx->runtime->atomState.constructorAtom);
    if (!str_proto_plain_value(cx, proto, ctorid, &ctor) || JSVAL_IS_PRIMITIVE(ctor) ||
        !OBJ_GET_PARENT(JSVAL_TO_OBJECT(ctor)) ||
        !str_proto_plain_value(cx, proto, id, &fval) || !str_takes_primitive_this(fval))
        return JS_TRUE;
    JSBool failed;
    if (!str_stand_in(cx, proto, OBJ_GET_PARENT(JSVAL_TO_OBJECT(ctor)), &failed))
        return !failed;
    *fvalp = fval;
    *foundp = JS_TRUE;
    return JS_TRUE;
}

/* The wrapper js_ValueToObject makes of a string: the class's prototype
 * and the global parent are found as for any new object. */
JSObject *js_StringToObject(JSContext *cx, JSString *str)
{
    JSObject *obj = js_NewObject(cx, &js_StringClass, NULL, NULL);
    if (obj)
        OBJ_SET_SLOT(obj, JSSLOT_PRIVATE, STRING_TO_JSVAL(str));
    return obj;
}

JSObject *js_InitStringClass(JSContext *cx, JSObject *obj)
{
    if (!js_GetEmptyString(cx) || !JS_DefineFunctions(cx, obj, string_functions))
        return NULL;
    JSObject *proto = JS_InitClass(cx, obj, NULL, &js_StringClass, String, 1, string_props,
                                   string_methods, NULL, string_static_methods);
    if (!proto)
        return NULL;
    OBJ_SET_SLOT(proto, JSSLOT_PRIVATE, STRING_TO_JSVAL(cx->runtime->emptyString));
    return proto;
}
