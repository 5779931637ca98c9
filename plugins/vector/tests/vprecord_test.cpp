// The compound records of tag bodies, read back from what the writer wrote.
#include <gtest/gtest.h>

#include <zlib.h>

#include <vector>

#include "vpmem.h"
#include "vprecord.h"
#include "zrvwriter.h"

namespace vp {
namespace {

using zrv::ByteVector;

// A reader over the body of the one tag in a stream.
struct Body {
  // The reader is set up over the member copy, not over the stream's own bytes, so a Body must
  // stay where it was built: copying one would leave the copy's reader on the first one's data.
  explicit Body(const zrv::TagStream &t) : data(t.bytes()) {
    ReaderInit(r, data.data(), 0, static_cast<int32_t>(data.size()));
    // NextTag reads the header and leaves the reader at the first byte of the body, with tagEnd
    // just past the last. The tests then read fields in stream order.
    code = NextTag(r, r.extent);
  }
  ByteVector data;
  TagReader r;
  int code;
};

// WideColor is laid out blue first and zrv::Rgba red first, so {10, 20, 30, 40} becomes {30, 20,
// 10, 40}. Expected values written out by hand below use the same reversed order.
WideColor Wide(zrv::Rgba c) { return {c.blue, c.green, c.red, c.alpha}; }

// Gradient stops keep their channels red first, unlike WideColor. The index is streamed into each
// check so that a failure names its stop.
void ExpectStop(const GradientRecord &g, int i, uint8_t ratio, zrv::Rgba c) {
  EXPECT_EQ(g.ratios[i], ratio) << i;
  EXPECT_EQ(g.colors[i][0], c.red) << i;
  EXPECT_EQ(g.colors[i][1], c.green) << i;
  EXPECT_EQ(g.colors[i][2], c.blue) << i;
  EXPECT_EQ(g.colors[i][3], c.alpha) << i;
}

// Every stop differs from its neighbours in ratio, red and alpha: stop 7 has ratio 140, red 7 and
// alpha 107. The ratio fits its byte up to 13 stops, since 12 * 20 is 240 and the next would wrap.
std::vector<zrv::GradientStop> Stops(int n) {
  std::vector<zrv::GradientStop> stops;
  for (int i = 0; i < n; ++i)
    stops.push_back({static_cast<uint8_t>(i * 20), {static_cast<uint8_t>(i), 2, 3, static_cast<uint8_t>(100 + i)}});
  return stops;
}

// A shape with its styles; the reader is left at the shape records.
struct ReadShape {
  uint16_t id;
  FixedRect bounds;
  std::vector<FillStyle> fills;
  std::vector<LineStyle> lines;
  // These widths hold for the shape's records only until one brings new styles, which come with
  // widths of their own.
  StyleIndexBits bits;
};

// Reads in the order of the stream: fill count, fills, line count, lines, then the widths of the
// style indices. Each part starts where the one before it ended, so a fill read with the wrong
// length spoils all that follows. alpha says whether the colors carry a fourth byte. The same
// layout follows a record with new styles, which is why this is apart from ReadShapeHead.
void ReadStyles(TagReader &r, bool alpha, std::vector<FillStyle> &fills,
                std::vector<LineStyle> &lines, StyleIndexBits &bits) {
  fills.resize(ReadStyleCount(r));
  for (FillStyle &f : fills) ReadFillStyle(r, alpha, f);
  lines.resize(ReadStyleCount(r));
  for (LineStyle &l : lines) ReadLineStyle(r, alpha, l);
  bits = ReadStyleIndexBits(r);
}

// Takes the id and the bounds before the styles, and leaves the reader at the first shape record,
// ready for DecodeShapeRecord with the returned bits.
ReadShape ReadShapeHead(TagReader &r, bool alpha) {
  ReadShape s;
  s.id = ReadU16(r);
  s.bounds = ReadRect(r);
  ReadStyles(r, alpha, s.fills, s.lines, s.bits);
  return s;
}

TEST(Records, FillAndLineStylesOfEveryKind) {
  // Scales of 2 and 1/2 in 16.16 fixed point, with skews and offsets of both signs, so that a lost
  // sign or a swapped field shows.
  FixedMatrix m = {0x20000, 0x100, -0x100, 0x8000, 40, -40};
  zrv::Shape shape;
  shape.styles.fills = {zrv::Fill::Solid({10, 20, 30, 40}), zrv::Fill::Linear(m, Stops(3)),
                        zrv::Fill::Radial(kIdentityMatrix, Stops(10)),  // more than 8 stops
                        zrv::Fill::Bitmap(77, m), zrv::Fill::Bitmap(78, kIdentityMatrix, true)};
  // The width 0xFFFF would come back negative if it were read as a signed 16-bit value.
  shape.styles.lines = {{20, {1, 2, 3, 4}}, {0xFFFF, {9, 8, 7, 6}}};
  // One shape is written twice: version 1 stores no alpha, so each color must read back with 255,
  // while version 3 must return the alpha given.
  for (int version : {1, 3}) {
    bool alpha = version == 3;
    zrv::TagStream t;
    t.DefineShape(5, shape, version);
    Body b(t);
    EXPECT_EQ(b.code, version == 1 ? kTagDefineShape : kTagDefineShape3);
    ReadShape s = ReadShapeHead(b.r, alpha);
    EXPECT_EQ(s.id, 5);
    ASSERT_EQ(s.fills.size(), 5u);
    EXPECT_EQ(s.fills[0].type, kFillSolidType);
    EXPECT_EQ(s.fills[0].color, (WideColor{30, 20, 10, uint16_t(alpha ? 40 : 255)}));
    // A solid fill has no matrix in the stream, yet the reader still sets one.
    EXPECT_EQ(s.fills[0].matrix, kIdentityMatrix);
    EXPECT_EQ(s.fills[1].type, kFillLinearGradient);
    EXPECT_EQ(s.fills[1].matrix, m);
    EXPECT_EQ(s.fills[1].gradient.count, 3);
    ExpectStop(s.fills[1].gradient, 2, 40, {2, 2, 3, uint8_t(alpha ? 102 : 255)});
    EXPECT_EQ(s.fills[2].type, kFillRadialGradient);
    EXPECT_EQ(s.fills[2].declaredStops, 10);  // all ten read, the first eight kept
    EXPECT_EQ(s.fills[2].gradient.count, 8);
    // The last stop that is kept, 7 * 20 = 140. Stops 8 and 9 are read and dropped.
    ExpectStop(s.fills[2].gradient, 7, 140, {7, 2, 3, uint8_t(alpha ? 107 : 255)});
    EXPECT_EQ(s.fills[3].type, kFillTiledBitmap);
    EXPECT_EQ(s.fills[3].bitmapId, 77);
    EXPECT_EQ(s.fills[3].matrix, m);
    EXPECT_EQ(s.fills[4].type, kFillClippedBitmap);
    EXPECT_TRUE(FillIsBitmap(s.fills[4].type));
    ASSERT_EQ(s.lines.size(), 2u);
    EXPECT_EQ(s.lines[1].width, 0xFFFF);
    EXPECT_EQ(s.lines[1].color, (WideColor{7, 8, 9, uint16_t(alpha ? 6 : 255)}));
    // Style indices count from 1 and 0 means no style, so five fills need the values 0 to 5, which
    // is 3 bits, and two lines need 0 to 2, which is 2 bits.
    EXPECT_EQ(s.bits.fill, 3);  // five fills
    EXPECT_EQ(s.bits.line, 2);
    ShapeRecord rec;
    DecodeShapeRecord(b.r, s.bits, rec);  // the stops after the eighth did not upset the reading
    EXPECT_EQ(rec.kind, ShapeRecordKind::End);
  }
}

TEST(Records, EscapedStyleCounts) {
  zrv::Shape shape;
  // 300 does not fit a one-byte count, so the writer has to use the escape and a 16-bit count. The
  // red byte wraps with i, which makes the last fill's red 299 - 256 = 43.
  for (int i = 0; i < 300; ++i) shape.styles.fills.push_back(zrv::Fill::Solid({uint8_t(i), 0, 0, 255}));
  zrv::TagStream t;
  t.DefineShape(1, shape, 2);
  Body b(t);
  ReadShape s = ReadShapeHead(b.r, false);
  ASSERT_EQ(s.fills.size(), 300u);
  EXPECT_EQ(s.fills[299].color.red, 299 & 0xFF);
  EXPECT_EQ(s.lines.size(), 0u);
  // Index 300 lies between 256 and 511 and so takes 9 bits.
  EXPECT_EQ(s.bits.fill, 9);
  // An escape that gives 0 styles.
  zrv::Shape none;
  // Forces the long form of the count where one byte would have done.
  none.styles.escapeCounts = true;
  zrv::TagStream t0;
  t0.DefineShape(2, none, 1);
  Body b0(t0);
  // The first 2 in the index is the short tag header, since data holds the whole stream and not
  // just the body.
  EXPECT_EQ(b0.data[2 + 2 + 1], 255);  // after the id and a one-byte empty RECT: the escape
  ReadShape s0 = ReadShapeHead(b0.r, false);
  EXPECT_TRUE(s0.fills.empty());
  EXPECT_TRUE(s0.lines.empty());
}

TEST(Records, ShapeRecordsOfEveryForm) {
  zrv::Shape shape;
  shape.styles.fills = {zrv::Fill::Solid({1, 1, 1, 255}), zrv::Fill::Solid({2, 2, 2, 255})};
  shape.styles.lines = {{20, {0, 0, 0, 255}}};
  zrv::Styles more;
  more.fills = {zrv::Fill::Solid({3, 3, 3, 255})};
  // An index left as nullopt is not written, so this record sets fill0 alone and carries the new
  // arrays.
  zrv::Record newStyles = zrv::Record::Style(1, std::nullopt, std::nullopt);
  newStyles.newStyles = more;
  zrv::Record wide = zrv::Record::LineTo(3, 4);
  // Asks for wider fields than 3 and 4 need. The reader has to take the width from the record, not
  // assume the smallest one.
  wide.minBits = 17;
  shape.records = {zrv::Record::Move(-1000, 2000),
                   zrv::Record::Style(2, 1, 1),
                   zrv::Record::LineTo(100, 0),     // horizontal
                   zrv::Record::LineTo(0, -100),    // vertical
                   zrv::Record::LineTo(-70, 30),    // general
                   zrv::Record::CurveTo(50, 50, -60000, 1),
                   wide,
                   zrv::Record::Move(0, 0),
                   newStyles,
                   zrv::Record::LineTo(1, 1)};
  zrv::TagStream t;
  t.DefineShape(9, shape, 1);
  Body b(t);
  ReadShape s = ReadShapeHead(b.r, false);
  // The order is xMin, xMax, yMin, yMax. Edges are relative and moves absolute: from (-1000, 2000)
  // the three lines lead to (-970, 1930), and the curve goes through its control point (-920,
  // 1980) to (-60920, 1981), which gives xMin. The later move to the origin and the line to (1, 1)
  // give yMin 0 and xMax 1.
  EXPECT_EQ(s.bounds, (FixedRect{-60920, 1, 0, 2000}));
  ShapeRecord rec;
  // Uses the widths from the shape's head, so it serves only up to the record with new styles.
  // After that the calls pass the new widths.
  auto next = [&] { DecodeShapeRecord(b.r, s.bits, rec); };
  next();
  EXPECT_EQ(rec.kind, ShapeRecordKind::StyleChange);
  EXPECT_EQ(rec.flags, kShapeMoveTo);
  EXPECT_EQ(rec.moveTo, (Point{-1000, 2000}));
  next();
  EXPECT_EQ(rec.flags, kShapeFill0 | kShapeFill1 | kShapeLine);
  EXPECT_EQ(rec.fill0, 2);
  EXPECT_EQ(rec.fill1, 1);
  EXPECT_EQ(rec.line, 1);
  // A horizontal or vertical edge stores one delta only. As rec is reused, the other must be set
  // to 0: the second edge would otherwise still show the x of 100 from the first.
  const Point straights[] = {{100, 0}, {0, -100}, {-70, 30}};
  for (Point p : straights) {
    next();
    EXPECT_EQ(rec.kind, ShapeRecordKind::Edge);
    EXPECT_TRUE(rec.straight);
    EXPECT_EQ(rec.anchor, p);
  }
  next();
  EXPECT_FALSE(rec.straight);
  EXPECT_EQ(rec.control, (Point{50, 50}));
  // The anchor is given relative to the control point, not to the start of the curve.
  EXPECT_EQ(rec.anchor, (Point{-60000, 1}));
  next();
  EXPECT_EQ(rec.anchor, (Point{3, 4}));
  next();
  EXPECT_EQ(rec.moveTo, (Point{0, 0}));  // a move with fields of 0 bits
  next();
  // The fill index in this record is still read with the old widths; the new ones only come after
  // the arrays.
  EXPECT_EQ(rec.flags, kShapeFill0 | kShapeNewStyles);
  std::vector<FillStyle> fills;
  std::vector<LineStyle> lines;
  StyleIndexBits bits;
  ReadStyles(b.r, false, fills, lines, bits);  // the new arrays follow the record
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].color.red, 3);
  // One fill needs 1 bit and no lines need none, where the first arrays had two fills and a line.
  EXPECT_EQ(bits.fill, 1);
  EXPECT_EQ(bits.line, 0);
  DecodeShapeRecord(b.r, bits, rec);
  EXPECT_EQ(rec.anchor, (Point{1, 1}));
  DecodeShapeRecord(b.r, bits, rec);
  EXPECT_EQ(rec.kind, ShapeRecordKind::End);
  // Nothing is left over, so every record was read at its true length.
  EXPECT_EQ(b.r.position, b.r.tagEnd);
}

