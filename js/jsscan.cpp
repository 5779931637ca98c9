/*
 * jsscan.cpp: the token stream: line buffer, pushback, keywords, literals,
 * operators, comments and compile-error reports.
 */
#include "jsscan.h"

#include <string.h>

#include <basert16/prhost.h>
#include <basert16/prprf.h>

#include "jscntxt.h"
#include "jsnum.h"
#include "jsopcode.h"
#include "jsstdinit.h"
#include "jsstr.h"

// Turns a buffer of 16-bit source characters into tokens. Characters flow from userbuf through
// scan_fill_line into the line buffer, then out through scan_getchar, which serves pushed-back
// ones first; js_GetToken skips white space, notes the position and lets scan_token pick a scanner
// by the first character. Token text gathers in tokenbuf, which each identifier, number, string or
// regular expression starts afresh. lineno steps down again when a line end is pushed back, so
// scanners return a line end before they report. One token can be pushed back, and after a
// TokError js_GetToken answers nothing else.
#define JS_EOF (-1)   /* the end-of-input character, outside the 16-bit range */

// Built from jskeyword.tbl, one row for each JS_KEYWORD line. A row's position is what
// js_InitScanner stores in the atom's kwindex, and the null name in the last row ends the loops
// over the table.
const JSKeyword js_keywords[] = {
#define JS_KEYWORD(name, tokentype, op, version) {#name, tokentype, op, version},
#include "jskeyword.tbl"
#undef JS_KEYWORD
    {NULL, TokEof, 0, 0},
};

/* Keywords: every atom records its row; whether the row is a keyword is
 * decided per compile by the compiling context's version. */

JSBool js_InitScanner(JSContext *cx)
{
    for (uintn row = 0; js_keywords[row].name; row++) {
        const char *name = js_keywords[row].name;
        JSAtom *atom = js_Atomize(cx, name, (uint16)strlen(name), ATOM_PINNED);
        if (!atom)
            return JS_FALSE;
        atom->kwindex = (uint8)row;
    }
    return JS_TRUE;
}

void js_MapKeywords(void (*mapfun)(const char *))
{
    for (const JSKeyword *kw = js_keywords; kw->name; kw++)
        mapfun(kw->name);
}

/* The keyword row of an atom under cx's version, or null: a row with a
 * version is a keyword from that version on, and in the default and the
 * newest versions. */
static const JSKeyword *scan_keyword(JSContext *cx, JSAtom *atom)
{
    // Rows from 128 up are taken as no keyword, so the table has to stay within 128 rows for each
    // of its names to be found.
    if (atom->kwindex >= 128)
        return NULL;
    const JSKeyword *kw = &js_keywords[atom->kwindex];
    JSVersion v = cx->version;
    if (v != JSVERSION_DEFAULT && v < JSVERSION_1_3 && v < kw->version)
        return NULL;
    return kw;
}

/* Streams. */

JSTokenStream *js_NewBufferTokenStream(JSContext *cx, const jschar *base, size_t length)
{
    JSTokenStream *ts =
        (JSTokenStream *)PR_ARENA_ALLOCATE(&cx->tempPool, sizeof(JSTokenStream));
    if (!ts) {
        JS_ReportOutOfMemory(cx);
        return NULL;
    }
    // The zeros count: no pushed-back characters, an empty token buffer that scan_addchar
    // allocates on first use, and linelen 0, which puts the first line at column 0.
    memset(ts, 0, sizeof *ts);
    ts->lineno = 1;
    ts->linebuf.base = ts->linebuf.limit = ts->linebuf.ptr = ts->linestorage;
    // The source is not copied, so base must stay valid as long as the stream is read. The casts
    // only fit the buffer's type: the scanner never writes these characters.
    ts->userbuf.base = (jschar *)base;
    ts->userbuf.limit = (jschar *)base + length;
    ts->userbuf.ptr = (jschar *)base;
    return ts;
}

JSTokenStream *js_NewTokenStream(JSContext *cx, const jschar *base, size_t length,
                                 const char *filename, uintn lineno, JSPrincipals *principals)
{
    JSTokenStream *ts = js_NewBufferTokenStream(cx, base, length);
    if (!ts)
        return NULL;
    ts->filename = filename;
    ts->lineno = lineno;
    if (principals) {
        principals->refcount++;
        ts->principals = principals;
    }
    return ts;
}

