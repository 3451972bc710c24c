/*
 * Builds layer values, sorts them into kinds, and converts them to and from legacy numbers, saved
 * identifiers and names. GetLayerKind and GetLayerIndexInKind take a value apart, and most
 * conversions rest on them; the constructors put a value together again. Because layers are
 * compared by their raw 32 bits, the constructors give a layer that has a legacy number only in
 * that form. The tables are indexed by kind number, so their order must follow TLayerKind. An
 * index out of range raises ELayerException, while a value that fits no known form mostly fails an
 * assertion.
 */
#include "RT_PCB.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "RT_PCBLayerInterfaces.h"

namespace {

// The unit's assertion: the text (or "Assertion failure"), the unit and the
// line, as the runtime's assertion mechanism reports it.
[[noreturn]] void FailAssertion(std::string_view text, int line) {
    AnsiString message = text.empty() ? AnsiString("Assertion failure") : AnsiString(text);
    throw EAssertionFailed(message + " (RT_PCB, line " + std::to_string(line) + ")");
}
// A macro, so that __LINE__ is the line of the failed check and not one inside FailAssertion.
// Moving a check therefore changes the number in its message.
#define PCB_ASSERT_FAIL(text) FailAssertion((text), __LINE__)

// The decimal form of the low 32 bits taken as a signed integer, as the
// construction failures report a number.
AnsiString Low32(int64_t n) { return IntToStr(static_cast<int32_t>(static_cast<uint32_t>(n))); }

constexpr uint32_t High16(TV7_Layer l) { return l.Value >> 16; }
constexpr uint32_t Low16(TV7_Layer l) { return l.Value & 0xFFFFu; }
constexpr uint32_t LowByte(TV7_Layer l) { return l.Value & 0xFFu; }
constexpr uint32_t HighByte(TV7_Layer l) { return l.Value >> 24; }

// Indexed by kind. Kinds 2, 4 and 5 hold several layers, so their entries are group values and not
// single layers; kind 12 gives legacy number 55. The last three have no legacy number and carry
// their own kind, 24 to 26, in the low byte.
constexpr std::array<uint32_t, cLastLayerKind + 1> cKindValues = {
    0,          1,          0x01020000, 32,         0x01040000, 0x04000000, 33, 34, 35, 36, 37, 38, 55, 56,
    73,         74,         75,         76,         77,         78,         79, 80, 81, 82, 0x00010018,
    0x00010019, 0x0001001A,
};

// Entries 2, 4 and 5 are prefixes that a number follows directly, as in "MidLayer5". The same
// table serves printing and parsing, so a changed entry also changes which texts are recognised.
constexpr std::array<const char*, cLastLayerKind + 1> cIdNames = {
    "NoLayer",       "TopLayer",      "MidLayer",        "BottomLayer",     "InternalPlane", "Mechanical",
    "TopOverlay",    "BottomOverlay", "TopPaste",        "BottomPaste",     "TopSolder",     "BottomSolder",
    "DrillGuide",    "KeepOutLayer",  "DrillDrawing",    "MultiLayer",      "ConnectLayer",  "BackGroundLayer",
    "DRCErrorLayer", "HighlightLayer", "GridColor1",     "GridColor10",     "PadHoleLayer",  "ViaHoleLayer",
    "TopPadMaster",  "BottomPadMaster", "DRCDetailLayer",
};

// The numbered kinds end in a blank because the number follows.
constexpr std::array<const char*, cLastLayerKind + 1> cDisplayNames = {
    "No Layer",        "Top Layer",         "Mid Layer ",      "Bottom Layer",   "Internal Plane ",
    "Mechanical Layer ", "Top Overlay",     "Bottom Overlay",  "Top Paste",      "Bottom Paste",
    "Top Solder Mask", "Bottom Solder Mask", "Drill Guide",    "Keep Out Layer", "Drill Drawing",
    "Multi Layer",     "Connect Layer",     "BackGround",      "DRC Errors",     "Highlight Layer",
    "Grid Color 1",    "Grid Color 10",     "Pad Hole Layer",  "Via Hole Layer", "Top Pad Master",
    "Bottom Pad Master", "DRC Details",
};

// Indexed by enumeration value - 87.
constexpr std::array<const char*, 6> cGroupNames = {
    "Mid Layers", "All Layers", "Signal Layers", "Internal Plane Layers", "Electrical Layers", "Mechanical Layers",
};

using TKindNames = std::array<const char*, cLastLayerKind + 1>;

// Numbered kinds print as prefix and number, the others by the table alone. Group values have no
// single kind and must be kept away from GetLayerKind, which fails an assertion for them.
AnsiString PrintLayer(TV7_Layer layer, const TKindNames& kinds, bool withGroups) {
    // NoLayer does not count as index-empty although its low bits are zero, so it takes this
    // branch and prints the name of kind 0.
    if (!IsLayerIndexEmpty(layer)) {
        if (IsMechanicalLayer(layer)) return AnsiString(kinds[5]) + IntToStr(GetLayerIndexInKind(layer));
        // Signal index 1 is the top layer, so the mid layer number is one less than the index:
        // value 6 prints as "Mid Layer 5".
        if (IsMidLayer(layer)) return AnsiString(kinds[2]) + IntToStr(GetLayerIndexInKind(layer) - 1);
        if (IsInternalPlaneLayer(layer)) return AnsiString(kinds[4]) + IntToStr(GetLayerIndexInKind(layer));
        const uint8_t kind = static_cast<uint8_t>(GetLayerKind(layer));
        // An extended value may carry any kind byte; only 0..26 have names.
        if (kind > cLastLayerKind) PCB_ASSERT_FAIL("");
        return kinds[kind];
    }
    // The identifier naming has no words for groups, so they give empty text here, before an
    // unknown partition word could fail the assertion below.
    if (!withGroups) return {};
    switch (layer.Value) {
        case 0x01000000: return LayerGroupToName(91);
        case 0x04000000: return LayerGroupToName(92);
        case 0x01040000: return LayerGroupToName(90);
        case 0x01010000: return LayerGroupToName(89);
        case 0xFFFF0000: return LayerGroupToName(88);
        case 0x01020000: return LayerGroupToName(87);
        default: PCB_ASSERT_FAIL("");
    }
}

// The rest of upper after prefix as an integer, when upper is longer than the
// prefix and begins with it.
bool NumberAfter(const AnsiString& upper, const char* prefix, int32_t& n) {
    // The caller passes upper already in upper case; only the prefix is converted here. A text
    // equal to the bare prefix is refused, as no number follows.
    const AnsiString p = UpperCase(prefix);
    if (upper.size() <= p.size() || upper.compare(0, p.size(), p) != 0) return false;
    return TryStrToInt(upper.substr(p.size()), n);
}

// Numbered names are tried first, then the single layers, then the groups. "mid layer 5" gives n =
// 5, then MidLayer(5), which is value 6. The constructors check the number, so "Mechanical Layer
// 0" raises ELayerException and does not give NoLayer.
TV7_Layer ParseLayer(const AnsiString& text, const TKindNames& kinds, bool withGroups) {
    const AnsiString upper = UpperCase(text);
    int32_t n = 0;
    if (NumberAfter(upper, kinds[5], n)) return MechanicalLayer(n);
    if (NumberAfter(upper, kinds[2], n)) return MidLayer(n);
    if (NumberAfter(upper, kinds[4], n)) return InternalPlaneLayer(n);
    for (uint8_t k = 0; k <= cLastLayerKind; ++k) {
        // These entries are only prefixes. Without the skip the bare text "MidLayer" would match
        // kind 2 and give a group value, even where groups are not wanted.
        if (k == 2 || k == 4 || k == 5) continue;
        if (upper == UpperCase(kinds[k])) return LayerFromKind(static_cast<TLayerKind>(k));
    }
    if (withGroups) {
        for (uint8_t v = cFirstLayerGroupEnumValue; v <= cLastLayerEnumValue; ++v)
            if (upper == UpperCase(LayerGroupToName(v))) return LayerFromEnumValue(v);
    }
    return NoLayer;
}

}  // namespace

