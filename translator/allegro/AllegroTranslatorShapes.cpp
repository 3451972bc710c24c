// The single-layer objects of the translation: etch, texts, figures, board
// outline, copper shapes with their voids, anti-etch, keep-outs and
// keep-ins; and the geometry they need (figures traced as thin tracks,
// outlines flattened into regions).
#include <cmath>

#include "AllegroTranslator.h"
#include "Preference_Allegro.h"
#include "RT_Geometry.h"
#include "RT_PcbObjects.h"

namespace {

// What a subclass mapped to no host layer leaves out (the layer map says so).
const char* const cOnNoLayer = "object(s) on subclasses mapped to no host layer";

}  // namespace

namespace {

constexpr int32_t cFigureWidth = 10000;  // 1 mil
// The kind number CreateConfinementRule passes to the host's rule factory.
constexpr int32_t cConfinementRule = 22;
// Degrees between the points of a flattened arc. A quarter circle gives 90 / 5 = 18 steps; a
// smaller value follows the curve more closely at the price of more vertices.
constexpr double cArcStep = 5.0;

// Confinement rules are numbered over the plug-in's whole life, keep-ins
// and keep-outs alike.
int32_t gConfinementNumber = 0;

// A made object that is not kept (a region whose outline went elsewhere).
void Discard(IPCB_Primitive* object) {
    // Meant for objects made by the factory and never added to the board, such as a region built
    // only to have its outline read. The object must not be used through any other pointer
    // afterwards.
    ComPtr<IPCB_ServerInterface> server = AllegroPcbServer();
    if (server && object) server->DestroyPCBObject(object);
}

// Only the text is converted to upper case, so the word must be passed in upper case or it is
// never found.
bool ContainsText(const AnsiString& text, const char* word) {
    return UpperCase(text).find(word) != AnsiString::npos;
}

// Rounds to the nearest whole coordinate; under the default rounding mode a half goes to the even
// neighbour, so 2.5 becomes 2 and 3.5 becomes 4.
int32_t Nearest(double value) { return static_cast<int32_t>(std::nearbyint(value)); }

// Figures are drawn as outlines, so their lines have a fixed thin width instead of a width from
// the record, and no net is set on them.
ComPtr<IPCB_Primitive> FigureTrack(double x1, double y1, double x2, double y2, TV7_Layer layer) {
    ComPtr<IPCB_Track> track = NewAllegroObject<IPCB_Track>(eTrackObject);
    if (!track) return nullptr;
    OleCheck(track->SetX1(Nearest(x1)));
    OleCheck(track->SetY1(Nearest(y1)));
    OleCheck(track->SetX2(Nearest(x2)));
    OleCheck(track->SetY2(Nearest(y2)));
    OleCheck(track->SetWidth(cFigureWidth));
    OleCheck(track->SetLayer(layer));
    return ComPtr<IPCB_Primitive>(track.get());
}

// The angles are degrees and the arc runs counter-clockwise from start to end, so 270 to 90 is the
// right half of a circle.
ComPtr<IPCB_Primitive> FigureArc(double cx, double cy, double radius, double start, double end, TV7_Layer layer) {
    ComPtr<IPCB_Arc> arc = NewAllegroObject<IPCB_Arc>(eArcObject);
    if (!arc) return nullptr;
    OleCheck(arc->SetXCenter(Nearest(cx)));
    OleCheck(arc->SetYCenter(Nearest(cy)));
    OleCheck(arc->SetRadius(Nearest(radius)));
    OleCheck(arc->SetStartAngle(start));
    OleCheck(arc->SetEndAngle(end));
    OleCheck(arc->SetLineWidth(cFigureWidth));
    OleCheck(arc->SetLayer(layer));
    return ComPtr<IPCB_Primitive>(arc.get());
}

// Null results are dropped here, so code that walks the list later need not test each entry.
void Keep(TAllegroPrimitives& list, ComPtr<IPCB_Primitive> primitive) {
    if (primitive) list.push_back(std::move(primitive));
}

// The closed path through the corners, one track a side.
void Polyline(TAllegroPrimitives& list, const std::vector<std::pair<double, double>>& corners, TV7_Layer layer) {
    for (size_t i = 0; i < corners.size(); ++i) {
        const auto& a = corners[i];
        // The remainder wraps the last corner back to the first: with 4 corners the side for i = 3
        // runs from corner 3 to corner 0.
        const auto& b = corners[(i + 1) % corners.size()];
        Keep(list, FigureTrack(a.first, a.second, b.first, b.second, layer));
    }
}

// A plain corner of an outline: only the position is set, and the arc fields keep their defaults.
TPolySegment Vertex(int32_t x, int32_t y) {
    TPolySegment s;
    s.vx = x;
    s.vy = y;
    return s;
}

double Angle(int32_t cx, int32_t cy, int32_t x, int32_t y) { return VectorAngleOfPoints(cx, cy, x, y); }

}  // namespace

// The result holds plain pointers into the container's list and owns nothing, so it may be used
// only while that list lives and is not changed.
TAllegroRecords RecordsOf(const std::vector<std::unique_ptr<TAllegroObj>>& list) {
    TAllegroRecords records;
    records.reserve(list.size());
    for (const auto& object : list) records.push_back(object.get());
    return records;
}

