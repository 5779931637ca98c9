/*
 * Checks the palette states built for displays of depth 8, 4 and 24: which colours their 256
 * entries hold, how the inverse table and the nearest search pick an entry, and how long a state
 * lives. The layout tests start in stateAt, which installs a display, looks up the state of a
 * screen context and hands it out after the context is released. The display has to be set before
 * the context is taken, since the state is built from it. The last test makes contexts of its own
 * and counts states and GDI objects around their references.
 */
#include <gtest/gtest.h>

#include <string>

#include "awt_fixture.h"
#include "beanui16/awtpalette.h"
#include "win16/gdi.h"
#include "win16/harness.h"
#include "win16/paint.h"

using namespace tk;

namespace {

// A state built over a fresh display of that depth and palette size; the
// context is released at once, the state kept by its key.
PaletteState *stateAt(BYTE bits, UINT systemEntries = 0) {
  W16DisplayConfig display = w16_DefaultDisplay(bits);
  // Zero keeps the palette size that the default display has for this depth.
  if (systemEntries != 0) display.systemPaletteEntries = systemEntries;
  EXPECT_TRUE(w16_SetDisplay(&display));
  HDC dc = GetDC(0);
  PaletteState *state = FindPaletteState(dc);
  ReleaseDC(0, dc);
  return state;
}

std::string colour(const PALETTEENTRY &e) {
  return std::to_string(e.peRed) + "," + std::to_string(e.peGreen) + "," + std::to_string(e.peBlue);
}

// Three 5-bit components make one index, red highest: 31, 31, 31 gives 31744 + 992 + 31 = 32767,
// so the table has to cover 32768 cells.
uint8 inverse(const PaletteState *s, int r5, int g5, int b5) { return s->inverse[r5 * 1024 + g5 * 32 + b5]; }

// Compares by colour and not by index, so a copy of a system colour elsewhere in the palette
// counts too. The flags play no part.
bool isSystemColour(const PaletteState *s, const PALETTEENTRY &e) {
  for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 248, 249, 250, 251, 252, 253, 254, 255})
    if (colour(s->entries[i]) == colour(e)) return true;
  return false;
}

}  // namespace

TEST(Palette, AtDepthEightTheCubeLiesBetweenTheStaticAndDefaultColours) {
  PaletteState *s = stateAt(8);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->depth, 8);
  EXPECT_EQ(s->count, 256);
  PALETTEENTRY system[256];
  HDC dc = GetDC(0);
  ASSERT_EQ(GetSystemPaletteEntries(dc, 0, 256, system), 256u);
  ReleaseDC(0, dc);
  // The cube's levels are 51 apart and a cell's entry is 20 + 36 * red + 6 * green + blue. Entry
  // 21 is one step of blue, 26 one of green, 56 one of red, and 200 = 20 + 36 * 5 is full red. The
  // 216 cells end at 235.
  const struct {
    int index;
    std::string colour;
  } cases[] = {
      {0, colour(system[0])},   {9, colour(system[9])},   {246, colour(system[246])}, {255, colour(system[255])},
      {10, "255,0,0"},          {19, "192,192,192"},      {20, "0,0,0"},              {235, "255,255,255"},
      {21, "0,0,51"},           {26, "0,51,0"},           {56, "51,0,0"},             {200, "255,0,0"},
      {236, "224,128,0"},       {245, "224,192,0"},
  };
  for (const auto &c : cases) EXPECT_EQ(colour(s->entries[c.index]), c.colour) << "entry " << c.index;
  // A 5-bit 3 is about 25 of 255, nearer to 0 than to 51, and lands on entry 20; a 4 is about 33
  // and lands on 20 + 36 + 6 + 1 = 63. A red of 16 is about 132, level 3, so 20 + 108 = 128.
  const struct {
    int r5, g5, b5;
    int index;
  } cells[] = {{31, 31, 31, 235}, {0, 0, 0, 20}, {31, 0, 0, 200}, {0, 31, 0, 50}, {0, 0, 31, 25},
               {3, 3, 3, 20},     {4, 4, 4, 63}, {16, 0, 0, 128}};
  for (const auto &c : cells) EXPECT_EQ(inverse(s, c.r5, c.g5, c.b5), c.index) << c.r5 << "," << c.g5 << "," << c.b5;
  // The logical palette keeps the default colours under the cube's ends,
  // and lets the cube and the default colours never collapse.
  PALETTEENTRY logical[256];
  ASSERT_EQ(GetPaletteEntries(s->palette, 0, 256, logical), 256u);
  EXPECT_EQ(colour(logical[20]), "162,162,162");
  EXPECT_EQ(colour(logical[235]), "192,128,0");
  EXPECT_EQ(logical[9].peFlags, 0);
  EXPECT_EQ(logical[10].peFlags, PC_NOCOLLAPSE);
  EXPECT_EQ(logical[245].peFlags, PC_NOCOLLAPSE);
  EXPECT_EQ(logical[246].peFlags, 0);
  EXPECT_EQ(colour(system[255]), "255,255,255");
  EXPECT_EQ(NearestPaletteIndex(255, 255, 255, s), 235) << "the lowest white entry is the cube's";
  // stateAt gave its context back, so realizing the palette needs a new one.
  HDC screen = GetDC(0);
  EXPECT_GT(RealizePaletteState(s, screen, FALSE), 0u);
  ReleaseDC(0, screen);
}

