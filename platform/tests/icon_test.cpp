// Icons and cursors of the test library: the image a group gives for the
// display's depth drawn through its mask, cursors named by the resource
// they came from, ExtractIcon by index over a library that is not loaded,
// and every icon freed.
#include "plattest_fixture.h"
#include "win16/dosfile.h"
#include "win16/gdibits.h"
#include "win16/harness.h"

#include <unistd.h>

#include <cstdlib>

namespace {

// The colours of the four quarters of a 32 x 32 icon drawn at (8, 8) of a
// surface filled with grey: top left, top right, bottom left, bottom right.
std::vector<DWORD> quarters(HICON icon) {
  HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP surface = CreateCompatibleBitmap(screen, 48, 48);
  HGDIOBJ old = SelectObject(dc, surface);
  HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
  RECT all{0, 0, 48, 48};
  FillRect(dc, &all, grey);
  EXPECT_TRUE(DrawIcon(dc, 8, 8, icon));
  std::vector<DWORD> out;
  for (POINT p : {POINT{12, 12}, POINT{35, 12}, POINT{12, 35}, POINT{35, 35}})
    out.push_back(w16_PixelRGB(surface, p.x, p.y));
  out.push_back(w16_PixelRGB(surface, 4, 4));  // outside the icon
  SelectObject(dc, old);
  DeleteObject(grey);
  DeleteObject(surface);
  DeleteDC(dc);
  DeleteDC(screen);
  return out;
}

constexpr DWORD kGrey = 0x808080;

}  // namespace

TEST_F(PlattestTest, AnIconShowsTheImageTheDisplayHoldsBest) {
  struct Case {
    BYTE depth;
    std::vector<DWORD> colours;  // quarters, then outside
  } cases[] = {
      {24, {0xFFFF00, 0x00FFFF, 0xFF00FF, kGrey, kGrey}},  // the 8-bit image
      {4, {0xFF0000, 0x00FF00, 0x0000FF, kGrey, kGrey}},   // the 4-bit one
  };
  for (const Case &c : cases) {
    ASSERT_TRUE(w16h_Begin(c.depth));
    HICON icon = LoadIcon(module, MAKEINTRESOURCE(302));
    ASSERT_NE(icon, 0);
    EXPECT_EQ(w16h_LiveIcons(), 1u);
    EXPECT_EQ(quarters(icon), c.colours) << "at " << int(c.depth) << " bits";
    EXPECT_STREQ(w16_CursorName(icon), "PLATTEST:#302");
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_FALSE(DestroyIcon(icon)) << "once";
  }
  HICON mono = LoadIcon(module, "mono");
  ASSERT_NE(mono, 0);
  EXPECT_EQ(quarters(mono), (std::vector<DWORD>{0xFFFFFF, 0, 0xFFFFFF, 0, kGrey}));
  EXPECT_STREQ(w16_CursorName(mono), "PLATTEST:mono");
  EXPECT_FALSE(DestroyCursor(mono)) << "an icon is no cursor";
  EXPECT_TRUE(DestroyIcon(mono));
}

TEST_F(PlattestTest, AModuleCursorIsShownAndNamed) {
  HCURSOR hand = LoadCursor(module, MAKEINTRESOURCE(130));
  ASSERT_NE(hand, 0);
  EXPECT_STREQ(w16_CursorName(hand), "PLATTEST:#130");
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.hInstance = module;
  wc.hCursor = hand;
  wc.lpszClassName = "Handed";
  ASSERT_NE(RegisterClass(&wc), 0);
  HWND w = CreateWindow("Handed", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, 0, 0, module, nullptr);
  w16h_Pump();
  EXPECT_STREQ(w16h_CursorAt(10, 10), "PLATTEST:#130");
  DestroyWindow(w);
  UnregisterClass("Handed", module);
  EXPECT_FALSE(DrawIcon(0, 0, 0, LoadIcon(0, IDI_APPLICATION))) << "standard icons have no image";
  EXPECT_FALSE(DestroyIcon(hand)) << "a cursor is no icon";
  EXPECT_TRUE(DestroyCursor(hand));
  EXPECT_EQ(LoadCursor(module, MAKEINTRESOURCE(131)), 0);
}

TEST_F(PlattestTest, ExtractIconCountsAndTakesGroupsByIndex) {
  FreeLibrary(module);
  module = 0;
  debugLines.clear();
  const char *file = "C:\\CORVANE\\PLATTEST.DLL";
  EXPECT_EQ(ExtractIcon(0, file, 0xFFFF), 2);
  HICON first = ExtractIcon(0, file, 0), second = ExtractIcon(0, "plattest", 1);
  ASSERT_NE(first, 0);
  ASSERT_NE(second, 0);
  EXPECT_STREQ(w16_CursorName(first), "PLATTEST:#302");
  EXPECT_STREQ(w16_CursorName(second), "PLATTEST:MONO");
  EXPECT_EQ(ExtractIcon(0, file, 2), 0);
  EXPECT_EQ(GetModuleHandle("plattest"), 0) << "reading icons loads no module";
  EXPECT_TRUE(debugLines.empty()) << "its LibMain never ran";
  EXPECT_EQ(quarters(first)[0], 0xFFFF00u) << "icons outlive the module they came from";
  EXPECT_EQ(w16h_LiveIcons(), 2u);
  DestroyIcon(first);
  DestroyIcon(second);
}

TEST(ExtractIcon, FilesThatAreNoModuleOfOurs) {
  char root[] = "/tmp/extracticonXXXXXX";
  ASSERT_NE(mkdtemp(root), nullptr);
  ASSERT_TRUE(w16dos_SetRoot(root));
  FILE *f = dos_fopen("C:\\NOTES.TXT", "w");
  ASSERT_NE(f, nullptr);
  fclose(f);
  EXPECT_EQ(ExtractIcon(0, "C:\\NOTES.TXT", 0), 1) << "a file, but no module";
  EXPECT_EQ(ExtractIcon(0, "C:\\MISSING.EXE", 0), 0);
  EXPECT_EQ(ExtractIcon(0, nullptr, 0), 0);
  EXPECT_EQ(dos_unlink("C:\\NOTES.TXT"), 0);
  w16dos_SetRoot(nullptr);
  rmdir(root);
}
