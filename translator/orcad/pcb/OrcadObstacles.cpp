// Obstacles: the outlines of a board become tracks and arcs (keep-outs on
// no layer), polygons and split planes with their hatching, cut-out regions
// and confinement rules; anticopper is reported and left out. After the step
// the polygons' pour order is reversed.
#include <algorithm>
#include <cmath>

#include "OrcadHost.h"
#include "OrcadTranslator.h"
#include "PCB_Interfaces.h"
#include "RT_PCBCoordinates.h"
#include "RT_PcbBinding.h"
#include "RT_PcbGroups.h"
#include "RT_PcbPolygons.h"
#include "RT_PcbPrimitives.h"
#include "RT_PcbRules.h"
#include "ReportManager.h"

namespace {

constexpr size_t cFirstPoint = 52, cPointSize = 20;

// Points count from 0, so point 2 starts at 52 + 40 = 92.
size_t PointAt(int32_t i) { return cFirstPoint + cPointSize * size_t(i); }

}  // namespace

// Angle in degrees of a point seen from a centre, counter-clockwise from the positive x axis, from
// 0 up to but not including 360. Points on an axis are settled first, which gives exact values and
// avoids a division by zero; a point on the centre itself gives 0. The point (-1, 1) around (0, 0)
// has t = 45 and returns 135.
double OrcadAngle(double cx, double cy, double x, double y) {
    if (x == cx) return y > cy ? 90.0 : y < cy ? 270.0 : 0.0;
    if (y == cy) return x > cx ? 0.0 : 180.0;
    const double t = std::atan(std::fabs(y - cy) / std::fabs(x - cx)) * 180.0 / M_PI;
    if (x > cx) return y > cy ? t : 360.0 - t;
    return y > cy ? 180.0 - t : 180.0 + t;
}

// The claimed count is limited to what the body holds: a body of 112 bytes claiming 5 points
// yields (112 - 52) / 20 = 3. A negative claim counts as 0. Loops over points rely on this to stay
// inside the record.
int32_t ObstaclePointCount(const TRecordBody& o) {
    const int32_t claimed = std::max<int32_t>(0, I16(&o, 46));
    const size_t held = o.size() > cFirstPoint ? (o.size() - cFirstPoint) / cPointSize : 0;
    return static_cast<int32_t>(std::min<size_t>(size_t(claimed), held));
}

// An index outside the outline answers false, so callers can ask about a neighbouring point
// without testing the range first.
bool ObstaclePointIsArcCentre(const TRecordBody& o, int32_t i) {
    if (i < 0 || i >= ObstaclePointCount(o)) return false;
    const int16_t kind = I16(&o, PointAt(i) + 14);
    return kind == 16 || kind == 32;
}

// The index is not checked here; callers keep it between 0 and the point count less one.
TOrcadPoint ObstaclePoint(const TRecordBody& o, int32_t i) {
    const size_t at = PointAt(i);
    return {I32(&o, at), I32(&o, at + 4), U16(&o, at + 10), I16(&o, at + 14)};
}

// Layer byte 0 and bytes without a mapped layer both end up on the keep-out layer, so tracks and
// arcs made from an outline get a layer either way.
TV7_Layer TOrcadTranslator::ObstacleLayer(const TRecordBody& o) const {
    const uint8_t byte = U8(&o, 32);
    const TV7_Layer layer = MapLayer(byte);
    return byte == 0 || layer == NoLayer ? KeepOutLayer : layer;
}

// The point's own width comes first, then the obstacle's width at 24. If both are zero, straight
// tracks fall back to 10 mil and arcs to 0, depending on the flag.
int32_t TOrcadTranslator::ObstacleWidth(const TRecordBody& o, int32_t point, bool tenMil) const {
    const int32_t own = ObstaclePoint(o, point).Width;
    if (own) return OrcadToCoord(own);
    if (I32(&o, 24)) return OrcadToCoord(I32(&o, 24));
    return tenMil ? MilsToCoordRounded(10) : 0;
}

