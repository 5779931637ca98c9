/*
 * mcfuzz.h: the download cache's fuzz run, which the tests replay.
 *
 * mc_FuzzOne reads its input as a cache of small blocks (the first two
 * bytes: block size and block limit) and a program of opens (writers and
 * readers on two names), closes, writes, seeks and reads, carried out on a
 * CacheRegistry and on a model of the files and the cached sizes at once.
 * Every result code, byte count and byte read must agree with the model,
 * the blocks may never exceed the limit, and every block must be back once
 * all is closed; it answers false at the first disagreement.
 */
#ifndef MCFUZZ_H
#define MCFUZZ_H

#include <cstddef>
#include <cstdint>

bool mc_FuzzOne(const uint8_t *data, size_t size);

#endif
