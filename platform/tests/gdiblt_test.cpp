// Bitmaps, BitBlt's truth tables, format conversions and DIBs.
#include "gdi_fixture.h"

#include <cstring>
#include <vector>

namespace {

using BitmapTest = GdiTest;

// A DIB of `bits` per pixel with a colour table of `colours` entries.
struct Dib {
  // The block is the 40-byte header, the colour table and four spare bytes, all zero. The spare
  // bytes keep a whole BITMAPINFO, which declares one table entry of its own, inside the buffer
  // even when `colours` is 0.
  Dib(int width, int height, int bits, int colours) {
    block.assign(sizeof(BITMAPINFOHEADER) + colours * sizeof(RGBQUAD) + 4, 0);
    // A positive height makes the DIB bottom-up, so scan 0 is the image's lowest row. The entry
    // count goes into biClrUsed and biClrImportant, which lets a test hand over a table shorter
    // than the bit count allows.
    header() = {40, width, height, 1, static_cast<WORD>(bits), BI_RGB, 0, 0, 0,
                static_cast<DWORD>(colours), static_cast<DWORD>(colours)};
    // Rows are padded to 32 bits: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3 words, so 12
    // bytes.
    stride = (width * bits + 31) / 32 * 4;
    pixels.assign(static_cast<size_t>(stride) * height, 0);
  }
  // The header, info and colour pointers all point into `block`, so they hold only while that
  // vector is not resized.
  BITMAPINFOHEADER &header() { return *reinterpret_cast<BITMAPINFOHEADER *>(block.data()); }
  BITMAPINFO *info() { return reinterpret_cast<BITMAPINFO *>(block.data()); }
  // The table follows the header directly. An RGBQUAD lists blue, green, red, then a reserved
  // byte, so {0, 0, 255, 0} is red.
  RGBQUAD *colours() { return reinterpret_cast<RGBQUAD *>(block.data() + 40); }
  uint8_t *row(int scan) { return pixels.data() + static_cast<size_t>(scan) * stride; }
  std::vector<uint8_t> block;
  std::vector<uint8_t> pixels;
  int stride;
};

}  // namespace

