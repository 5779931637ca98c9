/*
 * inflatefuzz.cpp: the libFuzzer entry over Inflater.inflate (built by
 * tools/fuzz inflate only), in a VM made on the creation tests' archives
 * (our library and rc/InflateFuzz).
 */
#include "inflatefuzz.h"
#include "jvfuzzvm.h"

namespace {

ExecEnv *g_env = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  g_env = jt::CreateFuzzVM("java/createfix", "inflate");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  inflate_FuzzOne(g_env, data, size);
  return 0;
}
