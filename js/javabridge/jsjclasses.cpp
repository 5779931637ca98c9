// jsjclasses.cpp: the classes of Java values in scripts and what
// JSJ_InitContext puts on a global object.
//
// Java (objects and classes) shows a reflected object's public instance
// members or a class's public static ones: a field reads and writes its
// value, a method reads as a function bound to its object, a name that is
// both is a JavaSlot.  JavaArray shows "length" and the elements by index.
// JavaPackage objects hold their package path ("java/lang"; null for
// "Packages"): a step that names a class loadable through the script's
// origin yields its reflection, any other step a deeper package.  Each
// Java and JavaArray object holds a JSJavaRecord and drops its reflection
// entry when finalised.
#include <cstring>
#include <string>

#include "basert16/prhost.h"
#include "javabridge/jsjpriv.h"

namespace {

enum : int { kConvertVoid = 0, kConvertObject = 1, kConvertFunction = 2, kConvertString = 3,
             kConvertNumber = 4, kConvertBoolean = 5 };

constexpr uintn kBoundMethod = 0x40;  // a call's `this` is the function's parent

JSJavaRecord *recordOf(JSContext *cx, JSObject *obj) { return static_cast<JSJavaRecord *>(JS_GetPrivate(cx, obj)); }

// The id as a C string, or null for an id that is not a string.
const char *nameOf(jsval id) { return JSVAL_IS_STRING(id) ? JS_GetStringBytes(JSVAL_TO_STRING(id)) : nullptr; }

bool isStaticMember(const FieldBlock &fb) { return (fb.access & ACC_STATIC) != 0; }
bool isPublic(const FieldBlock &fb) { return (fb.access & ACC_PUBLIC) != 0; }

// Runs f with the context's error reporter switched off.
template <typename F>
JSBool quietly(JSContext *cx, F f) {
  JSErrorReporter saved = JS_SetErrorReporter(cx, nullptr);
  const JSBool ok = f();
  JS_SetErrorReporter(cx, saved);
  return ok;
}

// The class's own field of the name and static-ness, in table order.
FieldBlock *ownField(ClassBlock *block, bool wantStatic, const char *name) {
  for (uint16 i = 0; i < block->fields_count; ++i) {
    FieldBlock *fb = &block->fields[i];
    if (isStaticMember(*fb) == wantStatic && std::strcmp(fb->name, name) == 0) return fb;
  }
  return nullptr;
}

FieldBlock *findField(ClassHandle *cls, bool wantStatic, const char *name) {
  for (ClassHandle *c = cls; c != nullptr; c = unhand_class(c)->superclass)
    if (FieldBlock *fb = ownField(unhand_class(c), wantStatic, name)) return fb;
  return nullptr;
}

// The first field, then method (last to first), of the name and
// static-ness, nearest class first.
FieldBlock *findMember(ClassHandle *cls, bool wantStatic, const char *name) {
  for (ClassHandle *c = cls; c != nullptr; c = unhand_class(c)->superclass) {
    ClassBlock *block = unhand_class(c);
    if (FieldBlock *fb = ownField(block, wantStatic, name)) return fb;
    for (int i = block->methods_count - 1; i >= 0; --i) {
      FieldBlock *fb = &block->methods[i].fb;
      if (isStaticMember(*fb) == wantStatic && std::strcmp(fb->name, name) == 0) return fb;
    }
  }
  return nullptr;
}

// A new function calling the named method on obj.
JSObject *methodFunction(JSContext *cx, JSObject *obj, const char *name) {
  JSFunction *fun = JS_NewFunction(cx, jsj_CallMethod, 0, kBoundMethod, obj, name);
  return fun != nullptr ? JS_GetFunctionObject(fun) : nullptr;
}

// A name that is both a field and a method of one object.  The slot
// object holds the rest: its parent is the reflected object and its
// hidden property kSlotValue the field's value, so that both live as long
// as the slot does and a slot stored on its own object goes with it.
struct JavaSlotRecord {
  char *name;        // the member's name (JS_malloc'd)
  FieldBlock *field;
};

constexpr char kSlotValue[] = "#value";

JSClass *slotClass();

JSBool getMember(JSContext *cx, JSObject *obj, JSJavaRecord *record, const char *name, jsval *vp) {
  *vp = JSVAL_VOID;
  const bool wantStatic = record->kind == kClass;
  FieldBlock *field = findField(record->cls, wantStatic, name);
  jsval fieldValue = JSVAL_VOID;
  if (field != nullptr &&
      !quietly(cx, [&] { return JSBool{jsj_GetField(cx, record->handle, field, &fieldValue, JSTYPE_VOID)}; }))
    field = nullptr;
  MethodBlock *method = jsj_ChooseMethod(cx, record->cls, wantStatic, name, -1, nullptr, false);
  if (field != nullptr && method != nullptr) {
    auto *slot = static_cast<JavaSlotRecord *>(JS_malloc(cx, sizeof(JavaSlotRecord)));
    if (slot == nullptr) return JS_FALSE;
    *slot = {JS_strdup(cx, name), field};
    JSObject *made = slot->name != nullptr ? JS_NewObject(cx, slotClass(), nullptr, obj) : nullptr;
    if (made == nullptr || !JS_SetPrivate(cx, made, slot)) {
      JS_free(cx, slot->name);
      JS_free(cx, slot);
      return JS_FALSE;
    }
    if (!JS_DefineProperty(cx, made, kSlotValue, fieldValue, nullptr, nullptr, JSPROP_READONLY | JSPROP_PERMANENT))
      return JS_FALSE;
    *vp = OBJECT_TO_JSVAL(made);
    return JS_TRUE;
  }
  if (field != nullptr) {
    *vp = fieldValue;
    return JS_TRUE;
  }
  if (method != nullptr) {
    JSObject *fun = methodFunction(cx, obj, name);
    if (fun == nullptr) return JS_FALSE;
    *vp = OBJECT_TO_JSVAL(fun);
    return JS_TRUE;
  }
  JS_ReportError(cx, "Java object has no field or method named %s", name);
  return JS_FALSE;
}

JSBool objectGet(JSContext *cx, JSObject *obj, jsval id, jsval *vp) {
  JSJavaRecord *record = recordOf(cx, obj);
  if (record == nullptr) return JS_TRUE;
  const char *name = nameOf(id);
  if (name == nullptr) {
    JS_ReportError(cx, "invalid Java property expression");
    return JS_FALSE;
  }
  if (std::strcmp(name, "assign") == 0 || std::strcmp(name, "prototype") == 0) {
    *vp = JSVAL_VOID;
    return JS_TRUE;
  }
  return getMember(cx, obj, record, name, vp);
}

JSBool objectSet(JSContext *cx, JSObject *obj, jsval id, jsval *vp) {
  JSJavaRecord *record = recordOf(cx, obj);
  if (record == nullptr) {
    JS_ReportError(cx, "illegal operation on Java prototype object");
    return JS_FALSE;
  }
  const char *name = nameOf(id);
  if (name == nullptr) {
    JS_ReportError(cx, "invalid Java property assignment");
    return JS_FALSE;
  }
  const bool wantStatic = record->kind == kClass;
  FieldBlock *field = findField(record->cls, wantStatic, name);
  if (field == nullptr) {
    JS_ReportError(cx, "no Java %sfield found with name %s", wantStatic ? "static " : "", name);
    return JS_FALSE;
  }
  if (!jsj_SetField(cx, *vp, record->handle, field)) {
    JS_ReportError(cx, "can't set Java field %s", name);
    return JS_FALSE;
  }
  return JS_TRUE;
}

JSBool objectResolve(JSContext *cx, JSObject *obj, jsval id) {
  if (recordOf(cx, obj) == nullptr || !JSVAL_IS_STRING(id)) return JS_TRUE;
  jsval v = JSVAL_VOID;
  if (!quietly(cx, [&] { return objectGet(cx, obj, id, &v); })) return JS_TRUE;
  return JS_DefineProperty(cx, obj, nameOf(id), v, nullptr, nullptr, JSPROP_ENUMERATE);
}

JSBool objectEnumerate(JSContext *cx, JSObject *obj) {
  JSJavaRecord *record = recordOf(cx, obj);
  if (record == nullptr) return JS_TRUE;
  const bool wantStatic = record->kind == kClass;
  auto define = [&](FieldBlock *fb) {
    if (!isPublic(*fb) || isStaticMember(*fb) != wantStatic || fb->name[0] == '<') return true;
    FieldBlock *nearest = findMember(record->cls, wantStatic, fb->name);
    if (nearest != nullptr && nearest != fb) return true;
    jsval ignored;
    return JS_GetProperty(cx, obj, fb->name, &ignored) != JS_FALSE;
  };
  for (ClassHandle *c = record->cls; c != nullptr; c = unhand_class(c)->superclass) {
    ClassBlock *block = unhand_class(c);
    for (uint16 i = 0; i < block->fields_count; ++i)
      if (!define(&block->fields[i])) return JS_FALSE;
    for (int i = block->methods_count - 1; i >= 0; --i)
      if (!define(&block->methods[i].fb)) return JS_FALSE;
  }
  return JS_TRUE;
}

JSBool objectConvert(JSContext *cx, JSObject *obj, JSType type, jsval *vp) {
  JSJavaRecord *record = recordOf(cx, obj);
  const int wanted = static_cast<int>(type);
  if (record == nullptr) {
    if (wanted == kConvertObject) {
      *vp = OBJECT_TO_JSVAL(obj);
      return JS_TRUE;
    }
    JS_ReportError(cx, "illegal operation on Java prototype object");
    return JS_FALSE;
  }
  switch (wanted) {
    case kConvertVoid:
    case kConvertString:
      return jsj_JavaObjectToString(cx, record, vp);
    case kConvertObject:
      *vp = OBJECT_TO_JSVAL(obj);
      return JS_TRUE;
    case kConvertFunction: {
      if (record->kind != kClass) {
        JS_ReportError(cx, "can't convert Java object to function");
        return JS_FALSE;
      }
      JSObject *fun = jsj_NewClassFunction(cx, obj);
      if (fun == nullptr) return JS_FALSE;
      *vp = OBJECT_TO_JSVAL(fun);
      return JS_TRUE;
    }
    case kConvertNumber:
      return jsj_JavaObjectToNumber(cx, record, vp);
    case kConvertBoolean:
      return jsj_JavaObjectToBoolean(cx, record, vp);
    default:
      return JS_TRUE;
  }
}

void objectFinalize(JSContext *cx, JSObject *obj) {
  auto *record = recordOf(cx, obj);
  if (record == nullptr) return;
  jsj_ForgetJavaReflection(record);
  JS_free(cx, record);
}

// Arrays.

HArray *arrayOf(const JSJavaRecord *record) { return reinterpret_cast<HArray *>(record->handle); }

// The element at a valid index (pieced arrays through the VM's helper).
void *elementAt(const JSJavaRecord *record, int32 index) {
  return jsj_vm.ArrayElementAddress(arrayOf(record), index);
}

// The index an id names: false when it is no integer.
bool indexOf(jsval id, int32 *index) {
  if (!JSVAL_IS_INT(id)) return false;
  *index = JSVAL_TO_INT(id);
  return true;
}

bool inRange(const JSJavaRecord *record, int32 index) { return index >= 0 && index < ArrayLength(arrayOf(record)); }

// The element index an id names: false after reporting one that is no
// integer or lies outside the array.
bool elementIndex(JSContext *cx, const JSJavaRecord *record, jsval id, int32 *index) {
  if (!indexOf(id, index)) {
    JS_ReportError(cx, "invalid Java array index expression");
    return false;
  }
  if (!inRange(record, *index)) {
    JS_ReportError(cx, "Java array index %ld out of range", static_cast<long>(*index));
    return false;
  }
  return true;
}

JSBool arrayGet(JSContext *cx, JSObject *obj, jsval id, jsval *vp) {
  JSJavaRecord *record = recordOf(cx, obj);
  if (record == nullptr) return JS_TRUE;
  if (const char *name = nameOf(id)) {
    if (std::strcmp(name, "length") == 0) {
      *vp = INT_TO_JSVAL(ArrayLength(arrayOf(record)));
      return JS_TRUE;
    }
    JS_ReportError(cx, "invalid Java array element %s", name);
    return JS_FALSE;
  }
  int32 index;
  if (!elementIndex(cx, record, id, &index)) return JS_FALSE;
  if (!jsj_ConvertJavaElementToJSValue(cx, elementAt(record, index), record->signature, vp, JSTYPE_VOID)) {
    JS_ReportError(cx, "can't convert Java array element %ld to JavaScript value", static_cast<long>(index));
    return JS_FALSE;
  }
  return JS_TRUE;
}

JSBool arraySet(JSContext *cx, JSObject *obj, jsval id, jsval *vp) {
  JSJavaRecord *record = recordOf(cx, obj);
  if (record == nullptr) return JS_TRUE;
  if (const char *name = nameOf(id)) {
    if (std::strcmp(name, "length") == 0)
      JS_ReportError(cx, "can't set length of a Java array");
    else
      JS_ReportError(cx, "invalid assignment to Java array element %s", name);
    return JS_FALSE;
  }
  int32 index;
  if (!elementIndex(cx, record, id, &index)) return JS_FALSE;
  // An object element's type is its element class.
  std::string sig = record->signature;
  if (sig == "L" && record->cls != nullptr) sig = std::string("L") + unhand_class(record->cls)->name + ";";
  if (!jsj_SetArrayElement(cx, *vp, elementAt(record, index), sig.c_str(), record->cls)) {
    JS_ReportError(cx, "invalid assignment to Java array element %ld", static_cast<long>(index));
    return JS_FALSE;
  }
  return JS_TRUE;
}

JSBool arrayEnumerate(JSContext *cx, JSObject *obj) {
  JSJavaRecord *record = recordOf(cx, obj);
  if (record == nullptr) return JS_TRUE;
  const int32 length = ArrayLength(arrayOf(record));
  for (int32 i = 0; i < length; ++i) {
    jsval v;
    if (!jsj_ConvertJavaElementToJSValue(cx, elementAt(record, i), record->signature, &v, JSTYPE_VOID) ||
        !JS_SetElement(cx, obj, i, &v))
      return JS_FALSE;
  }
  return JS_TRUE;
}

JSBool arrayResolve(JSContext *cx, JSObject *obj, jsval id) {
  JSJavaRecord *record = recordOf(cx, obj);
  int32 index;
  if (record == nullptr || !indexOf(id, &index) || !inRange(record, index)) return JS_TRUE;
  return JS_DefineElement(cx, obj, index, JSVAL_VOID, nullptr, nullptr, JSPROP_ENUMERATE);
}

JSBool arrayConvert(JSContext *, JSObject *obj, JSType type, jsval *vp) {
  if (static_cast<int>(type) == kConvertObject) *vp = OBJECT_TO_JSVAL(obj);
  return JS_TRUE;
}

void arrayFinalize(JSContext *cx, JSObject *obj) {
  if (auto *record = recordOf(cx, obj)) record->signature = nullptr;
  objectFinalize(cx, obj);
}

// Slots.

JavaSlotRecord *slotOf(JSContext *cx, JSObject *obj) { return static_cast<JavaSlotRecord *>(JS_GetPrivate(cx, obj)); }

JSBool slotGet(JSContext *cx, JSObject *, jsval id, jsval *vp) {
  const char *name = nameOf(id);
  if (name != nullptr && std::strcmp(name, "assign") == 0) {
    *vp = JSVAL_VOID;
    return JS_TRUE;
  }
  JS_ReportError(cx, "Java slots have no properties");
  return JS_FALSE;
}

JSBool slotSet(JSContext *cx, JSObject *, jsval, jsval *) {
  JS_ReportError(cx, "Java slots have no properties");
  return JS_FALSE;
}

JSBool slotResolve(JSContext *, JSObject *, jsval) { return JS_TRUE; }

JSBool slotConvert(JSContext *cx, JSObject *obj, JSType type, jsval *vp) {
  JavaSlotRecord *slot = slotOf(cx, obj);
  const int wanted = static_cast<int>(type);
  if (slot == nullptr || wanted > kConvertBoolean) return JS_TRUE;
  const char *name = slot->name;
  JSObject *owner = JS_GetParent(cx, obj);
  if (wanted == kConvertFunction) {
    JSObject *fun = methodFunction(cx, owner, name);
    if (fun == nullptr) return JS_FALSE;
    *vp = OBJECT_TO_JSVAL(fun);
    return JS_TRUE;
  }
  if (slot->field != nullptr) {
    jsval value = JSVAL_VOID;
    return JS_LookupProperty(cx, obj, kSlotValue, &value) && JS_ConvertValue(cx, value, type, vp);
  }
  if (wanted == kConvertVoid || wanted == kConvertString) {
    std::string text = std::string("[JavaMethod ") + unhand_class(recordOf(cx, owner)->cls)->name + "." + name + "]";
    for (char &ch : text)
      if (ch == '/') ch = '.';
    JSString *str = JS_NewStringCopyN(cx, text.data(), static_cast<uint16>(text.size() > 0xFFFF ? 0xFFFF : text.size()));
    if (str == nullptr) return JS_FALSE;
    *vp = STRING_TO_JSVAL(str);
    return JS_TRUE;
  }
  if (wanted == kConvertObject) {
    *vp = OBJECT_TO_JSVAL(obj);
    return JS_TRUE;
  }
  JS_ReportError(cx, "no field with name \"%s\"", name);
  return JS_FALSE;
}

void slotFinalize(JSContext *cx, JSObject *obj) {
  JavaSlotRecord *slot = slotOf(cx, obj);
  if (slot == nullptr) return;
  JS_free(cx, slot->name);
  JS_free(cx, slot);
}

// Packages.

const char *pathOf(JSContext *cx, JSObject *obj) { return static_cast<const char *>(JS_GetPrivate(cx, obj)); }

// The body of jsj_LoadClass's safe call.
struct ClassLoad {
  JSJCallRecord call;
  const char *name;
  ClassHandle *from;
  ClassHandle *found;
  bool refused;
};

void loadClass(JSJCallRecord *record) {
  auto *load = reinterpret_cast<ClassLoad *>(record);
  JRIEnv *env = record->env;
  ExecEnv *ee = jsj_ExecEnv(env);
  JSJ_JRI0(env, ExceptionClear);
  load->found = jsj_vm.FindClassFromClass(ee, load->name, TRUE, load->from);
  if (ee->exceptionKind > 0) {
    HObject *e = ee->exception;
    load->refused = e != nullptr && ArrayTypeOfMethods(e->methods) == 0 &&
                    std::strcmp(unhand_class(jsj_ClassOf(e))->name, "corvane/applet/AppletSecurityException") == 0;
    load->found = nullptr;
    JSJ_JRI0(env, ExceptionClear);
  }
}

// The class of that name seen from the origin class; null for none (no
// error) or after reporting a refusal.
ClassHandle *jsj_LoadClass(JSContext *cx, const char *name, ClassHandle *from) {
  ClassLoad load{{nullptr}, name, from, nullptr, false};
  if (!jsj_SafeCall(cx, loadClass, &load.call, true)) return nullptr;
  if (load.refused) {
    JS_ReportError(cx, "can't load class %s from JavaScript", name);
    return nullptr;
  }
  return load.found;
}

JSObject *newPackage(JSContext *cx, char *path) {
  JSObject *package = JS_NewObject(cx, &jsj_JavaPackageClass, nullptr, nullptr);
  if (package == nullptr || !JS_SetPrivate(cx, package, path)) return nullptr;
  return package;
}

JSBool packageResolve(JSContext *cx, JSObject *obj, jsval id) {
  const char *step = nameOf(id);
  if (step == nullptr) return JS_TRUE;
  const char *path = pathOf(cx, obj);
  const std::string full = path != nullptr ? std::string(path) + "/" + step : std::string(step);
  JSJScriptOrigin *origin = jsj_GetScriptOrigin(cx);
  if (origin == nullptr) return JS_FALSE;
  JRIEnv *env = jsj_EnsureJava(cx);
  if (env == nullptr) {
    jsj_ReleaseScriptOrigin(cx, origin);
    return JS_FALSE;
  }
  auto *from = jsj_Handle(JSJ_JRI(env, GetGlobalRef, origin->originClass));
  ClassHandle *cls = jsj_LoadClass(cx, full.c_str(), from);
  jsj_ReleaseScriptOrigin(cx, origin);
  JSObject *value = nullptr;
  if (cls != nullptr) {
    value = jsj_ReflectClass(cx, cls);
  } else {
    char *copy = JS_strdup(cx, full.c_str());
    value = copy != nullptr ? newPackage(cx, copy) : nullptr;
    if (value == nullptr) JS_free(cx, copy);
  }
  if (value == nullptr) return JS_FALSE;
  return JS_DefineProperty(cx, obj, step, OBJECT_TO_JSVAL(value), nullptr, nullptr, JSPROP_READONLY);
}

JSBool packageSet(JSContext *cx, JSObject *obj, jsval, jsval *) {
  const char *path = pathOf(cx, obj);
  JS_ReportError(cx, "%s doesn't refer to any Java value", path != nullptr ? path : "Packages");
  return JS_FALSE;
}

JSBool packageEnumerate(JSContext *, JSObject *) { return JS_TRUE; }

JSBool packageConvert(JSContext *cx, JSObject *obj, JSType type, jsval *vp) {
  const int wanted = static_cast<int>(type);
  if (wanted == kConvertObject) {
    *vp = OBJECT_TO_JSVAL(obj);
    return JS_TRUE;
  }
  const char *path = pathOf(cx, obj);
  if ((wanted != kConvertVoid && wanted != kConvertString) || path == nullptr) return JS_TRUE;
  std::string text = std::string("[JavaPackage ") + path + "]";
  for (char &ch : text)
    if (ch == '/') ch = '.';
  JSString *str = JS_NewStringCopyN(cx, text.data(), static_cast<uint16>(text.size() > 0xFFFF ? 0xFFFF : text.size()));
  if (str == nullptr) return JS_FALSE;
  *vp = STRING_TO_JSVAL(str);
  return JS_TRUE;
}

void packageFinalize(JSContext *cx, JSObject *obj) { JS_free(cx, JS_GetPrivate(cx, obj)); }

// A package object at the path (null: the root "Packages").
bool definePackage(JSContext *cx, JSObject *global, const char *name, const char *path) {
  JSObject *package = JS_DefineObject(cx, global, name, &jsj_JavaPackageClass, nullptr, 0);
  if (package == nullptr) return false;
  char *copy = path != nullptr ? JS_strdup(cx, path) : nullptr;
  if ((path != nullptr && copy == nullptr) || !JS_SetPrivate(cx, package, copy)) {
    JS_free(cx, copy);
    JS_DeleteProperty(cx, global, name);
    return false;
  }
  return true;
}

JSBool getClass(JSContext *cx, JSObject *, uintn argc, jsval *argv, jsval *rval) {
  JSObject *obj = argc == 1 && JSVAL_IS_OBJECT(argv[0]) ? JSVAL_TO_OBJECT(argv[0]) : nullptr;
  JSJavaRecord *record = obj != nullptr && JS_GetClass(obj) == &jsj_JavaObjectClass ? recordOf(cx, obj) : nullptr;
  if (record == nullptr || record->kind != kObject) {
    JS_ReportError(cx, "getClass expects a Java object argument");
    return JS_FALSE;
  }
  JSObject *reflection = jsj_ReflectClass(cx, record->cls);
  if (reflection == nullptr) {
    JS_ReportError(cx, "getClass can't find Java class reflection");
    return JS_FALSE;
  }
  *rval = OBJECT_TO_JSVAL(reflection);
  return JS_TRUE;
}

JSClass g_slotClass = {"JavaSlot", JSCLASS_HAS_PRIVATE, JS_PropertyStub, JS_PropertyStub, slotGet, slotSet,
                       JS_EnumerateStub, slotResolve, slotConvert, slotFinalize, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr};

JSClass *slotClass() { return &g_slotClass; }

}  // namespace

