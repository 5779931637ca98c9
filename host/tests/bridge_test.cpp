/*
 * bridge_test.cpp: the shell's callbacks of the script-Java bridge over the
 * VM, in this process as `corvane js --java` runs them: the VM made on
 * the first request on `corvane java`'s class path, environments per
 * thread, one class loader per code base, a script object's wrapper made
 * through them, and a VM that cannot be made.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <ecmavm16/jsapi.h>
#include <ecmavm16/jsjava.h>

#include "basert16/prclock.h"
#include "basert16/prthread.h"
#include "beanvm16/jri.h"
#include "beanvm16/jvobject.h"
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

}  // namespace
