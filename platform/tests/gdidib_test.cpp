// DIBs of every format drawn through StretchDIBits, SetDIBits and
// SetDIBitsToDevice, the display driver's escapes and the time tests charge.
#include "gdi_fixture.h"

#include "cvtest/command.h"
#include "cvtest/needs.h"
#include "win16/clock.h"
#include "win16/mmtime.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using DibTest = GdiTest;

// A DIB format: bit count, the compression and its masks, orientation.
struct Format {
  const char *name;
  int bits;
  DWORD compression;
  DWORD masks[3];  // BI_BITFIELDS
  // True stores the image's first row first, which the header expresses as a negative height.
  bool topDown;
};

// Masks are in red, green, blue order, the order in which they follow the header and in which the
// pixel encoder walks them.
constexpr DWORD k565[3] = {0xF800, 0x07E0, 0x001F};
constexpr DWORD k555[3] = {0x7C00, 0x03E0, 0x001F};
constexpr DWORD k888[3] = {0xFF0000, 0x00FF00, 0x0000FF};

// Tests pick formats by position as well as by name, for example 7 for "565", 8 for "565-topdown",
// 9 for "24". A new format belongs at the end, or those numbers must change. BI_RGB entries leave
// the masks zero.
const Format kFormats[] = {
    {"1", 1, BI_RGB, {}, false},
    {"4", 4, BI_RGB, {}, false},
    {"8", 8, BI_RGB, {}, false},
    {"8-topdown", 8, BI_RGB, {}, true},
    {"555", 16, BI_RGB, {}, false},
    {"555-topdown", 16, BI_RGB, {}, true},
    {"555-fields", 16, BI_BITFIELDS, {k555[0], k555[1], k555[2]}, false},
    {"565", 16, BI_BITFIELDS, {k565[0], k565[1], k565[2]}, false},
    {"565-topdown", 16, BI_BITFIELDS, {k565[0], k565[1], k565[2]}, true},
    {"24", 24, BI_RGB, {}, false},
    {"24-topdown", 24, BI_RGB, {}, true},
    {"32", 32, BI_RGB, {}, false},
    {"32-topdown", 32, BI_RGB, {}, true},
    {"32-fields", 32, BI_BITFIELDS, {k888[0], k888[1], k888[2]}, false},
};

// A field value widened to 8 bits by repeating its bits.
uint32_t widened(uint32_t v, int width) {
  // Moves the field to the top of the byte and fills the rest with copies. The 5-bit value 0x11
  // becomes 0x88, then 0x88 >> 5 adds 4, giving 0x8C; full scale 0x1F gives 0xFF. The width must
  // be 1 to 8, as a width of 0 would never end the loop.
  uint32_t out = 0;
  for (int filled = 0; filled < 8; filled += width) out |= (v << (8 - width)) >> filled;
  return out & 0xFF;
}

// Counting the set bits gives a field's width only if they are contiguous, as they are in the
// masks above.
int fieldWidth(DWORD mask) { return __builtin_popcount(mask); }
// The position of the lowest set bit. The mask must not be 0, for which the builtin has no defined
// result.
int fieldShift(DWORD mask) { return __builtin_ctz(mask); }

// An image of the format whose pixels the test sets as colours; it encodes
// them as the format stores them (rows bottom-up or top-down, padded to 4)
// and keeps the colour each shows.
class Image {
 public:
  Image(const Format &f, int width, int height) : f_(f), width_(width), height_(height) {
    int colours = f.bits <= 8 ? 1 << f.bits : 0;
    // After the 40 header bytes comes either three masks of 4 bytes or the colour table. BI_RGB at
    // 24 and 32 bits has neither, so the block is then the bare header.
    block_.assign(40 + (f.compression == BI_BITFIELDS ? 12 : colours * 4), 0);
    auto &h = *reinterpret_cast<BITMAPINFOHEADER *>(block_.data());
    // The colour count stays 0, which stands for a full table of 2 to the power of the bit count,
    // matching the entries written below.
    h = {40,
         width,
         f.topDown ? -height : height,
         1,
         static_cast<WORD>(f.bits),
         f.compression,
         0,
         0,
         0,
         0,
         0};
    if (f.compression == BI_BITFIELDS) std::memcpy(block_.data() + 40, f.masks, 12);
    // Palette formats: a table of distinct colours, colour i = entry i.
    for (int i = 0; i < colours; ++i) {
      // Since 37 is odd, i * 37 takes a different low byte for each of the 256 indices, so no two
      // entries are alike. Entry 1 is 0x25F44C. A drawing that used a wrong index therefore shows.
      uint32_t rgb = ((i * 37) & 0xFF) << 16 | ((255 - i * 11) & 0xFF) << 8 | ((i * 71 + 5) & 0xFF);
      if (f.bits == 1) rgb = i ? 0xFFFFFF : 0;
      table_.push_back(rgb);
      // The table stores blue first, so the 0xRRGGBB value is taken apart from its low byte
      // upwards.
      uint8_t quad[4] = {static_cast<uint8_t>(rgb), static_cast<uint8_t>(rgb >> 8),
                         static_cast<uint8_t>(rgb >> 16), 0};
      std::memcpy(block_.data() + 40 + 4 * i, quad, 4);
    }
    stride_ = (width * f.bits + 31) / 32 * 4;
    bits_.assign(static_cast<size_t>(stride_) * height, 0);
    // Expected colours are kept by image row from the top, whatever the orientation. Only the
    // encoded bits go through scanOf.
    shows_.assign(static_cast<size_t>(width) * height, 0);
  }

