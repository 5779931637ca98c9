// jsjconvert.cpp: values across the bridge.  Script values become Java
// references by one rule set for every Java type: reflected Java values
// pass unchanged when their class fits, numbers become java/lang/Double,
// booleans java/lang/Boolean, other script objects their JSObject wrapper,
// and anything else a java/lang/String when the type takes strings.  Java
// references become their reflections, except a JSObject wrapper, which
// gives back the script object it wraps (only when the bridge's table pairs
// the two).
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "javabridge/jsjpriv.h"

namespace {

bool pendingException(JRIEnv *env) { return jsj_ExecEnv(env)->exceptionKind > 0; }

// The class a reference signature ("Lname;" or "[...") names, loaded on
// behalf of `from`; null when none is (the loader's exception cleared).
ClassHandle *signatureClass(JRIEnv *env, const char *sig, ClassHandle *from) {
  std::string name;
  if (sig[0] == 'L') {
    const char *end = std::strchr(sig, ';');
    if (end == nullptr) return nullptr;
    name.assign(sig + 1, end);
  } else if (sig[0] == '[') {
    const char *p = sig;
    while (*p == '[') ++p;
    const char *end = *p == 'L' ? std::strchr(p, ';') : p;
    if (end == nullptr || *end == '\0') return nullptr;
    name.assign(sig, end + 1);
  } else {
    return nullptr;
  }
  ClassHandle *cls = jsj_vm.FindClassFromClass(jsj_ExecEnv(env), name.c_str(), TRUE, from);
  if (pendingException(env)) JSJ_JRI0(env, ExceptionClear);
  return cls;
}

// The reflection record of a reflected Java value, or null.
const JSJavaRecord *reflectionOf(JSContext *cx, JSObject *obj) {
  JSClass *clasp = JS_GetClass(obj);
  if (clasp != &jsj_JavaObjectClass && clasp != &jsj_JavaArrayClass) return nullptr;
  return static_cast<const JSJavaRecord *>(JS_GetPrivate(cx, obj));
}

// A Java string of the value's string form; null after reporting.
HObject *stringOf(JSContext *cx, JRIEnv *env, jsval v) {
  JSString *text = JS_ValueToString(cx, v);
  if (text == nullptr) return nullptr;
  jref made = JSJ_JRI(env, NewString, reinterpret_cast<const jchar *>(JS_GetStringChars(text)),
                      static_cast<jint>(JS_GetStringLength(text)));
  if (made == nullptr || pendingException(env)) {
    JSJ_JRI0(env, ExceptionClear);
    JS_ReportOutOfMemory(cx);
    return nullptr;
  }
  return jsj_Handle(made);
}

// The script value as a double: false for values that are not numbers.
bool numberOf(jsval v, jsdouble *d) {
  if (JSVAL_IS_INT(v)) {
    *d = JSVAL_TO_INT(v);
    return true;
  }
  if (!JSVAL_IS_DOUBLE(v)) return false;
  *d = *JSVAL_TO_DOUBLE(v);
  return true;
}

// A double truncated toward zero to 32 bits; NaN and values outside the
// range give the processor's integer-indefinite 0x80000000.
int32 truncate32(jsdouble d) {
  if (!(d > -2147483649.0 && d < 2147483648.0)) return INT32_MIN;
  return static_cast<int32>(d);
}

// The same to 64 bits (indefinite 0x8000000000000000).
int64 truncate64(jsdouble d) {
  if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return INT64_MIN;
  return static_cast<int64>(d);
}

template <typename T>
void put(void *dest, T value, bool checkOnly) {
  if (!checkOnly) std::memcpy(dest, &value, sizeof value);
}

// Past the one type at sig: null when none starts there.
const char *skipType(const char *sig) {
  while (*sig == '[') ++sig;
  if (*sig == 'L') {
    const char *end = std::strchr(sig, ';');
    return end != nullptr ? end + 1 : nullptr;
  }
  return *sig != '\0' && std::strchr("BCDFIJSZ", *sig) != nullptr ? sig + 1 : nullptr;
}

// A script value of any type as the wanted script type (0: as it is).
bool asType(JSContext *cx, jsval *vp, JSType type) {
  return type == JSTYPE_VOID || JS_ConvertValue(cx, *vp, type, vp);
}

}  // namespace

