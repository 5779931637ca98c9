/*
 * jsnum.cpp: collected doubles, the number conversions and Number objects.
 */
#include "jsnum.h"

#include <bit>
#include <errno.h>
#include <math.h>
#include <string.h>

#include <basert16/prdtoa.h>
#include <basert16/prhost.h>

#include "jsatom.h"
#include "jscntxt.h"
#include "jsgc.h"
#include "jsinterp.h"
#include "jsobj.h"
#include "jsstr.h"

jsdouble js_NaN = std::bit_cast<jsdouble>(0x7FFFFFFFFFFFFFFFull);

static const jsdouble number_infinity = std::bit_cast<jsdouble>(0x7FF0000000000000ull);
static const jsdouble two32 = 4294967296.0;
static const jsdouble two31 = 2147483648.0;
static const jsdouble two53 = 9007199254740992.0;

JSBool js_DoubleIsInt(jsdouble d, jsint *ip)
{
    if (!(d >= -two31 && d < two31))
        return JS_FALSE;
    jsint i = (jsint)d;
    if ((jsdouble)i != d || JSDOUBLE_IS_NEGZERO(d))
        return JS_FALSE;
    *ip = i;
    return JS_TRUE;
}

/* js_NewDouble, inline for this file's callers. */
static inline jsdouble *num_new_double(JSContext *cx, jsdouble d)
{
    if (jsdouble *dp = js_NewDoubleQuick(cx, d))
        return dp;
    jsdouble *dp = (jsdouble *)js_AllocGCThing(cx, GCX_DOUBLE);
    if (dp)
        *dp = d;
    return dp;
}

jsdouble *js_NewDouble(JSContext *cx, jsdouble d)
{
    return num_new_double(cx, d);
}

static inline JSBool num_new_double_value(JSContext *cx, jsdouble d, jsval *rval)
{
    jsdouble *dp = num_new_double(cx, d);
    if (!dp)
        return JS_FALSE;
    *rval = DOUBLE_TO_JSVAL(dp);
    return JS_TRUE;
}

JSBool js_NewDoubleValue(JSContext *cx, jsdouble d, jsval *rval)
{
    return num_new_double_value(cx, d, rval);
}

JSBool js_NewNumberValue(JSContext *cx, jsdouble d, jsval *rval)
{
    jsint i;
    if (js_DoubleIsInt(d, &i) && INT_FITS_IN_JSVAL(i)) {
        *rval = INT_TO_JSVAL(i);
        return JS_TRUE;
    }
    return num_new_double_value(cx, d, rval);
}

/* PR_cnvtf writes no zero before a point that leads the digits (.5); the
 * ECMA versions want one (0.5, -0.5).  buf has room for one more byte. */
static void num_lead_zero(char *buf)
{
    char *point = buf + (buf[0] == '-');
    if (*point == '.') {
        memmove(point + 1, point, strlen(point) + 1);
        *point = '0';
    }
}

/* An integer's decimal text made straight into the string's characters:
 * property names such as "k" + i make many. */
static JSString *num_NewIntString(JSContext *cx, jsint i)
{
    jschar buf[12];
    jschar *cp = buf + sizeof buf / sizeof buf[0];
    uint32 u = i < 0 ? 0u - (uint32)i : (uint32)i;
    do {
        *--cp = (jschar)('0' + u % 10);
        u /= 10;
    } while (u);
    if (i < 0)
        *--cp = '-';
    return js_NewStringCopyN(cx, cp, (size_t)(buf + sizeof buf / sizeof buf[0] - cp), 0);
}

/* The string of i: for a small i not negative, the one made since the
 * last collection when there is one, the newborn string again as a new
 * one would be (so that it stays rooted as long). */
static JSString *num_IntToString(JSContext *cx, jsint i)
{
    if ((uint32)i >= JS_INT_STRINGS)
        return num_NewIntString(cx, i);
    JSString **made = &cx->runtime->intStrings[i];
    if (*made)
        cx->newborn[GCX_STRING] = *made;
    else
        *made = num_NewIntString(cx, i);
    return *made;
}

/* The integer below JS_INT_STRINGS the n units at s spell in decimal,
 * with no sign and no lead zero, or -1. */
static jsint num_small_decimal(const jschar *s, size_t n)
{
    if (n == 0 || n > 3 || (n > 1 && s[0] == '0'))
        return -1;
    jsint v = 0;
    for (size_t k = 0; k < n; k++) {
        if (s[k] < '0' || s[k] > '9')
            return -1;
        v = v * 10 + (s[k] - '0');
    }
    return v < JS_INT_STRINGS ? v : -1;
}

