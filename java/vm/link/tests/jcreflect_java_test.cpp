// Reflection as Java code sees it: ecj programs (rf/*, rg/*) whose
// natives come from the VM's static table, each case returning its result
// or what it threw as text.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "classes/jcreflect.h"
#include "jvalloc.h"
#include "beanvm16/jvcallin.h"
#include "beanvm16/jvexcept.h"
#include "link/jvfind.h"
#include "beanvm16/jvstring.h"
#include "link_fixture.h"

namespace {

using lt::Env;

const char *const kMismatch = "java.lang.IllegalArgumentException: field type mismatch";
const char *const kArgument = "java.lang.IllegalArgumentException: argument type mismatch";
const char *const kUnwrap = "java.lang.IllegalArgumentException: unwrapping conversion failed";
const char *const kCount = "java.lang.IllegalArgumentException: wrong number of arguments";
const char *const kNotInstance = "java.lang.IllegalArgumentException: object is not an instance of declaring class";
const char *const kNullPointer = "java.lang.NullPointerException";
const char *const kNoField = "java.lang.NoSuchFieldException";
const char *const kNoMethod = "java.lang.NoSuchMethodException";

class Reflection : public lt::LinkTest {
 protected:
  void SetUp() override {
    lt::LinkTest::SetUp();
  }

  static std::string Text(int32 result) {
    auto *s = reinterpret_cast<Hjava_lang_String *>(result);
    if (s == nullptr) return "<null>";
    std::string out(static_cast<size_t>(javaStringUTFLength(s)) + 1, '\0');
    javaString2UTF(s, out.data(), static_cast<int32>(out.size()));
    out.pop_back();
    return out;
  }

  static Hjava_lang_String *Str(const char *text) { return makeJavaStringUTF(text); }

  // rf.Reflect.method with the arguments of the signature, as text.
  template <typename... A>
  static std::string Run(const char *method, const char *signature, A... args) {
    ClassHandle *reflect = lt::System("rf/Reflect");
    const std::string result = Text(execute_java_static_method(Env(), reflect, method, signature, args...));
    EXPECT_EQ(lt::PendingClass(), "") << method << ": " << lt::PendingMessage();
    return result;
  }

