// Font metrics by the written rule, extents, font families, text
// alignment and DrawText.
#include "gdi_fixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using FontTest = GdiTest;

// The zeroed LOGFONT supplies the final zero that strncpy does not write for a long name. The
// caller owns the font and must deselect it before deleting it.
HFONT makeFont(const char *face, INT16 height, INT16 weight = FW_NORMAL) {
  LOGFONT log{};
  log.lfHeight = height;
  log.lfWeight = weight;
  std::strncpy(log.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirect(&log);
}

// A canvas with the 8-pixel Arial (a cell of 9 rows, ascent 8) selected
// and a transparent background.
class TextCanvas : public Canvas {
 public:
  TextCanvas() : Canvas(60, 22), font_(makeFont("Arial", -8)) {
    old_ = SelectObject(dc(), font_);
    SetBkMode(dc(), TRANSPARENT);
  }
  // Runs before the base class is destroyed, so dc() still works. The font leaves the context
  // first and is deleted after that.
  ~TextCanvas() {
    SelectObject(dc(), old_);
    DeleteObject(font_);
  }

 private:
  HFONT font_;
  HGDIOBJ old_;
};

}  // namespace

TEST_F(FontTest, MetricsAndExtentsFollowTheWrittenRule) {
  struct Case {
    const char *face;
    INT16 height, weight;
    INT16 tmHeight, ascent, descent, internal, ave, max, hello;
  };
  // The figures follow from the character height. Internal leading is a sixth of it and descent a
  // fifth of the cell, at least 1, both rounded down: for -12, leading 2, a cell of 14, descent 2
  // and ascent 12. Bold adds 1 to each character, so "Hello" grows from 31 to 36. The +20 row
  // expects the same cell as the -20 one, and height 0 a cell of 16.
  const Case cases[] = {
      {"Arial", -12, FW_NORMAL, 14, 12, 2, 2, 7, 9, 31},
      {"Arial", -12, FW_BOLD, 14, 12, 2, 2, 8, 10, 36},
      {"Courier New", -10, FW_NORMAL, 11, 9, 2, 1, 6, 6, 30},
      {"courier new", -20, FW_BOLD, 23, 19, 4, 3, 13, 13, 65},
      {"Times New Roman", 20, FW_NORMAL, 23, 19, 4, 3, 12, 15, 53},
      {"Arial", 0, 0, 16, 13, 3, 2, 8, 10, 36},
      {"Arial", -48, FW_NORMAL, 56, 45, 11, 8, 30, 36, 132},
      {"Arial", -1, FW_NORMAL, 1, 0, 1, 0, 0, 0, 0},
  };
  HDC dc = CreateCompatibleDC(0);
  for (const Case &c : cases) {
    std::string name = std::string(c.face) + " " + std::to_string(c.height) + " " + std::to_string(c.weight);
    HFONT font = makeFont(c.face, c.height, c.weight);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(dc, &tm));
    EXPECT_EQ(tm.tmHeight, c.tmHeight) << name;
    EXPECT_EQ(tm.tmAscent, c.ascent) << name;
    EXPECT_EQ(tm.tmDescent, c.descent) << name;
    EXPECT_EQ(tm.tmInternalLeading, c.internal) << name;
    EXPECT_EQ(tm.tmExternalLeading, 0) << name;
    EXPECT_EQ(tm.tmAveCharWidth, c.ave) << name;
    EXPECT_EQ(tm.tmMaxCharWidth, c.max) << name;
    EXPECT_EQ(tm.tmFirstChar, 32);
    EXPECT_EQ(tm.tmLastChar, 255);
    SIZE size;
    ASSERT_TRUE(GetTextExtentPoint(dc, "Hello", 5, &size));
    EXPECT_EQ(size.cx, c.hello) << name;
    EXPECT_EQ(size.cy, c.tmHeight) << name;
    // The width is in the low word and the height in the high one: 31 and 14 pack to 0x000E001F.
    EXPECT_EQ(GetTextExtent(dc, "Hello", 5), static_cast<DWORD>(MAKELONG(c.hello, c.tmHeight)));
    SelectObject(dc, old);
    DeleteObject(font);
  }
  // A character without a glyph is a box five columns wide.
  HFONT arial = makeFont("Arial", -12);
  HGDIOBJ old = SelectObject(dc, arial);
  SIZE box;
  // The two bytes advance 9 each, the largest character width of this font.
  GetTextExtentPoint(dc, "\x80\x7F", 2, &box);
  EXPECT_EQ(box.cx, 18);
  GetTextExtentPoint(dc, "", 0, &box);
  EXPECT_EQ(box.cx, 0);
  char face[8];
  // The answer, 5, leaves out the closing zero, which is written all the same.
  EXPECT_EQ(GetTextFace(dc, sizeof face, face), 5);
  EXPECT_STREQ(face, "Arial");
  SelectObject(dc, old);
  DeleteObject(arial);
  DeleteDC(dc);
}

