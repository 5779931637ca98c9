/*
 * jsregexp.h: regular expressions: the compiler, the matcher and the
 * per-context statics of the last match.
 *
 * js_NewRegExp parses a pattern into nodes in the context's "temp" pool,
 * decodes its classes, merges adjacent literals, puts a scanning op in
 * front and writes a byte program (ops in jsregexp.tbl) into one C-heap
 * JSRegExp record; the nodes are released whatever the outcome.  The
 * record locks its source string until js_DestroyRegExp.
 *
 * js_ExecuteRegExp runs a program once from an index: the op in front scans
 * for the first position where the rest matches, so only that op ever
 * moves the start of a match.  Groups record the span of their last
 * closing on the successful path (of their first one inside a counted
 * repeat); a repeat that fails takes back what its iterations recorded.
 * Every single-unit test fails at the end of the input.  The statics
 * change only on a successful match, and keep the matched string alive
 * for as long as their spans point into it.
 */
#ifndef ECMAVM16_JSREGEXP_H
#define ECMAVM16_JSREGEXP_H

#include "jsprvtd.h"
#include "jsstdinit.h"

enum RegExpOp {
#define REGEXP_OP(name, number, length, test) name = number,
#include "jsregexp.tbl"
#undef REGEXP_OP
    RX_NOPS
};

/* A compiled regular expression: a header of 11 bytes and its program, in
 * one block of (length + 14) & ~3 bytes from JS_malloc. */
typedef struct JSRegExp {
    JSString *source;    /* locked while the regexp lives */
    uint16 length;       /* program bytes */
    uint16 lastIndex;    /* where a global exec starts; 0 when made */
    uint16 parenCount;   /* capturing groups */
    uint8 flags;
    uint8 program[1];    /* length bytes */
} JSRegExp;

/* The longest program a record can hold: its size is a 16-bit count. */
#define JSREGEXP_MAX_PROGRAM 65521u

/* Bytes of machine stack the compiler and the matcher may use for their
 * recursion before they stop with "too much recursion"; on a runtime
 * thread at most what its stack has left (js_StackLimit). */
#define JSREGEXP_STACK_BUDGET (1024u * 1024u)

/* Compiles source with JSREG_ flags; null after a report. */
JS_FRIEND_API(JSRegExp *) js_NewRegExp(JSContext *cx, JSString *source, uint8 flags);
/* The same with flags given as text ("g", "i", "gi" ...; null for none). */
JS_FRIEND_API(JSRegExp *) js_NewRegExpOpt(JSContext *cx, JSString *source, JSString *flags);
JS_FRIEND_API(void) js_DestroyRegExp(JSContext *cx, JSRegExp *re);
/* Takes the record's lock on its source (made a copy first when the string
 * is locked so often that one more lock would never come off); false after
 * a report. */
JS_FRIEND_API(JSBool) js_LockRegExpSource(JSContext *cx, JSRegExp *re);

/*
 * Matches re against str from *indexp (at most the length).  No match:
 * *rval is null.  A match: *indexp is the index after it, the statics hold
 * it, and *rval is true (test) or a new Array of the match and its groups
 * with "index" and "input".  False only after a report.
 */
JS_FRIEND_API(JSBool) js_ExecuteRegExp(JSContext *cx, JSRegExp *re, JSString *str,
                                       size_t *indexp, JSBool test, jsval *rval);

/*
 * Every match of re in str from index 0 on, as a global search finds them:
 * after an empty match the search moves on by one unit, and it ends after
 * one at the end.  After each match the statics hold it and step is called
 * with its count (0 first).  False after a report, or when a step answers
 * false.
 */
typedef JSBool (*JSRegExpStep)(JSContext *cx, jsint count, void *data);
JSBool js_ExecuteRegExpAll(JSContext *cx, JSRegExp *re, JSString *str, JSRegExpStep step,
                           void *data);

/* The matcher: from pc with the input at cp, the input position after a
 * match of the rest of the program, or null. */
typedef struct RegExpMatchState RegExpMatchState;
const jschar *js_MatchRegExpNode(RegExpMatchState *st, const uint8 *pc, const jschar *cp);

/* Forgets the last match and the input; the extra-groups array stays. */
JS_FRIEND_API(void) js_ClearRegExpStatics(JSContext *cx);

#endif
