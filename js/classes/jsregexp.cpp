/*
 * jsregexp.cpp: the regular-expression compiler (pattern text to nodes to
 * a byte program), the matcher that walks the program, and the RegExp
 * statics of each context.
 */
#include "classes/jsregexp.h"

#include <string.h>

#include <basert16/prarena.h>
#include <basert16/prhost.h>

#include "classes/jsarray.h"
#include "jsatom.h"
#include "jscntxt.h"
#include "jsgc.h"
#include "jsinterp.h"
#include "jsnum.h"
#include "jsobj.h"
#include "jsscope.h"
#include "jsstr.h"

/* The op table. */

static const uint8 rx_op_length[] = {
#define REGEXP_OP(name, number, length, test) length,
#include "jsregexp.tbl"
#undef REGEXP_OP
};

static const uint8 rx_op_is_test[] = {
#define REGEXP_OP(name, number, length, test) test,
#include "jsregexp.tbl"
#undef REGEXP_OP
};

static constexpr uint8 rx_op_numbers[] = {
#define REGEXP_OP(name, number, length, test) number,
#include "jsregexp.tbl"
#undef REGEXP_OP
};

static constexpr bool rx_ops_in_order()
{
    for (size_t i = 0; i < sizeof rx_op_numbers; i++) {
        if (rx_op_numbers[i] != i)
            return false;
    }
    return true;
}
static_assert(rx_ops_in_order() && sizeof rx_op_numbers == RX_NOPS,
              "jsregexp.tbl rows must be in op number order");

enum RegExpMessage {
#define REGEXP_MSG(name, text) name,
#include "jsregexp.tbl"
#undef REGEXP_MSG
};

static const char *const rx_messages[] = {
#define REGEXP_MSG(name, text) text,
#include "jsregexp.tbl"
#undef REGEXP_MSG
};

#define RX_GET16(p) ((uint16)(((p)[0] << 8) | (p)[1]))

/* The stack address below which recursion stops: JSREGEXP_STACK_BUDGET
 * under the caller's frame (the stack grows down), less on a runtime
 * thread. */
static prword rx_stack_limit(void)
{
    return js_StackLimit((prword)__builtin_frame_address(0), JSREGEXP_STACK_BUDGET);
}

static inline JSBool rx_stack_ok(prword limit)
{
    return (prword)__builtin_frame_address(0) > limit;
}

/* A C-heap block made or resized to n bytes. */
static void *rx_resize(void *p, size_t n)
{
    return p ? rt_realloc(p, n) : rt_malloc(n);
}

static inline JSBool rx_is_ascii_digit(jschar c)
{
    return c >= '0' && c <= '9';
}

/* Equal under ignore case: the same unit, the same upper-case form, or the
 * same lower-case form of the upper-case forms. */
static inline JSBool rx_fold_equal(jschar a, jschar b)
{
    if (a == b)
        return JS_TRUE;
    jschar ua = js_ToUpper(a), ub = js_ToUpper(b);
    return ua == ub || js_ToLower(ua) == js_ToLower(ub);
}

/*
 * Compiler.
 *
 * The parser builds a tree: a sequence is a chain of nodes through `next`;
 * an alternation is a chain of RX_ALTERNATIVE nodes through `u.alt`, each
 * holding one alternative's sequence as kid, the first of them standing in
 * the enclosing sequence; a group is one RX_GROUP_START node holding its
 * disjunction; closures and repeats hold their operand node.  The passes
 * after parsing decode classes into bitmaps, merge adjacent literals, pick
 * the wide forms, put the scanning op in front, and emit.
 */

/* Node flags. */
#define RXNODE_SINGLE 0x02    /* matches exactly one code unit */
#define RXNODE_NONEMPTY 0x04  /* cannot match the empty string */

typedef struct RegExpNode RegExpNode;
struct RegExpNode {
    uint8 op;
    uint8 flags;
    uint16 offset;     /* emission: where an alternative's jump to the
                          continuation waits for its operand */
    RegExpNode *next;  /* the following node of the same sequence */
    void *kid;         /* the operand: a sequence, a node, a literal's first
                          unit, a class's source and then its bitmap */
    union {
        const jschar *end;            /* end of a literal or class source */
        RegExpNode *alt;              /* the next alternative of a chain */
        uint16 group;                 /* group number; back reference index */
        jschar chr;                   /* RX_CHAR, RX_WIDE_CHAR */
        struct { uint16 min, max; } range;  /* RX_REPEAT (max 0: none) */
        uint16 size;                  /* a decoded class: bitmap bytes */
    } u;
};

typedef struct RegExpCompileState {
    JSContext *cx;
    const jschar *start;  /* the pattern */
    const jschar *cp;     /* the next unit to parse */
    const jschar *end;
    uint8 flags;
    uint16 parenCount;    /* groups opened so far */
    uint32 progLength;    /* bytes emitted (or counted) so far */
    uint8 *program;       /* null while the program is only measured */
    prword stackLimit;
} RegExpCompileState;

/* Reports a message; `from` gives the pattern text for its "%s". */
static JS_COLD void rx_report(RegExpCompileState *cs, RegExpMessage msg, const jschar *from)
{
    if (!from) {
        JS_ReportError(cs->cx, "%s", rx_messages[msg]);
        return;
    }
    char *text = js_CharsToBytes(cs->cx, from, (size_t)(cs->end - from));
    if (!text)
        return;
    JS_ReportError(cs->cx, rx_messages[msg], text);
    JS_free(cs->cx, text);
}

static RegExpNode *rx_new_node(RegExpCompileState *cs, uint8 op, uint8 flags)
{
    RegExpNode *rn = (RegExpNode *)PR_ARENA_ALLOCATE(&cs->cx->tempPool, sizeof *rn);
    if (!rn) {
        JS_ReportOutOfMemory(cs->cx);
        return NULL;
    }
    memset(rn, 0, sizeof *rn);
    rn->op = op;
    rn->flags = flags;
    return rn;
}

static RegExpNode *rx_new_char(RegExpCompileState *cs, jschar c)
{
    RegExpNode *rn = rx_new_node(cs, RX_CHAR, RXNODE_SINGLE | RXNODE_NONEMPTY);
    if (rn)
        rn->u.chr = c;
    return rn;
}

/* Parser. */

static RegExpNode *rx_parse_disjunction(RegExpCompileState *cs);

static JSBool rx_is_meta(jschar c)
{
    switch (c) {
      case '|': case '^': case '$': case '{': case '*': case '+': case '?':
      case '(': case ')': case '.': case '[': case '\\': case '}':
        return JS_TRUE;
      default:
        return JS_FALSE;
    }
}

/* A run of literal text from `from`: its first unit whatever it is, then
 * units up to the next meta character, at most 255.  Before a quantifier a
 * run of several units leaves its last one to the next atom. */
static RegExpNode *rx_parse_literal(RegExpCompileState *cs, const jschar *from)
{
    const jschar *q = from + 1;
    while (q < cs->end && q - from < 255 && !rx_is_meta(*q))
        q++;
    if (q < cs->end && q - from > 1 && (*q == '{' || *q == '*' || *q == '+' || *q == '?'))
        q--;
    cs->cp = q;
    if (q - from == 1)
        return rx_new_char(cs, *from);
    RegExpNode *rn = rx_new_node(cs, RX_LITERAL, RXNODE_NONEMPTY);
    if (rn) {
        rn->kid = (void *)from;
        rn->u.end = q;
    }
    return rn;
}

/* Octal digits for as long as the value stays at most 255. */
static jschar rx_parse_octal(RegExpCompileState *cs)
{
    uintn v = 0;
    while (cs->cp < cs->end && *cs->cp >= '0' && *cs->cp <= '7') {
        uintn nv = v * 8 + (*cs->cp - '0');
        if (nv > 255)
            break;
        v = nv;
        cs->cp++;
    }
    return (jschar)v;
}

/* Decimal digits, saturating above 65535. */
static uint32 rx_parse_decimal(RegExpCompileState *cs)
{
    uint32 v = 0;
    while (cs->cp < cs->end && rx_is_ascii_digit(*cs->cp)) {
        v = v * 10 + (*cs->cp - '0');
        if (v > 65536)
            v = 65536;
        cs->cp++;
    }
    return v;
}

/* Hexadecimal digits, at most `most`; -1 when there is none, or fewer than
 * `least`.  Nothing is consumed on -1. */
static int32 rx_parse_hex(const jschar **pp, const jschar *end, int least, int most)
{
    const jschar *p = *pp;
    int32 v = 0;
    int n = 0;
    while (n < most && p < end && js_HexDigitValue(*p) >= 0) {
        v = v * 16 + js_HexDigitValue(*p++);
        n++;
    }
    if (n == 0 || n < least)
        return -1;
    *pp = p;
    return v;
}

/* An atom after a backslash (cs->cp is on the backslash). */
static RegExpNode *rx_parse_escape(RegExpCompileState *cs)
{
    const jschar *backslash = cs->cp++;
    if (cs->cp == cs->end) {
        rx_report(cs, RXMSG_TRAILING_BACKSLASH, NULL);
        return NULL;
    }
    jschar c = *cs->cp;
    switch (c) {
      case 'x': case 'u': {
        const jschar *p = cs->cp + 1;
        int32 v = c == 'x' ? rx_parse_hex(&p, cs->end, 1, 2) : rx_parse_hex(&p, cs->end, 4, 4);
        if (v < 0)
            return rx_parse_literal(cs, cs->cp);
        cs->cp = p;
        return rx_new_char(cs, (jschar)v);
      }
      case '0':
        return rx_new_char(cs, rx_parse_octal(cs));
      case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9': {
        const jschar *digits = cs->cp;
        uint32 n = rx_parse_decimal(cs);
        if (n < 10 || n <= cs->parenCount) {
            RegExpNode *rn = rx_new_node(cs, RX_BACKREF, RXNODE_NONEMPTY);
            if (rn)
                rn->u.group = (uint16)(n - 1);
            return rn;
        }
        cs->cp = digits;
        return rx_new_char(cs, rx_parse_octal(cs));
      }
      case 'd': case 'D': case 'w': case 'W': case 's': case 'S': {
        static const char letters[] = "dDwWsS";
        cs->cp++;
        return rx_new_node(cs, (uint8)(RX_DIGIT + (strchr(letters, c) - letters)),
                           RXNODE_SINGLE | RXNODE_NONEMPTY);
      }
      case 'c': {
        jschar letter = cs->cp + 1 < cs->end ? cs->cp[1] : 0;
        if ((letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z')) {
            cs->cp += 2;
            return rx_new_char(cs, (jschar)((letter & ~0x20) ^ 64));
        }
        return rx_parse_literal(cs, backslash);
      }
      case 'f': cs->cp++; return rx_new_char(cs, 12);
      case 'n': cs->cp++; return rx_new_char(cs, 10);
      case 'r': cs->cp++; return rx_new_char(cs, 13);
      case 't': cs->cp++; return rx_new_char(cs, 9);
      case 'v': cs->cp++; return rx_new_char(cs, 11);
      default:
        return rx_parse_literal(cs, cs->cp);
    }
}

/* A bracketed class (cs->cp is on the "["): its source runs to the first
 * unescaped "]" after its first member, so a "]" first is a member. */
static RegExpNode *rx_parse_class(RegExpCompileState *cs)
{
    const jschar *open = cs->cp;
    const jschar *first = open + 1;
    if (first == cs->end || (*first == '^' && first + 1 == cs->end)) {
        rx_report(cs, RXMSG_OPEN_CLASS, open);
        return NULL;
    }
    const jschar *q = *first == '^' ? first + 1 : first;
    q += *q == '\\' ? 2 : 1;
    while (q < cs->end && *q != ']')
        q += *q == '\\' ? 2 : 1;
    if (q >= cs->end) {
        rx_report(cs, RXMSG_OPEN_CLASS, open);
        return NULL;
    }
    cs->cp = q + 1;
    RegExpNode *rn = rx_new_node(cs, RX_CLASS, RXNODE_SINGLE | RXNODE_NONEMPTY);
    if (rn) {
        rn->kid = (void *)first;
        rn->u.end = q;
    }
    return rn;
}