// Each quadrant includes its lower bound and excludes its upper one, so 90 belongs to 2 and not to
// 1. Exactly 360 counts as 0 degrees; a negative angle or one above 360 gives 0, which means no
// quadrant.
int QuadrantOfAngle(double a) {
    if (a >= 0 && a < 90) return 1;
    if (a >= 90 && a < 180) return 2;
    if (a >= 180 && a < 270) return 3;
    if (a >= 270 && a < 360) return 4;
    return a == 360 ? 1 : 0;
}

// Finds the point at angle a, in degrees, on a circle around (cx, cy). Past the first quadrant the
// angle is first reduced by 90, 180 or 270, so points on the axes come out exact: r 100 and a 180
// give b = 0 and the point (cx - 100, cy), with no rest from a sine of pi.
int PolarPointByQuadrant(double r, double a, double cx, double cy, double& x, double& y) {
    constexpr double toRadians = M_PI / 180.0;
    switch (QuadrantOfAngle(a)) {
        case 1:
            x = cx + r * std::cos(a * toRadians), y = cy + r * std::sin(a * toRadians);
            return 0;
        case 2: {
            const double b = (a - 90) * toRadians;
            x = cx - r * std::sin(b), y = cy + r * std::cos(b);
            return 0;
        }
        case 3: {
            const double b = (a - 180) * toRadians;
            x = cx - r * std::cos(b), y = cy - r * std::sin(b);
            return 0;
        }
        case 4: {
            const double b = (a - 270) * toRadians;
            x = cx + r * std::sin(b), y = cy - r * std::cos(b);
            return 0;
        }
        default:
            // An angle outside 0 to 360 puts the point on the centre. The callers in this file do
            // not read the return code, so they must bring the angle into range first.
            x = cx, y = cy;
            return -4;
    }
}

void TAllegroTranslator::AddPrimitivesToBoard(const TAllegroPrimitives& primitives) {
    for (const ComPtr<IPCB_Primitive>& primitive : primitives) AddToBoard(primitive.get());
}

// The flag is set before the object reaches the board. Null is accepted because CreateKeepout
// returns it for outlines it cannot use.
void TAllegroTranslator::AddKeepoutToBoard(IPCB_Primitive* primitive) {
    if (!primitive) return;
    OleCheck(primitive->SetKeepout(true));
    AddToBoard(primitive);
}

// ---------------------------------------------------------------------------
// The step

void TAllegroTranslator::TranslateSingleLayerObjects() {
    TAllegroGeometryView& geometry = Design.GeometryView;
    TAllegroSymbolsView& symbols = Design.SymbolsView;
    SetStatusTexts("Translating Single Layer objects...", nullptr);
    if (StatusHandler) OleCheck(StatusHandler->StartProgress(geometry.GetFigureCount() + symbols.FreeFigures.Count()));
    // Duplicates must go before the two passes below, since both pick their figures from this list
    // and would otherwise draw a shape twice.
    geometry.RemoveDuplicateShapes();
    if (StatusHandler) OleCheck(StatusHandler->SetText2(u"Translating objects..."));
    // The board geometry first, so that the board's shape is known before
    // the copper is placed.
    for (int32_t i = 0; i < geometry.GetFigureCount(); ++i) {
        if (StatusHandler) OleCheck(StatusHandler->StepProgress(1));
        if (geometry.GetFigures(i).IsBoardGeometry()) TranslateContainer(geometry.GetFigures(i));
    }
    // Has to stand between the two passes: the figures of the board geometry are on the board by
    // now, and the rest follows once the shape is defined.
    DefineBoardShape();
    // The test is the opposite of the one in the first pass, so each figure is translated in
    // exactly one of them.
    for (int32_t i = 0; i < geometry.GetFigureCount(); ++i) {
        if (StatusHandler) OleCheck(StatusHandler->StepProgress(1));
        if (!geometry.GetFigures(i).IsBoardGeometry()) TranslateContainer(geometry.GetFigures(i));
    }
    for (int32_t i = 0; i < symbols.FreeFigures.Count(); ++i) {
        if (StatusHandler) OleCheck(StatusHandler->StepProgress(1));
        TranslateContainer(symbols.FreeFigures.Get(i));
    }
    for (int32_t i = 0; i < symbols.FreePins.Count(); ++i) {
        if (StatusHandler) OleCheck(StatusHandler->StepProgress(1));
        CreateFreePad(symbols.FreePins.Get(i));
    }
    if (StatusHandler) OleCheck(StatusHandler->FinishProgress());
}

