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

#include <climits>
#include <cstdlib>
#include <cstdio>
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

// An argument file of real size: 70 KB of short arguments and one of
// 100,000 characters, all of which reach main whole.  Under collection
// stress (a collection before each of the strings) 2,000 short ones,
// still a file past 64 KB.
TEST(JavaCommand, ArgumentFilesAndArgumentsOfRealSize) {
  std::string text = "Echo\n", expected;
  const char *stress = std::getenv("JAVA_GC_STRESS");
  const int count = stress != nullptr && std::atoi(stress) != 0 ? 2000 : 10000;
  for (int i = 0; i < count; ++i) {
    const std::string word = "w" + std::to_string(100000 + i);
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

}  // namespace
