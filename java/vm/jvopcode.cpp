// jvopcode.cpp: the opcode tables, expanded from jvopcode.tbl, instruction
// lengths and the disassembler.
//
// The tables cover all 256 code bytes; the rows fill 0-229 and the rest is
// undefined.  The tables are constant expressions, so compile-time checks
// read them as callers do: rows in code order with none missing, the name
// and length tables equal to the information table, each length fitting
// its operand form, and the stack-word counts of each class-file opcode in
// agreement with its verifier letters.  Decoding reads no byte outside the
// code: every operand is checked against the end first, and switch sizes
// are computed in 64 bits so that extreme bounds cannot wrap.
#include "jvopcode.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "basert16/prhost.h"

namespace {

constexpr int DEP = JV_STACK_DEPENDS;

constexpr JvOpcodeInfo kUndefined = {"??", -1, JVOPF_UNDEFINED, JVFAM_UNDEFINED, 0, 0, "", ""};

}  // namespace

// The entries of 230 to 255, after the rows.
#define FILL4(x) x, x, x, x
#define FILL_UNDEFINED(x) FILL4(x), FILL4(x), FILL4(x), FILL4(x), FILL4(x), FILL4(x), x, x

#define JVOP(id, code, name, length, form, family, pops, pushes, vpop, vpush) \
  {name, length, JVOPF_##form, JVFAM_##family, pops, pushes, vpop, vpush},
PR_PUBLIC_DATA(constexpr JvOpcodeInfo)
jv_OpcodeInfo[256] = {
#include "jvopcode.tbl"
    FILL_UNDEFINED(kUndefined)};
#undef JVOP

#define JVOP(id, code, name, length, form, family, pops, pushes, vpop, vpush) name,
PR_PUBLIC_DATA(constexpr const char *const)
jv_OpcodeName[256] = {
#include "jvopcode.tbl"
    FILL_UNDEFINED("??")};
#undef JVOP

#define JVOP(id, code, name, length, form, family, pops, pushes, vpop, vpush) length,
PR_PUBLIC_DATA(constexpr int16)
jv_OpcodeLength[256] = {
#include "jvopcode.tbl"
    FILL_UNDEFINED(-1)};
#undef JVOP

namespace {

#define JVOP(id, code, name, length, form, family, pops, pushes, vpop, vpush) code,
constexpr int kCodes[] = {
#include "jvopcode.tbl"
};
#undef JVOP
constexpr int kRowCount = static_cast<int>(sizeof kCodes / sizeof kCodes[0]);

constexpr bool rowsInCodeOrder() {
  for (int i = 0; i < kRowCount; ++i)
    if (kCodes[i] != i) return false;
  return true;
}
static_assert(kRowCount == JV_OPCODE_LIMIT && JV_OPCODE_LIMIT == 230,
              "jvopcode.tbl must have one row for each opcode 0 to 229");
static_assert(rowsInCodeOrder(), "jvopcode.tbl rows must stand in code order");

// The filler brings every table to exactly 256 entries (more would not
// compile; fewer would leave zeros).
constexpr int kFilled[] = {FILL_UNDEFINED(0)};
static_assert(JV_OPCODE_LIMIT + sizeof kFilled / sizeof kFilled[0] == 256,
              "the undefined entries cover 230 to 255");

constexpr bool sameText(const char *a, const char *b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

constexpr bool tablesAgree() {
  for (int i = 0; i < 256; ++i)
    if (!sameText(jv_OpcodeName[i], jv_OpcodeInfo[i].name) ||
        jv_OpcodeLength[i] != jv_OpcodeInfo[i].length)
      return false;
  return true;
}
static_assert(tablesAgree(), "the name and length tables follow the information table");

// Stack words that a string of verifier letters stands for, or DEP when a
// letter is computed ('?' outside brackets); -2 for an unclosed bracket.
constexpr int lettersWords(const char *letters) {
  int words = 0;
  for (const char *p = letters; *p; ++p) {
    if (*p == '[') {
      while (*p && *p != ']') ++p;
      if (!*p) return -2;
      ++words;
    } else if (*p == '?') {
      return DEP;
    } else if (*p == 'D' || *p == 'L') {
      words += 2;
    } else if (*p != '+') {
      ++words;
    }
  }
  return words;
}

// The verifier's letters, where they are not computed, say the same as the
// word counts; ldc and friends push a known number of words of a computed
// type, so '?' leaves the count as written.
constexpr bool lettersAgreeWithWords() {
  for (int i = 0; i <= opc_jsr_w; ++i) {
    const JvOpcodeInfo &op = jv_OpcodeInfo[i];
    int pop = lettersWords(op.vpop), push = lettersWords(op.vpush);
    if (pop < DEP || push < DEP) return false;
    if (pop != DEP && op.pops != DEP && pop != op.pops) return false;
    if (push != DEP && op.pushes != DEP && push != op.pushes) return false;
  }
  return true;
}
static_assert(lettersAgreeWithWords(), "jvopcode.tbl: stack words and verifier letters disagree");

// Quick forms never reach the verifier.
constexpr bool quickFormsHaveNoLetters() {
  for (int i = opc_breakpoint; i < 256; ++i)
    if (*jv_OpcodeInfo[i].vpop || *jv_OpcodeInfo[i].vpush) return false;
  return true;
}
static_assert(quickFormsHaveNoLetters(), "jvopcode.tbl: quick forms carry no verifier letters");

// The bytes an operand form occupies, opcode included; the decoder reads
// operands by form, so a length that disagreed would read past the
// instruction.
constexpr int formLength(int form) {
  switch (form) {
    case JVOPF_NONE: return 1;
    case JVOPF_LOCAL: case JVOPF_SBYTE: case JVOPF_CP8: case JVOPF_ATYPE: return 2;
    case JVOPF_IINC: case JVOPF_SSHORT: case JVOPF_CP16: case JVOPF_BRANCH16:
    case JVOPF_SLOT8: case JVOPF_SLOT8_ARGS: case JVOPF_SLOT16: case JVOPF_ARGS_NONNULL: return 3;
    case JVOPF_MULTIARRAY: return 4;
    case JVOPF_INTERFACE: case JVOPF_BRANCH32: return 5;
    case JVOPF_TABLESWITCH: case JVOPF_LOOKUPSWITCH: return 99;
    case JVOPF_WIDE: return 0;       // the instruction it widens decides
    default: return -1;              // no instruction
  }
}

constexpr bool lengthsFitForms() {
  for (int i = 0; i < 256; ++i)
    if (jv_OpcodeInfo[i].length != formLength(jv_OpcodeInfo[i].form) && i != opc_xxxunusedxxx)
      return false;
  return jv_OpcodeInfo[opc_xxxunusedxxx].length == 0;
}
static_assert(lengthsFitForms(), "jvopcode.tbl: a length disagrees with its operand form");

enum class Fault { None, Undefined, Truncated, BadBounds };

// One decoded instruction: what the disassembler prints and the length
// the rest of the VM steps by.
struct Instruction {
  uint32 offset = 0;
  uint8 opcode = 0;
  uint8 widened = 0;  // the opcode after wide, else 0
  int64 length = 0;
  uint32 operands = 0;  // offset of the first operand (after padding)
  int64 entries = -1;   // a switch's cases or pairs, once its header was read
  Fault fault = Fault::None;
};

struct Reader {
  const uint8 *code;
  uint32 length;

  bool has(int64 at, int64 count) const { return at >= 0 && count >= 0 && at + count <= length; }
  uint32 u1(uint32 at) const { return code[at]; }
  uint32 u2(uint32 at) const { return (static_cast<uint32>(code[at]) << 8) | code[at + 1]; }
  int32 s1(uint32 at) const { return static_cast<int8>(code[at]); }
  int32 s2(uint32 at) const { return static_cast<int16>(u2(at)); }
  int32 s4(uint32 at) const {
    return static_cast<int32>((static_cast<uint32>(u2(at)) << 16) | u2(at + 2));
  }
};

bool widenable(uint8 op) {
  switch (op) {
    case opc_iload: case opc_lload: case opc_fload: case opc_dload: case opc_aload:
    case opc_istore: case opc_lstore: case opc_fstore: case opc_dstore: case opc_astore:
    case opc_ret: case opc_iinc:
      return true;
    default:
      return false;
  }
}

// The size of a switch from its header, which must lie inside the code.
Fault switchLength(const Reader &r, Instruction &in) {
  in.operands = (in.offset + 4) & ~3u;
  int64 header = in.opcode == opc_tableswitch ? 12 : 8;
  if (!r.has(in.operands, header)) return Fault::Truncated;
  int64 entries;
  if (in.opcode == opc_tableswitch) {
    int64 low = r.s4(in.operands + 4), high = r.s4(in.operands + 8);
    in.entries = high - low + 1;
    if (high < low) return Fault::BadBounds;
    entries = 4 * in.entries;
  } else {
    int64 pairs = r.s4(in.operands + 4);
    in.entries = pairs;
    if (pairs < 0) return Fault::BadBounds;
    entries = 8 * pairs;
  }
  in.length = in.operands - in.offset + header + entries;
  return r.has(in.offset, in.length) ? Fault::None : Fault::Truncated;
}

Instruction decode(const Reader &r, uint32 offset) {
  Instruction in;
  in.offset = offset;
  in.opcode = r.code[offset];
  in.operands = offset + 1;
  int16 fixed = jv_OpcodeLength[in.opcode];
  if (in.opcode == opc_tableswitch || in.opcode == opc_lookupswitch) {
    in.fault = switchLength(r, in);
    return in;
  }
  if (in.opcode == opc_wide) {
    if (!r.has(offset + 1, 1)) {
      in.fault = Fault::Truncated;
      return in;
    }
    in.widened = r.code[offset + 1];
    in.operands = offset + 2;
    if (!widenable(in.widened)) {
      in.fault = Fault::Undefined;
      return in;
    }
    in.length = in.widened == opc_iinc ? 6 : 4;
  } else if (fixed <= 0) {
    in.fault = Fault::Undefined;
    return in;
  } else {
    in.length = fixed;
  }
  if (!r.has(offset, in.length)) in.fault = Fault::Truncated;
  return in;
}

void append(std::string &out, const char *format, ...) __attribute__((format(printf, 2, 3)));
void append(std::string &out, const char *format, ...) {
  char buffer[128];
  va_list args;
  va_start(args, format);
  vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  out += buffer;
}

const char *elementTypeName(uint32 code) {
  static const char *const names[] = {"boolean", "char", "float", "double",
                                      "byte",    "short", "int",  "long"};
  return code >= 4 && code <= 11 ? names[code - 4] : nullptr;
}

void appendSwitch(std::string &out, const Reader &r, const Instruction &in) {
  uint32 at = in.operands;
  int64 base = in.offset;
  if (in.opcode == opc_tableswitch) {
    int32 low = r.s4(at + 4), high = r.s4(at + 8);
    append(out, " low %d high %d default %lld\n", low, high,
           static_cast<long long>(base + r.s4(at)));
    for (int64 key = low, p = at + 12; key <= high; ++key, p += 4)
      append(out, "        %lld: %lld\n", static_cast<long long>(key),
             static_cast<long long>(base + r.s4(static_cast<uint32>(p))));
  } else {
    int32 pairs = r.s4(at + 4);
    append(out, " pairs %d default %lld\n", pairs, static_cast<long long>(base + r.s4(at)));
    for (uint32 p = at + 8, n = 0; n < static_cast<uint32>(pairs); ++n, p += 8)
      append(out, "        %d: %lld\n", r.s4(p), static_cast<long long>(base + r.s4(p + 4)));
  }
}

// The operands of a decoded, complete instruction, and the line's end.
void appendOperands(std::string &out, const Reader &r, const Instruction &in) {
  uint32 at = in.operands;
  int64 base = in.offset;
  switch (jv_OpcodeInfo[in.opcode].form) {
    case JVOPF_NONE: break;
    case JVOPF_LOCAL: append(out, " %u", r.u1(at)); break;
    case JVOPF_IINC: append(out, " %u %d", r.u1(at), r.s1(at + 1)); break;
    case JVOPF_SBYTE: append(out, " %d", r.s1(at)); break;
    case JVOPF_SSHORT: append(out, " %d", r.s2(at)); break;
    case JVOPF_CP8: append(out, " #%u", r.u1(at)); break;
    case JVOPF_CP16: append(out, " #%u", r.u2(at)); break;
    case JVOPF_INTERFACE: append(out, " #%u %u %u", r.u2(at), r.u1(at + 2), r.u1(at + 3)); break;
    case JVOPF_MULTIARRAY: append(out, " #%u %u", r.u2(at), r.u1(at + 2)); break;
    case JVOPF_ATYPE:
      if (const char *type = elementTypeName(r.u1(at)))
        append(out, " %s", type);
      else
        append(out, " %u", r.u1(at));
      break;
    case JVOPF_BRANCH16: append(out, " %lld", static_cast<long long>(base + r.s2(at))); break;
    case JVOPF_BRANCH32: append(out, " %lld", static_cast<long long>(base + r.s4(at))); break;
    case JVOPF_SLOT8: append(out, " slot %u", r.u1(at)); break;
    case JVOPF_SLOT8_ARGS: append(out, " slot %u args %u", r.u1(at), r.u1(at + 1)); break;
    case JVOPF_SLOT16: append(out, " slot %u", r.u2(at)); break;
    case JVOPF_ARGS_NONNULL: append(out, " args %u nonnull %u", r.u1(at), r.u1(at + 1)); break;
    case JVOPF_TABLESWITCH:
    case JVOPF_LOOKUPSWITCH: appendSwitch(out, r, in); return;
    case JVOPF_WIDE:
      append(out, " %s %u", jv_OpcodeName[in.widened], r.u2(at));
      if (in.widened == opc_iinc) append(out, " %d", r.s2(at + 2));
      break;
    default: break;
  }
  out += '\n';
}

void appendFault(std::string &out, const Instruction &in) {
  switch (in.fault) {
    case Fault::Undefined:
      if (in.opcode == opc_wide && in.widened)
        append(out, "%5u: wide before %s: undefined opcode\n", in.offset, jv_OpcodeName[in.widened]);
      else
        append(out, "%5u: undefined opcode %u\n", in.offset, in.opcode);
      break;
    case Fault::Truncated:
      append(out, "%5u: %s cut by the end of the code\n", in.offset, jv_OpcodeName[in.opcode]);
      break;
    case Fault::BadBounds:
      append(out, "%5u: %s %s\n", in.offset, jv_OpcodeName[in.opcode],
             in.opcode == opc_tableswitch ? "high below low" : "pair count below 0");
      break;
    case Fault::None: break;
  }
}

}  // namespace

PR_PUBLIC_API(int32) jv_InstructionLength(const uint8 *code, uint32 length, uint32 offset) {
  JvInstructionShape shape;
  return jv_DecodeInstruction(code, length, offset, &shape) == JV_DECODE_OK ? static_cast<int32>(shape.length) : -1;
}

PR_PUBLIC_API(JvDecodeFault) jv_DecodeInstruction(const uint8 *code, uint32 length, uint32 offset,
                                                  JvInstructionShape *shape) {
  shape->length = 0;
  shape->entries = -1;
  if (offset >= length) return JV_DECODE_TRUNCATED;
  Instruction in = decode(Reader{code, length}, offset);
  shape->length = in.length;
  shape->entries = in.entries;
  switch (in.fault) {
    case Fault::None: return JV_DECODE_OK;
    case Fault::Undefined: return JV_DECODE_UNDEFINED;
    case Fault::Truncated: return JV_DECODE_TRUNCATED;
    case Fault::BadBounds: return JV_DECODE_BAD_BOUNDS;
  }
  return JV_DECODE_UNDEFINED;
}

PR_PUBLIC_API(char *) jv_Disassemble(const uint8 *code, uint32 length) {
  Reader r{code, length};
  std::string out;
  for (uint32 offset = 0; offset < length;) {
    Instruction in = decode(r, offset);
    if (in.fault != Fault::None) {
      appendFault(out, in);
      break;
    }
    append(out, "%5u: %s", offset, in.opcode == opc_wide ? "wide" : jv_OpcodeName[in.opcode]);
    appendOperands(out, r, in);
    offset += static_cast<uint32>(in.length);
  }
  char *text = static_cast<char *>(rt_malloc(out.size() + 1));
  if (text) memcpy(text, out.c_str(), out.size() + 1);
  return text;
}
