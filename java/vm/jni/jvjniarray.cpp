// jvjniarray.cpp: arrays for native code: their length, reference arrays
// and their elements, primitive arrays made, handed out and taken back,
// and regions copied in and out.
//
// A primitive array's elements are handed out in place (is-copy 0, the
// body pinned) while its body is one block; a pieced body (over 32,768
// bytes) is handed out as a flat copy (is-copy 1), which the release
// writes back for modes 0 and JNI_COMMIT and frees for modes 0 and
// JNI_ABORT.  Region copies go piece by piece.  A null array is the panic
// "JNI received a null array", an object that is no array the panic "JNI
// array operation received a non array", an array of another element type
// the panics of the element-type mismatch.  A bad index or region raises
// ArrayIndexOutOfBoundsException, a value of the wrong class
// ArrayStoreException, a failed allocation OutOfMemoryError, all without
// a message.  The primitive operations of every type are one table
// (JNI_ARRAY_TYPES) below.

#include "basert16/prhost.h"
#include "classes/jcobject.h"
#include "jvalloc.h"
#include "beanvm16/jvexcept.h"
#include "interp/jvinterp.h"
#include "beanvm16/jvsys.h"
#include "jni/jvjni.h"

namespace {

using jni::EnvOf;

void raise(JNIEnv *env, const char *exception) { SignalError(EnvOf(env), exception, nullptr); }

// The array's handle, or null after the panic of a null or non-array
// argument.
HArray *checkArray(JNIEnv *env, jarray arr) {
  HObject *object = jni::DeRef(env, arr);
  if (object == nullptr) {
    jni::Panic(env, jni::PanicKind::NullArray);
    return nullptr;
  }
  if (ArrayTypeOfMethods(object->methods) == 0) {
    jni::Panic(env, jni::PanicKind::NotAnArray);
    return nullptr;
  }
  return object;
}

// The array when its elements are of that type, else null after the
// panic `mismatch`.
HArray *checkElementType(JNIEnv *env, jarray arr, int32 type, jni::PanicKind mismatch) {
  HArray *array = checkArray(env, arr);
  if (array == nullptr) return nullptr;
  if (ArrayTypeOfMethods(array->methods) != type) {
    jni::Panic(env, mismatch);
    return nullptr;
  }
  return array;
}

HArray *checkElementType(JNIEnv *env, jarray arr, int32 type) {
  return checkElementType(env, arr, type, jni::PanicKind::ElementMismatch);
}

// Whether [start, start + count) lies in the array; else the exception.
bool inRange(JNIEnv *env, const HArray *array, jsize start, jsize count) {
  const int64 end = int64{start} + count;
  if (start >= 0 && count >= 0 && end <= ArrayLength(array)) return true;
  raise(env, "java/lang/ArrayIndexOutOfBoundsException");
  return false;
}

int32 elementSize(const HArray *array) { return ArrayElementSize(ArrayTypeOfMethods(array->methods)); }

ClassHandle *elementClass(HArray *array) { return *ArrayElementClassSlot(array); }

HObject **elementSlot(HArray *array, jsize index) { return static_cast<HObject **>(ArrayElementAddress(array, index)); }

// A new local reference to a new array, or 0 with OutOfMemoryError pending.
jarray newArray(JNIEnv *env, int32 type, jsize len) {
  HArray *array = ArrayAlloc(type, len);
  if (array == nullptr) {
    raise(env, "java/lang/OutOfMemoryError");
    return 0;
  }
  return jni::NewLocal(env, array);
}

void *pinElements(JNIEnv *env, jarray arr, int32 type, jboolean *isCopy) {
  if (isCopy != nullptr) *isCopy = JNI_FALSE;
  HArray *array = checkElementType(env, arr, type, jni::PanicKind::ScalarMismatch);
  if (array == nullptr) return nullptr;
  if (jni::IsPieced(array)) {
    if (isCopy != nullptr) *isCopy = JNI_TRUE;
    return jni::CopyOfElements(EnvOf(env), array, 0, ArrayLength(array));
  }
  sysPinObject(array->body);
  return array->body;
}

void unpinElements(JNIEnv *env, jarray arr, void *elems, jint mode) {
  HArray *array = checkArray(env, arr);
  if (array == nullptr || elems == nullptr) return;
  if (!jni::IsPieced(array)) {
    sysUnpinObject(elems);
    return;
  }
  if (mode != JNI_ABORT) CopyToPiecedArray(array, 0, elems, ArrayLength(array), elementSize(array));
  if (mode != JNI_COMMIT) rt_free(elems);
}

// Region copies go piece by piece.
void copyRegion(JNIEnv *env, jarray arr, int32 type, jsize start, jsize len, void *buf, bool intoArray) {
  HArray *array = checkElementType(env, arr, type);
  if (array == nullptr || !inRange(env, array, start, len)) return;
  if (len > 0 && buf == nullptr) {
    raise(env, "java/lang/NullPointerException");
    return;
  }
  if (intoArray) {
    CopyToPiecedArray(array, start, buf, len, elementSize(array));
  } else {
    CopyFromPiecedArray(buf, array, start, len, elementSize(array));
  }
}

}  // namespace

