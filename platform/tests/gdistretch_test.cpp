// StretchBlt: nearest-neighbour scaling held to StretchDIBits on the same
// picture, the source's surface edge, the clip, format conversion and the
// raster operations.
#include "gdi_fixture.h"
#include "win16/gdistretch.h"

#include <ostream>
#include <vector>

namespace {

using StretchTest = GdiTest;

// Odd sizes, so most of the scales below do not divide evenly and rounding shows. A 24-bit row
// takes 21 bytes and needs padding to 24.
constexpr INT16 kW = 7, kH = 5;

// Every pixel of the 7 x 5 source its own colour.
DWORD sourceColour(int x, int y) { return DWORD(0x20 + 30 * x) << 16 | DWORD(0x10 + 40 * y) << 8 | DWORD(0x80 ^ (x * 16 + y)); }

void paintSource(Canvas &c) {
  for (INT16 y = 0; y < kH; ++y)
    for (INT16 x = 0; x < kW; ++x) {
      // sourceColour packs red in the high byte, 0xRRGGBB, while RGB() wants the parts separately
      // and puts red lowest, so the value is taken apart here.
      const DWORD rgb = sourceColour(x, y);
      SetPixel(c.dc(), x, y, RGB(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF));
    }
}

struct ScaleCase {
  const char *name;
  INT16 width, height;                 // the destination's
  // Counted from the top left, as StretchBlt takes them; the test turns ySource round for
  // StretchDIBits.
  INT16 xSource, ySource, sourceWidth, sourceHeight;
};
// GoogleTest finds this by its name and prints the case's name in place of the struct's raw bytes.
void PrintTo(const ScaleCase &c, std::ostream *out) { *out << c.name; }

const ScaleCase kScaleCases[] = {
    {"Doubled", 14, 10, 0, 0, 7, 5},
    {"UnevenlyEnlarged", 10, 13, 0, 0, 7, 5},
    {"Shrunk", 3, 2, 0, 0, 7, 5},
    {"PartOfTheSource", 9, 9, 2, 1, 3, 3},
    {"WiderButShorter", 20, 3, 1, 0, 6, 5},
    {"OnePixel", 1, 1, 6, 4, 1, 1},
    {"Unscaled", 7, 5, 0, 0, 7, 5},
};

class StretchScales : public StretchTest, public ::testing::WithParamInterface<ScaleCase> {};

// StretchDIBits counts its source rows from the bottom; the same area of the
// same picture lands the same either way.
TEST_P(StretchScales, AgreesWithStretchDIBitsOfTheSamePicture) {
  const ScaleCase &c = GetParam();
  Canvas source(kW, kH);
  paintSource(source);
  // The header alone will do as a BITMAPINFO, since 24-bit pixels have no colour table. The
  // positive height means the bottom row comes first.
  struct {
    BITMAPINFOHEADER header;
  } info{{40, kW, kH, 1, 24, BI_RGB, 0, 0, 0, 0, 0}};
  // DIB rows are padded to four bytes: (21 + 3) & ~3 is 24, times 5 rows gives 120 bytes.
  std::vector<BYTE> rows(size_t((kW * 3 + 3) & ~3) * kH);
  ASSERT_EQ(GetDIBits(source.dc(), source.bitmap(), 0, kH, rows.data(), reinterpret_cast<BITMAPINFO *>(&info),
                      DIB_RGB_COLORS),
            kH);
  // Drawn at (2, 1), the widest case ends at column 22 and the tallest at row 14, so a margin is
  // left on every side.
  Canvas stretched(24, 16), expected(24, 16);
  ASSERT_TRUE(StretchBlt(stretched.dc(), 2, 1, c.width, c.height, source.dc(), c.xSource, c.ySource, c.sourceWidth,
                         c.sourceHeight, SRCCOPY));
  // The source row is counted from the bottom: PartOfTheSource gives 5 - 1 - 3 = 1, OnePixel gives
  // 5 - 4 - 1 = 0.
  ASSERT_NE(StretchDIBits(expected.dc(), 2, 1, c.width, c.height, c.xSource, INT16(kH - c.ySource - c.sourceHeight),
                          c.sourceWidth, c.sourceHeight, rows.data(), reinterpret_cast<BITMAPINFO *>(&info),
                          DIB_RGB_COLORS, SRCCOPY),
            0);
  const RECT all{0, 0, 24, 16};
  // The whole canvas is compared, margin included, so a write outside the target rectangle by one
  // call alone shows too.
  EXPECT_TRUE(w16_SameArea(stretched.bitmap(), &all, expected.bitmap(), 0, 0));
  // Two canvases can agree on the same wrong picture, so one pixel is also held to the colour
  // painted.
  EXPECT_EQ(stretched.rgb(2, 1), sourceColour(c.xSource, c.ySource)) << "the first pixel is the area's first";
}

// The names become parts of test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, StretchScales, ::testing::ValuesIn(kScaleCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(StretchTest, DoublingRepeatsEachPixelTwiceEachWay) {
  Canvas source(kW, kH);
  paintSource(source);
  Canvas c(14, 10);
  ASSERT_TRUE(StretchBlt(c.dc(), 0, 0, 14, 10, source.dc(), 0, 0, kW, kH, SRCCOPY));
  // Halving rounds down, so (5, 3) shows source pixel (2, 1).
  for (INT16 y = 0; y < 10; ++y)
    for (INT16 x = 0; x < 14; ++x) ASSERT_EQ(c.rgb(x, y), sourceColour(x / 2, y / 2)) << x << ", " << y;
}

