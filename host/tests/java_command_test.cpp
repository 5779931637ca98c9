// `corvane java`: tables of command lines (host/tests/javacases/*.txt) run
// in the folder of the tests' classes, and the README's Java session.
//
// A case's body holds the arguments after "java", one a line (so an
// argument may hold spaces or be empty); "@ env NAME=VALUE" sets a variable
// for the run (over the value of the test's own environment); "@ crlf out err" says the blocks named end their lines with
// CR LF, as Java's println does here; "--- in" is its standard input;
// "--- out", "--- err" and "--- status N" are what the run
// must print and answer (status default: 1 with an err block, else 0); a
// block's last line "\\ no newline" says its text ends without one.
// The folder ($CV_JAVA_FIXTURES) is drive C: of the runs: classes/ holds
// the classes, jarred.jar the package jarred, args/ the argument files.
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "corvanerun.h"
#include "cvtest/casefile.h"
#include "picture.h"
#include "readmesession.h"

namespace {

using JavaRun = CorvaneRun;

// Runs `corvane java ARGS...` in `folder`, without the test's own CLASSPATH
// and with `extraEnv` over its environment.
JavaRun runJava(const std::vector<std::string> &args, const std::vector<std::string> &extraEnv = {},
                const std::string &input = "", const std::string &folder = CV_JAVA_FIXTURES) {
  std::vector<std::string> words = {"java"};
  words.insert(words.end(), args.begin(), args.end());
  return RunCorvaneIn(folder, words, CorvaneEnvironment({"CLASSPATH"}, extraEnv), input);
}

// A block's text; "\\ no newline" as its last line takes the line end
// before it away.
std::string blockText(const std::string &text) {
  static const std::string kNoNewline = "\n\\ no newline\n";
  if (text.size() >= kNoNewline.size() && text.compare(text.size() - kNoNewline.size(), kNoNewline.size(), kNoNewline) == 0)
    return text.substr(0, text.size() - kNoNewline.size());
  return text;
}

std::string withCrLf(const std::string &text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::vector<std::string> lines(const std::string &text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

class JavaCommandTable : public ::testing::TestWithParam<std::string> {};

TEST_P(JavaCommandTable, RunsAsExpected) {
  const std::vector<cvtest_Case> cases = cvtest_ReadCases(GetParam()).cases;
  ASSERT_FALSE(cases.empty());
  for (const cvtest_Case &c : cases) {
    std::vector<std::string> env;
    for (const cvtest_Option &o : c.options)
      if (o.key == "env") env.insert(env.end(), o.words.begin(), o.words.end());
    std::string in, out, err;
    int status = -1;
    for (const cvtest_Section &s : c.sections) {
      if (s.head == "in") in = blockText(s.text);
      else if (s.head == "out") out = blockText(s.text);
      else if (s.head == "err") err = blockText(s.text);
      else if (s.head.rfind("status ", 0) == 0) status = std::atoi(s.head.c_str() + 7);
    }
    if (status < 0) status = err.empty() ? 0 : 1;
    if (const cvtest_Option *o = c.option("crlf")) {
      for (const std::string &block : o->words) {
        if (block == "out") out = withCrLf(out);
        else if (block == "err") err = withCrLf(err);
        else ADD_FAILURE() << "crlf names no block " << block;
      }
    }
    const JavaRun r = runJava(lines(c.body), env, in);
    const std::string where = GetParam() + ":" + std::to_string(c.line) + ": " + c.name;
    EXPECT_EQ(r.out, out) << where;
    EXPECT_EQ(r.err, err) << where;
    EXPECT_EQ(r.status, status) << where;
  }
}

INSTANTIATE_TEST_SUITE_P(JavaCases, JavaCommandTable,
                         ::testing::ValuesIn(cvtest_CaseFiles({CV_SOURCE_DIR "/host/tests/javacases"})),
                         cvtest_CaseFileName);

// An argument file of real size: 100,000 short arguments (800 KB, more
// than a vector of 65,535 entries holds) and one of 100,000 characters,
// all of which reach main whole.  Under collection stress (a collection
// before each of the strings) 2,000 short ones, still a file past 64 KB.
TEST(JavaCommand, ArgumentFilesAndArgumentsOfRealSize) {
  std::string text = "Echo\n", expected;
  const char *stress = std::getenv("JAVA_GC_STRESS");
  const int count = stress != nullptr && std::atoi(stress) != 0 ? 2000 : 100000;
  for (int i = 0; i < count; ++i) {
    const std::string word = "w" + std::to_string(1000000 + i);
    text += word + (i % 7 == 0 ? "\r\n" : " ");
    expected += "[" + word + "]\r\n";
  }
  const std::string longWord(100000, 'x');
  text += longWord;
  expected = std::to_string(count + 1) + " arguments\r\n" + expected + "[" + longWord + "]\r\n";
  const std::string file = std::string(CV_JAVA_FIXTURES) + "/args/big.txt";
  std::ofstream(file, std::ios::binary) << text;
  const JavaRun r = runJava({"-argfile", "args/big.txt"});
  unlink(file.c_str());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.size(), expected.size());
  EXPECT_TRUE(r.out == expected) << "the output differs";
}

// -v and -verbose: a line on standard error for each class loaded, from
// the class library's archive or a folder of the class path; without
// them nothing.
TEST(JavaCommand, VerboseNamesEachClassLoadedAndWhereFrom) {
  for (const char *option : {"-v", "-verbose"}) {
    const JavaRun r = runJava({option, "-classpath", "classes", "Echo"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "0 arguments\r\n");
    const std::vector<std::string> printed = lines(r.err);
    ASSERT_FALSE(printed.empty()) << option;
    EXPECT_EQ(printed.front(), "[Loaded java/lang/String from C:\\CORVANE\\BASIS40.JAR]") << option;
    EXPECT_EQ(std::count(printed.begin(), printed.end(), "[Loaded Echo from C:\\CP1\\Echo.class]"), 1) << option;
    for (const std::string &line : printed) {
      const size_t from = line.find(" from C:\\");
      EXPECT_TRUE(line.rfind("[Loaded ", 0) == 0 && from != std::string::npos && line.back() == ']' &&
                  line.find(' ', from + 6) == std::string::npos)
          << line;
    }
  }
  EXPECT_EQ(runJava({"-classpath", "classes", "Echo"}).err, "");
}

// An encoding the class library has no converter for: the run ends with
// what the converter raised, not as if memory had run out.
TEST(JavaCommand, ArgumentsInAnEncodingTheLibraryLacksEndTheRunWithItsException) {
  const JavaRun r = runJava({"-Dfile.encoding=NO-SUCH-ENCODING", "Codes", "x"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind("Exception in thread \"main\" java.io.UnsupportedEncodingException: NO-SUCH-ENCODING\r\n", 0), 0u)
      << r.err;
}

// -verbosegc: a line per collection on standard error, what it freed,
// where the heap stands against its maximum (-mx, else 64 MB) and the
// milliseconds it took; without the option nothing.
TEST(JavaCommand, VerboseCollectionsPrintALineEach) {
  const char *const line =
      "<GC: %lu bytes freed, %lu bytes in use, heap %lu of at most %lu bytes, %lu ms>";
  const struct {
    std::vector<std::string> args;
    unsigned long limit;
  } cases[] = {
      {{"-verbosegc", "Collect", "3"}, 64ul << 20},
      {{"-verbosegc", "-mx20m", "Collect", "3"}, 20ul << 20},
  };
  for (const auto &c : cases) {
    const JavaRun r = runJava(c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "collected\r\n");
    int collections = 0;
    unsigned long freed = 0;
    for (const std::string &text : lines(r.err)) {
      // Read by the line's own form, then written again: only a line of
      // exactly that form with plain numbers comes back the same.
      unsigned long n[5] = {};
      char again[200];
      ASSERT_EQ(std::sscanf(text.c_str(), line, &n[0], &n[1], &n[2], &n[3], &n[4]), 5) << text;
      std::snprintf(again, sizeof again, line, n[0], n[1], n[2], n[3], n[4]);
      ASSERT_EQ(text, again);
      freed += n[0];
      EXPECT_LE(n[1], n[2]) << text;
      EXPECT_LE(n[2], c.limit) << text;
      EXPECT_EQ(n[3], c.limit) << text;
      ++collections;
    }
    EXPECT_GE(collections, 3);
    // Each round drops a thousand arrays of at least 48 bytes; a stale
    // operand slot may keep the last round's until the program ends.
    EXPECT_GE(freed, 2ul * 1000 * 48);
  }
  const JavaRun quiet = runJava({"Collect", "3"});
  EXPECT_EQ(quiet.err, "");
}

// Out of heap at a stack 3,000 frames deep, in blocks of 1,000 bytes: the
// error's stack trace is larger than any free piece left, so the error is
// the VM's own, without a trace, and is caught at once; a new error made
// for each trace that failed would collect once for every small piece left.
TEST(JavaCommand, AnErrorWhoseTraceFindsNoMemoryIsThrownAtOnce) {
  const JavaRun r = runJava({"-verbosegc", "-mx16m", "DeepOut", "3000", "1000"}, {"JAVA_GC_STRESS=0"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "start\r\ncaught java.lang.OutOfMemoryError\r\n");
  const std::vector<std::string> collections = lines(r.err);
  EXPECT_GE(collections.size(), 1u);
  EXPECT_LE(collections.size(), 40u) << "a collection for each error that could not hold its trace";
}

// A String of 200,000 characters reaches the natives that take a C string
// whole (a file name, a line of output), in Latin-1 and through a
// converter (Cp1252).
TEST(JavaCommand, LongStringsReachNativesThatTakeCStrings) {
  std::string latin(200000, 'a'), wide;
  for (int i = 0; i < 100000; ++i) wide += "a\xE9";
  const struct {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"LongText", "200000"}, latin},
      {{"-Dfile.encoding=Cp1252", "LongText", "200000", "wide"}, wide},
  };
  for (const auto &c : cases) {
    const JavaRun r = runJava(c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string expected =
        "exists: false\r\nnot opened: java.io.FileNotFoundException\r\nno such property\r\n" + c.line + "\r\n";
    EXPECT_EQ(r.out.size(), expected.size());
    EXPECT_TRUE(r.out == expected) << r.out.substr(0, 200);
  }
}

// Into one pipe, standard output and error keep the order they were
// written in, though standard output goes in large writes.
TEST(JavaCommand, BothStreamsIntoOnePipeKeepTheirOrder) {
  int status = -1;
  const std::string out =
      RunInShell(CV_JAVA_FIXTURES, "corvane java Streams; corvane java Uncaught worker", &status);
  EXPECT_EQ(out,
            "out one\r\nerr one\r\nout two, no line enderr two\r\n"
            "Exception in thread \"worker\" java.lang.NullPointerException\r\n"
            "  at Uncaught.run(Uncaught.java)\r\n  at java.lang.Thread.run(Thread.java)\r\n"
            "main ends normally\r\n");
  EXPECT_EQ(status, 0);
}

// The README's Java session, in the working copy (its examples compiled
// by the build), with the CRs of Java's line ends taken out.
TEST(JavaCommand, TheReadmeSessionRunsAsShown) {
  const std::vector<SessionStep> steps = ReadmeSession("java");
  ASSERT_GE(steps.size(), 5u);
  for (const SessionStep &s : steps) {
    int status;
    std::string out = RunInShell(CV_SOURCE_DIR, s.command, &status);
    std::string plain;
    for (char c : out)
      if (c != '\r') plain += c;
    EXPECT_EQ(plain, s.output) << s.command;
  }
}

// Class-path entries outside drive C: (the working folder): absolute host
// paths and paths climbing out with "..", to folders and to archives, given
// with -classpath or in CLASSPATH, run from another folder.
TEST(JavaCommand, ClassPathEntriesOutsideTheWorkingFolderAreReached) {
  const std::string fixtures = CV_JAVA_FIXTURES;
  const std::string elsewhere = ::testing::TempDir();
  char real[PATH_MAX];
  ASSERT_NE(realpath(elsewhere.c_str(), real), nullptr);
  std::string climb;
  for (const char *c = real; *c != '\0'; ++c)
    if (*c == '/') climb += "../";
  const struct {
    const char *what;
    std::vector<std::string> args;
    std::vector<std::string> env;
  } cases[] = {
      {"an absolute folder", {"-classpath", fixtures + "/classes", "Quiet"}, {}},
      {"an absolute archive", {"-classpath", fixtures + "/jarred.jar", "jarred.FromJar"}, {}},
      {"both, one folder twice", {"-classpath", fixtures + "/jarred.jar;" + fixtures + "/classes;" + fixtures, "Quiet"}, {}},
      {"a folder climbed to", {"-classpath", climb + fixtures.substr(1) + "/classes", "Quiet"}, {}},
      {"CLASSPATH", {"jarred.FromJar"}, {"CLASSPATH=" + fixtures + "/jarred.jar"}},
  };
  for (const auto &c : cases) {
    const JavaRun r = runJava(c.args, c.env, "", elsewhere);
    EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
    EXPECT_EQ(r.err, "") << c.what;
  }
  const JavaRun missing = runJava({"-classpath", fixtures + "/no-such-folder", "Quiet"}, {}, "", elsewhere);
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "Can't find class Quiet\n") << "an entry naming nothing stays as written";
}

// A toolkit program with CORVANE_SCREEN: the screen it left is written as
// PNG when it ends, showing the frame's background and its panel.
TEST(JavaCommand, AToolkitProgramLeavesItsScreenAsPng) {
  const std::string png = ::testing::TempDir() + "swatch_" + std::to_string(getpid()) + ".png";
  unlink(png.c_str());
  const JavaRun r = runJava({"Swatch"}, {"CORVANE_SCREEN=" + png}, "", CV_SOURCE_DIR "/examples/java");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.rfind("frame shown, caption and border ", 0), 0u) << r.out;
  const Picture screen = decodePng(png);
  ASSERT_GT(screen.width, 300u) << "no screen written to " << png;
  ASSERT_GT(screen.height, 240u);
  EXPECT_EQ(screen.at(120, 120), 0xFFFF00u) << "the panel";
  EXPECT_EQ(screen.at(260, 200), 0x008080u) << "the frame's background";
  EXPECT_NE(screen.at(300, 230), 0x008080u) << "outside the frame";
  unlink(png.c_str());
}

// A toolkit program that draws (examples/java/Sketch.java): its canvas's
// paint shows shapes, a memory image at its size and scaled, an offscreen
// image and a GIF file, transparent pixels showing the canvas.
TEST(JavaCommand, AToolkitProgramsCanvasPaintsShapesAndImages) {
  const std::string png = ::testing::TempDir() + "sketch_" + std::to_string(getpid()) + ".png";
  unlink(png.c_str());
  const JavaRun r =
      runJava({"Sketch", "sketch.gif"}, {"CORVANE_SCREEN=" + png}, "", CV_SOURCE_DIR "/examples/java");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.rfind("sketch shown, canvas at ", 0), 0u) << r.out;
  const Picture screen = decodePng(png);
  ASSERT_GT(screen.width, 300u) << "no screen written to " << png;
  // The canvas is found by its red rectangle, whose corner is at (10, 10).
  unsigned x = 0, y = 0;
  for (size_t i = 0; i < screen.pixels.size() && x == 0; ++i)
    if (screen.pixels[i] == 0xFF0000u) {
      x = static_cast<unsigned>(i % screen.width) - 10;
      y = static_cast<unsigned>(i / screen.width) - 10;
    }
  ASSERT_NE(x, 0u) << "no red rectangle";
  struct Expected {
    unsigned x, y;
    uint32_t rgb;
    const char *what;
  } const expected[] = {
      {20, 20, 0xFF0000, "the filled rectangle"},
      {150, 25, 0x00FF00, "the filled oval"},
      {200, 25, 0xFFFFFF, "the canvas's background"},
      {10, 90, 0xFF0000, "the checker's first square"},
      {11, 90, 0x0000FF, "its second"},
      {14, 94, 0xFFFFFF, "its transparent middle"},
      {34, 90, 0x0000FF, "the checker scaled by 4: its second square"},
      {46, 106, 0xFFFFFF, "its transparent middle"},
      {86, 106, 0x00FF00, "the middle on a green background"},
      {122, 102, 0xFF00FF, "the offscreen image's disc"},
      {150, 90, 0xFFFF00, "the GIF's first pixel"},
      {158, 98, 0xFFFFFF, "its transparent middle"},
  };
  for (const Expected &e : expected)
    EXPECT_EQ(screen.at(x + e.x, y + e.y), e.rgb) << e.what << " at " << e.x << "," << e.y;
  unlink(png.c_str());
}


// Where a component of examples/java/Buttons.java is on the screen, from
// the lines it prints ("java.awt.Button at X,Y WxH"), the n-th of a class.
struct Place {
  unsigned x = 0, y = 0, width = 0, height = 0;
};
Place placeOf(const std::string &out, const std::string &className, int nth = 0) {
  for (const std::string &l : lines(out)) {
    const std::string head = className + " at ";
    Place p;
    if (l.rfind(head, 0) != 0 ||
        std::sscanf(l.c_str() + head.size(), "%u,%u %ux%u", &p.x, &p.y, &p.width, &p.height) != 4 || nth-- > 0)
      continue;
    return p;
  }
  return {};
}

// The pixels of a rectangle that are not `background`.
unsigned inkIn(const Picture &p, const Place &r, uint32_t background) {
  unsigned ink = 0;
  for (unsigned y = r.y; y < r.y + r.height; ++y)
    for (unsigned x = r.x; x < r.x + r.width; ++x) ink += p.at(x, y) != background;
  return ink;
}

// A BorderLayout of a label, three buttons and a checkbox, at 24 and 8
// bits: each component where the layout put it with the frame's rust red
// in the gaps (at 8 bits the screen palette's nearest entry, olive), the
// buttons' black frame, white and grey edges and black label, the label's
// black text on its white box, the checkbox's black square, white inside.
TEST(JavaCommand, ABorderLayoutOfButtonsShowsAtEachDepthAsWindowsDrewIt) {
  const struct {
    const char *display;
    uint32_t frameColour;
  } depths[] = {{"640x480x24", 0xC86432}, {"640x480x8", 0x808000}};
  for (const auto &d : depths) {
    SCOPED_TRACE(d.display);
    const std::string png = ::testing::TempDir() + "buttons_" + std::to_string(getpid()) + ".png";
    unlink(png.c_str());
    const JavaRun r = runJava({"Buttons"}, {"CORVANE_SCREEN=" + png, std::string("CORVANE_DISPLAY=") + d.display}, "",
                              CV_SOURCE_DIR "/examples/java");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    const Picture screen = decodePng(png);
    ASSERT_EQ(screen.width, 640u) << "no screen written to " << png;
    ASSERT_EQ(screen.height, 480u);
    // The frame at (40, 40), 300 x 160, its client area inside.
    const Place label = placeOf(r.out, "java.awt.Label"), one = placeOf(r.out, "java.awt.Button", 0),
                two = placeOf(r.out, "java.awt.Button", 1), three = placeOf(r.out, "java.awt.Button", 2),
                box = placeOf(r.out, "java.awt.Checkbox");
    ASSERT_GT(label.width, 0u) << r.out;
    EXPECT_EQ(label.x, one.x) << "North and West start at the left inset";
    EXPECT_EQ(label.width, 300u - 2 * (label.x - 40)) << "North spans the client width";
    EXPECT_EQ(one.y, label.y + label.height + 6) << "vgap below North";
    EXPECT_EQ(two.x, one.x + one.width + 6) << "hgap after West";
    EXPECT_EQ(three.x, two.x + two.width + 6) << "hgap before East";
    EXPECT_EQ(three.x + three.width, label.x + label.width) << "East ends at the right inset";
    EXPECT_EQ(box.y, one.y + one.height + 6) << "vgap above South";
    EXPECT_EQ(box.y + box.height, 200u - (label.x - 40)) << "South ends at the bottom inset";
    const unsigned middle = two.y + two.height / 2;
    const struct {
      unsigned x, y;
      uint32_t rgb;
      const char *what;
    } expected[] = {
        {two.x - 3, middle, d.frameColour, "the gap between two buttons"},
        {two.x, middle, 0x000000, "a button's frame, left"},
        {two.x + two.width - 1, middle, 0x000000, "its frame, right"},
        {two.x + two.width / 2, two.y, 0x000000, "its frame, top"},
        {two.x, two.y, d.frameColour, "its corner, left to the background"},
        {two.x + 1, middle, 0xFFFFFF, "its highlight, left"},
        {two.x + two.width / 2, two.y + 1, 0xFFFFFF, "its highlight, top"},
        {two.x + two.width - 2, middle, 0x808080, "its shadow, right"},
        {two.x + two.width / 2, two.y + two.height - 2, 0x808080, "its shadow, bottom"},
        {two.x + 4, middle, d.frameColour, "its face"},
        {label.x + 2, label.y + label.height / 2, 0xFFFFFF, "the label's box"},
        {box.x + 1, box.y + box.height / 2, 0x000000, "the check box's square, left"},
        {box.x + 13, box.y + box.height / 2, 0x000000, "its right"},
        {box.x + 7, box.y + box.height / 2, 0xFFFFFF, "inside it, not checked"},
        {box.x + 16, box.y + box.height / 2, d.frameColour, "the gap before its label"},
    };
    for (const auto &e : expected) EXPECT_EQ(screen.at(e.x, e.y), e.rgb) << e.what << " at " << e.x << "," << e.y;
    const Place inside = {two.x + 2, two.y + 2, two.width - 4, two.height - 4};
    EXPECT_GT(inkIn(screen, inside, d.frameColour), 20u) << "the label Two";
    EXPECT_GT(inkIn(screen, {label.x + 1, label.y + 1, label.width - 2, label.height - 2}, 0xFFFFFF), 20u)
        << "the label's text";
    EXPECT_GT(inkIn(screen, {box.x + 18, box.y, box.width - 18, box.height}, d.frameColour), 10u)
        << "the checkbox's label";
    unlink(png.c_str());
  }
}

// CORVANE_DISPLAY sets the screen's size and depth; a value that is not
// WIDTHxHEIGHTxDEPTH with a size of 1 to 4096 and a depth of 24, 8 or 4
// ends the run with a message, before the program runs.
TEST(JavaCommand, CorvaneDisplaySetsTheScreenAndABadValueIsRefused) {
  const std::string png = ::testing::TempDir() + "display_" + std::to_string(getpid()) + ".png";
  unlink(png.c_str());
  const JavaRun wide = runJava({"Swatch"}, {"CORVANE_SCREEN=" + png, "CORVANE_DISPLAY=800x600x4"}, "",
                               CV_SOURCE_DIR "/examples/java");
  EXPECT_EQ(wide.status, 0) << wide.err;
  const Picture screen = decodePng(png);
  EXPECT_EQ(screen.width, 800u);
  EXPECT_EQ(screen.height, 600u);
  unlink(png.c_str());
  for (const char *bad : {"640x480x7", "640x480", "640x480x", "x480x8", "640x480x8x", "0x480x24", "5000x480x24",
                          "640 x480x24", "-640x480x24", "big"}) {
    const JavaRun r = runJava({"Hello"}, {std::string("CORVANE_DISPLAY=") + bad}, "", CV_SOURCE_DIR "/examples/java");
    EXPECT_EQ(r.status, 1) << bad;
    EXPECT_EQ(r.out, "") << bad << ": the program did not run";
    EXPECT_EQ(r.err, std::string("corvane java: CORVANE_DISPLAY=") + bad +
                         ": write WIDTHxHEIGHTxDEPTH (as 640x480x24), each size 1 to 4096, the depth 24, 8 or 4\n");
  }
}

// A screen file that cannot be written ends the run with status 1 and
// says why, whether main would return or call System.exit: one whose
// folder does not exist is refused before the program runs.
TEST(JavaCommand, AScreenFileThatCannotBeWrittenEndsWithStatus1) {
  const std::string png = ::testing::TempDir() + "no-such-folder_" + std::to_string(getpid()) + "/screen.png";
  // A file whose folder does not exist is refused before the program runs.
  const JavaRun r = runJava({"Swatch"}, {"CORVANE_SCREEN=" + png}, "", CV_SOURCE_DIR "/examples/java");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "") << "the program did not run";
  EXPECT_EQ(r.err, "corvane java: CORVANE_SCREEN: cannot write the screen to " + png + ": its folder does not exist\n");
  const JavaRun exits = runJava({"Exit", "3"}, {"CORVANE_SCREEN=" + png});
  EXPECT_EQ(exits.status, 1) << exits.err;
  EXPECT_NE(exits.err.find("cannot write the screen"), std::string::npos) << exits.err;
}