// Sends each record list of a container to the code that fits it. The lists are handled
// independently, so one container can add objects from several of them. Within a list the class
// and subclass of the first record decide for all, which relies on the records of a list belonging
// together.
void TAllegroTranslator::TranslateContainer(const TAllegroContainer& container) {
    if (const auto& etch = container.List(cAllegroConnect); !etch.empty())
        AddPrimitivesToBoard(CreateSegments(RecordsOf(etch)));

    if (const auto& etch = container.List(cAllegroNotConnect); !etch.empty()) {
        // Anti-etch on subclass ALL is meant for the planes and becomes split lines; on a signal
        // layer it becomes keep-outs. Whatever is left, including anti-etch on other layers, is
        // drawn as ordinary segments.
        const TAllegroRecords records = RecordsOf(etch);
        const TAllegroObj& first = *records.front();
        if (SameText(first.AllegroClass, "ANTI ETCH") && SameText(first.Subclass, "ALL"))
            AddPrimitivesToBoard(CreateSplitLines(records));
        else if (SameText(first.AllegroClass, "ANTI ETCH") && IsSignalLayer(HostLayerOfAllegroLayer(first.Subclass)))
            AddPrimitivesToBoard(CreateAntiEtchKeepouts(records));
        else
            AddPrimitivesToBoard(CreateSegments(records));
    }

    // HasShapes has to mean at least one shape record, because the first one is read without a
    // further test. Voids are looked at only inside this branch, next to the shape they belong to.
    if (container.HasShapes()) {
        const TAllegroRecords shapes = RecordsOf(container.List(cAllegroShape));
        const TAllegroObj& first = *shapes.front();
        const AnsiString& shapeClass = first.AllegroClass;
        const auto& voids = container.List(cAllegroVoid);
        if (SameText(shapeClass, "PACKAGE KEEPOUT")) {
            // The flag false makes it a keep-out; the keep-in further down uses the same method
            // with true.
            ComPtr<IPCB_Primitive> rule = CreateConfinementRule(shapes, false);
            AddToBoard(rule.get());
        } else if (SameText(shapeClass, "ROUTE KEEPOUT") || SameText(shapeClass, "VIA KEEPOUT")) {
            // Route and via keep-outs are treated alike: the outline becomes a host object, and
            // the keep-out flag is put on it when it is added.
            ComPtr<IPCB_Primitive> keepout = CreateKeepout(shapes);
            AddKeepoutToBoard(keepout.get());
        } else if (SameText(shapeClass, "ANTI ETCH")) {
            AddPrimitivesToBoard(SameText(first.Subclass, "ALL") ? CreateSplitLines(shapes) : CreateSegments(shapes));
        } else if (SameText(shapeClass, "BOUNDARY")) {
            // The boundary of a plane is no copper; only its voids are kept.
            LeaveOut("shape boundary outline(s) (a boundary is no copper; its voids are cut-outs)");
            if (!voids.empty()) AddPrimitivesToBoard(CreateCutouts(RecordsOf(voids)));
        } else {
            // Any other class is taken as filled copper. The shape is added before its voids,
            // which follow as separate cut-out regions.
            AddPrimitivesToBoard(CreateShapePolygons(shapes));
            if (!voids.empty()) AddPrimitivesToBoard(CreateCutouts(RecordsOf(voids)));
        }
    }

    if (const auto& polygons = container.List(cAllegroPolygon); !polygons.empty()) {
        const TAllegroRecords records = RecordsOf(polygons);
        const TAllegroObj& first = *records.front();
        if (SameText(first.AllegroClass, "PACKAGE KEEPIN")) {
            ComPtr<IPCB_Primitive> rule = CreateConfinementRule(records, true);
            AddToBoard(rule.get());
        } else if (SameText(first.AllegroClass, "ROUTE KEEPIN")) {
            // The host has no routing keep-in.
            LeaveOut("route keep-in outline(s) (the host has no routing keep-in)");
        } else if (SameText(first.AllegroClass, "BOARD GEOMETRY") && SameText(first.Subclass, "OUTLINE")) {
            // The board outline stays a chain of single tracks and arcs instead of being closed
            // into a region like the polygons below.
            AddPrimitivesToBoard(CreateSegments(records));
        } else {
            ComPtr<IPCB_Region> region = CreateRegionFromOutline(records);
            AddToBoard(region.get());
        }
    }

    if (const auto& others = container.List(cAllegroOther); !others.empty())
        AddPrimitivesToBoard(CreateOtherObjects(RecordsOf(others)));
}

// ---------------------------------------------------------------------------
// Records to primitives

TAllegroPrimitives TAllegroTranslator::CreateSegments(const TAllegroRecords& records) {
    // Turns each record into the matching host object. A line, arc or text gives at most one, none
    // if its layer has no host layer, while a rectangle gives four tracks.
    TAllegroPrimitives made;
    for (const TAllegroObj* record : records) {
        switch (record->GetKind()) {
            case cKindArc:
                Keep(made, CreateArc(static_cast<const TAllegroArc&>(*record)));
                break;
            case cKindLine:
                Keep(made, CreateTrack(static_cast<const TAllegroLine&>(*record)));
                break;
            case cKindShape: {
                // Only the two rectangle names are drawn from a segment list; a shape of another
                // name adds nothing here. CreateOtherObjects is the one that passes every shape to
                // CreateFigure.
                const auto& shape = static_cast<const TAllegroObjShape&>(*record);
                if (SameText(shape.ShapeName, "FIG_RECTANGLE") || SameText(shape.ShapeName, "RECTANGLE"))
                    for (ComPtr<IPCB_Primitive>& p : CreateFigure(shape)) made.push_back(std::move(p));
                break;
            }
            case cKindText:
                Keep(made, CreateText(static_cast<const TAllegroText&>(*record)));
                break;
            case cKindPinViaLayer:
                // Pad, attribute, pin and via records do not belong in a segment list; each has
                // its own message so that the kind of the stray record can be told from it.
                AllegroAssertion("A pad layer record in a segment list", 1906);
                break;
            case cKindAttribute:
                AllegroAssertion("An attribute record in a segment list", 1890);
                break;
            case cKindPin:
                AllegroAssertion("A pin record in a segment list", 1894);
                break;
            case cKindVia:
                AllegroAssertion("A via record in a segment list", 1898);
                break;
            default:
                AllegroAssertion("An unknown record in a segment list", 1909);
        }
    }
    return made;
}