// The points are the one before the centre, the centre and the one after. The radius is measured
// to the first point in converted coordinates; the last point contributes only its angle. Angles
// use the raw coordinates, since a shift does not change them.
TOrcadArc TOrcadTranslator::ObstacleArc(const TRecordBody& o, int32_t a, int32_t c, int32_t b, bool shifted) const {
    const TOrcadPoint pa = ObstaclePoint(o, a), pc = ObstaclePoint(o, c), pb = ObstaclePoint(o, b);
    auto x = [&](int32_t v) { return OrcadToCoord(shifted ? ShiftX(v) : v); };
    auto y = [&](int32_t v) { return OrcadToCoord(shifted ? ShiftY(v) : v); };
    TOrcadArc arc;
    arc.X = x(pc.X);
    arc.Y = y(pc.Y);
    const double dx = double(x(pa.X)) - arc.X, dy = double(y(pa.Y)) - arc.Y;
    arc.Radius = static_cast<int32_t>(std::lround(std::sqrt(dx * dx + dy * dy)));
    arc.Start = OrcadAngle(pc.X, pc.Y, pa.X, pa.Y);
    arc.End = OrcadAngle(pc.X, pc.Y, pb.X, pb.Y);
    // Kind 32 runs counter-clockwise from the point before to the one after.
    if (pc.Kind != 32) std::swap(arc.Start, arc.End);
    return arc;
}

// The fetch comes before the fields are set so that those not set here keep the host's values. The
// track belongs to no board or component yet; the caller must add it. NewArc works the same way.
PcbHandle TOrcadTranslator::NewTrack(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, TV7_Layer layer) {
    TPcbTrack track(Pcb_CreateObject(eTrackObject));
    if (!track.Handle) return nullptr;
    track.Exchange(cPcbFetch);
    track.X = x1;
    track.Y = y1;
    track.X2 = x2;
    track.Y2 = y2;
    track.Width = width;
    track.Layer = layer;
    track.Exchange(cPcbStore);
    return track.Handle;
}

PcbHandle TOrcadTranslator::NewArc(const TOrcadArc& a, int32_t width, TV7_Layer layer) {
    TPcbArc arc(Pcb_CreateObject(eArcObject));
    if (!arc.Handle) return nullptr;
    arc.Exchange(cPcbFetch);
    arc.X = a.X;
    arc.Y = a.Y;
    arc.Radius = a.Radius;
    arc.StartAngle = a.Start;
    arc.EndAngle = a.End;
    arc.LineWidth = width;
    arc.Layer = layer;
    arc.Exchange(cPcbStore);
    return arc.Handle;
}

// The track takes its width from its first point, so for a closing track the width is that of the
// outline's last point.
PcbHandle TOrcadTranslator::CreateObstacleTrack(const TRecordBody& o, int32_t a, int32_t b) {
    const TOrcadPoint pa = ObstaclePoint(o, a), pb = ObstaclePoint(o, b);
    return NewTrack(OrcadToCoord(ShiftX(pa.X)), OrcadToCoord(ShiftY(pa.Y)), OrcadToCoord(ShiftX(pb.X)),
                    OrcadToCoord(ShiftY(pb.Y)), ObstacleWidth(o, a, true), ObstacleLayer(o));
}

// Builds the piece that ends at point i, for i from 1 upwards. With points P0, centre P1, P2 and
// P3, i = 1 gives the arc from P0 to P2, i = 2 gives nothing because the arc already reached P2,
// and i = 3 gives the track from P2 to P3. Null is therefore a normal result.
PcbHandle TOrcadTranslator::CreateSegment(const TRecordBody& o, int32_t i) {
    const int32_t count = ObstaclePointCount(o);
    if (i < 1 || i >= count || ObstaclePointIsArcCentre(o, i - 1)) return nullptr;
    if (!ObstaclePointIsArcCentre(o, i)) return CreateObstacleTrack(o, i - 1, i);
    // An arc centre needs the point after it, where the arc ends.
    if (i + 1 >= count) {
        if (Report) Report->AddOutlineWarning("WARNING: An outline ends on an arc centre; that arc is not translated.");
        return nullptr;
    }
    return NewArc(ObstacleArc(o, i - 1, i, i + 1, true), ObstacleWidth(o, i, false), ObstacleLayer(o));
}

