/*
 * Checks the plane geometry routines on points, vectors, lines and circles against values worked
 * out by hand. Most routines are tried on ordinary input first and then on degenerate or extreme
 * input, such as equal points, subnormal lengths and coordinates near the double range. Case
 * structs hold the input and the expected answer for one call, and a parameterised test reads one
 * case per run through GetParam, so a new case is one more row in the instantiation. No state
 * passes from one test to the next.
 */
#include "RT_Geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Infinity and NaN are both rejected, so a quotient that overflowed or a 0/0 in either coordinate
// shows up here.
bool Finite(const TRealPoint& p) { return std::isfinite(p.X) && std::isfinite(p.Y); }

struct AngleCase {
    double x, y, degrees;
};

class AngleTest : public ::testing::TestWithParam<AngleCase> {};

// The result must lie in the half-open range from 0 up to but not including 360, so a full turn
// reads as 0. AngleOfPoint has to give the same answer as AngleOfVector for the same coordinates.
TEST_P(AngleTest, IsInZeroTo360) {
    const double a = AngleOfVector(GetParam().x, GetParam().y);
    EXPECT_DOUBLE_EQ(a, GetParam().degrees);
    EXPECT_GE(a, 0);
    EXPECT_LT(a, 360);
    EXPECT_DOUBLE_EQ(AngleOfPoint(TRealPoint{GetParam().x, GetParam().y}), GetParam().degrees);
}

// The rows cover the four quadrants, the four half axes and the zero vector, which has no
// direction and is expected to give 0. The square roots give known angles: (sqrt(3), 1) has the
// slope 1/sqrt(3), hence 30 degrees.
INSTANTIATE_TEST_SUITE_P(Vectors, AngleTest,
                         ::testing::Values(AngleCase{1, 1, 45}, AngleCase{-1, 1, 135}, AngleCase{-1, -1, 225},
                                           AngleCase{1, -1, 315}, AngleCase{0, 0, 0}, AngleCase{0, 5, 90},
                                           AngleCase{-5, 0, 180}, AngleCase{0, -5, 270}, AngleCase{5, 0, 0},
                                           AngleCase{std::sqrt(3.0), 1, 30}, AngleCase{-1, std::sqrt(3.0), 120},
                                           AngleCase{1, -std::sqrt(3.0), 300}));

// EXPECT_EQ allows no rounding at all here, unlike the few units in the last place that
// EXPECT_DOUBLE_EQ accepts above. Downward is 270, not -90.
TEST(Geometry, AxisAnglesAreExact) {
    EXPECT_EQ(AngleOfVector(0, 2), 90.0);
    EXPECT_EQ(AngleOfVector(-2, 0), 180.0);
    EXPECT_EQ(AngleOfVector(0, -2), 270.0);
    EXPECT_EQ(AngleOfVector(2, 0), 0.0);
}

struct EqualCase {
    double a, b, tol;
    bool equal;
};

class EqualTest : public ::testing::TestWithParam<EqualCase> {};

TEST_P(EqualTest, ComparesTheRoundedDifference) {
    EXPECT_EQ(IsEqualTol(GetParam().a, GetParam().b, GetParam().tol), GetParam().equal);
}

// A tolerance of 0 still accepts identical values but tells neighbouring doubles apart. 1, 1.5 and
// 0.5 are exact in binary, so those rows hit the bound itself and show that the comparison
// includes it, in either argument order.
INSTANTIATE_TEST_SUITE_P(Values, EqualTest,
                         ::testing::Values(EqualCase{1, 1 + 1e-13, 1e-12, true}, EqualCase{1, 1 + 1e-11, 1e-12, false},
                                           EqualCase{2, 2, 0, true}, EqualCase{1, std::nextafter(1.0, 2.0), 0, false},
                                           EqualCase{1, 1.5, 0.5, true},  // bounds included
                                           EqualCase{1.5, 1, 0.5, true}, EqualCase{1, 1.5000001, 0.5, false}));

