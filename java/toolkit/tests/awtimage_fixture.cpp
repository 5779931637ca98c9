/*
 * Builds Java image objects in the test's VM, feeds them pixels through the native entry points
 * and reads back the bits those natives stored. A case first calls BeginAtDepth, then makes a
 * representation (ProducedImage to receive pixels, Canvas to be drawn onto), sends arrays with
 * SendBytes or SendInts, and inspects the result through the representation's ImageBits. CallVoid
 * treats an exception from Java as a failure, while after a direct native call TakePending reads
 * and clears whatever is pending.
 */
#include "awtimage_fixture.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "awttoolkit.h"
#include "beanui16/awtimage.h"
#include "beanvm16/jvcallin.h"
#include "beanvm16/jvexcept.h"
#include "beanvm16/jvobject.h"
#include "win16/gdidraw.h"
#include "win16/gdiinspect.h"

namespace tk {

// A failed ASSERT_TRUE returns from this helper alone, so the calling case goes on with the
// failure recorded.
void BeginAtDepth(BYTE bits) {
  ReleaseScreenPalette();  // made again for the new display
  W16DisplayConfig display = w16_DefaultDisplay(bits);
  ASSERT_TRUE(w16_SetDisplay(&display));
}

HObject *NewRepresentation(int32 width, int32 height) {
  return New("basis/awt/image/ImageRepresentation", "(Ljava/awt/Image;II)", nullptr, width, height);
}

// A pending exception counts as a failure and is then cleared, so it cannot surface in the next VM
// call. A call expected to throw must therefore go another way. The variable arguments are
// unchecked and must match the signature in number and type.
void CallVoid(HObject *object, const char *method, const char *signature, ...) {
  va_list args;
  va_start(args, signature);
  do_execute_java_method_vararg(Env(), object, method, signature, nullptr, PR_FALSE, args, nullptr,
                                PR_FALSE);
  va_end(args);
  EXPECT_EQ(PendingClass(Env()), "") << method;
  exceptionClear(Env());
}

// A negative source size falls back to the representation's own, so ProducedImage(4, 2, 0)
// announces 4 by 2.
HObject *ProducedImage(int32 width, int32 height, int32 hints, int32 sourceWidth,
                       int32 sourceHeight) {
  HObject *rep = NewRepresentation(width, height);
  CallVoid(rep, "setHints", "(I)V", hints);
  CallVoid(rep, "setDimensions", "(II)V", sourceWidth < 0 ? width : sourceWidth,
           sourceHeight < 0 ? height : sourceHeight);
  return rep;
}

namespace {
HArray *keptArray(int32 type, int32 length) {
  HArray *array = ArrayAlloc(type, length);
  CallStatic("tk/Keep", "keep", "(Ljava/lang/Object;)V", array);
  return array;
}
}  // namespace

HArray *ByteArray(const std::vector<uint8> &values) {
  HArray *array = keptArray(T_BYTE, static_cast<int32>(values.size()));
  for (size_t i = 0; i < values.size(); ++i)
    *static_cast<uint8 *>(ArrayElementAddress(array, static_cast<int32>(i))) = values[i];
  return array;
}

HArray *IntArray(const std::vector<uint32> &values) {
  HArray *array = keptArray(T_INT, static_cast<int32>(values.size()));
  for (size_t i = 0; i < values.size(); ++i)
    *static_cast<uint32 *>(ArrayElementAddress(array, static_cast<int32>(i))) = values[i];
  return array;
}

// The casts keep the low eight bits after each shift: 0x123456 gives r 0x12, g 0x34 and b 0x56.
// Pixels are eight bits wide however few colours there are.
HObject *IndexModel(const std::vector<uint32> &colours, int32 transparent) {
  std::vector<uint8> r, g, b;
  for (uint32 c : colours) {
    r.push_back(static_cast<uint8>(c >> 16));
    g.push_back(static_cast<uint8>(c >> 8));
    b.push_back(static_cast<uint8>(c));
  }
  return New("java/awt/image/IndexColorModel", "(II[B[B[BI)", 8, static_cast<int32>(colours.size()),
             ByteArray(r), ByteArray(g), ByteArray(b), transparent);
}

HObject *DirectModel(int32 bits, uint32 red, uint32 green, uint32 blue, uint32 alpha) {
  return New("java/awt/image/DirectColorModel", "(IIIII)", bits, red, green, blue, alpha);
}

int32 SendBytes(HObject *rep, int32 x, int32 y, int32 w, int32 h, HObject *model, HArray *pixels,
                int32 off, int32 scansize) {
  return basis_awt_image_ImageRepresentation_setBytePixels(rep, x, y, w, h, model, pixels, off,
                                                           scansize);
}

int32 SendInts(HObject *rep, int32 x, int32 y, int32 w, int32 h, HObject *model, HArray *pixels,
               int32 off, int32 scansize) {
  return basis_awt_image_ImageRepresentation_setIntPixels(rep, x, y, w, h, model, pixels, off,
                                                          scansize);
}

// Returns a copy, so a later delivery does not alter a rectangle already read.
JavaRectangleFields ChangedArea(HObject *rep) {
  return *JavaFields<JavaRectangleFields>(JavaFields<RepresentationFields>(rep)->newbits);
}

std::string ContentsOf(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string TakePending() {
  const std::string pending = PendingClass(Env());
  exceptionClear(Env());
  return pending;
}

// Rows are stored bottom up: at height 4, y 0 lies 3 strides into the pixels. The index is one
// byte per pixel, so this suits images stored at eight bits.
uint8 StoredIndex(const ImageBits *image, int32 x, int32 y) {
  return image->pixels[(image->height - 1 - y) * image->stride + x];
}

uint32 StoredColour(const ImageBits *image, int32 x, int32 y) {
  // Three bytes a pixel with blue first: the bytes 00 80 FF read as 0xFF8000.
  const uint8 *p = image->pixels + (image->height - 1 - y) * image->stride + 3 * x;
  return (uint32{p[2]} << 16) | (uint32{p[1]} << 8) | p[0];
}

bool Opaque(const ImageBits *image, int32 x, int32 y) {
  if (image->mask == nullptr) return true;
  // The mask is bottom up too, with its own stride and the leftmost pixel in the highest bit: x 10
  // is byte 1, bit 0x20. A set bit means opaque.
  return (image->mask[(image->height - 1 - y) * MaskStride(image->width) + x / 8] &
          (0x80 >> (x % 8))) != 0;
}

// The other methods use bits without a null check, so they need this initialisation to have
// succeeded.
Canvas::Canvas(int32 width, int32 height) : rep(NewRepresentation(width, height)), bits(nullptr) {
  basis_awt_image_ImageRepresentation_offscreenInit102(rep);
  bits = ImageBitsOf(rep);
  EXPECT_NE(bits, nullptr);
}

// The image itself is not disposed here. A case that disposes it must set bits to null first, or a
// failure would make this read freed bits. Canvases of one case share a file name, so the last one
// destroyed is the one that remains.
Canvas::~Canvas() {
  if (bits == nullptr || !::testing::Test::HasFailure()) return;
  const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string path = (std::filesystem::temp_directory_path() /
                            (std::string(info->test_suite_name()) + "." + info->name() + ".png"))
                               .string();
  if (w16_SavePNG(bits->bitmap, nullptr, path.c_str()))
    std::fprintf(stderr, "the canvas is in %s\n", path.c_str());
}

ImageDrawTarget Canvas::target(bool xorMode, COLORREF xorColour) const {
  return {bits->dcState, bits, 0, 0, xorMode, xorColour};
}

uint32 Canvas::pixel(int32 x, int32 y) const {
  return w16_PixelRGB(bits->bitmap, static_cast<INT16>(x), static_cast<INT16>(y));
}

// FillRect leaves out the right and bottom edges: {0, 0, 2, 3} paints columns 0 and 1. The colour
// is a COLORREF with red in the low byte, whereas pixel() answers 0xRRGGBB.
void Canvas::fill(const RECT &area, COLORREF colour) const {
  HDC dc = AcquireDc(bits, bits->dcState);
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &area, brush);
  DeleteObject(brush);
  ReleaseDc(bits->dcState);
}

uint32 Canvas::count(const RECT &area, uint32 rgb) const {
  return w16_CountPixels(bits->bitmap, &area, rgb);
}

}  // namespace tk
