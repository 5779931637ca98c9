// java.util.zip as Java code sees it (the ecj program zp/Zip), held
// against Python's zlib (tests/zipref.py): checksums, streams inflated
// from what Python deflated and the reverse, preset dictionaries, raw
// streams, a level change in mid-stream, arrays big enough to lie in
// pieces, and the natives' range and state errors.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "classes/jcobject.h"
#include "classes/jczip.h"
#include "jvalloc.h"
#include "jvhooks.h"
#include "beanvm16/jvstring.h"
#include "link_fixture.h"

namespace {

using lt::Env;

// The path stands in single quotes in the command that Reference builds, so a source directory
// with a space in its name still reaches python3 as one argument.
const std::string kReference = std::string(CV_SOURCE_DIR) + "/java/vm/link/tests/zipref.py";

// A file of the test's that goes when the test does.
class TempFile {
 public:
  // mkstemp overwrites the six X characters in place, so name has to be a writable array and not a
  // pointer to a literal. The checks are EXPECT because the fatal ASSERT macros return from the
  // function, which a constructor does not allow. The file is closed before the shell opens it by
  // name.
  explicit TempFile(const std::string &bytes) {
    char name[] = "/tmp/cvzipXXXXXX";
    const int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    path_ = name;
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
  }
  ~TempFile() { unlink(path_.c_str()); }
  const std::string &path() const { return path_; }

 private:
  std::string path_;
};

// Python's zlib: `operation` over `input` (zipref.py's usage), with the
// dictionary as its last argument when one is given.
std::string Reference(const std::string &operation, const std::string &input,
                      const std::string *dictionary = nullptr) {
  // popen with "r" gives a pipe in one direction only, so the input travels through a file that
  // the shell redirects. This object lives until the function returns, which is after pclose has
  // waited for the child.
  TempFile in(input);
  std::string command = "python3 '" + kReference + "' " + operation;
  // Declared outside the if so that the dictionary's file still exists while the command runs; a
  // local inside the block would unlink it before popen.
  std::unique_ptr<TempFile> dict;
  if (dictionary != nullptr) {
    dict = std::make_unique<TempFile>(*dictionary);
    command += " " + dict->path();
  }
  command += " < " + in.path();
  FILE *p = popen(command.c_str(), "r");
  if (p == nullptr) return "(no python3)";
  std::string out;
  // Output is appended by count and not as a C string, since compressed data may hold zero bytes.
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  // The exit status is not looked at. A failed run shows itself in the returned text, which then
  // differs from what the test expects; a failed decompress, for instance, begins with "error:".
  pclose(p);
  return out;
}

// Takes the raw word that a Java call returns and reads it as a String handle, so it suits only
// methods whose signature ends in a String. A null gives "<null>", which differs from an empty
// string.
std::string Text(int32 word) {
  auto *s = reinterpret_cast<Hjava_lang_String *>(word);
  if (s == nullptr) return "<null>";
  // One byte more than the UTF length is reserved for the conversion, and pop_back drops it again,
  // so the result compares equal to plain literals.
  std::string out(static_cast<size_t>(javaStringUTFLength(s)) + 1, '\0');
  javaString2UTF(s, out.data(), static_cast<int32>(out.size()));
  out.pop_back();
  return out;
}

// The length comes from the string's size, so bytes after a zero are kept. Failure to allocate is
// only recorded, and the null then goes on to the caller.
HArray *Bytes(const std::string &bytes) {
  HArray *array = makeJavaByteArray(bytes.data(), static_cast<int32>(bytes.size()));
  EXPECT_NE(array, nullptr);
  return array;
}

std::string BytesOf(int32 word) {
  auto *array = reinterpret_cast<HArray *>(word);
  if (array == nullptr) return "<null>";
  std::string out(static_cast<size_t>(ArrayLength(array)), '\0');
  // A large array lies in pieces, so its elements are gathered by CopyFromPiecedArray and not read
  // from the body as one block.
  CopyFromPiecedArray(out.data(), array, 0, ArrayLength(array), 1);
  return out;
}

// Repetitive text (compresses well) and noise (does not), `n` bytes.
std::string Prose(size_t n) {
  // The counter put after each sentence runs from 0 to 96 and starts again, which keeps the text
  // highly compressible without making every repetition the same. The last round usually
  // overshoots, and resize cuts the result to exactly n bytes.
  static const char kWords[] = "the quick brown fox jumps over the lazy dog while zlib watches; ";
  std::string out;
  for (size_t i = 0; out.size() < n; ++i) {
    out += kWords;
    out += std::to_string(i % 97);
  }
  out.resize(n);
  return out;
}

// A linear congruential generator with a fixed seed, so each run sees the same bytes and a shorter
// Noise is a prefix of a longer one. Each byte is taken from bits 16 to 23, because the low bits
// of such a generator repeat after short periods. From seed 12345 the first state is 3554416254,
// which gives the byte 0xDC.
std::string Noise(size_t n, uint32 seed = 12345) {
  std::string out(n, '\0');
  for (auto &c : out) {
    seed = seed * 1103515245 + 12345;
    c = static_cast<char>(seed >> 16);
  }
  return out;
}

// Two kinds of helper share zip_. Checksum and Edge return text that the Java program composed,
// with the exceptions it caught already in it. Inflate and Deflate return an array's bytes, or the
// exception that came out of the call, as Pending words it. A test that calls Java directly and
// may get an exception has to ask Pending before it uses the result.
class ZipNatives : public lt::LinkTest {
 protected:
  void SetUp() override {
    lt::LinkTest::SetUp();
    zip_ = lt::System("zp/Zip");
  }

