// jsjorigin.cpp: the script's origin on the Java stack: origin records,
// the origin class defined in the code base's class loader, the marker
// frame, the safe call around every Java call made for a script, and the
// calls built on it; JSJ_FindCurrentJSContext finds the script again.
//
// A marker frame is placed where the VM places its own call-in frames and
// filled as they are, but runs the origin class's callJava: no constant
// pool, no locals, the script context as its one operand word.  Those
// three marks tell it from any frame of a class that only has the origin
// class's name.
#include <cstring>

#include "basert16/prhost.h"
#include "javabridge/jsjpriv.h"

namespace {

#include "jsjorigin_class.inc"

constexpr char kUnknownOrigin[] = "[unknown origin]";

bool pending(JRIEnv *env) { return jsj_ExecEnv(env)->exceptionKind > 0; }

// Reports a failure of the origin's making and lets the record go; the
// Java exception behind it is consumed with the report.
JSJScriptOrigin *failed(JSContext *cx, JRIEnv *env, JSJScriptOrigin *origin, const char *message) {
  JS_ReportError(cx, message);
  JSJ_JRI0(env, ExceptionClear);
  jsj_ReleaseScriptOrigin(cx, origin);
  return nullptr;
}

// The script of the running frame nearest the top that has one, or null.
JSScript *runningScript(JSContext *cx) {
  JSStackFrame *iterator = nullptr;
  while (JSStackFrame *fp = JS_FrameIterator(cx, &iterator)) {
    if (JSScript *script = JS_GetFrameScript(cx, fp)) return script;
  }
  return nullptr;
}

const char *codeBaseOf(JSContext *cx, JSScript *script) {
  const char *file = script != nullptr ? JS_GetScriptFilename(cx, script) : nullptr;
  if (file == nullptr || std::strcmp(file, kUnknownOrigin) == 0) return JV_UNKNOWN_ORIGIN_CODEBASE;
  return file;
}

// A byte array of the origin class file (with its zero byte).
HArray *originBytes() {
  HArray *bytes = jsj_vm.ArrayAlloc(T_BYTE, static_cast<int32>(sizeof kOriginClassFile));
  if (bytes != nullptr)
    std::memcpy(jsj_vm.ArrayElementAddress(bytes, 0), kOriginClassFile, sizeof kOriginClassFile);
  return bytes;
}

MethodBlock *callJavaOf(ClassHandle *cls) {
  ClassBlock *cb = unhand_class(cls);
  for (uint16 i = 0; i < cb->methods_count; ++i) {
    MethodBlock *mb = &cb->methods[i];
    if (std::strcmp(mb->fb.name, "callJava") == 0 && std::strcmp(mb->fb.signature, "(I)V") == 0)
      return mb;
  }
  return nullptr;
}

// The origin class in the loader: found there, or defined from the
// bridge's bytes and given the loader's principals.
JSJScriptOrigin *defineOrigin(JSContext *cx, JRIEnv *env, JSJScriptOrigin *origin, HObject *loader) {
  ExecEnv *ee = jsj_ExecEnv(env);
  ClassHandle *cls = jsj_vm.FindLoadedClass(kOriginClassName, loader);
  if (cls == nullptr) {
    HArray *bytes = originBytes();
    if (bytes == nullptr) return failed(cx, env, origin, "couldn't allocate bytes for JavaScript.class");
    cls = reinterpret_cast<ClassHandle *>(jsj_vm.do_execute_java_method(
        ee, loader, "defineClass", "(Ljava/lang/String;[BII)Ljava/lang/Class;", nullptr, FALSE,
        nullptr, bytes, 0, static_cast<int32>(sizeof kOriginClassFile)));
    if (pending(env) || cls == nullptr) return failed(cx, env, origin, "couldn't load class JavaScript");
    jsj_vm.do_execute_java_method(ee, loader, "setPrincipalAry",
                                  "(Ljava/lang/Class;Ljava/lang/String;)Z", nullptr, FALSE, cls,
                                  nullptr);
    if (pending(env)) return failed(cx, env, origin, "couldn't set principal for class JavaScript");
  }
  origin->originClass = JSJ_JRI(env, NewGlobalRef, jsj_Ref(cls));
  origin->method = callJavaOf(cls);
  if (origin->method == nullptr) return failed(cx, env, origin, "can't find method JavaScript.callJava");
  return origin;
}

// What a safe call's body needs of a method call or a construction; the
// arguments stay the caller's.
struct MethodCall {
  JSJCallRecord call;
  uint32 *result;
  int16 size;
  void *target;
  const char *name;
  const char *signature;
  bool isStatic;
  va_list args;
};

void callMethod(JSJCallRecord *record) {
  auto *c = reinterpret_cast<MethodCall *>(record);
  CallInSecondWord second;
  const int32 word = jsj_vm.do_execute_java_method_vararg(jsj_ExecEnv(c->call.env), c->target,
                                                          c->name, c->signature, nullptr,
                                                          c->isStatic, c->args, &second, FALSE);
  // A long or double lies in memory first word first.
  if (c->size > 4) {
    c->result[0] = second.word;
    c->result[1] = static_cast<uint32>(word);
  } else if (c->size > 0) {
    c->result[0] = static_cast<uint32>(word);
  }
}

struct Construction {
  JSJCallRecord call;
  bool checkAccess;
  const char *className;
  ClassHandle *cls;
  const char *signature;
  va_list args;
  HObject *made;
};

void construct(JSJCallRecord *record) {
  auto *c = reinterpret_cast<Construction *>(record);
  ExecEnv *ee = c->checkAccess ? jsj_ExecEnv(c->call.env) : reinterpret_cast<ExecEnv *>(-1);
  c->made = jsj_vm.execute_java_constructor_vararg(ee, c->className, c->cls, c->signature, c->args);
}

HObject *newObject(JSContext *cx, bool checkAccess, const char *className, ClassHandle *cls,
                   const char *signature, va_list args) {
  Construction c{{nullptr}, checkAccess, className, cls, signature, {}, nullptr};
  va_copy(c.args, args);
  const bool ok = jsj_SafeCall(cx, construct, &c.call, true);
  va_end(c.args);
  return ok ? c.made : nullptr;
}

// The next frame down, through a compiled method's own chain.
JavaFrame *frameBelow(JavaFrame *frame, JavaFrame *scratch) {
  const MethodBlock *mb = frame->method;
  if (mb != nullptr && (mb->fb.access & ACC_MACHINE_COMPILED) != 0)
    return jsj_vm.CompiledFramePrev(frame, scratch);
  return frame->prev;
}

bool isMarkerFrame(const JavaFrame *frame) {
  return JSJ_IsSafeMethod(frame->method) && frame->constantPool == nullptr &&
         frame->locals == nullptr;
}

}  // namespace

