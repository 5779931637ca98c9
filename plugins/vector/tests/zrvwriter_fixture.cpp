// zrvwriter_fixture.cpp: the tests' ZRV writer.
#include "zrvwriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <zlib.h>

namespace zrv {

namespace {

// Prints the message to stderr and aborts, so a bad description ends the whole test process and no
// half-written file is returned. Being noreturn, it lets a check stand as a plain if, and lets the
// default case in SoundFormat leave its variable unset.
[[noreturn]] void refuse(const char *what) {
  std::fprintf(stderr, "zrv writer: %s\n", what);
  std::abort();
}

// The length field of a short tag header has 6 bits, and its top value 63 marks the long form,
// which leaves 62 as the longest body a short header can state.
constexpr uint32_t kShortLimit = 62;

// Fill kinds are told apart by bits, not by exact values: 0x10 and 0x12 are both gradients, 0x40
// and 0x41 both bitmaps. The gradient bit wins when both are set, and a type with neither bit is
// written as a solid colour.
bool isGradient(uint8_t type) { return (type & 0x10) != 0; }
bool isBitmap(uint8_t type) { return !isGradient(type) && (type & 0x40) != 0; }

// A count is one byte up to 254. The byte 255 is the escape that announces a 16-bit count, so 255
// styles already need it and are written as FF FF 00. With escape set, a small count takes the
// long way too: 2 becomes FF 02 00.
void writeCount(Bytes &b, size_t count, bool escape) {
  if (count > 0xFFFF) refuse("more than 65535 styles");
  if (escape || count >= 255) {
    b.u8(255).u16(static_cast<uint32_t>(count));
  } else {
    b.u8(static_cast<uint32_t>(count));
  }
}

void writeFill(Bytes &b, const Fill &f, bool withAlpha) {
  b.u8(f.type);
  if (isGradient(f.type)) {
    WriteMatrix(b, f.matrix);
    // u8 keeps the low byte of its argument, so without this check 256 stops would be written as a
    // count of 0 with 256 stops behind it.
    if (f.stops.size() > 255) refuse("more than 255 gradient stops");
    b.u8(static_cast<uint32_t>(f.stops.size()));
    for (const GradientStop &s : f.stops) {
      b.u8(s.ratio);
      WriteRGB(b, s.color, withAlpha);
    }
  } else if (isBitmap(f.type)) {
    b.u16(f.bitmapId);
    WriteMatrix(b, f.matrix);
  } else {
    WriteRGB(b, f.color, withAlpha);
  }
}

// Mirrors writeFill with each value given for the start and the end shape. Colours here carry
// alpha in every case, so there is no withAlpha switch. Both matrices come before the stops, while
// within a stop the start and end values alternate.
void writeMorphFill(Bytes &b, const MorphFill &f) {
  b.u8(f.type);
  if (isGradient(f.type)) {
    WriteMatrix(b, f.startMatrix);
    WriteMatrix(b, f.endMatrix);
    if (f.stops.size() > 255) refuse("more than 255 gradient stops");
    b.u8(static_cast<uint32_t>(f.stops.size()));
    for (const MorphStop &s : f.stops) {
      b.u8(s.startRatio);
      WriteRGB(b, s.startColor, true);
      b.u8(s.endRatio);
      WriteRGB(b, s.endColor, true);
    }
  } else if (isBitmap(f.type)) {
    b.u16(f.bitmapId);
    WriteMatrix(b, f.startMatrix);
    WriteMatrix(b, f.endMatrix);
  } else {
    WriteRGB(b, f.startColor, true);
    WriteRGB(b, f.endColor, true);
  }
}

// Writes one edge with a single width n for all its coordinates. LineTo(100, 0) needs 8 signed
// bits, so it becomes an edge bit, a straight bit, 6 in four bits (n - 2), two bits for
// "horizontal", and the 8-bit delta: 16 bits in all.
void writeEdge(Bytes &b, const Record &r) {
  b.ub(1, 1);
  bool straight = r.kind == Record::Straight;
  int n = straight ? SBits({r.anchor.x, r.anchor.y})
                   : SBits({r.control.x, r.control.y, r.anchor.x, r.anchor.y});
  // The width is stored as n - 2 in 4 bits, so it can only run from 2 to 17. The floor of 2 keeps
  // the subtraction from going below zero for tiny deltas: a delta of 0 needs no bits and -1 needs
  // one.
  n = std::max({n, r.minBits, 2});
  if (n > 17) refuse("an edge coordinate wider than 17 bits");
  b.ub(straight ? 1 : 0, 1).ub(static_cast<uint32_t>(n - 2), 4);
  if (!straight) {
    b.sb(r.control.x, n).sb(r.control.y, n).sb(r.anchor.x, n).sb(r.anchor.y, n);
  } else if (r.anchor.x != 0 && r.anchor.y != 0) {
    // The general form holds both deltas. The two shorter forms below drop the one that is 0 and
    // use one more bit to say which is left: 1 for vertical, 0 for horizontal.
    b.ub(1, 1).sb(r.anchor.x, n).sb(r.anchor.y, n);
  } else if (r.anchor.x == 0) {
    b.ub(0, 1).ub(1, 1).sb(r.anchor.y, n);
  } else {
    b.ub(0, 1).ub(0, 1).sb(r.anchor.x, n);
  }
}

// Tests the index against its field width, so that the message speaks of styles and not of bit
// fields: at a width of 2 bits, 3 passes and 4 is refused. An absent index passes. A width of 16
// or more holds every uint16_t, so the shift is skipped.
void checkIndex(std::optional<uint16_t> index, int bits) {
  if (index && bits < 16 && *index >> bits != 0) refuse("a style index beyond its styles");
}

// A style change; its new styles may change the index widths that follow.
void writeStyleChange(Bytes &b, const Record &r, int &fillBits, int &lineBits, bool withAlpha) {
  // The flag bits announce which optional parts follow, and the parts are written in the order of
  // the bits from the lowest up: move, fill 0, fill 1, line, new styles.
  uint32_t flags = (r.moveTo ? 0x01 : 0) | (r.fill0 ? 0x02 : 0) | (r.fill1 ? 0x04 : 0) |
                   (r.line ? 0x08 : 0) | (r.newStyles ? 0x10 : 0);
  // A zero type bit and five zero flags are exactly the six bits of the end record, so an empty
  // style change would cut the shape short at this point.
  if (flags == 0) refuse("a style change that changes nothing (the end record)");
  b.ub(0, 1).ub(flags, 5);
  if (r.moveTo) {
    // A move is to an absolute position, unlike the deltas of edges. Its width has 5 bits of its
    // own; Move(0, 0) gives a width of 0 and no coordinate bits at all.
    int n = SBits({r.moveTo->x, r.moveTo->y});
    b.ub(static_cast<uint32_t>(n), 5).sb(r.moveTo->x, n).sb(r.moveTo->y, n);
  }
  checkIndex(r.fill0, fillBits);
  checkIndex(r.fill1, fillBits);
  checkIndex(r.line, lineBits);
  if (r.fill0) b.ub(*r.fill0, fillBits);
  if (r.fill1) b.ub(*r.fill1, fillBits);
  if (r.line) b.ub(*r.line, lineBits);
  // This must come last: the indexes above are written at the old widths, and WriteStyles then
  // replaces fillBits and lineBits for the records that follow.
  if (r.newStyles) WriteStyles(b, *r.newStyles, withAlpha, fillBits, lineBits);
}

// The widths are taken by value, so new styles inside the records change them for the rest of this
// list but not for the caller. withAlpha matters only for those new styles, whose colours must
// have the same form as the first style arrays.
void writeRecords(Bytes &b, const std::vector<Record> &records, int fillBits, int lineBits,
                  bool withAlpha) {
  for (const Record &r : records) {
    if (r.kind == Record::StyleChange)
      writeStyleChange(b, r, fillBits, lineBits, withAlpha);
    else
      writeEdge(b, r);
  }
  b.ub(0, 6);  // the end record
  // Fills the last byte, so that Bytes::size() counts the whole shape. The font and morph writers
  // rely on that when they compute offsets before calling data().
  b.align();
}

void writeButtonParts(Bytes &b, const std::vector<ButtonPart> &parts, bool withCxform) {
  for (const ButtonPart &p : parts) {
    // A states byte of 0 ends the list, as the line after the loop writes it, so a part with no
    // state would hide every part after it.
    if (p.states == 0) refuse("a button record that shows in no state");
    b.u8(p.states).u16(p.characterId).u16(p.depth);
    WriteMatrix(b, p.matrix);
    if (withCxform) WriteCxform(b, p.cxform, true);
  }
  b.u8(0);
}

// Packs the code into the upper 10 bits and the length into the lower 6, low byte first: code 9
// with 3 body bytes is 0x0243, written 43 02. In the long form the 6 bits hold 0x3F and the real
// length follows as 32 bits.
void writeHeader(ByteVector &out, uint16_t code, uint32_t length, bool longForm) {
  if (code > 1023) refuse("a tag code beyond 10 bits");
  uint32_t field = longForm ? 0x3F : length;
  uint32_t header = static_cast<uint32_t>(code) << 6 | field;
  out.push_back(static_cast<uint8_t>(header));
  out.push_back(static_cast<uint8_t>(header >> 8));
  if (longForm)
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(length >> (8 * i)));
}

}  // namespace

