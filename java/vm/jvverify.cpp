// jvverify.cpp: the bytecode verifier's types, memory, reports and the
// set-up of each method: instruction boundaries, operand checks, the
// exception table and the state of the first instruction (the data-flow
// pass is jvverifyflow.cpp).
#include "jvverify.h"

#include <stdarg.h>
#include <string.h>

#include <new>
#include <string>

#include "basert16/prgc.h"
#include "basert16/prhost.h"
#include "basert16/prmon.h"
#include "jvalloc.h"
#include "jvclass.h"
#include "beanvm16/jvconsole.h"
#include "jvhooks.h"
#include "link/jvlink.h"
#include "jvopcode.h"
#include "jvsig.h"
#include "jvverifyint.h"

namespace jvverify {

// ---- Per-method memory ----

MethodMemory::~MethodMemory() {
  // Frees the large pieces, which leaves just the chain of blocks to release here.
  reset();
  while (first_ != nullptr) {
    Block *next = first_->next;
    rt_free(first_);
    first_ = next;
  }
}

// Rewinds to the first block and keeps the chain for the next method, while large pieces go back
// to the heap at once. Everything handed out before is invalid afterwards. Later blocks still hold
// their old fill level until take() moves on to them and clears it.
void MethodMemory::reset() {
  current_ = first_;
  if (current_ != nullptr) current_->used = 0;
  while (large_ != nullptr) {
    Large *next = large_->next;
    rt_free(large_);
    large_ = next;
  }
}

void *MethodMemory::take(size_t size) {
  // Rounds up to whole words, so that successive pieces stay 4-byte aligned: 5 becomes 8, and 8
  // stays 8.
  size = (size + 3) & ~size_t{3};
  // A request of this size fits no block, and the loop below would go on adding blocks for it, so
  // it gets an allocation of its own.
  if (size >= sizeof(Block::bytes) + 4) {
    auto *large = static_cast<Large *>(rt_malloc(sizeof(Large) + 8 + size));
    if (large == nullptr) return nullptr;
    large->next = large_;
    large_ = large;
    return reinterpret_cast<unsigned char *>(large) + 8;
  }
  // Moves along the chain, reusing blocks kept by reset() before it allocates a new one at the
  // end. The unused tail of a block that is left behind stays idle until the next reset.
  while (current_ == nullptr || current_->used + size > sizeof(Block::bytes)) {
    Block *next = current_ != nullptr ? current_->next : first_;
    if (next == nullptr) {
      next = static_cast<Block *>(rt_malloc(sizeof(Block)));
      if (next == nullptr) return nullptr;
      next->next = nullptr;
      if (current_ != nullptr) current_->next = next; else first_ = next;
    }
    next->used = 0;
    current_ = next;
  }
  void *p = current_->bytes + current_->used;
  current_->used += size;
  return p;
}

// ---- Reports ----

void fail(Context &cx, const char *format, ...) {
  char head[1024];
  if (cx.method != nullptr)
    vmFormatString(head, sizeof head, "# Verifier error %s.%s%s: ", cx.c->name, cx.method->fb.name,
                   cx.method->fb.signature);
  else
    vmFormatString(head, sizeof head, "# Verifier error in uninitialized method of class %s:", cx.c->name);
  va_list args;
  va_start(args, format);
  ConsoleReportBlock(head, format, args);
  va_end(args);
  // Control never returns to the caller, so the checks need no error path of their own. The two
  // entry points catch this and answer PR_FALSE, and the context's destructor frees what the
  // method had taken.
  throw Refusal{};
}

// Turns a failed allocation into a refusal, so callers may use the result without a null test.
void *take(Context &cx, size_t size) {
  void *p = cx.memory.take(size);
  if (p == nullptr) fail(cx, "Out of memory on verify");
  return p;
}

// ---- Types ----

namespace {

// Equal names get the same id and therefore equal type values, which is why types can be compared
// with == throughout. The pool value beside the name caches its class handle, with 0 meaning not
// looked up yet; a known handle fills an empty slot but never replaces one.
VType internName(Context &cx, const char *name, ClassHandle *known) {
  uint32 *value = nullptr;
  uint16 id = Str2ID(&cx.names, name, &value, PR_TRUE);
  if (id == 0 || value == nullptr) fail(cx, "Out of memory on verify");
  if (known != nullptr && *value == 0) *value = reinterpret_cast<uint32>(known);
  return makeType(kObject, 0, id);
}

}  // namespace

// The name may be a slice of a longer signature, such as the 16 characters after the L in
// "Ljava/lang/String;I". Only such a slice is copied, to give the pool a terminated string.
VType objectType(Context &cx, const char *name, size_t length) {
  if (name[length] == '\0') return internName(cx, name, nullptr);
  std::string copy(name, length);
  return internName(cx, copy.c_str(), nullptr);
}

// Reads one type and leaves the cursor after it, so repeated calls walk a parameter list. Outside
// an array, byte, boolean, char and short become kInteger, because a single value of those types
// is handled as an int; as array elements they keep their own type.
VType readSignature(Context &cx, const char **cursor, char *letter) {
  const char *p = *cursor;
  uint32 dims = 0;
  while (*p == '[') {
    ++p;
    if (++dims >= 256) fail(cx, "Array with too many dimensions");
  }
  VType t = kBogus;
  // In these letters A stands for any reference or array and L for a long, unlike in the signature
  // itself.
  char l = dims > 0 ? 'A' : 'I';
  switch (*p) {
    case 'B': case 'Z': t = dims > 0 ? kByte : kInteger; ++p; break;
    case 'C': t = dims > 0 ? kChar : kInteger; ++p; break;
    case 'S': t = dims > 0 ? kShort : kInteger; ++p; break;
    case 'I': t = kInteger; ++p; break;
    case 'F': t = kFloat; if (dims == 0) l = 'F'; ++p; break;
    case 'D': t = kDouble; if (dims == 0) l = 'D'; ++p; break;
    case 'J': t = kLong; if (dims == 0) l = 'L'; ++p; break;
    case 'L': {
      const char *end = strchr(p + 1, ';');
      if (end == nullptr) end = p + strlen(p);
      t = objectType(cx, p + 1, static_cast<size_t>(end - p - 1));
      l = 'A';
      p = *end == ';' ? end + 1 : end;
      break;
    }
    default:
      // Stepping over an unknown character keeps a caller's loop moving; at the terminator the
      // cursor stays put.
      if (*p != '\0') ++p;
      break;
  }
  *cursor = p;
  if (letter != nullptr) *letter = l;
  return t == kBogus ? kBogus : withDims(t, dims);
}

// An array class is named by its signature, so it goes through the signature reader and must be
// used up entirely: "[I" is an int array, while "[Ix" gives kBogus.
VType typeOfClassName(Context &cx, const char *name) {
  if (name[0] != '[') return objectType(cx, name, strlen(name));
  const char *cursor = name;
  VType t = readSignature(cx, &cursor, nullptr);
  return *cursor == '\0' ? t : kBogus;
}

// Taking an element from a one-dimensional byte, short or char array yields an int, but "[[B"
// gives "[B". Null and non-array types come back unchanged.
VType elementOf(VType t) {
  if (t == kNull || !isArray(t)) return t;
  if (dimsOf(t) == 1 && (itemOf(t) == kByte || itemOf(t) == kShort || itemOf(t) == kChar)) return kInteger;
  return withDims(t, dimsOf(t) - 1);
}

// Looks the class up by name on first need, on behalf of the class being verified, and caches the
// handle in the name pool. The type must be an object type, since its extra bits are read as a
// name id. A class that cannot be found refuses the method.
ClassHandle *classOf(Context &cx, VType t) {
  uint32 *value = nullptr;
  char *name = ID2Str(cx.names, static_cast<uint16>(extraOf(t)), &value);
  if (name == nullptr || value == nullptr) fail(cx, "Out of memory on verify");
  if (*value != 0) return reinterpret_cast<ClassHandle *>(*value);
  ClassHandle *found = FindClassFromClass(EE(), name, PR_FALSE, cx.cb);
  if (found == nullptr) fail(cx, "Cannot find class %s", name);
  *value = reinterpret_cast<uint32>(found);
  return found;
}

namespace {

bool isInterface(ClassHandle *h) { return (unhand_class(h)->access & ACC_INTERFACE) != 0; }

// A class counts as part of its own chain.
bool inChain(ClassHandle *k, ClassHandle *of) {
  for (ClassHandle *s = of; s != nullptr; s = unhand_class(s)->superclass)
    if (s == k) return true;
  return false;
}

// An array of a primitive type counts as an array of Object with one
// dimension less.
VType asObjectArray(Context &cx, VType t) {
  // So "[I" becomes plain Object and "[[I" becomes "[Ljava/lang/Object;", while arrays of objects
  // pass through.
  if (!isArray(t) || itemOf(t) == kObject) return t;
  return withDims(cx.object, dimsOf(t) - 1);
}

// An interface as assignment target accepts any object; in an ordinary merge an interface on
// either side gives Object. The target is resolved first, so when it is an interface the source
// class is never looked up.
VType mergePlainObjects(Context &cx, VType a, VType b, bool forAssignment) {
  ClassHandle *cb = classOf(cx, b);
  if (isInterface(cb)) return forAssignment ? b : cx.object;
  ClassHandle *ca = classOf(cx, a);
  if (isInterface(ca)) return cx.object;
  if (forAssignment) return inChain(cb, ca) ? b : cx.object;
  // Climbs from b until a class also lies above a, which gives the nearest common superclass:
  // Integer and Float meet at Number.
  for (ClassHandle *s = cb; s != nullptr; s = unhand_class(s)->superclass)
    if (inChain(s, ca)) return internName(cx, unhand_class(s)->name, s);
  return cx.object;
}

}  // namespace

// Finds the type that covers both a and b, or kBogus when no single type can, as for an int and a
// float. With forAssignment set, the answer equals b exactly when a may be stored where b is
// expected, so the argument order matters then.
VType merge(Context &cx, VType a, VType b, bool forAssignment) {
  if (a == b) return a;
  if (!isReference(a) || !isReference(b)) return kBogus;
  if (a == kNull) return b;
  if (b == kNull) return a;
  if (b == cx.object) return cx.object;
  if (a == cx.object)
    return forAssignment && isPlainObject(b) && isInterface(classOf(cx, b)) ? b : cx.object;
  if (isArray(a) || isArray(b)) {
    a = asObjectArray(cx, a);
    b = asObjectArray(cx, b);
    if (dimsOf(a) == 0 || dimsOf(b) == 0) return cx.object;
    // Arrays of unequal depth share just the outer dimensions: "[[Ljava/lang/String;" and
    // "[Ljava/lang/String;" merge to "[Ljava/lang/Object;".
    if (dimsOf(a) != dimsOf(b)) return withDims(cx.object, dimsOf(a) < dimsOf(b) ? dimsOf(a) : dimsOf(b));
    uint32 dims = dimsOf(a);
    VType element = merge(cx, withDims(a, 0), withDims(b, 0), forAssignment);
    return element == kBogus ? kBogus : withDims(element, dims);
  }
  return mergePlainObjects(cx, a, b, forAssignment);
}

// For example, a String array merged towards an Object array gives the Object array, so it is
// assignable; the other way round also gives the Object array, which is not the target.
bool assignable(Context &cx, VType a, VType b) { return merge(cx, a, b, true) == b; }

// Builds the list once per context, with a negative count meaning not built yet. It comes from the
// heap and not from the method memory because it must survive the reset between methods. The spare
// element keeps the size above zero for a class without a superclass.
void needSupers(Context &cx) {
  if (cx.superCount >= 0) return;
  int32 n = 0;
  for (ClassHandle *s = cx.c->superclass; s != nullptr; s = unhand_class(s)->superclass) ++n;
  cx.supers = static_cast<VType *>(rt_malloc((n + 1) * sizeof(VType)));
  if (cx.supers == nullptr) fail(cx, "Out of memory on verify");
  cx.superCount = 0;
  for (ClassHandle *s = cx.c->superclass; s != nullptr; s = unhand_class(s)->superclass)
    cx.supers[cx.superCount++] = internName(cx, unhand_class(s)->name, s);
}

// The class being verified is not in the list, so its own type answers false.
bool isSuperclassType(Context &cx, VType t) {
  needSupers(cx);
  for (int32 i = 0; i < cx.superCount; ++i)
    if (cx.supers[i] == t) return true;
  return false;
}

// A member entry packs the class index in its high half and the name-and-type index in its low
// half; that second entry packs name and signature the same way. 0x00050007 means class 5,
// name-and-type 7. The index must have passed poolIndex() first, since no kind is checked here.
MemberRef memberRef(Context &cx, uint32 index) {
  cp_item *pool = cx.c->constantpool;
  uint32 nameAndType = pool[pool[index].u & 0xFFFF].u;
  return {ConstantPoolClassName(pool, pool[index].u >> 16), pool[nameAndType >> 16].utf8,
          pool[nameAndType & 0xFFFF].utf8};
}

// ---- Method set-up ----

namespace {

constexpr uint32 kMaxCode = 65535;

// Reads big-endian operands at any alignment, so bytes 12 34 give 0x1234 and FF FD read as signed
// gives -3. It checks no bounds and relies on mapInstructions() having found that each instruction
// lies whole within the code.
struct Reader {
  const uint8 *code;
  uint32 u1(uint32 at) const { return code[at]; }
  uint32 u2(uint32 at) const { return (uint32{code[at]} << 8) | code[at + 1]; }
  int32 s2(uint32 at) const { return static_cast<int16>(u2(at)); }
  int32 s4(uint32 at) const { return static_cast<int32>((u2(at) << 16) | u2(at + 2)); }
};

// The instruction at `offset`: its length, or a report.
uint32 lengthAt(Context &cx, uint32 offset) {
  JvInstructionShape shape;
  JvDecodeFault fault = jv_DecodeInstruction(cx.code, cx.method->code_length, offset, &shape);
  bool illegal = fault == JV_DECODE_UNDEFINED || fault == JV_DECODE_BAD_BOUNDS;
  // The entry count is judged before truncation, so a switch with an excessive count is reported
  // as illegal even if the code also ends too early.
  if (shape.entries >= 0) {
    uint8 op = cx.code[offset];
    illegal |= op == opc_tableswitch ? shape.entries > 65536 : shape.entries >= 1000;
  }
  if (illegal) fail(cx, "Illegal instruction found at offset %ld", static_cast<long>(offset));
  if (fault == JV_DECODE_TRUNCATED)
    fail(cx, "Code stops in the middle of instruction  starting at offset %ld", static_cast<long>(offset));
  return static_cast<uint32>(shape.length);
}

// Gives each code byte a map entry: the instruction's number where one starts, kNotStart inside
// it. Instructions of lengths 1, 2 and 1 give 0, 1, kNotStart, 2 and a count of 3. Later steps use
// these numbers, not byte offsets, for targets and ranges.
void mapInstructions(Context &cx) {
  uint32 length = cx.method->code_length;
  cx.map = takeArray<uint16>(cx, length);
  int32 count = 0;
  for (uint32 offset = 0; offset < length;) {
    uint32 n = lengthAt(cx, offset);
    cx.map[offset] = static_cast<uint16>(count++);
    for (uint32 i = 1; i < n; ++i) cx.map[offset + i] = kNotStart;
    offset += n;
  }
  cx.count = count;
}

// The instruction that starts at a code offset, or -1.
int32 instructionAt(Context &cx, int64 offset) {
  // An offset equal to the code length is refused too, so a caller that allows an end position
  // must handle it separately.
  if (offset < 0 || offset >= cx.method->code_length) return -1;
  uint16 i = cx.map[offset];
  return i == kNotStart ? -1 : i;
}

// Returns the index unchanged once it is in range and its tag is among the allowed kinds, given as
// a bit mask. Entry 0 is never valid, and the resolved bit is masked off so that an already
// resolved entry is judged by its kind.
uint32 poolIndex(Context &cx, uint32 index, uint32 kinds) {
  if (index == 0 || index >= cx.c->constantpool_count) fail(cx, "Illegal constant pool index");
  uint32 tag = ConstantPoolTags(cx.c->constantpool)[index] & ~CONSTANT_POOL_ENTRY_RESOLVED;
  if ((CONSTANT_KIND(tag) & kinds) == 0) fail(cx, "Illegal type in constant pool");
  return index;
}

const char *classEntryName(Context &cx, uint32 index) {
  return ConstantPoolClassName(cx.c->constantpool, poolIndex(cx, index, CONSTANT_KIND(CONSTANT_Class)));
}

bool isLongLocal(uint32 op) { return op == opc_lload || op == opc_dload || op == opc_lstore || op == opc_dstore; }

// The general form of a short load or store (iload_2 ...), else 0.
uint32 generalLocalForm(uint32 op, uint32 *index) {
  // The short forms run in fours in the order int, long, float, double, reference. fload_2 lies 10
  // after iload_0, so it has index 2 and type 10 / 4 = 2, which is opc_fload.
  if (op >= opc_iload_0 && op <= opc_aload_3) {
    *index = (op - opc_iload_0) % 4;
    return opc_iload + (op - opc_iload_0) / 4;
  }
  if (op >= opc_istore_0 && op <= opc_astore_3) {
    *index = (op - opc_istore_0) % 4;
    return opc_istore + (op - opc_istore_0) / 4;
  }
  return 0;
}

// A long or double also occupies the next slot: with 4 locals, lload 2 passes and lload 3 is
// refused. The opcode must already be in its general form, because the width is taken from it.
void checkLocal(Context &cx, Instruction &in, uint32 index) {
  bool wide = isLongLocal(in.opcode);
  if (index >= cx.method->nlocals || (wide && index + 1 >= cx.method->nlocals))
    fail(cx, "Illegal local variable number");
  in.operand.i = static_cast<int32>(index);
}

// Displacements count from the start of the branching instruction. The sum is made in 64 bits so
// that a large displacement cannot wrap round into the code.
int32 branchTarget(Context &cx, uint32 offset, int64 displacement, const char *message) {
  int32 target = instructionAt(cx, int64{offset} + displacement);
  if (target < 0) fail(cx, message);
  return target;
}

void checkSwitch(Context &cx, Instruction &in) {
  Reader r{cx.code};
  // The operands start at the next multiple of 4 after the opcode: offsets 4 to 7 all lead to 8.
  uint32 at = (in.offset + 4) & ~3u;
  bool table = in.opcode == opc_tableswitch;
  // A table stores its low and high keys, a lookup its number of pairs. The subtraction is done in
  // 64 bits because the two keys may be far apart.
  uint32 cases = table ? static_cast<uint32>(int64{r.s4(at + 8)} - r.s4(at + 4) + 1) : static_cast<uint32>(r.s4(at + 4));
  // The list holds the number of targets, then the cases, then the default last. Keys 1 to 3 make
  // 3 cases, so the list has 5 entries and list[0] is 4.
  int32 *list = takeArray<int32>(cx, cases + 2);
  list[0] = static_cast<int32>(cases + 1);
  list[cases + 1] = branchTarget(cx, in.offset, r.s4(at), "Illegal default target in switch");
  // Table displacements follow the 12-byte header; lookup pairs follow an
  // 8-byte one, each key before its displacement.
  uint32 first = at + 12, step = table ? 4 : 8;
  for (uint32 i = 0; i < cases; ++i)
    list[i + 1] = branchTarget(cx, in.offset, r.s4(first + i * step), "Illegal branch in opc_tableswitch");
  in.operand.list = list;
}

// Marks a member access whose protected member lies in a superclass of
// another package.
void checkProtected(Context &cx, Instruction &in, VType owner, const MemberRef &ref, bool method) {
  // Only marks the instruction and refuses nothing. The search covers the members the named class
  // declares itself and stops at the first with the same name and signature.
  if (!isSuperclassType(cx, owner)) return;
  ClassHandle *h = classOf(cx, owner);
  ClassBlock *k = unhand_class(h);
  uint16 n = method ? k->methods_count : k->fields_count;
  for (uint16 i = 0; i < n; ++i) {
    const FieldBlock &f = method ? k->methods[i].fb : k->fields[i];
    if (strcmp(f.name, ref.name) != 0 || strcmp(f.signature, ref.signature) != 0) continue;
    if ((f.access & ACC_PROTECTED) && !IsSamePackage(h, cx.cb)) in.flags |= kProtected;
    return;
  }
}

void checkField(Context &cx, Instruction &in, uint32 index) {
  poolIndex(cx, index, CONSTANT_KIND(CONSTANT_Fieldref));
  MemberRef ref = memberRef(cx, index);
  in.operand.i = static_cast<int32>(index);
  in.operand2.type = typeOfClassName(cx, ref.className);
  // Static accesses are left out, as they have no receiver object.
  if (in.opcode == opc_getfield || in.opcode == opc_putfield) checkProtected(cx, in, in.operand2.type, ref, false);
}

void checkInvoke(Context &cx, Instruction &in, uint32 index) {
  uint32 op = in.opcode;
  uint32 kind = op == opc_invokeinterface ? CONSTANT_InterfaceMethodref : CONSTANT_Methodref;
  poolIndex(cx, index, CONSTANT_KIND(kind));
  MemberRef ref = memberRef(cx, index);
  in.operand.i = static_cast<int32>(index);
  in.operand2.type = typeOfClassName(cx, ref.className);
  if (strcmp(ref.name, "<init>") == 0) {
    if (op != opc_invokespecial) fail(cx, "Must call initializers using invokespecial");
    // A separate opcode tells constructor calls from other invokespecial calls, here and in later
    // steps. The local op keeps the original value, so the protected check at the end still covers
    // constructors.
    in.opcode = opc_invokeinit;
  } else if (ref.name[0] == '<') {
    fail(cx, "Illegal call to internal method");
  }
  if (op == opc_invokeinterface) {
    Reader r{cx.code};
    // The operand byte counts the receiver as well, hence the added one: a method taking a single
    // int needs 2.
    if (r.u1(in.offset + 3) != static_cast<uint32>(SignatureArgWords(ref.signature) + 1))
      fail(cx, "Inconsistent args_size for opc_invokeinterface");
    if (r.u1(in.offset + 4) != 0) fail(cx, "Fourth operand byte of invokeinterface must be zero");
  }
  // A class loader's class may call nonvirtually only into itself and
  // its superclasses (and constructors).
  if (op == opc_invokespecial && in.opcode != opc_invokeinit && cx.c->loader != nullptr &&
      in.operand2.type != cx.self && !isSuperclassType(cx, in.operand2.type))
    fail(cx, "Illegal use of nonvirtual function call");
  if (op == opc_invokevirtual || op == opc_invokespecial) checkProtected(cx, in, in.operand2.type, ref, true);
}

void checkClassOperand(Context &cx, Instruction &in, uint32 index) {
  VType t = typeOfClassName(cx, classEntryName(cx, index));
  if (itemOf(t) == kBogus) fail(cx, "Illegal type");
  Reader r{cx.code};
  switch (in.opcode) {
    case opc_new:
      if (!isPlainObject(t)) fail(cx, "Illegal creation of multi-dimensional array");
      // The type carries the number of its new instruction, so uninitialised objects from
      // different places remain distinct. The class they will have is kept in operand2.
      in.operand.type = makeType(kNewObject, 0, cx.map[in.offset]);
      in.operand2.type = t;
      return;
    case opc_anewarray:
      // One more dimension is added below, and 255 is the most that readSignature() accepts.
      if (dimsOf(t) >= 255) fail(cx, "Array with too many dimensions");
      in.operand.type = withDims(t, dimsOf(t) + 1);
      return;
    case opc_multianewarray: {
      uint32 dims = r.u1(in.offset + 3);
      // The instruction may create fewer dimensions than the type has, but not more: for "[[[I"
      // the count may be 1 to 3.
      if (dims < 1 || dims > dimsOf(t)) fail(cx, "Illegal dimension argument");
      in.operand.type = t;
      in.operand2.i = static_cast<int32>(dims);
      return;
    }
    default:
      in.operand.type = t;
  }
}

VType newArrayType(Context &cx, uint32 code) {
  switch (code) {
    // Boolean and byte arrays share one type, just as readSignature() gives both kByte.
    case T_BOOLEAN: case T_BYTE: return makeType(kByte, 1, 0);
    case T_CHAR: return makeType(kChar, 1, 0);
    case T_FLOAT: return makeType(kFloat, 1, 0);
    case T_DOUBLE: return makeType(kDouble, 1, 0);
    case T_SHORT: return makeType(kShort, 1, 0);
    case T_INT: return makeType(kInteger, 1, 0);
    case T_LONG: return makeType(kLong, 1, 0);
    default: fail(cx, "Bad type passed to opc_newarray");
  }
}

// The record of one instruction, its operands checked.
void checkOperands(Context &cx, Instruction &in) {
  Reader r{cx.code};
  uint32 at = in.offset, op = cx.code[at];
  in.opcode = static_cast<uint16>(op);
  in.operand.i = 0;
  in.operand2.i = 0;
  // Opcodes from breakpoint upwards are the interpreter's own and must not occur in code that is
  // still to be verified.
  if (op >= opc_breakpoint) fail(cx, "Quick instructions shouldn't appear yet.");
  uint32 index = 0;
  if (uint32 general = generalLocalForm(op, &index)) {
    in.opcode = static_cast<uint16>(general);
    checkLocal(cx, in, index);
    return;
  }
  switch (op) {
    case opc_ldc:
      in.operand.i = static_cast<int32>(poolIndex(cx, r.u1(at + 1), CONSTANT_KIND(CONSTANT_Integer) |
                                                                CONSTANT_KIND(CONSTANT_Float) |
                                                                CONSTANT_KIND(CONSTANT_String)));
      return;
    case opc_ldc_w:
      in.operand.i = static_cast<int32>(poolIndex(cx, r.u2(at + 1), CONSTANT_KIND(CONSTANT_Integer) |
                                                                CONSTANT_KIND(CONSTANT_Float) |
                                                                CONSTANT_KIND(CONSTANT_String)));
      return;
    case opc_ldc2_w:
      in.operand.i = static_cast<int32>(
          poolIndex(cx, r.u2(at + 1), CONSTANT_KIND(CONSTANT_Long) | CONSTANT_KIND(CONSTANT_Double)));
      return;
    case opc_iload: case opc_lload: case opc_fload: case opc_dload: case opc_aload:
    case opc_istore: case opc_lstore: case opc_fstore: case opc_dstore: case opc_astore:
    case opc_iinc: case opc_ret:
      checkLocal(cx, in, r.u1(at + 1));
      return;
    case opc_wide:
      // The prefix is replaced by the instruction it widens, so later steps see an ordinary load,
      // store, iinc or ret; only the index is two bytes here.
      in.opcode = static_cast<uint16>(r.u1(at + 1));
      checkLocal(cx, in, r.u2(at + 2));
      return;
    case opc_ifeq: case opc_ifne: case opc_iflt: case opc_ifge: case opc_ifgt: case opc_ifle:
    case opc_if_icmpeq: case opc_if_icmpne: case opc_if_icmplt: case opc_if_icmpge:
    case opc_if_icmpgt: case opc_if_icmple: case opc_if_acmpeq: case opc_if_acmpne:
    case opc_ifnull: case opc_ifnonnull: case opc_goto: case opc_jsr:
      in.operand.i = branchTarget(cx, at, r.s2(at + 1), "Illegal target of jump or branch");
      in.operand2.i = -1;
      return;
    case opc_goto_w: case opc_jsr_w:
      in.operand.i = branchTarget(cx, at, r.s4(at + 1), "Illegal target of jump or branch");
      in.operand2.i = -1;
      return;
    case opc_tableswitch: case opc_lookupswitch:
      checkSwitch(cx, in);
      return;
    case opc_getstatic: case opc_putstatic: case opc_getfield: case opc_putfield:
      checkField(cx, in, r.u2(at + 1));
      return;
    case opc_invokevirtual: case opc_invokespecial: case opc_invokestatic: case opc_invokeinterface:
      checkInvoke(cx, in, r.u2(at + 1));
      return;
    case opc_new: case opc_anewarray: case opc_checkcast: case opc_instanceof: case opc_multianewarray:
      checkClassOperand(cx, in, r.u2(at + 1));
      return;
    case opc_newarray:
      in.operand.type = newArrayType(cx, r.u1(at + 1));
      return;
    default:
      return;
  }
}

void checkHandlers(Context &cx) {
  MethodBlock *m = cx.method;
  cx.handlerCount = static_cast<int32>(m->exception_table_length);
  cx.handlers = takeArray<Handler>(cx, m->exception_table_length);
  for (uint32 i = 0; i < m->exception_table_length; ++i) {
    const CatchFrame &f = m->exception_table[i];
    int32 start = instructionAt(cx, f.start_pc);
    // The end is exclusive and may equal the code length, where no instruction starts; the
    // instruction count stands for it then.
    int32 end = f.end_pc == m->code_length ? cx.count : instructionAt(cx, f.end_pc);
    if (f.start_pc >= f.end_pc || start < 0 || end < 0) fail(cx, "Illegal exception table range");
    int32 handler = f.handler_pc == 0 ? -1 : instructionAt(cx, f.handler_pc);
    if (handler < 0) fail(cx, "Illegal exception table handler");
    VType caught = cx.throwable;
    // A catch type of 0 catches everything, so the handler receives a Throwable.
    if (f.catchType != 0) {
      const char *name = classEntryName(cx, f.catchType);
      caught = objectType(cx, name, strlen(name));
    }
    // The caught object is the sole stack entry, with nothing linked below it, as a handler starts
    // with an otherwise empty stack.
    cx.handlers[i] = Handler{static_cast<uint16>(start), static_cast<uint16>(end), static_cast<uint16>(handler),
                             StackNode{caught, nullptr}};
  }
}

// Fills the registers from the signature. An instance method taking an int and a long starts with
// its own class, int, long and the long's second word, four in all; a static one lacks the first.
void setInitialState(Context &cx) {
  MethodBlock *m = cx.method;
  Instruction &first = cx.instructions[0];
  VType *registers = takeArray<VType>(cx, m->args_size);
  int32 n = 0;
  first.orFlags = kStarted;
  first.andFlags = 0;
  if ((m->fb.access & ACC_STATIC) == 0) {
    // In a constructor the receiver is still uninitialised, and kNeedsInit records this. Object's
    // own constructor is exempt, because it has no superclass constructor to call.
    bool constructor = strcmp(m->fb.name, "<init>") == 0 && cx.object != cx.self;
    registers[n++] = constructor ? makeType(kInitObject, 0, 0) : cx.self;
    if (constructor) first.orFlags |= kNeedsInit;
  }
  const char *p = m->fb.signature + 1;
  while (*p != ')' && *p != '\0') {
    VType t = readSignature(cx, &p, nullptr);
    // args_size is the length of the array, so a signature with more words than that must not be
    // written past it.
    if (n >= m->args_size) break;
    registers[n++] = t;
    if (isWide(t) && n < m->args_size) registers[n++] = secondWord(t);
  }
  if (*p == ')') ++p;
  cx.returnType = *p == 'V' ? kVoid : readSignature(cx, &p, nullptr);
  first.stack = nullptr;
  first.stackSize = 0;
  first.registers = RegisterState{n, registers, 0, nullptr};
  // Only the first instruction starts out marked, because it alone has a known state before the
  // data-flow pass.
  first.flags |= kChanged;
}

// The order matters: the length limit keeps instruction numbers within 16 bits, the map must exist
// before operands and handlers can be turned into instruction numbers, and all of it must be ready
// for runDataFlow().
void verifyMethod(Context &cx, MethodBlock *m) {
  cx.memory.reset();
  cx.method = m;
  cx.code = m->code;
  uint16 access = m->fb.access;
  if ((access & ACC_PUBLIC) && (access & (ACC_PRIVATE | ACC_PROTECTED))) fail(cx, "Inconsistent access bits.");
  // These methods have no code, so only their access bits are checked.
  if (access & (ACC_NATIVE | ACC_ABSTRACT)) return;
  if (m->code_length > kMaxCode) fail(cx, "Code of a method longer than 65535 bytes");
  mapInstructions(cx);
  if (cx.count == 0) fail(cx, "Empty code");
  cx.instructions = takeArray<Instruction>(cx, static_cast<size_t>(cx.count));
  // One bit per local, rounded up to whole words: 32 locals take 1 word and 33 take 2.
  cx.maskWords = (m->nlocals + 31) / 32;
  for (uint32 offset = 0, i = 0; offset < m->code_length; ++offset) {
    if (cx.map[offset] == kNotStart) continue;
    Instruction &in = cx.instructions[i++];
    // The array is raw memory that may hold a previous method's data, so each record is
    // constructed in place.
    new (&in) Instruction{};
    in.offset = offset;
    in.flags = 0;
    checkOperands(cx, in);
  }
  checkHandlers(cx);
  // Must follow the loop above, which resets the flags of instruction 0.
  setInitialState(cx);
  runDataFlow(cx);
}

// The class-name pool with its five first names.
void setUpContext(Context &cx) {
  // Passing the known handles spares a lookup by name later. When Object itself is verified,
  // cx.self gets the same id as cx.object, which setInitialState() relies on.
  cx.object = internName(cx, "java/lang/Object", classJavaLangObject);
  cx.string = internName(cx, "java/lang/String", classJavaLangString);
  cx.throwable = internName(cx, "java/lang/Throwable", classJavaLangThrowable);
  cx.self = internName(cx, cx.c->name, cx.cb);
  if (cx.c->super_name != nullptr) cx.super = internName(cx, cx.c->super_name, cx.c->superclass);
}

void checkFieldAccess(Context &cx) {
  for (uint16 i = 0; i < cx.c->fields_count; ++i) {
    const FieldBlock &f = cx.c->fields[i];
    if ((f.access & ACC_PUBLIC) && (f.access & (ACC_PRIVATE | ACC_PROTECTED))) {
      // Reports directly because the heading made by fail() has no place for a field name.
      ConsolePrintf(consoleErrorStream, "# Verifier error %s.%s: Inconsistent access bits.\n", cx.c->name, f.name);
      throw Refusal{};
    }
  }
}

PRMonitor *verifierLock() {
  static PRMonitor *lock = PR_NewNamedMonitor("Verifier lock");
  return lock;
}

// Guarded by the verifier lock: Counted changes it and VerificationsInProgress() reads it.
int32 g_inProgress = 0;

// The verifier lock, held for a scope (when it could be made).
class Locked {
 public:
  Locked() : lock_(verifierLock()) {
    if (lock_ != nullptr) PR_EnterMonitor(lock_);
  }
  ~Locked() {
    if (lock_ != nullptr) PR_ExitMonitor(lock_);
  }
  Locked(const Locked &) = delete;
  Locked &operator=(const Locked &) = delete;

