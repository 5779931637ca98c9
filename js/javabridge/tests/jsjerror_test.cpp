// Failures across the boundary: Java exceptions escaping a call made for
// a script become its reports, and a script error kept while Java ran the
// script goes into Java as JSException and comes back as itself.
#include <string>

#include "beanvm16/jvcallin.h"  // layers: the tests drive the VM as a shell does
#include "beanvm16/jvstring.h"  // layers: the tests drive the VM as a shell does
#include "bridge_fixture.h"
#include "jvtest_common.h"  // layers: the tests drive the VM as a shell does

namespace {

using BoundaryErrors = BridgeTest;

ClassHandle *callsClass() { return FindClass(reinterpret_cast<ExecEnv *>(ThreadEnv()), "bridgetest/Calls", TRUE); }

// The report of a failed call of a static method of bridgetest.Calls.
std::string reportOf(JSContext *cx, const char *method, const char *signature) {
  Reports().clear();
  int32 word = 0;
  if (jsj_CallJavaMethodByName(cx, &word, 4, callsClass(), method, signature, true, 0)) return "no failure";
  return Reports().empty() ? "no report" : Reports().back();
}

TEST_F(BoundaryErrors, AnEscapedJavaExceptionBecomesTheScriptsReport) {
  ASSERT_NE(jsj_EnsureJava(cx), nullptr);
  const struct {
    const char *method, *signature, *report;
  } cases[] = {
      {"bad", "()V", "uncaught Java exception java/lang/IllegalArgumentException (\"bad\")"},
      // No detail message: the text "null", never a null string's characters.
      {"silent", "()V", "uncaught Java exception java/lang/RuntimeException (\"null\")"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(reportOf(cx, c.method, c.signature), c.report) << c.method;
    EXPECT_LE(reinterpret_cast<ExecEnv *>(ThreadEnv())->exceptionKind, 0) << "the pending state is cleared";
  }
}

// The VM raises StackOverflowError for a recursion too deep (the kind of
// pending state a check reports by pc is in the table below).
TEST_F(BoundaryErrors, ARecursionTooDeepIsReportedAsTheJavaErrorItRaised) {
  ASSERT_NE(jsj_EnsureJava(cx), nullptr);
  const std::string report = reportOf(cx, "deep", "(I)I");
  EXPECT_EQ(report.rfind("uncaught Java exception java/lang/StackOverflowError (\"", 0), 0u) << report;
}

// The pending states a check meets that no Java method makes.
TEST_F(BoundaryErrors, PendingStatesOfOtherKindsAreReportedByKind) {
  JRIEnv *env = jsj_EnsureJava(cx);
  ASSERT_NE(env, nullptr);
  ExecEnv *ee = reinterpret_cast<ExecEnv *>(env);
  const struct {
    int8 kind;
    uint32 value;
    const char *report;
  } cases[] = {
      {2, 0x1234, "Java stack overflow, pc=0x1234"},
      {5, 0, "internal error: Java exception of unknown type 5"},
      {0, 0, nullptr},
  };
  for (const auto &c : cases) {
    Reports().clear();
    ee->exceptionKind = c.kind;
    ee->exception = reinterpret_cast<HObject *>(static_cast<prword>(c.value));
    EXPECT_EQ(jsj_CheckJavaException(cx, env), c.report == nullptr);
    if (c.report != nullptr) {
      ASSERT_EQ(Reports().size(), 1u);
      EXPECT_EQ(Reports()[0], c.report);
    } else {
      EXPECT_TRUE(Reports().empty());
    }
    EXPECT_LE(ee->exceptionKind, 0);
  }
}

// A script run for Java fails to compile; the error goes into Java as
// JSException, escapes back out of Java, and the calling script sees its
// own error again rather than a Java one.
TEST_F(BoundaryErrors, AScriptErrorCrossesIntoJavaAndComesBackAsItself) {
  JRIEnv *env = jsj_EnsureJava(cx);
  ASSERT_NE(env, nullptr);
  const char kScript[] = "var x = ;";
  const std::string shown = Eval(kScript);
  ASSERT_EQ(shown.rfind("error: ", 0), 0u);
  Reports().clear();
  JSErrorReporter before = JS_SetErrorReporter(cx, js_JavaErrorReporter);
  jsval rval;
  ASSERT_FALSE(JS_EvaluateScript(cx, global, kScript, sizeof kScript - 1, "page.js", 7, &rval));
  ASSERT_FALSE(JS_EvaluateScript(cx, global, "nope(", 5, "other.js", 1, &rval));
  JS_SetErrorReporter(cx, before);
  ASSERT_TRUE(Reports().empty()) << "the reports were kept, not shown";

  js_JSErrorToJException(cx, env);
  ExecEnv *ee = reinterpret_cast<ExecEnv *>(env);
  ASSERT_EQ(ee->exceptionKind, 1);
  HObject *thrown = ee->exception;
  ASSERT_NE(thrown, nullptr);
  EXPECT_STREQ(unhand_class(jsj_ClassOf(thrown))->name, "corvane/javascript/JSException");
  jref ref = jsj_Ref(thrown);
  jref cls = JSJ_JRI(env, GetObjectClass, ref);
  auto text = [&](const char *field) {
    jref s = JSJ_JRI(env, GetField, ref, JSJ_JRI(env, GetFieldID, cls, field, "Ljava/lang/String;"));
    return s != nullptr ? jt::StringText(jsj_Handle(s)) : std::string("(null)");
  };
  auto number = [&](const char *field) { return JSJ_JRI(env, GetFieldInt, ref, JSJ_JRI(env, GetFieldID, cls, field, "I")); };
  EXPECT_EQ(text("filename"), "page.js") << "the oldest error";
  EXPECT_EQ(number("lineno"), 7);
  EXPECT_EQ(text("source"), kScript);
  EXPECT_EQ(number("tokenIndex"), 8);

  js_JSErrorToJException(cx, env);
  EXPECT_EQ(ee->exception, thrown) << "an exception already pending stays";

  // The exception escapes the next call made for the script.
  EXPECT_FALSE(jsj_CheckJavaException(cx, env));
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ("error: " + Reports()[0], shown);
  EXPECT_EQ(*reinterpret_cast<JSJSavedError **>(js_GetJavaErrorList(cx)), nullptr) << "the list is emptied";
}

TEST_F(BoundaryErrors, WithNoErrorKeptThePendingExceptionIsCleared) {
  JRIEnv *env = jsj_EnsureJava(cx);
  ASSERT_NE(env, nullptr);
  ExecEnv *ee = reinterpret_cast<ExecEnv *>(env);
  SignalError(ee, "java/lang/RuntimeException", "stale");
  ASSERT_EQ(ee->exceptionKind, 1);
  js_JSErrorToJException(cx, env);
  EXPECT_LE(ee->exceptionKind, 0);
}

}  // namespace
