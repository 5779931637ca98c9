// The bridge's start: the globals JSJ_InitContext prepares, the lazy
// start through the shell's callback 1 with its failures and its second
// thread, the pinned classes and JSJ_Finish.
#include <string>

#include "basert16/prclock.h"
#include "basert16/prthread.h"
#include "bridge_fixture.h"
#include "jvtest_common.h"  // layers: the tests drive the VM as a shell does

namespace {

using BridgeStart = BridgeTest;

TEST_F(BridgeStart, AGlobalGetsThePackagesGetClassAndTheTwoClassesAndJavaIsNotStarted) {
  const struct {
    const char *script;
    const char *value;
  } cases[] = {
      {"typeof Packages", "object"}, {"typeof java", "object"},     {"typeof basis", "object"},
      {"typeof corvane", "object"},  {"typeof getClass", "function"}, {"typeof Java", "function"},
      {"typeof JavaArray", "function"},
  };
  for (const auto &c : cases) EXPECT_EQ(Eval(c.script), c.value) << c.script;
  EXPECT_EQ(g_shell.envCalls, 0) << "a page that never touches Java starts nothing";
  EXPECT_TRUE(Reports().empty());
}

TEST_F(BridgeStart, InitWithoutATableKeepsTheOneGivenBefore) {
  EXPECT_TRUE(JSJ_Init(nullptr));
  EXPECT_TRUE(JSJ_IsEnabled());
  EXPECT_NE(jsj_EnsureJava(cx), nullptr);
  EXPECT_EQ(g_shell.envCalls, 1) << "the earlier table answered the start";
}

TEST_F(BridgeStart, FinishBeforeAnyJavaUseReturnsAtOnce) {
  JSJ_Finish();
  EXPECT_EQ(g_shell.envCalls, 0);
}

// A start whose environment could not be had leaves the bridge unstarted:
// each call reports once and fails, never waits, and a later call whose
// environment is given starts the bridge.
TEST_F(BridgeStart, AFailedStartReportsOnceAPerCallAndALaterCallStartsAgain) {
  g_shell.refuseEnv = true;
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(jsj_EnsureJava(cx), nullptr);
  EXPECT_EQ(g_shell.envCalls, 1000);
  ASSERT_EQ(Reports().size(), 1000u);
  EXPECT_EQ(Reports().front(), "unable to get Java execution context for JavaScript");
  g_shell.refuseEnv = false;
  Reports().clear();
  EXPECT_EQ(jsj_EnsureJava(cx), ThreadEnv());
  EXPECT_TRUE(Reports().empty());
}

TEST_F(BridgeStart, AThousandReflectionsAfterAFailedStartEachFailWithTheMessage) {
  g_shell.refuseEnv = true;
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(js_ReflectJSObjectToJObject(cx, global), nullptr);
    ASSERT_EQ(jsj_GetScriptOrigin(cx), nullptr);
  }
  EXPECT_EQ(Reports().size(), 2000u);
  for (const std::string &r : Reports()) ASSERT_EQ(r, "unable to get Java execution context for JavaScript");
}

// The second thread touches Java while the first is starting it: it waits
// for the start instead of starting too, then asks for its own
// environment.
struct SecondThread {
  JSContext *cx = nullptr;
  JRIEnv *env = nullptr;
  bool done = false;
};
SecondThread g_second;

void touchJava(void *, void *) {
  g_second.env = jsj_EnsureJava(g_second.cx);
  g_second.done = true;
}

void startSecondThread() {
  PRThread *t = PR_CreateThread("second", 10, 0);
  PR_Start(t, touchJava, nullptr, nullptr);
  PR_Sleep(int64{200} * 1000);  // the second thread now waits for the start
}