// A script file of the test's own in the temporary folder.
std::string scriptFile(const std::string &name, const std::string &text) {
  const std::string path = ::testing::TempDir() + name + "_" + std::to_string(getpid()) + ".txt";
  std::ofstream(path) << text;
  return path;
}

// CORVANE_INPUT plays a script on host/tests/java/Inputs.java once the
// program's main is done: one action for the button's click, the list
// row double-clicked, the text typed into the field whose key handler
// swallows 'x' (Enter ends it), and the first command of the menu bar.
TEST(JavaCommand, AnInputScriptClicksDoubleClicksTypesAndPicksFromTheMenu) {
  // The frame at (20, 20) with its menu bar: the button at (34, 70) 80 x
  // 30, the list at (34, 110) 120 x 80, the field at (174, 70) 150 x 26.
  const std::string script = scriptFile("inputs",
                                        "# the user\n"
                                        "0 click 74 85\n"
                                        "100 dblclick 60 131\n"
                                        "\n"
                                        "300 click 249 83\n"
                                        "400 type axbx\n"
                                        "500 key ENTER\n"
                                        "2000 menu 1\n");
  const JavaRun r = runJava({"-classpath", "classes", "Inputs"}, {"CORVANE_INPUT=" + script});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(withCrLf("java.awt.Button 34 70 80 30\n"
                     "java.awt.List 34 110 120 80\n"
                     "Field 174 70 150 26\n"
                     "action java.awt.Button Press\n"
                     "list action beta\n"
                     "field action ab\n"
                     "action java.awt.MenuItem Open\n"),
            r.out);
  unlink(script.c_str());
}

