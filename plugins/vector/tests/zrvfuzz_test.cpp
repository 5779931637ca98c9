// The fuzz target's tag walk: writer movies read whole, damaged ones read
// cleanly, and the committed corpus replayed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "cvtest/folder.h"
#include "vptest.h"
#include "zrvfuzz.h"
#include "zrvseeds.h"

namespace {

ZrvWalk Walk(const zrv::ByteVector &bytes) { return zrv_FuzzOne(bytes.data(), bytes.size()); }

// With ZRV_CORPUS_SEEDS=DIR the seeds are also written to DIR (as
// seed-NAME), to seed the committed corpus.
TEST(ZrvFuzz, WriterMoviesAreWalkedTagByTag) {
  const char *out = std::getenv("ZRV_CORPUS_SEEDS");
  for (const zrvseeds::Seed &seed : zrvseeds::All()) {
    ZrvWalk walk = Walk(seed.bytes);
    EXPECT_TRUE(walk.movieHeader) << seed.name;
    EXPECT_EQ(walk.tags, seed.tags) << seed.name;
    EXPECT_GT(walk.records, 0) << seed.name;
    EXPECT_EQ(walk.end, static_cast<long>(seed.bytes.size())) << seed.name;
    EXPECT_LE(seed.bytes.size(), 8192u) << seed.name << " is longer than the fuzz inputs";
    if (out != nullptr) {
      std::ofstream file(std::string(out) + "/seed-" + seed.name, std::ios::binary);
      file.write(reinterpret_cast<const char *>(seed.bytes.data()),
                 static_cast<std::streamsize>(seed.bytes.size()));
    }
  }
}

TEST(ZrvFuzz, EveryCutAndDamageOfAMovieIsReadCleanly) {
  for (const zrvseeds::Seed &seed : zrvseeds::All()) {
    int longest = 0;
    for (size_t cut = 0; cut <= seed.bytes.size(); ++cut) {
      zrv::ByteVector part(seed.bytes.begin(), seed.bytes.begin() + static_cast<long>(cut));
      ZrvWalk walk = Walk(part);
      EXPECT_GE(walk.tags, longest) << seed.name << " cut at " << cut;  // more bytes, no fewer tags
      longest = walk.tags;
    }
    EXPECT_EQ(longest, seed.tags) << seed.name;
    // Each byte in turn set to 0xFF: counts and lengths claiming too much.
    for (size_t at = 8; at < seed.bytes.size(); at += 3) {
      zrv::ByteVector damaged = seed.bytes;
      damaged[at] = 0xFF;
      Walk(damaged);
    }
  }
}

TEST(ZrvFuzzCorpus, EveryInputRunsCleanly) {
  const std::vector<std::string> files = cvtest_FilesIn(vptest::SourcePath("fuzz/corpus"));
  ASSERT_GE(files.size(), zrvseeds::All().size());
  int movies = 0;
  for (const std::string &path : files) {
    const std::string data = cvtest_ReadFile(path);
    SCOPED_TRACE(path);
    ZrvWalk walk = zrv_FuzzOne(reinterpret_cast<const uint8_t *>(data.data()), data.size());
    movies += walk.movieHeader ? 1 : 0;
  }
  EXPECT_GE(movies, static_cast<int>(zrvseeds::All().size()));
}

}  // namespace

namespace {

// Real sizes: no reading stops at 64 KB.  A shape of 100,000 edges (a body
// of some 300 KB), a megabyte of streamed sound, 32,767 fill styles (as
// many as 15-bit style indexes reach).
TEST(ZrvFuzz, LargeBodiesAreReadWhole) {
  zrv::Shape shape;
  shape.styles.fills = {zrv::Fill::Solid({1, 2, 3, 255})};
  shape.records.push_back(zrv::Record::Style(1, std::nullopt, std::nullopt));
  for (int i = 0; i < 100000; ++i)
    shape.records.push_back(i % 2 ? zrv::Record::LineTo(3000, -2000) : zrv::Record::CurveTo(-100, 4000, 97, -2000));
  zrv::Shape styles;
  for (int i = 0; i < 32767; ++i) styles.styles.fills.push_back(zrv::Fill::Solid({uint8_t(i), 0, 0, 255}));
  zrv::Movie m;
  m.tags.DefineShape(1, shape, 1);
  m.tags.DefineShape(2, styles, 2);
  m.tags.SoundStreamBlock(zrv::ByteVector(1 << 20, 0x80));
  m.tags.ShowFrame();
  m.tags.End();
  zrv::ByteVector bytes = m.bytes();
  ASSERT_GT(bytes.size(), (1u << 20) + 300000);
  ZrvWalk walk = Walk(bytes);
  EXPECT_EQ(walk.tags, 5);
  EXPECT_EQ(walk.end, static_cast<long>(bytes.size()));
  // The movie header; the first shape's RECT, fill, 100,001 records and
  // end record; the second's RECT, 32,767 fills and end record.
  EXPECT_EQ(walk.records, 1 + (1 + 1 + 100001 + 1) + (1 + 32767 + 1));
}

}  // namespace
