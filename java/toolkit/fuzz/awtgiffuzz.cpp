/*
 * awtgiffuzz.cpp: the libFuzzer entry over the GIF decoder's LZW native
 * (built by tools/fuzz gif only), in a VM made on the toolkit tests'
 * archives (our library and tk/GifRecorder).
 */
#include "giffuzz.h"
#include "jvfuzzvm.h"  // layers: the VM every fuzz target of Java code runs in

namespace {

ExecEnv *g_env = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  g_env = jt::CreateFuzzVM("java/toolkitfix", "gif");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  gif_FuzzOne(g_env, data, size);
  return 0;
}
