// Layer values of the PCB editor and their names.
//
// TV7_Layer is the 32-bit value by which the host names a layer. It has four
// forms, and the host receives and returns the value as it is, so the forms
// are fixed:
//  - legacy: bits 8..31 zero, the low byte a legacy layer number 0..82
//    (0 is the empty layer, NoLayer);
//  - indexed: a partition word in the high 16 bits (0x0101 signal, 0x0104
//    internal plane, 0x0400 mechanical) and an index 1..65535 in the low 16;
//  - extended: high 16 bits 0x0001 and a kind number in the low byte (the pad
//    masters and the DRC detail layer);
//  - group values with index 0, each standing for a set of layers.
// A layer that has a legacy number is always made in the legacy form.
//
// Everything here is a free function over the value and keeps no state.
// Values that cannot occur in correct use (kinds above 26, unknown partition
// words, a legacy conversion of a layer without a legacy number) fail an
// assertion: EAssertionFailed "<text> (RT_PCB, line <n>)".
#pragma once

#include <cstddef>
#include <cstdint>

#include "SysUtils.h"

struct IPCB_LayerSet;

// Construction failures of layer values.
QUORIN_EXCEPTION_CLASS(ELayerException, Exception);

struct TV7_Layer {
    uint32_t Value = 0;

    constexpr TV7_Layer() = default;
    constexpr explicit TV7_Layer(uint32_t value) : Value(value) {}

    friend constexpr bool operator==(TV7_Layer, TV7_Layer) = default;
    friend constexpr auto operator<=>(TV7_Layer, TV7_Layer) = default;

    // The legacy one-byte number; fails an assertion naming the layer when it
    // has none (and then answers LayerToLegacy of it).
    uint8_t Implicit() const;
    // The inverse of ToInteger_ForSave; ELayerException when bit 24 of n is
    // clear.
    static TV7_Layer CreateFromInteger_ForSave(int32_t n);
};

struct TV7_LayerHash {
    size_t operator()(TV7_Layer layer) const noexcept { return layer.Value; }
};

// The legacy layer numbers.
enum TLayer : uint8_t {
    eIgnoreLayer = 0,
    eTopLayer = 1,
    eMidLayer1 = 2,
    eMidLayer2 = 3,
    eMidLayer3 = 4,
    eMidLayer4 = 5,
    eMidLayer5 = 6,
    eMidLayer6 = 7,
    eMidLayer7 = 8,
    eMidLayer8 = 9,
    eMidLayer9 = 10,
    eMidLayer10 = 11,
    eMidLayer11 = 12,
    eMidLayer12 = 13,
    eMidLayer13 = 14,
    eMidLayer14 = 15,
    eMidLayer15 = 16,
    eMidLayer16 = 17,
    eMidLayer17 = 18,
    eMidLayer18 = 19,
    eMidLayer19 = 20,
    eMidLayer20 = 21,
    eMidLayer21 = 22,
    eMidLayer22 = 23,
    eMidLayer23 = 24,
    eMidLayer24 = 25,
    eMidLayer25 = 26,
    eMidLayer26 = 27,
    eMidLayer27 = 28,
    eMidLayer28 = 29,
    eMidLayer29 = 30,
    eMidLayer30 = 31,
    eBottomLayer = 32,
    eTopOverlay = 33,
    eBottomOverlay = 34,
    eTopPaste = 35,
    eBottomPaste = 36,
    eTopSolder = 37,
    eBottomSolder = 38,
    eInternalPlane1 = 39,
    eInternalPlane2 = 40,
    eInternalPlane3 = 41,
    eInternalPlane4 = 42,
    eInternalPlane5 = 43,
    eInternalPlane6 = 44,
    eInternalPlane7 = 45,
    eInternalPlane8 = 46,
    eInternalPlane9 = 47,
    eInternalPlane10 = 48,
    eInternalPlane11 = 49,
    eInternalPlane12 = 50,
    eInternalPlane13 = 51,
    eInternalPlane14 = 52,
    eInternalPlane15 = 53,
    eInternalPlane16 = 54,
    eDrillGuide = 55,
    eKeepOutLayer = 56,
    eMechanical1 = 57,
    eMechanical2 = 58,
    eMechanical3 = 59,
    eMechanical4 = 60,
    eMechanical5 = 61,
    eMechanical6 = 62,
    eMechanical7 = 63,
    eMechanical8 = 64,
    eMechanical9 = 65,
    eMechanical10 = 66,
    eMechanical11 = 67,
    eMechanical12 = 68,
    eMechanical13 = 69,
    eMechanical14 = 70,
    eMechanical15 = 71,
    eMechanical16 = 72,
    eDrillDrawing = 73,
    eMultiLayer = 74,
    eConnectLayer = 75,
    eBackGroundLayer = 76,
    eDRCErrorLayer = 77,
    eHighlightLayer = 78,
    eGridColor1 = 79,
    eGridColor10 = 80,
    ePadHoleLayer = 81,
    eViaHoleLayer = 82,
};

