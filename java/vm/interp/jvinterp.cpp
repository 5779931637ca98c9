// jvinterp.cpp: the bytecode interpreter's loop (see interp/jvinterp.h).
//
// One Interp runs one ExecuteJava: its registers (pc, frame, locals, pool,
// operand stack top) live in the object and go back to the frame before
// anything that can look at it (calls, allocation, exceptions, yields).
// Each opcode is dispatched through a table built from the family column
// of jvopcode.tbl to the handler of its family, which tells the loop how
// to go on: straight to the next instruction, through the safe point, into
// exception dispatch, or out of the entry frame.  A call leaves the frame
// through the callee's invoker and the loop resumes in whatever frame is
// current afterwards, so Java calls never nest on the native stack.

#include <cmath>
#include <cstring>

#include "basert16/prthread.h"
#include "jvalloc.h"
#include "beanvm16/jvconsole.h"
#include "beanvm16/jvexcept.h"
#include "interp/jvinline.h"
#include "interp/jvinterp.h"
#include "link/jvlink.h"
#include "jvlong.h"
#include "beanvm16/jvnative.h"
#include "interp/jvprofile.h"
#include "beanvm16/jvsys.h"
#include "jvutf.h"

namespace {

constexpr const char kNullPointer[] = "java/lang/NullPointerException";
constexpr const char kArithmetic[] = "java/lang/ArithmeticException";
constexpr const char kNegativeSize[] = "java/lang/NegativeArraySizeException";
constexpr const char kOutOfMemory[] = "java/lang/OutOfMemoryError";
constexpr const char kIncompatible[] = "java/lang/IncompatibleClassChangeError";
constexpr const char kInternal[] = "java/lang/InternalError";
constexpr int32 kShortMessage = 64;       // the null-receiver and field texts
constexpr int32 kInterfaceMessage = 128;  // "interface method ... not implemented"
constexpr int32 kCastMessage = 255;
constexpr int32 kClassMessage = 256;
// Safe points between two forced yields, less one.
constexpr uint16 kYieldAfter = 50;

// How the loop goes on after an instruction.
enum class Flow : uint8 {
  Next,       // dispatch the instruction at pc
  SafePoint,  // pass the safe point first
  Throw,      // an exception is pending: find its handler from pc
  Done        // the entry frame was left
};

// Operands in the bytecode are big-endian and may lie at odd addresses, so they are put together
// byte by byte. The cast to int16 brings in the sign: the bytes FF FE make 0xFFFE, which becomes
// -2, a backward branch of two bytes.
int32 signed16(const uint8 *p) { return static_cast<int16>((p[0] << 8) | p[1]); }
uint32 unsigned16(const uint8 *p) { return (uint32{p[0]} << 8) | p[1]; }
// Each byte is widened to uint32 before it is shifted, since a byte promoted to int and shifted by
// 24 would run into the sign bit.
int32 signed32(const uint8 *p) {
  return static_cast<int32>((uint32{p[0]} << 24) | (uint32{p[1]} << 16) | (uint32{p[2]} << 8) | p[3]);
}

// Values move between operand words and C++ types by memcpy, which needs no alignment beyond that
// of the bytes and breaks no aliasing rule. A long or double may therefore begin at any word of
// the stack or the locals. Exactly sizeof(T) bytes are read, so a 16-bit array element can be
// fetched this way without touching its neighbour.
template <typename T>
T wordsAs(const uint32 *words) {
  T value;
  std::memcpy(&value, words, sizeof value);
  return value;
}
template <typename T>
void asWords(uint32 *words, T value) {
  std::memcpy(words, &value, sizeof value);
}

float floatOf(uint32 word) { return wordsAs<float>(&word); }
uint32 wordOf(float f) {
  uint32 w;
  std::memcpy(&w, &f, 4);
  return w;
}

// A reference is one 32-bit operand word holding the handle's address itself. This ties the
// interpreter to 32-bit pointers: the cast back to uint32 below does not compile where pointers
// are wider.
JHandle *handleOf(uint32 word) { return reinterpret_cast<JHandle *>(word); }
uint32 wordOf(const void *p) { return reinterpret_cast<uint32>(p); }

// The `methods` word of a handle serves two purposes: for an array it carries an array type, which
// is nonzero, and for an object it leads to the method table. The handle must not be null.
bool isArray(const JHandle *h) { return ArrayTypeOfMethods(h->methods) != 0; }

const MethodTable *tableOfClass(ClassHandle *cb) {
  return static_cast<const MethodTable *>(unhand_class(cb)->methodtable);
}
// An array's methods are java/lang/Object's.
const MethodTable *tableOfReceiver(const JHandle *h) {
  // Arrays have to be sorted out first, because their `methods` word is not a table address and
  // must not be masked and followed as one.
  if (isArray(h)) return tableOfClass(classJavaLangObject);
  // The low five bits of the word are not part of the address, so a method table starts on a
  // 32-byte boundary; masking with ~0x1F yields the table.
  return reinterpret_cast<const MethodTable *>(h->methods & ~uint32{0x1F});
}
ClassHandle *classOfReceiver(const JHandle *h) { return tableOfReceiver(h)->classdescriptor; }

// The low 16 bits of a method's offset are its index in the `methods` array of a class's method
// table. The same index in a subclass's table finds the overriding method, which is what the
// virtual calls below rely on.
uint32 methodSlot(const MethodBlock *mb) { return mb->fb.u.offset & 0xFFFF; }

// Integer arithmetic on the wrapping 32-bit words of the operand stack.
int32 intDivide(int32 a, int32 b) { return b == -1 ? static_cast<int32>(0u - static_cast<uint32>(a)) : a / b; }
// A divisor of -1 is taken apart from the rest because the smallest int divided by it overflows in
// C++ and may trap. With a = 0x80000000 the quotient above wraps to 0x80000000 again and the
// remainder here is 0. A zero divisor must be ruled out by the caller.
int32 intRemainder(int32 a, int32 b) { return b == -1 ? 0 : a % b; }
// Only the low five bits of the count matter, so a shift by 33 shifts by 1 and a shift by -1
// shifts by 31.
int32 intShiftRight(int32 a, int32 n) { return a >> (n & 31); }

// The caller chooses the answer for an unordered pair: -1 for the `l` comparisons and 1 for the
// `g` ones. Zeros of either sign compare equal and give 0.
template <typename F>
int32 compareFloats(F a, F b, int32 nan) {
  if (std::isnan(a) || std::isnan(b)) return nan;
  return a < b ? -1 : (a > b ? 1 : 0);
}

// The IEEE narrowing of a double whose magnitude exceeds every float:
// past the midpoint between the largest float and 2^128 it is infinite.
float narrowToFloat(double d) {
  // The largest float is 0x1.fffffep127 and the next step would be 2^128, so the midpoint is
  // 0x1.ffffffp127. The midpoint itself counts as overflow, since round-to-even sends the tie
  // upwards; hence the test with >=.
  constexpr double kOverflow = 0x1.ffffffp127;
  // Infinities and NaN are left to the plain cast, which keeps them. Finite values out of range
  // are decided here because C++ leaves their conversion undefined.
  if (std::isfinite(d) && std::fabs(d) >= kOverflow) return d > 0 ? HUGE_VALF : -HUGE_VALF;
  return static_cast<float>(d);
}

// The address of element `index` of an array with elements of 1 << shift
// bytes; null for a null array, an index out of bounds or a missing piece
// (the caller's family handler then raises what is due).
void *elementInReach(JHandle *array, int32 index, int32 shift) {
  // Null is tested before the length is read. The unsigned comparison covers both bounds at once:
  // an index of -1 becomes 0xFFFFFFFF, which is not below any length an int can hold.
  if (array == nullptr || static_cast<uint32>(index) >= static_cast<uint32>(ArrayLength(array))) return nullptr;
  // An array in one piece has its elements in a row from `body`, so index 3 with shift 2 lies 12
  // bytes in. A pieced array has no such row and its address has to be looked up.
  if (!IsPiecedMethods(array->methods)) return static_cast<char *>(array->body) + (index << shift);
  return ArrayElementAddress(array, index);
}

// Whether an object (not an array) is of the class or a subclass of it;
// false, for the general test, for an array, an interface or an array class.
bool isInstanceOfSuperclass(const JHandle *o, ClassHandle *cb) {
  // classOfReceiver answers java/lang/Object for an array, so without this test an array would be
  // judged by Object's chain alone.
  if (isArray(o)) return false;
  // The walk starts at the object's own class and compares handles by identity, so the cost grows
  // with the depth of the hierarchy. A false result proves nothing for an interface or an array
  // class; callers must then fall back on is_instance_of.
  for (ClassHandle *c = classOfReceiver(o); c != nullptr; c = unhand_class(c)->superclass)
    if (c == cb) return true;
  return false;
}

struct DispatchTable;
// Declared ahead of the class so that it can be made a friend: the table it builds takes the
// addresses of private member functions.
constexpr DispatchTable buildDispatch();

class Interp {
 public:
  // The frame current at construction becomes the entry frame, so the caller must have pushed it
  // already. load does not set pc_, as a frame offers two places to go on from; the start address
  // is therefore set separately.
  Interp(ExecEnv *ee, uint8 *pc) : ee_(ee), entry_(ee->currentFrame) {
    load(entry_);
    pc_ = pc;
  }
  bool16 run();

  using Handler = Flow (Interp::*)(uint8 op);
  friend constexpr DispatchTable buildDispatch();

 private:
  ExecEnv *ee_;
  JavaFrame *entry_;           // left by a return or an exception, it ends the run
  JavaFrame *frame_ = nullptr; // the frame running now, and its registers:
  uint8 *pc_ = nullptr;
  uint32 *sp_ = nullptr;       // the next free operand word
  uint32 *locals_ = nullptr;
  cp_item *pool_ = nullptr;
  bool16 result_ = PR_FALSE;   // what run answers once the entry frame is left

  // Registers.
  void load(JavaFrame *f);
  void enter(JavaFrame *f, int32 op);
  void recordReturn() const;
  // Puts the operand stack top and the current instruction where other code can read them through
  // the frame. pc_ must still point at the instruction being executed, not past it, since
  // exception dispatch in a calling frame goes by lastPc.
  void store() {
    frame_->stackTop = sp_;
    frame_->lastPc = pc_;
  }
  uint32 pop() { return *--sp_; }
  void push(uint32 w) { *sp_++ = w; }
  // sizeof(T) / 4 is the number of operand words, so this works for 32-bit and 64-bit types and
  // not for narrower ones, which would move the stack by zero words.
  template <typename T>
  T popAs() {
    sp_ -= sizeof(T) / 4;
    return wordsAs<T>(sp_);
  }
  template <typename T>
  void pushAs(T value) {
    asWords(sp_, value);
    sp_ += sizeof(T) / 4;
  }
  uint32 index16() const { return unsigned16(pc_ + 1); }
  // The length counts the opcode byte as well as the operands. A handler must read its operands
  // before it calls this.
  Flow advance(int32 length) {
    pc_ += length;
    return Flow::Next;
  }
  Flow raise(const char *error, const char *message);
  Flow raiseNull(const char *format, const char *a = "", const char *b = "");
  Flow raiseSlow(const char *error, const char *message);
  // Only a positive kind is an exception. The value -1 asks for a yield and must not send the loop
  // into exception dispatch.
  bool pending() const { return ee_->exceptionKind > 0; }

  // The loop's own steps.
  Flow family(uint8 op);
  Flow safePoint();
  Flow dispatchException();
  Flow leaveFrame();
  Flow branch(int32 displacement);
  Flow invoke(MethodBlock *mb, JHandle *o, int32 words, uint8 *returnPc);
  Flow resume(bool ok);
  JavaFrame *pushBytecodeFrame(MethodBlock *mb, uint32 *args, uint8 *callPc, int32 callLength);
  MethodBlock *cachedInterfaceTarget(const uint8 *pc, JHandle *o) const;
  int32 switchDisplacement(const uint8 *pc, uint8 op, int32 key) const;
  JavaFrame *popBytecodeFrame(uint32 *sp, int32 words);

