// awtimage.cpp: ImageBits, its bitmaps and mask, the delivery
// bookkeeping, drawing, reading back, and the natives of
// ImageRepresentation, OffScreenImageSource and ColorModel (awtimage.h,
// beanui16/awtimage.h).
#include "beanui16/awtimage.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "awtimage.h"
#include "awtimagefields.h"
#include "basert16/prhost.h"
#include "beanui16/awtfont.h"
#include "beanui16/awttoolkit.h"
#include "beanvm16/jvbasis.h"
#include "beanvm16/jvcallin.h"
#include "beanvm16/jvexcept.h"
#include "beanvm16/jvexec.h"
#include "beanvm16/jvobject.h"
#include "win16/gdidraw.h"
#include "win16/gdipal.h"
#include "win16/gdirgn.h"
#include "win16/paint.h"
#include "win16/window.h"

namespace {

// Bitmap sides and blit coordinates go to GDI as INT16, so a larger side would wrap to a negative
// number in the casts below.
constexpr int32 kLargestBitmapSide = 32767;
constexpr size_t kHeaderBytes = sizeof(BITMAPINFOHEADER);
// Each header block has room for one colour more than its table holds.
constexpr size_t kEightBitInfoBytes = kHeaderBytes + 257 * sizeof(RGBQUAD);
// A 24-bit bitmap needs no colour table, so the one RGBQUAD here is just the spare entry: 40 + 4 =
// 44 bytes.
constexpr size_t kTrueColourInfoBytes = kHeaderBytes + sizeof(RGBQUAD);
constexpr size_t kMaskInfoBytes = kHeaderBytes + 3 * sizeof(RGBQUAD);
// Where the source equals the brush the two cancel and the destination keeps its value.
// drawProduced relies on this for transparent pixels in XOR mode.
constexpr DWORD kXorBlit = 0x00960000;  // destination ^ source ^ brush
constexpr DWORD kBrushWhereWhite =
    0x00E20000;  // brush under the mask's white, source under its black
// Used with the picture as destination and the mask as source: the picture turns black where the
// mask is white (transparent) and stays as it is where the mask is black.
constexpr DWORD kSourceAndNotMask = 0x00220000;
static_assert(kEightBitInfoBytes == 1068 && kTrueColourInfoBytes == 44 && kMaskInfoBytes == 52,
              "the bitmap headers have the sizes the formats give");

// Each row pairs a Java field, by class, name and descriptor, with the offset of the struct member
// that reads it. A member moved or added in one of those structs needs its row here to agree,
// since the natives read the fields by position.
constexpr AwtFieldOffset kImageFieldOffsets[] = {
    {JV_IMAGE_REPRESENTATION, "image", "Ljava/awt/Image;", offsetof(RepresentationFields, image)},
    {JV_IMAGE_REPRESENTATION, "pData", "I", offsetof(RepresentationFields, pData)},
    {JV_IMAGE_REPRESENTATION, "srcW", "I", offsetof(RepresentationFields, srcW)},
    {JV_IMAGE_REPRESENTATION, "srcH", "I", offsetof(RepresentationFields, srcH)},
    {JV_IMAGE_REPRESENTATION, "width", "I", offsetof(RepresentationFields, width)},
    {JV_IMAGE_REPRESENTATION, "height", "I", offsetof(RepresentationFields, height)},
    {JV_IMAGE_REPRESENTATION, "hints", "I", offsetof(RepresentationFields, hints)},
    {JV_IMAGE_REPRESENTATION, "availinfo", "I", offsetof(RepresentationFields, availinfo)},
    {JV_IMAGE_REPRESENTATION, "newbits", "Ljava/awt/Rectangle;",
     offsetof(RepresentationFields, newbits)},
    {"java/awt/image/ColorModel", "pData", "I", offsetof(ColorModelFields, pData)},
    {"java/awt/image/ColorModel", "pixel_bits", "I", offsetof(ColorModelFields, pixelBits)},
    {"java/awt/image/IndexColorModel", "rgb", "[I", offsetof(IndexModelFields, rgb)},
    {"java/awt/image/IndexColorModel", "map_size", "I", offsetof(IndexModelFields, mapSize)},
    {"java/awt/image/IndexColorModel", "opaque", "Z", offsetof(IndexModelFields, opaque)},
    {"java/awt/image/IndexColorModel", "transparent_index", "I",
     offsetof(IndexModelFields, transparentIndex)},
    {"java/awt/image/DirectColorModel", "red_mask", "I", offsetof(DirectModelFields, redMask)},
    {"java/awt/image/DirectColorModel", "green_mask", "I", offsetof(DirectModelFields, greenMask)},
    {"java/awt/image/DirectColorModel", "blue_mask", "I", offsetof(DirectModelFields, blueMask)},
    {"java/awt/image/DirectColorModel", "alpha_mask", "I", offsetof(DirectModelFields, alphaMask)},
    {"java/awt/image/DirectColorModel", "red_offset", "I", offsetof(DirectModelFields, redOffset)},
    {"java/awt/image/DirectColorModel", "green_offset", "I",
     offsetof(DirectModelFields, greenOffset)},
    {"java/awt/image/DirectColorModel", "blue_offset", "I",
     offsetof(DirectModelFields, blueOffset)},
    {"java/awt/image/DirectColorModel", "alpha_offset", "I",
     offsetof(DirectModelFields, alphaOffset)},
    {JV_OFFSCREEN_IMAGE_SOURCE, "image", "Ljava/awt/Image;",
     offsetof(OffScreenSourceFields, image)},
    {JV_OFFSCREEN_IMAGE_SOURCE, "width", "I", offsetof(OffScreenSourceFields, width)},
    {JV_OFFSCREEN_IMAGE_SOURCE, "height", "I", offsetof(OffScreenSourceFields, height)},
    {JV_OFFSCREEN_IMAGE_SOURCE, "baseIR", JV_DESCRIPTOR(JV_IMAGE_REPRESENTATION),
     offsetof(OffScreenSourceFields, representation)},
    {JV_OFFSCREEN_IMAGE_SOURCE, "theConsumer", "Ljava/awt/image/ImageConsumer;",
     offsetof(OffScreenSourceFields, consumer)},
};

// Null until SetImageDrawTargetHook is called; imageDraw draws nothing before then.
ImageDrawTargetHook g_drawTarget = nullptr;

RepresentationFields *representation(HObject *object) {
  return JavaFields<RepresentationFields>(object);
}

// The step through uint32 keeps an address with its top bit set from being sign-extended where
// pointers are wider than 32 bits.
ImageBits *bitsAt(int32 address) {
  return reinterpret_cast<ImageBits *>(static_cast<uintptr_t>(static_cast<uint32>(address)));
}
int32 addressOf(ImageBits *image) { return static_cast<int32>(reinterpret_cast<uintptr_t>(image)); }

// A zeroed, locked moveable block of rows x stride bytes, or null.
uint8 *lockedRows(int32 rows, int32 stride, HGLOBAL *memory) {
  *memory = 0;
  // The product is taken in 64 bits, so a large image fails the limit test below instead of
  // wrapping to a small allocation.
  const int64 size = int64{rows} * stride;
  if (size <= 0 || size > int64{W16_GLOBAL_MAX_BLOCK}) return nullptr;
  *memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<DWORD>(size));
  if (*memory == 0) return nullptr;
  return static_cast<uint8 *>(GlobalLock(*memory));
}

