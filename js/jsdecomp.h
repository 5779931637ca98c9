/*
 * jsdecomp.h: the decompiler, which regenerates source text from bytecode.
 *
 * The engine keeps no source: function and script texts, and the names of
 * expressions in error messages, are printed back from a script's
 * instructions and source notes.  Text is 8-bit and grows in arena pools;
 * a printer serves one request (made, filled, its text taken, destroyed).
 * Expressions are decompiled onto a stack of text fragments, each followed
 * by a gap of three bytes so that it can be parenthesised in place when
 * its consumer binds tighter; statements go straight to the printer.  The
 * bytecode is only read: the opcode under a trap is asked of the debugger.
 */
#ifndef ECMAVM16_JSDECOMP_H
#define ECMAVM16_JSDECOMP_H

#include <stdarg.h>

#include <basert16/prarena.h>
#include "jsprvtd.h"

/* A growable text.  Positions are offsets, never pointers, because base
 * moves when the buffer grows; after every write the text is terminated by
 * a zero byte at offset. */
typedef struct JSPrintBuffer {
    JSContext *context;     /* where allocation failures are reported */
    PRArenaPool *pool;      /* the pool the text lives in */
    char *base;             /* null until the first growth */
    uint32 size;            /* bytes available at base */
    int32 offset;           /* write position */
} JSPrintBuffer;

/* One decompilation request: the output text and its indentation. */
typedef struct JSSourcePrinter {
    JSPrintBuffer buffer;   /* the output; its pool is the printer's own */
    PRArenaPool pool;
    uint16 indent;          /* spaces a leading tab stands for */
    JSScript *script;       /* whose bytecode is being decompiled, while it is */
    JSScope *scope;         /* map naming arguments and variables, or null */
} JSSourcePrinter;

/* Text buffers and quoting.  js_QuoteIntoBuffer writes str between quote
 * characters (none for 0) with escapes for the quote, the backslash, the
 * control characters and everything past 0x7E. */
JS_FRIEND_API(JSBool) js_GrowPrintBuffer(JSPrintBuffer *sp, uint32 n);
JS_FRIEND_API(int32) js_PutText(JSPrintBuffer *sp, const char *text, uint32 length);
JS_FRIEND_API(int32) js_FormatText(JSPrintBuffer *sp, const char *format, ...);
JS_FRIEND_API(char *) js_QuoteIntoBuffer(JSPrintBuffer *sp, JSString *str, jschar quote);
JS_FRIEND_API(JSString *) js_QuoteString(JSContext *cx, JSString *str, jschar quote);

/* Printers.  A format beginning with a tab first writes the indentation.
 * js_SourcePrinterText empties the printer, which may then be reused. */
JS_FRIEND_API(JSSourcePrinter *) js_NewSourcePrinter(JSContext *cx, const char *name,
                                                     uintn indent);
JS_FRIEND_API(void) js_DestroySourcePrinter(JSSourcePrinter *jp);
JS_FRIEND_API(JSString *) js_SourcePrinterText(JSSourcePrinter *jp);
JS_FRIEND_API(int32) js_PrintSource(JSSourcePrinter *jp, const char *format, ...);
JS_FRIEND_API(JSBool) js_PutSource(JSSourcePrinter *jp, const char *text);

/* The name of the argument or variable in slot `slot` of a function's map:
 * the first property whose getter is `getter` and whose tiny id is the
 * slot; null when there is none. */
JS_FRIEND_API(JSAtom *) js_LocalNameAtom(JSScope *scope, JSPropertyOp getter, uintn slot);

/* Decompilation.  Failures of memory are reported; bytecode without the
 * shape its notes promise fails without a message. */
JS_FRIEND_API(JSBool) js_DecompileRange(JSSourcePrinter *jp, JSScript *script, jsbytecode *pc,
                                        uint32 length);
JS_FRIEND_API(JSBool) js_DecompileScriptCode(JSSourcePrinter *jp, JSScript *script);
JS_FRIEND_API(JSBool) js_DecompileFunctionText(JSSourcePrinter *jp, JSFunction *fun,
                                               JSBool newlines);

/* The source text of the expression whose value v the running code
 * produced, else the fallback, else v as a string; null after a reported
 * failure. */
JS_FRIEND_API(JSString *) js_DecompileValueGenerator(JSContext *cx, jsval v, JSString *fallback);

#endif
