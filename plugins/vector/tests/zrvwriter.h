/*
 * zrvwriter.h: writes ZRV movies for the tests, from small descriptions.
 *
 * The only source of ZRV files in the tree.  A Movie is a file header, a
 * movie header and a TagStream; a TagStream is tags appended in order, each
 * from a description (shapes with their fills and lines, morph shapes,
 * fonts and texts, buttons, sounds, bitmaps, actions, sprites, labels) or
 * from raw body bytes.  Field widths are the smallest that hold the values
 * unless a description asks for wider ones; tag headers are short when the
 * body fits and the tag allows it, unless a tag asks for the long form.
 *
 * The writer is written from the file format alone and shares no code with
 * the player's reader: only the in-memory record types (vp::FixedRect,
 * vp::FixedMatrix, vp::ColorTransform) and the table of tag codes.  A
 * description the format cannot carry (a value wider than its field) stops
 * the test with a message.
 */
#ifndef VECPLAY_TESTS_ZRVWRITER_H
#define VECPLAY_TESTS_ZRVWRITER_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vpcolor.h"
#include "vpgeom.h"
#include "vptag.h"

namespace zrv {

using ByteVector = std::vector<uint8_t>;

// Bytes and bit fields as the format lays them out: integers little-endian,
// bit fields from the most significant bit; a byte write after bit fields
// starts at the next whole byte.
class Bytes {
 public:
  Bytes &u8(uint32_t v);
  Bytes &u16(uint32_t v);
  Bytes &u32(uint32_t v);
  Bytes &s16(int32_t v) { return u16(static_cast<uint16_t>(v)); }
  Bytes &raw(const ByteVector &bytes);
  Bytes &string(const std::string &text);  // with its terminating zero
  Bytes &ub(uint32_t v, int n);
  Bytes &sb(int32_t v, int n);
  Bytes &align();
  const ByteVector &data();  // aligned first
  size_t size() const { return out_.size(); }