// Layer kinds 0..26, one byte. Kinds 2 (mid layers), 4 (internal planes) and
// 5 (mechanical layers) hold several layers; kinds 16..26 are display layers.
enum class TLayerKind : uint8_t {
    NoLayer = 0,
    TopLayer = 1,
    MidLayer = 2,
    BottomLayer = 3,
    InternalPlane = 4,
    Mechanical = 5,
    TopOverlay = 6,
    BottomOverlay = 7,
    TopPaste = 8,
    BottomPaste = 9,
    TopSolder = 10,
    BottomSolder = 11,
    DrillGuide = 12,
    KeepOutLayer = 13,
    DrillDrawing = 14,
    MultiLayer = 15,
    ConnectLayer = 16,
    BackGroundLayer = 17,
    DRCErrorLayer = 18,
    HighlightLayer = 19,
    GridColor1 = 20,
    GridColor10 = 21,
    PadHoleLayer = 22,
    ViaHoleLayer = 23,
    TopPadMaster = 24,
    BottomPadMaster = 25,
    DRCDetailLayer = 26,
};
constexpr uint8_t cLastLayerKind = 26;

// A set of kinds: bit k stands for kind k.
using TLayerKindSet = uint32_t;
constexpr TLayerKindSet LayerKindBit(TLayerKind kind) { return TLayerKindSet(1) << static_cast<uint8_t>(kind); }
constexpr TLayerKindSet cAllLayerKinds = (TLayerKindSet(1) << 27) - 1;

// The second layer numbering, 0..92 (see LayerFromEnumValue); 87..92 are the
// groups.
using TLayerEnumValue = uint8_t;
constexpr TLayerEnumValue cLastLayerEnumValue = 92;
constexpr TLayerEnumValue cFirstLayerGroupEnumValue = 87;

// ---------------------------------------------------------------------------
// Named layers

