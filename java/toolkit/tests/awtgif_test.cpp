// The GIF decoder as Java code drives it (basis.awt.image.GifImageDecoder
// over a byte stream, its rows recorded by tk.GifRecorder), held against
// files PIL wrote and read back (tests/gifref.py), and its LZW native
// called straight with crafted data and arguments.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "awtimage_fixture.h"
#include "beanui16/awtfont.h"
#include "beanvm16/jcgif.h"
#include "beanvm16/jvcallin.h"
#include "beanvm16/jvexcept.h"
#include "beanvm16/jvobject.h"

using namespace tk;

namespace {

const std::string kReference = std::string(CV_SOURCE_DIR) + "/java/toolkit/tests/gifref.py";

// indices holds one byte per pixel, row after row without padding, so its length is width times
// height and row y starts at y * width.
struct Reference {
  std::string gif;      // the file PIL wrote
  std::string indices;  // its pixels as PIL reads them back
};

// PIL's file and pixels of an image (the Debian interpreter, which has PIL).
Reference reference(int width, int height, int colours, const char *pattern, bool interlace) {
  // mkstemp fills the X's in place, so this must be a writable array and not a literal. It also
  // creates the file, which reserves the name; the descriptor is closed because the script opens
  // the path itself.
  char path[] = "/tmp/cvgifXXXXXX";
  const int fd = mkstemp(path);
  EXPECT_GE(fd, 0);
  close(fd);
  const std::string command = "/usr/bin/python3 '" + kReference + "' " + std::to_string(width) +
                              " " + std::to_string(height) + " " + std::to_string(colours) + " " +
                              pattern + " " + (interlace ? "1" : "0") + " " + path;
  // The answer comes over two ways: the pixel indices on the script's standard output, the GIF in
  // the file at path. The read loops until end of output because an image can exceed the buffer:
  // 40000 x 2 gives 80000 bytes against 65536.
  Reference r;
  if (FILE *p = popen(command.c_str(), "r")) {
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) r.indices.append(buffer, n);
    pclose(p);
  }
  // Read only after pclose, which waits for the script to end, so the file is complete by then.
  r.gif = ContentsOf(path);
  unlink(path);
  // A script that could not run shows up here as a short pixel string, with the command to repeat
  // by hand. It is an EXPECT because gtest's ASSERT macros need a void function; the caller goes
  // on with whatever was read.
  EXPECT_EQ(r.indices.size(), static_cast<size_t>(width) * height) << command;
  return r;
}

HArray *javaBytes(const std::string &bytes) {
  return ByteArray(std::vector<uint8>(bytes.begin(), bytes.end()));
}

// A null array gives an empty string, so a missing answer fails a comparison and does not crash
// the test.
std::string bytesOf(HArray *array) {
  std::string out;
  for (int32 i = 0; array != nullptr && i < ArrayLength(array); ++i)
    out.push_back(static_cast<char>(*static_cast<uint8 *>(ArrayElementAddress(array, i))));
  return out;
}

// For methods without arguments. An object result arrives in the same int32 as a number, and the
// caller casts it back to a handle.
int32 call(HObject *object, const char *method, const char *signature) {
  return execute_java_dynamic_method(Env(), object, method, signature);
}

// status is 3 (Java's STATICIMAGEDONE) after a full decode and -1 when the consumer never heard of
// an end. A failed start also gives -1, but then thrown reads "no recorder".
struct Decoded {
  std::string pixels, calls, thrown;
  int32 status;
};

// budget is the number of row deliveries after which the recorder stops the decoder; with 0 the
// whole image comes through. A budget of 3 on a 10-row image records three calls.
Decoded decode(const std::string &gif, int32 budget = 0) {
  HObject *recorder =
      CallStatic("tk/GifRecorder", "decode", "([BI)Ltk/GifRecorder;", javaBytes(gif), budget);
  if (recorder == nullptr) return {"", "", "no recorder", -1};
  return {
      bytesOf(reinterpret_cast<HArray *>(call(recorder, "getPixels", "()[B"))),
      StringText(reinterpret_cast<HObject *>(call(recorder, "getCalls", "()Ljava/lang/String;"))),
      StringText(reinterpret_cast<HObject *>(call(recorder, "getThrown", "()Ljava/lang/String;"))),
      call(recorder, "getStatus", "()I")};
}

