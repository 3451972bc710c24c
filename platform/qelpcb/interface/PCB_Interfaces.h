// The host PCB editor's object interfaces, as the plug-ins reach them: the
// server interface of the "PCB" server module and the interfaces of the
// boards, layers and design objects it hands out.
//
// Every object reached here is the same object the PcbApi_* entries reach by
// its handle (GetHandle gives it); values set one way are read the other.
//
// Methods follow the host's slot order; where the slot of an operation is
// known it is noted (the first own method of an interface on IUnknown is
// slot 3). Every method answers S_OK or a failing result; results come
// through reference out-parameters. An interface handed out through an
// out-parameter carries a reference the caller owns (ComPtr<T>::attach).
// Methods of an object that is gone (destroyed, or its document closed)
// fail.
#pragma once

#include <cstdint>

#include "ComBase.h"
#include "RT_CoordRect.h"
#include "RT_PCB.h"
#include "RT_PCBLayerInterfaces.h"
#include "WinStrings.h"

using TCoord = int32_t;
// An object handle of the host (what the PcbApi_* entries take).
using TPCBHandle = void*;

// One segment of an outline: a straight segment to (vx, vy), or an arc
// about (cx, cy) from Angle1 to Angle2 (degrees, counter-clockwise) that
// ends at (vx, vy).
enum : uint8_t { ePolySegmentLine = 0, ePolySegmentArc = 1 };
struct TPolySegment {
    uint8_t Kind = ePolySegmentLine;
    TCoord vx = 0, vy = 0;
    TCoord cx = 0, cy = 0;
    TCoord Radius = 0;
    double Angle1 = 0, Angle2 = 0;
};

struct IPCB_Board;
struct IPCB_Net;
struct IPCB_Component;
struct IPCB_Text;
struct IPCB_BoardIterator;
struct IPCB_LayerStack;
struct IPCB_LayerObject;
struct IPCB_MechanicalLayerPairs;
struct IPCB_LayerSetsCollection;
struct IPCB_BoardOutline;
struct IPCB_PointList;
struct IPCB_Contour;
struct IPCB_GeometricPolygon;
struct IPCB_Rule;
struct IPCB_ObjectClass;
struct IPCB_Library;
struct IPCB_LibComponent;

// ---------------------------------------------------------------------------
// Design objects

// Every object of a board, the board itself included.
struct IPCB_Primitive : IUnknown {
    static constexpr GUID IID{0xFCBF4527, 0xC49F, 0x4E82, {0x81, 0x5C, 0xFE, 0x4D, 0x45, 0xDB, 0x88, 0xE3}};
    virtual HRESULT GetObjectKind(uint8_t& kind) = 0;  // 4: the host object kind (25 for a board)
    virtual HRESULT GetBoard(IPCB_Board*& board) = 0;  // nil for a free object
    virtual HRESULT GetBoundingRectangle(TCoordRect& rect) = 0;
    virtual HRESULT GetKeepout(bool& keepout) = 0;
    virtual HRESULT SetKeepout(bool keepout) = 0;
    virtual HRESULT GetTopTestPoint(bool& on) = 0;
    virtual HRESULT SetTopTestPoint(bool on) = 0;
    virtual HRESULT GetBottomTestPoint(bool& on) = 0;
    virtual HRESULT SetBottomTestPoint(bool on) = 0;
    virtual HRESULT GetSelected(bool& selected) = 0;
    virtual HRESULT SetSelected(bool selected) = 0;
    virtual HRESULT GetNet(IPCB_Net*& net) = 0;           // nil when it joins no net
    virtual HRESULT GetInNet(bool& inNet) = 0;
    virtual HRESULT SetNet(IPCB_Net* net) = 0;            // 103 (nil: no net)
    virtual HRESULT GetHandle(TPCBHandle& handle) = 0;    // 108
    virtual HRESULT GetComponent(IPCB_Component*& owner) = 0;  // the component that holds it, or nil
    virtual HRESULT MoveByXY(TCoord dx, TCoord dy) = 0;   // 115
    virtual HRESULT SetLayer(TV7_Layer layer) = 0;        // 127
    virtual HRESULT GetLayer(TV7_Layer& layer) = 0;       // 128
};

// A container of primitives: components, nets, polygons, split planes.
struct IPCB_Group : IPCB_Primitive {
    static constexpr GUID IID{0x4CBAA5E0, 0x972B, 0x4FC0, {0xB9, 0x63, 0x0E, 0x15, 0x1B, 0x22, 0xE7, 0x3C}};
    virtual HRESULT GroupIterator_Create(IPCB_BoardIterator*& iterator) = 0;
    virtual HRESULT GroupIterator_Destroy(IPCB_BoardIterator* iterator) = 0;
    virtual HRESULT AddPCBObject(IPCB_Primitive* object) = 0;
    virtual HRESULT RemovePCBObject(IPCB_Primitive* object) = 0;
};

struct IPCB_Net : IPCB_Group {
    static constexpr GUID IID{0x0AA5A07F, 0xE67B, 0x4623, {0xAA, 0x0B, 0x02, 0xDB, 0xE8, 0x2E, 0x04, 0x8A}};
    virtual HRESULT GetName(WideString& name) = 0;
    virtual HRESULT SetName(const WideString& name) = 0;  // at most 255 characters
};

struct IPCB_Track : IPCB_Primitive {
    static constexpr GUID IID{0x0C481AF6, 0x283D, 0x4D1C, {0xB5, 0x59, 0x82, 0xC4, 0x9D, 0xAA, 0x5E, 0xA3}};
    virtual HRESULT GetX1(TCoord& v) = 0;
    virtual HRESULT SetX1(TCoord v) = 0;
    virtual HRESULT GetY1(TCoord& v) = 0;
    virtual HRESULT SetY1(TCoord v) = 0;
    virtual HRESULT GetX2(TCoord& v) = 0;
    virtual HRESULT SetX2(TCoord v) = 0;
    virtual HRESULT GetY2(TCoord& v) = 0;
    virtual HRESULT SetY2(TCoord v) = 0;
    virtual HRESULT GetWidth(TCoord& v) = 0;
    virtual HRESULT SetWidth(TCoord v) = 0;
};

struct IPCB_Arc : IPCB_Primitive {
    static constexpr GUID IID{0x9FFD4D10, 0x0639, 0x41EA, {0x80, 0x23, 0x11, 0x6C, 0x36, 0xA2, 0xBF, 0x17}};
    virtual HRESULT GetXCenter(TCoord& v) = 0;
    virtual HRESULT SetXCenter(TCoord v) = 0;
    virtual HRESULT GetYCenter(TCoord& v) = 0;
    virtual HRESULT SetYCenter(TCoord v) = 0;
    virtual HRESULT GetRadius(TCoord& v) = 0;
    virtual HRESULT SetRadius(TCoord v) = 0;
    virtual HRESULT GetStartAngle(double& degrees) = 0;
    virtual HRESULT SetStartAngle(double degrees) = 0;
    virtual HRESULT GetEndAngle(double& degrees) = 0;
    virtual HRESULT SetEndAngle(double degrees) = 0;
    virtual HRESULT GetLineWidth(TCoord& v) = 0;
    virtual HRESULT SetLineWidth(TCoord v) = 0;
};

struct IPCB_Fill : IPCB_Primitive {
    static constexpr GUID IID{0xAC10DDC6, 0x85B4, 0x40AE, {0xAC, 0xB0, 0x8E, 0xB9, 0x36, 0xC0, 0xDC, 0x56}};
    virtual HRESULT GetX1(TCoord& v) = 0;
    virtual HRESULT SetX1(TCoord v) = 0;
    virtual HRESULT GetY1(TCoord& v) = 0;
    virtual HRESULT SetY1(TCoord v) = 0;
    virtual HRESULT GetX2(TCoord& v) = 0;
    virtual HRESULT SetX2(TCoord v) = 0;
    virtual HRESULT GetY2(TCoord& v) = 0;
    virtual HRESULT SetY2(TCoord v) = 0;
    virtual HRESULT GetRotation(double& degrees) = 0;
    virtual HRESULT SetRotation(double degrees) = 0;
};

