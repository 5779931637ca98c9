// Calls into Java from native code: arguments and results of every type,
// the call-in frame's place, pending exceptions before and after,
// constructors and their refusals, static initialisers, type tests and
// multi-dimensional arrays.

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "basert16/prhost.h"
#include "basert16/prlink.h"
#include "jvalloc.h"
#include "jni/jvjnienv.h"
#include "beanvm16/jvcallin.h"
#include "beanvm16/jvconsole.h"
#include "beanvm16/jvexcept.h"
#include "link/jvfind.h"
#include "interp/jvinterp.h"
#include "link/jvlink.h"
#include "beanvm16/jvnative.h"
#include "beanvm16/jvstring.h"
#include "link_fixture.h"
#include "shapes_natives.h"

namespace {

using lt::Env;

// Where the call-in frame that called the method running ci/Calls.nested
// was placed.
struct Seen {
  // Both fields stay null until ci_Calls_nested runs and finds a current frame with a predecessor.
  JavaFrame *callInFrame = nullptr;
  JavaStack *callInSegment = nullptr;
} g_seen;

ClassHandle *calls() { return lt::System("ci/Calls"); }

// Passes its variable arguments on as a va_list, because only the vararg entry takes the second
// result word and the float flag. A 64-bit result comes back as high word in the return value and
// low word in second; second may be null when the result is a single word.
int32 callStatic(CallInSecondWord *second, bool16 floatsAsFloats, ClassHandle *cb, const char *name,
                 const char *signature, ...) {
  va_list args;
  va_start(args, signature);
  const int32 result =
      do_execute_java_method_vararg(Env(), cb, name, signature, nullptr, PR_TRUE, args, second, floatsAsFloats);
  va_end(args);
  return result;
}

// Rebuilds a 64-bit result from its two halves. The low word goes first because that is the memory
// order of a little-endian host: for 2^40 + 7 the halves are high 0x100 and low 7, stored as {7,
// 0x100}. T must be eight bytes wide, since sizeof value bytes are copied out of the two words.
template <typename T>
T joined(int32 high, const CallInSecondWord &low) {
  const uint32 words[2] = {low.word, static_cast<uint32>(high)};
  T value;
  std::memcpy(&value, words, sizeof value);
  return value;
}

// A float result travels as its raw bits in the int32 return value, so tests compare bit patterns:
// 4.5f is 0x40900000, not the integer 4.
uint32 floatBits(float f) {
  uint32 bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

// Gives the address of the static itself, so a test that wants a value from before a call must
// copy it out first.
int32 *staticInt(ClassHandle *cb, const char *name) { return static_cast<int32 *>(FindStaticFieldAddress(cb, name)); }

// The offset counts bytes from the object's body, hence the char pointer. It also serves for
// reference fields, whose 32-bit pointer the caller casts back.
int32 fieldOf(HObject *object, ClassHandle *cb, const char *name) {
  int32 value;
  std::memcpy(&value, static_cast<char *>(object->body) + lt::FieldNamed(cb, name)->u.offset, sizeof value);
  return value;
}

// A frame of a method made current, as a native called from it would see.
class RunningIn {
 public:
  // Builds the frame in place over the stack words at the given address, which must lie in the
  // first segment because that is recorded as the frame's segment. A null mb gives a frame without
  // a method, which changes where a call-in frame is placed above it.
  RunningIn(MethodBlock *mb, uint32 *at) {
    saved_ = Env()->currentFrame;
    frame_ = reinterpret_cast<JavaFrame *>(at);
    // Clears what earlier calls left in these stack words, so that every field not set below is
    // zero.
    std::memset(frame_, 0, sizeof(JavaFrame));
    frame_->method = mb;
    frame_->segment = Env()->firstSegment;
    // The operand stack starts empty: its top is its first word.
    frame_->stackTop = frame_->operands;
    frame_->prev = saved_;
    Env()->currentFrame = frame_;
  }
  // Only the current frame pointer is put back; the stack words keep their contents. Instances
  // must therefore end in the reverse order of their making, which block scope ensures.
  ~RunningIn() { Env()->currentFrame = saved_; }
  JavaFrame *frame() const { return frame_; }

 private:
  JavaFrame *frame_, *saved_;
};

class CallInTest : public lt::LinkTest {
 protected:
  void SetUp() override {
    lt::LinkTest::SetUp();
    // g_seen is global and outlives a test, so without this a test could read the frame recorded
    // by an earlier one.
    g_seen = Seen{};
  }
  lt::ConsoleCapture console_;
};

TEST_F(CallInTest, StaticCallsPassEveryArgumentTypeAndReturnEveryResult) {
  ClassHandle *cb = calls();
  // The first four arguments add up to -3 + 97 - 300 + 100000 = 99794, so the true boolean
  // accounts for the remaining 1000. Each type thus leaves its own mark on the result, and the
  // negative byte and short show that signs survive.
  EXPECT_EQ(execute_java_static_method(Env(), cb, "sum", "(BCSIZ)I", -3, 'a', -300, 100000, 1), 100794);
  EXPECT_EQ(execute_java_static_method(Env(), cb, "odd", "(I)Z", 7), 1);
  EXPECT_EQ(execute_java_static_method(Env(), cb, "odd", "(I)Z", -8), 0);

  // Starts as all ones so that a low word that is never written cannot pass for the expected 7.
  CallInSecondWord second{0xFFFFFFFF};
  int32 high = callStatic(&second, PR_FALSE, cb, "wide", "(JDI)J", int64{1} << 40, 2.75, 5);
  EXPECT_EQ(joined<int64>(high, second), (int64{1} << 40) + 7);
  // -3.5 has a low word of zero, while second still holds 7 from the call before, so this passes
  // only if the low word is stored again.
  high = callStatic(&second, PR_FALSE, cb, "half", "(D)D", -7.0);
  EXPECT_EQ(joined<double>(high, second), -3.5);

  // Floats come promoted to double unless the caller says they are not.
  EXPECT_EQ(static_cast<uint32>(callStatic(nullptr, PR_FALSE, cb, "scale", "(FI)F", 1.5, 3)), floatBits(4.5f));
  // Here the float goes in as its bit pattern in an integer argument, since C would promote a real
  // float to double in a variable argument list. Both forms must give 1.5 * 3 = 4.5.
  EXPECT_EQ(static_cast<uint32>(callStatic(nullptr, PR_TRUE, cb, "scale", "(FI)F", floatBits(1.5f), 3)),
            floatBits(4.5f));

  // Only from[2] is filled and at[0] names that index, so getting picked back shows that both
  // array references arrived in their places. The null passed for the String[][] covers a null
  // reference argument.
  HArray *from = ArrayAlloc(T_CLASS, 3);
  HArray *at = ArrayAlloc(T_INT, 1);
  Hjava_lang_String *picked = makeJavaStringUTF("picked");
  *static_cast<HObject **>(ArrayElementAddress(from, 2)) = picked;
  *static_cast<int32 *>(ArrayElementAddress(at, 0)) = 2;
  EXPECT_EQ(execute_java_static_method(Env(), cb, "pick",
                                       "([Ljava/lang/Object;[I[[Ljava/lang/String;)Ljava/lang/Object;", from, at,
                                       nullptr),
            reinterpret_cast<int32>(picked));

  // The counter is compared with its value before the call. A void method returns 0 just as a
  // failed call does, so the increment is what proves that the body ran.
  const int32 before = *staticInt(cb, "initialised");
  EXPECT_EQ(execute_java_static_method(Env(), cb, "nothing", "()V"), 0);
  EXPECT_EQ(*staticInt(cb, "initialised"), before + 1);
  EXPECT_FALSE(exceptionOccurred(Env()));
  // The call-in frame has been popped again: outside any call there is no current frame.
  EXPECT_EQ(Env()->currentFrame, nullptr);
}

TEST_F(CallInTest, InstanceCallsDispatchByNameAndNotWithAMethodBlock) {
  ClassHandle *cb = calls();
  // The class can be given by handle with a null name, as here, or by name with a null handle, as
  // in the next line.
  HObject *plain = execute_java_constructor(Env(), nullptr, cb, "(I)", 40);
  HObject *derived = execute_java_constructor(Env(), "ci/More", nullptr, "()");
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(derived, nullptr);
  EXPECT_EQ(execute_java_dynamic_method(Env(), plain, "plus", "(I)I", 2), 42);
  // By name the lookup starts at the receiver's class and finds the override in ci/More, giving 2.
  // With the method block of ci/Calls the same receiver runs exactly that method and gives 1.
  EXPECT_EQ(execute_java_dynamic_method(Env(), derived, "who", "()I"), 2);
  MethodBlock *who = lt::MethodNamed(cb, "who");
  EXPECT_EQ(do_execute_java_method(Env(), derived, nullptr, nullptr, who, PR_FALSE), 1);
  MethodBlock *twice = lt::MethodNamed(cb, "twice");
  // A null environment is accepted too. For a static method the class handle takes the receiver's
  // place, and the block makes name and signature unnecessary.
  EXPECT_EQ(do_execute_java_method(nullptr, cb, nullptr, nullptr, twice, PR_TRUE, 21), 42);
  EXPECT_EQ(fieldOf(derived, cb, "base"), 1);
  // An array receiver is called through java/lang/Object.
  HArray *array = ArrayAlloc(T_INT, 2);
  EXPECT_EQ(execute_java_dynamic_method(Env(), array, "equals", "(Ljava/lang/Object;)Z", array), 1);
}

TEST_F(CallInTest, AnExceptionPendingBeforeIsDroppedAndOneRaisedStays) {
  ClassHandle *cb = calls();
  struct Case {
    // Used only for the cases without an exception object; where withObject is set, SignalError
    // makes the pending state and kind merely labels a failure.
    int8 kind;
    bool withObject;
  } before[] = {{1, true}, {-1, false}, {2, false}};
  for (const Case &c : before) {
    if (c.withObject) {
      SignalError(Env(), "java/lang/InternalError", "old");
    } else {
      // Sets the kind alone, with no exception object, so the call has to drop a pending state
      // that consists of nothing but this field.
      Env()->exceptionKind = c.kind;
    }
    EXPECT_EQ(execute_java_static_method(Env(), cb, "twice", "(I)I", 4), 8) << int{c.kind};
    EXPECT_FALSE(exceptionOccurred(Env()));
    // Checks the field itself as well, since it has to be back at 0 whichever value it held
    // before.
    EXPECT_EQ(Env()->exceptionKind, 0);
  }
  // A raised exception makes the result 0, which is also a valid int result; callers have to ask
  // for a pending exception to tell the two apart.
  EXPECT_EQ(execute_java_static_method(Env(), cb, "fail", "(I)I", 4), 0);
  EXPECT_EQ(lt::PendingClass(), "java/lang/RuntimeException");
  EXPECT_EQ(lt::PendingMessage(), "failed");
  EXPECT_EQ(Env()->currentFrame, nullptr);
  lt::Clear();
  // Lookup and resolution errors are those of the invoke instruction.
  EXPECT_EQ(execute_java_static_method(Env(), cb, "absent", "()V"), 0);
  EXPECT_EQ(lt::PendingClass(), "java/lang/NoSuchMethodError");
  EXPECT_EQ(lt::PendingMessage(), "ci.Calls: method absent ()V not found");
}

TEST_F(CallInTest, AnInvalidSignaturePrintsAndLeavesInternalErrorPending) {
  ClassHandle *cb = calls();
  const int32 before = *staticInt(cb, "initialised");
  for (const char *signature : {"(Q)V", "()Q", "(I", "([)V", "(Ljava/lang/Object)V", "V"}) {
    // Empties the capture so that the comparison below sees only the text printed for this
    // signature.
    console_.Take();
    lt::Clear();
    EXPECT_EQ(execute_java_static_method(Env(), cb, "nothing", signature), 0) << signature;
    if (std::strcmp(signature, "()Q") == 0) {
      // The arguments are well formed: the lookup finds no such method.
      EXPECT_EQ(lt::PendingClass(), "java/lang/NoSuchMethodError");
      continue;
    }
    EXPECT_EQ(console_.Take(), "Invalid method signature '" + std::string(signature) + "'\n");
    EXPECT_EQ(lt::PendingClass(), "java/lang/InternalError") << signature;
    EXPECT_EQ(lt::PendingMessage(), "Invalid method signature '" + std::string(signature) + "'");
  }
  // The method that the bad signatures named must not have run for any of them.
  EXPECT_EQ(*staticInt(cb, "initialised"), before);
  EXPECT_EQ(Env()->currentFrame, nullptr);
}

TEST_F(CallInTest, ACallInFrameReservesTwoOperandWordsAndMovesOnWhenTheyDoNotFit) {
  ClassHandle *cb = calls();
  JavaStack *first = Env()->firstSegment;
  // A frame without a method takes the call-in frame three words above its
  // operand top; the call-in frame needs its header and two words even
  // for a method without arguments.
  struct Case {
    // Words between the running frame's operand top and the end of the segment. The first case is
    // the exact fit, 3 for the gap, the header and 2 operand words; the second is one word short
    // and must go to another segment.
    int32 wordsLeft;
    bool moves;
  } cases[] = {{3 + JAVAFRAME_HEADER_WORDS + 2, false}, {3 + JAVAFRAME_HEADER_WORDS + 1, true}};
  for (const Case &c : cases) {
    uint32 *top = first->end - c.wordsLeft;
    // Backs up by one header so that the frame's operands begin exactly at top, which the
    // assertion after it confirms.
    RunningIn running(nullptr, top - JAVAFRAME_HEADER_WORDS);
    ASSERT_EQ(running.frame()->operands, top);
    EXPECT_EQ(execute_java_static_method(Env(), cb, "viaNativeNoArgs", "()I"), 41) << c.wordsLeft;
    if (c.moves) {
      ASSERT_NE(first->next, nullptr);
      EXPECT_EQ(g_seen.callInSegment, first->next);
      // In a new segment the call-in frame starts at the first data word, without the three-word
      // gap it gets above a frame in the same segment.
      EXPECT_EQ(reinterpret_cast<uint32 *>(g_seen.callInFrame), first->next->data);
    } else {
      EXPECT_EQ(g_seen.callInSegment, first);
      EXPECT_EQ(reinterpret_cast<uint32 *>(g_seen.callInFrame), top + 3);
    }
  }
}

TEST_F(CallInTest, ANativeCallsBackIntoJavaAboveItsCallersOperands) {
  ClassHandle *cb = calls();
  EXPECT_EQ(execute_java_static_method(Env(), cb, "viaNative", "(I)I", 5), 11);
  EXPECT_FALSE(exceptionOccurred(Env()));
  // With a running method the call-in frame goes past its whole operand
  // stack.
  MethodBlock *twice = lt::MethodNamed(cb, "twice");
  // Also replaces what g_seen recorded for the call above: the next call goes through
  // ci_Calls_nested again and overwrites it.
  RunningIn running(twice, Env()->firstSegment->data + 40);
  EXPECT_EQ(execute_java_static_method(Env(), cb, "viaNativeNoArgs", "()I"), 41);
  // The running frame's operand stack is empty, yet the call-in frame lies maxstack words up. The
  // distance comes from the method's limit and not from the current depth, so operands pushed
  // later cannot run into it.
  EXPECT_EQ(reinterpret_cast<uint32 *>(g_seen.callInFrame), running.frame()->operands + twice->maxstack);
}

TEST_F(CallInTest, CallsNestedThroughNativesStopAtTheNativeStacksEnd) {
  ClassHandle *cb = calls();
  EXPECT_EQ(execute_java_static_method(Env(), cb, "deep", "(I)I", 5), 5);
  EXPECT_FALSE(exceptionOccurred(Env()));
  EXPECT_EQ(Env()->currentFrame, nullptr);
  // Each Java -> native -> Java level takes native stack, which a thread
  // has only so much of: the nest ends in StackOverflowError, not an
  // overrun, and the environment is whole afterwards.
  EXPECT_EQ(execute_java_static_method(Env(), cb, "deep", "(I)I", 300), 0);
  EXPECT_EQ(lt::PendingClass(), "java/lang/StackOverflowError");
  exceptionClear(Env());
  EXPECT_EQ(Env()->currentFrame, nullptr);
  // The same shallow call as at the start must work again, which shows that the overflow left no
  // frames or stack use behind.
  EXPECT_EQ(execute_java_static_method(Env(), cb, "deep", "(I)I", 5), 5);
  EXPECT_FALSE(exceptionOccurred(Env()));
}

// JNI functions of ci/Calls.
extern "C" int16 jniNarrow(void *, int32, int32 value) { return static_cast<int16>(value); }
// The four parameters take 4 + 4 + 4 + 8 = 20 bytes with 32-bit pointers, which is the number in
// the decorated name Java_ci_Calls_echo is registered under. The unused int64 is there to make up
// that size.
extern "C" int32 jniEcho(void *, int32, int32 text, int64) { return text; }

TEST_F(CallInTest, BytecodeCallsAJNINativeThroughItsLinkerAndGetsJavaWords) {
  ClassHandle *cb = calls();
  // One entry has the plain name and the other the decorated one with underscore and byte count,
  // so both spellings are looked up. The null entry ends the table, and static storage keeps it
  // alive after the test returns.
  static const PRStaticSymbol table[] = {{"Java_ci_Calls_narrow", reinterpret_cast<void *>(jniNarrow)},
                                         {"_Java_ci_Calls_echo@20", reinterpret_cast<void *>(jniEcho)},
                                         {nullptr, nullptr}};
  PR_LoadStaticLibrary("ci jni", table);
  // The low 16 bits of 0x1FFFB are 0xFFFB, that is -5 as a short, and the expected -4 is one more.
  // Had the short not been sign-extended to a full Java word, 65531 would have come back and led
  // to 65532.
  EXPECT_EQ(execute_java_static_method(Env(), cb, "viaJni", "(I)I", 0x1FFFB), -4);
  EXPECT_EQ(lt::MethodNamed(cb, "narrow")->invoker, InvokeJNINative);
  Hjava_lang_String *text = makeJavaStringUTF("echo");
  // The result must be the String object itself, not a JNI local reference to it.
  EXPECT_EQ(execute_java_static_method(Env(), cb, "echoed", "(Ljava/lang/String;)Ljava/lang/String;", text),
            reinterpret_cast<int32>(text));
  // The local references made for the native's arguments have been released by the time the call
  // returns.
  EXPECT_EQ(Env()->jniEnv.localRefs.top, 0);
  EXPECT_FALSE(exceptionOccurred(Env()));
}

TEST_F(CallInTest, ConstructorsAreFoundCheckedAndRun) {
  ClassHandle *cb = calls(), *texts = lt::System("lk/Texts");
  // Makes a signature of n characters in all, the parentheses included, so n must be at least 2.
  auto ofLength = [](size_t n) { return "(" + std::string(n - 2, 'I') + ")"; };
  // Kept as a word so that one argument column can hold both ints and references.
  const uint32 four = reinterpret_cast<uint32>(makeJavaStringUTF("four"));
  // An environment of -1 asks for construction without the access check: the cases that fail with
  // IllegalAccessException under Env() succeed with it from the same calling class.
  ExecEnv *unchecked = reinterpret_cast<ExecEnv *>(-1);
  struct Case {
    ExecEnv *ee;
    const char *name;
    std::string signature;
    uint32 argument;
    // Runs the case under a frame of a method of lk/Texts, so that the caller belongs to another
    // package than ci. Otherwise the frame has no method and so no calling class.
    bool fromOtherPackage;
    const char *error, *message;
    // Expected value of the field base; 0 means that it is not compared, as for ci/Hidden.
    int32 base;
  } cases[] = {
      {Env(), "ci/Calls", "(I)", 12, false, "", "", 12},
      {nullptr, "ci/Calls", "()", 0, false, "", "", 1},
      {Env(), "ci/Calls", ofLength(256), 0, false, "java/lang/InternalError", "signature overflow", 0},
      {Env(), "ci/Calls", ofLength(255), 0, false, "java/lang/InternalError", "signature overflow", 0},
      {Env(), "ci/Calls", ofLength(254), 0, false, "java/lang/NoSuchMethodError", "", 0},
      {Env(), "ci/Calls", "(Z)", 0, false, "java/lang/NoSuchMethodError", "", 0},
      {Env(), "ci/Nowhere", "()", 0, false, "java/lang/NoClassDefFoundError", "ci/Nowhere", 0},
      {Env(), "ci/Abstract", "()", 0, false, "java/lang/InstantiationException", "ci/Abstract", 0},
      {Env(), "java/lang/Cloneable", "()", 0, false, "java/lang/InstantiationException", "java/lang/Cloneable", 0},
      {Env(), "ci/Hidden", "()", 0, true, "java/lang/IllegalAccessException", "ci/Hidden", 0},
      {unchecked, "ci/Hidden", "()", 0, true, "", "", 0},
      {Env(), "ci/Hidden", "()", 0, false, "", "", 0},
      {Env(), "ci/Calls", "(Ljava/lang/String;)", four, true, "java/lang/IllegalAccessException", "", 0},
      {unchecked, "ci/Calls", "(Ljava/lang/String;)", four, true, "", "", 4},
  };
  // The length cases sit on the limit: 254 characters still reach the lookup and fail there for
  // want of such a constructor, while 255 and 256 are refused as overflow.
  for (const Case &c : cases) {
    lt::Clear();
    RunningIn running(c.fromOtherPackage ? lt::MethodNamed(texts, "shared") : nullptr, Env()->firstSegment->data);
    // The argument is passed even when the signature is "()"; C lets a variadic function leave
    // surplus arguments unread.
    HObject *made = execute_java_constructor(c.ee, c.name, nullptr, c.signature.c_str(), c.argument);
    EXPECT_EQ(lt::PendingClass(), c.error) << c.name << c.signature;
    EXPECT_EQ(lt::PendingMessage(), c.message) << c.name << c.signature;
    // An object must come back exactly when no error is expected.
    EXPECT_EQ(made == nullptr, *c.error != '\0') << c.name << c.signature;
    if (made != nullptr && c.base != 0) {
      EXPECT_EQ(fieldOf(made, cb, "base"), c.base) << c.signature;
    }
  }
}

TEST_F(CallInTest, AConstructorThatRaisesStillGivesItsObject) {
  ClassHandle *throws = lt::System("ci/Throws");
  HObject *made = execute_java_constructor(Env(), nullptr, throws, "()");
  // A non-null result does not mean success here: the caller has to check for a pending exception
  // as well.
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(lt::PendingClass(), "java/lang/RuntimeException");
  EXPECT_EQ(lt::PendingMessage(), "in constructor");
  // The static holds the reference of the object under construction, so the object returned is the
  // very one whose constructor raised.
  EXPECT_EQ(*staticInt(throws, "last"), reinterpret_cast<int32>(made));
}

TEST_F(CallInTest, AStaticInitialiserRunsOnceAndCanNeverRunAgain) {
  ClassHandle *once = lt::System("ci/InitOnce");
  // The class has already been initialised by the time lt::System returns it.
  EXPECT_EQ(*staticInt(once, "runs"), 1);
  MethodBlock *clinit = lt::MethodNamed(once, "<clinit>");
  // After its one run the initialiser has no code left and its invoker is the one for abstract
  // methods. That is why the explicit call below ends in AbstractMethodError and leaves runs at 1.
  EXPECT_EQ(clinit->code, nullptr);
  EXPECT_EQ(clinit->invoker, InvokeAbstractMethod);
  EXPECT_EQ(do_execute_java_method(Env(), once, nullptr, nullptr, clinit, PR_TRUE), 0);
  EXPECT_EQ(lt::PendingClass(), "java/lang/AbstractMethodError");
  EXPECT_EQ(lt::PendingMessage(), "<clinit>");
  EXPECT_EQ(*staticInt(once, "runs"), 1);
}

TEST_F(CallInTest, AnInitialisersExceptionIsWrappedUnlessItIsAnError) {
  struct Case {
    // carried and carriedMessage describe the exception inside the wrapper; they are null where an
    // Error is left pending as it is.
    const char *name, *pending, *message, *carried, *carriedMessage;
  } cases[] = {
      {"lk/Thrower", "java/lang/ExceptionInInitializerError", "", "java/lang/RuntimeException", "thrown"},
      {"ci/InitError", "java/lang/InternalError", "from clinit", nullptr, nullptr},
  };
  ClassHandle *wrapper = lt::System("java/lang/ExceptionInInitializerError");
  for (const Case &c : cases) {
    lt::Clear();
    EXPECT_EQ(FindClass(Env(), c.name, PR_TRUE), nullptr) << c.name;
    EXPECT_EQ(lt::PendingClass(), c.pending) << c.name;
    EXPECT_EQ(lt::PendingMessage(), c.message) << c.name;
    if (c.carried == nullptr) continue;
    // Has to be read before the pending state is cleared, since the wrapper is reached through
    // Env()->exception.
    auto *carried = reinterpret_cast<HObject *>(fieldOf(Env()->exception, wrapper, "exception"));
    ASSERT_NE(carried, nullptr);
    lt::Clear();
    // Makes the carried exception the pending one, because PendingClass and PendingMessage take no
    // object and look only at what is pending.
    Env()->exceptionKind = 1;
    Env()->exception = carried;
    EXPECT_EQ(lt::PendingClass(), c.carried);
    EXPECT_EQ(lt::PendingMessage(), c.carriedMessage);
  }
}

TEST_F(CallInTest, TypeTestsOfObjectsArraysAndInterfaces) {
  ClassHandle *object = lt::System("java/lang/Object"), *cloneable = lt::System("java/lang/Cloneable"),
              *serializable = lt::System("java/io/Serializable"), *string = lt::System("java/lang/String"),
              *cb = calls(), *more = lt::System("ci/More"), *exception = lt::System("java/lang/Exception");
  ClassHandle *ints = lt::System("[I"), *longs = lt::System("[J"), *objects = lt::System("[Ljava/lang/Object;"),
              *objects2 = lt::System("[[Ljava/lang/Object;"), *objects3 = lt::System("[[[Ljava/lang/Object;"),
              *strings = lt::System("[Ljava/lang/String;"), *strings2 = lt::System("[[Ljava/lang/String;"),
              *cloneables = lt::System("[Ljava/lang/Cloneable;"), *calls2 = lt::System("[[Lci/Calls;"),
              *ints2 = lt::System("[[I");
  int32 counts[2] = {2, 3};
  HObject *intArray = ArrayAlloc(T_INT, 4), *stringArray2 = MultiArrayAlloc(2, strings2, counts);
  HObject *intArray2 = MultiArrayAlloc(2, ints2, counts);
  // derived and thrown are allocated without running a constructor; a type test needs only the
  // object's class.
  HObject *plain = execute_java_constructor(Env(), nullptr, cb, "()"), *derived = ObjectAlloc(more);
  HObject *thrown = ObjectAlloc(exception);
  ASSERT_NE(stringArray2, nullptr);
  // Null passes, as in a Java cast and unlike the instanceof operator. Arrays compare level by
  // level: int[][] is an Object[] because its elements are int[] objects, while int[] is not, its
  // elements being primitive. String[][] is a Cloneable[] for the same reason, since every array
  // is Cloneable.
  struct Case {
    HObject *object;
    ClassHandle *cb;
    bool expected;
    const char *what;
  } cases[] = {
      {nullptr, string, true, "null"},
      {intArray, object, true, "int[] Object"},
      {intArray, cloneable, true, "int[] Cloneable"},
      {intArray, serializable, true, "int[] Serializable"},
      {intArray, ints, true, "int[] int[]"},
      {intArray, longs, false, "int[] long[]"},
      {intArray, objects, false, "int[] Object[]"},
      {intArray, string, false, "int[] String"},
      {intArray2, objects, true, "int[][] Object[]"},
      {intArray2, ints, false, "int[][] int[]"},
      {stringArray2, objects, true, "String[][] Object[]"},
      {stringArray2, objects2, true, "String[][] Object[][]"},
      {stringArray2, strings2, true, "String[][] String[][]"},
      {stringArray2, cloneables, true, "String[][] Cloneable[]"},
      {stringArray2, strings, false, "String[][] String[]"},
      {stringArray2, objects3, false, "String[][] Object[][][]"},
      {stringArray2, calls2, false, "String[][] Calls[][]"},
      {derived, cb, true, "More Calls"},
      {plain, more, false, "Calls More"},
      {derived, object, true, "More Object"},
      {plain, cloneable, false, "Calls Cloneable"},
      {thrown, serializable, true, "Exception Serializable (through Throwable)"},
      {plain, objects, false, "Calls Object[]"},
  };
  for (const Case &c : cases) EXPECT_EQ(is_instance_of(c.object, c.cb, Env()) != 0, c.expected) << c.what;
  EXPECT_TRUE(is_subclass_of(more, object, Env()));
  EXPECT_FALSE(is_subclass_of(object, more, Env()));
  // Throwable names the interface itself, which is how Exception comes to pass the Serializable
  // test above.
  EXPECT_TRUE(ImplementsInterface(lt::System("java/lang/Throwable"), serializable));
}

TEST_F(CallInTest, MultiDimensionalArraysHaveTheirLevelsElementClasses) {
  ClassHandle *ints3 = lt::System("[[[I"), *ints2 = lt::System("[[I"), *ints = lt::System("[I");
  // Reads an element as an array reference, so it fits only arrays of references and not the int
  // leaves.
  auto element = [](HArray *a, int32 i) { return *static_cast<HArray **>(ArrayElementAddress(a, i)); };
  {  // every level: the last one is int arrays
    int32 counts[3] = {2, 3, 4};
    HArray *a = MultiArrayAlloc(3, ints3, counts);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(ArrayLength(a), 2);
    EXPECT_EQ(*ArrayElementClassSlot(a), ints2);
    HArray *middle = element(a, 1);
    EXPECT_EQ(ArrayLength(middle), 3);
    EXPECT_EQ(*ArrayElementClassSlot(middle), ints);
    HArray *leaf = element(middle, 2);
    // An int array is told by the type in its methods word; the element class is checked only on
    // the levels that hold references.
    EXPECT_EQ(ArrayTypeOfMethods(leaf->methods), T_INT);
    EXPECT_EQ(ArrayLength(leaf), 4);
  }
  {  // fewer levels than dimensions: the last level made holds nulls
    int32 counts[2] = {2, 3};
    HArray *a = MultiArrayAlloc(2, ints3, counts);
    HArray *middle = element(a, 0);
    EXPECT_EQ(ArrayTypeOfMethods(middle->methods), T_CLASS);
    EXPECT_EQ(*ArrayElementClassSlot(middle), ints);
    EXPECT_EQ(element(middle, 2), nullptr);
  }
  {  // a first level of none
    // With no rows to make, the second count of 5 has nothing to apply to.
    int32 counts[2] = {0, 5};
    HArray *a = MultiArrayAlloc(2, ints2, counts);
    EXPECT_EQ(ArrayLength(a), 0);
  }
  {  // 100,000 rows: the elements past the first piece are in the directory
    ClassHandle *objects2 = lt::System("[[Ljava/lang/Object;");
    int32 counts[2] = {100000, 1};
    HArray *a = MultiArrayAlloc(2, objects2, counts);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(ArrayLength(a), 100000);
    // The first and last rows, and the two on either side of the boundary at 8192, where the
    // elements stop being in the first piece.
    for (int32 i : {0, 8191, 8192, 99999}) {
      HArray *row = element(a, i);
      ASSERT_NE(row, nullptr) << i;
      EXPECT_EQ(ArrayLength(row), 1);
      EXPECT_EQ(*ArrayElementClassSlot(row), lt::System("java/lang/Object"));
    }
    // Two neighbours across the boundary must be different rows, which fails if both indexes lead
    // to the same slot.
    EXPECT_NE(element(a, 8191), element(a, 8192));
  }
}

// Asks for the address of each character separately, because a long array is stored in pieces and
// cannot be read as one run. The text starts at offset in the value array, not necessarily at its
// first element.
std::u16string charsOf(Hjava_lang_String *s) {
  auto *body = static_cast<Classjava_lang_String *>(s->body);
  std::u16string text;
  for (int32 i = 0; i < body->count; ++i) {
    unicode c;
    std::memcpy(&c, ArrayElementAddress(body->value, body->offset + i), sizeof c);
    text += static_cast<char16_t>(c);
  }
  return text;
}

TEST_F(CallInTest, StringsAreMadeByTheirJavaConstructorAndThePropertyIsAskedOfSystem) {
  // The platform encoding is System's file.encoding, as VM creation sets
  // it up.
  ClassHandle *system = lt::System("java/lang/System");
  ASSERT_NE(system, nullptr);
  // Must come before the table below, whose initialisers already convert a platform string and so
  // need the encoding.
  execute_java_static_method(Env(), system, "initializeSystemClass", "()V");
  ASSERT_EQ(lt::PendingClass(), "") << lt::PendingMessage();
  // C0 80 is the two-byte form of U+0000 in Java's modified UTF-8; the expected text gives its
  // length because a plain literal would end at that zero. In makeJavaString the byte E9 is a
  // negative char and widens to FFE9.
  struct Case {
    Hjava_lang_String *made;
    std::u16string text;
  } cases[] = {
      {makeJavaStringUTF("caf\xC3\xA9 \xE2\x82\xAC"), u"caf\u00E9 \u20AC"},
      {makeJavaStringUTF("\xC0\x80x"), std::u16string(u"\0x", 2)},
      {makeJavaString("A\xE9", 2), u"A\uFFE9"},
      // makeJavaString sign-extends as ever; the platform conversion
      // (8859_1 here) does not.
      {makeJavaStringFromPlatformCString("A\xE9", 2), u"A\u00E9"},
  };
  for (const Case &c : cases) {
    ASSERT_NE(c.made, nullptr);
    EXPECT_EQ(charsOf(c.made), c.text);
  }
  EXPECT_STREQ(makePlatformCString(makeJavaStringUTF("A\xC3\xA9")), "A\xE9");
  // The constructor copies the characters, also those of a long text.
  std::u16string text(70000, u'a');
  // Every seventh character is U+20AC, which does not fit in a byte, and the rest run through the
  // alphabet. The mixed pattern repeats only after 182 characters, so lost, narrowed or misplaced
  // stretches show up.
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(i % 7 == 0 ? 0x20AC : 'a' + i % 26);
  HArray *chars = makeJavaCharArray(reinterpret_cast<const unicode *>(text.data()), 70000);
  Hjava_lang_String *s = execute_java_constructor(Env(), "java/lang/String", nullptr, "([C)", chars);
  ASSERT_NE(s, nullptr);
  EXPECT_NE(static_cast<Classjava_lang_String *>(s->body)->value, chars);
  EXPECT_EQ(charsOf(s), text);
  EXPECT_FALSE(exceptionOccurred(Env()));
}

}  // namespace

// The native half of the recursion: each deep that calls down comes back here and enters Java
// again through a new call-in, using native stack at every level.
extern "C" int32 ci_Calls_down(void *, int32 n) {
  return execute_java_static_method(EE(), calls(), "deep", "(I)I", n);
}

extern "C" int32 ci_Calls_nested(void *, int32 value) {
  ExecEnv *ee = EE();
  // The current frame is that of the Java method that called this native, so its predecessor is
  // the call-in frame the tests want to locate.
  JavaFrame *caller = ee->currentFrame;
  if (caller != nullptr && caller->prev != nullptr) {
    g_seen.callInFrame = caller->prev;
    g_seen.callInSegment = caller->prev->segment;
  }
  // Enters Java once more from inside the native, so the result also depends on a nested call-in
  // placed above the caller's operands.
  return execute_java_static_method(ee, calls(), "twice", "(I)I", value);
}
