/*
 * jsregexpclass.cpp: the RegExp class (constructor, compile, exec, test,
 * toString), its class hooks, the constructor's static properties over the
 * context's statics, regular-expression literals and the RegExp family of
 * the embedding interface.
 */
#include "classes/jsregexpclass.h"

#include <string.h>

#include "jscntxt.h"
#include "jsinterp.h"
#include "jsnum.h"
#include "jsobj.h"
#include "classes/jsregexp.h"
#include "jsstr.h"

/* Tiny ids of the instance properties. */
#define REGEXP_SOURCE (-1)
#define REGEXP_GLOBAL (-2)
#define REGEXP_IGNORE_CASE (-3)
#define REGEXP_LAST_INDEX (-4)

/* Tiny ids of the constructor's statics; $1 to $9 are 0 to 8. */
#define REGEXP_STATIC_INPUT (-1)
// These numbers repeat those of the instance properties without clashing: the statics go through
// js_RegExpStaticGetter and js_RegExpStaticSetter, the instance properties through the class
// hooks.
#define REGEXP_STATIC_MULTILINE (-2)
#define REGEXP_STATIC_LAST_MATCH (-3)
#define REGEXP_STATIC_LAST_PAREN (-4)
#define REGEXP_STATIC_LEFT_CONTEXT (-5)
#define REGEXP_STATIC_RIGHT_CONTEXT (-6)

JSClass js_RegExpClass = {
    "RegExp", JSCLASS_HAS_PRIVATE, JS_PropertyStub, JS_PropertyStub, js_RegExpGetProperty,
    js_RegExpSetProperty, JS_EnumerateStub, JS_ResolveStub, JS_ConvertStub, js_RegExpFinalize,
    NULL, NULL, js_RegExpCall, NULL, NULL, NULL,
};

/* The compiled regexp of obj when it is a RegExp object that has one; the
 * hooks serve objects of other classes too (a RegExp prototype found on
 * their chain), which have no private slot to read. */
static JSRegExp *regexp_of(JSContext *cx, JSObject *obj)
{
    // With null in place of argv a class mismatch gives null without reporting an error, so
    // callers can probe objects of other classes.
    return (JSRegExp *)JS_GetInstancePrivate(cx, obj, &js_RegExpClass, NULL);
}

JSRegExp *js_ValueToCompiledRegExp(JSContext *cx, jsval v)
{
    // Null counts as a primitive here, so regexp_of is handed a real object.
    return JSVAL_IS_PRIMITIVE(v) ? NULL : regexp_of(cx, JSVAL_TO_OBJECT(v));
}

/* Class hooks. */

JSBool js_RegExpGetProperty(JSContext *cx, JSObject *obj, jsval id, jsval *vp)
{
    // Names that are not tiny ids, such as "exec", arrive as strings; they leave re null and *vp
    // as the caller had it.
    JSRegExp *re = JSVAL_IS_INT(id) ? regexp_of(cx, obj) : NULL;
    if (!re)
        return JS_TRUE;
    switch (JSVAL_TO_INT(id)) {
    case REGEXP_SOURCE:
        *vp = STRING_TO_JSVAL(re->source);
        break;
    case REGEXP_GLOBAL:
        *vp = BOOLEAN_TO_JSVAL((re->flags & JSREG_GLOB) != 0);
        break;
    case REGEXP_IGNORE_CASE:
        *vp = BOOLEAN_TO_JSVAL((re->flags & JSREG_FOLD) != 0);
        break;
    case REGEXP_LAST_INDEX:
        *vp = INT_TO_JSVAL(re->lastIndex);
        break;
    default:
        break;
    }
    return JS_TRUE;
}

JSBool js_RegExpSetProperty(JSContext *cx, JSObject *obj, jsval id, jsval *vp)
{
    // Writes to the other properties succeed without effect. The object is checked before the
    // conversion so that one without a regexp never has its assigned value converted, which could
    // run a script.
    if (id != INT_TO_JSVAL(REGEXP_LAST_INDEX) || !regexp_of(cx, obj))
        return JS_TRUE;
    jsdouble d;
    uint32 index;
    // Conversion follows the language's number rules: "12" gives 12 and NaN gives 0. *vp is not
    // rewritten; the getter later answers from the record.
    if (!js_ValueToNumber(cx, *vp, &d) || !js_DoubleToECMAUint32(cx, d, &index))
        return JS_FALSE;
    /* The conversion may have run a script that recompiled the object. */
    JSRegExp *re = regexp_of(cx, obj);
    // The index goes into the record the object holds now, since regexp_compile destroys the one
    // it replaces.
    if (re)
        re->lastIndex = (uint16)index;
    return JS_TRUE;
}

