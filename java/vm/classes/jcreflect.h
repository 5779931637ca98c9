/*
 * jcreflect.h: reflection: the natives of java.lang.reflect.Field, Method
 * and Constructor, the member workers behind Class's reflection natives,
 * and the value conversions between primitive values and the objects of
 * the wrapper classes that every reflective access shares.
 *
 * Values cross as JavaValue words with a type code (the array element
 * codes of jvalloc.h, 17 for void): a boolean, char, byte or short is held
 * already widened in its 32-bit word (char and boolean zero-extended, byte
 * and short sign-extended), a long or double in both words.  A wrapper
 * class (Boolean, Byte, Character, Short, Integer, Long, Float, Double,
 * Void) carries the code of what it wraps in its class block's type code,
 * set on the first boxing or unboxing; its first body field holds the
 * value.  Widening follows Java's: the same type always passes, a narrower
 * integral type or a char goes to a wider numeric type, a long reaches
 * float and double through its exact magnitude and a single rounding.
 *
 * A Field, Method or Constructor object names its member by declaring
 * class and slot (the index in that class's field or method array); a
 * slot out of range names nothing.  Member arrays list their sources in
 * the reverse of the order the lookups walk them, so that the first
 * member a lookup meets is the last of the array that has its name.
 * Every function returns null, 0 or nothing with a Java exception pending
 * on failure; no partial array is returned.
 */
#ifndef BEANVM16_JCREFLECT_H
#define BEANVM16_JCREFLECT_H

#include "beanvm16/jvstring.h"
#include "beanvm16/jvtypes.h"
#include "classes/jcshared.h"

PR_BEGIN_EXTERN_C

/* T_VOID and JavaValue, a primitive value in one or two words:
 * classes/jcshared.h. */

/* The result of UnwrapPrimitive when the object is no wrapper. */
enum { UNWRAP_FAILED = 1 };

/* Member sets the Class natives ask for. */
enum { MEMBER_PUBLIC = 0, MEMBER_DECLARED = 1 };

/* Gives the nine wrapper classes the type codes of what they wrap. */
PR_PUBLIC_API(void) InitWrapperClassCodes(void);
/* A new wrapper object of the value; null for void (code 17), and null
 * with OutOfMemoryError pending when none could be made. */
PR_PUBLIC_API(HObject *) WrapPrimitive(JavaValue value, int32 typeCode);
/* The wrapped type code (4 to 11) with the value in *value; UNWRAP_FAILED
 * with NullPointerException (null) or IllegalArgumentException "unwrapping
 * conversion failed" (no wrapper) pending. */
PR_PUBLIC_API(int32) UnwrapPrimitive(HObject *object, JavaValue *value);
/* The value converted from one type code to another in *out; false (and
 * nothing raised: callers name their own mismatch) when Java has no such
 * widening. */
PR_PUBLIC_API(bool16) WidenPrimitive(JavaValue value, int32 from, int32 to, JavaValue *out);
/* Marks a constant-pool entry as holding its final value. */
PR_PUBLIC_API(void) SetConstantResolved(uint8 *tags, int32 index);

/* The class of the first type of a signature, through the loader of
 * `from`; *next (when given) receives the position after that type.  Null
 * with NoClassDefFoundError (the signature as message), or InternalError
 * "signature overflow" for a name of 260 characters or more. */
PR_PUBLIC_API(ClassHandle *) SignatureToClass(const char *signature, ClassHandle *from, const char **next);

/* The workers of Class.getFields0 ... getConstructor0 (which: 0 public
 * members, inherited ones included; 1 those the class declares). */
PR_PUBLIC_API(HArray *) GetClassFields(ClassHandle *cb, int32 which);
PR_PUBLIC_API(HObject *) GetClassField(ClassHandle *cb, const char *name, int32 which);
PR_PUBLIC_API(HArray *) GetClassMethods(ClassHandle *cb, int32 which);
PR_PUBLIC_API(HObject *) GetClassMethod(ClassHandle *cb, const char *name, HArray *types, int32 which);
PR_PUBLIC_API(HArray *) GetClassConstructors(ClassHandle *cb, int32 which);
PR_PUBLIC_API(HObject *) GetClassConstructor(ClassHandle *cb, HArray *types, int32 which);

/* A new Method object for the method block; null with the exception
 * pending. */
PR_PUBLIC_API(HObject *) ReflectedMethodOf(MethodBlock *mb);

/* Calls `mb` (already chosen for the receiver) with the arguments
 * converted to its parameter types; the result wrapped by the return
 * type (null for void).  An exception the method throws is raised as
 * InvocationTargetException carrying it. */
PR_PUBLIC_API(HObject *) InvokeReflectedMethod(ExecEnv *ee, HObject *obj, MethodBlock *mb, int32 count,
                                               HArray *parameterTypes, HArray *args,
                                               ClassHandle *returnType, bool16 isStatic);

PR_PUBLIC_API(int32) java_lang_reflect_Field_getModifiers(HObject *self);
PR_PUBLIC_API(HObject *) java_lang_reflect_Field_get(HObject *self, HObject *obj);
PR_PUBLIC_API(int32) java_lang_reflect_Field_getBoolean(HObject *self, HObject *obj);
PR_PUBLIC_API(int32) java_lang_reflect_Field_getByte(HObject *self, HObject *obj);
PR_PUBLIC_API(int32) java_lang_reflect_Field_getChar(HObject *self, HObject *obj);
PR_PUBLIC_API(int32) java_lang_reflect_Field_getShort(HObject *self, HObject *obj);
PR_PUBLIC_API(int32) java_lang_reflect_Field_getInt(HObject *self, HObject *obj);
PR_PUBLIC_API(int64) java_lang_reflect_Field_getLong(HObject *self, HObject *obj);
PR_PUBLIC_API(float) java_lang_reflect_Field_getFloat(HObject *self, HObject *obj);
PR_PUBLIC_API(double) java_lang_reflect_Field_getDouble(HObject *self, HObject *obj);
PR_PUBLIC_API(void) java_lang_reflect_Field_set(HObject *self, HObject *obj, HObject *value);
PR_PUBLIC_API(void) java_lang_reflect_Field_setBoolean(HObject *self, HObject *obj, int32 value);
PR_PUBLIC_API(void) java_lang_reflect_Field_setByte(HObject *self, HObject *obj, int32 value);
PR_PUBLIC_API(void) java_lang_reflect_Field_setChar(HObject *self, HObject *obj, int32 value);
PR_PUBLIC_API(void) java_lang_reflect_Field_setShort(HObject *self, HObject *obj, int32 value);
PR_PUBLIC_API(void) java_lang_reflect_Field_setInt(HObject *self, HObject *obj, int32 value);
PR_PUBLIC_API(void) java_lang_reflect_Field_setLong(HObject *self, HObject *obj, int64 value);
PR_PUBLIC_API(void) java_lang_reflect_Field_setFloat(HObject *self, HObject *obj, float value);
PR_PUBLIC_API(void) java_lang_reflect_Field_setDouble(HObject *self, HObject *obj, double value);

PR_PUBLIC_API(int32) java_lang_reflect_Method_getModifiers(HObject *self);
PR_PUBLIC_API(HObject *) java_lang_reflect_Method_invoke(HObject *self, HObject *obj, HArray *args);
PR_PUBLIC_API(int32) java_lang_reflect_Constructor_getModifiers(HObject *self);
PR_PUBLIC_API(HObject *) java_lang_reflect_Constructor_newInstance(HObject *self, HArray *args);

PR_END_EXTERN_C

#endif
