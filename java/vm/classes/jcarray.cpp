// jcarray.cpp: the natives of java.lang.reflect.Array (see
// classes/jcarray.h).
#include "classes/jcarray.h"

#include <string.h>

#include <string>
#include <vector>

#include "classes/jcreflect.h"
#include "jvalloc.h"
#include "beanvm16/jvcallin.h"
#include "beanvm16/jvexcept.h"
#include "link/jvfind.h"
#include "interp/jvinterp.h"
#include "link/jvlink.h"
#include "classes/jcshared.h"

namespace {

// The buffer a multi-dimensional array's class name is built in.
constexpr size_t kArrayClassNameBuffer = 260;
// Brackets alone can nearly fill a class name: 254 of them and the "I" of int make 255 characters.
// A longer component name can still fail the buffer test in multiNewArray.
constexpr int32 kMostDimensions = 254;

const char *const kMismatch = "array element type mismatch";

// The element a getter or setter names, checked; null with the exception
// pending.
void *elementAt(HObject *array, int32 index, int32 *type) {
  // Null has to be ruled out first, because the type is read through the object's own methods
  // word.
  if (jc::RefusedAsNull(array)) return nullptr;
  *type = ArrayTypeOfMethods(array->methods);
  // Type 0 marks an ordinary object. It must be refused before ArrayLength, which means something
  // only for an array.
  if (*type == 0) {
    SignalError(nullptr, "java/lang/IllegalArgumentException", "argument is not an array");
    return nullptr;
  }
  if (index < 0 || index >= ArrayLength(array)) {
    SignalError(nullptr, "java/lang/ArrayIndexOutOfBoundsException", nullptr);
    return nullptr;
  }
  // Codes outside T_CLASS to T_LONG, and the gap at 3, have no element layout here. Stopping them
  // keeps readElement and writeElement from treating an unknown code as a four-byte element in
  // their default case.
  if (*type < T_CLASS || *type > T_LONG || *type == 3) {
    SignalError(nullptr, "java/lang/InternalError", "illegal array type");
    return nullptr;
  }
  return ArrayElementAddress(array, index);
}

// A primitive element in its widened word or words.
JavaValue readElement(const void *address, int32 type) {
  JavaValue value;
  // Both words are cleared, so a one-word element leaves nothing undefined in the second word.
  value.j = 0;
  switch (type) {
    // The pointer type decides the extension: a byte of 0xFF reads as -1, while a char of 0xFFFF
    // reads as 65535.
    case T_BOOLEAN: value.i = *static_cast<const uint8 *>(address); break;
    case T_BYTE: value.i = *static_cast<const int8 *>(address); break;
    case T_CHAR: value.i = *static_cast<const uint16 *>(address); break;
    case T_SHORT: value.i = *static_cast<const int16 *>(address); break;
    // The remaining primitives are copied bit for bit, eight bytes for a two-word type and four
    // for the others, so a float is not converted.
    default: memcpy(value.words, address, jc::IsTwoWords(type) ? 8 : 4); break;
  }
  return value;
}

// The reverse of readElement. The caller has already widened the value to the element type, so the
// casts only drop extension bits: a byte of -1 is stored as 0xFF and reads back as -1. Signed and
// unsigned types of one size can therefore share a case.
void writeElement(void *address, int32 type, JavaValue value) {
  switch (type) {
    case T_BOOLEAN:
    case T_BYTE: *static_cast<uint8 *>(address) = static_cast<uint8>(value.i); break;
    case T_CHAR:
    case T_SHORT: *static_cast<uint16 *>(address) = static_cast<uint16>(value.i); break;
    default: memcpy(address, value.words, jc::IsTwoWords(type) ? 8 : 4); break;
  }
}

// The element widened to `wanted`; 0 with the exception pending.
JavaValue getAs(HObject *array, int32 index, int32 wanted) {
  JavaValue result;
  result.j = 0;
  int32 type = 0;
  const void *address = elementAt(array, index, &type);
  if (address == nullptr) return result;
  // References are turned away before readElement, which handles primitives only. Widening goes
  // one way: an int wanted from a byte element of 5 gives 5, but a byte wanted from an int element
  // is a mismatch even when the number would fit.
  if (type == T_CLASS || !WidenPrimitive(readElement(address, type), type, wanted, &result)) {
    // Cleared again, so that a failed read returns zero whatever the widening left in the result.
    result.j = 0;
    SignalError(nullptr, "java/lang/IllegalArgumentException", kMismatch);
  }
  return result;
}

// Stores a value of type `from` widened to the element type.
void storeAs(void *address, int32 type, JavaValue value, int32 from) {
  JavaValue widened;
  // The value is widened into a local first, so a mismatch leaves the element as it was.
  if (type == T_CLASS || !WidenPrimitive(value, from, type, &widened)) {
    SignalError(nullptr, "java/lang/IllegalArgumentException", kMismatch);
    return;
  }
  writeElement(address, type, widened);
}

// The common path of the typed setters. Array and index are checked before the value's type, so a
// bad index is reported even when the type would not fit either.
void setAs(HObject *array, int32 index, JavaValue value, int32 from) {
  int32 type = 0;
  void *address = elementAt(array, index, &type);
  if (address != nullptr) storeAs(address, type, value, from);
}

// "[[I", "[[Ljava/lang/String;" ...: the class name of `dimensions`
// levels of arrays of `component`.
std::string arrayClassName(ClassHandle *component, int32 dimensions) {
  const ClassBlock *c = unhand_class(component);
  std::string name(static_cast<size_t>(dimensions), '[');
  // For int and two dimensions this gives "[[I".
  if (jc::IsPrimitiveClass(component)) return name + static_cast<char>(c->typesig);
  // An array's class name is already in signature form, so it takes no "L" and ";": component "[I"
  // with two dimensions gives "[[[I".
  if (c->name[0] == '[') return name + c->name;
  return name + "L" + c->name + ";";
}

}  // namespace

