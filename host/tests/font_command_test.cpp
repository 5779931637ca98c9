// `corvane font`: DejaVu text at sizes and resolutions into PNG files,
// glyphs where the printed widths put them, the stream and the file alike,
// hostile fonts and command lines.
#include "commandfolder.h"
#include "corvanerun.h"
#include "cvtest/fontfile.h"
#include "cvtest/needs.h"
#include "picture.h"
#include "readmesession.h"

#include <dirent.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The corvane-font folders in a folder: the command removes its own.
int runFolders(const std::string &folder) {
  int n = 0;
  // A folder that cannot be opened counts as 0, the same as one with nothing left in it. Searching
  // backwards from position 0 can match only at the very start of the name, so this is a prefix
  // test, and each match adds 1.
  if (DIR *dir = opendir(folder.c_str())) {
    while (const dirent *e = readdir(dir)) n += std::string(e->d_name).rfind("corvane-font", 0) == 0;
    closedir(dir);
  }
  return n;
}

// Each test starts with DejaVu Sans, wrapped as sans.pfr, in its own folder, and ends with a check
// that no run left a temporary folder there.
class FontCommand : public CommandFolder {
 protected:
  void SetUp() override {
    CommandFolder::SetUp();
    const std::string sans = cvtest_DejaVu("DejaVuSans.ttf");
    CVTEST_NEEDS(!sans.empty(), "fonts-dejavu-core");
    WriteFile("sans.pfr", cvtest_Container(sans));
  }
  void TearDown() override {
    // Counted before the base class tears down, while the folder the runs worked in is still the
    // test's own.
    EXPECT_EQ(runFolders(root), 0) << "a run left its folder (and its temporary files)";
    CommandFolder::TearDown();
  }
  // The runs make their folders in the test's own.
  CorvaneRun font(const std::vector<std::string> &args) {
    std::vector<std::string> all = {"font"};
    all.insert(all.end(), args.begin(), args.end());
    // TMPDIR points at the folder that TearDown searches. Without it a leftover would lie
    // elsewhere and the check would pass unseen.
    return RunCorvaneIn(root, all, CorvaneEnvironment({}, {"TMPDIR=" + root}));
  }
  // The printed widths, then the total last.
  static std::vector<int> widths(const CorvaneRun &r) {
    // Each line printed becomes one number, so "Ag" gives the width of A, the width of g and the
    // total. A line that is not a number reads as 0 and still takes a place, which the size checks
    // in the tests then catch.
    std::vector<int> out;
    for (const std::string &line : CorvaneLines(r.out))
      out.push_back(std::atoi(line.rfind("total ", 0) == 0 ? line.c_str() + 6 : line.c_str()));
    return out;
  }
};

TEST_F(FontCommand, TheReadmeSessionRunsAsShown) {
  const std::vector<SessionStep> steps = ReadmeSession("font");
  // With an empty list the loop below would check nothing and pass.
  ASSERT_GE(steps.size(), 3u);
  for (const SessionStep &s : steps) {
    int status;
    EXPECT_EQ(RunInShell(root, "export TMPDIR=" + root + "; " + s.command, &status), s.output) << s.command;
  }
  // The fixture writes only sans.pfr, so this picture has to come from one of the session's own
  // commands.
  EXPECT_GT(decodePng(HostPath("wave.png")).width, 0u);
}

TEST_F(FontCommand, DrawsTextAtSizesAndResolutionsIntoPictures) {
  struct Case {
    const char *size, *dpi;
    // Points times dpi over 72, with the fraction dropped: 24 at 150 is 50, and 8 at 300 is 33.3,
    // so 33.
    int ppem;
  } cases[] = {{"12", "96", 16}, {"9", "72", 9}, {"24", "150", 50}, {"8", "300", 33}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.size) + " pt at " + c.dpi + " dpi");
    const CorvaneRun r = font({"--size", c.size, "--dpi", c.dpi, "--text", "Ag", "--png", "out.png", "sans.pfr"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<int> w = widths(r);
    ASSERT_EQ(w.size(), 3u) << r.out;
    EXPECT_EQ(w[0] + w[1], w[2]);
    // DejaVu Sans's A and g: 1401 and 1300 units of 2048.
    EXPECT_EQ(w[0], (1401 * c.ppem + 1024) / 2048);
    // Adding 1024, half of 2048, makes the integer division round to nearest. At 16 pixels A is
    // 22416 units, or 10.9 pixels, and gives 11; g is 20800 units, or 10.2 pixels, and gives 10.
    EXPECT_EQ(w[1], (1300 * c.ppem + 1024) / 2048);
    const Picture p = decodePng(HostPath("out.png"));
    ASSERT_GT(p.width, 0u);
    // The picture is 20 pixels wider than the text: at 16 pixels the total is 21 and the picture
    // 41.
    EXPECT_EQ(p.width, static_cast<uint32_t>(w[2] + 20));
    int ink = 0;
    // Only clearly dark pixels count, so pale edge pixels alone cannot pass for strokes.
    for (uint32_t v : p.pixels) ink += (v & 0xFF) < 0x60;
    EXPECT_GT(ink, c.ppem) << "dark strokes";
    const std::string pil = "/usr/bin/python3 -c 'import PIL.Image,sys; PIL.Image.open(sys.argv[1]).load()' " +
                            HostPath("out.png") + " 2>/dev/null";
    // PIL's open reads little more than the header; load makes it decode the pixels. A machine
    // without PIL fails here too, as python3 then exits with an error.
    EXPECT_EQ(std::system(pil.c_str()), 0) << "PIL (python3-pil) decodes the picture";
  }
}