struct IPCB_Text : IPCB_Primitive {
    static constexpr GUID IID{0xE339BEA3, 0x75AF, 0x48A8, {0xAD, 0xBF, 0x5E, 0x62, 0x69, 0xCB, 0xD8, 0xEF}};
    virtual HRESULT GetXLocation(TCoord& v) = 0;
    virtual HRESULT SetXLocation(TCoord v) = 0;
    virtual HRESULT GetYLocation(TCoord& v) = 0;
    virtual HRESULT SetYLocation(TCoord v) = 0;
    virtual HRESULT GetText(WideString& text) = 0;
    virtual HRESULT SetText(const WideString& text) = 0;   // at most 254 characters
    virtual HRESULT GetSize(TCoord& height) = 0;
    virtual HRESULT SetSize(TCoord height) = 0;
    virtual HRESULT GetWidth(TCoord& strokeWidth) = 0;
    virtual HRESULT SetWidth(TCoord strokeWidth) = 0;
    virtual HRESULT GetRotation(double& degrees) = 0;
    virtual HRESULT SetRotation(double degrees) = 0;
    virtual HRESULT GetMirrorFlag(bool& mirrored) = 0;
    virtual HRESULT SetMirrorFlag(bool mirrored) = 0;
    virtual HRESULT GetUseTTFonts(bool& trueType) = 0;
    virtual HRESULT SetUseTTFonts(bool trueType) = 0;
    virtual HRESULT GetFontName(WideString& name) = 0;
    virtual HRESULT SetFontName(const WideString& name) = 0;
    virtual HRESULT GetBold(bool& bold) = 0;
    virtual HRESULT SetBold(bool bold) = 0;
    virtual HRESULT GetItalic(bool& italic) = 0;
    virtual HRESULT SetItalic(bool italic) = 0;
    virtual HRESULT GetFontID(int32_t& strokeFont) = 0;
    virtual HRESULT SetFontID(int32_t strokeFont) = 0;
    virtual HRESULT RotateAroundXY(TCoord x, TCoord y, double degrees) = 0;
    virtual HRESULT MirrorAroundX(TCoord x) = 0;  // about the vertical line through x
    // Further settings kept with a text as given (the Allegro importer sets a
    // kind value, two display options and a style flag).
    virtual HRESULT GetKindValue(int32_t& v) = 0;
    virtual HRESULT SetKindValue(int32_t v) = 0;
    virtual HRESULT GetDisplayOption(int32_t& v) = 0;
    virtual HRESULT SetDisplayOption(int32_t v) = 0;
    virtual HRESULT GetDisplayOption2(int32_t& v) = 0;
    virtual HRESULT SetDisplayOption2(int32_t v) = 0;
    virtual HRESULT GetStyleFlag(bool& on) = 0;
    virtual HRESULT SetStyleFlag(bool on) = 0;
};

// A measured point of a dimension: the object it is taken from (nil for a
// free point), the point, and the anchor on that object (-1 for none).
struct TDimensionReference {
    TPCBHandle Object = nullptr;
    TCoord X = 0, Y = 0;
    int32_t Anchor = -1;
};

// A linear dimension (object kind 13 made with dimension kind 1): the
// distance between its two references, measured along its rotation. The
// dimension text's own font and place are kept with it (the CADSTAR import
// builds its dimensions through this interface).
struct IPCB_LinearDimension : IPCB_Primitive {
    static constexpr GUID IID{0x6B1D2E47, 0x3C85, 0x4A0F, {0x9E, 0x21, 0x57, 0xD4, 0x0B, 0x8A, 0x36, 0xC2}};
    virtual HRESULT GetReferencesCount(int32_t& count) = 0;  // the references it measures between (2)
    virtual HRESULT GetReference(int32_t index, TDimensionReference& reference) = 0;
    virtual HRESULT SetReference(int32_t index, const TDimensionReference& reference) = 0;
    virtual HRESULT GetRotation(double& degrees) = 0;
    virtual HRESULT SetRotation(double degrees) = 0;
    // 0 arrows inside the extension lines, 1 outside.
    virtual HRESULT GetArrowPosition(int32_t& position) = 0;
    virtual HRESULT SetArrowPosition(int32_t position) = 0;
    // The gap between a reference and its extension line, and how far the
    // extension line runs past the dimension line.
    virtual HRESULT GetExtensionOffset(TCoord& v) = 0;
    virtual HRESULT SetExtensionOffset(TCoord v) = 0;
    virtual HRESULT GetExtensionLineExtension(TCoord& v) = 0;
    virtual HRESULT SetExtensionLineExtension(TCoord v) = 0;
    virtual HRESULT GetArrowSize(TCoord& v) = 0;
    virtual HRESULT SetArrowSize(TCoord v) = 0;
    // Unit codes: 0 mils, 1 inches, 2 millimetres, 3 centimetres, 4 points,
    // 5 the board's unit (the value of a new dimension).
    virtual HRESULT GetTextDimensionUnit(int32_t& unit) = 0;
    virtual HRESULT SetTextDimensionUnit(int32_t unit) = 0;
    // The gap between the dimension line and its text, and where the text
    // goes (0 where the host puts it).
    virtual HRESULT GetTextGap(TCoord& v) = 0;
    virtual HRESULT SetTextGap(TCoord v) = 0;
    virtual HRESULT GetTextPosition(int32_t& position) = 0;
    virtual HRESULT SetTextPosition(int32_t position) = 0;
    virtual HRESULT GetUseTTFonts(bool& trueType) = 0;
    virtual HRESULT SetUseTTFonts(bool trueType) = 0;
    virtual HRESULT GetFontName(WideString& name) = 0;
    virtual HRESULT SetFontName(const WideString& name) = 0;
    virtual HRESULT GetBold(bool& bold) = 0;
    virtual HRESULT SetBold(bool bold) = 0;
    virtual HRESULT GetItalic(bool& italic) = 0;
    virtual HRESULT SetItalic(bool italic) = 0;
    virtual HRESULT GetFontID(int32_t& strokeFont) = 0;
    virtual HRESULT SetFontID(int32_t strokeFont) = 0;
    virtual HRESULT GetTextHeight(TCoord& v) = 0;
    virtual HRESULT SetTextHeight(TCoord v) = 0;
    virtual HRESULT GetTextLineWidth(TCoord& v) = 0;
    virtual HRESULT SetTextLineWidth(TCoord v) = 0;
    // The unit shown after the value, in the form of the format text ("10mil").
    virtual HRESULT GetShowUnits(bool& on) = 0;
    virtual HRESULT SetShowUnits(bool on) = 0;
    virtual HRESULT GetTextFormat(WideString& format) = 0;
    virtual HRESULT SetTextFormat(const WideString& format) = 0;  // at most 255 characters
    virtual HRESULT GetTextX(TCoord& v) = 0;
    virtual HRESULT SetTextX(TCoord v) = 0;
    virtual HRESULT GetTextY(TCoord& v) = 0;
    virtual HRESULT SetTextY(TCoord v) = 0;
};

// Pad shapes of the host: 0 none, 1 round, 2 rectangular, 3 octagonal, 9
// rounded rectangle. Stack modes: 0 simple, 1 top-middle-bottom, 2 full stack.
struct IPCB_Pad : IPCB_Primitive {
    static constexpr GUID IID{0x88372CDC, 0x8DD3, 0x4B4A, {0xAE, 0x92, 0xCC, 0xE5, 0x35, 0x6B, 0xB7, 0x1D}};
    virtual HRESULT GetName(WideString& name) = 0;
    virtual HRESULT SetName(const WideString& name) = 0;  // at most 20 characters
    virtual HRESULT GetX(TCoord& v) = 0;
    virtual HRESULT SetX(TCoord v) = 0;
    virtual HRESULT GetY(TCoord& v) = 0;
    virtual HRESULT SetY(TCoord v) = 0;
    virtual HRESULT GetRotation(double& degrees) = 0;
    virtual HRESULT SetRotation(double degrees) = 0;
    virtual HRESULT GetPlated(bool& plated) = 0;
    virtual HRESULT SetPlated(bool plated) = 0;
    virtual HRESULT GetHoleSize(TCoord& v) = 0;
    virtual HRESULT SetHoleSize(TCoord v) = 0;
    virtual HRESULT GetTopXSize(TCoord& v) = 0;
    virtual HRESULT SetTopXSize(TCoord v) = 0;
    virtual HRESULT GetTopYSize(TCoord& v) = 0;
    virtual HRESULT SetTopYSize(TCoord v) = 0;
    virtual HRESULT GetTopShape(uint8_t& v) = 0;
    virtual HRESULT SetTopShape(uint8_t v) = 0;
    virtual HRESULT GetMidXSize(TCoord& v) = 0;
    virtual HRESULT SetMidXSize(TCoord v) = 0;
    virtual HRESULT GetMidYSize(TCoord& v) = 0;
    virtual HRESULT SetMidYSize(TCoord v) = 0;
    virtual HRESULT GetMidShape(uint8_t& v) = 0;
    virtual HRESULT SetMidShape(uint8_t v) = 0;
    virtual HRESULT GetBotXSize(TCoord& v) = 0;
    virtual HRESULT SetBotXSize(TCoord v) = 0;
    virtual HRESULT GetBotYSize(TCoord& v) = 0;
    virtual HRESULT SetBotYSize(TCoord v) = 0;
    virtual HRESULT GetBotShape(uint8_t& v) = 0;
    virtual HRESULT SetBotShape(uint8_t v) = 0;
    virtual HRESULT GetMode(uint8_t& mode) = 0;
    virtual HRESULT SetMode(uint8_t mode) = 0;                                   // 137
    virtual HRESULT GetXSizeOnLayer(TV7_Layer layer, TCoord& v) = 0;             // 138
    virtual HRESULT GetYSizeOnLayer(TV7_Layer layer, TCoord& v) = 0;             // 139
    virtual HRESULT GetShapeOnLayer(TV7_Layer layer, uint8_t& shape) = 0;        // 140
    virtual HRESULT SetXSizeOnLayer(TV7_Layer layer, TCoord v) = 0;
    virtual HRESULT SetYSizeOnLayer(TV7_Layer layer, TCoord v) = 0;
    virtual HRESULT SetShapeOnLayer(TV7_Layer layer, uint8_t shape) = 0;
    virtual HRESULT ResetPadStack() = 0;  // every layer back to the top, mid and bottom values
    virtual HRESULT GetCRPercentOnLayer(TV7_Layer layer, uint8_t& percent) = 0;  // 213
    virtual HRESULT SetCRPercentOnLayer(TV7_Layer layer, uint8_t percent) = 0;
    // Drill form (0 round, 2 slot) with the slot's length and angle; set by
    // the PADS pad step.
    virtual HRESULT GetHoleType(uint8_t& kind) = 0;
    virtual HRESULT SetHoleType(uint8_t kind) = 0;
    virtual HRESULT GetHoleWidth(TCoord& length) = 0;
    virtual HRESULT SetHoleWidth(TCoord length) = 0;
    virtual HRESULT GetHoleRotation(double& degrees) = 0;
    virtual HRESULT SetHoleRotation(double degrees) = 0;
    // Completes a surface-mount pad once its layer, place and sizes are set.
    virtual HRESULT SetupSmdPad() = 0;
    // Pad defaults of the PADS importer: both mask expansions taken from the
    // rules (mode 0), the hole's offset from the pad centre, and the
    // recalculation after a reset.
    virtual HRESULT SetPasteMaskExpansionMode(uint8_t mode) = 0;
    virtual HRESULT SetSolderMaskExpansionMode(uint8_t mode) = 0;
    virtual HRESULT SetHoleOffset(TCoord x, TCoord y) = 0;
    virtual HRESULT Recalculate() = 0;
    // What the pin is for: 0 load, 1 source, 2 terminator (the Layout
    // loader takes it from the package's pin kinds).
    virtual HRESULT GetElectricalType(uint8_t& type) = 0;
    virtual HRESULT SetElectricalType(uint8_t type) = 0;
};

