/*
 * fkfuzz.cpp: the libFuzzer entry over the font kit (built by tools/fuzz
 * fontkit only): arbitrary bytes opened through a reader, as a container's
 * sfnt or as they stand, then listed, selected, measured and drawn.
 */
#include "fkfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fk_FuzzOne(data, size);
  return 0;
}
