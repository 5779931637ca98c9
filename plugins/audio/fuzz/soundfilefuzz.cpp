/*
 * soundfilefuzz.cpp: the libFuzzer entry over the AU and AIFF readers
 * (built by tools/fuzz soundfile only): arbitrary bytes opened as both
 * kinds of file and read in buffer sizes the bytes choose.
 */
#include "soundfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  snd_FuzzOne(data, size);
  return 0;
}