// Pads a started byte with zero bits on the right, and does nothing on a byte boundary, so
// repeated calls are harmless. After ub(5, 3) the bits 101 become the byte A0.
Bytes &Bytes::align() {
  if (partialBits_ > 0) {
    out_.push_back(static_cast<uint8_t>(partial_ << (8 - partialBits_)));
    partial_ = 0;
    partialBits_ = 0;
  }
  return *this;
}

// Every integer write ends up here, and so starts on a whole byte; bits still pending are flushed
// first. Only the low 8 bits of v are kept, which is why callers check their counts beforehand.
Bytes &Bytes::u8(uint32_t v) {
  align();
  out_.push_back(static_cast<uint8_t>(v));
  return *this;
}

Bytes &Bytes::u16(uint32_t v) { return u8(v & 0xFF).u8(v >> 8 & 0xFF); }

Bytes &Bytes::u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }

Bytes &Bytes::raw(const ByteVector &bytes) {
  align();
  out_.insert(out_.end(), bytes.begin(), bytes.end());
  return *this;
}

Bytes &Bytes::string(const std::string &text) {
  align();
  out_.insert(out_.end(), text.begin(), text.end());
  out_.push_back(0);
  return *this;
}

Bytes &Bytes::ub(uint32_t v, int n) {
  // The value is widened to 64 bits before the shift. A width of 0 accepts only the value 0 and
  // writes nothing, which is how all-zero rectangles and translations take no coordinate bits.
  if (n < 0 || n > 31 || (uint64_t{v} >> n) != 0) refuse("a value wider than its bit field");
  for (int bit = n - 1; bit >= 0; --bit) {
    // Bits gather in partial_ from the right, so the first bit written ends as the highest of its
    // byte. A full byte moves to out_ at once, and partialBits_ therefore stays between 0 and 7
    // between calls.
    partial_ = static_cast<uint8_t>(partial_ << 1 | (v >> bit & 1));
    if (++partialBits_ == 8) {
      out_.push_back(partial_);
      partial_ = 0;
      partialBits_ = 0;
    }
  }
  return *this;
}

