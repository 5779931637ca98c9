/*
 * Checks the file calls of a 16-bit Windows program against a host folder that serves as drive C:.
 * Tests lay out files with the host helpers, act through OpenFile, the _l calls or the DOS C
 * calls, and then look at the host folder again, so that both the answer and the effect on disk
 * are checked. The three families work on the same handles, and share the sharing modes, the
 * region locks and the file limit. An open handle keeps its sharing mode and locks in force, so
 * tests close their files before a step that must start fresh.
 */
#include "win16/kfile.h"

#include "win16/clock.h"
#include "win16/dosfile.h"

#include <gtest/gtest.h>

#include "dosroot_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A fresh host folder as drive C: for each test, and a driven clock.
class KernelFile : public DosRootTest {
 protected:
  // The clock is set to 0 because GetTempFileName takes its numbers from it: an expected name such
  // as ~WTF0001.TMP depends on that start.
  void SetUp() override {
    DosRootTest::SetUp();
    w16_DriveClock(0, 0, FALSE);
  }
};

TEST_F(KernelFile, OpenFileFillsItsRecordAndAnswersDosErrors) {
  hostFile("a.txt", "alpha");
  hostFile("ro.txt", "keep");
  ASSERT_EQ(chmod((root + "/ro.txt").c_str(), 0444), 0);
  hostFolder("sub");
  // A link that leads out of the root must be refused, though its own name lies inside.
  ASSERT_EQ(symlink("/etc/passwd", (root + "/link.txt").c_str()), 0);
  // Each row gives a name and mode, the DOS error, and the full path the record must show. A slash
  // counts as a backslash, so /etc/passwd is looked for as C:\ETC\PASSWD under the root. The path
  // is empty for a name that climbs above the root or sits on drive D.
  struct Case {
    const char *name;
    UINT style;
    UINT error;  // 0: opens
    const char *path;
  } cases[] = {
      {"a.txt", OF_READ, 0, "C:\\A.TXT"},
      {"c:/A.TXT", OF_READWRITE | OF_SHARE_DENY_NONE, 0, "C:\\A.TXT"},
      {"missing.txt", OF_READ, DOS_ERROR_FILE_NOT_FOUND, "C:\\MISSING.TXT"},
      {"nodir\\x.txt", OF_READ, DOS_ERROR_PATH_NOT_FOUND, "C:\\NODIR\\X.TXT"},
      {"nodir\\x.txt", OF_CREATE | OF_WRITE, DOS_ERROR_PATH_NOT_FOUND, "C:\\NODIR\\X.TXT"},
      {"sub", OF_READ, DOS_ERROR_ACCESS_DENIED, "C:\\SUB"},
      {"ro.txt", OF_WRITE, DOS_ERROR_ACCESS_DENIED, "C:\\RO.TXT"},
      {"link.txt", OF_READ, DOS_ERROR_ACCESS_DENIED, "C:\\LINK.TXT"},
      {"a.txt", 3, DOS_ERROR_INVALID_ACCESS, "C:\\A.TXT"},
      {"a.txt", OF_READ | 0x50, DOS_ERROR_INVALID_ACCESS, "C:\\A.TXT"},
      {"..\\a.txt", OF_READ, DOS_ERROR_PATH_NOT_FOUND, ""},
      {"/etc/passwd", OF_READ, DOS_ERROR_PATH_NOT_FOUND, "C:\\ETC\\PASSWD"},
      {"D:\\a.txt", OF_READ, DOS_ERROR_PATH_NOT_FOUND, ""},
  };
  for (const Case &c : cases) {
    OFSTRUCT of;
    // A pattern in the record beforehand shows that the fields checked below were written by this
    // call, on failure too.
    std::memset(&of, 0x5A, sizeof of);
    HFILE h = OpenFile(c.name, &of, c.style);
    EXPECT_EQ(of.cBytes, sizeof(OFSTRUCT)) << c.name;
    EXPECT_NE(of.fFixedDisk, 0) << c.name;
    EXPECT_EQ(of.nErrCode, c.error) << c.name;
    EXPECT_STREQ(of.szPathName, c.path) << c.name;
    if (c.error == 0) {
      // Handles 0 to 4 are the DOS standard devices, so a file's handle is 5 or more.
      EXPECT_GE(h, 5) << c.name;
      EXPECT_EQ(_lclose(h), 0);
    } else {
      EXPECT_EQ(h, HFILE_ERROR) << c.name;
    }
  }
  // A null record fails the call, though a.txt exists.
  EXPECT_EQ(OpenFile("a.txt", nullptr, OF_READ), HFILE_ERROR);
  EXPECT_EQ(hostBytes("ro.txt"), "keep");
  // OF_CREATE makes a file, not the folders on the way to it.
  EXPECT_FALSE(hostExists("NODIR"));
}

