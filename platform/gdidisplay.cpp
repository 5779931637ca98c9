// gdidisplay.cpp: the configured display, the screen framebuffer, the
// system palette's static colours, GetDeviceCaps and device colours.
#include "w16gdi.h"

#include <strings.h>

#include <string>

using namespace w16gdi;

namespace {

const W16FontFamily kDefaultFamilies[] = {
    {"Arial", ANSI_CHARSET, TRUETYPE_FONTTYPE},
    {"Courier New", ANSI_CHARSET, TRUETYPE_FONTTYPE},
    {"Times New Roman", ANSI_CHARSET, TRUETYPE_FONTTYPE},
    {"Symbol", SYMBOL_CHARSET, TRUETYPE_FONTTYPE},
    {"MS Sans Serif", ANSI_CHARSET, RASTER_FONTTYPE},
    {"System", ANSI_CHARSET, RASTER_FONTTYPE},
};

// config.families points at `families`, whose face names point into `names`, so a plain copy of a
// Display would still refer to the original's storage.
struct Display {
  W16DisplayConfig config;
  std::vector<std::string> names;          // the family names, owned
  std::vector<W16FontFamily> families;     // pointing into `names`
  Surface screen;
  SystemPalette palette;
};

void resetPalette(SystemPalette &p, UINT size) {
  p.size = size;
  // At most ten static colours sit at each end: 256 entries use 0 to 9 and 246 to 255, while 16
  // entries use the first and last eight.
  UINT ends = size / 2 < 10 ? size / 2 : 10;
  for (UINT i = 0; i < 256; ++i) {
    p.entries[i] = {0, 0, 0, 0};
    p.holder[i] = i < size ? kFree : kStatic;  // past the end: never handed out
  }
  for (UINT i = 0; i < ends; ++i) {
    p.entries[i] = kStaticColours[i];
    p.holder[i] = kStatic;
    p.entries[size - ends + i] = kStaticColours[20 - ends + i];
    p.holder[size - ends + i] = kStatic;
  }
}

void apply(Display &d, const W16DisplayConfig &c) {
  d.config = c;
  const W16FontFamily *list = c.families != nullptr ? c.families : kDefaultFamilies;
  UINT count = c.families != nullptr ? c.familyCount
                                     : sizeof kDefaultFamilies / sizeof kDefaultFamilies[0];
  // All strings exist before c_str is taken from them; growing the vector afterwards could move
  // them and leave faceName dangling.
  d.names.assign(count, std::string());
  d.families.assign(list, list + count);
  for (UINT i = 0; i < count; ++i) {
    d.names[i] = list[i].faceName != nullptr ? list[i].faceName : "";
    d.families[i].faceName = d.names[i].c_str();
  }
  d.config.families = d.families.data();
  d.config.familyCount = count;
  d.screen.resize(c.width, c.height, c.bitsPixel);
  // Below 8 bits the 8-bit table still names colours for 8-bit bitmaps.
  resetPalette(d.palette, c.bitsPixel == 8 ? c.systemPaletteEntries : 256);
}

Display &state() {
  // Returning k elides or moves it, and moved vectors keep their heap storage, so the pointers
  // made by apply stay valid.
  static Display d = [] {
    Display k;
    apply(k, w16_DefaultDisplay(24));
    return k;
  }();
  return d;
}

bool valid(const W16DisplayConfig &c) {
  if (c.width < 1 || c.width > 4096 || c.height < 1 || c.height > 4096) return false;
  switch (c.bitsPixel) {
    // Twenty is the fewest entries that hold ten static colours at each end without overlap.
    case 8: return c.systemPaletteEntries >= 20 && c.systemPaletteEntries <= 256;
    case 4: return c.systemPaletteEntries <= 16;
    case 24: return c.systemPaletteEntries <= 256;
    default: return false;
  }
}

}  // namespace

namespace w16gdi {

// The order matters: resetPalette takes the low end of the palette from the start of this table
// and the high end from its tail.
const PALETTEENTRY kStaticColours[20] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},
    {0, 0, 128, 0},     {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0},
    {192, 220, 192, 0}, {166, 202, 240, 0}, {255, 251, 240, 0}, {160, 160, 164, 0},
    {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},     {255, 255, 0, 0},
    {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
};

// A 4-bit pixel value is an index into this table, so reordering it changes what stored pixels
// show.
const PALETTEENTRY kVgaColours[16] = {
    {0, 0, 0, 0},     {128, 0, 0, 0},   {0, 128, 0, 0},   {128, 128, 0, 0},
    {0, 0, 128, 0},   {128, 0, 128, 0}, {0, 128, 128, 0}, {192, 192, 192, 0},
    {128, 128, 128, 0}, {255, 0, 0, 0}, {0, 255, 0, 0},   {255, 255, 0, 0},
    {0, 0, 255, 0},   {255, 0, 255, 0}, {0, 255, 255, 0}, {255, 255, 255, 0},
};

void Surface::resize(INT16 w, INT16 h, BYTE bits) {
  width = w;
  height = h;
  bitsPixel = bits;
  // One element is held per pixel at every depth, and assign also clears whatever was drawn
  // before.
  pixels.assign(static_cast<size_t>(w) * h, 0);
}

