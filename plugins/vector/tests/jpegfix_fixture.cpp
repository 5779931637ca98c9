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
  Compression(int width, int height, int quality) {
    c.err = jpeg_std_error(&errors);
    jpeg_create_compress(&c);
    c.image_width = static_cast<JDIMENSION>(width);
    c.image_height = static_cast<JDIMENSION>(height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
  }
  ~Compression() { jpeg_destroy_compress(&c); }

  void open() {
    block = nullptr;
    size = 0;
    jpeg_mem_dest(&c, &block, &size);
  }

  // libjpeg's memory destination hands out a malloc'd block.
  std::vector<uint8_t> take() {
    std::vector<uint8_t> out(block, block + size);
    std::free(block);
    block = nullptr;
    return out;
  }

  void writeImage(bool withTables) {
    jpeg_start_compress(&c, withTables ? TRUE : FALSE);
    int width = static_cast<int>(c.image_width);
    std::vector<JSAMPLE> row(static_cast<size_t>(width) * 3);
    while (c.next_scanline < c.image_height) {
      int y = static_cast<int>(c.next_scanline);
      for (int x = 0; x < width; ++x) {
        row[3 * x] = static_cast<JSAMPLE>(8 * x);
        row[3 * x + 1] = static_cast<JSAMPLE>(8 * y);
        row[3 * x + 2] = 128;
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

void EncodeSplit(int width, int height, int quality, std::vector<uint8_t> &tables,
                 std::vector<uint8_t> &image) {
  Compression z(width, height, quality);
  z.open();
  jpeg_write_tables(&z.c);
  tables = z.take();
  z.open();
  z.writeImage(false);  // the tables went out already
  image = z.take();
}

}  // namespace jpegfix
