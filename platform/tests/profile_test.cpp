#include "win16/profile.h"

#include "win16/dosfile.h"
#include "win16/kfile.h"

#include <gtest/gtest.h>

#include "dosroot_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

class IniProfile : public DosRootTest {
 protected:
  static std::string read(const char *section, const char *key, const char *file, const char *fallback = "dflt",
                          INT16 size = 256) {
    std::vector<char> buffer(static_cast<size_t>(size) + 1, '#');
    INT16 n = GetPrivateProfileString(section, key, fallback, buffer.data(), size, file);
    EXPECT_EQ(static_cast<size_t>(n), std::strlen(buffer.data())) << section << "/" << (key ? key : "(keys)");
    return buffer.data();
  }
};

const char kSound[] =
    "; settings of the mixer\r\n"
    "[Sound]\r\n"
    "MixMaxChannels=6\r\n"
    " Spaced Key  =  spaced value \t\r\n"
    "quoted=\"  in quotes  \"\r\n"
    "single='x'\r\n"
    "half=\"open\r\n"
    "empty=\r\n"
    "dup=first\r\n"
    "DUP=second\r\n"
    "novalue\r\n"
    ";hidden=comment\r\n"
    "eq=a=b\r\n"
    "\r\n"
    "[sound]\r\n"
    "other=in the second section of that name\r\n"
    "[ Trimmed ]\r\n"
    "k=v\n"
    "lf=only\n"
    "cr=alone\r"
    "[Last]\r\n"
    "end=no line end";

TEST_F(IniProfile, ValuesAreFoundWithoutCaseAndTrimmed) {
  hostFile("mix.ini", kSound);
  struct Case {
    const char *section, *key, *value;
  } cases[] = {
      {"Sound", "MixMaxChannels", "6"},
      {"SOUND", "mixmaxchannels", "6"},
      {" Sound ", " MixMaxChannels ", "6"},
      {"Sound", "spaced key", "spaced value"},
      {"Sound", "quoted", "  in quotes  "},
      {"Sound", "single", "x"},
      {"Sound", "half", "\"open"},
      {"Sound", "empty", ""},            // there, empty: not the default
      {"Sound", "dup", "first"},         // the first of a key counts
      {"Sound", "novalue", "dflt"},      // a line without "=" holds nothing
      {"Sound", ";hidden", "dflt"},      // comments hold nothing
      {"Sound", "eq", "a=b"},
      {"Sound", "other", "dflt"},        // the first section of a name counts
      {"Trimmed", "k", "v"},
      {"trimmed", "LF", "only"},
      {"Trimmed", "cr", "alone"},
      {"Last", "end", "no line end"},
      {"Missing", "k", "dflt"},
      {"Sound", "missing", "dflt"},
  };
  for (const Case &c : cases) EXPECT_EQ(read(c.section, c.key, "C:\\MIX.INI"), c.value) << c.section << "/" << c.key;
  EXPECT_EQ(read("Sound", "x", "mix/../MIX.INI", "  tail blanks go \t "), "  tail blanks go");
  EXPECT_EQ(read("Sound", "x", "none.ini", nullptr), "");
  EXPECT_EQ(read("Sound", "x", "C:\\NODIR\\NONE.INI"), "dflt");
}

