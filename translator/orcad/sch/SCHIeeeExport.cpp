// IEEE symbols drawn with library arcs and polylines.
#include <cmath>
#include <memory>

#include "RT_ClientServerInterface.h"
#include "SCHExport.h"

namespace {

// One element of a symbol's drawing, in record units from the symbol's
// location with y counted upward: a polyline through up to 7 points, or an
// arc (centre, radius, angles in degrees).
struct TIeeeElement {
    bool arc;
    // The number of x,y pairs held in p, not of integers. An arc leaves it 0, and only the
    // polyline branch of DrawIeeeSymbol reads it.
    int count;  // points of a polyline
    int p[14];  // x0 y0 x1 y1 ... ; for an arc: cx cy r start end
};

struct TIeeeShape {
    int kind;
    std::vector<TIeeeElement> elements;
};

// Builds a polyline from a flat x,y list: {12, 8, 0, 4, 12, 0} has six numbers and gives count 3.
// The list must hold pairs and at most 14 numbers, since nothing here checks it against the size
// of p.
TIeeeElement P(std::initializer_list<int> xy) {
    TIeeeElement e{false, static_cast<int>(xy.size() / 2), {}};
    int i = 0;
    for (int v : xy) e.p[i++] = v;
    return e;
}
// Angles run counterclockwise from the positive x axis with y upward, because the ends are later
// taken as centre plus r times cosine and sine. A start above the end, such as 315 to 45, passes
// through 0.
TIeeeElement Arc(int cx, int cy, int r, int start, int end) { return {true, 0, {cx, cy, r, start, end}}; }

// The table is built on the first call and then lives for the whole run, so the shape pointer
// DrawIeeeSymbol keeps into it stays valid.
const std::vector<TIeeeShape>& Shapes() {
    // The pieces of a shape must meet in their own coordinates. In kind 5 the arc about (3,3) with
    // radius 3 starts at (6,3) and ends at (0,3), the upper ends of its two lines.
    static const std::vector<TIeeeShape> shapes = {
        {1, {Arc(0, 0, 3, 0, 180), Arc(0, 0, 3, 181, 360)}},
        {2, {P({12, 8, 0, 4, 12, 0})}},
        {3, {P({0, 8, 12, 4, 0, 0})}},
        {4, {P({0, 0, 0, 6, 12, 0, 0, 0})}},
        {5, {P({0, 0, 0, 3}), P({6, 0, 6, 3}), Arc(3, 3, 3, 0, 180)}},
        {6, {P({0, 0, 8, 8}), P({0, 8, 8, 0})}},
        {7, {P({0, 0, 6, 3, 6, 0, 12, 0, 6, 0, 6, -3, 0, 0})}},
        {8, {P({8, 0, 8, 8, 0, 8})}},
        {9, {P({4, 0, 8, 4, 4, 8, 0, 4, 4, 0}), P({0, 0, 8, 0})}},
        {10, {P({4, 0, 8, 8, 0, 8, 4, 0})}},
        {11, {P({0, 0, 8, 4, 0, 8, 0, 0})}},
        {12, {P({0, 0, 8, 0, 8, 8, 16, 8, 16, 0, 24, 0})}},
        {13, {P({0, 0, 4, 1, 4, 7, 16, 8, 12, 7, 12, 1, 0, 0})}},
        {14, {P({0, 2, 0, -2}), P({0, 0, 20, 0}), P({20, 2, 20, -2})}},
        {15, {P({0, 11, 3, 11, 3, -11, 0, -11})}},
        {16, {P({1, 0, 2, 1, 2, 2, 3, 3, 2, 4, 2, 5, 1, 6})}},
        {17, {P({0, 6, 12, 0})}},
        {18, {P({-4, 4, 5, 4}), P({-2, 4, -3, -5}), Arc(12, 2, 9, 173, 244)}},
        {19, {P({0, 6, 12, 0, 0, -6}), P({0, -8, 12, -2})}},
        {20, {P({12, 6, 0, 0, 12, -6}), P({0, -2, 12, -8})}},
        {21, {P({2, 2, 1, 3, -3, 3, -2, 0, -4, -4, 1, -4, 2, -3})}},
        {22, {P({4, 0, 8, 4, 4, 8, 0, 4, 4, 0}), P({0, 0, 8, 0}), P({0, 4, 8, 4})}},
        {23, {P({4, 0, 8, 4, 4, 8, 0, 4, 4, 0}), P({0, 8, 8, 8})}},
        {24, {P({4, 0, 8, 4, 4, 8, 0, 4, 4, 0}), P({0, 8, 8, 8}), P({0, 4, 8, 4})}},
        {25, {P({-2, 0, 3, 0}), P({0, 2, 5, 2}), P({-1, -1, 2, 3}), P({1, -1, 4, 3})}},
        {26, {Arc(40, 0, 20, 270, 90), P({40, 20, 0, 20, 0, -20, 40, -20})}},
        {27, {P({0, 20, 0, -20, 40, 0, 0, 20})}},
        {28,
         {Arc(-20, 0, 28, 315, 45), P({0, 20, 30, 20}), P({0, -20, 30, -20}), P({0, 10, 6, 10}), P({0, -10, 6, -10}),
          Arc(30, -20, 40, 30, 90), Arc(30, 20, 40, 270, 330)}},
        {29,
         {Arc(-15, 0, 28, 315, 45), Arc(-20, 0, 28, 315, 45), P({5, 20, 35, 20}), P({5, -20, 35, -20}),
          P({0, 10, 6, 10}), P({0, -10, 6, -10}), Arc(35, -20, 40, 30, 90), Arc(35, 20, 40, 270, 330)}},
        {30, {P({0, 0, 6, 0, 6, 3, 12, 0, 6, -3, 6, 0})}},
        {31, {P({12, 0, 0, 4, 12, 8}), P({14, 0, 26, 4, 14, 8})}},
        {32, {P({2, 0, 0, 2, -2, 0, 0, -2, 2, 0})}},
        {33, {P({0, 0, -6, 2, -6, -2})}},
        {34, {P({6, 2, 0, 0, 6, -2}), P({7, 2, 7, -2, 13, 0})}},
    };
    return shapes;
}

constexpr double kPi = 3.14159265358979323846;
// Host units in one record unit: a table value of 12 lies 1200000 host units from the symbol's
// location.
constexpr int32_t kUnit = 100000;

}  // namespace