TEST_F(BridgeStart, ASecondThreadWaitsForTheStartThenGetsItsOwnEnvironment) {
  g_second.cx = NewContext();
  ASSERT_NE(g_second.cx, nullptr);
  g_shell.duringFirstEnv = startSecondThread;
  JRIEnv *first = jsj_EnsureJava(cx);
  ASSERT_NE(first, nullptr);
  for (int i = 0; i < 100 && !g_second.done; ++i) PR_Sleep(int64{100} * 1000);
  ASSERT_TRUE(g_second.done);
  EXPECT_NE(g_second.env, nullptr);
  EXPECT_NE(g_second.env, first);
  EXPECT_EQ(g_shell.envCalls, 2);
  EXPECT_EQ(g_shell.mostEnvAtOnce, 1) << "the second thread asked while the first was starting";
  EXPECT_TRUE(Reports().empty());
  JS_DestroyContext(g_second.cx);
}

TEST_F(BridgeStart, IsCalledFromJavaOnlyInsideAJavaFrame) {
  EXPECT_FALSE(JSJ_IsCalledFromJava());
  ASSERT_NE(jsj_EnsureJava(cx), nullptr);
  EXPECT_FALSE(JSJ_IsCalledFromJava()) << "the main thread runs no Java method here";
}

TEST_F(BridgeStart, FinishUnlinksEveryWrapperAndLaterRequestsFail) {
  JHandle *wrapper = js_ReflectJSObjectToJObject(cx, global);
  ASSERT_NE(wrapper, nullptr);
  ASSERT_EQ(js_GetWrappedJSObject(ThreadEnv(), wrapper), global);
  JSJ_Finish();
  EXPECT_EQ(js_GetWrappedJSObject(ThreadEnv(), wrapper), nullptr);
  EXPECT_EQ(js_ReflectJSObjectToJObject(cx, global), nullptr);
  JS_GC(cx);  // the global's root went with its entry
}

}  // namespace

std::string MissingClassScenario() {
  JSJ_Init(ShellCallbacks());
  JSRuntime *rt = JS_Init(0xFFFFFFFFu);
  JSContext *cx = rt != nullptr ? JS_NewContext(rt, 8192) : nullptr;
  if (cx == nullptr) return "no context";
  JS_SetErrorReporter(cx, [](JSContext *, const char *message, JSErrorReport *) { Reports().push_back(message); });
  std::string line;
  for (int i = 0; i < 3; ++i) {
    Reports().clear();
    JSObject *obj = JS_NewObject(cx, &jsj_JavaPackageClass, nullptr, nullptr);
    JHandle *wrapper = js_ReflectJSObjectToJObject(cx, obj);
    line += wrapper != nullptr ? "wrapper" : "null";
    for (const std::string &r : Reports()) line += " [" + r + "]";
    line += ";";
  }
  JRIEnv *env = jsj_EnsureJava(cx);
  line += env != nullptr ? " started" : " not started";
  // A script error for Java, whose JSException cannot be made: the
  // constructor's own exception is left pending, never a null one.
  if (env != nullptr) {
    js_JavaErrorReporter(cx, "bad script", nullptr);
    js_JSErrorToJException(cx, env);
    auto *ee = reinterpret_cast<ExecEnv *>(env);
    line += "; pending " + std::to_string(ee->exceptionKind) + " " +
            (ee->exception != nullptr ? jt::PendingClass(ee) : std::string("null"));
  }
  JS_DestroyContext(cx);
  JS_Finish(rt);
  return line;
}

namespace {

// A class missing from the class path: the start tells it once, and every
// later operation that needs the class fails with the same message instead
// of using an unset class.
TEST(BridgeMissingClass, EachOperationThatNeedsTheMissingClassFailsWithTheStartMessage) {
  const std::string kTold = " [Unable to initialize Crosslatch: missing \"corvane/javascript/JSObject\"];";
  EXPECT_EQ(jt::OutputOfChild(kMissingClassFlag), "null" + kTold + "null" + kTold + "null" + kTold +
                                                  " started; pending 1 java/lang/NoClassDefFoundError");
}

}  // namespace