static RegExpNode *rx_parse_atom(RegExpCompileState *cs)
{
    switch (*cs->cp) {
      case '(': {
        const jschar *open = cs->cp++;
        uint16 number = cs->parenCount++;
        RegExpNode *kid = rx_parse_disjunction(cs);
        if (!kid)
            return NULL;
        if (cs->cp == cs->end || *cs->cp != ')') {
            rx_report(cs, RXMSG_OPEN_PAREN, open);
            return NULL;
        }
        cs->cp++;
        RegExpNode *rn = rx_new_node(cs, RX_GROUP_START, kid->flags & RXNODE_NONEMPTY);
        if (rn) {
            rn->kid = kid;
            rn->u.group = number;
        }
        return rn;
      }
      case '.':
        cs->cp++;
        if (cs->cp < cs->end && *cs->cp == '*') {
            cs->cp++;
            return rx_new_node(cs, RX_ANY_RUN, 0);
        }
        return rx_new_node(cs, RX_ANY, RXNODE_SINGLE | RXNODE_NONEMPTY);
      case '[':
        return rx_parse_class(cs);
      case '\\':
        return rx_parse_escape(cs);
      default:
        return rx_parse_literal(cs, cs->cp);
    }
}

/* "{min}", "{min,}" or "{min,max}" after an atom (cs->cp is on the "{"). */
static JSBool rx_parse_braces(RegExpCompileState *cs, uint16 *minp, uint16 *maxp)
{
    const jschar *brace = cs->cp++;
    if (cs->cp == cs->end || !rx_is_ascii_digit(*cs->cp)) {
        rx_report(cs, RXMSG_BAD_QUANTIFIER, brace);
        return JS_FALSE;
    }
    uint32 min = rx_parse_decimal(cs), max = min;
    if (min > 65535) {
        rx_report(cs, RXMSG_OVERLARGE_MIN, brace);
        return JS_FALSE;
    }
    if (cs->cp < cs->end && *cs->cp == ',') {
        cs->cp++;
        max = 0;
        if (cs->cp < cs->end && rx_is_ascii_digit(*cs->cp)) {
            const jschar *digits = cs->cp;
            max = rx_parse_decimal(cs);
            if (max > 65535) {
                rx_report(cs, RXMSG_OVERLARGE_MAX, digits);
                return JS_FALSE;
            }
            if (max == 0) {
                rx_report(cs, RXMSG_ZERO_QUANTIFIER, brace);
                return JS_FALSE;
            }
            if (max < min) {
                rx_report(cs, RXMSG_MAX_BELOW_MIN, digits);
                return JS_FALSE;
            }
        }
    } else if (min == 0) {
        rx_report(cs, RXMSG_ZERO_QUANTIFIER, brace);
        return JS_FALSE;
    }
    if (cs->cp == cs->end || *cs->cp != '}') {
        rx_report(cs, RXMSG_OPEN_QUANTIFIER, brace);
        return JS_FALSE;
    }
    cs->cp++;
    *minp = (uint16)min;
    *maxp = (uint16)max;
    return JS_TRUE;
}

/* An atom and the quantifiers after it; each quantifier applies to the
 * node made so far (a*? is an optional star). */
static RegExpNode *rx_parse_quantified(RegExpCompileState *cs)
{
    RegExpNode *rn = rx_parse_atom(cs);
    while (rn && cs->cp < cs->end) {
        jschar c = *cs->cp;
        RegExpNode *kid = rn;
        if (c == '*' || c == '+') {
            if (!(kid->flags & RXNODE_NONEMPTY)) {
                rx_report(cs, c == '*' ? RXMSG_STAR_EMPTY : RXMSG_PLUS_EMPTY, NULL);
                return NULL;
            }
            cs->cp++;
            rn = rx_new_node(cs, c == '*' ? RX_STAR : RX_PLUS, c == '+' ? RXNODE_NONEMPTY : 0);
        } else if (c == '?') {
            cs->cp++;
            rn = rx_new_node(cs, RX_OPTIONAL, 0);
        } else if (c == '{') {
            uint16 min, max;
            if (!rx_parse_braces(cs, &min, &max))
                return NULL;
            uint8 flags = min && (kid->flags & RXNODE_NONEMPTY) ? RXNODE_NONEMPTY : 0;
            rn = rx_new_node(cs, RX_REPEAT, flags);
            if (rn) {
                rn->u.range.min = min;
                rn->u.range.max = max;
            }
        } else {
            break;
        }
        if (rn)
            rn->kid = kid;
    }
    return rn;
}

static RegExpNode *rx_parse_item(RegExpCompileState *cs)
{
    const jschar *p = cs->cp;
    switch (*p) {
      case '^':
        cs->cp++;
        return rx_new_node(cs, RX_LINE_START, 0);
      case '$': {
        /* "$" first in the pattern or in a group or alternative scans for
         * the end by itself. */
        JSBool first = p == cs->start ||
                       ((p[-1] == '(' || p[-1] == '|') && (p - 1 == cs->start || p[-2] != '\\'));
        cs->cp++;
        return rx_new_node(cs, first ? RX_END_ONLY : RX_LINE_END, 0);
      }
      case '\\':
        if (p + 1 < cs->end && (p[1] == 'b' || p[1] == 'B')) {
            cs->cp += 2;
            return rx_new_node(cs, p[1] == 'b' ? RX_WORD_BOUNDARY : RX_NOT_WORD_BOUNDARY,
                               RXNODE_NONEMPTY);
        }
        break;
    }
    return rx_parse_quantified(cs);
}

/* Items up to the end, "|" or ")"; an empty alternative is RX_EMPTY.  The
 * first item carries the non-empty bit of the whole sequence. */
static RegExpNode *rx_parse_alternative(RegExpCompileState *cs)
{
    RegExpNode *head = NULL, **tailp = &head;
    uint8 nonempty = 0;
    while (cs->cp < cs->end && *cs->cp != '|' && *cs->cp != ')') {
        RegExpNode *item = rx_parse_item(cs);
        if (!item)
            return NULL;
        nonempty |= item->flags & RXNODE_NONEMPTY;
        *tailp = item;
        tailp = &item->next;
    }
    if (!head)
        return rx_new_node(cs, RX_EMPTY, 0);
    head->flags |= nonempty;
    return head;
}

/* Alternatives separated by "|"; the chain takes the first alternative's
 * non-empty bit. */
static RegExpNode *rx_parse_disjunction(RegExpCompileState *cs)
{
    if (!rx_stack_ok(cs->stackLimit)) {
        rx_report(cs, RXMSG_TOO_DEEP, NULL);
        return NULL;
    }
    RegExpNode *seq = rx_parse_alternative(cs);
    if (!seq || cs->cp == cs->end || *cs->cp != '|')
        return seq;
    RegExpNode *first = rx_new_node(cs, RX_ALTERNATIVE, seq->flags & RXNODE_NONEMPTY);
    if (!first)
        return NULL;
    first->kid = seq;
    RegExpNode *last = first;
    while (cs->cp < cs->end && *cs->cp == '|') {
        cs->cp++;
        seq = rx_parse_alternative(cs);
        RegExpNode *alt = seq ? rx_new_node(cs, RX_ALTERNATIVE, 0) : NULL;
        if (!alt)
            return NULL;
        alt->kid = seq;
        last->u.alt = alt;
        last = alt;
    }
    return first;
}

/* Classes. */

/* One walk over a class source: measuring (bits null: the highest member
 * that the source names, with its case forms under ignore case) or
 * filling a bitmap of `size` bytes. */
typedef struct RegExpClassWalk {
    RegExpCompileState *cs;
    uint8 *bits;
    uint16 size;
    JSBool negated;   /* members clear bits of a bitmap that starts full */
    int32 highest;
} RegExpClassWalk;

static void rx_class_mark(RegExpClassWalk *w, jschar c)
{
    if ((uint32)c >= (uint32)w->size * 8)
        return;
    if (w->negated)
        w->bits[c >> 3] &= (uint8)~(1 << (c & 7));
    else
        w->bits[c >> 3] |= (uint8)(1 << (c & 7));
}

static void rx_class_add(RegExpClassWalk *w, jschar c)
{
    JSBool fold = (w->cs->flags & JSREG_FOLD) != 0;
    if (!w->bits) {
        if (c > w->highest)
            w->highest = c;
        if (fold) {
            jschar u = js_ToUpper(c), l = js_ToLower(c);
            if (u > w->highest)
                w->highest = u;
            if (l > w->highest)
                w->highest = l;
        }
        return;
    }
    rx_class_mark(w, c);
    if (fold) {
        rx_class_mark(w, js_ToUpper(c));
        rx_class_mark(w, js_ToLower(c));
    }
}

static void rx_class_add_range(RegExpClassWalk *w, jschar lo, jschar hi)
{
    if (!w->bits && !(w->cs->flags & JSREG_FOLD)) {
        if (hi > w->highest)
            w->highest = hi;
        return;
    }
    for (uint32 c = lo; c <= hi; c++)
        rx_class_add(w, (jschar)c);
}

/* "\d" and the other class escapes: their units within the bitmap.  In a
 * class "\d" means the ASCII digits. */
static void rx_class_add_set(RegExpClassWalk *w, uint8 op)
{
    if (!w->bits)
        return;
    for (uint32 c = 0; c < (uint32)w->size * 8; c++) {
        JSBool in;
        switch (op) {
          case RX_DIGIT: case RX_NOT_DIGIT: in = rx_is_ascii_digit((jschar)c); break;
          case RX_WORD: case RX_NOT_WORD: in = JS_ISWORD(c); break;
          default: in = JS_ISSPACE(c); break;
        }
        if (op == RX_NOT_DIGIT || op == RX_NOT_WORD || op == RX_NOT_SPACE)
            in = !in;
        if (in)
            rx_class_add(w, (jschar)c);
    }
}

/* One member at *pp: a unit (*setp 0) or a class escape (*setp its op). */
static void rx_class_member(const jschar **pp, const jschar *end, jschar *cp, uint8 *setp)
{
    const jschar *p = *pp;
    jschar c = *p++;
    *setp = 0;
    if (c == '\\') {
        /* The source never ends on a backslash: it would escape the "]". */
        c = *p++;
        switch (c) {
          case 'b': c = 8; break;
          case 'f': c = 12; break;
          case 'n': c = 10; break;
          case 'r': c = 13; break;
          case 't': c = 9; break;
          case 'v': c = 11; break;
          case 'x': case 'u': {
            int32 v = c == 'x' ? rx_parse_hex(&p, end, 1, 2) : rx_parse_hex(&p, end, 4, 4);
            if (v >= 0)
                c = (jschar)v;
            break;
          }
          case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': {
            uintn v = c - '0';
            for (int i = 0; i < 2 && p < end && *p >= '0' && *p <= '7'; i++) {
                uintn nv = v * 8 + (*p - '0');
                if (nv > 255)
                    break;
                v = nv;
                p++;
            }
            c = (jschar)v;
            break;
          }
          case 'c':
            if (p < end && ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z')))
                c = (jschar)((*p++ & ~0x20) ^ 64);
            break;
          case 'd': *setp = RX_DIGIT; break;
          case 'D': *setp = RX_NOT_DIGIT; break;
          case 'w': *setp = RX_WORD; break;
          case 'W': *setp = RX_NOT_WORD; break;
          case 's': *setp = RX_SPACE; break;
          case 'S': *setp = RX_NOT_SPACE; break;
        }
    }
    *cp = c;
    *pp = p;
}