JSBool js_CloseTokenStream(JSContext *cx, JSTokenStream *ts)
{
    JS_free(cx, ts->tokenbuf.base);
    ts->tokenbuf.base = ts->tokenbuf.ptr = ts->tokenbuf.limit = NULL;
    JSPrincipals *principals = ts->principals;
    // Clearing the field first means that a second close drops no second reference. The stream
    // itself is arena memory and is not freed here.
    ts->principals = NULL;
    if (principals && --principals->refcount == 0 && principals->destroy)
        principals->destroy(cx, principals);
    return JS_TRUE;
}

/* Characters. */

/*
 * Copies the next physical line (or its next 255 characters) into the line
 * buffer.  A CR LF pair counts as one line end even when the 255-character
 * cut falls between its two characters: the LF is taken with the CR, so a
 * long line never adds a line that is not there.
 */
static JSBool scan_fill_line(JSTokenStream *ts)
{
    const jschar *src = ts->userbuf.ptr, *end = ts->userbuf.limit;
    if (src == end)
        return JS_FALSE;
    size_t n = 0;
    while (src + n < end && n < JS_LINE_LIMIT - 1) {
        jschar c = src[n++];
        if (c == '\n')
            break;
        if (c == '\r') {
            // Taking the LF here may bring n to JS_LINE_LIMIT, one over the loop's bound. kept
            // then leaves out the CR, so at most JS_LINE_LIMIT - 1 characters are stored before
            // the final 0.
            if (src + n < end && src[n] == '\n')
                n++;
            break;
        }
    }
    size_t kept = n;
    // For "ab" CR LF, n is 4 and kept 3: two characters are copied, then come the LF and the 0,
    // while userbuf advances by 4. A CR alone is stored as LF, so the rest of the scanner meets
    // one kind of line end.
    if (src[n - 1] == '\n' && n >= 2 && src[n - 2] == '\r')
        kept--;
    memcpy(ts->linestorage, src, (kept - 1) * sizeof(jschar));
    jschar last = src[n - 1];
    ts->linestorage[kept - 1] = last == '\r' ? '\n' : last;
    ts->linestorage[kept] = 0;
    ts->userbuf.ptr += n;

    // This needs the flag and linelen of the piece before, so it runs before both are updated. A
    // 300-character line comes in two pieces, the first at linepos 0 and the second at 0 + 255 =
    // 255, which keeps columns relative to the whole line.
    ts->linepos = (ts->flags & TSF_NLFLAG) ? 0 : ts->linepos + ts->linelen;
    if (ts->linestorage[kept - 1] == '\n')
        ts->flags |= TSF_NLFLAG;
    else
        ts->flags &= ~TSF_NLFLAG;
    ts->linelen = (uint32)n;
    ts->linebuf.limit = ts->linestorage + kept;
    ts->linebuf.ptr = ts->linestorage;
    return JS_TRUE;
}

static int32 scan_getchar(JSTokenStream *ts)
{
    int32 c;
    if (ts->ungetpos != 0) {
        c = ts->ungetbuf[--ts->ungetpos];
    } else {
        if (ts->linebuf.ptr == ts->linebuf.limit && !scan_fill_line(ts)) {
            ts->flags |= TSF_EOF;
            return JS_EOF;
        }
        c = *ts->linebuf.ptr++;
    }
    if (c == '\n')
        ts->lineno++;
    return c;
}

static void scan_ungetchar(JSTokenStream *ts, int32 c)
{
    // The end of input is not stored: the next read finds it again, so callers may push back
    // whatever scan_getchar gave them.
    if (c == JS_EOF)
        return;
    if (c == '\n')
        ts->lineno--;
    ts->ungetbuf[ts->ungetpos++] = (jschar)c;
}

static int32 scan_peekchar(JSTokenStream *ts)
{
    int32 c = scan_getchar(ts);
    scan_ungetchar(ts, c);
    return c;
}

/* Reads up to n (at most the pushback depth) characters into cp and pushes
 * them all back; true when n were there. */
