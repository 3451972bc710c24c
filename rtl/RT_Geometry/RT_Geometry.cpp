/*
 * Computes angles, distances, projections, collinearity and circles for points in the plane,
 * without any shared state. Most functions widen their doubles to long double, calculate there and
 * store back through R at chosen steps; moving such a step can change which side of a tolerance a
 * result falls on. The larger tests build on the smaller ones: DistanceToLine measures to the foot
 * from ProjectPointOnLine, IsCollinearTol picks a side and calls DistanceToLine, and
 * CircleFromThreePoints adds a radius to Circumcentre. The last two functions work in plain double
 * instead.
 */
#include "RT_Geometry.h"

#include <cmath>

namespace {

using Ext = long double;

constexpr Ext cPi = 3.14159265358979323846264338327950288L;
constexpr Ext cRadToDeg = 57.295779513082320873L;  // 180 / pi
constexpr double cDegToRad = static_cast<double>(cPi / 180);  // rounded, as the angle conversion uses it

// Stores an extended value to double: the "rounded" steps.
inline double R(Ext v) { return static_cast<double>(v); }

}  // namespace

bool IsEqualTol(double a, double b, double tol) {
    // A NaN difference fails both comparisons, so the answer is then false.
    const double d = R(static_cast<Ext>(a) - b);
    return -tol <= d && d <= tol;
}

// The tolerance is absolute. From 8192 upward neighbouring doubles lie more than 1e-12 apart, so
// for such values this amounts to exact equality.
bool IsEqual(double a, double b) { return IsEqualTol(a, b, 1e-12); }

// Each quadrant adds its starting angle to an arctangent between 0 and 90. The second and fourth
// swap the two sides to keep the ratio positive: (-1, 1) gives 90 + 45 = 135, and (1, -1) gives
// 270 + 45 = 315.
double AngleOfVector(double x, double y) {
    if (x > 0 && y > 0) return R(std::atan(static_cast<Ext>(y) / x) * cRadToDeg);
    if (x < 0 && y > 0) return R(90 + std::atan(-static_cast<Ext>(x) / y) * cRadToDeg);
    if (x < 0 && y < 0) return R(180 + std::atan(static_cast<Ext>(y) / x) * cRadToDeg);
    if (x > 0 && y < 0) return R(270 + std::atan(-static_cast<Ext>(x) / y) * cRadToDeg);
    // On the axes (and for the zero vector) the result is exact.
    if (x == 0 && y > 0) return 90;
    if (x < 0 && y == 0) return 180;
    if (x == 0 && y < 0) return 270;
    // Left for the positive X axis, the zero vector and NaN input.
    return 0;
}

double AngleOfPoint(const TRealPoint& p) { return AngleOfVector(p.X, p.Y); }

double VectorLength(const TRealPoint& v) {
    const Ext x = v.X, y = v.Y;
    // Where long double has the wider range, the squares cannot overflow: 3e200 squared is beyond
    // a double, though the length itself fits.
    return R(std::sqrt(x * x + y * y));
}

TRealPoint NormalizeVector(const TRealPoint& v) {
    const Ext x = v.X, y = v.Y;
    const Ext length = std::sqrt(x * x + y * y);
    // Written as a negation so that a NaN length also ends here.
    if (!(length > 0)) return {0, 0};
    return {R(x / length), R(y / length)};
}

TRealPoint ScaleVector(const TRealPoint& v, double factor) {
    return {R(static_cast<Ext>(v.X) * factor), R(static_cast<Ext>(v.Y) * factor)};
}

TRealPoint RotateVector(double angle, double x, double y) {
    // The radians are rounded to double before the sine and cosine, so a quarter turn is not quite
    // exact: (1, 0) turned by 90 gets an X of about 6e-17 instead of 0.
    const double radians = R(static_cast<Ext>(angle) * cDegToRad);
    const Ext c = std::cos(static_cast<Ext>(radians));
    const Ext s = std::sin(static_cast<Ext>(radians));
    const Ext ex = x, ey = y;
    return {R(ex * c - ey * s), R(ey * c + ex * s)};
}

