// jsjmethod.cpp: a script calling Java.  A method is chosen by name,
// static-ness and the script arguments (the nearest class with a
// candidate, the earliest candidate in its table, then the public test),
// and run in a call frame above the script's marker frame: its code is
// one quick invoke through a two-entry constant pool and a return, its
// argument words are the converted script arguments, and the interpreter
// runs it.  The result is converted back by the return type's letter.
#include <cstring>
#include <string>

#include "basert16/prhost.h"
#include "basert16/prprf.h"
#include "javabridge/jsjpriv.h"

namespace {

// Three opcodes are enough for any call, since every invocation runs one invoke and then returns.
constexpr uint8 kInvokeStaticQuick = 217;
constexpr uint8 kInvokeNonvirtualQuick = 215;
constexpr uint8 kReturn = 177;
constexpr char kConstructor[] = "<init>";

bool isStaticMethod(const MethodBlock *mb) { return (mb->fb.access & ACC_STATIC) != 0; }

// A method of the right name and static-ness whose parameters take the
// arguments (argc -1: any arguments).
bool isCandidate(JSContext *cx, MethodBlock *mb, bool wantStatic, const char *name, int argc, jsval *argv) {
  if (isStaticMethod(mb) != wantStatic || std::strcmp(mb->fb.name, name) != 0) return false;
  // Without argument words and with the last flag true, the conversion is only a trial: a non-null
  // answer means the arguments fit, and nothing is written.
  return argc < 0 || jsj_ConvertArguments(cx, nullptr, mb, argc, argv, true) != nullptr;
}

const char *typeName(JSContext *cx, jsval v) {
  if (JSVAL_IS_VOID(v)) return "void";
  // Null is tested before objects because it also passes JSVAL_IS_OBJECT, and JS_GetClass needs a
  // real object.
  if (JSVAL_IS_NULL(v)) return "null";
  if (JSVAL_IS_OBJECT(v)) {
    JSObject *obj = JSVAL_TO_OBJECT(v);
    if (JS_TypeOfValue(cx, v) == JSTYPE_FUNCTION) return "function";
    return JS_GetClass(obj)->name;
  }
  if (JSVAL_IS_STRING(v)) return "string";
  if (JSVAL_IS_NUMBER(v)) return "number";
  return "boolean";
}

// What one invocation runs: its code, its constant pool and the frame.
struct Invocation {
  // This must stay the first member: jsj_SafeCall hands its body only the JSJCallRecord, and
  // runJava casts that pointer back to the whole Invocation.
  JSJCallRecord call;
  uint8 code[4];
  uint8 tags[2];
  cp_item pool[2];
  JavaFrame *frame;
  bool returned;
};

// Runs as the body of jsj_SafeCall, which has filled in record->env by then and checks for a Java
// exception afterwards.
void runJava(JSJCallRecord *record) {
  auto *inv = reinterpret_cast<Invocation *>(record);
  inv->returned = jsj_vm.ExecuteJava(inv->code, jsj_ExecEnv(record->env)) != 0;
}

}  // namespace

// The caller owns the text and frees it with rt_free; it is null when memory ran out. Arguments 1,
// "a" and null give "number, string, null", and no arguments give an empty text.
char *jsj_ArgumentTypeList(JSContext *cx, int argc, jsval *argv) {
  std::string list;
  for (int i = 0; i < argc; ++i) {
    if (i > 0) list += ", ";
    list += typeName(cx, argv[i]);
  }
  return rt_strdup(list.c_str());
}

// With report false a failed choice is silent; otherwise each null answer comes with an error
// reported on cx.
MethodBlock *jsj_ChooseMethod(JSContext *cx, ClassHandle *cls, bool wantStatic, const char *name, int argc,
                              jsval *argv, bool report) {
  MethodBlock *chosen = nullptr;
  for (ClassHandle *c = cls; c != nullptr && chosen == nullptr; c = unhand_class(c)->superclass) {
    ClassBlock *block = unhand_class(c);
    // The walk runs backwards without stopping, so a lower index overwrites a higher one: with
    // candidates at 5 and 2, 5 is taken first and 2 remains.
    for (int i = block->methods_count - 1; i >= 0; --i)
      if (isCandidate(cx, &block->methods[i], wantStatic, name, argc, argv)) chosen = &block->methods[i];
    // A constructor is never inherited.
    if (std::strcmp(name, kConstructor) == 0) break;
  }
  // Access is tested only after the choice, so a non-public candidate in a subclass hides a public
  // one in its superclass, and the call is refused.
  if (chosen != nullptr && (chosen->fb.access & ACC_PUBLIC) != 0) return chosen;
  if (!report) return nullptr;
  // The list is null for argc -1 and when memory ran out, so both messages below also have a form
  // without it.
  char *types = argc >= 0 ? jsj_ArgumentTypeList(cx, argc, argv) : nullptr;
  const char *kind = std::strcmp(name, kConstructor) == 0 ? "constructor" : "method";
  const char *className = unhand_class(cls)->name;
  char message[512];
  if (chosen != nullptr) {
    if (types != nullptr)
      PR_snprintf(message, sizeof message, "Java %s %s.%s is not public (%s)", kind, className, name, types);
    else
      PR_snprintf(message, sizeof message, "Java %s %s.%s is not public", kind, className, name);
  } else if (types != nullptr) {
    PR_snprintf(message, sizeof message, "no Java %s %s.%s matching JavaScript arguments (%s)", kind, className,
                name, types);
  } else {
    PR_snprintf(message, sizeof message, "no Java %s %s.%s matching JavaScript arguments", kind, className, name);
  }
  rt_free(types);
  // The text goes through "%s" so that a percent sign in a name is not read as a format directive.
  JS_ReportError(cx, "%s", message);
  return nullptr;
}

