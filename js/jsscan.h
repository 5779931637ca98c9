/*
 * jsscan.h: the scanner, which turns script text into tokens.
 *
 * A token stream reads its source (16-bit characters the caller keeps
 * alive) one physical line at a time into a fixed line buffer of at most
 * 255 characters, CR LF and lone CR folded into LF.  It keeps a stack of
 * up to four pushed-back characters and one pushed-back token.  Literals
 * and names are built in a token buffer and interned as atoms; keywords are
 * recognised by the keyword index their atoms carry, filtered by the
 * compiling context's language version.  Once a scan fails (TSF_ERROR)
 * the stream yields only TokError.  All stream memory comes from the
 * context's "temp" pool and goes back when the caller releases it.
 */
#ifndef ECMAVM16_JSSCAN_H
#define ECMAVM16_JSSCAN_H

#include <stdarg.h>

#include "jsatom.h"

/* Token kinds; also the kinds of parse nodes. */
enum JSTokenType : int16 {
    TokError = -1,      /* scanning failed */
    TokEof = 0,         /* end of input; as a pushback kind: none pending */
    TokEol = 1,         /* newline, only while newlines are significant */
    TokSemi = 2,
    TokLb = 3,
    TokRb = 4,          /* also the node of an array initialiser */
    TokLc = 5,
    TokRc = 6,          /* also the node of an object initialiser */
    TokLp = 7,
    TokRp = 8,          /* also the node of a parenthesised expression */
    TokComma = 9,
    TokAssign = 10,     /* = and the compound assignments */
    TokHook = 11,
    TokColon = 12,
    TokOr = 13,
    TokAnd = 14,
    TokBitor = 15,
    TokBitxor = 16,
    TokBitand = 17,
    TokEqop = 18,       /* == != === !== */
    TokRelop = 19,      /* < <= > >= */
    TokShop = 20,       /* << >> >>> */
    TokPlus = 21,
    TokMinus = 22,
    TokStar = 23,
    TokDivop = 24,      /* / % */
    TokUnaryop = 25,    /* ! ~ typeof void */
    TokInc = 26,
    TokDec = 27,
    TokDot = 28,
    TokName = 29,
    TokNumber = 30,
    TokString = 31,
    TokObject = 32,     /* regular-expression literal */
    TokPrimary = 33,    /* true false null this super */
    TokFunction = 34,
    TokExport = 35,
    TokImport = 36,
    TokIf = 37,
    TokElse = 38,
    TokSwitch = 39,
    TokCase = 40,
    TokDefault = 41,
    TokWhile = 42,
    TokDo = 43,
    TokFor = 44,
    TokBreak = 45,
    TokContinue = 46,
    TokIn = 47,
    TokVar = 48,
    TokWith = 49,
    TokReturn = 50,
    TokNew = 51,
    TokDelete = 52,
    TokDefsharp = 53,   /* #n= */
    TokUsesharp = 54,   /* #n# */
    TokReserved = 60    /* reserved word; also the node of a for (;;) head */
};

/* One end of a token: column within its physical source line (from 0)
 * and line number. */
struct JSTokenPtr {
    uint16 index;
    uint16 lineno;
};

struct JSTokenPos {
    JSTokenPtr begin;
    JSTokenPtr end;     /* just past the token */
};

struct JSToken {
    JSTokenType type;
    JSTokenPos pos;
    jschar *ptr;        /* the first character inside the line buffer */
    union {
        struct {
            uint16 op;      /* opcode of names, strings, operators, or 0 */
            JSAtom *atom;   /* names, strings, regular expressions */
        } s;
        jsdouble dval;      /* numbers and sharp-variable numbers */
    } u;
};

struct JSCharBuffer {
    jschar *base;
    jschar *limit;      /* one past the end */
    jschar *ptr;        /* next position */
};

#define JS_LINE_LIMIT 256   /* line storage; a buffered line holds at most 255 */
#define JS_UNGET_LIMIT 4

/* Stream flags. */
#define TSF_ERROR 0x01        /* a scan failed: only TokError from now on */
#define TSF_EOF 0x02          /* the source is exhausted */
#define TSF_NEWLINES 0x04     /* newlines are tokens */
#define TSF_REGEXP 0x08       /* a "/" that begins no comment begins a regexp */
#define TSF_INTERACTIVE 0x10  /* set by callers: the parse stops at a newline */
#define TSF_NLFLAG 0x20       /* the line buffer ends with a newline */

struct JSTokenStream {
    JSToken token;          /* the current token */
    JSToken pushback;       /* a pushed-back token; kind TokEof: none */
    uint16 lineno;          /* current line */
    uint16 ungetpos;        /* pushed-back characters */
    jschar ungetbuf[JS_UNGET_LIMIT];
    uint16 flags;
    uint32 linelen;         /* source characters in the line buffer (a folded
                               CR still counts) */
    uint32 linepos;         /* column of the line buffer's first character in
                               its physical line */
    JSCharBuffer linebuf;   /* base: linestorage; limit: past the last read */
    JSCharBuffer userbuf;   /* the whole source; ptr: first unread character */
    JSCharBuffer tokenbuf;  /* text of the literal or name being scanned */
    const char *filename;   /* for reports, or null */
    JSPrincipals *principals; /* held while the stream lives, or null */
    jschar linestorage[JS_LINE_LIMIT];
};

/* One row of the keyword table (jskeyword.tbl). */
struct JSKeyword {
    const char *name;
    int16 tokentype;
    int8 op;
    uint8 version;
};

extern const JSKeyword js_keywords[];

/* Interns the keyword names and records their table rows in the atoms. */
JSBool js_InitScanner(JSContext *cx);
/* Calls mapfun with each keyword's name in table order. */
JS_FRIEND_API(void) js_MapKeywords(void (*mapfun)(const char *));

JS_FRIEND_API(JSTokenStream *) js_NewBufferTokenStream(JSContext *cx, const jschar *base,
                                                       size_t length);
JS_FRIEND_API(JSTokenStream *) js_NewTokenStream(JSContext *cx, const jschar *base,
                                                 size_t length, const char *filename,
                                                 uintn lineno, JSPrincipals *principals);
/* Ends a stream: frees its token buffer (on the engine's heap) and drops
 * its hold on the principals; every stream made must be closed.  True. */
JS_FRIEND_API(JSBool) js_CloseTokenStream(JSContext *cx, JSTokenStream *ts);

JS_FRIEND_API(JSTokenType) js_GetToken(JSContext *cx, JSTokenStream *ts);
JS_FRIEND_API(void) js_UngetToken(JSTokenStream *ts);
JS_FRIEND_API(JSTokenType) js_PeekToken(JSContext *cx, JSTokenStream *ts);
JS_FRIEND_API(JSTokenType) js_PeekTokenSameLine(JSContext *cx, JSTokenStream *ts);
JS_FRIEND_API(JSBool) js_MatchToken(JSContext *cx, JSTokenStream *ts, JSTokenType tt);

/* Reports a compile error or warning with the stream's file, line and
 * current source line; the stream's flags do not change. */
JS_FRIEND_API(void) js_ReportCompileError(JSContext *cx, JSTokenStream *ts,
                                          const char *format, ...) JS_COLD;

#endif