TEST_F(FontTest, StockFontsAndTheSystemFontsCharacterSet) {
  W16DisplayConfig config = w16_DefaultDisplay(8);
  // SYSTEM_FONT and DEVICE_DEFAULT_FONT take on this character set; the two ANSI stock fonts below
  // keep ANSI_CHARSET.
  config.systemFontCharSet = SHIFTJIS_CHARSET;
  ASSERT_TRUE(w16_SetDisplay(&config));
  HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  struct Case {
    INT16 stock;
    const char *face;
    INT16 height, ascent, ave;
    BYTE charSet;
  };
  const Case cases[] = {
      {SYSTEM_FONT, "System", 16, 13, 8, SHIFTJIS_CHARSET},
      {DEVICE_DEFAULT_FONT, "System", 16, 13, 8, SHIFTJIS_CHARSET},
      {ANSI_VAR_FONT, "MS Sans Serif", 12, 10, 6, ANSI_CHARSET},
      {ANSI_FIXED_FONT, "Courier", 14, 12, 7, ANSI_CHARSET},
  };
  for (const Case &c : cases) {
    SelectObject(ic, GetStockObject(c.stock));
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(ic, &tm));
    EXPECT_EQ(tm.tmHeight, c.height) << c.face;
    EXPECT_EQ(tm.tmAscent, c.ascent) << c.face;
    EXPECT_EQ(tm.tmAveCharWidth, c.ave) << c.face;
    EXPECT_EQ(tm.tmCharSet, c.charSet) << c.face;
    char face[LF_FACESIZE];
    GetTextFace(ic, sizeof face, face);
    EXPECT_STREQ(face, c.face);
  }
  EXPECT_TRUE(DeleteObject(GetStockObject(SYSTEM_FONT)));  // stock objects stay
  TEXTMETRIC tm;
  // Fetched and measured again, since TRUE from DeleteObject does not tell whether the font
  // survived.
  SelectObject(ic, GetStockObject(SYSTEM_FONT));
  EXPECT_TRUE(GetTextMetrics(ic, &tm));
  EXPECT_EQ(tm.tmHeight, 16);
  DeleteDC(ic);
}

namespace {

// What one callback was given, kept by value so that nothing points into its arguments once it
// returns.
struct Seen {
  std::string face;
  BYTE charSet;
  INT16 type;
  BYTE pitchAndFamily;  // the metrics' pitch and scalable bits
};

// data carries the address of the caller's vector. A non-zero answer asks for the next family, and
// EnumFontFamilies hands back the last answer, so 7 shows that the value comes from here and is
// not a plain TRUE. The 0 at the 100th family ends a listing that would not stop by itself.
INT16 collectFamily(const LOGFONT *log, const TEXTMETRIC *tm, INT16 type, LPARAM data) {
  auto *seen = reinterpret_cast<std::vector<Seen> *>(data);
  EXPECT_EQ(log->lfCharSet, tm->tmCharSet);
  seen->push_back({log->lfFaceName, log->lfCharSet, type, tm->tmPitchAndFamily});
  return static_cast<INT16>(seen->size() < 100 ? 7 : 0);
}

// Counts its calls through data; the answer 0 must end the listing, so the count stays at 1.
INT16 stopAtOnce(const LOGFONT *, const TEXTMETRIC *, INT16, LPARAM data) {
  ++*reinterpret_cast<int *>(data);
  return 0;
}

}  // namespace

