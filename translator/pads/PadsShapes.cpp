/*
 * Holds the tree of drawn shapes, linked upward through Parent and downward through owned lists,
 * and answers questions that need more than one level of it. A corner's layer comes from the
 * owning shape if that has one, else from the piece. Arc queries turn corner data into position,
 * radius and angles, shifted by the shape's own position. Net and rule queries go from the shape's
 * net name to the board in the file structure. Default line widths depend on the global
 * CurrentDecalUnits, which must be right before the width is asked for.
 */
#include "PadsShapes.h"

#include <cmath>

#include "PadsPadStacks.h"
#include "PadsParts.h"

uint8_t CurrentDecalUnits = cPadsUnitsBasic;

// ---------------------------------------------------------------------------
// Shape items

TPadsAbstractComplexPolygon::TPadsAbstractComplexPolygon(TPADSItem* board)
    : TPADSItem(board), Pieces(new TList_AutoDestructItems), Texts(new TList_AutoDestructItems) {}

TPadsAbstractComplexPolygon::~TPadsAbstractComplexPolygon() {
    delete Pieces;
    delete Texts;
}

TPadsAbstractComplexPolygon* TPadsAbstractComplexPolygon::GetOwnerShape() const {
    return const_cast<TPadsAbstractComplexPolygon*>(this);
}

TPadsAbstractPolygon* TPadsAbstractComplexPolygon::GetPiece(int index) const {
    return Pieces->ItemAs<TPadsAbstractPolygon>(index);
}

TPadsText* TPadsAbstractComplexPolygon::GetShapeText(int index) const { return Texts->ItemAs<TPadsText>(index); }

// Board outlines and keep-outs force the board layer on their corners. Other kinds return
// cPadsNoLayer, which makes TPadsLinePrimitive::GetLayer ask the piece instead.
int32_t TPADSLine::GetLayer() const {
    return (LineKind == cLineKindBoard || LineKind == cLineKindKeepOut) ? cPadsLayerBoard : cPadsNoLayer;
}

TPADSFootPrint::TPADSFootPrint(TPADSItem* board)
    : TPadsAbstractComplexPolygon(board),
      Pins(new TList_AutoDestructItems),
      PadStacks(new TList_AutoDestructItems),
      Labels(new TPADSLabelList(this)) {}

TPADSFootPrint::~TPADSFootPrint() {
    delete Pins;
    delete PadStacks;
    delete Labels;
}

TPadsPin* TPADSFootPrint::GetPin(int index) const { return Pins->ItemAs<TPadsPin>(index); }
TPadStack* TPADSFootPrint::GetPadStack(int index) const { return PadStacks->ItemAs<TPadStack>(index); }

// Linear search; with duplicate pin numbers the first stack in list order wins, and null means
// that the number has no stack of its own.
TPadStack* TPADSFootPrint::FindPadStack(int32_t pinNumber) const {
    for (int i = 0; i < PadStacks->Count(); ++i)
        if (GetPadStack(i)->PinNumber == pinNumber) return GetPadStack(i);
    return nullptr;
}

// ---------------------------------------------------------------------------
// Pieces

TPadsAbstractPolygon::TPadsAbstractPolygon(TPADSItem* shape) : TPADSItem(shape), Corners(new TList_AutoDestructItems) {}

TPadsAbstractPolygon::~TPadsAbstractPolygon() { delete Corners; }

// From file version 14 on, a keep-out on all or on inner layers is reported as a board-layer one;
// in older files, and with no file structure above the piece, the stored layer is returned
// unchanged.
int32_t TPadsAbstractPolygon::GetLayer() const {
    if (PieceKind == cPieceKeepOutClosed || PieceKind == cPieceKeepOutCircle) {
        const TPadsFileStructure* root = GetFileStructure(this);
        if (root && root->FileVersion >= 14 && (Layer == cPadsLayerAll || Layer == cPadsLayerInner))
            return cPadsLayerBoard;
    }
    return Layer;
}

// Null when the parent is not a shape, so callers must test the result.
TPadsAbstractComplexPolygon* TPadsAbstractPolygon::GetOwnerShape() const {
    return dynamic_cast<TPadsAbstractComplexPolygon*>(Parent);
}

TPadsLinePrimitive* TPadsAbstractPolygon::GetCorner(int index) const {
    return Corners->ItemAs<TPadsLinePrimitive>(index);
}

// The net belongs to the shape, not the piece. A shape without a net name gives null, and FindRule
// then gives null too.
TPadsSignal* TPadsAbstractPolygon::GetSignal() const {
    const TPadsFileStructure* root = GetFileStructure(this);
    const TPadsAbstractComplexPolygon* shape = GetOwnerShape();
    if (!root || !shape || shape->NetName.empty()) return nullptr;
    return root->Board->FindSignal(shape->NetName);
}

TPadsRule* TPadsAbstractPolygon::FindRule(uint8_t kind) const {
    const TPadsSignal* signal = GetSignal();
    return signal ? signal->FindRule(kind) : nullptr;
}

