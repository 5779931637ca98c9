// gdipal.cpp: logical palettes, their realization into the system palette,
// and the device values their entries show.
#include "w16gdi.h"

#include <algorithm>

using namespace w16gdi;

namespace {

Palette *palette(HPALETTE h) { return find<Palette>(h, Kind::Palette); }

bool paletteDisplay() { return display().bitsPixel == 8; }

// The lowest free slot, or -1.
int freeSlot(const SystemPalette &sys) {
  for (UINT i = 0; i < sys.size; ++i)
    if (sys.holder[i] == kFree) return static_cast<int>(i);
  return -1;
}

// The lowest slot whose colour is `rgb` and whose holder `accept` takes, or -1.
template <class Accept>
int exactSlot(const SystemPalette &sys, uint32_t rgb, Accept accept) {
  // Free slots are passed over even if their old colour matches, because nobody holds that colour
  // in place.
  for (UINT i = 0; i < sys.size; ++i)
    if (sys.holder[i] != kFree && accept(sys.holder[i]) && rgbOf(sys.entries[i]) == rgb)
      return static_cast<int>(i);
  return -1;
}

// Realizes every entry of `pal` (handle `h`) and answers the slots written.
UINT realize(HPALETTE h, Palette &pal, bool background) {
  SystemPalette &sys = systemPalette();
  // The copy serves the count at the end. A foreground realization then frees all but the static
  // slots; their colours stay until overwritten.
  SystemPalette before = sys;
  if (!background)
    for (UINT i = 0; i < sys.size; ++i)
      if (sys.holder[i] != kStatic) sys.holder[i] = kFree;
  pal.slots.assign(pal.entries.size(), 0);
  for (size_t i = 0; i < pal.entries.size(); ++i) {
    const PALETTEENTRY &e = pal.entries[i];
    if (e.peFlags & PC_EXPLICIT) {
      // An explicit entry names a system slot directly, red as the low byte and green as the high
      // one. Red 12 and green 0 mean slot 12; a number past the table becomes 0.
      UINT slot = e.peRed | (e.peGreen << 8);
      pal.slots[i] = static_cast<uint8_t>(slot < sys.size ? slot : 0);
      continue;
    }
    uint32_t rgb = rgbOf(e);
    int slot = -1;
    // PC_NOCOLLAPSE and PC_RESERVED entries skip the match, so they ask for a slot of their own.
    if (!(e.peFlags & (PC_NOCOLLAPSE | PC_RESERVED)))
      slot = exactSlot(sys, rgb, [&](uint16_t holder) {
        // In the background a colour may be shared with whoever holds it; in the foreground only
        // with static slots or this palette's own, so equal entries share one slot.
        return background || holder == kStatic || holder == h;
      });
    if (slot < 0) {
      slot = freeSlot(sys);
      if (slot >= 0) {
        sys.entries[slot] = {e.peRed, e.peGreen, e.peBlue, 0};
        sys.holder[slot] = h;
      }
    }
    // With no slot left, the entry settles for the nearest colour and claims nothing.
    if (slot < 0) slot = static_cast<int>(nearestValue(8, rgb));
    pal.slots[i] = static_cast<uint8_t>(slot);
  }
  // Counts the slots this palette holds now that changed holder or colour; one that came back the
  // same is left out.
  UINT written = 0;
  for (UINT i = 0; i < sys.size; ++i)
    if (sys.holder[i] == h &&
        (before.holder[i] != h || rgbOf(before.entries[i]) != rgbOf(sys.entries[i])))
      ++written;
  return written;
}

}  // namespace

