/*
 * Turns shape, morph and text records into two lists on a ShapeTarget: fill layers and raster
 * edges. A caller readies a ShapeParser, sets the fields its build needs, runs BuildShape or
 * BuildMorph and then frees the parser; BuildText does this itself, once per glyph. Each record
 * moves a pen in shape units, and the transformed segment goes through DrawSegment to
 * AddFillEdges, which cuts it into downward edges, and to the stroke builder. Edges point at fill
 * layers, so both stay in the target after the parser is gone, until ShapeTargetClear returns them
 * to their pools.
 */
#include "vpshape.h"

#include <algorithm>
#include <cstring>

#include "vpmem.h"
#include "vprecord.h"

namespace vp {

namespace {

// Bounds the recursion of AddFillEdges through SplitAndAdd.
constexpr uint16_t kMaxDepth = 16;
// In raster units. Only objects whose bounds pass kFarLimit pay for the range handling; for these,
// a piece wholly outside +-kFarKeep is dropped or pinned to a side.
constexpr int32_t kFarLimit = 32000;
constexpr int32_t kFarKeep = 16000;

// Callback given to StrokeInit with the parser as its context, so stroke edges come from the same
// pool as fill edges and ShapeTargetClear can return both alike.
RasterEdge *TakeEdge(void *context) {
  auto &p = *static_cast<ShapeParser *>(context);
  return static_cast<RasterEdge *>(BlockPoolAlloc(*p.target->edgePool));
}

// A multiplier of 256 leaves alpha as it is, so only a smaller one or a negative addend can make
// an opaque image or ramp transparent.
bool CanLowerAlpha(const ColorTransform &cx) {
  return cx.flags != 0 && (cx.mulA < 256 || cx.addA < 0);
}

// A fresh fill of the style index, linked into the target's fills.
StyledFill *NewFill(ShapeParser &p, int32_t index) {
  // Null when the pool is exhausted. The layer is the first member of the pool item, so its
  // address is also the item's address; ShapeTargetClear relies on this when it frees through the
  // fills list.
  auto *sf = static_cast<StyledFill *>(BlockPoolAlloc(*p.target->fillPool));
  if (sf == nullptr) return nullptr;
  std::memset(sf, 0, sizeof *sf);
  FillLayer &f = sf->layer;
  if (p.raster != nullptr) FillLayerInit(*p.raster, f);
  f.kindData = &sf->data;
  // Only the low 16 bits of the index are kept: index 65536 gets depth 0.
  f.depth = static_cast<uint32_t>(index) & 0xFFFF;
  f.sampleX = f.sampleY = -32768;
  f.shapeNext = p.target->fills;
  p.target->fills = &f;
  return sf;
}

// The matrices from surface pixels into the fill's own space; then the
// fill is prepared for the surface.
void FillMatrixSetup(ShapeParser &p, StyledFill &sf) {
  // Without a raster the layer keeps its kind and colour but gets no inverse matrices and is not
  // prepared.
  if (p.raster == nullptr) return;
  FixedMatrix m = p.matrix;
  // With antialiasing p.matrix yields quarter pixels, while fills are sampled per pixel. 0x4000 is
  // 0.25 in 16.16, so a position of 400 becomes pixel 100.
  if (p.antialias) {
    FixedMatrix quarter;
    MatrixSetScale(quarter, 0x4000, 0x4000);
    m = MatrixConcat(m, quarter);
  }
  // The translations of both matrices are raised by the same number of bits before they are
  // joined, 8 for gradients and 16 for bitmaps, so the inverse carries that many fraction bits. A
  // translation of 3 becomes 768 for a gradient.
  FillData &d = sf.data;
  auto shifted = [](FixedMatrix x, int bits) {
    x.tx = WrapShl(x.tx, bits);
    x.ty = WrapShl(x.ty, bits);
    return x;
  };
  if (sf.layer.kind == kFillGradient) {
    d.toGradient = MatrixInvert(MatrixConcat(shifted(d.gradientMatrix, 8), shifted(m, 8)));
  } else if (sf.layer.kind == kFillBitmap) {
    d.toBitmap = MatrixInvert(MatrixConcat(shifted(d.bitmapMatrix, 16), shifted(m, 16)));
    sf.layer.transparent = CanLowerAlpha(d.cxform) || d.image->paletteHasAlpha;
  }
  // Must come last: the kind, colour, matrices and transparent flag have to be final when the
  // layer is prepared.
  FillPrepare(sf.layer);
}

// The colour transform has to run before Premultiply, because it may change the alpha that the
// other channels are scaled by.
void SetSolid(ShapeParser &p, StyledFill &sf, WideColor c) {
  ColorTransformApplyColors(p.cxform, &c, 1);
  sf.layer.transparent = Premultiply(c);
  sf.layer.color = c;
  sf.layer.kind = kFillSolid;
  sf.data.type = kStyleSolid;
}

// The transform is applied to the stops here, once. The layer counts as transparent when the
// transform can lower alpha or when a transformed stop has alpha below 255.
void SetGradient(ShapeParser &p, StyledFill &sf, uint8_t type, const FixedMatrix &m,
                 const GradientRecord &g) {
  FillLayer &f = sf.layer;
  f.kind = kFillGradient;
  sf.data.type = type;
  sf.data.gradientMatrix = m;
  sf.data.gradient = g;
  ColorTransformApplyGradient(p.cxform, sf.data.gradient);
  bool transparent = CanLowerAlpha(p.cxform);
  for (int k = 0; k < sf.data.gradient.count; ++k)
    if (sf.data.gradient.colors[k][3] < 255) transparent = true;
  f.transparent = transparent;
  // Drawn when no ramp can be had: the first stop's colour.
  const uint8_t *first = sf.data.gradient.colors[0];
  // Stops are stored red first and WideColor blue first, hence the reversed indexes. With no stops
  // alpha is taken as 255, which makes Premultiply leave the colour alone.
  WideColor c = {first[2], first[1], first[0], static_cast<uint16_t>(sf.data.gradient.count ? first[3] : 255)};
  Premultiply(c);
  f.color = c;
}

// Sets up an opaque red solid fill first and turns it into a bitmap fill only once the lookup has
// returned an image, so a layer of kind kFillBitmap has an image that FillMatrixSetup can read.
// The colour transform is stored with the fill rather than applied here.
void SetBitmap(ShapeParser &p, StyledFill &sf, uint8_t type, uint16_t id, const FixedMatrix &m) {
  FillLayer &f = sf.layer;
  f.color = {0, 0, 255, 255};  // shown when there is no image to draw
  f.kind = kFillSolid;
  sf.data.type = kStyleSolid;
  BitmapImage *image =
      p.target->findBitmap != nullptr ? p.target->findBitmap(p.target->bitmapContext, id) : nullptr;
  if (image == nullptr) return;
  f.kind = kFillBitmap;
  sf.data.type = type;
  sf.data.image = image;
  sf.data.bitmapMatrix = m;
  sf.data.cxform = p.cxform;
}

// A table of count + 1 entries: the inline one when it is large enough.
template <typename Entry>
bool ResizeTable(Entry *&table, Entry *inlineTable, uint16_t count) {
  // Entry 0 stands for no style, hence count + 1 entries: 255 styles still fit the inline table,
  // 256 need the heap. When the allocation fails the pointer goes back to the inline table, so
  // ShapeParserFree does not free the old block again.
  if (table != inlineTable) MemFree(table);
  table = inlineTable;
  if (count + 1 > kInlineStyles) {
    table = static_cast<Entry *>(MemAlloc((count + 1u) * sizeof(Entry)));
    if (table == nullptr) {
      table = inlineTable;
      return false;
    }
  }
  std::memset(table, 0, (count + 1u) * sizeof(Entry));
  return true;
}

// Reads a style count and readies its table; style i then gets a fresh
// fill of index base + i, which perStyle sets from the bytes.  False when
// memory runs out (the styles so far stay).
template <typename Entry, typename PerStyle>
bool ReadStyleArray(ShapeParser &p, Entry *&table, Entry *inlineTable, uint16_t &kept, int32_t base,
                    PerStyle perStyle) {
  // The kept count drops to 0 before the table changes and grows only after a style is filled in,
  // so a lookup after a failure cannot reach an unset entry.
  uint16_t count = ReadStyleCount(p.reader);
  kept = 0;
  if (!ResizeTable(table, inlineTable, count)) return false;
  for (int32_t i = 1; i <= count; ++i) {
    StyledFill *sf = NewFill(p, i + base);
    if (sf == nullptr) return false;
    perStyle(i, *sf);
    kept = static_cast<uint16_t>(i);
    // Runs after perStyle because it depends on the kind and matrices set there.
    FillMatrixSetup(p, *sf);
  }
  return true;
}

// Reads one fill style and hands it to the setter for its kind. For a morph, both ends are read
// and blended at p.ratio first, so the setters see an ordinary style.
void ReadFill(ShapeParser &p, bool morph, StyledFill &sf) {
  if (!morph) {
    vp::FillStyle style;
    ReadFillStyle(p.reader, p.withAlpha, style);
    if (FillIsGradient(style.type))
      SetGradient(p, sf, style.type, style.matrix, style.gradient);
    else if (FillIsBitmap(style.type))
      SetBitmap(p, sf, style.type, style.bitmapId, style.matrix);
    else
      SetSolid(p, sf, style.color);
    return;
  }
  MorphFillStyle style;
  ReadMorphFillStyle(p.reader, style);
  if (FillIsGradient(style.type)) {
    GradientRecord g{};
    g.count = style.stopCount;
    for (int k = 0; k < style.stopCount; ++k) {
      const MorphGradientStop &s = style.stops[k];
      g.ratios[k] = static_cast<uint8_t>(Lerp(s.startRatio, s.endRatio, p.ratio));
      // The packed colour is blended byte by byte and unpacked lowest byte first, the order in
      // which SetGradient reads the stops.
      uint32_t c = PackedColorLerp(s.startColor, s.endColor, p.ratio);
      for (int b = 0; b < 4; ++b) g.colors[k][b] = static_cast<uint8_t>(c >> (8 * b));
    }
    SetGradient(p, sf, style.type, MatrixLerp(style.startMatrix, style.endMatrix, p.ratio), g);
  } else if (FillIsBitmap(style.type)) {
    SetBitmap(p, sf, style.type, style.bitmapId, style.startMatrix);
  } else {
    SetSolid(p, sf, ColorLerp(style.startColor, style.endColor, p.ratio));
  }
}

// A line style: a solid fill and the width in raster units.
LineEntry ReadLine(ShapeParser &p, bool morph, StyledFill &sf) {
  int32_t width;
  WideColor color;
  if (!morph) {
    LineStyle style;
    ReadLineStyle(p.reader, p.withAlpha, style);
    width = style.width;
    color = style.color;
  } else {
    MorphLineStyle style;
    ReadMorphLineStyle(p.reader, style);
    width = Lerp(style.startWidth, style.endWidth, p.ratio);
    color = ColorLerp(style.startColor, style.endColor, p.ratio);
  }
  SetSolid(p, sf, color);
  // The width is blended in shape units and then scaled by the matrix, so strokes grow with the
  // object.
  return {&sf.layer, MatrixTransformWidth(p.matrix, width)};
}

// Widths in bits of the style indexes in the records that follow; they are replaced whenever new
// style arrays are read.
void ReadIndexBits(ShapeParser &p) {
  StyleIndexBits bits = ReadStyleIndexBits(p.reader);
  p.fillBits = bits.fill;
  p.lineBits = bits.line;
}

bool ParseStyleArrays(ShapeParser &p, bool morph) {
  bool ok = ReadStyleArray(p, p.fillTable, p.fillInline, p.fillCount, p.styleBase,
                           [&](int32_t i, StyledFill &sf) {
                             p.fillTable[i] = &sf.layer;
                             ReadFill(p, morph, sf);
                           });
  if (!ok) return false;
  ok = ReadStyleArray(p, p.lineTable, p.lineInline, p.lineCount, p.fillCount + p.styleBase,
                      [&](int32_t i, StyledFill &sf) { p.lineTable[i] = ReadLine(p, morph, sf); });
  if (!ok) return false;
  ReadIndexBits(p);
  return true;
}

// A mask's fills all clip: one clipping layer stands for every fill
// style, and its lines draw nothing.
void ReplaceStylesForMask(ShapeParser &p) {
  if (!p.target->isMask) return;
  // The layers made from the styles stay linked in the target and are released with it. When no
  // mask layer can be had, the entries become null and the fills add no edges.
  FillLayer *mask = MaskFill(p);
  for (int i = 1; i <= p.fillCount; ++i) p.fillTable[i] = mask;
  for (int i = 1; i <= p.lineCount; ++i) p.lineTable[i].fill = nullptr;
}

// Index 0 yields the cleared entry 0, and an index past the count yields null, so a bad index in
// the data draws nothing.
FillLayer *FillAt(const ShapeParser &p, uint16_t index) {
  return index <= p.fillCount ? p.fillTable[index] : nullptr;
}

// Same rule as FillAt: an unknown index gives a line without a fill, which StrokeOpenLine does not
// open.
LineEntry LineAt(const ShapeParser &p, uint16_t index) {
  return index <= p.lineCount ? p.lineTable[index] : LineEntry{nullptr, 0};
}

// Recurses through AddFillEdges, which may split each half again. At depth 16 both halves are left
// out, and the depth is restored on return so that sibling pieces get the same allowance.
void SplitAndAdd(const QuadCurve &a, const QuadCurve &b, ShapeParser &p) {
  if (p.depth >= kMaxDepth) return;
  ++p.depth;
  AddFillEdges(a, p);
  AddFillEdges(b, p);
  --p.depth;
}

void SplitHalfAndAdd(const QuadCurve &s, ShapeParser &p) {
  QuadCurve a, b;
  CurveSplitHalf(s, a, b);
  SplitAndAdd(a, b, p);
}

// Expects a segment that already runs downwards. It takes the fills and the rule from the parser's
// current state, so SetFills must have run for the latest style change. When the pool is empty the
// edge is left out and the build goes on.
void PushEdge(const QuadCurve &s, int8_t direction, ShapeParser &p) {
  RasterEdge *e = static_cast<RasterEdge *>(BlockPoolAlloc(*p.target->edgePool));
  if (e == nullptr) return;
  EdgeFromCurve(s, *e);
  e->nextInRow = nullptr;
  e->direction = direction;
  e->rule = p.rule;
  e->leftFill = p.fill0;
  e->rightFill = p.fill1;
  e->next = p.target->edges;
  p.target->edges = e;
}

// Exactly +-32000 is still within the limit.
bool BeyondFarLimit(const FixedRect &b) {
  return b.xmin < -kFarLimit || b.xmax > kFarLimit || b.ymin < -kFarLimit || b.ymax > kFarLimit;
}

// Flattens a segment onto a vertical at x while keeping its y values, so it still counts as a
// crossing on the rows it spans.
void SetAllX(QuadCurve &s, int32_t x) { s.anchor0.x = s.control.x = s.anchor1.x = x; }

// Ends the open path and starts one in the current line style, if that style draws at all. Moves
// need this as well as style changes, since otherwise the stroke would join two separate contours.
// Morphs pass needWidth so that a width blended down to 0 draws nothing.
void StrokeOpenLine(ShapeParser &p, bool &open, bool needWidth) {
  if (open) StrokeEndPath(p.stroke);
  open = false;
  LineEntry line = LineAt(p, p.lineIndex);
  if (line.fill == nullptr || (needWidth && line.width <= 0)) return;
  StrokeBeginStyle(line.width, line.fill, p.stroke);
  open = true;
}

// Crossing rules 0 and 1 need a left fill: a right fill alone moves left.
void SetFills(ShapeParser &p, bool morph) {
  p.fill0 = FillAt(p, p.fill0Index);
  p.fill1 = FillAt(p, p.fill1Index);
  // A morph segment with the same layer on both sides keeps only the left one, so it gets a
  // one-fill rule instead of the two-sided one.
  if (morph && p.fill0 == p.fill1) p.fill1 = nullptr;
  if (p.fill0 == nullptr && p.fill1 != nullptr) std::swap(p.fill0, p.fill1);
  p.rule = p.fill1 != nullptr ? kCrossTwoSided : p.glyph ? kCrossWinding : kCrossOneSided;
}

// Resets the per-build state. Range handling is switched on only when known, non-empty bounds in
// raster units pass +-32000; with null bounds, as for glyphs, it stays off.
void BeginBuild(const FixedRect *bounds, ShapeParser &p) {
  p.depth = 0;
  StrokeInit(TakeEdge, &p, &p.target->edges, p.stroke);
  p.stroke.antialias = p.antialias;
  p.far = bounds != nullptr && !RectIsEmpty(*bounds) &&
          (bounds->xmin < -kFarLimit || bounds->xmax > kFarLimit || bounds->ymin < -kFarLimit ||
           bounds->ymax >= kFarLimit + 1);
  p.stroke.clipCoordinates = p.far;
  p.fill0 = p.fill1 = nullptr;
}

// The stroke builder gets the whole segment; only the fill side is cut into monotonic pieces.
// After SetFills a null fill0 implies a null fill1, so unfilled segments cost no edges.
void DrawSegment(const QuadCurve &s, bool strokeOpen, ShapeParser &p) {
  if (p.fill0 != nullptr || p.fill1 != nullptr) AddFillEdges(s, p);
  if (strokeOpen) StrokeSegment(s, p.stroke);
}

Point Blend(Point a, Point b, Fixed t) { return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t)}; }

