// Multilingual text: the shell's runs of mixed text, measuring and drawing
// them per run (read back as pixels), the fonts of each character set, the
// menu font's set through CHARMAPS and the menu runs, the conversions; and
// all of it with the shell's functions withdrawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "awt_fixture.h"
#include "awtintl.h"
#include "basert16/prhost.h"
#include "beanui16/awtfont.h"
#include "beanui16/awtlib.h"
#include "beanui16/awttoolkit.h"
#include "beanvm16/jvcallin.h"
#include "beanvm16/jvexcept.h"
#include "beanvm16/jvobject.h"
#include "beanvm16/jvstring.h"
#include "win16/gdi.h"
#include "win16/gdibits.h"
#include "win16/gdidraw.h"
#include "win16/gdifont.h"
#include "win16/gdiinspect.h"
#include "win16/harness.h"
#include "win16/module.h"
#include "win16/paint.h"

using namespace tk;

namespace {

// The four sets after Western that the test display has a font for, and kKorean, which it has none
// for: that one serves as the set the shell does not list.
constexpr uint16 kCentralEuropean = 44, kCyrillic = 41, kGreek = 43, kJapanese = 260, kKorean = 1292;

// The display of these tests: the default families, one 8-bit font each for
// Central European, Cyrillic and Greek, and a Japanese one; no Turkish,
// Chinese or Korean font, so the shell lists 2, 44, 41, 43 and 260.
const W16FontFamily kFamilies[] = {
    {"Arial", ANSI_CHARSET, TRUETYPE_FONTTYPE},      {"Courier New", ANSI_CHARSET, TRUETYPE_FONTTYPE},
    {"Times New Roman", ANSI_CHARSET, TRUETYPE_FONTTYPE}, {"Symbol", SYMBOL_CHARSET, TRUETYPE_FONTTYPE},
    {"MS Sans Serif", ANSI_CHARSET, RASTER_FONTTYPE}, {"System", ANSI_CHARSET, RASTER_FONTTYPE},
    {"Arial CE", 238, TRUETYPE_FONTTYPE},             {"Arial Cyr", 204, TRUETYPE_FONTTYPE},
    {"Arial Greek", 161, TRUETYPE_FONTTYPE},          {"MS Gothic", SHIFTJIS_CHARSET, TRUETYPE_FONTTYPE},
};

// An ASSERT in a helper returns from the helper only, so a display that is refused marks the test
// as failed but does not stop it. The system font's character set matters to the menu tests, which
// expect the menu font's set to follow it.
void useDisplay(BYTE systemFontCharSet = ANSI_CHARSET) {
  W16DisplayConfig display = w16_DefaultDisplay(8);
  display.families = kFamilies;
  display.familyCount = sizeof kFamilies / sizeof kFamilies[0];
  display.systemFontCharSet = systemFontCharSet;
  ASSERT_TRUE(w16_SetDisplay(&display));
}

// The shell's functions offered on the display above (the shell reads its
// list afresh), or withdrawn.
void shell(bool on, BYTE systemFontCharSet = ANSI_CHARSET) {
  // The display has to come first. SetIntlFunctions ends by forgetting the lookups, so whatever is
  // looked up next is read from this display and not from the one of the test before.
  useDisplay(systemFontCharSet);
  SetIntlFunctions(on);
}

// Hands the object to tk/Keep on the Java side and returns the same pointer, so a creation can be
// wrapped in place. The strings and arrays made by the helpers below all pass through it.
HObject *keep(HObject *object) {
  CallStatic("tk/Keep", "keep", "(Ljava/lang/Object;)V", object);
  return object;
}

// The length is counted in 16-bit units and passed along, so the text may hold zeros and may be
// empty. The cast relies on char16_t and unicode having the same size.
Hjava_lang_String *javaString(const std::u16string &text) {
  return keep(makeJavaStringOfChars(reinterpret_cast<const unicode *>(text.data()), static_cast<int32>(text.size())));
}

// The array has exactly one element per 16-bit unit and no terminator, so a reader has to go by
// the length it is given.
HArray *chars(const std::u16string &text) {
  HArray *array = keep(ArrayAlloc(T_CHAR, static_cast<int32>(text.size())));
  for (size_t i = 0; i < text.size(); ++i)
    *static_cast<unicode *>(ArrayElementAddress(array, static_cast<int32>(i))) = text[i];
  return array;
}

HObject *javaFont(const char *name, int32 style, int32 size) {
  return New("java/awt/Font", "(Ljava/lang/String;II)", keep(makeJavaString(name, static_cast<uint16>(std::strlen(name)))), style, size);
}

// Makes a new Java font at each call and returns the toolkit's record for it. The result can be
// null, which is why the tests assert on it before they use it.
FontEntry *entryOf(const char *name, int32 style, int32 size) { return GetFontEntry(javaFont(name, style, size)); }

using Runs = std::vector<std::pair<uint16, std::string>>;

// Walks the runs with first and next, and copies each one's bytes, so the result stays valid after
// the compound string is gone. A text without runs gives an empty list, because first then reports
// nothing.
Runs runsOf(const CompoundString &text) {
  Runs runs;
  CompoundString::Run run;
  for (bool more = text.first(&run); more; more = text.next(&run)) runs.emplace_back(run.csid, run.text);
  return runs;
}

// Makes runs readable in a failure message. A byte outside 0x20 to 0x7E is written as \x and its
// decimal value, so the run {2, "Caf\xE9"} comes out as "2:Caf\x233 ".
std::string describe(const Runs &runs) {
  std::string out;
  for (const auto &[csid, bytes] : runs) {
    out += std::to_string(csid) + ":";
    for (unsigned char b : bytes) out += b >= 0x20 && b < 0x7F ? std::string(1, static_cast<char>(b)) : "\\x" + std::to_string(b);
    out += " ";
  }
  return out;
}

// A font made here, as the shell's functions name it, apart from the
// toolkit's records.
class OwnFont {
 public:
  OwnFont(int16 height, const char *face, BYTE charSet, int16 weight = FW_NORMAL) {
    LOGFONT lf = {};
    // GDI takes a negative height as the height of the characters without internal leading and a
    // positive one as that of the whole cell. The tests pass negative sizes, to match the -15 that
    // a 15-point Java font has in its record.
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = charSet;
    // Copies at most LF_FACESIZE - 1 characters. The last byte stays zero from the initializer
    // above, so a name that is cut off is still terminated.
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    font = CreateFontIndirect(&lf);
  }
  // GDI wants a font out of every device context before it is deleted. Canvas::reference and
  // Canvas::extent put the previous font back for this reason.
  ~OwnFont() { DeleteObject(font); }
  HFONT font;
};

// The metrics of a plain Courier font, and fonts made here of the faces
// the shell names for its Western and Japanese text.
// The Java font is disposed with it, so the next font of that key is new.
struct CourierFonts {
  explicit CourierFonts(int16 size)
      : font(javaFont("Courier", 0, size)),
        metrics(New("basis/awt/windows/WFontMetrics", "(Ljava/awt/Font;)", font)),
        western(static_cast<int16>(-size), "Courier New", ANSI_CHARSET),
        japanese(static_cast<int16>(-size), "MS Gothic", SHIFTJIS_CHARSET) {}
  ~CourierFonts() { java_awt_Font_dispose(font); }
  // Members are initialized in the order of their declaration, and metrics is built from font, so
  // font has to stay in front of it.
  HObject *font, *metrics;
  OwnFont western, japanese;
};

// A white memory bitmap to draw on and read back.
class Canvas {
 public:
  static constexpr INT16 kWidth = 240, kHeight = 40;
  Canvas() {
    HDC screen = GetDC(0);
    dc = CreateCompatibleDC(screen);
    // Made from the screen's context and not from dc: a new memory context holds a one-pixel
    // monochrome bitmap, and a bitmap compatible with that would be monochrome too.
    bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
    ReleaseDC(0, screen);
    SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, kWidth, kHeight, WHITENESS);
    // Only the strokes of the letters are painted. With an opaque background, a run's cell could
    // wipe out pixels of its neighbour, and drawing the same text twice would be harder to
    // compare.
    SetBkMode(dc, TRANSPARENT);
  }
  ~Canvas() {
    // Takes out whatever font a test left selected. The context then goes before the bitmap, since
    // GDI does not delete a bitmap that is still selected into one.
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  // The text as plain TextOut draws it at (x, y bottom) in the font.
  void reference(HFONT font, INT16 x, INT16 y, const std::string &bytes) {
    HGDIOBJ previous = SelectObject(dc, font);
    // TA_BOTTOM makes y the bottom of the cell, so runs in fonts of different heights share one
    // lower edge. It also implies left alignment, so x is the left edge whatever was set before.
    UINT align = SetTextAlign(dc, TA_BOTTOM);
    TextOut(dc, x, y, bytes.data(), static_cast<INT16>(bytes.size()));
    SetTextAlign(dc, align);
    SelectObject(dc, previous);
  }
  // The width of the bytes by plain GDI, without the toolkit's measuring code, so the expected
  // values do not depend on what is being tested. The previous font is put back.
  INT16 extent(HFONT font, const std::string &bytes) {
    HGDIOBJ previous = SelectObject(dc, font);
    SIZE size = {};
    GetTextExtentPoint(dc, bytes.data(), static_cast<INT16>(bytes.size()), &size);
    SelectObject(dc, previous);
    return size.cx;
  }
  // The pixels that are not white: the 240 x 40 = 9600 of the canvas less the white ones. Zero
  // means that nothing was drawn.
  DWORD ink() const {
    const RECT all = {0, 0, kWidth, kHeight};
    return kWidth * kHeight - w16_CountPixels(bitmap, &all, 0xFFFFFF);
  }
  HDC dc;
  HBITMAP bitmap;
};

// Both canvases show the same pixels (each saved as a PNG when not).
::testing::AssertionResult SamePixels(const Canvas &drawn, const Canvas &expected, const std::string &name) {
  const RECT all = {0, 0, Canvas::kWidth, Canvas::kHeight};
  if (w16_SameArea(drawn.bitmap, &all, expected.bitmap, 0, 0)) return ::testing::AssertionSuccess();
  const std::string path = ::testing::TempDir() + name;
  w16_SavePNG(drawn.bitmap, nullptr, (path + "-drawn.png").c_str());
  w16_SavePNG(expected.bitmap, nullptr, (path + "-expected.png").c_str());
  return ::testing::AssertionFailure() << name << ": the pixels differ (see " << path << "-drawn.png and -expected.png)";
}

}  // namespace

// Each text goes through every way of making a compound string. In the second case the accented e
// and the space are in set 2, the Cyrillic letters are in neither 2 nor 44 and so fall to 41, and
// the exclamation mark goes back to 2, since the search starts from the first listed set for each
// character.
TEST(IntlFunctions, MixedTextIsSplitIntoRunsOfTheFirstListedSetThatEncodesEachCharacter) {
  shell(true);
  ASSERT_TRUE(IntlFunctionsAvailable());
  const struct {
    std::u16string text;
    Runs runs;
  } cases[] = {
      {u"Caf\u00e9", {{2, "Caf\xE9"}}},
      {u"Caf\u00e9 \u041f\u0440\u0438\u0432\u0435\u0442!",
       {{2, "Caf\xE9 "}, {kCyrillic, "\xCF\xF0\xE8\xE2\xE5\xF2"}, {2, "!"}}},
      {u"\u65e5\u672c (\u03b1\u03b2)", {{kJapanese, "\x93\xFA\x96\x7B"}, {2, " ("}, {kGreek, "\xE1\xE2"}, {2, ")"}}},
      // Western is listed first, so the o with acute stays Western.
      {u"\u0141\u00f3d\u017a", {{kCentralEuropean, "\xA3"}, {2, "\xF3" "d"}, {kCentralEuropean, "\x9F"}}},
      // No listed set has a Chinese-only or a Korean character: each is a
      // '?' of the run before it, of the first set at the start.
      {u"\u65e5\u4eec", {{kJapanese, "\x93\xFA?"}}},
      {u"\uac00a", {{2, "?a"}}},
      {u"", {}},
  };
  for (const auto &c : cases) {
    const Runs fromString = runsOf(CompoundString(javaString(c.text)));
    EXPECT_EQ(fromString, c.runs) << describe(fromString);
    // The text stands between "<<" and ">>", and the range starts at 2 with the text's own length.
    // A constructor that read outside its range would bring the brackets into the runs.
    HArray *array = chars(u"<<" + c.text + u">>");
    EXPECT_EQ(runsOf(CompoundString(array, 2, static_cast<int32>(c.text.size()))), c.runs) << "the char range";
    const std::u16string terminated = c.text + u'\0';
    EXPECT_EQ(runsOf(CompoundString(reinterpret_cast<const unicode *>(terminated.c_str()))), c.runs)
        << "the zero-terminated text";
    const CompoundString original(javaString(c.text));
    const CompoundString copy(original);
    EXPECT_EQ(runsOf(copy), c.runs) << "a copy is the shell's clone";
    // Both objects are alive here, so equal handles would mean a shared one. An empty text may
    // have no handle at all, and the second half of the condition lets that pass.
    EXPECT_TRUE(copy.handle() != original.handle() || original.handle() == nullptr);
  }
}

