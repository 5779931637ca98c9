/*
 * vprecord.h: the compound records of ZRV tag bodies, read into plain
 * records for the parts of the player that act on them.
 *
 * Each reader starts at the reader's position and leaves it just after the
 * record (for bit-field records: within the last byte, bits left over).
 * Counts from the file are consumed whole: a gradient keeps its first 8
 * stops and an envelope its first 8 points, but every stop and point is
 * read, so the reading stays in step with the file.  A record cut short by
 * the tag end reads as zeros beyond it (see vptag.h).
 */
#ifndef VECPLAY_VPRECORD_H
#define VECPLAY_VPRECORD_H

#include <cstdint>

#include "vpcolor.h"
#include "vpgeom.h"
#include "vptag.h"

namespace vp {

// Style arrays.

// A count of styles: a U8, where 255 escapes to a U16.
uint16_t ReadStyleCount(TagReader &r);

// Fill style types; the whole byte goes to the fill layer.
constexpr uint8_t kFillSolidType = 0x00;
constexpr uint8_t kFillLinearGradient = 0x10;
constexpr uint8_t kFillRadialGradient = 0x12;
constexpr uint8_t kFillTiledBitmap = 0x40;
constexpr uint8_t kFillClippedBitmap = 0x41;
constexpr uint8_t kFillGradientBit = 0x10;  // tested first
constexpr uint8_t kFillBitmapBit = 0x40;

constexpr bool FillIsGradient(uint8_t type) { return (type & kFillGradientBit) != 0; }
constexpr bool FillIsBitmap(uint8_t type) { return !FillIsGradient(type) && (type & kFillBitmapBit) != 0; }

struct FillStyle {
  uint8_t type;
  FixedMatrix matrix;       // gradient or bitmap fills; the identity for solid ones
  GradientRecord gradient;  // gradient fills: the first 8 stops (colours as bytes)
  uint8_t declaredStops;    // the stop count the file gave
  uint16_t bitmapId;        // bitmap fills
  WideColor color;          // solid fills
};
void ReadFillStyle(TagReader &r, bool withAlpha, FillStyle &style);

struct LineStyle {
  uint16_t width;  // twips
  WideColor color;
};
void ReadLineStyle(TagReader &r, bool withAlpha, LineStyle &style);

// The bit widths of the style indexes of the shape records that follow.
struct StyleIndexBits {
  uint16_t fill;
  uint16_t line;
};
// Aligns, then UB[4] fill-index bits, UB[4] line-index bits.
StyleIndexBits ReadStyleIndexBits(TagReader &r);

// Shape records.

constexpr uint8_t kShapeMoveTo = 0x01;
constexpr uint8_t kShapeFill0 = 0x02;
constexpr uint8_t kShapeFill1 = 0x04;
constexpr uint8_t kShapeLine = 0x08;
constexpr uint8_t kShapeNewStyles = 0x10;

enum class ShapeRecordKind : uint8_t { Edge, StyleChange, End };

struct ShapeRecord {
  ShapeRecordKind kind;
  // Edges: a curve's control point from the previous point and its end
  // from the control point; a straight edge's end from the previous point.
  bool straight;
  Point control;
  Point anchor;
  // Style changes: the state flags and the fields they announce.
  uint8_t flags;
  Point moveTo;  // absolute, in shape units
  uint16_t fill0;
  uint16_t fill1;
  uint16_t line;
};
// Reads one record from consecutive bits.  After a style change with
// kShapeNewStyles the new fill and line style arrays and index widths
// follow: the caller reads them (ReadStyleCount, ..., ReadStyleIndexBits)
// before the next record.
void DecodeShapeRecord(TagReader &r, StyleIndexBits bits, ShapeRecord &record);

// Morph style arrays (DefineMorphShape): colours are always RGBA.
struct MorphGradientStop {
  uint8_t startRatio;
  uint32_t startColor;  // packed (PackColor)
  uint8_t endRatio;
  uint32_t endColor;
};

struct MorphFillStyle {
  uint8_t type;
  FixedMatrix startMatrix;
  FixedMatrix endMatrix;
  uint8_t stopCount;      // stops kept, at most kGradientStops
  uint8_t declaredStops;  // the stop count the file gave
  MorphGradientStop stops[kGradientStops];
  uint16_t bitmapId;
  WideColor startColor;  // solid fills
  WideColor endColor;
};
void ReadMorphFillStyle(TagReader &r, MorphFillStyle &style);

struct MorphLineStyle {
  uint16_t startWidth;
  uint16_t endWidth;
  WideColor startColor;
  WideColor endColor;
};
void ReadMorphLineStyle(TagReader &r, MorphLineStyle &style);

// Buttons.

constexpr uint8_t kButtonLayerUp = 0x01;
constexpr uint8_t kButtonLayerOver = 0x02;
constexpr uint8_t kButtonLayerDown = 0x04;
constexpr uint8_t kButtonLayerHit = 0x08;

struct ButtonRecord {
  uint8_t states;  // the kButtonLayer flags: the states it shows in, or its hit area
  uint16_t characterId;
  uint16_t depth;
  FixedMatrix matrix;
  ColorTransform cxform;  // DefineButton2 only; the identity otherwise
};
// False at the record that ends the list (states 0).
bool ReadButtonRecord(TagReader &r, bool withCxform, ButtonRecord &record);

// A condition-action record of DefineButton2: the actions run on the
// button transitions whose bits are set in conditions.
struct ButtonCondition {
  int32_t start;        // position of the record
  uint16_t nextOffset;  // from start to the next record; 0 for the last
  uint16_t conditions;
  int32_t actions;      // position of the first action record
  int32_t end;          // where the next record starts, or the reader's end for the last
};
void ReadButtonCondition(TagReader &r, ButtonCondition &record);

// SOUNDINFO (StartSound, DefineButtonSound).

constexpr uint8_t kSoundHasInPoint = 0x01;
constexpr uint8_t kSoundHasOutPoint = 0x02;
constexpr uint8_t kSoundHasLoops = 0x04;
constexpr uint8_t kSoundHasEnvelope = 0x08;
constexpr uint8_t kSoundSyncNoMultiple = 1;  // do not start while playing
constexpr uint8_t kSoundSyncStop = 2;        // stop the sound
constexpr int kEnvelopePoints = 8;

struct SoundEnvelopePoint {
  uint32_t position;  // samples at 44.1 kHz
  uint16_t left;
  uint16_t right;
};

struct SoundInfo {
  uint8_t flags;  // the kSoundHas fields present
  uint8_t sync;   // flags >> 4
  uint32_t inPoint;   // samples at 44.1 kHz; 0 when absent
  uint32_t outPoint;  // likewise
  uint16_t loopCount;
  uint8_t declaredPoints;  // the envelope's point count in the file
  uint8_t pointCount;      // points kept, at most kEnvelopePoints
  SoundEnvelopePoint points[kEnvelopePoints];
};
// Reads a SOUNDINFO into info, or only skips it when info is null.
void ReadSoundInfo(TagReader &r, SoundInfo *info);

// The sound format byte (DefineSound, SoundStreamHead).
constexpr uint8_t kSoundUncompressed = 0;
constexpr uint8_t kSoundAdpcm = 1;
constexpr uint8_t SoundCompression(uint8_t format) { return format >> 4; }
constexpr int32_t SoundSampleRate(uint8_t format) {
  constexpr int32_t kRates[] = {5512, 11025, 22050, 44100};
  return kRates[(format >> 2) & 3];
}
constexpr bool SoundIs16Bit(uint8_t format) { return (format & 0x02) != 0; }
constexpr bool SoundIsStereo(uint8_t format) { return (format & 0x01) != 0; }

// Text records (DefineText, DefineText2).

constexpr uint8_t kTextHasXOffset = 0x01;
constexpr uint8_t kTextHasYOffset = 0x02;
constexpr uint8_t kTextHasColor = 0x04;
constexpr uint8_t kTextHasFont = 0x08;

struct TextRecord {
  uint8_t flags;  // the kTextHas fields present
  uint16_t fontId;
  WideColor color;
  int16_t x;
  int16_t y;
  uint16_t height;  // twips
  uint8_t glyphCount;
};
// False at the record that ends the text (flags 0).  The glyph entries
// follow: glyphCount times ReadTextGlyph.
bool ReadTextRecord(TagReader &r, bool withAlpha, TextRecord &record);

struct TextGlyph {
  uint32_t index;   // into the font's glyphs
  int32_t advance;  // twips
};
TextGlyph ReadTextGlyph(TagReader &r, int glyphBits, int advanceBits);

// Action records.

struct ActionRecord {
  uint8_t code;
  uint16_t length;  // body bytes (codes of 0x80 and above)
  int32_t body;     // position of the body
  int32_t next;     // position of the next action, whatever the body's fields take
};
// Reads an action header and leaves the position at its body; false at
// the action that ends the list (code 0), which the end of the reader also
// gives.
bool ReadAction(TagReader &r, ActionRecord &action);

// Lossless bitmaps (DefineBitsLossless, DefineBitsLossless2).

constexpr uint8_t kLosslessMapped8 = 3;  // formats 0..3 are colour-mapped
constexpr uint8_t kLossless15 = 4;       // x-red-green-blue 1:5:5:5, big-endian
constexpr uint8_t kLossless32 = 5;       // alpha, red, green, blue

struct LosslessHeader {
  uint16_t id;
  uint8_t format;
  uint16_t width;
  uint16_t height;
  uint16_t colorCount;  // colour-table entries (1..256) for formats 0..3, else 0
};
// Reads the fields before the zlib stream, leaving the position at it.
void ReadLosslessHeader(TagReader &r, LosslessHeader &header);
// Bits per pixel of a format (1, 2, 4, 8, 16, 32); 0 for an unknown one.
int LosslessBitsPerPixel(uint8_t format);
// Bytes of one pixel row, padded to a multiple of 4.
uint32_t LosslessRowBytes(uint8_t format, uint16_t width);
// Bytes the zlib stream holds when whole: the colour table (3 bytes an
// entry, 4 with alpha), then the rows.
uint64_t LosslessDataBytes(const LosslessHeader &header, bool withAlpha);

}  // namespace vp

#endif