JSString *js_NewDigitsPieceString(JSContext *cx, const jschar *chars, size_t n)
{
    jsint i = num_small_decimal(chars, n);
    return i >= 0 ? num_IntToString(cx, i) : js_NewPieceStringCopy(cx, chars, n);
}

JSString *js_NumberToString(JSContext *cx, jsdouble d)
{
    jsint i;
    if (js_DoubleIsInt(d, &i))
        return num_IntToString(cx, i);
    char buf[33];
    PR_cnvtf(buf, sizeof buf - 1, 20, d);
    if (JSVERSION_IS_ECMA(cx->version))
        num_lead_zero(buf);
    return JS_NewStringCopyZ(cx, buf);
}

JSString *js_NumberToRadixString(JSContext *cx, jsdouble d, jsint radix)
{
    int32 ival;
    js_DoubleToECMAInt32(cx, js_DoubleToInteger(d), &ival);
    uint32 u = ival < 0 ? 0u - (uint32)ival : (uint32)ival;
    char buf[34];
    char *cp = buf + sizeof buf;
    *--cp = 0;
    do {
        uint32 digit = u % (uint32)radix;
        *--cp = (char)(digit < 10 ? '0' + digit : 'a' + digit - 10);
        u /= (uint32)radix;
    } while (u);
    if (ival < 0)
        *--cp = '-';
    return JS_NewStringCopyZ(cx, cp);
}

JSBool js_ValueToNumber(JSContext *cx, jsval v, jsdouble *dp)
{
    if (!JSVAL_IS_PRIMITIVE(v) &&
        !OBJ_DEFAULT_VALUE(cx, JSVAL_TO_OBJECT(v), JSTYPE_NUMBER, &v))
        return JS_FALSE;
    if (JSVAL_IS_NULL(v)) {
        *dp = 0;
    } else if (JSVAL_IS_INT(v)) {
        *dp = (jsdouble)JSVAL_TO_INT(v);
    } else if (JSVAL_IS_DOUBLE(v)) {
        *dp = *JSVAL_TO_DOUBLE(v);
    } else if (JSVAL_IS_BOOLEAN(v)) {
        *dp = JSVAL_TO_BOOLEAN(v) ? 1 : 0;
    } else if (JSVAL_IS_STRING(v)) {
        JSString *str = JSVAL_TO_STRING(v);
        const jschar *chars = js_GetStringCharsZ(cx, str);
        if (!chars)
            return JS_FALSE;
        const jschar *end = chars + str->length;
        const jschar *ep;
        jsdouble d;
        if (!js_strtod(cx, chars, &ep, &d))
            return JS_FALSE;
        if (js_SkipWhiteSpace(ep) != end) {
            if (!js_ParseInteger(cx, chars, &ep, 0, &d))
                return JS_FALSE;
            if (js_SkipWhiteSpace(ep) != end)
                d = js_NaN;
        }
        *dp = d;
    } else {
        *dp = js_NaN;
    }
    return JS_TRUE;
}

/* The ECMA versions truncate toward zero before reducing modulo 2^32
 * (4294967295.5 is -1); the older ones reduce the fraction with it (0). */
/* Adding 1.5 * 2^52 rounds d to a whole number held in the sum's low bits,
 * moved one toward zero where the rounding went past d. */
int64 js_DoubleTruncateToInt64(jsdouble d)
{
    static const jsdouble shift = 6755399441055744.0;
    if (!(fabs(d) < 2251799813685248.0))
        return (int64)d;
    jsdouble r = (d + shift) - shift;
    if (d >= 0 && r > d)
        r -= 1;
    else if (d < 0 && r < d)
        r += 1;
    jsdouble biased = r + shift;
    uint64 bits;
    memcpy(&bits, &biased, sizeof bits);
    return (int64)(bits & 0xFFFFFFFFFFFFFull) - 0x8000000000000ll;
}

/* Below 2^51 the low 32 bits of the truncated number are its remainder by
 * 2^32; true when d is in that range and the conversion may truncate it (a
 * fraction is the older versions' to reduce with the number). */
static JSBool num_low_word(JSContext *cx, jsdouble d, uint32 *wp)
{
    if (!(fabs(d) < 2251799813685248.0) ||
        (!JSVERSION_IS_ECMA(cx->version) && d != trunc(d)))
        return JS_FALSE;
    *wp = (uint32)(uint64)js_DoubleTruncateToInt64(d);
    return JS_TRUE;
}