TAllegroPrimitives TAllegroTranslator::CreateOtherObjects(const TAllegroRecords& records) {
    TAllegroPrimitives made;
    for (const TAllegroObj* record : records) {
        if (record->GetKind() == cKindText) {
            Keep(made, CreateText(static_cast<const TAllegroText&>(*record)));
        } else if (record->GetKind() == cKindShape) {
            // Unlike in CreateSegments the shape name is not filtered, so the full set of figures
            // is drawn.
            for (ComPtr<IPCB_Primitive>& p : CreateFigure(static_cast<const TAllegroObjShape&>(*record)))
                made.push_back(std::move(p));
        } else if (record->GetKind() == cKindLine || record->GetKind() == cKindArc) {
            // Lines of no object type land here too; they are drawn as they are.
            for (ComPtr<IPCB_Primitive>& p : CreateSegments({record})) made.push_back(std::move(p));
        } else {
            AllegroAssertion("An unexpected record among the other objects", 1950);
        }
    }
    return made;
}

// Repeats each line or arc on every layer that is an embedded plane with Artwork equal to 1. Three
// lines on a board with two such layers give six objects; with no such layer the list stays empty.
TAllegroPrimitives TAllegroTranslator::CreateSplitLines(const TAllegroRecords& records) {
    TAllegroPrimitives made;
    for (const TAllegroObj* record : records)
        for (int32_t i = 0; i < Design.GetLayerCount(); ++i) {
            const TAllegroLayer& layer = Design.GetLayer(i);
            if (!layer.EmbeddedPlane || layer.Artwork != 1) continue;
            // A new object is made inside the layer loop because a track or arc sits on one layer
            // only and cannot be shared between planes.
            ComPtr<IPCB_Primitive> line;
            if (record->GetKind() == cKindArc) line = CreateArc(static_cast<const TAllegroArc&>(*record));
            else if (record->GetKind() == cKindLine) line = CreateTrack(static_cast<const TAllegroLine&>(*record));
            // Null for records that are neither line nor arc, and for those the create methods
            // refused.
            if (!line) continue;
            // Replaces the layer CreateTrack or CreateArc took from the record's own subclass with
            // that of the plane.
            OleCheck(line->SetLayer(HostLayerOfAllegroLayer(layer.Name)));
            made.push_back(std::move(line));
        }
    return made;
}

TAllegroPrimitives TAllegroTranslator::CreateAntiEtchKeepouts(const TAllegroRecords& records) {
    // The objects are the same as for plain etch; only the keep-out flag differs, and it is set
    // before the caller adds them to the board.
    TAllegroPrimitives made = CreateSegments(records);
    for (const ComPtr<IPCB_Primitive>& primitive : made) OleCheck(primitive->SetKeepout(true));
    return made;
}

ComPtr<IPCB_Primitive> TAllegroTranslator::CreateTrack(const TAllegroLine& line) {
    const TV7_Layer layer = HostLayerOfAllegroLayer(line.Subclass);
    // Leaving out is counted through LeaveOut and answered with null, which Keep then drops. The
    // other create methods here treat an unmapped subclass the same way.
    if (IsNoLayer(layer)) return LeaveOut(cOnNoLayer), nullptr;
    ComPtr<IPCB_Track> track = NewAllegroObject<IPCB_Track>(eTrackObject);
    if (!track) return nullptr;
    OleCheck(track->SetX1(line.StartX));
    OleCheck(track->SetY1(line.StartY));
    OleCheck(track->SetX2(line.EndX));
    OleCheck(track->SetY2(line.EndY));
    OleCheck(track->SetLayer(layer));
    OleCheck(track->SetWidth(line.Width));
    // A line without a net name is cleared of any net explicitly instead of going through the
    // lookup by name.
    if (line.NetName.empty()) OleCheck(track->SetNet(nullptr));
    else AttachToNet(track.get(), line.NetName);
    return ComPtr<IPCB_Primitive>(track.get());
}

ComPtr<IPCB_Primitive> TAllegroTranslator::CreateArc(const TAllegroArc& arc) {
    const TV7_Layer layer = HostLayerOfAllegroLayer(arc.Subclass);
    if (IsNoLayer(layer)) return LeaveOut(cOnNoLayer), nullptr;
    ComPtr<IPCB_Arc> made = NewAllegroObject<IPCB_Arc>(eArcObject);
    if (!made) return nullptr;
    OleCheck(made->SetXCenter(arc.CenterX));
    OleCheck(made->SetYCenter(arc.CenterY));
    OleCheck(made->SetLayer(layer));
    OleCheck(made->SetRadius(arc.Radius));
    // The host wants angles where the record has end points, so both are measured from the centre.
    // Around (0, 0), a start of (100, 0) and an end of (0, 100) give 0 and 90. With Direction 0
    // they are swapped to 90 and 0, which counter-clockwise covers the other 270 degrees, the same
    // path as going clockwise from 0 to 90.
    double start = Angle(arc.CenterX, arc.CenterY, arc.StartX, arc.StartY);
    double end = Angle(arc.CenterX, arc.CenterY, arc.EndX, arc.EndY);
    // The host's arcs run counter-clockwise.
    if (arc.Direction == 0) std::swap(start, end);
    OleCheck(made->SetStartAngle(start));
    OleCheck(made->SetEndAngle(end));
    OleCheck(made->SetLineWidth(arc.Width));
    AttachToNet(made.get(), arc.NetName);
    return ComPtr<IPCB_Primitive>(made.get());
}

