/*
 * serialfuzz.cpp: the libFuzzer entry over ObjectInputStream (built by
 * tools/fuzz serial only).  The VM is created once, as a host creates it,
 * on the java.io tests' archives (our library and iot/SerialFuzz).
 */
#include <cstdio>
#include <cstdlib>
#include <string>

#include "basert16/prclock.h"
#include "beanvm16/jvinit.h"
#include "beanvm16/jvsys.h"
#include "serialfuzz.h"
#include "win16/clock.h"
#include "win16/dosfile.h"

namespace {

ExecEnv g_env;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  static const std::string root = std::string(CV_BINARY_DIR) + "/java/iofix";
  w16_DriveClock(int64{1700000000} * 1000000, 0, TRUE);
  PR_Init("serialfuzz", 10);
  if (!w16dos_SetRoot(root.c_str())) {
    std::fprintf(stderr, "serial fuzz: no fixture folder %s\n", root.c_str());
    std::abort();
  }
  static char classPath[] = "C:\\lib.zip;C:\\fix.zip";
  JavaVMInitArgs args;
  sysGetDefaultJavaVMInitArgs(&args);
  args.classpath = classPath;
  args.minHeapSize = 16 << 20;
  args.debugPort = -1;
  LoadRuntimeLibraries();
  if (InitializeJavaVM(&g_env, &args) != 0) {
    std::fprintf(stderr, "serial fuzz: the VM was not created\n");
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  serial_FuzzOne(&g_env, data, size);
  return 0;
}
