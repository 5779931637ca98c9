/*
 * bridgefuzz.cpp: the libFuzzer entry over scripts that reach Java
 * (built by tools/fuzz bridge only).
 */
#include "bridgefuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  bridge_FuzzOne(data, size);
  return 0;
}