 private:
  PRMonitor *lock_;
};

// The count of verifications in progress, kept for a scope.
class Counted {
 public:
  // The lock is held just for each change of the count, not for the whole verification, so several
  // verifications can be in progress at once.
  Counted() { add(1); }
  ~Counted() { add(-1); }
  Counted(const Counted &) = delete;
  Counted &operator=(const Counted &) = delete;

 private:
  static void add(int32 n) {
    Locked locked;
    g_inProgress += n;
  }
};

struct OwnedContext;

// The contexts in use, newest first (under the verifier lock): their name
// pools cache class handles nothing else may hold, such as a class loaded
// only to check an assignment, which a collection would otherwise unload
// while the handle is still compared.
OwnedContext *g_contexts = nullptr;

void markCachedClass(char *, uint32 value) {
  if (value != 0) PR_GetGCInfo()->rootPointer(reinterpret_cast<void *>(value));
}

void markContextClasses(void *);

// A context whose pool and superclass list go with it; the classes its
// pool caches are roots while it lives.
struct OwnedContext : Context {
  explicit OwnedContext(ClassHandle *h) {
    // The static initialiser registers the root finder once, before the first context joins the
    // list.
    static const bool marked = PR_RegisterRootFinder(markContextClasses, "verifier classes", nullptr) >= 0;
    (void)marked;
    cb = h;
    c = unhand_class(h);
    Locked locked;
    older = g_contexts;
    g_contexts = this;
  }
  ~OwnedContext() {
    {
      Locked locked;
      // Contexts on different threads may end in any order, so the list is searched and not simply
      // popped.
      OwnedContext **link = &g_contexts;
      while (*link != this) link = &(*link)->older;
      *link = older;
    }
    // Comes after the unlinking, so that the root finder cannot reach a pool that has been freed.
    if (names != nullptr) Str2IDFree(&names);
    rt_free(supers);
  }
  OwnedContext(const OwnedContext &) = delete;
  OwnedContext &operator=(const OwnedContext &) = delete;

