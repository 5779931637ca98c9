// The stream's fuzz run over its committed corpus: the seeds' fonts open
// from memory and from the file, and no input leaves a temporary file.
#include "streamfuzz.h"

#include "cvtest/folder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

StreamFuzzRun runFile(const std::string &path) {
  const std::string bytes = cvtest_ReadFile(path);
  return gl_FuzzStream(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
}

TEST(StreamFuzz, SeedFontsOpenFromMemoryAndFromTheFile) {
  const std::string corpus = CV_SOURCE_DIR "/fonts/fuzz/stream-corpus/";
  const StreamFuzzRun memory = runFile(corpus + "seed-chunks");
  EXPECT_TRUE(memory.opened);
  EXPECT_FALSE(memory.spilled);
  EXPECT_GT(memory.width, 0);
  const StreamFuzzRun file = runFile(corpus + "seed-chunks-spilled");
  EXPECT_TRUE(file.opened);
  EXPECT_TRUE(file.spilled);
  EXPECT_EQ(file.width, memory.width);
  EXPECT_EQ(file.leftovers, 0);
}

TEST(StreamFuzzCorpus, EveryInputRunsCleanly) {
  const auto files = cvtest_FilesIn(CV_SOURCE_DIR "/fonts/fuzz/stream-corpus");
  ASSERT_GE(files.size(), 3u);
  for (const std::string &path : files) {
    SCOPED_TRACE(path);
    ASSERT_EQ(runFile(path).leftovers, 0);
  }
}

}  // namespace