namespace w16gdi {

void (*systemPaletteChanged)(HDC hdc) = nullptr;

// Falls back to the default palette, so callers need not test for null.
Palette *selectedPalette(const DC &dc) {
  Palette *p = palette(dc.palette);
  return p != nullptr ? p : palette(GetStockObject(DEFAULT_PALETTE));
}

// `index` must be below the number of entries. On an 8-bit display a realized palette answers the
// slot stored by realize; before that, or at another depth, the nearest value to the entry's
// colour is looked up.
uint32_t paletteEntryValue(Palette &pal, UINT index, BYTE bits) {
  const PALETTEENTRY &e = pal.entries[index];
  if (bits != 8 || !paletteDisplay()) return nearestValue(bits, rgbOf(e), true);
  if (index < pal.slots.size()) return pal.slots[index];
  if (pal.stock) return nearestValue(8, rgbOf(e), true);
  return nearestValue(8, rgbOf(e));
}

}  // namespace w16gdi

HPALETTE CreatePalette(const LOGPALETTE *log) {
  if (log == nullptr || log->palVersion != 0x300 || log->palNumEntries < 1 ||
      log->palNumEntries > 256)
    return 0;
  auto p = std::make_unique<Palette>();
  p->entries.assign(log->palPalEntry, log->palPalEntry + log->palNumEntries);
  return addObject(std::move(p));
}

HPALETTE SelectPalette(HDC hdc, HPALETTE h, BOOL forceBackground) {
  DC *dc = findDC(hdc);
  if (dc == nullptr || palette(h) == nullptr) return 0;
  HPALETTE previous = dc->palette;
  // Moves the selection count along, so DeleteObject refuses the palette while a DC holds it.
  // System colours change only at RealizePalette.
  reselect(previous, h);
  dc->palette = h;
  dc->paletteBackground = forceBackground != FALSE;
  return previous;
}

UINT RealizePalette(HDC hdc) {
  DC *dc = findDC(hdc);
  if (dc == nullptr || !paletteDisplay()) return 0;
  Palette *p = selectedPalette(*dc);
  // The default palette is never realized. This also covers the fallback in selectedPalette, so
  // below here dc->palette is the handle of `p`.
  if (p->stock) return 0;
  SystemPalette before = systemPalette();
  UINT written = realize(dc->palette, *p, dc->paletteBackground);
  const SystemPalette &after = systemPalette();
  bool changed = false;
  // Only colours are compared, not holders, so the hook is called just when a system entry really
  // looks different.
  for (UINT i = 0; i < after.size && !changed; ++i)
    changed = rgbOf(before.entries[i]) != rgbOf(after.entries[i]);
  if (changed && systemPaletteChanged != nullptr) systemPaletteChanged(hdc);
  return written;
}

UINT GetSystemPaletteEntries(HDC hdc, UINT start, UINT count, PALETTEENTRY *entries) {
  if (findDC(hdc) == nullptr || entries == nullptr) return 0;
  const W16DisplayConfig &c = display();
  // A 4-bit display answers from the fixed VGA colours; others read the system palette.
  const PALETTEENTRY *table = c.bitsPixel == 4 ? kVgaColours : systemPalette().entries;
  UINT size = c.systemPaletteEntries;
  if (start >= size) return 0;
  // Cut to what is left after `start`: 10 entries from 250 of 256 give 6.
  UINT n = std::min<UINT>(count, static_cast<UINT>(size - start));
  std::copy(table + start, table + start + n, entries);
  return n;
}

UINT GetPaletteEntries(HPALETTE h, UINT start, UINT count, PALETTEENTRY *entries) {
  Palette *p = palette(h);
  if (p == nullptr || entries == nullptr || start >= p->entries.size()) return 0;
  UINT n = std::min<UINT>(count, static_cast<UINT>(p->entries.size()) - start);
  std::copy(p->entries.begin() + start, p->entries.begin() + start + n, entries);
  return n;
}

UINT GetNearestPaletteIndex(HPALETTE h, COLORREF color) {
  Palette *p = palette(h);
  // An unknown palette answers 0, which is also a valid index.
  if (p == nullptr) return 0;
  return nearestIndex(p->entries.data(), static_cast<UINT>(p->entries.size()),
                      colorrefToRgb(color));
}
