/*
 * streamfuzz.h: the font stream's fuzz run, which the fuzz target and the
 * tests share.
 *
 * gl_FuzzStream reads its input as a flag byte and chunks (a 16-bit
 * little-endian length, then that many bytes; a length past the input takes
 * what is left).  It feeds each chunk to a new font stream of a producer
 * without a broker, asking ISWRITEREADY before each, then with flag bit 0
 * 70,000 zero bytes more (so that a kept font moves to a temporary file),
 * and completes the stream.  A font that opens gets a renderable font at
 * 12 points and 96 dots per inch on a small memory context, which measures
 * and draws a short text.  Everything is released; the stream's temporary
 * file must be gone.
 */
#ifndef GLYPHR16_TESTS_STREAMFUZZ_H
#define GLYPHR16_TESTS_STREAMFUZZ_H

#include <cstddef>
#include <cstdint>

struct StreamFuzzRun {
  int chunks;       // chunks written
  bool opened;      // COMPLETE gave a font
  bool spilled;     // the stream moved its bytes to a file
  int32_t width;    // the measured text's width
  int leftovers;    // temporary files left behind (must be 0)
};

StreamFuzzRun gl_FuzzStream(const uint8_t *data, size_t size);

#endif