TEST_F(KernelFile, ExistParseReopenAndCreate) {
  hostFile("a.txt", "alpha");
  OFSTRUCT of;
  // OF_EXIST opens and closes again.
  HFILE h = OpenFile("A.TXT", &of, OF_EXIST);
  // The answer looks like a handle but is already closed, so closing it again fails.
  EXPECT_GE(h, 5);
  EXPECT_EQ(_lclose(h), HFILE_ERROR);
  EXPECT_EQ(OpenFile("b.txt", &of, OF_EXIST), HFILE_ERROR);
  EXPECT_EQ(of.nErrCode, DOS_ERROR_FILE_NOT_FOUND);

  // OF_PARSE only fills the record.
  EXPECT_EQ(OpenFile("dir\\new.txt", &of, OF_PARSE | OF_CREATE), 0);
  EXPECT_STREQ(of.szPathName, "C:\\DIR\\NEW.TXT");
  EXPECT_FALSE(hostExists("dir"));

  // OF_CREATE empties the file; with OF_READ the handle writes too.
  h = OpenFile("a.txt", &of, OF_CREATE);
  ASSERT_GE(h, 5);
  EXPECT_EQ(hostBytes("a.txt"), "");
  // OF_CREATE alone has OF_READ as its access, since that is 0; the write still goes through.
  EXPECT_EQ(_lwrite(h, "made", 4), 4u);
  EXPECT_EQ(_lclose(h), 0);
  EXPECT_EQ(hostBytes("a.txt"), "made");

  // OF_REOPEN takes the path the record kept.
  std::strcpy(of.szPathName, "C:\\A.TXT");
  // The name is null here, so the path can come only from the record.
  h = OpenFile(nullptr, &of, OF_REOPEN | OF_READ);
  ASSERT_GE(h, 5);
  // Eight zero bytes with four read over them leave a terminator for the string comparison.
  char buffer[8] = {};
  EXPECT_EQ(_lread(h, buffer, sizeof buffer), 4u);
  EXPECT_STREQ(buffer, "made");
  _lclose(h);
}

TEST_F(KernelFile, NamesWithoutAFolderAreLookedForInTheWindowsFolders) {
  hostFolder("WINDOWS");
  hostFolder("WINDOWS/SYSTEM");
  hostFile("WINDOWS/SYSTEM/drv.ini", "system");
  hostFile("WINDOWS/both.ini", "windows");
  hostFile("WINDOWS/SYSTEM/both.ini", "system");
  OFSTRUCT of;
  struct Case {
    const char *name, *path;
  } cases[] = {{"drv.ini", "C:\\WINDOWS\\SYSTEM\\DRV.INI"}, {"both.ini", "C:\\WINDOWS\\BOTH.INI"}};
  // drv.ini exists in SYSTEM alone and is found there; both.ini exists in both folders, and the
  // WINDOWS copy wins.
  for (const Case &c : cases) {
    HFILE h = OpenFile(c.name, &of, OF_READ);
    EXPECT_GE(h, 5) << c.name;
    EXPECT_STREQ(of.szPathName, c.path);
    _lclose(h);
  }
  // A path with a folder is not searched, and creation stays in the root.
  EXPECT_EQ(OpenFile("C:\\drv.ini", &of, OF_READ), HFILE_ERROR);
  // Creating must not follow the search, or it would empty the system copy of drv.ini.
  HFILE h = OpenFile("drv.ini", &of, OF_CREATE);
  EXPECT_STREQ(of.szPathName, "C:\\DRV.INI");
  _lclose(h);
  EXPECT_EQ(hostBytes("WINDOWS/SYSTEM/drv.ini"), "system");

  char buffer[32];
  // The length leaves out the terminator: 10 and 17 characters. A buffer of 17 can't hold 17
  // characters and the terminator, so the answer becomes the 18 needed.
  EXPECT_EQ(GetWindowsDirectory(buffer, sizeof buffer), 10u);
  EXPECT_STREQ(buffer, "C:\\WINDOWS");
  EXPECT_EQ(GetSystemDirectory(buffer, sizeof buffer), 17u);
  EXPECT_STREQ(buffer, "C:\\WINDOWS\\SYSTEM");
  EXPECT_EQ(GetSystemDirectory(buffer, 17), 18u);  // too small: the size needed
}

