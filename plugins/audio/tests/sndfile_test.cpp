// The AU and AIFF readers: headers, traces, conversions and positions, on
// hand-made files and on files sox makes, decoded as sox and Python read
// them.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cvtest/needs.h"
#include "sndfile.h"
#include "sndtest.h"
#include "win16/dosfile.h"

using namespace snd;
using namespace sndtest;

namespace {

// Expected as the first trace of a load, even of one that cannot open its file, so the magic trace
// is at index 1.
const std::string kDashes = std::string(52, '-') + "\n";

// The lowest DOS handle free now: a reader that leaked its file moves it.
INT16 FreeHandle() {
  // The probe closes its handle at once and so takes none itself: two calls give the same number
  // unless a handle was kept between them.
  INT16 h = dos_open("NUL", DOS_O_RDONLY, 0);
  dos_close(h);
  return h;
}

// Everything the reader delivers in `outputSize` samples, read in pieces
// of `step` bytes.
Bytes ReadAll(CTovSoundFile &reader, uint16_t outputSize, uint32_t step = 1000) {
  // Collects until Read returns 0, the one way out of the loop; a short read does not end it. The
  // reader is left at the end of its sound, so a second pass needs Rewind first. An output size
  // the reader does not convert gives an empty result.
  Bytes all;
  std::vector<uint8_t> buffer(step);
  for (;;) {
    uint32_t got = reader.Read(buffer.data(), step, outputSize);
    if (got == 0) break;
    all.insert(all.end(), buffer.begin(), buffer.begin() + got);
  }
  return all;
}

// Builds a reader and loads it, putting Load's result in `ok`. The reader comes back even when the
// load failed, so callers test `ok` before they ask it for sound or header values.
template <class Reader>
std::unique_ptr<Reader> Loaded(const char *name, bool *ok) {
  auto reader = std::make_unique<Reader>(name);
  *ok = reader->Load();
  return reader;
}

// gtest builds a new fixture for each test, so files and traces do not carry over between tests.
// Within a test they do: loops call Take before a load to drop the traces of the one before.
class SoundFiles : public ::testing::Test {
 protected:
  DosRoot root_;
  Traces traces_;
};

TEST_F(SoundFiles, AStandardMuLawFileTracesEachFinding) {
  // The arguments are header size, data size, encoding, sample rate, channels and the sound bytes,
  // as the traces below show.
  root_.Write("BELL.AU", AuFile(28, 3, 1, 8000, 1, {0x00, 0xFF, 0x80}));
  bool ok = false;
  auto au = Loaded<CTovAUFile>("BELL.AU", &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(traces_.Take(), (std::vector<std::string>{
                                kDashes,
                                "Sound file is type AU_REVERSE_MAGIC\n",
                                "AU header size == 28\n",
                                "AU data size == 3\n",
                                "AU data ulEncoding == AU_ULAW\n",
                                "m_SampleSize = SIZE_WORD\n",
                                "AU sample rate == 8000\n",
                                "AU number of ulChannels == 1\n",
                                "AU header comment:\n  [censored]\n",
                            }));
  EXPECT_TRUE(au->Swaps());
  EXPECT_EQ(au->Kind(), kEncodingMuLaw);
  EXPECT_EQ(au->GetSampleSize(), SIZE_WORD);
  EXPECT_EQ(au->GetSampleRate(), 8000u);
  EXPECT_EQ(au->GetChannels(), 1u);
  EXPECT_EQ(au->DataOffset(), 28u);  // 4 annotation bytes skipped
  // Mu-law stores its bits inverted: 0x00 is the largest negative value, 0x80 the largest positive
  // and 0xFF zero.
  EXPECT_EQ(Samples16(ReadAll(*au, 2)), (std::vector<int16_t>{-32124, 0, 32124}));
  EXPECT_TRUE(au->AtEnd());
  // ReadAll left the reader at its end, so without this the next read gives nothing. The same
  // samples then come out as bytes: -32124 is 0x8284 and 0x82 + 0x80 wraps to 0x02; 0 gives 0x80;
  // 32124 is 0x7D7C and gives 0xFD.
  au->Rewind();
  // As 8-bit output: each sample's high byte plus 128.
  EXPECT_EQ(ReadAll(*au, 1), (Bytes{0x02, 0x80, 0xFD}));
}

TEST_F(SoundFiles, AuHeadersThatAreRefusedOrTakenAsTheySay) {
  const Bytes four = {1, 2, 3, 4};
  // `offset` and `size` are compared for files that load; refused ones hold zeros there. A header
  // of 24 has no annotation, so its last trace is the channel count, while 28 adds the comment
  // trace. A data size of 0xFFFFFFFF stands for all that follows the header, here 4 bytes. The
  // unsupported encoding is traced in hexadecimal, so 27 appears as 1b.
  const struct {
    const char *name;
    Bytes file;
    bool loads;
    const char *trace;  // the last trace of the load
    uint32_t offset, size;
  } cases[] = {
      {"23", AuFile(23, 4, 2, 8000, 1, four), false, "AU header size == 23, is too small\n", 0, 0},
      {"24", AuFile(24, 4, 2, 8000, 1, four), true, "AU number of ulChannels == 1\n", 24, 4},
      {"28", AuFile(28, 4, 2, 8000, 1, four), true, "AU header comment:\n  [censored]\n", 28, 4},
      {"to end", AuFile(24, 0xFFFFFFFF, 3, 8000, 2, four), true, "AU number of ulChannels == 2\n", 24, 4},
      {"encoding 4", AuFile(24, 4, 4, 8000, 1, four), false,
       "Unsupported ulEncoding in AU header.\n  Only U-law, signed bytes, and signed words\n"
       "  are supported.  AU data ulEncoding == 4\n",
       0, 0},
      {"encoding 27", AuFile(24, 4, 27, 8000, 1, four), false,
       "Unsupported ulEncoding in AU header.\n  Only U-law, signed bytes, and signed words\n"
       "  are supported.  AU data ulEncoding == 1b\n",
       0, 0},
      {"magic", Bytes{'.', 's', 'n', 'e', 0, 0, 0, 24}, false, "AU File:  Sound file is type unknown MAGIC\n", 0, 0},
      {"empty", Bytes{}, false, "AU File:  Sound file is type unknown MAGIC\n", 0, 0},
      {"cut in header", Bytes{'.', 's', 'n', 'd', 0, 0, 0, 24, 0, 0}, false, "readLong() read less than 4 bytes\n",
       0, 0},
      // An annotation reaching past the end of the file.
      {"offset past end", AuFile(2000000, 4, 2, 8000, 1, {}), false, "Unexpected EOF in AU header info\n", 0, 0},
      {"offset 2^32-1", AuFile(0xFFFFFFFF, 0xFFFFFFFF, 2, 8000, 1, four), false, "Unexpected EOF in AU header info\n",
       0, 0},
  };
  // Taken before the first load, as the level that each failed load and the whole loop must return
  // to.
  INT16 freeBefore = FreeHandle();
  for (const auto &c : cases) {
    root_.Write("CASE.AU", c.file);
    traces_.Take();
    bool ok = false;
    auto au = Loaded<CTovAUFile>("CASE.AU", &ok);
    std::vector<std::string> traces = traces_.Take();
    EXPECT_EQ(ok, c.loads) << c.name;
    // Stops the test here, since back() on an empty vector is undefined.
    ASSERT_FALSE(traces.empty()) << c.name;
    EXPECT_EQ(traces.back(), c.trace) << c.name;
    if (c.loads) {
      EXPECT_EQ(au->DataOffset(), c.offset) << c.name;
      EXPECT_EQ(au->DataSize(), c.size) << c.name;
    } else {
      // `au` is still alive at this point, so it is Load itself, not the destructor, that must
      // have given the handle back.
      EXPECT_EQ(FreeHandle(), freeBefore) << c.name << ": the failed load closed its file";
    }
  }
  // Each reader was destroyed at the end of its pass, so this also covers the files that loaded
  // and stayed open until then.
  EXPECT_EQ(FreeHandle(), freeBefore);

  // A file that cannot be opened says so with its name.
  CTovAUFile missing("NOPE.AU");
  EXPECT_FALSE(missing.Load());
  EXPECT_EQ(traces_.Take(), (std::vector<std::string>{kDashes, "Error opening NOPE.AU\n"}));
}

TEST_F(SoundFiles, EveryByteOrderAndMagicIsRecognised) {
  const Bytes samples = {0x12, 0x34, 0x56, 0x78};  // two 16-bit samples as stored
  // The magic alone decides the byte order, for the header fields and for 16-bit samples alike.
  const struct {
    uint8_t magic[4];
    bool bigEndian;
    const char *trace;
  } variants[] = {
      {{0x2E, 0x73, 0x6E, 0x64}, true, "Sound file is type AU_REVERSE_MAGIC\n"},
      {{0x64, 0x6E, 0x73, 0x2E}, false, "Sound file is type AU_MAGIC\n"},
      {{0x2E, 0x73, 0x64, 0x00}, true, "Sound file is type DEC_REVERSE_MAGIC\n"},
      {{0x00, 0x64, 0x73, 0x2E}, false, "Sound file is type DEC_MAGIC\n"},
  };
  for (const auto &v : variants) {
    Bytes file(v.magic, v.magic + 4);
    // Header size, data size, encoding, rate and channels: five fields of 4 bytes after the 4-byte
    // magic make 24, so the samples start just where the first field says.
    for (uint32_t field : {24u, 4u, 3u, 22050u, 2u}) Put32(file, field, v.bigEndian);
    file.insert(file.end(), samples.begin(), samples.end());
    root_.Write("V.AU", file);
    traces_.Take();
    bool ok = false;
    auto au = Loaded<CTovAUFile>("V.AU", &ok);
    ASSERT_TRUE(ok) << v.trace;
    // Index 0 is the line of dashes.
    EXPECT_EQ(traces_.Take()[1], v.trace);
    EXPECT_EQ(au->Swaps(), v.bigEndian);
    EXPECT_EQ(au->GetSampleRate(), 22050u);
    EXPECT_EQ(au->GetChannels(), 2u);
    // The stored bytes are the same in each variant; 0x12 0x34 is 0x1234 read big-endian and
    // 0x3412 read little-endian.
    const std::vector<int16_t> expected =
        v.bigEndian ? std::vector<int16_t>{0x1234, 0x5678} : std::vector<int16_t>{0x3412, 0x7856};
    EXPECT_EQ(Samples16(ReadAll(*au, 2)), expected) << v.trace;
  }
}

TEST_F(SoundFiles, ConversionsForEachSampleSizeAndOutputSize) {
  // `request` counts bytes of output, not of the file: 4 bytes at 16 bits take two of the three
  // 8-bit samples. Going to 8 bits, the sum with 128 wraps: 0x12 gives 0x92, 0xAB gives 0x2B and
  // 0x80 gives 0x00.
  const struct {
    const char *name;
    uint32_t encoding;
    Bytes data;
    uint16_t output;
    uint32_t request;
    Bytes produced;
  } cases[] = {
      // 8-bit signed to 8-bit unsigned: the top bit flips.
      {"8 to 8", 2, {0x00, 0x7F, 0x80, 0xFF}, 1, 100, {0x80, 0xFF, 0x00, 0x7F}},
      // 8-bit to 16: each byte is the high byte; a short last buffer is filled from its start.
      {"8 to 16 short", 2, {0x10, 0x20, 0x30}, 2, 100, {0x00, 0x10, 0x00, 0x20, 0x00, 0x30}},
      {"8 to 16 exact", 2, {0x10, 0x20, 0x30}, 2, 4, {0x00, 0x10, 0x00, 0x20}},
      // 16-bit big-endian to 16 little-endian; a last odd byte is no sample.
      {"16 to 16", 3, {0x12, 0x34, 0xAB, 0xCD, 0x77}, 2, 100, {0x34, 0x12, 0xCD, 0xAB}},
      // 16-bit to 8: the high byte plus 128.
      {"16 to 8", 3, {0x12, 0x34, 0xAB, 0xCD, 0x80, 0x00}, 1, 100, {0x92, 0x2B, 0x00}},
      {"16 to 8 exact", 3, {0x12, 0x34, 0xAB, 0xCD, 0x80, 0x00}, 1, 2, {0x92, 0x2B}},
      // An output size that is neither produces nothing.
      {"16 to 3", 3, {0x12, 0x34}, 3, 100, {}},
      {"mu to 3", 1, {0x12, 0x34}, 3, 100, {}},
  };
  for (const auto &c : cases) {
    root_.Write("C.AU", AuFile(24, static_cast<uint32_t>(c.data.size()), c.encoding, 8000, 1, c.data));
    bool ok = false;
    auto au = Loaded<CTovAUFile>("C.AU", &ok);
    ASSERT_TRUE(ok) << c.name;
    // The 8 extra bytes and the 0xEE fill make a write beyond the request visible: the byte just
    // after it must keep its value.
    Bytes buffer(c.request + 8, 0xEE);
    uint32_t got = au->Read(buffer.data(), c.request, c.output);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + got), c.produced) << c.name;
    EXPECT_EQ(buffer[c.request], 0xEE) << c.name << ": written past the request";
  }
}

