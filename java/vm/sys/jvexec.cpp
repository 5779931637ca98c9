// jvexec.cpp: execution environments, Java stacks and frames, and the
// VM's named locks (see beanvm16/jvexec.h).

#include "beanvm16/jvexec.h"

#include <cstring>

#include "basert16/prhost.h"
#include "basert16/prthread.h"
#include "beanvm16/jvsys.h"
#include "jvhooks.h"

int32 JavaStackSize = 409600;
sys_mon_t *codeRewriteLock = nullptr;
sys_mon_t *javaStackLock = nullptr;
sys_mon_t *classLoadingLock = nullptr;
sys_mon_t *binClassLock = nullptr;
sys_mon_t *globalRefLock = nullptr;
sys_mon_t *stringInternLock = nullptr;
sys_mon_t *nameTypeHashLock = nullptr;

namespace {

// The environment of the thread that made the VM, returned by EE on
// threads without a Java thread object.
ExecEnv *g_primordial = nullptr;
// Released segments, chained through their `ee` field.
JavaStack *g_deferred = nullptr;

constexpr int32 kHeaderBytes = 4 * JAVAFRAME_HEADER_WORDS;

struct NamedLock {
  sys_mon_t **lock;
  const char *name;
};
// In the order they are made.
const NamedLock kLocks[] = {
    {&codeRewriteLock, "Code rewrite lock"},
    {&javaStackLock, "Java stack lock"},
    {&classLoadingLock, "Class loading lock"},
    {&binClassLock, "BinClass lock"},
    {&globalRefLock, "JNI global reference lock"},
    {&stringInternLock, "String intern lock"},
    {&nameTypeHashLock, "Name and type hash table lock"},
};

Classjava_lang_Thread *threadBody(HObject *thread) {
  return static_cast<Classjava_lang_Thread *>(thread->body);
}

void freeDeferred() {
  if (g_deferred == nullptr) return;
  sysMonitorEnter(javaStackLock);
  JavaStack *list = g_deferred;
  g_deferred = nullptr;
  sysMonitorExit(javaStackLock);
  while (list != nullptr) {
    JavaStack *next = reinterpret_cast<JavaStack *>(list->ee);
    rt_free(list);
    list = next;
  }
}

void initSegment(ExecEnv *ee, JavaStack *previous, JavaStack *segment) {
  segment->ee = ee;
  segment->prev = previous;
  segment->next = nullptr;
  segment->end = segment->data + JAVASTACK_CHUNK_SIZE / 4;
  if (previous != nullptr) {
    previous->next = segment;
    segment->cumulativeSize = previous->cumulativeSize + JAVASTACK_CHUNK_SIZE;
  } else {
    segment->cumulativeSize = JAVASTACK_CHUNK_SIZE;
  }
}

// The segment a frame of `bytes` bytes whose locals start at `locals`
// goes to: the given one when it fits, else the next (made when missing);
// null with the exception pending.
JavaStack *segmentFor(ExecEnv *ee, JavaStack *segment, uint32 *locals, int32 bytes) {
  if (bytes > JAVASTACK_CHUNK_SIZE) {
    SignalError(ee, "java/lang/StackOverflowError", nullptr);
    return nullptr;
  }
  const char *end = reinterpret_cast<const char *>(segment->end);
  if (reinterpret_cast<const char *>(locals) + bytes <= end) return segment;
  if (segment->cumulativeSize >= JavaStackSize) {
    SignalError(ee, "java/lang/StackOverflowError", nullptr);
    return nullptr;
  }
  if (segment->next != nullptr) return segment->next;
  JavaStack *next = CreateNewJavaStack(ee, segment);
  if (next == nullptr) SignalError(ee, "java/lang/OutOfMemoryError", nullptr);
  return next;
}

}  // namespace

ExecEnv *EE(void) {
  auto *thread = static_cast<HObject *>(PR_GetThreadPrivate(PR_CurrentThread(), JAVA_THREAD_KEY));
  return thread != nullptr ? threadBody(thread)->eetop : g_primordial;
}

bool16 InitializeVMLocks(void) {
  for (const NamedLock &l : kLocks) {
    auto *monitor = static_cast<sys_mon_t *>(rt_calloc(1, static_cast<size_t>(sysMonitorSize())));
    if (monitor == nullptr) return PR_FALSE;
    sysNamedLockInit(monitor, l.name);
    *l.lock = monitor;
  }
  jni_RegisterRoots();
  return PR_TRUE;
}