Bytes &Bytes::sb(int32_t v, int n) {
  // The check has to come before the mask, which cuts off the sign extension: -3 in 4 bits becomes
  // 1101, but a value too wide would lose its top bits there without notice.
  if (SBits(v) > n) refuse("a value wider than its signed bit field");
  uint32_t mask = n >= 32 ? ~0u : (1u << n) - 1;
  return ub(static_cast<uint32_t>(v) & mask, n);
}

// Flushes pending bits, so it is not const and ends any bit field in progress. The reference
// points into this object: it must not outlive it, and later writes change what it shows.
const ByteVector &Bytes::data() {
  align();
  return out_;
}

int UBits(uint32_t v) {
  int n = 0;
  while (v != 0) {
    ++n;
    v >>= 1;
  }
  return n;
}

// The magnitude bits plus one sign bit. Negative values are complemented first because two's
// complement reaches one further down: 3 and -4 both take 3 bits, 4 takes 4. Zero is special and
// takes none, while -1 takes one.
int SBits(int32_t v) {
  if (v == 0) return 0;
  return UBits(static_cast<uint32_t>(v < 0 ? ~v : v)) + 1;
}

// The width that holds the widest of the values, for fields that share one width. An empty list or
// all zeros gives 0.
int SBits(std::initializer_list<int32_t> values) {
  int n = 0;
  for (int32_t v : values) n = std::max(n, SBits(v));
  return n;
}

void WriteRGB(Bytes &b, Rgba c, bool withAlpha) {
  b.u8(c.red).u8(c.green).u8(c.blue);
  if (withAlpha) b.u8(c.alpha);
}

void WriteRect(Bytes &b, const vp::FixedRect &r, int minBits) {
  // The width itself is stored in 5 bits, so 31 is the widest field. For 0, 11000, 0, 8000 the
  // largest value needs 15 bits, which makes 5 + 4 x 15 = 65 bits, padded to 9 bytes.
  int n = std::max(SBits({r.xmin, r.xmax, r.ymin, r.ymax}), minBits);
  b.align().ub(static_cast<uint32_t>(n), 5);
  b.sb(r.xmin, n).sb(r.xmax, n).sb(r.ymin, n).sb(r.ymax, n);
  b.align();
}

// Each part has its own width, so a large translation does not widen the scale. The identity is
// two zero flags and a width of 0, seven bits padded to a single zero byte. The translation has no
// flag and is written in every case.
void WriteMatrix(Bytes &b, const vp::FixedMatrix &m) {
  b.align();
  // Scale terms are left out only when both are 1.0. If one differs both are written, since the
  // part has a single flag and always holds a pair.
  bool scales = m.a != vp::kFixedOne || m.d != vp::kFixedOne;
  b.ub(scales ? 1 : 0, 1);
  if (scales) {
    int n = SBits({m.a, m.d});
    b.ub(static_cast<uint32_t>(n), 5).sb(m.a, n).sb(m.d, n);
  }
  bool rotates = m.b != 0 || m.c != 0;
  b.ub(rotates ? 1 : 0, 1);
  if (rotates) {
    int n = SBits({m.b, m.c});
    b.ub(static_cast<uint32_t>(n), 5).sb(m.b, n).sb(m.c, n);
  }
  int n = SBits({m.tx, m.ty});
  b.ub(static_cast<uint32_t>(n), 5).sb(m.tx, n).sb(m.ty, n);
  b.align();
}

void WriteCxform(Bytes &b, const vp::ColorTransform &cx, bool withAlpha) {
  std::vector<int32_t> muls = {cx.mulR, cx.mulG, cx.mulB};
  std::vector<int32_t> adds = {cx.addR, cx.addG, cx.addB};
  if (withAlpha) {
    muls.push_back(cx.mulA);
    adds.push_back(cx.addA);
  } else if (cx.mulA != 256 || cx.addA != 0) {
    refuse("an alpha term in a colour transform without alpha");
  }
  bool multiplies = std::any_of(muls.begin(), muls.end(), [](int32_t v) { return v != 256; });
  bool adding = std::any_of(adds.begin(), adds.end(), [](int32_t v) { return v != 0; });
  // One width serves multipliers and adders alike, but a group that is left out does not count
  // towards it. A red multiplier of 128 beside 256s gives 10 bits, because 256 needs 9 and a sign.
  int n = 0;
  if (multiplies)
    for (int32_t v : muls) n = std::max(n, SBits(v));
  if (adding)
    for (int32_t v : adds) n = std::max(n, SBits(v));
  if (n > 15) refuse("a colour transform term wider than 15 bits");
  // The adders' flag comes before the multipliers' flag, yet the multiplier terms are written
  // before the adder terms.
  b.align().ub(adding ? 1 : 0, 1).ub(multiplies ? 1 : 0, 1).ub(static_cast<uint32_t>(n), 4);
  if (multiplies)
    for (int32_t v : muls) b.sb(v, n);
  if (adding)
    for (int32_t v : adds) b.sb(v, n);
  b.align();
}

