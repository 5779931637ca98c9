// The fuzz target's run: writer movies open and play, damaged ones are
// refused, and the committed corpus is replayed.
#include "vlfuzz.h"
#include "vlwriter.h"

#include "cvtest/folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace {

// Where the "moov" atom ends in a writer movie.
size_t moovEnd(const std::vector<uint8_t> &b) {
  for (size_t at = 0; at + 8 <= b.size();) {
    const size_t size = size_t(b[at]) << 24 | size_t(b[at + 1]) << 16 | size_t(b[at + 2]) << 8 | b[at + 3];
    if (std::equal(b.begin() + long(at + 4), b.begin() + long(at + 8), "moov")) return at + size;
    at += size;
  }
  return b.size();
}

std::vector<VlMovieSpec> seeds() {
  std::vector<VlMovieSpec> all;
  for (int i = 0; i < 4; ++i) {
    VlMovieSpec s;
    s.width = uint16_t(4 + 4 * (i & 1));
    s.height = 4;
    s.frames = uint32_t(2 + i);
    s.samplesFirst = (i & 2) == 0;
    s.mediaScale = i == 3 ? 25 : 600;
    s.frameDuration = i == 3 ? 2 : 150;
    if (i == 2) s.ctyp = "STpn";
    all.push_back(s);
  }
  return all;
}

// With VL_CORPUS_SEEDS=DIR the seeds are also written to DIR.
TEST(MovieFuzz, WriterMoviesOpenAndTheirCutsAreRefused) {
  const char *out = std::getenv("VL_CORPUS_SEEDS");
  int n = 0;
  for (const VlMovieSpec &spec : seeds()) {
    std::vector<uint8_t> bytes = vlw_Write(spec).bytes;
    bytes.back() ^= uint8_t(0x25 * n);  // the play mode
    EXPECT_TRUE(vl_FuzzOne(bytes.data(), bytes.size())) << n;
    // A cut inside the header is refused; once the header is whole, the
    // movie opens with the frames that are there.
    const size_t moov = moovEnd(bytes);
    for (size_t cut = 0; cut + 1 < bytes.size(); cut += 13)
      EXPECT_EQ(vl_FuzzOne(bytes.data(), cut), cut >= moov) << n << " cut at " << cut;
    if (out != nullptr) {
      std::ofstream file(std::string(out) + "/seed-" + std::to_string(n), std::ios::binary);
      file.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    }
    ++n;
  }
}

TEST(MovieFuzzCorpus, EveryInputRunsCleanly) {
  const auto files = cvtest_FilesIn(CV_SOURCE_DIR "/plugins/movie/runtime/fuzz/corpus");
  ASSERT_GE(files.size(), 4u);
  int opened = 0;
  for (const std::string &file : files) {
    const std::string bytes = cvtest_ReadFile(file);
    opened += vl_FuzzOne(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()) ? 1 : 0;
  }
  EXPECT_GE(opened, 4);
}

}  // namespace
