/*
 * vpfill.h: the fill kinds a shape's fill layers paint with: solid colours,
 * linear and radial gradients and bitmaps.
 *
 * The fill's owner fills a FillData (what the movie's fill style says,
 * already colour-transformed, plus the matrices from surface pixels into
 * gradient or bitmap space), points the layer's kindData at it and calls
 * FillPrepare before the pass; preparation chooses the layer's span
 * routines for the surface's depth and builds what they read: a 4x4
 * pattern of pixel values for solids, a 257-entry ramp for gradients,
 * channel tables for colour-transformed bitmaps.  FillRelease gives ramps,
 * tables and bitmap locks back after the pass.
 * Invariants: a prepared fill's routines only read its FillData, its
 * rasterizer's current row and what preparation built; a fill that cannot
 * have its ramp or bits draws as a solid of its stored colour.
 */
#ifndef VECPLAY_VPFILL_H
#define VECPLAY_VPFILL_H

#include <cstdint>

#include "vpgeom.h"
#include "vpraster.h"

namespace vp {

// The fill-style type bytes of a movie.
constexpr uint16_t kStyleSolid = 0x00;
constexpr uint16_t kStyleLinear = 0x10;
constexpr uint16_t kStyleRadial = 0x12;
constexpr uint16_t kStyleBitmapRepeat = 0x40;
constexpr uint16_t kStyleBitmapClipped = 0x41;

// The bitmap formats.
enum BitmapFormat : uint16_t {
  kBitmap1 = 0,
  kBitmap2 = 1,
  kBitmap4 = 2,
  kBitmap8 = 3,  // through the palette
  kBitmap555 = 4,
  kBitmap32 = 5,  // blue, green, red, alpha
};

// A decoded bitmap; its decoder creates it and its character frees it.
struct BitmapImage {
  uint8_t *bits;         // valid while locked
  uint8_t *palette;      // formats 0..3: a 16-bit count, then 256 colours b, g, r, a
  uint16_t format;       // BitmapFormat
  uint16_t width, height;
  uint32_t rowBytes;
  uint16_t lockCount;
  uint16_t paletteHasAlpha;
  HGLOBAL bitsHandle;    // movable, rowBytes x height
};

// Row bytes of a bitmap row; 0 for an unknown format.
uint32_t BitmapRowBytes(uint16_t format, uint16_t width);
// Whether the bits of an image of that size fit one global block (and
// the format is known); the size is formed without wrapping.
bool BitmapBitsFit(uint16_t format, uint32_t width, uint32_t height);
// palette (formats 0..3) holds count colours of four bytes b, g, r, a; the
// rest of the 256 are transparent black.  False when memory is short or
// the bits do not fit one global block.
bool BitmapImageCreate(uint16_t format, uint16_t width, uint16_t height, const uint8_t *palette,
                       uint16_t count, BitmapImage &image);
void BitmapImageLock(BitmapImage &image);
void BitmapImageUnlock(BitmapImage &image);
void BitmapImageFree(BitmapImage &image);

// A colour transform as four channel tables and whether alpha needs care.
struct ColorTable {
  uint8_t red[256], green[256], blue[256], alpha[256];
  uint8_t alphaHandling;
};
static_assert(sizeof(ColorTable) == kColorTableBytes, "a colour table is one pool item");

// A gradient's colours at its 257 positions: blue, green, red, alpha,
// premultiplied.
struct GradientRamp {
  uint8_t entries[257][4];
};
static_assert(sizeof(GradientRamp) <= kGradientRampBytes, "a ramp is one pool item");

using BitmapFetch = void (*)(const BitmapImage &image, const uint8_t *pixel, WideColor &out);
using BitmapBlit = void (*)(FillLayer &fill, const WideColor *colors, int32_t x0, int32_t x1);

// What a fill's kind keeps: the layer's kindData.
struct FillData {
  uint16_t type;            // kStyle*
  uint8_t pattern[4][16];   // solid: 4 rows of 4 pixels in the surface's format
  // Gradients.
  FixedMatrix gradientMatrix;  // as parsed
  FixedMatrix toGradient;      // surface pixels x 256 to gradient space
  GradientRecord gradient;     // colours already transformed
  GradientRamp *ramp;          // none until prepared
  // Bitmaps.
  BitmapImage *image;          // null: no such character
  uint16_t inset;              // the valid area is one pixel smaller each way
  FixedMatrix bitmapMatrix;    // as parsed
  FixedMatrix toBitmap;        // surface pixels to bitmap pixels, 16.16
  ColorTransform cxform;
  ColorTable *table;           // none when the transform is the identity
  BitmapFetch fetch;
  BitmapBlit blit;             // null: the general path
  int32_t du, dv;              // per-pixel steps
};

// The 4x4 density patterns: pattern k has 16 - k bits set, bit 15 being
// row 0, column 0.
extern const uint16_t kDensityPatterns[17];
// Entry b: the 32-bit word (memory order) with every bit at memory bit
// position b or later set.
extern const uint32_t kEdgeMasks[32];

// Chooses the fill's routines for its rasterizer's surface (bound by
// RasterizerBegin) and builds what they read; the kind follows the style's
// type.  Nothing when already prepared.
void FillPrepare(FillLayer &fill);
void FillRelease(FillLayer &fill);

// table[i] = clamp((add * 256 + i * mul) >> 8, 0, 255).
void BuildChannelTable(int32_t mul, int32_t add, uint8_t *table);
void BuildColorTable(const ColorTransform &cx, bool transparent, ColorTable &table);
void ApplyChannelTables(const ColorTable &table, WideColor *colors, int32_t n);
// The special drawing modes on colours of pixel row `row`.
void SpecialModeApply(uint16_t mode, int32_t row, int32_t x0, int32_t x1, WideColor *buffer);
void BuildGradientRamp(const GradientRecord &gradient, GradientRamp &ramp);
// The ramp index of a linear gradient at gradient x (scaled by 256).
int LinearIndex(int32_t gx);
// The ramp indexes of n pixels of a radial gradient from g on by step.
void RadialIndexes(Point g, Point step, int32_t n, uint16_t *out);
// v wrapped into [0, size).
int64_t WrapCoordinate(int64_t v, int64_t size);
// How many of n pixels keep a coordinate starting at v (already wrapped
// into [0, size)) inside [0, size) when it moves by step per pixel.
int64_t LimitRun(int64_t v, int64_t step, int64_t size, int64_t n);

}  // namespace vp

#endif
