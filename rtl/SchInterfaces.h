// The host schematic server's interfaces as the plug-ins see them: the
// server, its documents (sheets and libraries), iterators, the font manager,
// and the schematic objects with their properties.
//
// Conventions:
// - Every method answers S_OK or a failing result (0x8000FFFF) and gives its
//   results through reference out-parameters; an interface handed out
//   through a raw T*& carries one counted reference (take it with
//   ComPtr<T>::attach or ComFetch).
// - Lengths and coordinates are host units (1/10000 mil), angles degrees,
//   colours 0x00BBGGRR.
// - Properties are read with GetState_<Name> and written with
//   SetState_<Name>; a property belongs to every interface that derives from
//   the one declaring it.
// - The object reference (handle) of an object is an opaque value that stays
//   valid while the host holds the object; the server turns it back into the
//   object (GetSchObjectFromHandle) and refuses one whose object is gone.
#pragma once

#include <bitset>
#include <cstdint>
#include <initializer_list>

#include "ComBase.h"
#include "RT_CoordRect.h"
#include "WinStrings.h"

// ---------------------------------------------------------------------------
// Values

struct TLocation {
    int32_t X = 0;
    int32_t Y = 0;
    bool operator==(const TLocation& o) const { return X == o.X && Y == o.Y; }
    bool operator!=(const TLocation& o) const { return !(*this == o); }
};

using TSchObjectHandle = void*;

// Object kinds: the numbers the server's factory takes and ObjectId answers.
enum TSchObjectId : int32_t {
    eSchNoObject = 0,
    eSchRectangle = 4,
    eSchLine = 5,
    eSchBusEntry = 7,
    eSchArc = 8,
    eSchEllipticalArc = 9,
    eSchRoundRectangle = 10,
    eSchImage = 11,
    eSchPie = 12,
    eSchTextFrame = 13,
    eSchEllipse = 14,
    eSchJunction = 15,
    eSchPolygon = 16,
    eSchPolyline = 17,
    eSchWire = 18,
    eSchBus = 19,
    eSchBezier = 20,
    eSchLabel = 21,
    eSchNetLabel = 22,
    eSchComponent = 24,
    eSchParameter = 25,
    eSchSheet = 30,            // a schematic sheet document
    eSchLibrary = 31,          // a schematic library document
    eSchIeeeSymbol = 32,
    eSchNoErc = 33,
    eSchDesignator = 34,
    eSchPin = 35,
    eSchPort = 36,
    eSchPowerObject = 37,
    eSchSheetEntry = 38,
    eSchSheetSymbol = 39,
    eSchTemplate = 40,
    eSchSheetName = 41,
    eSchSheetFileName = 42,
    eSchImplementation = 44,
    eSchCrossSheetConnector = 46,
};

// A set of object kinds 0..63 (iterator filters).
using TObjectSet = std::bitset<64>;
inline TObjectSet MkSet(std::initializer_list<int32_t> kinds) {
    TObjectSet s;
    for (int32_t k : kinds)
        if (k >= 0 && k < 64) s.set(static_cast<size_t>(k));
    return s;
}

// Iterator depths (SetIteratorMode).
constexpr int32_t eIterateFirstLevel = 0;   // the container's own children
constexpr int32_t eIterateAllLevels = 2;    // and their children, depth first

// Creation modes of the object factory.
constexpr int32_t eCreate_Default = 0;
constexpr int32_t eCreate_GlobalCopy = 1;

// ---------------------------------------------------------------------------
// Property declarations

template <class T>
struct TSchArgOf {
    using type = T;
};
template <>
struct TSchArgOf<WideString> {
    using type = const WideString&;
};
template <class T>
using SchArg = typename TSchArgOf<T>::type;

#define SCH_PROPERTY(Name, Type)                              \
    virtual HRESULT GetState_##Name(Type& value) = 0;         \
    virtual HRESULT SetState_##Name(SchArg<Type> value) = 0;
#define SCH_READ_PROPERTY(Name, Type) virtual HRESULT GetState_##Name(Type& value) = 0;

struct ISch_BasicContainer;
struct ISch_Document;
struct ISch_Iterator;
struct ISch_Component;
struct ISch_Parameter;
struct ISch_Implementation;
struct ISch_Designator;
struct ISch_SheetName;
struct ISch_SheetFileName;

// ---------------------------------------------------------------------------
// Iteration

