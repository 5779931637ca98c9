// jvalloc.cpp: object and array allocation, piece directories of large
// arrays, class bodies and their class memory.
#include "jvalloc.h"

#include <string.h>

#include "basert16/prgc.h"
#include "basert16/prhost.h"
#include "jvhooks.h"

// AllocObjectHandle puts the body right after the handle, at h + 1, and this file casts pointers
// to uint32 and back. Both need 4-byte pointers and an 8-byte handle, so a build with other sizes
// stops here.
static_assert(sizeof(JHandle) == 8 && offsetof(JHandle, body) == 0 && offsetof(JHandle, methods) == 4,
              "handles are {body, methods}");
static_assert(ARRAY_PIECE_HANDLE_OFFSET(1) == 32772, "piece 2's handle follows the piece count");
static_assert(ArrayTypeOfMethods((5u << 5) | T_CHAR) == T_CHAR && ((5u << 5) | T_CHAR) == 0xA5,
              "an array's methods word is (length << 5) | type");
static_assert(ArrayTypeOfMethods(T_CHAR | 0x18) == T_CHAR && ArrayTypeOfMethods(T_CLASS | 0x18) == T_CLASS &&
                  ArrayTypeOfMethods(T_LONG | 4) == T_LONG && ArrayTypeOfMethods(T_BYTE | 4) == T_BYTE,
              "marked codes of pieced arrays decode to their type");
static_assert(ArrayElementSize(T_CLASS) == 4 && ArrayElementSize(T_DOUBLE) == 8 &&
                  ArrayElementSize(T_BOOLEAN) == 1 && ArrayElementSize(T_SHORT) == 2,
              "element sizes");

// Null until java/lang/Class itself exists; AllocClassBlock gives class blocks made before then a
// methods word of 0.
ClassHandle *classJavaLangClass = nullptr;
// When nonzero, AllocObjectHandle collects before each allocation, so an object that nothing keeps
// alive is lost at once and not by chance.
uint16 collectionStress = 0;

