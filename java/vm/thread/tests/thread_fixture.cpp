/*
 * Helpers through which tests make Java objects and threads, run code on runtime threads, force
 * finalization and read back the results, plus the main() that brings the VM up before the first
 * test. The helpers share static state: the primordial environment, the main thread object, the
 * collected debug text and the list of worker bodies. Time passes through Settle(), on which
 * Worker() waits, and main() must have completed its ordered startup before a helper is called.
 */
#include "thread_fixture.h"
#include "thread_natives.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>

#include "basert16/prclock.h"
#include "basert16/prgc.h"
#include "basert16/prhost.h"
#include "basert16/prlink.h"
#include "jvalloc.h"
#include "beanvm16/jvcallin.h"
#include "beanvm16/jvexcept.h"
#include "link/jvfind.h"
#include "thread/jvgc.h"
#include "link/jvlink.h"
#include "beanvm16/jvnative.h"
#include "sys/jvpath.h"
#include "beanvm16/jvstring.h"
#include "cvtest/startup.h"
#include "win16/clock.h"
#include "win16/debug.h"
#include "cvtest/main.h"

extern const PRStaticSymbol threadNatives[];

extern "C" void tt_Spin_pass(void *, int32 millis) { w16_AdvanceClock(static_cast<DWORD>(millis)); }

namespace tt {
namespace {

const std::string kFixtures = std::string(CV_BINARY_DIR) + "/java/threadfix";
ExecEnv g_env;
HObject *g_main = nullptr;
std::string g_debug;
// Shared by every thread: the stacks of the test frames are each thread's own.
std::list<std::function<void()>> g_bodies;
// Cleared by Worker() before it starts a thread and set by the wrapped body once that body
// returns, so it serves one worker at a time.
bool g_workerDone = false;

void debugSink(const char *text, void *) { g_debug += text; }

void runBody(void *arg, void *) { (*static_cast<std::function<void()> *>(arg))(); }

// Clears the part of the shared stack region below the caller, where dead
// frames of finished threads may still hold addresses.
__attribute__((noinline)) void scrubStack() {
  // 8192 words of 4 bytes clear 32 KB of stack. The volatile stores can't be optimized away, and
  // noinline gives the array a frame of its own below the caller's.
  volatile uint32 junk[8192];
  for (volatile uint32 &word : junk) word = 0;
}

}  // namespace

ExecEnv *Env() { return &g_env; }
HObject *MainThread() { return g_main; }
Classjava_lang_Thread *ThreadFields(HObject *thread) { return static_cast<Classjava_lang_Thread *>(thread->body); }

HObject *New(const char *className) {
  ClassHandle *cb = SystemClass(className);
  return cb != nullptr ? ObjectAlloc(cb) : nullptr;
}

// Searches the object's own class first and then its superclasses, so a subclass field hides an
// inherited one of the same name. Only the name is compared, not the type; static fields are
// skipped because their storage isn't in the object's body.
void *FieldOf(HObject *object, const char *name) {
  ClassHandle *cb = reinterpret_cast<MethodTable *>(object->methods)->classdescriptor;
  for (; cb != nullptr; cb = unhand_class(cb)->superclass) {
    ClassBlock *c = unhand_class(cb);
    for (uint16 i = 0; i < c->fields_count; ++i)
      if ((c->fields[i].access & ACC_STATIC) == 0 && std::strcmp(c->fields[i].name, name) == 0)
        return static_cast<char *>(object->body) + c->fields[i].u.offset;
  }
  return nullptr;
}

// Each char becomes one unicode unit with no decoding, so the text should be plain ASCII.
HArray *CharArray(const std::string &text) {
  std::vector<unicode> chars(text.begin(), text.end());
  return makeJavaCharArray(chars.data(), static_cast<int32>(chars.size()));
}

std::string PendingMessage(ExecEnv *ee) {
  if (!exceptionOccurred(ee) || ee->exception == nullptr) return "";
  return StringText(static_cast<Classjava_lang_Throwable *>(ee->exception->body)->detailMessage);
}

std::vector<int32> Finalized() {
  ClassHandle *cb = SystemClass("tg/Finalizable");
  if (cb == nullptr) return {};
  const int32 count = *static_cast<int32 *>(FindStaticFieldAddress(cb, "count"));
  HArray *list = *static_cast<HArray **>(FindStaticFieldAddress(cb, "finalized"));
  std::vector<int32> serials;
  for (int32 i = 0; i < count; ++i) serials.push_back(*static_cast<int32 *>(ArrayElementAddress(list, i)));
  return serials;
}

void ClearFinalized() {
  // Resetting the count is enough: Finalized() reads no element at or beyond it.
  if (ClassHandle *cb = SystemClass("tg/Finalizable")) *static_cast<int32 *>(FindStaticFieldAddress(cb, "count")) = 0;
}

HObject *Probe(int32 serial) {
  HObject *probe = New("tg/Finalizable");
  if (probe != nullptr) *static_cast<int32 *>(FieldOf(probe, "serial")) = serial;
  return probe;
}

void Worker(const std::function<void()> &body, intn priority) {
  g_workerDone = false;
  // The list keeps its elements at fixed addresses as it grows, so the pointer handed to PR_Start
  // stays valid. The wrapper holds its own copy of the body.
  g_bodies.push_back([body] {
    body();
    g_workerDone = true;
  });
  PRThread *t = PR_CreateThread("worker", priority, 0);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(PR_Start(t, runBody, &g_bodies.back(), nullptr), 0);
  // Waits at most 100 rounds of 100 ms, or 10 seconds of driven time, so a stuck body fails the
  // test instead of hanging it.
  for (int i = 0; i < 100 && !g_workerDone; ++i) Settle(100);
  EXPECT_TRUE(g_workerDone);
  Settle(100);  // and it has exited
}

// PR_Sleep counts in microseconds: 500 ms becomes 500000. Widening to int64 first keeps the
// product from wrapping in 32 bits.
void Settle(uint32 millis) { PR_Sleep(int64{millis} * 1000); }

void CollectAndFinalize() {
  scrubStack();
  CollectGarbage();
  ForceFinalization();
}

std::string TakeDebugOutput() {
  std::string text;
  text.swap(g_debug);
  return text;
}

JavaThread MakeJavaThread(const std::string &name, bool userThread, JavaThreadBody body) {
  JavaThread j;
  j.object = New("java/lang/Thread");
  // Without the Thread object both members stay null, which callers can test.
  if (j.object == nullptr) return j;
  ThreadFields(j.object)->name = CharArray(name);
  auto *ee = static_cast<ExecEnv *>(rt_calloc(1, sizeof(ExecEnv)));
  InitializeExecEnv(ee, j.object);
  EXPECT_EQ(sysThreadCreate(0, userThread ? PR_TRUE : PR_FALSE, body, &j.thread, j.object), 0);
  return j;
}

}  // namespace tt

