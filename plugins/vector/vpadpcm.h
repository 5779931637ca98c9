/*
 * vpadpcm.h: the decoder of ADPCM sounds, 2 to 5 bits a code, to 16-bit PCM.
 *
 * The data is a bit stream, most significant bit of each byte first: the
 * code width less 2 in 2 bits, then blocks of 4096 frames, whose first frame
 * is a header (per channel, left first: the S16 sample and the U6 step
 * index) and whose other frames are one code per channel.  Invariants: the
 * predictors stay within -32768..32767 and the step indexes within 0..88;
 * no byte at or past the data's end is read: the stream reads as zero bits
 * beyond it, and skips stop there.
 */
#ifndef VECPLAY_VPADPCM_H
#define VECPLAY_VPADPCM_H

#include <cstdint>

namespace vp {

constexpr int32_t kAdpcmBlockFrames = 4096;

struct AdpcmDecoder {
  uint16_t stereo;
  uint16_t codeWidth;     // 0 until read from the data
  int32_t predictor[2];   // left, right
  uint16_t stepIndex[2];
  uint32_t frameCounter;  // frames decoded: a multiple of 4096 reads a header
  const uint8_t *data;    // the next byte
  const uint8_t *end;     // the end of the data (the end of its tag)
  uint32_t bitBuffer;
  uint16_t bitCount;      // bits of bitBuffer not yet read, low bits first
};

// Starts decoding data..end with the stereo flag of the sound format byte.
void InitAdpcmDecoder(AdpcmDecoder &d, uint8_t format, const uint8_t *data, const uint8_t *end);
// Writes frames x (stereo ? 2 : 1) samples, left and right interleaved.
void DecodeAdpcm(AdpcmDecoder &d, int32_t frames, int16_t *out);
// Advances as decoding that many frames would; whole blocks are passed
// over by their bit count, which is exact from a block boundary.
void SkipAdpcm(AdpcmDecoder &d, int32_t frames);

}  // namespace vp

#endif