namespace {

// All are -1 until SetVMObjectTypes replaces them together, so that call has to come before any
// object is allocated.
VMObjectTypes g_types = {-1, -1, -1, -1, -1};
// Class pools waiting to be freed, linked through their next fields. Read and changed only under
// the collector's lock.
ClassPool *g_waitingPools = nullptr;

constexpr uintn kOrdinary = 1;
constexpr uintn kAligned = 3;

struct Placement {
  intn type;
  uintn flags;
};

// The first entry of a method table is the handle of its class, not a method.
ClassBlock *classOfMethodTable(uint32 methods) {
  auto *table = reinterpret_cast<ClassHandle **>(methods);
  return unhand_class(table[0]);
}

Placement placementOf(uint32 methods, bool16 isClassBlock) {
  // Must come first: an early class block has a methods word of 0, which would be taken below for
  // a method table and read through a null pointer.
  if (isClassBlock) return {g_types.classBlock, kOrdinary};
  int32 type = ArrayTypeOfMethods(methods);
  if (type == 0) {
    ClassBlock *cb = classOfMethodTable(methods);
    // A class with a finalizer is placed as finalizable even if it is also flagged as a weak link.
    if (cb->finalizer != nullptr) return {g_types.finalizable, kAligned};
    if (cb->flags & CCF_WeakLink) return {g_types.weakLink, kAligned};
    return {g_types.ordinary, kAligned};
  }
  bool wide = type == T_LONG || type == T_DOUBLE;
  if (type == T_CLASS) return {g_types.ordinary, kOrdinary};
  // The directory of a pieced array holds handles to its other pieces, so even an array of numbers
  // needs a type whose references are followed. Only an unpieced primitive array can go under
  // noReference.
  if (IsPiecedMethods(methods)) return {g_types.ordinary, wide ? kAligned : kOrdinary};
  return {g_types.noReference, wide ? kAligned : kOrdinary};
}

uint32 markedType(int32 type) {
  // The mark must leave the type recoverable, hence two forms. T_CHAR, 5, becomes 0x1D; codes from
  // T_BYTE up have bit 2 clear, so setting it marks them, as T_LONG, 11, becomes 15.
  return static_cast<uint32>(type >= T_BYTE ? type | 4 : type | 0x18);
}

uint32 arrayMethods(int32 length, uint32 type) { return (static_cast<uint32>(length) << 5) | type; }

HArray **pieceSlot(HArray *directory, int32 p) {
  return reinterpret_cast<HArray **>(static_cast<char *>(directory->body) +
                                     ARRAY_PIECE_HANDLE_OFFSET(p));
}

// Pieces are ordinary arrays; those of a reference array carry the (null)
// element class slot every reference array has, so a reader of slot
// [length] stays inside the piece.
HArray *allocPieced(int32 type, int32 length, int32 bytes) {
  // The first piece lies inline in the directory and n slots follow the count. For 20000 ints,
  // 80000 bytes, n is 2: 32768 bytes inline, a full piece in slot 1 and the remaining 14464 bytes
  // in slot 2.
  int32 n = bytes / ARRAY_PIECE_BYTES;
  int32 extra = type == T_CLASS ? 4 : 0;
  HArray *dir = AllocObjectHandle(arrayMethods(length, markedType(type)),
                                  ARRAY_PIECE_BYTES + 4 + 4 * n + extra, 0);
  if (dir == nullptr) return nullptr;
  memcpy(static_cast<char *>(dir->body) + ARRAY_PIECE_COUNT_OFFSET, &n, 4);
  int32 size = ArrayElementSize(type);
  for (int32 p = 1; p < n; ++p) {
    // Each full piece is stored in its slot before the next allocation, which may collect, so the
    // directory already refers to it by then.
    HArray *piece = AllocObjectHandle(arrayMethods(ARRAY_PIECE_BYTES / size, static_cast<uint32>(type)),
                                      ARRAY_PIECE_BYTES + extra, 0);
    if (piece == nullptr) return nullptr;
    *pieceSlot(dir, p) = piece;
  }
  int32 rest = bytes % ARRAY_PIECE_BYTES;
  HArray *remainder = nullptr;
  // An exact multiple of the piece size leaves nothing over, and the last slot is then set to
  // null.
  if (rest > 0) {
    remainder = AllocObjectHandle(arrayMethods(rest / size, static_cast<uint32>(type)), rest + extra, 0);
    if (remainder == nullptr) return nullptr;
  }
  *pieceSlot(dir, n) = remainder;
  return dir;
}

}  // namespace

void SetVMObjectTypes(const VMObjectTypes *types) { g_types = *types; }

int32 sizearray(int32 type, int32 length) {
  int32 size = ArrayElementSize(type);
  // Returns -1 if the product would pass 31 bits. For 8-byte elements a length of 0x10000000 gives
  // a quotient of 7 and is refused, while 0x0FFFFFFF gives 8 and passes. The length test also
  // avoids dividing by zero.
  if (length > 0 && 0x7FFFFFFF / length < size) return -1;
  return size * length;
}

HObject *AllocObjectHandle(uint32 methods, int32 bodySize, bool16 isClassBlock) {
  Placement where = placementOf(methods, isClassBlock);
  uint32 round = where.flags == kAligned ? 7 : 3;
  // Rounds up to 4 or 8 bytes: a body of 9 takes 12 as ordinary and 16 as aligned.
  uint32 body = (static_cast<uint32>(bodySize) + round) & ~round;
  if (collectionStress != 0) PR_GC();
  auto *h = static_cast<HObject *>(PR_AllocMemory(body + 8, where.type, where.flags));
  // No exception is signalled here; a caller that needs one raises it, as makeFilledArray does.
  if (h == nullptr) return nullptr;
  h->methods = methods;
  h->body = h + 1;
  return h;
}

