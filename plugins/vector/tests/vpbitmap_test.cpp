// Bitmap characters decoded on first use: lossless formats and colour
// tables, JPEGs of every kind against libjpeg's own pixels, alpha planes,
// and damaged data that leaves an image without bits or partly cleared.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "jpegfix.h"
#include "movie_fixture.h"
#include "render_fixture.h"
#include "vpbitmap.h"
#include "vptest.h"
#include "win16/memory.h"
#include "zrvwriter.h"

namespace vp {
namespace {

using zrv::ByteVector;

// A movie of the bitmap tags, loaded on a stage (so JPEGTables makes its
// decoder); Decode answers the character's image.
struct Loaded {
  // The tags are copied before ShowFrame and End are added, so the caller's stream stays open:
  // DefineBitsUsesTheMoviesTablesOnceTheyArrive loads one stream and goes on to use an extended
  // copy of it.
  explicit Loaded(const zrv::TagStream &tags) {
    zrv::Movie m;
    m.tags = tags;
    m.tags.ShowFrame().End();
    EXPECT_EQ(stage.Load(m.bytes()), 0);
    stage.GotoFrame(0);  // the definitions are read as the frame plays
  }
  // Answers null for an id the movie does not define. An image that could not be decoded is a
  // different result: it comes back non-null with bitsHandle 0, and the tests below tell the two
  // apart.
  BitmapImage *Decode(uint16_t id) {
    Character *c = FindCharacter(stage.movie(), id);
    return c == nullptr ? nullptr : DecodeBitmap(*c, stage.movie());
  }
  vprender::MovieStage stage;
};

// The image's bits as bytes, rowBytes x height (empty without bits).
ByteVector Bits(BitmapImage &image) {
  // The bits sit behind a handle, so the image is locked before image.bits is read and unlocked
  // once the copy is made. The copy includes whatever padding ends each row, so callers step by
  // rowBytes and not by width.
  if (image.bitsHandle == 0) return {};
  BitmapImageLock(image);
  ByteVector out(image.bits, image.bits + image.rowBytes * image.height);
  BitmapImageUnlock(image);
  return out;
}

// A movie whose bitmap is damaged, and whether its image keeps bits.
struct Damaged {
  const char *name;
  zrv::TagStream tags;
  // False still expects an image from Decode, one whose bitsHandle is 0.
  bool hasBits;
};

// Decodes the bitmap id of each case, holds its bits to the case, hands
// images with bits to check, and finds every global block given back.
template <typename Check>
void ExpectDamaged(const std::vector<Damaged> &cases, uint16_t id, Check check) {
  // Counted before a movie exists. The inner scope below destroys the Loaded, and with it the
  // stage and movie, before the second count, so a block kept by a failed decode shows up under
  // the name of its case.
  DWORD blocks = w16_GlobalBlockCount();
  for (const Damaged &c : cases) {
    {
      Loaded movie(c.tags);
      BitmapImage *image = movie.Decode(id);
      ASSERT_NE(image, nullptr) << c.name;
      EXPECT_EQ(image->bitsHandle != 0, c.hasBits) << c.name;
      // Both conditions are needed: check indexes into the bits, which would be empty if an image
      // expected to have them came back without. The EXPECT above has already reported that case.
      if (c.hasBits && image->bitsHandle != 0) check(c, *image);
    }
    EXPECT_EQ(w16_GlobalBlockCount(), blocks) << c.name;
  }
}

// ---- Lossless ----

struct LosslessCase {
  const char *name;
  zrv::Lossless image;
  bool withAlpha;
  // Width times the pixel size, rounded up to a multiple of four: 5 one-byte pixels take 8 bytes,
  // 3 two-byte pixels take 6 and are padded to 8, 2 four-byte pixels fill 8 exactly.
  uint32_t rowBytes;
  ByteVector bits;       // the first bytes stored
  ByteVector palette;    // the first entries, b, g, r, a
  uint16_t hasAlpha;
};

TEST(LosslessBitmaps, StoreTheirFormatsRowsAndColourTables) {
  // In the format 4 case the first pixel arrives as 7C 00, that is 0x7C00 with the high byte
  // first, and is stored low byte first as 00 7C. The three pixels end at byte 6 and the last two
  // zeros are padding. Colour table entries turn round too: 10, 20, 30 is kept as 30, 20, 10, with
  // 255 as the alpha when the tag carries none.
  const LosslessCase cases[] = {
      {"format 3, two colours, width 5: rows of 8 bytes",
       {3, 5, 2, {{10, 20, 30, 255}, {40, 50, 60, 255}}, {{0, 1, 0, 1, 1}, {1, 1, 0, 0, 0}}},
       false, 8, {0, 1, 0, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0}, {30, 20, 10, 255, 60, 50, 40, 255}, 0},
      {"format 3 with alpha entries",
       {3, 1, 1, {{10, 20, 30, 128}}, {{0}}}, true, 4, {0, 0, 0, 0}, {30, 20, 10, 128}, 1},
      {"format 4: big-endian 5-5-5 pixels swapped",
       {4, 3, 1, {}, {{0x7C, 0x00, 0x03, 0xE0, 0x00, 0x1F}}}, false, 8,
       {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0, 0}, {}, 0},
      {"format 5 with alpha: a, r, g, b become b, g, r, a",
       {5, 2, 1, {}, {{0x80, 0x40, 0x20, 0x10, 0xFF, 1, 2, 3}}}, true, 8,
       {0x10, 0x20, 0x40, 0x80, 3, 2, 1, 0xFF}, {}, 1},
  };
  for (const LosslessCase &c : cases) {
    zrv::TagStream tags;
    tags.DefineBitsLossless(5, c.image, c.withAlpha);
    Loaded movie(tags);
    BitmapImage *image = movie.Decode(5);
    ASSERT_NE(image, nullptr) << c.name;
    EXPECT_EQ(image->format, c.image.format) << c.name;
    EXPECT_EQ(image->width, c.image.width) << c.name;
    EXPECT_EQ(image->rowBytes, c.rowBytes) << c.name;
    EXPECT_EQ(image->paletteHasAlpha, c.hasAlpha) << c.name;
    ByteVector bits = Bits(*image);
    // Guards the range below, which would run past the end of a shorter buffer.
    ASSERT_GE(bits.size(), c.bits.size()) << c.name;
    EXPECT_EQ(ByteVector(bits.begin(), bits.begin() + static_cast<long>(c.bits.size())), c.bits) << c.name;
    if (!c.palette.empty()) {
      // The entries begin two bytes into image->palette, four bytes to each, so entry n is at 2 +
      // 4n.
      ByteVector entries(image->palette + 2, image->palette + 2 + c.palette.size());
      EXPECT_EQ(entries, c.palette) << c.name;
    }
    // A second use keeps the image decoded.
    EXPECT_EQ(movie.Decode(5), image) << c.name;
  }
}

// A lossless tag from its fields and the compressed bytes as given.
zrv::TagStream RawLossless(uint8_t format, uint16_t width, uint16_t height, int tableSize,
                           const ByteVector &compressed, bool withAlpha = false) {
  zrv::Bytes b;
  b.u16(5).u8(format).u16(width).u16(height);
  // The table size is written less one, which lets 256 entries fit in a byte as 255. A tableSize
  // of 0 leaves the byte out altogether, as the cases of formats 5 and 7 need.
  if (tableSize > 0) b.u8(static_cast<uint32_t>(tableSize - 1));
  b.raw(compressed);
  zrv::TagStream tags;
  tags.Tag(withAlpha ? kTagDefineBitsLossless2 : kTagDefineBitsLossless, b);
  return tags;
}

ByteVector Cut(ByteVector v, size_t n) {
  // Shortens only when n is below the present size; a larger n would append zeros instead, so
  // callers keep n inside the data.
  v.resize(n);
  return v;
}

TEST(LosslessBitmaps, DamagedOrHugeDataLeavesNoBitsOrTheRestCleared) {
  // Bytes that do not compress, so that a cut stream is short of them.
  auto noise = [](size_t n) {
    ByteVector v(n);
    // A fixed seed gives the same bytes on each run. The multiplication wraps in unsigned
    // arithmetic, and the shift by 16 takes the upper bits because the low bits of such a
    // generator repeat after short periods.
    uint32_t x = 12345;
    for (uint8_t &b : v) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 16);
    return v;
  };
  ByteVector table = noise(256 * 3);
  // Exactly the 16384 bytes a 64 x 64 image needs at four bytes a pixel, so that only the cut to
  // 400 compressed bytes leaves the last case short.
  ByteVector pixels = noise(64 * 64 * 4);
  // 65535 x 65535 x 4 is 17179344900, which becomes 4294443012 when kept in 32 bits, while 30000 x
  // 30000 x 4 is 3600000000 and still fits unsigned. The two sizes therefore test different
  // limits. The last case is the one that keeps its bits, so the check below runs for it alone.
  std::vector<Damaged> cases = {
      {"a colour table cut short", RawLossless(3, 4, 4, 256, Cut(zrv::Deflate(table), 20)), false},
      {"a colour table of nothing", RawLossless(3, 4, 4, 2, {}), false},
      {"30000 x 30000 at 32 bits", RawLossless(5, 30000, 30000, 0, zrv::Deflate(pixels)), false},
      {"65535 x 65535 at 32 bits (the size wraps in 32 bits)",
       RawLossless(5, 65535, 65535, 0, zrv::Deflate(pixels)), false},
      {"30000 x 30000 colour-mapped", RawLossless(3, 30000, 30000, 256, zrv::Deflate(table)), false},
      {"an unknown format", RawLossless(7, 4, 4, 0, zrv::Deflate(pixels)), false},
      {"pixels cut short", RawLossless(5, 64, 64, 0, Cut(zrv::Deflate(pixels), 400)), true},
  };
  ExpectDamaged(cases, 5, [&](const Damaged &c, BitmapImage &image) {
    ByteVector bits = Bits(image);
    // The first pixel's four bytes are stored in reverse, so stored byte 0 is source byte 3, the
    // blue one.
    EXPECT_EQ(bits[0], pixels[3]) << c.name;  // swapped from a, r, g, b
    EXPECT_EQ(bits.back(), 0) << c.name;      // never arrived: cleared
  });
}

TEST(LosslessBitmaps, ByteSwapTakesWholeGroupsOfFour) {
  // The unit is four bytes whatever the pixel size. Six bytes of 5-5-5 pixels make one group, and
  // the third pixel, 5 and 6, stays as it was although it is whole; seven bytes at 32 bits leave
  // three untouched. One-byte pixels have nothing to swap.
  struct Case {
    uint16_t format;
    ByteVector in, out;
  } cases[] = {
      {kBitmap555, {1, 2, 3, 4, 5, 6}, {2, 1, 4, 3, 5, 6}},
      {kBitmap32, {1, 2, 3, 4, 5, 6, 7}, {4, 3, 2, 1, 5, 6, 7}},
      {kBitmap8, {1, 2, 3, 4}, {1, 2, 3, 4}},
  };
  for (Case &c : cases) {
    ByteSwapPixels(c.in.data(), static_cast<uint32_t>(c.in.size()), c.format);
    EXPECT_EQ(c.in, c.out) << c.format;
  }
}

// ---- JPEG ----

// libjpeg's own RGB pixels of a whole stream, row after row.
ByteVector LibjpegPixels(const ByteVector &jpeg, int &width, int &height) {
  jpeg_decompress_struct d;
  jpeg_error_mgr errors;
  // The standard error manager ends the process on a fatal error, so this helper must be given
  // streams libjpeg can decode; the damaged-stream test passes it the undamaged original.
  d.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&d);
  // libjpeg reads straight from this memory without copying it, so jpeg has to stay in place until
  // the decoder is finished.
  jpeg_mem_src(&d, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&d, TRUE);
  // Set after jpeg_read_header, which fills in default output settings, and before
  // jpeg_start_decompress, which acts on them. Asking for RGB also makes a greyscale stream give
  // three equal bytes per pixel, so callers need no separate case.
  d.out_color_space = JCS_RGB;
  jpeg_start_decompress(&d);
  width = static_cast<int>(d.output_width);
  height = static_cast<int>(d.output_height);
  ByteVector out(static_cast<size_t>(width * height * 3));
  // Each call advances output_scanline, which also places the next row in out. All rows must be
  // read before jpeg_finish_decompress, which treats an early end as an error.
  while (d.output_scanline < d.output_height) {
    JSAMPROW row = out.data() + d.output_scanline * static_cast<size_t>(width) * 3;
    jpeg_read_scanlines(&d, &row, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  return out;
}

// The image against libjpeg's pixels: 5-5-5 from the top five bits, or
// b, g, r lowered to the alpha plane's value.
void ExpectPixelsOf(BitmapImage &image, const ByteVector &jpeg, const ByteVector *alpha,
                    const std::string &name) {
  int width = 0, height = 0;
  ByteVector rgb = LibjpegPixels(jpeg, width, height);
  // The size is asserted before the loops, which take their bounds from libjpeg's picture and
  // index the image's own bits with them.
  ASSERT_EQ(image.width, width) << name;
  ASSERT_EQ(image.height, height) << name;
  ByteVector bits = Bits(image);
  ASSERT_FALSE(bits.empty()) << name;
  // Mismatches are counted and reported once for the image; an expectation per pixel would bury
  // the case name under up to width x height messages.
  int wrong = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint8_t *c = &rgb[static_cast<size_t>((y * width + x) * 3)];
      const uint8_t *p = &bits[y * image.rowBytes + static_cast<uint32_t>(x) * (alpha ? 4 : 2)];
      if (alpha != nullptr) {
        uint8_t a = (*alpha)[static_cast<size_t>(y * width + x)];
        // Each colour is capped at the alpha and not multiplied by it: r, g, b of 200, 100, 50
        // under an alpha of 120 must be stored as 50, 100, 120, 120.
        uint8_t want[4] = {std::min(c[2], a), std::min(c[1], a), std::min(c[0], a), a};
        wrong += std::memcmp(p, want, 4) != 0;
      } else {
        // Red goes to bits 10 to 14, green to 5 to 9, blue to 0 to 4. For 200, 100, 50 that is
        // 0x6400 | 0x180 | 6 = 0x6586, stored low byte first as 86 65.
        int want = (c[0] & 0xF8) << 7 | (c[1] & 0xF8) << 2 | c[2] >> 3;
        wrong += (p[0] | p[1] << 8) != want;
      }
    }
  }
  EXPECT_EQ(wrong, 0) << name;
}

