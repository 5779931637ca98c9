/*
 * jsstrpat.cpp: String.prototype.match, search, replace and split: the
 * driver shared by the first three, the "$" forms and replacement
 * functions of replace, and the separator finder of split.
 */
#include "classes/jsstrpat.h"

#include <stddef.h>
#include <string.h>

#include "classes/jsarray.h"
#include "jscntxt.h"
#include "jsgc.h"
#include "jsinterp.h"
#include "jsnum.h"
#include "jsobj.h"
#include "classes/jsregexp.h"
#include "classes/jsregexpclass.h"
#include "jsstr.h"

static const jschar strpat_no_chars[1] = {0};
static const RegExpSpan strpat_empty_span = {0, strpat_no_chars};


/* Versions 1.0 to 1.2 end a split early and give nothing for "". */
static JSBool strpat_old_split_rules(JSContext *cx)
{
    return cx->version != JSVERSION_DEFAULT && cx->version < JSVERSION_1_3;
}

/* Group n (0 for $1) of the statics. */
static RegExpSpan strpat_group(const JSRegExpStatics *res, uint16 n)
{
    if (n >= res->parenCount)
        return strpat_empty_span;
    return n < REGEXP_PAREN_SLOTS ? res->parens[n] : res->moreParens[n - REGEXP_PAREN_SLOTS];
}

/*
 * The regexp a call runs: a copy of the regexp of a RegExp object, or one
 * compiled from the argument.  The object keeps its own, which the call's
 * scripts may replace or free; the copy is the program alone (the matcher
 * never reads the source, so the copy takes no lock on it), kept in the
 * call's frame when it is short.
 */
#define STRPAT_LOCAL_RECORD 256

typedef struct StrPatRegExp {
    JSRegExp *re;        /* what the call runs */
    JSBool compiled;     /* compiled for the call, not a copy */
    alignas(JSRegExp) uint8 local[STRPAT_LOCAL_RECORD];
} StrPatRegExp;

static JSBool strpat_copy_regexp(JSContext *cx, const JSRegExp *own, StrPatRegExp *pat)
{
    size_t size = offsetof(JSRegExp, program) + own->length;
    pat->compiled = JS_FALSE;
    pat->re = size <= sizeof pat->local ? (JSRegExp *)pat->local : (JSRegExp *)js_malloc(cx, size);
    if (!pat->re)
        return JS_FALSE;
    memcpy(pat->re, own, size);
    pat->re->source = NULL;
    return JS_TRUE;
}

static void strpat_release_regexp(JSContext *cx, StrPatRegExp *pat)
{
    if (pat->compiled)
        js_DestroyRegExp(cx, pat->re);
    else if (pat->re != (JSRegExp *)pat->local)
        JS_free(cx, pat->re);
}

/*
 * The pattern of a call: a copy of the regexp of a RegExp object, or one
 * compiled from the argument's string form with the flags argument at
 * position optarg when there is one.  A RegExp object without a program
 * (the prototype) is taken by its string form, the empty string.
 */
static JSBool strpat_pattern(JSContext *cx, uintn argc, jsval *argv, uintn optarg,
                             StrPatRegExp *pat)
{
    JSRegExp *own = js_ValueToCompiledRegExp(cx, argv[0]);
    if (own)
        return strpat_copy_regexp(cx, own, pat);
    JSString *source = js_ValueToString(cx, argv[0]);
    if (!source)
        return JS_FALSE;
    argv[0] = STRING_TO_JSVAL(source);
    JSString *flags = NULL;
    if (optarg < argc) {
        flags = js_ValueToString(cx, argv[optarg]);
        if (!flags)
            return JS_FALSE;
        argv[optarg] = STRING_TO_JSVAL(flags);
    }
    pat->compiled = JS_TRUE;
    pat->re = js_NewRegExpOpt(cx, source, flags);
    return pat->re != NULL;
}

