/*
 * jsstrpat_fuzz.h: one fuzz input through String.prototype.match, replace
 * and split, shared by the libFuzzer target (js/classes/fuzz) and the
 * regression test that replays its corpus (js/classes/fuzz/strpat-corpus).
 *
 * Input: byte 0 holds flags (1 ignore case, 2 global, 4 multiline, 8 the
 * 1.2 language version, 16 the 1.0 version, 32 patterns given as RegExp
 * objects, which the replacement function recompiles under the call), then
 * the pattern, the input and a replacement string, the first two ended by a
 * 0 byte.  Wide units and bounds are those of jsregexp_fuzz.h; the
 * replacement holds at most 16 units.
 *
 * sp_fuzz_one answers null, or the first broken invariant of:
 *   - replacing every match by "$&", or by a function that answers its
 *     match after running another match (which changes the statics), gives
 *     the input back, and the function sees exactly what match with "g"
 *     gives; any replacement gives a string within the limit, or a report;
 *   - split always gives an array of strings, within its limit, and in the
 *     default version: the input split on the pattern's text and
 *     joined by it is the input; a split with a limit is a prefix of the
 *     split without one; and for a pattern without groups whose matches are
 *     never empty, the pieces and the matches interleave to the input, and
 *     joining the pieces by a replacement without "$" is that replacement.
 */
#ifndef JS_CLASSES_TESTS_JSSTRPAT_FUZZ_H
#define JS_CLASSES_TESTS_JSSTRPAT_FUZZ_H

#include <algorithm>
#include <string>
#include <vector>

#include "classes/jsarray.h"
#include "jsregexp_fuzz.h"

static JSClass sp_fuzz_global_class = {
    "global", 0, JS_PropertyStub, JS_PropertyStub, JS_PropertyStub, JS_PropertyStub,
    JS_EnumerateStub, JS_ResolveStub, JS_ConvertStub, JS_FinalizeStub, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr,
};

/* What one context keeps for the fuzzer: its global object with the
 * standard classes, the replacement function, a RegExp object that the
 * function runs to change the statics, and the things each input locked. */
typedef struct SpFuzzContext {
    JSContext *cx;
    JSObject *global;
    JSObject *echo;
    JSObject *clobber;
    JSObject *patobj;                     /* recompiled by the function, or null */
    std::vector<std::u16string> seen;     /* matches the function was given */
    std::vector<void *> locked;
} SpFuzzContext;

static SpFuzzContext *sp_fuzz_current;

static inline std::u16string sp_fuzz_text(JSString *str)
{
    return std::u16string((const char16_t *)str->chars, str->length);
}

static inline jsval sp_fuzz_keep(SpFuzzContext *fc, jsval v)
{
    if (JSVAL_IS_GCTHING(v) && !JSVAL_IS_NULL(v) && JS_LockGCThing(fc->cx, JSVAL_TO_GCTHING(v)))
        fc->locked.push_back(JSVAL_TO_GCTHING(v));
    return v;
}

static inline jsval sp_fuzz_string(SpFuzzContext *fc, const std::u16string &text)
{
    JSString *str = JS_NewUCStringCopyN(fc->cx, (const jschar *)text.data(), (uint16)text.size());
    return str ? sp_fuzz_keep(fc, STRING_TO_JSVAL(str)) : JSVAL_VOID;
}

/* The replacement function: records its match, runs another match (and
 * recompiles the pattern object when there is one), answers the match. */
static JSBool sp_fuzz_echo(JSContext *cx, JSObject *, uintn argc, jsval *argv, jsval *rval)
{
    SpFuzzContext *fc = sp_fuzz_current;
    if (argc == 0 || !JSVAL_IS_STRING(argv[0])) {
        JS_ReportError(cx, "the replacement function got no match");
        return JS_FALSE;
    }
    fc->seen.push_back(sp_fuzz_text(JSVAL_TO_STRING(argv[0])));
    *rval = argv[0];
    JSString *zz = JS_NewStringCopyZ(cx, "zz");
    if (!zz)
        return JS_FALSE;
    jsval arg = STRING_TO_JSVAL(zz), junk;
    argv[argc - 1] = arg;  /* rooted while the calls run */
    if (fc->patobj && !JS_CallFunctionName(cx, fc->patobj, "compile", 1, &arg, &junk))
        return JS_FALSE;
    return JS_CallFunctionName(cx, fc->clobber, "exec", 1, &arg, &junk);
}

