/*
 * jsregexp_fuzz.h: one fuzz input through the regular-expression compiler
 * and matcher, shared by the libFuzzer target (js/classes/fuzz) and the
 * regression test that replays its corpus.
 *
 * Input: byte 0 holds flags (1 ignore case, 2 global, 4 multiline, 8 the
 * 1.2 language version), then the pattern up to a 0 byte, then the input
 * string.  A byte of 0xF0 or more takes the next two bytes as one code unit
 * (high byte first), so wide units need no 16-bit corpus files.  Inputs
 * are bounded so that patterns that backtrack exponentially still end
 * quickly: the pattern to 64 units with at most four quantifiers and no
 * repeat count of three digits, the string to 8 units.
 *
 * rx_fuzz_one answers null, or the first broken invariant of the results.
 */
#ifndef JS_CLASSES_TESTS_JSREGEXP_FUZZ_H
#define JS_CLASSES_TESTS_JSREGEXP_FUZZ_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>

#include <ecmavm16/jsapi.h>

#include "jscntxt.h"
#include "jsobj.h"
#include "classes/jsregexp.h"
#include "jsstr.h"

/* Decodes bytes up to `stop` (or the end) into code units. */
static inline std::u16string rx_fuzz_units(const uint8_t **pp, const uint8_t *end, int stop)
{
    std::u16string units;
    const uint8_t *p = *pp;
    while (p < end && *p != stop) {
        if (*p >= 0xF0 && end - p >= 3) {
            units.push_back((char16_t)((p[1] << 8) | p[2]));
            p += 3;
        } else {
            units.push_back(*p++);
        }
    }
    *pp = p < end ? p + 1 : p;
    return units;
}

static inline bool rx_fuzz_span_inside(const RegExpSpan &span, JSString *str)
{
    if (span.length == 0)
        return true;
    return span.chars >= str->chars && span.chars + span.length <= str->chars + str->length;
}

static inline bool rx_fuzz_bounded(const std::u16string &pattern, const std::u16string &input)
{
    if (pattern.size() > 64 || input.size() > 8)
        return false;
    int digits = 0, quantifiers = 0;
    for (char16_t c : pattern) {
        digits = (c >= '0' && c <= '9') ? digits + 1 : 0;
        quantifiers += c == '*' || c == '+' || c == '?' || c == '{';
        if (digits >= 3 || quantifiers > 4)
            return false;
    }
    return true;
}

/* Checks one execution from `start`; null when every invariant holds. */
static inline const char *rx_fuzz_exec(JSContext *cx, JSRegExp *re, JSString *str, size_t start)
{
    JSRegExpStatics *res = &cx->regExpStatics;
    size_t index = start, tindex = start;
    jsval rval = JSVAL_VOID, tval = JSVAL_VOID;
    JSBool ok = js_ExecuteRegExp(cx, re, str, &index, JS_FALSE, &rval);
    if (!ok)
        return nullptr;  /* too much recursion or no memory, reported */
    if (rval == JSVAL_NULL) {
        if (!js_ExecuteRegExp(cx, re, str, &tindex, JS_TRUE, &tval) || tval != JSVAL_NULL)
            return "the test form matched where the array form did not";
        return nullptr;
    }
    if (JSVAL_IS_PRIMITIVE(rval))
        return "the array form gave no object";
    if (index < (start < str->length ? start : str->length) || index > str->length)
        return "the index after the match lies outside the string";
    if (res->lastMatch.chars + res->lastMatch.length != str->chars + index)
        return "the last match does not end at the index";
    if (!rx_fuzz_span_inside(res->lastMatch, str) || !rx_fuzz_span_inside(res->leftContext, str) ||
        !rx_fuzz_span_inside(res->rightContext, str) || !rx_fuzz_span_inside(res->lastParen, str))
        return "a span of the statics lies outside the string";
    if (cx->version != JSVERSION_1_2 &&
        res->leftContext.length + res->lastMatch.length + res->rightContext.length != str->length)
        return "left context, match and right context do not make the string";
    if (res->parenCount > re->parenCount)
        return "more groups recorded than the pattern has";
    for (uint16 n = 0; n < res->parenCount; n++) {
        const RegExpSpan &span = n < REGEXP_PAREN_SLOTS ? res->parens[n]
                                                        : res->moreParens[n - REGEXP_PAREN_SLOTS];
        if (!rx_fuzz_span_inside(span, str))
            return "a group lies outside the string";
    }
    jsval v;
    JSObject *obj = JSVAL_TO_OBJECT(rval);
    if (!js_GetProperty(cx, obj, INT_TO_JSVAL(0), &v) || !JSVAL_IS_STRING(v) ||
        JSVAL_TO_STRING(v)->length != res->lastMatch.length ||
        memcmp(JSVAL_TO_STRING(v)->chars, res->lastMatch.chars,
               res->lastMatch.length * sizeof(jschar)) != 0)
        return "element 0 is not the last match";
    if (!js_ExecuteRegExp(cx, re, str, &tindex, JS_TRUE, &tval) || tval != JSVAL_TRUE ||
        tindex != index)
        return "the test form disagrees with the array form";
    return nullptr;
}

static inline const char *rx_fuzz_one(JSContext *cx, const uint8_t *data, size_t size)
{
    if (size < 1)
        return nullptr;
    uint8_t flags = data[0];
    const uint8_t *p = data + 1, *end = data + size;
    std::u16string pattern = rx_fuzz_units(&p, end, 0);
    std::u16string input = rx_fuzz_units(&p, end, -1);
    if (!rx_fuzz_bounded(pattern, input))
        return nullptr;

    JS_SetVersion(cx, (flags & 8) ? JSVERSION_1_2 : JSVERSION_DEFAULT);
    cx->regExpStatics.multiline = (flags & 4) != 0;
    JSString *source = JS_NewUCStringCopyN(cx, (const jschar *)pattern.data(),
                                           (uint16)pattern.size());
    if (!source || !JS_LockGCThing(cx, source))
        return nullptr;
    JSString *str = JS_NewUCStringCopyN(cx, (const jschar *)input.data(), (uint16)input.size());
    if (!str || !JS_LockGCThing(cx, str)) {
        JS_UnlockGCThing(cx, source);
        return nullptr;
    }
    const char *broken = nullptr;
    JSRegExp *re = js_NewRegExp(cx, source, (uint8)(flags & (JSREG_FOLD | JSREG_GLOB)));
    if (re) {
        if (re->length > JSREGEXP_MAX_PROGRAM)
            broken = "the program is longer than a record holds";
        for (size_t start = 0; !broken && start <= input.size() + 1; start++)
            broken = rx_fuzz_exec(cx, re, str, start);
        js_DestroyRegExp(cx, re);
    }
    JS_UnlockGCThing(cx, str);
    JS_UnlockGCThing(cx, source);
    js_ClearRegExpStatics(cx);
    return broken;
}

#endif