JSBool js_DoubleToECMAInt32(JSContext *cx, jsdouble d, int32 *ip)
{
    /* Within 32 bits the machine's truncation is the answer: for every
     * number in the ECMA versions, for whole numbers in the older ones. */
    if (d >= -2147483648.0 && d < 2147483648.0) {
        int32 i = (int32)d;
        if (JSVERSION_IS_ECMA(cx->version) || (jsdouble)i == d) {
            *ip = i;
            return JS_TRUE;
        }
    }
    uint32 w;
    if (num_low_word(cx, d, &w)) {
        *ip = (int32)w;
        return JS_TRUE;
    }
    if (!isfinite(d) || d == 0) {
        *ip = 0;
        return JS_TRUE;
    }
    if (JSVERSION_IS_ECMA(cx->version))
        d = trunc(d);
    jsdouble r = fmod(d, two32);
    if (r < 0)
        r += two32;
    *ip = r < two31 ? (int32)r : (int32)(r - two32);
    return JS_TRUE;
}

JSBool js_DoubleToECMAUint32(JSContext *, jsdouble d, uint32 *ip)
{
    if (fabs(d) < 2251799813685248.0) {
        *ip = (uint32)(uint64)js_DoubleTruncateToInt64(d);
        return JS_TRUE;
    }
    if (!isfinite(d) || d == 0) {
        *ip = 0;
        return JS_TRUE;
    }
    d = d < 0 ? -floor(-d) : floor(d);
    d = fmod(d, two32);
    if (d < 0)
        d += two32;
    *ip = (uint32)d;
    return JS_TRUE;
}

JSBool js_ValueToECMAInt32(JSContext *cx, jsval v, int32 *ip)
{
    jsdouble d;
    return js_ValueToNumber(cx, v, &d) && js_DoubleToECMAInt32(cx, d, ip);
}

JSBool js_ValueToECMAUint32(JSContext *cx, jsval v, uint32 *ip)
{
    jsdouble d;
    return js_ValueToNumber(cx, v, &d) && js_DoubleToECMAUint32(cx, d, ip);
}

JSBool js_ValueToInt32(JSContext *cx, jsval v, int32 *ip)
{
    jsdouble d;
    if (!js_ValueToNumber(cx, v, &d))
        return JS_FALSE;
    /* Numbers that round to 2^31 do not fit either. */
    jsdouble rounded = floor(d + 0.5);
    if (!isfinite(d) || !(d > -2147483649.0 && d < two31) || rounded >= two31) {
        js_ReportValueError(cx, "can't convert %s to an integer", v);
        return JS_FALSE;
    }
    *ip = (int32)rounded;
    return JS_TRUE;
}

JSBool js_ValueToUint16(JSContext *cx, jsval v, uint16 *ip)
{
    jsdouble d;
    if (!js_ValueToNumber(cx, v, &d))
        return JS_FALSE;
    if (d == 0 || !isfinite(d)) {
        *ip = 0;
        return JS_TRUE;
    }
    if (d >= 0 && d < two32 && d == (jsdouble)(uint32)d) {
        *ip = (uint16)(uint32)d;
        return JS_TRUE;
    }
    d = d < 0 ? -floor(-d) : floor(d);
    d = fmod(d, 65536.0);
    if (d < 0)
        d += 65536.0;
    *ip = (uint16)d;
    return JS_TRUE;
}

jsdouble js_DoubleToInteger(jsdouble d)
{
    if (d == 0 || isinf(d))
        return d;
    if (JSDOUBLE_IS_NaN(d))
        return 0;
    return d < 0 ? -floor(-d) : floor(d);
}

/* An 8-bit copy of chars up to the terminator or the first code unit
 * above 255; null (unreported) when memory runs out. */
static char *num_narrow_copy(const jschar *s, size_t limit)
{
    size_t n = 0;
    while (n < limit && s[n] && s[n] <= 255)
        n++;
    if (n >= 0xFFFF)
        n = 0xFFFE;
    char *cstr = (char *)rt_malloc((uint16)(n + 1));
    if (!cstr)
        return NULL;
    for (size_t i = 0; i < n; i++)
        cstr[i] = (char)s[i];
    cstr[n] = 0;
    return cstr;
}