// Runs each raster operation on one pixel and compares it with a plain bitwise formula for it. The
// pattern is the brush selected into the destination, and the colours are written as 0xRRGGBB.
TEST_F(BitmapTest, BitBltCombinesPatternSourceAndDestinationByTheFullTruthTable) {
  struct Rop3 {
    DWORD rop;
    DWORD (*f)(DWORD p, DWORD s, DWORD d);
  };
  // Bits 16 to 23 of an operation code are its truth table, found by applying the formula to P =
  // 0xF0, S = 0xCC, D = 0xAA. For P ^ S ^ D that is 0x96. The unnamed codes at the end have a zero
  // low word, so the result has to come from the table byte alone.
  const Rop3 rops[] = {
      {SRCCOPY, [](DWORD, DWORD s, DWORD) { return s; }},
      {SRCINVERT, [](DWORD, DWORD s, DWORD d) { return s ^ d; }},
      {SRCAND, [](DWORD, DWORD s, DWORD d) { return s & d; }},
      {SRCPAINT, [](DWORD, DWORD s, DWORD d) { return s | d; }},
      {SRCERASE, [](DWORD, DWORD s, DWORD d) { return s & ~d; }},
      {NOTSRCCOPY, [](DWORD, DWORD s, DWORD) { return ~s; }},
      {NOTSRCERASE, [](DWORD, DWORD s, DWORD d) { return ~(s | d); }},
      {MERGECOPY, [](DWORD p, DWORD s, DWORD) { return p & s; }},
      {MERGEPAINT, [](DWORD, DWORD s, DWORD d) { return ~s | d; }},
      {PATCOPY, [](DWORD p, DWORD, DWORD) { return p; }},
      {PATPAINT, [](DWORD p, DWORD s, DWORD d) { return p | ~s | d; }},
      {PATINVERT, [](DWORD p, DWORD, DWORD d) { return p ^ d; }},
      {DSTINVERT, [](DWORD, DWORD, DWORD d) { return ~d; }},
      {BLACKNESS, [](DWORD, DWORD, DWORD) { return DWORD{0}; }},
      {WHITENESS, [](DWORD, DWORD, DWORD) { return ~DWORD{0}; }},
      {0x00960000, [](DWORD p, DWORD s, DWORD d) { return p ^ s ^ d; }},
      {0x00E20000, [](DWORD p, DWORD s, DWORD d) { return (s & p) | (~s & d); }},
      {0x00220000, [](DWORD, DWORD s, DWORD d) { return ~s & d; }},
      {0x00B80000, [](DWORD p, DWORD s, DWORD d) { return (p & ~s) | (s & d); }},
  };
  // The first triple puts every combination of P, S and D bits side by side.
  struct Triple {
    DWORD p, s, d;
  };
  // With the first triple each colour byte of the result equals the code's own table byte, so
  // 0x00E20000 must give 0xE2E2E2. The second triple has different bytes per channel and so shows
  // up swapped channels.
  const Triple triples[] = {{0xF0F0F0, 0xCCCCCC, 0xAAAAAA}, {0x12A4F0, 0x9C3301, 0x5A5AC3}};
  for (const Triple &t : triples)
    for (const Rop3 &r : rops) {
      // The blit covers only the middle pixel of three. Its neighbours must stay white, which
      // catches an operation that spills over the rectangle's edges.
      Canvas src(3, 1), dst(3, 1);
      // RGB keeps the low byte of each argument, so the shifts need no masks. It also puts red
      // lowest, the reverse of the 0xRRGGBB order used by the triples.
      auto rgb = [](DWORD v) { return RGB(v >> 16, v >> 8, v); };
      SetPixel(src.dc(), 1, 0, rgb(t.s));
      SetPixel(dst.dc(), 1, 0, rgb(t.d));
      HBRUSH pattern = CreateSolidBrush(rgb(t.p));
      HGDIOBJ old = SelectObject(dst.dc(), pattern);
      ASSERT_TRUE(BitBlt(dst.dc(), 1, 0, 1, 1, src.dc(), 1, 0, r.rop));
      // The formulas work on 32 bits, and an inverted operand sets the top byte too. The mask cuts
      // the expectation back to the 24 bits a pixel holds.
      EXPECT_EQ(dst.value(1, 0), r.f(t.p, t.s, t.d) & 0xFFFFFF) << std::hex << "rop " << r.rop;
      EXPECT_EQ(dst.value(0, 0), 0xFFFFFFu);
      EXPECT_EQ(dst.value(2, 0), 0xFFFFFFu);
      // The brush has to leave the context before it is deleted, as GDI objects must not be
      // deleted while selected.
      SelectObject(dst.dc(), old);
      DeleteObject(pattern);
    }
}

// Copies a monochrome row to colour and back. Both directions depend on the colours set in the
// colour context, not on those of the monochrome one.
TEST_F(BitmapTest, MonochromeToColourUsesTextAndBackgroundAndColourToMonoTheSourceBackground) {
  const BYTE monoBits[] = {0xA0, 0x00};  // 1 0 1 0 0 0 0 0, one 16-bit row
  HBITMAP mono = CreateBitmap(8, 1, 1, 1, monoBits);
  HDC monoDC = CreateCompatibleDC(0);
  HGDIOBJ oldMono = SelectObject(monoDC, mono);
  Canvas colour(8, 1);
  // Red and blue replace the default black and white here, so a conversion that ignored the
  // context's colours would fail. Bits 1 0 1 0 become blue, red, blue, red.
  SetTextColor(colour.dc(), RGB(255, 0, 0));
  SetBkColor(colour.dc(), RGB(0, 0, 255));
  ASSERT_TRUE(BitBlt(colour.dc(), 0, 0, 8, 1, monoDC, 0, 0, SRCCOPY));
  expectPixels(colour.bitmap(), {{0, 0, kBlue}, {1, 0, kRed}, {2, 0, kBlue}, {3, 0, kRed}, {7, 0, kRed}},
               "mono to colour: 1 the background, 0 the text colour");

  // Back: 1 where the colour source equals its own background colour.
  SetPixel(colour.dc(), 5, 0, RGB(0, 255, 0));
  // Pixel 5 was just painted green, and now green is the background too. It is the one pixel that
  // may become 1; the blue pixels, which came from 1 bits, must now turn into 0.
  SetBkColor(colour.dc(), RGB(0, 255, 0));
  ASSERT_TRUE(BitBlt(monoDC, 0, 0, 8, 1, colour.dc(), 0, 0, SRCCOPY));
  for (INT16 x = 0; x < 8; ++x)
    EXPECT_EQ(w16_PixelValue(mono, x, 0), x == 5 ? 1u : 0u) << "colour to mono at " << x;

  // A bitmap compatible with a fresh memory context is monochrome.
  HBITMAP compatible = CreateCompatibleBitmap(monoDC, 4, 4);
  BITMAP info;
  // GetObject returns the number of bytes it stored, so equality with the structure's size shows
  // that all of `info` was filled before its fields are read.
  ASSERT_EQ(GetObject(compatible, sizeof info, &info), static_cast<INT16>(sizeof info));
  EXPECT_EQ(info.bmBitsPixel, 1);
  // The bitmap's original occupant goes back into the context first, so that neither the context
  // nor the bitmap is deleted while `mono` is still selected.
  SelectObject(monoDC, oldMono);
  DeleteDC(monoDC);
  DeleteObject(mono);
  DeleteObject(compatible);
}