  // What a Java call left pending, as "Class: message", or "".
  static std::string Pending() {
    std::string pending = lt::PendingClass();
    if (pending.empty()) return "";
    // Only the class name is changed to dots, so that it reads as Java prints it; the message
    // keeps its slashes. The message must be read before Clear drops the exception, and Clear must
    // run so that the next call starts with nothing pending.
    std::replace(pending.begin(), pending.end(), '/', '.');
    const std::string message = lt::PendingMessage();
    lt::Clear();
    return message.empty() ? pending : pending + ": " + message;
  }

  // Kind 0 is CRC-32 and kind 1 is Adler-32. A range error comes back as the text of the
  // exception, not as a pending one.
  std::string Checksum(int kind, HArray *data, int32 off, int32 len) {
    return Text(execute_java_static_method(Env(), zip_, "checksum", "(I[BII)Ljava/lang/String;",
                                           kind, data, off, len));
  }

  // Inflated by Java, or what it threw.
  std::string Inflate(const std::string &data, bool nowrap, int32 chunk, int32 feed,
                      const std::string *dict = nullptr) {
    // A missing dictionary is passed as a null array, and a stream that needs one is then reported
    // as "needs a dictionary". A feed of 1 << 30 is more than any stream in these tests holds.
    const int32 result =
        execute_java_static_method(Env(), zip_, "inflate", "([BZII[B)[B", Bytes(data), nowrap,
                                   chunk, feed, dict != nullptr ? Bytes(*dict) : nullptr);
    // The pending exception is asked for first, because the result word stands for an array only
    // when the call returned normally.
    const std::string pending = Pending();
    return pending.empty() ? BytesOf(result) : pending;
  }

  std::string Deflate(const std::string &data, int32 level, bool nowrap, int32 chunk,
                      const std::string *dict = nullptr) {
    const int32 result =
        execute_java_static_method(Env(), zip_, "deflate", "([BIZI[B)[B", Bytes(data), level,
                                   nowrap, chunk, dict != nullptr ? Bytes(*dict) : nullptr);
    const std::string pending = Pending();
    return pending.empty() ? BytesOf(result) : pending;
  }