TEST_F(IniProfile, BuffersCutValuesAndKeyLists) {
  hostFile("mix.ini", kSound);
  char buffer[64];
  struct Case {
    const char *key, *fallback;
    INT16 size;
    const char *copied;
  } cases[] = {
      {"Spaced Key", "", 5, "spac"},
      {"Spaced Key", "", 13, "spaced value"},
      {"Spaced Key", "", 12, "spaced valu"},
      {"MixMaxChannels", "", 2, "6"},
      {"MixMaxChannels", "", 1, ""},
      {"missing", "abcdef", 4, "abc"},
  };
  for (const Case &c : cases) {
    std::memset(buffer, '#', sizeof buffer);
    INT16 n = GetPrivateProfileString("Sound", c.key, c.fallback, buffer, c.size, "C:\\MIX.INI");
    EXPECT_STREQ(buffer, c.copied) << c.key << " " << c.size;
    EXPECT_EQ(n, static_cast<INT16>(std::strlen(c.copied)));
    EXPECT_EQ(buffer[c.size], '#') << "written past the buffer";
  }
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(GetPrivateProfileString("Sound", "MixMaxChannels", "", buffer, 0, "C:\\MIX.INI"), 0);
  EXPECT_EQ(buffer[0], '#');
  EXPECT_EQ(GetPrivateProfileString("Sound", "MixMaxChannels", "", nullptr, 10, "C:\\MIX.INI"), 0);

  // A null key lists the section's keys: each ended by a zero, one more
  // zero at the end; the count leaves out the last zero.
  const std::string keys("MixMaxChannels\0Spaced Key\0quoted\0single\0half\0empty\0dup\0eq\0\0", 59);
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(GetPrivateProfileString("sound", nullptr, "dflt", buffer, sizeof buffer, "c:\\mix.ini"), 58);
  EXPECT_EQ(std::string(buffer, 59), keys);
  struct ListCase {
    INT16 size;
    INT16 answer;
    std::string copied;
  } lists[] = {
      {59, 58, keys},
      {58, 56, std::string("MixMaxChannels\0Spaced Key\0quoted\0single\0half\0empty\0dup\0e\0\0", 58)},
      {20, 18, std::string("MixMaxChannels\0Spa\0\0", 20)},
      {16, 14, std::string("MixMaxChannels\0\0", 16)},
      {2, 0, std::string("\0\0", 2)},
      {1, 0, std::string("\0", 1)},
  };
  for (const ListCase &l : lists) {
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(GetPrivateProfileString("Sound", nullptr, "", buffer, l.size, "c:\\mix.ini"), l.answer) << l.size;
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(l.size)), l.copied) << l.size;
    EXPECT_EQ(buffer[l.size], '#') << l.size;
  }
  // A missing section or file lists nothing: two zeros.
  for (const char *file : {"C:\\MIX.INI", "none.ini"}) {
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(GetPrivateProfileString("Missing", nullptr, "dflt", buffer, sizeof buffer, file), 0);
    EXPECT_EQ(std::string(buffer, 3), std::string("\0\0#", 3));
  }
  // Windows 3.1 lists no sections.
  EXPECT_EQ(GetPrivateProfileString(nullptr, nullptr, "dflt", buffer, sizeof buffer, "c:\\mix.ini"), 0);
  EXPECT_STREQ(buffer, "");
}

TEST_F(IniProfile, NumbersAreTheLeadingDigits) {
  hostFile("n.ini",
           "[n]\r\nsix=6\r\nmixed=102abc\r\nword=abc\r\nbig=70000\r\nminus=-5\r\nspaced=  42  \r\n"
           "quoted=\"7\"\r\nempty=\r\nlong=7777777\r\n");
  struct Case {
    const char *key;
    INT16 fallback;
    UINT value;
  } cases[] = {
      {"six", 9, 6},      {"mixed", 9, 102}, {"word", 9, 0},   {"big", 9, 70000 % 65536},
      {"minus", 9, 0},    {"spaced", 9, 42}, {"quoted", 9, 7}, {"empty", 9, 0},
      {"long", 9, 7777777 % 65536}, {"missing", 9, 9}, {"missing", -1, 0xFFFF},
  };
  for (const Case &c : cases) EXPECT_EQ(GetPrivateProfileInt("N", c.key, c.fallback, "c:\\n.ini"), c.value) << c.key;
  EXPECT_EQ(GetPrivateProfileInt("n", "six", 3, "none.ini"), 3u);
}

TEST_F(IniProfile, WinIniAndSystemIniLiveInTheWindowsFolder) {
  char buffer[260];
  // No WIN.INI yet: the defaults.
  EXPECT_EQ(GetProfileString("corvane", "ini", "c:\\corvane\\corvane.ini", buffer, sizeof buffer), 22);
  EXPECT_STREQ(buffer, "c:\\corvane\\corvane.ini");
  EXPECT_EQ(GetProfileInt("desktop", "IconSpacing", 75), 75u);

  EXPECT_TRUE(WriteProfileString("corvane", "ini", "c:\\nav\\corvane.ini"));
  EXPECT_EQ(hostBytes("WINDOWS/WIN.INI"), "[corvane]\r\nini=c:\\nav\\corvane.ini\r\n");
  EXPECT_EQ(GetProfileString("CORVANE", "INI", "", buffer, sizeof buffer), 18);
  EXPECT_STREQ(buffer, "c:\\nav\\corvane.ini");
  EXPECT_EQ(read("corvane", "ini", "C:\\WINDOWS\\WIN.INI"), "c:\\nav\\corvane.ini");

  hostFile("WINDOWS/system.ini", "[boot]\r\nshell=progman.exe\r\n[drivers]\r\nWave=sndblst.drv\r\n");
  EXPECT_EQ(read("drivers", "wave", "SYSTEM.INI"), "sndblst.drv");
  EXPECT_EQ(read("drivers", "wave", "system.ini"), "sndblst.drv");
  EXPECT_EQ(read("drivers", "wave", "C:\\SYSTEM.INI"), "dflt");  // a path of its own: the root's
}