bool jsj_InvokeMethod(JSContext *cx, JHandle *obj, MethodBlock *mb, bool isStatic, int argc, jsval *argv,
                      jsval *rval) {
  JRIEnv *env = jsj_EnsureJava(cx);
  JSJScriptOrigin *origin = nullptr;
  // A failed push has already released its origin, so nothing needs undoing here. From this point
  // on, each path must reach the pop at the end.
  if (env == nullptr || !jsj_PushScriptFrame(cx, env, &origin)) return false;
  ExecEnv *ee = jsj_ExecEnv(env);
  JavaFrame *marker = ee->currentFrame;
  Invocation inv{};
  JavaStack *segment = nullptr;
  inv.frame = jsj_vm.PlaceCallInFrame(ee, mb->args_size, &segment, nullptr);
  bool ok = false;
  if (inv.frame == nullptr) {
    JSJ_JRI0(env, ExceptionClear);
    JS_ReportOutOfMemory(cx);
  } else {
    // The nonvirtual form runs exactly the method block in the pool; the search from the subclass
    // upwards has already settled overriding.
    inv.code[0] = isStatic ? kInvokeStaticQuick : kInvokeNonvirtualQuick;
    // The two index bytes, high byte first, make 0 * 256 + 1 = 1, the pool entry that holds the
    // method block.
    inv.code[1] = 0;
    inv.code[2] = 1;
    inv.code[3] = kReturn;
    inv.tags[0] = CONSTANT_POOL_ENTRY_RESOLVED;
    inv.tags[1] = CONSTANT_POOL_ENTRY_RESOLVED | CONSTANT_Methodref;
    // Entry 0 holds the tag array itself, so usable entries begin at 1.
    inv.pool[0].tags = inv.tags;
    inv.pool[1].p = mb;
    jsj_vm.InitJavaFrame(ee, inv.frame, inv.pool, inv.code, nullptr, nullptr, segment);
    uint32 *args = inv.frame->operands;
    // The words are cleared first: a collection while the arguments are
    // converted scans them.
    std::memset(args, 0, mb->args_size * sizeof(uint32));
    // The stack top stands just past the arguments, as if they had been pushed. For an instance
    // method with one int, args_size is 2: the object is in word 0, the int in word 1, and the top
    // is at word 2.
    inv.frame->stackTop = args + mb->args_size;
    ee->currentFrame = inv.frame;
    if (!isStatic) *args++ = static_cast<uint32>(reinterpret_cast<prword>(obj));
    // This second conversion writes the words, after the object if there is one, and answers the
    // return type's signature.
    const char *returnType = jsj_ConvertArguments(cx, args, mb, argc, argv, false);
    if (returnType == nullptr) {
      JS_ReportError(cx, "internal error: argument conversion failed");
    } else {
      // An exception left from earlier would otherwise be taken for one raised by this call.
      JSJ_JRI0(env, ExceptionClear);
      // No frame is asked for, because the marker pushed above already stands below the call
      // frame.
      if (jsj_SafeCall(cx, runJava, &inv.call, false) && inv.returned) {
        // A long or double fills two words below the stack top, other results one.
        const bool wide = *returnType == 'J' || *returnType == 'D';
        const uint32 *result = inv.frame->stackTop - (wide ? 2 : 1);
        ok = jsj_ConvertJavaValueToJSValue(cx, result, returnType, rval, JSTYPE_VOID);
        if (!ok) JS_ReportError(cx, "can't convert Java return value with signature %s", returnType);
      }
    }
  }
  // jsj_PopScriptFrame drops whichever frame is current, so the marker must be current again
  // first.
  ee->currentFrame = marker;
  jsj_PopScriptFrame(cx, env, origin);
  return ok;
}

JSBool jsj_CallMethod(JSContext *cx, JSObject *thisObj, uintn argc, jsval *argv, jsval *rval) {
  auto *record = static_cast<JSJavaRecord *>(JS_GetInstancePrivate(cx, thisObj, &jsj_JavaObjectClass, argv));
  if (record == nullptr) return JS_FALSE;
  // argv[-2] is the called function, and its name selects the Java method.
  JSFunction *fun = JS_ValueToFunction(cx, argv[-2]);
  const char *name = fun != nullptr ? JS_GetFunctionName(fun) : nullptr;
  if (name == nullptr) return JS_FALSE;
  const bool wantStatic = record->kind == kClass;
  MethodBlock *mb = jsj_ChooseMethod(cx, record->cls, wantStatic, name, static_cast<int>(argc), argv, true);
  if (mb == nullptr) return JS_FALSE;
  return jsj_InvokeMethod(cx, wantStatic ? nullptr : record->handle, mb, wantStatic, static_cast<int>(argc), argv,
                          rval);
}

