// The stream file: the atom scanner over blocks split anywhere, cache and
// plain mode and the one switch between them, and the probe of file
// sharing with SHARE loaded, unloaded and with no file handle left.
#include "mpstream.h"

#include "win16/dosfile.h"
#include "win16/msgbox.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string atom(const char *type, size_t body, char fillWith = 'x') {
  const uint32_t size = static_cast<uint32_t>(body + 8);
  std::string a{static_cast<char>(size >> 24), static_cast<char>(size >> 16), static_cast<char>(size >> 8),
                static_cast<char>(size)};
  return a + type + std::string(body, fillWith);
}

// Feeds the bytes in blocks of the sizes given (the rest in one): the
// offset of the last byte of the block that completed the header, -1 when
// none did.
long completedAt(const std::string &bytes, const std::vector<size_t> &blocks) {
  AtomScanner s;
  size_t at = 0;
  for (size_t i = 0; at < bytes.size(); ++i) {
    const size_t n = i < blocks.size() ? std::min(blocks[i], bytes.size() - at) : bytes.size() - at;
    const bool done = s.Feed(reinterpret_cast<const BYTE *>(bytes.data() + at), static_cast<DWORD>(n));
    at += n;
    if (done) return static_cast<long>(at - 1);
  }
  return -1;
}

// The offset of the last byte of the block that holds byte `target`.
long blockEnd(const std::vector<size_t> &blocks, size_t total, size_t target) {
  size_t at = 0;
  for (size_t i = 0; at < total; ++i) {
    at += i < blocks.size() ? std::min(blocks[i], total - at) : total - at;
    if (at > target) return static_cast<long>(at - 1);
  }
  return -1;
}

TEST(AtomScanner, TheHeaderCompletesWithTheLastByteOfTheMovieAtomWhereverTheBlocksSplit) {
  const std::string movie = atom("ftyp", 12) + atom("mdat", 300) + atom("moov", 77) + atom("mdat", 40);
  const size_t last = 20 + 308 + 85 - 1;
  std::vector<std::vector<size_t>> splits = {{}, std::vector<size_t>(movie.size(), 1),
                                             {3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37}};
  for (size_t split = 1; split < movie.size(); ++split) splits.push_back({split});  // every split in two
  for (size_t a = 320; a < 420; ++a) splits.push_back({a, 1, 2, 3});                // the movie atom in pieces
  for (const auto &blocks : splits)
    ASSERT_EQ(completedAt(movie, blocks), blockEnd(blocks, movie.size(), last))
        << (blocks.empty() ? 0 : blocks[0]) << " of " << blocks.size();

  // An empty movie atom completes with its header's last byte.
  EXPECT_EQ(completedAt(atom("moov", 0) + atom("mdat", 5), {8}), 7);
  const struct {
    const char *name;
    std::string bytes;
  } never[] = {
      {"a first atom's size below 8", std::string("\0\0\0\x07moov", 8) + atom("moov", 4)},
      {"a size of 0 after an atom", atom("free", 2) + std::string(8, '\0') + atom("moov", 1)},
      {"a movie atom not yet whole", atom("mdat", 3) + atom("moov", 10).substr(0, 17)},
      {"a size past 2^31 swallowing the rest", std::string("\x80\0\0\0mdat", 8) + atom("moov", 4)},
  };
  for (const auto &c : never) EXPECT_EQ(completedAt(c.bytes, {}), -1) << c.name;
}

