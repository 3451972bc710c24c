// Board areas: keep-outs as cut-out regions or keep-out regions, copper of
// decals as regions, the board outline (arcs as vertices every 4 degrees,
// circles as four quarter arcs) and the mechanical layer pair of the
// assembly layers.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "PadsReader.h"
#include "PadsShapes.h"
#include "PadsTranslator.h"
#include "PadsUtils.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_CommandLauncher.h"

namespace {

// Turns the areas of a PADS design into host objects: regions for copper, keep-outs and cut-outs,
// rooms for placement keep-outs, and the board outline. The region paths share the Contour member:
// one of the two FillContour methods clears and fills it, and SetRegionOutline then hands it to
// the region, so nothing may refill it between those calls. A new object that its parent does not
// accept is destroyed again. The outline takes another path: vertices go straight into the host's
// outline object, and CreateBoardOutline keeps them only if the last one meets the first. Corners
// are stored relative to the origin of their owner shape, which is added for objects on the board.
constexpr double cPi = 3.14159265358979323846;
// Keep-out restriction letters of a piece.
constexpr uint8_t cKeepOutPlacement = 1, cKeepOutTraces = 4, cKeepOutCopper = 8;
// The host's region kind of a hole through the board.
constexpr int32_t cRegionBoardCutOut = 3;

// Only the piece kind decides here. The restriction letters in Flags are tested by the two methods
// that call this, so a piece of another kind is no keep-out whatever its flags say.
bool IsKeepOutPiece(const TPadsAbstractPolygon& p) {
    return p.PieceKind == cPieceKeepOutClosed || p.PieceKind == cPieceKeepOutCircle;
}

TPolySegment LineVertex(TCoord x, TCoord y) {
    TPolySegment s;
    s.Kind = ePolySegmentLine;
    s.vx = x;
    s.vy = y;
    return s;
}

// A piece without an owner shape gives an empty name, so a log message can be built without a null
// test at the call.
AnsiString OwnerName(const TPadsAbstractPolygon& piece) {
    const TPadsAbstractComplexPolygon* shape = piece.GetOwnerShape();
    return shape ? shape->Name : AnsiString();
}

}  // namespace

// The ends may come in either order and the diameter may lie at any slope. For (0, 0) and (30, 40)
// the centre is (15, 20) and the radius is 50 / 2 = 25.
void CircleOfDiameter(double x1, double y1, double x2, double y2, double& cx, double& cy, double& radius) {
    cx = (x1 + x2) / 2;
    cy = (y1 + y2) / 2;
    radius = std::hypot(x2 - x1, y2 - y1) / 2;
}

// Degrees in [0, 360); within a billionth of a degree of an axis, the axis.
double AxisSnappedAngle(double degrees) {
    // The remainder of an infinity is not a number, and such a value would pass through the
    // comparisons below unchanged, so it becomes 0 here.
    if (!std::isfinite(degrees)) return 0;
    double a = std::fmod(degrees, 360);
    if (a < 0) a += 360;
    // The nearest multiple of 90 is the candidate axis. For -90.0000000001 the angle is first
    // 269.9999999999, the axis is 270 and the difference of 1e-10 is below the limit, so the
    // result is exactly 270.
    const double axis = std::round(a / 90) * 90;
    if (std::fabs(a - axis) < 1e-9) a = axis;
    // Snapping can lift an angle just below a full turn to 360 itself; it then becomes 0, which
    // keeps the upper end of the range open.
    return a >= 360 ? a - 360 : a;
}

// An arc turns at most once around; a damaged file's sweep of millions of
// degrees (or no number) must not make millions of vertices.
double ClampSweep(double sweep) {
    // A value that is not a number compares false with both limits, so clamping alone could not
    // bound it.
    if (!std::isfinite(sweep)) return 0;
    return std::clamp(sweep, -360.0, 360.0);
}

// Brings an angle into 0 to 360 with both ends included: 450 becomes 90 and -90 becomes 270, but
// 360 stays 360. CircleQuarters relies on that, since a quarter from 270 has to end at 360 and not
// at 0.
void NormalizeAngle(double& a) {
    // Large positive angles lose their whole turns in one step, so the loop below has little left
    // to do. For 1000, two turns are taken off and 280 remains.
    if (a > 720) a -= std::trunc(a / 360) * 360;
    while (a > 360) a -= 360;
    while (a < 0) a += 360;
}

