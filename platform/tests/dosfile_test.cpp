/*
 * Runs the DOS file calls against a throwaway host folder that stands as drive C:. The tests make
 * files from the host side, act on them through DOS paths, then compare return values, errno and
 * the bytes the host sees. The fixtures build on one another: the first adds a search helper, the
 * next maps a second host folder as CORVANE, and the last fills that folder with names too long
 * for 8.3. Root, mounts and open handles outlive a single call, so set-up and tear-down must put
 * them in place and take them away in matching order.
 */
#include "win16/dosfile.h"

#include "dosroot_fixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

class DosFile : public DosRootTest {
 protected:
  // Every name a search of `pattern` finds, in order.
  std::vector<std::string> search(const char *pattern, UINT attributes) {
    std::vector<std::string> names;
    W16FindData f;
    // The place in the search is carried in f, so the same struct has to go to each dos_findnext.
    // Any nonzero result ends the loop, so an error and a search without matches both give an
    // empty list.
    for (UINT r = dos_findfirst(pattern, attributes, &f); r == 0; r = dos_findnext(&f))
      names.push_back(f.name);
    return names;
  }
};

TEST_F(DosFile, DosPathsReachTheFileInsideTheRoot) {
  hostFolder("sub");
  hostFile("sub/file.txt", "12345");
  // Case is ignored, both slashes separate names, and "." and ".." are folded away. FILE.TXTX
  // loses its fourth extension letter and so names FILE.TXT. The last path passes through
  // filename.txt, which doesn't exist: the ".." after it takes the name away before it has to be
  // found.
  const char *paths[] = {"C:\\SUB\\FILE.TXT", "sub/file.txt", "\\Sub\\File.Txt",
                         "c:/sub/./file.txt", "sub\\..\\sub\\file.txt", "SUB\\FILE.TXTX",
                         "sub\\filename.txt\\..\\file.txt"};
  for (const char *p : paths) {
    W16Stat st;
    ASSERT_EQ(dos_stat(p, &st), 0) << p;
    EXPECT_EQ(st.mode & DOS_S_IFMT, DOS_S_IFREG) << p;
    EXPECT_EQ(st.size, 5) << p;
  }
}

TEST_F(DosFile, PathsOutsideTheRootOrOfNoDriveNameNothing) {
  hostFolder("sub");
  hostFile("sub/file.txt", "x");
  // Links made on the host side lead out of the root. They are refused with EACCES, while a path
  // that climbs out by ".." gets ENOENT.
  ASSERT_EQ(symlink("/etc", (root + "/etc").c_str()), 0);
  ASSERT_EQ(symlink("/etc/passwd", (root + "/pw").c_str()), 0);
  // The third path goes into sub, back to the root and then one step above it, so it fails
  // although its first ".." is allowed. The last one fails because a file stands where a folder is
  // needed.
  struct Case {
    const char *path;
    int error;
  } cases[] = {
      {"D:\\SUB\\FILE.TXT", ENOENT}, {"..\\file.txt", ENOENT},
      {"sub\\..\\..\\etc\\passwd", ENOENT}, {"\\..\\sub\\file.txt", ENOENT},
      {"ETC\\PASSWD", EACCES},       {"pw", EACCES},
      {"bad*name", ENOENT},          {"", ENOENT},
      {"missing\\file.txt", ENOENT}, {"sub\\file.txt\\deeper", ENOENT},
  };
  for (const Case &c : cases) {
    W16Stat st;
    errno = 0;
    EXPECT_EQ(dos_stat(c.path, &st), -1) << c.path;
    EXPECT_EQ(errno, c.error) << c.path;
    EXPECT_EQ(dos_open(c.path, DOS_O_RDONLY, 0), -1) << c.path;
  }
  // Truncation happens as part of opening, so the refusal must come before the host file is
  // opened. The size check below can catch a mistake just when the test's user may write to the
  // target.
  EXPECT_EQ(dos_open("pw", DOS_O_WRONLY | DOS_O_TRUNC, 0), -1);
  EXPECT_NE(hostBytes("pw").size(), 0u);  // the link's target was not touched
  EXPECT_EQ(dos_fopen("ETC\\PASSWD", "r"), nullptr);
}

TEST_F(DosFile, FullPathsStartAtTheRootOfDriveC) {
  // No file is made here: a full path is worked out from the text alone. "/x/./y/../Z" drops "."
  // and lets ".." take y away, leaving C:\x\Z with its case kept. A null full means that the call
  // must return null.
  struct Case {
    const char *path, *full;
  } cases[] = {
      {"a\\b.txt", "C:\\a\\b.txt"},   {"/x/./y/../Z", "C:\\x\\Z"},
      {"c:Dir//sub/", "C:\\Dir\\sub"},  {"", nullptr},
      {".", "C:\\"},                    {"C:\\", "C:\\"},
      {"LongFileName.Text", "C:\\LongFile.Tex"}, {"..\\up", nullptr},
      {"D:\\x", nullptr},                {"bad*name", nullptr},
  };
  for (const Case &c : cases) {
    char buffer[32];
    char *result = dos_fullpath(buffer, c.path, sizeof buffer);
    if (c.full == nullptr) {
      EXPECT_EQ(result, nullptr) << c.path;
    } else {
      ASSERT_EQ(result, buffer) << c.path;
      EXPECT_STREQ(buffer, c.full) << c.path;
    }
  }
  // The result with its zero must fit.
  char small[8];
  EXPECT_NE(dos_fullpath(small, "abcd", sizeof small), nullptr);  // "C:\\abcd" and 0
  errno = 0;
  // C:\abcde has 8 characters, so its zero would be a ninth byte in a buffer of 8.
  EXPECT_EQ(dos_fullpath(small, "abcde", sizeof small), nullptr);
  EXPECT_EQ(errno, ERANGE);
}

