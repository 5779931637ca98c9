/*
 * soundfuzz.cpp: the libFuzzer entry over the sound mix (built by
 * tools/fuzz sound only): random device formats, sound formats, SOUNDINFO
 * records and data lengths.
 */
#include "soundfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  sound_FuzzOne(data, size);
  return 0;
}