TEST_F(IniProfile, AWriteChangesOneLineAndKeepsEveryOtherByteForByte) {
  hostFile("mix.ini", kSound);
  const std::string original = kSound;
  struct Case {
    const char *section, *key, *value;
    const char *before;  // the text the change goes in front of
    const char *removed; // the line it replaces
    const char *added;
    const char *readBack;
  } cases[] = {
      // An existing key: its line is rewritten, its spelling kept.
      {"SOUND", "mixmaxchannels", "8", "MixMaxChannels=6\r\n", "MixMaxChannels=6\r\n", "MixMaxChannels=8\r\n", "8"},
      {"sound", "spaced key", " x ", " Spaced Key", " Spaced Key  =  spaced value \t\r\n", "Spaced Key= x \r\n", "x"},
      // A new key: after the section's last line that is not blank.
      {"Sound", "New", "n", "\r\n[sound]", "", "New=n\r\n", "n"},
      {"Trimmed", "k2", "v2", "[Last]", "", "k2=v2\r\n", "v2"},
      // Removing a key.
      {"Sound", "single", nullptr, "single=", "single='x'\r\n", "", "dflt"},
      // Removing what is not there changes nothing.
      {"Sound", "missing", nullptr, "", "", "", "dflt"},
      {"Missing", nullptr, nullptr, "", "", "", nullptr},
  };
  for (const Case &c : cases) {
    hostFile("mix.ini", original);
    ASSERT_TRUE(WritePrivateProfileString(c.section, c.key, c.value, "C:\\MIX.INI")) << c.key;
    std::string expected = original;
    if (*c.before != '\0') {
      size_t at = expected.find(c.before);
      ASSERT_NE(at, std::string::npos) << c.before;
      expected.replace(at, std::strlen(c.removed), c.added);
    }
    EXPECT_EQ(hostBytes("mix.ini"), expected) << c.section << "/" << (c.key ? c.key : "(section)");
    if (c.readBack != nullptr) {
      EXPECT_EQ(read(c.section, c.key, "c:\\mix.ini"), c.readBack);
    }
  }
  EXPECT_FALSE(hostExists("WINDOWS"));
}

TEST_F(IniProfile, SectionsComeAndGoWhole) {
  // A key of a new section: at the end after a blank line, the missing last
  // line end added first.
  hostFile("p.ini", "[a]\r\nx=1");
  EXPECT_TRUE(WritePrivateProfileString("b", "y", "2", "c:\\p.ini"));
  EXPECT_EQ(hostBytes("p.ini"), "[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n");
  // A new key of a section whose last line has no line end.
  EXPECT_TRUE(WritePrivateProfileString("a", "z", "3", "c:\\p.ini"));
  EXPECT_EQ(hostBytes("p.ini"), "[a]\r\nx=1\r\nz=3\r\n\r\n[b]\r\ny=2\r\n");
  hostFile("q.ini", "[a]\r\nx=1");
  EXPECT_TRUE(WritePrivateProfileString("a", "z", "3", "c:\\q.ini"));
  EXPECT_EQ(hostBytes("q.ini"), "[a]\r\nx=1\r\nz=3\r\n");
  // A null key removes the section up to the next one.
  EXPECT_TRUE(WritePrivateProfileString("A", nullptr, nullptr, "c:\\p.ini"));
  EXPECT_EQ(hostBytes("p.ini"), "[b]\r\ny=2\r\n");
  // A missing file is made; a missing folder is not.
  EXPECT_TRUE(WritePrivateProfileString("s", "k", "v", "C:\\new.ini"));
  EXPECT_EQ(hostBytes("new.ini"), "[s]\r\nk=v\r\n");
  EXPECT_FALSE(WritePrivateProfileString("s", "k", "v", "C:\\NODIR\\NEW.INI"));
  EXPECT_FALSE(hostExists("NODIR"));
  // Removing from a missing file makes no file.
  EXPECT_TRUE(WritePrivateProfileString("s", "k", nullptr, "none.ini"));
  EXPECT_FALSE(hostExists("WINDOWS/none.ini"));
  // A null section is a flush: nothing to do.
  EXPECT_TRUE(WritePrivateProfileString(nullptr, nullptr, nullptr, "c:\\p.ini"));
  EXPECT_FALSE(WritePrivateProfileString(nullptr, "k", "v", "c:\\p.ini"));
  EXPECT_EQ(hostBytes("p.ini"), "[b]\r\ny=2\r\n");
}

