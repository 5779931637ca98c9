/*
 * serialfuzz.cpp: the libFuzzer entry over ObjectInputStream (built by
 * tools/fuzz serial only), in a VM made on the java.io tests' archives
 * (our library and iot/SerialFuzz).
 */
#include "jvfuzzvm.h"
#include "serialfuzz.h"

namespace {

ExecEnv *g_env = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  g_env = jt::CreateFuzzVM("java/iofix", "serial");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  serial_FuzzOne(g_env, data, size);
  return 0;
}
