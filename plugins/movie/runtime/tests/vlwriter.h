// vlwriter.h: the tests' movie writer: uncompressed frames in the
// runtime's atom layout, with the file offset of every frame.
#ifndef VLWRITER_H
#define VLWRITER_H

#include <cstdint>
#include <string>
#include <vector>

struct VlMovieSpec {
  uint16_t width = 16, height = 8;
  uint32_t frames = 4;
  uint32_t movieScale = 600, mediaScale = 600;
  uint32_t frameDuration = 150;  // in media time
  bool samplesFirst = true;      // frames before "moov", else after
  std::string ctyp;              // "udta"/"ctyp" item, none when empty
};

struct VlWrittenMovie {
  std::vector<uint8_t> bytes;
  std::vector<uint32_t> offsets;  // of each frame
  uint32_t frameBytes = 0;
};

// The colour of pixel (x, y) of frame `frame`, 0xRRGGBB.
uint32_t vlw_Pixel(uint32_t frame, uint32_t x, uint32_t y);
VlWrittenMovie vlw_Write(const VlMovieSpec &spec);

#endif
