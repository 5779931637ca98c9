// vpcurve.cpp: quadratic curves: splitting, bounds, crossings, nearest points.
#include "vpcurve.h"

#include <algorithm>

namespace vp {

namespace {

// Splits, measures and walks quadratic curves held as two anchors and a control point. The
// crossing count and the nearest-point search both halve the curve recursively until a part can be
// treated as its chord; the search then maps the chord's parameter back to the whole curve.
// Nothing is kept between calls except in the CurveNearest and CurveStepper the caller passes, and
// a stepper must go through CurveStepperInit before CurveStepperNext.
constexpr int kCrossingDepth = 12;   // subdivision depth of the crossing count
constexpr int32_t kTangentNear = 10;  // control points this near an anchor give no direction

Point twice(Point v) { return PointAdd(v, v); }

// anchor0 - 2 * control + anchor1: twice the curve's second derivative.
Point bend(const QuadCurve &q) { return PointAdd(PointSub(q.anchor0, twice(q.control)), q.anchor1); }

// The bounds may come in either order, while std::clamp needs the lower one first.
int32_t clampTo(int32_t v, int32_t a, int32_t b) { return std::clamp(v, std::min(a, b), std::max(a, b)); }

// The nearest point to p on the chord a-b, whose longer axis is x.
Point nearestAlongX(Point a, Point b, Point p) {
  int32_t dx = WrapSub(b.x, a.x);
  int32_t dy = WrapSub(b.y, a.y);
  int32_t x;
  int32_t y;
  // With dx 320 a dy of 10 still takes the perpendicular (limit 320), and a dy of 9 (limit 288)
  // counts as level. The caller passes the longer axis as x, so dx is not 0 when dy is not.
  if (dy != 0 && Magnitude(dx) <= int64_t{32} * Magnitude(dy)) {
    // The foot of the perpendicular: along x by (u.x + m u.y) / (1 + m^2).
    Fixed m = FixedDiv(dy, dx, 16);
    Point u = PointSub(p, a);
    int32_t along = FixedDiv(WrapAdd(u.x, FixedMul(m, u.y)), WrapAdd(kFixedOne, FixedMul(m, m)), 16);
    x = WrapAdd(a.x, along);
  } else {
    x = p.x;  // nearly level: the chord's point below or above p
  }
  // The foot may lie beyond an end of the chord; y is worked out from the clamped x so that the
  // point stays on the chord.
  x = clampTo(x, a.x, b.x);
  // Here dx is 0 only when both anchors coincide, and the test keeps it from being a divisor.
  y = dx == 0 ? a.y : WrapAdd(a.y, FixedMul(FixedDiv(WrapSub(x, a.x), dx, 16), dy));
  return {x, y};
}

Point swapped(Point p) { return {p.y, p.x}; }

}  // namespace

QuadCurve CurveSet(Point anchor0, Point control, Point anchor1) {
  return {anchor0, control, anchor1, 0};
}

QuadCurve CurveSetLine(Point anchor0, Point anchor1) {
  return {anchor0, PointMid(anchor0, anchor1), anchor1, 1};
}

FixedRect CurveBounds(const QuadCurve &q) {
  FixedRect r = RectFromPoints(q.anchor0, q.anchor1);
  // A curve stays within the triangle of its three points, so this box may be larger than the
  // curve but does not cut it off. A line's midpoint adds nothing.
  if (!q.straight) RectIncludePoint(r, q.control);
  return r;
}

int32_t CurveFlatness(const QuadCurve &q) {
  if (q.straight) return 0;
  return PointLengthApprox(PointSub(PointMid(q.anchor0, q.anchor1), q.control));
}

void CurveSplitHalf(const QuadCurve &q, QuadCurve &first, QuadCurve &second) {
  Point m01 = PointMid(q.anchor0, q.control);
  Point m12 = PointMid(q.control, q.anchor1);
  Point m = PointMid(m01, m12);
  // The flag is saved because first is written before second. For the same reason q must not be
  // the object passed as first: second still needs its anchor1.
  int16_t straight = q.straight;
  first = {q.anchor0, m01, m, straight};
  second = {m, m12, q.anchor1, straight};
}

void CurveSplitAt(const QuadCurve &q, Fixed t, QuadCurve &first, QuadCurve &second) {
  Point p01 = PointLerp(q.control, q.anchor0, t);
  Point p12 = PointLerp(q.anchor1, q.control, t);
  Point m = PointLerp(p12, p01, t);
  int16_t straight = q.straight;
  first = {q.anchor0, p01, m, straight};
  second = {m, p12, q.anchor1, straight};
}

void CurveReverse(QuadCurve &q) { std::swap(q.anchor0, q.anchor1); }

QuadCurve CurveReversed(const QuadCurve &q) { return {q.anchor1, q.control, q.anchor0, q.straight}; }

int CurveCrossings(const QuadCurve &q, Point p, int depth) {
  FixedRect b = CurveBounds(q);
  // A box wholly to the left cannot meet the ray. The y range is half open, so a joint shared by
  // two curves is not counted twice.
  if (b.xmax < p.x || p.y < b.ymin || p.y >= b.ymax) return 0;
  // Only a box around p needs splitting, since its chord may pass p on the other side from the
  // curve. For a box to the right, the anchors' heights are enough.
  if (RectContainsPoint(b, p) && depth < kCrossingDepth && RectDiagonal(b) > 4) {
    QuadCurve first;
    QuadCurve second;
    CurveSplitHalf(q, first, second);
    return CurveCrossings(first, p, depth + 1) + CurveCrossings(second, p, depth + 1);
  }
  int32_t y0 = q.anchor0.y;
  int32_t y1 = q.anchor1.y;
  if (y0 == y1) return 0;
  // Anchors at y 10 and 20 count for p.y 10 but not for 20. A curve that crosses the ray and comes
  // back counts 0 instead of 2, which leaves the parity unchanged.
  return std::min(y0, y1) <= p.y && p.y < std::max(y0, y1) ? 1 : 0;
}

bool CurveIsSharp(const QuadCurve &q) {
  if (q.straight) return false;
  int32_t a = PointDeltaHalfMax(q.control, PointMid(q.anchor0, q.anchor1));
  // Tiny bends are ignored; beyond that, a curve is sharp when its chord is short against twice
  // the control point's offset.
  if (a <= 6) return false;
  return PointDeltaHalfMax(q.anchor0, q.anchor1) < WrapAdd(a, a);
}

QuadCurve CurveOffset(const QuadCurve &q, Point p, Point r) {
  int32_t chord = PointDistance(q.anchor0, q.anchor1);
  // A closed curve has no chord to divide by, so its arms keep their length.
  Fixed s = chord <= 0 ? kFixedOne : FixedDiv(PointDistance(p, r), chord, 16);
  Point fromStart = PointSub(q.control, q.anchor0);
  Point fromEnd = PointSub(q.control, q.anchor1);
  // The control point is rebuilt from the anchor it lies farther from, the end anchor on a tie.
  Point control = PointLengthApprox(fromStart) <= PointLengthApprox(fromEnd)
                      ? PointAdd(r, PointScale(fromEnd, s))
                      : PointAdd(p, PointScale(fromStart, s));
  return CurveSet(p, control, r);
}

Point CurvePointAt(const QuadCurve &q, Fixed t) {
  // The midpoint needs no fixed-point products: 0, 10, 4 gives (0 + 20 + 4) / 4 = 6.
  if (t == kFixedHalf) {
    Point sum = PointAdd(PointAdd(q.anchor0, twice(q.control)), q.anchor1);
    return {sum.x / 4, sum.y / 4};
  }
  Fixed t2 = FixedMul(t, t);
  Point pull = PointSub(q.anchor0, q.control);
  Point k = bend(q);
  auto at = [&](int32_t a, int32_t d, int32_t e) {
    int32_t step = FixedMul(t, d);
    // Evaluates a - 2t(a - c) + t^2(a - 2c + b), with c the control coordinate; at t = 1.0 this
    // comes to b.
    return WrapAdd(WrapSub(a, WrapAdd(step, step)), FixedMul(t2, e));
  };
  return {at(q.anchor0.x, pull.x, k.x), at(q.anchor0.y, pull.y, k.y)};
}

int32_t CurveExtremum1D(int32_t a, int32_t b, int32_t c) {
  int32_t e = WrapAdd(WrapSub(a, WrapAdd(b, b)), c);
  int32_t g = WrapSub(a, b);
  bool opposite = (e < 0 && g > 0) || (e > 0 && g < 0);
  // The extremum lies at t = g / e. Opposite signs put it before the start, a smaller e puts it
  // past the end, and e = 0 means there is none. For 0, 10, 0: g = -10, e = -20, t = 0.5, and the
  // value is 5.
  if (opposite || (g != 0 && e == 0) || Magnitude(e) < Magnitude(g)) return a;
  Fixed t = FixedDiv(g, e, 16);
  int32_t step = FixedMul(t, g);
  return WrapSub(WrapAdd(a, FixedMul(FixedMul(t, t), e)), WrapAdd(step, step));
}

void CurveExtremumPoint(const QuadCurve &q, int32_t *x, int32_t *y) {
  if (x != nullptr) *x = CurveExtremum1D(q.anchor0.x, q.control.x, q.anchor1.x);
  if (y != nullptr) *y = CurveExtremum1D(q.anchor0.y, q.control.y, q.anchor1.y);
}

Fixed CurveTangentAngle(const QuadCurve &q, Fixed t) {
  if (t == 0) {
    if (PointDeltaHalfMax(q.anchor0, q.control) < kTangentNear) return PointAngle(q.anchor1, q.anchor0);
    return PointAngle(q.control, q.anchor0);
  }
  if (t == kFixedOne) {
    if (PointDeltaHalfMax(q.control, q.anchor1) < kTangentNear) return PointAngle(q.anchor1, q.anchor0);
    return PointAngle(q.anchor1, q.control);
  }
  QuadCurve first;
  QuadCurve second;
  CurveSplitAt(q, t, first, second);
  // Both parts have the split point as an end; the longer one is used, as its control point lies
  // farther from that end. The recursion stops there, because t is now 0 or 1.0.
  return t >= kFixedHalf ? CurveTangentAngle(first, kFixedOne) : CurveTangentAngle(second, 0);
}

Fixed ChordParameter(const QuadCurve &q, Point p) {
  return FixedDiv(PointDistance(q.anchor0, p), PointDistance(q.anchor0, q.anchor1), 16);
}

Fixed MapSubParameter(Fixed centre, Fixed half, Fixed t) {
  // For centre 0.75 and half 0.25, t = 0 gives 0.5 and t = 1.0 gives 1.0.
  return WrapAdd(centre, FixedMul(WrapSub(t, kFixedHalf), WrapAdd(half, half), 16));
}

Point SegmentNearest(const QuadCurve &q, Point p) {
  Point a = q.anchor0;
  Point b = q.anchor1;
  if (Magnitude(WrapSub(b.x, a.x)) >= Magnitude(WrapSub(b.y, a.y))) return nearestAlongX(a, b, p);
  // Exchanging x and y lets one routine serve steep chords; the result is exchanged back.
  return swapped(nearestAlongX(swapped(a), swapped(b), swapped(p)));
}

int32_t SegmentDistance(const QuadCurve &q, Point p, Point *nearest) {
  Point n = SegmentNearest(q, p);
  if (nearest != nullptr) *nearest = n;
  return PointDistance(p, n);
}

void CurveNearestSearch(const QuadCurve &q, CurveNearest &best, Fixed centre, Fixed half) {
  // A part whose box is no nearer than the best match cannot improve it, so the whole branch is
  // dropped.
  if (RectDistance(CurveBounds(q), best.point) >= best.distance) return;
  // The limit on half ends the recursion for curves that stay bent: from 0x8000 it reaches 2 after
  // 14 halvings.
  if (CurveFlatness(q) < 5 || half < 3) {
    Point nearest;
    int32_t d = SegmentDistance(q, best.point, &nearest);
    if (d < best.distance) {
      best.distance = d;
      best.parameter = MapSubParameter(centre, half, ChordParameter(q, nearest));
    }
    return;
  }
  QuadCurve first;
  QuadCurve second;
  CurveSplitHalf(q, first, second);
  Fixed quarter = half / 2;
  // Searching the nearer half first lowers best.distance early, so the box test can reject more of
  // the other half.
  bool firstNearer = PointDeltaHalfMax(first.control, best.point) <
                     PointDeltaHalfMax(second.control, best.point);
  if (firstNearer) {
    CurveNearestSearch(first, best, centre - quarter, quarter);
    CurveNearestSearch(second, best, centre + quarter, quarter);
  } else {
    CurveNearestSearch(second, best, centre + quarter, quarter);
    CurveNearestSearch(first, best, centre - quarter, quarter);
  }
}

Fixed CurveHitTest(const QuadCurve &q, Point p, int32_t maxdist, Point *out) {
  if (q.straight) {
    Point nearest;
    if (SegmentDistance(q, p, &nearest) >= maxdist) return kNoHit;
    if (out != nullptr) *out = nearest;
    return ChordParameter(q, nearest);
  }
  CurveNearest best = {p, kNoHit, maxdist};
  CurveNearestSearch(q, best, kFixedHalf, kFixedHalf);
  // The point is taken from the curve itself, not from the chord that matched; on a miss out is
  // left alone.
  if (best.parameter != kNoHit && out != nullptr) *out = CurvePointAt(q, best.parameter);
  return best.parameter;
}

void CurveStepperInit(CurveStepper &s, const QuadCurve &q, int n) {
  // Each difference is rounded once, after scaling to the 4 extra bits;
  // the first starts at the curve's own first step, dt^2 term included, so
  // the walk stays on the curve and ends at anchor1.
  s.dt = FixedDiv(1, n, 16);
  s.t = 0;
  s.remaining = n > 0 ? n : 0;
  Fixed dt2 = FixedMul(s.dt, s.dt, 8);  // dt squared with 24 fraction bits
  Point pull = twice(PointSub(q.control, q.anchor0));
  Point k = bend(q);
  s.position = {WrapShl(q.anchor0.x, 4), WrapShl(q.anchor0.y, 4)};
  // The shift of 12 removes 12 of the 16 fraction bits of dt and leaves the 4 extra ones; 20 does
  // the same for the 24 bits of dt2.
  s.first = {WrapAdd(FixedMul(s.dt, pull.x, 12), FixedMul(dt2, k.x, 20)),
             WrapAdd(FixedMul(s.dt, pull.y, 12), FixedMul(dt2, k.y, 20))};
  // Shifting by 19 instead of 20 doubles the product, since the second difference is 2 * dt^2 * k.
  s.second = {FixedMul(dt2, k.x, 19), FixedMul(dt2, k.y, 19)};
}

bool CurveStepperNext(CurveStepper &s, Point &from, Point &to) {
  if (s.remaining <= 0) return false;
  from = {s.position.x >> 4, s.position.y >> 4};
  // The position must move by the old first difference before that one is updated; the other order
  // would leave the curve.
  s.position = PointAdd(s.position, s.first);
  s.first = PointAdd(s.first, s.second);
  s.t = WrapAdd(s.t, s.dt);
  --s.remaining;
  to = {s.position.x >> 4, s.position.y >> 4};
  return true;
}

}  // namespace vp
