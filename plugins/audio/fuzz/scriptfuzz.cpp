/*
 * scriptfuzz.cpp: the libFuzzer entry over the SoundScript recogniser and
 * the MCI stand-in's RIFF reader (built by tools/fuzz soundscript only).
 */
#include "scriptfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  snd_FuzzScript(data, size);
  return 0;
}