  OwnedContext *older = nullptr;
};

void markContextClasses(void *) {
  for (OwnedContext *cx = g_contexts; cx != nullptr; cx = cx->older)
    if (cx->names != nullptr) Str2IDCallback(&cx->names, markCachedClass);
}

// The signature of a verifier type, "" for bogus.
bool typeSignature(Context &cx, VType t, char *buffer, int32 size) {
  // Builds the text first and copies it only if it fits with its terminator, so a buffer that is
  // too small is left untouched. A two-dimensional int array gives "[[I", and null gives the word
  // "null", which VerifierMergeSignatures() also accepts as input.
  std::string text;
  if (t == kNull) {
    text = "null";
  } else if (t != kBogus) {
    text.assign(dimsOf(t), '[');
    switch (itemOf(t)) {
      case kInteger: text += 'I'; break;
      case kFloat: text += 'F'; break;
      case kDouble: text += 'D'; break;
      case kLong: text += 'J'; break;
      case kByte: text += 'B'; break;
      case kShort: text += 'S'; break;
      case kChar: text += 'C'; break;
      case kObject:
        text += 'L';
        text += ID2Str(cx.names, static_cast<uint16>(extraOf(t)), nullptr);
        text += ';';
        break;
      default: text += '?'; break;
    }
  }
  if (text.size() + 1 > static_cast<size_t>(size)) return false;
  memcpy(buffer, text.c_str(), text.size() + 1);
  return true;
}

}  // namespace

}  // namespace jvverify