const W16DisplayConfig &display() { return state().config; }
Surface &screen() { return state().screen; }
SystemPalette &systemPalette() { return state().palette; }

// Red goes in the high byte here, while a COLORREF keeps it in the low one, so the two forms must
// not be mixed.
uint32_t rgbOf(const PALETTEENTRY &e) {
  return (static_cast<uint32_t>(e.peRed) << 16) | (e.peGreen << 8) | e.peBlue;
}

// The squared distance is enough for comparing, and its maximum, 3 * 255 * 255 = 195075, fits
// easily.
uint32_t distance(uint32_t a, uint32_t b) {
  int dr = static_cast<int>((a >> 16) & 0xFF) - static_cast<int>((b >> 16) & 0xFF);
  int dg = static_cast<int>((a >> 8) & 0xFF) - static_cast<int>((b >> 8) & 0xFF);
  int db = static_cast<int>(a & 0xFF) - static_cast<int>(b & 0xFF);
  return static_cast<uint32_t>(dr * dr + dg * dg + db * db);
}

// The strict comparison keeps the lowest index on a tie, and the loop ends early at an exact
// match. An empty table yields 0.
UINT nearestIndex(const PALETTEENTRY *table, UINT count, uint32_t rgb) {
  UINT best = 0;
  uint32_t bestDistance = 0xFFFFFFFF;
  for (UINT i = 0; i < count && bestDistance != 0; ++i) {
    uint32_t d = distance(rgbOf(table[i]), rgb);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

uint32_t shownRGB(BYTE bits, uint32_t value) {
  switch (bits) {
    case 1: return value & 1 ? 0xFFFFFF : 0;
    case 4: return rgbOf(kVgaColours[value & 15]);
    // The lookup uses the palette as it is now, so a stored pixel changes colour when its entry
    // does.
    case 8: return rgbOf(systemPalette().entries[value & 0xFF]);
    default: return value & 0xFFFFFF;
  }
}

uint32_t nearestValue(BYTE bits, uint32_t rgb, bool staticOnly) {
  switch (bits) {
    // Grey 0x808080 is 48387 from white and 49152 from black, so it becomes 1; 0x7F7F7F is nearer
    // black and becomes 0.
    case 1: return distance(rgb, 0xFFFFFF) < distance(rgb, 0) ? 1 : 0;
    case 4: return nearestIndex(kVgaColours, 16, rgb);
    case 8: {
      const SystemPalette &p = systemPalette();
      UINT best = 0;
      uint32_t bestDistance = 0xFFFFFFFF;
      for (UINT i = 0; i < p.size && bestDistance != 0; ++i) {
        // Free entries hold a placeholder black after a reset, which could otherwise win for dark
        // colours. staticOnly narrows the search to entries held as kStatic.
        if (p.holder[i] == kFree || (staticOnly && p.holder[i] != kStatic)) continue;
        uint32_t d = distance(rgbOf(p.entries[i]), rgb);
        if (d < bestDistance) {
          bestDistance = d;
          best = i;
        }
      }
      return best;
    }
    default: return rgb & 0xFFFFFF;
  }
}

}  // namespace w16gdi

W16DisplayConfig w16_DefaultDisplay(BYTE bitsPixel) {
  UINT entries = bitsPixel == 8 ? 256 : bitsPixel == 4 ? 16 : 0;
  return {640, 480, bitsPixel, entries, nullptr, 0, ANSI_CHARSET};
}

// A refused configuration leaves the display as it was; an accepted one clears the screen and
// resets the system palette.
BOOL w16_SetDisplay(const W16DisplayConfig *config) {
  if (config == nullptr || !valid(*config)) return FALSE;
  apply(state(), *config);
  return TRUE;
}

INT16 GetDeviceCaps(HDC hdc, INT16 index) {
  const DC *dc = findDC(hdc);
  if (dc == nullptr) return 0;
  if (dc->printer) return printerCaps(*dc->printer, index);
  const W16DisplayConfig &c = display();
  bool palette = c.bitsPixel == 8;
  switch (index) {
    case TECHNOLOGY: return DT_RASDISPLAY;
    case HORZRES: return c.width;
    case VERTRES: return c.height;
    // Millimetres at 96 pixels per inch: 640 * 254 / 960 gives 169, with the fraction dropped.
    case HORZSIZE: return static_cast<INT16>(c.width * 254 / 960);
    case VERTSIZE: return static_cast<INT16>(c.height * 254 / 960);
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case BITSPIXEL: return c.bitsPixel;
    case PLANES: return 1;
    case RASTERCAPS:
      return static_cast<INT16>(RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | (palette ? RC_PALETTE : 0));
    case NUMCOLORS: return palette ? 20 : c.bitsPixel == 4 ? 16 : -1;
    case SIZEPALETTE: return palette ? static_cast<INT16>(c.systemPaletteEntries) : 0;
    case NUMRESERVED: return palette ? 20 : 0;
    case COLORRES: return palette ? 18 : 0;
    default: return 0;
  }
}