// Shifts four pixels one place to the right inside one bitmap, so source and destination overlap.
// The second half copies from a source smaller than the rectangle asked for.
TEST_F(BitmapTest, BitBltWithinOneContextReadsTheSourceBeforeWriting) {
  Canvas c(8, 1);
  // Gives the pixels four different reds, 0x00, 0x0A, 0x14 and 0x1E, so that each can be followed
  // to its new place.
  for (INT16 x = 0; x < 4; ++x) SetPixel(c.dc(), x, 0, RGB(x * 10, 0, 0));
  ASSERT_TRUE(BitBlt(c.dc(), 1, 0, 4, 1, c.dc(), 0, 0, SRCCOPY));
  // Pixel 0 lies outside the destination and keeps its black. A copy done in place from left to
  // right would carry that black along, leaving pixels 2 to 4 black instead of 0x0A, 0x14 and
  // 0x1E.
  const DWORD expected[] = {0x000000, 0x000000, 0x0A0000, 0x140000, 0x1E0000, kWhite};
  for (INT16 x = 0; x < 6; ++x) EXPECT_EQ(c.rgb(x, 0), expected[x]) << x;
  // Source pixels outside the source leave the destination alone.
  Canvas small(2, 2), dst(4, 4);
  // A black pixel in the source's last corner proves that the part inside the 2 x 2 source is
  // still copied, although the request is for 4 x 4.
  SetPixel(small.dc(), 1, 1, 0);
  SetPixel(dst.dc(), 3, 3, RGB(255, 0, 0));  // not white, as a source pixel's value past the edge would be
  ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 4, 4, small.dc(), 0, 0, SRCCOPY));
  expectPixels(dst.bitmap(), {{1, 1, kBlack}, {0, 0, kWhite}, {3, 3, 0xFF0000}, {2, 2, kWhite}},
               "source outside its bitmap");
}

// Device-dependent bitmaps pad their rows to 16 bits, unlike DIBs, which pad to 32. The test
// checks that through GetObject, then through bits handed in, and ends with sizes and depths that
// must be refused.
TEST_F(BitmapTest, CreateBitmapReadsWordAlignedRowsAndGetObjectDescribesIt) {
  struct Case {
    INT16 width;
    UINT bits;
    INT16 widthBytes;
  };
  // Columns are width, bits per pixel and expected bytes per row. 17 pixels of 1 bit need 3 bytes
  // and round up to 4; 3 pixels of 24 bits need 9 and round up to 10.
  const Case cases[] = {{3, 1, 2}, {17, 1, 4}, {3, 4, 2}, {5, 8, 6}, {3, 24, 10}};
  for (const Case &c : cases) {
    HBITMAP h = CreateBitmap(c.width, 2, 1, c.bits, nullptr);
    ASSERT_NE(h, 0);
    BITMAP bm;
    EXPECT_EQ(GetObject(h, sizeof bm, &bm), static_cast<INT16>(sizeof bm));
    EXPECT_EQ(bm.bmWidth, c.width);
    EXPECT_EQ(bm.bmHeight, 2);
    EXPECT_EQ(bm.bmWidthBytes, c.widthBytes) << c.width << " x " << c.bits;
    EXPECT_EQ(bm.bmPlanes, 1);
    EXPECT_EQ(bm.bmBitsPixel, c.bits);
    DeleteObject(h);
  }
  // The check mark: a 1-bit bitmap given by rows of 16 bits.
  const BYTE check[] = {0x01, 0x00, 0x82, 0x00, 0x44, 0x00, 0x28, 0x00, 0x10, 0x00};
  // The first byte of each pair holds the eight pixels, highest bit leftmost, and the second is
  // padding. 0x01 sets x = 7 in row 0, 0x82 sets x = 0 and 6 in row 1, and 0x10 sets x = 3 in row
  // 4.
  HBITMAP mark = CreateBitmap(8, 5, 1, 1, check);
  EXPECT_EQ(w16_PixelValue(mark, 7, 0), 1u);
  EXPECT_EQ(w16_PixelValue(mark, 6, 0), 0u);
  EXPECT_EQ(w16_PixelValue(mark, 0, 1), 1u);
  EXPECT_EQ(w16_PixelValue(mark, 3, 4), 1u);
  EXPECT_EQ(w16_PixelRGB(mark, 3, 4), kWhite);
  DeleteObject(mark);
  // A refusal is a null handle. It is expected for these depths, for a width of 0 and for two
  // planes.
  for (UINT bad : {0u, 2u, 16u, 32u}) EXPECT_EQ(CreateBitmap(4, 4, 1, bad, nullptr), 0) << bad;
  EXPECT_EQ(CreateBitmap(0, 4, 1, 1, nullptr), 0);
  EXPECT_EQ(CreateBitmap(4, 4, 2, 1, nullptr), 0);
}