// The vertex positions of arcs and circles were worked out in single
// precision; the outline vertices keep that width so that they land on the
// same host units.
float AngleToRadians(double a) {
    while (a > 360) a -= 360;
    while (a < 0) a += 360;
    return static_cast<float>(a * cPi / 180);
}

// The two restrictions are tested independently, each against its own option, and one match is
// enough. A piece with flags 12 (4 + 8) is imported when either option is on, one with flags 4
// only under the trace option.
bool TPadsTranslator::IsImportedCopperKeepOut(const TPadsAbstractPolygon& piece) const {
    // Flags is read through TPadsLinePolygon, so the type has to be proved before the static_cast
    // on the next line.
    if (!dynamic_cast<const TPadsLinePolygon*>(&piece) || !IsKeepOutPiece(piece)) return false;
    const uint8_t flags = static_cast<const TPadsLinePolygon&>(piece).Flags;
    return ((flags & cKeepOutCopper) && Options->ImportCopperPourAndPlaneKeepOuts) ||
           ((flags & cKeepOutTraces) && Options->ImportCopperAndTraceKeepOuts);
}

// Independent of the copper test above: a keep-out with flags 9 (1 + 8) can satisfy both methods
// when both options are on.
bool TPadsTranslator::IsImportedPlacementKeepOut(const TPadsAbstractPolygon& piece) const {
    if (!Options->ImportPlacementKeepOuts) return false;
    if (!dynamic_cast<const TPadsLinePolygon*>(&piece) || !IsKeepOutPiece(piece)) return false;
    return (static_cast<const TPadsLinePolygon&>(piece).Flags & cKeepOutPlacement) != 0;
}

// A region made by CreateRegionFromPiece that would land on MultiLayer goes to the keep-out layer
// instead; other layers pass unchanged. The keep-out regions further down make the same
// replacement in AddKeepOutRegion.
TV7_Layer TPadsTranslator::AreaLayer(const TPadsAbstractPolygon& piece) const {
    const TV7_Layer layer = GetHostLayer(piece.Layer);
    return layer == MultiLayer ? KeepOutLayer : layer;
}

// The outline form: corners as points, arc corners as arcs about the centre
// of their bounding box; inside a decal the corners are component offsets.
void TPadsTranslator::FillContourFromCorners(const TPadsAbstractPolygon& piece, bool onBoard) {
    // Contour is reused from piece to piece, so the points of the one before must go first.
    Contour->Clear();
    const TPadsAbstractComplexPolygon* shape = piece.GetOwnerShape();
    // The owner's origin counts only on the board. Inside a component the corners stay offsets and
    // are converted as plain lengths.
    const double ox = onBoard && shape ? shape->X : 0, oy = onBoard && shape ? shape->Y : 0;
    auto toX = [&](double x) { return onBoard ? ToBoardX(ox + x) : ToBoardLength(x); };
    auto toY = [&](double y) { return onBoard ? ToBoardY(oy + y) : ToBoardLength(y); };
    // Decal library files hold arc angles in degrees, the other files in tenths of a degree: a
    // stored 900 means 90 degrees outside a library.
    const bool degrees = Structure && Structure->FileVersion == cPadsVersionDecalLibrary;
    for (int i = 0; i < piece.CornerListCount(); ++i) {
        const TPadsLinePrimitive* c = piece.GetCorner(i);
        if (!c) continue;
        if (!c->IsArc) {
            Contour->AddPoint(toX(c->X), toY(c->Y));
            continue;
        }
        // The radius is half the longer side of the bounding box. The absolute values allow for
        // box corners stored in either order.
        const double r = std::max(std::fabs(c->ArcY2 - c->ArcY1) / 2, std::fabs(c->ArcX2 - c->ArcX1) / 2);
        const double start = degrees ? c->StartAngle : c->StartAngle / 10;
        const double end = degrees ? c->StartAngle + c->SweepAngle : (c->StartAngle + c->SweepAngle) / 10;
        // The end angle is the start plus the signed sweep, and the last argument tells the
        // direction: 0 for a positive sweep, 1 otherwise. In tenths, a start of 900 with a sweep
        // of -900 gives an arc from 90 to 0 with direction 1.
        Contour->AddArc(start, end, toX((c->ArcX1 + c->ArcX2) / 2), toY((c->ArcY1 + c->ArcY2) / 2), ToBoardLength(r),
                        c->SweepAngle > 0 ? 0 : 1);
    }
}