bool jsj_ConvertJSValueToJavaSlot(JSContext *cx, jsval v, void *dest, const char **sig, ClassHandle *cls,
                                  bool checkOnly) {
  const char *at = *sig;
  const char *next = skipType(at);
  if (next == nullptr) return false;
  jsdouble d = 0;
  switch (*at) {
    case 'B':
    case 'C':
    case 'I':
    case 'S':
      if (!numberOf(v, &d)) return false;
      put(dest, JSVAL_IS_INT(v) ? static_cast<int32>(JSVAL_TO_INT(v)) : truncate32(d), checkOnly);
      break;
    case 'D':
      if (!numberOf(v, &d)) return false;
      put(dest, d, checkOnly);
      break;
    case 'F':
      if (!numberOf(v, &d)) return false;
      put(dest, static_cast<float>(d), checkOnly);
      break;
    case 'J':
      if (!numberOf(v, &d)) return false;
      put(dest, truncate64(d), checkOnly);
      break;
    case 'Z':
      if (!JSVAL_IS_BOOLEAN(v)) return false;
      put(dest, static_cast<int32>(JSVAL_TO_BOOLEAN(v) ? 1 : 0), checkOnly);
      break;
    case 'L':
    case '[': {
      JHandle *handle = nullptr;
      const bool ok = *at == 'L' ? js_convertJSValueToJObject(&handle, cx, v, at, cls, checkOnly, nullptr)
                                 : jsj_ConvertJSValueToJavaArray(&handle, cx, v, at, cls, checkOnly);
      if (!ok) return false;
      put(dest, handle, checkOnly);
      break;
    }
    default:
      return false;
  }
  *sig = next;
  return true;
}

bool jsj_ConvertJSValueToJavaArray(JHandle **out, JSContext *cx, jsval v, const char *sig, ClassHandle *cls,
                                   bool checkOnly) {
  if (!JSVAL_IS_OBJECT(v)) return false;
  if (JSVAL_IS_NULL(v)) {
    if (!checkOnly) *out = nullptr;
    return true;
  }
  JSObject *obj = JSVAL_TO_OBJECT(v);
  if (JS_GetClass(obj) != &jsj_JavaArrayClass) return false;
  const auto *record = static_cast<const JSJavaRecord *>(JS_GetPrivate(cx, obj));
  if (record == nullptr || sig[0] != '[') return false;
  const char *element = sig + 1;
  if (*element == '[') return false;
  if (*element == 'L') {
    JRIEnv *env = jsj_EnsureJava(cx);
    ClassHandle *wanted = env != nullptr ? signatureClass(env, element, cls) : nullptr;
    if (wanted == nullptr || record->cls == nullptr || !jsj_IsAssignable(env, record->cls, wanted)) return false;
  } else if (record->signature == nullptr || record->signature[0] != *element) {
    return false;
  }
  if (!checkOnly) *out = record->handle;
  return true;
}

const char *jsj_ConvertArguments(JSContext *cx, uint32 *dest, MethodBlock *method, int argc, jsval *argv,
                                 bool checkOnly) {
  const char *sig = method->fb.signature;
  if (sig == nullptr || *sig != '(') return nullptr;
  ++sig;
  int used = 0;
  while (*sig != ')') {
    if (used >= argc) return nullptr;
    const char letter = *sig;
    if (!jsj_ConvertJSValueToJavaSlot(cx, argv[used++], dest, &sig, method->fb.clazz, checkOnly)) return nullptr;
    if (dest != nullptr) dest += letter == 'D' || letter == 'J' ? 2 : 1;
  }
  return used == argc ? sig + 1 : nullptr;
}

