// Plane geometry of the schematic object model: integer rectangles, the
// bounding box of a circular arc, distances, and whether two segments touch
// (within 100 units). Angles are degrees counter-clockwise from +X.
#pragma once

#include <cstdint>

namespace lintel {

struct TGeoRect {
    int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

struct TArcRecord {
    double CenterX = 0, CenterY = 0, Radius = 0, StartAngle = 0, EndAngle = 0;
    double StartX = 0, StartY = 0, EndX = 0, EndY = 0;  // filled by ArcEndPoints
};

struct TSegment {
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

struct TGeoPoint {
    double X = 0, Y = 0;
};

bool RectsEqual(const TGeoRect& a, const TGeoRect& b);
void NormalizeRect(TGeoRect& r);
void UnionRect(const TGeoRect& r, TGeoRect& acc);
void OffsetRect(TGeoRect& r, int32_t dx, int32_t dy);

double DegToRad(double degrees);
double CosDeg(double degrees);
double SinDeg(double degrees);
// Over 360 loses 360 until it is not, below 0 gains 360; 360 stays.
double NormalizeAngle(double degrees);
// 1..4; exactly 360 is 4.
int32_t AngleQuadrant(double degrees);
void ArcEndPoints(TArcRecord& arc);
void ArcBounds(double cx, double cy, double radius, double startAngle, double endAngle, double& x1, double& y1,
               double& x2, double& y2);

int32_t PointDistanceRounded(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
double PointDistanceFloat(TGeoPoint a, TGeoPoint b);
double PointSegmentDistance(const TSegment& s, TGeoPoint p);
// Ends within 100 of the other segment first, in the order segment 2's
// ends, segment 1's ends; else the lines' intersection (strict: only when it
// lies within 100 of both segments).
void SegmentsTouch(const TSegment& s1, const TSegment& s2, bool strict, bool& found, TGeoPoint& point);
struct TIntPoint {
    int32_t X = 0, Y = 0;
};
bool PinSegmentsTouch(TIntPoint a1, TIntPoint a2, TIntPoint b1, TIntPoint b2);

}  // namespace lintel
