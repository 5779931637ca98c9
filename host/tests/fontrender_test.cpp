// Renderable fonts through the broker: widths and totals of Latin,
// Unicode and converted texts against fontTools, the position array, the
// point size, rendering modes, and drawing over opaque, uniform, striped
// and clipped backgrounds.
#include "brokerfolder.h"

#include "cvtest/canvas.h"
#include "cvtest/fontfile.h"
#include "cvtest/needs.h"
#include "win16/dosfile.h"
#include "win16/gdibits.h"
#include "win16/gdidraw.h"
#include "win16/gdiinspect.h"
#include "win16/gdirgn.h"
#include "win16/memory.h"
#include "win16/module.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

// fontTools' advances of codes 0 to 1200 of DejaVu Sans at a pixel size.
std::map<int, int> fontToolsAdvances(int ppem) {
  std::map<int, int> out;
  const std::string command = "/usr/bin/python3 " CV_SOURCE_DIR "/fonts/kit/tests/advances.py " CVTEST_DEJAVU_DIR
                              "DejaVuSans.ttf 0 1200 " + std::to_string(ppem);
  // Each line of the script's output is a size, a code and an advance. Reading stops at the first
  // line that is not three numbers, and a command that fails leaves the map short, so callers
  // check its size before using it.
  FILE *p = popen(command.c_str(), "r");
  int size, code, advance;
  while (p != nullptr && std::fscanf(p, "%d %d %d", &size, &code, &advance) == 3) out[code] = advance;
  if (p != nullptr) pclose(p);
  return out;
}

// Whatever font() makes is kept until TearDown, which releases it and then checks that the broker
// has everything back. Tests must not release those objects themselves.
class RenderableFont : public BrokerFolder {
 protected:
  void TearDown() override {
    // Renderable fonts go first, while the handles and contexts they were made with still exist.
    for (DlmObject *f : fonts_) dlm_Call<int32_t>(f, DLM_RELEASE, &error_);
    for (void *h : handles_) dlm_Call<int32_t>(broker_.producer(), DLM_CFP_RELEASEFONTHANDLE, h, &error_);
    for (void *h : opened_) dlm_Call<int32_t>(broker_.producer(), DLM_CFP_RELEASEFONTHANDLE, h, &error_);
    for (DlmObject *c : contexts_) dlm_Call<int32_t>(c, DLM_RELEASE, &error_);
    EXPECT_EQ(broker_.liveBlocks(), 0u);
    EXPECT_EQ(broker_.liveMatchInfos(), 0);
    EXPECT_EQ(broker_.liveRenderContexts(), 0);
    // One such entry is expected for each font made, so a font that lived on or was finalised
    // twice would fail here.
    EXPECT_EQ(std::count(broker_.calls().begin(), broker_.calls().end(), "broker 11 renderable font finalised"),
              static_cast<long>(fonts_.size()))
        << "each renderable font tells the broker it goes";
    BrokerFolder::TearDown();
  }

