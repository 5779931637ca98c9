// vpadpcm.cpp: the ADPCM decoder.
#include "vpadpcm.h"

#include <algorithm>

#include "vprecord.h"

namespace vp {

namespace {

// Turns a bit stream of 2 to 5 bit codes into 16-bit samples, with a running predictor and step
// index per channel. InitAdpcmDecoder must come first; DecodeAdpcm and SkipAdpcm can then follow
// in turn, since the decoder struct carries the bit position, the code width and the place in the
// block from call to call. Running out of data gives zero bits, not an error.
constexpr int16_t kSteps[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
constexpr int kMaxStepIndex = 88;

constexpr int8_t kAdjust2[] = {-1, 2};
constexpr int8_t kAdjust3[] = {-1, -1, 2, 4};
constexpr int8_t kAdjust4[] = {-1, -1, -1, -1, 2, 4, 6, 8};
constexpr int8_t kAdjust5[] = {-1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 4, 6, 8, 10, 13, 16};
// Picked by code width less 2, then indexed by the code without its sign bit: small codes shrink
// the step, large ones widen it.
constexpr const int8_t *kAdjustments[] = {kAdjust2, kAdjust3, kAdjust4, kAdjust5};

constexpr int kHeaderBits = 16 + 6;  // a channel's sample and step index
constexpr int32_t kScratchSamples = 1024;

// Fills the bit buffer up to more than 24 bits; past the end with zeros.
void Refill(AdpcmDecoder &d) {
  while (d.bitCount <= 24) {
    uint8_t byte = 0;
    if (d.data < d.end) byte = *d.data++;
    d.bitBuffer = d.bitBuffer << 8 | byte;
    d.bitCount = static_cast<uint16_t>(d.bitCount + 8);
  }
}

// n must lie in 1..25: the refill leaves 25 to 32 unread bits, and n = 0 could shift by 32.
uint32_t ReadBits(AdpcmDecoder &d, int n) {
  Refill(d);
  d.bitCount = static_cast<uint16_t>(d.bitCount - n);
  return d.bitBuffer >> d.bitCount & ((1u << n) - 1);
}

// Flipping the sign bit and subtracting its weight extends the sign: with n = 16, 0xFFFF becomes
// 0x7FFF, and less 32768 that is -1.
int32_t ReadSignedBits(AdpcmDecoder &d, int n) {
  uint32_t v = ReadBits(d, n);
  return static_cast<int32_t>(v ^ 1u << (n - 1)) - (1 << (n - 1));
}

void ReadCodeWidth(AdpcmDecoder &d) {
  if (d.codeWidth == 0) d.codeWidth = static_cast<uint16_t>(ReadBits(d, 2) + 2);
}

int Channels(const AdpcmDecoder &d) { return d.stereo ? 2 : 1; }

// With width 4, code 5 and step 16 (index 8), the set bits add 16 and 4 and the step left over
// adds 2, so the predictor rises by 22; kAdjust4[5] then moves the index to 12, step 23.
int16_t DecodeCode(AdpcmDecoder &d, int channel) {
  int width = d.codeWidth;
  uint32_t sign = 1u << (width - 1);
  uint32_t code = ReadBits(d, width);
  int32_t step = kSteps[d.stepIndex[channel]];
  int32_t delta = 0;
  for (uint32_t mask = 1u << (width - 2); mask != 0; mask >>= 1) {
    if (code & mask) delta += step;
    step >>= 1;
  }
  delta += step;
  int32_t &p = d.predictor[channel];
  p = std::clamp(code & sign ? p - delta : p + delta, -32768, 32767);
  int index = d.stepIndex[channel] + kAdjustments[width - 2][code & ~sign];
  d.stepIndex[channel] = static_cast<uint16_t>(std::clamp(index, 0, kMaxStepIndex));
  return static_cast<int16_t>(p);
}

void DropBits(AdpcmDecoder &d, uint64_t bits) {
  if (bits <= 32) {
    for (; bits > 0; bits -= std::min<uint64_t>(bits, 16)) ReadBits(d, static_cast<int>(std::min<uint64_t>(bits, 16)));
    return;
  }
  // One mono block at width 2 is 8212 bits: with 30 bits buffered 8182 remain, so 1022 bytes are
  // jumped and 6 bits read.
  bits -= d.bitCount;
  d.bitCount = 0;
  d.bitBuffer = 0;
  uint64_t bytes = std::min<uint64_t>(bits / 8, static_cast<uint64_t>(d.end - d.data));
  d.data += bytes;
  if (bits % 8 != 0) ReadBits(d, static_cast<int>(bits % 8));
}

}  // namespace

void InitAdpcmDecoder(AdpcmDecoder &d, uint8_t format, const uint8_t *data, const uint8_t *end) {
  d = {};
  d.stereo = SoundIsStereo(format) ? 1 : 0;
  d.data = data;
  d.end = std::max(data, end);
}

void DecodeAdpcm(AdpcmDecoder &d, int32_t frames, int16_t *out) {
  ReadCodeWidth(d);
  for (int32_t f = 0; f < frames; ++f, ++d.frameCounter) {
    for (int channel = 0; channel < Channels(d); ++channel) {
      if (d.frameCounter % kAdpcmBlockFrames == 0) {
        d.predictor[channel] = ReadSignedBits(d, 16);
        d.stepIndex[channel] = static_cast<uint16_t>(ReadBits(d, 6));
        *out++ = static_cast<int16_t>(d.predictor[channel]);
      } else {
        *out++ = DecodeCode(d, channel);
      }
    }
  }
}

void SkipAdpcm(AdpcmDecoder &d, int32_t frames) {
  if (frames <= 0) return;
  ReadCodeWidth(d);
  uint64_t blocks = static_cast<uint32_t>(frames) >> 12;
  // Whole blocks leave frameCounter alone, as its remainder modulo 4096 would not change. The
  // predictors stay as they were until the next header replaces them.
  if (blocks > 0) {
    uint64_t perChannel = kHeaderBits + static_cast<uint64_t>(kAdpcmBlockFrames - 1) * d.codeWidth;
    DropBits(d, blocks * perChannel * Channels(d));
  }
  int16_t scratch[kScratchSamples];
  int32_t perPass = kScratchSamples / Channels(d);
  // 5000 stereo frames drop one block and decode the other 904 in passes of 512 and 392.
  for (int32_t left = frames & (kAdpcmBlockFrames - 1); left > 0; left -= perPass) {
    DecodeAdpcm(d, std::min(left, perPass), scratch);
  }
}

}  // namespace vp
