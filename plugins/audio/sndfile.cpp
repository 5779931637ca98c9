// sndfile.cpp: the AU and AIFF readers and their sample conversions.
#include "sndfile.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace snd {

// A file's first four bytes and the byte order they say.
struct SoundMagic {
  // Compared with memcmp as they lie in the file, so a match does not depend on the byte order of
  // the machine.
  uint8_t bytes[4];
  bool swap;  // the file is big-endian
  const char *trace;
};

namespace {

// The first character lands in the highest byte: 'S','S','N','D' gives 0x53534E44. The casts
// through uint8_t keep a byte of 0x80 or more from being sign-extended over its neighbours, which
// matters because ReadLong passes raw file bytes here.
constexpr uint32_t FourCC(char a, char b, char c, char d) {
  return static_cast<uint32_t>(static_cast<uint8_t>(a)) << 24 | static_cast<uint32_t>(static_cast<uint8_t>(b)) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(c)) << 8 | static_cast<uint8_t>(d);
}

constexpr uint32_t kAuSizeToEnd = 0xFFFFFFFFu;  // an AU data size meaning "to the end of the file"
// Six four-byte fields: magic, header size, data size, encoding, sample rate and channels.
// Whatever the header size counts beyond them is the annotation.
constexpr uint32_t kAuSmallestHeader = 24;
// Channels 2, frame count 4, sample bits 2 and the extended rate 10 bytes.
constexpr uint32_t kCommSize = 18;

constexpr SoundMagic kAuMagics[] = {
    {{0x2E, 0x73, 0x6E, 0x64}, true, "Sound file is type AU_REVERSE_MAGIC\n"},
    {{0x64, 0x6E, 0x73, 0x2E}, false, "Sound file is type AU_MAGIC\n"},
    {{0x2E, 0x73, 0x64, 0x00}, true, "Sound file is type DEC_REVERSE_MAGIC\n"},
    {{0x00, 0x64, 0x73, 0x2E}, false, "Sound file is type DEC_MAGIC\n"},
};

constexpr SoundMagic kAiffMagics[] = {
    {{'F', 'O', 'R', 'M'}, true, "Sound file is type AIF_REVERSE_MAGIC\n"},
    {{'M', 'R', 'O', 'F'}, false, "Sound file is type AIF_MAGIC\n"},
};

// What the AU encodings deliver.
struct AuEncoding {
  uint32_t code;
  EncodingKind kind;
  // The size of a delivered sample, not of a stored one: a mu-law sample takes one byte in the
  // file but expands to a word, which is why FileSampleSize treats that kind apart.
  uint16_t size;
  const char *trace;
};

constexpr AuEncoding kAuEncodings[] = {
    {1, kEncodingMuLaw, SIZE_WORD, "AU data ulEncoding == AU_ULAW\n"},
    {2, kEncodingLinear, SIZE_BYTE, "AU data ulEncoding == AU_LIN_8\n"},
    {3, kEncodingLinear, SIZE_WORD, "AU data ulEncoding == AU_LIN_16\n"},
};

const char *SizeTrace(uint16_t size) {
  return size == SIZE_BYTE ? "m_SampleSize = SIZE_BYTE\n" : "m_SampleSize = SIZE_WORD\n";
}

// Keeps the high byte of a signed 16-bit sample and moves it to unsigned 8-bit, where silence is
// 128: 0x0000 gives 128, 0x7FFF gives 255, and 0x8000 gives 256, which wraps to 0.
uint8_t HighPlus128(uint16_t sample) { return static_cast<uint8_t>((sample >> 8) + 128); }

}  // namespace

// Takes the mantissa as a 64-bit integer and shifts it by the exponent. For 44100 the bytes begin
// 40 0E AC 44: the exponent is 16398, the shift -48, and 0xAC44000000000000 >> 48 is 0xAC44, or
// 44100.
uint32_t ExtendedToRate(const uint8_t bytes[10]) {
  bool negative = (bytes[0] & 0x80) != 0;
  int exponent = (bytes[0] & 0x7F) << 8 | bytes[1];
  uint64_t mantissa = 0;
  for (int i = 2; i < 10; ++i) mantissa = mantissa << 8 | bytes[i];
  if (mantissa == 0 || exponent == 0x7FFF) return 0;  // zero, infinity, not a number
  // The exponent's bias of 16383 plus the 63 mantissa bits that stand below the binary point.
  int shift = exponent - 16446;
  uint64_t value;
  if (shift >= 0) {
    // A left shift fits 32 bits only for a small, unnormalised mantissa. Testing shift >= 32 first
    // keeps the count in the second test between 1 and 32.
    if (shift >= 32 || (mantissa >> (32 - shift)) != 0) return 0;
    value = mantissa << shift;
  } else {
    // Shifting a 64-bit value by 64 or more is undefined in C++, so such tiny numbers are set to 0
    // directly.
    value = shift <= -64 ? 0 : mantissa >> -shift;
  }
  // A short right shift can still leave more than 32 bits. A negative fraction has already been
  // truncated to 0 and needs no refusal.
  if (value > 0xFFFFFFFFu || (negative && value != 0)) return 0;
  return static_cast<uint32_t>(value);
}

