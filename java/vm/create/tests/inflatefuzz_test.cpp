// The inflate fuzz target's committed corpus, replayed in the created VM.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "create_fixture.h"
#include "inflatefuzz.h"

namespace {

std::string contentsOf(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int32 runOne(const std::string &input) {
  return inflate_FuzzOne(ct::Env(), reinterpret_cast<const uint8_t *>(input.data()), input.size());
}

TEST(InflateFuzzCorpus, EveryInputRunsCleanly) {
  ASSERT_EQ(ct::CreationResult(), 0);
  std::vector<std::string> files;
  for (const auto &entry :
       std::filesystem::directory_iterator(CV_SOURCE_DIR "/java/vm/create/fuzz/corpus"))
    files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  ASSERT_GE(files.size(), 10u);
  int32 good = 0, malformed = 0;
  for (const std::string &path : files) {
    SCOPED_TRACE(path);
    (runOne(contentsOf(path)) >= 0 ? good : malformed) += 1;
  }
  // The seeds hold whole streams and damaged ones.
  EXPECT_GE(good, 5);
  EXPECT_GE(malformed, 3);
  // After every input a good stream still inflates whole.
  EXPECT_EQ(runOne(contentsOf(CV_SOURCE_DIR "/java/vm/create/fuzz/corpus/prose-level9")), 20000);
}

}  // namespace
