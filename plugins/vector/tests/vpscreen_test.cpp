// Screen surfaces: the benchmark's choice of format by the time the display
// takes, the driver's answers, palette depths, screen changes, discarding.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "vpscreen.h"
#include "win16/clock.h"
#include "win16/gdibits.h"
#include "win16/memory.h"
#include "win16/mmtime.h"

namespace vp {
namespace {

// A header of one of the benchmark's formats, for the driver's settings.
struct Header {
  // The block is 52 bytes so that three 4-byte colour masks fit straight after the 40-byte header,
  // where BI_BITFIELDS expects them. A negative height marks rows stored top-down.
  Header(uint16_t bits, bool bottomUp, bool masks565 = false) : block(52, 0) {
    auto &h = *reinterpret_cast<BITMAPINFOHEADER *>(block.data());
    h = {40, 200,  bottomUp ? 200 : -200,
         1,  bits, masks565 ? DWORD{BI_BITFIELDS} : DWORD{BI_RGB},
         0,  0,    0,
         0,  0};
    const DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
    if (masks565) std::memcpy(block.data() + 40, masks, sizeof masks);
  }
  BITMAPINFO *info() { return reinterpret_cast<BITMAPINFO *>(block.data()); }
  std::vector<uint8_t> block;
};

// Each test gets one automatic-format surface on a simulated 24-bit display. The fixture also
// plays the owner of the screen palette, which the surface reaches only through the hooks set by
// giveHooks.
class ScreenSurface : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock starts at 5000 and does not run by itself, so a drawing trial takes exactly the
    // time charged for its format. The measured choice is thereby the same on every run.
    w16_DriveClock(0, 5000, FALSE);
    setDisplay(24);
    // The chosen screen format outlives a surface, so it is reset here and in TearDown. Otherwise
    // one test's measurement would decide the format in the next.
    SurfaceResetScreen();
    w16_ResetDibDriver();
    SurfaceInit(s);
  }
  void TearDown() override {
    // The surface goes first because it may hold a reference to the screen palette. Tests that
    // have already freed it come through here again, and those without hooks release a null
    // palette, so both calls must accept that. Only then can the bitmap and DC counts be expected
    // to be zero.
    SurfaceFree(s);
    SharedPaletteRelease(screenPalette);
    SurfaceResetScreen();
    w16_ResetDibDriver();
    EXPECT_EQ(w16_GdiObjectCount(W16_GDI_BITMAP), 0u);
    EXPECT_EQ(w16_GdiObjectCount(W16_GDI_DC), 0u);
  }
  static void setDisplay(BYTE bits) {
    W16DisplayConfig c = w16_DefaultDisplay(bits);
    ASSERT_TRUE(w16_SetDisplay(&c));
  }
  // The instance code's side: a screen palette and a count of notices.
  void giveHooks() {
    ColorList list;
    ColorCube(list);
    screenPalette = SharedPaletteAcquire(list);
    // The fixture itself is the context pointer, since the lambdas capture nothing. The palette is
    // read at each call, not copied when the hooks are set.
    ScreenHooks hooks{this, [](void *c) { return static_cast<ScreenSurface *>(c)->screenPalette; },
                      [](void *c) { ++static_cast<ScreenSurface *>(c)->changes; }};
    SurfaceSetScreenHooks(hooks);
  }
  bool create(INT16 width = 300, INT16 height = 200) {
    // The rectangle starts away from the origin so that the size has to come from right minus
    // left: a width of 300 gives 10 to 310, and using the right edge alone would give 310.
    RECT client{10, 20, static_cast<INT16>(10 + width), static_cast<INT16>(20 + height)};
    return SurfaceCreateForScreen(client, s);
  }

  Surface s;
  SharedPalette *screenPalette = nullptr;
  int changes = 0;
};

