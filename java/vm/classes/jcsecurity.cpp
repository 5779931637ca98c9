// jcsecurity.cpp: the natives of java.lang.SecurityManager (see
// classes/jcsecurity.h).
#include "classes/jcsecurity.h"

#include <cstring>

#include "jvalloc.h"
#include "beanvm16/jvbasis.h"
#include "beanvm16/jvcallin.h"
#include "thread/jvcompiler.h"
#include "beanvm16/jvexcept.h"
#include "beanvm16/jvexec.h"
#include "link/jvfind.h"
#include "interp/jvinterp.h"
#include "link/jvlink.h"
#include "classes/jcshared.h"

namespace {

// The fields of SecurityManager: the second says the constructor ran.
struct ManagerBody {
  int32 inCheck;
  int32 initialized;
};

// The browser's applet security manager, looked up once (two first calls
// may both look it up; either answer is the same class).
ClassHandle *g_appletSecurity;

bool isCompiled(const JavaFrame *frame) {
  return frame->method != nullptr && (frame->method->fb.access & ACC_MACHINE_COMPILED) != 0;
}

// The calling thread's frames that run a method, from the current one
// down, with their depth.  A compiled frame is stepped by the compiler,
// whose answer may be a frame it writes into our scratch records.
class FrameWalk {
 public:
  FrameWalk() : frame_(EE() != nullptr ? EE()->currentFrame : nullptr) { skipCallIns(); }
  // The frame may lie in this walk's own scratch records.
  FrameWalk(const FrameWalk &) = delete;
  FrameWalk &operator=(const FrameWalk &) = delete;
  bool done() const { return frame_ == nullptr; }
  JavaFrame *frame() const { return frame_; }
  int32 depth() const { return depth_; }
  ClassHandle *frameClass() const { return frame_->method->fb.clazz; }
  void next() {
    frame_ = step(frame_);
    ++depth_;
    skipCallIns();
  }

 private:
  JavaFrame *step(JavaFrame *frame) {
    if (!isCompiled(frame)) return frame->prev;
    JavaFrame *scratch = &scratch_[flip_];
    flip_ ^= 1;
    return CompiledFramePrev(frame, scratch);
  }
  void skipCallIns() {
    while (frame_ != nullptr && frame_->method == nullptr) frame_ = step(frame_);
  }

  JavaFrame *frame_;
  int32 depth_ = 0;
  JavaFrame scratch_[2] = {};
  int flip_ = 0;
};

bool hasLoader(ClassHandle *cb) { return unhand_class(cb)->loader != nullptr; }

ClassHandle *appletSecurity(ExecEnv *ee) {
  if (g_appletSecurity == nullptr) {
    g_appletSecurity = FindStickySystemClass(ee, JV_APPLET_SECURITY, PR_TRUE);
    // Without the browser's manager no class is trusted; its absence is
    // no error of the caller's.
    if (g_appletSecurity == nullptr) exceptionClear(ee);
  }
  return g_appletSecurity;
}

// Whether the installed applet security manager leaves the class
// untrusted (every case but an accepting assessTrust).
bool isUntrustedClass(ClassHandle *cb) {
  ExecEnv *ee = EE();
  void *principals = unhand_class(cb)->principals;
  if (principals == nullptr) return true;
  ClassHandle *system = FindClass(ee, "java/lang/System", PR_TRUE);
  if (system == nullptr) return true;
  auto *manager = reinterpret_cast<HObject *>(
      execute_java_static_method(ee, system, "getSecurityManager", "()Ljava/lang/SecurityManager;"));
  if (exceptionOccurred(ee) || manager == nullptr) return true;
  ClassHandle *applet = appletSecurity(ee);
  if (applet == nullptr || !is_instance_of(manager, applet, ee)) return true;
  const int32 trusted =
      execute_java_dynamic_method(ee, manager, "assessTrust", "([Ljava/lang/Object;)Z", principals);
  return exceptionOccurred(ee) || trusted == 0;
}

// On to the first frame whose class has a loader and is not trusted.
void toUntrustedLoadedFrame(FrameWalk &walk) {
  while (!walk.done() && !(hasLoader(walk.frameClass()) && isUntrustedClass(walk.frameClass()))) walk.next();
}

// On to the frame at that depth, or the end of the walk.
void toDepth(FrameWalk &walk, int32 depth) {
  while (!walk.done() && walk.depth() < depth) walk.next();
}

bool refusedAsUninitialized(HObject *self) {
  if (jc::RefusedAsNull(self)) return true;
  if (static_cast<ManagerBody *>(self->body)->initialized != 0) return false;
  SignalError(nullptr, "java/lang/SecurityException", "Attempted use of uninitialized Security Manager");
  return true;
}

}  // namespace

HArray *java_lang_SecurityManager_getClassContext(HObject *self) {
  if (refusedAsUninitialized(self)) return nullptr;
  int32 count = 0;
  for (FrameWalk walk; !walk.done(); walk.next()) ++count;
  HArray *classes = ArrayAlloc(T_CLASS, count);
  if (classes == nullptr) {
    SignalError(nullptr, "java/lang/OutOfMemoryError", nullptr);
    return nullptr;
  }
  *ArrayElementClassSlot(classes) = classJavaLangClass;
  for (FrameWalk walk; !walk.done() && walk.depth() < count; walk.next())
    *static_cast<ClassHandle **>(ArrayElementAddress(classes, walk.depth())) = walk.frameClass();
  return classes;
}

HObject *java_lang_SecurityManager_currentClassLoader0(HObject *) {
  FrameWalk walk;
  toUntrustedLoadedFrame(walk);
  return walk.done() ? nullptr : unhand_class(walk.frameClass())->loader;
}

int32 java_lang_SecurityManager_classLoaderDepth0(HObject *) {
  FrameWalk walk;
  toUntrustedLoadedFrame(walk);
  return walk.done() ? -1 : walk.depth();
}

int32 java_lang_SecurityManager_classDepth0(HObject *, Hjava_lang_String *name) {
  if (name == nullptr) return -1;
  // The whole name is compared: a cut one could match another class.
  const std::string wanted = jc::Slashed(jc::Utf8Of(name));
  FrameWalk walk;
  while (!walk.done() && wanted != unhand_class(walk.frameClass())->name) walk.next();
  return walk.done() ? -1 : walk.depth();
}

HObject *java_lang_SecurityManager_currentLoadedClass0(HObject *) {
  FrameWalk walk;
  while (!walk.done() && !hasLoader(walk.frameClass())) walk.next();
  return walk.done() ? nullptr : reinterpret_cast<HObject *>(walk.frameClass());
}

int32 java_lang_SecurityManager_checkClassLoader0(HObject *, int32 depth) {
  FrameWalk walk;
  toDepth(walk, depth);
  return !walk.done() && walk.depth() == depth && hasLoader(walk.frameClass());
}

void java_lang_SecurityManager_setScopePermissionInternal(void *, HObject *annotation, int32 depth) {
  FrameWalk walk;
  toDepth(walk, depth);
  if (walk.done()) {
    SignalError(nullptr, "java/lang/SecurityException", "setScopePermission is restricted");
    return;
  }
  JavaFrame *frame = walk.frame();
  if (isCompiled(frame))
    SetCompiledFrameAnnotation(frame, annotation);
  else
    frame->annotation = reinterpret_cast<uint32>(annotation);
}