TEST(Records, AShapeCutByItsTagEndReadsZerosToAnEnd) {
  zrv::Shape shape;
  shape.styles.fills = {zrv::Fill::Solid({1, 1, 1, 255})};
  shape.records = {zrv::Record::Move(5, 5), zrv::Record::LineTo(100, 100)};
  zrv::TagStream whole;
  whole.DefineShape(1, shape, 1);
  ByteVector cut = whole.bytes();
  cut.resize(cut.size() - 3);
  // The low six bits of the first header byte hold the body length and the top two belong to the
  // tag code, which must survive. The 2 taken off the size is the header itself.
  cut[0] = static_cast<uint8_t>((cut[0] & ~0x3F) | (cut.size() - 2));  // the short length, shrunk
  TagReader r;
  ReaderInit(r, cut.data(), 0, static_cast<int32_t>(cut.size()));
  ASSERT_EQ(NextTag(r, r.extent), kTagDefineShape);
  ReadShape s = ReadShapeHead(r, false);
  ShapeRecord rec;
  int records = 0;
  // Past the tag end the reader yields zero bits, and a record of zeros is the end record. The
  // limit of 10 turns a reader that never gets there into a failed test instead of a hang.
  do {
    DecodeShapeRecord(r, s.bits, rec);
    ++records;
  } while (rec.kind != ShapeRecordKind::End && records < 10);
  EXPECT_LT(records, 10);
  // Reading zeros must not carry the position beyond the tag.
  EXPECT_EQ(r.position, r.tagEnd);
}