// The circle form: the two corners are the ends of a diameter. False (and
// an error line) for another number of corners.
bool TPadsTranslator::FillContourFromCircle(const TPadsAbstractPolygon& piece, bool onBoard) {
    // Both corners are fetched only when there are exactly two, so the null test below covers a
    // wrong count as well as a missing corner.
    const TPadsLinePrimitive* a = piece.CornerListCount() == 2 ? piece.GetCorner(0) : nullptr;
    const TPadsLinePrimitive* b = piece.CornerListCount() == 2 ? piece.GetCorner(1) : nullptr;
    if (!a || !b) {
        LogMessage("Circle of '" + OwnerName(piece) + "' has " + IntToStr(piece.CornerListCount()) +
                       " corners, not two. The item is skipped.",
                   cPadsError);
        return false;
    }
    // Cleared only after the corners have passed, so a rejected circle leaves Contour as it was.
    Contour->Clear();
    // The corners are relative to the item's origin: the centre is the
    // middle of the diameter from there, the radius half its length.
    double mx = 0, my = 0, r = 0;
    CircleOfDiameter(a->X, a->Y, b->X, b->Y, mx, my, r);
    const TPadsAbstractComplexPolygon* shape = piece.GetOwnerShape();
    TCoord cx, cy;
    if (onBoard) {
        cx = ToBoardX((shape ? shape->X : 0) + mx);
        cy = ToBoardY((shape ? shape->Y : 0) + my);
    } else {
        cx = ToBoardLength(mx);
        cy = ToBoardLength(my);
    }
    Contour->AddArc(0, 360, cx, cy, ToBoardLength(r), 0);
    return true;
}

// Gives the region the outline that Contour holds at this moment, so the caller must have filled
// it for this piece. The new geometric polygon is attached to a ComPtr at once, which releases it
// on each way out. False means that the server or Contour is absent or that a host call failed.
bool TPadsTranslator::SetRegionOutline(IPCB_Region& region) {
    if (!server_ || !Contour) return false;
    IPCB_GeometricPolygon* raw = nullptr;
    if (FAILED(server_->CreateGeometricPolygon(raw)) || !raw) return false;
    ComPtr<IPCB_GeometricPolygon> shape = ComPtr<IPCB_GeometricPolygon>::attach(raw);
    return SUCCEEDED(shape->AddContour(Contour.get())) && SUCCEEDED(region.SetGeometricPolygon(shape.get()));
}

// Makes one region from a piece and returns its handle once the parent has taken it, or null. The
// piece kind selects how Contour is filled: from the corners, or from the two ends of a diameter.
TPCBHandle TPadsTranslator::CreateRegionFromPiece(TPadsLinePolygon& piece, TPCBHandle owner, bool cutOut) {
    TPCBHandle handle = nullptr;
    ComPtr<IPCB_Region> region = NewObject<IPCB_Region>(eRegionObject, handle);
    if (!region || !Contour) return nullptr;
    region->SetKind(cutOut ? 1 : 0);
    const bool onBoard = OnBoard(owner);
    const uint8_t k = piece.PieceKind;
    // Closed copper, like the copper circle below, gets its outline here only when the owner is
    // not the board. The keep-out and cut kinds get one in both cases.
    const bool outlineForm =
        k == cPieceKeepOutClosed || k == cPieceCopperCut || (k == cPieceCopperClosed && !onBoard);
    const bool circleForm = k == cPieceKeepOutCircle || k == cPieceCopperCutCircle || k == cPieceCircleCut ||
                            (k == cPieceCopperCircle && !onBoard);
    region->SetLayer(AreaLayer(piece));
    if (outlineForm && piece.CornerListCount() > 0) {
        FillContourFromCorners(piece, onBoard);
        SetRegionOutline(*region);
    } else if (circleForm) {
        if (!FillContourFromCircle(piece, onBoard)) {
            // The region exists already but belongs to no parent yet, so it has to be destroyed
            // explicitly. The contour method has logged the reason.
            DestroyObject(region.get());
            return nullptr;
        }
        SetRegionOutline(*region);
    }
    // Adding comes last, when layer, kind and outline are set. If the parent refuses the region,
    // it is destroyed and the caller gets null.
    if (!AddPrimitiveToParent(owner, region.get())) {
        DestroyObject(region.get());
        return nullptr;
    }
    return handle;
}