TEST(Palette, NearestSearchClampsAndTheLowestIndexWinsATie) {
  PaletteState *s = stateAt(8);
  const struct {
    int32 r, g, b;
    int index;
  } cases[] = {
      {255, 0, 0, 10},     // the default table's red comes before the cube's
      {999, -0, 0, 10},    // clamped to 255
      {0, 0, 0, 0},        // the system's black
      {1, 1, 1, 0},
      {51, 51, 51, 63},
  };
  for (const auto &c : cases) EXPECT_EQ(NearestPaletteIndex(c.r, c.g, c.b, s), c.index) << c.r << "," << c.g << "," << c.b;
  uint8 table[1024];
  PaletteColourTable(s, table);
  // The table has four bytes an entry, blue first. Entry 200 is full red, so byte 2 holds 255 and
  // byte 0 holds 0.
  EXPECT_EQ(table[4 * 200], 0);
  EXPECT_EQ(table[4 * 200 + 2], 255);
  EXPECT_EQ(table[4 * 200 + 3], 0);
}

TEST(Palette, AtDepthFourTheCubeHoldsOnlyTheSixteenSystemColours) {
  PaletteState *s = stateAt(4);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->depth, 4);
  // The cube fills 48 entries here, 20 to 67, with a red step of 12. Its ends, black and white,
  // are checked on their own below.
  for (int u = 21; u < 67; ++u) EXPECT_TRUE(isSystemColour(s, s->entries[u])) << "entry " << u << " " << colour(s->entries[u]);
  EXPECT_EQ(colour(s->entries[20]), "0,0,0");
  EXPECT_EQ(colour(s->entries[67]), "255,255,255");
  EXPECT_EQ(inverse(s, 31, 31, 31), 67);
  EXPECT_EQ(inverse(s, 0, 0, 0), 20);
  EXPECT_EQ(inverse(s, 31, 0, 0), 20 + 3 * 12);
  EXPECT_EQ(colour(s->entries[68]), "32,0,0") << "the default table goes on after the cube";
  // Only the system colours are searched: the cube's copies never win.
  const uint8 white = NearestPaletteIndex(255, 255, 255, s);
  EXPECT_TRUE(white < 8 || white >= 248) << int(white);
}

TEST(Palette, WithoutAPaletteOrWithASmallSystemPaletteTheDepthIsTwentyFour) {
  // Even 255 entries, one short of 256, are too few for the depth 8 layout.
  const struct {
    BYTE bits;
    UINT systemEntries;
  } cases[] = {{24, 0}, {8, 20}, {8, 255}};
  for (const auto &c : cases) {
    PaletteState *s = stateAt(c.bits, c.systemEntries);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->depth, 24) << int(c.bits) << "/" << c.systemEntries;
    EXPECT_EQ(colour(s->entries[0]), "255,0,0") << "the default table starts at entry 0";
    EXPECT_EQ(colour(s->entries[19]), "255,128,255");
    EXPECT_EQ(colour(s->entries[20]), "0,0,0");
    EXPECT_EQ(colour(s->entries[235]), "255,255,255");
    EXPECT_EQ(colour(s->entries[245]), "0,0,0") << "the ramp's last entry";
    for (int i = 246; i < 256; ++i) EXPECT_EQ(colour(s->entries[i]), "0,0,0") << "entry " << i << " beyond the ramp";
    EXPECT_EQ(s->entries[21 + 5].peFlags, PC_NOCOLLAPSE);
    // Drops this case's state before the next case sets another display.
    ReleasePaletteReference(s);
  }
}

TEST(Palette, StatesAreKeptPerContextAndGoWithTheirLastReference) {
  const DWORD gdi = w16h_LiveGdiObjects();
  W16DisplayConfig display = w16_DefaultDisplay(8);
  w16_SetDisplay(&display);
  HDC one = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  HDC two = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  PaletteState *a = FindPaletteState(one);
  // Finding a state again adds no reference: after the balanced add and release below, one more
  // release removes it.
  EXPECT_EQ(FindPaletteState(one), a);
  PaletteState *b = FindPaletteState(two);
  EXPECT_NE(b, a);
  EXPECT_EQ(PaletteStateCount(), 2);
  AddPaletteReference(a);
  ReleasePaletteReference(a);
  EXPECT_EQ(PaletteStateCount(), 2);
  ReleasePaletteReference(a);
  EXPECT_EQ(PaletteStateCount(), 1);
  EXPECT_EQ(FindPaletteState(two), b);
  // This drops b although its reference was not released.
  EmptyPaletteStates();
  EXPECT_EQ(PaletteStateCount(), 0);
  DeleteDC(one);
  DeleteDC(two);
  EXPECT_EQ(w16h_LiveGdiObjects(), gdi);
}