// Walks the objects below one container. Filters combine: kinds (none given:
// every kind), depth, an area (objects whose bounding rectangle meets it) and
// a part (objects of that part and display mode, and those of part 0, which
// every part shares). The objects are taken when FirstSchObject runs.
struct ISch_Iterator : IUnknown {
    static constexpr GUID IID{0xF68BE4A0, 0x130B, 0x4552, {0xA2, 0x73, 0x20, 0xE8, 0x42, 0x02, 0x10, 0xDB}};
    virtual HRESULT SetIteratorMode(int32_t depth) = 0;
    virtual HRESULT AddObjectKindFilter(const TObjectSet& kinds) = 0;
    virtual HRESULT AddAreaFilter(const TCoordRect& area) = 0;
    virtual HRESULT AddPartFilter(int32_t partId, int32_t displayMode) = 0;
    virtual HRESULT FirstSchObject(ISch_BasicContainer*& object) = 0;  // nil when none
    virtual HRESULT NextSchObject(ISch_BasicContainer*& object) = 0;   // nil at the end
};

// ---------------------------------------------------------------------------
// Objects

struct ISch_BasicContainer : IUnknown {
    static constexpr GUID IID{0x2ACD6248, 0x23E0, 0x4175, {0xA7, 0x34, 0x3A, 0xFE, 0x3D, 0x5B, 0xDA, 0x65}};
    SCH_READ_PROPERTY(ObjectId, int32_t)
    SCH_READ_PROPERTY(OwnerDocument, ISch_Document*)        // nil for a free object
    SCH_READ_PROPERTY(Container, ISch_BasicContainer*)      // the object holding it; nil when free
    // Takes a free object (or moves one from its container) into this one.
    virtual HRESULT AddSchObject(ISch_BasicContainer* object) = 0;
    // Gives a child back as a free object (the caller may add or destroy it).
    virtual HRESULT RemoveSchObject(ISch_BasicContainer* object) = 0;
    virtual HRESULT SchIterator_Create(ISch_Iterator*& iterator) = 0;
    virtual HRESULT SchIterator_Destroy(ISch_Iterator* iterator) = 0;
    virtual HRESULT ObjectReference(TSchObjectHandle& handle) = 0;
    // A free copy with copies of all children.
    virtual HRESULT Replicate(ISch_BasicContainer*& copy) = 0;
};

struct ISch_GraphicalObject : ISch_BasicContainer {
    static constexpr GUID IID{0x79FAF40A, 0xC417, 0x4229, {0x9A, 0x2C, 0x7E, 0x2F, 0x9D, 0xD0, 0x4C, 0x2A}};
    // Setting the location of a component or sheet symbol moves what it holds
    // with it; of a vertex object, all its vertices.
    SCH_PROPERTY(Location, TLocation)
    virtual HRESULT MoveByXY(int32_t dx, int32_t dy) = 0;
    virtual HRESULT MoveToXY(int32_t x, int32_t y) = 0;
    // Counter-clockwise quarter turns about a point.
    virtual HRESULT RotateBy90(TLocation center, int32_t quarterTurns) = 0;
    // Mirrors left and right about the vertical line through the point.
    virtual HRESULT Mirror(TLocation center) = 0;
    SCH_PROPERTY(Color, int32_t)
    SCH_PROPERTY(AreaColor, int32_t)
    SCH_PROPERTY(OwnerPartId, int32_t)             // 0: shared by every part
    SCH_PROPERTY(OwnerPartDisplayMode, int32_t)
    SCH_PROPERTY(Text, WideString)
    SCH_READ_PROPERTY(BoundingRectangle, TCoordRect)
    virtual HRESULT GraphicallyInvalidate() = 0;
};

struct ISch_Line : ISch_GraphicalObject {
    static constexpr GUID IID{0x3B8F1A20, 0x5D64, 0x4C1E, {0x9B, 0x07, 0x61, 0xA2, 0x4E, 0x90, 0x11, 0x05}};
    SCH_PROPERTY(Corner, TLocation)
    SCH_PROPERTY(LineWidth, int32_t)  // 0 smallest .. 3 large
    SCH_PROPERTY(LineStyle, int32_t)  // 0 solid, 1 dashed, 2 dotted
};

struct ISch_BusEntry : ISch_Line {
    static constexpr GUID IID{0x773D5337, 0xD1D2, 0x407A, {0xA3, 0xE2, 0xA4, 0x7B, 0x68, 0x66, 0xE2, 0x7C}};
};

struct ISch_Rectangle : ISch_GraphicalObject {
    static constexpr GUID IID{0x0F4CD403, 0xAE47, 0x4C2B, {0x89, 0x04, 0xBE, 0x79, 0x9C, 0x27, 0x5B, 0xCE}};
    SCH_PROPERTY(Corner, TLocation)
    SCH_PROPERTY(LineWidth, int32_t)
    SCH_PROPERTY(IsSolid, bool)
    SCH_PROPERTY(Transparent, bool)
};

struct ISch_RoundRectangle : ISch_Rectangle {
    static constexpr GUID IID{0xC2804104, 0x19C1, 0x41D1, {0x84, 0xDE, 0x44, 0x9E, 0x97, 0x9C, 0x44, 0x3D}};
    SCH_PROPERTY(CornerXRadius, int32_t)
    SCH_PROPERTY(CornerYRadius, int32_t)
};

