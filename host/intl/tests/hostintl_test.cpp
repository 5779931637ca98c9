// The shell's text functions as the toolkit finds them in the program's
// module: the list of sets the display can show, the runs of a compound
// string, and the byte and character counts of multibyte text.
#include "hostintl/hostintl.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "basert16/prtypes.h"
#include "beanvm16/jvstring.h"
#include "win16/gdi.h"
#include "win16/gdifont.h"
#include "win16/module.h"

namespace {

// The table is included twice under different meanings of INTL_FUNCTION: here each row becomes a
// function pointer type, slot##Fn, and below each row gives its export name. A row added to the
// table so reaches both without a change here.
#define INTL_FUNCTION(slot, name, result, parameters) using slot##Fn = result(*) parameters;
#include "awtintl.tbl"
#undef INTL_FUNCTION

constexpr const char *kNames[] = {
#define INTL_FUNCTION(slot, name, result, parameters) name,
#include "awtintl.tbl"
#undef INTL_FUNCTION
};

// Looks the name up in the program's own module (handle 0) on each call, because the exports come
// and go with HostOfferIntlFunctions. The cast is unchecked: Fn must be the type of that very
// export, and a name not on offer gives null.
template <typename Fn>
Fn shell(const char *name) {
  return reinterpret_cast<Fn>(GetProcAddress(0, name));
}
// Slot and name are paired by hand at each use; a slot from another row of the table would still
// compile and call through the wrong signature.
#define SHELL(slot, name) shell<slot##Fn>(name)

// Arial and System are always there, so a test lists only what it adds. The return type must stay
// void for ASSERT_TRUE, which on failure leaves this function before the text functions are
// offered.
void useFamilies(std::vector<W16FontFamily> extra) {
  std::vector<W16FontFamily> families = {{"Arial", ANSI_CHARSET, TRUETYPE_FONTTYPE},
                                         {"System", ANSI_CHARSET, RASTER_FONTTYPE}};
  families.insert(families.end(), extra.begin(), extra.end());
  W16DisplayConfig display = w16_DefaultDisplay(24);
  display.families = families.data();
  display.familyCount = static_cast<UINT>(families.size());
  ASSERT_TRUE(w16_SetDisplay(&display));
  HostOfferIntlFunctions(true);
}

std::vector<uint16> shellList() {
  int16 count = -1;
  const uint16 *ids = SHELL(GetUnicodeCsidList, "_INTL_GETUNICODECSIDLIST_E")(&count);
  return ids != nullptr ? std::vector<uint16>(ids, ids + count) : std::vector<uint16>();
}

using Runs = std::vector<std::pair<uint16, std::string>>;

// Walks the string as the toolkit does, first then next until null. Each text is copied up to its
// NUL before the next step overwrites the pointer.
Runs runsOf(void *handle) {
  auto first = SHELL(CompoundStrFirstStr, "_INTL_COMPOUNDSTRFIRSTSTR_E");
  auto next = SHELL(CompoundStrNextStr, "_INTL_COMPOUNDSTRNEXTSTR_E");
  Runs runs;
  uint16 csid = 0;
  char *text = nullptr;
  for (void *it = first(handle, &csid, &text); it != nullptr; it = next(it, &csid, &text)) runs.emplace_back(csid, text);
  return runs;
}

// The length is counted in UTF-16 units and passed as int16, so text may hold at most 32767 of
// them. The caller destroys the handle.
void *compound(const std::u16string &text) {
  return SHELL(CompoundStrFromUnicode, "_INTL_COMPOUNDSTRFROMUNICODE_E")(
      reinterpret_cast<const unicode *>(text.data()), static_cast<int16>(text.size()));
}

class ShellText : public testing::Test {
 protected:
  // Runs after a failed ASSERT too, so no test leaves the functions on offer to the next. The
  // display is not put back here.
  void TearDown() override { HostOfferIntlFunctions(false); }
};

}  // namespace

TEST_F(ShellText, TheFunctionsAreTheProgramsExportsWhileOffered) {
  HostOfferIntlFunctions(true);
  for (const char *name : kNames) EXPECT_NE(GetProcAddress(0, name), nullptr) << name;
  HostOfferIntlFunctions(false);
  for (const char *name : kNames) EXPECT_EQ(GetProcAddress(0, name), nullptr) << name;
}

