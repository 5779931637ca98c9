// Surfaces in fixed formats: headers, row bytes, palettes, locks and release.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "vpsurface.h"
#include "win16/memory.h"

namespace vp {
namespace {

// Creates surfaces from 1 to 32 bits deep and checks what each one holds: the bitmap header with
// its colour table right behind it, the padded rows, the block of bits and the palette.
// SurfaceInit comes first for each surface and SurfaceFree last, also after a create that failed.
// Palettes are counted and shared between surfaces, so several tests end by checking that the
// palette list is empty or that the global block count is back where it started.
const uint8_t *ColorTable(const Surface &s) {
  return reinterpret_cast<const uint8_t *>(s.header) + sizeof(BITMAPINFOHEADER);
}

TEST(Surface, FixedFormatsDescribeThemselves) {
  struct Case {
    uint16_t bits;
    uint16_t width, height;
    bool bottomUp;
    uint16_t code;
    // Rows are padded to a multiple of four bytes: 33 pixels of 1 bit need 5 bytes and take 8, 5
    // pixels of 24 bits need 15 and take 16.
    int16_t rowBytes;
    uint16_t colors;
  } cases[] = {
      {1, 33, 2, true, kDepth1, 8, 2},      {4, 9, 3, false, kDepth4, 8, 16},
      {8, 640, 480, true, kDepth8, 640, 216}, {16, 3, 1, false, kDepth555, 8, 216},
      {24, 5, 4, true, kDepth24, 16, 216},  {32, 1022, 1, true, kDepth32, 4088, 216},
  };
  for (const Case &c : cases) {
    Surface s;
    SurfaceInit(s);
    ASSERT_TRUE(SurfaceCreate(c.bits, nullptr, c.width, c.height, c.bottomUp, s)) << c.bits;
    EXPECT_EQ(s.depthCode, c.code);
    EXPECT_EQ(s.bitsPerPixel, c.bits);
    EXPECT_EQ(s.rowBytes, c.rowBytes) << c.bits << " bits, " << c.width << " wide";
    EXPECT_EQ(s.bottomUp, c.bottomUp ? 1 : 0);
    EXPECT_EQ(s.xOffset, 0);
    const BITMAPINFOHEADER &h = *s.header;
    // The 40-byte header is ten four-byte words and each colour adds one, so the 1-bit case gives
    // (2 + 10) * 4 = 48.
    EXPECT_EQ(s.headerBytes, (c.colors + 10) * 4);
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, c.width);
    // A negative height marks a bitmap stored top row first, so the 4-bit case expects -3.
    EXPECT_EQ(h.biHeight, c.bottomUp ? c.height : -c.height);
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biBitCount, c.bits);
    EXPECT_EQ(h.biCompression, static_cast<DWORD>(BI_RGB));
    EXPECT_EQ(h.biClrUsed, c.colors);
    EXPECT_EQ(h.biClrImportant, c.colors);
    EXPECT_EQ(GlobalSize(s.bitsHandle), static_cast<DWORD>(c.rowBytes) * c.height);
    ASSERT_NE(s.palette, nullptr);
    EXPECT_EQ(std::memcmp(ColorTable(s), s.palette->list.colors, c.colors * 4u), 0);
    SurfaceFree(s);
  }
}

TEST(Surface, DefaultColoursPerDepth) {
  Surface mono, grey;
  SurfaceInit(mono);
  SurfaceInit(grey);
  ASSERT_TRUE(SurfaceCreate(1, nullptr, 8, 8, true, mono));
  ASSERT_TRUE(SurfaceCreate(4, nullptr, 8, 8, true, grey));
  const uint8_t *m = ColorTable(mono);
  EXPECT_EQ((std::vector<int>(m, m + 8)), (std::vector<int>{0, 0, 0, 0, 255, 255, 255, 0}));
  const uint8_t *g = ColorTable(grey);
  // The greys go up in steps of 16, which puts entry 14 at 224; the last entry is 255 instead of
  // 240, so that full white is there.
  EXPECT_EQ((std::vector<int>{g[4], g[5], g[6], g[14 * 4], g[15 * 4]}),
            (std::vector<int>{16, 16, 16, 224, 255}));
  SurfaceFree(mono);
  SurfaceFree(grey);
}