TEST_F(DosFile, NewNamesAreCutToEightDotThree) {
  INT16 h = dos_open("LongFileName.Text", DOS_O_CREAT | DOS_O_WRONLY | DOS_O_BINARY, DOS_S_IWRITE);
  ASSERT_GE(h, 5);
  EXPECT_EQ(dos_write(h, "abc", 3), 3);
  EXPECT_EQ(dos_close(h), 0);
  // The name part is cut to 8 letters and the extension to 3, but the host file keeps the case the
  // caller gave. The next check finds it by another case.
  EXPECT_EQ(hostBytes("LongFile.Tex"), "abc");
  EXPECT_EQ(dos_access("LONGFILE.TEX", DOS_F_OK), 0);
}

TEST_F(DosFile, TheNullDeviceSwallowsWritesAndEndsReads) {
  // A drive, a lower-case spelling or an extension doesn't stop NUL from being the device.
  for (const char *p : {"NUL", "C:\\nul.txt"}) {
    INT16 h = dos_open(p, DOS_O_RDWR, 0);
    ASSERT_GE(h, 5) << p;
    char buffer[4];
    EXPECT_EQ(dos_write(h, "data", 4), 4);
    EXPECT_EQ(dos_read(h, buffer, 4), 0);
    W16Stat st;
    ASSERT_EQ(dos_fstat(h, &st), 0);
    EXPECT_EQ(st.mode & DOS_S_IFMT, DOS_S_IFCHR);
    EXPECT_EQ(dos_close(h), 0);
  }
  // Opening the device must leave no host file behind under either spelling.
  EXPECT_FALSE(hostExists("nul.txt"));
  EXPECT_FALSE(hostExists("NUL"));
}

TEST_F(DosFile, TextModeTranslatesLineEndsAndStopsAtControlZ) {
  INT16 h = dos_open("t.txt", DOS_O_CREAT | DOS_O_WRONLY | DOS_O_TEXT, DOS_S_IWRITE);
  ASSERT_GE(h, 0);
  // The count returned is that of the caller's 4 bytes, not of the 6 that reach the file once each
  // LF has become CR LF.
  EXPECT_EQ(dos_write(h, "a\nb\n", 4), 4);
  dos_close(h);
  EXPECT_EQ(hostBytes("t.txt"), "a\r\nb\r\n");

  h = dos_open("t.txt", DOS_O_RDONLY, 0);  // text is the default
  char buffer[16] = {};
  // The 6 bytes on disk come back as 4, and the count is taken after translation. The binary read
  // further down gets all 6.
  EXPECT_EQ(dos_read(h, buffer, sizeof buffer), 4);
  EXPECT_EQ(std::string(buffer, 4), "a\nb\n");
  dos_close(h);

  h = dos_open("t.txt", DOS_O_RDONLY | DOS_O_BINARY, 0);
  EXPECT_EQ(dos_read(h, buffer, sizeof buffer), 6);
  dos_close(h);

  // A CR at the end of one read pairs with the LF that follows it.
  hostFile("edge.txt", "a\r\nb\rc\x1A" "after");
  // The literal above is split after \x1A because the "a" of "after" is a hex digit and would be
  // taken into the escape.
  h = dos_open("edge.txt", DOS_O_RDONLY, 0);
  // The first two bytes on disk are "a" and CR. Whether that CR stands alone is known only from
  // the byte after it, so the LF has to be taken in this call too for the result to be "a\n".
  EXPECT_EQ(dos_read(h, buffer, 2), 2);
  EXPECT_EQ(std::string(buffer, 2), "a\n");
  // This read goes on at "b". A CR without an LF after it is kept as it is, and neither the Ctrl-Z
  // nor the text behind it is delivered.
  EXPECT_EQ(dos_read(h, buffer, sizeof buffer), 3);
  EXPECT_EQ(std::string(buffer, 3), "b\rc");
  EXPECT_EQ(dos_read(h, buffer, sizeof buffer), 0);  // Ctrl-Z ends the file for good
  EXPECT_EQ(dos_read(h, buffer, sizeof buffer), 0);
  dos_close(h);
}

