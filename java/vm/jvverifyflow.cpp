// jvverifyflow.cpp: the verifier's data-flow pass: the stack and register
// types on entry to every reachable instruction, computed to a fixed point,
// each instruction checked against them; subroutines (jsr/ret) with the
// registers they touch, objects not yet initialised, and whether a
// constructor has called super() or this() on every path.
#include <string.h>

#include <string>
#include <vector>

#include "jvclass.h"
#include "jvopcode.h"
#include "jvverifyint.h"

namespace jvverify {
namespace {

// Stack depth is counted in words, so a long or double counts for two although it takes one
// StackNode. An int under a long is two nodes of size 3.
int32 widthOf(VType t) { return isWide(t) ? 2 : 1; }

// The state of the instruction under examination, made from its record
// and changed by copies only.
struct Work {
  // Position in cx.instructions, which is also how jsr and ret records refer to each other.
  int32 index;
  Instruction *in;
  // Nodes are shared with the instruction's record and with other instructions, so a linked node
  // must not be altered. Pops only move this pointer and pushes link new nodes.
  StackNode *stack;
  int32 size;
  RegisterState registers;
  // False while registers.types still points at the array of the instruction's record;
  // ownRegisters makes the copy that may be written.
  bool registersOwned = false;
  // orFlags collect what holds on some path to this point, andFlags what holds on every path.
  uint16 orFlags, andFlags;
  std::vector<VType> popped;     /* top first */
  std::vector<int32> touched;    /* registers read or written */
  // The uninitialised type to look for and what takes its place; meaningful only while replacing
  // is true.
  VType replaced = 0, replacement = 0;
  bool replacing = false, initialisesThis = false;
  VType element = 0;             /* of the array an aaload popped */
  VType saved[5] = {};           /* words of the stack shufflers, 1-4 */
};

// This and the similar tests below compare numeric ranges, so they depend on the order of the
// opcode constants.
bool isReturn(uint32 op) { return op >= opc_ireturn && op <= opc_return; }
bool isConditional(uint32 op) {
  return (op >= opc_ifeq && op <= opc_if_acmpne) || op == opc_ifnull || op == opc_ifnonnull;
}
bool isStore(uint32 op) { return op >= opc_istore && op <= opc_astore; }
bool isInvoke(uint32 op) {
  return (op >= opc_invokevirtual && op <= opc_invokeinterface) || op == opc_invokeinit;
}
bool isJsr(uint32 op) { return op == opc_jsr || op == opc_jsr_w; }

// ---- Registers read ----

VType registerAt(Context &cx, Work &w, int32 i) {
  // Registers at or above count hold nothing. A bogus register below count passes here and is
  // caught by the caller's type comparison. The read that follows relies on fail not returning.
  if (i >= w.registers.count) fail(cx, "Accessing value from uninitialized register %ld", static_cast<long>(i));
  return w.registers.types[i];
}

void readPair(Context &cx, Work &w, int32 i, VType want) {
  registerAt(cx, w, i);
  if (i + 1 >= w.registers.count)
    fail(cx, "Accessing value from uninitialized register pair %ld/%ld", static_cast<long>(i), static_cast<long>(i + 1));
  // Both words are compared because a store to register i + 1 alone leaves the first word of an
  // older pair in place. After lstore 2 and istore 3, register 2 still says long, but register 3
  // is an int and the pair is refused.
  if (w.registers.types[i] != want || w.registers.types[i + 1] != secondWord(want))
    fail(cx, "Register pair %ld/%ld contains wrong type", static_cast<long>(i), static_cast<long>(i + 1));
  // Register i was recorded by readRegisters; only the second word is added here.
  w.touched.push_back(i + 1);
}

// Checks the register operand of the loads, iinc and ret against the types on entry. iinc needs no
// matching step in writeRegisters, since it leaves an int where it found one.
void readRegisters(Context &cx, Work &w) {
  uint32 op = w.in->opcode;
  int32 i = w.in->operand.i;
  if (op != opc_iload && op != opc_fload && op != opc_aload && op != opc_lload && op != opc_dload &&
      op != opc_iinc && op != opc_ret)
    return;
  // Reads count as touched as well as writes, so after the subroutine's ret this register takes
  // its type from the ret and not from the jsr.
  w.touched.push_back(i);
  VType t = registerAt(cx, w, i);
  bool address = itemOf(t) == kReturnAddress && dimsOf(t) == 0;
  if (op == opc_ret) {
    if (!address) fail(cx, "Register %ld contains wrong type", static_cast<long>(i));
    return;
  }
  // A return address may be stored by astore but not loaded again; apart from overwriting, ret is
  // its only use.
  if (address) fail(cx, "Cannot load return address from register %ld", static_cast<long>(i));
  bool right = true;
  switch (op) {
    case opc_iload: case opc_iinc: right = t == kInteger; break;
    case opc_fload: right = t == kFloat; break;
    // Uninitialised objects may be loaded, as a constructor must be able to put its own object on
    // the stack before calling super() or this().
    case opc_aload: right = isReference(t) || itemOf(t) == kNewObject || itemOf(t) == kInitObject; break;
    case opc_lload: readPair(cx, w, i, kLong); return;
    case opc_dload: readPair(cx, w, i, kDouble); return;
  }
  if (!right) fail(cx, "Register %ld contains wrong type", static_cast<long>(i));
}

// Tests the flags only; the type of the returned value is compared later, in checkPopped, once it
// has been popped.
void checkReturn(Context &cx, const Work &w) {
  uint32 op = w.in->opcode;
  if (!isReturn(op)) return;
  // kNeedsInit is an or-flag and kInitDone an and-flag, so a constructor in which one of two
  // joining paths skipped super() is refused at its return.
  if (op == opc_return && (w.orFlags & kNeedsInit) && !(w.andFlags & kInitDone))
    fail(cx, "Constructor must call super() or this()");
  // mergeHandlers sets this for a handler around the super() or this() call: the handler may throw
  // or loop but not return, whatever it does later.
  if (w.orFlags & kNoReturn) fail(cx, "Cannot return normally");
}

// ---- Pops ----

VType pop(Context &cx, Work &w) {
  // The lines below dereference the node, so the empty stack has to be refused first.
  if (w.stack == nullptr) fail(cx, "Unable to pop operand off an empty stack");
  VType t = w.stack->type;
  w.stack = w.stack->next;
  w.size -= widthOf(t);
  // The checks that follow find operands by their place in this list, so each pop has to be
  // recorded, in order.
  w.popped.push_back(t);
  return t;
}

// The letter of a field type, and the type.
char letterOf(Context &cx, const char *signature, VType *type) {
  char letter = 'I';
  *type = readSignature(cx, &signature, &letter);
  return letter;
}

// Builds the pop string in push order: receiver first, then one letter per argument. An
// uninitialised receiver gets 'U', an ordinary one 'A', and a static call has none.
std::string invokeLetters(Context &cx, const Instruction &in) {
  MemberRef ref = memberRef(cx, static_cast<uint32>(in.operand.i));
  std::string letters;
  if (in.opcode == opc_invokeinit) letters += 'U';
  else if (in.opcode != opc_invokestatic) letters += 'A';
  for (const char *p = ref.signature + 1; *p != ')' && *p != '\0';) {
    char letter = 'I';
    readSignature(cx, &p, &letter);
    letters += letter;
    // The receiver's letter counts too, and a long or double is one letter here. At most 255
    // letters get through.
    if (letters.size() >= 256) fail(cx, "Signature %s has too many arguments", ref.signature);
  }
  return letters;
}

// The operands an opcode takes, as letters with the top of the stack last. Opcodes whose operands
// depend on a signature or a dimension count are worked out here, the others come from the opcode
// table.
std::string popLetters(Context &cx, const Instruction &in) {
  uint32 op = in.opcode;
  if (isInvoke(op)) return invokeLetters(cx, in);
  VType type;
  switch (op) {
    case opc_putstatic: return std::string(1, letterOf(cx, memberRef(cx, in.operand.i).signature, &type));
    case opc_putfield: return std::string("A") + letterOf(cx, memberRef(cx, in.operand.i).signature, &type);
    // One int per dimension: a count of 3 gives "III".
    case opc_multianewarray: return std::string(static_cast<size_t>(in.operand2.i), 'I');
    default: return jv_OpcodeInfo[op].vpop;
  }
}

void popArray(Context &cx, Work &w, char kind) {
  VType t = pop(cx, w);
  // Kept before the null test so that pushLetters has a result type for aaload even when the array
  // is null.
  if (w.in->opcode == opc_aaload) w.element = elementOf(t);
  // Null is accepted as an array of whatever kind the instruction wants.
  if (t == kNull) return;
  auto exactly = [&](uint32 item, const char *message) {
    if (t != makeType(item, 1, 0)) fail(cx, message);
  };
  switch (kind) {
    case '?': if (!isArray(t)) fail(cx, "Expecting to find array on stack"); return;
    case 'A':
      // An array of a primitive type is refused only at one dimension: the elements of an int[][]
      // are themselves arrays and so references.
      if (!isArray(t) || (itemOf(t) != kObject && dimsOf(t) < 2))
        fail(cx, "Expecting to find array of objects or arrays on stack");
      return;
    case 'B': exactly(kByte, "Expecting to find array of bytes on stack"); return;
    case 'C': exactly(kChar, "Expecting to find array of chars on stack"); return;
    case 'D': exactly(kDouble, "Expecting to find array of doubles on stack"); return;
    case 'F': exactly(kFloat, "Expecting to find array of floats on stack"); return;
    case 'I': exactly(kInteger, "Expecting to find array of ints on stack"); return;
    case 'L': exactly(kLong, "Expecting to find array of longs on stack"); return;
    case 'S': exactly(kShort, "Expecting to find array of shorts on stack"); return;
    default: fail(cx, "Internal error #1");
  }
}

// Checks the kind of operand only. Whether a reference has the right class is left to checkPopped,
// which runs once all operands are off.
void popLetter(Context &cx, Work &w, char letter) {
  VType t = pop(cx, w);
  uint32 item = itemOf(t);
  switch (letter) {
    case 'I': if (t != kInteger) fail(cx, "Expecting to find integer on stack"); return;
    case 'F': if (t != kFloat) fail(cx, "Expecting to find float on stack"); return;
    case 'D': if (t != kDouble) fail(cx, "Expecting to find double on stack"); return;
    case 'L': if (t != kLong) fail(cx, "Expecting to find long on stack"); return;
    case 'A': {
      // astore alone also takes return addresses and uninitialised objects, so that a subroutine
      // can save its address and a new object can be kept in a register.
      bool extra = w.in->opcode == opc_astore && dimsOf(t) == 0 &&
                   (item == kReturnAddress || item == kNewObject || item == kInitObject);
      if (!isReference(t) && !extra) fail(cx, "Expecting to find object/array on stack");
      return;
    }
    case 'O': if (!isPlainObject(t)) fail(cx, "Expecting to find object on stack"); return;
    case 'U':
      if (dimsOf(t) != 0 || (item != kNewObject && item != kInitObject))
        fail(cx, "Expecting to find unitialized object on stack");
      return;
    default: fail(cx, "Internal error #2");
  }
}

// Matches the letters from the end against the stack from the top.
void popAll(Context &cx, Work &w, const std::string &s) {
  // The string is read backwards because its last letter is the top of the stack. "AI" pops an
  // int, then a reference.
  for (int32 p = static_cast<int32>(s.size()) - 1; p >= 0;) {
    char c = s[static_cast<size_t>(p)];
    if (c == ']') {
      int32 open = p;
      while (open >= 0 && s[static_cast<size_t>(open)] != '[') --open;
      // Only the three-character form "[x]" is known, where x is the array kind given to popArray.
      if (open < 0 || p - open != 2) fail(cx, "Internal error #1");
      popArray(cx, w, s[static_cast<size_t>(open + 1)]);
      p = open - 1;
    } else if (c >= '1' && c <= '4') {
      // "2+1" means two words that may be two single values or one long. With a long on top, one
      // pop fills saved[1] with its second word and saved[2] with the long itself, and all three
      // characters are consumed. With an int on top, only saved[1] is filled and "2" is matched by
      // the next pop.
      bool joined = p >= 2 && s[static_cast<size_t>(p - 1)] == '+';
      VType t = pop(cx, w);
      if (isWide(t) && joined) {
        w.saved[c - '0'] = secondWord(t);
        char far = s[static_cast<size_t>(p - 2)];
        if (far < '1' || far > '4') fail(cx, "Internal error #2");
        w.saved[far - '0'] = t;
        p -= 3;
      } else {
        // Without a '+' the instruction moves a single word, which would tear a two-word value
        // apart.
        if (isWide(t)) fail(cx, "Attempt to split long or double on the stack");
        w.saved[c - '0'] = t;
        p -= joined ? 2 : 1;
      }
    } else {
      popLetter(cx, w, c);
      --p;
    }
  }
}

void checkFieldAccess(Context &cx, Work &w) {
  uint32 op = w.in->opcode;
  VType fieldType;
  letterOf(cx, memberRef(cx, w.in->operand.i).signature, &fieldType);
  if (op == opc_getfield || op == opc_putfield) {
    // The object lies below the value, so it was popped last; for getfield it is the sole entry.
    VType object = w.popped.back();
    if (!assignable(cx, object, w.in->operand2.type)) fail(cx, "Incompatible type for getting or setting field");
    // A protected member also requires the object to be of the class being verified or a subclass
    // of it.
    if ((w.in->flags & kProtected) && !assignable(cx, object, cx.self)) fail(cx, "Bad access to protected data");
  }
  if ((op == opc_putfield || op == opc_putstatic) && !assignable(cx, w.popped.front(), fieldType))
    fail(cx, "Bad type in putfield/putstatic");
}

// Only decides and records the replacement. Registers are changed in writeRegisters and the stack
// in replaceOnStack.
void checkConstructorCall(Context &cx, Work &w, VType receiver) {
  VType owner = w.in->operand2.type;
  if (itemOf(receiver) == kNewObject) {
    // The type of a new object carries the index of the `new` that made it, and that record's
    // operand2 names the class. The constructor must belong to exactly this class, not to a
    // superclass.
    const Instruction &made = cx.instructions[extraOf(receiver)];
    if (made.operand2.type != owner) fail(cx, "Call to wrong initialization method");
    w.replacement = owner;
  } else {
    // For the object under construction both this() and super() are allowed; in either case the
    // object counts as cx.self afterwards.
    if (owner != cx.self && owner != cx.super) fail(cx, "Call to wrong initialization method");
    w.replacement = cx.self;
    w.initialisesThis = true;
  }
  w.replaced = receiver;
  w.replacing = true;
}

void checkCall(Context &cx, Work &w) {
  const Instruction &in = *w.in;
  MemberRef ref = memberRef(cx, static_cast<uint32>(in.operand.i));
  // Arguments were popped last first, so the walk goes down through the list. For a virtual call
  // with (int, long) popped holds long, int, receiver: next starts at 3, the receiver is entry 2,
  // the int entry 1 and the long entry 0.
  size_t next = w.popped.size();  // arguments, last first
  if (in.opcode != opc_invokestatic) {
    VType receiver = w.popped[--next];
    if (in.opcode == opc_invokeinit) {
      checkConstructorCall(cx, w, receiver);
    } else {
      if (!assignable(cx, receiver, in.operand2.type)) fail(cx, "Incompatible object argument for function call");
      // clone is declared protected in Object, yet arrays may be cloned from everywhere, so this
      // case is exempt from the protected test.
      bool arrayClone = strcmp(ref.name, "clone") == 0 && in.operand2.type == cx.object && isArray(receiver);
      if ((in.flags & kProtected) && !arrayClone && !assignable(cx, receiver, cx.self))
        fail(cx, "Bad access to protected data");
    }
  }
  for (const char *p = ref.signature + 1; *p != ')' && *p != '\0';) {
    char letter = 'I';
    VType want = readSignature(cx, &p, &letter);
    VType given = w.popped[--next];
    // Primitive arguments were already matched by popLetter, so only references need the class
    // comparison.
    if (letter == 'A' && !assignable(cx, given, want)) fail(cx, "Incompatible argument to function");
  }
}

void checkPopped(Context &cx, Work &w) {
  uint32 op = w.in->opcode;
  if (op == opc_aastore) {
    // The index is popped[1], between the value and the array.
    VType value = w.popped[0], array = w.popped[2];
    VType element = elementOf(array);
    // Plain objects put into an array of plain objects are not compared here; the virtual machine
    // checks such a store at run time.
    if ((isArray(element) || isArray(value)) && !assignable(cx, value, element))
      fail(cx, "Incompatible types for storing into array of arrays or objects");
  } else if (isReturn(op)) {
    bool right = op == opc_return ? cx.returnType == kVoid : assignable(cx, w.popped[0], cx.returnType);
    if (!right) fail(cx, "Wrong return type in function");
  } else if (op >= opc_getstatic && op <= opc_putfield) {
    checkFieldAccess(cx, w);
  } else if (op == opc_athrow) {
    if (!assignable(cx, w.popped[0], cx.throwable)) fail(cx, "Can only throw Throwable objects");
  } else if (isInvoke(op)) {
    checkCall(cx, w);
  } else if (op == opc_new) {
    // An object from an earlier pass over this same `new` would have the same type as the fresh
    // one, and a constructor call on one would mark both as initialised. On the stack it is an
    // error; in registers it is turned into bogus instead.
    for (StackNode *n = w.stack; n != nullptr; n = n->next)
      if (n->type == w.in->operand.type) fail(cx, "Uninitialized object on stack at creating point");
    w.replaced = w.in->operand.type;
    w.replacement = kBogus;
    w.replacing = true;
  }
}

// ---- Registers written ----

void ownRegisters(Context &cx, Work &w, int32 count) {
  // Copy on write: the array may be shared with the records of several instructions. A copy is
  // also made when the register count has to grow, and the gap is filled with bogus.
  if (w.registersOwned && count <= w.registers.count) return;
  int32 n = count > w.registers.count ? count : w.registers.count;
  VType *types = takeArray<VType>(cx, static_cast<size_t>(n));
  for (int32 r = 0; r < n; ++r) types[r] = r < w.registers.count ? w.registers.types[r] : kBogus;
  w.registers.types = types;
  w.registers.count = n;
  w.registersOwned = true;
}

void writeRegisters(Context &cx, Work &w) {
  uint32 op = w.in->opcode;
  int32 i = w.in->operand.i;
  if (isStore(op)) {
    VType value = w.popped[0];
    bool wide = isWide(value);
    ownRegisters(cx, w, i + (wide ? 2 : 1));
    // The type is stored as popped, so a return address or uninitialised object keeps its identity
    // in the register.
    w.registers.types[i] = value;
    w.touched.push_back(i);
    if (wide) {
      w.registers.types[i + 1] = secondWord(value);
      w.touched.push_back(i + 1);
    }
  }
  if (w.replacing) {
    // Every register with the same type holds the same object, so all copies change together. The
    // copy is taken at the first match, and none is made when nothing matches.
    for (int32 r = 0; r < w.registers.count; ++r) {
      if (w.registers.types[r] != w.replaced) continue;
      ownRegisters(cx, w, w.registers.count);
      w.registers.types[r] = w.replacement;
      w.touched.push_back(r);
    }
  }
  if (isJsr(op)) {
    int32 target = w.in->operand.i;
    const RegisterState &s = w.registers;
    // A target already in the active list would be entered a second time before its ret.
    for (int32 k = 0; k < s.subroutineCount; ++k)
      if (s.subroutines[k].first == target) fail(cx, "Recursive call to jsr entry");
    auto *list = takeArray<Subroutine>(cx, static_cast<size_t>(s.subroutineCount + 1));
    for (int32 k = 0; k < s.subroutineCount; ++k) list[k] = s.subroutines[k];
    auto *touched = takeArray<uint32>(cx, static_cast<size_t>(cx.maskWords));
    memset(touched, 0, static_cast<size_t>(cx.maskWords) * sizeof(uint32));
    // The new entry goes last, so the list runs from the outermost subroutine to the innermost,
    // and starts with no register touched.
    list[s.subroutineCount] = Subroutine{target, touched};
    w.registers.subroutines = list;
    w.registers.subroutineCount = s.subroutineCount + 1;
  }
}

// One bit per register, 32 to a word: register 37 is bit 5 of word 1.
bool bitOf(const uint32 *bits, int32 r) { return (bits[r >> 5] >> (r & 31)) & 1; }

// Marks what the instruction touched in every active subroutine.
void markTouched(Context &cx, Work &w) {
  RegisterState &s = w.registers;
  bool fresh = false;
  for (int32 k = 0; k < s.subroutineCount && !fresh; ++k)
    for (int32 r : w.touched) fresh |= !bitOf(s.subroutines[k].touched, r);
  // Keeps the shared list when all bits are already set, which spares the copies on later passes
  // over a loop.
  if (!fresh) return;
  auto *list = takeArray<Subroutine>(cx, static_cast<size_t>(s.subroutineCount));
  // Outer subroutines are marked too, as what a nested one touches is also touched on behalf of
  // its callers.
  for (int32 k = 0; k < s.subroutineCount; ++k) {
    auto *bits = takeArray<uint32>(cx, static_cast<size_t>(cx.maskWords));
    memcpy(bits, s.subroutines[k].touched, static_cast<size_t>(cx.maskWords) * sizeof(uint32));
    for (int32 r : w.touched) bits[r >> 5] |= 1u << (r & 31);
    list[k] = Subroutine{s.subroutines[k].first, bits};
  }
  s.subroutines = list;
}

// ---- Pushes ----

void push(Context &cx, Work &w, VType t) {
  auto *node = takeArray<StackNode>(cx, 1);
  node->type = t;
  node->next = w.stack;
  w.stack = node;
  w.size += widthOf(t);
}

VType constantType(Context &cx, uint32 index, char *letter) {
  // The resolved bit is masked off so that an entry gives the same type before and after
  // resolution.
  switch (ConstantPoolTags(cx.c->constantpool)[index] & ~CONSTANT_POOL_ENTRY_RESOLVED) {
    case CONSTANT_Integer: *letter = 'I'; return kInteger;
    case CONSTANT_Float: *letter = 'F'; return kFloat;
    case CONSTANT_Long: *letter = 'L'; return kLong;
    case CONSTANT_Double: *letter = 'D'; return kDouble;
    case CONSTANT_String: *letter = 'A'; return cx.string;
    default: fail(cx, "Internal error #3");
  }
}

// The push letters, and the type an A stands for.
std::string pushLetters(Context &cx, Work &w, VType *typeOfA) {
  const Instruction &in = *w.in;
  uint32 op = in.opcode;
  char letter = 'I';
  if (op == opc_ldc || op == opc_ldc_w || op == opc_ldc2_w) {
    *typeOfA = constantType(cx, static_cast<uint32>(in.operand.i), &letter);
    return std::string(1, letter);
  }
  if (op == opc_getstatic || op == opc_getfield)
    return std::string(1, letterOf(cx, memberRef(cx, in.operand.i).signature, typeOfA));
  if (isInvoke(op)) {
    const char *close = strchr(memberRef(cx, in.operand.i).signature, ')');
    // A void method pushes nothing.
    if (close == nullptr || close[1] == 'V') return "";
    return std::string(1, letterOf(cx, close + 1, typeOfA));
  }
  switch (op) {
    case opc_aconst_null: *typeOfA = kNull; break;
    // The loaded value keeps its exact type, including that of an uninitialised object, which a
    // declared type could not express.
    case opc_aload: *typeOfA = w.in->registers.types[in.operand.i]; break;
    case opc_aaload: *typeOfA = w.element; break;
    default: *typeOfA = in.operand.type; break;
  }
  return jv_OpcodeInfo[op].vpush;
}

void pushAll(Context &cx, Work &w) {
  VType typeOfA = 0;
  std::string s = pushLetters(cx, w, &typeOfA);
  for (size_t p = 0; p < s.size(); ++p) {
    switch (s[p]) {
      case 'I': push(cx, w, kInteger); break;
      case 'F': push(cx, w, kFloat); break;
      case 'D': push(cx, w, kDouble); break;
      case 'L': push(cx, w, kLong); break;
      case 'A': push(cx, w, typeOfA); break;
      // The return address carries the index of the subroutine's first instruction; mergeFromRet
      // uses it to find the matching entry in the active list.
      case 'R': push(cx, w, makeType(kReturnAddress, 0, static_cast<uint32>(w.in->operand.i))); break;
      case '1': case '2': case '3': case '4': {
        VType t = w.saved[s[p] - '0'];
        push(cx, w, t);
        // A two-word value was saved whole under its first digit, so the digit of its second word
        // is skipped. With a long in saved[2], "21" pushes one node, not two.
        if (isWide(t)) ++p;
        break;
      }
      default: fail(cx, "Internal error #4");
    }
  }
}

// After a constructor call, the initialised object everywhere on the stack.
void replaceOnStack(Context &cx, Work &w) {
  // `new` also sets replacing, but its replacement is for registers only; without this test the
  // object it has just pushed would become bogus.
  if (!w.replacing || w.in->opcode != opc_invokeinit) return;
  std::vector<VType> types;
  for (StackNode *n = w.stack; n != nullptr; n = n->next) types.push_back(n->type == w.replaced ? w.replacement : n->type);
  StackNode *list = nullptr;
  // Built from the bottom up, as each node needs the one below it; the old nodes stay as they are
  // for the instructions that share them.
  for (size_t k = types.size(); k-- > 0;) {
    auto *node = takeArray<StackNode>(cx, 1);
    *node = StackNode{types[k], list};
    list = node;
  }
  w.stack = list;
}

// ---- Merging into successors ----

// Stack of equal word sizes: unchanged when every incoming element is
// assignable to the existing one, else the element-wise merge (words whose
// elements do not line up become bogus).
bool mergeStack(Context &cx, Instruction &t, StackNode *stack, int32 size) {
  // A negative size marks an instruction that has not been reached yet, so the first state to
  // arrive is taken over whole.
  if (t.stackSize < 0) {
    t.stack = stack;
    t.stackSize = size;
    return true;
  }
  if (size != t.stackSize)
    fail(cx, "Inconsistent stack height %ld != %ld", static_cast<long>(size), static_cast<long>(t.stackSize));
  StackNode *x = stack, *y = t.stack;
  // Nothing is rebuilt when the incoming types fit. This lets the data flow settle: a second
  // arrival with the same types does not mark the instruction again.
  while (x != nullptr && y != nullptr && widthOf(x->type) == widthOf(y->type) && assignable(cx, x->type, y->type)) {
    x = x->next;
    y = y->next;
  }
  if (x == nullptr && y == nullptr) return false;
  std::vector<VType> merged;
  StackNode *a = stack, *b = t.stack;
  while (a != nullptr && b != nullptr) {
    if (widthOf(a->type) == widthOf(b->type)) {
      merged.push_back(merge(cx, b->type, a->type, false));
      a = a->next;
      b = b->next;
      continue;
    }
    int32 wa = widthOf(a->type), wb = widthOf(b->type);
    a = a->next;
    b = b->next;
    // Moves on the shorter side until both have covered the same number of words. A long against
    // two ints gives 2 and 1, then 2 and 2, and two bogus words are put in place, so the total
    // size stays equal.
    while (wa != wb) {
      if (wa < wb && a != nullptr) { wa += widthOf(a->type); a = a->next; }
      else if (wb < wa && b != nullptr) { wb += widthOf(b->type); b = b->next; }
      else break;
    }
    for (int32 k = 0; k < (wa > wb ? wa : wb); ++k) merged.push_back(kBogus);
  }
  StackNode *list = nullptr;
  for (size_t k = merged.size(); k-- > 0;) {
    auto *node = takeArray<StackNode>(cx, 1);
    *node = StackNode{merged[k], list};
    list = node;
  }
  t.stack = list;
  return true;
}

bool mergeSubroutines(Context &cx, RegisterState &existing, const RegisterState &incoming) {
  // Outside all subroutines on the existing path, there is no list that could shrink or gain
  // touched bits.
  if (existing.subroutineCount == 0) return false;
  auto *list = takeArray<Subroutine>(cx, static_cast<size_t>(existing.subroutineCount));
  int32 kept = 0, j = 0;
  bool changed = false;
  for (int32 k = 0; k < existing.subroutineCount; ++k) {
    const Subroutine &e = existing.subroutines[k];
    while (j < incoming.subroutineCount && incoming.subroutines[j].first != e.first) ++j;
    if (j >= incoming.subroutineCount) {
      changed = true;
      continue;
    }
    const uint32 *other = incoming.subroutines[j++].touched;
    bool fresh = false;
    for (int32 word = 0; word < cx.maskWords; ++word) fresh |= (other[word] & ~e.touched[word]) != 0;
    if (!fresh) {
      list[kept++] = e;
      continue;
    }
    auto *bits = takeArray<uint32>(cx, static_cast<size_t>(cx.maskWords));
    // Touched bits only accumulate: a register touched on one of the paths counts as touched after
    // the join.
    for (int32 word = 0; word < cx.maskWords; ++word) bits[word] = e.touched[word] | other[word];
    list[kept++] = Subroutine{e.first, bits};
    changed = true;
  }
  if (!changed) return false;
  existing.subroutines = list;
  existing.subroutineCount = kept;
  return true;
}

bool mergeRegisters(Context &cx, Instruction &t, const RegisterState &incoming) {
  RegisterState &existing = t.registers;
  if (existing.count < 0) {
    existing = incoming;
    return true;
  }
  // A register known on only one of the paths is unusable after the join, so the shorter count
  // wins.
  int32 n = incoming.count < existing.count ? incoming.count : existing.count;
  bool need = n < existing.count;
  for (int32 r = 0; r < n && !need; ++r) need = !assignable(cx, incoming.types[r], existing.types[r]);
  bool changed = false;
  if (need) {
    VType *types = takeArray<VType>(cx, static_cast<size_t>(n));
    for (int32 r = 0; r < n; ++r) types[r] = merge(cx, existing.types[r], incoming.types[r], false);
    while (n > 0 && types[n - 1] == kBogus) --n;
    // Trailing bogus registers have been cut off, so a later read of them is reported as
    // uninitialised and not as a wrong type.
    existing.types = types;
    existing.count = n;
    changed = true;
  }
  return mergeSubroutines(cx, existing, incoming) || changed;
}

// Joins one incoming state into the target's entry state and marks the target for examination only
// if that state changed. Flags move one way: or-flags gain bits, and-flags lose them.
void mergeInto(Context &cx, int32 target, StackNode *stack, int32 size, const RegisterState &registers,
               uint16 orFlags, uint16 andFlags) {
  Instruction &t = cx.instructions[target];
  bool changed = mergeStack(cx, t, stack, size);
  changed |= mergeRegisters(cx, t, registers);
  uint16 ors = t.orFlags | orFlags, ands = t.andFlags & andFlags;
  changed |= ors != t.orFlags || ands != t.andFlags;
  t.orFlags = ors;
  t.andFlags = ands;
  if (changed) t.flags |= kChanged;
}

// The instructions after every jsr into the subroutine that starts at
// `first`.
int32 *returnSites(Context &cx, int32 first) {
  int32 n = 0;
  for (int32 k = 0; k < cx.count; ++k)
    if (isJsr(cx.instructions[k].opcode) && cx.instructions[k].operand.i == first) ++n;
  // Element 0 is the count and the sites follow. With jsrs at 3 and 9 the list is 2, 4, 10.
  int32 *list = takeArray<int32>(cx, static_cast<size_t>(n + 1));
  list[0] = 0;
  for (int32 k = 0; k < cx.count; ++k)
    if (isJsr(cx.instructions[k].opcode) && cx.instructions[k].operand.i == first) list[++list[0]] = k + 1;
  return list;
}

// A ret's edge to the instruction after a jsr: the registers the
// subroutine touched come from the ret, the others from the jsr.
void mergeFromRet(Context &cx, Work &w, int32 successor, uint16 orFlags, uint16 andFlags) {
  // A jsr as the last instruction yields a site one past the end, which must be caught before the
  // record is used.
  if (successor >= cx.count) fail(cx, "Falling off the end of the code");
  Instruction &jsr = cx.instructions[successor - 1];
  if (jsr.operand2.i != -1 && jsr.operand2.i != w.index) fail(cx, "Multiple returns to single jsr");
  // Recorded even if the jsr has not been reached, because mergeSuccessors uses it to wake this
  // ret once the jsr's own state arrives or changes.
  jsr.operand2.i = w.index;
  if (jsr.registers.count < 0) return;
  uint32 first = extraOf(w.registers.types[w.in->operand.i]);
  int32 at = w.registers.subroutineCount;
  // Searches from the innermost entry outwards. A ret may leave several nested subroutines at
  // once; the entries from `at` upwards are then dropped from the state after the call.
  while (--at >= 0 && w.registers.subroutines[at].first != static_cast<int32>(first)) {
  }
  if (at < 0) fail(cx, "Illegal return from subroutine");
  const uint32 *touched = w.registers.subroutines[at].touched;
  const RegisterState &caller = jsr.registers;
  int32 n = caller.count > w.registers.count ? caller.count : w.registers.count;
  VType *types = takeArray<VType>(cx, static_cast<size_t>(n));
  for (int32 r = 0; r < n; ++r) {
    // If the subroutine touched only register 1, the caller's register 2 keeps the type it had at
    // the jsr, even where other callers hold something else there.
    const RegisterState &from = bitOf(touched, r) ? w.registers : caller;
    types[r] = r < from.count ? from.types[r] : kBogus;
  }
  RegisterState after{n, types, at, w.registers.subroutines};
  mergeInto(cx, successor, w.stack, w.size, after, orFlags, andFlags);
}

void mergeHandlers(Context &cx, Work &w, uint16 orOut, uint16 andOut) {
  const Instruction &in = *w.in;
  for (int32 h = 0; h < cx.handlerCount; ++h) {
    Handler &handler = cx.handlers[h];
    // The end of a protected range is exclusive.
    if (w.index < handler.start || w.index >= handler.end) continue;
    if (in.opcode == opc_invokeinit) {
      // A constructor call changes the type of an object, so the handler must cope with the state
      // before it and the state after it. Merging both leaves registers that held the object
      // usable only as far as the two types agree.
      mergeInto(cx, handler.handler, &handler.stack, 1, in.registers, in.orFlags, in.andFlags);
      uint16 ors = orOut | (w.initialisesThis ? kNoReturn : 0);
      mergeInto(cx, handler.handler, &handler.stack, 1, w.registers, ors, andOut);
    } else {
      // The registers are those on entry. What this instruction writes reaches the handler through
      // the next instruction, if that is still in the range.
      mergeInto(cx, handler.handler, &handler.stack, 1, in.registers, in.orFlags | orOut, in.andFlags & andOut);
    }
  }
}

void mergeSuccessors(Context &cx, Work &w, uint16 orOut, uint16 andOut) {
  Instruction &in = *w.in;
  uint32 op = in.opcode;
  auto to = [&](int32 s) {
    if (s >= cx.count) fail(cx, "Falling off the end of the code");
    mergeInto(cx, s, w.stack, w.size, w.registers, orOut, andOut);
  };
  if (isConditional(op)) {
    to(w.index + 1);
    to(in.operand.i);
  } else if (op == opc_goto || op == opc_goto_w) {
    to(in.operand.i);
  } else if (isJsr(op)) {
    to(in.operand.i);
    // The ret combines its registers with those of this jsr, so it has to be examined again
    // whenever the jsr has been, even if the subroutine's own entry state did not change.
    if (in.operand2.i >= 0) cx.instructions[in.operand2.i].flags |= kChanged;
  } else if (op == opc_ret) {
    if (in.operand2.list == nullptr)
      in.operand2.list = returnSites(cx, static_cast<int32>(extraOf(w.registers.types[in.operand.i])));
    for (int32 k = 1; k <= in.operand2.list[0]; ++k) mergeFromRet(cx, w, in.operand2.list[k], orOut, andOut);
  } else if (op == opc_tableswitch || op == opc_lookupswitch) {
    // Element 0 is the number of targets; control never simply falls through a switch.
    for (int32 k = 1; k <= in.operand.list[0]; ++k) to(in.operand.list[k]);
  } else if (!isReturn(op) && op != opc_athrow) {
    to(w.index + 1);
  }
}

// Runs one instruction on a private copy of its entry state. The order matters: registers are read
// before they are written, operands are popped and checked before results are pushed, and
// successors receive the finished state.
void examine(Context &cx, int32 index) {
  Instruction &in = cx.instructions[index];
  Work w;
  w.index = index;
  w.in = &in;
  w.stack = in.stack;
  w.size = in.stackSize;
  w.registers = in.registers;
  w.orFlags = in.orFlags;
  w.andFlags = in.andFlags;
  readRegisters(cx, w);
  checkReturn(cx, w);
  popAll(cx, w, popLetters(cx, in));
  checkPopped(cx, w);
  writeRegisters(cx, w);
  // Has to follow both the reads and the writes, which together fill w.touched.
  markTouched(cx, w);
  uint16 andOut = w.andFlags | (w.initialisesThis ? kInitDone : 0), orOut = w.orFlags;
  pushAll(cx, w);
  replaceOnStack(cx, w);
  // Testing once is enough, since all pops come before the pushes and the depth is greatest here.
  if (w.size > cx.method->maxstack) fail(cx, "Stack size too large");
  mergeHandlers(cx, w, orOut, andOut);
  mergeSuccessors(cx, w, orOut, andOut);
}

}  // namespace

void runDataFlow(Context &cx) {
  for (bool swept = true; swept;) {
    swept = false;
    for (int32 i = 0; i < cx.count; ++i) {
      Instruction &in = cx.instructions[i];
      if ((in.flags & kChanged) == 0) continue;
      // Cleared before the examination, because an instruction can be its own successor, directly
      // or through a handler, and must be able to mark itself again.
      in.flags &= static_cast<uint16>(~kChanged);
      // Marks set behind the current position wait for the next sweep, those ahead are handled in
      // this one. The loop ends after a sweep that finds no mark, so unreached instructions are
      // never examined.
      swept = true;
      examine(cx, i);
    }
  }
}

}  // namespace jvverify