TEST_F(KernelFile, DeleteRemovesFilesInsideTheRootOnly) {
  hostFile("gone.txt", "x");
  hostFile("ro.txt", "keep");
  ASSERT_EQ(chmod((root + "/ro.txt").c_str(), 0444), 0);
  hostFolder("dir");
  // This file sits beside the root on the host, and link.txt in the root points at it. Deleting by
  // the link's name must touch neither.
  std::string outside = root + "-outside.txt";
  std::ofstream(outside) << "outside";
  ASSERT_EQ(symlink(outside.c_str(), (root + "/link.txt").c_str()), 0);
  OFSTRUCT of;
  EXPECT_EQ(OpenFile("gone.txt", &of, OF_DELETE), 1);
  EXPECT_FALSE(hostExists("gone.txt"));
  struct Case {
    const char *name;
    UINT error;
  } refusals[] = {
      {"gone.txt", DOS_ERROR_FILE_NOT_FOUND}, {"ro.txt", DOS_ERROR_ACCESS_DENIED},
      {"dir", DOS_ERROR_ACCESS_DENIED},       {"link.txt", DOS_ERROR_ACCESS_DENIED},
      {"..\\outside.txt", DOS_ERROR_PATH_NOT_FOUND},
      {outside.c_str(), DOS_ERROR_PATH_NOT_FOUND},
      {"none\\x.txt", DOS_ERROR_PATH_NOT_FOUND},
  };
  // A folder, a read-only file and a link are denied access, while names that lead out of the
  // root, or through a folder that doesn't exist, answer path not found. The first row is the file
  // deleted just above.
  for (const Case &c : refusals) {
    EXPECT_EQ(OpenFile(c.name, &of, OF_DELETE), HFILE_ERROR) << c.name;
    EXPECT_EQ(of.nErrCode, c.error) << c.name;
  }
  EXPECT_TRUE(hostExists("dir"));
  EXPECT_TRUE(hostExists("link.txt"));
  std::ifstream in(outside);
  std::string kept;
  in >> kept;
  EXPECT_EQ(kept, "outside");
  // Removed by hand, as it lies outside the fixture's folder.
  unlink(outside.c_str());
}

TEST_F(KernelFile, TheLowLevelCallsReadWriteSeekAndCut) {
  HFILE h = _lcreat("data.bin", 0);
  ASSERT_GE(h, 5);
  EXPECT_EQ(_lwrite(h, "0123456789", 10), 10u);
  // The last argument is the origin: 0 start, 1 current position, 2 end. Four back from the end of
  // 10 is 6, and the byte read there is '6'.
  EXPECT_EQ(_llseek(h, 0, 1), 10);
  EXPECT_EQ(_llseek(h, -4, 2), 6);
  char c = 0;
  EXPECT_EQ(_lread(h, &c, 1), 1u);
  EXPECT_EQ(c, '6');
  EXPECT_EQ(_llseek(h, 4, 0), 4);
  EXPECT_EQ(_lwrite(h, "", 0), 0u);  // writing nothing cuts the file here
  EXPECT_EQ(_llseek(h, 8, 0), 8);
  EXPECT_EQ(_lwrite(h, nullptr, 0), 0u);  // ... or extends it with zeros
  EXPECT_EQ(_lclose(h), 0);
  // Cut at 4, then extended to 8. The length is given because a plain literal would stop at the
  // first zero byte.
  EXPECT_EQ(hostBytes("data.bin"), std::string("0123\0\0\0\0", 8));

  // Big blocks through the 32-bit calls, untranslated.
  std::string big(100000, '\0');
  // 100000 bytes are more than a 16-bit count can carry. A newline at each multiple of 251 would
  // change the file's size if text translation were applied, and the comparisons would fail.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i % 251 == 0 ? '\n' : 'a' + i % 26);
  h = _lcreat("big.bin", 0);
  EXPECT_EQ(_hwrite(h, big.data(), static_cast<LONG>(big.size())), 100000);
  EXPECT_EQ(_llseek(h, 0, 0), 0);
  std::string back(100010, '\0');
  // Asking for 100010 bytes gives the 100000 there are; a short read at the end isn't an error.
  EXPECT_EQ(_hread(h, back.data(), static_cast<LONG>(back.size())), 100000);
  back.resize(100000);
  EXPECT_EQ(back, big);
  _lclose(h);
  EXPECT_EQ(hostBytes("big.bin"), big);

  h = _lopen("big.bin", OF_READ);
  ASSERT_GE(h, 5);
  EXPECT_EQ(_lwrite(h, "x", 1), static_cast<UINT>(HFILE_ERROR));  // opened for reading
  _lclose(h);
  EXPECT_EQ(_lopen("none.bin", OF_READ), HFILE_ERROR);
  EXPECT_EQ(_lopen("big.bin", 3), HFILE_ERROR);
  // 99 names no open file, and each of these calls answers its own failure value.
  EXPECT_EQ(_lread(99, &c, 1), static_cast<UINT>(HFILE_ERROR));
  EXPECT_EQ(_lclose(99), HFILE_ERROR);
  EXPECT_EQ(_llseek(99, 0, 0), -1);
}

