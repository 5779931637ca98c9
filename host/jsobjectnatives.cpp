// jsobjectnatives.cpp: the natives of corvane.javascript.JSObject (see
// jsobjectnatives.h).
#include "jsobjectnatives.h"

#include <cstddef>
#include <vector>

#include <ecmavm16/jsapi.h>
#include <ecmavm16/jsjava.h>

#include "beanvm16/jri.h"
#include "beanvm16/jvexcept.h"
#include "beanvm16/jvexec.h"
#include "beanvm16/jvstring.h"

namespace {

// Lets Java read, write, delete and call a script object's properties and evaluate text against
// it. A native that runs the engine builds a ScriptCall, which finds the object and its context
// and enters the engine. Engine failures are noted through check(), and the destructor leaves the
// engine and raises the Java exception, so the natives themselves just return null or nothing.
// Finalizing bypasses ScriptCall and works without a context.
constexpr char kJSException[] = "corvane/javascript/JSException";

// The operation number of a slot of the JRI environment's table.
#define JSO_OP(name) static_cast<jint>(offsetof(JRIEnvInterface, name) / sizeof(void *))

// One native's run in the script engine: the wrapped object, its context
// and the reporter to restore.
class ScriptCall {
 public:
  // Either failure signals a JSException and leaves obj_ or cx_ null, so ready() is false. The
  // engine is entered and the reporter swapped once both are known.
  explicit ScriptCall(HObject *self) : ee_(EE()), env_(reinterpret_cast<JRIEnv *>(ee_)) {
    obj_ = js_GetWrappedJSObject(env_, self);
    if (obj_ == nullptr) {
      SignalError(ee_, kJSException, "this JSObject names no script object");
      return;
    }
    JSJ_FindCurrentJSContext(env_, &cx_, nullptr);
    if (cx_ == nullptr) cx_ = JSJ_CurrentContext(env_, nullptr);
    if (cx_ == nullptr) {
      SignalError(ee_, kJSException, "no script runs on this thread");
      return;
    }
    JSJ_EnterJS();
    previous_ = JS_SetErrorReporter(cx_, js_JavaErrorReporter);
  }
  ~ScriptCall() {
    // Matches the constructor's early returns: without both pointers the engine was not entered,
    // and JSJ_ExitJS would be unbalanced.
    if (cx_ == nullptr || obj_ == nullptr) return;
    JS_SetErrorReporter(cx_, previous_);
    JSJ_ExitJS();
    // The exception is raised last, with the old reporter back and the engine left. A null name
    // does not set failed_, so the NullPointerException from chars() stays the pending one.
    if (failed_) js_JSErrorToJException(cx_, env_);
  }
  ScriptCall(const ScriptCall &) = delete;
  ScriptCall &operator=(const ScriptCall &) = delete;

  bool ready() const { return cx_ != nullptr && obj_ != nullptr; }
  JSContext *cx() const { return cx_; }
  JSObject *obj() const { return obj_; }
  JRIEnv *env() const { return env_; }
  ExecEnv *ee() const { return ee_; }
  // Records a script's answer: false makes the call throw its error.
  bool check(JSBool ok) {
    if (!ok) failed_ = true;
    return ok != JS_FALSE;
  }

  // A script value as a Java object; null after a failure.
  HObject *toJava(jsval v) {
    JHandle *out = nullptr;
    // The root is the address of this call's own copy of the value, so it has to be removed before
    // the method returns.
    JS_AddRoot(cx_, &v);
    const bool ok = check(js_convertJSValueToJObject(&out, cx_, v, nullptr, nullptr, JS_FALSE, nullptr));
    JS_RemoveRoot(cx_, &v);
    return ok ? out : nullptr;
  }
  // A Java object as a script value: false after a failure.
  bool toScript(HObject *value, jsval *vp) { return check(js_convertJObjectToJSValue(cx_, vp, value)); }
  // A Java string's characters: false (NullPointerException pending) for null, or after
  // reporting a string longer than a script string.
  bool chars(HObject *string, std::vector<jschar> *out) {
    if (string == nullptr) {
      SignalError(ee_, "java/lang/NullPointerException", nullptr);
      return false;
    }
    const int32 length = javaStringLength(string);
    // 65535 is the largest length that survives the uint16 casts here and in jso_eval; 65536 would
    // become 0.
    if (length > 0xFFFF) {
      JS_ReportError(cx_, "a Java string of %ld characters is longer than a script string",
                     static_cast<long>(length));
      return check(JS_FALSE);
    }
    // The buffer is one element longer during the copy and is cut back afterwards, so size() is
    // the exact character count handed to the engine.
    out->resize(static_cast<size_t>(length) + 1);
    javaString2unicode(string, reinterpret_cast<unicode *>(out->data()), static_cast<uint16>(length));
    out->resize(static_cast<size_t>(length));
    return true;
  }

 private:
  ExecEnv *ee_;
  JRIEnv *env_;
  JSObject *obj_ = nullptr;
  JSContext *cx_ = nullptr;
  JSErrorReporter previous_ = nullptr;
  bool failed_ = false;
};

}  // namespace

