/*
 * jsopcode.h: the bytecode instruction set.
 *
 * One row of js_OpcodeInfoTable per opcode (jsopcode.tbl) is the single
 * authority on lengths, stack effects, operand formats, decompiler tokens
 * and precedences; every module that reads or writes bytecode takes them
 * from there.  Multi-byte operands follow the opcode byte, big-endian.
 * Jump offsets are signed and count from the jump's own opcode byte.
 * A table switch is: default, low, high, then high - low + 1 case offsets
 * (0 = no case); a lookup switch: default, pair count n, then n pairs of
 * (atom index, offset).
 */
#ifndef ECMAVM16_JSOPCODE_H
#define ECMAVM16_JSOPCODE_H

#include <stdio.h>
#include <string.h>

#include "jsprvtd.h"

typedef enum JSOp : int {
#define OPDEF(id, num, name, token, length, uses, defs, prec, format) id = num,
#include "jsopcode.tbl"
#undef OPDEF
    JSOP_LIMIT  /* 113: not an opcode; JS_GetTrapOpcode's "no trap here" */
} JSOp;

/* Format word: operand kind in the low four bits, access mode in bits 4-5,
 * flags from bit 6 up.  The interpreter reads only INC, POST and KEEP. */
#define OPFMT_NONE 0x0
#define OPFMT_JUMP 0x1
#define OPFMT_ATOM 0x2
#define OPFMT_UINT16 0x3
#define OPFMT_TABLESWITCH 0x4
#define OPFMT_LOOKUPSWITCH 0x5
#define OPFMT_ARGSLOT 0x6
#define OPFMT_VARSLOT 0x7
#define OPFMT_KINDMASK 0x0F
#define OPFMT_NAME 0x10
#define OPFMT_PROP 0x20
#define OPFMT_ELEM 0x30
#define OPFMT_MODEMASK 0x30
#define OPFMT_SET 0x40
#define OPFMT_DEL 0x80
#define OPFMT_DEC 0x100
#define OPFMT_INC 0x200
#define OPFMT_POST 0x400
#define OPFMT_IMPORT 0x800
#define OPFMT_KEEP 0x1000

typedef struct JSOpcodeInfo {
    const char *name;
    const char *token;  /* source text for the decompiler, or NULL */
    int8 length;        /* bytes with the opcode; -1: the switch operands say */
    int8 uses;          /* values popped; -1: call/new, argument count + 2 */
    int8 defs;          /* values pushed */
    uint8 precedence;   /* 0 none ... 12 primary */
    uint32 format;
} JSOpcodeInfo;

JS_FRIEND_DATA(const JSOpcodeInfo) js_OpcodeInfoTable[JSOP_LIMIT];

/* Operands. */
#define JUMP_OFFSET_LEN 2
#define ATOM_INDEX_LEN 2
#define UINT16_LEN 2
/* A big-endian 16-bit operand at p: on a little-endian machine one load and
 * a byte swap rather than two byte loads, a shift and an or. */
static inline uint16 js_GetUint16At(const jsbytecode *p)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    uint16 v;
    memcpy(&v, p, sizeof v);
    return __builtin_bswap16(v);
#else
    return (uint16)((p[0] << 8) | p[1]);
#endif
}
#define GET_UINT16(pc) js_GetUint16At((pc) + 1)
#define SET_UINT16(pc, v) ((pc)[1] = (jsbytecode)((uint16)(v) >> 8), \
                           (pc)[2] = (jsbytecode)(v))
#define GET_JUMP_OFFSET(pc) ((int16)GET_UINT16(pc))
#define SET_JUMP_OFFSET(pc, off) SET_UINT16(pc, (uint16)(int16)(off))
#define GET_ATOM_INDEX(pc) GET_UINT16(pc)
#define SET_ATOM_INDEX(pc, i) SET_UINT16(pc, i)
#define GET_ARGC(pc) GET_UINT16(pc)
#define GET_ARGNO(pc) GET_UINT16(pc)
#define GET_VARNO(pc) GET_UINT16(pc)

/* Reading a 16-bit operand at an arbitrary address (switch tables). */
#define GET_UINT16_AT(p) js_GetUint16At(p)
#define GET_INT16_AT(p) ((int16)GET_UINT16_AT(p))

/* The atom that an atom operand names in the script's map. */
#define GET_ATOM(cx, script, pc) js_GetAtom(cx, &(script)->atomMap, GET_ATOM_INDEX(pc))

/* Length in bytes of the instruction at pc whose opcode is op (the saved
 * opcode when pc holds a trap). */
JS_FRIEND_API(uint32) js_InstructionLength(JSOp op, const jsbytecode *pc);

/* Prints one instruction, labelled with offset loc, with its operands
 * (atoms from the script's map when a script is given); answers its
 * length, 0 on a failure.  With lines set the source line follows the
 * offset. */
JS_FRIEND_API(uint32) js_Disassemble1(JSContext *cx, JSScript *script, jsbytecode *pc,
                                      uint32 loc, JSBool lines, FILE *fp);
/* Prints every instruction of the script. */
JS_FRIEND_API(JSBool) js_Disassemble(JSContext *cx, JSScript *script, JSBool lines, FILE *fp);

#endif
