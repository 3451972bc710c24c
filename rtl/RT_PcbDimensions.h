// Wrappers of the host's annotation objects: dimensions with their kinds,
// coordinate markers, rule violations and embedded objects.
#pragma once

#include <cstdint>
#include <memory>

#include "RT_PcbObjects.h"

// A measured object of a dimension: its handle, the point and the anchor.
struct TPcbDimensionReference {
    PcbHandle Object = nullptr;
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Anchor = 0;
};

struct TPcbTextLocation {
    int32_t X = 0;
    int32_t Y = 0;
};

// The lists of a dimension hold this many entries; a host count above it is
// read no further than the list.
constexpr int32_t cPcbDimensionListLength = 200;

class TPcbDimension : public TPcbGroupObject {
public:
    explicit TPcbDimension(PcbHandle handle = nullptr);

    uint8_t DimensionKind = 8;
    int32_t DimValue1 = 0, DimValue2 = 0;
    int32_t DimValue3 = 0, DimValue4 = 0, DimValue5 = 0, DimValue6 = 0, DimValue7 = 0, DimValue8 = 0, DimValue9 = 0;
    int32_t DimValue10 = 0;
    uint8_t DimByte1 = 0;
    int32_t DimValue11 = 0;
    ShortString DimText1;
    uint8_t DimByte2 = 0;
    int32_t DimValue12 = 0;
    ShortString DimText2, DimText3;
    double DimValue13 = 0;
    int32_t DimValue14 = 0, DimValue15 = 0, DimValue16 = 0;
    uint8_t DimByte3 = 0;
    int32_t DimValue17 = 0, DimValue18 = 0, DimValue19 = 0;
    uint8_t DimByte4 = 0;
    TPcbDimensionReference References[cPcbDimensionListLength] = {};
    int32_t ReferenceCount = 0;
    // Set by a fetch whose host count did not fit References.
    bool ReferencesCut = false;

    // The main record, the references, the extended record; the result is
    // both records' results ANDed.
    int32_t Exchange(uint8_t direction) override;
};

class TPCBLinearDimension : public TPcbDimension {
public:
    explicit TPCBLinearDimension(PcbHandle handle = nullptr);
    double LinearValue = 0;
    int32_t Exchange(uint8_t direction) override;
};

class TPCBAngularDimension : public TPcbDimension {
public:
    explicit TPCBAngularDimension(PcbHandle handle = nullptr);
    int32_t AngularValue1 = 1;
    int32_t AngularValue2 = 0;
    int32_t Exchange(uint8_t direction) override;
};

class TPCBRadialDimension : public TPcbDimension {
public:
    explicit TPCBRadialDimension(PcbHandle handle = nullptr);
    double RadialValue = 0;
    int32_t Exchange(uint8_t direction) override;
};

class TPCBLeaderDimension : public TPcbDimension {
public:
    explicit TPCBLeaderDimension(PcbHandle handle = nullptr);
    uint8_t LeaderByte1 = 0, LeaderByte2 = 0, LeaderByte3 = 0;
    int32_t Exchange(uint8_t direction) override;
};

class TPCBDatumDimension : public TPcbDimension {
public:
    explicit TPCBDatumDimension(PcbHandle handle = nullptr);
    double DatumValue = 0;
    int32_t Exchange(uint8_t direction) override;
};

class TPCBBaselineDimension : public TPcbDimension {
public:
    explicit TPCBBaselineDimension(PcbHandle handle = nullptr);
    double BaselineValue = 0;
    TPcbTextLocation TextLocations[cPcbDimensionListLength] = {};
    int32_t TextLocationCount = 0;
    // Set by a fetch whose host count did not fit TextLocations.
    bool TextLocationsCut = false;
    int32_t Exchange(uint8_t direction) override;
};

class TPCBCenterDimension : public TPcbDimension {
public:
    explicit TPCBCenterDimension(PcbHandle handle = nullptr);
    double CenterValue = 0;
    int32_t Exchange(uint8_t direction) override;
};

class TPCBRadialDiameterDimension : public TPCBRadialDimension {
public:
    explicit TPCBRadialDiameterDimension(PcbHandle handle = nullptr);
};

// The dimension class of a dimension kind (1..7, 8, 10), for a host object
// made with Pcb_CreateDimensionObject(kind); nil for other kinds.
TPcbDimension* CreatePcbDimensionOfKind(uint8_t dimensionKind, PcbHandle handle);

// Gives a new dimension the references it lacks, as the importers do: asks
// the host for its count and adds (nil, 0, 0, -1) until it has wanted.
void AddMissingDimensionReferences(PcbHandle dimension, int32_t wanted);

class TPcbCoordinate : public TPcbGroupObject {
public:
    explicit TPcbCoordinate(PcbHandle handle = nullptr);
    int32_t CoordValue1 = 0, CoordValue2 = 0, CoordValue3 = 0, CoordValue4 = 0, CoordValue5 = 0, CoordValue6 = 0;
    int32_t Exchange(uint8_t direction) override;
};

class TPcbViolation : public TPCBObject {
public:
    explicit TPcbViolation(PcbHandle handle = nullptr);
    ShortString ViolationText1, ViolationText2;
    int32_t ViolationValue1 = 0, ViolationValue2 = 0, ViolationValue3 = 0;
    int32_t Exchange(uint8_t direction) override;
};

class TPcbEmbedded : public TPCBObject {
public:
    explicit TPcbEmbedded(PcbHandle handle = nullptr);
    ShortString EmbeddedName;
    std::unique_ptr<PcbEmbeddedData> EmbeddedData;
    int32_t Exchange(uint8_t direction) override;
};