// ---------------------------------------------------------------------------
// Constructors

TV7_Layer SignalLayer(int64_t n) {
    // The upper limit also protects the encoding: a larger index would spill out of the low 16
    // bits into the partition word.
    if (n < 0 || n > MaxSignalLayerIndex) throw ELayerException("Creating SignalLayer(" + Low32(n) + ")");
    if (n == 1) return TopLayer;
    if (n == MaxSignalLayerIndex) return BottomLayer;
    // Indices 2 to 31 equal their legacy numbers. Index 32 must not be shortened, because legacy
    // 32 is the bottom layer; it becomes 0x01010020, which is mid layer 31.
    if (n >= 2 && n <= 31) return TV7_Layer(static_cast<uint32_t>(n));
    return TV7_Layer((cSignalPartition << 16) + static_cast<uint32_t>(n));
}

// The 64-bit parameter keeps n + 1 from overflowing for the largest 32-bit number. A failure is
// reported by SignalLayer, so its message shows n + 1.
TV7_Layer MidLayer(int64_t n) { return SignalLayer(n + 1); }

// Planes 1 to 16 take legacy numbers 39 to 54; plane 17 is the first in indexed form, 0x01040011.
TV7_Layer InternalPlaneLayer(int64_t n) {
    if (n < 1 || n > MaxInternalPlaneIndex) throw ELayerException("Creating InternalPlaneLayer(" + Low32(n) + ")");
    if (n <= 16) return TV7_Layer(static_cast<uint32_t>(38 + n));
    return TV7_Layer((cInternalPlanePartition << 16) + static_cast<uint32_t>(n));
}

