// CLIPPLAY played through the plug-in host in this process: the page's
// attributes, the clip opened from its file, the clicks, every command of
// the pop-up menu, printing, the window taken away and given back; and
// `corvane play clip.avi`, whose saved frames are the clip's.
#include "plughost.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commandfolder.h"
#include "corvanerun.h"
#include "cvtest/aviwriter.h"
#include "picture.h"
#include "win16/harness.h"
#include "win16/input.h"
#include "win16/kernel.h"
#include "win16/mciavi.h"
#include "win16/menu.h"
#include "win16/msgbox.h"
#include "win16/paint.h"

namespace {

using Attributes = std::vector<std::pair<std::string, const char *>>;
using Commands = std::vector<std::string>;

constexpr DWORD kWindows395 = 0x5F03;  // GetVersion's low word: 3.95

class ClipPlugin : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w16h_Begin(24));
    w16_ResetMciSettings();
    w16_SetVersion(0);
    char name[] = "/tmp/clipplay-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder = name;
  }
  void TearDown() override {
    host.reset();
    w16_SetVersion(0);
    EXPECT_EQ(w16h_LiveMciDevices(), 0u);
    ASSERT_EQ(std::system(("rm -rf " + folder).c_str()), 0);
  }

  // The instance on a page, and the clip delivered to it as a file.
  bool play(const cvtest_AviClip &clip, const Attributes &attributes = {}, PlugArea area = {}) {
    PlugHostOptions o;
    o.cacheFolder = folder + "/cache";
    mkdir(o.cacheFolder.c_str(), 0700);
    host.reset();  // the last play's host unmounts its files as it goes
    log = std::make_unique<PlugLog>(nullptr);
    host = std::make_unique<PlugHost>(std::move(o), log.get());
    if (!host->load("clipplay") || !host->create("video/x-msvideo", area, attributes)) return false;
    const std::string bytes = cvtest_AviFile(clip);
    host->beginStream("http://example.test/clip.avi", "video/x-msvideo",
                      std::vector<uint8_t>(bytes.begin(), bytes.end()));
    for (int i = 0; i < 100 && host->streaming(); ++i) {
      host->feedAll(0, 0);
      w16h_Pump();
    }
    return !host->failed();
  }
  // The MCI commands sent since the last look, as "MCI_X flags"; the
  // repaints' updates (a closed menu uncovers the window) only when asked.
  Commands sent(bool updates = false) {
    Commands out;
    for (DWORD i = 0; i < w16_MciCommandCount(); ++i) {
      W16MciCommandRecord r;
      w16_MciCommand(i, &r);
      if (r.message == MCI_UPDATE && !updates) continue;
      char flags[16];
      std::snprintf(flags, sizeof flags, " %#lx", static_cast<unsigned long>(r.flags));
      out.push_back(std::string(w16_MciCommandName(r.message)) + (r.flags != 0 ? flags : "") +
                    (r.result != 0 ? " failed" : ""));
    }
    w16_ClearMciCommands();
    return out;
  }
  void left() {
    SendMessage(host->pluginWindow(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(5, 5));
    w16h_Pump();
  }
  // A right click picking `command` (0: none).
  void menu(UINT command) {
    w16h_PickNextPopupCommand(command);
    SendMessage(host->pluginWindow(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELONG(5, 5));
    w16h_Pump();
  }
  DWORD status(DWORD item) {
    MCI_STATUS_PARMS p{};
    p.dwItem = item;
    mciSendCommand(device(), MCI_STATUS, MCI_STATUS_ITEM, static_cast<DWORD>(reinterpret_cast<uintptr_t>(&p)));
    w16_ClearMciCommands();
    return p.dwReturn;
  }
  MCIDEVICEID device() {
    for (MCIDEVICEID id = 1; id < 100; ++id)
      if (w16_MciVideoWindow(id) != 0) return id;
    return 0;
  }
  void run(DWORD millis) {
    for (DWORD t = 0; t < millis; t += 10) {
      w16h_Advance(10);
      w16h_Pump();
    }
  }

  std::string folder;
  std::unique_ptr<PlugLog> log;
  std::unique_ptr<PlugHost> host;
};

TEST_F(ClipPlugin, TheClipOpensDrawingIntoThePluginWindowAndAutostartTrueInAnyCasePlays) {
  const struct {
    Attributes attributes;
    bool plays;
  } cases[] = {
      {{{"autostart", "TRUE"}}, true},
      {{{"AUTOSTART", "true"}, {"loop", "TRUE"}}, true},
      {{{"autostart", "yes"}}, false},
      {{{"autostart", nullptr}}, false},
      {{}, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.attributes.empty() ? "none" : c.attributes[0].first + "=" + (c.attributes[0].second ? c.attributes[0].second : "(none)"));
    w16_ClearMciCommands();
    ASSERT_TRUE(play(cvtest_AviClip{}, c.attributes));
    EXPECT_EQ(w16_MciVideoWindow(device()), host->pluginWindow());
    Commands expected{"MCI_OPEN 0x30200", "MCI_WINDOW 0x10000", "MCI_UPDATE 0x20000"};
    if (c.plays) expected.push_back("MCI_PLAY");
    Commands got = sent(true);
    // The first paint of the window after SetWindow may update too.
    while (got.size() > expected.size() && got.back() == "MCI_UPDATE 0x20000") got.pop_back();
    EXPECT_EQ(got, expected);
    host->end();
  }
}

TEST_F(ClipPlugin, AFullPageClipIsCentredAtItsSizeAndNewerWindowsStepToTheFirstFrame) {
  cvtest_AviClip clip;
  clip.width = 40;
  clip.height = 30;
  PlugArea full;
  full.mode = QX_FULL;
  w16_SetVersion(kWindows395);
  ASSERT_TRUE(play(clip, {}, full));
  RECT r;
  GetWindowRect(host->pluginWindow(), &r);
  POINT origin = host->areaScreenOrigin();
  EXPECT_EQ(r.right - r.left, 40);
  EXPECT_EQ(r.bottom - r.top, 30);
  EXPECT_EQ(r.left - origin.x, (320 - 40) / 2);
  EXPECT_EQ(r.top - origin.y, (240 - 30) / 2);
  Commands got = sent(true);
  ASSERT_GE(got.size(), 7u);
  EXPECT_EQ(Commands(got.begin(), got.begin() + 7),
            (Commands{"MCI_OPEN 0x30200", "MCI_WINDOW 0x10000", "MCI_WHERE 0x20000", "MCI_UPDATE 0x20000",
                      "MCI_STATUS 0x100", "MCI_STATUS 0x100", "MCI_STEP 0x20000"}));
  EXPECT_EQ(status(MCI_STATUS_POSITION), 1u);
  host->end();

  // Embedded, on Windows 3.1: the host's size, no step.
  w16_SetVersion(0);
  ASSERT_TRUE(play(clip));
  GetWindowRect(host->pluginWindow(), &r);
  EXPECT_EQ(r.right - r.left, 320);
  EXPECT_EQ(status(MCI_STATUS_POSITION), 0u);
  host->end();
}

TEST_F(ClipPlugin, ALeftClickPlaysPausesAndAtTheEndRewindsEvenPastThirtyTwoThousandFrames) {
  cvtest_AviClip clip;
  clip.width = 2;
  clip.height = 2;
  clip.frames = 40000;
  clip.rate = 1000;  // a frame a millisecond
  ASSERT_TRUE(play(clip));
  sent();
  left();
  EXPECT_EQ(sent(), (Commands{"MCI_STATUS 0x100", "MCI_STATUS 0x100", "MCI_PLAY"}));
  run(100);
  left();
  EXPECT_EQ(sent(), (Commands{"MCI_PAUSE"}));
  EXPECT_EQ(status(MCI_STATUS_POSITION), 100u);
  menu(1003);  // Forward (End of movie)
  EXPECT_EQ(status(MCI_STATUS_POSITION), 40000u);
  left();
  EXPECT_EQ(sent(), (Commands{"MCI_STATUS 0x100", "MCI_STATUS 0x100", "MCI_SEEK 0x100", "MCI_PLAY"}));
  run(50);
  EXPECT_EQ(status(MCI_STATUS_POSITION), 50u);
  // A repaint while playing leaves it playing: the next click pauses.
  InvalidateRect(host->pluginWindow(), nullptr, TRUE);
  UpdateWindow(host->pluginWindow());
  sent();
  left();
  EXPECT_EQ(sent(), (Commands{"MCI_PAUSE"}));
  host->end();
}

TEST_F(ClipPlugin, EveryMenuCommandDrivesTheDeviceAndThePlayAndPauseItemsAreGreyedByState) {
  cvtest_AviClip clip;
  clip.frames = 5;
  clip.rate = 10;
  ASSERT_TRUE(play(clip));
  sent();
  const struct {
    UINT command;
    Commands commands;
    DWORD position;  // after it, with the clock stopped
  } steps[] = {
      {1005, {"MCI_STATUS 0x100", "MCI_STATUS 0x100", "MCI_STEP 0x20000"}, 1},
      {1005, {"MCI_STATUS 0x100", "MCI_STATUS 0x100", "MCI_STEP 0x20000"}, 2},
      {1004, {"MCI_STEP 0x10000"}, 1},
      {1003, {"MCI_SEEK 0x200"}, 5},
      {1005, {"MCI_STATUS 0x100", "MCI_STATUS 0x100"}, 5},  // at the last frame: nothing
      {1002, {"MCI_SEEK 0x100"}, 0},
      {1001, {}, 0},                                      // greyed while not playing
      {1000, {"MCI_PLAY"}, 0},
      {1000, {}, 0},                                      // greyed while playing
      {1004, {"MCI_PAUSE", "MCI_STEP 0x10000"}, 0},       // pauses first
      {1000, {"MCI_PLAY"}, 0},
      {1001, {"MCI_PAUSE"}, 0},
      {0, {}, 0},                                         // the menu given up
  };
  for (const auto &s : steps) {
    SCOPED_TRACE(s.command);
    menu(s.command);
    EXPECT_EQ(sent(), s.commands);
    EXPECT_EQ(status(MCI_STATUS_POSITION), s.position);
  }
  EXPECT_EQ(w16h_LiveMenus(), 0u);  // each menu destroyed after its track
  host->end();
}

TEST_F(ClipPlugin, AFailedCommandClosesTheDeviceAndAFileThatWillNotOpenSaysWhy) {
  ASSERT_TRUE(play(cvtest_AviClip{}));
  sent();
  w16_FailMciCommand(MCI_PLAY, 1, 0, MCIERR_HARDWARE);
  left();
  EXPECT_EQ(sent(), (Commands{"MCI_STATUS 0x100", "MCI_STATUS 0x100", "MCI_PLAY failed", "MCI_CLOSE"}));
  EXPECT_EQ(w16h_LiveMciDevices(), 0u);
  left();  // nothing is sent to a device that is gone
  EXPECT_EQ(sent(), Commands{});
  host->end();

  const DWORD boxes = w16_MessageBoxRecord().calls;
  cvtest_AviClip broken;
  broken.rate = 0;
  ASSERT_TRUE(play(broken));
  const W16MessageBoxRecord box = w16_MessageBoxRecord();
  EXPECT_EQ(box.calls, boxes + 1);
  EXPECT_STREQ(box.lastCaption, "AVI Plugin: Error Opening Device!");
  EXPECT_STREQ(box.lastText, "The specified file cannot be played on the specified MCI device.");
  EXPECT_EQ(box.lastOwner, 0);
  host->end();
}

TEST_F(ClipPlugin, TakingTheWindowAwayGivesItBackItsProcedureAndAWindowThatComesBackHasNoPlayer) {
  ASSERT_TRUE(play(cvtest_AviClip{}));
  const HWND window = host->pluginWindow();
  // The host's area has the system's procedure until the plug-in takes it over.
  const LONG system = reinterpret_cast<LONG>(&DefWindowProc);
  EXPECT_NE(GetWindowLong(window, GWL_WNDPROC), system);
  sent();
  ASSERT_TRUE(host->takeWindowAway());
  EXPECT_EQ(sent(), (Commands{"MCI_CLOSE"}));
  EXPECT_EQ(GetWindowLong(window, GWL_WNDPROC), system);
  ASSERT_TRUE(host->resize(320, 240));
  left();
  menu(1000);
  EXPECT_EQ(sent(), Commands{});
  host->end();
}

TEST_F(ClipPlugin, AnEmbeddedPrintDrawsTheGreyFrameAndAFullPagePrintIsTheHosts) {
  ASSERT_TRUE(play(cvtest_AviClip{}));
  const std::string page = folder + "/page.png";
  ASSERT_TRUE(host->print(false, page));
  const Picture p = decodePng(page);
  ASSERT_GT(p.width, 0u);
  // The frame's edges on the area's place (half an inch in) are grey, its
  // inside the context's white brush.
  const std::string embed = log->lines().back();
  int x = 0, y = 0, w = 0, h = 0;
  ASSERT_EQ(std::sscanf(embed.c_str(), "%*u Print mode=embed window=%d,%d %dx%d", &x, &y, &w, &h), 4) << embed;
  EXPECT_EQ(p.at(static_cast<uint32_t>(x), static_cast<uint32_t>(y + h / 2)), 0x808080u);
  EXPECT_EQ(p.at(static_cast<uint32_t>(x + w - 1), static_cast<uint32_t>(y + h / 2)), 0x808080u);
  EXPECT_EQ(p.at(static_cast<uint32_t>(x + w / 2), static_cast<uint32_t>(y)), 0x808080u);
  EXPECT_EQ(p.at(static_cast<uint32_t>(x + w / 2), static_cast<uint32_t>(y + h / 2)), 0xFFFFFFu);
  EXPECT_EQ(p.at(static_cast<uint32_t>(x - 20), static_cast<uint32_t>(y + h / 2)), 0xFFFFFFu);
  const size_t before = log->lines().size();
  ASSERT_TRUE(host->print(true, ""));
  std::vector<std::string> last;
  for (size_t i = before; i < before + 2 && i < log->lines().size(); ++i)
    last.push_back(log->lines()[i].substr(log->lines()[i].find(' ') + 1));
  EXPECT_EQ(last, (std::vector<std::string>{"Print mode=full -> pluginPrinted=0", "the host prints the page"}));
  EXPECT_EQ(host->blocksOut(), 1u);  // the instance record, until Destroy
  host->end();
  EXPECT_EQ(host->blocksOut(), 0u);
}

class ClipCommand : public CommandFolder {};

TEST_F(ClipCommand, CorvanePlayShowsTheClipsFramesAsItsScriptClicks) {
  cvtest_AviClip clip;
  clip.width = 16;
  clip.height = 12;
  clip.frames = 10;
  clip.rate = 10;
  WriteFile("clip.avi", cvtest_AviFile(clip));
  // A click plays it, one at 650 ms pauses it at frame 6 (clicks further
  // apart than a double click), then "Frame Back..." shows frame 5.
  WriteFile("clicks.txt", "0 click 5 5\n650 click 5 5\n700 menu 1004\n700 rclick 5 5\n");
  const CorvaneRun r = RunCorvaneIn(root, {"play", "--script", "clicks.txt", "--run", "200", "--every", "100",
                                           "--png", ".", "clip.avi"},
                                    CorvaneEnvironment({}));
  ASSERT_EQ(r.status, 0) << r.err;
  const struct {
    const char *png;
    uint32_t frame;
  } frames[] = {{"00000.png", 0}, {"00001.png", 1}, {"00004.png", 4}, {"00006.png", 6},
                {"00007.png", 5}};
  for (const auto &f : frames) {
    SCOPED_TRACE(f.png);
    const Picture p = decodePng(root + "/" + f.png);
    ASSERT_GE(p.width, 16u);
    int wrong = 0;
    for (int y = 0; y < clip.height; ++y)
      for (int x = 0; x < clip.width; ++x)
        wrong += p.at(static_cast<uint32_t>(x), static_cast<uint32_t>(y)) != cvtest_AviColour(f.frame, x, y);
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace
