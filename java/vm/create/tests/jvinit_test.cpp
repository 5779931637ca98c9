#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "basert16/prhost.h"
#include "basert16/prlink.h"
#include "jvalloc.h"
#include "beanvm16/jvcallin.h"
#include "jvclass.h"
#include "thread/jvcompiler.h"
#include "link/jvfind.h"
#include "thread/jvgc.h"
#include "link/jvlink.h"
#include "beanvm16/jvinit.h"
#include "interp/jvinterp.h"
#include "jvopcode.h"
#include "sys/jvpath.h"
#include "jvpool.h"
#include "interp/jvprofile.h"
#include "beanvm16/jvstring.h"
#include "beanvm16/jvthread.h"
#include "create_fixture.h"
#include "win16/module.h"

using namespace ct;

namespace {

Classjava_lang_Thread *threadFields(HObject *thread) { return static_cast<Classjava_lang_Thread *>(thread->body); }

MethodBlock *methodNamed(ClassHandle *cb, const char *name) {
  ClassBlock *c = unhand_class(cb);
  for (uint16 i = 0; i < c->methods_count; ++i)
    if (std::strcmp(c->methods[i].fb.name, name) == 0) return &c->methods[i];
  return nullptr;
}

// What the two racing threads share (each has its own stack copy).
HObject *g_racers[2];
int32 g_results[2];
bool g_done[2];
ClassHandle *g_raceClass;
HObject *g_slowObjects[2];

int racer(void *thread) { return thread == g_racers[0] ? 0 : 1; }

void callSlow(void *thread) {
  const int i = racer(thread);
  g_results[i] = execute_java_static_method(EE(), g_raceClass, "call", "(Lrc/Slow;I)I", g_slowObjects[i], 10 + i);
  g_done[i] = true;
}

// Starts both racers while the caller holds `lock`, lets them run until
// they wait for it, then lets them go and waits until both are done.
void race(JavaThreadBody body, sys_mon_t *lock, const std::function<void()> &whileHeld) {
  g_done[0] = g_done[1] = false;
  g_results[0] = g_results[1] = 0;
  sysMonitorEnter(lock);
  sys_thread_t *threads[2];
  for (int i = 0; i < 2; ++i) {
    threads[i] = MakeJavaThread(body, &g_racers[i]);
    ASSERT_NE(threads[i], nullptr);
  }
  for (sys_thread_t *t : threads) sysThreadResume(t);
  Settle();
  EXPECT_FALSE(g_done[0] || g_done[1]) << "the racers ran past the lock";
  whileHeld();
  sysMonitorExit(lock);
  for (int i = 0; i < 100 && !(g_done[0] && g_done[1]); ++i) Settle(100);
  ASSERT_TRUE(g_done[0] && g_done[1]);
  Settle(100);  // and they have exited
}

}  // namespace

TEST(Creation, LeavesARunningVMWithItsMainThreadAndGroup) {
  ASSERT_EQ(CreationResult(), 0);
  EXPECT_EQ(PendingClass(Env()), "");
  HObject *main = Env()->thread;
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(sysThreadGetJavaThread(sysThreadSelf()), main);
  EXPECT_EQ(CharsText(threadFields(main)->name), "main");
  EXPECT_EQ(threadFields(main)->priority, 5);
  ASSERT_NE(mainThreadGroup, nullptr);
  EXPECT_EQ(threadFields(main)->group, mainThreadGroup) << "init was handed the main group";
  EXPECT_EQ(StringText(static_cast<Classjava_lang_ThreadGroup *>(mainThreadGroup->body)->name), "main");
  EXPECT_EQ(classJavaLangSystem, FindLoadedClass("java/lang/System", nullptr));
  EXPECT_NE(classJavaLangSystem, nullptr);
  // The VM was loaded by name, and its static natives serve: System's
  // properties came from initProperties.
  EXPECT_NE(JavaVMLibrary(), nullptr);
  EXPECT_NE(PR_FindSymbol("Java_java_lang_System_initProperties_stub", JavaVMLibrary()), nullptr);
  Hjava_lang_String *key = makeJavaStringUTF("java.class.path");
  auto *path = reinterpret_cast<JHandle *>(execute_java_static_method(
      Env(), classJavaLangSystem, "getProperty", "(Ljava/lang/String;)Ljava/lang/String;", key));
  EXPECT_EQ(StringText(path), "C:\\lib.zip;C:\\fix.zip");
  // The start-up check found every row of the native table as the classes
  // declare it.
  EXPECT_EQ(CreationConsole().find("# Native table row"), std::string::npos) << CreationConsole();
  EXPECT_FALSE(vmDebugging);
  EXPECT_EQ(jv_InliningSwitch, 0) << "no compiler: no inlining";
}

