// jczip.cpp: the zip natives over zlib (see classes/jczip.h).
#include "classes/jczip.h"

#include <zlib.h>

#include <algorithm>
#include <optional>

#include "basert16/prhost.h"
#include "classes/jcobject.h"
#include "jvalloc.h"
#include "beanvm16/jvexcept.h"

namespace {

// The zlib interface the natives are written to; zlib checks only its
// major number.
constexpr const char kZlibInterface[] = "1.0.4";
constexpr int kWindowBits = 15;
constexpr int kMemoryLevel = 8;
// The least input one call hands zlib through a bounce buffer; it hands
// twice the output range when that is more.  So a big input array is
// copied a window at a time, in proportion to the work of the call,
// rather than whole each call.
constexpr int32 kInputWindow = 64 * 1024;

template <typename Fields>
Fields *fieldsOf(HObject *self) {
  return static_cast<Fields *>(self->body);
}

z_stream *streamOf(int32 word) {
  return reinterpret_cast<z_stream *>(static_cast<uintptr_t>(static_cast<uint32>(word)));
}
int32 wordOf(z_stream *stream) { return static_cast<int32>(reinterpret_cast<uintptr_t>(stream)); }

void raise(const char *errorClass, const char *message = nullptr) {
  SignalError(nullptr, errorClass, message);
}
void raiseNull() { raise("java/lang/NullPointerException"); }
void raiseOutOfMemory() { raise("java/lang/OutOfMemoryError"); }
void raiseInternal(const z_stream *stream) { raise("java/lang/InternalError", stream->msg); }

// A range given as an argument: NullPointerException or
// ArrayIndexOutOfBoundsException and false unless it lies in the array
// with its offset below the array's length.
bool argumentRangeOk(HArray *array, int32 offset, int32 length) {
  if (array == nullptr) {
    raiseNull();
    return false;
  }
  const int32 size = ArrayLength(array);
  if (offset < 0 || offset >= size || length < 0 || length > size - offset) {
    raise("java/lang/ArrayIndexOutOfBoundsException");
    return false;
  }
  return true;
}

// The input range an object holds, which reaches the array's end once
// every byte is consumed.
bool inputRangeOk(HArray *array, int32 offset, int32 length) {
  if (array == nullptr) {
    raiseNull();
    return false;
  }
  const int32 size = ArrayLength(array);
  if (offset < 0 || offset > size || length < 0 || length > size - offset) {
    raise("java/lang/ArrayIndexOutOfBoundsException");
    return false;
  }
  return true;
}

// Whether [offset, offset + length) lies in one contiguous block of the
// array (an ordinary array is one block; a big one is pieces).
bool contiguous(const HArray *array, int32 offset, int32 length) {
  return !IsPiecedMethods(array->methods) ||
         offset % ARRAY_PIECE_BYTES + length <= ARRAY_PIECE_BYTES;
}

// A byte range of an array as one block of memory for zlib: the array's
// own memory when the range is contiguous, else a bounce buffer (filled
// from the array for input, stored back by `storeBack` for output).
class ByteRange {
 public:
  ByteRange(HArray *array, int32 offset, int32 length, bool input)
      : array_(array), offset_(offset), length_(length) {
    if (length == 0) {
      data_ = &empty_;
    } else if (contiguous(array, offset, length)) {
      data_ = static_cast<Bytef *>(ArrayElementAddress(array, offset));
    } else {
      bounce_ = static_cast<Bytef *>(rt_malloc(static_cast<size_t>(length)));
      data_ = bounce_;
      if (bounce_ != nullptr && input) CopyFromPiecedArray(bounce_, array, offset, length, 1);
    }
  }
  ~ByteRange() { rt_free(bounce_); }
  ByteRange(const ByteRange &) = delete;
  ByteRange &operator=(const ByteRange &) = delete;

  // False, with OutOfMemoryError raised, when no bounce buffer was had.
  bool ready() const {
    if (data_ != nullptr) return true;
    raiseOutOfMemory();
    return false;
  }
  Bytef *data() const { return data_; }
  uInt length() const { return static_cast<uInt>(length_); }
  void storeBack(int32 bytes) const {
    if (bounce_ != nullptr && bytes > 0) CopyToPiecedArray(array_, offset_, bounce_, bytes, 1);
  }

