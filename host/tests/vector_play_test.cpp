// corvane play on vector movies: frames at the movie's rate in a window and
// windowless, the same pixels both ways and on a second run; a script that
// clicks a button and picks a popup command; a print through the printer;
// damaged and foreign files, bitmaps that do not decode; the limit on the URLs one frame asks for.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "commandfolder.h"
#include "corvanerun.h"
#include "cvtest/needs.h"
#include "picture.h"
#include "readmesession.h"

namespace {

constexpr uint32_t kBlue = 0x0000FF, kRed = 0xFF0000, kGreen = 0x00FF00;


class VectorPlay : public CommandFolder {
 protected:
  CorvaneRun play(const std::string &file, const std::vector<std::string> &args = {}) {
    std::vector<std::string> all = {"play", "--log", "-", "--size", "110x80"};
    all.insert(all.end(), args.begin(), args.end());
    all.push_back(file);
    return RunCorvaneIn(root, all, CorvaneEnvironment({}));
  }
  bool shell(const std::string &command) { return std::system(("cd '" + root + "' && " + command).c_str()) == 0; }
  bool make(const std::string &kind, const std::string &file) {
    return shell("python3 '" CV_SOURCE_DIR "/host/tests/vecmovies.py' " + kind + " " + file);
  }
  // The sizes PIL reads from a folder's PNGs, as "['WxH', ...]".
  std::string pilSizes(const std::string &folder) {
    int status = 0;
    return RunInShell(root + "/" + folder,
                      "/usr/bin/python3 -c 'import glob; from PIL import Image; "
                      "print(sorted(set(\"%dx%d\" % Image.open(n).size for n in glob.glob(\"*.png\"))))'",
                      &status);
  }
  Picture frame(const std::string &folder, int n) {
    char name[32];
    std::snprintf(name, sizeof name, "/%05d.png", n);
    return decodePng(root + "/" + folder + name);
  }
};

// The red square's left edge on a row through it (-1: none).
int squareLeft(const Picture &p) {
  for (uint32_t x = 0; x < p.width; x++)
    if (p.at(x, 15) == kRed) return static_cast<int>(x);
  return -1;
}

TEST_F(VectorPlay, FramesAtTheMoviesRateAreTheSameWindowedWindowlessAndOnASecondRun) {
  ASSERT_TRUE(make("animation", "a.zrv"));
  // 12 frames a second: a frame every 83 ms; --every 100 catches frames 0,
  // 1, 2, 3 and 4 (the last held) at 0, 100, 200, 300 and 400 ms.
  const std::vector<std::string> every = {"--every", "100", "--run", "450"};
  for (const char *folder : {"win", "win2"}) {
    std::vector<std::string> args = every;
    args.insert(args.end(), {"--png", folder});
    const CorvaneRun r = play("a.zrv", args);
    ASSERT_EQ(r.status, 0) << r.err;
  }
  std::vector<std::string> windowless = every;
  windowless.insert(windowless.end(), {"--windowless", "--png", "less"});
  const CorvaneRun r = play("a.zrv", windowless);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("HandleEvent WM_PAINT"), std::string::npos) << r.out;
  const int want[] = {0, 8, 16, 24, 32};
  for (int n = 0; n < 5; n++) {
    SCOPED_TRACE(n);
    const Picture w = frame("win", n);
    ASSERT_EQ(w.width, 110u);
    ASSERT_EQ(w.height, 80u);
    EXPECT_EQ(squareLeft(w), want[n]);
    EXPECT_EQ(w.at(100, 70), kBlue);
    EXPECT_EQ(w.at(8, 70), kGreen);
    EXPECT_EQ(w.pixels, frame("win2", n).pixels);
    EXPECT_EQ(w.pixels, frame("less", n).pixels);
  }
  CVTEST_NEEDS(PilThere(), "PIL for the Debian interpreter (python3-pil)");
  for (const char *folder : {"win", "win2", "less"}) EXPECT_EQ(pilSizes(folder), "['110x80']\n") << folder;
}