TEST(IntlFunctions, TheVerdictNeedsEveryFunctionAndIsKeptOnceReached) {
  shell(true);
  // The shell's own table with one function left out at a time.
  const char *names[] = {
#define INTL_FUNCTION(slot, name, result, parameters) name,
#include "awtintl.tbl"
#undef INTL_FUNCTION
  };
  // The addresses are collected before the loop below replaces the program's exports, while all of
  // them can still be found.
  std::vector<W16Export> all;
  for (const char *name : names) {
    FARPROC f = GetProcAddress(0, name);
    ASSERT_NE(f, nullptr) << name;
    // The table entry leaves out the first character of the name that GetProcAddress was asked
    // for: "_ABC" would go in as "ABC".
    all.push_back({name + 1, f});
  }
  for (size_t missing = 0; missing < all.size(); ++missing) {
    std::vector<W16Export> some;
    for (size_t i = 0; i < all.size(); ++i)
      if (i != missing) some.push_back(all[i]);
    // A null entry ends the table.
    some.push_back({nullptr, nullptr});
    w16_SetProgramExports(some.data());
    // The verdict is kept once it is reached. Without forgetting it, the negative answer of the
    // first pass would stand and the later passes would test nothing.
    ForgetIntlLookups();
    EXPECT_FALSE(IntlFunctionsAvailable()) << "without " << names[missing];
  }
  // The same table with nothing left out gives a positive verdict, which shows that the refusals
  // above came from the one missing function and not from the way the table is built.
  all.push_back({nullptr, nullptr});
  w16_SetProgramExports(all.data());
  ForgetIntlLookups();
  EXPECT_TRUE(IntlFunctionsAvailable());
  // The exports are taken away without forgetting the lookups, so the verdict has to stay
  // positive. SetIntlFunctions(false) below does forget them, and only then does the answer
  // change.
  w16_SetProgramExports(nullptr);
  EXPECT_TRUE(IntlFunctionsAvailable()) << "the verdict is not revised";
  SetIntlFunctions(false);
  EXPECT_FALSE(IntlFunctionsAvailable());
}

TEST(IntlFunctions, WithoutCharmapsTheShellsFunctionsAreNotTakenUp) {
  // A CHARMAPS without its menu-font exports stands for the library missing.
  static const W16Export nothing[] = {{nullptr, nullptr}};
  ASSERT_TRUE(w16_RegisterModule("CHARMAPS", nothing)) << "CHARMAPS was loaded before this case (run it alone)";
  shell(true);
  // Proves that the shell's functions are on offer, so the refusal on the next line can only come
  // from CHARMAPS.
  ASSERT_NE(GetProcAddress(0, "_INTL_COMPOUNDSTRFROMUNICODE_E"), nullptr);
  EXPECT_FALSE(IntlFunctionsAvailable());
  EXPECT_EQ(MenuFontCsid(), 2);
  EXPECT_EQ(MenuFontId(), 13);
  FontEntry *entry = entryOf("Helvetica", 0, 12);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->multilingual, nullptr) << "fonts have no fonts per set";
  Canvas drawn, expected;
  // Without runs, each character is cut to its low byte: U+0416 becomes 0x16, which is why the
  // reference text ends in that byte.
  EXPECT_EQ(AwtTextOut(drawn.dc, 4, 30, entry, javaString(u"ab\u0416")), drawn.extent(entry->font, "ab\x16"));
  expected.reference(entry->font, 4, 30, "ab\x16");
  EXPECT_TRUE(SamePixels(drawn, expected, "intl-no-charmaps")) << "plain 8-bit text";
}

