// jvlong.cpp: 64-bit long arithmetic and the floating-point helpers, all
// free of traps and undefined behaviour (unsigned arithmetic wraps; every
// conversion is range-checked first).
#include "jvlong.h"

#include <math.h>
#include <string.h>

#include "basert16/prlong.h"

namespace {

// Signed overflow is undefined in C++, so arithmetic runs on the unsigned image of a long and is
// turned back afterwards.
uint64 bits(int64 v) { return static_cast<uint64>(v); }
int64 value(uint64 v) { return static_cast<int64>(v); }
// The most negative long has no positive counterpart, but its magnitude 2^63 fits a uint64, hence
// the unsigned negation.
uint64 magnitude(int64 v) { return v < 0 ? 0 - bits(v) : bits(v); }

constexpr double kTwo63 = 9223372036854775808.0;
constexpr double kTwo31 = 2147483648.0;

uint64 doubleBits(double x) {
  uint64 b;
  memcpy(&b, &x, 8);
  return b;
}

}  // namespace

int64 int2ll(int32 v) { return v; }
int64 uint2ll(uint32 v) { return v; }
int32 ll2int(int64 v) { return static_cast<int32>(static_cast<uint32>(bits(v))); }

int64 double2ll(double v) {
  // NaN fails every ordered comparison and would otherwise reach the cast, which is undefined for
  // it.
  if (v != v) return 0;
  // The largest double below 2^63 is 2^63 - 1024, so whatever passes this test fits the cast.
  if (v >= kTwo63) return LL_MAXINT;
  if (v <= -kTwo63) return LL_MININT;
  return static_cast<int64>(v);
}

int64 float2ll(float v) { return double2ll(v); }

int32 double2int(double v) {
  if (v != v) return 0;
  if (v >= kTwo31 - 1) return 0x7FFFFFFF;
  if (v <= -kTwo31) return static_cast<int32>(0x80000000u);
  return static_cast<int32>(v);
}

float ll2float(int64 v) { return static_cast<float>(v); }
double ll2double(int64 v) { return static_cast<double>(v); }

int64 ll_add(int64 a, int64 b) { return value(bits(a) + bits(b)); }
int64 ll_sub(int64 a, int64 b) { return value(bits(a) - bits(b)); }
int64 ll_mul(int64 a, int64 b) { return value(bits(a) * bits(b)); }
int64 ll_neg(int64 a) { return value(0 - bits(a)); }

int64 ll_div(int64 a, int64 b) {
  uint64 q;
  ll_udivmod(&q, nullptr, magnitude(a), magnitude(b));
  // Truncates toward zero: -7 / 2 divides 7 by 2 and negates the 3. For the most negative value
  // over -1 the signs agree, and the quotient 2^63 converts back to that same value.
  return (a < 0) != (b < 0) ? value(0 - q) : value(q);
}

int64 ll_rem(int64 a, int64 b) {
  uint64 r;
  ll_udivmod(nullptr, &r, magnitude(a), magnitude(b));
  // The remainder takes the dividend's sign: -7 by 2 gives -1, 7 by -2 gives 1.
  return a < 0 ? value(0 - r) : value(r);
}

int64 ll_and(int64 a, int64 b) { return a & b; }
int64 ll_or(int64 a, int64 b) { return a | b; }
int64 ll_xor(int64 a, int64 b) { return a ^ b; }
int64 ll_shl(int64 a, int32 n) { return value(bits(a) << (n & 63)); }
int64 ll_ushr(int64 a, int32 n) { return value(bits(a) >> (n & 63)); }

int64 ll_shr(int64 a, int32 n) {
  n &= 63;
  uint64 shifted = bits(a) >> n;
  // Copies the sign into the vacated top bits; a count of 0 must skip this, since shifting by 64
  // is undefined.
  if (a < 0 && n > 0) shifted |= ~uint64{0} << (64 - n);
  return value(shifted);
}

int32 sysIsNaN(double x) { return x != x; }

int32 sysIsFinite(double x) { return ((doubleBits(x) >> 52) & 0x7FF) != 0x7FF; }

double sysCopySign(double x, double y) {
  double m = fabs(x);
  return y < 0 ? -m : m;
}

double sysRint(double x) { return nearbyint(x); }

namespace {

// The cases both remainders share; true when *result is the answer.
bool specialRemainder(double x, double y, double *result) {
  // A finite divisor, zero included, is left to the library call.
  if (sysIsFinite(y)) return false;
  if (sysIsNaN(y)) *result = y;
  else if (sysIsFinite(x)) *result = x;
  else *result = NAN;  // an infinite or NaN dividend: no remainder exists
  return true;
}

}  // namespace

double sysRemainder(double x, double y) {
  double special;
  if (specialRemainder(x, y, &special)) return special;
  double r = fmod(x, y);
  if (r == 0) return sysCopySign(0, x);
  return r;
}

double sysIEEERemainder(double x, double y) {
  double special;
  if (specialRemainder(x, y, &special)) return special;
  // With the quotient rounded to nearest, 5 by 3 gives 5 - 2 * 3 = -1, where fmod gives 2.
  return remainder(x, y);
}
