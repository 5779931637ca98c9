// JNI strings, from clients calling through the function table: strings
// made from characters and from modified UTF-8, their lengths, characters
// handed out in place (a pieced value array as a copy), the UTF form
// always a copy, and the strings Java sees.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "jvalloc.h"
#include "beanvm16/jvstring.h"
#include "jni_fixture.h"

namespace {

using jt::env;
using jt::fn;
using jt::local;

using JniStringTest = jt::JniTest;

// Copies unit by unit, from begin() to end() and not up to a terminator, so a NUL inside the text
// is kept and counted.
std::vector<jchar> charsOf(const std::u16string &text) { return std::vector<jchar>(text.begin(), text.end()); }

// Goes round the function table to the string object itself, so a test can compare addresses with
// its value array or change its offset and count.
Classjava_lang_String *bodyOfRef(jstring str) {
  return static_cast<Classjava_lang_String *>(jni_RefToObject(lt::Env(), str)->body);
}

// Whether Java's String.equals takes the two as equal.
bool javaEquals(jstring a, jstring b) {
  const jclass string = jt::classRef("java/lang/String");
  return fn()->CallBooleanMethod(env(), a, fn()->GetMethodID(env(), string, "equals", "(Ljava/lang/Object;)Z"), b) ==
         JNI_TRUE;
}

TEST_F(JniStringTest, StringsOfCharactersComeBackWholeAndInPlaceUnlessPieced) {
  std::u16string pieced(20000, u'q');  // 40,000 bytes of characters: a pieced value array
  // The product wraps at 65,536, but 7 is odd, so all 20,000 characters differ and a piece copied
  // to the wrong place shows up in the comparison.
  for (size_t i = 0; i < pieced.size(); ++i) pieced[i] = static_cast<char16_t>(i * 7);
  struct Case {
    const char *what;
    std::u16string text;
    jboolean copied;
  } cases[] = {
      {"empty", u"", JNI_FALSE},
      {"short", u"abc", JNI_FALSE},
      {"a NUL and the highest character", std::u16string(u"a\0b\uFFFF", 4), JNI_FALSE},
      {"pieced", pieced, JNI_TRUE},
  };
  for (const Case &c : cases) {
    const std::vector<jchar> chars = charsOf(c.text);
    const jstring s = fn()->NewString(env(), chars.data(), static_cast<jsize>(chars.size()));
    // References are integers here and 0 is the null one; the ASSERT stops the test before a null
    // string reaches the calls below.
    ASSERT_GT(s, 0) << c.what;
    EXPECT_EQ(fn()->GetStringLength(env(), s), static_cast<jsize>(chars.size())) << c.what;
    // 9 is neither JNI_TRUE nor JNI_FALSE, so a call that leaves the flag unset fails the check.
    jboolean isCopy = 9;
    const jchar *got = fn()->GetStringChars(env(), s, &isCopy);
    EXPECT_EQ(isCopy, c.copied) << c.what;
    EXPECT_EQ(std::vector<jchar>(got, got + chars.size()), chars) << c.what;
    if (c.copied == JNI_FALSE) {
      Classjava_lang_String *body = bodyOfRef(s);
      // Equal contents would not tell a copy from the original, so the address itself is compared,
      // counted from the string's offset.
      EXPECT_EQ(got, ArrayElementAddress(body->value, body->offset)) << c.what << ": in the string's own array";
    }
    fn()->ReleaseStringChars(env(), s, got);
  }
  EXPECT_EQ(lt::PendingClass(), "");
}

// A string that shares its value array from an offset on hands out its
// own characters only.
TEST_F(JniStringTest, CharactersStartAtTheStringsOffset) {
  // 10 characters stay in one block and 20,000 make a pieced array, so both the in-place and the
  // copying path have to honour the offset.
  for (const int32 length : {10, 20000}) {
    const jstring s = local(reinterpret_cast<HObject *>(makeJavaStringOfChars(nullptr, length)));
    Classjava_lang_String *body = bodyOfRef(s);
    // Each element holds its own index, so a character read back tells which element it came from.
    for (int32 i = 0; i < length; ++i) *static_cast<unicode *>(ArrayElementAddress(body->value, i)) = static_cast<unicode>(i);
    body->offset = 3;
    // Leaves out three elements in front and two behind: for length 10 the string is elements 3 to
    // 7, so got[0] is 3 and got[4], the last, is 7.
    body->count = length - 5;
    const jchar *got = fn()->GetStringChars(env(), s, nullptr);
    EXPECT_EQ(got[0], 3) << length;
    EXPECT_EQ(got[length - 6], length - 3) << length;
    EXPECT_EQ(fn()->GetStringLength(env(), s), length - 5);
    fn()->ReleaseStringChars(env(), s, got);
    const char *utf = fn()->GetStringUTFChars(env(), s, nullptr);
    // Character 3 takes a single byte in UTF-8; a conversion that started at element 0 would give
    // 0xC0, the first byte of an encoded NUL.
    EXPECT_EQ(static_cast<uint8>(utf[0]), 3) << length;
    fn()->ReleaseStringUTFChars(env(), s, utf);
  }
}

TEST_F(JniStringTest, ModifiedUTF8MakesStringsAndIsAlwaysACopy) {
  struct Case {
    const char *what, *utf;
    std::u16string chars;
  } cases[] = {
      {"ASCII", "abc", u"abc"},
      {"empty", "", u""},
      {"two and three bytes", "\xC3\xA9\xE2\x82\xAC", u"\u00E9\u20AC"},
      {"a NUL character", "a\xC0\x80z", std::u16string(u"a\0z", 3)},
  };
  for (const Case &c : cases) {
    const jstring s = fn()->NewStringUTF(env(), c.utf);
    ASSERT_GT(s, 0) << c.what;
    EXPECT_EQ(fn()->GetStringLength(env(), s), static_cast<jsize>(c.chars.size())) << c.what;
    // The length is in bytes, not characters. strlen can measure it because modified UTF-8 writes
    // a NUL character as C0 80: the last case has three characters but four bytes.
    EXPECT_EQ(fn()->GetStringUTFLength(env(), s), static_cast<jsize>(std::strlen(c.utf))) << c.what;
    const std::vector<jchar> expected = charsOf(c.chars);
    const jstring fromChars = fn()->NewString(env(), expected.data(), static_cast<jsize>(expected.size()));
    // Compared by Java code against a string built from the characters, so the decoding is checked
    // apart from the conversion back to UTF-8 below.
    EXPECT_TRUE(javaEquals(s, fromChars)) << c.what;
    jboolean isCopy = 9;
    const char *utf = fn()->GetStringUTFChars(env(), s, &isCopy);
    EXPECT_EQ(isCopy, JNI_TRUE);
    EXPECT_STREQ(utf, c.utf) << c.what << ": NUL-terminated";
    // Asked for while the first copy is still held, so the two addresses can be compared; each
    // copy then needs its own release.
    const char *again = fn()->GetStringUTFChars(env(), s, nullptr);
    EXPECT_NE(again, utf) << "each call makes a new copy";
    fn()->ReleaseStringUTFChars(env(), s, utf);
    fn()->ReleaseStringUTFChars(env(), s, again);
  }
  EXPECT_EQ(fn()->NewStringUTF(env(), nullptr), 0);
  EXPECT_EQ(lt::PendingClass(), "") << "a null text is a null string, nothing raised";
}

TEST_F(JniStringTest, LongStringsConvertWholeBothWays) {
  std::string utf;
  // Every third character is the three-byte euro sign: 10,000 * 3 + 20,000 bytes. The 30,000
  // characters take 60,000 bytes as a value array, which is therefore pieced.
  for (int i = 0; i < 30000; ++i) utf += (i % 3 == 0) ? "\xE2\x82\xAC" : "x";  // 50,000 bytes
  const jstring s = fn()->NewStringUTF(env(), utf.c_str());
  ASSERT_GT(s, 0);
  EXPECT_EQ(fn()->GetStringLength(env(), s), 30000);
  EXPECT_EQ(fn()->GetStringUTFLength(env(), s), static_cast<jsize>(utf.size()));
  const char *back = fn()->GetStringUTFChars(env(), s, nullptr);
  EXPECT_EQ(std::string(back), utf);
  fn()->ReleaseStringUTFChars(env(), s, back);
  jboolean isCopy = 0;
  const jchar *chars = fn()->GetStringChars(env(), s, &isCopy);
  EXPECT_EQ(isCopy, JNI_TRUE);
  // 29,997 is a multiple of 3, so it holds the euro sign; 29,999 leaves 2 and holds an x. Both lie
  // at the far end, past the first pieces.
  EXPECT_EQ(chars[29997], 0x20AC);
  EXPECT_EQ(chars[29999], 'x');
  fn()->ReleaseStringChars(env(), s, chars);
}

TEST_F(JniStringTest, AStringThatCannotBeMadeIsNullWithOutOfMemoryError) {
  // The length of -1 is what cannot be met; the error is raised without a message.
  EXPECT_EQ(fn()->NewString(env(), nullptr, -1), 0);
  EXPECT_EQ(lt::PendingClass(), "java/lang/OutOfMemoryError");
  EXPECT_EQ(lt::PendingMessage(), "");
}

}  // namespace
