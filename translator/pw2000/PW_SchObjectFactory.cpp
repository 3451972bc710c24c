/*
 * Turns a node of a shape list into one schematic object on the host's server, or into nullptr
 * when nothing can be made. CreateObject picks the object type from the node's Kind, asks the
 * server for it through NewSchObjectOfKind's checks and fills it in. Coordinates are multiplied by
 * cPWUnit with Y negated, and saturate instead of wrapping. CurrentShape, CurrentIndex and
 * ShapeList must be set beforehand, and a polygon or polyline moves CurrentIndex past the nodes it
 * used.
 */
#include "RT_ClientServerInterface.h"
#include "PW_SchObjectFactory.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "PWUtils.h"
#include "PW_Types.h"
#include "Rt_Schematic.h"

// Under the default rounding mode ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
// Results beyond the int32 range saturate at its ends before the cast.
int32_t RoundHalfEven(double value) {
    const double r = std::nearbyint(value);
    return r >= INT32_MAX ? INT32_MAX : r <= INT32_MIN ? INT32_MIN : static_cast<int32_t>(r);
}

// The product is formed in 64 bits and then clamped. The lower bound is INT32_MIN + 1, so a result
// can still be negated without overflow.
int32_t ToHostUnits(int64_t units) {
    return static_cast<int32_t>(std::clamp<int64_t>(units * cPWUnit, INT32_MIN + 1, INT32_MAX));
}

TLocation OffsetLocation(const TLocation& at, int64_t dx, int64_t dy) {
    return TLocation{static_cast<int32_t>(std::clamp<int64_t>(at.X + dx, INT32_MIN + 1, INT32_MAX)),
                     static_cast<int32_t>(std::clamp<int64_t>(at.Y + dy, INT32_MIN + 1, INT32_MAX))};
}

// The returned object must report the requested kind. One that fails to answer or answers
// differently is handed back to the server for destruction, so callers only need to test for
// nullptr.
ComPtr<ISch_BasicContainer> NewSchObjectOfKind(int32_t kind) {
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    if (!server) return nullptr;
    ComPtr<ISch_BasicContainer> object =
        ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& r) { return server->SchObjectFactory(kind, 0, r); });
    if (!object) return nullptr;
    int32_t id = 0;
    if (FAILED(object->GetState_ObjectId(id)) || id != kind) {
        server->DestroySchObject(object.get());
        return nullptr;
    }
    return object;
}

namespace {

// Y is widened before the minus sign because negating INT32_MIN in 32 bits would overflow.
TLocation Scaled(int32_t x, int32_t y) { return TLocation{ToHostUnits(x), ToHostUnits(-int64_t{y})}; }


// Midpoint of the two corners, added as doubles so the sum cannot overflow, and rounded before
// scaling. X1 = 3 and X2 = 6 give 4.5, hence 4 units times cPWUnit.
TLocation EllipseCentre(const TShapeNode& s) {
    return TLocation{ToHostUnits(RoundHalfEven((static_cast<double>(s.X1) + s.X2) / 2)),
                     ToHostUnits(RoundHalfEven((-static_cast<double>(s.Y1) - s.Y2) / 2))};
}

// Half the distance between two coordinates, whichever comes first: 10 and 3 give -3.5, rounded to
// -4, hence 4 units.
int32_t HalfSpan(int32_t a, int32_t b) {
    return ToHostUnits(static_cast<int32_t>(std::fabs(std::nearbyint((static_cast<double>(b) - a) / 2))));
}

}  // namespace