// Layers 1 to 16 take legacy numbers 57 to 72; number 17 becomes 0x04000011.
TV7_Layer MechanicalLayer(int64_t n) {
    if (n < 1 || n > MaxMechanicalIndex) throw ELayerException("Creating MechanicalLayer(" + Low32(n) + ")");
    if (n <= 16) return TV7_Layer(static_cast<uint32_t>(56 + n));
    return TV7_Layer((cMechanicalPartition << 16) + static_cast<uint32_t>(n));
}

// For kinds 2, 4 and 5 the result is the group value; LayerOfKind is the way to one numbered layer
// of those kinds.
TV7_Layer LayerFromKind(TLayerKind kind) {
    const uint8_t k = static_cast<uint8_t>(kind);
    if (k > cLastLayerKind) PCB_ASSERT_FAIL("");
    return TV7_Layer(cKindValues[k]);
}

TV7_Layer LayerOfKind(TLayerKind kind, int32_t n) {
    switch (kind) {
        case TLayerKind::MidLayer: return MidLayer(n);
        case TLayerKind::InternalPlane: return InternalPlaneLayer(n);
        case TLayerKind::Mechanical: return MechanicalLayer(n);
        default: return LayerFromKind(kind);
    }
}

// For 1 to 82 the result's value equals the number given. The constructors arrive at the same
// value: 5 becomes MidLayer(4), then SignalLayer(5), which is value 5.
TV7_Layer LegacyLayerToLayer(uint8_t number) {
    if (number == 1) return TopLayer;
    if (number >= 2 && number <= 31) return MidLayer(number - 1);
    if (number == 32) return BottomLayer;
    if ((number >= 33 && number <= 38) || number == 55 || number == 56 || (number >= 73 && number <= 82))
        return TV7_Layer(number);
    if (number >= 39 && number <= 54) return InternalPlaneLayer(number - 38);
    if (number >= 57 && number <= 72) return MechanicalLayer(number - 56);
    return NoLayer;
}

// This numbering starts one above the legacy one, and the DRC detail layer, inserted at 79, shifts
// the rest by one more: 78 gives legacy 77, but 80 gives legacy 78.
TV7_Layer LayerFromEnumValue(TLayerEnumValue value) {
    if (value <= 1) return NoLayer;
    // 2..78 are the legacy layers 1..77 in their order.
    if (value <= 78) return TV7_Layer(value - 1u);
    if (value == 79) return DRCDetailLayer;
    if (value <= 84) return TV7_Layer(value - 2u);           // highlight .. via holes
    switch (value) {
        case 85: return TopPadMaster;
        case 86: return BottomPadMaster;
        case 87: return MidLayersGroup;
        case 88: return AllLayersGroup;
        case 89: return SignalLayersGroup;
        case 90: return InternalPlaneLayersGroup;
        case 91: return ElectricalLayersGroup;
        case 92: return MechanicalLayersGroup;
        default: PCB_ASSERT_FAIL("");
    }
}