// LZW codes of given widths packed least significant bit first, in
// sub-blocks of at most 255 bytes, the terminator after them.
std::string subBlocks(const std::vector<std::pair<int, int>> &codes,
                      const std::string &after = std::string(1, '\0')) {
  std::string data;
  uint32 accumulator = 0;
  int bits = 0;
  // For example (4,3), (1,3), (5,3) build 4 | 1<<3 | 5<<6 = 0x14C in 9 bits: byte 0x4C goes out
  // and one bit stays behind. At most 7 bits wait before a code is added, so a 12-bit code fits
  // the accumulator easily.
  for (auto [code, width] : codes) {
    accumulator |= static_cast<uint32>(code) << bits;
    for (bits += width; bits >= 8; bits -= 8, accumulator >>= 8)
      data.push_back(static_cast<char>(accumulator & 0xFF));
  }
  // The last partial byte is filled up with zero bits. The example above ends as 02 4C 01 and then
  // the terminator 00, four bytes in all.
  if (bits > 0) data.push_back(static_cast<char>(accumulator & 0xFF));
  std::string blocks;
  for (size_t at = 0; at < data.size(); at += 255) {
    const std::string piece = data.substr(at, 255);
    blocks.push_back(static_cast<char>(piece.size()));
    blocks += piece;
  }
  return blocks + after;
}

// A decoder over `stream`, recording into an image of that size, and its
// native's answer for the image.
struct Direct {
  // Stands in for produceImage: it sets the state parseImage expects without a GIF header being
  // parsed, so the stream begins directly at the first sub-block. The recorder gets its dimensions
  // first, since no header will announce them.
  Direct(const std::string &stream, int32 width, int32 height) {
    input = New("java/io/ByteArrayInputStream", "([B)", javaBytes(stream));
    recorder = New("tk/GifRecorder", "()");
    CallVoid(recorder, "setDimensions", "(II)V", width, height);
    decoder = New("basis/awt/image/GifImageDecoder",
                  "(Ljava/io/InputStream;Ljava/awt/image/ImageConsumer;)", input, recorder);
    // The screen size produceImage would have read, which sendPixels clips to.
    static_cast<int32 *>(decoder->body)[5] = width;
    static_cast<int32 *>(decoder->body)[6] = height;
  }
  Classbasis_awt_image_GifImageDecoder *fields() const {
    return static_cast<Classbasis_awt_image_GifImageDecoder *>(decoder->body);
  }
  // The defaults are buffers the native accepts: 257 bytes for the block, and for the row one byte
  // per column, which rowBytes = -1 selects. The image is placed at (0, 0).
  int32 parse(int32 width, int32 height, bool interlace, int32 codeSize, HObject *model,
              int32 blockBytes = 257, int32 rowBytes = -1) const {
    return basis_awt_image_GifImageDecoder_parseImage(
        decoder, 0, 0, width, height, interlace ? 1 : 0, codeSize,
        ByteArray(std::vector<uint8>(static_cast<size_t>(blockBytes))),
        ByteArray(std::vector<uint8>(static_cast<size_t>(rowBytes < 0 ? width : rowBytes))), model);
  }
  std::string pixels() const {
    return bytesOf(reinterpret_cast<HArray *>(call(recorder, "getPixels", "()[B")));
  }
  // The count of unread bytes in the stream, which shows how far the native read.
  int32 left() const { return call(input, "available", "()I"); }

  HObject *input, *recorder, *decoder;
};

// Four entries match a minimum code size of 2: codes 0 to 3 are pixels, 4 clears the table, 5 ends
// the image and 6 is the first free entry. Codes start at 3 bits.
HObject *fourColours() { return IndexModel({0x000000, 0xFF0000, 0x00FF00, 0x0000FF}); }