  BITMAPINFO *info() { return reinterpret_cast<BITMAPINFO *>(block_.data()); }
  const void *bits() const { return bits_.data(); }
  int stride() const { return stride_; }
  // The stored row of the image row y counted from the top.
  int scanOf(int y) const { return f_.topDown ? y : height_ - 1 - y; }
  uint32_t shows(int x, int y) const { return shows_[static_cast<size_t>(y) * width_ + x]; }

  // Sets pixel (x, y), counted from the top left, to raw value `seed`
  // (reduced to what the format holds).
  void set(int x, int y, uint32_t seed) {
    uint8_t *row = bits_.data() + static_cast<size_t>(scanOf(y)) * stride_;
    uint32_t &shown = shows_[static_cast<size_t>(y) * width_ + x];
    switch (f_.bits) {
      case 1:
      case 4:
      case 8: {
        uint32_t index = seed % (1u << f_.bits);
        // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 goes to byte 1 with shift
        // 0, the low half; at 1 bit, x = 0 has shift 7.
        int perByte = 8 / f_.bits, shift = (perByte - 1 - x % perByte) * f_.bits;
        // The index is ORed into a buffer that starts as zero, so a palette pixel can be set once.
        // Setting it again would mix the two indices.
        row[x / perByte] = static_cast<uint8_t>(row[x / perByte] | (index << shift));
        shown = table_[index];
        break;
      }
      case 24:
        row[3 * x] = static_cast<uint8_t>(seed);
        row[3 * x + 1] = static_cast<uint8_t>(seed >> 8);
        row[3 * x + 2] = static_cast<uint8_t>(seed >> 16);
        shown = seed & 0xFFFFFF;
        break;
      default: {
        // Without masks in the header, 16 bits mean 5-5-5 and 32 bits mean 8-8-8, so the expected
        // colour is worked out with those fields.
        const DWORD *masks = f_.compression == BI_BITFIELDS ? f_.masks
                             : f_.bits == 16                ? k555
                                                            : k888;
        uint32_t raw = f_.bits == 16 ? seed & 0xFFFF : seed;  // bits outside the masks are ignored
        shown = 0;
        // Red, green and blue are cut out, widened and placed at bits 16, 8 and 0. In 565 the raw
        // value 0x081F has red 1, green 0 and blue 31 and shows as 0x0800FF.
        for (int c = 0; c < 3; ++c)
          shown |= widened((raw & masks[c]) >> fieldShift(masks[c]), fieldWidth(masks[c]))
                   << (16 - 8 * c);
        // Copies the low 2 or 4 bytes of the value, which relies on a little-endian host to match
        // the DIB's byte order.
        std::memcpy(row + x * (f_.bits / 8), &raw, f_.bits / 8);
      }
    }
  }
  // Every pixel from a formula of its place.
  void fill() {
    // Visits each pixel once, as the palette formats need. The seed changes along both axes, so a
    // shifted, mirrored or flipped drawing does not match.
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        set(x, y, static_cast<uint32_t>(x * 0x1F3D5B + y * 0x9E3779 + 0x2468));
  }

 private:
  Format f_;
  int width_, height_, stride_;
  std::vector<uint8_t> block_;
  std::vector<uint8_t> bits_;
  std::vector<uint32_t> table_;
  std::vector<uint32_t> shows_;
};

// A Python that has PIL: the one on the path, else the system's own (a
// Python of the user's may lack the distribution's packages).
std::string pilPython() {
  // A candidate counts if importing PIL exits with status 0. Its output is discarded, so a missing
  // interpreter or module leaves no noise in the test log.
  for (const char *python : {"python3", "/usr/bin/python3"})
    if (std::system((std::string(python) + " -c 'import PIL' >/dev/null 2>&1").c_str()) == 0)
      return python;
  return "";
}

}  // namespace