// IsEqual takes no tolerance argument; a difference of 1e-13 falls within its built-in one and
// 1e-11 falls outside.
TEST(Geometry, IsEqualUsesOneTrillionth) {
    EXPECT_TRUE(IsEqual(1, 1 + 1e-13));
    EXPECT_FALSE(IsEqual(1, 1 + 1e-11));
}

TEST(Geometry, Vectors) {
    TRealPoint n = NormalizeVector({3, 4});
    EXPECT_DOUBLE_EQ(n.X, 0.6);
    EXPECT_DOUBLE_EQ(n.Y, 0.8);
    // The zero vector has no direction to keep, so it comes back as zero instead of the NaN that
    // 0/0 would give.
    n = NormalizeVector({0, 0});
    EXPECT_EQ(n.X, 0);
    EXPECT_EQ(n.Y, 0);
    // The square of 1e-320 is far below the smallest double, so a length taken from plain double
    // squares would be 0 and the vector would look like the zero vector.
    n = NormalizeVector({1e-320, 0});  // a subnormal length still normalises
    EXPECT_DOUBLE_EQ(n.X, 1);
    EXPECT_EQ(VectorLength({3, 4}), 5);
    EXPECT_EQ(VectorLength({0, 0}), 0);
    const TRealPoint s = ScaleVector({1.5, -2}, 4);
    EXPECT_EQ(s.X, 6);
    EXPECT_EQ(s.Y, -8);
}

struct RotateCase {
    double angle, x, y, rx, ry;
};

class RotateTest : public ::testing::TestWithParam<RotateCase> {};

// The angle is in degrees and positive turns go from the X axis towards the Y axis: (1, 0) turned
// by 90 becomes (0, 1). The small tolerance is needed because the sine and cosine of a rounded
// multiple of pi are not exactly 0.
TEST_P(RotateTest, TurnsCounterClockwise) {
    const TRealPoint r = RotateVector(GetParam().angle, GetParam().x, GetParam().y);
    EXPECT_NEAR(r.X, GetParam().rx, 1e-15);
    EXPECT_NEAR(r.Y, GetParam().ry, 1e-15);
}

// 270 and -90 must take (0, 1) to the same point (1, 0), and 360 must act like 0, so angles need
// not be reduced before the call.
INSTANTIATE_TEST_SUITE_P(Angles, RotateTest,
                         ::testing::Values(RotateCase{90, 1, 0, 0, 1}, RotateCase{180, 1, 0, -1, 0},
                                           RotateCase{270, 0, 1, 1, 0}, RotateCase{-90, 0, 1, 1, 0},
                                           RotateCase{0, 2, 3, 2, 3}, RotateCase{360, 2, 3, 2, 3},
                                           RotateCase{45, 1, 1, 0, std::sqrt(2.0)}));

TEST(Geometry, Points) {
    EXPECT_EQ(PointDistance(1, 1, 4, 5), 5);
    EXPECT_EQ(PointDistance(2, 2, 2, 2), 0);
    EXPECT_EQ(SquaredDistance(1, 1, 4, 5), 25);
    const TRealPoint m = MidPoint(0, 10, 4, -2);
    EXPECT_EQ(m.X, 2);
    EXPECT_EQ(m.Y, 4);
    // 1.7e308 + 1.7e308 is about 3.4e308, above the largest double of about 1.8e308, so adding in
    // double before halving would give infinity.
    const TRealPoint big = MidPoint(1.7e308, 0, 1.7e308, 0);  // the sum stays in range in extended precision
    EXPECT_EQ(big.X, 1.7e308);
    const TRealPoint t = TranslatePoint({1, 2}, 3, -4);
    EXPECT_EQ(t.X, 4);
    EXPECT_EQ(t.Y, -2);
    // Each axis has its own factor and the scaling is about the origin: (1 * 3, 2 * -4) gives (3,
    // -8).
    const TRealPoint sc = ScalePoint({1, 2}, 3, -4);
    EXPECT_EQ(sc.X, 3);
    EXPECT_EQ(sc.Y, -8);
}