namespace jni {

bool IsPieced(const HArray *array) { return IsPiecedMethods(array->methods); }

void *CopyOfElements(ExecEnv *ee, HArray *array, int32 start, int32 count) {
  const int32 size = elementSize(array);
  void *copy = rt_malloc(static_cast<size_t>(count) * static_cast<size_t>(size) + 1);
  if (copy == nullptr) {
    SignalError(ee, "java/lang/OutOfMemoryError", nullptr);
    return nullptr;
  }
  CopyFromPiecedArray(copy, array, start, count, size);
  return copy;
}

}  // namespace jni

// Every primitive element type: its name in the slot names, its C type
// and its type code.
#define JNI_ARRAY_TYPES(X)       \
  X(Boolean, jboolean, T_BOOLEAN) \
  X(Byte, jbyte, T_BYTE)         \
  X(Char, jchar, T_CHAR)         \
  X(Short, jshort, T_SHORT)      \
  X(Int, jint, T_INT)            \
  X(Long, jlong, T_LONG)         \
  X(Float, jfloat, T_FLOAT)      \
  X(Double, jdouble, T_DOUBLE)

#define JNI_ARRAY_OPERATIONS(Type, ctype, code)                                                             \
  ctype##Array jni_New##Type##Array(JNIEnv *env, jsize len) { return newArray(env, code, len); }            \
  ctype *jni_Get##Type##ArrayElements(JNIEnv *env, ctype##Array array, jboolean *isCopy) {                  \
    return static_cast<ctype *>(pinElements(env, array, code, isCopy));                                     \
  }                                                                                                         \
  void jni_Release##Type##ArrayElements(JNIEnv *env, ctype##Array array, ctype *elems, jint mode) {         \
    unpinElements(env, array, elems, mode);                                                                 \
  }                                                                                                         \
  void jni_Get##Type##ArrayRegion(JNIEnv *env, ctype##Array array, jsize start, jsize len, ctype *buf) {    \
    copyRegion(env, array, code, start, len, buf, false);                                                   \
  }                                                                                                         \
  void jni_Set##Type##ArrayRegion(JNIEnv *env, ctype##Array array, jsize start, jsize len, const ctype *buf) { \
    copyRegion(env, array, code, start, len, const_cast<ctype *>(buf), true);                               \
  }

extern "C" {

JNI_ARRAY_TYPES(JNI_ARRAY_OPERATIONS)

jsize jni_GetArrayLength(JNIEnv *env, jarray arr) {
  HArray *array = checkArray(env, arr);
  return array != nullptr ? ArrayLength(array) : 0;
}

jobjectArray jni_NewObjectArray(JNIEnv *env, jsize len, jclass clazz, jobject init) {
  ClassHandle *cb = jni::DecodeClass(env, clazz);
  if (cb == nullptr) return 0;
  HObject *initial = jni::DeRef(env, init);
  if (!is_instance_of(initial, cb, EnvOf(env))) {
    raise(env, "java/lang/ArrayStoreException");
    return 0;
  }
  HArray *array = ArrayAlloc(T_CLASS, len);
  if (array == nullptr) {
    raise(env, "java/lang/OutOfMemoryError");
    return 0;
  }
  *ArrayElementClassSlot(array) = cb;
  if (initial != nullptr)
    for (jsize i = 0; i < len; ++i) *elementSlot(array, i) = initial;
  return jni::NewLocal(env, array);
}

jobject jni_GetObjectArrayElement(JNIEnv *env, jobjectArray arr, jsize index) {
  HArray *array = checkElementType(env, arr, T_CLASS);
  if (array == nullptr || !inRange(env, array, index, 1)) return 0;
  return jni::NewLocal(env, *elementSlot(array, index));
}

void jni_SetObjectArrayElement(JNIEnv *env, jobjectArray arr, jsize index, jobject value) {
  HArray *array = checkElementType(env, arr, T_CLASS);
  if (array == nullptr || !inRange(env, array, index, 1)) return;
  HObject *element = jni::DeRef(env, value);
  if (!is_instance_of(element, elementClass(array), EnvOf(env))) {
    raise(env, "java/lang/ArrayStoreException");
    return;
  }
  *elementSlot(array, index) = element;
}

}  // extern "C"