Fill Fill::Solid(Rgba c) {
  Fill f;
  f.color = c;
  return f;
}

Fill Fill::Linear(const vp::FixedMatrix &m, std::vector<GradientStop> stops) {
  Fill f;
  f.type = 0x10;
  f.matrix = m;
  f.stops = std::move(stops);
  return f;
}

Fill Fill::Radial(const vp::FixedMatrix &m, std::vector<GradientStop> stops) {
  Fill f = Linear(m, std::move(stops));
  f.type = 0x12;
  return f;
}

Fill Fill::Bitmap(uint16_t id, const vp::FixedMatrix &m, bool clipped) {
  Fill f;
  f.type = clipped ? 0x41 : 0x40;
  f.bitmapId = id;
  f.matrix = m;
  return f;
}

Record Record::Move(int32_t x, int32_t y) {
  Record r;
  r.moveTo = vp::Point{x, y};
  return r;
}

Record Record::Style(std::optional<uint16_t> fill0, std::optional<uint16_t> fill1,
                     std::optional<uint16_t> line) {
  Record r;
  r.fill0 = fill0;
  r.fill1 = fill1;
  r.line = line;
  return r;
}

Record Record::LineTo(int32_t dx, int32_t dy) {
  Record r;
  r.kind = Straight;
  r.anchor = {dx, dy};
  return r;
}

Record Record::CurveTo(int32_t cdx, int32_t cdy, int32_t adx, int32_t ady) {
  Record r;
  r.kind = Curved;
  r.control = {cdx, cdy};
  r.anchor = {adx, ady};
  return r;
}

// Walks the outline from (xmin, ymin) along x first and back to the start, four edges that close
// by themselves. Style indexes count from 1, with 0 for none, so fill1 = 1 selects the only entry
// in the list.
Shape BoxShape(const vp::FixedRect &box, const Fill &fill) {
  Shape s;
  s.styles.fills = {fill};
  Record start = Record::Move(box.xmin, box.ymin);
  start.fill1 = 1;
  int32_t w = box.xmax - box.xmin, h = box.ymax - box.ymin;
  s.records = {start, Record::LineTo(w, 0), Record::LineTo(0, h), Record::LineTo(-w, 0),
               Record::LineTo(0, -h)};
  return s;
}

// Follows the pen through the records and grows the rectangle at each point. The starting point
// (0, 0) is part of the result even if the first record moves away: a box from 100 to 200 gives 0
// to 200. Line widths are not added.
vp::FixedRect ShapeBounds(const std::vector<Record> &records) {
  int32_t x = 0;
  int32_t y = 0;
  vp::FixedRect r{x, x, y, y};
  auto include = [&r](int32_t px, int32_t py) {
    r = {std::min(r.xmin, px), std::max(r.xmax, px), std::min(r.ymin, py), std::max(r.ymax, py)};
  };
  for (const Record &rec : records) {
    if (rec.kind == Record::StyleChange) {
      if (rec.moveTo) {
        x = rec.moveTo->x;
        y = rec.moveTo->y;
        include(x, y);
      }
      continue;
    }
    // The control point is included as if the pen went there, because the anchor is relative to
    // it. The curve itself stays within these points, so the bounds may be larger than the curve
    // but never smaller.
    if (rec.kind == Record::Curved) {
      x += rec.control.x;
      y += rec.control.y;
      include(x, y);
    }
    x += rec.anchor.x;
    y += rec.anchor.y;
    include(x, y);
  }
  return r;
}

void WriteStyles(Bytes &b, const Styles &s, bool withAlpha, int &fillBits, int &lineBits) {
  writeCount(b, s.fills.size(), s.escapeCounts);
  for (const Fill &f : s.fills) writeFill(b, f, withAlpha);
  writeCount(b, s.lines.size(), s.escapeCounts);
  for (const Line &l : s.lines) {
    b.u16(l.width);
    WriteRGB(b, l.color, withAlpha);
  }
  // An index runs from 0 (none) to the number of styles, so the width is that of the count itself:
  // 3 fills need 2 bits, 4 fills need 3. The two widths fill one byte, 4 bits each, hence the
  // limit of 15.
  fillBits = UBits(static_cast<uint32_t>(s.fills.size()));
  lineBits = UBits(static_cast<uint32_t>(s.lines.size()));
  if (fillBits > 15 || lineBits > 15) refuse("style indexes wider than 15 bits");
  b.align().ub(static_cast<uint32_t>(fillBits), 4).ub(static_cast<uint32_t>(lineBits), 4);
}

void WriteShapeRecords(Bytes &b, const std::vector<Record> &records, int fillBits, int lineBits) {
  writeRecords(b, records, fillBits, lineBits, false);
}

void WriteGlyphShape(Bytes &b, const std::vector<Record> &records, int fillBits, int lineBits) {
  b.align().ub(static_cast<uint32_t>(fillBits), 4).ub(static_cast<uint32_t>(lineBits), 4);
  writeRecords(b, records, fillBits, lineBits, false);
}

Actions &Actions::GotoFrame(uint16_t frame) {
  Bytes b;
  b.u16(frame);
  return Raw(vp::kActionGotoFrame, b.data());
}

Actions &Actions::GetURL(const std::string &url, const std::string &target) {
  Bytes b;
  b.string(url).string(target);
  return Raw(vp::kActionGetURL, b.data());
}

Actions &Actions::WaitForFrame(uint16_t frame, uint8_t skip) {
  Bytes b;
  b.u16(frame).u8(skip);
  return Raw(vp::kActionWaitForFrame, b.data());
}