TEST_F(FontTest, EnumFontFamiliesListsExactlyTheConfiguredFamilies) {
  // Arial is there twice, under two character sets: the full list must keep both, and a search by
  // name must find the two in this order.
  const W16FontFamily families[] = {
      {"Arial", ANSI_CHARSET, TRUETYPE_FONTTYPE},
      {"Mincho", SHIFTJIS_CHARSET, TRUETYPE_FONTTYPE},
      {"Jpn System", SHIFTJIS_CHARSET, RASTER_FONTTYPE},
      {"Arial", 238, TRUETYPE_FONTTYPE},
  };
  W16DisplayConfig config = w16_DefaultDisplay(24);
  config.families = families;
  config.familyCount = 4;
  ASSERT_TRUE(w16_SetDisplay(&config));
  HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  // Takes ic by reference, so once ic is set to a new context further down, the same lambda lists
  // that one's families. With no match the callback is not called and the answer is 0.
  auto listed = [&](const char *family) {
    std::vector<Seen> seen;
    INT16 answer = EnumFontFamilies(ic, family, collectFamily, reinterpret_cast<LPARAM>(&seen));
    EXPECT_EQ(answer, seen.empty() ? 0 : 7);
    return seen;
  };
  std::vector<Seen> all = listed(nullptr);
  ASSERT_EQ(all.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(all[i].face, families[i].faceName);
    EXPECT_EQ(all[i].charSet, families[i].charSet);
    EXPECT_EQ(all[i].type, families[i].fontType);
    // A TrueType family's metrics say it scales; a raster one's do not.
    BYTE scalable = families[i].fontType == TRUETYPE_FONTTYPE ? TMPF_VECTOR | TMPF_TRUETYPE : 0;
    EXPECT_EQ(all[i].pitchAndFamily & (TMPF_VECTOR | TMPF_TRUETYPE), scalable) << all[i].face;
  }
  // Names match without regard to case.
  std::vector<Seen> arial = listed("ARIAL");
  ASSERT_EQ(arial.size(), 2u);
  EXPECT_EQ(arial[1].charSet, 238);
  EXPECT_EQ(listed("Jpn System").size(), 1u);
  EXPECT_TRUE(listed("Chn System").empty());
  int calls = 0;
  EXPECT_EQ(EnumFontFamilies(ic, nullptr, stopAtOnce, reinterpret_cast<LPARAM>(&calls)), 0);
  EXPECT_EQ(calls, 1);
  DeleteDC(ic);

  // The default list, when the test names none.
  setDisplay(24);
  ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  std::vector<Seen> defaults = listed(nullptr);
  ASSERT_EQ(defaults.size(), 6u);
  EXPECT_EQ(defaults[3].face, "Symbol");
  EXPECT_EQ(defaults[3].charSet, SYMBOL_CHARSET);
  DeleteDC(ic);
}

