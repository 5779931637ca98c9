/*
 * Checks the printf family by its exact text, return values and output pieces. Where the engine
 * and the C library agree, the helpers format and library print the same arguments and the results
 * are compared, over fixed tables and random patterns. Where they differ, as with 16-bit plain
 * integers, strings of precision 0 or unknown letters, the expected text is written out. Later
 * tests turn to the functions that build heap strings or feed an output function, and the last
 * group installs a host heap that can be made to refuse memory.
 */
#include "basert16/prprf.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "basert16/prhost.h"

namespace {

// PR_snprintf into a roomy buffer ("" when the format is rejected).
template <class... Args>
std::string format(const char *pattern, Args... args) {
  static char buffer[8192];
  // A rejected format stores only the buffer's last byte. Without this the text of the previous
  // call would be returned instead of "".
  buffer[0] = '\0';
  PR_snprintf(buffer, sizeof buffer, pattern, args...);
  return buffer;
}

// glibc's text for the same arguments.
template <class... Args>
std::string library(const char *pattern, Args... args) {
  static char buffer[8192];
  std::snprintf(buffer, sizeof buffer, pattern, args...);
  return buffer;
}

// ---------------------------------------------------------------------------
// Integer conversions.

TEST(Snprintf, IntegerConversionsAndFlags) {
  // The narrowed values follow from the bits kept: 40000 - 65536 = -25536, 70000 - 65536 = 4464,
  // and 'A' + 0x100 has the low byte 'A'.
  const struct {
    const char *pattern;
    int value;
    const char *text;
  } cases[] = {
      {"%d", 42, "42"},
      {"%d", -42, "-42"},
      {"%i", -7, "-7"},
      {"%5.0d|", 0, "|"},  // precision 0 of 0: nothing at all, no padding
      {"%+.0d|", 0, "|"},
      {"%.1d", 0, "0"},
      {"%d", 0, "0"},
      {"%.3d", 5, "005"},
      {"%05d", -42, "-0042"},
      {"%-5d|", 42, "42   |"},
      {"%-05d|", 42, "42   |"},   // - cancels 0
      {"%08.3d", 7, "     007"},  // a precision turns zero-fill off
      {"%8.3d", -7, "    -007"},
      {"%+d", 7, "+7"},
      {"% d", 7, "7"},  // the space flag adds no sign
      {"%+ d", 7, "+7"},
      {"%+u", 7, "7"},  // + signs signed conversions only
      {"%+x", 255, "ff"},
      // Plain and h integers are 16 bits.
      {"%x", -1, "ffff"},
      {"%X", 0xABCD, "ABCD"},
      {"%o", 8, "10"},
      {"%u", 40000, "40000"},
      {"%d", 40000, "-25536"},
      {"%hd", 70000, "4464"},
      {"%hu", -1, "65535"},
      {"%d", 32767, "32767"},
      {"%d", -32768, "-32768"},
      // 32 bits with l.
      {"%lx", -1, "ffffffff"},
      {"%ld", 70000, "70000"},
      {"%ld", std::numeric_limits<int>::min(), "-2147483648"},
      {"%lu", -1, "4294967295"},
      {"%lo", -1, "37777777777"},
      {"%08lX", 0xBEEF, "0000BEEF"},
      // c: the low byte alone, width and flags ignored.
      {"%c", 'A', "A"},
      {"%5c|", 'A' + 0x100, "A|"},
      {"%-3c|", 'z', "z|"},
  };
  for (const auto &c : cases) EXPECT_EQ(format(c.pattern, c.value), c.text) << c.pattern;
}

TEST(Snprintf, SixtyFourBitAndPointerConversions) {
  EXPECT_EQ(format("%lld", std::numeric_limits<int64>::min()), "-9223372036854775808");
  EXPECT_EQ(format("%llu", ~0ull), "18446744073709551615");
  EXPECT_EQ(format("%Lx", int64{-1}), "ffffffffffffffff");
  EXPECT_EQ(format("%llX", 0xDEADBEEFCAFEBABEull), "DEADBEEFCAFEBABE");
  EXPECT_EQ(format("%llo", 01234567012345670123ull), "1234567012345670123");
  // The sign counts towards the width: one + and 19 digits make 20. The 5 printed after it shows
  // that the 64-bit argument was stepped over whole.
  EXPECT_EQ(format("%+020lld|%d", int64{123456789012}, 5), "+0000000123456789012|5");
  // Pointers print as plain lower-case hexadecimal without a 0x prefix, and null prints as 0.
  EXPECT_EQ(format("%p", reinterpret_cast<void *>(0x1234abcd)), "1234abcd");
  EXPECT_EQ(format("%10p|", reinterpret_cast<void *>(0xff)), "        ff|");
  EXPECT_EQ(format("%p", static_cast<void *>(nullptr)), "0");
}

TEST(Snprintf, StarWidthAndPrecision) {
  EXPECT_EQ(format("%*d|", 5, 42), "   42|");
  EXPECT_EQ(format("%*d|", -5, 42), "42|");  // a negative width pads nothing
  EXPECT_EQ(format("%-*d|", 4, 1), "1   |");
  EXPECT_EQ(format("%.*d", 3, 5), "005");
  // A negative precision counts as none given.
  EXPECT_EQ(format("%.*d", -1, 5), "5");
  // The precision cuts the string to "ab" first, then the width of 6 adds four spaces.
  EXPECT_EQ(format("%*.*s|", 6, 2, "abc"), "    ab|");
}

TEST(Snprintf, StringConversions) {
  const char *null = nullptr;
  const struct {
    const char *pattern;
    const char *value;
    const char *text;
  } cases[] = {
      {"%s", "hello", "hello"},       {"%s", null, "(null)"},
      {"%.2s", null, "(n"},           {"%05s", "ab", "000ab"},
      {"%5s", "ab", "   ab"},         {"%-5s|", "ab", "ab   |"},
      {"%.0s|", "ab", "|"},           {"%5.0s|", "ab", "|"},
      {"%.1s", "ab", "a"},            {"%.10s", "ab", "ab"},
      {"%3s", "abcdef", "abcdef"},    {"%s", "", ""},
  };
  for (const auto &c : cases) EXPECT_EQ(format(c.pattern, c.value), c.text) << c.pattern;
  const char unterminated[3] = {'a', 'b', 'c'};  // a precision reads no further
  EXPECT_EQ(format("%.3s|", unterminated), "abc|");
}

TEST(Snprintf, UnknownAndUnsupportedConversions) {
  // An unknown letter is echoed after a bare %, and the flags, width, precision and size in
  // between are lost.
  EXPECT_EQ(format("%y"), "%y");
  EXPECT_EQ(format("%5y"), "%y");
  EXPECT_EQ(format("%-+5.3ly"), "%y");
  EXPECT_EQ(format("%d%%", 5), "5%");
  // The echo ends at #, x is then ordinary text, and 255 is left for the %d.
  EXPECT_EQ(format("%#x%d", 255), "%#x255");  // # is no flag: the argument stays
  EXPECT_EQ(format("a%C%E%G%Sb%d", 7), "ab7");  // nothing written, nothing taken
  // The 5 is used up as a width although nothing is padded, so %d prints 7.
  EXPECT_EQ(format("%*y%d", 5, 7), "%y7");  // but a * width is read before the letter
  EXPECT_EQ(format("abc%"), "abc%");
  EXPECT_EQ(format("abc%-5"), "abc%");
}

// ---------------------------------------------------------------------------
// Floating conversions: the C library's digits, the engine's padding.

TEST(Snprintf, DoubleConversionsMatchTheLibrary) {
  // Each pattern meets each value, negative zero, the smallest subnormal, infinities and NaN
  // included. The space flag works here, unlike for integers, and zero fill must treat infinities
  // and NaN as the library does.
  const char *patterns[] = {"%e",    "%f",      "%g",        "%.3e",    "%.0f",   "%10.2f|",
                            "%-10.2f|", "%+.3g", "% f",      "%010.3f", "%+012.3e", "%.20g",
                            "%5.1f", "%.30f",   "%-+8.0e|", "%012g",   "% 09.2f", "%.0e"};
  const double values[] = {0.0, -0.0, 1.5, -1.5, 0.1, 123456.789, 1e-10, 1e21, -9.87654321e-300,
                           5e-324, std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()};
  for (const char *pattern : patterns) {
    for (double value : values) {
      EXPECT_EQ(format(pattern, value), library(pattern, value)) << pattern << " " << value;
    }
  }
}

TEST(Snprintf, DoublesNeedNoFixedBuffer) {
  // %f of 1e300 has 301 digits before the point; large precisions end in
  // zeros past the exact digits.
  EXPECT_EQ(format("%f", 1e300), library("%f", 1e300));
  EXPECT_EQ(format("%f", -std::numeric_limits<double>::max()),
            library("%f", -std::numeric_limits<double>::max()));
  EXPECT_EQ(format("%.2000f", 0.1), library("%.2000f", 0.1));
  EXPECT_EQ(format("%.1500e", 1e-300), library("%.1500e", 1e-300));
  // The longest texts here are about 3000 characters, well inside the helpers' 8192-byte buffers;
  // a longer one would be cut and compared only in part.
  EXPECT_EQ(format("%-3000.1200g|", 1.0 / 3), library("%-3000.1200g|", 1.0 / 3));
  EXPECT_EQ(format("%03000.1200e", 2.5), library("%03000.1200e", 2.5));
}

TEST(Snprintf, DoublePatternsKeepNoStarOrSizeForTheLibrary) {
  // Width, precision and value are taken from the arguments in that order: 8, 2, then 3.14159,
  // which gives "3.14" behind four spaces.
  EXPECT_EQ(format("%*.*f|", 8, 2, 3.14159), "    3.14|");
  EXPECT_EQ(format("%-*.*e|%d", 12, 1, 2.5, 7), "2.5e+00     |7");
  // The sizes L, l and h change nothing for a floating conversion; the argument is read as a
  // double in each case.
  EXPECT_EQ(format("%Lf %lf %hg", 1.5, 2.5, 3.5), "1.500000 2.500000 3.5");
  EXPECT_EQ(format("%1$Lf %2$*.*f", 1.5, 2.0), "");  // * with numbers: rejected
}

// Random formats of the conversions both engines define alike: l and ll
// integers without the space flag and without precision 0 of 0, strings
// without zero fill or precision 0, and doubles.
TEST(Snprintf, RandomFormatsMatchTheLibrary) {
  // The fixed seed makes a failure repeatable. One random number r supplies the choices for a
  // pattern, and each step shifts out the bits it has used.
  std::mt19937_64 rng(11);
  const char *words[] = {"", "a", "hello", "a longer string of text"};
  char pattern[40];
  for (int i = 0; i < 200000; i++) {
    uint64 r = rng();
    int kind = static_cast<int>(r % 3);
    r >>= 2;
    char *p = pattern;
    *p++ = '%';
    const char *flags = kind == 2 ? "-+ 0" : kind == 0 ? "-+0" : "-";
    for (const char *f = flags; *f != '\0'; f++, r >>= 1) {
      if (r & 1) *p++ = *f;
    }
    // One bit decides whether there is a width and five bits give it, 0 to 31. A width of 0 reads
    // as a 0 flag with no width, which has nothing to fill.
    if (r & 1) p += std::snprintf(p, 8, "%d", static_cast<int>(r >> 1 & 31));
    r >>= 6;
    bool precise = (r & 1) != 0;
    int precision = static_cast<int>(r >> 1 & 31);
    r >>= 6;
    // Precision 0 is raised to 1 for strings, since the engine then leaves out the padding that
    // the library writes.
    if (kind == 1 && precision == 0) precision = 1;
    if (precise) p += std::snprintf(p, 8, ".%d", precision);
    if (kind == 0) {
      const char *sizes[] = {"l", "ll"};
      const char *letters = "diuxXo";
      bool wide = (r & 1) != 0;
      p += std::snprintf(p, 8, "%s%c", sizes[wide], letters[(r >> 1) % 6]);
      *p = '\0';
      // The random shift spreads the values over all lengths; otherwise nearly all would have
      // close to 64 significant bits.
      uint64 bits = rng() >> (rng() % 64);
      // The test for zero must look at the bits that will be passed: 0x100000000 is not zero, but
      // as a 32-bit argument it is.
      if (precise && precision == 0 && (wide ? bits : static_cast<uint32>(bits)) == 0) bits = 1;
      if (wide) {
        // ASSERT ends the loop at the first mismatch, which keeps one fault from filling the log
        // with thousands of reports.
        ASSERT_EQ(format(pattern, bits), library(pattern, bits)) << pattern;
      } else {
        ASSERT_EQ(format(pattern, static_cast<uint32>(bits)), library(pattern, static_cast<uint32>(bits)))
            << pattern;
      }
    } else if (kind == 1) {
      *p++ = 's';
      *p = '\0';
      const char *word = words[r % 4];
      ASSERT_EQ(format(pattern, word), library(pattern, word)) << pattern;
    } else {
      *p++ = "efg"[r % 3];
      *p = '\0';
      // Random bits reach every kind of double, from subnormals to infinities and NaNs, which a
      // range of numbers would hardly touch.
      double d = std::bit_cast<double>(rng());
      ASSERT_EQ(format(pattern, d), library(pattern, d)) << pattern << " " << d;
    }
  }
}

// ---------------------------------------------------------------------------
// Bounded buffers.

TEST(Snprintf, StoresAtMostTheBufferSize) {
  char buffer[32];
  // The result is the number of characters stored, 4 here, and not the 11 that the full text would
  // need as in C's snprintf.
  EXPECT_EQ(PR_snprintf(buffer, 5, "hello world"), 4);
  EXPECT_STREQ(buffer, "hell");
  EXPECT_EQ(PR_snprintf(buffer, 32, "hello world"), 11);
  EXPECT_STREQ(buffer, "hello world");
  EXPECT_EQ(PR_snprintf(buffer, 1, "hello"), 0);
  EXPECT_EQ(buffer[0], '\0');

  // "hi" and its NUL fill bytes 0 to 2. The last byte is written even for a short text, so the
  // size passed must not exceed the real buffer.
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(PR_snprintf(buffer, 32, "hi"), 2);
  EXPECT_STREQ(buffer, "hi");
  EXPECT_EQ(buffer[3], 'x');  // untouched ...
  EXPECT_EQ(buffer[31], '\0');  // ... but the last byte is always NUL

  std::memset(buffer, 'x', sizeof buffer);
  // With size 0 there is no last byte, so nothing at all is written.
  EXPECT_EQ(PR_snprintf(buffer, 0, "hi"), 0);
  EXPECT_EQ(buffer[0], 'x');
}

TEST(Snprintf, RejectedFormatOrBadArgumentsStoreOnlyTheFinalNul) {
  char buffer[8];
  std::memset(buffer, 'x', sizeof buffer);
  // The first conversion is valid by itself, yet nothing of it is stored: the whole format is
  // checked before any output.
  EXPECT_EQ(PR_snprintf(buffer, sizeof buffer, "%1$s %s", "a", "b"), 0);
  EXPECT_EQ(std::string(buffer, 7), "xxxxxxx");
  EXPECT_EQ(buffer[7], '\0');
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(PR_snprintf(buffer, sizeof buffer, nullptr), 0);
  EXPECT_EQ(buffer[7], '\0');
  EXPECT_EQ(PR_snprintf(nullptr, 8, "abc"), 0);
}

TEST(Snprintf, CountConversionStoresTheDistance) {
  char buffer[16];
  intn n = -1, m = -1;
  // "abc" puts the first count at 3, and the five digits of 12345 bring the second to 8.
  PR_snprintf(buffer, sizeof buffer, "abc%n%d%n", &n, 12345, &m);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(m, 8);
  // The count stops at the buffer size of 4, so it includes the last byte, which the closing NUL
  // then takes.
  PR_snprintf(buffer, 4, "abcdef%n", &n);  // what was stored
  EXPECT_EQ(n, 4);
  // A null pointer for the count is passed over and the text goes on.
  EXPECT_EQ(format("a%nb", static_cast<intn *>(nullptr)), "ab");
}

// ---------------------------------------------------------------------------
// Numbered arguments.

// An output function that keeps every piece it is handed.
struct Pieces {
  std::vector<std::string> seen;
  // -1 means that no piece is refused; 0 would refuse the very first.
  int stopAfter = -1;  // refuse the piece after this many
};

// A piece is known by its count and need not end in NUL, so it is copied with its length. A
// negative result tells the engine to stop.
intn collect(void *closure, const char *text, uintn count) {
  Pieces &p = *static_cast<Pieces *>(closure);
  if (p.stopAfter >= 0 && static_cast<int>(p.seen.size()) >= p.stopAfter) return -1;
  p.seen.emplace_back(text, count);
  return 0;
}


TEST(Numbered, ReorderAndRepeatArguments) {
  EXPECT_EQ(format("%2$s %1$s", "a", "b"), "b a");
  EXPECT_EQ(format("%1$d %1$d", 7), "7 7");
  EXPECT_EQ(format("%1$d %1$ld", 70000), "4464 70000");  // one argument, two sizes
  // Arguments of different widths lie before the string, so the engine must know the sizes of the
  // double and the 64-bit integer to find the third. 1 << 40 is 1099511627776.
  EXPECT_EQ(format("%3$s %1$.2f %2$lld %1$e", 1.5, int64{1} << 40, "x"),
            "x 1.50 1099511627776 1.500000e+00");
  EXPECT_EQ(format("%1$-4d|%2$05.1f|%%", 3, 2.25), "3   |002.2|%");
}

TEST(Numbered, MoreThanTwentyConversionsUseAHeapTable) {
  std::string pattern;
  // Counting down makes the first conversion need the last argument, so the whole table has to be
  // filled before any output.
  for (int i = 21; i >= 1; i--) pattern += "%" + std::to_string(i) + "$d,";
  EXPECT_EQ(format(pattern.c_str(), 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18,
                   19, 20, 21),
            "21,20,19,18,17,16,15,14,13,12,11,10,9,8,7,6,5,4,3,2,1,");
}

TEST(Numbered, RejectsFormatsThatCannotPlaceTheirArguments) {
  // Arguments are found by stepping over those before them, so each one up to the highest number
  // needs a single known width and sort. The entries below break that in different ways.
  const char *rejected[] = {
      "%1$s %s",      // numbered and unnumbered mixed
      "%s %1$s",
      "%3$s",         // beyond the count of numbered conversions
      "%0$s",
      "%1$*d",        // * with numbers
      "%1$.*d",
      "%1$y",         // a letter without an argument kind
      "%1$C",
      "%2$s %2$s",    // a gap: the width of argument 1 is unknown
      "%1$d %1$lld",  // one argument read at two widths
      "%1$f %1$s",
      // One argument read as two sorts of the same width: an integer, a
      // pointer or a double.
      "%1$d %1$s",
      "%1$s %1$d",
      "%1$lx %1$n",
      "%1$p %1$u",
      "%1$lld %1$f",
      "%1$e %1$llu",
      "%2$s %1$s %2$c",
  };
  for (const char *pattern : rejected) {
    char buffer[8] = "xxxxxxx";
    // The same format goes through all four entry points, and each has its own sign of failure: 0,
    // null, null and PR_SXPRINTF_FAILED. The buffer seems untouched because its last byte, the one
    // that is written, was NUL already.
    EXPECT_EQ(PR_snprintf(buffer, sizeof buffer, pattern, "a", "b", "c"), 0) << pattern;
    EXPECT_STREQ(buffer, "xxxxxxx") << pattern;
    EXPECT_EQ(PR_smprintf(pattern, "a", "b", "c"), nullptr) << pattern;
    EXPECT_EQ(PR_sprintf_append(nullptr, pattern, "a", "b", "c"), nullptr) << pattern;
    Pieces p;
    EXPECT_EQ(PR_sxprintf(collect, &p, pattern, "a", "b", "c"), PR_SXPRINTF_FAILED) << pattern;
    EXPECT_TRUE(p.seen.empty()) << pattern;
  }
  // The integer is never read as a string's address.
  EXPECT_EQ(PR_smprintf("%1$d %1$s", 5), nullptr);
  EXPECT_EQ(format("%2$s %1$d %2$.1s", 5, "ab"), "ab 5 a");  // the same sort twice
}

// ---------------------------------------------------------------------------
// Heap strings.

struct HeapString {
  // Owns a string made by the heap functions and gives it back with rt_free at the end of the
  // scope, also when an ASSERT leaves the test early. Null, the sign of failure, is skipped.
  char *text;
  explicit HeapString(char *t) : text(t) {}
  ~HeapString() {
    if (text != nullptr) rt_free(text);
  }
};

TEST(Smprintf, MakesANewHeapString) {
  HeapString s(PR_smprintf("%d-%s-%.2f", 5, "x", 0.125));
  ASSERT_NE(s.text, nullptr);
  // 0.125 lies exactly between two results and goes to the even digit, 0.12.
  EXPECT_STREQ(s.text, "5-x-0.12");
  // An empty format still gives a block holding just the NUL, so null can only mean failure.
  HeapString empty(PR_smprintf(""));
  ASSERT_NE(empty.text, nullptr);
  EXPECT_STREQ(empty.text, "");
  EXPECT_EQ(PR_smprintf(nullptr), nullptr);
}

TEST(Smprintf, GrowsPastManyPiecesAndIntoHugeMemory) {
  std::string big(60000, 'q');
  HeapString s(PR_smprintf("<%s>%d", big.c_str(), 42));
  ASSERT_NE(s.text, nullptr);
  EXPECT_EQ(std::string(s.text), "<" + big + ">42");
  // 70000 bytes outgrow a 16-bit block: the string moves to huge memory
  // whole instead of wrapping.
  std::string huge(70000, 'q');
  HeapString whole(PR_smprintf("%s!", huge.c_str()));
  ASSERT_NE(whole.text, nullptr);
  EXPECT_EQ(std::strlen(whole.text), 70001u);
  // 60000 + 0 + 3 + 1 = 60004: an empty piece in the middle must neither end the string nor
  // disturb its length.
  HeapString many(PR_smprintf("%s%s%s%s", big.c_str(), "", "abc", "d"));
  ASSERT_NE(many.text, nullptr);
  EXPECT_EQ(std::strlen(many.text), 60004u);
}

TEST(Smprintf, CountConversionSaturatesPastTheLargestInt) {
  std::string big(40000, 'q');
  intn n = 0;
  HeapString s(PR_smprintf("%s%n", big.c_str(), &n));
  // intn holds 16 bits, so a distance of 40000 is stored as 32767 and doesn't wrap to a negative
  // number.
  EXPECT_EQ(n, 32767);
}

TEST(SprintfAppend, AppendsToAHeapString) {
  char *s = PR_sprintf_append(nullptr, "x");
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s, "x");
  // The old pointer is given up with the call, since growing may move the string; only the
  // returned one may be used afterwards.
  s = PR_sprintf_append(s, "%d", 12);
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s, "x12");
  intn n = 0;
  // Three characters from before and two new ones make the 5 checked below.
  s = PR_sprintf_append(s, "ab%n", &n);
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s, "x12ab");
  EXPECT_EQ(n, 5);  // the distance includes the string appended to
  HeapString done(s);
}