static JSBool rx_class_walk(RegExpClassWalk *w, const jschar *p, const jschar *end)
{
    while (p < end) {
        jschar lo, hi;
        uint8 set, endset;
        rx_class_member(&p, end, &lo, &set);
        if (set) {
            rx_class_add_set(w, set);
            continue;
        }
        if (p + 1 >= end || *p != '-') {
            rx_class_add(w, lo);
            continue;
        }
        p++;
        rx_class_member(&p, end, &hi, &endset);
        if (endset) {
            /* A class escape cannot end a range: both ends stand alone. */
            rx_class_add(w, lo);
            rx_class_add(w, '-');
            rx_class_add_set(w, endset);
            continue;
        }
        if (hi < lo) {
            rx_report(w->cs, RXMSG_BAD_RANGE, NULL);
            return JS_FALSE;
        }
        rx_class_add_range(w, lo, hi);
    }
    return JS_TRUE;
}

/* Decodes a class node's source into its bitmap and op: 32 bytes for
 * members below 256, else (highest + 8) / 8 bytes; negated when the source
 * starts with "^". */
static JSBool rx_build_class(RegExpCompileState *cs, RegExpNode *rn)
{
    const jschar *p = (const jschar *)rn->kid, *end = rn->u.end;
    RegExpClassWalk w = {cs, NULL, 0, JS_FALSE, -1};
    if (p < end && *p == '^') {
        w.negated = JS_TRUE;
        p++;
    }
    if (!rx_class_walk(&w, p, end))
        return JS_FALSE;
    w.size = w.highest > 255 ? (uint16)((w.highest + 8) / 8) : 32;
    w.bits = (uint8 *)PR_ARENA_ALLOCATE(&cs->cx->tempPool, w.size);
    if (!w.bits) {
        JS_ReportOutOfMemory(cs->cx);
        return JS_FALSE;
    }
    memset(w.bits, w.negated ? 0xFF : 0, w.size);
    rx_class_walk(&w, p, end);
    if (w.size > 32)
        rn->op = w.negated ? RX_NOT_WIDE_CLASS : RX_WIDE_CLASS;
    else
        rn->op = w.negated ? RX_NOT_CLASS : RX_CLASS;
    rn->kid = w.bits;
    rn->u.size = w.size;
    return JS_TRUE;
}

/* Literals. */

static JSBool rx_is_literal(const RegExpNode *rn)
{
    return rn->op == RX_CHAR || rn->op == RX_LITERAL;
}

static size_t rx_literal_length(const RegExpNode *rn)
{
    return rn->op == RX_LITERAL ? (size_t)(rn->u.end - (const jschar *)rn->kid) : 1;
}

static const jschar *rx_literal_chars(const RegExpNode *rn)
{
    return rn->op == RX_LITERAL ? (const jschar *)rn->kid : &rn->u.chr;
}

/* Joins rn and the literals after it into one literal of at most 255
 * units, in a buffer of the temp pool. */
static JSBool rx_merge_literals(RegExpCompileState *cs, RegExpNode *rn)
{
    size_t total = rx_literal_length(rn);
    RegExpNode *last = rn;
    while (last->next && rx_is_literal(last->next) &&
           total + rx_literal_length(last->next) <= 255) {
        last = last->next;
        total += rx_literal_length(last);
    }
    if (last == rn)
        return JS_TRUE;
    jschar *buf = (jschar *)PR_ARENA_ALLOCATE(&cs->cx->tempPool, total * sizeof(jschar));
    if (!buf) {
        JS_ReportOutOfMemory(cs->cx);
        return JS_FALSE;
    }
    size_t n = 0;
    for (RegExpNode *m = rn;; m = m->next) {
        memcpy(buf + n, rx_literal_chars(m), rx_literal_length(m) * sizeof(jschar));
        n += rx_literal_length(m);
        if (m == last)
            break;
    }
    rn->op = RX_LITERAL;
    rn->flags = RXNODE_NONEMPTY;
    rn->kid = buf;
    rn->u.end = buf + total;
    rn->next = last->next;
    return JS_TRUE;
}

/* A literal holding a unit above 255 takes the wide form. */
static void rx_choose_wide(RegExpNode *rn)
{
    if (rn->op == RX_CHAR) {
        if (rn->u.chr > 255)
            rn->op = RX_WIDE_CHAR;
    } else if (rn->op == RX_LITERAL) {
        for (const jschar *p = (const jschar *)rn->kid; p < rn->u.end; p++) {
            if (*p > 255) {
                rn->op = RX_WIDE_LITERAL;
                return;
            }
        }
    }
}

/* Classes decoded, literals merged and widened, in every sequence. */
static JSBool rx_prepare(RegExpCompileState *cs, RegExpNode *seq)
{
    for (RegExpNode *rn = seq; rn; rn = rn->next) {
        switch (rn->op) {
          case RX_CLASS:
            if (!rx_build_class(cs, rn))
                return JS_FALSE;
            break;
          case RX_CHAR: case RX_LITERAL:
            if (!rx_merge_literals(cs, rn))
                return JS_FALSE;
            rx_choose_wide(rn);
            break;
          case RX_ALTERNATIVE:
            for (RegExpNode *alt = rn; alt; alt = alt->u.alt) {
                if (!rx_prepare(cs, (RegExpNode *)alt->kid))
                    return JS_FALSE;
            }
            break;
          case RX_GROUP_START: case RX_STAR: case RX_PLUS: case RX_OPTIONAL: case RX_REPEAT:
            if (!rx_prepare(cs, (RegExpNode *)rn->kid))
                return JS_FALSE;
            break;
        }
    }
    return JS_TRUE;
}

/* Anchoring. */

/* The units that can begin a match of the alternatives of a chain, joined
 * as one bitmap over every code unit; undefined when some alternative can
 * begin otherwise (or match nothing), or when no one test holds them all:
 * a class escape joins only itself, and under ignore case a literal unit
 * joins only itself, since its folded forms are not listed. */
typedef struct RegExpFirstUnits {
    JSBool undefined;
    JSBool literal;   /* a literal unit was joined */
    uint8 escape;     /* the class escape op joined, or 0 */
    uint8 *bits;      /* 8192 bytes */
} RegExpFirstUnits;

static void rx_first_unit(RegExpFirstUnits *fu, jschar c)
{
    fu->bits[c >> 3] |= (uint8)(1 << (c & 7));
    fu->literal = JS_TRUE;
}

static void rx_gather_first_units(RegExpFirstUnits *fu, RegExpNode *rn)
{
    while (rn->op == RX_GROUP_START)
        rn = (RegExpNode *)rn->kid;
    switch (rn->op) {
      case RX_ALTERNATIVE:
        for (RegExpNode *alt = rn; alt; alt = alt->u.alt)
            rx_gather_first_units(fu, (RegExpNode *)alt->kid);
        break;
      case RX_REPEAT:
        if (rn->u.range.min == 0)
            fu->undefined = JS_TRUE;
        else
            rx_gather_first_units(fu, (RegExpNode *)rn->kid);
        break;
      case RX_PLUS:
        rx_gather_first_units(fu, (RegExpNode *)rn->kid);
        break;
      case RX_CLASS: case RX_WIDE_CLASS:
        for (uint16 i = 0; i < rn->u.size; i++)
            fu->bits[i] |= ((const uint8 *)rn->kid)[i];
        break;
      case RX_DIGIT: case RX_NOT_DIGIT: case RX_WORD: case RX_NOT_WORD: case RX_SPACE:
      case RX_NOT_SPACE:
        if (fu->escape && fu->escape != rn->op)
            fu->undefined = JS_TRUE;
        fu->escape = rn->op;
        break;
      case RX_CHAR: case RX_WIDE_CHAR:
        rx_first_unit(fu, rn->u.chr);
        break;
      case RX_LITERAL: case RX_WIDE_LITERAL:
        rx_first_unit(fu, *(const jschar *)rn->kid);
        break;
      default:
        fu->undefined = JS_TRUE;
        break;
    }
}

/* The single-unit test that every match of the chain at `alt` passes at
 * its first unit, or null (*okp false after an out-of-memory report). */
static RegExpNode *rx_alternatives_test(RegExpCompileState *cs, RegExpNode *alt, JSBool *okp)
{
    RegExpFirstUnits fu = {JS_FALSE, JS_FALSE, 0, NULL};
    fu.bits = (uint8 *)PR_ARENA_ALLOCATE(&cs->cx->tempPool, 8192);
    if (!fu.bits) {
        JS_ReportOutOfMemory(cs->cx);
        *okp = JS_FALSE;
        return NULL;
    }
    memset(fu.bits, 0, 8192);
    rx_gather_first_units(&fu, alt);
    uint32 count = 0, highest = 0;
    for (uint32 c = 0; c < 65536; c++) {
        if (fu.bits[c >> 3] & (1 << (c & 7))) {
            count++;
            highest = c;
        }
    }
    JSBool foldedUnits = count > 1 && fu.literal && (cs->flags & JSREG_FOLD);
    if (fu.undefined || (fu.escape && count) || foldedUnits)
        return NULL;
    if (fu.escape)
        return rx_new_node(cs, fu.escape, RXNODE_SINGLE | RXNODE_NONEMPTY);
    if (count == 1)
        return rx_new_char(cs, (jschar)highest);
    RegExpNode *rn = rx_new_node(cs, highest > 255 ? RX_WIDE_CLASS : RX_CLASS,
                                 RXNODE_SINGLE | RXNODE_NONEMPTY);
    if (rn) {
        rn->kid = fu.bits;
        rn->u.size = highest > 255 ? (uint16)((highest + 8) / 8) : 32;
    }
    return rn;
}

/*
 * Puts the scanning op in front of the pattern.  A pattern whose first op
 * (looking into groups) is "^" or a leading "$" scans by itself.  One that
 * begins with a literal, or with alternatives whose first units one test
 * holds, scans with RX_FIRST_CHAR_ANCHOR and that test.  Every other
 * pattern scans with RX_ANCHOR, which also tries the end of the input.
 */
static RegExpNode *rx_anchor(RegExpCompileState *cs, RegExpNode *seq)
{
    RegExpNode *first = seq;
    while (first->op == RX_GROUP_START)
        first = (RegExpNode *)first->kid;
    if (first->op == RX_LINE_START || first->op == RX_END_ONLY)
        return seq;

    RegExpNode *test = NULL;
    JSBool ok = JS_TRUE;
    switch (first->op) {
      case RX_CHAR: case RX_WIDE_CHAR:
        test = rx_new_char(cs, first->u.chr);
        break;
      case RX_LITERAL: case RX_WIDE_LITERAL:
        test = rx_new_char(cs, *(const jschar *)first->kid);
        break;
      case RX_ALTERNATIVE:
        test = rx_alternatives_test(cs, first, &ok);
        break;
    }
    if (!ok)
        return NULL;
    if (test && test->op == RX_CHAR)
        rx_choose_wide(test);
    RegExpNode *anchor = rx_new_node(cs, test ? RX_FIRST_CHAR_ANCHOR : RX_ANCHOR, 0);
    if (!anchor)
        return NULL;
    anchor->kid = test;
    anchor->next = seq;
    return anchor;
}

/* Emission. */

static void rx_put8(RegExpCompileState *cs, uint8 b)
{
    if (cs->program)
        cs->program[cs->progLength] = b;
    cs->progLength++;
}

static void rx_put16(RegExpCompileState *cs, uint16 v)
{
    rx_put8(cs, (uint8)(v >> 8));
    rx_put8(cs, (uint8)v);
}

/* Writes the offset from the op at `at` to `to` into that op's operand. */
static void rx_patch_offset(RegExpCompileState *cs, uint32 at, uint32 to)
{
    if (cs->program) {
        uint16 off = (uint16)(to - at);
        cs->program[at + 1] = (uint8)(off >> 8);
        cs->program[at + 2] = (uint8)off;
    }
}

/* An op with a 16-bit operand to be patched; answers its position. */
static uint32 rx_put_op16(RegExpCompileState *cs, uint8 op, uint16 operand)
{
    uint32 at = cs->progLength;
    rx_put8(cs, op);
    rx_put16(cs, operand);
    return at;
}