// Both the handle and the pointer are reset, so a second call does nothing. The block is unlocked
// first because lockedRows hands it out locked.
void freeRows(HGLOBAL *memory, uint8 **bits) {
  if (*memory != 0) {
    GlobalUnlock(*memory);
    GlobalFree(*memory);
  }
  *memory = 0;
  *bits = nullptr;
}

// The block comes zeroed, which leaves biCompression at 0, meaning uncompressed. The positive
// height makes the bitmap bottom-up, which is why pixelRow and maskRow count rows from the end.
// The caller frees the block with rt_free.
BITMAPINFO *newHeader(size_t bytes, int32 width, int32 height, WORD bitCount, DWORD colours) {
  auto *info = static_cast<BITMAPINFO *>(rt_calloc(1, bytes));
  if (info == nullptr) return nullptr;
  BITMAPINFOHEADER &h = info->bmiHeader;
  h.biSize = kHeaderBytes;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = bitCount;
  h.biClrUsed = h.biClrImportant = colours;
  return info;
}

// True just for a screen that has a hardware palette and 8 bits per pixel; EnsurePixelBitmap then
// stores even true-colour sources as palette indexes.
bool paletteDisplay8() {
  HWND desktop = GetDesktopWindow();
  HDC dc = GetDC(desktop);
  const bool palette =
      (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) != 0 && GetDeviceCaps(dc, BITSPIXEL) == 8;
  ReleaseDC(desktop, dc);
  return palette;
}

// Drops what is needed only while pixels are still arriving; the pixels and the mask stay. Both
// finish and the destructor come here, so every pointer and the region are cleared after release.
void freeConversionBuffers(ImageBits *image) {
  rt_free(image->rgbErrors);
  rt_free(image->alphaErrors);
  rt_free(image->colourCache);
  rt_free(image->cacheFilled);
  rt_free(image->rowsDone);
  image->rgbErrors = image->alphaErrors = nullptr;
  image->colourCache = nullptr;
  image->cacheFilled = image->rowsDone = nullptr;
  if (image->delivered != 0) DeleteObject(image->delivered);
  image->delivered = 0;
}

// Row 0 is the top of the picture but the last row in memory: with a height of 10, row 0 lies 9
// strides in and row 9 at the start.
uint8 *pixelRow(ImageBits *image, int32 row) {
  return image->pixels + (image->height - 1 - row) * image->stride;
}
uint8 *maskRow(ImageBits *image, int32 row) {
  return image->mask + (image->height - 1 - row) * MaskStride(image->width);
}

// Marks columns [from, to) of a mask row opaque.
void markOpaque(ImageBits *image, int32 row, int32 from, int32 to) {
  // Bits run from the high end of each byte: column 10 is byte 1, bit 0x20. A set bit means
  // opaque, and an empty range (from >= to) changes nothing.
  uint8 *bits = maskRow(image, row);
  for (int32 k = from; k < to; ++k)
    bits[k / 8] = static_cast<uint8>(bits[k / 8] | (0x80 >> (k % 8)));
}