  // Opens DejaVu Sans (in a container with this character-set byte and
  // extra data) and makes a renderable font of it.
  DlmObject *font(HDC dc, double points, WORD dpi, const char *encoding, BYTE charset = 0,
                  const std::string &extra = "") {
    CvtestContainer c;
    c.charset = charset;
    c.extraKind = extra.empty() ? 0 : 0x8003;
    c.extra = extra;
    // The renderer's other fonts of this face go first: a lookup by name
    // finds the first opened of them.
    for (void *h : opened_) dlm_Call<int32_t>(broker_.producer(), DLM_CFP_RELEASEFONTHANDLE, h, &error_);
    // These handles are released now, so they must leave the list or TearDown would release them
    // again. Handles from earlier lookups stay in handles_, so the earlier renderable fonts keep
    // theirs.
    opened_.clear();
    void *opened = openFile<void>("F" + std::to_string(files_.size()) + ".PFR",
                                  cvtest_Container(cvtest_DejaVu("DejaVuSans.ttf"), c));
    EXPECT_NE(opened, nullptr);
    opened_.push_back(opened);
    // The handle used for drawing comes from a lookup, not from opening the file, because the
    // match information is what brings in the encoding and the resolution.
    FontMatch m;
    m.hasName = true;
    m.name = "DejaVu Sans";
    m.weight = 400;
    m.style = 1;
    m.hasEncoding = encoding != nullptr;
    m.encoding = encoding != nullptr ? encoding : "";
    m.resolutionX = m.resolutionY = dpi;
    DlmObject *info = broker_.NewMatchInfo(m);
    void *handle = dlm_Call<void *>(broker_.producer(), DLM_CFP_LOOKUPFONT, info, &error_);
    dlm_Call<int32_t>(info, DLM_RELEASE, &error_);
    // The ASSERT macros return without a value and so cannot be used in a method that returns one.
    // After a failure here the test carries on with the null.
    EXPECT_NE(handle, nullptr);
    handles_.push_back(handle);
    // Kept until TearDown instead of being released at once, so the context outlives the font made
    // on it.
    DlmObject *context = broker_.NewRenderContext(dc);
    contexts_.push_back(context);
    DlmObject *made = dlm_Call<DlmObject *>(broker_.producer(), DLM_CFP_GETRENDERABLEFONT, context, handle, points,
                                            &error_);
    EXPECT_NE(made, nullptr);
    fonts_.push_back(made);
    return made;
  }

  int32_t measure(DlmObject *f, const std::string &text, std::vector<int32_t> *positions = nullptr,
                  int32_t capacity = 0) {
    // The length is in bytes, so a Unicode text counts two for each code. Without an array the
    // caller gets the total alone; the capacity counts entries, not bytes.
    return dlm_Call<int32_t>(f, DLM_CRF_MEASURETEXT, int32_t{0}, int32_t{0}, text.data(),
                             static_cast<int32_t>(text.size()), positions != nullptr ? positions->data() : nullptr,
                             capacity, &error_);
  }
  static std::string unicode(const std::vector<uint16_t> &codes) {
    // The codes are taken as they lie in memory, in the machine's byte order. The length is given
    // explicitly because the high byte of a Latin code is zero and would otherwise end the string.
    return std::string(reinterpret_cast<const char *>(codes.data()), codes.size() * 2);
  }
  int32_t draw(DlmObject *f, HDC dc, int32_t x, int32_t y, const std::string &text) {
    // The context lives for this one draw, so it is not kept in contexts_. A test that needs one
    // context across several calls has to make its own.
    DlmObject *context = broker_.NewRenderContext(dc);
    const int32_t result = dlm_Call<int32_t>(f, DLM_CRF_DRAWTEXT, context, x, y, int32_t{0}, text.data(),
                                             static_cast<int32_t>(text.size()), &error_);
    dlm_Call<int32_t>(context, DLM_RELEASE, &error_);
    return result;
  }
  long conversions() const {
    // Counting and converting both leave entries with this prefix, so one converted text adds two.
    // Tests compare counts before and after, as the log is never cleared here.
    return std::count_if(broker_.calls().begin(), broker_.calls().end(),
                         [](const std::string &c) { return c.rfind("utility 3", 0) == 0; });
  }

  std::vector<void *> handles_;  // lookups'
  std::vector<void *> opened_;   // the font file open now
  std::vector<DlmObject *> fonts_;
  std::vector<DlmObject *> contexts_;
};

