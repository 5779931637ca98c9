/*
 * stagefuzz.cpp: the libFuzzer entry over the movie on the stage (built by
 * tools/fuzz stage only): arbitrary bytes loaded as a movie, played frame
 * by frame, rewound and jumped, each frame drawn by the display list.
 */
#include "stagefuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  stage_FuzzOne(data, size);
  return 0;
}