void js_RegExpFinalize(JSContext *cx, JSObject *obj)
{
    JSRegExp *re = (JSRegExp *)JS_GetPrivate(cx, obj);
    // The prototype, and an object whose first compile failed, have nothing to destroy.
    if (re)
        js_DestroyRegExp(cx, re);
}

/* Methods. */

static JSBool regexp_compile(JSContext *cx, JSObject *obj, uintn argc, jsval *argv,
                             jsval *rval)
{
    // Passing argv makes a wrong class report an error, unlike the quiet check in regexp_of.
    if (!JS_InstanceOf(cx, obj, &js_RegExpClass, argv))
        return JS_FALSE;
    JSString *source, *flags = NULL;
    if (argc == 0) {
        source = js_GetEmptyString(cx);
    } else {
        source = js_ValueToString(cx, argv[0]);
        if (!source)
            return JS_FALSE;
        // The argument slot keeps the converted string reachable while converting the flags runs
        // script code or collects garbage.
        argv[0] = STRING_TO_JSVAL(source);
        if (argc > 1) {
            flags = js_ValueToString(cx, argv[1]);
            if (!flags)
                return JS_FALSE;
            argv[1] = STRING_TO_JSVAL(flags);
        }
    }
    if (!source)
        return JS_FALSE;
    // The new regexp is built before the old one is touched, so a bad pattern or bad flags leave
    // the object with the regexp it had.
    JSRegExp *re = js_NewRegExpOpt(cx, source, flags);
    if (!re)
        return JS_FALSE;
    // This is read only after both conversions: one of them may have recompiled obj, and a pointer
    // taken earlier would then be destroyed a second time.
    JSRegExp *old = (JSRegExp *)JS_GetPrivate(cx, obj);
    // Until the slot takes the new record nothing owns it, so a failure has to destroy it here.
    if (!JS_SetPrivate(cx, obj, re)) {
        js_DestroyRegExp(cx, re);
        return JS_FALSE;
    }
    // The old record goes last, once the slot no longer points to it.
    if (old)
        js_DestroyRegExp(cx, old);
    *rval = OBJECT_TO_JSVAL(obj);
    return JS_TRUE;
}

static JSBool RegExp(JSContext *cx, JSObject *obj, uintn argc, jsval *argv, jsval *rval)
{
    // Under "new" obj is already the fresh object. A plain call RegExp("a") gets some other this,
    // so it makes its own object; cx->fp is tested first because there may be no running frame.
    if (!(cx->fp && cx->fp->constructing)) {
        obj = js_NewObject(cx, &js_RegExpClass, NULL, NULL);
        if (!obj)
            return JS_FALSE;
        *rval = OBJECT_TO_JSVAL(obj);  /* rooted while compile converts */
    }
    return regexp_compile(cx, obj, argc, argv, rval);
}

/* exec and test: the match from lastIndex (global) or 0 of the argument, or
 * of the statics' input without one.  An object without a compiled regexp
 * answers nothing. */
static JSBool regexp_exec_sub(JSContext *cx, JSObject *obj, uintn argc, jsval *argv,
                              JSBool test, jsval *rval)
{
    if (!JS_InstanceOf(cx, obj, &js_RegExpClass, argv))
        return JS_FALSE;
    // This early exit comes before the conversion, so without a regexp the argument is not
    // converted and *rval stays as it was.
    if (!JS_GetPrivate(cx, obj))
        return JS_TRUE;
    JSString *str;
    if (argc) {
        str = js_ValueToString(cx, argv[0]);
        if (!str)
            return JS_FALSE;
        argv[0] = STRING_TO_JSVAL(str);
    } else {
        // This may be null when no input has been set or it was cleared; the check below reports
        // that.
        str = cx->regExpStatics.input;
    }
    /* Read only now: converting the argument may have recompiled obj. */
    JSRegExp *re = (JSRegExp *)JS_GetPrivate(cx, obj);
    if (!re)
        return JS_TRUE;
    if (!str) {
        JS_ReportError(cx, "no input for /%s/%s%s", JS_GetStringBytes(re->source),
                       (re->flags & JSREG_GLOB) ? "g" : "", (re->flags & JSREG_FOLD) ? "i" : "");
        return JS_FALSE;
    }
    JSBool global = (re->flags & JSREG_GLOB) != 0;
    // Without the global flag the search starts at 0, and lastIndex is neither read nor changed.
    size_t index = global ? re->lastIndex : 0;
    if (!js_ExecuteRegExp(cx, re, str, &index, test, rval))
        return JS_FALSE;
    // With /a/g on "banana", successive calls leave lastIndex at 2, 4 and 6; the fourth finds
    // nothing, answers null and resets it to 0, so a fifth starts over. After an error lastIndex
    // keeps its value.
    if (global)
        re->lastIndex = *rval != JSVAL_NULL ? (uint16)index : 0;
    return JS_TRUE;
}