// Walks the region's bounding box and tests each pixel, since the union of delivered rectangles
// need not be a rectangle itself. The loops stop at the image's edge so that no bit outside the
// mask is written.
void markRegionOpaque(ImageBits *image, HRGN region) {
  RECT box;
  GetRgnBox(region, &box);
  for (int32 row = box.top; row < box.bottom && row < image->height; ++row)
    for (int32 k = box.left; k < box.right && k < image->width; ++k)
      if (PtInRegion(region, static_cast<INT16>(k), static_cast<INT16>(row)))
        markOpaque(image, row, k, k + 1);
}

// Ties a new ImageBits to its Java object: the sizes and hints copied,
// and the screen palette's reference taken when asked for.
void tie(ImageBits *image, HObject *java, bool withPalette) {
  const RepresentationFields *f = representation(java);
  image->java = java;
  image->sourceWidth = f->srcW;
  image->sourceHeight = f->srcH;
  image->width = f->width;
  image->height = f->height;
  image->hints = f->hints;
  if (!withPalette) return;
  // This takes a reference that the destructor gives back. The palette handle copied from it is
  // borrowed and must not be deleted here.
  image->paletteState = GetScreenPaletteState();
  if (image->paletteState != nullptr) image->palette = image->paletteState->palette;
}

// Stores the new object's address in the Java object's pData, so later natives find it through
// ImageBitsOf. The caller must have checked that no ImageBits is tied yet, or the old one would be
// lost.
ImageBits *newTiedImage(HObject *java, bool withPalette) {
  auto *image = new ImageBits();
  if (image == nullptr) return nullptr;
  tie(image, java, withPalette);
  representation(java)->pData = addressOf(image);
  return image;
}

// Both bits must be set, because the Java width and height mean something only once each has been
// announced.
bool hasSize(const RepresentationFields *f) {
  return (f->availinfo & (kImageWidth | kImageHeight)) == (kImageWidth | kImageHeight);
}

// Whether the rectangle's pixels lie in the array: the product h x
// scansize the producer's contract bounds, and every index the rows reach.
bool pixelRangeFits(HArray *pixels, int32 w, int32 h, int32 off, int32 scansize) {
  const int64 length = ArrayLength(pixels);
  // This test alone is not enough. With w 4, h 3, off 2 and scansize 5 the product is 15, but the
  // last row starts at 12 and reaches index 15, so 16 elements are needed.
  if (int64{h} * scansize > length) return false;
  const int64 lastRow = off + int64{h - 1} * scansize;
  // A negative scansize walks backwards through the array, so either the first or the last row can
  // hold the lowest index; both ends are compared.
  const int64 lowest = lastRow < off ? lastRow : off,
              highest = (lastRow > off ? lastRow : off) + w - 1;
  return lowest >= 0 && highest < length;
}

// Shared by the byte and int natives. Returns -1 for bad arguments, 0 when there is no image to
// store into, and otherwise what ConvertPixels returns.
int32 setPixels(HObject *self, int32 x, int32 y, int32 w, int32 h, HObject *model, HArray *pixels,
                int32 off, int32 scansize, int32 pixelSize) {
  ExecEnv *ee = EE();
  if (self == nullptr || model == nullptr || pixels == nullptr) {
    SignalError(ee, "java/lang/NullPointerException", nullptr);
    return -1;
  }
  // An empty rectangle is refused without an exception. This must come before the range check,
  // which counts on h being at least 1.
  if (w <= 0 || h <= 0) return -1;
  if (!pixelRangeFits(pixels, w, h, off, scansize)) {
    SignalError(ee, "java/lang/ArrayIndexOutOfBoundsException", nullptr);
    return -1;
  }
  ImageBits *image = ImageBitsOf(self);
  // The native image is made on the first delivery after the size is known; until then deliveries
  // are dropped with result 0.
  if (image == nullptr && hasSize(representation(self))) image = newTiedImage(self, true);
  if (image == nullptr) return 0;
  return ConvertPixels(model, 0, x, y, w, h, pixels, off, pixelSize, scansize, image);
}

// Gives the Java object a fresh bitmap to draw into, replacing one it may already have. On failure
// pData stays 0, or whatever was tied before if the size itself is refused.
void offscreenInit(HObject *self) {
  if (self == nullptr) return;
  ExecEnv *ee = EE();
  RepresentationFields *f = representation(self);
  if (f->width < 1 || f->height < 1) {
    SignalError(ee, "java/lang/IllegalArgumentException", nullptr);
    return;
  }
  // The Java field is cleared before the old image is disposed of, so the object does not point at
  // a dead ImageBits if the steps below fail.
  if (ImageBits *old = ImageBitsOf(self)) {
    f->pData = 0;
    old->dispose();
  }
  auto *image = new ImageBits();
  if (image != nullptr) {
    image->sourceWidth = image->width = f->width;
    image->sourceHeight = image->height = f->height;
    image->dcState = CreateDcState(image);
  }
  // The bitmap is tested on its own because initialDc can return a device context although its
  // bitmap could not be created.
  if (image == nullptr || image->dcState == nullptr || image->bitmap == 0) {
    if (image != nullptr) image->dispose();
    SignalError(ee, "java/lang/OutOfMemoryError", nullptr);
    return;
  }
  // A new bitmap's contents are undefined, so it is filled before anything can be drawn on or read
  // from it.
  if (HDC dc = AcquireDc(image, image->dcState)) {
    const RECT all = {0, 0, static_cast<INT16>(image->width), static_cast<INT16>(image->height)};
    FillRect(dc, &all, image->backgroundBrush());
    ReleaseDc(image->dcState);
  }
  f = representation(self);
  // Published last, once the bitmap exists: sendPixels takes kImageComplete as leave to read the
  // image back.
  f->pData = addressOf(image);
  f->availinfo = kImageComplete;
}