// A script is read before the program runs: a bad line, a verb of the
// plug-in host's own and a file that cannot be read end the run with the
// message and status 1; an event that cannot be played (a command the
// menu bar lacks) ends it with status 1 after the program ran.
TEST(JavaCommand, ABadInputScriptIsRefusedWithItsLineNumber) {
  const struct {
    const char *name, *text, *error;
  } cases[] = {
      {"frob", "0 click 74 85\n10 move 1 2\n20 frob 3\n", ":3: unknown verb frob\n"},
      {"box", "# answers\n0 box OK\n", ":2: box is not a verb of this command\n"},
  };
  for (const auto &c : cases) {
    const std::string script = scriptFile(c.name, c.text);
    const JavaRun r = runJava({"-classpath", "classes", "Inputs"}, {"CORVANE_INPUT=" + script});
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(r.out, "") << c.name << ": nothing ran";
    EXPECT_EQ(r.err, "corvane java: CORVANE_INPUT: " + script + c.error);
    unlink(script.c_str());
  }
  const std::string missing = ::testing::TempDir() + "no-such-script.txt";
  const JavaRun unread = runJava({"-classpath", "classes", "Inputs"}, {"CORVANE_INPUT=" + missing});
  EXPECT_EQ(unread.status, 1);
  EXPECT_EQ(unread.err, "corvane java: CORVANE_INPUT: cannot read " + missing + ": No such file or directory\n");
  const std::string script = scriptFile("menu", "0 menu 9\n");
  const JavaRun unplayed = runJava({"-classpath", "classes", "Inputs"}, {"CORVANE_INPUT=" + script});
  EXPECT_EQ(unplayed.status, 1);
  EXPECT_NE(unplayed.out.find("Field 174 70"), std::string::npos) << "the program ran";
  EXPECT_EQ(unplayed.err, "corvane java: CORVANE_INPUT: " + script + ": line 1: the menu has no command 9\n");
  unlink(script.c_str());
}

}  // namespace
