/*
 * jsstr.h: strings, the 16-bit character helpers, the byte cache and the
 * Unicode attribute tables.
 *
 * A JSString is a collected thing (type 1): a 16-bit length and a C-heap
 * buffer of at least length + 1 code units.  The buffer belongs to the
 * string from the moment the record exists and is freed by the string's
 * finalizer.  Strings are immutable and at most JSSTRING_MAX code units
 * long (the length callers see is 16 bits); a longer result is refused as
 * "out of memory" rather than wrapped.  The byte cache maps a string record
 * to its 8-bit copy for the whole library.
 *
 * Concatenation shares buffers (JSSTRING_BUFFERED): once a concatenated
 * string is concatenated again, the result's buffer has room at its end,
 * and a later concatenation whose left side ends where the buffer's used
 * part ends writes the right side after it, so that a string grown by +=
 * is copied only when its buffer fills.  Every string sharing a
 * buffer starts at its first unit and is never written below its length;
 * the buffer goes when the last of them is finalized.  A string's unit at
 * its length is 0 except for one shared buffer that a longer string has
 * extended: code that reads up to a 0 rather than up to the length asks
 * js_GetStringCharsZ first.
 */
#ifndef ECMAVM16_JSSTR_H
#define ECMAVM16_JSSTR_H

#include "jsprvtd.h"

struct JSString {
    uint16 length;
    uint16 flags;     /* JSSTRING_ATOMIZED, _BUFFERED, _CONCATENATED */
    jschar *chars;
};
static_assert(sizeof(JSString) == 8, "a string is one 8-byte collected thing");

/* The string is the key of an atom: a collection that keeps every atom
 * keeps it without marking it, so that such a collection need not walk
 * the atom table.  Cleared when the atom goes. */
#define JSSTRING_ATOMIZED 1
/* The chars are those of a shared buffer (jsstr.cpp's JSStringBuffer). */
#define JSSTRING_BUFFERED 2
/* Made by concatenation into chars of its own: a concatenation with it on
 * the left is growing a string, and its result gets a buffer with room. */
#define JSSTRING_CONCATENATED 4

#define JSSTRING_MAX 65535

/*
 * Attribute word of a code unit:
 *   bits 0-4   type: the general category number (0 unassigned, 1 Lu, 2 Ll,
 *              3 Lt, 4 Lm, 5 Lo, 6 Mn, 7 Me, 8 Mc, 9 Nd, 10 Nl, 11 No,
 *              12 Zs, 13 Zl, 14 Zp, 15 Cc, 16 Cf, 18 Co, 19 Cs, 20 Pd,
 *              21 Ps, 22 Pe, 23 Pc, 24 Po, 25 Sm, 26 Sc, 27 Sk, 28 So)
 *   bits 9-13  digit offset; bits 14-15 numeric kind
 *   bits 16-18 identifier class (4 white space, 5 "_", 6 "$", 7 start)
 *   bit 19     title case, or a title-case form other than its upper case
 *   bit 20     has upper case: c - offset;  bit 21 has lower case: c + offset
 *   bits 22-31 signed 10-bit case offset
 */
JS_FRIEND_DATA(const uint8) js_CharBlockIndex[1024];
JS_FRIEND_DATA(const uint8) js_CharBlocks[][64];
JS_FRIEND_DATA(const uint32) js_CharAttributes[];

#define JS_CCODE(c) \
    (js_CharAttributes[js_CharBlocks[js_CharBlockIndex[(jschar)(c) >> 6]][(c) & 63]])
#define JS_CTYPE(c) (JS_CCODE(c) & 0x1F)
#define JS_CIDCLASS(c) ((JS_CCODE(c) >> 16) & 7)
#define JS_CCASEOFFSET(c) ((int32)JS_CCODE(c) >> 22)

#define JS_CTYPE_UPPERCASE 1
#define JS_CTYPE_LOWERCASE 2
#define JS_CTYPE_DIGIT 9
#define JS_CID_SPACE 4

