// vppalette.cpp: shared palettes, their inverse maps and the colour cube.
#include "vppalette.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "vpmem.h"
#include "win16/gdi.h"

namespace vp {

namespace {

// Builds palette records from colours, each with an inverse map and a GDI palette, and keeps those
// made from a colour list on one linked list. A request searches that list first and adds a
// reference on a match; otherwise a record is built, its map filled by InverseMapBuild, and linked
// at the front. Creation gives one reference, and the release that brings the count to 0 unlinks
// the record and frees it. The list and the counts are changed without locking.
SharedPalette *gPalettes = nullptr;  // the listed palettes, newest first

// Lies above kDistanceCap, so a real distance, even black to white at 765 held to 254, always wins
// over an unfilled cell.
constexpr uint8_t kUnfilled = 255;
constexpr int kDistanceCap = 254;
constexpr int kFirstRadius = 3;
constexpr int kLastRadius = 15;
constexpr uint8_t kCubeLevels[6] = {0, 51, 102, 153, 204, 255};

// The distance of each cell to the colour that holds it, and how many
// cells no colour has reached yet.
struct InverseWork {
  std::array<uint8_t, kInverseMapCells> distance;
  int unfilled;
};

// The colour value a cell's nibble stands for.
int CellValue(int t) { return t < 15 ? t * 16 : 255; }

// Offers colour n to the cells within radius of its own cell on each axis; a cell takes it only
// when it is strictly nearer than the present holder.
void InverseMapSpread(const ColorList &list, int n, int radius, InverseWork &work,
                      uint8_t (&map)[kInverseMapCells]) {
  const uint8_t *c = list.colors[n];
  int blue = c[0], green = c[1], red = c[2];
  int cr = red >> 4, cg = green >> 4, cb = blue >> 4;
  for (int i = std::max(cr - radius, 0); i <= std::min(cr + radius, 15); ++i) {
    int dr = std::abs(CellValue(i) - red);
    for (int j = std::max(cg - radius, 0); j <= std::min(cg + radius, 15); ++j) {
      int dg = std::abs(CellValue(j) - green);
      for (int k = std::max(cb - radius, 0); k <= std::min(cb + radius, 15); ++k) {
        int d = std::min(dr + dg + std::abs(CellValue(k) - blue), kDistanceCap);
        int cell = i << 8 | j << 4 | k;
        // On a tie the earlier colour stays, so offering a colour again at a larger radius leaves
        // the cells it already tried unchanged.
        if (d >= work.distance[cell]) continue;
        if (work.distance[cell] == kUnfilled) --work.unfilled;
        work.distance[cell] = static_cast<uint8_t>(d);
        map[cell] = static_cast<uint8_t>(n);
      }
    }
  }
}

// Leaves next null and gdiPalette 0; the caller fills them in and decides whether the record is
// listed.
SharedPalette *NewPalette(const ColorList &list) {
  auto *p = static_cast<SharedPalette *>(MemAlloc(sizeof(SharedPalette)));
  if (p == nullptr) return nullptr;
  std::memset(static_cast<void *>(p), 0, sizeof *p);
  p->references = 1;
  // Held to 256 before the copy, which would otherwise run past the array.
  p->list.count = std::min<uint16_t>(list.count, kMaxPaletteColors);
  std::memcpy(p->list.colors, list.colors, sizeof(list.colors[0]) * p->list.count);
  InverseMapBuild(p->list, p->inverseMap);
  return p;
}

// Order counts and the fourth byte does not: the same colours in another order make a different
// palette.
bool SameColors(const ColorList &a, const ColorList &b) {
  if (a.count != b.count) return false;
  for (int n = 0; n < a.count; ++n) {
    if (std::memcmp(a.colors[n], b.colors[n], 3) != 0) return false;
  }
  return true;
}

}  // namespace

void InverseMapBuild(const ColorList &list, uint8_t (&map)[kInverseMapCells]) {
  InverseWork work;
  work.distance.fill(kUnfilled);
  work.unfilled = kInverseMapCells;
  std::memset(map, 0, sizeof map);
  // Radius 15 reaches every cell from any other, so a single colour is enough to fill the map; an
  // empty list leaves it all 0.
  for (int radius = kFirstRadius; radius <= kLastRadius && work.unfilled > 0; ++radius) {
    for (int n = 0; n < list.count; ++n) InverseMapSpread(list, n, radius, work, map);
  }
}

SharedPalette *SharedPaletteCreate(const ColorList &list) {
  SharedPalette *p = NewPalette(list);
  if (p == nullptr) return nullptr;
  LOGPALETTE *logical = LogPaletteFromColorList(p->list);
  if (logical == nullptr) {
    // The record is not linked yet, so freeing its memory is enough.
    MemFree(p);
    return nullptr;
  }
  p->gdiPalette = CreatePalette(logical);
  MemFree(logical);
  p->next = gPalettes;
  gPalettes = p;
  return p;
}

SharedPalette *SharedPaletteAcquire(const ColorList &list) {
  for (SharedPalette *p = gPalettes; p != nullptr; p = p->next) {
    if (SameColors(p->list, list)) {
      SharedPaletteAddRef(p);
      return p;
    }
  }
  return SharedPaletteCreate(list);
}

SharedPalette *SharedPaletteFromLogPalette(const LOGPALETTE &palette) {
  ColorList list;
  ColorListFromLogPalette(palette, list);
  SharedPalette *p = NewPalette(list);
  // GDI gets the caller's own entries here, so their flags are kept instead of PC_NOCOLLAPSE.
  if (p != nullptr) p->gdiPalette = CreatePalette(&palette);
  return p;
}

void SharedPaletteAddRef(SharedPalette *palette) {
  if (palette != nullptr) ++palette->references;
}

void SharedPaletteRelease(SharedPalette *palette) {
  if (palette == nullptr || --palette->references > 0) return;
  // Walking the links rather than the records removes the front one without a special case; an
  // unlisted palette is simply not found.
  for (SharedPalette **link = &gPalettes; *link != nullptr; link = &(*link)->next) {
    if (*link == palette) {
      *link = palette->next;
      break;
    }
  }
  if (palette->gdiPalette != 0) DeleteObject(palette->gdiPalette);
  MemFree(palette);
}

SharedPalette *SharedPaletteList() { return gPalettes; }

LOGPALETTE *LogPaletteFromColorList(const ColorList &list) {
  uint16_t count = std::min<uint16_t>(list.count, kMaxPaletteColors);
  // Room for one entry is kept even for an empty list; 216 colours take 4 + 4 * 216 = 868 bytes.
  uint32_t bytes = offsetof(LOGPALETTE, palPalEntry) + sizeof(PALETTEENTRY) * std::max<uint16_t>(count, 1);
  auto *logical = static_cast<LOGPALETTE *>(MemAlloc(bytes));
  if (logical == nullptr) return nullptr;
  logical->palVersion = 0x300;
  logical->palNumEntries = count;
  for (int n = 0; n < count; ++n) {
    PALETTEENTRY &e = logical->palPalEntry[n];
    e.peRed = list.colors[n][2];
    e.peGreen = list.colors[n][1];
    e.peBlue = list.colors[n][0];
    e.peFlags = PC_NOCOLLAPSE;
  }
  return logical;
}

void ColorListFromLogPalette(const LOGPALETTE &palette, ColorList &list) {
  list.count = std::min<uint16_t>(palette.palNumEntries, kMaxPaletteColors);
  for (int n = 0; n < list.count; ++n) {
    const PALETTEENTRY &e = palette.palPalEntry[n];
    list.colors[n][0] = e.peBlue;
    list.colors[n][1] = e.peGreen;
    list.colors[n][2] = e.peRed;
    list.colors[n][3] = 0;
  }
}

void ColorCube(ColorList &list) {
  list.count = 216;
  for (int i = 0; i < 6; ++i) {
    for (int j = 0; j < 6; ++j) {
      for (int k = 0; k < 6; ++k) {
        // Example: i = 1, j = 2, k = 5 is entry 53, with blue 51, green 102 and red 255.
        uint8_t *c = list.colors[36 * i + 6 * j + k];
        c[0] = kCubeLevels[i];
        c[1] = kCubeLevels[j];
        c[2] = kCubeLevels[k];
        c[3] = 0;
      }
    }
  }
}

}  // namespace vp