inline constexpr TV7_Layer NoLayer{0u};
inline constexpr TV7_Layer TopLayer{1u};
inline constexpr TV7_Layer MidLayer1{2u};
inline constexpr TV7_Layer MidLayer2{3u};
inline constexpr TV7_Layer MidLayer3{4u};
inline constexpr TV7_Layer MidLayer4{5u};
inline constexpr TV7_Layer MidLayer5{6u};
inline constexpr TV7_Layer MidLayer6{7u};
inline constexpr TV7_Layer MidLayer7{8u};
inline constexpr TV7_Layer MidLayer8{9u};
inline constexpr TV7_Layer MidLayer9{10u};
inline constexpr TV7_Layer MidLayer10{11u};
inline constexpr TV7_Layer MidLayer11{12u};
inline constexpr TV7_Layer MidLayer12{13u};
inline constexpr TV7_Layer MidLayer13{14u};
inline constexpr TV7_Layer MidLayer14{15u};
inline constexpr TV7_Layer MidLayer15{16u};
inline constexpr TV7_Layer MidLayer16{17u};
inline constexpr TV7_Layer MidLayer17{18u};
inline constexpr TV7_Layer MidLayer18{19u};
inline constexpr TV7_Layer MidLayer19{20u};
inline constexpr TV7_Layer MidLayer20{21u};
inline constexpr TV7_Layer MidLayer21{22u};
inline constexpr TV7_Layer MidLayer22{23u};
inline constexpr TV7_Layer MidLayer23{24u};
inline constexpr TV7_Layer MidLayer24{25u};
inline constexpr TV7_Layer MidLayer25{26u};
inline constexpr TV7_Layer MidLayer26{27u};
inline constexpr TV7_Layer MidLayer27{28u};
inline constexpr TV7_Layer MidLayer28{29u};
inline constexpr TV7_Layer MidLayer29{30u};
inline constexpr TV7_Layer MidLayer30{31u};
inline constexpr TV7_Layer BottomLayer{32u};
inline constexpr TV7_Layer TopOverlay{33u};
inline constexpr TV7_Layer BottomOverlay{34u};
inline constexpr TV7_Layer TopPaste{35u};
inline constexpr TV7_Layer BottomPaste{36u};
inline constexpr TV7_Layer TopSolder{37u};
inline constexpr TV7_Layer BottomSolder{38u};
inline constexpr TV7_Layer InternalPlane1{39u};
inline constexpr TV7_Layer InternalPlane2{40u};
inline constexpr TV7_Layer InternalPlane3{41u};
inline constexpr TV7_Layer InternalPlane4{42u};
inline constexpr TV7_Layer InternalPlane5{43u};
inline constexpr TV7_Layer InternalPlane6{44u};
inline constexpr TV7_Layer InternalPlane7{45u};
inline constexpr TV7_Layer InternalPlane8{46u};
inline constexpr TV7_Layer InternalPlane9{47u};
inline constexpr TV7_Layer InternalPlane10{48u};
inline constexpr TV7_Layer InternalPlane11{49u};
inline constexpr TV7_Layer InternalPlane12{50u};
inline constexpr TV7_Layer InternalPlane13{51u};
inline constexpr TV7_Layer InternalPlane14{52u};
inline constexpr TV7_Layer InternalPlane15{53u};
inline constexpr TV7_Layer InternalPlane16{54u};
inline constexpr TV7_Layer DrillGuide{55u};
inline constexpr TV7_Layer KeepOutLayer{56u};
inline constexpr TV7_Layer Mechanical1{57u};
inline constexpr TV7_Layer Mechanical2{58u};
inline constexpr TV7_Layer Mechanical3{59u};
inline constexpr TV7_Layer Mechanical4{60u};
inline constexpr TV7_Layer Mechanical5{61u};
inline constexpr TV7_Layer Mechanical6{62u};
inline constexpr TV7_Layer Mechanical7{63u};
inline constexpr TV7_Layer Mechanical8{64u};
inline constexpr TV7_Layer Mechanical9{65u};
inline constexpr TV7_Layer Mechanical10{66u};
inline constexpr TV7_Layer Mechanical11{67u};
inline constexpr TV7_Layer Mechanical12{68u};
inline constexpr TV7_Layer Mechanical13{69u};
inline constexpr TV7_Layer Mechanical14{70u};
inline constexpr TV7_Layer Mechanical15{71u};
inline constexpr TV7_Layer Mechanical16{72u};
inline constexpr TV7_Layer DrillDrawing{73u};
inline constexpr TV7_Layer MultiLayer{74u};
inline constexpr TV7_Layer ConnectLayer{75u};
inline constexpr TV7_Layer BackGroundLayer{76u};
inline constexpr TV7_Layer DRCErrorLayer{77u};
inline constexpr TV7_Layer HighlightLayer{78u};
inline constexpr TV7_Layer GridColor1{79u};
inline constexpr TV7_Layer GridColor10{80u};
inline constexpr TV7_Layer PadHoleLayer{81u};
inline constexpr TV7_Layer ViaHoleLayer{82u};
inline constexpr TV7_Layer TopPadMaster{0x00010018u};
inline constexpr TV7_Layer BottomPadMaster{0x00010019u};
inline constexpr TV7_Layer DRCDetailLayer{0x0001001Au};

inline constexpr TV7_Layer ElectricalLayersGroup{0x01000000u};
inline constexpr TV7_Layer SignalLayersGroup{0x01010000u};
inline constexpr TV7_Layer MidLayersGroup{0x01020000u};
inline constexpr TV7_Layer InternalPlaneLayersGroup{0x01040000u};
inline constexpr TV7_Layer MechanicalLayersGroup{0x04000000u};
inline constexpr TV7_Layer AllLayersGroup{0xFFFF0000u};