struct TPCBPadCache {
    int32_t PasteMaskExpansion = 0;
    uint8_t PasteMaskExpansionMode = 0;
    int32_t SolderMaskExpansion = 0;
    uint8_t SolderMaskExpansionMode = 0;
};

struct IPCB_PadEx : IPCB_Pad {
    static constexpr GUID IID{0x5F55EFB5, 0xAC7E, 0x487A, {0x95, 0xB1, 0x6E, 0x1B, 0xEB, 0xA0, 0xC1, 0x1F}};
    virtual HRESULT GetCornerRadiusOnLayer(TV7_Layer layer, TCoord& radius) = 0;
    // How far the copper on a layer lies from the hole along the pad's own X
    // axis (the CADSTAR import sets it for shapes longer on one side).
    virtual HRESULT GetXPadOffsetOnLayer(TV7_Layer layer, TCoord& offset) = 0;
    virtual HRESULT SetXPadOffsetOnLayer(TV7_Layer layer, TCoord offset) = 0;
    // The per-plane setting by legacy plane layer number (the Allegro
    // importer's pads on internal planes).
    virtual HRESULT GetPlaneConnection(uint8_t legacyPlane, bool& on) = 0;
    virtual HRESULT SetPlaneConnection(uint8_t legacyPlane, bool on) = 0;
    // The pad's cached mask settings, read and written whole (a mode of 2
    // marks an expansion as given), and tenting (the PADS importer's mask
    // pads smaller than the copper).
    virtual HRESULT GetPadCache(TPCBPadCache& cache) = 0;
    virtual HRESULT SetPadCache(const TPCBPadCache& cache) = 0;
    virtual HRESULT SetTenting(bool tented) = 0;
};

// The via's cached mask settings, read and written whole; a mode of 2 marks
// the expansion as given (the CADSTAR import sets it from its via codes).
struct TPCBViaCache {
    int32_t SolderMaskExpansion = 0;
    uint8_t SolderMaskExpansionMode = 0;
};

struct IPCB_Via : IPCB_Primitive {
    static constexpr GUID IID{0xD4DCD79A, 0x4CD5, 0x405D, {0xB5, 0x67, 0x83, 0xC7, 0xE0, 0xE0, 0x4F, 0x07}};
    virtual HRESULT GetX(TCoord& v) = 0;
    virtual HRESULT SetX(TCoord v) = 0;
    virtual HRESULT GetY(TCoord& v) = 0;
    virtual HRESULT SetY(TCoord v) = 0;
    virtual HRESULT GetSize(TCoord& v) = 0;
    virtual HRESULT SetSize(TCoord v) = 0;
    virtual HRESULT GetHoleSize(TCoord& v) = 0;
    virtual HRESULT SetHoleSize(TCoord v) = 0;
    virtual HRESULT GetLowLayer(TV7_Layer& layer) = 0;   // the first layer of its span
    virtual HRESULT SetLowLayer(TV7_Layer layer) = 0;
    virtual HRESULT GetHighLayer(TV7_Layer& layer) = 0;  // the last layer of its span
    virtual HRESULT SetHighLayer(TV7_Layer layer) = 0;
    // A layer, or SignalLayersGroup / MidLayersGroup for the size of the group.
    virtual HRESULT GetSizeOnLayer(TV7_Layer layer, TCoord& size) = 0;  // 139
    virtual HRESULT SetSizeOnLayer(TV7_Layer layer, TCoord size) = 0;
    virtual HRESULT GetMode(uint8_t& mode) = 0;
    virtual HRESULT SetMode(uint8_t mode) = 0;  // 143
    // The set-up call the PADS via step makes on a new via before any value.
    virtual HRESULT Init() = 0;
    virtual HRESULT GetViaCache(TPCBViaCache& cache) = 0;
    virtual HRESULT SetViaCache(const TPCBViaCache& cache) = 0;
    // Connected to an internal plane, by legacy plane layer number (the
    // Allegro importer's thermal and direct via pads).
    virtual HRESULT GetPlaneConnection(uint8_t legacyPlane, bool& on) = 0;
    virtual HRESULT SetPlaneConnection(uint8_t legacyPlane, bool on) = 0;
    virtual HRESULT SetTenting(bool tented) = 0;
};

// Region kinds: 0 copper, 1 polygon cut-out, 3 board cut-out.
struct IPCB_Region : IPCB_Primitive {
    static constexpr GUID IID{0xDEA6A4C5, 0x4002, 0x4E91, {0xB9, 0xC8, 0xB9, 0x97, 0xA0, 0xF4, 0x62, 0x07}};
    virtual HRESULT GetKind(int32_t& kind) = 0;
    virtual HRESULT SetKind(int32_t kind) = 0;
    virtual HRESULT SetOutlineContour(IPCB_PointList* points) = 0;  // the outline, hole-less
    virtual HRESULT SetGeometricPolygon(IPCB_GeometricPolygon* shape) = 0;  // outline and holes
    virtual HRESULT GetGeometricPolygon(IPCB_GeometricPolygon*& shape) = 0;  // a copy
};

// A region built segment by segment.
struct IPCB_SegmentedRegion : IPCB_Region {
    static constexpr GUID IID{0x83C6AE49, 0x74B8, 0x4122, {0x97, 0xD7, 0x74, 0x74, 0xF9, 0xA1, 0xA7, 0x00}};
    virtual HRESULT GetSegmentCount(int32_t& count) = 0;
    virtual HRESULT SetSegmentCount(int32_t count) = 0;
    virtual HRESULT GetSegment(int32_t index, TPolySegment& segment) = 0;
    virtual HRESULT SetSegment(int32_t index, const TPolySegment& segment) = 0;
    virtual HRESULT CloseContour(int32_t how) = 0;  // repeats the first vertex after the last
};

// Outlines hold n vertices and a closing record at index n that repeats
// vertex 0.
struct IPCB_BoardOutline : IPCB_Primitive {
    static constexpr GUID IID{0xD7F9F589, 0x7EB9, 0x4867, {0xBB, 0xDF, 0xEF, 0x3D, 0xF2, 0x00, 0xFE, 0xDD}};
    virtual HRESULT Clear() = 0;
    virtual HRESULT SetPointCount(int32_t count) = 0;
    virtual HRESULT SetSegment(int32_t index, const TPolySegment& segment) = 0;
    virtual HRESULT GetLineWidth(TCoord& width) = 0;
    virtual HRESULT SetLineWidth(TCoord width) = 0;
    virtual HRESULT GetPointCount(int32_t& count) = 0;                      // 156
    virtual HRESULT GetSegment(int32_t index, TPolySegment& segment) = 0;   // 157
    virtual HRESULT Invalidate() = 0;  // the outline changed: bounds are worked out again
    // Three host settings an importer resets with the outline (the PADS
    // importer writes 0, 100000 and 4).
    virtual HRESULT SetOutlineSettings(int32_t first, int32_t second, int32_t third) = 0;
};

