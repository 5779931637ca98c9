/*
 * Checks decimal conversion in both directions: PR_strtod from text to double, PR_dtoa from double
 * to digits, and PR_cnvtf from double to finished text. Each direction starts with tables of
 * chosen cases, and reading and digit generation then go on to seeded random values compared with
 * the C and C++ libraries. Small wrappers turn the output parameters and errno into plain results,
 * and doubles that were read are compared by their bits. The random tests stop at the first
 * mismatch and print the text or value that caused it, and the fixed seeds let a failure be
 * repeated.
 */
#include "basert16/prdtoa.h"

#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kTiny = std::numeric_limits<double>::denorm_min();

// Comparing bits tells -0.0 from 0.0, which == would call equal.
uint64 bitsOf(double d) { return std::bit_cast<uint64>(d); }

// ---------------------------------------------------------------------------
// Reading.

struct Read {
  double value;
  // Counted from the start of the text, so skipped white space is included; 0 means that no number
  // was found.
  ptrdiff_t used;
  bool outOfRange;
};

Read read(const char *text) {
  char *end = nullptr;
  // A successful library call does not reset errno, so an ERANGE left by an earlier conversion
  // would be taken for this one's.
  errno = 0;
  double value = PR_strtod(text, &end);
  return {value, end - text, errno == ERANGE};
}

// An exponent mark without digits is not part of the number, so "1e+" uses one character.
// 9007199254740993 is 2^53 + 1, halfway between two doubles, and goes down to the even 2^53. Half
// of the smallest denormal is about 2.47032822920623272e-324: the text ending in 328 lies above it
// and reads as kTiny, while the one ending in 327 lies below and reads as 0 with ERANGE.
TEST(Strtod, ReadsNumbersAndStopsWhereTheyEnd) {
  const struct {
    const char *text;
    double value;
    ptrdiff_t used;
    bool outOfRange;
  } cases[] = {
      {"0.1", 0.1, 3, false},
      {"   -0", -0.0, 5, false},
      {"\t\n\v\f\r 7", 7, 7, false},
      {"+.5", 0.5, 3, false},
      {"1.5E-3x", 0.0015, 6, false},
      {"123.456e-2", 1.23456, 10, false},
      {"1e", 1, 1, false},
      {"1e+", 1, 1, false},
      {"1e-x", 1, 1, false},
      {"1.", 1, 2, false},
      {"00.000", 0, 6, false},
      {"0e5", 0, 3, false},
      {"0.e", 0, 2, false},
      {"-000", -0.0, 4, false},
      {"0x10", 0, 1, false},  // no hexadecimal syntax
      // No number at all: 0 and the end at the start.
      {"", 0, 0, false},
      {"   ", 0, 0, false},
      {"-", 0, 0, false},
      {"+", 0, 0, false},
      {".", 0, 0, false},
      {"-.", 0, 0, false},
      {".e5", 0, 0, false},
      {"e5", 0, 0, false},
      {"Infinity", 0, 0, false},
      {"NaN", 0, 0, false},
      // Rounding, ties to even, and the ends of the range.
      {"9007199254740993", 9007199254740992.0, 16, false},
      {"9007199254740995", 9007199254740996.0, 16, false},
      {"4503599627370496.5", 4503599627370496.0, 18, false},  // ties below 10^0
      {"4503599627370497.5", 4503599627370498.0, 18, false},
      {"1e23", 1e23, 4, false},
      {"4.9e-324", kTiny, 8, false},
      {"2.4703282292062328e-324", kTiny, 23, false},
      {"2.4703282292062327e-324", 0, 23, true},
      {"2.2250738585072011e-308", 0x0.fffffffffffffp-1022, 23, false},
      {"1.7976931348623157e308", kMax, 22, false},
      {"1.7976931348623158e308", kMax, 22, false},
      {"1.7976931348623159e308", kInf, 22, true},
      {"1e400", kInf, 5, true},
      {"-1e999", -kInf, 6, true},
      {"1e-400", 0, 6, true},
      {"1e12345678901", kInf, 13, true},  // more than 8 exponent digits: 19999
      {"1e-000000000000001", 0.1, 18, false},  // leading exponent zeros do not count
      {"0.000000000000000000000000000000000000001e39", 1, 44, false},
      {"123456789012345678901234567890", 1.2345678901234568e29, 30, false},
      {"1000000000000000000000000000000000000000e-39", 1, 44, false},
  };
  for (const auto &c : cases) {
    Read r = read(c.text);
    EXPECT_EQ(bitsOf(r.value), bitsOf(c.value)) << c.text << " read " << r.value;
    EXPECT_EQ(r.used, c.used) << c.text;
    EXPECT_EQ(r.outOfRange, c.outOfRange) << c.text;
  }
}

