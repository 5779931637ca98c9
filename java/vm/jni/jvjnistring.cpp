// jvjnistring.cpp: Java strings for native code: making them from 16-bit
// characters or modified UTF-8, their lengths, and their characters
// handed out and taken back.
//
// A string's characters are handed out in place (is-copy 0, the value
// array pinned) while its value array is one block; a pieced value array
// (over 32,768 bytes) is handed out as a copy (is-copy 1), which the
// release frees.  The modified UTF-8 form is always a new buffer of the
// runtime's heap, freed by its release.  Every operation that takes a
// string checks it: null is the panic "JNI received a null string", any
// other object than a java/lang/String (arrays included) the panic "JNI
// string operation received a non string".

#include "basert16/prhost.h"
#include "jvalloc.h"
#include "beanvm16/jvexcept.h"
#include "link/jvlink.h"
#include "beanvm16/jvstring.h"
#include "beanvm16/jvsys.h"
#include "jni/jvjni.h"

namespace {

using jni::EnvOf;

const Classjava_lang_String *bodyOf(Hjava_lang_String *string) {
  return static_cast<const Classjava_lang_String *>(string->body);
}

// The string's handle, or null after the panic of a null or non-string
// argument.
Hjava_lang_String *checkString(JNIEnv *env, jstring str) {
  HObject *object = jni::DeRef(env, str);
  if (object == nullptr) {
    jni::Panic(env, jni::PanicKind::NullString);
    return nullptr;
  }
  const bool isString = ArrayTypeOfMethods(object->methods) == 0 &&
                        reinterpret_cast<const MethodTable *>(object->methods)->classdescriptor == classJavaLangString;
  if (!isString) {
    jni::Panic(env, jni::PanicKind::NotAString);
    return nullptr;
  }
  return object;
}

void setCopy(jboolean *isCopy, jboolean value) {
  if (isCopy != nullptr) *isCopy = value;
}

// A new local reference to the string, or 0 with its failure pending.
jstring newLocalString(JNIEnv *env, Hjava_lang_String *string) {
  return string != nullptr ? jni::NewLocal(env, string) : 0;
}

}  // namespace

extern "C" {

jstring jni_NewString(JNIEnv *env, const jchar *unicode, jsize len) {
  return newLocalString(env, makeJavaStringOfChars(unicode, len));
}

jsize jni_GetStringLength(JNIEnv *env, jstring str) {
  Hjava_lang_String *string = checkString(env, str);
  return string != nullptr ? javaStringLength(string) : 0;
}

const jchar *jni_GetStringChars(JNIEnv *env, jstring str, jboolean *isCopy) {
  Hjava_lang_String *string = checkString(env, str);
  if (string == nullptr) return nullptr;
  const Classjava_lang_String *s = bodyOf(string);
  if (jni::IsPieced(s->value)) {
    setCopy(isCopy, JNI_TRUE);
    return static_cast<const jchar *>(jni::CopyOfElements(EnvOf(env), s->value, s->offset, s->count));
  }
  setCopy(isCopy, JNI_FALSE);
  sysPinObject(s->value->body);
  return static_cast<const jchar *>(ArrayElementAddress(s->value, s->offset));
}

void jni_ReleaseStringChars(JNIEnv *env, jstring str, const jchar *chars) {
  Hjava_lang_String *string = checkString(env, str);
  if (string == nullptr) return;
  HArray *value = bodyOf(string)->value;
  if (jni::IsPieced(value)) {
    rt_free(const_cast<jchar *>(chars));
  } else {
    sysUnpinObject(value->body);
  }
}

jstring jni_NewStringUTF(JNIEnv *env, const char *utf) {
  return utf != nullptr ? newLocalString(env, makeJavaStringUTF(utf)) : 0;
}

jsize jni_GetStringUTFLength(JNIEnv *env, jstring str) {
  Hjava_lang_String *string = checkString(env, str);
  return string != nullptr ? javaStringUTFLength(string) : 0;
}

const char *jni_GetStringUTFChars(JNIEnv *env, jstring str, jboolean *isCopy) {
  Hjava_lang_String *string = checkString(env, str);
  if (string == nullptr) return nullptr;
  setCopy(isCopy, JNI_TRUE);
  return javaString2UTF(string, nullptr, 0);
}

void jni_ReleaseStringUTFChars(JNIEnv *, jstring, const char *chars) { rt_free(const_cast<char *>(chars)); }

}  // extern "C"
