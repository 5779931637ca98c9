/*
 * awtimage.h: ImageBits, the native half of a Java ImageRepresentation,
 * and the call that draws one onto a graphics context's device.
 *
 * An offscreen image owns a memory device context with a device bitmap
 * selected for its whole life; graphics contexts draw into it through its
 * DcState.  A produced image holds device-independent bits instead (8 bits
 * per pixel over the screen palette, or 24 bits blue-green-red), made at
 * the first delivery, and a 1-bit mask (white transparent, black opaque)
 * made when the first pixel that is not fully opaque arrives; device
 * bitmaps for it exist only during one draw.  Rows at and beyond
 * rowsDelivered were never delivered and are not drawn.  Every buffer is
 * freed by the destructor, so disposal leaves no GDI object or global
 * block behind.
 */
#ifndef AWTIMAGE_H
#define AWTIMAGE_H

#include "awtdc.h"
#include "awtobject.h"
#include "beanui16/awtpalette.h"
#include "win16/gdibits.h"
#include "win16/memory.h"

class PR_VISIBLE ImageBits : public NativeObject, public DcOwner, public DcClient {
 public:
  ImageBits();
  ~ImageBits() override;
  int16 request(void *) override { return 1; }

  DcState *getDcState() override { return dcState; }
  HDC initialDc() override;
  HDC acquireDc() override { return 0; }
  void releaseDc(HDC dc) override;
  HBRUSH backgroundBrush() override;
  HWND windowHandle() override { return 0; }
  void applyState(HDC dc) override;

  bool offscreen() const { return dcState != nullptr; }
  // Bits per pixel of the pixel bitmap, 0 before it exists.
  int32 pixelBits() const { return pixelInfo != nullptr ? pixelInfo->bmiHeader.biBitCount : 0; }

  HPALETTE palette = 0;                     // the screen palette's (produced images)
  DcState *dcState = nullptr;               // offscreen images only
  HBITMAP bitmap = 0;                       // offscreen: the memory context's bitmap
  HBITMAP previousBitmap = 0;               // what the memory context held before
  int32 sourceWidth = 0, sourceHeight = 0;  // the size the producer delivers
  int32 width = 0, height = 0;              // the size of this representation
  int32 stride = 0;                         // bytes per row of the pixel bitmap
  int32 hints = 0;                          // ImageConsumer hint bits
  int16 *rgbErrors = nullptr;               // (width + 2) x 3 dithering errors
  int16 *alphaErrors = nullptr;             // width + 2 alpha errors
  uint32 *colourCache = nullptr;            // palette index per 8-bit pixel value
  uint8 *cacheFilled = nullptr;             // 256 flags of colourCache
  int32 rowsDelivered = 0;                  // one past the lowest row delivered
  uint8 *rowsDone = nullptr;                // per row, with COMPLETESCANLINES
  HRGN delivered = 0;                       // union of the rectangles delivered
  HGLOBAL pixelMemory = 0;                  // the locked bits of the pixel bitmap
  BITMAPINFO *pixelInfo = nullptr;
  uint8 *pixels = nullptr;
  HGLOBAL maskMemory = 0;  // the locked bits of the mask
  BITMAPINFO *maskInfo = nullptr;
  HBITMAP maskBitmap = 0;  // during one draw
  uint8 *mask = nullptr;
  COLORREF lastBackground = 0;               // the colour the last draw used
  GdiCacheEntry *backgroundEntry = nullptr;  // always null: WHITE_BRUSH
  HObject *java = nullptr;                   // the ImageRepresentation
  PaletteState *paletteState = nullptr;      // one reference held
  RGBQUAD *colourTable = nullptr;            // of an 8-bit pixel bitmap
  HDC drawDc1 = 0, drawDc2 = 0;              // during one draw
};

// What a draw needs of the graphics context it draws onto.
struct ImageDrawTarget {
  DcState *state;    // the context's wrapper
  DcClient *client;  // acquires the device context
  int32 originX, originY;
  bool xorMode;
  COLORREF xorColour;  // the brush colour of XOR drawing
};

// Draws the image's top-left corner at (x, y) of the target (its origin
// added).  `background` is a java.awt.Color or null.
PR_VISIBLE void DrawImageBits(ImageBits *image, const ImageDrawTarget &target, int32 x, int32 y,
                              HObject *background);

// The native half of an ImageRepresentation, or null.
PR_VISIBLE ImageBits *ImageBitsOf(HObject *representation);

// The graphics module answers the target of a Java graphics object (false:
// it has no native half); imageDraw asks it.
typedef bool (*ImageDrawTargetHook)(HObject *graphics, ImageDrawTarget *target);
PR_VISIBLE void SetImageDrawTargetHook(ImageDrawTargetHook hook);

// The pixel conversion behind setBytePixels and setIntPixels: the
// rectangle (x, y, w, h) of Java pixels (pixelSize 8: a byte array, 32:
// an int array) read through the colour model into the image.  1 after a
// conversion, 0 when nothing maps to a destination pixel, -1 on refusal
// (an exception may be pending).
PR_VISIBLE int32 ConvertPixels(HObject *model, COLORREF background, int32 x, int32 y, int32 w,
                               int32 h, HArray *pixels, int32 off, int32 pixelSize, int32 scansize,
                               ImageBits *image);

// Between the image modules: the pixel bitmap made at the first delivery
// (8 bits when the model has at most 8 bits per pixel or the display is a
// palette device of 8 bits, else 24; without memory the pixels are not
// stored); the
// mask made when the first pixel that is not opaque arrives, with every
// pixel stored before it marked opaque (those of the conversion running
// now: the rows from firstRow to row - 1 and, of row, the columns before
// column, all between x0 and x1); and the bookkeeping of a converted
// rectangle.
struct StoredArea {
  int32 x0, x1, firstRow, row, column;
};
void EnsurePixelBitmap(ImageBits *image, HObject *model);
void EnsureMask(ImageBits *image, const StoredArea &stored);
void NoteDelivery(ImageBits *image, int32 x0, int32 y0, int32 x1, int32 y1);
PR_VISIBLE int32 MaskStride(int32 width);

// A Java IndexColorModel of 256 entries of a table {blue, green, red, 0};
// null with the exception pending when it cannot be made.
PR_VISIBLE HObject *ColourModelOfTable(const uint8 *table);

#endif