ComPtr<IPCB_Primitive> TAllegroTranslator::CreateText(const TAllegroText& text) {
    const TV7_Layer layer = HostLayerOfAllegroLayer(text.Subclass);
    if (IsNoLayer(layer)) return LeaveOut(cOnNoLayer), nullptr;
    ComPtr<IPCB_Text> made = NewAllegroObject<IPCB_Text>(eTextObject);
    if (!made) return nullptr;
    OleCheck(made->SetText(AnsiToWide(text.Text)));
    OleCheck(made->SetLayer(layer));
    OleCheck(made->SetDisplayOption(0));
    OleCheck(made->SetKindValue(2));
    // Only x goes through TextAnchorX; y is taken from the record unchanged.
    OleCheck(made->SetXLocation(TextAnchorX(text)));
    OleCheck(made->SetYLocation(text.Y));
    // Text block sizes are fractional, while the host takes whole coordinates. llround takes
    // halves away from zero, unlike Nearest.
    OleCheck(made->SetSize(static_cast<TCoord>(std::llround(text.TextBlock.Height))));
    OleCheck(made->SetWidth(static_cast<TCoord>(std::llround(text.TextBlock.LineWidth))));
    OleCheck(made->SetMirrorFlag(text.Mirror));
    OleCheck(made->SetRotation(text.Rotation));
    return ComPtr<IPCB_Primitive>(made.get());
}

ComPtr<IPCB_Primitive> TAllegroTranslator::CreateKeepout(const TAllegroRecords& records) {
    if (records.empty()) return nullptr;
    // One record encloses no area, so a single line or arc is kept as a track or arc. Two or more
    // are taken as an outline and filled.
    if (records.size() < 2) {
        const TAllegroObj& only = *records.front();
        if (only.GetKind() == cKindLine) return CreateTrack(static_cast<const TAllegroLine&>(only));
        if (only.GetKind() == cKindArc) return CreateArc(static_cast<const TAllegroArc&>(only));
        return nullptr;
    }
    ComPtr<IPCB_Region> region = CreateRegionFromOutline(records);
    if (!region) return nullptr;
    // CreateRegionFromOutline gives regions off the signal layers kind 1, the kind CreateCutouts
    // uses, so it is set back to 0 for a keep-out on any layer.
    OleCheck(region->SetKind(0));
    return ComPtr<IPCB_Primitive>(region.get());
}

// Builds a component keep-in or keep-out as a rule. The region is only a means to get the records
// turned into a closed outline; its segments are copied into the rule and the region is thrown
// away on every path that made one.
ComPtr<IPCB_Primitive> TAllegroTranslator::CreateConfinementRule(const TAllegroRecords& records, bool keepIn) {
    ComPtr<IPCB_Region> region = CreateRegionFromOutline(records);
    if (!region) return nullptr;
    ComPtr<IPCB_ServerInterface> server = AllegroPcbServer();
    IPCB_Rule* raw = nullptr;
    ComPtr<IPCB_ConfinementConstraint> rule;
    if (server && SUCCEEDED(server->PCBRuleFactory(cConfinementRule, raw)) && raw)
        rule = ComPtr<IPCB_Rule>::attach(raw).as<IPCB_ConfinementConstraint>();
    // This is a second interface of the same region object, not a copy, so it must not be used
    // once the region is discarded.
    ComPtr<IPCB_SegmentedRegion> outline = ComPtr<IPCB_Region>(region).as<IPCB_SegmentedRegion>();
    if (!rule || !outline) {
        Discard(region.get());
        return nullptr;
    }
    int32_t count = 0;
    OleCheck(outline->GetSegmentCount(count));
    OleCheck(rule->SetPointCount(count));
    // The loop runs to count inclusive because the closing vertex is copied too: an outline of 4
    // segments is read at indices 0 to 4. The second condition keeps an empty outline from being
    // read at all.
    for (int32_t i = 0; i <= count && count > 0; ++i) {
        TPolySegment segment;
        OleCheck(outline->GetSegment(i, segment));
        OleCheck(rule->SetSegment(i, segment));
    }
    Discard(region.get());
    OleCheck(rule->SetConfinementKind(keepIn ? 0 : 1));
    // One counter serves both names, so a keep-in followed by a keep-out gives CompsKeepin0 and
    // CompsKeepOut1.
    OleCheck(rule->SetName(AnsiToWide(Format(keepIn ? "CompsKeepin%d" : "CompsKeepOut%d", gConfinementNumber++))));
    OleCheck(rule->SetLayer(HostLayerOfAllegroLayer(records.front()->Subclass)));
    OleCheck(rule->SetScope1Expression(u"All"));
    return ComPtr<IPCB_Primitive>(rule.get());
}