/* The driver of match, search and replace. */

typedef enum MatchMode {
    MODE_ARRAY,   /* match: the match array */
    MODE_SEARCH,  /* search: the index of the match */
    MODE_TEST,    /* replace: whether it matched */
} MatchMode;

typedef struct MatchData MatchData;

/* Called for the count-th match of a global search. */
typedef JSBool (*MatchStep)(JSContext *cx, jsint count, MatchData *data);

struct MatchData {
    MatchMode mode;
    uintn optarg;          /* position of the flags argument */
    MatchStep step;
    JSString *str;         /* this string, rooted by the this slot */
    uint16 parenCount;     /* groups of the pattern */
    JSBool global;
    /* The last match, as the driver found it (spans of str). */
    RegExpSpan lastMatch;
    RegExpSpan leftContext;
    RegExpSpan rightContext;
};

static void strpat_keep_match(JSContext *cx, MatchData *data)
{
    const JSRegExpStatics *res = &cx->regExpStatics;
    data->lastMatch = res->lastMatch;
    data->leftContext = res->leftContext;
    data->rightContext = res->rightContext;
}

/* A match of a global search: kept, then its step. */
static JSBool strpat_each_match(JSContext *cx, jsint count, void *data)
{
    MatchData *mdata = (MatchData *)data;
    strpat_keep_match(cx, mdata);
    return mdata->step(cx, count, mdata);
}

/* Every match from index 0 on, each given to the data's step.  *rval is
 * null unless a step keeps what it builds there. */
static JSBool strpat_match_all(JSContext *cx, JSRegExp *re, MatchData *data, jsval *rval)
{
    *rval = JSVAL_NULL;
    return js_ExecuteRegExpAll(cx, re, data->str, strpat_each_match, data);
}

static JSBool js_StringMatchDriver(JSContext *cx, JSObject *obj, uintn argc, jsval *argv,
                                   MatchData *data, jsval *rval)
{
    JSString *str = js_StringThis(cx, obj, argv);
    if (!str)
        return JS_FALSE;
    data->str = str;
    StrPatRegExp pat;
    if (!strpat_pattern(cx, argc, argv, data->optarg, &pat))
        return JS_FALSE;
    JSRegExp *re = pat.re;
    data->parenCount = re->parenCount;
    data->global = (re->flags & JSREG_GLOB) != 0;

    JSBool ok;
    size_t index = 0;
    if (data->mode == MODE_SEARCH) {
        ok = js_ExecuteRegExp(cx, re, str, &index, JS_TRUE, rval);
        if (ok) {
            *rval = INT_TO_JSVAL(*rval == JSVAL_TRUE ? cx->regExpStatics.leftContext.length
                                                     : -1);
        }
    } else if (data->global) {
        /* The object's own regexp starts over as well. */
        JSRegExp *own = js_ValueToCompiledRegExp(cx, argv[0]);
        if (own)
            own->lastIndex = 0;
        re->lastIndex = 0;
        ok = strpat_match_all(cx, re, data, rval);
    } else {
        ok = js_ExecuteRegExp(cx, re, str, &index, data->mode == MODE_TEST, rval);
        if (ok && *rval != JSVAL_NULL)
            strpat_keep_match(cx, data);
    }
    strpat_release_regexp(cx, &pat);
    return ok;
}

/* match */

typedef struct MatchGlobalData {
    MatchData base;
    JSObject *arrayobj;  /* the array of every match */
    jsval *rval;         /* the native's result slot, which the collector marks
                            in its frame: holds arrayobj while the call runs */
    JSBool plain;        /* arrayobj is filled by js_AppendArrayElement */
    /* With the class's own constructor, whose array nobody sees before the
     * call ends, the matches are kept as spans of this string and made into
     * the array once all are found, on the layout of their count; until
     * then arrayobj is null.  A match whose index a prototype holds (its
     * element takes that property's hooks, which may run script) makes the
     * array of the matches before it at once, and it and the later ones are
     * added as each is found. */
    JSBool deferring;
    JSObject *proto;     /* the new array's prototype */
    RegExpSpan *spans;
    uint32 nspans;
    uint32 capacity;
} MatchGlobalData;

