// Long arithmetic and the floating-point helpers, at their edges.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include "jvlong.h"

namespace {

// kMin has no positive counterpart: 2^63 does not fit in an int64, so negating it or dividing it
// by -1 wraps back to kMin.
constexpr int64 kMin = INT64_MIN;
constexpr int64 kMax = INT64_MAX;

struct Binary {
  int64 (*op)(int64, int64);
  const char *name;
  int64 a, b, result;
};

TEST(Longs, ArithmeticWrapsAndNeverTraps) {
  // The product case is 2^64 + 2^33 + 1, whose 2^64 falls away and leaves 0x200000001. Quotients
  // truncate toward zero and remainders take the dividend's sign: -7 by 2 gives -3 and -1, so that
  // -3 * 2 - 1 is -7 again.
  const Binary cases[] = {
      {ll_add, "add", kMax, 1, kMin},
      {ll_sub, "sub", kMin, 1, kMax},
      {ll_mul, "mul", 0x100000001LL, 0x100000001LL, 0x200000001LL},
      {ll_mul, "mul", kMin, -1, kMin},
      {ll_mul, "mul", -3, 7, -21},
      {ll_div, "div", kMin, -1, kMin},
      {ll_div, "div", -7, 2, -3},
      {ll_div, "div", 7, -2, -3},
      {ll_div, "div", 0x123456789ABCDEFLL, 0x10000, 0x123456789ABLL},
      {ll_rem, "rem", kMin, -1, 0},
      {ll_rem, "rem", -7, 2, -1},
      {ll_rem, "rem", 7, -2, 1},
      {ll_rem, "rem", kMin, 10, -8},
      {ll_and, "and", int64(0xF0F0F0F0F0F0F0F0ULL), int64(0xFF00FF00FF00FF00ULL), int64(0xF000F000F000F000ULL)},
      {ll_or, "or", 0x00FF000000000000LL, 1, 0x00FF000000000001LL},
      {ll_xor, "xor", -1, 0x5555555555555555LL, int64(0xAAAAAAAAAAAAAAAAULL)},
  };
  for (const Binary &c : cases) EXPECT_EQ(c.op(c.a, c.b), c.result) << c.name << " " << c.a << " " << c.b;
  EXPECT_EQ(ll_neg(kMin), kMin);
  EXPECT_EQ(ll_neg(5), -5);
}

// Counts run from 0 to 63 and cross the 32-bit halves. ll_shr copies the sign down while ll_ushr
// fills with zeros, so -1 by 63 gives -1 and 1.
TEST(Longs, Shifts) {
  struct Case {
    int64 (*op)(int64, int32);
    int64 a;
    int32 n;
    int64 result;
  } cases[] = {
      {ll_shr, -1, 63, -1},           {ll_ushr, -1, 63, 1},         {ll_shl, 1, 32, 0x100000000LL},
      {ll_shl, 0x80000001LL, 1, 0x100000002LL}, {ll_shr, kMin, 32, -0x80000000LL}, {ll_ushr, kMin, 32, 0x80000000LL},
      {ll_shr, 12345, 0, 12345},      {ll_shl, -1, 63, kMin},       {ll_shr, 0x7000000000000000LL, 60, 7},
  };
  for (const Case &c : cases) EXPECT_EQ(c.op(c.a, c.n), c.result) << c.a << " by " << c.n;
}

TEST(Longs, ConversionsSaturate) {
  EXPECT_EQ(int2ll(-5), -5);
  EXPECT_EQ(uint2ll(0xFFFFFFFFu), 0xFFFFFFFFLL);
  // ll2int keeps the low 32 bits and does not saturate, unlike double2int below.
  EXPECT_EQ(ll2int(0x1234567887654321LL), int32(0x87654321));
  // Each d goes through both conversions, which drop the fraction and clamp separately: 3.0e9 fits
  // a long but becomes INT32_MAX as an int. 9.2233720368547748e18 is 2^63 - 1024, the largest
  // double below 2^63, and must not be clamped.
  struct Case {
    double d;
    int64 l;
    int32 i;
  } cases[] = {
      {1.0e19, kMax, INT32_MAX},  {-1.0e19, kMin, INT32_MIN}, {NAN, 0, 0},
      {-2.5, -2, -2},             {3.0e9, 3000000000LL, INT32_MAX}, {-3.0e9, -3000000000LL, INT32_MIN},
      {INFINITY, kMax, INT32_MAX}, {-INFINITY, kMin, INT32_MIN}, {9.2233720368547748e18, 9223372036854774784LL, INT32_MAX},
      {2147483647.9, 2147483647, INT32_MAX}, {-2147483648.9, -2147483648LL, INT32_MIN}, {-0.0, 0, 0},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(double2ll(c.d), c.l) << c.d;
    EXPECT_EQ(double2int(c.d), c.i) << c.d;
  }
  EXPECT_EQ(float2ll(1.0e19f), kMax);
  EXPECT_EQ(float2ll(NAN), 0);
  EXPECT_EQ(float2ll(-1.5f), -1);
  EXPECT_EQ(ll2double(kMin), -9223372036854775808.0);
  EXPECT_EQ(ll2double((1LL << 53) + 1), 9007199254740992.0);  // nearest, ties to even
  EXPECT_EQ(ll2float(0x7FFFFFFFFFFFFFFFLL), 9223372036854775808.0f);
  // 2^24 + 1 lies halfway between two floats, and the tie goes to the even one, 2^24.
  EXPECT_EQ(ll2float(16777217), 16777216.0f);
}

// EXPECT_EQ would reject NaN against NaN and accept 0.0 against -0.0; here every NaN matches every
// other.
bool same(double a, double b) {
  if (a != a) return b != b;
  return memcmp(&a, &b, 8) == 0;  // signs of zeros count
}

TEST(Doubles, TestsRoundingAndRemainders) {
  EXPECT_EQ(sysIsNaN(NAN), 1);
  EXPECT_EQ(sysIsNaN(-NAN), 1);
  EXPECT_EQ(sysIsNaN(INFINITY), 0);
  EXPECT_EQ(sysIsFinite(1.0), 1);
  EXPECT_EQ(sysIsFinite(INFINITY), 0);
  EXPECT_EQ(sysIsFinite(NAN), 0);
  // A sign source of -0.0 counts as positive here, where the C library's copysign would give -3.0.
  EXPECT_TRUE(same(sysCopySign(3.0, -0.0), 3.0));
  EXPECT_TRUE(same(sysCopySign(3.0, -1.0), -3.0));
  EXPECT_TRUE(same(sysCopySign(-3.0, 2.0), 3.0));
  // Ties go to the even neighbour. 0.49999999999999994 is the last double below 0.5; adding 0.5
  // and taking the floor would turn it into 1.
  struct Rint {
    double x, r;
  } rints[] = {{2.5, 2.0}, {3.5, 4.0}, {-0.5, -0.0}, {-1.5, -2.0}, {0.49999999999999994, 0.0}, {1e300, 1e300}};
  for (const Rint &c : rints) EXPECT_TRUE(same(sysRint(c.x), c.r)) << c.x;

  // The two remainders differ in how the quotient is rounded. 5.5 / 2 is 2.75: truncated to 2 it
  // leaves 1.5, rounded to 3 it leaves -0.5. Ties take the even quotient, so 3 / 2 rounds to 2 and
  // leaves -1.
  struct Rem {
    double x, y, truncating, ieee;
  } rems[] = {
      {5.0, INFINITY, 5.0, 5.0},        {-4.0, 2.0, -0.0, -0.0},     {5.5, 2.0, 1.5, -0.5},
      {3.0, 2.0, 1.0, -1.0},            {5.0, 2.0, 1.0, 1.0},        {-3.0, 2.0, -1.0, 1.0},
      {INFINITY, INFINITY, NAN, NAN},   {INFINITY, 2.0, NAN, NAN},   {1.0, NAN, NAN, NAN},
      {NAN, 2.0, NAN, NAN},             {4.0, -0.0, NAN, NAN},       {-7.0, -3.0, -1.0, -1.0},
      {6.5, 1.0, 0.5, 0.5},             {7.5, 1.0, 0.5, -0.5},
  };
  for (const Rem &c : rems) {
    EXPECT_TRUE(same(sysRemainder(c.x, c.y), c.truncating)) << c.x << " rem " << c.y;
    EXPECT_TRUE(same(sysIEEERemainder(c.x, c.y), c.ieee)) << c.x << " IEEE rem " << c.y;
  }
}

}  // namespace