TV7_Layer TV7_Layer::CreateFromInteger_ForSave(int32_t n) {
    // Bit 24 marks an integer written by ToInteger_ForSave. It is taken off before decoding:
    // 0x01020005 leaves 0x020005, which is mechanical layer 5, value 61.
    if ((static_cast<uint32_t>(n) & 0x01000000u) == 0)
        throw ELayerException("CreateFromInteger_ForSave(" + IntToStr(n) + ")");
    return PersistentIdToLayer(static_cast<int32_t>(static_cast<uint32_t>(n) & 0x00FFFFFFu));
}

// ---------------------------------------------------------------------------
// Predicates

bool IsLayerEnumValue(TV7_Layer layer, TLayerEnumValue value) { return layer == LayerFromEnumValue(value); }

// Group values do not answer false here: GetLayerKind fails an assertion for them. The same holds
// for HasLegacyNumber and LayerToLegacy.
bool IsDesignLayer(TV7_Layer layer) {
    const uint8_t k = static_cast<uint8_t>(GetLayerKind(layer));
    return k >= 1 && k <= 15;
}

bool HasLegacyNumber(TV7_Layer layer) {
    const TLayerKind kind = GetLayerKind(layer);
    switch (kind) {
        case TLayerKind::MidLayer: {
            // This is the signal index and not the mid layer number, so 2 to 31 are mid layers 1
            // to 30.
            const int32_t index = GetLayerIndexInKind(layer);
            return index >= 2 && index <= 31;
        }
        case TLayerKind::InternalPlane:
        case TLayerKind::Mechanical: {
            const int32_t number = GetLayerIndexInKind(layer);
            return number >= 1 && number <= 16;
        }
        // Kinds 24 to 26 exist only in extended form. NoLayer passes, with 0 as its number.
        default: return static_cast<uint8_t>(kind) <= 23;
    }
}

bool IsLayerInSet(TV7_Layer layer, IPCB_LayerSet* set) {
    if (!set) return true;
    bool contains = false;
    OleCheck(set->Contains(layer, contains));
    return contains;
}

// ---------------------------------------------------------------------------
// Queries and conversions

TLayerKind GetLayerKind(TV7_Layer layer) {
    if (IsSignalLayer(layer)) {
        if (IsTopLayer(layer)) return TLayerKind::TopLayer;
        if (IsBottomLayer(layer)) return TLayerKind::BottomLayer;
        return TLayerKind::MidLayer;
    }
    if (IsInternalPlaneLayer(layer)) return TLayerKind::InternalPlane;
    if (IsMechanicalLayer(layer)) return TLayerKind::Mechanical;
    // Signal, plane and mechanical layers have returned by now, so a value with a high byte is a
    // group or has an unknown partition word.
    if (HighByte(layer) != 0)
        PCB_ASSERT_FAIL("Could not find layer partition ID=" + IntToStr(LayerValue(layer)));
    // The low byte is passed on unchecked and may exceed 26, so callers that index a table with
    // the kind must test it first.
    if (High16(layer) != 0) return static_cast<TLayerKind>(LowByte(layer));
    const uint32_t n = LowByte(layer);
    // Undoes the table of kind values by offset: 33 to 38 become kinds 6 to 11, and further down
    // 73 to 82 become kinds 14 to 23.
    if (n >= 33 && n <= 38) return static_cast<TLayerKind>(n - 27);
    if (n == 55) return TLayerKind::DrillGuide;
    if (n == 56) return TLayerKind::KeepOutLayer;
    if (n >= 73 && n <= 82) return static_cast<TLayerKind>(n - 59);
    // Reached when the low byte is 0 or 83 to 255.
    return TLayerKind::NoLayer;
}