TEST_F(KernelFile, CreateWithTheReadOnlyAttributeStillWritesThroughItsHandle) {
  // Attribute 1 is read-only. It binds later opens, while the handle from the creation keeps its
  // right to write.
  HFILE h = _lcreat("ro.dat", 1);
  ASSERT_GE(h, 5);
  EXPECT_EQ(_lwrite(h, "abc", 3), 3u);
  _lclose(h);
  EXPECT_EQ(hostBytes("ro.dat"), "abc");
  EXPECT_EQ(_lopen("ro.dat", OF_WRITE), HFILE_ERROR);
  EXPECT_EQ(_lcreat("ro.dat", 0), HFILE_ERROR);  // can't be emptied either
  EXPECT_EQ(hostBytes("ro.dat"), "abc");
}

TEST_F(KernelFile, TemporaryFileNames) {
  EXPECT_EQ(GetTempDrive(0), 'C');
  char name[144];
  // With unique 0 the call picks a number and makes an empty file; otherwise it only builds the
  // name and answers the number given. The prefix is cut to three letters, ABCDEF to ABC. A null
  // prefix counts as empty, which is why its row gets 2 after the empty row took 1.
  struct Case {
    BYTE drive;
    const char *prefix;
    UINT unique;
    UINT answer;
    const char *name;
    const char *host;  // the file made, or null
  } cases[] = {
      {0, "WTF", 0, 1, "C:\\TEMP\\~WTF0001.TMP", "TEMP/~WTF0001.TMP"},
      {'C', "wtf", 0, 2, "C:\\TEMP\\~WTF0002.TMP", "TEMP/~WTF0002.TMP"},
      {0, "PFR", 0x1A2B, 0x1A2B, "C:\\TEMP\\~PFR1A2B.TMP", nullptr},
      {0, "ABCDEF", 0xFFFF, 0xFFFF, "C:\\TEMP\\~ABCFFFF.TMP", nullptr},
      {0, "", 0, 1, "C:\\TEMP\\~0001.TMP", "TEMP/~0001.TMP"},
      {0, nullptr, 0, 2, "C:\\TEMP\\~0002.TMP", "TEMP/~0002.TMP"},
      {TF_FORCEDRIVE | 'C', "X", 0, 1, "C:\\~X0001.TMP", "~X0001.TMP"},
      {TF_FORCEDRIVE | 'd', "X", 0, 0, "", nullptr},
      {0, "..\\", 0, 0, "", nullptr},
      {0, "a/b", 7, 0, "", nullptr},
      {0, "a.b", 0, 0, "", nullptr},
      {0, "a*", 0, 0, "", nullptr},
  };
  for (const Case &c : cases) {
    // The filler shows that a refused call still writes an empty name.
    std::memset(name, 'x', sizeof name);
    EXPECT_EQ(GetTempFileName(c.drive, c.prefix, c.unique, name), c.answer) << c.name;
    EXPECT_STREQ(name, c.name);
    if (c.host != nullptr) {
      EXPECT_TRUE(hostExists(c.host)) << c.host;
      EXPECT_EQ(hostBytes(c.host), "") << c.host;
    }
  }
  EXPECT_FALSE(hostExists("TEMP/~PFR1A2B.TMP"));
  // The refused prefix a/b must leave nothing called a in the root.
  EXPECT_FALSE(hostExists("a"));
}

TEST_F(KernelFile, UniqueNumbersStartFromTheClockAndSkipTakenNames) {
  w16_DriveClock(0, 0x0003FFFE, FALSE);  // the clock's low word: FFFE
  char name[144];
  // Each call makes its file, so the next one finds that number taken: FFFE, then FFFF, then past
  // 0 to 1.
  EXPECT_EQ(GetTempFileName(0, "T", 0, name), 0xFFFEu);
  EXPECT_EQ(GetTempFileName(0, "T", 0, name), 0xFFFFu);
  EXPECT_EQ(GetTempFileName(0, "T", 0, name), 1u);  // never 0
  EXPECT_STREQ(name, "C:\\TEMP\\~T0001.TMP");
  std::vector<std::string> names;
  // Nothing moves the clock in this loop, so the 300 names differ because taken numbers are
  // skipped.
  for (int i = 0; i < 300; ++i) {
    ASSERT_NE(GetTempFileName(0, "MNY", 0, name), 0u);
    names.push_back(name);
  }
  // std::unique finds only neighbouring duplicates, so the names are sorted first.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
}

