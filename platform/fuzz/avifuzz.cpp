/*
 * avifuzz.cpp: the libFuzzer entry over AVI files (built by tools/fuzz avi
 * only): each input is opened, played and closed by the avivideo device.
 */
#include "avifuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  avi_FuzzOne(data, size);
  return 0;
}