struct ISch_Image : ISch_Rectangle {
    static constexpr GUID IID{0xB18E2720, 0x98D7, 0x469D, {0xAA, 0x7D, 0xD1, 0xBB, 0xAC, 0xFA, 0x4F, 0x84}};
    SCH_PROPERTY(FileName, WideString)
    SCH_PROPERTY(EmbedImage, bool)
    SCH_PROPERTY(KeepAspect, bool)
};

struct ISch_TextFrame : ISch_Rectangle {
    static constexpr GUID IID{0x7CFBCED3, 0xB94D, 0x46C7, {0x99, 0x0C, 0x31, 0xB2, 0xFF, 0x32, 0xA1, 0x36}};
    SCH_PROPERTY(FontId, int32_t)
    SCH_PROPERTY(Alignment, int32_t)
    SCH_PROPERTY(WordWrap, bool)
    SCH_PROPERTY(ClipToRect, bool)
    SCH_PROPERTY(ShowBorder, bool)
    SCH_PROPERTY(TextColor, int32_t)
};

// The arc's location is its centre.
struct ISch_Arc : ISch_GraphicalObject {
    static constexpr GUID IID{0x3B8F1A21, 0x5D64, 0x4C1E, {0x9B, 0x07, 0x61, 0xA2, 0x4E, 0x90, 0x11, 0x08}};
    SCH_PROPERTY(Radius, int32_t)
    SCH_PROPERTY(StartAngle, double)
    SCH_PROPERTY(EndAngle, double)
    SCH_PROPERTY(LineWidth, int32_t)
};

struct ISch_EllipticalArc : ISch_Arc {
    static constexpr GUID IID{0x14C5EC56, 0xE59A, 0x4A03, {0x9F, 0xD4, 0xFE, 0x76, 0x48, 0xF8, 0x34, 0xD8}};
    SCH_PROPERTY(SecondaryRadius, int32_t)
};

struct ISch_Pie : ISch_Arc {
    static constexpr GUID IID{0xAD2FBCA7, 0xABA7, 0x4638, {0xBB, 0x4D, 0xB1, 0x43, 0x23, 0xB8, 0xFC, 0x7A}};
    SCH_PROPERTY(IsSolid, bool)
};

struct ISch_Ellipse : ISch_GraphicalObject {
    static constexpr GUID IID{0x50286CCC, 0xCFCB, 0x4CB6, {0x98, 0xAE, 0xA5, 0x73, 0x99, 0x52, 0x72, 0xD8}};
    SCH_PROPERTY(Radius, int32_t)
    SCH_PROPERTY(SecondaryRadius, int32_t)
    SCH_PROPERTY(LineWidth, int32_t)
    SCH_PROPERTY(IsSolid, bool)
    SCH_PROPERTY(Transparent, bool)
};

// Vertices count from 1; the location is vertex 1. Setting the count keeps
// the first vertices and adds new ones at the last vertex.
struct ISch_Polygon : ISch_GraphicalObject {
    static constexpr GUID IID{0x3B8F1A22, 0x5D64, 0x4C1E, {0x9B, 0x07, 0x61, 0xA2, 0x4E, 0x90, 0x11, 0x10}};
    SCH_PROPERTY(VerticesCount, int32_t)
    virtual HRESULT GetState_Vertex(int32_t index, TLocation& vertex) = 0;
    virtual HRESULT SetState_Vertex(int32_t index, TLocation vertex) = 0;
    SCH_PROPERTY(LineWidth, int32_t)
    SCH_PROPERTY(IsSolid, bool)
    SCH_PROPERTY(Transparent, bool)
};

struct ISch_Polyline : ISch_Polygon {
    static constexpr GUID IID{0x3B8F1A23, 0x5D64, 0x4C1E, {0x9B, 0x07, 0x61, 0xA2, 0x4E, 0x90, 0x11, 0x11}};
    SCH_PROPERTY(LineStyle, int32_t)
    SCH_PROPERTY(StartLineShape, int32_t)
    SCH_PROPERTY(EndLineShape, int32_t)
    SCH_PROPERTY(LineShapeSize, int32_t)
};

struct ISch_Bezier : ISch_Polyline {
    static constexpr GUID IID{0xF7C22182, 0xF6C2, 0x4392, {0xA8, 0xF7, 0xBD, 0x9B, 0x4D, 0xCF, 0x26, 0xF5}};
};

struct ISch_Wire : ISch_Polyline {
    static constexpr GUID IID{0x567CC2E3, 0x38CF, 0x4742, {0x87, 0x94, 0x70, 0xC0, 0x3B, 0x71, 0x70, 0x91}};
};