// Writes a DIB into a bitmap, reads it back, replaces a single scan, queries the header and
// finally tries a compressed header. The later steps build on the pixels left by the earlier ones.
TEST_F(BitmapTest, Dib24RoundTripIsBottomUpWithPaddedRows) {
  HDC dc = CreateCompatibleDC(0);
  HBITMAP bm = CreateBitmap(3, 2, 1, 24, nullptr);
  Dib dib(3, 2, 24, 0);
  ASSERT_EQ(dib.stride, 12);
  const uint8_t bottom[] = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0x90};  // B, G, R
  const uint8_t top[] = {0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF};
  // Scan 0 goes to the bitmap's row y = 1 and scan 1 to y = 0. The bytes 0x10, 0x20, 0x30 are
  // blue, green, red, so pixel (0, 1) reads 0x302010.
  std::memcpy(dib.row(0), bottom, 9);
  std::memcpy(dib.row(1), top, 9);
  EXPECT_EQ(SetDIBits(dc, bm, 0, 2, dib.pixels.data(), dib.info(), DIB_RGB_COLORS), 2);
  expectPixels(bm, {{0, 1, 0x302010}, {2, 1, 0x908070}, {0, 0, kBlue}, {1, 0, 0x00FF00}, {2, 0, kRed}},
               "24-bit DIB rows bottom-up");

  Dib back(3, 2, 24, 0);
  // The 0xEE filling tells bytes that GetDIBits wrote from bytes it skipped. Without it the
  // padding check below would pass on a buffer that was zero from the start.
  std::memset(back.pixels.data(), 0xEE, back.pixels.size());
  EXPECT_EQ(GetDIBits(dc, bm, 0, 2, back.pixels.data(), back.info(), DIB_RGB_COLORS), 2);
  EXPECT_EQ(std::memcmp(back.row(0), bottom, 9), 0);
  EXPECT_EQ(std::memcmp(back.row(1), top, 9), 0);
  EXPECT_EQ(back.row(0)[9], 0);  // padding written as 0
  // One scan from scan 1 writes only the top row.
  Dib one(3, 2, 24, 0);
  std::memset(one.row(0), 0, 9);
  // The buffer starts with the first scan handed over, not with scan 0, so `one`'s first row lands
  // on y = 0. The bottom row must keep its colours.
  EXPECT_EQ(SetDIBits(dc, bm, 1, 1, one.pixels.data(), one.info(), DIB_RGB_COLORS), 1);
  expectPixels(bm, {{0, 0, kBlack}, {0, 1, 0x302010}}, "scan 1 alone");
  // Asking only for the header.
  Dib header(0, 0, 0, 0);
  header.header().biWidth = 0;
  // With a null buffer and a bit count of 0 the call describes the bitmap instead of copying it.
  // The size it reports is two rows of 12 bytes, 24.
  EXPECT_EQ(GetDIBits(dc, bm, 0, 2, nullptr, header.info(), DIB_RGB_COLORS), 2);
  EXPECT_EQ(header.header().biWidth, 3);
  EXPECT_EQ(header.header().biBitCount, 24);
  EXPECT_EQ(header.header().biSizeImage, 24u);
  // Compressed DIBs are refused.
  dib.header().biCompression = 1;
  EXPECT_EQ(SetDIBits(dc, bm, 0, 2, dib.pixels.data(), dib.info(), DIB_RGB_COLORS), 0);
  DeleteDC(dc);
  DeleteObject(bm);
}