// The vertices of an arc after the polygon's last vertex, walked from the
// end nearer to it, one per step and one at the final angle.
void TOrcadTranslator::ArcToVertices(std::vector<TPcbVertex>& vertices, const TOrcadArc& arc, double step) const {
    auto at = [&](double degrees) {
        double d = std::fmod(degrees, 360.0);
        if (d < 0) d += 360.0;
        const float radians = static_cast<float>(d * M_PI / 180.0);
        return TPcbVertex{arc.X + static_cast<int32_t>(std::lround(arc.Radius * std::cos(radians))),
                          arc.Y + static_cast<int32_t>(std::lround(arc.Radius * std::sin(radians)))};
    };
    const double start = arc.Start;
    double end = arc.End;
    // The sweep must run upwards: 270 to 0 becomes 270 to 360. Equal angles become a full circle.
    if (end <= start) end += 360.0;
    const TPcbVertex s = at(start), e = at(end);
    bool backwards = false;
    if (!vertices.empty()) {
        const TPcbVertex& last = vertices.back();
        auto distance = [&](const TPcbVertex& p) {
            return std::max(std::llabs(int64_t(p.X) - last.X), std::llabs(int64_t(p.Y) - last.Y));
        };
        // The nearer end is judged by the larger of the x and y distances. Walking from there
        // keeps the outline connected when the arc's angles run against the order of the points.
        backwards = distance(e) < distance(s);
    }
    // A step of zero or less would keep the loops below from ending.
    if (step <= 0) step = 5.0;
    if (backwards) {
        for (double a = end; a > start; a -= step) vertices.push_back(at(a));
        vertices.push_back(at(start));
    } else {
        // The end angle is added apart from the steps, so the arc meets its end exactly: 0 to 90
        // in steps of 40 gives 0, 40, 80 and 90.
        for (double a = start; a < end; a += step) vertices.push_back(at(a));
        vertices.push_back(at(end));
    }
}

// Turns the points into vertices, with arcs broken into steps. The limit counts points of the
// record, so arcs can still make the list longer than that. An outline without points gives an
// empty list; otherwise the first point is placed before the loop, which lets the loop look at the
// last vertex freely.
std::vector<TPcbVertex> TOrcadTranslator::OutlineVertices(const TRecordBody& o, double step, bool shifted,
                                                          int32_t maxPoints) const {
    std::vector<TPcbVertex> vertices;
    const int32_t count = std::min(ObstaclePointCount(o), maxPoints);
    if (count == 0) return vertices;
    auto x = [&](int32_t v) { return OrcadToCoord(shifted ? ShiftX(v) : v); };
    auto y = [&](int32_t v) { return OrcadToCoord(shifted ? ShiftY(v) : v); };
    const TOrcadPoint first = ObstaclePoint(o, 0);
    vertices.push_back({x(first.X), y(first.Y)});
    for (int32_t i = 1; i < count; ++i) {
        // The point after a centre is the end of the arc, and ArcToVertices has already added it.
        if (ObstaclePointIsArcCentre(o, i - 1)) continue;
        if (ObstaclePointIsArcCentre(o, i)) {
            if (i + 1 < count) ArcToVertices(vertices, ObstacleArc(o, i - 1, i, i + 1, shifted), step);
            continue;
        }
        const TOrcadPoint p = ObstaclePoint(o, i);
        const TPcbVertex v{x(p.X), y(p.Y)};
        // A point that converts to the same place as the last vertex is dropped, which avoids
        // edges of zero length.
        if (v.X != vertices.back().X || v.Y != vertices.back().Y) vertices.push_back(v);
    }
    // The host closes the outline itself: a last vertex on the first goes.
    if (vertices.size() > 1 && vertices.back().X == vertices.front().X && vertices.back().Y == vertices.front().Y)
        vertices.pop_back();
    return vertices;
}

