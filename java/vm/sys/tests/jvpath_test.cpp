/*
 * Checks how path names are normalised and how the class path string becomes a list of directories
 * and archives. The string and the list are global: GetClassPathEntries builds the list from the
 * string on first use and keeps it until FreeClassPathEntries, so a changed string shows only
 * after the list is freed. Archives are opened later, when a class is searched for, and may then
 * carry a zig made by a callback. TearDown clears both list and string for the next test.
 */
#include "sys/jvpath.h"

#include <cstring>
#include <string>
#include <vector>

#include "basert16/prhost.h"
#include "sys/jvbinclass.h"
#include "vm_fixture.h"

namespace {

class Paths : public vt::VmTest {
 protected:
  void TearDown() override {
    // The list goes first, then the string it was built from, and the base class's own clean-up
    // comes last.
    FreeClassPathEntries();
    setCLASSPATH(nullptr);
    VmTest::TearDown();
  }
  // Each entry as "dir PATH" or "zip PATH".
  static std::vector<std::string> Entries() {
    // The list ends with a null entry. A null list gets a text of its own, so that it cannot pass
    // for an empty one.
    std::vector<std::string> out;
    cpe_t **entries = GetClassPathEntries();
    if (entries == nullptr) return {"<null>"};
    for (cpe_t **e = entries; *e != nullptr; ++e)
      out.push_back(std::string((*e)->type == CPE_ZIP ? "zip " : "dir ") + (*e)->path);
    return out;
  }
};

TEST_F(Paths, NativePathsUseOneBackslashAndNoTrailingOne) {
  struct Case {
    const char *in, *out;
  } cases[] = {
      {"//a//b/", "\\a\\b"}, {"/c:/x/", "c:\\x"},    {"c:\\", "c:\\"},   {"\\", "\\"},
      {"a/b\\c", "a\\b\\c"}, {"a\\\\\\b", "a\\b"},    {"dir/", "dir"},    {"", ""},
      {"c:", "c:"},          {"\\\\c:\\", "c:\\"},    {"a:/b/", "a:\\b"}, {"x", "x"},
  };
  // The path is rewritten in its own buffer, hence the copy. Slashes before a drive letter go, so
  // "/c:/x/" becomes "c:\x", but the one backslash of a root such as "\" or "c:\" stays.
  for (const Case &c : cases) {
    char buffer[32];
    std::strcpy(buffer, c.in);
    EXPECT_STREQ(sysNativePath(buffer), c.out) << c.in;
  }
}

TEST_F(Paths, TheClassPathStringGrowsBySemicolons) {
  EXPECT_EQ(CLASSPATH(), nullptr);
  EXPECT_EQ(sysAddToClassPath(nullptr), nullptr);
  EXPECT_STREQ(sysAddToClassPath("first"), "first");  // no separator on an empty path
  EXPECT_STREQ(sysAddToClassPath("second.zip"), "first;second.zip");
  EXPECT_STREQ(sysAddToClassPath(nullptr), "first;second.zip");
  // The return value is the string just set, not the one it replaced.
  char *replaced = setCLASSPATH(rt_strdup("other"));
  EXPECT_STREQ(replaced, "other");
  EXPECT_EQ(CLASSPATH(), replaced);
}

TEST_F(Paths, EntriesFollowTheClassPathElements) {
  MakeDir("lib");
  MakeDir("dir.zip");
  WriteFile("lib/x.ZIP", "not read yet");
  WriteFile("lib/y.jar", "");
  WriteFile("lib/x.txt", "a text file");
  // An empty element means the current directory, also after a final semicolon. An existing plain
  // file that is no archive, lib/x.txt, is dropped, while a missing name is kept as a directory.
  // The directory dir.zip stays a directory despite its ending.
  struct Case {
    const char *classPath;
    std::vector<std::string> entries;
  } cases[] = {
      {nullptr, {"dir .", "dir classes"}},
      {"a;;b", {"dir a", "dir .", "dir b"}},
      {"lib\\x.ZIP;lib/x.txt;/lib//y.jar/;dir.zip", {"zip lib\\x.ZIP", "zip \\lib\\y.jar", "dir dir.zip"}},
      {"missing.zip;.zip;", {"dir missing.zip", "dir .zip", "dir ."}},
  };
  vt::RunVm([&] {
    for (const Case &c : cases) {
      SCOPED_TRACE(c.classPath != nullptr ? c.classPath : "(none)");
      // The string has to be set before the list is asked for; the free at the end of the loop
      // lets the next case build its own.
      setCLASSPATH(c.classPath != nullptr ? rt_strdup(c.classPath) : nullptr);
      EXPECT_EQ(Entries(), c.entries);
      cpe_t **first = GetClassPathEntries();
      EXPECT_EQ(GetClassPathEntries(), first);  // built once
      FreeClassPathEntries();
    }
  });
}

std::vector<void *> g_destroyed;
void recordDestroy(void *zig) { g_destroyed.push_back(zig); }
// Using the archive itself as its zig lets the test compare both with one pointer.
void *zigOf(zip_t *zip) { return zip; }

TEST_F(Paths, FreeingClosesArchivesAndReleasesZigs) {
  ASSERT_EQ(Shell("python3 -c \"import zipfile; z = zipfile.ZipFile('a.zip', 'w'); "
                  "z.writestr('p/C.class', b'x'); z.close()\""),
            0);
  WriteFile("bad.zip", "not an archive");
  vt::RunVm([&] {
    setInitializeZigCallback(zigOf, recordDestroy);
    setCLASSPATH(rt_strdup(".;bad.zip;a.zip"));
    // The search passes the directory, which lacks the class, and the archive that fails to open,
    // and stops at the third entry.
    zip_t *found = FindClassArchive("p/C");
    ASSERT_NE(found, nullptr);
    cpe_t **entries = GetClassPathEntries();
    EXPECT_EQ(entries[1]->monitor, nullptr);  // the failed open made none to keep
    EXPECT_EQ(entries[2]->zip, found);
    EXPECT_EQ(entries[2]->zig, found);
    EXPECT_EQ(entries[2]->zigState, ZIG_MADE);
    // The system zig is the same pointer as the entry's. Freeing the list must destroy it once,
    // not twice, and clear the system zig too.
    SetSystemZig(found);
    FreeClassPathEntries();
    EXPECT_EQ(g_destroyed, std::vector<void *>{found});
    EXPECT_EQ(GetSystemZig(), nullptr);
    // The list is built again on the next call.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"dir .", "zip bad.zip", "zip a.zip"}));
    // The callbacks are global and would otherwise stay set after this test.
    setInitializeZigCallback(nullptr, nullptr);
  });
}

TEST_F(Paths, SystemArchivesAreKnownByTheEndOfTheirName) {
  struct Case {
    const char *name;
    int16 system;
  } cases[] = {
      {"C:\\CORVANE\\JAVA\\BASIS40.JAR", 1}, {"basis40.jar.bak", 0}, {"quirt.zip", 1},
      {"uirt.zip", 0},                       {"xquirt.zip", 1},       {"lib/Halyard.Zip", 1},
      {"plumev10.jar", 1},                   {"plume10.zip", 0},      {"", 0},
  };
  // Letter case is ignored and only the end counts: "xquirt.zip" matches because it ends in
  // "quirt.zip", while "uirt.zip" is one letter short.
  for (const Case &c : cases) EXPECT_EQ(sysIsSystemZipFile(c.name), c.system) << c.name;
}

TEST_F(Paths, CanonicalPathsSpellExistingNamesAsTheDirectoryDoes) {
  MakeDir("Java/Lib");
  WriteFile("Java/Lib/Foo.txt", "");
  struct Case {
    const char *path;
    int16 result;
    const char *canonical;
  } cases[] = {
      {"c:/java/lib/foo.txt", 0, "C:\\JAVA\\LIB\\FOO.TXT"},
      {"java\\.\\lib\\..\\lib", 0, "C:\\JAVA\\LIB"},
      {"\\java\\missing\\x.txt", 0, "C:\\JAVA\\missing\\x.txt"},
      {"nothing", 0, "C:\\nothing"},
      {"\\", 0, "C:\\"},
      {"..\\up", -1, nullptr},
      {"d:\\java", -1, nullptr},
  };
  vt::RunVm([&] {
    for (const Case &c : cases) {
      char buffer[64];
      ASSERT_EQ(sysCanonicalPath(c.path, buffer, sizeof buffer), c.result) << c.path;
      if (c.result == 0) {
        EXPECT_STREQ(buffer, c.canonical) << c.path;
      }
    }
    // "C:\JAVA\LIB\FOO.TXT" is 19 characters: 20 bytes fit, 19 do not.
    char exact[20];
    // The size passed in includes the terminating zero.
    EXPECT_EQ(sysCanonicalPath("java/lib/foo.txt", exact, sizeof exact), 0);
    EXPECT_EQ(sysCanonicalPath("java/lib/foo.txt", exact, sizeof exact - 1), -1);
    // 259 characters are one name, cut to 8.3; 260 are refused.
    std::string longPath(259, 'a');
    char big[300];
    EXPECT_EQ(sysCanonicalPath(longPath.c_str(), big, sizeof big), 0);
    // The name has no dot, so its first eight characters are what is left.
    EXPECT_STREQ(big, "C:\\aaaaaaaa");
    EXPECT_EQ(sysCanonicalPath((longPath + "a").c_str(), big, sizeof big), -1);
  });
}

TEST_F(Paths, AbsolutePathsStartAtARootOrADrive) {
  // "c:x" is relative to the drive's current directory and so not absolute. The last two names end
  // before a drive and a backslash could be complete.
  struct Case {
    const char *path;
    bool16 absolute;
  } cases[] = {{"\\x", 1}, {"c:\\x", 1}, {"c:x", 0}, {"x\\y", 0}, {"", 0}, {"c", 0}};
  for (const Case &c : cases) EXPECT_EQ(sysIsAbsolute(c.path), c.absolute) << c.path;
}

}  // namespace