int32_t GetLayerIndexInKind(TV7_Layer layer) {
    // A high byte that is not zero means the indexed form, which holds the index itself; the
    // legacy numbers below need their offsets removed.
    if (HighByte(layer) != 0) return static_cast<int32_t>(Low16(layer));
    const int32_t n = static_cast<int32_t>(LowByte(layer));
    if (IsMechanicalLayer(layer)) return n - 56;
    // The bottom layer is stored as 32 but has index 65535, the number from which SignalLayer
    // makes it. The other legacy signal numbers are their own index.
    if (IsSignalLayer(layer)) return IsBottomLayer(layer) ? MaxSignalLayerIndex : n;
    if (IsInternalPlaneLayer(layer)) return n - 38;
    return static_cast<int32_t>(GetLayerKind(layer));
}

int32_t LayerKindCount(TLayerKind kind) {
    switch (kind) {
        case TLayerKind::MidLayer: return 30;
        case TLayerKind::InternalPlane: return 16;
        case TLayerKind::Mechanical: return 32;
        default: return 1;
    }
}

uint8_t TV7_Layer::Implicit() const {
    if (!HasLegacyNumber(*this)) PCB_ASSERT_FAIL("TV7_Layer.Implicit(" + LayerToString(*this) + ")");
    return LayerToLegacy(*this);
}

// Unlike Implicit, this accepts indexed layers without a legacy number and limits them to the last
// one of their kind, so different layers can give the same result.
uint8_t LayerToLegacy(TV7_Layer layer) {
    const uint8_t k = static_cast<uint8_t>(GetLayerKind(layer));
    switch (k) {
        case 0: return 0;
        case 1: return 1;
        // Index 5 gives min(4, 30) + 1 = 5, while index 40 gives 30 + 1 = 31, the last mid layer.
        case 2: return static_cast<uint8_t>(std::min(GetLayerIndexInKind(layer) - 1, 30) + 1);
        case 3: return 32;
        // Plane 3 gives 41; plane 20 is limited to 16 and gives 54.
        case 4: return static_cast<uint8_t>(std::min(GetLayerIndexInKind(layer), 16) + 38);
        case 5: return static_cast<uint8_t>(std::min(GetLayerIndexInKind(layer), 16) + 56);
        case 12: return 55;
        case 13: return 56;
        default:
            if (k >= 6 && k <= 11) return static_cast<uint8_t>(k + 27);
            if (k >= 14 && k <= 23) return static_cast<uint8_t>(k + 59);
            PCB_ASSERT_FAIL("");
    }
}

int32_t LayerToPersistentId(TV7_Layer layer) {
    // Covers the top layer as 1 and the bottom layer as 0xFFFF, since the index is saved and not
    // the legacy number.
    if (IsSignalLayer(layer)) return GetLayerIndexInKind(layer);
    if (IsInternalPlaneLayer(layer)) return 0x10000 + GetLayerIndexInKind(layer);
    if (IsMechanicalLayer(layer)) return 0x20000 + GetLayerIndexInKind(layer);
    // Takes legacy single layers and extended ones alike: the drill guide is 0x3000C and the top
    // pad master 0x30018. NoLayer is saved as 0x30000.
    if (HighByte(layer) == 0) return 0x30000 + static_cast<int32_t>(GetLayerKind(layer));
    // What is left should be a group, whose low 16 bits are zero; an index here belongs to an
    // unknown partition word.
    if (Low16(layer) != 0) PCB_ASSERT_FAIL("ID = " + IntToStr(LayerValue(layer)));
    switch (layer.Value) {
        case 0x01000000: return 0x800001;
        case 0x04000000: return 0x800002;
        case 0x01040000: return 0x800003;
        case 0x01010000: return 0x800004;
        case 0xFFFF0000: return 0x800005;
        case 0x01020000: return 0x800006;
        default: PCB_ASSERT_FAIL("");
    }
}

// Bits 24 to 31 are ignored. The constructors check the payload, so plane 0 raises
// ELayerException. Id 0 is signal index 0 and gives the Signal Layers group, not NoLayer, whose id
// is 0x30000.
TV7_Layer PersistentIdToLayer(int32_t id) {
    const uint32_t u = static_cast<uint32_t>(id);
    const int32_t payload = static_cast<int32_t>(u & 0xFFFFu);
    switch ((u >> 16) & 0xFFu) {
        case 0: return SignalLayer(payload);
        case 1: return InternalPlaneLayer(payload);
        case 2: return MechanicalLayer(payload);
        case 3: return LayerFromKind(static_cast<TLayerKind>(u & 0xFFu));
        case 0x80: return LayerGroupFromId(payload);
        default: return NoLayer;
    }
}