void DrawIeeeSymbol(TDboDesign* design, TDboGraphicInstanceList& graphics, int kind, TLocation at, int orientation,
                    const std::function<int32_t(int32_t)>& toX, const std::function<int32_t(int32_t)>& toY) {
    const TIeeeShape* shape = nullptr;
    for (const TIeeeShape& s : Shapes())
        if (s.kind == kind) shape = &s;
    // A kind that the table doesn't list, such as 0 or 35, draws nothing and raises no error.
    if (!shape) return;
    const int32_t cx = toX(at.X), cy = toY(at.Y);
    // Turns a converted point about the converted location, one quarter turn for each step of
    // orientation: (cx + 10, cy) goes to (cx, cy - 10). Quarter turns only swap and negate whole
    // offsets, so turning after the conversion adds no rounding.
    auto rotate = [&](int32_t& x, int32_t& y) {
        for (int i = 0; i < orientation; ++i) {
            // Both results are computed before either is stored, because each needs the old x and
            // y.
            const int32_t nx = cx + (y - cy), ny = cy - (x - cx);
            x = nx, y = ny;
        }
    };
    for (const TIeeeElement& e : shape->elements) {
        if (!e.arc) {
            // The record is held here until it is complete. If it turns out not to be a polyline,
            // the element is skipped and the record is freed; otherwise release hands it to the
            // list.
            std::unique_ptr<TDboGraphicInstance> made(CreateDboGraphicByType(design, 45));
            auto* line = dynamic_cast<TDboPolyLine*>(made.get());
            if (!line) continue;
            line->LineStyle = line->LineWidth = 0;
            for (int i = 0; i < e.count; ++i) {
                int32_t x = toX(at.X + e.p[2 * i] * kUnit), y = toY(at.Y + e.p[2 * i + 1] * kUnit);
                rotate(x, y);
                line->Vertices.AddVertex(x, y);
            }
            graphics.Add(made.release());
            continue;
        }
        std::unique_ptr<TDboGraphicInstance> made(CreateDboGraphicByType(design, 42));
        auto* arc = dynamic_cast<TDboArc*>(made.get());
        if (!arc) continue;
        const int32_t ax = at.X + e.p[0] * kUnit, ay = at.Y + e.p[1] * kUnit, r = e.p[2] * kUnit;
        const double a = e.p[3] * kPi / 180.0, b = e.p[4] * kPi / 180.0;
        // The box is that of the whole circle, whatever part of it the arc covers. Host y counts
        // upward, so the top is the centre plus the radius.
        int32_t left = toX(ax - r), right = toX(ax + r), top = toY(ay + r), bottom = toY(ay - r);
        // Rounding comes before the cast because a cast cuts off the fraction: a product just
        // below a whole number through floating point error would otherwise lose a unit.
        int32_t sx = toX(static_cast<int32_t>(std::nearbyint(ax + r * std::cos(a))));
        int32_t sy = toY(static_cast<int32_t>(std::nearbyint(ay + r * std::sin(a))));
        int32_t ex = toX(static_cast<int32_t>(std::nearbyint(ax + r * std::cos(b))));
        int32_t ey = toY(static_cast<int32_t>(std::nearbyint(ay + r * std::sin(b))));
        rotate(sx, sy), rotate(ex, ey), rotate(left, top), rotate(right, bottom);
        arc->BoundBoxLeft = left, arc->BoundBoxTop = top, arc->BoundBoxRight = right, arc->BoundBoxBott = bottom;
        arc->AStartX = sx, arc->AStartY = sy, arc->AEndX = ex, arc->AEndY = ey;
        arc->LineStyle = arc->LineWidth = 0;
        graphics.Add(made.release());
    }
}