static uint8 rx_folded(RegExpCompileState *cs, uint8 op)
{
    if (!(cs->flags & JSREG_FOLD))
        return op;
    switch (op) {
      case RX_BACKREF: return RX_BACKREF_FOLDED;
      case RX_LITERAL: return RX_LITERAL_FOLDED;
      case RX_CHAR: return RX_CHAR_FOLDED;
      case RX_WIDE_LITERAL: return RX_WIDE_LITERAL_FOLDED;
      case RX_WIDE_CHAR: return RX_WIDE_CHAR_FOLDED;
      default: return op;
    }
}

static void rx_emit_sequence(RegExpCompileState *cs, RegExpNode *seq);

/*
 * A closure over an operand that is not a single unit becomes a loop of
 * alternatives.  The last alternative of a chain has no op of its own: its
 * code follows the jump of the one before.
 *   star      L: ALT(M) x JUMP(L)  M:
 *   plus      JUMP(B) L: ALT(M) B: x JUMP(L)  M:
 *   optional  ALT(M) x  M:
 * The matcher leaves a loop when an iteration consumed nothing.
 */
static void rx_emit_loop(RegExpCompileState *cs, RegExpNode *rn)
{
    uint32 enter = 0, loop;
    if (rn->op == RX_PLUS)
        enter = rx_put_op16(cs, RX_JUMP, 0);
    loop = rx_put_op16(cs, RX_ALTERNATIVE, 0);
    if (rn->op == RX_PLUS)
        rx_patch_offset(cs, enter, cs->progLength);
    rx_emit_sequence(cs, (RegExpNode *)rn->kid);
    if (rn->op != RX_OPTIONAL)
        rx_patch_offset(cs, rx_put_op16(cs, RX_JUMP, 0), loop);
    rx_patch_offset(cs, loop, cs->progLength);
}

static void rx_emit_node(RegExpCompileState *cs, RegExpNode *rn)
{
    switch (rn->op) {
      case RX_ALTERNATIVE: {
        for (RegExpNode *alt = rn; alt; alt = alt->u.alt) {
            uint32 at = alt->u.alt ? rx_put_op16(cs, RX_ALTERNATIVE, 0) : 0;
            rx_emit_sequence(cs, (RegExpNode *)alt->kid);
            if (alt->u.alt) {
                alt->offset = (uint16)rx_put_op16(cs, RX_JUMP, 0);
                rx_patch_offset(cs, at, cs->progLength);
            }
        }
        for (RegExpNode *alt = rn; alt->u.alt; alt = alt->u.alt)
            rx_patch_offset(cs, alt->offset, cs->progLength);
        break;
      }
      case RX_GROUP_START:
        rx_put_op16(cs, RX_GROUP_START, rn->u.group);
        rx_emit_sequence(cs, (RegExpNode *)rn->kid);
        rx_put_op16(cs, RX_GROUP_END, rn->u.group);
        break;
      case RX_STAR: case RX_PLUS: case RX_OPTIONAL:
        if (((RegExpNode *)rn->kid)->flags & RXNODE_SINGLE) {
            rx_put8(cs, rn->op);
            rx_emit_node(cs, (RegExpNode *)rn->kid);
        } else {
            rx_emit_loop(cs, rn);
        }
        break;
      case RX_REPEAT: {
        uint32 at = rx_put_op16(cs, RX_REPEAT, 0);
        rx_put16(cs, rn->u.range.min);
        rx_put16(cs, rn->u.range.max);
        rx_emit_sequence(cs, (RegExpNode *)rn->kid);
        rx_patch_offset(cs, at, cs->progLength);
        break;
      }
      case RX_LITERAL: case RX_WIDE_LITERAL: {
        const jschar *p = (const jschar *)rn->kid;
        rx_put8(cs, rx_folded(cs, rn->op));
        rx_put8(cs, (uint8)(rn->u.end - p));
        for (; p < rn->u.end; p++) {
            rx_put8(cs, (uint8)*p);
            if (rn->op == RX_WIDE_LITERAL)
                rx_put8(cs, (uint8)(*p >> 8));
        }
        break;
      }
      case RX_CHAR:
        rx_put8(cs, rx_folded(cs, RX_CHAR));
        rx_put8(cs, (uint8)rn->u.chr);
        break;
      case RX_WIDE_CHAR:
        rx_put_op16(cs, rx_folded(cs, RX_WIDE_CHAR), rn->u.chr);
        break;
      case RX_BACKREF:
        rx_put_op16(cs, rx_folded(cs, RX_BACKREF), rn->u.group);
        break;
      case RX_CLASS: case RX_NOT_CLASS: case RX_WIDE_CLASS: case RX_NOT_WIDE_CLASS:
        rx_put8(cs, rn->op);
        if (rn->op == RX_WIDE_CLASS || rn->op == RX_NOT_WIDE_CLASS)
            rx_put16(cs, rn->u.size);
        for (uint16 i = 0; i < rn->u.size; i++)
            rx_put8(cs, ((const uint8 *)rn->kid)[i]);
        break;
      case RX_FIRST_CHAR_ANCHOR:
        rx_put8(cs, RX_FIRST_CHAR_ANCHOR);
        rx_emit_node(cs, (RegExpNode *)rn->kid);
        break;
      default:
        rx_put8(cs, rn->op);
        break;
    }
}

static void rx_emit_sequence(RegExpCompileState *cs, RegExpNode *seq)
{
    for (RegExpNode *rn = seq; rn; rn = rn->next)
        rx_emit_node(cs, rn);
}

/* Parses, prepares, anchors and measures; null after a report. */
static RegExpNode *rx_compile_nodes(RegExpCompileState *cs)
{
    RegExpNode *seq = rx_parse_disjunction(cs);
    /* An unmatched ")" ends the pattern: what follows it is not compiled. */
    if (!seq || !rx_prepare(cs, seq) || !(seq = rx_anchor(cs, seq)))
        return NULL;
    rx_emit_sequence(cs, seq);
    if (cs->progLength > JSREGEXP_MAX_PROGRAM) {
        JS_ReportOutOfMemory(cs->cx);
        return NULL;
    }
    return seq;
}

/*
 * A flag byte counts 15 locks and a 15th never comes off, so a source
 * already locked 14 times (one literal's string shared by many live
 * regexps) is replaced by a copy: every lock is taken off again.
 */
JSBool js_LockRegExpSource(JSContext *cx, JSRegExp *re)
{
    uint8 *flagp = js_GetGCThingFlags(cx->runtime, re->source);
    if (flagp && (*flagp & GCF_LOCKMASK) >= GCF_LOCKMASK - GCF_LOCKBIT) {
        /* The copy is made with its one lock, so it needs no search for
         * its flags, which lie wherever the allocation found room. */
        JSString *copy = js_NewStringCopyN(cx, re->source->chars, re->source->length, GCF_LOCK);
        if (!copy)
            return JS_FALSE;
        re->source = copy;
        return JS_TRUE;
    }
    if (!js_LockGCThing(cx, re->source)) {
        JS_ReportOutOfMemory(cx);
        return JS_FALSE;
    }
    return JS_TRUE;
}

/* The bytes of a record holding a program of the length. */
static size_t rx_record_size(uint32 programLength)
{
    return (programLength + 14) & ~3u;
}

/*
 * The programs a context compiled lately, by source and flags: a script
 * that makes the same pattern over and over (a fresh RegExp each time round
 * a loop) gets a copy of the program without compiling it again.  What a
 * compile answers depends on the source and the flags alone, but for the
 * recursion it may run out of, so only short sources are kept and a copy
 * is taken only with far more stack left than their compile could use.
 *
 * The copies share a source string of the entry's own, which the entry
 * keeps locked: each copy adds its lock straight to the string's flag byte,
 * which the entry found once, and a fresh string takes over when the byte
 * has room for no more (one literal's pattern made many times would
 * otherwise cost every copy a string of its own).
 */
#define RX_MEMO_ENTRIES 8
#define RX_MEMO_MAX_SOURCE 64
#define RX_MEMO_STACK_ROOM (64u * 1024u)

typedef struct RegExpMemoEntry {
    JSRegExp *re;                      /* the record compiled, without its
                                          source; null when empty */
    JSString *source;                  /* the copies' source, locked by the
                                          entry; null until the first copy */
    uint8 *sourceFlags;                /* its flag byte */
    uint16 length;                     /* the source's characters */
    jschar chars[RX_MEMO_MAX_SOURCE];
} RegExpMemoEntry;

struct JSRegExpMemo {
    RegExpMemoEntry entries[RX_MEMO_ENTRIES];
};

static RegExpMemoEntry *rx_memo_entry(JSContext *cx, JSString *source, uint8 flags)
{
    if (!cx->regExpMemo || source->length > RX_MEMO_MAX_SOURCE)
        return NULL;
    uint32 h = flags;
    for (uint16 i = 0; i < source->length; i++)
        h = h * 31 + source->chars[i];
    return &cx->regExpMemo->entries[h % RX_MEMO_ENTRIES];
}

/* Takes the entry's lock off its source string and forgets it. */
static void rx_memo_drop_source(JSContext *cx, RegExpMemoEntry *e)
{
    if (e->source)
        js_UnlockGCThing(cx, e->source);
    e->source = NULL;
    e->sourceFlags = NULL;
}

/* The entry's source string with one more lock, for a new copy; null after
 * a reported failure. */
static JSString *rx_memo_lock_source(JSContext *cx, RegExpMemoEntry *e)
{
    if (!e->source || (*e->sourceFlags & GCF_LOCKMASK) >= GCF_LOCKMASK - GCF_LOCKBIT) {
        /* Born with the entry's lock, so nothing can collect it here. */
        JSString *fresh = js_NewStringCopyN(cx, e->chars, e->length, GCF_LOCK);
        if (!fresh)
            return NULL;
        uint8 *flagp = js_GetGCThingFlags(cx->runtime, fresh);
        rx_memo_drop_source(cx, e);
        if (!flagp)
            return fresh;  /* the copy's own, with the lock it was born with */
        e->source = fresh;
        e->sourceFlags = flagp;
    }
    *e->sourceFlags += GCF_LOCKBIT;
    return e->source;
}

/* A copy of the program compiled for source and flags, when the memo
 * holds it; null when it does not (or after a reported failure). */
static JSRegExp *rx_memo_copy(JSContext *cx, JSString *source, uint8 flags)
{
    RegExpMemoEntry *e = rx_memo_entry(cx, source, flags);
    prword frame = (prword)__builtin_frame_address(0);
    if (!e || !e->re || e->re->flags != flags || e->length != source->length ||
        memcmp(e->chars, source->chars, source->length * sizeof(jschar)) != 0 ||
        frame - rx_stack_limit() < RX_MEMO_STACK_ROOM)
        return NULL;
    JSRegExp *re = (JSRegExp *)js_malloc(cx, rx_record_size(e->re->length));
    if (!re)
        return NULL;
    memcpy(re, e->re, offsetof(JSRegExp, program) + e->re->length);
    re->source = rx_memo_lock_source(cx, e);
    if (!re->source) {
        JS_free(cx, re);
        return NULL;
    }
    return re;
}

/* Keeps a copy of the fresh record re for its source and flags; a memo
 * without memory stays as it was. */
static void rx_memo_keep(JSContext *cx, const JSRegExp *re, JSString *source)
{
    if (source->length > RX_MEMO_MAX_SOURCE)
        return;
    if (!cx->regExpMemo) {
        cx->regExpMemo = (JSRegExpMemo *)rt_malloc(sizeof(JSRegExpMemo));
        if (!cx->regExpMemo)
            return;
        memset(cx->regExpMemo, 0, sizeof(JSRegExpMemo));
    }
    size_t size = rx_record_size(re->length);
    JSRegExp *copy = (JSRegExp *)rt_malloc(size);
    if (!copy)
        return;
    memcpy(copy, re, offsetof(JSRegExp, program) + re->length);
    copy->source = NULL;
    RegExpMemoEntry *e = rx_memo_entry(cx, source, re->flags);
    rt_free(e->re);
    rx_memo_drop_source(cx, e);
    e->re = copy;
    e->length = source->length;
    memcpy(e->chars, source->chars, source->length * sizeof(jschar));
}

