// VER as its callers reach it: "ver.dll" loaded by name and its calls
// taken by ordinal; the test library's version block read whether the
// library is loaded or not (without loading it): the fixed record, the MIME
// lists, the translation; blocks cut short, paths a block lacks and
// lengths that lie.
#include "win16/debug.h"
#include "win16/module.h"
#include "win16/ver.h"
#include "win16/window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using SizeProc = DWORD (*)(const char *, DWORD *);
using ReadProc = BOOL (*)(const char *, DWORD, DWORD, void *);
using QueryProc = BOOL (*)(const void *, const char *, void **, UINT *);

const char kFile[] = "C:\\CORVANE\\PLATTEST.DLL";

// Loads VER.DLL for each test and takes its calls by ordinal, so that the tests run through the
// module's export table and not through linked functions. block() and text() wrap the usual
// sequence: size, read, query.
class VerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sink is a plain function pointer and cannot capture, so the fixture travels as the extra
    // argument.
    w16_SetDebugSink([](const char *text,
                        void *self) { static_cast<VerTest *>(self)->debugLines.push_back(text); },
                     this);
    ver = LoadLibrary("VER.DLL");
    // LoadLibrary reports failure as a value below 32, not just as zero.
    ASSERT_GE(ver, 32);
    size = reinterpret_cast<SizeProc>(GetProcAddress(ver, "#6"));
    read = reinterpret_cast<ReadProc>(GetProcAddress(ver, "#7"));
    query = reinterpret_cast<QueryProc>(GetProcAddress(ver, "#11"));
    ASSERT_TRUE(size != nullptr && read != nullptr && query != nullptr);
  }
  void TearDown() override {
    FreeLibrary(ver);
    // Cleared after the library is freed and before the fixture dies, since the sink holds a
    // pointer to it.
    w16_SetDebugSink(nullptr, nullptr);
  }
  // The handle starts at 99 to prove that the size call sets it to 0. A file without a block gives
  // an empty vector, and nothing is read.
  std::vector<BYTE> block(const char *file) {
    DWORD handle = 99;
    std::vector<BYTE> out(size(file, &handle));
    EXPECT_EQ(handle, 0u);
    if (!out.empty()) {
      EXPECT_TRUE(read(file, handle, static_cast<DWORD>(out.size()), out.data()));
    }
    return out;
  }
  // The path must name a string value or be absent: back() needs at least one character, so a
  // block with no value does not belong here.
  std::string text(const std::vector<BYTE> &b, const char *path) {
    void *value = nullptr;
    UINT length = 0;
    if (!query(b.data(), path, &value, &length)) return "(none)";
    std::string s(static_cast<const char *>(value), length);
    EXPECT_EQ(s.back(), '\0') << path << ": a string's length counts its zero";
    s.pop_back();
    return s;
  }

  HINSTANCE ver = 0;
  SizeProc size = nullptr;
  ReadProc read = nullptr;
  QueryProc query = nullptr;
  // Debug output caught by the sink; staying empty is the evidence that a library's start code did
  // not run.
  std::vector<std::string> debugLines;
};

}  // namespace

TEST_F(VerTest, TheCallsAreReachedByOrdinalAndByName) {
  EXPECT_EQ(GetProcAddress(ver, "#6"), reinterpret_cast<FARPROC>(GetFileVersionInfoSize));
  EXPECT_EQ(GetProcAddress(ver, MAKEINTRESOURCE(7)), reinterpret_cast<FARPROC>(GetFileVersionInfo));
  EXPECT_EQ(GetProcAddress(ver, "VerQueryValue"), reinterpret_cast<FARPROC>(VerQueryValue));
  EXPECT_EQ(GetProcAddress(ver, "#8"), nullptr);
  EXPECT_EQ(GetModuleHandle("ver"), ver);
  char name[32];
  // The count leaves out the closing zero: 11 characters for the directory and 7 for VER.DLL.
  EXPECT_EQ(GetModuleFileName(ver, name, sizeof name), 18);
  EXPECT_STREQ(name, "C:\\CORVANE\\VER.DLL");
}