// A font stream's spill file: named on the temporary drive, created,
// written and read back through its handle, closed and deleted by name.
TEST_F(KernelFile, ATemporaryFileLivesFromItsNameToItsDeletion) {
  char name[144];
  ASSERT_NE(GetTempFileName(GetTempDrive(0), "PFR", 0, name), 0u);
  OFSTRUCT of;
  // GetTempFileName has already made an empty file of this name, and OF_CREATE accepts one that
  // exists.
  HFILE h = OpenFile(name, &of, OF_CREATE);
  ASSERT_GE(h, 5);
  EXPECT_STREQ(of.szPathName, name);
  // 37768 bytes are more than a signed 16-bit count can hold; _hread, whose count is a LONG, takes
  // them back in one call.
  std::string font(32768 + 5000, '\0');
  for (size_t i = 0; i < font.size(); ++i) font[i] = static_cast<char>(i * 7);
  EXPECT_EQ(_lwrite(h, font.data(), 32768), 32768u);
  EXPECT_EQ(_lwrite(h, font.data() + 32768, 5000), 5000u);
  EXPECT_EQ(_llseek(h, 0, 0), 0);
  std::string back(font.size(), '\0');
  EXPECT_EQ(_hread(h, back.data(), static_cast<LONG>(back.size())), static_cast<LONG>(font.size()));
  EXPECT_EQ(back, font);
  EXPECT_EQ(_lclose(h), 0);
  EXPECT_EQ(OpenFile(name, &of, OF_DELETE), 1);
  EXPECT_EQ(OpenFile(name, &of, OF_EXIST), HFILE_ERROR);
  // The shell's test succeeds when the listing is empty, so no file may be left in TEMP.
  EXPECT_EQ(std::system(("test -z \"$(ls -A " + root + "/TEMP)\"").c_str()), 0);
}

// The first open's mode in rows, the second's in columns, for a writable
// file: Y when both may be open at once.  Modes are the sharing mode
// (C compatibility, X exclusive, W deny write, R deny read, N deny none)
// with the access (r read, w write, b both).
TEST_F(KernelFile, SharingModesBetweenTwoOpens) {
  const UINT shares[] = {OF_SHARE_COMPAT, OF_SHARE_EXCLUSIVE, OF_SHARE_DENY_WRITE, OF_SHARE_DENY_READ,
                         OF_SHARE_DENY_NONE};
  const UINT accesses[] = {OF_READ, OF_WRITE, OF_READWRITE};
  // Row Nr, column Ww is Y: the first only reads and denies nothing, and the second denies only
  // writing. Row Nw, column Wr is N, because the first already writes.
  const char *matrix[15] = {
      //    Cr Cw Cb Xr Xw Xb Wr Ww Wb Rr Rw Rb Nr Nw Nb
      /* Cr */ "YYY NNN NNN NNN NNN",
      /* Cw */ "YYY NNN NNN NNN NNN",
      /* Cb */ "YYY NNN NNN NNN NNN",
      /* Xr */ "NNN NNN NNN NNN NNN",
      /* Xw */ "NNN NNN NNN NNN NNN",
      /* Xb */ "NNN NNN NNN NNN NNN",
      /* Wr */ "NNN NNN YNN NNN YNN",
      /* Ww */ "NNN NNN NNN YNN YNN",
      /* Wb */ "NNN NNN NNN NNN YNN",
      /* Rr */ "NNN NNN NYN NNN NYN",
      /* Rw */ "NNN NNN NNN NYN NYN",
      /* Rb */ "NNN NNN NNN NNN NYN",
      /* Nr */ "NNN NNN YYY NNN YYY",
      /* Nw */ "NNN NNN NNN YYY YYY",
      /* Nb */ "NNN NNN NNN NNN YYY",
  };
  hostFile("shared.dat", "data");
  // An index is share times 3 plus access, so the two arrays must keep the order of the matrix: 7
  // is OF_SHARE_DENY_WRITE with OF_WRITE, row Ww.
  for (int first = 0; first < 15; ++first) {
    UINT firstMode = shares[first / 3] | accesses[first % 3];
    for (int second = 0; second < 15; ++second) {
      UINT secondMode = shares[second / 3] | accesses[second % 3];
      // Adding second / 3 steps over the blanks between the groups: column 7 is character 9.
      bool allowed = matrix[first][second + second / 3] == 'Y';
      HFILE a = _lopen("shared.dat", static_cast<INT16>(firstMode));
      ASSERT_GE(a, 5);
      OFSTRUCT of;
      // OpenFile leaves its error in the record, which _lopen has no place for.
      HFILE b = OpenFile("shared.dat", &of, secondMode);
      EXPECT_EQ(b >= 0, allowed) << "first " << first << " second " << second;
      EXPECT_EQ(of.nErrCode, allowed ? 0 : DOS_ERROR_SHARING_VIOLATION) << first << "," << second;
      // Both are closed before the next pair, since a handle left open would decide its result.
      if (b >= 0) _lclose(b);
      _lclose(a);
    }
  }
  EXPECT_EQ(hostBytes("shared.dat"), "data");
}

