// The font kit over DejaVu faces in its container: opening from readers
// and files, information, selection, widths against fontTools, measuring,
// drawing on memory contexts, and hostile fonts and readers.
#include "fontkit/fontkit.h"

#include "cvtest/canvas.h"
#include "cvtest/fontfile.h"
#include "cvtest/needs.h"
#include "win16/dosfile.h"
#include "win16/gdibits.h"
#include "win16/gdidraw.h"
#include "win16/gdiinspect.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A reader over bytes, which may be told to deliver short or fail.
struct Bytes {
  std::string data;
  size_t at = 0;
  long failAt = -1;   // the offset from which it answers -1
  long shortAt = -1;  // the offset from which it answers 1 byte less than asked
};

// Both offsets are compared with the end of the request, not its start. With failAt 10, a request
// for 10 bytes at offset 0 is served, while one for 11 fails whole and leaves the position where
// it was.
LONG readBytes(void *context, void *destination, LONG count) {
  auto *b = static_cast<Bytes *>(context);
  if (b->failAt >= 0 && static_cast<long>(b->at) + count > b->failAt) return -1;
  LONG n = static_cast<LONG>(std::min<size_t>(count, b->data.size() - b->at));
  // The kit asks again after a short delivery, so each further request shrinks: 3 bytes asked give
  // 2, then the 1 still missing gives 0, which reads as the font's end. The n > 0 test keeps a
  // delivery of 0 from turning into the error answer -1.
  if (b->shortAt >= 0 && static_cast<long>(b->at) + count > b->shortAt && n > 0) --n;
  std::memcpy(destination, b->data.data() + b->at, n);
  b->at += n;
  return n;
}

WORD openBytes(WORD renderer, Bytes &bytes) {
  FkSource source;
  source.reader = readBytes;
  return fk_OpenFont(renderer, FK_SOURCE_READER, &bytes, source, 0, 0);
}

// The zeroed struct and the copy of at most 31 characters leave the name terminated even when it
// is cut.
FkFontAttributes attributes(const char *name, INT16 weight, INT16 style, INT16 pixels) {
  FkFontAttributes a{};
  std::strncpy(a.faceName, name, sizeof a.faceName - 1);
  a.weight = weight;
  a.style = style;
  a.pixelSize = pixels;
  return a;
}

INT16 selectIn(WORD renderer, const char *name, INT16 weight, INT16 style, INT16 pixels) {
  const FkFontAttributes a = attributes(name, weight, style, pixels);
  return fk_SelectFont(renderer, &a);
}

// Gives each test a renderer of its own and checks after it that no FreeType face is left. The
// face count spans every renderer, so a test that creates a second one must destroy it itself.
class FontKit : public ::testing::Test {
 protected:
  void SetUp() override {
    sans_ = cvtest_DejaVu("DejaVuSans.ttf");
    CVTEST_NEEDS(!sans_.empty(), "fonts-dejavu-core");
    renderer_ = fk_CreateRenderer(0);
    ASSERT_NE(renderer_, 0);
  }
  void TearDown() override {
    // TearDown also runs when SetUp stopped early, and then there is no renderer to destroy.
    if (renderer_ != 0) {
      EXPECT_EQ(fk_DestroyRenderer(renderer_), FK_OK);
    }
    EXPECT_EQ(fk_OpenFaceCount(), 0) << "a FreeType face outlived its renderer";
  }

  WORD open(const std::string &face, const CvtestContainer &c = {}) {
    // The bytes may be local because the kit reads the whole font during the open.
    Bytes bytes{cvtest_Container(cvtest_DejaVu(face), c)};
    return openBytes(renderer_, bytes);
  }

  std::string sans_;
  WORD renderer_ = 0;
};