  static std::string Case(const char *method, int32 which) {
    return Run(method, "(I)Ljava/lang/String;", which);
  }
};

TEST_F(Reflection, FieldGettersWidenOrRefuse) {
  const struct {
    const char *field, *kind, *expected;
  } cases[] = {
      {"b", "Int", "-5"},
      {"b", "Short", "-5"},
      {"b", "get", "java.lang.Byte -5"},
      {"c", "Int", "65535"},
      {"c", "Short", kMismatch},
      {"s", "Int", "-300"},
      {"s", "Byte", kMismatch},
      {"i", "get", "java.lang.Integer -7"},
      {"i", "Long", "-7"},
      {"i", "Byte", kMismatch},
      {"i", "Boolean", kMismatch},
      {"l", "get", "java.lang.Long 9007199254740993"},
      {"l", "Int", kMismatch},
      // 2^53 + 1 has no double; the nearest one is 2^53 (in quarters).
      {"l", "Double", "36028797018963968"},
      {"z", "Boolean", "true"},
      {"z", "get", "java.lang.Boolean true"},
      {"z", "Int", kMismatch},
      {"f", "Double", "67108864"},
      {"f", "Long", kMismatch},
      {"d", "Double", "10"},
      {"d", "Float", kMismatch},
      {"str", "get", "java.lang.String text"},
      {"str", "Int", kMismatch},
      {"any", "get", "null"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(Run("get", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;", Str(c.field), Str(c.kind)),
              c.expected)
        << c.field << " " << c.kind;
}

TEST_F(Reflection, FieldSettersWidenToTheFieldOrStoreNothing) {
  const struct {
    const char *field, *kind;
    int32 value;
    const char *expected;
  } cases[] = {
      {"i", "setShort", -2, "java.lang.Integer -2"},
      {"i", "setChar", 65535, "java.lang.Integer 65535"},
      {"i", "setLong", 1, kMismatch},
      {"l", "setInt", -1, "java.lang.Long -1"},
      {"s", "setByte", -1, "java.lang.Short -1"},
      {"s", "setChar", 1, kMismatch},
      {"b", "setShort", 1, kMismatch},
      {"c", "setByte", 1, kMismatch},
      {"z", "setBoolean", 0, "java.lang.Boolean false"},
      {"z", "setInt", 1, kMismatch},
      {"d", "setLong", 3, "java.lang.Double 12/4"},
      {"d", "setFloat", 3, "java.lang.Double 12/4"},
      {"f", "setInt", 3, "java.lang.Float 12/4"},
      {"f", "setDouble", 4, kMismatch},
      {"fixed", "setInt", 4, "java.lang.IllegalAccessException: field is final"},
      {"fixed", "Integer", 4, "java.lang.IllegalAccessException: field is final"},
      // set unwraps, then widens.
      {"l", "Integer", -5, "java.lang.Long -5"},
      {"i", "Character", 65535, "java.lang.Integer 65535"},
      {"s", "Byte", -3, "java.lang.Short -3"},
      {"b", "Byte", -1, "java.lang.Byte -1"},
      {"c", "Character", 65, "java.lang.Character A"},
      {"d", "Float", 2, "java.lang.Double 8/4"},
      {"z", "Boolean", 1, "java.lang.Boolean true"},
      {"i", "Long", 1, kMismatch},
      {"i", "Float", 2, kMismatch},
      {"z", "Integer", 1, kMismatch},
      {"i", "String", 1, kUnwrap},
      {"i", "null", 0, kNullPointer},
      // A reference field takes an instance of its type, or null.
      {"str", "String", 12, "java.lang.String 12"},
      {"str", "null", 0, "null"},
      {"str", "Integer", 1, kMismatch},
      {"any", "Integer", 1, "java.lang.Integer 1"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(Run("set", "(Ljava/lang/String;Ljava/lang/String;I)Ljava/lang/String;", Str(c.field), Str(c.kind),
                  c.value),
              c.expected)
        << c.field << " " << c.kind << " " << c.value;
}

TEST_F(Reflection, InvokeConvertsEachArgumentToItsParameter) {
  const struct {
    const char *method, *parameter, *kind;
    int32 value;
    const char *expected;
  } cases[] = {
      {"takeLong", "long", "Integer", -1, "java.lang.String long -1"},
      {"takeLong", "long", "Byte", -1, "java.lang.String long -1"},
      {"takeInt", "int", "Character", 65535, "java.lang.String int 65535"},
      {"takeInt", "int", "Byte", -1, "java.lang.String int -1"},
      {"takeInt", "int", "Long", 1, kArgument},
      {"takeInt", "int", "String", 1, kUnwrap},
      {"takeInt", "int", "null", 0, kNullPointer},
      {"takeShort", "short", "Byte", -2, "java.lang.String short -2"},
      {"takeShort", "short", "Integer", 1, kArgument},
      {"takeChar", "char", "Byte", 1, kArgument},
      {"takeDouble", "double", "Long", 3, "java.lang.String double 12"},
      {"takeDouble", "double", "Float", 1, "java.lang.String double 4"},
      {"takeBoolean", "boolean", "Boolean", 1, "java.lang.String boolean true"},
      {"takeBoolean", "boolean", "Integer", 1, kArgument},
      {"takeString", "String", "String", 5, "java.lang.String String 5"},
      {"takeString", "String", "null", 0, "java.lang.String String null"},
      {"takeString", "String", "Integer", 1, kArgument},
      {"takeNamed", "Named", "Holder", 0, "java.lang.String Named holder"},
      {"takeNamed", "Named", "String", 1, kArgument},
  };
  for (const auto &c : cases)
    EXPECT_EQ(Run("call", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)Ljava/lang/String;",
                  Str(c.method), Str(c.parameter), Str(c.kind), c.value),
              c.expected)
        << c.method << " " << c.kind;
}

TEST_F(Reflection, InvokeWrapsResultsAndChoosesByTheReceiver) {
  EXPECT_EQ(Run("results", "()Ljava/lang/String;"),
            "java.lang.Integer -9, java.lang.Long -4294967296, java.lang.Character A, java.lang.Boolean true, "
            "java.lang.Double 1/4, null, java.lang.String holder");
  EXPECT_EQ(Run("statics", "()Ljava/lang/String;"), "java.lang.String abab, java.lang.Long 2");
  // Base's method on a Derived runs the override; interface methods run
  // the implementer's; a superclass's static is listed for the subclass.
  EXPECT_EQ(Run("overrides", "()Ljava/lang/String;"),
            "java.lang.String derived, java.lang.String base, java.lang.String derived name, "
            "java.lang.String holder, java.lang.String derived title, java.lang.String static base, rf.Base");
  const char *const receivers[] = {kCount, kCount, kNullPointer, kNotInstance, "java.lang.String holder"};
  for (int32 which = 0; which < 5; ++which) EXPECT_EQ(Case("badCall", which), receivers[which]) << which;
}

TEST_F(Reflection, WhatTheCalledCodeThrowsArrivesAsItsTarget) {
  const char *const expected[] = {
      "java.lang.reflect.InvocationTargetException with java.lang.ArithmeticException: bad (same)",
      "java.lang.reflect.InvocationTargetException with java.lang.InternalError: deep",
      "java.lang.reflect.InvocationTargetException with java.lang.ArithmeticException: from constructor (same)",
  };
  for (int32 which = 0; which < 3; ++which) EXPECT_EQ(Case("targets", which), expected[which]) << which;
}

TEST_F(Reflection, ConstructorsMakeInstancesOfConcreteClassesOnly) {
  const char *const expected[] = {
      "120 made",  // a Character for an int parameter
      "java.lang.String text",
      "java.lang.InstantiationException: rf/Abstract",
      kNoMethod,  // the private one is no public constructor
      "java.lang.IllegalAccessException: rf/Holder",
      kCount,
      kNoMethod,  // an interface has none
  };
  for (int32 which = 0; which < 7; ++which) EXPECT_EQ(Case("construct", which), expected[which]) << which;
}

TEST_F(Reflection, MemberArraysListTheirSourcesInOrder) {
  const char *const expected[] = {
      // The interfaces' fields (the table's last interface first), then
      // the public fields of the class and its superclasses.
      "6 ANSWER MARK TITLE baseCount baseField derivedField",
      "1 derivedField",
      "3 ANSWER MARK TITLE",
      "4 who name title only",
      // Named's initialiser is no method of it.
      "2 name title",
      "0",
      "2 rf.Holder rf.Holder / 3 rf.Holder rf.Holder rf.Holder",
      "0 0 0",
      // The superclasses' public statics, farthest first, then the method
      // table in slot order.
      "14 kind only getClass hashCode equals notify notifyAll wait wait wait toString who name title",
  };
  for (int32 which = 0; which < 9; ++which) EXPECT_EQ(Case("members", which), expected[which]) << which;
}

TEST_F(Reflection, LookupsFindOneMemberOrRaise) {
  const char *const expected[] = {
      "rf.Base", "rf.Named", kNoField, kNoField, "int", kNoMethod, kNoMethod, "java.lang.String", "0", kNullPointer,
      // An interface's fields are public static final, whatever their
      // values.
      "42 java.lang.String sir true 19",
  };
  for (int32 which = 0; which < 11; ++which) EXPECT_EQ(Case("lookup", which), expected[which]) << which;
}

TEST_F(Reflection, ANameTooLongForAMemberNameFindsNothingRatherThanItsCutForm) {
  // Holder has a field of 255 letters; one letter more is no member's name.
  const char *const expected[] = {"255", kNoField, kNoMethod, kNoField};
  for (int32 which = 0; which < 4; ++which) EXPECT_EQ(Case("longName", which), expected[which]) << which;
}

TEST_F(Reflection, AccessIsThatOfTheCallingCode) {
  const char *const expected[] = {
      "java.lang.IllegalAccessException: rf/Holder",  // private field
      "2",                                            // package field, same package
      "java.lang.IllegalAccessException: rf/Holder",  // private method
      "java.lang.IllegalAccessException: field is final",
      "3",
      "12 12",  // a static field, the object ignored
      kNullPointer,
      kNotInstance,
      "java.lang.IllegalAccessException: rg/Guarded",  // package field of another package
      "java.lang.IllegalAccessException: rg/Guarded",  // protected method, no subclass
      // A subclass reaches the protected field on its own kind of object
      // only.
      "5 then java.lang.IllegalAccessException: rg/Guarded",
      "-3 -3",  // a long static takes an int
  };
  for (int32 which = 0; which < 12; ++which) EXPECT_EQ(Case("access", which), expected[which]) << which;
}

TEST_F(Reflection, ModifiersAndPrintedForms) {
  EXPECT_EQ(Run("modifiers", "()Ljava/lang/String;"), "11 9 2 9 401 1");
  EXPECT_EQ(Run("printed", "()Ljava/lang/String;"),
            "public static int rf.Holder.counter | public static long rf.Holder.sum(int,long,short) | "
            "public rf.Holder(int,java.lang.String)");
}

TEST_F(Reflection, UnwrappingRefusesWhatIsNoWrapper) {
  JavaValue value;
  EXPECT_EQ(UnwrapPrimitive(nullptr, &value), UNWRAP_FAILED);
  EXPECT_EQ(lt::PendingClass(), "java/lang/NullPointerException");
  lt::Clear();
  EXPECT_EQ(UnwrapPrimitive(makeJavaStringUTF("1"), &value), UNWRAP_FAILED);
  EXPECT_EQ(lt::PendingMessage(), "unwrapping conversion failed");
  lt::Clear();
  EXPECT_EQ(UnwrapPrimitive(ArrayAlloc(T_INT, 1), &value), UNWRAP_FAILED);
  EXPECT_EQ(lt::PendingClass(), "java/lang/IllegalArgumentException");
  lt::Clear();
  value.j = -2;
  EXPECT_EQ(WrapPrimitive(value, T_VOID), nullptr);
  HObject *boxed = WrapPrimitive(value, T_LONG);
  ASSERT_NE(boxed, nullptr);
  JavaValue back;
  EXPECT_EQ(UnwrapPrimitive(boxed, &back), T_LONG);
  EXPECT_EQ(back.j, -2);
  EXPECT_EQ(lt::PendingClass(), "");
}

TEST_F(Reflection, MemberSetsOtherThanPublicAndDeclared) {
  ClassHandle *holder = lt::System("rf/Holder");
  EXPECT_EQ(GetClassFields(holder, 2), nullptr);
  EXPECT_EQ(lt::PendingClass(), "java/lang/InternalError");
  EXPECT_EQ(lt::PendingMessage(), "reflect_fields");
  lt::Clear();
  EXPECT_EQ(GetClassMethods(holder, -1), nullptr);
  EXPECT_EQ(lt::PendingMessage(), "reflect_get_methods");
  lt::Clear();
  EXPECT_EQ(GetClassField(holder, "i", 2), nullptr);
  EXPECT_EQ(lt::PendingClass(), "java/lang/NoSuchFieldException");
  lt::Clear();
  EXPECT_EQ(GetClassMethod(holder, "name", nullptr, 2), nullptr);
  EXPECT_EQ(lt::PendingClass(), "java/lang/NoSuchMethodException");
  lt::Clear();
  // Constructors take every set but the public one as the declared one.
  HArray *declared = GetClassConstructors(holder, 7);
  ASSERT_NE(declared, nullptr);
  EXPECT_EQ(ArrayLength(declared), 3);
  EXPECT_EQ(lt::PendingClass(), "");
}

TEST_F(Reflection, AMemberObjectWithABadSlotNamesNothing) {
  ClassHandle *holder = lt::System("rf/Holder");
  HObject *field = GetClassField(holder, "i", MEMBER_PUBLIC);
  HObject *method = GetClassMethod(holder, "name", nullptr, MEMBER_PUBLIC);
  HObject *constructor = GetClassConstructor(holder, nullptr, MEMBER_PUBLIC);
  ASSERT_NE(field, nullptr);
  ASSERT_NE(method, nullptr);
  ASSERT_NE(constructor, nullptr);
  // The slot is each body's second word.
  for (HObject *member : {field, method, constructor}) static_cast<int32 *>(member->body)[1] = 4000;
  EXPECT_EQ(java_lang_reflect_Field_getModifiers(field), 0);
  EXPECT_EQ(java_lang_reflect_Field_getInt(field, execute_java_constructor(Env(), "rf/Holder", nullptr, "()")), 0);
  EXPECT_EQ(lt::PendingClass(), "");
  const struct {
    std::function<void()> call;
    const char *message;
  } cases[] = {
      {[&] { java_lang_reflect_Method_getModifiers(method); }, "getModifiers"},
      {[&] { java_lang_reflect_Constructor_getModifiers(constructor); }, "getModifiers"},
      {[&] { java_lang_reflect_Method_invoke(method, nullptr, nullptr); }, "invoke"},
      {[&] { java_lang_reflect_Constructor_newInstance(constructor, nullptr); }, "newInstance"},
  };
  for (const auto &c : cases) {
    c.call();
    EXPECT_EQ(lt::PendingClass(), "java/lang/InternalError") << c.message;
    EXPECT_EQ(lt::PendingMessage(), c.message);
    lt::Clear();
  }
}

TEST_F(Reflection, SignaturesNameTheirFirstType) {
  ClassHandle *holder = lt::System("rf/Holder");
  const char *next = nullptr;
  EXPECT_EQ(SignatureToClass("[[Ljava/lang/String;I)V", holder, &next), lt::System("[[Ljava/lang/String;", false));
  EXPECT_STREQ(next, "I)V");
  EXPECT_EQ(SignatureToClass(next, holder, &next), FindPrimitiveClass("int"));
  EXPECT_STREQ(next, ")V");
  EXPECT_EQ(SignatureToClass("Q", holder, nullptr), nullptr);
  EXPECT_EQ(lt::PendingClass(), "java/lang/NoClassDefFoundError");
  EXPECT_EQ(lt::PendingMessage(), "Q");
  lt::Clear();
  EXPECT_EQ(SignatureToClass("Lno/Such;", holder, nullptr), nullptr);
  EXPECT_EQ(lt::PendingMessage(), "no/Such");
  lt::Clear();
  // A name of 259 characters is looked up; one of 260 is refused.
  const std::string longest = "L" + std::string(259, 'a') + ";";
  EXPECT_EQ(SignatureToClass(longest.c_str(), holder, nullptr), nullptr);
  EXPECT_EQ(lt::PendingClass(), "java/lang/NoClassDefFoundError");
  lt::Clear();
  const std::string overlong = "L" + std::string(260, 'a') + ";";
  EXPECT_EQ(SignatureToClass(overlong.c_str(), holder, nullptr), nullptr);
  EXPECT_EQ(lt::PendingClass(), "java/lang/InternalError");
  EXPECT_EQ(lt::PendingMessage(), "signature overflow");
}

TEST_F(Reflection, ArraysWidenTheirElementsAndRefuseMismatches) {
  const char *const kElement = "java.lang.IllegalArgumentException: array element type mismatch";
  const char *const kBounds = "java.lang.ArrayIndexOutOfBoundsException";
  const char *const expected[] = {
      "-1",                  // getInt of a byte -1
      "65535",               // getInt of a char U+FFFF
      kElement,              // getInt of a long
      "36028797018963968",   // getDouble of 2^53 + 1: 2^53, in quarters
      "-2",                  // setShort into an int array
      kElement,              // setInt into a short array
      "null",                // set null into a String array
      kElement,              // set an Integer into a String array
      "-5",                  // set an Integer into a long array
      kUnwrap,               // set a String into an int array
      "java.lang.IllegalArgumentException: argument is not an array",
      "2 0",
      "java.lang.Integer -8 java.lang.String b java.lang.String java.lang.Character java.lang.Boolean true "
      "java.lang.Double 1/4",
      kBounds,
      kBounds,
      kNullPointer,
      "true -1 2 65535 -8 -12 6",  // each typed getter over a narrower element
      kElement,
      kElement,
      kElement,  // a typed getter of a reference array
      kElement,
      "65535 2 -4",
      kElement,
      kElement,  // a typed setter of a reference array
      kNullPointer,
      "false 122 3 c",
      kElement,  // a Short into a byte array
      "java.lang.Integer 123 -6 4 last java.lang.String last",
      "[I 3 [Ljava.lang.String; [[I",
      "java.lang.NegativeArraySizeException",
      kNullPointer,
      "java.lang.IllegalArgumentException",  // no array of void
      "[[I 2 3 [[Ljava.lang.String; null 0",
      "java.lang.IllegalArgumentException: zero dimensions",
      "java.lang.IllegalArgumentException: too many dimensions",
      "java.lang.NegativeArraySizeException",
      kNullPointer,
      "241",
      nullptr,  // below: a name past its buffer
      "254",
      // 100,000 longs; every 999th holds its index, the last one -99999.
      "100000 4944951",
  };
  const int32 cases = sizeof expected / sizeof expected[0];
  ClassHandle *arrays = lt::System("rf/Arrays");
  for (int32 which = 0; which < cases; ++which) {
    const std::string result =
        Text(execute_java_static_method(Env(), arrays, "run", "(I)Ljava/lang/String;", which));
    EXPECT_EQ(lt::PendingClass(), "") << which;
    if (expected[which] != nullptr) {
      EXPECT_EQ(result, expected[which]) << which;
      continue;
    }
    // 242 levels of String make a name of 260 characters, one past the
    // buffer: refused whole, never cut to a class of fewer levels.
    const std::string name = std::string(242, '[') + "Ljava/lang/String;";
    EXPECT_EQ(result, "java.lang.NoClassDefFoundError: " + name) << which;
  }
}

}  // namespace
