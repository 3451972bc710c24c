/*
 * Derives hole sizes, mask expansions, thermal data and via diameters from the raw pad entries of
 * a stack. The queries scan the pad list and pick entries by layer code and shape group, since one
 * layer can have a plain, a thermal and an anti-pad entry. Those that depend on the board climb to
 * the file structure for the routing layer limit or the mask layers, and have a set answer when
 * the stack is not attached to one. Nothing is cached, so a result follows the pads as they are at
 * the time of the call.
 */
#include "PadsPadStacks.h"

#include <algorithm>
#include <vector>

#include "PadsShapes.h"

// Both objects exist from construction on, so the queries use Pads and Hole without a null test.
TPadStack::TPadStack(TPADSItem* parent) : TPADSItem(parent), Pads(new TList_AutoDestructItems), Hole(new TPadHoleDef) {}

TPadStack::~TPadStack() {
    delete Pads;
    delete Hole;
}

TPadsAbstractComplexPolygon* TPadStack::GetOwnerShape() const { return Parent ? Parent->GetOwnerShape() : nullptr; }

TPad* TPadStack::GetPad(int index) const { return Pads->ItemAs<TPad>(index); }

// The first entry on the layer wins, whatever its shape. Use the GetPlainPad methods when a
// thermal or anti-pad entry on the same layer must not be picked.
TPad* TPadStack::FindPad(int32_t layer) const {
    for (int i = 0; i < PadCount(); ++i)
        if (GetPad(i)->Layer == layer) return GetPad(i);
    return nullptr;
}

// A result of 0 can mean either no pad on the layer or a pad of zero length.
double TPadStack::GetPadLength(int32_t layer) const {
    const TPad* pad = FindPad(layer);
    return pad ? pad->Length : 0;
}

double TPadStack::GetPlainPadWidth(int32_t layer) const {
    // Passes over thermal and anti-pad entries. If a layer has shape 6 with width 80 and then
    // shape 0 with width 60, the result is 60, where FindPad would stop at the first.
    for (int i = 0; i < PadCount(); ++i)
        if (GetPad(i)->Layer == layer && IsPlainPadShape(GetPad(i)->Shape)) return GetPad(i)->Width;
    return 0;
}

uint8_t TPadStack::GetPlainPadShape(int32_t layer) const {
    for (int i = 0; i < PadCount(); ++i)
        if (GetPad(i)->Layer == layer && IsPlainPadShape(GetPad(i)->Shape)) return GetPad(i)->Shape;
    // 0 is also the value of cPadRound, so the shape alone does not tell a round pad from no plain
    // pad.
    return 0;
}

double TPadStack::GetHoleSize() const {
    const TPad* top = FindPad(cPadsPadLayerTop);
    return top ? top->Drill : 0;
}

// True for a stack with no drill and exactly one sized plain pad, which must not be the inner
// entry. The index is set as soon as a first pad is found and stays set if a second one ends the
// search, so read it only after true.
bool TPadStack::IsSmdPad(int& index) const {
    index = -1;
    if (Hole->Drill != 0) return false;
    int found = 0;
    for (int i = 0; i < PadCount(); ++i) {
        const TPad* pad = GetPad(i);
        if (!pad->IsSizedPlain()) continue;
        if (pad->Layer == cPadsPadLayerInner) return false;
        if (++found > 1) return false;
        index = i;
    }
    return found == 1;
}

bool TPadStack::IsSurfacePad(int& index) const {
    index = -1;
    const TPadsFileStructure* root = GetFileStructure(this);
    // Without a file structure the answer is true but index stays -1. Callers have to rule that
    // out before passing the index to GetPad.
    if (!root) return true;
    const int32_t maxLayer = root->Board->MaxRoutingLayer;
    bool top = false, bottom = false;
    for (int i = 0; i < PadCount(); ++i) {
        const TPad* pad = GetPad(i);
        if (!pad->IsSizedPlain()) continue;
        if (pad->Layer == cPadsPadLayerTop) {
            top = true;
            index = i;
        } else if (pad->Layer == cPadsPadLayerBottom) {
            bottom = true;
            // A sized pad on any other layer below the routing limit disqualifies the stack;
            // layers at or above the limit are ignored.
            index = i;
        } else if (pad->Layer < maxLayer) {
            index = -1;
            return false;
        }
    }
    // Equal flags mean pads on both sides or on neither. Only a pad on exactly one side counts as
    // a surface pad.
    if (top == bottom) {
        index = -1;
        return false;
    }
    return true;
}