bool jsj_SetArrayElement(JSContext *cx, jsval v, void *element, const char *sig, ClassHandle *cls) {
  uint32 scratch[2] = {0, 0};
  const char letter = *sig;
  if (!jsj_ConvertJSValueToJavaSlot(cx, v, scratch, &sig, cls, false)) return false;
  switch (letter) {
    case 'B':
    case 'Z':
      *static_cast<int8 *>(element) = static_cast<int8>(scratch[0]);
      return true;
    case 'C':
    case 'S':
      *static_cast<int16 *>(element) = static_cast<int16>(scratch[0]);
      return true;
    case 'D':
    case 'J':
      std::memcpy(element, scratch, 8);
      return true;
    case 'F':
    case 'I':
    case 'L':
    case '[':
      std::memcpy(element, scratch, 4);
      return true;
    default:
      return false;
  }
}

bool jsj_ConvertJavaValueToJSValue(JSContext *cx, const void *word, const char *sig, jsval *vp, JSType type) {
  int32 w32;
  std::memcpy(&w32, word, sizeof w32);
  switch (*sig) {
    case 'B':
    case 'C':
    case 'S':
      *vp = INT_TO_JSVAL(w32);
      break;
    case 'I':
      if (w32 >= -JSVAL_INT_MAX && w32 <= JSVAL_INT_MAX) {
        *vp = INT_TO_JSVAL(w32);
      } else if (!JS_NewDoubleValue(cx, w32, vp)) {
        return false;
      }
      break;
    case 'D': {
      jsdouble d;
      std::memcpy(&d, word, sizeof d);
      if (!JS_NewNumberValue(cx, d, vp)) return false;
      break;
    }
    case 'F': {
      float f;
      std::memcpy(&f, word, sizeof f);
      if (!JS_NewNumberValue(cx, f, vp)) return false;
      break;
    }
    case 'J': {
      int64 j;
      std::memcpy(&j, word, sizeof j);
      if (!JS_NewNumberValue(cx, static_cast<jsdouble>(j), vp)) return false;
      break;
    }
    case 'L':
    case '[': {
      JHandle *handle;
      std::memcpy(&handle, word, sizeof handle);
      if (!js_convertJObjectToJSValue(cx, vp, handle)) return false;
      break;
    }
    case 'V':
      *vp = JSVAL_VOID;
      break;
    case 'Z':
      *vp = BOOLEAN_TO_JSVAL((w32 & 0xFFFF) != 0);
      break;
    default:
      JS_ReportError(cx, "unknown Java signature character '%c'", *sig);
      return false;
  }
  return asType(cx, vp, type);
}

bool jsj_ConvertJavaElementToJSValue(JSContext *cx, const void *element, const char *sig, jsval *vp, JSType type) {
  int32 word;
  switch (*sig) {
    case 'B':
      word = *static_cast<const int8 *>(element);
      break;
    case 'C':
      word = *static_cast<const uint16 *>(element);
      break;
    case 'S':
      word = *static_cast<const int16 *>(element);
      break;
    case 'Z':
      word = *static_cast<const uint8 *>(element);
      break;
    default:
      return jsj_ConvertJavaValueToJSValue(cx, element, sig, vp, type);
  }
  return jsj_ConvertJavaValueToJSValue(cx, &word, *sig == 'Z' ? "Z" : "I", vp, type);
}

bool jsj_IsAssignable(JRIEnv *env, ClassHandle *from, ClassHandle *to) {
  ExecEnv *ee = jsj_ExecEnv(env);
  const bool assignable = jsj_vm.is_subclass_of(from, to, ee) || jsj_vm.ImplementsInterface(from, to);
  if (ee->exceptionKind > 0) {
    JSJ_JRI0(env, ExceptionClear);
    return false;
  }
  return assignable;
}