JSJScriptOrigin *jsj_GetScriptOrigin(JSContext *cx) {
  JRIEnv *env = jsj_EnsureJava(cx);
  if (env == nullptr) return nullptr;
  JSScript *script = runningScript(cx);
  void **slot = script != nullptr ? js_GetScriptBridgeSlot(script) : nullptr;
  if (slot != nullptr && *slot != nullptr) {
    auto *held = static_cast<JSJScriptOrigin *>(*slot);
    ++held->refCount;
    return held;
  }
  auto *origin = static_cast<JSJScriptOrigin *>(rt_calloc(1, sizeof(JSJScriptOrigin)));
  if (origin == nullptr) {
    JS_ReportOutOfMemory(cx);
    return nullptr;
  }
  origin->refCount = 1;
  HObject *loader = jsj_HostClassLoader(cx, codeBaseOf(cx, script));
  if (pending(env) || loader == nullptr)
    return failed(cx, env, origin, "couldn't create AppletClassLoader for JavaScript");
  origin->loader = JSJ_JRI(env, NewGlobalRef, jsj_Ref(loader));
  if (defineOrigin(cx, env, origin, loader) == nullptr) return nullptr;
  if (slot != nullptr) {
    ++origin->refCount;
    *slot = origin;
  }
  return origin;
}

void jsj_ReleaseScriptOrigin(JSContext *cx, JSJScriptOrigin *origin) {
  if (--origin->refCount > 0) return;
  // Without Java the references cannot be given back; the record goes.
  if (JRIEnv *env = jsj_EnsureJava(cx)) {
    if (origin->originClass != 0) JSJ_JRI(env, DisposeGlobalRef, origin->originClass);
    if (origin->loader != 0) JSJ_JRI(env, DisposeGlobalRef, origin->loader);
  }
  rt_free(origin);
}

