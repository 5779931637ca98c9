#include "jnilib_fixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "basert16/prthread.h"
#include "beanvm16/jvconsole.h"
#include "beanvm16/jvsys.h"
#include "cvtest/startvm.h"
#include "cvtest/main.h"

namespace jl {
namespace {

const std::string kFixtures = std::string(CV_BINARY_DIR) + "/java/jnilibfix";
char g_classPath[] = "C:\\lib.zip;C:\\fix.zip";
ExecEnv g_env;
std::string g_console;

// The start-up record's output hook: everything is kept, and the error
// stream shows (a panic's death test reads it there).
int32 console(FILE *stream, const char *format, va_list args) {
  char text[1024];
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(text, sizeof text, format, copy);
  va_end(copy);
  g_console += text;
  if (stream == stderr) std::fputs(text, stderr);
  return n;
}

// The start-up record's exit hook ends the process, as a launcher's does.
void exitProcess(int32 code) {
  std::fflush(nullptr);
  _exit(code);
}

}  // namespace

ExecEnv *Env() { return &g_env; }

std::string TakeConsole() {
  std::string text;
  text.swap(g_console);
  return text;
}

}  // namespace jl

using namespace jl;

// The VM is created here, below every test frame, so that the collector's
// stack scan covers the objects the tests hold.
int main(int argc, char **argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (cvtest_EachCaseAlone()) return cvtest_RunEachCaseAlone(argv[0]);
  cvtest_StartRuntime("JNI library tests");
  cvtest_UseRoot(kFixtures.c_str());
  const int16 created = cvtest_CreateVM(&g_env, g_classPath, false, [](JavaVMInitArgs *args) {
    args->vfprintf = console;
    args->exit = exitProcess;
  });
  cvtest_Require(created == 0, "InitializeJavaVM");
  // Creation itself keeps neither hook: the host installs them.
  SetConsoleOutputHook(console);
  sysSetExitHook(exitProcess);
  cvtest_Require(w16_RegisterModule("jnitest", kJniTestExports), "registering JNITEST");
  cvtest_Require(w16_RegisterModule("jnimangle", kJniMangleExports), "registering JNIMANGLE");
  return RUN_ALL_TESTS();
}