ClassHandle *jsj_ClassOf(JHandle *handle) {
  if (ArrayTypeOfMethods(handle->methods) != 0) return jsj.pinned[kJavaLangObject];
  return reinterpret_cast<const MethodTable *>(handle->methods)->classdescriptor;
}

JSBool js_convertJSValueToJObject(JHandle **out, JSContext *cx, jsval v, const char *sig,
                                  ClassHandle *cls, JSBool checkOnly, void *) {
  JRIEnv *env = jsj_EnsureJava(cx);
  if (env == nullptr) return JS_FALSE;
  ClassHandle *required = sig != nullptr ? signatureClass(env, sig, cls) : jsj_PinnedClass(cx, kJavaLangObject);
  if (required == nullptr) return JS_FALSE;
  auto fits = [&](JSJPinned which) {
    ClassHandle *c = jsj.pinned[which];
    return c != nullptr && jsj_IsAssignable(env, c, required);
  };
  auto give = [&](JHandle *h) {
    if (!checkOnly) *out = h;
    return JS_TRUE;
  };
  if (JSVAL_IS_NULL(v)) return give(nullptr);
  if (JSVAL_IS_OBJECT(v)) {
    JSObject *obj = JSVAL_TO_OBJECT(v);
    const JSJavaRecord *record = reflectionOf(cx, obj);
    if (record != nullptr && record->kind != kClass) {
      if (jsj_IsAssignable(env, jsj_ClassOf(record->handle), required)) return give(record->handle);
    } else if (fits(kJSObject)) {
      if (checkOnly) return JS_TRUE;
      JHandle *wrapper = js_ReflectJSObjectToJObject(cx, obj);
      return wrapper != nullptr ? give(wrapper) : JS_FALSE;
    }
  } else if (JSVAL_IS_NUMBER(v) && fits(kJavaLangDouble)) {
    if (checkOnly) return JS_TRUE;
    const jsdouble d = JSVAL_IS_INT(v) ? JSVAL_TO_INT(v) : *JSVAL_TO_DOUBLE(v);
    // The call-in reads a double's argument as its 64 bits.
    uint64 bits;
    std::memcpy(&bits, &d, sizeof bits);
    HObject *made = jsj_NewJavaObjectByName(cx, nullptr, jsj.pinned[kJavaLangDouble], "(D)", bits);
    return made != nullptr ? give(made) : JS_FALSE;
  } else if (JSVAL_IS_BOOLEAN(v) && fits(kJavaLangBoolean)) {
    if (checkOnly) return JS_TRUE;
    HObject *made = jsj_NewJavaObjectByName(cx, nullptr, jsj.pinned[kJavaLangBoolean], "(Z)",
                                            static_cast<int32>(JSVAL_TO_BOOLEAN(v) ? 1 : 0));
    return made != nullptr ? give(made) : JS_FALSE;
  }
  if (!fits(kJavaLangString)) return JS_FALSE;
  if (checkOnly) return JS_TRUE;
  HObject *made = stringOf(cx, env, v);
  return made != nullptr ? give(made) : JS_FALSE;
}

JSBool js_convertJObjectToJSValue(JSContext *cx, jsval *vp, JHandle *handle) {
  JRIEnv *env = jsj_EnsureJava(cx);
  if (env == nullptr) return JS_FALSE;
  if (handle == nullptr) {
    *vp = JSVAL_NULL;
    return JS_TRUE;
  }
  JSObject *obj = nullptr;
  if (jsj_ClassOf(handle) == jsj.pinned[kJSObject] && jsj.pinned[kJSObject] != nullptr)
    obj = js_GetWrappedJSObject(env, handle);
  else
    obj = js_ReflectJObjectToJSObject(cx, handle);
  if (obj == nullptr) {
    JS_ReportError(cx, "can't convert Java object to JavaScript object");
    return JS_FALSE;
  }
  *vp = OBJECT_TO_JSVAL(obj);
  return JS_TRUE;
}