TEST_F(DosFile, ReadOnlyFilesRefuseWritesWhateverTheHostUserIs) {
  hostFile("ro.txt", "keep");
  // A host superuser may write to a file of mode 0444, so the refusals below can't be left to the
  // host's own permission check.
  ASSERT_EQ(chmod((root + "/ro.txt").c_str(), 0444), 0);
  errno = 0;
  EXPECT_EQ(dos_open("ro.txt", DOS_O_WRONLY, 0), -1);
  EXPECT_EQ(errno, EACCES);
  // Even an open for reading is refused when it asks for truncation, since that would change the
  // file.
  EXPECT_EQ(dos_open("ro.txt", DOS_O_RDONLY | DOS_O_TRUNC, 0), -1);
  EXPECT_EQ(dos_access("ro.txt", DOS_W_OK), -1);
  EXPECT_EQ(dos_access("ro.txt", DOS_R_OK), 0);
  EXPECT_EQ(dos_fopen("ro.txt", "a"), nullptr);
  INT16 h = dos_open("ro.txt", DOS_O_RDONLY, 0);
  EXPECT_GE(h, 0);
  dos_close(h);
  EXPECT_EQ(hostBytes("ro.txt"), "keep");

  // A file created without write permission is read-only once made.
  h = dos_open("new.txt", DOS_O_CREAT | DOS_O_WRONLY, DOS_S_IREAD);
  ASSERT_GE(h, 0);
  // The handle that creates the file may still write through it. The missing write permission
  // shows afterwards, in the mode that dos_stat reports.
  EXPECT_EQ(dos_write(h, "x", 1), 1);
  dos_close(h);
  W16Stat st;
  ASSERT_EQ(dos_stat("new.txt", &st), 0);
  EXPECT_EQ(st.mode & DOS_S_IWRITE, 0);
}

// A write that finds no room fails as on a full disk, whatever limit of
// the host stopped it (no space, the file size limit, a quota).
TEST_F(DosFile, AWriteWithoutRoomFailsAsADiskFull) {
  // Going over the file size limit raises SIGXFSZ, which ends the process by default. With the
  // signal ignored, the host write fails with an error instead.
  signal(SIGXFSZ, SIG_IGN);
  rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  // Lowering just the soft limit lets the test raise it again without special rights. At 100 bytes
  // it stops the 150-byte text part way.
  small.rlim_cur = 100;
  std::string text(150, 'x');
  for (UINT flags : {DOS_O_BINARY, DOS_O_TEXT}) {
    INT16 h = dos_open("full.txt", DOS_O_CREAT | DOS_O_TRUNC | DOS_O_WRONLY | flags,
                       DOS_S_IREAD | DOS_S_IWRITE);
    ASSERT_GE(h, 0);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    errno = 0;
    LONG written = dos_write(h, text.data(), static_cast<UINT>(text.size()));
    // errno is copied at once because setrlimit and dos_close may change it. The limit is lifted
    // before the checks so that it can't stop the test's own output when that goes to a file.
    int error = errno;
    setrlimit(RLIMIT_FSIZE, &saved);
    dos_close(h);
    // The host may accept the first 100 bytes, yet the caller must see -1 and not a short count.
    EXPECT_EQ(written, -1) << flags;
    EXPECT_EQ(error, ENOSPC) << flags;
  }
}

TEST_F(DosFile, OpenFlagsAndHandleNumbers) {
  errno = 0;
  EXPECT_EQ(dos_open("none.txt", DOS_O_RDONLY, 0), -1);
  EXPECT_EQ(errno, ENOENT);
  INT16 a = dos_open("a.txt", DOS_O_CREAT | DOS_O_RDWR | DOS_O_BINARY, DOS_S_IWRITE);
  INT16 b = dos_open("b.txt", DOS_O_CREAT | DOS_O_RDWR | DOS_O_BINARY, DOS_S_IWRITE);
  // A new handle takes the lowest free number, which the checks further down depend on.
  EXPECT_EQ(a, 5);  // 0 to 4 are DOS's own
  EXPECT_EQ(b, 6);
  EXPECT_EQ(dos_open("a.txt", DOS_O_CREAT | DOS_O_EXCL | DOS_O_WRONLY, DOS_S_IWRITE), -1);
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(dos_open("C:\\", DOS_O_RDONLY, 0), -1);
  EXPECT_EQ(dos_write(a, "0123456789", 10), 10);
  EXPECT_EQ(dos_lseek(a, 0, SEEK_CUR), 10);
  EXPECT_EQ(dos_lseek(a, 4, SEEK_SET), 4);
  char c;
  // After the seek to 4 the next byte is the digit '4', so position and content can be checked
  // together.
  EXPECT_EQ(dos_read(a, &c, 1), 1);
  EXPECT_EQ(c, '4');
  W16Stat st;
  ASSERT_EQ(dos_fstat(a, &st), 0);
  EXPECT_EQ(st.size, 10);
  EXPECT_EQ(st.mode & DOS_S_IFMT, DOS_S_IFREG);
  EXPECT_EQ(dos_close(a), 0);
  EXPECT_EQ(dos_open("a.txt", DOS_O_WRONLY | DOS_O_APPEND | DOS_O_BINARY, 0), 5);  // reused
  // Appending puts the byte after the ten digits although the file has just been opened and
  // nothing has moved its position. The literal 5 is the handle that the line above checks for.
  EXPECT_EQ(dos_write(5, "!", 1), 1);
  EXPECT_EQ(hostBytes("a.txt"), "0123456789!");
  // 5 and 6 are in use, so this open gets 7. It would get a higher number if one of the failed
  // opens above had kept a handle.
  EXPECT_EQ(dos_open("a.txt", DOS_O_WRONLY | DOS_O_TRUNC, 0), 7);
  EXPECT_EQ(hostBytes("a.txt"), "");

  // 99 could be a handle but isn't open, while 255 and 300 lie beyond the last one, 254.
  for (INT16 bad : {INT16(-1), INT16(99), INT16(255), INT16(300)}) {
    errno = 0;
    EXPECT_EQ(dos_close(bad), -1) << bad;
    EXPECT_EQ(errno, EBADF) << bad;
    EXPECT_EQ(dos_read(bad, &c, 1), -1) << bad;
    EXPECT_EQ(dos_write(bad, &c, 1), -1) << bad;
  }
  // Handle 1 is one of DOS's own and answers as a character device without having been opened
  // here.
  ASSERT_EQ(dos_fstat(1, &st), 0);
  EXPECT_EQ(st.mode & DOS_S_IFMT, DOS_S_IFCHR);
}

