// Shared palettes: the inverse map against a plain model, sharing and
// release, the logical palettes and the colour cube.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cvtest/needs.h"
#include "vpmem.h"
#include "vppalette.h"
#include "vptest.h"
#include "win16/memory.h"

namespace vp {
namespace {

// Turns short lists of red, green, blue triples into ColorLists and checks what the palette code
// makes of them. An inverse map is indexed by the top four bits of each channel, red highest, so
// cell 0xF80 is full red, middling green and no blue; its values are entry numbers in the list it
// was built from. Two tests hold the maps against an outside Python model and against distances
// worked out on the spot. The shared records hang on one process-wide list, so a test that
// acquires a palette has to release it, or later checks for an empty list fail.
struct Rgb {
  uint8_t red, green, blue;
};

// Entries are stored blue first, the reverse of Rgb, and the braces zero the list so that each
// fourth byte stays 0.
ColorList ListOf(const std::vector<Rgb> &colors) {
  ColorList list{};
  list.count = static_cast<uint16_t>(colors.size());
  for (size_t n = 0; n < colors.size(); ++n) {
    list.colors[n][0] = colors[n].blue;
    list.colors[n][1] = colors[n].green;
    list.colors[n][2] = colors[n].red;
  }
  return list;
}

// The model's maps of the palettes, one each (empty when it did not run).
std::vector<std::vector<int>> ModelMaps(const std::vector<std::vector<Rgb>> &palettes) {
  std::string in = vptest::TempPath("inverse_in");
  std::string out = vptest::TempPath("inverse_out");
  {
    // The inner block closes the stream before the model runs; otherwise its last lines could
    // still sit in the buffer.
    std::ofstream file(in);
    for (const auto &p : palettes) {
      // The unary plus promotes each uint8_t to int, so 10 is written as the digits 10 and not as
      // a newline character.
      for (const Rgb &c : p) file << +c.red << ',' << +c.green << ',' << +c.blue << ' ';
      file << '\n';
    }
  }
  std::vector<std::vector<int>> maps;
  std::string command = "python3 " + vptest::SourcePath("tests/inversemodel.py") + " " + in + " " + out;
  // A failed run leaves maps empty, which the caller's size check turns into a test failure before
  // it indexes anything.
  if (std::system(command.c_str()) == 0) {
    std::ifstream file(out);
    for (std::string line; std::getline(file, line);) {
      std::istringstream cells(line);
      maps.emplace_back();
      for (int v; cells >> v;) maps.back().push_back(v);
    }
  }
  std::remove(in.c_str());
  std::remove(out.c_str());
  return maps;
}

TEST(InverseMap, SmallPalettesMatchThePlainModelCellForCell) {
  CVTEST_NEEDS(vptest::PythonAvailable(), "python3");
  std::vector<std::vector<Rgb>> palettes = {
      {{0, 0, 0}, {255, 255, 255}},
      {{255, 255, 255}, {0, 0, 0}},
      {{128, 128, 128}},
      {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}},
      {{10, 10, 10}, {10, 10, 10}, {250, 5, 130}},  // a repeated colour: the first keeps its cells
      {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0}, {0, 0, 255}, {255, 0, 255},
       {0, 255, 255}, {255, 255, 255}, {128, 64, 32}, {17, 200, 99}},
      {{240, 240, 240}, {15, 15, 15}, {120, 136, 8}, {255, 0, 128}},
  };
  std::vector<std::vector<int>> model = ModelMaps(palettes);
  ASSERT_EQ(model.size(), palettes.size());
  for (size_t p = 0; p < palettes.size(); ++p) {
    ColorList list = ListOf(palettes[p]);
    uint8_t map[kInverseMapCells];
    InverseMapBuild(list, map);
    ASSERT_EQ(model[p].size(), static_cast<size_t>(kInverseMapCells));
    int differing = 0;
    // Differences are counted, not asserted one by one, so a bad map gives one failure per
    // palette.
    for (int cell = 0; cell < kInverseMapCells; ++cell) differing += map[cell] != model[p][cell];
    EXPECT_EQ(differing, 0) << "palette " << p;
  }
}

// Below the distance cap the nearer colour wins, black on ties; where both
// distances are capped the colour whose cube reached the cell first keeps it.
TEST(InverseMap, BlackAndWhiteSplitsByDistanceBlackOnTies) {
  ColorList list = ListOf({{0, 0, 0}, {255, 255, 255}});
  uint8_t map[kInverseMapCells];
  InverseMapBuild(list, map);
  // The sixteen levels of a channel are multiples of 16 except the last, which is 255, so that
  // cell 0xFFF is exactly white and its distance to white is 0.
  auto value = [](int t) { return t < 15 ? t * 16 : 255; };
  int capped = 0;
  for (int cell = 0; cell < kInverseMapCells; ++cell) {
    int toBlack = value(cell >> 8) + value(cell >> 4 & 15) + value(cell & 15);
    int toWhite = 765 - toBlack;
    // Cell 0x888 is 384 from black and 381 from white, so both are capped and the radii decide: 8
    // for black, 15 - 8 = 7 for white, which wins. In 0xF00 both radii are 15 and black, first in
    // the list, keeps the cell.
    if (toBlack >= 254 && toWhite >= 254) {
      int blackRadius = std::max({cell >> 8, cell >> 4 & 15, cell & 15});
      int whiteRadius = 15 - std::min({cell >> 8, cell >> 4 & 15, cell & 15});
      ASSERT_EQ(map[cell], whiteRadius < blackRadius ? 1 : 0) << "capped cell " << cell;
      ++capped;
      continue;
    }
    ASSERT_EQ(map[cell], toWhite < toBlack ? 1 : 0) << "cell " << cell;
  }
  // Guards against a loop that never entered the capped branch.
  EXPECT_GT(capped, 0);
}

