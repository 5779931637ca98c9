/*
 * vppixel.h: reading and writing spans of a surface row in each of its
 * formats, and the dithering of colours the surface cannot show.
 *
 * The renderer composites in premultiplied WideColors (every channel
 * 0..255); a PixelRow is what it copies of a surface to address one row of
 * it: every routine works on the current row, at columns x + x offset.
 * Palette formats go through the palette's 16x16x16 inverse map, so no
 * colour search happens per pixel; the dither matrices, the channel tables
 * and the dither index tables are built at compile time from their rules.
 * Invariants: x0 <= x1 and [x0 + x offset, x1 + x offset) lies in the row;
 * the error rows, when diffusion is used, hold width + |x offset| + 2
 * entries, entry j belonging to column j - 1.
 */
#ifndef VECPLAY_VPPIXEL_H
#define VECPLAY_VPPIXEL_H

#include <array>
#include <cstdint>

#include "vpcolor.h"
#include "vpsurface.h"

namespace vp {

// A second 32-bit code: the same pixels as kDepth32, for surfaces that
// bitmap fills must not blit into.
constexpr uint16_t kDepth32NoBlit = 8;
constexpr int kDepthCodes = 9;

// The 8-bit store modes; any but the first also dithers 16-bit stores.
enum StoreMode : uint16_t { kStoreNearest = 0, kStoreOrdered = 1, kStoreDiffused = 2 };

struct PixelRow;
using SpanRead = void (*)(PixelRow &row, int32_t x0, int32_t x1, WideColor *buffer);
using SpanStore = void (*)(PixelRow &row, int32_t x0, int32_t x1, const WideColor *buffer);
// Writes one palette index per pixel of [x0, x1) into dest[0 .. x1 - x0).
using Store8 = void (*)(PixelRow &row, int32_t x0, int32_t x1, const WideColor *buffer,
                        uint8_t *dest);

// The surface as the renderer addresses it during a pass.
struct PixelRow {
  uint16_t bottomUp;
  uint8_t *bits;
  int32_t rowBytes;
  uint16_t depthCode;
  uint16_t width;
  uint16_t height;
  int32_t xOffset;                 // added to every column before addressing
  uint8_t *row;                    // the current row's first byte
  uint16_t pixelRow;               // the current row, counted from the top
  const uint8_t (*colorTable)[4];  // blue, green, red, 0 per index (palette formats)
  const uint8_t *inverseMap;       // kInverseMapCells cells (palette formats)
  uint16_t storeMode;              // StoreMode
  Store8 store8;                   // the 8-bit variant of the store mode
  // Error diffusion: the current and next rows of red, green, blue errors.
  int16_t (*errorRows[2])[3];
  uint32_t errorEntries;  // entries of each row; 0 until first used
  uint16_t currentError;  // which of errorRows is the current row
};

// The 5-bit to 8-bit channel table: 0, then (i << 3) | 7.
extern const std::array<uint8_t, 32> kExpand5;
// The dither matrices, row by row.
extern const uint8_t kOrderedMatrix8[64];
extern const uint8_t kOffsetMatrix8[64];
extern const uint8_t kOrderedMatrix4[16];

uint16_t Pack555(uint16_t red, uint16_t green, uint16_t blue);
uint16_t Pack565(uint16_t red, uint16_t green, uint16_t blue);
uint32_t Pack32(const WideColor &c);
WideColor Unpack555(uint16_t v);
WideColor Unpack565(uint16_t v);
WideColor Unpack32(uint32_t v);
// Pack32 of Unpack555.
uint32_t Expand555To32(uint16_t v);
int ClampByte(int v);

// Fills the description from a locked surface, with the store mode's 8-bit
// variant; the error rows are left as they are.
void PixelRowBind(const Surface &s, uint16_t storeMode, PixelRow &row);
void PixelRowSetMode(uint16_t storeMode, PixelRow &row);
// Selects pixel row y (from the top); with error diffusion also swaps the
// error rows and clears the new next row.  False when the error rows were
// needed and could not be had (nothing is then diffused).
bool PixelRowSelect(uint16_t y, PixelRow &row);
// Frees the error rows.
void PixelRowRelease(PixelRow &row);

SpanRead ReadSpanFor(uint16_t depthCode);
SpanStore StoreSpanFor(uint16_t depthCode);
void ReadSpan(PixelRow &row, int32_t x0, int32_t x1, WideColor *buffer);
void StoreSpan(PixelRow &row, int32_t x0, int32_t x1, const WideColor *buffer);
void Store8Nearest(PixelRow &row, int32_t x0, int32_t x1, const WideColor *buffer, uint8_t *dest);
void Store8Ordered(PixelRow &row, int32_t x0, int32_t x1, const WideColor *buffer, uint8_t *dest);
void Store8Diffused(PixelRow &row, int32_t x0, int32_t x1, const WideColor *buffer, uint8_t *dest);
// The colour of an uncovered span when the surface is not read: magenta
// with alpha 0.
void FillMagenta(PixelRow &row, int32_t x0, int32_t x1, WideColor *buffer);
uint8_t NearestIndex(const PixelRow &row, const WideColor &c);
WideColor PaletteColor(const PixelRow &row, uint8_t index);

// dst = ((dst * (256 - source alpha)) >> 8) + source per channel, kept to 8
// bits (inline: compositing runs it for every pixel of every layer).
inline void BlendOver(const WideColor &source, WideColor &dest) {
  int keep = 256 - source.alpha;
  dest.blue = static_cast<uint16_t>(((dest.blue * keep >> 8) + source.blue) & 0xFF);
  dest.green = static_cast<uint16_t>(((dest.green * keep >> 8) + source.green) & 0xFF);
  dest.red = static_cast<uint16_t>(((dest.red * keep >> 8) + source.red) & 0xFF);
  dest.alpha = static_cast<uint16_t>(((dest.alpha * keep >> 8) + source.alpha) & 0xFF);
}
void BlendColorOver(const WideColor &source, WideColor *dest, int32_t n);
void BlendColorsOver(const WideColor *source, WideColor *dest, int32_t n);

}  // namespace vp

#endif
