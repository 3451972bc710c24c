// Copper areas: pour outlines as polygons on signal layers and split planes
// on plane layers (arcs as vertices every 4 degrees), copper shapes and
// copper cut-outs of *LINES* items as regions, and the plane step that gives
// every imported plane layer its pull-back and, when nothing was drawn on
// it, a split plane over the whole board.
#include <cmath>

#include "PadsParts.h"
#include "PadsReader.h"
#include "PadsShapes.h"
#include "PadsTranslator.h"

// Turns pour pieces, copper pieces and the board outline into host objects. CreatePours hands each
// accepted piece to CreatePolygonOrSplitPlane, which checks it, makes a polygon or split plane by
// layer, and lets BuildPolygonOutline write the vertices through TOutlineTarget before the object
// joins the board. CreateRegion works apart from this and passes its outline through the shared
// Contour. CreateDefaultSplitPlanes has to run after the pours, because HasSplitPlane searches the
// board for split planes already placed there.
float AngleToRadians(double a);
double ClampSweep(double sweep);

namespace {

// Vertices closer than this to the last vertex of an arc take its place.
constexpr TCoord cArcSnap = 20000, cLineAfterArcSnap = 50000;

// The tolerance applies to each axis on its own, so the test covers a square and not a circle:
// with a tolerance of 20000, a vertex 20000 off in both x and y, about 28284 away, still counts as
// the same place.
bool SamePlace(const TPolySegment& a, const TPolySegment& b, TCoord tolerance) {
    return std::abs(a.vx - b.vx) <= tolerance && std::abs(a.vy - b.vy) <= tolerance;
}

AnsiString UpperOf(const AnsiString& s) {
    AnsiString u = s;
    // toupper is undefined for negative values other than EOF, so a char above 127 must pass
    // through unsigned char first.
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

}  // namespace

// Polygons and split planes share the outline calls the steps need.
struct TPadsTranslator::TOutlineTarget {
    // CreatePolygonOrSplitPlane sets just one of the two pointers. With neither set, Count gives
    // 0, Get gives false and the setters do nothing.
    ComPtr<IPCB_Polygon> Polygon;
    ComPtr<IPCB_SplitPlane> Plane;
    int32_t Count() const {
        int32_t n = 0;
        if (Polygon) Polygon->GetPointCount(n);
        if (Plane) Plane->GetPointCount(n);
        return n;
    }
    bool Get(int32_t i, TPolySegment& s) const {
        // False means there is no target or the host refused the index; callers must not read s
        // then.
        return Polygon ? SUCCEEDED(Polygon->GetSegment(i, s)) : Plane && SUCCEEDED(Plane->GetSegment(i, s));
    }
    void SetCount(int32_t n) const {
        if (Polygon) Polygon->SetPointCount(n);
        if (Plane) Plane->SetPointCount(n);
    }
    void Set(int32_t i, const TPolySegment& s) const {
        if (Polygon) Polygon->SetSegment(i, s);
        if (Plane) Plane->SetSegment(i, s);
    }
    void Add(const TPolySegment& s) const {
        // The count grows before the vertex is written, so the new index n is already within the
        // outline when Set reaches it. FinishPolygon departs from this on purpose when it writes
        // the closing vertex.
        const int32_t n = Count();
        SetCount(n + 1);
        Set(n, s);
    }
};

void TPadsTranslator::CreatePours() {
    if (!Structure) return;
    const TPADSPCBBoard* b = Structure->Board;
    for (int i = 0; i < b->Pours->Count(); ++i) {
        if (TPadsPour* pour = b->GetPour(i))
            if (UpperOf(pour->PourType) == "POUROUT") CreatePourPolygons(*pour);
        // Runs for null and passed-over pours as well, so the progress total matches the number of
        // pours and not the number of polygons made.
        StepProgress(1);
    }
}

void TPadsTranslator::CreatePourPolygons(TPadsPour& pour) {
    for (int i = 0; i < pour.PieceListCount(); ++i) {
        TPadsAbstractPolygon* piece = pour.GetPiece(i);
        if (!piece) continue;
        // Only pour polygons carry a PieceType to test; a piece of another class goes on
        // unfiltered. The two kinds left out here are cut-outs, which must not become copper of
        // their own.
        if (auto* p = dynamic_cast<TPadsPourPolygon*>(piece)) {
            const AnsiString kind = UpperOf(p->PieceType);
            if (kind == "CUTOUT" || kind == "CIRCUT") continue;
        }
        CreatePolygonOrSplitPlane(*piece);
    }
}

// A pour's arcs and circles must be whole before anything is made of it.
bool TPadsTranslator::CheckPourPiece(const TPadsAbstractPolygon& piece) {
    // A piece may have no owner shape. The name serves the messages alone, so an empty one does no
    // harm.
    const TPadsAbstractComplexPolygon* shape = piece.GetOwnerShape();
    const AnsiString name = shape ? shape->Name : AnsiString();
    const auto* pourPiece = dynamic_cast<const TPadsPourPolygon*>(&piece);
    const bool circle = pourPiece && UpperOf(pourPiece->PieceType) == "CIRCLE";
    for (int i = 0; i < piece.CornerListCount(); ++i) {
        const TPadsLinePrimitive* c = piece.GetCorner(i);
        TPadsArcGeometry arc;
        // GetArc fails when the arc can't be worked out from its neighbours. Testing each arc here
        // lets BuildPolygonOutline and DrawPlaneOutline use GetHostArcGeometry later without a
        // check of their own. The message counts corners from 1.
        if (c && c->IsArc && !piece.GetArc(i, arc)) {
            LogMessage("Arc corner " + IntToStr(i + 1) + " of pour '" + name +
                           "' has no corner on each side. The pour is skipped.",
                       cPadsError);
            return false;
        }
    }
    // A circle is given by two corners, and BuildPolygonOutline reads the second one as soon as it
    // meets the first.
    if (circle && piece.CornerListCount() < 2) {
        LogMessage("Invalid circle definition in pour '" + name + "'. The pour is skipped.", cPadsError);
        return false;
    }
    return true;
}

void TPadsTranslator::CreatePolygonOrSplitPlane(TPadsAbstractPolygon& piece) {
    // The check comes before any object is made, so a refused piece leaves nothing to destroy.
    if (!CheckPourPiece(piece)) return;
    const TV7_Layer layer = GetHostLayer(piece.GetLayer());
    const bool plane = IsInternalPlaneLayer(layer);
    TPCBHandle handle = nullptr;
    TOutlineTarget target;
    ComPtr<IPCB_Primitive> object;
    if (plane) {
        target.Plane = NewObject<IPCB_SplitPlane>(eSplitPlaneObject, handle);
        if (!target.Plane) return;
        object = target.Plane.as<IPCB_Primitive>();
        object->SetLayer(layer);
    } else {
        target.Polygon = NewObject<IPCB_Polygon>(ePolygonObject, handle);
        if (!target.Polygon) return;
        object = target.Polygon.as<IPCB_Primitive>();
        target.Polygon->SetPolygonKind(1);
        object->SetLayer(layer);
        // The width may come out as 0 here; for circles, CreatePolygonFromPadsCircle then takes it
        // from the corner instead.
        target.Polygon->SetTrackSize(ToBoardLength(piece.Width));
        target.Polygon->SetHatchStyle(5);
        target.Polygon->SetPourOver(IsSignalLayer(layer));
    }
    // The net is set only if the shape names one, the board data knows the signal and the host
    // already holds a net of that name. If a step fails, the object stays without a net and is
    // still added.
    if (const TPadsAbstractComplexPolygon* shape = piece.GetOwnerShape())
        if (!shape->NetName.empty() && Structure)
            if (const TPadsSignal* signal = Structure->Board->FindSignal(shape->NetName))
                if (ComPtr<IPCB_Net> net = InterfaceOfHandle<IPCB_Net>(FindNetByName(signal->Name)))
                    object->SetNet(net.get());
    // The outline must be complete before AddPCBObject, and the bounding rectangle logged below
    // depends on it too.
    BuildPolygonOutline(target, piece);
    if (IsBoardValid()) {
        Board->AddPCBObject(object.get());
        if (LogsEvents()) {
            TCoordRect r{};
            object->GetBoundingRectangle(r);
            LogMessage(AnsiString(plane ? "Split Plane Added, Bounding Rect: " : "Polygon Added, Bounding Rect: ") +
                           CoordXToText(r.Left) + ", " + CoordYToText(r.Bottom) + "   " + CoordXToText(r.Right) +
                           ", " + CoordYToText(r.Top),
                       cPadsEvent);
        }
        // Only handles of objects handed to the board are kept; the other branch destroys its
        // object, and a stored handle to it would dangle.
        CreatedPolygons.push_back(handle);
        if (plane) DrawPlaneOutline(piece);
    } else {
        LogMessage(plane ? "Error importing split plane. Split plane won't be added to board."
                         : "Error importing polygon. Polygon won't be added to board.",
                   cPadsError);
        DestroyObject(object.get());
    }
}

void TPadsTranslator::BuildPolygonOutline(const TOutlineTarget& target, TPadsAbstractPolygon& piece) {
    const TPadsAbstractComplexPolygon* shape = piece.GetOwnerShape();
    // Straight corners are relative to the owner shape's origin, so this offset is added to them
    // before conversion to board coordinates.
    const double ox = shape ? shape->X : 0, oy = shape ? shape->Y : 0;
    const auto* pourPiece = dynamic_cast<const TPadsPourPolygon*>(&piece);
    const bool circle = pourPiece && UpperOf(pourPiece->PieceType) == "CIRCLE";
    bool circleDone = false;
    const int last = piece.CornerListCount() - 1;
    for (int i = 0; i <= last; ++i) {
        const TPadsLinePrimitive* c = piece.GetCorner(i);
        const TPadsLinePrimitive* previous = i > 0 ? piece.GetCorner(i - 1) : nullptr;
        if (!c) continue;
        if (c->IsArc) {
            AddPseudoArcSegmentToPolygon(target, piece, i, previous);
        } else if (circle && !circleDone) {
            circleDone = true;
            const TPadsLinePrimitive* next = piece.GetCorner(i + 1);
            if (next) CreatePolygonFromPadsCircle(target, *c, next->Y, next->X);
            // The circle has used up corner i + 1 as well. Without this step the second corner
            // would be added as a line vertex after the circle.
            ++i;
        } else {
            AddLineSegmentToPolygon(target, *c, i == last, ox, oy, previous);
        }
    }
    FinishPolygon(target);
}

bool TPadsTranslator::CreatePolygonFromPadsCircle(const TOutlineTarget& target, const TPadsLinePrimitive& corner,
                                                  double y2, double x2) {
    TPolySegment v[5];
    // Leaves the target untouched on failure, so the outline stays empty and FinishPolygon returns
    // at once.
    if (!CircleQuarters(corner, x2, y2, v)) return false;
    if (target.Polygon) {
        TCoord width = 0;
        target.Polygon->GetTrackSize(width);
        if (width == 0) target.Polygon->SetTrackSize(ToBoardLength(GetLineWidth(&corner)));
    }
    // Sets the count outright instead of appending, so the circle replaces whatever the outline
    // held. If the fifth vertex repeats the first, FinishPolygon brings the count down to 4.
    target.SetCount(5);
    for (int i = 0; i < 5; ++i) target.Set(i, v[i]);
    return true;
}

TPadsTranslator::TArcRecord TPadsTranslator::GetHostArcGeometry(const TPadsAbstractPolygon& piece, int index) const {
    TPadsArcGeometry a;
    TArcRecord r;
    if (!piece.GetArc(index, a)) return r;
    // Positions go through ToBoardX and ToBoardY, distances through ToBoardLength. The same centre
    // offset is added on both axes. If GetArc fails, the record goes back with its defaults.
    r.CenterX = ToBoardX(a.X) + ToBoardLength(a.CenterOffset);
    r.CenterY = ToBoardY(a.Y) + ToBoardLength(a.CenterOffset);
    r.Radius = ToBoardLength(a.Radius);
    r.Start = a.Start;
    r.Sweep = a.Sweep;
    return r;
}

void TPadsTranslator::AddPseudoArcSegmentToPolygon(const TOutlineTarget& target, const TPadsAbstractPolygon& piece,
                                                   int index, const TPadsLinePrimitive* previous) {
    TArcRecord arc = GetHostArcGeometry(piece, index);
    // A start that is not finite would make the sine and cosine NaN, which can't be rounded to a
    // coordinate.
    if (!std::isfinite(arc.Start)) arc.Start = 0;
    arc.Sweep = ClampSweep(arc.Sweep);
    const double end = arc.Start + arc.Sweep;
    bool first = true;
    auto add = [&](double a) {
        // The angle goes through single precision, as the vertices were
        // always worked out.
        const float rad = AngleToRadians(a);
        TPolySegment s;
        s.vx = arc.CenterX + static_cast<TCoord>(std::nearbyint(std::cos(static_cast<double>(rad)) * arc.Radius));
        s.vy = arc.CenterY + static_cast<TCoord>(std::nearbyint(std::sin(static_cast<double>(rad)) * arc.Radius));
        const int32_t n = target.Count();
        TPolySegment before;
        // Only the first vertex of an arc that follows another arc may snap, which closes small
        // rounding gaps between the two. The snapped vertex is still added, so the outline then
        // holds the same place twice in a row.
        if (first && previous && previous->IsArc && n > 0 && target.Get(n - 1, before) &&
            SamePlace(before, s, cArcSnap))
            s = before;
        first = false;
        target.Add(s);
    };
    // The end angle is left out of the loops and added once after them. A start of 0 and a sweep
    // of 90 give 0, 4, up to 88, which is 23 vertices, and then 90 as the 24th. A sweep of 8 gives
    // 0, 4 and 8, with no doubled end. A sweep of 0 skips the loop and adds one vertex.
    if (arc.Sweep > 0)
        for (double a = arc.Start; a < end; a += 4) add(a);
    else
        for (double a = arc.Start; a > end; a -= 4) add(a);
    add(end);
}

void TPadsTranslator::AddLineSegmentToPolygon(const TOutlineTarget& target, const TPadsLinePrimitive& corner,
                                              bool isLast, double ox, double oy, const TPadsLinePrimitive* previous) {
    TPolySegment s;
    s.vx = ToBoardX(ox + corner.X);
    s.vy = ToBoardY(oy + corner.Y);
    const int32_t n = target.Count();
    TPolySegment before;
    // A straight corner after an arc snaps to the arc's end. The last corner keeps its own
    // coordinates, because FinishPolygon compares it exactly with the first vertex and a moved one
    // might no longer match.
    if (n > 0 && previous && previous->IsArc && !isLast && target.Get(n - 1, before) &&
        SamePlace(before, s, cLineAfterArcSnap))
        s = before;
    target.Add(s);
}

void TPadsTranslator::FinishPolygon(const TOutlineTarget& target) {
    const int32_t n = target.Count();
    TPolySegment first, last;
    if (n < 1 || !target.Get(0, first)) return;
    // The point count leaves out the closing vertex. Five vertices whose last equals the first
    // become a count of 4; four distinct ones keep the count of 4 and get a copy of the first at
    // index 4. The comparison is exact, without a tolerance.
    if (n >= 2 && target.Get(n - 1, last) && last.vx == first.vx && last.vy == first.vy) {
        target.SetCount(n - 1);
        return;
    }
    TPolySegment closing;
    closing.vx = first.vx;
    closing.vy = first.vy;
    target.Set(n, closing);
}

// The outline of a split plane is drawn as copper on its layer as well.
void TPadsTranslator::DrawPlaneOutline(TPadsAbstractPolygon& piece) {
    bool circleDone = false;
    // Each corner is drawn together with the one after it, so the last corner starts nothing.
    for (int i = 0; i + 1 < piece.CornerListCount(); ++i) {
        const TPadsLinePrimitive* c = piece.GetCorner(i);
        const TPadsLinePrimitive* next = piece.GetCorner(i + 1);
        if (!c || !next) continue;
        // The arc corner that follows draws its own curve, so a track from here to it would cut
        // across the outline.
        if (!c->IsArc && next->IsArc) continue;
        if (!c->IsArc) {
            // The two corners of a circle describe one full arc, not a line between them. Mind the
            // argument order: CreateCircleArc is given X before Y, CreateTrack Y before X.
            if ((piece.PieceKind == cPieceCircle || piece.PieceKind == cPieceKeepOutCircle) && !circleDone) {
                circleDone = true;
                CreateCircleArc(*c, boardHandle_, next->X, next->Y);
            } else {
                CreateTrack(*c, boardHandle_, 0, true, next->Y, next->X);
            }
            continue;
        }
        const TArcRecord g = GetHostArcGeometry(piece, i);
        TPCBHandle handle = nullptr;
        ComPtr<IPCB_Arc> arc = NewObject<IPCB_Arc>(eArcObject, handle);
        if (!arc) continue;
        arc->SetXCenter(g.CenterX);
        arc->SetYCenter(g.CenterY);
        arc->SetRadius(g.Radius);
        // Angles are held in tenths of a degree. A start of 1800 with a sweep of -900 gives 180
        // and 90, which the swap turns into 90 and 180, so a clockwise arc covers the same curve
        // with ascending angles.
        double start = c->StartAngle / 10, end = (c->StartAngle + c->SweepAngle) / 10;
        if (end < start) SwapDoubles(start, end);
        arc->SetStartAngle(start);
        arc->SetEndAngle(end);
        arc->SetLayer(GetHostLayer(c->GetLayer()));
        arc->SetLineWidth(ToBoardLength(GetLineWidth(c)));
        if (IsBoardValid()) Board->AddPCBObject(arc.get());
    }
}

// ---------------------------------------------------------------------------
// Copper shapes and copper cut-outs of *LINES* items

bool TPadsTranslator::CreateRegion(TPadsLinePolygon& piece) {
    TPCBHandle handle = nullptr;
    ComPtr<IPCB_Region> region = NewObject<IPCB_Region>(eRegionObject, handle);
    if (!region || !Contour) return true;
    const bool shapeKind = piece.PieceKind == cPieceCopperClosed || piece.PieceKind == cPieceCopperCircle;
    // Closed copper and copper circles get kind 0, the cut-out kinds 1.
    region->SetKind(shapeKind ? 0 : 1);
    const TPadsLinePrimitive* c0 = piece.GetCorner(0);
    TV7_Layer layer = c0 ? GetHostLayer(GetPieceLayer(c0)) : NoLayer;
    // A region meant for all layers goes on the keep-out layer instead.
    if (layer == MultiLayer) layer = KeepOutLayer;
    const uint8_t k = piece.PieceKind;
    if ((k == cPieceCopperClosed || k == cPieceCopperCut) && c0) {
        region->SetLayer(layer);
        // The contour is a shared member, so it must be filled for this piece right before
        // SetRegionOutline uses it.
        FillContourFromCorners(piece, true);
        SetRegionOutline(*region);
    } else if (k == cPieceCopperCircle || k == cPieceCopperCutCircle || k == cPieceCircleCut) {
        // A circle that yields no contour would leave a region without an outline, so the region
        // is destroyed. The result is true even so; it doesn't tell the caller whether a region
        // was made.
        if (!FillContourFromCircle(piece, true)) {
            DestroyObject(region.get());
            return true;
        }
        region->SetLayer(layer);
        SetRegionOutline(*region);
    }
    if (const TPadsAbstractComplexPolygon* shape = piece.GetOwnerShape())
        if (!shape->NetName.empty() && Structure)
            if (const TPadsSignal* signal = Structure->Board->FindSignal(shape->NetName))
                if (ComPtr<IPCB_Net> net = InterfaceOfHandle<IPCB_Net>(FindNetByName(signal->Name)))
                    region->SetNet(net.get());
    // A region the board didn't take has no owner and is destroyed here.
    if (!Board || FAILED(Board->AddPCBObject(region.get()))) DestroyObject(region.get());
    return true;
}

// ---------------------------------------------------------------------------
// Plane pull-back and default split planes

void TPadsTranslator::CreateDefaultSplitPlanes() {
    ComPtr<IPCB_BoardOutline> outline = ValidOutline();
    if (!outline) return;
    int32_t outlineCount = 0;
    outline->GetPointCount(outlineCount);
    // A board outline without vertices is no outline: the planes are left
    // as they are.
    if (outlineCount <= 0) return;
    IPCB_LayerStack* rawStack = nullptr;
    if (FAILED(Board->GetLayerStack(rawStack)) || !rawStack) return;
    // attach takes over the reference the call returned, so it is released once, when the pointer
    // goes out of scope.
    ComPtr<IPCB_LayerStack> stack = ComPtr<IPCB_LayerStack>::attach(rawStack);
    for (int plane = 1; plane <= 16; ++plane) {
        // Plane 1 is layer 39 and plane 16 is layer 54. Only planes that appear in LayerTable are
        // touched.
        const TV7_Layer layer{static_cast<uint32_t>(38 + plane)};
        bool imported = false;
        for (int i = 0; i < static_cast<int>(LayerTable.size()); ++i) imported = imported || LayerTable[i] == layer;
        if (!imported) continue;
        IPCB_LayerObject* rawLayer = nullptr;
        if (FAILED(stack->LayerObject(layer, rawLayer)) || !rawLayer) continue;
        ComPtr<IPCB_InternalPlane> internal = ComPtr<IPCB_LayerObject>::attach(rawLayer).as<IPCB_InternalPlane>();
        if (!internal) continue;
        // Set before any rebuild below, so that the rebuild works with the new distance.
        internal->SetPullBackDistance(Options->PlanePullbackDistance);
        WideString net;
        internal->GetNetName(net);
        AnsiString netName = WideToAnsiString(net);
        // The host's text for a plane without a net is no net name; cleared, it keeps
        // CreateDefaultSplitPlane from looking it up.
        if (netName == "(No Net)") netName.clear();
        if (!HasSplitPlane(layer)) {
            CreateDefaultSplitPlane(layer, netName, *outline, outlineCount);
            // A new default plane is always rebuilt, while planes that already had split planes
            // are rebuilt only if the option asks for it.
            Board->RebuildSplitPlanes(LayerToLegacy(layer));
        } else if (Options->RebuildAllPlanes) {
            Board->RebuildSplitPlanes(LayerToLegacy(layer));
        }
    }
    Board->SplitPlanesDone();
}

bool TPadsTranslator::HasSplitPlane(TV7_Layer layer) const {
    IPCB_BoardIterator* raw = nullptr;
    if (FAILED(Board->BoardIterator_Create(raw)) || !raw) return false;
    ComPtr<IPCB_BoardIterator> it = ComPtr<IPCB_BoardIterator>::attach(raw);
    // The object set is a bit mask with one bit for each object kind, so the kind's number has to
    // be shifted into place.
    it->AddFilter_ObjectSet(1u << eSplitPlaneObject);
    it->AddFilter_AllLayers();
    bool found = false;
    IPCB_Primitive* o = nullptr;
    for (it->FirstPCBObject(o); o && !found; it->NextPCBObject(o)) {
        ComPtr<IPCB_Primitive> object = ComPtr<IPCB_Primitive>::attach(o);
        TV7_Layer l = NoLayer;
        object->GetLayer(l);
        found = l == layer;
        // Ownership has passed to the ComPtr. Clearing the raw pointer also ends the loop if the
        // next call leaves it unset.
        o = nullptr;
    }
    Board->BoardIterator_Destroy(it.get());
    return found;
}

void TPadsTranslator::CreateDefaultSplitPlane(TV7_Layer layer, const AnsiString& netName, IPCB_BoardOutline& outline,
                                              int32_t count) {
    if (!IsBoardValid()) return;
    TPCBHandle handle = nullptr;
    ComPtr<IPCB_SplitPlane> plane = NewObject<IPCB_SplitPlane>(eSplitPlaneObject, handle);
    if (!plane) {
        LogMessage("Error creating default polygon/split plane", cPadsError);
        return;
    }
    plane->SetLayer(layer);
    if (!netName.empty())
        if (ComPtr<IPCB_Net> net = InterfaceOfHandle<IPCB_Net>(FindNetByName(netName))) plane->SetNet(net.get());
    plane->SetPointCount(count);
    // Runs to count inclusive, because the closing vertex sits at index count, as in
    // FinishPolygon: an outline of 4 points is copied as segments 0 to 4.
    for (int32_t i = 0; i <= count; ++i) {
        TPolySegment s;
        if (SUCCEEDED(outline.GetSegment(i, s))) plane->SetSegment(i, s);
    }
    if (FAILED(Board->AddPCBObject(plane.get()))) {
        LogMessage("Error creating default polygon/split plane", cPadsError);
        DestroyObject(plane.get());
        return;
    }
    if (LogsEvents()) {
        TCoordRect r{};
        plane->GetBoundingRectangle(r);
        LogMessage("Split Plane Added, Bounding Rect: " + CoordXToText(r.Left) + ", " + CoordYToText(r.Bottom) + "   " +
                       CoordXToText(r.Right) + ", " + CoordYToText(r.Top),
                   cPadsEvent);
    }
}
