// The host program's command lines: tables (host/tests/cmdlines/*.txt) of
// help forms and bad command lines for `corvane` and each command, with what
// each prints and answers.
//
// A case's body holds the arguments after "corvane", one a line; "@ files
// NAME..." makes empty files in the run's folder (a NAME ending in '/' a
// folder), "@ env NAME=VALUE" sets a variable for the run, "@ out-as NAME"
// takes the out block of the earlier case NAME.  "--- out" is
// the whole of stdout, "--- err" the first line of stderr (without either,
// the stream must stay empty), "--- status N" the status (default 0).  Each
// case runs in a fresh folder, without the test's own CLASSPATH.
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "commandfolder.h"
#include "corvanerun.h"
#include "cvtest/casefile.h"

namespace {

std::string firstLine(const std::string &text) { return text.substr(0, text.find('\n') + 1); }

class CommandLineTable : public CommandFolder, public ::testing::WithParamInterface<std::string> {
 protected:
  void MakeFiles(const std::vector<std::string> &names) {
    for (const std::string &name : names) {
      if (name.back() == '/') ASSERT_EQ(mkdir(HostPath(name).c_str(), 0755), 0) << name;
      else WriteFile(name, "");
    }
  }
};

TEST_P(CommandLineTable, PrintsAndAnswersAsListed) {
  const std::vector<cvtest_Case> cases = cvtest_ReadCases(GetParam()).cases;
  ASSERT_FALSE(cases.empty());
  std::map<std::string, std::string> outs;  // the out blocks by case name
  for (const cvtest_Case &c : cases) {
    const std::string where = GetParam() + ":" + std::to_string(c.line) + ": " + c.name;
    std::string folder = HostPath("case" + std::to_string(c.line));
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    std::vector<std::string> env;
    const cvtest_Section *out = c.section("out");
    std::string expectedOut = out != nullptr ? out->text : "";
    for (const cvtest_Option &o : c.options) {
      if (o.key == "env") env.insert(env.end(), o.words.begin(), o.words.end());
      else if (o.key == "files") {
        std::vector<std::string> names;
        for (const std::string &w : o.words) names.push_back("case" + std::to_string(c.line) + "/" + w);
        MakeFiles(names);
      } else if (o.key == "out-as") {
        const auto found = outs.find(o.line.substr(o.key.size() + 1));
        ASSERT_NE(found, outs.end()) << where << ": no earlier case for " << o.line;
        expectedOut = found->second;
      } else {
        ADD_FAILURE() << where << ": no option " << o.key;
      }
    }
    outs[c.name] = expectedOut;
    const cvtest_Section *err = c.section("err");
    const cvtest_Section *status = c.section("status");
    const CorvaneRun r = RunCorvaneIn(folder, CorvaneLines(c.body), CorvaneEnvironment({"CLASSPATH"}, env));
    EXPECT_EQ(r.out, expectedOut) << where;
    EXPECT_EQ(firstLine(r.err), err != nullptr ? err->text : "") << where;
    EXPECT_EQ(r.status, status != nullptr ? std::atoi(status->head.c_str() + 7) : 0) << where;
  }
}

INSTANTIATE_TEST_SUITE_P(CommandLines, CommandLineTable,
                         ::testing::ValuesIn(cvtest_CaseFiles({CV_SOURCE_DIR "/host/tests/cmdlines"})),
                         cvtest_CaseFileName);

// The README's table of commands has a row for each command the program's
// usage lists, with its usage line as the program prints it.
TEST(CommandLines, TheReadmeListsEveryCommand) {
  const CorvaneRun r = RunCorvaneIn(".", {"--help"}, CorvaneEnvironment({}));
  ASSERT_EQ(r.status, 0);
  const std::string readme = CorvaneReadAll(CV_SOURCE_DIR "/README.md");
  int commands = 0;
  for (const std::string &line : CorvaneLines(r.out)) {
    if (line.rfind("  corvane ", 0) != 0) continue;
    ++commands;
    EXPECT_NE(readme.find("| `" + line.substr(2) + "` |"), std::string::npos) << line;
  }
  EXPECT_GE(commands, 6);
}

}  // namespace