JSClass jsj_JavaObjectClass = {"Java", JSCLASS_HAS_PRIVATE, JS_PropertyStub, JS_PropertyStub, objectGet, objectSet,
                               objectEnumerate, objectResolve, objectConvert, objectFinalize, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr};
JSClass jsj_JavaArrayClass = {"JavaArray", JSCLASS_HAS_PRIVATE, JS_PropertyStub, JS_PropertyStub, arrayGet, arraySet,
                              arrayEnumerate, arrayResolve, arrayConvert, arrayFinalize, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr};
JSClass jsj_JavaPackageClass = {"JavaPackage", JSCLASS_HAS_PRIVATE, JS_PropertyStub, JS_PropertyStub,
                                JS_PropertyStub, packageSet, packageEnumerate, packageResolve, packageConvert,
                                packageFinalize, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

bool jsj_InitClasses(JSContext *cx, JSObject *global) {
  static constexpr const char *kPackages[][2] = {
      {"Packages", nullptr}, {"java", "java"}, {"basis", "basis"}, {"corvane", "corvane"}};
  for (const auto &package : kPackages) definePackage(cx, global, package[0], package[1]);
  JS_DefineFunction(cx, global, "getClass", getClass, 0, JSPROP_READONLY);
  const bool objects = JS_InitClass(cx, global, nullptr, &jsj_JavaObjectClass, jsj_ConstructJavaObject, 0, nullptr,
                                    nullptr, nullptr, nullptr) != nullptr;
  const bool arrays = JS_InitClass(cx, global, nullptr, &jsj_JavaArrayClass, jsj_ConstructJavaObject, 0, nullptr,
                                   nullptr, nullptr, nullptr) != nullptr;
  return objects && arrays;
}
