// The serial fuzz target's committed corpus, replayed in the created VM.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io_fixture.h"
#include "cvtest/folder.h"
#include "serialfuzz.h"

namespace {

int32 runOne(const std::string &input) {
  return serial_FuzzOne(iot::Env(), reinterpret_cast<const uint8_t *>(input.data()), input.size());
}

TEST(SerialFuzzCorpus, EveryInputRunsCleanly) {
  ASSERT_EQ(iot::CreationResult(), 0);
  const std::vector<std::string> files = cvtest_FilesIn(CV_SOURCE_DIR "/java/vm/io/fuzz/corpus");
  ASSERT_GE(files.size(), 10u);
  int32 objects = 0, refused = 0;
  for (const std::string &path : files) {
    SCOPED_TRACE(path);
    (runOne(cvtest_ReadFile(path)) > 0 ? objects : refused) += 1;
  }
  // The seeds hold whole objects and damaged streams.
  EXPECT_GE(objects, 5);
  EXPECT_GE(refused, 3);
  EXPECT_EQ(runOne(cvtest_ReadFile(CV_SOURCE_DIR "/java/vm/io/fuzz/corpus/custom-block-data")), 1);
}

// Crafted field sequences reach the input natives straight: a letter that
// does not match its field, a static field, an index outside the class and
// an object of another class are refused; matching pairs are read.
TEST(SerialFuzzCorpus, CraftedFieldSequencesAreReadOrRefused) {
  ASSERT_EQ(iot::CreationResult(), 0);
  const struct {
    const char *seed;
    int32 result;
  } cases[] = {
      {"fields-matching", 1},
      {"fields-reference", 1},
      {"fields-mismatched-letter", -1},
      {"fields-static-and-outside", -1},
      {"fields-not-an-instance", -1},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(runOne(cvtest_ReadFile(std::string(CV_SOURCE_DIR "/java/vm/io/fuzz/corpus/") + c.seed)), c.result) << c.seed;
  }
}

}  // namespace
