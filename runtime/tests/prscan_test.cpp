// The runtime's scanner behind rt_sscanf.
#include "basert16/prhost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

constexpr unsigned char kUntouched = 0xEE;

// What one destination should hold afterwards: "-" untouched, "i16:N" and
// "i32:N" a 2- or 4-byte store (nothing beyond it), "c:TEXT" the bytes with
// no terminator, "s:TEXT" the text with its terminator.
std::string describe(const unsigned char *d, const std::string &expected) {
  auto rest = [&](size_t from) {
    for (size_t i = from; i < 16; i++)
      if (d[i] != kUntouched) return false;
    return true;
  };
  if (expected == "-") return rest(0) ? "-" : "written";
  std::string kind = expected.substr(0, expected.find(':'));
  std::string value = expected.substr(expected.find(':') + 1);
  if (kind == "i16") {
    int16 v;
    std::memcpy(&v, d, 2);
    return rest(2) ? "i16:" + std::to_string(v) : "overrun";
  }
  if (kind == "i32") {
    int32 v;
    std::memcpy(&v, d, 4);
    return rest(4) ? "i32:" + std::to_string(v) : "overrun";
  }
  std::string got(reinterpret_cast<const char *>(d), value.size());
  if (kind == "c") return rest(value.size()) ? "c:" + got : "overrun";
  return d[value.size()] == 0 && rest(value.size() + 1) ? "s:" + got : "unterminated";
}

struct Case {
  const char *text;
  const char *format;
  intn result;
  const char *dest[3];
};

}  // namespace

TEST(Scanner, ConversionsStoresAndResults) {
  const Case cases[] = {
      {"12 ab", "%d %s", 2, {"i16:12", "s:ab", "-"}},
      {"3.5", "%f", 0, {"-", "-", "-"}},
      {"0x1F", "%i", 1, {"i16:31", "-", "-"}},
      {"0x1F", "%x", 1, {"i16:0", "-", "-"}},
      {"017 17 -17", "%i %i %i", 3, {"i16:15", "i16:17", "i16:-17"}},
      {"ff FF 777", "%x %X %o", 3, {"i16:255", "i16:255", "i16:511"}},
      {"78", "%o", 1, {"i16:7", "-", "-"}},
      {"9", "%o", 0, {"-", "-", "-"}},
      {"7 8", "%*d%d", 2, {"-", "i16:8", "-"}},
      {"abc", "%2c", 1, {"c:ab", "-", "-"}},
      {"abc", "%2s", 1, {"s:ab", "-", "-"}},
      {"x", "%c", 1, {"c:x", "-", "-"}},
      {"ab", "%5c", 1, {"c:ab", "-", "-"}},           // up to the end of the input
      {"", "%c", 0, {"-", "-", "-"}},
      {"   ", "%s", 0, {"-", "-", "-"}},
      {"  word  next", "%s%s", 2, {"s:word", "s:next", "-"}},
      {"abc", "%*s%d", 1, {"-", "-", "-"}},           // suppressed still counts
      {"70000", "%ld", 1, {"i32:70000", "-", "-"}},
      {"70000", "%d", 1, {"i16:4464", "-", "-"}},      // 16-bit store
      {"70000", "%hd", 1, {"i16:4464", "-", "-"}},     // h is ignored
      {"4294967297", "%ld", 1, {"i32:1", "-", "-"}},   // 32-bit wrap-around
      {"-0x10", "%li", 1, {"i32:-16", "-", "-"}},
      {"+5", "%d", 1, {"i16:5", "-", "-"}},
      {"12345", "%3d%d", 2, {"i16:123", "i16:45", "-"}},
      {"-12345", "%3d", 1, {"i16:-123", "-", "-"}},   // width counts digits only
      {"x=5", "x=%d", 1, {"i16:5", "-", "-"}},
      {"  x = 5", "x = %d", 1, {"i16:5", "-", "-"}},   // literals skip input blanks
      {"y=5", "x=%d", 0, {"-", "-", "-"}},
      {"1,2", "%d,%d", 2, {"i16:1", "i16:2", "-"}},
      {"1;2", "%d,%d", 1, {"i16:1", "-", "-"}},
      {"-", "%d", 0, {"-", "-", "-"}},
      {"5 7", "%d %u", 1, {"i16:5", "-", "-"}},        // unsupported: stops
      {"5", "%d%", 1, {"i16:5", "-", "-"}},
  };
  for (const Case &c : cases) {
    unsigned char d[3][16];
    std::memset(d, kUntouched, sizeof d);
    intn result = rt_sscanf(c.text, c.format, d[0], d[1], d[2]);
    EXPECT_EQ(result, c.result) << c.format << " on '" << c.text << "'";
    for (int i = 0; i < 3; i++)
      EXPECT_EQ(describe(d[i], c.dest[i]), c.dest[i])
          << c.format << " on '" << c.text << "' destination " << i;
  }
}

TEST(Scanner, LiteralDirectivesTakeNoDestination) {
  const Case cases[] = {
      // "%%" matches a percent sign; the next conversion gets the first
      // destination, not the second.
      {"50% 7", "%d%% %d", 2, {"i16:50", "i16:7", "-"}},
      {"%5", "%%%d", 1, {"i16:5", "-", "-"}},
      {"5 %", "%d %%", 1, {"i16:5", "-", "-"}},
      {"5 x", "%d %%", 1, {"i16:5", "-", "-"}},        // mismatch ends the scan
      // Any other character after '%' is matched literally, with the text
      // that follows it up to the next '%', without skipping blanks.
      {"qab9", "%qab%d", 1, {"i16:9", "-", "-"}},
      {"q ab9", "%qab%d", 0, {"-", "-", "-"}},
  };
  for (const Case &c : cases) {
    unsigned char d[3][16];
    std::memset(d, kUntouched, sizeof d);
    EXPECT_EQ(rt_sscanf(c.text, c.format, d[0], d[1], d[2]), c.result) << c.format;
    for (int i = 0; i < 3; i++)
      EXPECT_EQ(describe(d[i], c.dest[i]), c.dest[i]) << c.format << " destination " << i;
  }
}

TEST(Scanner, NullTextOrFormatScansNothing) {
  int16 v = 3;
  EXPECT_EQ(rt_sscanf(nullptr, "%d", &v), 0);
  EXPECT_EQ(rt_sscanf("5", nullptr, &v), 0);
  EXPECT_EQ(v, 3);
}
