// jvjniclass.cpp: the JNI operations on classes, exceptions and objects:
// defining and finding classes, the class hierarchy tests, throwing and
// inspecting the pending exception, allocating an instance without a
// constructor, the class of an object and the instance test.
//
// Class arguments are decoded (a null or non-class reference is a panic);
// every object returned is a new local reference.  A null throwable or a
// null object where an object is needed raises NullPointerException.

#include <cstring>
#include <string>

#include "jvalloc.h"
#include "sys/jvbinclass.h"
#include "beanvm16/jvcallin.h"
#include "beanvm16/jvexcept.h"
#include "link/jvfind.h"
#include "interp/jvinterp.h"
#include "link/jvlink.h"
#include "beanvm16/jvsys.h"
#include "jni/jvjni.h"

namespace {

using jni::EnvOf;

// A class of the loader already in the loaded-class table under `name`.
bool definedBefore(const char *name, HObject *loader) {
  // The loader is part of the key, so the same name under two loaders is no duplicate; a null
  // loader matches only entries whose loader is null. Entries that have no name yet are passed
  // over before strcmp.
  for (int32 i = 0; i < nbinclasses; ++i) {
    ClassBlock *cb = unhand_class(binclasses[i]);
    if (cb->loader == loader && cb->name != nullptr && std::strcmp(cb->name, name) == 0) return true;
  }
  return false;
}

// Parses and enters the class under "Class loading lock": false with the
// error pending.
bool defineUnderLock(ExecEnv *ee, ClassHandle *cb, const char *name, HObject *loader, const jbyte *buf,
                     jsize len) {
  // binClassLock covers only the scan of the table. The class loading lock, which jni_DefineClass
  // took before, stays held through the parse, so two calls of jni_DefineClass for one name and
  // loader cannot both pass the check. A null name skips the check.
  sysMonitorEnter(binClassLock);
  if (name != nullptr && definedBefore(name, loader)) {
    sysMonitorExit(binClassLock);
    SignalError(ee, "java/lang/ClassFormatError", "Duplicate name");
    return false;
  }
  sysMonitorExit(binClassLock);
  const char *message = nullptr;
  const auto *first = reinterpret_cast<const uint8 *>(buf);
  // The parser takes a start and an end pointer; a negative length counts as 0, so the end never
  // lies before the start.
  if (!DefineClassFromBytes(first, first + (len > 0 ? len : 0), cb, loader, name, &message, nullptr, nullptr)) {
    // An exception raised during the parse is kept; the general ClassFormatError stands in only
    // when none is pending.
    if (!exceptionOccurred(ee)) SignalError(ee, "java/lang/ClassFormatError", nullptr);
    return false;
  }
  return true;
}

// T_LONG has no case of its own and falls to the default, so the caller must handle T_CLASS first,
// as arrayClassOf does.
char signatureLetter(int32 type) {
  switch (type) {
    case T_BOOLEAN: return 'Z';
    case T_CHAR: return 'C';
    case T_FLOAT: return 'F';
    case T_DOUBLE: return 'D';
    case T_BYTE: return 'B';
    case T_SHORT: return 'S';
    case T_INT: return 'I';
    default: return 'J';
  }
}

// The class of an array: "[" and its element type's signature.
ClassHandle *arrayClassOf(ExecEnv *ee, HObject *array) {
  const int32 type = ArrayTypeOfMethods(array->methods);
  std::string name = "[";
  ClassHandle *from = nullptr;
  if (type == T_CLASS) {
    from = *ArrayElementClassSlot(reinterpret_cast<HArray *>(array));
    const char *element = unhand_class(from)->name;
    // An element class that is itself an array already has a signature as its name: "[I" gives
    // "[[I", while java/lang/String gives "[Ljava/lang/String;".
    name += element[0] == '[' ? std::string(element) : "L" + std::string(element) + ";";
  } else {
    name += signatureLetter(type);
  }
  // For an object array the lookup is made on behalf of the element class; for a primitive array
  // `from` is null, the same as in jni_FindClass.
  return FindClassFromClass(ee, name.c_str(), PR_TRUE, from);
}

}  // namespace

