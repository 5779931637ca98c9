// The natives of java.lang.Compiler: without a compiler every operation
// does nothing and answers false or null, null arguments raise
// NullPointerException either way, and a compiler's hooks receive what
// Java passed and answer for it.
#include <gtest/gtest.h>

#include "classes/jccompiler.h"
#include "thread/jvcompiler.h"
#include "jvhooks_fixture.h"

namespace {

// Each test calls the java_lang_Compiler natives directly and checks the returned value, the error
// that jvt::LastError reports and what the hooks received. The compilerHooks table is global and
// takes lambdas without captures, so a hook can record its argument only in g_seen. SetUp starts
// each test with a blank g_seen, and TearDown empties the hook slots.
struct Seen {
  ClassHandle *compiled = nullptr;
  JHandle *names = nullptr, *command = nullptr;
  int enabled = 0, disabled = 0;
} g_seen;

// Only its address matters: the command hooks return it, so a test can tell a hook's own answer
// from null and from the argument.
JHandle g_answer;

class CompilerNatives : public testing::Test {
 protected:
  void SetUp() override {
    jvt::StartVM();
    jvt::ResetHooks();
    g_seen = Seen{};
  }
  void TearDown() override {
    compilerHooks.compileClass = nullptr;
    compilerHooks.compileClasses = nullptr;
    compilerHooks.command = nullptr;
    compilerHooks.enable = nullptr;
    compilerHooks.disable = nullptr;
  }
};

TEST_F(CompilerNatives, WithoutACompilerNothingHappens) {
  // Real handles, so that the 0 and null results below come from the empty hooks and not from the
  // null check.
  JHandle cls{}, text{};
  java_lang_Compiler_initialize(nullptr);
  EXPECT_EQ(DidCompilerInitialize(), 0);
  EXPECT_EQ(java_lang_Compiler_compileClass(nullptr, &cls), 0);
  EXPECT_EQ(java_lang_Compiler_compileClasses(nullptr, &text), 0);
  EXPECT_EQ(java_lang_Compiler_command(nullptr, &text), nullptr);
  java_lang_Compiler_enable(nullptr);
  java_lang_Compiler_disable(nullptr);
  EXPECT_FALSE(jvt::LastError().pending) << jvt::LastError().className;
}

TEST_F(CompilerNatives, NullArgumentsRaiseWithOrWithoutACompiler) {
  // The pass without a compiler must come first, because the hooks set in the second pass stay
  // until TearDown.
  for (bool withCompiler : {false, true}) {
    SCOPED_TRACE(withCompiler);
    if (withCompiler) {
      // These hooks answer 1 or &g_answer, so the 0 and null expected below cannot be their
      // answers.
      compilerHooks.compileClass = [](ClassHandle *cb) -> bool16 { return g_seen.compiled = cb, 1; };
      compilerHooks.compileClasses = [](JHandle *n) -> bool16 { return g_seen.names = n, 1; };
      compilerHooks.command = [](JHandle *a) { return g_seen.command = a, &g_answer; };
    }
    jvt::ClearError();
    EXPECT_EQ(java_lang_Compiler_compileClass(nullptr, nullptr), 0);
    EXPECT_EQ(jvt::LastError().className, "java/lang/NullPointerException");
    jvt::ClearError();
    EXPECT_EQ(java_lang_Compiler_compileClasses(nullptr, nullptr), 0);
    EXPECT_EQ(jvt::LastError().className, "java/lang/NullPointerException");
    jvt::ClearError();
    EXPECT_EQ(java_lang_Compiler_command(nullptr, nullptr), nullptr);
    EXPECT_EQ(jvt::LastError().className, "java/lang/NullPointerException");
  }
  EXPECT_EQ(g_seen.compiled, nullptr);  // the hooks never saw a null
  EXPECT_EQ(g_seen.names, nullptr);
  EXPECT_EQ(g_seen.command, nullptr);
}

TEST_F(CompilerNatives, ACompilersHooksAnswer) {
  // The hook answers 2 but the native must return 1: a non-zero answer becomes Java's true instead
  // of being passed through.
  compilerHooks.compileClass = [](ClassHandle *cb) -> bool16 { return g_seen.compiled = cb, 2; };
  // This one answers 0, which is also the result without a compiler; g_seen.names shows that the
  // hook did run.
  compilerHooks.compileClasses = [](JHandle *n) -> bool16 { return g_seen.names = n, 0; };
  compilerHooks.command = [](JHandle *a) { return g_seen.command = a, &g_answer; };
  compilerHooks.enable = [] { ++g_seen.enabled; };
  compilerHooks.disable = [] { ++g_seen.disabled; };
  JHandle cls{}, names{}, argument{};
  EXPECT_EQ(java_lang_Compiler_compileClass(nullptr, &cls), 1);
  EXPECT_EQ(g_seen.compiled, &cls);
  EXPECT_EQ(java_lang_Compiler_compileClasses(nullptr, &names), 0);
  EXPECT_EQ(g_seen.names, &names);
  EXPECT_EQ(java_lang_Compiler_command(nullptr, &argument), &g_answer);
  EXPECT_EQ(g_seen.command, &argument);
  java_lang_Compiler_enable(nullptr);
  java_lang_Compiler_disable(nullptr);
  // A second call makes the counts differ, 1 and 2, so enable and disable wired to each other's
  // hook would show.
  java_lang_Compiler_disable(nullptr);
  EXPECT_EQ(g_seen.enabled, 1);
  EXPECT_EQ(g_seen.disabled, 2);
  EXPECT_FALSE(jvt::LastError().pending);
}

}  // namespace