// Where glyph index's shape starts in its font's data, or -1 when the
// font has no such glyph or its offset lies outside the font's tag.
int32_t GlyphOffset(const Character &font, uint32_t index) {
  // Offsets count from the start of the font's data, with 4-byte entries when flag 0x08 is set and
  // 2-byte ones otherwise.
  int32_t size = static_cast<int32_t>(font.end - font.data);
  bool wide = (font.font.flags & 0x08) != 0;
  int entry = wide ? 4 : 2;
  TagReader r;
  ReaderInit(r, font.data, 0, size);
  // The table's own size, its first offset, bounds the glyphs when the
  // font gives no count.
  uint32_t first = wide ? ReadU32(r) : ReadU16(r);
  // The shapes follow the table directly, so its first offset equals its size: 20 with 2-byte
  // entries means 10 glyphs.
  uint32_t glyphs = font.font.glyphCount != 0 ? font.font.glyphCount : first / entry;
  // The 64-bit product keeps a huge index from wrapping past the size test.
  if (index >= glyphs || (int64_t{index} + 1) * entry > size) return -1;
  ReaderInit(r, font.data, static_cast<int32_t>(index * entry), size);
  uint32_t offset = wide ? ReadU32(r) : ReadU16(r);
  return offset < static_cast<uint32_t>(size) ? static_cast<int32_t>(offset) : -1;
}

