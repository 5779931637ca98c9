// jvjristring.cpp: the environment interface's strings: making them from
// characters, modified UTF-8 or the bytes of an encoding, measuring them,
// and handing their characters out.  Every operation on a string accepts
// only a String with its character array.
//
// The characters are handed out in place while the value array is one
// block; a pieced one (over 32,768 bytes) and every modified UTF-8 or
// encoded form are copies (jri_CopyStorage), NUL-terminated.

#include <algorithm>
#include <string>
#include <vector>

#include "classes/jcobject.h"

#include "jvalloc.h"
#include "beanvm16/jvexcept.h"
#include "link/jvlink.h"
#include "beanvm16/jvstring.h"
#include "jri/jvjri.h"

namespace {

constexpr char kLatin1[] = "8859_1";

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

const Classjava_lang_String *bodyOf(Hjava_lang_String *string) {
  return static_cast<const Classjava_lang_String *>(string->body);
}

// The encoding an operation names, or the platform's for none.
std::string encodingName(const jbyte *encoding, jint length) {
  if (encoding == nullptr || length <= 0) return PlatformEncoding();
  return std::string(reinterpret_cast<const char *>(encoding), static_cast<size_t>(length));
}

// An encoding without a converter: the low byte of each character, as
// the VM's own C strings take them.
const jbyte *lowBytes(ExecEnv *ee, const Classjava_lang_String *body) {
  std::vector<jchar> chars(static_cast<size_t>(body->count));
  CopyFromPiecedArray(chars.data(), body->value, body->offset, body->count, 2);
  auto *copy = static_cast<jbyte *>(jri_CopyStorage(ee, body->count + 1));
  if (copy == nullptr) return nullptr;
  std::transform(chars.begin(), chars.end(), copy, [](jchar c) { return static_cast<jbyte>(c); });
  copy[body->count] = 0;
  return copy;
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

const jchar *jri_GetStringChars(JRIEnv *env, jint, jref string) {
  ExecEnv *ee = jri_Env(env);
  Hjava_lang_String *s = checkString(ee, string);
  if (s == nullptr) return nullptr;
  const Classjava_lang_String *body = bodyOf(s);
  if (!IsPiecedMethods(body->value->methods))
    return static_cast<const jchar *>(ArrayElementAddress(body->value, body->offset));
  auto *copy = static_cast<jchar *>(jri_CopyStorage(ee, body->count * 2 + 2));
  if (copy == nullptr) return nullptr;
  CopyFromPiecedArray(copy, body->value, body->offset, body->count, 2);
  copy[body->count] = 0;
  return copy;
}

jref jri_NewStringUTF(JRIEnv *env, jint, const char *bytes, jint length) {
  return madeOrOutOfMemory(jri_Env(env), makeJavaStringUTF1(bytes, length));
}

jint jri_GetStringUTFLength(JRIEnv *env, jint, jref string) {
  Hjava_lang_String *s = checkString(jri_Env(env), string);
  return s == nullptr ? 0 : javaStringUTFLength(s);
}

const char *jri_GetStringUTFChars(JRIEnv *env, jint, jref string) {
  ExecEnv *ee = jri_Env(env);
  Hjava_lang_String *s = checkString(ee, string);
  if (s == nullptr) return nullptr;
  const int32 size = javaStringUTFLength(s) + 1;
  auto *utf = static_cast<char *>(jri_CopyStorage(ee, size));
  return utf == nullptr ? nullptr : javaString2UTF(s, utf, size);
}

jref jri_NewStringPlatform(JRIEnv *env, jint, const jbyte *bytes, jint length, const jbyte *encoding,
                           jint encodingLength) {
  ExecEnv *ee = jri_Env(env);
  const auto *text = reinterpret_cast<const char *>(bytes);
  const std::string name = encodingName(encoding, encodingLength);
  Hjava_lang_String *made = makeJavaStringInEncoding(text, length, name.c_str());
  // An encoding without a converter: the bytes as Latin-1.
  if (ee->exceptionKind > 0 && name != kLatin1) {
    ee->exceptionKind = 0;
    made = makeJavaStringInEncoding(text, length, kLatin1);
  }
  return madeOrOutOfMemory(ee, made);
}

const jbyte *jri_GetStringPlatformChars(JRIEnv *env, jint, jref string, const jbyte *encoding, jint encodingLength) {
  ExecEnv *ee = jri_Env(env);
  Hjava_lang_String *s = checkString(ee, string);
  if (s == nullptr) return nullptr;
  const std::string name = encodingName(encoding, encodingLength);
  HArray *bytes = nullptr;
  const int32 count = encodeJavaString(s, name.c_str(), &bytes);
  if (count < 0) {
    ee->exceptionKind = 0;
    return lowBytes(ee, bodyOf(s));
  }
  auto *copy = static_cast<jbyte *>(jri_CopyStorage(ee, count + 1));
  if (copy == nullptr) return nullptr;
  CopyFromPiecedArray(copy, bytes, 0, count, 1);
  copy[count] = 0;
  return copy;
}

}  // extern "C"