TEST(Creation, CollectionsCountAsCallsOfTheCollectorWhileProfiling) {
  ASSERT_EQ(CreationResult(), 0);
  ASSERT_TRUE(ProfileReset());
  callProfiling = 1;
  CollectGarbage();
  CollectGarbage();
  callProfiling = 0;
  uint32 runs = 0;
  for (int32 i = 0; i < PROFILE_SLOTS; ++i) {
    if (profileTable[i].callee == PROFILE_COLLECTOR) runs += profileTable[i].count;
  }
  EXPECT_EQ(runs, 2u);
  // Threads of earlier cases may have made calls of their own meanwhile:
  // what counts is that nothing more is recorded once profiling is off.
  const int32 entries = profileEntryCount;
  EXPECT_GE(entries, 1);
  CollectGarbage();
  EXPECT_EQ(profileEntryCount, entries) << "nothing is recorded with profiling off";
}

TEST(Creation, KeepsACopyOfTheCallersClassPath) {
  EXPECT_STREQ(CallersClassPath(), "C:\\lib.zip;C:\\fix.zip");
  ASSERT_NE(CLASSPATH(), nullptr);
  EXPECT_NE(CLASSPATH(), CallersClassPath());
  EXPECT_STREQ(CLASSPATH(), CallersClassPath());
}

TEST(Creation, StartUpsThatDifferOrFail) {
  const struct {
    const char *startUp;
    const char *report;
  } cases[] = {
      {"normal", "result=0 inlining=0 compiler=0 pending=- group=main console="},
      // The class path an earlier setCLASSPATH gave stays.
      {"null class path", "result=0 inlining=0 compiler=0 pending=- group=main console="},
      // Debugging (no debug port): Compiler's initialiser never runs, so
      // not even a compiler that is there starts; inlining stays on.
      {"debugging", "result=0 inlining=1 compiler=0 pending=- group=main console="},
      {"debugging with a compiler", "result=0 inlining=1 compiler=0 pending=- group=main console="},
      // A compiler started by Compiler's initialiser keeps inlining on.
      {"compiler", "result=0 inlining=1 compiler=1 pending=- group=main console="},
      // What initializeSystemClass threw stays pending; creation goes on
      // (and the start-up check notes the first native this System lacks).
      {"throwing",
       "result=0 inlining=0 compiler=0 pending=java/lang/IllegalArgumentException group=main "
       "console=# Native table row java/lang/System.currentTimeMillis is no native method"},
      {"no System",
       "result=-1 inlining=1 compiler=0 pending=- group=- "
       "console=Unable to initialize the Java VM: cannot find class java/lang/System"},
      {"no Thread",
       "result=-1 inlining=1 compiler=0 pending=- group=- "
       "console=Unable to initialize the Java VM: cannot find class java/lang/Thread"},
      {"no AppletThreadGroup",
       "result=-1 inlining=1 compiler=0 pending=- group=- "
       "console=Unable to initialize the Java VM: cannot find class corvane/applet/AppletThreadGroup"},
  };
  for (const auto &c : cases) EXPECT_EQ(StartUpInChild(c.startUp), c.report) << c.startUp;
}

uint32 g_constantIndex;

// Resolves the constant from native code: no Java frame, so no class
// monitor orders the two threads; both wait inside for the intern table.
void resolveFromNative(void *thread) {
  const int i = racer(thread);
  ClassBlock *cb = unhand_class(g_raceClass);
  if (ResolveStringConstant(cb, g_constantIndex, EE())) g_results[i] = reinterpret_cast<int32>(cb->constantpool[g_constantIndex].p);
  g_done[i] = true;
}

void resolveThroughJava(void *thread) {
  const int i = racer(thread);
  g_results[i] = execute_java_static_method(EE(), g_raceClass, "text", "()Ljava/lang/String;");
  g_done[i] = true;
}

TEST(Races, TwoThreadsResolvingOneStringConstantEndWithOneString) {
  g_raceClass = SystemClass("rc/Constant");
  ASSERT_NE(g_raceClass, nullptr);
  ClassBlock *cb = unhand_class(g_raceClass);
  uint8 *tags = ConstantPoolTags(cb->constantpool);
  const struct {
    const char *text;
    JavaThreadBody body;
  } cases[] = {
      {"one constant resolved by two threads", resolveThroughJava},
      {"one constant resolved from native code", resolveFromNative},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    g_constantIndex = 0;
    for (uint32 i = 1; i < cb->constantpool_count; ++i)
      if (tags[i] == CONSTANT_String && std::strcmp(cb->constantpool[cb->constantpool[i].u].utf8, c.text) == 0)
        g_constantIndex = i;
    ASSERT_NE(g_constantIndex, 0u);
    // Both wait inside the resolution, for the intern table.
    race(c.body, stringInternLock,
         [&] { EXPECT_EQ(tags[g_constantIndex], CONSTANT_String) << "resolved too soon"; });
    EXPECT_EQ(tags[g_constantIndex], CONSTANT_String | CONSTANT_POOL_ENTRY_RESOLVED);
    ASSERT_NE(g_results[0], 0);
    EXPECT_EQ(g_results[0], g_results[1]);
    EXPECT_EQ(reinterpret_cast<int32>(cb->constantpool[g_constantIndex].p), g_results[0]);
    EXPECT_EQ(StringText(reinterpret_cast<JHandle *>(g_results[0])), c.text);
    Hjava_lang_String *same = java_lang_String_intern(makeJavaStringUTF(c.text));
    EXPECT_EQ(reinterpret_cast<int32>(same), g_results[0]) << "one String in the intern table";
  }
}