// Hatch styles: 0 90-degree hatch, 1 45-degree, 2 vertical, 3 horizontal, 5 solid.
struct IPCB_Polygon : IPCB_Group {
    static constexpr GUID IID{0x6E712769, 0x399A, 0x4D6A, {0x89, 0xBF, 0x62, 0x2C, 0xD3, 0xBF, 0x04, 0x35}};
    virtual HRESULT GetName(WideString& name) = 0;
    virtual HRESULT SetName(const WideString& name) = 0;
    virtual HRESULT GetPointCount(int32_t& count) = 0;
    virtual HRESULT GetSegment(int32_t index, TPolySegment& segment) = 0;
    virtual HRESULT GetGrid(TCoord& grid) = 0;
    virtual HRESULT GetTrackSize(TCoord& width) = 0;
    virtual HRESULT GetHatchStyle(int32_t& style) = 0;
    virtual HRESULT SetRemoveIslandsByArea(bool on) = 0;        // 175
    virtual HRESULT GetPourOver(bool& on) = 0;
    virtual HRESULT SetPourOver(bool on) = 0;
    virtual HRESULT SetRepour(bool on) = 0;                     // 178
    virtual HRESULT SetGrid(TCoord grid) = 0;                   // 179
    virtual HRESULT SetTrackSize(TCoord width) = 0;             // 180
    virtual HRESULT GetRepourCount(int32_t& count) = 0;         // how often it was poured
    virtual HRESULT SetPointCount(int32_t count) = 0;           // 182
    virtual HRESULT SetSegment(int32_t index, const TPolySegment& segment) = 0;  // 183
    virtual HRESULT SetHatchStyle(int32_t style) = 0;           // 184
    virtual HRESULT GetRemoveIslandsByArea(bool& on) = 0;
    virtual HRESULT GetIslandAreaThreshold(double& area) = 0;
    virtual HRESULT SetRemoveNarrowNecks(bool on) = 0;          // 187
    virtual HRESULT SetIslandAreaThreshold(double area) = 0;    // 188 (squared host units)
    virtual HRESULT Rebuild() = 0;                              // 201: pour again
    virtual HRESULT BeginModify() = 0;                          // 203
    // The polygon's kind setting (the PADS importer writes 1 for its pours).
    virtual HRESULT GetPolygonKind(int32_t& kind) = 0;
    virtual HRESULT SetPolygonKind(int32_t kind) = 0;
    // The order in which polygons are poured, lowest first (the Layout
    // loader takes it from its file).
    virtual HRESULT GetPourIndex(int32_t& index) = 0;
    virtual HRESULT SetPourIndex(int32_t index) = 0;
};

struct IPCB_SplitPlane : IPCB_Group {
    static constexpr GUID IID{0x82C47BE7, 0x7BB4, 0x4D2A, {0x9E, 0x85, 0xBC, 0xDA, 0xE1, 0xC0, 0xA6, 0x32}};
    virtual HRESULT GetPointCount(int32_t& count) = 0;
    virtual HRESULT GetSegment(int32_t index, TPolySegment& segment) = 0;
    virtual HRESULT SetPointCount(int32_t count) = 0;                          // 151
    virtual HRESULT SetSegment(int32_t index, const TPolySegment& segment) = 0;  // 152
};

struct IPCB_Component : IPCB_Group {
    static constexpr GUID IID{0x1974B49C, 0xED73, 0x484A, {0xB4, 0x98, 0xEC, 0x9A, 0x94, 0x83, 0x30, 0x87}};
    virtual HRESULT GetPattern(WideString& footprint) = 0;
    virtual HRESULT SetPattern(const WideString& footprint) = 0;
    virtual HRESULT GetName(IPCB_Text*& designator) = 0;
    virtual HRESULT GetComment(IPCB_Text*& comment) = 0;
    virtual HRESULT GetNameOn(bool& shown) = 0;
    virtual HRESULT SetNameOn(bool shown) = 0;
    virtual HRESULT GetCommentOn(bool& shown) = 0;
    virtual HRESULT SetCommentOn(bool shown) = 0;
    virtual HRESULT GetX(TCoord& v) = 0;
    virtual HRESULT GetY(TCoord& v) = 0;
    virtual HRESULT MoveToXY(TCoord x, TCoord y) = 0;  // with everything it holds
    virtual HRESULT GetRotation(double& degrees) = 0;
    virtual HRESULT SetRotation(double degrees) = 0;   // turns what it holds about its origin
    virtual HRESULT GetHeight(TCoord& height) = 0;
    virtual HRESULT SetHeight(TCoord height) = 0;
    virtual HRESULT GetDescription(WideString& text) = 0;
    virtual HRESULT SetDescription(const WideString& text) = 0;
    // The group number of components placed together (0 none), and whether
    // the host places the designator and comment itself (the PADS part step
    // turns both off).
    virtual HRESULT GetUnionIndex(int32_t& index) = 0;
    virtual HRESULT SetUnionIndex(int32_t index) = 0;
    virtual HRESULT GetNameAutoPosition(bool& on) = 0;
    virtual HRESULT SetNameAutoPosition(bool on) = 0;
    virtual HRESULT GetCommentAutoPosition(bool& on) = 0;
    virtual HRESULT SetCommentAutoPosition(bool on) = 0;
    // The footprint the component came from and its device type (the
    // Allegro importer's placed symbols).
    virtual HRESULT GetSourceFootprint(WideString& name) = 0;
    virtual HRESULT SetSourceFootprint(const WideString& name) = 0;
    virtual HRESULT GetDeviceType(WideString& text) = 0;
    virtual HRESULT SetDeviceType(const WideString& text) = 0;
};

struct IPCB_ObjectClass : IPCB_Primitive {
    static constexpr GUID IID{0x23475428, 0xBBA1, 0x40C9, {0x83, 0x1D, 0x74, 0xEF, 0x11, 0x31, 0x26, 0xEC}};
    virtual HRESULT GetName(WideString& name) = 0;
    virtual HRESULT SetName(const WideString& name) = 0;
    virtual HRESULT GetMemberKind(int32_t& kind) = 0;  // 0 nets, 1 components, 2 from-tos, 3 pads
    virtual HRESULT GetMemberCount(int32_t& count) = 0;
    virtual HRESULT GetMemberName(int32_t index, WideString& name) = 0;
    virtual HRESULT AddMemberByName(const WideString& name) = 0;
    virtual HRESULT RemoveAllMembers() = 0;
};

// ---------------------------------------------------------------------------
// Rules
//
// Scope expressions are the host's query texts ("All", "InNet('GND')" ...).

struct IPCB_Rule : IPCB_Primitive {
    static constexpr GUID IID{0xF881894B, 0x7ABB, 0x4EDE, {0xB5, 0x24, 0xF7, 0x97, 0xFC, 0x7E, 0xF8, 0x87}};
    virtual HRESULT GetScope1Expression(WideString& expression) = 0;  // 129
    virtual HRESULT GetScope2Expression(WideString& expression) = 0;  // 130
    virtual HRESULT GetRuleKind(int32_t& kind) = 0;                   // 131
    virtual HRESULT GetName(WideString& name) = 0;
    virtual HRESULT GetComment(WideString& comment) = 0;
    virtual HRESULT SetComment(const WideString& comment) = 0;
    virtual HRESULT GetNetScope(int32_t& scope) = 0;
    virtual HRESULT SetNetScope(int32_t scope) = 0;  // 0 different nets, 1 same net, 2 any net
    virtual HRESULT SetScope1Expression(const WideString& expression) = 0;  // 139
    virtual HRESULT SetScope2Expression(const WideString& expression) = 0;  // 140
    virtual HRESULT GetEnabled(bool& enabled) = 0;
    virtual HRESULT SetEnabled(bool enabled) = 0;
    virtual HRESULT GetPriority(int32_t& priority) = 0;
    virtual HRESULT SetPriority(int32_t priority) = 0;
    virtual HRESULT SetName(const WideString& name) = 0;  // 145
};

struct IPCB_ClearanceConstraint : IPCB_Rule {
    static constexpr GUID IID{0x8938F0B3, 0x0025, 0x4E6A, {0x90, 0x42, 0xAA, 0x52, 0x5F, 0x5E, 0xE5, 0xA6}};
    virtual HRESULT GetGap(TCoord& gap) = 0;
    virtual HRESULT SetGap(TCoord gap) = 0;
};

struct IPCB_ComponentClearanceConstraint : IPCB_Rule {
    static constexpr GUID IID{0xBDB42DAA, 0x4FB3, 0x475F, {0xA5, 0x32, 0x1D, 0xD2, 0x71, 0x51, 0x70, 0xEE}};
    virtual HRESULT GetGap(TCoord& gap) = 0;
    virtual HRESULT SetGap(TCoord gap) = 0;
};

