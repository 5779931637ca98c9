// jsjconvert.cpp: what the bridge asks of Java classes: an object's class
// and whether one class's values fit another.
#include "javabridge/jsjpriv.h"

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