int32 java_lang_reflect_Array_getLength(void *, HObject *array) {
  if (jc::RefusedAsNull(array)) return 0;
  if (ArrayTypeOfMethods(array->methods) == 0) {
    SignalError(nullptr, "java/lang/IllegalArgumentException", "argument is not an array");
    return 0;
  }
  return ArrayLength(array);
}

HObject *java_lang_reflect_Array_get(void *, HObject *array, int32 index) {
  int32 type = 0;
  const void *address = elementAt(array, index, &type);
  if (address == nullptr) return nullptr;
  // A reference is returned as it stands; only primitives are wrapped in an object.
  if (type == T_CLASS) return *static_cast<HObject *const *>(address);
  return WrapPrimitive(readElement(address, type), type);
}

int32 java_lang_reflect_Array_getBoolean(void *, HObject *array, int32 index) {
  // After a failure the whole result is zero, so this and the getters below can read their own
  // member of it without testing for an exception.
  return getAs(array, index, T_BOOLEAN).i;
}
int32 java_lang_reflect_Array_getByte(void *, HObject *array, int32 index) { return getAs(array, index, T_BYTE).i; }
int32 java_lang_reflect_Array_getChar(void *, HObject *array, int32 index) { return getAs(array, index, T_CHAR).i; }
int32 java_lang_reflect_Array_getShort(void *, HObject *array, int32 index) { return getAs(array, index, T_SHORT).i; }
int32 java_lang_reflect_Array_getInt(void *, HObject *array, int32 index) { return getAs(array, index, T_INT).i; }
int64 java_lang_reflect_Array_getLong(void *, HObject *array, int32 index) { return getAs(array, index, T_LONG).j; }
float java_lang_reflect_Array_getFloat(void *, HObject *array, int32 index) { return getAs(array, index, T_FLOAT).f; }
double java_lang_reflect_Array_getDouble(void *, HObject *array, int32 index) {
  return getAs(array, index, T_DOUBLE).d;
}

void java_lang_reflect_Array_set(void *, HObject *array, int32 index, HObject *value) {
  int32 type = 0;
  void *address = elementAt(array, index, &type);
  if (address == nullptr) return;
  if (type != T_CLASS) {
    JavaValue unwrapped;
    // UnwrapPrimitive reports the type the wrapper held, and storeAs widens from that type, so an
    // Integer can go into a long array but not into a short one. On UNWRAP_FAILED nothing is
    // stored and no further exception is raised here.
    const int32 from = UnwrapPrimitive(value, &unwrapped);
    if (from != UNWRAP_FAILED) storeAs(address, type, unwrapped, from);
    return;
  }
  ClassHandle *element = *ArrayElementClassSlot(array);
  // The element class recorded in the array decides what it accepts. An array with no recorded
  // class skips the test.
  if (element != nullptr && !is_instance_of(value, element, EE())) {
    SignalError(nullptr, "java/lang/IllegalArgumentException", kMismatch);
    return;
  }
  *static_cast<HObject **>(address) = value;
}

