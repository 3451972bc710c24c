/*
 * Moves dimension, coordinate, violation and embedded objects between wrapper fields and the host,
 * with the direction argument deciding which way the data goes. A derived dimension first runs the
 * shared dimension exchange, which carries two records and the reference list, and then moves its
 * own record. The reference and text location lists are fixed arrays, so their counts are clamped
 * before they bound a loop. The constructors stamp the same kind numbers that
 * CreatePcbDimensionOfKind switches on, so the two must be changed together.
 */
#include "RT_PcbDimensions.h"

#include <algorithm>

#include "RT_PcbBinding.h"

namespace {

// Keeps a count within 0..200: -1 becomes 0, 250 becomes 200.
int32_t ListCount(int32_t count) { return std::clamp(count, 0, cPcbDimensionListLength); }

}  // namespace

// --- dimension -------------------------------------------------------------

TPcbDimension::TPcbDimension(PcbHandle handle) : TPcbGroupObject(handle) { ObjectKind = eDimensionObject; }

// DimensionKind is part of the extended record, so a fetch can replace the kind set by the
// constructor.
int32_t TPcbDimension::Exchange(uint8_t d) {
    ExchangeBitFields(d);
    int32_t main = Pcb_QueryDimension(d, Handle, &StateFlags, &ObjectWord, &Moveable, &X, &Y, &DimValue3, &DimValue4,
                                      &Layer.Value, &DimValue5, &DimValue6, &DimValue7, &DimValue8, &DimValue9,
                                      &DimByte4);
    // Clamped before the count call, so that the host is given the same count as the loop below
    // sends.
    if (d != cPcbFetch) ReferenceCount = ListCount(ReferenceCount);
    Pcb_References_Count(d, Handle, &ReferenceCount);
    if (d == cPcbFetch) {
        // The flag has to be taken before the clamp, since afterwards the count can't exceed 200.
        // A host count of 250 sets the flag and leaves 200; a count of exactly 200 leaves the flag
        // false.
        ReferencesCut = ReferenceCount > cPcbDimensionListLength;
        ReferenceCount = ListCount(ReferenceCount);
    }
    // On a fetch the bound is the count just read, so the count call must come first. Entries from
    // ReferenceCount on are not cleared and may hold values of an earlier fetch.
    for (int32_t i = 0; i < ReferenceCount; ++i)
        Pcb_References_At(d, Handle, i, &References[i].Object, &References[i].X, &References[i].Y,
                          &References[i].Anchor);
    int32_t extended = Pcb_QueryExtDimension(d, Handle, &DimensionKind, &DimValue1, &DimValue2, &DimValue10, &DimByte1,
                                             &DimValue11, PcbText(DimText1), &DimByte2, &DimValue12, PcbText(DimText2),
                                             PcbText(DimText3), &DimValue13, &DimValue14, &DimValue15, &DimValue16,
                                             &DimByte3, &DimValue17, &DimValue18, &DimValue19);
    // A bitwise AND: a result of 1 needs bit 0 set in both, so 1 and 0 give 0.
    return main & extended;
}

TPCBLinearDimension::TPCBLinearDimension(PcbHandle handle) : TPcbDimension(handle) { DimensionKind = 1; }
// Returns the result of the linear record alone; the result of the shared exchange is dropped.
int32_t TPCBLinearDimension::Exchange(uint8_t d) {
    TPcbDimension::Exchange(d);
    return Pcb_QueryLinearDimension(d, Handle, &LinearValue);
}

TPCBAngularDimension::TPCBAngularDimension(PcbHandle handle) : TPcbDimension(handle) { DimensionKind = 2; }
// Both host results are dropped and 0 is returned, unlike the linear kind.
int32_t TPCBAngularDimension::Exchange(uint8_t d) {
    TPcbDimension::Exchange(d);
    Pcb_QueryAngularDimension(d, Handle, &AngularValue1, &AngularValue2);
    return 0;
}

TPCBRadialDimension::TPCBRadialDimension(PcbHandle handle) : TPcbDimension(handle) { DimensionKind = 3; }
int32_t TPCBRadialDimension::Exchange(uint8_t d) {
    TPcbDimension::Exchange(d);
    Pcb_QueryRadialDimension(d, Handle, &RadialValue);
    return 0;
}

TPCBLeaderDimension::TPCBLeaderDimension(PcbHandle handle) : TPcbDimension(handle) { DimensionKind = 4; }
int32_t TPCBLeaderDimension::Exchange(uint8_t d) {
    TPcbDimension::Exchange(d);
    Pcb_QueryLeaderDimension(d, Handle, &LeaderByte1, &LeaderByte2, &LeaderByte3);
    return 0;
}