int32 javaColourOf(HObject *color) {
  return execute_java_dynamic_method(EE(), color, "getRGB", "()I");
}

// Turns Java's 0xAARRGGBB into a palette-relative reference and drops the alpha. For example
// 0xFFFF8040 gives red 255, green 128, blue 64, that is 0x024080FF.
COLORREF paletteRelative(int32 rgb) {
  return PALETTERGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// Steps b to e of drawing a produced image, onto dc at (x, y).
void drawProduced(ImageBits *image, HDC dc, int32 x, int32 y, const ImageDrawTarget &target,
                  HObject *background, HBRUSH xorBrush) {
  // The palette has to be realized before the bitmaps are made, because SetDIBits matches the
  // colours against the palette selected in dc.
  if (image->palette != 0) {
    SelectPalette(dc, image->palette, TRUE);
    RealizePalette(dc);
  }
  // The bitmaps have the full height, but only the rows down to the lowest one delivered are
  // blitted, so a picture still loading does not paint its missing lower part.
  const INT16 w = static_cast<INT16>(image->width), rows = static_cast<INT16>(image->rowsDelivered);
  image->drawDc1 = CreateCompatibleDC(dc);
  HBITMAP picture = CreateCompatibleBitmap(dc, w, static_cast<INT16>(image->height));
  if (picture != 0 && image->pixels != nullptr)
    SetDIBits(dc, picture, 0, static_cast<UINT>(image->height), image->pixels, image->pixelInfo,
              DIB_RGB_COLORS);
  image->drawDc2 = CreateCompatibleDC(dc);
  if (image->mask != nullptr) {
    // Made in the colour format of dc rather than monochrome, so the mask's white and black become
    // all-ones and all-zeros pixels that the raster operations below can combine with the picture.
    image->maskBitmap = CreateCompatibleBitmap(dc, w, static_cast<INT16>(image->height));
    if (image->maskBitmap != 0)
      SetDIBits(dc, image->maskBitmap, 0, static_cast<UINT>(image->height), image->mask,
                image->maskInfo, DIB_RGB_COLORS);
  }
  // Selected only after SetDIBits, which requires that its bitmap not be selected into a device
  // context.
  const HGDIOBJ previous1 = SelectObject(image->drawDc1, picture);
  HGDIOBJ previous2 = 0;
  DWORD rop = target.xorMode ? kXorBlit : SRCCOPY;
  // With a mask, the transparent pixels of the picture are prepared first, in one of three ways,
  // so that the final blit either leaves the target alone there or shows the background colour.
  if (image->maskBitmap != 0) {
    previous2 = SelectObject(image->drawDc2, image->maskBitmap);
    HBRUSH brush = 0, made = 0;
    DWORD fill = kSourceAndNotMask;
    // Transparent pixels take the XOR colour. The final blit then computes target ^ colour ^
    // colour, which is the target unchanged.
    if (target.xorMode) {
      brush = xorBrush;
      fill = kBrushWhereWhite;
      image->lastBackground = target.xorColour;
    } else if (background != nullptr) {
      // Transparent pixels take the background colour, after which a plain copy draws the whole
      // rectangle.
      image->lastBackground = paletteRelative(javaColourOf(background));
      brush = made = CreateSolidBrush(image->lastBackground);
      fill = kBrushWhereWhite;
    } else {
      image->lastBackground = 0;
    }
    // Selected into the picture's device context because that is the destination of the next blit,
    // and a raster operation takes its brush from there.
    const HGDIOBJ previousBrush = brush != 0 ? SelectObject(image->drawDc1, brush) : 0;
    BitBlt(image->drawDc1, 0, 0, w, rows, image->drawDc2, 0, 0, fill);
    if (previousBrush != 0) SelectObject(image->drawDc1, previousBrush);
    // Only the brush made here is deleted, and only after it has been deselected; xorBrush belongs
    // to DrawImageBits.
    if (made != 0) DeleteObject(made);
    // Without a background the target is ANDed with the mask, which blackens it under opaque
    // pixels and keeps it elsewhere. The picture is black where transparent, so ORing it in fills
    // exactly the holes: target & 0 | picture, or target & 1 | 0.
    if (!target.xorMode && background == nullptr) {
      BitBlt(dc, static_cast<INT16>(x), static_cast<INT16>(y), w, rows, image->drawDc2, 0, 0,
             SRCAND);
      rop = SRCPAINT;
    }
  }
  BitBlt(dc, static_cast<INT16>(x), static_cast<INT16>(y), w, rows, image->drawDc1, 0, 0, rop);
  // The old bitmaps go back in first, since a bitmap still selected into a device context cannot
  // be deleted.
  SelectObject(image->drawDc1, previous1);
  if (previous2 != 0) SelectObject(image->drawDc2, previous2);
  if (picture != 0) DeleteObject(picture);
  if (image->maskBitmap != 0) DeleteObject(image->maskBitmap);
  // The handles are zeroed here and below because the destructor frees any that are not 0.
  image->maskBitmap = 0;
  DeleteDC(image->drawDc1);
  DeleteDC(image->drawDc2);
  image->drawDc1 = image->drawDc2 = 0;
}

// Copies n bytes into a Java byte array from `at` on, piece by piece.
void copyIntoBytes(HArray *array, int32 at, const uint8 *from, int32 n) {
  while (n > 0) {
    auto *to = static_cast<uint8 *>(ArrayElementAddress(array, at));
    if (to == nullptr) return;
    // An element address is good only up to the end of its piece. A copy of 25 bytes that starts
    // 10 bytes before a piece ends goes as 10 and then 15.
    const int32 room = ARRAY_PIECE_BYTES - at % ARRAY_PIECE_BYTES;
    const int32 chunk = n < room ? n : room;
    std::memcpy(to, from, static_cast<size_t>(chunk));
    at += chunk;
    from += chunk;
    n -= chunk;
  }
}

// Asked after calls into Java, which may have thrown or cleared the source's consumer field; in
// either case delivery must end.
bool stopped(ExecEnv *ee, HObject *source) {
  return exceptionOccurred(ee) || JavaFields<OffScreenSourceFields>(source)->consumer == nullptr;
}

// The image's pixels as an 8-bit DIB of the bitmap they are shown in, its
// colour table filled; false when something could not be had.
bool readEightBit(ImageBits *image, HDC desktopDc, BITMAPINFO *info, uint8 *bits) {
  HBITMAP source = image->bitmap, made = 0;
  // An offscreen image is read from its own bitmap. A produced one has none, so its pixels go
  // through a temporary screen-compatible bitmap, which is deleted below.
  if (source == 0) {
    made = source = CreateCompatibleBitmap(desktopDc, static_cast<INT16>(image->width),
                                           static_cast<INT16>(image->height));
    if (made != 0 && image->pixels != nullptr)
      SetDIBits(desktopDc, made, 0, static_cast<UINT>(image->height), image->pixels,
                image->pixelInfo, DIB_RGB_COLORS);
  }
  // With an 8-bit header and DIB_RGB_COLORS, GetDIBits writes the colour table into info along
  // with the pixels; readBack builds the colour model from it.
  const bool read = source != 0 && GetDIBits(desktopDc, source, 0, static_cast<UINT>(image->height),
                                             bits, info, DIB_RGB_COLORS) != 0;
  if (made != 0) DeleteObject(made);
  return read;
}

// Plays the image into the source's consumer: hints, then the colour model, then one row at a time
// from the top. The consumer is read anew from the source for each call, because an earlier call
// may have changed it.
void readBack(ExecEnv *ee, HObject *source, ImageBits *image) {
  if (exceptionOccurred(ee)) return;
  execute_java_dynamic_method(ee, JavaFields<OffScreenSourceFields>(source)->consumer, "setHints",
                              "(I)V", kTopDownLeftRight | kCompleteScanLines | kSinglePass);
  if (stopped(ee, source)) return;
  // DIB rows are padded to 4 bytes: a width of 5 gives 8. The same figure serves as the scansize
  // passed to setPixels.
  const int32 rowBytes = (image->width + 3) & ~3;
  // One array is reused for every row, so its contents change with the next setPixels call.
  HArray *row = ArrayAlloc(T_BYTE, rowBytes);
  if (row == nullptr) {
    SignalError(ee, "java/lang/NullPointerException", nullptr);
    return;
  }
  HWND desktop = GetDesktopWindow();
  HDC dc = GetDC(desktop);
  BITMAPINFO *info = newHeader(kEightBitInfoBytes, image->width, image->height, 8, 256);
  HGLOBAL memory = 0;
  uint8 *bits = lockedRows(image->height, rowBytes, &memory);
  if (info != nullptr) info->bmiHeader.biSizeImage = static_cast<DWORD>(image->height * rowBytes);
  // When a buffer or the read fails, control falls through to the common release below and the
  // consumer gets no pixels.
  if (info != nullptr && bits != nullptr && readEightBit(image, dc, info, bits)) {
    HObject *model = ColourModelOfTable(reinterpret_cast<const uint8 *>(info->bmiColors));
    if (model != nullptr)
      execute_java_dynamic_method(ee, JavaFields<OffScreenSourceFields>(source)->consumer,
                                  "setColorModel", "(Ljava/awt/image/ColorModel;)V", model);
    for (int32 i = 0; model != nullptr && i < image->height && !stopped(ee, source); ++i) {
      // The bitmap is bottom-up, so row i of the picture is taken from height - 1 - i. Only the
      // width is copied, not the padding.
      copyIntoBytes(row, 0, bits + (image->height - 1 - i) * rowBytes, image->width);
      execute_java_dynamic_method(ee, JavaFields<OffScreenSourceFields>(source)->consumer,
                                  "setPixels", "(IIIILjava/awt/image/ColorModel;[BII)V", 0, i,
                                  image->width, 1, model, row, 0, rowBytes);
    }
  }
  freeRows(&memory, &bits);
  rt_free(info);
  ReleaseDC(desktop, dc);
}

}  // namespace

