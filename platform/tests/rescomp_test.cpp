// The resource compiler as the build runs it: the table it makes is the
// same every time, dialog templates match a model of the Win16 layout
// packed field by field, and a faulty description stops it with the
// description's line, leaving the output as it was.
#include "cvtest/command.h"
#include "cvtest/needs.h"
#include "plattest_fixture.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// A file that cannot be opened reads as an empty string, so a caller for whom a missing file
// matters must check for emptiness itself. Binary mode keeps line ends and null bytes as they are
// on disk.
std::string slurp(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Replaces whatever the file held. The stream is a temporary and closes at the end of the
// statement, so the text is on disk before a command started on the next line reads it.
void spill(const std::string &path, const std::string &text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string source(const std::string &path) { return std::string(CV_SOURCE_DIR) + "/" + path; }
std::string compiler() { return "python3 " + source("platform/gen/rescomp.py"); }
// True when the shell finds python3 and it exits with 0; the redirection keeps its version line
// out of the test output.
bool havePython() { return std::system("python3 --version >/dev/null 2>&1") == 0; }

// A folder of its own for a test, as tests run in parallel.
std::string scratch() {
  // The name depends on the process id alone: tests that run in one process get the same folder
  // and must use different file names in it. With mkdir -p a second call does no harm.
  std::string dir = ::testing::TempDir() + "rescomp_" + std::to_string(getpid());
  std::system(("mkdir -p " + dir).c_str());
  return dir;
}

// The loop variable is unsigned so that bytes from 0x80 up index the digits correctly: 0xE9 gives
// 14 and 9, hence "e9".
std::string hex(const std::string &bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) out += {digits[c >> 4], digits[c & 15]};
  return out;
}

}  // namespace

TEST(ResourceCompiler, TheBuiltTableIsWhatTheDescriptionMakesEveryTime) {
  CVTEST_NEEDS(havePython(), "python3");
  std::string out = scratch() + "/plattest_res.cpp";
  cvtest_CommandOutcome r = cvtest_RunCommand(
      compiler() + " " + source("platform/tests/data/plattest.res") + " " + out + " w16_Resources");
  ASSERT_EQ(r.status, 0) << r.output;
  std::string built =
      slurp(std::string(CV_BINARY_DIR) + "/platform/tests/data/plattest_plattest_res.cpp");
  // Without this check two missing files would both read as empty and compare equal.
  ASSERT_FALSE(built.empty());
  // Comparing inside EXPECT_TRUE makes a failure print the message alone instead of both tables in
  // full.
  EXPECT_TRUE(built == slurp(out)) << "the built table differs from a fresh compile";
}

TEST(ResourceCompiler, UsageNamesEveryType) {
  CVTEST_NEEDS(havePython(), "python3");
  // Run without arguments, the compiler must fail and print its usage, which the loop searches for
  // each type name.
  cvtest_CommandOutcome r = cvtest_RunCommand(compiler());
  EXPECT_NE(r.status, 0);
  for (const char *type : {"rcdata", "bitmap", "group_icon", "group_cursor", "accelerators",
                           "string", "menu", "dialog", "version"})
    EXPECT_NE(r.output.find(type), std::string::npos) << type << " in " << r.output;
}

TEST(ResourceCompiler, ADescriptionWrittenOnDosCompiles) {
  CVTEST_NEEDS(havePython(), "python3");
  std::string dir = scratch();
  // The text starts with a UTF-8 byte order mark and ends its lines with CR LF; neither may end up
  // in a keyword, a number or the data.
  spill(dir + "/dos.res", "\xEF\xBB\xBFstring 1 \"a\"\r\nrcdata 2 {\r\n  word 1\r\n}\r\n");
  cvtest_CommandOutcome r =
      cvtest_RunCommand(compiler() + " " + dir + "/dos.res " + dir + "/dos.cpp w16_Resources");
  ASSERT_EQ(r.status, 0) << r.output;
  std::string table = slurp(dir + "/dos.cpp");
  // Type 10 is RT_RCDATA: id 2 with the two bytes of one word. It comes first in the table
  // although the description names the string first.
  EXPECT_NE(table.find("{10, nullptr, 2, kData0, 2}"), std::string::npos) << table;
  // Type 6 is RT_STRING. String 1 lies in block 1, which takes 16 length bytes, one for each id it
  // covers, and the single character "a": 17 bytes.
  EXPECT_NE(table.find("{6, nullptr, 1, kData1, 17}"), std::string::npos) << table;
}

