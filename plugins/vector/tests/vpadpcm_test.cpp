// The ADPCM decoder: hand-checked codes of every width, block headers,
// stereo, clamping, the end of the data, and skipping against decoding.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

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

}  // namespace
}  // namespace vp