  // Each case number gets the same stream, whether or not it makes use of it; the answer is text,
  // exceptions included.
  std::string Edge(int32 which, const std::string &zlib) {
    return Text(execute_java_static_method(Env(), zip_, "edge", "(I[B)Ljava/lang/String;", which,
                                           Bytes(zlib)));
  }

  ClassHandle *zip_ = nullptr;
};

TEST_F(ZipNatives, ChecksumsMatchPythonsOverWholeArraysAndRangesAcrossPieces) {
  // Long enough to lie in several pieces. The ranges taken from it start and end inside pieces:
  // 32767 with length 2 covers the bytes on both sides of offset 32768, and 65536 with length
  // 84464 ends exactly at 150000.
  const std::string big = Noise(150000);
  const struct {
    std::string data;
    int32 off, len;
  } cases[] = {
      {"a", 0, 1},
      {"hello, world", 0, 12},
      {"hello, world", 7, 5},
      {std::string("\xff\x00\x80", 3), 0, 3},
      {big, 0, 150000},
      {big, 30000, 70000},
      {big, 32767, 2},
      {big, 65536, 84464},
  };
  for (const auto &c : cases) {
    // Python gets only the bytes of the range while Java gets the whole array with an offset and a
    // length, so the two agree only if the native applies both.
    const std::string range = c.data.substr(static_cast<size_t>(c.off), static_cast<size_t>(c.len));
    EXPECT_EQ(Checksum(0, Bytes(c.data), c.off, c.len), Reference("crc32", range))
        << c.data.size() << " " << c.off;
    EXPECT_EQ(Checksum(1, Bytes(c.data), c.off, c.len), Reference("adler32", range))
        << c.data.size() << " " << c.off;
  }
}

TEST_F(ZipNatives, ChecksumRangesMustLieInTheArrayWithTheOffsetBelowItsLength) {
  const char *const kBounds = "java.lang.ArrayIndexOutOfBoundsException";
  // A length of 0 at a valid offset gives the starting values, 0 for CRC-32 and 1 for Adler-32.
  // The same length at offset 1 of a one-byte array is refused, and an empty array has no valid
  // offset at all. With offset 5 and length 0x7FFFFFFF the sum wraps to -2147483644 in 32 bits, so
  // a check that simply adds the two would let it pass.
  const struct {
    int32 length, off, len;
    const char *crc, *adler;
  } cases[] = {
      {1, 0, 0, "0", "1"},
      {1, 1, 0, kBounds, kBounds},
      {0, 0, 0, kBounds, kBounds},
      {10, -1, 2, kBounds, kBounds},
      {10, 2, -1, kBounds, kBounds},
      {10, 5, 6, kBounds, kBounds},
      {10, 5, 0x7FFFFFFF, kBounds, kBounds},
      {100000, 99999, 2, kBounds, kBounds},
  };
  for (const auto &c : cases) {
    // The contents do not matter: the one accepted case reads no bytes, and the others are
    // refused.
    HArray *array = ArrayAlloc(T_BYTE, c.length);
    EXPECT_EQ(Checksum(0, array, c.off, c.len), c.crc) << c.length << " " << c.off << " " << c.len;
    EXPECT_EQ(Checksum(1, array, c.off, c.len), c.adler)
        << c.length << " " << c.off << " " << c.len;
  }
  EXPECT_EQ(Checksum(0, nullptr, 0, 0), "java.lang.NullPointerException");
  EXPECT_EQ(Checksum(1, nullptr, 0, 0), "java.lang.NullPointerException");
}

TEST_F(ZipNatives, OneByteUpdatesTakeTheLowEightBitsAndResetStartsOver) {
  HArray *values = ArrayAlloc(T_INT, 3);
  // The low eight bits of these are 0x41, 0xFF and 0x07, the three bytes that Python is given
  // below.
  const int32 ints[] = {0x141, -1, 7};
  CopyHugeMemory(values, ints, sizeof ints);
  for (int kind = 0; kind < 2; ++kind) {
    const std::string expected =
        Reference(kind == 0 ? "crc32" : "adler32", std::string("\x41\xff\x07", 3));
    // The second word of the answer is the value after the reset, which is the checksum of no
    // bytes: 0 for CRC-32 and 1 for Adler-32.
    EXPECT_EQ(Text(execute_java_static_method(Env(), zip_, "checksumBytes",
                                              "(I[I)Ljava/lang/String;", kind, values)),
              expected + (kind == 0 ? " 0" : " 1"));
  }
}

TEST_F(ZipNatives, InflatesWhatPythonDeflatedThroughAnyBufferSizes) {
  const std::string prose = Prose(120000), noise = Noise(100000);
  const struct {
    const std::string *data;
    const char *level;
    bool nowrap;
    int32 chunk, feed;
  } cases[] = {
      {&prose, "6", false, 65536, 1 << 30}, {&prose, "9", false, 100, 999},
      {&prose, "1", true, 50000, 7000},     {&noise, "0", false, 40000, 1 << 30},
      {&noise, "6", true, 1000, 33000},     {&prose, "6", false, 1, 100000},
  };
  for (const auto &c : cases) {
    // In zlib a negative window size asks for a raw deflate stream without header and trailer; 15
    // asks for the zlib wrapping around the same window.
    const std::string wbits = c.nowrap ? "-15" : "15";
    const std::string compressed =
        Reference(std::string("compress ") + c.level + " " + wbits, *c.data);
    const std::string inflated = Inflate(compressed, c.nowrap, c.chunk, c.feed);
    // The sizes are compared separately because they print usefully. The contents go through
    // EXPECT_TRUE, so that a mismatch does not print a hundred thousand bytes.
    EXPECT_EQ(inflated.size(), c.data->size()) << c.level << " " << c.chunk << " " << c.feed;
    EXPECT_TRUE(inflated == *c.data) << c.level << " " << c.chunk << " " << c.feed;
  }
  // The stream of an empty input is not empty itself: it has a header, a final block and a
  // checksum, and must end normally with no output.
  const std::string empty = Reference("compress 6 15", "");
  EXPECT_EQ(Inflate(empty, false, 10, 10), "");
}

TEST_F(ZipNatives, PythonInflatesWhatJavaDeflated) {
  const std::string prose = Prose(110000), noise = Noise(70000);
  // Level -1 is zlib's default and level 0 stores without compressing. The smallest buffers, 7
  // bytes and 1 byte, are used with noise, whose output is about as long as its input, so they
  // need the most calls.
  const struct {
    const std::string *data;
    int32 level;
    bool nowrap;
    int32 chunk;
  } cases[] = {
      {&prose, -1, false, 200000}, {&prose, 9, false, 64},    {&prose, 1, true, 40000},
      {&prose, 0, false, 33000},   {&noise, 6, true, 100000}, {&noise, 0, true, 7},
      {&noise, 9, false, 1},
  };
  for (const auto &c : cases) {
    const std::string deflated = Deflate(*c.data, c.level, c.nowrap, c.chunk);
    const std::string back = Reference(c.nowrap ? "decompress -15" : "decompress 15", deflated);
    // The first 80 characters are shown because a failed decompress returns its error as text
    // there.
    EXPECT_TRUE(back == *c.data) << c.level << " " << c.chunk << ": " << back.substr(0, 80);
  }
  // One zlib on both sides: the same bytes as Python's, wherever the
  // output buffer cuts them.
  for (int32 chunk : {200000, 64, 1})
    EXPECT_TRUE(Deflate(prose, 9, false, chunk) == Reference("compress 9 15", prose)) << chunk;
}

TEST_F(ZipNatives, PresetDictionariesBothWays) {
  const std::string dict = "fox dog zlib quick brown lazy jumps";
  const std::string data = Prose(5000);
  // zlib writes the dictionary's Adler-32 into the header of such a stream. That is how the
  // inflater can ask for a dictionary, and how a wrong one is told from the right one below.
  const std::string compressed = Reference("compress 6 15", data, &dict);
  EXPECT_TRUE(Inflate(compressed, false, 512, 1 << 30, &dict) == data);
  EXPECT_EQ(Inflate(compressed, false, 512, 1 << 30),
            "java.lang.RuntimeException: needs a dictionary");
  const std::string wrong = "not the dictionary";
  EXPECT_EQ(Inflate(compressed, false, 512, 1 << 30, &wrong), "java.lang.IllegalArgumentException");
  // A raw stream has no dictionary check: the dictionary is set first.
  const std::string deflated = Deflate(data, 6, false, 300, &dict);
  EXPECT_TRUE(Reference("decompress 15", deflated, &dict) == data);
  // Only the prefix is compared, since the rest of the line is Python's own wording.
  EXPECT_EQ(Reference("decompress 15", deflated).substr(0, 6), "error:");
}

TEST_F(ZipNatives, RawAndWrappedStreamsAreNotMistakenForEachOther) {
  const std::string data = Prose(3000);
  // Takes zlib's own message out of Python's error line: from after the last ": " up to the first
  // newline. A line ending in "data: incorrect header check" gives "incorrect header check". Both
  // sides run zlib, so the Java exception must carry the same words.
  auto zlibMessage = [&](const std::string &wbits, const std::string &stream) {
    const std::string error = Reference("decompress " + wbits, stream);
    return "java.util.zip.DataFormatException: " +
           error.substr(error.rfind(": ") + 2, error.find('\n') - error.rfind(": ") - 2);
  };
  const std::string wrapped = Reference("compress 6 15", data),
                    raw = Reference("compress 6 -15", data);
  EXPECT_EQ(Inflate(wrapped, true, 100, 1 << 30), zlibMessage("-15", wrapped));
  EXPECT_EQ(Inflate(raw, false, 100, 1 << 30), zlibMessage("15", raw));
  // The same failure against a fixed text, so that the check does not rest only on how the message
  // was cut from Python's output.
  EXPECT_EQ(Inflate(raw, false, 100, 1 << 30),
            "java.util.zip.DataFormatException: incorrect header check");
  EXPECT_TRUE(Inflate(raw, true, 100, 1 << 30) == data);
}

TEST_F(ZipNatives, ANewLevelAppliesToTheInputAfterItEvenWhenZlibFirstRunsOutOfRoom) {
  // The level changes while zlib holds much of the first part: it must
  // compress that with the old level first, which a 16-byte buffer takes
  // many calls over, answering Z_BUF_ERROR until done; the change stays
  // pending that long, and what zlib did meanwhile counts.
  const std::string first = Noise(30000), second = Prose(100000);
  // The three changes are from fast to best, from best to stored and from stored to default. The
  // flag says whether the second part should come out compressed.
  const struct {
    int32 from, to;
    bool smaller;
  } cases[] = {{1, 9, true}, {9, 0, false}, {0, 6, true}};
  for (const auto &c : cases) {
    // The last argument is the 16-byte output buffer that forces the change to wait.
    const int32 result =
        execute_java_static_method(Env(), zip_, "deflateLevelChange", "([BI[BII)[B", Bytes(first),
                                   c.from, Bytes(second), c.to, 16);
    ASSERT_EQ(Pending(), "") << c.from << "->" << c.to;
    const std::string deflated = BytesOf(result);
    // This shows that no byte was lost or doubled around the change; the sizes below show that the
    // new level took effect. With 30000 bytes of noise and 100000 of prose the limits are under
    // 35000 or over 130000, and going from 9 to 0 could not pass 130000 if the prose were still
    // compressed.
    EXPECT_TRUE(Reference("decompress 15", deflated) == first + second) << c.from << "->" << c.to;
    // Stored, the prose takes its whole size; compressed, a few hundred
    // bytes beside the noise.
    if (c.smaller)
      EXPECT_LT(deflated.size(), first.size() + 5000) << c.from << "->" << c.to;
    else
      EXPECT_GT(deflated.size(), first.size() + second.size()) << c.from << "->" << c.to;
  }
}

TEST_F(ZipNatives, OneCallFillsAnOutputArrayOfPieces) {
  // Noise hardly shrinks, so the input array is as large as the output and both lie in pieces.
  const std::string data = Noise(150000);
  const std::string compressed = Reference("compress 6 15", data);
  auto atOnce = [&](int32 size) {
    return Text(execute_java_static_method(Env(), zip_, "inflateAtOnce", "([BI)Ljava/lang/String;",
                                           Bytes(compressed), size));
  };
  // The output array is larger than the data, so a single call must reach the end of the stream
  // and count only the 150000 bytes it wrote.
  EXPECT_EQ(atOnce(200000), "150000 " + Reference("crc32", data) + " 0 finished");
  const std::string part = atOnce(100000);
  // The inner rfind finds the last space and the outer one the space before it, so the cut keeps
  // the count and the checksum and drops the last two words. The third word depends on how far
  // zlib had read when the output was full, so it is not compared; the last word is checked by
  // itself.
  EXPECT_EQ(part.substr(0, part.rfind(' ', part.rfind(' ') - 1)),
            "100000 " + Reference("crc32", data.substr(0, 100000)));
  EXPECT_EQ(part.substr(part.rfind(' ')), " open");
}

TEST_F(ZipNatives, EdgesOfTheNatives) {
  const std::string data = Prose(2000);
  const std::string zlib = Reference("compress 6 15", data);
  // The stream compressed once more at the default level, as the reference for case 10, where the
  // deflater's input is the zlib stream itself.
  const std::string again = Reference("compress -1 15", zlib);
  // The Adler-32 here is that of the 2000 plain bytes, not of the compressed ones. Case 10 follows
  // the same rule and expects the checksum of its input, the zlib stream.
  const std::string stats =
      "2000 " + std::to_string(zlib.size()) + " 2000 " + Reference("adler32", data);
  const struct {
    int32 which;
    std::string expected;
  } cases[] = {
      {0, "java.lang.ArrayIndexOutOfBoundsException"},  // offset 0 of an empty array
      {1, "java.lang.NullPointerException"},
      {2, "java.lang.NullPointerException"},  // ended twice, then used
      {3, "java.lang.NullPointerException"},
      {4, "0 needs input"},
      {5, "java.lang.IllegalArgumentException"},  // no level 10
      {6, "java.lang.IllegalArgumentException"},  // a wrapped stream takes no dictionary yet
      {7, stats + " open 0 0 again 2000"},
      {8, "java.lang.ArrayIndexOutOfBoundsException"},
      {9, "java.lang.ArrayIndexOutOfBoundsException"},
      {10, std::to_string(again.size()) + " finished " + std::to_string(zlib.size()) + " " +
               std::to_string(again.size()) + " " + Reference("adler32", zlib)},
  };
  for (const auto &c : cases) EXPECT_EQ(Edge(c.which, zlib), c.expected) << c.which;
}

TEST_F(ZipNatives, InflateChecksTheInputRangeItHoldsToo) {
  const std::string zlib = Reference("compress 6 15", Prose(100));
  HArray *out = ArrayAlloc(T_BYTE, 200);
  // The ranges are held against the input array of zlib.size() bytes. Offset 4 with the full
  // length runs four bytes past its end. An offset equal to the size with length 0 is accepted
  // here, unlike in the checksum natives, because that is the state after all input has been
  // consumed.
  const struct {
    int32 off, len;
    bool nullInput;
    std::string expected;
  } cases[] = {
      {0, 0, true, "java.lang.NullPointerException"},
      {-1, 4, false, "java.lang.ArrayIndexOutOfBoundsException"},
      {0, -1, false, "java.lang.ArrayIndexOutOfBoundsException"},
      {4, static_cast<int32>(zlib.size()), false, "java.lang.ArrayIndexOutOfBoundsException"},
      {static_cast<int32>(zlib.size()), 0, false, ""},  // all consumed: inflates nothing
      {0, static_cast<int32>(zlib.size()), false, ""},
  };
  for (const auto &c : cases) {
    // Each case gets a new Inflater, since the fields are overwritten and a successful call moves
    // the stream on.
    auto *inflater = reinterpret_cast<HObject *>(execute_java_static_method(
        Env(), zip_, "inflaterOf", "([B)Ljava/util/zip/Inflater;", Bytes(zlib)));
    ASSERT_NE(inflater, nullptr);
    // The fields are written directly into the object's body, so inflate meets ranges that were
    // not set through a Java method. This relies on the C struct having the layout of the Java
    // class.
    auto *fields = static_cast<Classjava_util_zip_Inflater *>(inflater->body);
    if (c.nullInput) fields->buf = nullptr;
    fields->off = c.off;
    fields->len = c.len;
    const int32 n = execute_java_dynamic_method(Env(), inflater, "inflate", "([BII)I", out, 0, 200);
    EXPECT_EQ(Pending(), c.expected) << c.off << " " << c.len;
    // Only the full range yields the 100 bytes. The empty range returns 0, and a call that threw
    // also leaves 0 as its result.
    EXPECT_EQ(n, c.expected.empty() && c.len > 0 ? 100 : 0) << c.off << " " << c.len;
    // On success the offset moves by the whole length, as the small stream is used up in one call;
    // after an exception it must still be what the test stored.
    EXPECT_EQ(fields->off, c.expected.empty() ? c.off + c.len : c.off)
        << "the range moves only on success";
  }
}

}  // namespace