using namespace tt;

// The VM starts here, below every test frame, so that the collector's
// stack scan covers the objects the tests hold.
int main(int argc, char **argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (cvtest_EachCaseAlone()) return cvtest_RunEachCaseAlone(argv[0]);
  cvtest_StartRuntime("thread tests");
  // Installed before the VM starts, so the first TakeDebugOutput() may also return startup text.
  w16_SetDebugSink(debugSink, nullptr);
  InitThreadStartLock();
  InitializeExecEnv(&g_env, nullptr);
  cvtest_Require(g_env.firstSegment != nullptr, "the primordial environment");
  InitializeHeap(0, 16 << 20);
  cvtest_Require(InitializeVMLocks(), "InitializeVMLocks");
  cvtest_UseRoot(kFixtures.c_str());
  setCLASSPATH(rt_strdup("C:\\lib.zip;C:\\fix.zip"));
  // The VM's own natives, and String ready for constants, as VM creation
  // leaves them.
  PR_LoadStaticLibrary("BEANVM16", NODL_TABLE());
  PR_LoadStaticLibrary("THREADTS", threadNatives);
  cvtest_Require(FindStickySystemClass(&g_env, "java/lang/String", PR_TRUE) != nullptr, "java/lang/String");
  const char *message = nullptr;
  g_main = CreatePrimordialThread(&g_env, &message);
  // Printed before the check below, so that the reason is seen if startup stops there.
  if (message != nullptr) std::fprintf(stderr, "thread tests: %s\n", message);
  cvtest_Require(g_main != nullptr, "CreatePrimordialThread");
  SetThreadName(g_main, CharArray("main"));
  return RUN_ALL_TESTS();
}