TEST(SharedPalettes, SameColoursShareOneRecordUntilTheLastRelease) {
  ColorList grey = ListOf({{0, 0, 0}, {128, 128, 128}});
  ColorList red = ListOf({{0, 0, 0}, {255, 0, 0}});
  ColorList blue = ListOf({{0, 0, 0}, {0, 0, 255}});
  // Counted before the first acquire, so that the last line can show that no block is left over.
  DWORD blocks = w16_GlobalBlockCount();
  SharedPalette *a = SharedPaletteAcquire(grey);
  SharedPalette *b = SharedPaletteAcquire(red);
  SharedPalette *c = SharedPaletteAcquire(blue);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(SharedPaletteAcquire(grey), a);
  EXPECT_EQ(a->references, 2);
  EXPECT_NE(a->gdiPalette, 0);
  EXPECT_EQ(SharedPaletteList(), c) << "new palettes go to the front";
  SharedPaletteRelease(a);
  EXPECT_EQ(a->references, 1) << "one release keeps the other user's palette";
  SharedPaletteRelease(b);  // in the middle of the list
  EXPECT_EQ(SharedPaletteList(), c);
  EXPECT_EQ(c->next, a);
  EXPECT_EQ(SharedPaletteAcquire(red)->references, 1) << "a fresh record after the last release";
  // The fresh red record's pointer was not kept, but it is at the front of the list.
  SharedPaletteRelease(SharedPaletteList());
  SharedPaletteRelease(c);
  SharedPaletteRelease(a);
  SharedPaletteRelease(nullptr);
  EXPECT_EQ(SharedPaletteList(), nullptr);
  EXPECT_EQ(w16_GlobalBlockCount(), blocks);
}

TEST(SharedPalettes, NoMemoryGivesNone) {
  ColorList grey = ListOf({{0, 0, 0}, {128, 128, 128}});
  for (long budget : {0L, 1L}) {
    w16_SetGlobalAllocBudget(budget);
    // A failed acquire must also leave nothing on the list, which is looked at once the budget is
    // back at -1.
    EXPECT_EQ(SharedPaletteAcquire(grey), nullptr) << "budget " << budget;
    w16_SetGlobalAllocBudget(-1);
    EXPECT_EQ(SharedPaletteList(), nullptr);
  }
}

TEST(SharedPalettes, LogicalPalettesCarryTheColoursBothWays) {
  ColorList list = ListOf({{1, 2, 3}, {250, 128, 7}});
  LOGPALETTE *logical = LogPaletteFromColorList(list);
  ASSERT_NE(logical, nullptr);
  EXPECT_EQ(logical->palVersion, 0x300);
  EXPECT_EQ(logical->palNumEntries, 2);
  const PALETTEENTRY &e = logical->palPalEntry[1];
  EXPECT_EQ((std::vector<int>{e.peRed, e.peGreen, e.peBlue, e.peFlags}),
            (std::vector<int>{250, 128, 7, PC_NOCOLLAPSE}));
  SharedPalette *p = SharedPaletteFromLogPalette(*logical);
  // Freed before the palette is examined, so the record must not lean on the logical palette's
  // memory.
  MemFree(logical);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(SharedPaletteList(), nullptr) << "not listed";
  EXPECT_EQ(p->list.count, 2);
  // Back in blue, green, red order, with the fourth byte 0: the PC_NOCOLLAPSE flag of the logical
  // entry is not carried over.
  EXPECT_EQ((std::vector<int>(p->list.colors[1], p->list.colors[1] + 4)),
            (std::vector<int>{7, 128, 250, 0}));
  PALETTEENTRY back[2];
  ASSERT_EQ(GetPaletteEntries(p->gdiPalette, 0, 2, back), 2u);
  EXPECT_EQ(back[0].peBlue, 3);
  EXPECT_EQ(p->inverseMap[0xF80], 1) << "bright red cells go to the reddish colour";
  SharedPaletteRelease(p);
}

TEST(SharedPalettes, ColourCubeRunsRedFastest) {
  ColorList cube;
  ColorCube(cube);
  ASSERT_EQ(cube.count, 216);
  struct Case {
    int entry;
    uint8_t blue, green, red;
  } cases[] = {{0, 0, 0, 0}, {1, 0, 0, 51}, {6, 0, 51, 0}, {36, 51, 0, 0},
               {36 * 5 + 6 * 4 + 3, 255, 204, 153}, {215, 255, 255, 255}};
  // An entry is 36 * blue + 6 * green + red, each a step from 0 to 5 worth 51. Entry 207 is 36 * 5
  // + 6 * 4 + 3, hence blue 255, green 204, red 153.
  for (const Case &c : cases) {
    EXPECT_EQ((std::vector<int>(cube.colors[c.entry], cube.colors[c.entry] + 4)),
              (std::vector<int>{c.blue, c.green, c.red, 0}))
        << "entry " << c.entry;
  }
  uint8_t map[kInverseMapCells];
  InverseMapBuild(cube, map);
  EXPECT_EQ(map[0xFFF], 215);
  EXPECT_EQ(map[0x000], 0);
  EXPECT_EQ(map[0x300], 1) << "red 48 is nearest 51";
}

}  // namespace
}  // namespace vp