// Mind the argument order: ProjectPointOnLine takes the two line points first and the projected
// point last, while DistanceToLine takes the point first. For the diagonal, the foot of (10, 0)
// lies at 10 * 10 / 200 = 0.5 of the way, which is (5, 5), and the distance is sqrt(50).
TEST(Geometry, ProjectionAndDistanceToLine) {
    TRealPoint f = ProjectPointOnLine(0, 0, 10, 0, 3, 4);
    EXPECT_EQ(f.X, 3);
    EXPECT_EQ(f.Y, 0);
    f = ProjectPointOnLine(0, 0, 10, 10, 10, 0);
    EXPECT_DOUBLE_EQ(f.X, 5);
    EXPECT_DOUBLE_EQ(f.Y, 5);
    f = ProjectPointOnLine(0, 0, 10, 0, -5, 2);  // the line, not the segment
    EXPECT_EQ(f.X, -5);
    EXPECT_EQ(DistanceToLine(3, 4, 0, 0, 10, 0), 4);
    EXPECT_DOUBLE_EQ(DistanceToLine(10, 0, 0, 0, 10, 10), std::sqrt(50.0));
}

// Two equal points define no direction, so the foot is that point and the distance is the plain
// one between the points: (5, 7) to (2, 3) gives 5.
TEST(Geometry, LineThroughEqualPointsIsThatPoint) {
    const TRealPoint f = ProjectPointOnLine(2, 3, 2, 3, 5, 7);
    EXPECT_EQ(f.X, 2);
    EXPECT_EQ(f.Y, 3);
    EXPECT_EQ(DistanceToLine(5, 7, 2, 3, 2, 3), 5);
    // Sides so short that their squared length underflows to zero.
    const TRealPoint g = ProjectPointOnLine(0, 0, 1e-200, 0, 5, 5);
    EXPECT_TRUE(Finite(g));
    EXPECT_TRUE(std::isfinite(DistanceToLine(5, 5, 0, 0, 1e-200, 1e-200)));
}

TEST(Geometry, ProjectionOnAVeryShortSideStaysFinite) {
    // The squared length is subnormal, the quotient beyond the double range.
    const TRealPoint f = ProjectPointOnLine(0, 0, 1e-160, 0, 1e300, 1);
    // The fraction along the side is about 1e140 / 1e-320 = 1e460, yet multiplied by the side of
    // 1e-160 it returns to 1e300. Were it held as a double infinity, the Y part would be infinity
    // times 0, which is NaN.
    EXPECT_TRUE(Finite(f));
    EXPECT_NEAR(f.X / 1e300, 1, 1e-4);  // the subnormal denominator carries few digits
    EXPECT_EQ(f.Y, 0);
}

struct CollinearCase {
    double x1, y1, x2, y2, x3, y3, tol;
    bool collinear;
};

class CollinearTolTest : public ::testing::TestWithParam<CollinearCase> {};

// The longest side serves as the base line and the third point's distance from it is compared with
// the tolerance, bound included. For (0, 0), (10, 0), (5, 1) that distance is 1, whereas measuring
// (10, 0) from the short side through (5, 1) would give about 1.96.
TEST_P(CollinearTolTest, MeasuresFromTheLongestSide) {
    const CollinearCase& c = GetParam();
    EXPECT_EQ(IsCollinearTol(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.tol), c.collinear);
}

INSTANTIATE_TEST_SUITE_P(
    Points, CollinearTolTest,
    ::testing::Values(CollinearCase{0, 0, 10, 0, 5, 1e-17, 1e-16, true},
                      CollinearCase{0, 0, 10, 0, 5, 1e-15, 1e-16, false},
                      // the longest side is P3P1 / P2P3: the same answer whatever the order
                      CollinearCase{5, 1e-17, 0, 0, 10, 0, 1e-16, true}, CollinearCase{0, 0, 5, 1e-15, 10, 0, 1e-16, false},
                      CollinearCase{0, 0, 0, 0, 0, 0, 0, true},  // all equal: no division by zero
                      CollinearCase{1, 1, 1, 1, 4, 5, 0, true},  // two equal points
                      CollinearCase{0, 0, 10, 0, 5, 1, 0.5, false}, CollinearCase{0, 0, 10, 0, 5, 1, 1, true}));