 private:
  ByteVector out_;
  uint8_t partial_ = 0;
  int partialBits_ = 0;
};

// Bits an unsigned or signed field needs for v (0 needs none).
int UBits(uint32_t v);
int SBits(int32_t v);
int SBits(std::initializer_list<int32_t> values);

struct Rgba {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t alpha = 255;
};

void WriteRGB(Bytes &b, Rgba c, bool withAlpha);
// minBits widens the field (0: the smallest that holds the values).
void WriteRect(Bytes &b, const vp::FixedRect &r, int minBits = 0);
// Writes the scale part when a or d is not 1.0 and the rotate part when b
// or c is not 0.
void WriteMatrix(Bytes &b, const vp::FixedMatrix &m);
// Writes the multipliers when one is not 256 and the adders when one is not 0.
void WriteCxform(Bytes &b, const vp::ColorTransform &cx, bool withAlpha);

// Shapes.

struct GradientStop {
  uint8_t ratio;
  Rgba color;
};

struct Fill {
  uint8_t type = 0x00;
  Rgba color;                 // solid
  vp::FixedMatrix matrix = vp::kIdentityMatrix;  // gradient and bitmap
  std::vector<GradientStop> stops;
  uint16_t bitmapId = 0;
  static Fill Solid(Rgba c);
  static Fill Linear(const vp::FixedMatrix &m, std::vector<GradientStop> stops);
  static Fill Radial(const vp::FixedMatrix &m, std::vector<GradientStop> stops);
  static Fill Bitmap(uint16_t id, const vp::FixedMatrix &m, bool clipped = false);
};

struct Line {
  uint16_t width;
  Rgba color;
};

struct Styles {
  std::vector<Fill> fills;
  std::vector<Line> lines;
  bool escapeCounts = false;  // write both counts with the 255 escape
};

// One shape record: a style change, or a straight or curved edge (deltas
// from the previous point; a curve's end from its control point).
struct Record {
  enum Kind { StyleChange, Straight, Curved } kind = StyleChange;
  std::optional<vp::Point> moveTo;
  std::optional<uint16_t> fill0;
  std::optional<uint16_t> fill1;
  std::optional<uint16_t> line;
  std::optional<Styles> newStyles;
  vp::Point control{};
  vp::Point anchor{};
  int minBits = 0;  // edges: widen the coordinate fields
  static Record Move(int32_t x, int32_t y);
  static Record Style(std::optional<uint16_t> fill0, std::optional<uint16_t> fill1,
                      std::optional<uint16_t> line);
  static Record LineTo(int32_t dx, int32_t dy);
  static Record CurveTo(int32_t cdx, int32_t cdy, int32_t adx, int32_t ady);
};

struct Shape {
  Styles styles;
  std::vector<Record> records;  // the end record follows by itself
};

// A rectangle (twips) filled with the one fill style given, as fill 1.
Shape BoxShape(const vp::FixedRect &box, const Fill &fill);
// The control-polygon bounds of a shape's records, from (0, 0).
vp::FixedRect ShapeBounds(const std::vector<Record> &records);
// The records and the end record, for index widths of fillBits and lineBits.
void WriteShapeRecords(Bytes &b, const std::vector<Record> &records, int fillBits, int lineBits);
// The style arrays and index widths; the widths into the outputs.
void WriteStyles(Bytes &b, const Styles &s, bool withAlpha, int &fillBits, int &lineBits);
// A SHAPE (glyphs, morph ends): index widths (1 fill bit unless given) and records.
void WriteGlyphShape(Bytes &b, const std::vector<Record> &records, int fillBits = 1,
                     int lineBits = 0);

struct MorphStop {
  uint8_t startRatio;
  Rgba startColor;
  uint8_t endRatio;
  Rgba endColor;
};

struct MorphFill {
  uint8_t type = 0x00;
  vp::FixedMatrix startMatrix = vp::kIdentityMatrix;
  vp::FixedMatrix endMatrix = vp::kIdentityMatrix;
  std::vector<MorphStop> stops;
  uint16_t bitmapId = 0;
  Rgba startColor;
  Rgba endColor;
};

struct MorphLine {
  uint16_t startWidth;
  uint16_t endWidth;
  Rgba startColor;
  Rgba endColor;
};

struct MorphShape {
  std::vector<MorphFill> fills;
  std::vector<MorphLine> lines;
  std::vector<Record> start;  // styled records
  std::vector<Record> end;    // the same edges at the end shape, no styles
};

// Texts.

struct Glyph {
  uint32_t index;
  int32_t advance;
};

struct TextRun {
  std::optional<uint16_t> fontId;  // with height
  uint16_t height = 0;
  std::optional<Rgba> color;
  std::optional<int16_t> x;
  std::optional<int16_t> y;
  std::vector<Glyph> glyphs;
};

struct Text {
  vp::FixedRect bounds{0, 0, 0, 0};
  vp::FixedMatrix matrix = vp::kIdentityMatrix;
  std::vector<TextRun> runs;
  int glyphBits = 0;    // 0: the smallest that holds the indexes
  int advanceBits = 0;  // 0: the smallest that holds the advances
};

// Actions, ended by a 0 when written.
class Actions {
 public:
  Actions &NextFrame() { return plain(vp::kActionNextFrame); }
  Actions &PreviousFrame() { return plain(vp::kActionPreviousFrame); }
  Actions &Play() { return plain(vp::kActionPlay); }
  Actions &Stop() { return plain(vp::kActionStop); }
  Actions &ToggleQuality() { return plain(vp::kActionToggleQuality); }
  Actions &StopSounds() { return plain(vp::kActionStopSounds); }
  Actions &GotoFrame(uint16_t frame);
  Actions &GetURL(const std::string &url, const std::string &target);
  Actions &WaitForFrame(uint16_t frame, uint8_t skip);
  Actions &SetTarget(const std::string &path);
  Actions &GotoLabel(const std::string &label);
  // Any code with the body given; a code of 0x80 or more gets its length
  // (declaredLength when given, else the body's size).
  Actions &Raw(uint8_t code, const ByteVector &body = {},
               std::optional<uint16_t> declaredLength = std::nullopt);
  ByteVector bytes() const;  // with the ending 0

 private:
  Actions &plain(uint8_t code) { return Raw(code); }
  ByteVector out_;
};

// Buttons.

struct ButtonPart {
  uint8_t states;
  uint16_t characterId;
  uint16_t depth;
  vp::FixedMatrix matrix = vp::kIdentityMatrix;
  vp::ColorTransform cxform = vp::kIdentityCxform;  // DefineButton2 only
};

struct ButtonCondition {
  uint16_t conditions;
  Actions actions;
};

// Sounds.

struct EnvelopePoint {
  uint32_t position;
  uint16_t left;
  uint16_t right;
};

struct SoundInfo {
  uint8_t sync = 0;  // 1 do not start while playing, 2 stop
  std::optional<uint32_t> inPoint;
  std::optional<uint32_t> outPoint;
  std::optional<uint16_t> loops;
  std::optional<std::vector<EnvelopePoint>> envelope;
};
void WriteSoundInfo(Bytes &b, const SoundInfo &info);

// The sound format byte.
uint8_t SoundFormat(uint8_t compression, int rate, bool sixteenBit, bool stereo);

// PlaceObject2.
struct Place {
  uint16_t depth;
  bool move = false;
  std::optional<uint16_t> characterId;
  std::optional<vp::FixedMatrix> matrix;
  std::optional<vp::ColorTransform> cxform;
  std::optional<uint16_t> ratio;
  std::optional<std::string> name;
  std::optional<uint16_t> clipDepth;
};

// Lossless bitmaps: rows as given (each padded to 4 bytes when written)
// after the colour table of the colour-mapped formats.
struct Lossless {
  uint8_t format;
  uint16_t width;
  uint16_t height;
  std::vector<Rgba> table;      // formats 0..3
  std::vector<ByteVector> rows;  // unpadded
};

enum class Header { Auto, Short, Long };

class TagStream {
 public:
  // A tag from its code and body.  Auto picks the short header when the
  // body has at most 62 bytes and the tag does not need the long form.
  TagStream &Tag(uint16_t code, const ByteVector &body, Header form = Header::Auto);
  TagStream &Tag(uint16_t code, Bytes &body, Header form = Header::Auto) {
    return Tag(code, body.data(), form);
  }
  // Bytes that are not a whole tag (a cut or damaged stream).
  TagStream &Raw(const ByteVector &bytes);