 private:
  HArray *array_;
  int32 offset_, length_;
  Bytef *bounce_ = nullptr;
  Bytef *data_ = nullptr;
  Bytef empty_ = 0;
};

// The input a call hands zlib: the whole stored range, or a window of it
// when it must be bounced.
int32 inputWindow(HArray *array, int32 offset, int32 length, int32 outputLength) {
  if (contiguous(array, offset, length)) return length;
  return std::min(length, std::max(kInputWindow, 2 * outputLength));
}

// Feeds every contiguous run of a checked range to a checksum.
template <typename Update>
uLong checksumOf(uLong value, HArray *array, int32 offset, int32 length, Update update) {
  while (length > 0) {
    const int32 run = std::min(length, ARRAY_PIECE_BYTES - offset % ARRAY_PIECE_BYTES);
    value = update(value, static_cast<const Bytef *>(ArrayElementAddress(array, offset)),
                   static_cast<uInt>(run));
    offset += run, length -= run;
  }
  return value;
}

template <typename Fields, typename Update>
void updateChecksum(HObject *self, int32 Fields::*value, HArray *array, int32 offset, int32 length,
                    Update update) {
  if (!argumentRangeOk(array, offset, length) || length == 0) return;
  Fields *f = fieldsOf<Fields>(self);
  f->*value =
      static_cast<int32>(checksumOf(static_cast<uint32>(f->*value), array, offset, length, update));
}

template <typename Fields, typename Update>
void updateChecksumByte(HObject *self, int32 Fields::*value, int32 byte, Update update) {
  const Bytef one = static_cast<Bytef>(byte);
  Fields *f = fieldsOf<Fields>(self);
  f->*value = static_cast<int32>(update(static_cast<uint32>(f->*value), &one, 1));
}

uLong crcOf(uLong crc, const Bytef *bytes, uInt n) { return crc32(crc, bytes, n); }
uLong adlerOf(uLong adler, const Bytef *bytes, uInt n) { return adler32(adler, bytes, n); }

// The object's stream, or null with NullPointerException raised.
template <typename Fields>
z_stream *streamNeeded(HObject *self) {
  z_stream *stream = streamOf(fieldsOf<Fields>(self)->strm);
  if (stream == nullptr) raiseNull();
  return stream;
}

// A zero-filled stream, or null with OutOfMemoryError raised.
z_stream *newStream() {
  auto *stream = static_cast<z_stream *>(rt_calloc(1, sizeof(z_stream)));
  if (stream == nullptr) raiseOutOfMemory();
  return stream;
}

int windowBits(int32 nowrap) { return nowrap != 0 ? -kWindowBits : kWindowBits; }

// One zlib call on the object's input and an output range, with the
// bookkeeping both directions share.
struct Pass {
  z_stream *stream;
  ByteRange input, output;
  int32 inputHanded;

  Pass(z_stream *s, HArray *in, int32 inOffset, int32 inLength, HArray *out, int32 outOffset,
       int32 outLength)
      : stream(s),
        input(in, inOffset, inputWindow(in, inOffset, inLength, outLength), true),
        output(out, outOffset, outLength, false),
        inputHanded(inputWindow(in, inOffset, inLength, outLength)) {}

  bool ready() const { return input.ready() && output.ready(); }
  void start() const {
    stream->next_in = input.data();
    stream->avail_in = input.length();
    stream->next_out = output.data();
    stream->avail_out = output.length();
  }
  int32 consumed() const { return inputHanded - static_cast<int32>(stream->avail_in); }
  // Stores what zlib wrote and moves the object's input range on; the
  // bytes written.
  template <typename Fields>
  int32 finish(Fields *f) const {
    const int32 produced = static_cast<int32>(output.length() - stream->avail_out);
    output.storeBack(produced);
    f->off += consumed();
    f->len -= consumed();
    return produced;
  }
};

// The checks inflate and deflate share: an input array, an output array
// and a stream (else NullPointerException), then the output range and
// the stored input range.
template <typename Fields>
bool rangesOk(HObject *self, HArray *output, int32 offset, int32 length, z_stream **stream) {
  Fields *f = fieldsOf<Fields>(self);
  if (f->buf == nullptr || output == nullptr || f->strm == 0) {
    raiseNull();
    return false;
  }
  *stream = streamOf(f->strm);
  return argumentRangeOk(output, offset, length) && inputRangeOk(f->buf, f->off, f->len);
}

// Hands zlib a dictionary from a checked range: zlib's result, or none
// when a check failed (its exception raised).
template <typename Fields, typename SetDictionary>
std::optional<int> setDictionaryOf(HObject *self, HArray *bytes, int32 offset, int32 length,
                                   SetDictionary set) {
  z_stream *stream = streamOf(fieldsOf<Fields>(self)->strm);
  if (stream == nullptr || bytes == nullptr) {
    raiseNull();
    return std::nullopt;
  }
  if (!argumentRangeOk(bytes, offset, length)) return std::nullopt;
  ByteRange dictionary(bytes, offset, length, true);
  if (!dictionary.ready()) return std::nullopt;
  return set(stream, dictionary.data(), dictionary.length());
}

// Resets the object's stream; false with the exception raised when there
// is none or zlib refused.
template <typename Fields, typename Reset>
bool resetStream(HObject *self, Reset reset) {
  z_stream *stream = streamNeeded<Fields>(self);
  if (stream == nullptr) return false;
  if (reset(stream) == Z_OK) return true;
  raiseInternal(stream);
  return false;
}

template <typename Fields, typename End>
void endStream(HObject *self, End end) {
  Fields *f = fieldsOf<Fields>(self);
  z_stream *stream = streamOf(f->strm);
  if (stream == nullptr) return;
  if (end(stream) == Z_STREAM_ERROR) {
    raiseInternal(stream);
    return;
  }
  rt_free(stream);
  f->strm = 0;
}

// One of the stream's counters (its Adler-32, total input, total output).
template <typename Fields>
int32 counterOf(HObject *self, uLong z_stream::*counter) {
  z_stream *stream = streamNeeded<Fields>(self);
  return stream != nullptr ? static_cast<int32>(stream->*counter) : 0;
}

// The deflate flush of a pass: Z_FINISH only once the caller asked for it
// and the pass holds all the input left.
int deflateFlush(const Classjava_util_zip_Deflater *f, const Pass &pass) {
  return f->finish != 0 && pass.inputHanded == f->len ? Z_FINISH : Z_NO_FLUSH;
}

}  // namespace