// The default plug-in's note of a MIME type offered: a key named by the
// type, read into a two-byte buffer, written as "1" when missing.
TEST_F(IniProfile, AMimeTypeServesAsAKey) {
  hostFolder("corvane");
  const char *ini = "c:\\corvane\\corvane.ini";
  for (const char *type : {"application/x-shockwave", "video/quicktime", "x-world/x-vrml"}) {
    char seen[2] = {'#', '#'};
    EXPECT_EQ(GetPrivateProfileString("Default Plugin", type, "", seen, sizeof seen, ini), 0);
    EXPECT_TRUE(WritePrivateProfileString("Default Plugin", type, "1", ini));
    EXPECT_EQ(GetPrivateProfileString("Default Plugin", type, "", seen, sizeof seen, ini), 1);
    EXPECT_STREQ(seen, "1");
  }
  EXPECT_EQ(hostBytes("corvane/corvane.ini"),
            "[Default Plugin]\r\napplication/x-shockwave=1\r\nvideo/quicktime=1\r\nx-world/x-vrml=1\r\n");
}

TEST_F(IniProfile, WritesThatWouldAddLinesOrSectionsAreRefused) {
  const std::string original = "[Default Plugin]\r\nvideo/mpeg=1\r\n";
  hostFile("c.ini", original);
  struct Case {
    const char *section, *key, *value;
  } cases[] = {
      {"Default Plugin", "a=b", "1"},
      {"Default Plugin", "type\r\n[boot]\r\nshell=evil.exe", "1"},
      {"Default Plugin", "type\nx", "1"},
      {"Default Plugin", "type\rx", "1"},
      {"Default Plugin", "[boot]", "1"},
      {"Default Plugin", " \t[boot]", "1"},
      {"Default Plugin", "video/mpeg", "1\r\n[boot]\r\nshell=evil.exe"},
      {"Default Plugin", "video/mpeg", "1\n"},
      {"Default Plugin]\r\n[boot", "k", "v"},
      {"boot]", "k", "v"},
      {"Default\nPlugin", nullptr, nullptr},
  };
  for (const Case &c : cases) {
    EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value, "c:\\c.ini")) << c.section << "/" << c.key;
    EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value, "fresh.ini"));
  }
  EXPECT_EQ(hostBytes("c.ini"), original);
  EXPECT_FALSE(hostExists("WINDOWS"));
  // What is left of a key's text ("[" inside, "]" and ";" anywhere) is fine.
  EXPECT_TRUE(WritePrivateProfileString("Default Plugin", "a[b]", "x]y", "c:\\c.ini"));
  EXPECT_EQ(read("default plugin", "A[B]", "c:\\c.ini"), "x]y");
}

TEST_F(IniProfile, FilesThatCantBeWrittenOrReadWholeAreLeftAlone) {
  hostFile("ro.ini", "[s]\r\nk=1\r\n");
  ASSERT_EQ(chmod((root + "/ro.ini").c_str(), 0444), 0);
  EXPECT_FALSE(WritePrivateProfileString("s", "k", "2", "c:\\ro.ini"));
  EXPECT_EQ(read("s", "k", "C:\\RO.INI"), "1");

  // Another handle denies writing: reading works, writing fails.
  hostFile("held.ini", "[s]\r\nk=1\r\n");
  OFSTRUCT of;
  HFILE h = OpenFile("held.ini", &of, OF_READ | OF_SHARE_DENY_WRITE);
  ASSERT_GE(h, 5);
  EXPECT_EQ(read("s", "k", "c:\\held.ini"), "1");
  EXPECT_FALSE(WritePrivateProfileString("s", "k", "2", "c:\\held.ini"));
  _lclose(h);
  // It denies reading too: the defaults, and no write that would lose the
  // lines it could not read.
  h = OpenFile("held.ini", &of, OF_READWRITE | OF_SHARE_DENY_READ);
  ASSERT_GE(h, 5);
  EXPECT_EQ(read("s", "k", "c:\\held.ini"), "dflt");
  EXPECT_FALSE(WritePrivateProfileString("s", "other", "2", "c:\\held.ini"));
  _lclose(h);
  EXPECT_EQ(hostBytes("held.ini"), "[s]\r\nk=1\r\n");

  // A folder is no profile.
  hostFolder("dir.ini");
  EXPECT_EQ(read("s", "k", "c:\\dir.ini"), "dflt");
  EXPECT_FALSE(WritePrivateProfileString("s", "k", "v", "c:\\dir.ini"));
}

