// PADS drawn shapes: shape items (*LINES* items, pours, decals) holding
// pieces, pieces holding corners, the arc geometry the translators take
// from them, and the line-width rule with the current decal units.
#pragma once

#include <cstdint>

#include "PadsModel.h"

class TPadsAbstractPolygon;
class TPadsLinePrimitive;
class TPadsPin;
class TPadStack;
class TPADSLabelList;

// Piece kinds.
enum : uint8_t {
    cPieceOpen = 0, cPieceClosed = 1, cPieceCircle = 2, cPieceCopperOpen = 3, cPieceCopperClosed = 4,
    cPieceCopperCut = 5, cPieceBoardClosed = 6, cPieceBoardCircle = 7, cPieceCopperCircle = 8,
    cPieceCopperCutCircle = 9, cPieceCircleCut = 10, cPieceKeepOutClosed = 11, cPieceKeepOutCircle = 12
};

// *LINES* item kinds.
enum : uint8_t {
    cLineKindLines = 0, cLineKindBoard = 1, cLineKindCopper = 2, cLineKindCopperCut = 3, cLineKindCopperPour = 4,
    cLineKindKeepOut = 5, cLineKindDimension = 6
};

// The arc a piece hands to the translators; the centre is
// (X + CenterOffset, Y + CenterOffset).
struct TPadsArcGeometry {
    double CenterOffset = 0;
    double Sweep = 0;
    double Start = 0;
    double Radius = 0;
    double Y = 0;
    double X = 0;
};

class TPadsAbstractComplexPolygon : public TPADSItem {
public:
    explicit TPadsAbstractComplexPolygon(TPADSItem* board);
    ~TPadsAbstractComplexPolygon() override;
    TPadsAbstractComplexPolygon* GetOwnerShape() const override;
    TPadsAbstractPolygon* GetPiece(int index) const;
    int PieceListCount() const { return Pieces->Count(); }
    TPadsText* GetShapeText(int index) const;
    int TextListCount() const { return Texts->Count(); }

    double X = 0;
    double Y = 0;
    AnsiString NetName;
    int32_t PieceCount = 0;
    int32_t TextCount = 0;
    TList_AutoDestructItems* Pieces;
    TList_AutoDestructItems* Texts;
};

class TPADSLine : public TPadsAbstractComplexPolygon {
public:
    explicit TPADSLine(TPADSItem* board) : TPadsAbstractComplexPolygon(board) {}
    int32_t GetLayer() const override;
    uint8_t LineKind = cLineKindLines;
};

class TPadsPour : public TPadsAbstractComplexPolygon {
public:
    explicit TPadsPour(TPADSItem* board) : TPadsAbstractComplexPolygon(board) {}
    AnsiString PourType;
    AnsiString PourFlags;
    AnsiString Owner;
};

class TPADSFootPrint : public TPadsAbstractComplexPolygon {
public:
    explicit TPADSFootPrint(TPADSItem* board);
    ~TPADSFootPrint() override;
    TPadsPin* GetPin(int index) const;
    TPadStack* GetPadStack(int index) const;
    TPadStack* FindPadStack(int32_t pinNumber) const;

    uint8_t LocalUnits = 0;
    int32_t TerminalCount = 0;
    TList_AutoDestructItems* Pins;
    int32_t PadStackCount = 0;
    TList_AutoDestructItems* PadStacks;
    double LegacyValue1 = 0;
    double LegacyValue2 = 0;
    double LegacyValue3 = 0;
    TPADSLabelList* Labels;
    int32_t LabelCount = 0;
    int32_t AttributeCount = 0;
};

class TPadsAbstractPolygon : public TPADSItem {
public:
    explicit TPadsAbstractPolygon(TPADSItem* shape);
    ~TPadsAbstractPolygon() override;
    int32_t GetLayer() const override;
    TPadsAbstractComplexPolygon* GetOwnerShape() const override;
    TPadsRule* FindRule(uint8_t kind) const override;
    // Slot 7: false when the arc's neighbours or values are missing.
    virtual bool GetArc(int index, TPadsArcGeometry& arc) const = 0;
    TPadsLinePrimitive* GetCorner(int index) const;
    int CornerListCount() const { return Corners->Count(); }
    TPadsSignal* GetSignal() const;

    uint8_t PieceKind = 0;
    int32_t CornerCount = 0;
    double Width = 0;
    int32_t Layer = 0;
    AnsiString PinNumber;
    TList_AutoDestructItems* Corners;
};

class TPadsLinePolygon : public TPadsAbstractPolygon {
public:
    explicit TPadsLinePolygon(TPADSItem* shape) : TPadsAbstractPolygon(shape) {}
    bool GetArc(int index, TPadsArcGeometry& arc) const override;
    uint8_t Flags = 0;
};

class TPadsPourPolygon : public TPadsAbstractPolygon {
public:
    explicit TPadsPourPolygon(TPADSItem* shape) : TPadsAbstractPolygon(shape) {}
    bool GetArc(int index, TPadsArcGeometry& arc) const override;
    AnsiString PieceType;
    int32_t PointCount = 0;
    int32_t ArcCount = 0;
};

class TPadsLinePrimitive : public TPADSItem {
public:
    explicit TPadsLinePrimitive(TPADSItem* piece) : TPADSItem(piece) {}
    int32_t GetLayer() const override;
    TPadsAbstractComplexPolygon* GetOwnerShape() const override;

    bool IsArc = false;
    double X = 0;
    double Y = 0;
    double StartAngle = 0;
    double SweepAngle = 0;
    double ArcX1 = 0;
    double ArcY1 = 0;
    double ArcX2 = 0;
    double ArcY2 = 0;
};

// The units the translator currently works in (a decal's own units while it
// translates that decal); only GetLineWidth reads it.
extern uint8_t CurrentDecalUnits;

int32_t GetPieceLayer(const TPadsLinePrimitive* corner);
// The piece's width, else the file's LINEWIDTH in the current decal units.
double GetLineWidth(const TPadsLinePrimitive* corner);
