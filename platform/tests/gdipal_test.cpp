// The display's capabilities, the system palette, realization in the
// foreground and background, and colour references at every depth.
#include "gdi_fixture.h"

#include <vector>

namespace {

using PaletteTest = GdiTest;

// LOGPALETTE declares a single entry, so a longer one is laid out in a byte block: 4 bytes of
// header and 4 for each entry, 24 bytes for five. The block is gone on return, so the palette has
// to keep its own copy of the colours.
HPALETTE makePalette(std::initializer_list<PALETTEENTRY> entries) {
  std::vector<BYTE> block(4 + entries.size() * sizeof(PALETTEENTRY));
  auto *log = reinterpret_cast<LOGPALETTE *>(block.data());
  log->palVersion = 0x300;
  log->palNumEntries = static_cast<WORD>(entries.size());
  int i = 0;
  for (const PALETTEENTRY &e : entries) log->palPalEntry[i++] = e;
  return CreatePalette(log);
}

DWORD systemRGB(HDC dc, UINT index) {
  PALETTEENTRY e{};
  // An index past the system palette fails the test here, and the zeroed entry then makes the
  // result 0.
  EXPECT_EQ(GetSystemPaletteEntries(dc, index, 1, &e), 1u) << index;
  return (e.peRed << 16) | (e.peGreen << 8) | e.peBlue;
}

// The screen value a colour reference draws with.
DWORD drawnValue(HDC dc, COLORREF color) {
  // Uses the pixel at 0, 0 of the screen as scratch space and reads back the stored value, not its
  // colour. At 8 bits that is a system palette slot, which tells apart two slots holding the same
  // colour.
  SetPixel(dc, 0, 0, color);
  return w16_PixelValue(0, 0, 0);
}

}  // namespace

TEST_F(PaletteTest, DeviceCapsFollowTheConfiguredDisplay) {
  struct Case {
    BYTE bits;
    INT16 rasterPalette, sizePalette, numColors;
  };
  // At 8 bits the palette has 256 slots, but only the 20 static colours are reported as NUMCOLORS.
  // At 24 bits the number does not fit the answer, so it is -1. Only the 8-bit display offers
  // RC_PALETTE.
  const Case cases[] = {{24, 0, 0, -1}, {8, RC_PALETTE, 256, 20}, {4, 0, 0, 16}};
  for (const Case &c : cases) {
    W16DisplayConfig config = w16_DefaultDisplay(c.bits);
    config.width = 800;
    config.height = 600;
    ASSERT_TRUE(w16_SetDisplay(&config));
    HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    HDC mem = CreateCompatibleDC(ic);
    // A memory context must report the display it is compatible with, even though its own default
    // bitmap is not the screen.
    for (HDC dc : {ic, mem}) {
      EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 800);
      EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 600);
      EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
      EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
      EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), c.bits);
      EXPECT_EQ(GetDeviceCaps(dc, PLANES), 1);
      EXPECT_EQ(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE, c.rasterPalette) << int(c.bits);
      EXPECT_TRUE(GetDeviceCaps(dc, RASTERCAPS) & RC_BITBLT);
      EXPECT_EQ(GetDeviceCaps(dc, SIZEPALETTE), c.sizePalette);
      EXPECT_EQ(GetDeviceCaps(dc, NUMCOLORS), c.numColors);
    }
    EXPECT_EQ(GetDeviceCaps(0, HORZRES), 0);
    DeleteDC(mem);
    DeleteDC(ic);
  }
  W16DisplayConfig bad = w16_DefaultDisplay(16);
  EXPECT_FALSE(w16_SetDisplay(&bad));
  bad = w16_DefaultDisplay(8);
  // One fewer than the 20 static colours, which an 8-bit display must have room for.
  bad.systemPaletteEntries = 19;
  EXPECT_FALSE(w16_SetDisplay(&bad));
  // Back to a valid size, so that only the zero width can be the reason for the next refusal.
  bad.systemPaletteEntries = 256;
  bad.width = 0;
  EXPECT_FALSE(w16_SetDisplay(&bad));
}