Actions &Actions::SetTarget(const std::string &path) {
  Bytes b;
  b.string(path);
  return Raw(vp::kActionSetTarget, b.data());
}

Actions &Actions::GotoLabel(const std::string &label) {
  Bytes b;
  b.string(label);
  return Raw(vp::kActionGotoLabel, b.data());
}

Actions &Actions::Raw(uint8_t code, const ByteVector &body, std::optional<uint16_t> declaredLength) {
  // The list ends at the first code of 0, which bytes() appends; one in the middle would hide the
  // actions after it.
  if (code == 0) refuse("an action of code 0 (the end of the list)");
  out_.push_back(code);
  if (code >= 0x80) {
    if (body.size() > 0xFFFF) refuse("an action body above 65535 bytes");
    // declaredLength changes only the length field. The body is still written whole, so a test can
    // make the two disagree.
    uint16_t length = declaredLength.value_or(static_cast<uint16_t>(body.size()));
    out_.push_back(static_cast<uint8_t>(length));
    out_.push_back(static_cast<uint8_t>(length >> 8));
  } else if (!body.empty()) {
    refuse("a body for an action code below 0x80");
  }
  out_.insert(out_.end(), body.begin(), body.end());
  return *this;
}

// Adds the ending 0 to a copy, so the object stays open and further actions can be appended after
// a call.
ByteVector Actions::bytes() const {
  ByteVector all = out_;
  all.push_back(0);
  return all;
}

void WriteSoundInfo(Bytes &b, const SoundInfo &info) {
  if (info.sync > 3) refuse("a sound synchronisation beyond 2 bits");
  // sync takes bits 4 and 5, above the four flags for the optional parts. The parts follow from
  // the lowest flag up: in point, out point, loops, envelope.
  uint32_t flags = static_cast<uint32_t>(info.sync) << 4 | (info.envelope ? 0x08 : 0) |
                   (info.loops ? 0x04 : 0) | (info.outPoint ? 0x02 : 0) | (info.inPoint ? 0x01 : 0);
  b.u8(flags);
  if (info.inPoint) b.u32(*info.inPoint);
  if (info.outPoint) b.u32(*info.outPoint);
  if (info.loops) b.u16(*info.loops);
  if (info.envelope) {
    if (info.envelope->size() > 255) refuse("more than 255 envelope points");
    b.u8(static_cast<uint32_t>(info.envelope->size()));
    for (const EnvelopePoint &p : *info.envelope) b.u32(p.position).u16(p.left).u16(p.right);
  }
}

uint8_t SoundFormat(uint8_t compression, int rate, bool sixteenBit, bool stereo) {
  int code;
  switch (rate) {
    case 5512: code = 0; break;
    case 11025: code = 1; break;
    case 22050: code = 2; break;
    case 44100: code = 3; break;
    default: refuse("a sample rate the format has no code for");
  }
  // Packs four fields into a byte: compression in the top 4 bits, the rate code in the next 2,
  // then sample size and channels. Compression 2 at 44100 Hz, 16-bit stereo, gives 0x2F.
  return static_cast<uint8_t>(compression << 4 | code << 2 | (sixteenBit ? 2 : 0) | (stereo ? 1 : 0));
}

TagStream &TagStream::Tag(uint16_t code, const ByteVector &body, Header form) {
  // A form that is asked for wins over the choice by tag and size: Long is used even for an empty
  // body, and Short even for a tag that TagNeedsLongHeader names, as long as the body fits.
  bool longForm = form == Header::Long ||
                  (form == Header::Auto && (vp::TagNeedsLongHeader(code) || body.size() > kShortLimit));
  if (!longForm && body.size() > kShortLimit) refuse("a short header for a body above 62 bytes");
  writeHeader(out_, code, static_cast<uint32_t>(body.size()), longForm);
  out_.insert(out_.end(), body.begin(), body.end());
  ++tags_;
  return *this;
}

// Appends without counting: frames() and tags() do not see whatever tags these bytes may hold.
TagStream &TagStream::Raw(const ByteVector &bytes) {
  out_.insert(out_.end(), bytes.begin(), bytes.end());
  return *this;
}

TagStream &TagStream::ShowFrame() {
  // The only place that counts frames. A ShowFrame written through Tag() with its code adds to
  // tags() but not to frames(), from which Movie takes its default frame count.
  ++frames_;
  return Tag(vp::kTagShowFrame, ByteVector{});
}

TagStream &TagStream::FreeCharacter(uint16_t id) {
  Bytes b;
  return Tag(vp::kTagFreeCharacter, b.u16(id));
}

TagStream &TagStream::SetBackgroundColor(Rgba c) {
  Bytes b;
  WriteRGB(b, c, false);
  return Tag(vp::kTagSetBackgroundColor, b);
}

TagStream &TagStream::FrameLabel(const std::string &label) {
  Bytes b;
  return Tag(vp::kTagFrameLabel, b.string(label));
}

TagStream &TagStream::DoAction(const Actions &actions) { return Tag(vp::kTagDoAction, actions.bytes()); }

