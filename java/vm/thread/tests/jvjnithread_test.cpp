// JNI on the VM's threads and collector: references of every kind keep
// their objects through collections (also at every allocation), for an
// environment with a Java thread and one without, until they are deleted
// or their frame is closed; and a JNI panic on a Java thread stops its
// Thread and wakes whoever waits on it before the thread ends.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "basert16/prclock.h"
#include "basert16/prhost.h"
#include "jvalloc.h"
#include "thread/jvgc.h"
#include "jni/jvjnienv.h"
#include "beanvm16/jvsys.h"
#include "beanvm16/jvthread.h"
#include "thread_fixture.h"
#include "jvhooks.h"

using namespace tt;

namespace {

const JNINativeInterface_ *fn() { return &jni_DirectTable; }
JNIEnv *envOf(ExecEnv *ee) { return reinterpret_cast<JNIEnv *>(&ee->jniEnv); }

// Shared with the worker threads (each thread has its own stack copy).
ExecEnv *g_threadless = nullptr;
jobject g_refs[8];
JNILocalFrame g_frame;

class JniRoots : public ::testing::TestWithParam<uint16> {
 protected:
  void SetUp() override {
    jni_RegisterRoots();
    ClearFinalized();
    previous_ = SetCollectionStress(GetParam());
    if (g_threadless == nullptr) {
      g_threadless = static_cast<ExecEnv *>(rt_calloc(1, sizeof(ExecEnv)));
      InitializeExecEnv(g_threadless, nullptr);
    }
  }
  void TearDown() override { SetCollectionStress(previous_); }
  uint16 previous_ = 0;
};

INSTANTIATE_TEST_SUITE_P(Stress, JniRoots, ::testing::Values(0, 1),
                         [](const auto &info) { return info.param != 0 ? "EveryAllocation" : "Normal"; });

// Objects made on a worker (whose stack is gone once it exited) and held
// only by references: the main environment's locals (it has a Java
// thread), the locals of an environment without one, a global reference,
// and a reference array made through JNI, pieced, holding one more.
TEST_P(JniRoots, ReferencesKeepTheirObjectsUntilDeletedOrTheirFrameCloses) {
  Worker([] {
    JNIEnv *threadless = envOf(g_threadless);
    g_refs[0] = jni_AddRef(Env(), Probe(301));
    g_refs[1] = jni_AddRef(g_threadless, Probe(302));
    const jobject local = jni_AddRef(g_threadless, Probe(303));
    g_refs[2] = fn()->NewGlobalRef(threadless, local);
    fn()->DeleteLocalRef(threadless, local);
    const jclass probeClass = fn()->FindClass(threadless, "tg/Finalizable");
    const jobject element = jni_AddRef(g_threadless, Probe(304));
    g_refs[3] = fn()->NewObjectArray(threadless, 20000, probeClass, 0);
    fn()->SetObjectArrayElement(threadless, g_refs[3], 15000, element);
    fn()->DeleteLocalRef(threadless, element);
    g_refs[4] = fn()->NewStringUTF(threadless, "kept through every allocation");
    jni_OpenLocalFrame(g_threadless, &g_frame);
    g_refs[5] = jni_AddRef(g_threadless, Probe(305));
  });
  CollectAndFinalize();
  EXPECT_EQ(Finalized(), std::vector<int32>{}) << "every probe is referenced";
  JNIEnv *threadless = envOf(g_threadless);
  const char *text = fn()->GetStringUTFChars(threadless, g_refs[4], nullptr);
  EXPECT_STREQ(text, "kept through every allocation");
  fn()->ReleaseStringUTFChars(threadless, g_refs[4], text);
  // The inner frame's references go with it.
  jni_CloseLocalFrame(g_threadless, &g_frame);
  CollectAndFinalize();
  EXPECT_EQ(Finalized(), std::vector<int32>{305});
  // Deleted references let go of their objects.
  fn()->DeleteLocalRef(envOf(Env()), g_refs[0]);
  fn()->DeleteLocalRef(threadless, g_refs[1]);
  fn()->DeleteGlobalRef(threadless, g_refs[2]);
  fn()->DeleteLocalRef(threadless, g_refs[3]);
  CollectAndFinalize();
  // (The array's element is left out: a stale word the stack scan meets
  // may keep a large array a while longer.)
  const std::vector<int32> finalized = Finalized();
  for (const int32 serial : {301, 302, 303, 305})
    EXPECT_NE(std::find(finalized.begin(), finalized.end(), serial), finalized.end()) << serial;
}

// Shared with the panicking thread and the watchdog.
HObject *g_panicking = nullptr;
bool g_watchdogWoke = false;

void panicNow(void *) { fn()->FatalError(envOf(EE()), "native code gave up"); }

// Wakes the waiter if the panic never does.
void watchdog(void *, void *) {
  Settle(20000);
  if (g_panicking == nullptr) return;
  monitorEnter(g_panicking);
  g_watchdogWoke = true;
  monitorNotifyAll(g_panicking);
  monitorExit(g_panicking);
}

TEST(JniPanic, AThreadEndedByAPanicIsStoppedAndItsWaitersWoken) {
  JavaThread j = MakeJavaThread("panicking", false, panicNow);
  ASSERT_NE(j.object, nullptr);
  g_panicking = j.object;
  PRThread *dog = PR_CreateThread("watchdog", 16, 0);
  ASSERT_EQ(PR_Start(dog, watchdog, nullptr, nullptr), 0);
  // A joiner: it waits on the Thread object while the thread is alive.
  monitorEnter(j.object);
  sysThreadResume(j.thread);
  monitorWait(j.object, -1);
  EXPECT_FALSE(g_watchdogWoke) << "the panic woke the waiter";
  EXPECT_EQ(ThreadFields(j.object)->stillborn, 1) << "the thread is stopped";
  monitorExit(j.object);
  g_panicking = nullptr;
  PR_SetPendingException(dog);  // the watchdog wakes and ends
  Settle(100);
}

}  // namespace
