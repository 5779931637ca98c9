/*
 * vpjpegerr.h: the error manager the player hands the JPEG decoder.
 *
 * The decoder reports nothing through the player: the manager prints no
 * message and counts no warning, and a fatal error leaves the decoder by a
 * jump back to the recovery point the caller set, never by returning into
 * it (libjpeg cannot go on after one).
 */
#ifndef VECPLAY_VPJPEGERR_H
#define VECPLAY_VPJPEGERR_H

#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

namespace vp {

// A libjpeg error manager that says nothing and, on a fatal error, jumps
// to recovery.  The decoding that uses it sets recovery with setjmp before
// calling into libjpeg; after the jump it must only abort or destroy the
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
