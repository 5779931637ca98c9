// JNI registration, from clients calling through the function table:
// natives bound to the functions given and called from Java, the entries
// taken from the last, failures leaving the earlier bindings, and
// unregistering sending the next call back to binding by name.

#include <gtest/gtest.h>

#include <string>

#include "beanvm16/jvnative.h"
#include "jni_fixture.h"

namespace {

using jt::classRef;
using jt::env;
using jt::fn;

// Returns 2x + 1 and not 2x, so the result tells which function ran: for 20 this one gives 41 and
// otherTwiceImpl gives 42. As the native is static, the second argument is the class.
extern "C" jint twiceImpl(JNIEnv *, jclass, jint x) { return 2 * x + 1; }
extern "C" jint otherTwiceImpl(JNIEnv *, jclass, jint x) { return 2 * x + 2; }
// An instance native, so it receives the object where the static ones receive the class.
extern "C" jint plusImpl(JNIEnv *, jobject, jint x) { return x + 100; }
extern "C" jint heldImpl(JNIEnv *, jobject) { return 5; }

// Accepts only functions with the signature of a static int-to-int native, so the compiler checks
// them before the type is lost in the cast to void pointer.
void *fnOf(jint (*f)(JNIEnv *, jclass, jint)) { return reinterpret_cast<void *>(f); }

// Bindings belong to the class and not to the test, so the fixture removes them both before and
// after each one.
class JniNativesTest : public jt::JniTest {
 protected:
  void SetUp() override {
    JniTest::SetUp();
    registered_ = classRef("jn/Registered");
    fn()->UnregisterNatives(env(), registered_);
  }
  void TearDown() override {
    // Done before the base fixture is taken down, while its environment can still be used.
    fn()->UnregisterNatives(env(), registered_);
    JniTest::TearDown();
  }
  // Registered.callTwice(x) from Java; -1 with the exception pending when
  // it threw.
  jint callTwice(jint x) {
    // Goes through a Java method that calls the native, so the call is dispatched from Java code
    // by the method's current invoker.
    const jmethodID m = fn()->GetStaticMethodID(env(), registered_, "callTwice", "(I)I");
    const jint result = fn()->CallStaticIntMethod(env(), registered_, m, x);
    // The exception is left pending on purpose, so that the test can check its class and message
    // and must then clear it.
    return fn()->ExceptionOccurred(env()) != 0 ? -1 : result;
  }
  // Gives the VM's own method record, whose invoker and code fields show how the method is bound
  // without calling it.
  MethodBlock *method(const char *name) { return lt::MethodNamed(lt::System("jn/Registered"), name); }
  jclass registered_ = 0;
};

TEST_F(JniNativesTest, RegisteredNativesRunWhenJavaCallsThem) {
  const JNINativeMethod methods[] = {{"twice", "(I)I", fnOf(twiceImpl)},
                                     {"plus", "(I)I", reinterpret_cast<void *>(plusImpl)},
                                     {"held", "()I", reinterpret_cast<void *>(heldImpl)}};
  EXPECT_EQ(fn()->RegisterNatives(env(), registered_, methods, 3), 0);
  EXPECT_EQ(callTwice(20), 41);
  const jobject object = fn()->AllocObject(env(), registered_);
  const jmethodID callPlus = fn()->GetMethodID(env(), registered_, "callPlus", "(I)I");
  EXPECT_EQ(fn()->CallIntMethod(env(), object, callPlus, 1), 101);
  // The native itself is called through the function table here, without a Java method in between.
  EXPECT_EQ(fn()->CallIntMethod(env(), object, fn()->GetMethodID(env(), registered_, "held", "()I")), 5);
  EXPECT_EQ(method("held")->invoker, InvokeSynchronizedJNINative) << "a synchronized native keeps its lock";
  EXPECT_EQ(method("twice")->invoker, InvokeJNINative);
  // Registering again replaces the function.
  const JNINativeMethod again[] = {{"twice", "(I)I", fnOf(otherTwiceImpl)}};
  // No unregistering is needed in between: the later binding wins, and 2 * 20 + 2 gives 42.
  EXPECT_EQ(fn()->RegisterNatives(env(), registered_, again, 1), 0);
  EXPECT_EQ(callTwice(20), 42);
  EXPECT_EQ(lt::PendingClass(), "");
}

TEST_F(JniNativesTest, UnregisteredNativesAreBoundByNameAgainAtTheirNextCall) {
  const JNINativeMethod methods[] = {{"twice", "(I)I", fnOf(twiceImpl)}};
  ASSERT_EQ(fn()->RegisterNatives(env(), registered_, methods, 1), 0);
  ASSERT_EQ(callTwice(1), 3);
  EXPECT_EQ(fn()->UnregisterNatives(env(), registered_), 0);
  // Unregistering puts back the invoker that looks for the function by name, and clears the old
  // code pointer, so the next call can't reach the function registered before.
  EXPECT_EQ(method("twice")->invoker, LinkNativeMethod);
  EXPECT_EQ(method("twice")->code, nullptr);
  EXPECT_EQ(callTwice(1), -1) << "no library has the name";
  EXPECT_EQ(lt::PendingClass(), "java/lang/UnsatisfiedLinkError");
  // Searching backwards from position 0 can match only at the start, so this tests the message's
  // beginning and leaves the rest open.
  EXPECT_EQ(lt::PendingMessage().rfind("native method jn/Registered.twice not found", 0), 0u) << lt::PendingMessage();
  lt::Clear();
  EXPECT_EQ(method("plain")->invoker, InvokeJavaMethod) << "methods that are not native stay as they are";
  // The failed lookup leaves the method able to be registered again: 2 * 2 + 1 = 5.
  EXPECT_EQ(fn()->RegisterNatives(env(), registered_, methods, 1), 0);
  EXPECT_EQ(callTwice(2), 5);
}

// Entries are taken from the last to the first; a failure stops there and
// leaves the bindings made before it.
TEST_F(JniNativesTest, FailedEntriesStopRegistrationAndLeaveTheEntriesAfterThemBound) {
  struct Case {
    const char *what;
    // The bad entry stands between two good ones, so the test can see both sides: the entry after
    // it is bound already, the one before it is not reached.
    JNINativeMethod middle;
    const char *cls;
    const char *exception, *message;
  } cases[] = {
      {"a method that is not native", {"plain", "()I", fnOf(twiceImpl)}, "jn/Registered",
       "java/lang/NoSuchMethodError", "plain"},
      {"a missing method", {"none", "()V", fnOf(twiceImpl)}, "jn/Registered", "java/lang/NoSuchMethodError", "none"},
      {"a signature that differs", {"plus", "(J)I", fnOf(twiceImpl)}, "jn/Registered", "java/lang/NoSuchMethodError",
       "plus"},
  };
  for (const Case &c : cases) {
    // Bindings from the previous row have to go first, or "held" would look bound even if this row
    // had bound nothing.
    fn()->UnregisterNatives(env(), registered_);
    const JNINativeMethod methods[] = {{"twice", "(I)I", fnOf(twiceImpl)},
                                       c.middle,
                                       {"held", "()I", reinterpret_cast<void *>(heldImpl)}};
    EXPECT_EQ(fn()->RegisterNatives(env(), classRef(c.cls), methods, 3), -1) << c.what;
    EXPECT_EQ(lt::PendingClass(), c.exception) << c.what;
    EXPECT_EQ(lt::PendingMessage(), c.message) << c.what;
    lt::Clear();
    EXPECT_EQ(method("held")->code, reinterpret_cast<uint8 *>(heldImpl)) << c.what << ": the last entry came first";
    EXPECT_EQ(method("twice")->code, nullptr) << c.what << ": the first entry was never reached";
  }
  // Only the class's own methods: a subclass inherits the native.
  const JNINativeMethod inherited[] = {{"twice", "(I)I", fnOf(twiceImpl)}};
  EXPECT_EQ(fn()->RegisterNatives(env(), classRef("jn/RegisteredSub"), inherited, 1), -1);
  EXPECT_EQ(lt::PendingClass(), "java/lang/NoSuchMethodError");
}

TEST_F(JniNativesTest, ANullFunctionBindsNothing) {
  const JNINativeMethod methods[] = {{"twice", "(I)I", fnOf(twiceImpl)},
                                     {"held", "()I", nullptr},
                                     {"plus", "(I)I", reinterpret_cast<void *>(plusImpl)}};
  // A null function differs from a failed lookup: even "plus", which stands after it and would be
  // taken first, is left unbound.
  EXPECT_EQ(fn()->RegisterNatives(env(), registered_, methods, 3), -1);
  for (const char *name : {"twice", "held", "plus"}) {
    EXPECT_EQ(method(name)->code, nullptr) << name;
    EXPECT_EQ(method(name)->invoker, LinkNativeMethod) << name;
  }
}

}  // namespace
