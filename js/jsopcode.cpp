/*
 * jsopcode.cpp: the opcode table, generated from jsopcode.tbl, and the
 * disassembler, which knows operands only through the table's formats.
 */
#include "jsopcode.h"

#include <string.h>

#include "jsatom.h"
#include "jscntxt.h"
#include "jsdbgapi.h"
#include "jsfun.h"
#include "jsnum.h"
#include "jsobj.h"
#include "jsscript.h"
#include "jsstr.h"

// Turns bytecode into readable text, with a table that gives each opcode's name, length and
// operand format. The length function reads fixed sizes from a row and works out switch sizes from
// the operands. The single-instruction printer uses that length as its result, and the
// whole-script printer adds it to its position to find the next opcode. A result of 0 is the
// failure signal passed up that chain, which works because an instruction has at least its opcode
// byte.
const JSOpcodeInfo js_OpcodeInfoTable[JSOP_LIMIT] = {
#define OPDEF(id, num, name, token, length, uses, defs, prec, format) \
    {name, token, length, uses, defs, prec, format},
#include "jsopcode.tbl"
#undef OPDEF
};

/* The rows must stand in opcode order: row n describes opcode n. */
static constexpr bool opcodes_in_order()
{
    const int numbers[] = {
#define OPDEF(id, num, name, token, length, uses, defs, prec, format) num,
#include "jsopcode.tbl"
#undef OPDEF
    };
    // Evaluated at compile time: a row that is out of place, missing or repeated stops the build,
    // where otherwise each later opcode would index its neighbour's row.
    for (int i = 0; i < (int)(sizeof numbers / sizeof numbers[0]); i++) {
        if (numbers[i] != i)
            return false;
    }
    return sizeof numbers / sizeof numbers[0] == JSOP_LIMIT;
}
static_assert(opcodes_in_order(), "jsopcode.tbl rows must be in opcode order, 0 to 112");

// The caller passes op separately because the byte at pc may be a trap; the operands are still
// read from the bytes after pc.
uint32 js_InstructionLength(JSOp op, const jsbytecode *pc)
{
    const JSOpcodeInfo *cs = &js_OpcodeInfoTable[op];
    if (cs->length > 0)
        return (uint32)cs->length;
    // Both switch forms open with a default offset, so p skips the opcode and that offset.
    const jsbytecode *p = pc + 1 + JUMP_OFFSET_LEN;
    if ((cs->format & OPFMT_KINDMASK) == OPFMT_TABLESWITCH) {
        int32 low = GET_INT16_AT(p);
        int32 high = GET_INT16_AT(p + 2);
        // An inverted range counts as no cases, which keeps the unsigned count from wrapping. With
        // low 3 and high 5 there are 3 cases, and the length is 7 + 2 * 3 = 13 bytes.
        uint32 ncases = high >= low ? (uint32)(high - low + 1) : 0;
        return 7 + 2 * ncases;
    }
    // Five bytes hold the opcode, default offset and pair count, and each pair adds four: 2 pairs
    // take 13 bytes.
    return 5 + 4 * (uint32)GET_UINT16_AT(p);
}

/* Printing. */

static void dis_print_string(FILE *fp, JSString *str)
{
    putc('"', fp);
    for (uint16 i = 0; i < str->length; i++) {
        jschar c = str->chars[i];
        if (c == '"' || c == '\\')
            fprintf(fp, "\\%c", (char)c);
        else if (c >= 0x20 && c < 0x7F)
            putc((char)c, fp);
        else if (c == '\n')
            fputs("\\n", fp);
        else if (c == '\t')
            fputs("\\t", fp);
        else
            fprintf(fp, "\\u%04X", (unsigned)c);
    }
    putc('"', fp);
}

/* An atom's key as the disassembly shows it; false when a number cannot be
 * converted to text (already reported). */
static JSBool dis_print_atom(JSContext *cx, FILE *fp, JSAtom *atom)
{
    jsval key = ATOM_KEY(atom);
    if (JSVAL_IS_STRING(key)) {
        dis_print_string(fp, JSVAL_TO_STRING(key));
    } else if (JSVAL_IS_INT(key)) {
        fprintf(fp, "%ld", (long)JSVAL_TO_INT(key));
    } else if (JSVAL_IS_DOUBLE(key)) {
        JSString *str = js_NumberToString(cx, *JSVAL_TO_DOUBLE(key));
        if (!str)
            return JS_FALSE;
        fputs(JS_GetStringBytes(str), fp);
    } else if (JSVAL_IS_BOOLEAN(key)) {
        fputs(JSVAL_TO_BOOLEAN(key) ? "true" : "false", fp);
    } else if (JSVAL_IS_VOID(key)) {
        // Undefined and null must be ruled out before the last branch, which takes the key for an
        // object and reads its class.
        fputs("undefined", fp);
    } else if (JSVAL_IS_NULL(key)) {
        fputs("null", fp);
    } else {
        JSObject *obj = JSVAL_TO_OBJECT(key);
        JSClass *clasp = OBJ_GET_CLASS(obj);
        if (clasp == &js_FunctionClass) {
            JSFunction *fun = (JSFunction *)JS_GetPrivate(cx, obj);
            fprintf(fp, "function %s", fun ? JS_GetFunctionName(fun) : "anonymous");
        } else {
            fprintf(fp, "[object %s]", clasp->name);
        }
    }
    return JS_TRUE;
}