ImageBits::ImageBits() : NativeObject(nullptr) {}

// The order matters. The device context is detached from the shared state before the reference
// goes, the bitmap is deselected before it is deleted, and the context itself is deleted after
// that.
ImageBits::~ImageBits() {
  freeRows(&pixelMemory, &pixels);
  rt_free(pixelInfo);
  pixelInfo = nullptr;
  colourTable = nullptr;
  freeRows(&maskMemory, &mask);
  rt_free(maskInfo);
  maskInfo = nullptr;
  // From here the memory device context belongs to this destructor; other holders of the DcState
  // no longer reach it.
  const HDC memoryDc = DetachImageDc(dcState);
  ReleaseDcReference(dcState);
  dcState = nullptr;
  if (bitmap != 0) {
    SelectObject(memoryDc, previousBitmap);
    DeleteObject(bitmap);
  }
  if (maskBitmap != 0) DeleteObject(maskBitmap);
  if (drawDc1 != 0) DeleteDC(drawDc1);
  if (drawDc2 != 0) DeleteDC(drawDc2);
  freeConversionBuffers(this);
  ReleaseCachedBrush(backgroundEntry);
  if (memoryDc != 0) DeleteDC(memoryDc);
  ReleasePaletteReference(paletteState);
}

// Creates the memory device context and, as a side effect, the bitmap and previousBitmap. The
// bitmap stays 0 when it cannot be had, which offscreenInit checks.
HDC ImageBits::initialDc() {
  if (width > kLargestBitmapSide || height > kLargestBitmapSide) return 0;
  HWND desktop = GetDesktopWindow();
  HDC screen = GetDC(desktop);
  HDC dc = CreateCompatibleDC(screen);
  // Made compatible with the screen, not with dc: a new memory device context holds a monochrome
  // bitmap, and a bitmap compatible with that would be monochrome too.
  bitmap = dc != 0 ? CreateCompatibleBitmap(screen, static_cast<INT16>(width),
                                            static_cast<INT16>(height))
                   : 0;
  ReleaseDC(desktop, screen);
  // The original bitmap is kept so that the destructor can select it back before deleting ours.
  if (bitmap != 0) previousBitmap = static_cast<HBITMAP>(SelectObject(dc, bitmap));
  return dc;
}

