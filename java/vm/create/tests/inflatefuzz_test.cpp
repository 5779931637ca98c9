// The inflate fuzz target's committed corpus, replayed in the created VM.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "create_fixture.h"
#include "cvtest/folder.h"
#include "inflatefuzz.h"

namespace {

int32 runOne(const std::string &input) {
  return inflate_FuzzOne(ct::Env(), reinterpret_cast<const uint8_t *>(input.data()), input.size());
}

TEST(InflateFuzzCorpus, EveryInputRunsCleanly) {
  ASSERT_EQ(ct::CreationResult(), 0);
  const std::vector<std::string> files = cvtest_FilesIn(CV_SOURCE_DIR "/java/vm/create/fuzz/corpus");
  ASSERT_GE(files.size(), 10u);
  int32 good = 0, malformed = 0;
  for (const std::string &path : files) {
    SCOPED_TRACE(path);
    (runOne(cvtest_ReadFile(path)) >= 0 ? good : malformed) += 1;
  }
  // The seeds hold whole streams and damaged ones.
  EXPECT_GE(good, 5);
  EXPECT_GE(malformed, 3);
  // After every input a good stream still inflates whole.
  EXPECT_EQ(runOne(cvtest_ReadFile(CV_SOURCE_DIR "/java/vm/create/fuzz/corpus/prose-level9")), 20000);
}

}  // namespace
