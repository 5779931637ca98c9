// The rasterizer fuzz target's runs: the committed corpus and a stream of
// generated inputs render cleanly, the same twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "cvtest/folder.h"
#include "rasterfuzz.h"
#include "vptest.h"
#include "win16/memory.h"

namespace {

// Runs the rasterizer's fuzz entry point over the committed corpus and over 300 generated inputs.
// Corpus files are rendered twice and must give the same sum, while the generated passes are
// checked for leaked global memory blocks.
TEST(RasterFuzzCorpus, EveryInputRendersCleanly) {
  std::vector<std::string> files = cvtest_FilesIn(vptest::SourcePath("fuzz/raster-corpus"));
  ASSERT_GE(files.size(), 6u);
  std::vector<uint32_t> sums;
  for (const std::string &path : files) {
    std::string data = cvtest_ReadFile(path);
    SCOPED_TRACE(path);
    const auto *bytes = reinterpret_cast<const uint8_t *>(data.data());
    uint32_t sum = raster_FuzzOne(bytes, data.size());
    EXPECT_EQ(raster_FuzzOne(bytes, data.size()), sum) << "a pass depends only on its input";
    sums.push_back(sum);
  }
  std::sort(sums.begin(), sums.end());
  // Sorting first lets unique drop all repeats; at least four different sums must remain.
  EXPECT_GT(std::unique(sums.begin(), sums.end()) - sums.begin(), 3)
      << "the seeds draw different pictures";
}

TEST(RasterFuzz, GeneratedPassesRenderCleanlyAndGiveEveryBlockBack) {
  std::mt19937 random(55);
  DWORD blocks = w16_GlobalBlockCount();
  for (int n = 0; n < 300; ++n) {
    // Nine header bytes, a flag byte and four 16-bit values, then 0 to 59 whole records of 14
    // bytes.
    std::vector<uint8_t> input(9 + 14 * (random() % 60));
    for (uint8_t &b : input) b = static_cast<uint8_t>(random());
    raster_FuzzOne(input.data(), input.size());
  }
  EXPECT_EQ(w16_GlobalBlockCount(), blocks)
      << "palettes, pools, buckets, error rows and surfaces are freed";
}

}  // namespace