TEST_F(PaletteTest, SystemPaletteHoldsTheStaticColoursAtBothEndsOfItsSize) {
  struct Case {
    BYTE bits;
    UINT entries;
    UINT answered;  // GetSystemPaletteEntries for 0..255
    UINT lastLow, firstHigh;
  };
  // The static colours are split between the two ends. With 24 entries they take 0 to 9 and 14 to
  // 23, leaving 10 to 13 free; with 20 the halves meet and nothing is free. The 4-bit display has
  // eight at each end, and the 24-bit one has no system palette, so its colour checks are skipped.
  const Case cases[] = {{8, 256, 256, 9, 246}, {8, 24, 24, 9, 14}, {8, 20, 20, 9, 10},
                        {4, 16, 16, 7, 8}, {24, 0, 0, 0, 0}};
  for (const Case &c : cases) {
    W16DisplayConfig config = w16_DefaultDisplay(c.bits);
    config.systemPaletteEntries = c.entries;
    ASSERT_TRUE(w16_SetDisplay(&config));
    HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    PALETTEENTRY all[256];
    // Asking for more than there is gives the number that exists, not a failure.
    EXPECT_EQ(GetSystemPaletteEntries(ic, 0, 256, all), c.answered);
    if (c.answered != 0) {
      EXPECT_EQ(systemRGB(ic, 0), kBlack);
      EXPECT_EQ(systemRGB(ic, c.answered - 1), kWhite);
      EXPECT_EQ(systemRGB(ic, 1), 0x800000u);                      // dark red
      EXPECT_EQ(systemRGB(ic, c.lastLow), c.bits == 4 ? 0xC0C0C0u : 0xA6CAF0u);
      EXPECT_EQ(systemRGB(ic, c.firstHigh), c.bits == 4 ? 0x808080u : 0xFFFBF0u);
      // A start just past the last slot gives 0 entries.
      EXPECT_EQ(GetSystemPaletteEntries(ic, c.answered, 1, all), 0u);
    }
    DeleteDC(ic);
  }
}