// No tolerance is passed. For (5, 6) the cross product with (10, 10) is 60 - 50 = 10, so the
// points are not in line; (20, 20) counts although it lies beyond the second point.
TEST(Geometry, IsCollinearComparesCrossProducts) {
    EXPECT_TRUE(IsCollinear(0, 0, 10, 10, 5, 5));
    EXPECT_TRUE(IsCollinear(0, 0, 10, 10, 20, 20));
    EXPECT_FALSE(IsCollinear(0, 0, 10, 10, 5, 6));
    EXPECT_TRUE(IsCollinear(3, 3, 3, 3, 3, 3));
}

struct SegmentCase {
    // Chooses between two line checks, and true is the stricter one in these cases: (5, 5 + 1e-14)
    // is on the diagonal with false but not with true.
    bool tolerance;
    double x1, y1, x2, y2, px, py;
    bool on;
};

class SegmentTest : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(SegmentTest, BoxThenLine) {
    const SegmentCase& c = GetParam();
    EXPECT_EQ(PointOnSegment(c.tolerance, c.x1, c.y1, c.x2, c.y2, c.px, c.py), c.on);
}

// A horizontal segment has a box of zero height, so a point only 1e-300 above it fails in both
// modes, however small its distance from the line.
INSTANTIATE_TEST_SUITE_P(
    Points, SegmentTest,
    ::testing::Values(SegmentCase{false, 0, 0, 10, 10, 0, 0, true}, SegmentCase{true, 0, 0, 10, 10, 10, 10, true},
                      SegmentCase{false, 10, 10, 0, 0, 5, 5, true},  // ends in either order
                      SegmentCase{false, 0, 0, 10, 10, 11, 11, false}, SegmentCase{true, 0, 0, 10, 10, -1, -1, false},
                      SegmentCase{false, 0, 0, 10, 10, 5, 5 + 1e-14, true},
                      SegmentCase{true, 0, 0, 10, 10, 5, 5 + 1e-14, false},
                      SegmentCase{false, 0, 0, 10, 0, 5, 1e-300, false}, SegmentCase{true, 0, 0, 10, 0, 5, 1e-300, false},
                      SegmentCase{false, 0, 0, 10, 0, 5, 0, true}, SegmentCase{true, 2, 2, 2, 2, 2, 2, true}));

// The circumcentre of a right triangle is the midpoint of its hypotenuse, here between (2, 0) and
// (0, 2). ASSERT_TRUE ends the test on failure, before the outputs are compared.
TEST(Geometry, CircumcentreOfARightTriangle) {
    double x = -1, y = -1;
    ASSERT_TRUE(Circumcentre(0, 0, 2, 0, 0, 2, x, y));
    EXPECT_DOUBLE_EQ(x, 1);
    EXPECT_DOUBLE_EQ(y, 1);
}

// On failure the caller's variables keep their old values, so the return value has to be checked
// before x and y are used.
TEST(Geometry, CircumcentreOfCollinearPointsLeavesTheOutputs) {
    double x = 123, y = 456;
    EXPECT_FALSE(Circumcentre(0, 0, 1, 1, 2, 2, x, y));
    EXPECT_EQ(x, 123);
    EXPECT_EQ(y, 456);
}

TEST(Geometry, CircleFromThreePoints) {
    TRealCircle c;
    ASSERT_TRUE(CircleFromThreePoints({1, 0}, {0, 1}, {-1, 0}, c));
    EXPECT_NEAR(c.X, 0, 1e-15);
    EXPECT_NEAR(c.Y, 0, 1e-15);
    EXPECT_DOUBLE_EQ(c.Radius, 1);
    ASSERT_TRUE(CircleFromThreePoints({15, 10}, {10, 15}, {5, 10}, c));
    EXPECT_DOUBLE_EQ(c.X, 10);
    EXPECT_DOUBLE_EQ(c.Y, 10);
    EXPECT_DOUBLE_EQ(c.Radius, 5);
}

