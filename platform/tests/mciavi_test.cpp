// The avivideo device: clips from the test writer, as ffprobe reads them,
// played frame by frame into a window on the driven clock; hostile files.
#include "dosroot_fixture.h"

#include "cvtest/aviwriter.h"
#include "cvtest/command.h"
#include "cvtest/needs.h"
#include "win16/clock.h"
#include "win16/gdibits.h"
#include "win16/gdiinspect.h"
#include "win16/harness.h"
#include "win16/mciavi.h"
#include "win16/message.h"
#include "win16/paint.h"
#include "win16/window.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The cast keeps the low 32 bits of the pointer, the width in which mciSendCommand takes its
// parameter block.
DWORD address(const void *p) { return static_cast<DWORD>(reinterpret_cast<uintptr_t>(p)); }

// Each test gets one visible host window, which serves as parent of the device's window, as
// drawing surface and as receiver of MCI notices. Tests drive the clock themselves through run and
// then compare what is on the screen with the colours the clip writer computes.
class VideoClips : public DosRootTest {
 public:
  void SetUp() override {
    DosRootTest::SetUp();
    // Set before the window is created, because the window procedure is static and reaches the
    // fixture through this pointer.
    self_ = this;
    ASSERT_TRUE(w16h_Begin(24));
    w16_ResetMciSettings();
    WNDCLASS wc{};
    wc.lpfnWndProc = windowProc;
    wc.hInstance = 1;
    wc.lpszClassName = "VideoHost";
    ASSERT_NE(RegisterClass(&wc), 0);
    // A popup without border or caption is all client area, so client pixel 0,0 lies at screen
    // pixel 20,10.
    host_ = CreateWindow("VideoHost", "", WS_POPUP | WS_VISIBLE, 20, 10, 120, 90, 0, 0, 1, nullptr);
    ASSERT_NE(host_, 0);
  }
  void TearDown() override {
    DestroyWindow(host_);
    // Messages still queued are handled while the window class and the DOS root exist. The class
    // can only be unregistered once its window is gone.
    w16h_Pump();
    UnregisterClass("VideoHost", 1);
    // A test that leaves its device open fails here, which is why the tests end with MCI_CLOSE.
    EXPECT_EQ(w16h_LiveMciDevices(), 0u);
    DosRootTest::TearDown();
  }

  // Opens C:\<name> as the plug-in does: by its extension, a child of the
  // host window, then drawing into the host window itself.
  MCIDEVICEID open(const std::string &name, MCIERROR expect = 0) {
    // Held in a local because the parameter block stores only the pointer from c_str, which must
    // stay valid through the open call.
    const std::string element = "C:\\" + name;
    MCI_DGV_OPEN_PARMS p{};
    p.lpstrElementName = element.c_str();
    p.dwStyle = WS_CHILD | WS_VISIBLE;
    p.hWndParent = host_;
    EXPECT_EQ(mciSendCommand(0, MCI_OPEN, MCI_OPEN_ELEMENT | MCI_DGV_OPEN_PARENT | MCI_DGV_OPEN_WS, address(&p)), expect)
        << name;
    // Where an error was expected there is no device to give a window to, and 0 stands for none.
    if (expect != 0) return 0;
    // From here on the device draws into the host window, whose pixels differs reads.
    MCI_DGV_WINDOW_PARMS w{};
    w.hWnd = host_;
    EXPECT_EQ(mciSendCommand(p.wDeviceID, MCI_WINDOW, MCI_DGV_WINDOW_HWND, address(&w)), 0u);
    return p.wDeviceID;
  }
  MCIDEVICEID openClip(const cvtest_AviClip &clip, const std::string &name = "CLIP.AVI") {
    hostFile(name, cvtest_AviFile(clip));
    return open(name);
  }
  DWORD status(MCIDEVICEID id, DWORD item) {
    MCI_STATUS_PARMS p{};
    p.dwItem = item;
    EXPECT_EQ(mciSendCommand(id, MCI_STATUS, MCI_STATUS_ITEM, address(&p)), 0u);
    return p.dwReturn;
  }
  // The first field is the window to notify, so a command sent with MCI_NOTIFY reports to
  // windowProc. The count matters only to a step that carries MCI_DGV_STEP_FRAMES.
  MCIERROR send(MCIDEVICEID id, UINT message, DWORD flags = 0, DWORD count = 0) {
    MCI_DGV_STEP_PARMS p{host_, count};  // big enough for every block these commands read
    return mciSendCommand(id, message, flags, address(&p));
  }
  // Moves the clock one millisecond at a time and pumps after each, so that work falling due is
  // done at its own tick. One large jump would not show whether a frame came at 99 or at 100 ms.
  void run(DWORD millis) {
    for (DWORD t = 0; t < millis; ++t) {
      w16h_Advance(1);
      w16h_Pump();
    }
  }
  // The first pixel of the host window's client area that differs from
  // frame f of the clip, as "x,y"; "" when all match.
  std::string differs(const cvtest_AviClip &clip, uint32_t f) {
    // Pixels are read from the screen, bitmap 0, so client coordinates must first be shifted by
    // the window's place on it.
    POINT origin{0, 0};
    ClientToScreen(host_, &origin);
    // Rows are scanned top down and each from the left, so 3,0 is reported before 0,1.
    for (int y = 0; y < clip.height; ++y)
      for (int x = 0; x < clip.width; ++x)
        if (w16_PixelRGB(0, static_cast<INT16>(origin.x + x), static_cast<INT16>(origin.y + y)) !=
            cvtest_AviColour(f, x, y, clip.bits))
          return std::to_string(x) + "," + std::to_string(y);
    return "";
  }