TEST_F(FontTest, TextOutPlacesTheCellByTheTextAlignment) {
  // "|" inks the cell's rows 1 to 7 in its first column; its advance is 2.
  struct Case {
    const char *name;
    UINT align;
    INT16 x, y;
    INT16 inkX, firstInk, lastInk;
  };
  // The cell is 9 rows high with an ascent of 8, so y = 20 puts its top at 20 - 9 = 11 for
  // TA_BOTTOM and 20 - 8 = 12 for TA_BASELINE; the ink starts one row lower. With an advance of 2,
  // x = 30 puts the bar at 28 for TA_RIGHT and at 30 - 2 / 2 = 29 for TA_CENTER.
  const Case cases[] = {
      {"top", TA_TOP, 10, 10, 10, 11, 17},
      {"bottom", TA_BOTTOM, 10, 20, 10, 12, 18},
      {"baseline", TA_BASELINE, 10, 20, 10, 13, 19},
      {"right", TA_RIGHT | TA_TOP, 30, 10, 28, 11, 17},
      {"centre", TA_CENTER | TA_TOP, 30, 10, 29, 11, 17},
  };
  for (const Case &c : cases) {
    TextCanvas canvas;
    EXPECT_EQ(SetTextAlign(canvas.dc(), c.align), 0u);
    EXPECT_EQ(GetTextAlign(canvas.dc()), c.align);
    ASSERT_TRUE(TextOut(canvas.dc(), c.x, c.y, "|", 1));
    EXPECT_EQ(canvas.rgb(c.inkX, c.firstInk), kBlack) << c.name;
    EXPECT_EQ(canvas.rgb(c.inkX, c.lastInk), kBlack) << c.name;
    EXPECT_EQ(canvas.rgb(c.inkX, c.firstInk - 1), kWhite) << c.name;
    EXPECT_EQ(canvas.rgb(c.inkX, c.lastInk + 1), kWhite) << c.name;
    EXPECT_EQ(canvas.rgb(c.inkX + 1, c.firstInk), kWhite) << c.name;
    RECT all{0, 0, 60, 22};
    // The seven ink rows and nothing else, which catches stray pixels that the neighbour checks
    // miss.
    EXPECT_EQ(w16_CountPixels(canvas.bitmap(), &all, kBlack), 7u) << c.name;
  }
}

TEST_F(FontTest, TextOutOpaqueFillsTheCellAndUpdateCpMovesAlong) {
  TextCanvas canvas;
  HDC dc = canvas.dc();
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, RGB(0, 0, 255));
  SetTextColor(dc, RGB(255, 0, 0));
  SetROP2(dc, R2_XORPEN);  // text ignores it
  TextOut(dc, 10, 10, "|", 1);
  expectPixels(canvas.bitmap(),
               {{10, 10, kBlue}, {11, 10, kBlue}, {11, 18, kBlue}, {10, 11, kRed}, {12, 10, kWhite},
                {10, 19, kWhite}, {9, 10, kWhite}},
               "opaque cell");
  SetBkMode(dc, TRANSPARENT);
  SetTextAlign(dc, TA_UPDATECP);
  MoveToEx(dc, 30, 2, nullptr);
  // Under TA_UPDATECP the 0, 0 is ignored: the text starts at (30, 2) and moves the position by
  // two advances of 2, to 34.
  TextOut(dc, 0, 0, "||", 2);
  POINT position;
  // Serves to read the position, though it also moves it to (0, 0).
  MoveToEx(dc, 0, 0, &position);
  EXPECT_EQ(position.x, 34);
  EXPECT_EQ(position.y, 2);
  expectPixels(canvas.bitmap(), {{30, 3, kRed}, {32, 3, kRed}, {0, 1, kWhite}}, "update CP");

  // Underlined and struck out: the row below the ascent and the one
  // (8 - 1) / 3 = 2 rows above it, across each character's advance.
  LOGFONT log{};
  log.lfHeight = -8;
  log.lfUnderline = 1;
  log.lfStrikeOut = 1;
  std::strcpy(log.lfFaceName, "Arial");
  HFONT lined = CreateFontIndirect(&log);
  HGDIOBJ old = SelectObject(dc, lined);
  // Also ends TA_UPDATECP, so that the coordinates below count again.
  SetTextAlign(dc, TA_TOP);
  TextOut(dc, 40, 0, " ", 1);  // a space is 4 wide and has no ink of its own
  expectPixels(canvas.bitmap(),
               {{40, 8, kRed}, {43, 8, kRed}, {44, 8, kWhite}, {40, 6, kRed}, {43, 6, kRed},
                {40, 7, kWhite}, {40, 5, kWhite}},
               "underline and strike-out");
  SelectObject(dc, old);
  DeleteObject(lined);
}