struct ISch_Bus : ISch_Wire {
    static constexpr GUID IID{0x42E6F345, 0xC330, 0x4EEA, {0xAC, 0x31, 0x55, 0x70, 0x3A, 0xB0, 0x9C, 0x5C}};
};

struct ISch_Junction : ISch_GraphicalObject {
    static constexpr GUID IID{0x3B8F1A24, 0x5D64, 0x4C1E, {0x9B, 0x07, 0x61, 0xA2, 0x4E, 0x90, 0x11, 0x15}};
    SCH_PROPERTY(Size, int32_t)
    SCH_PROPERTY(Locked, bool)
};

// An IEEE symbol.
struct ISch_Symbol : ISch_GraphicalObject {
    static constexpr GUID IID{0xACF67F12, 0x6B94, 0x4EA7, {0xB2, 0xD1, 0x44, 0x28, 0x4B, 0x7E, 0xC8, 0x2E}};
    SCH_PROPERTY(Orientation, int32_t)
    SCH_PROPERTY(Symbol, int32_t)
    SCH_PROPERTY(ScaleFactor, int32_t)
    SCH_PROPERTY(IsMirrored, bool)
    SCH_PROPERTY(LineWidth, int32_t)
};

struct ISch_NoERC : ISch_GraphicalObject {
    static constexpr GUID IID{0xB5F4DBCA, 0xDB59, 0x4497, {0x9F, 0x0D, 0x21, 0xC9, 0x87, 0x89, 0x1B, 0xA3}};
    SCH_PROPERTY(Orientation, int32_t)
};

// Texts. Justification: 0 bottom-left, 1 bottom-centre, 2 bottom-right,
// 3 centre-left, 4 centre, 5 centre-right, 6 top-left, 7 top-centre,
// 8 top-right. Orientation: quarter turns 0..3.
struct ISch_Label : ISch_GraphicalObject {
    static constexpr GUID IID{0x3B8F1A25, 0x5D64, 0x4C1E, {0x9B, 0x07, 0x61, 0xA2, 0x4E, 0x90, 0x11, 0x21}};
    SCH_PROPERTY(FontId, int32_t)
    SCH_PROPERTY(Orientation, int32_t)
    SCH_PROPERTY(Justification, int32_t)
    SCH_PROPERTY(IsMirrored, bool)
    SCH_PROPERTY(IsHidden, bool)
};

struct ISch_ComplexText : ISch_Label {
    static constexpr GUID IID{0x3B8F1A26, 0x5D64, 0x4C1E, {0x9B, 0x07, 0x61, 0xA2, 0x4E, 0x90, 0x11, 0x22}};
    SCH_PROPERTY(Autoposition, bool)
};

struct ISch_Parameter : ISch_ComplexText {
    static constexpr GUID IID{0x5E1BEDDF, 0xC4C8, 0x46C1, {0xBD, 0xB6, 0x65, 0x0C, 0x64, 0x26, 0x25, 0x79}};
    SCH_PROPERTY(Name, WideString)
    SCH_PROPERTY(ShowName, bool)
    SCH_PROPERTY(ParamType, int32_t)
    SCH_PROPERTY(ReadOnlyState, int32_t)
    SCH_PROPERTY(Description, WideString)
    // Library importers fix a component's designator and comment in place.
    SCH_PROPERTY(Locked, bool)
    // Two display settings that simulation-model importers hand over
    // unchanged (0 unless a model says otherwise).
    SCH_PROPERTY(DisplaySetting1, int32_t)
    SCH_PROPERTY(DisplaySetting2, int32_t)
};

struct ISch_Designator : ISch_Parameter {
    static constexpr GUID IID{0x3B8F1A27, 0x5D64, 0x4C1E, {0x9B, 0x07, 0x61, 0xA2, 0x4E, 0x90, 0x11, 0x34}};
};

struct ISch_SheetName : ISch_ComplexText {
    static constexpr GUID IID{0x80BFA79E, 0xCF63, 0x4584, {0xA5, 0x98, 0x7C, 0x68, 0xE3, 0xD1, 0x4D, 0xA0}};
};

struct ISch_SheetFileName : ISch_ComplexText {
    static constexpr GUID IID{0xBEB45AB4, 0x2A15, 0x4853, {0xAB, 0x16, 0x01, 0xA4, 0xD5, 0x32, 0x1E, 0xBE}};
};

struct ISch_NetLabel : ISch_Label {
    static constexpr GUID IID{0x878D5807, 0x5BD7, 0x433B, {0x93, 0xE4, 0x70, 0xF8, 0xBF, 0x11, 0xEE, 0x8D}};
};