TEST(IntlFunctions, ASingleHyphenMakesASeparatorWithOrWithoutTheShell) {
  for (bool on : {true, false}) {
    shell(on);
    const struct {
      std::u16string text;
      bool separator;
    } cases[] = {{u"-", true}, {u"--", false}, {u"", false}, {u"x", false}, {u"\u2010", false}};
    for (const auto &c : cases) {
      const std::string label = std::string(on ? "on " : "off ") + std::to_string(c.text.size());
      EXPECT_EQ(CompoundString(javaString(c.text)).isSeparator() != 0, c.separator) << label;
      // The array has one hyphen more than the range covers. For the empty text the range is empty
      // in front of a "-", which must not count as a separator; for "-" it covers the first of two
      // hyphens, which must.
      EXPECT_EQ(CompoundString(chars(c.text + u"-"), 0, static_cast<int32>(c.text.size())).isSeparator() != 0,
                c.separator)
          << label;
      const MenuLabel menuLabel(javaString(c.text), nullptr);
      // The label is looked at through its base class, and the copy below is made from that base,
      // so the separator mark has to live in CompoundString and be copied with it.
      const CompoundString &asBase = menuLabel;
      EXPECT_EQ(asBase.isSeparator() != 0, c.separator) << label << " (menu label)";
      EXPECT_EQ(CompoundString(asBase).isSeparator() != 0, c.separator) << label << " (copy)";
    }
    // There is a handle only with the shell, while the separator results above are the same in
    // both passes, so the mark cannot depend on the runs.
    EXPECT_EQ(CompoundString(javaString(u"abc")).handle() != nullptr, on) << "runs only with the shell";
  }
}

TEST(IntlFonts, EachSetHasAFontOfTheShellsFaceAndCharsetMadeOnce) {
  shell(true);
  FontEntry *entry = entryOf("Courier", 1, 15);
  ASSERT_NE(entry, nullptr);
  ASSERT_NE(entry->multilingual, nullptr);
  const MultilingualFont &record = *entry->multilingual;
  EXPECT_EQ(record.height, -15);
  EXPECT_EQ(record.weight, FW_BOLD);
  EXPECT_EQ(record.familyId, 2);
  std::vector<uint16> ids;
  for (int16 i = 0; i < record.count; ++i) ids.push_back(record.slots[i].csid);
  EXPECT_EQ(ids, (std::vector<uint16>{2, kCentralEuropean, kCyrillic, kGreek, kJapanese})) << "the shell's list";
  const struct {
    uint16 csid;
    const char *face;
    BYTE charSet;
  } cases[] = {{kCyrillic, "Courier New", 204}, {kGreek, "Courier New", 161}, {kJapanese, "MS Gothic", 128}};
  HDC dc = GetDC(0);
  for (const auto &c : cases) {
    HFONT font = FontForCharset(c.csid, entry);
    ASSERT_NE(font, entry->font) << c.csid;
    EXPECT_EQ(FontForCharset(c.csid, entry), font) << "made once";
    HGDIOBJ previous = SelectObject(dc, font);
    char face[LF_FACESIZE] = "";
    // Asks the context for the face and metrics of the font it really selected, so the test checks
    // what GDI chose and not just what was requested.
    GetTextFace(dc, sizeof face, face);
    TEXTMETRIC tm = {};
    GetTextMetrics(dc, &tm);
    SelectObject(dc, previous);
    EXPECT_STREQ(face, c.face) << c.csid;
    EXPECT_EQ(tm.tmCharSet, c.charSet) << c.csid;
    EXPECT_EQ(tm.tmWeight, FW_BOLD) << c.csid;
  }
  ReleaseDC(0, dc);
  EXPECT_EQ(FontForCharset(2, entry), entry->font) << "Western text is in the font's own face";
  // A set outside the record's list gets the system font, and so does a missing record on the next
  // line. Neither gives a null handle, so callers can select the result as it is.
  EXPECT_EQ(FontForCharset(kKorean, entry), GetStockObject(SYSTEM_FONT)) << "a set the shell did not list";
  EXPECT_EQ(CreateCharsetFont(kJapanese, nullptr), GetStockObject(SYSTEM_FONT));
}

TEST(IntlFonts, FontsPerSetGoWithTheirEntry) {
  shell(true);
  const DWORD before = w16h_LiveGdiObjects();
  // No other case here uses this name and size, so the font and its entry are made between the two
  // counts.
  HObject *f = javaFont("TimesRoman", 0, 11);
  FontEntry *entry = GetFontEntry(f);
  ASSERT_NE(entry, nullptr);
  ASSERT_NE(entry->multilingual, nullptr);
  // Five sets are listed, but only these three fonts are added to the entry's own: Western text
  // uses the entry's font, and Central European is never asked for. Fonts per set are thus made on
  // demand, which gives 1 + 3 = 4 new objects.
  for (uint16 csid : {kCyrillic, kGreek, kJapanese}) FontForCharset(csid, entry);
  EXPECT_EQ(w16h_LiveGdiObjects(), before + 4) << "the font and three fonts of other sets";
  java_awt_Font_dispose(f);
  EXPECT_EQ(w16h_LiveGdiObjects(), before);
}

