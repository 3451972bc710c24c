// Plane geometry for turning foreign shapes into host primitives.
//
// Pure functions on doubles, in whatever length unit the caller uses; angles
// in degrees, counter-clockwise from the positive X axis. Intermediate
// arithmetic runs in extended precision (long double); the differences and
// products noted as "rounded" are stored to double before further use, so
// that tolerances behave the same for every caller.
//
// Degenerate input never divides by zero or produces NaN: a line through two
// equal points is treated as that point, and the circle through three
// collinear or equal points reports failure.
#pragma once

struct TRealPoint {
    double X = 0;
    double Y = 0;
};

struct TRealCircle {
    double X = 0;  // centre
    double Y = 0;
    double Radius = 0;
};

// Comparison: -tol <= a - b <= tol, with a - b rounded to double.
bool IsEqualTol(double a, double b, double tol);
bool IsEqual(double a, double b);  // tolerance 1e-12

// Angles and vectors.
double AngleOfVector(double x, double y);  // [0, 360); (0, 0) gives 0
double AngleOfPoint(const TRealPoint& p);
double VectorLength(const TRealPoint& v);
TRealPoint NormalizeVector(const TRealPoint& v);  // (0, 0) for a zero vector
TRealPoint ScaleVector(const TRealPoint& v, double factor);
TRealPoint RotateVector(double angle, double x, double y);

// Points.
double PointDistance(double x1, double y1, double x2, double y2);
double SquaredDistance(double x1, double y1, double x2, double y2);
TRealPoint MidPoint(double x1, double y1, double x2, double y2);
TRealPoint TranslatePoint(const TRealPoint& p, double dx, double dy);
TRealPoint ScalePoint(const TRealPoint& p, double sx, double sy);

// Lines. When A and B are equal the line is the point A: the foot is A and
// the distance is the distance from P to A.
TRealPoint ProjectPointOnLine(double ax, double ay, double bx, double by, double px, double py);
double DistanceToLine(double px, double py, double ax, double ay, double bx, double by);

// Collinearity. IsCollinear compares the two cross products with IsEqual;
// IsCollinearTol measures the distance of one point from the line through
// the longest side (three equal points are collinear).
bool IsCollinear(double x1, double y1, double x2, double y2, double x3, double y3);
bool IsCollinearTol(double x1, double y1, double x2, double y2, double x3, double y3, double tol);
// P within the bounding box of the segment (bounds included, exact) and on
// its line: with useTolerance within 1e-16 of the line, else IsCollinear.
bool PointOnSegment(bool useTolerance, double x1, double y1, double x2, double y2, double px, double py);

// The centre of the circle through A, B and C. Answers false and leaves x
// and y as they were when the points are collinear (or two of them equal).
bool Circumcentre(double ax, double ay, double bx, double by, double cx, double cy, double& x, double& y);
// The circle through three points. When there is none (collinear or equal
// points) answers false and sets the circle to (0, 0) with radius 0, so a
// caller can fall back to a line.
bool CircleFromThreePoints(const TRealPoint& a, const TRealPoint& b, const TRealPoint& c, TRealCircle& circle);

// Integer points as the PCB importers keep them (needed by the Allegro
// importer's pads and outlines).
// The direction from A to B in degrees: the axes give exactly 0, 90, 180 or
// 270 (A = B gives 270), otherwise the arctangent placed in its quadrant.
double VectorAngleOfPoints(double ax, double ay, double bx, double by);
// The distance from A to B, rounded half away from zero; an axis-parallel or
// diagonal pair is measured without the square root of the sum.
long long RoundedPointDistance(long long ax, long long ay, long long bx, long long by);