using namespace jvverify;

// Stops at the first refusal, so later methods are neither checked nor reported. The count is
// declared before the context and so outlives it: the verification still counts as in progress
// while the context is torn down.
bool16 VerifyClassCodes(ClassHandle *h) {
  Counted counted;
  OwnedContext cx(h);
  try {
    setUpContext(cx);
    checkFieldAccess(cx);
    for (uint16 i = 0; i < cx.c->methods_count; ++i) verifyMethod(cx, &cx.c->methods[i]);
  } catch (const Refusal &) {
    return PR_FALSE;
  }
  return PR_TRUE;
}

int32 VerificationsInProgress(void) {
  Locked locked;
  return g_inProgress;
}

bool16 VerifierMergeSignatures(ClassHandle *h, const char *a, const char *b, bool16 forAssignment,
                               char *buffer, int32 size) {
  // No Counted object is made here, so a merge does not show in VerificationsInProgress().
  OwnedContext cx(h);
  try {
    setUpContext(cx);
    // Takes the pointer by value, so reading moves a private copy. A lone "B" is read as an int
    // and would come back as "I".
    auto typeOf = [&](const char *s) { return strcmp(s, "null") == 0 ? kNull : readSignature(cx, &s, nullptr); };
    VType ta = typeOf(a), tb = typeOf(b);
    // Types that do not merge, such as "I" and "F", give PR_TRUE with an empty string; PR_FALSE
    // means a refusal or a result too long for the buffer.
    return typeSignature(cx, merge(cx, ta, tb, forAssignment != 0), buffer, size) ? PR_TRUE : PR_FALSE;
  } catch (const Refusal &) {
    return PR_FALSE;
  }
}
