/*
 * vlfuzz.cpp: the libFuzzer entry over the movie runtime (built by
 * tools/fuzz mov only): arbitrary bytes opened as a movie file
 * and played for a few virtual seconds.
 */
#include "vlfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  vl_FuzzOne(data, size);
  return 0;
}
