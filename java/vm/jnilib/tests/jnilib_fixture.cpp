#include "jnilib_fixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "basert16/prthread.h"
#include "beanvm16/jvconsole.h"
#include "beanvm16/jvinit.h"
#include "beanvm16/jvsys.h"
#include "win16/clock.h"
#include "win16/dosfile.h"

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

void require(bool ok, const char *what) {
  if (ok) return;
  std::fprintf(stderr, "JNI library tests: %s failed\n", what);
  std::exit(2);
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
  w16_DriveClock(int64{1700000000} * 1000000, 0, TRUE);
  PR_Init("main", 10);
  require(w16dos_SetRoot(kFixtures.c_str()), "the fixture folder");
  JavaVMInitArgs args;
  sysGetDefaultJavaVMInitArgs(&args);
  args.classpath = g_classPath;
  args.minHeapSize = 16 << 20;
  args.debugPort = -1;
  args.vfprintf = console;
  args.exit = exitProcess;
  LoadRuntimeLibraries();
  require(InitializeJavaVM(&g_env, &args) == 0, "InitializeJavaVM");
  // Creation itself keeps neither hook: the host installs them.
  SetConsoleOutputHook(args.vfprintf);
  sysSetExitHook(args.exit);
  require(w16_RegisterModule("jnitest", kJniTestExports), "registering JNITEST");
  require(w16_RegisterModule("jnimangle", kJniMangleExports), "registering JNIMANGLE");
  return RUN_ALL_TESTS();
}