// Checks StretchDIBits at its original size against the colours the image recorded, then uses that
// result as the reference for the other two calls.
TEST_F(DibTest, EveryFormatDrawsPixelForPixelThroughEachCall) {
  constexpr int W = 13, H = 6;  // odd widths pad every format's rows
  for (const Format &f : kFormats) {
    SCOPED_TRACE(f.name);
    Image image(f, W, H);
    image.fill();
    // The third canvas is two pixels larger each way. The image is drawn at (1, 1), which leaves a
    // frame that has to stay white.
    Canvas stretched(W, H), set(W, H), device(W + 2, H + 2);
    ASSERT_EQ(StretchDIBits(stretched.dc(), 0, 0, W, H, 0, 0, W, H, image.bits(), image.info(),
                            DIB_RGB_COLORS, SRCCOPY),
              H);
    // Mismatches are counted and reported once per format, instead of printing a failure for each
    // of the 78 pixels.
    int wrong = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) wrong += stretched.rgb(x, y) != image.shows(x, y);
    EXPECT_EQ(wrong, 0) << "pixels StretchDIBits drew wrong";

    ASSERT_EQ(SetDIBits(set.dc(), set.bitmap(), 0, H, image.bits(), image.info(), DIB_RGB_COLORS),
              H);
    RECT all{0, 0, W, H};
    EXPECT_TRUE(w16_SameArea(set.bitmap(), &all, stretched.bitmap(), 0, 0)) << "SetDIBits";

    ASSERT_EQ(SetDIBitsToDevice(device.dc(), 1, 1, W, H, 0, 0, 0, H, image.bits(), image.info(),
                                DIB_RGB_COLORS),
              H);
    // The rectangle belongs to the first bitmap and the last two numbers are the matching corner
    // in the second, so (0, 0) is compared with (1, 1).
    EXPECT_TRUE(w16_SameArea(stretched.bitmap(), &all, device.bitmap(), 1, 1))
        << "SetDIBitsToDevice";
    RECT frame{0, 0, W + 2, 1};
    EXPECT_EQ(w16_CountPixels(device.bitmap(), &frame, kWhite), static_cast<DWORD>(W + 2));
  }
}

// Recomputes each destination pixel's source by integer arithmetic and compares the whole canvas,
// so pixels drawn outside the target rectangle count as wrong too.
TEST_F(DibTest, StretchedAreasFollowTheNearestNeighbourModel) {
  constexpr int W = 11, H = 9;
  struct Case {
    int x, y, w, h, xs, ys, sw, sh;
  } cases[] = {
      {0, 0, 22, 18, 0, 0, 11, 9},  // doubled
      {2, 1, 7, 5, 0, 0, 11, 9},    // shrunk
      {0, 0, 15, 4, 3, 2, 5, 6},    // an inner area, wider and flatter
      {1, 3, 20, 13, 6, 4, 4, 3},   // the top right corner enlarged unevenly
      {0, 0, 9, 9, 8, 7, 6, 5},     // an area reaching past the image: those pixels are left alone
  };
  for (const char *name : {"8", "565-topdown", "555", "24-topdown", "32"}) {
    // The pointer stays null if no format has the name, and it is dereferenced right after the
    // loop, so the names listed must occur in kFormats.
    const Format *f = nullptr;
    for (const Format &each : kFormats)
      if (std::strcmp(each.name, name) == 0) f = &each;
    Image image(*f, W, H);
    image.fill();
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(name) + " to " + std::to_string(c.w) + "x" + std::to_string(c.h) +
                   " from " + std::to_string(c.xs) + "," + std::to_string(c.ys));
      Canvas canvas(24, 20);
      // The result is the number of source scans, whatever the destination height is, even where
      // the area reaches past the image.
      ASSERT_EQ(StretchDIBits(canvas.dc(), c.x, c.y, c.w, c.h, c.xs, c.ys, c.sw, c.sh, image.bits(),
                              image.info(), DIB_RGB_COLORS, SRCCOPY),
                c.sh);
      int wrong = 0;
      for (int j = 0; j < 20; ++j)
        for (int i = 0; i < 24; ++i) {
          uint32_t want = kWhite;
          int di = i - c.x, dj = j - c.y;
          if (di >= 0 && dj >= 0 && di < c.w && dj < c.h) {
            // The division rounds down. Shrinking 11 columns to 7, destination column 3 takes
            // source column 3 * 11 / 7 = 4.
            int sx = c.xs + di * c.sw / c.w;
            // The source area's y counts from the image's bottom, for top-down images too. With H
            // = 9, ys = 4 and sh = 3, the area starts at row 2 from the top.
            int sy = (H - c.ys - c.sh) + dj * c.sh / c.h;  // from the top
            // In the last case the area starts at row 9 - 7 - 5 = -3, so destination rows 0 to 5
            // have no source and stay white, as do the columns that map to 11 or beyond.
            if (sx < W && sy >= 0 && sy < H) want = image.shows(sx, sy);
          }
          wrong += canvas.rgb(static_cast<INT16>(i), static_cast<INT16>(j)) != want;
        }
      EXPECT_EQ(wrong, 0);
    }
  }
}