struct IPCB_PowerPlaneClearanceRule : IPCB_Rule {
    static constexpr GUID IID{0xC33D960E, 0x1237, 0x441B, {0x8B, 0x4E, 0xC1, 0x17, 0x68, 0x05, 0x63, 0xC0}};
    virtual HRESULT GetClearance(TCoord& clearance) = 0;
    virtual HRESULT SetClearance(TCoord clearance) = 0;
};

// Connect styles: 0 relief, 1 direct, 2 none.
struct IPCB_PowerPlaneConnectStyleRule : IPCB_Rule {
    static constexpr GUID IID{0x1F3BCB72, 0xEF2A, 0x45AD, {0x81, 0xC0, 0xF3, 0x87, 0xA4, 0x0F, 0xD5, 0x1E}};
    virtual HRESULT GetConnectStyle(int32_t& style) = 0;
    virtual HRESULT SetConnectStyle(int32_t style) = 0;
    virtual HRESULT GetReliefExpansion(TCoord& v) = 0;
    virtual HRESULT SetReliefExpansion(TCoord v) = 0;
    virtual HRESULT GetReliefConductorWidth(TCoord& v) = 0;
    virtual HRESULT SetReliefConductorWidth(TCoord v) = 0;
    virtual HRESULT GetReliefEntries(int32_t& count) = 0;
    virtual HRESULT SetReliefEntries(int32_t count) = 0;
    virtual HRESULT GetReliefAirGap(TCoord& v) = 0;
    virtual HRESULT SetReliefAirGap(TCoord v) = 0;
};

// Connect styles: 0 relief, 1 direct. Relief angles: 0 for 45 degrees, 1 for 90.
struct IPCB_PolygonConnectStyleRule : IPCB_Rule {
    static constexpr GUID IID{0x2FE4A039, 0x9579, 0x4FD8, {0xA6, 0x4C, 0x20, 0x34, 0xB5, 0x1D, 0x64, 0xF5}};
    virtual HRESULT GetConnectStyle(int32_t& style) = 0;
    virtual HRESULT GetReliefConductorWidth(TCoord& v) = 0;
    virtual HRESULT GetReliefEntries(int32_t& count) = 0;
    virtual HRESULT GetReliefAngle(int32_t& angle) = 0;
    virtual HRESULT SetConnectStyle(int32_t style) = 0;          // 165
    virtual HRESULT SetReliefConductorWidth(TCoord v) = 0;       // 166
    virtual HRESULT SetReliefEntries(int32_t count) = 0;
    virtual HRESULT SetReliefAngle(int32_t angle) = 0;           // 168
};

// Track widths of a width rule, per layer (the signal layers group value
// stands for every signal layer), or driven by an impedance range (width
// mode 1; 0 uses the widths). Needed by the Allegro importer's width rules.
struct IPCB_MaxMinWidthConstraint : IPCB_Rule {
    static constexpr GUID IID{0x5D2B7C41, 0x8E3A, 0x4F19, {0xA6, 0x0D, 0x72, 0xC4, 0x19, 0xE8, 0x3B, 0x55}};
    virtual HRESULT GetMinWidth(TV7_Layer layer, TCoord& v) = 0;
    virtual HRESULT SetMinWidth(TV7_Layer layer, TCoord v) = 0;
    virtual HRESULT GetMaxWidth(TV7_Layer layer, TCoord& v) = 0;
    virtual HRESULT SetMaxWidth(TV7_Layer layer, TCoord v) = 0;
    virtual HRESULT GetFavoredWidth(TV7_Layer layer, TCoord& v) = 0;
    virtual HRESULT SetFavoredWidth(TV7_Layer layer, TCoord v) = 0;
    virtual HRESULT GetWidthMode(int32_t& mode) = 0;
    virtual HRESULT SetWidthMode(int32_t mode) = 0;
    virtual HRESULT GetFavoredImpedance(double& ohms) = 0;
    virtual HRESULT SetFavoredImpedance(double ohms) = 0;
    virtual HRESULT GetMinImpedance(double& ohms) = 0;
    virtual HRESULT SetMinImpedance(double ohms) = 0;
    virtual HRESULT GetMaxImpedance(double& ohms) = 0;
    virtual HRESULT SetMaxImpedance(double ohms) = 0;
};

// The layers a routing-layers rule (kind 9) lets nets be routed on; every
// signal layer is enabled until the rule says otherwise. The Layout loader
// turns layers off per net.
struct IPCB_RoutingLayersRule : IPCB_Rule {
    static constexpr GUID IID{0x5B1E7C20, 0x8D41, 0x4F3A, {0x9E, 0x62, 0x1C, 0x73, 0xA4, 0xD8, 0x20, 0x5F}};
    virtual HRESULT GetLayerEnabled(TV7_Layer layer, bool& enabled) = 0;
    virtual HRESULT SetLayerEnabled(TV7_Layer layer, bool enabled) = 0;
    // Every signal layer disallowed (the PADS importer then allows its own).
    virtual HRESULT ResetLayers() = 0;
};

// A room (rule kind 22): an outline of vertices on a layer, with one host
// setting (the PADS importer writes 1). The PADS importer makes rooms from
// placement keep-outs.
struct IPCB_RoomRule : IPCB_Rule {
    static constexpr GUID IID{0x7C1E52A4, 0x3B6D, 0x4E0F, {0x9A, 0x21, 0x5D, 0x8B, 0x0C, 0x47, 0xE3, 0x19}};
    virtual HRESULT GetPointCount(int32_t& count) = 0;
    virtual HRESULT SetPointCount(int32_t count) = 0;
    virtual HRESULT GetSegment(int32_t index, TPolySegment& segment) = 0;
    virtual HRESULT SetSegment(int32_t index, const TPolySegment& segment) = 0;
    virtual HRESULT SetRoomSetting(int32_t value) = 0;
};

// Rule kinds the PADS importer writes (kind numbers in the comments). Lengths
// are host units; impedances and flight times are passed as they come.
struct IPCB_ParallelSegmentConstraint : IPCB_Rule {  // 1
    static constexpr GUID IID{0x6A1D3E52, 0x4B7C, 0x4E21, {0x9F, 0x30, 0x11, 0x8C, 0x5D, 0x27, 0xA0, 0x41}};
    virtual HRESULT GetLayerRelation(int32_t& relation) = 0;
    virtual HRESULT SetLayerRelation(int32_t relation) = 0;  // 0 same layer, 1 adjacent layers
    virtual HRESULT GetParallelLimit(TCoord& v) = 0;
    virtual HRESULT SetParallelLimit(TCoord v) = 0;
    virtual HRESULT GetParallelGap(TCoord& v) = 0;
    virtual HRESULT SetParallelGap(TCoord v) = 0;
};

struct IPCB_MaxMinLengthConstraint : IPCB_Rule {  // 3
    static constexpr GUID IID{0x6A1D3E52, 0x4B7C, 0x4E21, {0x9F, 0x30, 0x11, 0x8C, 0x5D, 0x27, 0xA0, 0x42}};
    virtual HRESULT GetMinLength(TCoord& v) = 0;
    virtual HRESULT SetMinLength(TCoord v) = 0;
    virtual HRESULT GetMaxLength(TCoord& v) = 0;
    virtual HRESULT SetMaxLength(TCoord v) = 0;
};

struct IPCB_MatchedNetLengthsConstraint : IPCB_Rule {  // 4
    static constexpr GUID IID{0x6A1D3E52, 0x4B7C, 0x4E21, {0x9F, 0x30, 0x11, 0x8C, 0x5D, 0x27, 0xA0, 0x43}};
    virtual HRESULT GetTolerance(TCoord& v) = 0;
    virtual HRESULT SetTolerance(TCoord v) = 0;
};

struct IPCB_DaisyChainStubLengthConstraint : IPCB_Rule {  // 5
    static constexpr GUID IID{0x6A1D3E52, 0x4B7C, 0x4E21, {0x9F, 0x30, 0x11, 0x8C, 0x5D, 0x27, 0xA0, 0x44}};
    virtual HRESULT GetStubLength(TCoord& v) = 0;
    virtual HRESULT SetStubLength(TCoord v) = 0;
};

struct IPCB_RoutingTopologyRule : IPCB_Rule {  // 7
    static constexpr GUID IID{0x6A1D3E52, 0x4B7C, 0x4E21, {0x9F, 0x30, 0x11, 0x8C, 0x5D, 0x27, 0xA0, 0x45}};
    virtual HRESULT GetTopology(int32_t& v) = 0;
    virtual HRESULT SetTopology(int32_t v) = 0;
};

struct IPCB_RoutingPriorityRule : IPCB_Rule {  // 8
    static constexpr GUID IID{0x6A1D3E52, 0x4B7C, 0x4E21, {0x9F, 0x30, 0x11, 0x8C, 0x5D, 0x27, 0xA0, 0x46}};
    virtual HRESULT GetRoutingPriority(int32_t& v) = 0;
    virtual HRESULT SetRoutingPriority(int32_t v) = 0;
};

