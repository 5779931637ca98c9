/*
 * vpsurface.h: the off-screen device-independent bitmap an instance draws
 * into, its description and its memory.
 *
 * A Surface is a DIB header (BITMAPINFOHEADER and colour table) on the
 * general heap and a movable global block of bits, discardable when asked,
 * locked while drawing.  Palette surfaces hold a reference to a
 * SharedPalette.  Invariants: bits is valid only while the lock count is
 * above 0; row bytes are each row's 4-byte-aligned size, computed in 32 bits,
 * and a surface whose row bytes do not fit the 16-bit signed field is never
 * made; the image is row bytes x height bytes.
 */
#ifndef VECPLAY_VPSURFACE_H
#define VECPLAY_VPSURFACE_H

#include <cstdint>

#include "vppalette.h"
#include "win16/gdibits.h"
#include "win16/memory.h"

namespace vp {

// The surface formats; bits per pixel by code.
enum DepthCode : uint16_t {
  kDepth1 = 0,
  kDepth2 = 1,
  kDepth4 = 2,
  kDepth8 = 3,
  kDepth555 = 4,
  kDepth565 = 5,
  kDepth24 = 6,
  kDepth32 = 7,
};
constexpr uint16_t kDepthBits[] = {1, 2, 4, 8, 16, 16, 24, 32, 32};

struct Surface {
  uint16_t bottomUp;      // 1: rows bottom-up, positive height in the header
  uint16_t depthCode;
  uint16_t bitsPerPixel;
  uint8_t *bits;          // valid only while locked
  int16_t rowBytes;
  uint16_t width;
  uint16_t height;
  uint16_t xOffset;
  SharedPalette *palette;  // palette formats
  uint16_t discardable;    // for the next allocation
  HGLOBAL bitsHandle;
  uint16_t lockCount;
  BITMAPINFOHEADER *header;  // followed by the colour table or the masks
  uint16_t headerBytes;
};

// Row bytes of a row of width pixels: whole 32-bit words; -1 when they do
// not fit the surface's 16-bit signed field.
int32_t SurfaceRowBytes(uint16_t bitsPerPixel, uint32_t width);

void SurfaceInit(Surface &s);
// A surface of bits per pixel (1, 4, 8, 16, 24 or 32) with the palette (a
// reference is taken) or, without one, black and white, 16 greys or the
// colour cube; false when a header, palette or bits block cannot be had or
// the rows are too wide.
bool SurfaceCreate(uint16_t bitsPerPixel, SharedPalette *palette, uint16_t width,
                   uint16_t height, bool bottomUp, Surface &s);
// Locks the bits (counted); false without bits or after they were discarded.
bool SurfaceLock(Surface &s);
void SurfaceUnlock(Surface &s);
// False once the system has discarded the bits.
bool SurfaceIsValid(Surface &s);
void SurfaceSetDiscardable(bool discardable, Surface &s);
void SurfaceFree(Surface &s);

// For the screen's surfaces (vpscreen): the header of a palette surface
// whose fields and palette are set (null when memory is short), and the
// bits block of a described surface (false, the surface freed, when memory
// is short).
BITMAPINFOHEADER *SurfacePaletteHeader(const Surface &s, uint16_t &bytes);
bool SurfaceAllocateBits(Surface &s);

}  // namespace vp

#endif
