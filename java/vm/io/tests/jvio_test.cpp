// java.io's file streams and System's standard streams as Java programs
// see them: ecj programs (iot/*) in a VM created in a temporary root, each
// case returning its result or what it threw as text.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "basert16/prfile.h"
#include "beanvm16/jcio.h"
#include "beanvm16/jvalloc.h"
#include "beanvm16/jvexcept.h"
#include "beanvm16/jvfind.h"
#include "io_fixture.h"

namespace {

namespace fs = std::filesystem;


std::string hostBytes(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Case {
  const char *method;
  std::string expected;
};

void runTable(const char *className, const Case *first, const Case *last) {
  for (const Case *c = first; c != last; ++c) EXPECT_EQ(iot::Run(className, c->method), c->expected) << c->method;
}

TEST(IoStreams, FileStreamsReadWriteAndRefuseAsTheirNativesSay) {
  ASSERT_EQ(iot::CreationResult(), 0);
  const Case cases[] = {
      {"truncateThenAppend", "short short+more"},
      {"byteByByte", "0,255,127,-1"},
      {"readBytesEdges", "0 2 0 ..01 AIOOBE null data array"},
      {"writeBytesEdges", "AIOOBE AIOOBE AIOOBE AIOOBE bc"},
      {"skipAndAvailable",
       "3 3 6 -2 2 threw java.io.IOException: skip distance too large 3"},
      {"afterClose", "threw java.io.IOException: invalid file handle"},
      {"descriptorValidity",
       "new invalid open valid closed invalid out valid threw java.lang.InternalError: sync not supported"},
      {"missingFile", "threw java.io.FileNotFoundException: nodir\\missing.txt"},
      {"nullPaths",
       "threw java.lang.NullPointerException: null filename threw java.lang.NullPointerException: null"},
      {"randomAccessModes",
       "threw java.io.IOException: norandom.bin threw java.lang.IllegalArgumentException: mode must be r or rw 0 "
       "read-only"},
  };
  runTable("Streams", std::begin(cases), std::end(cases));
  EXPECT_EQ(hostBytes(fs::path(iot::Root()) / "trunc.txt"), "short+more");
}

TEST(IoStreams, RandomAccessKeepsThePositionAndRefusesPositionsBeyond32Bits) {
  EXPECT_EQ(iot::Run("Streams", "randomAccess"),
            "10 3 3 3 567 41424344 -1 threw java.io.IOException: seek position too large 10");
}

TEST(IoStreams, SixtyKilobytesGoOutInOneWriteAndComeBackWhole) {
  EXPECT_EQ(iot::Run("Streams", "sixtyKilobytes"), "61440 61440 -1");
  EXPECT_EQ(fs::file_size(fs::path(iot::Root()) / "big.bin"), 61440u);
}

TEST(IoStreams, APathClimbingAboveTheRootReachesNothingOutsideIt) {
  const fs::path root(iot::Root());
  EXPECT_EQ(iot::Run("Streams", "climbingPath"), "threw java.io.IOException: C:\\..\\..\\climbed.txt");
  EXPECT_FALSE(fs::exists(root.parent_path() / "climbed.txt"));
  EXPECT_FALSE(fs::exists(root.parent_path().parent_path() / "climbed.txt"));
}

}  // namespace

namespace {

// What one case printed: standard output and error.
struct Printed {
  std::string out, err;
  bool operator==(const Printed &) const = default;
};
std::ostream &operator<<(std::ostream &os, const Printed &p) { return os << "out[" << p.out << "] err[" << p.err << "]"; }

Printed printedBy(const char *method, std::string *result = nullptr) {
  iot::ClearConsole();
  std::string r = iot::Run("Console", method);
  if (result != nullptr) *result = r;
  else EXPECT_EQ(r, "") << method;
  return {iot::Console(1), iot::Console(2)};
}

TEST(IoConsole, SystemOutAndErrReachTheConsoleWriterEveryByteAsWritten) {
  using namespace std::string_literals;
  EXPECT_EQ(printedBy("printEveryType"),
            (Printed{"true x-2147483648 -9223372036854775808 1234567890123chnullnull\r\n"
                     "line\r\nfalse\r\n7\r\n0\r\nz\r\na\0b\r\nseven\r\n"s,
                     ""}));
  EXPECT_EQ(printedBy("errorApart"), (Printed{"to out", "to err\r\n\x80"}));
}

TEST(IoConsole, PrintedTextGoesThroughThePlatformEncodingsConverter) {
  std::string encoding;
  const Printed printed = printedBy("platformEncoding", &encoding);
  EXPECT_EQ(encoding, "8859_1");
  EXPECT_EQ(printed, (Printed{"caf\xE9 ?", ""}));
}

TEST(IoConsole, ThrowablesPrintTheirTraceToSystemErr) {
  const Printed printed = printedBy("stackTrace");
  EXPECT_EQ(printed.out, "");
  EXPECT_EQ(printed.err.rfind("java.lang.Exception: traced\r\n", 0), 0u) << printed.err;
  EXPECT_NE(printed.err.find("iot.Console.stackTrace"), std::string::npos) << printed.err;
}

TEST(IoConsole, SystemInReadsTheProcesssStandardInput) {
  const fs::path input = fs::path(iot::Root()) / "stdin.txt";
  std::ofstream(input, std::ios::binary) << "abcdefg\n";
  const int saved = dup(0);
  std::FILE *file = std::fopen(input.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(dup2(fileno(file), 0), 0);
  const std::string read = iot::Run("Console", "readStandardInput");
  dup2(saved, 0);
  close(saved);
  std::fclose(file);
  EXPECT_EQ(read, "abcd|efg\n|-1");
}

}  // namespace
