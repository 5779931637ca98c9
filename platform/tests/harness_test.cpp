// The harness: a small window tree rendered and written as a PNG that
// decodes to what the screen shows.
#include "user_fixture.h"

#include <png.h>

#include <cstdio>
#include <filesystem>

TEST_F(UserTest, AWindowTreeRendersToAPngThatDecodes) {
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  registerClass("Blue", 0, blue, LoadCursor(0, IDC_CROSS));
  HWND frame = make("Corvane", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 10, 10, 120, 90);
  HWND panel = make("panel", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 40, 30, frame, "Blue");
  // The windows have to paint before their pixels are read.
  w16h_Pump();
  // The frame: thick border, caption in the active colour, white client, a blue panel.
  EXPECT_EQ(w16h_WindowPixel(frame, 5, 5), 0xFFFFFFu);
  EXPECT_EQ(w16h_WindowPixel(panel, 5, 5), 0x0000FFu);
  // Coordinates count from the client area's corner, so -1 is the column just left of it.
  EXPECT_EQ(w16h_WindowPixel(panel, -1, 5), 0x000000u) << "the panel's border";
  // Surface 0 is read in screen coordinates: the frame starts at (10, 10), so this point is 50
  // across and 10 down in it.
  EXPECT_EQ(w16_PixelRGB(0, 60, 20), 0x000080u) << "the active caption";
  EXPECT_EQ(w16_PixelRGB(0, 11, 50), 0xC0C0C0u) << "the thick frame";
  EXPECT_STREQ(w16h_CursorAt(35, 45), "CROSS");

  // The process id keeps test runs going on at the same time from sharing a file.
  std::string path = (std::filesystem::temp_directory_path() /
                      ("cv_harness_" + std::to_string(getpid()) + ".png")).string();
  ASSERT_TRUE(w16h_SaveWindowPNG(frame, path.c_str()));
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  // Set between the two read calls: it makes libpng convert to three bytes a pixel, and
  // PNG_IMAGE_SIZE depends on it, here 120 * 90 * 3 bytes.
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr));
  std::remove(path.c_str());
  EXPECT_EQ(image.width, 120u);
  EXPECT_EQ(image.height, 90u);
  auto at = [&](int x, int y) {
    const png_byte *p = &bytes[(static_cast<size_t>(y) * image.width + x) * 3];
    return static_cast<DWORD>(p[0] << 16 | p[1] << 8 | p[2]);
  };
  POINT inPanel{5, 5};
  ClientToScreen(panel, &inPanel);
  // The picture starts at the frame's corner, so its screen position of 10, 10 is taken off.
  EXPECT_EQ(at(inPanel.x - 10, inPanel.y - 10), 0x0000FFu);
  EXPECT_EQ(at(50, 10), 0x000080u);
  EXPECT_FALSE(w16h_SaveWindowPNG(0x7777, path.c_str()));

  // A timer and a context are counted while they live.
  SetTimer(frame, 3, 100, nullptr);
  HDC hdc = GetDC(panel);
  EXPECT_EQ(w16h_LiveTimers(), 1u);
  EXPECT_EQ(w16h_LiveWindows(), 2u);
  // Only a lower bound, as other objects than the brush and the context may be alive.
  EXPECT_GE(w16h_LiveGdiObjects(), 2u);
  ReleaseDC(panel, hdc);
  DestroyWindow(frame);
  EXPECT_EQ(w16h_LiveTimers(), 0u) << "a window's timers go with it";
  // The panel was destroyed along with its parent; a class with a living window could not be
  // unregistered.
  EXPECT_TRUE(UnregisterClass("Blue", 1));
  DeleteObject(blue);
}

TEST_F(UserTest, PumpStopsAtAWindowThatNeverValidates) {
  HWND w = make("w", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
  w16h_Pump();
  // Answering without BeginPaint leaves the update region in place, so WM_PAINT keeps coming back.
  answer(w, WM_PAINT, [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
  InvalidateRect(w, nullptr, FALSE);
  testing::internal::CaptureStderr();
  // The pump gives up after 100000 messages and says so on stderr, which is why the capture starts
  // before it.
  EXPECT_EQ(w16h_Pump(), 100000u);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("still busy"), std::string::npos);
  ValidateRect(w, nullptr);
  EXPECT_EQ(w16h_Pump(), 0u);
}