// The outline of a polygon or split plane within the host's vertex list:
// when its arcs need more vertices than the list holds, they are drawn in
// coarser steps; an outline whose own points are too many is cut, with a
// warning either way.
std::vector<TPcbVertex> TOrcadTranslator::FittedOutline(const TRecordBody& o, double step) {
    std::vector<TPcbVertex> vertices = OutlineVertices(o, step);
    const size_t room = static_cast<size_t>(PcbMaxOutlineVertices);
    if (vertices.size() <= room) return vertices;
    double coarser = step;
    // Doubles the step until the outline fits or the step reaches 90: starting from 5 it tries 10,
    // 20, 40, 80 and 90. Each try starts again from the record, so no error builds up.
    while (vertices.size() > room && coarser < 90.0) {
        coarser = std::min(90.0, coarser * 2);
        vertices = OutlineVertices(o, coarser);
    }
    if (vertices.size() > room) {
        vertices.resize(room);
        if (Report)
            Report->AddOutlineWarning("WARNING: A polygon outline of more than " + IntToStr(int64_t(room)) +
                                      " vertices has been cut.");
    } else if (Report) {
        Report->AddOutlineWarning("WARNING: The arcs of a polygon outline have been drawn in steps of " +
                                  FloatToStr(coarser) + " degrees to fit the polygon's vertex list.");
    }
    return vertices;
}

// The mapped layer decides the kind of object: an internal plane gives a split plane, anything
// else a polygon. The flag is set before either can fail, so the caller may read it with a null
// result. The object is not on the board yet.
PcbHandle TOrcadTranslator::CreatePolygon(const TRecordBody& o, bool& splitPlane) {
    const TV7_Layer mapped = MapLayer(U8(&o, 32));
    splitPlane = IsInternalPlaneLayer(mapped);
    if (splitPlane) {
        auto plane = std::make_unique<TPcbSplitPlane>(Pcb_CreateObject(eSplitPlaneObject));
        if (!plane->Handle) return nullptr;
        plane->Exchange(cPcbFetch);
        plane->Layer = mapped;
        const std::vector<TPcbVertex> v = FittedOutline(o, Options.ArcStepB);
        plane->SetVertices(v.data(), v.size());
        plane->Exchange(cPcbStore);
        return plane->Handle;
    }
    auto polygon = std::make_unique<TPcbPolygon>(Pcb_CreateObject(ePolygonObject));
    if (!polygon->Handle) return nullptr;
    polygon->Exchange(cPcbFetch);
    polygon->Layer = mapped == NoLayer ? KeepOutLayer : mapped;
    polygon->PolyByte4 = U8(&o, 33) == 1;
    polygon->PolyValue3 = 0;
    const int32_t width = I32(&o, 24), grid = I32(&o, 28);
    // Hatching repeats every 90 degrees, so 135 counts as 45. The raw value is kept as well
    // because 90 itself would otherwise look like 0.
    const int32_t angle = U8(&o, 35) % 90, rawAngle = U8(&o, 35);
    switch (U8(&o, 34)) {
        case 1:
            polygon->PolyValue1 = grid ? OrcadToCoord(grid) : Options.PolygonGridFill12;
            polygon->PolyValue2 = width ? OrcadToCoord(width) : Options.PolygonTrackFill12;
            // An angle of 0 gives style 3, 45 gives 1, and 80 or exactly 90 gives 2; the limits
            // lie between 21 and 22 and between 68 and 69.
            polygon->PolyHatchStyle = (rawAngle == 90 || angle > 68) ? 2 : angle > 21 ? 1 : 3;
            break;
        case 2:
            polygon->PolyValue1 = grid ? OrcadToCoord(grid) : Options.PolygonGridFill12;
            polygon->PolyValue2 = width ? OrcadToCoord(width) : Options.PolygonTrackFill12;
            // Here the hatching is crossed, so 0 and 90 look alike and both give 0; angles from 22
            // to 68 give 1.
            polygon->PolyHatchStyle = (angle > 21 && angle < 69) ? 1 : 0;
            break;
        case 4:
            polygon->PolyHatchStyle = 3;
            // Grid and track take the same value when the obstacle has a width, so the tracks lie
            // side by side.
            polygon->PolyValue1 = width ? OrcadToCoord(width) : Options.PolygonGridFill4;
            polygon->PolyValue2 = width ? OrcadToCoord(width) : Options.PolygonTrackFill4;
            break;
        default: break;
    }
    // Arcs of a polygon whose grid is finer than its tracks take the first step.
    const double step = polygon->PolyValue1 < polygon->PolyValue2 ? Options.ArcStepA : Options.ArcStepB;
    const std::vector<TPcbVertex> v = FittedOutline(o, step);
    polygon->SetVertices(v.data(), v.size());
    polygon->Exchange(cPcbStore);
    if (ComPtr<IPCB_Polygon> intf = OrcadInterfaceOf<IPCB_Polygon>(polygon->Handle)) {
        intf->SetName(AnsiToWide(model_->NameAt(I32(&o, 0))));
        // The order from the record is provisional; ReversePourOrder turns it round once all
        // obstacles are done.
        intf->SetPourIndex(I16(&o, 44));
    }
    return polygon->Handle;
}