TEST_F(FontKit, ContainerGivesTheInformationFreeTypeCannot) {
  CvtestContainer c;
  c.charset = 1;
  c.extraKind = 0x8003;
  // The explicit length is needed: the literal starts with a zero byte, at which a plain
  // conversion to a string would stop.
  c.extra = std::string("\0\1abcdefgh", 10);
  const WORD id = open("DejaVuSans-BoldOblique.ttf", c);
  ASSERT_NE(id, 0) << fk_LastError(renderer_);
  EXPECT_EQ(fk_CountFonts(renderer_), 1);
  FkFontInfo info;
  ASSERT_EQ(fk_FontInfoByIndex(renderer_, &info, 0), FK_OK);
  EXPECT_STREQ(info.faceName, "DejaVu Sans");
  EXPECT_EQ(info.weight, 700);
  EXPECT_EQ(info.italic, 1);
  EXPECT_EQ(info.charset, 1);
  EXPECT_EQ(info.extraKind, 0x8003);
  // An assertion that stops the test, since the next line reads ten bytes through the pointer.
  ASSERT_EQ(info.extraLength, 10);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(info.extraData), 10), c.extra);
  EXPECT_EQ(fk_FontInfoByIndex(renderer_, &info, 1), FK_ERR_HANDLE);
  EXPECT_EQ(fk_CurrentFontInfo(renderer_, &info), FK_ERR_NO_FONT) << "nothing selected yet";
}

TEST_F(FontKit, FileAndReaderOpenTheSameFont) {
  char folder[] = "/tmp/fkkitXXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/SANS.PFR";
  FILE *f = std::fopen(path.c_str(), "wb");
  const std::string bytes = cvtest_Container(sans_);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  // The folder becomes the root of drive C, so SANS.PFR in it is opened below by its DOS path.
  ASSERT_TRUE(w16dos_SetRoot(folder));
  const HFILE file = _lopen("C:\\SANS.PFR", OF_READ);
  ASSERT_NE(file, HFILE_ERROR);
  _llseek(file, 100, 0);  // the kit reads from offset 0 whatever the position
  FkSource source;
  source.file = file;
  const WORD fromFile = fk_OpenFont(renderer_, FK_SOURCE_FILE, nullptr, source, 0, 0);
  // The file is closed and deleted before the font is used, so the selection and widths further
  // down also show that the font no longer depends on its source.
  _lclose(file);
  w16dos_SetRoot(nullptr);
  std::remove(path.c_str());
  rmdir(folder);
  ASSERT_NE(fromFile, 0) << fk_LastError(renderer_);
  const WORD fromReader = open("DejaVuSans.ttf");
  ASSERT_NE(fromReader, 0);
  EXPECT_NE(fromFile, fromReader);

  // The file's font alone, then the reader's alone.
  INT16 widths[2][95];
  // Both fonts have the same name and weight, so an empty-name selection would take the first
  // opened. Closing one leaves the other as the only candidate.
  ASSERT_EQ(fk_CloseFont(renderer_, fromReader), FK_OK);
  ASSERT_EQ(selectIn(renderer_, "", 0, 0, 13), FK_OK);
  fk_GetWidths(renderer_, 32, 126, widths[0]);
  ASSERT_EQ(fk_CloseFont(renderer_, fromFile), FK_OK);
  // With both fonts closed the selection has to fail; otherwise the widths below could come from a
  // font that should be gone.
  EXPECT_NE(selectIn(renderer_, "", 0, 0, 13), FK_OK);
  ASSERT_NE(open("DejaVuSans.ttf"), 0);
  ASSERT_EQ(selectIn(renderer_, "", 0, 0, 13), FK_OK);
  fk_GetWidths(renderer_, 32, 126, widths[1]);
  EXPECT_EQ(std::vector<INT16>(widths[0], widths[0] + 95), std::vector<INT16>(widths[1], widths[1] + 95));
  // The array starts at code 32, so W (87) is at index 55 of the 95 widths.
  EXPECT_EQ(widths[0]['W' - 32], 13) << "DejaVu Sans's W at 13 pixels";
  EXPECT_EQ(fk_CloseFont(renderer_, fromFile), FK_ERR_HANDLE) << "closed already";
}