TEST_F(DosFile, HandlesRunOutAtTwoHundredAndFiftyFour) {
  hostFile("f", "");
  int opened = 0;
  while (dos_open("f", DOS_O_RDONLY, 0) >= 0) ++opened;
  // errno is read straight after the loop because the failed open that ended it was the last call
  // made.
  EXPECT_EQ(errno, EMFILE);
  EXPECT_EQ(opened, 250);  // 5 to 254
  EXPECT_EQ(dos_close(254), 0);
  // With all the others still open, the number just closed is the one left to give out.
  EXPECT_EQ(dos_open("f", DOS_O_RDONLY, 0), 254);
}

TEST_F(DosFile, MakeDirectoryAndRenameFollowDosRules) {
  EXPECT_EQ(dos_mkdir("C:\\NEW"), 0);
  EXPECT_TRUE(hostExists("NEW"));
  errno = 0;
  // The folder exists as NEW, and a name that differs in case alone counts as taken.
  EXPECT_EQ(dos_mkdir("new"), -1);
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(dos_mkdir("none\\sub"), -1);
  EXPECT_EQ(errno, ENOENT);

  hostFile("a.txt", "A");
  hostFile("b.txt", "B");
  // A host rename would silently replace b.txt, so an existing target has to be looked for first.
  EXPECT_EQ(dos_rename("a.txt", "b.txt"), -1);  // DOS never replaces
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(dos_rename("none.txt", "c.txt"), -1);
  EXPECT_EQ(errno, ENOENT);
  // The folder "new" is matched to the host's NEW whatever its case, while the new file name is
  // made just as it was given.
  EXPECT_EQ(dos_rename("A.TXT", "new\\moved.txt"), 0);
  EXPECT_EQ(hostBytes("NEW/moved.txt"), "A");
  EXPECT_FALSE(hostExists("a.txt"));
}

TEST_F(DosFile, UnlinkRemovesWritableFilesOnly) {
  hostFile("gone.txt", "x");
  hostFile("ro.txt", "keep");
  // The host lets a file go if its folder is writable and doesn't look at the file's own mode, so
  // keeping ro.txt takes a check of its own.
  ASSERT_EQ(chmod((root + "/ro.txt").c_str(), 0444), 0);
  hostFolder("dir");
  EXPECT_EQ(dos_unlink("C:\\GONE.TXT"), 0);
  EXPECT_FALSE(hostExists("gone.txt"));
  struct Refusal {
    const char *path;
    int error;
  };
  // Here gone.txt fails because it was deleted above. What exists but can't be unlinked (a folder,
  // the device, the root) gives EACCES, and a path above the root gives ENOENT.
  const Refusal refusals[] = {
      {"gone.txt", ENOENT}, {"ro.txt", EACCES}, {"dir", EACCES}, {"NUL", EACCES},
      {"..\\x.txt", ENOENT}, {"\\", EACCES},
  };
  for (const Refusal &r : refusals) {
    errno = 0;
    EXPECT_EQ(dos_unlink(r.path), -1) << r.path;
    EXPECT_EQ(errno, r.error) << r.path;
  }
  EXPECT_EQ(hostBytes("ro.txt"), "keep");
  EXPECT_TRUE(hostExists("dir"));
}

