/*
 * mcfuzz.cpp: the libFuzzer entry over the download cache (built by
 * tools/fuzz cache only): a program of cache calls checked against a model.
 */
#include "mcfuzz.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (!mc_FuzzOne(data, size)) std::abort();
  return 0;
}