// Puts stock objects in place of the pen, brush and font last used, which can then be deleted
// because they are no longer selected.
void ImageBits::releaseDc(HDC dc) {
  SelectObject(dc, GetStockObject(NULL_PEN));
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  SelectObject(dc, GetStockObject(DEVICE_DEFAULT_FONT));
}

// The brush is borrowed either way, from the cache entry or from the stock objects; callers must
// not delete it.
HBRUSH ImageBits::backgroundBrush() {
  return backgroundEntry != nullptr ? static_cast<HBRUSH>(backgroundEntry->object)
                                    : static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
}

// The image as a client of its own device context takes its full extent as clip, so a fill or a
// copy is not cut by the clip of a graphics context that drew before.
void ImageBits::applyState(HDC) {
  const RECT all = {0, 0, static_cast<INT16>(width), static_cast<INT16>(height)};
  SetDcClip(this, all, dcState);
}

// Bytes in a 1-bit row, rounded up to 4: widths 1 to 32 give 4, and 33 gives 8.
int32 MaskStride(int32 width) { return static_cast<int32>(((int64{width} + 31) / 8) & ~int64{3}); }

void EnsurePixelBitmap(ImageBits *image, HObject *model) {
  // The storage format is settled by the first colour model delivered; later models do not change
  // it.
  if (image->pixelInfo != nullptr) return;
  // Eight bits serve for models of at most 8 bits per pixel and for palette screens; anything else
  // is kept as 24-bit colour.
  const bool eightBit = JavaFields<ColorModelFields>(model)->pixelBits <= 8 || paletteDisplay8();
  if (eightBit) {
    image->pixelInfo = newHeader(kEightBitInfoBytes, image->width, image->height, 8, 256);
    image->stride = static_cast<int32>((int64{image->width} + 3) & ~int64{3});
    if (image->pixelInfo != nullptr) {
      image->colourTable = image->pixelInfo->bmiColors;
      if (image->paletteState != nullptr)
        PaletteColourTable(image->paletteState, reinterpret_cast<uint8 *>(image->colourTable));
    }
  } else {
    image->pixelInfo = newHeader(kTrueColourInfoBytes, image->width, image->height, 24, 0);
    // Three bytes a pixel, rounded up to 4: a width of 5 takes 15 bytes and gets 16.
    image->stride = static_cast<int32>((int64{image->width} * 3 + 3) & ~int64{3});
  }
  // The rows may fail to be allocated although the header exists, so users of pixels must test it
  // for null.
  if (image->pixelInfo != nullptr)
    image->pixels = lockedRows(image->height, image->stride, &image->pixelMemory);
}

