// Resources of the system class path: files of directory entries and
// members of archives, through ClassLoader.getSystemResourceAsStream (the
// ecj program iot/Resources) and the name native called directly.  The
// test adds a directory and archives written here, some with their size
// fields edited, behind the fixture's class path.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <zlib.h>

#include "basert16/prhost.h"
#include "io/jcresource.h"
#include "beanvm16/jvexcept.h"
#include "interp/jvinterp.h"
#include "sys/jvpath.h"
#include "beanvm16/jvstring.h"
#include "io_fixture.h"
#include "beanvm16/jvcallin.h"

namespace {

namespace fs = std::filesystem;

// One archive member as its headers state it.
struct Member {
  std::string name;
  std::string data;  // as stored in the archive
  uint16 method = 0;
  uint32 size = 0;  // the uncompressed size the central directory states
  uint32 crc = 0;   // of the uncompressed bytes, as the reader checks
};

void put16(std::string *out, uint32 v) {
  out->push_back(static_cast<char>(v & 0xFF));
  out->push_back(static_cast<char>((v >> 8) & 0xFF));
}
void put32(std::string *out, uint32 v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

uint32 crcOf(const std::string &text) {
  return static_cast<uint32>(crc32(0, reinterpret_cast<const Bytef *>(text.data()), static_cast<uInt>(text.size())));
}

// A stored member: its size is its data's.
Member stored(const std::string &name, const std::string &data) {
  return {name, data, 0, static_cast<uint32>(data.size()), crcOf(data)};
}

// A deflated member holding the text in one raw stored deflate block.
Member deflated(const std::string &name, const std::string &text) {
  std::string block(1, '\x01');
  put16(&block, static_cast<uint32>(text.size()));
  put16(&block, ~static_cast<uint32>(text.size()) & 0xFFFF);
  return {name, block + text, 8, static_cast<uint32>(text.size()), crcOf(text)};
}

// The archive's bytes, each member's CRC-32 in both headers.
std::string archive(const std::vector<Member> &members) {
  std::string out, cen;
  for (const Member &m : members) {
    const auto offset = static_cast<uint32>(out.size());
    put32(&out, 0x04034B50);
    put16(&out, 20), put16(&out, 0), put16(&out, m.method), put32(&out, 0), put32(&out, m.crc);
    put32(&out, static_cast<uint32>(m.data.size())), put32(&out, m.size);
    put16(&out, static_cast<uint32>(m.name.size())), put16(&out, 0);
    out += m.name + m.data;
    put32(&cen, 0x02014B50);
    put16(&cen, 20), put16(&cen, 20), put16(&cen, 0), put16(&cen, m.method), put32(&cen, 0), put32(&cen, m.crc);
    put32(&cen, static_cast<uint32>(m.data.size())), put32(&cen, m.size);
    put16(&cen, static_cast<uint32>(m.name.size())), put16(&cen, 0), put16(&cen, 0), put16(&cen, 0);
    put16(&cen, 0), put32(&cen, 0), put32(&cen, offset);
    cen += m.name;
  }
  const auto cenOffset = static_cast<uint32>(out.size());
  out += cen;
  put32(&out, 0x06054B50);
  put16(&out, 0), put16(&out, 0);
  put16(&out, static_cast<uint32>(members.size())), put16(&out, static_cast<uint32>(members.size()));
  put32(&out, static_cast<uint32>(cen.size())), put32(&out, cenOffset), put16(&out, 0);
  return out;
}

void write(const fs::path &path, const std::string &bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string sixtyKilobytes() {
  std::string text(61440, '\0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
  return text;
}

// Puts the resources into the root and makes the class path
// ".;lib.zip;fix.zip;res;res.zip;bad.zip", the entries built afresh.
class Resources : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const fs::path root = iot::Root();
    write(root / "top.txt", "top");
    write(root / "res" / "a.txt", "dir a");
    write(root / "res" / "both.txt", "from the directory");
    write(root / "res" / "deep" / "c.txt", "dir c");
    write(root / "secret.txt", "outside");
    Member huge = deflated("huge.txt", "small");
    huge.size = 0x7FFFFFF0u;
    Member justBeyond = deflated("beyond.txt", "small");
    justBeyond.size = 1032 * static_cast<uint32>(justBeyond.data.size()) + 65;
    Member signedSize = stored("negative.txt", "abc");
    signedSize.size = 0x80000000u;
    Member longer = stored("longer.txt", "abc");
    longer.size = 4;
    Member inflatesShort = deflated("short.txt", "abcdef");
    inflatesShort.size = 100;
    Member wrongCrc = deflated("crc.txt", "checked");
    wrongCrc.crc ^= 1;
    write(root / "res.zip", archive({stored("b.txt", "zip b"), stored("both.txt", "from the archive"),
                                     deflated("pack/d.txt", "deflated d"), stored("big.bin", sixtyKilobytes())}));
    write(root / "bad.zip", archive({huge, justBeyond, signedSize, longer, inflatesShort, wrongCrc, stored("fine.txt", "fine")}));
    const char path[] = ".;C:\\lib.zip;C:\\fix.zip;C:\\res;C:\\res.zip;C:\\bad.zip";
    auto *copy = static_cast<char *>(rt_malloc(sizeof path));
    std::memcpy(copy, path, sizeof path);
    setCLASSPATH(copy);
    FreeClassPathEntries();
  }

  static std::string read(const char *name) {
    ExecEnv *ee = iot::Env();
    ClassHandle *cb = jt::SystemClass("iot/Resources");
    if (cb == nullptr) return "no class";
    auto *result = reinterpret_cast<JHandle *>(execute_java_static_method(
        ee, cb, "read", "(Ljava/lang/String;)Ljava/lang/String;", name != nullptr ? makeJavaStringUTF(name) : nullptr));
    if (!exceptionOccurred(ee)) return jt::StringText(result);
    const std::string pending = jt::PendingClass(ee);
    exceptionClear(ee);
    return "threw " + pending;
  }

  static std::string nameOf(const char *name) {
    Hjava_lang_String *url = java_lang_ClassLoader_getSystemResourceAsName0(nullptr, makeJavaStringUTF(name));
    const std::string pending = jt::PendingClass(iot::Env());
    exceptionClear(iot::Env());
    return pending.empty() ? (url != nullptr ? jt::StringText(url) : "null") : "threw " + pending;
  }
};

struct Case {
  const char *name;
  const char *stream;
  const char *url;
};

TEST_F(Resources, DirectoriesAndArchivesAnswerInClassPathOrder) {
  ASSERT_EQ(iot::CreationResult(), 0);
  const Case cases[] = {
      {"top.txt", "java.io.FileInputStream top", "systemresource:/FILE./+/top.txt"},
      {"a.txt", "java.io.FileInputStream dir a", "systemresource:/FILEC:\\res/+/a.txt"},
      {"deep/c.txt", "java.io.FileInputStream dir c", "systemresource:/FILEC:\\res/+/deep/c.txt"},
      {"b.txt", "java.io.ByteArrayInputStream zip b", "systemresource:/ZIPC:\\res.zip/+/b.txt"},
      {"pack/d.txt", "java.io.ByteArrayInputStream deflated d", "systemresource:/ZIPC:\\res.zip/+/pack/d.txt"},
      {"both.txt", "java.io.FileInputStream from the directory", "systemresource:/FILEC:\\res/+/both.txt"},
      {"big.bin", "java.io.ByteArrayInputStream 61440 bytes", "systemresource:/ZIPC:\\res.zip/+/big.bin"},
      {"iot/Check.class", nullptr, "systemresource:/ZIPC:\\fix.zip/+/iot/Check.class"},
      {"fine.txt", "java.io.ByteArrayInputStream fine", "systemresource:/ZIPC:\\bad.zip/+/fine.txt"},
      {"missing.txt", "null", "null"},
      {"pack/missing.txt", "null", "null"},
  };
  for (const Case &c : cases) {
    if (c.stream != nullptr) {
      EXPECT_EQ(read(c.name), c.stream) << c.name;
    }
    EXPECT_EQ(nameOf(c.name), c.url) << c.name;
  }
}

TEST_F(Resources, NamesThatCouldReachOutsideTheirEntryFindNothing) {
  // Each of these names a file that exists from some entry's folder.
  for (const char *name : {"..\\secret.txt", "../secret.txt", "deep/../a.txt", "\\secret.txt", "/top.txt",
                           "C:secret.txt", "c:\\secret.txt", ""}) {
    EXPECT_EQ(read(name), "null") << name;
    EXPECT_EQ(nameOf(name), "null") << name;
  }
  EXPECT_EQ(read(nullptr), "null");
  const std::string tooLong(300, 'x');
  EXPECT_EQ(nameOf(tooLong.c_str()), "null");
}

TEST_F(Resources, MembersWhoseStatedSizeTheirDataCannotGiveAreRefused) {
  // Sizes edited up in the central directory: beyond what deflate can
  // give, above the signed 32-bit range, a stored member longer than its
  // data, and a deflated one whose data inflates to less than it says;
  // and one whose bytes do not have the CRC-32 its headers state.
  for (const char *name : {"huge.txt", "beyond.txt", "negative.txt", "longer.txt", "short.txt", "crc.txt"}) {
    EXPECT_EQ(read(name), "null") << name;
    EXPECT_EQ(nameOf(name), std::string("systemresource:/ZIPC:\\bad.zip/+/") + name) << name;
  }
  EXPECT_EQ(read("fine.txt"), "java.io.ByteArrayInputStream fine");
}

}  // namespace
