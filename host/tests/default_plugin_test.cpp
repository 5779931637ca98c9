// `corvane play` with content no plug-in declares: the default plug-in
// (STUBPLAY) shows its window and its dialog headless, the script's
// `dialog` lines answer the dialog, and hostile page text reaches the log
// only percent-encoded while the play ends with status 0.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <string>
#include <vector>

#include "commandfolder.h"
#include "corvanerun.h"
#include "picture.h"

namespace {

constexpr char kFinder[] = "http://localhost/products/quorvel/plugins/keepwise_plug-in_finder.html";

class DefaultPlugin : public CommandFolder {
 protected:
  void SetUp() override {
    CommandFolder::SetUp();
    mkdir(HostPath("CORVANE").c_str(), 0755);
    mkdir(HostPath("WINDOWS").c_str(), 0755);
    WriteFile("WINDOWS/WIN.INI", "[corvane]\r\nfinderhost=localhost\r\n");
    WriteFile("clip.xyz", "some bytes");
  }

  CorvaneRun play(const std::vector<std::string> &args) {
    std::vector<std::string> all = {"play", "--log", "-"};
    all.insert(all.end(), args.begin(), args.end());
    all.push_back("clip.xyz");
    return RunCorvaneIn(root, all, CorvaneEnvironment({}));
  }