TEST(IntlFonts, AFontMadeWithoutTheShellHasNoFontsPerSet) {
  shell(false);
  FontEntry *entry = entryOf("Courier", 0, 15);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->multilingual, nullptr);
  // Without a record the entry's own font serves for any set. This differs from an entry that has
  // a record but does not list the set, which gets the system font.
  EXPECT_EQ(FontForCharset(kJapanese, entry), entry->font);
}

TEST(IntlText, RunsAreMeasuredAndDrawnEachInTheFontOfItsSet) {
  shell(true);
  FontEntry *entry = entryOf("Courier", 0, 14);
  ASSERT_NE(entry, nullptr);
  const std::u16string text = u"Ab \u0416\u0418 \u65e5\u672c!";
  // The spaces belong to set 2, as the first listed, so the one between the Cyrillic and the
  // Japanese letters is a run of its own.
  const Runs runs = {{2, "Ab "}, {kCyrillic, "\xC6\xC8"}, {2, " "}, {kJapanese, "\x93\xFA\x96\x7B"}, {2, "!"}};
  const CompoundString compound(javaString(text));
  ASSERT_EQ(runsOf(compound), runs) << describe(runsOf(compound));
  Canvas drawn, expected;
  // The reference: each run's bytes by plain TextOut in a font made here
  // with the face and character set the shell names.
  OwnFont western(-14, "Courier New", 0), cyrillic(-14, "Courier New", 204), japanese(-14, "MS Gothic", 128);
  const HFONT fonts[] = {western.font, cyrillic.font, western.font, japanese.font, western.font};
  // Each run starts where the one before it ended, so the total width is the last x less the
  // starting 6.
  INT16 x = 6;
  for (size_t i = 0; i < runs.size(); ++i) {
    expected.reference(fonts[i], x, 32, runs[i].second);
    x = static_cast<INT16>(x + expected.extent(fonts[i], runs[i].second));
  }
  const int32 width = x - 6;
  // The same two bytes have different widths in the two fonts. If they had not, a run drawn in the
  // wrong font could pass unnoticed.
  EXPECT_NE(expected.extent(japanese.font, "\x93\xFA"), expected.extent(western.font, "\x93\xFA"))
      << "the Japanese run's font shows in the pixels";

  SIZE size = {};
  MeasureRuns(drawn.dc, entry, &size, compound);
  EXPECT_EQ(size.cx, width);
  EXPECT_EQ(size.cy, 16) << "the tallest run's cell";
  // An alignment that would put the text elsewhere if DrawRuns took it over. The drawing has to
  // set its own and then restore this one.
  SetTextAlign(drawn.dc, TA_RIGHT);
  EXPECT_EQ(DrawRuns(drawn.dc, 6, 32, entry, compound), width);
  EXPECT_EQ(GetTextAlign(drawn.dc), static_cast<UINT>(TA_RIGHT)) << "the alignment is put back";
  EXPECT_TRUE(SamePixels(drawn, expected, "intl-runs"));
  EXPECT_GT(drawn.ink(), 0u);
  // Drawn over the first copy on the same canvas, so the pixels stay equal only if this lands on
  // exactly the same spot, again under a different alignment.
  SetTextAlign(drawn.dc, TA_TOP);
  EXPECT_EQ(AwtTextOut(drawn.dc, 6, 32, entry, javaString(text)), width) << "the same text drawn again";
  EXPECT_TRUE(SamePixels(drawn, expected, "intl-runs-again"));
  EXPECT_EQ(AwtTextExtent(drawn.dc, entry, javaString(text)).cx, width);
  EXPECT_EQ(DrawRuns(drawn.dc, 6, 32, nullptr, compound), 0) << "nothing without a font";
  EXPECT_TRUE(SamePixels(drawn, expected, "intl-runs-no-font"));
}

TEST(IntlText, RunsInARectangleAreCentredVerticallyAndPlacedByTheAlignment) {
  shell(true);
  FontEntry *entry = entryOf("Helvetica", 0, 12);
  ASSERT_NE(entry, nullptr);
  const CompoundString compound(javaString(u"Ok \u041e\u043a"));
  const RECT rect = {10, 4, 210, 36};
  SIZE size = {};
  {
    Canvas c;
    MeasureRuns(c.dc, entry, &size, compound);
  }
  ASSERT_GT(size.cx, 0);
  // The bottom edge of a cell of height cy centred in the rectangle. With cy = 16 it is (4 + 36 +
  // 16) / 2 = 28, so the cell reaches from 12 to 28 with 8 pixels free above and below.
  const int16 y = static_cast<int16>((rect.top + rect.bottom + size.cy) / 2);
  // Alignment 0 is left, 1 centred and 2 right; another value such as 7 counts as left. For a
  // width of 50 the centred x is (220 - 50) / 2 = 85, which leaves 75 pixels on each side, and the
  // right-aligned x is 160.
  const struct {
    int16 alignment, x;
  } cases[] = {{0, 10}, {1, static_cast<int16>((10 + 210 - size.cx) / 2)}, {2, static_cast<int16>(210 - size.cx)},
               {7, 10}};
  for (const auto &c : cases) {
    Canvas drawn, expected;
    DrawRunsInRect(drawn.dc, entry, rect, c.alignment, compound);
    DrawRuns(expected.dc, c.x, y, entry, compound);
    EXPECT_TRUE(SamePixels(drawn, expected, "intl-rect-" + std::to_string(c.alignment)));
    EXPECT_GT(drawn.ink(), 0u);
  }
}