// The byte is stored complemented: sign in bit 7, a 3-bit exponent, a 4-bit step. 0xFF becomes
// 0x00 and yields 0; 0x00 becomes 0xFF and yields -((120 + 132) << 7) + 132 = -32124, so the
// result stays within int16_t.
int16_t MuLawToLinear(uint8_t u) {
  u = static_cast<uint8_t>(~u);
  int exponent = (u >> 4) & 7;
  // The bias of 0x84 is added before the shift and removed after it, so that the segments join up:
  // exponent 0 ends at 252 - 132 = 120 and exponent 1 starts at 264 - 132 = 132.
  int magnitude = (((u & 0x0F) << 3) + 0x84) << exponent;
  magnitude -= 0x84;
  return static_cast<int16_t>((u & 0x80) != 0 ? -magnitude : magnitude);
}

// ---- The base ----

bool CTovSoundFile::Load() {
  trace_.Trace("----------------------------------------------------\n");
  return Open() == 0;
}

// A file shorter than four bytes takes the same path as an unknown magic. This has to run before
// any ReadLong or ReadWord, since those choose their byte order by swap_.
int CTovSoundFile::TakeMagic(const SoundMagic *magics, size_t count, const char *unknownTrace) {
  if (ReadBlock(magic_, 4) == 4) {
    for (const SoundMagic *m = magics; m != magics + count; ++m) {
      if (std::memcmp(m->bytes, magic_, 4) != 0) continue;
      swap_ = m->swap;
      trace_.Trace(m->trace);
      return 0;
    }
  }
  trace_.Trace(unknownTrace);
  return 2;
}

bool CTovSoundFile::OpenFile() {
  // Header reads count from here, so that when the header is done position_ is the file offset of
  // the first sample.
  position_ = 0;
  if (file_.Open(fileName_.Text())) return true;
  trace_.Tracef("Error opening %s\n", fileName_.Text());
  return false;
}

int CTovSoundFile::Fail() {
  file_.Close();
  return 2;
}

// On a short read *value is left untouched. With swap_ set the first byte is the highest: 00 00 00
// 18 reads as 24.
bool CTovSoundFile::ReadLong(uint32_t *value) {
  uint8_t b[4];
  if (ReadBlock(b, 4) < 4) {
    trace_.Trace("readLong() read less than 4 bytes\n");
    return false;
  }
  *value = swap_ ? FourCC(b[0], b[1], b[2], b[3]) : FourCC(b[3], b[2], b[1], b[0]);
  return true;
}

bool CTovSoundFile::ReadWord(uint16_t *value) {
  uint8_t b[2];
  if (ReadBlock(b, 2) < 2) return false;
  *value = static_cast<uint16_t>(swap_ ? b[0] << 8 | b[1] : b[1] << 8 | b[0]);
  return true;
}

uint32_t CTovSoundFile::ReadBlock(void *out, uint32_t bytes) {
  uint32_t got = file_.Read(out, bytes);
  // Counts the bytes that arrived, not those asked for, so position_ stays true after a short
  // read.
  position_ += got;
  return got;
}

// Moves at most to the end of the file, so a length from the header cannot carry the place past
// it; position_ moves by the same amount. The comparison before the subtraction keeps it from
// wrapping below zero.
bool CTovSoundFile::SkipHeader(uint32_t bytes) {
  uint32_t left = file_.Size() > file_.Place() ? file_.Size() - file_.Place() : 0;
  uint32_t n = std::min(bytes, left);
  file_.Seek(file_.Place() + n);
  position_ += n;
  return n == bytes;
}

// The file must stand at the first sample byte when this is called.
void CTovSoundFile::MeasureData() {
  dataSize_ = file_.Size() > file_.Place() ? file_.Size() - file_.Place() : 0;
}

