/*
 * shapefuzz.h: the shape fuzz target's run, which the tests replay.
 *
 * shape_FuzzOne reads a flag byte (surface format, anti-aliasing, what
 * the bytes are: a shape with RGB or RGBA styles, a morph, a glyph, a
 * mask), a matrix byte (scale and offset), a ratio byte, then the shape's
 * bytes from its styles on; bitmap ids 1 and 2 name small images of two
 * formats.  It builds the geometry into a 48 x 32 surface, renders it and
 * answers a sum of the pixels.
 */
#ifndef VECPLAY_TESTS_SHAPEFUZZ_H
#define VECPLAY_TESTS_SHAPEFUZZ_H

#include <cstddef>
#include <cstdint>

uint32_t shape_FuzzOne(const uint8_t *data, size_t size);

#endif
