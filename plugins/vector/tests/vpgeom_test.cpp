// Points, rectangles and matrices.
#include <gtest/gtest.h>

#include <vector>

#include "vpgeom.h"

namespace vp {
namespace {

// A rectangle's values are the smallest and largest x, then the smallest and largest y. The empty
// one holds the same marker in all four.
constexpr FixedRect kEmpty = {kRectEmpty, kRectEmpty, kRectEmpty, kRectEmpty};

TEST(Points, ArithmeticRoundsAndWrapsAsStated) {
  EXPECT_EQ(PointMid({-3, 3}, {0, 0}), (Point{-2, 1}));  // the shift is arithmetic
  EXPECT_EQ(PointMid({INT32_MAX, 0}, {1, 0}), (Point{INT32_MIN >> 1, 0}));  // the sum wraps
  EXPECT_EQ(PointAdd({INT32_MAX, 1}, {1, 1}), (Point{INT32_MIN, 2}));
  EXPECT_EQ(PointScale({100, -100}, 0x8000), (Point{50, -50}));
  // The fraction is the weight of the first point, so 0 gives the second point and kFixedOne the
  // first. At 0x4000, a quarter, x is 100 / 4 = 25 and y is 75.
  EXPECT_EQ(PointLerp({100, 0}, {0, 100}, 0), (Point{0, 100}));
  EXPECT_EQ(PointLerp({100, 0}, {0, 100}, kFixedOne), (Point{100, 0}));
  EXPECT_EQ(PointLerp({100, 0}, {0, 100}, 0x4000), (Point{25, 75}));
  // The tolerance is inclusive and applies to each axis alone: the points differ by 3 both ways, a
  // distance of about 4.2, and still count as near.
  EXPECT_TRUE(PointsNear({10, 10}, {13, 7}, 3));
  EXPECT_FALSE(PointsNear({10, 10}, {14, 10}, 3));
  // The sum of the magnitudes less half the smaller one: 55 here, where the true length is 50.
  EXPECT_EQ(PointLengthApprox({-30, 40}), 30 + 40 - 15);
  // The larger of the two differences is 31, and half of it rounds down to 15.
  EXPECT_EQ(PointDeltaHalfMax({0, 0}, {-31, 8}), 15);
}

TEST(Points, PolarFormsAndLengths) {
  EXPECT_EQ(PointFromPolar(100, 0), (Point{100, 0}));
  EXPECT_EQ(PointFromPolar(100, Degrees(90)), (Point{0, 100}));
  // The last argument is the centre: (-100, 0) moved by (5, 5).
  EXPECT_EQ(PointFromPolar(100, Degrees(180), {5, 5}), (Point{-95, 5}));
  EXPECT_EQ(PointFromPolar(200, Degrees(30)).y, 100);
  EXPECT_EQ(PointAngle({0, 10}), Degrees(90));
  // The angle is that of the first point seen from the second: (5, 5) - (5, 15) is (0, -10), which
  // points to -90 degrees.
  EXPECT_EQ(PointAngle({5, 5}, {5, 15}), -Degrees(90));
  EXPECT_EQ(PointDistance({1, 1}, {4, 5}), 5);
  EXPECT_EQ(PointSetLength({3, 4}, 10), (Point{6, 8}));
  EXPECT_EQ(PointSetLength({0, 0}, 10), (Point{0, 0}));  // no direction: left alone
  Point v = PointSetLength({-1000, 777}, 0x10000);
  // The true length of (-1000, 777) is about 1266.4. Taking it as 1266 stretches the result by
  // about 20 units at 0x10000, within the 65 allowed.
  EXPECT_NEAR(PointLength(v), 0x10000, 0x10000 / 1000);  // as exact as the length 1266 was
}

TEST(Rects, EmptinessIsKeptAndGivenWay) {
  FixedRect r = {0, 10, 0, 20};
  EXPECT_EQ(RectUnion(kEmpty, r), r);
  EXPECT_EQ(RectUnion(r, kEmpty), r);
  EXPECT_EQ(RectUnion(r, {-5, 2, 15, 30}), (FixedRect{-5, 10, 0, 30}));
  FixedRect e = kEmpty;
  // The marker must survive arithmetic: if an offset or an inset changed it, the rectangle would
  // no longer be recognised as empty.
  RectOffset(e, 5, 5);
  EXPECT_EQ(e, kEmpty);
  RectInset(e, -5);
  EXPECT_EQ(e, kEmpty);
  RectIncludePoint(e, {3, 4});
  // The first point replaces the marker on all four sides and gives a rectangle of zero size,
  // which is not empty; later points only widen it.
  EXPECT_EQ(e, (FixedRect{3, 3, 4, 4}));
  RectIncludePoint(e, {-1, 9});
  EXPECT_EQ(e, (FixedRect{-1, 3, 4, 9}));
  EXPECT_TRUE(RectIsEmpty(RectIntersect(r, kEmpty)));
  EXPECT_FALSE(RectsOverlap(kEmpty, r));
  EXPECT_FALSE(RectsOverlap(r, kEmpty));
}

TEST(Rects, TouchingRectanglesOverlapInAZeroWidthRectangle) {
  FixedRect left = {0, 10, 0, 10};
  FixedRect right = {10, 20, 5, 30};
  EXPECT_EQ(RectIntersect(left, right), (FixedRect{10, 10, 5, 10}));
  // Edges belong to the rectangle, so sharing x = 10 is an overlap, while a gap of one unit, at
  // 11, is not.
  EXPECT_TRUE(RectsOverlap(left, right));
  EXPECT_FALSE(RectsOverlap(left, {11, 20, 0, 10}));
  EXPECT_TRUE(RectIsEmpty(RectIntersect(left, {11, 20, 0, 10})));
  EXPECT_TRUE(RectContainsPoint(left, {10, 0}));
  EXPECT_FALSE(RectContainsPoint(left, {11, 0}));
}

TEST(Rects, InsetOffsetAndValidate) {
  FixedRect r = {0, 10, 0, 20};
  RectOffset(r, -3, 4);
  EXPECT_EQ(r, (FixedRect{-3, 7, 4, 24}));
  RectInset(r, 5);
  EXPECT_EQ(r, (FixedRect{2, 2, 9, 19}));  // one column wide still
  RectInset(r, 1);
  // Another inset would put the left edge at 3 and the right at 1; crossed edges become the empty
  // rectangle and do not stay inverted.
  EXPECT_TRUE(RectIsEmpty(r));
  FixedRect g = {0, 0, 0, 0};
  RectInset(g, -2);
  // A negative inset grows the rectangle, and one of zero size at the origin grows like any other.
  EXPECT_EQ(g, (FixedRect{-2, 2, -2, 2}));
  FixedRect s;
  // Two opposite corners as x, y, x, y, in either order; each axis is sorted on its own.
  RectSetCorners(s, 9, -1, -4, 6);
  EXPECT_EQ(s, (FixedRect{-4, 9, -1, 6}));
  EXPECT_EQ(RectFromPoints({5, 5}, {1, 9}), (FixedRect{1, 5, 5, 9}));
}

TEST(Rects, AnchorsAndTheirOpposites) {
  FixedRect r = {-10, 11, 0, 20};
  // Codes 0 to 3 go round the corners from smallest x and largest y, 4 to 7 round the middles of
  // the sides, and 8 is the centre. Code 9 is out of range and gives the centre too. The middle of
  // -10 and 11 rounds to 0.
  const Point want[] = {{-10, 20}, {11, 20}, {11, 0}, {-10, 0}, {0, 20},
                        {11, 10},  {0, 0},   {-10, 10}, {0, 10}, {0, 10}};
  for (int code = 0; code < 10; ++code) EXPECT_EQ(RectAnchorPoint(r, code), want[code]) << code;
  // Corners and sides swap with the one two places on, 0 with 2 and 5 with 7; the centre, and
  // codes out of range, give 8.
  const int opposite[] = {2, 3, 0, 1, 6, 7, 4, 5, 8, 8};
  for (int code = 0; code < 10; ++code) EXPECT_EQ(OppositeAnchor(code), opposite[code]) << code;
  EXPECT_EQ(OppositeAnchor(-1), 8);
}

TEST(Rects, DistancesAndDiagonals) {
  FixedRect r = {0, 30, 0, 40};
  EXPECT_EQ(RectDiagonal(r), 50);
  EXPECT_EQ(RectDistance(r, {10, 10}), 0);
  EXPECT_EQ(RectDistance(r, {30, 40}), 0);
  // Beyond a corner both axes count: 3 to the left and 4 past the largest y give 5.
  EXPECT_EQ(RectDistance(r, {-3, 44}), 5);
  EXPECT_EQ(RectDistance(r, {35, 20}), 5);
  // Nothing is near an empty rectangle, so the largest value comes back and loses any search for
  // the nearest.
  EXPECT_EQ(RectDistance(kEmpty, {0, 0}), kFixedMax);
}

TEST(Rects, WindowsRectanglesBothWays) {
  // The arguments are left, top, right and bottom; reversed edges are sorted.
  EXPECT_EQ(RectFromWinRect(10, 50, -5, 20), (FixedRect{-5, 10, 20, 50}));
  FixedRect r = {-5, 70000, 3, 9};
  RECT down = RectToWinRect(r, true);
  EXPECT_EQ(down.left, -5);
  // 70000 does not fit in 16 bits and becomes 70000 - 65536 = 4464.
  EXPECT_EQ(down.right, static_cast<INT16>(70000));  // the low 16 bits
  EXPECT_EQ(down.top, 3);
  EXPECT_EQ(down.bottom, 9);
  // With y growing upwards, the top edge is the largest y, so top and bottom change places.
  RECT up = RectToWinRect(r, false);
  EXPECT_EQ(up.top, 9);
  EXPECT_EQ(up.bottom, 3);
  RECT none = RectToWinRect(kEmpty, true);
  // Or-ing the four edges gives 0 only if each of them is 0.
  EXPECT_EQ(none.left | none.top | none.right | none.bottom, 0);
}

FixedMatrix Rotation(int degrees, Fixed scale) {
  Fixed c = FixedMul(FixedCos(Degrees(degrees)), scale);
  Fixed s = FixedMul(FixedSin(Degrees(degrees)), scale);
  // Points are rows: x' = a x + c y + tx and y' = b x + d y + ty. A quarter turn therefore takes
  // (10, 0) to (0, 10).
  return {c, s, -s, c, 0, 0};
}

TEST(Matrices, TransformAndConcatenateInTheirOrder) {
  FixedMatrix scale;
  MatrixSetScale(scale, 0x20000, 0x30000);
  FixedMatrix move = {kFixedOne, 0, 0, kFixedOne, 100, -50};
  EXPECT_EQ(MatrixTransformPoint(scale, {10, 10}), (Point{20, 30}));
  // A vector has no position, so the translation is left out.
  EXPECT_EQ(MatrixTransformVector(move, {10, 10}), (Point{10, 10}));
  // m1 first, then m2.
  EXPECT_EQ(MatrixTransformPoint(MatrixConcat(move, scale), {0, 0}), (Point{200, -150}));
  EXPECT_EQ(MatrixTransformPoint(MatrixConcat(scale, move), {0, 0}), (Point{100, -50}));
  FixedMatrix quarter = Rotation(90, kFixedOne);
  EXPECT_EQ(MatrixTransformPoint(quarter, {10, 0}), (Point{0, 10}));
  EXPECT_EQ(MatrixTransformPoint(MatrixConcat(quarter, move), {10, 0}), (Point{100, -40}));
  // A general product against the four sums of products.
  FixedMatrix m1 = {0x18000, 0x4000, -0x2000, 0x10000, 7, 9};
  FixedMatrix m2 = {0x8000, -0x1000, 0x3000, 0x20000, -3, 5};
  FixedMatrix p = MatrixConcat(m1, m2);
  EXPECT_EQ(p.a, FixedMul(m1.a, m2.a) + FixedMul(m1.b, m2.c));
  EXPECT_EQ(p.d, FixedMul(m1.d, m2.d) + FixedMul(m1.c, m2.b));
  EXPECT_EQ(p.tx, FixedMul(m1.tx, m2.a) + FixedMul(m1.ty, m2.c) + m2.tx);
  Point q = {123, -456};
  Point twice = MatrixTransformPoint(m2, MatrixTransformPoint(m1, q));
  // The entries not compared above are covered by this point. Two passes round twice and the
  // product once, hence the tolerance of 2.
  EXPECT_TRUE(PointsNear(MatrixTransformPoint(p, q), twice, 2));
}

TEST(Matrices, RectanglesAndWidthsThroughAMatrix) {
  FixedRect r = {0, 100, 0, 50};
  // The quarter turn maps (x, y) to (-y, x), so y from 0 to 50 becomes x from -50 to 0.
  EXPECT_EQ(MatrixTransformRect(Rotation(90, kFixedOne), r), (FixedRect{-50, 0, 0, 100}));
  EXPECT_TRUE(RectIsEmpty(MatrixTransformRect(Rotation(45, kFixedOne), kEmpty)));
  EXPECT_EQ(MatrixTransformWidth(kIdentityMatrix, 20), 20);
  EXPECT_EQ(MatrixTransformWidth(Rotation(30, 0x20000), 20), 40);
  // 20 / 256 rounds to 0 but is raised to 1; a width of 0, on the next line, stays 0.
  EXPECT_EQ(MatrixTransformWidth(Rotation(0, 0x100), 20), 1);  // a hairline stays visible
  EXPECT_EQ(MatrixTransformWidth(Rotation(0, 0x100), 0), 0);
}

TEST(Matrices, InversesUndoTheirMatrices) {
  // The inverse of a large scale has few bits, so points come back within
  // a tolerance that grows with the scale.
  struct Row {
    FixedMatrix m;
    int32_t tolerance;
  };
  const Row rows[] = {
      {kIdentityMatrix, 0},
      {{0x20000, 0, 0, 0x8000, 300, -200}, 1},
      {Rotation(30, kFixedOne), 4},
      {Rotation(200, 0x4000), 4},
      {{0x10000, 0x8000, 0x2000, 0x18000, -4000, 1234}, 4},
      {Rotation(-75, 0x300000), 20},  // entries of 64.0 and more: the scaling shifts right
      {Rotation(10, 0x7F0000), 40},
  };
  for (const Row &row : rows) {
    FixedMatrix inverse = MatrixInvert(row.m);
    for (Point p : {Point{0, 0}, Point{1000, -700}, Point{-20000, 31000}}) {
      // The point goes through the matrix first and its inverse second, so the loss of both
      // roundings shows in the distance from p.
      Point back = MatrixTransformPoint(inverse, MatrixTransformPoint(row.m, p));
      EXPECT_TRUE(PointsNear(back, p, row.tolerance))
          << row.m.a << " " << row.m.b << " at " << p.x << "," << p.y << ": " << back.x << ","
          << back.y;
    }
    // 64 units are about 0.001 in the four factors; the same limit applies to the translation, in
    // whole units.
    EXPECT_TRUE(MatrixEqualWithin(MatrixConcat(row.m, inverse), kIdentityMatrix, 64)) << row.m.a;
  }
}

TEST(Matrices, SingularMatricesInvertAsStated) {
  // A pure scale of 0 saturates, with no check for singularity...
  FixedMatrix flat = MatrixInvert({0, 0, 0, 0, 10, 10});
  // The same value that FixedDiv is stated to give for x / 0 with x >= 0.
  EXPECT_EQ(flat.a, kFixedMax);
  EXPECT_EQ(flat.d, kFixedMax);
  FixedMatrix negative = MatrixInvert({-0x10000, 0, 0, 0, 0, 0});
  EXPECT_EQ(negative.a, -0x10000);
  EXPECT_EQ(negative.d, kFixedMax);
  // ... while a general matrix with no determinant gives the identity.
  EXPECT_EQ(MatrixInvert({0x10000, 0x10000, 0x10000, 0x10000, 5, 5}), kIdentityMatrix);
  // Both diagonal entries are 0, but b is not, so this counts as a general matrix. Its determinant
  // is 0, and the translation is dropped with the rest.
  EXPECT_EQ(MatrixInvert({0, 0x20000, 0, 0, 5, 5}), kIdentityMatrix);
}

TEST(Matrices, EqualWithinATolerance) {
  FixedMatrix m = {1, 2, 3, 4, 5, 6};
  EXPECT_TRUE(MatrixEqualWithin(m, {2, 1, 3, 4, 5, 7}, 1));
  // Only the last value differs, by 2; the row above shows that a difference equal to the
  // tolerance passes.
  EXPECT_FALSE(MatrixEqualWithin(m, {1, 2, 3, 4, 5, 8}, 1));
}

TEST(Geometry, DepthCodes) {
  // Codes 0 to 5 give 1 shifted left by the code; any other code tried here, negative included,
  // gives 0.
  const int want[] = {1, 2, 4, 8, 16, 32, 0, 0};
  for (int code = 0; code < 8; ++code) EXPECT_EQ(DepthBits(code), want[code]);
  EXPECT_EQ(DepthBits(-1), 0);
}

}  // namespace
}  // namespace vp
