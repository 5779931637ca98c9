/*
 * fkfuzz.h: the font kit's fuzz run, which the fuzz target and the tests
 * share.
 *
 * fk_FuzzOne opens arbitrary bytes through a reader in a renderer of its
 * own.  The first byte chooses: bit 0, the rest is an sfnt that goes into a
 * container with a true header (so FreeType's sfnt driver reads the bytes),
 * else the rest is read as it stands (the container's header, or
 * FreeType's PFR driver); bit 1, the reader delivers at most 7 bytes a
 * call; bits 2-4 the weight asked for, bit 5 italic, bits 6-7 the pixel
 * size.  An opened font is listed, selected, measured and drawn on a small
 * memory context, then closed; every face must be gone at the end.
 */
#ifndef FONTKIT_TESTS_FKFUZZ_H
#define FONTKIT_TESTS_FKFUZZ_H

#include <cstddef>
#include <cstdint>

struct FkFuzzRun {
  bool opened;
  int error;  // the kit's error of the open
  int width;  // the width of the measured text
};

FkFuzzRun fk_FuzzOne(const uint8_t *data, size_t size);

#endif
