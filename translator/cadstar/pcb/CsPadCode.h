// Pad and via codes, the pads of PCB footprints, and how a code becomes the
// shapes, sizes, hole and mask settings of a host pad or via.
#pragma once

#include "CsLayerDefs.h"

class TCsPcbCodeDefs;
class TCsPcbAssignments;

enum TCsPadShapeKind : uint8_t {
    pskNone = 0,
    pskRectangle,
    pskRound,
    pskRounded,
    pskAnnulus,
    pskFinger,
    pskBullet,
    pskDiamond,
    pskOctagon,
    pskSquare,
};
// The kind a shape keyword names; pskNone for any other word.
TCsPadShapeKind PadShapeKindOf(const AnsiString& keyword);

class TCsPadShape : public TCsObject {
public:
    TCsPadShapeKind Kind = pskNone;
    double Orientation = 0;  // archive angle
    double Size = 0;         // width, or the diameter of round shapes
    double LeftLength = 0, RightLength = 0;
    double Radius = 0;       // corner radius of a rounded shape
    bool ParseTokens(TStringTokenizer& tokens) override;
    bool ParseLineTokens(TStringTokenizer& tokens) override;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
};

class TCsPadShapeByLayer : public TCsSetObject {
public:
    TCsPadShape Shape;
    bool ParseTokens(TStringTokenizer& tokens) override;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
};

class TCsDrillDef : public TCsObject {
public:
    double Diameter = 0;
    bool Plated = true;
    bool ParseTokens(TStringTokenizer& tokens) override;
    bool ParseLineTokens(TStringTokenizer& tokens) override;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
};

// A PADCODE or VIACODE record.
class TCsPadCode : public TCsSetObject {
public:
    AnsiString Name;
    TCsSetObjectList<TCsPadShapeByLayer> LayerShapes;
    TCsPadShape Shape;
    TCsDrillDef Drill;
    double Clearance = 0;
    double ReliefWidth = 0;
    bool ParseTokens(TStringTokenizer& tokens) override;
    bool ParseLineTokens(TStringTokenizer& tokens) override;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
};

// A PAD record of a PCB footprint.
class TCsPad : public TCsObject {
public:
    int32_t Number = 0;
    TCsPoint Position;
    AnsiString PadCodeId;
    AnsiString Side;  // "TOP", "BOTTOM" or "THRU"
    double Orientation = 0;
    bool ParseTokens(TStringTokenizer& tokens) override;
    bool ParseLineTokens(TStringTokenizer& tokens) override;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
};

// The shape a code has on a host layer: the first per-layer shape (in key
// order) whose layer maps to it, else the default shape.
const TCsPadShape& ShapeOnLayer(const TCsPadCode& code, TV7_Layer layer, const TCsLayerDefs& defs);
double ShapeRotation(const TCsPadShape& shape);
// The mask opening around the copper on one side, per side of the pad;
// false when the two shapes are of different kinds.
bool MaskExpansion(const TCsPadCode& code, TV7_Layer copper, TV7_Layer mask, const TCsLayerDefs& defs,
                   int32_t& value);
bool ApplyPadShape(const TCsPadShape& shape, IPCB_PadEx* pad, TV7_Layer layer);
void ApplyDrill(const TCsDrillDef& drill, IPCB_Pad* pad);
void BuildTopPad(const TCsPadCode& code, IPCB_PadEx* pad, const TCsLayerDefs& defs);
void BuildBottomPad(const TCsPadCode& code, IPCB_PadEx* pad, const TCsLayerDefs& defs);
void BuildThroughPad(const TCsPadCode& code, IPCB_PadEx* pad, const TCsLayerDefs& defs);
void BuildViaStack(const TCsPadCode& code, IPCB_Via* via, const TCsLayerDefs& defs);
// A new host pad for the footprint pad (its handle in handle); empty when
// its code is unknown or the host makes no pad.
ComPtr<IPCB_PadEx> CreateHostPad(const TCsPad& pad, const TCsPcbAssignments& assignments, TPCBHandle& handle);