TagStream &TagStream::DefineShape(uint16_t id, const Shape &shape, int version) {
  static constexpr uint16_t kCodes[] = {vp::kTagDefineShape, vp::kTagDefineShape2, vp::kTagDefineShape3};
  if (version < 1 || version > 3) refuse("a DefineShape version other than 1, 2 or 3");
  // Only version 3 has colours with alpha. The flag goes to the style arrays and to the records
  // alike, since new styles can appear among the records.
  bool withAlpha = version == 3;
  Bytes b;
  b.u16(id);
  WriteRect(b, ShapeBounds(shape.records));
  int fillBits = 0;
  int lineBits = 0;
  WriteStyles(b, shape.styles, withAlpha, fillBits, lineBits);
  writeRecords(b, shape.records, fillBits, lineBits, withAlpha);
  return Tag(kCodes[version - 1], b);
}

TagStream &TagStream::DefineMorphShape(uint16_t id, const MorphShape &morph) {
  // Styles and start records are built apart from the tag because their size comes before them:
  // the 32-bit field holds the distance from its own end to the end shape.
  Bytes styles;
  writeCount(styles, morph.fills.size(), false);
  for (const MorphFill &f : morph.fills) writeMorphFill(styles, f);
  writeCount(styles, morph.lines.size(), false);
  for (const MorphLine &l : morph.lines) {
    styles.u16(l.startWidth).u16(l.endWidth);
    WriteRGB(styles, l.startColor, true);
    WriteRGB(styles, l.endColor, true);
  }
  int fillBits = UBits(static_cast<uint32_t>(morph.fills.size()));
  int lineBits = UBits(static_cast<uint32_t>(morph.lines.size()));
  WriteGlyphShape(styles, morph.start, fillBits, lineBits);
  Bytes endShape;
  // The end shape has only geometry, so both index widths are 0. With that width an index other
  // than 0 in its records is refused.
  WriteGlyphShape(endShape, morph.end, 0, 0);
  Bytes b;
  b.u16(id);
  WriteRect(b, ShapeBounds(morph.start));
  WriteRect(b, ShapeBounds(morph.end));
  b.u32(static_cast<uint32_t>(styles.size()));
  b.raw(styles.data()).raw(endShape.data());
  return Tag(vp::kTagDefineMorphShape, b);
}

TagStream &TagStream::PlaceObject(uint16_t id, uint16_t depth, const vp::FixedMatrix &m,
                                  std::optional<vp::ColorTransform> cxform) {
  Bytes b;
  b.u16(id).u16(depth);
  WriteMatrix(b, m);
  if (cxform) WriteCxform(b, *cxform, false);
  return Tag(vp::kTagPlaceObject, b);
}

TagStream &TagStream::PlaceObject2(const Place &p) {
  // As in the other flagged records, the optional parts follow from the lowest flag bit up. The
  // depth is not optional and stands right after the flags.
  uint32_t flags = (p.move ? 0x01 : 0) | (p.characterId ? 0x02 : 0) | (p.matrix ? 0x04 : 0) |
                   (p.cxform ? 0x08 : 0) | (p.ratio ? 0x10 : 0) | (p.name ? 0x20 : 0) |
                   (p.clipDepth ? 0x40 : 0);
  Bytes b;
  b.u8(flags).u16(p.depth);
  if (p.characterId) b.u16(*p.characterId);
  if (p.matrix) WriteMatrix(b, *p.matrix);
  if (p.cxform) WriteCxform(b, *p.cxform, true);
  if (p.ratio) b.u16(*p.ratio);
  if (p.name) b.string(*p.name);
  if (p.clipDepth) b.u16(*p.clipDepth);
  return Tag(vp::kTagPlaceObject2, b);
}

TagStream &TagStream::RemoveObject(uint16_t id, uint16_t depth) {
  Bytes b;
  return Tag(vp::kTagRemoveObject, b.u16(id).u16(depth));
}

TagStream &TagStream::RemoveObject2(uint16_t depth) {
  Bytes b;
  return Tag(vp::kTagRemoveObject2, b.u16(depth));
}

TagStream &TagStream::DefineFont(uint16_t id, const std::vector<std::vector<Record>> &glyphs) {
  std::vector<Bytes> shapes(glyphs.size());
  // The glyphs are written first, each into its own buffer, because the offset table in front of
  // them needs their sizes.
  for (size_t i = 0; i < glyphs.size(); ++i) WriteGlyphShape(shapes[i], glyphs[i]);
  Bytes b;
  b.u16(id);
  // Offsets count from the start of the table, so the first equals the table's own size. Two
  // glyphs of 5 bytes each get the offsets 4 and 9.
  uint32_t offset = static_cast<uint32_t>(2 * glyphs.size());
  for (Bytes &s : shapes) {
    if (offset > 0xFFFF) refuse("a DefineFont glyph beyond a 16-bit offset");
    b.u16(offset);
    offset += static_cast<uint32_t>(s.size());
  }
  for (Bytes &s : shapes) b.raw(s.data());
  return Tag(vp::kTagDefineFont, b);
}

TagStream &TagStream::DefineFont2(uint16_t id, const std::string &name,
                                  const std::vector<std::vector<Record>> &glyphs, bool wideOffsets) {
  if (name.size() > 255) refuse("a font name above 255 bytes");
  std::vector<Bytes> shapes(glyphs.size());
  for (size_t i = 0; i < glyphs.size(); ++i) WriteGlyphShape(shapes[i], glyphs[i]);
  Bytes b;
  b.u16(id).u8(wideOffsets ? 0x08 : 0).u8(1).u8(static_cast<uint32_t>(name.size()));
  b.raw(ByteVector(name.begin(), name.end()));
  b.u16(static_cast<uint32_t>(glyphs.size()));
  uint32_t offset = static_cast<uint32_t>((wideOffsets ? 4 : 2) * glyphs.size());
  for (Bytes &s : shapes) {
    // Wide entries take 4 bytes in place of 2, which also moves the first glyph, and they lift the
    // limit of 65535 on the offsets.
    if (wideOffsets) {
      b.u32(offset);
    } else {
      if (offset > 0xFFFF) refuse("a DefineFont2 glyph beyond a 16-bit offset");
      b.u16(offset);
    }
    offset += static_cast<uint32_t>(s.size());
  }
  for (Bytes &s : shapes) b.raw(s.data());
  for (size_t i = 0; i < glyphs.size(); ++i) b.u16(static_cast<uint32_t>('A' + i));  // codes, unread
  return Tag(vp::kTagDefineFont2, b);
}

