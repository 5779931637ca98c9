// Identifier pools, name-and-type identifiers and modified UTF-8.
#include <gtest/gtest.h>

#include "jvpool.h"
#include "jvutf.h"
#include "basert16/prhost.h"
#include "jvhooks_fixture.h"

namespace {

// Each test gets its own pool, which starts as null and is created by the first Str2ID that adds
// to it. Identifiers therefore do not depend on which tests ran before.
class Pools : public testing::Test {
 protected:
  void SetUp() override { jvt::StartVM(); }
  void TearDown() override { Str2IDFree(&pool); }
  StrIDhash *pool = nullptr;
};

TEST_F(Pools, InterningGivesStableIdentifiersAndValueWords) {
  uint16 a = Str2ID(&pool, "alpha", nullptr, PR_TRUE);
  uint32 h = stringHash("alpha");
  EXPECT_EQ(a, 1 + h % STR_ID_TABLE_SIZE);  // no collision: 1 + the home slot
  // Every string has a value word beside it. Both lookups must return the same address, so that
  // what is written through one is seen through the other.
  uint32 *value = nullptr;
  EXPECT_EQ(Str2ID(&pool, "alpha", &value, PR_TRUE), a);
  ASSERT_NE(value, nullptr);
  *value = 42;
  uint32 *again = nullptr;
  EXPECT_STREQ(ID2Str(pool, a, &again), "alpha");
  EXPECT_EQ(again, value);
  EXPECT_EQ(pool->used, 1u);
  // Without the copy flag the pool keeps the caller's pointer.
  static const char kept[] = "kept";
  // The array is static because the pool holds this pointer until TearDown, after the test body
  // has ended. The check below compares addresses, not text.
  uint16 k = Str2ID(&pool, kept, nullptr, PR_FALSE);
  EXPECT_EQ(ID2Str(pool, k, nullptr), kept);
  std::vector<std::pair<std::string, uint32>> seen;
  // The callback is a plain function pointer, so the lambda cannot capture; the static pointer
  // leads it to the local vector.
  static std::vector<std::pair<std::string, uint32>> *sink;
  sink = &seen;
  Str2IDCallback(&pool, [](char *s, uint32 v) { sink->emplace_back(s, v); });
  ASSERT_EQ(seen.size(), 2u);
  for (auto &[s, v] : seen) EXPECT_EQ(v, s == "alpha" ? 42u : 0u);
}

// The hash multiplies by 37 and adds the next byte. 0xE9 counts as -23, and the result wraps to 32
// bits, so reading bytes as unsigned would change the hash of non-ASCII names.
TEST_F(Pools, HashTakesBytesAsSigned) {
  EXPECT_EQ(stringHash(""), 0u);
  EXPECT_EQ(stringHash("ab"), 97u * 37 + 98);
  EXPECT_EQ(stringHash("\xE9"), static_cast<uint32>(-23));
  EXPECT_EQ(stringHash("a\xE9"), 97u * 37 - 23);
}

TEST_F(Pools, TablesChainAtFourFifthsAndStopBeforeSixteenBits) {
  char name[16];
  uint16 first = 0, last = 0;
  int32 made = 0;
  // Runs until Str2ID returns 0, the answer of a full pool. made counts from 0, so 1602 is the
  // 1603rd string; the bound of 60000 ends the test if the pool never fills.
  for (;; ++made) {
    snprintf(name, sizeof name, "n%d", made);
    uint16 id = Str2ID(&pool, name, nullptr, PR_TRUE);
    if (id == 0) break;
    if (made == 1602) first = id;
    last = id;
    ASSERT_LT(made, 60000);
  }
  // The 1603rd string opens the second table, whose identifiers start at 2004.
  EXPECT_GE(first, 2004);
  EXPECT_LT(first, 2004 + STR_ID_TABLE_SIZE);
  // 32 tables fit below 65536; a 33rd would hand out identifiers above it.
  EXPECT_EQ(made, 32 * 1602);
  EXPECT_LE(last, 64096);
  int tables = 0;
  for (StrIDhash *t = pool; t != nullptr; t = t->next) ++tables;
  EXPECT_EQ(tables, 32);
  // What was interned is still found; identifiers no table holds give null.
  EXPECT_STREQ(ID2Str(pool, Str2ID(&pool, "n7", nullptr, PR_TRUE), nullptr), "n7");
  // 64097 is the first identifier after the last table, as 32 tables of 2003 slots end at 64096.
  for (uint16 id : {uint16(0), uint16(64097), uint16(65535)}) EXPECT_EQ(ID2Str(pool, id, nullptr), nullptr) << id;
}

TEST_F(Pools, EmptyPoolHoldsNothing) {
  EXPECT_EQ(ID2Str(pool, 1, nullptr), nullptr);
  // Freeing a pool that was never created is allowed, and TearDown does it once more after this.
  Str2IDFree(&pool);
  EXPECT_EQ(pool, nullptr);
}

TEST(NameAndType, SystemMembersArePlainAndLoaderMembersDecorated) {
  jvt::StartVM();
  // The low 16 bits of the result are the name's identifier in nameTypeHash, as the masks further
  // down use it.
  uint32 id = NameAndTypeToHash("size", "()I", nullptr);
  EXPECT_STREQ(IDToName(id), "size");
  EXPECT_STREQ(IDToType(id), "()I");
  EXPECT_EQ(NameAndTypeToHash("size", "()I", nullptr), id);
  EXPECT_NE(NameAndTypeToHash("size", "()J", nullptr), id);

  // A class of a class loader whose signature names a class the system
  // path does not hold.
  ClassHandle *cb = nullptr;
  ASSERT_EQ(jvt::Parse(jvt::Fixture("odd/good_names"), &cb), "");
  // Only the address of this object matters here: it becomes the prefix of the decorated name.
  HObject loader;
  unhand_class(cb)->loader = &loader;
  // With String on the system's list, a signature that names only String stays plain even for a
  // loader's class; LFoo; is not on the list and causes the decoration.
  jvt::Hooks().systemClasses = {"java/lang/String"};
  uint32 plain = NameAndTypeToHash("foo", "(Ljava/lang/String;)V", cb);
  EXPECT_EQ(plain, NameAndTypeToHash("foo", "(Ljava/lang/String;)V", nullptr));
  uint32 decorated = NameAndTypeToHash("foo", "(Ljava/lang/String;LFoo;)V", cb);
  char expected[64];
  snprintf(expected, sizeof expected, "%lX foo", (unsigned long)(uintptr_t)&loader);
  // The raw entry holds the loader's address in hexadecimal, a space and the name, while IDToName
  // below gives the name without that prefix.
  EXPECT_STREQ(ID2Str(nameTypeHash, decorated & 0xFFFF, nullptr), expected);
  EXPECT_STREQ(IDToName(decorated), "foo");
  EXPECT_STREQ(IDToType(decorated), "(Ljava/lang/String;LFoo;)V");
  EXPECT_NE(decorated & 0xFFFF, NameAndTypeToHash("foo", "(LFoo;)V", nullptr) & 0xFFFF);
  // A long member name is decorated in a buffer of its own.
  std::string longName(100, 'm');
  EXPECT_EQ(IDToName(NameAndTypeToHash(longName.c_str(), "(LFoo;)V", cb)), longName);
}

TEST(NameAndType, RunningOutOfMemoryExits) {
  jvt::StartVM();
  // gtest runs the call in a child process, so the exit does not end the test program. The pattern
  // is matched against standard error.
  EXPECT_EXIT(outOfMemoryExit(), testing::ExitedWithCode(1), "\\*\\*Out of memory, exiting\\*\\*");
}

struct EncodeCase {
  std::u16string chars;
  int32 size;
  std::string bytes;
};

TEST(Utf8, EncodesWholeCharactersIntoWhatFits) {
  // The size includes the terminating zero: with 3 bytes the two of U+00E9 fit, and the three of
  // U+20AC are left out whole. Character 0 becomes C0 80, so the text never contains a zero byte
  // of its own. U+07FF and U+0800 are the two sides of the step from two bytes to three.
  const EncodeCase cases[] = {
      {u"abc", 10, "abc"},
      {std::u16string(1, u'\0'), 10, "\xC0\x80"},
      {u"\u00E9\u20AC", 3, "\xC3\xA9"},
      {u"\u00E9\u20AC", 6, "\xC3\xA9\xE2\x82\xAC"},
      {u"\u07FF\u0800\uFFFF", 10, "\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
      {u"ab", 1, ""},
  };
  for (const EncodeCase &c : cases) {
    char buffer[16];
    // The filling shows whether the terminator was really written; without it the comparison would
    // run on into the x characters.
    memset(buffer, 'x', sizeof buffer);
    auto *chars = reinterpret_cast<const unicode *>(c.chars.data());
    int32 n = static_cast<int32>(c.chars.size());
    EXPECT_EQ(unicodeToUTF(chars, n, buffer, c.size), buffer);
    EXPECT_EQ(std::string(buffer), c.bytes);
    // Without a buffer the function allocates one that the caller must free. unicodeUTFLength
    // counts the terminator, hence the 1 added to strlen.
    char *fresh = unicodeToUTF(chars, n, nullptr, 0);
    EXPECT_EQ(static_cast<int32>(strlen(fresh)) + 1, unicodeUTFLength(chars, n));
    rt_free(fresh);
  }
  // A buffer of size 0 is left untouched.
  char untouched = 'x';
  EXPECT_EQ(unicodeToUTF(reinterpret_cast<const unicode *>(u"a"), 1, &untouched, 0), &untouched);
  EXPECT_EQ(untouched, 'x');
}

struct DecodeCase {
  std::string bytes;
  unicode c;
  int32 advance;
};

TEST(Utf8, MalformedSequencesDecodeAs0x80) {
  // A bad sequence uses up only the bytes that were valid so far, and at least one. E4 B8 41
  // advances by 2 and E4 41 by 1, so the letter A is left to be read next and a loop over the text
  // still moves forward.
  const DecodeCase cases[] = {
      {"A", 'A', 1},           {"\xC3\xA9", 0xE9, 2},      {"\xC0\x80", 0, 2},
      {"\xE2\x82\xAC", 0x20AC, 3}, {"\xE4\xB8\x41", 0x80, 2}, {"\xE4\x41", 0x80, 1},
      {"\xC3\x41", 0x80, 1},    {"\xFF", 0x80, 1},           {"\x80", 0x80, 1},
  };
  for (const DecodeCase &c : cases) {
    const char *cursor = c.bytes.c_str();
    EXPECT_EQ(utfNextChar(&cursor), c.c) << c.bytes;
    EXPECT_EQ(cursor - c.bytes.c_str(), c.advance) << c.bytes;
  }
  EXPECT_EQ(utfCharCount("a\xC3\xA9\xE2\x82\xAC\xFF"), 4);
  EXPECT_EQ(utfRangeCharCount("a\xC3\xA9zz", 3), 2);
}

TEST(Utf8, DecodingReportsTheWholeCount) {
  unicode chars[4] = {9, 9, 9, 9};
  int32 length = -1;
  // The result is the full number of characters, even when only 2 are stored. The 9 left in
  // chars[2] shows that nothing is written past the limit, not even a terminator.
  EXPECT_EQ(utfToUnicode("abc", chars, 2, &length), 3);
  EXPECT_EQ(length, 3);
  EXPECT_EQ(chars[0], 'a');
  EXPECT_EQ(chars[1], 'b');
  EXPECT_EQ(chars[2], 9);
  EXPECT_EQ(utfToUnicode("abc", chars, 0, &length), 3);
  EXPECT_EQ(utfToUnicode("abc", chars, -1, &length), 0);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(utfToUnicode("\xC3\xA9", chars, 4, nullptr), 1);
  EXPECT_EQ(chars[0], 0xE9);
}

TEST(ClassNames, DottedAndAppendedWithinTheirBuffers) {
  char buffer[8];
  // Eight bytes hold seven characters and the terminator. A size of 1 leaves room for the
  // terminator alone, and a size of 0 writes nothing.
  EXPECT_STREQ(ClassNameToDotted("java/lang/Object", buffer, sizeof buffer), "java.la");
  EXPECT_STREQ(ClassNameToDotted("a/b", buffer, 1), "");
  buffer[0] = 'x';
  ClassNameToDotted("a/b", buffer, 0);
  EXPECT_EQ(buffer[0], 'x');
  char out[8] = {};
  // Copying stops at the given character or at the limit, and the result points just past the last
  // character written. The text is taken from that range, so the test does not rely on a
  // terminator.
  char *end = AppendStringUntil("java/lang", out, out + sizeof out, '/');
  EXPECT_EQ(std::string(out, end), "java");
  end = AppendStringUntil("abcdefghij", out, out + 3, '/');
  EXPECT_EQ(std::string(out, end), "abc");
}

}  // namespace
