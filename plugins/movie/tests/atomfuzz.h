/*
 * atomfuzz.h: the atom scanner's fuzz run, which the tests replay.
 *
 * atom_FuzzOne reads its input as block sizes and bytes: the first byte
 * says how many sizes follow (at most 16, each one byte, 0 meaning 1), the
 * rest is the stream, fed to an AtomScanner in blocks of those sizes in
 * turn.  The block that completes the movie header must be the one holding
 * the last byte of the first top-level "moov" atom as a model finds it
 * reading the whole stream at once, and none when the model finds no whole
 * movie atom; it answers false when they disagree.
 */
#ifndef ATOMFUZZ_H
#define ATOMFUZZ_H

#include <cstddef>
#include <cstdint>

bool atom_FuzzOne(const uint8_t *data, size_t size);

#endif