// Partition words of the indexed form (the high 16 bits).
constexpr uint32_t cSignalPartition = 0x0101;
constexpr uint32_t cInternalPlanePartition = 0x0104;
constexpr uint32_t cMechanicalPartition = 0x0400;
constexpr uint32_t cExtendedPartition = 0x0001;

constexpr int32_t MaxSignalLayerIndex = 65535;
constexpr int32_t MaxInternalPlaneIndex = 65535;
constexpr int32_t MaxMechanicalIndex = 65535;

// ---------------------------------------------------------------------------
// Constructors

// Signal index 1 is the top layer, 65535 the bottom layer, mid layer n has
// index n + 1. 0 gives the Signal Layers group value. ELayerException
// "Creating SignalLayer(<n>)" outside 0..65535.
TV7_Layer SignalLayer(int64_t n);
// SignalLayer(n + 1).
TV7_Layer MidLayer(int64_t n);
// 1..65535; ELayerException "Creating InternalPlaneLayer(<n>)" otherwise.
TV7_Layer InternalPlaneLayer(int64_t n);
// 1..65535; ELayerException "Creating MechanicalLayer(<n>)" otherwise.
TV7_Layer MechanicalLayer(int64_t n);
// The layer (or group) that stands for a kind; NoLayer after an assertion
// for kinds above 26.
TV7_Layer LayerFromKind(TLayerKind kind);
// Kinds given as numbers; a number outside a byte counts as an unknown kind.
constexpr TLayerKind LayerKindOfNumber(int kind) {
    return static_cast<TLayerKind>(kind >= 0 && kind <= 255 ? kind : 255);
}
inline TV7_Layer LayerFromKind(int kind) { return LayerFromKind(LayerKindOfNumber(kind)); }
// MidLayer(n), InternalPlaneLayer(n) or MechanicalLayer(n) for the kinds
// with several layers, LayerFromKind(kind) for the others (n ignored).
TV7_Layer LayerOfKind(TLayerKind kind, int32_t n);
inline TV7_Layer LayerOfKind(int kind, int32_t n) { return LayerOfKind(LayerKindOfNumber(kind), n); }
// Legacy numbers 1..82; 0 and 83..255 give NoLayer.
TV7_Layer LegacyLayerToLayer(uint8_t number);
// NoLayer after an assertion for values above 92.
TV7_Layer LayerFromEnumValue(TLayerEnumValue value);
constexpr TV7_Layer LayerFromInteger(int32_t value) { return TV7_Layer(static_cast<uint32_t>(value)); }
// The layer as a 32-bit integer (the key of layer hashes).
constexpr int32_t LayerValue(TV7_Layer layer) { return static_cast<int32_t>(layer.Value); }

// ---------------------------------------------------------------------------
// Predicates

