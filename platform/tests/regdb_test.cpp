// The registration database: keys and values, their file, and what a
// file edited by hand or a failed write does.
#include "win16/regdb.h"

#include "dosroot_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Gives each test a DOS root with a WINDOWS folder and checks at the end that the test closed each
// key it opened. value() and names() turn answers into text, so that one comparison covers both
// status and content.
class RegDb : public DosRootTest {
 protected:
  // The database file as the host sees it, relative to the DOS root.
  const std::string kText = "WINDOWS/REG.TXT";

  void SetUp() override {
    DosRootTest::SetUp();
    hostFolder("WINDOWS");
    // Taken as a baseline, so the tests compare against it and need not assume that the count
    // starts at zero.
    opened = w16h_OpenRegKeys();
  }
  void TearDown() override {
    EXPECT_EQ(w16h_OpenRegKeys(), opened) << "a test left keys open";
    DosRootTest::TearDown();
  }
  // The value of a key, or "<error N>".
  std::string value(HKEY key, const char *sub) {
    char buffer[256];
    LONG size = sizeof buffer;
    LONG status = RegQueryValue(key, sub, buffer, &size);
    return status == ERROR_SUCCESS ? std::string(buffer) : "<error " + std::to_string(status) + ">";
  }
  // Any status but success ends the loop, so a handle that can't be enumerated gives the same
  // empty text as a key without subkeys.
  std::string names(HKEY key) {
    std::string out;
    char name[64];
    for (DWORD i = 0; RegEnumKey(key, i, name, sizeof name) == ERROR_SUCCESS; i++)
      out += (out.empty() ? "" : ",") + std::string(name);
    return out;
  }

  DWORD opened = 0;
};

TEST_F(RegDb, KeysAreMadeSetReadEnumeratedAndDeleted) {
  HKEY type = 0;
  ASSERT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, "txtfile\\shell\\open\\command", &type), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValue(type, nullptr, REG_SZ, "notepad.exe %1", 0), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValue(HKEY_CLASSES_ROOT, ".txt", REG_SZ, "txtfile", 0), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "txtfile", REG_SZ, "Text Document", 0), ERROR_SUCCESS);
  // The call made four levels of keys but opened one handle, for the last of them.
  EXPECT_EQ(w16h_OpenRegKeys(), opened + 1);

  EXPECT_EQ(value(HKEY_CLASSES_ROOT, ".TXT"), "txtfile");  // names without regard to case
  EXPECT_EQ(value(HKEY_CLASSES_ROOT, "TxtFile\\Shell\\Open\\Command"), "notepad.exe %1");
  EXPECT_EQ(value(HKEY_CLASSES_ROOT, "txtfile\\shell"), "");  // a key without a value
  EXPECT_EQ(names(HKEY_CLASSES_ROOT), "txtfile,.txt");        // in the order they were made

  HKEY shell = 0;
  ASSERT_EQ(RegOpenKey(HKEY_CLASSES_ROOT, "TXTFILE\\SHELL", &shell), ERROR_SUCCESS);
  EXPECT_EQ(names(shell), "open");
  // The levels "shell" and "open" have no value and get no line of their own; the deeper path
  // implies them. A key comes before its subkeys, and "txtfile" stays ahead of ".txt" although its
  // value was set later.
  EXPECT_EQ(hostBytes(kText),
            "REGEDIT\r\n"
            "HKEY_CLASSES_ROOT\\txtfile = Text Document\r\n"
            "HKEY_CLASSES_ROOT\\txtfile\\shell\\open\\command = notepad.exe %1\r\n"
            "HKEY_CLASSES_ROOT\\.txt = txtfile\r\n");

  EXPECT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, "txtfile"), ERROR_SUCCESS);  // with its subkeys
  EXPECT_EQ(value(HKEY_CLASSES_ROOT, "txtfile\\shell\\open\\command"), "<error 2>");
  EXPECT_EQ(value(type, nullptr), "<error 2>");  // an open handle on a deleted key
  // The handle is still open but its key is gone, so the first RegEnumKey ends the loop.
  EXPECT_EQ(names(shell), "");
  EXPECT_EQ(names(HKEY_CLASSES_ROOT), ".txt");
  EXPECT_EQ(hostBytes(kText), "REGEDIT\r\nHKEY_CLASSES_ROOT\\.txt = txtfile\r\n");
  // Deleting a key doesn't close its handles: both must still be closed here, or TearDown would
  // count them.
  EXPECT_EQ(RegCloseKey(type), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(shell), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(shell), ERROR_BADKEY);
  // Closing the root succeeds without lowering the count of open keys, which TearDown compares
  // afterwards.
  EXPECT_EQ(RegCloseKey(HKEY_CLASSES_ROOT), ERROR_SUCCESS);
}

