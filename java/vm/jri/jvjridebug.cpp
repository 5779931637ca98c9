// jvjridebug.cpp: the debugger interface (environment slot 3) over the
// environment's own Java frames.  Frame 0 is the current frame, or its
// caller when the current one runs no method (a call-in frame); each
// further index steps one frame back, again passing over one frame
// without method.  The class reader keeps no local-variable tables, so a
// variable index is always out of range for a Java frame.

#include <algorithm>
#include <cstdint>

#include "beanvm16/jvexcept.h"
#include "basert16/prhost.h"
#include "jri/jvjri.h"

namespace {

constexpr int32 kDebuggerSlot = 3;

// One entry of a method's local-variable table.
struct LocalVariable {
  uint32 startPc;
  uint32 length;
  uint16 nameIndex;
  uint16 signatureIndex;
  uint32 slot;
};

ExecEnv *envOf(JRIDebuggerEnv *dbg) { return jri_EnvOfSlot(dbg, kDebuggerSlot); }

JavaFrame *skipCallIn(JavaFrame *frame) { return frame != nullptr && frame->method == nullptr ? frame->prev : frame; }

// The frame of that index, or null after ArrayIndexOutOfBoundsException.
JavaFrame *frameAt(ExecEnv *ee, jint index) {
  JavaFrame *frame = index < 0 ? nullptr : skipCallIn(ee->currentFrame);
  for (jint i = 0; frame != nullptr && i < index; ++i) frame = skipCallIn(frame->prev);
  if (frame == nullptr)
    SignalError(ee, "java/lang/ArrayIndexOutOfBoundsException", "native method tried to access frame at illegal index");
  return frame;
}

uint32 pcOffset(const JavaFrame *frame) {
  return frame->lastPc == nullptr || frame->method->code == nullptr
             ? 0
             : static_cast<uint32>(frame->lastPc - frame->method->code);
}

// The variable of that index in the frame's method, or null after the
// exception that says why not.
const LocalVariable *variableAt(ExecEnv *ee, jint frameIndex, jint index, JavaFrame **frameOut) {
  JavaFrame *frame = frameAt(ee, frameIndex);
  if (frame == nullptr) return nullptr;
  const MethodBlock *mb = frame->method;
  if ((mb->fb.access & ACC_NATIVE) != 0) {
    SignalError(ee, "java/lang/IllegalAccessError", "native method tried to access a variable of a native method");
    return nullptr;
  }
  if (index < 0 || static_cast<uint32>(index) >= mb->localvar_table_length) {
    SignalError(ee, "java/lang/ArrayIndexOutOfBoundsException", "native method tried to access variable at illegal index");
    return nullptr;
  }
  *frameOut = frame;
  return static_cast<const LocalVariable *>(mb->localvar_table) + index;
}

}  // namespace

extern "C" {

jint jri_GetFrameCount(JRIDebuggerEnv *dbg) {
  const JavaFrame *current = envOf(dbg)->currentFrame;
  jint count = 0;
  for (const JavaFrame *f = current == nullptr ? nullptr : current->prev; f != nullptr; f = f->prev)
    if (f->method != nullptr) ++count;
  return count;
}

jbool jri_GetFrameInfo(JRIDebuggerEnv *dbg, jint frameIndex, jref *clazz, jint *methodIndex, jint *pc,
                       jint *varCount) {
  ExecEnv *ee = envOf(dbg);
  JavaFrame *frame = frameAt(ee, frameIndex);
  if (frame == nullptr) return 0;
  const MethodBlock *mb = frame->method;
  ClassBlock *cb = unhand_class(mb->fb.clazz);
  if (clazz != nullptr) *clazz = reinterpret_cast<jref>(mb->fb.clazz);
  if (methodIndex != nullptr) {
    const MethodBlock *begin = cb->methods;
    const MethodBlock *end = begin + cb->methods_count;
    const MethodBlock *same = std::find_if(begin, end, [&](const MethodBlock &m) { return m.fb.ID == mb->fb.ID; });
    *methodIndex = same == end ? -1 : static_cast<jint>(same - begin);
  }
  if (pc != nullptr) *pc = static_cast<jint>(pcOffset(frame));
  if (varCount != nullptr) *varCount = static_cast<jint>(mb->localvar_table_length);
  return 1;
}

void jri_GetVarInfo(JRIDebuggerEnv *dbg, jint frameIndex, jint index, char **name, char **sig, jbool *isArgument,
                    jint *start, jint *end) {
  JavaFrame *frame = nullptr;
  const LocalVariable *v = variableAt(envOf(dbg), frameIndex, index, &frame);
  if (v == nullptr) return;
  const cp_item *pool = frame->constantPool;
  if (name != nullptr) *name = rt_strdup(pool[v->nameIndex].utf8);
  if (sig != nullptr) *sig = rt_strdup(pool[v->signatureIndex].utf8);
  if (isArgument != nullptr) *isArgument = v->slot < frame->method->args_size ? 1 : 0;
  if (start != nullptr) *start = static_cast<jint>(v->startPc);
  if (end != nullptr) *end = static_cast<jint>(v->startPc + v->length);
}

// A live variable's value is the frame's local word at its slot; 0 when
// the variable is out of its range or not found.
jint jri_GetVarValue(JRIDebuggerEnv *dbg, jint frameIndex, jint index) {
  JavaFrame *frame = nullptr;
  const LocalVariable *v = variableAt(envOf(dbg), frameIndex, index, &frame);
  if (v == nullptr) return 0;
  const uint32 pc = pcOffset(frame);
  const bool live = v->startPc <= pc && pc <= v->startPc + v->length;
  return live ? static_cast<jint>(frame->locals[v->slot]) : 0;
}

}  // extern "C"
