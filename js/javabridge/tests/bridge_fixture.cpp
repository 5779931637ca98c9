// The bridge tests' start: main creates the VM through JRI_NewRuntime
// below every test frame (so that the Java collector's stack scan covers
// what the tests hold), with the VM's library loaded as a shell loads it.
#include "bridge_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "basert16/prhost.h"
#include "basert16/prlink.h"
#include "beanvm16/jri.h"
#include "beanvm16/jvcallin.h"  // layers: the tests drive the VM as a shell does
#include "beanvm16/jvinit.h"  // layers: the tests drive the VM as a shell does
#include "beanvm16/jvstring.h"  // layers: the tests drive the VM as a shell does
#include "cvtest/startup.h"
#include "cvtest/main.h"

TestShell g_shell;

namespace {

const std::string kFixtures = std::string(CV_BINARY_DIR) + "/js/bridgefix";
JRIRuntimeInstance *g_runtime = nullptr;
std::vector<std::string> g_reports;

JSBool enabled() { return JS_TRUE; }

// Counts the calls and the most in progress at once. The first call's hook runs while that call is
// still counted: if another thread gets in here meanwhile, mostEnvAtOnce becomes 2, while a bridge
// that lets one start at a time leaves it at 1.
JRIEnv *javaEnv(JSContext *) {
  ++g_shell.envCalls;
  g_shell.mostEnvAtOnce = std::max(g_shell.mostEnvAtOnce, ++g_shell.envInProgress);
  if (g_shell.envCalls == 1 && g_shell.duringFirstEnv != nullptr) g_shell.duringFirstEnv();
  JRIEnv *env = g_shell.refuseEnv ? nullptr : ThreadEnv();
  --g_shell.envInProgress;
  return env;
}

JSContext *contextOf(JRIEnv *, void *) { return nullptr; }
JSBool enterOrExit() { return JS_TRUE; }

JHandle *classLoader(JSContext *, const char *codeBase) {
  g_shell.codeBases.push_back(codeBase);
  ExecEnv *ee = reinterpret_cast<ExecEnv *>(ThreadEnv());
  return execute_java_constructor(ee, "corvane/applet/AppletClassLoader", nullptr, "(Ljava/lang/String;)",
                                  makeJavaString(codeBase, static_cast<uint16>(std::strlen(codeBase))));
}

JSPrincipals *principals(intn, void *) { return nullptr; }

// Filled by position: classLoader is at index 5 counting from 0, the callback 5 that
// jsj_HostClassLoader uses, and enterOrExit serves both slots before it.
JSJCallbacks g_callbacks = {enabled, javaEnv, contextOf, enterOrExit, enterOrExit, classLoader, principals};

void report(JSContext *, const char *message, JSErrorReport *) { g_reports.push_back(message); }

JSClass g_globalClass = {"global", 0, JS_PropertyStub, JS_PropertyStub, JS_PropertyStub,
                         JS_PropertyStub, JS_EnumerateStub, JS_ResolveStub, JS_ConvertStub,
                         JS_FinalizeStub, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

}  // namespace

JRIRuntimeInstance *Runtime() { return g_runtime; }
JSJCallbacks *ShellCallbacks() { return &g_callbacks; }
std::vector<std::string> &Reports() { return g_reports; }

// Reuses the environment the thread already has and makes one only for a thread new to Java, so
// main must have set g_runtime first.
JRIEnv *ThreadEnv() {
  if (JRIEnv *env = JRI_GetCurrentEnv()) return env;
  return (*g_runtime)->NewEnv(g_runtime, PR_CurrentThread());
}

void BridgeTest::SetUp() {
  g_reports.clear();
  JSJ_Init(&g_callbacks);
  rt = JS_Init(0xFFFFFFFFu);
  ASSERT_NE(rt, nullptr);
  cx = NewContext();
  ASSERT_NE(cx, nullptr);
  global = JS_GetGlobalObject(cx);
}

void BridgeTest::TearDown() {
  JSJ_Finish();  // the wrappers' roots go before the runtime
  JS_DestroyContext(cx);
  JS_Finish(rt);
}

// TearDown destroys only cx, so a test that makes further contexts must destroy them itself before
// the runtime goes.
JSContext *BridgeTest::NewContext() {
  JSContext *made = JS_NewContext(rt, 8192);
  if (made == nullptr) return nullptr;
  // Set first, so that errors raised while the classes are being defined reach g_reports too.
  JS_SetErrorReporter(made, report);
  JSObject *obj = JS_NewObject(made, &g_globalClass, nullptr, nullptr);
  if (obj == nullptr || !JS_InitStandardClasses(made, obj) || !JSJ_InitContext(made, obj)) return nullptr;
  JS_SetGlobalObject(made, obj);
  return made;
}

JSObject *BridgeTest::NewObject() { return JS_NewObject(cx, &g_globalClass, nullptr, nullptr); }

// Gives the result as text: "1 + 2" yields "3". A failed script yields "error: " and the latest
// message in g_reports. The source must be at most 65535 bytes, as its length is passed in 16
// bits.
std::string BridgeTest::Eval(const std::string &source, const char *file) {
  jsval rval;
  if (!JS_EvaluateScript(cx, global, source.data(), static_cast<uint16>(source.size()), file, 1, &rval))
    return "error: " + (g_reports.empty() ? std::string() : g_reports.back());
  JSString *text = JS_ValueToString(cx, rval);
  return text != nullptr ? JS_GetStringBytes(text) : "?";
}

int main(int argc, char **argv) {
  // Read before InitGoogleTest, which may remove arguments it knows. The child runs
  // MissingClassScenario with nojs.zip in place of lib.zip on the class path.
  const bool child = argc == 2 && std::strcmp(argv[1], kMissingClassFlag) == 0;
  ::testing::InitGoogleTest(&argc, argv);
  if (!child && cvtest_EachCaseAlone()) return cvtest_RunEachCaseAlone(argv[0]);
  cvtest_StartRuntime("bridge tests");
  cvtest_UseRoot(kFixtures.c_str());
  setCLASSPATH(rt_strdup(child ? "C:\\bridge.zip;C:\\nojs.zip" : "C:\\bridge.zip;C:\\lib.zip"));
  // jsj_FindVMExports only looks for a library that is already loaded, so the load must come
  // first.
  if (PR_LoadLibrary(JAVA_VM_LIBRARY) == nullptr) {
    std::fprintf(stderr, "bridge tests: the VM's library is not loadable\n");
    return 2;
  }
  JRIRuntimeInitArgs args{};
  args.majorVersion = 1;
  args.initialHeapSize = 16 << 20;
  args.maxHeapSize = 32 << 20;
  args.verifyMode = 1;
  g_runtime = JRI_NewRuntime(&args);
  if (g_runtime == nullptr) {
    std::fprintf(stderr, "bridge tests: the VM was not made\n");
    return 2;
  }
  // The child's answer is what it prints on standard output; it runs no test cases.
  if (child) {
    std::printf("%s\n", MissingClassScenario().c_str());
    return 0;
  }
  return RUN_ALL_TESTS();
}
