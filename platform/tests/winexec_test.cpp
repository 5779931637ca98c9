// WinExec over the project's own programs, recorded: the argument vector a
// command line gives, and the refusals of what is not ours.
#include "dosroot_fixture.h"

#include "win16/winexec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One start as the recorder saw it. The texts are copied into strings because the tests look at
// them after WinExec has returned, when the pointers given to record may no longer hold.
struct Started {
  std::string line;
  std::vector<std::string> argv;
  UINT show;
};

// Appends each call to the vector behind closure and answers 40, which the tests then expect back
// from WinExec unchanged. The loop has no count, so argv must end in a null pointer.
UINT record(const char *line, const char *const *argv, UINT show, void *closure) {
  Started s{line, {}, show};
  for (; *argv != nullptr; ++argv) s.argv.emplace_back(*argv);
  static_cast<std::vector<Started> *>(closure)->push_back(s);
  return 40;
}

// Without a slash rfind gives npos, npos + 1 wraps to 0, and the whole path comes back.
std::string baseOf(const std::string &path) { return path.substr(path.rfind('/') + 1); }

class WinExecTest : public DosRootTest {
 protected:
  void SetUp() override {
    DosRootTest::SetUp();
    // The recorder keeps the address of this fixture's vector, so it may stay installed only as
    // long as the fixture lives; TearDown takes it out.
    w16_SetWinExecRecorder(record, &started);
  }
  void TearDown() override {
    w16_SetWinExecRecorder(nullptr, nullptr);
    DosRootTest::TearDown();
  }
  std::vector<Started> started;
};

// Programs differ in what precedes the caller's words: corvane gets "shell" and "--", boothook
// gets nothing. Quotes, pipes and $( ) have no meaning here, so "x y" in quotes becomes two
// arguments, each keeping its quote.
TEST_F(WinExecTest, OurProgramsGetTheLineSplitAtBlanksAndNothingElse) {
  struct Case {
    const char *line;
    const char *program;
    std::vector<std::string> rest;
  };
  const Case cases[] = {
      {"corvane.exe -x one two", "corvane", {"shell", "--", "-x", "one", "two"}},
      {"C:\\CORVANE\\CORVANE.EXE ", "corvane", {"shell", "--"}},
      {"c:/corvane/Corvane\t-a\t\tb", "corvane", {"shell", "--", "-a", "b"}},
      {"  boothook -news", "boothook", {"-news"}},
      {"BOOTHOOK.EXE a;b |c $(id) `id` \"x y\" 'z' > out & \\", "boothook",
       {"a;b", "|c", "$(id)", "`id`", "\"x", "y\"", "'z'", ">", "out", "&", "\\"}},
  };
  for (const Case &c : cases) {
    // Emptied for each case so that the size check below counts this start alone.
    started.clear();
    EXPECT_EQ(WinExec(c.line, 7), 40u) << c.line;
    // An ASSERT, since the lines below index started[0].
    ASSERT_EQ(started.size(), 1u) << c.line;
    EXPECT_EQ(started[0].line, c.line);
    EXPECT_EQ(started[0].show, 7u);
    ASSERT_FALSE(started[0].argv.empty());
    EXPECT_EQ(started[0].argv[0][0], '/') << "a host path";
    EXPECT_EQ(baseOf(started[0].argv[0]), c.program);
    EXPECT_EQ(std::vector<std::string>(started[0].argv.begin() + 1, started[0].argv.end()), c.rest)
        << c.line;
  }
}

// The cases tell three refusals apart: a file that exists but is not ours is an invalid exe
// (TOOLS\EDIT.EXE), a missing file in an existing folder is file not found, and a missing folder
// is path not found.
TEST_F(WinExecTest, WhatIsNotOursIsRefusedWithoutStarting) {
  hostFolder("TOOLS");
  hostFile("TOOLS/EDIT.EXE", "MZ");
  hostFile("CORVANE.COM", "MZ");
  struct Case {
    const char *line;
    UINT result;
  };
  const Case cases[] = {
      {"", W16_EXEC_FILE_NOT_FOUND},
      {" \t ", W16_EXEC_FILE_NOT_FOUND},
      {"notepad.exe", W16_EXEC_FILE_NOT_FOUND},
      {"C:\\TOOLS\\EDIT.EXE -x", W16_EXEC_INVALID_EXE},
      {"C:\\TOOLS\\CORVANE.EXE", W16_EXEC_FILE_NOT_FOUND},  // ours only in the program's folder
      {"C:\\WINDOWS\\NOTEPAD.EXE", W16_EXEC_PATH_NOT_FOUND},
      {"C:\\CORVANE.COM", W16_EXEC_INVALID_EXE},
      {"CORVANE.BAT", W16_EXEC_FILE_NOT_FOUND},
      {"sh -c corvane", W16_EXEC_FILE_NOT_FOUND},
      {"C:\\CORVANE\\..\\CORVANE\\CORVANE.EXE", W16_EXEC_PATH_NOT_FOUND},
  };
  for (const Case &c : cases) EXPECT_EQ(WinExec(c.line, 1), c.result) << c.line;
  EXPECT_EQ(WinExec(nullptr, 1), W16_EXEC_FILE_NOT_FOUND);
  // Nothing clears the vector in this test, so one check at the end covers all the cases.
  EXPECT_TRUE(started.empty());
}

TEST_F(WinExecTest, TheProgramsFolderAndNameFollowTheModuleRegistry) {
  char name[64];
  ASSERT_TRUE(w16_SetProgramName("boothook"));
  GetModuleFileName(0, name, sizeof name);
  EXPECT_STREQ(name, "C:\\CORVANE\\BOOTHOOK.EXE");
  // Refused are an empty name, one longer than eight characters, one with a dot and one with a
  // blank. The name set before must survive, as the next check shows.
  for (const char *bad : {"", "toolongname", "a.b", "a b"}) EXPECT_FALSE(w16_SetProgramName(bad)) << bad;
  GetModuleFileName(0, name, sizeof name);
  EXPECT_STREQ(name, "C:\\CORVANE\\BOOTHOOK.EXE");
  ASSERT_TRUE(w16_SetProgramName(nullptr));
  GetModuleFileName(0, name, sizeof name);
  EXPECT_STREQ(name, "C:\\CORVANE\\CORVANE.EXE");

  // Moving the folder moves what counts as ours: the new path matches in another letter case, and
  // the old one is no longer found.
  ASSERT_TRUE(w16_SetProgramFolder("C:\\APPS\\CV"));
  EXPECT_EQ(WinExec("C:\\apps\\cv\\corvane.exe -x", 1), 40u);
  EXPECT_EQ(WinExec("C:\\CORVANE\\corvane.exe -x", 1), W16_EXEC_PATH_NOT_FOUND);
  EXPECT_EQ(started.size(), 1u);
  // The folder is set outside the fixture, so it is put back here for the tests that follow.
  w16_SetProgramFolder(nullptr);
}

}  // namespace