void js_FreeRegExpMemo(JSContext *cx)
{
    JSRegExpMemo *memo = cx->regExpMemo;
    if (!memo)
        return;
    for (uint32 i = 0; i < RX_MEMO_ENTRIES; i++) {
        rt_free(memo->entries[i].re);
        rx_memo_drop_source(cx, &memo->entries[i]);
    }
    rt_free(memo);
    cx->regExpMemo = NULL;
}

JSRegExp *js_NewRegExp(JSContext *cx, JSString *source, uint8 flags)
{
    JSRegExp *kept = rx_memo_copy(cx, source, flags);
    if (kept)
        return kept;
    char *mark = PR_ARENA_MARK(&cx->tempPool);
    RegExpCompileState cs;
    memset(&cs, 0, sizeof cs);
    cs.cx = cx;
    cs.start = cs.cp = source->chars;
    cs.end = source->chars + source->length;
    cs.flags = flags;
    cs.stackLimit = rx_stack_limit();

    JSRegExp *re = NULL;
    RegExpNode *seq = rx_compile_nodes(&cs);
    if (seq)
        re = (JSRegExp *)js_malloc(cx, rx_record_size(cs.progLength));
    if (re) {
        re->source = source;
        re->length = (uint16)cs.progLength;
        re->lastIndex = 0;
        re->parenCount = cs.parenCount;
        re->flags = flags;
        cs.program = re->program;
        cs.progLength = 0;
        rx_emit_sequence(&cs, seq);
        if (!js_LockRegExpSource(cx, re)) {
            JS_free(cx, re);
            re = NULL;
        }
    }
    PR_ARENA_RELEASE(&cx->tempPool, mark);
    if (re)
        rx_memo_keep(cx, re, source);
    return re;
}

JSRegExp *js_NewRegExpOpt(JSContext *cx, JSString *source, JSString *flagstr)
{
    uint8 flags = 0;
    for (uint16 i = 0; flagstr && i < flagstr->length; i++) {
        jschar c = flagstr->chars[i];
        if (c == 'g') {
            flags |= JSREG_GLOB;
        } else if (c == 'i') {
            flags |= JSREG_FOLD;
        } else {
            JS_ReportError(cx, rx_messages[RXMSG_BAD_FLAG], (char)c);
            return NULL;
        }
    }
    return js_NewRegExp(cx, source, flags);
}

void js_DestroyRegExp(JSContext *cx, JSRegExp *re)
{
    js_UnlockGCThing(cx, re->source);
    JS_free(cx, re);
}

/*
 * Matcher.
 *
 * js_MatchRegExpNode walks the program from pc with the input at cp until
 * it reaches the state's program end (the result is the input position)
 * or a test fails (null).  Every choice point calls it for the whole rest
 * of the program, so the first path to reach the end wins.
 */

/* An alternative being tried: a loop's back jump finds the position its
 * iteration began at here. */
typedef struct RegExpLoopMark RegExpLoopMark;
struct RegExpLoopMark {
    const uint8 *pc;      /* the RX_ALTERNATIVE; null once its loop was left */
    const jschar *cp;
    RegExpLoopMark *up;
};

/* A group's span as it was before an op inside a repeat's operand changed
 * it: the repeat may still fail as a whole after its operand succeeded,
 * and then puts back what the operand recorded, tentative and final. */
typedef struct RegExpTrailEntry {
    uint16 group;
    uint16 groupCount;
    JSBool final;
    RegExpSpan span;
} RegExpTrailEntry;

struct RegExpMatchState {
    JSContext *cx;
    JSBool anchoring;          /* a scanning op is trying positions: "^" and
                                  "$" only test */
    JSBool multiline;          /* the statics' multiline at the start */
    JSBool error;              /* reported: every caller unwinds */
    const uint8 *program;      /* offsets wrap within it */
    const uint8 *pcEnd;        /* the walk ends here (a repeat moves it) */
    const jschar *cpBegin;     /* the input and its terminating 0 */
    const jschar *cpEnd;
    size_t start;
    uint32 skipped;            /* units a scanning op passed over */
    uint16 parenCount;         /* the regexp's groups */
    uint16 groupCount;         /* the highest group closed, plus one */
    uint16 repeatDepth;        /* repeats whose operand is being matched */
    RegExpSpan *tentative;     /* groups on the path being tried */
    RegExpSpan *final;         /* groups of the successful path */
    RegExpLoopMark *marks;
    RegExpTrailEntry *trail;
    uint32 trailLength, trailCapacity;
    prword stackLimit;
    uint32 stepsLeft;          /* matcher entries until the branch callback */
    const uint8 *unitTest;     /* the unit test of a program that is one
                                  test or one closure over it (/o/,
                                  /[aeiou]/, /\d+/), or null: a run scans
                                  for it directly */
    uint8 unitClosure;         /* RX_PLUS or RX_STAR for a closure, else 0 */
};

/* A long match calls the context's branch callback every this many
 * matcher entries, as a script does on its backward jumps, so the
 * embedder's budget stops a catastrophic pattern too. */
#define RX_BRANCH_STEPS 256u

/* The branch callback between steps: false (the match is stopped, quietly,
 * as the interpreter stops a script) when it answers false. */
static JSBool rx_branch_check(RegExpMatchState *st)
{
    st->stepsLeft = RX_BRANCH_STEPS;
    JSContext *cx = st->cx;
    if (!cx->branchCallback)
        return JS_TRUE;
    JSStackFrame *fp = cx->fp;
    while (fp && !fp->script)
        fp = fp->down;
    if (cx->branchCallback(cx, fp ? fp->script : NULL))
        return JS_TRUE;
    st->error = JS_TRUE;
    return JS_FALSE;
}

static const uint8 *rx_target(const RegExpMatchState *st, const uint8 *pc)
{
    return st->program + (uint16)((pc - st->program) + RX_GET16(pc + 1));
}

static uint32 rx_test_length(const uint8 *pc)
{
    uint32 n = rx_op_length[*pc];
    if (*pc == RX_WIDE_CLASS || *pc == RX_NOT_WIDE_CLASS)
        n += RX_GET16(pc + 1);
    return n;
}

/* The class escapes: code units below 128 are decided without the
 * character tables (which agree: ASCII's only decimal digits are "0" to
 * "9", its only letters "A" to "Z" and "a" to "z", and its white space the
 * units 9 to 13 and 28 to 32). */
static inline JSBool rx_is_digit(jschar c)
{
    return c < 128 ? (jschar)(c - '0') < 10 : JS_ISDIGIT(c);
}

static inline JSBool rx_is_word(jschar c)
{
    if (c < 128)
        return (jschar)((c | 0x20) - 'a') < 26 || (jschar)(c - '0') < 10 || c == '_';
    return JS_ISWORD(c);
}

static inline JSBool rx_is_space(jschar c)
{
    return c < 128 ? (jschar)(c - 9) < 5 || (jschar)(c - 28) < 5 : JS_ISSPACE(c);
}

static inline JSBool rx_in_class(const uint8 *bits, jschar c)
{
    return c < 256 && ((bits[c >> 3] >> (c & 7)) & 1);
}

static inline __attribute__((always_inline)) JSBool rx_test_unit(const uint8 *pc, jschar c)
{
    switch (*pc) {
      case RX_ANY: return c != '\n';
      case RX_CLASS: return rx_in_class(pc + 1, c);
      case RX_NOT_CLASS: return c >= 256 || ((pc[1 + (c >> 3)] >> (c & 7)) & 1);
      case RX_WIDE_CLASS:
        return (uint32)(c >> 3) < RX_GET16(pc + 1) && ((pc[3 + (c >> 3)] >> (c & 7)) & 1);
      case RX_NOT_WIDE_CLASS:
        return (uint32)(c >> 3) >= RX_GET16(pc + 1) || ((pc[3 + (c >> 3)] >> (c & 7)) & 1);
      case RX_DIGIT: return rx_is_digit(c);
      case RX_NOT_DIGIT: return !rx_is_digit(c);
      case RX_WORD: return rx_is_word(c);
      case RX_NOT_WORD: return !rx_is_word(c);
      case RX_SPACE: return rx_is_space(c);
      case RX_NOT_SPACE: return !rx_is_space(c);
      case RX_CHAR: return c == pc[1];
      case RX_WIDE_CHAR: return c == RX_GET16(pc + 1);
      case RX_CHAR_FOLDED: return rx_fold_equal(c, pc[1]);
      default: return rx_fold_equal(c, RX_GET16(pc + 1));  /* RX_WIDE_CHAR_FOLDED */
    }
}

/* A single-unit test at cp; it fails at the end of the input. */
static inline __attribute__((always_inline)) JSBool rx_test_at(const RegExpMatchState *st,
                                                               const uint8 *pc, const jschar *cp)
{
    return cp < st->cpEnd && rx_test_unit(pc, *cp);
}

/* The first unit from p on (end if none) whose result of the single-unit
 * test at pc is Want: one loop per kind of test, chosen once. */
template <bool Want>
static const jschar *rx_skip_units(const uint8 *pc, const jschar *p, const jschar *end)
{
#define RX_SKIP_WHILE(test) \
    while (p < end && (bool)(test) != Want) \
        p++; \
    return p
    switch (*pc) {
      case RX_CHAR: {
        jschar u = pc[1];
        RX_SKIP_WHILE(*p == u);
      }
      case RX_CLASS: {
        const uint8 *bits = pc + 1;
        RX_SKIP_WHILE(rx_in_class(bits, *p));
      }
      case RX_DIGIT: RX_SKIP_WHILE(rx_is_digit(*p));
      case RX_NOT_DIGIT: RX_SKIP_WHILE(!rx_is_digit(*p));
      case RX_WORD: RX_SKIP_WHILE(rx_is_word(*p));
      case RX_NOT_WORD: RX_SKIP_WHILE(!rx_is_word(*p));
      case RX_SPACE: RX_SKIP_WHILE(rx_is_space(*p));
      case RX_NOT_SPACE: RX_SKIP_WHILE(!rx_is_space(*p));
      case RX_ANY: RX_SKIP_WHILE(*p != '\n');
      default: RX_SKIP_WHILE(rx_test_unit(pc, *p));
    }
#undef RX_SKIP_WHILE
}

/* The end of the run of units from p that pass the test at pc. */
static inline const jschar *rx_run_end(const uint8 *pc, const jschar *p, const jschar *end)
{
    return rx_skip_units<false>(pc, p, end);
}

/* The first unit from p on that passes the test at pc, or end. */
static inline const jschar *rx_find_unit(const uint8 *pc, const jschar *p, const jschar *end)
{
    return rx_skip_units<true>(pc, p, end);
}

static JS_COLD void rx_report_match_error(RegExpMatchState *st, JSBool outOfMemory)
{
    if (st->error)
        return;
    if (outOfMemory)
        JS_ReportOutOfMemory(st->cx);
    else
        JS_ReportError(st->cx, "%s", rx_messages[RXMSG_TOO_DEEP]);
    st->error = JS_TRUE;
}

/* Saves group n's tentative or final span (and the group count) before an
 * op changes it. */
static JSBool rx_trail_save(RegExpMatchState *st, uint16 n, JSBool final)
{
    if (st->trailLength == st->trailCapacity) {
        uint32 cap = st->trailCapacity ? st->trailCapacity * 2 : 32;
        RegExpTrailEntry *t =
            (RegExpTrailEntry *)rx_resize(st->trail, cap * sizeof(RegExpTrailEntry));
        if (!t) {
            rx_report_match_error(st, JS_TRUE);
            return JS_FALSE;
        }
        st->trail = t;
        st->trailCapacity = cap;
    }
    RegExpTrailEntry *e = &st->trail[st->trailLength++];
    e->group = n;
    e->groupCount = st->groupCount;
    e->final = final;
    e->span = final ? st->final[n] : st->tentative[n];
    return JS_TRUE;
}