TEST_F(DosFile, RemoveDirectoryTakesEmptyFoldersOnly) {
  hostFolder("empty");
  hostFolder("full");
  hostFile("full/f.txt", "f");
  hostFile("file.txt", "x");
  EXPECT_EQ(dos_rmdir("C:\\EMPTY"), 0);
  EXPECT_FALSE(hostExists("empty"));
  struct Refusal {
    const char *path;
    int error;
  };
  // A host rmdir tells a full folder and a plain file apart by different errors. DOS callers get
  // EACCES for both, and ENOENT for what isn't there or lies above the root.
  const Refusal refusals[] = {
      {"empty", ENOENT}, {"full", EACCES}, {"file.txt", EACCES}, {"NUL", EACCES}, {"\\", EACCES},
      {"..\\..", ENOENT},
  };
  for (const Refusal &r : refusals) {
    errno = 0;
    EXPECT_EQ(dos_rmdir(r.path), -1) << r.path;
    EXPECT_EQ(errno, r.error) << r.path;
  }
  EXPECT_EQ(hostBytes("full/f.txt"), "f");
  EXPECT_TRUE(hostExists("file.txt"));
}

TEST_F(DosFile, SearchesListDosNamesInOrderWithDotsOutsideTheRoot) {
  W16FindData f;
  // The root is still empty and lists no "." or "..", so the search finds nothing even with
  // folders asked for. The search of sub below does list them.
  EXPECT_EQ(dos_findfirst("*.*", DOS_A_RDONLY | DOS_A_SUBDIR, &f), DOS_ERROR_FILE_NOT_FOUND);
  hostFile("b.txt", "bb");
  hostFile("a.txt", "a");
  hostFile("readme", "r");
  hostFile("toolongname.txt", "");  // DOS can't see it
  hostFolder("sub");
  hostFile("sub/x.dat", "");
  ASSERT_EQ(symlink("/etc", (root + "/etc").c_str()), 0);
  using V = std::vector<std::string>;
  // Names come back in upper case and in order, although b.txt was made first. The link that leads
  // out of the root isn't listed, nor is the name that doesn't fit 8.3.
  EXPECT_EQ(search("*.*", DOS_A_RDONLY | DOS_A_SUBDIR), (V{"A.TXT", "B.TXT", "README", "SUB"}));
  EXPECT_EQ(search("C:\\*.*", DOS_A_RDONLY), (V{"A.TXT", "B.TXT", "README"}));
  EXPECT_EQ(search("*.txt", 0), (V{"A.TXT", "B.TXT"}));
  EXPECT_EQ(search("?.TXT", 0), (V{"A.TXT", "B.TXT"}));
  // A pattern without a dot matches names without an extension, so the .TXT files are left out
  // here but found by "*.*".
  EXPECT_EQ(search("*", DOS_A_SUBDIR), (V{"README", "SUB"}));
  EXPECT_EQ(search("b*.*", 0), (V{"B.TXT"}));
  EXPECT_EQ(search("sub/*.*", DOS_A_RDONLY | DOS_A_SUBDIR), (V{".", "..", "X.DAT"}));
  EXPECT_EQ(search("sub\\*.*", 0), (V{"X.DAT"}));

  ASSERT_EQ(dos_findfirst("B.TXT", 0, &f), 0u);
  EXPECT_EQ(f.size, 2u);
  EXPECT_EQ(f.attrib, DOS_A_ARCH);
  EXPECT_EQ(dos_findnext(&f), DOS_ERROR_NO_MORE_FILES);
  ASSERT_EQ(chmod((root + "/a.txt").c_str(), 0444), 0);
  ASSERT_EQ(dos_findfirst("a.txt", 0, &f), 0u);
  // The search asked for attribute 0 and still finds the read-only file, with the bit reported in
  // its attributes.
  EXPECT_EQ(f.attrib, DOS_A_ARCH | DOS_A_RDONLY);
  // A missing folder and a pattern without matches give different codes, so a caller can tell the
  // two apart.
  EXPECT_EQ(dos_findfirst("none\\*.*", 0, &f), DOS_ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(dos_findfirst("*.zip", 0, &f), DOS_ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(offsetof(W16FindData, name), 30u);
  // The 13 bytes from offset 30 on are just enough for 8 letters, a dot, 3 letters and the zero.
  // Padding in the struct would break both numbers.
  EXPECT_EQ(sizeof(W16FindData), 43u);
}

TEST_F(DosFile, StreamsOpenDosPaths) {
  FILE *f = dos_fopen("C:\\LOG.OUT", "a");
  ASSERT_NE(f, nullptr);
  std::fputs("one\n", f);
  std::fclose(f);
  // The second open must find LOG.OUT by its lower-case name and add to it. A second host file
  // would leave "one" alone in the first.
  f = dos_fopen("log.out", "a");
  ASSERT_NE(f, nullptr);
  std::fputs("two\n", f);
  std::fclose(f);
  EXPECT_EQ(hostBytes("LOG.OUT"), "one\ntwo\n");
  errno = 0;
  EXPECT_EQ(dos_fopen("none.txt", "r"), nullptr);
  EXPECT_EQ(errno, ENOENT);
  // A file can't serve as drive C:, so the call must return false.
  EXPECT_FALSE(w16dos_SetRoot((root + "/LOG.OUT").c_str()));
}

}  // namespace

// A read-only folder of the root standing for another host folder (the
// host maps its own folder as C:\CORVANE): reads reach it, nothing changes
// it, and ".." out of it comes back to the root.
class MountedFolder : public DosFile {
 protected:
  // Host path of the folder behind CORVANE. It lies outside root, so hostFile and hostBytes don't
  // reach it.
  std::string other;

  void SetUp() override {
    DosFile::SetUp();
    // mkdtemp writes the final name into this array, so it can't be a pointer to a literal.
    char tmpl[] = "/tmp/dosmount-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    other = tmpl;
    std::ofstream(other + "/LIB.JAR", std::ios::binary) << "library";
    ASSERT_EQ(mkdir((other + "/SUB").c_str(), 0755), 0);
    ASSERT_TRUE(w16dos_MountReadOnly("CORVANE", other.c_str()));
  }
  void TearDown() override {
    // A null name drops each mount, including one that a test added and left. It comes before the
    // folder is deleted, so that no mount points at a folder that is gone.
    w16dos_MountReadOnly(nullptr, nullptr);
    std::string command = "rm -rf " + other;
    ASSERT_EQ(std::system(command.c_str()), 0);
    DosFile::TearDown();
  }
};

TEST_F(MountedFolder, ReadsReachTheOtherFolder) {
  for (const char *path : {"C:\\CORVANE\\LIB.JAR", "corvane/lib.jar", "\\CorVane\\Sub\\..\\Lib.Jar"}) {
    INT16 h = dos_open(path, DOS_O_RDONLY | DOS_O_BINARY, 0);
    ASSERT_GE(h, 0) << path;
    // The buffer starts as zeros, so the 7 bytes read end in a zero and can be compared as a
    // string.
    char buffer[16] = {};
    EXPECT_EQ(dos_read(h, buffer, sizeof buffer), 7) << path;
    EXPECT_STREQ(buffer, "library") << path;
    dos_close(h);
  }
  W16Stat st;
  ASSERT_EQ(dos_stat("C:\\CORVANE", &st), 0);
  EXPECT_EQ(st.mode & DOS_S_IFMT, DOS_S_IFDIR);
  // Attribute 0 leaves out SUB as well as "." and "..".
  EXPECT_EQ(search("C:\\CORVANE\\*.*", 0), std::vector<std::string>({"LIB.JAR"}));
}

TEST_F(MountedFolder, NothingInsideItChanges) {
  // The calls run in order while this array is built, before the first check. One that wrongly
  // succeeded would change what the later ones find.
  const struct {
    const char *what;
    INT16 result;
  } cases[] = {
      {"open for writing", dos_open("C:\\CORVANE\\LIB.JAR", DOS_O_WRONLY, 0)},
      {"open for reading and writing", dos_open("C:\\CORVANE\\LIB.JAR", DOS_O_RDWR, 0)},
      {"create", dos_open("C:\\CORVANE\\NEW.TXT", DOS_O_CREAT | DOS_O_WRONLY, DOS_S_IWRITE)},
      {"unlink", dos_unlink("C:\\CORVANE\\LIB.JAR")},
      {"mkdir", dos_mkdir("C:\\CORVANE\\NEWDIR")},
      {"rmdir", dos_rmdir("C:\\CORVANE\\SUB")},
      {"rename inside", dos_rename("C:\\CORVANE\\LIB.JAR", "C:\\CORVANE\\OTHER.JAR")},
      {"rename out of it", dos_rename("C:\\CORVANE\\LIB.JAR", "C:\\OUT.JAR")},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(c.result, -1) << c.what;
  }
  errno = 0;
  EXPECT_EQ(dos_fopen("C:\\CORVANE\\LIB.JAR", "a"), nullptr);
  EXPECT_EQ(errno, EACCES);
  hostFile("in.txt", "x");
  EXPECT_EQ(dos_rename("C:\\IN.TXT", "C:\\CORVANE\\IN.TXT"), -1) << "nothing is moved into it";
  // The file is read through its host path, so the check doesn't depend on the calls being tested.
  std::ifstream in(other + "/LIB.JAR");
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, "library");
  EXPECT_NE(access((other + "/SUB").c_str(), F_OK), -1);
  EXPECT_EQ(access((other + "/NEW.TXT").c_str(), F_OK), -1);
}

