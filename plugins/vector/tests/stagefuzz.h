/*
 * stagefuzz.h: the stage fuzz target's run, which the tests replay.
 *
 * stage_FuzzOne reads a flag byte (bits 0-2 the surface format: 1, 4 or 8
 * bits, 5-5-5, 5-6-5, 24 or 32 bits; bit 3 anti-aliasing; bit 4 loading in
 * pieces of 7 bytes), then takes the rest as a movie: loads it, shows it
 * at 48 x 32, draws frame 0, plays frame by frame drawing each (at most 40
 * frames), rewinds to frame 0 and jumps to the middle, drawing after each.
 * It answers a hash of the pictures drawn.
 */
#ifndef VECPLAY_TESTS_STAGEFUZZ_H
#define VECPLAY_TESTS_STAGEFUZZ_H

#include <cstddef>
#include <cstdint>

uint32_t stage_FuzzOne(const uint8_t *data, size_t size);

#endif