// Hands the image over in two portions of stored scans. Orientation decides which rows a portion
// covers, so both kinds are tried.
TEST_F(DibTest, BandsOfScansDrawOnlyTheRowsHandedOver) {
  constexpr int W = 6, H = 5;
  for (const char *name : {"565", "565-topdown"}) {
    SCOPED_TRACE(name);
    const Format *f = nullptr;
    for (const Format &each : kFormats)
      if (std::strcmp(each.name, name) == 0) f = &each;
    Image image(*f, W, H);
    image.fill();
    Canvas whole(W, H), banded(W, H);
    // Draws the full image in one call as the reference for the banded drawings.
    SetDIBitsToDevice(whole.dc(), 0, 0, W, H, 0, 0, 0, H, image.bits(), image.info(),
                      DIB_RGB_COLORS);
    // The first two stored scans alone: their rows are drawn, the rest stay white.
    EXPECT_EQ(SetDIBitsToDevice(banded.dc(), 0, 0, W, H, 0, 0, 0, 2, image.bits(), image.info(),
                                DIB_RGB_COLORS),
              2);
    for (int y = 0; y < H; ++y) {
      // For the top-down image stored scans 0 and 1 are rows 0 and 1; for the bottom-up one they
      // are rows 4 and 3.
      bool handed = image.scanOf(y) < 2;
      RECT row{0, static_cast<INT16>(y), W, static_cast<INT16>(y + 1)};
      // The comparison must also fail for rows not handed over: they are still white in `banded`,
      // while the image's rows are not.
      EXPECT_EQ(w16_SameArea(banded.bitmap(), &row, whole.bitmap(), 0, static_cast<INT16>(y)),
                handed)
          << "row " << y;
    }
    // The other scans, cut to the image's end, complete it.
    const auto *rest = static_cast<const uint8_t *>(image.bits()) + 2 * image.stride();
    // `rest` points at scan 2, since the bits passed begin with the start scan. Ten scans are
    // announced, but only 5 - 2 = 3 remain, so 3 is the result.
    EXPECT_EQ(
        SetDIBitsToDevice(banded.dc(), 0, 0, W, H, 0, 0, 2, 10, rest, image.info(), DIB_RGB_COLORS),
        3);
    RECT all{0, 0, W, H};
    EXPECT_TRUE(w16_SameArea(banded.bitmap(), &all, whole.bitmap(), 0, 0));
    // SetDIBits takes scans the same way.
    Canvas set(W, H);
    // The canvas is new here, so rows of scans 0 and 1 must still be white and differ from the
    // reference.
    EXPECT_EQ(SetDIBits(set.dc(), set.bitmap(), 2, 3, rest, image.info(), DIB_RGB_COLORS), 3);
    for (int y = 0; y < H; ++y) {
      RECT row{0, static_cast<INT16>(y), W, static_cast<INT16>(y + 1)};
      EXPECT_EQ(w16_SameArea(set.bitmap(), &row, whole.bitmap(), 0, static_cast<INT16>(y)),
                image.scanOf(y) >= 2)
          << "SetDIBits row " << y;
    }
    // A start scan equal to the height is one past the last, so nothing is left to draw.
    EXPECT_EQ(SetDIBitsToDevice(banded.dc(), 0, 0, W, H, 0, 0, H, 1, image.bits(), image.info(),
                                DIB_RGB_COLORS),
              0);
  }
}

