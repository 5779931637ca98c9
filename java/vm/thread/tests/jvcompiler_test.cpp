/*
 * Checks how the VM works with a plug-in compiler, using a fake one registered as a module named
 * "testjit". Its start entry receives the linkage vector and stores hooks through it, and the
 * tests then call the VM's own functions to see those hooks answer. Other cases cover the VM with
 * empty hooks, compiled methods under a debugger, class-load notices and finding a method by its
 * pc. The hooks, vmDebugging and the methods' access flags are global state, so each test that
 * changes them puts them back for the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "basert16/prhost.h"
#include "jvalloc.h"
#include "sys/jvbinclass.h"
#include "jvclass.h"
#include "thread/jvcompiler.h"
#include "interp/jvprofile.h"
#include "beanvm16/jvconsole.h"
#include "beanvm16/jvexcept.h"
#include "beanvm16/jvcallin.h"
#include "link/jvfind.h"
#include "interp/jvinterp.h"
#include "link/jvlink.h"
#include "beanvm16/jvnative.h"
#include "jvpool.h"
#include "beanvm16/jvstring.h"
#include "beanvm16/jvsys.h"
#include "jvutf.h"
#include "thread_fixture.h"
#include "win16/module.h"

using namespace tt;


namespace {

// The vector compilerStart was given, kept so that the test can compare it with
// CompilerLinkageVector and read its entries.
void **g_vector = nullptr;
int g_starts = 0;
// Log of hook calls in the order they happened; tests clear it before the calls they want to
// check.
std::vector<std::string> g_seen;

// The test compiler: keeps the vector and plugs in through it.
JavaFrame *framePrev(JavaFrame *frame, JavaFrame *) { return frame->prev != nullptr ? frame->prev->prev : nullptr; }
// One past lastPc, an answer that differs from the null an empty slot gives, so a test can tell
// that the hook was used.
uint8 *framePC(JavaFrame *frame, MethodBlock *) { return frame->lastPc + 1; }
void annotate(void *a, void *) { g_seen.push_back("annotate " + std::to_string(reinterpret_cast<uintptr_t>(a))); }
// Runs nothing: it logs the method's name and argument words and reports success.
bool16 runCompiled(JHandle *, MethodBlock *mb, int32 words, ExecEnv *) {
  g_seen.push_back(std::string("compiled ") + mb->fb.name + " " + std::to_string(words));
  return PR_TRUE;
}

// These vector entries hold the addresses of the VM's hook slots, not functions: storing through
// vector[3] changes compilerHooks.compiledFramePrev itself.
void compilerStart(void **vector) {
  ++g_starts;
  g_vector = vector;
  *static_cast<decltype(compilerHooks.compiledFramePrev) *>(vector[3]) = framePrev;
  *static_cast<decltype(compilerHooks.compiledFramePC) *>(vector[2]) = framePC;
  *static_cast<decltype(compilerHooks.frameAnnotation) *>(vector[4]) = annotate;
}

// The module's export table, closed by the null pair; the name is the start entry that
// StartCompilerLibrary looks for.
const W16Export kCompiler[] = {{"java_lang_Compiler_start", reinterpret_cast<FARPROC>(compilerStart)},
                               {nullptr, nullptr}};

// A method block with only the fields these tests need, the rest zero. It belongs to no class, so
// it is fit for direct calls through its invoker and not for lookups.
MethodBlock compiledMethod(const char *name, uint16 access) {
  MethodBlock mb{};
  mb.fb.name = const_cast<char *>(name);
  mb.fb.signature = const_cast<char *>("()V");
  mb.fb.access = static_cast<uint16>(access | ACC_MACHINE_COMPILED);
  mb.invoker = InvokeCompiledMethod;
  return mb;
}

template <typename T>
void *address(T *p) {
  return reinterpret_cast<void *>(p);
}

}  // namespace

// With no hooks set, calling a compiled method fails with an InternalError, the previous frame is
// simply prev, and the pc is null. It has to run before any compiler is plugged in.
TEST(Compiler, WithoutACompilerEverySlotIsEmpty) {
  ExecEnv *ee = Env();
  MethodBlock mb = compiledMethod("fast", 0);
  EXPECT_FALSE(mb.invoker(nullptr, &mb, 1, ee));
  EXPECT_EQ(PendingClass(ee), "java/lang/InternalError");
  EXPECT_EQ(PendingMessage(ee), "Error! Compiled methods not supported");
  // Removes the expected error so that the checks below start with nothing pending.
  exceptionClear(ee);
  JavaFrame frames[2] = {};
  frames[1].prev = &frames[0];
  EXPECT_EQ(CompiledFramePrev(&frames[1], nullptr), &frames[0]);
  EXPECT_EQ(CompiledFramePC(&frames[1], &mb), nullptr);
  SetCompiledFrameAnnotation(address(&frames[0]), nullptr);  // nothing to call: nothing happens
  EXPECT_EQ(PrintToConsole("hello"), 0) << "System has no out stream here";
  EXPECT_FALSE(StartCompilerLibrary()) << "no loaded library exports the start entry";
}

// The two cases cover a plain and a synchronized method, whose bytecode invokers differ.
TEST(Compiler, UnderADebuggerCompiledMethodsRunAsBytecodeFromThenOn) {
  ClassHandle *compute = SystemClass("tg/Compute");
  ASSERT_NE(compute, nullptr);
  const struct {
    const char *name;
    int32 result;
    MethodInvoker invoker;
  } cases[] = {{"answer", 42, InvokeJavaMethod}, {"locked", 7, InvokeSynchronizedJavaMethod}};
  for (const auto &c : cases) {
    MethodBlock *mb = nullptr;
    for (uint16 i = 0; i < unhand_class(compute)->methods_count; ++i)
      if (std::string(unhand_class(compute)->methods[i].fb.name) == c.name) mb = &unhand_class(compute)->methods[i];
    ASSERT_NE(mb, nullptr);
    // Marked by hand, as no compiler is present; ChooseInvoker then picks the compiled invoker
    // from the flag.
    mb->fb.access |= ACC_MACHINE_COMPILED;
    mb->invoker = ChooseInvoker(compute, mb);
    EXPECT_EQ(mb->invoker, InvokeCompiledMethod) << "a compiled method's first invoker";
    vmDebugging = PR_TRUE;
    // This first call enters through the compiled invoker, which under a debugger runs the
    // bytecode and puts the bytecode invoker in its own place. The second call below goes straight
    // through the replacement.
    EXPECT_EQ(execute_java_static_method(Env(), compute, c.name, "()I"), c.result);
    EXPECT_EQ(PendingClass(Env()), "");
    EXPECT_EQ(mb->invoker, c.invoker) << "the compiled invoker is never chosen again";
    EXPECT_EQ(execute_java_static_method(Env(), compute, c.name, "()I"), c.result);
    vmDebugging = PR_FALSE;
    // The class stays loaded after the test, so the mark is taken off again.
    mb->fb.access &= static_cast<uint16>(~ACC_MACHINE_COMPILED);
  }
}

TEST(Compiler, ATestCompilerReceivesTheVectorAndPlugsIn) {
  // Must be read before StartCompilerLibrary, which turns the answer to 1.
  EXPECT_EQ(DidCompilerInitialize(), 0);
  ASSERT_TRUE(w16_RegisterModule("testjit", kCompiler));
  ASSERT_TRUE(sysLoadLibrary("testjit"));
  ASSERT_TRUE(StartCompilerLibrary());
  EXPECT_EQ(g_starts, 1);
  EXPECT_EQ(DidCompilerInitialize(), 1);
  ASSERT_EQ(g_vector, CompilerLinkageVector());
  // Pairs a vector index with the address expected there. Functions stand in the vector directly;
  // variables and hooks stand as the address of their slot, so a compiler can read or set them.
  // One target may have two entries: 3 and 66 are the same hook. An index not listed, such as 8,
  // is not checked.
  const struct {
    int index;
    void *expected;
  } entries[] = {
      {0, address(&compilerHooks.readAttribute)},
      {1, address(&compilerHooks.pcInCompiledCode)},
      {2, address(&compilerHooks.compiledFramePC)},
      {3, address(&compilerHooks.compiledFramePrev)},
      {4, address(&compilerHooks.frameAnnotation)},
      {5, address(&compilerHooks.attributeName)},
      {7, address(rt_malloc)},
      {10, address(rt_free)},
      {11, address(&binclasses)},
      {12, address(&nbinclasses)},
      {13, address(EnterClassLoadingLocks)},
      {15, address(&classJavaLangClass)},
      {17, address(&classJavaLangString)},
      {21, address(&interfaceJavaLangCloneable)},
      {22, address(EE)},
      {23, address(SignalError)},
      {24, address(GetStaticException)},
      {29, address(FindClass)},
      {26, address(ResolveConstant)},
      {31, address(LookupNativeStub)},
      {32, address(do_execute_java_method_vararg)},
      {33, address(is_subclass_of)},
      {34, address(InvokeJavaMethod)},
      {35, address(InvokeSynchronizedJavaMethod)},
      {36, address(InvokeAbstractMethod)},
      {37, address(LinkNativeMethod)},
      {38, address(InvokeSynchronizedNativeStub)},
      {39, address(InvokeCompiledMethod)},
      {40, address(monitorEnter)},
      {45, address(sysMonitorExit)},
      {46, address(ObjectAlloc)},
      {47, address(ArrayAlloc)},
      {48, address(MultiArrayAlloc)},
      {49, address(sizearray)},
      {50, address(newobject)},
      {51, address(is_instance_of)},
      {52, address(vmFormatString)},
      {53, address(javaString2CString)},
      {54, address(ClassNameToDotted)},
      {56, address(IDToType)},
      {57, nullptr},
      {58, address(PrintToConsole)},
      {59, address(CreateNewJavaStack)},
      {60, address(execute_java_static_method)},
      {61, address(ExecuteJava)},
      {62, address(ProfileClock)},
      {63, address(&callProfiling)},
      {64, address(ProfileRecordCall)},
      {6, address(&jv_InliningSwitch)},
      {65, address(&JavaStackSize)},
      {66, address(&compilerHooks.compiledFramePrev)},
      {67, address(vmFormatString)},
      {68, address(javaString2CString)},
      {69, address(LookupJNINative)},
      {70, address(InvokeNativeStub)},
      {72, address(InvokeJNINative)},
      {73, address(InvokeSynchronizedJNINative)},
      {74, address(VerifyFieldAccess)},
      {COMPILER_LINKAGE_ENTRIES, nullptr},
  };
  // The last row checks that the entry just past the COMPILER_LINKAGE_ENTRIES counted ones is
  // null.
  for (const auto &e : entries) EXPECT_EQ(g_vector[e.index], e.expected) << "entry " << e.index;
  // What the compiler stored through the vector is what the VM calls.
  JavaFrame frames[3] = {};
  // Three frames are needed because framePrev skips one: from frames[2] the hook gives frames[0],
  // while the VM's fallback would give frames[1].
  frames[1].prev = &frames[0];
  frames[2].prev = &frames[1];
  uint8 code[4] = {};
  frames[2].lastPc = code;
  EXPECT_EQ(CompiledFramePrev(&frames[2], nullptr), &frames[0]);
  EXPECT_EQ(CompiledFramePC(&frames[2], nullptr), code + 1);
  g_seen.clear();
  SetCompiledFrameAnnotation(reinterpret_cast<void *>(42), nullptr);
  // This hook is set directly in compilerHooks and not through the vector.
  compilerHooks.invokeCompiled = runCompiled;
  MethodBlock mb = compiledMethod("fast", 0);
  EXPECT_TRUE(mb.invoker(nullptr, &mb, 3, Env()));
  // The log shows both hooks ran, in call order, and that the 3 argument words reached the
  // compiler unchanged.
  EXPECT_EQ(g_seen, (std::vector<std::string>{"annotate 42", "compiled fast 3"}));
  // Empties every slot, so later tests meet a VM without compiler hooks; the module itself stays
  // loaded.
  compilerHooks = CompilerHookSlots{};
}

namespace {
std::vector<std::string> g_classesSeen;
MethodBlock *g_compiledMethod = nullptr;
uint8 g_compiledCode[16];
void seeClass(ClassHandle *cb) { g_classesSeen.push_back(unhand_class(cb)->name); }
// Claims a pc only for the one marked method and only inside the 16 bytes, end excluded.
bool16 holdsCompiledPc(uint8 *pc, MethodBlock *mb) {
  return mb == g_compiledMethod && pc >= g_compiledCode && pc < g_compiledCode + sizeof g_compiledCode;
}
}  // namespace

TEST(Compiler, TheCompilerHearsOfEveryClassAndFindsItsOwnCode) {
  // Set before the class is first asked for, since the notice comes with the loading.
  compilerHooks.classLoaded = seeClass;
  ASSERT_NE(SystemClass("tg/Heard"), nullptr);
  EXPECT_NE(std::find(g_classesSeen.begin(), g_classesSeen.end(), "tg/Heard"), g_classesSeen.end());
  compilerHooks.classLoaded = nullptr;
  // A method marked compiled holds the pcs its compiler says it holds.
  ClassHandle *leaf = SystemClass("tg/Leaf");
  ASSERT_NE(leaf, nullptr);
  g_compiledMethod = &unhand_class(leaf)->methods[0];
  uint8 *bytecode = g_compiledMethod->code;
  // The starting point: an unmarked method is found by its bytecode address. Once marked, it is
  // found only by pcs the compiler's hook accepts.
  EXPECT_EQ(FindMethodByPC(bytecode), g_compiledMethod);
  g_compiledMethod->fb.access |= ACC_MACHINE_COMPILED;
  EXPECT_EQ(FindMethodByPC(g_compiledCode + 3), nullptr) << "no compiler: no compiled code";
  compilerHooks.pcInCompiledCode = holdsCompiledPc;
  // Offset 3 lies inside the 16-byte buffer, so the hook now claims the pc that found nothing
  // before it was set.
  EXPECT_EQ(FindMethodByPC(g_compiledCode + 3), g_compiledMethod);
  EXPECT_EQ(FindMethodByPC(bytecode), nullptr) << "its bytecode no longer runs";
  // Mark and hook are both withdrawn, so tg/Leaf is found by its bytecode again.
  g_compiledMethod->fb.access &= static_cast<uint16>(~ACC_MACHINE_COMPILED);
  compilerHooks.pcInCompiledCode = nullptr;
}
