// vpfixed.cpp: the fixed-point primitives, sines and arctangents.
#include "vpfixed.h"

namespace vp {

namespace {

// The angle a reduced into [0, full).
int32_t reduceAngle(int32_t a, int32_t full) {
  // The remainder takes the sign of a, so -90 degrees stays -90 here and the next line turns it
  // into 270.
  a %= full;
  return a < 0 ? a + full : a;
}

// 90 and 180 degrees with fout fraction bits, rounded from their 12.20 form.
int32_t rightAngle(int fout) { return ShiftRound(90 << 20, 20 - fout); }
int32_t straightAngle(int fout) { return ShiftRound(180 << 20, 20 - fout); }

}  // namespace

// The shift count is taken modulo 32. A count of 0 keeps the low 32 bits without saturating; other
// counts add the last bit shifted out, so halves round upwards: 3 * 1 with n = 1 gives 2, -3 * 1
// gives -1.
int32_t FixedMul(int32_t a, int32_t b, int n) {
  int64_t product = static_cast<int64_t>(a) * b;
  n &= 31;
  if (n == 0) return static_cast<int32_t>(static_cast<uint32_t>(product));
  int64_t rounded = (product >> n) + ((product >> (n - 1)) & 1);
  if (rounded > INT32_MAX || rounded < INT32_MIN) return product >= 0 ? kFixedMax : kFixedMin;
  return static_cast<int32_t>(rounded);
}

// Divides magnitudes and restores the sign, so halves round away from zero: -3 / 2 with n = 0
// gives -2. A zero divisor saturates by the sign of a, and 0 / 0 gives kFixedMax.
int32_t FixedDiv(int32_t a, int32_t b, int n) {
  if (b == 0) return a >= 0 ? kFixedMax : kFixedMin;
  n &= 31;
  bool sameSign = (a < 0) == (b < 0);
  int32_t saturated = sameSign ? kFixedMax : kFixedMin;
  uint64_t ma = static_cast<uint32_t>(Magnitude(a));
  uint64_t mb = static_cast<uint32_t>(Magnitude(b));
  if (ma / mb >= (uint64_t{1} << (31 - n))) return saturated;
  uint64_t scaled = ma << n;
  uint64_t q = scaled / mb;
  if (2 * (scaled % mb) >= mb) ++q;
  // Rounding up can still reach 2^31 after the earlier range test has passed.
  if (q >= (uint64_t{1} << 31)) return saturated;
  int32_t magnitude = static_cast<int32_t>(q);
  return sameSign ? magnitude : -magnitude;
}

int32_t FixedShift(int32_t a, int n) {
  if (n > 0) {
    int s = n & 31;
    if (s == 0) return a;
    return (a >> s) + ((a >> (s - 1)) & 1);
  }
  int s = static_cast<int>((0u - static_cast<uint32_t>(n)) & 31);
  if (s == 0) return a;
  // The bits shifted out and the new sign bit must all copy the sign.
  int32_t top = a >> (31 - s);
  if (top != 0 && top != -1) return a >= 0 ? kFixedMax : kFixedMin;
  return WrapShl(a, s);
}

int32_t ShiftRound(int32_t a, int k) {
  if (k > 0) {
    int s = k & 31;
    if (s == 0) return a;
    return WrapAdd(a, WrapShl(1, s - 1)) >> s;
  }
  return WrapShl(a, static_cast<int>(0u - static_cast<uint32_t>(k)));
}

// Positive k shifts left here, the opposite of ShiftRound and FixedShift.
int32_t ShiftPlain(int32_t a, int k) {
  if (k >= 0) return WrapShl(a, k);
  return a >> ((0u - static_cast<uint32_t>(k)) & 31);
}

// Interpolates linearly between quarter-degree entries holding 31 fraction bits. The angle must
// lie within 0 to 90 degrees; at exactly 90, i is 360 and entry 361 is read as well, so the table
// has to reach that far.
int32_t SinQuarter(int32_t a, int fin, int fout) {
  int k = fin - 2;  // the table steps by a quarter degree
  uint32_t i = static_cast<uint32_t>(a >> k) & 0x1FF;
  int32_t r = WrapSub(a, WrapShl(static_cast<int32_t>(i), k));
  uint32_t g = SineTable[i];
  uint32_t h = SineTable[i + 1];
  if (h >= g)
    g += static_cast<uint32_t>(FixedMul(static_cast<int32_t>(h - g), r, k));
  else
    g -= static_cast<uint32_t>(FixedMul(static_cast<int32_t>(g - h), r, k));
  return static_cast<int32_t>((g + (1u << (30 - fout))) >> (31 - fout));
}

int32_t FixedSin(int32_t a, int fin, int fout) {
  // 360 degrees in 12.20 form, cut down to fin fraction bits, so fin may not exceed 20.
  int32_t full = 0x16800000 >> (20 - fin);
  int32_t half = full >> 1;
  int32_t quarter = full >> 2;
  a = reduceAngle(a, full);
  // Folds into the first quadrant: 210 degrees becomes 30, and the sign is restored at the end.
  int32_t e = a < half ? a : a - half;
  int32_t s = SinQuarter(e > quarter ? half - e : e, fin, fout);
  return a >= half ? -s : s;
}

int32_t FixedCos(int32_t a, int fin, int fout) {
  int32_t full = 0x16800000 >> (20 - fin);
  int32_t half = full >> 1;
  int32_t quarter = full >> 2;
  int32_t threeQuarters = half + quarter;
  a = reduceAngle(a, full);
  if (a < quarter) return SinQuarter(quarter - a, fin, fout);
  if (a <= half) return -SinQuarter(a - quarter, fin, fout);
  if (a < threeQuarters) return -SinQuarter(threeQuarters - a, fin, fout);
  return SinQuarter(a - threeQuarters, fin, fout);
}

// Evaluates a polynomial in nested Newton form with 25 fraction bits, from the highest coefficient
// down.
int32_t AtanUnit(int32_t v, int fin, int fout) {
  int32_t x = WrapShl(v, 25 - fin);
  int32_t f = AtanCoefficients[kAtanTerms - 1];
  for (int k = kAtanTerms - 2; k >= 0; --k)
    f = WrapAdd(AtanCoefficients[k], FixedMul(f, WrapSub(x, AtanNodes[k]), 25));
  return ShiftRound(f, 25 - fout);
}

int32_t FixedAtan(int32_t v, int fin, int fout) {
  bool negative = v < 0;
  v = Magnitude(v);
  int32_t one = WrapShl(1, fin);
  // Above one, uses atan(v) = 90 - atan(1/v), which keeps AtanUnit's argument within 0 to 1.
  int32_t result = v > one ? WrapSub(rightAngle(fout), AtanUnit(FixedDiv(one, v, fin), fin, fout))
                           : AtanUnit(v, fin, fout);
  return negative ? WrapNeg(result) : result;
}

int32_t FixedAtan2(int32_t y, int32_t x, int fin, int fout) {
  if (x == 0) return y >= 0 ? rightAngle(fout) : -rightAngle(fout);
  int32_t t = FixedAtan(FixedDiv(y, x, fin), fin, fout);
  // The quotient loses the quadrant: y = 1, x = -1 gives -45, corrected to 135.
  if (x < 0) t = y < 0 ? WrapSub(t, straightAngle(fout)) : WrapAdd(t, straightAngle(fout));
  return t;
}

}  // namespace vp