// The file is replaced behind the database's back between calls; an answer kept in memory would
// still say "one".
TEST_F(RegDb, TheFileIsReadAtEveryCall) {
  hostFile(kText, "REGEDIT\r\nHKEY_CLASSES_ROOT\\a = one\r\n");
  EXPECT_EQ(value(HKEY_CLASSES_ROOT, "a"), "one");
  hostFile(kText, "REGEDIT\r\nHKEY_CLASSES_ROOT\\a = two\r\n");
  EXPECT_EQ(value(HKEY_CLASSES_ROOT, "a"), "two");
  // A rewrite cut off after the old file was put away is read from the new one.
  ASSERT_EQ(std::remove((root + "/" + kText).c_str()), 0);
  hostFile("WINDOWS/REG.NEW", "REGEDIT\nHKEY_CLASSES_ROOT\\a = three\n");
  EXPECT_EQ(value(HKEY_CLASSES_ROOT, "a"), "three");
  // The next write completes the interrupted rewrite: REG.TXT is back with the old key and the new
  // one, REG.NEW is gone, and the bare line feeds have become CR LF.
  EXPECT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "b", REG_SZ, "four", 0), ERROR_SUCCESS);
  EXPECT_FALSE(hostExists("WINDOWS/REG.NEW"));
  EXPECT_EQ(hostBytes(kText),
            "REGEDIT\r\nHKEY_CLASSES_ROOT\\a = three\r\nHKEY_CLASSES_ROOT\\b = four\r\n");
}

TEST_F(RegDb, ValuesAreCutToTheBufferAndSizedWithoutOne) {
  ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "k", REG_SZ, "abcdef", 0), ERROR_SUCCESS);
  const struct {
    LONG size;
    const char *text;
    LONG after;
  } rows[] = {{7, "abcdef", 7}, {100, "abcdef", 7}, {4, "abc", 4}, {1, "", 1}};
  for (const auto &row : rows) {
    // One byte more than the largest size in the rows, so the check of buffer[row.size] stays
    // inside the array at 100.
    char buffer[101];
    std::memset(buffer, 'x', sizeof buffer);
    LONG size = row.size;
    ASSERT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, "k", buffer, &size), ERROR_SUCCESS);
    EXPECT_STREQ(buffer, row.text) << row.size;
    EXPECT_EQ(size, row.after) << row.size;
    EXPECT_EQ(buffer[row.size], 'x') << "wrote past the buffer of " << row.size;
  }
  LONG needed = 0;
  // Without a buffer the size going in, here 0, is no limit; the full size comes out.
  EXPECT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, "k", nullptr, &needed), ERROR_SUCCESS);
  EXPECT_EQ(needed, 7);
  char name[3];
  EXPECT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "longname", REG_SZ, "", 0), ERROR_SUCCESS);
  // Index 1 is the second key made. Its name is cut to two characters and a zero, and the call
  // still answers success.
  ASSERT_EQ(RegEnumKey(HKEY_CLASSES_ROOT, 1, name, sizeof name), ERROR_SUCCESS);
  EXPECT_STREQ(name, "lo");
  EXPECT_EQ(RegEnumKey(HKEY_CLASSES_ROOT, 2, name, sizeof name), ERROR_NO_MORE_ITEMS);
}