// A board cut-out region of a BOARD item's circle (its two corners a
// diameter) or closed piece.
void TPadsTranslator::CreateBoardCutOut(TPadsLinePolygon& piece) {
    // Tested before anything is created, so these early returns leave no host object behind.
    if (!Contour || !IsBoardValid()) return;
    if (piece.PieceKind == cPieceBoardCircle) {
        if (piece.CornerListCount() != 2) return;  // the drawing has said so already, or draws it as it stands
        if (!FillContourFromCircle(piece, true)) return;
    } else {
        // An arc corner counts as one corner here. The test comes before Contour is filled and
        // before the region is created.
        if (piece.CornerListCount() < 3) {
            LogMessage("Board cut-out of '" + OwnerName(piece) + "' has fewer than three corners. It is skipped.",
                       cPadsWarning);
            return;
        }
        FillContourFromCorners(piece, true);
    }
    TPCBHandle handle = nullptr;
    ComPtr<IPCB_Region> region = NewObject<IPCB_Region>(eRegionObject, handle);
    if (!region) return;
    region->SetKind(cRegionBoardCutOut);
    region->SetLayer(MultiLayer);
    SetRegionOutline(*region);
    if (!AddPrimitiveToParent(boardHandle_, region.get())) {
        DestroyObject(region.get());
        return;
    }
    // The rectangle is read back from the host region, and only when events are logged, as nothing
    // else needs it.
    if (LogsEvents()) {
        TCoordRect r{};
        region->GetBoundingRectangle(r);
        LogMessage("Board cut-out added, Bounding Rect: " + CoordXToText(r.Left) + ", " + CoordYToText(r.Bottom) +
                       "   " + CoordXToText(r.Right) + ", " + CoordYToText(r.Top),
                   cPadsEvent);
    }
}

// Returns a region that has layer and outline but no parent. The caller takes it over;
// AddKeepOutRegion marks it as a keep-out and either adds it or destroys it.
ComPtr<IPCB_Region> TPadsTranslator::CreateKeepOutRegion(TPadsLinePolygon& piece, TPCBHandle owner) {
    TPCBHandle handle = nullptr;
    ComPtr<IPCB_Region> region = NewObject<IPCB_Region>(eRegionObject, handle);
    if (!region || !Contour) return nullptr;
    region->SetLayer(GetHostLayer(piece.Layer));
    FillContourFromCorners(piece, OnBoard(owner));
    SetRegionOutline(*region);
    return region;
}

ComPtr<IPCB_Region> TPadsTranslator::CreateKeepOutCircleRegion(TPadsLinePolygon& piece, TPCBHandle owner) {
    if (!Contour) return nullptr;
    // The contour is filled before the region is created, the reverse of the polygon case, so a
    // circle with a wrong number of corners leaves nothing to destroy.
    if (!FillContourFromCircle(piece, OnBoard(owner))) return nullptr;
    TPCBHandle handle = nullptr;
    ComPtr<IPCB_Region> region = NewObject<IPCB_Region>(eRegionObject, handle);
    if (!region) return nullptr;
    region->SetLayer(GetHostLayer(piece.Layer));
    SetRegionOutline(*region);
    return region;
}

// The last step for polygon and circle keep-outs alike. It accepts null and does nothing then, so
// its callers can pass on the result of a failed creation untested.
void TPadsTranslator::AddKeepOutRegion(ComPtr<IPCB_Region> region, TPCBHandle owner) {
    if (!region) return;
    TV7_Layer layer = NoLayer;
    region->GetLayer(layer);
    // The layer is read back from the region because the piece is not at hand here. A keep-out for
    // all layers belongs on the keep-out layer.
    if (layer == MultiLayer) region->SetLayer(KeepOutLayer);
    region->SetKeepout(true);
    if (!AddPrimitiveToParent(owner, region.get())) DestroyObject(region.get());
}

void TPadsTranslator::AddKeepOutPolygon(TPadsLinePolygon& piece, TPCBHandle owner) {
    AddKeepOutRegion(CreateKeepOutRegion(piece, owner), owner);
}