JSBool js_strtod(JSContext *, const jschar *s, const jschar **ep, jsdouble *dp)
{
    const jschar *s1 = js_SkipWhiteSpace(s);
    char *cstr = num_narrow_copy(s1, (size_t)-1);
    if (!cstr)
        return JS_FALSE;
    size_t i = (cstr[0] == '-' || cstr[0] == '+') ? 1 : 0;
    char *estr;
    jsdouble d;
    if (!strncmp(cstr + i, "Infinity", 8)) {
        d = cstr[0] == '-' ? -number_infinity : number_infinity;
        estr = cstr + i + 8;
    } else {
        errno = 0;
        d = PR_strtod(cstr, &estr);
        if (errno == ERANGE && d != 0)
            d = d < 0 ? -number_infinity : number_infinity;
    }
    size_t used = (size_t)(estr - cstr);
    rt_free(cstr);
    *ep = used ? s1 + used : s;
    *dp = d;
    return JS_TRUE;
}

static intn num_digit_value(jschar c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return 99;
}

/* The exact value of the digits in a power-of-two radix: the first 53
 * significant bits, rounded to even by the 54th bit and a sticky bit. */
static jsdouble num_binary_value(const jschar *start, const jschar *end, intn radix)
{
    intn bitsPerDigit = 0;
    while ((1 << bitsPerDigit) < radix)
        bitsPerDigit++;
    jsdouble value = 0;
    intn kept = 0;            /* significant bits taken, up to 53 */
    intn b54 = 0, sticky = 0;
    jsdouble scale = 1;       /* 2 for every bit after the 53rd */
    intn lastBit = 0;
    for (const jschar *cp = start; cp < end; cp++) {
        intn digit = num_digit_value(*cp);
        for (intn b = bitsPerDigit - 1; b >= 0; b--) {
            intn bit = (digit >> b) & 1;
            if (kept == 0 && !bit)
                continue;
            if (kept < 53) {
                value = value * 2 + bit;
                lastBit = bit;
                kept++;
            } else {
                if (kept == 53)
                    b54 = bit;
                else
                    sticky |= bit;
                kept++;
                scale *= 2;
            }
        }
    }
    if (kept > 53)
        value += b54 & (lastBit | sticky);
    return value * scale;
}

JSBool js_ParseInteger(JSContext *, const jschar *s, const jschar **ep, jsint radix,
                       jsdouble *dp)
{
    const jschar *s1 = js_SkipWhiteSpace(s);
    JSBool negative = *s1 == '-';
    if (*s1 == '-' || *s1 == '+')
        s1++;
    JSBool hexPrefix = s1[0] == '0' && (s1[1] == 'x' || s1[1] == 'X');
    if (radix == 0) {
        if (hexPrefix) {
            radix = 16;
            s1 += 2;
        } else {
            radix = s1[0] == '0' ? 8 : 10;
        }
    } else if (radix == 16 && hexPrefix) {
        s1 += 2;
    }

    const jschar *start = s1;
    jsdouble value = 0;
    for (; num_digit_value(*s1) < radix; s1++)
        value = value * radix + num_digit_value(*s1);

    if (s1 == start) {
        *dp = 0;
        *ep = s;
        return JS_TRUE;
    }
    if (value >= two53) {
        if (radix == 10) {
            char *cstr = num_narrow_copy(start, (size_t)(s1 - start));
            if (!cstr)
                return JS_FALSE;
            errno = 0;
            value = PR_strtod(cstr, NULL);
            if (errno == ERANGE && value != 0)
                value = number_infinity;
            rt_free(cstr);
        } else if ((radix & (radix - 1)) == 0) {
            value = num_binary_value(start, s1, radix);
        }
    }
    *dp = negative ? -value : value;
    *ep = s1;
    return JS_TRUE;
}

/* Number objects: the record every number value converts to an object of
 * (its constructor and methods are the class library's). */

JSClass js_NumberClass = {
    "Number", JSCLASS_HAS_PRIVATE, JS_PropertyStub, JS_PropertyStub, JS_PropertyStub,
    JS_PropertyStub, JS_EnumerateStub, JS_ResolveStub, JS_ConvertStub, JS_FinalizeStub,
    NULL, NULL, NULL, NULL, NULL, NULL,
};

JSObject *js_NumberToObject(JSContext *cx, jsdouble d)
{
    JSObject *obj = js_NewObject(cx, &js_NumberClass, NULL, NULL);
    if (!obj)
        return NULL;
    jsval v;
    if (!js_NewNumberValue(cx, d, &v)) {
        cx->newborn[GCX_OBJECT] = NULL;
        return NULL;
    }
    OBJ_SET_SLOT(obj, JSSLOT_PRIVATE, v);
    return obj;
}