/* Puts back every span saved since the trail had `height` entries. */
static void rx_trail_undo(RegExpMatchState *st, uint32 height)
{
    while (st->trailLength > height) {
        RegExpTrailEntry *e = &st->trail[--st->trailLength];
        (e->final ? st->final : st->tentative)[e->group] = e->span;
        st->groupCount = e->groupCount;
    }
}

/* Outside every repeat a group op that fails puts its tentative span back
 * itself, and final spans change only on the way back from the whole
 * match's success; a repeat's operand also saves them on the trail. */
static JSBool rx_save_tentative(RegExpMatchState *st, uint16 n)
{
    return st->repeatDepth == 0 || rx_trail_save(st, n, JS_FALSE);
}

static JSBool rx_set_final(RegExpMatchState *st, uint16 n)
{
    return st->repeatDepth == 0 || rx_trail_save(st, n, JS_TRUE);
}

/* A group op whose rest failed: what deeper ops saved is already undone,
 * so its own save is the trail's top. */
static void rx_restore_tentative(RegExpMatchState *st, uint16 n, RegExpSpan saved)
{
    if (st->repeatDepth)
        st->trailLength--;
    st->tentative[n] = saved;
}

/* The length a back reference matches at cp, or -1.  A group not set on
 * this path (or beyond the regexp's groups) matches the empty string. */
static int32 rx_backref_length(const RegExpMatchState *st, const uint8 *pc, const jschar *cp)
{
    uint16 n = RX_GET16(pc + 1);
    if (n >= st->parenCount || !st->tentative[n].chars)
        return 0;
    const RegExpSpan *span = &st->tentative[n];
    if (span->length > st->cpEnd - cp)
        return -1;
    for (uint16 i = 0; i < span->length; i++) {
        if (*pc == RX_BACKREF ? cp[i] != span->chars[i] : !rx_fold_equal(cp[i], span->chars[i]))
            return -1;
    }
    return span->length;
}

static JSBool rx_literal_matches(const uint8 *pc, const jschar *cp, const jschar *cpEnd)
{
    uint8 n = pc[1];
    if (n > cpEnd - cp)
        return JS_FALSE;
    JSBool wide = *pc == RX_WIDE_LITERAL || *pc == RX_WIDE_LITERAL_FOLDED;
    JSBool folded = *pc == RX_LITERAL_FOLDED || *pc == RX_WIDE_LITERAL_FOLDED;
    const uint8 *units = pc + 2;
    for (uint8 i = 0; i < n; i++) {
        jschar c = wide ? (jschar)(units[2 * i] | (units[2 * i + 1] << 8)) : units[i];
        if (folded ? !rx_fold_equal(cp[i], c) : cp[i] != c)
            return JS_FALSE;
    }
    return JS_TRUE;
}

static JSBool rx_line_start_at(const RegExpMatchState *st, const jschar *cp)
{
    return cp == st->cpBegin || (st->multiline && cp[-1] == '\n');
}

static JSBool rx_line_end_at(const RegExpMatchState *st, const jschar *cp)
{
    return cp == st->cpEnd || (st->multiline && *cp == '\n');
}

static JSBool rx_any_position(const RegExpMatchState *, const jschar *)
{
    return JS_TRUE;
}

/* The one-unit test that every match of the program at pc passes at its
 * first position, looking into groups: a test op, or the test of a "+" or
 * of a repetition that runs at least once; null when there is none. */
static const uint8 *rx_leading_test(const uint8 *pc, const uint8 *end)
{
    while (pc < end && *pc == RX_GROUP_START)
        pc += rx_op_length[RX_GROUP_START];
    if (pc >= end)
        return NULL;
    if (rx_op_is_test[*pc])
        return pc;
    if (*pc == RX_PLUS)
        return pc + 1;
    if (*pc == RX_REPEAT && RX_GET16(pc + 3) > 0 && pc + 7 < end && rx_op_is_test[pc[7]])
        return pc + 7;
    return NULL;
}

/*
 * The scan of a pattern led by a "*" or "+" over one unit.  Whether the
 * rest of the pattern matches from a position depends on that position
 * alone: every attempt starts with no group set and no loop entered.  An
 * attempt at p that fails has tried the rest after every unit of the run
 * from p that passes the test (and at p itself for "*"); an attempt from
 * inside that run would try a part of them, and one from the unit that
 * ends it (failing the test) the rest right there, so the scan goes on
 * after that unit.
 */
static const jschar *rx_match_backwards(RegExpMatchState *st, const uint8 *rest, const jschar *cp,
                                        size_t run, size_t least);

static const jschar *rx_scan_closure(RegExpMatchState *st, const uint8 *pc, const jschar *cp)
{
    const uint8 *test = pc + 1;
    JSBool plus = *pc == RX_PLUS;
    if (test + rx_test_length(test) == st->pcEnd) {
        /* The closure is the whole pattern: the first run it can take. */
        const jschar *p = plus ? rx_find_unit(test, cp, st->cpEnd) : cp;
        if (p == st->cpEnd && plus)
            return NULL;
        st->skipped = (uint32)(p - cp);
        return rx_run_end(test, p, st->cpEnd);
    }
    const uint8 *rest = test + rx_test_length(test);
    st->anchoring = JS_TRUE;
    const jschar *r = NULL;
    for (const jschar *p = cp; p <= st->cpEnd && !st->error;) {
        if (plus && (p = rx_find_unit(test, p, st->cpEnd)) == st->cpEnd)
            break;
        size_t run = (size_t)(rx_run_end(test, p, st->cpEnd) - p);
        if ((r = rx_match_backwards(st, rest, p, run, plus ? 1 : 0)) != NULL) {
            st->skipped = (uint32)(p - cp);
            break;
        }
        p += run + 1;
    }
    st->anchoring = JS_FALSE;
    return r;
}

/* The bytes of the op at pc with its operands. */
static uint32 rx_op_size(const uint8 *pc)
{
    switch (*pc) {
      case RX_LITERAL: case RX_LITERAL_FOLDED:
        return 2u + pc[1];
      case RX_WIDE_LITERAL: case RX_WIDE_LITERAL_FOLDED:
        return 2u + 2u * pc[1];
      default:
        return rx_test_length(pc);
    }
}

/* Whether a back reference of the program reads what a group holds. */
static JSBool rx_reads_groups(const uint8 *pc, const uint8 *end)
{
    for (; pc < end; pc += rx_op_size(pc)) {
        if (*pc == RX_BACKREF || *pc == RX_BACKREF_FOLDED)
            return JS_TRUE;
    }
    return JS_FALSE;
}

/* The program after the unit test at pc when that test is `test` itself
 * (both ops of a narrow test, byte for byte); null when it is not. */
static const uint8 *rx_past_same_test(const uint8 *pc, const uint8 *test)
{
    if (*pc != *test || *pc == RX_WIDE_CLASS || *pc == RX_NOT_WIDE_CLASS)
        return NULL;
    uint32 length = rx_op_length[*pc];
    for (uint32 i = 1; i < length; i++) {
        if (pc[i] != test[i])
            return NULL;
    }
    return pc + length;
}

/*
 * The scan of the program at pc, whose every match passes the unit test at
 * `test` first: positions that fail it get no attempt.  When pc begins
 * with that very test, an attempt runs the rest from the next unit.  When
 * the test is that of a "+" inside groups and no back reference reads the
 * groups, an attempt that fails fails from every unit of the run too (as
 * in rx_scan_closure: where the groups begin changes nothing else), so the
 * scan goes on after the run.
 */
static const jschar *rx_scan_units(RegExpMatchState *st, const uint8 *pc, const uint8 *test,
                                   const jschar *cp)
{
    const uint8 *after = NULL;
    JSBool overRuns = JS_FALSE;
    if (pc != st->pcEnd && *pc == RX_GROUP_START) {
        const uint8 *lead = pc;
        while (lead != st->pcEnd && *lead == RX_GROUP_START)
            lead += rx_op_length[RX_GROUP_START];
        overRuns = lead != st->pcEnd && *lead == RX_PLUS;
    } else if (pc != st->pcEnd) {
        after = rx_past_same_test(pc, test);
    }
    int readsGroups = -1;  /* unknown until an attempt fails */
    st->anchoring = JS_TRUE;
    const jschar *r = NULL;
    for (const jschar *p = cp; !st->error; p++) {
        if ((p = rx_find_unit(test, p, st->cpEnd)) == st->cpEnd)
            break;
        if (!after)
            r = js_MatchRegExpNode(st, pc, p);
        else
            r = after == st->pcEnd ? p + 1 : js_MatchRegExpNode(st, after, p + 1);
        if (r) {
            st->skipped = (uint32)(p - cp);
            break;
        }
        if (overRuns && readsGroups < 0)
            readsGroups = rx_reads_groups(st->program, st->pcEnd);
        if (overRuns && !readsGroups && (p = rx_run_end(test, p, st->cpEnd)) == st->cpEnd)
            break;
    }
    st->anchoring = JS_FALSE;
    return r;
}

/* Tries the op at pc at every position from cp to the end that passes
 * `at`; the first success sets skipped. */
static const jschar *rx_scan(RegExpMatchState *st, const uint8 *pc, const jschar *cp,
                             JSBool (*at)(const RegExpMatchState *, const jschar *))
{
    st->anchoring = JS_TRUE;
    const jschar *r = NULL;
    for (const jschar *p = cp; p <= st->cpEnd && !st->error; p++) {
        if (at(st, p) && (r = js_MatchRegExpNode(st, pc, p)) != NULL) {
            st->skipped = (uint32)(p - cp);
            break;
        }
    }
    st->anchoring = JS_FALSE;
    return r;
}

static const jschar *rx_match_group_start(RegExpMatchState *st, const uint8 *pc,
                                          const jschar *cp)
{
    uint16 n = RX_GET16(pc + 1);
    RegExpSpan saved = st->tentative[n];
    if (!rx_save_tentative(st, n))
        return NULL;
    st->tentative[n].chars = cp;
    st->tentative[n].length = 0;
    const jschar *r = js_MatchRegExpNode(st, pc + 3, cp);
    if (!r) {
        rx_restore_tentative(st, n, saved);
        return NULL;
    }
    RegExpSpan *span = &st->final[n];
    if (!span->chars) {
        if (!rx_set_final(st, n))
            return NULL;
        /* A group opened before the scan moved the match start is cut to
         * the match; it holds the scanning op, so it ends after the cut. */
        const jschar *matchStart = st->cpBegin + st->start + st->skipped;
        if (cp < matchStart) {
            span->length = (uint16)(span->length - (matchStart - cp));
            cp = matchStart;
        }
        span->chars = cp;
    }
    return r;
}

static const jschar *rx_match_group_end(RegExpMatchState *st, const uint8 *pc, const jschar *cp)
{
    uint16 n = RX_GET16(pc + 1);
    RegExpSpan saved = st->tentative[n];
    if (!rx_save_tentative(st, n))
        return NULL;
    uint16 length = (uint16)(cp - st->tentative[n].chars);
    st->tentative[n].length = length;
    const jschar *r = js_MatchRegExpNode(st, pc + 3, cp);
    if (!r) {
        rx_restore_tentative(st, n, saved);
        return NULL;
    }
    if (!st->final[n].chars) {
        if (!rx_set_final(st, n))
            return NULL;
        st->final[n].length = length;
        if (st->groupCount < n + 1)
            st->groupCount = (uint16)(n + 1);
    }
    return r;
}

/* A braced repeat: as many repetitions as fit (never fewer on a later
 * failure), then the rest; a failure takes back what the repetitions
 * recorded. */