TEST_F(FontKit, SelectionGoesByNameThenStyleThenWeight) {
  // The opening order matters, because it settles ties: Sans and its oblique both have weight 400,
  // and the upright one is found for a plain request as it was opened first.
  const char *faces[] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                         "DejaVuSans-ExtraLight.ttf", "DejaVuSerif.ttf", "DejaVuSerif-BoldItalic.ttf"};
  for (const char *face : faces) ASSERT_NE(open(face), 0) << face;
  // Style outranks weight: bold italic Sans finds the oblique at 400, though an upright 700 is
  // open. Among the rest the smallest weight difference wins: Serif at 100 finds 400 (300 away)
  // rather than 700 (600 away), and 650 with no name finds Sans Bold, 50 away, opened before the
  // equally near Serif Bold Italic.
  struct Case {
    const char *name;
    INT16 weight, style;
    INT16 result;
    const char *face;
    INT16 weightFound;
    BYTE italic;
  } cases[] = {
      {"DejaVu Sans", 400, 0, FK_OK, "DejaVu Sans", 400, 0},
      {"dejavu sans", 700, 0, FK_OK, "DejaVu Sans", 700, 0},
      {"DejaVu Sans", 200, 0, FK_OK, "DejaVu Sans", 200, 0},
      {"DejaVu Sans", 0, 0, FK_OK, "DejaVu Sans", 400, 0},
      {"DejaVu Sans", 700, FK_STYLE_ITALIC, FK_OK, "DejaVu Sans", 400, 1},
      {"DejaVu Serif", 400, FK_STYLE_ITALIC | FK_STYLE_UNDERLINE, FK_OK, "DejaVu Serif", 700, 1},
      {"DejaVu Serif", 100, 0, FK_OK, "DejaVu Serif", 400, 0},
      {"", 650, 0, FK_OK, "DejaVu Sans", 700, 0},
      {"", 400, FK_STYLE_ITALIC, FK_OK, "DejaVu Sans", 400, 1},
      {"Helvetica", 400, 0, FK_ERR_NO_FONT, "DejaVu Sans", 400, 1},  // the current font stays
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.weight) + " " + std::to_string(c.style));
    EXPECT_EQ(selectIn(renderer_, c.name, c.weight, c.style, 12), c.result);
    FkFontInfo info;
    // Checked after a failed selection too. The last row expects the font the row before it chose,
    // so these two rows must keep their order.
    ASSERT_EQ(fk_CurrentFontInfo(renderer_, &info), FK_OK);
    EXPECT_STREQ(info.faceName, c.face);
    EXPECT_EQ(info.weight, c.weightFound);
    EXPECT_EQ(info.italic, c.italic);
  }
}

// Widths at several pixel sizes, which the displayer makes from points and
// resolutions, against fontTools' advances scaled the same way.
TEST_F(FontKit, WidthsAreFontToolsAdvancesAtThePixelSize) {
  CVTEST_NEEDS(std::system("/usr/bin/python3 -c 'import fontTools' 2>/dev/null") == 0, "python3-fonttools");
  const std::vector<int> sizes = {8, 10, 13, 16, 25, 33, 50, 100, 300};
  for (const char *face : {"DejaVuSans.ttf", "DejaVuSerif-Bold.ttf", "DejaVuSansMono.ttf"}) {
    SCOPED_TRACE(face);
    std::string command = "/usr/bin/python3 " CV_SOURCE_DIR "/fonts/kit/tests/advances.py " CVTEST_DEJAVU_DIR +
                          std::string(face) + " 0 1000";
    for (int s : sizes) command += " " + std::to_string(s);
    FILE *p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::map<std::pair<int, int>, int> expected;
    int ppem, code, advance;
    while (std::fscanf(p, "%d %d %d", &ppem, &code, &advance) == 3) expected[{ppem, code}] = advance;
    // The pipe has been read to its end here; a script that failed shows in the exit status.
    ASSERT_EQ(pclose(p), 0);
    // Codes 0 to 1000 are 1001 per size, 9009 entries for the nine sizes. The lookups below use
    // the map's operator[], which would quietly give 0 for a missing entry, so the table must be
    // complete first.
    ASSERT_EQ(expected.size(), sizes.size() * 1001);

    // A fresh renderer holds only this face, so the empty name below can select nothing else. The
    // fixture's member is replaced so that TearDown destroys the last one.
    fk_DestroyRenderer(renderer_);
    renderer_ = fk_CreateRenderer(0);
    ASSERT_NE(open(face), 0);
    int differ = 0;
    for (int s : sizes) {
      ASSERT_EQ(selectIn(renderer_, "", 0, 0, static_cast<INT16>(s)), FK_OK);
      std::vector<INT16> widths(1001);
      ASSERT_EQ(fk_GetWidths(renderer_, 0, 1000, widths.data()), FK_OK);
      // differ counts every mismatch, but only the first five of a face are reported one by one.
      for (int c = 0; c <= 1000; ++c)
        if (widths[c] != expected[{s, c}] && differ++ < 5)
          ADD_FAILURE() << "size " << s << " code " << c << ": " << widths[c] << " against " << expected[{s, c}];
    }
    EXPECT_EQ(differ, 0);
  }
}