bool TPadsPourPolygon::GetArc(int index, TPadsArcGeometry& arc) const {
    // The arc's corner is its centre; the corners before and after it lie
    // on the arc. An arc corner at either end of the list has no such
    // neighbour and gives no arc.
    const TPadsLinePrimitive* corner = GetCorner(index);
    const TPadsLinePrimitive* before = GetCorner(index - 1);
    const TPadsLinePrimitive* after = GetCorner(index + 1);
    const TPadsAbstractComplexPolygon* shape = GetOwnerShape();
    arc = TPadsArcGeometry();
    if (!corner || !before || !after) return false;
    arc.X = (shape ? shape->X : 0) + corner->X;
    arc.Y = (shape ? shape->Y : 0) + corner->Y;
    const double r1 = std::hypot(before->X - corner->X, before->Y - corner->Y);
    const double r2 = std::hypot(after->X - corner->X, after->Y - corner->Y);
    // The two neighbours may lie at slightly different distances from the centre; the larger one
    // is taken. Distances of 50 and 50.2 give a radius of 50.2.
    arc.Radius = r1 > r2 ? r1 : r2;
    // Angles are stored in tenths, so a stored 900 becomes 90.
    arc.Start = corner->StartAngle / 10;
    arc.Sweep = corner->SweepAngle / 10;
    return true;
}

// Here the corner carries the box around the arc's full circle, so no neighbours are needed. X and
// Y are the box's first corner, and CenterOffset leads from there to the centre: ArcX1 = 100 and
// ArcX2 = 300 give radius 100, X = 100 and a centre at 200. The half sizes are signed, so the
// first corner must be the lower one.
bool TPadsLinePolygon::GetArc(int index, TPadsArcGeometry& arc) const {
    const TPadsLinePrimitive* corner = GetCorner(index);
    const TPadsAbstractComplexPolygon* shape = GetOwnerShape();
    arc = TPadsArcGeometry();
    if (!corner) return false;
    const double hx = (corner->ArcX2 - corner->ArcX1) / 2;
    const double hy = (corner->ArcY2 - corner->ArcY1) / 2;
    arc.Radius = hx > hy ? hx : hy;
    arc.CenterOffset = arc.Radius;
    arc.X = corner->ArcX1 + (shape ? shape->X : 0);
    arc.Y = corner->ArcY1 + (shape ? shape->Y : 0);
    arc.Start = corner->StartAngle / 10;
    arc.Sweep = corner->SweepAngle / 10;
    return true;
}

// ---------------------------------------------------------------------------
// Corners

int32_t TPadsLinePrimitive::GetLayer() const {
    // The shape's layer goes first: a corner of a board outline is on the board layer whatever
    // layer its piece names.
    if (const TPadsAbstractComplexPolygon* shape = GetOwnerShape()) {
        const int32_t layer = shape->GetLayer();
        if (layer != cPadsNoLayer) return layer;
    }
    return Parent ? Parent->GetLayer() : cPadsNoLayer;
}

TPadsAbstractComplexPolygon* TPadsLinePrimitive::GetOwnerShape() const {
    return Parent ? Parent->GetOwnerShape() : nullptr;
}

// Unlike the corner's own GetLayer, this asks the parent directly and so skips the layer that the
// shape would force.
int32_t GetPieceLayer(const TPadsLinePrimitive* corner) {
    return corner && corner->Parent ? corner->Parent->GetLayer() : cPadsNoLayer;
}

double GetLineWidth(const TPadsLinePrimitive* corner) {
    if (!corner) return 0;
    // A width of 0 counts as not given. A piece's own width is returned as stored, without unit
    // conversion.
    if (const auto* piece = dynamic_cast<const TPadsAbstractPolygon*>(corner->Parent))
        if (piece->Width != 0) return piece->Width;
    const TPadsFileStructure* root = GetFileStructure(corner);
    if (!root) return 0;
    const double width = root->Parameters.DefaultLineWidth;
    const uint8_t from = root->FileUnits;
    const uint8_t to = CurrentDecalUnits;
    if (from == to) return width;
    // Basic units run 38100 to the mil and 1500000 to the millimetre, so a default of 381000 basic
    // units becomes 10 mils.
    double factor = 1;
    if (from == cPadsUnitsBasic && to == cPadsUnitsMils)
        factor = 1.0 / 38100;
    else if (from == cPadsUnitsBasic && to == cPadsUnitsMetric)
        factor = 1.0 / 1500000;
    else if (from == cPadsUnitsMils && to == cPadsUnitsMetric)
        factor = 0.0254;
    else if (from == cPadsUnitsMetric && to == cPadsUnitsMils)
        factor = 39.37007874015748;
    else if (from == cPadsUnitsInches && to == cPadsUnitsMils)
        factor = 1000;
    else if (from == cPadsUnitsInches && to == cPadsUnitsMetric)
        factor = 0.0254 * 1000;
    return width * factor;
}