// Runs a complete build for one glyph with its own parser. That parser is a heap block because its
// two inline tables of 256 entries make it large. Running out of memory skips just this glyph.
void BuildGlyph(const Character &font, int32_t offset, const FixedMatrix &matrix, FillLayer *fill,
                ShapeTarget &target, Rasterizer *raster, bool antialias) {
  ShapeParser *p = static_cast<ShapeParser *>(MemAlloc(sizeof(ShapeParser)));
  if (p == nullptr) return;
  ShapeParserInit(font.data, offset, static_cast<int32_t>(font.end - font.data), matrix, target,
                  raster, antialias, *p);
  p->glyph = 1;
  // Glyph data has no style arrays; its records select fill 1, which is the text's layer here. The
  // line count stays 0, so glyphs get no stroke. These fields must be set after ShapeParserInit,
  // which clears them.
  p->fillTable[1] = fill;
  p->fillCount = 1;
  BuildShape(false, nullptr, *p);
  ShapeParserFree(*p);
  MemFree(p);
}

}  // namespace

void BuildText(const Character &text, const FixedMatrix &matrix, const ColorTransform &cxform,
               FontLookup findFont, void *fontContext, ShapeTarget &target, Rasterizer *raster,
               bool antialias) {
  ShapeParser *p = static_cast<ShapeParser *>(MemAlloc(sizeof(ShapeParser)));
  if (p == nullptr) return;
  ShapeParserInit(text.data, 0, static_cast<int32_t>(text.end - text.data), matrix, target, raster,
                  antialias, *p);
  p->cxform = cxform;
  TagReader &r = p->reader;
  // This parser only reads the text and makes its colour fills; the outlines are built by
  // BuildGlyph. Font, fill and pen position carry over from one record to the next until a record
  // changes them.
  FixedMatrix transform = MatrixConcat(ReadMatrix(r), matrix);
  int glyphBits = ReadU8(r), advanceBits = ReadU8(r);
  bool withAlpha = text.tagCode == (kTagDefineText2 & 0xFF);
  FillLayer *fill = target.isMask ? MaskFill(*p) : nullptr;
  const Character *font = nullptr;
  int colors = 0;
  FixedMatrix glyph = kIdentityMatrix;
  TextRecord record;
  while (ReadTextRecord(r, withAlpha, record)) {
    if (record.flags & kTextHasFont) {
      font = findFont != nullptr ? findFont(fontContext, record.fontId) : nullptr;
      if (font != nullptr && font->kind != kCharacterFont) font = nullptr;
      // Glyphs are drawn on a square of 1024 units, so the 16.16 scale is height * 65536 / 1024. A
      // height of 240 gives 15360, which maps 1024 units to 240.
      glyph.a = glyph.d = WrapMul(record.height, 64);
    }
    // A mask ignores record colours and clips with the one layer made above. Otherwise each
    // coloured record gets a layer of its own; when the pool is empty the previous colour stays in
    // use.
    if ((record.flags & kTextHasColor) && !target.isMask) {
      StyledFill *sf = NewFill(*p, colors++);
      if (sf != nullptr) {
        SetSolid(*p, *sf, record.color);
        FillMatrixSetup(*p, *sf);
        fill = &sf->layer;
      }
    }
    if (record.flags & kTextHasXOffset) glyph.tx = record.x;
    if (record.flags & kTextHasYOffset) glyph.ty = record.y;
    for (int i = 0; i < record.glyphCount; ++i) {
      TextGlyph g = ReadTextGlyph(r, glyphBits, advanceBits);
      int32_t offset = font != nullptr && fill != nullptr ? GlyphOffset(*font, g.index) : -1;
      if (offset >= 0)
        BuildGlyph(*font, offset, MatrixConcat(glyph, transform), fill, target, raster, antialias);
      // The pen advances even when the glyph was not drawn, so a missing glyph or font does not
      // shift the text after it.
      glyph.tx = WrapAdd(glyph.tx, g.advance);
    }
  }
  ShapeParserFree(*p);
  MemFree(p);
}

