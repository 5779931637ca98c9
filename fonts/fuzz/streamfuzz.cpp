/*
 * streamfuzz.cpp: the libFuzzer entry over the font stream (built by
 * tools/fuzz fontstream only): arbitrary chunk sequences fed to a stream
 * and completed, the font measured and drawn when one opens.
 */
#include "streamfuzz.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (gl_FuzzStream(data, size).leftovers != 0) std::abort();  // a temporary file outlived its stream
  return 0;
}