TagStream &TagStream::DefineFontInfo(uint16_t fontId, const std::string &name) {
  if (name.size() > 255) refuse("a font name above 255 bytes");
  Bytes b;
  b.u16(fontId).u8(static_cast<uint32_t>(name.size())).raw(ByteVector(name.begin(), name.end()));
  b.u8(0);
  return Tag(vp::kTagDefineFontInfo, b);
}

TagStream &TagStream::DefineText(uint16_t id, const Text &text, int version) {
  if (version != 1 && version != 2) refuse("a DefineText version other than 1 or 2");
  bool withAlpha = version == 2;
  // The tag states one pair of widths for all its runs, so a first pass over every glyph finds
  // them before anything is written. Widths given in the text act as minimums and are widened when
  // a value needs more.
  int glyphBits = text.glyphBits;
  int advanceBits = text.advanceBits;
  for (const TextRun &run : text.runs) {
    for (const Glyph &g : run.glyphs) {
      glyphBits = std::max(glyphBits, UBits(g.index));
      advanceBits = std::max(advanceBits, SBits(g.advance));
    }
  }
  Bytes b;
  b.u16(id);
  WriteRect(b, text.bounds);
  WriteMatrix(b, text.matrix);
  b.u8(static_cast<uint32_t>(glyphBits)).u8(static_cast<uint32_t>(advanceBits));
  for (const TextRun &run : text.runs) {
    uint32_t flags = (run.fontId ? 0x08 : 0) | (run.color ? 0x04 : 0) | (run.y ? 0x02 : 0) |
                     (run.x ? 0x01 : 0);
    // A flags byte of 0 ends the text, so a run must set at least one of font, colour, x or y,
    // even if it only continues the one before.
    if (flags == 0) refuse("a text record that sets nothing (the end record)");
    if (run.glyphs.size() > 255) refuse("more than 255 glyphs in a text record");
    b.u8(flags);
    if (run.fontId) b.u16(*run.fontId);
    if (run.color) WriteRGB(b, *run.color, withAlpha);
    if (run.x) b.s16(*run.x);
    if (run.y) b.s16(*run.y);
    // The height belongs to the font and shares its flag, but it stands after the offsets and not
    // next to the font id.
    if (run.fontId) b.u16(run.height);
    b.u8(static_cast<uint32_t>(run.glyphs.size()));
    for (const Glyph &g : run.glyphs) b.ub(g.index, glyphBits).sb(g.advance, advanceBits);
    // Glyph entries are packed bits, and the next record starts with a whole byte.
    b.align();
  }
  b.u8(0);
  return Tag(version == 1 ? vp::kTagDefineText : vp::kTagDefineText2, b);
}

TagStream &TagStream::DefineButton(uint16_t id, const std::vector<ButtonPart> &parts,
                                   const Actions &actions) {
  Bytes b;
  b.u16(id);
  writeButtonParts(b, parts, false);
  b.raw(actions.bytes());
  return Tag(vp::kTagDefineButton, b);
}

TagStream &TagStream::DefineButton2(uint16_t id, const std::vector<ButtonPart> &parts,
                                    const std::vector<ButtonCondition> &conditions,
                                    bool trackAsMenu) {
  // The button records are written apart, as their size goes into the offset field in front of
  // them. With 20 bytes of records the offset is 22, the field's own 2 bytes included; 0 says that
  // there are no conditions.
  Bytes records;
  writeButtonParts(records, parts, true);
  Bytes b;
  b.u16(id).u8(trackAsMenu ? 1 : 0);
  // The offset counts from its own field to the first condition record.
  b.u16(conditions.empty() ? 0 : static_cast<uint32_t>(2 + records.size()));
  b.raw(records.data());
  for (size_t i = 0; i < conditions.size(); ++i) {
    ByteVector actions = conditions[i].actions.bytes();
    bool last = i + 1 == conditions.size();
    // The size covers the record's own two 16-bit fields and the actions with their ending 0, and
    // leads to the next record. The last record holds 0 in its place, so only the others are bound
    // to 16 bits.
    uint32_t size = static_cast<uint32_t>(4 + actions.size());
    if (!last && size > 0xFFFF) refuse("a condition record above 65535 bytes");
    b.u16(last ? 0 : size).u16(conditions[i].conditions).raw(actions);
  }
  return Tag(vp::kTagDefineButton2, b);
}

TagStream &TagStream::DefineButtonSound(uint16_t buttonId, const uint16_t (&sounds)[4],
                                        const SoundInfo (&infos)[4]) {
  Bytes b;
  b.u16(buttonId);
  for (int i = 0; i < 4; ++i) {
    b.u16(sounds[i]);
    if (sounds[i] != 0) WriteSoundInfo(b, infos[i]);
  }
  return Tag(vp::kTagDefineButtonSound, b);
}

