// jpegfix_fixture.cpp: JPEG streams for the tests, by libjpeg.
#include "jpegfix.h"

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace jpegfix {

namespace {

// A compression of the test image into memory; each destination it opens
// is handed back as a vector.
struct Compression {
  // The order matters to libjpeg. The error manager must be in place before the create call, and
  // the colour space before jpeg_set_defaults, which chooses its settings by it. Quality and
  // progression change those defaults, so they follow. The standard error manager ends the process
  // on a fatal error, so no call here returns a failure.
  Compression(int width, int height, int quality, const Options &options = {}) {
    c.err = jpeg_std_error(&errors);
    jpeg_create_compress(&c);
    c.image_width = static_cast<JDIMENSION>(width);
    c.image_height = static_cast<JDIMENSION>(height);
    c.input_components = options.components;
    c.in_color_space = options.components == 1 ? JCS_GRAYSCALE
                       : options.components == 4 ? JCS_CMYK
                                                  : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    if (options.progressive) jpeg_simple_progression(&c);
    c.restart_in_rows = options.restartRows;
  }
  ~Compression() { jpeg_destroy_compress(&c); }

  // A null block makes libjpeg allocate its own. It keeps the addresses of block and size and
  // fills them in when the stream ends, so the object must not move between open and take.
  void open() {
    block = nullptr;
    size = 0;
    jpeg_mem_dest(&c, &block, &size);
  }

  // libjpeg's memory destination hands out a malloc'd block.
  std::vector<uint8_t> take() {
    // Valid only once jpeg_finish_compress or jpeg_write_tables has ended the stream.
    std::vector<uint8_t> out(block, block + size);
    std::free(block);
    block = nullptr;
    return out;
  }

  void writeImage(bool withTables) {
    jpeg_start_compress(&c, withTables ? TRUE : FALSE);
    int width = static_cast<int>(c.image_width);
    int n = c.input_components;
    std::vector<JSAMPLE> row(static_cast<size_t>(width) * n);
    while (c.next_scanline < c.image_height) {
      int y = static_cast<int>(c.next_scanline);
      for (int x = 0; x < width; ++x) {
        JSAMPLE *p = &row[static_cast<size_t>(n * x)];
        // The cast keeps the low byte: x = 40 gives 320, stored as 64. Grey has no second
        // component to show y, so y is added here.
        p[0] = static_cast<JSAMPLE>(8 * x + (n == 1 ? 8 * y : 0));
        if (n == 1) continue;
        p[1] = static_cast<JSAMPLE>(8 * y);
        p[2] = 128;
        if (n == 4) p[3] = 50;
      }
      JSAMPROW rows[1] = {row.data()};
      jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
  }

  jpeg_compress_struct c;
  jpeg_error_mgr errors;
  unsigned char *block = nullptr;
  unsigned long size = 0;
};

}  // namespace

std::vector<uint8_t> Encode(int width, int height, int quality) {
  Compression z(width, height, quality);
  z.open();
  z.writeImage(true);
  return z.take();
}

std::vector<uint8_t> EncodeWith(int width, int height, int quality, const Options &options) {
  Compression z(width, height, quality, options);
  z.open();
  z.writeImage(true);
  return z.take();
}

void EncodeSplit(int width, int height, int quality, std::vector<uint8_t> &tables,
                 std::vector<uint8_t> &image) {
  Compression z(width, height, quality);
  z.open();
  // This marks the tables as sent inside z.c, so the image must come from the same Compression for
  // FALSE to leave them out.
  jpeg_write_tables(&z.c);
  tables = z.take();
  z.open();
  z.writeImage(false);  // the tables went out already
  image = z.take();
}

}  // namespace jpegfix