TEST(JpegBitmaps, DecodeToLibjpegsPixels) {
  struct Case {
    const char *name;
    jpegfix::Options options;
  } kinds[] = {
      {"baseline", {}},
      {"progressive", {.progressive = true}},
      {"greyscale", {.components = 1}},
      {"restart markers", {.restartRows = 1}},
  };
  for (const Case &k : kinds) {
    // Neither 37 nor 29 is a multiple of 8, so the last blocks across and down are only partly
    // inside the picture and the decoder has to crop them.
    ByteVector jpeg = jpegfix::EncodeWith(37, 29, 80, k.options);
    ByteVector alpha(37 * 29);
    // Cast to a byte, i * 7 runs through all 256 values before it repeats, so the 1073 pixels meet
    // each alpha, 0 and 255 included.
    for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = static_cast<uint8_t>(i * 7);
    zrv::TagStream tags;
    // One stream serves both characters: without an alpha plane it decodes to 5-5-5, with one to
    // 32 bits.
    tags.DefineBitsJPEG2(1, jpeg).DefineBitsJPEG3(2, jpeg, alpha);
    Loaded movie(tags);
    BitmapImage *two = movie.Decode(1);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->format, kBitmap555) << k.name;
    ExpectPixelsOf(*two, jpeg, nullptr, std::string(k.name) + " JPEG2");
    BitmapImage *three = movie.Decode(2);
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->format, kBitmap32) << k.name;
    EXPECT_EQ(three->paletteHasAlpha, 1) << k.name;
    ExpectPixelsOf(*three, jpeg, &alpha, std::string(k.name) + " JPEG3");
  }
}

