// jpegfix_fixture.cpp: JPEG streams for the tests, by libjpeg.
#include "jpegfix.h"

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace jpegfix {

namespace {

// libjpeg's memory destination hands out a malloc'd block.
std::vector<uint8_t> takeBlock(unsigned char *block, unsigned long size) {
  std::vector<uint8_t> out(block, block + size);
  std::free(block);
  return out;
}

void writeImage(jpeg_compress_struct &c, int width, int height) {
  std::vector<JSAMPLE> row(static_cast<size_t>(width) * 3);
  while (static_cast<int>(c.next_scanline) < height) {
    int y = static_cast<int>(c.next_scanline);
    for (int x = 0; x < width; ++x) {
      row[3 * x] = static_cast<JSAMPLE>(8 * x);
      row[3 * x + 1] = static_cast<JSAMPLE>(8 * y);
      row[3 * x + 2] = 128;
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&c, rows, 1);
  }
}

void setUp(jpeg_compress_struct &c, jpeg_error_mgr &errors, int width, int height, int quality) {
  c.err = jpeg_std_error(&errors);
  jpeg_create_compress(&c);
  c.image_width = static_cast<JDIMENSION>(width);
  c.image_height = static_cast<JDIMENSION>(height);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
}

}  // namespace

std::vector<uint8_t> Encode(int width, int height, int quality) {
  jpeg_compress_struct c;
  jpeg_error_mgr errors;
  setUp(c, errors, width, height, quality);
  unsigned char *block = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &block, &size);
  jpeg_start_compress(&c, TRUE);
  writeImage(c, width, height);
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  return takeBlock(block, size);
}

void EncodeSplit(int width, int height, int quality, std::vector<uint8_t> &tables,
                 std::vector<uint8_t> &image) {
  jpeg_compress_struct c;
  jpeg_error_mgr errors;
  setUp(c, errors, width, height, quality);
  unsigned char *block = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &block, &size);
  jpeg_write_tables(&c);
  tables = takeBlock(block, size);
  block = nullptr;
  size = 0;
  jpeg_mem_dest(&c, &block, &size);
  jpeg_start_compress(&c, FALSE);  // the tables went out already
  writeImage(c, width, height);
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  image = takeBlock(block, size);
}

}  // namespace jpegfix
