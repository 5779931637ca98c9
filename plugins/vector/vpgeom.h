/*
 * vpgeom.h: points, rectangles and matrices of the player's fixed-point
 * geometry.
 *
 * A Point is in whatever unit its user works in (shape twips before the
 * transform, sub-pixels after).  A FixedRect is inclusive on all four sides
 * and empty when xmin is kRectEmpty (emptying sets all four members so).  A
 * FixedMatrix maps (x, y) to (a*x + c*y + tx, b*x + d*y + ty) with a..d in
 * 16.16 and the translation in point units.  Every product goes through
 * FixedMul with a shift of 16 and is rounded on its own; sums wrap.
 */
#ifndef VECPLAY_VPGEOM_H
#define VECPLAY_VPGEOM_H

#include "vpfixed.h"
#include "win16/gdi.h"

namespace vp {

struct Point {
  int32_t x;
  int32_t y;
  friend bool operator==(const Point &, const Point &) = default;
};

constexpr int32_t kRectEmpty = INT32_MIN;

// Members in this order, as the renderer's records hold them.
struct FixedRect {
  int32_t xmin;
  int32_t xmax;
  int32_t ymin;
  int32_t ymax;
  friend bool operator==(const FixedRect &, const FixedRect &) = default;
};

struct FixedMatrix {
  Fixed a;
  Fixed b;
  Fixed c;
  Fixed d;
  int32_t tx;
  int32_t ty;
  friend bool operator==(const FixedMatrix &, const FixedMatrix &) = default;
};

constexpr FixedMatrix kIdentityMatrix = {kFixedOne, 0, 0, kFixedOne, 0, 0};

// Points.
Point PointAdd(Point p, Point q);
Point PointSub(Point p, Point q);
// ((p + q) >> 1) per component, the sum wrapping, the shift arithmetic.
Point PointMid(Point p, Point q);
// v scaled by the 16.16 factor s.
Point PointScale(Point v, Fixed s);
// q + t * (p - q) per component: t = 0 gives q, t = 1.0 gives p.
Point PointLerp(Point p, Point q, Fixed t);
bool PointsNear(Point p, Point q, int32_t tolerance);
// |x| + |y| - (min(|x|, |y|) >> 1): a cheap length, at most 12% over.
int32_t PointLengthApprox(Point v);
// Half the larger absolute difference of the coordinates of p and q.
int32_t PointDeltaHalfMax(Point p, Point q);
// The length of v from LengthTable: within 1/20000 of the true length,
// relative, plus one unit.
int32_t PointLength(Point v);
int32_t PointDistance(Point p, Point q);
// The angle of p - q in degrees (16.16).
Fixed PointAngle(Point p, Point q);
Fixed PointAngle(Point p);
// r along the angle, from (0, 0) or from the origin given.
Point PointFromPolar(int32_t r, Fixed angle);
Point PointFromPolar(int32_t r, Fixed angle, Point origin);
// v scaled to the length len; a v of no length is left as it is.
Point PointSetLength(Point v, int32_t len);

// Rectangles.
void RectSetEmpty(FixedRect &r);
constexpr bool RectIsEmpty(const FixedRect &r) { return r.xmin == kRectEmpty; }
void RectSetCorners(FixedRect &r, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void RectSetPoint(FixedRect &r, Point p);
FixedRect RectFromPoints(Point p, Point q);
// Moves a rectangle that is not empty.
void RectOffset(FixedRect &r, int32_t dx, int32_t dy);
// Shrinks a rectangle that is not empty by d on every side (a negative d
// grows it), then RectValidate.
void RectInset(FixedRect &r, int32_t d);
// Empties a rectangle whose maximum lies below its minimum on either axis.
void RectValidate(FixedRect &r);
// Anchor codes: 0 (xmin, ymax), 1 (xmax, ymax), 2 (xmax, ymin), 3 (xmin,
// ymin), 4 (mid x, ymax), 5 (xmax, mid y), 6 (mid x, ymin), 7 (xmin, mid
// y), any other the centre; mid = (min + max) >> 1.
Point RectAnchorPoint(const FixedRect &r, int code);
// 0 <-> 2, 1 <-> 3, 4 <-> 6, 5 <-> 7, anything else 8 (the centre).
int OppositeAnchor(int code);
FixedRect RectUnion(const FixedRect &r, const FixedRect &s);
void RectIncludePoint(FixedRect &r, Point p);
// The overlap; a zero-width overlap of touching rectangles is kept.
FixedRect RectIntersect(const FixedRect &r, const FixedRect &s);
// Touching boundaries overlap; an empty r overlaps nothing.
bool RectsOverlap(const FixedRect &r, const FixedRect &s);
bool RectContainsPoint(const FixedRect &r, Point p);
int32_t RectDiagonal(const FixedRect &r);
// 0 inside, else the distance to the nearest point of the boundary.
int32_t RectDistance(const FixedRect &r, Point p);
// From a Windows rectangle, each axis sorted.
FixedRect RectFromWinRect(int16_t left, int16_t top, int16_t right, int16_t bottom);
// To a Windows rectangle (the low 16 bits of each member): with yDown set
// top = ymin and bottom = ymax, else top = ymax and bottom = ymin; an empty
// rectangle gives four zeros.
RECT RectToWinRect(const FixedRect &r, bool yDown);

// Matrices.
void MatrixIdentity(FixedMatrix &m);
void MatrixSetScale(FixedMatrix &m, Fixed sx, Fixed sy);
Point MatrixTransformPoint(const FixedMatrix &m, Point p);
Point MatrixTransformVector(const FixedMatrix &m, Point v);
// The bounds of the four transformed corners; empty stays empty.
FixedRect MatrixTransformRect(const FixedMatrix &m, const FixedRect &r);
// A line width through the matrix: never below 1 for a positive width.
int32_t MatrixTransformWidth(const FixedMatrix &m, int32_t w);
// The matrix that applies m1 first and then m2.
FixedMatrix MatrixConcat(const FixedMatrix &m1, const FixedMatrix &m2);
// The inverse; a singular general matrix gives the identity, while a pure
// scale with a zero factor saturates that factor.
FixedMatrix MatrixInvert(const FixedMatrix &m);
bool MatrixEqualWithin(const FixedMatrix &m1, const FixedMatrix &m2, int32_t tolerance);

// Bits per pixel of the depth codes 0..5 (1, 2, 4, 8, 16, 32); else 0.
int DepthBits(int code);

}  // namespace vp

#endif