struct ISch_PowerObject : ISch_Label {
    static constexpr GUID IID{0x0153229B, 0x2CB2, 0x41E2, {0x90, 0xDF, 0xC9, 0x9A, 0x74, 0x7B, 0x42, 0x79}};
    SCH_PROPERTY(Style, int32_t)
    SCH_PROPERTY(ShowNetName, bool)
};

struct ISch_CrossSheetConnector : ISch_PowerObject {
    static constexpr GUID IID{0x58C5A7F9, 0x78FC, 0x4421, {0xAD, 0x82, 0xD8, 0x72, 0x06, 0xA5, 0xEE, 0x61}};
};

// The pin's location is where it leaves the body; its electrical end lies
// PinLength further on in the direction of its orientation (0 +x, 1 +y,
// 2 -x, 3 -y).
struct ISch_Pin : ISch_GraphicalObject {
    static constexpr GUID IID{0xDB134758, 0xFAE5, 0x4C17, {0xAD, 0x5B, 0xA7, 0x6E, 0x88, 0xDE, 0x49, 0x85}};
    SCH_PROPERTY(Name, WideString)
    SCH_PROPERTY(Designator, WideString)
    SCH_PROPERTY(Orientation, int32_t)
    SCH_PROPERTY(PinLength, int32_t)
    SCH_PROPERTY(Electrical, int32_t)
    SCH_PROPERTY(IsHidden, bool)
    SCH_PROPERTY(ShowName, bool)
    SCH_PROPERTY(ShowDesignator, bool)
    SCH_PROPERTY(Symbol_Inner, int32_t)
    SCH_PROPERTY(Symbol_Outer, int32_t)
    SCH_PROPERTY(Symbol_InnerEdge, int32_t)
    SCH_PROPERTY(Symbol_OuterEdge, int32_t)
    SCH_PROPERTY(SwapId_Gate, WideString)
    SCH_PROPERTY(SwapId_Pin, WideString)
    SCH_PROPERTY(SwapId_Part, int32_t)
    SCH_PROPERTY(PinPackageLength, int32_t)
    SCH_PROPERTY(HiddenNetName, WideString)
    // The swap texts of a pin of a multi-part symbol: its part's group and
    // its name within the part (DxDesigner symbols).
    SCH_PROPERTY(SwapId_PartGroup, WideString)
    SCH_PROPERTY(SwapId_PartPin, WideString)
    // A length the pin keeps beside its own length (DxDesigner symbols give
    // it one source unit).
    SCH_PROPERTY(PinUnitLength, int32_t)
    SCH_PROPERTY(Description, WideString)
};

struct ISch_Port : ISch_GraphicalObject {
    static constexpr GUID IID{0x5C9D8CBE, 0xF71A, 0x45EA, {0x81, 0xD7, 0xCA, 0xB5, 0xE2, 0xCE, 0x48, 0x8C}};
    SCH_PROPERTY(Name, WideString)
    SCH_PROPERTY(Style, int32_t)
    SCH_PROPERTY(IOType, int32_t)
    SCH_PROPERTY(Alignment, int32_t)
    SCH_PROPERTY(Width, int32_t)
    SCH_PROPERTY(BorderWidth, int32_t)
    SCH_PROPERTY(TextColor, int32_t)
};

struct ISch_SheetEntry : ISch_GraphicalObject {
    static constexpr GUID IID{0xDC121310, 0x702F, 0x4E60, {0xA9, 0x70, 0x6D, 0xE0, 0x79, 0xB3, 0xAC, 0xE7}};
    SCH_PROPERTY(Name, WideString)
    SCH_PROPERTY(IOType, int32_t)
    SCH_PROPERTY(Side, int32_t)             // 0 left, 1 right, 2 top, 3 bottom
    SCH_PROPERTY(DistanceFromTop, int32_t)
    SCH_PROPERTY(Style, int32_t)
    SCH_PROPERTY(ArrowKind, int32_t)
    SCH_PROPERTY(TextColor, int32_t)
};

// The location is the top left corner; the symbol spans XSize to the right
// and YSize downwards.
struct ISch_SheetSymbol : ISch_GraphicalObject {
    static constexpr GUID IID{0xA14C922B, 0x6055, 0x4F14, {0x9B, 0xA1, 0xE1, 0x9E, 0xD7, 0x2E, 0x31, 0xF8}};
    SCH_PROPERTY(XSize, int32_t)
    SCH_PROPERTY(YSize, int32_t)
    SCH_PROPERTY(LineWidth, int32_t)
    SCH_PROPERTY(IsSolid, bool)
    SCH_PROPERTY(ShowHiddenFields, bool)
    SCH_READ_PROPERTY(SheetName, ISch_SheetName*)
    SCH_READ_PROPERTY(SheetFileName, ISch_SheetFileName*)
    // The call that finishes a new sheet symbol (a DxDesigner top sheet's);
    // the host counts the calls (SymbolUpdateCount).
    virtual HRESULT UpdateSheetSymbol() = 0;
    SCH_PROPERTY(SymbolUpdateCount, int32_t)
};