// Clears everything, so ratio, cxform and withAlpha have to be set after this call. The tables
// point into the parser itself, so a parser must not be copied by value. The raster position
// starts at the transformed origin, for data that draws before its first move.
void ShapeParserInit(const uint8_t *buffer, int32_t offset, int32_t limit,
                     const FixedMatrix &matrix, ShapeTarget &target, Rasterizer *raster,
                     bool antialias, ShapeParser &p) {
  std::memset(&p, 0, sizeof p);
  ReaderInit(p.reader, buffer, offset, limit);
  p.target = &target;
  p.matrix = matrix;
  ColorTransformIdentity(p.cxform);
  p.raster = raster;
  p.antialias = antialias ? 1 : 0;
  p.fillTable = p.fillInline;
  p.lineTable = p.lineInline;
  p.currentRaster = MatrixTransformPoint(matrix, p.current);
}

// Frees only heap tables and leaves the target's fills and edges alone. Going back to the inline
// tables makes a second call harmless.
void ShapeParserFree(ShapeParser &p) {
  if (p.fillTable != p.fillInline) MemFree(p.fillTable);
  if (p.lineTable != p.lineInline) MemFree(p.lineTable);
  p.fillTable = p.fillInline;
  p.lineTable = p.lineInline;
}

bool ParseStyles(ShapeParser &p) { return ParseStyleArrays(p, false); }
bool ParseMorphStyles(ShapeParser &p) { return ParseStyleArrays(p, true); }

