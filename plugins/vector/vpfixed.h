/*
 * vpfixed.h: the player's fixed-point numbers and their trigonometry.
 *
 * The player's geometry is integer only: 32-bit two's-complement numbers,
 * 16.16 (0x10000 = 1.0) unless a function takes its own count of fraction
 * bits; angles are degrees in the same form (90 degrees = 0x5A0000).  Three
 * primitives (FixedMul, FixedDiv, FixedShift) round and saturate exactly as
 * stated beside them, and everything else is written on them: drawing, hit
 * testing and stroking thresholds follow from these roundings bit for bit.
 *
 * Invariants: plain sums and differences wrap in 32 bits (the Wrap helpers
 * form them in unsigned arithmetic, so the wrap is defined); shift counts
 * are taken modulo 32, as the 386's shifts take them; the magnitude of
 * -2^31 is 2^31 - 1 wherever a magnitude is formed.
 */
#ifndef VECPLAY_VPFIXED_H
#define VECPLAY_VPFIXED_H

#include <cstdint>

namespace vp {

// A 16.16 number unless said otherwise.
using Fixed = int32_t;

constexpr Fixed kFixedOne = 0x10000;
constexpr Fixed kFixedHalf = 0x8000;
constexpr int32_t kFixedMax = INT32_MAX;  // what positive saturation gives
constexpr int32_t kFixedMin = INT32_MIN;  // what negative saturation gives

// Degrees as 16.16 angles.
constexpr Fixed Degrees(int whole) { return static_cast<Fixed>(static_cast<uint32_t>(whole) << 16); }

// 32-bit wrapping arithmetic.
constexpr int32_t WrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
constexpr int32_t WrapSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
constexpr int32_t WrapNeg(int32_t a) { return static_cast<int32_t>(0u - static_cast<uint32_t>(a)); }
constexpr int32_t WrapMul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
// a shifted left by n modulo 32, the bits above bit 31 dropped.
constexpr int32_t WrapShl(int32_t a, int n) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) << (n & 31));
}

// |a|, with -2^31 taken as 2^31 - 1.
constexpr int32_t Magnitude(int32_t a) { return a >= 0 ? a : (a == INT32_MIN ? INT32_MAX : -a); }

// The 64-bit product a*b shifted right arithmetically by n (modulo 32) and
// rounded by adding the last bit shifted out (ties towards +infinity); a
// result beyond 32 signed bits saturates to kFixedMax when a*b >= 0, else
// to kFixedMin.  For n = 0 the low 32 bits of the product, unsaturated.
int32_t FixedMul(int32_t a, int32_t b, int n = 16);

// (a << n) / b (n modulo 32) on magnitudes, rounded half away from zero,
// with the sign of a*b (a = 0 counts as positive).  b = 0 gives kFixedMax
// for a >= 0 and kFixedMin for a < 0.  When |a| div |b| reaches 2^(31-n),
// or the rounded quotient 2^31, the result saturates: kFixedMax when a and
// b have the same sign, kFixedMin otherwise.
int32_t FixedDiv(int32_t a, int32_t b, int n = 16);

// n > 0: a shifted right arithmetically by n, plus the last bit shifted
// out.  n < 0: a shifted left by -n, saturating (kFixedMax for a >= 0,
// kFixedMin below) when the value does not fit 32 signed bits.  n = 0: a.
// Counts are taken modulo 32.
int32_t FixedShift(int32_t a, int n);

// k > 0: (a + 2^(k-1)) shifted right arithmetically by k (the sum wraps);
// k <= 0: a shifted left by -k.
int32_t ShiftRound(int32_t a, int k);

// k >= 0: a shifted left by k; k < 0: a shifted right arithmetically by
// -k, without rounding.
int32_t ShiftPlain(int32_t a, int k);

// Trigonometry in degrees: the angle has fin fraction bits, the result fout
// (the player uses 16 for both).  For the sines fin runs from 2 to 20 (a
// full turn must fit) and fout up to 30; for the arctangents fin up to 25
// and fout up to 23 (180 degrees must fit).

// The sine of a in [0, 90] degrees, by linear interpolation in SineTable;
// with 16 fraction bits out, within one unit of the true sine.
int32_t SinQuarter(int32_t a, int fin = 16, int fout = 16);
// Sine and cosine of any angle.
int32_t FixedSin(int32_t a, int fin = 16, int fout = 16);
int32_t FixedCos(int32_t a, int fin = 16, int fout = 16);
// The arctangent in degrees of v in [0, 1], by the Newton form over
// AtanNodes; within 0.001 degrees of the true arctangent, as are the two
// below while the quotient y / x does not saturate.
int32_t AtanUnit(int32_t v, int fin = 16, int fout = 16);
// The arctangent in degrees of any v.
int32_t FixedAtan(int32_t v, int fin = 16, int fout = 16);
// The angle of the vector (x, y) in degrees, in (-180, 180]; (0, 0) gives 90.
int32_t FixedAtan2(int32_t y, int32_t x, int fin = 16, int fout = 16);

// The built-in tables (vpfixtab.cpp, written by gen/vpfixgen.py).
// Entry i = floor(sin(i/4 degrees) * 2^31) for i = 0..511 (entry 360 is
// 2^31, read unsigned), then one 0; only entries 0..361 are reached.
constexpr int kSineTableSize = 513;
extern const uint32_t SineTable[kSineTableSize];
// Entry i = round(sqrt(1 + (i/64)^2) * 2^20) for i = 0..64; entry 65
// repeats entry 64, so that interpolation at the end needs no test.
constexpr int kLengthTableSize = 66;
extern const uint32_t LengthTable[kLengthTableSize];
// The arctangent's nodes X0..X10 (0, 0.0001, 0.0005, 0.001, 0.01, 0.1, 0.3,
// 0.5, 0.7, 0.9, 1.0 truncated to 7.25) and its Newton coefficients C0..C10
// in 7.25 degrees, as stored.
constexpr int kAtanTerms = 11;
extern const int32_t AtanNodes[kAtanTerms];
extern const int32_t AtanCoefficients[kAtanTerms];

}  // namespace vp

#endif