extern "C" {

jclass jni_DefineClass(JNIEnv *env, const char *name, jobject loader, const jbyte *buf, jsize len) {
  ExecEnv *ee = EnvOf(env);
  HObject *loaderHandle = jni::DeRef(env, loader);
  ClassHandle *cb = AllocClassBlock();
  if (cb == nullptr) {
    SignalError(ee, "java/lang/OutOfMemoryError", nullptr);
    return 0;
  }
  // The loader is stored before the class can be entered in the table, because definedBefore
  // compares this field.
  unhand_class(cb)->loader = loaderHandle;
  sysMonitorEnter(classLoadingLock);
  const bool defined = defineUnderLock(ee, cb, name, loaderHandle, buf, len);
  sysMonitorExit(classLoadingLock);
  if (!defined) return 0;
  const char *message = nullptr;
  // Linking starts after the class loading lock is released, and only for a class that parsed.
  if (const char *error = LinkClass(cb, &message); error != nullptr) {
    SignalError(ee, error, message);
    return 0;
  }
  return jni::NewLocal(env, cb);
}

jclass jni_FindClass(JNIEnv *env, const char *name) {
  return jni::NewLocal(env, FindClassFromClass(EnvOf(env), name, PR_TRUE, nullptr));
}

jclass jni_GetSuperclass(JNIEnv *env, jclass clazz) {
  ClassHandle *cb = jni::DecodeClass(env, clazz);
  if (cb == nullptr) return 0;
  const ClassBlock *c = unhand_class(cb);
  // Interfaces and primitive classes answer 0 with no exception raised, whatever their superclass
  // field holds.
  if ((c->flags & CCF_IsPrimitive) != 0 || (c->access & ACC_INTERFACE) != 0) return 0;
  return jni::NewLocal(env, c->superclass);
}

jboolean jni_IsAssignableFrom(JNIEnv *env, jclass clazz1, jclass clazz2) {
  ClassHandle *from = jni::DecodeClass(env, clazz1);
  // The second class is decoded only if the first one was, so a bad first argument is not followed
  // by a second panic.
  ClassHandle *to = from != nullptr ? jni::DecodeClass(env, clazz2) : nullptr;
  if (from == nullptr || to == nullptr) return JNI_FALSE;
  if (from == to) return JNI_TRUE;
  const bool yes = (unhand_class(to)->access & ACC_INTERFACE) != 0 ? ImplementsInterface(from, to)
                                                                   : is_subclass_of(from, to, EnvOf(env));
  return yes ? JNI_TRUE : JNI_FALSE;
}

jint jni_Throw(JNIEnv *env, jthrowable obj) {
  ExecEnv *ee = EnvOf(env);
  HObject *throwable = jni::DeRef(env, obj);
  // Null is tested first because it must end in an exception, while an object of the wrong class
  // is a panic.
  if (throwable == nullptr) {
    SignalError(ee, "java/lang/NullPointerException", nullptr);
    return -1;
  }
  if (!is_instance_of(throwable, classJavaLangThrowable, ee)) {
    jni::Panic(env, jni::PanicKind::NotThrowable);
    return -1;
  }
  // The trace is filled in here, so it shows where native code threw the object, not where the
  // object was constructed.
  FillInStackTrace(throwable, ee);
  ee->exceptionKind = 1;
  ee->exception = throwable;
  return 0;
}

jthrowable jni_ExceptionOccurred(JNIEnv *env) {
  ExecEnv *ee = EnvOf(env);
  return ee->exceptionKind > 0 ? jni::NewLocal(env, ee->exception) : 0;
}

void jni_ExceptionDescribe(JNIEnv *env) { exceptionDescribe(EnvOf(env)); }

// Only the kind is reset and the old object stays in ee->exception, so a reader must test
// exceptionKind first, as jni_ExceptionOccurred does.
void jni_ExceptionClear(JNIEnv *env) { EnvOf(env)->exceptionKind = 0; }

jobject jni_AllocObject(JNIEnv *env, jclass clazz) {
  ExecEnv *ee = EnvOf(env);
  ClassHandle *cb = jni::DecodeClass(env, clazz);
  if (cb == nullptr) return 0;
  // Either bit is enough to refuse the class, and the exception carries the class name as its
  // message.
  if ((unhand_class(cb)->access & (ACC_INTERFACE | ACC_ABSTRACT)) != 0) {
    SignalError(ee, "java/lang/InstantiationException", unhand_class(cb)->name);
    return 0;
  }
  HObject *object = newobject(cb, nullptr, ee);
  if (object == nullptr) {
    // An exception that newobject left pending is not replaced by OutOfMemoryError.
    if (!exceptionOccurred(ee)) SignalError(ee, "java/lang/OutOfMemoryError", nullptr);
    return 0;
  }
  return jni::NewLocal(env, object);
}

jclass jni_GetObjectClass(JNIEnv *env, jobject obj) {
  ExecEnv *ee = EnvOf(env);
  HObject *object = jni::DeRef(env, obj);
  if (object == nullptr) {
    SignalError(ee, "java/lang/NullPointerException", nullptr);
    return 0;
  }
  // Arrays must be sorted out before the cast below, since the methods word of an array carries
  // its element type and is not read as a MethodTable.
  if (ArrayTypeOfMethods(object->methods) != 0) return jni::NewLocal(env, arrayClassOf(ee, object));
  return jni::NewLocal(env, reinterpret_cast<const MethodTable *>(object->methods)->classdescriptor);
}

jboolean jni_IsInstanceOf(JNIEnv *env, jobject obj, jclass clazz) {
  // The class is decoded before the object is looked at, so a bad class reference panics even when
  // obj is null.
  ClassHandle *cb = jni::DecodeClass(env, clazz);
  if (cb == nullptr) return JNI_FALSE;
  HObject *object = jni::DeRef(env, obj);
  // A null object counts as an instance of every class, which matches a Java cast and not the
  // instanceof operator.
  return object == nullptr || is_instance_of(object, cb, EnvOf(env)) ? JNI_TRUE : JNI_FALSE;
}

}  // extern "C"