TEST_F(SoundFiles, PositionsMoveWithRewindSkipAndSeekBack) {
  Bytes data;
  // Each byte holds its own position, so the value read, less 128 for the unsigned output, tells
  // where the reader stood.
  for (int i = 0; i < 100; ++i) data.push_back(static_cast<uint8_t>(i));
  root_.Write("P.AU", AuFile(32, 100, 2, 8000, 1, data));
  bool ok = false;
  auto au = Loaded<CTovAUFile>("P.AU", &ok);
  ASSERT_TRUE(ok);
  uint8_t b[10];
  EXPECT_EQ(au->Position(), 0u);
  ASSERT_EQ(au->Read(b, 10, 1), 10u);
  EXPECT_EQ(au->Position(), 10u);
  au->Skip(20);
  EXPECT_EQ(au->Position(), 30u);
  // Reading moves the position to 31, so the step back of 11 lands on 20.
  au->Read(b, 1, 1);
  EXPECT_EQ(b[0], 30 + 128);
  au->SeekBack(11);
  EXPECT_EQ(au->Position(), 20u);
  // Leaves the position at 21.
  au->Read(b, 1, 1);
  EXPECT_EQ(b[0], 20 + 128);
  au->SeekBack(21);  // more than was read: back to the start
  EXPECT_EQ(au->Position(), 0u);
  au->Read(b, 1, 1);
  EXPECT_EQ(b[0], 0 + 128);
  au->SeekBack(1);  // nothing before it is left: the start too
  EXPECT_EQ(au->Position(), 0u);
  // Leaves one byte of the 100, so the reader is not yet at its end and the next request for 10
  // bytes delivers 1.
  au->Skip(99);
  EXPECT_FALSE(au->AtEnd());
  EXPECT_EQ(au->Read(b, 10, 1), 1u);
  EXPECT_TRUE(au->AtEnd());
  EXPECT_EQ(au->Read(b, 10, 1), 0u);
  // Skipping from the end stays at the end, and Rewind still brings the reader back to 0.
  au->Skip(1000);
  EXPECT_TRUE(au->AtEnd());
  au->Rewind();
  EXPECT_FALSE(au->AtEnd());
  EXPECT_EQ(au->Position(), 0u);
}

