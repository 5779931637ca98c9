// The tag reader: headers, bounded byte and bit reads, the bit-field records.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "vpmem.h"
#include "vptag.h"
#include "win16/memory.h"
#include "zrvwriter.h"

namespace vp {
namespace {

using zrv::ByteVector;

// A reader over a copy that ends exactly at its last byte, so a read past
// it is an error of the address checker as well as of the test.
struct Over {
  explicit Over(const ByteVector &bytes) : data(bytes) {
    ReaderInit(r, data.data(), 0, static_cast<int32_t>(data.size()));
  }
  ByteVector data;
  TagReader r;
};

TEST(TagReader, BitFieldsRunFromTheTopBit) {
  Over o({0xB5, 0x3A, 0xFF, 0x80, 0x12, 0x34});
  TagReader &r = o.r;
  EXPECT_EQ(ReadUBits(r, 0), 0u);  // reads nothing
  EXPECT_EQ(r.position, 0);
  EXPECT_EQ(ReadUBits(r, 3), 0b101u);
  EXPECT_EQ(ReadUBits(r, 7), 0b1010100u);  // across the byte boundary
  EXPECT_EQ(ReadSBits(r, 4), -2);          // 1110
  EXPECT_EQ(ReadSBits(r, 2), -2);
  EXPECT_EQ(ReadSBits(r, 1), -1);          // a set bit of SB[1] is -1
  EXPECT_EQ(ReadUBits(r, 1), 1u);
  EXPECT_EQ(r.position, 3);
  EXPECT_EQ(ReadU8(r), 0x80);  // a byte read after bit fields: the next whole byte
  EXPECT_EQ(ReadSBits(r, 3), 0);  // and the next bit field starts afresh
  EXPECT_EQ(ReadU16(r), 0x34);  // 0x12's remaining bits are dropped: only 0x34 is left
  EXPECT_EQ(r.position, 6);
}

TEST(TagReader, IntegersAreLittleEndian) {
  Over o({0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0xFE, 0xFF});
  EXPECT_EQ(ReadU8(o.r), 0x01);
  EXPECT_EQ(ReadU16(o.r), 0x0302);
  EXPECT_EQ(ReadU32(o.r), 0x07060504u);
  o.r.position = 7;
  EXPECT_EQ(ReadS16(o.r), -2);
}

TEST(TagReader, ReadsStopAtTheEndAndGiveZeros) {
  ByteVector bytes = {0xFF, 0xFF, 0xFF, 0xFF, 0xEE, 0xEE};
  TagReader r;
  ReaderInit(r, bytes.data(), 2, 4);  // reads end before the 0xEE bytes
  EXPECT_EQ(ReadU32(r), 0xFFFFu);
  EXPECT_EQ(r.position, 4);
  EXPECT_EQ(ReadU8(r), 0);
  EXPECT_EQ(ReadUBits(r, 31), 0u);
  EXPECT_EQ(r.position, 4);
  SkipBytes(r, 100);
  EXPECT_EQ(r.position, 4);
  r.position = 1;
  SkipBytes(r, 100);
  EXPECT_EQ(r.position, 4);
  // A tag end moved past the extent still stops at the extent.
  r.position = 3;
  r.tagEnd = 6;
  EXPECT_EQ(ReaderEnd(r), 4);
  EXPECT_EQ(ReadU16(r), 0xFF);
  // A negative position reads nothing.
  r.position = -3;
  EXPECT_EQ(ReadU8(r), 0);
  EXPECT_EQ(r.position, -3);
}

TEST(TagReader, StringsAndCopiesStayInside) {
  Over o({'a', 'b', 0, 0, 'x', 'y', 'z'});
  char *s = ReadString(o.r);
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s, "ab");
  EXPECT_EQ(o.r.position, 3);
  MemFree(s);
  char *empty = ReadString(o.r);  // an empty string is a one-byte block
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty[0], '\0');
  EXPECT_EQ(o.r.position, 4);
  MemFree(empty);
  char *cut = ReadString(o.r);  // runs into the end: cut there, still terminated
  ASSERT_NE(cut, nullptr);
  EXPECT_STREQ(cut, "xyz");
  EXPECT_EQ(o.r.position, 7);
  MemFree(cut);
  char *none = ReadString(o.r);
  ASSERT_NE(none, nullptr);
  EXPECT_STREQ(none, "");
  MemFree(none);

  o.r.position = 1;
  w16_SetGlobalAllocBudget(0);
  EXPECT_EQ(ReadString(o.r), nullptr);
  w16_SetGlobalAllocBudget(-1);
  EXPECT_EQ(o.r.position, 3);  // past the string all the same

