// The ADPCM decoder: hand-checked codes of every width, block headers,
// stereo, clamping, the end of the data, and skipping against decoding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "cvtest/folder.h"
#include "cvtest/needs.h"
#include "vpadpcm.h"
#include "zrvwriter.h"

namespace vp {
namespace {

constexpr uint8_t kMono = 0x12;    // ADPCM, 16 bits
constexpr uint8_t kStereo = 0x13;

// An ADPCM stream: width field, then headers and codes.
struct Stream {
  zrv::Bytes bits;
  explicit Stream(int width) { bits.ub(static_cast<uint32_t>(width - 2), 2); }
  Stream &header(int16_t sample, int index) {
    bits.sb(sample, 16).ub(static_cast<uint32_t>(index), 6);
    return *this;
  }
  Stream &codes(int width, std::initializer_list<uint32_t> cs) {
    for (uint32_t c : cs) bits.ub(c, width);
    return *this;
  }
  std::vector<uint8_t> data() { return bits.data(); }
};

std::vector<int16_t> Decode(const std::vector<uint8_t> &data, uint8_t format, int32_t frames) {
  AdpcmDecoder d;
  InitAdpcmDecoder(d, format, data.data(), data.data() + data.size());
  std::vector<int16_t> out(static_cast<size_t>(frames) * (format & 1 ? 2 : 1));
  DecodeAdpcm(d, frames, out.data());
  return out;
}

TEST(Adpcm, CodesOfEveryWidthDecodeAsWorkedByHand) {
  struct Case {
    const char *what;
    int width;
    int16_t sample;
    int index;
    std::vector<uint32_t> codes;
    std::vector<int16_t> pcm;
  } cases[] = {
      {"2 bits", 2, 1000, 0, {0b01, 0b11, 0b00, 0b10}, {1000, 1010, 997, 1002, 997}},
      {"3 bits", 3, 0, 10, {0b011, 0b111, 0b000, 0b101}, {0, 32, -17, -7, -34}},
      {"4 bits", 4, 0, 0, {0b0111, 0b0111, 0b1000}, {0, 11, 41, 37}},
      {"5 bits", 5, -100, 0, {0b01111, 0b10001, 0b01000}, {-100, -89, -95, -63}},
      {"clamped high", 4, 32700, 63, {0b0111, 0b1111}, {32700, 32767, 20610}},
      {"clamped low", 4, -32700, 63, {0b1111}, {-32700, -32768}},
      {"index stays at 88", 4, 0, 63, {0b0111, 0b0111, 0b0111, 0b0111, 0b1000},
       {0, 5670, 17827, 32767, 32767, 28672}},
      {"index stays at 0", 4, 5, 0, {0b0000, 0b0000, 0b0001}, {5, 5, 5, 6}},
  };
  for (const Case &c : cases) {
    Stream s(c.width);
    s.header(c.sample, c.index);
    for (uint32_t code : c.codes) s.codes(c.width, {code});
    EXPECT_EQ(Decode(s.data(), kMono, static_cast<int32_t>(c.pcm.size())), c.pcm) << c.what;
  }
}

TEST(Adpcm, StereoInterleavesLeftThenRight) {
  Stream s(4);
  s.header(100, 0).header(-100, 0).codes(4, {0b0111, 0b1111, 0b0000, 0b0001});
  EXPECT_EQ(Decode(s.data(), kStereo, 3),
            (std::vector<int16_t>{100, -100, 111, -111, 113, -105}));
}

TEST(Adpcm, EveryBlockOf4096FramesStartsWithAHeader) {
  // 4-bit mono: 16402 bits a block; the 4097th sample is the second header's.
  Stream s(4);
  s.header(7, 20);
  for (int f = 1; f < kAdpcmBlockFrames; ++f) s.codes(4, {0b1000});  // no change but the step
  s.header(12345, 3).codes(4, {0b0001});
  std::vector<uint8_t> data = s.data();
  EXPECT_EQ(data.size(), (2 + 16402 + 22 + 4 + 7) / 8u);
  std::vector<int16_t> pcm = Decode(data, kMono, 4098);
  EXPECT_EQ(pcm[4096], 12345);
  EXPECT_EQ(pcm[4097], 12345 + (10 >> 2) + (10 >> 3));  // step 10 at index 3
}

TEST(Adpcm, NothingIsReadPastTheEnd) {
  // An exact-size copy, so the address checker sees any read beyond it.
  std::vector<uint8_t> data = Stream(2).header(0, 0).data();
  std::vector<int16_t> pcm = Decode(data, kMono, 4);
  EXPECT_EQ(pcm, (std::vector<int16_t>{0, 3, 6, 9})) << "zero codes beyond the end";
  std::vector<uint8_t> none;
  EXPECT_EQ(Decode(none, kStereo, 2), (std::vector<int16_t>{0, 0, 3, 3}));
  AdpcmDecoder d;
  InitAdpcmDecoder(d, kMono, data.data(), data.data() + data.size());
  SkipAdpcm(d, 1 << 30);
  EXPECT_EQ(d.data, data.data() + data.size()) << "a skip stops at the end";
}

TEST(Adpcm, SkippingEqualsDecodingAndDropping) {
  std::mt19937 random(54);
  std::vector<uint8_t> data(64000);
  for (uint8_t &b : data) b = static_cast<uint8_t>(random());
  struct Case {
    uint8_t format;
    int width;
    int32_t skip;
  } cases[] = {{kMono, 4, 10000}, {kMono, 4, 4096}, {kMono, 2, 8192}, {kMono, 5, 12287},
               {kMono, 3, 0},     {kMono, 4, 7},    {kStereo, 3, 9000}, {kStereo, 5, 4096},
               {kStereo, 2, 1500}};
  for (const Case &c : cases) {
    data[0] = static_cast<uint8_t>((c.width - 2) << 6 | (data[0] & 0x3F));
    int channels = c.format & 1 ? 2 : 1;
    std::vector<int16_t> whole = Decode(data, c.format, c.skip + 3000);
    AdpcmDecoder d;
    InitAdpcmDecoder(d, c.format, data.data(), data.data() + data.size());
    SkipAdpcm(d, c.skip);
    std::vector<int16_t> tail(3000 * channels);
    DecodeAdpcm(d, 3000, tail.data());
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), whole.begin() + c.skip * channels))
        << "skip " << c.skip << " at " << c.width << " bits, " << channels << " channels";
  }
}