TEST_F(VerTest, ALibraryNotLoadedDeclaresItsMimeTypes) {
  std::vector<BYTE> b = block(kFile);
  ASSERT_GT(b.size(), 100u);
  EXPECT_EQ(GetModuleHandle("plattest"), 0) << "reading the block loads nothing";
  EXPECT_TRUE(debugLines.empty()) << "its LibMain never ran";
  EXPECT_EQ(text(b, "\\StringFileInfo\\040904E4\\MIMEType"),
            "audio/x-cvpaudio|audio/midi|audio/wav|audio/aiff|audio/basic");
  EXPECT_EQ(text(b, "\\StringFileInfo\\040904E4\\FileExtents"), "la,lma|mid,midi|wav|aif,aiff|au");
  EXPECT_EQ(text(b, "StringFileInfo\\040904e4\\fileopenname"),
            "Corvane Packetized Audio(*.LA,*.LMA)|MIDI (*.mid,*.midi)|WAV (*.wav)|AIFF "
            "(*.aif,*.aiff)|AU (*.au)")
      << "keys ignore case; the leading backslash may go";
  EXPECT_EQ(text(b, "\\StringFileInfo\\040904E4\\ProductVersion"), "3.0.4.1200");
  EXPECT_EQ(text(b, "\\StringFileInfo\\040904E4\\Nothing"), "(none)");
  // The language and code page key must match in full: E5 does not fall back to E4.
  EXPECT_EQ(text(b, "\\StringFileInfo\\040904E5\\MIMEType"), "(none)");

  void *value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(query(b.data(), "\\", &value, &length));
  ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  VS_FIXEDFILEINFO fixed;
  // Copied out because the value points into a byte buffer, which promises no alignment for the
  // structure.
  std::memcpy(&fixed, value, sizeof fixed);
  EXPECT_EQ(fixed.dwSignature, VS_FFI_SIGNATURE);
  EXPECT_EQ(fixed.dwFileVersionMS, 0x00020001u);
  EXPECT_EQ(fixed.dwFileVersionLS, 0x00010039u);  // 2.1.1 build 57
  EXPECT_EQ(fixed.dwProductVersionMS, 0x00030000u);
  // Two words, 4 and 0x04B0 = 1200, which with 3.0 above give the "3.0.4.1200" of the string.
  EXPECT_EQ(fixed.dwProductVersionLS, 0x000404B0u);
  EXPECT_EQ(fixed.dwFileOS, VOS_DOS_WINDOWS16);
  EXPECT_EQ(fixed.dwFileType, static_cast<DWORD>(VFT_DLL));
  ASSERT_TRUE(query(b.data(), "\\VarFileInfo\\Translation", &value, &length));
  ASSERT_EQ(length, 4u);
  // Two little-endian words, 0x0409 and 0x04E4: the same pair that spells the string key 040904E4.
  EXPECT_EQ(std::memcmp(value, "\x09\x04\xE4\x04", 4), 0) << "US English, code page 1252";
  EXPECT_TRUE(query(b.data(), "\\StringFileInfo", &value, &length));
  // Success with length 0 differs from a missing path, so callers must look at the result and not
  // only at the length.
  EXPECT_EQ(length, 0u) << "a block with children and no value";
}

TEST_F(VerTest, ALoadedLibraryGivesTheSameBlock) {
  // Read before LoadLibrary; the second reading uses the path the loaded module reports, and the
  // two must agree byte for byte.
  std::vector<BYTE> unloaded = block(kFile);
  HINSTANCE h = LoadLibrary("PLATTEST");
  ASSERT_GE(h, 32);
  char name[64];
  ASSERT_GT(GetModuleFileName(h, name, sizeof name), 0);
  EXPECT_EQ(block(name), unloaded);
  FreeLibrary(h);
}

