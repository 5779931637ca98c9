/*
 * jpegfuzz.cpp: the libFuzzer entry over JPEGImageDecoder.readImage (built
 * by tools/fuzz jpeg only), in a VM made once on build/java/jpegfix's
 * archives.
 */
#include "jpegfuzz.h"

namespace {

ExecEnv g_env;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  jpeg_CreateVM(&g_env, "jpeg fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  jpeg_FuzzOne(&g_env, data, size);
  return 0;
}