void EnsureMask(ImageBits *image, const StoredArea &stored) {
  // The mask is made only when first asked for; an image without one is drawn fully opaque.
  if (image->mask != nullptr) return;
  if (image->maskInfo == nullptr) {
    image->maskInfo = newHeader(kMaskInfoBytes, image->width, image->height, 1, 2);
    if (image->maskInfo == nullptr) return;
    // Bit 0, a transparent pixel, becomes white and bit 1, an opaque one, black. The raster
    // operations in drawProduced depend on this assignment.
    image->maskInfo->bmiColors[0] = {255, 255, 255, 0};
    image->maskInfo->bmiColors[1] = {0, 0, 0, 0};
  }
  // The block comes zeroed, so every pixel starts out transparent.
  image->mask = lockedRows(image->height, MaskStride(image->width), &image->maskMemory);
  if (image->mask == nullptr) return;
  // What was stored before stays visible: the rectangles delivered, the
  // rows filled line by line, and this conversion's pixels so far.
  if (image->delivered != 0) markRegionOpaque(image, image->delivered);
  if (image->rowsDone != nullptr)
    for (int32 row = 0; row < image->rowsDelivered; ++row) markOpaque(image, row, 0, image->width);
  // The current conversion is opaque up to its position: full rows from firstRow to before row,
  // then the current row from x0 up to but not including column.
  for (int32 row = stored.firstRow; row < stored.row; ++row)
    markOpaque(image, row, stored.x0, stored.x1);
  markOpaque(image, stored.row, stored.x0, stored.column);
}

// Records that the half-open rectangle [x0, x1) by [y0, y1) has been stored, and leaves in the
// Java object's newbits the area that changed. Producers that promise complete scan lines are
// tracked by row, others by a region.
void NoteDelivery(ImageBits *image, int32 x0, int32 y0, int32 x1, int32 y1) {
  int32 changed = y0;
  if ((image->hints & kCompleteScanLines) != 0) {
    if (image->rowsDone == nullptr)
      image->rowsDone = static_cast<uint8 *>(rt_calloc(static_cast<size_t>(image->height), 1));
    if (image->rowsDone != nullptr) {
      // Each new row is stretched upward over the rows still missing.
      for (int32 row = y0 - 1; row >= 0 && !image->rowsDone[row]; --row) {
        if (image->pixels != nullptr)
          std::memcpy(pixelRow(image, row), pixelRow(image, row + 1),
                      static_cast<size_t>(image->stride));
        if (image->mask != nullptr)
          std::memcpy(maskRow(image, row), maskRow(image, row + 1),
                      static_cast<size_t>(MaskStride(image->width)));
        // Filled rows are not marked done, so real data can still replace them. With only row 0
        // done, delivering row 8 copies it to rows 7 up to 1, and changed ends at 1; delivering
        // row 4 later overwrites 4 and refills 3 to 1.
        changed = row;
      }
      std::memset(image->rowsDone + y0, 1, static_cast<size_t>(y1 - y0));
    }
  } else {
    auto side = [](int32 v) {
      return static_cast<INT16>(v > kLargestBitmapSide ? kLargestBitmapSide : v);
    };
    HRGN piece = CreateRectRgn(side(x0), side(y0), side(x1), side(y1));
    // The first rectangle becomes the region itself; later ones are merged into it and then
    // deleted.
    if (image->delivered == 0) {
      image->delivered = piece;
    } else if (piece != 0) {
      CombineRgn(image->delivered, image->delivered, piece, RGN_OR);
      DeleteObject(piece);
    }
  }
  // Grows only: rows that arrive out of order do not shrink the part drawProduced shows.
  if (y1 > image->rowsDelivered) image->rowsDelivered = y1;
  // The rectangle starts at the topmost stretched row, so a repaint covers the filled rows too. In
  // the example of row 8 its y is 1 and its height 9 - 1 = 8.
  HObject *rect = image->java != nullptr ? representation(image->java)->newbits : nullptr;
  if (rect != nullptr)
    *JavaFields<JavaRectangleFields>(rect) = {x0, changed, x1 - x0, y1 - changed};
}

ImageBits *ImageBitsOf(HObject *java) {
  return java != nullptr ? bitsAt(representation(java)->pData) : nullptr;
}

void SetImageDrawTargetHook(ImageDrawTargetHook hook) { g_drawTarget = hook; }

// Acquires the target's device context for the whole drawing and releases it at the end; if it
// cannot be had, nothing is drawn.
void DrawImageBits(ImageBits *image, const ImageDrawTarget &target, int32 x, int32 y,
                   HObject *background) {
  HDC dc = AcquireDc(target.client, target.state);
  if (dc == 0) return;
  HBRUSH xorBrush = 0;
  HGDIOBJ previousBrush = 0;
  if (target.xorMode) {
    xorBrush = CreateSolidBrush(target.xorColour);
    // Selected into the target because kXorBlit takes its brush from the destination, both for
    // offscreen images and in the final blit of drawProduced.
    previousBrush = SelectObject(dc, xorBrush);
  }
  const int32 atX = x + target.originX, atY = y + target.originY;
  // An offscreen image has no mask to apply, so it is copied whole and the background colour is
  // not used.
  if (image->offscreen()) {
    if (HDC source = AcquireDc(image, image->dcState)) {
      BitBlt(dc, static_cast<INT16>(atX), static_cast<INT16>(atY), static_cast<INT16>(image->width),
             static_cast<INT16>(image->height), source, 0, 0, target.xorMode ? kXorBlit : SRCCOPY);
      ReleaseDc(image->dcState);
    }
  } else {
    drawProduced(image, dc, atX, atY, target, background, xorBrush);
  }
  // The brush must leave the device context before it is deleted, and both must happen before the
  // context is released.
  if (xorBrush != 0) {
    SelectObject(dc, previousBrush);
    DeleteObject(xorBrush);
  }
  ReleaseDc(target.state);
}