static JSBool match_keep_span(JSContext *cx, MatchGlobalData *mdata, RegExpSpan span)
{
    if (mdata->nspans == mdata->capacity) {
        uint32 capacity = mdata->capacity ? mdata->capacity * 2 : 16;
        RegExpSpan *spans = (RegExpSpan *)js_realloc(cx, mdata->spans,
                                                     capacity * sizeof(RegExpSpan));
        if (!spans)
            return JS_FALSE;
        mdata->spans = spans;
        mdata->capacity = capacity;
    }
    mdata->spans[mdata->nspans++] = span;
    return JS_TRUE;
}

/* The array of the matches kept, rooted in the result slot: on the layout
 * of their count when there is one, else filled one by one. */
static JSBool match_make_array(JSContext *cx, MatchGlobalData *mdata)
{
    uint32 n = mdata->nspans;
    mdata->deferring = JS_FALSE;
    JSBool layout = n > 0 && n < JS_ELEMENT_LAYOUTS;
    JSObject *obj = layout ? js_NewElementsArray(cx, n) : js_NewArrayObject(cx, 0, NULL);
    if (!obj)
        return JS_FALSE;
    mdata->arrayobj = obj;
    *mdata->rval = OBJECT_TO_JSVAL(obj);
    mdata->plain = !layout && js_IsPlainEmptyArray(cx, obj);
    for (uint32 i = 0; i < n; i++) {
        RegExpSpan span = mdata->spans[i];
        JSString *str = js_NewPieceString(cx, span.chars, span.length);
        if (!str)
            return JS_FALSE;
        if (layout)
            OBJ_SET_SLOT(obj, ARRAY_LAYOUT_SLOT(i), STRING_TO_JSVAL(str));
        else if (!js_AppendArrayElement(cx, obj, i, STRING_TO_JSVAL(str), &mdata->plain))
            return JS_FALSE;
    }
    return JS_TRUE;
}

static JSBool match_glob(JSContext *cx, jsint count, MatchData *data)
{
    MatchGlobalData *mdata = (MatchGlobalData *)data;
    if (count == 0 &&
        (!js_ArrayConstructorIsOwn(cx, &mdata->deferring) ||
         (mdata->deferring && !js_GetNewObjectPrototype(cx, &js_ArrayClass, &mdata->proto))))
        return JS_FALSE;
    if (mdata->deferring) {
        if (!js_ArrayChainHoldsIndex(cx, mdata->proto, (jsuint)count))
            return match_keep_span(cx, mdata, data->lastMatch);
        if (!match_make_array(cx, mdata))
            return JS_FALSE;
    }
    if (!mdata->arrayobj) {
        mdata->arrayobj = js_ConstructArrayObject(cx);
        if (!mdata->arrayobj)
            return JS_FALSE;
        *mdata->rval = OBJECT_TO_JSVAL(mdata->arrayobj);
        mdata->plain = js_IsPlainEmptyArray(cx, mdata->arrayobj);
    }
    JSString *str = js_NewPieceString(cx, data->lastMatch.chars, data->lastMatch.length);
    if (!str)
        return JS_FALSE;
    return js_AppendArrayElement(cx, mdata->arrayobj, (jsuint)count, STRING_TO_JSVAL(str),
                                 &mdata->plain);
}