static JSBool regexp_exec(JSContext *cx, JSObject *obj, uintn argc, jsval *argv, jsval *rval)
{
    return regexp_exec_sub(cx, obj, argc, argv, JS_FALSE, rval);
}

static JSBool regexp_test(JSContext *cx, JSObject *obj, uintn argc, jsval *argv, jsval *rval)
{
    if (!regexp_exec_sub(cx, obj, argc, argv, JS_TRUE, rval))
        return JS_FALSE;
    // Both a null from a failed match and an untouched *rval from an object without a regexp
    // become false.
    if (*rval != JSVAL_TRUE)
        *rval = JSVAL_FALSE;
    return JS_TRUE;
}

JSBool js_RegExpCall(JSContext *cx, JSObject *, uintn argc, jsval *argv, jsval *rval)
{
    // By the engine's calling convention argv[-2] holds the called object, here the regexp itself,
    // while argv[-1] holds this. The object parameter is therefore ignored.
    return regexp_exec(cx, JSVAL_TO_OBJECT(argv[-2]), argc, argv, rval);
}

/* toString and toSource: "/source/" and the flags g then i. */
static JSBool regexp_toString(JSContext *cx, JSObject *obj, uintn, jsval *argv, jsval *rval)
{
    if (!JS_InstanceOf(cx, obj, &js_RegExpClass, argv))
        return JS_FALSE;
    JSRegExp *re = (JSRegExp *)JS_GetPrivate(cx, obj);
    // This is the case of the prototype, which reads as an empty string.
    if (!re) {
        JSString *empty = js_GetEmptyString(cx);
        if (!empty)
            return JS_FALSE;
        *rval = STRING_TO_JSVAL(empty);
        return JS_TRUE;
    }
    JSString *source = re->source;
    // The two slashes account for the 2. Source "ab" with both flags gives 2 + 2 + 1 + 1 = 6 units
    // for /ab/gi, and the buffer gets a seventh for the terminator. This sum must agree with the
    // writes below.
    size_t length = (size_t)source->length + 2 + ((re->flags & JSREG_GLOB) != 0) +
                    ((re->flags & JSREG_FOLD) != 0);
    if (length > JSSTRING_MAX) {
        JS_ReportOutOfMemory(cx);
        return JS_FALSE;
    }
    jschar *chars = (jschar *)js_malloc(cx, (length + 1) * sizeof(jschar));
    if (!chars)
        return JS_FALSE;
    size_t n = 0;
    chars[n++] = '/';
    memcpy(chars + n, source->chars, source->length * sizeof(jschar));
    n += source->length;
    chars[n++] = '/';
    if (re->flags & JSREG_GLOB)
        chars[n++] = 'g';
    if (re->flags & JSREG_FOLD)
        chars[n++] = 'i';
    chars[n] = 0;
    JSString *str = js_NewString(cx, chars, n, 0);
    // On success the new string owns chars; only on failure is the buffer still ours to free.
    if (!str) {
        JS_free(cx, chars);
        return JS_FALSE;
    }
    *rval = STRING_TO_JSVAL(str);
    return JS_TRUE;
}

/* The constructor's statics. */

static const jschar regexp_no_chars[1] = {0};