// Turns a copper outline into a split plane on an internal plane layer and into a poured polygon
// on any other. The outline is first collected in a vector, which both targets then take it from;
// layer and net come from the first record.
TAllegroPrimitives TAllegroTranslator::CreateShapePolygons(const TAllegroRecords& shapes) {
    TAllegroPrimitives made;
    const TV7_Layer layer = HostLayerOfAllegroLayer(shapes.front()->Subclass);
    if (IsNoLayer(layer)) return LeaveOut(cOnNoLayer), made;
    std::vector<TPolySegment> outline;
    // Two or more records are traced by CreateRegionFromOutline, which also flattens their arcs. A
    // single record is usable only as an arc, and any other single record gives nothing.
    if (shapes.size() >= 2) {
        ComPtr<IPCB_Region> region = CreateRegionFromOutline(shapes);
        ComPtr<IPCB_SegmentedRegion> segments = region ? ComPtr<IPCB_Region>(region).as<IPCB_SegmentedRegion>() : nullptr;
        if (!segments) return made;
        int32_t count = 0;
        OleCheck(segments->GetSegmentCount(count));
        // Stops before count, so the closing vertex is not copied, unlike in
        // CreateConfinementRule.
        for (int32_t i = 0; i < count; ++i) {
            TPolySegment s;
            OleCheck(segments->GetSegment(i, s));
            outline.push_back(s);
        }
        // The segments have been copied into the vector by now, so the helper region can go.
        Discard(region.get());
    } else if (shapes.front()->GetKind() == cKindArc) {
        // A round shape: the whole circle as four quarters.
        const auto& arc = static_cast<const TAllegroArc&>(*shapes.front());
        // Each quarter starts at its own vertex and ends where the next begins. For radius 100
        // around (0, 0), q = 1 gives the vertex (0, 100) and the angles 90 to 180; q = 3 ends at
        // 360, back at the first vertex.
        for (int q = 0; q < 4; ++q) {
            TPolySegment s;
            s.Kind = ePolySegmentArc;
            double x = 0, y = 0;
            PolarPointByQuadrant(arc.Radius, q * 90.0, arc.CenterX, arc.CenterY, x, y);
            s.vx = Nearest(x);
            s.vy = Nearest(y);
            s.cx = arc.CenterX;
            s.cy = arc.CenterY;
            s.Radius = arc.Radius;
            s.Angle1 = q * 90.0;
            s.Angle2 = (q + 1) * 90.0;
            outline.push_back(s);
        }
    } else {
        return made;
    }
    if (outline.empty()) return made;
    const AnsiString& netName = shapes.front()->NetName;
    // Generic because it is called with two interface types that take their outline through the
    // same calls. The point count is set before the segments are filled in.
    auto setOutline = [&](auto* target) {
        OleCheck(target->SetPointCount(static_cast<int32_t>(outline.size())));
        for (size_t i = 0; i < outline.size(); ++i) OleCheck(target->SetSegment(static_cast<int32_t>(i), outline[i]));
    };
    // A split plane needs only outline, layer and net; the pour settings further down apply to
    // polygons alone.
    if (IsInternalPlaneLayer(layer)) {
        ComPtr<IPCB_SplitPlane> plane = NewAllegroObject<IPCB_SplitPlane>(eSplitPlaneObject);
        if (!plane) return made;
        setOutline(plane.get());
        OleCheck(plane->SetLayer(layer));
        AttachToNet(plane.get(), netName);
        made.push_back(ComPtr<IPCB_Primitive>(plane.get()));
        return made;
    }
    ComPtr<IPCB_Polygon> polygon = NewAllegroObject<IPCB_Polygon>(ePolygonObject);
    if (!polygon) return made;
    setOutline(polygon.get());
    OleCheck(polygon->SetLayer(layer));
    OleCheck(polygon->SetPourOver(true));
    OleCheck(polygon->SetRemoveIslandsByArea(false));
    OleCheck(polygon->SetHatchStyle(5));
    // In the same units as cFigureWidth, so the tracks that fill the polygon are 1 mil wide.
    OleCheck(polygon->SetTrackSize(10000));
    OleCheck(polygon->SetGrid(0));
    OleCheck(polygon->SetRemoveNarrowNecks(false));
    OleCheck(polygon->SetIslandAreaThreshold(0));
    AttachToNet(polygon.get(), netName);
    made.push_back(ComPtr<IPCB_Primitive>(polygon.get()));
    return made;
}

// Makes one cut-out region per void. The records of all voids come in one list, and a void is a
// run of neighbours with equal RecordTag2: tags 1,1,1,1,2,2,2 give the groups 0 to 3 and 4 to 6.
// Records of one void must therefore stand together, or it breaks into pieces.
TAllegroPrimitives TAllegroTranslator::CreateCutouts(const TAllegroRecords& voids) {
    TAllegroPrimitives made;
    const TV7_Layer layer = HostLayerOfAllegroLayer(voids.front()->Subclass);
    if (IsNoLayer(layer)) return LeaveOut(cOnNoLayer), made;
    // Without preferences the cut-outs are imported.
    const bool autoCutouts = !AllegroImporterPreferences || AllegroImporterPreferences->ImportAutoCutouts;
    for (size_t start = 0; start < voids.size();) {
        size_t end = start + 1;
        while (end < voids.size() && voids[end]->RecordTag2 == voids[start]->RecordTag2) ++end;
        const TAllegroRecords group(voids.begin() + static_cast<std::ptrdiff_t>(start),
                                    voids.begin() + static_cast<std::ptrdiff_t>(end));
        // Advanced before the tests below, because each of them can continue the loop and would
        // otherwise meet the same group forever.
        start = end;
        // The preference concerns only voids that carry a net; voids without one are made whatever
        // it says.
        if (!group.front()->NetName.empty() && !autoCutouts) {
            LeaveOut("void(s) of a copper shape on a net (the shape is poured again without them)");
            continue;
        }
        ComPtr<IPCB_Region> region = CreateRegionFromOutline(group);
        if (!region) continue;
        // On a signal layer the region arrives with kind 0, which would make it copper, so kind 1
        // is set here for every layer.
        OleCheck(region->SetKind(1));
        OleCheck(region->SetLayer(layer));
        made.push_back(ComPtr<IPCB_Primitive>(region.get()));
    }
    return made;
}

