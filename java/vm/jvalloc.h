/*
 * jvalloc.h: objects, arrays and class bodies in the collected heap.
 *
 * Every block starts with its handle; the body follows at handle + 8.  The
 * methods word of an object is its class's method table (32-byte aligned,
 * first word the class handle); of an array (length << 5) | type code, the
 * length below 2^27.  An array whose elements take more than 32,768 bytes
 * is a piece directory: the first 32,768 bytes inline, the piece count n,
 * the handles of pieces 2..n (each an ordinary array of 32,768 bytes), the
 * remainder piece (or null), and for reference arrays the element class
 * slot; its type code is marked so readers know.  Read and write elements
 * only through ArrayElementAddress.
 */
#ifndef BEANVM16_JVALLOC_H
#define BEANVM16_JVALLOC_H

#include "basert16/prlink.h"
#include "beanvm16/jvobject.h"
#include "beanvm16/jvtypes.h"

PR_BEGIN_EXTERN_C

/* The type codes, ArrayLength and the element access: beanvm16/jvobject.h. */
#define ARRAY_MAX_LENGTH ((1L << 27) - 1)
/* Body offsets of a piece directory. */
#define ARRAY_PIECE_COUNT_OFFSET 32768
#define ARRAY_PIECE_HANDLE_OFFSET(p) (32768 + 4 * (p)) /* p = 1 .. n */

/* The type code of a methods word's low five bits (marked codes decoded);
 * 0 for an object. */
static inline constexpr int32 ArrayTypeOfMethods(uint32 methods) {
  uint32 b = methods & 0x1F;
  if ((b & 0x18) == 0x18) return static_cast<int32>(b & 7);
  if ((b & 0x1C) == 0x0C) return static_cast<int32>(b & 0x1B);
  return static_cast<int32>(b);
}
static inline constexpr bool IsPiecedMethods(uint32 methods) {
  uint32 b = methods & 0x1F;
  return (b & 0x18) == 0x18 || (b & 0x1C) == 0x0C;
}
static inline constexpr int32 ArrayElementSize(int32 type) { return type == T_CLASS ? 4 : 1 << (type & 3); }

/* The five collector types of VM objects, registered with the collector
 * by the collector's VM side before anything is allocated. */
typedef struct VMObjectTypes {
  intn classBlock, finalizable, weakLink, ordinary, noReference;
} VMObjectTypes;
PR_PUBLIC_API(void) SetVMObjectTypes(const VMObjectTypes *types);
/* Non-zero: every object, array and class body allocation runs a full
 * collection first (the stress switch of jvgc.h). */
PR_PUBLIC_DATA(uint16) collectionStress;

/* The class of java/lang/Class once known (its method table becomes the
 * methods word of class bodies), else null. */
PR_PUBLIC_DATA(ClassHandle *) classJavaLangClass;

PR_PUBLIC_API(int32) sizearray(int32 type, int32 length);
PR_PUBLIC_API(HObject *) AllocObjectHandle(uint32 methods, int32 bodySize, bool16 isClassBlock);
PR_PUBLIC_API(HObject *) ObjectAlloc(ClassHandle *cb);
/* The element class slot of a reference array. */
PR_PUBLIC_API(ClassHandle **) ArrayElementClassSlot(HArray *array);
/* A new char array filled from `chars` (zeroed for null); OutOfMemoryError
 * and null when memory runs out. */
PR_PUBLIC_API(HArray *) makeJavaCharArray(const unicode *chars, int32 n);

/* Per-class memory: an arena ("class pool", 512, 4), the methods kept for
 * the release, and the link of pools that wait to be freed.  Blocks too big
 * for an arena are chained on `large` and freed with the pool. */
struct ClassPool {
  PRArenaPool arena;
  MethodBlock *methods;
  uint16 methods_count;
  ClassPool *next;
  struct LargeBlock *large;
};

PR_PUBLIC_API(ClassHandle *) AllocClassBlock(void);
/* Zero-filled class memory; OutOfMemoryError and null when it runs out. */
PR_PUBLIC_API(void *) classPoolAlloc(ClassBlock *cb, uint32 size);
/* The collector's class-block release puts a pool here... */
PR_PUBLIC_API(void) QueueClassPoolForRelease(ClassPool *pool);
/* ...and this frees every waiting pool (also run by AllocClassBlock). */
PR_PUBLIC_API(void) FreeClassArenas(void);

PR_END_EXTERN_C

#endif