// A null object or net is accepted and does nothing. The net is set through the object's
// interface, and the object is then also put into the net's container.
void TOrcadTranslator::AddToNet(PcbHandle object, PcbHandle net) {
    if (!object || !net) return;
    TPCBObject o(object);
    o.Exchange(cPcbFetch);
    if (ComPtr<IPCB_Primitive> p = OrcadInterfaceOf<IPCB_Primitive>(object))
        if (ComPtr<IPCB_Net> n = OrcadInterfaceOf<IPCB_Net>(net)) p->SetNet(n.get());
    Pcb_AddObjectToContainer(net, object);
}

PcbHandle TOrcadTranslator::ObstacleNet(const TRecordBody& o) const {
    // Both 0 and -32767 mean that the obstacle has no net.
    const int16_t number = I16(&o, 38);
    return number == 0 || number == -32767 ? nullptr : NetHandle(number);
}

// Takes the result of CreateSegment as it comes, null included. The layer is read back from the
// host, and a segment on no layer is reported but not put on the board.
void TOrcadTranslator::AddBoardSegment(PcbHandle s, PcbHandle net) {
    if (!s) return;
    if (net) AddToNet(s, net);
    if (Report) Report->AddImportEvent(13, s);
    TPCBObject o(s);
    o.Exchange(cPcbFetch);
    if (o.Layer != NoLayer) Pcb_AddObjectToContainer(boardHandle_, s);
}

// The pour order is turned round after the last obstacle, because that needs the highest order of
// all polygons.
bool TOrcadTranslator::TranslateObstacles() {
    if (Report) Report->StartImportSection(14);
    for (const auto& record : model_->Obstacles) {
        TranslateObstacle(record->Body);
        StepProgress();
    }
    ReversePourOrder();
    return true;
}

