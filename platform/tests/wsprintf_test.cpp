// wsprintf's formats as Windows 3.1 documents them (16-bit integers unless
// "l" says 32), the 1024-byte limit whatever the arguments, and null strings.
#include "win16/wsprintf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Passes its arguments to wvsprintf and checks on the way that the returned count equals the
// length of the text, terminator not counted. A failed count is reported with the format that
// caused it.
std::string format(const char *f, ...) {
  char out[W16_WSPRINTF_MAX + 64];
  // Filled with a visible character so that a terminator in the wrong place changes what strlen
  // finds.
  std::memset(out, '#', sizeof out);
  va_list args;
  va_start(args, f);
  INT16 n = wvsprintf(out, f, args);
  va_end(args);
  EXPECT_EQ(n, static_cast<INT16>(std::strlen(out))) << f;
  return out;
}

}  // namespace

// The results are computed while the table is built; the loop only compares. Without "l" the value
// is cut to 16 bits: 40000 becomes 40000 - 65536 = -25536, and 0x12345 keeps 2345.
TEST(Wsprintf, EveryFormat) {
  struct Case {
    std::string got, want;
  } cases[] = {
      {format("plain"), "plain"},
      {format("%d %i", 42, -7), "42 -7"},
      {format("%d", 40000), "-25536"},  // a 16-bit int
      {format("%u", -1), "65535"},
      {format("%ld %li", 40000L, -2147483647L - 1), "40000 -2147483648"},
      {format("%lu", 4294967295UL), "4294967295"},
      {format("%x %X", 0xBEEF, 0xBEEF), "beef BEEF"},
      {format("%x", 0x12345), "2345"},
      {format("%lx %lX", 0xDEADBEEFUL, 0xCAFEUL), "deadbeef CAFE"},
      {format("%#x %#X %#x", 255, 255, 0), "0xff 0XFF 0"},
      {format("[%5d] [%-5d] [%05d] [%05d]", 42, 42, 42, -42), "[   42] [42   ] [00042] [-0042]"},
      {format("[%.3d] [%6.3d] [%.3u]", 7, -7, 5), "[007] [  -007] [005]"},
      {format("[%c%c] [%3c] [%-3c]", 'o', 'k', 'x', 'y'), "[ok] [  x] [y  ]"},
      {format("[%s] [%8s] [%-8s] [%.3s]", "abc", "abc", "abc", "abcdef"),
       "[abc] [     abc] [abc     ] [abc]"},
      {format("%s and %.2s", static_cast<const char *>(nullptr),
              static_cast<const char *>(nullptr)),
       "(null) and (n"},
      {format("100%% %w %", 5), "100% w "},  // unknown types print as themselves
  };
  for (const Case &c : cases) EXPECT_EQ(c.got, c.want);
}

// The limit includes the terminator, so the longest result is W16_WSPRINTF_MAX - 1 characters. The
// buffer is twice the limit, which leaves room to see a write beyond it.
TEST(Wsprintf, NeverWritesPastTheLimit) {
  std::string huge(5000, 'x');
  char out[2 * W16_WSPRINTF_MAX];
  std::memset(out, '#', sizeof out);
  // The arguments ask for 10000 characters; the answer is the number written, not the number
  // wanted.
  EXPECT_EQ(wsprintf(out, "%s%s", huge.c_str(), huge.c_str()), W16_WSPRINTF_MAX - 1);
  EXPECT_EQ(out[W16_WSPRINTF_MAX - 1], '\0');
  EXPECT_EQ(out[W16_WSPRINTF_MAX], '#') << "nothing past 1024 bytes";
  EXPECT_EQ(std::string(out), std::string(W16_WSPRINTF_MAX - 1, 'x'));
  // Refilled before each call, so that one overrun is not blamed on the next.
  std::memset(out, '#', sizeof out);
  // The first field alone is 2000 wide and fills the buffer with padding, which is why the last
  // character before the terminator is a blank.
  EXPECT_EQ(wsprintf(out, "%2000d|%-3000s", 1, "a"), W16_WSPRINTF_MAX - 1);
  EXPECT_EQ(out[W16_WSPRINTF_MAX], '#') << "widths cannot push past it either";
  EXPECT_EQ(out[W16_WSPRINTF_MAX - 2], ' ');
  std::memset(out, '#', sizeof out);
  EXPECT_EQ(wsprintf(out, huge.c_str()), W16_WSPRINTF_MAX - 1) << "nor a long format";
  EXPECT_EQ(out[W16_WSPRINTF_MAX], '#');
}
