/*
 * jsdecomp.cpp: text buffers and quoting, source printers, the decompiler
 * and the value generator of error messages (jsdecomp.h).
 *
 * The decompiler executes bytecode symbolically: each instruction that
 * makes a value pushes the text of its expression onto an expression stack,
 * each consumer pops its operands' texts, parenthesising an operand whose
 * opcode binds less tightly than the consumer's, and statements are printed
 * as soon as their last instruction is met.  Source notes say which
 * statement a jump belongs to.  Every sub-range handed to a recursive call
 * lies strictly inside the current one, so bytecode of a wrong shape ends
 * the decompilation instead of reading outside the range or the stack.
 */
#include "jsdecomp.h"

#include <string.h>

#include <basert16/prdtoa.h>
#include <basert16/prhost.h>
#include <basert16/prprf.h>

#include "jsatom.h"
#include "jscntxt.h"
#include "jsdbgapi.h"
#include "jsfun.h"
#include "jsinterp.h"
#include "jsobj.h"
#include "jsopcode.h"
#include "jsqsort.h"
#include "jsscope.h"
#include "jsscript.h"
#include "jssrcnote.h"
#include "jsstr.h"

/* Bytes that stand for reads which first drop the value above their
 * operands; they occur only in the value generator's copies of bytecode
 * and take the rows of getprop and getelem. */
#define JSOP_GETPROP_DISCARD 254
#define JSOP_GETELEM_DISCARD 255

/* Handlers answer a result fragment's offset, -1 on a failure, or
 * DC_NONE when the instruction makes no expression. */
#define DC_NONE (-2)

/* Text buffers. */

JSBool js_GrowPrintBuffer(JSPrintBuffer *sp, uint32 n)
{
    PRArenaPool *pool = sp->pool;
    char *base = NULL;
    if (sp->size + n >= sp->size && sp->size + n <= 0x7FFFFFFF) {
        base = sp->base ? (char *)PR_ARENA_GROW(pool, sp->base, sp->size, n)
                        : (char *)PR_ARENA_ALLOCATE(pool, n);
    }
    if (!base) {
        JS_ReportOutOfMemory(sp->context);
        return JS_FALSE;
    }
    sp->base = base;
    sp->size += n;
    return JS_TRUE;
}

/* Makes room for n more bytes and their terminator at the write position. */
static JSBool dc_reserve(JSPrintBuffer *sp, uint32 n)
{
    int32 shortfall = sp->offset + (int32)n + 1 - (int32)sp->size;
    if (shortfall <= 0)
        return JS_TRUE;
    return js_GrowPrintBuffer(sp, (uint32)shortfall);
}

int32 js_PutText(JSPrintBuffer *sp, const char *text, uint32 length)
{
    /* The text may be a fragment of this very buffer, which growing moves. */
    ptrdiff_t inside = -1;
    if (sp->base && text >= sp->base && text < sp->base + sp->size)
        inside = text - sp->base;
    if (!dc_reserve(sp, length))
        return -1;
    if (inside >= 0)
        text = sp->base + inside;
    int32 offset = sp->offset;
    memmove(sp->base + offset, text, length);
    sp->offset += length;
    sp->base[sp->offset] = 0;
    return offset;
}

static int32 dc_vformat(JSPrintBuffer *sp, const char *format, va_list ap)
{
    char *text = PR_vsmprintf(format, ap);
    if (!text) {
        JS_ReportOutOfMemory(sp->context);
        return -1;
    }
    size_t length = strlen(text);
    int32 offset = js_PutText(sp, text, (uint32)length);
    rt_free(text);
    return offset;
}

int32 js_FormatText(JSPrintBuffer *sp, const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    int32 offset = dc_vformat(sp, format, ap);
    va_end(ap);
    return offset;
}

/* Appends a zero-terminated text. */
static int32 dc_put(JSPrintBuffer *sp, const char *text)
{
    return js_PutText(sp, text, (uint32)strlen(text));
}

/* Quoting. */

/* Characters written as a backslash and a letter. */
static const jschar dc_escapes[][2] = {
    {'\b', 'b'}, {'\f', 'f'}, {'\n', 'n'}, {'\r', 'r'}, {'\t', 't'},
    {'\v', 'v'}, {'"', '"'}, {'\'', '\''}, {'\\', '\\'},
};

/* Copies a run of printable ASCII characters, one byte each. */
static JSBool dc_put_run(JSPrintBuffer *sp, const jschar *s, size_t n)
{
    char chunk[256];
    while (n) {
        size_t k = n < sizeof chunk ? n : sizeof chunk;
        for (size_t i = 0; i < k; i++)
            chunk[i] = (char)s[i];
        if (js_PutText(sp, chunk, (uint16)k) < 0)
            return JS_FALSE;
        s += k;
        n -= k;
    }
    return JS_TRUE;
}

static int32 dc_put_escape(JSPrintBuffer *sp, jschar c)
{
    for (const jschar *e : dc_escapes) {
        if (e[0] == c)
            return js_FormatText(sp, "\\%c", (int)e[1]);
    }
    return c > 0xFF ? js_FormatText(sp, "\\u%04X", (unsigned)c)
                    : js_FormatText(sp, "\\x%02X", (unsigned)c);
}

char *js_QuoteIntoBuffer(JSPrintBuffer *sp, JSString *str, jschar quote)
{
    /* The empty put allocates the buffer even for an empty text. */
    int32 start = js_PutText(sp, "", 0);
    if (start < 0 || (quote && js_FormatText(sp, "%c", (int)quote) < 0))
        return NULL;
    const jschar *s = str->chars, *end = s + str->length;
    while (s < end) {
        const jschar *t = s;
        while (t < end && *t >= 0x20 && *t < 0x7F && *t != quote && *t != '\\')
            t++;
        if (!dc_put_run(sp, s, (size_t)(t - s)))
            return NULL;
        if (t == end)
            break;
        if (dc_put_escape(sp, *t) < 0)
            return NULL;
        s = t + 1;
    }
    if (quote && js_FormatText(sp, "%c", (int)quote) < 0)
        return NULL;
    return sp->base + start;
}

JSString *js_QuoteString(JSContext *cx, JSString *str, jschar quote)
{
    char *mark = PR_ARENA_MARK(&cx->tempPool);
    JSPrintBuffer buffer = {cx, &cx->tempPool, NULL, 0, 0};
    char *text = js_QuoteIntoBuffer(&buffer, str, quote);
    JSString *quoted = text ? JS_NewStringCopyZ(cx, text) : NULL;
    PR_ARENA_RELEASE(&cx->tempPool, mark);
    return quoted;
}

/* Printers. */

JSSourcePrinter *js_NewSourcePrinter(JSContext *cx, const char *name, uintn indent)
{
    JSSourcePrinter *jp = (JSSourcePrinter *)JS_malloc(cx, sizeof(JSSourcePrinter));
    if (!jp)
        return NULL;
    PR_InitArenaPool(&jp->pool, name, 256, 1);
    jp->buffer = {cx, &jp->pool, NULL, 0, 0};
    jp->indent = (uint16)indent;
    jp->script = NULL;
    jp->scope = NULL;
    JSStackFrame *fp = cx->fp;
    if (fp && fp->scopeChain && OBJ_IS_NATIVE(fp->scopeChain)) {
        JSObject *obj = fp->scopeChain;
        /* A chain whose Call object is unmade starts with that Call object. */
        JSBool headIsCall = (fp->callObjectState & (FRAME_CALL_UNMADE | FRAME_CHAIN_INHERITED)) ||
                            OBJ_GET_CLASS(obj) == &js_CallClass;
        if (headIsCall && fp->fun && fp->fun->object)
            obj = fp->fun->object;
        jp->scope = OBJ_SCOPE(obj);
    }
    return jp;
}

void js_DestroySourcePrinter(JSSourcePrinter *jp)
{
    JSContext *cx = jp->buffer.context;
    PR_FinishArenaPool(&jp->pool);
    JS_free(cx, jp);
}

JSString *js_SourcePrinterText(JSSourcePrinter *jp)
{
    JSContext *cx = jp->buffer.context;
    if (!jp->buffer.base || jp->buffer.offset == 0)
        return js_GetEmptyString(cx);
    JSString *str = JS_NewStringCopyZ(cx, jp->buffer.base);
    if (!str)
        return NULL;
    PR_FreeArenaPool(&jp->pool);
    jp->buffer.base = NULL;
    jp->buffer.size = 0;
    jp->buffer.offset = 0;
    return str;
}

static int32 dc_vprint(JSSourcePrinter *jp, const char *format, va_list ap)
{
    int32 before = jp->buffer.offset;
    if (*format == '\t') {
        if (js_FormatText(&jp->buffer, "%*s", (int)jp->indent, "") < 0)
            return -1;
        format++;
    }
    if (dc_vformat(&jp->buffer, format, ap) < 0)
        return -1;
    return jp->buffer.offset - before;
}

int32 js_PrintSource(JSSourcePrinter *jp, const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    int32 written = dc_vprint(jp, format, ap);
    va_end(ap);
    return written;
}

JSBool js_PutSource(JSSourcePrinter *jp, const char *text)
{
    return dc_put(&jp->buffer, text) >= 0;
}

/* Names of arguments and variables. */

/* The name of a property as its first symbol gives it, or, for a parameter
 * moved aside by a later one of the same name, as its own id holds it. */
static JSString *dc_property_name(JSScopeProperty *sprop)
{
    jsid id = sprop->symbols ? sym_id(sprop->symbols) : JSVAL_VOID;
    if (sprop->symbols && JSID_IS_ATOM(id))
        return ATOM_TO_STRING(JSID_TO_ATOM(id));
    return JSVAL_IS_STRING(sprop->id) ? JSVAL_TO_STRING(sprop->id) : NULL;
}