static JSBool scan_peekchars(JSTokenStream *ts, intn n, jschar *cp)
{
    intn i;
    int32 c = 0;
    for (i = 0; i < n; i++) {
        c = scan_getchar(ts);
        if (c == JS_EOF)
            break;
        cp[i] = (jschar)c;
    }
    // The last one read goes back first, so that they come out again in source order. At an early
    // end i is the number read, and the end itself is not in cp.
    for (intn j = i - 1; j >= 0; j--)
        scan_ungetchar(ts, cp[j]);
    return i == n;
}

static void scan_skipchars(JSTokenStream *ts, intn n)
{
    while (n-- > 0)
        scan_getchar(ts);
}

static JSBool scan_matchchar(JSTokenStream *ts, int32 expect)
{
    int32 c = scan_getchar(ts);
    if (c == expect)
        return JS_TRUE;
    scan_ungetchar(ts, c);
    return JS_FALSE;
}

/* The token buffer: a block of the engine's heap that doubles as a literal
 * grows, so a string literal of the longest string's length fits (the
 * runtime's arenas stop short of it); js_CloseTokenStream frees it. */

#define TOKENBUF_FIRST 64   /* characters of the first block */

static JSBool scan_addchar(JSContext *cx, JSTokenStream *ts, jschar c)
{
    JSCharBuffer *tb = &ts->tokenbuf;
    if (tb->ptr == tb->limit) {
        size_t length = (size_t)(tb->limit - tb->base);
        size_t room = length ? 2 * length : TOKENBUF_FIRST;
        jschar *p = (jschar *)js_realloc(cx, tb->base, room * sizeof(jschar));
        if (!p)
            return JS_FALSE;
        tb->base = p;
        tb->limit = p + room;
        tb->ptr = p + length;
    }
    *tb->ptr++ = c;
    return JS_TRUE;
}

/* Ends the token text with a 0 (not counted in its length). */
static JSBool scan_finishtext(JSContext *cx, JSTokenStream *ts)
{
    if (!scan_addchar(cx, ts, 0))
        return JS_FALSE;
    ts->tokenbuf.ptr--;
    return JS_TRUE;
}

static JSAtom *scan_atomize_text(JSContext *cx, JSTokenStream *ts)
{
    size_t length = (size_t)(ts->tokenbuf.ptr - ts->tokenbuf.base);
    // Tested before the cast to uint16, which would otherwise cut a longer text to its low 16
    // bits.
    if (length > JSSTRING_MAX) {
        JS_ReportOutOfMemory(cx);
        return NULL;
    }
    return js_AtomizeChars(cx, ts->tokenbuf.base, (uint16)length, 0);
}

/* Reports. */

void js_ReportCompileError(JSContext *cx, JSTokenStream *ts, const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    char *message = PR_vsmprintf(format, ap);
    va_end(ap);
    if (!message) {
        JS_ReportOutOfMemory(cx);
        return;
    }
    if (cx->errorReporter) {
        JSErrorReport report;
        memset(&report, 0, sizeof report);
        report.filename = ts->filename;
        report.lineno = ts->lineno;
        jschar *base = ts->linebuf.base;
        size_t length = (size_t)(ts->linebuf.limit - base);
        if (length && base[length - 1] == '\n')
            length--;
        JSString *line = js_NewStringCopyN(cx, base, length, 0);
        if (line) {
            report.linebuf = JS_GetStringBytes(line);
            // tokenptr takes the token's offset in the line buffer over to the byte copy; it stays
            // null when the token lies outside the line's length.
            if (ts->token.ptr >= base && ts->token.ptr <= base + length)
                report.tokenptr = report.linebuf + (ts->token.ptr - base);
        }
        // These point into the stream's own line buffer, which the next fill overwrites, and
        // message is freed after the call, so a reporter has to copy what it keeps.
        report.uclinebuf = base;
        report.uctokenptr = ts->token.ptr;
        cx->errorReporter(cx, message, &report);
    }
    rt_free(message);
}

/* Tokens. */

static inline JSBool scan_is_ident_start(int32 c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
}

static inline JSBool scan_is_ident_part(int32 c)
{
    return scan_is_ident_start(c) || (c >= '0' && c <= '9');
}

static inline JSBool scan_is_digit(int32 c)
{
    return c >= '0' && c <= '9';
}

