// Quadratic curves: splitting, bounds, crossings, nearest points, stepping.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "vpcurve.h"

namespace vp {
namespace {

// The exact point of a curve at t in [0, 1], rounded.
Point Exact(const QuadCurve &q, double t) {
  // This is the weighted sum of the three points, worked out in doubles and rounded once at the
  // end, so it shares no fixed-point step with the code under test. Results from vpcurve.h may
  // therefore differ from it by a unit or two, which is what the tolerances passed to PointsNear
  // allow.
  auto at = [t](double a, double c, double b) {
    return std::lround((1 - t) * (1 - t) * a + 2 * t * (1 - t) * c + t * t * b);
  };
  return {static_cast<int32_t>(at(q.anchor0.x, q.control.x, q.anchor1.x)),
          static_cast<int32_t>(at(q.anchor0.y, q.control.y, q.anchor1.y))};
}

// At t = 1/2 the arch passes through a quarter of anchor + 2 * control + anchor: x = (0 + 1000 +
// 1000) / 4 = 500 and y = (0 + 2000 + 0) / 4 = 500. The curve rises half as high as its control
// point.
const QuadCurve kArch = CurveSet({0, 0}, {500, 1000}, {1000, 0});
const QuadCurve kSkew = CurveSet({-3000, 2000}, {4000, -5000}, {7000, 6000});

TEST(Curves, LinesAndBounds) {
  QuadCurve line = CurveSetLine({0, 0}, {11, -7});
  // The midpoint 5.5, -3.5 is expected as 5, -4, so halves go down on both axes. Rounding towards
  // zero would give -3 for y.
  EXPECT_EQ(line.control, (Point{5, -4}));
  EXPECT_EQ(line.straight, 1);
  EXPECT_EQ(CurveBounds(line), (FixedRect{0, 11, -7, 0}));
  EXPECT_EQ(CurveFlatness(line), 0);
  QuadCurve bent = line;
  bent.straight = 0;
  bent.control = {40, 40};
  EXPECT_EQ(CurveBounds(bent), (FixedRect{0, 40, -7, 40}));  // the control polygon's bounds
  // Flatness is measured to the control point, 1000 above the chord, and not to the curve, whose
  // top is at 500.
  EXPECT_EQ(CurveFlatness(kArch), 1000);
  QuadCurve reversed = CurveReversed(kSkew);
  EXPECT_EQ(reversed.anchor0, kSkew.anchor1);
  EXPECT_EQ(reversed.control, kSkew.control);
  CurveReverse(reversed);
  EXPECT_EQ(reversed, kSkew);
}

TEST(Curves, PointsAtParameters) {
  EXPECT_EQ(CurvePointAt(kSkew, 0), kSkew.anchor0);
  EXPECT_EQ(CurvePointAt(kSkew, kFixedOne), kSkew.anchor1);
  // At one half the quarter sum, truncated towards zero.
  QuadCurve odd = CurveSet({-1, 1}, {-1, 1}, {-1, 1});
  EXPECT_EQ(CurvePointAt(odd, kFixedHalf), (Point{-1, 1}));
  QuadCurve thirds = CurveSet({-3, 3}, {0, 0}, {0, 0});
  // Rounding down, as an arithmetic right shift does, would turn -3/4 into -1, so this row tells a
  // truncating division from a shift.
  EXPECT_EQ(CurvePointAt(thirds, kFixedHalf), (Point{0, 0}));  // -3/4 and 3/4 truncate to 0
  for (int i = 0; i <= 16; ++i) {
    Fixed t = i * kFixedOne / 16;
    EXPECT_TRUE(PointsNear(CurvePointAt(kSkew, t), Exact(kSkew, i / 16.0), 1)) << i;
  }
}

TEST(Curves, SplitsMeetOnTheCurve) {
  QuadCurve first;
  QuadCurve second;
  CurveSplitHalf(kSkew, first, second);
  EXPECT_EQ(first.anchor0, kSkew.anchor0);
  EXPECT_EQ(second.anchor1, kSkew.anchor1);
  EXPECT_EQ(first.anchor1, second.anchor0);
  EXPECT_TRUE(PointsNear(first.anchor1, Exact(kSkew, 0.5), 1));
  // A half's own parameter runs over half of the original's: i = 4 is t = 0.5 on each piece, but
  // 0.25 on the original for the first and 0.75 for the second. The tolerance is 2 because the
  // split and the evaluation each round.
  for (int i = 0; i <= 8; ++i) {
    Fixed t = i * kFixedOne / 8;
    EXPECT_TRUE(PointsNear(CurvePointAt(first, t), Exact(kSkew, i / 16.0), 2)) << i;
    EXPECT_TRUE(PointsNear(CurvePointAt(second, t), Exact(kSkew, 0.5 + i / 16.0), 2)) << i;
  }
  for (double at : {0.1, 0.25, 0.7, 0.93}) {
    CurveSplitAt(kSkew, static_cast<Fixed>(at * kFixedOne), first, second);
    EXPECT_EQ(first.anchor1, second.anchor0);
    EXPECT_TRUE(PointsNear(first.anchor1, Exact(kSkew, at), 2)) << at;
    EXPECT_TRUE(PointsNear(CurvePointAt(first, kFixedHalf), Exact(kSkew, at / 2), 2)) << at;
  }
  QuadCurve line = CurveSetLine({0, 0}, {100, 100});
  CurveSplitHalf(line, first, second);
  EXPECT_EQ(first.straight, 1);
  EXPECT_EQ(second.straight, 1);
}

// Four curves around a circle of radius 1000, their control points
// overshooting a little as a real circle's would.
std::vector<QuadCurve> Circle() {
  const int r = 1000;
  const int c = 1000;  // the control points at the corners of the square
  // Each arc starts where the one before it ends, which closes the path; a gap would upset the
  // parity that the crossing test relies on. At its middle an arc reaches (1000 + 2000 + 0) / 4 =
  // 750 on both axes, hence the radius of 1060.
  return {CurveSet({r, 0}, {c, c}, {0, r}), CurveSet({0, r}, {-c, c}, {-r, 0}),
          CurveSet({-r, 0}, {-c, -c}, {0, -r}), CurveSet({0, -r}, {c, -c}, {r, 0})};
}

int Crossings(const std::vector<QuadCurve> &path, Point p) {
  int n = 0;
  for (const QuadCurve &q : path) n += CurveCrossings(q, p);
  return n;
}

TEST(Curves, CrossingsTellInsideFromOutside) {
  std::vector<QuadCurve> circle = Circle();
  // The quadratic arcs bulge to a radius of about 1060 at 45 degrees.
  const struct {
    Point p;
    bool inside;
  } rows[] = {
      {{0, 0}, true},       {{900, 0}, true},      {{0, -990}, true},   {{700, 700}, true},
      {{-730, 730}, true},  {{1100, 0}, false},    {{0, 1010}, false},  {{800, 800}, false},
      {{-2000, 0}, false},  {{-5000, 10}, false},  {{0, 3000}, false},  {{5, -1200}, false},
  };
  // An odd number of crossings means inside. The points with y = 0 are level with anchors where
  // two arcs meet, so a joint counted by both arcs, or by neither, would flip the answer. On the
  // diagonal, (-730, 730) has radius 1032: outside a true circle, but inside these arcs.
  for (const auto &row : rows)
    EXPECT_EQ(Crossings(circle, row.p) % 2 == 1, row.inside) << row.p.x << "," << row.p.y;
  // A square of lines.
  std::vector<QuadCurve> square = {
      CurveSetLine({0, 0}, {100, 0}), CurveSetLine({100, 0}, {100, 100}),
      CurveSetLine({100, 100}, {0, 100}), CurveSetLine({0, 100}, {0, 0})};
  // The counts show that the ray runs towards growing x: from x = 50 it meets the edge at 100,
  // from -50 both upright edges, and from 150 none.
  EXPECT_EQ(Crossings(square, {50, 50}), 1);
  EXPECT_EQ(Crossings(square, {-50, 50}), 2);
  EXPECT_EQ(Crossings(square, {150, 50}), 0);
  EXPECT_EQ(Crossings(square, {50, 100}), 0);  // the upper edge belongs to no span
  // A span holds its lower y but not its upper one, so an edge from 0 to 100 counts at y = 0 and
  // not at 100. Two edges that meet at a height then count once between them, and level edges add
  // nothing.
  EXPECT_EQ(Crossings(square, {50, 0}), 1);
}

TEST(Curves, SharpnessAndExtremes) {
  EXPECT_FALSE(CurveIsSharp(CurveSetLine({0, 0}, {100, 0})));
  EXPECT_FALSE(CurveIsSharp(CurveSet({0, 0}, {50, 10}, {100, 0})));  // a gentle bend
  EXPECT_TRUE(CurveIsSharp(CurveSet({0, 0}, {50, 400}, {100, 0})));  // a spike
  EXPECT_TRUE(CurveIsSharp(CurveSet({0, 0}, {50, 7}, {1, 0})));     // bent back on a short chord
  EXPECT_FALSE(CurveIsSharp(CurveSet({0, 0}, {500, 40}, {1000, 0})));  // a long chord

  EXPECT_EQ(CurveExtremum1D(0, 1000, 0), 500);      // the arch's top
  EXPECT_EQ(CurveExtremum1D(0, 500, 1000), 0);      // monotone: no extremum inside
  EXPECT_EQ(CurveExtremum1D(100, 100, 100), 100);
  // The turning point is t = (a - c) / (a - 2c + b) = 400 / 1000 = 0.4. The value there is 2 * 0.4
  // * 0.6 * -400 + 0.16 * 200 = -192 + 32 = -160.
  EXPECT_EQ(CurveExtremum1D(0, -400, 200), -160);   // at t = 0.4
  int32_t x;
  int32_t y;
  CurveExtremumPoint(kArch, &x, &y);
  // The axes are solved separately. The arch's x runs steadily from 0 to 1000 and so gives 0, not
  // the 500 at which the top lies; the pair need not be a point of the curve.
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 500);
  CurveExtremumPoint(kArch, nullptr, &y);
}

TEST(Curves, TangentsAndOffsets) {
  EXPECT_NEAR(CurveTangentAngle(kArch, 0), FixedAtan2(1000, 500), 1);
  EXPECT_NEAR(CurveTangentAngle(kArch, kFixedOne), FixedAtan2(-1000, 500), 1);
  EXPECT_NEAR(CurveTangentAngle(kArch, kFixedHalf), 0, Degrees(1) / 10);
  QuadCurve tight = CurveSet({0, 0}, {3, 5}, {100, 100});  // the control hugs the start
  // The control point is too near the start to give a steady direction, so the angle of the far
  // anchor is used instead of that of (3, 5).
  EXPECT_EQ(CurveTangentAngle(tight, 0), PointAngle({100, 100}, {0, 0}));

  // Moved whole, a curve keeps its control point's place.
  QuadCurve moved = CurveOffset(kSkew, {-2900, 2100}, {7100, 6100});
  EXPECT_EQ(moved.control, (Point{4100, -4900}));
  // Stretched along its chord, the control point follows.
  QuadCurve doubled = CurveOffset(kArch, {0, 0}, {2000, 0});
  EXPECT_TRUE(PointsNear(doubled.control, {1000, 2000}, 2));
  // With both anchors at one place there is no chord length to scale by. The control point is just
  // moved along with the anchor: (5, 9) - (5, 5) = (0, 4).
  EXPECT_EQ(CurveOffset(CurveSet({5, 5}, {5, 9}, {5, 5}), {0, 0}, {0, 0}).control, (Point{0, 4}));
}

TEST(Curves, NearestPointsOnChords) {
  const struct {
    QuadCurve q;
    Point p;
    Point nearest;
  } rows[] = {
      {CurveSetLine({0, 0}, {1000, 0}), {300, 50}, {300, 0}},       // level: below the point
      {CurveSetLine({0, 0}, {0, 1000}), {-40, 600}, {0, 600}},      // upright
      {CurveSetLine({0, 0}, {1000, 1000}), {1000, 0}, {500, 500}},  // the foot of the perpendicular
      {CurveSetLine({0, 0}, {1000, 1000}), {-500, -100}, {0, 0}},   // beyond the start: the start
      {CurveSetLine({0, 0}, {1000, 1000}), {3000, 2000}, {1000, 1000}},
      {CurveSetLine({0, 0}, {10000, 100}), {5000, 900}, {5000, 50}},  // flatter than 1:32
      {CurveSetLine({7, 7}, {7, 7}), {100, -100}, {7, 7}},            // no chord at all
  };
  // In the row flatter than 1:32 the point is dropped straight down to x = 5000. The true foot of
  // the perpendicular is near x = 5008, beyond the tolerance of 1, so the row pins the short cut
  // for nearly level chords.
  for (const auto &row : rows) {
    Point n = SegmentNearest(row.q, row.p);
    EXPECT_TRUE(PointsNear(n, row.nearest, 1)) << n.x << "," << n.y;
    Point out;
    EXPECT_EQ(SegmentDistance(row.q, row.p, &out), PointDistance(row.p, n));
    EXPECT_EQ(out, n);
  }
}

TEST(Curves, HitTestsFindTheParameter) {
  QuadCurve line = CurveSetLine({0, 0}, {1000, 0});
  Point at;
  EXPECT_NEAR(CurveHitTest(line, {250, 3}, 10, &at), 0x4000, 2);
  EXPECT_EQ(at, (Point{250, 0}));
  EXPECT_EQ(CurveHitTest(line, {250, 30}, 10), kNoHit);
  EXPECT_EQ(CurveHitTest(line, {250, 10}, 10), kNoHit);  // maxdist itself misses
  for (double t : {0.05, 0.3, 0.5, 0.81}) {
    Point on = Exact(kSkew, t);
    Point p = {on.x + 3, on.y - 2};
    Fixed found = CurveHitTest(kSkew, p, 40, &at);
    ASSERT_NE(found, kNoHit) << t;
    EXPECT_NEAR(found / 65536.0, t, 0.01) << t;
    EXPECT_LE(PointDistance(at, p), 8) << t;
  }
  EXPECT_EQ(CurveHitTest(kSkew, {-10000, -10000}, 40), kNoHit);
  // The nearest point of the arch is its top at y = 500, which is 200 away and beyond the 100
  // allowed.
  EXPECT_EQ(CurveHitTest(kArch, {500, 300}, 100), kNoHit);  // under the arch, far from it
}

TEST(Curves, TheStepperWalksOnTheCurve) {
  const QuadCurve curves[] = {kArch, kSkew, CurveSetLine({-500, 20}, {900, -3000}),
                              CurveSet({8000, -8000}, {-8000, -8000}, {-8000, 8000})};
  for (const QuadCurve &q : curves) {
    for (int n : {1, 2, 7, 16}) {
      CurveStepper s;
      CurveStepperInit(s, q, n);
      Point from;
      Point to;
      Point last = q.anchor0;
      int steps = 0;
      while (CurveStepperNext(s, from, to)) {
        ++steps;
        EXPECT_EQ(from, last);
        EXPECT_TRUE(PointsNear(to, Exact(q, static_cast<double>(steps) / n), 2))
            << n << " step " << steps << ": " << to.x << "," << to.y;
        last = to;
      }
      EXPECT_EQ(steps, n);
      EXPECT_TRUE(PointsNear(last, q.anchor1, 2)) << n;
      // The steps are fixed-point, so the final t may miss one by a rounding error for each step.
      // With n = 7, a step of 65536 / 7 cut to 9362 adds up to 65534.
      EXPECT_NEAR(s.t, kFixedOne, n);
    }
  }
  CurveStepper none;
  CurveStepperInit(none, kArch, 0);
  Point a;
  Point b;
  EXPECT_FALSE(CurveStepperNext(none, a, b));
}

}  // namespace
}  // namespace vp