// Returns whether the pads up to the routing limit agree, and gives a rotation even when they do
// not. The root test has to come before IsSurfacePad, which would otherwise answer true with index
// -1.
bool TPadStack::GetCommonRotation(double& rotation) const {
    rotation = 0;
    const TPadsFileStructure* root = GetFileStructure(this);
    if (!root) return true;
    int surface = -1;
    if (IsSurfacePad(surface)) {
        rotation = GetPad(surface)->FingerRotation;
        return true;
    }
    if (PadCount() == 0) return true;
    const int32_t maxLayer = root->Board->MaxRoutingLayer;
    const TPad* first = GetPad(0);
    rotation = first->FingerRotation;
    double topValue = first->Layer == cPadsPadLayerTop ? first->FingerRotation : 0;
    bool haveFallback = false;
    double fallback = 0;
    bool result = true;
    for (int i = 1; i < PadCount(); ++i) {
        const TPad* pad = GetPad(i);
        // Must run before the comparison, which takes topValue as the new rotation when the top
        // pad is the one that differs.
        if (pad->Layer == cPadsPadLayerTop) topValue = pad->FingerRotation;
        if (pad->FingerRotation != rotation && pad->Layer <= maxLayer) {
            result = false;
            if (pad->Layer == cPadsPadLayerTop) {
                rotation = topValue;
            } else {
                fallback = pad->FingerRotation;
                haveFallback = true;
            }
        }
    }
    // A nonzero rotation is preferred over 0. Pads at 0, 90 and 0, none of them on top, return
    // false with a rotation of 90.
    if (rotation == 0 && haveFallback) rotation = fallback;
    return result;
}

bool TPadStack::HasOffsetPadAboveRoutingLayers() const {
    const TPadsFileStructure* root = GetFileStructure(this);
    if (!root) return false;
    for (int i = 0; i < PadCount(); ++i)
        if (GetPad(i)->FingerOffset != 0 && GetPad(i)->Layer > root->Board->MaxRoutingLayer) return true;
    return false;
}

double TPadStack::GetPasteMaskExpansion() const {
    int index = -1;
    // The index test repeats the guard because IsSurfacePad can return true with -1.
    if (!IsSurfacePad(index) || index < 0) return 0;
    const TPadsFileStructure* root = GetFileStructure(this);
    if (!root) return 0;
    const TPad* pad = GetPad(index);
    const int32_t maskLayer =
        root->GetPasteMaskLayer(pad->Layer == cPadsPadLayerTop ? cPadsLayerTop : cPadsLayerBottom);
    const TPad* mask = FindPad(maskLayer);
    if (!mask) return 0;
    // The smaller growth of the two directions counts, and it is the full difference, not half. A
    // 60 by 80 pad with a 64 by 82 mask gives min(4, 2) = 2; a mask smaller than the pad gives a
    // negative value.
    return std::min(mask->Width - pad->Width, mask->Length - pad->Length);
}

double TPadStack::GetSolderMaskExpansion() const {
    const TPadsFileStructure* root = GetFileStructure(this);
    if (!root) return 0;
    // Compares the larger dimension of mask and copper on one side. The 0.0 literals matter: every
    // return of the lambda must have the same type, and a plain 0 would be an int.
    auto side = [&](int32_t copperLayer, int32_t sideCode, bool& hasMask) {
        const TPad* copper = FindPad(copperLayer);
        const TPad* mask = FindPad(root->GetSolderMaskLayer(sideCode));
        hasMask = mask != nullptr;
        if (!copper || !mask) return 0.0;
        const double c = std::max(copper->Width, copper->Length);
        if (c <= 0) return 0.0;
        return std::max(mask->Width, mask->Length) - c;
    };
    bool topMask = false, bottomMask = false;
    const double top = side(cPadsPadLayerTop, cPadsLayerTop, topMask);
    const double bottom = side(cPadsPadLayerBottom, cPadsLayerBottom, bottomMask);
    // With a mask on one side only, that side decides alone. A top value of -4 is returned as it
    // is, whereas the maximum with the unused bottom 0 would hide it.
    if (topMask && !bottomMask) return top;
    if (bottomMask && !topMask) return bottom;
    return std::max(top, bottom);
}

