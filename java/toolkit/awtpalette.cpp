// awtpalette.cpp: palette states, the default table, the colour cube and
// its inverse table (beanui16/awtpalette.h).
#include "beanui16/awtpalette.h"

#include <cstring>

#include "basert16/prhost.h"
#include "win16/gdi.h"
#include "win16/memory.h"

namespace {

struct Rgb {
  uint8 red, green, blue;
};

// The fixed first 21 colours of the default table.
constexpr Rgb kDefaultColours[] = {
    {255, 0, 0},     {0, 255, 0},     {0, 0, 255},     {255, 255, 0},   {255, 0, 255},
    {0, 255, 255},   {235, 235, 235}, {224, 224, 224}, {214, 214, 214}, {192, 192, 192},
    {162, 162, 162}, {128, 128, 128}, {105, 105, 105}, {64, 64, 64},    {32, 32, 32},
    {255, 128, 128}, {128, 255, 128}, {128, 128, 255}, {255, 255, 128}, {255, 128, 255},
    {128, 255, 255},
};
constexpr int kDefaultFixed = sizeof kDefaultColours / sizeof kDefaultColours[0];
static_assert(kDefaultFixed == 21, "the default table starts with 21 fixed colours");

struct Cube {
  int red, green, blue;
  int size() const { return red * green * blue; }
};
// Depth 4 gives 4 x 4 x 3 = 48 colours, and any other depth gives 6 x 6 x 6 = 216. The inverse
// table and the black and white ends are both worked out from this size, so they have to use the
// same depth.
Cube cubeOf(int depth) { return depth == 4 ? Cube{4, 4, 3} : Cube{6, 6, 6}; }

// Level i of n levels as a colour value, halves rounded up.
uint8 levelColour(int i, int levels) { return static_cast<uint8>((i * 510 + (levels - 1)) / (2 * (levels - 1))); }
// The level of a 5-bit component, rounded.
int levelOf(int c5, int levels) { return (31 + c5 * 2 * (levels - 1)) / 62; }

// The ring of finished states. Its destructor only empties the head and frees no state;
// EmptyPaletteStates does that.
struct StateList {
  PaletteState head;
  StateList() { head.next = head.prev = &head; }
  ~StateList() { head.next = head.prev = &head; }
};
StateList g_states;

// Leaves the state pointing at itself, so unlinking also works on a state that never joined the
// ring, as when buildState fails.
void unlinkState(PaletteState *s) {
  s->next->prev = s->prev;
  s->prev->next = s->next;
  s->next = s->prev = s;
}

// Also takes a half-built state: buildState zeroes the record first, so a palette or memory handle
// not yet made is 0 and is skipped.
void freeState(PaletteState *s) {
  unlinkState(s);
  if (s->palette != 0) DeleteObject(s->palette);
  s->palette = 0;
  if (s->inverseMemory != 0) {
    GlobalUnlock(s->inverseMemory);
    GlobalFree(s->inverseMemory);
  }
  rt_free(s->block);
  rt_free(s);
}

// Depth and system colours (step 2); false when no block can be had.
bool readDepth(PaletteState *s, HDC hdc) {
  const int bits = GetDeviceCaps(hdc, BITSPIXEL);
  // A palette device keeps its own bit count, or becomes 24 below 4 bits. Without a palette only 4
  // bits stay 4, so a 16-bit screen counts as 24.
  if (GetDeviceCaps(hdc, RASTERCAPS) & RC_PALETTE)
    s->depth = static_cast<int16>(bits < 4 ? 24 : bits);
  else
    s->depth = static_cast<int16>(bits == 4 ? 4 : 24);
  s->count = AWT_PALETTE_ENTRIES;
  // The two extra 4-byte slots leave room for the LOGPALETTE header, two 16-bit words, in front of
  // the entries.
  const size_t size = (AWT_PALETTE_ENTRIES + 2) * 4;
  s->block = static_cast<LOGPALETTE *>(rt_malloc(size));
  if (s->block == nullptr) return false;
  std::memset(s->block, 0, size);
  s->entries = s->block->palPalEntry;
  if (s->depth == 8) {
    // A short read cannot be relied on for the system colours, so the state falls back to depth
    // 24, where the default table overwrites all 256 entries.
    if (GetSystemPaletteEntries(hdc, 0, AWT_PALETTE_ENTRIES, s->entries) < AWT_PALETTE_ENTRIES) s->depth = 24;
  } else if (s->depth == 4) {
    // The sixteen system colours go to the two ends, 0-7 and 248-255; NearestPaletteIndex jumps
    // from 8 to 248 to match.
    GetSystemPaletteEntries(hdc, 0, 8, s->entries);
    GetSystemPaletteEntries(hdc, 8, 8, s->entries + 248);
  }
  s->block->palVersion = 0x300;
  s->block->palNumEntries = AWT_PALETTE_ENTRIES;
  s->key = hdc;
  return true;
}

// The default table (step 3): zeroed first, so that the entries the ramp
// never reaches at depth 24 are black.
void fillDefaultTable(PaletteState *s) {
  // The highest table index the ramp may fill. At depth 24 the ramp runs out first: 9 reds x 5
  // greens x 5 blues = 225 colours fill 21 to 245. Otherwise it stops after index 236.
  const int last = s->depth == 24 ? 256 : 236;
  Rgb table[257] = {};
  for (int i = 0; i < kDefaultFixed; ++i) table[i] = kDefaultColours[i];
  int n = kDefaultFixed;
  for (int blue = 0; blue <= 256 && n <= last; blue += 64)
    for (int green = 0; green <= 256 && n <= last; green += 64)
      for (int red = 0; red <= 256 && n <= last; red += 32)
        table[n++] = {static_cast<uint8>(red), static_cast<uint8>(green), static_cast<uint8>(blue)};
  const bool full = s->depth == 24;
  // Below depth 24 the ten entries at each end keep what readDepth put there, so table[0] lands in
  // entry 10 and 236 colours are copied.
  const int first = full ? 0 : 10, end = full ? 256 : 246;
  for (int i = first; i < end; ++i) s->entries[i] = {table[i - first].red, table[i - first].green, table[i - first].blue, 0};
  if (!full) {
    for (int i = 0; i < 10; ++i) s->entries[i].peFlags = 0;
    for (int i = 246; i < 256; ++i) s->entries[i].peFlags = 0;
  }
}

// The cube and the inverse table (step 4), one pass over the 32 768 cells.
void fillCube(PaletteState *s) {
  const Cube cube = cubeOf(s->depth);
  // Keeps every cube index inside the entries. When the cube does not fit, the inverse table stays
  // all zero.
  if (AWT_CUBE_BASE + cube.size() > AWT_PALETTE_ENTRIES) return;
  uint8 *cell = s->inverse;
  for (int r5 = 0; r5 < 32; ++r5) {
    // With 6 levels, r5 = 16 gives (31 + 160) / 62 = level 3, whose colour is (1530 + 5) / 10 =
    // 153; r5 = 31 gives level 5, colour 255.
    const int i = levelOf(r5, cube.red);
    for (int g5 = 0; g5 < 32; ++g5) {
      const int j = levelOf(g5, cube.green);
      for (int b5 = 0; b5 < 32; ++b5) {
        const int k = levelOf(b5, cube.blue);
        // Blue varies fastest, both here and in the cells, where a colour sits at r5 * 1024 + g5 *
        // 32 + b5.
        const int u = AWT_CUBE_BASE + i * cube.green * cube.blue + j * cube.blue + k;
        *cell++ = static_cast<uint8>(u);
        // Many cells share one cube entry, and only the first sets its colour. The first and last
        // entries are marked beforehand by buildState, so this pass leaves them to makePalette.
        if (s->taken[u]) continue;
        s->taken[u] = 1;
        const uint8 red = levelColour(i, cube.red), green = levelColour(j, cube.green),
                    blue = levelColour(k, cube.blue);
        if (s->depth == 4) {
          // At depth 4 the search covers only the system entries at the two ends, and the cube
          // entry takes the nearest of those colours.
          const PALETTEENTRY &near = s->entries[NearestPaletteIndex(red, green, blue, s)];
          s->entries[u] = {near.peRed, near.peGreen, near.peBlue, 0};
        } else {
          s->entries[u] = {red, green, blue, 0};
        }
      }
    }
  }
}

// The logical palette (step 5) and the cube's black and white ends (6).
bool makePalette(PaletteState *s) {
  // PC_NOCOLLAPSE gives an entry its own slot instead of matching it to an equal system colour.
  // The ten at each end go without it, so they can map to colours already there.
  for (int i = 0; i < AWT_PALETTE_ENTRIES; ++i) s->entries[i].peFlags = PC_NOCOLLAPSE;
  for (int i = 0; i < 10; ++i) s->entries[i].peFlags = 0;
  for (int i = 246; i < 256; ++i) s->entries[i].peFlags = 0;
  s->palette = CreatePalette(s->block);
  if (s->palette == 0) return false;
  const int lastCube = AWT_CUBE_BASE + cubeOf(s->depth).size() - 1;
  // Set after CreatePalette has copied the block, so black and white change the table that is
  // searched and exported, not the GDI palette.
  s->entries[AWT_CUBE_BASE] = {0, 0, 0, 0};
  s->entries[lastCube] = {255, 255, 255, 0};
  return true;
}

PaletteState *buildState(HDC hdc) {
  auto *s = static_cast<PaletteState *>(rt_malloc(sizeof(PaletteState)));
  if (s == nullptr) return nullptr;
  std::memset(s, 0, sizeof *s);
  s->next = s->prev = s;
  s->refCount = 1;
  s->inverseMemory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, AWT_INVERSE_BYTES);
  // The block stays locked for the life of the state, since `inverse` points into it; freeState
  // unlocks it.
  s->inverse = s->inverseMemory != 0 ? static_cast<uint8 *>(GlobalLock(s->inverseMemory)) : nullptr;
  if (s->inverse == nullptr || !readDepth(s, hdc)) {
    freeState(s);
    return nullptr;
  }
  const int lastCube = AWT_CUBE_BASE + cubeOf(s->depth).size() - 1;
  // Must come before fillCube, which skips entries already taken.
  s->taken[AWT_CUBE_BASE] = s->taken[lastCube] = 1;
  fillDefaultTable(s);
  fillCube(s);
  if (!makePalette(s)) {
    freeState(s);
    return nullptr;
  }
  return s;
}

