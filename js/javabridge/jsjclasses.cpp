// jsjclasses.cpp: the classes of Java values in scripts and what
// JSJ_InitContext puts on a global object.  Java (objects and classes) and
// JavaArray (arrays) hold a JSJavaRecord each and drop their reflection
// entry when finalised; JavaPackage objects hold their package path.
// Member access, construction, packages' classes and getClass are not
// reached from scripts yet: their hooks are the engine's stubs, and the
// natives refuse with a message.
#include "javabridge/jsjpriv.h"

namespace {

void finalizeJavaObject(JSContext *cx, JSObject *obj) {
  auto *record = static_cast<JSJavaRecord *>(JS_GetPrivate(cx, obj));
  if (record == nullptr) return;
  jsj_ForgetJavaReflection(record);
  JS_free(cx, record);
}

void finalizeJavaArray(JSContext *cx, JSObject *obj) {
  if (auto *record = static_cast<JSJavaRecord *>(JS_GetPrivate(cx, obj))) record->signature = nullptr;
  finalizeJavaObject(cx, obj);
}

void finalizeJavaPackage(JSContext *cx, JSObject *obj) { JS_free(cx, JS_GetPrivate(cx, obj)); }

// The natives that Java member access will answer.
JSBool notYet(JSContext *cx, JSObject *, uintn, jsval *, jsval *) {
  JS_ReportError(cx, "Java classes are not reachable from scripts in this build");
  return JS_FALSE;
}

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

}  // namespace

#define JSJ_CLASS(name, finalize)                                                              \
  {name,           JSCLASS_HAS_PRIVATE, JS_PropertyStub, JS_PropertyStub, JS_PropertyStub,      \
   JS_PropertyStub, JS_EnumerateStub,   JS_ResolveStub,  JS_ConvertStub,  finalize,             \
   nullptr,        nullptr,             nullptr,         nullptr,         nullptr,              \
   nullptr}

JSClass jsj_JavaObjectClass = JSJ_CLASS("Java", finalizeJavaObject);
JSClass jsj_JavaArrayClass = JSJ_CLASS("JavaArray", finalizeJavaArray);
JSClass jsj_JavaPackageClass = JSJ_CLASS("JavaPackage", finalizeJavaPackage);

#undef JSJ_CLASS

bool jsj_InitClasses(JSContext *cx, JSObject *global) {
  static constexpr const char *kPackages[][2] = {
      {"Packages", nullptr}, {"java", "java"}, {"basis", "basis"}, {"corvane", "corvane"}};
  for (const auto &package : kPackages) definePackage(cx, global, package[0], package[1]);
  JS_DefineFunction(cx, global, "getClass", notYet, 1, 0);
  const bool objects = JS_InitClass(cx, global, nullptr, &jsj_JavaObjectClass, notYet, 0, nullptr,
                                    nullptr, nullptr, nullptr) != nullptr;
  const bool arrays = JS_InitClass(cx, global, nullptr, &jsj_JavaArrayClass, notYet, 0, nullptr,
                                   nullptr, nullptr, nullptr) != nullptr;
  return objects && arrays;
}
