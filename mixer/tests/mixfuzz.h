/*
 * mixfuzz.h: one fuzz input run through the mixer's exports: sounds of
 * random descriptions over the input's own bytes, queued on random
 * channels with random volumes and options, played on the driven clock.
 * Shared by the libFuzzer target and the corpus replay.
 */
#ifndef CHANBLND_TESTS_MIXFUZZ_H
#define CHANBLND_TESTS_MIXFUZZ_H

#include <cstddef>
#include <cstdint>

/* Runs the input; aborts when the mixer leaves a block, a page lock, a
 * device, a timer or a window behind, or made a forbidden call at
 * interrupt time.  Answers the number of sounds it played (queued). */
int mix_FuzzOne(const uint8_t *data, size_t size);

#endif