TEST_F(FontCommand, GlyphsFollowThePrintedWidths) {
  const CorvaneRun r = font({"--size", "20", "--text", "IIIII", "--png", "out.png", "sans.pfr"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<int> w = widths(r);
  // Five glyph widths and the total.
  ASSERT_EQ(w.size(), 6u);
  const Picture p = decodePng(HostPath("out.png"));
  std::vector<uint32_t> stems;  // the first dark column of each I
  // Remembers whether the last column was dark, so a stem several columns wide is entered once, at
  // its left edge.
  bool before = false;
  for (uint32_t x = 0; x < p.width; ++x) {
    bool dark = false;
    for (uint32_t y = 0; y < p.height; ++y) dark = dark || (p.at(x, y) & 0xFF) < 0x40;
    if (dark && !before) stems.push_back(x);
    before = dark;
  }
  ASSERT_EQ(stems.size(), 5u);
  // The stem lies at the same offset inside every I, so the offset cancels out and the distance
  // between two stems is the width of the glyph before.
  for (int i = 1; i < 5; ++i) EXPECT_EQ(static_cast<int>(stems[i] - stems[i - 1]), w[i - 1]);
}

// Through a stream, in chunks small and large, after junk or none, the
// font draws the same picture as from its file.
TEST_F(FontCommand, StreamAndFileDrawAlike) {
  // The list ends in --png, so the picture's name must be the next argument added.
  const std::vector<std::string> common = {"--size", "14", "--text", "Streams", "--png"};
  auto with = [&](std::vector<std::string> head, const std::string &png) {
    head.insert(head.end(), common.begin(), common.end());
    head.push_back(png);
    head.push_back("sans.pfr");
    return head;
  };
  const CorvaneRun file = font(with({}, "file.png"));
  ASSERT_EQ(file.status, 0) << file.err;
  const std::string expected = CorvaneReadAll(HostPath("file.png"));
  // Two empty files would compare equal further down and prove nothing.
  ASSERT_FALSE(expected.empty());
  const std::vector<std::vector<std::string>> streams = {
      {"--stream"}, {"--stream", "--chunk", "997"}, {"--stream", "--chunk", "70000", "--junk", "100000"},
      {"--stream", "--chunk", "7", "--junk", "5"}};
  for (const auto &s : streams) {
    const CorvaneRun r = font(with(s, "stream.png"));
    ASSERT_EQ(r.status, 0) << r.err << s.back();
    EXPECT_EQ(r.out, file.out);
    // The files are compared byte for byte, without decoding them. Each round writes stream.png
    // anew.
    EXPECT_EQ(CorvaneReadAll(HostPath("stream.png")), expected) << s.back();
  }
}

TEST_F(FontCommand, HostileFontsAndCommandLines) {
  WriteFile("junk.bin", std::string(10 << 20, 'j'));
  WriteFile("text.txt", "no font here at all");
  struct Case {
    std::vector<std::string> args;
    // In this table 2 stands for a command line that is refused or a font file that cannot be
    // read, and 1 for a run that starts but finds no font or cannot write its picture.
    int status;
    const char *err;
  } cases[] = {
      {{"--size", "12", "text.txt"}, 1, "found no font"},
      {{"--size", "12", "--stream", "junk.bin"}, 1, "found no font"},
      {{"--size", "12", "--stream", "--chunk", "0", "sans.pfr"}, 1, "found no font"},
      // Chunks too short to hold a signature are skipped, the font's first too.
      {{"--size", "12", "--stream", "--chunk", "3", "sans.pfr"}, 1, "found no font"},
      {{"--size", "12", "missing.pfr"}, 2, "cannot read missing.pfr"},
      {{"sans.pfr"}, 2, "--size is needed"},
      {{"--size", "-3", "sans.pfr"}, 2, "--size takes"},
      {{"--size", "12", "--dpi", "0", "sans.pfr"}, 2, "--dpi takes"},
      {{"--size", "12", "--chunk", "10", "sans.pfr"}, 2, "need --stream"},
      {{"--size", "12", "--width", "5000", "sans.pfr"}, 2, "--width takes"},
      {{"--size", "12", "--bogus", "sans.pfr"}, 2, "unknown option --bogus"},
      {{"--size", "12"}, 2, "no FONT"},
      {{"--size", "12", "sans.pfr", "more"}, 2, "unexpected argument more"},
      {{"--size", "12", "--png", "/no/such/folder/x.png", "sans.pfr"}, 1, "cannot write"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args.back());
    const CorvaneRun r = font(c.args);
    EXPECT_EQ(r.status, c.status);
    // The expected words may stand anywhere in the error output.
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
  const CorvaneRun help = font({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("usage: corvane font"), std::string::npos);
  // A text of 100,000 characters is measured whole and drawn as far as
  // the picture goes.
  const CorvaneRun longText = font({"--size", "10", "--text", std::string(100000, 'a'), "--png", "long.png", "sans.pfr"});
  ASSERT_EQ(longText.status, 0) << longText.err;
  const std::vector<int> w = widths(longText);
  // One width for each character, then the total.
  ASSERT_EQ(w.size(), 100001u);
  EXPECT_EQ(w.back(), 100000 * w[0]);
  // The picture stops at 4096 columns, while the total above still counts all 100,000 characters.
  EXPECT_EQ(decodePng(HostPath("long.png")).width, 4096u);
}

}  // namespace