TEST_F(KernelFile, SharingFollowsTheFileNotTheNameAndEndsAtClose) {
  hostFile("one.dat", "1");
  // A hard link gives one file two names, so a check that compared names would let the second open
  // pass.
  ASSERT_EQ(link((root + "/one.dat").c_str(), (root + "/two.dat").c_str()), 0);
  HFILE a = _lopen("ONE.DAT", OF_READWRITE | OF_SHARE_EXCLUSIVE);
  ASSERT_GE(a, 5);
  OFSTRUCT of;
  EXPECT_EQ(OpenFile("two.dat", &of, OF_READ | OF_SHARE_DENY_NONE), HFILE_ERROR);
  EXPECT_EQ(of.nErrCode, DOS_ERROR_SHARING_VIOLATION);
  // The C library's own open is compatibility mode, and creating a file
  // writes it.
  errno = 0;
  EXPECT_EQ(dos_open("one.dat", DOS_O_RDONLY, 0), -1);
  EXPECT_EQ(errno, EACCES);
  // The refusal must come before the file is emptied, as the next line checks.
  EXPECT_EQ(OpenFile("one.dat", &of, OF_CREATE), HFILE_ERROR);
  EXPECT_EQ(hostBytes("one.dat"), "1");
  _lclose(a);
  HFILE b = OpenFile("two.dat", &of, OF_READ | OF_SHARE_DENY_NONE);
  EXPECT_GE(b, 5);
  _lclose(b);
}

TEST_F(KernelFile, CompatibleReadingOfAReadOnlyFileCountsAsDenyWrite) {
  hostFile("ro.dat", "r");
  ASSERT_EQ(chmod((root + "/ro.dat").c_str(), 0444), 0);
  // In the matrix for a writable file, compatible reading and deny-write don't go together; for a
  // read-only file they do, in either order. Denying read, or exclusive use, still shuts the other
  // reader out.
  struct Case {
    UINT first, second;
    bool allowed;
  } cases[] = {
      {OF_READ, OF_READ | OF_SHARE_DENY_WRITE, true},
      {OF_READ | OF_SHARE_DENY_WRITE, OF_READ, true},
      {OF_READ | OF_SHARE_DENY_NONE, OF_READ, true},
      {OF_READ, OF_READ, true},
      {OF_READ, OF_READ | OF_SHARE_DENY_READ, false},
      {OF_READ | OF_SHARE_EXCLUSIVE, OF_READ, false},
  };
  for (const Case &c : cases) {
    HFILE a = _lopen("ro.dat", static_cast<INT16>(c.first));
    ASSERT_GE(a, 5);
    HFILE b = _lopen("ro.dat", static_cast<INT16>(c.second));
    EXPECT_EQ(b >= 0, c.allowed) << c.first << " then " << c.second;
    if (b >= 0) _lclose(b);
    _lclose(a);
  }
}

