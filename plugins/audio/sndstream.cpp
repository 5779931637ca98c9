// sndstream.cpp: the readers' buffered stream.
#include "sndstream.h"

#include <algorithm>
#include <cstring>

#include "win16/dosfile.h"

namespace snd {

bool SoundStream::Open(const char *path) {
  Close();
  handle_ = dos_open(path, DOS_O_RDONLY | DOS_O_BINARY, 0);
  if (handle_ < 0) return false;
  // Seeking to the end yields the size. The handle need not be rewound, since Fill seeks to place_
  // before each read.
  LONG end = dos_lseek(handle_, 0, 2);
  if (end < 0) {
    Close();
    return false;
  }
  size_ = static_cast<uint32_t>(end);
  place_ = bufferStart_ = bufferBytes_ = 0;
  return true;
}

void SoundStream::Close() {
  if (handle_ >= 0) dos_close(handle_);
  handle_ = -1;
  size_ = place_ = bufferStart_ = bufferBytes_ = 0;
}

bool SoundStream::Fill() {
  // Refusing places at or past the end here lets Seek accept any value unchecked.
  if (handle_ < 0 || place_ >= size_) return false;
  if (dos_lseek(handle_, static_cast<LONG>(place_), 0) < 0) return false;
  LONG got = dos_read(handle_, buffer_, kBufferSize);
  if (got <= 0) return false;
  bufferStart_ = place_;
  bufferBytes_ = static_cast<uint32_t>(got);
  return true;
}

uint32_t SoundStream::Read(void *out, uint32_t count) {
  uint8_t *to = static_cast<uint8_t *>(out);
  uint32_t done = 0;
  while (done < count) {
    // The first test keeps the unsigned subtraction from wrapping when the place lies before the
    // buffer. A buffer of 100 bytes from 4096 serves places 4096 to 4195.
    bool inBuffer = place_ >= bufferStart_ && place_ - bufferStart_ < bufferBytes_;
    // An error and the end of the file look alike to the caller: both give a count shorter than
    // asked.
    if (!inBuffer && !Fill()) break;
    uint32_t offset = place_ - bufferStart_;
    uint32_t n = std::min(count - done, bufferBytes_ - offset);
    std::memcpy(to + done, buffer_ + offset, n);
    done += n;
    place_ += n;
  }
  return done;
}

}  // namespace snd