TEST(Strtod, NullTextOrEndIsHarmless) {
  // A recognizable non-null start value proves that the reader stores the null end itself.
  char *end = reinterpret_cast<char *>(1);
  EXPECT_EQ(PR_strtod(nullptr, &end), 0);
  EXPECT_EQ(end, nullptr);
  EXPECT_EQ(PR_strtod("2.5", nullptr), 2.5);
}

// The exact decimal expansion of the point halfway between d and the next
// double up (a long double holds it exactly).
std::string halfwayText(double d) {
  double up = std::nextafter(d, kInf);
  // Above the largest double the next value is infinity, and a mean with it would be infinite too.
  // Doubles of that size are 2^971 apart, so half a step is 2^970.
  long double mid = up == kInf ? d + std::ldexp(1.0L, 970)  // past the largest double
                               : (static_cast<long double>(d) + up) / 2;
  char text[1300];
  std::snprintf(text, sizeof text, "%.1100Le", mid);
  return text;
}

// An exact text made larger or smaller by one unit of its last place (the
// 1100 digits printed end far past the exact ones).
std::string nudged(std::string text, int by) {
  size_t e = text.find('e');
  // The last printed digit is a 0, so writing 1 there adds exactly one unit: 1.500e0 becomes
  // 1.501e0.
  if (by > 0) {
    text[e - 1] = '1';
    return text;
  }
  // Subtracting one unit borrows through the trailing zeros: the last non-zero digit drops by one
  // and all digits after it become 9, so 1.500e0 becomes 1.499e0.
  size_t i = text.find_last_of("123456789", e - 1);
  text[i]--;
  for (size_t j = i + 1; j < e; j++) {
    if (text[j] != '.') text[j] = '9';
  }
  return text;
}

TEST(Strtod, SettlesHalfwayPointsExactly) {
  const double values[] = {1.0, 0.1, 1e23, 9007199254740992.0, 0x1.fffffffffffffp-1023,
                           kTiny, 3 * kTiny, 1e-310, 2.5e-308, kMax / 2,
                           std::nextafter(kMax, 0.0), 1.7e300, 5e-200};
  for (double d : values) {
    double up = std::nextafter(d, kInf);
    // Neighbouring positive doubles have consecutive bit patterns, so exactly one of the two has a
    // clear lowest bit, and a tie must go to that one.
    double even = (bitsOf(d) & 1) == 0 ? d : up;
    std::string mid = halfwayText(d);
    EXPECT_EQ(bitsOf(PR_strtod(mid.c_str(), nullptr)), bitsOf(even)) << mid.substr(0, 40);
    std::string above = nudged(mid, +1), below = nudged(mid, -1);
    EXPECT_EQ(bitsOf(PR_strtod(above.c_str(), nullptr)), bitsOf(up)) << above.substr(0, 40);
    EXPECT_EQ(bitsOf(PR_strtod(below.c_str(), nullptr)), bitsOf(d)) << below.substr(0, 40);
    // A non-zero digit far past the 800 digits kept still rounds up.
    std::string far = mid;
    // The digits go in before the exponent mark, so they lengthen the fraction and leave the scale
    // alone. The added 1 stands at decimal place 1100 + 2000 + 1 = 3101.
    far.insert(far.find('e'), std::string(2000, '0') + "1");
    EXPECT_EQ(bitsOf(PR_strtod(far.c_str(), nullptr)), bitsOf(up)) << far.substr(0, 40);
  }
  // Halfway past the largest double: the tie goes to infinity.
  std::string overflow = halfwayText(kMax);
  errno = 0;
  EXPECT_EQ(PR_strtod(overflow.c_str(), nullptr), kInf);
  EXPECT_EQ(errno, ERANGE);
  // One unit below the tie is nearer to the largest double, so the result must stay finite.
  EXPECT_EQ(PR_strtod(nudged(overflow, -1).c_str(), nullptr), kMax);
}

