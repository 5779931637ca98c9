/*
 * playerfuzz.cpp: the libFuzzer entry over the player (built by tools/fuzz
 * player only): arbitrary action lists, target paths and button records
 * over a small movie, under random mouse calls and ticks.
 */
#include "playerfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  player_FuzzOne(data, size);
  return 0;
}