TEST(IntlText, WithoutTheShellRunsAreEmptyAndTextIsPlainEightBit) {
  shell(false);
  FontEntry *entry = entryOf("Courier", 0, 14);
  ASSERT_NE(entry, nullptr);
  EXPECT_FALSE(IntlFunctionsAvailable());
  const CompoundString compound(javaString(u"Caf\u00e9 \u0416"));
  EXPECT_EQ(compound.handle(), nullptr);
  Canvas drawn, expected;
  // Starts at a value other than zero, so the zeros below show that MeasureRuns writes the size
  // even when there are no runs.
  SIZE size = {1, 1};
  MeasureRuns(drawn.dc, entry, &size, compound);
  EXPECT_EQ(size.cx, 0);
  EXPECT_EQ(size.cy, 0);
  EXPECT_EQ(DrawRuns(drawn.dc, 4, 30, entry, compound), 0);
  // Has to be checked before the fallback below, which draws on the same canvas.
  EXPECT_EQ(drawn.ink(), 0u) << "a compound string without runs draws nothing";
  // The text peers' fallback: each character's low byte in the font.
  const std::string low = "Caf\xE9 \x16";
  EXPECT_EQ(AwtTextOut(drawn.dc, 4, 30, entry, javaString(u"Caf\u00e9 \u0416")), expected.extent(entry->font, low));
  EXPECT_EQ(AwtTextExtent(drawn.dc, entry, javaString(u"Caf\u00e9 \u0416")).cx, expected.extent(entry->font, low));
  expected.reference(entry->font, 4, 30, low);
  EXPECT_TRUE(SamePixels(drawn, expected, "intl-off-plain"));
}

TEST(IntlText, WesternTextLooksTheSameWithAndWithoutTheShell) {
  for (bool on : {true, false}) {
    shell(on);
    FontEntry *entry = entryOf("Dialog", 1, 13);
    ASSERT_NE(entry, nullptr);
    Canvas drawn, expected;
    // Both accented letters lie below U+0100 and have the same value as a low byte and as a byte
    // of set 2, so the runs and the 8-bit fallback should give the same picture.
    AwtTextOut(drawn.dc, 3, 28, entry, javaString(u"Na\u00efve caf\u00e9s"));
    expected.reference(entry->font, 3, 28, "Na\xEFve caf\xE9s");
    EXPECT_TRUE(SamePixels(drawn, expected, on ? "intl-western-on" : "intl-western-off"));
  }
}

// Long text too: past the shell's 16-bit lengths and GDI's 16-bit extents.
TEST(IntlMetrics, TextBeyondTheWidthTableMeasuresByRunsWithTheShell) {
  shell(true);
  // Both the length and the position 70000 of the odd character are beyond 65535. A length cut to
  // 16 bits would stop before that character and give a wrong width.
  const int32 n = 100000;
  std::u16string longJapanese(n, u'a'), longCyrillic(n, u'a');
  longJapanese[70000] = u'\u65e5';
  longCyrillic[70000] = u'\u0416';
  for (int16 size : {12, 40}) {
    const CourierFonts fonts(size);
    HObject *m = fonts.metrics;
    ASSERT_NE(m, nullptr);
    Canvas c;
    // Courier New has a fixed pitch, so one letter's width stands for all of them, Cyrillic
    // included. The long Japanese text is therefore 99,999 letters and one kanji wide.
    const int32 a = c.extent(fonts.western.font, "a"), kanji = c.extent(fonts.japanese.font, "\x93\xFA");
    const struct {
      std::u16string text;
      int32 width;
    } cases[] = {
        {u"ab\u00ff", 3 * a},
        {u"ab\u0416", 3 * a},
        {u"a\u65e5", a + kanji},
        {longJapanese, (n - 1) * a + kanji},
        {longCyrillic, n * a},
        {std::u16string(3000, u'\u65e5'), 3000 * kanji},
    };
    for (const auto &k : cases) {
      const std::string label = std::to_string(size) + ": " + std::to_string(k.text.size()) + " characters";
      EXPECT_EQ(basis_awt_windows_WFontMetrics_charsWidth(m, chars(k.text), 0, static_cast<int32>(k.text.size())),
                k.width)
          << label;
      EXPECT_EQ(basis_awt_windows_WFontMetrics_stringWidth(m, javaString(k.text)), k.width) << label;
    }
  }
  // None of the measuring calls may leave a Java exception behind.
  EXPECT_EQ(PendingClass(Env()), "");
}

