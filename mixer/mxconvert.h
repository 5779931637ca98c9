/*
 * mxconvert.h: the mixer's sample conversion.
 *
 * 32 conversions (mxroutine.tbl), each as a write routine, which stores
 * what it makes, and an add routine, which adds it to what is there with
 * saturation.  A routine reads `samples` source samples (a stereo sound's
 * frames count twice) and answers the destination after what it made.
 * The source is scaled by the gain of the channel's volume; interpolating
 * routines read the frame after the last one as the next value, unless
 * `end` says the sound ends there (the last value is then repeated).
 * Integer arithmetic only, no state: routines run at interrupt time.
 */
#ifndef CHANBLND_MXCONVERT_H
#define CHANBLND_MXCONVERT_H

#include "win16/win16.h"

namespace mx {

using Routine = BYTE *(*)(const BYTE *src, BYTE *dst, DWORD samples, DWORD gain, bool end);

constexpr int kRoutineCount = 32;
constexpr int kRoutineTableSize = 36;

extern const Routine kWriteRoutines[kRoutineCount];
extern const Routine kAddRoutines[kRoutineCount];

// The routine for a sound of `bytes` per sample (1, 2), rate class (0, 1,
// 2), `channels` (1, 2) mixed into `level` (0, 1, 2): the index of its
// entry in the routine table.
constexpr UINT routineEntry(UINT bytes, UINT rateClass, UINT channels, UINT level) {
  return (bytes - 1) * 18 + rateClass * 6 + (channels - 1) * 3 + level;
}
inline constexpr BYTE kRoutineTable[kRoutineTableSize] = {
    0, 12, 22, 2, 24, 25, 4, 16, 13, 8, 4, 26, 8, 20, 17, 10, 27, 5,
    1, 14, 23, 3, 28, 29, 6, 18, 15, 9, 6, 30, 9, 21, 19, 11, 31, 7};

// The gain of a channel volume: its low word squared over 2^17 (0 to 32767).
constexpr DWORD gainOf(DWORD volume) {
  DWORD v = volume & 0xFFFF;
  return (v * v) >> 17;
}

}  // namespace mx

#endif
