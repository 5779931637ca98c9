/*
 * vppalette.h: the colour lists of palette surfaces and the palettes the
 * player's instances share.
 *
 * A SharedPalette holds a colour list, the GDI palette made from it and a
 * 16x16x16 inverse map that gives the renderer the nearest palette index
 * of a colour from the high nibbles of its red, green and blue.  Palettes
 * made from a colour list are kept on one process-wide list, so instances
 * with the same colours share one record; a palette made from a logical
 * palette is not listed.  Invariants: a palette lives while its reference
 * count is above 0; a listed palette's colour list is never changed, since
 * the list is searched by it.
 */
#ifndef VECPLAY_VPPALETTE_H
#define VECPLAY_VPPALETTE_H

#include <cstdint>

#include "win16/gdipal.h"

namespace vp {

constexpr int kMaxPaletteColors = 256;
constexpr int kInverseMapCells = 4096;

// Colours as a DIB's colour table holds them: blue, green, red, 0.
struct ColorList {
  uint16_t count;  // at most kMaxPaletteColors
  uint8_t colors[kMaxPaletteColors][4];
};

struct SharedPalette {
  SharedPalette *next;  // the process-wide list
  uint16_t references;
  ColorList list;
  // Cell (r << 8) | (g << 4) | b, of the high nibbles, holds the index of
  // the nearest colour.
  uint8_t inverseMap[kInverseMapCells];
  HPALETTE gdiPalette;  // 0 when GDI refused it
};

// The listed palette with exactly these colours, one reference more, or a
// new one at the list's front; null when memory is short.
SharedPalette *SharedPaletteAcquire(const ColorList &list);
// A new listed palette with one reference; null when memory is short.
SharedPalette *SharedPaletteCreate(const ColorList &list);
// A new unlisted palette over a logical palette's colours and a GDI palette
// of it; null when memory is short.
SharedPalette *SharedPaletteFromLogPalette(const LOGPALETTE &palette);
void SharedPaletteAddRef(SharedPalette *palette);
// At the last reference the palette leaves the list and is freed; null is
// ignored.
void SharedPaletteRelease(SharedPalette *palette);
// The front of the process-wide list.
SharedPalette *SharedPaletteList();

// A logical palette of the colours, every entry PC_NOCOLLAPSE, in a MemAlloc
// block the caller frees; null when memory is short.
LOGPALETTE *LogPaletteFromColorList(const ColorList &list);
void ColorListFromLogPalette(const LOGPALETTE &palette, ColorList &list);
// The 216 colours of the 6x6x6 cube: entry 36i + 6j + k has blue L[i],
// green L[j] and red L[k], L = 0, 51, ..., 255.
void ColorCube(ColorList &list);
// Fills the inverse map by spreading every colour over growing cubes of
// cells until all cells are reached.
void InverseMapBuild(const ColorList &list, uint8_t (&map)[kInverseMapCells]);

}  // namespace vp

#endif