TEST(Races, TwoThreadsRunningOneSlowInstructionFirstGetTheirResultsAndOneRewrite) {
  ASSERT_EQ(jv_InliningSwitch, 0);
  g_raceClass = SystemClass("rc/Slow");
  ASSERT_NE(g_raceClass, nullptr);
  MethodBlock *call = methodNamed(g_raceClass, "call"), *twice = methodNamed(g_raceClass, "twice");
  ASSERT_NE(call, nullptr);
  ASSERT_NE(twice, nullptr);
  ASSERT_EQ(call->code[2], opc_invokevirtual);
  HObject *first = execute_java_constructor(Env(), nullptr, g_raceClass, "(I)", 100);
  HObject *second = execute_java_constructor(Env(), nullptr, g_raceClass, "(I)", 200);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  g_slowObjects[0] = first;
  g_slowObjects[1] = second;
  uint8 before[3];
  std::memcpy(before, call->code + 2, sizeof before);
  // Both wait for the rewrite lock before the instruction is resolved.
  race(callSlow, codeRewriteLock, [&] { EXPECT_EQ(call->code[2], opc_invokevirtual) << "rewritten too soon"; });
  EXPECT_EQ(g_results[0], 2 * 10 + 100);
  EXPECT_EQ(g_results[1], 2 * 11 + 200);
  // Rewritten once: the quick form with the method's slot and argument
  // words (a second rewrite would have read the first one's operands as a
  // pool index).
  EXPECT_EQ(call->code[2], opc_invokevirtual_quick);
  EXPECT_EQ(call->code[3], twice->fb.u.offset & 0xFF);
  EXPECT_EQ(call->code[4], twice->args_size);
  EXPECT_NE(std::memcmp(before, call->code + 2, sizeof before), 0);
  EXPECT_EQ(execute_java_static_method(Env(), g_raceClass, "call", "(Lrc/Slow;I)I", first, 1), 102);
}

// Shut-down runs last: it lets the libraries go, then loads them again for
// whatever runs after it.
int g_shutdowns = 0;
void countShutdown() { ++g_shutdowns; }
INT16 toolkitWep(INT16) { return 1; }
const W16Export kToolkitWithShutdown[] = {{"shutdownDLL", reinterpret_cast<FARPROC>(countShutdown)},
                                          {nullptr, nullptr}};
const W16Export kToolkitWithout[] = {{"WEP", reinterpret_cast<FARPROC>(toolkitWep)}, {nullptr, nullptr}};

void exitAtOnce(void *) {}

TEST(ShutDown, ReleasesResourcesAndUnloadsTheToolkitWithOrWithoutShutdownDLL) {
  const struct {
    const char *name;
    const W16Export *toolkit;  // null: the tree's own toolkit library
    int shutdowns;             // of the stand-in's shutdownDLL
  } cases[] = {
      {"the toolkit library", nullptr, 0},
      {"a toolkit without shutdownDLL", kToolkitWithout, 0},
      {"a toolkit with shutdownDLL", kToolkitWithShutdown, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    UnloadRuntimeLibraries();
    EXPECT_EQ(JavaVMLibrary(), nullptr);
    if (c.toolkit != nullptr) {
      ASSERT_TRUE(w16_RegisterModule("beanui16", c.toolkit));
    }
    LoadRuntimeLibraries();
    ASSERT_NE(JavaVMLibrary(), nullptr);
    EXPECT_NE(JavaToolkitLibrary(), nullptr);
    // A thread that exits leaves its stack segment to the deferred list.
    HObject *object = nullptr;
    sys_thread_t *t = MakeJavaThread(exitAtOnce, &object);
    ASSERT_NE(t, nullptr);
    sysThreadResume(t);
    Settle();
    EXPECT_GT(DeferredJavaStackCount(), 0);
    g_shutdowns = 0;
    EXPECT_EQ(ReleaseJavaVMResources(nullptr), 0);
    EXPECT_EQ(DeferredJavaStackCount(), 0);
    EXPECT_EQ(UnloadRuntimeLibraries(), 0);
    EXPECT_EQ(g_shutdowns, c.shutdowns);
    EXPECT_EQ(JavaToolkitLibrary(), nullptr);
    EXPECT_EQ(GetModuleHandle("beanui16"), 0) << "the toolkit is unloaded";
    EXPECT_EQ(PR_FindLibrary(JAVA_TOOLKIT_LIBRARY), nullptr);
    if (c.toolkit != nullptr) {
      EXPECT_TRUE(w16_UnregisterModule("beanui16"));
    }
  }
  LoadRuntimeLibraries();
  // The class path's entries are made again on the next lookup.
  EXPECT_NE(SystemClass("rc/Constant"), nullptr);
  EXPECT_NE(FindClass(Env(), "java/lang/Float", PR_TRUE), nullptr);
}