static inline SpFuzzContext *sp_fuzz_init(JSContext *cx)
{
    SpFuzzContext *fc = new SpFuzzContext();
    fc->cx = cx;
    fc->global = JS_NewObject(cx, &sp_fuzz_global_class, nullptr, nullptr);
    jschar z[] = {'z'};
    JSFunction *fun;
    if (!fc->global || !JS_LockGCThing(cx, fc->global)) {
        delete fc;
        return nullptr;
    }
    /* The classes' objects find their prototypes through the global object. */
    JS_SetGlobalObject(cx, fc->global);
    if (!JS_InitStandardClasses(cx, fc->global) ||
        !(fun = JS_NewFunction(cx, sp_fuzz_echo, 3, 0, fc->global, "echo")) ||
        !JS_LockGCThing(cx, (fc->echo = JS_GetFunctionObject(fun))) ||
        !(fc->clobber = JS_NewUCRegExpObject(cx, z, 1, 0)) ||
        !JS_LockGCThing(cx, fc->clobber)) {
        delete fc;
        return nullptr;
    }
    return fc;
}

/* One input's pattern, its strings and the calls through them. */
typedef struct SpFuzzCase {
    SpFuzzContext *fc;
    std::u16string pattern;
    uint8 flags;
    JSObject *input;   /* the input as a String object */
} SpFuzzCase;

/* The pattern argument: a new RegExp object, or the pattern's text (its
 * flags then follow the method's other arguments). */
static inline jsval sp_fuzz_pattern(SpFuzzCase *c, uintn reflags, JSBool object)
{
    SpFuzzContext *fc = c->fc;
    if (!object)
        return sp_fuzz_string(fc, c->pattern);
    JSObject *obj = JS_NewUCRegExpObject(fc->cx, (jschar *)c->pattern.data(), c->pattern.size(),
                                         reflags);
    return obj ? sp_fuzz_keep(fc, OBJECT_TO_JSVAL(obj)) : JSVAL_VOID;
}

static inline jsval sp_fuzz_flags(SpFuzzCase *c, uintn reflags)
{
    std::u16string text;
    if (reflags & JSREG_GLOB)
        text += u'g';
    if (reflags & JSREG_FOLD)
        text += u'i';
    return sp_fuzz_string(c->fc, text);
}

/* Calls method name of obj; the result (kept), or JSVAL_VOID after a report. */
static inline jsval sp_fuzz_call(SpFuzzContext *fc, JSObject *obj, const char *name,
                                 std::vector<jsval> args)
{
    jsval rval;
    for (jsval v : args) {
        if (v == JSVAL_VOID)
            return JSVAL_VOID;
    }
    if (!JS_CallFunctionName(fc->cx, obj, name, (uintn)args.size(), args.data(), &rval))
        return JSVAL_VOID;
    return sp_fuzz_keep(fc, rval);
}

/* match or replace with the pattern under reflags: the flags go as an
 * argument after the others when the pattern is given as text. */
static inline jsval sp_fuzz_search(SpFuzzCase *c, const char *name, uintn reflags,
                                   std::vector<jsval> rest)
{
    JSBool object = (c->flags & 32) != 0;
    std::vector<jsval> args{sp_fuzz_pattern(c, reflags, object)};
    args.insert(args.end(), rest.begin(), rest.end());
    if (!object)
        args.push_back(sp_fuzz_flags(c, reflags));
    if (object && rest.size() == 1 && rest[0] == OBJECT_TO_JSVAL(c->fc->echo))
        c->fc->patobj = JSVAL_TO_OBJECT(args[0]);
    jsval v = sp_fuzz_call(c->fc, c->input, name, args);
    c->fc->patobj = nullptr;
    return v;
}

/* The elements of an array value (none for null), or false. */
static inline bool sp_fuzz_elements(SpFuzzContext *fc, jsval v, std::vector<std::u16string> *out)
{
    out->clear();
    if (v == JSVAL_NULL)
        return true;
    if (JSVAL_IS_PRIMITIVE(v))
        return false;
    jsuint length;
    JSObject *obj = JSVAL_TO_OBJECT(v);
    if (!js_GetLengthProperty(fc->cx, obj, &length))
        return false;
    for (jsuint i = 0; i < length; i++) {
        jsval e;
        if (!JS_GetElement(fc->cx, obj, (jsint)i, &e) || !JSVAL_IS_STRING(e))
            return false;
        out->push_back(sp_fuzz_text(JSVAL_TO_STRING(e)));
    }
    return true;
}