struct IPCB_RoutingViaStyleRule : IPCB_Rule {  // 11
    static constexpr GUID IID{0x6A1D3E52, 0x4B7C, 0x4E21, {0x9F, 0x30, 0x11, 0x8C, 0x5D, 0x27, 0xA0, 0x47}};
    virtual HRESULT GetPreferredHoleWidth(TCoord& v) = 0;
    virtual HRESULT SetPreferredHoleWidth(TCoord v) = 0;
    virtual HRESULT GetMinHoleWidth(TCoord& v) = 0;
    virtual HRESULT SetMinHoleWidth(TCoord v) = 0;
    virtual HRESULT GetMaxHoleWidth(TCoord& v) = 0;
    virtual HRESULT SetMaxHoleWidth(TCoord v) = 0;
    virtual HRESULT GetPreferredViaWidth(TCoord& v) = 0;  // the diameter
    virtual HRESULT SetPreferredViaWidth(TCoord v) = 0;
    virtual HRESULT GetMinViaWidth(TCoord& v) = 0;
    virtual HRESULT SetMinViaWidth(TCoord v) = 0;
    virtual HRESULT GetMaxViaWidth(TCoord& v) = 0;
    virtual HRESULT SetMaxViaWidth(TCoord v) = 0;
};

struct IPCB_MaxViaCountConstraint : IPCB_Rule {  // 18
    static constexpr GUID IID{0x6A1D3E52, 0x4B7C, 0x4E21, {0x9F, 0x30, 0x11, 0x8C, 0x5D, 0x27, 0xA0, 0x48}};
    virtual HRESULT GetMaxViaCount(int32_t& v) = 0;
    virtual HRESULT SetMaxViaCount(int32_t v) = 0;
};

// SMD To Corner (23) and SMD To Plane (46): one distance.
struct IPCB_SMDDistanceConstraint : IPCB_Rule {
    static constexpr GUID IID{0x6A1D3E52, 0x4B7C, 0x4E21, {0x9F, 0x30, 0x11, 0x8C, 0x5D, 0x27, 0xA0, 0x49}};
    virtual HRESULT GetSmdDistance(TCoord& v) = 0;
    virtual HRESULT SetSmdDistance(TCoord v) = 0;
};

// Solder Mask (13) and Paste Mask (14) Expansion.
struct IPCB_MaskExpansionRule : IPCB_Rule {
    static constexpr GUID IID{0x6A1D3E52, 0x4B7C, 0x4E21, {0x9F, 0x30, 0x11, 0x8C, 0x5D, 0x27, 0xA0, 0x4A}};
    virtual HRESULT GetMaskExpansion(TCoord& v) = 0;
    virtual HRESULT SetMaskExpansion(TCoord v) = 0;
};

struct IPCB_MaxMinImpedanceConstraint : IPCB_Rule {  // 33
    static constexpr GUID IID{0x6A1D3E52, 0x4B7C, 0x4E21, {0x9F, 0x30, 0x11, 0x8C, 0x5D, 0x27, 0xA0, 0x4B}};
    virtual HRESULT GetImpedanceMin(double& v) = 0;
    virtual HRESULT SetImpedanceMin(double v) = 0;
    virtual HRESULT GetImpedanceMax(double& v) = 0;
    virtual HRESULT SetImpedanceMax(double v) = 0;
};

// Flight Time - Rising Edge (36) and - Falling Edge (37).
struct IPCB_FlightTimeConstraint : IPCB_Rule {
    static constexpr GUID IID{0x6A1D3E52, 0x4B7C, 0x4E21, {0x9F, 0x30, 0x11, 0x8C, 0x5D, 0x27, 0xA0, 0x4C}};
    virtual HRESULT GetMaximumFlightTime(double& v) = 0;
    virtual HRESULT SetMaximumFlightTime(double v) = 0;
};

// Differential Pairs Routing (51): gaps per layer value.
struct IPCB_DifferentialPairsRoutingRule : IPCB_Rule {
    static constexpr GUID IID{0x6A1D3E52, 0x4B7C, 0x4E21, {0x9F, 0x30, 0x11, 0x8C, 0x5D, 0x27, 0xA0, 0x4D}};
    virtual HRESULT GetMinGap(TV7_Layer layer, TCoord& v) = 0;
    virtual HRESULT SetMinGap(TV7_Layer layer, TCoord v) = 0;
    virtual HRESULT GetMaxGap(TV7_Layer layer, TCoord& v) = 0;
    virtual HRESULT SetMaxGap(TV7_Layer layer, TCoord v) = 0;
    virtual HRESULT GetPreferredGap(TV7_Layer layer, TCoord& v) = 0;
    virtual HRESULT SetPreferredGap(TV7_Layer layer, TCoord v) = 0;
};

// A from-to (object kind 17): a named connection between two pads of a net;
// its name is NetName + " (" + FromPad + " : " + ToPad + ")".
struct IPCB_FromTo : IPCB_Primitive {
    static constexpr GUID IID{0x6A1D3E52, 0x4B7C, 0x4E21, {0x9F, 0x30, 0x11, 0x8C, 0x5D, 0x27, 0xA0, 0x4E}};
    virtual HRESULT GetFromPad(WideString& name) = 0;
    virtual HRESULT SetFromPad(const WideString& name) = 0;
    virtual HRESULT GetToPad(WideString& name) = 0;
    virtual HRESULT SetToPad(const WideString& name) = 0;
    virtual HRESULT GetNetName(WideString& name) = 0;
    virtual HRESULT SetNetName(const WideString& name) = 0;
};

// A differential pair (object kind 18): a name and its two nets.
struct IPCB_DifferentialPair : IPCB_Primitive {
    static constexpr GUID IID{0x6A1D3E52, 0x4B7C, 0x4E21, {0x9F, 0x30, 0x11, 0x8C, 0x5D, 0x27, 0xA0, 0x4F}};
    virtual HRESULT GetName(WideString& name) = 0;
    virtual HRESULT SetName(const WideString& name) = 0;
    virtual HRESULT SetPositiveNet(IPCB_Net* net) = 0;
    virtual HRESULT SetNegativeNet(IPCB_Net* net) = 0;
};

// ---------------------------------------------------------------------------
// Layers of a board

// A placement-confinement rule (kind 22): kind 0 keeps components in, 1
// out; its area is an outline of vertices as for polygons, its layer the
// primitive's layer. Needed by the Allegro importer's package keep-ins and
// keep-outs.
struct IPCB_ConfinementConstraint : IPCB_Rule {
    static constexpr GUID IID{0x3B8E51D2, 0x6C47, 0x4A0F, {0x9D, 0x21, 0x58, 0xE4, 0x0B, 0x7C, 0xA3, 0x16}};
    virtual HRESULT GetConfinementKind(int32_t& kind) = 0;
    virtual HRESULT SetConfinementKind(int32_t kind) = 0;
    virtual HRESULT GetPointCount(int32_t& count) = 0;
    virtual HRESULT SetPointCount(int32_t count) = 0;
    virtual HRESULT GetSegment(int32_t index, TPolySegment& segment) = 0;
    virtual HRESULT SetSegment(int32_t index, const TPolySegment& segment) = 0;
};

struct IPCB_DielectricObject : IUnknown {
    static constexpr GUID IID{0x88797BF2, 0x3638, 0x4A61, {0xB1, 0x97, 0x10, 0x0D, 0x9E, 0x4B, 0xDB, 0x36}};
    virtual HRESULT GetDielectricConstant(double& v) = 0;
    virtual HRESULT SetDielectricConstant(double v) = 0;
    virtual HRESULT GetDielectricHeight(TCoord& v) = 0;
    virtual HRESULT SetDielectricHeight(TCoord v) = 0;
    virtual HRESULT GetDielectricMaterial(WideString& v) = 0;
    virtual HRESULT SetDielectricMaterial(const WideString& v) = 0;
    virtual HRESULT GetDielectricType(int32_t& v) = 0;
    virtual HRESULT SetDielectricType(int32_t v) = 0;
};

// One of the board's 82 legacy layers.
struct IPCB_LayerObject : IUnknown {
    static constexpr GUID IID{0x73D407FD, 0xC2B3, 0x4288, {0x82, 0xC9, 0x78, 0xDD, 0x13, 0xB6, 0xB3, 0x5E}};
    virtual HRESULT GetHandle(TPCBHandle& board) = 0;   // the board's handle
    virtual HRESULT GetName(WideString& name) = 0;      // 5
    virtual HRESULT GetCopperThickness(TCoord& v) = 0;
    virtual HRESULT SetCopperThickness(TCoord v) = 0;
    virtual HRESULT GetDielectric(IPCB_DielectricObject*& dielectric) = 0;
    virtual HRESULT GetIsInStack(bool& inStack) = 0;
    virtual HRESULT GetUsedByPrims(bool& used) = 0;
    virtual HRESULT SetName(const WideString& name) = 0;  // 13
    virtual HRESULT GetLayerID(TV7_Layer& layer) = 0;     // 21
};

