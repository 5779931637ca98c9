// The fuzz target's committed corpus, replayed: every input runs through
// the exports and leaves nothing behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cvtest/folder.h"
#include "mixfuzz.h"

namespace {

TEST(MixFuzzCorpus, EveryInputRunsCleanly) {
  const std::vector<std::string> files = cvtest_FilesIn(CV_SOURCE_DIR "/mixer/fuzz/corpus");
  ASSERT_GE(files.size(), 4u);
  int played = 0;
  for (const std::string &path : files) {
    const std::string data = cvtest_ReadFile(path);
    SCOPED_TRACE(path);
    played += mix_FuzzOne(reinterpret_cast<const uint8_t *>(data.data()), data.size());
  }
  EXPECT_GE(played, 4) << "the seeds written by hand queue sounds that play";
}

}  // namespace
