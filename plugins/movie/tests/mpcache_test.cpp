// The download cache: shared file records, reference numbers, reads of
// what has been written, the block pools at the limit, and file errors as
// result codes; the fuzz run's model over random programs and its corpus.
#include "mcfuzz.h"
#include "mpcache.h"

#include "cvtest/folder.h"
#include "win16/dosfile.h"
#include "win16/kfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr WORD kWrite = 0x8021, kRead = 0x8040;

class Cache : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/mpcache-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    root = folder;
    ASSERT_TRUE(w16dos_SetRoot(folder));
    make("MOVIE.TMP");
    make("OTHER.TMP");
  }
  void TearDown() override {
    w16dos_SetRoot(nullptr);
    std::system(("rm -rf " + root).c_str());
  }
  void make(const char *name) {
    FILE *f = std::fopen((root + "/" + name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  WORD open(CacheRegistry &cache, const char *name, WORD mode) {
    WORD number = 0;
    EXPECT_EQ(cache.Open(&number, name, mode), MC_OK) << name;
    return number;
  }
  static std::vector<uint8_t> pattern(size_t n, unsigned seed) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = uint8_t(i * 7 + seed + (i >> 8));
    return bytes;
  }
  std::string root;
};

TEST_F(Cache, OpensOfOneNameShareARecordThatGoesWithTheLastClose) {
  CacheRegistry cache;
  WORD writer = open(cache, "C:\\MOVIE.TMP", kWrite);
  WORD reader = open(cache, "C:\\MOVIE.TMP", kRead);
  WORD other = open(cache, "C:\\OTHER.TMP", kRead);
  EXPECT_EQ(reader, writer + 1);  // numbers count on across files
  EXPECT_EQ(other, reader + 1);
  DownloadCache *file = cache.Lookup("C:\\MOVIE.TMP");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->references.size(), 2u);
  EXPECT_EQ(file->references.front()->number, reader);  // newest first
  EXPECT_EQ(file->references.back()->mode, 0x8022);     // a writer reads as well
  EXPECT_EQ(cache.Lookup("c:\\movie.tmp"), nullptr);    // names match exactly
  EXPECT_EQ(cache.Close(writer), MC_OK);
  EXPECT_EQ(cache.Lookup("C:\\MOVIE.TMP"), file);
  EXPECT_EQ(cache.Close(reader), MC_OK);
  EXPECT_EQ(cache.Lookup("C:\\MOVIE.TMP"), nullptr);
  EXPECT_EQ(cache.Close(reader), MC_OK);  // closing twice is harmless
  WORD again = open(cache, "C:\\MOVIE.TMP", kRead);
  EXPECT_EQ(again, other + 1);  // never reused
}

TEST_F(Cache, ReaderGetsWhatExistsAndEndOfFileForTheRestUntilMoreIsWritten) {
  CacheRegistry cache;
  WORD writer = open(cache, "C:\\MOVIE.TMP", kWrite);
  WORD reader = open(cache, "C:\\MOVIE.TMP", kRead);
  char got[16] = {};
  DWORD n = 99;
  EXPECT_EQ(cache.Read(reader, got, 4, &n), MC_END_OF_FILE);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(cache.Write(writer, "moviedata", 9, &n), MC_OK);
  EXPECT_EQ(n, 9u);
  EXPECT_EQ(cache.Size(reader), 9u);
  EXPECT_EQ(cache.Read(reader, got, 5, &n), MC_OK);
  EXPECT_EQ(std::string(got, n), "movie");
  EXPECT_EQ(cache.Read(reader, got, 10, &n), MC_END_OF_FILE);  // past the written end
  EXPECT_EQ(std::string(got, n), "data");
  EXPECT_EQ(cache.Read(reader, got, 1, &n), MC_END_OF_FILE);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(cache.Write(writer, "+", 1, &n), MC_OK);
  EXPECT_EQ(cache.Read(reader, got, 1, &n), MC_OK);
  EXPECT_EQ(got[0], '+');
  EXPECT_EQ(cache.Seek(reader, 2), 10u);
  EXPECT_EQ(cache.Read(reader, got, 3, &n), MC_OK);
  EXPECT_EQ(std::string(got, n), "vie");
  // The writer's bytes are in the file as well.
  FILE *f = std::fopen((root + "/MOVIE.TMP").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::fread(got, 1, 16, f), 10u);
  std::fclose(f);
  EXPECT_EQ(std::string(got, 10), "moviedata+");
}