TEST(Records, MorphStyles) {
  zrv::MorphShape morph;
  zrv::MorphFill gradient;
  gradient.type = kFillLinearGradient;
  gradient.startMatrix = {0x10000, 0, 0, 0x10000, 10, 10};
  gradient.endMatrix = {0x20000, 0, 0, 0x20000, 20, 20};
  // Nine stops, one more than is kept, with start and end values that run differently: stop 7 goes
  // from ratio 7 to 255 - 7 = 248.
  for (int i = 0; i < 9; ++i)
    gradient.stops.push_back({uint8_t(i), {uint8_t(i), 1, 2, 3}, uint8_t(255 - i), {4, 5, 6, uint8_t(i)}});
  zrv::MorphFill bitmap;
  bitmap.type = kFillClippedBitmap;
  bitmap.bitmapId = 12;
  bitmap.endMatrix = {0x10000, 0x100, 0, 0x10000, 0, 0};
  zrv::MorphFill solid;
  solid.startColor = {10, 20, 30, 40};
  solid.endColor = {50, 60, 70, 80};
  morph.fills = {gradient, bitmap, solid};
  morph.lines = {{20, 40, {1, 2, 3, 4}, {5, 6, 7, 8}}};
  morph.start = {zrv::Record::Style(1, std::nullopt, 1), zrv::Record::LineTo(100, 0)};
  // The end shape has edges only, as it shares the styles of the start shape.
  morph.end = {zrv::Record::LineTo(0, 100)};
  zrv::TagStream t;
  t.DefineMorphShape(3, morph);
  Body b(t);
  ASSERT_EQ(b.code, kTagDefineMorphShape);
  EXPECT_EQ(ReadU16(b.r), 3);
  EXPECT_EQ(ReadRect(b.r), (FixedRect{0, 100, 0, 0}));
  EXPECT_EQ(ReadRect(b.r), (FixedRect{0, 0, 0, 100}));
  uint32_t offset = ReadU32(b.r);
  // The offset counts from the byte after its own field, so the position has to be taken once the
  // offset is read and before anything else is.
  int32_t endShape = b.r.position + static_cast<int32_t>(offset);
  std::vector<MorphFillStyle> fills(ReadStyleCount(b.r));
  for (MorphFillStyle &f : fills) ReadMorphFillStyle(b.r, f);
  ASSERT_EQ(fills.size(), 3u);
  EXPECT_EQ(fills[0].startMatrix, gradient.startMatrix);
  EXPECT_EQ(fills[0].endMatrix, gradient.endMatrix);
  EXPECT_EQ(fills[0].declaredStops, 9);
  EXPECT_EQ(fills[0].stopCount, 8);
  EXPECT_EQ(fills[0].stops[7].startRatio, 7);
  // Colors of morph stops are compared as one packed value, while those of solid fills and lines
  // are WideColors.
  EXPECT_EQ(fills[0].stops[7].startColor, PackColor(7, 1, 2, 3));
  EXPECT_EQ(fills[0].stops[7].endRatio, 248);
  EXPECT_EQ(fills[0].stops[7].endColor, PackColor(4, 5, 6, 7));
  EXPECT_EQ(fills[1].bitmapId, 12);
  // No start matrix was given for this fill, so it goes out and comes back as the identity.
  EXPECT_EQ(fills[1].startMatrix, kIdentityMatrix);
  EXPECT_EQ(fills[1].endMatrix, bitmap.endMatrix);
  // Morph colors have alpha at all times, which is why the morph readers take no alpha argument.
  EXPECT_EQ(fills[2].startColor, Wide(solid.startColor));
  EXPECT_EQ(fills[2].endColor, Wide(solid.endColor));
  std::vector<MorphLineStyle> lines(ReadStyleCount(b.r));
  ASSERT_EQ(lines.size(), 1u);
  ReadMorphLineStyle(b.r, lines[0]);
  EXPECT_EQ(lines[0].startWidth, 20);
  EXPECT_EQ(lines[0].endWidth, 40);
  EXPECT_EQ(lines[0].endColor, (WideColor{7, 6, 5, 8}));
  StyleIndexBits bits = ReadStyleIndexBits(b.r);
  ShapeRecord rec;
  DecodeShapeRecord(b.r, bits, rec);
  EXPECT_EQ(rec.fill0, 1);
  EXPECT_EQ(rec.line, 1);
  // The offset leads to the end shape.
  TagReader end = b.r;
  end.position = endShape;
  // The end shape starts with index widths of its own, which need not match those of the start
  // shape.
  StyleIndexBits endBits = ReadStyleIndexBits(end);
  DecodeShapeRecord(end, endBits, rec);
  EXPECT_EQ(rec.anchor, (Point{0, 100}));
  DecodeShapeRecord(end, endBits, rec);
  EXPECT_EQ(rec.kind, ShapeRecordKind::End);
  EXPECT_EQ(end.position, end.tagEnd);
}