TEST(ResourceCompiler, AFaultyDescriptionStopsAtItsLineAndWritesNothing) {
  CVTEST_NEEDS(havePython(), "python3");
  struct Case {
    std::string description;
    std::string message;  // after "desc.res:"
  } cases[] = {
      {"rcdata 1 text \"a\"\nsound 2 file x.wav\n", "2: unknown type sound; the types are rcdata"},
      {"string 1 \"a\"\n# a comment\nstring 12x \"b\"\n", "3: not a number: 12x"},
      {"\n\nbitmap 5 file nothere.bmp\n", "3: cannot read nothere.bmp"},
      {"rcdata 70000 text \"a\"\n", "1: 70000 is out of range (1 to 65535)"},
      {"rcdata 1 { word 1\n  dword 2\n  word 0x10000\n}\n", "3: 0x10000 is out of range"},
      {"menu 1 {\n  item \"a\" 1\n", "1: '{' without its '}'"},
      {"rcdata 1 text \"a\"\n}\n", "2: '}' without its '{'"},
      {"menu 1 {\n  popup \"a\" {\n  }\n}\n", "2: a menu or pop-up needs at least one item"},
      {"menu 1 {\n  item \"a\" 1 shiny\n}\n", "2: unknown menu flag: shiny"},
      {"dialog 1 {\n  style WS_POPUP|WS_SHINY\n}\n", "2: unknown style: WS_SHINY"},
      {"dialog 1 {\n  control \"a\" 1 knob 0 0 0 1 1\n}\n", "2: unknown control class: knob"},
      {"string 1 \"" + std::string(256, 'x') + "\"\n",
       "1: string 1 has 256 characters, more than 255"},
      {"string 4 \"a\"\nstring 4 \"b\"\n", "2: a second string 4"},
      {"rcdata 1 text \"a\"\nrcdata 1 text \"b\"\n", "2: a second resource 1 of this type"},
      {"string 1 \"a\\qb\"\n", "1: unknown escape \\q"},
      {"string 1 \"open\nstring 2 \"b\"\n", "1: text without its closing quote"},
      {"string 1 \"\xce\xa9\"\n", "1: character U+03A9 is not in code page 1252"},
      {"group_icon 1 file desc.res\n", "1: desc.res is not an icon file"},
      {"version 1 {\n  fileversion 1 2 3\n}\n",
       "2: expected fileversion MAJOR MINOR RELEASE BUILD"},
  };
  std::string dir = scratch();
  for (const Case &c : cases) {
    spill(dir + "/desc.res", c.description);
    // The output is filled anew for each case, so that any write to it shows up against this text.
    spill(dir + "/out.cpp", "as it was");
    cvtest_CommandOutcome r = cvtest_RunCommand(compiler() + " " + dir + "/desc.res " + dir +
                                                "/out.cpp w16_Resources " + dir + "/out.d");
    EXPECT_NE(r.status, 0) << c.description;
    // A search, not a comparison, because the path of the folder may stand before the file name.
    EXPECT_NE(r.output.find("desc.res:" + c.message), std::string::npos)
        << c.description << " said: " << r.output;
    EXPECT_EQ(slurp(dir + "/out.cpp"), "as it was") << c.description;
    // access answers 0 for a file that exists, so anything else means that the file named by the
    // last argument was not made. The same folder serves all cases: a file left by one would fail
    // the later ones too.
    EXPECT_NE(access((dir + "/out.d").c_str(), F_OK), 0) << c.description;
    EXPECT_NE(access((dir + "/out.cpp.part").c_str(), F_OK), 0) << c.description;
  }
}

TEST_F(PlattestTest, DialogTemplatesMatchAModelOfTheWin16Layout) {
  CVTEST_NEEDS(havePython(), "python3");
  for (const char *name : {"301", "OPTIONS"}) {
    cvtest_CommandOutcome model =
        cvtest_RunCommand("python3 " + source("platform/tests/data/dlgmodel.py") + " " + name);
    ASSERT_EQ(model.status, 0) << model.output;
    // The model takes the name as text, but dialog 301 is stored under a number and needs an
    // integer name. The first character tells the two cases apart.
    const char *resource = name[0] == '3' ? MAKEINTRESOURCE(301) : name;
    // The model prints a line of hex digits, hence the added newline. Comparing as hex makes the
    // differing byte readable in a failure.
    EXPECT_EQ(hex(bytes(resource, RT_DIALOG)) + "\n", model.output) << name;
  }
}