TEST(SprintfAppend, FailureFreesTheString) {
  char *s = PR_sprintf_append(nullptr, "abc");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(PR_sprintf_append(s, "%1$s %s", "a", "b"), nullptr);  // s is freed
  EXPECT_EQ(PR_sprintf_append(nullptr, nullptr), nullptr);
}

// ---------------------------------------------------------------------------
// Output functions.

TEST(Sxprintf, HandsEveryPieceToTheOutputFunction) {
  Pieces p;
  // Ordinary text arrives one character at a time and the closing NUL as a piece of its own, which
  // the count of 3 includes.
  EXPECT_EQ(PR_sxprintf(collect, &p, "ab"), 3);
  EXPECT_EQ(p.seen, (std::vector<std::string>{"a", "b", std::string(1, '\0')}));
  p.seen.clear();
  // "<hello>" is 7 characters, "  +42" is 5 and the NUL makes 13.
  EXPECT_EQ(PR_sxprintf(collect, &p, "<%s>%+5d", "hello", 42), 13);
  // Only a minimum is asked for, because how the padded number is split into pieces is left open;
  // the joined text is what must match.
  ASSERT_GE(p.seen.size(), 5u);
  EXPECT_EQ(p.seen[0], "<");
  EXPECT_EQ(p.seen[1], "hello");
  EXPECT_EQ(p.seen[2], ">");
  std::string joined;
  for (const std::string &piece : p.seen) joined += piece;
  EXPECT_EQ(joined, std::string("<hello>  +42", 13));
}

