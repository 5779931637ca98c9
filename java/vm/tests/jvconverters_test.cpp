// The class library's converters: each single-byte code page reads bytes
// 0-127 as ASCII, the table each ByteToChar<name> class carries for bytes
// 128-255 is Python's codec of that code page, and each has its
// CharToByte mirror; the double-byte ones carry their single bytes too.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>

#include "jvclass.h"
#include "cvtest/needs.h"
#include "jvhooks_fixture.h"

namespace {

class Converters : public testing::Test {
 protected:
  void SetUp() override {
    jvt::StartVM();
    jvt::ResetHooks();
  }
};

// The 256 characters Python's codec gives the bytes (U+FFFD where the code
// page has none), or "" when python3 could not answer.
std::u16string pythonTable(const char *codec) {
  std::string command = std::string("python3 -c \"import sys\nfor b in range(256):\n") +
                        "    try: print(ord(bytes([b]).decode('" + codec + "')))\n" +
                        "    except UnicodeDecodeError: print(0xFFFD)\"";
  std::u16string table;
  FILE *out = popen(command.c_str(), "r");
  if (out == nullptr) return table;
  unsigned code;
  while (fscanf(out, "%u", &code) == 1) table += static_cast<char16_t>(code);
  pclose(out);
  return table;
}

const FieldBlock *fieldNamed(ClassBlock *cb, const char *name) {
  for (uint16 i = 0; i < cb->fields_count; ++i)
    if (strcmp(cb->fields[i].name, name) == 0) return &cb->fields[i];
  return nullptr;
}

TEST_F(Converters, TablesAreTheCodePages) {
  struct Case {
    const char *encoding, *codec;
  };
  const Case cases[] = {{"8859_1", "latin-1"}, {"Cp1250", "cp1250"}, {"Cp1251", "cp1251"},
                        {"Cp1252", "cp1252"},  {"Cp1253", "cp1253"}, {"Cp1254", "cp1254"},
                        {"Cp1255", "cp1255"},  {"Cp1256", "cp1256"}, {"Cp1257", "cp1257"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.encoding);
    std::u16string want = pythonTable(c.codec);
    CVTEST_NEEDS(want.size() == 256, "python3");
    std::string name = std::string("basis/io/ByteToChar") + c.encoding;
    ClassHandle *h = nullptr;
    ASSERT_EQ(jvt::Parse(jvt::LibraryClass(name), &h, nullptr, name.c_str()), "");
    const FieldBlock *table = fieldNamed(unhand_class(h), "TABLE");
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(table->access & ACC_VALKNOWN);
    for (char16_t b = 0; b < 128; ++b) EXPECT_EQ(want[b], b);
    EXPECT_EQ(jvt::Chars(static_cast<Hjava_lang_String *>(table->u.address)), want.substr(128));
    EXPECT_STREQ(unhand_class(h)->super_name, "basis/io/ByteToCharSingleByte");
    std::string mirror = std::string("basis/io/CharToByte") + c.encoding;
    ASSERT_EQ(jvt::Parse(jvt::LibraryClass(mirror), &h, nullptr, mirror.c_str()), "");
    EXPECT_STREQ(unhand_class(h)->super_name, "basis/io/CharToByteSingleByte");
  }
}

// The double-byte converters' classes parse (their tables are strings, one
// per lead byte, within a class file's limits); each single-byte table is
// Python's codec with U+FFFE marking the lead bytes.
TEST_F(Converters, DoubleByteClassesCarryTheirSingleBytes) {
  struct Case {
    const char *encoding, *codec;
  };
  const Case cases[] = {{"SJIS", "shift_jis"}, {"GB2312", "gb2312"}, {"Big5", "big5"}, {"KSC5601", "euc_kr"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.encoding);
    std::u16string want = pythonTable(c.codec);
    CVTEST_NEEDS(want.size() == 256, "python3");
    std::string name = std::string("basis/io/ByteToChar") + c.encoding;
    ClassHandle *h = nullptr;
    ASSERT_EQ(jvt::Parse(jvt::LibraryClass(name), &h, nullptr, name.c_str()), "");
    EXPECT_STREQ(unhand_class(h)->super_name, "basis/io/ByteToCharDoubleByte");
    const FieldBlock *single = fieldNamed(unhand_class(h), "SINGLE");
    ASSERT_NE(single, nullptr);
    ASSERT_TRUE(single->access & ACC_VALKNOWN);
    std::u16string got = jvt::Chars(static_cast<Hjava_lang_String *>(single->u.address));
    ASSERT_EQ(got.size(), 256u);
    int leads = 0;
    for (size_t b = 0; b < 256; ++b) {
      if (got[b] == u'\uFFFE') {
        ++leads;
        EXPECT_EQ(want[b], u'\uFFFD') << "a lead byte is no character alone: " << b;
      } else {
        EXPECT_EQ(got[b], want[b]) << b;
      }
    }
    EXPECT_GT(leads, 30);
    std::string mirror = std::string("basis/io/CharToByte") + c.encoding;
    ASSERT_EQ(jvt::Parse(jvt::LibraryClass(mirror), &h, nullptr, mirror.c_str()), "");
    EXPECT_STREQ(unhand_class(h)->super_name, "basis/io/CharToByteDoubleByte");
  }
}

}  // namespace
