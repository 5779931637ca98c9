// jvinvoker.cpp: the bytecode invokers and the choice of a method's first
// invoker (see beanvm16/jvnative.h).

#include "beanvm16/jvnative.h"

#include "thread/jvcompiler.h"
#include "interp/jvprofile.h"

bool16 InvokeJavaMethod(JHandle *, MethodBlock *mb, int32, ExecEnv *ee) {
  JavaFrame *caller = ee->currentFrame;
  JavaFrame *frame = PushJavaFrame(ee, mb, caller->stackTop, caller->segment);
  if (frame == nullptr) return PR_FALSE;
  if (callProfiling) frame->startTime = static_cast<int32>(ProfileClock());
  return PR_TRUE;
}

bool16 InvokeSynchronizedJavaMethod(JHandle *o, MethodBlock *mb, int32 words, ExecEnv *ee) {
  // The frame takes the monitor of its receiver (its class for a static
  // method), which is `o`, and leaves it when it returns.
  return InvokeJavaMethod(o, mb, words, ee);
}

MethodInvoker ChooseInvoker(ClassHandle *cb, MethodBlock *mb) {
  const uint16 access = mb->fb.access;
  if ((access & ACC_MACHINE_COMPILED) != 0) return InvokeCompiledMethod;
  if ((access & ACC_ABSTRACT) != 0) {
    unhand_class(cb)->access |= ACC_ABSTRACT;
    return InvokeAbstractMethod;
  }
  if ((access & ACC_NATIVE) != 0) return LinkNativeMethod;
  return (access & ACC_SYNCHRONIZED) != 0 ? InvokeSynchronizedJavaMethod : InvokeJavaMethod;
}

void InitMethodInvokers(ClassHandle *cb) {
  ClassBlock *c = unhand_class(cb);
  for (uint16 i = 0; i < c->methods_count; ++i) c->methods[i].invoker = ChooseInvoker(cb, &c->methods[i]);
}