JSAtom *js_LocalNameAtom(JSScope *scope, JSPropertyOp getter, uintn slot)
{
    if (!scope)
        return NULL;
    for (JSScopeProperty *sprop = scope->props; sprop; sprop = sprop->next) {
        if (sprop->getter == getter && sprop->id == INT_TO_JSVAL(slot) && sprop->symbols &&
            JSID_IS_ATOM(sym_id(sprop->symbols)))
            return JSID_TO_ATOM(sym_id(sprop->symbols));
    }
    return NULL;
}

/* The expression stack. */

typedef struct JSExprStack {
    JSPrintBuffer buffer;   /* fragments, in the context's temporary pool */
    int32 *offsets;         /* start of each fragment's text */
    jsbytecode *opcodes;    /* the opcode each fragment was made under */
    uint16 top;             /* fragments on the stack */
    JSSourcePrinter *printer;
    uint16 capacity;        /* entries of offsets and opcodes */
    ptrdiff_t noteBias;     /* script address minus range address: nonzero
                               for a copy, whose notes and traps are the
                               script's at the same distance */
    jsbytecode *begin;      /* the whole range decompiled on this stack */
} JSExprStack;

#define DC_TEXT(ss, off) ((ss)->buffer.base + (off))

/* Opcodes and their rows; 254 and 255 read as getprop and getelem. */
static const JSOpcodeInfo *dc_row(uintn op)
{
    if (op == JSOP_GETPROP_DISCARD)
        op = JSOP_GETPROP;
    else if (op == JSOP_GETELEM_DISCARD)
        op = JSOP_GETELEM;
    return &js_OpcodeInfoTable[op];
}

static uint8 dc_prec(uintn op)
{
    return dc_row(op)->precedence;
}

/* The opcode at pc, the one a trap covers when pc holds a trap; JSOP_LIMIT
 * for a byte that is no opcode or a trap with nothing saved. */
static uintn dc_opcode_at(JSExprStack *ss, jsbytecode *pc)
{
    uintn op = *pc;
    if (op == JSOP_TRAP) {
        JSContext *cx = ss->buffer.context;
        op = JS_GetTrapOpcode(cx, ss->printer->script, pc + ss->noteBias);
    }
    if (op >= JSOP_LIMIT && op != JSOP_GETPROP_DISCARD && op != JSOP_GETELEM_DISCARD)
        return JSOP_LIMIT;
    return op;
}

/* The length of the instruction at pc, or 0 when it would not end by end. */
static int32 dc_length(uintn op, jsbytecode *pc, jsbytecode *end)
{
    const JSOpcodeInfo *cs = dc_row(op);
    if (cs->length > 0)
        return pc + cs->length <= end ? cs->length : 0;
    /* The switches: their counts must lie inside the range to be read. */
    if (pc + 7 > end)
        return 0;
    uint32 length = js_InstructionLength((JSOp)op, pc);
    return length <= (uint32)(end - pc) ? (int32)length : 0;
}

static jssrcnote *dc_note(JSExprStack *ss, jsbytecode *pc)
{
    return js_GetSrcNote(ss->printer->script, pc + ss->noteBias);
}

static JSSrcNoteType dc_note_type(JSExprStack *ss, jsbytecode *pc)
{
    jssrcnote *sn = dc_note(ss, pc);
    return sn ? SN_TYPE(sn) : SRC_NULL;
}

static JSAtom *dc_atom_at(JSExprStack *ss, uintn index)
{
    return js_GetAtom(ss->buffer.context, &ss->printer->script->atomMap, index);
}

/* The text of a string atom (names, labels), or null. */
static const char *dc_atom_text(JSAtom *atom)
{
    return atom && ATOM_IS_STRING(atom) ? JS_GetStringBytes(ATOM_TO_STRING(atom)) : NULL;
}

static JSBool dc_push(JSExprStack *ss, int32 offset, uintn op)
{
    if (offset < 0 || ss->top == ss->capacity || !dc_reserve(&ss->buffer, 3))
        return JS_FALSE;
    ss->offsets[ss->top] = offset;
    ss->opcodes[ss->top] = (jsbytecode)op;
    ss->top++;
    /* The gap: the fragment's terminator and two bytes for a "(". */
    memset(ss->buffer.base + ss->buffer.offset + 1, 0, 3);
    ss->buffer.offset += 3;
    return JS_TRUE;
}

/* Removes the top fragment, parenthesised in place when its opcode binds
 * less tightly than the consumer op; -1 when the stack is empty. */
static int32 dc_pop(JSExprStack *ss, uintn op)
{
    if (ss->top == 0)
        return -1;
    ss->top--;
    int32 offset = ss->offsets[ss->top];
    uint8 prec = dc_prec(ss->opcodes[ss->top]);
    char *text = DC_TEXT(ss, offset);
    if (prec == 0 || prec >= dc_prec(op)) {
        ss->buffer.offset = offset;
        return offset;
    }
    size_t length = strlen(text);
    memmove(text - 1, text, length);
    text[-2] = '(';
    text[length - 1] = ')';
    text[length] = 0;
    ss->buffer.offset = offset + (int32)length;
    return offset - 2;
}

/* Keeps a popped fragment as the result: the write position goes back to
 * its end. */
static int32 dc_keep(JSExprStack *ss, int32 offset)
{
    ss->buffer.offset = offset + (int32)strlen(DC_TEXT(ss, offset));
    return offset;
}

/* Decompiler helpers. */

static JSBool dc_code(JSExprStack *ss, jsbytecode *pc, int32 length);

/* A handler's range [a, b) must lie inside (pc, end]. */
static JSBool dc_sub(JSExprStack *ss, jsbytecode *pc, jsbytecode *end, jsbytecode *a,
                     jsbytecode *b)
{
    if (a <= pc || a > b || b > end)
        return JS_FALSE;
    return dc_code(ss, a, (int32)(b - a));
}

static void dc_indent(JSSourcePrinter *jp, int delta)
{
    int indent = (int)jp->indent + delta;
    jp->indent = (uint16)(indent < 0 ? 0 : indent);
}

/* Whether a string prints as a name: an identifier that is no keyword. */
static JSBool dc_is_name(JSAtom *atom)
{
    return ATOM_IS_STRING(atom) && atom->kwindex >= 128 &&
           js_StringIsIdentifier(ATOM_TO_STRING(atom));
}

/*
 * A property name as source shows it, in a new heap text (rt_free): after
 * an object (member) ".p", or ["p q"] when the name is no identifier; as an
 * initialiser's key p or "p q".  Null after a reported failure.
 */
static char *dc_property_text(JSExprStack *ss, JSAtom *atom, JSBool member)
{
    JSContext *cx = ss->buffer.context;
    char *text;
    if (dc_is_name(atom)) {
        text = PR_smprintf(member ? ".%s" : "%s", JS_GetStringBytes(ATOM_TO_STRING(atom)));
    } else {
        JSString *str = ATOM_IS_STRING(atom) ? js_QuoteString(cx, ATOM_TO_STRING(atom), '"')
                                             : js_ValueToString(cx, ATOM_KEY(atom));
        if (!str)
            return NULL;
        text = PR_smprintf(member ? "[%s]" : "%s", JS_GetStringBytes(str));
    }
    if (!text)
        JS_ReportOutOfMemory(cx);
    return text;
}

/* The name an argument, variable or atom operand stands for, or null. */
static const char *dc_name_of(JSExprStack *ss, uintn op, jsbytecode *pc)
{
    uint32 kind = dc_row(op)->format & OPFMT_KINDMASK;
    if (kind == OPFMT_ARGSLOT || kind == OPFMT_VARSLOT) {
        JSPropertyOp getter =
            kind == OPFMT_ARGSLOT ? js_GetArgumentProperty : js_GetVariableProperty;
        return dc_atom_text(js_LocalNameAtom(ss->printer->scope, getter, GET_UINT16(pc)));
    }
    return dc_atom_text(dc_atom_at(ss, GET_ATOM_INDEX(pc)));
}

/* The text of a function, printed by a printer of its own that starts at
 * this printer's indentation and scope; null on a failure. */
static JSString *dc_function_text(JSExprStack *ss, JSFunction *fun, JSBool newlines,
                                  JSBool *madep)
{
    JSSourcePrinter *outer = ss->printer;
    JSSourcePrinter *jp =
        js_NewSourcePrinter(ss->buffer.context, JS_GetFunctionName(fun), outer->indent);
    *madep = jp != NULL;
    if (!jp)
        return NULL;
    jp->scope = outer->scope;
    JSString *str = js_DecompileFunctionText(jp, fun, newlines) ? js_SourcePrinterText(jp) : NULL;
    js_DestroySourcePrinter(jp);
    return str;
}

/* The function an object atom holds, or null. */
static JSFunction *dc_function_of(JSContext *cx, JSAtom *atom)
{
    if (!atom || !ATOM_IS_OBJECT(atom) || JSVAL_IS_NULL(ATOM_KEY(atom)))
        return NULL;
    JSObject *obj = ATOM_TO_OBJECT(atom);
    if (OBJ_GET_CLASS(obj) != &js_FunctionClass)
        return NULL;
    return (JSFunction *)JS_GetPrivate(cx, obj);
}

