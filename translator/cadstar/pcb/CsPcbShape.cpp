/*
 * Reads board shapes and figures, from archive nodes or from an ASCII reader, and turns them into
 * host tracks, arcs, regions and outlines. A shape is a chain of segments in which each one stores
 * how its end is reached and starts where the one before it ends, so their order must be kept. A
 * figure owns shapes, picks the host layer and moves the primitives it made there. Coordinates
 * stay in archive units and are converted as they are handed to the host. New primitives are
 * returned as handles in the caller's list.
 */
#include "CsPcbShape.h"

#include "AsciiReader.h"
#include "CsPcbArchive.h"
#include "RT_PcbObjects.h"
#include "TranslateUtils.h"

namespace {

constexpr int32_t cDefaultTrackWidth = 100000;  // 10 mil, for routes without a width

template <class S>
std::unique_ptr<TCsShapeSegment> MakeArc(bool semicircle, bool anticlockwise) {
    auto arc = std::make_unique<S>();
    arc->IsSemicircle = semicircle;
    arc->Anticlockwise = anticlockwise;
    return arc;
}

// Draws from the given start to the last point of the segment. The handle joins the list only
// after the track is fully set, and a track that cannot be created is skipped.
void MakeTrack(double x1, double y1, const TCsShapeSegment& to, TCsHandleList& list, const TCsLineCode* code) {
    TPCBHandle handle = nullptr;
    ComPtr<IPCB_Track> track = CreatePcbObject<IPCB_Track>(eTrackObject, handle);
    if (!track) return;
    double x2 = 0, y2 = 0;
    to.LastPoint(x2, y2);
    OleCheck(track->SetX1(ArchiveUnitsToCoord(x1)));
    OleCheck(track->SetY1(ArchiveUnitsToCoord(y1)));
    OleCheck(track->SetX2(ArchiveUnitsToCoord(x2)));
    OleCheck(track->SetY2(ArchiveUnitsToCoord(y2)));
    OleCheck(track->SetWidth(code ? ArchiveUnitsToCoord(code->Width) : cDefaultTrackWidth));
    list.push_back(handle);
}

void MakeHostArc(double sx, double sy, const TCsArc& arc, TCsHandleList& list, const TCsLineCode* code) {
    AddArchiveArc(sx, sy, arc, code ? ArchiveUnitsToCoord(code->Width) : cDefaultTrackWidth,
                  "Arc with a wrong number of points skipped", list);
}

// Shared by the outline writers below, whose host types offer the same two calls. Fewer than three
// segments cannot enclose an area and give false before the target is changed.
template <class Target>
bool WriteOutline(const TCsPcbShape& shape, Target* target) {
    const int n = shape.SegmentCount();
    if (!target || n < 3) return false;
    OleCheck(target->SetPointCount(n - 1));
    for (int i = 0; i < n; ++i) {
        TPolySegment record;
        // The index wraps so that the last vertex also has a successor: with n = 5, i = 4 is
        // paired with vertex 0.
        shape.EdgeRecord(i, (i + 1) % n, record);
        OleCheck(target->SetSegment(i, record));
    }
    return true;
}

}  // namespace

// The keyword fixes the segment's type and, for arcs, its direction and whether it is a
// semicircle, before the node is parsed. A segment that fails to parse is dropped, so the next one
// then starts from the segment before it.
int TCsPcbShape::HandleChild(const AnsiString& keyword, TNode& child) {
    std::unique_ptr<TCsShapeSegment> segment;
    if (keyword == "PT") segment = std::make_unique<TCsPcbLineSegment>();
    else if (keyword == "CWSEMI") segment = MakeArc<TCsPcbArc>(true, false);
    else if (keyword == "ACWSEMI") segment = MakeArc<TCsPcbArc>(true, true);
    else if (keyword == "CWARC") segment = MakeArc<TCsPcbArc>(false, false);
    else if (keyword == "ACWARC") segment = MakeArc<TCsPcbArc>(false, true);
    else return 0;
    if (!segment->ParseNode(&child)) return 0;
    Segments.push_back(std::move(segment));
    return 1;
}

bool TCsPcbShape::ReadFrom(TAsciiReader& reader) {
    AnsiString line;
    while (reader.ReadLine(line)) {
        // A blank line, a '/' or a '.' belongs to the caller, so it is pushed back for the figure
        // to read again.
        if (line.empty() || line[0] == '/' || line[0] == '.') {
            reader.PushBack(line);
            break;
        }
        std::vector<AnsiString> words;
        SplitString(line, " ", words);
        // A vertex line has exactly two words; lines with another count are skipped without ending
        // the shape.
        if (words.size() != 2) continue;
        auto vertex = std::make_unique<TCsPcbLineSegment>();
        // The line was read only to look at it; the vertex reads it again from the reader.
        reader.PushBack(line);
        if (vertex->ReadFrom(reader)) Segments.push_back(std::move(vertex));
    }
    return true;
}