  HWND host_ = 0;
  // The wParam of each MM_MCINOTIFY, in order of arrival; it holds the outcome, such as
  // MCI_NOTIFY_SUCCESSFUL.
  std::vector<WPARAM> notices_;

 private:
  static LRESULT windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == MM_MCINOTIFY) {
      self_->notices_.push_back(wParam);
      return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
  }
  // The fixture of the running test. GoogleTest builds a new object for each test, so SetUp points
  // this at the current one.
  static VideoClips *self_;
};
VideoClips *VideoClips::self_ = nullptr;

TEST_F(VideoClips, TheDeviceAnswersTheSizeCountAndRateFfprobeReadsInTheWritersFiles) {
  CVTEST_NEEDS(std::system("ffprobe -version >/dev/null 2>&1") == 0, "ffprobe (Debian's ffmpeg)");
  // The rate is the fraction as ffprobe prints it: 30000 and 1001 in the clip come back as
  // 30000/1001. Bitmap rows are padded to four bytes, so 17 grey pixels take 20 bytes and 5 pixels
  // of 24 bits take 16.
  const struct {
    cvtest_AviClip clip;
    const char *rate;
  } cases[] = {
      {{}, "15/1"},
      {{17, 3, 8, 25, 1, 7}, "25/1"},          // rows padded, a grey table
      {{5, 9, 24, 30000, 1001, 12}, "30000/1001"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.rate);
    MCIDEVICEID id = openClip(c.clip);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(status(id, MCI_STATUS_LENGTH), c.clip.frames);
    EXPECT_EQ(status(id, MCI_STATUS_TIME_FORMAT), DWORD{MCI_FORMAT_FRAMES});
    MCI_DGV_RECT_PARMS where{};
    ASSERT_EQ(mciSendCommand(id, MCI_WHERE, MCI_DGV_WHERE_SOURCE, address(&where)), 0u);
    EXPECT_EQ(where.rc.right, c.clip.width);
    EXPECT_EQ(where.rc.bottom, c.clip.height);
    EXPECT_EQ(send(id, MCI_CLOSE), 0u);
    // Under root lies the same file that the device opened as C:\CLIP.AVI. With -count_frames
    // ffprobe reads the stream and counts what it finds, so nb_read_frames does not rest on the
    // header's claim.
    const std::string probe = cvtest_CommandOutput("ffprobe -v error -select_streams v:0 -count_frames -show_entries "
                                                   "stream=width,height,nb_read_frames,r_frame_rate,codec_name "
                                                   "-of default=noprint_wrappers=1 " + root + "/CLIP.AVI");
    // The whole output is compared, so the fields must stand in the order ffprobe prints them,
    // which is not the order of the request.
    EXPECT_EQ(probe, "codec_name=rawvideo\nwidth=" + std::to_string(c.clip.width) + "\nheight=" +
                         std::to_string(c.clip.height) + "\nr_frame_rate=" + c.rate + "\nnb_read_frames=" +
                         std::to_string(c.clip.frames) + "\n");
  }
}