void TPadsTranslator::AddKeepOutCircle(TPadsLinePolygon& piece, TPCBHandle owner) {
    AddKeepOutRegion(CreateKeepOutCircleRegion(piece, owner), owner);
}

// A placement keep-out of the board as a room on the top layer. Every
// point corner is a vertex; a last corner repeating the first closes the
// outline and is dropped, otherwise the outline closes by itself.
void TPadsTranslator::CreateRoom(TPadsLinePolygon& piece) {
    // The room is built in host units in a local list first; the rule is created only once enough
    // vertices are known to remain.
    if (!server_) return;
    const TPadsAbstractComplexPolygon* shape = piece.GetOwnerShape();
    const AnsiString name = shape ? shape->Name : AnsiString();
    std::vector<TPolySegment> vertices;
    const double ox = shape ? shape->X : 0, oy = shape ? shape->Y : 0;
    for (int i = 0; i < piece.CornerListCount(); ++i)
        if (const TPadsLinePrimitive* c = piece.GetCorner(i); c && !c->IsArc)
            vertices.push_back(LineVertex(ToBoardX(ox + c->X), ToBoardY(oy + c->Y)));
    // The comparison is made after conversion to host units, so ends that differ by less than the
    // conversion resolves count as equal. A square given as five corners leaves four vertices.
    if (vertices.size() >= 2 && vertices.back().vx == vertices.front().vx && vertices.back().vy == vertices.front().vy)
        vertices.pop_back();
    // Counted after the closing corner has gone: A, B, C, A leaves three vertices and passes,
    // while A, B, A leaves two and is skipped.
    if (vertices.size() < 3) {
        LogMessage("Room from keep-out '" + name + "' has fewer than three corners. The room is skipped.", cPadsError);
        return;
    }
    IPCB_Rule* raw = nullptr;
    if (FAILED(server_->PCBRuleFactory(22, raw)) || !raw) return;
    ComPtr<IPCB_Rule> rule = ComPtr<IPCB_Rule>::attach(raw);
    // The room calls need the room interface of the new rule. If the rule does not offer it, the
    // rule is destroyed, since it is not on the board yet.
    ComPtr<IPCB_RoomRule> room = rule.as<IPCB_RoomRule>();
    if (!room) {
        DestroyObject(rule.get());
        return;
    }
    // The count comes first, because the segments are then written by index into the places it
    // makes.
    room->SetPointCount(static_cast<int32_t>(vertices.size()));
    for (size_t i = 0; i < vertices.size(); ++i) room->SetSegment(static_cast<int32_t>(i), vertices[i]);
    room->SetRoomSetting(1);
    room->SetLayer(TopLayer);
    room->SetName(AnsiToWide("Room: " + name));
    // By now the rule exists, so an invalid board means destroying it and not merely returning.
    if (!IsBoardValid()) {
        DestroyObject(rule.get());
        return;
    }
    Board->AddPCBObject(rule.get());
    if (LogsEvents()) {
        TCoordRect r{};
        for (size_t i = 0; i < vertices.size(); ++i) {
            const TPolySegment& v = vertices[i];
            // The first vertex seeds the rectangle. Starting from zeros would pull the origin into
            // the bounds of a room that lies away from it.
            if (i == 0) r = {v.vx, v.vy, v.vx, v.vy};
            r.Left = std::min(r.Left, v.vx);
            r.Right = std::max(r.Right, v.vx);
            r.Bottom = std::min(r.Bottom, v.vy);
            r.Top = std::max(r.Top, v.vy);
        }
        LogMessage("Room Added, Bounding Rect: " + CoordXToText(r.Left) + ", " + CoordYToText(r.Bottom) + "   " +
                       CoordXToText(r.Right) + ", " + CoordYToText(r.Top),
                   cPadsEvent);
    }
}

