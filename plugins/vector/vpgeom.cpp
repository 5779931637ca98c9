// vpgeom.cpp: points, rectangles and matrices.
#include "vpgeom.h"

#include <algorithm>

namespace vp {

namespace {

constexpr Fixed kInverseSqrt2 = 46341;  // 1/sqrt(2) in 16.16

// The halving rounds towards -infinity: 1 and 2 give 1, while -1 and -2 give -2.
int32_t midOf(int32_t a, int32_t b) { return WrapAdd(a, b) >> 1; }

// Distance from v to the interval [lo, hi] (0 inside).
int32_t gapTo(int32_t v, int32_t lo, int32_t hi) {
  if (v < lo) return WrapSub(lo, v);
  if (v > hi) return WrapSub(v, hi);
  return 0;
}

// The test is strict, so a difference equal to the tolerance still counts as near. Magnitude turns
// a difference of -2^31 into 2^31 - 1; a plain negation would leave it negative and let the
// farthest pair pass as near.
bool differsBy(int32_t a, int32_t b, int32_t tolerance) {
  return Magnitude(WrapSub(a, b)) > tolerance;
}

}  // namespace

Point PointAdd(Point p, Point q) { return {WrapAdd(p.x, q.x), WrapAdd(p.y, q.y)}; }

Point PointSub(Point p, Point q) { return {WrapSub(p.x, q.x), WrapSub(p.y, q.y)}; }

Point PointMid(Point p, Point q) { return {midOf(p.x, q.x), midOf(p.y, q.y)}; }

Point PointScale(Point v, Fixed s) { return {FixedMul(s, v.x), FixedMul(s, v.y)}; }

// With p.x = 10, q.x = 20 and t = 0.25 the product is -2.5, which FixedMul rounds to -2, so x
// becomes 18.
Point PointLerp(Point p, Point q, Fixed t) { return PointAdd(q, PointScale(PointSub(p, q), t)); }

bool PointsNear(Point p, Point q, int32_t tolerance) {
  return !differsBy(p.x, q.x, tolerance) && !differsBy(p.y, q.y, tolerance);
}

int32_t PointLengthApprox(Point v) {
  int32_t ax = Magnitude(v.x);
  int32_t ay = Magnitude(v.y);
  return WrapSub(WrapAdd(ax, ay), std::min(ax, ay) >> 1);
}

// The sum less the smaller difference is the larger one, even when the sum wraps, because the
// subtraction wraps back. Differences of 10 and 4 give 14 - 4 = 10, halved to 5.
int32_t PointDeltaHalfMax(Point p, Point q) {
  int32_t dx = Magnitude(WrapSub(p.x, q.x));
  int32_t dy = Magnitude(WrapSub(p.y, q.y));
  return WrapSub(WrapAdd(dx, dy), std::min(dx, dy)) >> 1;
}

int32_t PointLength(Point v) {
  int32_t ax = Magnitude(v.x);
  int32_t ay = Magnitude(v.y);
  int32_t longer = std::max(ax, ay);
  int32_t shorter = std::min(ax, ay);
  // Without this return FixedDiv(0, 0) would saturate to kFixedMax and i would land far beyond the
  // end of LengthTable.
  if (longer == 0) return 0;
  int32_t ratio = FixedDiv(shorter, longer, 16);  // 0..1.0
  // The ratio splits into an index of 0..64 and ten bits of weight. A ratio of 1.0 gives i = 64
  // and f = 0, and so reads entry 65 too, with weight 0.
  int32_t i = ratio >> 10;
  int32_t f = ratio & 0x3FF;
  // sqrt(1 + ratio^2) in 16.16, interpolated between entries i and i + 1.
  int32_t k = static_cast<int32_t>(LengthTable[i] * (1024 - f) + LengthTable[i + 1] * f) >> 14;
  // For (300, 400) the ratio is 0.75 (49152), so i = 48 and f = 0; k comes to 1.25 (81920) and the
  // length to 500.
  return FixedMul(longer, k, 16);
}

int32_t PointDistance(Point p, Point q) { return PointLength(PointSub(p, q)); }

Fixed PointAngle(Point p, Point q) { return FixedAtan2(WrapSub(p.y, q.y), WrapSub(p.x, q.x)); }

Fixed PointAngle(Point p) { return FixedAtan2(p.y, p.x); }

Point PointFromPolar(int32_t r, Fixed angle) {
  return {FixedMul(r, FixedCos(angle)), FixedMul(r, FixedSin(angle))};
}

Point PointFromPolar(int32_t r, Fixed angle, Point origin) {
  return PointAdd(PointFromPolar(r, angle), origin);
}

Point PointSetLength(Point v, int32_t len) {
  int32_t current = PointLength(v);
  // Dividing by a zero length would saturate the factor. For v = (3, 4) and len = 10 the current
  // length is 5, the factor 2.0 and the result (6, 8). The factor is itself rounded to 16.16, so
  // the new length can miss len slightly.
  if (current <= 0) return v;
  return PointScale(v, FixedDiv(len, current, 16));
}

void RectSetEmpty(FixedRect &r) { r = {kRectEmpty, kRectEmpty, kRectEmpty, kRectEmpty}; }

void RectSetCorners(FixedRect &r, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  r = {std::min(x1, x2), std::max(x1, x2), std::min(y1, y2), std::max(y1, y2)};
}

void RectSetPoint(FixedRect &r, Point p) { r = {p.x, p.x, p.y, p.y}; }

FixedRect RectFromPoints(Point p, Point q) {
  FixedRect r;
  RectSetCorners(r, p.x, p.y, q.x, q.y);
  return r;
}

void RectOffset(FixedRect &r, int32_t dx, int32_t dy) {
  // An offset added to kRectEmpty would give an ordinary number, and the rectangle would stop
  // being empty.
  if (RectIsEmpty(r)) return;
  r = {WrapAdd(r.xmin, dx), WrapAdd(r.xmax, dx), WrapAdd(r.ymin, dy), WrapAdd(r.ymax, dy)};
}

void RectInset(FixedRect &r, int32_t d) {
  if (RectIsEmpty(r)) return;
  r = {WrapAdd(r.xmin, d), WrapSub(r.xmax, d), WrapAdd(r.ymin, d), WrapSub(r.ymax, d)};
  // An inset past the middle makes the sides cross: 0..10 inset by 6 gives 6..4, which empties the
  // rectangle, while 5 gives 5..5, which stays as a zero-width one.
  RectValidate(r);
}

void RectValidate(FixedRect &r) {
  if (r.xmax < r.xmin || r.ymax < r.ymin) RectSetEmpty(r);
}

Point RectAnchorPoint(const FixedRect &r, int code) {
  int32_t midX = midOf(r.xmin, r.xmax);
  int32_t midY = midOf(r.ymin, r.ymax);
  switch (code) {
    case 0: return {r.xmin, r.ymax};
    case 1: return {r.xmax, r.ymax};
    case 2: return {r.xmax, r.ymin};
    case 3: return {r.xmin, r.ymin};
    case 4: return {midX, r.ymax};
    case 5: return {r.xmax, midY};
    case 6: return {midX, r.ymin};
    case 7: return {r.xmin, midY};
    default: return {midX, midY};
  }
}

int OppositeAnchor(int code) {
  // Bit 2 tells corners from side middles and is kept; the low two bits go two steps round the
  // four of that group. Code 5 gives 4 | (7 & 3) = 7.
  if (code >= 0 && code <= 7) return (code & 4) | ((code + 2) & 3);
  return 8;
}

FixedRect RectUnion(const FixedRect &r, const FixedRect &s) {
  // kRectEmpty is the smallest int32_t, so without these two tests the minimum would carry it into
  // the result and the union would count as empty.
  if (RectIsEmpty(r)) return s;
  if (RectIsEmpty(s)) return r;
  return {std::min(r.xmin, s.xmin), std::max(r.xmax, s.xmax), std::min(r.ymin, s.ymin),
          std::max(r.ymax, s.ymax)};
}

void RectIncludePoint(FixedRect &r, Point p) {
  if (RectIsEmpty(r)) {
    RectSetPoint(r, p);
    return;
  }
  r = {std::min(r.xmin, p.x), std::max(r.xmax, p.x), std::min(r.ymin, p.y), std::max(r.ymax, p.y)};
}

FixedRect RectIntersect(const FixedRect &r, const FixedRect &s) {
  FixedRect out;
  if (RectIsEmpty(r) || RectIsEmpty(s)) {
    RectSetEmpty(out);
    return out;
  }
  out = {std::max(r.xmin, s.xmin), std::min(r.xmax, s.xmax), std::max(r.ymin, s.ymin),
         std::min(r.ymax, s.ymax)};
  RectValidate(out);
  return out;
}

bool RectsOverlap(const FixedRect &r, const FixedRect &s) {
  // s needs no test of its own: an emptied s has xmax = kRectEmpty, which lies below the xmin of
  // an r that is not empty.
  if (RectIsEmpty(r)) return false;
  return !(s.xmax < r.xmin || s.xmin > r.xmax || s.ymax < r.ymin || s.ymin > r.ymax);
}

bool RectContainsPoint(const FixedRect &r, Point p) {
  return r.xmin <= p.x && p.x <= r.xmax && r.ymin <= p.y && p.y <= r.ymax;
}

int32_t RectDiagonal(const FixedRect &r) {
  return PointLength({WrapSub(r.xmax, r.xmin), WrapSub(r.ymax, r.ymin)});
}

int32_t RectDistance(const FixedRect &r, Point p) {
  if (RectIsEmpty(r)) return kFixedMax;  // nothing is near an empty rectangle
  // An axis on which p lies within the sides adds nothing. Against 0..10 on both axes, (13, 14)
  // has gaps of 3 and 4 and a distance of 5.
  return PointLength({gapTo(p.x, r.xmin, r.xmax), gapTo(p.y, r.ymin, r.ymax)});
}

FixedRect RectFromWinRect(int16_t left, int16_t top, int16_t right, int16_t bottom) {
  FixedRect r;
  RectSetCorners(r, left, top, right, bottom);
  return r;
}

RECT RectToWinRect(const FixedRect &r, bool yDown) {
  if (RectIsEmpty(r)) return RECT{0, 0, 0, 0};
  auto low = [](int32_t v) { return static_cast<INT16>(v); };
  return yDown ? RECT{low(r.xmin), low(r.ymin), low(r.xmax), low(r.ymax)}
               : RECT{low(r.xmin), low(r.ymax), low(r.xmax), low(r.ymin)};
}

void MatrixIdentity(FixedMatrix &m) { m = kIdentityMatrix; }

void MatrixSetScale(FixedMatrix &m, Fixed sx, Fixed sy) { m = {sx, 0, 0, sy, 0, 0}; }

Point MatrixTransformVector(const FixedMatrix &m, Point v) {
  int32_t x = FixedMul(m.a, v.x);
  if (m.c != 0) x = WrapAdd(x, FixedMul(m.c, v.y));
  int32_t y = FixedMul(m.d, v.y);
  if (m.b != 0) y = WrapAdd(y, FixedMul(m.b, v.x));
  return {x, y};
}

Point MatrixTransformPoint(const FixedMatrix &m, Point p) {
  int32_t x = WrapAdd(FixedMul(m.a, p.x), m.tx);
  if (m.c != 0) x = WrapAdd(x, FixedMul(m.c, p.y));
  int32_t y = WrapAdd(FixedMul(m.d, p.y), m.ty);
  if (m.b != 0) y = WrapAdd(y, FixedMul(m.b, p.x));
  return {x, y};
}

FixedRect MatrixTransformRect(const FixedMatrix &m, const FixedRect &r) {
  if (RectIsEmpty(r)) return r;
  FixedRect out;
  RectSetEmpty(out);
  for (int corner = 0; corner < 4; ++corner)
    RectIncludePoint(out, MatrixTransformPoint(m, RectAnchorPoint(r, corner)));
  return out;
}

int32_t MatrixTransformWidth(const FixedMatrix &m, int32_t w) {
  // The vector (w, w) is sqrt(2) times w long, hence the factor. For w = 20 and a scale of 2.0,
  // (40, 40) measures 57, and 57 / sqrt(2) rounds to 40.
  int32_t t = FixedMul(kInverseSqrt2, PointLength(MatrixTransformVector(m, {w, w})), 16);
  return w > 0 && t < 1 ? 1 : t;
}

FixedMatrix MatrixConcat(const FixedMatrix &m1, const FixedMatrix &m2) {
  if (m1.b == 0 && m1.c == 0 && m2.b == 0 && m2.c == 0) {
    return {FixedMul(m1.a, m2.a), 0, 0, FixedMul(m1.d, m2.d), WrapAdd(FixedMul(m1.tx, m2.a), m2.tx),
            WrapAdd(FixedMul(m1.ty, m2.d), m2.ty)};
  }
  return {WrapAdd(FixedMul(m1.a, m2.a), FixedMul(m1.b, m2.c)),
          WrapAdd(FixedMul(m1.a, m2.b), FixedMul(m1.b, m2.d)),
          WrapAdd(FixedMul(m1.c, m2.a), FixedMul(m1.d, m2.c)),
          WrapAdd(FixedMul(m1.d, m2.d), FixedMul(m1.c, m2.b)),
          WrapAdd(WrapAdd(FixedMul(m1.tx, m2.a), FixedMul(m1.ty, m2.c)), m2.tx),
          WrapAdd(WrapAdd(FixedMul(m1.ty, m2.d), FixedMul(m1.tx, m2.b)), m2.ty)};
}

FixedMatrix MatrixInvert(const FixedMatrix &m) {
  FixedMatrix out;
  if (m.b == 0 && m.c == 0) {
    out.a = FixedDiv(kFixedOne, m.a, 16);
    out.d = FixedDiv(kFixedOne, m.d, 16);
    out.b = out.c = 0;
    out.tx = WrapNeg(FixedMul(out.a, m.tx, 16));
    out.ty = WrapNeg(FixedMul(out.d, m.ty, 16));
    return out;
  }
  uint32_t u = static_cast<uint32_t>(Magnitude(m.a) | Magnitude(m.b) | Magnitude(m.c) |
                                     Magnitude(m.d));
  if (u == 0) return kIdentityMatrix;
  // Scale the determinant's products to keep as many bits as the
  // entries allow: z counts the leading zero bits of u, less up to two.
  int z = 0;
  while ((u & 0xFF000000u) == 0) {
    u <<= 6;
    z += 6;
  }
  while ((u & 0xE0000000u) == 0) {
    u <<= 1;
    z += 1;
  }
  int s = 2 * (16 - z);
  int32_t det;
  if (s > 0) {
    det = WrapSub(FixedMul(m.a, m.d, s), FixedMul(m.b, m.c, s));
  } else {
    // Every entry is below 0x4000 in magnitude here, so the unshifted products and their
    // difference fit 32 bits.
    s = 0;
    det = WrapSub(WrapMul(m.a, m.d), WrapMul(m.b, m.c));
  }
  if (det == 0) return kIdentityMatrix;
  // det carries 32 - s fraction bits and the shift by e gives an entry as many, so the quotients
  // come out in 16.16. For a quarter turn (a = d = 0, b = 1.0, c = -1.0) z = 13, s = 6, e = 10 and
  // det = 2^26, so out.b = -(2^26 / 2^26) = -1.0.
  int e = 16 - s;
  out.a = FixedDiv(ShiftPlain(m.d, e), det, 16);
  out.b = WrapNeg(FixedDiv(ShiftPlain(m.b, e), det, 16));
  out.c = WrapNeg(FixedDiv(ShiftPlain(m.c, e), det, 16));
  out.d = FixedDiv(ShiftPlain(m.a, e), det, 16);
  out.tx = out.ty = 0;
  // The inverse's translation is the old one taken through the inverse's a to d and negated, so
  // those four have to be set first.
  Point t = MatrixTransformVector(out, {m.tx, m.ty});
  out.tx = WrapNeg(t.x);
  out.ty = WrapNeg(t.y);
  return out;
}

bool MatrixEqualWithin(const FixedMatrix &m1, const FixedMatrix &m2, int32_t tolerance) {
  return !differsBy(m1.a, m2.a, tolerance) && !differsBy(m1.b, m2.b, tolerance) &&
         !differsBy(m1.c, m2.c, tolerance) && !differsBy(m1.d, m2.d, tolerance) &&
         !differsBy(m1.tx, m2.tx, tolerance) && !differsBy(m1.ty, m2.ty, tolerance);
}

int DepthBits(int code) { return code >= 0 && code <= 5 ? 1 << code : 0; }

}  // namespace vp