TEST_F(VideoClips, APlayDrawsEachFrameWhenItIsDueAndEndsAtTheLengthWithItsNotice) {
  cvtest_AviClip clip;
  clip.rate = 10;  // a frame every 100 ms
  clip.frames = 5;
  MCIDEVICEID id = openClip(clip);
  EXPECT_EQ(w16_MciVideoWindow(id), host_);
  // No frame has been drawn yet; -1 keeps that apart from frame 0.
  EXPECT_EQ(w16_MciVideoShownFrame(id), -1);
  ASSERT_EQ(send(id, MCI_PLAY, MCI_NOTIFY), 0u);
  // The first frame is drawn by the play command itself, before the clock has moved.
  EXPECT_EQ(differs(clip, 0), "");
  EXPECT_EQ(status(id, MCI_STATUS_MODE), DWORD{MCI_MODE_PLAY});
  // For f = 1, frame 0 must still show after 99 ms, and the next millisecond brings position 1 and
  // frame 1 together.
  for (uint32_t f = 1; f < clip.frames; ++f) {
    run(99);
    EXPECT_EQ(w16_MciVideoShownFrame(id), static_cast<LONG>(f - 1));
    run(1);
    EXPECT_EQ(status(id, MCI_STATUS_POSITION), f);
    EXPECT_EQ(differs(clip, f), "") << f;
  }
  // At 400 ms the last frame has only just appeared. It is due its own 100 ms, so the play ends at
  // 500 ms and not before.
  EXPECT_TRUE(notices_.empty());
  run(100);
  // The end position equals the length, 5, one past the last frame's index, 4.
  EXPECT_EQ(status(id, MCI_STATUS_POSITION), clip.frames);
  EXPECT_EQ(status(id, MCI_STATUS_MODE), DWORD{MCI_MODE_STOP});
  EXPECT_EQ(notices_, std::vector<WPARAM>{MCI_NOTIFY_SUCCESSFUL});
  EXPECT_EQ(differs(clip, clip.frames - 1), "");  // the last frame stays
  EXPECT_EQ(send(id, MCI_CLOSE), 0u);
}

TEST_F(VideoClips, PauseSeekAndStepMoveThePositionAndShowTheFrameThere) {
  cvtest_AviClip clip;
  clip.rate = 10;
  clip.frames = 6;
  MCIDEVICEID id = openClip(clip);
  ASSERT_EQ(send(id, MCI_PLAY), 0u);
  // At 100 ms a frame, 250 ms reaches position 2, half way through that frame.
  run(250);
  ASSERT_EQ(send(id, MCI_PAUSE), 0u);
  EXPECT_EQ(status(id, MCI_STATUS_MODE), DWORD{MCI_MODE_PAUSE});
  run(500);
  EXPECT_EQ(status(id, MCI_STATUS_POSITION), 2u);
  ASSERT_EQ(send(id, MCI_PLAY), 0u);  // from where it stands
  run(100);
  EXPECT_EQ(status(id, MCI_STATUS_POSITION), 3u);

  // The rows run in order on one device, each starting where the one before stopped: 3, 4, 3, 1,
  // 0, 6, 6, 6, 0, 5. Without MCI_DGV_STEP_FRAMES the count is ignored and the step is one frame.
  const struct {
    UINT message;
    DWORD flags, count, position;
  } steps[] = {
      {MCI_STEP, 0, 0, 4},                                              // stops the play, one on
      {MCI_STEP, MCI_DGV_STEP_REVERSE, 0, 3},
      {MCI_STEP, MCI_DGV_STEP_FRAMES | MCI_DGV_STEP_REVERSE, 2, 1},
      {MCI_STEP, MCI_DGV_STEP_FRAMES | MCI_DGV_STEP_REVERSE, 9, 0},    // stops at the start
      {MCI_SEEK, MCI_SEEK_TO_END, 0, 6},
      {MCI_STEP, 0, 0, 6},                                              // and at the end
      {MCI_STEP, MCI_DGV_STEP_FRAMES, 0, 6},
      {MCI_SEEK, MCI_SEEK_TO_START, 0, 0},
      {MCI_STEP, MCI_DGV_STEP_FRAMES, 5, 5},
  };
  for (const auto &s : steps) {
    SCOPED_TRACE(std::to_string(s.message) + " " + std::to_string(s.flags) + " -> " + std::to_string(s.position));
    ASSERT_EQ(send(id, s.message, s.flags, s.count), 0u);
    EXPECT_EQ(status(id, MCI_STATUS_MODE), DWORD{MCI_MODE_STOP});
    EXPECT_EQ(status(id, MCI_STATUS_POSITION), s.position);
    // Position 6 is the length and has no frame of its own, so frame 5 is expected there. No pump
    // comes before the check: the command must have drawn already.
    EXPECT_EQ(differs(clip, std::min(s.position, clip.frames - 1)), "");
  }
  EXPECT_EQ(send(id, MCI_CLOSE), 0u);
}

