// The committed corpus of the dialog fuzz target, replayed: every input
// runs and leaves nothing behind.
#include "dialogfuzz.h"

#include "win16/harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

TEST(DialogFuzzCorpus, EveryInputRunsCleanly) {
  std::vector<std::string> files;
  for (const auto &entry : std::filesystem::directory_iterator(CV_SOURCE_DIR "/platform/fuzz/dialog-corpus"))
    files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  ASSERT_GE(files.size(), 8u);
  int made = 0;
  for (const std::string &path : files) {
    std::ifstream in(path, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SCOPED_TRACE(path);
    made += dialog_FuzzOne(reinterpret_cast<const uint8_t *>(data.data()), data.size()) ? 1 : 0;
  }
  dialog_FuzzDone();
  EXPECT_GE(made, 8) << "the seeds written by hand make their dialogs";
  EXPECT_EQ(w16h_LiveWindows(), 0u) << "the owner went with the inputs";
}

}  // namespace