HObject *jso_getMember(HObject *self, HObject *name) {
  ScriptCall call(self);
  std::vector<jschar> id;
  if (!call.ready() || !call.chars(name, &id)) return nullptr;
  jsval v;
  if (!call.check(JS_GetUCProperty(call.cx(), call.obj(), id.data(), id.size(), &v))) return nullptr;
  return call.toJava(v);
}

HObject *jso_getSlot(HObject *self, int32 index) {
  ScriptCall call(self);
  jsval v;
  if (!call.ready() || !call.check(JS_GetElement(call.cx(), call.obj(), index, &v))) return nullptr;
  return call.toJava(v);
}

void jso_setMember(HObject *self, HObject *name, HObject *value) {
  ScriptCall call(self);
  std::vector<jschar> id;
  jsval v;
  // The steps stop at the first failure, so nothing is stored when the name is null or the value
  // cannot be converted.
  if (!call.ready() || !call.chars(name, &id) || !call.toScript(value, &v)) return;
  call.check(JS_SetUCProperty(call.cx(), call.obj(), id.data(), id.size(), &v));
}

void jso_setSlot(HObject *self, int32 index, HObject *value) {
  ScriptCall call(self);
  jsval v;
  if (!call.ready() || !call.toScript(value, &v)) return;
  call.check(JS_SetElement(call.cx(), call.obj(), index, &v));
}

void jso_removeMember(HObject *self, HObject *name) {
  ScriptCall call(self);
  std::vector<jschar> id;
  jsval ignored;
  if (!call.ready() || !call.chars(name, &id)) return;
  call.check(JS_DeleteUCProperty2(call.cx(), call.obj(), id.data(), id.size(), &ignored));
}

HObject *jso_call(HObject *self, HObject *name, HObject *args) {
  ScriptCall call(self);
  std::vector<jschar> id;
  if (!call.ready() || !call.chars(name, &id)) return nullptr;
  JRIEnv *env = call.env();
  // A null array counts as no arguments. JRI calls also take the operation's slot number, which
  // JSO_OP gets from the field's byte offset: with 8-byte pointers, offset 80 is slot 10.
  const jint count = args != nullptr ? (*env)->GetObjectArrayLength(env, JSO_OP(GetObjectArrayLength),
                                                                     reinterpret_cast<jref>(args))
                                     : 0;
  // The converted arguments are rooted while the function runs.
  std::vector<jsval> argv(static_cast<size_t>(count), JSVAL_NULL);
  JSContext *cx = call.cx();
  // The roots are the elements' addresses, so argv must not be resized until they are removed.
  // JSVAL_NULL gives the collector a valid value in elements not converted yet.
  for (jsval &v : argv) JS_AddRoot(cx, &v);
  jsval fun, result = JSVAL_VOID;
  // From here a failure is carried in ok instead of returning early, so the roots are removed on
  // both paths.
  bool ok = call.check(JS_GetUCProperty(cx, call.obj(), id.data(), id.size(), &fun));
  for (jint i = 0; ok && i < count; ++i) {
    jref arg = (*env)->GetObjectArrayElement(env, JSO_OP(GetObjectArrayElement),
                                             reinterpret_cast<jref>(args), i);
    ok = call.toScript(reinterpret_cast<HObject *>(arg), &argv[static_cast<size_t>(i)]);
  }
  ok = ok && call.check(JS_CallFunctionValue(cx, call.obj(), fun, static_cast<uintn>(count), argv.data(), &result));
  HObject *answer = ok ? call.toJava(result) : nullptr;
  for (jsval &v : argv) JS_RemoveRoot(cx, &v);
  return answer;
}

HObject *jso_eval(HObject *self, HObject *text) {
  ScriptCall call(self);
  std::vector<jschar> source;
  jsval result;
  if (!call.ready() || !call.chars(text, &source) ||
      !call.check(JS_EvaluateUCScript(call.cx(), call.obj(), source.data(), static_cast<uint16>(source.size()),
                                      nullptr, 0, &result)))
    return nullptr;
  return call.toJava(result);
}

HObject *jso_toString(HObject *self) {
  ScriptCall call(self);
  if (!call.ready()) return nullptr;
  JSString *text = JS_ValueToString(call.cx(), OBJECT_TO_JSVAL(call.obj()));
  if (!call.check(text != nullptr ? JS_TRUE : JS_FALSE)) return nullptr;
  return makeJavaStringOfChars(reinterpret_cast<const unicode *>(JS_GetStringChars(text)),
                               JS_GetStringLength(text));
}

void jso_finalize(HObject *self) {
  // Without a ScriptCall, a missing context or pairing raises no exception here; an unpaired
  // wrapper simply has nothing to remove.
  JSObject *obj = js_GetWrappedJSObject(reinterpret_cast<JRIEnv *>(EE()), self);
  if (obj != nullptr) js_RemoveReflection(nullptr, obj);
}