struct IPCB_InternalPlane : IPCB_LayerObject {
    static constexpr GUID IID{0x3412645A, 0x729D, 0x45CF, {0xBA, 0xBE, 0x86, 0xCB, 0x4D, 0x73, 0x61, 0x07}};
    virtual HRESULT GetNetName(WideString& net) = 0;  // "(No Net)" when none
    virtual HRESULT SetNetName(const WideString& net) = 0;
    virtual HRESULT GetPullBackDistance(TCoord& v) = 0;
    virtual HRESULT SetPullBackDistance(TCoord v) = 0;
};

struct IPCB_MechanicalLayer : IPCB_LayerObject {
    static constexpr GUID IID{0xF974918B, 0xE924, 0x40F8, {0x84, 0xFF, 0xD6, 0x1C, 0xD0, 0xC7, 0x7A, 0x32}};
    virtual HRESULT GetMechanicalLayerEnabled(bool& on) = 0;
    virtual HRESULT SetMechanicalLayerEnabled(bool on) = 0;  // 25
};

// The board's stack of copper layers and dielectrics, from top to bottom.
struct IPCB_LayerStack : IUnknown {
    static constexpr GUID IID{0xEFE491D6, 0x47C2, 0x4DA2, {0x83, 0x1A, 0xF5, 0x91, 0xF2, 0x8E, 0x95, 0xC7}};
    virtual HRESULT FirstLayer(IPCB_LayerObject*& layer) = 0;
    virtual HRESULT NextLayer(IPCB_LayerObject* after, IPCB_LayerObject*& layer) = 0;  // nil at the bottom
    virtual HRESULT PreviousLayer(IPCB_LayerObject* before, IPCB_LayerObject*& layer) = 0;
    virtual HRESULT LastLayer(IPCB_LayerObject*& layer) = 0;
    virtual HRESULT GetBoard(IPCB_Board*& board) = 0;
    virtual HRESULT RemoveFromStack(IPCB_LayerObject* layer) = 0;                              // 13
    virtual HRESULT InsertLayerBelow(IPCB_LayerObject* previous, IPCB_LayerObject* layer) = 0; // 14
    // A mid signal layer or an internal plane (legacy number) joins the
    // stack just above the bottom layer; a layer already in it stays.
    virtual HRESULT InsertLayer(uint8_t legacyLayer) = 0;                                      // 20
    virtual HRESULT LayerObject(TV7_Layer layer, IPCB_LayerObject*& object) = 0;               // 26
};

struct IPCB_MechanicalLayerPairs : IUnknown {
    static constexpr GUID IID{0x1EB3041F, 0x4154, 0x4A10, {0x82, 0x9B, 0x23, 0x50, 0x5A, 0xC4, 0x60, 0xB9}};
    virtual HRESULT GetCount(int32_t& count) = 0;
    virtual HRESULT GetPair(int32_t index, TV7_Layer& first, TV7_Layer& second) = 0;
    virtual HRESULT AddPair(TV7_Layer first, TV7_Layer second, int32_t& index) = 0;  // 6
    virtual HRESULT PairDefined(TV7_Layer first, TV7_Layer second, bool& defined) = 0;
};

// A named set of layers kept with the board.
struct IPCB_BoardLayerSet : IUnknown {
    static constexpr GUID IID{0x5FD677E6, 0x7661, 0x4490, {0x90, 0x67, 0x54, 0xE6, 0x2E, 0x0B, 0xE3, 0xC0}};
    virtual HRESULT GetName(WideString& name) = 0;
    virtual HRESULT GetLayers(IPCB_LayerSet*& layers) = 0;  // a copy
    virtual HRESULT GetActiveLayer(TV7_Layer& layer) = 0;
};

struct IPCB_LayerSetsCollection : IUnknown {
    static constexpr GUID IID{0x9CD2E1F8, 0x0D1F, 0x497C, {0xA5, 0x1A, 0x27, 0x11, 0x02, 0x83, 0xA1, 0x2C}};
    virtual HRESULT Find(const WideString& name, IPCB_BoardLayerSet*& item) = 0;  // 3 (nil when none)
    virtual HRESULT GetCount(int32_t& count) = 0;
    virtual HRESULT GetItem(int32_t index, IPCB_BoardLayerSet*& item) = 0;
    virtual HRESULT Add(const WideString& name, IPCB_LayerSet* layers, TV7_Layer activeLayer, int32_t value1,
                        int32_t value2, int32_t value3, IPCB_BoardLayerSet*& item) = 0;  // 6
    virtual HRESULT Remove(const WideString& name) = 0;
    virtual HRESULT Update(const WideString& name, TV7_Layer activeLayer, IPCB_LayerSet* layers, int32_t value,
                           IPCB_BoardLayerSet*& item) = 0;  // 8
};

// ---------------------------------------------------------------------------
// Walking a board or a group

// Filters: object kinds as a bit set (bit n for kind n), legacy layers as a
// set, an area. Iteration methods: 0 what the container holds itself, 1
// what its components hold, 2 both.
struct IPCB_BoardIterator : IUnknown {
    static constexpr GUID IID{0xF996F8E3, 0x921F, 0x4342, {0xAE, 0xAF, 0x15, 0xCD, 0xBE, 0x09, 0x4E, 0xA3}};
    virtual HRESULT FirstPCBObject(IPCB_Primitive*& object) = 0;  // 4 (nil when none)
    virtual HRESULT NextPCBObject(IPCB_Primitive*& object) = 0;   // 5 (nil at the end)
    virtual HRESULT AddFilter_Reset() = 0;
    virtual HRESULT AddFilter_ObjectSet(uint32_t kinds) = 0;               // 7
    virtual HRESULT AddFilter_LayerSet(const TLegacyLayerSet& layers) = 0; // 8
    virtual HRESULT AddFilter_Area(TCoord x1, TCoord y1, TCoord x2, TCoord y2) = 0;
    virtual HRESULT AddFilter_AllLayers() = 0;
    virtual HRESULT AddFilter_Method(int32_t method) = 0;                  // 14
};

// ---------------------------------------------------------------------------
// Outlines and shapes

struct IPCB_PointList : IUnknown {
    static constexpr GUID IID{0xD4DFEA05, 0x214E, 0x4DBB, {0x99, 0x31, 0x4F, 0x5D, 0x14, 0xBC, 0xF3, 0xBE}};
    virtual HRESULT GetCount(int32_t& count) = 0;
    virtual HRESULT SetCount(int32_t count) = 0;
    virtual HRESULT GetPoint(int32_t index, TCoord& x, TCoord& y) = 0;
    virtual HRESULT SetPoint(int32_t index, TCoord x, TCoord y) = 0;
};

// One closed outline of points; arcs are added as points along them.
struct IPCB_Contour : IUnknown {
    static constexpr GUID IID{0x284AF4E9, 0x7A4E, 0x4C60, {0x83, 0x2C, 0x0C, 0x44, 0x89, 0xEE, 0x63, 0xA9}};
    virtual HRESULT GetCount(int32_t& count) = 0;
    virtual HRESULT GetPoint(int32_t index, TCoord& x, TCoord& y) = 0;
    virtual HRESULT Clear() = 0;
    virtual HRESULT AddPoint(TCoord x, TCoord y) = 0;
    // direction 0 counter-clockwise, 1 clockwise, from startAngle to endAngle.
    virtual HRESULT AddArc(double startAngle, double endAngle, TCoord cx, TCoord cy, TCoord radius,
                           int32_t direction) = 0;
};

// An outline with holes: contour 0 is the outline, the others are holes.
struct IPCB_GeometricPolygon : IUnknown {
    static constexpr GUID IID{0x63674FA0, 0xDC46, 0x43B8, {0xA9, 0xF7, 0x5D, 0xC8, 0x84, 0x8C, 0x47, 0x00}};
    virtual HRESULT GetCount(int32_t& count) = 0;
    virtual HRESULT GetContour(int32_t index, IPCB_Contour*& contour) = 0;
    virtual HRESULT AddEmptyContour(IPCB_Contour*& contour) = 0;
    virtual HRESULT AddContour(IPCB_Contour* contour) = 0;  // a copy of its points
    virtual HRESULT AddContourFromPointList(IPCB_PointList* points) = 0;
    virtual HRESULT GetIsHole(int32_t index, bool& hole) = 0;
};

// ---------------------------------------------------------------------------
// Boards, libraries and the server