// ---------------------------------------------------------------------------
// Figures and outlines

TAllegroPrimitives TAllegroTranslator::CreateFigure(const TAllegroObjShape& figure) {
    // Draws a named figure as thin tracks and arcs. Most names are matched as part of the text, so
    // a prefix or suffix does not matter, and the first match in the chain wins.
    TAllegroPrimitives made;
    const TV7_Layer layer = HostLayerOfAllegroLayer(figure.Subclass);
    if (IsNoLayer(layer)) return LeaveOut(cOnNoLayer), made;
    const AnsiString& name = figure.ShapeName;
    // For all figures but RECTANGLE, X1 and Y1 are the centre and X2 and Y2 the width and height.
    // For RECTANGLE they are two opposite corners, so the sizes worked out here mean nothing for
    // it.
    const double x = figure.X1, y = figure.Y1;
    const int32_t wi = figure.X2, hi = figure.Y2;
    // Halves and quarters are whole units, as the sizes are.
    const double w2 = wi / 2, h2 = hi / 2, w4 = wi / 4, h4 = hi / 4;
    if (SameText(name, "NULL")) {
        return made;
    } else if (ContainsText(name, "CROSS")) {
        Keep(made, FigureTrack(x - w2, y, x + w2, y, layer));
        Keep(made, FigureTrack(x, y + h2, x, y - h2, layer));
    } else if (ContainsText(name, "SQUARE")) {
        Polyline(made, {{x - w2, y - h2}, {x + w2, y - h2}, {x + w2, y + h2}, {x - w2, y + h2}}, layer);
    } else if (ContainsText(name, "HEXAGON_X")) {
        // Corners point left and right and the flat sides lie at top and bottom: 400 by 200 around
        // (0, 0) has its tips at (-200, 0) and (200, 0) and its top side from (-100, 100) to (100,
        // 100).
        Polyline(made,
                 {{x - w4, y + h2}, {x + w4, y + h2}, {x + w2, y}, {x + w4, y - h2}, {x - w4, y - h2}, {x - w2, y}},
                 layer);
    } else if (ContainsText(name, "HEXAGON_Y")) {
        // Corners point up and down and the vertical sides lie at half the width. For 400 by 400
        // the tips are at 100 + 100 = 200 above and below the centre.
        Polyline(made,
                 {{x - w2, y + h4},
                  {x, y + h4 + w4},
                  {x + w2, y + h4},
                  {x + w2, y - h4},
                  {x, y - h4 - w4},
                  {x - w2, y - h4}},
                 layer);
    } else if (ContainsText(name, "OCTAGON")) {
        // The corners lie on the circle whose inscribed octagon has its
        // sides w/2 from the centre, so that the figure is w wide.
        const double radius = w2 / std::cos(22.5 * M_PI / 180.0);
        // Corner k lies at k * 45 degrees, starting on the positive x axis. A width of 200 gives a
        // radius of 100 / cos(22.5) = 108.24 and the corners (108, 0), (77, 77), (0, 108) and so
        // on. The offsets are rounded before the centre is added, which keeps the figure
        // symmetric; the height is not used.
        std::vector<std::pair<double, double>> corners;
        for (int k = 0; k < 8; ++k) {
            const double a = k * 45.0 * M_PI / 180.0;
            corners.emplace_back(x + std::nearbyint(radius * std::cos(a)), y + std::nearbyint(radius * std::sin(a)));
        }
        Polyline(made, corners, layer);
    } else if (ContainsText(name, "DIAMOND")) {
        Polyline(made, {{x, y + h2}, {x + w2, y}, {x, y - h2}, {x - w2, y}}, layer);
    } else if (ContainsText(name, "TRIANGLE")) {
        // The tip is at the top centre and the base runs along the lower edge.
        Keep(made, FigureTrack(x, y + h2, x + w2, y - h2, layer));
        Keep(made, FigureTrack(x + w2, y - h2, x - w2, y - h2, layer));
        Keep(made, FigureTrack(x, y + h2, x - w2, y - h2, layer));
    } else if (ContainsText(name, "OBLONG_X") || ContainsText(name, "OBLONG_Y")) {
        // Half the smaller size rounds the ends, so that the figure is w by h.
        const double r = std::min(wi, hi) / 2;
        // Distance from the centre to the middle of each round end; it is negative when the figure
        // is taller than wide. For 100 by 300, r is 50 and d is -100.
        const double d = (wi - hi) / 2;
        // The sizes decide which way the figure lies, not the X or Y in its name. With equal sizes
        // d is 0 and the two half circles meet around the centre.
        if (wi < hi) {
            Keep(made, FigureTrack(x - r, y + d, x - r, y - d, layer));
            Keep(made, FigureTrack(x + r, y + d, x + r, y - d, layer));
            // With d negative, y + d is the lower end: the arc from 180 to 0 passes through 270
            // and closes the bottom, and the next one closes the top.
            Keep(made, FigureArc(x, y + d, r, 180, 0, layer));
            Keep(made, FigureArc(x, y - d, r, 0, 180, layer));
        } else {
            Keep(made, FigureTrack(x - d, y + r, x + d, y + r, layer));
            Keep(made, FigureTrack(x - d, y - r, x + d, y - r, layer));
            Keep(made, FigureArc(x - d, y, r, 90, 270, layer));
            Keep(made, FigureArc(x + d, y, r, 270, 90, layer));
        }
    } else if (SameText(name, "FIG_RECTANGLE")) {
        // Compared as a whole name, because FIG_RECTANGLE contains RECTANGLE and the two read
        // their four numbers differently.
        Polyline(made, {{x - w2, y - h2}, {x + w2, y - h2}, {x + w2, y + h2}, {x - w2, y + h2}}, layer);
    } else if (SameText(name, "RECTANGLE")) {
        // Here the second pair is the opposite corner, not a size, so it is used as it stands.
        const double x2 = figure.X2, y2 = figure.Y2;
        Polyline(made, {{x, y}, {x2, y}, {x2, y2}, {x, y2}}, layer);
    } else if (ContainsText(name, "CIRCLE")) {
        // Only the width counts, as the diameter.
        Keep(made, FigureArc(x, y, w2, 0, 360, layer));
    } else {
        AllegroAssertion("Unknown figure", 1078);
    }
    return made;
}