TEST(Sxprintf, StopsWhenTheOutputFunctionRefuses) {
  Pieces p;
  p.stopAfter = 2;
  // Two characters are accepted and the third is refused. The call then reports failure and hands
  // over nothing more.
  EXPECT_EQ(PR_sxprintf(collect, &p, "abcdef"), PR_SXPRINTF_FAILED);
  EXPECT_EQ(p.seen.size(), 2u);
  p.seen.clear();
  p.stopAfter = -1;
  EXPECT_EQ(PR_sxprintf(collect, &p, "%1$s %s", "a", "b"), PR_SXPRINTF_FAILED);
  EXPECT_TRUE(p.seen.empty());
  EXPECT_EQ(PR_sxprintf(nullptr, &p, "x"), PR_SXPRINTF_FAILED);
}

TEST(Sxprintf, LongPiecesGoInPartsAndTheCountSaturates) {
  std::string big(70000, 'q');
  Pieces p;
  // 70000 characters and the NUL are more than the 16-bit result can hold, so it stays at 0xFFFE.
  // The string comes as 65535 and 4465 bytes, and the NUL is the third piece.
  EXPECT_EQ(PR_sxprintf(collect, &p, "%s", big.c_str()), 0xFFFE);
  ASSERT_EQ(p.seen.size(), 3u);
  EXPECT_EQ(p.seen[0].size(), 65535u);
  EXPECT_EQ(p.seen[1].size(), 70000u - 65535u);
}