void java_util_zip_Adler32_updateBytes(HObject *self, HArray *bytes, int32 offset, int32 length) {
  updateChecksum(self, &Classjava_util_zip_Adler32::adler, bytes, offset, length, adlerOf);
}

void java_util_zip_Adler32_updateByte(HObject *self, int32 byte) {
  updateChecksumByte(self, &Classjava_util_zip_Adler32::adler, byte, adlerOf);
}

void java_util_zip_CRC32_updateBytes(HObject *self, HArray *bytes, int32 offset, int32 length) {
  updateChecksum(self, &Classjava_util_zip_CRC32::crc, bytes, offset, length, crcOf);
}

void java_util_zip_CRC32_updateByte(HObject *self, int32 byte) {
  updateChecksumByte(self, &Classjava_util_zip_CRC32::crc, byte, crcOf);
}

// Inflater

void java_util_zip_Inflater_init(HObject *self, int32 nowrap) {
  z_stream *stream = newStream();
  if (stream == nullptr) return;
  const int rc = inflateInit2_(stream, windowBits(nowrap), kZlibInterface, sizeof(z_stream));
  if (rc != Z_OK) {
    if (rc == Z_MEM_ERROR)
      raiseOutOfMemory();
    else
      raiseInternal(stream);
    rt_free(stream);
    return;
  }
  fieldsOf<Classjava_util_zip_Inflater>(self)->strm = wordOf(stream);
}

void java_util_zip_Inflater_setDictionary(HObject *self, HArray *bytes, int32 offset,
                                          int32 length) {
  const std::optional<int> rc = setDictionaryOf<Classjava_util_zip_Inflater>(
      self, bytes, offset, length, inflateSetDictionary);
  if (!rc) return;
  auto *f = fieldsOf<Classjava_util_zip_Inflater>(self);
  if (*rc == Z_OK)
    f->needDict = 0;
  else if (*rc == Z_DATA_ERROR || *rc == Z_STREAM_ERROR)
    raise("java/lang/IllegalArgumentException", streamOf(f->strm)->msg);
  else
    raiseInternal(streamOf(f->strm));
}

int32 java_util_zip_Inflater_inflate(HObject *self, HArray *bytes, int32 offset, int32 length) {
  auto *f = fieldsOf<Classjava_util_zip_Inflater>(self);
  z_stream *stream = nullptr;
  if (!rangesOk<Classjava_util_zip_Inflater>(self, bytes, offset, length, &stream)) return 0;
  Pass pass(stream, f->buf, f->off, f->len, bytes, offset, length);
  if (!pass.ready()) return 0;
  pass.start();
  switch (inflate(stream, Z_PARTIAL_FLUSH)) {
    case Z_STREAM_END:
      f->finished = 1;
      return pass.finish(f);
    case Z_OK:
      return pass.finish(f);
    case Z_NEED_DICT:
      f->needDict = 1;
      pass.finish(f);
      return 0;
    case Z_BUF_ERROR:
      return 0;
    case Z_MEM_ERROR:
      raiseOutOfMemory();
      return 0;
    case Z_DATA_ERROR:
      raise("java/util/zip/DataFormatException", stream->msg);
      return 0;
    default:
      raiseInternal(stream);
      return 0;
  }
}