TEST_F(VideoClips, UpdateDrawsTheFrameIntoTheContextGivenAndTheOwnWindowPaintsItself) {
  cvtest_AviClip clip;
  clip.bits = 8;
  clip.frames = 3;
  hostFile("GREY.AVI", cvtest_AviFile(clip));
  // Without MCI_WINDOW the device draws into its own window: a child of
  // the video's size at the parent's origin.
  MCI_DGV_OPEN_PARMS p{};
  p.lpstrElementName = "C:\\GREY.AVI";
  p.dwStyle = WS_CHILD | WS_VISIBLE;
  p.hWndParent = host_;
  ASSERT_EQ(mciSendCommand(0, MCI_OPEN, MCI_OPEN_ELEMENT | MCI_DGV_OPEN_PARENT | MCI_DGV_OPEN_WS, address(&p)), 0u);
  HWND own = w16_MciVideoWindow(p.wDeviceID);
  ASSERT_NE(own, 0);
  EXPECT_EQ(GetParent(own), host_);
  RECT r;
  GetClientRect(own, &r);
  EXPECT_EQ(r.right, clip.width);
  EXPECT_EQ(r.bottom, clip.height);
  ASSERT_EQ(send(p.wDeviceID, MCI_SEEK, MCI_SEEK_TO_END), 0u);
  // UpdateWindow sends the paint message at once, so the device's window has to redraw the frame
  // by itself. It lies at the host's client origin, so differs can read the pixels through the
  // host.
  InvalidateRect(own, nullptr, TRUE);
  UpdateWindow(own);
  EXPECT_EQ(differs(clip, 2), "");

  HDC screen = GetDC(0);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 40, 40);
  // The earlier bitmap is kept so it can be selected back, since a bitmap must not be deleted
  // while a context holds it.
  HBITMAP old = static_cast<HBITMAP>(SelectObject(memory, bitmap));
  ASSERT_EQ(send(p.wDeviceID, MCI_STEP, MCI_DGV_STEP_REVERSE | MCI_DGV_STEP_FRAMES, 2), 0u);  // from the length to 1
  MCI_DGV_UPDATE_PARMS u{};
  u.hDC = memory;
  // The context is already filled in, yet without MCI_DGV_UPDATE_HDC it does not count: the flags
  // say which fields are valid.
  EXPECT_EQ(mciSendCommand(p.wDeviceID, MCI_UPDATE, 0, address(&u)), DWORD{MCIERR_MISSING_PARAMETER});
  ASSERT_EQ(mciSendCommand(p.wDeviceID, MCI_UPDATE, MCI_DGV_UPDATE_HDC, address(&u)), 0u);
  int wrong = 0;
  for (int y = 0; y < clip.height; ++y)
    for (int x = 0; x < clip.width; ++x)
      wrong += w16_PixelRGB(bitmap, static_cast<INT16>(x), static_cast<INT16>(y)) != cvtest_AviColour(1, x, y, 8);
  EXPECT_EQ(wrong, 0);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(0, screen);

  ASSERT_EQ(send(p.wDeviceID, MCI_REALIZE, MCI_DGV_REALIZE_BKGD), 0u);
  EXPECT_EQ(w16_MciVideoBackgroundRealizes(p.wDeviceID), 1u);
  EXPECT_EQ(send(p.wDeviceID, MCI_CLOSE), 0u);
  // The window the device made for itself goes away with the device.
  EXPECT_FALSE(IsWindow(own));
}

// 40000 lies above 32767, so a length or position squeezed through a signed 16-bit value would
// come back negative. Frames of one pixel keep the file small despite their number.
TEST_F(VideoClips, LengthsAndPositionsKeepAllThirtyTwoBits) {
  cvtest_AviClip clip;
  clip.width = 1;
  clip.height = 1;
  clip.frames = 40000;
  MCIDEVICEID id = openClip(clip);
  EXPECT_EQ(status(id, MCI_STATUS_LENGTH), 40000u);
  ASSERT_EQ(send(id, MCI_SEEK, MCI_SEEK_TO_END), 0u);
  EXPECT_EQ(status(id, MCI_STATUS_POSITION), 40000u);
  EXPECT_EQ(differs(clip, 39999), "");
  EXPECT_EQ(send(id, MCI_CLOSE), 0u);
}

