/*
 * adpcmfuzz.cpp: the libFuzzer entry over the ADPCM decoder (built by
 * tools/fuzz adpcm only): arbitrary format bytes, counts and data.
 */
#include "moviefuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  adpcm_FuzzOne(data, size);
  return 0;
}