TEST_F(VectorPlay, AScriptClicksTheButtonAndStopsTheMovieFromThePopupMenu) {
  ASSERT_TRUE(make("animation", "a.zrv"));
  WriteFile("s.txt",
        "100 move 10 70\n"
        "150 click 10 70\n"
        "200 menu 20039\n"
        "210 rclick 50 40\n");
  for (const char *mode : {"--size", "--windowless"}) {
    SCOPED_TRACE(mode);
    std::vector<std::string> args = {"--script", "s.txt", "--every", "100", "--run", "500", "--png", "out"};
    if (std::string(mode) == "--windowless") args.push_back(mode);
    const CorvaneRun r = play("a.zrv", args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("150 GetURL \"pressed\" target=\"_self\""), std::string::npos) << r.out;
    // Play stops the playing movie at frame 2 (at 166 ms), where it stays.
    EXPECT_EQ(squareLeft(frame("out", 2)), 16);
    EXPECT_EQ(squareLeft(frame("out", 4)), 16);
  }
}

TEST_F(VectorPlay, APrintRendersTheMovieOntoThePrintersPage) {
  ASSERT_TRUE(make("animation", "a.zrv"));
  WriteFile("s.txt", "100 print embed\n");
  const CorvaneRun r = play("a.zrv", {"--script", "s.txt", "--run", "200", "--png", "out"});
  ASSERT_EQ(r.status, 0) << r.err;
  // At 150 dpi the 110 x 80 area is 171 x 125 at (75, 75).
  ASSERT_NE(r.out.find("Print mode=embed window=75,75 171x125 dpi=150x150 page print-00000.png"), std::string::npos)
      << r.out;
  const Picture page = decodePng(root + "/out/print-00000.png");
  ASSERT_EQ(page.width, 1275u);
  EXPECT_EQ(page.at(75 + 170, 75 + 124), kBlue);
  EXPECT_EQ(page.at(75 + 12, 75 + 112), kGreen);
  EXPECT_EQ(page.at(74, 74), 0xFFFFFFu);
  EXPECT_EQ(page.at(75 + 171, 75 + 125), 0xFFFFFFu);
  CVTEST_NEEDS(PilThere(), "PIL for the Debian interpreter (python3-pil)");
  // The page and the area's last frame.
  EXPECT_EQ(pilSizes("out"), "['110x80', '" + std::to_string(page.width) + "x" + std::to_string(page.height) + "']\n");
}

TEST_F(VectorPlay, ATruncatedMoviePlaysWhatArrivedAndAForeignFileFailsThePlayWithTheLoadersError) {
  ASSERT_TRUE(make("truncated", "cut.zrv"));
  CorvaneRun r = play("cut.zrv", {"--run", "400", "--png", "cut"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(frame("cut", 0).at(100, 70), kBlue);
  WriteFile("text.zrv", "this is not a movie at all, only words\n");
  r = play("text.zrv", {"--run", "100", "--png", "text"});
  EXPECT_NE(r.err.find("VECPLAY: file:text.zrv: not a movie (its header is damaged); nothing is shown"),
            std::string::npos) << r.err;
  // A file that is no movie is a failed play, and a failed play saves no
  // frame.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("DestroyStream answered 1"), std::string::npos) << r.err;
  EXPECT_FALSE(std::ifstream(root + "/text/00000.png").good());
}

TEST_F(VectorPlay, BitmapsThatCannotBeDecodedDrawRedAndThePlayGoesOn) {
  ASSERT_TRUE(make("hostile", "h.zrv"));
  const CorvaneRun r = play("h.zrv", {"--run", "300", "--png", "out", "--windowless"});
  ASSERT_EQ(r.status, 0) << r.err;
  const Picture p = frame("out", 0);
  ASSERT_EQ(p.width, 110u);
  EXPECT_EQ(p.at(20, 20), kRed);  // the 30000 x 30000 bitmap cut short
  EXPECT_EQ(p.at(80, 20), kRed);  // the JPEG that is not one
  EXPECT_EQ(p.at(50, 20), kBlue);
  EXPECT_EQ(p.at(20, 60), kBlue);
}

TEST_F(VectorPlay, AFrameAsksTheHostForAtMost32URLsInOrder) {
  ASSERT_TRUE(make("geturls", "g.zrv"));
  const CorvaneRun r = play("g.zrv", {"--run", "100"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string asked;
  for (size_t at = r.out.find("GetURL \""); at != std::string::npos; at = r.out.find("GetURL \"", at + 1))
    asked += r.out.substr(at + 8, r.out.find('"', at + 8) - at - 8) + " ";
  std::string want;
  for (int i = 1; i <= 32; i++) want += "u" + std::to_string(i) + " ";
  EXPECT_EQ(asked, want) << r.out;
}

}  // namespace
