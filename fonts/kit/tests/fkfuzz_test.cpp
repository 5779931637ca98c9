// The kit's fuzz run over its seeds and committed corpus: the seeds'
// fonts open and measure, and every input runs without a face left open.
#include "fkfuzz.h"

#include "cvtest/folder.h"
#include "fontkit/fontkit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

FkFuzzRun runFile(const std::string &path) {
  const std::string bytes = cvtest_ReadFile(path);
  return fk_FuzzOne(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
}

TEST(FontKitFuzz, SeedFontsOpenAndMeasure) {
  const std::string corpus = CV_SOURCE_DIR "/fonts/kit/fuzz/corpus/";
  for (const char *seed : {"seed-sfnt-in-container", "seed-sfnt-in-container-chunked", "seed-container"}) {
    const FkFuzzRun run = runFile(corpus + seed);
    EXPECT_TRUE(run.opened) << seed << ": error " << run.error;
    EXPECT_GT(run.width, 0) << seed;
  }
  const FkFuzzRun pfr = runFile(corpus + "seed-pfr-header");
  EXPECT_FALSE(pfr.opened);
  EXPECT_EQ(pfr.error, FK_ERR_FORMAT) << "FreeType's PFR driver refuses a header with nothing after it";
  EXPECT_EQ(fk_OpenFaceCount(), 0);
}

TEST(FontKitFuzzCorpus, EveryInputRunsCleanly) {
  const auto files = cvtest_FilesIn(CV_SOURCE_DIR "/fonts/kit/fuzz/corpus");
  ASSERT_GE(files.size(), 5u);
  for (const std::string &path : files) {
    SCOPED_TRACE(path);
    runFile(path);
    ASSERT_EQ(fk_OpenFaceCount(), 0);
  }
}

}  // namespace
