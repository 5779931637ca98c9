/*
 * Checks how image representations turn delivered pixels into stored bits and masks, how they are
 * drawn, sent back to a consumer and disposed of, at several display depths. Most cases set the
 * depth, push small hand-made arrays through the natives, and compare single pixels, masks or
 * counters with values worked out beforehand. Delivery hints are the main variable: the same
 * pixels are stored differently when they are promised top-down or as complete scan lines. Later
 * cases follow the stored bits onto a Canvas and through OffScreenImageSource, and the last one
 * balances GDI objects and global blocks.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "awtimage_fixture.h"
#include "beanui16/awtimage.h"
#include "beanui16/awtlib.h"
#include "beanui16/awtpalette.h"
#include "beanui16/awttoolkit.h"
#include "beanvm16/jvcallin.h"
#include "beanvm16/jvobject.h"
#include "win16/gdi.h"
#include "win16/gdiinspect.h"
#include "win16/memory.h"

using namespace tk;

namespace {

// Bits of the Java ImageConsumer hints: TOPDOWNLEFTRIGHT and COMPLETESCANLINES. They can be
// combined with a bitwise or.
constexpr int32 kTopDown = 2, kScanLines = 4;

// Alpha sits in the top byte, so 0x80FFFFFF is white at about half opacity.
HObject *rgbModel() { return DirectModel(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u); }

// An image of one colour per row (0xAARRGGBB), delivered whole.
HObject *rowsImage(int32 width, const std::vector<uint32> &rows, int32 hints = 0) {
  HObject *rep = ProducedImage(width, static_cast<int32>(rows.size()), hints);
  std::vector<uint32> pixels;
  // Each colour is repeated across its row: width 2 with rows {a, b} gives a a b b, which is why
  // the scan size passed below is the width.
  for (uint32 colour : rows) pixels.insert(pixels.end(), static_cast<size_t>(width), colour);
  EXPECT_EQ(SendInts(rep, 0, 0, width, static_cast<int32>(rows.size()), rgbModel(),
                     IntArray(pixels), 0, width),
            1);
  return rep;
}

// An image without a mask counts as wholly opaque, so an 8 by 8 one gives 64.
int32 opaqueCount(const ImageBits *image) {
  int32 n = 0;
  for (int32 y = 0; y < image->height; ++y)
    for (int32 x = 0; x < image->width; ++x) n += Opaque(image, x, y) ? 1 : 0;
  return n;
}

}  // namespace

// Sends the same half-opaque white square with and without the top-down hint. The dithering
// depends on the order in which pixels arrive, so without the promise alpha is settled pixel by
// pixel and 0x80 counts as opaque.
TEST(Image, HalfAlphaIsDitheredIntoTheMaskOnlyForTopDownDelivery) {
  BeginAtDepth(24);
  const struct {
    int32 hints;
    // Alpha 0x80 of 0xFF over 64 pixels is about 32 opaque ones; the range 24 to 40 leaves room
    // for how the error is spread.
    int32 low, high;  // opaque pixels of 64
  } cases[] = {{0, 64, 64}, {kTopDown, 24, 40}};
  for (const auto &c : cases) {
    HObject *rep = ProducedImage(8, 8, c.hints);
    ASSERT_EQ(
        SendInts(rep, 0, 0, 8, 8, rgbModel(), IntArray(std::vector<uint32>(64, 0x80FFFFFFu)), 0, 8),
        1);
    ImageBits *image = ImageBitsOf(rep);
    const int32 opaque = opaqueCount(image);
    EXPECT_GE(opaque, c.low) << "hints " << c.hints;
    EXPECT_LE(opaque, c.high) << "hints " << c.hints;
    // Without the hint the full count is enough: it holds whether or not a mask was made.
    if (c.hints == 0) continue;
    ASSERT_NE(image->mask, nullptr);
    for (int32 y = 0; y < 8; ++y) {
      bool run = true;  // no row is all one kind: the error alternates
      for (int32 x = 1; x < 8; ++x) run = run && Opaque(image, x, y) == Opaque(image, 0, y);
      EXPECT_FALSE(run) << "row " << y;
    }
  }
}

// A flat grey shows dithering clearly: plain matching gives one index for the whole square, while
// spreading the error must mix two.
TEST(Image, TopDownPixelsAreDitheredAgainstTheCubeAtEightBits) {
  BeginAtDepth(8);
  const struct {
    int32 hints;
    size_t indexes;  // distinct indexes over the flat grey
  } cases[] = {{0, 1}, {kTopDown, 2}};
  for (const auto &c : cases) {
    HObject *rep = ProducedImage(16, 16, c.hints);
    HObject *grey = IndexModel({0x787878});
    // The model has a single colour, so each of the 256 pixel bytes is index 0.
    ASSERT_EQ(SendBytes(rep, 0, 0, 16, 16, grey, ByteArray(std::vector<uint8>(256, 0)), 0, 16), 1);
    ImageBits *image = ImageBitsOf(rep);
    std::set<int> seen;
    int32 sum = 0;
    for (int32 y = 0; y < 16; ++y)
      for (int32 x = 0; x < 16; ++x) {
        const uint8 index = StoredIndex(image, x, y);
        seen.insert(index);
        // Summing red alone is enough because the source is grey. The sum is divided by 256 pixels
        // below, and the mean must lie within 4 of 0x78, that is from 116 to 124.
        sum += image->paletteState->entries[index].peRed;
      }
    EXPECT_EQ(seen.size(), c.indexes) << "hints " << c.hints;
    if (c.hints != 0) {
      EXPECT_NEAR(sum / 256, 0x78, 4) << "the dithered mean stays the colour";
      for (int index : seen)
        EXPECT_TRUE(index >= 20 && index < 236) << "cube entries only: " << index;
    }
  }
}

// A mask is needed only once a transparent pixel turns up, and by then earlier pixels are already
// stored. They must come out opaque in the new mask, whether they came in an earlier call or
// earlier in the same one.
TEST(Image, PixelsStoredBeforeTheFirstTransparentOneStayVisible) {
  BeginAtDepth(24);
  // Index 1 is the transparent one, so the row 0, 1, 0, 1 must show its even columns and hide its
  // odd ones.
  HObject *model = IndexModel({0xFF0000, 0x0000FF}, 1);
  const struct {
    int32 hints;
    bool sameCall;
  } cases[] = {{0, false}, {kScanLines, false}, {0, true}, {kTopDown | kScanLines, true}};
  for (const auto &c : cases) {
    HObject *rep = ProducedImage(4, 2, c.hints);
    if (c.sameCall) {
      ASSERT_EQ(SendBytes(rep, 0, 0, 4, 2, model, ByteArray({0, 0, 0, 0, 0, 1, 0, 1}), 0, 4), 1);
    } else {
      ASSERT_EQ(SendBytes(rep, 0, 0, 4, 1, model, ByteArray({0, 0, 0, 0}), 0, 4), 1);
      ASSERT_EQ(SendBytes(rep, 0, 1, 4, 1, model, ByteArray({0, 1, 0, 1}), 0, 4), 1);
    }
    ImageBits *image = ImageBitsOf(rep);
    ASSERT_NE(image->mask, nullptr);
    for (int32 x = 0; x < 4; ++x) {
      EXPECT_TRUE(Opaque(image, x, 0))
          << "hints " << c.hints << " same call " << c.sameCall << " column " << x;
      EXPECT_EQ(Opaque(image, x, 1), x % 2 == 0) << "hints " << c.hints << " column " << x;
    }
  }
}

// With complete scan lines, a row delivered below a gap also fills the rows above it, so a coarse
// picture appears before the missing rows come. The order 0, 8, 4 is that of an interlaced image.
TEST(Image, ScanLinesArriveStretchedUpwardOverTheMissingRows) {
  BeginAtDepth(24);
  HObject *rep = ProducedImage(2, 16, kScanLines);
  // The pixels carry alpha in the top byte while StoredColour returns none, so 0xFF0000FF here is
  // expected as 0x0000FF.
  const uint32 colours[] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u};
  const int32 order[] = {0, 8, 4};
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(
        SendInts(rep, 0, order[i], 2, 1, rgbModel(), IntArray({colours[i], colours[i]}), 0, 2), 1);
  ImageBits *image = ImageBitsOf(rep);
  // Row 0 first; row 8 fills 1-7; row 4 refills 1-3.
  const uint32 expected[] = {0x0000FF, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000,
                             0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00};
  for (int32 y = 0; y <= 8; ++y) EXPECT_EQ(StoredColour(image, 1, y), expected[y]) << "row " << y;
  // The last delivery was row 4, stretched up to row 1, so the changed area is rows 1 to 4: y 1,
  // height 4.
  const JavaRectangleFields changed = ChangedArea(rep);
  EXPECT_EQ(changed.y, 1);
  EXPECT_EQ(changed.height, 4);
  // The count follows the lowest row reached, 8 + 1, and the later arrival of row 4 does not lower
  // it.
  EXPECT_EQ(image->rowsDelivered, 9);
  // Without the hint rows arrive alone, and the region keeps them.
  HObject *plain = ProducedImage(2, 16, 0);
  ASSERT_EQ(SendInts(plain, 0, 8, 2, 1, rgbModel(), IntArray({colours[0], colours[0]}), 0, 2), 1);
  // Row 7 keeps its initial zero, since without the hint nothing is stretched into it.
  EXPECT_EQ(StoredColour(ImageBitsOf(plain), 1, 7), 0u);
  EXPECT_EQ(ChangedArea(plain).y, 8);
  EXPECT_NE(ImageBitsOf(plain)->delivered, 0);
}

// An image not delivered top-down could not be dithered, so finish answers 1 to ask for its pixels
// again and adds the top-down hint. That hint makes the second finish answer 0, which keeps the
// request from repeating.
TEST(Image, FinishAsksOnceForTopDownPixelsAndFreesTheBuffers) {
  BeginAtDepth(8);
  HObject *rep = rowsImage(4, {0x80FF0000u, 0xFF00FF00u}, kScanLines);
  ImageBits *image = ImageBitsOf(rep);
  EXPECT_NE(image->rowsDone, nullptr);
  // The ImageBits survive finish; only the working buffers go, so image may still be read
  // afterwards.
  EXPECT_EQ(basis_awt_image_ImageRepresentation_finish(rep, 0), 1);
  EXPECT_EQ(image->rowsDone, nullptr);
  EXPECT_EQ(image->colourCache, nullptr);
  EXPECT_EQ(basis_awt_image_ImageRepresentation_finish(rep, 0), 0) << "the second finish";
  EXPECT_NE(image->hints & kTopDown, 0);
  // A second argument of 1 suppresses the request, although this image also lacks the top-down
  // hint.
  HObject *forced = rowsImage(4, {0xFF00FF00u});
  EXPECT_EQ(basis_awt_image_ImageRepresentation_finish(forced, 1), 0);
  EXPECT_EQ(basis_awt_image_ImageRepresentation_finish(NewRepresentation(2, 2), 0), 0)
      << "no native half";
  // The representation's own complete turns the answer into a resend.
  HObject *java = rowsImage(2, {0xFF000000u});
  CallVoid(java, "imageComplete", "(I)V", 3);
  // 32 is ALLBITS of the Java ImageObserver. 3, passed above, is STATICIMAGEDONE of ImageConsumer.
  EXPECT_EQ(execute_java_dynamic_method(Env(), java, "getInfo", "()I") & 32, 32);
}

// A zero or negative size and an oversized one must throw different errors and leave no native
// half behind. Only the last case, 6 by 4, gets as far as the pixel check.
TEST(Image, OffscreenImagesAreWhiteSurfacesOfAPositiveSize) {
  BeginAtDepth(8);
  const struct {
    int32 width, height;
    const char *thrown;
  } cases[] = {{0, 5, "java/lang/IllegalArgumentException"},
               {5, -1, "java/lang/IllegalArgumentException"},
               {40000, 2, "java/lang/OutOfMemoryError"},
               {6, 4, ""}};
  for (const auto &c : cases) {
    HObject *rep = NewRepresentation(c.width, c.height);
    basis_awt_image_ImageRepresentation_offscreenInit(rep, nullptr);
    // Taking the exception also clears it, so one case's error does not reach the next.
    EXPECT_EQ(TakePending(), c.thrown) << c.width << "x" << c.height;
    ImageBits *image = ImageBitsOf(rep);
    EXPECT_EQ(image != nullptr, *c.thrown == 0);
    if (image == nullptr) continue;
    // 43 is 32 + 8 + 2 + 1: ALLBITS, SOMEBITS, HEIGHT and WIDTH of ImageObserver, so an offscreen
    // image is complete from the start.
    EXPECT_EQ(execute_java_dynamic_method(Env(), rep, "getInfo", "()I"), 43);
    const RECT all = {0, 0, 6, 4};
    EXPECT_EQ(w16_CountPixels(image->bitmap, &all, 0xFFFFFF), 24u);
  }
}

// Draws one masked image plainly, then over a background colour, then with XOR, repeating it all
// at 24, 8 and 4 bits.
TEST(Image, DrawingHonoursTheMaskTheBackgroundAndXorAtEveryDepth) {
  for (BYTE depth : {24, 8, 4}) {
    BeginAtDepth(depth);
    Canvas canvas(8, 4);
    const RECT all = {0, 0, 8, 4};
    // PALETTERGB asks GDI for the nearest entry of the logical palette, which matters at the
    // depths that have one.
    canvas.fill(all, PALETTERGB(0, 0, 255));
    HObject *model = IndexModel({0xFF0000, 0x000000}, 1);
    HObject *rep = ProducedImage(4, 2, 0);
    ASSERT_EQ(SendBytes(rep, 0, 0, 4, 1, model, ByteArray({0, 1, 0, 1}), 0, 4), 1) << int(depth);
    ImageBits *image = ImageBitsOf(rep);
    // Only row 0 was delivered: row 1 is never drawn.
    DrawImageBits(image, canvas.target(), 0, 0, nullptr);
    EXPECT_EQ(canvas.pixel(0, 0), 0xFF0000u) << int(depth);
    EXPECT_EQ(canvas.pixel(1, 0), 0x0000FFu)
        << "transparent shows the destination, depth " << int(depth);
    EXPECT_EQ(canvas.pixel(0, 1), 0x0000FFu) << "an undelivered row, depth " << int(depth);
    HObject *white = New("java/awt/Color", "(III)", 255, 255, 255);
    DrawImageBits(image, canvas.target(), 4, 0, white);
    EXPECT_EQ(canvas.pixel(4, 0), 0xFF0000u) << int(depth);
    EXPECT_EQ(canvas.pixel(5, 0), 0xFFFFFFu)
        << "transparent in the background colour, depth " << int(depth);
    // XOR twice leaves the canvas as it was, for produced and offscreen images.
    Canvas before(8, 4);
    // Copies the canvas as it stands now, to be compared after the XOR draws.
    DrawImageBits(canvas.bits, before.target(), 0, 0, nullptr);
    Canvas source(3, 3);
    // Columns 0 and 1 turn red and column 2 stays white, so the offscreen source has two colours
    // to XOR.
    source.fill({0, 0, 2, 3}, PALETTERGB(255, 0, 0));
    for (ImageBits *drawn : {image, source.bits}) {
      DrawImageBits(drawn, canvas.target(true, PALETTERGB(0, 255, 0)), 1, 1, nullptr);
      // The first draw must change something, or finding the canvas restored after the second
      // would prove nothing. Both sources fit inside the 8 by 4 canvas at (1, 1).
      EXPECT_FALSE(w16_SameArea(canvas.bits->bitmap, &all, before.bits->bitmap, 0, 0))
          << "XOR changed it";
      DrawImageBits(drawn, canvas.target(true, PALETTERGB(0, 255, 0)), 1, 1, nullptr);
      EXPECT_TRUE(w16_SameArea(canvas.bits->bitmap, &all, before.bits->bitmap, 0, 0))
          << "depth " << int(depth);
    }
  }
}

TEST(Image, ImageDrawRefusesNullsAndAsksTheGraphicsModuleForItsTarget) {
  BeginAtDepth(24);
  // Static so that the lambda below can use it without a capture, which lets it convert to a plain
  // function pointer.
  static Canvas *canvas;
  Canvas made(4, 4);
  canvas = &made;
  HObject *rep = rowsImage(2, {0xFF00FF00u});
  HObject *graphics = New("java/lang/Object", "()");
  basis_awt_image_ImageRepresentation_imageDraw(nullptr, graphics, 0, 0, nullptr);
  EXPECT_EQ(TakePending(), "java/lang/NullPointerException");
  basis_awt_image_ImageRepresentation_imageDraw(rep, nullptr, 0, 0, nullptr);
  EXPECT_EQ(TakePending(), "java/lang/NullPointerException");
  basis_awt_image_ImageRepresentation_imageDraw(rep, graphics, 1, 1, nullptr);
  EXPECT_EQ(canvas->pixel(1, 1), 0xFFFFFFu) << "no graphics module: nothing drawn";
  SetImageDrawTargetHook([](HObject *, ImageDrawTarget *target) {
    *target = canvas->target();
    // With the origin at 1, drawing at (1, 1) starts in column 2, so column 1 must stay white.
    target->originX = 1;
    return true;
  });
  CallVoid(rep, "drawImage", "(Ljava/awt/Graphics;IILjava/awt/Color;)V", graphics, 1, 1, nullptr);
  // The hook reads a pointer to a local canvas, so it is removed before that canvas goes out of
  // scope.
  SetImageDrawTargetHook(nullptr);
  EXPECT_EQ(canvas->pixel(2, 1), 0x00FF00u) << "drawn at the origin's offset";
  EXPECT_EQ(canvas->pixel(1, 1), 0xFFFFFFu);
}

// Follows an image back out to a consumer, whose log gives the order of calls: dimensions, hints,
// model, rows, completion. Hints 14 is 2 + 4 + 8: top-down, complete scan lines and single pass.
// Rows go out as eight-bit indexes padded to four bytes, hence scan 4 for widths of 3 and 2.
TEST(Image, AnOffscreenImageIsSentBackTopRowFirstThroughItsColours) {
  BeginAtDepth(8);
  Canvas image(3, 2);
  image.fill({0, 0, 3, 1}, PALETTERGB(255, 0, 0));
  HObject *source =
      New("basis/awt/image/OffScreenImageSource",
          "(Ljava/awt/Image;Lbasis/awt/image/ImageRepresentation;II)", nullptr, image.rep, 3, 2);
  HObject *consumer = New("tk/RecordingConsumer", "()");
  // Throws away whatever was logged before, so that the comparison starts from an empty log.
  TakeLog();
  CallVoid(source, "addConsumer", "(Ljava/awt/image/ImageConsumer;)V", consumer);
  EXPECT_EQ(TakeLog(),
            "dimensions 3x2\nhints 14\nmodel 256\nrow 0 scan 4: ff0000 ff0000 ff0000\n"
            "row 1 scan 4: ffffff ffffff ffffff\ncomplete 3\n");
  // A consumer that leaves after one row gets no more.
  static_cast<HObject **>(consumer->body)[0] = source;
  // The consumer's fields are set by position, each taken as one four-byte slot, so this depends
  // on the order in which the Java class declares them. The log then ends after row 0, without a
  // completion.
  static_cast<int32 *>(consumer->body)[1] = 1;
  static_cast<int32 *>(consumer->body)[2] = 0;
  CallVoid(source, "addConsumer", "(Ljava/awt/image/ImageConsumer;)V", consumer);
  EXPECT_EQ(TakeLog(), "dimensions 3x2\nhints 14\nmodel 256\nrow 0 scan 4: ff0000 ff0000 ff0000\n");
  // A produced image is read back from its bits; an incomplete one refused.
  HObject *produced = rowsImage(2, {0xFF0000FFu});
  // 43 includes ALLBITS, which marks the image complete; 11, set further down, is the same value
  // less 32.
  JavaFields<RepresentationFields>(produced)->availinfo = 43;
  HObject *second =
      New("basis/awt/image/OffScreenImageSource",
          "(Ljava/awt/Image;Lbasis/awt/image/ImageRepresentation;II)", nullptr, produced, 2, 1);
  CallVoid(second, "addConsumer", "(Ljava/awt/image/ImageConsumer;)V",
           New("tk/RecordingConsumer", "()"));
  EXPECT_EQ(TakeLog(), "dimensions 2x1\nhints 14\nmodel 256\nrow 0 scan 4: ff ff\ncomplete 3\n");
  JavaFields<RepresentationFields>(produced)->availinfo = 11;
  // Called directly because CallVoid would report the expected exception as a failure and clear it
  // before it could be checked.
  basis_awt_image_OffScreenImageSource_sendPixels(second);
  EXPECT_EQ(TakePending(), "java/lang/IllegalAccessError");
}

// Compares the Java colour model with the native palette entry by entry, on a palette display and
// on a true-colour one; both must give 256 colours.
TEST(Image, MakeColorModelGivesTheScreenPalettesEntries) {
  for (BYTE depth : {8, 24}) {
    BeginAtDepth(depth);
    HObject *model = reinterpret_cast<HObject *>(execute_java_dynamic_method(
        Env(), JavaToolkit(), "makeColorModel", "()Ljava/awt/image/ColorModel;"));
    ASSERT_NE(model, nullptr) << int(depth);
    PaletteState *screen = GetScreenPaletteState();
    EXPECT_EQ(screen->refCount, 2) << "makeColorModel kept no reference";
    EXPECT_EQ(execute_java_dynamic_method(Env(), model, "getMapSize", "()I"), 256);
    // Samples both ends of the palette, an entry below 20, both edges of the range 20 to 235, and
    // one inside it.
    for (int32 i : {0, 10, 20, 200, 235, 255}) {
      const PALETTEENTRY &e = screen->entries[i];
      // getRGB returns alpha in the top byte. With 0xFF there the Java int is negative, so the
      // result is cast to unsigned before the comparison.
      const uint32 rgb =
          0xFF000000u | (uint32{e.peRed} << 16) | (uint32{e.peGreen} << 8) | e.peBlue;
      EXPECT_EQ(static_cast<uint32>(execute_java_dynamic_method(Env(), model, "getRGB", "(I)I", i)),
                rgb)
          << "depth " << int(depth) << " entry " << i;
    }
    // Gives back the reference taken by GetScreenPaletteState above, before the next depth
    // replaces the palette.
    ReleasePaletteReference(screen);
  }
}

// Counts GDI objects and global blocks, makes and draws three kinds of image, disposes of them and
// expects the same counts again. Whatever is not under test has to be made before the first count.
TEST(Image, DisposalLeavesNoGdiObjectOrGlobalBlock) {
  BeginAtDepth(8);
  PaletteState *screen = GetScreenPaletteState();  // the palette outlives the images
  // The Java objects first: the runtime's heap takes global blocks too.
  HObject *offscreen = NewRepresentation(5, 5);
  HObject *masked = ProducedImage(4, 4, kTopDown);
  HObject *lines = ProducedImage(4, 4, kScanLines);
  HObject *model = rgbModel();
  // The third pixel has alpha 0, so the image that receives this row has to make a mask.
  HArray *row = IntArray({0xFF000000u, 0x40FFFFFFu, 0, 0x80808080u});
  Canvas canvas(8, 8);
  // A first conversion loads the model classes and names the VM keeps.
  HObject *first = ProducedImage(1, 1, 0);
  ASSERT_EQ(SendInts(first, 0, 0, 1, 1, model, row, 0, 1), 1);
  basis_awt_image_ImageRepresentation_disposeImage(first);
  // The canvas is part of this baseline, so it may be disposed of only after the final comparison.
  const DWORD objects = w16_GdiObjectCount(W16_GDI_ANY), blocks = w16_GlobalBlockCount();
  basis_awt_image_ImageRepresentation_offscreenInit102(offscreen);
  ASSERT_EQ(SendInts(masked, 0, 0, 4, 1, model, row, 0, 4), 1);
  ASSERT_EQ(SendInts(lines, 0, 2, 1, 1, model, row, 0, 1), 1);
  EXPECT_NE(ImageBitsOf(masked)->mask, nullptr);
  // Counted once the images exist, so that anything a draw leaves behind shows up separately from
  // what the images own.
  const DWORD made = w16_GdiObjectCount(W16_GDI_ANY);
  DrawImageBits(ImageBitsOf(masked), canvas.target(), 0, 0, nullptr);
  DrawImageBits(ImageBitsOf(offscreen), canvas.target(true, 0), 0, 0, nullptr);
  EXPECT_EQ(w16_GdiObjectCount(W16_GDI_ANY), made) << "a draw keeps nothing";
  EXPECT_GT(w16_GlobalBlockCount(), blocks);
  for (HObject *rep : {offscreen, masked, lines}) {
    basis_awt_image_ImageRepresentation_disposeImage(rep);
    EXPECT_EQ(ImageBitsOf(rep), nullptr);
  }
  EXPECT_EQ(w16_GdiObjectCount(W16_GDI_ANY), objects);
  EXPECT_EQ(w16_GlobalBlockCount(), blocks);
  EXPECT_EQ(screen->refCount, 2) << "every image let its palette reference go";
  basis_awt_image_ImageRepresentation_disposeImage(masked);  // twice: nothing
  java_awt_image_ColorModel_deletepData(model);
  basis_awt_image_ImageRepresentation_disposeImage(canvas.rep);
  // The bits have just been freed; null keeps the destructor from saving them if the case failed.
  canvas.bits = nullptr;
  ReleasePaletteReference(screen);
}