TEST(Records, ButtonsAndTheirConditionActions) {
  std::vector<zrv::ButtonPart> parts = {
      {kButtonLayerUp | kButtonLayerOver, 10, 1, {0x10000, 0, 0, 0x10000, 5, 6}, {0, 128, 0, 256, 0, 256, 0, 256, -5}},
      {kButtonLayerHit, 11, 2}};
  zrv::TagStream one;
  // This kind of button has a single action list after its parts, without conditions.
  one.DefineButton(4, parts, zrv::Actions().Play().GotoFrame(3));
  Body b(one);
  EXPECT_EQ(ReadU16(b.r), 4);
  ButtonRecord rec;
  ASSERT_TRUE(ReadButtonRecord(b.r, false, rec));
  EXPECT_EQ(rec.states, kButtonLayerUp | kButtonLayerOver);
  EXPECT_EQ(rec.characterId, 10);
  EXPECT_EQ(rec.depth, 1);
  EXPECT_EQ(rec.matrix.tx, 5);
  EXPECT_EQ(rec.cxform, kIdentityCxform);  // DefineButton has no transforms
  ASSERT_TRUE(ReadButtonRecord(b.r, false, rec));
  EXPECT_EQ(rec.states, kButtonLayerHit);
  // The end of the parts is a record too: reading it returns false and leaves the reader on the
  // first action.
  EXPECT_FALSE(ReadButtonRecord(b.r, false, rec));
  ActionRecord a;
  ASSERT_TRUE(ReadAction(b.r, a));
  EXPECT_EQ(a.code, kActionPlay);
  ASSERT_TRUE(ReadAction(b.r, a));
  EXPECT_EQ(a.code, kActionGotoFrame);
  // Reading the frame number uses up the body, so the next ReadAction starts in the right place
  // without a jump to a.next.
  EXPECT_EQ(ReadU16(b.r), 3);
  EXPECT_FALSE(ReadAction(b.r, a));

  zrv::TagStream two;
  two.DefineButton2(6, parts,
                    {{0x0001, zrv::Actions().Stop()},
                     {0x0108, zrv::Actions().GetURL("http://a/", "_top").NextFrame()},
                     {0x0004, zrv::Actions()}},
                    true);
  Body c(two);
  EXPECT_EQ(ReadU16(c.r), 6);
  EXPECT_EQ(ReadU8(c.r), 1);  // tracked as a menu
  // Taken before the offset is read, because this offset counts from its own field, unlike the one
  // in a morph shape, which counts from the byte after it.
  int32_t field = c.r.position;
  uint16_t first = ReadU16(c.r);
  ASSERT_TRUE(ReadButtonRecord(c.r, true, rec));
  EXPECT_EQ(rec.cxform.mulA, 128);
  EXPECT_EQ(rec.cxform.addB, -5);
  // The flags tell which halves of the transform the stream held: 128 against 256 halves the
  // alpha, and -5 is added to blue.
  EXPECT_EQ(rec.cxform.flags, kCxformMultiplies | kCxformAdds);
  ASSERT_TRUE(ReadButtonRecord(c.r, true, rec));
  // The second part was given no transform, and rec still held the first one's, so the reader has
  // to reset it.
  EXPECT_EQ(rec.cxform, kIdentityCxform);
  EXPECT_FALSE(ReadButtonRecord(c.r, true, rec));
  EXPECT_EQ(c.r.position, field + first);  // the offset leads to the first condition
  const uint16_t conditions[] = {0x0001, 0x0108, 0x0004};
  const int actionCounts[] = {1, 2, 0};
  for (int i = 0; i < 3; ++i) {
    ButtonCondition cond;
    ReadButtonCondition(c.r, cond);
    EXPECT_EQ(cond.conditions, conditions[i]);
    // An offset of 0 marks the last condition, whose actions then run to the tag end.
    EXPECT_EQ(cond.nextOffset == 0, i == 2);
    int n = 0;
    while (ReadAction(c.r, a)) {
      ++n;
      // The bodies are not read here, so only the jump to a.next gets past the strings of GetURL.
      c.r.position = a.next;
    }
    EXPECT_EQ(n, actionCounts[i]) << i;
    // The false from ReadAction comes after the end code is consumed, which already puts the
    // reader at the next condition. The third list has nothing but that code.
    EXPECT_EQ(c.r.position, cond.end) << i;
    // Starts the next round at the right place even if the check above failed, so that one bad
    // list does not fail the others.
    c.r.position = cond.end;
  }
  EXPECT_EQ(c.r.position, c.r.tagEnd);
}