JSBool js_RegExpStaticGetter(JSContext *cx, JSObject *, jsval id, jsval *vp)
{
    if (!JSVAL_IS_INT(id))
        return JS_TRUE;
    JSRegExpStatics *res = &cx->regExpStatics;
    // This default is an empty span with a valid pointer, for groups the last match does not have.
    RegExpSpan span = {0, regexp_no_chars};
    jsint slot = JSVAL_TO_INT(id);
    switch (slot) {
    case REGEXP_STATIC_INPUT: {
        JSString *input = res->input ? res->input : js_GetEmptyString(cx);
        if (!input)
            return JS_FALSE;
        *vp = STRING_TO_JSVAL(input);
        return JS_TRUE;
    }
    case REGEXP_STATIC_MULTILINE:
        *vp = BOOLEAN_TO_JSVAL(res->multiline ? 1 : 0);
        return JS_TRUE;
    case REGEXP_STATIC_LAST_MATCH:
        span = res->lastMatch;
        break;
    case REGEXP_STATIC_LAST_PAREN:
        span = res->lastParen;
        break;
    case REGEXP_STATIC_LEFT_CONTEXT:
        span = res->leftContext;
        break;
    case REGEXP_STATIC_RIGHT_CONTEXT:
        span = res->rightContext;
        break;
    default:
        // Integers outside the group slots are no statics of ours and leave *vp alone.
        if (slot < 0 || slot >= REGEXP_PAREN_SLOTS)
            return JS_TRUE;
        // After a match with two groups parenCount is 2, so $2 (slot 1) takes its span, while $3
        // (slot 2) keeps the default and reads as an empty string.
        if (slot < res->parenCount)
            span = res->parens[slot];
        break;
    }
    // Each read copies the units into a new string, so a value a script has kept does not change
    // with the next match.
    JSString *str = js_NewStringCopyN(cx, span.chars, span.length, 0);
    if (!str)
        return JS_FALSE;
    *vp = STRING_TO_JSVAL(str);
    return JS_TRUE;
}

JSBool js_RegExpStaticSetter(JSContext *cx, JSObject *, jsval id, jsval *vp)
{
    JSRegExpStatics *res = &cx->regExpStatics;
    if (id == INT_TO_JSVAL(REGEXP_STATIC_INPUT)) {
        // The converted value is written back to *vp, so the assignment leaves a string there and
        // the tag stripped below is the right one.
        if (!JSVAL_IS_STRING(*vp) && !JS_ConvertValue(cx, *vp, JSTYPE_STRING, vp))
            return JS_FALSE;
        res->input = JSVAL_TO_STRING(*vp);
    } else if (id == INT_TO_JSVAL(REGEXP_STATIC_MULTILINE)) {
        if (!JSVAL_IS_BOOLEAN(*vp) && !JS_ConvertValue(cx, *vp, JSTYPE_BOOLEAN, vp))
            return JS_FALSE;
        res->multiline = JSVAL_TO_BOOLEAN(*vp);
    }
    return JS_TRUE;
}

/* Tables. */

#define REGEXP_INSTANCE_ATTRS (JSPROP_READONLY | JSPROP_ENUMERATE)

// The null accessors leave these to the class hooks, which receive the tiny id. Only lastIndex
// lacks the read-only attribute, as the set hook handles nothing else.
static JSPropertySpec regexp_props[] = {
    {"source", REGEXP_SOURCE, REGEXP_INSTANCE_ATTRS, NULL, NULL},
    {"global", REGEXP_GLOBAL, REGEXP_INSTANCE_ATTRS, NULL, NULL},
    {"ignoreCase", REGEXP_IGNORE_CASE, REGEXP_INSTANCE_ATTRS, NULL, NULL},
    {"lastIndex", REGEXP_LAST_INDEX, JSPROP_ENUMERATE, NULL, NULL},
    {NULL, 0, 0, NULL, NULL},
};

// exec and test declare no arguments, so argv[0] may be read only after argc has been checked, as
// regexp_exec_sub does.
static JSFunctionSpec regexp_methods[] = {
    {"toSource", regexp_toString, 0, 0, 0},
    {"toString", regexp_toString, 0, 0, 0},
    {"compile", regexp_compile, 1, 0, 0},
    {"exec", regexp_exec, 0, 0, 0},
    {"test", regexp_test, 0, 0, 0},
    {NULL, NULL, 0, 0, 0},
};

/* The statics of the last match are read-only: their setter is the getter. */
#define REGEXP_MATCH_STATIC(name, id) \
    {name, id, JSPROP_READONLY | JSPROP_ENUMERATE, js_RegExpStaticGetter, js_RegExpStaticGetter}