/* A literal of the number, string and object instructions, or DC_NONE. */
static int32 dc_literal(JSExprStack *ss, JSAtom *atom)
{
    JSContext *cx = ss->buffer.context;
    jsval key = ATOM_KEY(atom);
    if (JSVAL_IS_INT(key) && !JSVAL_IS_VOID(key))
        return js_FormatText(&ss->buffer, "%ld", (long)JSVAL_TO_INT(key));
    if (JSVAL_IS_DOUBLE(key)) {
        char number[32];
        PR_cnvtf(number, sizeof number, 20, *JSVAL_TO_DOUBLE(key));
        return dc_put(&ss->buffer, number);
    }
    if (JSVAL_IS_STRING(key)) {
        int32 offset = ss->buffer.offset;
        return js_QuoteIntoBuffer(&ss->buffer, JSVAL_TO_STRING(key), '"') ? offset : -1;
    }
    if (JSVAL_IS_BOOLEAN(key) || JSVAL_IS_VOID(key))
        return DC_NONE;
    JSFunction *fun = dc_function_of(cx, atom);
    JSBool made;
    JSString *str = fun ? dc_function_text(ss, fun, JS_FALSE, &made) : js_ValueToString(cx, key);
    return str ? dc_put(&ss->buffer, JS_GetStringBytes(str)) : -1;
}

/* "-" before "-a" or "--a", and "+" before "+a", keep a space between. */
static const char *dc_unary_space(const char *token, const char *operand)
{
    char last = token[strlen(token) - 1];
    return (last == '-' || last == '+') && operand[0] == last ? " " : "";
}

/* Statements. */

static JSBool dc_print_label(JSSourcePrinter *jp, const char *label)
{
    uint16 indent = jp->indent;
    dc_indent(jp, -4);
    JSBool ok = js_PrintSource(jp, "\t%s:\n", label) >= 0;
    jp->indent = indent;
    return ok;
}

/* The block after a for-loop initialiser (at pc, the nop or pop with the
 * for note); *stepp gets the distance to the loop's end. */
static JSBool dc_for_loop(JSExprStack *ss, jsbytecode *pc, jsbytecode *end, const char *init,
                          uintn op, int32 *stepp)
{
    JSSourcePrinter *jp = ss->printer;
    jssrcnote *sn = dc_note(ss, pc);
    jsbytecode *p = pc + 1;
    int32 cond = js_GetSrcNoteOffset(sn, 0), update = js_GetSrcNoteOffset(sn, 1),
          tail = js_GetSrcNoteOffset(sn, 2);
    if (cond < 0 || cond > update || update > tail || p + tail + 3 > end ||
        dc_opcode_at(ss, p + tail) != JSOP_GOTO || GET_JUMP_OFFSET(p + tail) != -tail)
        return JS_FALSE;
    if (js_PrintSource(jp, "\tfor (%s;", init) < 0)
        return JS_FALSE;
    JSBool hasCond = cond > 0 && dc_opcode_at(ss, p + cond) == JSOP_IFEQ;
    if (hasCond) {
        int32 off;
        if (!dc_sub(ss, pc, end, p, p + cond) || (off = dc_pop(ss, op)) < 0 ||
            js_PrintSource(jp, " %s", DC_TEXT(ss, off)) < 0)
            return JS_FALSE;
    }
    if (!js_PutSource(jp, ";"))
        return JS_FALSE;
    if (dc_opcode_at(ss, p + update) != JSOP_GOTO) {
        int32 off;
        if (!dc_sub(ss, pc, end, p + update, p + tail - 1) || (off = dc_pop(ss, op)) < 0 ||
            js_PrintSource(jp, " %s", DC_TEXT(ss, off)) < 0)
            return JS_FALSE;
    }
    if (!js_PutSource(jp, ") {\n"))
        return JS_FALSE;
    dc_indent(jp, 4);
    jsbytecode *body = hasCond ? p + cond + 3 : p + cond;
    if (body < p + update && !dc_sub(ss, pc, end, body, p + update))
        return JS_FALSE;
    dc_indent(jp, -4);
    if (js_PrintSource(jp, "\t}\n") < 0)
        return JS_FALSE;
    *stepp = (int32)(p + tail + 3 - pc);
    return JS_TRUE;
}

/* A for-in loop at its for instruction. */
static JSBool dc_for_in(JSExprStack *ss, jsbytecode *pc, jsbytecode *end, uintn op,
                        int32 *stepp)
{
    JSSourcePrinter *jp = ss->printer;
    const JSOpcodeInfo *cs = dc_row(op);
    int32 iter = -1, obj = -1, index = -1;
    if (!(cs->format & OPFMT_KEEP) && (iter = dc_pop(ss, op)) < 0)
        return JS_FALSE;
    const char *var = "", *target = "";
    char *member = NULL;
    switch (cs->format & OPFMT_MODEMASK) {
    case OPFMT_NAME:
        target = dc_name_of(ss, op, pc);
        if (!target)
            return JS_FALSE;
        if (dc_note_type(ss, pc) == SRC_VAR)
            var = "var ";
        break;
    case OPFMT_PROP: {
        JSAtom *atom = dc_atom_at(ss, GET_ATOM_INDEX(pc));
        if (!atom || (obj = dc_pop(ss, op)) < 0)
            return JS_FALSE;
        member = dc_property_text(ss, atom, JS_TRUE);
        if (!member)
            return JS_FALSE;
        break;
    }
    default:
        if ((index = dc_pop(ss, JSOP_NOP)) < 0 || (obj = dc_pop(ss, op)) < 0)
            return JS_FALSE;
        break;
    }
    if (iter < 0)
        iter = ss->top ? ss->offsets[ss->top - 1] : -1;
    jsbytecode *ifeq = pc + cs->length;
    JSBool ok = iter >= 0 && ifeq + 3 <= end && dc_opcode_at(ss, ifeq) == JSOP_IFEQ;
    if (ok) {
        const char *what = DC_TEXT(ss, iter);
        if (member)
            ok = js_PrintSource(jp, "\tfor (%s%s in %s) {\n", DC_TEXT(ss, obj), member, what) >= 0;
        else if (index >= 0)
            ok = js_PrintSource(jp, "\tfor (%s[%s] in %s) {\n", DC_TEXT(ss, obj),
                                DC_TEXT(ss, index), what) >= 0;
        else
            ok = js_PrintSource(jp, "\tfor (%s%s in %s) {\n", var, target, what) >= 0;
    }
    rt_free(member);
    if (!ok)
        return JS_FALSE;
    jsbytecode *done = ifeq + GET_JUMP_OFFSET(ifeq);
    dc_indent(jp, 4);
    if (!dc_sub(ss, pc, end, ifeq + 3, done - 3))
        return JS_FALSE;
    dc_indent(jp, -4);
    if (js_PrintSource(jp, "\t}\n") < 0)
        return JS_FALSE;
    *stepp = (int32)(done - pc);
    return JS_TRUE;
}

/* One case of a switch being printed. */
typedef struct JSCaseEntry {
    jsval key;      /* an integer for table switches, the atom's key else */
    int32 offset;   /* of the case's code, from the switch instruction */
} JSCaseEntry;

static int dc_compare_cases(const void *a, const void *b, void *)
{
    return (int)(((const JSCaseEntry *)a)->offset - ((const JSCaseEntry *)b)->offset);
}

static JSBool dc_print_default(JSExprStack *ss, jsbytecode *s, jsbytecode *end, int32 from,
                               int32 to)
{
    JSSourcePrinter *jp = ss->printer;
    dc_indent(jp, 2);
    if (js_PrintSource(jp, "\tdefault:\n") < 0)
        return JS_FALSE;
    dc_indent(jp, 2);
    if (from < to && !dc_sub(ss, s, end, s + from, s + to))
        return JS_FALSE;
    dc_indent(jp, -4);
    return JS_TRUE;
}

/* The case label's text: the key as a string, quoted when it is one. */
static JSString *dc_case_text(JSContext *cx, jsval key)
{
    JSString *str = js_ValueToString(cx, key);
    if (str && JSVAL_IS_STRING(key))
        str = js_QuoteString(cx, str, '"');
    return str;
}

/*
 * Prints the switch statement at s, of length len, with default offset dflt
 * and its cases in the order of their code.  A switch whose only clause is
 * the default prints it; a switch without one prints an empty default last,
 * unless it has no case either.
 */
static JSBool dc_switch_table(JSExprStack *ss, JSCaseEntry *table, uintn n, jsbytecode *s,
                              int32 len, int32 dflt)
{
    JSContext *cx = ss->buffer.context;
    JSSourcePrinter *jp = ss->printer;
    jsbytecode *end = s + len;
    int32 disc = dc_pop(ss, JSOP_NOP);
    if (disc < 0 || js_PrintSource(jp, "\tswitch (%s) {\n", DC_TEXT(ss, disc)) < 0)
        return JS_FALSE;
    if (dflt < len && (n == 0 || table[0].offset > dflt) &&
        !dc_print_default(ss, s, end, dflt, n ? table[0].offset : len))
        return JS_FALSE;
    for (uintn i = 0; i < n; i++) {
        int32 off = table[i].offset;
        int32 next = i + 1 < n ? table[i + 1].offset : len;
        JSString *label = dc_case_text(cx, table[i].key);
        if (!label)
            return JS_FALSE;
        dc_indent(jp, 2);
        if (js_PrintSource(jp, "\tcase %s:\n", JS_GetStringBytes(label)) < 0)
            return JS_FALSE;
        dc_indent(jp, 2);
        if (off <= dflt && dflt < next) {
            if (off < dflt && !dc_sub(ss, s, end, s + off, s + dflt))
                return JS_FALSE;
            dc_indent(jp, -2);
            if (js_PrintSource(jp, "\tdefault:\n") < 0)
                return JS_FALSE;
            dc_indent(jp, 2);
            off = dflt;
        }
        if (off < next && !dc_sub(ss, s, end, s + off, s + next))
            return JS_FALSE;
        dc_indent(jp, -4);
    }
    if (n > 0 && dflt == len) {
        dc_indent(jp, 2);
        if (js_PrintSource(jp, "\tdefault:\n") < 0)
            return JS_FALSE;
        dc_indent(jp, -2);
    }
    return js_PrintSource(jp, "\t}\n") >= 0;
}