TagStream &TagStream::DefineButtonCxform(uint16_t buttonId,
                                         const std::vector<vp::ColorTransform> &cxforms) {
  Bytes b;
  b.u16(buttonId);
  for (const vp::ColorTransform &cx : cxforms) WriteCxform(b, cx, false);
  return Tag(vp::kTagDefineButtonCxform, b);
}

TagStream &TagStream::DefineSound(uint16_t id, uint8_t format, uint32_t samples,
                                  const ByteVector &data) {
  Bytes b;
  b.u16(id).u8(format).u32(samples).raw(data);
  return Tag(vp::kTagDefineSound, b);
}

TagStream &TagStream::StartSound(uint16_t id, const SoundInfo &info) {
  Bytes b;
  b.u16(id);
  WriteSoundInfo(b, info);
  return Tag(vp::kTagStartSound, b);
}

TagStream &TagStream::SoundStreamHead(uint8_t playback, uint8_t stream, uint16_t samplesPerBlock,
                                      bool second) {
  Bytes b;
  b.u8(playback).u8(stream).u16(samplesPerBlock);
  return Tag(second ? vp::kTagSoundStreamHead2 : vp::kTagSoundStreamHead, b);
}

TagStream &TagStream::SoundStreamBlock(const ByteVector &data) {
  return Tag(vp::kTagSoundStreamBlock, data);
}

TagStream &TagStream::JPEGTables(const ByteVector &jpeg) { return Tag(vp::kTagJPEGTables, jpeg); }

TagStream &TagStream::DefineBits(uint16_t id, const ByteVector &jpeg) {
  Bytes b;
  return Tag(vp::kTagDefineBits, b.u16(id).raw(jpeg));
}

TagStream &TagStream::DefineBitsJPEG2(uint16_t id, const ByteVector &jpeg) {
  Bytes b;
  return Tag(vp::kTagDefineBitsJPEG2, b.u16(id).raw(jpeg));
}

TagStream &TagStream::DefineBitsJPEG3(uint16_t id, const ByteVector &jpeg, const ByteVector &alpha) {
  Bytes b;
  // The 32-bit field is the length of the JPEG data, which is how the end of the image and the
  // start of the deflated alpha plane are found.
  b.u16(id).u32(static_cast<uint32_t>(jpeg.size())).raw(jpeg).raw(Deflate(alpha));
  return Tag(vp::kTagDefineBitsJPEG3, b);
}

TagStream &TagStream::DefineBitsLossless(uint16_t id, const Lossless &image, bool withAlpha) {
  bool mapped = image.format <= 3;
  if (mapped && (image.table.empty() || image.table.size() > 256))
    refuse("a colour-mapped bitmap needs 1 to 256 table entries");
  if (image.rows.size() != image.height) refuse("a bitmap whose rows are not its height");
  Bytes data;
  for (const Rgba &c : image.table) WriteRGB(data, c, withAlpha);
  for (const ByteVector &row : image.rows) {
    data.raw(row);
    // Pads with zeros up to a multiple of 4: a row of 5 bytes gets 3 more, a row of 8 none. This
    // happens before compression, so the padding is part of the deflated data.
    for (size_t pad = row.size(); pad % 4 != 0; ++pad) data.u8(0);
  }
  Bytes b;
  b.u16(id).u8(image.format).u16(image.width).u16(image.height);
  // The table size is stored less one, so that 256 entries fit a byte as 255. An empty table would
  // wrap around here, which the check above rules out.
  if (mapped) b.u8(static_cast<uint32_t>(image.table.size() - 1));
  b.raw(Deflate(data.data()));
  return Tag(withAlpha ? vp::kTagDefineBitsLossless2 : vp::kTagDefineBitsLossless, b);
}

TagStream &TagStream::DefineSprite(uint16_t id, uint16_t frames, const TagStream &tags) {
  Bytes b;
  // Adds the tags inside the sprite, and Tag() then counts the sprite itself. frames_ is left
  // alone: the sprite's frames are not the movie's, and the count in its body is the argument, not
  // what tags.frames() says.
  tags_ += tags.tags();
  return Tag(vp::kTagDefineSprite, b.u16(id).u16(frames).raw(tags.bytes()));
}

// Puts the file together: 3 signature bytes, the version and a 32-bit length, then the frame
// rectangle, rate and frame count, then the tags as they are. No End tag is added, so the stream
// must bring its own.
ByteVector Movie::bytes() const {
  Bytes header;
  WriteRect(header, frame, frameBits);
  header.u16(rate).u16(frameCount.value_or(static_cast<uint16_t>(tags.frames())));
  const ByteVector &movieHeader = header.data();
  // The length covers the whole file, the 8 bytes before the movie header included. With the
  // default frame the movie header takes 9 + 2 + 2 = 13 bytes, so a movie without tags has a
  // length of 21.
  uint32_t length = static_cast<uint32_t>(8 + movieHeader.size() + tags.bytes().size());
  Bytes file;
  file.u8('V').u8('R').u8('Z').u8(version).u32(declaredLength.value_or(length));
  file.raw(movieHeader).raw(tags.bytes());
  return file.data();
}

ByteVector Deflate(const ByteVector &data) {
  // compressBound gives the worst case, so the buffer is large enough for any input. compress2
  // replaces size with the bytes really written, and the resize cuts the rest off.
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  ByteVector out(size);
  if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), 9) != Z_OK)
    refuse("zlib could not deflate");
  out.resize(size);
  return out;
}

}  // namespace zrv
