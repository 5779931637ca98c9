#include "jvfuzzvm.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "basert16/prclock.h"
#include "beanvm16/jvinit.h"
#include "beanvm16/jvsys.h"
#include "win16/clock.h"
#include "win16/dosfile.h"

namespace jt {

ExecEnv *CreateFuzzVM(const char *fixtures, const char *target) {
  static ExecEnv env;
  const std::string root = std::string(CV_BINARY_DIR) + "/" + fixtures;
  w16_DriveClock(int64{1700000000} * 1000000, 0, TRUE);
  PR_Init(target, 10);
  if (!w16dos_SetRoot(root.c_str())) {
    std::fprintf(stderr, "%s fuzz: no fixture folder %s\n", target, root.c_str());
    std::abort();
  }
  static char classPath[] = "C:\\lib.zip;C:\\fix.zip";
  JavaVMInitArgs args;
  sysGetDefaultJavaVMInitArgs(&args);
  args.classpath = classPath;
  args.minHeapSize = 16 << 20;
  args.debugPort = -1;
  LoadRuntimeLibraries();
  if (InitializeJavaVM(&env, &args) != 0) {
    std::fprintf(stderr, "%s fuzz: the VM was not created\n", target);
    std::abort();
  }
  return &env;
}

}  // namespace jt
