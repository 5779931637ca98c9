/*
 * Feeds one byte string straight to the LZW native. It builds a colour model, an input stream, a
 * recording consumer and a decoder in the VM, sets by hand the decoder state that headers would
 * fill, then calls the native. Set-up failures abort the process, while an exception from the
 * native is cleared, so inputs can follow one another in one VM.
 */
#include "giffuzz.h"

#include <cstdio>
#include <cstdlib>

#include "beanvm16/jcgif.h"
#include "beanvm16/jvcallin.h"
#include "beanvm16/jvexcept.h"
#include "beanvm16/jvobject.h"

namespace {

[[noreturn]] void stop(const char *why) {
  std::fprintf(stderr, "gif fuzz: %s\n", why);
  std::abort();
}

HArray *bytes(const uint8_t *data, int32 n) {
  HArray *array = makeJavaByteArray(reinterpret_cast<const char *>(data), n);
  if (array == nullptr) stop("no memory for the input");
  return array;
}

// A grey ramp of `size` entries (at least one; the root limit set after).
HObject *model(ExecEnv *ee, int32 size) {
  // Size 0 still needs a one-entry ramp for the constructor. The caller passes a single byte, so
  // at most 255 entries go into the 256-byte buffer.
  const int32 entries = size > 0 ? size : 1;
  uint8_t ramp[256];
  for (int32 i = 0; i < entries; ++i) ramp[i] = static_cast<uint8_t>(i);
  HObject *m = execute_java_constructor(ee, "java/awt/image/IndexColorModel", nullptr, "(II[B[B[B)",
                                        8, entries, bytes(ramp, entries), bytes(ramp, entries),
                                        bytes(ramp, entries));
  if (m == nullptr) stop("no colour model");
  static_cast<int32 *>(m->body)[3] = size;
  return m;
}

}  // namespace

int32 gif_FuzzOne(ExecEnv *ee, const uint8_t *data, size_t size) {
  if (size < 4) return -1;
  // The modulus keeps both sides within 1 to 64: byte 63 gives 64, and byte 64 wraps to 1.
  const int32 width = 1 + data[0] % 64, height = 1 + data[1] % 64;
  // A byte of 0x8C gives interlace 1 and code size 12.
  const int32 interlace = (data[2] & 0x80) != 0 ? 1 : 0, codeSize = data[2] & 0x0F;
  HObject *colours = model(ee, data[3]);
  HObject *stream = execute_java_constructor(ee, "java/io/ByteArrayInputStream", nullptr, "([B)",
                                             bytes(data + 4, static_cast<int32>(size - 4)));
  HObject *recorder = execute_java_constructor(ee, "tk/GifRecorder", nullptr, "()");
  if (stream == nullptr || recorder == nullptr) stop("no stream or recorder (class path?)");
  execute_java_dynamic_method(ee, recorder, "setDimensions", "(II)V", width, height);
  HObject *decoder = execute_java_constructor(
      ee, "basis/awt/image/GifImageDecoder", nullptr,
      "(Ljava/io/InputStream;Ljava/awt/image/ImageConsumer;)", stream, recorder);
  HArray *block = ArrayAlloc(T_BYTE, 257), *row = ArrayAlloc(T_BYTE, width);
  if (decoder == nullptr || block == nullptr || row == nullptr) stop("no decoder");
  // The screen size the headers would have given.
  static_cast<int32 *>(decoder->body)[5] = width;
  static_cast<int32 *>(decoder->body)[6] = height;
  const int32 result = basis_awt_image_GifImageDecoder_parseImage(
      decoder, 0, 0, width, height, interlace, codeSize, block, row, colours);
  exceptionClear(ee);
  return result;
}
