// The code page's string calls: lengths and copies, the dictionary order
// of lstrcmp and lstrcmpi, upper and lower case of code page 1252 in place
// and for one character, and stepping through double-byte characters.
#include "win16/ansi.h"
#include "win16/input.h"
#include "win16/keyboard.h"
#include "win16/window.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string upper(std::string s) { return AnsiUpper(s.data()); }
std::string lower(std::string s) { return AnsiLower(s.data()); }
char upperChar(BYTE c) {
  return static_cast<char>(
      reinterpret_cast<uintptr_t>(AnsiUpper(const_cast<char *>(MAKEINTRESOURCE(c)))));
}

}  // namespace

TEST(Ansi, LengthsAndCopies) {
  char buffer[32] = "#";
  EXPECT_EQ(lstrcpy(buffer, "Net"), buffer);
  EXPECT_EQ(lstrcat(buffer, "scope"), buffer);
  EXPECT_STREQ(buffer, "Netscope");
  EXPECT_EQ(lstrlen(buffer), 8);
  EXPECT_EQ(lstrlen(""), 0);
  std::string huge(100000, 'a');
  EXPECT_EQ(lstrlen(huge.c_str()), 32767) << "the length is a 16-bit int";
}

TEST(Ansi, StringsCompareAsADictionaryOrdersThem) {
  struct Case {
    const char *a, *b;
    INT16 cmp, cmpi;
  } cases[] = {
      {"apple", "apple", 0, 0}, {"a", "B", -1, -1},  // not the codes' order, where 'B' < 'a'
      {"a", "A", -1, 0},                             // equal but for case: lower case first
      {"A", "b", -1, -1},       {"Zebra", "apple", 1, 1},
      {"abc", "abcd", -1, -1},  {"abcd", "ABC", 1, 1},
      {"Mixed", "mixed", 1, 0}, {"caf\xE9", "CAF\xC9", -1, 0},  // accented letters have case too
      {"1", "a", -1, -1},       {"", "", 0, 0},
      {"", "a", -1, -1},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(lstrcmp(c.a, c.b), c.cmp) << c.a << " : " << c.b;
    EXPECT_EQ(lstrcmp(c.b, c.a), -c.cmp) << c.b << " : " << c.a;
    EXPECT_EQ(lstrcmpi(c.a, c.b), c.cmpi) << c.a << " : " << c.b;
  }
}

TEST(Ansi, CaseOfCodePage1252) {
  EXPECT_EQ(upper("Hello, w\xF6rld! \xE9\xE0\xFF \x9A\x9C \xDF \xF7"),
            "HELLO, W\xD6RLD! \xC9\xC0\x9F \x8A\x8C \xDF \xF7");
  EXPECT_EQ(lower("HELLO \xC9\xC0\x9F \x8A\x8C \xD7 123"), "hello \xE9\xE0\xFF \x9A\x9C \xD7 123");
  struct Case {
    BYTE in, out;
  } chars[] = {{'q', 'Q'}, {'Q', 'Q'}, {0xE7, 0xC7}, {0xFF, 0x9F}, {'1', '1'}, {0xDF, 0xDF}};
  for (const Case &c : chars) EXPECT_EQ(static_cast<BYTE>(upperChar(c.in)), c.out) << int(c.in);
}

TEST(Ansi, DoubleByteCharactersAreSteppedOverWhole) {
  // "A", a double-byte character whose trail byte is 'a', "b".
  const char text[] =
      "A\x82"
      "ab";
  EXPECT_EQ(AnsiNext(text + 1), text + 2) << "one byte each in code page 1252";
  EXPECT_EQ(GetSystemMetrics(SM_DBCSENABLED), 0);
  w16_SetDoubleByteCodePage(TRUE);
  EXPECT_EQ(GetSystemMetrics(SM_DBCSENABLED), 1);
  EXPECT_TRUE(IsDBCSLeadByte(0x82));
  EXPECT_FALSE(IsDBCSLeadByte('a'));
  EXPECT_EQ(AnsiNext(text), text + 1);
  EXPECT_EQ(AnsiNext(text + 1), text + 3);
  EXPECT_EQ(AnsiNext(text + 4), text + 4) << "the terminator";
  EXPECT_EQ(AnsiPrev(text, text + 3), text + 1);
  EXPECT_EQ(AnsiPrev(text, text + 2), text + 1) << "from a trail byte back to its lead";
  EXPECT_EQ(AnsiPrev(text, text + 1), text);
  EXPECT_EQ(AnsiPrev(text, text), text);
  EXPECT_EQ(upper(text),
            "A\x82"
            "aB")
      << "a trail byte keeps its case";
  const char cut[] = "x\x82";  // a lead byte at the end stands alone
  EXPECT_EQ(AnsiNext(cut + 1), cut + 2);
  EXPECT_EQ(upper("\xE9"), "\xE9") << "only A-Z change case here";
  w16_SetDoubleByteCodePage(FALSE);
  EXPECT_EQ(upper(text),
            "A\x82"
            "AB");
}