static inline JSBool scan_is_letter(int32 c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

/* The line-buffer column just past what has been consumed, counting
 * pushed-back characters as unread. */
static uint16 scan_column(JSTokenStream *ts)
{
    // With linepos 255, ptr ten characters past base and one pushed back, the column is 9 + 255 =
    // 264. Peeking can refill the line buffer while characters of the piece before are still
    // pushed back; p would then fall before base, so it is held there.
    jschar *p = ts->linebuf.ptr - ts->ungetpos;
    if (p < ts->linebuf.base)
        p = ts->linebuf.base;
    return (uint16)((p - ts->linebuf.base) + ts->linepos);
}

static JSTokenType scan_identifier(JSContext *cx, JSTokenStream *ts, int32 c)
{
    ts->tokenbuf.ptr = ts->tokenbuf.base;
    do {
        if (!scan_addchar(cx, ts, (jschar)c))
            return TokError;
        c = scan_getchar(ts);
    } while (scan_is_ident_part(c));
    scan_ungetchar(ts, c);
    JSAtom *atom = scan_atomize_text(cx, ts);
    if (!atom)
        return TokError;
    const JSKeyword *kw = scan_keyword(cx, atom);
    ts->token.u.s.atom = atom;
    if (kw) {
        ts->token.u.s.op = (uint16)kw->op;
        return (JSTokenType)kw->tokentype;
    }
    ts->token.u.s.op = JSOP_NAME;
    return TokName;
}

static JSTokenType scan_number(JSContext *cx, JSTokenStream *ts, int32 c)
{
    intn radix = 10;
    ts->tokenbuf.ptr = ts->tokenbuf.base;
    if (c == '0') {
        if (!scan_addchar(cx, ts, (jschar)c))
            return TokError;
        c = scan_getchar(ts);
        // JS_EOF is tested first because the cast to jschar would turn -1 into the character
        // 65535.
        if (c != JS_EOF && js_ToLower((jschar)c) == 'x') {
            if (!scan_addchar(cx, ts, (jschar)c))
                return TokError;
            c = scan_getchar(ts);
            radix = 16;
        } else if (c >= '0' && c < '8') {
            // Only a 0 followed by 0 to 7 makes an octal number: 017 is read with radix 8 as 15,
            // while 08 stays decimal.
            radix = 8;
        }
    }
    while (js_HexDigitValue(c) >= 0) {
        // js_HexDigitValue takes a to f as digits as well, so below radix 16 a letter has to end
        // the run. In 1e5 this leaves the e for the exponent test below.
        if (radix < 16 && (scan_is_letter(c) || (radix == 8 && c >= '8')))
            break;
        if (!scan_addchar(cx, ts, (jschar)c))
            return TokError;
        c = scan_getchar(ts);
    }
    if (radix == 10) {
        if (c == '.') {
            do {
                if (!scan_addchar(cx, ts, (jschar)c))
                    return TokError;
                c = scan_getchar(ts);
            } while (scan_is_digit(c));
        }
        if (c != JS_EOF && js_ToLower((jschar)c) == 'e') {
            if (!scan_addchar(cx, ts, (jschar)c))
                return TokError;
            c = scan_getchar(ts);
            if (c == '+' || c == '-') {
                if (!scan_addchar(cx, ts, (jschar)c))
                    return TokError;
                c = scan_getchar(ts);
            }
            if (!scan_is_digit(c)) {
                scan_ungetchar(ts, c);
                js_ReportCompileError(cx, ts, "missing exponent");
                return TokError;
            }
            do {
                if (!scan_addchar(cx, ts, (jschar)c))
                    return TokError;
                c = scan_getchar(ts);
            } while (scan_is_digit(c));
        }
    }
    scan_ungetchar(ts, c);
    if (!scan_finishtext(cx, ts))
        return TokError;
    const jschar *endptr;
    jsdouble dval;
    JSBool ok = radix == 10 ? js_strtod(cx, ts->tokenbuf.base, &endptr, &dval)
                            : js_ParseInteger(cx, ts->tokenbuf.base, &endptr, radix, &dval);
    if (!ok) {
        js_ReportCompileError(cx, ts, "out of memory");
        return TokError;
    }
    ts->token.u.dval = dval;
    return TokNumber;
}

/* Reads exactly n hexadecimal digits when they are all there; otherwise
 * reads nothing and answers -1. */
static int32 scan_hex_escape(JSTokenStream *ts, intn n)
{
    jschar cp[JS_UNGET_LIMIT];
    // All n are looked at before any is taken, so a failed escape leaves them to be read as plain
    // text: \x4g gives x, 4 and g. n must not exceed JS_UNGET_LIMIT, the size of cp; scan_escape
    // passes 2 or 4.
    if (!scan_peekchars(ts, n, cp))
        return -1;
    int32 value = 0;
    for (intn i = 0; i < n; i++) {
        intn d = js_HexDigitValue(cp[i]);
        if (d < 0)
            return -1;
        value = value * 16 + d;
    }
    scan_skipchars(ts, n);
    return value;
}

static int32 scan_escape(JSTokenStream *ts, int32 c)
{
    // c is the character after the backslash, not the end of input. One with no meaning of its own
    // stands for itself; that includes a quote, and a line end, which becomes part of the string
    // and lets the literal go on to the next line.
    switch (c) {
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case 'v': return '\v';
    case 'x':
    case 'u': {
        int32 value = scan_hex_escape(ts, c == 'x' ? 2 : 4);
        return value >= 0 ? value : c;
    }
    default:
        break;
    }
    if (c >= '0' && c <= '7') {
        int32 value = c - '0';
        c = scan_peekchar(ts);
        if (c >= '0' && c <= '7') {
            scan_getchar(ts);
            value = value * 8 + (c - '0');
            c = scan_peekchar(ts);
            // A third digit is taken only while the value stays within 255: \101 goes 1, 8, 65,
            // while \400 stops at 4 * 8 + 0 = 32 and leaves the last 0 as a character of its own.
            if (c >= '0' && c <= '7' && value * 8 + (c - '0') <= 255) {
                scan_getchar(ts);
                value = value * 8 + (c - '0');
            }
        }
        return value;
    }
    return c;
}

static JSTokenType scan_string(JSContext *cx, JSTokenStream *ts, int32 quote)
{
    ts->tokenbuf.ptr = ts->tokenbuf.base;
    for (;;) {
        int32 c = scan_getchar(ts);
        if (c == quote)
            break;
        if (c == '\n' || c == JS_EOF) {
            scan_ungetchar(ts, c);
            js_ReportCompileError(cx, ts, "unterminated string literal");
            return TokError;
        }
        if (c == '\\') {
            c = scan_getchar(ts);
            if (c == JS_EOF) {
                js_ReportCompileError(cx, ts, "unterminated string literal");
                return TokError;
            }
            // The result is not compared with quote, so an escaped quote does not end the literal.
            c = scan_escape(ts, c);
        }
        if (!scan_addchar(cx, ts, (jschar)c))
            return TokError;
    }
    JSAtom *atom = scan_atomize_text(cx, ts);
    if (!atom)
        return TokError;
    ts->token.u.s.op = JSOP_STRING;
    ts->token.u.s.atom = atom;
    return TokString;
}

static JSTokenType scan_regexp(JSContext *cx, JSTokenStream *ts)
{
    ts->tokenbuf.ptr = ts->tokenbuf.base;
    for (;;) {
        int32 c = scan_getchar(ts);
        if (c == '\n' || c == JS_EOF) {
            scan_ungetchar(ts, c);
            js_ReportCompileError(cx, ts, "unterminated regular expression literal");
            return TokError;
        }
        if (c == '/')
            break;
        if (c == '\\') {
            // The backslash stays in the text with the character after it, unlike in scan_string:
            // the expression's own syntax needs the escape, and a slash taken this way does not
            // end the body.
            if (!scan_addchar(cx, ts, (jschar)c))
                return TokError;
            c = scan_getchar(ts);
            if (c == '\n' || c == JS_EOF) {
                scan_ungetchar(ts, c);
                js_ReportCompileError(cx, ts, "unterminated regular expression literal");
                return TokError;
            }
        }
        if (!scan_addchar(cx, ts, (jschar)c))
            return TokError;
    }
    uintn flags = 0;
    for (;;) {
        int32 c = scan_getchar(ts);
        if (c == 'g') {
            flags |= JSREG_GLOB;
        } else if (c == 'i') {
            flags |= JSREG_FOLD;
        } else {
            if (scan_is_letter(c)) {
                // Moves the token's place to the bad letter, so that the report points there and
                // not at the opening slash.
                ts->token.ptr = ts->linebuf.ptr - 1;
                js_ReportCompileError(cx, ts, "invalid flag after regular expression");
                return TokError;
            }
            scan_ungetchar(ts, c);
            break;
        }
    }
    size_t length = (size_t)(ts->tokenbuf.ptr - ts->tokenbuf.base);
    JSObject *obj = js_NewRegExpObject(cx, ts->tokenbuf.base, length, flags);
    if (!obj)
        return TokError;
    JSAtom *atom = js_AtomizeObjectKey(cx, obj, 0);
    if (!atom)
        return TokError;
    ts->token.u.s.op = JSOP_OBJECT;
    ts->token.u.s.atom = atom;
    return TokObject;
}

/* Skips to the end of the line (the LF stays unread). */
static void scan_skip_line(JSTokenStream *ts)
{
    int32 c;
    while ((c = scan_getchar(ts)) != '\n' && c != JS_EOF)
        continue;
    scan_ungetchar(ts, c);
}

/* After "/" "*": skips the block comment; false at its unterminated end. */
static JSBool scan_skip_block_comment(JSContext *cx, JSTokenStream *ts)
{
    for (;;) {
        int32 c = scan_getchar(ts);
        if (c == JS_EOF) {
            js_ReportCompileError(cx, ts, "unterminated comment");
            return JS_FALSE;
        }
        // When no slash follows, scan_matchchar puts the character back, so of two stars before a
        // slash the second is read again as c and closes the comment. Line ends in here are
        // counted by scan_getchar but give no TokEol.
        if (c == '*' && scan_matchchar(ts, '/'))
            return JS_TRUE;
        if (c == '/' && scan_matchchar(ts, '*')) {
            // Slash, star, slash inside a comment closes it with the last two characters.
            // Otherwise the report does not stop the scan, which runs on to the closing mark.
            if (scan_matchchar(ts, '/'))
                return JS_TRUE;
            js_ReportCompileError(cx, ts, "nested comment");
        }
    }
}

/* An operator that may be followed by "=" to make a compound assignment. */
static JSTokenType scan_assignable(JSTokenStream *ts, JSOp op, JSTokenType plain)
{
    // The opcode is the same in both forms; only the token type tells a compound assignment from
    // the plain operator.
    ts->token.u.s.op = (uint16)op;
    return scan_matchchar(ts, '=') ? TokAssign : plain;
}

/* = and ! with one or two = after them: the strict comparison, or the
 * loose one the context's version chooses; alone, the plain token. */
static JSTokenType scan_equality(JSTokenStream *ts, JSOp strict, uint16 loose, JSOp plainOp,
                                 JSTokenType plain)
{
    if (scan_matchchar(ts, '=')) {
        ts->token.u.s.op = scan_matchchar(ts, '=') ? (uint16)strict : loose;
        return TokEqop;
    }
    ts->token.u.s.op = (uint16)plainOp;
    return plain;
}

/* A bitwise operator carries its opcode only as a compound assignment
 * (the parser gives the binary forms theirs). */
static JSTokenType scan_bitwise(JSTokenStream *ts, JSOp op, JSTokenType plain)
{
    // The op stays 0 in the plain form, as js_GetToken set it.
    if (!scan_matchchar(ts, '='))
        return plain;
    ts->token.u.s.op = (uint16)op;
    return TokAssign;
}

static JSTokenType scan_sharp(JSContext *cx, JSTokenStream *ts)
{
    int32 c = scan_getchar(ts);
    if (!scan_is_digit(c)) {
        scan_ungetchar(ts, c);
        js_ReportCompileError(cx, ts, "illegal character");
        return TokError;
    }
    uint32 n = 0;
    do {
        n = n * 10 + (uint32)(c - '0');
        // Testing at each digit also keeps n from overflowing: it is at most 65535 before a step,
        // so a step gives at most 655359.
        if (n >= 65536) {
            js_ReportCompileError(cx, ts, "overlarge sharp variable number");
            return TokError;
        }
        c = scan_getchar(ts);
    } while (scan_is_digit(c));
    ts->token.u.dval = (jsdouble)n;
    // #1= gives TokDefsharp and #1# gives TokUsesharp, both with 1 in dval.
    if (c == '=')
        return TokDefsharp;
    if (c == '#')
        return TokUsesharp;
    js_ReportCompileError(cx, ts, "illegal character");
    return TokError;
}

/* Scans one token after white space; TokError after a report.  A comment
 * answers TokEof with *again set: scanning starts over. */
static JSTokenType scan_token(JSContext *cx, JSTokenStream *ts, int32 c, JSBool *again)
{
    jschar cp[JS_UNGET_LIMIT];
    switch (c) {
    case '\n': return TokEol;
    case ';': return TokSemi;
    case '[': return TokLb;
    case ']': return TokRb;
    case '{': return TokLc;
    case '}': return TokRc;
    case '(': return TokLp;
    case ')': return TokRp;
    case ',': return TokComma;
    case '?': return TokHook;
    case ':': return TokColon;
    case '.':
        if (scan_is_digit(scan_peekchar(ts)))
            return scan_number(cx, ts, c);
        return TokDot;
    case '#': return scan_sharp(cx, ts);
    case '~':
        ts->token.u.s.op = JSOP_BITNOT;
        return TokUnaryop;
    case '!': return scan_equality(ts, JSOP_NEW_NE, cx->jsop_ne, JSOP_NOT, TokUnaryop);
    case '=': return scan_equality(ts, JSOP_NEW_EQ, cx->jsop_eq, JSOP_NOP, TokAssign);
    case '<':
        // An opening HTML comment mark skips the rest of the line. The three characters are only
        // peeked at, so a<!b still gives a relational operator and then a not.
        if (scan_peekchars(ts, 3, cp) && cp[0] == '!' && cp[1] == '-' && cp[2] == '-') {
            scan_skip_line(ts);
            *again = JS_TRUE;
            return TokEof;
        }
        if (scan_matchchar(ts, '<'))
            return scan_assignable(ts, JSOP_LSH, TokShop);
        ts->token.u.s.op = scan_matchchar(ts, '=') ? JSOP_LE : JSOP_LT;
        return TokRelop;
    case '>':
        // The third > is matched while the arguments are evaluated, before scan_assignable looks
        // for =, so >>>= comes out as TokAssign with JSOP_URSH.
        if (scan_matchchar(ts, '>'))
            return scan_assignable(ts, scan_matchchar(ts, '>') ? JSOP_URSH : JSOP_RSH, TokShop);
        ts->token.u.s.op = scan_matchchar(ts, '=') ? JSOP_GE : JSOP_GT;
        return TokRelop;
    case '+':
    case '-':
        if (scan_matchchar(ts, '=')) {
            ts->token.u.s.op = c == '+' ? JSOP_ADD : JSOP_SUB;
            return TokAssign;
        }
        if (scan_matchchar(ts, c))
            return c == '+' ? TokInc : TokDec;
        ts->token.u.s.op = c == '+' ? JSOP_POS : JSOP_NEG;
        return c == '+' ? TokPlus : TokMinus;
    case '*': return scan_assignable(ts, JSOP_MUL, TokStar);
    case '%': return scan_assignable(ts, JSOP_MOD, TokDivop);
    case '/':
        if (scan_matchchar(ts, '/')) {
            scan_skip_line(ts);
            *again = JS_TRUE;
            return TokEof;
        }
        if (scan_matchchar(ts, '*')) {
            if (!scan_skip_block_comment(cx, ts))
                return TokError;
            *again = JS_TRUE;
            return TokEof;
        }
        // A slash divides or opens a regular expression depending on what the grammar expects,
        // which the caller tells by TSF_REGEXP. Comments are tested first, so the body of a
        // regular expression is not empty here.
        if (ts->flags & TSF_REGEXP)
            return scan_regexp(cx, ts);
        return scan_assignable(ts, JSOP_DIV, TokDivop);
    case '&':
        if (scan_matchchar(ts, '&'))
            return TokAnd;
        return scan_bitwise(ts, JSOP_BITAND, TokBitand);
    case '|':
        if (scan_matchchar(ts, '|'))
            return TokOr;
        return scan_bitwise(ts, JSOP_BITOR, TokBitor);
    case '^': return scan_bitwise(ts, JSOP_BITXOR, TokBitxor);
    case '"':
    case '\'':
        return scan_string(cx, ts, c);
    default:
        break;
    }
    if (scan_is_ident_start(c))
        return scan_identifier(cx, ts, c);
    if (scan_is_digit(c))
        return scan_number(cx, ts, c);
    js_ReportCompileError(cx, ts, "illegal character");
    return TokError;
}

JSTokenType js_GetToken(JSContext *cx, JSTokenStream *ts)
{
    if (ts->flags & TSF_ERROR)
        return TokError;
    // TokEof doubles as the mark of an empty pushback. Pushing back a real TokEof therefore holds
    // nothing, and the next call scans again and meets the end of input again.
    if (ts->pushback.type != TokEof) {
        ts->token = ts->pushback;
        ts->pushback.type = TokEof;
        return ts->token.type;
    }
    JSTokenType tt;
    for (;;) {
        int32 c;
        do {
            c = scan_getchar(ts);
            if (c == '\n' && (ts->flags & TSF_NEWLINES))
                break;
        } while (c != JS_EOF && JS_ISSPACE(c));

        JSToken *tp = &ts->token;
        // c is already consumed, hence the 1. At the end of an empty source nothing was consumed
        // and start falls before the buffer, which the next line corrects to its base.
        jschar *start = ts->linebuf.ptr - 1 - ts->ungetpos;
        tp->ptr = start < ts->linebuf.base ? ts->linebuf.base : start;
        tp->pos.begin.index = (uint16)((tp->ptr - ts->linebuf.base) + ts->linepos);
        tp->pos.begin.lineno = tp->pos.end.lineno = ts->lineno;
        // Cleared for each token, since scan_token sets no opcode for many of them.
        tp->u.s.op = 0;
        tp->u.s.atom = NULL;
        if (c == JS_EOF) {
            tt = TokEof;
        } else {
            JSBool again = JS_FALSE;
            tt = scan_token(cx, ts, c, &again);
            if (again)
                continue;
        }
        break;
    }
    JSToken *tp = &ts->token;
    tp->type = tt;
    tp->pos.end.index = scan_column(ts);
    // A string can span lines through a backslash before a line end, so its end line is read again
    // after scanning.
    if (tt == TokString)
        tp->pos.end.lineno = ts->lineno;
    if (tt == TokError)
        ts->flags |= TSF_ERROR;
    return tt;
}

void js_UngetToken(JSTokenStream *ts)
{
    if (ts->flags & TSF_ERROR)
        return;
    ts->pushback = ts->token;
}

JSTokenType js_PeekToken(JSContext *cx, JSTokenStream *ts)
{
    if (ts->pushback.type != TokEof)
        return ts->pushback.type;
    // This reads into ts->token, so a caller that still needs the current token's position or atom
    // has to copy it before peeking.
    JSTokenType tt = js_GetToken(cx, ts);
    js_UngetToken(ts);
    return tt;
}

JSTokenType js_PeekTokenSameLine(JSContext *cx, JSTokenStream *ts)
{
    // A flag the caller had set is left alone. With a token already pushed back, js_PeekToken
    // answers that one whatever line it is on.
    JSBool set = !(ts->flags & TSF_NEWLINES);
    if (set)
        ts->flags |= TSF_NEWLINES;
    JSTokenType tt = js_PeekToken(cx, ts);
    if (set) {
        ts->flags &= ~TSF_NEWLINES;
        // The caller has not asked for line ends, so the TokEol must not come out of the next
        // js_GetToken. Dropping it leaves the line end consumed: a second call looks at the line
        // after it.
        if (tt == TokEol)
            ts->pushback.type = TokEof;
    }
    return tt;
}

JSBool js_MatchToken(JSContext *cx, JSTokenStream *ts, JSTokenType tt)
{
    if (js_GetToken(cx, ts) == tt)
        return JS_TRUE;
    // On a mismatch the token is kept for the next call; after an error nothing is pushed back,
    // and js_GetToken goes on answering TokError.
    js_UngetToken(ts);
    return JS_FALSE;
}