void InitializeExecEnv(ExecEnv *ee, HObject *thread) {
  if (g_primordial == nullptr && thread == nullptr) g_primordial = ee;
  ee->thread = thread;
  freeDeferred();
  JavaStack *first = nullptr;
  if (thread != nullptr && threadBody(thread)->initialStack != nullptr) {
    first = threadBody(thread)->initialStack;
    threadBody(thread)->initialStack = nullptr;
  } else {
    first = static_cast<JavaStack *>(rt_malloc(sizeof(JavaStack)));
  }
  if (first != nullptr) initSegment(ee, nullptr, first);
  ee->firstSegment = first;
  if (thread != nullptr) threadBody(thread)->eetop = ee;
  ee->exceptionKind = 0;
  ee->exception = nullptr;
  jri_InitEnv(ee);
  ee->yieldCounter = 0;
  jni_InitEnv(ee);
  ee->linkingClasses = nullptr;
  ee->currentFrame = nullptr;
}

void DeleteExecEnv(ExecEnv *ee) {
  sysMonitorEnter(javaStackLock);
  for (JavaStack *s = ee->firstSegment; s != nullptr;) {
    JavaStack *next = s->next;
    s->ee = reinterpret_cast<ExecEnv *>(g_deferred);
    g_deferred = s;
    s = next;
  }
  sysMonitorExit(javaStackLock);
  ee->firstSegment = nullptr;
  jni_FreeEnv(ee);
  jri_FreeCopies(ee);
  rt_free(ee);
}

JavaStack *CreateNewJavaStack(ExecEnv *ee, JavaStack *previous) {
  freeDeferred();
  auto *segment = static_cast<JavaStack *>(rt_malloc(sizeof(JavaStack)));
  if (segment != nullptr) initSegment(ee, previous, segment);
  return segment;
}

void FlushJavaStackFreeList(void) { freeDeferred(); }

int32 DeferredJavaStackCount(void) {
  int32 count = 0;
  for (JavaStack *s = g_deferred; s != nullptr; s = reinterpret_cast<JavaStack *>(s->ee)) ++count;
  return count;
}

void InitJavaFrame(ExecEnv *ee, JavaFrame *frame, cp_item *pool, uint8 *code, MethodBlock *method,
                   uint32 *locals, JavaStack *segment) {
  frame->constantPool = pool;
  frame->returnPc = code;
  frame->method = method;
  frame->prev = ee->currentFrame;
  frame->stackTop = frame->operands;
  frame->locals = locals;
  frame->segment = segment;
  frame->lastPc = code;
  frame->monitorObject = nullptr;
  frame->startTime = 0;
  frame->annotation = 0;
}

JavaFrame *PushJavaFrame(ExecEnv *ee, MethodBlock *mb, uint32 *args, JavaStack *segment) {
  const int32 bytes = 4 * (mb->nlocals + mb->maxstack) + kHeaderBytes;
  JavaStack *target = segmentFor(ee, segment, args, bytes);
  if (target == nullptr) return nullptr;
  uint32 *locals = args;
  if (target != segment) {
    locals = target->data;
    std::memcpy(locals, args, 4u * mb->args_size);
  }
  auto *frame = reinterpret_cast<JavaFrame *>(locals + mb->nlocals);
  InitJavaFrame(ee, frame, unhand_class(mb->fb.clazz)->constantpool, mb->code, mb, locals, target);
  if ((mb->fb.access & ACC_SYNCHRONIZED) != 0) {
    frame->monitorObject = (mb->fb.access & ACC_STATIC) != 0 ? mb->fb.clazz
                                                               : reinterpret_cast<HObject *>(locals[0]);
  }
  ee->currentFrame = frame;
  if (frame->monitorObject != nullptr) monitorEnter(frame->monitorObject);
  return frame;
}

void PopJavaFrame(ExecEnv *ee) {
  JavaFrame *frame = ee->currentFrame;
  if (frame == nullptr) return;
  if (frame->monitorObject != nullptr) monitorExit(frame->monitorObject);
  ee->currentFrame = frame->prev;
}