// Shapes of another kind, such as cutouts, produce nothing here.
void TCsPcbShape::Translate(TCsHostObjectList& list, const TCsLineCode* lineCode) {
    if (ShapeKind == cShapeOpen || ShapeKind == cShapeOutline) TranslateAsTracks(list, lineCode);
    else if (ShapeKind == cShapeSolid) TranslateAsRegion(list);
}

// The first segment only supplies the starting point, so five segments make four primitives. No
// closing edge is added: an outline is closed only if its last point repeats its first.
void TCsPcbShape::TranslateAsTracks(TCsHandleList& list, const TCsLineCode* lineCode) const {
    for (int i = 0; i + 1 < SegmentCount(); ++i) {
        double x = 0, y = 0;
        Segments[static_cast<size_t>(i)]->LastPoint(x, y);
        const TCsShapeSegment& next = *Segments[static_cast<size_t>(i) + 1];
        if (const auto* arc = dynamic_cast<const TCsArc*>(&next)) MakeHostArc(x, y, *arc, list, lineCode);
        else MakeTrack(x, y, next, list, lineCode);
    }
}

// Describes the edge from vertex i to vertex j. The position comes from segment i, but the arc
// data comes from segment j, because a segment holds the path that leads to its own end. False
// means that one of the two segments does not exist.
bool TCsPcbShape::EdgeRecord(int i, int j, TPolySegment& record) const {
    record = TPolySegment{};
    const TCsShapeSegment* from = Segment(i);
    const TCsShapeSegment* to = Segment(j);
    if (!from || !to) return false;
    double x = 0, y = 0;
    from->LastPoint(x, y);
    record.vx = ArchiveUnitsToCoord(x);
    record.vy = ArchiveUnitsToCoord(y);
    if (const auto* arc = dynamic_cast<const TCsArc*>(to)) {
        double cx = 0, cy = 0, r = 0, a1 = 0, a2 = 0;
        // When the arc's geometry cannot be worked out, the record keeps its default kind and only
        // the start vertex is written.
        if (arc->ArcGeometry(x, y, cx, cy, r, a1, a2)) {
            record.Kind = ePolySegmentArc;
            record.cx = ArchiveUnitsToCoord(cx);
            record.cy = ArchiveUnitsToCoord(cy);
            record.Radius = ArchiveUnitsToCoord(r);
            record.Angle1 = a1;
            record.Angle2 = a2;
        }
    }
    return true;
}

void TCsPcbShape::TranslateAsRegion(TCsHandleList& list) const {
    if (SegmentCount() < 2) return;
    TPCBHandle handle = nullptr;
    ComPtr<IPCB_SegmentedRegion> region = CreatePcbObject<IPCB_SegmentedRegion>(eRegionObject, handle);
    if (!region) return;
    // One record per edge: five segments give four records, 0 to 3. The last segment only ends the
    // final edge and gets no record, and the contour is then closed by the host.
    OleCheck(region->SetSegmentCount(SegmentCount() - 1));
    for (int i = 0; i + 1 < SegmentCount(); ++i) {
        TPolySegment record;
        EdgeRecord(i, i + 1, record);
        OleCheck(region->SetSegment(i, record));
    }
    OleCheck(region->CloseContour(1));
    list.push_back(handle);
}

int TCsPcbFigure::HandleChild(const AnsiString& keyword, TNode& child) {
    uint8_t kind = 0;
    if (keyword == "OPENSHAPE") kind = cShapeOpen;
    else if (keyword == "OUTLINE") kind = cShapeOutline;
    else if (keyword == "SOLID") kind = cShapeSolid;
    else if (keyword == "CUTOUT") kind = cShapeCutout;
    else return 0;
    auto shape = std::make_unique<TCsPcbShape>();
    shape->ShapeKind = kind;
    // The kind is set before parsing, and only a shape that parsed is added to the figure.
    if (!shape->ParseNode(&child)) return 0;
    Shapes.push_back(std::move(shape));
    return 1;
}