// Every trial takes zero time here, so no later one is strictly faster and the first accepted
// format, 24 bits bottom-up, stays. A row is 300 * 3 = 900 bytes, already a multiple of four. The
// 52 header bytes are 40 plus room for three masks.
TEST_F(ScreenSurface, AClockThatStandsStillKeepsTheFirstAcceptedTrial) {
  ASSERT_TRUE(create());
  EXPECT_EQ(SurfaceScreenFormat().depth, 24);
  EXPECT_EQ(s.depthCode, kDepth24);
  EXPECT_EQ(s.bottomUp, 1);
  EXPECT_EQ(s.bitsPerPixel, 24);
  EXPECT_EQ(s.width, 300);
  EXPECT_EQ(s.height, 200);
  EXPECT_EQ(s.rowBytes, 900);
  EXPECT_EQ(s.xOffset, 0);
  EXPECT_EQ(s.palette, nullptr);
  EXPECT_EQ(s.headerBytes, 52);
  const BITMAPINFOHEADER &h = *s.header;
  EXPECT_EQ(h.biSize, 40u);
  EXPECT_EQ(h.biWidth, 300);
  EXPECT_EQ(h.biHeight, 200);
  EXPECT_EQ(h.biPlanes, 1);
  EXPECT_EQ(h.biBitCount, 24);
  EXPECT_EQ(h.biCompression, static_cast<DWORD>(BI_RGB));
  EXPECT_EQ(h.biClrUsed, 0u);
  EXPECT_EQ(GlobalSize(s.bitsHandle), 900u * 200);
  EXPECT_EQ(GlobalFlags(s.bitsHandle) & GMEM_DISCARDABLE, 0u);
  EXPECT_EQ(timeGetTime(), 5000u);  // nothing charged, nothing moved
}