HObject *ObjectAlloc(ClassHandle *cb) {
  ClassBlock *c = unhand_class(cb);
  return AllocObjectHandle(reinterpret_cast<uint32>(c->methodtable), c->instance_size, 0);
}

HArray *ArrayAlloc(int32 type, int32 length) {
  // A bad length returns null just as lack of memory does, so callers cannot tell the two apart.
  // The limit matters because the length shares its word with five type bits.
  if (length < 0 || length > ARRAY_MAX_LENGTH) return nullptr;
  int32 bytes = sizearray(type, length);
  if (bytes < 0) return nullptr;
  if (bytes <= ARRAY_PIECE_BYTES)
    return AllocObjectHandle(arrayMethods(length, static_cast<uint32>(type)),
                             bytes + (type == T_CLASS ? 4 : 0), 0);
  return allocPieced(type, length, bytes);
}

// Does not check the index. In an array of 20000 ints, index 10000 is byte 40000, so it lies in
// piece 1 at offset 7232. Null comes back where the slot is empty, as for the index just past an
// array that fills its pieces exactly.
void *ArrayElementAddress(HArray *array, int32 index) {
  int32 size = ArrayElementSize(ArrayTypeOfMethods(array->methods));
  char *inline_part = static_cast<char *>(array->body);
  if (!IsPiecedMethods(array->methods)) return inline_part + index * size;
  uint32 offset = static_cast<uint32>(index) * static_cast<uint32>(size);
  int32 p = static_cast<int32>(offset / ARRAY_PIECE_BYTES);
  uint32 within = offset % ARRAY_PIECE_BYTES;
  if (p == 0) return inline_part + within;
  HArray *piece = *pieceSlot(array, p);
  return piece != nullptr ? static_cast<char *>(piece->body) + within : nullptr;
}

// Meaningful only for reference arrays, the ones allocated with four extra bytes for this slot:
// after the last element, or after the last piece handle if the array is pieced.
ClassHandle **ArrayElementClassSlot(HArray *array) {
  int32 length = ArrayLength(array);
  char *body = static_cast<char *>(array->body);
  if (!IsPiecedMethods(array->methods)) return reinterpret_cast<ClassHandle **>(body + 4 * length);
  int32 n;
  memcpy(&n, body + ARRAY_PIECE_COUNT_OFFSET, 4);
  return reinterpret_cast<ClassHandle **>(body + ARRAY_PIECE_HANDLE_OFFSET(n) + 4);
}

namespace {

// Copies in runs because pieces are not adjacent in memory: 20000 chars go as 16384 and then 3616.
// A null source leaves the new array as allocated, and a failed allocation, bad length included,
// is reported as OutOfMemoryError.
template <typename T>
HArray *makeFilledArray(int32 type, const T *from, int32 n) {
  HArray *a = ArrayAlloc(type, n);
  if (a == nullptr) {
    SignalError(nullptr, "java/lang/OutOfMemoryError", nullptr);
    return nullptr;
  }
  if (from != nullptr)
    for (int32 done = 0; done < n;) {  // one piece at a time
      int32 run = n - done;
      int32 inPiece = (ARRAY_PIECE_BYTES - (done * int32(sizeof(T))) % ARRAY_PIECE_BYTES) / int32(sizeof(T));
      if (run > inPiece) run = inPiece;
      memcpy(ArrayElementAddress(a, done), from + done, static_cast<size_t>(run) * sizeof(T));
      done += run;
    }
  return a;
}

}  // namespace

HArray *makeJavaByteArray(const char *bytes, int32 n) { return makeFilledArray(T_BYTE, bytes, n); }

HArray *makeJavaCharArray(const unicode *chars, int32 n) { return makeFilledArray(T_CHAR, chars, n); }

// Class memory.

struct LargeBlock {
  // This header sits in front of the bytes handed out, so callers get big + 1 while the block is
  // freed from big.
  LargeBlock *next;
};

