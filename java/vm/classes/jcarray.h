/*
 * jcarray.h: the natives of java.lang.reflect.Array: length, element
 * reads and writes with Java's widening conversions (those of
 * classes/jcreflect.h), and arrays made by component class.
 *
 * Every getter and setter checks, in this order: a null array
 * (NullPointerException), an object that is no array
 * (IllegalArgumentException "argument is not an array"), the index
 * (ArrayIndexOutOfBoundsException), then the element type; a value that
 * does not widen to the element type (or an element that does not widen
 * to the wanted type) is "array element type mismatch", and then nothing
 * is stored.  Elements are reached through the piece directory of a large
 * array.  A multi-dimensional array's class name is built in 260 bytes; a
 * name that does not fit is refused with NoClassDefFoundError, never cut.
 * Every failure returns 0, 0.0 or null with the exception pending.
 */
#ifndef BEANVM16_JCARRAY_H
#define BEANVM16_JCARRAY_H

#include "beanvm16/jvtypes.h"

PR_BEGIN_EXTERN_C

PR_PUBLIC_API(int32) java_lang_reflect_Array_getLength(void *unused, HObject *array);
PR_PUBLIC_API(HObject *) java_lang_reflect_Array_get(void *unused, HObject *array, int32 index);
PR_PUBLIC_API(int32) java_lang_reflect_Array_getBoolean(void *unused, HObject *array, int32 index);
PR_PUBLIC_API(int32) java_lang_reflect_Array_getByte(void *unused, HObject *array, int32 index);
PR_PUBLIC_API(int32) java_lang_reflect_Array_getChar(void *unused, HObject *array, int32 index);
PR_PUBLIC_API(int32) java_lang_reflect_Array_getShort(void *unused, HObject *array, int32 index);
PR_PUBLIC_API(int32) java_lang_reflect_Array_getInt(void *unused, HObject *array, int32 index);
PR_PUBLIC_API(int64) java_lang_reflect_Array_getLong(void *unused, HObject *array, int32 index);
PR_PUBLIC_API(float) java_lang_reflect_Array_getFloat(void *unused, HObject *array, int32 index);
PR_PUBLIC_API(double) java_lang_reflect_Array_getDouble(void *unused, HObject *array, int32 index);
PR_PUBLIC_API(void) java_lang_reflect_Array_set(void *unused, HObject *array, int32 index, HObject *value);
PR_PUBLIC_API(void) java_lang_reflect_Array_setBoolean(void *unused, HObject *array, int32 index, int32 value);
PR_PUBLIC_API(void) java_lang_reflect_Array_setByte(void *unused, HObject *array, int32 index, int32 value);
PR_PUBLIC_API(void) java_lang_reflect_Array_setChar(void *unused, HObject *array, int32 index, int32 value);
PR_PUBLIC_API(void) java_lang_reflect_Array_setShort(void *unused, HObject *array, int32 index, int32 value);
PR_PUBLIC_API(void) java_lang_reflect_Array_setInt(void *unused, HObject *array, int32 index, int32 value);
PR_PUBLIC_API(void) java_lang_reflect_Array_setLong(void *unused, HObject *array, int32 index, int64 value);
PR_PUBLIC_API(void) java_lang_reflect_Array_setFloat(void *unused, HObject *array, int32 index, float value);
PR_PUBLIC_API(void) java_lang_reflect_Array_setDouble(void *unused, HObject *array, int32 index, double value);
PR_PUBLIC_API(HArray *) java_lang_reflect_Array_newArray(void *unused, ClassHandle *component, int32 length);
PR_PUBLIC_API(HArray *) java_lang_reflect_Array_multiNewArray(void *unused, ClassHandle *component,
                                                             HArray *dimensions);

PR_END_EXTERN_C

#endif
