/*
 * sndstream.h: a buffered binary stream over a DOS file handle, the file a
 * sound-file reader reads.
 *
 * The stream knows the file's size from its open, so its place may be set
 * anywhere, past the end included: a read there gets nothing, and a header
 * that points past the end of the file can never make a reader deliver
 * bytes that are not the file's.
 */
#ifndef SNDPLAY_SNDSTREAM_H
#define SNDPLAY_SNDSTREAM_H

#include <cstdint>

namespace snd {

class SoundStream {
 public:
  SoundStream() = default;
  SoundStream(const SoundStream &) = delete;
  SoundStream &operator=(const SoundStream &) = delete;
  ~SoundStream() { Close(); }

  // Opens the file for untranslated reading at place 0; false when it
  // cannot be opened or measured.
  bool Open(const char *path);
  void Close();
  bool IsOpen() const { return handle_ >= 0; }

  // Up to `count` bytes from the place on; the bytes got (fewer at the end).
  uint32_t Read(void *out, uint32_t count);
  void Seek(uint32_t place) { place_ = place; }
  uint32_t Place() const { return place_; }
  uint32_t Size() const { return size_; }

 private:
  // Fills the buffer from the place on; false at the end or on an error.
  bool Fill();

  static constexpr uint32_t kBufferSize = 4096;
  int16_t handle_ = -1;
  uint32_t size_ = 0;
  uint32_t place_ = 0;
  uint32_t bufferStart_ = 0;  // the file offset of buffer_[0]
  uint32_t bufferBytes_ = 0;  // bytes of buffer_ that hold the file's
  uint8_t buffer_[kBufferSize];
};

}  // namespace snd

#endif
