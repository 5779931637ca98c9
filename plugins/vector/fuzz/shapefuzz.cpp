/*
 * shapefuzz.cpp: the libFuzzer entry over the shape parser and the fill
 * kinds (built by tools/fuzz shape only): arbitrary bytes built as a
 * shape, a morph or a glyph and rendered.
 */
#include "shapefuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  shape_FuzzOne(data, size);
  return 0;
}
