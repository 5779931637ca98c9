/*
 * zrvfuzz.h: the tag walk of the ZRV fuzz target, which the tests replay.
 *
 * zrv_FuzzOne reads arbitrary bytes as a movie: the file and movie headers
 * when the bytes begin with "VRZ" (else the bytes are a bare tag stream),
 * then every tag NextTag finds, each body walked with the record readers
 * its code calls for (sprites' own tag streams within them, to a depth of
 * 4).  The bytes are copied to a block of exactly their size, so any read
 * past them is the address checker's error.
 */
#ifndef VECPLAY_TESTS_ZRVFUZZ_H
#define VECPLAY_TESTS_ZRVFUZZ_H

#include <cstddef>
#include <cstdint>

// What a walk read.
struct ZrvWalk {
  bool movieHeader;  // the input began with a file and movie header
  int tags;          // tag headers read, sprites' own included
  int records;       // compound records read
  long end;          // where the walk stopped: after the last whole tag
};

ZrvWalk zrv_FuzzOne(const uint8_t *data, size_t size);

#endif
