/*
 * sndfile.h: the sound-file readers: AU (and DEC AU) and AIFF, in both
 * byte orders.
 *
 * A reader opens its file, checks and decodes the header, keeps the rate,
 * the channels and the sample size, and then delivers the sample data as
 * what wave devices play: 8-bit unsigned or 16-bit signed little-endian.
 * The byte order comes from the file's first four bytes: `swap` is set for
 * a big-endian file, whose multi-byte fields and 16-bit samples are
 * reversed as they are read.
 *
 * Invariants: `position` counts the file's bytes of sample data read since
 * the last rewind (while the header is read, the file's bytes read so
 * far); sample reads never go past `dataSize` bytes from `dataOffset`, so
 * chunks after the sound and bytes past the end of the data are never
 * played.  The reader owns its file from `Open` to its deletion.  Every
 * finding is traced to the debugger output.
 */
#ifndef SNDPLAY_SNDFILE_H
#define SNDPLAY_SNDFILE_H

#include <cstddef>
#include <cstdint>

#include "snddiag.h"
#include "sndstr.h"
#include "sndstream.h"

namespace snd {

struct SoundMagic;

enum : uint16_t { SIZE_BYTE = 1, SIZE_WORD = 2 };
enum EncodingKind : uint16_t { kEncodingNone = 0, kEncodingLinear = 2, kEncodingMuLaw = 3 };

// The sample rate of a 10-byte IEEE 754 extended number (big-endian),
// truncated toward zero; 0 for a value that is infinite, not a number,
// negative or beyond 32 bits.
uint32_t ExtendedToRate(const uint8_t bytes[10]);

// The ITU-T G.711 expansion of a mu-law byte.
int16_t MuLawToLinear(uint8_t u);

class CTovSoundFile {
 public:
  explicit CTovSoundFile(const CTovString &fileName) : fileName_(fileName) {}
  virtual ~CTovSoundFile() = default;
  CTovSoundFile(const CTovSoundFile &) = delete;
  CTovSoundFile &operator=(const CTovSoundFile &) = delete;

  // Traces the dash line and opens the file, reading its whole header;
  // true when that succeeded.
  bool Load();

  uint32_t GetSampleRate() const { return m_dwSampleRate; }
  uint16_t GetSampleSize() const { return m_SampleSize; }
  uint32_t GetChannels() const { return m_dwChannels; }
  // Bytes of the file per sample: 1 for mu-law, else the sample size.
  uint16_t FileSampleSize() const { return kind_ == kEncodingMuLaw ? 1 : m_SampleSize; }
  uint32_t DataOffset() const { return dataOffset_; }
  uint32_t DataSize() const { return dataSize_; }
  uint32_t Position() const { return position_; }
  bool Swaps() const { return swap_; }
  EncodingKind Kind() const { return kind_; }

  // Up to `bytes` bytes of output in samples of `outputSize` bytes (1 or
  // 2); the bytes produced, 0 at the end of the data.
  virtual uint32_t Read(uint8_t *buffer, uint32_t bytes, uint16_t outputSize) = 0;

  void Rewind();
  void Skip(uint32_t bytes);
  // Back by `bytes` of data, to the start when that is more than was read.
  void SeekBack(uint32_t bytes);
  bool AtEnd() const { return position_ >= dataSize_; }

 protected:
  // Reads the first four bytes and sets `swap_`; 0 when recognised.
  virtual int IdentifyMagic() = 0;
  // Opens the file and reads the header; 0 on success, 2 on failure.
  virtual int Open() = 0;

  // Reads the first four bytes: one of the magics sets `swap_` (0), any
  // other traces `unknownTrace` (2).
  int TakeMagic(const SoundMagic *magics, size_t count, const char *unknownTrace);
  // Opens the file ("Error opening %s\n" on failure) at position 0.
  bool OpenFile();
  int Fail();  // closes the file; 2

  // Header reads: every byte got counts in `position_`.
  bool ReadLong(uint32_t *value);  // traces a short read
  bool ReadWord(uint16_t *value);
  uint32_t ReadBlock(void *out, uint32_t bytes);
  // Skips bytes of the header; false at an early end.
  bool SkipHeader(uint32_t bytes);
  // Data size: from the position to the end of the file.
  void MeasureData();

  // The linear conversion of the file's samples.
  uint32_t ReadSamples(uint8_t *buffer, uint32_t bytes, uint16_t outputSize);
  // Up to `bytes` of sample data, never past its end.
  uint32_t ReadData(void *out, uint32_t bytes);
  bool ReadSample16(uint16_t *sample);

  CTovString fileName_;
  bool swap_ = false;
  TraceText trace_;
  EncodingKind kind_ = kEncodingNone;
  uint16_t m_SampleSize = 0;
  uint32_t dataOffset_ = 0;
  uint32_t position_ = 0;
  uint32_t dataSize_ = 0;
  SoundStream file_;
  uint8_t magic_[4] = {};
  uint32_t m_dwSampleRate = 0;
  uint32_t m_dwChannels = 0;
};

class CTovAUFile : public CTovSoundFile {
 public:
  using CTovSoundFile::CTovSoundFile;
  uint32_t Read(uint8_t *buffer, uint32_t bytes, uint16_t outputSize) override;

 protected:
  int IdentifyMagic() override;
  int Open() override;

 private:
  // The mu-law expansion into samples of `outputSize` bytes.
  uint32_t ReadMuLaw(uint8_t *buffer, uint32_t bytes, uint16_t outputSize);
  // Reads and drops the annotation; false at an early end.
  bool SkipAnnotation(uint32_t length);

  uint32_t headerSize_ = 0;
  uint32_t ulEncoding_ = 0;
};

class CTovAIFFile : public CTovSoundFile {
 public:
  using CTovSoundFile::CTovSoundFile;
  uint32_t Read(uint8_t *buffer, uint32_t bytes, uint16_t outputSize) override {
    return ReadSamples(buffer, bytes, outputSize);
  }

 protected:
  int IdentifyMagic() override;
  int Open() override;

 private:
  // What the COMM chunk said, kept until SSND comes.
  struct Common {
    uint16_t channels = 0;
    uint16_t bits = 0;
    uint32_t rate = 0;
  };
  bool ReadCommon(uint32_t size, Common *common);
  // Reads the SSND header and takes the sound's layout; 0 or 2.
  int ReadSoundData(uint32_t size, const Common &common);
};

}  // namespace snd

#endif