JSBool js_StringMatch(JSContext *cx, JSObject *obj, uintn argc, jsval *argv, jsval *rval)
{
    MatchGlobalData mdata;
    memset(&mdata, 0, sizeof mdata);
    mdata.base.mode = MODE_ARRAY;
    mdata.base.optarg = 1;
    mdata.base.step = match_glob;
    mdata.rval = rval;
    JSBool ok = js_StringMatchDriver(cx, obj, argc, argv, &mdata.base, rval);
    if (ok && mdata.deferring)
        ok = match_make_array(cx, &mdata);
    if (mdata.spans)
        JS_free(cx, mdata.spans);
    if (ok && mdata.arrayobj)
        *rval = OBJECT_TO_JSVAL(mdata.arrayobj);
    return ok;
}

/* search */

JSBool js_StringSearch(JSContext *cx, JSObject *obj, uintn argc, jsval *argv, jsval *rval)
{
    MatchData data;
    memset(&data, 0, sizeof data);
    data.mode = MODE_SEARCH;
    data.optarg = 1;
    return js_StringMatchDriver(cx, obj, argc, argv, &data, rval);
}

/* replace */

/* Units of a result that is built in the call's frame. */
#define STRPAT_LOCAL_RESULT 255

typedef struct ReplaceState {
    MatchData base;
    JSObject *lambda;      /* the replacement function, or null */
    JSRepeatedCall call;   /* of the function, begun at its first call */
    JSString *repstr;      /* the replacement string, or the function's last result */
    const jschar *dollar;  /* the first "$" of a replacement string, or null */
    jsval *repslot;        /* a rooted slot holding the function's last result */
    jschar *chars;         /* the result so far (null at first): local, then a
                              block of the heap; one unit spare */
    size_t length;         /* units of the result */
    size_t capacity;       /* units chars has room for, besides the spare one */
    size_t index;          /* where the next part of the result is written */
    size_t leftIndex;      /* start of the part of this string not yet consumed */
    jschar local[STRPAT_LOCAL_RESULT + 1];  /* a short result, made a string
                                               of its exact length at the end */
} ReplaceState;

/*
 * The substring that the "$" at dp stands for and the units it takes up
 * (*skipp); false when the "$" is taken literally: after a backslash,
 * before "0", or before anything but a digit, "&", "+", "`" or "'".
 */
static JSBool js_ExpandDollar(JSContext *cx, ReplaceState *rdata, const jschar *dp,
                              RegExpSpan *subp, size_t *skipp)
{
    MatchData *data = &rdata->base;
    JSRegExpStatics *res = &cx->regExpStatics;
    if (dp > rdata->repstr->chars && dp[-1] == '\\')
        return JS_FALSE;
    jschar c = dp[1];
    if (c >= '0' && c <= '9') {
        if (c == '0')
            return JS_FALSE;
        /* Digits in 16 bits, up to the one that would wrap. */
        uint16 num = 0;
        const jschar *cp = dp + 1;
        for (; *cp >= '0' && *cp <= '9'; cp++) {
            uint16 next = (uint16)(num * 10 + (*cp - '0'));
            if (next < num)
                break;
            num = next;
        }
        *skipp = (size_t)(cp - dp);
        *subp = strpat_group(res, (uint16)(num - 1));
        return JS_TRUE;
    }
    *skipp = 2;
    switch (c) {
    case '&':
        *subp = data->lastMatch;
        return JS_TRUE;
    case '+':
        *subp = res->lastParen;
        return JS_TRUE;
    case '`':
        if (cx->version == JSVERSION_1_2) {
            /* Everything before the match, not just what the search passed. */
            const jschar *start = data->str->chars;
            data->leftContext.chars = start;
            data->leftContext.length = (uint16)(data->lastMatch.chars - start);
            res->leftContext = data->leftContext;
        }
        *subp = data->leftContext;
        return JS_TRUE;
    case '\'':
        *subp = data->rightContext;
        return JS_TRUE;
    default:
        return JS_FALSE;
    }
}

/* A new string of span in *vp, a rooted slot. */
static JSBool strpat_span_value(JSContext *cx, RegExpSpan span, jsval *vp)
{
    JSString *str = js_NewPieceString(cx, span.chars, span.length);
    if (!str)
        return JS_FALSE;
    *vp = STRING_TO_JSVAL(str);
    return JS_TRUE;
}

