// jcdebug.cpp: the natives of the debugger classes (see
// classes/jcdebug.h).
#include "classes/jcdebug.h"

#include "classes/jcreflect.h"
#include "beanvm16/jvcallin.h"
#include "beanvm16/jvexcept.h"
#include "beanvm16/jvexec.h"
#include "beanvm16/jvthread.h"
#include "classes/jcshared.h"

namespace {

// Thread's fields: the VM's, then the three the debugger classes keep.
struct DebuggedThread {
  Classjava_lang_Thread vm;
  HObject *debuggerHook;
  HObject *debugState; // the thread's current ThreadState, or null
  int32 debugSuspended; // the debugger suspended the thread
};
// ThreadState's fields.
struct StateBody {
  HObject *thread;
  int32 valid;
  int32 resumed;
  int32 currentFrame; // the thread's saved current frame, as an address
};
// JavaStackFrameInfo's fields.
struct FrameInfoBody {
  HObject *state;
  int32 frame;
};
// JavaPC's fields.
struct PCBody {
  HObject *method;
  int32 pc;
};
// The first two fields of java.lang.reflect.Method.
struct MethodHead {
  ClassHandle *clazz;
  int32 slot;
};

template <typename Body>
Body *bodyOf(HObject *object) {
  return static_cast<Body *>(object->body);
}

// Constructors run as the VM's own calls, without access checks.
ExecEnv *const kVMCall = reinterpret_cast<ExecEnv *>(-1);

constexpr const char *kInvalidInfo = "corvane/debug/InvalidInfoException";
constexpr const char *kFrameInfoClass = "corvane/debug/JavaStackFrameInfo";
constexpr const char *kPCClass = "corvane/debug/JavaPC";

void unimplemented() { SignalError(nullptr, "java/lang/InternalError", "unimplemented"); }

JavaFrame *asFrame(int32 address) { return reinterpret_cast<JavaFrame *>(address); }

// Whether the address is one of the frames from `top` down (compared,
// never read, until it is found).
bool isOnChain(JavaFrame *top, JavaFrame *address) {
  for (JavaFrame *f = top; f != nullptr; f = f->prev)
    if (f == address) return true;
  return false;
}

// The state's saved frame when the state is valid and the frame is one
// of its thread's; else null with "invalid StackFrameInfo" raised.  A
// null saved frame (the chain is empty) passes as *frame null.
bool validStateFrame(HObject *state, JavaFrame **frame) {
  const StateBody *body = state != nullptr ? bodyOf<StateBody>(state) : nullptr;
  ExecEnv *ee = body != nullptr && body->thread != nullptr ? bodyOf<Classjava_lang_Thread>(body->thread)->eetop : nullptr;
  *frame = body != nullptr ? asFrame(body->currentFrame) : nullptr;
  if (body != nullptr && body->valid != 0 && ee != nullptr && (*frame == nullptr || isOnChain(ee->currentFrame, *frame)))
    return true;
  SignalError(nullptr, kInvalidInfo, "invalid StackFrameInfo");
  return false;
}

// The frame a frame info names, checked against its state's chain.
JavaFrame *validInfoFrame(HObject *info) {
  JavaFrame *top;
  if (!validStateFrame(bodyOf<FrameInfoBody>(info)->state, &top)) return nullptr;
  JavaFrame *frame = asFrame(bodyOf<FrameInfoBody>(info)->frame);
  if (frame != nullptr && isOnChain(top, frame)) return frame;
  SignalError(nullptr, kInvalidInfo, "invalid StackFrameInfo");
  return nullptr;
}

JavaFrame *firstWithMethod(JavaFrame *f) {
  while (f != nullptr && f->method == nullptr) f = f->prev;
  return f;
}

// A new frame info for the first frame with a method from `from`;
// NullPointerException "End of stack reached" when there is none.
HObject *frameInfoFrom(HObject *state, JavaFrame *from) {
  JavaFrame *frame = firstWithMethod(from);
  if (frame == nullptr) {
    SignalError(nullptr, "java/lang/NullPointerException", "End of stack reached");
    return nullptr;
  }
  HObject *info = execute_java_constructor(kVMCall, kFrameInfoClass, nullptr, "(Lcorvane/debug/ThreadState;I)", state,
                                           reinterpret_cast<int32>(frame));
  return exceptionOccurred(EE()) ? nullptr : info;
}

HObject *newPC(HObject *method, int32 pc) {
  HObject *result = execute_java_constructor(kVMCall, kPCClass, nullptr, "(Ljava/lang/reflect/Method;I)", method, pc);
  return exceptionOccurred(EE()) ? nullptr : result;
}

// The string of a C text, null for none; false when memory ran out.
bool newStringOf(const char *text, Hjava_lang_String **string) {
  *string = text != nullptr ? makeJavaStringUTF(text) : nullptr;
  return text == nullptr || *string != nullptr;
}

}  // namespace

