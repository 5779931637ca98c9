// jvcallin.cpp: calls into Java, object creation, static initialisers,
// type tests and multi-dimensional arrays (see beanvm16/jvcallin.h).

#include "beanvm16/jvcallin.h"

#include <cstring>

#include "beanvm16/jvalloc.h"
#include "beanvm16/jvexcept.h"
#include "beanvm16/jvfind.h"
#include "beanvm16/jvlink.h"

namespace {

// Answers type questions about objects and arrays, and builds new objects and nested arrays. A
// type test on an array reduces both sides to a shape of depth, base type and base class and
// compares those; other objects are tested by walking up the superclass chain. A multi-dimensional
// allocation first finds the element class of each level, then builds from the outermost array
// inwards, so a failed class lookup shows before memory is taken. Allocation failures come back as
// null with an exception raised.
constexpr int32 kMaxDimensions = 255;

// An array class keeps {dimensions, base type, base class} in place of a
// constant pool.
struct ArrayShape {
  int32 depth;
  int32 baseType;
  ClassHandle *baseClass; /* null for a primitive base */
};

bool isArrayClass(ClassHandle *cb) { return unhand_class(cb)->name[0] == '['; }

// Needs an array class: in an ordinary class the same slots hold unrelated pool entries. "[[I"
// gives depth 2, the int type code and a null base class.
ArrayShape shapeOfClass(ClassHandle *arrayClass) {
  const cp_item *pool = unhand_class(arrayClass)->constantpool;
  ClassHandle *base = pool[2].i == T_CLASS ? pool[3].clazz : nullptr;
  return {pool[1].i, pool[2].i, base};
}

ArrayShape shapeOfArray(HArray *array) {
  const int32 type = ArrayTypeOfMethods(array->methods);
  if (type != T_CLASS) return {1, type, nullptr};
  // The methods word tells only that the elements are references, so the rest comes from the
  // element class. For a String[][] the element class is "[Ljava/lang/String;" with depth 1, and
  // the result is depth 2 over String.
  ClassHandle *element = *ArrayElementClassSlot(array);
  if (element == nullptr) return {1, T_CLASS, classJavaLangObject};
  if (!isArrayClass(element)) return {1, T_CLASS, element};
  ArrayShape inner = shapeOfClass(element);
  return {inner.depth + 1, inner.baseType, inner.baseClass};
}

// What every array is an instance of.
bool isArrayInterfaceOrObject(ClassHandle *cb) {
  return cb != nullptr &&
         (cb == classJavaLangObject || cb == interfaceJavaLangCloneable || cb == interfaceJavaIoSerializable);
}

// Not for arrays, whose methods word holds a length and type code instead of a method table
// address.
ClassHandle *classOfObject(HObject *object) {
  return reinterpret_cast<const MethodTable *>(object->methods)->classdescriptor;
}

// Method tables are 32-byte aligned, so an ordinary object has zeros where an array has its type
// code.
bool isArray(HObject *object) { return ArrayTypeOfMethods(object->methods) != 0; }

// The element class of each level of a multi-dimensional allocation
// (null for a level of primitives).
bool levelClasses(int32 dimensions, ClassHandle *arrayClass, ClassHandle **classes) {
  const ArrayShape shape = shapeOfClass(arrayClass);
  const char *name = unhand_class(arrayClass)->name;
  for (int32 i = 1; i <= dimensions; ++i) {
    ClassHandle *level = nullptr;
    // Dropping i brackets from the name gives the element class of level i. For "[[I" and two
    // dimensions, level 1 looks up "[I" and level 2 is the primitive base, null.
    if (i < shape.depth) {
      level = FindClassFromClass(EE(), name + i, PR_FALSE, arrayClass);
      if (level == nullptr) return false;
    } else if (i == shape.depth) {
      level = shape.baseClass;
    }
    classes[i - 1] = level;
  }
  return true;
}

// Counts {2, 3} over "[[I" make a reference array of 2 and then two int arrays of 3. A count of 0
// makes an empty array and ends the recursion there.
HArray *allocLevel(int32 dimensions, int32 baseType, int32 *counts, ClassHandle *const *classes) {
  const int32 count = counts[0];
  if (classes[0] == nullptr) return ArrayAlloc(baseType, count);
  HArray *array = ArrayAlloc(T_CLASS, count);
  if (array == nullptr) return nullptr;
  *ArrayElementClassSlot(array) = classes[0];
  if (dimensions <= 1) return array;
  for (int32 i = 0; i < count; ++i) {
    HArray *element = allocLevel(dimensions - 1, baseType, counts + 1, classes + 1);
    if (element == nullptr) return nullptr;
    *static_cast<HArray **>(ArrayElementAddress(array, i)) = element;
  }
  return array;
}

}  // namespace

