// The PARTS section of design archives: one part per PART record with its
// definition (gates, pins, attributes, pin equivalences and swap groups).
#pragma once

#include "CsCodeDefs.h"
#include "CsText.h"

// One gate of a part definition. Its position in the definition's Gates list matters, because
// GateIndex reports gates by it.
class TCsComponentGateDef : public TCsObject {
public:
    AnsiString Id;
    TNamePair SymbolRef;  // Name the symbol name, Value the alternate
    // As stated in the record; it is not counted from the definition's pins.
    int32_t PinCount = 0;
    bool ParseTokens(TStringTokenizer& tokens) override;
};

// One pin of the definition, tied to its gate by the pair of GateId and TerminalNumber rather than
// by a pointer.
class TCsComponentGateDefPin : public TCsObject {
public:
    int32_t PinId = 0;
    // Filled from the PINTERM child; stays empty when there is none.
    AnsiString GateId;
    int32_t TerminalNumber = 0;
    AnsiString PinName, PinLabel, PinSignal;
    int32_t PinPosition = 0;
    bool ParseTokens(TStringTokenizer& tokens) override;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
    AnsiString PinDisplayName() const;
};

class TCsPinSwapGroup : public TCsObject {
public:
    // One inner list for each SWAPGATE record, holding its words as text.
    std::vector<std::vector<AnsiString>> SwapGates;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
};

// Owns its gates, pins and swap groups, so pointers from the lookups end with this object.
class TCsComponentDef : public TCsObject {
public:
    AnsiString Name;
    TCsList<TCsComponentGateDef> Gates;
    TCsList<TCsComponentGateDefPin> Pins;
    TCsList<TCsAttribute> Attributes;
    int32_t MaxPin = 0;
    // One inner list for each PINEQUIVALENCE record. The order matters, since
    // PinEquivalenceGroupOf reports the position.
    std::vector<std::vector<AnsiString>> PinEquivalences;
    TCsList<TCsPinSwapGroup> SwapGroups;
    bool ParseTokens(TStringTokenizer& tokens) override;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
    // Cast to int so that Gate can compare it with a signed index and refuse negative values.
    int GateCount() const { return static_cast<int>(Gates.size()); }
    TCsComponentGateDef* Gate(int index) const;
    int GateIndex(const AnsiString& gateId) const;  // 1-based; 0 none
    TCsComponentGateDefPin* FindPin(const AnsiString& gateId, int32_t terminalNumber) const;
    TCsComponentGateDefPin* FindPinById(int32_t pinId) const;
    int AttributeCount() const { return static_cast<int>(Attributes.size()); }
    TCsAttribute* Attribute(int index) const;
    // 1-based position (as text) of the first equivalence list holding pin.
    AnsiString PinEquivalenceGroupOf(int32_t pin) const;
};

// A part keyed by Id, with its definition held by value and therefore present even when no
// PARTDEFINITION was read.
class TCsComponent : public TCsSetObject {
public:
    AnsiString Name;
    TCsComponentDef Definition;
    // Attributes on the part itself, kept apart from Definition.Attributes.
    TCsList<TCsAttribute> Attributes;
    bool HidePinNames = false;
    bool ParseTokens(TStringTokenizer& tokens) override;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
    TCsAttribute* FindAttributeByName(const AnsiString& name, const TCsAssignments& assignments) const;
};

class TCsComponentDefs : public TCsObject {
public:
    // Owns the parts; of several with the same Id the first is kept.
    TCsSetObjectList<TCsComponent> Components;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
    TCsComponent* FindComponent(const AnsiString& id) const { return Components.Find(id); }
};
