/*
 * vpmem.h: the player's heap and its clock.
 *
 * The player's general heap is the stand-in's global heap: every MemAlloc
 * block is a fixed global block (as the far heap of the C library grew by
 * global blocks), so a test that caps the global heap makes the player's
 * allocations fail together.  Failures are silent: a null block leaves the
 * work that wanted it undone.
 */
#ifndef VECPLAY_VPMEM_H
#define VECPLAY_VPMEM_H

#include <cstdint>

namespace vp {

// A block of size bytes, not cleared, or null when the heap refuses it (a
// size of 0 included).
void *MemAlloc(uint32_t size);
// Frees a block of MemAlloc; null is ignored.
void MemFree(void *block);

// The multimedia time in milliseconds, kept to 31 bits so that
// differences of two readings stay positive across the wrap.
uint32_t MillisecondClock();

}  // namespace vp

#endif