// Random texts against the C library, which reads every one of them the
// same way: value, end and ERANGE.  The C library also reports ERANGE for
// results that are denormal; this reader reports it only for results of
// infinity or zero.
::testing::AssertionResult sameAsLibrary(const char *text) {
  char *mineEnd, *theirsEnd;
  errno = 0;
  double mine = PR_strtod(text, &mineEnd);
  // Saved at once, because the library's call below reports through the same errno.
  bool mineRange = errno == ERANGE;
  errno = 0;
  double theirs = std::strtod(text, &theirsEnd);
  bool theirsRange = errno == ERANGE &&
                     (std::fpclassify(theirs) != FP_SUBNORMAL);
  if (bitsOf(mine) != bitsOf(theirs) || mineEnd != theirsEnd || mineRange != theirsRange) {
    return ::testing::AssertionFailure()
           << text << ": read " << std::hexfloat << mine << " ending at " << mineEnd - text
           << (mineRange ? " out of range" : "") << ", the library " << theirs << " ending at "
           << theirsEnd - text << (theirsRange ? " out of range" : "");
  }
  return ::testing::AssertionSuccess();
}

// Covers positive finite doubles, denormals included. Zero can come up here, so callers that
// cannot use it have to replace it.
double randomDouble(std::mt19937_64 &rng) {
  for (;;) {
    double d = std::bit_cast<double>(rng() & 0x7FFFFFFFFFFFFFFFull);
    if (std::isfinite(d)) return d;
  }
}

TEST(Strtod, MatchesTheLibraryOnShortestAndRoundedTexts) {
  std::mt19937_64 rng(1);
  char text[64];
  for (int i = 0; i < 400000; i++) {
    double d = randomDouble(rng);
    // A precision of 0 to 21 prints 1 to 22 digits. From 17 digits on the text identifies the
    // double; shorter texts are rounded and mostly name a point between doubles.
    std::snprintf(text, sizeof text, "%.*e", static_cast<int>(rng() % 22), d);
    ASSERT_TRUE(sameAsLibrary(text));
  }
}

TEST(Strtod, MatchesTheLibraryOnRandomDigitStrings) {
  std::mt19937_64 rng(2);
  char text[96];
  for (int i = 0; i < 400000; i++) {
    // One draw settles the sign, the number of digits, the place of the point, the leading zeros
    // and the exponent; the digits come from separate draws.
    uint64 r = rng();
    int n = 0;
    if (r & 1) text[n++] = (r & 2) ? '-' : '+';
    int digits = 1 + static_cast<int>((r >> 2) % 40);
    // Ranges from -1 to digits. Both of these ends match no index in the loop and give a text
    // without a point, while 0 puts the point ahead of the first digit.
    int point = static_cast<int>((r >> 8) % (digits + 2)) - 1;
    // About a quarter of the texts get up to 29 leading zeros, which must not count as significant
    // digits.
    int zeros = (r >> 16) % 4 == 0 ? static_cast<int>((r >> 18) % 30) : 0;
    for (int z = 0; z < zeros; z++) text[n++] = '0';
    uint64 digitBits = rng();
    for (int j = 0; j < digits; j++) {
      if (j == point) text[n++] = '.';
      // Each digit takes four bits of the draw, reduced modulo 10.
      text[n++] = static_cast<char>('0' + (digitBits >> (j % 16 * 4) & 0xF) % 10);
      // Sixteen digits use up the 64 bits, so a new draw is needed before the next one.
      if (j % 16 == 15) digitBits = rng();
    }
    if ((r >> 24) % 8 != 0) {
      // Exponents from -380 to 379 reach past both ends of the double range, so overflow and
      // underflow are compared as well. With sign, zeros, digits, point and exponent the text
      // takes at most 76 characters of the 96.
      int exponent = static_cast<int>((r >> 28) % 760) - 380;
      n += std::snprintf(text + n, sizeof text - n, "e%d", exponent);
    }
    // Needed for the texts without an exponent, which no snprintf has terminated.
    text[n] = '\0';
    ASSERT_TRUE(sameAsLibrary(text));
  }
}

