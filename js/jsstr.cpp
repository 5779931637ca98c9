/*
 * jsstr.cpp: string records, value-to-string conversions, hashing and
 * order, the 16-bit buffer helpers, the byte cache and case mapping.
 */
#include "jsstr.h"

#include <string.h>

#include <basert16/prhash.h>
#include <basert16/prhost.h>

#include "jsatom.h"
#include "jsbool.h"
#include "jscntxt.h"
#include "jsdecomp.h"
#include "jsgc.h"
#include "jsnum.h"
#include "jsobj.h"

/* Refuses lengths a string cannot hold; true when n fits. */
static JSBool str_length_fits(JSContext *cx, size_t n)
{
    if (n <= JSSTRING_MAX)
        return JS_TRUE;
    JS_ReportOutOfMemory(cx);
    return JS_FALSE;
}

JSString *js_NewString(JSContext *cx, jschar *chars, size_t length, uintn gcflag)
{
    if (!str_length_fits(cx, length))
        return NULL;
    JSString *str = (JSString *)js_AllocGCThing(cx, GCX_STRING | gcflag);
    if (!str)
        return NULL;
    str->length = (uint16)length;
    str->flags = 0;
    str->chars = chars;
    return str;
}

JSString *js_NewStringCopyN(JSContext *cx, const jschar *s, size_t n, uintn gcflag)
{
    if (!str_length_fits(cx, n))
        return NULL;
    jschar *news = (jschar *)js_malloc(cx, (n + 1) * sizeof(jschar));
    if (!news)
        return NULL;
    js_strncpy(news, s, n);
    news[n] = 0;
    JSString *str = js_NewString(cx, news, n, gcflag);
    if (!str)
        JS_free(cx, news);
    return str;
}

JSString *js_NewStringCopyZ(JSContext *cx, const jschar *s, uintn gcflag)
{
    return js_NewStringCopyN(cx, s, js_strlen(s), gcflag);
}

/* The byte cache: string record -> its 8-bit copy, for the whole library. */
static PRHashTable *string_cache;

static PRHashNumber str_cache_hash(const void *key)
{
    return (PRHashNumber)(prword)key >> 3;
}

static PRHashTable *str_get_cache(void)
{
    if (!string_cache)
        string_cache = PR_NewHashTable(8, str_cache_hash, PR_CompareValues, PR_CompareValues,
                                       NULL, NULL);
    return string_cache;
}

void js_StringFinalizer(JSContext *cx, JSString *str)
{
    if (str->chars) {
        JS_free(cx, str->chars);
        str->chars = NULL;
        if (string_cache) {
            PRHashNumber hash = str_cache_hash(str);
            PRHashEntry **hep = PR_HashTableRawLookup(string_cache, hash, str);
            PRHashEntry *he = *hep;
            if (he) {
                JS_free(cx, he->value);
                PR_HashTableRawRemove(string_cache, hep, he);
            }
        }
    }
    str->length = 0;
}

JSBool js_InitStringCache(void)
{
    return JS_TRUE;
}

void js_FinishStringCache(void)
{
    if (string_cache)
        PR_HashTableDestroy(string_cache);
    string_cache = NULL;
}

JSBool js_SetStringBytes(JSString *str, char *bytes, uint16)
{
    PRHashTable *cache = str_get_cache();
    if (!cache)
        return JS_FALSE;
    PRHashNumber hash = str_cache_hash(str);
    PRHashEntry **hep = PR_HashTableRawLookup(cache, hash, str);
    return PR_HashTableRawAdd(cache, hep, hash, str, bytes) != NULL;
}

char *js_GetStringBytes(JSString *str)
{
    PRHashTable *cache = str_get_cache();
    if (!cache)
        return NULL;
    PRHashNumber hash = str_cache_hash(str);
    PRHashEntry **hep = PR_HashTableRawLookup(cache, hash, str);
    if (*hep)
        return (char *)(*hep)->value;
    char *bytes = js_CharsToBytes(NULL, str->chars, str->length);
    if (!bytes)
        return NULL;
    if (!PR_HashTableRawAdd(cache, hep, hash, str, bytes)) {
        rt_free(bytes);
        return NULL;
    }
    return bytes;
}