// Built byte by byte because pixel value 0 would end a string literal early.
std::string pixelList(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

}  // namespace

TEST(Gif, FilesDecodeToThePixelsPILReads) {
  const struct {
    int width, height, colours;
    const char *pattern;
    bool interlace;
  } cases[] = {
      {16, 16, 4, "stripes", false},   {16, 16, 4, "stripes", true},   {37, 23, 16, "ramp", true},
      {1, 1, 2, "ramp", false},        {64, 64, 256, "random", false},  // 12-bit codes and clears
      {300, 200, 256, "random", true}, {40000, 2, 2, "ramp", false},    // a row buffer in pieces
  };
  for (const auto &c : cases) {
    const Reference r = reference(c.width, c.height, c.colours, c.pattern, c.interlace);
    const Decoded d = decode(r.gif);
    const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height) + " " +
                             c.pattern + (c.interlace ? " interlaced" : "");
    EXPECT_EQ(d.thrown, "") << what;
    EXPECT_EQ(d.status, 3) << what;
    // Compared inside EXPECT_TRUE so that a failure prints the case's label and not tens of
    // thousands of raw bytes.
    EXPECT_TRUE(d.pixels == r.indices) << what;
  }
}

TEST(Gif, InterlacedPassesComeWithTheirHeights) {
  // (PIL interlaces only images of 16 rows and columns or more.)
  const Decoded d = decode(reference(16, 16, 4, "stripes", true).gif);
  // Each delivery is recorded as first row, plus sign, height and a space. The four passes start
  // at rows 0, 4, 2 and 1 with steps of 8, 8, 4 and 2. A row is sent 8, 4, 2 or 1 rows high to
  // fill the gap below it until later passes overwrite that.
  EXPECT_EQ(d.calls, "0+8 8+8 4+4 12+4 2+2 6+2 10+2 14+2 1+1 3+1 5+1 7+1 9+1 11+1 13+1 15+1 ");
  const Decoded plain = decode(reference(5, 3, 4, "stripes", false).gif);
  EXPECT_EQ(plain.calls, "0+1 1+1 2+1 ");
  // The rows of a pass clip at the image's foot.
  const Decoded clipped = decode(reference(16, 21, 4, "ramp", true).gif);
  // With 21 rows, row 16 would reach to 24 and is cut to 5, and row 20 is cut from 4 to 1. Each of
  // the 21 rows is still delivered exactly once.
  EXPECT_EQ(clipped.calls,
            "0+8 8+8 16+5 4+4 12+4 20+1 2+2 6+2 10+2 14+2 18+2 1+1 3+1 5+1 7+1 9+1 11+1 13+1 15+1 "
            "17+1 19+1 ");
}

TEST(Gif, AFileCutShortShowsTheRowsBeforeTheCut) {
  const Reference r = reference(64, 64, 256, "random", false);
  // Half the file, a cut just before the end, and one soon after the pixel data starts: a table of
  // 256 colours alone takes 768 of the 900 bytes.
  for (size_t cut : {r.gif.size() / 2, r.gif.size() - 3, size_t{900}}) {
    const Decoded d = decode(r.gif.substr(0, cut));
    EXPECT_EQ(d.thrown, "") << cut;
    EXPECT_EQ(d.status, 3) << "a truncated image is accepted, cut at " << cut;
    // Each delivery ends in one space, so counting spaces counts rows; the image is not
    // interlaced, so a delivery is one row.
    int rows = 0;
    for (char ch : d.calls) rows += ch == ' ' ? 1 : 0;
    EXPECT_GT(rows, 1) << cut;
    EXPECT_LE(rows, 64) << cut;
    // The last row delivered may be only partly decoded, so it is left out of the comparison. The
    // check for more than one row above makes sure at least one full row is compared.
    const size_t full = static_cast<size_t>(rows - 1) * 64;
    EXPECT_TRUE(d.pixels.substr(0, full) == r.indices.substr(0, full))
        << "the rows before the cut, cut at " << cut;
  }
}