// Scales by (alpha + 1) / 256, so with alpha 127 a channel of 200 becomes 200 * 128 >> 8 = 100,
// and with alpha 0 each 8-bit channel becomes 0.
bool Premultiply(WideColor &c) {
  if (c.alpha == 255) return false;
  int a = c.alpha + 1;
  c.red = static_cast<uint16_t>((a * c.red) >> 8);
  c.green = static_cast<uint16_t>((a * c.green) >> 8);
  c.blue = static_cast<uint16_t>((a * c.blue) >> 8);
  return true;
}

// Positions are summed in shape units and each point is transformed afresh, so rounding in raster
// units does not build up along a contour. A curve's control is relative to the pen and its anchor
// relative to the control; a move is absolute.
int ReadShapeRecord(QuadCurve &s, ShapeParser &p) {
  ShapeRecord rec;
  DecodeShapeRecord(p.reader, {p.fillBits, p.lineBits}, rec);
  if (rec.kind == ShapeRecordKind::End) return 128;
  if (rec.kind == ShapeRecordKind::Edge) {
    Point start = p.currentRaster;
    if (rec.straight) {
      p.current = PointAdd(p.current, rec.anchor);
      p.currentRaster = MatrixTransformPoint(p.matrix, p.current);
      s = CurveSetLine(start, p.currentRaster);
    } else {
      p.current = PointAdd(p.current, rec.control);
      Point control = MatrixTransformPoint(p.matrix, p.current);
      p.current = PointAdd(p.current, rec.anchor);
      p.currentRaster = MatrixTransformPoint(p.matrix, p.current);
      s = CurveSet(start, control, p.currentRaster);
    }
    return 0;
  }
  if (rec.flags & kShapeMoveTo) {
    p.current = rec.moveTo;
    p.currentRaster = MatrixTransformPoint(p.matrix, p.current);
  }
  // Only indexes are stored here. The callers look up the layers after this returns, so indexes in
  // a record that also brings new styles refer to the new tables.
  if (rec.flags & kShapeFill0) p.fill0Index = rec.fill0;
  if (rec.flags & kShapeFill1) p.fill1Index = rec.fill1;
  if (rec.flags & kShapeLine) p.lineIndex = rec.line;
  if (rec.flags & kShapeNewStyles) {
    // Must precede ParseStyles, which overwrites both counts. After 3 fills and 2 lines at base 0
    // the next styles start from base 5.
    p.styleBase += p.lineCount + p.fillCount;
    if (!ParseStyles(p)) return 128;  // out of fills: the build ends here
  }
  return rec.flags;
}