TEST_F(MountedFolder, ClimbingOutOfItComesBackToTheRootAndAHostEntryOfItsNameIsHidden) {
  hostFile("x.txt", "root");
  hostFolder("corvane");
  // The sizes tell the two files apart: "hidden" has 6 bytes and "library" has 7, which is what
  // dos_stat must report.
  hostFile("corvane/lib.jar", "hidden");
  W16Stat st;
  ASSERT_EQ(dos_stat("C:\\CORVANE\\..\\X.TXT", &st), 0);
  EXPECT_EQ(st.size, 4);
  // The first ".." leaves the mount for the root and the second would climb above it.
  EXPECT_EQ(dos_stat("C:\\CORVANE\\..\\..\\X.TXT", &st), -1) << "nothing above the root";
  ASSERT_EQ(dos_stat("C:\\CORVANE\\LIB.JAR", &st), 0);
  EXPECT_EQ(st.size, 7) << "the mapped folder, not the root's own entry";
  // A mount name of more than 8 letters is refused, not cut.
  EXPECT_FALSE(w16dos_MountReadOnly("TOOLONGNAME", other.c_str()));
  EXPECT_FALSE(w16dos_MountReadOnly("OK", (other + "/LIB.JAR").c_str())) << "a file is no folder";
}

TEST_F(MountedFolder, SeveralFoldersMountUnderTheirOwnNamesAndGoOneByOne) {
  char tmpl[] = "/tmp/dosmount-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string second = tmpl;
  // "second one" has 10 bytes and the other LIB.JAR has 7, so the size shows which mount answered.
  std::ofstream(second + "/LIB.JAR", std::ios::binary) << "second one";
  ASSERT_TRUE(w16dos_MountReadOnly("CP1", second.c_str()));
  W16Stat st;
  ASSERT_EQ(dos_stat("C:\\CORVANE\\LIB.JAR", &st), 0);
  EXPECT_EQ(st.size, 7) << "the first folder keeps its name";
  ASSERT_EQ(dos_stat("C:\\CP1\\LIB.JAR", &st), 0);
  EXPECT_EQ(st.size, 10);
  EXPECT_EQ(dos_open("C:\\CP1\\NEW.TXT", DOS_O_CREAT | DOS_O_WRONLY, DOS_S_IWRITE), -1) << "read-only too";
  // A name with a null folder removes that one mount, while a null name removes them all.
  ASSERT_TRUE(w16dos_MountReadOnly("cp1", nullptr));
  EXPECT_EQ(dos_stat("C:\\CP1\\LIB.JAR", &st), -1) << "removed by its name in any case";
  EXPECT_EQ(dos_stat("C:\\CORVANE\\LIB.JAR", &st), 0) << "the other stays";
  ASSERT_TRUE(w16dos_MountReadOnly("CP1", second.c_str()));
  ASSERT_TRUE(w16dos_MountReadOnly(nullptr, nullptr));
  EXPECT_EQ(dos_stat("C:\\CP1\\LIB.JAR", &st), -1);
  EXPECT_EQ(dos_stat("C:\\CORVANE\\LIB.JAR", &st), -1) << "a null name removes every folder";
  ASSERT_TRUE(w16dos_MountReadOnly("CORVANE", other.c_str())) << "for TearDown's own removal";
  // TearDown deletes just the folder in other, so the test has to delete its own.
  std::string command = "rm -rf " + second;
  ASSERT_EQ(std::system(command.c_str()), 0);
}