TEST(Records, SoundInfoOfEveryFlagAndItsEnvelope) {
  std::vector<zrv::EnvelopePoint> ten;
  for (uint32_t i = 0; i < 10; ++i) ten.push_back({i * 1000, uint16_t(i), uint16_t(32768 - i)});
  const zrv::SoundInfo infos[] = {
      {},
      {1, 44100u, std::nullopt, std::nullopt, std::nullopt},
      {2, std::nullopt, 88200u, uint16_t{3}, std::nullopt},
      {0, 5u, 6u, uint16_t{7}, std::vector<zrv::EnvelopePoint>{{1, 2, 3}}},
      {0, std::nullopt, std::nullopt, std::nullopt, ten},
  };
  for (const zrv::SoundInfo &w : infos) {
    zrv::TagStream t;
    t.StartSound(33, w);
    // The same info is written a second time under another id, for the pass that only skips.
    t.StartSound(34, w);
    ByteVector bytes = t.bytes();
    TagReader r;
    ReaderInit(r, bytes.data(), 0, static_cast<int32_t>(bytes.size()));
    ASSERT_EQ(NextTag(r, r.extent), kTagStartSound);
    EXPECT_EQ(ReadU16(r), 33);
    SoundInfo info;
    ReadSoundInfo(r, &info);
    // With ten points this holds only if the two that are not kept are read as well.
    EXPECT_EQ(r.position, r.tagEnd);
    EXPECT_EQ(info.sync, w.sync);
    // A field missing from the stream reads as 0, so flags are needed to tell it from a stored 0.
    EXPECT_EQ(info.inPoint, w.inPoint.value_or(0));
    EXPECT_EQ(info.outPoint, w.outPoint.value_or(0));
    EXPECT_EQ(info.loopCount, w.loops.value_or(0));
    EXPECT_EQ((info.flags & kSoundHasEnvelope) != 0, w.envelope.has_value());
    size_t points = w.envelope ? w.envelope->size() : 0;
    EXPECT_EQ(info.declaredPoints, points);
    // At most eight points are kept, while declaredPoints still gives the number in the stream.
    EXPECT_EQ(info.pointCount, std::min<size_t>(points, 8));
    for (int i = 0; i < info.pointCount; ++i) {
      EXPECT_EQ(info.points[i].position, (*w.envelope)[i].position);
      EXPECT_EQ(info.points[i].right, (*w.envelope)[i].right);
    }
    // Without a record to fill it only skips, by the same bytes.
    r.position = r.tagEnd;
    ASSERT_EQ(NextTag(r, r.extent), kTagStartSound);
    EXPECT_EQ(ReadU16(r), 34);
    ReadSoundInfo(r, nullptr);
    EXPECT_EQ(r.position, r.tagEnd);
  }
}