namespace {

// A script string of a Java string's characters; null after reporting.
JSString *scriptString(JSContext *cx, JRIEnv *env, JHandle *string) {
  const jint length = JSJ_JRI(env, GetStringLength, jsj_Ref(string));
  if (length > 0xFFFF) {
    JS_ReportError(cx, "a Java string of %ld characters is longer than a script string", static_cast<long>(length));
    return nullptr;
  }
  const jchar *chars = JSJ_JRI(env, GetStringChars, jsj_Ref(string));
  if (chars == nullptr && length > 0) {
    JS_ReportOutOfMemory(cx);
    return nullptr;
  }
  return JS_NewUCStringCopyN(cx, reinterpret_cast<const jschar *>(chars), static_cast<uint16>(length));
}

}  // namespace

bool jsj_JavaObjectToString(JSContext *cx, const JSJavaRecord *record, jsval *vp) {
  JRIEnv *env = jsj_EnsureJava(cx);
  if (env == nullptr) return false;
  JSString *text = nullptr;
  if (record->kind == kClass) {
    const std::string name = std::string("[JavaClass ") + unhand_class(record->cls)->name + "]";
    text = JS_NewStringCopyN(cx, name.data(), static_cast<uint16>(name.size() > 0xFFFF ? 0xFFFF : name.size()));
  } else if (record->kind != kArray && jsj_ClassOf(record->handle) == jsj.pinned[kJavaLangString]) {
    text = scriptString(cx, env, record->handle);
  } else {
    uint32 word = 0;
    if (!jsj_CallJavaMethodByName(cx, &word, 4, record->handle, "toString", "()Ljava/lang/String;", false))
      return false;
    auto *string = reinterpret_cast<JHandle *>(static_cast<prword>(word));
    text = string != nullptr ? scriptString(cx, env, string) : JS_NewStringCopyZ(cx, "null");
  }
  if (text == nullptr) return false;
  *vp = STRING_TO_JSVAL(text);
  return true;
}

bool jsj_JavaObjectToNumber(JSContext *cx, const JSJavaRecord *record, jsval *vp) {
  if (record->kind == kClass) {
    JS_ReportError(cx, "can't convert Java object to number");
    return false;
  }
  jsdouble d = 0;
  if (!jsj_CallJavaMethodByName(cx, &d, 8, record->handle, "doubleValue", "()D", false)) return false;
  return JS_NewNumberValue(cx, d, vp);
}

bool jsj_JavaObjectToBoolean(JSContext *cx, const JSJavaRecord *record, jsval *vp) {
  uint32 word = 1;
  if (record->kind != kClass && !jsj_CallJavaMethodByName(cx, &word, 4, record->handle, "booleanValue", "()Z", false))
    word = 1;
  *vp = BOOLEAN_TO_JSVAL(word != 0);
  return true;
}

void *jsj_FieldAddress(JHandle *handle, FieldBlock *field) {
  if ((field->access & ACC_PUBLIC) == 0) return nullptr;
  if ((field->access & ACC_STATIC) == 0) return static_cast<char *>(handle->body) + field->u.offset;
  const char letter = field->signature[0];
  if (letter == 'J' || letter == 'D') return field->u.address;
  return &field->u.value;
}

bool jsj_GetField(JSContext *cx, JHandle *handle, FieldBlock *field, jsval *vp, JSType type) {
  void *at = jsj_FieldAddress(handle, field);
  if (at == nullptr) {
    JS_ReportError(cx, "can't access Java field %s", field->name);
    return false;
  }
  return jsj_ConvertJavaValueToJSValue(cx, at, field->signature, vp, type);
}

bool jsj_SetField(JSContext *cx, jsval v, JHandle *handle, FieldBlock *field) {
  void *at = jsj_FieldAddress(handle, field);
  if (at == nullptr) {
    JS_ReportError(cx, "can't access field %s", field->name);
    return false;
  }
  const char *sig = field->signature;
  return jsj_ConvertJSValueToJavaSlot(cx, v, at, &sig, field->clazz, false);
}