double PointDistance(double x1, double y1, double x2, double y2) {
    const Ext dx = R(static_cast<Ext>(x2) - x1);
    const Ext dy = R(static_cast<Ext>(y2) - y1);
    return R(std::sqrt(dx * dx + dy * dy));
}

double SquaredDistance(double x1, double y1, double x2, double y2) {
    const Ext dx = R(static_cast<Ext>(x2) - x1);
    const Ext dy = R(static_cast<Ext>(y2) - y1);
    return R(dx * dx + dy * dy);
}

TRealPoint MidPoint(double x1, double y1, double x2, double y2) {
    return {R((static_cast<Ext>(x1) + x2) / 2), R((static_cast<Ext>(y1) + y2) / 2)};
}

TRealPoint TranslatePoint(const TRealPoint& p, double dx, double dy) {
    return {R(static_cast<Ext>(p.X) + dx), R(static_cast<Ext>(p.Y) + dy)};
}

TRealPoint ScalePoint(const TRealPoint& p, double sx, double sy) {
    return {R(static_cast<Ext>(p.X) * sx), R(static_cast<Ext>(p.Y) * sy)};
}

TRealPoint ProjectPointOnLine(double ax, double ay, double bx, double by, double px, double py) {
    const Ext dx = R(static_cast<Ext>(bx) - ax);
    const Ext dy = R(static_cast<Ext>(by) - ay);
    const Ext num = R(dx * (static_cast<Ext>(px) - ax) + dy * (static_cast<Ext>(py) - ay));
    const Ext den = R(dx * dx + dy * dy);
    if (!(den > 0)) return {ax, ay};  // no line: A and B coincide (or the sides underflow)
    // t is the place of the foot along the line, 0 at A and 1 at B, and is not clamped, so the
    // foot can lie outside the segment. With A (0, 0), B (10, 0) and P (3, 4): num = 30, den =
    // 100, t = 0.3 and the foot is (3, 0).
    Ext t = R(num / den);
    // A quotient beyond the double range (a vanishingly short side) is kept
    // in extended precision instead of turning the foot into infinity or NaN.
    if (!std::isfinite(static_cast<double>(t))) t = num / den;
    return {R(ax + dx * t), R(ay + dy * t)};
}

double DistanceToLine(double px, double py, double ax, double ay, double bx, double by) {
    const TRealPoint f = ProjectPointOnLine(ax, ay, bx, by, px, py);
    return PointDistance(px, py, f.X, f.Y);
}

bool IsCollinear(double x1, double y1, double x2, double y2, double x3, double y3) {
    // The two products differ by twice the area of the triangle, so the tolerance of IsEqual
    // bounds an area here, not a distance; IsCollinearTol is the one that bounds a distance.
    const Ext a = (static_cast<Ext>(x3) - x1) * (static_cast<Ext>(y2) - y1);
    const Ext b = (static_cast<Ext>(x2) - x1) * (static_cast<Ext>(y3) - y1);
    return IsEqual(R(a), R(b));
}

bool IsCollinearTol(double x1, double y1, double x2, double y2, double x3, double y3, double tol) {
    // Squared lengths are enough to find the longest side. For (0, 0), (10, 0) and (4, 1) they are
    // 100, 37 and 17, so the third point is measured against the first side and the distance is 1.
    // Using the longest side also avoids a side of zero length when just two of the points
    // coincide.
    const double d12 = SquaredDistance(x1, y1, x2, y2);
    const double d23 = SquaredDistance(x2, y2, x3, y3);
    const double d31 = SquaredDistance(x3, y3, x1, y1);
    double distance;
    if (d12 >= d23 && d12 >= d31)
        distance = DistanceToLine(x3, y3, x1, y1, x2, y2);
    else if (d31 > d23)
        distance = DistanceToLine(x2, y2, x3, y3, x1, y1);
    else
        distance = DistanceToLine(x1, y1, x2, y2, x3, y3);
    return IsEqualTol(distance, 0, tol);
}