// From here position_ counts from the start of the data instead of the start of the file, so
// dataOffset_ must be taken from it before the first call.
void CTovSoundFile::Rewind() {
  file_.Seek(dataOffset_);
  position_ = 0;
}

// Adds in 64 bits and stops at 0xFFFFFFFF, so a huge skip cannot wrap round to an early place. It
// may pass the end of the data; AtEnd is then true and ReadData delivers nothing.
void CTovSoundFile::Skip(uint32_t bytes) {
  uint64_t place = static_cast<uint64_t>(file_.Place()) + bytes;
  file_.Seek(static_cast<uint32_t>(std::min<uint64_t>(place, 0xFFFFFFFFu)));
  position_ = static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(position_) + bytes, 0xFFFFFFFFu));
}

void CTovSoundFile::SeekBack(uint32_t bytes) {
  // Signed 64-bit arithmetic lets the difference go below zero: at position 100, going back 100 or
  // 150 rewinds, going back 40 leaves 60.
  if (static_cast<int64_t>(position_) - bytes < 1) {
    Rewind();
    return;
  }
  position_ -= bytes;
  file_.Seek(dataOffset_ + position_);
}

uint32_t CTovSoundFile::ReadData(void *out, uint32_t bytes) {
  // After a Skip beyond the data position_ may exceed dataSize_; the test makes that 0 bytes left
  // instead of a wrapped, huge count.
  uint32_t left = position_ < dataSize_ ? dataSize_ - position_ : 0;
  return ReadBlock(out, std::min(bytes, left));
}

// One branch for each pair of stored and wanted size. `bytes` and the result count output, so the
// branches that change the size ask the file for half or twice as much.
uint32_t CTovSoundFile::ReadSamples(uint8_t *buffer, uint32_t bytes, uint16_t outputSize) {
  if (m_SampleSize == SIZE_BYTE && outputSize == 1) {
    uint32_t got = ReadData(buffer, bytes);
    // Signed to unsigned: -128 becomes 0, 0 becomes 128 and 127 becomes 255.
    for (uint32_t i = 0; i < got; ++i) buffer[i] = static_cast<uint8_t>(buffer[i] + 128);
    return got;
  }
  if (m_SampleSize == SIZE_BYTE && outputSize == 2) {
    // The stored bytes go into the front half of the caller's buffer and are widened in place;
    // halving the request leaves room for that.
    uint32_t got = ReadData(buffer, bytes / 2);
    for (uint32_t i = got; i-- > 0;) {  // from the end, so no byte is overwritten before it is read
      // The byte becomes the high half of a little-endian word, 0x40 giving 0x4000. It is copied
      // up before the low half is cleared because at i = 0 both use buffer[0].
      buffer[2 * i + 1] = buffer[i];
      buffer[2 * i] = 0;
    }
    return 2 * got;
  }
  if (m_SampleSize == SIZE_WORD && outputSize == 2) {
    if (!swap_) return ReadData(buffer, bytes);
    uint32_t got = ReadData(buffer, bytes & ~1u) & ~1u;  // whole samples only
    for (uint32_t i = 0; i < got; i += 2) std::swap(buffer[i], buffer[i + 1]);
    return got;
  }
  if (m_SampleSize == SIZE_WORD && outputSize == 1) {
    uint32_t produced = 0;
    uint8_t chunk[512];
    while (produced < bytes) {
      // Two file bytes make one output byte, at most 256 samples a round. For 300 bytes of output
      // the rounds read 512 and then 88 bytes, giving 256 + 44.
      uint32_t want = std::min<uint32_t>(sizeof chunk, 2 * (bytes - produced));
      uint32_t got = ReadData(chunk, want);
      // The test on i + 1 drops an odd last byte, which is half a sample.
      for (uint32_t i = 0; i + 1 < got; i += 2) {
        uint16_t sample = static_cast<uint16_t>(swap_ ? chunk[i] << 8 | chunk[i + 1] : chunk[i + 1] << 8 | chunk[i]);
        buffer[produced++] = HighPlus128(sample);
      }
      // A short read means the data has ended; without the break a read of 0 bytes would repeat
      // without end.
      if (got < want) break;
    }
    return produced;
  }
  // Reached for other size pairs, and before a header has set m_SampleSize.
  return 0;
}

// ---- AU ----

int CTovAUFile::IdentifyMagic() {
  return TakeMagic(kAuMagics, std::size(kAuMagics), "AU File:  Sound file is type unknown MAGIC\n");
}

