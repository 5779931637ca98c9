// The display checks over configured font sets: which ids of a list the
// display's families can show, and the menu font's character set.
#include <gtest/gtest.h>

#include <vector>

#include "charmaps/charmaps.h"
#include "win16/gdi.h"
#include "win16/gdifont.h"

namespace {

// The tests put questions about character sets to the library and compare the answers with fixed
// lists. useFonts sets up a display with chosen font families, so it has to run before the call it
// is meant to influence. verified passes a copied id list through the check and returns the ids
// kept. The object counts at the end of two tests show that no device context is left over.
constexpr BYTE kCyrillic = 204, kJapanese = 128, kGreek = 161;

void useFonts(std::vector<W16FontFamily> families, BYTE systemCharSet = ANSI_CHARSET) {
  W16DisplayConfig config = w16_DefaultDisplay(24);
  config.families = families.data();
  config.familyCount = static_cast<UINT>(families.size());
  config.systemFontCharSet = systemCharSet;
  // An ASSERT needs a void function, and a failure here leaves this helper but not the calling
  // test.
  ASSERT_TRUE(w16_SetDisplay(&config));
}

W16FontFamily family(const char *face, BYTE charSet = ANSI_CHARSET) {
  return {face, charSet, TRUETYPE_FONTTYPE};
}

std::vector<UINT> verified(std::vector<UINT> ids) {
  INT16 kept = UNICODE_VERIFYCSIDLIST(static_cast<INT16>(ids.size()), ids.data());
  // Only the first kept places hold the answer; what follows is left over from the input.
  ids.resize(static_cast<size_t>(kept));
  return ids;
}

TEST(DisplayCheck, KeepsTheIdsTheFontsCanShow) {
  struct Case {
    const char *what;
    std::vector<W16FontFamily> fonts;
    std::vector<UINT> ids, kept;
  };
  // Character set 77 belongs to none of the library's rows, so in those cases the face name alone
  // decides. Ids 99 and 0x1FF have no row and are looked up as ANSI, 0; 0x1FF has the multibyte
  // bit but no fallback, so without an ANSI family it fails as well.
  const std::vector<Case> cases = {
      {"no Japanese font, a Cyrillic one", {family("Arial"), family("Arial Cyr", kCyrillic)},
       {2, 260, 41}, {2, 41}},
      {"Western and the Macintosh sets without any of their fonts", {family("Cyr", kCyrillic)},
       {22, 2, 21, 41}, {22, 2, 21, 41}},
      {"a family of the set's font character set", {family("Mincho", kJapanese), family("Ellas", kGreek)},
       {43, 260, 44, 20}, {43, 260}},
      {"a face ending in the suffix", {family("MS MinchoJDEF")}, {260, 263}, {260}},
      {"the suffix in lower case", {family("MS Minchojdef")}, {260}, {}},
      {"a face that is the suffix", {family("CDEF")}, {263, 264}, {263}},
      {"a face shorter than the suffix", {family("DEF")}, {264}, {}},
      {"the suffix only counts for multibyte sets", {family("GothicJDEF", kJapanese), family("x", 1)},
       {41, 260}, {260}},
      {"Korean's suffix", {family("GulimUDEF", 77)}, {1292, 260}, {1292}},
      {"the Japanese system family", {family("Jpn System", 77)}, {260, 263, 264, 1292}, {260}},
      {"the Chinese system family", {family("Chn System", 77)}, {260, 263, 264, 1292}, {263, 264}},
      {"an id without a row looks for ANSI", {family("Arial")}, {99, 0x1FF}, {99, 0x1FF}},
      {"and fails without an ANSI family", {family("Symbol", SYMBOL_CHARSET)}, {99, 0x1FF, 41}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    useFonts(c.fonts);
    EXPECT_EQ(verified(c.ids), c.kept);
  }
  EXPECT_EQ(w16_GdiObjectCount(W16_GDI_DC), 0u) << "every information context deleted";
}

TEST(DisplayCheck, ANegativeCountKeepsNothing) {
  UINT list[] = {2, 41};
  EXPECT_EQ(UNICODE_VERIFYCSIDLIST(-3, list), 0);
  EXPECT_EQ(list[0], 2u);
  EXPECT_EQ(list[1], 41u);
}

TEST(DisplayCheck, WithoutAnInformationContext) {
  useFonts({family("Arial")});
  // The stock objects exist before the handles run out, as they do from
  // the start on a real system.
  EXPECT_EQ(UNICODE_MENUFONTCSID(), 2u);
  std::vector<HGDIOBJ> pens;  // every GDI handle taken
  // Pens are made until CreatePen gives 0, so that CreateIC fails too.
  for (HGDIOBJ pen; (pen = CreatePen(PS_SOLID, 1, 0)) != 0;) pens.push_back(pen);
  // With Arial alone a working check would keep only 2, so a count of 3 shows that the list was
  // not filtered.
  UINT list[] = {260, 41, 2};
  EXPECT_EQ(UNICODE_VERIFYCSIDLIST(3, list), 3) << "the count as it came";
  EXPECT_EQ(list[0], 260u);
  EXPECT_EQ(list[1], 41u);
  EXPECT_EQ(UNICODE_VERIFYCSIDLIST(-1, list), 0);
  // The system font is now Japanese, so the answer 2 can only come from the missing context.
  useFonts({family("Arial")}, kJapanese);
  EXPECT_EQ(UNICODE_MENUFONTCSID(), 2u);
  for (HGDIOBJ pen : pens) DeleteObject(pen);
  EXPECT_EQ(UNICODE_MENUFONTCSID(), 260u) << "with a context again";
}

TEST(MenuFont, TheSystemFontsCharacterSet) {
  struct Case {
    BYTE charSet;
    UINT id;
  };
  // SYMBOL_CHARSET and OEM_CHARSET match no row and fall back to Western.
  for (const Case &c : {Case{ANSI_CHARSET, 2}, Case{kJapanese, 260}, Case{129, 1292}, Case{136, 263},
                        Case{134, 264}, Case{kCyrillic, 41}, Case{238, 44}, Case{kGreek, 43},
                        Case{162, 20}, Case{SYMBOL_CHARSET, 2}, Case{OEM_CHARSET, 2}}) {
    SCOPED_TRACE(c.charSet);
    useFonts({family("Arial")}, c.charSet);
    EXPECT_EQ(UNICODE_MENUFONTCSID(), c.id);
  }
  EXPECT_EQ(UNICODE_MENUFONTID(), SYSTEM_FONT);
  EXPECT_EQ(w16_GdiObjectCount(W16_GDI_DC), 0u);
}

}  // namespace