  TagStream &End() { return Tag(vp::kTagEnd, ByteVector{}); }
  TagStream &ShowFrame();
  TagStream &FreeCharacter(uint16_t id);
  TagStream &SetBackgroundColor(Rgba c);
  TagStream &FrameLabel(const std::string &label);
  TagStream &DoAction(const Actions &actions);
  TagStream &DefineShape(uint16_t id, const Shape &shape, int version = 1);
  TagStream &DefineMorphShape(uint16_t id, const MorphShape &morph);
  TagStream &PlaceObject(uint16_t id, uint16_t depth, const vp::FixedMatrix &m,
                         std::optional<vp::ColorTransform> cxform = std::nullopt);
  TagStream &PlaceObject2(const Place &place);
  TagStream &RemoveObject(uint16_t id, uint16_t depth);
  TagStream &RemoveObject2(uint16_t depth);
  TagStream &DefineFont(uint16_t id, const std::vector<std::vector<Record>> &glyphs);
  TagStream &DefineFont2(uint16_t id, const std::string &name,
                         const std::vector<std::vector<Record>> &glyphs, bool wideOffsets);
  TagStream &DefineFontInfo(uint16_t fontId, const std::string &name);
  TagStream &DefineText(uint16_t id, const Text &text, int version = 1);
  TagStream &DefineButton(uint16_t id, const std::vector<ButtonPart> &parts,
                          const Actions &actions);
  TagStream &DefineButton2(uint16_t id, const std::vector<ButtonPart> &parts,
                           const std::vector<ButtonCondition> &conditions,
                           bool trackAsMenu = false);
  // Sounds for the transitions to idle, to over-up, to over-down and back
  // to over-up; an id of 0 has no SOUNDINFO.
  TagStream &DefineButtonSound(uint16_t buttonId, const uint16_t (&sounds)[4],
                               const SoundInfo (&infos)[4]);
  TagStream &DefineButtonCxform(uint16_t buttonId, const std::vector<vp::ColorTransform> &cxforms);
  TagStream &DefineSound(uint16_t id, uint8_t format, uint32_t samples, const ByteVector &data);
  TagStream &StartSound(uint16_t id, const SoundInfo &info);
  TagStream &SoundStreamHead(uint8_t playback, uint8_t stream, uint16_t samplesPerBlock,
                             bool second = false);
  TagStream &SoundStreamBlock(const ByteVector &data);
  TagStream &JPEGTables(const ByteVector &jpeg);
  TagStream &DefineBits(uint16_t id, const ByteVector &jpeg);
  TagStream &DefineBitsJPEG2(uint16_t id, const ByteVector &jpeg);
  // The alpha plane (width x height bytes) is deflated by the writer.
  TagStream &DefineBitsJPEG3(uint16_t id, const ByteVector &jpeg, const ByteVector &alpha);
  TagStream &DefineBitsLossless(uint16_t id, const Lossless &image, bool withAlpha = false);
  TagStream &DefineSprite(uint16_t id, uint16_t frames, const TagStream &tags);

  const ByteVector &bytes() const { return out_; }
  int frames() const { return frames_; }  // ShowFrame tags written at this level
  int tags() const { return tags_; }      // tags written, those inside sprites too

 private:
  ByteVector out_;
  int frames_ = 0;
  int tags_ = 0;
};

class Movie {
 public:
  uint8_t version = 4;
  vp::FixedRect frame{0, 11000, 0, 8000};  // twips
  int frameBits = 0;                        // widens the frame RECT's fields
  uint16_t rate = 0x0C00;                   // 8.8 frames a second
  std::optional<uint16_t> frameCount;       // the ShowFrame tags written, unless given
  std::optional<uint32_t> declaredLength;   // the file length field, unless the true one
  TagStream tags;

  ByteVector bytes() const;
};

// zlib's deflate of data.
ByteVector Deflate(const ByteVector &data);

}  // namespace zrv

#endif