TEST(Gif, AConsumerThatStopsEndsTheDecodingAtOnce) {
  const Decoded d = decode(reference(4, 10, 4, "stripes", false).gif, 3);
  EXPECT_EQ(d.calls, "0+1 1+1 2+1 ");
  EXPECT_EQ(d.status, -1) << "the stopped consumer hears nothing more";
  // The native's own answer for a stop.
  Direct direct(subBlocks({{4, 3}, {1, 3}, {1, 3}, {5, 3}}), 1, 4);
  direct.fields()->consumer = nullptr;  // every sendPixels now answers 0
  EXPECT_EQ(direct.parse(1, 4, false, 2, fourColours()), 0);
  // The answer 0 comes without a Java exception, which tells a stop apart from refused arguments
  // that throw.
  EXPECT_EQ(TakePending(), "");
}

TEST(Gif, CraftedCodeStreamsFollowTheTableRules) {
  // Traces, with 6 the first free entry. "next free code": 2 gives one pixel, 6 gives 2 2, 7 gives
  // 2 2 2, six in all; the table then reaches 8 entries, so the end code is 4 bits wide. "clear":
  // after the second clear, 6 is built anew from 2 and gives 2 2; a table left standing would give
  // 1 1.
  const struct {
    const char *what;
    std::vector<std::pair<int, int>> codes;
    int32 width, height, rootLimit;
    std::string pixels;
  } cases[] = {
      // No clear code first: the first code already makes entry 6 (prefix 0).
      {"first code", {{1, 3}, {6, 3}, {3, 4}, {5, 4}}, 2, 2, 4, pixelList({1, 0, 1, 3})},
      // A code equal to the next free one repeats the previous string and its first pixel.
      {"next free code",
       {{4, 3}, {2, 3}, {6, 3}, {7, 3}, {5, 4}},
       6,
       1,
       4,
       pixelList({2, 2, 2, 2, 2, 2})},
      // A clear in mid-stream starts the table again at its first entry.
      {"clear",
       {{4, 3}, {1, 3}, {1, 3}, {4, 3}, {2, 3}, {6, 3}, {5, 3}},
       5,
       1,
       4,
       pixelList({1, 1, 2, 2, 2})},
      // A code past the next free one ends the image where it stands.
      {"past the table", {{4, 3}, {3, 3}, {7, 3}, {3, 3}}, 1, 2, 4, pixelList({3, 0})},
      // A root limit of 0 makes every code a table code: the output stack stops it.
      {"root limit 0", {{4, 3}, {1, 3}, {6, 3}, {5, 4}}, 4, 1, 0, pixelList({0, 0, 0, 0})},
  };
  for (const auto &c : cases) {
    Direct direct(subBlocks(c.codes), c.width, c.height);
    std::vector<uint32> colours;
    // The number of colours matters here, not their values: the model's map size is the root
    // limit, below which a code is a pixel. For a limit of 0 the model is made with one entry and
    // its mapSize then set to 0 directly.
    for (int i = 0; i < (c.rootLimit > 0 ? c.rootLimit : 1); ++i) colours.push_back(0x010101u * i);
    HObject *model = IndexModel(colours);
    if (c.rootLimit == 0) JavaFields<IndexModelFields>(model)->mapSize = 0;
    EXPECT_EQ(direct.parse(c.width, c.height, false, 2, model), 1)
        << c.what << " " << TakePending();
    EXPECT_TRUE(direct.pixels() == c.pixels) << c.what;
    EXPECT_EQ(direct.left(), 0) << c.what << ": the stream stands after the image";
  }
}

