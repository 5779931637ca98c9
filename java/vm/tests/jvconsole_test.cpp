// The bounded formatter and the console.
#include <gtest/gtest.h>

#include <string.h>

#include "jvalloc.h"
#include "beanvm16/jvconsole.h"
#include "jvhooks_fixture.h"

namespace {

// size is the limit handed to the formatter, not the size of the real buffer. result is the count
// of characters written without the ending zero, or -1, in which case out is just the text that
// got in before the failure.
struct FormatCase {
  int32 size;
  const char *format;
  int kind; /* 0 none, 1 an int, 2 a long, 3 a text */
  int32 number;
  const char *text;
  int16 result;
  std::string out;
};

// The call is variadic, so nothing converts the argument to suit the format: kind has to name the
// type that the conversion in c.format reads.
int16 format(const FormatCase &c, char *buffer) {
  switch (c.kind) {
    case 1: return vmFormatString(buffer, c.size, c.format, int(c.number));
    case 2: return vmFormatString(buffer, c.size, c.format, c.number);
    case 3: return vmFormatString(buffer, c.size, c.format, c.text);
    default: return vmFormatString(buffer, c.size, c.format);
  }
}

TEST(Formatter, ConversionsWidthsAndLimits) {
  const FormatCase cases[] = {
      {4, "%s", 3, 0, "abcdef", -1, "abc"},
      {16, "%s", 3, 0, "abcdef", 6, "abcdef"},
      {16, "%5d", 1, -42, nullptr, 6, "   -42"},
      {16, "%05d", 1, -42, nullptr, 5, "-0042"},
      {16, "%05d", 1, 42, nullptr, 5, "00042"},
      {16, "%-5d|", 1, -42, nullptr, 7, "-42   |"},  // the width counts digits only
      {16, "%d", 1, 0x12345, nullptr, 4, "9029"},  // 16 bits without 'l'
      {16, "%ld", 2, -100000, nullptr, 7, "-100000"},
      {16, "%u", 1, -1, nullptr, 5, "65535"},
      {16, "%lu", 2, -1, nullptr, 10, "4294967295"},
      {16, "%o", 1, 8, nullptr, 2, "10"},
      {16, "%lX", 2, int32(0xBEEF1234), nullptr, 8, "BEEF1234"},
      {16, "%x", 1, 0xBEEF, nullptr, 4, "beef"},
      {16, "%.2s", 3, 0, "hello", 2, "he"},
      {16, "%-4s|", 3, 0, "ab", 5, "ab  |"},
      {16, "%4s|", 3, 0, "ab", 5, "  ab|"},
      {16, "a\x01" "b", 0, 0, nullptr, 4, "a^Ab"},
      {16, "\x7F\t\n", 0, 0, nullptr, 4, "^_\t\n"},
      {16, "%.3d", 1, 12345, nullptr, 3, "123"},
      {4, "%d", 1, 12345, nullptr, -1, "123"},
      {16, "%c", 1, 'Q', nullptr, 1, "Q"},
      {16, "100%%", 0, 0, nullptr, 4, "100%"},
      {16, "%q", 0, 0, nullptr, -1, ""},
      {16, "ab%", 0, 0, nullptr, -1, "ab"},
      {16, "%s", 3, 0, nullptr, -1, ""},
      {3, "abc", 0, 0, nullptr, -1, "ab"},
      {3, "\x01", 0, 0, nullptr, 2, "^A"},
      {2, "\x01", 0, 0, nullptr, -1, "^"},
  };
  for (const FormatCase &c : cases) {
    char buffer[32];
    // The filler makes stray writes visible. The largest size here is 16, so buffer[c.size] is
    // still inside the 32 bytes and has to stay 'x'.
    memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(format(c, buffer), c.result) << c.format;
    // On -1 what was written stays, ended only by the zero at size - 1.
    EXPECT_EQ(std::string(buffer).substr(0, c.out.size()), c.out) << c.format;
    // Only a success is compared whole. For "ab%" with size 16 the filler follows "ab" up to the
    // zero at index 15, so a full comparison would fail on a correct result.
    if (c.result >= 0) {
      EXPECT_EQ(std::string(buffer), c.out) << c.format;
    }
    // This holds for short results too: "abcdef" with size 16 ends at index 6, and index 15 is
    // zero as well.
    EXPECT_EQ(buffer[c.size - 1], 0) << c.format;
    EXPECT_EQ(buffer[c.size], 'x') << c.format;  // nothing past the buffer
  }
  // High characters are not control characters.
  char buffer[8];
  EXPECT_EQ(vmFormatString(buffer, sizeof buffer, "\xE9\x85"), 2);
  EXPECT_EQ(std::string(buffer), "\xE9\x85");
  // No buffer, or no room at all: -1 and nothing written.
  EXPECT_EQ(vmFormatString(nullptr, 8, "x"), -1);
  buffer[0] = 'x';
  EXPECT_EQ(vmFormatString(buffer, 0, "x"), -1);
  EXPECT_EQ(buffer[0], 'x');
}

TEST(Console, CharArraysPrintInLines) {
  jvt::StartVM();
  jvt::ResetHooks();
  HArray *chars = ArrayAlloc(T_CHAR, 200);
  for (int32 i = 0; i < 200; ++i) static_cast<unicode *>(chars->body)[i] = static_cast<unicode>('a' + i % 26);
  std::vector<std::string> lines;
  // A lambda without captures is what converts to a plain function pointer, so the hook reaches
  // the local vector through a static pointer.
  static std::vector<std::string> *sink;
  sink = &lines;
  ConsoleOutputHook old = SetConsoleOutputHook([](FILE *, const char *format, va_list args) -> int32 {
    EXPECT_STREQ(format, "%s");
    // Since the format is "%s", the one argument is the finished text, and push_back copies it
    // before the hook returns.
    sink->push_back(va_arg(args, const char *));
    return 0;
  });
  // The 200 characters reach the hook in three calls of 91, 91 and 18.
  EXPECT_EQ(PrintJavaCharArray(chars, 0, 200), 200);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].size(), 91u);
  EXPECT_EQ(lines[1].size(), 91u);
  EXPECT_EQ(lines[2].size(), 18u);
  EXPECT_EQ(lines[0].substr(0, 3), "abc");
  lines.clear();
  static_cast<unicode *>(chars->body)[1] = 0x20AC;
  // The result is the offset plus the count of array characters, not of printed ones: three
  // characters print as nine here, and the result is still 3.
  EXPECT_EQ(PrintJavaCharArray(chars, 0, 3), 3);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "a\\<20AC>c");
  lines.clear();
  EXPECT_EQ(PrintJavaCharArray(chars, 5, 0), 5);
  // A null array prints nothing but still advances the position: 5 + 3 gives 8.
  EXPECT_EQ(PrintJavaCharArray(nullptr, 5, 3), 8);
  EXPECT_TRUE(lines.empty());
  // A pieced array prints from its later pieces too.
  HArray *big = ArrayAlloc(T_CHAR, 20000);
  // An array this long is not one block, so each element's address is looked up instead of
  // indexing body.
  for (int32 i = 0; i < 20000; ++i) *static_cast<unicode *>(ArrayElementAddress(big, i)) = 'p';
  *static_cast<unicode *>(ArrayElementAddress(big, 19999)) = 'z';
  // Elements 19990 to 19999 are nine 'p' and the final 'z', which lies in a later piece.
  PrintJavaCharArray(big, 19990, 10);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "pppppppppz");
  // The hook writes through sink into lines, so the former hook goes back before lines is
  // destroyed.
  SetConsoleOutputHook(old);
}

TEST(Console, WithoutAHookTextGoesToTheStream) {
  jvt::StartVM();
  // With the hook removed, ConsolePrintf writes to the stream it is given, and ConsolePuts, which
  // takes none, to stderr.
  ConsoleOutputHook old = SetConsoleOutputHook(nullptr);
  FILE *f = tmpfile();
  ConsolePrintf(f, "# %s %d\n", "x", 5);
  // A stream open for update needs repositioning between writing and reading.
  rewind(f);
  char line[16] = {};
  ASSERT_NE(fgets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "# x 5\n");
  fclose(f);
  testing::internal::CaptureStderr();
  ConsolePuts("to the error stream\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "to the error stream\n");
  SetConsoleOutputHook(old);
}

}  // namespace