TEST(Strtod, MatchesTheLibraryNearHalfwayPoints) {
  std::mt19937_64 rng(3);
  char text[96];
  for (int i = 0; i < 300000; i++) {
    double d = randomDouble(rng), up = std::nextafter(d, kInf);
    // The largest double has no finite neighbour above, so there is no midpoint to print.
    if (up == kInf) continue;
    long double mid = (static_cast<long double>(d) + up) / 2;
    // 17 to 40 digits: within a few units of the last digit from halfway.
    std::snprintf(text, sizeof text, "%.*Le", 16 + static_cast<int>(rng() % 24), mid);
    ASSERT_TRUE(sameAsLibrary(text));
  }
}

// ---------------------------------------------------------------------------
// Writing.

struct Digits {
  std::string digits;
  // The value is 0.digits times ten to this power: "123457" with point 4 is 1234.57. Infinity and
  // NaN carry 9999 instead.
  int point;
  int negative;
};

Digits dtoa(double value, int mode, int count) {
  intn point = 0, negative = 0;
  char *end = nullptr;
  char *text = PR_dtoa(value, static_cast<intn>(mode), static_cast<intn>(count), &point,
                       &negative, &end);
  // The end pointer must lie on the terminator, not on the last digit.
  EXPECT_EQ(end, text + std::strlen(text));
  // The digits are copied into a string, so two results can be held side by side without relying
  // on the storage behind the returned pointer.
  return {text, point, negative};
}

// In mode 3 the count is the number of places after the point, and a negative count rounds to the
// left of it: 12345 with -2 gives "123" and point 5, which is 12300. When everything rounds away
// the digits are empty and the point is the negated count. 1e23 lies exactly halfway between two
// doubles, so mode 0 may write "1" and trust the reader to round to even, while mode 1 writes
// sixteen digits that need no such rule.
TEST(Dtoa, ProducesTheDigitsOfEachMode) {
  const struct {
    double value;
    int mode, count;
    const char *digits;
    int point;
  } cases[] = {
      {0.1, 0, 0, "1", 0},
      {1e23, 0, 0, "1", 24},
      {1e23, 1, 0, "9999999999999999", 23},
      {5e-324, 0, 0, "5", -323},
      {kMax, 0, 0, "17976931348623157", 309},
      {123456789012345680000.0, 0, 0, "12345678901234568", 21},
      {1234.5678, 3, 2, "123457", 4},
      {0.001, 3, 2, "", -2},
      {0.007, 3, 2, "1", -1},           // over half a unit: the single digit 1
      {0.5, 3, 0, "", 0},               // exactly half a unit: nothing
      {0.5000001, 3, 0, "1", 1},
      {0.125, 3, 2, "12", 0},           // a tie goes to the even digit
      {0.375, 3, 2, "38", 0},
      {2.5, 2, 1, "2", 1},
      {3.5, 2, 1, "4", 1},
      {9.996, 3, 2, "1", 2},            // 999 carries into 1
      {99999.5, 2, 5, "1", 6},
      {12345, 3, -2, "123", 5},
      {25000, 3, -4, "2", 5},
      {35000, 3, -4, "4", 5},
      {1.5, 2, 0, "2", 1},              // at least one digit
      {5e-324, 2, 3, "494", -323},
      {0.1, 2, 60, "1000000000000000055511151231257827021181583404541015625", 0},
      {1e300, 3, -290, "1", 301},
      {1e300, 3, -302, "", 302},
      {0.1, 4, 5, "1", 0},              // the shortest text fits: stop early
      {1.0 / 3, 4, 5, "33333", 0},
      {0.1, 5, 0, "", 0},
      {0.1, 5, 3, "1", 0},
      {2.0 / 3, 5, 3, "667", 0},
      {1e23, 5, -22, "1", 24},          // the shortest 1 lies a decade up
      {1e23, 5, -23, "1", 24},
      {1e23, 5, -24, "", 24},
      {1.5, 6, 1, "2", 1},              // 6 to 9 are 2 to 5
      {1234.5678, 7, 2, "123457", 4},
      {0.1, 8, 5, "1", 0},
      {0.1, 9, 0, "", 0},
      {0.1, 10, 3, "1", 0},             // out of range: mode 0
      {0.1, -1, 3, "1", 0},
  };
  for (const auto &c : cases) {
    Digits d = dtoa(c.value, c.mode, c.count);
    EXPECT_EQ(d.digits, c.digits) << c.value << " mode " << c.mode << " count " << c.count;
    EXPECT_EQ(d.point, c.point) << c.value << " mode " << c.mode << " count " << c.count;
  }
}

