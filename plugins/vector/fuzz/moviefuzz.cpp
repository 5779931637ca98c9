/*
 * moviefuzz.cpp: the libFuzzer entry over the movie loader and the
 * timelines (built by tools/fuzz movie only): arbitrary bytes loaded in
 * arbitrary pieces, played, sought and scanned.
 */
#include "moviefuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  movie_FuzzOne(data, size);
  return 0;
}