TEST_F(KernelFile, LockedRegionsRefuseOverlapsAndOtherHandlesIo) {
  hostFile("lock.dat", std::string(100, 'z'));
  HFILE a = _lopen("lock.dat", OF_READWRITE | OF_SHARE_DENY_NONE);
  HFILE b = _lopen("lock.dat", OF_READWRITE | OF_SHARE_DENY_NONE);
  ASSERT_GE(a, 5);
  ASSERT_GE(b, 5);
  // The calls run in order against the regions left by those before. A region stops short of
  // offset + length: 10 + 10 leaves byte 20 free, while 0 + 11 takes in byte 10. For offset 1000
  // with length 0xFFFFFFFF a 32-bit sum would wrap to 999, yet the lock must be granted.
  struct Call {
    HFILE handle;
    BOOL unlock;
    DWORD offset, length;
    UINT error;
  } calls[] = {
      {a, FALSE, 10, 10, 0},                         // a holds 10..19
      {b, FALSE, 15, 5, DOS_ERROR_LOCK_VIOLATION},   // overlaps
      {b, FALSE, 0, 11, DOS_ERROR_LOCK_VIOLATION},   // touches byte 10
      {a, FALSE, 19, 1, DOS_ERROR_LOCK_VIOLATION},   // a's own region too
      {b, FALSE, 20, 5, 0},                          // just after: b holds 20..24
      {b, FALSE, 9, 1, 0},                           // just before
      {b, FALSE, 1000, 0xFFFFFFFF, 0},               // past the end of the file
      {b, TRUE, 10, 10, DOS_ERROR_LOCK_VIOLATION},   // not b's
      {a, TRUE, 10, 5, DOS_ERROR_LOCK_VIOLATION},    // not the region as locked
      {a, FALSE, 30, 0, DOS_ERROR_INVALID_FUNCTION}, // nothing to lock
      {99, FALSE, 0, 1, DOS_ERROR_INVALID_HANDLE},
      {1, FALSE, 0, 1, DOS_ERROR_INVALID_FUNCTION},  // a device
  };
  for (const Call &c : calls)
    EXPECT_EQ(dos_lockregion(c.handle, c.unlock, c.offset, c.length), c.error)
        << c.handle << (c.unlock ? " unlock " : " lock ") << c.offset << "+" << c.length;

  // b can't read or write a's bytes; a can, and b can elsewhere.
  char buffer[8];
  EXPECT_EQ(_llseek(b, 12, 0), 12);
  EXPECT_EQ(_lread(b, buffer, 2), static_cast<UINT>(HFILE_ERROR));
  EXPECT_EQ(_llseek(b, 5, 0), 5);
  EXPECT_EQ(_lwrite(b, "12345678", 8), static_cast<UINT>(HFILE_ERROR));  // reaches 10
  // The refused write changed nothing and left the position at 5, so these four bytes land in 5 to
  // 8.
  EXPECT_EQ(_lwrite(b, "1234", 4), 4u);
  EXPECT_EQ(_llseek(a, 10, 0), 10);
  EXPECT_EQ(_lwrite(a, "AB", 2), 2u);
  EXPECT_EQ(_llseek(a, 20, 0), 20);
  EXPECT_EQ(_lread(a, buffer, 1), static_cast<UINT>(HFILE_ERROR));  // b's region

  // Unlocking frees the region for the others; closing frees all of a's.
  EXPECT_EQ(dos_lockregion(b, TRUE, 20, 5), 0u);
  // a's position is still 20 after the refused read, and that byte is free now.
  EXPECT_EQ(_lread(a, buffer, 1), 1u);
  EXPECT_EQ(dos_lockregion(a, FALSE, 40, 2), 0u);
  EXPECT_EQ(_lclose(a), 0);
  // 10 + 32 covers bytes 10 to 41, both regions a held, so this passes only if the close dropped
  // both. b's own 20 to 24 had to be unlocked before, since a handle's own locks conflict too.
  EXPECT_EQ(dos_lockregion(b, FALSE, 10, 32), 0u);
  _lclose(b);
  EXPECT_EQ(hostBytes("lock.dat").substr(0, 12), "zzzzz1234zAB");
}

TEST_F(KernelFile, TheCLibraryLockingCallLocksFromThePosition) {
  hostFile("c.dat", std::string(50, 'c'));
  INT16 a = dos_sopen("c.dat", DOS_O_RDWR | DOS_O_BINARY, DOS_SH_DENYNO, 0);
  INT16 b = dos_sopen("c.dat", DOS_O_RDWR | DOS_O_BINARY, DOS_SH_DENYNO, 0);
  ASSERT_GE(b, 5);
  // dos_locking has no offset argument: it locks from the handle's position, here bytes 5 to 9.
  ASSERT_EQ(dos_lseek(a, 5, SEEK_SET), 5);
  EXPECT_EQ(dos_locking(a, DOS_LK_NBLCK, 5), 0);  // 5..9
  ASSERT_EQ(dos_lseek(b, 9, SEEK_SET), 9);
  // b stands on byte 9, the last one a holds. The locking modes that try once answer EACCES, those
  // that retry answer EDEADLOCK, and a zero count or an unknown mode is EINVAL. b can't unlock the
  // byte either.
  struct Case {
    INT16 mode;
    LONG count;
    int error;
  } cases[] = {
      {DOS_LK_NBLCK, 1, EACCES}, {DOS_LK_NBRLCK, 3, EACCES}, {DOS_LK_LOCK, 1, EDEADLOCK},
      {DOS_LK_RLCK, 1, EDEADLOCK}, {DOS_LK_UNLCK, 1, EACCES}, {DOS_LK_NBLCK, 0, EINVAL},
      {5, 1, EINVAL},
  };
  for (const Case &c : cases) {
    // Cleared so that a value left by the case before can't pass for this one.
    errno = 0;
    EXPECT_EQ(dos_locking(b, c.mode, c.count), -1) << c.mode;
    EXPECT_EQ(errno, c.error) << c.mode;
  }
  ASSERT_EQ(dos_lseek(b, 10, SEEK_SET), 10);
  EXPECT_EQ(dos_locking(b, DOS_LK_LOCK, 1), 0);
  // Unlocking goes by the position too, so a must stand at 5 to name the region it locked.
  ASSERT_EQ(dos_lseek(a, 5, SEEK_SET), 5);
  EXPECT_EQ(dos_locking(a, DOS_LK_UNLCK, 5), 0);
  errno = 0;
  EXPECT_EQ(dos_locking(77, DOS_LK_NBLCK, 1), -1);
  EXPECT_EQ(errno, EBADF);
  dos_close(a);
  dos_close(b);
}