TEST_F(FontTest, DrawTextAlignsClipsAndUnderlinesPrefixes) {
  // "Hi": H is 6 wide with ink in its first column on rows 1-6, "i" 2 wide.
  struct Case {
    const char *name;
    const char *text;
    RECT rect;
    UINT format;
    INT16 answer;
    std::vector<Pixel> pixels;
  };
  // "Hi" measures 8 x 9. Centred in 60 x 20 it starts at column (60 - 8) / 2 = 26 and row (20 - 9)
  // / 2 = 5, so its ink starts at row 6; at the right and bottom it starts at 52 and 11. The
  // answer is the height of the lines, 9 each. A rectangle 3 wide cuts off H's second stem, in
  // column 4, unless DT_NOCLIP is set.
  const Case cases[] = {
      {"left", "Hi", {0, 0, 60, 20}, DT_LEFT | DT_SINGLELINE, 9,
       {{0, 1, kBlack}, {0, 6, kBlack}, {0, 0, kWhite}, {0, 7, kWhite}, {4, 1, kBlack},
        {1, 1, kWhite}, {6, 1, kBlack}, {6, 2, kWhite}, {6, 3, kBlack}}},
      {"centred both ways", "Hi", {0, 0, 60, 20}, DT_CENTER | DT_VCENTER | DT_SINGLELINE, 9,
       {{26, 6, kBlack}, {26, 11, kBlack}, {26, 5, kWhite}, {26, 12, kWhite}, {25, 6, kWhite},
        {0, 1, kWhite}}},
      {"right and bottom", "Hi", {0, 0, 60, 20}, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE, 9,
       {{52, 12, kBlack}, {52, 11, kWhite}, {58, 12, kBlack}, {59, 12, kWhite}}},
      {"two lines", "Hi\r\nHi", {0, 0, 60, 20}, DT_LEFT, 18,
       {{0, 1, kBlack}, {0, 10, kBlack}, {0, 15, kBlack}, {1, 15, kWhite}}},
      {"clipped to the rectangle", "H", {0, 0, 3, 20}, DT_LEFT, 9,
       {{0, 1, kBlack}, {4, 1, kWhite}}},
      {"not clipped", "H", {0, 0, 3, 20}, DT_LEFT | DT_NOCLIP, 9,
       {{0, 1, kBlack}, {4, 1, kBlack}}},
      {"prefix underlines", "&Hi", {0, 0, 60, 20}, DT_LEFT | DT_SINGLELINE, 9,
       {{0, 8, kBlack}, {5, 8, kBlack}, {6, 8, kWhite}, {6, 1, kBlack}}},
  };
  for (const Case &c : cases) {
    TextCanvas canvas;
    RECT r = c.rect;
    EXPECT_EQ(DrawText(canvas.dc(), c.text, -1, &r, c.format), c.answer) << c.name;
    for (const Pixel &p : c.pixels)
      EXPECT_EQ(canvas.rgb(p.x, p.y), p.rgb) << c.name << ": pixel (" << p.x << ", " << p.y << ")";
  }
  TextCanvas canvas;
  // A doubled & counts as a single one, 6 wide, so DT_NOPREFIX makes "a&&b" 6 wider. The widest
  // line sets right: 22 is the width of "Hello".
  const struct {
    const char *text;
    UINT format;
    INT16 right, bottom;
  } sizes[] = {{"a&&b", DT_SINGLELINE, 16, 9}, {"a&&b", DT_SINGLELINE | DT_NOPREFIX, 22, 9},
               {"Hi\nHello", 0, 22, 18}};
  for (const auto &s : sizes) {
    RECT r{0, 0, 0, 0};
    DrawText(canvas.dc(), s.text, -1, &r, s.format | DT_CALCRECT);
    EXPECT_EQ(r.right, s.right) << s.text;
    EXPECT_EQ(r.bottom, s.bottom) << s.text;
  }
  RECT all{0, 0, 60, 22};
  EXPECT_EQ(w16_CountPixels(canvas.bitmap(), &all, kWhite), 60u * 22u);  // measuring draws nothing
}

