// jvjniref.cpp: the JNI reference tables (the local table of every
// environment and the VM's global table), their local frames and use
// counts, the collector's markers over both, the JNI panic, and the
// reference, environment and version operations.
//
// A table's entries below top are in use (use count above 0) or free; an
// entry is reused by the next reference made in its frame, and the array
// doubles when full, up to 32,767 entries.  A deleted reference lowers the
// use count only while it is above 0, and a count that reaches 0 clears
// the entry's handle, so the object is no longer kept alive.  Both
// tables are the collector's roots: the global one and the local table of
// every environment, reached through its Java thread or, for an
// environment without one, directly.

#include "jni/jvjni.h"
#include "jri/jvjri.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "basert16/prhost.h"
#include "jvalloc.h"
#include "thread/jvcompiler.h"
#include "beanvm16/jvconsole.h"
#include "beanvm16/jvexcept.h"
#include "thread/jvgc.h"
#include "interp/jvinterp.h"
#include "beanvm16/jvsys.h"
#include "beanvm16/jvthread.h"

namespace {

constexpr uint32 kCountMask = 0x1FFFFFFFu;
constexpr uint32 kCarriedFlags = 0x60000000u;  // bits 29 and 30: a global reference keeps them
constexpr int16 kFirstCapacity = 4;
constexpr size_t kFrameLine = 128;

JNIRefTable g_globals;
// The environments made without a Java thread (the primordial one, those
// of native threads): no Java thread's roots lead to their local tables,
// so the global marker marks them while they stay unbound.
std::vector<ExecEnv *> g_threadless;

uint32 useCount(const JNIRefEntry &e) { return e.header & kCountMask; }

// Room for one more entry at top: false when the table is at its limit or
// memory ran out (the table is then unchanged).
bool makeRoom(JNIRefTable *t) {
  if (t->entries == nullptr) {
    t->entries = static_cast<JNIRefEntry *>(rt_malloc(kFirstCapacity * sizeof(JNIRefEntry)));
    if (t->entries == nullptr) return false;
    t->base = 0;
    t->top = 0;
    t->capacity = kFirstCapacity;
  }
  if (t->top < t->capacity) return true;
  if (t->capacity >= JNI_MAX_REFERENCES) return false;
  const int32 grown = t->capacity * 2 > JNI_MAX_REFERENCES ? JNI_MAX_REFERENCES : t->capacity * 2;
  auto *entries = static_cast<JNIRefEntry *>(rt_malloc(static_cast<size_t>(grown) * sizeof(JNIRefEntry)));
  if (entries == nullptr) return false;
  std::memcpy(entries, t->entries, static_cast<size_t>(t->capacity) * sizeof(JNIRefEntry));
  rt_free(t->entries);
  t->entries = entries;
  t->capacity = static_cast<int16>(grown);
  return true;
}

// Enters the object into the table's current frame: its 1-based index, 0
// for null or when the table cannot grow.
int32 addRef(JNIRefTable *t, HObject *handle, uint32 flags) {
  if (handle == nullptr) return 0;
  int32 free = -1;
  if (t->entries != nullptr) {
    for (int32 i = t->top - 1; i >= t->base; --i) {
      JNIRefEntry &e = t->entries[i];
      if (useCount(e) != 0 && e.handle == handle) {
        if (useCount(e) == kCountMask) return 0;
        ++e.header;
        return i + 1;
      }
      if (useCount(e) == 0 && free < 0) free = i;
    }
  }
  if (free >= 0) {
    t->entries[free] = JNIRefEntry{flags | 1u, handle};
    return free + 1;
  }
  if (!makeRoom(t)) return 0;
  t->entries[t->top] = JNIRefEntry{flags | 1u, handle};
  return ++t->top;
}

// The entry a reference names in its table, or null when it names none in use.
JNIRefEntry *entryOf(ExecEnv *ee, jobject ref) {
  JNIRefTable *t = ref > 0 ? &ee->jniEnv.localRefs : &g_globals;
  const int32 index = ref > 0 ? ref - 1 : -(ref + 1);
  if (index >= t->top || t->entries == nullptr) return nullptr;
  JNIRefEntry *e = &t->entries[index];
  return useCount(*e) != 0 ? e : nullptr;
}

// Lowers the entry's use count; at 0 the entry is free and lets go of
// its object.
void release(JNIRefEntry *e) {
  if (useCount(*e) == 0) return;
  --e->header;
  if (useCount(*e) == 0) e->handle = nullptr;
}

void markTable(const JNIRefTable &t, PRGCMarkPointerProc markOne) {
  for (int32 i = 0; i < t.top && t.entries != nullptr; ++i)
    if (useCount(t.entries[i]) != 0 && t.entries[i].handle != nullptr) markOne(t.entries[i].handle);
}

void markLocals(ExecEnv *ee, PRGCMarkPointerProc markOne) { markTable(ee->jniEnv.localRefs, markOne); }
void markGlobals(PRGCMarkPointerProc markOne, PRGCMarkBlockProc) { jni_MarkRoots(markOne); }

// One "\tat " line per frame that runs a method, from the current frame
// backwards.
void printStack(ExecEnv *ee) {
  JavaFrame scratch;
  for (JavaFrame *f = ee->currentFrame; f != nullptr;) {
    MethodBlock *mb = f->method;
    if (mb == nullptr) {
      f = f->prev;
      continue;
    }
    const bool compiled = (mb->fb.access & ACC_MACHINE_COMPILED) != 0;
    uint8 *pc = compiled ? CompiledFramePC(f, mb) : f->lastPc;
    char line[kFrameLine] = "\tat ";
    FormatJavaFrame(pc, nullptr, line + 4, line + sizeof line);
    ConsolePrintf(stderr, "%s\n", line);
    f = compiled ? CompiledFramePrev(f, &scratch) : f->prev;
  }
}

// A Java thread a panic ends is stopped first and whoever waits on its
// Thread object (a join) is woken, so that nobody waits for it for ever.
void stopThread(ExecEnv *ee) {
  HObject *thread = ee->thread;
  if (thread == nullptr) return;
  static_cast<Classjava_lang_Thread *>(thread->body)->stillborn = 1;
  if (monitorEnter(thread) < 0) return;
  monitorNotifyAll(thread);
  monitorExit(thread);
}

}  // namespace

