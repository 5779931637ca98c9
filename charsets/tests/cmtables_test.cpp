// The character-set tables as the library hands them out: each one read by
// the first-item rule equals its converter (glibc's iconv, Perl's Encode)
// for every code; loads and unloads are counted per id and direction.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdio>
#include <string>
#include <vector>

#include "charmaps/charmaps.h"
#include "cvtest/needs.h"
#include "win16/memory.h"
#include "win16/module.h"

namespace {

// The tests load CHARMAPS.DLL, take tables from it and compare them with outside converters or
// check how loads are counted. TableView reads a loaded table in place, so it is valid only while
// the table stays loaded. iconvReference and perlReference build the expected answers for both
// directions, with kNone standing for a code without a mapping, in the reference as in the table.
// Each test has to unload what it loaded, because TearDown expects no global block to remain.
constexpr WORD kNone = 0xFFFD;

class Tables : public testing::Test {
 protected:
  void SetUp() override {
    module = LoadLibrary("CHARMAPS.DLL");
    // In Win16 a LoadLibrary result below 32 is an error code, not a handle.
    ASSERT_GE(module, 32);
  }
  void TearDown() override {
    FreeLibrary(module);
    EXPECT_EQ(w16_GlobalBlockCount(), 0u) << "every table freed";
  }
  HINSTANCE module = 0;
};

// One item of a table as stored.
struct Item {
  // 0 is a range mapped by a constant offset, 1 a range looked up in the mapping array, 2 the
  // single code a.
  int format;
  // a and b are the first and last code. c is the answer for a in formats 0 and 2, and an index
  // into the mapping array in format 1. Format 2 does not use b.
  WORD a, b, c;
};

// A loaded table's words, checked to lie inside its block.
class TableView {
 public:
  explicit TableView(const void *table)
      : words_(static_cast<const WORD *>(table)), size_(GlobalSize(GlobalHandle(table)) / 2) {}

  // Every offset and index inside the block.
  ::testing::AssertionResult WellFormed() const {
    // The four header words are the item count and the word offsets of the formats, the item
    // triples and the mapping array.
    if (size_ < 4) return ::testing::AssertionFailure() << "no header";
    WORD n = words_[0];
    // Formats take four bits each, so n items need (n + 3) / 4 words, two for 5 items. This has to
    // hold before item() may read the arrays.
    if (DWORD{words_[1]} + (n + 3u) / 4 > size_ || words_[2] + 3u * n > size_ || words_[3] > size_)
      return ::testing::AssertionFailure() << "an array leaves the table";
    for (WORD i = 0; i < n; ++i) {
      Item it = item(i);
      if (it.format > 2) return ::testing::AssertionFailure() << "format " << it.format << " at " << i;
      if (it.format != 2 && it.a > it.b) return ::testing::AssertionFailure() << "empty range at " << i;
      // The index tested is the one for code b, the highest the item can reach.
      if (it.format == 1 && DWORD{words_[3]} + it.c + (it.b - it.a) >= size_)
        return ::testing::AssertionFailure() << "mapping leaves the table at item " << i;
    }
    return ::testing::AssertionSuccess();
  }

  WORD count() const { return words_[0]; }

  Item item(WORD i) const {
    auto formats = reinterpret_cast<const BYTE *>(words_ + words_[1]);
    const WORD *abc = words_ + words_[2] + 3 * i;
    // Two formats share a byte, the even item in the low half: item 3 is the high half of byte 1.
    return {(formats[i / 2] >> (4 * (i % 2))) & 0xF, abc[0], abc[1], abc[2]};
  }

  // The item's answer for the code, kNone when it does not cover it.
  WORD answer(const Item &it, unsigned code) const {
    if (it.format == 2) return code == it.a ? it.c : kNone;
    if (code < it.a || code > it.b) return kNone;
    return it.format == 0 ? static_cast<WORD>(it.c + (code - it.a)) : words_[words_[3] + it.c + (code - it.a)];
  }

  // The first item's answer that is not kNone.
  WORD read(unsigned code) const {
    // Order matters, as items may overlap. An item whose stored answer is kNone is passed over
    // like one that does not cover the code.
    for (WORD i = 0; i < count(); ++i)
      if (WORD v = answer(item(i), code); v != kNone) return v;
    return kNone;
  }

