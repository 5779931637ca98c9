// jsjinit.cpp: the bridge's start and end: the shell's callbacks
// (JSJ_Init and the calls that answer them), the global objects
// (JSJ_InitContext), the lazy start under the state word's cached monitor,
// the pinned classes, the interpreter hooks and JSJ_Finish.
#include "javabridge/jsjpriv.h"

#include "basert16/prcmon.h"
#include "basert16/prlong.h"

JSJBridge jsj = {nullptr, kNotStarted, nullptr, {}, -1, nullptr, -1, nullptr, nullptr, nullptr, nullptr};

namespace {

constexpr char kNoEnvironment[] = "unable to get Java execution context for JavaScript";
constexpr char kMissing[] = "Unable to initialize Crosslatch: missing \"%s\"";

constexpr const char *kPinnedNames[] = {
#define JSJ_PINNED_NAME(id, name) name,
    JSJ_PINNED_CLASSES(JSJ_PINNED_NAME)
#undef JSJ_PINNED_NAME
};
static_assert(sizeof kPinnedNames / sizeof kPinnedNames[0] == kPinnedCount);

void *stateKey() { return &jsj.state; }

// Calls a slot of the shell's table; `none` without a table or slot.
template <typename Slot, typename Result, typename... Args>
Result callHost(Slot JSJCallbacks::*slot, Result none, Args... args) {
  if (jsj.callbacks == nullptr || jsj.callbacks->*slot == nullptr) return none;
  return (jsj.callbacks->*slot)(args...);
}

// Callback 1: null after reporting.
JRIEnv *hostEnv(JSContext *cx) {
  JRIEnv *env = callHost(&JSJCallbacks::getJavaEnv, static_cast<JRIEnv *>(nullptr), cx);
  if (env == nullptr) JS_ReportError(cx, kNoEnvironment);
  return env;
}

// Finds, pins and keeps each class, JSObject's field "internal" with it;
// the first class missing (or a JSObject without the field) ends the walk.
void pinClasses(JSContext *cx, JRIEnv *env) {
  ExecEnv *ee = jsj_ExecEnv(env);
  for (int16 i = 0; i < kPinnedCount; ++i) {
    ClassHandle *cb = jsj_vm.FindClassFromClass(ee, kPinnedNames[i], TRUE, nullptr);
    if (cb != nullptr && i == kJSObject) {
      jsj.internalField = JSJ_JRI(env, GetFieldID, jsj_Ref(cb), "internal", "I");
      if (jsj.internalField == -1) cb = nullptr;
    }
    if (cb == nullptr) {
      JSJ_JRI0(env, ExceptionClear);
      jsj.missing = i;
      jsj.toldMissing = cx;
      JS_ReportError(cx, kMissing, kPinnedNames[i]);
      return;
    }
    jsj_vm.MakeClassSticky(cb);
    jsj.pinned[i] = cb;
  }
}

// The start, by the one thread that moved the state to starting: the
// environment, or null after reporting (the bridge stays unstarted).
JRIEnv *startUp(JSContext *cx) {
  JRIEnv *env = hostEnv(cx);
  if (env == nullptr) return nullptr;
  if (const char *missing = jsj_FindVMExports()) {
    JS_ReportError(cx, kMissing, missing);
    return nullptr;
  }
  if (jsj.runtime == nullptr) jsj.runtime = JS_GetRuntime(cx);
  if (!jsj_InitReflections(jsj.runtime)) JS_ReportOutOfMemory(cx);
  JSJ_JRI0(env, ExceptionClear);
  pinClasses(cx, env);
  return env;
}

// The interpreter hooks.  A destroyed context takes its saved errors with
// it; a destroyed script lets its origin go; an annotation is a global
// reference owned by its frame.
void contextDestroyed(JSContext *cx) { jsj_FreeSavedErrors(cx); }

void scriptDestroyed(JSContext *cx, JSScript *script) {
  void **slot = js_GetScriptBridgeSlot(script);
  if (*slot == nullptr) return;
  jsj_ReleaseScriptOrigin(cx, static_cast<JSJScriptOrigin *>(*slot));
  *slot = nullptr;
}

void callEnded(JSContext *cx, JSStackFrame *fp) {
  void *annotation = js_GetRawFrameAnnotation(fp);
  if (annotation == nullptr) return;
  if (JRIEnv *env = jsj_EnsureJava(cx))
    JSJ_JRI(env, DisposeGlobalRef, static_cast<jglobal>(reinterpret_cast<prword>(annotation)));
}

JSInterpreterHooks g_hooks = {contextDestroyed, scriptDestroyed, callEnded};

}  // namespace