TEST_F(Cache, WrongReferencesAndModesAnswerTheirCodes) {
  CacheRegistry cache;
  WORD reader = open(cache, "C:\\MOVIE.TMP", kRead);
  DWORD n = 99;
  char byte = 0;
  EXPECT_EQ(cache.Write(reader, &byte, 1, &n), MC_NOT_WRITABLE);
  EXPECT_EQ(cache.Read(0, &byte, 1, &n), MC_NO_REFERENCE);
  EXPECT_EQ(cache.Write(777, &byte, 1, &n), MC_NO_REFERENCE);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(cache.Size(777), 0u);
  EXPECT_EQ(cache.Seek(777, 5), 0u);
  WORD number = 5;
  EXPECT_EQ(cache.Open(&number, "C:\\NOFILE.TMP", kWrite), MC_OPEN_FAILED);
  EXPECT_EQ(number, 0);
  EXPECT_EQ(cache.Lookup("C:\\NOFILE.TMP"), nullptr);  // no record stays behind
  EXPECT_EQ(cache.Open(&number, nullptr, kRead), MC_OPEN_FAILED);
  // A second writer is denied by the first one's sharing mode.
  WORD writer = open(cache, "C:\\MOVIE.TMP", kWrite);
  EXPECT_EQ(cache.Open(&number, "C:\\MOVIE.TMP", kWrite), MC_OPEN_FAILED);
  EXPECT_EQ(cache.Lookup("C:\\MOVIE.TMP")->references.size(), 2u);
  cache.Close(writer);
}

// A reader that has no file to open, and one whose reads the writer's lock
// refuses, get the read failure; a writer whose region another handle
// locks, the write failure.  Nothing is thrown.
TEST_F(Cache, FileErrorsReachCallersAsResultCodes) {
  CacheRegistry cache;
  WORD ghost = open(cache, "C:\\GHOST.TMP", kRead);
  DWORD n = 0;
  char got[8];
  WORD writer = open(cache, "C:\\MOVIE.TMP", kWrite);
  ASSERT_EQ(cache.Write(writer, "abcdefgh", 8, &n), MC_OK);
  WORD reader = open(cache, "C:\\MOVIE.TMP", kRead);
  // The ghost's record is empty: end of file without touching a file.
  EXPECT_EQ(cache.Read(ghost, got, 1, &n), MC_END_OF_FILE);

  CacheRegistry tiny(4, 4);  // a block of four bytes, four blocks at most
  WORD tinyWriter = open(tiny, "C:\\OTHER.TMP", kWrite);
  ASSERT_EQ(tiny.Write(tinyWriter, "0123456789ABCDEFGHIJ", 20, &n), MC_OK);
  EXPECT_EQ(tiny.BlocksAllocated(), 4u);
  WORD tinyReader = open(tiny, "C:\\OTHER.TMP", kRead);
  HFILE locker = _lopen("C:\\OTHER.TMP", OF_READ | OF_SHARE_DENY_NONE);
  ASSERT_NE(locker, HFILE_ERROR);
  ASSERT_EQ(dos_lockregion(locker, FALSE, 0, 16), 0u);
  tiny.Seek(tinyReader, 0);
  // Block 0 was taken back for later writes: loading it meets the lock.
  EXPECT_EQ(tiny.Read(tinyReader, got, 4, &n), MC_READ_FAILED);
  tiny.Seek(tinyWriter, 16);
  EXPECT_EQ(tiny.Write(tinyWriter, "x", 1, &n), MC_OK);  // beyond the lock
  tiny.Seek(tinyWriter, 1);
  EXPECT_EQ(tiny.Write(tinyWriter, "y", 1, &n), MC_WRITE_FAILED);
  EXPECT_EQ(tiny.BlocksAllocated(), 3u);  // the block taken for it is given back
  dos_lockregion(locker, TRUE, 0, 16);
  _lclose(locker);
  EXPECT_EQ(tiny.Read(tinyReader, got, 4, &n), MC_OK);
  EXPECT_EQ(std::string(got, 4), "0123");
  cache.Close(reader);
  cache.Close(writer);
  cache.Close(ghost);
}