TEST_F(VerTest, ABlockCutShortIsReadOnlyAsFarAsItGoes) {
  std::vector<BYTE> whole = block(kFile);
  std::vector<BYTE> part(100);
  ASSERT_TRUE(read(kFile, 0, static_cast<DWORD>(part.size()), part.data()));
  // VerQueryValue is given no buffer size, so the length in the first two bytes is its only bound.
  // It must be cut down with the copy, or queries would run past byte 100.
  EXPECT_EQ(part[0] | part[1] << 8, 100) << "the root's length is what was copied";
  void *value = nullptr;
  UINT length = 0;
  // Header and key take 20 bytes and the record 52, so it ends at 72, inside the 100.
  EXPECT_TRUE(query(part.data(), "\\", &value, &length)) << "the fixed record is whole";
  EXPECT_FALSE(query(part.data(), "\\StringFileInfo\\040904E4\\MIMEType", &value, &length));
  // The query before this filled both outputs, so a failed one must clear them.
  EXPECT_EQ(value, nullptr);
  EXPECT_EQ(length, 0u);
  // Three bytes cannot hold even the two length words that open a block.
  EXPECT_FALSE(read(kFile, 0, 3, part.data()));
  EXPECT_FALSE(read(kFile, 0, 100, nullptr));
}

TEST_F(VerTest, BlocksThatLieAboutTheirLengthsAnswerNothing) {
  // A root of 40 bytes whose child claims 200, and one whose key has no end.
  std::vector<BYTE> liar(40, 0);
  // A block opens with its length and its value's length, a word each, then the key. The 16 bytes
  // of the root's key end at 20, where the child starts: it claims 200 bytes with only 20 left.
  // The root itself is sound and still answers.
  liar[0] = 40;
  std::memcpy(&liar[4], "VS_VERSION_INFO", 16);
  liar[20] = 200;
  liar[24] = 'X';
  std::vector<BYTE> endless(12, 'k');
  endless[0] = 12;
  // Makes the length 12 and the value length 0, leaving eight 'k's as a key with no zero before
  // the block ends.
  endless[1] = endless[2] = endless[3] = 0;
  void *value = nullptr;
  UINT length = 0;
  EXPECT_FALSE(query(liar.data(), "\\X", &value, &length));
  EXPECT_TRUE(query(liar.data(), "\\", &value, &length));
  EXPECT_FALSE(query(endless.data(), "\\", &value, &length));
  EXPECT_FALSE(query(nullptr, "\\", &value, &length));
}

TEST_F(VerTest, ModulesWithoutABlockAndNamesOfNoModule) {
  for (const char *file : {"C:\\CORVANE\\NOSUCH.DLL", "C:\\CORVANE\\VER.DLL", "", "a b"}) {
    // Starts at 5 to show that a failing size call still resets it.
    DWORD handle = 5;
    EXPECT_EQ(size(file, &handle), 0u) << file;
    EXPECT_EQ(handle, 0u);
    BYTE buffer[16];
    EXPECT_FALSE(read(file, 0, sizeof buffer, buffer)) << file;
  }
  EXPECT_EQ(size(nullptr, nullptr), 0u);
}

// A plain TEST, because the fixture would load VER.DLL and insist on its ordinals before the
// registration could be made.
TEST(VerModule, ARegistrationOfTheSameNameGoesFirst) {
  // The empty entry ends the table, as no count is passed. The + turns the lambda into a function
  // pointer, which the cast needs.
  static const W16Export kNone[] = {{"Nothing", reinterpret_cast<FARPROC>(+[] {})}, {}};
  ASSERT_TRUE(w16_RegisterModule("ver", kNone));
  HINSTANCE h = LoadLibrary("ver.dll");
  ASSERT_GE(h, 32);
  // The registered module replaces the built-in one whole: calls it lacks are not filled in from
  // there.
  EXPECT_EQ(GetProcAddress(h, "#6"), nullptr);
  FreeLibrary(h);
  EXPECT_TRUE(w16_UnregisterModule("ver"));
  h = LoadLibrary("ver.dll");
  EXPECT_NE(GetProcAddress(h, "#6"), nullptr) << "the stand-in's own again";
  FreeLibrary(h);
}