bool CTovAUFile::SkipAnnotation(uint32_t length) {
  // The annotation is never shown: it is read through a small buffer and
  // dropped.
  uint8_t chunk[256];
  // An annotation of 600 bytes goes in reads of 256, 256 and 88. They pass through ReadBlock, so
  // position_ still ends at the first sample.
  while (length > 0) {
    uint32_t want = std::min<uint32_t>(length, sizeof chunk);
    if (ReadBlock(chunk, want) < want) return false;
    length -= want;
  }
  return true;
}

// Reads the fields strictly in file order, each ReadLong continuing where the last one stopped.
// Any failure after the file is open leaves through Fail, which closes it.
int CTovAUFile::Open() {
  if (!OpenFile()) return 2;
  if (IdentifyMagic() != 0) return Fail();
  if (!ReadLong(&headerSize_)) return Fail();
  // Besides refusing a short header, this keeps the annotation length computed below from
  // wrapping.
  if (headerSize_ < kAuSmallestHeader) {
    trace_.Tracef("AU header size == %ld, is too small\n", static_cast<long>(headerSize_));
    return Fail();
  }
  trace_.Tracef("AU header size == %ld\n", static_cast<long>(headerSize_));
  if (!ReadLong(&dataSize_)) return Fail();
  trace_.Tracef("AU data size == %ld\n", static_cast<long>(dataSize_));
  if (!ReadLong(&ulEncoding_)) return Fail();
  const AuEncoding *encoding = nullptr;
  for (const AuEncoding &e : kAuEncodings)
    if (e.code == ulEncoding_) encoding = &e;
  if (encoding == nullptr) {
    trace_.Tracef(
        "Unsupported ulEncoding in AU header.\n  Only U-law, signed bytes, and signed words\n"
        "  are supported.  AU data ulEncoding == %x\n",
        static_cast<unsigned>(ulEncoding_));
    return Fail();
  }
  kind_ = encoding->kind;
  m_SampleSize = encoding->size;
  trace_.Trace(encoding->trace);
  trace_.Trace(SizeTrace(m_SampleSize));
  if (!ReadLong(&m_dwSampleRate)) return Fail();
  trace_.Tracef("AU sample rate == %ld\n", static_cast<long>(m_dwSampleRate));
  if (!ReadLong(&m_dwChannels)) return Fail();
  trace_.Tracef("AU number of ulChannels == %ld\n", static_cast<long>(m_dwChannels));
  if (uint32_t length = headerSize_ - kAuSmallestHeader; length != 0) {
    if (!SkipAnnotation(length)) {
      trace_.Trace("Unexpected EOF in AU header info\n");
      return Fail();
    }
    trace_.Trace("AU header comment:\n  [censored]\n");
  }
  // Equal to headerSize_ at this point: the 24 fixed bytes plus the annotation. It must be stored
  // before Rewind sets position_ to 0.
  dataOffset_ = position_;
  if (dataSize_ == kAuSizeToEnd) MeasureData();
  Rewind();
  return 0;
}

// Expands in place. For 8-bit output each byte is replaced by one byte; for 16-bit output half as
// many bytes are read and then spread out. Read lets only sizes 1 and 2 through.
uint32_t CTovAUFile::ReadMuLaw(uint8_t *buffer, uint32_t bytes, uint16_t outputSize) {
  if (outputSize == 1) {
    uint32_t got = ReadData(buffer, bytes);
    for (uint32_t i = 0; i < got; ++i) buffer[i] = HighPlus128(static_cast<uint16_t>(MuLawToLinear(buffer[i])));
    return got;
  }
  uint32_t got = ReadData(buffer, bytes / 2);
  for (uint32_t i = got; i-- > 0;) {  // from the end, as the 8-bit expansion
    // The expanded sample is held in a local because at i = 0 the first write replaces the byte it
    // came from.
    uint16_t s = static_cast<uint16_t>(MuLawToLinear(buffer[i]));
    buffer[2 * i] = static_cast<uint8_t>(s);
    buffer[2 * i + 1] = static_cast<uint8_t>(s >> 8);
  }
  return 2 * got;
}

uint32_t CTovAUFile::Read(uint8_t *buffer, uint32_t bytes, uint16_t outputSize) {
  if (kind_ == kEncodingLinear) return ReadSamples(buffer, bytes, outputSize);
  if (kind_ == kEncodingMuLaw && (outputSize == 1 || outputSize == 2)) return ReadMuLaw(buffer, bytes, outputSize);
  return 0;
}

// ---- AIFF ----