TEST(Dtoa, SpecialValuesAndSigns) {
  const struct {
    double value;
    const char *digits;
    int point, negative;
  } cases[] = {
      {0.0, "0", 1, 0},
      {-0.0, "0", 1, 1},
      {kInf, "Infinity", 9999, 0},
      {-kInf, "Infinity", 9999, 1},
      {std::numeric_limits<double>::quiet_NaN(), "NaN", 9999, 0},
      {-std::numeric_limits<double>::quiet_NaN(), "NaN", 9999, 1},
      {-1.5, "15", 1, 1},
  };
  // With a count of 3 the three modes must agree on these rows, since the longest finite one has
  // just two digits.
  for (int mode : {0, 2, 3}) {
    for (const auto &c : cases) {
      Digits d = dtoa(c.value, mode, 3);
      EXPECT_EQ(d.digits, c.digits) << c.value;
      EXPECT_EQ(d.point, c.point) << c.value;
      EXPECT_EQ(d.negative, c.negative) << c.value;
    }
  }
  // All three output pointers may be null when only the digits are wanted.
  EXPECT_STREQ(PR_dtoa(2.5, 0, 0, nullptr, nullptr, nullptr), "25");
}

// A double from one of the families that stress digit generation.
double testDouble(std::mt19937_64 &rng) {
  // The lowest three bits choose the family, so half of the draws fall to the default. Every
  // family yields a positive, finite, non-zero value, which the comparisons below rely on.
  uint64 r = rng();
  switch (r % 8) {
    case 0:  // denormal, often with few bits
      // Either a fraction of 1 to 4096 units or a random 52-bit one; the + 1 and the | 1 keep the
      // result from being zero.
      return std::bit_cast<double>((r >> 3) % 4 == 0 ? (r >> 8) % 4096 + 1
                                                     : (rng() & 0x000FFFFFFFFFFFFFull) | 1);
    case 1:  // power of two: the gap below is half the gap above
      // The exponent field runs from 1 to 2046 over an empty fraction, which covers every power of
      // two among the normal doubles.
      return std::bit_cast<double>((((r >> 3) % 2046) + 1) << 52);
    case 2:  // a small integer times a power of ten
      return static_cast<double>((r >> 3) % 100000 + 1) *
             std::pow(10.0, static_cast<int>((r >> 24) % 80) - 40);
    case 3:  // an integer
      // Values reach 2^60, so those above 2^53 are rounded to a double on conversion.
      return static_cast<double>((r >> 3) % (1ull << 60) + 1);
    default: {
      double d = randomDouble(rng);
      return d == 0 ? 1 : d;
    }
  }
}

// Compares mode 0 with the C++ library's shortest text (kept free of
// strings: a million of these run in the sanitizer build).
::testing::AssertionResult shortestAsLibrary(double d) {
  char text[64], digits[32];
  // to_chars writes no terminator, so one is stored at result.ptr before the text is searched as a
  // C string.
  auto result = std::to_chars(text, text + sizeof text, d, std::chars_format::scientific);
  *result.ptr = '\0';
  char *e = std::strchr(text, 'e');
  int n = 0;
  for (char *p = text; p < e; p++) {
    if (*p != '.') digits[n++] = *p;
  }
  while (n > 1 && digits[n - 1] == '0') n--;
  digits[n] = '\0';
  // The library's exponent assumes one digit before the point, whereas PR_dtoa puts the point
  // ahead of all digits, hence the + 1: 1.5e+01 is "15" with point 2.
  int point = std::atoi(e + 1) + 1;
  intn minePoint, negative;
  const char *mine = PR_dtoa(d, 0, 0, &minePoint, &negative, nullptr);
  if (std::strcmp(mine, digits) == 0 && minePoint == point) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << std::hexfloat << d << ": " << mine << " point "
                                       << minePoint << ", the library " << digits << " point "
                                       << point;
}