// Pairs the host layers of the top and bottom assembly layers. A second import into the same board
// adds nothing, because the pair is looked up before it is added.
void TPadsTranslator::CreateMechanicalLayerPairs() {
    if (!IsBoardValid() || !Structure) return;
    const TV7_Layer top = GetHostLayer(Structure->GetAssemblyLayer(-100));
    const TV7_Layer bottom = GetHostLayer(Structure->GetAssemblyLayer(-110));
    IPCB_MechanicalLayerPairs* raw = nullptr;
    if (FAILED(Board->GetMechanicalPairs(raw)) || !raw) return;
    ComPtr<IPCB_MechanicalLayerPairs> pairs = ComPtr<IPCB_MechanicalLayerPairs>::attach(raw);
    int32_t count = 0;
    pairs->GetCount(count);
    // A pair needs both sides; if either assembly layer has no host layer, nothing is added and no
    // message is written.
    if (IsNoLayer(top) || IsNoLayer(bottom)) return;
    // Importing into a board that has pairs already goes on; the pair is
    // only added when it is missing.
    if (count > 0) LogMessage("The board already has mechanical layer pairs.", cPadsWarning);
    bool defined = false;
    pairs->PairDefined(top, bottom, defined);
    int32_t index = 0;
    if (!defined) pairs->AddPair(top, bottom, index);
}

// ---------------------------------------------------------------------------
// Board outline

ComPtr<IPCB_BoardOutline> TPadsTranslator::ValidOutline() const {
    // Gives the outline object only after its kind has been confirmed. The kind starts at 0, so a
    // query that fails without setting it rejects the object too.
    if (!IsBoardValid()) return nullptr;
    IPCB_BoardOutline* raw = nullptr;
    if (FAILED(Board->GetBoardOutline(raw)) || !raw) return nullptr;
    ComPtr<IPCB_BoardOutline> outline = ComPtr<IPCB_BoardOutline>::attach(raw);
    uint8_t kind = 0;
    outline->GetObjectKind(kind);
    return kind == eBoardOutlineObject ? outline : nullptr;
}

// Grows the outline by one and writes into the new last place: with three points the count becomes
// 4 and the vertex goes to index 3. If the outline can't grow, nothing is written.
void TPadsTranslator::AppendOutlineVertex(IPCB_BoardOutline& outline, const TPolySegment& vertex) {
    int32_t count = 0;
    outline.GetPointCount(count);
    if (FAILED(outline.SetPointCount(count + 1))) return;
    outline.SetSegment(count, vertex);
}

// The first corner with a width sets the width of the whole outline; later corners find it
// non-zero and leave it. This works because CreateBoardOutline resets the width to 0 beforehand.
void TPadsTranslator::TakeOutlineWidth(IPCB_BoardOutline& outline, const TPadsLinePrimitive& corner) {
    TCoord width = 0;
    outline.GetLineWidth(width);
    if (width == 0) outline.SetLineWidth(ToBoardLength(GetLineWidth(&corner)));
}

void TPadsTranslator::AddVertexToBoardOutline(IPCB_BoardOutline& outline, const TPadsLinePrimitive& corner) {
    TakeOutlineWidth(outline, corner);
    const TPadsAbstractComplexPolygon* shape = corner.GetOwnerShape();
    const double ox = shape ? shape->X : 0, oy = shape ? shape->Y : 0;
    AppendOutlineVertex(outline, LineVertex(ToBoardX(ox + corner.X), ToBoardY(oy + corner.Y)));
}

// Replaces an arc by vertices on it, measured from the centre of its bounding box, and appends
// them in the direction of the sweep.
void TPadsTranslator::AddArcToBoardOutline(IPCB_BoardOutline& outline, const TPadsLinePrimitive& corner) {
    TakeOutlineWidth(outline, corner);
    const TPadsAbstractComplexPolygon* shape = corner.GetOwnerShape();
    const double ox = shape ? shape->X : 0, oy = shape ? shape->Y : 0;
    const double r = ToBoardLength(std::max((corner.ArcY2 - corner.ArcY1) / 2, (corner.ArcX2 - corner.ArcX1) / 2));
    const TCoord cx = ToBoardX((corner.ArcX1 + corner.ArcX2) / 2 + ox);
    const TCoord cy = ToBoardY((corner.ArcY1 + corner.ArcY2) / 2 + oy);
    // Angles are in tenths of a degree here. A start that is no number becomes 0, and the clamped
    // sweep limits the loops below to one turn.
    const double start = std::isfinite(corner.StartAngle) ? corner.StartAngle / 10 : 0;
    const double sweep = ClampSweep(corner.SweepAngle / 10), end = start + sweep;
    auto add = [&](double a) {
        const float rad = AngleToRadians(a);
        AppendOutlineVertex(outline, LineVertex(cx + static_cast<TCoord>(std::lround(std::cos(static_cast<double>(rad)) * r)),
                                                cy + static_cast<TCoord>(std::lround(std::sin(static_cast<double>(rad)) * r))));
    };
    if (sweep > 0)
        for (double a = start; a < end; a += 4) add(a);
    else
        for (double a = start; a > end; a -= 4) add(a);
    // The loops stop short of the end, so the end vertex is added here exactly once, even when the
    // sweep is no multiple of 4. A sweep of 90 from 0 gives 23 vertices from 0 to 88 and then the
    // one at 90; a sweep of 0 gives this one alone.
    add(end);
}