JSString *js_ValueToString(JSContext *cx, jsval v)
{
    JSAtomState *state = &cx->runtime->atomState;
    if (!JSVAL_IS_PRIMITIVE(v) &&
        !OBJ_DEFAULT_VALUE(cx, JSVAL_TO_OBJECT(v), JSTYPE_STRING, &v))
        return NULL;
    if (JSVAL_IS_NULL(v))
        return ATOM_TO_STRING(state->nullAtom);
    if (JSVAL_IS_STRING(v))
        return JSVAL_TO_STRING(v);
    if (JSVAL_IS_INT(v))
        return js_NumberToString(cx, (jsdouble)JSVAL_TO_INT(v));
    if (JSVAL_IS_DOUBLE(v))
        return js_NumberToString(cx, *JSVAL_TO_DOUBLE(v));
    if (JSVAL_IS_BOOLEAN(v))
        return js_BooleanToText(cx, JSVAL_TO_BOOLEAN(v));
    return ATOM_TO_STRING(state->typeAtoms[JSTYPE_VOID]);
}

JSString *js_ValueToSource(JSContext *cx, jsval v)
{
    if (JSVAL_IS_STRING(v))
        return js_QuoteString(cx, JSVAL_TO_STRING(v), '"');
    if (!JSVAL_IS_PRIMITIVE(v)) {
        js_CallMethodQuietly(cx, JSVAL_TO_OBJECT(v), cx->runtime->atomState.toSourceAtom, 0,
                             NULL, &v);
        /* A source text cut short at a recursion limit is no source text. */
        if (cx->overRecursed) {
            js_ReportOverRecursed(cx);
            return NULL;
        }
    }
    return js_ValueToString(cx, v);
}

static uint32 str_hash_step(uint32 h, jschar c)
{
    return (h << 4) ^ (h >> 28) ^ c;
}

uint32 js_HashString(const JSString *str)
{
    const jschar *s = str->chars;
    size_t n = str->length;
    uint32 h = 0;
    if (n < 16) {
        for (size_t i = 0; i < n; i++)
            h = str_hash_step(h, s[i]);
        return h;
    }
    size_t m = n / 8;
    for (size_t r = n; r >= m; r -= m, s += m)
        h = str_hash_step(h, *s);
    return h;
}

int32 js_CompareStrings(const JSString *str1, const JSString *str2)
{
    size_t n1 = str1->length, n2 = str2->length;
    size_t n = n1 < n2 ? n1 : n2;
    for (size_t i = 0; i < n; i++) {
        int32 d = (int32)str1->chars[i] - (int32)str2->chars[i];
        if (d)
            return d;
    }
    return (int32)n1 - (int32)n2;
}

size_t js_strlen(const jschar *s)
{
    const jschar *t = s;
    while (*t)
        t++;
    return (size_t)(t - s);
}

jschar *js_strchr(const jschar *s, jschar c)
{
    for (; *s; s++) {
        if (*s == c)
            return (jschar *)s;
    }
    return NULL;
}

const jschar *js_SkipWhiteSpace(const jschar *s)
{
    while (*s && JS_ISSPACE(*s))
        s++;
    return s;
}

jschar *js_strncpy(jschar *t, const jschar *s, size_t n)
{
    for (size_t i = 0; i < n; i++)
        t[i] = s[i];
    return t;
}

jschar *js_BytesToChars(JSContext *cx, const char *bytes, size_t length)
{
    jschar *chars = (jschar *)js_malloc(cx, (length + 1) * sizeof(jschar));
    if (!chars)
        return NULL;
    for (size_t i = 0; i < length; i++)
        chars[i] = (unsigned char)bytes[i];
    chars[length] = 0;
    return chars;
}

char *js_CharsToBytes(JSContext *cx, const jschar *chars, size_t length)
{
    size_t nbytes = length + 1;
    char *bytes = cx ? (char *)js_malloc(cx, nbytes) : (char *)rt_malloc(nbytes);
    if (!bytes)
        return NULL;
    for (size_t i = 0; i < length; i++)
        bytes[i] = (char)chars[i];
    bytes[length] = 0;
    return bytes;
}

jschar js_ToUpper(jschar c)
{
    uint32 v = JS_CCODE(c);
    return (v & 0x00100000) ? (jschar)(c - ((int32)v >> 22)) : c;
}

jschar js_ToLower(jschar c)
{
    uint32 v = JS_CCODE(c);
    return (v & 0x00200000) ? (jschar)(c + ((int32)v >> 22)) : c;
}

JSString *js_GetEmptyString(JSContext *cx)
{
    JSRuntime *rt = cx->runtime;
    if (rt->emptyString)
        return rt->emptyString;
    jschar *chars = (jschar *)JS_malloc(cx, sizeof(jschar));
    if (!chars)
        return NULL;
    chars[0] = 0;
    rt->emptyString = js_NewString(cx, chars, 0, GCF_LOCK);
    if (!rt->emptyString)
        JS_free(cx, chars);
    return rt->emptyString;
}
