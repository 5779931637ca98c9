/*
 * Tests file services on two levels: calls that take a path, and calls that take a descriptor from
 * a table of 128 entries. Files are prepared and inspected on the host under the fixture's root
 * folder, while the calls being tested see the same folder as drive C:. Descriptor numbers are the
 * DOS handles themselves, so some tests use up low handles first to reach numbers beyond the
 * table. The descriptor tests run inside a runtime, where they can also look at the table entries
 * and the thread's error value.
 */
#include "basert16/prfile.h"

#include <sys/stat.h>
#include <utime.h>

#include <string>
#include <vector>

#include "kernel_fixture.h"
#include "services_fixture.h"
#include "win16/dosfile.h"
#include "printernal.h"

namespace {

using st::ServicesTest;

class File : public ServicesTest {
 protected:
  // A failed assertion returns from this helper only, so the calling test carries on after
  // recording the failure.
  void hostFolder(const std::string &name) { ASSERT_EQ(mkdir((root + "/" + name).c_str(), 0755), 0); }

  // Lists a directory by name. A failed open gives the single name <null>, which keeps it apart
  // from a directory that opens but has nothing to show.
  std::vector<std::string> scan(const char *name, intn flags) {
    std::vector<std::string> names;
    PRDir *dir = PR_OpenDirectory(name);
    if (dir == nullptr) return {"<null>"};
    // The entry is the directory handle itself and is refilled by the next read, so the name is
    // copied out at once.
    while (PRDirEntry *e = PR_ReadDirectory(dir, flags)) {
      EXPECT_EQ(static_cast<void *>(e), static_cast<void *>(dir));  // the handle is its entry
      names.push_back(e->name);
    }
    EXPECT_EQ(PR_ReadDirectory(dir, flags), nullptr);  // stays at the end
    PR_CloseDirectory(dir);
    return names;
  }

