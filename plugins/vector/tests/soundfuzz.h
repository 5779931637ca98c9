/*
 * soundfuzz.h: one run of the sound fuzz target, shared by the libFuzzer
 * entry and the tests that replay its corpus.
 */
#ifndef VECPLAY_TESTS_SOUNDFUZZ_H
#define VECPLAY_TESTS_SOUNDFUZZ_H

#include <cstddef>
#include <cstdint>

// The input: a byte of device formats, then up to five sounds, each a
// format byte, a claimed sample count (4 bytes), a data length (2 bytes), a
// SOUNDINFO length (1 byte), the SOUNDINFO and the data.  The sounds start
// on the recording device and 40 buffers are mixed; the answer sums what
// was mixed.
int64_t sound_FuzzOne(const uint8_t *data, size_t size);

#endif
