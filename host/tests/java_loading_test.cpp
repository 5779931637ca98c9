// Class files a user may meet on the class path (tests/badclasses.py):
// bad bytecode, a class of another name, bad modified UTF-8, repeated
// members, another version, a member whose CRC-32 does not match.  Each
// ends the run with status 1 and its Java error and message, in the
// default verify mode and with -verify, and none with a signal.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "corvanerun.h"

namespace {

struct BadClass {
  std::string name, archive, error, message;
};

std::vector<BadClass> badClasses() {
  std::vector<BadClass> cases;
  std::ifstream in(CV_BAD_CLASSES "/CASES.txt");
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    std::istringstream row(line);
    for (std::string field; std::getline(row, field, '\t');) fields.push_back(field);
    fields.resize(4);
    cases.push_back({fields[0], fields[1], fields[2], fields[3]});
  }
  return cases;
}

CorvaneRun runIn(const std::string &folder, const std::vector<std::string> &args) {
  std::vector<std::string> words = {"java"};
  words.insert(words.end(), args.begin(), args.end());
  return RunCorvaneIn(folder, words, CorvaneEnvironment({"CLASSPATH"}));
}

TEST(JavaLoading, EveryBadClassFileEndsInItsErrorNeverASignal) {
  const std::vector<BadClass> cases = badClasses();
  ASSERT_GE(cases.size(), 17u);
  for (const BadClass &c : cases) {
    const std::string folder = std::string(CV_BAD_CLASSES) + "/" + c.name;
    const std::string classPath = c.archive.empty() ? "." : c.archive;
    const std::string thrown = "Exception in thread \"main\" " + c.error + (c.message.empty() ? "" : ": " + c.message);
    for (const std::vector<std::string> &options : {std::vector<std::string>{}, std::vector<std::string>{"-verify"}}) {
      std::vector<std::string> args = options;
      args.insert(args.end(), {"-classpath", classPath, "Bad"});
      const CorvaneRun r = runIn(folder, args);
      const std::string where = c.name + (options.empty() ? "" : " -verify");
      EXPECT_EQ(r.status, 1) << where << ": " << r.err;
      EXPECT_NE(r.err.find(thrown + "\r\n"), std::string::npos) << where << ": " << r.err;
      if (c.error == "java.lang.VerifyError") {
        EXPECT_EQ(r.err.rfind("# Verifier error Bad.main([Ljava/lang/String;)V: ", 0), 0u) << where << ": " << r.err;
      }
      EXPECT_EQ(r.out, "") << where;
    }
  }
}

// Class.forName meets the same refusals: the error and its message, not a
// class of another name.
TEST(JavaLoading, ForNameThrowsWhatStoppedTheClass) {
  const std::string fixtures = CV_JAVA_FIXTURES;
  const struct {
    const char *badCase;
    std::string line;
  } cases[] = {
      {"other-class-inside", "java.lang.ClassFormatError: Wrong class name inside class file (C:\\CP2\\Bad.class)"},
      {"version-46", "java.lang.ClassFormatError: Bad major version number (C:\\CP2\\Bad.class)"},
      {"int-as-reference", "java.lang.VerifyError: Bad"},
  };
  for (const auto &c : cases) {
    const std::string bad = std::string(CV_BAD_CLASSES) + "/" + c.badCase;
    const CorvaneRun r = runIn(fixtures, {"-classpath", "classes;" + bad, "ForName", "Bad", "Quiet"});
    EXPECT_EQ(r.out, c.line + "\r\nQuiet\r\n") << c.badCase;
    EXPECT_EQ(r.status, 0) << c.badCase << ": " << r.err;
  }
}

// A copy found first that cannot be used gives way to a good one later on
// the class path; a good class file loads in every mode.
TEST(JavaLoading, ALaterGoodCopyIsUsedAndGoodClassesLoadInEveryMode) {
  const std::string bad = std::string(CV_BAD_CLASSES) + "/version-46";
  const std::string fixtures = CV_JAVA_FIXTURES;
  const CorvaneRun later = runIn(fixtures, {"-classpath", bad + ";classes", "ForName", "Quiet"});
  EXPECT_EQ(later.out, "Quiet\r\n");
  for (const char *mode : {"-verify", "-verifyremote", "-noverify"}) {
    const CorvaneRun r = runIn(fixtures, {mode, "Quiet"});
    EXPECT_EQ(r.status, 0) << mode << ": " << r.err;
    EXPECT_EQ(r.err, "") << mode;
  }
}

// The default mode trusts an archive of the class library's name; -verify
// sees its classes too.
TEST(JavaLoading, TheDefaultModeTrustsOnlyTheClassLibrarysArchive) {
  const std::string folder = std::string(CV_BAD_CLASSES) + "/library-named";
  const CorvaneRun trusted = runIn(folder, {"-classpath", "basis40.jar", "Bad"});
  EXPECT_EQ(trusted.status, 0) << trusted.err;
  EXPECT_EQ(trusted.err, "");
  const CorvaneRun verified = runIn(folder, {"-verify", "-classpath", "basis40.jar", "Bad"});
  EXPECT_EQ(verified.status, 1);
  EXPECT_EQ(verified.err,
            "# Verifier error Bad.never()V: Expecting to find object on stack\n"
            "Exception in thread \"main\" java.lang.VerifyError: Bad\r\n");
}

}  // namespace