HObject *newobject(ClassHandle *cb, uint8 *pc, ExecEnv *ee) {
  HObject *object = ObjectAlloc(cb);
  if (object != nullptr) {
    std::memset(object->body, 0, unhand_class(cb)->instance_size);
    return object;
  }
  if (ee != nullptr && pc != nullptr) ee->currentFrame->lastPc = pc;
  ExecEnv *env = ee != nullptr ? ee : EE();
  env->exceptionKind = 1;
  env->exception = GetStaticException(STATIC_OUT_OF_MEMORY);
  return nullptr;
}

bool16 ImplementsInterface(ClassHandle *cb, ClassHandle *iface) {
  const auto *table = static_cast<const ImethodTable *>(unhand_class(cb)->imethodtable);
  if (table == nullptr) return PR_FALSE;
  for (uint32 i = table->icount; i-- > 0;)
    if (table->itable[i].classdescriptor == iface) return PR_TRUE;
  return PR_FALSE;
}

// A class counts as a subclass of itself. For an interface, the table of each class up the chain
// is searched.
bool16 is_subclass_of(ClassHandle *cb, ClassHandle *other, ExecEnv *) {
  const bool isInterface = (unhand_class(other)->access & ACC_INTERFACE) != 0;
  for (ClassHandle *k = cb; k != nullptr; k = unhand_class(k)->superclass) {
    if (isInterface ? ImplementsInterface(k, other) != 0 : k == other) return PR_TRUE;
  }
  return PR_FALSE;
}

bool16 ArrayIsInstance(HArray *array, ClassHandle *arrayClass, ExecEnv *ee) {
  const ArrayShape have = shapeOfArray(array), want = shapeOfClass(arrayClass);
  // A deeper array fits a shallower target if the leftover levels, being arrays themselves, fit
  // the target's base: int[][] is an Object[], but int[] is not.
  if (want.depth < have.depth) return isArrayInterfaceOrObject(want.baseClass) ? PR_TRUE : PR_FALSE;
  if (want.depth != have.depth || want.baseType != have.baseType) return PR_FALSE;
  if (want.baseType != T_CLASS) return PR_TRUE;
  return want.baseClass == have.baseClass || is_subclass_of(have.baseClass, want.baseClass, ee);
}

bool16 is_instance_of(JHandle *object, ClassHandle *cb, ExecEnv *ee) {
  // Null passes, as a cast requires; a caller that wants instanceof must test for null itself.
  if (object == nullptr) return PR_TRUE;
  if (isArray(object)) {
    if (isArrayClass(cb)) return ArrayIsInstance(object, cb, ee);
    return isArrayInterfaceOrObject(cb) ? PR_TRUE : PR_FALSE;
  }
  if (isArrayClass(cb)) return PR_FALSE;
  return is_subclass_of(classOfObject(object), cb, ee);
}

HArray *MultiArrayAlloc(int32 dimensions, ClassHandle *arrayClass, int32 *counts) {
  ClassHandle *classes[kMaxDimensions];
  ExecEnv *ee = EE();
  // The range test comes first because levelClasses fills one slot of the fixed array per
  // dimension.
  if (dimensions < 1 || dimensions > kMaxDimensions || !levelClasses(dimensions, arrayClass, classes)) {
    // An exception already raised by the class lookup is kept.
    if (!exceptionOccurred(ee)) SignalError(ee, "java/lang/NoClassDefFoundError", unhand_class(arrayClass)->name);
    return nullptr;
  }
  HArray *array = allocLevel(dimensions, shapeOfClass(arrayClass).baseType, counts, classes);
  if (array == nullptr) SignalError(ee, "java/lang/OutOfMemoryError", nullptr);
  return array;
}
