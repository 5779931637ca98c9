// jvinline.cpp: the inlining analysis (see interp/jvinline.h).
//
// The walk keeps the words its loads put on the operand stack (`depth`),
// the first local loaded (`first`) and whether the replacement must test
// the receiver for null (`nullCheck`, set for instance methods until an
// instruction that fails on null by itself takes the receiver).  Loads must
// read the argument words in order, so that the instruction at the end
// takes exactly the words the caller already pushed.  The analysis table,
// one entry per opcode, is a constant expression made from the opcode
// list's families and word counts.
#include "interp/jvinline.h"

#include "beanvm16/jvexec.h"
#include "jvopcode.h"
#include "beanvm16/jvsys.h"

int16 jv_InliningSwitch = 0;

namespace {

enum class Kind : uint8 {
  Other,        // never inlined
  Load,         // iload .. aload with a local-index operand
  FixedLoad,    // iload_0 .. aload_3
  PopLike,      // nop, pop, pop2
  Simple,       // one instruction that can end the replacement
  Return,       // ireturn .. return
  Ignored,      // invokeignored_quick
  PoolField,    // getfield_quick_w, putfield_quick_w
  NonNull       // nonnull_quick
};

constexpr int DEP = JV_STACK_DEPENDS;
constexpr uint8 kFailsOnNull = 0x2;  // raises by itself for a null reference operand
constexpr uint8 kReadsPool = 0x4;    // reads the constant pool of its method

struct Entry {
  Kind kind;
  uint8 takes;   // operand words taken (the local for a fixed load)
  uint8 pushes;  // words pushed
  uint8 flags;
};

constexpr bool isSimpleQuick(int code) {
  return (code >= opc_ldc_quick && code <= opc_putstatic2_quick) || code == opc_new_quick ||
         code == opc_anewarray_quick || code == opc_checkcast_quick || code == opc_instanceof_quick;
}

constexpr uint8 flagsOf(int code, int family) {
  const bool fieldQuick = code >= opc_getfield_quick && code <= opc_putfield2_quick;
  const bool failsOnNull = family == JVFAM_ARRAYLOAD || family == JVFAM_ARRAYSTORE ||
                           family == JVFAM_ARRAYLENGTH || family == JVFAM_ATHROW ||
                           family == JVFAM_MONITOR || fieldQuick;
  const bool readsPool = isSimpleQuick(code) && !fieldQuick;
  return static_cast<uint8>((failsOnNull ? kFailsOnNull : 0) | (readsPool ? kReadsPool : 0));
}

constexpr Kind kindOf(int code, int family) {
  if (code >= opc_iload && code <= opc_aload) return Kind::Load;
  if (code >= opc_iload_0 && code <= opc_aload_3) return Kind::FixedLoad;
  if (code == opc_nop || code == opc_pop || code == opc_pop2) return Kind::PopLike;
  if (family == JVFAM_RETURN) return Kind::Return;
  if (code == opc_invokeignored_quick) return Kind::Ignored;
  if (code == opc_getfield_quick_w || code == opc_putfield_quick_w) return Kind::PoolField;
  if (code == opc_nonnull_quick) return Kind::NonNull;
  switch (family) {
    case JVFAM_CONSTANT:
    case JVFAM_ARRAYLOAD:
    case JVFAM_ARRAYSTORE:
    case JVFAM_INTMATH:
    case JVFAM_LONGMATH:
    case JVFAM_FLOATMATH:
    case JVFAM_CONVERSION:
    case JVFAM_NEWARRAY:
    case JVFAM_ARRAYLENGTH:
    case JVFAM_ATHROW:
    case JVFAM_MONITOR:
      return Kind::Simple;
    default:
      return isSimpleQuick(code) ? Kind::Simple : Kind::Other;
  }
}

// The words a load pushes: two for lload and dload and their fixed forms.
constexpr uint8 loadWords(int code) {
  if (code == opc_lload || code == opc_dload) return 2;
  if (code >= opc_lload_0 && code <= opc_lload_3) return 2;
  if (code >= opc_dload_0 && code <= opc_dload_3) return 2;
  return 1;
}

constexpr Entry entryOf(int code, int family, int pops, int pushes) {
  const Kind kind = kindOf(code, family);
  switch (kind) {
    case Kind::Load:
      return {kind, 0, loadWords(code), 0};
    case Kind::FixedLoad:
      return {kind, static_cast<uint8>((code - opc_iload_0) % 4), loadWords(code), 0};
    case Kind::PopLike:
    case Kind::Return:
      return {kind, static_cast<uint8>(pops), 0, 0};
    case Kind::Simple:
      return {kind, static_cast<uint8>(pops), static_cast<uint8>(pushes), flagsOf(code, family)};
    default:
      return {kind, 0, 0, 0};
  }
}

struct Table {
  Entry entries[256];
};

constexpr Table makeTable() {
  Table t{};
#define JVOP(id, code, name, length, form, family, pops, pushes, vpop, vpush) \
  t.entries[code] = entryOf(code, JVFAM_##family, pops, pushes);
#include "jvopcode.tbl"
#undef JVOP
  return t;
}

constexpr Table kTable = makeTable();

// The pool-index field forms as simple instructions, by get or put and the
// field's words.
constexpr Entry kGetOne = {Kind::Simple, 1, 1, kFailsOnNull | kReadsPool};
constexpr Entry kPutOne = {Kind::Simple, 2, 0, kFailsOnNull | kReadsPool};
constexpr Entry kGetTwo = {Kind::Simple, 1, 2, kFailsOnNull | kReadsPool};
constexpr Entry kPutTwo = {Kind::Simple, 3, 0, kFailsOnNull | kReadsPool};

static_assert(kTable.entries[opc_aload_0].kind == Kind::FixedLoad && kTable.entries[opc_dload_3].takes == 3);
static_assert(kTable.entries[opc_lload_1].pushes == 2 && kTable.entries[opc_iload].pushes == 1);
static_assert(kTable.entries[opc_pop2].kind == Kind::PopLike && kTable.entries[opc_pop2].takes == 2);
static_assert(kTable.entries[opc_lreturn].kind == Kind::Return && kTable.entries[opc_lreturn].takes == 2);
static_assert(kTable.entries[opc_getfield_quick].flags == kFailsOnNull);
static_assert(kTable.entries[opc_ldc_quick].flags == kReadsPool && kTable.entries[opc_ldc].kind == Kind::Other);
static_assert(kTable.entries[opc_iastore].takes == 3 && kTable.entries[opc_iastore].flags == kFailsOnNull);
static_assert(kTable.entries[opc_istore].kind == Kind::Other && kTable.entries[opc_goto].kind == Kind::Other);
static_assert(kTable.entries[opc_dup].kind == Kind::Other && kTable.entries[opc_invokevirtual].kind == Kind::Other);

constexpr uint32 kLargestByteOffset = 1023;

uint32 bytesWord(const uint8 b[3]) { return uint32{b[0]} | (uint32{b[1]} << 8) | (uint32{b[2]} << 16); }

bool isTwoWords(const FieldBlock *fb) { return fb->signature[0] == 'J' || fb->signature[0] == 'D'; }

// One walk over a callee's code.
class Analysis {
 public:
  explicit Analysis(MethodBlock *callee)
      : callee_(callee), code_(callee->code), length_(callee->code_length),
        nullCheck_((callee->fb.access & ACC_STATIC) == 0) {}

  uint32 run();

 private:
  bool load(uint32 local, uint32 words);
  bool pop(uint32 words);
  uint32 returnOnly(uint32 returned) const;
  uint32 finalInstruction(uint32 pc, const Entry &e, const uint8 *bytes, int32 length, uint32 extra);
  uint32 poolField(uint32 pc);
  bool valueReturnAt(uint32 pc, uint32 words) const;
  int32 lengthAt(uint32 pc) const { return jv_InstructionLength(code_, length_, pc); }

  MethodBlock *callee_;
  const uint8 *code_;
  uint32 length_;
  uint32 depth_ = 0;
  uint32 first_ = 0;
  bool nullCheck_;
};

bool Analysis::load(uint32 local, uint32 words) {
  if (depth_ == 0) {
    first_ = local;
  } else if (local != first_ + depth_) {
    return false;
  }
  depth_ += words;
  return true;
}

bool Analysis::pop(uint32 words) {
  if (words > depth_) return false;
  depth_ -= words;
  if (depth_ == 0) first_ = 0;
  return true;
}

uint32 Analysis::run() {
  uint32 pc = 0;
  while (pc < length_) {
    const int32 size = lengthAt(pc);
    if (size <= 0) return JV_INLINE_NEVER;
    const uint8 op = code_[pc];
    const Entry &e = kTable.entries[op];
    switch (e.kind) {
      case Kind::Load:
        if (!load(code_[pc + 1], e.pushes)) return JV_INLINE_NEVER;
        break;
      case Kind::FixedLoad:
        if (!load(e.takes, e.pushes)) return JV_INLINE_NEVER;
        break;
      case Kind::PopLike:
        if (!pop(e.takes)) return JV_INLINE_NEVER;
        break;
      case Kind::Ignored: {
        const uint32 words = code_[pc + 1];
        if (code_[pc + 2] != 0) {
          if (depth_ != words) return JV_INLINE_NEVER;
          nullCheck_ = true;
        }
        if (!pop(words)) return JV_INLINE_NEVER;
        break;
      }
      case Kind::NonNull:
        if (depth_ != 1) return JV_INLINE_NEVER;
        nullCheck_ = true;
        depth_ = 0;
        first_ = 0;
        break;
      case Kind::Return:
        return returnOnly(e.takes);
      case Kind::PoolField:
        return poolField(pc);
      case Kind::Simple:
        return finalInstruction(pc, e, code_ + pc, size, (e.flags & kReadsPool) != 0 ? uint32{JV_INLINE_OWN_CLASS} : 0u);
      default:
        return JV_INLINE_NEVER;
    }
    pc += static_cast<uint32>(size);
  }
  return JV_INLINE_NEVER;
}

// A body that loads some of its arguments and returns: the replacement
// drops the argument words the result does not keep.  An instance method
// keeps the receiver's null test.
uint32 Analysis::returnOnly(uint32 returned) const {
  const uint32 arguments = callee_->args_size;
  if (returned == 0) {
    const uint8 bytes[3] = {opc_invokeignored_quick, static_cast<uint8>(arguments), nullCheck_ ? uint8{1} : uint8{0}};
    return bytesWord(bytes);
  }
  if (first_ + depth_ != returned || nullCheck_ || returned > arguments) return JV_INLINE_NEVER;
  const uint8 bytes[3] = {opc_invokeignored_quick, static_cast<uint8>(arguments - returned), 0};
  return bytesWord(bytes);
}

bool Analysis::valueReturnAt(uint32 pc, uint32 words) const {
  if (pc >= length_) return false;
  const Entry &e = kTable.entries[code_[pc]];
  return e.kind == Kind::Return && e.takes == words;
}

// The instruction that ends the replacement, after pops of the argument
// words above its inputs and a null test where one is needed.
uint32 Analysis::finalInstruction(uint32 pc, const Entry &e, const uint8 *bytes, int32 length, uint32 extra) {
  const uint32 next = pc + static_cast<uint32>(lengthAt(pc));
  const bool isThrow = bytes[0] == opc_athrow;
  if (!isThrow && !valueReturnAt(next, e.pushes)) return JV_INLINE_NEVER;
  const uint32 takes = e.takes;
  if (depth_ > takes || first_ + depth_ != takes) return JV_INLINE_NEVER;
  if ((e.flags & kFailsOnNull) != 0 && first_ == 0 && takes > 0) nullCheck_ = false;
  if (nullCheck_ && (takes != 0 || length > 2)) return JV_INLINE_NEVER;

  uint32 remove = callee_->args_size - takes - (nullCheck_ ? 1u : 0u);
  int32 room = 3 - length - (nullCheck_ ? 1 : 0);
  uint8 out[3];
  int32 at = 0;
  while (room > 0) {
    if (remove >= 2 && remove > static_cast<uint32>(room)) {
      out[at++] = opc_pop2;
      remove -= 2;
    } else if (remove >= 1) {
      out[at++] = opc_pop;
      remove -= 1;
    } else {
      out[at++] = opc_nop;
    }
    --room;
  }
  if (remove != 0) return JV_INLINE_NEVER;
  if (nullCheck_) out[at++] = opc_nonnull_quick;
  for (int32 i = 0; i < length; ++i) out[at++] = bytes[i];
  return bytesWord(out) | extra;
}

// getfield_quick_w or putfield_quick_w: a slot form when the field's offset
// fits one byte of slots, else the pool-index form itself, which reads the
// callee's pool.
uint32 Analysis::poolField(uint32 pc) {
  const uint32 index = (uint32{code_[pc + 1]} << 8) | code_[pc + 2];
  const auto *fb = static_cast<const FieldBlock *>(unhand_class(callee_->fb.clazz)->constantpool[index].p);
  const bool get = code_[pc] == opc_getfield_quick_w;
  const bool two = isTwoWords(fb);
  const Entry &e = get ? (two ? kGetTwo : kGetOne) : (two ? kPutTwo : kPutOne);
  if (fb->u.offset <= kLargestByteOffset && first_ == 0 && !jv_InliningSwitch) {
    uint8 slotForm = get ? opc_getfield_quick : opc_putfield_quick;
    if (two) slotForm = get ? opc_getfield2_quick : opc_putfield2_quick;
    const uint8 bytes[3] = {slotForm, static_cast<uint8>(fb->u.offset / 4), 0};
    Entry slotEntry = e;
    slotEntry.flags = kFailsOnNull;
    return finalInstruction(pc, slotEntry, bytes, 3, 0);
  }
  return finalInstruction(pc, e, code_ + pc, 3, uint32{JV_INLINE_OWN_CLASS});
}

bool cannotBeAnalysed(const MethodBlock *mb) {
  return (mb->fb.access & (ACC_SYNCHRONIZED | ACC_NATIVE | ACC_ABSTRACT)) != 0 || mb->exception_table_length != 0;
}

bool needsAnalysis(uint32 word) {
  return word == 0 || ((word & JV_INLINE_SWITCHED) != 0 && !jv_InliningSwitch);
}

}  // namespace

uint32 AnalyseMethodForInlining(MethodBlock *callee) {
  const uint32 switched = jv_InliningSwitch ? uint32{JV_INLINE_SWITCHED} : 0u;
  const uint32 word = Analysis(callee).run();
  return word == JV_INLINE_NEVER ? word : word | switched;
}

bool16 InlineDecision(uint8 *site, MethodBlock *caller, MethodBlock *callee, uint8 out[3]) {
  const uint8 op = site[0];
  const bool virtualSite = op == opc_invokevirtual_quick || op == opc_invokevirtual_quick_w;
  const bool finalCallee = (callee->fb.access & ACC_FINAL) != 0 ||
                           (unhand_class(callee->fb.clazz)->access & ACC_FINAL) != 0;
  if (virtualSite && !finalCallee) return PR_FALSE;
  if (callee->inlining & JV_INLINE_NEVER) return PR_FALSE;
  if (needsAnalysis(callee->inlining)) {
    callee->inlining = cannotBeAnalysed(callee) ? uint32{JV_INLINE_NEVER} : AnalyseMethodForInlining(callee);
  }
  const uint32 word = callee->inlining;
  if (word & JV_INLINE_NEVER) return PR_FALSE;
  if ((word & JV_INLINE_OWN_CLASS) && (caller == nullptr || caller->fb.clazz != callee->fb.clazz)) return PR_FALSE;
  out[0] = static_cast<uint8>(word);
  out[1] = static_cast<uint8>(word >> 8);
  out[2] = static_cast<uint8>(word >> 16);
  return PR_TRUE;
}

void InlineCheck(int32 opcode, uint8 *site, MethodBlock *caller, MethodBlock *callee) {
  uint8 bytes[3];
  if (!InlineDecision(site, caller, callee, bytes)) return;
  sysMonitorEnter(codeRewriteLock);
  if (site[0] == opcode) {
    site[1] = bytes[1];
    site[2] = bytes[2];
    __atomic_store_n(site, bytes[0], __ATOMIC_RELEASE);
  }
  sysMonitorExit(codeRewriteLock);
}

void InlineEmptyCall(uint8 *site, MethodBlock *caller, MethodBlock *callee) {
  uint8 bytes[3];
  if (site[0] != opc_invokenonvirtual_quick || !InlineDecision(site, caller, callee, bytes)) return;
  if (bytes[0] == opc_invokeignored_quick) InlineCheck(opc_invokenonvirtual_quick, site, caller, callee);
}
