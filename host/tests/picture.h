/*
 * picture.h: a PNG file read back as pixels, for the tests of the commands
 * that save what they showed.
 */
#ifndef HOST_TESTS_PICTURE_H
#define HOST_TESTS_PICTURE_H

#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// A PNG file's pixels as 0xRRGGBB, row by row (empty when it does not
// decode).
struct Picture {
  uint32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t at(uint32_t x, uint32_t y) const { return pixels[y * width + x]; }
};

inline Picture decodePng(const std::string &path) {
  Picture p;
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return p;
  p.width = image.width;
  p.height = image.height;
  for (size_t i = 0; i + 2 < bytes.size(); i += 3)
    p.pixels.push_back(uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 | bytes[i + 2]);
  return p;
}

// Whether the Debian interpreter has PIL, the outside reader the tests
// hold our PNG files to.
inline bool PilThere() { return std::system("/usr/bin/python3 -c 'import PIL.Image' >/dev/null 2>&1") == 0; }

#endif
