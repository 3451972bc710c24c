// PADS pad stacks, pads, vias and drill holes, with the derived values the
// translators ask for.
#pragma once

#include <cstdint>

#include "PadsModel.h"

// Pad shapes.
enum : uint8_t {
    // The order matters: IsPlainPadShape takes everything up to cPadRectFinger as plain, so a new
    // plain shape needs a value within that range or a changed test.
    cPadRound = 0, cPadSquare = 1, cPadAnnular = 2, cPadOctagonal = 3, cPadOvalFinger = 4, cPadRectFinger = 5,
    cPadRoundThermal = 6, cPadSquareThermal = 7, cPadRoundAntiPad = 8, cPadSquareAntiPad = 9
};
inline bool IsPlainPadShape(uint8_t shape) { return shape <= cPadRectFinger; }
inline bool IsThermalPadShape(uint8_t shape) { return shape == cPadRoundThermal || shape == cPadSquareThermal; }
inline bool IsAntiPadShape(uint8_t shape) { return shape == cPadRoundAntiPad || shape == cPadSquareAntiPad; }

class TPadHoleDef : public TPadsObject {
public:
    double Drill = 0;
    bool PlatedHole = false;
    double SlotRotation = 0;
    double SlotLength = 0;
    double SlotOffset = 0;
};

class TPad : public TPADSItem {
public:
    explicit TPad(TPADSItem* stack) : TPADSItem(stack) {}
    // An entry with zero length or width does not count as a pad here, so it cannot make a stack
    // look like it has copper on a layer.
    bool IsSizedPlain() const { return IsPlainPadShape(Shape) && Length != 0 && Width != 0; }

    // Holds either a layer number or one of the cPadsPadLayer codes for top, inner and bottom.
    int32_t Layer = 0;
    // Compared as the diameter in GetViaDiameter; for a thermal shape it is the outer size, with
    // Width as the inner one.
    double Length = 0;
    double InnerDiameter = 0;
    double Drill = 0;
    bool Plated = false;
    uint8_t Shape = cPadRound;
    double FingerRotation = 0;
    double Width = 0;
    double FingerOffset = 0;
    int32_t SpokeCount = 0;
    double ThermalRotation = 0;
    double SpokeWidth = 0;
    // Of a square or rectangular finger pad in files that give it.
    double CornerRadius = 0;
};

class TPadStack : public TPADSItem {
public:
    explicit TPadStack(TPADSItem* parent);
    ~TPadStack() override;
    TPadsAbstractComplexPolygon* GetOwnerShape() const override;
    // Virtual so that the shared thermal and anti-pad calculations pick up the via's hole when
    // called on a via.
    virtual double GetHoleSize() const;  // 7

    TPad* GetPad(int index) const;
    int PadCount() const { return Pads->Count(); }
    TPad* FindPad(int32_t layer) const;
    double GetPadLength(int32_t layer) const;
    double GetPlainPadWidth(int32_t layer) const;
    uint8_t GetPlainPadShape(int32_t layer) const;
    bool GetCommonRotation(double& rotation) const;
    // The index is an output position in Pads and is meaningful only after a true result.
    bool IsSmdPad(int& index) const;
    bool IsSurfacePad(int& index) const;
    bool HasOffsetPadAboveRoutingLayers() const;
    double GetPasteMaskExpansion() const;
    double GetSolderMaskExpansion() const;
    // On false the output arguments keep the values the caller gave them.
    bool GetInnerThermal(int32_t& spokeCount, double& spokeWidth, double& gap, double& expansion) const;
    bool GetAntiPadClearance(double& clearance) const;

    int32_t PinNumber = 0;
    int32_t LayerCount = 0;
    // Created in the constructor and deleted in the destructor, like Hole, so it must not be freed
    // elsewhere.
    TList_AutoDestructItems* Pads;
    TPadHoleDef* Hole;  // owned
};

class TPadsVia : public TPadStack {
public:
    explicit TPadsVia(TPADSItem* board);
    double GetHoleSize() const override;
    bool IsThroughVia() const { return StartLayer == cPadsLayerTop || EndLayer == cPadsLayerBottom; }
    // 0 for a via without pads.
    double GetViaDiameter() const;
    double GetLargestPadWidth() const;
    int32_t GetStartLayer() const { return StartLayer == 0 ? cPadsLayerBottom : StartLayer; }
    int32_t GetEndLayer() const { return EndLayer == 0 ? cPadsLayerTop : EndLayer; }

    bool InViaSection = false;
    // 0 means not given, in which case GetHoleSize falls back to the drills of the pads.
    double Drill = 0;
    // With these defaults a new via spans top to bottom and counts as a through via until a
    // narrower span is set.
    int32_t StartLayer = cPadsLayerTop;
    int32_t EndLayer = cPadsLayerBottom;
};
