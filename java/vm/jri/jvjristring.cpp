// jvjristring.cpp: the environment interface's strings: making them from
// characters or modified UTF-8 and measuring them.  Every operation on a
// string accepts only a String with its character array.

#include <vector>

#include "beanvm16/jvalloc.h"
#include "beanvm16/jvexcept.h"
#include "beanvm16/jvlink.h"
#include "beanvm16/jvstring.h"
#include "jri/jvjri.h"

namespace {

jref R(const void *h) { return reinterpret_cast<jref>(const_cast<void *>(h)); }

// The string, or null after NullPointerException (null, or no character
// array) or IllegalAccessError (not a String).
Hjava_lang_String *checkString(ExecEnv *ee, jref ref) {
  auto *obj = reinterpret_cast<HObject *>(ref);
  if (obj == nullptr) {
    SignalError(ee, "java/lang/NullPointerException", nullptr);
    return nullptr;
  }
  const bool isString = ArrayTypeOfMethods(obj->methods) == 0 &&
                        reinterpret_cast<const MethodTable *>(obj->methods)->classdescriptor == classJavaLangString;
  if (!isString) {
    SignalError(ee, "java/lang/IllegalAccessError", "object is not a String");
    return nullptr;
  }
  if (static_cast<const Classjava_lang_String *>(obj->body)->value == nullptr) {
    SignalError(ee, "java/lang/NullPointerException", nullptr);
    return nullptr;
  }
  return obj;
}

jref madeOrOutOfMemory(ExecEnv *ee, Hjava_lang_String *string) {
  if (string == nullptr && ee->exceptionKind <= 0) SignalError(ee, "java/lang/OutOfMemoryError", nullptr);
  return R(string);
}

}  // namespace

extern "C" {

jref jri_NewString(JRIEnv *env, jint, const jchar *chars, jint length) {
  if (chars != nullptr || length <= 0) return madeOrOutOfMemory(jri_Env(env), makeJavaStringOfChars(chars, length));
  const std::vector<unicode> zeros(static_cast<size_t>(length), 0);
  return madeOrOutOfMemory(jri_Env(env), makeJavaStringOfChars(zeros.data(), length));
}

jint jri_GetStringLength(JRIEnv *env, jint, jref string) {
  Hjava_lang_String *s = checkString(jri_Env(env), string);
  return s == nullptr ? 0 : javaStringLength(s);
}

jref jri_NewStringUTF(JRIEnv *env, jint, const char *bytes, jint length) {
  return madeOrOutOfMemory(jri_Env(env), makeJavaStringUTF1(bytes, length));
}

jint jri_GetStringUTFLength(JRIEnv *env, jint, jref string) {
  Hjava_lang_String *s = checkString(jri_Env(env), string);
  return s == nullptr ? 0 : javaStringUTFLength(s);
}

}  // extern "C"