struct ISch_Template : ISch_GraphicalObject {
    static constexpr GUID IID{0x3B8F1A28, 0x5D64, 0x4C1E, {0x9B, 0x07, 0x61, 0xA2, 0x4E, 0x90, 0x11, 0x40}};
    SCH_PROPERTY(FileName, WideString)
};

// Parts count from 1; display modes from 0. The designator and the comment
// are the component's two built-in texts (the comment is the parameter named
// "Comment").
struct ISch_Component : ISch_GraphicalObject {
    static constexpr GUID IID{0x176E4210, 0xAE60, 0x445E, {0x9B, 0xF2, 0xA5, 0x78, 0x15, 0xDC, 0x9E, 0xAF}};
    SCH_PROPERTY(LibReference, WideString)
    SCH_PROPERTY(SourceLibraryName, WideString)
    SCH_PROPERTY(DesignItemId, WideString)
    SCH_PROPERTY(ComponentDescription, WideString)
    SCH_PROPERTY(PartCount, int32_t)
    SCH_PROPERTY(CurrentPartID, int32_t)
    SCH_PROPERTY(DisplayModeCount, int32_t)
    SCH_PROPERTY(DisplayMode, int32_t)
    SCH_PROPERTY(Orientation, int32_t)
    SCH_PROPERTY(IsMirrored, bool)
    SCH_PROPERTY(ComponentKind, int32_t)   // 0 part, 2 graphical symbol
    SCH_PROPERTY(PartIdLocked, bool)
    SCH_PROPERTY(UniqueId, WideString)
    // Set by library importers on a new component before its parts.
    SCH_PROPERTY(FieldsLocked, bool)
    SCH_READ_PROPERTY(SchDesignator, ISch_Designator*)
    SCH_READ_PROPERTY(SchComment, ISch_Parameter*)
    virtual HRESULT AddAlias(const WideString& alias) = 0;
    SCH_READ_PROPERTY(AliasCount, int32_t)
    virtual HRESULT GetState_Alias(int32_t index, WideString& alias) = 0;  // 0-based
    // Called once the component is complete (the host records that it was).
    virtual HRESULT UpdatePart() = 0;
    // The name of the symbol the component was drawn from (DxDesigner).
    SCH_PROPERTY(SymbolReference, WideString)
    // The second call once a component is complete (after UpdatePart); the
    // host counts the calls (CompletedCount).
    virtual HRESULT CompletePart() = 0;
    SCH_PROPERTY(CompletedCount, int32_t)
    // A new implementation held by the component (simulation importers).
    virtual HRESULT AddSchImplementation(ISch_Implementation*& implementation) = 0;
};

// A model of a component (footprint, simulation, ...); its parameters are
// its children.
struct ISch_Implementation : ISch_BasicContainer {
    static constexpr GUID IID{0xD9FAC7C2, 0x2E26, 0x4C33, {0xBA, 0x7F, 0x9A, 0x41, 0x84, 0xD7, 0x0F, 0x17}};
    SCH_PROPERTY(ModelName, WideString)
    SCH_PROPERTY(ModelType, WideString)
    SCH_PROPERTY(Description, WideString)
    SCH_PROPERTY(IsCurrent, bool)
    SCH_PROPERTY(MapAsString, WideString)
    SCH_PROPERTY(DatalinksLocked, bool)
    // The data files a model reads (simulation importers): the model name as
    // the implementation reports it, the file's path and its kind ("MDL",
    // "CKT").
    virtual HRESULT ClearAllDatafileLinks() = 0;
    virtual HRESULT AddDataFileLink(const WideString& entityName, const WideString& location,
                                    const WideString& fileKind) = 0;
    SCH_READ_PROPERTY(DatafileLinkCount, int32_t)
    virtual HRESULT GetState_DatafileLink(int32_t index, WideString& entityName, WideString& location,
                                          WideString& fileKind) = 0;
    // Adds a parameter (a free object of kind 25) to the implementation.
    virtual HRESULT AddSchParameter(ISch_Parameter* parameter) = 0;
};

// ---------------------------------------------------------------------------
// Documents