// sox's raw IMA ADPCM of a tone and sox's own decoding of it.  Its codes
// are 4 bits, the high nibble of each byte first, decoded from predictor 0
// and step index 0 with no block headers.
struct SoxTone {
  std::vector<uint8_t> codes;  // one a frame
  std::vector<int16_t> pcm;    // one a frame
};

bool HaveSox() { return std::system("sox --version >/dev/null 2>&1") == 0; }

// Without dither (-D), so that every run makes the same samples.
SoxTone SoxEncodes(const std::string &synth, const std::string &name) {
  std::string base = ::testing::TempDir() + "vpadpcm-" + name;
  std::string commands =
      "sox -D -n -r 11025 -c 1 -b 16 -e signed-integer " + base + ".wav synth 1.2 " + synth +
      " && sox -D " + base + ".wav -t ima " + base + ".ima" +
      " && sox -D -t ima -r 11025 -c 1 " + base + ".ima -t raw -e signed-integer -b 16 -L " +
      base + ".raw";
  SoxTone tone;
  if (std::system(commands.c_str()) != 0) return tone;
  for (unsigned char b : cvtest_ReadFile(base + ".ima")) {
    tone.codes.push_back(b >> 4);
    tone.codes.push_back(b & 15);
  }
  std::string raw = cvtest_ReadFile(base + ".raw");
  for (size_t i = 0; i + 1 < raw.size(); i += 2)
    tone.pcm.push_back(static_cast<int16_t>(static_cast<uint8_t>(raw[i]) |
                                            static_cast<uint8_t>(raw[i + 1]) << 8));
  tone.codes.resize(tone.pcm.size());
  for (const char *ending : {".wav", ".ima", ".raw"}) std::remove((base + ending).c_str());
  return tone;
}

