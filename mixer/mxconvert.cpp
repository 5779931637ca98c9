// mxconvert.cpp: the conversion routines, made from mxroutine.tbl, and the
// routine table that picks one per source format and output level.
#include "mxconvert.h"

#include <cstdint>
#include <cstring>

namespace mx {
namespace {

// X4 and X2 interpolate four or two output frames from each source frame, X1 keeps the rate, and
// HALF joins two frames into one.
enum Rate { X4, X2, X1, HALF };
enum Rule { SAME, DUP, AVG };
// UP and DOWN store unsigned bytes, rounded or floored; WORD and WORDBIT store 16-bit samples. The
// enumerator WORD hides the Windows type in this namespace, so the code here spells out int16_t.
enum Output { UP, DOWN, WORD, WORDBIT };

// One row of mxroutine.tbl.
struct Shape {
  int bits, stride;
  Rate rate;
  Rule rule;
  Output output;
};

constexpr Shape kShapes[kRoutineCount] = {
#define MX_ROUTINE(n, bits, stride, rate, rule, output) {bits, stride, rate, rule, output},
#include "mxroutine.tbl"
#undef MX_ROUTINE
};

// Rows numbered in order, so that the table index is the routine's number.
constexpr bool numberedInOrder() {
  int i = 0;
#define MX_ROUTINE(n, ...) \
  if (n != i++) return false;
#include "mxroutine.tbl"
#undef MX_ROUTINE
  return i == kRoutineCount;
}
static_assert(numberedInOrder(), "mxroutine.tbl: rows 0 to 31 in order");

// Floor division by 2 and 256 of signed values (arithmetic shifts).
constexpr int32_t half(int32_t v) { return v >> 1; }

// Index i counts samples, not frames or bytes. The result is at most about half of full scale (a
// 16-bit 32767 at gain 32767 gives 16383), so callers double one value or add two.
template <int Bits>
inline int32_t scaled(const BYTE *src, DWORD i, DWORD gain) {
  if constexpr (Bits == 8) {
    return (static_cast<int32_t>(src[i]) - 128) * static_cast<int32_t>(gain >> 8);
  } else {
    int16_t s;
    std::memcpy(&s, src + 2 * i, 2);
    return (static_cast<int32_t>(s) * static_cast<int32_t>(gain)) >> 16;
  }
}

constexpr int32_t clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// Stores (or adds) one output value y into dst, answering the next place.
template <Output O, bool Add>
inline BYTE *emit(BYTE *dst, int32_t y) {
  if constexpr (O == UP || O == DOWN) {
    int32_t v = (O == UP ? y + 128 : y) >> 8;
    // Bytes are centred on 128, so the sum is made of distances from it: 228 stands for 100, and
    // 50 more gives 150, which is held at 127 and stored as 255.
    if constexpr (Add) v += static_cast<int32_t>(*dst) - 128;
    *dst = static_cast<BYTE>(clamp(v, -128, 127) + 128);
    return dst + 1;
  } else {
    int32_t w = y;
    // Rounds to a multiple of 256, then puts bit 7 of y in the lowest bit: 200 gives 256 + 1 =
    // 257, and 100 gives 0.
    if constexpr (O == WORDBIT) w = ((y + 128) >> 8) * 256 + ((y >> 7) & 1);
    if constexpr (Add) {
      int16_t old;
      std::memcpy(&old, dst, 2);
      w += old;
    }
    int16_t out = static_cast<int16_t>(clamp(w, -32768, 32767));
    std::memcpy(dst, &out, 2);
    return dst + 2;
  }
}

template <int Routine, bool Add>
BYTE *convert(const BYTE *src, BYTE *dst, DWORD samples, DWORD gain, bool end) {
  constexpr Shape s = kShapes[Routine];
  constexpr int copies = s.rule == DUP ? 2 : 1;
  auto put = [&](int32_t y) {
    for (int k = 0; k < copies; ++k) dst = emit<s.output, Add>(dst, y);
  };
  auto in = [&](DWORD i) { return scaled<s.bits>(src, i, gain); };
  const DWORD frames = samples / s.stride;
  if constexpr (s.rate == X1) {
    for (DWORD i = 0; i < frames * s.stride; ++i) put(2 * in(i));
  } else if constexpr (s.rate == HALF) {
    // An odd last frame has no partner and makes no output: five frames give two.
    for (DWORD f = 0; f + 1 < frames; f += 2) {
      if constexpr (s.rule == AVG) {
        // Four half-scale values, each halved, add up to twice their mean: 100, 200, 300 and 400
        // give 500.
        put(half(in(2 * f)) + half(in(2 * f + 1)) + half(in(2 * f + 2)) + half(in(2 * f + 3)));
      } else {
        for (int c = 0; c < s.stride; ++c) put(in(f * s.stride + c) + in((f + 1) * s.stride + c));
      }
    }
  } else {
    constexpr int steps = s.rate == X2 ? 2 : 4;
    constexpr int lanes = s.rule == SAME ? s.stride : 1;
    auto value = [&](DWORD f, int c) {
      if constexpr (s.rule == AVG) return half(in(2 * f) + in(2 * f + 1));
      else return in(f * s.stride + c);
    };
    for (DWORD f = 0; f < frames; ++f) {
      // Without `end` the frame after the last is read, so it must be in memory; it carries the
      // interpolation on into the next piece.
      const bool last = end && f + 1 == frames;
      int32_t x0[2], x1[2];
      for (int c = 0; c < lanes; ++c) {
        x0[c] = value(f, c);
        x1[c] = last ? x0[c] : value(f + 1, c);
      }
      for (int k = 0; k < steps; ++k)
        for (int c = 0; c < lanes; ++c) {
          // With x0 = 100 and x1 = 200, X2 makes 200, 300 and X4 makes 200, 250, 300, 350; the
          // next frame starts at 400.
          if constexpr (steps == 2) put(k == 0 ? 2 * x0[c] : x0[c] + x1[c]);
          else put(2 * x0[c] + k * half(x1[c] - x0[c]));
        }
    }
  }
  return dst;
}

// Output samples a routine makes from four source samples.
constexpr int madeOfFour(const Shape &s) {
  int n = s.rate == X4 ? 16 : s.rate == X2 ? 8 : s.rate == X1 ? 4 : 2;
  return s.rule == DUP ? n * 2 : s.rule == AVG ? n / 2 : n;
}

// Whether routine `n` converts a sound of `bytes` per sample, rate class
// `r` and `c` channels into level `level` (22050 8-bit mono, 22050 8-bit
// stereo, 44100 16-bit stereo).
constexpr bool serves(int n, int bytes, int r, int c, int level) {
  const Shape &s = kShapes[n];
  const int outChannels = level == 0 ? 1 : 2;
  const int levelRate = level == 2 ? 2 : 1;
  // Mono at 11025 into level 2 needs 4 * 2 = 8 samples for the channels, doubled twice for the
  // rate: 32, as an X4 row with DUP makes.
  int made = 4 * outChannels / c;
  for (int d = r; d < levelRate; ++d) made *= 2;
  for (int d = levelRate; d < r; ++d) made /= 2;
  const bool wordOut = s.output == WORD || s.output == WORDBIT;
  // Interpolating and stride-2 rows must match the source's channels. Other stride-1 rows may also
  // take stereo: HALF then adds left to right.
  const bool keepsFrames = s.rate == X2 || s.rate == X4 || s.stride == 2;
  return s.bits == 8 * bytes && wordOut == (level == 2) && madeOfFour(s) == made &&
         (!keepsFrames || s.stride == c);
}

}  // namespace

const Routine kWriteRoutines[kRoutineCount] = {
#define MX_ROUTINE(n, ...) convert<n, false>,
#include "mxroutine.tbl"
#undef MX_ROUTINE
};

const Routine kAddRoutines[kRoutineCount] = {
#define MX_ROUTINE(n, ...) convert<n, true>,
#include "mxroutine.tbl"
#undef MX_ROUTINE
};

namespace {
constexpr bool tableServesEveryFormat() {
  for (int b = 1; b <= 2; ++b)
    for (int r = 0; r <= 2; ++r)
      for (int c = 1; c <= 2; ++c)
        for (int level = 0; level <= 2; ++level)
          if (!serves(kRoutineTable[routineEntry(b, r, c, level)], b, r, c, level)) return false;
  return true;
}
static_assert(tableServesEveryFormat(), "each routine table entry converts its format into its level");
}  // namespace

}  // namespace mx