ClassHandle *jsj_ClassOfClassFunction(JSContext *cx, JSObject *fun) {
  jsval tagged = JSVAL_VOID;
  if (fun == nullptr || !JS_GetProperty(cx, fun, kClassFunctionProperty, &tagged) || !JSVAL_IS_INT(tagged))
    return nullptr;
  // Only a class function the bridge made names its class: its parent is
  // that class's reflection, which also keeps the class reachable.
  JSObject *parent = JS_GetParent(cx, fun);
  if (parent == nullptr || JS_GetClass(parent) != &jsj_JavaObjectClass) return nullptr;
  const auto *record = static_cast<const JSJavaRecord *>(JS_GetPrivate(cx, parent));
  // Clearing the low bit undoes the integer tag: 0x1001 becomes 0x1000. The result is only
  // compared with the parent's record, never followed as a pointer.
  const auto claimed = static_cast<prword>(static_cast<uint32>(tagged)) & ~static_cast<prword>(1);
  if (record == nullptr || record->kind != kClass || reinterpret_cast<prword>(record->cls) != claimed) return nullptr;
  return record->cls;
}

JSBool jsj_ConstructJavaObject(JSContext *cx, JSObject *thisObj, uintn argc, jsval *argv, jsval *rval) {
  ClassHandle *cls = jsj_ClassOfClassFunction(cx, JSVAL_IS_OBJECT(argv[-2]) ? JSVAL_TO_OBJECT(argv[-2]) : nullptr);
  if (cls == nullptr || (unhand_class(cls)->access & (ACC_INTERFACE | ACC_ABSTRACT)) != 0) {
    JS_ReportError(cx, "can't instantiate Java class");
    return JS_FALSE;
  }
  // Only a Java object that has no record yet can take the new reflection; one that has a record
  // keeps it, and no object is passed for reuse.
  JSObject *reuse = thisObj != nullptr && JS_GetClass(thisObj) == &jsj_JavaObjectClass &&
                            JS_GetPrivate(cx, thisObj) == nullptr
                        ? thisObj
                        : nullptr;
  // The constructor is chosen before anything is allocated, so arguments that don't match cost no
  // Java object.
  MethodBlock *mb = jsj_ChooseMethod(cx, cls, false, kConstructor, static_cast<int>(argc), argv, true);
  if (mb == nullptr) return JS_FALSE;
  JRIEnv *env = jsj_EnsureJava(cx);
  if (env == nullptr) return JS_FALSE;
  HObject *made = jsj_vm.newobject(cls, nullptr, jsj_ExecEnv(env));
  if (made == nullptr) {
    JSJ_JRI0(env, ExceptionClear);
    JS_ReportOutOfMemory(cx);
    return JS_FALSE;
  }
  // The new object is held by the reflection table once reflected; until
  // then a global reference keeps it.
  const jglobal held = JSJ_JRI(env, NewGlobalRef, jsj_Ref(made));
  jsval ignored;
  // newobject only allocates; this call runs the constructor on the object, and its result is
  // discarded.
  bool ok = jsj_InvokeMethod(cx, made, mb, false, static_cast<int>(argc), argv, &ignored);
  JSObject *obj = ok ? jsj_ReflectJava(cx, JSJavaRecord{kObject, made, cls, nullptr}, reuse) : nullptr;
  // Given back only after reflection, and on failure too, or the object would stay referenced.
  JSJ_JRI(env, DisposeGlobalRef, held);
  if (obj == nullptr) return JS_FALSE;
  *rval = OBJECT_TO_JSVAL(obj);
  return JS_TRUE;
}

JSObject *jsj_NewClassFunction(JSContext *cx, JSObject *classReflection) {
  const auto *record = static_cast<const JSJavaRecord *>(JS_GetPrivate(cx, classReflection));
  if (record == nullptr || record->kind != kClass) return nullptr;
  // The class reflection becomes the function's parent, which jsj_ClassOfClassFunction later
  // requires.
  JSFunction *fun = JS_NewFunction(cx, jsj_ConstructJavaObject, 0, 0, classReflection, unhand_class(record->cls)->name);
  JSObject *obj = fun != nullptr ? JS_GetFunctionObject(fun) : nullptr;
  // The handle is stored as a script integer by setting its low bit, which relies on handles being
  // at even addresses.
  const jsval tagged = static_cast<jsval>(reinterpret_cast<prword>(record->cls)) | JSVAL_INT;
  if (obj == nullptr || !JS_DefineProperty(cx, obj, kClassFunctionProperty, tagged, nullptr, nullptr, JSPROP_READONLY))
    return nullptr;
  return obj;
}
