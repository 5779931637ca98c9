/*
 * rasterfuzz.cpp: the libFuzzer entry over the rasterizer and the stroke
 * builder (built by tools/fuzz raster only): random edges, curves, fills,
 * clipping layers and strokes in random dirty rectangles, rendered.
 */
#include "rasterfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  raster_FuzzOne(data, size);
  return 0;
}
