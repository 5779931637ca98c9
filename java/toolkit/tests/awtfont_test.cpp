/*
 * Checks the font cache and the text measuring natives of WFontMetrics. A Java Font resolves
 * through GetFontEntry to an entry shared by all fonts with the same Windows face, style and size;
 * the first use takes a reference and java_awt_Font_dispose gives it back. Expected widths come
 * from outside the code under test: from the arithmetic in ruleFor and fixedAdvance, or from GDI
 * through extentIn. The natives report bad ranges by a pending exception, which pendingAndClear
 * reads and removes before the next call.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "awt_fixture.h"
#include "beanui16/awtfont.h"
#include "beanui16/awtlib.h"
#include "beanui16/awttoolkit.h"
#include "beanvm16/jvexcept.h"
#include "beanvm16/jvobject.h"
#include "beanvm16/jvstring.h"
#include "win16/gdi.h"
#include "win16/gdifont.h"
#include "win16/harness.h"
#include "win16/paint.h"
#include "beanvm16/jvcallin.h"

using namespace tk;

namespace {

// Hands a new object to the Java side before further allocations follow, and returns it so that
// the call can wrap the allocation.
HObject *keep(HObject *object) {
  CallStatic("tk/Keep", "keep", "(Ljava/lang/Object;)V", object);
  return object;
}

// The text must not be null, and its length is passed as a uint16, so it has to stay below 65536
// characters.
Hjava_lang_String *javaString(const char *text) {
  return keep(makeJavaString(text, static_cast<uint16>(std::strlen(text))));
}

HObject *font(const char *name, int32 style, int32 size) {
  return New("java/awt/Font", "(Ljava/lang/String;II)", javaString(name), style, size);
}

HObject *metricsOf(HObject *javaFont) { return New("basis/awt/windows/WFontMetrics", "(Ljava/awt/Font;)", javaFont); }

HArray *chars(const std::u16string &text) {
  HArray *array = keep(ArrayAlloc(T_CHAR, static_cast<int32>(text.size())));
  // Each element's address is asked for separately, because a long array is stored in pieces and
  // cannot be filled as one block.
  for (size_t i = 0; i < text.size(); ++i) *static_cast<unicode *>(ArrayElementAddress(array, static_cast<int32>(i))) = text[i];
  return array;
}

HArray *bytes(const std::string &text) {
  HArray *array = keep(ArrayAlloc(T_BYTE, static_cast<int32>(text.size())));
  for (size_t i = 0; i < text.size(); ++i) *static_cast<char *>(ArrayElementAddress(array, static_cast<int32>(i))) = text[i];
  return array;
}

int32 intField(HObject *object, const char *name) { return execute_java_dynamic_method(Env(), object, name, "()I"); }
HArray *widthsOf(HObject *metrics) {
  return reinterpret_cast<HArray *>(execute_java_dynamic_method(Env(), metrics, "getWidths", "()[I"));
}
// The index is not checked here; callers pass character codes from 0 to 255.
int32 widthAt(HArray *widths, int32 c) { return *static_cast<int32 *>(ArrayElementAddress(widths, c)); }

// The stand-in's written font rule for a character height ch.
struct RuleMetrics {
  int32 ascent, descent, height;
};
// Integer division throughout. For 12 the height is 12 + 2 = 14, the descent 14 / 5 = 2 and the
// ascent 12; for 40 they are 46, 9 and 37. The descent never falls below 1, and ascent plus
// descent always equals the height.
RuleMetrics ruleFor(int32 ch) {
  const int32 height = ch + ch / 6;
  const int32 descent = height / 5 > 1 ? height / 5 : 1;
  return {height - descent, descent, height};
}
// Three fifths of the height, rounded to the nearest whole number by the + 2: 12 gives 38 / 5 = 7
// and 7 gives 23 / 5 = 4. Bold adds one, so 12 bold is 8.
int32 fixedAdvance(int32 ch, bool bold) { return (3 * ch + 2) / 5 + (bold ? 1 : 0); }

// The width of the text in a font made here, apart from the cache.
int32 extentIn(const char *face, int32 size, const char *text) {
  LOGFONT lf = {};
  // A negative lfHeight asks GDI for a character height; a positive one would be taken as the cell
  // height and give a different font.
  lf.lfHeight = static_cast<INT16>(-size);
  lf.lfWeight = FW_NORMAL;
  std::strcpy(lf.lfFaceName, face);
  HFONT hfont = CreateFontIndirect(&lf);
  HDC dc = GetDC(0);
  HGDIOBJ previous = SelectObject(dc, hfont);
  SIZE extent = {};
  GetTextExtentPoint(dc, text, static_cast<INT16>(std::strlen(text)), &extent);
  // The earlier font goes back into the context first, since a font must not be deleted while it
  // is selected.
  SelectObject(dc, previous);
  ReleaseDC(0, dc);
  DeleteObject(hfont);
  return extent.cx;
}

// Gives an empty string when nothing is pending. Clearing on every call keeps one case's exception
// from being seen by the next.
std::string pendingAndClear() {
  const std::string pending = PendingClass(Env());
  exceptionClear(Env());
  return pending;
}

}  // namespace

TEST(Fonts, TheFaceMapIsExactAndCaseSensitiveWithArialForEveryOtherName) {
  // The id does not follow from the face: Dialog and DialogInput share MS Sans Serif but have ids
  // 3 and 4. Names that miss, including a different case, a trailing space, the empty string and
  // null, get both Arial and its id 0.
  const struct {
    const char *java, *face;
    int16 id;
  } cases[] = {
      {"Helvetica", "Arial", 0},       {"TimesRoman", "Times New Roman", 1}, {"Courier", "Courier New", 2},
      {"Dialog", "MS Sans Serif", 3},  {"DialogInput", "MS Sans Serif", 4},  {"ZapfDingbats", "WingDings", 5},
      {"helvetica", "Arial", 0},       {"Courier ", "Arial", 0},             {"Garamond", "Arial", 0},
      {"", "Arial", 0},                {nullptr, "Arial", 0},
  };
  for (const auto &c : cases) {
    const std::string label = c.java != nullptr ? c.java : "(null)";
    EXPECT_STREQ(WindowsFaceOf(c.java), c.face) << label;
    EXPECT_EQ(FontFamilyIdOf(c.java), c.id) << label;
  }
}

TEST(Fonts, EntriesAreWindowsFontsOfTheMappedFaceStyleAndSize) {
  // The key is built from the mapped face and not from the Java name, so NoSuchFamily with style 3
  // and size 14 becomes Arial-3-14. Style value 1 is bold, 2 is italic and 3 is both.
  const struct {
    const char *java;
    int32 style, size;
    const char *key, *face;
    int16 weight;
    bool italic;
  } cases[] = {
      {"Courier", 0, 12, "Courier New-0-12", "Courier New", FW_NORMAL, false},
      {"TimesRoman", 1, 20, "Times New Roman-1-20", "Times New Roman", FW_BOLD, false},
      {"Dialog", 2, 9, "MS Sans Serif-2-9", "MS Sans Serif", FW_NORMAL, true},
      {"NoSuchFamily", 3, 14, "Arial-3-14", "Arial", FW_BOLD, true},
  };
  for (const auto &c : cases) {
    HObject *f = font(c.java, c.style, c.size);
    ASSERT_NE(f, nullptr);
    FontEntry *entry = GetFontEntry(f);
    ASSERT_NE(entry, nullptr) << c.java;
    EXPECT_STREQ(entry->key, c.key);
    HDC dc = GetDC(0);
    // Face, weight and slant are read back from GDI with the font selected, so a correct key with
    // a wrongly made font would still fail.
    HGDIOBJ previous = SelectObject(dc, entry->font);
    char face[LF_FACESIZE] = "";
    GetTextFace(dc, sizeof face, face);
    TEXTMETRIC tm = {};
    GetTextMetrics(dc, &tm);
    SelectObject(dc, previous);
    ReleaseDC(0, dc);
    EXPECT_STREQ(face, c.face) << c.key;
    EXPECT_EQ(tm.tmWeight, c.weight) << c.key;
    EXPECT_EQ(tm.tmItalic != 0, c.italic) << c.key;
    EXPECT_EQ(entry->ascent, ruleFor(c.size).ascent) << c.key;
    EXPECT_EQ(entry->descent, ruleFor(c.size).descent) << c.key;
    java_awt_Font_dispose(f);
  }
}

TEST(Fonts, FontsOfOneKeyShareAnEntryThatGoesWithTheLastDispose) {
  // Both counts are taken as a baseline, so entries and GDI objects that already exist do not
  // disturb the comparison.
  const int32 entriesBefore = FontCacheCount();
  const int32 gdiBefore = w16h_LiveGdiObjects();
  HObject *helvetica = font("Helvetica", 1, 12);
  HObject *arial = font("Arial", 1, 12);
  HObject *plain = font("Arial", 0, 12);
  FontEntry *shared = GetFontEntry(helvetica);
  ASSERT_NE(shared, nullptr);
  EXPECT_STREQ(shared->key, "Arial-1-12");
  EXPECT_EQ(GetFontEntry(arial), shared) << "Helvetica and Arial of one style and size are one Windows font";
  EXPECT_EQ(GetFontEntry(helvetica), shared);
  EXPECT_EQ(shared->refCount, 2) << "a font's second use adds no reference";
  FontEntry *other = GetFontEntry(plain);
  EXPECT_NE(other, shared);
  // Three Java fonts but two keys: Arial-1-12, shared by the first two, and the plain one.
  EXPECT_EQ(FontCacheCount(), entriesBefore + 2);

  // The entry may still be read after this, because the arial font holds the other reference.
  java_awt_Font_dispose(helvetica);
  EXPECT_EQ(shared->refCount, 1);
  java_awt_Font_dispose(helvetica);
  EXPECT_EQ(shared->refCount, 1) << "a second dispose finds the field cleared";
  EXPECT_EQ(FontCacheCount(), entriesBefore + 2);
  // A disposed font used again takes a reference anew.
  EXPECT_EQ(GetFontEntry(helvetica), shared);
  EXPECT_EQ(shared->refCount, 2);
  // These calls drop the last references, so neither shared nor other may be touched afterwards;
  // only the totals are compared.
  java_awt_Font_dispose(helvetica);
  java_awt_Font_dispose(arial);
  java_awt_Font_dispose(plain);
  EXPECT_EQ(FontCacheCount(), entriesBefore);
  EXPECT_EQ(w16h_LiveGdiObjects(), gdiBefore) << "a released entry deletes its Windows font";
}

TEST(Fonts, AHolderKeepsAnEntryAfterItsFontIsDisposed) {
  const int32 before = FontCacheCount();
  HObject *f = font("Courier", 0, 30);
  FontEntry *entry = GetFontEntry(f);
  ASSERT_NE(entry, nullptr);
  // The font's own reference makes 1 and this makes 2, so the dispose below leaves 1 and the entry
  // survives.
  AddFontReference(entry);
  java_awt_Font_dispose(f);
  EXPECT_EQ(FontCacheCount(), before + 1);
  EXPECT_EQ(entry->refCount, 1);
  // The last reference goes here and the entry with it; the pointer is dead from this line on.
  ReleaseFontReference(entry);
  EXPECT_EQ(FontCacheCount(), before);
}

TEST(FontMetrics, TheMetricsFollowTheDisplaysFontRule) {
  const struct {
    const char *java;
    int32 style, size;
  } cases[] = {{"Courier", 0, 12}, {"Courier", 1, 12}, {"Courier", 0, 40}, {"Courier", 3, 7}};
  for (const auto &c : cases) {
    HObject *m = metricsOf(font(c.java, c.style, c.size));
    ASSERT_NE(m, nullptr);
    const std::string label = std::to_string(c.style) + "-" + std::to_string(c.size);
    const RuleMetrics rule = ruleFor(c.size);
    EXPECT_EQ(intField(m, "getAscent"), rule.ascent) << label;
    EXPECT_EQ(intField(m, "getDescent"), rule.descent) << label;
    EXPECT_EQ(intField(m, "getLeading"), 0) << label;
    EXPECT_EQ(intField(m, "getHeight"), rule.height) << label;
    EXPECT_EQ(intField(m, "getMaxAscent"), rule.ascent) << label;
    EXPECT_EQ(intField(m, "getMaxDescent"), rule.descent) << label;
    // Only the bold bit widens a character. Style 3 at size 7 is bold and italic and gives 4 + 1 =
    // 5.
    const int32 advance = fixedAdvance(c.size, (c.style & 1) != 0);
    EXPECT_EQ(intField(m, "getMaxAdvance"), advance) << label;
    HArray *widths = widthsOf(m);
    ASSERT_NE(widths, nullptr);
    ASSERT_EQ(ArrayLength(widths), 256);
    EXPECT_EQ(widthAt(widths, 0), 0) << "codes below the font's first character stay 0";
    EXPECT_EQ(widthAt(widths, 31), 0);
    // Code 32 is the first one with a width and 255 the last slot of the table; as Courier New is
    // a fixed pitch face, they all equal the maximum advance.
    for (int32 ch : {32, 65, 127, 233, 255}) EXPECT_EQ(widthAt(widths, ch), advance) << label << " code " << ch;
  }
}

TEST(FontMetrics, WidthsSumTheTableAsTheDisplayMeasuresTheText) {
  HObject *m = metricsOf(font("Helvetica", 0, 17));
  ASSERT_NE(m, nullptr);
  const char text[] = "Hello, world: the quick brown fox!";
  // The expected value is measured by GDI in a font made outside the cache, so the table's sums
  // are compared with an independent result.
  const int32 whole = extentIn("Arial", 17, text);
  ASSERT_GT(whole, 0);
  EXPECT_EQ(basis_awt_windows_WFontMetrics_stringWidth(m, javaString(text)), whole);
  std::u16string wide(text, text + std::strlen(text));
  // Offset 7 and length 5 pick "world" out of "Hello, world".
  EXPECT_EQ(basis_awt_windows_WFontMetrics_charsWidth(m, chars(wide), 7, 5), extentIn("Arial", 17, "world"));
  EXPECT_EQ(basis_awt_windows_WFontMetrics_bytesWidth(m, bytes(text), 0, static_cast<int32>(std::strlen(text))), whole);
  // A byte is taken without its sign: 0xE9 is code 233.
  HArray *widths = widthsOf(m);
  ASSERT_GT(widthAt(widths, 233), 0);
  // Read as a signed char, 0xE9 would be -23 and index in front of the table.
  EXPECT_EQ(basis_awt_windows_WFontMetrics_bytesWidth(m, bytes("\xE9\xE9"), 0, 2), 2 * widthAt(widths, 233));
  // A substring measures its own characters (the String's offset and count).
  Hjava_lang_String *tail = reinterpret_cast<Hjava_lang_String *>(
      execute_java_dynamic_method(Env(), javaString(text), "substring", "(I)Ljava/lang/String;", 7));
  ASSERT_NE(tail, nullptr) << PendingClass(Env());
  EXPECT_EQ(basis_awt_windows_WFontMetrics_stringWidth(m, tail), extentIn("Arial", 17, text + 7));
}

TEST(FontMetrics, TextBeyondTheTableIsMeasuredRunByRunAndIsEmptyWithoutTheShellsFunctions) {
  HObject *m = metricsOf(font("Courier", 0, 12));
  ASSERT_NE(m, nullptr);
  // U+00FF is 255, the table's last slot, so this text is still summed from the table: 3 * 7 = 21.
  // U+0416 is 1046 and lies beyond it, which sends the whole text down the path that measures by
  // runs.
  EXPECT_EQ(basis_awt_windows_WFontMetrics_charsWidth(m, chars(u"ab\u00ff"), 0, 3), 3 * fixedAdvance(12, false));
  EXPECT_EQ(basis_awt_windows_WFontMetrics_charsWidth(m, chars(u"ab\u0416"), 0, 3), 0)
      << "the sum of the first characters is dropped";
  // Only characters inside the range choose the path: the same text with length 2 stops before
  // U+0416 and gives 14.
  EXPECT_EQ(basis_awt_windows_WFontMetrics_charsWidth(m, chars(u"ab\u0416"), 0, 2), 2 * fixedAdvance(12, false));
}

TEST(FontMetrics, RangesOutsideTheArrayRaiseAndMeasureNothing) {
  HObject *m = metricsOf(font("Courier", 0, 12));
  ASSERT_NE(m, nullptr);
  HArray *c = chars(u"abcdef");
  HArray *b = bytes("abcdef");
  // An empty range at the very end (6, 0) is valid. The INT_MAX rows guard the bounds check
  // against overflow: INT_MAX + 2 wraps to a negative 32-bit number, which a plain comparison of
  // the sum with the array length would let through.
  const struct {
    int32 offset, length;
    bool fits;
  } cases[] = {
      {0, 6, true},         {6, 0, true},        {3, 3, true},         {-1, 1, false},
      {0, -1, false},       {6, 1, false},       {0, 7, false},        {INT_MAX, 2, false},
      {2, INT_MAX, false},  {INT_MAX, INT_MAX, false}, {INT_MIN, 0, false},
  };
  for (const auto &k : cases) {
    const std::string label = std::to_string(k.offset) + "+" + std::to_string(k.length);
    // With an advance of 7, the fitting rows expect 42, 0 and 21.
    const int32 expected = k.fits ? k.length * fixedAdvance(12, false) : 0;
    EXPECT_EQ(basis_awt_windows_WFontMetrics_charsWidth(m, c, k.offset, k.length), expected) << label;
    EXPECT_EQ(pendingAndClear(), k.fits ? "" : "java/lang/ArrayIndexOutOfBoundsException") << "chars " << label;
    EXPECT_EQ(basis_awt_windows_WFontMetrics_bytesWidth(m, b, k.offset, k.length), expected) << label;
    EXPECT_EQ(pendingAndClear(), k.fits ? "" : "java/lang/ArrayIndexOutOfBoundsException") << "bytes " << label;
  }
}

TEST(FontMetrics, NullReceiverFontOrArgumentsMeasureNothing) {
  HObject *m = metricsOf(font("Courier", 0, 12));
  ASSERT_NE(m, nullptr);
  // Null arguments and a null receiver give 0 quietly, unlike a bad range, which also raises.
  EXPECT_EQ(basis_awt_windows_WFontMetrics_stringWidth(m, nullptr), 0);
  EXPECT_EQ(basis_awt_windows_WFontMetrics_charsWidth(m, nullptr, 0, 0), 0);
  EXPECT_EQ(basis_awt_windows_WFontMetrics_bytesWidth(m, nullptr, 0, 0), 0);
  EXPECT_EQ(basis_awt_windows_WFontMetrics_stringWidth(nullptr, javaString("x")), 0);
  EXPECT_EQ(pendingAndClear(), "");
  // Metrics can be constructed over a null Font. They then have no widths array at all, so the
  // natives must test for that before they index it.
  HObject *fontless = metricsOf(nullptr);
  ASSERT_NE(fontless, nullptr);
  EXPECT_EQ(widthsOf(fontless), nullptr);
  EXPECT_EQ(basis_awt_windows_WFontMetrics_stringWidth(fontless, javaString("abc")), 0);
  EXPECT_EQ(basis_awt_windows_WFontMetrics_bytesWidth(fontless, bytes("abc"), 0, 3), 0);
  EXPECT_EQ(pendingAndClear(), "");
}

TEST(FontClasses, TheFieldsTheNativesReadAreWhereTheClassesPutThem) {
  EXPECT_TRUE(CheckFontFieldOffsets(Env()));
  EXPECT_EQ(pendingAndClear(), "");
  // The rows spoil one property at a time (offset, type, field name, class), so each kind of
  // mismatch is shown to raise by itself.
  const struct {
    AwtFieldOffset row;
    const char *pending;
  } cases[] = {
      {{"java/awt/Font", "size", "I", 16}, ""},
      {{"java/awt/Font", "size", "I", 12}, "java/lang/InternalError"},
      {{"java/awt/Font", "size", "J", 16}, "java/lang/InternalError"},
      {{"java/awt/Font", "points", "I", 16}, "java/lang/InternalError"},
      {{"basis/awt/windows/WFontMetrics", "font", "Ljava/awt/Font;", 0}, ""},
      {{"tk/NoSuchClass", "x", "I", 0}, "java/lang/InternalError"},
  };
  for (const auto &c : cases) {
    // The return value and the exception must agree: nonzero exactly when the row expects nothing
    // pending.
    EXPECT_EQ(CheckFieldOffsets(Env(), &c.row, 1) != 0, c.pending[0] == '\0') << c.row.field;
    EXPECT_EQ(pendingAndClear(), c.pending) << c.row.className << "." << c.row.field;
  }
}

TEST(FontClasses, ShutDownFreesEveryEntryWhateverItsCount) {
  JavaToolkit();
  ASSERT_NE(AwtToolkit(), nullptr);
  FontEntry *held = GetFontEntry(font("TimesRoman", 0, 10));
  ASSERT_NE(held, nullptr);
  // This entry now has two references and the next one has one, so shutdown is tried on differing
  // counts.
  AddFontReference(held);
  FontEntry *other = GetFontEntry(font("Courier", 2, 11));
  ASSERT_NE(other, nullptr);
  // The handles are copied out because the entries are freed by shutdownDLL and can no longer be
  // read after it.
  const HFONT fonts[] = {held->font, other->font};
  LOGFONT lf;
  // Shows that GetObject knows the handles beforehand; without it, the zeros after shutdown would
  // prove nothing.
  for (HFONT f : fonts) ASSERT_NE(GetObject(f, sizeof lf, &lf), 0);
  shutdownDLL();
  EXPECT_EQ(FontCacheCount(), 0);
  for (HFONT f : fonts) EXPECT_EQ(GetObject(f, sizeof lf, &lf), 0) << "the Windows fonts went with their entries";
}

TEST(FontMetrics, TextLongerThanOneArrayPieceMeasuresWhole) {
  HObject *m = metricsOf(font("Courier", 0, 12));
  ASSERT_NE(m, nullptr);
  // At two bytes each this is 200000 bytes, and the width is 700000, so offsets and sums alike
  // need more than 16 bits.
  const int32 n = 100000;
  std::u16string text(n, u'a');
  text[n - 1] = u'b';
  EXPECT_EQ(basis_awt_windows_WFontMetrics_charsWidth(m, chars(text), 0, n), n * fixedAdvance(12, false));
  // The range starts in the middle of the array and runs exactly to its end, giving 350000.
  EXPECT_EQ(basis_awt_windows_WFontMetrics_bytesWidth(m, bytes(std::string(n, 'a')), 50000, 50000),
            50000 * fixedAdvance(12, false));
  // Index 70000 lies past 65535, so a scan that counted in 16 bits would miss this character.
  text[70000] = u'\u4e00';
  EXPECT_EQ(basis_awt_windows_WFontMetrics_charsWidth(m, chars(text), 0, n), 0)
      << "a character beyond the table deep in the text still switches to the runs";
  EXPECT_EQ(pendingAndClear(), "");
}

TEST(Fonts, AnEntryWithoutAFontOfItsOwnKeepsTheSystemFont) {
  HObject *f = font("Courier", 0, 13);
  ASSERT_NE(f, nullptr);
  std::vector<HGDIOBJ> filler;
  // Pens are created until CreatePen fails, which leaves no handle for the font that GetFontEntry
  // tries to make next.
  for (HGDIOBJ pen; (pen = CreatePen(PS_SOLID, 1, 0)) != 0;) filler.push_back(pen);
  ASSERT_FALSE(filler.empty());
  FontEntry *entry = GetFontEntry(f);
  // The pens are freed before the assertions, so a failing one cannot leave the handle table full
  // for the tests that follow.
  for (HGDIOBJ pen : filler) DeleteObject(pen);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->font, GetStockObject(SYSTEM_FONT)) << "a full handle table left the entry without a font";
  java_awt_Font_dispose(f);
  HDC dc = GetDC(0);
  // SelectObject returns the previous object on success and 0 for a dead handle, so this tells
  // whether the stock font outlived the dispose.
  EXPECT_NE(SelectObject(dc, GetStockObject(SYSTEM_FONT)), 0) << "releasing the entry deleted the stock font";
  ReleaseDC(0, dc);
}