void TOrcadTranslator::TranslateObstacle(const TRecordBody& o) {
    // Obstacles with a nonzero field at 40 are left out entirely.
    if (I16(&o, 40) != 0) return;
    const uint8_t type = U8(&o, 33);
    const int32_t count = ObstaclePointCount(o);
    switch (type) {
        case 17:
            if (PcbHandle region = CreateRegion(o, true)) {
                // CreateRegion works in unshifted coordinates, so the shift the other shapes get
                // point by point is applied here to the finished region.
                MoveByShift(region);
                Pcb_AddObjectToContainer(boardHandle_, region);
            }
            return;
        case 5: AddConfinementRule(o, skWire | skVia); return;
        case 3: AddConfinementRule(o, skVia); return;
        case 20: AddConfinementRule(o, skWire); return;
        case 13:
        case 14:
        case 15:
        case 16:
            if (Report) Report->AddImportWarning(2, &o, nullptr);
            return;
        case 0:
        case 4:
        case 7: {
            const PcbHandle net = ObstacleNet(o);
            for (int32_t i = 1; i < count; ++i) AddBoardSegment(CreateSegment(o, i), net);
            if (type == 4 && count > 1) {
                const TOrcadPoint first = ObstaclePoint(o, 0), last = ObstaclePoint(o, count - 1);
                // Type 4 is a closed outline, so a track joins the last point to the first when
                // they differ. If the last point is an arc centre there is no end point to start
                // from. Types 0 and 7 stay open.
                if ((first.X != last.X || first.Y != last.Y) && !ObstaclePointIsArcCentre(o, count - 1))
                    AddBoardSegment(CreateObstacleTrack(o, count - 1, 0), net);
            }
            return;
        }
        case 1:
        case 18: {
            const PcbHandle net = ObstacleNet(o);
            bool splitPlane = false;
            const PcbHandle p = count > 0 ? CreatePolygon(o, splitPlane) : nullptr;
            if (U8(&o, 37) & 0x40 && Report) Report->AddImportWarning(3, &o, nullptr);
            if (!p) return;
            if (Report) Report->AddImportEvent(14, p);
            if (splitPlane) {
                if (net) {
                    // The net's name is read back from the host and kept in planeNets_ for the
                    // split plane.
                    TPcbNet n(net);
                    n.Exchange(cPcbFetch);
                    planeNets_.push_back(n.Name.str());
                }
                // A split plane is also outlined with tracks and arcs; they carry no net, while
                // the plane itself is joined to the net below.
                for (int32_t i = 1; i < count; ++i) AddBoardSegment(CreateSegment(o, i), nullptr);
                const TOrcadPoint first = ObstaclePoint(o, 0), last = ObstaclePoint(o, count - 1);
                if ((first.X != last.X || first.Y != last.Y) && !ObstaclePointIsArcCentre(o, count - 1))
                    AddBoardSegment(CreateObstacleTrack(o, count - 1, 0), nullptr);
            }
            TPCBObject shape(p);
            shape.Exchange(cPcbFetch);
            if (shape.Layer != NoLayer) Pcb_AddObjectToContainer(boardHandle_, p);
            if (net) AddToNet(p, net);
            return;
        }
        default: return;
    }
}

// The first walk finds the highest order and keeps the interfaces; the second subtracts each order
// from it, so 1, 2 and 4 become 3, 2 and 0. It covers each polygon found on the board, so a second
// run would largely undo the first.
void TOrcadTranslator::ReversePourOrder() {
    std::vector<ComPtr<IPCB_Polygon>> polygons;
    int32_t highest = 0;
    ForEachBoardObject(boardHandle_, ePolygonObject, [&](PcbHandle h) {
        if (ComPtr<IPCB_Polygon> p = OrcadInterfaceOf<IPCB_Polygon>(h)) {
            int32_t order = 0;
            p->GetPourIndex(order);
            highest = std::max(highest, order);
            polygons.push_back(p);
        }
        return true;
    });
    for (const auto& p : polygons) {
        int32_t order = 0;
        p->GetPourIndex(order);
        p->SetPourIndex(highest - order);
    }
}

// Moves the object only along an axis whose minimum is negative: a minimum of -300 in x moves it
// by 300, and a positive one by nothing.
void TOrcadTranslator::MoveByShift(PcbHandle object) {
    if (minX_ >= 0 && minY_ >= 0) return;
    if (ComPtr<IPCB_Primitive> p = OrcadInterfaceOf<IPCB_Primitive>(object))
        p->MoveByXY(OrcadToCoord(-std::min(minX_, 0)), OrcadToCoord(-std::min(minY_, 0)));
}