TEST_F(SoundFiles, ReadsStopAtTheDataTheHeaderCounts) {
  // An AU data size short of the file: the bytes after it are not sound.
  root_.Write("S.AU", AuFile(24, 3, 2, 8000, 1, {1, 2, 3, 4, 5, 6}));
  bool ok = false;
  auto au = Loaded<CTovAUFile>("S.AU", &ok);
  ASSERT_TRUE(ok);
  // Three of the six stored bytes come out, each with 128 added.
  EXPECT_EQ(ReadAll(*au, 1), (Bytes{129, 130, 131}));
  // One beyond the file: reads end with the file.
  root_.Write("L.AU", AuFile(24, 50, 2, 8000, 1, {1, 2}));
  auto longer = Loaded<CTovAUFile>("L.AU", &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ReadAll(*longer, 1), (Bytes{129, 130}));
}

TEST_F(SoundFiles, SoundBeginsAtItsOffsetBeyondSixtyFourKilobytes) {
  const Bytes data = {0x11, 0x22, 0x33};
  // An offset kept in 16 bits would turn 70000 into 4464 and read annotation bytes as sound.
  root_.Write("FAR.AU", AuFile(70000, 3, 2, 8000, 1, data));
  bool ok = false;
  auto au = Loaded<CTovAUFile>("FAR.AU", &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(au->DataOffset(), 70000u);
  EXPECT_EQ(ReadAll(*au, 1), (Bytes{0x91, 0xA2, 0xB3}));

  // The APPL body has an odd size, 70001, so a pad byte follows it and it takes 70002 in the file.
  root_.Write("FAR.AIF", AiffFile({Chunk("APPL", Bytes(70001, 'x')), Chunk("COMM", CommBody(1, 3, 8, 8000)),
                                   Chunk("SSND", SsndBody(0, 0, data))}));
  auto aiff = Loaded<CTovAIFFile>("FAR.AIF", &ok);
  ASSERT_TRUE(ok);
  // FORM header 12, APPL header 8 and padded body, COMM 8 + 18, then the SSND header of 8 with its
  // offset and block size fields of 4 each: 70064.
  EXPECT_EQ(aiff->DataOffset(), 12u + 8 + 70002 + 26 + 16);
  EXPECT_EQ(ReadAll(*aiff, 1), (Bytes{0x91, 0xA2, 0xB3}));
}

// ---- AIFF ----

TEST(ExtendedRate, DecodesTheTenBytesTruncatedAndRefusesWhatNoRateIs) {
  // The ten bytes are a sign bit, a 15-bit exponent biased by 16383 and a 64-bit mantissa with its
  // integer bit stored. In the first case 0x400E is 16398, so the exponent is 15 and the top 16
  // mantissa bits are the whole part: 0xAC44 is 44100. With 0x400B the exponent is 12, and 0xFA00
  // shifted right by 3 gives 8000.
  const struct {
    Bytes bytes;
    uint32_t rate;
  } cases[] = {
      {{0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}, 44100},
      {Extended(8000), 8000},
      {Extended(11025), 11025},
      {Extended(12345), 12345},
      {Extended(0xFFFFFFFFu), 0xFFFFFFFFu},
      {{0x40, 0x0B, 0xFA, 0x00, 0, 0, 0, 0, 0, 1}, 8000},     // 8000.000...: truncated
      {{0x40, 0x0C, 0xBB, 0x80, 0x80, 0, 0, 0, 0, 0}, 12000}, // 12000.5
      {{0x3F, 0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0}, 0},           // 0.5
      {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},                    // zero
      {{0x40, 0x1F, 0x80, 0, 0, 0, 0, 0, 0, 0}, 0},           // 2^32: beyond 32 bits
      {{0x7F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}, 0},           // infinity
      {{0x7F, 0xFF, 0xC0, 0, 0, 0, 0, 0, 0, 0}, 0},           // not a number
      {{0xC0, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}, 0},        // -44100
      {{0x7F, 0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0}, 0},           // the largest exponent
  };
  for (const auto &c : cases) {
    // ExtendedToRate gets a bare pointer and no length, so the table row must be known to hold ten
    // bytes first.
    ASSERT_EQ(c.bytes.size(), 10u);
    EXPECT_EQ(ExtendedToRate(c.bytes.data()), c.rate) << c.rate;
  }
}

TEST_F(SoundFiles, AnAiffWalksItsChunksWithPadBytesAndTracesItsFindings) {
  const Bytes data = {0x01, 0x02, 0x03, 0x04};
  for (bool big : {true, false}) {
    // NAME has 5 bytes and is padded to 6; a walk that missed the pad would look for the COMM id
    // one byte too early. The 3 given to SsndBody puts three bytes between the SSND fields and the
    // first sample.
    Bytes file = AiffFile({Chunk("NAME", {'J', 'i', 'n', 'g', 'l'}, big), Chunk("COMM", CommBody(1, 2, 16, 11025, big), big),
                           Chunk("SSND", SsndBody(3, 0, data, big), big), Chunk("ANNO", {'a', 'f', 't'}, big)},
                          big);
    root_.Write("W.AIF", file);
    traces_.Take();
    bool ok = false;
    auto aiff = Loaded<CTovAIFFile>("W.AIF", &ok);
    ASSERT_TRUE(ok) << big;
    EXPECT_EQ(traces_.Take(), (std::vector<std::string>{
                                  kDashes,
                                  big ? "Sound file is type AIF_REVERSE_MAGIC\n" : "Sound file is type AIF_MAGIC\n",
                                  "m_dwChannels == 1\n",
                                  "m_dwSampleRate == 11025\n",
                                  "m_SampleSize = SIZE_WORD\n",
                              }));
    // FORM header 12, NAME 8 + 5 + pad, COMM 8 + 18, SSND header 16 and 3 offset bytes.
    EXPECT_EQ(aiff->DataOffset(), 12u + 14 + 26 + 16 + 3);
    EXPECT_EQ(aiff->DataSize(), 4u);  // the chunk after the sound is not sound
    // As for AU files, the byte order of the container is also that of the samples.
    const std::vector<int16_t> expected =
        big ? std::vector<int16_t>{0x0102, 0x0304} : std::vector<int16_t>{0x0201, 0x0403};
    EXPECT_EQ(Samples16(ReadAll(*aiff, 2)), expected);
  }
}

TEST_F(SoundFiles, AiffFilesThatAreRefused) {
  const Bytes comm = Chunk("COMM", CommBody(1, 4, 8, 8000));
  const Bytes ssnd = Chunk("SSND", SsndBody(0, 0, {1, 2, 3, 4}));
  Bytes cutInChunk = AiffFile({Chunk("NAME", Bytes(40, 'x')), comm, ssnd});
  // The FORM header and the NAME header take 20 bytes, so 10 of the 40 bytes in the body are left.
  cutInChunk.resize(30);
  Bytes hugeChunk = AiffFile({});
  PutText(hugeChunk, "APPL");
  // A position plus this size wraps in 32 bits to one byte before where it began, which would look
  // like a place inside the file.
  Put32(hugeChunk, 0xFFFFFFFF);
  hugeChunk.insert(hugeChunk.end(), 20, 'x');
  Bytes hugeOffset = AiffFile({comm});
  PutText(hugeOffset, "SSND");
  Put32(hugeOffset, 0xFFFFFFFF);
  // The SSND offset field, followed by a block size of 0. The sound would start at 54 +
  // 0xFFFFFFF0, which wraps in 32 bits to 38, inside the file; the load must still report the end
  // of the file.
  Put32(hugeOffset, 0xFFFFFFF0);
  Put32(hugeOffset, 0);
  hugeOffset.insert(hugeOffset.end(), 20, 'x');
  Bytes cutInComm = AiffFile({comm});
  cutInComm.resize(cutInComm.size() - 4);  // the rate cut short: read as what came, then no SSND
  // SSND before COMM and no COMM at all end alike: the sample size is not known when the sound is
  // reached, so COMM has to come first.
  const struct {
    const char *name;
    Bytes file;
    const char *trace;
  } cases[] = {
      {"AIFC", AiffFile({comm, ssnd}, true, "AIFC"), "Not a valid AIFF file\n"},
      {"SSND before COMM", AiffFile({ssnd, comm}), "Unsupported sample size in AIFF header\n"},
      {"no COMM", AiffFile({ssnd}), "Unsupported sample size in AIFF header\n"},
      {"12 bits", AiffFile({Chunk("COMM", CommBody(1, 4, 12, 8000)), ssnd}), "Unsupported sample size in AIFF header\n"},
      {"COMM of 20", AiffFile({Chunk("COMM", Bytes(20, 0)), ssnd}), "Bad chunk size value in COMM chunk\n"},
      {"block size", AiffFile({comm, Chunk("SSND", SsndBody(0, 8, {1, 2}))}), "AIFF header specifies nonzero blocksize\n"},
      {"no SSND", AiffFile({comm}), "Missing SSND chunk in AIFF file\n"},
      {"cut in a chunk", cutInChunk, "Unexpected EOF in AIFF chunk or offset\n"},
      {"chunk of 2^32-1", hugeChunk, "Unexpected EOF in AIFF chunk or offset\n"},
      {"offset past the end", hugeOffset, "Unexpected EOF in AIFF chunk or offset\n"},
      {"cut in COMM", cutInComm, "Missing SSND chunk in AIFF file\n"},
      {"magic", Bytes{'F', 'O', 'R', 'N', 0, 0, 0, 4, 'A', 'I', 'F', 'F'}, "AIF File:  Sound file is type unknown MAGIC\n"},
  };
  INT16 freeBefore = FreeHandle();
  for (const auto &c : cases) {
    root_.Write("R.AIF", c.file);
    traces_.Take();
    bool ok = true;
    // The returned reader is dropped and destroyed in this statement, so the handle count below
    // covers both the failed load and the destructor.
    Loaded<CTovAIFFile>("R.AIF", &ok);
    EXPECT_FALSE(ok) << c.name;
    std::vector<std::string> traces = traces_.Take();
    ASSERT_FALSE(traces.empty()) << c.name;
    EXPECT_EQ(traces.back(), c.trace) << c.name;
    EXPECT_EQ(FreeHandle(), freeBefore) << c.name;
  }
  // Loaded once more because the loop looks at the last trace only, and the one about the short
  // rate comes before the one about the missing SSND.
  root_.Write("R.AIF", cutInComm);
  traces_.Take();
  bool ok = true;
  Loaded<CTovAIFFile>("R.AIF", &ok);
  EXPECT_NE(traces_.Joined().find("Unexpected EOF reading IEEE extended number\n"), std::string::npos);
}

TEST_F(SoundFiles, CommRatesThatAreNoNumberGiveZero) {
  const struct {
    const char *name;
    Bytes rate;
  } cases[] = {
      {"NaN", {0x7F, 0xFF, 0xC0, 0, 0, 0, 0, 0, 0, 0}},
      {"infinity", {0x7F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}},
      {"2^40", {0x40, 0x27, 0x80, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto &c : cases) {
    // Built by hand to place raw rate bytes: channels 2 bytes, frames 4, bits per sample 2 and the
    // rate 10 make the 18 of a COMM body.
    Bytes comm;
    Put16(comm, 1);
    Put32(comm, 4);
    Put16(comm, 8);
    comm.insert(comm.end(), c.rate.begin(), c.rate.end());
    root_.Write("N.AIF", AiffFile({Chunk("COMM", comm), Chunk("SSND", SsndBody(0, 0, {1, 2, 3, 4}))}));
    bool ok = false;
    auto aiff = Loaded<CTovAIFFile>("N.AIF", &ok);
    ASSERT_TRUE(ok) << c.name;  // the engine refuses the rate, not the reader
    EXPECT_EQ(aiff->GetSampleRate(), 0u) << c.name;
  }
}

// ---- Files made by sox, decoded as sox decodes them ----

class SoxFiles : public SoundFiles {
 protected:
  // gtest runs this before each test body, so the need for sox is stated once for the whole
  // fixture.
  void SetUp() override { CVTEST_NEEDS(HaveTool(SNDTEST_SOX), "sox"); }

  // Makes a file with sox in the root; false when sox failed.
  bool Make(const std::string &name, const std::string &options, int channels) {
    // Two channels get different sweeps, one rising and one falling, so swapped channels would
    // show in the comparison.
    return MakeWithSox(root_, name, options + " -c " + std::to_string(channels),
                       channels == 1 ? "0.35 sine 300:3000" : "0.35 sine 300:3000 sine 5000:700");
  }
  // What sox decodes the file to as 16-bit signed little-endian samples.
  Bytes SoxDecode(const std::string &name, const std::string &type = "") {
    std::string raw = root_.HostPath("SOX.RAW");
    bool ok = false;
    // -L asks for little-endian samples, the order in which the readers deliver 16-bit output, so
    // the two can be compared byte by byte.
    RunCommand(std::string(SNDTEST_SOX) + " " + type + " '" + root_.HostPath(name) + "' -t raw -e signed -b 16 -L '" + raw +
            "' 2>&1",
        &ok);
    EXPECT_TRUE(ok) << name;
    Bytes decoded = root_.Read("SOX.RAW");
    // Removed after reading, so that a later decode that fails cannot pick up this result.
    std::remove(raw.c_str());
    return decoded;
  }
};

// Works on its own copy and changes the magic alone; the header fields stay big-endian, so the
// magic given must be a big-endian one.
Bytes WithMagic(Bytes file, const uint8_t magic[4]) {
  std::copy(magic, magic + 4, file.begin());
  return file;
}

// The file with its header fields and 16-bit samples in the other byte
// order and the given magic.
Bytes LittleEndianAu(const Bytes &big, const uint8_t magic[4], bool words) {
  Bytes little = big;
  std::copy(magic, magic + 4, little.begin());
  // Reverses the five 4-byte fields at 4 to 20, leaving the magic just written.
  for (size_t at = 4; at < 24; at += 4) std::reverse(little.begin() + at, little.begin() + at + 4);
  // Read from `big`, because the same field in `little` is already reversed.
  uint32_t header = big[4] << 24 | big[5] << 16 | big[6] << 8 | big[7];
  // 8-bit sound has no byte order and stays as it is. Swapping starts at the header size, so
  // annotation bytes are not touched, and a last odd byte is left alone.
  if (words)
    for (size_t at = header; at + 1 < little.size(); at += 2) std::swap(little[at], little[at + 1]);
  return little;
}

TEST_F(SoxFiles, AuFilesInEveryEncodingAndByteOrderDecodeAsSoxDecodesThem) {
  const struct {
    const char *name;
    const char *options;
    int channels;
    bool words;
  } files[] = {
      {"MU1.AU", "-r 8000 -e mu-law -b 8", 1, false},    {"MU2.AU", "-r 8000 -e mu-law -b 8", 2, false},
      {"S81.AU", "-r 11025 -e signed -b 8", 1, false},   {"S82.AU", "-r 22050 -e signed -b 8", 2, false},
      {"S161.AU", "-r 22050 -e signed -b 16", 1, true},  {"S162.AU", "-r 44100 -e signed -b 16", 2, true},
  };
  const uint8_t kAuLittle[4] = {0x64, 0x6E, 0x73, 0x2E}, kDecLittle[4] = {0x00, 0x64, 0x73, 0x2E};
  const uint8_t kDecBig[4] = {0x2E, 0x73, 0x64, 0x00};
  for (const auto &f : files) {
    ASSERT_TRUE(Make(f.name, f.options, f.channels)) << f.name;
    // Decoded once from the file sox made; the rewritten forms hold the same sound and must give
    // the same bytes.
    const Bytes expected = SoxDecode(f.name);
    // Keeps an empty decode from matching an empty read.
    ASSERT_GT(expected.size(), 1000u) << f.name;
    const Bytes big = root_.Read(f.name);
    const struct {
      const char *form;
      Bytes file;
    } forms[] = {
        {"big", big},
        {"little", LittleEndianAu(big, kAuLittle, f.words)},
        {"DEC little", LittleEndianAu(big, kDecLittle, f.words)},
        {"DEC big", WithMagic(big, kDecBig)},
    };
    for (const auto &form : forms) {
      root_.Write("FORM.AU", form.file);
      bool ok = false;
      auto au = Loaded<CTovAUFile>("FORM.AU", &ok);
      ASSERT_TRUE(ok) << f.name << " " << form.form;
      EXPECT_EQ(au->GetChannels(), static_cast<uint32_t>(f.channels));
      // From a single 16-bit sample at a time to larger buffers: where the reads are cut must not
      // change the sound.
      for (uint32_t step : {1000u, 2u, 11024u}) {
        au->Rewind();
        EXPECT_EQ(ReadAll(*au, 2, step), expected) << f.name << " " << form.form << " in steps of " << step;
      }
      // 8-bit output is the high byte of each 16-bit sample plus 128.
      au->Rewind();
      Bytes eight = ReadAll(*au, 1, 777);
      // One byte comes out for each two that sox gives; the sizes must agree before the loop
      // indexes both. The high byte is at 2 * i + 1 because sox's samples are little-endian.
      ASSERT_EQ(eight.size(), expected.size() / 2) << f.name;
      for (size_t i = 0; i < eight.size(); ++i)
        ASSERT_EQ(eight[i], static_cast<uint8_t>(expected[2 * i + 1] + 128)) << f.name << " at " << i;
    }
  }
}

TEST_F(SoxFiles, MuLawExpandsAsPythonsAudioopExpandsIt) {
  CVTEST_NEEDS(HaveTool(SNDTEST_PYTHON), "python3");
  Bytes every;
  for (int u = 0; u < 256; ++u) every.push_back(static_cast<uint8_t>(u));
  root_.Write("ALL.AU", AuFile(24, 256, 1, 8000, 1, every));
  // The same 256 codes without a header, since audioop takes bare sample bytes.
  root_.Write("ALL.MU", every);
  bool ok = false;
  std::string script = "import audioop,sys; d=open(sys.argv[1],'rb').read(); sys.stdout.buffer.write(audioop.ulaw2lin(d,2))";
  // -W ignore silences Python's deprecation warning for audioop. The output holds zero bytes, so
  // it is compared through iterators and not as a C string.
  std::string out = RunCommand(std::string(SNDTEST_PYTHON) + " -W ignore -c \"" + script + "\" '" + root_.HostPath("ALL.MU") + "'", &ok);
  ASSERT_TRUE(ok);
  auto au = Loaded<CTovAUFile>("ALL.AU", &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ReadAll(*au, 2), Bytes(out.begin(), out.end()));
}

// Sox's AIFF rebuilt with a chunk of odd size before its COMM and one
// after its SSND.
Bytes WithChunksAround(const Bytes &sox) {
  std::vector<Bytes> chunks = {Chunk("NAME", {'t', 'o', 'n', 'e', 's'})};
  // Starts after the 12-byte FORM header and goes on while a whole 8-byte chunk header is left.
  for (size_t at = 12; at + 8 <= sox.size();) {
    uint32_t size = sox[at + 4] << 24 | sox[at + 5] << 16 | sox[at + 6] << 8 | sox[at + 7];
    chunks.push_back(Chunk(std::string(sox.begin() + at, sox.begin() + at + 4).c_str(),
                           Bytes(sox.begin() + at + 8, sox.begin() + at + 8 + size)));
    // Steps over header, body and the pad byte of an odd body: 5 bytes take 8 + 5 + 1 = 14. The
    // body copied above leaves the pad out, as Chunk is given the bare bytes.
    at += 8 + size + (size & 1);
  }
  chunks.push_back(Chunk("ANNO", {'e', 'n', 'd'}));
  return AiffFile(chunks);
}

TEST_F(SoxFiles, AiffFilesAtEveryRateAndSizeDecodeAsSoxDecodesThem) {
  const struct {
    const char *name;
    const char *options;
    int channels;
  } files[] = {
      {"R8000.AIF", "-r 8000 -e signed -b 8", 1},   {"R11025.AIF", "-r 11025 -e signed -b 16", 2},
      {"R12345.AIF", "-r 12345 -e signed -b 8", 2}, {"R44100.AIF", "-r 44100 -e signed -b 16", 1},
  };
  for (const auto &f : files) {
    ASSERT_TRUE(Make(f.name, std::string(f.options) + " -t aiff", f.channels)) << f.name;
    const Bytes expected = SoxDecode(f.name, "-t aiff");
    root_.Write("AROUND.AIF", WithChunksAround(root_.Read(f.name)));
    // The extra chunks are not sound, so both files must decode to the same bytes.
    for (const char *name : {f.name, "AROUND.AIF"}) {
      bool ok = false;
      auto aiff = Loaded<CTovAIFFile>(name, &ok);
      ASSERT_TRUE(ok) << name;
      // The rate is taken from the file name: in R12345.AIF the dot is at 6, so the 5 characters
      // from index 1 are 12345. Names in the table must keep this form.
      std::string rate = std::string(f.name).substr(1, std::string(f.name).find('.') - 1);
      EXPECT_EQ(aiff->GetSampleRate(), std::stoul(rate)) << name;
      // 999 bytes are no whole number of 16-bit samples, so a sample split or lost between two
      // reads would show.
      EXPECT_EQ(ReadAll(*aiff, 2, 999), expected) << f.name << " as " << name;
    }
  }
}

}  // namespace