// The four quarter arcs of a circle given by the ends P1, P2 of a diameter,
// starting at P1: each quarter starts where the one before ends, at the
// angle of P1 plus a quarter turn each, so that the arcs run through their
// own vertices whatever the direction of the diameter. False for a circle
// of no size.
bool TPadsTranslator::CircleQuarters(const TPadsLinePrimitive& corner, double x2, double y2,
                                     TPolySegment (&vertices)[5]) {
    const TPadsAbstractComplexPolygon* shape = corner.GetOwnerShape();
    const double ox = shape ? shape->X : 0, oy = shape ? shape->Y : 0;
    // Both ends are relative to the same owner origin, so it is added to each before the centre is
    // worked out.
    const double p1x = ox + corner.X, p1y = oy + corner.Y, p2x = ox + x2, p2y = oy + y2;
    double mx = 0, my = 0, radius = 0;
    CircleOfDiameter(p1x, p1y, p2x, p2y, mx, my, radius);
    const TCoord r = ToBoardLength(radius);
    // The radius is tested in host units, so a circle so small that it converts to 0 is refused as
    // well.
    if (!std::isfinite(radius) || r <= 0) {
        LogMessage("Invalid circle definition in '" + (shape ? shape->Name : AnsiString()) +
                       "'. The circle is skipped.",
                   cPadsError);
        return false;
    }
    const TCoord ax = ToBoardX(p1x), ay = ToBoardY(p1y);
    const TCoord cx = ToBoardX(mx), cy = ToBoardY(my);
    const TCoord bx = ToBoardX(p2x), by = ToBoardY(p2y);
    // The direction of P1 seen from the centre. With P1 at (100, 0) and P2 at (0, 0) it is 0, and
    // the quarters run 0-90, 90-180, 180-270 and 270-360.
    const double a1 = AxisSnappedAngle(std::atan2(p1y - my, p1x - mx) * 180 / cPi);
    for (int q = 0; q < 4; ++q) {
        double start = a1 + 90.0 * q, end = start + 90;
        const double rad = start * cPi / 180;
        NormalizeAngle(start);
        NormalizeAngle(end);
        TPolySegment& s = vertices[q];
        s.Kind = ePolySegmentArc;
        // The first and third quarters start at P1 and P2, which are converted directly so that
        // rounding the radius can't shift them. The other two starts are computed from the centre.
        s.vx = q == 0 ? ax : q == 2 ? bx : cx + static_cast<TCoord>(std::lround(std::cos(rad) * r));
        s.vy = q == 0 ? ay : q == 2 ? by : cy + static_cast<TCoord>(std::lround(std::sin(rad) * r));
        s.cx = cx;
        s.cy = cy;
        s.Radius = r;
        s.Angle1 = start;
        s.Angle2 = end;
    }
    // Repeating P1 makes the outline pass the closure test in CreateBoardOutline, which then drops
    // this fifth vertex again.
    vertices[4] = LineVertex(ax, ay);
    return true;
}

// The last two parameters are y before x, the reverse of CircleQuarters; a call has to keep to
// that order.
bool TPadsTranslator::AddCircleToBoardOutline(IPCB_BoardOutline& outline, const TPadsLinePrimitive& corner, double y2,
                                              double x2) {
    TakeOutlineWidth(outline, corner);
    TPolySegment v[5];
    if (!CircleQuarters(corner, x2, y2, v)) return false;
    // Writes from index 0 and does not append, so the circle takes the place of vertices already
    // in the outline.
    outline.SetPointCount(5);
    for (int i = 0; i < 5; ++i) outline.SetSegment(i, v[i]);
    return true;
}