// Reads line code lines and shapes until a line that is neither, which goes back to the reader for
// the caller. A shape stops at the next '/' or '.', so one figure can hold several shapes in a
// row.
bool TCsPcbFigure::ReadFrom(TAsciiReader& reader) {
    AnsiString line;
    while (reader.ReadLine(line)) {
        if (line.rfind(".COD", 0) == 0) {
            // Drops the four characters of the keyword: ".COD 12" gives "12".
            LineCodeId = Trim(line.substr(4));
        } else if (!line.empty() && line[0] == '/') {
            // The slash opens a shape and its first vertex is on the same line, so the rest is
            // pushed back: "/10 20" is read again as "10 20".
            reader.PushBack(line.substr(1));
            auto shape = std::make_unique<TCsPcbShape>();
            shape->ShapeKind = cShapeOutline;
            shape->ReadFrom(reader);
            Shapes.push_back(std::move(shape));
        } else {
            reader.PushBack(line);
            break;
        }
    }
    return true;
}

void TCsPcbFigure::Translate(TCsHostObjectList& list, const TCsAssignments& assignments) {
    const auto* pcb = dynamic_cast<const TCsPcbAssignments*>(&assignments);
    TV7_Layer layer = pcb ? pcb->LayerDefs.HostLayerOf(LayerId) : NoLayer;
    // An unknown layer falls back to DefaultLayer; if that is not set either, the figure is left
    // out without a message.
    if (IsNoLayer(layer)) layer = DefaultLayer;
    if (IsNoLayer(layer)) return;
    TranslateOnLayer(list, assignments, layer);
}

void TCsPcbFigure::TranslateOnLayer(TCsHandleList& list, const TCsAssignments& assignments, TV7_Layer layer) {
    // The primitives are collected in a list of their own so that the layer is set on these alone
    // and not on those already in the caller's list.
    TCsHandleList made;
    TCsFigure::Translate(made, assignments);
    SetObjectsLayer(made, layer);
    list.insert(list.end(), made.begin(), made.end());
}

// The line code comes first and the layer second. A record with a single word fails, since that
// word is taken as the line code and the layer stays empty.
bool TCsCompCopper::ParseTokens(TStringTokenizer& t) {
    t.SetDelimiters(cArchiveBlanks);
    LineCodeId = t.NextToken();
    LayerId = t.NextToken();
    return !LayerId.empty();
}

// Only the associated pin is special to this record; the shapes are read as for other figures.
int TCsCompCopper::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "ASSOCPIN") return ReadNodeInteger(child, AssociatedPin);
    return TCsPcbFigure::HandleChild(keyword, child);
}

// Looks the id up among the copper codes. Null is a valid answer, for other assignments, missing
// code definitions or an unknown id; tracks and arcs drawn with a null code get the default width.
const TCsLineCode* TCsCompCopper::GetLineCode(const TCsAssignments& assignments) const {
    const auto* pcb = dynamic_cast<const TCsPcbAssignments*>(&assignments);
    const TCsPcbCodeDefs* codes = pcb ? pcb->PcbCodeDefs() : nullptr;
    return codes ? codes->FindCopperCode(LineCodeId) : nullptr;
}

bool WritePolygonOutline(const TCsPcbShape& shape, IPCB_Polygon* polygon) { return WriteOutline(shape, polygon); }
bool WritePolygonOutline(const TCsPcbShape& shape, IPCB_BoardOutline* outline) { return WriteOutline(shape, outline); }
bool WriteSplitPlaneOutline(const TCsPcbShape& shape, IPCB_SplitPlane* plane) { return WriteOutline(shape, plane); }
bool WriteRoomOutline(const TCsPcbShape& shape, IPCB_RoomRule* room) { return WriteOutline(shape, room); }

ComPtr<IPCB_Arc> AddArchiveArc(double sx, double sy, const TCsArc& arc, int32_t width, const char* skipped,
                               TCsHandleList& list) {
    double cx = 0, cy = 0, r = 0, a1 = 0, a2 = 0;
    // The geometry is worked out before the host object is created, so a bad arc leaves only the
    // caller's message and no object.
    if (!arc.ArcGeometry(sx, sy, cx, cy, r, a1, a2)) {
        AddError(skipped);
        return nullptr;
    }
    TPCBHandle handle = nullptr;
    ComPtr<IPCB_Arc> host = CreatePcbObject<IPCB_Arc>(eArcObject, handle);
    if (!host) return nullptr;
    OleCheck(host->SetXCenter(ArchiveUnitsToCoord(cx)));
    OleCheck(host->SetYCenter(ArchiveUnitsToCoord(cy)));
    OleCheck(host->SetRadius(ArchiveUnitsToCoord(r)));
    OleCheck(host->SetStartAngle(a1));
    OleCheck(host->SetEndAngle(a2));
    // The width is already in host units, unlike the arc's coordinates, and must not be converted
    // again.
    OleCheck(host->SetLineWidth(width));
    list.push_back(handle);
    // The arc is in the list as well; the pointer lets the caller set more on it.
    return host;
}