// Cuts a segment until each piece runs one way in y, then adds it as an edge. The steps are
// ordered: flat pieces can be dropped only after the extremum split, or an arch whose ends share a
// y would vanish.
void AddFillEdges(const QuadCurve &segment, ShapeParser &p) {
  QuadCurve s = segment;
  int8_t direction = 1;
  if (s.anchor1.y < s.anchor0.y) {
    CurveReverse(s);
    direction = -1;
  }
  if (!s.straight) {
    int32_t y0 = s.anchor0.y, y1 = s.anchor1.y, cy = s.control.y;
    // A control less than 3 units outside the ends is moved onto the nearer end instead of causing
    // a split: with y0 = 100, 98 becomes 100 while 97 splits.
    if (cy < y0 && y0 - cy < 3) {
      s.control.y = y0;
    } else if (cy > y1 && cy - y1 < 3) {
      s.control.y = y1;
    } else if (cy < y0 || cy > y1) {
      int32_t a = segment.anchor0.y, b = segment.anchor1.y;
      QuadCurve first, second;
      // The fraction where the curve turns in y. For y values 0, 100, 50 it is -100 / -150, or
      // 2/3. The control lies at least 3 units beyond both ends, so the divisor cannot be 0 and
      // the fraction lies between 0 and 1.
      CurveSplitAt(segment, FixedDiv(a - cy, a + b - 2 * cy), first, second);
      SplitAndAdd(first, second, p);
      return;
    }
    if (s.anchor1.y - s.anchor0.y > 256) {
      SplitHalfAndAdd(s, p);
      return;
    }
  }
  // A horizontal piece crosses no row, and edges must have y0 < y1.
  if (s.anchor0.y == s.anchor1.y) return;
  if (p.far) {
    FixedRect b = CurveBounds(s);
    // Pieces wholly above or below are dropped, but those off to a side are pinned at +-32000,
    // because the rows they span still need the crossing. A line from x = -40000 to 0 is halved:
    // the left half ends at -20000 and is pinned, the right half is kept.
    if (b.ymax < -kFarKeep || b.ymin > kFarKeep) return;
    if (b.xmax < -kFarKeep) {
      SetAllX(s, -kFarLimit);
    } else if (b.xmin > kFarKeep) {
      SetAllX(s, kFarLimit);
    }
    if (BeyondFarLimit(CurveBounds(s)) && p.depth < kMaxDepth) {
      SplitHalfAndAdd(s, p);
      return;
    }
  }
  PushEdge(s, direction, p);
}

