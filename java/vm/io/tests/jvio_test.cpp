// java.io's file streams and System's standard streams as Java programs
// see them: ecj programs (iot/*) in a VM created in a temporary root, each
// case returning its result or what it threw as text.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "basert16/prfile.h"
#include "io/jcio.h"
#include "io/jciofile.h"
#include "jvalloc.h"
#include "beanvm16/jvexcept.h"
#include "link/jvfind.h"
#include "thread/jvgc.h"
#include "jvhooks.h"
#include "beanvm16/jvstring.h"
#include "cvtest/needs.h"
#include "io_fixture.h"

namespace {

namespace fs = std::filesystem;


// Reads the file through the host's own library, not through the VM, so a test can check what
// really reached the disk. Binary mode keeps CR LF pairs as they are. A file that cannot be opened
// gives an empty string.
std::string hostBytes(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Case {
  const char *method;
  std::string expected;
};

// The range is half open: `last` points one past the final case. EXPECT_EQ lets the remaining
// cases run after a mismatch, and the method's name marks the one that failed. Cases run in table
// order within one temporary root, so files left by one case are there for the next.
void runTable(const char *className, const Case *first, const Case *last) {
  for (const Case *c = first; c != last; ++c) EXPECT_EQ(iot::Run(className, c->method), c->expected) << c->method;
}

TEST(IoStreams, FileStreamsReadWriteAndRefuseAsTheirNativesSay) {
  // Without a VM no case can run, so this stops the test at once instead of failing row by row.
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
  // Checked from the host after the table has run: the bytes on disk must match the second text
  // that truncateThenAppend returned.
  EXPECT_EQ(hostBytes(fs::path(iot::Root()) / "trunc.txt"), "short+more");
}

TEST(IoStreams, RandomAccessKeepsThePositionAndRefusesPositionsBeyond32Bits) {
  EXPECT_EQ(iot::Run("Streams", "randomAccess"),
            "10 3 3 3 567 41424344 -1 threw java.io.IOException: seek position too large 10");
}

TEST(IoStreams, LargeArraysGoOutAndComeBackWholeAcrossTheirPieces) {
  // 61440 bytes is more than the 32,768 above which an array's body is held in pieces, so the copy
  // has to cross from one piece to another. The file's size is then checked from the host as well.
  EXPECT_EQ(iot::Run("Streams", "sixtyKilobytes"), "61440 61440 -1");
  EXPECT_EQ(fs::file_size(fs::path(iot::Root()) / "big.bin"), 61440u);
  EXPECT_EQ(iot::Run("Streams", "hundredThousand"), "100000 93000 EOF at 100000");
  EXPECT_EQ(fs::file_size(fs::path(iot::Root()) / "huge.bin"), 100000u);
}

// The path holds two `..` steps, so the host is searched both one and two directories above the
// root. Checking the exception alone would not show whether a file had been created before it was
// thrown.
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
  // Lets one EXPECT_EQ compare both streams together, so text that lands on the wrong stream fails
  // the test too.
  bool operator==(const Printed &) const = default;
};
// GoogleTest prints a failed comparison through this operator; the brackets make empty output and
// trailing line ends visible.
std::ostream &operator<<(std::ostream &os, const Printed &p) { return os << "out[" << p.out << "] err[" << p.err << "]"; }

// Clears the console first, so the answer holds this case's output alone. A caller that passes no
// `result` expects the method to return the empty string; since anything thrown comes back as
// text, an unexpected exception fails here.
Printed printedBy(const char *method, std::string *result = nullptr) {
  iot::ClearConsole();
  std::string r = iot::Run("Console", method);
  if (result != nullptr) *result = r;
  else EXPECT_EQ(r, "") << method;
  return {iot::Console(1), iot::Console(2)};
}

TEST(IoConsole, SystemOutAndErrReachTheConsoleWriterEveryByteAsWritten) {
  using namespace std::string_literals;
  // The expected text contains a zero byte, in `a\0b`. The `s` suffix builds the string with its
  // full length; a plain literal would be cut off at that byte.
  EXPECT_EQ(printedBy("printEveryType"),
            (Printed{"true x-2147483648 -9223372036854775808 1234567890123chnullnull\r\n"
                     "line\r\nfalse\r\n7\r\n0\r\nz\r\na\0b\r\nseven\r\n"s,
                     ""}));
  EXPECT_EQ(printedBy("errorApart"), (Printed{"to out", "to err\r\n\x80"}));
}

TEST(IoConsole, TheStandardStreamsCanBeReplacedAndRestored) {
  std::string result;
  EXPECT_EQ(printedBy("replacedStreams", &result), (Printed{"back", ""}));
  EXPECT_EQ(result, "out err z");
}

TEST(IoConsole, PrintedTextGoesThroughThePlatformEncodingsConverter) {
  std::string encoding;
  // This has to run before `encoding` is looked at, because the call fills it. E9 is the one-byte
  // code of é in ISO 8859-1; UTF-8 would have produced the two bytes C3 A9.
  const Printed printed = printedBy("platformEncoding", &encoding);
  EXPECT_EQ(encoding, "8859_1");
  EXPECT_EQ(printed, (Printed{"caf\xE9 ?", ""}));
}

TEST(IoConsole, ThrowablesPrintTheirTraceToSystemErr) {
  const Printed printed = printedBy("stackTrace");
  EXPECT_EQ(printed.out, "");
  // rfind with position 0 can match only at the very start, so this is a prefix test. The rest of
  // the trace is left open apart from the method's name.
  EXPECT_EQ(printed.err.rfind("java.lang.Exception: traced\r\n", 0), 0u) << printed.err;
  EXPECT_NE(printed.err.find("iot.Console.stackTrace"), std::string::npos) << printed.err;
}

}  // namespace

