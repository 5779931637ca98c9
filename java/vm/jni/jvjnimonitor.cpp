// jvjnimonitor.cpp: object monitors entered and left by native code on the
// calling thread's behalf.  A null object raises NullPointerException and
// gives -1; leaving a monitor the thread does not own raises
// IllegalMonitorStateException and still gives 0.

#include "beanvm16/jvexcept.h"
#include "beanvm16/jvsys.h"
#include "jni/jvjni.h"

namespace {

// The object's handle, or null with NullPointerException pending.
HObject *monitorObject(JNIEnv *env, jobject obj) {
  HObject *object = jni::DeRef(env, obj);
  if (object == nullptr) SignalError(jni::EnvOf(env), "java/lang/NullPointerException", nullptr);
  return object;
}

}  // namespace

extern "C" {

jint jni_MonitorEnter(JNIEnv *env, jobject obj) {
  HObject *object = monitorObject(env, obj);
  if (object == nullptr) return -1;
  return monitorEnter(object) < 0 ? -1 : 0;
}

jint jni_MonitorExit(JNIEnv *env, jobject obj) {
  HObject *object = monitorObject(env, obj);
  if (object == nullptr) return -1;
  if (monitorExit(object) < 0) SignalError(jni::EnvOf(env), "java/lang/IllegalMonitorStateException", nullptr);
  return 0;
}

}  // extern "C"
