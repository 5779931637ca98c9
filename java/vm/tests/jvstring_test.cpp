// Java string conversions, of every size, and the platform encoding.
#include <gtest/gtest.h>

#include <string.h>

#include "basert16/prhost.h"
#include "jvalloc.h"
#include "beanvm16/jvstring.h"
#include "jvhooks_fixture.h"

namespace {

using jvt::Chars;
using jvt::NewString;

class Strings : public testing::Test {
 protected:
  void SetUp() override {
    jvt::StartVM();
    jvt::ResetHooks();
  }
};

TEST_F(Strings, FromCBytesWidenSigned) {
  // The copy stops at the zero byte but the length stays 4: 'c' is within the count and still
  // comes out as 0.
  EXPECT_EQ(Chars(makeJavaString("ab\0cd", 4)), std::u16string(u"ab\0\0", 4));
  // The byte is widened as a signed char: 0xE9 is -23, which becomes 0xFFE9 and not U+00E9.
  EXPECT_EQ(Chars(makeJavaString("A\xE9", 2)), u"A\uFFE9");
  EXPECT_EQ(Chars(makeJavaString(nullptr, 5)), u"");
  EXPECT_EQ(javaStringLength(makeJavaString("abc", 3)), 3);
  EXPECT_EQ(javaStringLength(nullptr), 0);
}

TEST_F(Strings, ToBuffersOfEverySize) {
  Hjava_lang_String *s = NewString(u"h\u00E9\u20AC!");
  // The 'x' filling shows which bytes a call wrote; a size of 1 leaves room for the terminator
  // alone, so c[1] must keep its 'x'.
  char c[8];
  memset(c, 'x', sizeof c);
  EXPECT_STREQ(javaString2CString(s, c, 1), "");
  EXPECT_EQ(c[1], 'x');
  EXPECT_STREQ(javaString2CString(s, c, 3), "h\xE9");
  // Characters are cut to their low byte, so U+20AC becomes 0xAC.
  EXPECT_STREQ(javaString2CString(s, c, 8), "h\xE9\xAC!");
  EXPECT_STREQ(javaString2CString(nullptr, c, 8), "");
  c[0] = 'x';
  javaString2CString(s, c, 0);  // no room, nothing written
  EXPECT_EQ(c[0], 'x');

  unicode u[6];
  memset(u, 0xFF, sizeof u);
  // The result points just past the last character copied. The buffer was filled with 0xFF, so the
  // zeros at u[4] and u[5] show that the unused rest is cleared.
  EXPECT_EQ(javaString2unicode(s, u, 6), u + 4);
  EXPECT_EQ(u[2], 0x20AC);
  EXPECT_EQ(u[4], 0);
  EXPECT_EQ(u[5], 0);
  // A buffer filled to the end gets no terminator: two units are copied and the result is the
  // buffer's end.
  EXPECT_EQ(javaString2unicode(s, u, 2), u + 2);
  EXPECT_EQ(javaString2unicode(nullptr, u, 6), u);
  EXPECT_EQ(u[0], 0);

  EXPECT_EQ(javaStringUTFLength(s), 1 + 2 + 3 + 1);
  // In modified UTF-8 U+0000 takes two bytes, C0 80, so encoded text holds no zero byte before its
  // terminator.
  EXPECT_EQ(javaStringUTFLength(NewString(std::u16string(1, u'\0'))), 2);
  // Null gives -1 here, though javaStringLength gives 0 for it.
  EXPECT_EQ(javaStringUTFLength(nullptr), -1);
  char utf[16];
  EXPECT_STREQ(javaString2UTF(s, utf, sizeof utf), "h\xC3\xA9\xE2\x82\xAC!");
  // 'h' takes one byte and U+00E9 two; with the terminator the four bytes are full, and the
  // three-byte U+20AC is left out whole, not split.
  EXPECT_STREQ(javaString2UTF(s, utf, 4), "h\xC3\xA9");
  EXPECT_STREQ(javaString2UTF(nullptr, utf, 4), "");
  // With a null buffer the function allocates one of the needed size, which the caller releases
  // with rt_free.
  char *fresh = javaString2UTF(s, nullptr, 0);
  EXPECT_STREQ(fresh, "h\xC3\xA9\xE2\x82\xAC!");
  rt_free(fresh);
  char *copy = allocCString(s);
  EXPECT_STREQ(copy, "h\xE9\xAC!");
  rt_free(copy);
  // Unlike allocCString's copy, this one lies in the collected heap and must not be passed to
  // rt_free.
  EXPECT_STREQ(makeCString(s), "h\xE9\xAC!");
}

TEST_F(Strings, FromModifiedUtf8) {
  EXPECT_EQ(Chars(makeJavaStringUTF("caf\xC3\xA9 \xE2\x82\xAC")), u"caf\u00E9 \u20AC");
  EXPECT_EQ(Chars(makeJavaStringUTF("\xC0\x80x")), std::u16string(u"\0x", 2));
  // Decoding stops at a zero byte inside the range; the rest stays 0.
  EXPECT_EQ(Chars(makeJavaStringUTF1("ab\0cd", 5)), std::u16string(u"ab\0\0\0", 5));
  // Malformed input is not refused: these three bytes decode to two characters, each U+0080.
  EXPECT_EQ(Chars(makeJavaStringUTF1("\xFF\xE4\xB8", 3)), u"\u0080\u0080");
}

// Offsets into a shared value array are honoured.
TEST_F(Strings, SubstringsReadFromTheirOffset) {
  // This setting counts only if nothing in the process has asked for the platform encoding before.
  // The converter adds 0x0400 to each byte, so 'a', 0x61, becomes U+0461.
  jvt::Hooks().fileEncoding = "X-WIDE";
  Hjava_lang_String *s = makeJavaStringFromPlatformCString("abcd", 4);
  EXPECT_EQ(Chars(s), u"\u0461\u0462\u0463\u0464");
  auto *body = static_cast<Classjava_lang_String *>(s->body);
  // Narrowing the string to its second and third characters leaves U+0462 and U+0463, whose low
  // bytes are "bc" and which take two UTF-8 bytes each.
  body->offset = 1;
  body->count = 2;
  char c[8];
  EXPECT_STREQ(javaString2CString(s, c, 8), "bc");
  EXPECT_EQ(javaStringUTFLength(s), 4);
}

TEST_F(Strings, LongStringsConvertWhole) {
  // At two bytes a character even the shortest text fills 40,000 bytes, enough for a pieced array;
  // the last two lengths also exceed 16 bits.
  for (int32 n : {20000, 40000, 70000, 200000}) {
    std::u16string text(static_cast<size_t>(n), u'a');
    // Each third character is U+20AC and the rest are letters, so the low and UTF-8 forms differ
    // in length and a misplaced piece shows up. No low byte is zero, which keeps strlen usable
    // below.
    for (int32 i = 0; i < n; ++i) text[static_cast<size_t>(i)] = static_cast<char16_t>(i % 3 == 0 ? 0x20AC : 'a' + i % 26);
    Hjava_lang_String *s = NewString(text);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(IsPiecedMethods(static_cast<Classjava_lang_String *>(s->body)->value->methods));
    EXPECT_EQ(Chars(s), text);
    EXPECT_EQ(javaStringLength(s), n);
    std::string low(static_cast<size_t>(n), '\0');
    for (int32 i = 0; i < n; ++i) low[static_cast<size_t>(i)] = static_cast<char>(text[static_cast<size_t>(i)]);
    char *copy = allocCString(s);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::string(copy), low);
    rt_free(copy);
    // One flat block of the collected heap, however long: above 32,768
    // bytes and above a 61,440-byte segment too.
    for (char *flat : {makeCString(s), makePlatformCString(s)}) {
      ASSERT_NE(flat, nullptr) << n;
      // The body of one unpieced byte array of count + 1 bytes.
      const HArray *array = reinterpret_cast<const HArray *>(flat) - 1;
      // An unpieced array keeps its length above the low five bits and its element type in them:
      // for 20,000 characters the length is 20,001, terminator included.
      EXPECT_EQ(array->methods, (uint32(n + 1) << 5) | T_BYTE);
      EXPECT_EQ(strlen(flat), static_cast<size_t>(n));
      EXPECT_EQ(std::string(flat), low);
    }
    int32 utfLength = javaStringUTFLength(s);
    // Each U+20AC takes two bytes more than a letter, and (n + 2) / 3 of them occur: for n =
    // 20,000 that is 6,667, giving 33,334 bytes.
    EXPECT_EQ(utfLength, n + 2 * ((n + 2) / 3));
    char *utf = javaString2UTF(s, nullptr, 0);
    ASSERT_NE(utf, nullptr);
    EXPECT_EQ(static_cast<int32>(strlen(utf)), utfLength);
    EXPECT_EQ(Chars(makeJavaStringUTF(utf)), text);
    rt_free(utf);
    // The buffer size is passed as a uint16, so the longer texts are left out.
    if (n < 32768) {
      std::vector<unicode> u(static_cast<size_t>(n));
      javaString2unicode(s, u.data(), static_cast<uint16>(n));
      EXPECT_EQ(std::u16string(u.begin(), u.end()), text);
    }
  }
}