TEST(Surface, SameColoursShareOnePalette) {
  DWORD blocks = w16_GlobalBlockCount();
  Surface a, b;
  SurfaceInit(a);
  SurfaceInit(b);
  ASSERT_TRUE(SurfaceCreate(8, nullptr, 16, 16, true, a));
  ASSERT_TRUE(SurfaceCreate(8, nullptr, 32, 8, false, b));
  EXPECT_EQ(a.palette, b.palette);
  EXPECT_EQ(a.palette->references, 2);
  SharedPalette *shared = a.palette;
  SurfaceFree(a);
  // Reading through shared is still valid here because b holds the remaining reference.
  EXPECT_EQ(shared->references, 1);
  EXPECT_EQ(SharedPaletteList(), shared);
  Surface c;
  SurfaceInit(c);
  ASSERT_TRUE(SurfaceCreate(4, shared, 4, 4, true, c)) << "a given palette is used";
  EXPECT_EQ(c.palette, shared);
  // The table follows the given palette and not the depth: 216 colours, where a 4-bit surface
  // without one lists 16.
  EXPECT_EQ(c.header->biClrUsed, 216u);
  SurfaceFree(b);
  SurfaceFree(c);
  EXPECT_EQ(SharedPaletteList(), nullptr);
  EXPECT_EQ(w16_GlobalBlockCount(), blocks);
}

// The padded row must fit a signed 16-bit number, and the largest multiple of four that does is
// 32764. At 24 bits, 10921 pixels need 32763 bytes and pad to 32764, while 10922 need 32766, pad
// to 32768 and are refused.
TEST(Surface, RowsTooWideOrFormatsUnknownAreRefused) {
  struct Case {
    uint16_t bits;
    uint16_t width;
    bool made;
  } cases[] = {{32, 8191, true}, {32, 8192, false}, {24, 10921, true}, {24, 10922, false},
               {8, 32764, true},  {8, 32765, false}, {1, 65535, true},  {2, 16, false},
               {15, 16, false}};
  for (const Case &c : cases) {
    Surface s;
    SurfaceInit(s);
    EXPECT_EQ(SurfaceCreate(c.bits, nullptr, c.width, 1, true, s), c.made)
        << c.bits << " bits, " << c.width << " wide";
    if (c.made) {
      EXPECT_GT(s.rowBytes, 0);
    }
    SurfaceFree(s);
  }
  EXPECT_EQ(SurfaceRowBytes(32, 8192), -1);
  EXPECT_EQ(SurfaceRowBytes(32, 8191), 32764);
  EXPECT_EQ(SharedPaletteList(), nullptr);
}

TEST(Surface, NoMemoryFailsCleanly) {
  DWORD blocks = w16_GlobalBlockCount();
  // None of these budgets is enough for a whole surface, and SurfaceFree must give back whatever
  // part was made.
  for (long budget : {0L, 1L, 2L, 3L}) {
    Surface s;
    SurfaceInit(s);
    w16_SetGlobalAllocBudget(budget);
    bool made = SurfaceCreate(8, nullptr, 64, 64, true, s);
    // Lifted before the checks, so that nothing after the create runs under the limit.
    w16_SetGlobalAllocBudget(-1);
    EXPECT_FALSE(made) << "budget " << budget;
    EXPECT_FALSE(SurfaceLock(s));
    SurfaceFree(s);
    EXPECT_EQ(w16_GlobalBlockCount(), blocks) << "budget " << budget;
  }
}

TEST(Surface, LocksCountAndFreeUnlocks) {
  Surface s;
  SurfaceInit(s);
  EXPECT_FALSE(SurfaceLock(s)) << "no bits yet";
  SurfaceSetDiscardable(true, s);
  ASSERT_TRUE(SurfaceCreate(24, nullptr, 10, 10, false, s));
  EXPECT_NE(GlobalFlags(s.bitsHandle) & GMEM_DISCARDABLE, 0u);
  ASSERT_TRUE(SurfaceLock(s));
  uint8_t *bits = s.bits;
  ASSERT_NE(bits, nullptr);
  ASSERT_TRUE(SurfaceLock(s));
  EXPECT_EQ(s.bits, bits);
  EXPECT_EQ(s.lockCount, 2);
  SurfaceUnlock(s);
  EXPECT_EQ(s.bits, bits) << "still locked once";
  SurfaceUnlock(s);
  EXPECT_EQ(s.bits, nullptr);
  // The low byte of GlobalFlags is the lock count of the block itself, which must be back at zero
  // along with the surface's own.
  EXPECT_EQ(GlobalFlags(s.bitsHandle) & 0xFF, 0u);
  SurfaceUnlock(s);  // one too many changes nothing
  EXPECT_EQ(s.lockCount, 0);
  EXPECT_TRUE(SurfaceIsValid(s));
  ASSERT_TRUE(SurfaceLock(s));
  // Freed with one lock still held, which must clear the count as well as the handle.
  SurfaceFree(s);
  EXPECT_EQ(s.lockCount, 0);
  EXPECT_EQ(s.bitsHandle, 0);
  EXPECT_FALSE(SurfaceIsValid(s));
}

}  // namespace
}  // namespace vp
