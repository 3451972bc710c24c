/*
 * Reads the area objects of a design (polygons, planes, board cut-outs and the board outline) and
 * creates them in the host. Parse collects points, net names and widths from the token stream, and
 * Commit later builds host objects from them, so Parse has to run first. Polygons and planes have
 * straight edges, while an enhanced polygon's points may carry a sweep that ArcFromChord turns
 * into an arc. Cut-outs and the outline both take their shape from an enhanced polygon. When an
 * object cannot be created, Commit mostly returns without one.
 */
#include "OrvelAreas.h"

#include <algorithm>
#include <cmath>

#include "OrvelDesign.h"
#include "OrvelLibrary.h"
#include "PCB_Interfaces.h"
#include "RT_PCBProcs.h"
#include "RT_PcbBinding.h"
#include "RT_PcbPolygons.h"
#include "RT_PcbPrimitives.h"
#include "YZANKeywords.h"
#include "YZANParser.h"

namespace {

constexpr int32_t cBoundStart = 500000000;  // 50000 mil
constexpr int32_t cPolygonTrackWidth = 100000;  // 10 mil

// Degrees from 0 up to 360, counter-clockwise from the positive X axis.
double Direction(double dx, double dy) {
    // atan2 answers from -180 to 180, so straight down, -90, becomes 270. Adding 360 to a tiny
    // negative angle can round to exactly 360, which the second test brings back to 0.
    double a = std::atan2(dy, dx) * 180.0 / M_PI;
    if (a < 0) a += 360.0;
    if (a >= 360.0) a -= 360.0;
    return a;
}

// Hands back both forms of the new object: the handle through the parameter and the interface as
// the result, which is null when the host does not supply one.
ComPtr<IPCB_Region> NewRegion(PcbHandle& handle) {
    handle = Pcb_CreateObject(eRegionObject);
    return HostInterfaceOf<IPCB_Region>(handle);
}

// Coordinates count 10000 to the mil, so 100000 reads as 10 in mils and 0.254 in millimetres.
AnsiString PointText(int32_t coord, bool metric) {
    const double value = metric ? coord * 0.0254 / 10000.0 : coord / 10000.0;
    return FloatToStr(value);
}

// Tracks along a closed outline, the closing edge too, on layer; each goes
// into container when one is given.
void DrawOutlineTracks(const std::vector<TOrvelPoint>& points, TV7_Layer layer, int32_t width, PcbHandle container) {
    // The modulo joins the last point to the first. An empty outline never enters the loop, so
    // there is no division by zero.
    for (size_t i = 0; i < points.size(); ++i) {
        const TOrvelPoint& a = points[i];
        const TOrvelPoint& b = points[(i + 1) % points.size()];
        TPcbTrack track(Pcb_CreateObject(eTrackObject));
        if (!track.Handle) continue;
        // The record is filled from the new object first, so that the store writes back the host's
        // own values for the fields not set here.
        track.Exchange(cPcbFetch);
        track.Layer = layer;
        track.X = a.X, track.Y = a.Y, track.X2 = b.X, track.Y2 = b.Y;
        track.Width = width;
        track.Exchange(cPcbStore);
        if (container) Pcb_AddObjectToContainer(container, track.Handle);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Polygons

TOrvelPcbPoly::TOrvelPcbPoly(TOrvelObject* parent) : TOrvelDrawObject(parent) { Kind = okPcbPoly; }

void TOrvelPcbPoly::Parse() {
    if (!BeginParse()) return;
    // Returning true tells ParseLoop that the token was dealt with here; false leaves it to the
    // loop. Points keep the file's order, which is the order of the outline.
    ParseLoop([&](int32_t token) {
        switch (token) {
            case tkPt: Points.push_back(ReadPoint()); return true;
            case tkPcbPoly: return true;  // a nested word: its points are read at this level
            case tkIsFlipped: Flipped = ReadBoolean(); return true;
            case tkNetNameRef: NetName = ReadString(); return true;
            case tkIsCopperTie: CopperTie = ReadBoolean(); return true;
            case tkTieNetValue: TieNetValue = ReadString(); return true;
            case tkFillets: Fillets.reset(ParseChild<TOrvelFillets>(this)); return true;
            default: return false;
        }
    });
    // The host's polygons have no rounded corners.
    if (Fillets && !Fillets->Fillets.empty())
        LogImportWarning("The " + IntToStr(static_cast<int32_t>(Fillets->Fillets.size())) +
                         " fillets of the polygon ending On Line " + IntToStr(Parser ? Parser->LineNo : 0) +
                         " are not imported; its corners stay sharp.");
}

void TOrvelFillets::Parse() {
    if (!BeginParse()) return;
    // Each "filletDesc" group is read in place: its point, then its radius,
    // which completes the description. A point or radius outside one is
    // read and dropped.
    bool open = false;
    TFillet current;
    ParseLoop([&](int32_t token) {
        switch (token) {
            case tkChordHeight: ChordHeight = ReadCoord(); return true;
            case tkFilletDesc:
                open = true;
                current = TFillet{};
                return true;
            case tkPt: {
                // Read even when it is dropped, so that the parser moves past its values.
                const TOrvelPoint point = ReadPoint();
                if (open) current.Point = point;
                return true;
            }
            case tkRadius: {
                const int32_t radius = ReadCoord();
                if (open) {
                    current.Radius = radius;
                    Fillets.push_back(current);
                }
                return true;
            }
            default: return false;
        }
    });
}

// The four bounds start from the far side and move towards the points. Without points the minimum
// stays at 500000000 and the maximum at -500000000, so a minimum above the maximum marks an empty
// polygon.
int32_t TOrvelPcbPoly::MinX() const {
    int32_t v = cBoundStart;
    for (const TOrvelPoint& p : Points) v = std::min(v, p.X);
    return v;
}
int32_t TOrvelPcbPoly::MinY() const {
    int32_t v = cBoundStart;
    for (const TOrvelPoint& p : Points) v = std::min(v, p.Y);
    return v;
}
int32_t TOrvelPcbPoly::MaxX() const {
    int32_t v = -cBoundStart;
    for (const TOrvelPoint& p : Points) v = std::max(v, p.X);
    return v;
}
int32_t TOrvelPcbPoly::MaxY() const {
    int32_t v = -cBoundStart;
    for (const TOrvelPoint& p : Points) v = std::max(v, p.Y);
    return v;
}

// Looks through all the ancestors, not just the direct parent, since the definition may lie
// several levels up.
bool TOrvelPcbPoly::InPatternDefinition() const {
    for (const TOrvelObject* p = Parent; p; p = p->Parent)
        if (p->Kind == okPatternDef) return true;
    return false;
}

// Makes a region with one straight-edged contour through the polygon's points. It is not yet in
// any container and has neither kind nor layer; CommitRegion sees to that.
ComPtr<IPCB_Region> TOrvelPcbPoly::MakeRegion() const {
    ComPtr<IPCB_ServerInterface> server = HostPcbServer();
    PcbHandle handle = nullptr;
    ComPtr<IPCB_Region> region = NewRegion(handle);
    if (!server || !region) return nullptr;
    IPCB_GeometricPolygon* rawShape = nullptr;
    if (FAILED(server->CreateGeometricPolygon(rawShape)) || !rawShape) return nullptr;
    // attach takes over the reference the call handed out without adding another, so the object is
    // released exactly once. The contour below is treated the same way.
    ComPtr<IPCB_GeometricPolygon> shape = ComPtr<IPCB_GeometricPolygon>::attach(rawShape);
    IPCB_Contour* rawContour = nullptr;
    if (FAILED(shape->AddEmptyContour(rawContour)) || !rawContour) return nullptr;
    ComPtr<IPCB_Contour> contour = ComPtr<IPCB_Contour>::attach(rawContour);
    for (const TOrvelPoint& p : Points) contour->AddPoint(p.X, p.Y);
    region->SetGeometricPolygon(shape.get());
    return region;
}

// Finds the nets whose "TieNet" attribute has this polygon's tie value. The break keeps a net with
// several matching attributes from being listed twice, which would look like a tie between two
// nets in Commit.
std::vector<AnsiString> TOrvelPcbPoly::FindTieNets() const {
    std::vector<AnsiString> nets;
    if (!Netlist) return nets;
    for (const auto& net : Netlist->Nets)
        for (const auto& attr : net->Attrs)
            if (SameText(attr->Name.str(), "TieNet") && SameText(attr->Value.str(), TieNetValue.str())) {
                nets.push_back(net->Name.str());
                break;
            }
    return nets;
}

// Kind, layer and keepout are set before the region goes into the container. Without a container
// nothing is created.
void TOrvelPcbPoly::CommitRegion(int32_t regionKind, bool keepout) {
    if (!ContainerHandle) return;
    ComPtr<IPCB_Region> region = MakeRegion();
    if (!region) return;
    region->SetKind(regionKind);
    region->SetLayer(HostLayer);
    if (keepout) region->SetKeepout(true);
    TPCBHandle handle = nullptr;
    region->GetHandle(handle);
    Pcb_AddObjectToContainer(ContainerHandle, handle);
}

// Chooses the host object. Inside a pattern definition, or without a net, the shape becomes a
// plain region in the container. Otherwise it becomes a split plane on an internal plane layer and
// a polygon on other layers, both tied to a net.
void TOrvelPcbPoly::Commit() {
    if (InPatternDefinition() || NetName.empty()) {
        CommitRegion(0, false);
        return;
    }
    if (IsNoLayer(HostLayer)) return;
    PcbHandle net = nullptr;
    if (CopperTie) {
        const std::vector<AnsiString> ties = FindTieNets();
        // Two or more tied nets cannot be expressed, so the polygon is skipped with a warning that
        // gives its first point in the design's units. A single tied net takes the place of the
        // polygon's own net.
        if (ties.size() > 1) {
            const bool metric = Units == cUnitsMM;
            const TOrvelPoint first = Points.empty() ? TOrvelPoint{} : Points.front();
            AnsiString text = "Quorin Designer does not support copper ties between nets.\rSkipped import of polygon "
                              "starting at:(" + PointText(first.X, metric) + ";" + PointText(first.Y, metric) +
                              "),tying nets:\r";
            for (const AnsiString& tie : ties) text += tie + "\r";
            LogImportWarning(text);
            return;
        }
        if (ties.size() == 1) net = FindHostNet(ties.front());
    }
    // Reached without a tie, with a tie value no net carries, or when the tied net is not found in
    // the host: the polygon's own net name then decides.
    if (!net) {
        NetHandle = FindHostNet(NetName.str());
        net = NetHandle;
    }
    std::vector<TPcbVertex> vertices;
    for (const TOrvelPoint& p : Points) vertices.push_back({p.X, p.Y});
    if (IsInternalPlaneLayer(HostLayer)) {
        TPcbSplitPlane plane(Pcb_CreateObject(eSplitPlaneObject));
        if (!plane.Handle) return;
        plane.Exchange(cPcbFetch);
        plane.Net = net;
        plane.Layer = HostLayer;
        if (!plane.SetVertices(vertices.data(), vertices.size())) {
            LogImportWarning(plane.Message());
            return;
        }
        // The outline tracks go into the plane object itself, before its record is stored.
        DrawOutlineTracks(Points, HostLayer, cPolygonTrackWidth, plane.Handle);
        plane.Exchange(cPcbStore);
        HostObject = plane.Handle;
    } else {
        TPcbPolygon polygon(Pcb_CreateObject(ePolygonObject));
        if (!polygon.Handle) return;
        polygon.Exchange(cPcbFetch);
        polygon.Net = net;
        polygon.Layer = HostLayer;
        if (!polygon.SetVertices(vertices.data(), vertices.size())) {
            LogImportWarning(polygon.Message());
            return;
        }
        polygon.Exchange(cPcbStore);
        HostObject = polygon.Handle;
        // Track size and grid are set through the host interface, not the record. If the interface
        // is not available, the polygon is still kept, with the host's own values for both.
        if (ComPtr<IPCB_Polygon> host = HostInterfaceOf<IPCB_Polygon>(HostObject)) {
            host->SetTrackSize(cPolygonTrackWidth);
            host->SetGrid(cPolygonTrackWidth);
        }
    }
    // The inherited step runs only once HostObject is set; the early returns above bypass it.
    TOrvelObject::Commit();
}

// ---------------------------------------------------------------------------
// Planes

void TOrvelPlane::Parse() {
    if (!BeginParse()) return;
    ParseLoop([&](int32_t token) {
        switch (token) {
            case tkWidth: Width = ReadCoord(); return true;
            // The outline's groups are read in place: their points join the plane's.
            case tkPcbPoly:
            case tkPlaneOutline: return true;
            case tkPt: Points.push_back(ReadPoint()); return true;
            case tkNetNameRef: NetName = ReadString(); return true;
            default: return false;
        }
    });
}

void TOrvelPlane::Commit() {
    // Without a layer or an outline there is no plane to make.
    if (IsNoLayer(HostLayer) || Points.empty()) return;
    TPcbSplitPlane plane(Pcb_CreateObject(eSplitPlaneObject));
    if (!plane.Handle) return;
    // Set ahead of the outline check, so it has to be cleared again when the vertices are refused;
    // otherwise the object would point to a plane that was given up.
    HostObject = plane.Handle;
    plane.Exchange(cPcbFetch);
    plane.Layer = HostLayer;
    std::vector<TPcbVertex> vertices;
    for (const TOrvelPoint& p : Points) vertices.push_back({p.X, p.Y});
    if (!plane.SetVertices(vertices.data(), vertices.size())) {
        LogImportWarning(plane.Message());
        HostObject = nullptr;
        return;
    }
    // The plane's edges, the closing one too, drawn on the board.
    DrawOutlineTracks(Points, HostLayer, Width, BoardHandle);
    if (!NetName.empty()) NetHandle = FindHostNet(NetName.str());
    plane.Net = NetHandle;
    plane.Exchange(cPcbStore);
    TOrvelObject::Commit();
}

// ---------------------------------------------------------------------------
// Enhanced polygons

void TOrvelPolyPoint::Parse() {
    // Point and sweep stand in a fixed order at the start of the group, so they are read directly.
    // The loop then takes no token itself and just runs to the end of the group.
    if (!BeginParse()) return;
    Point = ReadPoint();
    Sweep = ReadFloat();
    ParseLoop([](int32_t) { return false; });
}

void TOrvelEnhancedPolygon::Parse() {
    if (!BeginParse()) return;
    ParseLoop([&](int32_t token) {
        if (token != tkPolyPoint) return false;
        Points.emplace_back(ParseChild<TOrvelPolyPoint>(this));
        return true;
    });
}

// Finds the arc from p to q that turns by sweep degrees, counter-clockwise when positive. The
// centre lies on the perpendicular through the middle of the chord, half the chord divided by
// tan(sweep / 2) away. From (0,0) to (100,0) with 90 degrees that is 50 / 1, so the centre is
// (50,50), the radius about 71, and the arc runs from 225 to 315 degrees.
TOrvelChordArc TOrvelEnhancedPolygon::ArcFromChord(const TOrvelPoint& p, const TOrvelPoint& q, double sweep) {
    TOrvelChordArc arc;
    const double mx = (double(p.X) + q.X) / 2, my = (double(p.Y) + q.Y) / 2;
    double cx = mx, cy = my;
    // At multiples of 180 degrees the tangent is either huge or close to zero, so the middle of
    // the chord is used as the centre. For a half circle that is the exact answer.
    if (sweep - std::nearbyint(sweep / 180.0) * 180.0 != 0) {
        const double ux = double(p.Y) - q.Y, uy = double(q.X) - p.X;
        const double length = std::sqrt(ux * ux + uy * uy);
        // Two equal points have no perpendicular, and dividing by the length would fail; the
        // centre then stays on the point.
        if (length > 0) {
            const double d = (length / 2) / std::tan(sweep / 2 * M_PI / 180.0);
            cx += ux / length * d;
            cy += uy / length * d;
        }
    }
    // The centre is rounded first, and radius and angles are measured from the rounded centre, so
    // the stored values agree with each other.
    arc.Centre = {RoundToCoord(cx), RoundToCoord(cy)};
    arc.Radius = PointDistance(arc.Centre, p);
    const double toP = Direction(double(p.X) - arc.Centre.X, double(p.Y) - arc.Centre.Y);
    const double toQ = Direction(double(q.X) - arc.Centre.X, double(q.Y) - arc.Centre.Y);
    // Arcs run counter-clockwise from start to end, so a negative sweep swaps the ends. The chord
    // above with -90 degrees has its centre at (50,-50) and runs from 45, at q, to 135, at p.
    arc.StartAngle = sweep >= 0 ? toP : toQ;
    arc.EndAngle = sweep >= 0 ? toQ : toP;
    return arc;
}

// Segment i starts at point i, and that point's sweep shapes the edge to the next one, with the
// last edge leading back to the first point. Sweeps are stored in tenths of a degree, so 900 is
// passed on as 90.
TPolySegment TOrvelEnhancedPolygon::SegmentAt(size_t i) const {
    const TOrvelPolyPoint& a = *Points[i];
    const TOrvelPolyPoint& b = *Points[(i + 1) % Points.size()];
    TPolySegment segment;
    segment.vx = a.Point.X;
    segment.vy = a.Point.Y;
    if (a.Sweep != 0) {
        const TOrvelChordArc arc = ArcFromChord(a.Point, b.Point, a.Sweep / 10);
        segment.Kind = ePolySegmentArc;
        segment.cx = arc.Centre.X;
        segment.cy = arc.Centre.Y;
        segment.Radius = arc.Radius;
        segment.Angle1 = arc.StartAngle;
        segment.Angle2 = arc.EndAngle;
    }
    return segment;
}

ComPtr<IPCB_Region> TOrvelEnhancedPolygon::MakeRegion() const {
    if (Points.empty()) return nullptr;
    PcbHandle handle = nullptr;
    ComPtr<IPCB_Region> region = NewRegion(handle);
    ComPtr<IPCB_SegmentedRegion> segmented = region ? region.as<IPCB_SegmentedRegion>() : nullptr;
    if (!segmented) return region;
    // The count is set before the segments, which are then filled in by index.
    segmented->SetSegmentCount(static_cast<int32_t>(Points.size()));
    for (size_t i = 0; i < Points.size(); ++i) segmented->SetSegment(static_cast<int32_t>(i), SegmentAt(i));
    segmented->CloseContour(1);
    return region;
}

// Makes one loose track or arc per edge and appends the handles to list. Layer and width are left
// to the caller. An edge whose object cannot be created is left out, so the list may be shorter
// than the points.
void TOrvelEnhancedPolygon::MakeOutlinePrimitives(std::vector<PcbHandle>& list) const {
    for (size_t i = 0; i < Points.size(); ++i) {
        const TOrvelPolyPoint& a = *Points[i];
        const TOrvelPolyPoint& b = *Points[(i + 1) % Points.size()];
        // A sweep of 0 or of whole turns, such as 3600 tenths, gives a straight track; 900 gives
        // an arc.
        if (std::fmod(a.Sweep, 3600.0) != 0) {
            const TOrvelChordArc chord = ArcFromChord(a.Point, b.Point, a.Sweep / 10);
            TPcbArc arc(Pcb_CreateObject(eArcObject));
            if (!arc.Handle) continue;
            arc.Exchange(cPcbFetch);
            arc.X = chord.Centre.X, arc.Y = chord.Centre.Y;
            arc.Radius = chord.Radius;
            arc.StartAngle = chord.StartAngle;
            arc.EndAngle = chord.EndAngle;
            arc.Exchange(cPcbStore);
            list.push_back(arc.Handle);
        } else {
            TPcbTrack track(Pcb_CreateObject(eTrackObject));
            if (!track.Handle) continue;
            track.Exchange(cPcbFetch);
            track.X = a.Point.X, track.Y = a.Point.Y, track.X2 = b.Point.X, track.Y2 = b.Point.Y;
            track.Exchange(cPcbStore);
            list.push_back(track.Handle);
        }
    }
}

// Writes the outline through callbacks, so it needs no knowledge of the object that receives it.
// One segment more than the count is written: four points set a count of 4 and fill indexes 0 to
// 4, the last repeating the first point to close the outline.
void TOrvelEnhancedPolygon::WriteOutline(const std::function<void(int32_t)>& setCount,
                                         const std::function<void(int32_t, const TPolySegment&)>& setSegment) const {
    const int32_t n = static_cast<int32_t>(Points.size());
    setCount(n);
    for (int32_t i = 0; i < n; ++i) setSegment(i, SegmentAt(i));
    if (n == 0) return;
    TPolySegment closing;
    closing.vx = Points[0]->Point.X;
    closing.vy = Points[0]->Point.Y;
    setSegment(n, closing);
}

// ---------------------------------------------------------------------------
// Board outline and cut-outs

TOrvelBoardCutoutObj::TOrvelBoardCutoutObj(TOrvelObject* parent, uint8_t kind) : TOrvelDrawObject(parent) { Kind = kind; }

void TOrvelBoardCutoutObj::Parse() {
    if (!BeginParse()) return;
    ParseLoop([&](int32_t token) {
        switch (token) {
            case tkWidth: Width = ReadSize(); return true;
            case tkEnhancedPolygon: Polygon.reset(ParseChild<TOrvelEnhancedPolygon>(this)); return true;
            default: return false;
        }
    });
}

// The cut-out is a region in the container. Its kind and layer are fixed here and do not come from
// the file; a cut-out without a polygon creates nothing.
void TOrvelBoardCutoutObj::Commit() {
    if (!ContainerHandle || !Polygon) return;
    ComPtr<IPCB_Region> region = Polygon->MakeRegion();
    if (!region) return;
    region->SetKind(3);
    region->SetLayer(LegacyLayerToLayer(74));
    TPCBHandle handle = nullptr;
    region->GetHandle(handle);
    Pcb_AddObjectToContainer(ContainerHandle, handle);
}

// The outline is used twice: as keepout tracks and arcs in the container, and as the shape of the
// board itself.
void TOrvelBoardOutlineObj::Commit() {
    if (!ContainerHandle || !Polygon) return;
    std::vector<PcbHandle> handles;
    Polygon->MakeOutlinePrimitives(handles);
    std::vector<ComPtr<IPCB_Primitive>> primitives;
    std::vector<IUnknown*> raw;
    for (PcbHandle h : handles)
        if (ComPtr<IPCB_Primitive> p = HostInterfaceOf<IPCB_Primitive>(h)) {
            // The raw pointer has to be taken before the move empties p. The raw list owns
            // nothing, so primitives must live as long as it is in use.
            raw.push_back(p.get());
            primitives.push_back(std::move(p));
        }
    ComPtr<IPCB_LayerSet> all = NewLayerSet();
    IPCB_LayerSet* self = nullptr;
    all->IncludeAll(self);
    // IncludeAll hands back a reference of its own, which is released here because the set is
    // already held by all.
    if (self) self->Release();
    MovePrimitivesToLayer(raw, all.get(), HostLayer);
    for (size_t i = 0; i < primitives.size(); ++i) {
        primitives[i]->SetKeepout(true);
        // Tracks and arcs name their line width differently, so each primitive is asked which of
        // the two it is.
        if (ComPtr<IPCB_Track> track = primitives[i].as<IPCB_Track>()) track->SetWidth(Width);
        else if (ComPtr<IPCB_Arc> arc = primitives[i].as<IPCB_Arc>()) arc->SetLineWidth(Width);
        TPCBHandle handle = nullptr;
        primitives[i]->GetHandle(handle);
        Pcb_AddObjectToContainer(ContainerHandle, handle);
    }
    ComPtr<IPCB_Board> board = GetBoardInterface();
    IPCB_BoardOutline* rawOutline = nullptr;
    // Without a board or its outline object the keepout primitives added above remain, and only
    // the board shape is left unchanged.
    if (!board || FAILED(board->GetBoardOutline(rawOutline)) || !rawOutline) return;
    ComPtr<IPCB_BoardOutline> outline = ComPtr<IPCB_BoardOutline>::attach(rawOutline);
    Polygon->WriteOutline([&](int32_t n) { outline->SetPointCount(n); },
                          [&](int32_t i, const TPolySegment& s) { outline->SetSegment(i, s); });
}