  // Families.
  Flow execNOP(uint8 op);
  Flow execCONSTANT(uint8 op);
  Flow execLOCALS(uint8 op);
  Flow execARRAYLOAD(uint8 op);
  Flow execARRAYSTORE(uint8 op);
  Flow execSTACK(uint8 op);
  Flow execINTMATH(uint8 op);
  Flow execLONGMATH(uint8 op);
  Flow execFLOATMATH(uint8 op);
  Flow execCONVERSION(uint8 op);
  Flow execBRANCH(uint8 op);
  Flow execSUBROUTINE(uint8 op);
  Flow execSWITCH(uint8 op);
  Flow execRETURN(uint8 op);
  Flow execSLOW(uint8 op);
  Flow execNEWARRAY(uint8 op);
  Flow execARRAYLENGTH(uint8 op);
  Flow execATHROW(uint8 op);
  Flow execMONITOR(uint8 op);
  Flow execWIDE(uint8 op);
  Flow execQUICK(uint8 op);
  Flow execUNDEFINED(uint8 op);

  // Pieces of the families.
  Flow localAccess(uint8 op, uint32 index, int32 length);
  Flow increment(uint32 index, int32 amount, int32 length);
  Flow returnFromSubroutine(uint32 index);
  void *element(JHandle *array, int32 index, Flow *failed);
  template <typename T>
  Flow floatingMath(uint8 op);
  Flow resolveAndRewrite(uint32 index, uint32 kinds, uint8 quick);
  Flow fieldSlow(uint8 op);
  Flow invokeSlow(uint8 op);
  Flow callAfterRewrite(uint8 op, MethodBlock *mb);
  Flow newSlow();
  Flow moveField(uint32 *receiverWord, void *field, int32 words, bool get);
  Flow fieldQuick(uint8 op);
  Flow fieldQuickWide(uint8 op);
  Flow staticQuick(uint8 op);
  Flow invokeQuick(uint8 op);
  Flow invokeInterface();
  Flow allocationQuick(uint8 op);
  Flow typeTestQuick(uint8 op);
};

// Wrapped in a struct so that a constexpr function can return it, which an array by itself does
// not allow.
struct DispatchTable {
  Interp::Handler handlers[256];
};

// The dispatch table: each defined opcode to its family's handler, the
// rest undefined.
constexpr DispatchTable buildDispatch() {
#define JVOP(id, code, name, length, form, family, pops, pushes, vpop, vpush) &Interp::exec##family,
  // The list is indexed by opcode, so the entries of jvopcode.tbl must stand in the order of their
  // codes without gaps. The assertion below checks only how many there are; an entry out of place
  // would send opcodes to the wrong family.
  constexpr Interp::Handler defined[] = {
#include "jvopcode.tbl"
  };
#undef JVOP
  static_assert(sizeof defined / sizeof defined[0] == JV_OPCODE_LIMIT, "one handler per defined opcode");
  DispatchTable t{};
  for (int i = 0; i < 256; ++i) t.handlers[i] = i < JV_OPCODE_LIMIT ? defined[i] : &Interp::execUNDEFINED;
  return t;
}

}  // namespace

// ---------------------------------------------------------------- the loop

bool16 ExecuteJava(uint8 *pc, ExecEnv *ee) {
  // The native stack is checked once for each ExecuteJava, because each one adds a native frame,
  // while Java calls inside the loop do not. The pc is written to the frame before the error is
  // signalled, so that the error is tied to the instruction about to run.
  if (!sysThreadCheckStack()) {
    ee->currentFrame->lastPc = pc;
    SignalError(ee, "java/lang/StackOverflowError", nullptr);
    return PR_FALSE;
  }
  Interp interp(ee, pc);
  return interp.run();
}

