// Lines and shapes, drawn as the platform draws them: not anti-aliased, thin
// lines by Bresenham without their end point, shapes by testing each device
// pixel centre (mapped back through the transform) against the shape.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "WinGdi.h"
#include "WinGdiObjects.h"

using namespace qwin_gdi;

namespace {

constexpr double kPi = 3.14159265358979323846;

struct DPoint {
    double X, Y;
};

// Compares the pen's own width before any scaling, so a pen of width 0 or 1 stays one device pixel
// thick however far the transform enlarges the drawing.
bool Thin(const GdiPen* pen) { return pen->Width <= 1; }

// The dash pattern of a thin styled pen (on, off, on, off ...), empty: solid.
std::vector<int> DashPattern(int style) {
    switch (style) {
    case PS_DASH: return {18, 6};
    case PS_DOT: return {3, 3};
    case PS_DASHDOT: return {9, 6, 3, 6};
    case PS_DASHDOTDOT: return {9, 3, 3, 3, 3, 3};
    case PS_ALTERNATE: return {1, 1};
    // Other styles, solid ones included, give an empty pattern, which LineStyle::On() takes as
    // permanently on.
    default: return {};
    }
}

struct LineStyle {
    std::vector<int> Pattern;
    int Position = 0;  // along the pattern, carried over joined segments
    // Tells whether the current pixel falls in a dash or a gap. Even entries of Pattern are dashes
    // and odd ones gaps, so a new pattern needs an even number of entries to keep alternating when
    // it repeats.
    bool On() const {
        if (Pattern.empty()) return true;
        int total = 0;
        for (int p : Pattern) total += p;
        // With {18, 6} the total is 24. Position 20 is past the 18 of the dash, leaves 2, which is
        // under 6 at index 1, so it is a gap; position 24 wraps to 0 and starts the next dash.
        int pos = Position % total;
        for (size_t i = 0; i < Pattern.size(); ++i) {
            if (pos < Pattern[i]) return i % 2 == 0;
            pos -= Pattern[i];
        }
        return true;
    }
};

void ThinLine(Target& t, TPoint a, TPoint b, uint32_t colour, LineStyle& style, bool lastPoint) {
    GdiDC* d = t.Dc;
    const int rop = d->S.Rop2;
    const uint32_t bk = ToArgb(d->S.BkColor);
    int x = a.X, y = a.Y;
    // dy is kept negative so that err = dx + dy balances both axes. From (0,0) to (4,2), dx is 4,
    // dy is -2 and err starts at 2; the pixels drawn are (0,0), (1,1), (2,1) and (3,2), with (4,2)
    // added only for lastPoint.
    const int dx = std::abs(b.X - a.X), dy = -std::abs(b.Y - a.Y);
    const int sx = a.X < b.X ? 1 : -1, sy = a.Y < b.Y ? 1 : -1;
    int err = dx + dy;
    while (true) {
        const bool atEnd = x == b.X && y == b.Y;
        // Leaves before Position is advanced: the next joined segment draws this pixel as its
        // first and takes over its place in the pattern.
        if (atEnd && !lastPoint) break;
        if (InRects(t.Clip, x, y)) {
            if (style.On())
                PutPixel(t, x, y, colour, rop);
            else if (d->S.BkMode == OPAQUE)
                PutPixel(t, x, y, bk, rop);
        }
        // Advances for clipped pixels too, so the dashes stay in the same place whichever part of
        // the line is visible.
        ++style.Position;
        if (atEnd) break;
        // e2 is taken once, before err changes, because both tests must see the same value. When
        // both pass, the step is diagonal.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// Squared distance from p to the segment a-b, which spares the caller a square root. The
// projection u is clamped to the segment: for p (5,3), a (0,0) and b (4,0), u is 20/16, becomes 1,
// and the result is 1 + 9 = 10 from the end b. The clamping is what makes the ends round. A
// segment of no length uses u = 0, so it is measured as a point and strokes as a round dot.
double SegmentDistance2(DPoint p, DPoint a, DPoint b) {
    const double vx = b.X - a.X, vy = b.Y - a.Y;
    const double len2 = vx * vx + vy * vy;
    double u = len2 > 0 ? ((p.X - a.X) * vx + (p.Y - a.Y) * vy) / len2 : 0;
    u = std::clamp(u, 0.0, 1.0);
    const double cx = a.X + u * vx - p.X, cy = a.Y + u * vy - p.Y;
    return cx * cx + cy * cy;
}

// A wide pen along device segments: every pixel whose centre is within half
// the width of a segment (round ends and joins).
void WideLines(Target& t, const std::vector<std::pair<DPoint, DPoint>>& segments, double width, uint32_t colour) {
    if (segments.empty()) return;
    double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
    for (const auto& s : segments)
        for (const DPoint& p : {s.first, s.second}) {
            x0 = std::min(x0, p.X);
            y0 = std::min(y0, p.Y);
            x1 = std::max(x1, p.X);
            y1 = std::max(y1, p.Y);
        }
    const double h = width / 2;
    // The box must hold all segments plus half the width on each side; right and bottom are
    // exclusive in the loops below. It only limits the pixels tested, and each of them may be
    // tested against every segment.
    const TRect box{static_cast<int32_t>(std::floor(x0 - h)), static_cast<int32_t>(std::floor(y0 - h)),
                    static_cast<int32_t>(std::ceil(x1 + h)) + 1, static_cast<int32_t>(std::ceil(y1 + h)) + 1};
    const double h2 = h * h;
    for (const TRect& r : CombineRects(RectsOf(box), t.Clip, RegionOp::And))
        for (int py = r.Top; py < r.Bottom; ++py)
            for (int px = r.Left; px < r.Right; ++px) {
                const DPoint c{px + 0.5, py + 0.5};
                for (const auto& s : segments)
                    if (SegmentDistance2(c, s.first, s.second) <= h2) {
                        PutPixel(t, px, py, colour, t.Dc->S.Rop2);
                        // One hit is enough. Going on would write the pixel again where segments
                        // overlap, and a raster operation that depends on the destination, such as
                        // XOR, would then give a different result at the joins.
                        break;
                    }
            }
}

DPoint Dev(GdiDC* d, double x, double y) {
    DPoint p;
    ToDevice(d, x, y, p.X, p.Y);
    return p;
}

// Strokes a polyline of logical points with the selected pen.
void StrokePolyline(GdiDC* d, Target& t, const std::vector<TPoint>& pts, bool closed, bool lastPoint) {
    GdiPen* pen = CurrentPen(d);
    if (pen->Style == PS_NULL || pts.size() < 2) return;
    const uint32_t colour = ToArgb(PenColor(d, pen));
    const size_t n = pts.size();
    const size_t segs = closed ? n : n - 1;
    if (Thin(pen)) {
        // Kept outside the loop so the pattern runs on round the corners instead of restarting at
        // each vertex.
        LineStyle style{DashPattern(pen->Style)};
        for (size_t i = 0; i < segs; ++i) {
            const TPoint a = ToDevicePoint(d, pts[i].X, pts[i].Y);
            const TPoint b = ToDevicePoint(d, pts[(i + 1) % n].X, pts[(i + 1) % n].Y);
            // Each segment leaves out its end, which the next one draws as its start, so a vertex
            // is written once. In a closed figure the last segment ends on the first vertex,
            // already drawn, so lastPoint is ignored there.
            ThinLine(t, a, b, colour, style, lastPoint && !closed && i + 1 == segs);
        }
        return;
    }
    // Wide pens have their width in logical units: scale by the transform.
    const XFORM m = DeviceTransform(d);
    // The square root of the determinant is the mean scale of the two axes. Scaling by 2 both ways
    // gives a determinant of 4 and a scale of 2, so a pen of width 3 becomes 6 pixels wide;
    // scaling by 4 and 1 also gives 2, the same thickness in every direction.
    const double scale = std::sqrt(std::fabs(static_cast<double>(m.eM11) * m.eM22 - static_cast<double>(m.eM12) * m.eM21));
    std::vector<std::pair<DPoint, DPoint>> segments;
    // The added 0.5 puts each point at the centre of its logical pixel, matching the pixel centres
    // that WideLines() measures from.
    for (size_t i = 0; i < segs; ++i)
        segments.emplace_back(Dev(d, pts[i].X + 0.5, pts[i].Y + 0.5),
                              Dev(d, pts[(i + 1) % n].X + 0.5, pts[(i + 1) % n].Y + 0.5));
    WideLines(t, segments, pen->Width * scale, colour);
}

// A shape given by two tests on logical points: inside the outline, and
// inside the area that the pen leaves to the brush.
struct Shape {
    double Left, Top, Right, Bottom;  // logical bounds
    std::function<bool(double, double)> Outer;
    std::function<bool(double, double)> Inner;
};

// Each pixel gets at most one of pen and brush: pen where Outer holds and Inner does not, brush
// where both hold. Without a pen the brush takes the whole of Outer; without a brush the inside is
// left untouched.
void DrawShape(GdiDC* d, Target& t, const Shape& s, bool fill, bool outline) {
    GdiPen* pen = CurrentPen(d);
    GdiBrush* brush = CurrentBrush(d);
    const bool hasPen = outline && pen->Style != PS_NULL;
    const bool hasBrush = fill && brush->Style != BS_NULL;
    if (!hasPen && !hasBrush) return;
    const uint32_t penColour = ToArgb(PenColor(d, pen));
    const XFORM m = DeviceTransform(d);
    const double det = static_cast<double>(m.eM11) * m.eM22 - static_cast<double>(m.eM12) * m.eM21;
    // A transform that flattens the plane cannot be inverted, and det is the divisor below, so
    // nothing is drawn.
    if (std::fabs(det) < 1e-12) return;
    double xs[4], ys[4];
    const double cx[4] = {s.Left, s.Right, s.Left, s.Right}, cy[4] = {s.Top, s.Top, s.Bottom, s.Bottom};
    // All four corners are mapped because under rotation or mirroring any of them may become the
    // leftmost or topmost in device space.
    for (int i = 0; i < 4; ++i) ToDevice(d, cx[i], cy[i], xs[i], ys[i]);
    const TRect box{static_cast<int32_t>(std::floor(*std::min_element(xs, xs + 4))),
                    static_cast<int32_t>(std::floor(*std::min_element(ys, ys + 4))),
                    static_cast<int32_t>(std::ceil(*std::max_element(xs, xs + 4))),
                    static_cast<int32_t>(std::ceil(*std::max_element(ys, ys + 4)))};
    for (const TRect& r : CombineRects(RectsOf(box), t.Clip, RegionOp::And))
        for (int py = r.Top; py < r.Bottom; ++py)
            for (int px = r.Left; px < r.Right; ++px) {
                // Inverts the transform for the pixel centre. With eM11 = eM22 = 2, no shear and
                // eDx = 10, pixel 15 gives dx = 5.5 and det = 4, so lx = 5.5 * 2 / 4 = 2.75.
                const double dx = px + 0.5 - m.eDx, dy = py + 0.5 - m.eDy;
                const double lx = (dx * m.eM22 - dy * m.eM21) / det;
                const double ly = (dy * m.eM11 - dx * m.eM12) / det;
                if (!s.Outer(lx, ly)) continue;
                const bool inner = !hasPen || s.Inner(lx, ly);
                if (!inner) {
                    PutPixel(t, px, py, penColour, d->S.Rop2);
                } else if (hasBrush) {
                    uint32_t c;
                    // BrushPixel() may yield no colour for a pixel, which then keeps its old
                    // content.
                    if (BrushPixel(d, brush, px, py, c)) PutPixel(t, px, py, c, d->S.Rop2);
                }
            }
}

// Border thickness in logical units for the shape tests: 0 means no pen, while a pen of width 0
// still counts as 1.
int PenWidth(GdiDC* d) {
    GdiPen* pen = CurrentPen(d);
    return pen->Style == PS_NULL ? 0 : std::max(pen->Width, 1);
}

bool InEllipse(double x, double y, double cx, double cy, double rx, double ry) {
    // Radii reduced by the pen width can drop to zero or below. The inner ellipse is then empty
    // and the pen covers the whole shape; the check also keeps the divisions below valid.
    if (rx <= 0 || ry <= 0) return false;
    const double u = (x - cx) / rx, v = (y - cy) / ry;
    return u * u + v * v <= 1.0;
}

// The inner ellipse shares the centre and has both radii shortened by w. For 0,0,10,10 and w = 1
// the radii are 5 and 4 about (5,5): the pixel centre (9.5,5.5) is inside the outer one (0.82) but
// outside the inner one, so it belongs to the pen.
Shape EllipseShape(double l, double t, double r, double b, double w) {
    const double cx = (l + r) / 2, cy = (t + b) / 2, rx = (r - l) / 2, ry = (b - t) / 2;
    return Shape{l, t, r, b, [=](double x, double y) { return InEllipse(x, y, cx, cy, rx, ry); },
                 [=](double x, double y) { return InEllipse(x, y, cx, cy, rx - w, ry - w); }};
}

// a and c are the horizontal and vertical corner radii. With either at zero or below, the corners
// are square, which happens to the inner outline when the pen is at least as thick as the radius.
bool InRoundRect(double x, double y, double l, double t, double r, double b, double a, double c) {
    if (x < l || x >= r || y < t || y >= b) return false;
    if (a <= 0 || c <= 0) return true;
    // Moves the point to the nearest corner centre. If either coordinate is unchanged the point
    // lies outside the corner areas and is in. With l = t = 0 and radii of 4, (2.5,1.5) is
    // measured from (4,4) and gives about 0.53, inside; (0.5,0.5) gives about 1.53, outside.
    const double ccx = x < l + a ? l + a : (x > r - a ? r - a : x);
    const double ccy = y < t + c ? t + c : (y > b - c ? b - c : y);
    if (ccx == x || ccy == y) return true;
    return InEllipse(x, y, ccx, ccy, a, c);
}

// Angles anticlockwise on screen, from the radial through (x, y).
double AngleOf(double x, double y, double cx, double cy) { return std::atan2(-(y - cy), x - cx); }

// Measures both the sweep and the angle from start, in [0, 2 pi), so a sweep across the zero angle
// needs no special case. From 3 pi/2 to pi/2 the sweep is pi: angle 0 lies pi/2 along it and is
// in, angle pi lies 3 pi/2 along and is out.
bool InSweep(double angle, double start, double end) {
    auto norm = [](double a) {
        a = std::fmod(a, 2 * kPi);
        return a < 0 ? a + 2 * kPi : a;
    };
    const double sweep = norm(end - start);
    // Equal start and end directions mean the full turn, not an empty one.
    if (sweep == 0) return true;
    return norm(angle - start) <= sweep;
}

// Separates two outcomes: false means there is no such DC and the call fails, while draw = false
// means a valid DC with nothing to draw on, for which callers still report success. d is null and
// draw is not set when it returns false.
bool ValidDC(HDC dc, GdiDC*& d, Target& t, bool& draw) {
    d = LookupDC(dc);
    if (!d) return false;
    draw = GetTarget(d, t);
    return true;
}

}  // namespace

bool MoveToEx(HDC dc, int x, int y, TPoint* previous) {
    GdiDC* d = LookupDC(dc);
    if (!d) return false;
    if (previous) *previous = d->S.Position;
    d->S.Position = TPoint{x, y};
    return true;
}

bool GetCurrentPositionEx(HDC dc, TPoint* position) {
    GdiDC* d = LookupDC(dc);
    if (!d) return false;
    if (position) *position = d->S.Position;
    return true;
}

bool LineTo(HDC dc, int x, int y) {
    GdiDC* d;
    Target t;
    bool draw;
    if (!ValidDC(dc, d, t, draw)) return false;
    if (draw) StrokePolyline(d, t, {d->S.Position, TPoint{x, y}}, false, false);
    // The position moves even when nothing was drawn. The line left its end pixel out, so a
    // following LineTo() starts there without writing it twice.
    d->S.Position = TPoint{x, y};
    return true;
}

// Neither uses nor moves the current position. A count of 0 or 1 succeeds without drawing.
bool Polyline(HDC dc, const TPoint* points, int count) {
    GdiDC* d;
    Target t;
    bool draw;
    if (!ValidDC(dc, d, t, draw) || !points || count < 0) return false;
    if (draw && count >= 2) StrokePolyline(d, t, std::vector<TPoint>(points, points + count), false, false);
    return true;
}

bool PolyPolyline(HDC dc, const TPoint* points, const DWORD* counts, DWORD polylines) {
    if (!points || !counts) return false;
    for (DWORD i = 0; i < polylines; ++i) {
        // Each polyline is a separate call, so its dash pattern starts afresh. If one fails, those
        // before it stay drawn.
        if (!Polyline(dc, points, static_cast<int>(counts[i]))) return false;
        points += counts[i];
    }
    return true;
}

bool Rectangle(HDC dc, int left, int top, int right, int bottom) {
    GdiDC* d;
    Target t;
    bool draw;
    if (!ValidDC(dc, d, t, draw)) return false;
    if (!draw) return true;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    const int w = PenWidth(d);
    // Without a pen the platform fills one pixel less to the right and bottom.
    const double r = w ? right : right - 1, b = w ? bottom : bottom - 1;
    const double l = left, tp = top;
    // The edges are half open: from 0 to 10, pixels 0 to 9 are covered. With w = 1 the inner range
    // is 1 to 9 exclusive, which leaves pixels 0 and 9 to the pen. If the pen is too thick, the
    // inner range is empty and the pen fills everything.
    Shape s{l, tp, r, b, [=](double x, double y) { return x >= l && x < r && y >= tp && y < b; },
            [=](double x, double y) { return x >= l + w && x < r - w && y >= tp + w && y < b - w; }};
    DrawShape(d, t, s, true, true);
    return true;
}

bool RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height) {
    GdiDC* d;
    Target t;
    bool draw;
    if (!ValidDC(dc, d, t, draw)) return false;
    if (!draw) return true;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    const int w = PenWidth(d);
    const double l = left, tp = top, r = right, b = bottom;
    // width and height are the full axes of the corner ellipse, hence the halving. They are
    // limited to the sides so that opposite corners cannot overlap: a width of 30 on a rectangle
    // 20 wide gives a radius of 10.
    const double a = std::min(std::abs(width), right - left) / 2.0, c = std::min(std::abs(height), bottom - top) / 2.0;
    Shape s{l, tp, r, b, [=](double x, double y) { return InRoundRect(x, y, l, tp, r, b, a, c); },
            [=](double x, double y) { return InRoundRect(x, y, l + w, tp + w, r - w, b - w, a - w, c - w); }};
    DrawShape(d, t, s, true, true);
    return true;
}

bool Ellipse(HDC dc, int left, int top, int right, int bottom) {
    GdiDC* d;
    Target t;
    bool draw;
    if (!ValidDC(dc, d, t, draw)) return false;
    if (!draw) return true;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    DrawShape(d, t, EllipseShape(left, top, right, bottom, PenWidth(d)), true, true);
    return true;
}

namespace {

// Casts a ray to the right of the point and counts the edges it meets. Counts run over all
// polygons together, so one nested in another cuts a hole in alternate mode; in WINDING mode it
// does so only if the directions cancel out.
bool InPolygons(double x, double y, const std::vector<std::vector<TPoint>>& polys, int fillMode) {
    int winding = 0, crossings = 0;
    for (const auto& poly : polys) {
        const size_t n = poly.size();
        for (size_t i = 0; i < n; ++i) {
            const TPoint& a = poly[i];
            const TPoint& b = poly[(i + 1) % n];
            // Edges through pixel centres: vertices at the pixel centres.
            const double ay = a.Y + 0.5, by = b.Y + 0.5, ax = a.X + 0.5, bx = b.X + 0.5;
            // An end exactly at y counts as above, so a vertex shared by two edges is not counted
            // twice when the outline passes through it. Horizontal edges fail the test, which also
            // keeps by - ay from being zero.
            if ((ay <= y) != (by <= y)) {
                const double cx = ax + (y - ay) * (bx - ax) / (by - ay);
                // For the square (0,0), (4,0), (4,4), (0,4) and the point (2.5,2.5), the right
                // edge is met at 4.5 and counts, the left one at 0.5 does not. One crossing,
                // winding 1: inside in both modes.
                if (cx > x) {
                    ++crossings;
                    winding += by > ay ? 1 : -1;
                }
            }
        }
    }
    return fillMode == WINDING ? winding != 0 : (crossings % 2) == 1;
}

bool FillPolygons(HDC dc, const std::vector<std::vector<TPoint>>& polys) {
    GdiDC* d;
    Target t;
    bool draw;
    if (!ValidDC(dc, d, t, draw)) return false;
    if (!draw) return true;
    double l = 1e18, tp = 1e18, r = -1e18, b = -1e18;
    for (const auto& poly : polys)
        for (const TPoint& p : poly) {
            l = std::min<double>(l, p.X);
            tp = std::min<double>(tp, p.Y);
            r = std::max<double>(r, p.X + 1);
            b = std::max<double>(b, p.Y + 1);
        }
    // Still the starting values, so there were no points at all: success with nothing drawn.
    if (l > r) return true;
    const int mode = d->S.PolyFillMode;
    // Captures polys and mode by reference, which holds because the shape is used up by
    // DrawShape() before this call returns.
    Shape s{l, tp, r, b, [&](double x, double y) { return InPolygons(x, y, polys, mode); },
            [](double, double) { return true; }};
    // Fills without an outline, so Inner is not consulted. The strokes must come afterwards to lie
    // on top of the brush.
    DrawShape(d, t, s, true, false);
    for (const auto& poly : polys)
        if (poly.size() >= 2) StrokePolyline(d, t, poly, true, false);
    return true;
}

// Arc draws the curve alone; Pie closes it through the centre and Chord by a straight line between
// its ends, and both are filled.
enum class ArcKind { Arc, Pie, Chord };

// The points (xs, ys) and (xe, ye) give only directions from the centre and need not lie on the
// ellipse. The arc runs anticlockwise from the first to the second, so exchanging them selects the
// other part.
bool ArcShape(HDC dc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye, ArcKind kind) {
    GdiDC* d;
    Target t;
    bool draw;
    if (!ValidDC(dc, d, t, draw)) return false;
    if (!draw) return true;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
    const double rx = (right - left) / 2.0, ry = (bottom - top) / 2.0;
    const double a0 = AngleOf(xs, ys, cx, cy), a1 = AngleOf(xe, ye, cx, cy);
    const int w = std::max(PenWidth(d), 1);
    // Points of the ellipse on the two radials (for the straight edges).
    auto onEllipse = [&](double a) {
        // The 0.5 is taken off because an integer point stands for a pixel whose centre lies half
        // a unit further on.
        return TPoint{static_cast<int32_t>(std::lround(cx + rx * std::cos(a) - 0.5)),
                      static_cast<int32_t>(std::lround(cy - ry * std::sin(a) - 0.5))};
    };
    const TPoint p0 = onEllipse(a0), p1 = onEllipse(a1);
    const TPoint centre{static_cast<int32_t>(std::lround(cx - 0.5)), static_cast<int32_t>(std::lround(cy - 0.5))};
    // Chord: the side of the line p0-p1 that the arc lies on.
    const double ux = std::cos(a1) - std::cos(a0), uy = -(std::sin(a1) - std::sin(a0));
    auto chordSide = [=](double x, double y) {
        const double px = x - (cx + rx * std::cos(a0)), py = y - (cy - ry * std::sin(a0));
        return ux * py - uy * px <= 0;
    };
    if (kind == ArcKind::Arc) {
        // Only the pen: the ring of the ellipse inside the sweep.
        Shape ring{static_cast<double>(left), static_cast<double>(top), static_cast<double>(right),
                   static_cast<double>(bottom),
                   [=](double x, double y) {
                       return InEllipse(x, y, cx, cy, rx, ry) && !InEllipse(x, y, cx, cy, rx - w, ry - w) &&
                              InSweep(AngleOf(x, y, cx, cy), a0, a1);
                   },
                   [](double, double) { return false; }};
        // The ring's Inner is false everywhere, so each pixel that passes Outer gets the pen
        // colour. With fill off, a null pen draws nothing.
        DrawShape(d, t, ring, false, true);
        return true;
    }
    Shape s{static_cast<double>(left), static_cast<double>(top), static_cast<double>(right),
            static_cast<double>(bottom),
            [=](double x, double y) {
                if (!InEllipse(x, y, cx, cy, rx, ry)) return false;
                return kind == ArcKind::Pie ? InSweep(AngleOf(x, y, cx, cy), a0, a1) : chordSide(x, y);
            },
            [=](double x, double y) { return InEllipse(x, y, cx, cy, rx - w, ry - w); }};
    DrawShape(d, t, s, true, true);
    // Inner above leaves only the curved rim to the pen, so the straight edges are stroked
    // separately, after the fill. lastPoint is set because no further segment would draw p1.
    if (kind == ArcKind::Pie)
        StrokePolyline(d, t, {p0, centre, p1}, false, true);
    else
        StrokePolyline(d, t, {p0, p1}, false, true);
    return true;
}

}  // namespace

bool Polygon(HDC dc, const TPoint* points, int count) {
    // Too few points to draw: the result then says only whether the DC exists and the count is not
    // negative.
    if (!points || count < 2) return LookupDC(dc) != nullptr && count >= 0;
    return FillPolygons(dc, {std::vector<TPoint>(points, points + count)});
}

bool PolyPolygon(HDC dc, const TPoint* points, const int* counts, int polygons) {
    if (!points || !counts || polygons < 0) return false;
    std::vector<std::vector<TPoint>> polys;
    for (int i = 0; i < polygons; ++i) {
        // The polygons lie one after another in points: counts of 4 and 3 take points 0 to 3 and 4
        // to 6. points must therefore hold the sum of all counts.
        polys.emplace_back(points, points + counts[i]);
        points += counts[i];
    }
    // Passed on as one set, so that the fill mode applies across all the polygons and holes can
    // form.
    return FillPolygons(dc, polys);
}

bool Arc(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd) {
    return ArcShape(dc, left, top, right, bottom, xStart, yStart, xEnd, yEnd, ArcKind::Arc);
}

bool Pie(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd) {
    return ArcShape(dc, left, top, right, bottom, xStart, yStart, xEnd, yEnd, ArcKind::Pie);
}

bool Chord(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd) {
    return ArcShape(dc, left, top, right, bottom, xStart, yStart, xEnd, yEnd, ArcKind::Chord);
}
