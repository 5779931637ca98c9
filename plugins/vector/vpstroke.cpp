// vpstroke.cpp: wide and thin strokes, joins, caps and outline edges.
#include "vpstroke.h"

#include <cstdlib>
#include <utility>

namespace vp {

namespace {

// Turns a path's segments into raster edges that enclose its line's area. A caller initialises the
// builder, begins a style, feeds segments in path order and ends the path. Each segment gives two
// side edges, the left one run backwards and the right one forwards, and the builder keeps the end
// points of the first and last segments so that joins, caps or the closing join can link the sides
// into one loop. Edges pass through AddCurveEdge, which splits and clips them and pushes them onto
// the owner's list. The split depth is shared by stroke and edge splitting.
constexpr int kMaxWideSplits = 5;
// Wide stroke splits count towards this too: a piece already 5 deep has 11 edge splits left.
constexpr int kMaxEdgeSplits = 16;
constexpr int32_t kFarLimit = 32000;
// An edge wholly above or below this range is dropped; one that leaves the far range but lies
// wholly to one side of this one is moved onto the far limit.
constexpr int32_t kNearLimit = 16000;
constexpr int32_t kFullTurn = 5760;  // 1/16 degrees

// The xor has its top bit clear when both signs agree. Zero counts as positive, so 0 and 5 agree
// while 0 and -5 do not.
bool SameSign(int32_t a, int32_t b) { return (a ^ b) >= 0; }
int32_t Sign(int32_t v) { return v < 0 ? -1 : 1; }

// Runs f with the split depth one deeper.
template <typename F>
void Deeper(StrokeBuilder &b, F f) {
  ++b.splitDepth;
  f();
  --b.splitDepth;
}

// A copy of the curve moved by d along one axis (&Point::x or &Point::y).
QuadCurve ShiftCopy(const QuadCurve &q, int32_t Point::*axis, int32_t d) {
  QuadCurve c = q;
  c.anchor0.*axis += d;
  c.control.*axis += d;
  c.anchor1.*axis += d;
  return c;
}

// The vertical line x = x over the curve's y range, kept within the limits.
QuadCurve ClampCurveX(const QuadCurve &q, int32_t x) {
  // Expects a curve that already runs downwards, since only the top of anchor0 and the bottom of
  // anchor1 are limited.
  QuadCurve c = q;
  c.anchor0.x = c.control.x = c.anchor1.x = x;
  if (c.anchor0.y < -kFarLimit) c.anchor0.y = -kFarLimit;
  if (c.anchor1.y > kFarLimit) c.anchor1.y = kFarLimit;
  c.control.y = (c.anchor0.y + c.anchor1.y) / 2;
  c.straight = 1;
  return c;
}

// The first segment of a path has nothing to join, so its offset points are kept for
// StrokeEndPath. Note that the join takes right before anchor, unlike this function.
void JoinOrStart(Point left, Point anchor, Point right, StrokeBuilder &b,
                 void (*join)(Point, Point, Point, StrokeBuilder &)) {
  if (b.started) {
    join(left, right, anchor, b);
  } else {
    b.startLeft = left;
    b.startAnchor = anchor;
    b.startRight = right;
    b.started = 1;
  }
}

// The two arcs run in opposite senses, so at a bend one sweeps less than half a turn and becomes
// the round outer side, while the other exceeds it and RoundArc makes it a plain line on the inner
// side.
void RoundJoin(Point left, Point right, Point, StrokeBuilder &b) {
  RoundArc(left, b.lastLeft, b.lastAnchor, b);
  RoundArc(b.lastRight, right, b.lastAnchor, b);
}

void StraightJoin(Point left, Point right, Point, StrokeBuilder &b) {
  AddLineEdge(left, b.lastLeft, b);
  AddLineEdge(b.lastRight, right, b);
}

void SetLast(Point left, Point anchor, Point right, StrokeBuilder &b) {
  b.lastLeft = left;
  b.lastAnchor = anchor;
  b.lastRight = right;
}

// The direction turned by a quarter: travel by (10, 0) gives (0, -10), the side called left here.
Point Normal(Point from, Point to) { return {WrapSub(to.y, from.y), WrapSub(from.x, to.x)}; }

void StrokeWide(const QuadCurve &q, StrokeBuilder &b) {
  // At most 5 levels deep, so one segment gives up to 32 pieces; a piece still sharp at that depth
  // is stroked as it is.
  if (CurveIsSharp(q) && b.splitDepth < kMaxWideSplits) {
    QuadCurve first, second;
    CurveSplitHalf(q, first, second);
    Deeper(b, [&] {
      StrokeWide(first, b);
      StrokeWide(second, b);
    });
    return;
  }
  // Halving truncates: a width of 5 gives offsets of 2 on each side.
  int32_t h = b.width / 2;
  Point chordNormal = Normal(q.anchor0, q.anchor1);
  Point n0 = Normal(q.anchor0, q.control);
  // A control point lying on an anchor leaves no direction there, so the chord's normal stands in.
  if (n0.x == 0 && n0.y == 0) n0 = chordNormal;
  Point n1 = n0;
  if (!q.straight) {
    n1 = Normal(q.control, q.anchor1);
    if (n1.x == 0 && n1.y == 0) n1 = chordNormal;
  }
  n0 = PointSetLength(n0, h);
  n1 = PointSetLength(n1, h);
  Point a0 = PointAdd(q.anchor0, n0), a1 = PointAdd(q.anchor1, n1);
  Point b0 = PointSub(q.anchor0, n0), b1 = PointSub(q.anchor1, n1);
  if (q.straight) {
    // Left side backwards, right side forwards: with the joins and caps this makes a loop of one
    // sense, which the winding rule needs.
    AddLineEdge(a1, a0, b);
    AddLineEdge(b0, b1, b);
  } else {
    AddCurveEdge(CurveReversed(CurveOffset(q, a0, a1)), b);
    AddCurveEdge(CurveOffset(q, b0, b1), b);
  }
  JoinOrStart(a0, q.anchor0, b0, b, RoundJoin);
  SetLast(a1, q.anchor1, b1, b);
}

// The two copies of a thin stroke: B by the width's shift one way, A the
// other, across the minor axis of the chord.
void ThinCopies(const QuadCurve &q, int32_t width, QuadCurve &a, QuadCurve &bcopy) {
  // These are the components of the chord's normal, so the sign of the larger one puts copy B on
  // the left side, as a0 and a1 are in StrokeWide. Equal magnitudes count as horizontal.
  int32_t dy = WrapSub(q.anchor1.y, q.anchor0.y), dx = WrapSub(q.anchor0.x, q.anchor1.x);
  bool vertical = Magnitude(dy) > Magnitude(dx);
  int32_t s = vertical ? Sign(dy) : Sign(dx);
  int32_t shiftA = 0, shiftB = 0;
  if (width <= 1) {
    (s == 1 ? shiftB : shiftA) = 1;
  } else if (width == 2) {
    shiftB = s;
    shiftA = -s;
  } else {
    // The copies end up as far apart as the width: 1 and -2 units give a band of 3, just as 1 and
    // -1 give 2 above.
    shiftB = s;
    shiftA = -2 * s;
  }
  int32_t Point::*axis = vertical ? &Point::x : &Point::y;
  a = ShiftCopy(q, axis, shiftA);
  bcopy = ShiftCopy(q, axis, shiftB);
}

void StrokeThin(const QuadCurve &q, StrokeBuilder &b) {
  QuadCurve a, bc;
  ThinCopies(q, b.width, a, bc);
  if (q.straight) {
    AddLineEdge(bc.anchor1, bc.anchor0, b);
    AddLineEdge(a.anchor0, a.anchor1, b);
  } else {
    AddCurveEdge(CurveReversed(bc), b);
    AddCurveEdge(a, b);
  }
  JoinOrStart(bc.anchor0, q.anchor0, a.anchor0, b, StraightJoin);
  SetLast(bc.anchor1, q.anchor1, a.anchor1, b);
}

// True when both halves of the control polygon share a major axis and direction, so that one shift
// suits the whole curve.
bool Uniform(const QuadCurve &q) {
  int32_t dy0 = q.control.y - q.anchor0.y, dx0 = q.anchor0.x - q.control.x;
  int32_t dy1 = q.anchor1.y - q.control.y, dx1 = q.control.x - q.anchor1.x;
  bool vertical0 = std::abs(dy0) > std::abs(dx0), vertical1 = std::abs(dy1) > std::abs(dx1);
  return vertical0 == vertical1 && SameSign(dy0, dy1) && SameSign(dx0, dx1);
}

void StrokeThinCurve(const QuadCurve &q, StrokeBuilder &b) {
  // Nearly flat curves are not split even when their direction changes.
  if (CurveFlatness(q) > 2 && !Uniform(q)) {
    QuadCurve first, second;
    CurveSplitHalf(q, first, second);
    StrokeThinCurve(first, b);
    StrokeThinCurve(second, b);
    return;
  }
  StrokeThin(q, b);
}

// Axis-parallel lines of the common anti-aliased widths land on whole
// pixels: their outline edges then fall on pixel boundaries.
QuadCurve SnapLine(const QuadCurve &q, int32_t width) {
  QuadCurve c = q;
  // Only lines longer than 12 units, three pixels, are snapped, and only across their direction,
  // so their length stays the same.
  bool vertical = q.anchor0.x == q.anchor1.x && Magnitude(WrapSub(q.anchor1.y, q.anchor0.y)) > 12;
  bool horizontal =
      !vertical && q.anchor0.y == q.anchor1.y && Magnitude(WrapSub(q.anchor1.x, q.anchor0.x)) > 12;
  if (!vertical && !horizontal) return c;
  for (Point *p : {&c.anchor0, &c.anchor1}) {
    int32_t &v = vertical ? p->x : p->y;
    // Width 8 reaches 4 units to each side, so its centre goes to the nearest multiple of 4: 13
    // becomes 12, with edges at 8 and 16. Widths 4 and 12 reach 2 and 6, so the centre goes to 2
    // above a multiple: 13 becomes 14, and width 4 has edges at 12 and 16.
    if (width == 8)
      v = (v + 2) & ~3;
    else
      v = vertical ? ((v & ~3) | 2) : ((v & ~3) + 2);
  }
  return CurveSetLine(c.anchor0, c.anchor1);
}

}  // namespace

// Clears the whole builder, including antialias and clipCoordinates, so set those afterwards and
// before StrokeBeginStyle, whose least width depends on antialias.
void StrokeInit(EdgeAllocator allocate, void *context, RasterEdge **edges, StrokeBuilder &b) {
  b = {};
  b.allocate = allocate;
  b.allocContext = context;
  b.edges = edges;
  b.lastSegmentEnd.x = kNoSegmentEnd;
}

void StrokeBeginStyle(int32_t width, FillLayer *fill, StrokeBuilder &b) {
  // Forgets a path still under way without capping it; call StrokeEndPath first.
  b.started = 0;
  int32_t least = b.antialias ? 4 : 1;
  b.width = width > least ? width : least;
  b.wide = b.width > 3;
  b.fill = fill;
  b.lastSegmentEnd.x = kNoSegmentEnd;
}

void StrokeSegment(const QuadCurve &segment, StrokeBuilder &b) {
  // A segment shrunk to a point has no direction to offset across; a path made only of such
  // segments draws nothing, not even caps.
  if (segment.anchor0 == segment.control && segment.control == segment.anchor1) return;
  QuadCurve q = segment;
  if (b.antialias && q.straight && (b.width == 4 || b.width == 8 || b.width == 12))
    q = SnapLine(q, b.width);
  if (b.wide)
    StrokeWide(q, b);
  else if (q.straight)
    StrokeThin(q, b);
  else
    StrokeThinCurve(q, b);
  b.lastSegmentEnd = q.anchor1;
}

void StrokeEndPath(StrokeBuilder &b) {
  if (!b.started) return;
  // Only an exact meeting of the first and last anchors counts as closed.
  if (PointsNear(b.startAnchor, b.lastAnchor, 0)) {
    if (b.wide) {
      // The same links as between two segments, with the first segment's start as the next one.
      RoundArc(b.startLeft, b.lastLeft, b.lastAnchor, b);
      RoundArc(b.lastRight, b.startRight, b.lastAnchor, b);
    } else {
      AddLineEdge(b.startLeft, b.lastLeft, b);
      AddLineEdge(b.lastRight, b.startRight, b);
    }
  } else if (b.wide) {
    // Each cap crosses from one side to the other in the loop's sense: left to right at the start,
    // right to left at the end.
    RoundArc(b.startLeft, b.startRight, b.startAnchor, b);
    RoundArc(b.lastRight, b.lastLeft, b.lastAnchor, b);
  } else {
    AddLineEdge(b.startLeft, b.startRight, b);
    AddLineEdge(b.lastRight, b.lastLeft, b);
  }
  b.started = 0;
}

void AddLineEdge(Point p, Point q, StrokeBuilder &b) { AddCurveEdge(CurveSetLine(p, q), b); }

// Sweeps from p0 to p1 by falling angle only. Tiny gaps, sweeps of a degree or less and sweeps
// beyond half a turn become one line; exactly half a turn is still an arc, as the caps need.
void RoundArc(Point p0, Point p1, Point c, StrokeBuilder &b) {
  if (PointDeltaHalfMax(p0, p1) <= 3) {
    AddLineEdge(p0, p1, b);
    return;
  }
  int32_t a0 = PointAngle(p0, c) >> 12, a1 = PointAngle(p1, c) >> 12;
  while (a0 < a1) a0 += kFullTurn;
  int32_t d = a0 - a1;
  if (d <= 16 || d > kFullTurn / 2) {
    AddLineEdge(p0, p1, b);
    return;
  }
  int32_t h = b.width / 2;
  // 71/65536 is about pi/2880, so this is the arc's length for d in sixteenths of a degree. With h
  // = 10 and d = 2880 it is 31, giving 10 chords of about 3 units and a step of -288.
  int32_t length = FixedMul(71, WrapMul(h, d), 16);
  int32_t n = length / 3;
  Point previous = p0;
  if (n > 1) {
    n = n < 16 ? n : 16;
    int32_t step = -(d / n);
    for (int32_t k = 1; k < n; ++k) {
      Point next = PointFromPolar(h, WrapShl(a0 + k * step, 12), c);
      AddLineEdge(previous, next, b);
      previous = next;
    }
  }
  // Ending on p1 itself takes up what the divided step lost and keeps the outline closed.
  AddLineEdge(previous, p1, b);
}

void AddCurveEdge(const QuadCurve &given, StrokeBuilder &b) {
  QuadCurve q = given;
  int8_t direction = 1;
  if (q.anchor1.y < q.anchor0.y) {
    std::swap(q.anchor0, q.anchor1);
    direction = -1;
  }
  // The pieces are cut from the curve as given, not the swapped copy, so each works out its own
  // direction.
  auto split = [&](const QuadCurve &first, const QuadCurve &second) {
    if (b.splitDepth >= kMaxEdgeSplits) return;  // dropped
    Deeper(b, [&] {
      AddCurveEdge(first, b);
      AddCurveEdge(second, b);
    });
  };
  if (!q.straight) {
    int32_t y0 = q.anchor0.y, y1 = q.anchor1.y, cy = q.control.y;
    if (cy < y0 - 2 || cy > y1 + 2) {
      // The parameter where y turns. For y values 0, 30, 10 it is -30 / -50 = 0.6. The control
      // lies outside both ends here, so the divisor is not zero.
      Fixed t = FixedDiv(given.anchor0.y - given.control.y,
                         given.anchor0.y - 2 * given.control.y + given.anchor1.y, 16);
      QuadCurve first, second;
      CurveSplitAt(given, t, first, second);
      split(first, second);
      return;
    }
    // An overshoot of 1 or 2 units is flattened instead of split, so rounding in a piece cut at
    // its turn does not start another split.
    if (cy < y0) q.control.y = y0;
    if (cy > y1) q.control.y = y1;
    if (y1 - y0 > 256) {
      QuadCurve first, second;
      CurveSplitHalf(given, first, second);
      split(first, second);
      return;
    }
  }
  // A level edge crosses no scan line, so it adds nothing to the fill.
  if (q.anchor0.y == q.anchor1.y) return;
  if (b.clipCoordinates) {
    FixedRect bounds = CurveBounds(q);
    if (bounds.ymax < -kNearLimit || bounds.ymin > kNearLimit) return;
    if (bounds.xmin < -kFarLimit || bounds.xmax > kFarLimit || bounds.ymin < -kFarLimit ||
        bounds.ymax > kFarLimit) {
      // Far to one side only the y range matters to the winding count, so a vertical line at the
      // limit replaces the curve.
      if (bounds.xmax < -kNearLimit) {
        q = ClampCurveX(q, -kFarLimit);
      } else if (bounds.xmin > kNearLimit) {
        q = ClampCurveX(q, kFarLimit);
      } else if (b.splitDepth < kMaxEdgeSplits) {
        QuadCurve first, second;
        CurveSplitHalf(given, first, second);
        split(first, second);
        return;
      }
    }
  }
  RasterEdge *e = b.allocate(b.allocContext);
  // When the owner has no edges left, this edge is skipped and the caller is not told.
  if (e == nullptr) return;
  EdgeFromCurve(q, *e);
  e->direction = direction;
  e->rule = kCrossWinding;
  e->leftFill = b.fill;
  e->rightFill = nullptr;
  e->next = *b.edges;
  *b.edges = e;
}

}  // namespace vp
