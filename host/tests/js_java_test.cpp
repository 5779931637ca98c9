// Scripts reaching Java through `corvane js --java`, as tables of cases
// (host/tests/jsjavacases): each case's body is one script, run with the
// classes of host/tests/java on the class path and followed by a script
// that prints "later" (which runs only when the case's script succeeded).
// Its "out" and "err" sections are what the program writes; the status is
// a "status N" section's, else 1 when "err" is not empty.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "corvanerun.h"
#include "cvtest/casefile.h"
#include "readmesession.h"

namespace {

class JavaScriptTable : public ::testing::TestWithParam<std::string> {};

TEST_P(JavaScriptTable, RunsAsExpected) {
  const std::vector<cvtest_Case> cases = cvtest_ReadCases(GetParam()).cases;
  ASSERT_FALSE(cases.empty());
  for (const cvtest_Case &c : cases) {
    std::string out, err;
    int status = -1;
    for (const cvtest_Section &s : c.sections) {
      if (s.head == "out") out = s.text;
      else if (s.head == "err") err = s.text;
      else if (s.head.rfind("status ", 0) == 0) status = std::atoi(s.head.c_str() + 7);
      else ADD_FAILURE() << "no section " << s.head;
    }
    if (status < 0) status = err.empty() ? 0 : 1;
    const CorvaneRun r = RunCorvaneIn(CV_JAVA_FIXTURES,
                                      {"js", "--java", "-classpath", "classes", "-e", c.body, "-e", "print('later')"},
                                      CorvaneEnvironment({"CLASSPATH"}));
    const std::string where = GetParam() + ":" + std::to_string(c.line) + ": " + c.name;
    EXPECT_EQ(r.out, out) << where;
    EXPECT_EQ(r.err, err) << where;
    EXPECT_EQ(r.status, status) << where;
  }
}

INSTANTIATE_TEST_SUITE_P(JavaScripts, JavaScriptTable,
                         ::testing::ValuesIn(cvtest_CaseFiles({CV_SOURCE_DIR "/host/tests/jsjavacases"})),
                         cvtest_CaseFileName);

// The README's session of scripts reaching Java, in the working copy.
TEST(JavaScripts, TheReadmeSessionRunsAsShown) {
  const std::vector<SessionStep> steps = ReadmeSession("jsjava");
  ASSERT_GE(steps.size(), 2u);
  for (const SessionStep &s : steps) {
    int status;
    EXPECT_EQ(RunInShell(CV_SOURCE_DIR, s.command, &status), s.output) << s.command;
  }
}

}  // namespace
