/*
 * vpstroke.h: lines of shapes as outlines the rasterizer fills.
 *
 * The stroke builder turns each line-styled path into edges that enclose
 * the line's area, filled with the line style's fill under the winding
 * rule.  Wide strokes (more than 3 raster units) are offset outlines with
 * round joins and round caps; thin ones (1 to 3 units, which only happen
 * without anti-aliasing) are bands made of two copies of the path shifted
 * across its minor axis, joined by straight edges.  Invariants: every edge
 * made runs downwards (direction -1 when its curve was reversed to do so)
 * and, with coordinate clipping on, lies within +-32000 units, since
 * raster edges hold 16-bit coordinates; the split depth is back at its
 * value after every split.
 */
#ifndef VECPLAY_VPSTROKE_H
#define VECPLAY_VPSTROKE_H

#include <cstdint>

#include "vpcurve.h"
#include "vpraster.h"

namespace vp {

// The owner's source of edge records; null when it has none left.
using EdgeAllocator = RasterEdge *(*)(void *context);

constexpr int32_t kNoSegmentEnd = INT32_MIN;  // last segment end x while there is none

struct StrokeBuilder {
  uint16_t antialias;        // raster units are quarter pixels
  uint16_t clipCoordinates;  // keep edges within +-32000 units
  EdgeAllocator allocate;
  void *allocContext;
  RasterEdge **edges;  // the list new edges are pushed onto
  FillLayer *fill;     // the line style's fill
  uint16_t wide;       // width > 3: offset outlines
  int32_t width;       // raster units
  uint16_t splitDepth;
  // The path so far: its first left and right offset points and anchor,
  // and the last segment's.
  Point startLeft, startAnchor, startRight;
  Point lastLeft, lastAnchor, lastRight;
  Point lastSegmentEnd;  // x = kNoSegmentEnd when none
  uint16_t started;
};

void StrokeInit(EdgeAllocator allocate, void *context, RasterEdge **edges, StrokeBuilder &b);
// A new line style: width at least 4 with anti-aliasing, else 1.
void StrokeBeginStyle(int32_t width, FillLayer *fill, StrokeBuilder &b);
void StrokeSegment(const QuadCurve &q, StrokeBuilder &b);
// Joins a closed path's ends, or caps an open one's.
void StrokeEndPath(StrokeBuilder &b);
// One outline edge, split where it is not monotonic in y or too tall,
// kept within the coordinate range.
void AddCurveEdge(const QuadCurve &q, StrokeBuilder &b);
void AddLineEdge(Point p, Point q, StrokeBuilder &b);
// The arc of half the width about c from p0 to p1, as lines.
void RoundArc(Point p0, Point p1, Point c, StrokeBuilder &b);

}  // namespace vp

#endif