TEST_F(StretchTest, SourceOutsideItsSurfaceLeavesTheDestinationAlone) {
  Canvas source(2, 2);
  RECT all{0, 0, 2, 2};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(source.dc(), &all, red);
  DeleteObject(red);
  Canvas c(8, 8);
  // The source area (1, 1, 2 x 2) has only its top left pixel on the surface.
  ASSERT_TRUE(StretchBlt(c.dc(), 0, 0, 8, 8, source.dc(), 1, 1, 2, 2, SRCCOPY));
  // Two source pixels across eight make blocks of 4 x 4. The block of pixel (1, 1) is inside; rest
  // and below cover the other 48 pixels, which must stay white.
  RECT inside{0, 0, 4, 4}, rest{4, 0, 8, 8}, below{0, 4, 4, 8};
  EXPECT_EQ(w16_CountPixels(c.bitmap(), &inside, kRed), 16u);
  EXPECT_EQ(w16_CountPixels(c.bitmap(), &rest, kWhite), 32u);
  EXPECT_EQ(w16_CountPixels(c.bitmap(), &below, kWhite), 16u);
}

TEST_F(StretchTest, OnlyTheDestinationsClipIsWritten) {
  Canvas source(kW, kH);
  paintSource(source);
  Canvas c(16, 16);
  HRGN clip = CreateRectRgn(4, 4, 8, 8);
  SelectClipRgn(c.dc(), clip);
  // The context keeps its own copy of the clip region, so the handle can go before the drawing.
  DeleteObject(clip);
  ASSERT_TRUE(StretchBlt(c.dc(), 0, 0, 16, 16, source.dc(), 0, 0, kW, kH, SRCCOPY));
  RECT all{0, 0, 16, 16};
  // No source colour is white, as red stops at 212, so each of the 16 clipped pixels that was
  // written drops out of the count.
  EXPECT_EQ(w16_CountPixels(c.bitmap(), &all, kWhite), 256u - 16u);
  // The scale comes from the full 16 x 16 target and not from the clip: (4, 4) shows source (1, 1)
  // and (7, 7) shows (3, 2).
  EXPECT_EQ(c.rgb(4, 4), sourceColour(4 * kW / 16, 4 * kH / 16));
  EXPECT_EQ(c.rgb(7, 7), sourceColour(7 * kW / 16, 7 * kH / 16));
}

TEST_F(StretchTest, MonochromeSourceTakesTheDestinationsTextAndBackgroundColours) {
  // The high bit is the leftmost pixel. At twice the size, columns 0 and 1 come from the 1 and
  // columns 2 and 3 from the 0.
  const BYTE monoBits[] = {0x80, 0x00};  // 1 0, one 16-bit row
  HBITMAP mono = CreateBitmap(2, 1, 1, 1, monoBits);
  HDC monoDC = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(monoDC, mono);
  Canvas c(4, 2);
  SetTextColor(c.dc(), RGB(255, 0, 0));
  SetBkColor(c.dc(), RGB(0, 0, 255));
  ASSERT_TRUE(StretchBlt(c.dc(), 0, 0, 4, 2, monoDC, 0, 0, 2, 1, SRCCOPY));
  expectPixels(c.bitmap(), {{0, 0, kBlue}, {1, 1, kBlue}, {2, 0, kRed}, {3, 1, kRed}}, "1 the background, 0 the text");
  // A bitmap must leave its context before it can be deleted, so the old one goes back first.
  SelectObject(monoDC, old);
  DeleteDC(monoDC);
  DeleteObject(mono);
}

TEST_F(StretchTest, RasterOperationsAndRefusals) {
  Canvas source(kW, kH);
  paintSource(source);
  Canvas c(10, 10);
  // XOR with the same scaled pixels undoes itself, so this also needs both passes to pick the same
  // source pixel for each target pixel.
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(StretchBlt(c.dc(), 0, 0, 10, 10, source.dc(), 0, 0, kW, kH, SRCINVERT));
  RECT all{0, 0, 10, 10};
  EXPECT_EQ(w16_CountPixels(c.bitmap(), &all, kWhite), 100u) << "twice SRCINVERT restores";
  // An operation without a source paints the brush (red) and needs no source.
  ASSERT_TRUE(StretchBlt(c.dc(), 0, 0, 5, 5, 0, 0, 0, 1, 1, PATCOPY));
  RECT corner{0, 0, 5, 5};
  EXPECT_EQ(w16_CountPixels(c.bitmap(), &corner, kRed), 25u);
  EXPECT_FALSE(StretchBlt(c.dc(), 0, 0, 5, 5, 0, 0, 0, 1, 1, SRCCOPY)) << "no source";
  EXPECT_FALSE(StretchBlt(0, 0, 0, 5, 5, source.dc(), 0, 0, 1, 1, SRCCOPY)) << "no destination";
  struct Sizes {
    INT16 width, height, sourceWidth, sourceHeight;
  };
  // Each entry spoils one of the four sizes. A negative size is refused like a zero one and does
  // not mirror the picture.
  for (const Sizes &bad : {Sizes{-2, 2, 1, 1}, Sizes{2, 0, 1, 1}, Sizes{2, 2, 0, 1}, Sizes{2, 2, 1, -1}})
    EXPECT_FALSE(StretchBlt(c.dc(), 0, 0, bad.width, bad.height, source.dc(), 0, 0, bad.sourceWidth, bad.sourceHeight,
                            SRCCOPY));
}

}  // namespace