TEST_F(DibTest, DirectColoursShowAsTheNearestDeviceColoursAtEveryDisplayDepth) {
  // A 16-bit and a 32-bit image of the same colours draw as a 24-bit one
  // does onto bitmaps of the display's format, and onto monochrome ones.
  constexpr int W = 8, H = 4;
  // The three images are bottom-up: 24-bit, 565 with masks, and 32-bit.
  Image wide(kFormats[9], W, H), fields(kFormats[7], W, H), quad(kFormats[11], W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      // The factors keep each field in range for 8 x 4 pixels: red reaches 29 of 31, green 52 of
      // 63, and blue runs from 31 down to 3. No field spills into its neighbour.
      uint32_t raw565 = static_cast<uint32_t>((x * 4 + 1) << 11 | (y * 15 + x) << 5 | (31 - x * 4));
      fields.set(x, y, raw565);
      // The colour the 565 pixel shows, already widened to 8 bits per channel, is what the other
      // two images get. Differences in the drawings thus come from the conversion and not from the
      // input.
      uint32_t rgb = fields.shows(x, y);
      wide.set(x, y, rgb);
      quad.set(x, y, rgb);
    }
  struct {
    BYTE display, bitmap;
  } cases[] = {{8, 8}, {4, 4}, {24, 1}};
  for (const auto &depth : cases) {
    SCOPED_TRACE(static_cast<int>(depth.bitmap));
    // The display's depth is set before the canvases are made, so the contexts and bitmaps belong
    // to the depth under test.
    setDisplay(depth.display);
    Canvas a(W, H, depth.bitmap), b(W, H, depth.bitmap), c(W, H, depth.bitmap);
    StretchDIBits(a.dc(), 0, 0, W, H, 0, 0, W, H, wide.bits(), wide.info(), DIB_RGB_COLORS,
                  SRCCOPY);
    StretchDIBits(b.dc(), 0, 0, W, H, 0, 0, W, H, fields.bits(), fields.info(), DIB_RGB_COLORS,
                  SRCCOPY);
    SetDIBits(c.dc(), c.bitmap(), 0, H, quad.bits(), quad.info(), DIB_RGB_COLORS);
    RECT all{0, 0, W, H};
    EXPECT_TRUE(w16_SameArea(a.bitmap(), &all, b.bitmap(), 0, 0));
    EXPECT_TRUE(w16_SameArea(a.bitmap(), &all, c.bitmap(), 0, 0));
    // And each pixel is the colour GetNearestColor gives for it.
    for (int x = 0; x < W; ++x) {
      uint32_t rgb = fields.shows(x, 1);
      // Tests one row against GetNearestColor as an independent check; the three drawings could
      // otherwise agree with each other and all be wrong. The COLORREF has red lowest and is
      // turned round for the comparison.
      COLORREF nearest = GetNearestColor(a.dc(), RGB(rgb >> 16, rgb >> 8, rgb));
      EXPECT_EQ(a.rgb(static_cast<INT16>(x), 1),
                (GetRValue(nearest) << 16u) | (GetGValue(nearest) << 8u) | GetBValue(nearest))
          << "pixel " << x;
    }
  }
}

// With DIB_PAL_COLORS the DIB's table holds 16-bit indices into the context's palette instead of
// colours. The table runs backwards, so confusing a pixel's value with a palette index gives the
// wrong colour.
TEST_F(DibTest, PaletteIndicesNameEntriesOfTheSelectedPalette) {
  struct {
    BYTE r, g, b;
  } colours[4] = {{200, 10, 10}, {10, 200, 10}, {10, 10, 200}, {123, 45, 67}};
  // LOGPALETTE declares a single entry, so the block is sized by hand: 4 bytes of version and
  // count, then 4 entries of 4 bytes.
  std::vector<uint8_t> logBlock(4 + 4 * 4);
  auto *log = reinterpret_cast<LOGPALETTE *>(logBlock.data());
  log->palVersion = 0x300;
  log->palNumEntries = 4;
  for (int i = 0; i < 4; ++i) {
    PALETTEENTRY e{colours[i].r, colours[i].g, colours[i].b, 0};
    std::memcpy(logBlock.data() + 4 + 4 * i, &e, 4);
  }
  // A 4-bit DIB whose table holds the indices 3, 2, 1, 0 and is 4 entries long.
  std::vector<uint8_t> block(40 + 4 * 2);
  auto &h = *reinterpret_cast<BITMAPINFOHEADER *>(block.data());
  // The height of -1 is one top-down row. The colour count of 4 matters, because 0 would mean 16
  // indices at 4 bits, more than the 8 bytes after the header.
  h = {40, 4, -1, 1, 4, BI_RGB, 0, 0, 0, 4, 4};
  const WORD indices[4] = {3, 2, 1, 0};
  std::memcpy(block.data() + 40, indices, sizeof indices);
  const uint8_t bits[4] = {0x01, 0x23, 0, 0};  // pixels 0, 1, 2, 3
  auto *info = reinterpret_cast<BITMAPINFO *>(block.data());
  for (BYTE depth : {24, 8}) {
    SCOPED_TRACE(static_cast<int>(depth));
    setDisplay(depth);
    HPALETTE palette = CreatePalette(log);
    Canvas canvas(4, 1, depth);
    // The palette has to be in the context before the DIB is drawn, since the indices refer to
    // whatever is selected there. Realizing it gives its colours device slots at the 8-bit depth.
    HPALETTE old = SelectPalette(canvas.dc(), palette, FALSE);
    RealizePalette(canvas.dc());
    ASSERT_EQ(
        StretchDIBits(canvas.dc(), 0, 0, 4, 1, 0, 0, 4, 1, bits, info, DIB_PAL_COLORS, SRCCOPY), 1);
    for (int x = 0; x < 4; ++x) {
      // Pixel x has value x, table entry x holds 3 - x, and that is the palette entry shown. Pixel
      // 0 is therefore (123, 45, 67).
      int entry = 3 - x;
      EXPECT_EQ(
          canvas.rgb(static_cast<INT16>(x), 0),
          static_cast<DWORD>(colours[entry].r << 16 | colours[entry].g << 8 | colours[entry].b))
          << "pixel " << x;
    }
    SelectPalette(canvas.dc(), old, FALSE);
    DeleteObject(palette);
  }
  // Indices make no sense without a table.
  Image direct(kFormats[7], 2, 2);
  Canvas canvas(2, 2);
  // A 565 image carries its colours in the pixels, so there is no table to hold indices and the
  // call must return 0.
  EXPECT_EQ(StretchDIBits(canvas.dc(), 0, 0, 2, 2, 0, 0, 2, 2, direct.bits(), direct.info(),
                          DIB_PAL_COLORS, SRCCOPY),
            0);
}