TEST(Records, SoundFormatBytes) {
  uint8_t f = zrv::SoundFormat(kSoundAdpcm, 22050, true, false);
  EXPECT_EQ(SoundCompression(f), kSoundAdpcm);
  EXPECT_EQ(SoundSampleRate(f), 22050);
  EXPECT_TRUE(SoundIs16Bit(f));
  EXPECT_FALSE(SoundIsStereo(f));
  f = zrv::SoundFormat(kSoundUncompressed, 5512, false, true);
  // Only the stereo bit is set: no compression, the lowest rate and 8-bit samples are all zeros.
  EXPECT_EQ(f, 0x01);
  EXPECT_EQ(SoundSampleRate(f), 5512);
  EXPECT_TRUE(SoundIsStereo(f));
  // 0x0C has both rate bits set, 3 being the highest of the four rates.
  EXPECT_EQ(SoundSampleRate(0x0C), 44100);
}

TEST(Records, TextRecordsAndTheirGlyphs) {
  zrv::Text text;
  text.bounds = {0, 2000, -300, 100};
  text.matrix = {0x10000, 0, 0, 0x10000, 100, 200};
  zrv::TextRun first;
  first.fontId = 7;
  first.height = 1024;
  first.color = zrv::Rgba{1, 2, 3, 128};
  first.x = -20;
  first.y = 300;
  // These values set the field widths for the whole text: index 13 needs 4 bits, and advance 500
  // needs 9 and a sign bit, 10 in all. The -40 checks that the sign is kept.
  first.glyphs = {{0, 500}, {13, -40}, {2, 0}};
  zrv::TextRun second;
  second.x = 999;
  second.glyphs = {{1, 1}};
  text.runs = {first, second};
  for (int version : {1, 2}) {
    bool alpha = version == 2;
    zrv::TagStream t;
    t.DefineText(8, text, version);
    Body b(t);
    EXPECT_EQ(b.code, alpha ? kTagDefineText2 : kTagDefineText);
    EXPECT_EQ(ReadU16(b.r), 8);
    EXPECT_EQ(ReadRect(b.r), text.bounds);
    EXPECT_EQ(ReadMatrix(b.r), text.matrix);
    // The widths are stored once, ahead of the records, and must be handed to each ReadTextGlyph
    // call.
    int glyphBits = ReadU8(b.r);
    int advanceBits = ReadU8(b.r);
    EXPECT_EQ(glyphBits, 4);
    EXPECT_EQ(advanceBits, 10);
    TextRecord rec;
    ASSERT_TRUE(ReadTextRecord(b.r, alpha, rec));
    EXPECT_EQ(rec.flags, kTextHasFont | kTextHasColor | kTextHasXOffset | kTextHasYOffset);
    EXPECT_EQ(rec.fontId, 7);
    EXPECT_EQ(rec.height, 1024);
    EXPECT_EQ(rec.color, (WideColor{3, 2, 1, uint16_t(alpha ? 128 : 255)}));
    EXPECT_EQ(rec.x, -20);
    EXPECT_EQ(rec.y, 300);
    // Stops the test on a wrong count, as the loop below reads by the written glyphs and would run
    // into the next record.
    ASSERT_EQ(rec.glyphCount, 3);
    for (const zrv::Glyph &g : first.glyphs) {
      TextGlyph read = ReadTextGlyph(b.r, glyphBits, advanceBits);
      EXPECT_EQ(read.index, g.index);
      EXPECT_EQ(read.advance, g.advance);
    }
    ASSERT_TRUE(ReadTextRecord(b.r, alpha, rec));  // starts at the next whole byte
    EXPECT_EQ(rec.flags, kTextHasXOffset);
    EXPECT_EQ(rec.x, 999);
    // The second run names no font and reads as 0, not as the 7 before it. Keeping the font in
    // force is up to the caller.
    EXPECT_EQ(rec.fontId, 0);
    ASSERT_EQ(rec.glyphCount, 1);
    EXPECT_EQ(ReadTextGlyph(b.r, glyphBits, advanceBits).advance, 1);
    EXPECT_FALSE(ReadTextRecord(b.r, alpha, rec));
    EXPECT_EQ(b.r.position, b.r.tagEnd);
  }
}