// Totals of Latin text, Unicode text and text converted from other
// encodings are fontTools' advances at the font's pixel size.
TEST_F(RenderableFont, TotalsAreFontToolsAdvancesForEveryTextClass) {
  CVTEST_NEEDS(std::system("/usr/bin/python3 -c 'import fontTools' 2>/dev/null") == 0, "python3-fonttools");
  CvtestCanvas canvas(10, 10);
  struct Case {
    double points;
    WORD dpi;
    // Points times dpi over 72, truncated: 7.5 at 300 is 31.25, so 31.
    int ppem;
  } sizes[] = {{12, 96, 16}, {10, 72, 10}, {7.5, 300, 31}, {36, 96, 48}};
  for (const Case &size : sizes) {
    SCOPED_TRACE(std::to_string(size.ppem) + " pixels");
    const std::map<int, int> advances = fontToolsAdvances(size.ppem);
    // Codes 0 to 1200 inclusive. The check comes before the lookups below, since at() throws for a
    // code that is not there; the highest code used is 0x442, which is 1090.
    ASSERT_EQ(advances.size(), 1201u);
    auto total = [&](const std::vector<int> &codes) {
      int sum = 0;
      for (int c : codes) sum += advances.at(c);
      return sum;
    };
    const std::vector<int> latin = {'W', 'a', 'v', 'e', 's', ' ', 'c', 'a', 'f', 0xE9};
    DlmObject *defaultSet = font(canvas.dc, size.points, size.dpi, "DEFAULT_CHARSET");
    const long before = conversions();
    EXPECT_EQ(measure(defaultSet, "Waves caf\xE9"), total(latin));
    // This font and the one called converted differ only in the character-set byte. With 1 the
    // iso-8859-1 bytes are measured as they are; with 0 they go through the utility. The totals
    // agree because byte 0xE9 is code 0xE9 in Unicode too.
    DlmObject *latin1 = font(canvas.dc, size.points, size.dpi, "iso-8859-1", 1);
    EXPECT_EQ(measure(latin1, "Waves caf\xE9"), total(latin));
    EXPECT_EQ(conversions(), before) << "8-bit texts are never converted";
    DlmObject *converted = font(canvas.dc, size.points, size.dpi, "iso-8859-1", 0);
    EXPECT_EQ(measure(converted, "Waves caf\xE9"), total(latin));
    DlmObject *cyrillic = font(canvas.dc, size.points, size.dpi, "koi8-r");
    EXPECT_EQ(measure(cyrillic, "\xF0\xD2\xC9\xD7\xC5\xD4"), total({0x41F, 0x440, 0x438, 0x432, 0x435, 0x442}));
    // Still measured from the same starting count: two calls for the converted Latin text and two
    // for the Cyrillic one.
    EXPECT_EQ(conversions(), before + 4) << "two texts, each counted and converted";
    DlmObject *wide = font(canvas.dc, size.points, size.dpi, "Unicode");
    EXPECT_EQ(measure(wide, unicode({'W', 0x416, 0x3A9, 0xE9})), total({'W', 0x416, 0x3A9, 0xE9}));
    // A fifth byte is no code.
    EXPECT_EQ(measure(wide, unicode({'W', 'a'}) + "x"), total({'W', 'a'}));
  }
}