void TPadsTranslator::CreateBoardOutline(TPadsLinePolygon& piece) {
    ComPtr<IPCB_BoardOutline> outline = ValidOutline();
    if (!outline) return;
    // A circle without its second corner is skipped (its drawing said so)
    // and leaves the outline as it was.
    if (piece.PieceKind == cPieceCircle && piece.CornerListCount() < 2) return;
    // The old outline is cleared only after the checks above. From here on it is rebuilt from the
    // piece or ends up empty.
    outline->Clear();
    outline->SetOutlineSettings(0, 100000, 4);
    outline->SetLineWidth(0);
    outline->SetPointCount(0);
    const bool circle = piece.PieceKind == cPieceCircle;
    bool circleDone = false, valid = true;
    for (int i = 0; i < piece.CornerListCount(); ++i) {
        const TPadsLinePrimitive* c = piece.GetCorner(i);
        if (!c) continue;
        if (c->IsArc) {
            AddArcToBoardOutline(*outline, *c);
        } else if (!circle || circleDone) {
            // Reached by point corners of ordinary pieces, and in a circle piece by those that
            // follow the finished circle.
            AddVertexToBoardOutline(*outline, *c);
        } else {
            const TPadsLinePrimitive* next = piece.GetCorner(i + 1);
            if (!next) {
                // The piece's own drawing has said so already.
                valid = false;
                break;
            }
            if (!AddCircleToBoardOutline(*outline, *c, next->Y, next->X)) {
                valid = false;
                break;
            }
            // The circle has used up the next corner as well, so the loop must step over it.
            ++i;
            circleDone = true;
        }
    }
    int32_t n = 0;
    outline->GetPointCount(n);
    TPolySegment first, last;
    // Closure is judged on exact host units. A rectangle given as five corners has n = 5, its
    // first and last vertices agree, and four vertices remain.
    const bool closed = valid && n >= 2 && SUCCEEDED(outline->GetSegment(0, first)) &&
                        SUCCEEDED(outline->GetSegment(n - 1, last)) && first.vx == last.vx && first.vy == last.vy;
    if (closed) {
        outline->SetPointCount(n - 1);
    } else {
        outline->Clear();
        outline->SetPointCount(0);
        // When valid is false the circle has been reported already, so a second message would
        // mislead.
        if (valid) LogMessage("Board Outline is not a closed polyline.  Board outline will be skipped", cPadsWarning);
    }
    outline->Invalidate();
    ZoomBoardView();
}

namespace {

// The PCB editor view of the board: the view of the PCB module's document
// whose file is the board's.
ComPtr<IServerDocumentView> FindPcbEditorView(IPCB_Board& board) {
    // Null means that some step found nothing: no client, no PCB module, or no document with the
    // board's file name. The search ends at the first document that matches.
    ComPtr<IClient> client = GetClient();
    if (!client) return nullptr;
    IServerModule* raw = nullptr;
    if (FAILED(client->GetServerModuleByName(u"PCB", raw)) || !raw) return nullptr;
    ComPtr<IServerModule> module = ComPtr<IServerModule>::attach(raw);
    WideString boardFile;
    board.GetFileName(boardFile);
    int32_t count = 0;
    module->GetDocumentCount(count);
    for (int32_t i = 0; i < count; ++i) {
        IServerDocument* rawDocument = nullptr;
        if (FAILED(module->GetDocument(i, rawDocument)) || !rawDocument) continue;
        ComPtr<IServerDocument> document = ComPtr<IServerDocument>::attach(rawDocument);
        WideString file;
        document->GetFileName(file);
        if (SameText(WideToAnsiString(file), WideToAnsiString(boardFile)))
            return FindPcbEditorViewOfDocument(document.get());
    }
    return nullptr;
}

}  // namespace

// The board's view shows the new outline: redrawn, then fitted to the board.
void TPadsTranslator::ZoomBoardView() {
    // Board is used without a test here. CreateBoardOutline gets this far only after ValidOutline
    // has checked the board.
    ComPtr<IServerDocumentView> view = FindPcbEditorView(*Board);
    if (!view) return;
    for (const char* action : {"Action = Redraw", "Action = Document"}) {
        // The action is copied because a string literal must not be written to, and the process
        // gets a writable buffer along with its full size.
        char buffer[255] = {};
        std::snprintf(buffer, sizeof buffer, "%s", action);
        RunProcess("PCB:Zoom", buffer, static_cast<int32_t>(sizeof buffer), view.get());
    }
}