struct ISch_Document : ISch_GraphicalObject {
    static constexpr GUID IID{0x1011CD37, 0xAD0B, 0x49F0, {0xB6, 0xE3, 0x27, 0x2F, 0xEC, 0xDB, 0x7C, 0x0E}};
    // The document's own iterator (the same walk as SchIterator_Create).
    virtual HRESULT DocumentIterator_Create(ISch_Iterator*& iterator) = 0;
    SCH_READ_PROPERTY(DocumentName, WideString)   // the file path
    SCH_PROPERTY(SheetStyle, int32_t)             // 0..17
    SCH_PROPERTY(UseCustomSheet, bool)
    SCH_PROPERTY(CustomSheetStyle, WideString)  // the name a custom sheet size goes by
    SCH_PROPERTY(CustomX, int32_t)
    SCH_PROPERTY(CustomY, int32_t)
    SCH_PROPERTY(CustomXZones, int32_t)
    SCH_PROPERTY(CustomYZones, int32_t)
    SCH_PROPERTY(UseCustomMargin, bool)
    SCH_PROPERTY(CustomMarginWidth, int32_t)
    // The sheet in use: the custom values or those of the style.
    SCH_READ_PROPERTY(SheetSizeX, int32_t)
    SCH_READ_PROPERTY(SheetSizeY, int32_t)
    SCH_READ_PROPERTY(SheetZonesX, int32_t)
    SCH_READ_PROPERTY(SheetZonesY, int32_t)
    SCH_READ_PROPERTY(SheetMarginWidth, int32_t)
    SCH_PROPERTY(BorderOn, bool)
    SCH_PROPERTY(TitleBlockOn, bool)
    SCH_PROPERTY(ReferenceZonesOn, bool)
    SCH_PROPERTY(ShowTemplateGraphics, bool)
    SCH_PROPERTY(TemplateFileName, WideString)
    SCH_PROPERTY(UnitSystem, int32_t)
    SCH_PROPERTY(SnapGridOn, bool)
    SCH_PROPERTY(SnapGridSize, int32_t)
    SCH_PROPERTY(VisibleGridOn, bool)
    SCH_PROPERTY(VisibleGridSize, int32_t)
    SCH_PROPERTY(HotSpotGridOn, bool)
    SCH_PROPERTY(HotSpotGridSize, int32_t)
    SCH_PROPERTY(SystemFont, int32_t)
    virtual HRESULT UpdateDocumentProperties() = 0;
    // Four settings a sheet importer writes before it fills a new sheet
    // (DxDesigner sheets: 1, 0, 0, 1), kept as written.
    SCH_PROPERTY(FixedSetting1, int32_t)
    SCH_PROPERTY(FixedSetting2, int32_t)
    SCH_PROPERTY(FixedSetting3, int32_t)
    SCH_PROPERTY(FixedSetting4, int32_t)
    // The refresh once an importer has filled the sheet; the host counts the
    // calls (FillRefreshCount).
    virtual HRESULT RefreshAfterFilling() = 0;
    SCH_PROPERTY(FillRefreshCount, int32_t)
    // 0 "Standard", 1 "ANSI" (the Capture import chooses it).
    SCH_PROPERTY(TitleBlockStyle, int32_t)
};

// Where wires (or buses) meet: each entry's location and the number of
// objects joined there.
struct IConnectionsArray : IUnknown {
    static constexpr GUID IID{0x3B8F1A29, 0x5D64, 0x4C1E, {0x9B, 0x07, 0x61, 0xA2, 0x4E, 0x90, 0x11, 0x50}};
    SCH_READ_PROPERTY(ConnectionsCount, int32_t)
    virtual HRESULT GetState_Connection(int32_t index, TLocation& location, int32_t& objectCount) = 0;
};

// A sheet's connectivity.
struct ISch_Sheet : ISch_Document {
    static constexpr GUID IID{0x7F17C746, 0x17FF, 0x47FA, {0xB6, 0x36, 0xEF, 0x96, 0x69, 0x28, 0x69, 0xC3}};
    // Rebuilds the connection lists from the sheet's wires, buses and pins.
    virtual HRESULT UpdateConnectivity() = 0;
    SCH_READ_PROPERTY(WireConnections, IConnectionsArray*)
    SCH_READ_PROPERTY(BusConnections, IConnectionsArray*)
};

// A library's children are its components. Its own iterator gives the
// components and, after them, what the current component holds.
struct ISch_Lib : ISch_Document {
    static constexpr GUID IID{0xE20CA9EE, 0x7306, 0x4739, {0x91, 0xA1, 0x67, 0x7B, 0xD5, 0x9C, 0x2F, 0x04}};
    virtual HRESULT AddSchComponent(ISch_Component* component) = 0;
    virtual HRESULT RemoveSchComponent(ISch_Component* component) = 0;
    SCH_PROPERTY(Current_SchComponent, ISch_Component*)
    virtual HRESULT SchLibIterator_Create(ISch_Iterator*& iterator) = 0;  // components only
    // The component with that library reference (ignoring case), nil when none.
    virtual HRESULT GetState_SchComponentByLibRef(const WideString& libReference, ISch_Component*& component) = 0;
    SCH_READ_PROPERTY(ComponentCount, int32_t)
    // Brackets around a batch of changes (they nest).
    virtual HRESULT TransactionBegin() = 0;
    virtual HRESULT TransactionEnd() = 0;
    SCH_PROPERTY(Description, WideString)
};