int32 java_util_zip_Inflater_getAdler(HObject *self) {
  return counterOf<Classjava_util_zip_Inflater>(self, &z_stream::adler);
}
int32 java_util_zip_Inflater_getTotalIn(HObject *self) {
  return counterOf<Classjava_util_zip_Inflater>(self, &z_stream::total_in);
}
int32 java_util_zip_Inflater_getTotalOut(HObject *self) {
  return counterOf<Classjava_util_zip_Inflater>(self, &z_stream::total_out);
}

void java_util_zip_Inflater_reset(HObject *self) {
  if (!resetStream<Classjava_util_zip_Inflater>(self, inflateReset)) return;
  auto *f = fieldsOf<Classjava_util_zip_Inflater>(self);
  f->off = f->len = f->finished = f->needDict = 0;
}

void java_util_zip_Inflater_end(HObject *self) {
  endStream<Classjava_util_zip_Inflater>(self, inflateEnd);
}

// Deflater

void java_util_zip_Deflater_init(HObject *self, int32 nowrap) {
  auto *f = fieldsOf<Classjava_util_zip_Deflater>(self);
  z_stream *stream = newStream();
  if (stream == nullptr) return;
  const int rc = deflateInit2_(stream, f->level, Z_DEFLATED, windowBits(nowrap), kMemoryLevel,
                               f->strategy, kZlibInterface, sizeof(z_stream));
  if (rc != Z_OK) {
    if (rc == Z_MEM_ERROR)
      raiseOutOfMemory();
    else if (rc == Z_STREAM_ERROR)
      raise("java/lang/IllegalArgumentException");
    else
      raiseInternal(stream);
    rt_free(stream);
    return;
  }
  f->strm = wordOf(stream);
}

void java_util_zip_Deflater_setDictionary(HObject *self, HArray *bytes, int32 offset,
                                          int32 length) {
  const std::optional<int> rc = setDictionaryOf<Classjava_util_zip_Deflater>(
      self, bytes, offset, length, deflateSetDictionary);
  if (!rc || *rc == Z_OK) return;
  if (*rc == Z_STREAM_ERROR)
    raise("java/lang/IllegalArgumentException");
  else
    raiseInternal(streamOf(fieldsOf<Classjava_util_zip_Deflater>(self)->strm));
}

// A new level or strategy is handed to zlib first, which compresses the
// input it already holds with the old ones.  zlib may write output and
// take input in doing so, which the call then reports as it would a
// deflate; a Z_BUF_ERROR means it could not finish (no room), so the
// change stays pending for the next call.
int32 java_util_zip_Deflater_deflate(HObject *self, HArray *bytes, int32 offset, int32 length) {
  auto *f = fieldsOf<Classjava_util_zip_Deflater>(self);
  z_stream *stream = nullptr;
  if (!rangesOk<Classjava_util_zip_Deflater>(self, bytes, offset, length, &stream)) return 0;
  Pass pass(stream, f->buf, f->off, f->len, bytes, offset, length);
  if (!pass.ready()) return 0;
  pass.start();
  if (f->setParams != 0) {
    const int rc = deflateParams(stream, f->level, f->strategy);
    if (rc != Z_OK && rc != Z_BUF_ERROR) {
      raiseInternal(stream);
      return 0;
    }
    if (rc == Z_OK) f->setParams = 0;
    return pass.finish(f);
  }
  const int rc = deflate(stream, deflateFlush(f, pass));
  if (rc == Z_BUF_ERROR) return 0;
  if (rc != Z_OK && rc != Z_STREAM_END) {
    raiseInternal(stream);
    return 0;
  }
  if (rc == Z_STREAM_END) f->finished = 1;
  return pass.finish(f);
}

int32 java_util_zip_Deflater_getAdler(HObject *self) {
  return counterOf<Classjava_util_zip_Deflater>(self, &z_stream::adler);
}
int32 java_util_zip_Deflater_getTotalIn(HObject *self) {
  return counterOf<Classjava_util_zip_Deflater>(self, &z_stream::total_in);
}
int32 java_util_zip_Deflater_getTotalOut(HObject *self) {
  return counterOf<Classjava_util_zip_Deflater>(self, &z_stream::total_out);
}

void java_util_zip_Deflater_reset(HObject *self) {
  if (!resetStream<Classjava_util_zip_Deflater>(self, deflateReset)) return;
  auto *f = fieldsOf<Classjava_util_zip_Deflater>(self);
  f->off = f->len = f->finished = f->finish = 0;
}

void java_util_zip_Deflater_end(HObject *self) {
  endStream<Classjava_util_zip_Deflater>(self, deflateEnd);
}
