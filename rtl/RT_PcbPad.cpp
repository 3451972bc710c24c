/*
 * Moves a pad's values between the wrapper's fields and the host, and answers geometry questions
 * from those fields. An exchange passes the record first, which also settles StackMode, and then
 * the per-layer values in the form that mode calls for. Getters and setters touch only the fields,
 * so a fetch has to come before reading and a store after changing. Corners and axis ends are
 * worked out anew at each request.
 */
#include <algorithm>
#include <cmath>

#include "RT_PcbBinding.h"
#include "RT_PcbPrimitives.h"

namespace {

constexpr double cDegToRad = 0.017453292519943295;

// Rounds in the current rounding mode; by default halves go to the even neighbour, so 2.5 gives 2
// and 3.5 gives 4. The result must fit in 32 bits.
int32_t Nearest(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

bool IsLegacy(uint8_t layer) { return layer < cPcbLegacyLayerCount; }

// The host's entry for a call the pad makes many times or with many values
// (every legacy layer, the pad record's 36 values): while the table is bound
// and the host has the entry, the entry itself, so that the call does not go
// through the binding check and pass its values on once more; else the
// wrapper, which binds again or answers its neutral result as on any other
// call.
template <class F>
F DirectEntry(PcbApiSlot slot, F wrapper) {
    if (!Pcb_ModuleHandle()) return wrapper;
    // The cast checks nothing, so the slot and the wrapper passed in must stand for the same call
    // with the same signature.
    F entry = reinterpret_cast<F>(Pcb_EntryAddress(slot));
    return entry ? entry : wrapper;
}

}  // namespace

TPcbPad::TPcbPad(PcbHandle handle) : TPCBObject(handle) { ObjectKind = ePadObject; }

// One argument list serves both directions, as the host gets pointers to the fields. When the
// record fails, the stack mode is not exchanged and StackMode keeps its former value.
int32_t TPcbPad::ExchangeRecord(uint8_t d) {
    ExchangeBitFields(d);
    const auto queryPad = DirectEntry(PcbSlot_QueryPad, &Pcb_QueryPad);
    int32_t result = queryPad(d, Handle, &StateFlags, &ObjectWord, &Layer.Value, &Net, &Moveable, &ObjectLink, &X, &Y,
                              &TopXSize, &TopYSize, &MidXSize, &MidYSize, &BotXSize, &BotYSize, &HoleSize,
                              &TopShape, &MidShape, &BotShape, PcbText(Name, NameLength), &PadByte1, &PadByte2,
                              &Rotation, PcbText(PadText1, NameLength), PcbText(PadText2, NameLength), &PadValue1,
                              PcbText(PadText3, NameLength), &PadByte3, &PadByte4, &PadValue2, &PadValue5,
                              &PadValue3, &PadValue4, &PadValue6, &PadFlagA, &PadFlagB);
    if (result != 0) return result;
    Pcb_QueryPadStackMode(d, Handle, &StackMode);
    return 0;
}

// With all set, four calls go out for each of the 83 layers, 332 in total; else 83 shape calls and
// three percentage calls, 86 in total. Entries not asked for keep their former values.
void TPcbPad::FetchLayers(bool all) {
    // The loops pass pointers into this wrapper, so the handle is read once
    // here rather than again before every call.
    const PcbHandle handle = Handle;
    const auto queryShape = DirectEntry(PcbSlot_QueryPadOrViaShapeOnLayer, &Pcb_QueryPadOrViaShapeOnLayer);
    const auto queryPercent = DirectEntry(PcbSlot_QueryPadCRPercentageOnLayer, &Pcb_QueryPadCRPercentageOnLayer);
    if (all) {
        const auto querySize = DirectEntry(PcbSlot_QueryPadOrViaSizeOnLayer, &Pcb_QueryPadOrViaSizeOnLayer);
        const auto queryRadius = DirectEntry(PcbSlot_QueryPadCornerRadiusOnLayer, &Pcb_QueryPadCornerRadiusOnLayer);
        for (uint8_t i = 0; i < cPcbLegacyLayerCount; ++i) {
            queryShape(handle, i, &ShapeOnLayer[i]);
            querySize(handle, i, &XSizeOnLayer[i], &YSizeOnLayer[i]);
            queryRadius(handle, i, &CornerRadiusOnLayer[i]);
            queryPercent(handle, i, &CRPercentOnLayer[i]);
        }
    } else {
        for (uint8_t i = 0; i < cPcbLegacyLayerCount; ++i) queryShape(handle, i, &ShapeOnLayer[i]);
        for (uint8_t i : {uint8_t(eTopLayer), uint8_t(eMidLayer30), uint8_t(eBottomLayer)})
            queryPercent(handle, i, &CRPercentOnLayer[i]);
    }
    // The middle percentage is that of the last mid layer.
    TopCRPercent = CRPercentOnLayer[eTopLayer];
    MidCRPercent = CRPercentOnLayer[eMidLayer30];
    BotCRPercent = CRPercentOnLayer[eBottomLayer];
}

// A failed record ends the exchange before any per-layer call; after a good one the answer is 0
// whatever the per-layer calls return.
int32_t TPcbPad::Exchange(uint8_t d) {
    if (int32_t result = ExchangeRecord(d); result != 0) return result;
    const PcbHandle handle = Handle;
    if (d == cPcbFetch) {
        FetchLayers(true);
    } else if (StackMode == cPadStackFull) {
        // A full stack takes its percentages from CRPercentOnLayer. TopCRPercent, MidCRPercent and
        // BotCRPercent are not sent in this mode, so a change made only to them does not reach the
        // host.
        const auto setShape = DirectEntry(PcbSlot_SetPadShapeOnLayer, &Pcb_SetPadShapeOnLayer);
        const auto setSize = DirectEntry(PcbSlot_SetPadSizeOnLayer, &Pcb_SetPadSizeOnLayer);
        const auto setPercent = DirectEntry(PcbSlot_SetCRPctOnLayer, &Pcb_SetCRPctOnLayer);
        for (uint8_t i = 0; i < cPcbLegacyLayerCount; ++i) {
            setShape(handle, i, ShapeOnLayer[i]);
            setSize(handle, i, XSizeOnLayer[i], YSizeOnLayer[i]);
            setPercent(handle, i, CRPercentOnLayer[i]);
        }
    } else {
        const auto setPercent = DirectEntry(PcbSlot_SetCRPctOnLayer, &Pcb_SetCRPctOnLayer);
        for (uint8_t i = 0; i < cPcbLegacyLayerCount; ++i) {
            // The test reads the per-layer shapes, not TopShape, MidShape or BotShape, so the
            // shape table must be filled even for a simple stack. Without a rounded-rectangle
            // layer no percentage is sent.
            if (ShapeOnLayer[i] != cPadShapeRoundedRectangle) continue;
            // The host takes the three corner percentages again for every
            // rounded-rectangle layer of a simple stack.
            setPercent(handle, eTopLayer, TopCRPercent);
            setPercent(handle, eBottomLayer, BotCRPercent);
            setPercent(handle, eMidLayer1, MidCRPercent);
        }
    }
    return 0;
}

// The record comes first because the StackMode it brings decides how much FetchLayers reads. For a
// simple stack the size table is not refreshed, so corners and axis ends need Exchange(cPcbFetch)
// instead.
int32_t TPcbPad::FetchForStore() {
    if (int32_t result = ExchangeRecord(cPcbFetch); result != 0) return result;
    FetchLayers(StackMode == cPadStackFull);
    return 0;
}

bool TPcbPad::GetFlagA() { return PadFlagA != 0; }
void TPcbPad::SetFlagA(bool on) { PadFlagA = on; }
bool TPcbPad::GetFlagB() { return PadFlagB != 0; }
void TPcbPad::SetFlagB(bool on) { PadFlagB = on; }
int32_t TPcbPad::GetTopXSize() { return TopXSize; }
int32_t TPcbPad::GetTopYSize() { return TopYSize; }
int32_t TPcbPad::GetMidXSize() { return MidXSize; }
int32_t TPcbPad::GetMidYSize() { return MidYSize; }
int32_t TPcbPad::GetBotXSize() { return BotXSize; }
int32_t TPcbPad::GetBotYSize() { return BotYSize; }
int32_t TPcbPad::GetHoleSize() { return HoleSize; }
uint8_t TPcbPad::GetTopShape() { return TopShape; }
uint8_t TPcbPad::GetMidShape() { return MidShape; }
uint8_t TPcbPad::GetBotShape() { return BotShape; }
ShortString TPcbPad::GetName() { return Name; }
double TPcbPad::GetRotation() { return Rotation; }
void TPcbPad::SetTopXSize(int32_t v) { TopXSize = v; }
void TPcbPad::SetTopYSize(int32_t v) { TopYSize = v; }
void TPcbPad::SetMidXSize(int32_t v) { MidXSize = v; }
void TPcbPad::SetMidYSize(int32_t v) { MidYSize = v; }
void TPcbPad::SetBotXSize(int32_t v) { BotXSize = v; }
void TPcbPad::SetBotYSize(int32_t v) { BotYSize = v; }
void TPcbPad::SetHoleSize(int32_t v) { HoleSize = v; }
void TPcbPad::SetTopShape(uint8_t v) { TopShape = v; }
void TPcbPad::SetMidShape(uint8_t v) { MidShape = v; }
void TPcbPad::SetBotShape(uint8_t v) { BotShape = v; }
void TPcbPad::SetName(const ShortString& name) { Name = CutShortString(name, NameLength); }
void TPcbPad::SetRotation(double degrees) { Rotation = degrees; }

// The per-layer tables are read at the given layer, whatever the pad's own
// layer; numbers beyond the legacy range read 0.
int32_t TPcbPad::GetXSizeOnLayer(uint8_t l) { return IsLegacy(l) ? XSizeOnLayer[l] : 0; }
int32_t TPcbPad::GetYSizeOnLayer(uint8_t l) { return IsLegacy(l) ? YSizeOnLayer[l] : 0; }
int32_t TPcbPad::GetShapeOnLayer(uint8_t l) { return IsLegacy(l) ? ShapeOnLayer[l] : 0; }
int32_t TPcbPad::GetWidthOnLayer(uint8_t l) { return std::min(GetXSizeOnLayer(l), GetYSizeOnLayer(l)); }
int32_t TPcbPad::GetCornerRadiusOnLayer(uint8_t l) { return IsLegacy(l) ? CornerRadiusOnLayer[l] : 0; }

// The margin counts on both sides: 100 by 60 with margin 5 becomes a 110 by 70 box about X, Y.
// Beyond the legacy range the sizes are 0, which leaves a square of twice the margin.
TPcbCorners TPcbPad::CornersOnLayer(uint8_t l, int32_t margin) {
    int32_t sx = GetXSizeOnLayer(l) + 2 * margin;
    int32_t sy = GetYSizeOnLayer(l) + 2 * margin;
    return RotatedBoxCorners(X, Y, sx, sy, Rotation);
}

int32_t TPcbPad::GetCorner1XOnLayer(uint8_t l, int32_t m) { return CornersOnLayer(l, m).X[0]; }
int32_t TPcbPad::GetCorner1YOnLayer(uint8_t l, int32_t m) { return CornersOnLayer(l, m).Y[0]; }
int32_t TPcbPad::GetCorner2XOnLayer(uint8_t l, int32_t m) { return CornersOnLayer(l, m).X[1]; }
int32_t TPcbPad::GetCorner2YOnLayer(uint8_t l, int32_t m) { return CornersOnLayer(l, m).Y[1]; }
int32_t TPcbPad::GetCorner3XOnLayer(uint8_t l, int32_t m) { return CornersOnLayer(l, m).X[2]; }
int32_t TPcbPad::GetCorner3YOnLayer(uint8_t l, int32_t m) { return CornersOnLayer(l, m).Y[2]; }
int32_t TPcbPad::GetCorner4XOnLayer(uint8_t l, int32_t m) { return CornersOnLayer(l, m).X[3]; }
int32_t TPcbPad::GetCorner4YOnLayer(uint8_t l, int32_t m) { return CornersOnLayer(l, m).Y[3]; }

// The ends lie half the pad's width inside its edge, so a round-ended line of that width just
// spans the pad. For 100 by 60 at rotation 0, b is 50, c is 30 and k is 20: the ends are X - 20
// and X + 20, and 20 + 30 reaches the edge.
void TPcbPad::AxisOnLayer(uint8_t l, int32_t end[4]) {
    int32_t b = GetXSizeOnLayer(l) / 2;
    int32_t c = GetYSizeOnLayer(l) / 2;
    // The halves are compared after integer division, so 101 by 100 also counts as equal and both
    // ends fall on the centre.
    if (b == c) {
        end[0] = end[2] = X;
        end[1] = end[3] = Y;
    } else if (c < b) {
        double a = Rotation * cDegToRad;
        double k = b - c;
        end[0] = Nearest(X - std::cos(a) * k);
        end[1] = Nearest(Y - std::sin(a) * k);
        end[2] = Nearest(X + std::cos(a) * k);
        end[3] = Nearest(Y + std::sin(a) * k);
    } else {
        // Here Y is the long side, which points 90 degrees ahead of Rotation; using the complement
        // angle turns the signs of the sine terms round. For 60 by 100 at rotation 0 the ends are
        // X, Y + 20 and X, Y - 20.
        double a = (90 - Rotation) * cDegToRad;
        double k = c - b;
        end[0] = Nearest(X - std::cos(a) * k);
        end[1] = Nearest(Y + std::sin(a) * k);
        end[2] = Nearest(X + std::cos(a) * k);
        end[3] = Nearest(Y - std::sin(a) * k);
    }
}

int32_t TPcbPad::GetXOnLayer(uint8_t l) {
    int32_t e[4];
    AxisOnLayer(l, e);
    return e[0];
}
int32_t TPcbPad::GetYOnLayer(uint8_t l) {
    int32_t e[4];
    AxisOnLayer(l, e);
    return e[1];
}
int32_t TPcbPad::GetX2OnLayer(uint8_t l) {
    int32_t e[4];
    AxisOnLayer(l, e);
    return e[2];
}
int32_t TPcbPad::GetY2OnLayer(uint8_t l) {
    int32_t e[4];
    AxisOnLayer(l, e);
    return e[3];
}