/*
 * Calls the replacement function with the match, each group (undefined for
 * those the match did not record), the match's index and this string; its
 * result's string form becomes the replacement.
 */
static JSBool strpat_call_lambda(JSContext *cx, ReplaceState *rdata)
{
    MatchData *data = &rdata->base;
    const JSRegExpStatics *res = &cx->regExpStatics;
    uintn argc = (uintn)(data->parenCount + 3);
    if (!rdata->call.vp)
        js_BeginRepeatedCall(&rdata->call, OBJ_GET_PARENT(rdata->lambda),
                             OBJECT_TO_JSVAL(rdata->lambda), argc);
    jsval *argv = js_RepeatedCallArguments(cx, &rdata->call);
    if (!argv)
        return JS_FALSE;
    /* The block is marked, so each string is rooted once stored; a group
     * the match did not record is undefined. */
    for (uintn i = 0; i < argc; i++)
        argv[i] = JSVAL_VOID;
    JSBool ok = strpat_span_value(cx, data->lastMatch, &argv[0]);
    uint16 groups = res->parenCount < data->parenCount ? res->parenCount : data->parenCount;
    for (uint16 n = 0; ok && n < groups; n++)
        ok = strpat_span_value(cx, strpat_group(res, n), &argv[1 + n]);
    if (ok) {
        argv[1 + data->parenCount] = INT_TO_JSVAL(data->leftContext.length);
        argv[2 + data->parenCount] = STRING_TO_JSVAL(data->str);
        ok = js_RepeatCall(cx, &rdata->call, rdata->repslot);
    }
    if (!ok)
        return JS_FALSE;
    JSString *repstr = js_ValueToString(cx, *rdata->repslot);
    if (!repstr)
        return JS_FALSE;
    *rdata->repslot = STRING_TO_JSVAL(repstr);
    rdata->repstr = repstr;
    return JS_TRUE;
}

/* The length of the replacement of the last match. */
static JSBool js_ReplacementLength(JSContext *cx, ReplaceState *rdata, size_t *lengthp)
{
    if (rdata->lambda && !strpat_call_lambda(cx, rdata))
        return JS_FALSE;
    size_t length = rdata->repstr->length;
    for (const jschar *dp = rdata->dollar; dp; dp = js_strchr(dp + 1, '$')) {
        RegExpSpan sub;
        size_t skip;
        if (js_ExpandDollar(cx, rdata, dp, &sub, &skip))
            length = length + sub.length - skip;
    }
    *lengthp = length;
    return JS_TRUE;
}

/* Writes the replacement at dest, each interpreting "$" expanded. */
static void js_CopyReplacement(JSContext *cx, ReplaceState *rdata, jschar *dest)
{
    const jschar *bp = rdata->repstr->chars;
    for (const jschar *dp = rdata->dollar; dp; dp = js_strchr(dp + 1, '$')) {
        RegExpSpan sub;
        size_t skip;
        if (!js_ExpandDollar(cx, rdata, dp, &sub, &skip))
            continue;
        size_t n = (size_t)(dp - bp);
        memcpy(dest, bp, n * sizeof(jschar));
        dest += n;
        memcpy(dest, sub.chars, sub.length * sizeof(jschar));
        dest += sub.length;
        bp = dp + skip;
    }
    size_t tail = rdata->repstr->length - (size_t)(bp - rdata->repstr->chars);
    memcpy(dest, bp, tail * sizeof(jschar));
}

/* Frees a result on the heap and forgets it. */
static void strpat_free_result(JSContext *cx, ReplaceState *rdata)
{
    if (rdata->chars != rdata->local)
        JS_free(cx, rdata->chars);
    rdata->chars = NULL;
}