// At the limit a writer cycles through its own write block, a reader takes
// back its read pool's oldest block, then its write pool's, then the
// shared pool's; every block is accounted for and comes back on close.
TEST_F(Cache, PoolsShareTheLimitAndBlocksComeBackOnClose) {
  CacheRegistry cache(8, 6);  // shared pool of 2
  WORD a = open(cache, "C:\\MOVIE.TMP", kWrite);
  std::vector<uint8_t> bytes = pattern(80, 3);
  DWORD n = 0;
  ASSERT_EQ(cache.Write(a, bytes.data(), 80, &n), MC_OK);  // ten blocks through six
  DownloadCache *file = cache.Lookup("C:\\MOVIE.TMP");
  EXPECT_EQ(cache.BlocksAllocated(), 6u);
  EXPECT_EQ(file->writePool.blocks.size(), 1u);
  EXPECT_EQ(file->writePool.blocks.front()->offset, 72u);  // the newest
  EXPECT_EQ(cache.SharedPool().blocks.size(), 5u);  // pushed out, past its own maximum
  EXPECT_EQ(file->blocks.size(), 6u);

  WORD r = open(cache, "C:\\MOVIE.TMP", kRead);
  std::vector<uint8_t> got(80);
  ASSERT_EQ(cache.Read(r, got.data(), 80, &n), MC_OK);
  EXPECT_EQ(got, bytes);
  EXPECT_EQ(cache.BlocksAllocated(), 6u);
  EXPECT_EQ(file->readPool.blocks.size(), 3u);
  EXPECT_EQ(file->readPool.blocks.front()->offset, 72u);

  // A second file's reader lives from the first file's blocks.
  WORD b = open(cache, "C:\\OTHER.TMP", kWrite);
  ASSERT_EQ(cache.Write(b, bytes.data(), 24, &n), MC_OK);
  WORD rb = open(cache, "C:\\OTHER.TMP", kRead);
  ASSERT_EQ(cache.Read(rb, got.data(), 24, &n), MC_OK);
  EXPECT_TRUE(std::equal(got.begin(), got.begin() + 24, bytes.begin()));
  EXPECT_EQ(cache.BlocksAllocated(), 6u);
  cache.Seek(r, 0);
  ASSERT_EQ(cache.Read(r, got.data(), 80, &n), MC_OK);
  EXPECT_EQ(got, bytes);

  cache.Close(a);
  cache.Close(r);
  EXPECT_EQ(cache.Lookup("C:\\MOVIE.TMP"), nullptr);
  EXPECT_LE(cache.BlocksAllocated(), 6u);
  cache.Close(b);
  cache.Close(rb);
  EXPECT_EQ(cache.BlocksAllocated(), 0u);
  EXPECT_TRUE(cache.SharedPool().blocks.empty());
}

// The real sizes: four megabytes through a hundred blocks of 32767 bytes.
TEST_F(Cache, ALargeMovieReadsBackThroughAHundredBlocks) {
  CacheRegistry &cache = mp_DownloadCache();
  EXPECT_EQ(cache.BlockSize(), 32767u);
  WORD writer = open(cache, "C:\\MOVIE.TMP", kWrite);
  WORD reader = open(cache, "C:\\MOVIE.TMP", kRead);
  std::vector<uint8_t> bytes = pattern(4 << 20, 11);
  std::vector<uint8_t> got(bytes.size());
  DWORD n = 0, at = 0;
  for (DWORD step = 60000; at < bytes.size(); at += step) {
    DWORD length = std::min<DWORD>(step, DWORD(bytes.size()) - at);
    ASSERT_EQ(cache.Write(writer, bytes.data() + at, length, &n), MC_OK);
    ASSERT_EQ(cache.Read(reader, got.data() + at, length, &n), MC_OK);
  }
  EXPECT_EQ(got, bytes);
  EXPECT_EQ(cache.BlocksAllocated(), 100u);
  cache.Seek(reader, 12345);
  ASSERT_EQ(cache.Read(reader, got.data(), 100000, &n), MC_OK);
  EXPECT_TRUE(std::equal(got.begin(), got.begin() + 100000, bytes.begin() + 12345));
  cache.Close(writer);
  cache.Close(reader);
  EXPECT_EQ(cache.BlocksAllocated(), 0u);
}

