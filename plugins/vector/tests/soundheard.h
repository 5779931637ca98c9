/*
 * soundheard.h: the 16-bit samples the first wave output device played,
 * read from its recording for the sound tests.
 */
#ifndef VECPLAY_TESTS_SOUNDHEARD_H
#define VECPLAY_TESTS_SOUNDHEARD_H

#include <cstdint>
#include <cstring>
#include <vector>

#include "win16/waverec.h"

// One take's samples (every take's, one after another, for -1), gaps as
// silence.
inline std::vector<int16_t> HeardSamples(long take = -1) {
  std::vector<int16_t> out;
  W16WaveTake t{};
  for (DWORD k = take < 0 ? 0 : static_cast<DWORD>(take); w16_WaveTake(0, k, &t); ++k) {
    for (DWORD i = 0; i < t.pieces; ++i) {
      W16WavePiece p{};
      w16_WavePiece(0, k, i, &p);
      size_t at = out.size();
      out.resize(at + p.bytes / 2);
      if (p.data != nullptr) std::memcpy(&out[at], p.data, p.bytes / 2 * 2);
    }
    if (take >= 0) break;
  }
  return out;
}

#endif