/* Room for growth more units in the result; a result past the string limit
 * is out of memory.  On failure the result is freed.  The result starts in
 * the local buffer; a longer one moves to the heap, at least as long as
 * this string and at least doubling when it grows, so a global replacement
 * reallocates it a few times at most. */
static JSBool strpat_grow(JSContext *cx, ReplaceState *rdata, size_t growth)
{
    size_t length = rdata->length + growth;
    if (growth > JSSTRING_MAX || length > JSSTRING_MAX) {
        JS_ReportOutOfMemory(cx);
        strpat_free_result(cx, rdata);
        return JS_FALSE;
    }
    if (!rdata->chars) {
        rdata->chars = rdata->local;
        rdata->capacity = STRPAT_LOCAL_RESULT;
    }
    if (length > rdata->capacity) {
        JSBool local = rdata->chars == rdata->local;
        size_t capacity = local ? rdata->base.str->length : 2 * rdata->capacity;
        if (capacity < length)
            capacity = length;
        if (capacity > JSSTRING_MAX)
            capacity = JSSTRING_MAX;
        size_t nbytes = (capacity + 1) * sizeof(jschar);
        jschar *chars = (jschar *)(local ? js_malloc(cx, nbytes)
                                         : js_realloc(cx, rdata->chars, nbytes));
        if (!chars) {
            strpat_free_result(cx, rdata);
            return JS_FALSE;
        }
        if (local)
            memcpy(chars, rdata->local, rdata->index * sizeof(jschar));
        rdata->chars = chars;
        rdata->capacity = capacity;
    }
    rdata->length = length;
    return JS_TRUE;
}

/* The result as a new string in *rval; on failure the result is freed. */
static JSBool strpat_finish_result(JSContext *cx, ReplaceState *rdata, jsval *rval)
{
    rdata->chars[rdata->length] = 0;
    JSString *str = rdata->chars == rdata->local
                        ? js_NewPieceStringCopy(cx, rdata->local, rdata->length)
                        : js_NewString(cx, rdata->chars, rdata->length, 0);
    if (!str) {
        strpat_free_result(cx, rdata);
        return JS_FALSE;
    }
    *rval = STRING_TO_JSVAL(str);
    return JS_TRUE;
}

/* Appends this string's units from the unconsumed start up to the match,
 * then the replacement. */
static JSBool strpat_append_match(JSContext *cx, ReplaceState *rdata, const jschar *left,
                                  size_t leftlen)
{
    size_t replen;
    if (!js_ReplacementLength(cx, rdata, &replen) || !strpat_grow(cx, rdata, leftlen + replen))
        return JS_FALSE;
    jschar *dest = rdata->chars + rdata->index;
    memcpy(dest, left, leftlen * sizeof(jschar));
    js_CopyReplacement(cx, rdata, dest + leftlen);
    rdata->index += leftlen + replen;
    return JS_TRUE;
}

static JSBool js_ReplaceStep(JSContext *cx, jsint, MatchData *data)
{
    ReplaceState *rdata = (ReplaceState *)data;
    const jschar *chars = data->str->chars;
    size_t matchStart = (size_t)(data->lastMatch.chars - chars);
    size_t left = rdata->leftIndex;
    rdata->leftIndex = matchStart + data->lastMatch.length;
    return strpat_append_match(cx, rdata, chars + left, matchStart - left);
}

static JSBool strpat_replace(JSContext *cx, JSObject *obj, uintn argc, jsval *argv, jsval *rval,
                             ReplaceState &rdata);

JSBool js_StringReplace(JSContext *cx, JSObject *obj, uintn argc, jsval *argv, jsval *rval)
{
    ReplaceState rdata;
    memset(&rdata, 0, offsetof(ReplaceState, local));
    JSBool ok = strpat_replace(cx, obj, argc, argv, rval, rdata);
    js_EndRepeatedCall(cx, &rdata.call);
    return ok;
}