TEST_F(RenderableFont, PositionsFillOnlyTheirCapacity) {
  CvtestCanvas canvas(10, 10);
  DlmObject *f = font(canvas.dc, 12, 96, "DEFAULT_CHARSET");
  const std::string text = "Hello";
  std::vector<int32_t> all(5, -1);
  const int32_t total = measure(f, text, &all, 5);
  // Each position is where its character ends, counted from the start of the text, so the values
  // rise and the last one equals the total.
  for (int i = 1; i < 5; ++i) EXPECT_GT(all[i], all[i - 1]);
  EXPECT_EQ(all[4], total);
  // A short array changes nothing in the total. With capacity 2 the first two positions are
  // written and the other three keep their -1.
  for (int32_t capacity : {0, 1, 2, 4}) {
    std::vector<int32_t> some(5, -1);
    EXPECT_EQ(measure(f, text, &some, capacity), total);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(some[i], i < capacity ? all[i] : -1) << capacity << " " << i;
  }
  std::vector<int32_t> untouched(5, -1);
  EXPECT_EQ(measure(f, "", &untouched, 5), 0);
  EXPECT_EQ(untouched, std::vector<int32_t>(5, -1));
  // The filler shows which entries a call writes: none for an empty text, and all five for
  // "Hello".
  INT16 box[5] = {9, 9, 9, 9, 9};
  EXPECT_EQ(dlm_Call<int32_t>(f, DLM_CRF_MEASUREBOUNDINGBOX, int32_t{0}, int32_t{0}, text.data(), int32_t{0}, box,
                              &error_),
            0);
  EXPECT_EQ(box[0], 9) << "an empty text leaves the box alone";
  EXPECT_EQ(dlm_Call<int32_t>(f, DLM_CRF_MEASUREBOUNDINGBOX, int32_t{0}, int32_t{0}, text.data(), int32_t{5}, box,
                              &error_),
            total);
  const int32_t ascent = dlm_Call<int32_t>(f, DLM_CRF_GETFONTASCENT, &error_);
  const int32_t descent = dlm_Call<int32_t>(f, DLM_CRF_GETFONTDESCENT, &error_);
  // The box holds the width, the ascent and the descent, then two zeros.
  EXPECT_EQ(std::vector<INT16>(box, box + 5),
            (std::vector<INT16>{static_cast<INT16>(total), static_cast<INT16>(ascent), static_cast<INT16>(descent), 0,
                                0}));
  EXPECT_EQ(ascent, 15) << "DejaVu Sans at 16 pixels";
  EXPECT_EQ(descent, 4);
  EXPECT_GE(dlm_Call<int32_t>(f, DLM_CRF_GETMAXWIDTH, &error_), 16);
  EXPECT_EQ(dlm_Call<int32_t>(f, DLM_CRF_GETMAXLEFTBEARING, &error_), 0);
  EXPECT_EQ(dlm_Call<int32_t>(f, DLM_CRF_GETMAXRIGHTBEARING, &error_), 0);
  EXPECT_EQ(dlm_Call<const void *>(f, DLM_CRF_GETTRANSFORMMATRIX, &error_), nullptr);
  // Copies the values out and releases the match information before anything is checked.
  const FontMatch m = [&] {
    DlmObject *info = dlm_Call<DlmObject *>(f, DLM_CRF_GETMATCHINFO, &error_);
    FontMatch found = FontBroker::MatchOf(info);
    dlm_Call<int32_t>(info, DLM_RELEASE, &error_);
    return found;
  }();
  EXPECT_EQ(m.name, "DejaVu Sans");
  EXPECT_EQ(m.weight, 400);
  EXPECT_EQ(m.style, 1);
}

// Codes below 128 take the font's own table; others come from the font the
// shared renderer selected last, whichever renderable font that was.
TEST_F(RenderableFont, WideCodesAreMeasuredInTheCurrentFont) {
  CvtestCanvas canvas(10, 10);
  DlmObject *small = font(canvas.dc, 12, 96, "Unicode");
  // Both widths are taken before the large font exists, because making that one selects it in the
  // shared renderer.
  const int32_t smallDel = measure(small, unicode({127})), smallE = measure(small, unicode({0xE9}));
  DlmObject *large = font(canvas.dc, 24, 96, "Unicode");
  // 24 points at 96 dpi is 32 pixels, twice the 16 of the small font.
  EXPECT_EQ(measure(large, unicode({0xE9})), 2 * smallE);
  EXPECT_EQ(measure(small, unicode({127})), smallDel) << "code 127 from the table";
  EXPECT_EQ(measure(small, unicode({0xE9})), 2 * smallE) << "code 233 from the current font, the large one";

  const double *a = dlm_Call<const double *>(small, DLM_CRF_GETPOINTSIZE, &error_);
  EXPECT_EQ(*a, 12.0);
  // Asking the large font overwrites the value the first pointer refers to, which is why it reads
  // 24 below. A caller who needs a size later must copy it before asking another font.
  const double *b = dlm_Call<const double *>(large, DLM_CRF_GETPOINTSIZE, &error_);
  EXPECT_EQ(a, b) << "one value for every font";
  EXPECT_EQ(*a, 24.0);
}