TEST_F(ShellText, TheListHoldsTheSetsTheDisplayCanShowInTheShellsOrder) {
  const struct {
    std::vector<W16FontFamily> families;
    // The order is not that of the families: MS Gothic is added before Arial Greek, yet its 260
    // comes after 43. Nor does the character set alone decide: GulimUDEF, added with 0 like Arial,
    // still brings 1292.
    std::vector<uint16> list;
  } cases[] = {
      {{}, {2}},
      {{{"Arial Cyr", 204, TRUETYPE_FONTTYPE}}, {2, 41}},
      {{{"MS Gothic", SHIFTJIS_CHARSET, TRUETYPE_FONTTYPE}, {"Arial Greek", 161, TRUETYPE_FONTTYPE}}, {2, 43, 260}},
      {{{"Chn System", 0, RASTER_FONTTYPE}, {"Arial TUR", 162, TRUETYPE_FONTTYPE}}, {2, 20, 264, 263}},
      {{{"GulimUDEF", 0, TRUETYPE_FONTTYPE}, {"Arial CE", 238, TRUETYPE_FONTTYPE}}, {2, 44, 1292}},
  };
  for (const auto &c : cases) {
    useFamilies(c.families);
    EXPECT_EQ(shellList(), c.list) << c.families.size() << " families more";
  }
}

TEST_F(ShellText, FacesAndWindowsCharacterSetsFollowTheSetAndFamily) {
  useFamilies({});
  auto face = SHELL(GetJavaFaceName, "_INTLGETJAVAFACENAME_E");
  auto charset = SHELL(GetJavaCharset, "_INTLGETJAVACHARSET_E");
  // Only Arial and System are installed, yet sets such as 41 and 260 get their faces, so the
  // answers do not hang on the display's list. Families out of range (9, -1) answer as family 0,
  // and the unknown set 999 as set 2.
  const struct {
    uint16 csid;
    int16 family;
    const char *face;
    int16 charset;
  } cases[] = {
      {2, 0, "Arial", 0},           {2, 1, "Times New Roman", 0}, {2, 2, "Courier New", 0},
      {2, 5, "WingDings", SYMBOL_CHARSET}, {41, 2, "Courier New", 204}, {44, 3, "MS Sans Serif", 238},
      {260, 2, "MS Gothic", 128},   {1292, 0, "Gulim", 129},      {264, 5, "SimSun", 134},
      {2, 9, "Arial", 0},           {2, -1, "Arial", 0},          {999, 1, "Times New Roman", 0},
  };
  for (const auto &c : cases) {
    EXPECT_STREQ(face(c.csid, c.family), c.face) << c.csid << "/" << c.family;
    EXPECT_EQ(charset(c.csid, c.family), c.charset) << c.csid << "/" << c.family;
  }
  EXPECT_EQ(SHELL(DefaultWinCharsetId, "_INTL_DEFAULTWINCHARSETID_E")(0), 2);
}

TEST_F(ShellText, ACompoundStringAndItsCloneAreApart) {
  useFamilies({{"Arial Cyr", 204, TRUETYPE_FONTTYPE}});
  void *original = compound(u"ab\u0416c");
  const Runs runs = {{2, "ab"}, {41, "\xC6"}, {2, "c"}};
  EXPECT_EQ(runsOf(original), runs);
  void *clone = SHELL(CompoundStrClone, "_INTL_COMPOUNDSTRCLONE_E")(original);
  // Fatal, since with one shared handle the steps below would read and destroy a string already
  // gone.
  ASSERT_NE(clone, original);
  SHELL(CompoundStrDestroy, "_INTL_COMPOUNDSTRDESTROY_E")(original);
  EXPECT_EQ(runsOf(clone), runs) << "the clone outlives its original";
  SHELL(CompoundStrDestroy, "_INTL_COMPOUNDSTRDESTROY_E")(clone);
  void *empty = compound(u"");
  EXPECT_EQ(runsOf(empty), Runs()) << "empty text has no run";
  SHELL(CompoundStrDestroy, "_INTL_COMPOUNDSTRDESTROY_E")(empty);
  // Null is a valid argument to the clone and to both steps of the walk, and gives null back.
  EXPECT_EQ(SHELL(CompoundStrClone, "_INTL_COMPOUNDSTRCLONE_E")(nullptr), nullptr);
  uint16 csid = 0;
  char *text = nullptr;
  EXPECT_EQ(SHELL(CompoundStrFirstStr, "_INTL_COMPOUNDSTRFIRSTSTR_E")(nullptr, &csid, &text), nullptr);
  EXPECT_EQ(SHELL(CompoundStrNextStr, "_INTL_COMPOUNDSTRNEXTSTR_E")(nullptr, &csid, &text), nullptr);
}