ComPtr<ISch_GraphicalObject> TSchObjectFactory::CreateObject() {
    if (!CurrentShape) return nullptr;
    const TShapeNode& s = *CurrentShape;
    int32_t colour = 0;
    // The colour code yields both the colour and whether the figure is filled; lines and arcs use
    // only the colour.
    const bool filled = ColourOfCode(s.Colour, colour);
    switch (s.Kind) {
        case 0: {
            ComPtr<ISch_Line> line = NewSchObjectAs<ISch_Line>(eSchLine);
            if (!line) return nullptr;
            line->SetState_Location(Scaled(s.X1, s.Y1));
            line->SetState_Corner(Scaled(s.X2, s.Y2));
            line->SetState_LineStyle(0);
            line->SetState_LineWidth(1);
            line->SetState_Color(colour);
            return line.as<ISch_GraphicalObject>();
        }
        case 4: {
            ComPtr<ISch_Ellipse> ellipse = NewSchObjectAs<ISch_Ellipse>(eSchEllipse);
            if (!ellipse) return nullptr;
            ellipse->SetState_Location(EllipseCentre(s));
            ellipse->SetState_Radius(HalfSpan(s.X1, s.X2));
            ellipse->SetState_SecondaryRadius(HalfSpan(s.Y1, s.Y2));
            ellipse->SetState_LineWidth(1);
            ellipse->SetState_IsSolid(filled);
            ellipse->SetState_AreaColor(colour);
            ellipse->SetState_Color(colour);
            return ellipse.as<ISch_GraphicalObject>();
        }
        case 5:
        case 6: {
            ComPtr<ISch_Rectangle> rectangle;
            if (s.Kind == 5) {
                rectangle = NewSchObjectAs<ISch_Rectangle>(eSchRectangle);
                if (!rectangle) return nullptr;
                rectangle->SetState_LineWidth(1);
                rectangle->SetState_Location(Scaled(s.X1, s.Y1));
                rectangle->SetState_Corner(Scaled(s.X2, s.Y2));
            } else {
                ComPtr<ISch_RoundRectangle> round = NewSchObjectAs<ISch_RoundRectangle>(eSchRoundRectangle);
                if (!round) return nullptr;
                round->SetState_LineWidth(1);
                // Y1 and Y2 swap places compared with the plain rectangle. With Y1 = 10 and Y2 =
                // 30, the negated Y puts Location at -30 and Corner at -10 units, so Location has
                // the smaller Y.
                round->SetState_Location(Scaled(s.X1, s.Y2));
                round->SetState_Corner(Scaled(s.X2, s.Y1));
                round->SetState_CornerXRadius(ToHostUnits(s.X3));
                round->SetState_CornerYRadius(ToHostUnits(s.Y3));
                rectangle = round.as<ISch_Rectangle>();
            }
            rectangle->SetState_IsSolid(filled);
            rectangle->SetState_AreaColor(colour);
            rectangle->SetState_Color(colour);
            return rectangle.as<ISch_GraphicalObject>();
        }
        case 10:
        case 20: {
            // The loop below starts at CurrentIndex while the kind comes from CurrentShape, so
            // both must refer to the same node.
            if (CurrentIndex < 0 || !ShapeList) return nullptr;
            ComPtr<ISch_Polygon> polygon;
            if (s.Kind == 10) {
                polygon = NewSchObjectAs<ISch_Polygon>(eSchPolygon);
            } else if (ComPtr<ISch_Polyline> polyline = NewSchObjectAs<ISch_Polyline>(eSchPolyline)) {
                polygon = polyline.as<ISch_Polygon>();
            }
            if (!polygon) return nullptr;
            // Stays null for a polygon; only a polyline gets a line style in the loop.
            ComPtr<ISch_Polyline> polyline = s.Kind == 20 ? polygon.as<ISch_Polyline>() : nullptr;
            int32_t vertices = 0;
            int32_t next = 1;
            const std::vector<TShapeNode>& list = *ShapeList;
            const size_t first = static_cast<size_t>(CurrentIndex);
            for (size_t i = first; i < list.size(); ++i) {
                const TShapeNode& r = list[i];
                // A figure with more points than one node holds continues in following nodes of
                // the same Kind whose PointCount is zero or negative. A positive count starts the
                // next figure.
                if (i != first && (r.Kind != s.Kind || r.PointCount > 0)) break;
                // std::abs cannot represent the magnitude of INT32_MIN, so that value is replaced
                // first.
                const int32_t n = r.PointCount == INT32_MIN ? INT32_MAX : std::abs(r.PointCount);
                // Counts beyond a few thousand points are not figures of a symbol.
                const int32_t grown = static_cast<int32_t>(std::min<int64_t>(int64_t{vertices} + n, 65536));
                // The vertex count must grow before the new vertices are set. Counts of 4 and then
                // -2 size the polygon to 4 and then 6, filling vertices 1 to 4 and 5 to 6.
                if (grown != vertices) {
                    vertices = grown;
                    polygon->SetState_VerticesCount(vertices);
                }
                const TLocation points[4] = {Scaled(r.X1, r.Y1), Scaled(r.X2, r.Y2), Scaled(r.X3, r.Y3),
                                             Scaled(r.X4, r.Y4)};
                // Vertices are numbered from 1. A node supplies at most four points, and none go
                // past the capped count.
                for (int32_t k = 0; k < std::min(n, 4) && next <= vertices; ++k) polygon->SetState_Vertex(next++, points[k]);
                int32_t c = 0;
                const bool f = ColourOfCode(r.Colour, c);
                polygon->SetState_LineWidth(1);
                if (polyline) polyline->SetState_LineStyle(0);
                // Fill and colour are set again for each node, so the last node of the figure
                // decides them.
                polygon->SetState_IsSolid(f);
                polygon->SetState_AreaColor(c);
                polygon->SetState_Color(c);
                ++CurrentIndex;
            }
            return polygon.as<ISch_GraphicalObject>();
        }
        case 11: {
            const int32_t rx = HalfSpan(s.X1, s.X2), ry = HalfSpan(s.Y1, s.Y2);
            // A flat ellipse has no arc to draw; testing before creation leaves no object to
            // dispose of.
            if (rx == 0 || ry == 0) return nullptr;
            ComPtr<ISch_EllipticalArc> arc = NewSchObjectAs<ISch_EllipticalArc>(eSchEllipticalArc);
            if (!arc) return nullptr;
            const TLocation centre = EllipseCentre(s);
            const TLocation start = Scaled(s.X3, s.Y3), end = Scaled(s.X4, s.Y4);
            arc->SetState_Location(centre);
            arc->SetState_Radius(rx);
            arc->SetState_SecondaryRadius(ry);
            // Both angles are taken from the centre in scaled, Y-negated coordinates, matching the
            // placed arc. Only the direction of the start and end points counts, so they need not
            // lie on the ellipse.
            arc->SetState_StartAngle(LineAngleDegrees({centre.X, centre.Y}, {start.X, start.Y}));
            arc->SetState_EndAngle(LineAngleDegrees({centre.X, centre.Y}, {end.X, end.Y}));
            arc->SetState_LineWidth(1);
            arc->SetState_Color(colour);
            return arc.as<ISch_GraphicalObject>();
        }
        default:
            return nullptr;
    }
}
