// Span reading and writing in every surface format, and the dithering.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "vppixel.h"

namespace vp {
namespace {

// Writes short spans of colours into a one-row surface and checks the raw bytes, the colours read
// back, or both. A Row owns the buffer and the PixelRow that points into it; its constructor sets
// the depth and the store mode, and a palette has to be attached before a palette depth is stored
// to or read. StoreSpan then takes the colours and ReadSpan returns them, while pixelRow picks the
// row of the dither matrix even though the buffer holds only one row. Colours are given here in
// red, green, blue order, though WideColor keeps blue first.
WideColor C(int red, int green, int blue, int alpha = 255) {
  return {static_cast<uint16_t>(blue), static_cast<uint16_t>(green), static_cast<uint16_t>(red),
          static_cast<uint16_t>(alpha)};
}

// One row of a surface of the depth code over a plain buffer, with a
// palette of the list's colours when it has any.
struct Row {
  std::vector<uint8_t> bytes;
  ColorList list{};
  // Unset until a palette is attached; row.inverseMap then points here.
  uint8_t map[kInverseMapCells];
  // Points into bytes, list and map of this same object, so a Row must stay where it was built: a
  // copy would still point at the first one's members.
  PixelRow row{};

  Row(uint16_t code, int width, uint16_t mode, int xOffset = 0)
      : bytes((width + xOffset) * 4 + 8, 0) {
    // The buffer allows four bytes a pixel, enough for the widest depth, offset columns included,
    // plus eight to spare.
    row.depthCode = code;
    row.bits = row.row = bytes.data();
    row.rowBytes = static_cast<int32_t>(bytes.size());
    row.width = static_cast<uint16_t>(width);
    row.height = 1;
    row.xOffset = xOffset;
    // Set last, when depth and width are in place; the destructor's PixelRowRelease is its
    // counterpart.
    PixelRowSetMode(mode, row);
  }
  ~Row() { PixelRowRelease(row); }
  // Replaces the whole palette with greys, entry n being the nth argument. The map is built after
  // the list is filled because it is derived from it.
  void Palette(std::initializer_list<int> greys) {
    list.count = 0;
    for (int g : greys) {
      std::memset(list.colors[list.count], g, 3);
      list.colors[list.count++][3] = 0;
    }
    InverseMapBuild(list, map);
    row.colorTable = list.colors;
    row.inverseMap = map;
  }
  void Cube() {
    ColorCube(list);
    InverseMapBuild(list, map);
    row.colorTable = list.colors;
    row.inverseMap = map;
  }
  // The result is indexed from the span's start: element 0 is column x0.
  std::vector<WideColor> Read(int x0, int x1) {
    std::vector<WideColor> out(x1 - x0);
    ReadSpan(row, x0, x1, out.data());
    return out;
  }
};

TEST(PixelFormats, ChannelConversions) {
  EXPECT_EQ(Pack555(255, 255, 255), 0x7FFF);
  // The low bits are dropped: 0x18, 0x28 and 0x38 shifted right by three are 3, 5 and 7.
  EXPECT_EQ(Pack555(0x18, 0x28, 0x38), (3 << 10) | (5 << 5) | 7);
  EXPECT_EQ(Pack565(255, 255, 255), 0xFFFF);
  EXPECT_EQ(Pack565(0x18, 0x2C, 0x38), (3 << 11) | (11 << 5) | 7);
  EXPECT_EQ(Pack32(C(1, 2, 3, 4)), 0x04010203u);
  EXPECT_EQ(Unpack555(0x7FFF), C(255, 255, 255));
  // Unpacking fills the lost low bits with ones, so a channel of 1 becomes 1 * 8 + 7 = 15, while 0
  // stays 0 to keep black black.
  EXPECT_EQ(Unpack555(0x0421), C(15, 15, 15));
  EXPECT_EQ(Unpack555(0), C(0, 0, 0));
  EXPECT_EQ(Unpack565(0xFFFF), C(255, 255, 255));
  EXPECT_EQ(Unpack565(1 << 5), C(0, 7, 0));  // a green of 1 is 7
  EXPECT_EQ(Unpack565(0x0821), C(15, 7, 15));
  EXPECT_EQ(Unpack32(0x80112233), C(0x11, 0x22, 0x33, 0x80));
  EXPECT_EQ(Expand555To32(0x7FFF), 0xFFFFFFFFu);
  EXPECT_EQ(Expand555To32(0x0421), 0xFF0F0F0Fu);
  // Red 1 gives 0x0F, green 0 stays 0 and blue 2 gives 2 * 8 + 7 = 0x17; the alpha is filled in as
  // opaque.
  EXPECT_EQ(Expand555To32((1 << 10) | 2), 0xFF0F0017u);
  EXPECT_EQ(kExpand5[0], 0);
  for (int i = 1; i < 32; ++i) EXPECT_EQ(kExpand5[i], (i << 3) | 7) << i;
  EXPECT_EQ(ClampByte(-3), 0);
  EXPECT_EQ(ClampByte(300), 255);
  EXPECT_EQ(ClampByte(77), 77);
}

TEST(PixelFormats, DitherMatricesHoldTheirRows) {
  const char *rows8[] = {"0 8 0 8 1 9 15 7",   "10 6 2 14 11 7 3 13", "4 14 10 2 5 15 11 1",
                         "12 4 12 6 13 3 5 9", "1 9 15 7 2 10 0 6",   "11 7 3 13 12 8 4 12",
                         "5 15 9 1 6 14 10 0", "13 3 11 5 14 2 4 8"};
  const char *offsets[] = {"7 0 0 7 0 7 7 0", "0 7 0 7 0 7 0 7", "0 7 7 0 7 0 7 7",
                           "0 7 7 0 7 0 7 7", "7 0 7 0 0 7 0 7", "0 7 0 7 7 0 7 0",
                           "7 7 0 7 0 7 0 0", "0 7 7 0 7 0 7 7"};
  const char *rows4[] = {"7 0 5 1", "2 6 4 3", "4 3 7 2", "0 6 1 5"};
  // Joins n matrix values with single spaces, so that a wrong row shows whole in the failure
  // message.
  auto text = [](const uint8_t *m, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? " " : "") + std::to_string(m[i]);
    return s;
  };
  for (int r = 0; r < 8; ++r) {
    EXPECT_EQ(text(&kOrderedMatrix8[r * 8], 8), rows8[r]);
    EXPECT_EQ(text(&kOffsetMatrix8[r * 8], 8), offsets[r]);
  }
  for (int r = 0; r < 4; ++r) EXPECT_EQ(text(&kOrderedMatrix4[r * 4], 4), rows4[r]);
}

// What each format gives back of what was written, without dithering.
TEST(PixelFormats, EveryFormatReadsBackWhatItWrote) {
  const std::vector<WideColor> colors = {C(0, 0, 0), C(255, 255, 255), C(0x18, 0x2C, 0x38, 0x40),
                                         C(200, 100, 50, 255), C(0, 255, 0)};
  struct Case {
    uint16_t code;
    bool palette;
    std::vector<WideColor> expect;
  } cases[] = {
      {kDepth1, true, {}},
      {kDepth2, true, {}},
      {kDepth4, true, {}},
      {kDepth8, true, {}},
      {kDepth555,
       false,
       {C(0, 0, 0), C(255, 255, 255), C(0x1F, 0x2F, 0x3F), C(207, 103, 55), C(0, 255, 0)}},
      {kDepth565,
       false,
       {C(0, 0, 0), C(255, 255, 255), C(0x1F, 0x2F, 0x3F), C(207, 103, 55), C(0, 255, 0)}},
      {kDepth24,
       false,
       {C(0, 0, 0), C(255, 255, 255), C(0x18, 0x2C, 0x38), C(200, 100, 50), C(0, 255, 0)}},
      {kDepth32, false, colors},
      {kDepth32NoBlit, false, colors},
  };
  for (const Case &c : cases) {
    // With one bit a pixel, columns 5 to 9 straddle two bytes at offset 0 and lie within the
    // second byte at offset 3.
    for (int offset : {0, 3}) {
      Row row(c.code, 16, kStoreNearest, offset);
      std::vector<WideColor> expect = c.expect;
      if (c.palette) {
        // The nearest of black and white, read with the table's fourth byte.
        row.Palette({0, 255});
        // Only white comes back white. C(200, 100, 50) falls in cell 0xC63, where both distances
        // are capped and both radii are 12, so black, being first, keeps it; pure green ties in
        // the same way at 15.
        expect = {C(0, 0, 0, 0), C(255, 255, 255, 0), C(0, 0, 0, 0), C(0, 0, 0, 0), C(0, 0, 0, 0)};
      }
      StoreSpan(row.row, 5, 10, colors.data());
      EXPECT_EQ(row.Read(5, 10), expect) << "code " << c.code << " offset " << offset;
      // Pixels beside the span are untouched.
      std::vector<WideColor> before = row.Read(0, 5), after = row.Read(10, 16);
      // The buffer starts zeroed and column 0 lies outside the span, so it shows what an unwritten
      // pixel reads as in this format.
      for (const WideColor &w : before) EXPECT_EQ(w, row.Read(0, 1)[0]) << c.code;
      for (const WideColor &w : after) EXPECT_EQ(w, row.Read(0, 1)[0]) << c.code;
    }
  }
}

// Sub-byte pixels fill each byte from its high bits, the first at the bit
// of its column (plus the offset), and replace only their own bits.
TEST(PixelFormats, SubBytePixelsReplaceOnlyTheirBits) {
  struct Case {
    uint16_t code;
    int x0, x1, offset;
    std::vector<uint8_t> expect;  // from 0xA5 bytes, storing index 0
  } cases[] = {
      {kDepth1, 3, 8, 0, {0xA0, 0xA5}},  // bits 4..0 of the first byte only
      {kDepth1, 3, 10, 0, {0xA0, 0x25}}, {kDepth1, 0, 3, 2, {0x85, 0xA5}},
      {kDepth2, 1, 3, 0, {0x81, 0xA5}},  {kDepth2, 3, 6, 0, {0xA4, 0x05}},
      {kDepth4, 1, 2, 0, {0xA0, 0xA5}},  {kDepth4, 0, 3, 1, {0xA0, 0x00, 0xA5}},
  };
  // 0xA5 is 10100101 in bits. One-bit columns 0 to 2 at offset 2 clear bits 5, 4 and 3, leaving
  // 10000101, or 0x85; two-bit columns 1 and 2 clear the middle four bits, leaving 0x81.
  for (const Case &c : cases) {
    Row row(c.code, 16, kStoreNearest, c.offset);
    row.Palette({0, 255});
    std::memset(row.bytes.data(), 0xA5, row.bytes.size());
    std::vector<WideColor> black(c.x1 - c.x0, C(0, 0, 0));
    StoreSpan(row.row, c.x0, c.x1, black.data());
    std::vector<uint8_t> got(row.bytes.begin(), row.bytes.begin() + c.expect.size());
    EXPECT_EQ(got, c.expect) << "code " << c.code << " [" << c.x0 << ", " << c.x1 << ")";
  }
}

TEST(PixelFormats, SixteenBitDitherClampsAndSpreads) {
  for (uint16_t code : {kDepth555, kDepth565}) {
    for (uint16_t y = 0; y < 4; ++y) {
      Row row(code, 8, kStoreOrdered);
      row.row.pixelRow = y;
      std::vector<WideColor> white(8, C(255, 255, 255));
      // The matrix value is added before the low bits are dropped, so without a clamp 255 + 7
      // would run past the channel's range.
      StoreSpan(row.row, 0, 8, white.data());
      for (int x = 0; x < 8; ++x) {
        uint16_t v = static_cast<uint16_t>(row.bytes[2 * x] | row.bytes[2 * x + 1] << 8);
        EXPECT_EQ(v, code == kDepth555 ? 0x7FFF : 0xFFFF) << code << " " << x << "," << y;
      }
    }
  }
  // A channel of 4 becomes 1 where the matrix adds 4 or more, 0 elsewhere.
  Row row(kDepth555, 4, kStoreOrdered);
  row.row.pixelRow = 1;  // matrix row 2 6 4 3
  std::vector<WideColor> dark(4, C(4, 4, 4));
  // The sums are 6, 10, 8 and 7; dropping three bits gives 0, 1, 1 and 0.
  StoreSpan(row.row, 0, 4, dark.data());
  const uint16_t one = (1 << 10) | (1 << 5) | 1;
  EXPECT_EQ(row.Read(0, 4),
            (std::vector<WideColor>{Unpack555(0), Unpack555(one), Unpack555(one), Unpack555(0)}));
  // Green of 5-6-5 adds half the matrix value: 2 + 6/2 = 5 gives 1.
  Row g(kDepth565, 2, kStoreOrdered);
  g.row.pixelRow = 1;
  std::vector<WideColor> green(2, C(0, 2, 0));
  StoreSpan(g.row, 0, 2, green.data());
  // The first column adds only half of 2: 2 + 1 = 3 stays below 4, the first value that packs to a
  // green of 1.
  EXPECT_EQ(g.bytes[0] | g.bytes[1] << 8, 0);
  EXPECT_EQ(g.bytes[2] | g.bytes[3] << 8, 1 << 5);
}

TEST(PixelFormats, OrderedDitherOfPaletteSurfacesMixesTheNearestGreys) {
  Row row(kDepth8, 8, kStoreOrdered);
  // Entry n is grey 16 * n, so a grey's top four bits are also its palette index, which lets the
  // loop work out the expected byte directly.
  row.Palette({0, 16, 32, 48, 64, 80, 96, 112, 128, 144, 160, 176, 192, 208, 224, 240});
  std::vector<WideColor> grey(8, C(40, 40, 40));
  std::vector<int> counts(16, 0);
  for (uint16_t y = 0; y < 8; ++y) {
    row.row.pixelRow = y;
    StoreSpan(row.row, 0, 8, grey.data());
    for (int x = 0; x < 8; ++x) {
      // (40 + d) >> 4 is 2 for d < 8 and 3 above.
      int d = kOrderedMatrix8[y * 8 + x];
      EXPECT_EQ(row.bytes[x], d < 8 ? 2 : 3) << x << "," << y;
      ++counts[row.bytes[x]];
    }
  }
  EXPECT_EQ(counts[2] + counts[3], 64);
  // Nearest colour without dithering.
  Row plain(kDepth8, 2, kStoreNearest);
  plain.Palette({0, 16, 32, 48});
  StoreSpan(plain.row, 0, 2, grey.data());
  // Grey 40 has top bits 2 in each channel, so the entry must come from cell 0x222.
  EXPECT_EQ(plain.bytes[0], plain.map[(40 >> 4) << 8 | (40 & 0xF0) | 40 >> 4]);
}

// Half of a pixel's error goes right and half to the row below, so a
// grey's mix comes back to it over a block of rows.
TEST(PixelFormats, ErrorDiffusionAveragesToTheInputGrey) {
  struct Case {
    std::initializer_list<int> palette;
    int grey;
  } cases[] = {{{0, 255}, 64},           {{0, 255}, 100},          {{0, 255}, 200},
               {{0, 96, 160, 255}, 128}, {{0, 96, 160, 255}, 200}, {{0, 96, 160, 255}, 64}};
  for (const Case &c : cases) {
    const int width = 400, rows = 16;
    Row row(kDepth8, width, kStoreDiffused);
    row.Palette(c.palette);
    std::vector<WideColor> span(width, C(c.grey, c.grey, c.grey));
    double total = 0;
    // Four counters are enough, as no palette above has more than four greys.
    std::vector<int> used(4, 0);
    for (uint16_t y = 0; y < rows; ++y) {
      // Selected for each row in turn, since the error one row leaves is meant for the next.
      ASSERT_TRUE(PixelRowSelect(y, row.row));
      // The buffer holds a single row, so each row is written over the last, after that one has
      // been tallied.
      row.row.row = row.bytes.data();
      StoreSpan(row.row, 0, width, span.data());
      for (int x = 0; x < width; ++x) {
        // Blue stands for the grey, the three channels being equal.
        total += row.list.colors[row.bytes[x]][0];
        ++used[row.bytes[x]];
      }
    }
    // Grey 64 between 0 and 255 needs about a quarter of the 6400 pixels white: 64 / 255 is 0.251.
    EXPECT_NEAR(total / (width * rows), c.grey, 2.5) << c.grey;
    // Only the two palette greys around the input are mixed.
    int below = 0, above = 0;
    // Both results are positions plus one, 0 meaning none yet. The palettes ascend from 0 to 255
    // and so enclose each grey, which keeps the subtractions below from reaching -1. For 128 in 0,
    // 96, 160, 255 they become 2 and 3, the entries 96 and 160.
    for (size_t i = 0; i < c.palette.size(); ++i) {
      int g = c.palette.begin()[i];
      if (g <= c.grey && (below == 0 || g > c.palette.begin()[below - 1]))
        below = static_cast<int>(i) + 1;
      if (g > c.grey && above == 0) above = static_cast<int>(i) + 1;
    }
    EXPECT_GT(used[below - 1], 0) << c.grey;
    EXPECT_GT(used[above - 1], 0) << c.grey;
    EXPECT_EQ(used[below - 1] + used[above - 1], width * rows) << c.grey;
  }
}

TEST(PixelFormats, MagentaAndBlending) {
  PixelRow row{};
  WideColor buffer[3];
  // Three pixels for columns 4 to 6, written from the start of the buffer, with alpha 0.
  FillMagenta(row, 4, 7, buffer);
  for (const WideColor &c : buffer) EXPECT_EQ(c, C(255, 0, 255, 0));
  // Half-transparent red (premultiplied) over white, and opaque over anything.
  WideColor dst = C(255, 255, 255);
  // The source is added to the destination scaled by 255 - 128 = 127 parts in 255: white leaves
  // 127 in each channel, and red and alpha gain 128 to reach 255.
  BlendOver(C(128, 0, 0, 128), dst);
  EXPECT_EQ(dst, C(255, 127, 127, 255));
  dst = C(9, 9, 9, 9);
  BlendOver(C(1, 2, 3, 255), dst);
  EXPECT_EQ(dst, C(1, 2, 3, 255));
  WideColor run[2] = {C(0, 0, 0), C(255, 255, 255)};
  // An all-zero premultiplied colour adds nothing and keeps the whole destination.
  BlendColorOver(C(0, 0, 0, 0), run, 2);
  EXPECT_EQ(run[1], C(255, 255, 255));
  WideColor sources[2] = {C(10, 0, 0, 255), C(0, 0, 0, 0)};
  // Each source meets its own pixel: the opaque one replaces black, the empty one leaves white.
  BlendColorsOver(sources, run, 2);
  EXPECT_EQ(run[0], C(10, 0, 0));
  EXPECT_EQ(run[1], C(255, 255, 255));
}

}  // namespace
}  // namespace vp