void java_lang_reflect_Array_setBoolean(void *, HObject *array, int32 index, int32 value) {
  // The argument arrives as a full int, so this and the next three setters cut it to the width of
  // the declared type before widening starts.
  setAs(array, index, jc::WordValue(value & 0xFF), T_BOOLEAN);
}
void java_lang_reflect_Array_setByte(void *, HObject *array, int32 index, int32 value) {
  // The cast extends the sign: 200 becomes -56, which is also what an int array would then
  // receive.
  setAs(array, index, jc::WordValue(static_cast<int8>(value)), T_BYTE);
}
void java_lang_reflect_Array_setChar(void *, HObject *array, int32 index, int32 value) {
  // A char is unsigned, so the mask keeps 0xFFFF as 65535 where a short would become -1.
  setAs(array, index, jc::WordValue(value & 0xFFFF), T_CHAR);
}
void java_lang_reflect_Array_setShort(void *, HObject *array, int32 index, int32 value) {
  setAs(array, index, jc::WordValue(static_cast<int16>(value)), T_SHORT);
}
void java_lang_reflect_Array_setInt(void *, HObject *array, int32 index, int32 value) {
  setAs(array, index, jc::WordValue(value), T_INT);
}
void java_lang_reflect_Array_setLong(void *, HObject *array, int32 index, int64 value) {
  JavaValue v;
  v.j = value;
  setAs(array, index, v, T_LONG);
}
void java_lang_reflect_Array_setFloat(void *, HObject *array, int32 index, float value) {
  JavaValue v;
  // A float fills only one word, so the other is cleared first. The long and double setters fill
  // both.
  v.j = 0;
  v.f = value;
  setAs(array, index, v, T_FLOAT);
}
void java_lang_reflect_Array_setDouble(void *, HObject *array, int32 index, double value) {
  JavaValue v;
  v.d = value;
  setAs(array, index, v, T_DOUBLE);
}

HArray *java_lang_reflect_Array_newArray(void *, ClassHandle *component, int32 length) {
  if (jc::RefusedAsNull(component)) return nullptr;
  if (length < 0) {
    SignalError(nullptr, "java/lang/NegativeArraySizeException", nullptr);
    return nullptr;
  }
  const bool primitive = jc::IsPrimitiveClass(component);
  // A component that is itself an array is not primitive, so it also gets T_CLASS.
  const int32 type = primitive ? static_cast<int32>(unhand_class(component)->typecode) : int32{T_CLASS};
  // void has no values, so no array of them.
  if (type == T_VOID) {
    SignalError(nullptr, "java/lang/IllegalArgumentException", nullptr);
    return nullptr;
  }
  HArray *array = ArrayAlloc(type, length);
  if (array == nullptr) {
    SignalError(nullptr, "java/lang/OutOfMemoryError", nullptr);
    return nullptr;
  }
  // The slot that Array.set reads for its type check. It is filled only for reference arrays, as a
  // primitive array has no element class.
  if (!primitive) *ArrayElementClassSlot(array) = component;
  return array;
}

HArray *java_lang_reflect_Array_multiNewArray(void *, ClassHandle *component, HArray *dimensions) {
  if (jc::RefusedAsNull(component) || jc::RefusedAsNull(dimensions)) return nullptr;
  const int32 n = ArrayLength(dimensions);
  if (n == 0 || n > kMostDimensions) {
    SignalError(nullptr, "java/lang/IllegalArgumentException", n == 0 ? "zero dimensions" : "too many dimensions");
    return nullptr;
  }
  // All sizes are copied and checked before anything is allocated, so sizes of 3 and -1 fail
  // without making the outer array.
  std::vector<int32> sizes(static_cast<size_t>(n));
  for (int32 i = 0; i < n; ++i) {
    sizes[static_cast<size_t>(i)] = *static_cast<int32 *>(ArrayElementAddress(dimensions, i));
    if (sizes[static_cast<size_t>(i)] < 0) {
      SignalError(nullptr, "java/lang/NegativeArraySizeException", nullptr);
      return nullptr;
    }
  }
  const std::string name = arrayClassName(component, n);
  ExecEnv *ee = EE();
  // The strict comparison leaves room for the terminator: at most 259 characters pass. A longer
  // name is never looked up and falls into the failure path below. The component is passed along
  // as the class the lookup is made from.
  ClassHandle *arrayClass =
      name.size() < kArrayClassNameBuffer ? FindClassFromClass(nullptr, name.c_str(), PR_TRUE, component) : nullptr;
  if (arrayClass == nullptr) {
    // An exception the lookup itself raised says more, so it is kept.
    if (!exceptionOccurred(ee)) SignalError(ee, "java/lang/NoClassDefFoundError", name.c_str());
    return nullptr;
  }
  return MultiArrayAlloc(n, arrayClass, sizes.data());
}
