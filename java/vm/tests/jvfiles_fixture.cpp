// The built class files the tests read, and the tests' main.
#include <gtest/gtest.h>

#include "jvhooks_fixture.h"
#include "cvtest/main.h"

namespace jvt {

namespace {

std::vector<uint8> builtFile(const std::string &path) {
  std::vector<uint8> bytes = ReadFile(path);
  if (bytes.empty())
    ADD_FAILURE() << path << " was not built: tools/setup installs ecj and jasmin-sable";
  return bytes;
}

}  // namespace

std::vector<uint8> LibraryClass(const std::string &name) {
  return builtFile(std::string(CV_JAVA_LIB_DIR) + "/" + name + ".class");
}

std::vector<uint8> Fixture(const std::string &name) {
  return builtFile(std::string(CV_JAVA_FIXTURE_DIR) + "/" + name + ".class");
}

}  // namespace jvt

// The runtime starts here, above every test's frames.
int main(int argc, char **argv) {
  jvt::StartVM();
  testing::InitGoogleTest(&argc, argv);
  if (cvtest_EachCaseAlone()) return cvtest_RunEachCaseAlone(argv[0]);
  return RUN_ALL_TESTS();
}