int32 squared(int32 d) { return d * d; }

}  // namespace

// States are found by the HDC value itself. A hit adds no reference; a new state starts with the
// single one set by buildState.
PaletteState *FindPaletteState(HDC hdc) {
  for (PaletteState *s = g_states.head.next; s != &g_states.head; s = s->next)
    if (s->key == hdc) return s;
  PaletteState *s = buildState(hdc);
  if (s == nullptr) return nullptr;
  s->next = &g_states.head;
  s->prev = g_states.head.prev;
  g_states.head.prev->next = s;
  g_states.head.prev = s;
  return s;
}

void AddPaletteReference(PaletteState *state) {
  if (state != nullptr) ++state->refCount;
}

void ReleasePaletteReference(PaletteState *state) {
  if (state != nullptr && --state->refCount <= 0) freeState(state);
}

// Least squared distance, the lowest index winning a tie. The starting 0x1000000 is above the
// largest distance for components in 0-255, 3 * 255 * 255 = 195075, so some entry is always
// chosen. Only values above 255 are clamped.
uint8 NearestPaletteIndex(int32 red, int32 green, int32 blue, const PaletteState *state) {
  red = red > 255 ? 255 : red;
  green = green > 255 ? 255 : green;
  blue = blue > 255 ? 255 : blue;
  int32 best = 0x1000000;
  int found = 0;
  for (int i = 0; i < state->count; ++i) {
    if (state->depth == 4 && i == 8) i = 248;
    const PALETTEENTRY &e = state->entries[i];
    const int32 d = squared(red - e.peRed) + squared(green - e.peGreen) + squared(blue - e.peBlue);
    if (d == 0) return static_cast<uint8>(i);
    if (d < best) {
      best = d;
      found = i;
    }
  }
  return static_cast<uint8>(found);
}

// `table` needs 4 * count bytes, in the blue, green, red, zero order of an RGBQUAD.
void PaletteColourTable(const PaletteState *state, uint8 *table) {
  for (int i = 0; i < state->count; ++i) {
    table[4 * i] = state->entries[i].peBlue;
    table[4 * i + 1] = state->entries[i].peGreen;
    table[4 * i + 2] = state->entries[i].peRed;
    table[4 * i + 3] = 0;
  }
}

// Leaves the palette selected in the DC and returns RealizePalette's count, or 0 when there is no
// palette.
UINT RealizePaletteState(const PaletteState *state, HDC hdc, BOOL background) {
  if (state == nullptr || state->palette == 0) return 0;
  SelectPalette(hdc, state->palette, background);
  return RealizePalette(hdc);
}

// Frees states whatever their reference counts, so no pointer to one may be used afterwards. Each
// freeState unlinks the first state, which moves the loop on.
void EmptyPaletteStates(void) {
  while (g_states.head.next != &g_states.head) freeState(g_states.head.next);
}

int32 PaletteStateCount(void) {
  int32 n = 0;
  for (PaletteState *s = g_states.head.next; s != &g_states.head; s = s->next) ++n;
  return n;
}