TEST(Dtoa, ShortestModeMatchesTheLibraryOnRandomBits) {
  std::mt19937_64 rng(4);
  for (int i = 0; i < 500000; i++) {
    double d = randomDouble(rng);
    ASSERT_TRUE(shortestAsLibrary(d == 0 ? 1 : d));
  }
}

TEST(Dtoa, ShortestModeMatchesTheLibraryOnHardFamilies) {
  std::mt19937_64 rng(5);
  for (int i = 0; i < 500000; i++) ASSERT_TRUE(shortestAsLibrary(testDouble(rng)));
}

TEST(Dtoa, ModeOneReadsBackAndIsNoShorter) {
  std::mt19937_64 rng(6);
  char text[64];
  for (int i = 0; i < 300000; i++) {
    double d = testDouble(rng);
    Digits one = dtoa(d, 1, 0);
    // Builds the number straight from its definition: "15" with point 1 becomes 0.15e1.
    std::snprintf(text, sizeof text, "0.%se%d", one.digits.c_str(), one.point);
    // The C library reads the text back, so an error in PR_strtod cannot hide one in PR_dtoa.
    ASSERT_EQ(bitsOf(std::strtod(text, nullptr)), bitsOf(d)) << text;
    // Mode 1 can need more digits than mode 0, as for 1e23, but must not find a shorter text.
    ASSERT_GE(one.digits.size(), dtoa(d, 0, 0).digits.size()) << text;
  }
}

// The digits and point position of the C library's %.*e or %.*f text.
Digits digitsOfLibrary(const char *text, int fixedCount) {
  std::string digits;
  int point = 0;
  bool leading = true;
  const char *dot = std::strchr(text, '.');
  const char *stop = std::strchr(text, 'e');
  if (stop == nullptr) stop = text + std::strlen(text);
  // The index of the point equals the number of characters before it; a text without a point
  // counts up to its end or exponent.
  int position = static_cast<int>((dot != nullptr ? dot : stop) - text);
  for (const char *p = text; p < stop; p++) {
    if (*p == '.') continue;
    if (leading && *p == '0') continue;
    // Fixes the point at the first non-zero digit, adding 1 when the dot itself was stepped over.
    // In "0.050" the dot is at 1 and the 5 at 3, so the point is 1 - 3 + 1 = -1, and 0.5e-1 is
    // 0.05.
    if (leading) point = position - static_cast<int>(p - text) + (dot != nullptr && p > dot ? 1 : 0);
    leading = false;
    digits += *p;
  }
  // PR_dtoa drops trailing zeros, so they go here too. If no digit was collected, npos + 1 wraps
  // to 0 and the string just stays empty.
  digits.erase(digits.find_last_not_of('0') + 1);
  // In exponential text the exponent replaces the position worked out above. Fixed text that
  // rounded to zero takes the negated count, as mode 3 reports it.
  if (*stop == 'e') point = std::atoi(stop + 1) + 1;
  else if (digits.empty()) point = -fixedCount;
  return {digits, point, 0};
}

TEST(Dtoa, FixedModesMatchTheLibrary) {
  std::mt19937_64 rng(7);
  static char text[1200];
  for (int i = 0; i < 200000; i++) {
    double d = testDouble(rng);
    int significant = 1 + static_cast<int>(rng() % (i % 16 == 0 ? 40 : 18));
    // %e prints one digit ahead of the point, so the precision is one less than the number of
    // significant digits.
    std::snprintf(text, sizeof text, "%.*e", significant - 1, d);
    Digits theirs = digitsOfLibrary(text, 0), mine = dtoa(d, 2, significant);
    ASSERT_EQ(mine.digits, theirs.digits) << text;
    ASSERT_EQ(mine.point, theirs.point) << text;
    // The limit keeps the integer part to about 40 digits, so with at most 399 decimals the text
    // fits the buffer easily.
    if (d < 1e40) {
      int after = static_cast<int>(rng() % (i % 16 == 0 ? 400 : 24));
      std::snprintf(text, sizeof text, "%.*f", after, d);
      theirs = digitsOfLibrary(text, after);
      mine = dtoa(d, 3, after);
      ASSERT_EQ(mine.digits, theirs.digits) << text << " count " << after;
      ASSERT_EQ(mine.point, theirs.point) << text << " count " << after;
    }
  }
}

