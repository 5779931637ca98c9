// The committed corpus of the AVI fuzz target, replayed: every input runs
// and leaves no device and no window behind.
#include "avifuzz.h"

#include "win16/harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cvtest/folder.h"

namespace {

TEST(AviFuzzCorpus, EveryInputRunsCleanly) {
  const std::vector<std::string> files = cvtest_FilesIn(CV_SOURCE_DIR "/platform/fuzz/avi-corpus");
  ASSERT_GE(files.size(), 4u);
  int opened = 0;
  for (const std::string &path : files) {
    const std::string data = cvtest_ReadFile(path);
    SCOPED_TRACE(path);
    opened += avi_FuzzOne(reinterpret_cast<const uint8_t *>(data.data()), data.size()) ? 1 : 0;
  }
  avi_FuzzDone();
  EXPECT_GE(opened, 3) << "the writer's seeds open";
  EXPECT_EQ(w16h_LiveWindows(), 0u);
}

}  // namespace
