/*
 * rasterfuzz.h: the rasterizer fuzz target's run, which the tests replay.
 *
 * raster_FuzzOne reads a pass from arbitrary bytes: a flag byte (surface
 * format, anti-aliasing, store mode, whether the surface is read and a
 * background painted), a dirty rectangle, then records of 14 bytes, each
 * an edge (straight or curved, any rule, fills and clip layers chosen from
 * a small set), a new shape with a clip chain, or a stroke segment of a
 * width; it renders the pass and answers a sum of the pixels.
 */
#ifndef VECPLAY_TESTS_RASTERFUZZ_H
#define VECPLAY_TESTS_RASTERFUZZ_H

#include <cstddef>
#include <cstdint>

uint32_t raster_FuzzOne(const uint8_t *data, size_t size);

#endif
