// vpbitmap.cpp: JPEG and lossless bitmaps decoded into images on first use.
#include "vpbitmap.h"

#include <algorithm>
#include <cstring>

#include <zlib.h>

#include "vpmem.h"

namespace vp {

namespace {

// Lossless data is fed to inflation in pieces of this many bytes, a JPEG's
// alpha plane in larger ones.
constexpr uint32_t kLosslessPiece = 1024;
constexpr uint32_t kAlphaPiece = 2048;

// ---- The JPEG source over a TagReader ----

JpegDecoder &DecoderOf(j_decompress_ptr info) { return *static_cast<JpegDecoder *>(info->client_data); }

void SourceNothing(j_decompress_ptr) {}

// The next piece of the tag; past its end, an end-of-image marker each
// time, so that a cut stream finishes.
boolean SourceFill(j_decompress_ptr info) {
  JpegDecoder &d = DecoderOf(info);
  int32_t n = CopyBody(d.reader, d.input, kJpegInputBytes);
  if (n == 0) {
    d.input[0] = 0xFF;
    d.input[1] = JPEG_EOI;
    n = 2;
  }
  d.source.next_input_byte = d.input;
  d.source.bytes_in_buffer = static_cast<size_t>(n);
  return TRUE;
}

// A skip beyond the tag's end stops at it (the markers that follow stand
// for the rest): skipping across invented markers would loop as long as
// the count says.
void SourceSkip(j_decompress_ptr info, long n) {
  JpegDecoder &d = DecoderOf(info);
  if (n <= 0) return;
  while (static_cast<unsigned long>(n) > d.source.bytes_in_buffer) {
    n -= static_cast<long>(d.source.bytes_in_buffer);
    d.source.bytes_in_buffer = 0;
    if (d.reader.position >= ReaderEnd(d.reader)) return;
    SourceFill(info);
  }
  d.source.next_input_byte += n;
  d.source.bytes_in_buffer -= static_cast<size_t>(n);
}

// After an error: nothing of the image is kept, and the object is ready
// for the next stream with the tables it holds.
void AbandonJpeg(JpegDecoder &d, BitmapImage &image) {
  MemFree(d.scanline);
  d.scanline = nullptr;
  BitmapImageFree(image);
  image = {};
  d.headerRead = false;
  jpeg_abort_decompress(&d.info);
}

void StoreRow555(const uint8_t *rgb, uint16_t width, uint8_t *row) {
  for (uint16_t x = 0; x < width; ++x, rgb += 3, row += 2) {
    auto v = static_cast<uint16_t>((rgb[0] & 0xF8) << 7 | (rgb[1] & 0xF8) << 2 | rgb[2] >> 3);
    row[0] = static_cast<uint8_t>(v);
    row[1] = static_cast<uint8_t>(v >> 8);
  }
}

void StoreRow32(const uint8_t *rgb, uint16_t width, uint8_t *row) {
  for (uint16_t x = 0; x < width; ++x, rgb += 3, row += 4) {
    row[0] = rgb[2];
    row[1] = rgb[1];
    row[2] = rgb[0];
    row[3] = 0;
  }
}

// Reads the scanlines into the image, which is locked; false when libjpeg
// gives no line.
bool ReadScanlines(JpegDecoder &d, BitmapImage &image) {
  while (d.info.output_scanline < d.info.output_height) {
    uint32_t y = d.info.output_scanline;
    JSAMPROW row = d.scanline;
    if (jpeg_read_scanlines(&d.info, &row, 1) != 1) return false;
    uint8_t *out = image.bits + y * image.rowBytes;
    if (image.format == kBitmap32)
      StoreRow32(d.scanline, image.width, out);
    else
      StoreRow555(d.scanline, image.width, out);
  }
  return true;
}

// ---- Inflation over a TagReader ----

struct Inflater {
  z_stream stream;
  TagReader *reader;
  uint32_t piece;  // compressed bytes fed at a time
  bool done;       // the stream ended, failed or ran out of data
};

bool InflaterInit(Inflater &z, TagReader &r, uint32_t piece) {
  z.stream = {};
  z.reader = &r;
  z.piece = piece;
  z.done = false;
  return inflateInit(&z.stream) == Z_OK;
}

// Up to n bytes into out; fewer once the stream is done.
uint32_t InflateSome(Inflater &z, uint8_t *out, uint32_t n) {
  z_stream &s = z.stream;
  s.next_out = out;
  s.avail_out = n;
  while (s.avail_out > 0 && !z.done) {
    TagReader &r = *z.reader;
    if (s.avail_in == 0) {
      auto take = static_cast<uint32_t>(std::max(ReaderEnd(r) - r.position, 0));
      take = std::min(take, z.piece);
      s.next_in = const_cast<Bytef *>(r.buffer + r.position);
      s.avail_in = take;
      r.position += static_cast<int32_t>(take);
    }
    uInt outBefore = s.avail_out, inBefore = s.avail_in;
    int rc = inflate(&s, Z_NO_FLUSH);
    bool progress = s.avail_out != outBefore || s.avail_in != inBefore;
    if (rc == Z_STREAM_END || (rc != Z_OK && rc != Z_BUF_ERROR) || !progress) z.done = true;
  }
  return n - s.avail_out;
}

// ---- The tags ----

// The colour table of a colour-mapped lossless bitmap, as b, g, r, a;
// false when the stream gives fewer entries than the count.
bool InflateColorTable(Inflater &z, uint16_t count, bool alpha, uint8_t *palette) {
  uint8_t raw[256 * 4];
  uint32_t size = alpha ? 4 : 3;
  if (InflateSome(z, raw, count * size) != count * size) return false;
  for (uint16_t i = 0; i < count; ++i) {
    const uint8_t *e = raw + i * size;
    uint8_t *p = palette + i * 4;
    p[0] = e[2];
    p[1] = e[1];
    p[2] = e[0];
    p[3] = alpha ? e[3] : 255;
  }
  return true;
}

void DecodeLossless(TagReader &r, BitmapImage &image, bool alpha) {
  uint16_t format = ReadU8(r);
  uint16_t width = ReadU16(r);
  uint16_t height = ReadU16(r);
  uint16_t count = format <= kBitmap8 ? static_cast<uint16_t>(ReadU8(r) + 1) : 0;
  if (!BitmapBitsFit(format, width, height)) return;
  Inflater z;
  if (!InflaterInit(z, r, kLosslessPiece)) {
    inflateEnd(&z.stream);
    return;
  }
  uint8_t palette[256 * 4];
  if ((count == 0 || InflateColorTable(z, count, alpha, palette)) &&
      BitmapImageCreate(format, width, height, palette, count, image)) {
    image.paletteHasAlpha = alpha;
    BitmapImageLock(image);
    uint32_t size = image.rowBytes * height;
    InflateSome(z, image.bits, size);
    ByteSwapPixels(image.bits, size, format);
    BitmapImageUnlock(image);
  }
  inflateEnd(&z.stream);
}

// Each alpha value lowers its pixel's colour bytes to at most itself.
void ApplyAlphaPlane(TagReader &r, BitmapImage &image) {
  Inflater z;
  if (!InflaterInit(z, r, kAlphaPiece)) {
    inflateEnd(&z.stream);
    return;
  }
  image.paletteHasAlpha = 1;
  BitmapImageLock(image);
  uint32_t total = static_cast<uint32_t>(image.width) * image.height;
  uint8_t out[kAlphaPiece];
  for (uint32_t k = 0; k < total;) {
    uint32_t n = InflateSome(z, out, std::min<uint32_t>(kAlphaPiece, total - k));
    if (n == 0) break;
    for (uint32_t i = 0; i < n; ++i, ++k) {
      uint8_t *p = image.bits + (k / image.width) * image.rowBytes + (k % image.width) * 4;
      uint8_t a = out[i];
      p[0] = std::min(p[0], a);
      p[1] = std::min(p[1], a);
      p[2] = std::min(p[2], a);
      p[3] = a;
    }
  }
  BitmapImageUnlock(image);
  inflateEnd(&z.stream);
}

// DefineBitsJPEG2 and 3: a stream of their own, tables included; for 3 an
// alpha plane after it.
void DecodeJpegBitmap(TagReader &r, BitmapImage &image, bool alpha) {
  int32_t tagEnd = r.tagEnd;
  if (alpha) {
    uint32_t length = ReadU32(r);
    r.tagEnd = static_cast<int32_t>(std::min<int64_t>(int64_t{r.position} + length, tagEnd));
  }
  auto *d = static_cast<JpegDecoder *>(MemAlloc(sizeof(JpegDecoder)));
  bool decoded = false;
  if (d != nullptr && JpegDecoderInit(*d, r)) {
    decoded = DecodeJpeg(*d, image, alpha);
    JpegDecoderDestroy(*d);
  }
  MemFree(d);
  r.position = ReaderEnd(r);
  r.tagEnd = tagEnd;
  if (decoded && alpha) ApplyAlphaPlane(r, image);
}

// ---- Hooks ----

void *CreateTables(void *, const uint8_t *data, int32_t length) {
  auto *d = static_cast<JpegDecoder *>(MemAlloc(sizeof(JpegDecoder)));
  if (d == nullptr) return nullptr;
  TagReader r;
  ReaderInit(r, data, 0, length);
  if (!JpegDecoderInit(*d, r)) {
    MemFree(d);
    return nullptr;
  }
  return d;
}

void DestroyTables(void *, void *decoder) {
  auto *d = static_cast<JpegDecoder *>(decoder);
  JpegDecoderDestroy(*d);
  MemFree(d);
}

void ReleaseHook(void *, Character &c) { ReleaseBitmap(c); }

}  // namespace

bool JpegDecoderInit(JpegDecoder &d, const TagReader &reader) {
  std::memset(&d.info, 0, sizeof d.info);
  d.headerRead = false;
  d.scanline = nullptr;
  d.info.err = JpegSilentErrors(d.errors);
  if (setjmp(d.errors.recovery) != 0) {
    jpeg_destroy_decompress(&d.info);
    return false;
  }
  jpeg_create_decompress(&d.info);
  d.info.client_data = &d;
  d.source.init_source = SourceNothing;
  d.source.fill_input_buffer = SourceFill;
  d.source.skip_input_data = SourceSkip;
  d.source.resync_to_restart = jpeg_resync_to_restart;
  d.source.term_source = SourceNothing;
  d.info.src = &d.source;
  JpegDecoderAttach(d, reader);
  d.headerRead = jpeg_read_header(&d.info, FALSE) == JPEG_HEADER_OK;
  return true;
}

void JpegDecoderDestroy(JpegDecoder &d) {
  MemFree(d.scanline);
  d.scanline = nullptr;
  jpeg_destroy_decompress(&d.info);
}

void JpegDecoderAttach(JpegDecoder &d, const TagReader &reader) {
  d.reader = reader;
  d.source.next_input_byte = d.input;
  d.source.bytes_in_buffer = 0;
}

bool DecodeJpeg(JpegDecoder &d, BitmapImage &image, bool alpha) {
  image = {};
  if (setjmp(d.errors.recovery) != 0) {
    AbandonJpeg(d, image);
    return false;
  }
  if (!d.headerRead) jpeg_read_header(&d.info, TRUE);
  d.headerRead = false;
  // Greyscale and YCbCr alike arrive as three components; what cannot
  // (CMYK) fails in the library and is abandoned.
  d.info.out_color_space = JCS_RGB;
  uint16_t format = alpha ? kBitmap32 : kBitmap555;
  if (!BitmapBitsFit(format, d.info.image_width, d.info.image_height)) {
    AbandonJpeg(d, image);
    return false;
  }
  jpeg_start_decompress(&d.info);
  auto width = static_cast<uint16_t>(d.info.output_width);
  if (d.info.output_components != 3 ||
      !BitmapImageCreate(format, width, static_cast<uint16_t>(d.info.output_height), nullptr, 0, image) ||
      (d.scanline = static_cast<uint8_t *>(MemAlloc(width * 3u))) == nullptr) {
    AbandonJpeg(d, image);
    return false;
  }
  BitmapImageLock(image);
  if (!ReadScanlines(d, image)) {
    AbandonJpeg(d, image);
    return false;
  }
  BitmapImageUnlock(image);
  MemFree(d.scanline);
  d.scanline = nullptr;
  jpeg_finish_decompress(&d.info);
  return true;
}

BitmapImage *DecodeBitmap(Character &c, MoviePlayer &movie) {
  auto *image = static_cast<BitmapImage *>(c.bitmapImage);
  if (image == nullptr) {
    image = static_cast<BitmapImage *>(MemAlloc(sizeof(BitmapImage)));
    if (image == nullptr) return nullptr;
    *image = {};
    c.bitmapImage = image;
  }
  if (image->bitsHandle != 0) return image;
  BitmapImageFree(*image);
  *image = {};
  TagReader r;
  ReaderInit(r, c.data, 0, static_cast<int32_t>(c.end - c.data));
  int code = NextTag(r, r.extent);
  ReadU16(r);
  switch (code) {
    case kTagDefineBits:
      if (movie.jpegTables != nullptr) {
        auto &tables = *static_cast<JpegDecoder *>(movie.jpegTables);
        JpegDecoderAttach(tables, r);
        DecodeJpeg(tables, *image, false);
      }
      break;
    case kTagDefineBitsJPEG2: DecodeJpegBitmap(r, *image, false); break;
    case kTagDefineBitsJPEG3: DecodeJpegBitmap(r, *image, true); break;
    case kTagDefineBitsLossless: DecodeLossless(r, *image, false); break;
    case kTagDefineBitsLossless2: DecodeLossless(r, *image, true); break;
    default: break;
  }
  return image;
}

void ReleaseBitmap(Character &c) {
  if (c.kind != kCharacterBitmap || c.bitmapImage == nullptr) return;
  auto *image = static_cast<BitmapImage *>(c.bitmapImage);
  BitmapImageFree(*image);
  MemFree(image);
  c.bitmapImage = nullptr;
}

void ByteSwapPixels(uint8_t *bits, uint32_t n, uint16_t format) {
  if (format != kBitmap555 && format != kBitmap32) return;
  for (uint32_t i = 0; i + 4 <= n; i += 4) {
    uint8_t *g = bits + i;
    if (format == kBitmap555) {
      std::swap(g[0], g[1]);
      std::swap(g[2], g[3]);
    } else {
      std::swap(g[0], g[3]);
      std::swap(g[1], g[2]);
    }
  }
}

void SetBitmapHooks(MovieHooks &hooks) {
  hooks.createJpegTables = CreateTables;
  hooks.destroyJpegTables = DestroyTables;
  hooks.releaseCharacter = ReleaseHook;
}

BitmapImage *BitmapImageHook(void *, Character &bitmap) {
  return bitmap.owner != nullptr ? DecodeBitmap(bitmap, *bitmap.owner) : nullptr;
}

}  // namespace vp