/* js_StringReplace on rdata, zeroed up to its local buffer. */
static JSBool strpat_replace(JSContext *cx, JSObject *obj, uintn argc, jsval *argv, jsval *rval,
                             ReplaceState &rdata)
{
    rdata.base.mode = MODE_TEST;
    rdata.base.optarg = 2;
    rdata.base.step = js_ReplaceStep;
    rdata.repslot = rval;
    if (!js_StringThis(cx, obj, argv))
        return JS_FALSE;
    if (JS_TypeOfValue(cx, argv[1]) == JSTYPE_FUNCTION) {
        rdata.lambda = JSVAL_TO_OBJECT(argv[1]);
    } else {
        if (!JS_ConvertValue(cx, argv[1], JSTYPE_STRING, &argv[1]))
            return JS_FALSE;
        rdata.repstr = JSVAL_TO_STRING(argv[1]);
        const jschar *rep = js_GetStringCharsZ(cx, rdata.repstr);
        if (!rep)
            return JS_FALSE;
        rdata.dollar = js_strchr(rep, '$');
    }

    jsval matched;
    if (!js_StringMatchDriver(cx, obj, argc, argv, &rdata.base, &matched)) {
        if (rdata.chars)
            strpat_free_result(cx, &rdata);
        return JS_FALSE;
    }
    MatchData *data = &rdata.base;
    if (!rdata.chars) {
        if (data->global || matched != JSVAL_TRUE) {
            *rval = STRING_TO_JSVAL(data->str);
            return JS_TRUE;
        }
        if (!strpat_append_match(cx, &rdata, data->leftContext.chars, data->leftContext.length))
            return JS_FALSE;
    }
    RegExpSpan right = data->rightContext;
    if (!strpat_grow(cx, &rdata, right.length))
        return JS_FALSE;
    memcpy(rdata.chars + rdata.index, right.chars, right.length * sizeof(jschar));
    return strpat_finish_result(cx, &rdata, rval);
}

/* split */

/*
 * The next separator of str at or after *ip: its position, -1 when there is
 * none, -2 after an error.  With a regexp the separator is the next match
 * (sep takes the statics' last match; an empty match where the search
 * began does not count); without one it is sepstr, or in version 1.2 a
 * single space stands for every run of white space.  A search that finds
 * nothing answers the length with a separator of one unit, so the caller
 * steps past the end.
 */
static jsint js_NextSplit(JSContext *cx, JSString *str, JSRegExp *re, JSString *sepstr,
                          jsint *ip, RegExpSpan *sep)
{
    jsint i = *ip, length = str->length;
    const jschar *chars = str->chars;
    if (i > length)
        return -1;

    if (!re && cx->version == JSVERSION_1_2 && sepstr->length == 1 && sepstr->chars[0] == ' ') {
        if (i == 0) {
            while (i < length && JS_ISSPACE(chars[i]))
                i++;
            *ip = i;
        }
        if (i == length)
            return -1;
        while (i < length && !JS_ISSPACE(chars[i]))
            i++;
        jsint j = i;
        while (j < length && JS_ISSPACE(chars[j]))
            j++;
        sep->length = (uint16)(j - i);
        return i;
    }

    if (re) {
        jsint start = i;
        while (cx->version != JSVERSION_1_2 || i != length) {
            size_t index = (size_t)i;
            jsval rval;
            if (!js_ExecuteRegExp(cx, re, str, &index, JS_TRUE, &rval))
                return -2;
            if (rval != JSVAL_TRUE) {
                sep->length = 1;
                return length;
            }
            i = (jsint)index;
            *sep = cx->regExpStatics.lastMatch;
            if (sep->length != 0 || i != start)
                return i - sep->length;
            if (i == length) {
                sep->length = 1;
                return i;
            }
            i++;
        }
        /* Version 1.2 never matches at the end: called there, no piece is
         * left; stepped there past an empty match, the rest is the last
         * piece, as when nothing matched. */
        if (i == start)
            return -1;
        sep->length = 1;
        return length;
    }

    if (length == 0 && strpat_old_split_rules(cx))
        return -1;
    jsint seplen = sepstr->length;
    sep->length = (uint16)seplen;
    if (seplen == 0)
        return i == length ? -1 : i + 1;
    for (jsint k = i, m = 0; k + m < length;) {
        if (chars[k + m] == sepstr->chars[m]) {
            if (++m == seplen)
                return k;
        } else {
            k++;
            m = 0;
        }
    }
    return length;
}