// Gives each malformed header to the three drawing calls. All of them must return 0 and leave the
// canvas untouched.
TEST_F(DibTest, HeadersTheStandInCannotReadAreRefused) {
  // Most rows break one rule. 0xF800 and 0x0FE0 share bit 11, 0x07A0 has a gap at bit 6, 0x1FF0000
  // is nine bits wide, and 0x1F0000 lies above a 16-bit pixel.
  struct Case {
    const char *what;
    WORD bits;
    DWORD compression;
    DWORD masks[3];
    LONG height;
    UINT usage;
  } cases[] = {
      {"two bits", 2, BI_RGB, {}, 2, DIB_RGB_COLORS},
      {"run-length", 8, 1, {}, 2, DIB_RGB_COLORS},
      {"masks at 8 bits", 8, BI_BITFIELDS, {0xE0, 0x1C, 0x03}, 2, DIB_RGB_COLORS},
      {"masks at 24 bits", 24, BI_BITFIELDS, {0xFF0000, 0xFF00, 0xFF}, 2, DIB_RGB_COLORS},
      {"overlapping masks", 16, BI_BITFIELDS, {0xF800, 0x0FE0, 0x001F}, 2, DIB_RGB_COLORS},
      {"a broken mask", 16, BI_BITFIELDS, {0xF800, 0x07A0, 0x001F}, 2, DIB_RGB_COLORS},
      {"a 9-bit field", 32, BI_BITFIELDS, {0x1FF0000, 0xFF00, 0xFF}, 2, DIB_RGB_COLORS},
      {"a mask past 16 bits", 16, BI_BITFIELDS, {0x1F0000, 0x07E0, 0x001F}, 2, DIB_RGB_COLORS},
      {"an empty mask", 16, BI_BITFIELDS, {0, 0x07E0, 0x001F}, 2, DIB_RGB_COLORS},
      {"no rows", 16, BI_RGB, {}, 0, DIB_RGB_COLORS},
      {"too many rows upwards", 16, BI_RGB, {}, -40000, DIB_RGB_COLORS},
      {"indices at 24 bits", 24, BI_RGB, {}, 2, DIB_PAL_COLORS},
      {"an unknown usage", 8, BI_RGB, {}, 2, 2},
  };
  std::vector<uint8_t> pixels(64, 0);
  Canvas canvas(4, 4);
  for (const Case &c : cases) {
    // Leaves room for 256 table entries after the header, so a call that did accept an 8-bit case
    // would still read inside the block.
    std::vector<uint8_t> block(40 + 1024, 0);
    auto &h = *reinterpret_cast<BITMAPINFOHEADER *>(block.data());
    h = {40, 2, c.height, 1, c.bits, c.compression, 0, 0, 0, 0, 0};
    // The masks lie where the colour table would start. For cases without masks this writes zeros
    // over zeros.
    std::memcpy(block.data() + 40, c.masks, 12);
    auto *info = reinterpret_cast<BITMAPINFO *>(block.data());
    EXPECT_EQ(
        StretchDIBits(canvas.dc(), 0, 0, 2, 2, 0, 0, 2, 2, pixels.data(), info, c.usage, SRCCOPY),
        0)
        << c.what;
    EXPECT_EQ(SetDIBits(canvas.dc(), canvas.bitmap(), 0, 2, pixels.data(), info, c.usage), 0)
        << c.what;
    EXPECT_EQ(SetDIBitsToDevice(canvas.dc(), 0, 0, 2, 2, 0, 0, 0, 2, pixels.data(), info, c.usage),
              0)
        << c.what;
  }
  RECT all{0, 0, 4, 4};
  // The source pixels are all zero, so something drawn by mistake would most likely be dark.
  // Sixteen white pixels show that no refused call painted first.
  EXPECT_EQ(w16_CountPixels(canvas.bitmap(), &all, kWhite), 16u);
  // GetDIBits writes no direct-colour or top-down DIB.
  for (const Format &f : {kFormats[7], kFormats[3]}) {
    // One is a bottom-up 565 image and the other a top-down 8-bit one, so each of the two reasons
    // for refusal is tested alone.
    Image image(f, 4, 4);
    std::vector<uint8_t> out(64);
    EXPECT_EQ(
        GetDIBits(canvas.dc(), canvas.bitmap(), 0, 4, out.data(), image.info(), DIB_RGB_COLORS), 0)
        << f.name;
  }
}

