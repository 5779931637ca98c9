/*
 * vpbitmap.h: bitmap characters decoded into images on first use.
 *
 * A bitmap character keeps its tag and nothing else until a bitmap fill
 * asks for its image; then its JPEG data is decoded by libjpeg through a
 * source that reads the movie buffer, or its lossless data is inflated by
 * zlib.  The image stays with the character until the character goes.
 * A movie's JPEGTables tag makes one long-lived decoder holding the shared
 * tables; DefineBits images are decoded by it.
 * Invariants: decoding never reads past the bitmap's tag; an image that
 * cannot be decoded whole (no tables, a JPEG error, data the library cannot
 * give as RGB, a size no global block holds, a colour table cut short) has
 * no bits, and its fills draw as the bitmap fallback does; data that ends
 * early leaves the rest of the pixels as they were cleared.
 */
#ifndef VECPLAY_VPBITMAP_H
#define VECPLAY_VPBITMAP_H

#include <cstdint>

#include "vpfill.h"
#include "vpjpegerr.h"
#include "vpmovie.h"
#include "vptag.h"

namespace vp {

// The JPEG source reads the movie in pieces of this many bytes.
constexpr int kJpegInputBytes = 512;

// A libjpeg decompression over a TagReader: one per decoding in progress,
// and one long-lived per movie for its JPEGTables.
struct JpegDecoder {
  jpeg_decompress_struct info;
  JpegErrorManager errors;
  jpeg_source_mgr source;
  TagReader reader;             // what the source reads next
  bool headerRead;              // an image header has been read and not yet decoded
  uint8_t *scanline;            // the row libjpeg writes, while decoding (freed on an error)
  uint8_t input[kJpegInputBytes];
};

// Creates the decompression object over the reader and reads the first
// header with no image required (a tables-only stream is accepted); false
// on a JPEG error, the object then already destroyed.
bool JpegDecoderInit(JpegDecoder &decoder, const TagReader &reader);
void JpegDecoderDestroy(JpegDecoder &decoder);
// Points the decoder at another reader (the long-lived decoder, for the
// next DefineBits).
void JpegDecoderAttach(JpegDecoder &decoder, const TagReader &reader);
// Decodes the image that follows into a 32-bit image (alpha) or a 5-5-5
// one; false, with the image freed, when it cannot be decoded whole.
bool DecodeJpeg(JpegDecoder &decoder, BitmapImage &image, bool alpha);

// Decodes the character's image unless it already has bits; the image
// record is made on first use (null when memory is short).
BitmapImage *DecodeBitmap(Character &bitmap, MoviePlayer &movie);
// Frees a bitmap character's image (other characters are left alone).
void ReleaseBitmap(Character &c);

// Converts n bytes of big-endian pixels to the image's byte order, in
// groups of four: format 4 swaps the bytes of each 16-bit pixel, format 5
// reverses each 32-bit pixel (a, r, g, b to b, g, r, a); other formats are
// left as they are.
void ByteSwapPixels(uint8_t *bits, uint32_t n, uint16_t format);

// The movie's bitmap hooks: the JPEGTables decoder and the release of the
// characters' images.
void SetBitmapHooks(MovieHooks &hooks);
// The display list's bitmapImage hook: the character decoded on first use.
BitmapImage *BitmapImageHook(void *context, Character &bitmap);

}  // namespace vp

#endif