TEST_F(FontKit, TextSizeIsTheSumOfWidthsByTheLineHeight) {
  ASSERT_NE(open("DejaVuSans.ttf"), 0);
  // Starting from -1 shows that the kit itself writes the 0 when no font is current.
  INT16 size[2] = {-1, -1};
  EXPECT_EQ(fk_TextSize8(renderer_, "Hello", 5, size), FK_OK);
  EXPECT_EQ(size[0], 0) << "nothing selected: nothing measured";
  ASSERT_EQ(selectIn(renderer_, "", 0, 0, 20), FK_OK);
  INT16 widths[256];
  fk_GetWidths(renderer_, 0, 255, widths);
  const char text[] = "Hello, w\xE9rld";  // Latin-1 e acute
  ASSERT_EQ(fk_TextSize8(renderer_, text, 12, size), FK_OK);
  int sum = 0;
  // The cast matters where char is signed: \xE9 would be index -23 instead of 233.
  for (int i = 0; i < 12; ++i) sum += widths[static_cast<unsigned char>(text[i])];
  EXPECT_EQ(size[0], sum);
  INT16 eAcute;
  fk_GetWidths(renderer_, 0xE9, 0xE9, &eAcute);
  EXPECT_EQ(eAcute, widths[0xE9]);
  FkFontInfo info;
  fk_CurrentFontInfo(renderer_, &info);
  EXPECT_EQ(size[1], info.ascent + info.descent);
  EXPECT_GT(info.ascent, 15);
  EXPECT_GT(info.descent, 2);
  EXPECT_GE(info.maxWidth, widths['W']);
}