// Rendering mode 1 draws one-bit glyphs (black and white only); the others
// blend grey edges.
TEST_F(RenderableFont, RenderingModesFollowTheExtraDataAndTheResolution) {
  auto greys = [](HBITMAP bitmap, INT16 w, INT16 h) {
    const RECT all{0, 0, w, h};
    // Every pixel that is neither pure black nor pure white.
    return w * h - w16_CountPixels(bitmap, &all, 0) - w16_CountPixels(bitmap, &all, 0xFFFFFF);
  };
  // Extra data: n (big-endian) then bytes; the mode is at 4n + 4 unless
  // the length is 4n + 8 or the byte lies past the data.
  std::string withMode1("\x00\x01" "abcdef" "\x01" "z", 10);
  // With n = 1 the mode byte is at 8, and 4n + 8 is 12. The first text has 10 bytes, so its byte 8
  // is read and names mode 1; this one has exactly 12, so the same byte is not taken as a mode.
  std::string lengthMatches("\x00\x01" "abcdef" "\x01" "zzz", 12);
  // With n = 5 the mode would be at 24, beyond these 10 bytes. The lengths are written out because
  // the data begins with a zero byte, which would otherwise end the string at once.
  std::string pastTheEnd("\x00\x05" "abcdefgh", 10);
  struct Case {
    const char *what;
    std::string extra;
    bool mono;
  } cases[] = {{"no extra data", "", false},
               {"extra data naming mode 1", withMode1, true},
               {"extra data of the length that names none", lengthMatches, false},
               {"a mode byte past the data", pastTheEnd, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    CvtestCanvas canvas(120, 40);
    DlmObject *f = font(canvas.dc, 18, 96, "DEFAULT_CHARSET", 0, c.extra);
    SetBkMode(canvas.dc, TRANSPARENT);
    draw(f, canvas.dc, 2, 2, "Rag");
    EXPECT_EQ(greys(canvas.bitmap, 120, 40) == 0, c.mono);
    // A canvas with nothing drawn on it has no greys either, so this makes sure that there is
    // text.
    EXPECT_GT(w16_CountPixels(canvas.bitmap, nullptr, 0), 20u);
  }
  // A device of 300 dots per inch takes mode 1 whatever the font says.
  W16PrinterConfig printer = w16_DefaultPrinter();
  // The resolution and page size have to be set before the printer's device context is created
  // from this configuration.
  printer.dpiX = printer.dpiY = 300;
  printer.pageWidth = 200;
  printer.pageHeight = 80;
  ASSERT_TRUE(w16_SetPrinter(&printer));
  const HDC dc = CreateDC(printer.driver, printer.device, printer.port, nullptr);
  ASSERT_NE(dc, 0);
  // The page is made white first, so that any grey found on it can only come from the text.
  PatBlt(dc, 0, 0, 200, 80, WHITENESS);
  // This font has no extra data, so mode 1 can only come from the resolution.
  DlmObject *f = font(dc, 6, 300, "DEFAULT_CHARSET");
  SetBkMode(dc, TRANSPARENT);
  draw(f, dc, 2, 2, "Rag");
  EXPECT_EQ(greys(w16_PrinterPage(dc), 200, 80), 0);
  EXPECT_GT(w16_CountPixels(w16_PrinterPage(dc), nullptr, 0), 20u);
  DeleteDC(dc);
}

TEST_F(RenderableFont, BackgroundIsTheDevicesOrTheSampledColour) {
  CvtestCanvas canvas(200, 100);
  DlmObject *f = font(canvas.dc, 18, 96, "DEFAULT_CHARSET");
  // The second colour is a marker that appears nowhere on the canvas. If it is still the
  // background colour after a draw, nothing was sampled; if it has changed, the draw set the
  // sampled colour.
  const COLORREF green = RGB(10, 200, 30), set = RGB(1, 2, 3);
  HBRUSH brush = CreateSolidBrush(green);
  const RECT all{0, 0, 200, 100};
  FillRect(canvas.dc, &all, brush);
  DeleteObject(brush);

  SetBkMode(canvas.dc, OPAQUE);
  SetBkColor(canvas.dc, set);
  draw(f, canvas.dc, 5, 5, "Opaque");
  EXPECT_EQ(GetBkColor(canvas.dc), set) << "opaque drawing reads no pixel";

  SetBkMode(canvas.dc, TRANSPARENT);
  SetBkColor(canvas.dc, set);
  draw(f, canvas.dc, 5, 60, "Clear");  // below the opaque text's box
  EXPECT_EQ(GetBkColor(canvas.dc), green) << "a uniform background is the colour sampled";

  SetBkColor(canvas.dc, set);
  draw(f, canvas.dc, -1000, 5, "Gone");
  EXPECT_EQ(GetBkColor(canvas.dc), set) << "a text wholly outside the clip box samples nothing";
  // The text before lay left of the canvas; this one lies below its 100 rows.
  draw(f, canvas.dc, 5, 200, "Gone");
  EXPECT_EQ(GetBkColor(canvas.dc), set);

  // Horizontal stripes: each row is read once, so the colour is their
  // average over the text's rows (the rows below the canvas clipped off).
  CvtestCanvas stripes(100, 30);
  // Odd rows are red and even rows blue, so the average shows exactly which rows were read.
  for (INT16 y = 0; y < 30; ++y) {
    HBRUSH b = CreateSolidBrush(y % 2 ? RGB(200, 0, 0) : RGB(0, 0, 100));
    const RECT row{0, y, 100, static_cast<INT16>(y + 1)};
    FillRect(stripes.dc, &row, b);
    DeleteObject(b);
  }
  SetBkMode(stripes.dc, TRANSPARENT);
  draw(f, stripes.dc, 3, 9, "Stripes");
  const int rows = 21, red = 11, blue = 10;  // rows 9 to 29, the odd ones red
  // Each channel is averaged on its own and truncated: 2200 / 21 gives 104 for red and 1000 / 21
  // gives 47 for blue. Reading one row more or less would change both.
  EXPECT_EQ(GetBkColor(stripes.dc), RGB(200 * red / rows, 0, 100 * blue / rows));
}

// PREPAREDRAW binds the device and font once for the draws until ENDDRAW;
// drawn text lies where the measured widths say.
TEST_F(RenderableFont, GlyphsLieWhereTheWidthsSay) {
  CvtestCanvas canvas(300, 50);
  DlmObject *f = font(canvas.dc, 24, 96, "DEFAULT_CHARSET");
  // Made here instead of through draw(), because the same context has to last from PREPAREDRAW to
  // ENDDRAW.
  DlmObject *context = broker_.NewRenderContext(canvas.dc);
  EXPECT_EQ(dlm_Call<int32_t>(f, DLM_CRF_PREPAREDRAW, context, &error_), 0);
  SetBkMode(canvas.dc, TRANSPARENT);
  std::vector<int32_t> positions(4);
  // Measuring between PREPAREDRAW and the draw must not disturb what was prepared.
  measure(f, "IIII", &positions, 4);
  EXPECT_EQ(dlm_Call<int32_t>(f, DLM_CRF_DRAWTEXT, context, int32_t{10}, int32_t{5}, int32_t{0}, "IIII", int32_t{4},
                              &error_),
            0);
  EXPECT_EQ(dlm_Call<int32_t>(f, DLM_CRF_ENDDRAW, &error_), 0);
  dlm_Call<int32_t>(context, DLM_RELEASE, &error_);
  // Each I's stem begins at the same distance from its pen position.
  std::vector<int> stems;
  // A column with more than 5 black pixels belongs to a stem, and a stem is entered only where the
  // column before does not. At x = 0 there is no column before, so the test for 0 comes first and
  // skips the count.
  for (INT16 x = 0; x < 300; ++x) {
    const RECT column{x, 0, static_cast<INT16>(x + 1), 50};
    const bool ink = w16_CountPixels(canvas.bitmap, &column, 0) > 5;
    const RECT before{static_cast<INT16>(x - 1), 0, x, 50};
    if (ink && (x == 0 || w16_CountPixels(canvas.bitmap, &before, 0) <= 5)) stems.push_back(x);
  }
  ASSERT_EQ(stems.size(), 4u);
  // Positions are the ends of the glyphs, so the difference between two neighbours is one glyph's
  // width, and the stems have to be that far apart.
  for (int i = 1; i < 4; ++i) EXPECT_EQ(stems[i] - stems[i - 1], positions[i] - positions[i - 1]);
  // The text starts at x = 10, so the second pen position is 10 + positions[0]. The second stem
  // must lie as far from it as the first stem lies from 10.
  EXPECT_EQ(stems[1] - 10, positions[0] + (stems[0] - 10));
  // Saved in the build folder for looking at; no check reads it.
  w16_SavePNG(canvas.bitmap, nullptr, CV_BINARY_DIR "/fonts-renderable-stems.png");
}

}  // namespace