// Turns a chain of lines and arcs into one closed region with straight sides. The records must
// follow each other head to tail, since only start points are taken from them. The region comes
// back without a net and not yet on the board; the caller adds it or discards it.
ComPtr<IPCB_Region> TAllegroTranslator::CreateRegionFromOutline(const TAllegroRecords& records) {
    if (records.empty()) AllegroAssertion("An outline needs a record", 2481);
    const TV7_Layer layer = HostLayerOfAllegroLayer(records.front()->Subclass);
    if (IsNoLayer(layer)) return LeaveOut(cOnNoLayer), nullptr;
    std::vector<TPolySegment> vertices;
    if (records.size() == 1) {
        const TAllegroObj& only = *records.front();
        if (only.GetKind() != cKindArc) return nullptr;
        const auto& arc = static_cast<const TAllegroArc&>(only);
        // A single arc encloses an area only if it ends where it starts. It is then kept as one
        // true arc segment of 360 degrees and not flattened.
        if (arc.StartX != arc.EndX || arc.StartY != arc.EndY) return nullptr;
        TPolySegment s;
        s.Kind = ePolySegmentArc;
        s.vx = arc.StartX;
        s.vy = arc.StartY;
        s.cx = arc.CenterX;
        s.cy = arc.CenterY;
        s.Radius = arc.Radius;
        s.Angle1 = 0;
        s.Angle2 = 360;
        vertices.push_back(s);
    } else {
        for (const TAllegroObj* record : records) {
            if (record->GetKind() == cKindLine) {
                const auto& line = static_cast<const TAllegroLine&>(*record);
                // The end of a line is not stored because it is the start of the next record: four
                // lines around a rectangle give four vertices.
                vertices.push_back(Vertex(line.StartX, line.StartY));
            } else if (record->GetKind() == cKindArc) {
                const auto& arc = static_cast<const TAllegroArc&>(*record);
                // The exact start from the record is stored, since the points worked out from the
                // angles are rounded.
                vertices.push_back(Vertex(arc.StartX, arc.StartY));
                double start = Angle(arc.CenterX, arc.CenterY, arc.StartX, arc.StartY);
                double end = Angle(arc.CenterX, arc.CenterY, arc.EndX, arc.EndY);
                auto add = [&](double a) {
                    // The loops below may run past 360, which PolarPointByQuadrant would answer
                    // with the centre. Exactly 360 is still valid and stays.
                    if (a > 360) a -= 360;
                    double px = 0, py = 0;
                    PolarPointByQuadrant(arc.Radius, a, arc.CenterX, arc.CenterY, px, py);
                    vertices.push_back(Vertex(Nearest(px), Nearest(py)));
                };
                if (arc.Direction != 0) {
                    // Counter-clockwise across the zero angle the end must be raised, or the loop
                    // would not run at all. From 350 to 10 the end becomes 370 and the steps are
                    // 350, 355, 360 and 365, the last one wrapped to 5. The end point itself is
                    // left to the next record.
                    if (end < start) end += 360;
                    for (double a = start; a < end; a += cArcStep) add(a);
                } else {
                    // The same for a clockwise arc, with the start raised: from 10 to 350 the
                    // steps are 370, 365, 360 and 355, of which the first two wrap to 10 and 5.
                    if (start < end) start += 360;
                    for (double a = start; a > end; a -= cArcStep) add(a);
                }
            }
        }
        // The outline closes on its first point (the host keeps the closing
        // vertex itself).
        if (vertices.size() > 1 && vertices.back().vx == vertices.front().vx &&
            vertices.back().vy == vertices.front().vy)
            vertices.pop_back();
        // Reached when the list holds neither a line nor an arc, as other kinds of record are
        // passed over.
        if (vertices.empty()) return nullptr;
    }
    ComPtr<IPCB_SegmentedRegion> region = NewAllegroObject<IPCB_SegmentedRegion>(eRegionObject);
    if (!region) return nullptr;
    OleCheck(region->SetSegmentCount(static_cast<int32_t>(vertices.size())));
    for (size_t i = 0; i < vertices.size(); ++i) OleCheck(region->SetSegment(static_cast<int32_t>(i), vertices[i]));
    // A default by layer: kind 0 on signal layers and 1 elsewhere. CreateKeepout and CreateCutouts
    // overwrite it, so the order of their calls after this one matters.
    OleCheck(region->SetKind(IsSignalLayer(layer) ? 0 : 1));
    OleCheck(region->SetLayer(layer));
    return ComPtr<IPCB_Region>(region.get());
}