  // Opens "f" until DOS hands out `handle`; false when it never does.
  bool openUntil(INT16 handle) {
    // The handles stay open deliberately, which pushes the next open to a higher number. After
    // openUntil(127), for example, the next handle is 128.
    for (INT16 h = dos_open("f", DOS_O_RDONLY, 0); h >= 0; h = dos_open("f", DOS_O_RDONLY, 0))
      if (h == handle) return true;
    return false;
  }
};

TEST_F(File, InformationOfFilesDirectoriesAndDevices) {
  hostFolder("sub");
  hostFile("sub/ten.txt", "0123456789");
  struct utimbuf times = {1600000000, 1600000000};
  ASSERT_EQ(utime((root + "/sub/ten.txt").c_str(), &times), 0);
  PRFileInfo info = {};
  EXPECT_EQ(PR_GetFileInfo("sub", &info), 0);
  EXPECT_EQ(info.type, PR_FILE_DIRECTORY);
  EXPECT_EQ(PR_GetFileInfo("sub/ten.txt", &info), 0);
  EXPECT_EQ(info.type, PR_FILE_FILE);
  EXPECT_EQ(info.size, 10);
  // The time is in nanoseconds. The product, 1.6 times 10 to the 18th, needs 64 bits, hence the
  // int64 operand.
  EXPECT_EQ(info.modifyTime, int64{1600000000} * 1000000000);
  EXPECT_EQ(PR_GetFileInfo("NUL", &info), 0);
  EXPECT_EQ(info.type, PR_FILE_OTHER);
  // The result record is optional, so this just asks whether the file exists. Forward slashes and
  // either letter case find the same file.
  EXPECT_EQ(PR_GetFileInfo("C:/SUB/TEN.TXT", nullptr), 0);
  EXPECT_EQ(PR_GetFileInfo("missing.txt", &info), -1);
  EXPECT_EQ(PR_GetFileInfo(nullptr, &info), -1);
  std::string longName = "sub/" + std::string(300, 'x');
  // A path of 304 characters must be refused rather than cut short to some other name.
  EXPECT_EQ(PR_GetFileInfo(longName.c_str(), &info), -1);
}

TEST_F(File, AccessTestsWriteReadAndExistence) {
  hostFile("ro.txt", "r");
  ASSERT_EQ(chmod((root + "/ro.txt").c_str(), 0444), 0);
  hostFile("rw.txt", "w");
  // A `how` of 0 asks for existence alone, which is why the read-only file passes with it.
  struct Case {
    const char *name;
    intn how;
    intn result;
  } cases[] = {
      {"ro.txt", PR_ACCESS_WRITE_OK, -1}, {"ro.txt", PR_ACCESS_READ_OK, 0}, {"ro.txt", 0, 0},
      {"rw.txt", PR_ACCESS_WRITE_OK, 0},  {"/rw.txt", 7, 0},              {"none.txt", 0, -1},
      {"none.txt", PR_ACCESS_READ_OK, -1},
  };
  for (const Case &c : cases) EXPECT_EQ(PR_AccessFile(c.name, c.how), c.result) << c.name << " " << c.how;
  EXPECT_EQ(PR_AccessFile(nullptr, 0), -1);
}

TEST_F(File, MakeDirectoryAndRename) {
  EXPECT_EQ(PR_Mkdir("C:\\JAVA", 0777), 0);
  // The same directory in another letter case, so it already exists and the call fails.
  EXPECT_EQ(PR_Mkdir("java", 0), -1);
  hostFile("a.txt", "A");
  EXPECT_EQ(PR_RenameFile("a.txt", "java/b.txt"), 0);
  EXPECT_EQ(hostBytes("JAVA/b.txt"), "A");
  // The first rename moved a.txt away, so there is no longer a source file.
  EXPECT_EQ(PR_RenameFile("a.txt", "c.txt"), -1);
  EXPECT_EQ(PR_Mkdir(nullptr, 0), -1);
  EXPECT_EQ(PR_RenameFile(nullptr, "x"), -1);
}

TEST_F(File, DirectoryScansSkipDotsByFlags) {
  using V = std::vector<std::string>;
  EXPECT_EQ(scan("C:", 0), V{"<null>"});  // an empty root has no entry at all
  hostFolder("sub");
  hostFile("b.txt", "");
  hostFile("a.txt", "");
  hostFile("sub/x.dat", "");
  hostFolder("sub/inner");
  // Names come back in upper case and sorted, although b.txt was created before a.txt. The root
  // has no dot entries, unlike the subdirectory below.
  EXPECT_EQ(scan("C:", 0), (V{"A.TXT", "B.TXT", "SUB"}));
  EXPECT_EQ(scan("sub", 0), (V{".", "..", "INNER", "X.DAT"}));
  EXPECT_EQ(scan("sub", PR_SKIP_DOT), (V{"..", "INNER", "X.DAT"}));
  EXPECT_EQ(scan("sub", PR_SKIP_DOT_DOT), (V{".", "INNER", "X.DAT"}));
  EXPECT_EQ(scan("C:/sub/", PR_SKIP_DOT | PR_SKIP_DOT_DOT), (V{"INNER", "X.DAT"}));
  // Opens successfully but holds nothing besides the two skipped dot entries, so the list is empty
  // rather than <null>.
  EXPECT_EQ(scan("sub/inner", PR_SKIP_DOT | PR_SKIP_DOT_DOT), V{});
  EXPECT_EQ(scan("missing", 0), V{"<null>"});
  EXPECT_EQ(PR_OpenDirectory(nullptr), nullptr);
  PR_CloseDirectory(nullptr);
}

TEST_F(File, AvailableCountsToTheEndAndKeepsThePosition) {
  hostFile("k.bin", std::string(1000, 'k'));
  INT16 h = dos_open("k.bin", DOS_O_RDONLY | DOS_O_BINARY, 0);
  ASSERT_GE(h, 0);
  ASSERT_EQ(dos_lseek(h, 100, SEEK_SET), 100);
  int32 count = -1;
  EXPECT_EQ(PR_Available(h, &count), 1);
  // 1000 bytes less the 100 already passed leaves 900. Finding that means looking at the end of
  // the file, so the position is checked afterwards.
  EXPECT_EQ(count, 900);
  EXPECT_EQ(dos_lseek(h, 0, SEEK_CUR), 100);
  INT16 nul = dos_open("NUL", DOS_O_RDONLY, 0);
  // Reset so that the last check can show that a refused call leaves the count untouched.
  count = -1;
  EXPECT_EQ(PR_Available(nul, &count), 0);
  EXPECT_EQ(PR_Available(1, &count), 0);  // standard output: a device
  EXPECT_EQ(PR_Available(200, &count), 0);
  EXPECT_EQ(count, -1);
}

TEST_F(File, DescriptorsReadWriteAndCloseThroughTheTable) {
  kt::RunRuntime([&] {
    hostFolder("sub");
    intn fd = PR_OpenFile("sub/data.bin", DOS_O_CREAT | DOS_O_RDWR | DOS_O_BINARY, DOS_S_IWRITE);
    // DOS gives handles 0 to 4 to the standard devices, so a newly opened file gets 5 or higher.
    ASSERT_GE(fd, 5);
    EXPECT_EQ(_pr_fd_table[fd].number, fd);
    // A single DOS write takes a 16-bit count, at most 65535 bytes, so 70000 has to be split.
    std::string big(70000, 'z');  // more than one DOS write
    EXPECT_EQ(PR_WRITE(fd, big.data(), static_cast<int32>(big.size())), 70000);
    EXPECT_EQ(PR_WRITE(fd, "x", 0), 0);
    EXPECT_EQ(hostBytes("sub/data.bin"), big);
    dos_lseek(static_cast<INT16>(fd), 0, SEEK_SET);
    char buffer[8];
    EXPECT_EQ(PR_READ(fd, buffer, 8), 8);
    EXPECT_EQ(PR_CLOSE(fd), 0);
    EXPECT_EQ(_pr_fd_table[fd].number, -1);
    // Cleared so that the -9 below must come from this read.
    PR_SetError(0);
    EXPECT_EQ(PR_READ(fd, buffer, 8), -1);
    EXPECT_EQ(PR_GetError(), -9);
    PR_SetError(0);
    EXPECT_EQ(PR_CLOSE(fd), -1);
    EXPECT_EQ(PR_GetError(), -9);

    EXPECT_EQ(PR_OpenFile("none/x", DOS_O_RDONLY, 0), -1);
    EXPECT_EQ(PR_GetError(), -1);
    EXPECT_EQ(PR_OpenFile(nullptr, DOS_O_RDONLY, 0), -1);
  });
}

TEST_F(File, DescriptorsOutsideTheTableAreRefused) {
  kt::RunRuntime([&] {
    char buffer[4];
    // 128 is the first number past the table, whose last entry is 127. The others lie further out
    // on both sides.
    for (intn bad : {intn(-1), intn(128), intn(5000), intn(-300)}) {
      PR_SetError(0);
      EXPECT_EQ(PR_READ(bad, buffer, 4), -1) << bad;
      EXPECT_EQ(PR_GetError(), -9);
      EXPECT_EQ(PR_WRITE(bad, buffer, 4), -1) << bad;
      EXPECT_EQ(PR_CLOSE(bad), -1) << bad;
      EXPECT_EQ(PR_MapFileHandle(bad, 0, _pr_fd_table[0].methods), -1) << bad;
    }
    EXPECT_EQ(PR_ImportFileDesc(0), 0);
    hostFile("f", "");
    ASSERT_TRUE(openUntil(200));
    EXPECT_EQ(PR_ImportFileDesc(200), -1);
    EXPECT_EQ(dos_close(200), -1);  // the import closed it
  });
}

TEST_F(File, AnOpenBeyondTheTableIsClosedAgain) {
  kt::RunRuntime([&] {
    hostFile("f", "");
    ASSERT_TRUE(openUntil(127));
    EXPECT_EQ(PR_OpenFile("f", DOS_O_RDONLY, 0), -1);
    // The refused open had been given 128. Had it not been closed again, this open would get 129.
    EXPECT_EQ(dos_open("f", DOS_O_RDONLY, 0), 128);  // handle 128 came back
  });
}

TEST_F(File, MappedEntriesUseTheirOwnMethods) {
  kt::RunRuntime([&] {
    static std::vector<std::string> calls;
    // The return values are unusual so that they cannot be mistaken for the default methods'
    // results: a read gives 1, a write twice its length, a close 3.
    static const PRIOMethods kMethods = {
        [](PRFileDesc *fd) { calls.push_back("setup " + std::to_string(fd->value)); },
        [](PRFileDesc *) -> intn {
          calls.push_back("close");
          return 3;
        },
        [](PRFileDesc *fd, void *, int32 length) -> int32 {
          calls.push_back("read " + std::to_string(fd->number) + " " + std::to_string(length));
          return 1;
        },
        [](PRFileDesc *, const void *, int32 length) -> int32 { return length * 2; },
    };
    // The setup method sees 77, the mapped value, while the read method sees 40, the descriptor
    // number.
    EXPECT_EQ(PR_MapFileHandle(40, 77, &kMethods), 40);
    char buffer[4];
    EXPECT_EQ(PR_READ(40, buffer, 4), 1);
    EXPECT_EQ(PR_WRITE(40, buffer, 4), 8);
    EXPECT_EQ(PR_CLOSE(40), 3);
    EXPECT_EQ(calls, (std::vector<std::string>{"setup 77", "read 40 4", "close"}));
    EXPECT_EQ(_pr_fd_table[40].methods, _pr_fd_table[0].methods);  // reset to the defaults
    EXPECT_EQ(_pr_fd_table[40].number, -1);
  });
}

TEST_F(File, APendingExceptionStopsAWriteBeforeItsNextStep) {
  kt::RunRuntime([&] {
    intn fd = PR_OpenFile("w.bin", DOS_O_CREAT | DOS_O_WRONLY | DOS_O_BINARY, DOS_S_IWRITE);
    PR_SetPendingException(PR_CurrentThread());
    // Nothing is written while the exception is pending, so the file ends up with one "abc" and
    // not two.
    EXPECT_EQ(PR_WRITE(fd, "abc", 3), 0);
    PR_ClearPendingException(PR_CurrentThread());
    EXPECT_EQ(PR_WRITE(fd, "abc", 3), 3);
    PR_CLOSE(fd);
    EXPECT_EQ(hostBytes("w.bin"), "abc");
  });
}

TEST_F(File, TextAndBinaryOpensComeFromTheDosLibrary) {
  kt::RunRuntime([&] {
    intn fd = PR_OpenFile("t.txt", DOS_O_CREAT | DOS_O_WRONLY, DOS_S_IWRITE);
    // Opened without the binary flag, so the newline is stored as two characters. The call still
    // reports the 3 bytes it was given, though 4 reach the file.
    EXPECT_EQ(PR_WRITE(fd, "a\nb", 3), 3);
    PR_CLOSE(fd);
    EXPECT_EQ(hostBytes("t.txt"), "a\r\nb");
  });
}

}  // namespace