TEST_F(FontKit, DrawingPutsGlyphsInTheTextColourOnTheBaseline) {
  ASSERT_NE(open("DejaVuSans.ttf"), 0);
  ASSERT_EQ(selectIn(renderer_, "", 0, 0, 32), FK_OK);
  CvtestCanvas canvas(200, 60);
  fk_SetDevice(renderer_, canvas.dc, nullptr);
  SetTextColor(canvas.dc, RGB(0, 0, 255));
  SetBkMode(canvas.dc, TRANSPARENT);
  FkFontInfo info;
  fk_CurrentFontInfo(renderer_, &info);
  // Puts the top of the text's box at row 10, leaving blank rows above it where stray ink would
  // show.
  const INT16 baseline = 10 + info.ascent;
  ASSERT_EQ(fk_DrawText8(renderer_, 5, baseline, "HHH", 3), FK_OK);
  INT16 size[2];
  fk_TextSize8(renderer_, "HHH", 3, size);
  const RECT inside{5, 10, static_cast<INT16>(5 + size[0]), baseline};
  const RECT whole{0, 0, 200, 60};
  // SetTextColor takes a COLORREF with red in the low byte, while the pixel counts take red in the
  // high byte, so the same blue is written differently in the two places.
  const DWORD blue = 0x0000FF;  // w16_PixelRGB's 0xRRGGBB
  const DWORD solid = w16_CountPixels(canvas.bitmap, &inside, blue);
  EXPECT_GT(solid, 300u) << "the stems of three H at 32 pixels";
  // Equal counts over the canvas and the box mean no solid blue pixel lies outside. Blended edge
  // pixels are not counted here, but below the baseline the next check demands pure white and so
  // catches them as well.
  EXPECT_EQ(w16_CountPixels(canvas.bitmap, &whole, blue), solid) << "ink outside the text's box";
  const RECT belowBaseline{0, baseline, 200, 60};
  EXPECT_EQ(w16_CountPixels(canvas.bitmap, &belowBaseline, 0xFFFFFF), 200u * (60 - baseline)) << "H has no descender";
  w16_SavePNG(canvas.bitmap, nullptr, CV_BINARY_DIR "/fonts-kit-drawing.png");

  // Opaque mode fills the box with the background colour; mode 1 draws
  // only the text colour over it.
  SetBkMode(canvas.dc, OPAQUE);
  SetBkColor(canvas.dc, RGB(255, 0, 0));
  fk_SetRenderingMode(renderer_, FK_MODE_MONO);
  const WORD codes[] = {'g', 0x263A, 'g'};  // a smiling face DejaVu has
  fk_DrawText16(renderer_, 5, baseline, codes, 3);
  INT16 widths[3];
  fk_GetWidths(renderer_, 'g', 'g', widths);
  fk_GetWidths(renderer_, 0x263A, 0x263A, widths + 1);
  // The box is as wide as the three advances, g twice and the face once, and runs from the ascent
  // above the baseline to the descent below it, which is the area an opaque draw fills.
  const RECT box{5, static_cast<INT16>(baseline - info.ascent), static_cast<INT16>(5 + 2 * widths[0] + widths[1]),
                 static_cast<INT16>(baseline + info.descent)};
  const DWORD area = static_cast<DWORD>((box.right - box.left) * (box.bottom - box.top));
  const DWORD red = w16_CountPixels(canvas.bitmap, &box, 0xFF0000), ink = w16_CountPixels(canvas.bitmap, &box, blue);
  EXPECT_GT(ink, 100u);
  // Any blended pixel, or one left from the earlier drawing, would be neither red nor blue and
  // make the sum fall short of the area.
  EXPECT_EQ(red + ink, area) << "a one-bit glyph over an opaque box leaves two colours";
}

