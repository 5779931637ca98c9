/*
 * jcobject.h: the natives of java.lang.Object and the array and identity
 * natives of java.lang.System, and the element copy they share.
 *
 * An identity hash is the handle's address shifted right by 3, so it is
 * the same for an object's life (handles never move).  clone copies an
 * array element by element, piece by piece when it is laid out in pieces,
 * and an object's body byte for byte without running a constructor.
 * arraycopy checks its arguments before it stores anything; a reference
 * copy whose elements need a store check stops at the first element that
 * fails it, with the elements before it copied.  Copies run in pieces that
 * never cross a piece boundary of either array, and a copy towards higher
 * positions within one array runs from the end, so every element is read
 * before it is overwritten.
 */
#ifndef BEANVM16_JCOBJECT_H
#define BEANVM16_JCOBJECT_H

#include "beanvm16/jvobject.h"
#include "beanvm16/jvtypes.h"

PR_BEGIN_EXTERN_C

PR_PUBLIC_API(ClassHandle *) java_lang_Object_getClass(HObject *self);
PR_PUBLIC_API(int32) java_lang_Object_hashCode(HObject *self);
PR_PUBLIC_API(HObject *) java_lang_Object_clone(HObject *self);
PR_PUBLIC_API(void) java_lang_Object_notify(HObject *self);
PR_PUBLIC_API(void) java_lang_Object_notifyAll(HObject *self);
PR_PUBLIC_API(void) java_lang_Object_wait(HObject *self, int64 millis);

PR_PUBLIC_API(int64) java_lang_System_currentTimeMillis(void *unused);
PR_PUBLIC_API(void) java_lang_System_arraycopy(void *unused, HArray *source, int32 sourcePos,
                                               HArray *destination, int32 destinationPos,
                                               int32 count);
PR_PUBLIC_API(int32) java_lang_System_identityHashCode(void *unused, HObject *object);

/* Copies `count` elements of `size` bytes between two arrays of the same
 * type (pieced or not), overlap-safe within one array; the positions are
 * already checked. */
PR_PUBLIC_API(void) CopyArrayElements(HArray *source, int32 sourcePos, HArray *destination,
                                      int32 destinationPos, int32 count, int32 size);

/* CopyFromPiecedArray: beanvm16/jvobject.h. */

/* Copies `count` elements of `size` bytes from one contiguous block into
 * elements [first, first + count) of an array (pieced or not); the range
 * is already checked. */
PR_PUBLIC_API(void) CopyToPiecedArray(HArray *array, int32 first, const void *source, int32 count,
                                      int32 size);

/* Fills an array (pieced or not) from the start with `bytes` bytes of
 * one contiguous block: 0, or -1 (nothing copied) when the array's
 * elements cannot hold that many. */
PR_PUBLIC_API(int32) CopyHugeMemory(HArray *array, const void *source, int32 bytes);

PR_END_EXTERN_C

#endif