bool PointOnSegment(bool useTolerance, double x1, double y1, double x2, double y2, double px, double py) {
    // Both orders are tested because the ends may come either way round. The box is needed since
    // the collinearity tests know the endless line only: (12, 0) is on the line of (0, 0) to (10,
    // 0) but not on the segment.
    const bool inX = (x1 <= px && px <= x2) || (x2 <= px && px <= x1);
    const bool inY = (y1 <= py && py <= y2) || (y2 <= py && py <= y1);
    if (!inX || !inY) return false;
    return useTolerance ? IsCollinearTol(x1, y1, x2, y2, px, py, 1e-16) : IsCollinear(x1, y1, x2, y2, px, py);
}

bool Circumcentre(double ax, double ay, double bx, double by, double cx, double cy, double& x, double& y) {
    const Ext ux = R(static_cast<Ext>(bx) - ax);
    const Ext uy = R(static_cast<Ext>(by) - ay);
    const Ext vx = R(static_cast<Ext>(cx) - ax);
    const Ext vy = R(static_cast<Ext>(cy) - ay);
    // The centre solves two linear equations, equal distance to A and B and equal distance to A
    // and C; t is their determinant, zero for collinear points. For (0, 0), (2, 0) and (0, 2): t =
    // 8, g = 4, h = 4 and the centre is (1, 1).
    const Ext t = 2 * (ux * (static_cast<Ext>(cy) - by) - uy * (static_cast<Ext>(cx) - bx));
    if (IsEqual(0, R(t))) return false;
    // The difference of the squared distances of B and A from the origin, formed as difference
    // times sum to lose less precision than subtracting two large squares.
    const Ext g = R(ux * (static_cast<Ext>(bx) + ax) + uy * (static_cast<Ext>(by) + ay));
    const Ext h = R(vx * (static_cast<Ext>(cx) + ax) + vy * (static_cast<Ext>(cy) + ay));
    const double rx = R((vy * g - uy * h) / t);
    const double ry = R((ux * h - vx * g) / t);
    // Nearly collinear points far out can put the centre beyond the double range.
    if (!std::isfinite(rx) || !std::isfinite(ry)) return false;
    x = rx;
    y = ry;
    return true;
}

bool CircleFromThreePoints(const TRealPoint& a, const TRealPoint& b, const TRealPoint& c, TRealCircle& circle) {
    double x = 0, y = 0;
    if (!Circumcentre(a.X, a.Y, b.X, b.Y, c.X, c.Y, x, y)) {
        circle = TRealCircle{};
        return false;
    }
    const double radius = PointDistance(a.X, a.Y, x, y);
    // A finite centre can still be too far away for a finite radius; that counts as no circle too.
    if (!std::isfinite(radius)) {
        circle = TRealCircle{};
        return false;
    }
    circle = TRealCircle{x, y, radius};
    return true;
}

double VectorAngleOfPoints(double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    // Taken before the division below, which needs dx to be nonzero.
    if (dx == 0) return dy > 0 ? 90.0 : 270.0;
    if (dy == 0) return dx > 0 ? 0.0 : 180.0;
    // The angle to the X axis without its sign, between 0 and 90; the signs of dx and dy then
    // choose the quadrant. A step of (-1, 1) gives 45 and then 180 - 45 = 135.
    const double a = std::fabs(std::atan(dy / dx)) * 180.0 / 3.14159265358979323846;
    if (dx > 0 && dy > 0) return a;
    if (dx < 0 && dy >= 0) return 180.0 - a;
    if (dx < 0 && dy < 0) return 180.0 + a;
    return 360.0 - a;
}

long long RoundedPointDistance(long long ax, long long ay, long long bx, long long by) {
    // Converted before subtracting, so far-apart coordinates cannot overflow the integer type;
    // beyond 2^53 the conversion itself rounds.
    const double dx = std::fabs(static_cast<double>(bx) - static_cast<double>(ax));
    const double dy = std::fabs(static_cast<double>(by) - static_cast<double>(ay));
    double d = 0;
    if (dx == 0) d = dy;
    else if (dy == 0) d = dx;
    else if (dx == dy) d = dx * std::sqrt(2.0);
    else d = std::sqrt(dx * dx + dy * dy);
    // From (0, 0), the point (3, 4) gives 5 and the point (5, 5) gives 7.07, rounded to 7.
    return std::llround(d);
}