TEST(Dtoa, EarlyStoppingModesKeepTheShortestWhenItFits) {
  std::mt19937_64 rng(8);
  for (int i = 0; i < 100000; i++) {
    double d = testDouble(rng);
    int count = static_cast<int>(rng() % 20);
    Digits shortest = dtoa(d, 0, 0);
    Digits four = dtoa(d, 4, count), two = dtoa(d, 2, count);
    // A count below 1 asks for one digit, so a one-digit shortest text still fits when the count
    // is 0.
    bool fits = shortest.digits.size() <= static_cast<size_t>(count < 1 ? 1 : count);
    // Mode 4 must give the whole shortest text if it fits the count and otherwise the same rounded
    // digits as mode 2, not a cut-off shortest text.
    ASSERT_EQ(four.digits, fits ? shortest.digits : two.digits) << std::hexfloat << d;
    ASSERT_EQ(four.point, fits ? shortest.point : two.point) << std::hexfloat << d;
  }
}

// ---------------------------------------------------------------------------
// Formatting.

std::string cnvtf(double value, int precision = 20, int size = 32) {
  char buffer[64];
  // The filler makes a write beyond the stated size visible. The size has to stay below 64 for the
  // check below to remain inside the buffer.
  std::memset(buffer, '#', sizeof buffer);
  PR_cnvtf(buffer, static_cast<intn>(size), static_cast<intn>(precision), value);
  EXPECT_EQ(buffer[size], '#') << "wrote past the buffer";
  return buffer;
}

// For large values the rows change to an exponent once the point position exceeds the precision by
// more than one: with 20, 1e20 has point 21 and stays fixed, while 1e21 has point 22 and does not.
// Values from 0.1 up to 1 get no zero before the point, but smaller fixed ones do.
TEST(Cnvtf, WritesFixedOrExponentialText) {
  const struct {
    double value;
    int precision;
    const char *text;
  } cases[] = {
      {-0.0, 20, "0"},
      {0.5, 20, ".5"},
      {0.05, 20, "0.05"},
      {1e-6, 20, "0.000001"},
      {1e-7, 20, "1e-7"},
      {1.5e-7, 20, "1.5e-7"},
      {1.23e-18, 20, "1.23e-18"},
      {123.456, 20, "123.456"},
      {-1.5, 20, "-1.5"},
      {1e20, 20, "100000000000000000000"},
      {123456789012345680000.0, 20, "123456789012345680000"},
      {1e21, 20, "1e+21"},
      {1e23, 20, "9.999999999999999e+22"},  // mode 1 never takes the halfway text
      {kMax, 20, "1.7976931348623157e+308"},
      {5e-324, 20, "5e-324"},
      {-kInf, 20, "-Infinity"},
      {kInf, 20, "Infinity"},
      {-std::numeric_limits<double>::quiet_NaN(), 20, "NaN"},
      {1.5, 0, "1.5"},
      {15, 0, "1.5e+1"},
      {0.5, 1, ".5"},
      {1.5, -1, "1.5e+0"},
      {0.015, 3, "0.015"},
      {0.0015, 3, "0.0015"},
      {0.00015, 3, "1.5e-4"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(cnvtf(c.value, c.precision), c.text) << c.value << " precision " << c.precision;
  }
}

// The size includes the terminator, so 6 leaves room for five characters and 1 only for an empty
// string. The cut ignores meaning: "1e+" is what remains of 1e+21.
TEST(Cnvtf, CutsTextToASmallBuffer) {
  EXPECT_EQ(cnvtf(123456789012345680000.0, 20, 6), "12345");
  EXPECT_EQ(cnvtf(-1.5e-7, 20, 5), "-1.5");
  EXPECT_EQ(cnvtf(1e21, 20, 4), "1e+");
  EXPECT_EQ(cnvtf(-kInf, 20, 4), "-In");
  EXPECT_EQ(cnvtf(0.5, 20, 1), "");
  // With a size of 0 not even the terminator may be written, which a single guarded byte is enough
  // to show.
  char untouched = 'x';
  PR_cnvtf(&untouched, 0, 20, 1.5);
  EXPECT_EQ(untouched, 'x');
  // A null buffer must be accepted even with a non-zero size; returning at all is the test.
  PR_cnvtf(nullptr, 32, 20, 1.5);
}

}  // namespace