 private:
  const WORD *words_;
  DWORD size_;
};

// A converter's answer for every code of each direction.
struct Reference {
  std::vector<WORD> toUnicode, fromUnicode;
};

// One iconv conversion of a code; false when iconv refuses it or leaves
// input over.
bool convert(iconv_t cd, const std::string &in, std::string *out) {
  // Puts the converter back in its initial state, so a failed conversion does not affect the next.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char buffer[16];
  char *src = const_cast<char *>(in.data()), *dst = buffer;
  size_t inLeft = in.size(), outLeft = sizeof buffer;
  if (iconv(cd, &src, &inLeft, &dst, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) return false;
  // A call without input writes out what the converter still holds back, and any closing shift
  // sequence.
  if (iconv(cd, nullptr, nullptr, &dst, &outLeft) == static_cast<size_t>(-1)) return false;
  out->assign(buffer, dst);
  return true;
}

bool iconvReference(const char *charset, bool multibyte, Reference *ref) {
  iconv_t decode = iconv_open("UCS-2LE", charset), encode = iconv_open(charset, "UCS-2LE");
  if (decode == reinterpret_cast<iconv_t>(-1) || encode == reinterpret_cast<iconv_t>(-1)) return false;
  std::string out;
  for (unsigned code = 0; code < (multibyte ? 0x10000u : 0x100u); ++code) {
    // Codes from 0x100 up go in as two bytes, high byte first: 0x8140 becomes 81 40.
    std::string in = code < 0x100 ? std::string(1, static_cast<char>(code))
                                  : std::string{static_cast<char>(code >> 8), static_cast<char>(code)};
    // A pair that is really two single characters gives four bytes and so counts as no mapping:
    // 0x4142 decodes to A and B.
    bool one = convert(decode, in, &out) && out.size() == 2;
    ref->toUnicode.push_back(one ? static_cast<WORD>(BYTE(out[0]) | BYTE(out[1]) << 8) : kNone);
  }
  for (unsigned u = 0; u < 0x10000; ++u) {
    std::string in{static_cast<char>(u), static_cast<char>(u >> 8)};
    bool ok = convert(encode, in, &out) && !out.empty() && out.size() <= (multibyte ? 2u : 1u);
    // A two-byte code has its high byte first, unlike UCS-2LE, hence the opposite shift to the
    // decoding above. After a failed conversion the value is not used.
    WORD code = out.size() == 2 ? static_cast<WORD>(BYTE(out[0]) << 8 | BYTE(out[1])) : BYTE(out[0]);
    ref->fromUnicode.push_back(ok ? code : kNone);
  }
  iconv_close(decode);
  iconv_close(encode);
  return true;
}

// Perl's Encode: each byte decoded, each character but the surrogates
// encoded to one byte.
bool perlReference(const char *charset, Reference *ref) {
  std::string command = std::string("perl -MEncode -e '") +
                        "for (0..255) { my $s = eval { decode(q(" + charset +
                        "), chr, Encode::FB_CROAK) }; print defined $s && length $s == 1 ? ord $s : 65533, qq(\\n) }"
                        "for (0..65535) { my $b = $_ >= 0xD800 && $_ < 0xE000 ? undef : eval { encode(q(" +
                        charset + "), chr, Encode::FB_CROAK) }; print defined $b && length $b == 1 ? ord $b : 65533, qq(\\n) }'";
  FILE *out = popen(command.c_str(), "r");
  if (out == nullptr) return false;
  unsigned v;
  // Perl prints 256 decoded values and then 65536 encoded ones, with 65533, the same value as
  // kNone, for a refusal.
  while (std::fscanf(out, "%u", &v) == 1)
    (ref->toUnicode.size() < 256 ? ref->toUnicode : ref->fromUnicode).push_back(static_cast<WORD>(v));
  pclose(out);
  // A Perl that is missing or stops early prints too few numbers and fails here.
  return ref->toUnicode.size() == 256 && ref->fromUnicode.size() == 0x10000;
}

struct SetCase {
  UINT id;
  const char *charset;
  bool perl, multibyte;
};

// The codes of a set's to-Unicode table that the first-item rule answers
// as ASCII although the converter does not (Shift-JIS's yen sign and
// overline), each with a single item after the identity range.
constexpr unsigned kShiftJisAside[] = {0x5C, 0x7E};

// Index of the first item of the format covering the code, or -1.
int itemFor(const TableView &t, int format, unsigned code) {
  for (WORD i = 0; i < t.count(); ++i) {
    Item it = t.item(i);
    // Asks the single item rather than read(), so an item hidden behind an earlier one is still
    // found.
    if (it.format == format && t.answer(it, code) != kNone) return i;
  }
  return -1;
}

void expectShiftJisItems(const TableView &to, const TableView &from, const Reference &ref) {
  ASSERT_GE(to.count(), 1);
  Item first = to.item(0);
  // This range maps each code from 0x20 to 0x7E to itself and, standing first, hides the single
  // items checked below.
  EXPECT_TRUE(first.format == 0 && first.a == 0x20 && first.b == 0x7E && first.c == 0x20);
  for (unsigned code : kShiftJisAside) {
    SCOPED_TRACE(code);
    EXPECT_EQ(to.read(code), code) << "the identity range answers first";
    int single = itemFor(to, 2, code);
    // Above 0 rules out both a missing item (-1) and one placed before the identity range.
    ASSERT_GT(single, 0);
    EXPECT_EQ(to.item(static_cast<WORD>(single)).c, ref.toUnicode[code]);
  }
  int single = itemFor(from, 2, 0x5C);
  ASSERT_GT(single, 0);
  EXPECT_EQ(from.item(static_cast<WORD>(single)).c, ref.fromUnicode[0xFF3C])
      << "the full-width reverse solidus's code";
  EXPECT_EQ(from.read(0x5C), 0x5C);
}

TEST_F(Tables, EveryTableIsItsConverterForEveryCode) {
  const SetCase cases[] = {
      {CM_CSID_WESTERN, "CP1252", false, false},
      {CM_CSID_TURKISH, "CP1254", false, false},
      {CM_CSID_CYRILLIC, "CP1251", false, false},
      {CM_CSID_GREEK, "CP1253", false, false},
      {CM_CSID_CENTRAL_EUROPEAN, "CP1250", false, false},
      {CM_CSID_MAC_SYMBOL, "MacSymbol", true, false},
      {CM_CSID_MAC_DINGBATS, "MacDingbats", true, false},
      {CM_CSID_JAPANESE, "SHIFT_JIS", false, true},
      {CM_CSID_TRADITIONAL_CHINESE, "BIG5", false, true},
      {CM_CSID_SIMPLIFIED_CHINESE, "EUC-CN", false, true},
      {CM_CSID_KOREAN, "EUC-KR", false, true},
  };
  for (const SetCase &c : cases) {
    SCOPED_TRACE(c.charset);
    Reference ref;
    if (c.perl) {
      CVTEST_NEEDS(perlReference(c.charset, &ref), "perl with Encode");
    } else {
      ASSERT_TRUE(iconvReference(c.charset, c.multibyte, &ref)) << "glibc's iconv lacks the set";
    }
    void *toTable = UNICODE_LOADUCS2TABLE(c.id, 0), *fromTable = UNICODE_LOADUCS2TABLE(c.id, 1);
    ASSERT_NE(toTable, nullptr);
    ASSERT_NE(fromTable, nullptr);
    TableView to(toTable), from(fromTable);
    ASSERT_TRUE(to.WellFormed());
    ASSERT_TRUE(from.WellFormed());
    bool sjis = c.id == CM_CSID_JAPANESE;
    int wrong = 0;
    for (unsigned code = 0; code < ref.toUnicode.size() && wrong < 5; ++code) {
      bool aside = sjis && (code == kShiftJisAside[0] || code == kShiftJisAside[1]);
      if (!aside && to.read(code) != ref.toUnicode[code]) {
        ADD_FAILURE() << "to Unicode, code " << std::hex << code << ": " << to.read(code) << " not "
                      << ref.toUnicode[code];
        ++wrong;
      }
    }
    for (unsigned u = 0; u < 0x10000 && wrong < 5; ++u)
      if (from.read(u) != ref.fromUnicode[u]) {
        ADD_FAILURE() << "from Unicode, U+" << std::hex << u << ": " << from.read(u) << " not "
                      << ref.fromUnicode[u];
        ++wrong;
      }
    // Has to come before the unloads, while the views still point into loaded tables.
    if (sjis) expectShiftJisItems(to, from, ref);
    EXPECT_EQ(UNICODE_UNLOADUCS2TABLE(c.id, toTable, 0), 0);
    EXPECT_EQ(UNICODE_UNLOADUCS2TABLE(c.id, fromTable, 1), 0);
  }
}

// The lock count of the block holding a loaded table.
UINT locksOf(const void *table) { return GlobalFlags(GlobalHandle(table)) & 0xFF; }

TEST_F(Tables, LoadsAreCountedPerIdAndDirection) {
  void *first = UNICODE_LOADUCS2TABLE(CM_CSID_WESTERN, 0);
  void *second = UNICODE_LOADUCS2TABLE(CM_CSID_WESTERN, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(second, first) << "a second load hands out the loaded table";
  EXPECT_EQ(locksOf(first), 2u);
  // Ids 1 and 2 name the same resource but keep separate counts, so this load must not raise the
  // first one's.
  void *tablesOnly = UNICODE_LOADUCS2TABLE(CM_CSID_TABLES_ONLY, 0);
  void *from = UNICODE_LOADUCS2TABLE(CM_CSID_WESTERN, 1);
  ASSERT_NE(tablesOnly, nullptr);
  ASSERT_NE(from, nullptr);
  EXPECT_NE(tablesOnly, first) << "id 1 loads the same resource under its own handle";
  EXPECT_EQ(locksOf(tablesOnly), 1u);
  EXPECT_EQ(locksOf(first), 2u);

  EXPECT_NE(UNICODE_UNLOADUCS2TABLE(CM_CSID_WESTERN, first, 0), 0) << "one load is left";
  EXPECT_EQ(locksOf(first), 1u);
  EXPECT_EQ(UNICODE_UNLOADUCS2TABLE(CM_CSID_TABLES_ONLY, tablesOnly, 0), 0) << "its only load";
  EXPECT_EQ(GlobalHandle(tablesOnly), 0) << "freed";
  EXPECT_EQ(locksOf(first), 1u) << "id 2 keeps its table";
  EXPECT_EQ(UNICODE_UNLOADUCS2TABLE(CM_CSID_WESTERN, first, 0), 0);
  EXPECT_EQ(GlobalHandle(first), 0);
  EXPECT_EQ(locksOf(from), 1u) << "the other direction is counted apart";
  EXPECT_EQ(UNICODE_UNLOADUCS2TABLE(CM_CSID_WESTERN, from, 1), 0);

  // A table that is not loaded answers 1 while the last real unload answers 0, so the result is no
  // success flag.
  EXPECT_NE(UNICODE_UNLOADUCS2TABLE(CM_CSID_WESTERN, first, 0), 0) << "not loaded";
  EXPECT_EQ(UNICODE_LOADUCS2TABLE(99, 0), nullptr) << "no tables for the id";
  EXPECT_EQ(UNICODE_UNLOADUCS2TABLE(99, nullptr, 0), 0);
}

TEST_F(Tables, AResourceThatWillNotLoadIsNotCounted) {
  // With the budget at 0 the load fails before its count is set; after the -1 the load further
  // down succeeds.
  w16_SetGlobalAllocBudget(0);
  EXPECT_EQ(UNICODE_LOADUCS2TABLE(CM_CSID_KOREAN, 1), nullptr);
  w16_SetGlobalAllocBudget(-1);
  EXPECT_NE(UNICODE_UNLOADUCS2TABLE(CM_CSID_KOREAN, nullptr, 1), 0) << "nothing was counted";
  void *table = UNICODE_LOADUCS2TABLE(CM_CSID_KOREAN, 1);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(locksOf(table), 1u);
  EXPECT_EQ(UNICODE_UNLOADUCS2TABLE(CM_CSID_KOREAN, table, 1), 0) << "the first load's count is 1";
}

TEST_F(Tables, TablesAreFoundUnderTheInstanceLibMainGave) {
  // Calling WEP directly clears the stored instance while the module stays loaded; LibMain then
  // puts it back.
  EXPECT_EQ(WEP(WEP_FREE_DLL), 1);
  EXPECT_EQ(UNICODE_LOADUCS2TABLE(CM_CSID_GREEK, 0), nullptr) << "no instance after the exit procedure";
  EXPECT_EQ(LibMain(module, 0, 0, nullptr), 1);
  void *table = UNICODE_LOADUCS2TABLE(CM_CSID_GREEK, 0);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(UNICODE_UNLOADUCS2TABLE(CM_CSID_GREEK, table, 0), 0);
}

TEST_F(Tables, ExportsAreFoundByTheirUnderscoreNames) {
  for (const char *name : {"_UNICODE_VERIFYCSIDLIST", "_UNICODE_MENUFONTCSID", "_UNICODE_MENUFONTID",
                           "_UNICODE_LOADUCS2TABLE", "_UNICODE_UNLOADUCS2TABLE", "WEP", "LibMain"})
    EXPECT_NE(GetProcAddress(module, name), nullptr) << name;
  // The export and the function linked into the test are one and the same, so the direct calls in
  // these tests work on the loaded module's counts.
  EXPECT_EQ(GetProcAddress(module, "_UNICODE_LOADUCS2TABLE"), reinterpret_cast<FARPROC>(UNICODE_LOADUCS2TABLE));
}

}  // namespace
