/*
 * jvverifyint.h: what the verifier's two halves share: the verifier types,
 * the per-method memory, the instruction and handler records and the
 * context of one class verification.
 *
 * jvverify.cpp sets each method up (instruction boundaries, operand
 * checks, the exception table, the first instruction's state) and owns
 * types, merges and reports; jvverifyflow.cpp runs the data-flow pass.
 * Every fault leaves through fail(), which prints the report and throws
 * Refusal up to VerifyClassCodes; nothing between holds a resource that
 * the context does not free.  States reached by instructions are shared
 * between records and never changed in place: a change makes a copy.
 */
#ifndef BEANVM16_JVVERIFYINT_H
#define BEANVM16_JVVERIFYINT_H

#include <stddef.h>

#include "jvpool.h"
#include "beanvm16/jvtypes.h"

namespace jvverify {

/* A verifier type: item in bits 0-4, array dimensions in bits 5-15, an
 * extra in bits 16-31 (the class-name identifier of an object, the
 * instruction index of a new object's `new`, the first instruction of a
 * return address's subroutine). */
using VType = uint32;

enum Item : uint32 {
  kBogus = 0,
  kVoid = 1, /* as a return type only, the whole value */
  kInteger = 2,
  kFloat = 3,
  kDouble = 4,
  kDouble2 = 5,
  kLong = 6,
  kLong2 = 7,
  kObject = 9,
  kNewObject = 10,
  kInitObject = 11, /* the uninitialised `this` of a constructor */
  kReturnAddress = 12,
  kByte = 13, /* items 13-15 only as array elements */
  kShort = 14,
  kChar = 15
};

constexpr VType kNull = kObject;
constexpr uint32 kMaxDimensions = 0x7FF;

constexpr uint32 itemOf(VType t) { return t & 0x1F; }
constexpr uint32 dimsOf(VType t) { return (t >> 5) & kMaxDimensions; }
constexpr uint32 extraOf(VType t) { return t >> 16; }
constexpr VType makeType(uint32 item, uint32 dims, uint32 extra) { return item | (dims << 5) | (extra << 16); }
constexpr VType withDims(VType t, uint32 dims) { return (t & ~(kMaxDimensions << 5)) | (dims << 5); }
constexpr bool isArray(VType t) { return dimsOf(t) > 0; }
constexpr bool isPlainObject(VType t) { return t != 0 && itemOf(t) == kObject && dimsOf(t) == 0; }
constexpr bool isReference(VType t) { return itemOf(t) == kObject || isArray(t); }
constexpr bool isWide(VType t) { return dimsOf(t) == 0 && (itemOf(t) == kLong || itemOf(t) == kDouble); }
/* The type of the second word of a long or double. */
constexpr VType secondWord(VType t) { return itemOf(t) == kLong ? kLong2 : kDouble2; }

/* Blocks of 2,000 usable bytes from rt_malloc, chained; a method resets it
 * to its first block and reuses the chain; a request of 2,004 bytes or
 * more gets a block of its own, freed at the reset. */
class MethodMemory {
 public:
  MethodMemory() = default;
  MethodMemory(const MethodMemory &) = delete;
  MethodMemory &operator=(const MethodMemory &) = delete;
  ~MethodMemory();
  /* Null when rt_malloc fails. */
  void *take(size_t size);
  void reset();

