/*
 * mixfuzz.cpp: the libFuzzer entry over the mixer's exports (built by
 * tools/fuzz mix only).
 */
#include "mixfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  mix_FuzzOne(data, size);
  return 0;
}