JRIEnv *jsj_EnsureJava(JSContext *cx) {
  JRIEnv *env = nullptr;
  if (jsj.state == kStarted) {
    jsj.toldMissing = nullptr;
  } else {
    PR_CEnterMonitor(stateKey());
    while (jsj.state != kStarted) {
      if (jsj.state == kStarting) {
        PR_CWait(stateKey(), LL_MAXINT);
        continue;
      }
      jsj.state = kStarting;
      PR_CExitMonitor(stateKey());
      env = startUp(cx);
      PR_CEnterMonitor(stateKey());
      // A failed start leaves the bridge as it found it and wakes the
      // waiters, who try again themselves.
      jsj.state = env != nullptr ? kStarted : kNotStarted;
      PR_CNotifyAll(stateKey());
      if (env == nullptr) {
        PR_CExitMonitor(stateKey());
        return nullptr;
      }
    }
    PR_CExitMonitor(stateKey());
  }
  return env != nullptr ? env : hostEnv(cx);
}

ClassHandle *jsj_PinnedClass(JSContext *cx, JSJPinned which) {
  if (jsj.pinned[which] != nullptr) return jsj.pinned[which];
  if (jsj.toldMissing == cx) {
    jsj.toldMissing = nullptr;
    return nullptr;
  }
  JS_ReportError(cx, kMissing, kPinnedNames[jsj.missing >= 0 ? jsj.missing : static_cast<int16>(which)]);
  return nullptr;
}

HObject *jsj_HostClassLoader(JSContext *cx, const char *codebase) {
  return callHost(&JSJCallbacks::getClassLoader, static_cast<HObject *>(nullptr), cx, codebase);
}

JSBool JSJ_Init(JSJCallbacks *callbacks) {
  js_SetInterpreterHooks(&g_hooks);
  if (callbacks != nullptr) jsj.callbacks = callbacks;
  return JS_TRUE;
}

JSBool JSJ_InitContext(JSContext *cx, JSObject *global) {
  if (jsj.runtime == nullptr) jsj.runtime = JS_GetRuntime(cx);
  return jsj_InitClasses(cx, global) ? JS_TRUE : JS_FALSE;
}

void JSJ_Finish(void) {
  if (jsj.javaReflectionsLock == nullptr) return;
  jsj_FinishReflections(jsj_vm.JRI_GetCurrentEnv());
}

JSBool JSJ_IsEnabled(void) { return callHost(&JSJCallbacks::isEnabled, JSBool{JS_FALSE}); }

JSContext *JSJ_CurrentContext(JRIEnv *env, void *data) {
  return callHost(&JSJCallbacks::currentContext, static_cast<JSContext *>(nullptr), env, data);
}

JSBool JSJ_EnterJS(void) { return callHost(&JSJCallbacks::enterJS, JSBool{JS_FALSE}); }

JSBool JSJ_ExitJS(void) { return callHost(&JSJCallbacks::exitJS, JSBool{JS_FALSE}); }

JSPrincipals *js_GetJSPrincipalsFromJavaCaller(intn which, void *data) {
  return callHost(&JSJCallbacks::getPrincipalsFromJavaCaller, static_cast<JSPrincipals *>(nullptr),
                  which, data);
}

JSBool JSJ_IsCalledFromJava(void) {
  if (!jsj_VMLoaded()) return JS_FALSE;
  JRIEnv *env = jsj_vm.JRI_GetCurrentEnv();
  return env != nullptr && jsj_ExecEnv(env)->currentFrame != nullptr ? JS_TRUE : JS_FALSE;
}