namespace {

// The loop.  The registers an instruction uses most (pc, the operand stack
// top and the locals) are kept in locals of this function, and the common
// instructions are handled here, each jumping straight to the next through
// a label table built from jvopcode.tbl (operand lengths as constants).
// Such a fast form only takes the plain case: whatever may raise, allocate,
// resolve, profile or touch a monitor leaves it before changing anything,
// for the family handler of the opcode to run the instruction in full with
// the registers stored back.
// The family handler of an opcode (a function of its own: the label
// table's jumps stay out of the way of the table lookup's checks).
Flow Interp::family(uint8 op) {
  // The table is built at compile time and shared by all interpreters; the handler is then called
  // through a member pointer on this object.
  static constexpr auto kTable = buildDispatch();
  return (this->*kTable.handlers[op])(op);
}

bool16 Interp::run() {
// Taking the address of a label is a GNU extension. Each opcode in the table needs a label of the
// matching name in this function, so adding one to jvopcode.tbl fails to compile until it is
// handled below or listed in front of `cold`.
#define JVOP(id, code, name, length, form, family, pops, pushes, vpop, vpush) &&L_##id,
#define UNDEFINED2 &&L_undefined, &&L_undefined,
#define UNDEFINED8 UNDEFINED2 UNDEFINED2 UNDEFINED2 UNDEFINED2
  static void *const kLabels[] = {
#include "jvopcode.tbl"
      UNDEFINED8 UNDEFINED8 UNDEFINED8 UNDEFINED2};
#undef UNDEFINED8
#undef UNDEFINED2
#undef JVOP
  // The three groups of eight and one of two fill 26 entries, so the table file must provide the
  // other 230. Any byte read at pc then has a label to jump to and the dispatch needs no range
  // check.
  static_assert(sizeof kLabels / sizeof kLabels[0] == 256, "one label per opcode byte");

  // From here on these copies are the true registers and pc_ and sp_ may be stale. They must be
  // written back before a member function that uses them is called and read again afterwards;
  // `cold`, `safe_point` and `settle` do so. frame_ and pool_ are not copied and are current at
  // any time.
  uint8 *pc = pc_;
  uint32 *sp = sp_;
  uint32 *locals = locals_;
  // Kept after the jump because labels shared by several opcodes tell them apart by it, and
  // because `cold` passes it to the family handler.
  uint8 op = 0;
  Flow flow = Flow::Next;
  // These carry values from the call and return labels to the shared code at `call`, `return_` and
  // `resume_frame`. They are declared up here because a goto may not jump forward past an
  // initialised declaration in the same scope.
  MethodBlock *callee = nullptr;
  int32 words = 0;
  int32 callLength = 3;
  JavaFrame *resumed = nullptr;  // the frame a fast call or return made current

// Ends in a jump, so nothing after it in the same label's code is reached. The length is added
// before the opcode is read: 0 dispatches the instruction at pc itself, as is done after a branch
// or a change of frame.
#define DISPATCH(length)   \
  do {                     \
    pc += (length);        \
    op = *pc;              \
    goto *kLabels[op];     \
  } while (0)
// The displacement is worked out before pc moves, since the expression passed in reads operands
// relative to pc. It counts from the branch opcode. Zero is treated like a backward branch,
// because an instruction that jumps to itself is a loop too and must reach the safe point.
#define TAKE_BRANCH(displacement) \
  do {                            \
    const int32 d_ = (displacement); \
    pc += d_;                     \
    if (d_ <= 0) goto safe_point; \
    DISPATCH(0);                  \
  } while (0)
// The condition looks at the operands in place and is saved before they are dropped, so both ways
// out leave the same stack depth. An untaken branch skips the three bytes of the instruction.
#define BRANCH_IF(condition, popped) \
  do {                               \
    const bool taken_ = (condition); \
    sp -= (popped);                  \
    if (taken_) TAKE_BRANCH(signed16(pc + 1)); \
    DISPATCH(3);                     \
  } while (0)
#define LOAD1(index, length) \
  do {                       \
    *sp++ = locals[index];   \
    DISPATCH(length);        \
  } while (0)
#define LOAD2(index, length)      \
  do {                            \
    sp[0] = locals[index];        \
    sp[1] = locals[(index) + 1];  \
    sp += 2;                      \
    DISPATCH(length);             \
  } while (0)
#define STORE1(index, length) \
  do {                        \
    locals[index] = *--sp;    \
    DISPATCH(length);         \
  } while (0)
#define STORE2(index, length)       \
  do {                              \
    sp -= 2;                        \
    locals[index] = sp[0];          \
    locals[(index) + 1] = sp[1];    \
    DISPATCH(length);               \
  } while (0)
// The right operand `b` is on top with `a` below it. Both are unsigned, so overflow wraps as Java
// wants: 0x7FFFFFFF + 1 gives 0x80000000, where signed arithmetic would be undefined in C++.
#define INT_BINARY(expression)                  \
  do {                                          \
    const uint32 b = sp[-1], a = sp[-2];        \
    (void)a;                                    \
    (void)b;                                    \
    sp[-2] = (expression);                      \
    --sp;                                       \
    DISPATCH(1);                                \
  } while (0)
// Four words go in and two come out. The result lands on the left operand's words, which are the
// lower pair, after both operands have been copied out.
#define WIDE_BINARY(T, expression)               \
  do {                                           \
    const auto b = wordsAs<T>(sp - 2), a = wordsAs<T>(sp - 4); \
    asWords(sp - 4, static_cast<T>(expression)); \
    sp -= 2;                                     \
    DISPATCH(1);                                 \
  } while (0)
// An element of 1 << shift bytes read as T and widened to a word, or a
// word narrowed to T and written.
#define ARRAY_LOAD(T, shift)                                                    \
  do {                                                                          \
    void *at_ = elementInReach(handleOf(sp[-2]), static_cast<int32>(sp[-1]), shift); \
    if (at_ == nullptr) goto cold;                                              \
    sp[-2] = static_cast<uint32>(*static_cast<T *>(at_));                       \
    --sp;                                                                       \
    DISPATCH(1);                                                                \
  } while (0)
// The stack is left alone until the address is known, so that on the way to `cold` the array, the
// index and the value are all still there for execARRAYSTORE to pop.
#define ARRAY_STORE(T, shift)                                                   \
  do {                                                                          \
    void *at_ = elementInReach(handleOf(sp[-3]), static_cast<int32>(sp[-2]), shift); \
    if (at_ == nullptr) goto cold;                                              \
    *static_cast<T *>(at_) = static_cast<T>(sp[-1]);                            \
    sp -= 3;                                                                    \
    DISPATCH(1);                                                                \
  } while (0)

  // The first dispatch runs the instruction at the pc ExecuteJava was given; from then on each
  // label jumps to the next by itself.
  DISPATCH(0);

  // Constants.
L_opc_aconst_null:
  *sp++ = 0;
  DISPATCH(1);
// The value is the distance from opc_iconst_0, so iconst_m1 gives -1 and iconst_5 gives 5. This
// needs the seven codes to be consecutive.
L_opc_iconst_m1:
L_opc_iconst_0:
L_opc_iconst_1:
L_opc_iconst_2:
L_opc_iconst_3:
L_opc_iconst_4:
L_opc_iconst_5:
  *sp++ = static_cast<uint32>(op - opc_iconst_0);
  DISPATCH(1);
L_opc_bipush:
  *sp++ = static_cast<uint32>(static_cast<int8>(pc[1]));
  DISPATCH(2);
L_opc_sipush:
  *sp++ = static_cast<uint32>(signed16(pc + 1));
  DISPATCH(3);
L_opc_ldc_quick:
  *sp++ = pool_[pc[1]].u;
  DISPATCH(2);
L_opc_ldc_w_quick:
  *sp++ = pool_[unsigned16(pc + 1)].u;
  DISPATCH(3);

  // Locals.
L_opc_iload:
L_opc_fload:
L_opc_aload:
  LOAD1(pc[1], 2);
L_opc_lload:
L_opc_dload:
  LOAD2(pc[1], 2);
L_opc_iload_0:
L_opc_fload_0:
L_opc_aload_0:
  LOAD1(0, 1);
L_opc_iload_1:
L_opc_fload_1:
L_opc_aload_1:
  LOAD1(1, 1);
L_opc_iload_2:
L_opc_fload_2:
L_opc_aload_2:
  LOAD1(2, 1);
L_opc_iload_3:
L_opc_fload_3:
L_opc_aload_3:
  LOAD1(3, 1);
L_opc_lload_0:
L_opc_dload_0:
  LOAD2(0, 1);
L_opc_lload_1:
L_opc_dload_1:
  LOAD2(1, 1);
L_opc_lload_2:
L_opc_dload_2:
  LOAD2(2, 1);
L_opc_lload_3:
L_opc_dload_3:
  LOAD2(3, 1);
L_opc_istore:
L_opc_fstore:
L_opc_astore:
  STORE1(pc[1], 2);
L_opc_lstore:
L_opc_dstore:
  STORE2(pc[1], 2);
L_opc_istore_0:
L_opc_fstore_0:
L_opc_astore_0:
  STORE1(0, 1);
L_opc_istore_1:
L_opc_fstore_1:
L_opc_astore_1:
  STORE1(1, 1);
L_opc_istore_2:
L_opc_fstore_2:
L_opc_astore_2:
  STORE1(2, 1);
L_opc_istore_3:
L_opc_fstore_3:
L_opc_astore_3:
  STORE1(3, 1);
L_opc_lstore_0:
L_opc_dstore_0:
  STORE2(0, 1);
L_opc_lstore_1:
L_opc_dstore_1:
  STORE2(1, 1);
L_opc_lstore_2:
L_opc_dstore_2:
  STORE2(2, 1);
L_opc_lstore_3:
L_opc_dstore_3:
  STORE2(3, 1);
L_opc_iinc:
  // The increment is a signed byte and the local is unsigned, so adding -1 is adding 0xFFFFFFFF,
  // which wraps to one less. The stack is not involved.
  locals[pc[1]] += static_cast<uint32>(static_cast<int8>(pc[2]));
  DISPATCH(3);

  // The operand stack.
L_opc_pop:
  --sp;
  DISPATCH(1);
L_opc_pop2:
  sp -= 2;
  DISPATCH(1);
L_opc_dup:
  sp[0] = sp[-1];
  ++sp;
  DISPATCH(1);
L_opc_dup_x1:
  // The top word is first copied into the free slot and taken again from there, because both of
  // the old words are overwritten in between.
  sp[0] = sp[-1];
  sp[-1] = sp[-2];
  sp[-2] = sp[0];
  ++sp;
  DISPATCH(1);
L_opc_dup2:
  sp[0] = sp[-2];
  sp[1] = sp[-1];
  sp += 2;
  DISPATCH(1);

  // Arithmetic that cannot raise.
L_opc_iadd:
  INT_BINARY(a + b);
L_opc_isub:
  INT_BINARY(a - b);
L_opc_imul:
  INT_BINARY(a * b);
L_opc_iand:
  INT_BINARY(a & b);
L_opc_ior:
  INT_BINARY(a | b);
L_opc_ixor:
  INT_BINARY(a ^ b);
L_opc_ishl:
  INT_BINARY(a << (b & 31));
L_opc_ishr:
  INT_BINARY(static_cast<uint32>(intShiftRight(static_cast<int32>(a), static_cast<int32>(b))));
L_opc_iushr:
  INT_BINARY(a >> (b & 31));
L_opc_idiv:
  // Tested before anything is popped, so that execINTMATH finds both operands and raises the
  // ArithmeticException itself.
  if (sp[-1] == 0) goto cold;
  INT_BINARY(static_cast<uint32>(intDivide(static_cast<int32>(a), static_cast<int32>(b))));
L_opc_irem:
  if (sp[-1] == 0) goto cold;
  INT_BINARY(static_cast<uint32>(intRemainder(static_cast<int32>(a), static_cast<int32>(b))));
L_opc_ineg:
  sp[-1] = 0u - sp[-1];
  DISPATCH(1);
L_opc_ladd:
  WIDE_BINARY(int64, ll_add(a, b));
L_opc_lsub:
  WIDE_BINARY(int64, ll_sub(a, b));
L_opc_land:
  WIDE_BINARY(int64, ll_and(a, b));
L_opc_lor:
  WIDE_BINARY(int64, ll_or(a, b));
L_opc_lxor:
  WIDE_BINARY(int64, ll_xor(a, b));
L_opc_dadd:
  WIDE_BINARY(double, a + b);
L_opc_dsub:
  WIDE_BINARY(double, a - b);
L_opc_dmul:
  WIDE_BINARY(double, a * b);
L_opc_ddiv:
  WIDE_BINARY(double, a / b);
L_opc_lcmp: {
  const auto b = wordsAs<int64>(sp - 2), a = wordsAs<int64>(sp - 4);
  sp[-4] = static_cast<uint32>(a < b ? -1 : (a > b ? 1 : 0));
  // Two longs are four words and the answer is one, so three words go. The answer is written to
  // the lowest of the four.
  sp -= 3;
  DISPATCH(1);
}
L_opc_dcmpl:
L_opc_dcmpg: {
  const auto b = wordsAs<double>(sp - 2), a = wordsAs<double>(sp - 4);
  sp[-4] = static_cast<uint32>(compareFloats(a, b, op == opc_dcmpl ? -1 : 1));
  sp -= 3;
  DISPATCH(1);
}
L_opc_i2l:
  // The result takes the int's own word and the free one above it. The argument is evaluated
  // before asWords writes, so overwriting the source is harmless.
  asWords(sp - 1, int2ll(static_cast<int32>(sp[-1])));
  ++sp;
  DISPATCH(1);
L_opc_l2i:
  sp[-2] = static_cast<uint32>(ll2int(wordsAs<int64>(sp - 2)));
  --sp;
  DISPATCH(1);
L_opc_i2d:
  asWords(sp - 1, static_cast<double>(static_cast<int32>(sp[-1])));
  ++sp;
  DISPATCH(1);
L_opc_d2i:
  sp[-2] = static_cast<uint32>(double2int(wordsAs<double>(sp - 2)));
  --sp;
  DISPATCH(1);
L_opc_i2b:
  // The low byte is taken and its sign spread over the word: 0x1FF becomes 0xFF and then -1.
  sp[-1] = static_cast<uint32>(static_cast<int8>(sp[-1]));
  DISPATCH(1);
L_opc_i2c:
  // A char has no sign, so the upper half is cleared instead: 0xFFFFFFFF becomes 0x0000FFFF.
  sp[-1] = static_cast<uint16>(sp[-1]);
  DISPATCH(1);
L_opc_i2s:
  sp[-1] = static_cast<uint32>(static_cast<int16>(sp[-1]));
  DISPATCH(1);

  // Branches; a backward one passes the safe point.
L_opc_ifeq:
  BRANCH_IF(static_cast<int32>(sp[-1]) == 0, 1);
L_opc_ifne:
  BRANCH_IF(static_cast<int32>(sp[-1]) != 0, 1);
L_opc_iflt:
  BRANCH_IF(static_cast<int32>(sp[-1]) < 0, 1);
L_opc_ifge:
  BRANCH_IF(static_cast<int32>(sp[-1]) >= 0, 1);
L_opc_ifgt:
  BRANCH_IF(static_cast<int32>(sp[-1]) > 0, 1);
L_opc_ifle:
  BRANCH_IF(static_cast<int32>(sp[-1]) <= 0, 1);
L_opc_if_icmpeq:
  BRANCH_IF(static_cast<int32>(sp[-2]) == static_cast<int32>(sp[-1]), 2);
L_opc_if_icmpne:
  BRANCH_IF(static_cast<int32>(sp[-2]) != static_cast<int32>(sp[-1]), 2);
L_opc_if_icmplt:
  BRANCH_IF(static_cast<int32>(sp[-2]) < static_cast<int32>(sp[-1]), 2);
L_opc_if_icmpge:
  BRANCH_IF(static_cast<int32>(sp[-2]) >= static_cast<int32>(sp[-1]), 2);
L_opc_if_icmpgt:
  BRANCH_IF(static_cast<int32>(sp[-2]) > static_cast<int32>(sp[-1]), 2);
L_opc_if_icmple:
  BRANCH_IF(static_cast<int32>(sp[-2]) <= static_cast<int32>(sp[-1]), 2);
// References are compared as words, that is, by the identity of their handles.
L_opc_if_acmpeq:
  BRANCH_IF(sp[-2] == sp[-1], 2);
L_opc_if_acmpne:
  BRANCH_IF(sp[-2] != sp[-1], 2);
L_opc_ifnull:
  BRANCH_IF(sp[-1] == 0, 1);
L_opc_ifnonnull:
  BRANCH_IF(sp[-1] != 0, 1);
L_opc_goto:
  TAKE_BRANCH(signed16(pc + 1));
L_opc_tableswitch:
L_opc_lookupswitch:
  // After the decrement *sp is still the key, as nothing has been pushed over it. The pc copy is
  // passed along because pc_ may be stale here.
  --sp;
  TAKE_BRANCH(switchDisplacement(pc, op, static_cast<int32>(*sp)));

  // Array elements of an array in reach and in bounds.
L_opc_iaload:
L_opc_faload:
L_opc_aaload:
  ARRAY_LOAD(uint32, 2);
L_opc_laload:
L_opc_daload: {
  // The reference and the index take two words and so does the element, so sp stays as it is. The
  // address has to be fetched before those two words are overwritten.
  void *at = elementInReach(handleOf(sp[-2]), static_cast<int32>(sp[-1]), 3);
  if (at == nullptr) goto cold;
  std::memcpy(sp - 2, at, 8);
  DISPATCH(1);
}
L_opc_baload:
  ARRAY_LOAD(int8, 0);
L_opc_caload:
  ARRAY_LOAD(uint16, 1);
L_opc_saload:
  ARRAY_LOAD(int16, 1);
L_opc_iastore:
L_opc_fastore:
  ARRAY_STORE(uint32, 2);
L_opc_aastore: {
  // Only null or an object of the element class or a subclass of it is
  // stored here.
  JHandle *array = handleOf(sp[-3]);
  JHandle *stored = handleOf(sp[-1]);
  void *at = elementInReach(array, static_cast<int32>(sp[-2]), 2);
  // For an array in pieces, or a type the superclass chain cannot vouch for, the general handler
  // decides. Nothing has been written or popped by then, so it starts from the full operands.
  if (at == nullptr || IsPiecedMethods(array->methods)) goto cold;
  if (stored != nullptr && !isInstanceOfSuperclass(stored, *ArrayElementClassSlot(array))) goto cold;
  *static_cast<uint32 *>(at) = sp[-1];
  sp -= 3;
  DISPATCH(1);
}
L_opc_lastore:
L_opc_dastore: {
  void *at = elementInReach(handleOf(sp[-4]), static_cast<int32>(sp[-3]), 3);
  if (at == nullptr) goto cold;
  std::memcpy(at, sp - 2, 8);
  sp -= 4;
  DISPATCH(1);
}
L_opc_bastore:
  ARRAY_STORE(int8, 0);
L_opc_castore:
// Chars and shorts differ only in how they are read back; storing keeps the low 16 bits in both
// cases.
L_opc_sastore:
  ARRAY_STORE(uint16, 1);
L_opc_arraylength: {
  JHandle *array = handleOf(sp[-1]);
  if (array == nullptr) goto cold;
  sp[-1] = static_cast<uint32>(ArrayLength(array));
  DISPATCH(1);
}

  // Fields.
L_opc_getfield_quick: {
  JHandle *o = handleOf(sp[-1]);
  if (o == nullptr) goto cold;
  // The operand byte counts words from the start of the object's body, so this form reaches the
  // first 256 words. The third byte of the instruction is not used by it, but still has to be
  // skipped.
  sp[-1] = static_cast<uint32 *>(o->body)[pc[1]];
  DISPATCH(3);
}
L_opc_putfield_quick: {
  JHandle *o = handleOf(sp[-2]);
  if (o == nullptr) goto cold;
  static_cast<uint32 *>(o->body)[pc[1]] = sp[-1];
  sp -= 2;
  DISPATCH(3);
}
L_opc_getfield2_quick: {
  JHandle *o = handleOf(sp[-1]);
  if (o == nullptr) goto cold;
  // The field's address is computed first, since the receiver's word is then overwritten with the
  // first half of the value.
  const uint32 *field = static_cast<uint32 *>(o->body) + pc[1];
  sp[-1] = field[0];
  sp[0] = field[1];
  ++sp;
  DISPATCH(3);
}
L_opc_putfield2_quick: {
  JHandle *o = handleOf(sp[-3]);
  if (o == nullptr) goto cold;
  uint32 *field = static_cast<uint32 *>(o->body) + pc[1];
  field[0] = sp[-2];
  field[1] = sp[-1];
  sp -= 3;
  DISPATCH(3);
}
L_opc_getstatic_quick:
  *sp++ = static_cast<uint32>(static_cast<FieldBlock *>(pool_[unsigned16(pc + 1)].p)->u.value);
  DISPATCH(3);
L_opc_putstatic_quick:
  static_cast<FieldBlock *>(pool_[unsigned16(pc + 1)].p)->u.value = static_cast<int32>(*--sp);
  DISPATCH(3);

  // The pool-index field forms (the classes quickened while the inlining
  // switch was on, as VM creation leaves them): one-word fields of a
  // non-null object.
L_opc_getfield_quick_w: {
  auto *fb = static_cast<FieldBlock *>(pool_[unsigned16(pc + 1)].p);
  JHandle *o = handleOf(sp[-1]);
  if (o == nullptr || fb->signature[0] == 'J' || fb->signature[0] == 'D') goto cold;
  // Here the offset comes from the field block and counts bytes, hence the char pointer, unlike
  // the word index in the short form above.
  sp[-1] = *reinterpret_cast<uint32 *>(static_cast<char *>(o->body) + fb->u.offset);
  DISPATCH(3);
}
L_opc_putfield_quick_w: {
  auto *fb = static_cast<FieldBlock *>(pool_[unsigned16(pc + 1)].p);
  JHandle *o = handleOf(sp[-2]);
  if (o == nullptr || fb->signature[0] == 'J' || fb->signature[0] == 'D') goto cold;
  *reinterpret_cast<uint32 *>(static_cast<char *>(o->body) + fb->u.offset) = sp[-1];
  sp -= 2;
  DISPATCH(3);
}

  // Type tests that the receiver's class chain answers (null passes a
  // cast, an interface or an array goes to the handler).
L_opc_checkcast_quick: {
  JHandle *o = handleOf(sp[-1]);
  if (o != nullptr && !isInstanceOfSuperclass(o, pool_[unsigned16(pc + 1)].clazz)) goto cold;
  DISPATCH(3);
}
L_opc_instanceof_quick: {
  JHandle *o = handleOf(sp[-1]);
  // Null also leaves for the handler, which answers 0; this path only ever produces 1.
  if (o == nullptr || !isInstanceOfSuperclass(o, pool_[unsigned16(pc + 1)].clazz)) goto cold;
  sp[-1] = 1;
  pc += 3;
  goto safe_point;
}

  // Calls of bytecode methods whose frame fits the caller's segment, and
  // returns into a frame that needs no settling.
L_opc_invokestatic_quick:
  // For each of these calls args_size counts all argument words, the receiver included where there
  // is one, so sp[-words] is the receiver. callLength is how far behind the call site the caller
  // resumes.
  callee = static_cast<MethodBlock *>(pool_[unsigned16(pc + 1)].p);
  words = callee->args_size;
  callLength = 3;
  goto call;
L_opc_invokenonvirtual_quick:
  callee = static_cast<MethodBlock *>(pool_[unsigned16(pc + 1)].p);
  words = callee->args_size;
  if (sp[-words] == 0) goto cold;
  callLength = 3;
  goto call;
L_opc_invokevirtual_quick:
L_opc_invokevirtualobject_quick: {
  // Both operands are in the instruction, the method's slot in pc[1] and the number of argument
  // words in pc[2], so the constant pool is not read. The table belongs to the receiver's class,
  // which is what selects an override.
  words = pc[2];
  JHandle *o = handleOf(sp[-words]);
  if (o == nullptr) goto cold;
  callee = tableOfReceiver(o)->methods[pc[1]];
  callLength = 3;
  goto call;
}
L_opc_invokevirtual_quick_w: {
  // The pool names the method as declared. Its argument count finds the receiver and its slot then
  // picks the method from the receiver's own table.
  auto *declared = static_cast<MethodBlock *>(pool_[unsigned16(pc + 1)].p);
  words = declared->args_size;
  JHandle *o = handleOf(sp[-words]);
  if (o == nullptr) goto cold;
  callee = tableOfReceiver(o)->methods[methodSlot(declared)];
  callLength = 3;
  goto call;
}
L_opc_invokeinterface_quick:
  // The five bytes are the opcode, a two-byte pool index, the number of argument words and the
  // remembered interface position.
  words = pc[3];
  callee = cachedInterfaceTarget(pc, handleOf(sp[-words]));
  if (callee == nullptr) goto cold;
  callLength = 5;
  goto call;
call:
  // sp is not moved yet. If no frame could be pushed, the family handler repeats the call from the
  // beginning with the arguments in place and goes through the callee's invoker.
  resumed = pushBytecodeFrame(callee, sp - words, pc, callLength);
  if (resumed == nullptr) goto cold;
  goto resume_frame;
L_opc_ireturn:
L_opc_freturn:
L_opc_areturn:
  words = 1;
  goto return_;
L_opc_lreturn:
L_opc_dreturn:
  words = 2;
  goto return_;
L_opc_return:
  words = 0;
return_:
  resumed = popBytecodeFrame(sp, words);
  // The refused return has changed nothing, so execRETURN copies the result and leaves the frame
  // in the general way.
  if (resumed == nullptr) goto cold;
resume_frame:
  // Calls and returns both end here. For a caller, returnPc is the instruction after the call; for
  // a frame just pushed it was set to the start of the callee's code.
  pc = resumed->returnPc;
  sp = resumed->stackTop;
  locals = resumed->locals;
  DISPATCH(0);

  // A new object of a class resolved and initialised when its new was
  // rewritten, its slot counted (and cleared) while it is made; and a
  // call replaced by the dropping of its argument words.
L_opc_new_quick: {
  ClassHandle *cb = pool_[unsigned16(pc + 1)].clazz;
  *sp = 0;
  // The stack top is stored one above the cleared word, so the slot already counts as an operand
  // during the allocation. The local sp moves only when the object exists; on failure the handler
  // runs the whole instruction again through newobject.
  frame_->stackTop = sp + 1;
  frame_->lastPc = pc;
  HObject *made = ObjectAlloc(cb);
  if (made == nullptr) goto cold;
  *sp++ = wordOf(made);
  pc += 3;
  goto safe_point;
}
L_opc_invokeignored_quick:
  words = pc[1];
  // pc[1] is the number of words to drop. A 1 in pc[2] asks for the null check that the replaced
  // call would have made on its receiver, the deepest of those words.
  if (pc[2] == 1 && sp[-words] == 0) goto cold;
  sp -= words;
  DISPATCH(3);

  // A monitor of a non-null object, with the registers stored (the enter
  // may block, the exit hand the monitor over).
L_opc_monitorenter:
L_opc_monitorexit: {
  auto *o = reinterpret_cast<HObject *>(sp[-1]);
  if (o == nullptr) goto cold;
  // The object's word is still counted in the stored stack top and is popped only after the
  // monitor call, so the frame keeps showing the reference while the thread may be waiting.
  frame_->stackTop = sp;
  frame_->lastPc = pc;
  if (op == opc_monitorenter) {
    monitorEnter(o);
  } else {
    monitorExit(o);
  }
  --sp;
  DISPATCH(1);
}

  // Everything else: the family handler.
L_undefined:
L_opc_nop:
L_opc_lconst_0:
L_opc_lconst_1:
L_opc_fconst_0:
L_opc_fconst_1:
L_opc_fconst_2:
L_opc_dconst_0:
L_opc_dconst_1:
L_opc_ldc:
L_opc_ldc_w:
L_opc_ldc2_w:
L_opc_dup_x2:
L_opc_dup2_x1:
L_opc_dup2_x2:
L_opc_swap:
L_opc_fadd:
L_opc_fsub:
L_opc_fmul:
L_opc_lmul:
L_opc_fdiv:
L_opc_ldiv:
L_opc_lrem:
L_opc_frem:
L_opc_drem:
L_opc_lneg:
L_opc_fneg:
L_opc_dneg:
L_opc_lshl:
L_opc_lshr:
L_opc_lushr:
L_opc_i2f:
L_opc_l2f:
L_opc_l2d:
L_opc_f2i:
L_opc_f2l:
L_opc_f2d:
L_opc_d2l:
L_opc_d2f:
L_opc_fcmpl:
L_opc_fcmpg:
L_opc_jsr:
L_opc_ret:
L_opc_getstatic:
L_opc_putstatic:
L_opc_getfield:
L_opc_putfield:
L_opc_invokevirtual:
L_opc_invokespecial:
L_opc_invokestatic:
L_opc_invokeinterface:
L_opc_xxxunusedxxx:
L_opc_new:
L_opc_newarray:
L_opc_anewarray:
L_opc_athrow:
L_opc_checkcast:
L_opc_instanceof:
L_opc_wide:
L_opc_multianewarray:
L_opc_goto_w:
L_opc_jsr_w:
L_opc_breakpoint:
L_opc_ldc2_w_quick:
L_opc_getstatic2_quick:
L_opc_putstatic2_quick:
L_opc_invokesuper_quick:
L_opc_anewarray_quick:
L_opc_multianewarray_quick:
L_opc_nonnull_quick:
cold:
  // The local `locals` needs no storing back: it changes only at `resume_frame` and `settle`, and
  // locals_ already holds the same value in both places.
  pc_ = pc;
  sp_ = sp;
  // The opcode passed is the one read at dispatch, so the handler runs the form that was jumped
  // for even if the byte at pc has been replaced since.
  flow = family(op);
  goto settle;

safe_point:
  // The usual case is counted here without leaving the function. Passes 1 to 50 raise the counter
  // from 0 to 50; pass 51 finds it at 50 and goes to safePoint, which yields and starts again from
  // 0.
  if (ee_->yieldCounter < kYieldAfter && ee_->exceptionKind == 0) {
    ++ee_->yieldCounter;
    DISPATCH(0);
  }
  pc_ = pc;
  sp_ = sp;
  flow = safePoint();

settle:
  // One flow may lead to another: a safe point can turn up an exception, and an exception that no
  // handler takes leaves one frame for each turn of this loop. It ends when some frame has an
  // instruction to run or the entry frame is left.
  for (;;) {
    switch (flow) {
      case Flow::Next:
        // All three copies are read again because the handler may have moved pc_ and sp_ or made
        // another frame current.
        pc = pc_;
        sp = sp_;
        locals = locals_;
        DISPATCH(0);
      case Flow::SafePoint:
        flow = safePoint();
        break;
      case Flow::Throw:
        flow = dispatchException();
        break;
      case Flow::Done:
        return result_;
    }
  }
#undef ARRAY_STORE
#undef ARRAY_LOAD
#undef WIDE_BINARY
#undef INT_BINARY
#undef STORE2
#undef STORE1
#undef LOAD2
#undef LOAD1
#undef BRANCH_IF
#undef TAKE_BRANCH
#undef DISPATCH
}

void Interp::load(JavaFrame *f) {
  // Takes over all registers but pc_. The caller sets that, to returnPc when the frame goes on
  // after a call and to lastPc when an exception is to be searched for at the call.
  frame_ = f;
  sp_ = f->stackTop;
  locals_ = f->locals;
  pool_ = f->constantPool;
}

// Resumes a frame, first settling the mark of a call made right after its
// call site was rewritten: the inline check sees the opcode executing now
// (the quick invoke itself when the callee ran to its end inside its
// invoker, the callee's return instruction otherwise).
void Interp::enter(JavaFrame *f, int32 op) {
  // A null returnPc is the mark left by callAfterRewrite, and the frame's constantPool then holds
  // the callee instead of a pool. The mark has to be undone before load copies constantPool into
  // pool_.
  if (f->returnPc == nullptr && f->method != nullptr) {
    auto *callee = reinterpret_cast<MethodBlock *>(f->constantPool);
    // The invokes that callAfterRewrite lets through are all three bytes long, so the instruction
    // after the call is at lastPc + 3.
    f->returnPc = f->lastPc + 3;
    f->constantPool = unhand_class(f->method->fb.clazz)->constantpool;
    // InlineCheck changes the site only while it still holds `op`. When the callee ran in its own
    // frame, `op` is its return instruction and does not match the invoke at the site;
    // InlineEmptyCall then still deals with callees that only drop their arguments.
    InlineCheck(op, f->lastPc, f->method, callee);
    InlineEmptyCall(f->lastPc, f->method, callee);
  }
  load(f);
}

void Interp::recordReturn() const {
  // The calling frame may be missing or may have no method, in which case a null caller is
  // recorded. This must run while the frame that is ending is still frame_.
  MethodBlock *caller = frame_->prev != nullptr ? frame_->prev->method : nullptr;
  ProfileRecordCall(caller, frame_->method, static_cast<int32>(ProfileClock() - static_cast<uint32>(frame_->startTime)));
}

Flow Interp::raise(const char *error, const char *message) {
  // The registers are stored first, so that the error is signalled with the frame at the failing
  // instruction. Handlers may have popped operands before coming here; that does no harm, since
  // dispatchException empties the operand stack of the frame that catches.
  store();
  SignalError(ee_, error, message);
  return Flow::Throw;
}

Flow Interp::raiseNull(const char *format, const char *a, const char *b) {
  char text[kShortMessage];
  // The format may use one name, two or none; arguments it has no place for are ignored.
  vmFormatString(text, sizeof text, format, a, b);
  return raise(kNullPointer, text);
}

// A refusal of a slow form is dispatched at the safe point.
Flow Interp::raiseSlow(const char *error, const char *message) {
  // The Flow::Throw that raise answers is dropped on purpose. safePoint sees the positive
  // exceptionKind and returns Throw itself, so the exception is dispatched one step later.
  raise(error, message);
  return Flow::SafePoint;
}

Flow Interp::safePoint() {
  // A yield is forced only when nothing else is waiting, so a pending exception is not overwritten
  // by the -1. The counter goes up on each pass, whatever the outcome.
  if (ee_->yieldCounter++ >= kYieldAfter && ee_->exceptionKind == 0) {
    ee_->yieldCounter = 0;
    ee_->exceptionKind = -1;
  }
  if (ee_->exceptionKind == 0) return Flow::Next;
  if (ee_->exceptionKind > 0) return Flow::Throw;
  // The request is cleared before the thread gives way; left at -1, it would make the next safe
  // point yield again.
  ee_->exceptionKind = 0;
  store();
  PR_Yield();
  return Flow::Next;
}

Flow Interp::dispatchException() {
  store();
  // The search goes by pc_, which must be the instruction that threw, or the call site in a frame
  // that an exception came back to.
  uint8 *handler = ExceptionHandlerSearch(ee_, frame_, ee_->exception, pc_);
  if (handler == nullptr) return leaveFrame();
  // The handler starts with an operand stack holding the exception and nothing else, whatever the
  // frame had on it. Clearing the kind and the reference marks the exception as taken; otherwise
  // the next safe point would throw it again.
  sp_ = frame_->operands;
  push(wordOf(ee_->exception));
  ee_->exceptionKind = 0;
  ee_->exception = nullptr;
  pc_ = handler;
  return Flow::Next;
}

// The end of a frame, by a return or by an exception no handler took.
Flow Interp::leaveFrame() {
  // The entry frame is not popped here but left to the caller of ExecuteJava. Its monitor is given
  // up and the field cleared, so that the same monitor is not released a second time through this
  // frame.
  frame_->stackTop = sp_;
  if (callProfiling && frame_->method != nullptr) recordReturn();
  if (frame_ == entry_) {
    if (frame_->monitorObject != nullptr) {
      monitorExit(frame_->monitorObject);
      frame_->monitorObject = nullptr;
    }
    // A pending yield request, -1, still counts as a normal return; only a positive kind makes run
    // answer false.
    result_ = ee_->exceptionKind <= 0 ? PR_TRUE : PR_FALSE;
    return Flow::Done;
  }
  // The last opcode executed in the frame is read before the pop, while pc_ still belongs to it.
  // enter wants it for the inline check of a marked caller.
  const int32 op = *pc_;
  PopJavaFrame(ee_);
  enter(ee_->currentFrame, op);
  // An exception goes on from the call site in the caller, so that a handler covering the call is
  // found. A plain return goes on behind the call.
  if (pending()) {
    pc_ = frame_->lastPc;
    return Flow::Throw;
  }
  pc_ = frame_->returnPc;
  return Flow::Next;
}

Flow Interp::branch(int32 displacement) {
  pc_ += displacement;
  return displacement <= 0 ? Flow::SafePoint : Flow::Next;
}

// The common call sequence: the arguments are popped, the callee's invoker
// runs, and the loop carries on in the frame current afterwards.
Flow Interp::invoke(MethodBlock *mb, JHandle *o, int32 words, uint8 *returnPc) {
  // A null returnPc is passed by callAfterRewrite alone and marks the frame for enter; the other
  // callers give the address after the call.
  frame_->returnPc = returnPc;
  // The stack top is stored below the arguments, so they lie just above it when the invoker runs,
  // and a result written at the caller's stack top takes the place of the first argument.
  sp_ -= words;
  store();
  const bool ok = mb->invoker(o, mb, words, ee_) != 0;
  return resume(ok);
}

Flow Interp::resume(bool ok) {
  JavaFrame *now = ee_->currentFrame;
  // A changed current frame means that the invoker only pushed a frame for a bytecode callee,
  // whose code still has to run in this loop. With an unchanged one the callee has already
  // finished inside its invoker.
  const bool entered = now != frame_;
  // The opcode matters only for a frame marked by callAfterRewrite. There lastPc is the call site,
  // so the inline check gets the quick invoke standing there.
  enter(now, now->lastPc != nullptr ? *now->lastPc : 0);
  // After a failed call pc_ goes back to the call site and the safe point finds the exception, so
  // this frame's handlers are searched with the address of the call.
  if (!ok) {
    pc_ = frame_->lastPc;
    return Flow::SafePoint;
  }
  pc_ = frame_->returnPc;
  return entered ? Flow::Next : Flow::SafePoint;
}

// The frame of a plain bytecode method (synchronized or not, no
// profiling) whose frame fits in the caller's segment, pushed as its
// invoker would push it; null, with nothing changed, for any other call.
JavaFrame *Interp::pushBytecodeFrame(MethodBlock *mb, uint32 *args, uint8 *callPc, int32 callLength) {
  // The invoker pointer tells what kind of method this is. Native methods, other special invokers
  // and all calls while profiling is on are left to the general path, which also does the time
  // keeping.
  const bool locked = mb->invoker == InvokeSynchronizedJavaMethod;
  if ((mb->invoker != InvokeJavaMethod && !locked) || callProfiling) return nullptr;
  JavaStack *segment = frame_->segment;
  // The arguments are not copied: they stay on the caller's stack and become the callee's first
  // locals. With two argument words and five locals, the frame record begins five words above the
  // first argument, and the three words between belong to the remaining locals.
  auto *f = reinterpret_cast<JavaFrame *>(args + mb->nlocals);
  // Checked up to the deepest operand stack the method may need, so pushes within maxstack need no
  // further test. It comes before the first write, which is what lets the caller of this function
  // try again another way.
  if (reinterpret_cast<char *>(f->operands + mb->maxstack) > reinterpret_cast<char *>(segment->end)) return nullptr;
  frame_->returnPc = callPc + callLength;
  // The caller's stack is cut back to where the arguments began, and that is where
  // popBytecodeFrame later puts the result.
  frame_->stackTop = args;
  frame_->lastPc = callPc;
  cp_item *pool = unhand_class(mb->fb.clazz)->constantpool;
  f->constantPool = pool;
  // run reads returnPc to find the first instruction of the new frame. It is also nonzero, so the
  // frame cannot be mistaken for one marked by callAfterRewrite.
  f->returnPc = mb->code;
  f->method = mb;
  f->prev = frame_;
  f->stackTop = f->operands;
  f->locals = args;
  f->segment = segment;
  f->lastPc = mb->code;
  f->monitorObject = nullptr;
  f->startTime = 0;
  f->annotation = 0;
  ee_->currentFrame = f;
  frame_ = f;
  sp_ = f->operands;
  locals_ = args;
  pool_ = pool;
  if (locked) {
    // A static synchronized method locks its class, any other its receiver, which is the first
    // local. The frame is complete and current before the lock is asked for, as monitorEnter may
    // block.
    f->monitorObject = (mb->fb.access & ACC_STATIC) != 0 ? mb->fb.clazz : reinterpret_cast<HObject *>(args[0]);
    monitorEnter(f->monitorObject);
  }
  return f;
}

// A return of `words` result words into a caller that needs no settling,
// with no profiling and nothing pending, made current again as leaveFrame
// would (the frame's monitor left first, the result already the
// caller's); null, with nothing changed, for any other return.
JavaFrame *Interp::popBytecodeFrame(uint32 *sp, int32 words) {
  JavaFrame *caller = frame_->prev;
  // The entry frame is ruled out first, so that the caller is looked at only for a frame pushed
  // inside this run. A null returnPc in the caller is the mark of callAfterRewrite, which enter
  // has to settle.
  if (frame_ == entry_ || callProfiling || caller->returnPc == nullptr || pending()) return nullptr;
  // The caller's stack top stands where the arguments began, so the result replaces them. The
  // words are copied from the top of the callee's stack, anything below them being dropped with
  // the frame.
  uint32 *to = caller->stackTop;
  if (words == 1) {
    to[0] = sp[-1];
  } else if (words == 2) {
    to[0] = sp[-2];
    to[1] = sp[-1];
  }
  caller->stackTop = to + words;
  frame_->stackTop = sp;
  // The monitor is left while the callee's frame is still current; only then does the caller take
  // over.
  if (frame_->monitorObject != nullptr) monitorExit(frame_->monitorObject);
  ee_->currentFrame = caller;
  load(caller);
  return caller;
}

// The method the invokeinterface_quick at pc calls on o when the
// receiver's class has the interface at the position the instruction
// remembers and implements the method; null otherwise (a null receiver
// among them), for invokeInterface to search, remember or raise.
MethodBlock *Interp::cachedInterfaceTarget(const uint8 *pc, JHandle *o) const {
  if (o == nullptr) return nullptr;
  auto *imb = static_cast<MethodBlock *>(pool_[unsigned16(pc + 1)].p);
  ClassHandle *receiverClass = classOfReceiver(o);
  ClassHandle *iface = imb->fb.clazz;
  const auto *table = static_cast<const ImethodTable *>(unhand_class(receiverClass)->imethodtable);
  const uint32 position = pc[4];
  // The remembered position is a hint that may come from a receiver of another class. It is
  // checked against this class's interface count before the entry is read, and then against the
  // interface wanted.
  if (position >= table->icount || table->itable[position].classdescriptor != iface) return nullptr;
  const int32 *offsets = table->itable[position].offsets;
  // The method's index within the interface selects an entry of `offsets`, and that entry is the
  // slot in the receiver class's method table. A missing list or a slot of 0 or less means that
  // the class has no implementation.
  const int32 slot = offsets != nullptr ? offsets[imb - unhand_class(iface)->methods] : -1;
  return slot > 0 ? tableOfClass(receiverClass)->methods[slot] : nullptr;
}

// ---------------------------------------------------------------- families

Flow Interp::execNOP(uint8) { return advance(1); }

Flow Interp::execUNDEFINED(uint8) { return raise(kInternal, "undefined opcode"); }

Flow Interp::execCONSTANT(uint8 op) {
  static constexpr int64 kLongs[2] = {0, 1};
  static constexpr float kFloats[3] = {0.0f, 1.0f, 2.0f};
  static constexpr double kDoubles[2] = {0.0, 1.0};
  switch (op) {
    case opc_aconst_null:
      push(0);
      break;
    case opc_lconst_0:
    case opc_lconst_1:
      // The constants are picked by the opcode's distance from the first of its group, so dconst_1
      // takes entry 1. The groups must be consecutive in the opcode numbering.
      pushAs(kLongs[op - opc_lconst_0]);
      break;
    case opc_fconst_0:
    case opc_fconst_1:
    case opc_fconst_2:
      push(wordOf(kFloats[op - opc_fconst_0]));
      break;
    case opc_dconst_0:
    case opc_dconst_1:
      pushAs(kDoubles[op - opc_dconst_0]);
      break;
    case opc_bipush:
      push(static_cast<uint32>(static_cast<int8>(pc_[1])));
      return advance(2);
    case opc_sipush:
      push(static_cast<uint32>(signed16(pc_ + 1)));
      return advance(3);
    default:  // iconst_m1 to iconst_5
      push(static_cast<uint32>(op - opc_iconst_0));
      break;
  }
  return advance(1);
}

// Loads and stores of the five kinds (int, long, float, double,
// reference); long and double take two locals.
Flow Interp::localAccess(uint8 op, uint32 index, int32 length) {
  // The opcodes with an explicit index run one per kind, and the short ones four per kind. For
  // dload_2 the distance from iload_0 is 14: 14 / 4 is 3, the double, and execLOCALS takes 14 % 4
  // = 2 as the index. Stores are laid out in the same way from istore.
  const bool isLoad = op < opc_istore;
  int32 kind;
  if (isLoad) {
    kind = op <= opc_aload ? op - opc_iload : (op - opc_iload_0) / 4;
  } else {
    kind = op <= opc_astore ? op - opc_istore : (op - opc_istore_0) / 4;
  }
  const int32 words = (kind == 1 || kind == 3) ? 2 : 1;
  if (isLoad) {
    std::memcpy(sp_, locals_ + index, 4u * words);
    sp_ += words;
  } else {
    sp_ -= words;
    std::memcpy(locals_ + index, sp_, 4u * words);
  }
  return advance(length);
}

Flow Interp::increment(uint32 index, int32 amount, int32 length) {
  locals_[index] += static_cast<uint32>(amount);
  return advance(length);
}

Flow Interp::execLOCALS(uint8 op) {
  if (op == opc_iinc) return increment(pc_[1], static_cast<int8>(pc_[2]), 3);
  if (op <= opc_aload || (op >= opc_istore && op <= opc_astore)) return localAccess(op, pc_[1], 2);
  const int32 first = op < opc_istore ? opc_iload_0 : opc_istore_0;
  return localAccess(op, static_cast<uint32>((op - first) % 4), 1);
}

Flow Interp::execWIDE(uint8) {
  // The opcode being widened follows the prefix, and then a two-byte index. An iinc adds a
  // two-byte amount, which makes six bytes in all; loads and stores take four. Anything else after
  // the prefix is refused.
  const uint8 op = pc_[1];
  const uint32 index = unsigned16(pc_ + 2);
  if (op == opc_iinc) return increment(index, signed16(pc_ + 4), 6);
  if (op == opc_ret) return returnFromSubroutine(index);
  if ((op >= opc_iload && op <= opc_aload) || (op >= opc_istore && op <= opc_astore))
    return localAccess(op, index, 4);
  return raise(kInternal, "undefined opcode");
}

// The address of the element, or null with the exception raised.
void *Interp::element(JHandle *array, int32 index, Flow *failed) {
  // The order matters: the length may be read only of a non-null array, and the lookup may be made
  // only with an index in bounds. A null from the lookup, a missing piece, raises the same
  // exception as a null array.
  if (array == nullptr) {
    *failed = raise(kNullPointer, "trying to access array element");
    return nullptr;
  }
  if (index < 0 || index >= ArrayLength(array)) {
    // Sixteen bytes are enough for the longest index, -2147483648, which takes eleven characters
    // and the terminator.
    char text[16];
    vmFormatString(text, sizeof text, "%ld", index);
    *failed = raise("java/lang/ArrayIndexOutOfBoundsException", text);
    return nullptr;
  }
  void *at = ArrayElementAddress(array, index);
  if (at == nullptr) *failed = raise(kNullPointer, "trying to access array element");
  return at;
}

Flow Interp::execARRAYLOAD(uint8 op) {
  const auto index = static_cast<int32>(pop());
  JHandle *array = handleOf(pop());
  Flow failed = Flow::Throw;
  void *at = element(array, index, &failed);
  if (at == nullptr) return failed;
  switch (op) {
    case opc_laload:
    case opc_daload:
      // Doubles go through the same 64-bit copy as longs, since only the bits are moved.
      pushAs(wordsAs<int64>(static_cast<uint32 *>(at)));
      break;
    case opc_baload:
      push(static_cast<uint32>(*static_cast<int8 *>(at)));
      break;
    case opc_caload:
      push(wordsAs<uint16>(static_cast<uint32 *>(at)));
      break;
    case opc_saload:
      push(static_cast<uint32>(wordsAs<int16>(static_cast<uint32 *>(at))));
      break;
    default:  // iaload, faload, aaload
      push(wordsAs<uint32>(static_cast<uint32 *>(at)));
      break;
  }
  return advance(1);
}

Flow Interp::execARRAYSTORE(uint8 op) {
  const int32 words = (op == opc_lastore || op == opc_dastore) ? 2 : 1;
  sp_ -= words;
  // The value's words stay where they were: popping only moves sp_, and nothing is pushed before
  // they are read through this pointer.
  const uint32 *value = sp_;
  const auto index = static_cast<int32>(pop());
  JHandle *array = handleOf(pop());
  Flow failed = Flow::Throw;
  void *at = element(array, index, &failed);
  if (at == nullptr) return failed;
  switch (op) {
    case opc_aastore: {
      JHandle *stored = handleOf(*value);
      // The type is tested after the null and bounds checks, so an unsuitable object stored at a
      // bad index raises the index exception. Null may be stored in any reference array.
      if (stored != nullptr && !is_instance_of(stored, *ArrayElementClassSlot(array), ee_))
        return raise("java/lang/ArrayStoreException", nullptr);
      std::memcpy(at, value, 4);
      break;
    }
    case opc_bastore:
      *static_cast<int8 *>(at) = static_cast<int8>(*value);
      break;
    case opc_castore:
    case opc_sastore: {
      const auto half = static_cast<uint16>(*value);
      std::memcpy(at, &half, 2);
      break;
    }
    default:  // iastore, lastore, fastore, dastore
      std::memcpy(at, value, 4u * words);
      break;
  }
  return advance(1);
}

Flow Interp::execSTACK(uint8 op) {
  // `s` keeps the old top while sp_ moves. In the duplicating cases the new words above it are
  // written first, since the old ones are then overwritten. For dup2_x1 on 1 2 3 that gives s[1] =
  // 3 and s[0] = 2, and in the end 2 3 1 2 3.
  uint32 *s = sp_;
  switch (op) {
    case opc_pop:
      sp_ -= 1;
      break;
    case opc_pop2:
      sp_ -= 2;
      break;
    case opc_dup:
      s[0] = s[-1];
      sp_ += 1;
      break;
    case opc_dup_x1:  // b a -> a b a
      s[0] = s[-1];
      s[-1] = s[-2];
      s[-2] = s[0];
      sp_ += 1;
      break;
    case opc_dup_x2:  // c b a -> a c b a
      s[0] = s[-1];
      s[-1] = s[-2];
      s[-2] = s[-3];
      s[-3] = s[0];
      sp_ += 1;
      break;
    case opc_dup2:  // b a -> b a b a
      s[0] = s[-2];
      s[1] = s[-1];
      sp_ += 2;
      break;
    case opc_dup2_x1:  // c b a -> b a c b a
      s[1] = s[-1];
      s[0] = s[-2];
      s[-1] = s[-3];
      s[-2] = s[1];
      s[-3] = s[0];
      sp_ += 2;
      break;
    case opc_dup2_x2:  // d c b a -> b a d c b a
      s[1] = s[-1];
      s[0] = s[-2];
      s[-1] = s[-3];
      s[-2] = s[-4];
      s[-3] = s[1];
      s[-4] = s[0];
      sp_ += 2;
      break;
    default: {  // swap
      const uint32 top = s[-1];
      s[-1] = s[-2];
      s[-2] = top;
      break;
    }
  }
  return advance(1);
}

Flow Interp::execINTMATH(uint8 op) {
  if (op == opc_ineg) {
    sp_[-1] = 0u - sp_[-1];
    return advance(1);
  }
  // The declarators are evaluated from left to right, so `b` gets the top word, the right operand,
  // and `a` the one below. Swapping them would turn subtraction, division and shifts around.
  const uint32 b = pop(), a = pop();
  const auto sa = static_cast<int32>(a), sb = static_cast<int32>(b);
  uint32 r;
  switch (op) {
    case opc_iadd: r = a + b; break;
    case opc_isub: r = a - b; break;
    case opc_imul: r = a * b; break;
    case opc_idiv:
    case opc_irem:
      if (sb == 0) return raise(kArithmetic, "/ by zero");
      r = static_cast<uint32>(op == opc_idiv ? intDivide(sa, sb) : intRemainder(sa, sb));
      break;
    case opc_ishl: r = a << (b & 31); break;
    case opc_ishr: r = static_cast<uint32>(intShiftRight(sa, sb)); break;
    case opc_iushr: r = a >> (b & 31); break;
    case opc_iand: r = a & b; break;
    case opc_ior: r = a | b; break;
    default: r = a ^ b; break;  // ixor
  }
  push(r);
  return advance(1);
}

Flow Interp::execLONGMATH(uint8 op) {
  if (op == opc_lneg) {
    asWords(sp_ - 2, ll_neg(wordsAs<int64>(sp_ - 2)));
    return advance(1);
  }
  if (op == opc_lshl || op == opc_lshr || op == opc_lushr) {
    // The shift count is a single int word on top of the long, unlike the operands of the other
    // long operations. Six bits of it count, so 65 shifts by 1.
    const int32 n = static_cast<int32>(pop()) & 63;
    const auto a = popAs<int64>();
    pushAs(op == opc_lshl ? ll_shl(a, n) : op == opc_lshr ? ll_shr(a, n) : ll_ushr(a, n));
    return advance(1);
  }
  const auto b = popAs<int64>(), a = popAs<int64>();
  switch (op) {
    case opc_lcmp:
      push(static_cast<uint32>(a < b ? -1 : (a > b ? 1 : 0)));
      return advance(1);
    case opc_ladd: pushAs(ll_add(a, b)); break;
    case opc_lsub: pushAs(ll_sub(a, b)); break;
    case opc_lmul: pushAs(ll_mul(a, b)); break;
    case opc_ldiv:
    case opc_lrem:
      // Tested before ll_div and ll_rem are reached, for they would otherwise be given a zero
      // divisor.
      if (b == 0) return raise(kArithmetic, "/ by zero");
      pushAs(op == opc_ldiv ? ll_div(a, b) : ll_rem(a, b));
      break;
    case opc_land: pushAs(ll_and(a, b)); break;
    case opc_lor: pushAs(ll_or(a, b)); break;
    default: pushAs(ll_xor(a, b)); break;  // lxor
  }
  return advance(1);
}

// Float and double arithmetic, named by the float form of the opcode (the
// double forms follow theirs: one above, two above for the comparisons).
template <typename T>
Flow Interp::floatingMath(uint8 op) {
  if (op == opc_fneg) {
    // Flipping the sign bit also turns 0.0 into -0.0, which subtracting from zero would not do.
    sp_[-1] ^= 0x80000000u;  // the sign, in the high word of a double
    return advance(1);
  }
  const auto b = popAs<T>(), a = popAs<T>();
  T r;
  switch (op) {
    case opc_fcmpl:
    case opc_fcmpg:
      push(static_cast<uint32>(compareFloats(a, b, op == opc_fcmpl ? -1 : 1)));
      return advance(1);
    case opc_fadd: r = a + b; break;
    case opc_fsub: r = a - b; break;
    case opc_fmul: r = a * b; break;
    case opc_fdiv: r = a / b; break;
    default: r = static_cast<T>(sysRemainder(a, b)); break;  // frem, drem
  }
  pushAs(r);
  return advance(1);
}

Flow Interp::execFLOATMATH(uint8 op) {
  // Float and double codes alternate within the arithmetic group, with the int and long ones
  // between the pairs. dsub is 5 past fadd, an odd distance, so it is named as fsub, one lower.
  // The comparisons stand as fcmpl, fcmpg, dcmpl, dcmpg, so dcmpg is named as fcmpg, two lower.
  if (op >= opc_fcmpl) return op <= opc_fcmpg ? floatingMath<float>(op) : floatingMath<double>(op - 2);
  return (op - opc_fadd) % 2 == 0 ? floatingMath<float>(op) : floatingMath<double>(op - 1);
}

Flow Interp::execCONVERSION(uint8 op) {
  switch (op) {
    case opc_i2l: pushAs(int2ll(static_cast<int32>(pop()))); break;
    case opc_i2f: push(wordOf(static_cast<float>(static_cast<int32>(pop())))); break;
    case opc_i2d: pushAs(static_cast<double>(static_cast<int32>(pop()))); break;
    case opc_l2i: push(static_cast<uint32>(ll2int(popAs<int64>()))); break;
    case opc_l2f: push(wordOf(ll2float(popAs<int64>()))); break;
    case opc_l2d: pushAs(ll2double(popAs<int64>())); break;
    // Each float is exact as a double, so the widening loses nothing and both conversions to int
    // follow the rules of double2int.
    case opc_f2i: push(static_cast<uint32>(double2int(floatOf(pop())))); break;
    case opc_f2l: pushAs(float2ll(floatOf(pop()))); break;
    case opc_f2d: pushAs(static_cast<double>(floatOf(pop()))); break;
    case opc_d2i: push(static_cast<uint32>(double2int(popAs<double>()))); break;
    case opc_d2l: pushAs(double2ll(popAs<double>())); break;
    case opc_d2f: push(wordOf(narrowToFloat(popAs<double>()))); break;
    case opc_i2b: sp_[-1] = static_cast<uint32>(static_cast<int8>(sp_[-1])); break;
    case opc_i2c: sp_[-1] = static_cast<uint16>(sp_[-1]); break;
    default: sp_[-1] = static_cast<uint32>(static_cast<int16>(sp_[-1])); break;  // i2s
  }
  return advance(1);
}

Flow Interp::execBRANCH(uint8 op) {
  if (op == opc_goto) return branch(signed16(pc_ + 1));
  if (op == opc_goto_w) return branch(signed32(pc_ + 1));
  bool taken;
  if (op >= opc_ifeq && op <= opc_ifle) {
    const auto v = static_cast<int32>(pop());
    // The tests stand in the order of the opcodes: eq, ne, lt, ge, gt, le. The distance from the
    // first opcode selects one, and the same order holds for the two-operand table below.
    static constexpr bool (*kTests[6])(int32) = {
        [](int32 x) { return x == 0; }, [](int32 x) { return x != 0; }, [](int32 x) { return x < 0; },
        [](int32 x) { return x >= 0; }, [](int32 x) { return x > 0; },  [](int32 x) { return x <= 0; }};
    taken = kTests[op - opc_ifeq](v);
  } else if (op >= opc_if_icmpeq && op <= opc_if_icmple) {
    const auto b = static_cast<int32>(pop()), a = static_cast<int32>(pop());
    static constexpr bool (*kTests[6])(int32, int32) = {
        [](int32 x, int32 y) { return x == y; }, [](int32 x, int32 y) { return x != y; },
        [](int32 x, int32 y) { return x < y; },  [](int32 x, int32 y) { return x >= y; },
        [](int32 x, int32 y) { return x > y; },  [](int32 x, int32 y) { return x <= y; }};
    taken = kTests[op - opc_if_icmpeq](a, b);
  } else if (op == opc_if_acmpeq || op == opc_if_acmpne) {
    const uint32 b = pop(), a = pop();
    // The outer comparison turns the result round for the negative opcode: for acmpne the right
    // side is false, so the branch is taken when a == b is false.
    taken = (a == b) == (op == opc_if_acmpeq);
  } else {  // ifnull, ifnonnull
    taken = (pop() == 0) == (op == opc_ifnull);
  }
  return taken ? branch(signed16(pc_ + 1)) : advance(3);
}

Flow Interp::returnFromSubroutine(uint32 index) {
  // The local holds the machine address that execSUBROUTINE pushed, as one word. The jump is
  // absolute, with no sign to tell whether it goes backward, so it passes the safe point in any
  // case.
  pc_ = reinterpret_cast<uint8 *>(locals_[index]);
  return Flow::SafePoint;
}

Flow Interp::execSUBROUTINE(uint8 op) {
  if (op == opc_ret) return returnFromSubroutine(pc_[1]);
  const bool wide = op == opc_jsr_w;
  // The return address is the instruction after the jsr, three bytes on, or five for the form with
  // a four-byte displacement. It must be pushed before branch moves pc_.
  push(wordOf(pc_ + (wide ? 5 : 3)));
  return branch(wide ? signed32(pc_ + 1) : signed16(pc_ + 1));
}

// The displacement the switch at pc takes for the key.
int32 Interp::switchDisplacement(const uint8 *pc, uint8 op, int32 key) const {
  // The padding before the operands is measured from the start of the method's code, not from the
  // machine address. A switch at offset 5 has its operands at (5 + 4) & ~3 = 8, one at offset 4
  // also at 8. Without a method, pc itself serves as the base.
  const uint8 *code = frame_->method != nullptr ? frame_->method->code : pc;
  const uint8 *p = code + ((pc - code + 4) & ~3);
  // The first word is the default, kept unless a case below matches.
  int32 displacement = signed32(p);
  if (op == opc_tableswitch) {
    const int32 low = signed32(p + 4), high = signed32(p + 8);
    // One unsigned comparison checks both ends. With low -1 and high 2, key 1 gives index 2, which
    // is within 3, and the displacement is read at p + 20; key -2 gives 0xFFFFFFFF and keeps the
    // default.
    const uint32 index = static_cast<uint32>(key) - static_cast<uint32>(low);
    if (index <= static_cast<uint32>(high) - static_cast<uint32>(low)) displacement = signed32(p + 12 + 4 * index);
  } else {
    const int32 pairs = signed32(p + 4);
    // Each pair is eight bytes, the key and then its displacement. The scan is linear and does not
    // rely on the keys being sorted.
    for (int32 i = 0; i < pairs; ++i) {
      if (signed32(p + 8 + 8 * i) == key) {
        displacement = signed32(p + 12 + 8 * i);
        break;
      }
    }
  }
  return displacement;
}

Flow Interp::execSWITCH(uint8 op) {
  const auto key = static_cast<int32>(pop());
  const int32 displacement = switchDisplacement(pc_, op, key);
  pc_ += displacement;
  return displacement < 1 ? Flow::SafePoint : Flow::Next;
}

Flow Interp::execRETURN(uint8 op) {
  // Result words in the order of the opcodes: ireturn, lreturn, freturn, dreturn, areturn, return.
  static constexpr int32 kWords[6] = {1, 2, 1, 2, 1, 0};
  const int32 words = kWords[op - opc_ireturn];
  JavaFrame *caller = frame_->prev;
  if (caller != nullptr && words > 0) {
    // The result is written to the previous frame before leaveFrame gives up this one. That also
    // happens when the entry frame returns, so whoever started ExecuteJava finds the result on the
    // frame below.
    std::memcpy(caller->stackTop, sp_ - words, 4u * words);
    caller->stackTop += words;
  }
  return leaveFrame();
}

Flow Interp::execNEWARRAY(uint8) {
  const auto count = static_cast<int32>(sp_[-1]);
  if (count < 0) return raise(kNegativeSize, nullptr);
  // The count stays on the stack during the allocation and is replaced only once there is an
  // array. The length is checked before, so ArrayAlloc is not asked for a negative one.
  store();
  HArray *array = ArrayAlloc(pc_[1], count);
  if (array == nullptr) return raise(kOutOfMemory, nullptr);
  sp_[-1] = wordOf(array);
  return advance(2);
}

Flow Interp::execARRAYLENGTH(uint8) {
  JHandle *array = handleOf(sp_[-1]);
  if (array == nullptr) return raise(kNullPointer, "trying to get array length");
  sp_[-1] = static_cast<uint32>(ArrayLength(array));
  return advance(1);
}

Flow Interp::execATHROW(uint8) {
  JHandle *thrown = handleOf(sp_[-1]);
  if (thrown == nullptr) return raise(kNullPointer, "trying to throw");
  // The thrown object already exists, so it is made pending directly instead of through
  // SignalError, which is given a class name.
  store();
  ee_->exceptionKind = 1;
  ee_->exception = thrown;
  return Flow::Throw;
}

Flow Interp::execMONITOR(uint8 op) {
  JHandle *object = handleOf(sp_[-1]);
  const bool enter = op == opc_monitorenter;
  if (object == nullptr) return raise(kNullPointer, enter ? "trying to enter monitor" : "trying to exit monitor");
  store();
  if (enter) {
    monitorEnter(object);
  } else {
    monitorExit(object);
  }
  --sp_;
  return advance(1);
}

// ---------------------------------------------------------------- slow forms

// Resolution of the entry, then the opcode byte alone becomes the quick
// form; a failure leaves the instruction as it was.
Flow Interp::resolveAndRewrite(uint32 index, uint32 kinds, uint8 quick) {
  // pc_ is not moved in either case. After a success the loop dispatches the same address again
  // and meets the quick form; after a failure the safe point finds the exception there. The
  // operand bytes are kept, because the quick form reads the same pool index.
  if (ResolveConstant(pool_, index, ee_, kinds)) *pc_ = quick;
  return Flow::SafePoint;
}

Flow Interp::fieldSlow(uint8 op) {
  const uint32 kinds = CONSTANT_KIND(CONSTANT_Fieldref);
  // Null means that the operand could not be resolved, and the safe point deals with whatever is
  // pending. After the rewrite the same address is dispatched again, so the access itself is made
  // by the quick form.
  auto *fb = static_cast<FieldBlock *>(ResolveInstructionOperand(pc_, op, pool_, ee_, kinds));
  if (fb == nullptr) return Flow::SafePoint;
  if (op == opc_getstatic || op == opc_putstatic) {
    QuickenStaticAccess(op, pc_, fb, ee_);
  } else {
    QuickenFieldAccess(op, pc_, fb, ee_);
  }
  return Flow::SafePoint;
}

Flow Interp::invokeSlow(uint8 op) {
  const uint32 kinds = CONSTANT_KIND(CONSTANT_Methodref);
  auto *mb = static_cast<MethodBlock *>(ResolveInstructionOperand(pc_, op, pool_, ee_, kinds));
  if (mb == nullptr) return Flow::SafePoint;
  // A method that changed between static and not is refused before its
  // argument words are read: they are not what the instruction expects.
  const bool isStatic = (mb->fb.access & ACC_STATIC) != 0;
  if (isStatic != (op == opc_invokestatic)) {
    QuickenInvoke(op, pc_, mb, ee_);
    return Flow::SafePoint;
  }
  // The receiver is tested before the rewrite, so a call on null leaves the site in its slow form.
  // The safe point picks the exception up.
  if (!isStatic && sp_[-mb->args_size] == 0) {
    raiseNull("trying to call %s%s", mb->fb.name, mb->fb.signature);
    return Flow::SafePoint;
  }
  // A frame without a method cannot carry the mark, as enter needs its class to restore the pool.
  // In that and the other cases here the loop dispatches the site again from the start.
  if (QuickenInvoke(op, pc_, mb, ee_) != 0 || pending() || frame_->method == nullptr) return Flow::SafePoint;
  return callAfterRewrite(op, mb);
}

// The call made at once after a rewrite, with the frame marked so that
// the site is settled when the frame resumes.
Flow Interp::callAfterRewrite(uint8 op, MethodBlock *mb) {
  const int32 words = mb->args_size;
  const bool isStatic = op == opc_invokestatic;
  JHandle *o = isStatic ? mb->fb.clazz : handleOf(sp_[-words]);
  MethodBlock *target = mb;
  // The opcode is read afresh because another thread may have rewritten the site in the meantime,
  // even into something that is not an invoke. If it no longer fits the slow opcode that got here,
  // the loop simply dispatches whatever stands there now.
  const uint8 now = __atomic_load_n(pc_, __ATOMIC_ACQUIRE);
  switch (now) {
    case opc_invokevirtual_quick:
    case opc_invokevirtual_quick_w:
      if (op != opc_invokevirtual) return Flow::SafePoint;
      target = tableOfReceiver(o)->methods[methodSlot(mb)];
      break;
    case opc_invokesuper_quick:
      if (op != opc_invokespecial) return Flow::SafePoint;
      // The table is that of the superclass of the class whose method is running. The receiver's
      // own class plays no part, which is what sets a super call apart from a virtual one.
      target = tableOfClass(unhand_class(frame_->method->fb.clazz)->superclass)->methods[methodSlot(mb)];
      break;
    case opc_invokenonvirtual_quick:
      if (op != opc_invokespecial) return Flow::SafePoint;
      break;
    case opc_invokestatic_quick:
      if (!isStatic) return Flow::SafePoint;
      break;
    default:
      return Flow::SafePoint;
  }
  // With the null returnPc passed below this marks the frame. It keeps the method named at the
  // site, not the target chosen by the receiver, for the inline check in enter. Until enter has
  // put the pool back, frame_->constantPool must not be used as a pool.
  frame_->constantPool = reinterpret_cast<cp_item *>(mb);
  return invoke(target, o, words, nullptr);
}

Flow Interp::newSlow() {
  const uint32 index = index16();
  if (!ResolveConstant(pool_, index, ee_, CONSTANT_KIND(CONSTANT_Class))) return Flow::SafePoint;
  ClassHandle *cb = pool_[index].clazz;
  ClassBlock *c = unhand_class(cb);
  // These checks are made once: when they pass, the opcode becomes new_quick, which does not
  // repeat them. A refused site stays slow and is checked again each time it runs.
  if (c->access & (ACC_ABSTRACT | ACC_INTERFACE)) return raiseSlow("java/lang/InstantiationError", c->name);
  ClassHandle *current = frame_->method != nullptr ? frame_->method->fb.clazz : nullptr;
  if (!VerifyClassAccess(current, cb, PR_TRUE)) return raiseSlow("java/lang/IllegalAccessError", c->name);
  *pc_ = opc_new_quick;
  return Flow::SafePoint;
}

Flow Interp::execSLOW(uint8 op) {
  // Stored once here for all slow forms, since resolving may signal an error and needs the frame
  // to show this instruction.
  store();
  const uint32 classKind = CONSTANT_KIND(CONSTANT_Class);
  // The one-word constants that ldc and ldc_w may name; longs and doubles belong to ldc2_w, whose
  // quick form pushes two words.
  const uint32 valueKinds =
      CONSTANT_KIND(CONSTANT_Integer) | CONSTANT_KIND(CONSTANT_Float) | CONSTANT_KIND(CONSTANT_String);
  switch (op) {
    case opc_ldc:
      return resolveAndRewrite(pc_[1], valueKinds, opc_ldc_quick);
    case opc_ldc_w:
      return resolveAndRewrite(index16(), valueKinds, opc_ldc_w_quick);
    case opc_ldc2_w:
      return resolveAndRewrite(index16(), CONSTANT_KIND(CONSTANT_Long) | CONSTANT_KIND(CONSTANT_Double), opc_ldc2_w_quick);
    case opc_getstatic:
    case opc_putstatic:
    case opc_getfield:
    case opc_putfield:
      return fieldSlow(op);
    case opc_invokevirtual:
    case opc_invokespecial:
    case opc_invokestatic:
      return invokeSlow(op);
    case opc_invokeinterface:
      return resolveAndRewrite(index16(), CONSTANT_KIND(CONSTANT_InterfaceMethodref), opc_invokeinterface_quick);
    case opc_new:
      return newSlow();
    case opc_anewarray:
      return resolveAndRewrite(index16(), classKind, opc_anewarray_quick);
    case opc_checkcast:
      return resolveAndRewrite(index16(), classKind, opc_checkcast_quick);
    case opc_instanceof:
      return resolveAndRewrite(index16(), classKind, opc_instanceof_quick);
    default:  // multianewarray
      return resolveAndRewrite(index16(), classKind, opc_multianewarray_quick);
  }
}

// ---------------------------------------------------------------- quick forms

// A field's words to the receiver's stack slot (get) or from the words
// above it (put); both forms are three bytes long.
Flow Interp::moveField(uint32 *receiverWord, void *field, int32 words, bool get) {
  // A get writes the value over the receiver, so a one-word field leaves the depth unchanged and a
  // two-word one adds a word. A put drops the receiver together with the value above it.
  if (get) {
    std::memcpy(receiverWord, field, 4u * words);
    sp_ = receiverWord + words;
  } else {
    std::memcpy(field, receiverWord + 1, 4u * words);
    sp_ = receiverWord;
  }
  return advance(3);
}

Flow Interp::fieldQuick(uint8 op) {
  const uint32 slot = pc_[1];
  const bool two = op == opc_getfield2_quick || op == opc_putfield2_quick;
  const bool get = op == opc_getfield_quick || op == opc_getfield2_quick;
  const int32 words = two ? 2 : 1;
  // For a get the receiver is on top; for a put it lies beneath the one or two words of the value.
  uint32 *receiverWord = get ? sp_ - 1 : sp_ - 1 - words;
  JHandle *o = handleOf(*receiverWord);
  if (o == nullptr) {
    // The quick form keeps only the offset, so the message cannot give the field's name, unlike
    // the pool-index form below.
    const char *format = get ? (two ? "trying to get field at offset %ld (long/double)" : "trying to get field at offset %ld")
                             : (two ? "trying to set field at offset %ld (long/double)" : "trying to set field at offset %ld");
    char text[kShortMessage];
    vmFormatString(text, sizeof text, format, slot);
    return raise(kNullPointer, text);
  }
  return moveField(receiverWord, static_cast<uint32 *>(o->body) + slot, words, get);
}

Flow Interp::fieldQuickWide(uint8 op) {
  auto *fb = static_cast<FieldBlock *>(pool_[index16()].p);
  // The signature letters J and D, long and double, are the two-word types; all others take one
  // word.
  const int32 words = (fb->signature[0] == 'J' || fb->signature[0] == 'D') ? 2 : 1;
  const bool get = op == opc_getfield_quick_w;
  uint32 *receiverWord = get ? sp_ - 1 : sp_ - 1 - words;
  JHandle *o = handleOf(*receiverWord);
  if (o == nullptr) return raiseNull(get ? "trying to get field %s" : "trying to set field %s", fb->name);
  return moveField(receiverWord, static_cast<char *>(o->body) + fb->u.offset, words, get);
}

Flow Interp::staticQuick(uint8 op) {
  auto *fb = static_cast<FieldBlock *>(pool_[index16()].p);
  switch (op) {
    case opc_getstatic_quick:
      push(static_cast<uint32>(fb->u.value));
      break;
    case opc_putstatic_quick:
      fb->u.value = static_cast<int32>(pop());
      break;
    case opc_getstatic2_quick:
      // A two-word static does not fit in the field block, which holds only its address; one-word
      // statics live in the block itself.
      std::memcpy(sp_, fb->u.address, 8);
      sp_ += 2;
      break;
    default:  // putstatic2_quick
      sp_ -= 2;
      std::memcpy(fb->u.address, sp_, 8);
      break;
  }
  return advance(3);
}

Flow Interp::invokeInterface() {
  auto *imb = static_cast<MethodBlock *>(pool_[index16()].p);
  const int32 words = pc_[3];
  JHandle *o = handleOf(sp_[-words]);
  if (o == nullptr) return raiseNull("trying to call %s%s (interface method)", imb->fb.name, imb->fb.signature);
  ClassHandle *receiverClass = classOfReceiver(o);
  ClassHandle *iface = imb->fb.clazz;
  const auto *table = static_cast<const ImethodTable *>(unhand_class(receiverClass)->imethodtable);
  uint32 position = pc_[4];
  if (position >= table->icount || table->itable[position].classdescriptor != iface) {
    // The search runs from the last entry down. If nothing matches, the final decrement wraps:
    // with two entries, position goes 2, 1, 0 and then 0xFFFFFFFF, which the test below recognises
    // as not found.
    position = table->icount;
    while (position-- > 0 && table->itable[position].classdescriptor != iface) {
    }
    if (position >= table->icount) {
      store();
      SignalInterfaceNotImplemented(ee_, pc_, receiverClass, iface);
      return Flow::Throw;
    }
    // The position is kept in the instruction for the next call. One above 255 loses its upper
    // bits, and the check on the interface then misses and the search is made again.
    pc_[4] = static_cast<uint8>(position);
  }
  const int32 *offsets = table->itable[position].offsets;
  const int32 slot = offsets != nullptr ? offsets[imb - unhand_class(iface)->methods] : -1;
  if (slot <= 0) {
    char text[kInterfaceMessage];
    vmFormatString(text, sizeof text, "interface method %s%s not implemented in %s", imb->fb.name,
                   imb->fb.signature, unhand_class(receiverClass)->name);
    return raise(kIncompatible, text);
  }
  return invoke(tableOfClass(receiverClass)->methods[slot], o, words, pc_ + 5);
}

Flow Interp::invokeQuick(uint8 op) {
  if (op == opc_invokeinterface_quick) return invokeInterface();
  if (op == opc_invokevirtual_quick || op == opc_invokevirtualobject_quick) {
    const int32 words = pc_[2];
    JHandle *o = handleOf(sp_[-words]);
    if (o == nullptr)
      return raise(kNullPointer, op == opc_invokevirtual_quick ? "trying to call virtual method"
                                                                : "trying to call virtual object method");
    return invoke(tableOfReceiver(o)->methods[pc_[1]], o, words, pc_ + 3);
  }
  if (op == opc_invokesuper_quick) {
    // The two operand bytes are a slot in the superclass's method table here, not a pool index, so
    // the method's argument count is known only after the lookup.
    MethodBlock *mb =
        tableOfClass(unhand_class(frame_->method->fb.clazz)->superclass)->methods[unsigned16(pc_ + 1)];
    JHandle *o = handleOf(sp_[-mb->args_size]);
    if (o == nullptr) return raiseNull("trying to call %s%s (super)", mb->fb.name, mb->fb.signature);
    return invoke(mb, o, mb->args_size, pc_ + 3);
  }
  auto *mb = static_cast<MethodBlock *>(pool_[index16()].p);
  const int32 words = mb->args_size;
  // A static method has no receiver; its invoker is given the class's handle instead.
  if (op == opc_invokestatic_quick) return invoke(mb, mb->fb.clazz, words, pc_ + 3);
  JHandle *o = handleOf(sp_[-words]);
  if (op == opc_invokevirtual_quick_w) {
    if (o == nullptr) return raiseNull("trying to call %s%s (virtual method)", mb->fb.name, mb->fb.signature);
    return invoke(tableOfReceiver(o)->methods[methodSlot(mb)], o, words, pc_ + 3);
  }
  if (o == nullptr) return raiseNull("trying to call %s%s (nonvirtual method)", mb->fb.name, mb->fb.signature);
  return invoke(mb, o, words, pc_ + 3);
}

Flow Interp::allocationQuick(uint8 op) {
  ClassHandle *cb = pool_[index16()].clazz;
  if (op == opc_new_quick) {
    // The new reference's slot counts while the object is made: cleared
    // first, so that what an earlier instruction left there keeps nothing.
    *sp_ = 0;
    frame_->stackTop = sp_ + 1;
    frame_->lastPc = pc_;
    HObject *made = newobject(cb, pc_, ee_);
    push(wordOf(made));
    pc_ += 3;
    return Flow::SafePoint;
  }
  const int32 dimensions = op == opc_multianewarray_quick ? pc_[3] : 1;
  // All dimensions are checked before anything is allocated, so a negative one further down the
  // stack leaves no half-built array behind.
  for (int32 i = 1; i <= dimensions; ++i)
    if (static_cast<int32>(sp_[-i]) < 0) return raise(kNegativeSize, nullptr);
  store();
  HArray *array;
  if (op == opc_anewarray_quick) {
    array = ArrayAlloc(T_CLASS, static_cast<int32>(sp_[-1]));
    // The element class is kept with the array; the aastore forms read it to check what is stored.
    if (array != nullptr) *ArrayElementClassSlot(array) = cb;
  } else {
    // The dimensions are passed where they lie on the stack, the first one pushed being the
    // lowest.
    array = MultiArrayAlloc(dimensions, cb, reinterpret_cast<int32 *>(sp_ - dimensions));
  }
  // An exception already pending is kept; only when there is none does the null mean that memory
  // ran out.
  if (array == nullptr) return pending() ? Flow::Throw : raise(kOutOfMemory, nullptr);
  sp_ -= dimensions;
  push(wordOf(array));
  return advance(op == opc_multianewarray_quick ? 4 : 3);
}

Flow Interp::typeTestQuick(uint8 op) {
  ClassHandle *cb = pool_[index16()].clazz;
  JHandle *o = handleOf(sp_[-1]);
  store();
  // Null is an instance of nothing, so instanceof answers 0 for it, while the cast below lets it
  // pass.
  const bool instance = o != nullptr && is_instance_of(o, cb, ee_);
  if (op == opc_instanceof_quick) {
    sp_[-1] = instance ? 1 : 0;
    pc_ += 3;
    return Flow::SafePoint;
  }
  if (o != nullptr && !instance) {
    char text[kCastMessage];
    ClassNameToDotted(unhand_class(classOfReceiver(o))->name, text, sizeof text);
    return raise("java/lang/ClassCastException", text);
  }
  return advance(3);
}

Flow Interp::execQUICK(uint8 op) {
  switch (op) {
    case opc_ldc_quick:
      push(pool_[pc_[1]].u);
      return advance(2);
    case opc_ldc_w_quick:
      push(pool_[index16()].u);
      return advance(3);
    case opc_ldc2_w_quick:
      // A long or double fills two neighbouring pool entries, pushed in the order they are stored.
      push(pool_[index16()].u);
      push(pool_[index16() + 1].u);
      return advance(3);
    case opc_getfield_quick:
    case opc_putfield_quick:
    case opc_getfield2_quick:
    case opc_putfield2_quick:
      return fieldQuick(op);
    case opc_getfield_quick_w:
    case opc_putfield_quick_w:
      return fieldQuickWide(op);
    case opc_getstatic_quick:
    case opc_putstatic_quick:
    case opc_getstatic2_quick:
    case opc_putstatic2_quick:
      return staticQuick(op);
    case opc_invokeignored_quick: {
      // The words are dropped first, so sp_[0] is then the deepest of them, the receiver. It can
      // still be read, as nothing has been pushed over it.
      sp_ -= pc_[1];
      if (pc_[2] == 1 && sp_[0] == 0) return raise(kNullPointer, "trying to call ignored method");
      return advance(3);
    }
    case opc_new_quick:
    case opc_anewarray_quick:
    case opc_multianewarray_quick:
      return allocationQuick(op);
    case opc_checkcast_quick:
    case opc_instanceof_quick:
      return typeTestQuick(op);
    case opc_nonnull_quick:
      if (pop() == 0) return raise(kNullPointer, nullptr);
      return advance(1);
    // What remains are the quick invokes, which invokeQuick tells apart.
    default:
      return invokeQuick(op);
  }
}

}  // namespace
