// jvjriarray.cpp: the environment interface's arrays.  Scalar arrays are
// made from a length in bytes and an element letter and filled from one
// contiguous block (pieced bodies included); object arrays record their
// element class and check every stored value against it.
//
// A scalar array's elements are handed out in place while its body is one
// block.  A pieced body (over 32,768 bytes) has no contiguous storage: its
// elements are handed out as a copy (jri_CopyStorage), and what native
// code writes there does not reach the array.

#include <cstring>

#include "classes/jcobject.h"
#include "jvalloc.h"
#include "beanvm16/jvexcept.h"
#include "interp/jvinterp.h"
#include "jri/jvjri.h"

namespace {

HObject *H(jref r) { return reinterpret_cast<HObject *>(r); }
jref R(const void *h) { return reinterpret_cast<jref>(const_cast<void *>(h)); }

// The array type of an element letter, 0 for none a scalar array has.
int32 scalarType(char letter) {
  switch (letter) {
    case 'B': return T_BYTE;
    case 'C': return T_CHAR;
    case 'S': return T_SHORT;
    case 'I': return T_INT;
    case 'F': return T_FLOAT;
    case 'J': return T_LONG;
    case 'D': return T_DOUBLE;
    default: return 0;
  }
}

// The array if it is one of the wanted family (scalar or object); null
// after NullPointerException or IllegalAccessError.
HArray *checkArray(ExecEnv *ee, jref array, bool wantObjects) {
  if (array == nullptr) {
    SignalError(ee, "java/lang/NullPointerException", nullptr);
    return nullptr;
  }
  const int32 type = ArrayTypeOfMethods(H(array)->methods);
  const bool ok = wantObjects ? type == T_CLASS : type >= T_BOOLEAN;
  if (!ok) {
    SignalError(ee, "java/lang/IllegalAccessError",
                wantObjects ? "object is not an Object array" : "object is not a scalar array");
    return nullptr;
  }
  return reinterpret_cast<HArray *>(array);
}

bool inBounds(ExecEnv *ee, HArray *array, jint index) {
  if (index >= 0 && index < ArrayLength(array)) return true;
  SignalError(ee, "java/lang/ArrayIndexOutOfBoundsException", nullptr);
  return false;
}

// Whether the value may be stored in an array of that element class.
bool storable(ExecEnv *ee, ClassHandle *element, jref value) {
  if (value == nullptr || element == nullptr || is_instance_of(H(value), element, ee)) return true;
  SignalError(ee, "java/lang/ArrayStoreException", nullptr);
  return false;
}

}  // namespace

extern "C" {

jref jri_NewScalarArray(JRIEnv *env, jint, jint length, const char *sig, const jbyte *initial) {
  ExecEnv *ee = jri_Env(env);
  const int32 type = sig == nullptr ? 0 : scalarType(sig[0]);
  if (type == 0) {
    SignalError(ee, "java/lang/InstantiationError", "invalid scalar array element signature");
    return nullptr;
  }
  HArray *array = ArrayAlloc(type, length / ArrayElementSize(type));
  if (array == nullptr) {
    SignalError(ee, "java/lang/OutOfMemoryError", nullptr);
    return nullptr;
  }
  if (initial != nullptr) CopyHugeMemory(array, initial, length / ArrayElementSize(type) * ArrayElementSize(type));
  return R(array);
}

jint jri_GetScalarArrayLength(JRIEnv *env, jint, jref array) {
  HArray *a = checkArray(jri_Env(env), array, false);
  return a == nullptr ? 0 : ArrayLength(a);
}

jbyte *jri_GetScalarArrayElements(JRIEnv *env, jint, jref array) {
  ExecEnv *ee = jri_Env(env);
  HArray *a = checkArray(ee, array, false);
  if (a == nullptr) return nullptr;
  if (!IsPiecedMethods(a->methods)) return static_cast<jbyte *>(a->body);
  const int32 size = ArrayElementSize(ArrayTypeOfMethods(a->methods));
  void *copy = jri_CopyStorage(ee, ArrayLength(a) * size);
  if (copy != nullptr) CopyFromPiecedArray(copy, a, 0, ArrayLength(a), size);
  return static_cast<jbyte *>(copy);
}

jref jri_NewObjectArray(JRIEnv *env, jint, jint length, jref elementClass, jref initial) {
  ExecEnv *ee = jri_Env(env);
  ClassHandle *element = jri_CheckClass(ee, H(elementClass));
  if (element == nullptr) return nullptr;
  if (!storable(ee, element, initial)) return nullptr;
  HArray *array = ArrayAlloc(T_CLASS, length);
  if (array == nullptr) {
    SignalError(ee, "java/lang/OutOfMemoryError", nullptr);
    return nullptr;
  }
  *ArrayElementClassSlot(array) = element;
  for (int32 i = 0; initial != nullptr && i < length; ++i)
    *static_cast<HObject **>(ArrayElementAddress(array, i)) = H(initial);
  return R(array);
}

jint jri_GetObjectArrayLength(JRIEnv *env, jint, jref array) {
  HArray *a = checkArray(jri_Env(env), array, true);
  return a == nullptr ? 0 : ArrayLength(a);
}

jref jri_GetObjectArrayElement(JRIEnv *env, jint, jref array, jint index) {
  ExecEnv *ee = jri_Env(env);
  HArray *a = checkArray(ee, array, true);
  if (a == nullptr || !inBounds(ee, a, index)) return nullptr;
  return R(*static_cast<HObject **>(ArrayElementAddress(a, index)));
}

void jri_SetObjectArrayElement(JRIEnv *env, jint, jref array, jint index, jref value) {
  ExecEnv *ee = jri_Env(env);
  HArray *a = checkArray(ee, array, true);
  if (a == nullptr || !inBounds(ee, a, index) || !storable(ee, *ArrayElementClassSlot(a), value)) return;
  *static_cast<HObject **>(ArrayElementAddress(a, index)) = H(value);
}

}  // extern "C"
