/*
 * Checks how pixels sent by a Java image producer become the bits, mask and changed area of a
 * native bitmap, at screen depths of 8 and 24. A test sets the depth first, then makes a
 * representation, sends it pixels with SendInts or SendBytes and a colour model, and reads the
 * result back through ImageBitsOf. A send returns 1 when pixels were converted, 0 when there was
 * nothing to convert and -1 when it was refused. A refusal may leave a Java exception pending,
 * which TakePending collects so that it can't leak into the next case.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "awtimage_fixture.h"
#include "awtimagefields.h"
#include "beanui16/awtpalette.h"
#include "beanui16/awtimage.h"

using namespace tk;

namespace {

constexpr int32 kTopDown = 2, kScanLines = 4;

// Alpha sits in the top byte, so test pixels carry 0xFF000000 to count as opaque.
HObject *rgbModel() { return DirectModel(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u); }

}  // namespace

TEST(Convert, APureRedPixelIsTheNearestEntryTheCubesCornerOrTrueColour) {
  const struct {
    BYTE depth;
    int32 hints;
    int32 bits;  // of the pixel bitmap
    uint32 stored;
  } cases[] = {
      {8, 0, 8, 10},          // the first exact match of the entries
      {8, kTopDown, 8, 200},  // the cube's red corner, from the inverse table
      {24, 0, 24, 0xFF0000},  // blue, green, red bytes 0, 0, 255
      {24, kTopDown, 24, 0xFF0000},
  };
  for (const auto &c : cases) {
    BeginAtDepth(c.depth);
    HObject *rep = ProducedImage(1, 1, c.hints);
    EXPECT_EQ(SendInts(rep, 0, 0, 1, 1, rgbModel(), IntArray({0xFFFF0000u}), 0, 1), 1);
    ImageBits *image = ImageBitsOf(rep);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->pixelBits(), c.bits) << int(c.depth);
    // An 8-bit bitmap holds palette indexes and a 24-bit one holds colours, so the reader used and
    // the meaning of `stored` follow the bit count.
    EXPECT_EQ(c.bits == 8 ? StoredIndex(image, 0, 0) : StoredColour(image, 0, 0), c.stored)
        << "depth " << int(c.depth) << " hints " << c.hints;
    EXPECT_EQ(image->mask, nullptr) << "an opaque pixel makes no mask";
    basis_awt_image_ImageRepresentation_disposeImage(rep);
  }
}

// Refusals come in two kinds: a rectangle that doesn't fit the 10 x 10 source returns -1 quietly,
// while offsets that would leave the 100-element array also raise an exception. Both must hold
// when 32-bit sums or products wrap.
TEST(Convert, RectanglesOutsideTheSourceOrTheArrayAreRefusedWithoutWrapping) {
  BeginAtDepth(24);
  HObject *rep = ProducedImage(10, 10, 0);
  HObject *model = rgbModel();
  HArray *hundred = IntArray(std::vector<uint32>(100, 0xFF00FF00u));
  // Offset 95 with ten pixels would end at element 104, past the last one, 99. Offset 50 with a
  // scansize of -10 reads rows that start at 50 and 40, both inside; offset 5 with the same step
  // puts the second row at -5.
  const struct {
    int32 x, y, w, h, off, scansize;
    int32 result;
    const char *thrown;
  } cases[] = {
      {0, 0, 10, 10, 0, 10, 1, ""},
      {5, 0, 6, 1, 0, 10, -1, ""},  // x + w past the source width
      {0, 9, 1, 2, 0, 10, -1, ""},
      {-1, 0, 1, 1, 0, 10, -1, ""},
      {0x7FFFFFFF, 0, 2, 1, 0, 10, -1, ""},  // x + w wraps below 0
      {0, 0x7FFFFFFF, 1, 2, 0, 1, -1, ""},
      {0, 0, 0, 1, 0, 10, -1, ""},
      {0, 0, 1, -3, 0, 10, -1, ""},
      {0, 0, 10, 10, 0, 11, -1,
       "java/lang/ArrayIndexOutOfBoundsException"},  // h x scansize > length
      {0, 0, 10, 2, 0, 0x40000000, -1,
       "java/lang/ArrayIndexOutOfBoundsException"},  // the product wraps
      {0, 0, 10, 1, 95, 10, -1,
       "java/lang/ArrayIndexOutOfBoundsException"},  // the row leaves the array
      {0, 0, 10, 1, -5, 10, -1, "java/lang/ArrayIndexOutOfBoundsException"},
      {0, 0, 10, 2, 50, -10, 1, ""},  // rows may run backwards inside the array
      {0, 0, 10, 2, 5, -10, -1, "java/lang/ArrayIndexOutOfBoundsException"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(SendInts(rep, c.x, c.y, c.w, c.h, model, hundred, c.off, c.scansize), c.result)
        << c.x << "," << c.y << " " << c.w << "x" << c.h << " off " << c.off << " scan "
        << c.scansize;
    EXPECT_EQ(TakePending(), c.thrown) << c.x << "," << c.y << " " << c.w << "x" << c.h;
  }
  // The null is the model on the int path here, and the pixel array on the byte path below.
  EXPECT_EQ(SendInts(rep, 0, 0, 1, 1, nullptr, hundred, 0, 1), -1);
  EXPECT_EQ(TakePending(), "java/lang/NullPointerException");
  EXPECT_EQ(SendBytes(rep, 0, 0, 1, 1, model, nullptr, 0, 1), -1);
  EXPECT_EQ(TakePending(), "java/lang/NullPointerException");
  // Sizes of -1 stand for dimensions not known yet. The send then returns 0 without an error and
  // must not create the native image.
  HObject *unsized = NewRepresentation(-1, -1);
  EXPECT_EQ(SendInts(unsized, 0, 0, 1, 1, model, hundred, 0, 1), 0)
      << "no dimensions yet: no native half";
  EXPECT_EQ(ImageBitsOf(unsized), nullptr);
}

TEST(Convert, AnIndexBeyondTheModelsTableIsRefusedAndTheTransparentIndexIsMasked) {
  BeginAtDepth(8);
  HObject *rep = ProducedImage(4, 1, 0);
  // The last argument makes entry 1, the green one, transparent, so pixels of that index must be
  // masked out instead of matched to a green.
  HObject *four = IndexModel({0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}, 1);
  // The last pixel is -1 as a signed int, so a signed check against the upper end alone would let
  // it through.
  const struct {
    uint32 pixel;
    int32 result;
    const char *thrown;
  } cases[] = {
      {3, 1, ""},
      {4, -1, "java/lang/ArrayIndexOutOfBoundsException"},    // past a table of four
      {256, -1, "java/lang/ArrayIndexOutOfBoundsException"},  // past any byte
      {0xFFFFFFFFu, -1, "java/lang/ArrayIndexOutOfBoundsException"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(SendInts(rep, 0, 0, 1, 1, four, IntArray({c.pixel}), 0, 1), c.result) << c.pixel;
    EXPECT_EQ(TakePending(), c.thrown) << c.pixel;
  }
  ASSERT_EQ(SendBytes(rep, 0, 0, 4, 1, four, ByteArray({0, 1, 2, 3}), 0, 4), 1);
  ImageBits *image = ImageBitsOf(rep);
  ASSERT_NE(image->mask, nullptr);
  const bool opaque[] = {true, false, true, true};
  for (int32 x = 0; x < 4; ++x) EXPECT_EQ(Opaque(image, x, 0), opaque[x]) << x;
  EXPECT_EQ(StoredIndex(image, 1, 0), 20) << "a transparent pixel stores black";
  EXPECT_EQ(StoredIndex(image, 0, 0), 10);
  EXPECT_EQ(StoredIndex(image, 3, 0), 235);
  // A subclass goes through getRGB, whose table may be larger.
  HObject *wide = New("tk/WideIndexModel", "()");
  // Index 280 doesn't fit a byte and still converts, so the limit comes from the model's table and
  // not from the pixel's width.
  EXPECT_EQ(SendInts(rep, 0, 0, 1, 1, wide, IntArray({280}), 0, 1), 1) << TakePending();
  EXPECT_EQ(SendInts(rep, 0, 0, 1, 1, wide, IntArray({300}), 0, 1), -1);
  EXPECT_EQ(TakePending(), "java/lang/ArrayIndexOutOfBoundsException");
}

TEST(Convert, DirectComponentsAreTheBytesAtTheirShifts) {
  BeginAtDepth(24);
  // Alpha is cut at one half: 0x80 is opaque, 0x7F is not, and the masked pixel still stores its
  // colour. Without an alpha mask a pixel is opaque. With the narrow fields, 0xABC gives red 0xABC
  // >> 8 = 0x0A, green the low byte of 0xABC >> 4 = 0xAB, and blue 0xBC, so bits of neighbouring
  // fields come along.
  const struct {
    uint32 red, green, blue, alpha;
    uint32 pixel;
    uint32 stored;
    bool opaque;
  } cases[] = {
      {0xFF0000, 0xFF00, 0xFF, 0, 0x00123456, 0x123456, true},
      {0xFF0000, 0xFF00, 0xFF, 0xFF000000u, 0x80ABCDEF, 0xABCDEF, true},
      {0xFF0000, 0xFF00, 0xFF, 0xFF000000u, 0x7FABCDEF, 0xABCDEF, false},
      // Narrow fields: each component is the byte at its shift.
      {0xF00, 0xF0, 0xF, 0, 0xABC, 0x0AABBC, true},
      {0xFF, 0xFF00, 0xFF0000, 0, 0x123456, 0x563412, true},
  };
  for (const auto &c : cases) {
    HObject *rep = ProducedImage(1, 1, 0);
    ASSERT_EQ(SendInts(rep, 0, 0, 1, 1, DirectModel(32, c.red, c.green, c.blue, c.alpha),
                       IntArray({c.pixel}), 0, 1),
              1);
    ImageBits *image = ImageBitsOf(rep);
    EXPECT_EQ(StoredColour(image, 0, 0), c.stored) << std::hex << c.pixel;
    EXPECT_EQ(Opaque(image, 0, 0), c.opaque) << std::hex << c.pixel;
  }
}

TEST(Convert, TheGenericPathCallsGetRGBAndStopsAtItsException) {
  BeginAtDepth(24);
  HObject *rep = ProducedImage(3, 1, 0);
  HObject *grey = New("tk/GreyModel", "()");
  ASSERT_EQ(SendBytes(rep, 0, 0, 3, 1, grey, ByteArray({0x10, 0x80, 0xFF}), 0, 3), 1);
  ImageBits *image = ImageBitsOf(rep);
  EXPECT_EQ(image->pixelBits(), 8) << "an 8-bit model makes an 8-bit bitmap";
  // The middle pixel, 13, makes the model throw. The send must return -1 and leave the model's own
  // exception pending.
  EXPECT_EQ(SendBytes(rep, 0, 0, 3, 1, grey, ByteArray({1, 13, 2}), 0, 3), -1);
  EXPECT_EQ(TakePending(), "java/lang/ArithmeticException");
  HObject *rgb = New("tk/GreyModel", "()");
  HObject *wider = ProducedImage(2, 1, 0);
  ASSERT_EQ(SendInts(wider, 0, 0, 2, 1, rgb, IntArray({0x40, 0xC0}), 0, 2), 1);
}

// Destination column k shows the source column under its centre, sourceWidth x (2k + 1) / (2 x
// width), and a partial send fills the columns whose source lies in the part sent. Shrinking 10 to
// 5, columns 0 to 4 read sources 1, 3, 5, 7 and 9, so sources 0 to 4 fill columns 0 and 1, and
// sources 5 to 9 fill the other three.
TEST(Convert, ScalingPicksTheNearestSourcePixel) {
  BeginAtDepth(24);
  const struct {
    int32 sourceWidth, width;
    int32 x, w;
    int32 firstColumn, columns;
  } cases[] = {
      {10, 20, 0, 5, 0, 10}, {10, 5, 0, 5, 0, 2},  // (2 x 5 x 5 + 9) / 20 = 2
      {10, 5, 5, 5, 2, 3},   {10, 10, 3, 4, 3, 4},
      {10, 3, 4, 1, 0, 0},  // no destination column: nothing converted
  };
  for (const auto &c : cases) {
    HObject *rep = ProducedImage(c.width, 1, 0, c.sourceWidth, 1);
    // The pixel of source column s has the value s x 20, at most 180, so the stored colour tells
    // which source was read.
    std::vector<uint32> row;
    for (int32 i = 0; i < c.w; ++i)
      row.push_back(0xFF000000u | static_cast<uint32>((c.x + i) * 20));
    const int32 result = SendInts(rep, c.x, 0, c.w, 1, rgbModel(), IntArray(row), 0, c.w);
    EXPECT_EQ(result, c.columns > 0 ? 1 : 0) << c.sourceWidth << "->" << c.width << " at " << c.x;
    // Shrinking 10 to 3 reads sources 1, 5 and 8, so sending source 4 alone changes nothing and
    // there is no area to check.
    if (c.columns == 0) continue;
    const JavaRectangleFields changed = ChangedArea(rep);
    EXPECT_EQ(changed.x, c.firstColumn);
    EXPECT_EQ(changed.width, c.columns);
    ImageBits *image = ImageBitsOf(rep);
    for (int32 k = c.firstColumn; k < c.firstColumn + c.columns; ++k) {
      const int32 source = c.sourceWidth * (2 * k + 1) / (2 * c.width);
      EXPECT_EQ(StoredColour(image, k, 0), static_cast<uint32>(source * 20)) << "column " << k;
    }
  }
}

// Growing 4 to 8, rows 2 and 3 read 4 x 5 / 16 = 1 and 4 x 7 / 16 = 1, so source row 1 fills both.
// Shrinking 8 to 2, row 0 reads source 2 and row 1 reads source 6, one from each half sent.
TEST(Convert, RowsScaleAsColumnsDo) {
  BeginAtDepth(24);
  const struct {
    int32 sourceHeight, height;
    int32 y, h;
    int32 firstRow, rows;
  } cases[] = {
      {4, 8, 1, 1, 2, 2},  // one source row, two destination rows
      {8, 2, 0, 4, 0, 1},  // (2 x 2 x 4 + 7) / 16 = 1
      {8, 2, 4, 4, 1, 1},
  };
  for (const auto &c : cases) {
    HObject *rep = ProducedImage(1, c.height, 0, 1, c.sourceHeight);
    std::vector<uint32> column;
    for (int32 i = 0; i < c.h; ++i)
      column.push_back(0xFF000000u | static_cast<uint32>((c.y + i) * 30));
    ASSERT_EQ(SendInts(rep, 0, c.y, 1, c.h, rgbModel(), IntArray(column), 0, 1), 1);
    const JavaRectangleFields changed = ChangedArea(rep);
    EXPECT_EQ(changed.y, c.firstRow) << c.sourceHeight << "->" << c.height << " at " << c.y;
    EXPECT_EQ(changed.height, c.rows);
    for (int32 j = c.firstRow; j < c.firstRow + c.rows; ++j) {
      const int32 source = c.sourceHeight * (2 * j + 1) / (2 * c.height);
      EXPECT_EQ(StoredColour(ImageBitsOf(rep), 0, j), static_cast<uint32>(source * 30))
          << "row " << j;
    }
  }
}

TEST(Convert, BytePixelsGoThroughADirectModelToTheNearestEntry) {
  BeginAtDepth(8);
  HObject *rep = ProducedImage(2, 1, 0);
  HObject *model = DirectModel(8, 0xE0, 0x1C, 0x03, 0);
  ASSERT_EQ(SendBytes(rep, 0, 0, 2, 1, model, ByteArray({0xE3, 0x1C}), 0, 2), 1);
  ImageBits *image = ImageBitsOf(rep);
  ASSERT_EQ(image->pixelBits(), 8);
  // Components are the bytes at the shifts: 0xE3 is (7, 0x38, 0xE3).
  EXPECT_EQ(StoredIndex(image, 0, 0), NearestPaletteIndex(7, 0x38, 0xE3, image->paletteState));
  // The masks start at bits 5, 2 and 0, so 0x1C gives 0, 7 and 0x1C. The expected index is worked
  // out with the image's own palette, which keeps the test free of fixed index numbers.
  EXPECT_EQ(StoredIndex(image, 1, 0), NearestPaletteIndex(0, 7, 0x1C, image->paletteState));
}

TEST(Convert, ALargeImageReadsItsPixelsAcrossTheArraysPieces) {
  BeginAtDepth(24);
  const int32 width = 400, height = 300;
  std::vector<uint32> pixels(static_cast<size_t>(width) * height);
  // Neighbouring pixels get different values, so reading from a slightly wrong offset shows up as
  // a wrong colour.
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = 0xFF000000u | static_cast<uint32>(i * 2654435761u >> 8);
  HArray *array = IntArray(pixels);  // 480,000 bytes: a piece directory
  HObject *rep = ProducedImage(width, height, kTopDown);
  ASSERT_EQ(SendInts(rep, 0, 0, width, height, rgbModel(), array, 0, width), 1);
  ImageBits *image = ImageBitsOf(rep);
  // The probes are the first pixel, the two on either side of byte 32,768 (8192 x 4), one at byte
  // 280,000 and the last.
  for (int32 i : {0, 8191, 8192, 70000, width * height - 1}) {
    const int32 x = i % width, y = i / width;
    EXPECT_EQ(StoredColour(image, x, y), pixels[static_cast<size_t>(i)] & 0xFFFFFF)
        << x << "," << y;
  }
}
