/*
 * jvobject.h: what native code outside the VM may know of objects, arrays
 * and classes: array type codes and elements, the method table an
 * object's methods word points at, name-and-type identifiers, class lookup
 * and the instance test.
 *
 * An array whose elements take more than ARRAY_PIECE_BYTES bytes lies in
 * pieces of that size: read and write elements only through
 * ArrayElementAddress (or copy them out with CopyFromPiecedArray), and
 * never let one access cross a piece boundary.  An object's methods word
 * is the address of its class's MethodTable; an array's is its length and
 * type code (ArrayLength).
 */
#ifndef BEANVM16_JVOBJECT_H
#define BEANVM16_JVOBJECT_H

#include "beanvm16/jvtypes.h"

PR_BEGIN_EXTERN_C

/* Array type codes. */
enum {
  T_CLASS = 2,
  T_BOOLEAN = 4,
  T_CHAR = 5,
  T_FLOAT = 6,
  T_DOUBLE = 7,
  T_BYTE = 8,
  T_SHORT = 9,
  T_INT = 10,
  T_LONG = 11
};

#define ARRAY_PIECE_BYTES 32768

static inline int32 ArrayLength(const HArray *a) { return static_cast<int32>(a->methods >> 5); }
/* The type code of a methods word's low five bits (the piece mark
 * decoded); 0 for an object. */
static inline constexpr int32 ArrayTypeOfMethods(uint32 methods) {
  uint32 b = methods & 0x1F;
  if ((b & 0x18) == 0x18) return static_cast<int32>(b & 7);
  if ((b & 0x1C) == 0x0C) return static_cast<int32>(b & 0x1B);
  return static_cast<int32>(b);
}
/* Whether the methods word is of an array stored in pieces. */
static inline constexpr bool IsPiecedMethods(uint32 methods) {
  uint32 b = methods & 0x1F;
  return (b & 0x18) == 0x18 || (b & 0x1C) == 0x0C;
}

/* Null for a negative length, a length of 2^27 or more, or no memory. */
PR_PUBLIC_API(HArray *) ArrayAlloc(int32 type, int32 length);
/* The address of element i of any array, pieced or not; null when its
 * piece is missing. */
PR_PUBLIC_API(void *) ArrayElementAddress(HArray *array, int32 index);
/* A new byte array filled from `bytes` (zeroed for null); OutOfMemoryError
 * and null when memory runs out. */
PR_PUBLIC_API(HArray *) makeJavaByteArray(const char *bytes, int32 n);
/* Copies elements [first, first + count) of an array (pieced or not) of
 * `size`-byte elements into one contiguous block. */
PR_PUBLIC_API(void) CopyFromPiecedArray(void *destination, HArray *array, int32 first, int32 count,
                                        int32 size);
/* The element class slot of a reference array (behind its last element,
 * or behind the piece directory). */
PR_PUBLIC_API(ClassHandle **) ArrayElementClassSlot(HArray *array);

/* The method table: 32-byte aligned so that the low five bits of its
 * address are free for the methods word of an object handle.  methods[0]
 * is never assigned. */
typedef struct MethodTable {
  ClassHandle *classdescriptor;
  MethodBlock *methods[1];
} MethodTable;

/* The name-and-type identifier of a member (its ID): (signature << 16) |
 * name, both from the global name-and-type pool. */
PR_PUBLIC_API(uint32) NameAndTypeToHash(const char *name, const char *signature,
                                        ClassHandle *cb);

/* A class by internal name, on behalf of the class of the method running
 * in `ee`. */
PR_PUBLIC_API(ClassHandle *) FindClass(ExecEnv *ee, const char *name, bool16 resolve);
/* A class by internal name on behalf of `from` (through its loader; null:
 * the system classes), linked and on request resolved; null when not
 * found, with a loader's exception left pending. */
PR_PUBLIC_API(ClassHandle *) FindClassFromClass(ExecEnv *ee, const char *name, bool16 resolve,
                                                ClassHandle *from);
/* The class of that name and loader already loaded, or null. */
PR_PUBLIC_API(ClassHandle *) FindLoadedClass(const char *name, HObject *loader);
/* Marks the class so that class collection never unloads it. */
PR_PUBLIC_API(void) MakeClassSticky(ClassHandle *cb);
/* null is an instance of every class. */
PR_PUBLIC_API(bool16) is_instance_of(JHandle *h, ClassHandle *cb, ExecEnv *ee);

PR_END_EXTERN_C

#endif
