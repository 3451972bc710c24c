/*
 * Builds the part records of a design archive and answers lookups on them. TCsComponentDefs files
 * each PART by Id; the part passes its PARTDEFINITION to the definition, which collects gates,
 * pins, attributes, swap groups and pin equivalences in file order. A gate, pin or other listed
 * record whose own value does not parse is dropped without failing its parent. The lookups are
 * linear searches that return the first match, and the pointers they return stay owned by the
 * lists.
 */
#include "CsComponentDef.h"

namespace {
std::vector<AnsiString> SplitAtBlanks(std::string_view text) {
    std::vector<AnsiString> list;
    SplitString(text, cArchiveBlanks, list);
    return list;
}
}  // namespace

// Expects three quoted texts and then a number. Only the gate Id must be non-empty among the
// texts, but an unreadable pin count also rejects the gate.
bool TCsComponentGateDef::ParseTokens(TStringTokenizer& t) {
    t.SetDelimiters("\"");
    Id = t.NextQuoted();
    if (Id.empty()) return false;
    SymbolRef.Name = t.NextQuoted();
    SymbolRef.Value = t.NextQuoted();
    t.SetDelimiters(cArchiveBlanks);
    return t.TryReadInteger(PinCount);
}

bool TCsComponentGateDefPin::ParseTokens(TStringTokenizer& t) {
    t.SetDelimiters(cArchiveBlanks);
    return t.TryReadInteger(PinId);
}

int TCsComponentGateDefPin::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "PINTERM") {
        TStringTokenizer t(child.Value);
        t.SetDelimiters("\"");
        // The gate is stored before the terminal number is read, so it remains even if the number
        // fails. FindPin needs both to match.
        GateId = t.NextQuoted();
        t.SetDelimiters(cArchiveBlanks);
        return t.TryReadInteger(TerminalNumber);
    }
    if (keyword == "PINPOSITION") return ReadNodeInteger(child, PinPosition);
    // Picks the target field by keyword, so the three text records share one read; null means that
    // the keyword is none of them.
    AnsiString* text = keyword == "PINNAME"     ? &PinName
                       : keyword == "PINLABEL"  ? &PinLabel
                       : keyword == "PINSIGNAL" ? &PinSignal
                                                : nullptr;
    if (!text) return 0;
    *text = FirstQuoted(child.Value);
    return 1;
}

// An unnamed pin shows its number: PinId 5 without a name gives "5".
AnsiString TCsComponentGateDefPin::PinDisplayName() const { return PinName.empty() ? IntToStr(PinId) : PinName; }

int TCsPinSwapGroup::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword != "SWAPGATE") return 0;
    // Each SWAPGATE record becomes one inner list, so the grouping in the archive is kept.
    SwapGates.push_back(SplitAtBlanks(child.Value));
    return 1;
}

bool TCsComponentDef::ParseTokens(TStringTokenizer& t) {
    t.SetDelimiters("\"");
    Name = t.NextQuoted();
    // A definition without a name is still accepted, unlike a part without an Id.
    return true;
}

int TCsComponentDef::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "GATEDEFINITION") return AddParsedTo<TCsComponentGateDef>(Gates, child);
    if (keyword == "PARTDEFINITIONPIN") return AddParsedTo<TCsComponentGateDefPin>(Pins, child);
    if (keyword == "ATTR") return AddParsedTo<TCsAttribute>(Attributes, child);
    if (keyword == "SWAPGROUP") return AddParsedTo<TCsPinSwapGroup>(SwapGroups, child);
    if (keyword == "MAXPIN") return ReadNodeInteger(child, MaxPin);
    if (keyword == "PINEQUIVALENCE") {
        PinEquivalences.push_back(SplitAtBlanks(child.Value));
        return 1;
    }
    return 0;
}

// The index is 0-based here, whereas GateIndex counts from 1: pass its result less one. A result
// of 0 then becomes -1 and gives null.
TCsComponentGateDef* TCsComponentDef::Gate(int index) const {
    if (index < 0 || index >= GateCount()) return nullptr;
    return Gates[static_cast<size_t>(index)].get();
}

int TCsComponentDef::GateIndex(const AnsiString& gateId) const {
    for (size_t i = 0; i < Gates.size(); ++i)
        if (Gates[i]->Id == gateId) return static_cast<int>(i) + 1;
    return 0;
}

TCsComponentGateDefPin* TCsComponentDef::FindPin(const AnsiString& gateId, int32_t terminalNumber) const {
    for (const auto& p : Pins)
        if (p->GateId == gateId && p->TerminalNumber == terminalNumber) return p.get();
    return nullptr;
}

TCsComponentGateDefPin* TCsComponentDef::FindPinById(int32_t pinId) const {
    for (const auto& p : Pins)
        if (p->PinId == pinId) return p.get();
    return nullptr;
}

TCsAttribute* TCsComponentDef::Attribute(int index) const {
    if (index < 0 || index >= AttributeCount()) return nullptr;
    return Attributes[static_cast<size_t>(index)].get();
}

AnsiString TCsComponentDef::PinEquivalenceGroupOf(int32_t pin) const {
    // The lists hold the archive's words, so the pin is compared as text. With the lists "1 2" and
    // "3 4", pin 4 gives "2"; a pin in no list gives an empty string.
    const AnsiString number = IntToStr(pin);
    for (size_t i = 0; i < PinEquivalences.size(); ++i)
        for (const AnsiString& p : PinEquivalences[i])
            if (p == number) return IntToStr(static_cast<int64_t>(i) + 1);
    return AnsiString();
}

bool TCsComponent::ParseTokens(TStringTokenizer& t) {
    t.SetDelimiters(cArchiveBlanks);
    Id = t.NextToken();
    if (Id.empty()) return false;
    t.SetDelimiters("\"");
    Name = t.NextQuoted();
    return true;
}

int TCsComponent::HandleChild(const AnsiString& keyword, TNode& child) {
    // There is one Definition object, so a second PARTDEFINITION would replace its name but add to
    // its lists.
    if (keyword == "PARTDEFINITION") return Definition.ParseNode(&child);
    if (keyword == "ATTR") return AddParsedTo<TCsAttribute>(Attributes, child);
    if (keyword == "HIDEPINNAMES") {
        HidePinNames = true;
        return 1;
    }
    return 0;
}

// An attribute carries only an Id, so its name comes from the code table; Ids the table does not
// know are passed over. Only the part's own attributes are searched, not those of its definition.
TCsAttribute* TCsComponent::FindAttributeByName(const AnsiString& name, const TCsAssignments& assignments) const {
    if (!assignments.CodeDefs) return nullptr;
    for (const auto& a : Attributes) {
        const TCsAttributeName* n = assignments.CodeDefs->FindAttributeName(a->Id);
        if (n && SameText(n->Name, name)) return a.get();
    }
    return nullptr;
}

int TCsComponentDefs::HandleChild(const AnsiString& keyword, TNode& child) {
    return keyword == "PART" ? Components.AddNew(child) : 0;
}
