/*
 * Keeps the environment and class path in static storage, and starts the runtime and sets its root
 * before creating the VM on two archives of drive C:.
 */
#include "jvfuzzvm.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "cvtest/startvm.h"

namespace jt {

ExecEnv *CreateFuzzVM(const char *fixtures, const char *target) {
  static ExecEnv env;
  const std::string root = std::string(CV_BINARY_DIR) + "/" + fixtures;
  cvtest_StartRuntime(target);
  cvtest_UseRoot(root.c_str());
  static char classPath[] = "C:\\lib.zip;C:\\fix.zip";
  if (cvtest_CreateVM(&env, classPath) != 0) {
    std::fprintf(stderr, "%s fuzz: the VM was not created\n", target);
    std::abort();
  }
  return &env;
}

}  // namespace jt