// On an 8-bit display the bitmap stores palette indices. SetDIBits therefore translates each table
// colour to a device index, and GetDIBits returns those indices with the system palette as their
// table.
TEST_F(BitmapTest, Dib8RoundTripMapsTheColourTableAndReadsBackTheSystemPalette) {
  setDisplay(8);
  HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  HBITMAP bm = CreateCompatibleBitmap(screen, 5, 2);
  // The toolkit's 8-bit block: a 40-byte header and 256 colours.
  Dib dib(5, 2, 8, 256);
  ASSERT_EQ(dib.stride, 8);
  dib.colours()[0] = {0, 0, 0, 0};
  dib.colours()[1] = {0, 0, 255, 0};      // red
  dib.colours()[2] = {255, 255, 255, 0};  // white
  dib.colours()[3] = {10, 250, 10, 0};    // nearly green
  // These are indices into the DIB's own table, not device indices. The bottom row 1, 2, 3, 0, 1
  // must arrive as 249, 255, 250, 0, 249.
  const uint8_t bottom[] = {1, 2, 3, 0, 1};
  const uint8_t top[] = {3, 3, 2, 2, 1};
  std::memcpy(dib.row(0), bottom, 5);
  std::memcpy(dib.row(1), top, 5);
  EXPECT_EQ(SetDIBits(screen, bm, 0, 2, dib.pixels.data(), dib.info(), DIB_RGB_COLORS), 2);
  // Static colours: red 249, green 250, white 255, black 0.
  const DWORD bottomValues[] = {249, 255, 250, 0, 249};
  const DWORD topValues[] = {250, 250, 255, 255, 249};
  for (INT16 x = 0; x < 5; ++x) {
    EXPECT_EQ(w16_PixelValue(bm, x, 1), bottomValues[x]) << x;
    EXPECT_EQ(w16_PixelValue(bm, x, 0), topValues[x]) << x;
  }

  Dib back(5, 2, 8, 256);
  EXPECT_EQ(GetDIBits(screen, bm, 0, 2, back.pixels.data(), back.info(), DIB_RGB_COLORS), 2);
  // The strings hold the device indices in hexadecimal: 0xF9 is 249, 0xFA is 250. The zero byte
  // inside the first one is why the length is given and memcmp used.
  EXPECT_EQ(std::memcmp(back.row(0), "\xF9\xFF\xFA\x00\xF9", 5), 0);
  EXPECT_EQ(std::memcmp(back.row(1), "\xFA\xFA\xFF\xFF\xF9", 5), 0);
  PALETTEENTRY system[256];
  ASSERT_EQ(GetSystemPaletteEntries(screen, 0, 256, system), 256u);
  for (int i = 0; i < 256; ++i) {
    const RGBQUAD &q = back.colours()[i];
    ASSERT_EQ((q.rgbRed << 16) | (q.rgbGreen << 8) | q.rgbBlue,
              (system[i].peRed << 16) | (system[i].peGreen << 8) | system[i].peBlue)
        << "colour table entry " << i;
  }
  EXPECT_EQ(back.colours()[249].rgbRed, 255);
  DeleteObject(bm);
  DeleteDC(screen);
}