// Needs no matrices, so it is prepared directly instead of through FillMatrixSetup.
FillLayer *MaskFill(ShapeParser &p) {
  StyledFill *sf = NewFill(p, 0);
  if (sf == nullptr) return nullptr;
  sf->layer.kind = kFillClip;
  sf->layer.transparent = 1;
  if (p.raster != nullptr) FillPrepare(sf->layer);
  return &sf->layer;
}

// Runs until the end record. New styles that fail in the middle also end the loop, and the result
// is still true with the edges made so far; false means the first style arrays failed.
bool BuildShape(bool withStyles, const FixedRect *objectBounds, ShapeParser &p) {
  BeginBuild(objectBounds, p);
  if (withStyles) {
    if (!ParseStyles(p)) return false;
    ReplaceStylesForMask(p);
  } else {
    ReadIndexBits(p);
  }
  bool strokeOpen = false;
  for (;;) {
    QuadCurve s;
    int flags = ReadShapeRecord(s, p);
    if (flags == 128) break;
    if (flags == 0) {
      DrawSegment(s, strokeOpen, p);
      continue;
    }
    if (flags & (kShapeFill0 | kShapeFill1)) SetFills(p, false);
    if (flags & (kShapeMoveTo | kShapeLine)) StrokeOpenLine(p, strokeOpen, false);
  }
  // Data may end with a path still open, and the stroke builder has to be told to finish it.
  if (strokeOpen) StrokeEndPath(p.stroke);
  return true;
}