// What iot.<className>.<method>() returns with the process's standard
// input reading `input`.
std::string RunWithStdin(const char *className, const char *method, const std::string &input) {
  const fs::path path = fs::path(iot::Root()) / "stdin.txt";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is opened again for reading.
  std::ofstream(path, std::ios::binary) << input;
  // Keeps a second descriptor for the real standard input, so that it can be put back after the
  // run.
  const int saved = dup(0);
  std::FILE *file = std::fopen(path.c_str(), "rb");
  // dup2 changes descriptor 0 for the whole process, which is how the VM comes to read the file.
  // The text returned on failure matches no expected result, so the calling test fails.
  if (file == nullptr || dup2(fileno(file), 0) != 0) return "no standard input";
  const std::string result = iot::Run(className, method);
  dup2(saved, 0);
  close(saved);
  std::fclose(file);
  return result;
}

namespace {

TEST(IoConsole, SystemInReadsTheProcesssStandardInput) {
  // The eight input bytes arrive as four, then the remaining three letters with the newline, then
  // -1 at the end of input.
  EXPECT_EQ(RunWithStdin("Console", "readStandardInput", "abcdefg\n"), "abcd|efg\n|-1");
  EXPECT_EQ(RunWithStdin("Layers", "lineFromStandardInput", "hello\r\n"), "hello null");
}

}  // namespace

