/*
 * scriptfuzz.h: one fuzz input given to the SoundScript recogniser (from
 * memory and as a file) and opened as a "waveaudio" element of the MCI
 * stand-in, whose RIFF reader must refuse it or play it to its end;
 * shared by the libFuzzer target and the test that replays its corpus.
 */
#ifndef SNDPLAY_TESTS_SCRIPTFUZZ_H
#define SNDPLAY_TESTS_SCRIPTFUZZ_H

#include <cstddef>
#include <cstdint>

struct ScriptFuzzResult {
  bool url = false;      // the recogniser found a URL
  bool wave = false;     // the MCI device opened the input as a WAV file
  uint32_t length = 0;   // its length in milliseconds
};

ScriptFuzzResult snd_FuzzScript(const uint8_t *data, size_t size);

#endif
