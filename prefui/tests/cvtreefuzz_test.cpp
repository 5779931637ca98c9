// The committed corpus of the tree's fuzz target, replayed: every input
// runs and leaves nothing behind.
#include "cvtreefuzz.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cvtest/folder.h"

namespace {

TEST(CvTreeFuzzCorpus, EveryInputRunsCleanly) {
  const std::vector<std::string> files = cvtest_FilesIn(CV_SOURCE_DIR "/prefui/fuzz/cvtree-corpus");
  ASSERT_GE(files.size(), 6u);
  int inserted = 0;
  for (const std::string &path : files) {
    const std::string data = cvtest_ReadFile(path);
    SCOPED_TRACE(path);
    inserted += cvtree_FuzzOne(reinterpret_cast<const uint8_t *>(data.data()), data.size());
  }
  EXPECT_GE(inserted, 100) << "the seeds make trees to work on";
}

}  // namespace