bool jsj_PushScriptFrame(JSContext *cx, JRIEnv *env, JSJScriptOrigin **originp) {
  JSJScriptOrigin *origin = jsj_GetScriptOrigin(cx);
  if (origin == nullptr) return false;
  ExecEnv *ee = jsj_ExecEnv(env);
  MethodBlock *mb = origin->method;
  JavaStack *segment = nullptr;
  JavaFrame *frame = ee->currentFrame != nullptr || ee->firstSegment != nullptr
                         ? jsj_vm.PlaceCallInFrame(ee, mb->args_size, &segment, nullptr)
                         : nullptr;
  if (frame == nullptr) {
    JSJ_JRI0(env, ExceptionClear);
    JS_ReportOutOfMemory(cx);
    jsj_ReleaseScriptOrigin(cx, origin);
    return false;
  }
  // The code is callJava's, so that a trace through the frame names it.
  jsj_vm.InitJavaFrame(ee, frame, nullptr, mb->code, mb, nullptr, segment);
  frame->operands[0] = static_cast<uint32>(reinterpret_cast<prword>(cx));
  frame->stackTop = frame->operands + mb->args_size;
  ee->currentFrame = frame;
  *originp = origin;
  return true;
}

void jsj_PopScriptFrame(JSContext *cx, JRIEnv *env, JSJScriptOrigin *origin) {
  ExecEnv *ee = jsj_ExecEnv(env);
  ee->currentFrame = ee->currentFrame->prev;
  jsj_ReleaseScriptOrigin(cx, origin);
}

bool jsj_SafeCall(JSContext *cx, JSJCallBody body, JSJCallRecord *record, bool withFrame) {
  JRIEnv *env = jsj_EnsureJava(cx);
  if (env == nullptr) return false;
  record->env = env;
  JSJScriptOrigin *origin = nullptr;
  if (withFrame && !jsj_PushScriptFrame(cx, env, &origin)) return false;
  body(record);
  const bool ok = jsj_CheckJavaException(cx, env);
  if (withFrame) jsj_PopScriptFrame(cx, env, origin);
  return ok;
}

bool jsj_CallJavaMethodByName(JSContext *cx, void *result, int16 size, void *target,
                              const char *name, const char *signature, bool isStatic, ...) {
  MethodCall c{{nullptr}, static_cast<uint32 *>(result), size, target, name, signature, isStatic, {}};
  va_start(c.args, isStatic);
  const bool ok = jsj_SafeCall(cx, callMethod, &c.call, true);
  va_end(c.args);
  return ok;
}

HObject *jsj_NewJavaObjectByName(JSContext *cx, const char *className, ClassHandle *cls,
                                 const char *signature, ...) {
  va_list args;
  va_start(args, signature);
  HObject *made = newObject(cx, true, className, cls, signature, args);
  va_end(args);
  return made;
}

HObject *jsj_NewJavaObjectOfClass(JSContext *cx, const char *className, ClassHandle *cls,
                                  const char *signature, ...) {
  va_list args;
  va_start(args, signature);
  HObject *made = newObject(cx, false, className, cls, signature, args);
  va_end(args);
  return made;
}

JSContext *JSJ_FindCurrentJSContext(JRIEnv *env, JSContext **cxp, JHandle **loaderp) {
  if (cxp != nullptr) *cxp = nullptr;
  if (loaderp != nullptr) *loaderp = nullptr;
  if (env == nullptr || !jsj_VMLoaded()) return nullptr;
  JavaFrame scratch;
  for (JavaFrame *f = jsj_ExecEnv(env)->currentFrame; f != nullptr; f = frameBelow(f, &scratch)) {
    if (f->method == nullptr) continue;
    HObject *loader = unhand_class(f->method->fb.clazz)->loader;
    if (loader == nullptr) continue;
    if (loaderp != nullptr) *loaderp = loader;
    if (!isMarkerFrame(f)) return nullptr;
    auto *cx = reinterpret_cast<JSContext *>(static_cast<prword>(f->operands[0]));
    if (cxp != nullptr) *cxp = cx;
    return cx;
  }
  return nullptr;
}

JSBool JSJ_IsSafeMethod(MethodBlock *method) {
  return method != nullptr && method->fb.clazz != nullptr &&
                 std::strcmp(unhand_class(method->fb.clazz)->name, kOriginClassName) == 0
             ? JS_TRUE
             : JS_FALSE;
}
