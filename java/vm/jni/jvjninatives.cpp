// jvjninatives.cpp: native methods bound by native code itself, and let go
// again.
//
// Registering binds each named native method of the class (not of its
// superclasses) to the function given, with the JNI invoker (its
// synchronized form for a synchronized method), from the last entry to
// the first; an entry that names no method raises NoSuchMethodError, one
// that names a method that is not native NoSuchMethodError with the
// name, and the entries bound before stay bound.  A null function in any
// entry binds nothing.  Unregistering puts every native method of the
// class back to its first state, so its next call binds it by name again.

#include "beanvm16/jvexcept.h"
#include "beanvm16/jvnative.h"
#include "jni/jvjni.h"

namespace {

using jni::EnvOf;

bool anyNullFunction(const JNINativeMethod *methods, jint nMethods) {
  for (jint i = 0; i < nMethods; ++i)
    if (methods[i].fnPtr == nullptr) return true;
  return false;
}

// The code is set before the invoker that calls it.
void bind(MethodBlock *mb, void *function, MethodInvoker invoker) {
  mb->nativeLibrary = nullptr;
  mb->code = static_cast<uint8 *>(function);
  mb->invoker = invoker;
}

}  // namespace

extern "C" {

jint jni_RegisterNatives(JNIEnv *env, jclass clazz, const JNINativeMethod *methods, jint nMethods) {
  ClassHandle *cb = jni::DecodeClass(env, clazz);
  if (cb == nullptr || anyNullFunction(methods, nMethods)) return -1;
  ExecEnv *ee = EnvOf(env);
  for (jint i = nMethods - 1; i >= 0; --i) {
    const JNINativeMethod &entry = methods[i];
    MethodBlock *mb = jni::GetMethodBlock(ee, cb, entry.name, entry.signature, false);
    if (mb == nullptr) return -1;
    if ((mb->fb.access & ACC_NATIVE) == 0) {
      SignalError(ee, "java/lang/NoSuchMethodError", entry.name);
      return -1;
    }
    const bool synchronized = (mb->fb.access & ACC_SYNCHRONIZED) != 0;
    bind(mb, entry.fnPtr, synchronized ? InvokeSynchronizedJNINative : InvokeJNINative);
  }
  return 0;
}

jint jni_UnregisterNatives(JNIEnv *env, jclass clazz) {
  ClassHandle *cb = jni::DecodeClass(env, clazz);
  if (cb == nullptr) return -1;
  ClassBlock *block = unhand_class(cb);
  for (uint16 i = 0; i < block->methods_count; ++i) {
    MethodBlock *mb = &block->methods[i];
    if ((mb->fb.access & ACC_NATIVE) == 0) continue;
    mb->invoker = LinkNativeMethod;
    mb->code = nullptr;
    mb->nativeLibrary = nullptr;
  }
  return 0;
}

}  // extern "C"
