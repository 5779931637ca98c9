/*
 * atomfuzz.cpp: the libFuzzer entry over the stream file's atom scanner
 * (built by tools/fuzz atoms only): blocks of arbitrary bytes and sizes,
 * checked against a model.
 */
#include "atomfuzz.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (!atom_FuzzOne(data, size)) std::abort();
  return 0;
}