// ---------------------------------------------------------------------------
// Server services

// Font ids count from 1; id 1 is the system font ("Times New Roman", 10).
struct ISch_FontManager : IUnknown {
    static constexpr GUID IID{0x3B8F1A2A, 0x5D64, 0x4C1E, {0x9B, 0x07, 0x61, 0xA2, 0x4E, 0x90, 0x11, 0x60}};
    SCH_READ_PROPERTY(FontCount, int32_t)
    // The id of the font (made when it is new). Names compare ignoring case.
    virtual HRESULT GetFontID(int32_t size, int32_t rotation, bool underline, bool italic, bool bold,
                              bool strikeout, const WideString& fontName, int32_t& fontId) = 0;
    virtual HRESULT GetFontAttributes(int32_t fontId, int32_t& size, int32_t& rotation, bool& underline, bool& italic,
                                bool& bold, bool& strikeout, WideString& fontName) = 0;
};

// The schematic preferences: the 18 standard sheet styles, and one switch
// for the parameters an import leaves marked as changed by hand.
struct ISch_Preferences : IUnknown {
    static constexpr GUID IID{0x3B8F1A2B, 0x5D64, 0x4C1E, {0x9B, 0x07, 0x61, 0xA2, 0x4E, 0x90, 0x11, 0x61}};
    virtual HRESULT GetState_SheetStyle_XSize(int32_t style, int32_t& size) = 0;
    virtual HRESULT GetState_SheetStyle_YSize(int32_t style, int32_t& size) = 0;
    virtual HRESULT GetState_SheetStyle_XZones(int32_t style, int32_t& zones) = 0;
    virtual HRESULT GetState_SheetStyle_YZones(int32_t style, int32_t& zones) = 0;
    virtual HRESULT GetState_SheetStyle_MarginWidth(int32_t style, int32_t& width) = 0;
    SCH_PROPERTY(MarkManualParameters, bool)
    // Set by the Y-ZAN schematic loader after its sheets are built: a switch
    // (true), the unit system of the file, and for dotted grids two grid
    // settings (0 and the sheet colour).
    SCH_PROPERTY(ImportSwitch, bool)
    SCH_PROPERTY(UnitSystem, int32_t)
    SCH_PROPERTY(GridOption, int32_t)
    SCH_PROPERTY(GridColor, int32_t)
};

// The "SCH" server module answers this interface.
struct ISch_ServerInterface : IUnknown {
    static constexpr GUID IID{0x3E4C887F, 0x1547, 0x445E, {0xA9, 0x12, 0xA8, 0x52, 0x13, 0xA5, 0x4D, 0x37}};
    SCH_READ_PROPERTY(SchPreferences, ISch_Preferences*)
    // A new free object of that kind, nil for a kind the server does not make.
    virtual HRESULT SchObjectFactory(int32_t objectKind, int32_t creationMode, ISch_BasicContainer*& object) = 0;
    // Takes the object out of its container and frees it with what it holds;
    // references still held answer failures afterwards. Destroying an object
    // that is gone already does nothing.
    virtual HRESULT DestroySchObject(ISch_BasicContainer* object) = 0;
    // The sheet (ISch_Document) or library (ISch_Lib) open on that file.
    virtual HRESULT GetSchDocumentByPath(const WideString& path, ISch_Document*& document) = 0;
    virtual HRESULT GetCurrentSchDocument(ISch_Document*& document) = 0;
    SCH_READ_PROPERTY(SchFontManager, ISch_FontManager*)
    // A free copy of a library's component, from the open document of that
    // path or else from the file; nil when it has no such component.
    virtual HRESULT LoadComponentFromLibrary(const WideString& libraryPath, const WideString& libReference,
                                             ISch_Component*& component) = 0;
    virtual HRESULT GetSchObjectFromHandle(TSchObjectHandle handle, ISch_BasicContainer*& object) = 0;
    // The extent of a text in a font, in host units.
    virtual HRESULT MeasureText(const WideString& text, int32_t fontId, int32_t& width, int32_t& height) = 0;
};

// The server's messages: an importer tells the schematic server a code
// before a translation (13) and after it (14); the stand-in keeps them in
// order for the tests.
struct ISch_ServerMessages : IUnknown {
    static constexpr GUID IID{0x6A1F3C52, 0x2E8B, 0x4D7A, {0x9C, 0x14, 0x5B, 0x80, 0x3E, 0x27, 0xD1, 0x6F}};
    virtual HRESULT ProcessServerMessage(int32_t code) = 0;
    virtual HRESULT GetServerMessageCount(int32_t& count) = 0;
    virtual HRESULT GetServerMessage(int32_t index, int32_t& code) = 0;
};