// sox's codes repacked as this decoder's 4-bit stream of one or two
// channels: every 4096th frame a header holding sox's sample there and the
// step index after that frame's code (the index follows the codes alone).
std::vector<uint8_t> Repack(const std::vector<const SoxTone *> &channels,
                            bool swapNibbles = false) {
  static const int kIndexStep[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
  Stream s(4);
  std::vector<int> index(channels.size(), 0);
  for (size_t f = 0; f < channels[0]->pcm.size(); ++f)
    for (size_t c = 0; c < channels.size(); ++c) {
      uint32_t code = channels[c]->codes[f];
      if (swapNibbles && (f ^ 1) < channels[c]->codes.size()) code = channels[c]->codes[f ^ 1];
      index[c] = std::clamp(index[c] + kIndexStep[code & 7], 0, 88);
      if (f % kAdpcmBlockFrames == 0) s.header(channels[c]->pcm[f], index[c]);
      else s.codes(4, {code});
    }
  return s.data();
}

// The largest and the mean distance of a decoded channel from sox's PCM.
struct Distance {
  int largest = 0;
  double mean = 0;
  bool headersExact = true;
};
Distance Compare(const std::vector<int16_t> &decoded, size_t channel, size_t channels,
                 const SoxTone &tone) {
  Distance d;
  long total = 0;
  for (size_t f = 0; f < tone.pcm.size(); ++f) {
    int diff = std::abs(decoded[f * channels + channel] - tone.pcm[f]);
    if (f % kAdpcmBlockFrames == 0 && diff != 0) d.headersExact = false;
    d.largest = std::max(d.largest, diff);
    total += diff;
  }
  d.mean = static_cast<double>(total) / static_cast<double>(tone.pcm.size());
  return d;
}

// sox computes each difference as ((2c + 1) x step) >> 3 where this decoder
// adds step >> 3, step >> 2, step >> 1 and step by the code's bits, which
// rounds lower; between headers the two drift apart by a few tens at most
// on these tones, while a stream read in a wrong order is thousands off.
constexpr int kRoundingDrift = 40;
constexpr double kMeanDrift = 16;

TEST(Adpcm, SoxsCodesRepackedDecodeToSoxsPcmWithinTheRoundingDrift) {
  CVTEST_NEEDS(HaveSox(), "sox");
  // Quiet enough that the step index at every header fits its 6 bits.
  SoxTone tone = SoxEncodes("sine 440 vol 0.15", "tone");
  SoxTone sweep = SoxEncodes("sine 200-1200 vol 0.15", "sweep");
  ASSERT_EQ(tone.pcm.size(), 13230u);
  ASSERT_EQ(sweep.pcm.size(), tone.pcm.size());
  auto frames = static_cast<int32_t>(tone.pcm.size());

  std::vector<int16_t> mono = Decode(Repack({&tone}), kMono, frames);
  Distance d = Compare(mono, 0, 1, tone);
  EXPECT_TRUE(d.headersExact);
  EXPECT_LE(d.largest, kRoundingDrift);
  EXPECT_LE(d.mean, kMeanDrift);

  std::vector<int16_t> stereo = Decode(Repack({&tone, &sweep}), kStereo, frames);
  for (size_t c = 0; c < 2; ++c) {
    Distance s = Compare(stereo, c, 2, c == 0 ? tone : sweep);
    EXPECT_TRUE(s.headersExact) << "channel " << c;
    EXPECT_LE(s.largest, kRoundingDrift) << "channel " << c;
    EXPECT_LE(s.mean, kMeanDrift) << "channel " << c;
  }
  // The bound tells orders apart: nibbles taken low first, or the channels
  // swapped, fall far outside it.
  EXPECT_GT(Compare(Decode(Repack({&tone}, true), kMono, frames), 0, 1, tone).largest, 1000);
  EXPECT_GT(Compare(stereo, 0, 2, sweep).largest, 1000);
}

}  // namespace
}  // namespace vp