struct NoCircleCase {
    TRealPoint a, b, c;
};

class NoCircleTest : public ::testing::TestWithParam<NoCircleCase> {};

// The circle starts as 7, 8, 9 so that the zeros can only come from the call. This differs from
// Circumcentre, which leaves its outputs alone on failure.
TEST_P(NoCircleTest, AnswersFailureWithAnEmptyCircle) {
    TRealCircle c{7, 8, 9};
    EXPECT_FALSE(CircleFromThreePoints(GetParam().a, GetParam().b, GetParam().c, c));
    EXPECT_EQ(c.X, 0);
    EXPECT_EQ(c.Y, 0);
    EXPECT_EQ(c.Radius, 0);
}

// The last two rows are not collinear in exact arithmetic but are still refused: the 1e-7 triangle
// has a cross product of only 1e-14, and products of the 1e200 coordinates reach 1e400, beyond the
// double range.
INSTANTIATE_TEST_SUITE_P(Degenerate, NoCircleTest,
                         ::testing::Values(NoCircleCase{{0, 0}, {1, 1}, {2, 2}},      // collinear
                                           NoCircleCase{{0, 0}, {5, 0}, {-3, 0}},     // collinear, outside
                                           NoCircleCase{{4, 4}, {4, 4}, {4, 4}},      // all equal
                                           NoCircleCase{{1, 2}, {1, 2}, {3, 4}},      // a = b
                                           NoCircleCase{{1, 2}, {3, 4}, {1, 2}},      // a = c
                                           NoCircleCase{{3, 4}, {1, 2}, {1, 2}},      // b = c
                                           NoCircleCase{{0, 0}, {1e-7, 0}, {0, 1e-7}},  // too small to tell
                                           NoCircleCase{{1e200, 1e200}, {-1e200, 1e200}, {1e200 + 1e190, -1e200}}));

}  // namespace

// The angle is that of the direction from the first point to the second. Equal points give 270
// here, while AngleOfVector answers 0 for a zero vector, so the two are not interchangeable.
TEST(IntegerPointGeometry, AnglesByQuadrantAndAxis) {
    const struct {
        double ax, ay, bx, by, degrees;
    } cases[] = {{0, 0, 0, 5, 90},   {0, 0, 0, -5, 270}, {1, 1, 1, 1, 270},   {0, 0, 4, 0, 0},
                 {0, 0, -4, 0, 180}, {0, 0, 1, 1, 45},   {0, 0, -1, 1, 135}, {0, 0, -1, -1, 225},
                 {0, 0, 1, -1, 315}, {10, 10, 11, 10 + std::sqrt(3.0), 60}};
    for (const auto& c : cases) EXPECT_NEAR(VectorAngleOfPoints(c.ax, c.ay, c.bx, c.by), c.degrees, 1e-9) << c.bx << "," << c.by;
}

// Whole-number coordinates never produce an exact tie, because (k + 0.5) squared is k * k + k +
// 0.25, which is not whole. In the last row the sum of squares is 2e18, far beyond 32 bits, though
// the rounded distance still fits in them.
TEST(IntegerPointGeometry, DistancesRoundHalfAwayFromZero) {
    EXPECT_EQ(RoundedPointDistance(0, 0, 0, -7), 7);
    EXPECT_EQ(RoundedPointDistance(5, 0, -3, 0), 8);
    EXPECT_EQ(RoundedPointDistance(0, 0, 3, 4), 5);
    EXPECT_EQ(RoundedPointDistance(0, 0, 10, 10), 14);   // 14.142...
    EXPECT_EQ(RoundedPointDistance(0, 0, 1, 2), 2);      // 2.236...
    EXPECT_EQ(RoundedPointDistance(0, 0, 5, 12), 13);
    EXPECT_EQ(RoundedPointDistance(0, 0, 1000000000, 1000000000), 1414213562);
}