// Uses the first thermal entry that is on neither outer side. The four outputs are written only
// when the result is true.
bool TPadStack::GetInnerThermal(int32_t& spokeCount, double& spokeWidth, double& gap, double& expansion) const {
    for (int i = 0; i < PadCount(); ++i) {
        const TPad* pad = GetPad(i);
        if (!IsThermalPadShape(pad->Shape) || pad->Layer == cPadsPadLayerBottom || pad->Layer == cPadsPadLayerTop)
            continue;
        // Spokes are reduced to two or four: 0 to 2 become 2, and 3 or more become 4.
        spokeCount = pad->SpokeCount > 2 ? 4 : 2;
        spokeWidth = pad->SpokeWidth;
        // Width acts as the inner and Length as the outer diameter. A hole of 30, Width 50 and
        // Length 80 give an expansion of 10 and a gap of 15.
        expansion = (pad->Width - GetHoleSize()) / 2;
        gap = (pad->Length - pad->Width) / 2;
        return true;
    }
    return false;
}

bool TPadStack::GetAntiPadClearance(double& clearance) const {
    for (int i = 0; i < PadCount(); ++i) {
        const TPad* pad = GetPad(i);
        if (!IsAntiPadShape(pad->Shape) || pad->Layer == cPadsPadLayerBottom || pad->Layer == cPadsPadLayerTop)
            continue;
        // Half the excess over the hole, on one side: a 70 by 60 anti-pad around a hole of 30
        // gives 20. GetHoleSize is virtual, so a via uses its own drill.
        clearance = (std::max(pad->Length, pad->Width) - GetHoleSize()) / 2;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Vias

TPadsVia::TPadsVia(TPADSItem* board) : TPadStack(board) {}

// The via's own drill takes precedence. If it is 0, the smallest pad drill is used: 20, 12 and 15
// give 12.
double TPadsVia::GetHoleSize() const {
    if (Drill != 0) return Drill;
    if (PadCount() == 0) return 0;
    double smallest = GetPad(0)->Drill;
    for (int i = 1; i < PadCount(); ++i) smallest = std::min(smallest, GetPad(i)->Drill);
    return smallest;
}

double TPadsVia::GetViaDiameter() const {
    const TPadsFileStructure* root = GetFileStructure(this);
    if (IsThroughVia()) {
        // A via without pad lines has no size.
        if (PadCount() == 0) return 0;
        const int32_t maxLayer = root ? root->Board->MaxRoutingLayer : 0;
        // The first pad seeds the minimum whatever its layer; later pads count only up to the
        // routing limit.
        double result = GetPad(0)->Length;
        for (int i = 1; i < PadCount(); ++i) {
            const TPad* pad = GetPad(i);
            if (pad->Layer <= maxLayer && pad->Length < result) result = pad->Length;
        }
        return result;
    }
    if (!root) return 0;
    const int n = root->Layers->Count();
    if (n < 1 || StartLayer < 0 || StartLayer > n || EndLayer < 0 || EndLayer > n) return 0;
    // One slot more than there are layers, so a layer number is its own index. -1 means no entry,
    // and slot 0 always keeps it.
    std::vector<double> sizes(static_cast<size_t>(n) + 1, -1.0);
    double topLength = -1, innerLength = -1, bottomLength = -1;
    for (int i = 0; i < PadCount(); ++i) {
        const TPad* pad = GetPad(i);
        if (pad->Layer >= 1 && pad->Layer <= n) sizes[static_cast<size_t>(pad->Layer)] = pad->Length;
        if (pad->Layer == cPadsPadLayerTop) topLength = pad->Length;
        if (pad->Layer == cPadsPadLayerInner) innerLength = pad->Length;
        if (pad->Layer == cPadsPadLayerBottom) bottomLength = pad->Length;
    }
    double result = 0;
    bool have = false;
    // The have flag is needed because result starts at 0, which would otherwise win every minimum.
    auto contribute = [&](double value) {
        if (value == -1) return;
        if (!have || value < result) result = value;
        have = true;
    };
    // A pad on the exact layer goes before the general top, inner or bottom entry. For a partial
    // via from 2 to 4 with 24 on layer 3 and general lengths 30, 26 and 28, the candidates are 30,
    // 24 and 28, so the diameter is 24.
    contribute(sizes[static_cast<size_t>(StartLayer)] != -1 ? sizes[static_cast<size_t>(StartLayer)] : topLength);
    for (int layer = StartLayer + 1; layer < EndLayer; ++layer)
        contribute(sizes[static_cast<size_t>(layer)] != -1 ? sizes[static_cast<size_t>(layer)] : innerLength);
    contribute(sizes[static_cast<size_t>(EndLayer)] != -1 ? sizes[static_cast<size_t>(EndLayer)] : bottomLength);
    return result;
}

double TPadsVia::GetLargestPadWidth() const {
    double result = 0;
    for (int i = 0; i < PadCount(); ++i) result = std::max(result, GetPad(i)->Width);
    return result;
}