namespace {

TEST(IoFiles, FileNativesTestListCreateRenameAndDeleteInsideTheRoot) {
  // Made from the host before the table runs, with every write permission removed. The check after
  // the table shows that the file has survived all the cases.
  const fs::path readOnly = fs::path(iot::Root()) / "ro.txt";
  std::ofstream(readOnly) << "ro";
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const Case cases[] = {
      {"listing", "y [] [A.TXT,B.TXT,C.TXT,D.TXT,E.TXT,SUB] null null"},
      {"statuses", "yyyyn5 yyyny0 nnnnn0 yynyn2 0 whole seconds"},
      {"absolute", "yynnnn"},
      {"namesOfPaths", "a.txt list list\\a.txt C:\\x x d\\x null b C:\\rel"},
      {"canonical",
       "C:\\LIST\\A.TXT C:\\LIST\\B.TXT C:\\LIST\\new.txt threw java.io.IOException: bad path error "
       "threw java.io.IOException: bad path error"},
      {"changes", "nyyn ynyy nyyynnn NPE"},
  };
  runTable("Files", std::begin(cases), std::end(cases));
  EXPECT_TRUE(fs::exists(readOnly));
  EXPECT_FALSE(fs::exists(fs::path(iot::Root()) / "deep" / "er"));
}

// A File, stream or descriptor object made without running Java code.
HObject *newObject(const char *className) { return ObjectAlloc(jt::SystemClass(className)); }

// Stores the string in the first word of the object's body, so `path` has to be the first field of
// java.io.File. A change to that layout would break this helper without a compile error.
HObject *fileOf(const char *path) {
  HObject *file = newObject("java/io/File");
  *static_cast<Hjava_lang_String **>(file->body) = makeJavaStringUTF(path);
  return file;
}

TEST(IoFiles, TheStatusTimesThatFileDoesNotShowComeFromTheSameStatus) {
  std::ofstream(fs::path(iot::Root()) / "times.txt") << "t";
  HObject *file = fileOf("times.txt");
  HObject *missing = fileOf("none.txt");
  EXPECT_GT(java_io_File_lastAccessed0(file), 0);
  // The time is in milliseconds but comes from whole seconds, so the last three digits are zero. A
  // file that does not exist answers 0 with no exception expected.
  EXPECT_EQ(java_io_File_lastAccessed0(file) % 1000, 0);
  EXPECT_GT(java_io_File_lastStatusChange0(file), 0);
  EXPECT_EQ(java_io_File_lastAccessed0(missing), 0);
  EXPECT_EQ(java_io_File_lastStatusChange0(missing), 0);
  EXPECT_EQ(java_io_File_isLink0(file), 0);
  HObject *nullPath = fileOf("x");
  *static_cast<Hjava_lang_String **>(nullPath->body) = nullptr;
  EXPECT_EQ(java_io_File_exists0(nullPath), 0);
  EXPECT_EQ(jt::PendingClass(iot::Env()), "java/lang/NullPointerException");
  // A pending exception outlives the native call that raised it, so it is cleared here to keep it
  // from showing up in a later test.
  exceptionClear(iot::Env());
}

// A descriptor of the runtime's table whose reads and writes the test
// scripts: reads fail with EINTR while `interruptions` last, then give
// 'Q'; writes move at most `writeStep` bytes (0: nothing) into g_sink.
constexpr intn kScripted = 100;
// These three variables are shared by all the scripted streams. Each test sets the ones it depends
// on before it calls a native.
int g_interruptions = 0;
int32 g_writeStep = 0;
std::string g_sink;

int32 scriptedRead(PRFileDesc *, void *buffer, int32 length) {
  if (g_interruptions > 0) {
    --g_interruptions;
    // The caller can tell an interruption from a real failure only by errno, so it has to be set
    // before -1 is returned.
    errno = EINTR;
    return -1;
  }
  // One byte is given however many were asked for, so a request for four bytes sees a short read.
  if (length < 1) return 0;
  *static_cast<char *>(buffer) = 'Q';
  return 1;
}

int32 scriptedWrite(PRFileDesc *, const void *buffer, int32 length) {
  // With a step of 4, a request for five bytes takes four and leaves one for the next call. With a
  // step of 0 the answer is 0, not -1: nothing moved, yet no error was reported.
  const int32 n = std::min(length, g_writeStep);
  g_sink.append(static_cast<const char *>(buffer), static_cast<size_t>(n));
  return n;
}

intn scriptedClose(PRFileDesc *) { return 0; }

// The entries are matched by position: the first slot stays null, then come close, read and write.
const PRIOMethods kScriptedMethods = {nullptr, scriptedClose, scriptedRead, scriptedWrite};

// A stream of the class whose FileDescriptor holds the scripted descriptor.
HObject *scriptedStream(const char *className) {
  // Maps the scripted methods to descriptor number 100. This is repeated for each stream made, and
  // the same number must come back.
  EXPECT_EQ(PR_MapFileHandle(kScripted, 0, &kScriptedMethods), kScripted);
  // The descriptor object holds the number plus one, so 101 is stored for descriptor 100. Both
  // this value and the stream's reference to the object go into the first word of a body, which
  // ties the helper to the field order of those classes.
  HObject *fd = newObject("java/io/FileDescriptor");
  *static_cast<int32 *>(fd->body) = kScripted + 1;
  HObject *stream = newObject(className);
  *static_cast<HObject **>(stream->body) = fd;
  return stream;
}

// Takes the pending exception's class name and clears it, so each call reports only what happened
// since the last one. The empty string means nothing was pending.
std::string pendingText() {
  if (!exceptionOccurred(iot::Env())) return "";
  const std::string text = jt::PendingClass(iot::Env());
  exceptionClear(iot::Env());
  return text;
}

TEST(IoFaults, AnInterruptedFileInputStreamReadIsTriedAgain) {
  HObject *in = scriptedStream("java/io/FileInputStream");
  // Two reads fail with EINTR and the third gives 'Q', so the native has to retry more than once.
  g_interruptions = 2;
  EXPECT_EQ(java_io_FileInputStream_read(in), 'Q');
  EXPECT_EQ(pendingText(), "");
  HArray *bytes = ArrayAlloc(T_BYTE, 4);
  g_interruptions = 1;
  EXPECT_EQ(java_io_FileInputStream_readBytes(in, bytes, 0, 4), 1);
  EXPECT_EQ(*static_cast<char *>(ArrayElementAddress(bytes, 0)), 'Q');
  EXPECT_EQ(pendingText(), "");
  // RandomAccessFile reports every failed read.
  HObject *file = scriptedStream("java/io/RandomAccessFile");
  g_interruptions = 1;
  EXPECT_EQ(java_io_RandomAccessFile_read(file), -1);
  EXPECT_EQ(pendingText(), "java/io/IOException");
  // Leaves no interruption behind for later tests, even if the read above did not use it up.
  g_interruptions = 0;
}

TEST(IoFaults, AWriteThatMovesNothingFailsAndAShortOneGoesOn) {
  HObject *out = scriptedStream("java/io/FileOutputStream");
  HArray *bytes = ArrayAlloc(T_BYTE, 6);
  std::memcpy(ArrayElementAddress(bytes, 0), "abcdef", 6);
  g_sink.clear();
  // Five bytes from offset 1 go out as `bcde` and then `f`, so the native has to call write again
  // for the rest.
  g_writeStep = 4;
  java_io_FileOutputStream_writeBytes(out, bytes, 1, 5);
  EXPECT_EQ(pendingText(), "");
  EXPECT_EQ(g_sink, "bcdef");
  g_writeStep = 0;
  java_io_FileOutputStream_writeBytes(out, bytes, 0, 6);
  EXPECT_EQ(pendingText(), "java/io/IOException");
  java_io_FileOutputStream_write(out, 'x');
  EXPECT_EQ(pendingText(), "java/io/IOException");
  HObject *file = scriptedStream("java/io/RandomAccessFile");
  java_io_RandomAccessFile_writeBytes(file, bytes, 0, 6);
  EXPECT_EQ(pendingText(), "java/io/IOException");
  // The sink still holds only the first write's bytes: none of the three refused writes added to
  // it.
  EXPECT_EQ(g_sink, "bcdef");
}

TEST(IoFaults, AStreamWithoutADescriptorIsRefused) {
  // No constructor has run, so the stream's descriptor field is null. Each native must answer its
  // plain failure value and leave a NullPointerException pending; pendingText clears it before the
  // next call.
  HObject *in = newObject("java/io/FileInputStream");
  EXPECT_EQ(java_io_FileInputStream_read(in), -1);
  EXPECT_EQ(pendingText(), "java/lang/NullPointerException");
  java_io_FileOutputStream_close(newObject("java/io/FileOutputStream"));
  EXPECT_EQ(pendingText(), "java/lang/NullPointerException");
  EXPECT_EQ(java_io_RandomAccessFile_length(newObject("java/io/RandomAccessFile")), 0);
  EXPECT_EQ(pendingText(), "java/lang/NullPointerException");
  EXPECT_EQ(java_io_FileDescriptor_initSystemFD(nullptr, nullptr, 1), nullptr);
  EXPECT_EQ(pendingText(), "java/lang/NullPointerException");
}

}  // namespace

