/*
 * jcserial.h: the natives behind object serialization: reading and
 * writing an object's fields in the order the stream's Java code gives,
 * calling a class's private readObject / writeObject, making objects and
 * arrays for the input stream, and describing a class's fields, methods,
 * access and serialVersionUID.
 *
 * A field sequence is an int array of pairs: the type letter in the low
 * byte of the first, the index in the class's own field array in the
 * second (negative on input: the value is read and dropped).  A letter
 * must be the first letter of the field's signature and the field must
 * not be static, else InvalidClassException: a native never stores two
 * words into a one-word field nor takes a number for a reference.  A
 * sequence stops at the first pair that raises.  allocateNewObject runs
 * only the public no-argument constructor of the class itself or of one of
 * its superclasses.  Class names and name-and-signature texts that do not
 * fit 1,024 bytes are refused, never cut.  Failures raise by class name
 * and answer null, 0 or false; fields done before a failure keep their
 * values.
 */
#ifndef BEANVM16_JCSERIAL_H
#define BEANVM16_JCSERIAL_H

#include "beanvm16/jvstring.h"
#include "beanvm16/jvtypes.h"

PR_BEGIN_EXTERN_C

/* The class's private, non-static readObject (reader true) or writeObject
 * method, searched from the last method to the first, or null. */
PR_PUBLIC_API(MethodBlock *) FindSerialMethod(ClassHandle *cb, bool16 reader);

PR_PUBLIC_API(ClassHandle *) java_io_ObjectInputStream_loadClass0(HObject *self, ClassHandle *from,
                                                                  Hjava_lang_String *name);
PR_PUBLIC_API(void) java_io_ObjectInputStream_inputClassFields(HObject *self, HObject *object, ClassHandle *cb,
                                                               HArray *sequence);
PR_PUBLIC_API(HObject *) java_io_ObjectInputStream_allocateNewObject(void *unused, ClassHandle *cb,
                                                                     ClassHandle *constructorClass);
PR_PUBLIC_API(HArray *) java_io_ObjectInputStream_allocateNewArray(void *unused, ClassHandle *arrayClass,
                                                                   int32 length);
PR_PUBLIC_API(int32) java_io_ObjectInputStream_invokeObjectReader(HObject *self, HObject *object, ClassHandle *cb);
PR_PUBLIC_API(void) java_io_ObjectOutputStream_outputClassFields(HObject *self, HObject *object, ClassHandle *cb,
                                                                 HArray *sequence);
PR_PUBLIC_API(int32) java_io_ObjectOutputStream_invokeObjectWriter(HObject *self, HObject *object,
                                                                   ClassHandle *cb);

PR_PUBLIC_API(int32) java_io_ObjectStreamClass_getClassAccess(void *unused, ClassHandle *cb);
PR_PUBLIC_API(HArray *) java_io_ObjectStreamClass_getMethodSignatures(void *unused, ClassHandle *cb);
PR_PUBLIC_API(int32) java_io_ObjectStreamClass_getMethodAccess(void *unused, ClassHandle *cb,
                                                               Hjava_lang_String *text);
PR_PUBLIC_API(HArray *) java_io_ObjectStreamClass_getFieldSignatures(void *unused, ClassHandle *cb);
PR_PUBLIC_API(int32) java_io_ObjectStreamClass_getFieldAccess(void *unused, ClassHandle *cb,
                                                              Hjava_lang_String *text);
PR_PUBLIC_API(HArray *) java_io_ObjectStreamClass_getFields0(HObject *self, ClassHandle *cb);
PR_PUBLIC_API(int64) java_io_ObjectStreamClass_getSerialVersionUID(void *unused, ClassHandle *cb);
PR_PUBLIC_API(int32) java_io_ObjectStreamClass_hasWriteObject(void *unused, ClassHandle *cb);

PR_END_EXTERN_C

#endif