/* Element count of the split's array: a new string of n units at chars. */
static JSBool strpat_push(JSContext *cx, JSObject *arrayobj, jsuint count, const jschar *chars,
                          size_t n)
{
    JSString *str = js_NewPieceString(cx, chars, n);
    if (!str)
        return JS_FALSE;
    jsval v = STRING_TO_JSVAL(str);
    return JS_SetElement(cx, arrayobj, (jsint)count, &v);
}

/* The pieces between separators, with each regexp separator's groups. */
static JSBool strpat_split(JSContext *cx, JSString *str, JSRegExp *re, JSString *sepstr,
                           JSBool limited, jsuint limit, JSObject *arrayobj)
{
    const JSRegExpStatics *res = &cx->regExpStatics;
    RegExpSpan sep = {0, NULL};
    jsint i = 0, j;
    jsuint count = 0;
    while ((j = js_NextSplit(cx, str, re, sepstr, &i, &sep)) >= 0) {
        if (limited && count >= limit)
            break;
        if (!strpat_push(cx, arrayobj, count++, str->chars + i, (size_t)(j - i)))
            return JS_FALSE;
        if (re && sep.chars) {
            for (uint16 n = 0; n < res->parenCount; n++) {
                if (limited && count >= limit)
                    break;
                RegExpSpan group = strpat_group(res, n);
                if (!strpat_push(cx, arrayobj, count++, group.chars, group.length))
                    return JS_FALSE;
            }
            sep.chars = NULL;
        }
        i = j + sep.length;
        if (!limited && i == str->length && strpat_old_split_rules(cx))
            break;
    }
    return j != -2;
}

JSBool js_StringSplit(JSContext *cx, JSObject *obj, uintn argc, jsval *argv, jsval *rval)
{
    JSString *str = js_StringThis(cx, obj, argv);
    if (!str)
        return JS_FALSE;
    JSObject *arrayobj = js_ConstructArrayObject(cx);
    if (!arrayobj)
        return JS_FALSE;
    *rval = OBJECT_TO_JSVAL(arrayobj);
    if (argc == 0) {
        jsval v = STRING_TO_JSVAL(str);
        return JS_SetElement(cx, arrayobj, 0, &v);
    }

    StrPatRegExp pat;
    JSRegExp *re = NULL;
    JSString *sepstr = NULL;
    JSRegExp *own = js_ValueToCompiledRegExp(cx, argv[0]);
    if (own) {
        if (!strpat_copy_regexp(cx, own, &pat))
            return JS_FALSE;
        re = pat.re;
    } else {
        sepstr = js_ValueToString(cx, argv[0]);
        if (!sepstr)
            return JS_FALSE;
        argv[0] = STRING_TO_JSVAL(sepstr);
    }

    JSBool limited = argc > 1, ok = JS_TRUE;
    jsuint limit = 0;
    jsdouble d = 0;
    if (limited && (ok = js_ValueToNumber(cx, argv[1], &d)) != JS_FALSE) {
        d = js_DoubleToInteger(d);
        if (d < 0)
            d = 0;
        else if (d > str->length)
            d = str->length + 1;
        limit = (jsuint)d;
    }
    if (ok)
        ok = strpat_split(cx, str, re, sepstr, limited, limit, arrayobj);
    if (re)
        strpat_release_regexp(cx, &pat);
    return ok;
}