// The way a movie plug-in finds out whether SHARE is loaded: a temporary
// file, created for writing with deny-write, one byte locked and unlocked.
UINT probeSharing(UINT *openError) {
  char name[144];
  OFSTRUCT of;
  GetTempFileName(GetTempDrive(0), "WTF", 0, name);
  HFILE h = OpenFile(name, &of, 0x1021);
  *openError = of.nErrCode;
  if (h == HFILE_ERROR) return 0;
  // The lock starts at the position, hence the seek to 0 first; a failed seek skips the lock and
  // counts as no sharing.
  bool locked = _llseek(h, 0, 0) == 0 && dos_locking(h, DOS_LK_NBLCK, 1) == 0;
  // The byte is given back before the close, and the file is deleted by name once this handle is
  // gone.
  if (locked) dos_locking(h, DOS_LK_UNLCK, 1);
  _lclose(h);
  OpenFile(name, &of, OF_DELETE);
  return locked ? 1 : 0;
}

TEST_F(KernelFile, WithoutShareModesAreIgnoredAndLocksFail) {
  // Starts at 99, so the 0 expected below must have been written by the probe.
  UINT openError = 99;
  EXPECT_EQ(probeSharing(&openError), 1u);
  EXPECT_EQ(openError, 0u);
  w16dos_SetShareLoaded(FALSE);
  // Opening still works without SHARE; the lock is what fails, and the probe's answer rests on it.
  EXPECT_EQ(probeSharing(&openError), 0u);
  EXPECT_EQ(openError, 0u);
  // Every sharing mode opens alongside every other.
  hostFile("free.dat", "f");
  // Two exclusive opens of one file would clash with SHARE loaded.
  HFILE a = _lopen("free.dat", OF_READWRITE | OF_SHARE_EXCLUSIVE);
  HFILE b = _lopen("free.dat", OF_READWRITE | OF_SHARE_EXCLUSIVE);
  EXPECT_GE(a, 5);
  EXPECT_GE(b, 5);
  EXPECT_EQ(dos_lockregion(a, FALSE, 0, 1), DOS_ERROR_INVALID_FUNCTION);
  errno = 0;
  EXPECT_EQ(dos_locking(a, DOS_LK_NBLCK, 1), -1);
  EXPECT_EQ(errno, EINVAL);
  _lclose(a);
  _lclose(b);
  // Loaded again, the rules hold for the handles opened since.
  w16dos_SetShareLoaded(TRUE);
  EXPECT_EQ(probeSharing(&openError), 1u);
  EXPECT_FALSE(hostExists("TEMP/~WTF0001.TMP"));
}

TEST_F(KernelFile, TheFileLimitGivesTooManyOpenFiles) {
  hostFile("f.dat", "");
  // With a limit of 2, a and b fill it, and a third open fails through OpenFile, dos_open and the
  // probe alike.
  w16dos_SetFileLimit(2);
  HFILE a = _lopen("f.dat", OF_READ);
  HFILE b = _lopen("f.dat", OF_READ);
  ASSERT_GE(b, 5);
  OFSTRUCT of;
  EXPECT_EQ(OpenFile("f.dat", &of, OF_READ), HFILE_ERROR);
  EXPECT_EQ(of.nErrCode, DOS_ERROR_TOO_MANY_OPEN_FILES);
  errno = 0;
  EXPECT_EQ(dos_open("f.dat", DOS_O_RDONLY, 0), -1);
  EXPECT_EQ(errno, EMFILE);
  UINT openError = 0;
  EXPECT_EQ(probeSharing(&openError), 0u);
  EXPECT_EQ(openError, DOS_ERROR_TOO_MANY_OPEN_FILES);
  // Closing one file frees a place at once.
  _lclose(a);
  HFILE c = OpenFile("f.dat", &of, OF_READ);
  EXPECT_GE(c, 5);
  _lclose(b);
  _lclose(c);
  w16dos_SetFileLimit(1000);  // as many as the table holds
  std::vector<HFILE> all;
  // Opens until one fails; a limit of 1000 still gives 250 files.
  for (HFILE h; (h = _lopen("f.dat", OF_READ)) >= 0;) all.push_back(h);
  EXPECT_EQ(all.size(), 250u);
  for (HFILE h : all) _lclose(h);
}

}  // namespace