// First colours a monochrome bitmap through a table that runs from white to black, then reads a
// 24-bit bitmap back at 8 bits and at 1 bit.
TEST_F(BitmapTest, Dib1BitMaskAndGetDIBitsOfAColourBitmapAt1And8Bits) {
  HDC dc = CreateCompatibleDC(0);
  HBITMAP mask = CreateBitmap(4, 2, 1, 1, nullptr);
  // The toolkit's mask: colour 0 white (transparent), 1 black (opaque).
  Dib dib(4, 2, 1, 2);
  dib.colours()[0] = {255, 255, 255, 0};
  dib.colours()[1] = {0, 0, 0, 0};
  dib.row(0)[0] = 0x90;  // bottom row: 1 0 0 1
  dib.row(1)[0] = 0x60;  // top row: 0 1 1 0
  // The table decides, not the raw bit: a 1 bit means black here, which a monochrome bitmap stores
  // as 0. The stored bits are thus the inverse of the DIB's.
  EXPECT_EQ(SetDIBits(dc, mask, 0, 2, dib.pixels.data(), dib.info(), DIB_RGB_COLORS), 2);
  expectPixels(mask, {{0, 1, kBlack}, {1, 1, kWhite}, {3, 1, kBlack}, {0, 0, kWhite}, {1, 0, kBlack}},
               "1-bit DIB");

  Canvas colour(4, 1);
  SetPixel(colour.dc(), 0, 0, RGB(250, 0, 0));
  SetPixel(colour.dc(), 1, 0, RGB(20, 20, 20));
  Dib grey(4, 1, 8, 256), bw(4, 1, 1, 2);
  EXPECT_EQ(GetDIBits(dc, colour.bitmap(), 0, 1, grey.pixels.data(), grey.info(), DIB_RGB_COLORS), 1);
  EXPECT_EQ(grey.row(0)[0], 249);  // nearest static colour: red
  EXPECT_EQ(grey.row(0)[1], 0);
  EXPECT_EQ(grey.row(0)[2], 255);
  EXPECT_EQ(GetDIBits(dc, colour.bitmap(), 0, 1, bw.pixels.data(), bw.info(), DIB_RGB_COLORS), 1);
  // The read-back table is black, then white, so 0x30, binary 0011 0000, is two black pixels
  // followed by two white ones. The near-black (20, 20, 20) counts as black.
  EXPECT_EQ(bw.row(0)[0], 0x30);  // black, black, white, white
  EXPECT_EQ(bw.colours()[1].rgbBlue, 255);
  DeleteObject(mask);
  DeleteDC(dc);
}