void corvane_debug_DebugController_sendInterrupt(HObject *, HObject *) { unimplemented(); }

void corvane_debug_DebugController_setInstructionHook0(HObject *, HObject *) { unimplemented(); }

HObject *corvane_debug_DebugController_setThreadHook(HObject *, HObject *thread, HObject *hook) {
  if (jc::RefusedAsNull(thread)) return nullptr;
  HObject *previous = bodyOf<DebuggedThread>(thread)->debuggerHook;
  bodyOf<DebuggedThread>(thread)->debuggerHook = hook;
  return previous;
}

HObject *corvane_debug_DebugController_getThreadHook(HObject *, HObject *thread) {
  return jc::RefusedAsNull(thread) ? nullptr : bodyOf<DebuggedThread>(thread)->debuggerHook;
}

HObject *corvane_debug_MonitorInfo_getOwner(HObject *) {
  unimplemented();
  return nullptr;
}

int32 corvane_debug_MonitorInfo_getEntryCount(HObject *) {
  unimplemented();
  return 0;
}

HArray *corvane_debug_MonitorInfo_getMonitorWaiters(HObject *) {
  unimplemented();
  return nullptr;
}

HArray *corvane_debug_MonitorInfo_getConditionWaiters(HObject *) {
  unimplemented();
  return nullptr;
}

HObject *corvane_debug_ThreadState_getThreadState(void *, HObject *thread) {
  if (jc::RefusedAsNull(thread)) return nullptr;
  HObject *state = bodyOf<DebuggedThread>(thread)->debugState;
  if (state == nullptr) SignalError(nullptr, kInvalidInfo, "Thread is not being debugged");
  return state;
}

int32 corvane_debug_ThreadState_countStackFrames(HObject *self) {
  JavaFrame *top;
  return validStateFrame(self, &top) ? CountJavaFrames(top) : 0;
}

HObject *corvane_debug_ThreadState_getCurrentFrame(HObject *self) {
  JavaFrame *top;
  return validStateFrame(self, &top) ? frameInfoFrom(self, top) : nullptr;
}

void corvane_debug_ThreadState_resume0(HObject *self) {
  StateBody *body = bodyOf<StateBody>(self);
  body->resumed = 1;
  if (body->thread == nullptr) return;
  DebuggedThread *thread = bodyOf<DebuggedThread>(body->thread);
  if (thread->debugSuspended == 0) return;
  thread->debugSuspended = 0;
  if (auto *t = reinterpret_cast<sys_thread_t *>(thread->vm.PrivateInfo)) sysThreadResume(t);
}

HObject *corvane_debug_JavaStackFrameInfo_getCaller0(HObject *self) {
  JavaFrame *frame = validInfoFrame(self);
  return frame != nullptr ? frameInfoFrom(bodyOf<FrameInfoBody>(self)->state, frame->prev) : nullptr;
}

HObject *corvane_debug_JavaStackFrameInfo_getPC(HObject *self) {
  JavaFrame *frame = validInfoFrame(self);
  if (frame == nullptr) return nullptr;
  HObject *method = ReflectedMethodOf(frame->method);
  if (method == nullptr) return nullptr;
  return newPC(method, static_cast<int32>(frame->lastPc - frame->method->code));
}

HObject *corvane_debug_JavaPC_getSourceLocation(HObject *self) {
  const PCBody *pc = bodyOf<PCBody>(self);
  const MethodHead *head = pc->method != nullptr ? bodyOf<MethodHead>(pc->method) : nullptr;
  ClassBlock *c = head != nullptr ? unhand_class(head->clazz) : nullptr;
  if (c == nullptr || head->slot < 0 || head->slot >= c->methods_count) {
    SignalError(nullptr, "java/lang/InternalError", "getSourceLocation");
    return nullptr;
  }
  Hjava_lang_String *fileName;
  Hjava_lang_String *className;
  if (!newStringOf(c->source_name, &fileName) || !newStringOf(c->name, &className)) {
    SignalError(nullptr, "java/lang/OutOfMemoryError", nullptr);
    return nullptr;
  }
  const int32 line = PCToLineNumber(&c->methods[head->slot], static_cast<uint32>(pc->pc));
  HObject *where = newPC(pc->method, pc->pc);
  if (where == nullptr) return nullptr;
  HObject *location =
      execute_java_constructor(kVMCall, "corvane/debug/JavaSourceLocation", nullptr,
                               "(Ljava/lang/String;Ljava/lang/String;ILcorvane/debug/PC;)", className, fileName, line, where);
  return exceptionOccurred(EE()) ? nullptr : location;
}