TEST_F(IniProfile, NothingOutsideTheRootIsReadOrWritten) {
  std::string outside = root + "-outside.ini";
  std::ofstream(outside, std::ios::binary) << "[s]\r\nk=outside\r\n";
  ASSERT_EQ(symlink(outside.c_str(), (root + "/link.ini").c_str()), 0);
  hostFolder("WINDOWS");
  ASSERT_EQ(symlink(outside.c_str(), (root + "/WINDOWS/WIN.INI").c_str()), 0);
  std::string escape = "..\\" + outside.substr(outside.rfind('/') + 1);
  for (const std::string &path : {std::string("c:\\link.ini"), escape, outside, std::string("C:\\..\\x.ini")}) {
    EXPECT_EQ(read("s", "k", path.c_str()), "dflt") << path;
    EXPECT_FALSE(WritePrivateProfileString("s", "k", "in", path.c_str())) << path;
  }
  char buffer[16];
  GetProfileString("s", "k", "dflt", buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "dflt");
  EXPECT_FALSE(WriteProfileString("s", "k", "in"));
  std::ifstream in(outside, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_EQ(s.str(), "[s]\r\nk=outside\r\n");
  unlink(outside.c_str());
}

TEST_F(IniProfile, HostileFilesAreReadAndRewrittenWithoutHarm) {
  // A megabyte in one line, without a line end.
  std::string line(1 << 20, 'x');
  hostFile("one.ini", line);
  EXPECT_EQ(read("s", "k", "c:\\one.ini"), "dflt");
  EXPECT_TRUE(WritePrivateProfileString("s", "k", "v", "c:\\one.ini"));
  EXPECT_EQ(hostBytes("one.ini"), line + "\r\n\r\n[s]\r\nk=v\r\n");

  // A megabyte value, read into a small buffer and as a number.
  hostFile("big.ini", "[s]\r\nv=" + std::string(1 << 20, '7') + "\r\nw=after\r\n");
  EXPECT_EQ(read("s", "v", "c:\\big.ini", "", 100), std::string(99, '7'));
  EXPECT_EQ(read("s", "w", "c:\\big.ini"), "after");
  EXPECT_TRUE(WritePrivateProfileString("s", "w", "changed", "c:\\big.ini"));
  EXPECT_EQ(hostBytes("big.ini"), "[s]\r\nv=" + std::string(1 << 20, '7') + "\r\nw=changed\r\n");

  // Every byte value, zeros included, around one readable section.
  std::string binary;
  for (int i = 0; i < 256; ++i) binary += static_cast<char>(i);
  std::string file = binary + "\r\n[s]\r\nk=be" + '\0' + "fore\r\nz=1\r\n" + binary;
  hostFile("bin.ini", file);
  EXPECT_EQ(read("s", "k", "c:\\bin.ini"), "be");  // a value ends at a zero byte
  EXPECT_EQ(read("S", "z", "c:\\bin.ini"), "1");
  EXPECT_TRUE(WritePrivateProfileString("s", "z", "2", "c:\\bin.ini"));
  std::string expected = file;
  expected.replace(expected.find("z=1\r\n"), 5, "z=2\r\n");
  EXPECT_EQ(hostBytes("bin.ini"), expected);
  EXPECT_TRUE(WritePrivateProfileString("t", "n", "3", "c:\\bin.ini"));
  EXPECT_EQ(hostBytes("bin.ini").substr(0, expected.size()), expected);
  EXPECT_EQ(read("t", "n", "c:\\bin.ini"), "3");
}

TEST_F(IniProfile, ASixtyKilobyteProfileOfManyKeys) {
  auto valueOf = [](int i) { return std::string(50, static_cast<char>('a' + i % 26)) + std::to_string(i); };
  for (int i = 0; i < 1000; ++i) {
    std::string key = "Key" + std::to_string(i);
    ASSERT_TRUE(WritePrivateProfileString(i % 2 ? "Odd" : "Even", key.c_str(), valueOf(i).c_str(), "many.ini"));
  }
  EXPECT_GT(hostBytes("WINDOWS/many.ini").size(), 60000u);
  for (int i = 0; i < 1000; i += 37) {
    std::string key = "key" + std::to_string(i);
    EXPECT_EQ(read(i % 2 ? "odd" : "even", key.c_str(), "MANY.INI"), valueOf(i));
  }
  // The key list of a section of 500 keys.
  std::vector<char> list(32767);
  INT16 n = GetPrivateProfileString("Even", nullptr, "", list.data(), static_cast<INT16>(list.size()), "many.ini");
  EXPECT_EQ(n, 3445);  // "Key0" to "Key998", each with its zero: 5 * 5 + 45 * 6 + 450 * 7
  EXPECT_EQ(std::string(list.data()), "Key0");
  EXPECT_EQ(std::string(list.data() + n - 7), "Key998");
}

}  // namespace