/* A switch instruction with its switch note. */
static JSBool dc_switch(JSExprStack *ss, jsbytecode *pc, jsbytecode *end, uintn op,
                        int32 length, int32 *stepp)
{
    JSContext *cx = ss->buffer.context;
    jssrcnote *sn = dc_note(ss, pc);
    if (!sn || SN_TYPE(sn) != SRC_SWITCH)
        return JS_FALSE;
    int32 len = js_GetSrcNoteOffset(sn, 0);
    int32 dflt = GET_INT16_AT(pc + 1);
    if (len < length || len > end - pc || dflt < length || dflt > len)
        return JS_FALSE;
    uintn n = 0;
    if (op == JSOP_TABLESWITCH) {
        int32 low = GET_INT16_AT(pc + 3), high = GET_INT16_AT(pc + 5);
        if (dflt > 7) {
            for (int32 i = low; i <= high; i++)
                n += GET_INT16_AT(pc + 7 + 2 * (i - low)) != 0;
        }
    } else {
        n = GET_UINT16_AT(pc + 3);
    }
    JSCaseEntry *table = NULL;
    if (n && !(table = (JSCaseEntry *)js_malloc(cx, n * sizeof(JSCaseEntry))))
        return JS_FALSE;
    JSBool ok = JS_TRUE;
    uintn k = 0;
    if (op == JSOP_TABLESWITCH) {
        int32 low = GET_INT16_AT(pc + 3), high = GET_INT16_AT(pc + 5);
        for (int32 i = low; n && i <= high; i++) {
            int32 off = GET_INT16_AT(pc + 7 + 2 * (i - low));
            if (off)
                table[k++] = {INT_TO_JSVAL(i), off};
        }
        ok = n < 2 || js_QuickSort(table, n, sizeof(JSCaseEntry), dc_compare_cases, NULL);
        if (!ok)
            JS_ReportOutOfMemory(cx);
    } else {
        for (; ok && k < n; k++) {
            jsbytecode *pair = pc + 5 + 4 * k;
            JSAtom *atom = dc_atom_at(ss, GET_UINT16_AT(pair));
            ok = atom != NULL;
            if (ok)
                table[k] = {ATOM_KEY(atom), GET_INT16_AT(pair + 2)};
        }
    }
    for (uintn i = 0; ok && i < n; i++)
        ok = table[i].offset >= length && table[i].offset <= len;
    ok = ok && dc_switch_table(ss, table, n, pc, len, dflt);
    JS_free(cx, table);
    *stepp = len;
    return ok;
}

/* Expressions. */

/* A call or construction with its argument count. */
static int32 dc_call(JSExprStack *ss, jsbytecode *pc, uintn op)
{
    JSContext *cx = ss->buffer.context;
    uintn argc = GET_ARGC(pc);
    if (argc + 2 > ss->top)
        return -1;
    char **argv = (char **)js_malloc(cx, (argc + 1) * sizeof(char *));
    if (!argv)
        return -1;
    memset(argv, 0, (argc + 1) * sizeof(char *));
    JSBool ok = JS_TRUE;
    for (uintn i = argc; ok && i > 0; i--) {
        argv[i] = JS_strdup(cx, DC_TEXT(ss, dc_pop(ss, JSOP_NOP)));
        ok = argv[i] != NULL;
    }
    if (ok) {
        dc_pop(ss, JSOP_NOP);  /* the this placeholder */
        argv[0] = JS_strdup(cx, DC_TEXT(ss, dc_pop(ss, JSOP_NOP)));
        ok = argv[0] != NULL;
    }
    int32 result = -1;
    if (ok) {
        result = op == JSOP_NEW ? js_FormatText(&ss->buffer, "%s %s%s", "new", argv[0], "(")
                                : js_FormatText(&ss->buffer, "%s%s", argv[0], "(");
        for (uintn i = 1; result >= 0 && i <= argc; i++) {
            if (js_FormatText(&ss->buffer, "%s%s", argv[i], i < argc ? ", " : "") < 0)
                result = -1;
        }
        if (result >= 0 && dc_put(&ss->buffer, ")") < 0)
            result = -1;
    }
    for (uintn i = 0; i <= argc; i++)
        JS_free(cx, argv[i]);
    JS_free(cx, argv);
    return result;
}

/* The opening bracket of an initialiser's text, after any "#n=". */
static const char *dc_opening(const char *text)
{
    if (*text == '#') {
        const char *p = text + 1;
        while (*p >= '0' && *p <= '9')
            p++;
        if (*p == '=')
            return p + 1;
    }
    return text;
}

static JSBool dc_is_first_entry(const char *init)
{
    return dc_opening(init)[1] == 0;
}

/* Prefix and postfix increments and decrements. */
static int32 dc_incdec(JSExprStack *ss, jsbytecode *pc, uintn op)
{
    const JSOpcodeInfo *cs = dc_row(op);
    const char *incr = (cs->format & OPFMT_INC) ? "++" : "--";
    JSBool post = (cs->format & OPFMT_POST) != 0;
    JSPrintBuffer *sp = &ss->buffer;
    switch (cs->format & OPFMT_MODEMASK) {
    case OPFMT_NAME: {
        const char *name = dc_name_of(ss, op, pc);
        if (!name)
            return -1;
        return post ? js_FormatText(sp, "%s%s", name, incr)
                    : js_FormatText(sp, "%s%s", incr, name);
    }
    case OPFMT_PROP: {
        JSAtom *atom = dc_atom_at(ss, GET_ATOM_INDEX(pc));
        int32 obj = atom ? dc_pop(ss, op) : -1;
        char *member = obj >= 0 ? dc_property_text(ss, atom, JS_TRUE) : NULL;
        if (!member)
            return -1;
        int32 result = post ? js_FormatText(sp, "%s%s%s", DC_TEXT(ss, obj), member, incr)
                            : js_FormatText(sp, "%s%s%s", incr, DC_TEXT(ss, obj), member);
        rt_free(member);
        return result;
    }
    default: {
        int32 index = dc_pop(ss, JSOP_NOP);
        int32 obj = index >= 0 ? dc_pop(ss, op) : -1;
        if (obj < 0)
            return -1;
        return post ? js_FormatText(sp, "%s[%s]%s", DC_TEXT(ss, obj), DC_TEXT(ss, index), incr)
                    : js_FormatText(sp, "%s%s[%s]", incr, DC_TEXT(ss, obj), DC_TEXT(ss, index));
    }
    }
}

/* The operator token of a compound assignment whose value the one-byte
 * instruction before pc computed, or null for a plain assignment. */
static const char *dc_assign_op(JSExprStack *ss, jsbytecode *pc)
{
    if (pc - 1 < ss->begin || dc_note_type(ss, pc - 1) != SRC_ASSIGNOP)
        return NULL;
    uintn op = dc_opcode_at(ss, pc - 1);
    return op < JSOP_LIMIT ? js_OpcodeInfoTable[op].token : NULL;
}

/* Assignments to names, arguments, variables, properties and elements. */
static int32 dc_assign(JSExprStack *ss, jsbytecode *pc, uintn op)
{
    JSPrintBuffer *sp = &ss->buffer;
    const char *assignop = dc_assign_op(ss, pc);
    switch (op) {
    case JSOP_SETPROP: {
        JSAtom *atom = dc_atom_at(ss, GET_ATOM_INDEX(pc));
        int32 value = atom ? dc_pop(ss, op) : -1;
        int32 obj = value >= 0 ? dc_pop(ss, op) : -1;
        char *member = obj >= 0 ? dc_property_text(ss, atom, JS_TRUE) : NULL;
        if (!member)
            return -1;
        int32 result = assignop ? js_FormatText(sp, "%s%s %s= %s", DC_TEXT(ss, obj), member,
                                                assignop, DC_TEXT(ss, value))
                                : js_FormatText(sp, "%s%s = %s", DC_TEXT(ss, obj), member,
                                                DC_TEXT(ss, value));
        rt_free(member);
        return result;
    }
    case JSOP_SETELEM: {
        int32 value = dc_pop(ss, JSOP_NOP);
        int32 index = value >= 0 ? dc_pop(ss, JSOP_NOP) : -1;
        int32 obj = index >= 0 ? dc_pop(ss, op) : -1;
        if (obj < 0)
            return -1;
        return assignop ? js_FormatText(sp, "%s[%s] %s= %s", DC_TEXT(ss, obj),
                                        DC_TEXT(ss, index), assignop, DC_TEXT(ss, value))
                        : js_FormatText(sp, "%s[%s] = %s", DC_TEXT(ss, obj), DC_TEXT(ss, index),
                                        DC_TEXT(ss, value));
    }
    default: {
        const char *name = dc_name_of(ss, op, pc);
        int32 value = name ? dc_pop(ss, op) : -1;
        if (value < 0 || (op == JSOP_SETNAME2 && dc_pop(ss, op) < 0))
            return -1;
        if (assignop)
            return js_FormatText(sp, "%s %s= %s", name, assignop, DC_TEXT(ss, value));
        return js_FormatText(sp, "%s%s = %s", dc_note_type(ss, pc) == SRC_VAR ? "var " : "",
                             name, DC_TEXT(ss, value));
    }
    }
}

/* The opening of an initialiser: "{" or "[", or "#n={" with the defsharp
 * after it, which *stepp and *opp then take in. */
