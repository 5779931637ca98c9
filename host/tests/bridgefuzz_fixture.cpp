// bridgefuzz_fixture.cpp: the fuzz harness over scripts that reach Java
// (see bridgefuzz.h).
#include "bridgefuzz.h"

#include <string>

#include <ecmavm16/jsapi.h>
#include <ecmavm16/jsjava.h>

#include "bridgehost.h"
#include "cvtest/startup.h"
#include "hostsvc/hostservices.h"
#include "javacmd.h"

namespace {

// Runs each input as a script in one long-lived engine context with the Java bridge attached. The
// first bridge_FuzzOne call starts the runtime and lets start fill g_rt and g_cx; later calls
// reuse them and replace only the global object. g_branches is zeroed per input and counted by
// branchBudget, which cuts off endless loops.
constexpr uint32_t kBranchBudget = 20000;
// Must stay within 65,535, because the length is passed to the engine as a uint16.
constexpr size_t kMaxScript = 8192;

uint32_t g_branches;
JSRuntime *g_rt = nullptr;
JSContext *g_cx = nullptr;

// Returning false makes the engine stop the script, here on the 20,000th call.
JSBool branchBudget(JSContext *, JSScript *) { return ++g_branches < kBranchBudget; }

void quiet(JSContext *, const char *, JSErrorReport *) {}

JSClass g_global = {"global", 0, JS_PropertyStub, JS_PropertyStub, JS_PropertyStub, JS_PropertyStub,
                    JS_EnumerateStub, JS_ResolveStub, JS_ConvertStub, JS_FinalizeStub, nullptr, nullptr,
                    nullptr, nullptr, nullptr, nullptr};

// One script runtime and context for every input: the bridge keeps the
// wrapped script objects of the first runtime it saw.
bool start() {
  std::string path;
  if (!corvane_PrepareJava("js", "classes", &path)) return false;
  corvane_SetBridgeClassPath(path);
  JSJ_Init(corvane_BridgeCallbacks());
  g_rt = JS_Init(8u << 20);
  g_cx = g_rt != nullptr ? JS_NewContext(g_rt, 8192) : nullptr;
  if (g_cx == nullptr) return false;
  JS_SetErrorReporter(g_cx, quiet);
  JS_SetBranchCallback(g_cx, branchBudget);
  corvane_SetBridgeContext(g_cx);
  return true;
}

}  // namespace

bool bridge_FuzzOne(const uint8_t *data, size_t size) {
  static bool started = false;
  static bool ready = false;
  if (!started) {
    // Set before the attempt, so a failed setup is not retried and later inputs return false at
    // once.
    started = true;
    cvtest_StartRuntime("bridge fuzz", HostStart);
    cvtest_UseRoot(CV_JAVA_FIXTURES);
    ready = start();
  }
  if (!ready || size == 0 || size > kMaxScript) return false;
  JSObject *global = JS_NewObject(g_cx, &g_global, nullptr, nullptr);
  if (global == nullptr) return false;
  JS_SetGlobalObject(g_cx, global);
  jsval rval = JSVAL_VOID;
  // Rooted so a collection during the script or the conversion cannot free the result. The root is
  // this local's address, so it must be removed before returning.
  if (!JS_AddRoot(g_cx, &rval)) return false;
  g_branches = 0;
  bool ok = JS_InitStandardClasses(g_cx, global) && JSJ_InitContext(g_cx, global) &&
            JS_EvaluateScript(g_cx, global, reinterpret_cast<const char *>(data), static_cast<uint16>(size),
                              "fuzz", 1, &rval);
  // Converting an object can run the script's own toString, which still counts against the same
  // branch budget.
  if (ok && !JSVAL_IS_PRIMITIVE(rval)) ok = JS_ValueToString(g_cx, rval) != nullptr;
  JS_RemoveRoot(g_cx, &rval);
  // Collecting after the root is gone runs finalizers within the input that made the garbage, not
  // a later one.
  JS_GC(g_cx);
  return ok;
}