// After 65535 numbers the counter passes 0 and the numbers still open.
TEST_F(Cache, NumbersSkipZeroAndOpenOnesWhenTheCounterWraps) {
  CacheRegistry cache;
  WORD first = open(cache, "C:\\MOVIE.TMP", kRead);
  WORD second = open(cache, "C:\\OTHER.TMP", kRead);
  ASSERT_EQ(second, WORD(first + 1));
  WORD last = second;
  for (int i = 0; i < 65536; ++i) {
    WORD number = 0;
    ASSERT_EQ(cache.Open(&number, "C:\\OTHER.TMP", kRead), MC_OK);
    ASSERT_NE(number, 0);
    ASSERT_NE(number, first);
    ASSERT_NE(number, second);
    cache.Close(number);
    last = number;
  }
  EXPECT_EQ(last, WORD(second + 3));  // a whole round passes 0 and the two held
  EXPECT_EQ(cache.Lookup("C:\\OTHER.TMP")->references.size(), 1u);
  cache.Close(first);
  cache.Close(second);
  EXPECT_EQ(cache.BlocksAllocated(), 0u);
}

TEST_F(Cache, FileDeletedUnderAnOpenReferenceLeavesCodesAndBlocks) {
  CacheRegistry cache(16, 8);
  WORD writer = open(cache, "C:\\MOVIE.TMP", kWrite);
  std::vector<uint8_t> bytes = pattern(200, 5);
  DWORD n = 0;
  ASSERT_EQ(cache.Write(writer, bytes.data(), 200, &n), MC_OK);
  std::remove((root + "/MOVIE.TMP").c_str());
  WORD reader = open(cache, "C:\\MOVIE.TMP", kRead);
  std::vector<uint8_t> got(200);
  // What the blocks hold is read; the first block that must come from the
  // file fails.
  LONG result = cache.Read(reader, got.data(), 200, &n);
  EXPECT_EQ(result, MC_READ_FAILED);
  EXPECT_TRUE(std::equal(got.begin(), got.begin() + n, bytes.begin()));
  EXPECT_EQ(cache.Write(writer, bytes.data(), 16, &n), MC_OK);  // its own handle still writes
  EXPECT_LE(cache.BlocksAllocated(), 8u);
  cache.Close(reader);
  cache.Close(writer);
  EXPECT_EQ(cache.BlocksAllocated(), 0u);
}

// A writer and readers on one name in interleaved random steps, each read
// checked against the model.
TEST(CacheModel, RandomProgramsAgreeWithTheModel) {
  std::mt19937 random(64);
  for (int run = 0; run < 1000; ++run) {
    std::vector<uint8_t> program(2 + random() % 600);
    for (uint8_t &b : program) b = uint8_t(random());
    ASSERT_TRUE(mc_FuzzOne(program.data(), program.size())) << "run " << run;
  }
}

TEST(CacheFuzzCorpus, EveryInputRunsCleanly) {
  const auto files = cvtest_FilesIn(CV_SOURCE_DIR "/plugins/movie/fuzz/cache-corpus");
  ASSERT_GE(files.size(), 4u);
  for (const std::string &file : files) {
    const std::string bytes = cvtest_ReadFile(file);
    EXPECT_TRUE(mc_FuzzOne(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size())) << file;
  }
}

}  // namespace
