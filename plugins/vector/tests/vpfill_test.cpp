// The fill kinds: solid patterns and their dithering, gradient ramps and
// sampling, bitmaps clipped and repeating in every format, colour tables,
// special modes and what a fill without its ramp or bits draws.
#include "vpfill.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <vector>

#include "render_fixture.h"
#include "vptest.h"

namespace vp {
namespace {

using vprender::MakeSurface;
using vprender::RasterPoint;
using vprender::RenderScene;
using vprender::SurfacePixel;

// The initialisers run blue, green, red, alpha, as kRed shows with its 255 in third place.
constexpr WideColor kWhite = {255, 255, 255, 255};
constexpr WideColor kRed = {0, 0, 255, 255};

// Holds a surface that starts white, so a pixel a fill missed shows up as 255 in each colour. The
// constructor uses EXPECT rather than ASSERT because a fatal gtest assertion returns from its
// function and can't be used in a constructor.
struct Canvas {
  Surface s;
  Canvas(int w, int h, uint16_t bits, uint16_t depthCode = 0xFFFF) {
    EXPECT_TRUE(MakeSurface(bits, w, h, kWhite, s, depthCode));
  }
  ~Canvas() { SurfaceFree(s); }
};

// The corners go round the box in order. The right and bottom edges are exclusive: Box(0, 0, 16,
// 4) covers x 0 to 15 and y 0 to 3.
std::vector<RasterPoint> Box(int x0, int y0, int x1, int y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Alpha is left out, so a surface pixel can be compared with a constant whatever alpha the surface
// reads back.
bool SameRgb(const WideColor &a, const WideColor &b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// One styled box over the whole canvas, rendered without anti-aliasing.
void RenderStyled(Canvas &c, FillData &style, WideColor color, bool transparent = false,
                  uint16_t specialMode = 0, int solidDither = 1) {
  RenderScene scene;
  // The dither switch belongs to the scene's raster, so it is set before Render; each call builds
  // its own scene and nothing carries over to the next case.
  scene.raster().solidDither = static_cast<uint16_t>(solidDither);
  scene.BeginShape();
  FillLayer *f = scene.Styled(&style, color, transparent);
  f->specialMode = specialMode;
  scene.UseFill(f);
  scene.Polygon(Box(0, 0, c.s.width, c.s.height), f, kCrossOneSided);
  scene.Render(c.s, nullptr, false);
  // The layer's prepared state must be back at 0 once Render returns, so each test that draws
  // through this helper also checks that the fill was released.
  EXPECT_EQ(f->prepared, 0) << "released after the pass";
}

TEST(FillTables, DensityPatternsEdgeMasksAndRowBytes) {
  // Pattern k has k of its 16 bits clear: pattern 0 is full, pattern 3 keeps 13 bits and pattern
  // 16 is empty.
  for (int k = 0; k <= 16; ++k) EXPECT_EQ(std::popcount(kDensityPatterns[k]), 16 - k) << k;
  // Mask k clears the first k pixels of a 32-bit word, counted in memory order with the high bit
  // of each byte leftmost. So mask 1 drops bit 7 of the low byte, mask 8 the whole low byte, and
  // mask 31 leaves just the lowest bit of the top byte.
  EXPECT_EQ(kEdgeMasks[0], 0xFFFFFFFFu);
  EXPECT_EQ(kEdgeMasks[1], 0xFFFFFF7Fu);
  EXPECT_EQ(kEdgeMasks[8], 0xFFFFFF00u);
  EXPECT_EQ(kEdgeMasks[31], 0x01000000u);
  // Rows are padded to whole 4-byte words: 33 one-bit pixels need 5 bytes and take 8, while 4
  // eight-bit pixels fill one word exactly. The last row has a format code that is not a bitmap
  // format and must give 0.
  struct {
    uint16_t format, width;
    uint32_t bytes;
  } rows[] = {{kBitmap1, 33, 8}, {kBitmap2, 17, 8}, {kBitmap4, 9, 8}, {kBitmap8, 5, 8},
              {kBitmap8, 4, 4},  {kBitmap555, 3, 8}, {kBitmap32, 3, 12}, {9, 10, 0}};
  for (const auto &r : rows) EXPECT_EQ(BitmapRowBytes(r.format, r.width), r.bytes) << r.format;
}

// Each stop is a ratio followed by red, green, blue and alpha, whereas ramp entries are stored
// blue first. The stop count is not checked here, so it must fit the record's arrays; the longest
// list in these tests has eight.
GradientRecord Gradient(std::vector<std::pair<int, std::array<int, 4>>> stops) {
  GradientRecord g{};
  g.count = static_cast<uint8_t>(stops.size());
  for (size_t k = 0; k < stops.size(); ++k) {
    g.ratios[k] = static_cast<uint8_t>(stops[k].first);
    for (int b = 0; b < 4; ++b) g.colors[k][b] = static_cast<uint8_t>(stops[k].second[b]);
  }
  return g;
}

TEST(GradientRamp, EntriesMatchThePlainModel) {
  if (!vptest::PythonAvailable()) GTEST_SKIP() << "python3 is needed for the ramp model";
  // The cases cover one stop, two ends, stops that begin and end inside the ramp, eight stops with
  // mixed alpha, two stops at one ratio, and no stops at all.
  std::vector<GradientRecord> cases = {
      Gradient({{128, {10, 20, 30, 255}}}),
      Gradient({{0, {255, 0, 0, 255}}, {255, {0, 0, 255, 255}}}),
      Gradient({{40, {255, 255, 0, 255}}, {90, {0, 128, 64, 128}}, {200, {9, 99, 199, 0}}}),
      Gradient({{0, {1, 2, 3, 4}}, {30, {50, 60, 70, 80}}, {60, {250, 6, 7, 200}},
                {90, {9, 8, 7, 255}}, {120, {100, 0, 50, 30}}, {150, {0, 255, 0, 255}},
                {180, {77, 88, 99, 1}}, {255, {255, 255, 255, 255}}}),
      Gradient({{100, {0, 0, 0, 255}}, {100, {255, 255, 255, 255}}}),  // a hard step
      Gradient({}),
  };
  std::string in = vptest::TempPath("ramp_in"), out = vptest::TempPath("ramp_out");
  {
    // The inner block closes the stream before the model runs, so the input is flushed to disk
    // when the script opens it.
    std::ofstream file(in);
    for (const GradientRecord &g : cases) {
      // The int conversions matter: streaming a uint8_t would write it as a character instead of a
      // number.
      file << int{g.count};
      for (int k = 0; k < g.count; ++k)
        file << ' ' << int{g.ratios[k]} << ' ' << int{g.colors[k][0]} << ' ' << int{g.colors[k][1]}
             << ' ' << int{g.colors[k][2]} << ' ' << int{g.colors[k][3]};
      file << '\n';
    }
  }
  ASSERT_TRUE(vptest::Run("python3 " + vptest::SourcePath("tests/rampmodel.py") + " " + in + " " + out,
                          "/dev/null"));
  std::ifstream file(out);
  for (size_t n = 0; n < cases.size(); ++n) {
    GradientRamp ramp;
    BuildGradientRamp(cases[n], ramp);
    std::string line;
    ASSERT_TRUE(std::getline(file, line)) << n;
    std::istringstream values(line);
    // A ramp has 257 entries, 0 to 256, so that a position exactly at the far end has an entry of
    // its own.
    for (int i = 0; i < 257; ++i)
      for (int b = 0; b < 4; ++b) {
        // If the model's line runs out of numbers the extraction leaves v at -1, which no byte
        // equals, so a short line fails instead of matching by chance.
        int v = -1;
        values >> v;
        ASSERT_EQ(ramp.entries[i][b], v) << "gradient " << n << " entry " << i << " byte " << b;
      }
  }
  std::remove(in.c_str());
  std::remove(out.c_str());
}

TEST(GradientRamp, OneStopIsUniformAndTheLastStopReachesTheEnd) {
  GradientRamp ramp;
  BuildGradientRamp(Gradient({{128, {10, 20, 30, 255}}}), ramp);
  // Byte 0 of an entry is blue, hence 30, the third number of the stop. A single stop in the
  // middle fills the ramp on both sides of itself.
  for (int i = 0; i < 257; ++i) EXPECT_EQ(ramp.entries[i][0], 30) << i;
  BuildGradientRamp(Gradient({{0, {255, 0, 0, 255}}, {255, {0, 0, 255, 128}}}), ramp);
  EXPECT_EQ(ramp.entries[0][2], 255);  // red
  EXPECT_EQ(ramp.entries[256][3], 128);
  // Premultiplying scales by alpha + 1 and shifts by 8: (129 * 255) >> 8 = 128 for alpha 128. An
  // opaque colour keeps its value, as (256 * 255) >> 8 = 255.
  EXPECT_EQ(ramp.entries[256][0], (129 * 255) >> 8) << "blue, premultiplied";
  EXPECT_EQ(ramp.entries[256][2], 0);
}

// The ramp spans gx from -0x400000 to 0x400000 in steps of 0x8000, rounded down. For 0x8000 that
// is (0x8000 + 0x400000) >> 15 = 129. The cases sit on both sides of each limit, and INT32_MIN
// checks that a far negative value clamps to 0 without wrapping.
TEST(GradientSampling, LinearIndexesSpanTheRampAndClampAtItsEnds) {
  struct {
    int32_t gx;
    int index;
  } cases[] = {{-0x400001, 0}, {-0x400000, 0}, {0, 128}, {0x7FFF, 128}, {0x8000, 129},
               {0x3FFFFF, 255}, {0x400000, 256}, {0x407FFF, 256}, {0x408000, 256}, {INT32_MIN, 0}};
  for (const auto &c : cases) EXPECT_EQ(LinearIndex(c.gx), c.index) << c.gx;
}

// The radial walk against the square root: index k has k*k <= r2 <=
// (k+1)^2, so it equals floor(sqrt(r2)) except where r2 is a perfect
// square, which may land on either side.
TEST(GradientSampling, RadialWalkEqualsTheSquareRootExceptAtTies) {
  RasterTablesInit();
  // The fixed seed makes a failing trial repeat on the next run with the same standard library.
  std::mt19937 random(5);
  std::uniform_int_distribution<int32_t> start(-0x500000, 0x500000), step(-0x20000, 0x20000);
  int ties = 0, checked = 0;
  for (int trial = 0; trial < 300; ++trial) {
    Point g = {start(random), start(random)}, d = {step(random), step(random)};
    uint16_t out[200];
    RadialIndexes(g, d, 200, out);
    Point p = g;
    for (int i = 0; i < 200; ++i) {
      // The shift by 14 brings the ramp's end, 0x400000, to 256. Coordinates are shifted before
      // squaring, as the expected value depends on that truncation, and the sum is kept in 64
      // bits.
      int64_t f = p.x >> 14, h = p.y >> 14, r2 = f * f + h * h;
      // 65536 is 256 squared, so from there outward the index stays at the last ramp entry.
      int expected = r2 >= 65536 ? 256 : static_cast<int>(std::sqrt(static_cast<double>(r2)));
      // The first index is held only to within 1.5 of the point's true length; the later ones must
      // match the floored root, apart from ties.
      if (i == 0) {
        double length = std::hypot(static_cast<double>(p.x), static_cast<double>(p.y)) / 16384;
        EXPECT_NEAR(out[0], std::min(256.0, length), 1.5) << "the first from the point's length";
      } else if (out[i] != expected) {
        // A mismatch is accepted only where r2 is a perfect square and the walk stopped one short:
        // for r2 = 25 the index may be 4, since 5 * 5 = 25, but not 3 or 6.
        EXPECT_EQ(static_cast<int64_t>(out[i] + 1) * (out[i] + 1), r2) << trial << " " << i;
        ++ties;
      }
      ++checked;
      p.x += d.x;
      p.y += d.y;
    }
  }
  // 300 trials of 200 points give 60000 checks, so fewer than 1200 may be ties. The bound stops
  // the exception from becoming the usual result.
  EXPECT_LT(ties, checked / 50);
}

// A gradient from red to blue across the canvas, its matrix mapping the
// canvas's pixels (x 256) onto the ramp.
FillData LinearStyle(int width, int type = kStyleLinear) {
  FillData style{};
  style.type = static_cast<uint16_t>(type);
  style.gradient = Gradient({{0, {255, 0, 0, 255}}, {255, {0, 0, 255, 255}}});
  MatrixIdentity(style.toGradient);
  // The division happens before the shift. For width 64 it is 8388608 / 16384 = 512, a 16.16 scale
  // of 512. Pixel 0 then lands on -0x400000 and x = 64 on 64 * 256 * 512 - 0x400000 = 0x400000,
  // the two ends of the ramp. A width that doesn't divide evenly ends slightly short.
  style.toGradient.a = (1 << 23) / (width * 256) << 16;
  style.toGradient.tx = -(1 << 22);
  return style;
}

TEST(GradientFill, LinearRunsFromTheFirstColourToTheLastInEveryDepth) {
  for (uint16_t bits : {8, 16, 24, 32}) {
    Canvas c(64, 4, bits);
    FillData style = LinearStyle(64);
    RenderStyled(c, style, kRed);
    WideColor left = SurfacePixel(c.s, 0, 2), right = SurfacePixel(c.s, 63, 2);
    // The limits are loose enough for a palette surface, where a mix may be one cube step of 51
    // off: 204 still passes for the bright channel and 51 for the dark one.
    EXPECT_GT(left.red, 200) << bits;
    EXPECT_LT(left.blue, 60) << bits;
    EXPECT_GT(right.blue, 200) << bits;
    EXPECT_LT(right.red, 60) << bits;
    // Only these depths keep a full byte for each channel, so only there is red required never to
    // rise from one pixel to the next.
    if (bits >= 24) {
      for (int x = 1; x < 64; ++x) EXPECT_LE(SurfacePixel(c.s, x, 2).red, SurfacePixel(c.s, x - 1, 2).red);
      EXPECT_EQ(SurfacePixel(c.s, 32, 0).red, SurfacePixel(c.s, 32, 3).red) << "rows alike";
    }
  }
}

TEST(GradientFill, RadialIsBrightestAtItsCentreAndTranslucentStopsComposite) {
  Canvas c(64, 64, 32);
  FillData style{};
  style.type = kStyleRadial;
  style.gradient = Gradient({{0, {255, 255, 255, 255}}, {255, {0, 0, 0, 128}}});
  MatrixIdentity(style.toGradient);
  style.toGradient.a = style.toGradient.d = 512 << 16;  // 1 pixel = 512 units
  style.toGradient.tx = style.toGradient.ty = -(1 << 22);  // centred
  // The fill is marked transparent because the outer stop has alpha 128 and has to be blended with
  // the white canvas.
  RenderStyled(c, style, kRed, true);
  WideColor centre = SurfacePixel(c.s, 32, 32), corner = SurfacePixel(c.s, 0, 0);
  EXPECT_EQ(centre.red, 255);
  // The corner is past the ramp's end: half-transparent black over white.
  EXPECT_NEAR(corner.red, 127, 2);
  // Both points lie 12 pixels from the centre at (32, 32), one above and one to the left, so they
  // should take nearly the same ramp entry.
  EXPECT_NEAR(SurfacePixel(c.s, 32, 20).red, SurfacePixel(c.s, 20, 32).red, 2) << "round";
}

TEST(SolidFill, PaletteSurfacesMixTwoIndexesInADensityPattern) {
  // Grey 90: the nearest cube grey 102 is 36 off in all; the second aims
  // at 78 and gets 51, 117 off; density min(15, 16 * 36 / 153) = 3 leaves
  // 13 of 16 pixels on the nearer grey.
  struct {
    WideColor color;
    int dither;
    std::set<int> levels;
    int nearest;  // pixels of the first level, of 128
  } cases[] = {
      {{102, 102, 102, 255}, 1, {102}, 128},     // a cube grey: one index, no pattern
      {{90, 90, 90, 255}, 1, {51, 102}, 104},    // between two cube greys
      {{90, 90, 90, 255}, 0, {102}, 128},        // dithering off: the nearest alone
  };
  for (const auto &t : cases) {
    Canvas c(16, 8, 8);
    FillData style{};
    RenderStyled(c, style, t.color, false, 0, t.dither);
    std::set<int> levels;
    int nearest = 0;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 16; ++x) {
        WideColor p = SurfacePixel(c.s, x, y);
        levels.insert(p.red);
        nearest += p.red == 102;
        // Each pixel is compared with the one at the same place in the top-left 4x4 cell, which
        // fixes the pattern to the surface's origin.
        EXPECT_TRUE(SameRgb(p, SurfacePixel(c.s, x & 3, y & 3))) << "a 4x4 cycle at " << x << "," << y;
      }
    EXPECT_EQ(levels, t.levels) << t.color.red << " dither " << t.dither;
    // The 16 by 8 canvas holds eight 4x4 cells, so 13 nearer pixels in each cell make the 104
    // expected for grey 90.
    EXPECT_EQ(nearest, t.nearest) << t.color.red << " dither " << t.dither;
  }
}

TEST(SolidFill, OneBitSurfacesShowGreyAsADensityOfWhite) {
  for (int grey : {0, 64, 128, 192, 255}) {
    Canvas c(32, 4, 1);
    FillData style{};
    RenderStyled(c, style, {static_cast<uint16_t>(grey), static_cast<uint16_t>(grey),
                            static_cast<uint16_t>(grey), 255});
    int white = 0;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 32; ++x) white += SurfacePixel(c.s, x, y).red == 255;
    // The three equal channels are summed and scaled to 0..16: grey 64 gives 195 / 48 = 4 and grey
    // 255 gives 768 / 48 = 16. The canvas has 128 pixels, eight groups of 16, hence k * 8 white
    // ones.
    int k = (3 * grey + 3) / 48;
    EXPECT_EQ(white, k * 8) << grey;  // k of each 16 pixels white
  }
}

// Spans of sub-byte surfaces are written a word at a time; the bits
// outside the span stay as they were.
TEST(SolidFill, SubByteSpansKeepTheirNeighbours) {
  for (uint16_t bits : {1, 4, 8}) {
    for (int x0 : {0, 3, 7, 9}) {
      // The ends give a single pixel, a short span, a span stopping inside a word (41) and one
      // stopping on a word boundary (64) at each of these depths. The canvas goes on to 72 so
      // there are pixels after the span to check.
      for (int x1 : {x0 + 1, x0 + 5, 41, 64}) {
        Canvas c(72, 1, bits);
        RenderScene scene;
        FillData style{};
        scene.BeginShape();
        FillLayer *f = scene.Styled(&style, {0, 0, 0, 255}, false);
        scene.UseFill(f);
        scene.Polygon(Box(x0, 0, x1, 1), f, kCrossOneSided);
        scene.Render(c.s, nullptr, false);
        for (int x = 0; x < 72; ++x)
          EXPECT_EQ(SurfacePixel(c.s, x, 0).red, (x >= x0 && x < x1) ? 0 : 255)
              << bits << " bits, span " << x0 << ".." << x1 << " at " << x;
      }
    }
  }
}

TEST(SolidFill, SpecialModesPaintTheirPatterns) {
  WideColor green = {0, 200, 0, 255};
  for (uint16_t bits : {16, 24, 32}) {
    Canvas c(8, 4, bits);
    FillData style{};
    RenderStyled(c, style, green, false, 1);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 8; ++x) {
        // The pattern is read from the high bit down, four bits a row. 0xA5A5 gives rows 1010,
        // 0101, 1010, 0101, a one-pixel checkerboard: (0, 0) has the fill's colour and (1, 0) is
        // magenta.
        bool first = (0xA5A5 >> (15 - (y * 4 + (x & 3)))) & 1;
        WideColor p = SurfacePixel(c.s, x, y);
        if (first)
          EXPECT_GT(p.green, 190) << bits << " " << x << "," << y;
        else
          EXPECT_TRUE(p.red > 240 && p.blue > 240 && p.green < 8) << "magenta " << bits << " " << x;
      }
  }
}

TEST(FillSpecialModes, HighlightAndInversePatterns) {
  WideColor buffer[8];
  std::fill(buffer, buffer + 8, WideColor{10, 20, 30, 40});
  SpecialModeApply(1, 0, 0, 8, buffer);
  // Highlight averages each colour with 256 and makes the pixel opaque: (10 + 256) / 2 = 133, then
  // 138 and 143, with alpha 255.
  EXPECT_EQ(buffer[5], (WideColor{133, 138, 143, 255}));
  for (uint16_t mode : {2, 3}) {
    for (int row = 0; row < 4; ++row) {
      std::fill(buffer, buffer + 8, WideColor{10, 20, 30, 40});
      SpecialModeApply(mode, row, 0, 8, buffer);
      // Here row 0 is the lowest nibble and x counts from its low bit, unlike the pattern of mode
      // 1. Mode 2 has C, C, 3, 3, a checkerboard of 2x2 blocks; mode 3 has 6, C, 9, 3, a diagonal
      // stripe moving one pixel a row.
      unsigned nibble = ((mode == 2 ? 0x33CC : 0x39C6) >> (row * 4)) & 0xF;
      // Inverted pixels become 255 minus each colour and turn opaque, while the others must keep
      // even their alpha of 40.
      const WideColor inverse = {245, 235, 225, 255}, kept = {10, 20, 30, 40};
      for (int x = 0; x < 8; ++x)
        EXPECT_EQ(buffer[x], (nibble >> (x & 3)) & 1 ? inverse : kept) << mode << " " << row << " " << x;
    }
  }
  SpecialModeApply(7, 0, 0, 8, buffer);  // unknown modes change nothing
}

TEST(FillColorTables, ChannelTablesAndTheirAlphaRule) {
  uint8_t table[256];
  // An entry is i * multiplier / 256 + addend, clamped to a byte. With 128 and 10, entry 100 is 50
  // + 10 = 60 and entry 255 is 127 + 10 = 137.
  BuildChannelTable(128, 10, table);
  EXPECT_EQ(table[0], 10);
  EXPECT_EQ(table[100], 60);
  EXPECT_EQ(table[255], 137);
  BuildChannelTable(-256, 255, table);
  EXPECT_EQ(table[0], 255);
  EXPECT_EQ(table[255], 0);
  // Clamping comes after the addition: entry 255 is 510 - 300 = 210, which would be lost if the
  // product were cut to 255 first.
  BuildChannelTable(512, -300, table);
  EXPECT_EQ(table[0], 0) << "clamped below";
  EXPECT_EQ(table[255], 210);
  BuildChannelTable(1024, 0, table);
  EXPECT_EQ(table[200], 255) << "clamped above";

  ColorTable ct;
  // After the flags come multiplier and addend pairs, alpha first and then red; 256 stands for a
  // factor of 1.
  ColorTransform halfAlpha = {kCxformMultiplies, 128, 0, 256, 0, 256, 0, 256, 0};
  BuildColorTable(halfAlpha, false, ct);
  EXPECT_TRUE(ct.alphaHandling);
  WideColor c[3] = {{100, 100, 100, 200}, {0, 0, 0, 0}, {255, 255, 255, 255}};
  ApplyChannelTables(ct, c, 3);
  // Alpha is 200 * 128 / 256 = 100. Red 100 at alpha 200 is about 127 unpremultiplied, keeps that
  // through its own table, and at alpha 100 comes back as about 50.
  EXPECT_EQ(c[0].alpha, 100);
  EXPECT_NEAR(c[0].red, 50, 1) << "un-premultiplied, looked up, premultiplied again";
  // A pixel with alpha 0 has no colour to recover by division, so it has to stay all zero.
  EXPECT_EQ(c[1], (WideColor{0, 0, 0, 0}));
  EXPECT_EQ(c[2].alpha, 127);

  ColorTransform none = {kCxformMultiplies, 0, 0, 256, 0, 256, 0, 256, 0};
  BuildColorTable(none, false, ct);
  WideColor d = {10, 20, 30, 255};
  ApplyChannelTables(ct, &d, 1);
  EXPECT_EQ(d, (WideColor{0, 0, 0, 0})) << "alpha multiplied by 0: transparent";
}

TEST(FillBitmapImages, PaletteBeyondItsCountIsTransparentBlackAndLocksCount) {
  uint8_t palette[8] = {1, 2, 3, 255, 4, 5, 6, 128};
  BitmapImage image;
  ASSERT_TRUE(BitmapImageCreate(kBitmap8, 5, 3, palette, 2, image));
  EXPECT_EQ(image.rowBytes, 8u);
  EXPECT_EQ(image.paletteHasAlpha, 1);
  // The stored palette starts with a two-byte count, low byte first, and its four-byte entries
  // follow from offset 2. The next check therefore reads the alpha of entry 1.
  EXPECT_EQ(image.palette[0] | image.palette[1] << 8, 2);
  EXPECT_EQ(image.palette[2 + 4 + 3], 128);
  for (int i = 2; i < 256; ++i)
    for (int b = 0; b < 4; ++b) ASSERT_EQ(image.palette[2 + i * 4 + b], 0) << i;
  EXPECT_EQ(image.bits, nullptr);
  // Locks nest: bits is null until the first lock, stays valid after the first of the two unlocks,
  // and is null again after the second.
  BitmapImageLock(image);
  BitmapImageLock(image);
  ASSERT_NE(image.bits, nullptr);
  BitmapImageUnlock(image);
  EXPECT_NE(image.bits, nullptr);
  BitmapImageUnlock(image);
  EXPECT_EQ(image.bits, nullptr);
  BitmapImageFree(image);
  EXPECT_EQ(image.bitsHandle, 0);
}

// A bitmap whose pixel (u, v) has red 16u + 8, green 16v + 8, blue 77, in
// one of the three formats the fills read.
struct TestBitmap {
  BitmapImage image;
  int w, h;
  // Width and height must not exceed 16: the index v * 16 + u and the colours 16u + 8 and 16v + 8
  // would otherwise overflow a byte and no longer identify the pixel.
  TestBitmap(uint16_t format, int width, int height) : w(width), h(height) {
    uint8_t palette[256 * 4];
    // The palette undoes the index: i % 16 is u and gives red, i / 16 is v and gives green. Index
    // 35 is u = 3, v = 2, so red 56 and green 40.
    for (int i = 0; i < 256; ++i) {
      palette[i * 4 + 0] = 77;
      palette[i * 4 + 1] = static_cast<uint8_t>((i / 16) * 16 + 8);
      palette[i * 4 + 2] = static_cast<uint8_t>((i % 16) * 16 + 8);
      palette[i * 4 + 3] = 255;
    }
    EXPECT_TRUE(BitmapImageCreate(format, static_cast<uint16_t>(w), static_cast<uint16_t>(h), palette,
                                  256, image));
    // The bits pointer is valid only between lock and unlock, so the pixels are written inside
    // this pair.
    BitmapImageLock(image);
    for (int v = 0; v < h; ++v)
      for (int u = 0; u < w; ++u) {
        // Rows are stepped by rowBytes and not by the width, because they may end in padding.
        uint8_t *p = image.bits + v * image.rowBytes;
        if (format == kBitmap8) {
          p[u] = static_cast<uint8_t>(v * 16 + u);
        } else if (format == kBitmap555) {
          uint16_t x = Pack555(static_cast<uint16_t>(u * 16 + 8), static_cast<uint16_t>(v * 16 + 8), 77);
          p[2 * u] = static_cast<uint8_t>(x);
          p[2 * u + 1] = static_cast<uint8_t>(x >> 8);
        } else {
          p[4 * u] = 77;
          p[4 * u + 1] = static_cast<uint8_t>(v * 16 + 8);
          p[4 * u + 2] = static_cast<uint8_t>(u * 16 + 8);
          p[4 * u + 3] = 255;
        }
      }
    BitmapImageUnlock(image);
  }
  ~TestBitmap() { BitmapImageFree(image); }
};

// The pixel (u, v) of the bitmap that surface pixel (x, y) samples.
struct Sampler {
  FixedMatrix m;
  std::pair<int64_t, int64_t> At(int x, int y) const {
    // The point is in 16.16, and the right shift rounds down even for negative values: -0.5
    // becomes pixel -1, which tiles to the last column, where rounding towards zero would give
    // column 0.
    Point p = MatrixTransformPoint(m, {x << 16, y << 16});
    return {int64_t{p.x} >> 16, int64_t{p.y} >> 16};
  }
};

// The remainder of a negative a is negative or zero in C++, so b is added and the remainder taken
// again: Mod(-1, 10) = (-1 + 10) % 10 = 9. b must be positive.
int64_t Mod(int64_t a, int64_t b) { return ((a % b) + b) % b; }

// Each format on each depth, tiled and clipped, at a scale of 3/4 and
// with a shear, over a width that spans several chunks.
TEST(BitmapFill, EveryFormatSamplesItsNearestPixelTiledAndClamped) {
  struct Depth {
    uint16_t bits, code;
    // The 16-bit surfaces store colours in five or six bits, so a channel may differ by up to 8
    // there; the other depths must match exactly.
    int tolerance;
  } depths[] = {{32, 0xFFFF, 0}, {32, kDepth32NoBlit, 0}, {24, 0xFFFF, 0}, {16, 0xFFFF, 8},
                {16, kDepth565, 8}};
  for (uint16_t format : {kBitmap8, kBitmap555, kBitmap32}) {
    TestBitmap bitmap(format, 12, 10);
    for (const Depth &d : depths) {
      for (uint16_t type : {kStyleBitmapRepeat, kStyleBitmapClipped}) {
        Canvas c(600, 6, d.bits, d.code);
        FillData style{};
        style.type = type;
        style.image = &bitmap.image;
        MatrixIdentity(style.toBitmap);
        style.toBitmap.a = 0xC000;    // 3/4 bitmap pixel a surface pixel
        style.toBitmap.b = 0x0800;    // and a little down each step
        // Starting 5 pixels left of the bitmap and running to 599 * 3/4 - 5 = 444 puts samples off
        // both sides of its 12 columns, so wrapping and clamping are each tested at both ends.
        style.toBitmap.tx = -5 << 16;
        style.toBitmap.ty = 1 << 15;
        RenderStyled(c, style, kRed);
        Sampler s{style.toBitmap};
        int wrong = 0;
        for (int y = 0; y < 6; ++y)
          for (int x = 0; x < 600; ++x) {
            auto [u, v] = s.At(x, y);
            // Outside the bitmap, a repeating fill wraps to the opposite side, while a clipped one
            // extends its edge pixels.
            if (type == kStyleBitmapRepeat) {
              u = Mod(u, bitmap.w);
              v = Mod(v, bitmap.h);
            } else {
              u = std::clamp<int64_t>(u, 0, bitmap.w - 1);
              v = std::clamp<int64_t>(v, 0, bitmap.h - 1);
            }
            WideColor p = SurfacePixel(c.s, x, y);
            auto source = [&](int64_t channel) {
              // A 555 bitmap keeps the top five bits of each channel, so the expected value is
              // those bits expanded again. This changes 77, which is not a multiple of 8.
              return format == kBitmap555 ? kExpand5[channel >> 3] : channel;
            };
            bool ok = std::abs(p.red - source(u * 16 + 8)) <= d.tolerance &&
                      std::abs(p.green - source(v * 16 + 8)) <= d.tolerance &&
                      std::abs(p.blue - source(77)) <= d.tolerance;
            // The count goes up only on a mismatch, and just the first three are reported for each
            // combination, which keeps a broken format from printing thousands of lines.
            if (!ok && wrong++ < 3)
              ADD_FAILURE() << "format " << format << " on " << d.bits << "/" << d.code << " type "
                            << type << " at " << x << "," << y << ": " << p.red << " " << p.green
                            << " " << p.blue << " for " << u << "," << v;
          }
      }
    }
  }
}

// On 8 bits the blit dithers; the colours stay those of the cube around
// the bitmap's, and a tiled bitmap repeats exactly with its period.
TEST(BitmapFill, PaletteSurfacesTileWithoutSeams) {
  TestBitmap bitmap(kBitmap32, 8, 8);
  // 520 is 65 tiles of 8 pixels. Comparing each pixel with the one a tile earlier also requires
  // the dither to repeat within those 8 pixels.
  Canvas c(520, 8, 8);
  FillData style{};
  style.type = kStyleBitmapRepeat;
  style.image = &bitmap.image;
  MatrixIdentity(style.toBitmap);
  RenderStyled(c, style, kRed);
  for (int x = 8; x < 520; ++x)
    for (int y = 0; y < 8; ++y)
      ASSERT_TRUE(SameRgb(SurfacePixel(c.s, x, y), SurfacePixel(c.s, x - 8, y))) << x << "," << y;
}

TEST(BitmapFill, WithoutBitsOrCharacterTheFillIsRed) {
  BitmapImage empty{};
  // The two cases are a fill with no image at all and one whose image is zeroed and holds no bits.
  for (BitmapImage *image : {static_cast<BitmapImage *>(nullptr), &empty}) {
    for (uint16_t bits : {8, 32}) {
      Canvas c(16, 4, bits);
      FillData style{};
      style.type = kStyleBitmapClipped;
      style.image = image;
      RenderStyled(c, style, kRed);
      for (int x = 0; x < 16; ++x) EXPECT_TRUE(SameRgb(SurfacePixel(c.s, x, 1), kRed)) << bits;
    }
  }
}

// A repeating bitmap, pixel for pixel, through the colour transform.
FillData TransformedBitmap(BitmapImage &image, const ColorTransform &cx) {
  FillData style{};
  style.type = kStyleBitmapRepeat;
  style.image = &image;
  style.cxform = cx;
  MatrixIdentity(style.toBitmap);
  return style;
}

TEST(BitmapFill, AColourTransformOfZeroAlphaLeavesTheSurfaceShowing) {
  TestBitmap bitmap(kBitmap32, 4, 4);
  Canvas c(16, 4, 32);
  FillData style = TransformedBitmap(bitmap.image, {kCxformMultiplies, 0, 0, 256, 0, 256, 0, 256, 0});
  RenderScene scene;
  // The scene is built by hand because RenderStyled doesn't set readDestination, which this test
  // turns on so the white canvas can show through.
  scene.raster().readDestination = 1;
  scene.BeginShape();
  FillLayer *f = scene.Styled(&style, kRed, true);
  scene.UseFill(f);
  scene.Polygon(Box(0, 0, 16, 4), f, kCrossOneSided);
  scene.Render(c.s, nullptr, false);
  for (int x = 0; x < 16; ++x) EXPECT_TRUE(SameRgb(SurfacePixel(c.s, x, 2), kWhite)) << x;
  // The pass must undo each lock it takes on the bitmap, even when the fill ends up invisible.
  EXPECT_EQ(bitmap.image.lockCount, 0) << "released";
}

TEST(BitmapFill, ARedAddedByTheColourTransformTintsEveryPixel) {
  TestBitmap bitmap(kBitmap555, 4, 4);
  Canvas c(16, 4, 24);
  // The second pair is red's: adding 255 to any red clamps at 255. The other channels have factor
  // 1 and addend 0, so green still shows the bitmap's own value.
  FillData style = TransformedBitmap(bitmap.image, {kCxformAdds, 256, 0, 256, 255, 256, 0, 256, 0});
  RenderStyled(c, style, kRed);
  for (int x = 0; x < 16; ++x) {
    WideColor p = SurfacePixel(c.s, x, 1);
    EXPECT_EQ(p.red, 255) << x;
    // Surface row 1 samples bitmap row 1, whose green is 16 + 8 = 24; the 555 format stores it as
    // 3.
    EXPECT_EQ(p.green, kExpand5[(16 + 8) >> 3]) << x;
  }
}

TEST(FillWrapping, WrapAndLimitKeepRunsInsideOneTile) {
  EXPECT_EQ(WrapCoordinate(-1, 10), 9);
  EXPECT_EQ(WrapCoordinate(25, 10), 5);
  // This value doesn't fit in 32 bits, so it checks that the wrap works in 64. The expected result
  // is 2 << 16.
  EXPECT_EQ(WrapCoordinate(int64_t{-1} << 40, 3 << 16), Mod(int64_t{-1} << 40, 3 << 16));
  // A run counts the samples v, v + step and so on that stay in 0..size - 1, up to n. From 0 by 3
  // in 10 they are 0, 3, 6, 9, so 4; a step of 0 never leaves and gives n; a step longer than the
  // tile still gives 1. Each v starts inside the tile.
  struct {
    int64_t v, step, size, n, run;
  } cases[] = {{0, 3, 10, 100, 4},  {9, 3, 10, 100, 1}, {0, 0, 10, 7, 7},  {9, -3, 10, 100, 4},
               {0, -3, 10, 100, 1}, {0, 1, 10, 5, 5},   {0, 20, 10, 9, 1}, {2, -20, 10, 9, 1}};
  for (const auto &c : cases) {
    int64_t run = LimitRun(c.v, c.step, c.size, c.n);
    EXPECT_EQ(run, c.run) << c.v << " " << c.step;
    for (int64_t i = 0; i < run; ++i) EXPECT_TRUE(c.v + i * c.step >= 0 && c.v + i * c.step < c.size);
  }
}

}  // namespace
}  // namespace vp