static int32 dc_new_init(JSExprStack *ss, jsbytecode *pc, jsbytecode *end, uintn *opp,
                         int32 *stepp)
{
    if (ss->top < 2)
        return -1;
    dc_pop(ss, *opp);
    char bracket = *DC_TEXT(ss, dc_pop(ss, *opp)) == 'O' ? '{' : '[';
    jsbytecode *next = pc + 1;
    if (next + 3 <= end && dc_opcode_at(ss, next) == JSOP_DEFSHARP) {
        *opp = JSOP_DEFSHARP;
        *stepp += 3;
        return js_FormatText(&ss->buffer, "#%u=%c", (unsigned)GET_UINT16(next), (int)bracket);
    }
    return js_FormatText(&ss->buffer, "%c", (int)bracket);
}

static int32 dc_init_prop(JSExprStack *ss, jsbytecode *pc, uintn op)
{
    JSAtom *atom = dc_atom_at(ss, GET_ATOM_INDEX(pc));
    int32 value = atom ? dc_pop(ss, op) : -1;
    int32 init = value >= 0 ? dc_pop(ss, op) : -1;
    char *key = init >= 0 ? dc_property_text(ss, atom, JS_FALSE) : NULL;
    if (!key)
        return -1;
    const char *text = DC_TEXT(ss, init);
    int32 result = js_FormatText(&ss->buffer, "%s%s%s:%s", text,
                                 dc_is_first_entry(text) ? "" : ", ", key, DC_TEXT(ss, value));
    rt_free(key);
    return result;
}

static int32 dc_init_elem(JSExprStack *ss, jsbytecode *pc, uintn op)
{
    int32 value = dc_pop(ss, op);
    int32 index = value >= 0 ? dc_pop(ss, op) : -1;
    int32 init = index >= 0 ? dc_pop(ss, op) : -1;
    if (init < 0)
        return -1;
    const char *text = DC_TEXT(ss, init);
    JSBool first = dc_is_first_entry(text);
    if (dc_note_type(ss, pc) == SRC_LABEL) {
        return js_FormatText(&ss->buffer, "%s%s%s:%s", text, first ? "" : ", ",
                             DC_TEXT(ss, index), DC_TEXT(ss, value));
    }
    first = first && !strcmp(DC_TEXT(ss, index), "0");
    return js_FormatText(&ss->buffer, "%s%s%s", text, first ? "" : ", ", DC_TEXT(ss, value));
}

static int32 dc_end_init(JSExprStack *ss, jsbytecode *pc, uintn op)
{
    int32 init = dc_pop(ss, op);
    if (init < 0)
        return -1;
    const char *text = DC_TEXT(ss, init);
    return js_FormatText(&ss->buffer, "%s%s%c", text,
                         dc_note_type(ss, pc) == SRC_COMMA ? ", " : "",
                         *dc_opening(text) == '{' ? '}' : ']');
}

/* An operator whose right operand is the code in [from, to): the left
 * operand is popped first; the text is format over both, and *stepp the
 * distance from pc to `to`. */
static int32 dc_operand_range(JSExprStack *ss, jsbytecode *pc, jsbytecode *end, uintn op,
                              jsbytecode *from, jsbytecode *to, const char *format,
                              int32 *stepp)
{
    JSContext *cx = ss->buffer.context;
    int32 off = dc_pop(ss, op);
    if (off < 0)
        return -1;
    char *left = JS_strdup(cx, DC_TEXT(ss, off));
    if (!left)
        return -1;
    int32 result = -1;
    if (dc_sub(ss, pc, end, from, to) && (off = dc_pop(ss, op)) >= 0) {
        result = js_FormatText(&ss->buffer, format, left, DC_TEXT(ss, off));
        *stepp = (int32)(to - pc);
    }
    JS_free(cx, left);
    return result;
}

/* A comma expression at the pop after its left operand. */
static int32 dc_comma(JSExprStack *ss, jsbytecode *pc, jsbytecode *end, uintn op, int32 *stepp)
{
    int32 right = js_GetSrcNoteOffset(dc_note(ss, pc), 0);
    return dc_operand_range(ss, pc, end, op, pc + 1, pc + right, "%s, %s", stepp);
}

/* A conditional expression at its ifeq; *stepp gets the distance to its
 * end. */
static int32 dc_conditional(JSExprStack *ss, jsbytecode *pc, jsbytecode *end, uintn op,
                            int32 *stepp)
{
    JSContext *cx = ss->buffer.context;
    int32 off = dc_pop(ss, op);
    if (off < 0)
        return -1;
    char *cond = JS_strdup(cx, DC_TEXT(ss, off));
    char *then = NULL;
    int32 result = -1;
    jsbytecode *jump = pc + GET_JUMP_OFFSET(pc) - 3;
    if (cond && dc_sub(ss, pc, end, pc + 3, jump) && (off = dc_pop(ss, op)) >= 0 &&
        (then = JS_strdup(cx, DC_TEXT(ss, off))) != NULL && jump + 3 <= end &&
        dc_opcode_at(ss, jump) == JSOP_GOTO) {
        jsbytecode *done = jump + GET_JUMP_OFFSET(jump);
        if (dc_sub(ss, pc, end, jump + 3, done) && (off = dc_pop(ss, op)) >= 0) {
            result = js_FormatText(&ss->buffer, "%s ? %s : %s", cond, then, DC_TEXT(ss, off));
            *stepp = (int32)(done - pc);
        }
    }
    JS_free(cx, cond);
    JS_free(cx, then);
    return result;
}

/* || and &&; *stepp gets the distance to their end. */
static int32 dc_logical(JSExprStack *ss, jsbytecode *pc, jsbytecode *end, uintn op,
                        int32 *stepp)
{
    return dc_operand_range(ss, pc, end, op, pc + 3, pc + GET_JUMP_OFFSET(pc),
                            op == JSOP_OR ? "%s || %s" : "%s && %s", stepp);
}

/* Operators with a token: binary, unary and the constants. */
static int32 dc_token_op(JSExprStack *ss, jsbytecode *pc, uintn op)
{
    const JSOpcodeInfo *cs = dc_row(op);
    JSPrintBuffer *sp = &ss->buffer;
    switch (cs->uses) {
    case 2: {
        int32 right = dc_pop(ss, op);
        int32 left = right >= 0 ? dc_pop(ss, op) : -1;
        if (left < 0)
            return -1;
        if (dc_note_type(ss, pc) == SRC_ASSIGNOP)
            return dc_put(sp, DC_TEXT(ss, right));
        return js_FormatText(sp, "%s %s %s", DC_TEXT(ss, left), cs->token, DC_TEXT(ss, right));
    }
    case 1: {
        int32 operand = dc_pop(ss, op);
        if (operand < 0)
            return -1;
        const char *text = DC_TEXT(ss, operand);
        return js_FormatText(sp, "%s%s%s", cs->token, dc_unary_space(cs->token, text), text);
    }
    case 0:
        return dc_put(sp, cs->token);
    default:
        return -1;
    }
}

/* The equality opcodes without conversions.  "==" compiles to them only
 * under version 1.2; everywhere else they are "===" and "!==". */
static int32 dc_strict_equality(JSExprStack *ss, uintn op)
{
    JSContext *cx = ss->buffer.context;
    int32 right = dc_pop(ss, op);
    int32 left = right >= 0 ? dc_pop(ss, op) : -1;
    if (left < 0)
        return -1;
    return js_FormatText(&ss->buffer, "%s %c%s %s", DC_TEXT(ss, left),
                         op == JSOP_NEW_EQ ? '=' : '!',
                         cx->jsop_eq == JSOP_NEW_EQ ? "=" : "==", DC_TEXT(ss, right));
}

/* The statements and expressions of one range. */

static int32 dc_nop(JSExprStack *ss, jsbytecode *pc, jsbytecode *end, uintn lastop,
                    int32 *stepp)
{
    JSContext *cx = ss->buffer.context;
    JSSourcePrinter *jp = ss->printer;
    jssrcnote *sn = dc_note(ss, pc);
    switch (sn ? SN_TYPE(sn) : SRC_NULL) {
    case SRC_PAREN: {
        if (!ss->top)
            return -1;
        uint8 prec = dc_prec(ss->opcodes[ss->top - 1]);
        int32 off = dc_pop(ss, lastop);
        if (off < 0)
            return -1;
        return prec < dc_prec(lastop) ? dc_keep(ss, off)
                                      : js_FormatText(&ss->buffer, "(%s)", DC_TEXT(ss, off));
    }
    case SRC_WHILE:
        if (js_PrintSource(jp, "\tdo {\n") < 0)
            return -1;
        dc_indent(jp, 4);
        return DC_NONE;
    case SRC_FOR:
        return dc_for_loop(ss, pc, end, "", JSOP_NOP, stepp) ? DC_NONE : -1;
    case SRC_LABEL:
    case SRC_LABELBRACE: {
        const char *label = dc_atom_text(dc_atom_at(ss, (uintn)js_GetSrcNoteOffset(sn, 0)));
        if (!label)
            return -1;
        if (SN_TYPE(sn) == SRC_LABEL)
            return dc_print_label(jp, label) ? DC_NONE : -1;
        if (js_PrintSource(jp, "\t%s: {\n", label) < 0)
            return -1;
        dc_indent(jp, 4);
        return DC_NONE;
    }
    case SRC_ENDBRACE:
        dc_indent(jp, -4);
        return js_PrintSource(jp, "\t}\n") < 0 ? -1 : DC_NONE;
    case SRC_TRY:
        if (js_PrintSource(jp, "\ttry {\n") < 0)
            return -1;
        dc_indent(jp, 4);
        return DC_NONE;
    case SRC_CATCH: {
        dc_indent(jp, -4);
        if (js_PrintSource(jp, "\t} catch (") < 0)
            return -1;
        jsbytecode *next = pc + 1;
        uintn op = next + 3 <= end ? dc_opcode_at(ss, next) : (uintn)JSOP_LIMIT;
        if (op == JSOP_SETVAR || op == JSOP_SETARG || op == JSOP_SETNAME) {
            const char *name = dc_name_of(ss, op, next);
            if (!name || js_PrintSource(jp, "%s%s", dc_note_type(ss, next) == SRC_VAR ? "var " : "",
                                        name) < 0)
                return -1;
            *stepp += 3;
        }
        if (!js_PutSource(jp, ") {\n"))
            return -1;
        dc_indent(jp, 4);
        return DC_NONE;
    }
    case SRC_FUNCDEF: {
        JSFunction *fun = dc_function_of(cx, dc_atom_at(ss, (uintn)js_GetSrcNoteOffset(sn, 0)));
        if (!fun)
            return -1;
        JSBool made;
        JSString *text = dc_function_text(ss, fun, JS_TRUE, &made);
        if (!made)
            return -1;
        /* A definition that cannot be printed is left out. */
        if (text && js_PrintSource(jp, "%s\n", JS_GetStringBytes(text)) < 0)
            return -1;
        return DC_NONE;
    }
    default:
        return DC_NONE;
    }
}

