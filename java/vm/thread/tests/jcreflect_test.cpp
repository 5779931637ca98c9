// Reflection on a heap that collects: the member arrays, calls, boxed
// results and multi-dimensional arrays keep everything they make while
// they make more (CTest also runs this program with a collection before
// every allocation).

#include <gtest/gtest.h>

#include <string>

#include "classes/jcarray.h"
#include "classes/jcreflect.h"
#include "jvalloc.h"
#include "link/jvfind.h"
#include "link/jvlink.h"
#include "thread_fixture.h"

namespace {

using namespace tt;

// Method and Field bodies: declaring class, slot, name, then the rest.
HObject *nameOf(HObject *member) { return static_cast<HObject **>(member->body)[2]; }

// ArrayAlloc learns only the kind and the length, so the element class is stored by hand in its
// slot. The elements are then written directly, in list order.
HArray *classArray(std::initializer_list<ClassHandle *> classes) {
  HArray *array = ArrayAlloc(T_CLASS, static_cast<int32>(classes.size()));
  *ArrayElementClassSlot(array) = classJavaLangClass;
  int32 i = 0;
  for (ClassHandle *cb : classes) *static_cast<ClassHandle **>(ArrayElementAddress(array, i++)) = cb;
  return array;
}

// As classArray, but with Object as the element class, the form in which reflective calls take
// their arguments.
HArray *objectArray(std::initializer_list<HObject *> objects) {
  HArray *array = ArrayAlloc(T_CLASS, static_cast<int32>(objects.size()));
  *ArrayElementClassSlot(array) = classJavaLangObject;
  int32 i = 0;
  for (HObject *o : objects) *static_cast<HObject **>(ArrayElementAddress(array, i++)) = o;
  return array;
}

TEST(ReflectionOnACollectedHeap, MemberArraysAndCallsKeepWhatTheyMake) {
  ClassHandle *integer = SystemClass("java/lang/Integer");
  HArray *methods = GetClassMethods(integer, MEMBER_PUBLIC);
  ASSERT_NE(methods, nullptr) << PendingClass(Env());
  // The names are read only after the whole array is built, so a member lost while later ones were
  // being made would show here.
  std::string names;
  for (int32 i = 0; i < ArrayLength(methods); ++i) {
    HObject *method = *static_cast<HObject **>(ArrayElementAddress(methods, i));
    ASSERT_NE(method, nullptr);
    names += StringText(nameOf(method)) + " ";
  }
  EXPECT_NE(names.find("toHexString "), std::string::npos) << names;
  EXPECT_NE(names.find("intValue "), std::string::npos) << names;

  HObject *toString = GetClassMethod(integer, "toString", classArray({FindPrimitiveClass("int")}), MEMBER_PUBLIC);
  ASSERT_NE(toString, nullptr) << PendingClass(Env());
  JavaValue value;
  // Clears the full 64 bits first, since the int store below fills only part of the union.
  value.j = 0;
  value.i = -42;
  HObject *boxed = WrapPrimitive(value, T_INT);
  // The receiver is null because Integer.toString(int) is static; the one argument is the boxed
  // -42.
  HObject *text = java_lang_reflect_Method_invoke(toString, nullptr, objectArray({boxed}));
  EXPECT_EQ(PendingClass(Env()), "");
  EXPECT_EQ(StringText(text), "-42");

  HObject *constructor = GetClassConstructor(integer, classArray({FindPrimitiveClass("int")}), MEMBER_PUBLIC);
  ASSERT_NE(constructor, nullptr);
  // Uses the same box again after a call that allocated, so it also shows that the box survived.
  // The Integer made from it must unwrap to T_INT and -42.
  HObject *made = java_lang_reflect_Constructor_newInstance(constructor, objectArray({boxed}));
  ASSERT_NE(made, nullptr) << PendingClass(Env());
  JavaValue back;
  EXPECT_EQ(UnwrapPrimitive(made, &back), T_INT);
  EXPECT_EQ(back.i, -42);
}

// The sizes 3, 4 and 5 all differ, so levels built in the wrong order would give a wrong length.
TEST(ReflectionOnACollectedHeap, MultiDimensionalArraysKeepTheirLevels) {
  HArray *dims = ArrayAlloc(T_INT, 3);
  const int32 sizes[] = {3, 4, 5};
  for (int32 i = 0; i < 3; ++i) *static_cast<int32 *>(ArrayElementAddress(dims, i)) = sizes[i];
  HArray *grid = java_lang_reflect_Array_multiNewArray(nullptr, SystemClass("java/lang/String"), dims);
  ASSERT_NE(grid, nullptr) << PendingClass(Env());
  EXPECT_EQ(java_lang_reflect_Array_getLength(nullptr, grid), 3);
  // Every row is fetched after the whole grid exists, which catches an early row lost while later
  // ones were allocated.
  for (int32 i = 0; i < 3; ++i) {
    HObject *row = java_lang_reflect_Array_get(nullptr, grid, i);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(java_lang_reflect_Array_getLength(nullptr, row), 4);
    // Index 3 is the last of the row's 4 elements, so the row must be filled to its end.
    HObject *cell = java_lang_reflect_Array_get(nullptr, row, 3);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(java_lang_reflect_Array_getLength(nullptr, cell), 5);
  }
  EXPECT_EQ(PendingClass(Env()), "");
}

}  // namespace
