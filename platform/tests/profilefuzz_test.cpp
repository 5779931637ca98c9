#include "profilefuzz.h"

#include "win16/dosfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

TEST(ProfileFuzzCorpus, EveryInputRunsCleanly) {
  char root[] = "/tmp/profilefuzz-XXXXXX";
  ASSERT_NE(mkdtemp(root), nullptr);
  ASSERT_TRUE(w16dos_SetRoot(root));
  std::vector<std::string> files;
  for (const auto &entry : std::filesystem::directory_iterator(CV_SOURCE_DIR "/platform/fuzz/profile-corpus"))
    files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  ASSERT_GE(files.size(), 7u);
  int writes = 0;
  for (const std::string &path : files) {
    std::ifstream in(path, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SCOPED_TRACE(path);
    writes += profile_FuzzOne(reinterpret_cast<const uint8_t *>(data.data()), data.size());
  }
  // The seeds written by hand make their writes (the rest may be refused).
  EXPECT_GE(writes, 16);
  w16dos_SetRoot(nullptr);
  std::filesystem::remove_all(root);
}

}  // namespace