TEST(IntlMetrics, TheMetricsHoldTheLargestFontOfEverySet) {
  for (bool on : {true, false}) {
    shell(on);
    HObject *f = javaFont("Courier", 0, 12);
    HObject *m = New("basis/awt/windows/WFontMetrics", "(Ljava/awt/Font;)", f);
    ASSERT_NE(m, nullptr);
    Canvas c;
    OwnFont courier(-12, "Courier New", 0), japanese(-12, "MS Gothic", 128);
    TEXTMETRIC own = {}, gothic = {};
    SelectObject(c.dc, courier.font);
    GetTextMetrics(c.dc, &own);
    SelectObject(c.dc, japanese.font);
    GetTextMetrics(c.dc, &gothic);
    // Takes the last font out of the context. The two fonts were declared after the canvas and so
    // are destroyed before it, when they must no longer be selected.
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    // A condition of the test: with equal widths, the results with and without the shell could not
    // be told apart below.
    ASSERT_GT(gothic.tmMaxCharWidth, own.tmMaxCharWidth) << "the Japanese face is not of fixed pitch";
    const int32 maxAdvance = execute_java_dynamic_method(Env(), m, "getMaxAdvance", "()I");
    EXPECT_EQ(maxAdvance, on ? gothic.tmMaxCharWidth : own.tmMaxCharWidth) << (on ? "on" : "off");
    // The ascent and the height stay those of the Western font in both passes. Only the largest
    // advance takes the other sets into account.
    EXPECT_EQ(execute_java_dynamic_method(Env(), m, "getAscent", "()I"), own.tmAscent);
    EXPECT_EQ(execute_java_dynamic_method(Env(), m, "getHeight", "()I"), own.tmHeight);
    // The next pass uses the same key with the shell withdrawn and needs a font made afresh, not
    // the one that already has fonts per set.
    java_awt_Font_dispose(f);
  }
}

TEST(IntlMenus, TheMenuFontsSetComesFromCharmapsWithOrWithoutTheShell) {
  // The set follows the system font's character set and not the shell's list: Korean is found
  // although this display has no Korean font. The unmatched 77 falls back to Western.
  const struct {
    BYTE systemCharSet;
    uint16 csid;
  } cases[] = {{ANSI_CHARSET, 2}, {SHIFTJIS_CHARSET, kJapanese}, {204, kCyrillic}, {129, kKorean}, {77, 2}};
  for (bool on : {true, false})
    for (const auto &c : cases) {
      shell(on, c.systemCharSet);
      EXPECT_EQ(MenuFontCsid(), c.csid) << int{c.systemCharSet};
      EXPECT_EQ(MenuFontId(), 13);
    }
}

TEST(IntlMenus, AJapaneseMenuShowsHighBytesOfWesternRunsInTheWesternFont) {
  shell(true, SHIFTJIS_CHARSET);
  ASSERT_EQ(MenuFontCsid(), kJapanese);
  MultilingualFont *record = GetMenuFont();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(GetMenuFont(), record) << "made once";
  EXPECT_EQ(record->height, 16) << "the system font's cell height";
  EXPECT_EQ(record->familyId, 0);
  const HFONT menu = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  const HFONT western = CreateCharsetFont(2, record);
  Canvas drawn, expected;
  ASSERT_NE(expected.extent(western, "\xE9"), expected.extent(menu, "\xE9")) << "the two fonts differ in pixels";
  // In a Western run only the bytes above ASCII change to the Western font, because a Japanese
  // font would read them by its own encoding. In the second text both accented letters leave the
  // menu font while "t" and the space stay in it, and the Japanese run is drawn whole in the menu
  // font.
  const struct {
    std::u16string text;
    std::vector<std::pair<HFONT, std::string>> pieces;
  } cases[] = {
      {u"Caf\u00e9", {{menu, "Caf"}, {western, "\xE9"}}},
      {u"\u00e9t\u00e9 \u65e5", {{western, "\xE9"}, {menu, "t"}, {western, "\xE9"}, {menu, " "}, {menu, "\x93\xFA"}}},
  };
  for (const auto &c : cases) {
    Canvas drawnOne, expectedOne;
    INT16 x = 5;
    // The height has to be that of the tallest font used, which is worked out here from the
    // pieces.
    int32 tallest = 0;
    for (const auto &[font, bytes] : c.pieces) {
      expectedOne.reference(font, x, 30, bytes);
      x = static_cast<INT16>(x + expectedOne.extent(font, bytes));
      HGDIOBJ previous = SelectObject(expectedOne.dc, font);
      TEXTMETRIC tm = {};
      GetTextMetrics(expectedOne.dc, &tm);
      SelectObject(expectedOne.dc, previous);
      tallest = std::max<int32>(tallest, tm.tmHeight);
    }
    const CompoundString text(javaString(c.text));
    SIZE size = {};
    MenuMeasureRuns(drawnOne.dc, record, &size, text);
    EXPECT_EQ(size.cx, x - 5);
    EXPECT_EQ(size.cy, tallest);
    EXPECT_EQ(MenuDrawRuns(drawnOne.dc, 5, 30, record, text), x - 5);
    EXPECT_TRUE(SamePixels(drawnOne, expectedOne, "intl-menu-japanese-" + std::to_string(c.text.size())));
  }
  EXPECT_EQ(MenuDrawRuns(drawn.dc, 5, 30, nullptr, CompoundString(javaString(u"Caf\u00e9"))), 0);
  EXPECT_EQ(drawn.ink(), 0u) << "nothing without the menu font's record";
}