TEST(Gif, SubBlocksAfterTheEndCodeAreSkipped) {
  // Two more sub-blocks, of 3 and 2 bytes, follow the one with the end code, then the terminator
  // and the GIF trailer. The decoder must step over them by their lengths to leave just the
  // trailer unread.
  const std::string trailing =
      std::string("\x03\xAA\xBB\xCC\x02\xDD\xEE", 7) + std::string(1, '\0') + ";";
  Direct direct(subBlocks({{4, 3}, {1, 3}, {5, 3}}, trailing), 1, 1);
  EXPECT_EQ(direct.parse(1, 1, false, 2, fourColours()), 1);
  EXPECT_EQ(direct.left(), 1) << "only the trailer is left";
  // The end of the data inside the first sub-block (no end code): true, the row shown.
  Direct cut(std::string("\x01\x0C", 2), 2, 1);
  EXPECT_EQ(cut.parse(2, 1, false, 2, fourColours()), 1);
  EXPECT_EQ(cut.pixels()[0], 1) << "the partly filled row is sent";
}

TEST(Gif, BadTablesBuffersAndArgumentsAreRefusedBeforeDecoding) {
  const std::string data = subBlocks({{4, 3}, {1, 3}, {5, 3}});
  enum Change {
    kNone,
    kShortRow,
    kSmallBlock,
    kShortPrefix,
    kLongStack,
    kNoSuffix,
    kNoInput,
    kNoModel,
    kWideCode,
    kNegativeCode,
    kNoWidth,
    kNoCallBacks,
    kSmallModel
  };
  // Each case alters one argument or field of a call that otherwise decodes. An empty thrown means
  // the native answers 0 without an exception, as for a code size or width out of range.
  const struct {
    Change change;
    const char *thrown;
  } cases[] = {
      {kShortRow, "java/lang/ArrayIndexOutOfBoundsException"},
      {kSmallBlock, "java/lang/ArrayIndexOutOfBoundsException"},
      {kShortPrefix, "java/lang/ArrayIndexOutOfBoundsException"},
      {kLongStack, "java/lang/ArrayIndexOutOfBoundsException"},
      {kNoSuffix, "java/lang/NullPointerException"},
      {kNoInput, "java/lang/NullPointerException"},
      {kNoModel, "java/lang/NullPointerException"},
      {kWideCode, ""},
      {kNegativeCode, ""},
      {kNoWidth, ""},
      {kNoCallBacks, "java/lang/NoSuchMethodException"},
      {kSmallModel, "java/lang/IllegalArgumentException"},
  };
  for (const auto &c : cases) {
    Direct direct(data, 4, 1);
    Classbasis_awt_image_GifImageDecoder *f = direct.fields();
    HObject *model = fourColours();
    int32 width = 4, codeSize = 2, blockBytes = 257, rowBytes = 4;
    HObject *self = direct.decoder;
    switch (c.change) {
      case kShortRow:
        rowBytes = 3;
        break;
      case kSmallBlock:
        blockBytes = 256;
        break;
      case kShortPrefix:
        // Codes grow to 12 bits, so the table needs 4096 entries; this array is one short.
        f->prefix = ArrayAlloc(T_SHORT, 4095);
        break;
      case kLongStack:
        f->outCode = ArrayAlloc(T_BYTE, 4098);
        break;
      case kNoSuffix:
        f->suffix = nullptr;
        break;
      case kNoInput:
        f->input = nullptr;
        break;
      case kNoModel:
        model = nullptr;
        break;
      case kWideCode:
        // With a minimum size of 12 the first codes would take 13 bits, more than GIF's limit of
        // 12.
        codeSize = 12;
        break;
      case kNegativeCode:
        codeSize = -1;
        break;
      case kNoWidth:
        width = 0;
        break;
      case kNoCallBacks:
        self = New("tk/NotADecoder", "()");
        break;
      case kSmallModel:
        model = New("tk/GreyModel", "()");
        break;
      case kNone:
        break;
    }
    CallStatic("tk/Keep", "keep", "(Ljava/lang/Object;)V", f->prefix);
    CallStatic("tk/Keep", "keep", "(Ljava/lang/Object;)V", f->outCode);
    // Called directly and not through Direct::parse, because self may be an object other than the
    // decoder.
    const int32 answer = basis_awt_image_GifImageDecoder_parseImage(
        self, 0, 0, width, 1, 0, codeSize,
        ByteArray(std::vector<uint8>(static_cast<size_t>(blockBytes))),
        ByteArray(std::vector<uint8>(static_cast<size_t>(rowBytes))), model);
    EXPECT_EQ(answer, 0) << c.change;
    EXPECT_EQ(TakePending(), c.thrown) << c.change;
    // The whole stream must still be unread, so the checks have to come before the first read from
    // input.
    EXPECT_EQ(direct.left(), static_cast<int32>(data.size())) << c.change << ": nothing was read";
  }
  // The control for the table above: without it, a mistake common to the cases could pass as a
  // refusal.
  Direct good(data, 4, 1);
  EXPECT_EQ(good.parse(4, 1, false, 2, fourColours()), 1)
      << "the same arguments, unchanged, decode";
}

