/*
 * jcclass.h: the natives of java.lang.Class that describe a class and
 * find one by name.
 *
 * The receiver is the class handle; a null receiver raises
 * NullPointerException.  Names come in dotted ("java.lang.String") and
 * leave dotted; a name longer than the 255 bytes a class name may have is
 * refused as a name that names nothing, never cut and looked up.  A
 * class's modifiers leave out ACC_SUPER, which only tells how
 * invokespecial selects.  getName makes the class's String once and keeps
 * it in the class block (two threads may both make one; either is kept).
 * IsAssignableClass is the one rule of assignment between classes that
 * Class.isAssignableFrom, reflection and JNI share: checkcast's, so an
 * array goes to an array of fewer dimensions exactly when that array's
 * element class is Object, Cloneable or Serializable, whatever the
 * elements are.
 */
#ifndef BEANVM16_JCCLASS_H
#define BEANVM16_JCCLASS_H

#include "beanvm16/jvstring.h"
#include "beanvm16/jvtypes.h"

PR_BEGIN_EXTERN_C

PR_PUBLIC_API(ClassHandle *) java_lang_Class_forName(void *unused, Hjava_lang_String *name);
PR_PUBLIC_API(HObject *) java_lang_Class_newInstance(ClassHandle *self);
PR_PUBLIC_API(int32) java_lang_Class_isInstance(ClassHandle *self, HObject *object);
PR_PUBLIC_API(int32) java_lang_Class_isAssignableFrom(ClassHandle *self, ClassHandle *other);
PR_PUBLIC_API(int32) java_lang_Class_isInterface(ClassHandle *self);
PR_PUBLIC_API(int32) java_lang_Class_isArray(ClassHandle *self);
PR_PUBLIC_API(int32) java_lang_Class_isPrimitive(ClassHandle *self);
PR_PUBLIC_API(Hjava_lang_String *) java_lang_Class_getName(ClassHandle *self);
PR_PUBLIC_API(HObject *) java_lang_Class_getClassLoader(ClassHandle *self);
PR_PUBLIC_API(ClassHandle *) java_lang_Class_getSuperclass(ClassHandle *self);
PR_PUBLIC_API(HArray *) java_lang_Class_getInterfaces(ClassHandle *self);
PR_PUBLIC_API(ClassHandle *) java_lang_Class_getComponentType(ClassHandle *self);
PR_PUBLIC_API(int32) java_lang_Class_getModifiers(ClassHandle *self);
PR_PUBLIC_API(HArray *) java_lang_Class_getSigners(ClassHandle *self);
PR_PUBLIC_API(void) java_lang_Class_setSigners(ClassHandle *self, HArray *signers);
PR_PUBLIC_API(ClassHandle *) java_lang_Class_getPrimitiveClass(void *unused, Hjava_lang_String *name);

/* Reflection (classes/jcreflect.h does the work; which: 0 public, 1
 * declared).  A member name too long for a name is no member's. */
PR_PUBLIC_API(HArray *) java_lang_Class_getFields0(ClassHandle *self, int32 which);
PR_PUBLIC_API(HArray *) java_lang_Class_getMethods0(ClassHandle *self, int32 which);
PR_PUBLIC_API(HArray *) java_lang_Class_getConstructors0(ClassHandle *self, int32 which);
PR_PUBLIC_API(HObject *) java_lang_Class_getField0(ClassHandle *self, Hjava_lang_String *name, int32 which);
PR_PUBLIC_API(HObject *) java_lang_Class_getMethod0(ClassHandle *self, Hjava_lang_String *name, HArray *types,
                                                    int32 which);
PR_PUBLIC_API(HObject *) java_lang_Class_getConstructor0(ClassHandle *self, HArray *types, int32 which);

/* Whether a value of class `from` may be stored where `to` is expected. */
PR_PUBLIC_API(bool16) IsAssignableClass(ClassHandle *from, ClassHandle *to, ExecEnv *ee);

PR_END_EXTERN_C

#endif