TEST(Records, ActionsAreSteppedByTheirLengths) {
  zrv::Actions actions;
  actions.NextFrame().PreviousFrame().Play().Stop().ToggleQuality().StopSounds();
  actions.GotoFrame(513).GetURL("page.html", "_blank").WaitForFrame(9, 2).SetTarget("").GotoLabel("Loop");
  // Two strings with their terminators and four more bytes make a body of 8.
  zrv::Bytes longer;
  longer.string("a").string("b").u32(0xDEADBEEF);
  actions.Raw(kActionGetURL, longer.data());  // longer than its two strings
  actions.Raw(0x30).Raw(0x99, {1, 2, 3});      // codes the player does not know
  zrv::TagStream t;
  t.DoAction(actions);
  Body b(t);
  ASSERT_EQ(b.code, kTagDoAction);
  const uint8_t codes[] = {kActionNextFrame, kActionPreviousFrame, kActionPlay, kActionStop,
                           kActionToggleQuality, kActionStopSounds, kActionGotoFrame, kActionGetURL,
                           kActionWaitForFrame, kActionSetTarget, kActionGotoLabel, kActionGetURL,
                           0x30, 0x99};
  ActionRecord a;
  for (uint8_t code : codes) {
    ASSERT_TRUE(ReadAction(b.r, a));
    EXPECT_EQ(a.code, code);
    EXPECT_EQ(a.body, b.r.position);
    switch (code) {
      case kActionGotoFrame:
        EXPECT_EQ(ReadU16(b.r), 513);
        break;
      case kActionGetURL: {
        char *url = ReadString(b.r);
        char *target = ReadString(b.r);
        // The list holds two GetURL actions and the length tells them apart: 8 here, 17 for the
        // page and its target.
        if (a.length == longer.size()) {
          EXPECT_STREQ(url, "a");
          EXPECT_EQ(a.next, b.r.position + 4);  // the next action starts after the length
        } else {
          EXPECT_STREQ(url, "page.html");
          EXPECT_STREQ(target, "_blank");
          EXPECT_EQ(a.next, b.r.position);
        }
        // ReadString returns memory that the caller owns and must release with MemFree.
        MemFree(url);
        MemFree(target);
        break;
      }
      case kActionWaitForFrame:
        EXPECT_EQ(ReadU16(b.r), 9);
        EXPECT_EQ(ReadU8(b.r), 2);
        break;
      // Codes below 0x80 have no length field, so even an unknown one is passed over with an empty
      // body. 0x99 has the high bit and brings its length of 3.
      case 0x30:
        EXPECT_EQ(a.length, 0);
        EXPECT_EQ(a.next, a.body);
        break;
      case 0x99:
        EXPECT_EQ(a.length, 3);
        break;
      default:
        break;
    }
    // Always goes by the length, which skips bodies that were not read, such as the label, and
    // bytes left after the strings.
    b.r.position = a.next;
  }
  EXPECT_FALSE(ReadAction(b.r, a));
  EXPECT_EQ(b.r.position, b.r.tagEnd);
  // An action whose length runs past the tag end stops there, and so does the list.
  constexpr uint16_t kHeader = kTagDoAction << 6 | 6;  // a 6-byte DoAction body
  // Header and length are low byte first. The action claims 64 bytes but only 3 follow: code,
  // length and these make up the 6 of the tag.
  ByteVector cut = {kHeader & 0xFF, kHeader >> 8, kActionGotoLabel, 64, 0, 'x', 'y', 'z'};
  TagReader r;
  ReaderInit(r, cut.data(), 0, static_cast<int32_t>(cut.size()));
  ASSERT_EQ(NextTag(r, r.extent), kTagDoAction);
  ASSERT_TRUE(ReadAction(r, a));
  // The declared length is kept as it stands; only next is held to the tag end.
  EXPECT_EQ(a.length, 64);
  EXPECT_EQ(a.next, r.tagEnd);
  r.position = a.next;
  EXPECT_FALSE(ReadAction(r, a));
}

