// vprecord.cpp: readers of the compound records of tag bodies.
#include "vprecord.h"

#include <algorithm>

namespace vp {

namespace {

// The largest count a single byte can carry is 254; a count of exactly 255 has to use the escaped
// form.
constexpr uint8_t kEscapedCount = 255;

// Narrows the 16-bit channels to bytes. It does not check i, so callers test it against
// kGradientStops first.
void storeStop(GradientRecord &g, int i, uint8_t ratio, const WideColor &c) {
  g.ratios[i] = ratio;
  g.colors[i][0] = static_cast<uint8_t>(c.red);
  g.colors[i][1] = static_cast<uint8_t>(c.green);
  g.colors[i][2] = static_cast<uint8_t>(c.blue);
  g.colors[i][3] = static_cast<uint8_t>(c.alpha);
}

// Turns an offset from the file into a position no later than the reader's end; offset 0 gives the
// end itself. With start 100, offset 50 and end 120 the result is 120. The sum is made in 64 bits
// so that it cannot overflow before it is limited.
int32_t boundedEnd(const TagReader &r, int32_t start, uint16_t offset) {
  int32_t end = ReaderEnd(r);
  if (offset == 0) return end;
  return static_cast<int32_t>(std::min<int64_t>(int64_t{start} + offset, end));
}

}  // namespace

uint16_t ReadStyleCount(TagReader &r) {
  uint8_t count = ReadU8(r);
  return count == kEscapedCount ? ReadU16(r) : count;
}

void ReadFillStyle(TagReader &r, bool withAlpha, FillStyle &style) {
  style = {};
  style.matrix = kIdentityMatrix;
  style.type = ReadU8(r);
  // The gradient bit wins: type 0x50 has both bits and reads as a gradient. A type with neither
  // bit, such as 0x01, falls to the last branch and reads as a solid colour.
  if (FillIsGradient(style.type)) {
    style.matrix = ReadMatrix(r);
    style.declaredStops = ReadU8(r);
    style.gradient.count = std::min<uint8_t>(style.declaredStops, kGradientStops);
    // The bound is declaredStops, not gradient.count: with 12 stops declared, stops 8 to 11 are
    // read and dropped.
    for (int i = 0; i < style.declaredStops; ++i) {
      uint8_t ratio = ReadU8(r);
      WideColor color = ReadRGB(r, withAlpha);
      if (i < kGradientStops) storeStop(style.gradient, i, ratio, color);
    }
  } else if (FillIsBitmap(style.type)) {
    style.bitmapId = ReadU16(r);
    style.matrix = ReadMatrix(r);
  } else {
    style.color = ReadRGB(r, withAlpha);
  }
}

void ReadLineStyle(TagReader &r, bool withAlpha, LineStyle &style) {
  style.width = ReadU16(r);
  style.color = ReadRGB(r, withAlpha);
}

StyleIndexBits ReadStyleIndexBits(TagReader &r) {
  AlignBits(r);
  StyleIndexBits bits;
  // Four bits each, so both widths lie in 0..15.
  bits.fill = static_cast<uint16_t>(ReadUBits(r, 4));
  bits.line = static_cast<uint16_t>(ReadUBits(r, 4));
  return bits;
}

void DecodeShapeRecord(TagReader &r, StyleIndexBits bits, ShapeRecord &record) {
  // Clearing first gives absent fields the value 0, which the axis-aligned edges rely on for their
  // other coordinate. Callers need flags to tell a style index of 0 from one that was not sent.
  record = {};
  if (ReadUBits(r, 1)) {
    record.kind = ShapeRecordKind::Edge;
    record.straight = ReadUBits(r, 1) != 0;
    // The stored width is two less than the real one: 0 means 2 bits and 15 means 17.
    int n = static_cast<int>(ReadUBits(r, 4)) + 2;
    if (!record.straight) {
      record.control.x = ReadSBits(r, n);
      record.control.y = ReadSBits(r, n);
      record.anchor.x = ReadSBits(r, n);
      record.anchor.y = ReadSBits(r, n);
    } else if (ReadUBits(r, 1)) {  // a general line
      record.anchor.x = ReadSBits(r, n);
      record.anchor.y = ReadSBits(r, n);
    } else if (ReadUBits(r, 1)) {  // vertical
      record.anchor.y = ReadSBits(r, n);
    } else {
      record.anchor.x = ReadSBits(r, n);
    }
    return;
  }
  record.flags = static_cast<uint8_t>(ReadUBits(r, 5));
  // A type bit of 0 and five zero flags end the shape. Zeros read past the tag end look the same,
  // so a shape that is cut short still ends.
  if (record.flags == 0) {
    record.kind = ShapeRecordKind::End;
    return;
  }
  record.kind = ShapeRecordKind::StyleChange;
  if (record.flags & kShapeMoveTo) {
    // Unlike an edge's width, this one is used as read, 0 to 31.
    int n = static_cast<int>(ReadUBits(r, 5));
    record.moveTo.x = ReadSBits(r, n);
    record.moveTo.y = ReadSBits(r, n);
  }
  // The index fields follow the move in this fixed order, in the widths the caller passes.
  if (record.flags & kShapeFill0) record.fill0 = static_cast<uint16_t>(ReadUBits(r, bits.fill));
  if (record.flags & kShapeFill1) record.fill1 = static_cast<uint16_t>(ReadUBits(r, bits.fill));
  if (record.flags & kShapeLine) record.line = static_cast<uint16_t>(ReadUBits(r, bits.line));
}

void ReadMorphFillStyle(TagReader &r, MorphFillStyle &style) {
  style = {};
  style.startMatrix = style.endMatrix = kIdentityMatrix;
  style.type = ReadU8(r);
  if (FillIsGradient(style.type)) {
    style.startMatrix = ReadMatrix(r);
    style.endMatrix = ReadMatrix(r);
    style.declaredStops = ReadU8(r);
    style.stopCount = std::min<uint8_t>(style.declaredStops, kGradientStops);
    for (int i = 0; i < style.declaredStops; ++i) {
      // Start and end values alternate within each stop, so both sides share one count.
      MorphGradientStop stop;
      stop.startRatio = ReadU8(r);
      stop.startColor = ReadPackedRGB(r, true);
      stop.endRatio = ReadU8(r);
      stop.endColor = ReadPackedRGB(r, true);
      if (i < kGradientStops) style.stops[i] = stop;
    }
  } else if (FillIsBitmap(style.type)) {
    style.bitmapId = ReadU16(r);
    style.startMatrix = ReadMatrix(r);
    style.endMatrix = ReadMatrix(r);
  } else {
    style.startColor = ReadRGB(r, true);
    style.endColor = ReadRGB(r, true);
  }
}

void ReadMorphLineStyle(TagReader &r, MorphLineStyle &style) {
  style.startWidth = ReadU16(r);
  style.endWidth = ReadU16(r);
  style.startColor = ReadRGB(r, true);
  style.endColor = ReadRGB(r, true);
}

bool ReadButtonRecord(TagReader &r, bool withCxform, ButtonRecord &record) {
  record = {};
  record.states = ReadU8(r);
  // The end of the list is this one byte. The other fields then stay zero, the matrix included,
  // which is not the identity.
  if (record.states == 0) return false;
  record.characterId = ReadU16(r);
  record.depth = ReadU16(r);
  record.matrix = ReadMatrix(r);
  record.cxform = withCxform ? ReadCxform(r, true) : kIdentityCxform;
  return true;
}

void ReadButtonCondition(TagReader &r, ButtonCondition &record) {
  // Taken before the offset is read, because the offset counts from its own first byte.
  record.start = r.position;
  record.nextOffset = ReadU16(r);
  record.conditions = ReadU16(r);
  record.actions = r.position;
  record.end = boundedEnd(r, record.start, record.nextOffset);
}

void ReadSoundInfo(TagReader &r, SoundInfo *info) {
  // A null info is pointed at this local, so skipping runs the same reads as keeping and moves the
  // reader equally far.
  SoundInfo skipped;
  SoundInfo &out = info != nullptr ? *info : skipped;
  out = {};
  out.flags = ReadU8(r);
  // The low four bits say which fields follow. Flags 0x25 give sync 2, an in point and a loop
  // count.
  out.sync = static_cast<uint8_t>(out.flags >> 4);
  if (out.flags & kSoundHasInPoint) out.inPoint = ReadU32(r);
  if (out.flags & kSoundHasOutPoint) out.outPoint = ReadU32(r);
  if (out.flags & kSoundHasLoops) out.loopCount = ReadU16(r);
  if (out.flags & kSoundHasEnvelope) {
    out.declaredPoints = ReadU8(r);
    out.pointCount = std::min<uint8_t>(out.declaredPoints, kEnvelopePoints);
    for (int i = 0; i < out.declaredPoints; ++i) {
      SoundEnvelopePoint point;
      point.position = ReadU32(r);
      point.left = ReadU16(r);
      point.right = ReadU16(r);
      if (i < kEnvelopePoints) out.points[i] = point;
    }
  }
}

bool ReadTextRecord(TagReader &r, bool withAlpha, TextRecord &record) {
  record = {};
  record.flags = ReadU8(r);
  if (record.flags == 0) return false;
  if (record.flags & kTextHasFont) record.fontId = ReadU16(r);
  if (record.flags & kTextHasColor) record.color = ReadRGB(r, withAlpha);
  if (record.flags & kTextHasXOffset) record.x = ReadS16(r);
  if (record.flags & kTextHasYOffset) record.y = ReadS16(r);
  // The height shares the font's flag but is stored after the colour and offsets, so it cannot be
  // read together with fontId.
  if (record.flags & kTextHasFont) record.height = ReadU16(r);
  record.glyphCount = ReadU8(r);
  return true;
}

TextGlyph ReadTextGlyph(TagReader &r, int glyphBits, int advanceBits) {
  TextGlyph glyph;
  glyph.index = ReadUBits(r, glyphBits);
  glyph.advance = ReadSBits(r, advanceBits);
  return glyph;
}

bool ReadAction(TagReader &r, ActionRecord &action) {
  action = {};
  action.code = ReadU8(r);
  if (action.code == 0) return false;
  if (action.code & kActionHasBody) action.length = ReadU16(r);
  action.body = r.position;
  // Length 0 is handled apart because boundedEnd takes 0 as "up to the end", which would skip the
  // remaining actions.
  action.next = action.length != 0 ? boundedEnd(r, action.body, action.length) : action.body;
  return true;
}

void ReadLosslessHeader(TagReader &r, LosslessHeader &header) {
  header.id = ReadU16(r);
  header.format = ReadU8(r);
  header.width = ReadU16(r);
  header.height = ReadU16(r);
  // The file stores the count less one: byte 255 means 256 entries, which needs the 16-bit field.
  header.colorCount = header.format <= kLosslessMapped8 ? static_cast<uint16_t>(ReadU8(r) + 1) : 0;
}

int LosslessBitsPerPixel(uint8_t format) { return DepthBits(format); }

uint32_t LosslessRowBytes(uint8_t format, uint16_t width) {
  uint32_t bits = static_cast<uint32_t>(width) * LosslessBitsPerPixel(format);
  // Rounds up to whole 32-bit words: 10 pixels at 8 bits are 80 bits, so 3 words or 12 bytes.
  return (bits + 31) / 32 * 4;
}

uint64_t LosslessDataBytes(const LosslessHeader &header, bool withAlpha) {
  uint64_t table = static_cast<uint64_t>(header.colorCount) * (withAlpha ? 4 : 3);
  // The product needs 64 bits: 65535 rows of 262140 bytes come to about 17 thousand million.
  return table + static_cast<uint64_t>(header.height) * LosslessRowBytes(header.format, header.width);
}

}  // namespace vp