// A folder of whole names (the host maps a class-path folder or the folder
// of a file a user named so): below it every name is the host's own, used
// whole and in its case, where 8.3 would cut Main$Inner.class to
// MAIN$INN.CLA and my-preferences.js to MY-PREFE.JS.
class WholeNameFolder : public MountedFolder {
 protected:
  // Both class names would be cut to MAIN$INN.CLA, so a wrong use of 8.3 can't tell them apart.
  // The differing contents show which file was reached.
  void SetUp() override {
    MountedFolder::SetUp();
    std::ofstream(other + "/Main$Inner.class", std::ios::binary) << "inner";
    std::ofstream(other + "/Main$Inner2.class", std::ios::binary) << "second inner";
    ASSERT_EQ(mkdir((other + "/a long folder").c_str(), 0755), 0);
    std::ofstream(other + "/a long folder/my-preferences.js", std::ios::binary) << "user";
  }
  std::string hostText(const std::string &name) {
    std::ifstream in(other + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // A failed open becomes a text of its own, so a table can expect failure and content in the same
  // column.
  std::string read(const char *path) {
    INT16 h = dos_open(path, DOS_O_RDONLY | DOS_O_BINARY, 0);
    if (h < 0) return "(not opened)";
    char buffer[64] = {};
    LONG n = dos_read(h, buffer, sizeof buffer);
    dos_close(h);
    // A failed read gives an empty string. Its -1 would otherwise turn into a huge length.
    return std::string(buffer, static_cast<size_t>(n < 0 ? 0 : n));
  }
};

TEST_F(WholeNameFolder, NamesBelowItAreUsedWholeAndInTheirCase) {
  const struct {
    const char *path;
    const char *text;
  } cases[] = {
      {"C:\\CP1\\Main$Inner.class", "inner"},
      {"C:\\CP1\\Main$Inner2.class", "second inner"},
      {"cp1/a long folder/my-preferences.js", "user"},
      {"C:\\CP1\\a long folder\\..\\Main$Inner.class", "inner"},
      {"C:\\CP1\\MAIN$INN.CLA", "(not opened)"},      // no 8.3 reading below it
      {"C:\\CP1\\main$inner.class", "(not opened)"},  // the host's case
      {"C:\\CP1\\LIB.JAR", "library"},                // an 8.3 name is a whole name too
      {"C:\\CORVANE\\Main$Inner.class", "(not opened)"},  // the 8.3 mount stays 8.3
  };
  // The same host folder is now mounted twice, as CORVANE with 8.3 names and as CP1 with whole
  // ones, so the differing results come from the mount's flags.
  ASSERT_TRUE(w16dos_Mount("CP1", other.c_str(), W16DOS_MOUNT_READONLY | W16DOS_MOUNT_WHOLE_NAMES));
  for (const auto &c : cases) EXPECT_EQ(read(c.path), c.text) << c.path;
  W16Stat st;
  EXPECT_EQ(dos_stat("C:\\CP1\\a long folder", &st), 0);
  EXPECT_EQ(dos_open("C:\\CP1\\New file.txt", DOS_O_CREAT | DOS_O_WRONLY, DOS_S_IWRITE), -1) << "read-only";
  EXPECT_EQ(search("C:\\CP1\\*.*", 0), std::vector<std::string>({"LIB.JAR"})) << "searches see 8.3 names";
}

TEST_F(WholeNameFolder, AWritableOneTakesNewFilesWholeAndKeepsItself) {
  ASSERT_TRUE(w16dos_Mount("PF1", (other + "/a long folder").c_str(), W16DOS_MOUNT_WHOLE_NAMES));
  INT16 h = dos_open("C:\\PF1\\my-preferences.$$$", DOS_O_CREAT | DOS_O_WRONLY | DOS_O_BINARY, DOS_S_IWRITE);
  ASSERT_GE(h, 0);
  EXPECT_EQ(dos_write(h, "saved", 5), 5);
  EXPECT_EQ(dos_close(h), 0);
  // A rename never replaces a file, so the old one has to go before the new one can take its name.
  EXPECT_EQ(dos_unlink("C:\\PF1\\my-preferences.js"), 0);
  EXPECT_EQ(dos_rename("C:\\PF1\\my-preferences.$$$", "C:\\PF1\\my-preferences.js"), 0);
  EXPECT_EQ(hostText("a long folder/my-preferences.js"), "saved");
  EXPECT_EQ(access((other + "/a long folder/my-prefe.js").c_str(), F_OK), -1) << "no 8.3 name was made";
  EXPECT_EQ(dos_rmdir("C:\\PF1"), -1) << "the folder itself stays";
  // Renaming the mount's own name must not move the host folder, which the next check finds still
  // in place.
  EXPECT_EQ(dos_rename("C:\\PF1", "C:\\OTHER"), -1);
  EXPECT_EQ(access((other + "/a long folder").c_str(), F_OK), 0);
  w16dos_Mount("PF1", nullptr, 0);
}

// The host path a DOS path names, and whether DOS cut a name to reach it:
// a host program tells a DOS name from a host name read as another.
TEST_F(WholeNameFolder, AHostPathOfADosPathSaysWhetherANameWasCut) {
  hostFolder("lib");
  hostFile("lib/abcdefgh.jar", "x");
  char real[PATH_MAX];
  // The temporary folder may itself lie behind a link, so the expected paths are resolved first.
  // The buffer is used twice, which is why the first result is copied out before the second call.
  ASSERT_NE(realpath(root.c_str(), real), nullptr);
  const std::string host = real;
  ASSERT_NE(realpath(other.c_str(), real), nullptr);
  const std::string mounted = real;
  ASSERT_TRUE(w16dos_Mount("CP1", other.c_str(), W16DOS_MOUNT_READONLY | W16DOS_MOUNT_WHOLE_NAMES));
  // abcdefghi has 9 letters and is cut to abcdefgh, so the file is found with cut set. LIBRARY1
  // has just 8, stays whole and isn't taken for lib. Below CP1 a long name counts as whole.
  const struct {
    const char *path;
    BOOL found, cut;
    std::string hostPath;
  } cases[] = {
      {"C:\\LIB\\ABCDEFGH.JAR", TRUE, FALSE, host + "/lib/abcdefgh.jar"},
      {"lib/abcdefghi.jar", TRUE, TRUE, host + "/lib/abcdefgh.jar"},
      {"C:\\LIBRARY1\\abcdefgh.jar", FALSE, FALSE, ""},
      {"C:\\CP1\\Main$Inner2.class", TRUE, FALSE, mounted + "/Main$Inner2.class"},
      {"C:\\CORVANE", TRUE, FALSE, mounted},
      {"C:\\", TRUE, FALSE, host},
      {"NUL", FALSE, FALSE, ""},
  };
  for (const auto &c : cases) {
    char buffer[PATH_MAX];
    // 2 is neither TRUE nor FALSE, so a call that finds the path but forgets to set cut is
    // noticed.
    BOOL cut = 2;
    ASSERT_EQ(w16dos_HostPathOf(c.path, buffer, sizeof buffer, &cut), c.found) << c.path;
    // When nothing is found, the buffer and cut aren't looked at, so those rows' last two values
    // don't matter.
    if (!c.found) continue;
    EXPECT_EQ(cut, c.cut) << c.path;
    EXPECT_EQ(std::string(buffer), c.hostPath) << c.path;
  }
  char small[4];
  EXPECT_FALSE(w16dos_HostPathOf("C:\\LIB", small, sizeof small, nullptr));
}