namespace {

// Adds the stream classes to the fixture. Kind 0 is the zlib format and kind 1 is gzip, for
// writing and reading alike. As in Inflate and Deflate, the result is the bytes or the text of the
// exception.
class ZipStreams : public ZipNatives {
 protected:
  std::string Write(int32 kind, const std::string &data, int32 step) {
    const int32 result = execute_java_static_method(Env(), zip_, "writeCompressed", "(I[BI)[B",
                                                    kind, Bytes(data), step);
    const std::string pending = Pending();
    return pending.empty() ? BytesOf(result) : pending;
  }
  std::string Read(int32 kind, const std::string &data, int32 step) {
    const int32 result = execute_java_static_method(Env(), zip_, "readCompressed", "(I[BI)[B", kind,
                                                    Bytes(data), step);
    const std::string pending = Pending();
    return pending.empty() ? BytesOf(result) : pending;
  }
};

TEST_F(ZipStreams, StreamsWrittenInJavaReadInPythonAndBack) {
  const std::string prose = Prose(100000), noise = Noise(50000), small = Prose(300);
  const struct {
    const std::string *data;
    int32 step;
  } cases[] = {{&prose, 100000}, {&prose, 777}, {&noise, 40000}, {&small, 0}, {&small, 1}};
  // Each case goes through both formats in both directions, so a fault shared by the Java writer
  // and reader cannot hide: one side is Python each time.
  for (const auto &c : cases) {
    EXPECT_TRUE(Reference("decompress 15", Write(0, *c.data, c.step)) == *c.data) << c.step;
    EXPECT_TRUE(Reference("gunzip", Write(1, *c.data, c.step)) == *c.data) << c.step;
    EXPECT_TRUE(Read(0, Reference("compress 6 15", *c.data), c.step) == *c.data) << c.step;
    EXPECT_TRUE(Read(1, Reference("gzip", *c.data), c.step) == *c.data) << c.step;
  }
  // Even with no data a gzip stream has its header and trailer, and both must be written and
  // accepted.
  EXPECT_EQ(Reference("gunzip", Write(1, "", 10)), "");
  EXPECT_EQ(Read(1, Reference("gzip", ""), 10), "");
}

TEST_F(ZipStreams, DamagedStreamsFailWithTheirReasons) {
  const std::string data = Prose(5000);
  const std::string zlib = Reference("compress 6 15", data), gz = Reference("gzip", data);
  std::string badCrc = gz;
  // A gzip stream ends with eight bytes, the CRC-32 and then the length, each with its low byte
  // first. This flips a bit in the lowest byte of the CRC and the one below flips a bit in the
  // highest byte of the length, so the data itself still inflates correctly.
  badCrc[badCrc.size() - 8] ^= 1;
  std::string badLength = gz;
  badLength[badLength.size() - 1] ^= 1;
  // The bytes 78 9C form a valid zlib header, as 0x789C is 31 times 996, and the FF after them
  // names the reserved block type 3. 0x0800 leaves 2 when divided by 31 and so fails the header
  // check. Cutting three bytes from the gzip stream ends it inside the length field.
  const struct {
    int32 kind;
    std::string input, expected;
  } cases[] = {
      {0, zlib.substr(0, zlib.size() / 2),
       "java.io.EOFException: Unexpected end of ZLIB input stream"},
      {0, "\x78\x9c\xff\xff\xff", "java.util.zip.ZipException: invalid block type"},
      {0, std::string("\x08\x00", 2), "java.util.zip.ZipException: incorrect header check"},
      {1, zlib, "java.util.zip.ZipException: Not in GZIP format"},
      {1, gz.substr(0, 5), "java.io.EOFException: Unexpected end of GZIP input stream"},
      {1, gz.substr(0, gz.size() - 3), "java.io.EOFException: Unexpected end of GZIP input stream"},
      {1, badCrc, "java.util.zip.ZipException: Corrupt GZIP trailer"},
      {1, badLength, "java.util.zip.ZipException: Corrupt GZIP trailer"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(Read(c.kind, c.input, 100), c.expected) << c.kind << " " << c.input.size();
}

TEST_F(ZipStreams, GzipHeadersWithNameCommentExtraAndHeaderCrc) {
  const std::string data = Prose(2000);
  const std::string gz = Reference("gzip", data);
  // Python's header is the plain one of 10 bytes, so what follows is the deflated data with its
  // trailer. It can be put behind any other header, since the trailer's checksum does not cover
  // the header.
  const std::string body = gz.substr(10);
  // Flags: FHCRC 2, FEXTRA 4, FNAME 8, FCOMMENT 16.
  std::string header = std::string("\x1f\x8b\x08\x1e\0\0\0\0\0\xff", 10) +
                       std::string("\x03\0abc", 5) + "name" + std::string(1, '\0') + "comment" +
                       std::string(1, '\0');
  // The header checksum covers every header byte before it, including the optional fields and
  // their closing zeros. The lengths given to the string constructors keep the zero bytes inside
  // the literals.
  const std::string crc = Reference("crc32", header);
  // The reference prints hexadecimal, hence base 16. The header stores only the low 16 bits, low
  // byte first: a CRC of 0x1234ABCD would be written as CD AB.
  const uint32 value = static_cast<uint32>(std::stoul(crc, nullptr, 16));
  const std::string good =
      header + std::string{static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
  // One flipped bit in the stored checksum; the fields themselves stay valid, so only the
  // comparison can refuse this header.
  const std::string bad = header + std::string{static_cast<char>((value & 0xFF) ^ 1),
                                               static_cast<char>((value >> 8) & 0xFF)};
  EXPECT_TRUE(Read(1, good + body, 64) == data);
  EXPECT_EQ(Read(1, bad + body, 64), "java.util.zip.ZipException: Corrupt GZIP header");
}

}  // namespace