  o.r.position = 2;
  char copy[16];
  std::memset(copy, '#', sizeof copy);
  EXPECT_EQ(CopyBody(o.r, copy, 3), 3);
  EXPECT_EQ(copy[2], 'x');
  std::memset(copy, '#', sizeof copy);
  EXPECT_EQ(CopyBody(o.r, copy, 16), 2);  // no further than the end
  EXPECT_EQ(copy[1], 'z');
  EXPECT_EQ(copy[2], '#');
  EXPECT_EQ(CopyBody(o.r, copy, 16), 0);
  EXPECT_EQ(CopyBody(o.r, copy, -5), 0);
}

TEST(TagReader, RecordsOfBitFields) {
  // RECT n = 0: four zeros in 5 bits; the next field follows in the same byte.
  Over zero({0x00, 0x00});
  EXPECT_EQ(ReadRect(zero.r), (FixedRect{0, 0, 0, 0}));
  EXPECT_EQ(ReadUBits(zero.r, 3), 0u);
  EXPECT_EQ(zero.r.position, 1);

  // The same records through the writer, then read back.
  zrv::Bytes b;
  b.ub(5, 3);  // leftover bits the records align past
  zrv::WriteRect(b, {-11000, 11000, 0, 8000});
  zrv::WriteMatrix(b, {kFixedOne, 0, 0, kFixedOne, 0, 0});
  zrv::WriteMatrix(b, {kFixedOne, 0, 0, kFixedOne, -20, 7});
  zrv::WriteMatrix(b, {0x18000, 0x4000, -0x4000, -0x8000, 300, -5});
  zrv::WriteCxform(b, kIdentityCxform, false);
  ColorTransform some = {0, 256, 0, 128, -20, 256, 0, 300, 5};
  zrv::WriteCxform(b, some, false);
  ColorTransform alpha = {0, 200, -7, 256, 0, 256, 10, 256, 0};
  zrv::WriteCxform(b, alpha, true);
  zrv::WriteRGB(b, {1, 2, 3, 4}, false);
  zrv::WriteRGB(b, {5, 6, 7, 8}, true);
  Over o(b.data());
  TagReader &r = o.r;
  EXPECT_EQ(ReadUBits(r, 3), 5u);
  EXPECT_EQ(ReadRect(r), (FixedRect{-11000, 11000, 0, 8000}));
  EXPECT_EQ(ReadMatrix(r), kIdentityMatrix);
  EXPECT_EQ(ReadMatrix(r), (FixedMatrix{kFixedOne, 0, 0, kFixedOne, -20, 7}));
  EXPECT_EQ(ReadMatrix(r), (FixedMatrix{0x18000, 0x4000, -0x4000, -0x8000, 300, -5}));
  EXPECT_EQ(ReadCxform(r, false), kIdentityCxform);
  ColorTransform back = ReadCxform(r, false);
  some.flags = kCxformMultiplies | kCxformAdds;
  EXPECT_EQ(back, some);
  ColorTransform backAlpha = ReadCxform(r, true);
  alpha.flags = kCxformMultiplies | kCxformAdds;
  EXPECT_EQ(backAlpha, alpha);
  EXPECT_EQ(ReadRGB(r, false), (WideColor{3, 2, 1, 255}));
  EXPECT_EQ(ReadPackedRGB(r, true), PackColor(5, 6, 7, 8));
  EXPECT_EQ(r.position, r.extent);
}

TEST(TagReader, CxformFieldsInTheirOrder) {
  // flags: has-add, has-multiply; n = 9; multipliers r, g, b, a; adders r, g, b, a.
  zrv::Bytes b;
  b.ub(1, 1).ub(1, 1).ub(9, 4);
  for (int v : {1, 2, 3, 4, -1, -2, -3, -4}) b.sb(v, 9);
  Over o(b.data());
  ColorTransform cx = ReadCxform(o.r, true);
  EXPECT_EQ(cx, (ColorTransform{kCxformMultiplies | kCxformAdds, 4, -4, 1, -1, 2, -2, 3, -3}));
  Over plain(b.data());  // without alpha the fourth value of each group is not there
  cx = ReadCxform(plain.r, false);
  EXPECT_EQ(cx, (ColorTransform{kCxformMultiplies | kCxformAdds, 256, 0, 1, 4, 2, -1, 3, -2}));
}

