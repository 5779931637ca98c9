// The movie and ADPCM fuzz targets' runs: writer movies reach the same state
// in any pieces, and the committed corpora run cleanly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cvtest/folder.h"

#include "moviefuzz.h"
#include "vptest.h"
#include "zrvseeds.h"

namespace {

// Replays the movie and ADPCM fuzz entry points as ordinary tests. Seeds from the writer are run
// once whole and then in pieces, and this comparison decides whether both runs ended alike, field
// by field. The corpus tests read each committed file and hand its bytes to the same entry points
// the fuzzer calls.
bool operator==(const MovieRun &a, const MovieRun &b) {
  return a.error == b.error && a.framesLoaded == b.framesLoaded && a.characters == b.characters &&
         a.lastFrame == b.lastFrame && a.spriteFrames == b.spriteFrames && a.refills == b.refills;
}

TEST(MovieFuzz, WriterMoviesReachTheSameStateInAnyPieces) {
  int played = 0;
  for (const zrvseeds::Seed &seed : zrvseeds::All()) {
    MovieRun whole = movie_Run(seed.bytes.data(), seed.bytes.size(), 0, 1);
    EXPECT_EQ(whole.error, 0) << seed.name;
    played += whole.lastFrame >= 0 ? 1 : 0;
    for (uint32_t chunks : {1u, 7u, 200u}) {
      EXPECT_TRUE(movie_Run(seed.bytes.data(), seed.bytes.size(), chunks, 1) == whole)
          << seed.name << " in pieces from " << chunks;
    }
  }
  // Without a seed that reached a frame, the comparisons above could all agree on movies that
  // never played.
  EXPECT_GT(played, 0);
}

std::vector<std::string> CorpusFiles(const std::string &folder) {
  return cvtest_FilesIn(vptest::SourcePath(folder));
}

TEST(MovieFuzzCorpus, EveryInputRunsCleanly) {
  std::vector<std::string> files = CorpusFiles("fuzz/corpus");
  // An empty or missing corpus folder would let the loop pass without running anything, so the
  // count is checked first.
  ASSERT_GE(files.size(), zrvseeds::All().size());
  for (const std::string &path : files) {
    std::string data = cvtest_ReadFile(path);
    SCOPED_TRACE(path);
    movie_FuzzOne(reinterpret_cast<const uint8_t *>(data.data()), data.size());
  }
}

TEST(AdpcmFuzzCorpus, EveryInputRunsCleanly) {
  std::vector<std::string> files = CorpusFiles("fuzz/adpcm-corpus");
  ASSERT_GE(files.size(), 3u);
  int64_t sum = 0;
  for (const std::string &path : files) {
    std::string data = cvtest_ReadFile(path);
    SCOPED_TRACE(path);
    // Only the total is checked, so a single input may decode to silence or to nothing.
    sum += adpcm_FuzzOne(reinterpret_cast<const uint8_t *>(data.data()), data.size());
  }
  EXPECT_NE(sum, 0) << "the seeds decode to sound";
}

}  // namespace