static const jschar *rx_match_repeat(RegExpMatchState *st, const uint8 *pc, const jschar *cp)
{
    const uint8 *next = rx_target(st, pc);
    uint16 min = RX_GET16(pc + 3), max = RX_GET16(pc + 5);
    const uint8 *savedEnd = st->pcEnd;
    uint32 height = st->trailLength;
    uint32 count = 0;
    st->pcEnd = next;
    st->repeatDepth++;
    while (max == 0 || count < max) {
        const jschar *r = js_MatchRegExpNode(st, pc + 7, cp);
        if (!r)
            break;
        count++;
        JSBool still = r == cp;
        cp = r;
        if (still && max == 0 && count >= min)
            break;
    }
    st->pcEnd = savedEnd;
    st->repeatDepth--;
    const jschar *r = NULL;
    if (!st->error && count >= min)
        r = js_MatchRegExpNode(st, next, cp);
    if (!r)
        rx_trail_undo(st, height);
    return r;
}

/* Whether the unit at cp can begin what `first` matches: a unit test or a
 * literal's first unit. */
static inline JSBool rx_can_begin(const RegExpMatchState *st, const uint8 *first, const jschar *cp)
{
    if (rx_op_is_test[*first])
        return rx_test_at(st, first, cp);
    return cp != st->cpEnd && *cp == first[2];
}

/* The first op after the group ends at pc, which consume nothing. */
static const uint8 *rx_past_group_ends(const RegExpMatchState *st, const uint8 *pc)
{
    while (pc != st->pcEnd && *pc == RX_GROUP_END)
        pc += 3;
    return pc;
}

/* Tries the rest at cp + run, cp + run - 1 ... down to cp + least.  A rest
 * that begins with a single-unit test, a literal, or a closure over one
 * unit and a test, is entered only where a unit that can begin it is (also
 * after the ends of groups, as in ([a-z]+)@); an empty rest takes the
 * longest choice. */
static const jschar *rx_match_backwards(RegExpMatchState *st, const uint8 *rest, const jschar *cp,
                                        size_t run, size_t least)
{
    if (rest == st->pcEnd)
        return run >= least ? cp + run : NULL;
    if (rx_op_is_test[*rest]) {
        const uint8 *after = rest + rx_test_length(rest);
        for (size_t k = run + 1; k-- > least;) {
            if (!rx_test_at(st, rest, cp + k))
                continue;
            const jschar *r = js_MatchRegExpNode(st, after, cp + k + 1);
            if (r || st->error)
                return r;
        }
        return NULL;
    }
    if (*rest == RX_STAR || *rest == RX_OPTIONAL) {
        /* A closure over one unit, then a test: where neither passes, the
           closure takes nothing and the test fails. */
        const uint8 *own = rest + 1, *then = own + rx_test_length(own);
        if (then != st->pcEnd && rx_op_is_test[*then]) {
            for (size_t k = run + 1; k-- > least;) {
                if (!rx_test_at(st, own, cp + k) && !rx_test_at(st, then, cp + k))
                    continue;
                const jschar *r = js_MatchRegExpNode(st, rest, cp + k);
                if (r || st->error)
                    return r;
            }
            return NULL;
        }
    }
    /* A test right at rest was taken above. */
    const uint8 *first = rx_past_group_ends(st, rest);
    JSBool filtered = first != st->pcEnd && (rx_op_is_test[*first] || *first == RX_LITERAL);
    for (size_t k = run + 1; k-- > least;) {
        if (filtered && !rx_can_begin(st, first, cp + k))
            continue;
        const jschar *r = js_MatchRegExpNode(st, rest, cp + k);
        if (r || st->error)
            return r;
    }
    return NULL;
}

/* A closure over one unit: the run of units passing the test, then the
 * rest from the longest choice down. */
static const jschar *rx_match_closure(RegExpMatchState *st, const uint8 *pc, const jschar *cp)
{
    const uint8 *test = pc + 1, *rest = test + rx_test_length(test);
    if (*pc == RX_OPTIONAL)
        return rx_match_backwards(st, rest, cp, rx_test_at(st, test, cp) ? 1 : 0, 0);
    size_t run = (size_t)(rx_run_end(test, cp, st->cpEnd) - cp);
    return rx_match_backwards(st, rest, cp, run, *pc == RX_PLUS ? 1 : 0);
}

/* The back jump of a loop: when the iteration that ends here consumed
 * nothing, the loop is left for the rest of the pattern. */
static const jschar *rx_match_loop_exit(RegExpMatchState *st, const uint8 *loop, const jschar *cp,
                                        JSBool *tookExit)
{
    *tookExit = JS_FALSE;
    RegExpLoopMark *m = st->marks;
    while (m && m->pc != loop)
        m = m->up;
    if (!m || m->cp != cp)
        return NULL;
    *tookExit = JS_TRUE;
    m->pc = NULL;
    const jschar *r = js_MatchRegExpNode(st, rx_target(st, loop), cp);
    m->pc = loop;
    return r;
}

const jschar *js_MatchRegExpNode(RegExpMatchState *st, const uint8 *pc, const jschar *cp)
{
    if (!rx_stack_ok(st->stackLimit)) {
        rx_report_match_error(st, JS_FALSE);
        return NULL;
    }
    if (--st->stepsLeft == 0 && !rx_branch_check(st))
        return NULL;
    for (;;) {
        if (pc == st->pcEnd)
            return cp;
        uint8 op = *pc;
        if (rx_op_is_test[op]) {
            if (!rx_test_at(st, pc, cp))
                return NULL;
            cp++;
            pc += rx_test_length(pc);
            continue;
        }
        switch (op) {
          case RX_EMPTY:
            pc++;
            break;
          case RX_ALTERNATIVE: {
            RegExpLoopMark mark = {pc, cp, st->marks};
            st->marks = &mark;
            const jschar *r = js_MatchRegExpNode(st, pc + 3, cp);
            st->marks = mark.up;
            if (r || st->error)
                return r;
            pc = rx_target(st, pc);
            break;
          }
          case RX_JUMP: {
            const uint8 *target = rx_target(st, pc);
            if (target < pc) {
                JSBool tookExit;
                const jschar *r = rx_match_loop_exit(st, target, cp, &tookExit);
                if (tookExit)
                    return r;
            }
            pc = target;
            break;
          }
          case RX_LINE_START:
            if (st->multiline && !st->anchoring)
                return rx_scan(st, pc, cp, rx_line_start_at);
            if (!rx_line_start_at(st, cp))
                return NULL;
            pc++;
            break;
          case RX_END_ONLY:
            if (!st->anchoring)
                return rx_scan(st, pc, cp, rx_line_end_at);
            [[fallthrough]];
          case RX_LINE_END:
            if (!rx_line_end_at(st, cp))
                return NULL;
            pc++;
            break;
          case RX_WORD_BOUNDARY: case RX_NOT_WORD_BOUNDARY: {
            JSBool before = cp > st->cpBegin && JS_ISWORD(cp[-1]);
            JSBool after = cp < st->cpEnd && JS_ISWORD(*cp);
            if ((before != after) != (op == RX_WORD_BOUNDARY))
                return NULL;
            pc++;
            break;
          }
          case RX_REPEAT: {
            /* A repeat of one unit test takes as many units as pass it, up
               to the maximum, and never gives one back. */
            const uint8 *next = rx_target(st, pc), *test = pc + 7;
            if (!rx_op_is_test[*test] || test + rx_test_length(test) != next)
                return rx_match_repeat(st, pc, cp);
            uint16 min = RX_GET16(pc + 3), max = RX_GET16(pc + 5);
            const jschar *end = st->cpEnd;
            if (max != 0 && (size_t)(end - cp) > max)
                end = cp + max;
            const jschar *run = rx_run_end(test, cp, end);
            if (run - cp < min)
                return NULL;
            cp = run;
            pc = next;
            break;
          }
          case RX_STAR: case RX_PLUS: case RX_OPTIONAL:
            return rx_match_closure(st, pc, cp);
          case RX_GROUP_START:
            return rx_match_group_start(st, pc, cp);
          case RX_GROUP_END:
            return rx_match_group_end(st, pc, cp);
          case RX_BACKREF: case RX_BACKREF_FOLDED: {
            int32 n = rx_backref_length(st, pc, cp);
            if (n < 0)
                return NULL;
            cp += n;
            pc += 3;
            break;
          }
          case RX_LITERAL: case RX_LITERAL_FOLDED:
          case RX_WIDE_LITERAL: case RX_WIDE_LITERAL_FOLDED: {
            if (!rx_literal_matches(pc, cp, st->cpEnd))
                return NULL;
            JSBool wide = op == RX_WIDE_LITERAL || op == RX_WIDE_LITERAL_FOLDED;
            cp += pc[1];
            pc += 2 + pc[1] * (wide ? 2 : 1);
            break;
          }
          case RX_ANY_RUN: {
            size_t run = 0;
            while (cp + run < st->cpEnd && cp[run] != '\n')
                run++;
            return rx_match_backwards(st, pc + 1, cp, run, 0);
          }
          case RX_ANCHOR: {
            /* Where the pattern must begin with a unit test, the positions
               that fail it are passed over without an attempt. */
            if (pc[1] == RX_PLUS || pc[1] == RX_STAR)
                return rx_scan_closure(st, pc + 1, cp);
            const uint8 *test = rx_leading_test(pc + 1, st->pcEnd);
            if (!test)
                return rx_scan(st, pc + 1, cp, rx_any_position);
            return rx_scan_units(st, pc + 1, test, cp);
          }
          case RX_FIRST_CHAR_ANCHOR:
            return rx_scan_units(st, pc + 1 + rx_test_length(pc + 1), pc + 1, cp);
          default:
            /* Every op the compiler writes is handled above. */
            return NULL;
        }
    }
}

/* Execution and the statics. */

static const jschar rx_empty_chars[1] = {0};
static const RegExpSpan rx_empty_span = {0, rx_empty_chars};

/* A final span for the statics: a group that never closed is empty. */
static RegExpSpan rx_group_span(const RegExpMatchState *st, uint16 n)
{
    return st->final[n].chars ? st->final[n] : rx_empty_span;
}

/* Room in the extra-groups array for `slots` spans (groups 10 and up): 10
 * spans at first, 10 more whenever a slot to write lies beyond it. */
static JSBool rx_reserve_more_parens(JSContext *cx, JSRegExpStatics *res, uint32 slots)
{
    if (slots <= res->moreLength)
        return JS_TRUE;
    uint32 length = res->moreLength + (slots - res->moreLength + 9) / 10 * 10;
    RegExpSpan *more = (RegExpSpan *)rx_resize(res->moreParens, length * sizeof(RegExpSpan));
    if (!more) {
        JS_ReportOutOfMemory(cx);
        return JS_FALSE;
    }
    res->moreParens = more;
    res->moreLength = (uint16)length;
    return JS_TRUE;
}

/* A new string of span as the fresh property id of obj, whose own scope
 * is scope. */
static JSBool rx_add_span(JSContext *cx, JSObject *obj, JSScope *scope, jsid id, RegExpSpan span)
{
    JSString *str = js_NewPieceString(cx, span.chars, span.length);
    return str && js_AddFreshProperty(cx, obj, scope, id, STRING_TO_JSVAL(str), JS_PropertyStub,
                                      JS_PropertyStub, JSPROP_ENUMERATE);
}

/* The match array of a pattern with more groups than the layouts serve,
 * new and made with its final length: its properties are added directly to
 * its own scope, in the order that defining them one by one gives. */