// The tag stream of a test: tags of every header form.
ByteVector SomeTags() {
  zrv::TagStream t;
  t.Tag(kTagShowFrame, ByteVector{});
  t.Tag(kTagDoAction, ByteVector(62, 7));  // the longest short body
  t.Tag(kTagDoAction, ByteVector(63, 8));  // the shortest long one
  t.Tag(kTagFrameLabel, ByteVector{'a', 0}, zrv::Header::Long);
  t.Tag(kTagDefineBitsLossless, ByteVector{1, 2, 3});  // always long
  t.Tag(700, ByteVector{9, 9});  // a code of 512 and above is a tag like any other
  t.End();
  return t.bytes();
}

TEST(TagHeaders, ShortAndLongFormsAreRead) {
  ByteVector bytes = SomeTags();
  EXPECT_EQ(bytes[2], 0x3E);  // 62 in the short form
  EXPECT_EQ(bytes[2 + 2 + 62] & 0x3F, 0x3F);
  Over o(bytes);
  TagReader &r = o.r;
  const struct {
    int code;
    int32_t header;
    int32_t length;
  } want[] = {{kTagShowFrame, 2, 0},   {kTagDoAction, 2, 62},        {kTagDoAction, 6, 63},
              {kTagFrameLabel, 6, 2},  {kTagDefineBitsLossless, 6, 3}, {700, 2, 2},
              {kTagEnd, 2, 0}};
  for (const auto &w : want) {
    int32_t start = r.position;
    ASSERT_EQ(NextTag(r, r.extent), w.code);
    EXPECT_EQ(r.tagCode, w.code);
    EXPECT_EQ(r.tagStart, start);
    EXPECT_EQ(r.position, start + w.header);
    EXPECT_EQ(r.tagEnd, start + w.header + w.length);
    r.position = r.tagEnd;
  }
  EXPECT_EQ(NextTag(r, r.extent), kTagIncomplete);
}

TEST(TagHeaders, AnIncrementalLimitSeesATagOnlyWhenItIsWhole) {
  ByteVector bytes = SomeTags();
  // Where each tag ends, in order.
  std::vector<int32_t> ends;
  {
    Over o(bytes);
    while (NextTag(o.r, o.r.extent) != kTagIncomplete) {
      ends.push_back(o.r.tagEnd);
      o.r.position = o.r.tagEnd;
    }
  }
  ASSERT_EQ(ends.size(), 7u);
  // Bytes arrive one at a time; after each, every complete tag is taken.
  Over o(bytes);
  TagReader &r = o.r;
  size_t taken = 0;
  for (int32_t limit = 0; limit <= static_cast<int32_t>(bytes.size()); ++limit) {
    for (;;) {
      int32_t before = r.position;
      int code = NextTag(r, limit);
      if (code == kTagIncomplete) {
        EXPECT_EQ(r.position, before) << "limit " << limit;
        EXPECT_TRUE(taken == ends.size() || ends[taken] > limit) << "limit " << limit;
        break;
      }
      ASSERT_LT(taken, ends.size());
      EXPECT_EQ(r.tagEnd, ends[taken]);
      EXPECT_LE(r.tagEnd, limit);
      ++taken;
      r.position = r.tagEnd;
    }
  }
  EXPECT_EQ(taken, ends.size());
}

TEST(TagHeaders, LengthsBeyondTheLimitOrTheExtentAreIncomplete) {
  // A long header claiming 0xFFFFFFF0 bytes, then a body that is not there.
  ByteVector huge = {0x3F, 0x03, 0xF0, 0xFF, 0xFF, 0xFF, 1, 2};
  Over o(huge);
  EXPECT_EQ(NextTag(o.r, INT32_MAX), kTagIncomplete);  // the limit is cut to the extent
  EXPECT_EQ(o.r.position, 0);
  ByteVector shortTag = {0x45, 0x00, 1, 2, 3, 4, 5};  // code 1, length 5
  Over s(shortTag);
  EXPECT_EQ(NextTag(s.r, 6), kTagIncomplete);
  EXPECT_EQ(NextTag(s.r, 100), 1);
  EXPECT_EQ(s.r.tagEnd, 7);
  s.r.position = 6;
  EXPECT_EQ(NextTag(s.r, 100), kTagIncomplete);  // one byte is no header
  EXPECT_EQ(s.r.position, 6);
}

TEST(TagHeaders, TheTableKnowsTheLongForms) {
  for (uint16_t code : {kTagDefineBits, kTagDefineBitsLossless, kTagDefineBitsJPEG2,
                        kTagDefineBitsJPEG3, kTagDefineBitsLossless2, kTagSoundStreamBlock})
    EXPECT_TRUE(TagNeedsLongHeader(code)) << code;
  for (int code : {0, 2, 8, 39, 16, 600})  // End, DefineShape, JPEGTables, DefineSprite, skipped ones
    EXPECT_FALSE(TagNeedsLongHeader(code)) << code;
}

}  // namespace
}  // namespace vp