TEST_F(PaletteTest, ForegroundClaimsFreeSlotsAndBackgroundTakesExactMatchesOrWhatIsLeft) {
  setDisplay(8);
  HDC a = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  HDC b = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  // Entry 0 equals a static colour, entries 1 and 2 are the same, and 3 and 4 are the same but
  // marked PC_NOCOLLAPSE. Realizing it should therefore need slots 10, 11 and 12 only.
  HPALETTE first = makePalette({{255, 0, 0, 0}, {10, 20, 30, 0}, {10, 20, 30, 0},
                                {40, 50, 60, PC_NOCOLLAPSE}, {40, 50, 60, PC_NOCOLLAPSE}});
  HPALETTE second = makePalette({{10, 20, 30, 0}, {70, 80, 90, 0}, {10, 20, 30, PC_NOCOLLAPSE}});
  EXPECT_EQ(SelectPalette(a, first, FALSE), GetStockObject(DEFAULT_PALETTE));
  EXPECT_EQ(RealizePalette(a), 3u);  // red is static, the twin shares, no-collapse entries don't
  EXPECT_EQ(RealizePalette(a), 0u);  // nothing new the second time
  EXPECT_EQ(systemRGB(a, 10), 0x0A141Eu);
  EXPECT_EQ(systemRGB(a, 11), 0x28323Cu);
  EXPECT_EQ(systemRGB(a, 12), 0x28323Cu);
  // Entries 1 and 2 both lead to slot 10, while the no-collapse pair keeps 11 and 12. The static
  // red sits at 249, in the upper half. PALETTERGB(11, 20, 30) is in no entry and takes the
  // nearest, slot 10.
  const struct {
    COLORREF color;
    DWORD value;
  } firstShown[] = {{PALETTEINDEX(0), 249}, {PALETTEINDEX(1), 10}, {PALETTEINDEX(2), 10},
                    {PALETTEINDEX(3), 11},  {PALETTEINDEX(4), 12}, {PALETTERGB(11, 20, 30), 10}};
  for (const auto &s : firstShown) EXPECT_EQ(drawnValue(a, s.color), s.value) << std::hex << s.color;

  // TRUE keeps the palette in the background even on realization, so it may not disturb the slots
  // 10 to 12 that the first one holds.
  SelectPalette(b, second, TRUE);
  // The two new slots are 13 for the second colour and 14 for the last entry, which PC_NOCOLLAPSE
  // keeps from sharing slot 10.
  EXPECT_EQ(RealizePalette(b), 2u);  // the exact match shares slot 10
  EXPECT_EQ(drawnValue(b, PALETTEINDEX(0)), 10u);
  EXPECT_EQ(drawnValue(b, PALETTEINDEX(1)), 13u);
  EXPECT_EQ(drawnValue(b, PALETTEINDEX(2)), 14u);

  // The second palette moves to the foreground: everything not static is
  // given up first, so it starts again from slot 10.
  SelectPalette(b, second, FALSE);
  // All three entries are placed anew, in slots 10, 11 and 12, the last again on its own because
  // of PC_NOCOLLAPSE.
  EXPECT_EQ(RealizePalette(b), 3u);
  EXPECT_EQ(drawnValue(b, PALETTEINDEX(1)), 11u);
  EXPECT_EQ(systemRGB(b, 11), 0x46505Au);
  // The first palette, realized again in the background, shares what matches.
  SelectPalette(a, first, TRUE);
  // Red is static and 10, 20, 30 is already in slot 10. Only the two no-collapse entries need
  // room, and they get 13 and 14 after the foreground's slots.
  EXPECT_EQ(RealizePalette(a), 2u);
  EXPECT_EQ(drawnValue(a, PALETTEINDEX(1)), 10u);
  EXPECT_EQ(drawnValue(a, PALETTEINDEX(3)), 13u);
  EXPECT_EQ(drawnValue(a, PALETTEINDEX(4)), 14u);

  SelectPalette(a, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
  SelectPalette(b, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
  // The default palette holds static colours only, so realizing it changes no slot.
  EXPECT_EQ(RealizePalette(a), 0u);
  DeleteDC(a);
  DeleteDC(b);
  EXPECT_TRUE(DeleteObject(first));
  EXPECT_TRUE(DeleteObject(second));
}

TEST_F(PaletteTest, ASmallSystemPaletteRunsOutOfSlots) {
  setDisplay(8, 24);  // four free slots: 10 to 13
  HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  // The first four entries use up the free slots. The last two must fall back on a colour already
  // present, and PC_NOCOLLAPSE does not prevent that when nothing is free.
  HPALETTE p = makePalette({{1, 1, 1, 0}, {2, 2, 2, 0}, {3, 3, 3, 0}, {4, 4, 4, 0},
                            {250, 5, 5, 0}, {6, 6, 250, PC_NOCOLLAPSE}});
  SelectPalette(dc, p, FALSE);
  EXPECT_EQ(RealizePalette(dc), 4u);
  EXPECT_EQ(drawnValue(dc, PALETTEINDEX(3)), 13u);
  EXPECT_EQ(drawnValue(dc, PALETTEINDEX(4)), 17u);  // nearest in use: the static red, slot 17
  EXPECT_EQ(drawnValue(dc, PALETTEINDEX(5)), 20u);  // blue
  HPALETTE late = makePalette({{90, 90, 91, 0}});
  HDC other = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  SelectPalette(other, late, TRUE);
  EXPECT_EQ(RealizePalette(other), 0u);
  // Its components are 38, 38 and 37 away from dark grey, against 90, 90 and 91 from black.
  EXPECT_EQ(drawnValue(other, PALETTEINDEX(0)), 16u);  // dark grey (128, 128, 128)
  SelectPalette(dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
  SelectPalette(other, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
  DeleteDC(dc);
  DeleteDC(other);
  DeleteObject(p);
  DeleteObject(late);
}

TEST_F(PaletteTest, ColourReferencesAtEveryDepth) {
  // The same five references are drawn in every case, and shown lists their results in this order.
  // The palette below has two entries, so PALETTEINDEX(7) is out of range and acts as index 0.
  const COLORREF refs[] = {RGB(250, 10, 10), RGB(10, 20, 30), PALETTERGB(10, 20, 31),
                           PALETTEINDEX(0), PALETTEINDEX(7)};
  struct Case {
    const char *name;
    BYTE displayBits;
    UINT surfaceBits;  // 0: the screen
    bool realize;
    DWORD shown[5];
  };
  // A plain RGB value is matched against static colours only: at 8 bits 10, 20, 30 turns black
  // even with that entry realized, while PALETTERGB of nearly the same colour finds it.
  // Unrealized, 200, 100, 50 becomes the static 0x808000. At 24 bits the colours pass through
  // unchanged.
  const Case cases[] = {
      {"24 bits", 24, 0, false, {0xFA0A0A, 0x0A141E, 0x0A141F, 0xC86432, 0xC86432}},
      {"8 bits, realized", 8, 0, true, {0xFF0000, 0x000000, 0x0A141E, 0xC86432, 0xC86432}},
      {"8 bits, never realized", 8, 0, false, {0xFF0000, 0x000000, 0x000000, 0x808000, 0x808000}},
      {"4 bits", 4, 0, true, {0xFF0000, 0x000000, 0x000000, 0x808000, 0x808000}},
      {"1-bit bitmap", 24, 1, false, {0x000000, 0x000000, 0x000000, 0x000000, 0x000000}},
      {"8-bit bitmap on 24 bits", 24, 8, false, {0xFF0000, 0x000000, 0x000000, 0x808000, 0x808000}},
  };
  for (const Case &c : cases) {
    setDisplay(c.displayBits);
    HPALETTE p = makePalette({{200, 100, 50, 0}, {10, 20, 30, 0}});
    HDC dc = c.surfaceBits == 0 ? CreateDC("DISPLAY", nullptr, nullptr, nullptr) : CreateCompatibleDC(0);
    // For the screen bm stays 0, which w16_PixelRGB reads as the screen, so one check serves both
    // kinds of surface.
    HBITMAP bm = c.surfaceBits == 0 ? 0 : CreateBitmap(2, 2, 1, c.surfaceBits, nullptr);
    HGDIOBJ old = bm != 0 ? SelectObject(dc, bm) : 0;
    SelectPalette(dc, p, FALSE);
    if (c.realize) RealizePalette(dc);
    for (int i = 0; i < 5; ++i) {
      SetPixel(dc, 1, 1, refs[i]);
      EXPECT_EQ(w16_PixelRGB(bm, 1, 1), c.shown[i]) << c.name << ", reference " << std::hex << refs[i];
      COLORREF nearest = GetNearestColor(dc, refs[i]);
      // A COLORREF has red in its lowest byte, the reverse of shown. RGB keeps the low byte of
      // each argument: 0xC86432 shifted by 8 gives 0x64 for green. GetNearestColor must predict
      // exactly what SetPixel drew.
      EXPECT_EQ(RGB(c.shown[i] >> 16, c.shown[i] >> 8, c.shown[i]), nearest) << c.name;
    }
    // The bitmap has to leave the context before it can be deleted.
    if (bm != 0) SelectObject(dc, old);
    SelectPalette(dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    DeleteDC(dc);
    DeleteObject(bm);
    DeleteObject(p);
  }
}

TEST_F(PaletteTest, NearestPaletteIndexTakesTheLowestOfEqualDistances) {
  HPALETTE p = makePalette({{0, 0, 0, 0}, {100, 100, 100, 0}, {200, 200, 200, 0},
                            {100, 100, 100, PC_NOCOLLAPSE}, {0, 0, 255, 0}});
  // 150 is 50 away from both 100 and 200, so the lower index 1 wins; one step more in red tips it
  // to 2. Entry 3 repeats entry 1 and is never chosen. PALETTEINDEX(3) gives 0, so the index in a
  // reference is not handed back.
  const struct {
    COLORREF color;
    UINT index;
  } cases[] = {{RGB(100, 100, 100), 1}, {RGB(150, 150, 150), 1}, {RGB(151, 150, 150), 2},
               {PALETTERGB(0, 0, 250), 4}, {PALETTEINDEX(3), 0}, {RGB(255, 255, 255), 2}};
  for (const auto &c : cases) EXPECT_EQ(GetNearestPaletteIndex(p, c.color), c.index) << std::hex << c.color;
  PALETTEENTRY e[2];
  // Only entries 3 and 4 remain of the five, so 2 are copied although 5 were asked for.
  EXPECT_EQ(GetPaletteEntries(p, 3, 5, e), 2u);
  EXPECT_EQ(e[0].peFlags, PC_NOCOLLAPSE);
  EXPECT_EQ(e[1].peBlue, 255);
  WORD count = 0;
  // For a palette GetObject gives just the number of entries, as a 2-byte WORD.
  EXPECT_EQ(GetObject(p, sizeof count, &count), 2);
  EXPECT_EQ(count, 5);
  DeleteObject(p);
  // Version 0x200 alone makes this invalid; makePalette sets 0x300.
  LOGPALETTE wrong{0x200, 1, {{0, 0, 0, 0}}};
  EXPECT_EQ(CreatePalette(&wrong), 0);
}

TEST_F(PaletteTest, BrushesAreNeverDitheredAt8Bits) {
  setDisplay(8);
  HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  // Grey 100 is not a static colour, and this context has realized no palette, so a solid fill can
  // only approximate it. That is where a dither pattern would show.
  HBRUSH grey = CreateSolidBrush(RGB(100, 100, 100));
  RECT area{10, 10, 30, 30};
  FillRect(dc, &area, grey);
  // Every pixel is the nearest static colour, dark grey in slot 248.
  EXPECT_EQ(w16_CountPixels(0, &area, 0x808080), 400u);
  EXPECT_EQ(w16_PixelValue(0, 10, 10), 248u);
  // The neighbouring pixel is checked too, since a dither would mix different slots side by side.
  EXPECT_EQ(w16_PixelValue(0, 11, 10), 248u);
  DeleteObject(grey);
  DeleteDC(dc);
}