// The counterpart of the Japanese menu: the menu font is itself Western, so the accented e stays
// in it and the Western run is not divided. The Cyrillic run follows at 5 plus that run's width,
// in its own font.
TEST(IntlMenus, AWesternMenuShowsOtherSetsWholeInTheirFonts) {
  shell(true);
  ASSERT_EQ(MenuFontCsid(), 2);
  MultilingualFont *record = GetMenuFont();
  ASSERT_NE(record, nullptr);
  const HFONT menu = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  const HFONT cyrillic = CreateCharsetFont(kCyrillic, record);
  Canvas drawn, expected;
  INT16 x = 5;
  for (const auto &[font, bytes] : std::vector<std::pair<HFONT, std::string>>{
           {menu, "Caf\xE9 "}, {cyrillic, "\xC6\xC8"}}) {
    expected.reference(font, x, 30, bytes);
    x = static_cast<INT16>(x + expected.extent(font, bytes));
  }
  EXPECT_EQ(MenuDrawRuns(drawn.dc, 5, 30, record, CompoundString(javaString(u"Caf\u00e9 \u0416\u0418"))), x - 5);
  EXPECT_TRUE(SamePixels(drawn, expected, "intl-menu-western"));
}

TEST(IntlMenus, TheCheckMarkIsTheEightRowsWithSetBitsAsBackground) {
  HBITMAP mark = GetCheckMarkBitmap();
  ASSERT_NE(mark, 0);
  EXPECT_EQ(GetCheckMarkBitmap(), mark);
  const BYTE rows[] = {0xFF, 0xFE, 0xFC, 0xB8, 0x91, 0x83, 0xC7, 0xEF};
  std::string seen, wanted;
  // Bit 7 of a row is its leftmost pixel. A set bit expects white and a clear one anything else.
  // Collecting the pixels as text makes a failure print both pictures.
  for (INT16 y = 0; y < 8; ++y) {
    for (INT16 x = 0; x < 8; ++x) {
      seen += w16_PixelRGB(mark, x, y) == 0xFFFFFF ? '.' : '#';
      wanted += (rows[y] >> (7 - x)) & 1 ? '.' : '#';
    }
    seen += '\n';
    wanted += '\n';
  }
  EXPECT_EQ(seen, wanted);
}

TEST(IntlConversions, AJavaStringInASetsBytesKeepsItsLastCharacter) {
  shell(true);
  const struct {
    uint16 csid;
    std::u16string text;
    std::string bytes;
  } cases[] = {
      {2, u"Caf\u00e9", "Caf\xE9"},
      {kJapanese, u"\u65e5\u672c", "\x93\xFA\x96\x7B"},
      {kCyrillic, u"\u041f\u0440\u0438\u0432\u0435\u0442", "\xCF\xF0\xE8\xE2\xE5\xF2"},
      {2, u"\u65e5!", "?!"},
      {kJapanese, u"x", "x"},
      {2, u"", ""},
  };
  for (const auto &c : cases) {
    char *bytes = JavaStringToCharset(c.csid, javaString(c.text));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(bytes), c.bytes) << "every byte the shell counted, then the terminator";
    // The buffer belongs to the caller and is released with rt_free.
    rt_free(bytes);
    Hjava_lang_String *back = JavaStringFromCharset(c.csid, c.bytes.data(), static_cast<int16>(c.bytes.size()));
    ASSERT_NE(back, nullptr);
    // A '?' stands for a character that the set cannot encode, so such a text cannot be restored
    // and is not compared.
    if (c.bytes.find('?') == std::string::npos) {
      EXPECT_EQ(StringText(back), StringText(javaString(c.text))) << "and back";
    }
  }
  // A null string gives null, while the empty string in the cases above gives an empty, terminated
  // buffer.
  EXPECT_EQ(JavaStringToCharset(2, nullptr), nullptr);
  EXPECT_EQ(DefaultCharsetId(), 2);
  SetIntlFunctions(false);
  EXPECT_EQ(JavaStringToCharset(2, javaString(u"Caf\u00e9")), nullptr) << "no conversion without the shell";
  EXPECT_EQ(JavaStringFromCharset(2, "abc", 3), nullptr);
  EXPECT_EQ(DefaultCharsetId(), 0);
}

TEST(IntlLifecycle, ShutDownLeavesNoFontContextBitmapOrLibraryOfItsOwn) {
  shell(true);
  // Counted before the toolkit starts. The steps below then create one of each thing it holds:
  // fonts for an entry and for the menu, the display context and the check mark. Something that
  // was never made could not show up as left behind.
  const DWORD before = w16h_LiveGdiObjects();
  JavaToolkit();
  ASSERT_NE(AwtToolkit(), nullptr);
  FontEntry *entry = entryOf("Courier", 0, 10);
  ASSERT_NE(entry, nullptr);
  FontForCharset(kJapanese, entry);
  MultilingualFont *menu = GetMenuFont();
  ASSERT_NE(menu, nullptr);
  CreateCharsetFont(kCyrillic, menu);
  ASSERT_NE(GetDisplayIC(), 0);
  ASSERT_NE(GetCheckMarkBitmap(), 0);
  ASSERT_TRUE(IntlFunctionsAvailable());
  HMODULE charmaps = GetModuleHandle("CHARMAPS");
  ASSERT_NE(charmaps, 0);
  // Read after the toolkit has loaded CHARMAPS, so its own load is included and shutting down has
  // to lower the count by exactly one.
  const INT16 usage = GetModuleUsage(charmaps);
  shutdownDLL();
  EXPECT_EQ(w16h_LiveGdiObjects(), before);
  EXPECT_EQ(GetModuleUsage(charmaps), usage - 1) << "the toolkit's load of CHARMAPS is undone";
}