namespace {

TEST(IoLayers, BufferedArrayDataAndCharacterStreamsOverFilesAndArrays) {
  const Case cases[] = {
      {"byteArrays", "acdefg 6 4 2 3 -1 cdef -1 0"},
      {"dataRoundTrip", "44 true -2 -3 65534 80000001 123456789abcdef0 1.5f -0.25 4= 65,66 67 EOF"},
      {"badUTF", "UTFDataFormatException"},
      {"buffered", "1000 -1 mark kept"},
      {"readerLines", "[one][two][three][][last caf\xE9] 8859_1"},
      {"unknownEncoding", "threw java.io.UnsupportedEncodingException: NoSuchCode"},
      {"printWriter", "fine error[3][2.5c][null-7]"},
  };
  runTable("Layers", std::begin(cases), std::end(cases));
}

}  // namespace

namespace {

TEST(IoConsole, FloatsAndDoublesPrintTheFewestDigitsThatReadBack) {
  std::string result;
  const Printed printed = printedBy("floatingTexts", &result);
  EXPECT_EQ(result, "1.52.50.5");
  // Plain notation covers 0.001 up to just below ten million, so 9999999.0 is plain while 1.0E7
  // and 1.0E-4 are scientific. A float needs fewer digits than a double: a third is 0.33333334 as
  // the one and 0.3333333333333333 as the other.
  EXPECT_EQ(printed.out,
            "0.0\r\n-0.0\r\n1.0\r\n-1.5\r\n100.0\r\n0.001\r\n1.0E-4\r\n1234567.0\r\n1.0E7\r\n1.23456789E7\r\n"
            "0.1\r\n0.3333333333333333\r\n0.6666666666666666\r\n1.0E-5\r\n123.456\r\n1.0E21\r\n"
            "1.7976931348623157E308\r\n4.9E-324\r\n4.35\r\n9999999.0\r\n0.3\r\n1.0E23\r\n1.5E-323\r\n"
            "NaN\r\nInfinity\r\n-Infinity\r\n"
            "0.1\r\n0.33333334\r\n3.4028235E38\r\n1.4E-45\r\n1.0E7\r\n1.6777216E7\r\n-2.5\r\n0.001\r\n"
            "1.4142135\r\n1.1754944E-38\r\n8388609.0\r\n3.3554432E7\r\n0.3\r\n");
}

// Python's repr is the shortest text that reads back, the nearest of them
// when several do; Java shows at least two digits in scientific notation
// and one after the point in plain ("4.9E-324", "100.0"), the nearest of
// that many when they read back; laid out as Java lays out a double.
std::string javaTextsByPython(const std::string &lines) {
  // Each input line starts with the double's bits as a signed decimal, which avoids any parsing of
  // our own text. For the smallest double, repr gives 5e-324; two digits are required, 4.9e-324
  // reads back the same, so the text is 4.9E-324. For 100, `1.000e+02` is stripped back to the
  // digit 1 with exponent 2 and laid out as 100.0.
  const std::string script =
      "import struct, sys, decimal\n"
      "for line in sys.stdin:\n"
      "    x = struct.unpack('>d', struct.pack('>q', int(line.split()[0])))[0]\n"
      "    sign, digits, exp = decimal.Decimal(repr(abs(x))).as_tuple()\n"
      "    s = ''.join(map(str, digits)).rstrip('0')\n"
      "    exp += len(digits) - len(s)\n"
      "    lead = len(s) - 1 + exp\n"
      "    least = 2 if lead < -3 or lead >= 7 else lead + 2 if lead >= 0 else 1\n"
      "    shown = '%.*e' % (least - 1, abs(x))\n"
      "    if len(s) < least and float(shown) == abs(x):\n"
      "        m, e = shown.split('e'); s = m.replace('.', '').rstrip('0'); exp = int(e) - len(s) + 1\n"
      "    n = len(s); lead = n - 1 + exp\n"
      "    if lead < -3 or lead >= 7: t = s[0] + '.' + (s[1:] or '0') + 'E' + str(lead)\n"
      "    elif exp >= 0: t = s + '0' * exp + '.0'\n"
      "    elif n + exp > 0: t = s[:n + exp] + '.' + s[n + exp:]\n"
      "    else: t = '0.' + '0' * -(n + exp) + s\n"
      "    print(line.split()[0], ('-' if x < 0 else '') + t)\n";
  // The process id in the name keeps test processes running at the same time from sharing the
  // file.
  const fs::path input = fs::temp_directory_path() / ("doubles-" + std::to_string(getpid()));
  std::ofstream(input) << lines;
  std::string answer;
  // The script is passed inside double quotes to the shell, so it must use only single quotes and
  // hold no dollar sign or backquote. If python3 cannot be started the shell still runs, and the
  // answer simply stays empty.
  if (FILE *out = popen(("python3 -c \"" + script + "\" < " + input.string()).c_str(), "r")) {
    char buffer[512];
    while (fgets(buffer, sizeof buffer, out) != nullptr) answer += buffer;
    pclose(out);
  }
  fs::remove(input);
  return answer;
}

TEST(IoConsole, DoublesPrintTheNearestOfTheirShortestTextsAsPythonDoes) {
  // Thousands of texts: the case before this one runs the same code under
  // collection stress, this one checks the digits.
  const uint16 stress = SetCollectionStress(0);
  const Printed printed = printedBy("manyDoubleTexts");
  // Restored before the first assertion, since a failing ASSERT leaves the test at once and would
  // otherwise keep the stress setting off for later tests.
  SetCollectionStress(stress);
  std::string lines = printed.out;
  // println ends lines with CR LF while the Python script writes a bare newline, so the CRs are
  // dropped before lines are compared.
  lines.erase(std::remove(lines.begin(), lines.end(), '\r'), lines.end());
  ASSERT_EQ(std::count(lines.begin(), lines.end(), '\n'), 4012);
  // Shows the line format that the script relies on: the bits as a decimal, a space, then the
  // printed text.
  EXPECT_EQ(lines.substr(0, lines.find('\n')), "4609047870845172685 1.4142135623730951");
  const std::string expected = javaTextsByPython(lines);
  CVTEST_NEEDS(!expected.empty(), "python3");
  std::istringstream ours(lines), python(expected);
  int differing = 0;
  // The loop ends with the shorter of the two texts, so the line count of `expected` is checked
  // separately below. Every difference is counted, but only the first five are reported.
  for (std::string a, b; std::getline(ours, a) && std::getline(python, b);)
    if (a != b && ++differing <= 5) ADD_FAILURE() << "ours " << a << ", python " << b;
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), 4012);
}

}  // namespace

namespace {

TEST(IoConsole, PrintedFloatsAndDoublesReadBackAsTheSameValues) {
  // Fewer values when every allocation collects first.
  const int32 count = collectionStress != 0 ? 20 : 600;
  // The call returns a plain integer value, which is cast to a handle because the signature says
  // the method returns a String. The pending exception is checked before the text is compared.
  JHandle *result = reinterpret_cast<JHandle *>(execute_java_static_method(
      iot::Env(), jt::SystemClass("iot/Numbers"), "roundTrips", "(I)Ljava/lang/String;", count));
  EXPECT_EQ(jt::PendingClass(iot::Env()), "");
  EXPECT_EQ(jt::StringText(result), "0 ");
}

}  // namespace