int CTovAIFFile::IdentifyMagic() {
  return TakeMagic(kAiffMagics, std::size(kAiffMagics), "AIF File:  Sound file is type unknown MAGIC\n");
}

bool CTovAIFFile::ReadCommon(uint32_t size, Common *common) {
  // Demanding exactly 18 bytes means the reads below use up the whole chunk, and since 18 is even
  // no pad byte follows: Open finds the next chunk header right after.
  if (size != kCommSize) {
    trace_.Trace("Bad chunk size value in COMM chunk\n");
    return false;
  }
  uint32_t frames = 0;  // not needed: the data's size says how much there is
  ReadWord(&common->channels);
  ReadLong(&frames);
  ReadWord(&common->bits);
  // Zeroed so that ExtendedToRate has defined bytes to work on after a short read.
  uint8_t extended[10] = {};
  if (ReadBlock(extended, sizeof extended) < sizeof extended)
    trace_.Trace("Unexpected EOF reading IEEE extended number\n");
  common->rate = ExtendedToRate(extended);
  return true;
}

// Entered just after the chunk's id and size. COMM must have come earlier: without it `common`
// still holds zeros, and its 0 bits are refused below as an unsupported sample size.
int CTovAIFFile::ReadSoundData(uint32_t size, const Common &common) {
  uint32_t offset = 0, blockSize = 0;
  if (!ReadLong(&offset) || !ReadLong(&blockSize)) {
    trace_.Trace("Unexpected EOF in AIFF chunk or offset\n");
    return Fail();
  }
  if (blockSize != 0) {
    trace_.Trace("AIFF header specifies nonzero blocksize\n");
    return Fail();
  }
  if (!SkipHeader(offset)) {
    trace_.Trace("Unexpected EOF in AIFF chunk or offset\n");
    return Fail();
  }
  m_dwChannels = common.channels;
  trace_.Tracef("m_dwChannels == %ld\n", static_cast<long>(m_dwChannels));
  m_dwSampleRate = common.rate;
  trace_.Tracef("m_dwSampleRate == %ld\n", static_cast<long>(m_dwSampleRate));
  if (common.bits != 8 && common.bits != 16) {
    trace_.Trace("Unsupported sample size in AIFF header\n");
    return Fail();
  }
  m_SampleSize = common.bits == 8 ? SIZE_BYTE : SIZE_WORD;
  trace_.Trace(SizeTrace(m_SampleSize));
  kind_ = kEncodingLinear;
  dataOffset_ = position_;
  // The chunk's own count of sample bytes, within what the file holds.
  uint64_t header = 8ull + offset;
  // The chunk's size also counts the two longs and the offset: size 1008 with offset 4 leaves 996
  // bytes of samples. The 64-bit sum cannot wrap, and a size too small for its own header gives 0.
  uint32_t samples = size > header ? static_cast<uint32_t>(size - header) : 0;
  uint32_t inFile = file_.Size() > dataOffset_ ? file_.Size() - dataOffset_ : 0;
  dataSize_ = std::min(samples, inFile);
  Rewind();
  return 0;
}

// Walks the chunks until SSND, remembering COMM and stepping over the others. Chunks after SSND
// are not looked at.
int CTovAIFFile::Open() {
  if (!OpenFile()) return 2;
  if (IdentifyMagic() != 0) return Fail();
  uint32_t formSize = 0, formType = 0;
  // formSize is read just to get past it; the walk ends at SSND or at the end of the file, not at
  // this size.
  if (!ReadLong(&formSize) || !ReadLong(&formType) || formType != FourCC('A', 'I', 'F', 'F')) {
    trace_.Trace("Not a valid AIFF file\n");
    return Fail();
  }
  Common common;
  // Every round reads eight bytes of chunk header or fails, so the loop ends even on chunks of
  // size 0.
  for (;;) {
    uint32_t id = 0, size = 0;
    if (!ReadLong(&id) || !ReadLong(&size)) {
      trace_.Trace("Missing SSND chunk in AIFF file\n");
      return Fail();
    }
    if (id == FourCC('S', 'S', 'N', 'D')) return ReadSoundData(size, common);
    if (id == FourCC('C', 'O', 'M', 'M')) {
      if (!ReadCommon(size, &common)) return Fail();
      continue;
    }
    // A chunk of odd size is followed by a pad byte.
    bool whole = SkipHeader(size) && ((size & 1) == 0 || SkipHeader(1));
    if (!whole) {
      trace_.Trace("Unexpected EOF in AIFF chunk or offset\n");
      return Fail();
    }
  }
}

}  // namespace snd
