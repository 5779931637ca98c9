// Java programs calling native libraries through JNI, on a VM created as a
// host creates one: JNIMANGLE's names bound in the order the VM tries them
// (overloads, underscores and a letter beyond ASCII mangled), JNITEST's
// natives using strings, arrays, fields, exceptions and calls back into
// Java at real sizes, and a panic ending the process through the
// start-up record's exit hook with its trace on the console.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "basert16/prlink.h"
#include "beanvm16/jvcallin.h"
#include "beanvm16/jvexcept.h"
#include "jvhooks.h"
#include "beanvm16/jvstring.h"
#include "jnilib_fixture.h"

using namespace jl;

namespace {

int32 callMangle(int32 which) {
  return execute_java_static_method(Env(), SystemClass("jl/Mangle"), "call", "(I)I", which);
}

TEST(JniMangle, EachNativeIsBoundToTheFirstNameFoundInTheVMsOrder) {
  struct Case {
    const char *what;
    int32 which, answer;
  } cases[] = {
      {"the plain short name, the only one", 0, 1},
      {"the decorated short name before the plain one", 1, 11},
      {"the plain short name before the decorated long one", 2, 21},
      {"the decorated long name before the plain one", 3, 31},
      {"an overload's plain long name", 4, 41},
      {"an overload with a class argument, decorated long", 5, 51},
      {"an overload with arrays and a long: _3 and J", 6, 61},
      {"an underscore as _1", 7, 71},
      {"a letter beyond ASCII as five hex digits", 8, 81},
      {"an instance method's decoration counts its receiver", 9, 91},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(callMangle(c.which), c.answer) << c.what;
    EXPECT_EQ(PendingClass(Env()), "") << c.what;
    Env()->exceptionKind = 0;
  }
  EXPECT_NE(PR_FindLibrary("JNIMANGLE"), nullptr) << "loaded by its name from Java";
}

TEST(JniMangle, ANativeNoLibraryNamesRaisesUnsatisfiedLinkError) {
  EXPECT_EQ(callMangle(10), 0);
  EXPECT_EQ(PendingClass(Env()), "java/lang/UnsatisfiedLinkError");
  auto *t = static_cast<Classjava_lang_Throwable *>(Env()->exception->body);
  EXPECT_EQ(StringText(t->detailMessage).rfind("native method jl/Mangle.missing not found", 0), 0u);
  Env()->exceptionKind = 0;
}

class JniTestLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(PR_LoadLibrary("JNITEST"), nullptr);
    TakeConsole();
  }
  void TearDown() override { Env()->exceptionKind = 0; }
  ClassHandle *uses() { return SystemClass("jl/Uses"); }
  int32 callInt(const char *method) { return execute_java_static_method(Env(), uses(), method, "()I"); }
  std::string callText(const char *method, const std::string &argument) {
    auto *s = reinterpret_cast<JHandle *>(makeJavaStringUTF(argument.c_str()));
    auto *result = reinterpret_cast<JHandle *>(
        execute_java_static_method(Env(), uses(), method, "(Ljava/lang/String;)Ljava/lang/String;", s));
    return result != nullptr ? StringText(result) : "(null)";
  }
};

TEST_F(JniTestLibrary, NativesUseStringsArraysFieldsAndCallsBack) {
  EXPECT_EQ(callText("reversed", "h\xC3\xA9llo"), "oll\xE9h");  // read back as Latin-1
  EXPECT_EQ(callText("reversed", ""), "");
  EXPECT_EQ(callInt("bumped"), 505) << "the field as the native left it, read by Java";
  EXPECT_EQ(callInt("paired"), 21) << "two elements, the first the object given";
  EXPECT_EQ(callInt("calledBack"), 42);
  EXPECT_EQ(callText("raised", "bad argument"), "bad argument") << "the native's exception caught in Java";
  EXPECT_EQ(PendingClass(Env()), "");
}

TEST_F(JniTestLibrary, NativesTakeAndMakeStringsAndArraysAtRealSizes) {
  // 100,000 ints (pieced, handed out as a copy) made and summed natively.
  uint32_t expected = 0;
  for (uint32_t i = 0; i < 100000; ++i) expected += i * i;
  EXPECT_EQ(execute_java_static_method(Env(), uses(), "sumOfSquares", "(I)I", 100000), static_cast<int32>(expected));
  // A 60,000-character string reversed.
  std::string text, reversed;
  for (int i = 0; i < 60000; ++i) text += static_cast<char>('a' + i % 26);
  reversed.assign(text.rbegin(), text.rend());
  EXPECT_EQ(callText("reversed", text), reversed);
  EXPECT_EQ(PendingClass(Env()), "");
}

// A broken rule in a native: the panic's message and the Java stack on
// the console, then the start-up record's exit hook ends the process with
// status 1.
TEST_F(JniTestLibrary, APanicPrintsTheJavaStackAndEndsTheProcessThroughTheExitHook) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        callInt("panics");
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "JNI panic: JNI received a null string\n\tat jl\\.Uses\\.panics");
}

}  // namespace