// The charges are set per header format, and the smallest among the formats the driver shows must
// win. In the last case 32 bits bottom-up costs 1 but is not shown, so 32 bits top-down at 4 beats
// 24 bits top-down at 5.
TEST_F(ScreenSurface, ChargedTimeChoosesTheFastestFormatTheDriverShows) {
  struct Case {
    const char *what;
    DWORD charge24Up, charge24Down, charge32Up, charge32Down;
    bool show32Up;  // the driver reports it shows 32-bit bottom-up DIBs
    uint16_t code, bottomUp;
  } cases[] = {
      {"32 bits bottom-up fastest", 10, 5, 3, 4, true, kDepth32, 1},
      {"24 bits top-down fastest", 10, 2, 3, 4, true, kDepth24, 0},
      {"ties keep the earlier trial", 4, 4, 4, 4, true, kDepth24, 1},
      {"the fastest is skipped when the driver does not show it", 10, 5, 1, 4, false, kDepth32, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    SurfaceResetScreen();
    w16_ResetDibDriver();
    Header up24(24, true), down24(24, false), up32(32, true), down32(32, false);
    w16_SetDibCharge(up24.info(), c.charge24Up);
    w16_SetDibCharge(down24.info(), c.charge24Down);
    w16_SetDibCharge(up32.info(), c.charge32Up);
    w16_SetDibCharge(down32.info(), c.charge32Down);
    // The answer leaves out QDI_DIBTOSCREEN, so the driver claims it can convert and stretch this
    // format but not show it directly.
    if (!c.show32Up) w16_SetDibSupport(up32.info(), QDI_SETDIBITS | QDI_STRETCHDIB);
    DWORD before = timeGetTime();
    ASSERT_TRUE(create(101, 3));
    EXPECT_EQ(s.depthCode, c.code);
    EXPECT_EQ(s.bottomUp, c.bottomUp);
    EXPECT_EQ(s.header->biBitCount, kDepthBits[c.code]);
    EXPECT_EQ(s.header->biHeight, c.bottomUp ? 3 : -3);
    // The odd width of 101 exposes the padding: 101 * 4 = 404 needs none, while 101 * 3 = 303 is
    // rounded up to 304.
    EXPECT_EQ(s.rowBytes, c.code == kDepth32 ? 404 : 304);
    // Every trial ran once, two of 24 bits bottom-up, bar the one skipped.
    DWORD spent =
        2 * c.charge24Up + c.charge24Down + (c.show32Up ? c.charge32Up : 0) + c.charge32Down;
    EXPECT_EQ(timeGetTime() - before, spent);
  }
}

// The top-down formats are charged only 1, so they would win if they were tried. The clock proves
// they were not: 18 is two 24-bit bottom-up trials at 9 each.
TEST_F(ScreenSurface, WithoutTheEscapeOnlyBottomUpPaletteAndTrueColourTrialsRun) {
  Header up24(24, true), down24(24, false), down32(32, false);
  w16_SetDibCharge(up24.info(), 9);
  w16_SetDibCharge(down24.info(), 1);
  w16_SetDibCharge(down32.info(), 1);
  w16_SetEscapeOffered(QUERYDIBSUPPORT, FALSE);
  ASSERT_TRUE(create());
  EXPECT_EQ(s.depthCode, kDepth24);
  EXPECT_EQ(s.bottomUp, 1);
  EXPECT_EQ(timeGetTime(), 5000u + 18);
}

TEST_F(ScreenSurface, PaletteScreensTakeTheInstancesPaletteWithAReference) {
  struct Case {
    BYTE display;
    uint16_t code;
  } cases[] = {{8, kDepth8}, {4, kDepth4}};
  giveHooks();
  uint16_t references = screenPalette->references;
  for (const Case &c : cases) {
    SCOPED_TRACE(static_cast<int>(c.display));
    setDisplay(c.display);
    ASSERT_TRUE(create(33, 2));
    EXPECT_EQ(s.depthCode, c.code);
    EXPECT_EQ(s.bottomUp, 1);
    // Rows are padded to four bytes: 33 pixels take 33 bytes at 8 bits, rounded to 36, and 17
    // bytes at 4 bits, rounded to 20.
    EXPECT_EQ(s.rowBytes, c.code == kDepth8 ? 36 : 20);
    EXPECT_EQ(s.palette, screenPalette);
    EXPECT_EQ(screenPalette->references, references + 1);
    // The header is ten 4-byte words, followed by 216 colours of four bytes each. The 4-bit screen
    // carries the full 216-colour table too.
    EXPECT_EQ(s.headerBytes, (216 + 10) * 4);
    EXPECT_EQ(s.header->biClrUsed, 216u);
    EXPECT_EQ(s.header->biClrImportant, 216u);
    EXPECT_EQ(std::memcmp(s.header + 1, screenPalette->list.colors, 216 * 4), 0);
    SurfaceFree(s);
    EXPECT_EQ(screenPalette->references, references);
  }
  // Without a screen palette a palette screen gets no surface.
  SurfaceSetScreenHooks(ScreenHooks{});
  EXPECT_FALSE(create());
  EXPECT_EQ(s.header, nullptr);
  EXPECT_EQ(s.bitsHandle, 0);
}

TEST_F(ScreenSurface, ANewDepthTellsTheInstancesAndMeasuresAgainOnce) {
  giveHooks();
  ASSERT_TRUE(create());
  EXPECT_EQ(changes, 0);  // the first measurement is no change
  // The same depth keeps its choice, however fast the display now is.
  Header up24(24, true), down24(24, false), up32(32, true), down32(32, false);
  w16_SetDibCharge(up24.info(), 5);
  w16_SetDibCharge(down24.info(), 1);
  w16_SetDibCharge(up32.info(), 7);
  w16_SetDibCharge(down32.info(), 7);
  ASSERT_TRUE(create());
  EXPECT_EQ(s.depthCode, kDepth24);
  EXPECT_EQ(s.bottomUp, 1);
  EXPECT_EQ(changes, 0);
  setDisplay(8);
  ASSERT_TRUE(create());
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(SurfaceScreenFormat().depth, 8);
  EXPECT_EQ(s.depthCode, kDepth8);
  // Returning to 24 bits counts as a second change. The earlier 24-bit choice is not remembered,
  // so the charges set above, ignored while the depth stood still, now decide.
  setDisplay(24);
  ASSERT_TRUE(create());
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(s.depthCode, kDepth24);
  EXPECT_EQ(s.bottomUp, 0);  // measured again: top-down is now faster
}

TEST_F(ScreenSurface, ADiscardedSurfaceFailsToLockUntilCreatedAgain) {
  SurfaceSetDiscardable(true, s);
  ASSERT_TRUE(create());
  EXPECT_NE(GlobalFlags(s.bitsHandle) & GMEM_DISCARDABLE, 0u);
  // Locked bits stay.
  ASSERT_TRUE(SurfaceLock(s));
  EXPECT_EQ(w16_DiscardGlobalBlocks(), 0u);
  SurfaceUnlock(s);
  EXPECT_TRUE(SurfaceIsValid(s));
  EXPECT_EQ(w16_DiscardGlobalBlocks(), 1u);
  EXPECT_FALSE(SurfaceIsValid(s));
  EXPECT_FALSE(SurfaceLock(s));
  // A failed lock must not raise the count, because the caller owes no unlock for it.
  EXPECT_EQ(s.lockCount, 0);
  // Counted while the discarded block still has its handle. Creating again has to free that handle
  // as well as allocate a new block, or the total would grow by one.
  DWORD blocks = w16_GlobalBlockCount();
  ASSERT_TRUE(create());
  EXPECT_TRUE(SurfaceIsValid(s));
  EXPECT_EQ(w16_GlobalBlockCount(), blocks);  // the discarded block's handle was freed
  // A fixed-format surface is discarded and made again the same way.
  Surface fixed;
  SurfaceInit(fixed);
  SurfaceSetDiscardable(true, fixed);
  ASSERT_TRUE(SurfaceCreate(8, nullptr, 16, 16, false, fixed));
  // Two blocks go: the bits of the fixed surface and those of s, which was made again above and is
  // unlocked.
  EXPECT_EQ(w16_DiscardGlobalBlocks(), 2u);
  EXPECT_FALSE(SurfaceIsValid(fixed));
  ASSERT_TRUE(SurfaceCreate(8, nullptr, 16, 16, false, fixed));
  EXPECT_TRUE(SurfaceIsValid(fixed));
  SurfaceFree(fixed);
}

TEST_F(ScreenSurface, RowsTooWideOrNoMemoryFailWithNothingLeft) {
  DWORD blocks = w16_GlobalBlockCount();
  EXPECT_FALSE(create(11000, 1));  // 33000 row bytes at 24 bits
  EXPECT_EQ(s.header, nullptr);
  // 32764 is the largest multiple of four that a signed 16-bit row size can hold, so this is the
  // widest row size accepted.
  ASSERT_TRUE(create(10921, 1));  // 32763, padded to 32764
  EXPECT_EQ(s.rowBytes, 32764);
  SurfaceFree(s);
  EXPECT_EQ(w16_GlobalBlockCount(), blocks);
  // A budget of 0 refuses the first allocation. A budget of 1 lets one through and refuses the
  // next, so the part already allocated must be given back. The -1 lifts the limit again before
  // anything else runs.
  for (long budget : {0L, 1L}) {
    w16_SetGlobalAllocBudget(budget);
    EXPECT_FALSE(create()) << budget;
    w16_SetGlobalAllocBudget(-1);
    EXPECT_EQ(s.header, nullptr);
    EXPECT_EQ(s.bitsHandle, 0);
    EXPECT_EQ(w16_GlobalBlockCount(), blocks) << budget;
  }
}

TEST_F(ScreenSurface, A16BitTrialTheDriverCannotShowLeavesTheBestAlone) {
  HDC dc = CreateCompatibleDC(0);
  Header down555(16, false), up565(16, true, true);
  w16_SetDibCharge(down555.info(), 1);
  w16_SetDibCharge(up565.info(), 2);
  w16_SetDibSupport(down555.info(), QDI_SETDIBITS);
  DibBenchmark b;
  DibBenchmarkInit(b, dc, 16);
  // The 16-bit benchmark starts from a default format with a high time to beat, so a format is
  // named even if every trial is refused. The 555 trial would cost 1 but is not shown; 565 then
  // wins with 2.
  EXPECT_EQ(b.bestCode, kDepth555);
  EXPECT_EQ(b.bestTime, 0x7FF0u);
  DibBenchmarkTrial(b, kDepth555, false);
  EXPECT_EQ(b.bestTime, 0x7FF0u);
  DibBenchmarkTrial(b, kDepth565, true);
  EXPECT_EQ(b.bestCode, kDepth565);
  EXPECT_EQ(b.bestBottomUp, 1);
  EXPECT_EQ(b.bestTime, 2u);
  // A two-bit image draws nothing, so it never wins.
  DibBenchmarkTrial(b, kDepth2, true);
  EXPECT_EQ(b.bestCode, kDepth565);
  // The benchmark was given this DC, so it is ended before the DC is deleted.
  DibBenchmarkEnd(b);
  DeleteDC(dc);
}

}  // namespace
}  // namespace vp