#define JS_ISSPACE(c) (JS_CIDCLASS(c) == JS_CID_SPACE)
#define JS_ISDIGIT(c) (JS_CTYPE(c) == JS_CTYPE_DIGIT)
/* Word characters of regular expressions: letters, digits and "_". */
#define JS_ISWORD(c) (((1u << JS_CTYPE(c)) & 0x23Eu) != 0 || (c) == '_')

JS_FRIEND_API(jschar) js_ToUpper(jschar c);
JS_FRIEND_API(jschar) js_ToLower(jschar c);

/* String making; null after the failure was reported.  js_NewString takes
 * the chars only on success. */
JS_FRIEND_API(JSString *) js_NewString(JSContext *cx, jschar *chars, size_t length,
                                       uintn gcflag);
JS_FRIEND_API(JSString *) js_NewStringCopyN(JSContext *cx, const jschar *s, size_t n,
                                            uintn gcflag);
JS_FRIEND_API(JSString *) js_NewStringCopyZ(JSContext *cx, const jschar *s, uintn gcflag);
/* A string of the n units at s, unlocked: for a short piece (1 to
 * JS_PIECE_MAX units) the one made by this since the last collection when
 * it holds the same units (then the newborn string again, rooted as long as
 * a new one would be), else a new one; null after a report.  Only strings
 * that no maker locks may be shared so. */
JSString *js_NewPieceStringCopy(JSContext *cx, const jschar *s, size_t n);
void js_StringFinalizer(JSContext *cx, JSString *str);
/* left + right (both rooted by the caller); null after a reported failure. */
JS_FRIEND_API(JSString *) js_ConcatStrings(JSContext *cx, JSString *left, JSString *right);
/* The string's chars with a 0 after its length: a string whose shared
 * buffer a longer one has extended gets a buffer of its own, while the
 * old units stay readable as long as the string lives.  Null when that
 * buffer could not be had (reported when cx is not null). */
JS_FRIEND_API(jschar *) js_GetStringCharsZ(JSContext *cx, JSString *str);
/* The runtime's locked empty string, made on first use. */
JS_FRIEND_API(JSString *) js_GetEmptyString(JSContext *cx);

JS_FRIEND_API(JSString *) js_ValueToString(JSContext *cx, jsval v);
JS_FRIEND_API(JSString *) js_ValueToSource(JSContext *cx, jsval v);

JS_FRIEND_API(uint32) js_HashString(const JSString *str);
JS_FRIEND_API(int32) js_CompareStrings(const JSString *str1, const JSString *str2);

/* The value of a hexadecimal digit, or -1 for any other unit (and for
 * the scanner's end of input). */
static inline intn js_HexDigitValue(int32 c)
{
    if (c >= '0' && c <= '9')
        return (intn)(c - '0');
    if (c >= 'a' && c <= 'f')
        return (intn)(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return (intn)(c - 'A' + 10);
    return -1;
}

JS_FRIEND_API(size_t) js_strlen(const jschar *s);
/* The string's units before its first 0, or its length: the text of the
 * older readers that stopped at a 0. */
JS_FRIEND_API(size_t) js_StringLengthToZero(const JSString *str);
JS_FRIEND_API(jschar *) js_strchr(const jschar *s, jschar c);
JS_FRIEND_API(const jschar *) js_SkipWhiteSpace(const jschar *s);
JS_FRIEND_API(jschar *) js_strncpy(jschar *t, const jschar *s, size_t n);
/* The widened (or narrowed) copy of a text of any length, zero-ended in a
 * new block; the string length limit is the string makers' to check. */
JS_FRIEND_API(jschar *) js_BytesToChars(JSContext *cx, const char *bytes, size_t length);
JS_FRIEND_API(char *) js_CharsToBytes(JSContext *cx, const jschar *chars, size_t length);

JSBool js_InitStringCache(void);
void js_FinishStringCache(void);
JSBool js_SetStringBytes(JSString *str, char *bytes, uint16 length);
JS_FRIEND_API(char *) js_GetStringBytes(JSString *str);

#endif