TEST_F(DibTest, TheDriverAnswersWhichEscapesAndDibFormatsItTakes) {
  HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  auto asks = [&](INT16 escape) {
    // QUERYESCSUPPORT takes the number of the escape in question as its input data and answers
    // through the return value.
    return Escape(screen, QUERYESCSUPPORT, sizeof escape, &escape, nullptr);
  };
  auto dibFlags = [&](BITMAPINFO *info, DWORD *flags) {
    *flags = 0xDEAD;
    // The flags are preset to a marker value, so a call that succeeds without storing an answer is
    // noticed.
    return Escape(screen, QUERYDIBSUPPORT, sizeof(BITMAPINFOHEADER), info, flags);
  };
  EXPECT_EQ(asks(QUERYESCSUPPORT), 1);
  EXPECT_EQ(asks(QUERYDIBSUPPORT), 1);
  EXPECT_EQ(asks(9999), 0);
  EXPECT_EQ(Escape(screen, 9999, 0, nullptr, nullptr), 0);
  // Without a device context there is no driver to ask, so even the query that is otherwise
  // supported returns 0.
  EXPECT_EQ(Escape(0, QUERYESCSUPPORT, 2, nullptr, nullptr), 0);

  Image eight(kFormats[2], 4, 4), bottom565(kFormats[7], 4, 4), top565(kFormats[8], 4, 4),
      top555(kFormats[5], 4, 4);
  DWORD flags;
  constexpr DWORD kDrawn = QDI_SETDIBITS | QDI_DIBTOSCREEN | QDI_STRETCHDIB;
  ASSERT_EQ(dibFlags(eight.info(), &flags), 1);
  EXPECT_EQ(flags, kDrawn | QDI_GETDIBITS);
  ASSERT_EQ(dibFlags(top565.info(), &flags), 1);
  EXPECT_EQ(flags, kDrawn);
  // A setting changes the answer for its format alone.
  ASSERT_TRUE(w16_SetDibSupport(top565.info(), QDI_SETDIBITS));
  dibFlags(top565.info(), &flags);
  EXPECT_EQ(flags, static_cast<DWORD>(QDI_SETDIBITS));
  dibFlags(bottom565.info(), &flags);
  EXPECT_EQ(flags, kDrawn);
  dibFlags(top555.info(), &flags);
  EXPECT_EQ(flags, kDrawn);
  // A header the stand-in cannot read answers no flags; missing buffers fail.
  std::vector<uint8_t> bad(52, 0);
  reinterpret_cast<BITMAPINFOHEADER *>(bad.data())->biSize = 40;
  reinterpret_cast<BITMAPINFOHEADER *>(bad.data())->biBitCount = 3;
  // The return value says that the question was answered; the flags hold the answer. An unreadable
  // format thus gives 1 with flags 0, whereas a missing output buffer gives 0.
  ASSERT_EQ(dibFlags(reinterpret_cast<BITMAPINFO *>(bad.data()), &flags), 1);
  EXPECT_EQ(flags, 0u);
  EXPECT_EQ(Escape(screen, QUERYDIBSUPPORT, 40, eight.info(), nullptr), 0);
  // Withdrawn, the escape fails and says so.
  w16_SetEscapeOffered(QUERYDIBSUPPORT, FALSE);
  EXPECT_EQ(asks(QUERYDIBSUPPORT), 0);
  EXPECT_EQ(dibFlags(eight.info(), &flags), 0);
  // Resetting brings back the withdrawn escape and also drops the flags set earlier for the
  // top-down 565, as the two checks that follow confirm.
  w16_ResetDibDriver();
  EXPECT_EQ(asks(QUERYDIBSUPPORT), 1);
  dibFlags(top565.info(), &flags);
  EXPECT_EQ(flags, kDrawn);
  DeleteDC(screen);
}