// Builds an opaque Java colour model from 256 RGBQUAD entries. They are stored blue, green, red,
// reserved, so entry i has its red at 4 * i + 2. Returns null with OutOfMemoryError pending when
// an array cannot be had.
HObject *ColourModelOfTable(const uint8 *table) {
  HArray *components[3] = {};
  for (HArray *&c : components) {
    c = ArrayAlloc(T_BYTE, 256);
    if (c == nullptr) {
      SignalError(EE(), "java/lang/OutOfMemoryError", nullptr);
      return nullptr;
    }
  }
  for (int32 i = 0; i < 256; ++i) {
    *static_cast<uint8 *>(ArrayElementAddress(components[0], i)) = table[4 * i + 2];
    *static_cast<uint8 *>(ArrayElementAddress(components[1], i)) = table[4 * i + 1];
    *static_cast<uint8 *>(ArrayElementAddress(components[2], i)) = table[4 * i];
  }
  return execute_java_constructor(EE(), "java/awt/image/IndexColorModel", nullptr, "(II[B[B[B)", 8,
                                  256, components[0], components[1], components[2]);
}

bool16 CheckImageFieldOffsets(ExecEnv *ee) {
  return CheckFieldOffsets(ee, kImageFieldOffsets,
                           sizeof kImageFieldOffsets / sizeof kImageFieldOffsets[0]);
}

// The second object argument is ignored; both forms of the native do the same work.
void basis_awt_image_ImageRepresentation_offscreenInit(HObject *self, HObject *) {
  offscreenInit(self);
}
void basis_awt_image_ImageRepresentation_offscreenInit102(HObject *self) { offscreenInit(self); }

int32 basis_awt_image_ImageRepresentation_setBytePixels(HObject *self, int32 x, int32 y, int32 w,
                                                        int32 h, HObject *model, HArray *pixels,
                                                        int32 off, int32 scansize) {
  return setPixels(self, x, y, w, h, model, pixels, off, scansize, 8);
}

int32 basis_awt_image_ImageRepresentation_setIntPixels(HObject *self, int32 x, int32 y, int32 w,
                                                       int32 h, HObject *model, HArray *pixels,
                                                       int32 off, int32 scansize) {
  return setPixels(self, x, y, w, h, model, pixels, off, scansize, 32);
}

// Returns 1 when not forced and the hints lack top-down order, else 0. The hint is then set, so
// the next call returns 0 unless the hints are changed in between.
int32 basis_awt_image_ImageRepresentation_finish(HObject *self, int32 force) {
  ImageBits *image = ImageBitsOf(self);
  if (image == nullptr) return 0;
  freeConversionBuffers(image);
  const bool again = force == 0 && (image->hints & kTopDownLeftRight) == 0;
  image->hints |= kTopDownLeftRight;
  return again ? 1 : 0;
}

void basis_awt_image_ImageRepresentation_imageDraw(HObject *self, HObject *graphics, int32 x,
                                                   int32 y, HObject *background) {
  if (self == nullptr || graphics == nullptr) {
    SignalError(EE(), "java/lang/NullPointerException", nullptr);
    return;
  }
  // An image without native bits, or a graphics object for which the hook returns false, makes the
  // call do nothing, without an exception.
  ImageBits *image = ImageBitsOf(self);
  ImageDrawTarget target = {};
  if (image != nullptr && g_drawTarget != nullptr && g_drawTarget(graphics, &target))
    DrawImageBits(image, target, x, y, background);
}

void basis_awt_image_ImageRepresentation_imageStretch(HObject *, HObject *, int32, int32, int32,
                                                      int32, HObject *) {}

void basis_awt_image_ImageRepresentation_disposeImage(HObject *self) {
  ImageBits *image = ImageBitsOf(self);
  if (image == nullptr) return;
  // Cleared first, so a second dispose or a late draw finds no image and returns.
  representation(self)->pData = 0;
  image->dispose();
}

void basis_awt_image_OffScreenImageSource_sendPixels(HObject *self) {
  if (self == nullptr) return;
  ExecEnv *ee = EE();
  HObject *java = JavaFields<OffScreenSourceFields>(self)->representation;
  if (java == nullptr) return;
  // Every bit of kImageComplete has to be set; an image still being produced is refused with an
  // exception instead of being read half done.
  if ((representation(java)->availinfo & kImageComplete) != kImageComplete) {
    SignalError(ee, "java/lang/IllegalAccessError", nullptr);
    return;
  }
  ImageBits *image = ImageBitsOf(java);
  // The new image takes no palette reference, since here it is only read back. It stays tied to
  // the Java object and later calls find it.
  if (image == nullptr && hasSize(representation(java))) image = newTiedImage(java, false);
  if (image != nullptr) readBack(ee, self, image);
}

void java_awt_image_ColorModel_deletepData(HObject *) {}
