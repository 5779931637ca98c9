/*
 * soundfuzz.h: one fuzz input opened as an AU and as an AIFF file and read
 * through in buffer sizes the input chooses, shared by the libFuzzer
 * target and the test that replays its corpus.
 */
#ifndef SNDPLAY_TESTS_SOUNDFUZZ_H
#define SNDPLAY_TESTS_SOUNDFUZZ_H

#include <cstddef>
#include <cstdint>

// What the readers made of an input.
struct SoundFuzzResult {
  bool au = false;     // the AU reader loaded it
  bool aiff = false;   // the AIFF reader loaded it
  uint64_t bytes = 0;  // output bytes delivered, all reads together
};

// Writes the input as a file below a folder of its own (made once per
// process) and reads it; every reader checks that what it delivered stays
// within its buffers and its data.
SoundFuzzResult snd_FuzzOne(const uint8_t *data, size_t size);

#endif