// Attaches a cost to one DIB format and reads it off timeGetTime. The exact comparisons work
// because the driven clock does not move by itself between the calls.
TEST_F(DibTest, ChargedFormatsMoveTheDrivenClockAtEveryCallThatDraws) {
  w16_DriveClock(0, 1000, FALSE);
  Image charged(kFormats[8], 4, 4), uncharged(kFormats[7], 4, 4);
  // The charge applies to the top-down 565 alone. The other image has the same masks but is
  // bottom-up, and drawing it must leave the clock where it was.
  ASSERT_TRUE(w16_SetDibCharge(charged.info(), 7));
  Canvas canvas(4, 4);
  DWORD start = timeGetTime();
  StretchDIBits(canvas.dc(), 0, 0, 4, 4, 0, 0, 4, 4, uncharged.bits(), uncharged.info(),
                DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(timeGetTime(), start);
  StretchDIBits(canvas.dc(), 0, 0, 4, 4, 0, 0, 4, 4, charged.bits(), charged.info(), DIB_RGB_COLORS,
                SRCCOPY);
  EXPECT_EQ(timeGetTime(), start + 7);
  SetDIBitsToDevice(canvas.dc(), 0, 0, 4, 4, 0, 0, 0, 4, charged.bits(), charged.info(),
                    DIB_RGB_COLORS);
  // The second charged call, through another function, adds 7 again: 7 + 7 = 14.
  EXPECT_EQ(timeGetTime(), start + 14);
  // A call that draws nothing costs nothing.
  StretchDIBits(canvas.dc(), 0, 0, 0, 4, 0, 0, 4, 4, charged.bits(), charged.info(), DIB_RGB_COLORS,
                SRCCOPY);
  // The destination was 0 pixels wide, so the charge depends on something being drawn and not
  // merely on the call.
  EXPECT_EQ(timeGetTime(), start + 14);
  w16_ResetDibDriver();
  StretchDIBits(canvas.dc(), 0, 0, 4, 4, 0, 0, 4, 4, charged.bits(), charged.info(), DIB_RGB_COLORS,
                SRCCOPY);
  // After the reset the same image draws without a charge, so the total stays at 14.
  EXPECT_EQ(timeGetTime(), start + 14);
}

// Doubles a 5 x 3 image on a 10 x 6 canvas, saves it and has a separate PNG reader print the
// pixels. An error shared by the saving code and this test's own pixel reading would go unnoticed
// otherwise.
TEST_F(DibTest, AScreenDrawnFromA565DibSavesAsAPngPilReadsBack) {
  std::string python = pilPython();
  CVTEST_NEEDS(!python.empty(), "python3 with PIL");
  Image image(kFormats[8], 5, 3);
  image.fill();
  Canvas canvas(10, 6);
  StretchDIBits(canvas.dc(), 0, 0, 10, 6, 0, 0, 5, 3, image.bits(), image.info(), DIB_RGB_COLORS,
                SRCCOPY);
  std::string path = ::testing::TempDir() + "dib565.png";
  ASSERT_TRUE(w16_SavePNG(canvas.bitmap(), nullptr, path.c_str()));
  // The script prints the size on one line, then all pixels as six hexadecimal digits, row by row
  // from the top, with single spaces between. The expected text below is built in the same form.
  std::string read =
      cvtest_RunCommand(python + " -c \"from PIL import Image; im = Image.open('" + path +
                        "').convert('RGB'); print(im.size[0], im.size[1]); "
                        "print(' '.join('%02x%02x%02x' % im.getpixel((x, y)) for y in range(6) "
                        "for x in range(10)))\"")
          .output;
  std::string want = "10 6\n";
  char hex[8];
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 10; ++x) {
      // Each image pixel covers 2 x 2 canvas pixels, so halving the coordinates finds it: canvas
      // (9, 5) shows image pixel (4, 2). Six digits and the terminator fit the 8-byte buffer.
      std::snprintf(hex, sizeof hex, "%06x", image.shows(x / 2, y / 2));
      want += std::string(y + x > 0 ? " " : "") + hex;
    }
  EXPECT_EQ(read, want + "\n");
  std::remove(path.c_str());
}