TEST(JpegBitmaps, DefineBitsUsesTheMoviesTablesOnceTheyArrive) {
  ByteVector tablesOnly, abbreviated;
  jpegfix::EncodeSplit(40, 24, 75, tablesOnly, abbreviated);
  // Same size and quality as the split pair, so its pixels are what the abbreviated image must
  // give once joined with the tables.
  ByteVector whole = jpegfix::Encode(40, 24, 75);
  zrv::TagStream before;
  before.DefineBits(1, abbreviated);
  // A copy, so in the longer movie character 1 still comes before the tables and character 2 after
  // them. Both must decode, because the tables are looked for at the first use of the image and
  // not where its tag stands.
  zrv::TagStream after = before;
  after.JPEGTables(tablesOnly).DefineBits(2, abbreviated);
  {
    Loaded movie(before);
    BitmapImage *image = movie.Decode(1);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->bitsHandle, 0u);  // no tables: the fill draws red
  }
  Loaded movie(after);
  for (uint16_t id : {1, 2}) {
    BitmapImage *image = movie.Decode(id);
    ASSERT_NE(image, nullptr);
    ExpectPixelsOf(*image, whole, nullptr, "DefineBits " + std::to_string(id));
  }
}

TEST(JpegBitmaps, DamagedStreamsFinishAndBrokenOnesHaveNoBits) {
  ByteVector good = jpegfix::Encode(64, 64, 90);
  ByteVector corrupt = good;
  // Overwrites bytes 20 to 199 and leaves the opening bytes intact, so the stream still starts
  // like a JPEG and fails further in.
  for (size_t i = 20; i < 200; ++i) corrupt[i] = static_cast<uint8_t>(i * 31);
  ByteVector alphaZero(16 * 16, 0);
  std::vector<Damaged> cases = {
      {"cut in the middle of its scan", {}, true},
      {"cut in its header", {}, false},
      {"header overwritten", {}, false},
      {"CMYK, which libjpeg cannot give as RGB", {}, false},
      {"not a JPEG at all", {}, false},
      {"30000 x 30000 claimed", {}, false},
  };
  // The tags are filled in by index, so these lines must keep the order of the names above.
  cases[0].tags.DefineBitsJPEG2(1, Cut(good, good.size() / 2));
  cases[1].tags.DefineBitsJPEG2(1, Cut(good, 100));
  cases[2].tags.DefineBitsJPEG2(1, corrupt);
  cases[3].tags.DefineBitsJPEG2(1, jpegfix::EncodeWith(8, 8, 80, {.components = 4}));
  cases[4].tags.DefineBitsJPEG2(1, ByteVector(300, 0x5A));
  ByteVector huge = jpegfix::Encode(8, 8, 80);
  // The bound keeps huge[i + 8], the last byte written, inside the stream.
  for (size_t i = 0; i + 8 < huge.size(); ++i) {
    if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {  // the frame header: height, then width
      // The size follows the marker's two bytes, a two-byte length and one byte of precision, high
      // byte first: 30000 is 117 * 256 + 48.
      huge[i + 5] = 30000 >> 8, huge[i + 6] = 30000 & 0xFF;
      huge[i + 7] = 30000 >> 8, huge[i + 8] = 30000 & 0xFF;
      break;
    }
  }
  cases[5].tags.DefineBitsJPEG2(1, huge);
  // What arrived of a cut stream is decoded: its first pixel is libjpeg's.
  ExpectDamaged(cases, 1, [&](const Damaged &c, BitmapImage &image) {
    // The first case alone keeps its bits, and it was cut from good, so good is the right
    // reference here.
    int width = 0, height = 0;
    ByteVector rgb = LibjpegPixels(good, width, height);
    ByteVector bits = Bits(image);
    EXPECT_EQ(bits[0] | bits[1] << 8, (rgb[0] & 0xF8) << 7 | (rgb[1] & 0xF8) << 2 | rgb[2] >> 3) << c.name;
  });
  // An alpha of 0 turns its pixel to all zero bytes.
  zrv::TagStream tags;
  tags.DefineBitsJPEG3(1, jpegfix::Encode(16, 16, 80), alphaZero);
  Loaded movie(tags);
  ByteVector bits = Bits(*movie.Decode(1));
  // Comparing whole vectors checks the length as well: an image without bits would give an empty
  // vector and not 1024 zeros.
  EXPECT_EQ(bits, ByteVector(16 * 16 * 4, 0));
}