TEST_F(RegDb, BadCallsAnswerTheirErrorAndLeaveTheFile) {
  ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "kept", REG_SZ, "v", 0), ERROR_SUCCESS);
  std::string before = hostBytes(kText);
  // Starts as something other than zero, so the check after the loop shows that the failed calls
  // cleared it.
  HKEY key = 7;
  char buffer[8];
  LONG size = sizeof buffer;
  // The calls run while this table is being filled, in the order of its rows and before the first
  // check. The file is therefore compared once, after all of them.
  const struct {
    const char *what;
    LONG status;
    LONG expected;
  } rows[] = {
      {"open a missing key", RegOpenKey(HKEY_CLASSES_ROOT, "missing", &key), ERROR_BADKEY},
      {"open with no result", RegOpenKey(HKEY_CLASSES_ROOT, "kept", nullptr),
       ERROR_INVALID_PARAMETER},
      {"a path with an empty name", RegCreateKey(HKEY_CLASSES_ROOT, "a\\\\b", &key), ERROR_BADKEY},
      {"a path that starts with a backslash", RegCreateKey(HKEY_CLASSES_ROOT, "\\a", &key),
       ERROR_BADKEY},
      {"a path that ends with one", RegSetValue(HKEY_CLASSES_ROOT, "a\\", REG_SZ, "v", 0),
       ERROR_BADKEY},
      {"a key that is not open", RegCreateKey(0x4242, "a", &key), ERROR_BADKEY},
      {"a value of another type", RegSetValue(HKEY_CLASSES_ROOT, "a", 3, "v", 0),
       ERROR_INVALID_PARAMETER},
      {"no value", RegSetValue(HKEY_CLASSES_ROOT, "a", REG_SZ, nullptr, 0),
       ERROR_INVALID_PARAMETER},
      {"the root's value", RegSetValue(HKEY_CLASSES_ROOT, nullptr, REG_SZ, "v", 0),
       ERROR_ACCESS_DENIED},
      {"delete the root", RegDeleteKey(HKEY_CLASSES_ROOT, ""), ERROR_ACCESS_DENIED},
      {"delete a missing key", RegDeleteKey(HKEY_CLASSES_ROOT, "missing\\deeper"), ERROR_BADKEY},
      {"query a missing key", RegQueryValue(HKEY_CLASSES_ROOT, "missing", buffer, &size),
       ERROR_BADKEY},
      {"query without a size", RegQueryValue(HKEY_CLASSES_ROOT, "kept", buffer, nullptr),
       ERROR_INVALID_PARAMETER},
      {"enumerate into nothing", RegEnumKey(HKEY_CLASSES_ROOT, 0, buffer, 0),
       ERROR_INVALID_PARAMETER},
  };
  for (const auto &row : rows) EXPECT_EQ(row.status, row.expected) << row.what;
  EXPECT_EQ(key, 0u);  // a failed open leaves no handle
  EXPECT_EQ(hostBytes(kText), before);
}

TEST_F(RegDb, NamesAndValuesOfAnyTextSurviveTheFile) {
  // Holds what has a meaning in a line of the file: blanks at the ends, the equals sign and the
  // percent sign.
  const char *name = " a = b % c ";
  // The line break would split the entry in two, and "%41" must come back as these three
  // characters and not as the letter A.
  const char *text = "  line one\r\nline two = %41 %1 %\t ";
  HKEY key = 0;
  ASSERT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, name, &key), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValue(key, nullptr, REG_SZ, text, 0), ERROR_SUCCESS);
  ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  char got[64];
  ASSERT_EQ(RegEnumKey(HKEY_CLASSES_ROOT, 0, got, sizeof got), ERROR_SUCCESS);
  EXPECT_STREQ(got, name);
  EXPECT_EQ(value(HKEY_CLASSES_ROOT, name), text);
  std::string file = hostBytes(kText);
  // A third line feed would mean that the value's own line break had reached the file unescaped.
  EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 2) << file;  // header and one key
}