static inline bool sp_fuzz_is(jsval v, const std::u16string &text)
{
    return JSVAL_IS_STRING(v) && sp_fuzz_text(JSVAL_TO_STRING(v)) == text;
}

/* The invariants that hold in every version. */
static inline const char *sp_fuzz_replace(SpFuzzCase *c, const std::u16string &input,
                                          const std::u16string &replacement)
{
    SpFuzzContext *fc = c->fc;
    uintn fold = c->flags & JSREG_FOLD, glob = fold | JSREG_GLOB;
    jsval amp = sp_fuzz_string(fc, u"$&");
    if (!sp_fuzz_is(sp_fuzz_search(c, "replace", glob, {amp}), input) ||
        !sp_fuzz_is(sp_fuzz_search(c, "replace", fold, {amp}), input))
        return "replacing the matches by $& changed the input";
    fc->seen.clear();
    if (!sp_fuzz_is(sp_fuzz_search(c, "replace", glob, {OBJECT_TO_JSVAL(fc->echo)}), input))
        return "replacing the matches by themselves through a function changed the input";
    std::vector<std::u16string> matches;
    if (!sp_fuzz_elements(fc, sp_fuzz_search(c, "match", glob, {}), &matches))
        return "match with g gave no array and no null";
    if (matches != fc->seen)
        return "the replacement function saw other matches than match with g gives";
    jsval any = sp_fuzz_search(c, "replace", c->flags & glob, {sp_fuzz_string(fc, replacement)});
    if (any != JSVAL_VOID && !JSVAL_IS_STRING(any))
        return "a replacement gave no string";
    return nullptr;
}

static inline bool sp_fuzz_prefix(const std::vector<std::u16string> &part,
                                  const std::vector<std::u16string> &whole, size_t limit)
{
    size_t n = whole.size() < limit ? whole.size() : limit;
    return part.size() == n && std::equal(part.begin(), part.end(), whole.begin());
}

/* The split invariants of the default version. */
static inline const char *sp_fuzz_split(SpFuzzCase *c, const std::u16string &input,
                                        const std::u16string &replacement, uint16 parenCount)
{
    SpFuzzContext *fc = c->fc;
    uintn fold = c->flags & JSREG_FOLD;
    jsval text = sp_fuzz_string(fc, c->pattern);
    jsval pieces = sp_fuzz_call(fc, c->input, "split", {text});
    if (pieces == JSVAL_VOID || JSVAL_IS_PRIMITIVE(pieces) ||
        !sp_fuzz_is(sp_fuzz_call(fc, JSVAL_TO_OBJECT(pieces), "join", {text}), input))
        return "split on a string and joined by it is not the input";

    std::vector<std::u16string> whole, part, matches;
    if (!sp_fuzz_elements(fc, sp_fuzz_call(fc, c->input, "split", {sp_fuzz_pattern(c, fold, 1)}),
                          &whole))
        return "split on a pattern gave no array";
    /* A limit counts at most one piece more than the input has units. */
    for (jsint limit = 0; limit <= (jsint)input.size() + 2; limit++) {
        jsval v = sp_fuzz_call(fc, c->input, "split",
                               {sp_fuzz_pattern(c, fold, 1), INT_TO_JSVAL(limit)});
        size_t most = limit <= (jsint)input.size() ? (size_t)limit : input.size() + 1;
        if (!sp_fuzz_elements(fc, v, &part) || !sp_fuzz_prefix(part, whole, most))
            return "a split with a limit is no prefix of the split without one";
    }

    if (parenCount != 0 ||
        !sp_fuzz_elements(fc, sp_fuzz_search(c, "match", fold | JSREG_GLOB, {}), &matches))
        return nullptr;
    for (const std::u16string &m : matches) {
        if (m.empty())
            return nullptr;
    }
    std::u16string rebuilt;
    for (size_t i = 0; i < whole.size(); i++)
        rebuilt += whole[i] + (i < matches.size() ? matches[i] : u"");
    if (whole.size() != matches.size() + 1 || rebuilt != input)
        return "the pieces of a split and the matches do not make the input";
    std::u16string plain;
    for (char16_t u : replacement) {
        if (u != '$')
            plain += u;
    }
    jsval rep = sp_fuzz_string(fc, plain);
    jsval split = sp_fuzz_call(fc, c->input, "split", {sp_fuzz_pattern(c, fold, 1)});
    jsval joined = split == JSVAL_VOID || JSVAL_IS_PRIMITIVE(split)
                       ? JSVAL_VOID
                       : sp_fuzz_call(fc, JSVAL_TO_OBJECT(split), "join", {rep});
    jsval replaced = sp_fuzz_search(c, "replace", fold | JSREG_GLOB, {rep});
    if (joined == JSVAL_VOID || replaced == JSVAL_VOID ||
        !sp_fuzz_is(joined, sp_fuzz_text(JSVAL_TO_STRING(replaced))))
        return "split then join differs from replace";
    return nullptr;
}