TEST_F(Strings, PlatformEncodingIsReadOnceAndFallsBack) {
  // X-WIDE encodes to text with zero bytes inside, so the expected bytes are a std::string with an
  // explicit length. BROKEN must give the Latin-1 results and also leave an error pending.
  struct Case {
    const char *encoding;
    std::u16string decoded;
    std::string encoded;
  } cases[] = {
      // Latin-1 widens each byte unsigned: 0xE9 is U+00E9.
      {"", u"a\u00E9", "a\xE9"},
      {"8859_1", u"a\u00E9", "a\xE9"},
      {"X-WIDE", u"\u0461\u04E9", std::string("\0a\0\xE9", 4)},
      {"BROKEN", u"a\u00E9", "a\xE9"},
  };
  // Each case in a fresh process, since the encoding is read only once.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const Case &c : cases) {
    // The child reports only through its exit code, 0 when all four checks hold. The encoding is
    // changed to X-WIDE after the first conversions, and the last one must still decode as before.
    EXPECT_EXIT(
        {
          jvt::Hooks().fileEncoding = c.encoding;
          Hjava_lang_String *s = makeJavaStringFromPlatformCString("a\xE9", 2);
          bool decoded = Chars(s) == c.decoded;
          char *bytes = makePlatformCString(NewString(u"a\u00E9"));
          bool encoded = std::string(bytes, c.encoded.size()) == c.encoded && bytes[c.encoded.size()] == 0;
          jvt::Hooks().fileEncoding = "X-WIDE";  // no longer asked
          bool once = Chars(makeJavaStringFromPlatformCString("a", 1)) == c.decoded.substr(0, 1);
          bool raised = jvt::LastError().pending == (std::string(c.encoding) == "BROKEN");
          _exit(decoded && encoded && once && raised ? 0 : 1);
        },
        testing::ExitedWithCode(0), "")
        << c.encoding;
  }
}

}  // namespace