TEST_F(RegDb, AFileEditedIntoNonsenseReadsWhatItCanAndIsRewrittenOnlyOnChange) {
  std::string deep = "HKEY_CLASSES_ROOT";
  // One line that makes 10000 nested keys, so code that recursed once per level would be put under
  // strain.
  for (int i = 0; i < 10000; i++) deep += "\\k";
  // Three of these lines count: "good", "Lower" and the deep path. The root's name is matched
  // without case, and the blanks around the equals sign may be missing. The misspelt root, the
  // empty name, the brackets and the loose text yield no keys.
  std::string nonsense =
      "[HKEY_CLASSES_ROOT\\bracketed]\r\n"
      "no header at all\r\n"
      "HKEY_CLASSES_ROOT\\good = yes\r\n"
      "HKEY_CLASSES_ROOT\\\\empty = no\r\n"
      "HKEY_CLASSES_ROOT = root\r\n"
      "hkey_classes_root\\Lower=%zz%4\r\n"
      "HKEY_CLASSES_ROOTX\\x = no\r\n" +
      deep + " = bottom\n\x01\xff garbage \xfe\r\n";
  hostFile(kText, nonsense);
  EXPECT_EQ(value(HKEY_CLASSES_ROOT, "good"), "yes");
  // Percent signs without two hex digits after them are kept as plain text.
  EXPECT_EQ(value(HKEY_CLASSES_ROOT, "lower"), "%zz%4");
  EXPECT_EQ(names(HKEY_CLASSES_ROOT), "good,Lower,k");
  std::string path = "k";
  // Starts at 1 because the path already holds the first "k"; together they are the 10000 levels
  // of the file's line.
  for (int i = 1; i < 10000; i++) path += "\\k";
  EXPECT_EQ(value(HKEY_CLASSES_ROOT, path.c_str()), "bottom");
  HKEY key = 0;
  EXPECT_EQ(RegOpenKey(HKEY_CLASSES_ROOT, "bracketed", &key), ERROR_BADKEY);
  EXPECT_EQ(hostBytes(kText), nonsense);  // reading rewrites nothing

  ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "good", REG_SZ, "still", 0), ERROR_SUCCESS);
  std::string rewritten = hostBytes(kText);
  // A search from position 0 that answers 0 tests how the text starts. The long line of nested
  // keys follows, so the whole isn't compared.
  EXPECT_EQ(
      rewritten.rfind(
          "REGEDIT\r\nHKEY_CLASSES_ROOT\\good = still\r\nHKEY_CLASSES_ROOT\\Lower = %zz%4\r\n", 0),
      0u);
  // A rewrite is made from the keys that were read, so lines that gave no key are lost with the
  // first change.
  EXPECT_EQ(rewritten.find("garbage"), std::string::npos);
  EXPECT_EQ(value(HKEY_CLASSES_ROOT, path.c_str()), "bottom");
}

TEST_F(RegDb, AWriteThatFailsChangesNothing) {
  ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "k", REG_SZ, "old", 0), ERROR_SUCCESS);
  std::string before = hostBytes(kText);
  // A folder under the name of the new file blocks the rewrite at its first step, while REG.TXT is
  // still in place.
  hostFolder("WINDOWS/REG.NEW");  // the new file cannot be made
  HKEY key = 0;
  EXPECT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "k", REG_SZ, "new", 0), ERROR_CANTWRITE);
  EXPECT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, "fresh", &key), ERROR_CANTWRITE);
  // A key that couldn't be saved must not leave a handle behind either.
  EXPECT_EQ(key, 0u);
  EXPECT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, "k"), ERROR_CANTWRITE);
  // The refused changes must be absent from later answers as well as from the file.
  EXPECT_EQ(value(HKEY_CLASSES_ROOT, "k"), "old");
  EXPECT_EQ(names(HKEY_CLASSES_ROOT), "k");
  EXPECT_EQ(hostBytes(kText), before);
  // Opening an existing key writes nothing, so it still works.
  ASSERT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, "k", &key), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(RegDb, AFileThatCannotBeReadIsReported) {
  // A folder in the place of REG.TXT is there but can't be read, which must not pass for an empty
  // database: a create would then start a new one.
  hostFolder(kText);
  HKEY key = 0;
  EXPECT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, "k", &key), ERROR_CANTREAD);
  // The query reports the read error, 4, and not 2, which would claim that the key is missing.
  EXPECT_EQ(value(HKEY_CLASSES_ROOT, "k"), "<error 4>");
}

}  // namespace