TEST_F(ShellText, LongMixedTextSplitsWhole) {
  useFamilies({{"Arial Cyr", 204, TRUETYPE_FONTTYPE}, {"MS Gothic", SHIFTJIS_CHARSET, TRUETYPE_FONTTYPE}});
  // Four units a round, 8191 rounds: 32764 units, the most whole rounds an int16 length can hold.
  std::u16string text;
  while (text.size() + 4 <= 32767) text += u"a\u0416\u65e5 ";
  const std::u16string terminated = text + u'\0';
  EXPECT_EQ(SHELL(UnicodeLen, "_INTL_UNICODELEN_E")(reinterpret_cast<const unicode *>(terminated.c_str())),
            static_cast<int16>(text.size()));
  void *handle = compound(text);
  const Runs runs = runsOf(handle);
  SHELL(CompoundStrDestroy, "_INTL_COMPOUNDSTRDESTROY_E")(handle);
  // With 8191 rounds that is 8191 runs each of sets 41 and 260, and 8192 of set 2 (the first "a",
  // 8190 times " a", the last space): 24574. Fatal, as the lines below index the runs.
  ASSERT_EQ(runs.size(), text.size() / 4 * 3 + 1) << "a run per set change; the spaces join the next a";
  EXPECT_EQ(runs[0], (std::pair<uint16, std::string>{2, "a"}));
  EXPECT_EQ(runs[1], (std::pair<uint16, std::string>{41, "\xC6"}));
  EXPECT_EQ(runs[2], (std::pair<uint16, std::string>{260, "\x93\xFA"}));
  EXPECT_EQ(runs[3], (std::pair<uint16, std::string>{2, " a"}));
  EXPECT_EQ(runs.back(), (std::pair<uint16, std::string>{2, " "}));
}

TEST_F(ShellText, MultibyteTextIsCountedAndCutByWholeCharacters) {
  useFamilies({{"MS Gothic", SHIFTJIS_CHARSET, TRUETYPE_FONTTYPE}});
  auto toChars = SHELL(TextByteCountToCharLen, "_INTL_TEXTBYTECOUNTTOCHARLEN_E");
  auto toBytes = SHELL(TextCharLenToByteCount, "_INTL_TEXTCHARLENTOBYTECOUNT_E");
  // A half-width katakana (one byte), a kanji (two) and an ASCII letter.
  const char sjis[] = "\xB6\x93\xFA" "a";
  const struct {
    uint16 csid;
    // Two bytes still count as 2 characters: the katakana, and the kanji's lead byte cut from its
    // trail byte. Set 2 counts every byte as one.
    int16 bytes, chars;
  } counts[] = {{260, 4, 3}, {260, 3, 2}, {260, 2, 2}, {260, 0, 0}, {2, 4, 4}};
  for (const auto &c : counts) EXPECT_EQ(toChars(c.csid, sjis, c.bytes), c.chars) << c.csid << " " << c.bytes;
  const struct {
    uint16 csid;
    // No byte length is passed, so asking for 9 characters stops at the terminator, after 4 bytes.
    // Two characters in set 260 take 1 + 2 = 3.
    int16 chars, bytes;
  } lengths[] = {{260, 1, 1}, {260, 2, 3}, {260, 3, 4}, {260, 9, 4}, {2, 2, 2}};
  for (const auto &c : lengths) EXPECT_EQ(toBytes(c.csid, sjis, c.chars), c.bytes) << c.csid << " " << c.chars;

  auto size = SHELL(UnicodeToStrLen, "_INTL_UNICODETOSTRLEN_E");
  auto convert = SHELL(UnicodeToStr, "_INTL_UNICODETOSTR_E");
  const std::u16string text = u"\u65e5\u672c";
  const auto *ucs2 = reinterpret_cast<const unicode *>(text.data());
  EXPECT_EQ(size(260, ucs2, 2), 4) << "the terminator not counted";
  EXPECT_EQ(size(2, ucs2, 2), 2) << "a '?' for each character the set lacks";
  const struct {
    int16 bufferSize;
    // The terminator takes one byte of the size. A buffer of 4 leaves three, room for one kanji
    // and half of the next, which is dropped whole; a buffer of 2 leaves one, too few for any.
    std::string bytes;
  } cuts[] = {{5, "\x93\xFA\x96\x7B"}, {4, "\x93\xFA"}, {3, "\x93\xFA"}, {2, ""}, {1, ""}};
  for (const auto &c : cuts) {
    char buffer[8];
    // The filler makes a write past the given size show. The largest size is 5, so the byte
    // checked after it still lies within the 8.
    std::fill(std::begin(buffer), std::end(buffer), 'X');
    EXPECT_EQ(convert(260, ucs2, 2, buffer, c.bufferSize), buffer);
    EXPECT_EQ(std::string(buffer), c.bytes) << "buffer of " << c.bufferSize;
    EXPECT_EQ(buffer[c.bufferSize], 'X') << "nothing past the buffer";
  }
}
