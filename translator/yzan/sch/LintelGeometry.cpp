/*
 * Answers the plane questions of the schematic model on plain values: rectangles that grow and
 * move, the box around an arc, and where two segments meet. Angles pass through NormalizeAngle
 * first, and the quadrant numbers taken from them steer ArcBounds. The touch test tries distances
 * from ends to segments before it intersects the lines, and PinSegmentsTouch is its strict form
 * for integer points. Nothing is kept between calls.
 */
#include "LintelGeometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace lintel {

bool RectsEqual(const TGeoRect& a, const TGeoRect& b) {
    return a.X1 == b.X1 && a.Y1 == b.Y1 && a.X2 == b.X2 && a.Y2 == b.Y2;
}

void NormalizeRect(TGeoRect& r) {
    if (r.X1 > r.X2) std::swap(r.X1, r.X2);
    if (r.Y1 > r.Y2) std::swap(r.Y1, r.Y2);
}

// Only r is put in order before the comparison; acc takes part as it stands and should already
// have its corners ordered. A default acc of zeros counts as a point, so it brings the origin into
// the union.
void UnionRect(const TGeoRect& r, TGeoRect& acc) {
    if (RectsEqual(r, acc)) return;
    TGeoRect n = r;
    NormalizeRect(n);
    acc.X1 = std::min(n.X1, acc.X1);
    acc.Y1 = std::min(n.Y1, acc.Y1);
    acc.X2 = std::max(n.X2, acc.X2);
    acc.Y2 = std::max(n.Y2, acc.Y2);
    NormalizeRect(acc);
}

void OffsetRect(TGeoRect& r, int32_t dx, int32_t dy) {
    if (dx == 0 && dy == 0) return;
    r.X1 += dx;
    r.X2 += dx;
    r.Y1 += dy;
    r.Y2 += dy;
}

double DegToRad(double degrees) { return degrees * 0.017453292519943295769; }
double CosDeg(double degrees) { return std::cos(DegToRad(degrees)); }
double SinDeg(double degrees) { return std::sin(DegToRad(degrees)); }

// 725 becomes 5, 720 becomes 360 and -90 becomes 270. An exact multiple above 360 stays 360 rather
// than 0, so a full circle from 0 to 720 keeps two different end angles. Infinite and NaN input
// gives 0.
double NormalizeAngle(double a) {
    if (!std::isfinite(a)) return 0;
    if (a > 360) a = std::fmod(a, 360.0) == 0 ? 360 : std::fmod(a, 360.0);
    if (a < 0) {
        a = std::fmod(a, 360.0);
        if (a < 0) a += 360;
    }
    return a;
}

int32_t AngleQuadrant(double degrees) {
    const double a = NormalizeAngle(degrees);
    // Without this case the division would give 5. A boundary belongs to the quadrant it opens, so
    // 90 is in 2.
    if (a == 360) return 4;
    return static_cast<int32_t>(a / 90) + 1;
}

void ArcEndPoints(TArcRecord& arc) {
    // The normalized angles are written back to the record; ArcBounds relies on that for its
    // quadrants and comparisons.
    arc.StartAngle = NormalizeAngle(arc.StartAngle);
    arc.EndAngle = NormalizeAngle(arc.EndAngle);
    arc.StartX = arc.CenterX + arc.Radius * CosDeg(arc.StartAngle);
    arc.StartY = arc.CenterY + arc.Radius * SinDeg(arc.StartAngle);
    arc.EndX = arc.CenterX + arc.Radius * CosDeg(arc.EndAngle);
    arc.EndY = arc.CenterY + arc.Radius * SinDeg(arc.EndAngle);
}

void ArcBounds(double cx, double cy, double radius, double startAngle, double endAngle, double& x1, double& y1,
               double& x2, double& y2) {
    TArcRecord arc;
    arc.CenterX = cx;
    arc.CenterY = cy;
    arc.Radius = radius;
    arc.StartAngle = startAngle;
    arc.EndAngle = endAngle;
    ArcEndPoints(arc);
    const int32_t s = AngleQuadrant(arc.StartAngle), e = AngleQuadrant(arc.EndAngle);
    auto endBox = [&] {
        x1 = std::min(arc.StartX, arc.EndX);
        x2 = std::max(arc.StartX, arc.EndX);
        y1 = std::min(arc.StartY, arc.EndY);
        y2 = std::max(arc.StartY, arc.EndY);
    };
    // Equal angles are a single point, not a full circle; a full circle comes as 0 to 360.
    if (arc.StartAngle == arc.EndAngle) {
        x1 = x2 = arc.EndX;
        y1 = y2 = arc.EndY;
        return;
    }
    if (s == e) {
        if (arc.StartAngle < arc.EndAngle) {
            endBox();
            return;
        }
        // The start lies past the end in the same quadrant, so the sweep goes nearly all the way
        // round: 60 to 30 covers 330 degrees and gets the box of the whole circle.
        const bool shortSide = (s <= 2) ? arc.EndX < arc.StartX : arc.StartX < arc.EndX;
        if (shortSide) {
            endBox();
        } else {
            x1 = cx - radius;
            y1 = cy - radius;
            x2 = cx + radius;
            y2 = cy + radius;
        }
        return;
    }
    // The box starts from the two ends and grows by each axis point passed. From 45 to 200 the
    // quadrants are 1 and 3, so the top and the left point are added. From 300 to 30 the walk
    // wraps from 4 to 1 and adds the right point.
    endBox();
    // Each quadrant boundary the counter-clockwise sweep leaves.
    for (int32_t q = s; q != e; q = q % 4 + 1) {
        double px = cx, py = cy;
        switch (q) {
            case 1: py = cy + radius; break;
            case 2: px = cx - radius; break;
            case 3: py = cy - radius; break;
            default: px = cx + radius; break;
        }
        x1 = std::min(x1, px);
        x2 = std::max(x2, px);
        y1 = std::min(y1, py);
        y2 = std::max(y2, py);
    }
}