// ---- Against cjpeg and djpeg ----

ByteVector ReadFile(const std::string &path) {
  // A file that cannot be opened gives an empty vector. PnmPixels then answers no pixels and
  // leaves the size alone, so the assertion on the width in the test catches it.
  std::ifstream in(path, std::ios::binary);
  return ByteVector(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A binary PNM's pixels as RGB (grey repeated), with its size.
ByteVector PnmPixels(const ByteVector &pnm, int &width, int &height) {
  // Copied into a string because sscanf needs a terminated text, which the raw pixels do not
  // promise.
  std::string head(pnm.begin(), pnm.begin() + static_cast<long>(std::min<size_t>(pnm.size(), 64)));
  char kind = 0;
  int maxval = 0, used = 0;
  // The %n is not counted in the result, hence 4 for the four fields. For "P6", "45 33" and "255"
  // on three lines used is 12, and the single white space after the maximum puts the first pixel
  // at 13.
  if (std::sscanf(head.c_str(), "P%c %d %d %d%n", &kind, &width, &height, &maxval, &used) != 4) return {};
  const uint8_t *p = pnm.data() + used + 1;
  ByteVector rgb;
  for (int i = 0; i < width * height; ++i) {
    for (int k = 0; k < 3; ++k) rgb.push_back(kind == '5' ? p[i] : p[i * 3 + k]);
  }
  return rgb;
}

// The stream's quantisation and Huffman tables as a tables-only stream,
// and the rest as an abbreviated image.
void SplitTables(const ByteVector &jpeg, ByteVector &tables, ByteVector &image) {
  tables = {0xFF, 0xD8};
  image = {0xFF, 0xD8};
  // Starts behind the stream's own opening marker, which both outputs already have.
  size_t at = 2;
  // Stops at the first scan, since the data after it is no longer a plain chain of segments. The
  // test of at + 4 keeps the two length bytes read below inside the stream.
  while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF && jpeg[at + 1] != 0xDA) {
    // The stored length counts its own two bytes but not the marker's: a field of 67 means 69
    // bytes to copy.
    size_t length = 2 + (jpeg[at + 2] << 8 | jpeg[at + 3]);
    bool table = jpeg[at + 1] == 0xDB || jpeg[at + 1] == 0xC4;
    ByteVector &to = table ? tables : image;
    to.insert(to.end(), jpeg.begin() + static_cast<long>(at), jpeg.begin() + static_cast<long>(at + length));
    at += length;
  }
  // Everything from the first scan on is copied unexamined, closing marker included, so tables
  // that stand between the scans of a progressive stream stay with the image. Only the tables
  // stream needs an end marker added.
  image.insert(image.end(), jpeg.begin() + static_cast<long>(at), jpeg.end());
  tables.push_back(0xFF);
  tables.push_back(0xD9);
}

TEST(JpegBitmaps, CjpegFilesDecodeToDjpegsPixels) {
  const int width = 45, height = 33;
  std::string ppm = vptest::TempPath("in.ppm");
  {
    // The scope closes the stream, which writes out its buffer before cjpeg opens the file.
    std::ofstream out(ppm, std::ios::binary);
    out << "P6\n" << width << ' ' << height << "\n255\n";
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        out << static_cast<char>(x * 5) << static_cast<char>(y * 7) << static_cast<char>((x * y) & 255);
  }
  struct Case {
    const char *name;
    const char *options;
  } cases[] = {
      {"baseline", "-quality 85"},
      {"progressive", "-quality 85 -progressive"},
      {"greyscale", "-quality 85 -grayscale"},
      {"restart markers", "-quality 85 -restart 1"},
  };
  for (const Case &c : cases) {
    std::string jpg = vptest::TempPath("out.jpg"), ref = vptest::TempPath("ref.pnm");
    ASSERT_TRUE(vptest::Run(std::string("cjpeg ") + c.options + " " + ppm, jpg)) << c.name;
    ASSERT_TRUE(vptest::Run("djpeg -pnm " + jpg, ref)) << c.name;
    ByteVector jpeg = ReadFile(jpg);
    int w = 0, h = 0;
    ByteVector rgb = PnmPixels(ReadFile(ref), w, h);
    ASSERT_EQ(w, width) << c.name;
    ByteVector tables, abbreviated;
    SplitTables(jpeg, tables, abbreviated);
    zrv::TagStream tags;
    // Character 1 carries its own tables, character 2 depends on JPEGTables, and character 3 is
    // the same file with its last third missing. The first two must give identical pixels.
    tags.DefineBitsJPEG2(1, jpeg).JPEGTables(tables).DefineBits(2, abbreviated);
    tags.DefineBitsJPEG2(3, Cut(jpeg, jpeg.size() * 2 / 3));
    Loaded movie(tags);
    for (uint16_t id : {1, 2}) {
      BitmapImage *image = movie.Decode(id);
      ASSERT_NE(image, nullptr);
      ByteVector bits = Bits(*image);
      ASSERT_EQ(image->width, width) << c.name << " " << id;
      ASSERT_FALSE(bits.empty()) << c.name << " " << id;
      int wrong = 0;
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          const uint8_t *p = &bits[y * image->rowBytes + static_cast<uint32_t>(x) * 2];
          const uint8_t *q = &rgb[static_cast<size_t>((y * width + x) * 3)];
          wrong += (p[0] | p[1] << 8) != ((q[0] & 0xF8) << 7 | (q[1] & 0xF8) << 2 | q[2] >> 3);
        }
      }
      EXPECT_EQ(wrong, 0) << c.name << " " << id;
    }
    // Cut short: the decoding finishes, what arrived decoded.
    BitmapImage *cut = movie.Decode(3);
    ASSERT_NE(cut, nullptr);
    EXPECT_NE(cut->bitsHandle, 0u) << c.name;
  }
}

