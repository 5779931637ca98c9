// MOVPLAY through the plug-in host: what its version block declares, and
// `corvane play movie.mov` on movies of the runtime tests' writer delivered
// in slow blocks: playback starts before the download ends, never shows a
// frame that has not arrived, and its saved frames are the movie's; a full
// disk shows the write error and ends the play well, leaving no temporary
// file of the plug-in's behind.
#include "plughost.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commandfolder.h"
#include "corvanerun.h"
#include "cvtest/needs.h"
#include "picture.h"
#include "readmesession.h"
#include "vlwriter.h"  // layers: the movies played are those of the movie runtime tests' writer

namespace {

TEST(MoviePlugin, ItsVersionBlockDeclaresVistrelMovies) {
  PlugInfo info;
  ASSERT_TRUE(corvane_ReadPluginInfo("movplay", &info));
  EXPECT_EQ(info.types, std::vector<std::string>{"video/vistrel"});
  ASSERT_EQ(info.extensions.size(), 1u);
  EXPECT_EQ(info.extensions[0], std::vector<std::string>{"mov"});
  EXPECT_EQ(info.openNames, std::vector<std::string>{"Vistrel for Windows (*.mov)"});
  std::string why;
  const std::vector<PlugInfo> plugins = corvane_PluginLibraries();
  const PlugChoice choice = corvane_ChoosePlugin(plugins, "", "", "MOV", &why);
  ASSERT_NE(choice.plugin, nullptr) << why;
  EXPECT_EQ(choice.plugin->module, "movplay");
  EXPECT_EQ(choice.type, "video/vistrel");
}

class MovieCommand : public CommandFolder {
 protected:
  // 64 x 48 frames, four a second, the header first.
  static VlWrittenMovie movie(uint32_t frames) {
    VlMovieSpec spec;
    spec.width = 64;
    spec.height = 48;
    spec.frames = frames;
    spec.samplesFirst = false;
    return vlw_Write(spec);
  }
  void writeMovie(const VlWrittenMovie &m) { WriteFile("movie.mov", std::string(m.bytes.begin(), m.bytes.end())); }
  // The log's lines as (time, text).
  std::vector<std::pair<uint32_t, std::string>> log() {
    std::vector<std::pair<uint32_t, std::string>> out;
    for (const std::string &line : CorvaneLines(ReadFile("play.log"))) {
      const size_t space = line.find(' ');
      out.emplace_back(uint32_t(std::strtoul(line.c_str(), nullptr, 10)), line.substr(space + 1));
    }
    return out;
  }
  // The movie frame a saved picture shows (its top-left pixel's red names
  // it), or -1 when it shows none.
  static int shownFrame(const Picture &p, uint32_t frames) {
    if (p.width < 64 || p.height < 48) return -1;
    for (uint32_t f = 0; f < frames; ++f)
      if (p.at(0, 0) == vlw_Pixel(f, 0, 0)) return int(f);
    return -1;
  }
  // The picture's pixels that differ from frame f.
  static int wrongPixels(const Picture &p, uint32_t f) {
    int wrong = 0;
    for (uint32_t y = 0; y < 48; ++y)
      for (uint32_t x = 0; x < 64; ++x) wrong += p.at(x, y) != vlw_Pixel(f, x, y);
    return wrong;
  }
};

TEST_F(MovieCommand, PlayStartsDuringASlowDownloadAndShowsOnlyFramesThatArrived) {
  const uint32_t frames = 40;  // ten seconds
  const VlWrittenMovie m = movie(frames);
  writeMovie(m);
  // Two frames' bytes every 250 ms: the download takes about five seconds.
  const std::string chunk = std::to_string(2 * m.frameBytes);
  const CorvaneRun r = RunCorvaneIn(root,
                                    {"play", "--attr", "autostart=true", "--attr", "controller=false", "--size",
                                     "64x48", "--chunk", chunk.c_str(), "--chunk-ms", "250", "--every", "250",
                                     "--run", "6000", "--png", ".", "--log", "play.log", "movie.mov"},
                                    CorvaneEnvironment({}));
  ASSERT_EQ(r.status, 0) << r.err;
  // The bytes that had arrived at each time, and the last write's time.
  std::map<uint32_t, uint32_t> arrived;
  uint32_t received = 0, lastWrite = 0;
  std::vector<std::pair<uint32_t, std::string>> saved;
  for (const auto &[ms, text] : log()) {
    unsigned offset = 0, length = 0;
    int taken = 0;
    if (std::sscanf(text.c_str(), "Write stream=1 offset=%u length=%u -> %d", &offset, &length, &taken) == 3 &&
        taken > 0) {
      received = offset + uint32_t(taken);
      arrived[ms] = received;
      lastWrite = ms;
    }
    if (text.rfind("frame ", 0) == 0) saved.emplace_back(ms, text.substr(6));
  }
  ASSERT_EQ(received, m.bytes.size());
  ASSERT_GT(saved.size(), 20u);
  int shownBeforeTheEnd = -1, last = -1;
  for (const auto &[ms, name] : saved) {
    SCOPED_TRACE(name + " at " + std::to_string(ms));
    const Picture p = decodePng(root + "/" + name);
    const int f = shownFrame(p, frames);
    if (f < 0) continue;  // the waiting picture, before the movie is up
    EXPECT_EQ(wrongPixels(p, uint32_t(f)), 0) << "the runtime's frame " << f;
    auto upTo = arrived.upper_bound(ms);
    const uint32_t there = upTo == arrived.begin() ? 0 : std::prev(upTo)->second;
    EXPECT_LE(m.offsets[size_t(f)] + m.frameBytes, there) << "frame " << f << " shown before it arrived";
    if (ms < lastWrite) shownBeforeTheEnd = std::max(shownBeforeTheEnd, f);
    last = f;
  }
  EXPECT_GE(shownBeforeTheEnd, 2) << "playback started before the download ended at " << lastWrite << " ms";
  EXPECT_EQ(last, int(frames) - 1) << "it plays to the end";
  // Every frame saved is a PNG PIL reads at the area's size.
  CVTEST_NEEDS(PilThere(), "PIL for the Debian interpreter (python3-pil)");
  int status = 0;
  EXPECT_EQ(RunInShell(root,
                       "/usr/bin/python3 -c 'import glob; from PIL import Image; "
                       "print(len(glob.glob(\"*.png\")), sorted(set(\"%dx%d\" % Image.open(n).size for n in glob.glob(\"*.png\"))))'",
                       &status),
            std::to_string(saved.size()) + " ['64x48']\n");
}

// A movie that is a link: a click (released where it went down) asks the
// host for the page (resolved against the movie's URL, here a bare file
// name that leaves it as it is) in the page's target, and shows where it
// goes in the status line.
TEST_F(MovieCommand, AClickOnAMovieThatIsALinkFetchesThePageIntoItsTarget) {
  writeMovie(movie(4));
  WriteFile("s.txt", "1500 click 20 20\n");
  const CorvaneRun r = RunCorvaneIn(root,
                                    {"play", "--attr", "href=pages/next.html", "--attr", "target=side", "--attr",
                                     "controller=false", "--size", "64x48", "--script", "s.txt", "--run", "2000",
                                     "--log", "play.log", "movie.mov"},
                                    CorvaneEnvironment({}));
  ASSERT_EQ(r.status, 0) << r.err;
  std::string all;
  for (const auto &[ms, text] : log()) all += text + "\n";
  EXPECT_NE(all.find("Status \"Connecting to pages/next.html\""), std::string::npos) << all;
  EXPECT_NE(all.find("GetURL \"pages/next.html\" target=\"side\""), std::string::npos) << all;
}

TEST_F(MovieCommand, AFullDiskShowsTheWriteErrorAndLeavesNoTemporaryFile) {
  const VlWrittenMovie m = movie(40);
  writeMovie(m);
  signal(SIGXFSZ, SIG_IGN);
  rlimit was{};
  getrlimit(RLIMIT_FSIZE, &was);
  // No file may grow past half the movie: the temporary copy fills up
  // half-way.
  const rlimit cap{m.bytes.size() / 2, was.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &cap), 0);
  const CorvaneRun r = RunCorvaneIn(root, {"play", "--chunk", "16384", "--log", "play.log", "movie.mov"},
                                    CorvaneEnvironment({}));
  setrlimit(RLIMIT_FSIZE, &was);
  signal(SIGXFSZ, SIG_DFL);
  EXPECT_EQ(r.status, 0) << r.err;
  bool box = false, broken = false;
  for (const auto &[ms, text] : log()) {
    box = box || text.rfind("box [Write Error] An error occurred while writing the temporary file.", 0) == 0;
    broken = broken || text == "DestroyStream stream=1 reason=break -> 2";
  }
  EXPECT_TRUE(box);
  EXPECT_TRUE(broken) << "the stream is broken off and the plug-in hands the reason back";
  EXPECT_NE(std::system(("ls " + root + "/TEMP 2>/dev/null | grep -q VLW").c_str()), 0)
      << "the plug-in's temporary file is deleted";
}

}  // namespace