TEST_F(VideoClips, HostileFilesOpenWithTheErrorOrPlayTheFramesThatExist) {
  cvtest_AviClip base;
  base.frames = 5;
  // Size of one frame's chunk: the 8-byte RIFF chunk header and 144 bytes of pixels, 152 in all.
  const size_t frameChunk = 8 + 24 * 6;
  // Each case changes its own copy of base, so no damage carries over to the next file.
  auto with = [&](auto change) {
    cvtest_AviClip c = base;
    change(c);
    return cvtest_AviFile(c);
  };
  // Lengths count the usable frames. Two bad index entries of five leave 3; with no usable entry
  // the frames are found without the index, all 5. A cut of 152 + 20 bytes takes the fifth frame
  // and part of the fourth, leaving 3.
  const struct {
    const char *name;
    std::string bytes;
    MCIERROR error;
    DWORD length;
  } cases[] = {
      {"a claimed 2^31 frames", with([](cvtest_AviClip &c) { c.claimedFrames = 0x80000000u; }), 0, 5},
      {"a zero rate", with([](cvtest_AviClip &c) { c.rate = 0; }), MCIERR_INVALID_FILE, 0},
      {"two index entries past the end", with([](cvtest_AviClip &c) { c.indexPastEnd = 2; }), 0, 3},
      {"every entry past the end: the list is walked", with([](cvtest_AviClip &c) { c.indexPastEnd = 5; }), 0, 5},
      {"no index", with([](cvtest_AviClip &c) { c.index = false; }), 0, 5},
      {"the last frame cut short", with([&](cvtest_AviClip &c) { c.index = false, c.cut = 1; }), 0, 4},
      {"cut inside the fourth frame", with([&](cvtest_AviClip &c) { c.index = false, c.cut = frameChunk + 20; }), 0, 3},
      {"cut inside the headers", cvtest_AviFile(base).substr(0, 100), MCIERR_INVALID_FILE, 0},
      {"no frames", with([](cvtest_AviClip &c) { c.frames = 0; }), MCIERR_INVALID_FILE, 0},
      {"not RIFF", std::string("RIFX") + std::string(40, '\0'), MCIERR_INVALID_FILE, 0},
      {"empty", std::string(), MCIERR_INVALID_FILE, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    hostFile("BAD.AVI", c.bytes);
    MCIDEVICEID id = open("BAD.AVI", c.error);
    // The open helper has already checked the error, and there is no device to ask further.
    if (c.error != 0) continue;
    EXPECT_EQ(status(id, MCI_STATUS_LENGTH), c.length);
    ASSERT_EQ(send(id, MCI_PLAY), 0u);
    // Long enough for the longest case: 5 frames at the default 15 a second take about 333 ms.
    run(1000);
    EXPECT_EQ(status(id, MCI_STATUS_POSITION), c.length);
    EXPECT_EQ(send(id, MCI_CLOSE), 0u);
  }
  EXPECT_EQ(open("NONE.AVI", MCIERR_FILE_NOT_FOUND), 0u);
  hostFile("CLIP.TXT", cvtest_AviFile(base));
  EXPECT_EQ(open("CLIP.TXT", MCIERR_INVALID_DEVICE_NAME), 0u);  // no device for the extension
}

TEST_F(VideoClips, CommandsTheDeviceDoesNotTakeAnswerTheirErrors) {
  MCIDEVICEID id = openClip(cvtest_AviClip{});
  MCI_SET_PARMS ms{0, MCI_FORMAT_MILLISECONDS, 0};
  EXPECT_EQ(mciSendCommand(id, MCI_SET, MCI_SET_TIME_FORMAT, address(&ms)), DWORD{MCIERR_BAD_TIME_FORMAT});
  MCI_PLAY_PARMS far{0, 0, 9};
  EXPECT_EQ(mciSendCommand(id, MCI_PLAY, MCI_TO, address(&far)), DWORD{MCIERR_OUTOFRANGE});
  MCI_DGV_WINDOW_PARMS gone{};
  // A handle that belongs to no window; the device refuses it when it is set.
  gone.hWnd = 0x7777;
  EXPECT_EQ(mciSendCommand(id, MCI_WINDOW, MCI_DGV_WINDOW_HWND, address(&gone)), DWORD{MCIERR_NO_WINDOW});
  EXPECT_EQ(send(id, MCI_WHERE), DWORD{MCIERR_MISSING_PARAMETER});
  // Resuming a device that was never paused succeeds.
  EXPECT_EQ(send(id, MCI_RESUME), 0u);
  EXPECT_EQ(send(id, 0x0850), DWORD{MCIERR_UNRECOGNIZED_COMMAND});
  EXPECT_STREQ(w16_MciCommandName(MCI_STEP), "MCI_STEP");
  EXPECT_EQ(send(id, MCI_CLOSE), 0u);
  // Once closed, the id is no longer valid for any command, even one it took before.
  EXPECT_EQ(send(id, MCI_PLAY), DWORD{MCIERR_INVALID_DEVICE_ID});
}

}  // namespace