/* pop and popv: the end of an expression statement, of a for-loop
 * initialiser or of a comma operand. */
static int32 dc_pop_statement(JSExprStack *ss, jsbytecode *pc, jsbytecode *end, uintn op,
                              int32 *stepp)
{
    JSSourcePrinter *jp = ss->printer;
    int32 off;
    switch (dc_note_type(ss, pc)) {
    case SRC_HIDDEN:
        return DC_NONE;
    case SRC_FOR:
        off = dc_pop(ss, op);
        return off >= 0 && dc_for_loop(ss, pc, end, DC_TEXT(ss, off), op, stepp) ? DC_NONE : -1;
    case SRC_COMMA:
        return dc_comma(ss, pc, end, op, stepp);
    default:
        off = dc_pop(ss, op);
        if (off < 0)
            return -1;
        if (*DC_TEXT(ss, off) && js_PrintSource(jp, "\t%s;\n", DC_TEXT(ss, off)) < 0)
            return -1;
        return DC_NONE;
    }
}

/* Branches: if, if-else, while, do-while and the conditional expression. */
static int32 dc_branch(JSExprStack *ss, jsbytecode *pc, jsbytecode *end, uintn op,
                       int32 *stepp)
{
    JSSourcePrinter *jp = ss->printer;
    JSSrcNoteType type = dc_note_type(ss, pc);
    int32 jump = GET_JUMP_OFFSET(pc);
    if (op == JSOP_IFNE) {
        if (type != SRC_WHILE)
            return DC_NONE;
        dc_indent(jp, -4);
        int32 off = dc_pop(ss, op);
        return off >= 0 && js_PrintSource(jp, "\t} while (%s);\n", DC_TEXT(ss, off)) >= 0
                   ? DC_NONE : -1;
    }
    if (type == SRC_COND)
        return dc_conditional(ss, pc, end, op, stepp);
    if (type != SRC_IF && type != SRC_IF_ELSE && type != SRC_WHILE)
        return DC_NONE;
    int32 off = dc_pop(ss, op);
    if (off < 0 || js_PrintSource(jp, type == SRC_WHILE ? "\twhile (%s) {\n" : "\tif (%s) {\n",
                                  DC_TEXT(ss, off)) < 0)
        return -1;
    dc_indent(jp, 4);
    jsbytecode *thenEnd = type == SRC_IF ? pc + jump : pc + jump - 3;
    if (thenEnd > pc + 3 && !dc_sub(ss, pc, end, pc + 3, thenEnd))
        return -1;
    dc_indent(jp, -4);
    if (type == SRC_IF_ELSE) {
        if (thenEnd < pc + 3 || thenEnd + 3 > end || dc_opcode_at(ss, thenEnd) != JSOP_GOTO ||
            js_PrintSource(jp, "\t} else {\n") < 0)
            return -1;
        jsbytecode *done = thenEnd + GET_JUMP_OFFSET(thenEnd);
        dc_indent(jp, 4);
        if (done > thenEnd + 3 && !dc_sub(ss, pc, end, thenEnd + 3, done))
            return -1;
        dc_indent(jp, -4);
        jump = (int32)(done - pc);
    }
    if (js_PrintSource(jp, "\t}\n") < 0)
        return -1;
    *stepp = jump;
    return DC_NONE;
}

static int32 dc_goto(JSExprStack *ss, jsbytecode *pc)
{
    JSSourcePrinter *jp = ss->printer;
    jssrcnote *sn = dc_note(ss, pc);
    switch (sn ? SN_TYPE(sn) : SRC_NULL) {
    case SRC_CONTINUE:
        return js_PrintSource(jp, "\tcontinue;\n") < 0 ? -1 : DC_NONE;
    case SRC_BREAK2LABEL:
    case SRC_CONT2LABEL: {
        const char *label = dc_atom_text(dc_atom_at(ss, (uintn)js_GetSrcNoteOffset(sn, 0)));
        if (!label)
            return -1;
        return js_PrintSource(jp, SN_TYPE(sn) == SRC_BREAK2LABEL ? "\tbreak %s;\n"
                                                                 : "\tcontinue %s;\n",
                              label) < 0
                   ? -1 : DC_NONE;
    }
    case SRC_HIDDEN:
        return DC_NONE;
    default:
        return js_PrintSource(jp, "\tbreak;\n") < 0 ? -1 : DC_NONE;
    }
}

/* Statements printed from one popped expression: with, return, throw and
 * the imports. */
static int32 dc_statement(JSExprStack *ss, jsbytecode *pc, uintn op)
{
    JSSourcePrinter *jp = ss->printer;
    if (op == JSOP_IMPORTELEM) {
        int32 index = dc_pop(ss, op);
        int32 obj = index >= 0 ? dc_pop(ss, JSOP_GETELEM) : -1;
        return obj >= 0 && js_PrintSource(jp, "\timport %s[%s];\n", DC_TEXT(ss, obj),
                                          DC_TEXT(ss, index)) >= 0
                   ? DC_NONE : -1;
    }
    int32 off = dc_pop(ss, op);
    if (off < 0)
        return -1;
    const char *text = DC_TEXT(ss, off);
    int32 written;
    switch (op) {
    case JSOP_ENTERWITH:
        written = js_PrintSource(jp, "\twith (%s) {\n", text);
        dc_indent(jp, 4);
        break;
    case JSOP_RETURN:
        written = *text ? js_PrintSource(jp, "\t%s %s;\n", "return", text)
                        : js_PrintSource(jp, "\t%s;\n", "return");
        break;
    case JSOP_THROW:
        written = js_PrintSource(jp, "\t%s %s;\n", "throw", text);
        break;
    case JSOP_IMPORTALL:
        written = js_PrintSource(jp, "\timport %s.*;\n", text);
        break;
    default: {
        JSAtom *atom = dc_atom_at(ss, GET_ATOM_INDEX(pc));
        char *member = atom ? dc_property_text(ss, atom, JS_TRUE) : NULL;
        written = member ? js_PrintSource(jp, "\timport %s%s;\n", text, member) : -1;
        rt_free(member);
        break;
    }
    }
    return written < 0 ? -1 : DC_NONE;
}

/* Properties and elements read or deleted. */
static int32 dc_member(JSExprStack *ss, jsbytecode *pc, uintn lastop, uintn *opp)
{
    uintn op = *opp;
    if (op == JSOP_GETPROP_DISCARD || op == JSOP_GETELEM_DISCARD) {
        if (dc_pop(ss, lastop) < 0)
            return -1;
        op = *opp = op == JSOP_GETPROP_DISCARD ? JSOP_GETPROP : JSOP_GETELEM;
    }
    const char *del = op == JSOP_GETPROP || op == JSOP_GETELEM ? "" : "delete ";
    if (op == JSOP_GETELEM || op == JSOP_DELELEM) {
        int32 index = dc_pop(ss, JSOP_NOP);
        int32 obj = index >= 0 ? dc_pop(ss, op) : -1;
        return obj < 0 ? -1
                       : js_FormatText(&ss->buffer, "%s%s[%s]", del, DC_TEXT(ss, obj),
                                       DC_TEXT(ss, index));
    }
    JSAtom *atom = dc_atom_at(ss, GET_ATOM_INDEX(pc));
    int32 obj = atom ? dc_pop(ss, op) : -1;
    char *member = obj >= 0 ? dc_property_text(ss, atom, JS_TRUE) : NULL;
    if (!member)
        return -1;
    int32 result = js_FormatText(&ss->buffer, "%s%s%s", del, DC_TEXT(ss, obj), member);
    rt_free(member);
    return result;
}

/* The expression of one instruction that makes a value from its operands
 * or its immediate. */