TPCBDatumDimension::TPCBDatumDimension(PcbHandle handle) : TPcbDimension(handle) { DimensionKind = 5; }
int32_t TPCBDatumDimension::Exchange(uint8_t d) {
    TPcbDimension::Exchange(d);
    Pcb_QueryDatumDimension(d, Handle, &DatumValue);
    return 0;
}

TPCBBaselineDimension::TPCBBaselineDimension(PcbHandle handle) : TPcbDimension(handle) { DimensionKind = 6; }
int32_t TPCBBaselineDimension::Exchange(uint8_t d) {
    TPcbDimension::Exchange(d);
    Pcb_QueryBaselineDimension(d, Handle, &BaselineValue);
    // The text locations follow the same order as the references: clamp for the host, exchange the
    // count, set the cut flag, clamp again, then loop.
    if (d != cPcbFetch) TextLocationCount = ListCount(TextLocationCount);
    Pcb_TextLocations_Count(d, Handle, &TextLocationCount);
    if (d == cPcbFetch) {
        TextLocationsCut = TextLocationCount > cPcbDimensionListLength;
        TextLocationCount = ListCount(TextLocationCount);
    }
    for (int32_t i = 0; i < TextLocationCount; ++i)
        Pcb_TextLocations_At(d, Handle, i, &TextLocations[i].X, &TextLocations[i].Y);
    return 0;
}

TPCBCenterDimension::TPCBCenterDimension(PcbHandle handle) : TPcbDimension(handle) { DimensionKind = 7; }
int32_t TPCBCenterDimension::Exchange(uint8_t d) {
    TPcbDimension::Exchange(d);
    Pcb_QueryCenterDimension(d, Handle, &CenterValue);
    return 0;
}

// The radial constructor sets kind 3 first and the body replaces it with 10. Exchange is
// inherited, so the same radial record travels.
TPCBRadialDiameterDimension::TPCBRadialDiameterDimension(PcbHandle handle) : TPCBRadialDimension(handle) {
    DimensionKind = 10;
}

// Only constructs the wrapper and fetches nothing; the caller owns it. Kind 9 has no class and
// gives nullptr, while 8 is the plain dimension.
TPcbDimension* CreatePcbDimensionOfKind(uint8_t kind, PcbHandle handle) {
    switch (kind) {
        case 1: return new TPCBLinearDimension(handle);
        case 2: return new TPCBAngularDimension(handle);
        case 3: return new TPCBRadialDimension(handle);
        case 4: return new TPCBLeaderDimension(handle);
        case 5: return new TPCBDatumDimension(handle);
        case 6: return new TPCBBaselineDimension(handle);
        case 7: return new TPCBCenterDimension(handle);
        case 8: return new TPcbDimension(handle);
        case 10: return new TPCBRadialDiameterDimension(handle);
        default: return nullptr;
    }
}

// With 1 reference present and 3 wanted, i runs over 1 and 2 and adds two. A negative count is
// treated as 0, and a count at or above wanted adds none.
void AddMissingDimensionReferences(PcbHandle dimension, int32_t wanted) {
    int32_t count = 0;
    Pcb_References_Count(cPcbFetch, dimension, &count);
    for (int32_t i = std::max(count, 0); i < wanted; ++i) Pcb_References_Add(dimension, nullptr, 0, 0, -1);
}

// --- coordinate, violation, embedded ----------------------------------------

TPcbCoordinate::TPcbCoordinate(PcbHandle handle) : TPcbGroupObject(handle) { ObjectKind = eCoordinateObject; }

int32_t TPcbCoordinate::Exchange(uint8_t d) {
    ExchangeBitFields(d);
    return Pcb_QueryCoordinate(d, Handle, &StateFlags, &ObjectWord, &Moveable, &X, &Y, &Layer.Value, &CoordValue1,
                               &CoordValue2, &CoordValue3, &CoordValue4, &CoordValue5, &CoordValue6);
}

TPcbViolation::TPcbViolation(PcbHandle handle) : TPCBObject(handle) { ObjectKind = eViolationObject; }

// Only the bit fields, two texts and three values travel; position, layer and net keep what the
// wrapper holds.
int32_t TPcbViolation::Exchange(uint8_t d) {
    ExchangeBitFields(d);
    return Pcb_QueryViolation(d, Handle, PcbText(ViolationText1), PcbText(ViolationText2), &ViolationValue1,
                              &ViolationValue2, &ViolationValue3);
}

// The data block is allocated here because Exchange passes its address to the host, so it must
// exist before the first exchange.
TPcbEmbedded::TPcbEmbedded(PcbHandle handle) : TPCBObject(handle), EmbeddedData(std::make_unique<PcbEmbeddedData>()) {
    ObjectKind = eEmbeddedObject;
}

int32_t TPcbEmbedded::Exchange(uint8_t d) {
    ExchangeBitFields(d);
    return Pcb_QueryEmbedded(d, Handle, PcbText(EmbeddedName), EmbeddedData.get());
}