 private:
  struct Block {
    Block *next;
    size_t used;
    alignas(8) unsigned char bytes[2000];
  };
  struct Large {
    Large *next;
  };
  Block *first_ = nullptr, *current_ = nullptr;
  Large *large_ = nullptr;
};

/* One element of an operand stack, top first; lists are shared. */
struct StackNode {
  VType type;
  StackNode *next;
};

/* An active subroutine: its first instruction and the registers it has
 * read or written (one bit per register). */
struct Subroutine {
  int32 first;
  uint32 *touched;
};

/* Registers and subroutines on entry to an instruction; count -1 while
 * the instruction is unreached.  The arrays are shared between records. */
struct RegisterState {
  int32 count = -1;
  VType *types = nullptr;
  int32 subroutineCount = 0;
  Subroutine *subroutines = nullptr; /* innermost last */
};

enum : uint16 {
  kChanged = 1,   /* the state changed: examine the instruction again */
  kProtected = 2, /* the receiver must be of the verified class */
};

enum : uint16 {
  kStarted = 0x0001,     /* OR-flags: the first instruction */
  kNeedsInit = 0x0002,   /* OR-flags: super() or this() must be called */
  kNoReturn = 0x0004,    /* OR-flags: the method may not return normally */
  kInitDone = 0x0001,    /* AND-flags: `this` has been initialised */
};

/* Operands of an instruction record, by opcode. */
union Operand {
  int32 i;       /* local index, branch target, pool index, -1 */
  VType type;    /* new, newarray, anewarray, checkcast ... : the type */
  int32 *list;   /* switches: count, targets, default; ret: count, successors */
};

struct Instruction {
  uint32 offset;  /* of its first code byte */
  uint16 opcode;  /* short loads and stores as their general form; opc_invokeinit */
  uint16 flags;
  Operand operand, operand2;
  StackNode *stack = nullptr;
  int32 stackSize = -1; /* words; -1 while unreached */
  RegisterState registers;
  uint16 orFlags = 0, andFlags = 0xFFFF;
};

struct Handler {
  uint16 start, end, handler; /* instruction indexes, [start, end) */
  StackNode stack;            /* the catch type, alone */
};

/* The context of one class verification. */
struct Context {
  ClassHandle *cb;
  ClassBlock *c;
  StrIDhash *names = nullptr; /* the class-name pool; value words cache class handles */
  VType object = 0, string = 0, throwable = 0, self = 0, super = 0;
  MethodBlock *method = nullptr; /* null while no method is under verification */
  const uint8 *code = nullptr;
  uint16 *map = nullptr; /* per code byte: its instruction, kNotStart elsewhere */
  Instruction *instructions = nullptr;
  Handler *handlers = nullptr;
  int32 count = 0; /* instructions */
  int32 handlerCount = 0;
  VType returnType = 0;
  int32 maskWords = 0; /* (max locals + 31) / 32 */
  VType *supers = nullptr; /* the superclasses' object types, nearest first */
  int32 superCount = -1;   /* -1 until first needed */
  MethodMemory memory;
};

constexpr uint16 kNotStart = 0xFFFF;

/* The exit taken from every fault, after its report. */
struct Refusal {};

[[noreturn]] void fail(Context &cx, const char *format, ...);
/* Per-method memory; "Out of memory on verify" when there is none. */
void *take(Context &cx, size_t size);
template <typename T>
T *takeArray(Context &cx, size_t count) {
  return static_cast<T *>(take(cx, count * sizeof(T) + (count == 0 ? 1 : 0)));
}

/* The object type of a class name (length bytes of `name`). */
VType objectType(Context &cx, const char *name, size_t length);
/* The type of a class entry's name: an array name through the signature
 * reader, else an object type. */
VType typeOfClassName(Context &cx, const char *name);
/* The next field type of a signature, and its stack letter (I F D L A). */
VType readSignature(Context &cx, const char **cursor, char *letter);
VType elementOf(VType t);
/* The class of a plain object type, found and cached; "Cannot find class"
 * when there is none. */
ClassHandle *classOf(Context &cx, VType t);
VType merge(Context &cx, VType a, VType b, bool forAssignment);
bool assignable(Context &cx, VType a, VType b);
/* The superclasses' object types (made on first need). */
void needSupers(Context &cx);
bool isSuperclassType(Context &cx, VType t);

/* The field or method a Fieldref or Methodref entry names. */
struct MemberRef {
  const char *className, *name, *signature;
};
MemberRef memberRef(Context &cx, uint32 index);

/* The data-flow pass over the set-up method. */
void runDataFlow(Context &cx);

}  // namespace jvverify

#endif