static int32 dc_expression(JSExprStack *ss, jsbytecode *pc, uintn lastop, uintn *opp)
{
    JSPrintBuffer *sp = &ss->buffer;
    uintn op = *opp;
    switch (op) {
    case JSOP_PUSH:
    case JSOP_PUSHOBJ:
    case JSOP_BINDNAME:
        return dc_put(sp, "");
    case JSOP_DUP:
        return ss->top ? dc_put(sp, DC_TEXT(ss, ss->offsets[ss->top - 1])) : -1;
    case JSOP_DUP2: {
        if (ss->top < 2 || !dc_push(ss, dc_put(sp, DC_TEXT(ss, ss->offsets[ss->top - 2])), op))
            return -1;
        return dc_put(sp, DC_TEXT(ss, ss->offsets[ss->top - 2]));
    }
    case JSOP_NAME:
    case JSOP_GETARG:
    case JSOP_GETVAR: {
        const char *name = dc_name_of(ss, op, pc);
        if (!name)
            return -1;
        return js_FormatText(sp, dc_note_type(ss, pc) == SRC_VAR ? "var %s" : "%s", name);
    }
    case JSOP_UINT16:
        return js_FormatText(sp, "%u", (unsigned)GET_UINT16(pc));
    case JSOP_NUMBER:
    case JSOP_STRING:
    case JSOP_OBJECT: {
        JSAtom *atom = dc_atom_at(ss, GET_ATOM_INDEX(pc));
        return atom ? dc_literal(ss, atom) : -1;
    }
    case JSOP_CLOSURE: {
        JSFunction *fun = dc_function_of(sp->context, dc_atom_at(ss, GET_ATOM_INDEX(pc)));
        JSBool made;
        JSString *str = fun ? dc_function_text(ss, fun, JS_FALSE, &made) : NULL;
        return str ? dc_put(sp, JS_GetStringBytes(str)) : -1;
    }
    case JSOP_GETPROP:
    case JSOP_GETELEM:
    case JSOP_DELPROP:
    case JSOP_DELELEM:
    case JSOP_GETPROP_DISCARD:
    case JSOP_GETELEM_DISCARD:
        return dc_member(ss, pc, lastop, opp);
    case JSOP_SETNAME:
    case JSOP_SETNAME2:
    case JSOP_SETARG:
    case JSOP_SETVAR:
    case JSOP_SETPROP:
    case JSOP_SETELEM:
        return dc_assign(ss, pc, op);
    case JSOP_DELNAME: {
        const char *name = dc_name_of(ss, op, pc);
        return name ? js_FormatText(sp, "%s %s", "delete", name) : -1;
    }
    case JSOP_TYPEOF:
    case JSOP_VOID: {
        int32 off = dc_pop(ss, op);
        return off < 0 ? -1 : js_FormatText(sp, "%s %s", dc_row(op)->name, DC_TEXT(ss, off));
    }
    case JSOP_NEW_EQ:
    case JSOP_NEW_NE:
        return dc_strict_equality(ss, op);
    case JSOP_CALL:
    case JSOP_NEW:
        return dc_call(ss, pc, op);
    case JSOP_INITPROP:
        return dc_init_prop(ss, pc, op);
    case JSOP_INITELEM:
        return dc_init_elem(ss, pc, op);
    case JSOP_ENDINIT:
        return dc_end_init(ss, pc, op);
    case JSOP_DEFSHARP: {
        int32 off = dc_pop(ss, op);
        return off < 0 ? -1
                       : js_FormatText(sp, "#%u=%s", (unsigned)GET_UINT16(pc), DC_TEXT(ss, off));
    }
    case JSOP_USESHARP:
        return js_FormatText(sp, "#%u#", (unsigned)GET_UINT16(pc));
    default:
        if (dc_row(op)->format & (OPFMT_INC | OPFMT_DEC))
            return dc_incdec(ss, pc, op);
        return -1;
    }
}

/* One instruction: a statement printed, an expression pushed, or nothing. */
static JSBool dc_instruction(JSExprStack *ss, jsbytecode *pc, jsbytecode *end, uintn lastop,
                             uintn *opp, int32 *stepp)
{
    uintn op = *opp;
    int32 result;
    if (dc_row(op)->token) {
        result = dc_token_op(ss, pc, op);
    } else {
        switch (op) {
        case JSOP_NOP:
            result = dc_nop(ss, pc, end, lastop, stepp);
            break;
        case JSOP_POP:
        case JSOP_POPV:
            result = dc_pop_statement(ss, pc, end, op, stepp);
            break;
        case JSOP_POP2:
            /* A hidden one leaves a for-in loop for a break: the loop's own
             * pop2 after its end takes its two fragments. */
            result = dc_note_type(ss, pc) == SRC_HIDDEN ||
                             (dc_pop(ss, op) >= 0 && dc_pop(ss, op) >= 0)
                         ? DC_NONE : -1;
            break;
        case JSOP_TOOBJECT:
            result = ss->top ? DC_NONE : -1;
            break;
        case JSOP_LEAVEWITH:
            result = DC_NONE;
            if (dc_note_type(ss, pc) != SRC_HIDDEN) {
                dc_indent(ss->printer, -4);
                result = js_PrintSource(ss->printer, "\t}\n") < 0 ? -1 : DC_NONE;
            }
            break;
        case JSOP_ENTERWITH:
        case JSOP_RETURN:
        case JSOP_THROW:
        case JSOP_IMPORTALL:
        case JSOP_IMPORTPROP:
        case JSOP_IMPORTELEM:
            result = dc_statement(ss, pc, op);
            break;
        case JSOP_GOTO:
            result = dc_goto(ss, pc);
            break;
        case JSOP_IFEQ:
        case JSOP_IFNE:
            result = dc_branch(ss, pc, end, op, stepp);
            break;
        case JSOP_OR:
        case JSOP_AND:
            result = dc_logical(ss, pc, end, op, stepp);
            break;
        case JSOP_EXPORTALL:
            result = js_PrintSource(ss->printer, "\texport *;\n") < 0 ? -1 : DC_NONE;
            break;
        case JSOP_EXPORTNAME: {
            const char *name = dc_name_of(ss, op, pc);
            result = name && js_PrintSource(ss->printer, "\texport %s;\n", name) >= 0 ? DC_NONE
                                                                                      : -1;
            break;
        }
        case JSOP_TABLESWITCH:
        case JSOP_LOOKUPSWITCH:
            result = dc_switch(ss, pc, end, op, *stepp, stepp) ? DC_NONE : -1;
            break;
        case JSOP_FORNAME:
        case JSOP_FORPROP:
        case JSOP_FORELEM:
        case JSOP_FORNAME2:
        case JSOP_FORPROP2:
        case JSOP_FORELEM2:
            result = dc_for_in(ss, pc, end, op, stepp) ? DC_NONE : -1;
            break;
        case JSOP_NEWINIT:
            result = dc_new_init(ss, pc, end, opp, stepp);
            break;
        default:
            result = dc_expression(ss, pc, lastop, opp);
            break;
        }
    }
    if (result == DC_NONE)
        return JS_TRUE;
    return result >= 0 && dc_push(ss, result, *opp);
}

static JSBool dc_code(JSExprStack *ss, jsbytecode *pc, int32 length)
{
    jsbytecode *end = pc + length;
    uintn op = JSOP_NOP;
    while (pc < end) {
        uintn lastop = op;
        op = dc_opcode_at(ss, pc);
        if (op == JSOP_LIMIT)
            return JS_FALSE;
        int32 step = dc_length(op, pc, end);
        if (step == 0 || !dc_instruction(ss, pc, end, lastop, &op, &step))
            return JS_FALSE;
        if (step <= 0 || step > end - pc)
            return JS_FALSE;
        pc += step;
    }
    return JS_TRUE;
}

/* Ranges, scripts and functions. */

/* Decompiles [pc, pc + length) as one unit; bias is the distance from the
 * range to the script bytecode it stands for (nonzero for copies). */
static JSBool dc_range(JSSourcePrinter *jp, JSScript *script, jsbytecode *pc, uint32 length,
                       ptrdiff_t bias)
{
    JSContext *cx = jp->buffer.context;
    if (length > 0x7FFFFFFF)
        return JS_FALSE;
    char *mark = PR_ARENA_MARK(&cx->tempPool);
    JSExprStack ss;
    ss.buffer = {cx, &cx->tempPool, NULL, 0, 0};
    ss.capacity = script->depth ? script->depth : 1;
    ss.offsets = (int32 *)js_malloc(cx, ss.capacity * sizeof(int32));
    ss.opcodes = ss.offsets ? (jsbytecode *)js_malloc(cx, ss.capacity) : NULL;
    ss.top = 0;
    ss.printer = jp;
    ss.noteBias = bias;
    ss.begin = pc;
    JSBool ok = JS_FALSE;
    if (ss.opcodes && dc_reserve(&ss.buffer, 3)) {
        /* The first fragment gets the same gap before it as every other. */
        memset(ss.buffer.base, 0, 4);
        ss.buffer.offset = 3;
        JSScript *saved = jp->script;
        jp->script = script;
        ok = dc_code(&ss, pc, (int32)length);
        int32 bottom = -1;
        while (ss.top)
            bottom = dc_pop(&ss, JSOP_NOP);
        if (bottom >= 0 && js_PrintSource(jp, "%s", DC_TEXT(&ss, bottom)) < 0)
            ok = JS_FALSE;
        jp->script = saved;
    }
    JS_free(cx, ss.offsets);
    JS_free(cx, ss.opcodes);
    PR_ARENA_RELEASE(&cx->tempPool, mark);
    return ok;
}

JSBool js_DecompileRange(JSSourcePrinter *jp, JSScript *script, jsbytecode *pc, uint32 length)
{
    return dc_range(jp, script, pc, length, 0);
}

JSBool js_DecompileScriptCode(JSSourcePrinter *jp, JSScript *script)
{
    return dc_range(jp, script, script->code, script->length, 0);
}

/* The parameter names of the function header, from the function object's
 * argument properties in slot order. */
static JSBool dc_print_parameters(JSSourcePrinter *jp, JSFunction *fun)
{
    JSScope *scope = OBJ_SCOPE(fun->object);
    for (uintn i = 0;; i++) {
        JSString *name = NULL;
        for (JSScopeProperty *sprop = scope->props; sprop && !name; sprop = sprop->next) {
            if (sprop->getter != js_GetArgumentProperty)
                continue;
            JSBool moved = sprop->symbols && sym_id(sprop->symbols) == INT_TO_JSVAL(i);
            if (moved || sprop->id == INT_TO_JSVAL(i))
                name = dc_property_name(sprop);
        }
        if (!name)
            return JS_TRUE;
        if (js_PrintSource(jp, i ? ", %s" : "%s", JS_GetStringBytes(name)) < 0)
            return JS_FALSE;
    }
}

