// The icon writer the tree's icon makers share (platform/gen/icofile.py):
// each maker, run afresh, makes the files committed beside it byte for
// byte, and a row whose last pixels end inside a byte keeps them.
#include "cvtest/command.h"
#include "cvtest/folder.h"
#include "cvtest/needs.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string source(const std::string &path) { return std::string(CV_SOURCE_DIR) + "/" + path; }
bool havePython() { return std::system("python3 --version >/dev/null 2>&1") == 0; }

TEST(IconFiles, EachMakerMakesTheFilesCommittedBesideIt) {
  CVTEST_NEEDS(havePython(), "python3");
  struct Maker {
    const char *folder;
    const char *script;
    std::vector<const char *> files;
  } makers[] = {
      {"platform/tests/data", "mkicons.py", {"app.ico", "mono.ico", "hand.cur"}},
      {"plugins/default", "mkicon.py", {"stubplay.ico"}},
      {"launcher/icons", "mkicons.py", {"launcher.ico", "compose.ico"}},
  };
  for (const Maker &m : makers) {
    std::string dir = ::testing::TempDir() + "icofile_" + std::to_string(getpid()) + "_" +
                      std::to_string(&m - makers);
    ASSERT_EQ(std::system(("rm -rf " + dir + " && mkdir -p " + dir).c_str()), 0);
    cvtest_CommandOutcome r = cvtest_RunCommand("cd " + dir + " && python3 " +
                                                source(std::string(m.folder) + "/" + m.script));
    ASSERT_EQ(r.status, 0) << m.folder << ": " << r.output;
    for (const char *file : m.files) {
      std::string committed = cvtest_ReadFile(source(std::string(m.folder) + "/" + file));
      ASSERT_FALSE(committed.empty()) << m.folder << "/" << file;
      EXPECT_TRUE(cvtest_ReadFile(dir + "/" + file) == committed) << m.folder << "/" << file;
    }
    std::system(("rm -rf " + dir).c_str());
  }
}

TEST(IconFiles, ARowEndingInsideAByteKeepsItsLastPixels) {
  CVTEST_NEEDS(havePython(), "python3");
  // Five pixels of 1 bit and three of 4 bits: the last byte half or more
  // filled, the row padded to four bytes.
  cvtest_CommandOutcome r = cvtest_RunCommand(
      "python3 -c \"import sys; sys.path.insert(0, '" + source("platform/gen") +
      "'); from icofile import pack_rows; "
      "print(pack_rows([[1, 1, 1, 1, 1]], 5, 1).hex(), pack_rows([[1, 2, 3]], 3, 4).hex())\"");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, "f8000000 12300000\n");
}

}  // namespace