constexpr bool IsNoLayer(TV7_Layer l) { return l.Value == 0; }
constexpr bool IsTopLayer(TV7_Layer l) { return l.Value == 1; }
constexpr bool IsBottomLayer(TV7_Layer l) { return l.Value == 32; }
constexpr bool IsKeepOutLayer(TV7_Layer l) { return l.Value == 56; }
// A group value or a partition word without an index.
constexpr bool IsLayerIndexEmpty(TV7_Layer l) { return (l.Value & 0xFFFFu) == 0 && l.Value != 0; }
constexpr bool IsSignalLayer(TV7_Layer l) {
    if (IsLayerIndexEmpty(l)) return false;
    uint32_t hi = l.Value >> 16, lo = l.Value & 0xFFu;
    return hi == cSignalPartition || (hi == 0 && lo >= 1 && lo <= 32);
}
constexpr bool IsInternalPlaneLayer(TV7_Layer l) {
    if (IsLayerIndexEmpty(l)) return false;
    uint32_t hi = l.Value >> 16, lo = l.Value & 0xFFu;
    return hi == cInternalPlanePartition || (hi == 0 && lo >= 39 && lo <= 54);
}
constexpr bool IsMechanicalLayer(TV7_Layer l) {
    if (IsLayerIndexEmpty(l)) return false;
    uint32_t hi = l.Value >> 16, lo = l.Value & 0xFFu;
    return hi == cMechanicalPartition || (hi == 0 && lo >= 57 && lo <= 72);
}
constexpr bool IsMidLayer(TV7_Layer l) { return IsSignalLayer(l) && !IsTopLayer(l) && !IsBottomLayer(l); }
constexpr bool IsLegacyOrExtendedLayer(TV7_Layer l) { return (l.Value >> 24) == 0; }
constexpr bool IsElectricalLayersGroup(TV7_Layer l) { return l == ElectricalLayersGroup; }
constexpr bool IsSignalLayersGroup(TV7_Layer l) { return l == SignalLayersGroup; }
constexpr bool IsGenericMidLayer(TV7_Layer l) { return l == MidLayersGroup; }
constexpr bool IsInternalPlaneLayersGroup(TV7_Layer l) { return l == InternalPlaneLayersGroup; }
constexpr bool IsMechanicalLayersGroup(TV7_Layer l) { return l == MechanicalLayersGroup; }
constexpr bool IsLayerValueFFFF0000(TV7_Layer l) { return l == AllLayersGroup; }
bool IsLayerEnumValue(TV7_Layer layer, TLayerEnumValue value);
// Kinds 1..15.
bool IsDesignLayer(TV7_Layer layer);
bool HasLegacyNumber(TV7_Layer layer);
// True when set is nil, else whether the set holds the layer.
bool IsLayerInSet(TV7_Layer layer, IPCB_LayerSet* set);

// ---------------------------------------------------------------------------
// Queries and conversions

TLayerKind GetLayerKind(TV7_Layer layer);
// The low 16 bits of an indexed value; for legacy values the number within
// the kind (signal index, plane or mechanical number; 65535 for the bottom
// layer; the kind for single layers).
int32_t GetLayerIndexInKind(TV7_Layer layer);
// 30 mid layers, 16 planes, 32 mechanical layers, 1 for every other kind:
// the numbers of layers that are listed and searched, not encoding limits.
int32_t LayerKindCount(TLayerKind kind);
inline int32_t LayerKindCount(int kind) { return LayerKindCount(LayerKindOfNumber(kind)); }
// Indexed layers beyond the legacy range give the last legacy layer of their
// kind; the pad masters and the DRC detail layer fail an assertion (0).
uint8_t LayerToLegacy(TV7_Layer layer);
// The compact saved identifier: 0x00nnnn signal index, 0x01nnnn plane,
// 0x02nnnn mechanical, 0x0300kk other layers by kind, 0x80000g groups.
int32_t LayerToPersistentId(TV7_Layer layer);
TV7_Layer PersistentIdToLayer(int32_t id);
// 1 Electrical, 2 Mechanical, 3 Internal Plane, 4 Signal, 5 All, 6 Mid
// Layers; NoLayer for any other number.
TV7_Layer LayerGroupFromId(int32_t n);
// LayerToPersistentId with bit 24 set.
int32_t ToInteger_ForSave(TV7_Layer layer);
inline TV7_Layer CreateFromInteger_ForSave(int32_t n) { return TV7_Layer::CreateFromInteger_ForSave(n); }
// The group that directly holds the layer; NoLayer for All Layers.
TV7_Layer ParentLayerGroup(TV7_Layer layer);

// ---------------------------------------------------------------------------
// Names
//
// Two namings: identifier names without blanks ("TopLayer", "MidLayer5"),
// used where layers are stored, and display names ("Top Layer",
// "Mid Layer 5"), which also name the six groups.

// A kind above 26 fails an assertion.
AnsiString LayerKindToIdName(TLayerKind kind);
AnsiString LayerKindToDisplayName(TLayerKind kind);
// Enumeration values 87..92; any other gives "".
AnsiString LayerGroupToName(TLayerEnumValue value);

AnsiString LayerToString(TV7_Layer layer);
// Groups print as "".
AnsiString LayerToStringById(TV7_Layer layer);
// Case is ignored; text that names no layer gives NoLayer. A numbered name
// whose number is out of range raises ELayerException.
TV7_Layer StringToLayer(const AnsiString& text);
// Groups are not recognised.
TV7_Layer StringToLayerById(const AnsiString& text);