struct IPCB_Board : IPCB_Primitive {
    static constexpr GUID IID{0x84201336, 0xAE2C, 0x4300, {0x93, 0x18, 0xC7, 0x5F, 0x4F, 0xD5, 0xDE, 0x3D}};
    virtual HRESULT GetXOrigin(TCoord& v) = 0;
    virtual HRESULT SetXOrigin(TCoord v) = 0;
    virtual HRESULT GetYOrigin(TCoord& v) = 0;
    virtual HRESULT SetYOrigin(TCoord v) = 0;
    virtual HRESULT GetDisplayUnit(int32_t& unit) = 0;  // 1 imperial, 0 metric
    virtual HRESULT SetDisplayUnit(int32_t unit) = 0;
    virtual HRESULT GetIsLibrary(bool& library) = 0;
    virtual HRESULT GetFileName(WideString& path) = 0;                                   // 130
    virtual HRESULT GetLayerStack(IPCB_LayerStack*& stack) = 0;                          // 138
    virtual HRESULT GetMechanicalPairs(IPCB_MechanicalLayerPairs*& pairs) = 0;           // 139
    virtual HRESULT GetBoardOutline(IPCB_BoardOutline*& outline) = 0;                    // 141
    virtual HRESULT GetLayerSets(IPCB_LayerSetsCollection*& sets) = 0;                   // 143
    virtual HRESULT GetLayerName(TV7_Layer layer, WideString& name) = 0;                 // 165
    virtual HRESULT GetLayerIsUsed(TV7_Layer layer, bool& used) = 0;
    virtual HRESULT GetLayerIsDisplayed(TV7_Layer layer, bool& shown) = 0;
    virtual HRESULT SetLayerIsUsed(TV7_Layer layer, bool used) = 0;                      // 181
    virtual HRESULT SetLayerIsDisplayed(TV7_Layer layer, bool shown) = 0;                // 182
    virtual HRESULT SetInternalPlaneNetName(TV7_Layer layer, const WideString& net) = 0; // 183
    virtual HRESULT BoardIterator_Create(IPCB_BoardIterator*& iterator) = 0;             // 220
    virtual HRESULT BoardIterator_Destroy(IPCB_BoardIterator* iterator) = 0;             // 221
    virtual HRESULT RemovePCBObject(IPCB_Primitive* object) = 0;
    virtual HRESULT AddPCBObject(IPCB_Primitive* object) = 0;                            // 224
    virtual HRESULT UpdateNet(IPCB_Net* net) = 0;  // after an import, per net
    // The board's shape follows the closed outline of the tracks and arcs on
    // the layer (their bounds when they close no outline).
    virtual HRESULT DefineOutlineFromLayer(TV7_Layer layer) = 0;                          // 236
    virtual HRESULT UpdateLayer(uint8_t legacyLayer) = 0;                                 // 255
    virtual HRESULT UpdateAll() = 0;                                                      // 256
    virtual HRESULT SendMessage(int32_t source, int32_t destination, int32_t code, int32_t data) = 0;  // 270
    virtual HRESULT LayerIterator(IPCB_LayerIterator*& iterator) = 0;                     // 279
    // Named on/off settings kept with the board (the Allegro importer sets
    // one while it fills a board); a setting never set reads off.
    virtual HRESULT GetBoardSetting(const WideString& name, bool& on) = 0;
    virtual HRESULT SetBoardSetting(const WideString& name, bool on) = 0;
    // The layer the editor works on (the PADS importer leaves the keep-out
    // layer current).
    virtual HRESULT GetCurrentLayer(TV7_Layer& layer) = 0;
    virtual HRESULT SetCurrentLayer(TV7_Layer layer) = 0;
    // The area the editor shows (the Layout loader sets it to the board's
    // extents before it translates).
    virtual HRESULT GetViewRect(TCoordRect& rect) = 0;
    virtual HRESULT SetViewRect(TCoord x1, TCoord y1, TCoord x2, TCoord y2) = 0;
    // The split planes of one plane layer (legacy number) are worked out
    // again, and the closing call after an importer's plane step (the PADS
    // importer's default planes).
    virtual HRESULT RebuildSplitPlanes(uint8_t legacyLayer) = 0;
    virtual HRESULT SplitPlanesDone() = 0;
    // Redraws the board after an import into it (the Layout loader's last
    // call).
    virtual HRESULT Refresh() = 0;
};

struct IPCB_LibComponent : IPCB_Group {
    static constexpr GUID IID{0x063997DB, 0x841C, 0x42F1, {0x82, 0xFC, 0x90, 0xAC, 0x63, 0x95, 0xB1, 0xE0}};
    virtual HRESULT GetName(WideString& name) = 0;
    virtual HRESULT SetName(const WideString& name) = 0;
    virtual HRESULT GetHeight(TCoord& height) = 0;
    virtual HRESULT SetHeight(TCoord height) = 0;
    virtual HRESULT GetDescription(WideString& text) = 0;
    virtual HRESULT SetDescription(const WideString& text) = 0;
};

struct IPCB_Library : IUnknown {
    static constexpr GUID IID{0x5473B29F, 0x421B, 0x4F73, {0xAF, 0x00, 0x53, 0xC8, 0x0A, 0x8B, 0xA0, 0x96}};
    virtual HRESULT GetBoard(IPCB_Board*& board) = 0;
    virtual HRESULT GetComponentCount(int32_t& count) = 0;
    virtual HRESULT GetComponent(int32_t index, IPCB_LibComponent*& component) = 0;
    virtual HRESULT GetCurrentComponent(IPCB_LibComponent*& component) = 0;
    virtual HRESULT SetCurrentComponent(IPCB_LibComponent* component) = 0;
    // A new footprint, named "PCBComponent_" and a number, made current.
    virtual HRESULT CreateNewComponent(IPCB_LibComponent*& component) = 0;
    virtual HRESULT DeleteComponent(IPCB_LibComponent* component) = 0;
    // The name itself when no footprint of the library has it (compared
    // without regard to case), else the first free "name_1", "name_2", ...
    // (the CADSTAR import names footprints with it).
    virtual HRESULT GetUniqueCompName(const WideString& name, WideString& unique) = 0;
    // Redraws the library's views after footprints were added.
    virtual HRESULT Refresh() = 0;
};

// The interface of the "PCB" server module.
struct IPCB_ServerInterface : IUnknown {
    static constexpr GUID IID{0xDE2AC306, 0x06EC, 0x4363, {0xA7, 0x8F, 0xE6, 0xE8, 0xBB, 0xEF, 0x03, 0xE2}};
    virtual HRESULT GetCurrentPCBBoard(IPCB_Board*& board) = 0;
    virtual HRESULT GetCurrentPCBLibrary(IPCB_Library*& library) = 0;
    virtual HRESULT GetPCBBoardByPath(const WideString& path, IPCB_Board*& board) = 0;
    virtual HRESULT GetPCBLibraryByPath(const WideString& path, IPCB_Library*& library) = 0;
    // A new object on no board; dimensionKind is for dimensions (kind 13).
    virtual HRESULT PCBObjectFactory(uint8_t kind, uint8_t dimensionKind, int32_t mode,
                                     IPCB_Primitive*& object) = 0;  // 7
    // Member kinds: 0 nets, 1 components, 2 from-tos, 3 pads.
    virtual HRESULT PCBClassFactoryByClassMember(int32_t memberKind, IPCB_ObjectClass*& objectClass) = 0;
    virtual HRESULT DestroyPCBObject(IPCB_Primitive* object) = 0;
    virtual HRESULT PCBRuleFactory(int32_t ruleKind, IPCB_Rule*& rule) = 0;  // 10
    virtual HRESULT PreProcess() = 0;   // before an import into the current board
    virtual HRESULT PostProcess() = 0;  // after it
    virtual HRESULT CreatePointList(int32_t count, IPCB_PointList*& points) = 0;
    virtual HRESULT CreateContour(IPCB_Contour*& contour) = 0;
    virtual HRESULT CreateGeometricPolygon(IPCB_GeometricPolygon*& shape) = 0;
    virtual HRESULT DestroyGeometricPolygon(IPCB_GeometricPolygon* shape) = 0;
    // The geometry service: the outline of a primitive on one legacy layer,
    // grown by expansion (negative shrinks it).
    virtual HRESULT PrimitiveOutline(IPCB_Primitive* object, uint8_t legacyLayer, TCoord expansion,
                                     IPCB_GeometricPolygon*& shape) = 0;
    // The interface iid of the object of a handle; found false (and object
    // nil) when there is no such object or it offers no such interface.
    virtual HRESULT InterfaceOfHandle(TPCBHandle handle, REFIID iid, void*& object, bool& found) = 0;  // 24
    virtual HRESULT SendMessage(int32_t source, int32_t destination, int32_t code, int32_t data) = 0;  // 27
    // Named on/off system options of the PCB editor, kept for the session
    // (the Allegro importer switches one off while it fills a board); an
    // option never set reads on.
    virtual HRESULT GetSystemOption(const WideString& name, bool& on) = 0;
    virtual HRESULT SetSystemOption(const WideString& name, bool on) = 0;
    // The display colour of a layer (0x00BBGGRR; the Layout import copies
    // its colours); black until set.
    virtual HRESULT GetLayerColour(TV7_Layer layer, uint32_t& colour) = 0;
    virtual HRESULT SetLayerColour(TV7_Layer layer, uint32_t colour) = 0;
    // The rule-scope language: whether the host accepts an expression, and
    // the names it refers to, one a line as "Kind:name" (Net, NetClass,
    // FromTo, FromToClass, DifferentialPair, Layer, Name).
    virtual HRESULT CheckScopeExpression(const WideString& expression, bool& valid, WideString& names) = 0;
};
