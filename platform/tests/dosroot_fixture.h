// dosroot_fixture.h: a fresh host folder as drive C: for each test, and
// the host's own view of the files in it.
#ifndef PLATFORM_TESTS_DOSROOT_FIXTURE_H
#define PLATFORM_TESTS_DOSROOT_FIXTURE_H

#include "win16/dosfile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

class DosRootTest : public ::testing::Test {
 protected:
  std::string root;

  void SetUp() override {
    char tmpl[] = "/tmp/dosroot-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    ASSERT_TRUE(w16dos_SetRoot(root.c_str()));
  }
  void TearDown() override {
    for (INT16 h = 5; h <= 254; ++h) dos_close(h);  // what the test left open goes with its drive
    w16dos_SetRoot(nullptr);
    std::string command = "chmod -R u+w " + root + " && rm -rf " + root;
    ASSERT_EQ(std::system(command.c_str()), 0);
  }

  void hostFile(const std::string &name, const std::string &bytes) {
    std::ofstream(root + "/" + name, std::ios::binary) << bytes;
  }
  void hostFolder(const std::string &name) { ASSERT_EQ(mkdir((root + "/" + name).c_str(), 0755), 0); }
  std::string hostBytes(const std::string &name) {
    std::ifstream in(root + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool hostExists(const std::string &name) { return access((root + "/" + name).c_str(), F_OK) == 0; }
};

#endif
