// The fuzz target's reads: made files load and read whole, every cut of
// them reads cleanly, and the committed corpus is replayed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "cvtest/folder.h"
#include "sndtest.h"
#include "soundfuzz.h"

using namespace sndtest;

namespace {

// Feeds whole, shortened, damaged and stored sound files to snd_FuzzOne and looks at which reader
// accepted them and whether bytes came out. Seeds builds the same files on each call, and every
// seed says whether the AU or the AIFF reader should take it. Reads past a buffer are not
// expectations here: snd_FuzzOne aborts the process on them, so reaching the end of a loop is
// itself part of the check.
struct Seed {
  const char *name;
  Bytes bytes;
  bool au;
};

std::vector<Seed> Seeds() {
  Bytes ramp(600);
  // 13 is odd, so the bytes pass through all 256 values before the pattern repeats.
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<uint8_t>(i * 13);
  // The AIFF frame counts fit the 600 data bytes: 600 frames of 1 byte, 150 of two 16-bit
  // channels, 300 of one.
  return {
      {"au-mulaw", AuFile(28, 600, 1, 8000, 1, ramp), true},
      {"au-s8-stereo", AuFile(24, 600, 2, 11025, 2, ramp), true},
      {"au-s16-to-end", AuFile(32, 0xFFFFFFFF, 3, 22050, 2, ramp), true},
      {"aiff-8", AiffFile({Chunk("COMM", CommBody(1, 600, 8, 8000)), Chunk("SSND", SsndBody(0, 0, ramp))}), false},
      {"aiff-16-around",
       AiffFile({Chunk("NAME", {'a', 'b', 'c'}), Chunk("COMM", CommBody(2, 150, 16, 44100)),
                 Chunk("SSND", SsndBody(5, 0, ramp)), Chunk("ANNO", {'z'})}),
       false},
      {"aiff-16-little",
       AiffFile({Chunk("COMM", CommBody(1, 300, 16, 12345, false), false), Chunk("SSND", SsndBody(0, 0, ramp, false), false)},
                false),
       false},
  };
}

void Save(const char *folder, const Seed &seed) {
  // The folder must exist already; ofstream creates the file but not its folder.
  std::ofstream file(std::string(folder) + "/seed-" + seed.name, std::ios::binary);
  file.write(reinterpret_cast<const char *>(seed.bytes.data()), static_cast<std::streamsize>(seed.bytes.size()));
}

// With SOUND_CORPUS_SEEDS=DIR the seeds are also written to DIR (as
// seed-NAME), to seed the committed corpus.
TEST(SoundFuzz, MadeFilesLoadAndReadWhole) {
  const char *out = std::getenv("SOUND_CORPUS_SEEDS");
  for (const Seed &seed : Seeds()) {
    SoundFuzzResult r = snd_FuzzOne(seed.bytes.data(), seed.bytes.size());
    EXPECT_EQ(r.au, seed.au) << seed.name;
    // Exactly one reader may accept a seed; the other has to refuse it.
    EXPECT_EQ(r.aiff, !seed.au) << seed.name;
    EXPECT_GT(r.bytes, 0u) << seed.name;
    EXPECT_LE(seed.bytes.size(), 4096u) << seed.name << " is longer than the fuzz inputs";
    if (out != nullptr) Save(out, seed);
  }
}

TEST(SoundFuzz, EveryCutAndDamageOfAFileReadsCleanly) {
  for (const Seed &seed : Seeds()) {
    bool loadedBefore = false;
    for (size_t cut = 0; cut <= seed.bytes.size(); cut += 7) {
      SoundFuzzResult r = snd_FuzzOne(seed.bytes.data(), cut);
      bool loaded = r.au || r.aiff;
      // Once a prefix is long enough to load, every longer one must load too. The flag starts anew
      // for each seed.
      if (loadedBefore) {
        EXPECT_TRUE(loaded) << seed.name << " cut at " << cut << ": more bytes, still a sound";
      }
      loadedBefore = loaded;
    }
    // The first 64 bytes take in the seeds' whole AU headers. Each run alters one byte of a new
    // copy, and the result is ignored because a damaged file may rightly load or be refused.
    for (size_t at = 0; at < 64 && at < seed.bytes.size(); ++at) {
      for (uint8_t value : {uint8_t{0x00}, uint8_t{0xFF}, uint8_t{0x7F}}) {
        Bytes damaged = seed.bytes;
        damaged[at] = value;
        snd_FuzzOne(damaged.data(), damaged.size());
      }
    }
  }
}

TEST(SoundFuzzCorpus, EveryInputRunsCleanly) {
  const std::vector<std::string> files = cvtest_FilesIn(SourcePath("fuzz/corpus"));
  ASSERT_GE(files.size(), Seeds().size());
  size_t sounds = 0;
  for (const std::string &path : files) {
    const std::string data = cvtest_ReadFile(path);
    SCOPED_TRACE(path);
    SoundFuzzResult r = snd_FuzzOne(reinterpret_cast<const uint8_t *>(data.data()), data.size());
    sounds += r.au || r.aiff ? 1 : 0;
  }
  // Stored inputs may be refused, but at least as many must load as there are seeds.
  EXPECT_GE(sounds, Seeds().size());
}

}  // namespace
