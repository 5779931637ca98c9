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

/* The memo's entry for the n units at s (n at least 1), by the length and
 * four units spread over the piece: a hash of every unit costs more than
 * the few misses it saves. */
static JSString **str_piece_entry(JSRuntime *rt, const jschar *s, size_t n)
{
    uint32 h = (uint32)n;
    h = h * 31 + s[0];
    h = h * 31 + s[n >> 2];
    h = h * 31 + s[n >> 1];
    h = h * 31 + s[n - 1];
    h ^= h >> 9;
    return &rt->pieceStrings[h & (JS_PIECE_STRINGS - 1)];
}

JSString *js_NewPieceStringCopy(JSContext *cx, const jschar *s, size_t n)
{
    if (n - 1 >= JS_PIECE_MAX)
        return js_NewStringCopyN(cx, s, n, 0);
    JSString **made = str_piece_entry(cx->runtime, s, n);
    JSString *str = *made;
    if (str && str->length == n) {
        size_t i = 0;
        while (i < n && str->chars[i] == s[i])
            i++;
        if (i == n) {
            cx->newborn[GCX_STRING] = str;
            return str;
        }
    }
    str = js_NewStringCopyN(cx, s, n, 0);
    if (str)
        *made = str;
    return str;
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

/*
 * A buffer that concatenation's strings share.  Every string viewing it
 * starts at its first unit; used is the length of the longest, the one
 * string whose unit after its end is 0 (units past used are free room);
 * last is the longest length the buffer can hold.  views counts the
 * strings reading it, and the buffers (prior) that hold on to it for a
 * string that took a 0-ended buffer of its own: the units that string had
 * here stay readable to whoever holds them, as long as the string lives.
 */
typedef struct JSStringBuffer {
    uint32 views;
    uint16 used;
    uint16 last;
    struct JSStringBuffer *prior;
} JSStringBuffer;

static JSStringBuffer *str_buffer_of(const JSString *str)
{
    return (JSStringBuffer *)(void *)str->chars - 1;
}

static jschar *str_buffer_chars(JSStringBuffer *buf)
{
    return (jschar *)(void *)(buf + 1);
}

/* A buffer holding `used` units (not yet written) with room for `room`,
 * rounded up to what the allocator hands out anyway; no views yet. */
static JSStringBuffer *str_new_buffer(JSContext *cx, size_t used, size_t room)
{
    size_t bytes = (sizeof(JSStringBuffer) + (room + 1) * sizeof(jschar) + 7) & ~(size_t)7;
    size_t units = (bytes - sizeof(JSStringBuffer)) / sizeof(jschar);
    if (units > JSSTRING_MAX + 1) {
        units = JSSTRING_MAX + 1;
        bytes = sizeof(JSStringBuffer) + units * sizeof(jschar);
    }
    JSStringBuffer *buf = (JSStringBuffer *)(cx ? js_malloc(cx, bytes) : rt_malloc(bytes));
    if (!buf)
        return NULL;
    buf->views = 0;
    buf->used = (uint16)used;
    buf->last = (uint16)(units - 1);
    buf->prior = NULL;
    return buf;
}

/* One view fewer; a buffer nothing reads any more goes, and so does its
 * hold on the buffer before it. */
static void str_drop_view(JSStringBuffer *buf)
{
    while (buf && --buf->views == 0) {
        JSStringBuffer *prior = buf->prior;
        rt_free(buf);
        buf = prior;
    }
}

/* left + right in chars of its own, exactly as long: the first step of
 * what may become a string grown by +=, and a name made of two parts. */
static JSString *str_concat_once(JSContext *cx, JSString *left, JSString *right, size_t n)
{
    jschar *chars = (jschar *)js_malloc(cx, (n + 1) * sizeof(jschar));
    if (!chars)
        return NULL;
    memcpy(chars, left->chars, left->length * sizeof(jschar));
    memcpy(chars + left->length, right->chars, right->length * sizeof(jschar));
    chars[n] = 0;
    JSString *str = js_NewString(cx, chars, n, 0);
    if (!str) {
        JS_free(cx, chars);
        return NULL;
    }
    str->flags = JSSTRING_CONCATENATED;
    return str;
}

JSString *js_ConcatStrings(JSContext *cx, JSString *left, JSString *right)
{
    size_t leftlen = left->length, rightlen = right->length;
    if (leftlen == 0)
        return right;
    if (rightlen == 0)
        return left;
    size_t n = leftlen + rightlen;
    if (!str_length_fits(cx, n))
        return NULL;
    if (!(left->flags & (JSSTRING_BUFFERED | JSSTRING_CONCATENATED)))
        return str_concat_once(cx, left, right, n);
    JSStringBuffer *buf = NULL;
    if (left->flags & JSSTRING_BUFFERED) {
        buf = str_buffer_of(left);
        if (buf->used != leftlen || n > buf->last)
            buf = NULL;
    }
    JSString *str;
    if (buf) {
        /* left keeps the buffer while the record is allocated, and nothing
         * else writes it meanwhile. */
        str = js_NewString(cx, left->chars, n, 0);
        if (!str)
            return NULL;
    } else {
        /* A string being grown: room for as much again, so that growing
         * copies each unit a few times at most. */
        size_t room = 2 * n < JSSTRING_MAX ? 2 * n : JSSTRING_MAX;
        buf = str_new_buffer(cx, leftlen, room);
        if (!buf)
            return NULL;
        memcpy(str_buffer_chars(buf), left->chars, leftlen * sizeof(jschar));
        str = js_NewString(cx, str_buffer_chars(buf), n, 0);
        if (!str) {
            rt_free(buf);
            return NULL;
        }
    }
    jschar *chars = str_buffer_chars(buf);
    memcpy(chars + leftlen, right->chars, rightlen * sizeof(jschar));
    chars[n] = 0;
    buf->used = (uint16)n;
    buf->views++;
    str->flags = JSSTRING_BUFFERED;
    return str;
}

jschar *js_GetStringCharsZ(JSContext *cx, JSString *str)
{
    if (!(str->flags & JSSTRING_BUFFERED))
        return str->chars;
    JSStringBuffer *buf = str_buffer_of(str);
    size_t n = str->length;
    if (buf->used == n)
        return str->chars;
    if (buf->views == 1) {
        /* Whoever extended it is gone: the room past this string is free. */
        buf->used = (uint16)n;
        str->chars[n] = 0;
        return str->chars;
    }
    JSStringBuffer *own = str_new_buffer(cx, n, n);
    if (!own)
        return NULL;
    jschar *chars = str_buffer_chars(own);
    memcpy(chars, str->chars, n * sizeof(jschar));
    chars[n] = 0;
    own->views = 1;
    own->prior = buf;  /* the string's view of the old buffer passes to its own */
    str->chars = chars;
    return chars;
}

void js_StringFinalizer(JSContext *cx, JSString *str)
{
    if (str->chars) {
        if (str->flags & JSSTRING_BUFFERED)
            str_drop_view(str_buffer_of(str));
        else
            rt_free(str->chars);
        str->chars = NULL;
        str->flags &= ~JSSTRING_BUFFERED;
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

size_t js_StringLengthToZero(const JSString *str)
{
    size_t n = 0;
    while (n < str->length && str->chars[n])
        n++;
    return n;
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
