// CFile's open modes and sharing, its reads, writes, seeks and length, and
// the causes its failures carry; CString as the plug-ins use it.
#include "appfw/affile.h"

#include "win16/dosfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <unistd.h>

namespace {

// Runs CFile against real files in a temporary folder that stands as the root of the DOS paths, so
// C:\ONE.TMP is ONE.TMP in that folder. Each fixture test gets a fresh folder from SetUp, may
// plant files in it with make, and loses it in TearDown. The tests cover plain input and output,
// sharing between handles, failed opens, closed files and locked ranges. The last two need no
// folder: they check the cause tables and CString directly.
class AppFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X characters in place with the name it made.
    char folder[] = "/tmp/appfw-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    root = folder;
    ASSERT_TRUE(w16dos_SetRoot(folder));
  }
  void TearDown() override {
    w16dos_SetShareLoaded(TRUE);
    // The root is unset before the folder it points to is deleted.
    w16dos_SetRoot(nullptr);
    std::system(("rm -rf " + root).c_str());
  }
  // Writes through the C library rather than CFile, so a test's input does not depend on the code
  // it checks.
  void make(const char *name, const std::string &bytes) {
    FILE *f = std::fopen((root + "/" + name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  std::string root;
};

TEST_F(AppFile, WritesReadsSeeksAndMeasures) {
  CFile file;
  ASSERT_TRUE(file.Open("C:\\MOVIE.TMP", CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary));
  EXPECT_NE(file.m_hFile, CFile::hFileNull);
  EXPECT_EQ(file.GetFilePath(), "C:\\MOVIE.TMP");
  file.Write("abcdefgh", 8);
  file.Flush();
  EXPECT_EQ(file.GetLength(), 8u);
  EXPECT_EQ(file.GetPosition(), 8u);
  // Three back from the end of 8 bytes is 5, which leaves only "fgh" for the read of 8 below.
  EXPECT_EQ(file.Seek(-3, CFile::end), 5);
  char got[8] = {};
  EXPECT_EQ(file.Read(got, 8), 3u);
  EXPECT_EQ(std::string(got, 3), "fgh");
  EXPECT_EQ(file.Read(got, 8), 0u);  // the end is no error
  file.SeekToBegin();
  EXPECT_EQ(file.Seek(2, CFile::current), 2);
  EXPECT_EQ(file.SeekToEnd(), 8u);
  file.SetLength(4);
  EXPECT_EQ(file.GetLength(), 4u);
  file.Close();
  EXPECT_EQ(file.m_hFile, CFile::hFileNull);
  EXPECT_TRUE(file.GetFilePath().IsEmpty());
}

// The download's two opens: a binary write that denies other writers
// (0x8021) and binary reads that deny nothing (0x8040).
TEST_F(AppFile, DownloadModesShareAsSharePrescribes) {
  make("GROW.TMP", "");
  CFile writer;
  ASSERT_TRUE(writer.Open("C:\\GROW.TMP", 0x8021));
  CFile reader;
  ASSERT_TRUE(reader.Open("C:\\GROW.TMP", 0x8040));
  writer.Write("xyz", 3);
  // Zero-filled, so after three bytes are read the fourth ends the string for EXPECT_STREQ.
  char got[4] = {};
  // The reader has its own position, still 0, so it sees all that the writer has just written.
  EXPECT_EQ(reader.Read(got, 4), 3u);
  EXPECT_STREQ(got, "xyz");

  CFile second;
  CFileException error;
  // The first writer is still open and denies other writers, so a second open for writing is
  // refused although the reader's was allowed.
  EXPECT_FALSE(second.Open("C:\\GROW.TMP", 0x8021, &error));
  EXPECT_EQ(error.m_cause, CFileException::sharingViolation);
  EXPECT_EQ(error.m_lOsError, DOS_ERROR_SHARING_VIOLATION);
  EXPECT_EQ(second.m_hFile, CFile::hFileNull);
  // A reader cannot write.
  EXPECT_THROW(reader.Write("a", 1), CFileException);
}

// One row of the failed-open cases: the name becomes the test's suffix, and the cause is what both
// ways of opening must report.
struct OpenFailure {
  const char *name;
  const char *path;
  UINT flags;
  int cause;
};
// GoogleTest finds this by its name and prints the case's name instead of the struct's bytes.
void PrintTo(const OpenFailure &c, std::ostream *out) { *out << c.name; }

const OpenFailure kOpenFailures[] = {
    {"Missing", "C:\\NONE.TMP", CFile::modeRead, CFileException::fileNotFound},
    {"MissingFolder", "C:\\NOFOLDER\\A.TMP", CFile::modeRead, CFileException::badPath},
    {"NullName", nullptr, CFile::modeRead, CFileException::badPath},
};

class AppFileOpen : public AppFile, public ::testing::WithParamInterface<OpenFailure> {};

TEST_P(AppFileOpen, FailsWithItsCauseAndTheThrowingFormThrowsIt) {
  const OpenFailure &c = GetParam();
  CFile file;
  CFileException error;
  EXPECT_FALSE(file.Open(c.path, c.flags, &error));
  EXPECT_EQ(error.m_cause, c.cause);
  EXPECT_FALSE(file.Open(c.path, c.flags));  // without a record to fill
  try {
    CFile thrown(c.path, c.flags);
    // Reached only when the constructor did not throw.
    ADD_FAILURE() << "opened";
  } catch (const CFileException &e) {
    EXPECT_EQ(e.m_cause, c.cause);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, AppFileOpen, ::testing::ValuesIn(kOpenFailures),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(AppFile, ClosedFileThrowsInvalidFileAndTooManyFilesIsItsOwnCause) {
  CFile file;
  // The plus sign turns each lambda into a plain function pointer, giving the list one element
  // type. Read asks for one byte because a count of 0 returns before the closed-file check.
  for (auto call : {+[](CFile &f) { f.GetLength(); }, +[](CFile &f) { f.Seek(0, CFile::begin); },
                    +[](CFile &f) { char b; f.Read(&b, 1); }, +[](CFile &f) { f.Close(); }}) {
    try {
      call(file);
      ADD_FAILURE() << "a closed file answered";
    } catch (const CFileException &e) {
      EXPECT_EQ(e.m_cause, CFileException::invalidFile);
    }
  }
  file.Abort();  // closing nothing is quiet

  make("ONE.TMP", "1");
  // With a limit of 0 even the first open fails, though the file exists.
  w16dos_SetFileLimit(0);
  CFileException error;
  EXPECT_FALSE(file.Open("C:\\ONE.TMP", CFile::modeRead, &error));
  EXPECT_EQ(error.m_cause, CFileException::tooManyOpenFiles);
  // TearDown does not touch the limit, so the test raises it again itself.
  w16dos_SetFileLimit(250);
}

TEST_F(AppFile, LockedRangeRefusesAnotherHandlesReadAsAFileError) {
  make("LOCK.TMP", "0123456789");
  // Both opens deny nothing; otherwise sharing would refuse the second before any lock was tried.
  CFile owner("C:\\LOCK.TMP", CFile::modeReadWrite | CFile::shareDenyNone);
  CFile other("C:\\LOCK.TMP", CFile::modeRead | CFile::shareDenyNone);
  owner.LockRange(0, 4);
  char got[4];
  // The read would start at 0, inside the locked bytes 0 to 3. Only the exception's type is
  // checked, not its cause.
  EXPECT_THROW(other.Read(got, 4), CFileException);
  try {
    // Byte 2 lies inside the range already held, and the overlap is refused even to the handle
    // that holds it.
    owner.LockRange(2, 1);
    ADD_FAILURE() << "overlapping lock";
  } catch (const CFileException &e) {
    EXPECT_EQ(e.m_cause, CFileException::lockViolation);
  }
  owner.UnlockRange(0, 4);
  EXPECT_EQ(other.Read(got, 4), 4u);
}

TEST(AppFileCauses, DosErrorsAndErrnosMapToCauses) {
  struct Row {
    LONG code;
    int cause;
  };
  // 21 falls in the device range, 32 to 39 lie above it and come from the table, and 999 matches
  // nothing.
  for (Row r : {Row{0, CFileException::none}, Row{2, CFileException::fileNotFound}, Row{3, CFileException::badPath},
                Row{4, CFileException::tooManyOpenFiles}, Row{5, CFileException::accessDenied},
                Row{21, CFileException::hardIO}, Row{32, CFileException::sharingViolation},
                Row{33, CFileException::lockViolation}, Row{38, CFileException::endOfFile},
                Row{39, CFileException::diskFull}, Row{999, CFileException::generic}})
    EXPECT_EQ(CFileException::OsErrorToException(r.code), r.cause) << r.code;
  EXPECT_EQ(CFileException::ErrnoToException(ENOENT), CFileException::fileNotFound);
  EXPECT_EQ(CFileException::ErrnoToException(ENOSPC), CFileException::diskFull);
  EXPECT_EQ(CFileException::ErrnoToException(0), CFileException::none);
}

TEST(AppString, CopiesComparesExactlyAndFillsThroughItsBuffer) {
  CString a = "Movie.MOV";
  CString b = a;
  b += ".TMP";
  EXPECT_EQ(a, "Movie.MOV");
  EXPECT_FALSE(a == "MOVIE.MOV");  // case counts
  EXPECT_EQ(b.GetLength(), 13);
  // The string grows from 13 characters to 64; snprintf fills 8 and a zero, and ReleaseBuffer cuts
  // the length back to 8.
  char *room = b.GetBuffer(64);
  std::snprintf(room, 64, "C:\\%s", "X.MOV");
  b.ReleaseBuffer();
  EXPECT_EQ(b, "C:\\X.MOV");
  // "Movie.MOV" has 9 characters, so index 9 is the one just joined on.
  EXPECT_EQ((a + CString("!")).GetAt(9), '!');
  CString empty(nullptr);
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_STREQ(static_cast<const char *>(empty), "");
}

}  // namespace
