/*
 * jpegfix.h: JPEG data for the tests, encoded with libjpeg: whole images
 * (tables and image in one stream) and the split form of the movies'
 * shared tables (a tables-only stream and an abbreviated image).
 */
#ifndef VECPLAY_TESTS_JPEGFIX_H
#define VECPLAY_TESTS_JPEGFIX_H

#include <cstdint>
#include <vector>

namespace jpegfix {

// A colour image of width x height whose pixel (x, y) is red = 8x, green =
// 8y, blue = 128, both mod 256, at the given quality.
std::vector<uint8_t> Encode(int width, int height, int quality);

// How EncodeWith encodes: 1 component (grey 8x + 8y), 3 (the colour image)
// or 4 (CMYK: the colour image's three and 50); progressive scans; a
// restart marker every so many rows of blocks (0: none).
struct Options {
  int components = 3;
  bool progressive = false;
  int restartRows = 0;
};
std::vector<uint8_t> EncodeWith(int width, int height, int quality, const Options &options);

// The same image as a tables-only stream and an image stream without
// tables.
void EncodeSplit(int width, int height, int quality, std::vector<uint8_t> &tables,
                 std::vector<uint8_t> &image);

}  // namespace jpegfix

#endif
