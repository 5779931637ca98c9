/*
 * commandfolder.h: fixture of the tests that run the host program's
 * commands as a user would, in a shell.
 *
 * CommandFolder gives each test a fresh folder (the commands' working
 * folder, and drive C: of the files they name), with helpers to write and
 * read files in it; the folder goes, read-only files and all, when the
 * test ends.
 */
#ifndef HOST_TESTS_COMMANDFOLDER_H
#define HOST_TESTS_COMMANDFOLDER_H

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

class CommandFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/command-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    root = folder;
  }

  void TearDown() override {
    std::string command = "chmod -R u+w " + root + " && rm -rf " + root;
    ASSERT_EQ(std::system(command.c_str()), 0);
  }

  void WriteFile(const std::string &name, const std::string &bytes) {
    std::ofstream(HostPath(name), std::ios::binary) << bytes;
  }

  std::string ReadFile(const std::string &name) {
    std::ifstream in(HostPath(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::string HostPath(const std::string &name) { return root + "/" + name; }

  std::string root;
};

#endif