namespace jni {

const char *PanicText(PanicKind kind) {
  static const char *const texts[] = {
#define JNI_PANIC_TEXT(name, text) text,
      JNI_PANICS(JNI_PANIC_TEXT)
#undef JNI_PANIC_TEXT
  };
  return texts[static_cast<int>(kind)];
}

void Panic(JNIEnv *env, PanicKind kind) { Panic(env, PanicText(kind)); }

void Panic(JNIEnv *env, const char *message) {
  ConsolePrintf(stderr, "JNI panic: %s\n", message);
  printStack(EnvOf(env));
  stopThread(EnvOf(env));
  sysExit(1);
}

HObject *DeRef(JNIEnv *env, jobject ref) {
  if (ref == 0) return nullptr;
  JNIRefEntry *e = entryOf(EnvOf(env), ref);
  if (e == nullptr) {
    Panic(env, PanicKind::InvalidReference);
    return nullptr;
  }
  return e->handle;
}

jobject NewLocal(JNIEnv *env, HObject *handle) { return jni_AddRef(EnvOf(env), handle); }

ClassHandle *DecodeClass(JNIEnv *env, jclass ref) {
  HObject *handle = DeRef(env, ref);
  if (handle == nullptr) {
    Panic(env, PanicKind::NullClass);
    return nullptr;
  }
  if (!is_instance_of(handle, classJavaLangClass, EnvOf(env))) {
    Panic(env, PanicKind::NotAClass);
    return nullptr;
  }
  return reinterpret_cast<ClassHandle *>(handle);
}

NativeStackMark::NativeStackMark() : previous_(sysThreadGetNativeStackMark(sysThreadSelf())) {
  if (reinterpret_cast<uintptr_t>(previous_) < reinterpret_cast<uintptr_t>(this))
    sysThreadSetNativeStackMark(sysThreadSelf(), this);
}

NativeStackMark::~NativeStackMark() { sysThreadSetNativeStackMark(sysThreadSelf(), previous_); }

}  // namespace jni

using jni::EnvOf;

ExecEnv *jni_Env(JNIEnv *env) {
  return reinterpret_cast<ExecEnv *>(reinterpret_cast<char *>(env) - offsetof(ExecEnv, jniEnv));
}

const JNIRefTable *jni_GlobalTable(void) { return &g_globals; }

void jni_InitEnv(ExecEnv *ee) {
  if (ee->thread == nullptr && std::find(g_threadless.begin(), g_threadless.end(), ee) == g_threadless.end())
    g_threadless.push_back(ee);
  ee->jniEnv.functions = &jni_DirectTable;
  ee->jniEnv.localRefs = JNIRefTable{nullptr, 0, 0, 0};
}

