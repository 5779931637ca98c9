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

/* The type codes, ArrayLength, the methods word's type code and piece mark,
 * the element access and the element class slot: beanvm16/jvobject.h. */
#define ARRAY_MAX_LENGTH ((1L << 27) - 1)
/* Body offsets of a piece directory. */
#define ARRAY_PIECE_COUNT_OFFSET 32768
#define ARRAY_PIECE_HANDLE_OFFSET(p) (32768 + 4 * (p)) /* p = 1 .. n */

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