// ---------------------------------------------------------------------------
// Through a host's heap and environment.

// A host heap that refuses blocks once its budget is spent, and counts.
struct HostHeap {
  // Counts calls that hand out or resize a block, not bytes. At 0 both kinds are refused.
  int budget = 1000;
  int released = 0;
  int environmentReads = 0;
  std::string lastName;
} g_heap;

void *hostAllocate(uint16 size) {
  if (g_heap.budget == 0) return nullptr;
  g_heap.budget--;
  return std::malloc(size);
}
void *hostReallocate(void *block, uint16 size) {
  // A refusal leaves the old block as it was, like a failed realloc, so the caller still has to
  // release it.
  if (g_heap.budget == 0) return nullptr;
  g_heap.budget--;
  return std::realloc(block, size);
}
void hostRelease(void *block) {
  g_heap.released++;
  std::free(block);
}
char *hostGetEnv(const char *name) {
  g_heap.environmentReads++;
  g_heap.lastName = name;
  return nullptr;
}

class WithHost : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clearing the table first leaves the services not set below at null.
    table_ = {};
    table_.allocate = hostAllocate;
    table_.reallocate = hostReallocate;
    table_.release = hostRelease;
    table_.getEnv = hostGetEnv;
    PR_MDInit(&table_);
  }
  // Takes the table out of use while it still exists, since it is a member that goes away with the
  // fixture.
  void TearDown() override { PR_MDInit(nullptr); }
  PRHostServices table_;
};