TEST(Gif, AnImageRepresentationShowsTheDecodedFile) {
  BeginAtDepth(8);
  std::vector<uint32> palette;
  // These must be the colours in the reference file, because the decoder takes its palette from
  // there while the expected image takes this one. Entry 1 is 0x255BFE.
  for (uint32 i = 0; i < 4; ++i)
    palette.push_back((((i * 37) % 256) << 16) | (((i * 91) % 256) << 8) | (255 - i));
  for (bool interlace : {false, true}) {
    const Reference r = reference(16, 20, 4, "ramp", interlace);
    // Made with size -1 by -1, so the representation has to learn 16 x 20 from the decoder.
    HObject *rep = NewRepresentation(-1, -1);
    HObject *decoder = New("basis/awt/image/GifImageDecoder",
                           "(Ljava/io/InputStream;Ljava/awt/image/ImageConsumer;)",
                           New("java/io/ByteArrayInputStream", "([B)", javaBytes(r.gif)), rep);
    CallVoid(decoder, "produceImage", "()V");
    ImageBits *image = ImageBitsOf(rep);
    ASSERT_NE(image, nullptr);
    // The interlaced heights add up to 48 for this image, yet the count expected is 20 in both
    // cases.
    EXPECT_EQ(image->rowsDelivered, 20);
    // The same pixels delivered at once, with the hints the decoder gave
    // (complete scan lines, top-down unless interlaced; one frame).
    HObject *expected = ProducedImage(16, 20, interlace ? 4 | 16 : 2 | 4 | 8 | 16);
    ASSERT_EQ(SendBytes(expected, 0, 0, 16, 20, IndexModel(palette),
                        ByteArray(std::vector<uint8>(r.indices.begin(), r.indices.end())), 0, 16),
              1);
    const ImageBits *want = ImageBitsOf(expected);
    int wrong = 0;
    for (int32 y = 0; y < 20; ++y)
      for (int32 x = 0; x < 16; ++x)
        wrong += StoredIndex(image, x, y) != StoredIndex(want, x, y) ? 1 : 0;
    EXPECT_EQ(wrong, 0) << (interlace ? "interlaced" : "top-down");
  }
}

TEST(Gif, TheNativeReadsTheDecodersFieldsWhereTheClassHasThem) {
  // Each row pairs a Java field's name and signature with the byte offset the native uses for it.
  // A field added or moved in the Java class without the C struct following makes this test fail.
  // The count passed below must grow with the table.
  constexpr AwtFieldOffset kRows[] = {
      {"basis/awt/image/GifImageDecoder", "input", "Ljava/io/InputStream;",
       offsetof(Classbasis_awt_image_GifImageDecoder, input)},
      {"basis/awt/image/GifImageDecoder", "prefix", "[S",
       offsetof(Classbasis_awt_image_GifImageDecoder, prefix)},
      {"basis/awt/image/GifImageDecoder", "suffix", "[B",
       offsetof(Classbasis_awt_image_GifImageDecoder, suffix)},
      {"basis/awt/image/GifImageDecoder", "outCode", "[B",
       offsetof(Classbasis_awt_image_GifImageDecoder, outCode)},
      {"java/awt/image/IndexColorModel", "map_size", "I", 12},  // the root limit
  };
  EXPECT_EQ(CheckFieldOffsets(Env(), kRows, 5), 1) << TakePending();
}