// The start records lead: they supply styles, moves and fills, and for each start edge one end
// edge is fetched from a second parser. The caller must set p.ratio beforehand.
void BuildMorph(const FixedRect *objectBounds, ShapeParser &p) {
  BeginBuild(objectBounds, p);
  uint32_t offset = ReadU32(p.reader);
  ShapeParser *end = static_cast<ShapeParser *>(MemAlloc(sizeof(ShapeParser)));
  if (end == nullptr) return;
  int32_t limit = ReaderEnd(p.reader);
  // The offset counts from just after the field itself. The sum is 64-bit and capped at the data's
  // limit, so an oversized offset cannot wrap to an earlier position.
  int64_t endStart = int64_t{p.reader.position} + offset;
  ShapeParserInit(p.reader.buffer, static_cast<int32_t>(std::min<int64_t>(endStart, limit)), limit,
                  p.matrix, *p.target, nullptr, p.antialias, *end);
  // The end shape has index widths of its own ahead of its records, needed to step over its style
  // changes, but no style arrays.
  ReadIndexBits(*end);
  if (ParseMorphStyles(p)) {
    ReplaceStylesForMask(p);
    bool strokeOpen = false;
    for (;;) {
      QuadCurve s;
      int flags = ReadShapeRecord(s, p);
      if (flags == 128) break;
      if (flags == 0) {
        QuadCurve e;
        int endFlags = ReadShapeRecord(e, *end);
        // The end shape may have a style change, such as a move, before its edge; it is applied to
        // the end parser and the next record is read.
        if (endFlags != 0 && endFlags != 128) endFlags = ReadShapeRecord(e, *end);
        if (endFlags != 0) e = s;  // the end shape has fewer edges: the start's stands
        QuadCurve blended = CurveSet(Blend(s.anchor0, e.anchor0, p.ratio),
                                     Blend(s.control, e.control, p.ratio),
                                     Blend(s.anchor1, e.anchor1, p.ratio));
        // A line blended with a curve bends, so the result is straight only when both are.
        blended.straight = s.straight && e.straight;
        DrawSegment(blended, strokeOpen, p);
        continue;
      }
      if (flags & (kShapeMoveTo | kShapeLine)) StrokeOpenLine(p, strokeOpen, true);
      if (flags & (kShapeFill0 | kShapeFill1)) SetFills(p, true);
    }
    if (strokeOpen) StrokeEndPath(p.stroke);
  }
  ShapeParserFree(*end);
  MemFree(end);
}

// Leaves both lists empty, so the target can be built into again. Each next pointer is read before
// its item goes back to the pool, and a fill is released before its memory is returned.
void ShapeTargetClear(ShapeTarget &target) {
  while (target.fills != nullptr) {
    FillLayer *next = target.fills->shapeNext;
    FillRelease(*target.fills);
    BlockPoolFree(target.fills, *target.fillPool);
    target.fills = next;
  }
  while (target.edges != nullptr) {
    RasterEdge *next = target.edges->next;
    BlockPoolFree(target.edges, *target.edgePool);
    target.edges = next;
  }
}

// At t = 0x8000, 100 and 200 give 150. The sums wrap instead of overflowing, so extreme inputs
// stay defined.
int32_t Lerp(int32_t a, int32_t b, Fixed t) { return WrapAdd(a, FixedMul(WrapSub(b, a), t)); }

// Blends element by element, not by angle: halfway between scales of 1 and -1 the element is 0 and
// the shape collapses.
FixedMatrix MatrixLerp(const FixedMatrix &a, const FixedMatrix &b, Fixed t) {
  return {Lerp(a.a, b.a, t), Lerp(a.b, b.b, t),   Lerp(a.c, b.c, t),
          Lerp(a.d, b.d, t), Lerp(a.tx, b.tx, t), Lerp(a.ty, b.ty, t)};
}

WideColor ColorLerp(const WideColor &a, const WideColor &b, Fixed t) {
  auto c = [t](int x, int y) { return static_cast<uint16_t>(Lerp(x, y, t)); };
  return {c(a.blue, b.blue), c(a.green, b.green), c(a.red, b.red), c(a.alpha, b.alpha)};
}

// The ends return their colour exactly. Between them each byte is blended apart from its
// neighbours and masked, so nothing carries over: 0x00 and 0x80 at 0x8000 give 0x40.
uint32_t PackedColorLerp(uint32_t a, uint32_t b, Fixed t) {
  if (t <= 0) return a;
  if (t >= 0x10000) return b;
  uint32_t out = 0;
  for (int k = 0; k < 4; ++k) {
    int32_t x = (a >> (8 * k)) & 0xFF, y = (b >> (8 * k)) & 0xFF;
    out |= static_cast<uint32_t>(Lerp(x, y, t) & 0xFF) << (8 * k);
  }
  return out;
}

}  // namespace vp