TEST_F(FontTest, DrawTextBreaksLinesBetweenWordsToFitTheRectangle) {
  TextCanvas canvas;  // Arial 8: lines 9 high
  auto extent = [&](const char *t) { return static_cast<INT16>(LOWORD(GetTextExtent(canvas.dc(), t, static_cast<INT16>(std::strlen(t))))); };
  // Measured here so that the limits below sit exactly at the edge: both is 8 + 4 + 8 = 20, which
  // fits in 20 but not in 19.
  const INT16 hi = extent("Hi"), space = extent(" "), hello = extent("Hello"), both = static_cast<INT16>(2 * hi + space);
  // At 19 wide, DT_WORDBREAK moves the second "Hi" down: the width drops to 8, as the space at the
  // break is not counted, and the height doubles to 18. Without the flag, or with DT_SINGLELINE
  // beside it, the text stays on one line and right goes past the given width.
  const struct {
    const char *text;
    INT16 width;
    UINT format;
    INT16 right, bottom;
  } sizes[] = {
      {"Hi Hi", static_cast<INT16>(both + 2), DT_WORDBREAK, both, 9},
      {"Hi Hi", static_cast<INT16>(both - 1), DT_WORDBREAK, hi, 18},
      {"Hi Hi", static_cast<INT16>(both - 1), 0, both, 9},
      {"Hello", 5, DT_WORDBREAK, hello, 9},                                    // a word wider stands alone
      {"Hi   Hi\nHi", static_cast<INT16>(hi + 2), DT_WORDBREAK, hi, 27},       // the spaces at a break go
      {"  Hi", 30, DT_WORDBREAK, static_cast<INT16>(2 * space + hi), 9},        // leading spaces stay
      {"Hi Hi Hi", both, DT_WORDBREAK, both, 18},                              // exactly the width fits
      {"Hi Hi", static_cast<INT16>(both - 1), DT_WORDBREAK | DT_SINGLELINE, both, 9},
  };
  for (const auto &s : sizes) {
    RECT r{0, 0, s.width, 0};
    DrawText(canvas.dc(), s.text, -1, &r, s.format | DT_CALCRECT);
    EXPECT_EQ(r.right, s.right) << s.text << " in " << s.width;
    EXPECT_EQ(r.bottom, s.bottom) << s.text << " in " << s.width;
  }
  // Again one pixel too narrow for both words. The second line starts at row 9, so H's ink begins
  // at row 10 and its underline is at 9 + 8 = 17.
  RECT r{0, 0, static_cast<INT16>(both - 1), 22};
  EXPECT_EQ(DrawText(canvas.dc(), "Hi &Hi", -1, &r, DT_WORDBREAK), 18);
  EXPECT_EQ(canvas.rgb(0, 10), kBlack) << "the second line's H";
  EXPECT_EQ(canvas.rgb(0, 17), kBlack) << "its underline moved with it";
  EXPECT_EQ(canvas.rgb(0, 8), kWhite) << "none under the first";
}

TEST_F(FontTest, HugeFontsDrawTheScaledGlyphRowsThatShow) {
  // ch 28000 (the largest; -30000 asks for more): leading 4666, ascent
  // 26133.  With the baseline at row 10 the canvas shows cell rows 26123 to
  // 26142, all design row 6: inked for "|", empty for "H".
  Canvas canvas(20, 20);
  HFONT huge = makeFont("Arial", -30000);
  HGDIOBJ old = SelectObject(canvas.dc(), huge);
  TEXTMETRIC tm;
  GetTextMetrics(canvas.dc(), &tm);
  // 28000 + 28000 / 6 = 32666 still fits an INT16, whose largest value is 32767; 30000 would give
  // 35000.
  EXPECT_EQ(tm.tmHeight, 32666);
  EXPECT_EQ(tm.tmAscent, 26133);
  SetBkMode(canvas.dc(), TRANSPARENT);
  SetTextAlign(canvas.dc(), TA_BASELINE);
  RECT all{0, 0, 20, 20};
  ASSERT_TRUE(TextOut(canvas.dc(), 0, 10, "H", 1));
  // H leaves the canvas blank, so the next count is the bar's alone.
  EXPECT_EQ(w16_CountPixels(canvas.bitmap(), &all, kWhite), 400u);
  ASSERT_TRUE(TextOut(canvas.dc(), 0, 10, "|", 1));
  // The bar's inked column, scaled up, is wider than all 20 canvas columns.
  EXPECT_EQ(w16_CountPixels(canvas.bitmap(), &all, kBlack), 400u);
  SelectObject(canvas.dc(), old);
  DeleteObject(huge);
}
