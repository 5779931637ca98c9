/*
 * Runs the io test program: main() builds the runtime, the root folder and the VM in that order,
 * then hands over to the tests. The creation result is stored rather than acted on, so tests run
 * even after a failed start and have to check CreationResult() themselves. Run() goes through the
 * one shared g_env and turns either outcome of a static Java method into text. Console output
 * gathers in g_console across tests until ClearConsole().
 */
#include "io_fixture.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "basert16/prclock.h"
#include "basert16/prhost.h"
#include "beanvm16/jvconsole.h"
#include "beanvm16/jvexcept.h"
#include "beanvm16/jvinit.h"
#include "interp/jvinterp.h"
#include "beanvm16/jvsys.h"
#include "beanvm16/jvcallin.h"
#include "cvtest/startvm.h"
#include "cvtest/main.h"

namespace iot {
namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(CV_BINARY_DIR) / "java" / "iofix";
char g_classPath[] = "C:\\lib.zip;C:\\fix.zip";
ExecEnv g_env;
// Starts non-zero so that CreationResult() cannot read as success before cvtest_CreateVM has
// answered; the tests take 0 as success.
int16 g_result = 1;
std::string g_root;
// Indexed directly by handle, so slot 0 stays empty and a handle above 2 is out of range.
std::string g_console[3];

void captureConsole(int32 handle, const char *bytes, int32 count) {
  if (handle == 1 || handle == 2) g_console[handle].append(bytes, static_cast<size_t>(count));
}

int32 dropConsole(FILE *, const char *, va_list) { return 0; }

}  // namespace

ExecEnv *Env() { return &g_env; }
int16 CreationResult() { return g_result; }
const std::string &Root() { return g_root; }
std::string Console(int32 handle) { return g_console[handle]; }
void ClearConsole() { g_console[1].clear(), g_console[2].clear(); }

std::string Run(const char *className, const char *method) {
  const std::string name = std::string("iot/") + className;
  ClassHandle *cb = jt::SystemClass(name.c_str());
  if (cb == nullptr) return "no class " + name;
  return jt::ResultOrThrown(
      &g_env, reinterpret_cast<JHandle *>(execute_java_static_method(&g_env, cb, method, "()Ljava/lang/String;")));
}

}  // namespace iot

using namespace iot;

// The VM is created here, below every test frame, so that the collector's
// stack scan covers the objects the tests hold.
int main(int argc, char **argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // This path returns before any root folder or VM exists, so it has nothing to remove.
  if (cvtest_EachCaseAlone()) return cvtest_RunEachCaseAlone(argv[0]);
  cvtest_StartRuntime("java.io tests");
  g_root = cvtest_RootWithArchives(kFixtures.string(), "cvio");
  SetConsoleOutputHook(dropConsole);
  sysSetJavaConsoleWriter(captureConsole);
  // Both console hooks are already in place here, so text written while the VM starts goes through
  // them too.
  g_result = cvtest_CreateVM(&g_env, g_classPath);
  const int status = RUN_ALL_TESTS();
  std::error_code error;
  fs::remove_all(g_root, error);
  return status;
}