uint32 js_Disassemble1(JSContext *cx, JSScript *script, jsbytecode *pc, uint32 loc,
                       JSBool lines, FILE *fp)
{
    JSOp op = (JSOp)*pc;
    // Shows the instruction that the trap covers. Without a script there is nowhere to look up the
    // saved opcode, so the trap itself is printed.
    if (op == JSOP_TRAP && script)
        op = JS_GetTrapOpcode(cx, script, pc);
    // Must come before the table is indexed; it also catches JSOP_LIMIT, the answer when no trap
    // is found.
    if (op >= JSOP_LIMIT) {
        JS_ReportError(cx, "unimplemented JavaScript bytecode %d", op);
        return 0;
    }
    const JSOpcodeInfo *cs = &js_OpcodeInfoTable[op];
    uint32 len = js_InstructionLength(op, pc);

    fprintf(fp, "%05u:", (unsigned)loc);
    if (lines && script)
        fprintf(fp, "%4u", (unsigned)js_PCToLineNumber(script, pc));
    fprintf(fp, "  %s", cs->name);

    switch (cs->format & OPFMT_KINDMASK) {
    case OPFMT_NONE:
        break;
    case OPFMT_JUMP: {
        int32 off = GET_JUMP_OFFSET(pc);
        // The target is relative to the opcode byte: at loc 20 an offset of -5 prints "15 (-5)".
        fprintf(fp, " %ld (%+ld)", (long)(loc + off), (long)off);
        break;
    }
    case OPFMT_ATOM: {
        JSAtom *atom = script ? GET_ATOM(cx, script, pc) : NULL;
        putc(' ', fp);
        // With no atom to show, the raw map index is printed instead.
        if (!atom)
            fprintf(fp, "#%u", (unsigned)GET_ATOM_INDEX(pc));
        else if (!dis_print_atom(cx, fp, atom))
            return 0;
        break;
    }
    case OPFMT_UINT16:
    case OPFMT_ARGSLOT:
    case OPFMT_VARSLOT:
        fprintf(fp, " %u", (unsigned)GET_UINT16(pc));
        break;
    case OPFMT_TABLESWITCH: {
        const jsbytecode *p = pc + 1;
        int32 low = GET_INT16_AT(p + 2);
        int32 high = GET_INT16_AT(p + 4);
        fprintf(fp, " default %ld low %ld high %ld", (long)(loc + GET_INT16_AT(p)), (long)low,
                (long)high);
        p += 6;
        // The counter is wider than the 16-bit operands, so a high of 32767 still ends the loop.
        for (int32 i = low; i <= high; i++, p += 2) {
            int32 off = GET_INT16_AT(p);
            if (off)
                fprintf(fp, "\n\t%ld: %ld", (long)i, (long)(loc + off));
            else
                fprintf(fp, "\n\t%ld: default", (long)i);
        }
        break;
    }
    case OPFMT_LOOKUPSWITCH: {
        const jsbytecode *p = pc + 1;
        uintn npairs = GET_UINT16_AT(p + 2);
        fprintf(fp, " default %ld count %u", (long)(loc + GET_INT16_AT(p)), (unsigned)npairs);
        p += 4;
        for (uintn i = 0; i < npairs; i++, p += 4) {
            fputs("\n\t", fp);
            JSAtom *atom = script ? js_GetAtom(cx, &script->atomMap, GET_UINT16_AT(p)) : NULL;
            if (!atom)
                fprintf(fp, "#%u", (unsigned)GET_UINT16_AT(p));
            else if (!dis_print_atom(cx, fp, atom))
                return 0;
            fprintf(fp, ": %ld", (long)(loc + GET_INT16_AT(p + 2)));
        }
        break;
    }
    }
    putc('\n', fp);
    return len;
}

JSBool js_Disassemble(JSContext *cx, JSScript *script, JSBool lines, FILE *fp)
{
    jsbytecode *pc = script->code;
    jsbytecode *end = pc + script->length;
    while (pc < end) {
        uint32 len = js_Disassemble1(cx, script, pc, (uint32)(pc - script->code), lines, fp);
        // Stopping on 0 is also what keeps the loop from standing at the same pc forever.
        if (!len)
            return JS_FALSE;
        pc += len;
    }
    return JS_TRUE;
}
