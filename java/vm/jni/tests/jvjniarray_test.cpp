// JNI arrays, from clients calling through the function table: arrays of
// every type made, their elements handed out in place (pieced bodies as
// copies written back by the release's mode), regions with their range
// checks across pieces, reference arrays with their element class, and
// the panics of wrong string and array arguments.

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "jvalloc.h"
#include "beanvm16/jvstring.h"
#include "beanvm16/jvsys.h"
#include "jni_fixture.h"

namespace {

using jt::classRef;
using jt::env;
using jt::fn;
using jt::local;

using JniArrayTest = jt::JniTest;
using JniArrayDeathTest = jt::JniTest;

// Resolves a reference through the VM's own call, so the tests can look at an array's body and
// compare it with what the function table returned.
HArray *arrayOf(jarray ref) { return jni_RefToObject(lt::Env(), ref); }
// Wraps the new string in a local reference, since the function table takes references and not
// object pointers.
jstring text(const char *s) { return local(reinterpret_cast<HObject *>(makeJavaStringUTF(s))); }

// Two steps: GetObjectClass gives a reference to the class, which resolves to a class handle whose
// name is read directly. The name is in internal form, so an int array gives "[I" and not "int[]".
std::string classNameOf(jobject ref) {
  const jclass cls = fn()->GetObjectClass(env(), ref);
  return unhand_class(reinterpret_cast<ClassHandle *>(jni_RefToObject(lt::Env(), cls)))->name;
}

TEST_F(JniArrayTest, ArraysOfEveryTypeAreMadeWithTheirClassAndLength) {
  struct Case {
    const char *cls;
    // The lambdas capture nothing, so they convert to this plain function pointer and one table
    // can hold the constructors of all eight types.
    jarray (*make)(jsize);
  } cases[] = {
      {"[Z", [](jsize n) { return fn()->NewBooleanArray(env(), n); }},
      {"[B", [](jsize n) { return fn()->NewByteArray(env(), n); }},
      {"[C", [](jsize n) { return fn()->NewCharArray(env(), n); }},
      {"[S", [](jsize n) { return fn()->NewShortArray(env(), n); }},
      {"[I", [](jsize n) { return fn()->NewIntArray(env(), n); }},
      {"[J", [](jsize n) { return fn()->NewLongArray(env(), n); }},
      {"[F", [](jsize n) { return fn()->NewFloatArray(env(), n); }},
      {"[D", [](jsize n) { return fn()->NewDoubleArray(env(), n); }},
  };
  for (const Case &c : cases) {
    // Length 0 checks that an empty array is a real array with its own class and not a null
    // reference. At 100000 elements even the one-byte types need a body of several pieces.
    for (const jsize length : {0, 5, 100000}) {
      const jarray a = c.make(length);
      ASSERT_GT(a, 0) << c.cls << " " << length;
      EXPECT_EQ(classNameOf(a), c.cls);
      EXPECT_EQ(fn()->GetArrayLength(env(), a), length) << c.cls;
    }
    // A negative length gives a null reference and an OutOfMemoryError without a message, not a
    // NegativeArraySizeException. It must be cleared before the next type is tried, or the pending
    // error would carry over into that case.
    EXPECT_EQ(c.make(-1), 0) << c.cls;
    EXPECT_EQ(lt::PendingClass(), "java/lang/OutOfMemoryError") << c.cls;
    EXPECT_EQ(lt::PendingMessage(), "");
    lt::Clear();
  }
}

TEST_F(JniArrayTest, SmallArraysAreHandedOutInPlace) {
  const jintArray a = fn()->NewIntArray(env(), 1000);
  // The start value 9 is neither JNI_TRUE nor JNI_FALSE, so finding JNI_FALSE afterwards proves
  // that the call stored it.
  jboolean isCopy = 9;
  jint *elements = fn()->GetIntArrayElements(env(), a, &isCopy);
  EXPECT_EQ(isCopy, JNI_FALSE);
  EXPECT_EQ(static_cast<void *>(elements), arrayOf(a)->body);
  elements[999] = 42;
  // JNI_ABORT would discard changes made to a copy. The 42 survives it because the pointer leads
  // straight into the array's body, so there is nothing to discard.
  fn()->ReleaseIntArrayElements(env(), a, elements, JNI_ABORT);
  EXPECT_EQ(*static_cast<jint *>(ArrayElementAddress(arrayOf(a), 999)), 42) << "the elements themselves: no copy";
}

// A pieced body is a copy: the release's mode says whether it is written
// back and whether it is freed.
TEST_F(JniArrayTest, PiecedArraysAreCopiesWrittenBackByTheReleaseMode) {
  // A piece holds 8192 ints, so the body has three: indexes 0 to 8191, 8192 to 16383 and 16384 to
  // 19999. The checks at 7, 8192 and 19999 look at one element in each.
  const jsize length = 20000;  // 80,000 bytes of ints
  struct Case {
    const char *what;
    // The last mode must be one that frees the copy (0 or JNI_ABORT). JNI_COMMIT writes back but
    // leaves the copy with the caller, so it can't end a list.
    std::vector<jint> modes;  // releases of one copy, in order
    bool written;
  } cases[] = {
      {"mode 0", {0}, true},
      {"abort", {JNI_ABORT}, false},
      {"commit, then abort", {JNI_COMMIT, JNI_ABORT}, true},
  };
  for (const Case &c : cases) {
    const jintArray a = fn()->NewIntArray(env(), length);
    jboolean isCopy = 0;
    jint *elements = fn()->GetIntArrayElements(env(), a, &isCopy);
    ASSERT_NE(elements, nullptr);
    EXPECT_EQ(isCopy, JNI_TRUE) << c.what;
    // A new array holds zeros, so a written-back element is told from an untouched one by its
    // value: index 7 becomes 21, index 8192 becomes 24576 and index 19999 becomes 59997.
    for (jsize i = 0; i < length; ++i) elements[i] = i * 3;
    for (const jint mode : c.modes) {
      fn()->ReleaseIntArrayElements(env(), a, elements, mode);
      // Only after a commit may the pointer still be used, as the other modes have freed the copy.
      // The -1 stored here is dropped by the abort that follows, so index 7 must still read 21
      // from the earlier commit.
      if (mode == JNI_COMMIT) elements[7] = -1;  // the copy lives on; this change is aborted
    }
    // Reads back through a region call and not the elements pointer, which may be freed by now and
    // would show the copy and not the array.
    std::vector<jint> back(length);
    fn()->GetIntArrayRegion(env(), a, 0, length, back.data());
    EXPECT_EQ(back[length - 1], c.written ? (length - 1) * 3 : 0) << c.what;
    EXPECT_EQ(back[8192], c.written ? 8192 * 3 : 0) << c.what << ": the second piece";
    EXPECT_EQ(back[7], c.written ? 21 : 0) << c.what;
  }
  // The release of a copy that could not be made does nothing.
  fn()->ReleaseIntArrayElements(env(), fn()->NewIntArray(env(), length), nullptr, 0);
  EXPECT_EQ(lt::PendingClass(), "");
}

// Every element type's region copies, and its elements, across pieces.
template <typename T>
void roundTrip(const char *what, jarray (*make)(jsize), void (*set)(jarray, jsize, jsize, const T *),
               void (*get)(jarray, jsize, jsize, T *), T *(*pin)(jarray, jboolean *), void (*unpin)(jarray, T *)) {
  // Pieces are measured in bytes, so the length is set by the smallest types: a piece of 8192 ints
  // is 32,768 bytes, and 100000 one-byte elements fill more than three of them.
  const jsize length = 100000;
  const jarray a = make(length);
  std::vector<T> values(length);
  // Even indexes hold i % 100 and odd ones hold 1. The largest value is 98, which fits a signed
  // byte, so the cast loses nothing for any of the types. Booleans get values such as 98 too and
  // must come back unchanged, not reduced to 0 or 1.
  for (jsize i = 0; i < length; ++i) values[i] = static_cast<T>(i % 2 == 0 ? i % 100 : 1);
  set(a, 0, length, values.data());
  // A region across the first piece boundary, written and read back.
  const jsize start = ARRAY_PIECE_BYTES / static_cast<jsize>(sizeof(T)) - 3, count = 7;
  // For ints the region starts at 8192 - 3 = 8189 and covers seven elements: three at the end of
  // the first piece and four at the start of the second. The value 9 occurs nowhere in the first
  // pattern, so each patched element really changes.
  const std::vector<T> patch(count, static_cast<T>(9));
  set(a, start, count, patch.data());
  // Applies the same patch to the expected values, so the full comparison also catches a store
  // that spilled outside the region.
  for (jsize i = start; i < start + count; ++i) values[i] = static_cast<T>(9);
  std::vector<T> back(length);
  get(a, 0, length, back.data());
  EXPECT_EQ(back, values) << what;
  jboolean isCopy = 0;
  // The copy is gathered from all the pieces into one run of elements, so it can be compared as a
  // plain range. It has to be released afterwards, which the caller's unpin does with mode 0.
  T *elements = pin(a, &isCopy);
  EXPECT_EQ(isCopy, JNI_TRUE) << what;
  EXPECT_EQ(std::vector<T>(elements, elements + length), values) << what;
  unpin(a, elements);
}

TEST_F(JniArrayTest, RegionsAndElementsOfEveryTypeCrossPieces) {
// Token pasting builds the five function names from one type name, so Int gives NewIntArray,
// SetIntArrayRegion and so on. The lambdas fill in the environment, and the release mode 0, to
// give every type the signatures roundTrip expects.
#define ROUND_TRIP(Type, ctype)                                                                                 \
  roundTrip<ctype>(                                                                                             \
      #Type, [](jsize n) -> jarray { return fn()->New##Type##Array(env(), n); },                                \
      [](jarray a, jsize s, jsize n, const ctype *b) { fn()->Set##Type##ArrayRegion(env(), a, s, n, b); },     \
      [](jarray a, jsize s, jsize n, ctype *b) { fn()->Get##Type##ArrayRegion(env(), a, s, n, b); },           \
      [](jarray a, jboolean *c) { return fn()->Get##Type##ArrayElements(env(), a, c); },                       \
      [](jarray a, ctype *e) { fn()->Release##Type##ArrayElements(env(), a, e, 0); })
  ROUND_TRIP(Boolean, jboolean);
  ROUND_TRIP(Byte, jbyte);
  ROUND_TRIP(Char, jchar);
  ROUND_TRIP(Short, jshort);
  ROUND_TRIP(Int, jint);
  ROUND_TRIP(Long, jlong);
  ROUND_TRIP(Float, jfloat);
  ROUND_TRIP(Double, jdouble);
#undef ROUND_TRIP
  EXPECT_EQ(lt::PendingClass(), "");
}

TEST_F(JniArrayTest, RegionsOutsideTheArrayRaiseAndCopyNothing) {
  const jintArray a = fn()->NewIntArray(env(), 10);
  // A region is inside when start and count are not negative and start + count is at most 10. So
  // 10+0 is accepted at the very end, while 11+0 is refused although it would copy nothing. The
  // INT_MAX rows have sums that don't fit in 32 bits, so a check that simply added the two could
  // wrap to a negative number and let them through.
  struct Case {
    jsize start, count;
    bool inside;
  } cases[] = {{0, 10, true},  {10, 0, true},       {5, 5, true},        {10, 1, false}, {11, 0, false},
               {-1, 1, false}, {0, -1, false},      {INT_MAX, 2, false}, {2, INT_MAX, false}};
  for (const Case &c : cases) {
    // Three values tell the outcomes apart: 7 is what a store writes, 1 is what the array holds
    // before it, and -5 marks an output buffer that was not touched.
    std::vector<jint> in(12, 7), out(12, -5);
    fn()->SetIntArrayRegion(env(), a, 0, 10, std::vector<jint>(10, 1).data());
    fn()->SetIntArrayRegion(env(), a, c.start, c.count, in.data());
    EXPECT_EQ(lt::PendingClass(), c.inside ? "" : "java/lang/ArrayIndexOutOfBoundsException") << c.start << "+" << c.count;
    EXPECT_EQ(lt::PendingMessage(), "");
    // Cleared between the two calls, so the exception seen next is the read's own and not the one
    // left by the store.
    lt::Clear();
    fn()->GetIntArrayRegion(env(), a, c.start, c.count, out.data());
    EXPECT_EQ(lt::PendingClass(), c.inside ? "" : "java/lang/ArrayIndexOutOfBoundsException") << c.start << "+" << c.count;
    lt::Clear();
    // An empty region inside the array succeeds but copies nothing, so 10+0 expects the -5 to
    // remain just as the refused rows do.
    const jint expect = c.inside && c.count > 0 ? 7 : -5;
    EXPECT_EQ(out[0], expect) << c.start << "+" << c.count << ": copied only when inside";
    if (!c.inside) {
      // Reads the whole array to rule out a partial store: for 10+1 or -1+1, no element may have
      // changed before the range was refused.
      std::vector<jint> all(10);
      fn()->GetIntArrayRegion(env(), a, 0, 10, all.data());
      EXPECT_EQ(all, std::vector<jint>(10, 1)) << c.start << "+" << c.count << ": nothing stored";
    }
  }
  // A null buffer is refused only when something would be copied.
  fn()->GetIntArrayRegion(env(), a, 3, 0, nullptr);
  EXPECT_EQ(lt::PendingClass(), "");
  fn()->SetIntArrayRegion(env(), a, 3, 1, nullptr);
  EXPECT_EQ(lt::PendingClass(), "java/lang/NullPointerException");
}

TEST_F(JniArrayTest, ObjectArraysKeepTheirElementClassAndRefuseOthers) {
  const jclass string = classRef("java/lang/String");
  const jobjectArray empty = fn()->NewObjectArray(env(), 3, string, 0);
  ASSERT_GT(empty, 0);
  EXPECT_EQ(classNameOf(empty), "[Ljava/lang/String;");
  for (jsize i = 0; i < 3; ++i) EXPECT_EQ(fn()->GetObjectArrayElement(env(), empty, i), 0);
  // Results are compared with this string by IsSameObject and not by reference value, since two
  // different references can name one object.
  const jstring x = text("x");
  const jobjectArray filled = fn()->NewObjectArray(env(), 100000, string, x);
  ASSERT_GT(filled, 0);
  EXPECT_EQ(fn()->GetArrayLength(env(), filled), 100000);
  // The first and last elements, and the two on either side of index 8192, where the int arrays
  // above change pieces. The initial element has to reach all of the body.
  for (const jsize i : {0, 8191, 8192, 99999})
    EXPECT_EQ(fn()->IsSameObject(env(), fn()->GetObjectArrayElement(env(), filled, i), x), JNI_TRUE) << i;
  // The array keeps its element class in a slot of its own, and it must be the same class the
  // system lookup gives, not merely one with that name.
  EXPECT_EQ(*ArrayElementClassSlot(arrayOf(filled)), lt::System("java/lang/String"));
  // Stores of the element class (or null) only, inside the array.
  const jstring y = text("y");
  fn()->SetObjectArrayElement(env(), filled, 99999, y);
  EXPECT_EQ(fn()->IsSameObject(env(), fn()->GetObjectArrayElement(env(), filled, 99999), y), JNI_TRUE);
  fn()->SetObjectArrayElement(env(), filled, 0, 0);
  EXPECT_EQ(fn()->GetObjectArrayElement(env(), filled, 0), 0);
  EXPECT_EQ(lt::PendingClass(), "");
  const jobject object = local(jt::newObject());
  struct Case {
    const char *what;
    // A std::function and not a function pointer, because these bodies capture the arrays and
    // references made above.
    std::function<jobject()> body;
    const char *exception;
  } cases[] = {
      {"an initial element of another class", [&] { return fn()->NewObjectArray(env(), 2, string, object); },
       "java/lang/ArrayStoreException"},
      {"a store of another class", [&] {
         // The store returns nothing, so the body returns a null reference itself and every row
         // can share the check for 0.
         fn()->SetObjectArrayElement(env(), filled, 1, object);
         return jobject{0};
       },
       "java/lang/ArrayStoreException"},
      {"a read past the end", [&] { return fn()->GetObjectArrayElement(env(), empty, 3); },
       "java/lang/ArrayIndexOutOfBoundsException"},
      {"a read before the start", [&] { return fn()->GetObjectArrayElement(env(), empty, -1); },
       "java/lang/ArrayIndexOutOfBoundsException"},
      {"a store past the end", [&] {
         fn()->SetObjectArrayElement(env(), empty, 3, x);
         return jobject{0};
       },
       "java/lang/ArrayIndexOutOfBoundsException"},
      {"a negative length", [&] { return fn()->NewObjectArray(env(), -1, string, 0); }, "java/lang/OutOfMemoryError"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.body(), 0) << c.what;
    EXPECT_EQ(lt::PendingClass(), c.exception) << c.what;
    EXPECT_EQ(lt::PendingMessage(), "") << c.what;
    lt::Clear();
  }
  // Index 1 still holds the initial x: the earlier stores changed only indexes 99999 and 0.
  EXPECT_EQ(fn()->IsSameObject(env(), fn()->GetObjectArrayElement(env(), filled, 1), x), JNI_TRUE)
      << "the refused store left the element";
  // An array of arrays holds arrays.
  const jobjectArray rows = fn()->NewObjectArray(env(), 2, classRef("[I"), fn()->NewIntArray(env(), 4));
  EXPECT_EQ(classNameOf(rows), "[[I");
  // The one int array given as the initial element fills both rows, so the second row also has
  // length 4.
  EXPECT_EQ(fn()->GetArrayLength(env(), fn()->GetObjectArrayElement(env(), rows, 1)), 4);
}

// Each wrong string or array argument prints its panic and ends the
// thread.
TEST_F(JniArrayDeathTest, WrongStringAndArrayArgumentsArePanics) {
  // In this style the child process runs the test program afresh up to the death test, instead of
  // continuing from a fork of a process that may have several threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char *what;
    std::function<void()> body;
    // The message is matched right after "JNI panic: ", so the texts for elements ("JNI scalar
    // array element type mismatch") and for regions ("JNI array element type mismatch") can't
    // stand in for each other.
    const char *message;
  } cases[] = {
      {"a null string", [] { fn()->GetStringLength(env(), 0); }, "JNI received a null string"},
      {"an object for a string", [] { fn()->GetStringUTFLength(env(), local(jt::newObject())); },
       "JNI string operation received a non string"},
      {"an array for a string", [] { fn()->GetStringChars(env(), fn()->NewCharArray(env(), 3), nullptr); },
       "JNI string operation received a non string"},
      {"a null array", [] { fn()->GetArrayLength(env(), 0); }, "JNI received a null array"},
      {"a string for an array", [] { fn()->GetArrayLength(env(), text("no")); },
       "JNI array operation received a non array"},
      {"an int array's elements as bytes", [] { fn()->GetByteArrayElements(env(), fn()->NewIntArray(env(), 2), nullptr); },
       "JNI scalar array element type mismatch"},
      {"a byte region of a char array", [] {
         jbyte b[1];
         fn()->GetByteArrayRegion(env(), fn()->NewCharArray(env(), 2), 0, 1, b);
       },
       "JNI array element type mismatch"},
      {"an int array as an object array", [] { fn()->GetObjectArrayElement(env(), fn()->NewIntArray(env(), 2), 0); },
       "JNI array element type mismatch"},
      {"an object array as ints", [] {
         jint i[1];
         fn()->SetIntArrayRegion(env(), fn()->NewObjectArray(env(), 1, jt::classRef("java/lang/Object"), 0), 0, 1, i);
       },
       "JNI array element type mismatch"},
  };
  for (const Case &c : cases) {
    // The statement runs in a child process, so the hooks set in it don't reach the other tests.
    // If the body returns without a panic, the child ends with code 0 and the expected code 1
    // fails the case.
    EXPECT_EXIT(
        {
          sysSetExitHook(jt::exitNow);
          SetConsoleOutputHook(jt::errorsOnly);
          jt::callFromJava([&](JNIEnv *, jint) {
            // Called from inside a Java call, so that there is a Java frame on the stack. The
            // expected output includes its trace line, "at jn.Natives.call".
            c.body();
            return 0;
          });
          std::exit(0);
        },
        ::testing::ExitedWithCode(1), std::string("JNI panic: ") + c.message + "\n\tat jn\\.Natives\\.call")
        << c.what;
  }
}

}  // namespace