static JSPropertySpec regexp_static_props[] = {
    {"input", REGEXP_STATIC_INPUT, JSPROP_ENUMERATE, js_RegExpStaticGetter,
     js_RegExpStaticSetter},
    {"multiline", REGEXP_STATIC_MULTILINE, JSPROP_ENUMERATE, js_RegExpStaticGetter,
     js_RegExpStaticSetter},
    REGEXP_MATCH_STATIC("lastMatch", REGEXP_STATIC_LAST_MATCH),
    REGEXP_MATCH_STATIC("lastParen", REGEXP_STATIC_LAST_PAREN),
    REGEXP_MATCH_STATIC("leftContext", REGEXP_STATIC_LEFT_CONTEXT),
    REGEXP_MATCH_STATIC("rightContext", REGEXP_STATIC_RIGHT_CONTEXT),
    REGEXP_MATCH_STATIC("$1", 0),
    REGEXP_MATCH_STATIC("$2", 1),
    REGEXP_MATCH_STATIC("$3", 2),
    REGEXP_MATCH_STATIC("$4", 3),
    REGEXP_MATCH_STATIC("$5", 4),
    REGEXP_MATCH_STATIC("$6", 5),
    REGEXP_MATCH_STATIC("$7", 6),
    REGEXP_MATCH_STATIC("$8", 7),
    REGEXP_MATCH_STATIC("$9", 8),
    {NULL, 0, 0, NULL, NULL},
};

/* Perl's short names of the statics, in the order they are defined. */
static const char *const regexp_static_aliases[][2] = {
    {"input", "$_"},      {"multiline", "$*"},   {"lastMatch", "$&"},
    {"lastParen", "$+"},  {"leftContext", "$`"}, {"rightContext", "$'"},
};

// The units are copied, so the caller keeps ownership of chars.
JSObject *js_NewRegExpObject(JSContext *cx, jschar *chars, size_t length, uintn flags)
{
    JSString *source = js_NewStringCopyN(cx, chars, length, 0);
    if (!source)
        return NULL;
    // Other flag bits are masked off before the value is narrowed to 8 bits.
    JSRegExp *re = js_NewRegExp(cx, source, (uint8)(flags & (JSREG_FOLD | JSREG_GLOB)));
    if (!re)
        return NULL;
    JSObject *obj = js_NewObject(cx, &js_RegExpClass, NULL, NULL);
    // The record belongs to no object until JS_SetPrivate succeeds, so either failure must destroy
    // it, which also releases its lock on the source.
    if (!obj || !JS_SetPrivate(cx, obj, re)) {
        js_DestroyRegExp(cx, re);
        return NULL;
    }
    return obj;
}

JSObject *js_InitRegExpClass(JSContext *cx, JSObject *obj)
{
    JSObject *proto = JS_InitClass(cx, obj, NULL, &js_RegExpClass, RegExp, 1, regexp_props,
                                   regexp_methods, regexp_static_props, NULL);
    if (!proto)
        return NULL;
    JSObject *ctor = JS_GetConstructor(cx, proto);
    JSBool ok = ctor != NULL;
    // The loop stops at the first alias that fails.
    for (size_t i = 0; ok && i < sizeof regexp_static_aliases / sizeof regexp_static_aliases[0];
         i++) {
        ok = JS_AliasProperty(cx, ctor, regexp_static_aliases[i][0],
                              regexp_static_aliases[i][1]);
    }
    if (!ok) {
        // Taking the name off obj again keeps scripts from finding a constructor with only some of
        // its aliases.
        JS_DeleteProperty(cx, obj, js_RegExpClass.name);
        return NULL;
    }
    return proto;
}

/* The embedding interface. */

JS_PUBLIC_API(JSObject *) JS_NewRegExpObject(JSContext *cx, char *bytes, size_t length,
                                             uintn flags)
{
    jschar *chars = js_BytesToChars(cx, bytes, length);
    if (!chars)
        return NULL;
    JSObject *obj = js_NewRegExpObject(cx, chars, length, flags);
    // The widened copy is freed whether or not an object was made, since js_NewRegExpObject took
    // its own copy.
    JS_free(cx, chars);
    return obj;
}

JS_PUBLIC_API(JSObject *) JS_NewUCRegExpObject(JSContext *cx, jschar *chars, size_t length,
                                               uintn flags)
{
    return js_NewRegExpObject(cx, chars, length, flags);
}

JS_PUBLIC_API(void) JS_SetRegExpInput(JSContext *cx, JSString *input, JSBool multiline)
{
    // Only these two fields change; the spans of the last match stay. This input is what exec and
    // test search when called without an argument.
    cx->regExpStatics.input = input;
    cx->regExpStatics.multiline = multiline;
}

JS_PUBLIC_API(void) JS_ClearRegExpStatics(JSContext *cx)
{
    js_ClearRegExpStatics(cx);
}

JS_PUBLIC_API(void) JS_ClearRegExpRoots(JSContext *cx)
{
    // The spans are left as they are. Afterwards RegExp.input reads as an empty string, and exec
    // without an argument reports that there is no input.
    cx->regExpStatics.input = NULL;
}