TEST(Records, LosslessHeadersAndTheirSizes) {
  zrv::Lossless mapped = {3, 5, 2, {{255, 0, 0, 255}, {0, 0, 255, 128}}, {{0, 1, 0, 1, 0}, {1, 1, 1, 1, 1}}};
  zrv::Lossless high = {4, 3, 1, {}, {{0x7C, 0x00, 0x03, 0xE0, 0x00, 0x1F}}};
  zrv::Lossless full = {5, 1, 1, {}, {{0x80, 0x40, 0x20, 0x10}}};
  struct Row {
    zrv::Lossless image;
    bool alpha;
    uint32_t rowBytes;
  };
  // Rows are padded to a multiple of 4 bytes: five 1-byte pixels take 8, and three 2-byte pixels
  // take 8 as well.
  const Row rows[] = {{mapped, false, 8}, {mapped, true, 8}, {high, false, 8}, {full, true, 4}};
  for (const Row &row : rows) {
    zrv::TagStream t;
    t.DefineBitsLossless(40, row.image, row.alpha);
    Body b(t);
    EXPECT_EQ(b.code, row.alpha ? kTagDefineBitsLossless2 : kTagDefineBitsLossless);
    EXPECT_EQ(b.r.position, 6);  // the long header, always
    LosslessHeader h;
    ReadLosslessHeader(b.r, h);
    EXPECT_EQ(h.id, 40);
    EXPECT_EQ(h.format, row.image.format);
    EXPECT_EQ(h.width, row.image.width);
    EXPECT_EQ(h.height, row.image.height);
    EXPECT_EQ(h.colorCount, row.image.table.size());
    EXPECT_EQ(LosslessRowBytes(h.format, h.width), row.rowBytes);
    // The zlib stream holds exactly the bytes the header promises.
    ByteVector packed(b.data.begin() + b.r.position, b.data.begin() + b.r.tagEnd);
    // The 16 spare bytes let a stream slightly longer than promised unpack, so that it shows up as
    // a wrong size.
    ByteVector unpacked(LosslessDataBytes(h, row.alpha) + 16);
    // Goes in as the room available and comes out as the number of bytes unpacked.
    uLongf size = static_cast<uLongf>(unpacked.size());
    ASSERT_EQ(uncompress(unpacked.data(), &size, packed.data(), static_cast<uLong>(packed.size())), Z_OK);
    EXPECT_EQ(size, LosslessDataBytes(h, row.alpha));
  }
  // Formats 0 to 5 use 1, 2, 4, 8, 16 and 32 bits a pixel. Bits round up to bytes and bytes to a
  // multiple of 4: 33 pixels of 1 bit take 5 bytes, hence 8. An unknown format gives 0.
  const struct {
    uint8_t format;
    uint16_t width;
    uint32_t bytes;
  } sizes[] = {{0, 1, 4},  {0, 33, 8},   {1, 16, 4},  {2, 9, 8},     {3, 5, 8},
               {4, 3, 8},  {5, 7, 28},   {5, 65535, 262140},          {6, 10, 0}};
  for (const auto &s : sizes) EXPECT_EQ(LosslessRowBytes(s.format, s.width), s.bytes) << int(s.format);
  LosslessHeader huge = {1, kLossless32, 65535, 65535, 0};
  // The product is about 17 billion, so it must be formed in 64 bits on both sides; a 32-bit size
  // would wrap to a much smaller number.
  EXPECT_EQ(LosslessDataBytes(huge, true), uint64_t{65535} * 262140);  // beyond 32 bits
}

}  // namespace
}  // namespace vp