int32_t PointDistanceRounded(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // Widened before subtracting, so coordinates far apart do not overflow the integer difference.
    const double dx = double(x2) - x1, dy = double(y2) - y1;
    return static_cast<int32_t>(std::nearbyint(std::sqrt(dx * dx + dy * dy)));
}

double PointDistanceFloat(TGeoPoint a, TGeoPoint b) { return std::hypot(b.X - a.X, b.Y - a.Y); }

double PointSegmentDistance(const TSegment& s, TGeoPoint p) {
    const TGeoPoint a{s.X1, s.Y1}, b{s.X2, s.Y2};
    const double nearer = std::min(PointDistanceFloat(p, a), PointDistanceFloat(p, b));
    // Vertical and horizontal segments are handled apart: the slope below would divide by zero for
    // the first, and a segment of no length ends here too. Beyond the ends, the distance to the
    // nearer end counts.
    if (s.X1 == s.X2) {
        const double lo = std::min(s.Y1, s.Y2), hi = std::max(s.Y1, s.Y2);
        return p.Y >= lo && p.Y <= hi ? std::fabs(p.X - s.X1) : nearer;
    }
    if (s.Y1 == s.Y2) {
        const double lo = std::min(s.X1, s.X2), hi = std::max(s.X1, s.X2);
        return p.X >= lo && p.X <= hi ? std::fabs(p.Y - s.Y1) : nearer;
    }
    const double slope = (s.Y2 - s.Y1) / (s.X2 - s.X1);
    // The foot of the perpendicular, compared on X with the ends ordered.
    const double footX = (p.X + slope * (p.Y - s.Y1) + slope * slope * s.X1) / (slope * slope + 1);
    const double lo = std::min(s.X1, s.X2), hi = std::max(s.X1, s.X2);
    if (footX >= lo && footX <= hi)
        return std::fabs(slope * p.X - p.Y - slope * s.X1 + s.Y1) / std::sqrt(slope * slope + 1);
    return nearer;
}

void SegmentsTouch(const TSegment& s1, const TSegment& s2, bool strict, bool& found, TGeoPoint& point) {
    constexpr double kTolerance = 100;
    found = false;
    const TGeoPoint candidates[4] = {{s2.X1, s2.Y1}, {s2.X2, s2.Y2}, {s1.X1, s1.Y1}, {s1.X2, s1.Y2}};
    for (int i = 0; i < 4; ++i) {
        const TSegment& other = i < 2 ? s1 : s2;
        if (PointSegmentDistance(other, candidates[i]) <= kTolerance) {
            point = candidates[i];
            found = true;
            return;
        }
    }
    const double a1 = s1.Y2 - s1.Y1, b1 = s1.X1 - s1.X2, c1 = a1 * s1.X1 + b1 * s1.Y1;
    const double a2 = s2.Y2 - s2.Y1, b2 = s2.X1 - s2.X2, c2 = a2 * s2.X1 + b2 * s2.Y1;
    const double det = a1 * b2 - a2 * b1;
    // Parallel lines, and segments of no length, have no single crossing; found stays false and
    // point is left untouched.
    if (det == 0) return;
    // With (0,0)-(1000,0) and (500,-500)-(500,500) det is 1000000 and the point is (500,0). In
    // strict mode the point is set even when found ends up false, so read found first.
    point = {(b2 * c1 - b1 * c2) / det, (a1 * c2 - a2 * c1) / det};
    found = true;
    if (strict)
        found = PointSegmentDistance(s1, point) <= kTolerance && PointSegmentDistance(s2, point) <= kTolerance;
}

bool PinSegmentsTouch(TIntPoint a1, TIntPoint a2, TIntPoint b1, TIntPoint b2) {
    bool found = false;
    TGeoPoint point;
    SegmentsTouch({double(a1.X), double(a1.Y), double(a2.X), double(a2.Y)},
                  {double(b1.X), double(b1.Y), double(b2.X), double(b2.Y)}, true, found, point);
    return found;
}

}  // namespace lintel