// Fonts and readers that lie: the kit answers its error, never a fault,
// and keeps no face of them.
TEST_F(FontKit, HostileFontsAndReadersGiveTheKitsError) {
  const std::string sfnt = sans_;
  // Applies one change to a default container, so each row differs from a good font in just the
  // fields it names.
  auto container = [&](auto change) {
    CvtestContainer c;
    change(c);
    return cvtest_Container(sfnt, c);
  };
  // Keeps the start of the font with its table directory, whose entries still point to offsets
  // beyond these 4096 bytes.
  std::string tablesPastTheEnd = sfnt.substr(0, 4096);
  // The braces after the data fill Bytes in field order: position, failAt, shortAt. So 0, 10 fails
  // inside the 20-byte header, 0, 30000 inside the sfnt, and 0, -1, 2000 never fails but delivers
  // short. The delta 0x01000000 alone exceeds the limit of 0x00FF0000, and FK_ERR_FORMAT rather
  // than FK_ERR_READ shows the length is refused before the missing bytes count.
  struct Case {
    const char *what;
    Bytes bytes;
    INT16 error;
  } cases[] = {
      {"header longer than its parts", {container([](CvtestContainer &c) { c.headerLengthDelta = 4; })}, FK_ERR_FORMAT},
      {"header shorter than its parts",
       {container([](CvtestContainer &c) { c.extra = "xxxx"; c.headerLengthDelta = -4; })}, FK_ERR_FORMAT},
      {"sfnt longer than the stream", {container([](CvtestContainer &c) { c.sfntLengthDelta = 1; })}, FK_ERR_READ},
      {"sfnt length past the kit's limit",
       {container([](CvtestContainer &c) { c.sfntLengthDelta = 0x01000000; })}, FK_ERR_FORMAT},
      {"sfnt too short to be one", {container([&](CvtestContainer &c) { c.sfntLengthDelta = 11 - (long)sfnt.size(); })},
       FK_ERR_FORMAT},
      {"sfnt whose tables lie past its end", {cvtest_Container(tablesPastTheEnd)}, FK_ERR_FORMAT},
      {"garbage after the signature", {cvtest_Container(std::string(5000, '\x55'))}, FK_ERR_FORMAT},
      {"a bare sfnt, no container and no PFR", {sfnt}, FK_ERR_FORMAT},
      {"a stream shorter than a signature", {"PFR0"}, FK_ERR_READ},
      {"nothing at all", {""}, FK_ERR_READ},
      {"a reader that fails in the header", {cvtest_Container(sfnt), 0, 10}, FK_ERR_READ},
      {"a reader that fails in the sfnt", {cvtest_Container(sfnt), 0, 30000}, FK_ERR_READ},
      {"a reader that answers short", {cvtest_Container(sfnt), 0, -1, 2000}, FK_ERR_READ},
  };
  // The rows share one renderer, so a failed open that left something behind would show in the
  // counts. The loop variable is not const because reading advances the position in it.
  for (Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(openBytes(renderer_, c.bytes), 0);
    EXPECT_EQ(fk_LastError(renderer_), c.error);
    EXPECT_EQ(fk_OpenFaceCount(), 0);
  }
  EXPECT_EQ(fk_CountFonts(renderer_), 0);
  FkSource none;
  none.reader = nullptr;
  EXPECT_EQ(fk_OpenFont(renderer_, FK_SOURCE_READER, nullptr, none, 0, 0), 0);
  EXPECT_EQ(fk_OpenFont(renderer_, 1, nullptr, none, 0, 0), 0);
  EXPECT_EQ(fk_LastError(renderer_), FK_ERR_KIND);
  // The union holds either member, and the kind passed to the open tells the kit which one to
  // read.
  none.file = HFILE_ERROR;
  EXPECT_EQ(fk_OpenFont(renderer_, FK_SOURCE_FILE, nullptr, none, 0, 0), 0);
  EXPECT_EQ(fk_LastError(renderer_), FK_ERR_READ);
  // The id is still 1, so none of the refused opens above used up an id.
  EXPECT_EQ(open("DejaVuSans.ttf"), 1) << "the renderer still opens fonts";
  EXPECT_EQ(fk_LastError(renderer_), FK_OK);
}

TEST_F(FontKit, HandlesOfOtherRenderersAreRefused) {
  const WORD other = fk_CreateRenderer(0);
  ASSERT_NE(other, renderer_);
  ASSERT_NE(open("DejaVuSans.ttf"), 0);
  EXPECT_EQ(fk_CountFonts(other), 0);
  // Font ids belong to a renderer: 1 is the id of the font just opened in renderer_, yet the other
  // renderer refuses it, and the count further down confirms that font stays open.
  EXPECT_EQ(fk_CloseFont(other, 1), FK_ERR_HANDLE);
  EXPECT_EQ(fk_DestroyRenderer(other), FK_OK);
  // A destroyed handle is refused by a second destroy and by a selection alike.
  EXPECT_EQ(fk_DestroyRenderer(other), FK_ERR_HANDLE);
  EXPECT_EQ(selectIn(other, "", 0, 0, 10), FK_ERR_HANDLE);
  EXPECT_EQ(fk_CountFonts(renderer_), 1);
  double value;
  INT16 values[FK_OUTPUT_VALUES];
  // Holds distinct and negative values, so swapped or unsigned storage would show when they are
  // read back.
  const INT16 set[FK_OUTPUT_VALUES] = {1, 4, -1, -1, 1, 1, 2, 1};
  fk_SetParameter(renderer_, 1.0);
  fk_ConfigureOutput(renderer_, set);
  ASSERT_EQ(fk_GetConfiguration(renderer_, &value, values), FK_OK);
  EXPECT_EQ(value, 1.0);
  EXPECT_EQ(std::vector<INT16>(values, values + 8), std::vector<INT16>(set, set + 8));
}

}  // namespace