TSCHIeeeExporter::TSCHIeeeExporter(TDboDesign* design, TDboGraphicInstanceList& graphics,
                                   ISch_BasicContainer* hostObject, TSCHCommonExporter* coordinates)
    : TSCHCommonExporter(design, hostObject), FGraphics(graphics), FCoordinates(coordinates) {}

void TSCHIeeeExporter::Export() {
    std::vector<ComPtr<ISch_BasicContainer>> objects;
    CollectChildren(objects, MkSet({eSchIeeeSymbol}), eIterateAllLevels);
    // When another exporter is given, its conversion is used, so the symbols land in the same
    // frame as the graphics that exporter writes. Without one, this exporter's own conversion
    // applies.
    auto toX = [&](int32_t x) { return FCoordinates ? FCoordinates->ToX(x) : ToX(x); };
    auto toY = [&](int32_t y) { return FCoordinates ? FCoordinates->ToY(y) : ToY(y); };
    for (auto& object : objects) {
        ComPtr<ISch_Symbol> symbol = object.as<ISch_Symbol>();
        if (!symbol) continue;
        int32_t kind = 0, orientation = 0;
        TLocation at;
        OleCheck(symbol->GetState_Symbol(kind));
        OleCheck(symbol->GetState_Orientation(orientation));
        OleCheck(symbol->GetState_Location(at));
        // A negative orientation is drawn unturned.
        DrawIeeeSymbol(FDesign, FGraphics, kind, at, orientation > 0 ? orientation : 0, toX, toY);
    }
}
