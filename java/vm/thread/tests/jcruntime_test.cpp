// Runtime's collector natives as Java code calls them, on a heap with the
// VM's types and roots.

#include <gtest/gtest.h>

#include "classes/jcruntime.h"
#include "jvalloc.h"
#include "jvhooks.h"
#include "thread_fixture.h"

namespace {

using namespace tt;

HObject *TheRuntime() {
  ClassHandle *runtime = SystemClass("java/lang/Runtime");
  return reinterpret_cast<HObject *>(
      execute_java_static_method(Env(), runtime, "getRuntime", "()Ljava/lang/Runtime;"));
}

TEST(RuntimeNatives, GcFreesGarbageAndRunFinalizationRunsTheFinalizers) {
  HObject *runtime = TheRuntime();
  ASSERT_NE(runtime, nullptr);
  ClearFinalized();
  Worker([] {
    ASSERT_NE(Probe(41), nullptr);
    ASSERT_NE(ArrayAlloc(T_INT, 100000), nullptr);
  });
  // What is in use: a big block freed may go back to the system, so the
  // free figure alone need not grow.  The dead array alone is 400,000
  // bytes.
  auto used = [runtime] { return java_lang_Runtime_totalMemory(runtime) - java_lang_Runtime_freeMemory(runtime); };
  const int64 before = used();
  execute_java_dynamic_method(Env(), runtime, "gc", "()V");
  EXPECT_EQ(PendingClass(Env()), "");
  const int64 after = used();
  EXPECT_GE(before - after, 300000) << before << " " << after;
  EXPECT_GT(java_lang_Runtime_freeMemory(runtime), 0);
  execute_java_dynamic_method(Env(), runtime, "runFinalization", "()V");
  EXPECT_EQ(PendingClass(Env()), "");
  EXPECT_EQ(Finalized(), std::vector<int32>{41});
}

}  // namespace