static JSObject *rx_build_match_array(JSContext *cx, const RegExpMatchState *st, JSString *str,
                                      RegExpSpan match)
{
    JSObject *obj = js_NewArrayObject(cx, (jsuint)st->groupCount + 1, NULL);
    if (!obj || !js_ReserveSlots(cx, obj, (uint32)st->groupCount + 3))
        return NULL;
    JSScope *scope = js_MakeScopeOwn(cx, obj);
    if (!scope || !rx_add_span(cx, obj, scope, INT_TO_JSVAL(0), match))
        return NULL;
    for (uint16 n = 0; n < st->groupCount; n++) {
        if (!rx_add_span(cx, obj, scope, INT_TO_JSVAL(n + 1), rx_group_span(st, n)))
            return NULL;
    }
    JSAtomState *atoms = &cx->runtime->atomState;
    if (!js_AddFreshProperty(cx, obj, scope, ATOM_TO_JSID(atoms->indexAtom),
                             INT_TO_JSVAL((jsint)(match.chars - st->cpBegin)), JS_PropertyStub,
                             JS_PropertyStub, JSPROP_ENUMERATE) ||
        !js_AddFreshProperty(cx, obj, scope, ATOM_TO_JSID(atoms->inputAtom),
                             STRING_TO_JSVAL(str), JS_PropertyStub, JS_PropertyStub,
                             JSPROP_ENUMERATE)) {
        return NULL;
    }
    return obj;
}

/* The layout of the match arrays of a pattern with groupCount groups (the
 * match, the groups, "index", "input"), made at its first use. */
static JSScope *rx_match_layout(JSContext *cx, uint16 groupCount)
{
    JSScope **layoutp = &cx->runtime->matchLayouts[groupCount];
    if (!*layoutp) {
        JSAtomState *atoms = &cx->runtime->atomState;
        const jsid names[2] = {ATOM_TO_JSID(atoms->indexAtom), ATOM_TO_JSID(atoms->inputAtom)};
        *layoutp = js_NewArrayLayout(cx, (jsuint)groupCount + 1, names, 2);
    }
    return *layoutp;
}

/* The match array: the match, its groups, "index" and "input", on the
 * layout of its group count, each value written to its slot.  The strings
 * made meanwhile are rooted by the array, newborn itself. */
static JSObject *rx_new_match_array(JSContext *cx, const RegExpMatchState *st, JSString *str,
                                    RegExpSpan match)
{
    if (st->groupCount >= JS_MATCH_LAYOUTS)
        return rx_build_match_array(cx, st, str, match);
    jsuint length = (jsuint)st->groupCount + 1;
    JSScope *layout = rx_match_layout(cx, st->groupCount);
    JSObject *obj = layout ? js_NewLayoutArray(cx, layout, length) : NULL;
    if (!obj)
        return NULL;
    OBJ_SET_SLOT(obj, ARRAY_LAYOUT_SLOT(length), INT_TO_JSVAL((jsint)(match.chars - st->cpBegin)));
    OBJ_SET_SLOT(obj, ARRAY_LAYOUT_SLOT(length + 1), STRING_TO_JSVAL(str));
    for (uint16 n = 0; n < length; n++) {
        RegExpSpan span = n ? rx_group_span(st, (uint16)(n - 1)) : match;
        JSString *part = js_NewPieceString(cx, span.chars, span.length);
        if (!part)
            return NULL;
        OBJ_SET_SLOT(obj, ARRAY_LAYOUT_SLOT(n), STRING_TO_JSVAL(part));
    }
    return obj;
}

/* A match from the state's match start to e: the result value, then the
 * statics. */
static JSBool rx_record_match(JSContext *cx, const RegExpMatchState *st, JSString *str,
                              const jschar *e, JSBool test, jsval *rval)
{
    JSRegExpStatics *res = &cx->regExpStatics;
    size_t matchStart = st->start + st->skipped;
    RegExpSpan match = {(uint16)(e - (st->cpBegin + matchStart)), st->cpBegin + matchStart};

    if (st->groupCount > REGEXP_PAREN_SLOTS &&
        !rx_reserve_more_parens(cx, res, st->groupCount - REGEXP_PAREN_SLOTS)) {
        return JS_FALSE;
    }
    if (test) {
        *rval = JSVAL_TRUE;
    } else {
        JSObject *obj = rx_new_match_array(cx, st, str, match);
        if (!obj) {
            cx->newborn[GCX_OBJECT] = NULL;
            cx->newborn[GCX_STRING] = NULL;
            return JS_FALSE;
        }
        *rval = OBJECT_TO_JSVAL(obj);
    }

    for (uint16 n = 0; n < st->groupCount; n++) {
        if (n < REGEXP_PAREN_SLOTS)
            res->parens[n] = rx_group_span(st, n);
        else
            res->moreParens[n - REGEXP_PAREN_SLOTS] = rx_group_span(st, n);
    }
    res->parenCount = st->groupCount;
    res->lastParen = st->groupCount ? rx_group_span(st, (uint16)(st->groupCount - 1))
                                    : rx_empty_span;
    res->lastMatch = match;
    if (cx->version == JSVERSION_1_2) {
        res->leftContext.chars = st->cpBegin + st->start;
        res->leftContext.length = (uint16)st->skipped;
    } else {
        res->leftContext.chars = st->cpBegin;
        res->leftContext.length = (uint16)matchStart;
    }
    res->rightContext.chars = e;
    res->rightContext.length = (uint16)(st->cpEnd - e);
    res->matched = str;
    return JS_TRUE;
}

/* The unit test of a program that is its first-unit scan over that very
 * test and nothing more, or its scan over a closure of one unit test and
 * nothing more (*closurep the closure's op, else 0); else null. */
static const uint8 *rx_whole_unit_test(const uint8 *program, const uint8 *end, uint8 *closurep)
{
    *closurep = 0;
    if (end - program < 3)
        return NULL;
    if (*program == RX_ANCHOR && (program[1] == RX_PLUS || program[1] == RX_STAR) &&
        rx_op_is_test[program[2]] && program + 2 + rx_test_length(program + 2) == end) {
        *closurep = program[1];
        return program + 2;
    }
    if (*program != RX_FIRST_CHAR_ANCHOR)
        return NULL;
    const uint8 *test = program + 1, *pc = test + rx_test_length(test);
    return pc != end && rx_past_same_test(pc, test) == end ? test : NULL;
}

/* A run of a program of one unit test or one closure over it, as the
 * matcher's scan runs it (one entry: its stack check and its step),
 * without the matcher. */
static const jschar *rx_run_unit_test(RegExpMatchState *st, const jschar *cp)
{
    if (!rx_stack_ok(st->stackLimit)) {
        rx_report_match_error(st, JS_FALSE);
        return NULL;
    }
    if (--st->stepsLeft == 0 && !rx_branch_check(st))
        return NULL;
    const jschar *p = cp;
    if (st->unitClosure != RX_STAR) {
        p = rx_find_unit(st->unitTest, cp, st->cpEnd);
        if (p == st->cpEnd)
            return NULL;
    }
    st->skipped = (uint32)(p - cp);
    return st->unitClosure ? rx_run_end(st->unitTest, p, st->cpEnd) : p + 1;
}

/* The spans of a run's groups up to this many live in its caller's frame,
 * of more on the C heap. */
typedef struct RegExpLocalSpans {
    RegExpSpan spans[2 * REGEXP_PAREN_SLOTS];
} RegExpLocalSpans;

/* Sets up st for runs of re over str; false after a report. */
static JSBool rx_begin_runs(RegExpMatchState *st, JSContext *cx, const JSRegExp *re,
                            JSString *str, RegExpLocalSpans *local)
{
    memset(st, 0, sizeof *st);
    st->cx = cx;
    st->program = re->program;
    st->pcEnd = re->program + re->length;
    st->cpBegin = str->chars;
    st->cpEnd = str->chars + str->length;
    st->parenCount = re->parenCount;
    st->stackLimit = rx_stack_limit();
    st->stepsLeft = RX_BRANCH_STEPS;
    st->unitTest = rx_whole_unit_test(st->program, st->pcEnd, &st->unitClosure);
    if (re->parenCount > REGEXP_PAREN_SLOTS) {
        st->tentative = (RegExpSpan *)rt_malloc(2 * (size_t)re->parenCount * sizeof(RegExpSpan));
        if (!st->tentative) {
            JS_ReportOutOfMemory(cx);
            return JS_FALSE;
        }
    } else if (re->parenCount) {
        st->tentative = local->spans;
    }
    st->final = st->tentative + re->parenCount;
    return JS_TRUE;
}

/* One run from index (at most the length): the end of the match, or null
 * (st->error after a report).  Every group starts unset; what the last run
 * left behind (spans, trail, the match start) is forgotten. */
static const jschar *rx_run(RegExpMatchState *st, size_t index)
{
    size_t length = (size_t)(st->cpEnd - st->cpBegin);
    st->multiline = st->cx->regExpStatics.multiline;  /* a step may have set it */
    st->start = index < length ? index : length;
    st->skipped = 0;
    st->groupCount = 0;
    st->trailLength = 0;
    if (st->unitTest)
        return rx_run_unit_test(st, st->cpBegin + st->start);
    if (st->parenCount)
        memset(st->tentative, 0, 2 * (size_t)st->parenCount * sizeof(RegExpSpan));
    return js_MatchRegExpNode(st, st->program, st->cpBegin + st->start);
}

static void rx_end_runs(RegExpMatchState *st, RegExpLocalSpans *local)
{
    if (st->tentative && st->tentative != local->spans)
        rt_free(st->tentative);
    if (st->trail)
        rt_free(st->trail);
}

JSBool js_ExecuteRegExp(JSContext *cx, JSRegExp *re, JSString *str, size_t *indexp,
                        JSBool test, jsval *rval)
{
    RegExpMatchState st;
    RegExpLocalSpans local;
    if (!rx_begin_runs(&st, cx, re, str, &local))
        return JS_FALSE;
    const jschar *e = rx_run(&st, *indexp);
    JSBool ok = !st.error;
    if (ok && !e) {
        *rval = JSVAL_NULL;
    } else if (ok) {
        ok = rx_record_match(cx, &st, str, e, test, rval);
        if (ok)
            *indexp = (size_t)(e - st.cpBegin);
    }
    rx_end_runs(&st, &local);
    return ok;
}

JSBool js_ExecuteRegExpAll(JSContext *cx, JSRegExp *re, JSString *str, JSRegExpStep step,
                           void *data)
{
    RegExpMatchState st;
    RegExpLocalSpans local;
    if (!rx_begin_runs(&st, cx, re, str, &local))
        return JS_FALSE;
    JSBool ok = JS_TRUE;
    size_t index = 0;
    for (jsint count = 0; ok && index <= str->length; count++) {
        const jschar *e = rx_run(&st, index);
        if (!e) {
            ok = !st.error;
            break;
        }
        jsval found;
        JSBool empty = e == st.cpBegin + st.start + st.skipped;
        index = (size_t)(e - st.cpBegin);
        ok = rx_record_match(cx, &st, str, e, JS_TRUE, &found) && step(cx, count, data);
        if (empty) {
            if (index == str->length)
                break;
            index++;
        }
    }
    rx_end_runs(&st, &local);
    return ok;
}

void js_ClearRegExpStatics(JSContext *cx)
{
    JSRegExpStatics *res = &cx->regExpStatics;
    res->input = NULL;
    res->multiline = JS_FALSE;
    res->parenCount = 0;
    for (int i = 0; i < REGEXP_PAREN_SLOTS; i++)
        res->parens[i] = rx_empty_span;
    res->lastMatch = res->lastParen = rx_empty_span;
    res->leftContext = res->rightContext = rx_empty_span;
    res->matched = NULL;
}

JSBool js_InitRegExpStatics(JSContext *cx, JSRegExpStatics *res)
{
    js_ClearRegExpStatics(cx);
    return js_AddRoot(cx, &res->input, "res->input") &&
           js_AddRoot(cx, &res->matched, "res->matched");
}

void js_FreeRegExpStatics(JSContext *cx, JSRegExpStatics *res)
{
    if (res->moreParens) {
        rt_free(res->moreParens);
        res->moreParens = NULL;
        res->moreLength = 0;
    }
    js_RemoveRoot(cx, &res->input);
    js_RemoveRoot(cx, &res->matched);
}