TEST_F(WithHost, FailedGrowthFreesThePartialString) {
  // "0123456789" fits into the first block; the 100 characters after it need growth, which is
  // refused, and the partial string is released. The second call gets no block at all, so there is
  // nothing to free and the count stays at 1.
  g_heap.budget = 1;  // the first 32 bytes, no more
  std::string text(100, 'q');
  EXPECT_EQ(PR_smprintf("%s%s", "0123456789", text.c_str()), nullptr);
  EXPECT_EQ(PR_smprintf("0123456789012345678901234567890123456789"), nullptr);
  EXPECT_EQ(g_heap.released, 1);
}

TEST_F(WithHost, FailedAppendFreesTheString) {
  char *s = PR_smprintf("abc");
  ASSERT_NE(s, nullptr);
  g_heap.budget = 0;
  // The append frees s itself when it fails, so the test must neither use nor free it again.
  EXPECT_EQ(PR_sprintf_append(s, "%s", "more"), nullptr);
  EXPECT_EQ(g_heap.released, 1);
}

TEST_F(WithHost, ANumberedTableWithoutMemoryRejectsTheFormat) {
  // 21 numbered conversions need a table from the heap. Without it the result is the same as for a
  // malformed format: 0 and no text.
  g_heap.budget = 0;
  std::string pattern;
  for (int i = 1; i <= 21; i++) pattern += "%" + std::to_string(i) + "$d";
  char buffer[8] = "xxxxxxx";
  EXPECT_EQ(PR_snprintf(buffer, sizeof buffer, pattern.c_str(), 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11,
                        12, 13, 14, 15, 16, 17, 18, 19, 20, 21),
            0);
  EXPECT_STREQ(buffer, "xxxxxxx");
}

TEST_F(WithHost, DiagnosticsSettingIsReadOnce) {
  char buffer[8];
  PR_snprintf(buffer, sizeof buffer, "%d", 1);
  PR_snprintf(buffer, sizeof buffer, "%1$s %s", "a", "b");
  // Two calls, the second with a rejected format, ask the host for the variable once between them.
  EXPECT_EQ(g_heap.environmentReads, 1);
  EXPECT_EQ(g_heap.lastName, "CORVANE_LOCALIZATION_DEBUG");
}

}  // namespace
