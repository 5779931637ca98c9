// JNITEST: the natives of jl/Uses, written as a native library writes
// them, against the client header alone; its exports are the plain JNI
// names.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "beanvm16/jni.h"
#include "jnilib_fixture.h"

extern "C" {

jstring Java_jl_Uses_reverse(JNIEnv *env, jclass, jstring s) {
  const jsize n = (*env)->GetStringLength(env, s);
  const jchar *chars = (*env)->GetStringChars(env, s, nullptr);
  // The reversal works on a private copy, because the characters may be the string's own array
  // handed out in place. Once copied, they can be released before the new string is made.
  std::vector<jchar> reversed(chars, chars + n);
  (*env)->ReleaseStringChars(env, s, chars);
  std::reverse(reversed.begin(), reversed.end());
  return (*env)->NewString(env, reversed.data(), n);
}

// The elements are only read, so they are released with JNI_ABORT, which frees a copy without
// writing it back.
jint Java_jl_Uses_sum(JNIEnv *env, jclass, jintArray values) {
  const jsize n = (*env)->GetArrayLength(env, values);
  jint *elements = (*env)->GetIntArrayElements(env, values, nullptr);
  uint32_t sum = 0;  // wraps as Java's int does
  for (jsize i = 0; i < n; ++i) sum += static_cast<uint32_t>(elements[i]);
  (*env)->ReleaseIntArrayElements(env, values, elements, JNI_ABORT);
  return static_cast<jint>(sum);
}

jintArray Java_jl_Uses_squares(JNIEnv *env, jclass, jint n) {
  const jintArray squares = (*env)->NewIntArray(env, n);
  // A null array is passed on to the caller before any values are computed or stored.
  if (squares == 0) return 0;
  std::vector<jint> values(static_cast<size_t>(n));
  // Multiplied unsigned because signed overflow is undefined in C++; the result wraps as Java's
  // does, so 65,536 squared gives 0.
  for (jint i = 0; i < n; ++i) values[i] = static_cast<jint>(static_cast<uint32_t>(i) * static_cast<uint32_t>(i));
  (*env)->SetIntArrayRegion(env, squares, 0, n, values.data());
  return squares;
}

// The field is looked up through the object's own class, and the new value is both stored in the
// object and returned.
jint Java_jl_Uses_bump(JNIEnv *env, jobject self, jint by) {
  const jfieldID count = (*env)->GetFieldID(env, (*env)->GetObjectClass(env, self), "count", "I");
  const jint value = (*env)->GetIntField(env, self, count) + by;
  (*env)->SetIntField(env, self, count, value);
  return value;
}

jobjectArray Java_jl_Uses_pair(JNIEnv *env, jclass, jobject a, jobject b) {
  // The initial value a fills both elements; the call after it replaces the second with b.
  const jobjectArray pair = (*env)->NewObjectArray(env, 2, (*env)->FindClass(env, "java/lang/Object"), a);
  (*env)->SetObjectArrayElement(env, pair, 1, b);
  return pair;
}

// ThrowNew only leaves the exception pending and returns here, so the text can still be released;
// Java sees the exception once the native returns.
void Java_jl_Uses_raise(JNIEnv *env, jclass, jstring message) {
  const char *text = (*env)->GetStringUTFChars(env, message, nullptr);
  (*env)->ThrowNew(env, (*env)->FindClass(env, "java/lang/IllegalArgumentException"), text);
  (*env)->ReleaseStringUTFChars(env, message, text);
}

jint Java_jl_Uses_callBack(JNIEnv *env, jclass, jobject u) {
  const jmethodID twice = (*env)->GetMethodID(env, (*env)->GetObjectClass(env, u), "twice", "(I)I");
  // With 21 passed in, the test of calledBack expects 42 to come back through Java.
  return (*env)->CallIntMethod(env, u, twice, 21);
}

// Passes the null reference on purpose: the panic test expects this call to end the process.
jint Java_jl_Uses_nullString(JNIEnv *env, jclass) { return (*env)->GetStringLength(env, 0); }

}  // extern "C"

namespace jl {

// The function's name, turned into text, is also its export name, so the two cannot drift apart.
#define JNITEST_EXPORT(name) {#name, reinterpret_cast<FARPROC>(name)}
const W16Export kJniTestExports[] = {
    JNITEST_EXPORT(Java_jl_Uses_reverse), JNITEST_EXPORT(Java_jl_Uses_sum),   JNITEST_EXPORT(Java_jl_Uses_squares),
    JNITEST_EXPORT(Java_jl_Uses_bump),    JNITEST_EXPORT(Java_jl_Uses_pair),  JNITEST_EXPORT(Java_jl_Uses_raise),
    JNITEST_EXPORT(Java_jl_Uses_callBack), JNITEST_EXPORT(Java_jl_Uses_nullString), {nullptr, nullptr}};
#undef JNITEST_EXPORT

}  // namespace jl
