/*
 * vpcurve.h: quadratic curves of the player's geometry.
 *
 * A QuadCurve runs from anchor0 to anchor1, pulled towards its control
 * point; a straight segment is a curve whose control point is the midpoint
 * of its anchors, with the straight flag set so that the flatness and
 * splitting code can skip the work.  Curve parameters are 16.16 in [0, 1.0]
 * (0 at anchor0); a hit test answers -1.0 for a miss.
 */
#ifndef VECPLAY_VPCURVE_H
#define VECPLAY_VPCURVE_H

#include "vpgeom.h"

namespace vp {

struct QuadCurve {
  Point anchor0;
  Point control;
  Point anchor1;
  int16_t straight;  // set for a line: the control point is the midpoint
  friend bool operator==(const QuadCurve &, const QuadCurve &) = default;
};

constexpr Fixed kNoHit = -kFixedOne;  // the parameter of a hit test that missed

QuadCurve CurveSet(Point anchor0, Point control, Point anchor1);
QuadCurve CurveSetLine(Point anchor0, Point anchor1);
// The bounds of the anchors and, unless the curve is straight, of the
// control point (the control polygon's, not the curve's own).
FixedRect CurveBounds(const QuadCurve &q);
// How far the control point lies from the chord's midpoint (a cheap
// length); 0 for a straight curve.
int32_t CurveFlatness(const QuadCurve &q);
// The two halves at t = 0.5, by midpoints; both keep the straight flag.
void CurveSplitHalf(const QuadCurve &q, QuadCurve &first, QuadCurve &second);
// The two parts at the parameter t, by PointLerp in place of midpoints.
void CurveSplitAt(const QuadCurve &q, Fixed t, QuadCurve &first, QuadCurve &second);
void CurveReverse(QuadCurve &q);
QuadCurve CurveReversed(const QuadCurve &q);
// How many times the ray from p towards +x crosses q (subdividing to
// depth 12 near p); summed over a closed path it tells inside from outside.
int CurveCrossings(const QuadCurve &q, Point p, int depth = 0);
// True for a curve that bends back sharply enough to need a round join.
bool CurveIsSharp(const QuadCurve &q);
// The curve from p to r that keeps q's shape, scaled by |r - p| / |q|.
QuadCurve CurveOffset(const QuadCurve &q, Point p, Point r);
// The point at the parameter t.
Point CurvePointAt(const QuadCurve &q, Fixed t);
// The extreme value of the one-dimensional curve a, b, c over [0, 1]
// where it has one inside, else a.
int32_t CurveExtremum1D(int32_t a, int32_t b, int32_t c);
// CurveExtremum1D of each coordinate, into the outputs given (either may
// be null).
void CurveExtremumPoint(const QuadCurve &q, int32_t *x, int32_t *y);
// The direction of travel at t, in degrees; at an end whose control point
// lies within 10 units the chord's direction is taken.
Fixed CurveTangentAngle(const QuadCurve &q, Fixed t);
// The chord parameter of p: |p - anchor0| / |anchor1 - anchor0|.
Fixed ChordParameter(const QuadCurve &q, Point p);
// The parameter t of a part that covers [centre - half, centre + half] of
// its whole, as a parameter of the whole.
Fixed MapSubParameter(Fixed centre, Fixed half, Fixed t);

// The nearest point to p on the chord anchor0-anchor1.  A chord whose two
// components are non-zero and within a factor of 32 of each other gives
// the foot of the perpendicular (slopes by FixedDiv along the longer
// axis); any other chord the point of the chord at p's coordinate on its
// longer axis.  Either is clamped to the chord's ends on the longer axis.
Point SegmentNearest(const QuadCurve &q, Point p);
// The distance from p to SegmentNearest; the point itself into nearest
// when that is not null.
int32_t SegmentDistance(const QuadCurve &q, Point p, Point *nearest = nullptr);

// The best match found so far by a nearest-point search.
struct CurveNearest {
  Point point;        // the point searched from
  Fixed parameter;    // the best parameter, kNoHit while none is nearer than distance
  int32_t distance;   // the best distance; a match must come closer than this
};
// Improves best from the part of a curve q that covers [centre - half,
// centre + half] of the whole (0x8000, 0x8000 for the whole curve).
void CurveNearestSearch(const QuadCurve &q, CurveNearest &best, Fixed centre, Fixed half);
// The parameter of the point of q nearest p when it is closer than
// maxdist, else kNoHit; the nearest point into out when that is not null
// and there was a hit.
Fixed CurveHitTest(const QuadCurve &q, Point p, int32_t maxdist, Point *out = nullptr);

// Walks a curve in n equal parameter steps by forward differences, carried
// with 4 extra fraction bits: for up to 16 steps every point lies within
// two units of the curve's own; longer walks drift, as the rounding of the
// second difference adds up.
struct CurveStepper {
  Point position;  // the current point, << 4
  Point first;     // the first difference, << 4
  Point second;    // the second difference, << 4
  Fixed t;         // the current parameter
  Fixed dt;        // 1.0 / n
  int remaining;   // steps still to go
};
void CurveStepperInit(CurveStepper &s, const QuadCurve &q, int n);
// The next step: false when all n are done, else the points before and
// after it.
bool CurveStepperNext(CurveStepper &s, Point &from, Point &to);

}  // namespace vp

#endif