  // The log's lines that begin with a prefix (after their times).
  static std::vector<std::string> lines(const CorvaneRun &r, const std::string &prefix) {
    std::vector<std::string> out;
    for (const std::string &l : CorvaneLines(r.out)) {
      const std::string line = l.substr(l.find(' ') + 1);
      if (line.rfind(prefix, 0) == 0) out.push_back(l);
    }
    return out;
  }
};

TEST_F(DefaultPlugin, ContentOfAnUnknownTypePlaysInTheDefaultPlugin) {
  const CorvaneRun r = play({"--type", "any/thing"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(lines(r, "load"), std::vector<std::string>{"0 load stubplay"});
  EXPECT_EQ(lines(r, "dialog"), (std::vector<std::string>{"0 dialog 301 [Plug-in Not Loaded] shown",
                                                           "0 dialog 301 [Plug-in Not Loaded] -> 2012"}));
  EXPECT_EQ(lines(r, "GetURL"), std::vector<std::string>{"0 GetURL \"" + std::string(kFinder) +
                                                         "?any/thing\" target=\"_blank\" -> 0 (recorded, not fetched)"});
  EXPECT_EQ(lines(r, "the plug-in ended"), std::vector<std::string>{"0 the plug-in ended stream 1"});
  EXPECT_EQ(ReadFile("CORVANE/corvane.ini"), "[Default Plugin]\r\nany/thing=1\r\n");

  // A file of no declared extension goes to it too, as octet bytes; the
  // dialog shows by itself once per type.
  const CorvaneRun again = play({});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(lines(again, "New ")[0], "0 New \"application/octet-stream\" mode=embed attributes=0 saved=null -> 0");
  EXPECT_EQ(lines(again, "dialog").size(), 2u);
  const CorvaneRun third = play({});
  EXPECT_TRUE(lines(third, "dialog").empty()) << third.out;
}

// The shell's folder always exists: a play in a folder without CORVANE
// makes it for the shell INI file, and takes it away again when nothing
// was written there; a file in its place is no folder, and the plug-in
// says that it cannot record the type.
TEST_F(DefaultPlugin, TheShellsFolderIsThereWhenTheFolderHasNone) {
  ASSERT_EQ(rmdir(HostPath("CORVANE").c_str()), 0);
  const CorvaneRun r = play({"--type", "any/thing"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(lines(r, "box").empty()) << r.out;
  EXPECT_EQ(ReadFile("CORVANE/corvane.ini"), "[Default Plugin]\r\nany/thing=1\r\n");

  ASSERT_EQ(std::remove(HostPath("CORVANE/corvane.ini").c_str()), 0);
  ASSERT_EQ(rmdir(HostPath("CORVANE").c_str()), 0);
  const CorvaneRun other = play({"--plugin", "tpstub"});
  ASSERT_EQ(other.status, 0) << other.err;
  struct stat st;
  EXPECT_NE(stat(HostPath("CORVANE").c_str(), &st), 0) << "an empty CORVANE was left behind";

  WriteFile("CORVANE", "not a folder");
  const CorvaneRun blocked = play({"--type", "any/thing"});
  ASSERT_EQ(blocked.status, 0) << blocked.err;
  EXPECT_EQ(lines(blocked, "box"),
            std::vector<std::string>{"0 box [Default Plugin] Error adding MIME type value to INI file -> OK"});
  EXPECT_EQ(ReadFile("CORVANE"), "not a folder");
}

TEST_F(DefaultPlugin, TheScriptAnswersTheDialog) {
  WriteFile("cancel.txt", "0 dialog 301 CANCEL\n");
  CorvaneRun r = play({"--type", "x/one", "--script", "cancel.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(lines(r, "dialog 301 [Plug-in Not Loaded] ->"),
            std::vector<std::string>{"0 dialog 301 [Plug-in Not Loaded] -> 2"});
  EXPECT_TRUE(lines(r, "GetURL").empty());

  // The type offered: a click brings the dialog back, pressed by the script.
  WriteFile("click.txt", "200 dialog 301 2012\n200 click 20 20\n400 dialog 301 2013\n400 rclick 20 20\n");
  r = play({"--type", "x/one", "--script", "click.txt", "--attr", "pluginurl=http://maker/get", "--value", "asd=1"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(lines(r, "dialog 301 [Plug-in Not Loaded] ->"),
            (std::vector<std::string>{"200 dialog 301 [Plug-in Not Loaded] -> 2012",
                                      "400 dialog 301 [Plug-in Not Loaded] -> 2"}));
  EXPECT_EQ(lines(r, "GetURL"), std::vector<std::string>{
                                    "200 GetURL \"http://maker/get\" target=\"_current\" -> 0 (recorded, not fetched)"});

  // With scripts, automatic install and Java the finder opens.
  r = play({"--type", "x/two", "--attr", "SRC=http://site/a.two", "--value", "asd=1", "--value", "java=1"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> urls = lines(r, "GetURL");
  ASSERT_EQ(urls.size(), 1u);
  EXPECT_EQ(urls[0].rfind("0 GetURL \"javascript:window.open(\\\"" + std::string(kFinder) + "?mimetype=x/two&extension=two\\\",", 0),
            0u)
      << urls[0];
  EXPECT_NE(urls[0].find("target=\"keepwise_plugin_finder\""), std::string::npos);
}

// With --png the dialog is saved as it was shown: the layout without the
// note is shorter by the note's height and as wide, its top the same.
TEST_F(DefaultPlugin, EachDialogIsSavedWithTheFrames) {
  CorvaneRun r = play({"--type", "x/one", "--png", "plain"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(lines(r, "dialog 301 [Plug-in Not Loaded] shown"),
            std::vector<std::string>{"0 dialog 301 [Plug-in Not Loaded] shown, saved as dialog-00000.png"});
  ASSERT_EQ(std::remove(HostPath("CORVANE/corvane.ini").c_str()), 0);
  r = play({"--type", "x/one", "--png", "shrunk", "--value", "asd=1"});
  ASSERT_EQ(r.status, 0) << r.err;
  const Picture plain = decodePng(HostPath("plain/dialog-00000.png"));
  const Picture shrunk = decodePng(HostPath("shrunk/dialog-00000.png"));
  ASSERT_GT(plain.width, 200u);
  EXPECT_EQ(shrunk.width, plain.width);
  // The note is 43 dialog units high, of the font's 12-pixel lines 8 to a
  // unit: 64.5, rounded away from zero.
  EXPECT_EQ(plain.height - shrunk.height, 65u);
  // Above the note (74 units down the client area) the two are the same.
  for (uint32_t y = 0; y < 110; ++y)
    for (uint32_t x = 0; x < plain.width; ++x) ASSERT_EQ(plain.at(x, y), shrunk.at(x, y)) << x << "," << y;
}

// Page text built to end the command's strings reaches the host only
// percent-encoded; a type the profile refuses as a key shows the INI error
// box, the INI file keeps its lines, and the play still ends with 0.
TEST_F(DefaultPlugin, HostileTypesAndSourcesAreEncodedAndRefused) {
  WriteFile("CORVANE/CORVANE.INI", "[Default Plugin]\r\nold/type=1\r\n");
  const std::string run(100, ';');
  const CorvaneRun r = play({"--type", "x/a=b\"&#()" + run, "--attr", "SRC=f.\")&#" + std::string(300, '"'), "--value",
                             "asd=1", "--value", "java=1"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(lines(r, "box"),
            std::vector<std::string>{"0 box [Default Plugin] Error adding MIME type value to INI file -> OK"});
  EXPECT_EQ(ReadFile("CORVANE/CORVANE.INI"), "[Default Plugin]\r\nold/type=1\r\n");
  const std::vector<std::string> urls = lines(r, "GetURL");
  ASSERT_EQ(urls.size(), 1u);
  const std::string prefix = "0 GetURL \"javascript:window.open(\\\"" + std::string(kFinder) +
                             "?mimetype=x/a%3Db%22%26%23%28%29%3B%3B%3B";
  EXPECT_EQ(urls[0].rfind(prefix, 0), 0u) << urls[0];
  // Every byte of the page's is three characters now: the command is cut
  // before the extension's end.
  EXPECT_NE(urls[0].find("&extension=%22%29%26%23%22%22%22"), std::string::npos) << urls[0];
  const std::string values = urls[0].substr(prefix.size(), urls[0].find("\" target=") - prefix.size());
  EXPECT_EQ(values.find_first_of("();#\"\\"), std::string::npos) << values;
}

}  // namespace