// These numbers are the low part of the group identifiers 0x800001 to 0x800006 in
// LayerToPersistentId; both lists must change together.
TV7_Layer LayerGroupFromId(int32_t n) {
    switch (n) {
        case 1: return ElectricalLayersGroup;
        case 2: return MechanicalLayersGroup;
        case 3: return InternalPlaneLayersGroup;
        case 4: return SignalLayersGroup;
        case 5: return AllLayersGroup;
        case 6: return MidLayersGroup;
        default: return NoLayer;
    }
}

int32_t ToInteger_ForSave(TV7_Layer layer) {
    // The identifiers stay below 0x01000000, so bit 24 is free to serve as the mark.
    return static_cast<int32_t>(static_cast<uint32_t>(LayerToPersistentId(layer)) | 0x01000000u);
}

// Repeated calls climb the tree: mid layer 5, Mid Layers, Signal Layers, Electrical Layers, All
// Layers, NoLayer. NoLayer itself has All Layers as its parent, so a climbing loop must stop at
// NoLayer or it never ends.
TV7_Layer ParentLayerGroup(TV7_Layer layer) {
    const uint32_t v = layer.Value;
    if (v == 0 || (v >= 33 && v <= 38) || v == 55 || v == 56 || (v >= 73 && v <= 82)) return AllLayersGroup;
    if (layer == ElectricalLayersGroup || layer == MechanicalLayersGroup) return AllLayersGroup;
    if (v == 1 || v == 32 || layer == MidLayersGroup) return SignalLayersGroup;
    if (v >= 2 && v <= 31) return MidLayersGroup;
    if (v >= 39 && v <= 54) return InternalPlaneLayersGroup;
    if (v >= 57 && v <= 72) return MechanicalLayersGroup;
    if (layer == SignalLayersGroup || layer == InternalPlaneLayersGroup) return ElectricalLayersGroup;
    if (layer == AllLayersGroup) return NoLayer;
    // The legacy numbers were settled above, so these three tests serve the indexed form, such as
    // 0x04000011.
    if (IsMidLayer(layer)) return MidLayersGroup;
    if (IsMechanicalLayer(layer)) return MechanicalLayersGroup;
    if (IsInternalPlaneLayer(layer)) return InternalPlaneLayersGroup;
    // Takes the extended layers, which belong directly to All Layers. An unknown partition word
    // falls through to NoLayer without an assertion.
    if (HighByte(layer) == 0) return AllLayersGroup;
    return NoLayer;
}

// ---------------------------------------------------------------------------
// Names

AnsiString LayerKindToIdName(TLayerKind kind) {
    const uint8_t k = static_cast<uint8_t>(kind);
    if (k > cLastLayerKind) PCB_ASSERT_FAIL("");
    return cIdNames[k];
}

AnsiString LayerKindToDisplayName(TLayerKind kind) {
    const uint8_t k = static_cast<uint8_t>(kind);
    if (k > cLastLayerKind) PCB_ASSERT_FAIL("");
    return cDisplayNames[k];
}

AnsiString LayerGroupToName(TLayerEnumValue value) {
    // The range test comes before the subtraction that makes the table index, so 87 reads entry 0
    // and 92 entry 5.
    if (value < cFirstLayerGroupEnumValue || value > cLastLayerEnumValue) return {};
    return cGroupNames[value - cFirstLayerGroupEnumValue];
}

// Printing and parsing share one table per naming, so "Mid Layer 5" made here is understood by
// StringToLayer but not by StringToLayerById, which expects "MidLayer5".
AnsiString LayerToString(TV7_Layer layer) { return PrintLayer(layer, cDisplayNames, true); }
AnsiString LayerToStringById(TV7_Layer layer) { return PrintLayer(layer, cIdNames, false); }
TV7_Layer StringToLayer(const AnsiString& text) { return ParseLayer(text, cDisplayNames, true); }
TV7_Layer StringToLayerById(const AnsiString& text) { return ParseLayer(text, cIdNames, false); }