// A temporary polygon is made just to let the server compute the outline, and it is destroyed
// again before returning. Unmapped layers and outlines of fewer than two points give null, as does
// a server that returns no shape. The caller shifts the region and adds it to the board.
PcbHandle TOrcadTranslator::CreateRegion(const TRecordBody& o, bool cutOut) {
    const uint8_t byte = U8(&o, 32);
    if (MapLayer(byte) == NoLayer || ObstaclePointCount(o) < 2) return nullptr;
    ComPtr<IPCB_ServerInterface> server = OrcadPcbServer();
    if (!server) return nullptr;
    // The outline (at most 4999 points, arcs in 5 degree steps) as a
    // polygon on no layer, grown by half the obstacle's width.
    const std::vector<TPcbVertex> v = OutlineVertices(o, 5.0, false, PcbMaxOutlineVertices - 1);
    auto temporary = std::make_unique<TPcbPolygon>(Pcb_CreateObject(ePolygonObject));
    if (!temporary->Handle) return nullptr;
    temporary->Exchange(cPcbFetch);
    temporary->Layer = NoLayer;
    temporary->SetVertices(v.data(), std::min(v.size(), size_t(PcbMaxOutlineVertices)));
    temporary->Exchange(cPcbStore);
    ComPtr<IPCB_Primitive> outline = OrcadInterfaceOf<IPCB_Primitive>(temporary->Handle);
    IPCB_GeometricPolygon* shape = nullptr;
    // The width is halved because the outline's line lies half on each side of its points.
    if (outline) server->PrimitiveOutline(outline.get(), 0, OrcadToCoord(I32(&o, 24)) / 2, shape);
    PcbHandle result = nullptr;
    if (shape) {
        result = Pcb_CreateObject(eRegionObject);
        if (ComPtr<IPCB_Region> region = OrcadInterfaceOf<IPCB_Region>(result)) {
            const TV7_Layer layer = MapLayerOrKeepOut(byte);
            region->SetLayer(layer);
            region->SetGeometricPolygon(shape);
            // On an internal plane the region keeps the kind it was created with.
            if (cutOut && !IsInternalPlaneLayer(layer)) region->SetKind(1);
        }
        // The shape is given back after the region has received it, not before.
        server->DestroyGeometricPolygon(shape);
        shape->Release();
    }
    Pcb_DestroyObject(temporary->Handle);
    return result;
}

// The rule's area is the smallest rectangle around the outline's points, arc centres included,
// because the area holds just two corners. An outline of more than four points is reported, as a
// rectangle may not follow it. Without a mapped layer or any points no rule is made.
void TOrcadTranslator::AddConfinementRule(const TRecordBody& o, uint8_t kinds) {
    const TV7_Layer layer = MapLayer(U8(&o, 32));
    if (layer == NoLayer) return;
    const int32_t count = ObstaclePointCount(o);
    if (count == 0) return;
    int32_t x1 = INT32_MAX, y1 = INT32_MAX, x2 = INT32_MIN, y2 = INT32_MIN;
    for (int32_t i = 0; i < count; ++i) {
        const TOrcadPoint p = ObstaclePoint(o, i);
        x1 = std::min(x1, p.X);
        y1 = std::min(y1, p.Y);
        x2 = std::max(x2, p.X);
        y2 = std::max(y2, p.Y);
    }
    TPcbRuleEx rule(Pcb_CreateRuleObject(22));
    if (!rule.Handle) return;
    if (count > 4 && Report) Report->AddImportWarning(1, &o, rule.Handle);
    rule.Exchange(cPcbFetch);
    rule.ClearScopes();
    rule.Name = ShortString(UniqueRuleName("Confinement", 22));
    rule.Scope1Expression =
        ShortString("OnLayer(" + QuoteScopeName(BoardLayerName(layer)) + ") And (" + ScopeKindWords(kinds) + ")");
    rule.Exchange(cPcbStore);
    TPcbConfinement area;
    // The area goes into the same rule by a separate exchange, after the rule's own fields have
    // been stored and before the rule is added to the board.
    area.Kind = 1;
    area.Area = {OrcadToCoord(ShiftX(x1)), OrcadToCoord(ShiftY(y1)), OrcadToCoord(ShiftX(x2)),
                 OrcadToCoord(ShiftY(y2))};
    area.Layer = layer;
    area.Exchange(cPcbStore, rule.Handle);
    AddRule(rule.Handle, true);
}
