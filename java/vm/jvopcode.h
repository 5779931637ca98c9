/*
 * jvopcode.h: the Java instruction set and what is known of each opcode.
 *
 * Every fact comes from one row of jvopcode.tbl: the opcode enum, the name
 * and length tables the verifier and the inlining analysis read, the
 * operand form, family and stack effect of each opcode.  The tables have
 * 256 entries so that any code byte indexes them: 230-255 are undefined
 * ("??", length -1), like the unused 186 and the prefix wide (length 0).
 * The disassembler decodes operands only through the operand forms.
 */
#ifndef BEANVM16_JVOPCODE_H
#define BEANVM16_JVOPCODE_H

#include "beanvm16/jvtypes.h"

PR_BEGIN_EXTERN_C

typedef enum JvOpcode {
#define JVOP(id, code, name, length, form, family, pops, pushes, vpop, vpush) id = code,
#include "jvopcode.tbl"
#undef JVOP
  JV_OPCODE_LIMIT /* 230: the first undefined opcode above the quick forms */
} JvOpcode;

/* The constructor call of the verifier's instruction records: no code byte
 * holds it. */
enum { opc_invokeinit = 256 };

/* Operand layouts, the bytes after the opcode (indexes and offsets are
 * big-endian). */
typedef enum JvOperandForm {
  JVOPF_NONE,         /* no operand */
  JVOPF_LOCAL,        /* u1 local index (u2 after wide) */
  JVOPF_IINC,         /* u1 local, s1 increment (u2, s2 after wide) */
  JVOPF_SBYTE,        /* s1 value */
  JVOPF_SSHORT,       /* s2 value */
  JVOPF_CP8,          /* u1 constant-pool index */
  JVOPF_CP16,         /* u2 constant-pool index */
  JVOPF_INTERFACE,    /* u2 index, u1 argument words, u1 zero (the cache once quick) */
  JVOPF_MULTIARRAY,   /* u2 index, u1 dimensions */
  JVOPF_ATYPE,        /* u1 element type code */
  JVOPF_BRANCH16,     /* s2 displacement from the opcode */
  JVOPF_BRANCH32,     /* s4 displacement from the opcode */
  JVOPF_TABLESWITCH,  /* pad to 4, s4 default, s4 low, s4 high, high - low + 1 s4 displacements */
  JVOPF_LOOKUPSWITCH, /* pad to 4, s4 default, s4 pairs, pairs of s4 key and s4 displacement */
  JVOPF_WIDE,         /* u1 opcode, then its operands widened */
  JVOPF_SLOT8,        /* u1 field slot (offset / 4), u1 unused */
  JVOPF_SLOT8_ARGS,   /* u1 method-table slot, u1 argument words */
  JVOPF_SLOT16,       /* u2 method-table slot */
  JVOPF_ARGS_NONNULL, /* u1 argument words, u1 1 when the receiver must not be null */
  JVOPF_UNDEFINED     /* no instruction has this code */
} JvOperandForm;

/* The interpreter's groups of opcodes, each executed by one set of rules. */
typedef enum JvFamily {
  JVFAM_NOP,         /* nop, breakpoint */
  JVFAM_CONSTANT,    /* aconst_null to sipush */
  JVFAM_LOCALS,      /* loads, stores, iinc */
  JVFAM_ARRAYLOAD,
  JVFAM_ARRAYSTORE,
  JVFAM_STACK,       /* pop to swap */
  JVFAM_INTMATH,
  JVFAM_LONGMATH,    /* lcmp included */
  JVFAM_FLOATMATH,   /* float and double, their comparisons included */
  JVFAM_CONVERSION,
  JVFAM_BRANCH,
  JVFAM_SUBROUTINE,  /* jsr, ret, jsr_w */
  JVFAM_SWITCH,
  JVFAM_RETURN,
  JVFAM_SLOW,        /* resolved and rewritten into a quick form first */
  JVFAM_NEWARRAY,
  JVFAM_ARRAYLENGTH,
  JVFAM_ATHROW,
  JVFAM_MONITOR,
  JVFAM_WIDE,
  JVFAM_QUICK,
  JVFAM_UNDEFINED
} JvFamily;

/* A stack-word count that the pool, a signature or an operand decides. */
enum { JV_STACK_DEPENDS = -1 };

/* Everything the table says of one opcode. */
typedef struct JvOpcodeInfo {
  const char *name;
  int16 length;       /* as jv_OpcodeLength */
  uint8 form;         /* JvOperandForm */
  uint8 family;       /* JvFamily */
  int8 pops, pushes;  /* stack words, or JV_STACK_DEPENDS */
  const char *vpop;   /* the verifier's letters ("" for none, and for quick forms) */
  const char *vpush;
} JvOpcodeInfo;

PR_PUBLIC_DATA(const JvOpcodeInfo) jv_OpcodeInfo[256];
/* The mnemonics, "??" for 230-255. */
PR_PUBLIC_DATA(const char *const) jv_OpcodeName[256];
/* Instruction lengths: 99 for tableswitch and lookupswitch, 0 for 186 and
 * wide, -1 for 230-255. */
PR_PUBLIC_DATA(const int16) jv_OpcodeLength[256];

/* The length of the instruction at `offset` of code of `length` bytes, its
 * switch padding and wide form included; -1 when the opcode is undefined
 * (186, 230-255, wide before an opcode it cannot widen) or the instruction
 * runs past the end of the code.  Quick forms and breakpoint have their
 * lengths. */
PR_PUBLIC_API(int32) jv_InstructionLength(const uint8 *code, uint32 length, uint32 offset);

/* What decoding one instruction found, for callers with limits of their
 * own (the verifier's switch sizes). */
typedef enum JvDecodeFault {
  JV_DECODE_OK,
  JV_DECODE_UNDEFINED,  /* 186, 230-255, wide before an opcode it cannot widen */
  JV_DECODE_TRUNCATED,  /* runs past the end of the code (or starts there) */
  JV_DECODE_BAD_BOUNDS  /* tableswitch high below low, lookupswitch pairs below 0 */
} JvDecodeFault;
typedef struct JvInstructionShape {
  int64 length;  /* bytes, switch padding included, once known */
  int64 entries; /* a switch's high - low + 1 or pair count once its header
                    lay inside the code; -1 otherwise */
} JvInstructionShape;
PR_PUBLIC_API(JvDecodeFault) jv_DecodeInstruction(const uint8 *code, uint32 length, uint32 offset,
                                                  JvInstructionShape *shape);

/* The code as text, one instruction a line: offset, mnemonic, operands
 * (branch targets as absolute offsets, switches with every case).  Returned
 * in memory from rt_malloc that the caller frees; null only when that
 * fails.  Code that cannot be decoded ends the text with a line saying
 * where and why ("undefined opcode N" or "cut by the end of the code"). */
PR_PUBLIC_API(char *) jv_Disassemble(const uint8 *code, uint32 length);

PR_END_EXTERN_C

#endif