void jni_FreeEnv(ExecEnv *ee) {
  g_threadless.erase(std::remove(g_threadless.begin(), g_threadless.end(), ee), g_threadless.end());
  rt_free(ee->jniEnv.localRefs.entries);
  ee->jniEnv.localRefs = JNIRefTable{nullptr, 0, 0, 0};
}

void jni_MarkRoots(PRGCMarkPointerProc markOne) {
  markTable(g_globals, markOne);
  for (ExecEnv *ee : g_threadless)
    if (ee->thread == nullptr) markLocals(ee, markOne);
}

void jni_RegisterRoots(void) {
  const ReferenceTableMarkers markers{markLocals, jri_MarkRoots, markGlobals};
  SetReferenceTableMarkers(&markers);
}

// The JNI invokers' frames: every reference made during a native call
// lives in a frame of its own, dropped at once when the call returns.
void jni_OpenLocalFrame(ExecEnv *ee, JNILocalFrame *saved) {
  JNIRefTable &t = ee->jniEnv.localRefs;
  saved->base = static_cast<uint32>(t.base);
  saved->top = static_cast<uint32>(t.top);
  t.base = t.top;
}

void jni_CloseLocalFrame(ExecEnv *ee, const JNILocalFrame *saved) {
  JNIRefTable &t = ee->jniEnv.localRefs;
  for (int32 i = static_cast<int32>(saved->top); i < t.top; ++i) t.entries[i] = JNIRefEntry{0, nullptr};
  t.base = static_cast<int16>(saved->base);
  t.top = static_cast<int16>(saved->top);
}

int32 jni_AddRef(ExecEnv *ee, HObject *object) {
  const int32 index = addRef(&ee->jniEnv.localRefs, object, 0);
  if (index == 0 && object != nullptr) SignalError(ee, "java/lang/OutOfMemoryError", nullptr);
  return index;
}

HObject *jni_RefToObject(ExecEnv *ee, int32 ref) {
  if (ref == 0) return nullptr;
  JNIRefEntry *e = entryOf(ee, ref);
  return e != nullptr ? e->handle : nullptr;
}

extern "C" {

jint jni_GetVersion(JNIEnv *) { return JNI_VERSION_1_1; }

void jni_FatalError(JNIEnv *env, const char *message) { jni::Panic(env, message); }

jobject jni_NewGlobalRef(JNIEnv *env, jobject ref) {
  if (ref == 0) return 0;
  ExecEnv *ee = EnvOf(env);
  sysMonitorEnter(globalRefLock);
  JNIRefEntry *e = entryOf(ee, ref);
  jobject result = 0;
  if (e == nullptr) {
    sysMonitorExit(globalRefLock);
    jni::Panic(env, jni::PanicKind::InvalidReference);
    return 0;
  }
  if (ref < 0) {
    if (useCount(*e) < kCountMask) {
      ++e->header;
      result = ref;
    }
  } else {
    result = -addRef(&g_globals, e->handle, e->header & kCarriedFlags);
  }
  sysMonitorExit(globalRefLock);
  if (result == 0) SignalError(ee, "java/lang/OutOfMemoryError", nullptr);
  return result;
}

void jni_DeleteGlobalRef(JNIEnv *env, jobject ref) {
  if (ref == 0) return;
  if (ref > 0) {
    jni::Panic(env, jni::PanicKind::GlobalGotLocal);
    return;
  }
  sysMonitorEnter(globalRefLock);
  JNIRefEntry *e = entryOf(EnvOf(env), ref);
  if (e != nullptr) release(e);
  sysMonitorExit(globalRefLock);
  if (e == nullptr) jni::Panic(env, jni::PanicKind::InvalidReference);
}

void jni_DeleteLocalRef(JNIEnv *env, jobject ref) {
  if (ref == 0) return;
  if (ref < 0) {
    jni::Panic(env, jni::PanicKind::LocalGotGlobal);
    return;
  }
  JNIRefEntry *e = entryOf(EnvOf(env), ref);
  if (e == nullptr) {
    jni::Panic(env, jni::PanicKind::InvalidReference);
    return;
  }
  release(e);
}

jboolean jni_IsSameObject(JNIEnv *env, jobject ref1, jobject ref2) {
  return jni::DeRef(env, ref1) == jni::DeRef(env, ref2) ? JNI_TRUE : JNI_FALSE;
}

}  // extern "C"
