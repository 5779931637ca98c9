/*
 * vpmem.h: the player's heap, its clock and the JPEG decoder's error manager.
 *
 * The player's general heap is the stand-in's global heap: every MemAlloc
 * block is a fixed global block (as the far heap of the C library grew by
 * global blocks), so a test that caps the global heap makes the player's
 * allocations fail together.  Failures are silent: a null block leaves the
 * work that wanted it undone.
 *
 * The JPEG decoder reports nothing through the player: its error manager
 * prints no message, and a fatal error leaves the decoder by a jump back to
 * the recovery point the caller set, never by returning into it.
 */
#ifndef VECPLAY_VPMEM_H
#define VECPLAY_VPMEM_H

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

namespace vp {

// A block of size bytes, not cleared, or null when the heap refuses it (a
// size of 0 included).
void *MemAlloc(uint32_t size);
// Frees a block of MemAlloc; null is ignored.
void MemFree(void *block);

// The tick count in milliseconds, kept to 31 bits so that differences of
// two readings stay positive across the wrap.
uint32_t MillisecondClock();

// A libjpeg error manager that says nothing and, on a fatal error, jumps
// to recovery.  The decoding that uses it sets recovery with setjmp before
// calling into libjpeg; after the jump it must only destroy the
// decompression object.  No object with a destructor may live in the
// frames between the setjmp and the libjpeg call.
struct JpegErrorManager {
  jpeg_error_mgr manager;  // first: libjpeg's err pointer is this record's address
  std::jmp_buf recovery;
};

// Sets the manager's handlers (error exit, emit, output, format and reset
// message) and clears its message code, trace level, warning count and
// message tables; returns the libjpeg record to store in a decompression
// object's err.
jpeg_error_mgr *JpegSilentErrors(JpegErrorManager &errors);

}  // namespace vp

#endif