ClassHandle *AllocClassBlock(void) {
  // Pools queued since the last class was made are released here, before more memory is taken.
  FreeClassArenas();
  uint32 methods = classJavaLangClass != nullptr
                       ? reinterpret_cast<uint32>(unhand_class(classJavaLangClass)->methodtable)
                       : 0;
  ClassHandle *h = AllocObjectHandle(methods, sizeof(ClassBlock), 1);
  if (h == nullptr) return nullptr;
  auto *pool = static_cast<ClassPool *>(rt_calloc(1, sizeof(ClassPool)));
  if (pool == nullptr) return nullptr;
  PR_InitArenaPool(&pool->arena, "class pool", 512, 4);
  unhand_class(h)->classpool = pool;
  return h;
}

void *classPoolAlloc(ClassBlock *cb, uint32 size) {
  ClassPool *pool = cb->classpool;
  void *p = nullptr;
  // Small requests share the arena; larger ones get a block of their own on the pool's list. Both
  // come back zeroed and live until the pool is released.
  if (size < PR_ARENA_MAX_REQUEST - 512) {
    p = PR_ARENA_ALLOCATE(&pool->arena, size);
    if (p != nullptr) memset(p, 0, size);
  } else if (size > UINT32_MAX - sizeof(LargeBlock)) {
    // Adding the header would wrap: 0xFFFFFFFE + 4 is 2, and a tiny block would pass for a huge
    // one.
    p = nullptr;
  } else if (auto *big = static_cast<LargeBlock *>(rt_malloc(sizeof(LargeBlock) + size))) {
    memset(big + 1, 0, size);
    big->next = pool->large;
    pool->large = big;
    p = big + 1;
  }
  if (p == nullptr) SignalError(nullptr, "java/lang/OutOfMemoryError", nullptr);
  return p;
}

// Only links the pool in; the freeing happens in a later FreeClassArenas. The pool's next field is
// overwritten, so a pool must not be queued twice.
void QueueClassPoolForRelease(ClassPool *pool) {
  PRMonitor *lock = PR_GetGCInfo()->lock;
  PR_EnterMonitor(lock);
  pool->next = g_waitingPools;
  g_waitingPools = pool;
  PR_ExitMonitor(lock);
}

namespace {

// Detaches a single pool under the lock, so that releasePool, which calls a hook and unloads
// libraries, runs without holding it.
ClassPool *takeWaitingPool() {
  PRMonitor *lock = PR_GetGCInfo()->lock;
  PR_EnterMonitor(lock);
  ClassPool *pool = g_waitingPools;
  if (pool != nullptr) g_waitingPools = pool->next;
  PR_ExitMonitor(lock);
  return pool;
}

// A static initializer's code lies outside the pool (it is freed once it
// has run), so a class unloaded before its initialization still holds it.
bool holdsInitializerCode(const MethodBlock &mb) {
  return mb.code != nullptr && mb.fb.name != nullptr && strcmp(mb.fb.name, "<clinit>") == 0;
}

void releasePool(ClassPool *pool) {
  // The hook runs while the pool is still whole, and the methods are walked before the arena goes,
  // so their names and code pointers can still be read.
  if (compilerHooks.classMemory != nullptr) compilerHooks.classMemory(pool);
  for (uint16 i = 0; i < pool->methods_count; ++i) {
    MethodBlock &mb = pool->methods[i];
    auto *library = static_cast<PRLibrary *>(mb.nativeLibrary);
    if (library != nullptr) PR_UnloadLibrary(library);
    if (holdsInitializerCode(mb)) rt_free(mb.code);
  }
  PR_FinishArenaPool(&pool->arena);
  while (LargeBlock *big = pool->large) {
    // The link is read before the block that contains it is freed.
    pool->large = big->next;
    rt_free(big);
  }
  rt_free(pool);
}

}  // namespace

void FreeClassArenas(void) {
  while (ClassPool *pool = takeWaitingPool()) releasePool(pool);
}
