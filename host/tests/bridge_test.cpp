/*
 * bridge_test.cpp: the shell's callbacks of the script-Java bridge over the
 * VM, in this process as `corvane js --java` runs them: the VM made on
 * the first request on `corvane java`'s class path, environments per
 * thread, one class loader per code base, a script object's wrapper made
 * through them, a VM that cannot be made, and Java code using script
 * objects through the natives of corvane.javascript.JSObject.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <ecmavm16/jsapi.h>
#include <ecmavm16/jsjava.h>

#include "basert16/prclock.h"
#include "basert16/prthread.h"
#include "beanvm16/jri.h"
#include "beanvm16/jvcallin.h"
#include "beanvm16/jvexcept.h"
#include "beanvm16/jvexec.h"
#include "beanvm16/jvobject.h"
#include "beanvm16/jvstring.h"
#include "bridgehost.h"
#include "cvtest/startup.h"
#include "hostsvc/hostservices.h"
#include "javacmd.h"

namespace {

std::vector<std::string> g_reports;

void report(JSContext *, const char *message, JSErrorReport *) { g_reports.push_back(message); }

JSClass g_global = {"global", 0, JS_PropertyStub, JS_PropertyStub, JS_PropertyStub, JS_PropertyStub,
                    JS_EnumerateStub, JS_ResolveStub, JS_ConvertStub, JS_FinalizeStub, nullptr, nullptr,
                    nullptr, nullptr, nullptr, nullptr};

const char *classNameOf(JHandle *handle) {
  auto *methods = reinterpret_cast<const MethodTable *>(handle->methods);
  return unhand_class(methods->classdescriptor)->name;
}

// A script runtime with one context prepared for Java through the host's
// callbacks.
struct Scripts {
  JSRuntime *rt = JS_Init(0xFFFFFFFFu);
  JSContext *cx = JS_NewContext(rt, 8192);
  JSObject *global = nullptr;
  Scripts() {
    JS_SetErrorReporter(cx, report);
    global = JS_NewObject(cx, &g_global, nullptr, nullptr);
    JS_SetGlobalObject(cx, global);
    JSJ_Init(corvane_BridgeCallbacks());
    JSJ_InitContext(cx, global);
  }
  ~Scripts() {
    JSJ_Finish();
    JS_DestroyContext(cx);
    JS_Finish(rt);
  }
};

JRIEnv *g_threadEnv = nullptr;
bool g_threadDone = false;

void askForEnv(void *, void *) {
  g_threadEnv = corvane_BridgeCallbacks()->getJavaEnv(nullptr);
  g_threadDone = true;
}

TEST(BridgeHost, TheFirstRequestMakesTheVmAndEachThreadHasItsOwnEnvironment) {
  cvtest_StartRuntime("bridge host tests", HostStart);
  std::string path;
  ASSERT_TRUE(corvane_PrepareJava("js", "classes", &path));
  EXPECT_EQ(path, "C:\\CORVANE\\BASIS40.JAR;classes");
  corvane_SetBridgeClassPath(path);
  JSJCallbacks *shell = corvane_BridgeCallbacks();
  EXPECT_TRUE(shell->isEnabled());
  JRIEnv *env = shell->getJavaEnv(nullptr);
  ASSERT_NE(env, nullptr);
  EXPECT_EQ(shell->getJavaEnv(nullptr), env);
  PRThread *t = PR_CreateThread("script thread", 10, 0);
  PR_Start(t, askForEnv, nullptr, nullptr);
  for (int i = 0; i < 100 && !g_threadDone; ++i) PR_Sleep(int64{100} * 1000);
  ASSERT_TRUE(g_threadDone);
  EXPECT_NE(g_threadEnv, nullptr);
  EXPECT_NE(g_threadEnv, env);
}

TEST(BridgeHost, EachCodeBaseHasOneAppletClassLoader) {
  cvtest_StartRuntime("bridge host tests", HostStart);
  std::string path;
  ASSERT_TRUE(corvane_PrepareJava("js", nullptr, &path));
  corvane_SetBridgeClassPath(path);
  JSJCallbacks *shell = corvane_BridgeCallbacks();
  JHandle *a = shell->getClassLoader(nullptr, "http://a.example/page.html");
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(classNameOf(a), "corvane/applet/AppletClassLoader");
  EXPECT_EQ(shell->getClassLoader(nullptr, "http://a.example/page.html"), a);
  JHandle *b = shell->getClassLoader(nullptr, "http://b.example/");
  ASSERT_NE(b, nullptr);
  EXPECT_NE(b, a);
  const std::string tooLong = "http://c.example/" + std::string(70000, 'x');
  EXPECT_EQ(shell->getClassLoader(nullptr, tooLong.c_str()), nullptr) << "longer than a Java string made from text";
}

TEST(BridgeHost, AScriptObjectsWrapperIsMadeThroughTheHostsVm) {
  cvtest_StartRuntime("bridge host tests", HostStart);
  std::string path;
  ASSERT_TRUE(corvane_PrepareJava("js", nullptr, &path));
  corvane_SetBridgeClassPath(path);
  Scripts scripts;
  JHandle *wrapper = js_ReflectJSObjectToJObject(scripts.cx, scripts.global);
  ASSERT_NE(wrapper, nullptr) << (g_reports.empty() ? "" : g_reports.back());
  EXPECT_STREQ(classNameOf(wrapper), "corvane/javascript/JSObject");
  EXPECT_EQ(js_GetWrappedJSObject(corvane_BridgeCallbacks()->getJavaEnv(scripts.cx), wrapper), scripts.global);
  EXPECT_TRUE(g_reports.empty());
}

// A class path on which the VM finds none of its classes: it is not made,
// and each request is refused with the bridge's message, never a wait.
TEST(BridgeHost, AVmThatCannotBeMadeIsReportedOnEveryRequest) {
  cvtest_StartRuntime("bridge host tests", HostStart);
  corvane_SetBridgeClassPath("");
  Scripts scripts;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(js_ReflectJSObjectToJObject(scripts.cx, scripts.global), nullptr);
  ASSERT_EQ(g_reports.size(), 3u);
  for (const std::string &r : g_reports) EXPECT_EQ(r, "unable to get Java execution context for JavaScript");
}

// Java calling the natives of a script object's JSObject wrapper, on the
// thread that runs the shell's scripts.
class JSObjectNatives : public ::testing::Test {
 protected:
  void SetUp() override {
    cvtest_StartRuntime("bridge host tests", HostStart);
    std::string path;
    ASSERT_TRUE(corvane_PrepareJava("js", nullptr, &path));
    corvane_SetBridgeClassPath(path);
    scripts = std::make_unique<Scripts>();
    corvane_SetBridgeContext(scripts->cx);
    ASSERT_TRUE(JS_InitStandardClasses(scripts->cx, scripts->global));
    ASSERT_TRUE(JS_EvaluateScript(scripts->cx, scripts->global, kSetUp, sizeof kSetUp - 1, "setup.js", 1, &rooted))
        << (g_reports.empty() ? "" : g_reports.back());
    JS_AddRoot(scripts->cx, &rooted);
    object = JSVAL_TO_OBJECT(rooted);
    wrapper = js_ReflectJSObjectToJObject(scripts->cx, object);
    ASSERT_NE(wrapper, nullptr);
    ee = EE();
  }
  void TearDown() override {
    if (scripts) {
      JS_RemoveRoot(scripts->cx, &rooted);
      corvane_SetBridgeContext(nullptr);
    }
  }
  // An instance method's result word; the pending exception's class and
  // message, if any, in `thrown`.
  template <typename... A>
  HObject *call(HObject *target, const char *name, const char *signature, A... args) {
    thrown.clear();
    auto word = execute_java_dynamic_method(ee, target, name, signature, args...);
    if (exceptionOccurred(ee)) {
      HObject *e = ee->exception;
      auto *body = static_cast<Classjava_lang_Throwable *>(e->body);
      thrown = std::string(classNameOf(e)) + ": " + text(body->detailMessage);
      exceptionClear(ee);
      return nullptr;
    }
    return reinterpret_cast<HObject *>(static_cast<prword>(static_cast<uint32>(word)));
  }
  HObject *member(const char *name) {
    return call(wrapper, "getMember", "(Ljava/lang/String;)Ljava/lang/Object;", string(name));
  }
  static HObject *string(const char *text) {
    return text != nullptr ? makeJavaString(text, static_cast<uint16>(std::strlen(text))) : nullptr;
  }
  static std::string text(HObject *string) {
    if (string == nullptr) return "null";
    char buffer[256];
    return javaString2CString(string, buffer, sizeof buffer);
  }
  // What a script expression on the object gives, as a string.
  std::string script(const char *expression) {
    jsval v;
    if (!JS_EvaluateScript(scripts->cx, object, expression, static_cast<uint16>(std::strlen(expression)),
                           "check.js", 1, &v))
      return "failed";
    return JS_GetStringBytes(JS_ValueToString(scripts->cx, v));
  }

  static constexpr char kSetUp[] =
      "({n: 1.5, i: 7, s: 'text', yes: true, inner: {k: 1}, list: [10, 20, 30],"
      " same: function (x) { return x === this.inner ? 'same' : 'other'; },"
      " add: function (a, b) { return a + b; }, toString: function () { return 'the object'; }})";
  std::unique_ptr<Scripts> scripts;
  jsval rooted = JSVAL_NULL;
  JSObject *object = nullptr;
  JHandle *wrapper = nullptr;
  ExecEnv *ee = nullptr;
  std::string thrown;
};

TEST_F(JSObjectNatives, MembersAndSlotsCrossAsTheBridgeConvertsThem) {
  struct Case {
    const char *name;
    const char *javaClass;
    const char *asText;  // its toString, for the non-wrappers
  } cases[] = {{"n", "java/lang/Double", "1.5"},   {"i", "java/lang/Double", "7.0"},
               {"s", "java/lang/String", "text"},  {"yes", "java/lang/Boolean", "true"},
               {"inner", "corvane/javascript/JSObject", nullptr}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    HObject *value = member(c.name);
    ASSERT_NE(value, nullptr) << thrown;
    EXPECT_STREQ(classNameOf(value), c.javaClass);
    if (c.asText != nullptr) {
      EXPECT_EQ(text(call(value, "toString", "()Ljava/lang/String;")), c.asText);
    }
  }
  HObject *inner = member("inner");
  EXPECT_EQ(member("inner"), inner) << "one wrapper per script object";
  EXPECT_EQ(text(member("missing")), "undefined") << "undefined has no Java object but its string";
  HObject *list = member("list");
  ASSERT_NE(list, nullptr);
  HObject *second = call(list, "getSlot", "(I)Ljava/lang/Object;", int32{1});
  ASSERT_NE(second, nullptr) << thrown;
  EXPECT_EQ(text(call(second, "toString", "()Ljava/lang/String;")), "20.0");
}

TEST_F(JSObjectNatives, StoresCallsAndEvaluationReachTheScriptObject) {
  HObject *inner = member("inner");
  ASSERT_NE(inner, nullptr) << thrown;
  call(wrapper, "setMember", "(Ljava/lang/String;Ljava/lang/Object;)V", string("copy"), inner);
  EXPECT_EQ(thrown, "");
  EXPECT_EQ(script("copy === inner"), "true") << "a wrapper comes back as its own script object";
  call(wrapper, "setMember", "(Ljava/lang/String;Ljava/lang/Object;)V", string("gone"), static_cast<HObject *>(nullptr));
  EXPECT_EQ(script("gone === null"), "true");
  HObject *list = member("list");
  call(list, "setSlot", "(ILjava/lang/Object;)V", int32{2}, wrapper);
  EXPECT_EQ(script("list[2] === this"), "true");
  call(wrapper, "setMember", "(Ljava/lang/String;Ljava/lang/Object;)V", string("java"), string("from Java"));
  EXPECT_EQ(script("typeof java"), "object") << "a Java string arrives as its reflection";
  call(wrapper, "removeMember", "(Ljava/lang/String;)V", string("n"));
  EXPECT_EQ(script("typeof this.n"), "undefined");

  JRIEnv *env = corvane_BridgeCallbacks()->getJavaEnv(scripts->cx);
  ClassHandle *objectClass = FindClassFromClass(ee, "java/lang/Object", TRUE, nullptr);
  auto *args = reinterpret_cast<HObject *>((*env)->NewObjectArray(
      env, static_cast<jint>(offsetof(JRIEnvInterface, NewObjectArray) / sizeof(void *)), 1,
      reinterpret_cast<jref>(objectClass), reinterpret_cast<jref>(inner)));
  ASSERT_NE(args, nullptr);
  HObject *answer = call(wrapper, "call", "(Ljava/lang/String;[Ljava/lang/Object;)Ljava/lang/Object;",
                         string("same"), args);
  EXPECT_EQ(text(answer), "same") << thrown;
  answer = call(wrapper, "call", "(Ljava/lang/String;[Ljava/lang/Object;)Ljava/lang/Object;", string("same"),
                static_cast<HObject *>(nullptr));
  EXPECT_EQ(text(answer), "other") << "null arguments: none";
  answer = call(wrapper, "eval", "(Ljava/lang/String;)Ljava/lang/Object;", string("this.i * 6"));
  ASSERT_NE(answer, nullptr) << thrown;
  EXPECT_EQ(text(call(answer, "toString", "()Ljava/lang/String;")), "42.0");
  EXPECT_EQ(text(call(wrapper, "toString", "()Ljava/lang/String;")), "the object");
}

TEST_F(JSObjectNatives, AFailingScriptThrowsItsErrorAndTheShellsReporterComesBack) {
  struct Case {
    const char *what;
    const char *source;
    const char *thrownStart;
  } cases[] = {
      {"a script error", "nosuch()", "corvane/javascript/JSException: "},
      {"a syntax error", "this.(", "corvane/javascript/JSException: "},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    g_reports.clear();
    EXPECT_EQ(call(wrapper, "eval", "(Ljava/lang/String;)Ljava/lang/Object;", string(c.source)), nullptr);
    EXPECT_EQ(thrown.rfind(c.thrownStart, 0), 0u) << thrown;
    EXPECT_GT(thrown.size(), std::strlen(c.thrownStart)) << "the script's message";
    EXPECT_TRUE(g_reports.empty()) << "kept for Java, not shown";
  }
  EXPECT_EQ(call(wrapper, "call", "(Ljava/lang/String;[Ljava/lang/Object;)Ljava/lang/Object;", string("i"),
                 static_cast<HObject *>(nullptr)),
            nullptr);
  EXPECT_EQ(thrown.rfind("corvane/javascript/JSException: ", 0), 0u) << "calling a number: " << thrown;
  EXPECT_EQ(member(nullptr), nullptr);
  EXPECT_EQ(thrown, "java/lang/NullPointerException: null");
  g_reports.clear();
  EXPECT_EQ(script("nosuch()"), "failed");
  EXPECT_EQ(g_reports.size(), 1u) << "the shell's reporter is installed again";
}

TEST_F(JSObjectNatives, AForgedOrForgottenWrapperIsRefusedWithoutRunningScript) {
  JRIEnv *env = corvane_BridgeCallbacks()->getJavaEnv(scripts->cx);
  // A second wrapper whose field names the wrapped object: only the
  // bridge's table decides, and it names the first wrapper.
  ClassHandle *cls = FindClassFromClass(ee, "corvane/javascript/JSObject", TRUE, nullptr);
  HObject *forged = execute_java_constructor(reinterpret_cast<ExecEnv *>(-1), nullptr, cls, "()");
  ASSERT_NE(forged, nullptr);
  const JRIFieldID field = (*env)->GetFieldID(env, static_cast<jint>(offsetof(JRIEnvInterface, GetFieldID) / sizeof(void *)),
                                              reinterpret_cast<jref>(cls), "internal", "I");
  (*env)->SetFieldInt(env, static_cast<jint>(offsetof(JRIEnvInterface, SetFieldInt) / sizeof(void *)),
                      reinterpret_cast<jref>(forged), field, static_cast<jint>(reinterpret_cast<prword>(object)));
  EXPECT_EQ(call(forged, "getMember", "(Ljava/lang/String;)Ljava/lang/Object;", string("s")), nullptr);
  EXPECT_EQ(thrown, "corvane/javascript/JSException: this JSObject names no script object");
  EXPECT_EQ(js_GetWrappedJSObject(env, wrapper), object);
  call(wrapper, "finalize", "()V");
  EXPECT_EQ(thrown, "");
  EXPECT_EQ(js_GetWrappedJSObject(env, wrapper), nullptr) << "finalised: the pair is forgotten";
  EXPECT_EQ(member("s"), nullptr);
  EXPECT_EQ(thrown, "corvane/javascript/JSException: this JSObject names no script object");
}

TEST_F(JSObjectNatives, JavaOnAThreadWithoutScriptsIsRefused) {
  corvane_SetBridgeContext(nullptr);
  EXPECT_EQ(member("s"), nullptr);
  EXPECT_EQ(thrown, "corvane/javascript/JSException: no script runs on this thread");
}

}  // namespace
