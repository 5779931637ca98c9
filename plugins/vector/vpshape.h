/*
 * vpshape.h: a shape definition turned into the geometry of one placed
 * object.
 *
 * A ShapeParser lives on the stack for one build.  It reads the shape's
 * style arrays into fill layers (prepared for the rasterizer when it has a
 * surface), walks the shape records in shape units, transforms every point
 * into raster units and adds each filled segment as y-monotonic edges,
 * curves split at their y extremum and when taller than 256 units; line
 * segments go to the stroke builder.  Morph shapes walk their start and end
 * records together and blend every point, style and colour at the ratio.
 * Invariants: every edge made runs downwards with y0 < y1 and, when the
 * object reaches beyond +-32000 units, lies within that range; the split
 * depth is back at its value after every split and never passes 16; the
 * fills and edges made belong to the target, which releases them.
 */
#ifndef VECPLAY_VPSHAPE_H
#define VECPLAY_VPSHAPE_H

#include <cstdint>

#include "vpfill.h"
#include "vpmovie.h"
#include "vppool.h"
#include "vpstroke.h"
#include "vptag.h"

namespace vp {

// A fill layer with the data of its kind, as one pool item.
struct StyledFill {
  FillLayer layer;
  FillData data;
};

// Finds the image of a bitmap character, or null when the id names none.
using BitmapLookup = BitmapImage *(*)(void *context, uint16_t id);

// What a build adds to: the object's edges and fills and the pools they
// come from.
struct ShapeTarget {
  RasterEdge *edges;   // linked by next
  FillLayer *fills;    // linked by shapeNext, the newest first
  BlockPool *edgePool;  // RasterEdge items
  BlockPool *fillPool;  // StyledFill items
  BitmapLookup findBitmap;  // may be null
  void *bitmapContext;
  uint16_t isMask;  // the object clips: its fills are clipping layers
};

constexpr int kInlineStyles = 256;

struct LineEntry {
  FillLayer *fill;
  int32_t width;  // raster units
};

struct ShapeParser {
  TagReader reader;
  ShapeTarget *target;
  FixedMatrix matrix;   // shape units to raster units
  ColorTransform cxform;
  int32_t ratio;        // morphs: 0..65535, a 16.16 fraction
  Rasterizer *raster;   // null: no surface, fills are not prepared
  uint16_t antialias;   // raster units are quarter pixels
  int32_t styleBase;    // added to the style indexes of new fills
  uint16_t lineCount, fillCount;
  FillLayer **fillTable;  // entry 0 none; inline until a count escapes
  LineEntry *lineTable;
  FillLayer *fillInline[kInlineStyles];
  LineEntry lineInline[kInlineStyles];
  uint16_t fillBits, lineBits;
  uint16_t withAlpha;   // colours are RGBA
  uint16_t lineIndex, fill0Index, fill1Index;
  Point current;        // shape units
  Point currentRaster;  // the same transformed
  uint16_t glyph;       // a font glyph: one fill under the winding rule
  uint8_t rule;         // CrossRule of new edges
  FillLayer *fill0, *fill1;
  uint16_t far;         // the object reaches beyond +-32000 units
  uint16_t depth;       // subdivision depth
  StrokeBuilder stroke;
};

// Readies the parser for the bytes [offset, limit) of buffer.
void ShapeParserInit(const uint8_t *buffer, int32_t offset, int32_t limit,
                     const FixedMatrix &matrix, ShapeTarget &target, Rasterizer *raster,
                     bool antialias, ShapeParser &p);
void ShapeParserFree(ShapeParser &p);
// Reads a fill and a line style array and the index widths; false when
// the fill pool ran out.
bool ParseStyles(ShapeParser &p);
bool ParseMorphStyles(ShapeParser &p);
// 0 after reading an edge into s, 128 at the end record, otherwise the
// flags of the style change it applied.
int ReadShapeRecord(QuadCurve &s, ShapeParser &p);
void AddFillEdges(const QuadCurve &s, ShapeParser &p);
// Builds a shape (with its style arrays) or a glyph (without) whose
// bounds, transformed, are objectBounds (null: unknown); false when the
// styles could not be had.
bool BuildShape(bool withStyles, const FixedRect *objectBounds, ShapeParser &p);
// A morph shape at the parser's ratio, from the U32 offset of its end
// records on.
void BuildMorph(const FixedRect *objectBounds, ShapeParser &p);
// Finds a font character, or null when the id names none.
using FontLookup = const Character *(*)(void *context, uint16_t id);

// Lays out a text character (its data after the bounds): each glyph's
// shape from its font, under the text's matrix followed by matrix, filled
// with the colour of its record; a glyph the font does not have draws
// nothing.
void BuildText(const Character &text, const FixedMatrix &matrix, const ColorTransform &cxform,
               FontLookup findFont, void *fontContext, ShapeTarget &target, Rasterizer *raster,
               bool antialias);

// A clipping layer linked into the target's fills.
FillLayer *MaskFill(ShapeParser &p);
// Gives back what the target holds: fills released, edges and fills to
// their pools.
void ShapeTargetClear(ShapeTarget &target);
// Premultiplies the colour; true when it is transparent.
bool Premultiply(WideColor &c);

// Blends at the 16.16 fraction t: a + (b - a) * t.
int32_t Lerp(int32_t a, int32_t b, Fixed t);
FixedMatrix MatrixLerp(const FixedMatrix &a, const FixedMatrix &b, Fixed t);
WideColor ColorLerp(const WideColor &a, const WideColor &b, Fixed t);
uint32_t PackedColorLerp(uint32_t a, uint32_t b, Fixed t);

}  // namespace vp

#endif