// With a palette selected, DIB colours are matched to that palette's entries and then to the
// device slots they were realized into.
TEST_F(BitmapTest, Dib8ThroughARealizedPaletteAndOntoColourAndMonochromeBitmaps) {
  setDisplay(8);
  HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  // PC_NOCOLLAPSE asks for a slot of the entry's own instead of sharing an equal system colour.
  // RealizePalette reports that one entry was mapped.
  LOGPALETTE log{0x300, 1, {{12, 34, 56, PC_NOCOLLAPSE}}};
  HPALETTE p = CreatePalette(&log);
  SelectPalette(screen, p, FALSE);
  ASSERT_EQ(RealizePalette(screen), 1u);
  HBITMAP bm = CreateCompatibleBitmap(screen, 2, 1);
  Dib dib(2, 1, 8, 2);
  dib.colours()[0] = {56, 34, 12, 0};  // the palette's colour
  dib.colours()[1] = {255, 255, 255, 0};
  dib.row(0)[0] = 0;
  dib.row(0)[1] = 1;
  ASSERT_EQ(SetDIBits(screen, bm, 0, 1, dib.pixels.data(), dib.info(), DIB_RGB_COLORS), 1);
  EXPECT_EQ(w16_PixelValue(bm, 0, 0), 10u);  // the slot the palette realized into
  Dib back(2, 1, 8, 256);
  ASSERT_EQ(GetDIBits(screen, bm, 0, 1, back.pixels.data(), back.info(), DIB_RGB_COLORS), 1);
  EXPECT_EQ(back.row(0)[0], 10);
  EXPECT_EQ(back.row(0)[1], 10);  // white too: the palette has no nearer colour
  EXPECT_EQ(back.colours()[10].rgbRed, 12);
  EXPECT_EQ(back.colours()[10].rgbGreen, 34);
  EXPECT_EQ(back.colours()[10].rgbBlue, 56);

  // The same DIB keeps its colours on a 24-bit bitmap and becomes black and
  // white by nearness on a monochrome one.
  HBITMAP colour = CreateBitmap(2, 1, 1, 24, nullptr);
  HBITMAP mono = CreateBitmap(2, 1, 1, 1, nullptr);
  // Entry 0 changes from the palette's colour to a grey of 100, which is nearer to 0 than to 255
  // and so must turn black on the monochrome bitmap.
  dib.colours()[0] = {100, 100, 100, 0};
  ASSERT_EQ(SetDIBits(screen, colour, 0, 1, dib.pixels.data(), dib.info(), DIB_RGB_COLORS), 1);
  ASSERT_EQ(SetDIBits(screen, mono, 0, 1, dib.pixels.data(), dib.info(), DIB_RGB_COLORS), 1);
  EXPECT_EQ(w16_PixelRGB(colour, 0, 0), 0x646464u);
  EXPECT_EQ(w16_PixelRGB(mono, 0, 0), kBlack);
  EXPECT_EQ(w16_PixelRGB(mono, 1, 0), kWhite);
  // The stock palette replaces `p` in the context before `p` is deleted.
  SelectPalette(screen, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
  for (HBITMAP h : {bm, colour, mono}) DeleteObject(h);
  DeleteObject(p);
  DeleteDC(screen);
}

// Uses extents near the 16-bit limit to check clipping on both sides, then sizes for which no
// bitmap may be created.
TEST_F(BitmapTest, LargeBitmapsAndBlitsLargerThanTheirSurfaces) {
  HBITMAP wide = CreateBitmap(8000, 2, 1, 24, nullptr);
  ASSERT_NE(wide, 0);
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(dc, wide);
  SelectObject(dc, GetStockObject(GRAY_BRUSH));
  // A blit of the largest size touches only what the bitmap holds.
  ASSERT_TRUE(PatBlt(dc, -16000, -16000, 32767, 32767, PATCOPY));
  RECT all{0, 0, 8000, 2};
  // The rectangle runs from -16000 to 16767 both ways and so covers the bitmap: 8000 x 2 = 16000
  // pixels must be grey.
  EXPECT_EQ(w16_CountPixels(wide, &all, 0x808080), 16000u);
  Canvas small(4, 4);
  // Destination x = 0 lies 3 into the blit and takes source column 7993; x = 3 takes 7996. Both
  // exist, but the source has two rows, so rows 2 and 3 stay white.
  ASSERT_TRUE(BitBlt(small.dc(), -3, 0, 32767, 32767, dc, 7990, 0, SRCCOPY));
  expectPixels(small.bitmap(), {{0, 0, 0x808080}, {3, 1, 0x808080}, {0, 2, kWhite}, {3, 3, kWhite}},
               "blit from the end of the wide bitmap (two rows)");
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(wide);
  EXPECT_EQ(CreateBitmap(20000, 20000, 1, 1, nullptr), 0);  // over 16M pixels
  EXPECT_EQ(CreateBitmap(-1, 5, 1, 1, nullptr), 0);
}

// Draws a partly transparent image in two ways, over the target or over a brush colour, by
// combining the image with its mask in memory contexts.
TEST_F(BitmapTest, AnImageDrawnThroughItsMaskLeavesTransparentPixelsAlone) {
  // The image: red, green, then two pixels the mask makes transparent.
  Dib image(4, 1, 24, 0);
  const uint8_t bgr[] = {0, 0, 255, 0, 255, 0, 9, 9, 9, 9, 9, 9};
  std::memcpy(image.row(0), bgr, sizeof bgr);
  // The mask: colour 0 white (transparent), 1 black (opaque).
  Dib mask(4, 1, 1, 2);
  mask.colours()[0] = {255, 255, 255, 0};
  mask.colours()[1] = {0, 0, 0, 0};
  // Through the table the opaque pixels become black, 0 in the monochrome bitmap, and the
  // transparent ones white. In the blits below the mask is therefore all zero bits where opaque
  // and all ones where transparent.
  mask.row(0)[0] = 0xC0;  // opaque, opaque, transparent, transparent
  struct Case {
    const char *name;
    bool background;
    DWORD shown[4];
  };
  const Case cases[] = {{"no background", false, {kRed, 0x00FF00, kBlue, kBlue}},
                        {"yellow background", true, {kRed, 0x00FF00, 0xFFFF00, 0xFFFF00}}};
  for (const Case &c : cases) {
    Canvas target(4, 1);
    SelectObject(target.dc(), GetStockObject(NULL_PEN));
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    RECT all{0, 0, 4, 1};
    FillRect(target.dc(), &all, blue);
    HDC d1 = CreateCompatibleDC(target.dc()), d2 = CreateCompatibleDC(target.dc());
    HBITMAP bits = CreateCompatibleBitmap(target.dc(), 4, 1);
    HBITMAP maskBits = CreateBitmap(4, 1, 1, 1, nullptr);
    ASSERT_EQ(SetDIBits(d1, bits, 0, 1, image.pixels.data(), image.info(), DIB_RGB_COLORS), 1);
    ASSERT_EQ(SetDIBits(d2, maskBits, 0, 1, mask.pixels.data(), mask.info(), DIB_RGB_COLORS), 1);
    HGDIOBJ old1 = SelectObject(d1, bits), old2 = SelectObject(d2, maskBits);
    HBRUSH yellow = CreateSolidBrush(PALETTERGB(255, 255, 0));
    HGDIOBJ oldBrush = SelectObject(d1, yellow);
    if (c.background) {
      // The code computes (S & P) | (~S & D). Under black mask pixels the image stays; under white
      // ones the yellow brush replaces it, so a plain copy finishes the drawing.
      BitBlt(d1, 0, 0, 4, 1, d2, 0, 0, 0x00E20000);  // the brush where the mask is white
      BitBlt(target.dc(), 0, 0, 4, 1, d1, 0, 0, SRCCOPY);
    } else {
      // Clears the image to 0 under the transparent pixels. Otherwise their 0x090909 would be ORed
      // into the blue target and give 0x0909FF.
      BitBlt(d1, 0, 0, 4, 1, d2, 0, 0, 0x00220000);  // image AND NOT mask
      // ANDing the mask punches black holes where the image is opaque and keeps the blue
      // elsewhere. The OR that follows fills the holes, so this step has to come first.
      BitBlt(target.dc(), 0, 0, 4, 1, d2, 0, 0, SRCAND);
      BitBlt(target.dc(), 0, 0, 4, 1, d1, 0, 0, SRCPAINT);
    }
    for (INT16 x = 0; x < 4; ++x) EXPECT_EQ(target.rgb(x, 0), c.shown[x]) << c.name << " at " << x;
    SelectObject(d1, oldBrush);
    SelectObject(d1, old1);
    SelectObject(d2, old2);
    DeleteDC(d1);
    DeleteDC(d2);
    for (HGDIOBJ h : {bits, maskBits, yellow, blue}) DeleteObject(h);
  }
}

// Doubles a 2 x 2 DIB, picks single pixels, then checks an operation that uses the destination.
// Source y counts from the bottom, and the result is the number of source scans, 2, not the height
// drawn.
TEST_F(BitmapTest, StretchDIBitsScalesByNearestNeighbourFromTheDibsBottomLeft) {
  Dib dib(2, 2, 24, 0);
  const uint8_t bottom[] = {0, 0, 255, 0, 255, 0};  // red, green
  const uint8_t top[] = {255, 0, 0, 0, 0, 0};       // blue, black
  std::memcpy(dib.row(0), bottom, 6);
  std::memcpy(dib.row(1), top, 6);
  Canvas c(8, 8);
  EXPECT_EQ(StretchDIBits(c.dc(), 1, 1, 4, 4, 0, 0, 2, 2, dib.pixels.data(), dib.info(),
                          DIB_RGB_COLORS, SRCCOPY),
            2);
  // Each source pixel covers a 2 x 2 block starting at (1, 1): blue and black in rows 1 and 2, red
  // and green in rows 3 and 4.
  expectPixels(c.bitmap(),
               {{1, 1, kBlue}, {2, 2, kBlue}, {3, 1, kBlack}, {4, 2, kBlack}, {1, 3, kRed},
                {2, 4, kRed}, {3, 3, 0x00FF00}, {4, 4, 0x00FF00}, {0, 0, kWhite}, {5, 5, kWhite}},
               "doubled");
  // One pixel: the source's (1, 0) is the bottom row's second pixel, and
  // (0, 1) the top row's first.
  StretchDIBits(c.dc(), 6, 0, 1, 1, 1, 0, 1, 1, dib.pixels.data(), dib.info(), DIB_RGB_COLORS, SRCCOPY);
  StretchDIBits(c.dc(), 7, 0, 1, 1, 0, 1, 1, 1, dib.pixels.data(), dib.info(), DIB_RGB_COLORS, SRCCOPY);
  expectPixels(c.bitmap(), {{6, 0, 0x00FF00}, {7, 0, kBlue}}, "single pixels");
  // Through a raster operation: twice SRCINVERT restores the destination.
  for (int i = 0; i < 2; ++i)
    StretchDIBits(c.dc(), 0, 6, 8, 2, 0, 0, 2, 2, dib.pixels.data(), dib.info(), DIB_RGB_COLORS, SRCINVERT);
  // Rows 6 and 7 were white before the two XOR passes, since the doubled image ends at row 4. All
  // 8 x 2 = 16 pixels must be white again.
  RECT band{0, 6, 8, 8};
  EXPECT_EQ(w16_CountPixels(c.bitmap(), &band, kWhite), 16u);
  EXPECT_EQ(StretchDIBits(c.dc(), 0, 0, -2, 2, 0, 0, 2, 2, dib.pixels.data(), dib.info(),
                          DIB_RGB_COLORS, SRCCOPY),
            0);
}