// ---- On the stage ----

TEST(BitmapFills, DrawTheDecodedImageAndRedWithoutOne) {
  // Four rows of four pixels, four bytes each, all zero at first; the loop sets alpha and green
  // and so makes them opaque green.
  zrv::Lossless green{5, 4, 4, {}, std::vector<ByteVector>(4, ByteVector(16, 0))};
  for (ByteVector &row : green.rows)
    for (size_t x = 0; x < row.size(); x += 4) row[x] = 0xFF, row[x + 2] = 0xFF;  // a, r, g, b
  // Bitmap pixels are scaled to 20 twips, one screen pixel, so the 4 x 4 image just covers the 80
  // twip box.
  const FixedMatrix scale20{20 * kFixedOne, 0, 0, 20 * kFixedOne, 0, 0};
  zrv::Movie m;
  // Left, right, top, bottom in twips: 48 by 32 pixels, the size given to Show below.
  m.frame = {0, 960, 0, 640};
  m.tags.SetBackgroundColor({255, 255, 255, 255})
      .DefineBitsLossless(3, green)
      .DefineBits(4, jpegfix::Encode(4, 4, 80))  // no tables
      .DefineShape(1, zrv::BoxShape({0, 80, 0, 80}, zrv::Fill::Bitmap(3, scale20)))
      .DefineShape(2, zrv::BoxShape({0, 80, 0, 80}, zrv::Fill::Bitmap(4, scale20)))
      .PlaceObject2({.depth = 1, .characterId = 1})
      .PlaceObject2({.depth = 2, .characterId = 2, .matrix = FixedMatrix{kFixedOne, 0, 0, kFixedOne, 400, 0}})
      .ShowFrame()
      .End();
  DWORD blocks = w16_GlobalBlockCount();
  {
    vprender::MovieStage stage;
    ASSERT_EQ(stage.Load(m.bytes()), 0);
    ASSERT_TRUE(stage.Show(32, 48, 32, false));
    stage.GotoFrame(0);
    stage.Render();
    // Both probes lie two pixels inside their box; the second box is moved by 400 twips, 20
    // pixels, hence x = 22. Colours read b, g, r, a, so the second value is the red that stands in
    // for an image without bits.
    EXPECT_EQ(vprender::SurfacePixel(stage.surface(), 2, 2), (WideColor{0, 255, 0, 255}));
    EXPECT_EQ(vprender::SurfacePixel(stage.surface(), 22, 2), (WideColor{0, 0, 255, 255}));
  }
  EXPECT_EQ(w16_GlobalBlockCount(), blocks);
}

}  // namespace
}  // namespace vp