class Stream : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/mpstream-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    root = folder;
    ASSERT_TRUE(w16dos_SetRoot(folder));
    std::ofstream(root + "/MOVIE.TMP", std::ios::binary);
  }
  void TearDown() override {
    w16dos_SetShareLoaded(TRUE);
    w16dos_SetFileLimit(250);
    w16dos_SetRoot(nullptr);
    std::system(("rm -rf " + root).c_str());
  }
  std::string hostBytes(const char *name) {
    std::ifstream in(root + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  DWORD write(StreamFile &f, const std::string &bytes) { return f.Write(bytes.data(), static_cast<DWORD>(bytes.size())); }
  std::string root;
};

TEST_F(Stream, ARecentHostWithSharingWritesThroughTheCacheWhereAReaderSeesTheBytes) {
  CacheRegistry cache;
  StreamFile f("C:\\MOVIE.TMP", 0x000B, cache);
  ASSERT_EQ(f.cacheMode, 1);
  ASSERT_TRUE(f.IsOpen());
  EXPECT_EQ(f.fileName, "C:\\MOVIE.TMP");
  const std::string movie = atom("moov", 20) + atom("mdat", 10);
  EXPECT_EQ(write(f, movie.substr(0, 20)), 20u);
  EXPECT_EQ(f.headerComplete, 0);
  EXPECT_EQ(write(f, movie.substr(20)), movie.size() - 20);
  EXPECT_EQ(f.headerComplete, 1);
  WORD reader = 0;
  ASSERT_EQ(cache.Open(&reader, "C:\\MOVIE.TMP", 0x8040), MC_OK);
  EXPECT_EQ(cache.Size(reader), movie.size());
  std::string got(movie.size(), '\0');
  DWORD read = 0;
  EXPECT_EQ(cache.Read(reader, got.data(), static_cast<DWORD>(got.size()), &read), MC_OK);
  EXPECT_EQ(got, movie);
  cache.Close(reader);
  EXPECT_EQ(write(f, ""), 0u);
  EXPECT_EQ(f.Write(nullptr, 5), 0u);

  // Giving up the cache: closed, then the same file appended to plainly.
  EXPECT_TRUE(f.Close());
  EXPECT_FALSE(f.Close());
  EXPECT_EQ(write(f, "late"), 0u);  // a closed file takes nothing
  f.cacheMode = 0;
  ASSERT_EQ(f.Open(TRUE, "C:\\MOVIE.TMP"), MC_OK);
  EXPECT_EQ(write(f, "tail"), 4u);
  EXPECT_TRUE(f.Close());
  EXPECT_EQ(cache.Lookup("C:\\MOVIE.TMP"), nullptr);
  EXPECT_EQ(hostBytes("MOVIE.TMP"), movie + "tail");
}

TEST_F(Stream, AnOldHostOrNoSharingWritesAPlainFileThatDeniesOthersWriting) {
  for (WORD host : {WORD{0x0008}, WORD{0x0009}}) {
    SCOPED_TRACE(host);
    w16dos_SetShareLoaded(host == 0x0009 ? FALSE : TRUE);
    CacheRegistry cache;
    StreamFile f("C:\\MOVIE.TMP", host, cache);
    EXPECT_EQ(f.cacheMode, 0);
    ASSERT_TRUE(f.IsOpen());
    if (host == 0x0008) {  // SHARE keeps a second writer out
      INT16 other = dos_sopen("C:\\MOVIE.TMP", DOS_O_WRONLY, DOS_SH_DENYNO, 0);
      EXPECT_LT(other, 0);
    }
    const std::string big(70000, 'b');  // past one 16-bit write
    EXPECT_EQ(write(f, big), big.size());
    EXPECT_TRUE(f.Close());
    EXPECT_EQ(hostBytes("MOVIE.TMP"), big);
    EXPECT_EQ(cache.Lookup("C:\\MOVIE.TMP"), nullptr);
  }
  // The sharing box was shown once, for the host without SHARE.
  const W16MessageBoxRecord box = w16_MessageBoxRecord();
  EXPECT_EQ(box.calls, 1u);
  EXPECT_STREQ(box.lastCaption, "Vistrel Plug-In Error");
  EXPECT_EQ(box.lastStyle, UINT{MB_SYSTEMMODAL | MB_ICONEXCLAMATION | MB_OK});
}

TEST_F(Stream, OpenFailuresAreResultCodes) {
  w16dos_SetShareLoaded(FALSE);
  CacheRegistry cache;
  StreamFile missing("C:\\NONE\\MOVIE.TMP", 0x000B, cache);
  EXPECT_FALSE(missing.IsOpen());
  EXPECT_EQ(missing.Open(FALSE, "C:\\NONE\\MOVIE.TMP"), MC_NOT_WRITABLE);
  EXPECT_TRUE(missing.fileName.IsEmpty());
  EXPECT_EQ(write(missing, "x"), 0u);
  w16dos_SetShareLoaded(TRUE);
  StreamFile cached("C:\\MOVIE.TMP", 0x000B, cache);
  ASSERT_EQ(cached.cacheMode, 1);
  EXPECT_NE(cached.Open(FALSE, "C:\\NONE\\OTHER.TMP"), MC_OK);
  EXPECT_EQ(cached.cacheReference, 0);
}

TEST_F(Stream, TheSharingProbeWorksWithShareAndLeavesNoFile) {
  EXPECT_TRUE(mp_IsFileSharingAvailable());
  EXPECT_EQ(w16_MessageBoxRecord().calls, 0u);
  std::string command = "ls -A " + root + "/TEMP 2>/dev/null | wc -l";
  FILE *p = popen(command.c_str(), "r");
  char count[16] = {};
  ASSERT_NE(std::fgets(count, sizeof count, p), nullptr);
  pclose(p);
  EXPECT_STREQ(count, "0\n");
}

TEST_F(Stream, WithoutShareTheProbeSaysSoOnce) {
  w16dos_SetShareLoaded(FALSE);
  EXPECT_FALSE(mp_IsFileSharingAvailable());
  EXPECT_FALSE(mp_IsFileSharingAvailable());
  const W16MessageBoxRecord box = w16_MessageBoxRecord();
  EXPECT_EQ(box.calls, 1u);
  EXPECT_EQ(std::string(box.lastText).rfind("The plug-in has detected that file sharing is not enabled.", 0), 0u);
  EXPECT_EQ(box.lastOwner, 0);
}

TEST_F(Stream, WithNoFileHandleLeftTheProbeAsksForMoreOnce) {
  w16dos_SetFileLimit(0);
  EXPECT_FALSE(mp_IsFileSharingAvailable());
  w16dos_SetShareLoaded(FALSE);
  w16dos_SetFileLimit(250);
  EXPECT_FALSE(mp_IsFileSharingAvailable());  // the one flag: no second box
  const W16MessageBoxRecord box = w16_MessageBoxRecord();
  EXPECT_EQ(box.calls, 1u);
  EXPECT_EQ(std::string(box.lastText).rfind("The plug-in has detected a lack of system file handles.", 0), 0u);
  EXPECT_EQ(box.lastStyle, UINT{MB_TASKMODAL | MB_ICONEXCLAMATION | MB_OK});
}

}  // namespace