/* The other versions' split rules: pieces that are strings, within a limit. */
static inline const char *sp_fuzz_split_old(SpFuzzCase *c)
{
    SpFuzzContext *fc = c->fc;
    uintn fold = c->flags & JSREG_FOLD;
    std::vector<std::u16string> pieces;
    if (!sp_fuzz_elements(fc, sp_fuzz_call(fc, c->input, "split", {sp_fuzz_string(fc, c->pattern)}),
                          &pieces) ||
        !sp_fuzz_elements(fc, sp_fuzz_call(fc, c->input, "split", {sp_fuzz_pattern(c, fold, 1)}),
                          &pieces))
        return "split gave no array of strings";
    jsval v = sp_fuzz_call(fc, c->input, "split", {sp_fuzz_pattern(c, fold, 1), INT_TO_JSVAL(2)});
    if (!sp_fuzz_elements(fc, v, &pieces) || pieces.size() > 2)
        return "a split with a limit gave too many pieces";
    return nullptr;
}

static inline const char *sp_fuzz_one(SpFuzzContext *fc, const uint8_t *data, size_t size)
{
    if (size < 1)
        return nullptr;
    JSContext *cx = fc->cx;
    SpFuzzCase c{fc, {}, data[0], nullptr};
    const uint8_t *p = data + 1, *end = data + size;
    c.pattern = rx_fuzz_units(&p, end, 0);
    std::u16string input = rx_fuzz_units(&p, end, 0);
    std::u16string replacement = rx_fuzz_units(&p, end, -1);
    if (!rx_fuzz_bounded(c.pattern, input) || replacement.size() > 16)
        return nullptr;

    sp_fuzz_current = fc;
    JS_SetVersion(cx, (c.flags & 8) ? JSVERSION_1_2 : (c.flags & 16) ? JSVERSION_1_0
                                                                       : JSVERSION_DEFAULT);
    cx->regExpStatics.multiline = (c.flags & 4) != 0;
    const char *broken = nullptr;
    /* A pattern that does not compile is only a report in every method. */
    jsval source = sp_fuzz_string(fc, c.pattern);
    JSErrorReporter older = JS_SetErrorReporter(cx, nullptr);
    JSRegExp *probe = source == JSVAL_VOID ? nullptr : js_NewRegExp(cx, JSVAL_TO_STRING(source), 0);
    JS_SetErrorReporter(cx, older);
    uint16 parenCount = probe ? probe->parenCount : 0;
    if (probe)
        js_DestroyRegExp(cx, probe);
    jsval str = sp_fuzz_string(fc, input);
    if (probe && str != JSVAL_VOID && JS_ValueToObject(cx, str, &c.input) && c.input) {
        sp_fuzz_keep(fc, OBJECT_TO_JSVAL(c.input));
        broken = sp_fuzz_replace(&c, input, replacement);
        if (!broken) {
            broken = cx->version == JSVERSION_DEFAULT
                         ? sp_fuzz_split(&c, input, replacement, parenCount)
                         : sp_fuzz_split_old(&c);
        }
    }
    for (void *thing : fc->locked)
        JS_UnlockGCThing(cx, thing);
    fc->locked.clear();
    js_ClearRegExpStatics(cx);
    sp_fuzz_current = nullptr;
    return broken;
}

#endif