JSBool js_DecompileFunctionText(JSSourcePrinter *jp, JSFunction *fun, JSBool newlines)
{
    if (newlines && (!js_PutSource(jp, "\n") || js_PrintSource(jp, "\t") < 0))
        return JS_FALSE;
    const char *name = fun->atom ? dc_atom_text(fun->atom) : NULL;
    if (js_PrintSource(jp, "function %s(", name ? name : "") < 0)
        return JS_FALSE;
    if (fun->script && fun->object && !dc_print_parameters(jp, fun))
        return JS_FALSE;
    if (!js_PutSource(jp, ") {\n"))
        return JS_FALSE;
    uint16 indent = jp->indent;
    dc_indent(jp, 4);
    if (fun->script) {
        JSScope *scope = jp->scope;
        if (fun->object)
            jp->scope = OBJ_SCOPE(fun->object);
        JSBool ok = js_DecompileScriptCode(jp, fun->script);
        jp->scope = scope;
        if (!ok) {
            jp->indent = indent;
            return JS_FALSE;
        }
    } else if (js_PrintSource(jp, "\t[native code]\n") < 0) {
        return JS_FALSE;
    }
    jp->indent = indent;
    if (js_PrintSource(jp, "\t}") < 0)
        return JS_FALSE;
    return !newlines || js_PutSource(jp, "\n");
}

/* The value generator. */

/* The stack arena holding slot, or null. */
static PRArena *dc_stack_arena(JSContext *cx, jsval *slot)
{
    for (PRArena *a = cx->stackPool.first.next; a; a = a->next) {
        if ((prword)slot >= a->base && (prword)slot < a->avail)
            return a;
    }
    return NULL;
}

/* The shadow word depth slots below slot, when it lies in slot's arena
 * at or above low; else null. */
static jsbytecode *dc_shadow_pc(JSContext *cx, jsval *slot, uint16 depth, jsval *low)
{
    PRArena *a = dc_stack_arena(cx, slot);
    jsval *word = slot - depth;
    if (!a || (prword)word < a->base || word < low)
        return NULL;
    return (jsbytecode *)(prword)*word;
}

/*
 * Finds the frame whose script made v and the instruction that pushed it:
 * for a native called by a script, the slot holding v on the stack; for a
 * script, the slot its stack pointer was pointed at.  The interpreter keeps
 * the address of the instruction that pushed each operand depth slots below
 * it.  A slot that does not hold v tells nothing, and the frame's current
 * instruction stands in.
 */
static jsbytecode *dc_find_generator(JSContext *cx, jsval v, JSStackFrame **fpp)
{
    JSStackFrame *fp = cx->fp;
    jsval *top = (jsval *)cx->stackPool.current->avail;
    if (!fp->pc && fp->argv && fp->down && fp->down->script) {
        /* Only the caller's operands have shadows: slots from its stack
         * pointer up are the native's own. */
        jsval *low = fp->argv < fp->sp ? fp->argv : fp->sp;
        if (fp->down->sp && fp->down->sp < top)
            top = fp->down->sp;
        *fpp = fp->down;
        for (jsval *slot = low; slot < top; slot++) {
            if (*slot == v)
                return dc_shadow_pc(cx, slot, fp->down->script->depth, NULL);
        }
        return NULL;
    }
    *fpp = fp;
    if (!fp->script)
        return NULL;
    jsval *slot = fp->sp;
    if (!slot || slot >= top)
        return fp->pc;
    if (*slot != v) {
        if (slot + 1 >= top || slot[1] != v)
            return fp->pc;
        slot++;
    }
    jsval *low = fp->nvars ? fp->vars + fp->nvars : NULL;
    jsbytecode *pc = dc_shadow_pc(cx, slot, fp->script->depth, low);
    return pc ? pc : fp->pc;
}

/* The reading instruction that stands for an assignment, deletion,
 * increment or import in the value generator's copy. */
static jsbytecode dc_reading_op(uintn op)
{
    const JSOpcodeInfo *cs = &js_OpcodeInfoTable[op];
    JSBool assigns = (cs->format & OPFMT_SET) && !(cs->format & OPFMT_KEEP) &&
                     op != JSOP_FORNAME && op != JSOP_FORPROP && op != JSOP_FORELEM;
    switch (cs->format & OPFMT_MODEMASK) {
    case OPFMT_NAME:
        switch (cs->format & OPFMT_KINDMASK) {
        case OPFMT_ARGSLOT:
            return JSOP_GETARG;
        case OPFMT_VARSLOT:
            return JSOP_GETVAR;
        default:
            return JSOP_NAME;
        }
    case OPFMT_PROP:
        return assigns ? JSOP_GETPROP_DISCARD : JSOP_GETPROP;
    default:
        return assigns ? JSOP_GETELEM_DISCARD : JSOP_GETELEM;
    }
}

/* The text of the expression [begin, pc] of the frame's script, the
 * instruction at pc read rather than assigned; null when it cannot be
 * decompiled. */
static JSString *dc_generator_text(JSContext *cx, JSStackFrame *fp, jsbytecode *begin,
                                   jsbytecode *pc, uintn op)
{
    JSScript *script = fp->script;
    const JSOpcodeInfo *cs = &js_OpcodeInfoTable[op];
    uint32 length = (uint32)(pc - begin) + js_InstructionLength((JSOp)op, pc);
    jsbytecode *code = begin, *copy = NULL;
    if (cs->format & (OPFMT_SET | OPFMT_DEL | OPFMT_DEC | OPFMT_INC | OPFMT_IMPORT)) {
        jsbytecode reader = dc_reading_op(op);
        uint32 readLength = (uint32)dc_row(reader)->length;
        length = (uint32)(pc - begin) + readLength;
        if (!(copy = (jsbytecode *)js_malloc(cx, length)))
            return NULL;
        memcpy(copy, begin, length);
        copy[pc - begin] = reader;
        code = copy;
    }
    JSSourcePrinter *jp = js_NewSourcePrinter(cx, "js_DecompileValueGenerator", 0);
    JSString *text = NULL;
    if (jp) {
        if (fp->fun && fp->fun->object)
            jp->scope = OBJ_SCOPE(fp->fun->object);
        if (dc_range(jp, script, code, length, begin - code))
            text = js_SourcePrinterText(jp);
        js_DestroySourcePrinter(jp);
    }
    JS_free(cx, copy);
    return text;
}

JSString *js_DecompileValueGenerator(JSContext *cx, jsval v, JSString *fallback)
{
    JSStackFrame *fp = NULL;
    jsbytecode *pc = cx->fp ? dc_find_generator(cx, v, &fp) : NULL;
    JSScript *script = fp ? fp->script : NULL;
    if (pc && script && (pc < script->code || pc >= script->code + script->length))
        pc = fp->pc;
    JSString *text = NULL;
    if (pc && script && pc >= script->code && pc < script->code + script->length) {
        uintn op = *pc == JSOP_TRAP ? (uintn)JS_GetTrapOpcode(cx, script, pc) : (uintn)*pc;
        jsbytecode *begin = NULL;
        if (op < JSOP_LIMIT && (js_OpcodeInfoTable[op].format & OPFMT_MODEMASK) == OPFMT_NAME) {
            begin = pc;
        } else if (op < JSOP_LIMIT) {
            jssrcnote *sn = js_GetSrcNote(script, pc);
            if (sn && SN_TYPE(sn) == SRC_PCBASE && js_GetSrcNoteOffset(sn, 0) <= pc - script->code)
                begin = pc - js_GetSrcNoteOffset(sn, 0);
        }
        if (begin && (uint32)(pc - script->code) + js_InstructionLength((JSOp)op, pc) <=
                         script->length)
            text = dc_generator_text(cx, fp, begin, pc, op);
    }
    if (text)
        return text;
    return fallback ? fallback : js_ValueToString(cx, v);
}

/* The API's decompilers.  Each prints into a new printer under the name
 * for errors: given fun, the whole function, else the statements of
 * script, its locals named from scope when one is given; the text or null. */
static JSString *dc_print(JSContext *cx, const char *name, uintn indent, JSFunction *fun,
                          JSScript *script, JSScope *scope)
{
    JSSourcePrinter *jp = js_NewSourcePrinter(cx, name, indent);
    if (!jp)
        return NULL;
    if (scope)
        jp->scope = scope;
    JSBool ok = fun ? js_DecompileFunctionText(jp, fun, JS_TRUE)
                    : js_DecompileScriptCode(jp, script);
    JSString *str = ok ? js_SourcePrinterText(jp) : NULL;
    js_DestroySourcePrinter(jp);
    return str;
}

JS_PUBLIC_API(JSString *) JS_DecompileScript(JSContext *cx, JSScript *script, const char *name,
                                             uintn indent)
{
    return dc_print(cx, name, indent, NULL, script, NULL);
}

JS_PUBLIC_API(JSString *) JS_DecompileFunction(JSContext *cx, JSFunction *fun, uintn indent)
{
    return dc_print(cx, JS_GetFunctionName(fun), indent, fun, NULL, NULL);
}

/* The statements alone, with the function's parameters and variables
 * named; the empty string for a native. */
JS_PUBLIC_API(JSString *) JS_DecompileFunctionBody(JSContext *cx, JSFunction *fun,
                                                   uintn indent)
{
    if (!fun->script)
        return js_GetEmptyString(cx);
    return dc_print(cx, JS_GetFunctionName(fun), indent, NULL, fun->script,
                    fun->object ? OBJ_SCOPE(fun->object) : NULL);
}
