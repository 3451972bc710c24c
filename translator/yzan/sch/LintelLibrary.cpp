/*
 * Reads the library section of an ORVEL ASCII file into component, symbol, pattern and text style
 * definitions and finds them again by name. A Load hands LoadGroup a handler that branches on the
 * token: eRead means only the group's values were taken, eChildLoaded that the group was read to
 * its end by another object or loop, and eUnknown that the token is not handled here. Corrections
 * that need the whole definition, such as the limit on the part count, come after the group.
 * NumberEquivalences works on a loaded component, and the lookups build their indexes on first
 * use.
 */
#include "LintelLibrary.h"

#include <algorithm>

#include "LintelKeywords.h"
#include "LintelSchUtil.h"
#include "YZANParser.h"
#include "SysUtils.h"

namespace lintel {

void TOrvelComponentHeader::Load() {
    LoadGroup([&](int32_t token) {
        switch (token) {
            case tkSourceLibrary: SourceLibrary = ReadString(); return eRead;
            case tkCompType: {
                static const char* const types[5] = {"Normal", "Power", "SheetConnector", "Link", "Module"};
                const AnsiString word = ReadString();
                // The position in the table is the stored code, so "SheetConnector" gives 2. An
                // unlisted word leaves the type as it was.
                for (uint8_t i = 0; i < 5; ++i)
                    if (SameText(word, types[i])) ComponentType = i;
                return eRead;
            }
            case tkNumPins: PinCount = ReadInteger(); return eRead;
            case tkNumParts: PartCount = ReadInteger(); return eRead;
            case tkRefDesPrefix: RefDesPrefix = ReadString(); return eRead;
            case tkComposition: Composition = ReadString(); return eRead;
            case tkNumType: NumType = ReadString(); return eRead;
            case tkAlts: return eRead;  // its two flags follow as groups of their own
            case tkIeeeAlt: IeeeAlt = ReadBoolean(); return eRead;
            case tkDeMorganAlt: DeMorganAlt = ReadBoolean(); return eRead;
            default: return eUnknown;
        }
    });
}

void TOrvelCompPin::Load() {
    // The pin number stands bare ahead of the nested groups, so it is taken before LoadGroup
    // starts on them.
    PinNumber = ReadString();
    LoadGroup([&](int32_t token) {
        switch (token) {
            case tkPinName: PinName = CleanOverbarName(ReadString()); return eRead;
            case tkPartNum: PartNum = ReadInteger(); return eRead;
            case tkSymPinNum: SymPinNum = ReadInteger(); return eRead;
            case tkGateEq: GateEq = ReadInteger(); return eRead;
            case tkPinEq: PinEq = ReadInteger(); return eRead;
            case tkPinType: {
                static const char* const types[11] = {"Unknown", "Passive", "Input", "Output", "Bidirectional", "OpenH",
                                                      "OpenL", "PassiveH", "PassiveL", "ThreeState", "Power"};
                const AnsiString word = ReadString();
                // Works like the component types: "OpenH" gives 5, and an unlisted word changes
                // nothing.
                for (uint8_t i = 0; i < 11; ++i)
                    if (SameText(word, types[i])) PinType = i;
                return eRead;
            }
            default: return eUnknown;
        }
    });
}

void TOrvelCompDef::Load() {
    Name = ReadString();
    LoadGroup([&](int32_t token) {
        switch (token) {
            case tkCompHeader:
                // A second header group replaces the first one whole.
                Header = std::make_unique<TOrvelComponentHeader>(this);
                Header->Load();
                return eChildLoaded;
            case tkCompPin: {
                auto pin = std::make_unique<TOrvelCompPin>(this);
                pin->Load();
                Pins.push_back(std::move(pin));
                return eChildLoaded;
            }
            case tkAttr: {
                auto attr = std::make_unique<TOrvelAttr>(this);
                attr->Load();
                // Simulation attributes are kept in a list of their own and counted in a counter
                // shared with the symbol definitions, so a search through Attrs does not meet
                // them.
                if (IsSimParameterName(attr->Name)) {
                    ++SimAttributeCount();
                    SimAttrs.push_back(std::move(attr));
                } else {
                    Attrs.push_back(std::move(attr));
                }
                return eChildLoaded;
            }
            case tkAttachedPattern: {
                auto pattern = std::make_unique<TOrvelAttachedPattern>(this);
                pattern->Load();
                AttachedPatterns.push_back(std::move(pattern));
                return eChildLoaded;
            }
            case tkOriginalName: OriginalName = ReadString(); return eRead;
            case tkAttachedSymbol: {
                auto symbol = std::make_unique<TOrvelAttachedSymbol>(this);
                symbol->Load();
                AttachedSymbols.push_back(std::move(symbol));
                return eChildLoaded;
            }
            default: return eUnknown;
        }
    });
    if (OriginalName.empty()) OriginalName = Name;
    // Has to follow the group: the header can come before the pins and symbols that decide the
    // limit, and the warning uses OriginalName.
    LimitPartCount();
}

// The part count drives the build's loops over the parts: a count beyond
// every part the pins and symbols name (and beyond the pin count) builds
// only empty parts, and a count near the integer limit never ends. It is
// held at what the definition uses.
void TOrvelCompDef::LimitPartCount() {
    if (!Header) return;
    // Starts at 1, so a component without pins or symbols can still keep one part. A header of
    // 1000 parts with 8 pins, the highest part number being 4, is cut to 8. The sums are 64-bit so
    // that the comparison is made without narrowing.
    int64_t used = std::max<int64_t>(1, static_cast<int64_t>(Pins.size()));
    for (const auto& pin : Pins) used = std::max<int64_t>(used, pin->PartNum);
    for (const auto& symbol : AttachedSymbols) used = std::max<int64_t>(used, symbol->PartNum);
    // Counts can only go down here; zero and negative ones pass through and are dealt with by
    // NumberEquivalences.
    if (Header->PartCount <= used) return;
    LogMessage(cLogWarning, "Component [" + OriginalName + "] names " + IntToStr(int64_t{Header->PartCount}) +
                                " parts but uses " + IntToStr(used) + ": " + IntToStr(used) + " parts are built.");
    Header->PartCount = static_cast<int32_t>(used);
}

void TOrvelAttachedPattern::Load() {
    LoadGroup([&](int32_t token) {
        switch (token) {
            case tkPatternNum: PatternNum = ReadInteger(); return eRead;
            case tkPatternName: PatternName = ReadString().substr(0, 255); return eRead;
            case tkNumPads: NumPads = ReadInteger(); return eRead;
            case tkPadPinMap: {
                // A throwaway object reads the nested group through the same parser, while the
                // handler writes straight into this pattern's PadPinMap.
                TOrvelObject map(this);
                bool open = false;
                TPadPinMapEntry entry;
                map.LoadGroup([&](int32_t t) {
                    if (t == tkPadNum) {
                        // A pad number starts a new entry but does not store it; a pad without a
                        // pin reference therefore adds nothing to the map.
                        entry = TPadPinMapEntry{map.ReadInteger(), AnsiString()};
                        open = true;
                        return eRead;
                    }
                    if (t == tkCompPinRef) {
                        const AnsiString ref = map.ReadString();
                        // A reference before any pad number is dropped. Each later one stores an
                        // entry, so a pad followed by two references appears twice with the same
                        // number.
                        if (open) {
                            entry.CompPinRef = ref.substr(0, 255);
                            PadPinMap.push_back(entry);
                        }
                        return eRead;
                    }
                    return eUnknown;
                });
                return eChildLoaded;
            }
            default: return eUnknown;
        }
    });
}

// Compares as text: pad 1 matches "1" but not "01" or "A1". An empty map counts as identity.
bool TOrvelAttachedPattern::IsIdentityMap() const {
    for (const TPadPinMapEntry& entry : PadPinMap)
        if (IntToStr(int64_t{entry.PadNum}) != entry.CompPinRef) return false;
    return true;
}

// Gives the pins their swap texts in three passes: pins are grouped by part, groups with complete
// symbol pin numbers are sorted by them, and the texts are then numbered through all groups. A
// header pin count above zero limits how many pins take part; otherwise all do.
void TOrvelCompDef::NumberEquivalences() {
    const int32_t parts = Header ? Header->PartCount : 1;
    const int32_t q = parts <= 0 ? 1 : parts;
    const size_t wanted = Header && Header->PinCount > 0 ? size_t(Header->PinCount) : Pins.size();
    if (wanted > Pins.size())
        LogMessage(cLogWarning, "Component [" + OriginalName + "] names " + IntToStr(int64_t(wanted)) +
                                    " pins but defines " + IntToStr(int64_t(Pins.size())) +
                                    ": the swap texts are given to the pins it defines.");
    // Entries point at pins owned by Pins, so sorting a group leaves the component's own pin order
    // alone.
    struct TEntry {
        TOrvelCompPin* Pin;
        int32_t Sym, Gate, Eq;
    };
    // One slot for each part plus slot 0, which takes the pins with no positive part number.
    std::vector<std::vector<TEntry>> groups(size_t(q) + 1);
    for (size_t i = 0; i < std::min(wanted, Pins.size()); ++i) {
        TOrvelCompPin* pin = Pins[i].get();
        // Cleared first, because the last pass treats a filled PinSwap as already settled; this
        // also makes a second run give the same texts.
        pin->PinSwap.clear();
        pin->PartSwap.clear();
        // With no positive part count all pins go into slot 0 with zero numbers, and so end up
        // with empty texts.
        const bool flat = parts <= 0;
        const int32_t part = flat ? 0 : pin->PartNum;
        TEntry e{pin, flat ? 0 : pin->SymPinNum, flat ? 0 : pin->GateEq, flat ? 0 : pin->PinEq};
        const int32_t g = part < 0 ? 0 : part;
        // A pin whose part lies beyond the part count joins no group and keeps its cleared texts.
        if (g <= q) groups[size_t(g)].push_back(e);
    }
    std::vector<AnsiString> names(groups.size());
    for (size_t g = 1; g < groups.size(); ++g) {
        std::vector<TEntry>& group = groups[g];
        std::vector<bool> seen(group.size() + 1, false);
        bool exact = !group.empty();
        // A group is exact when its symbol pin numbers are 1 to n, each once: 2, 3, 1 passes,
        // while 1, 1, 3 does not. Other groups keep file order.
        for (const TEntry& e : group) {
            if (e.Sym < 1 || size_t(e.Sym) > group.size() || seen[size_t(e.Sym)]) exact = false;
            else seen[size_t(e.Sym)] = true;
        }
        if (!exact) continue;
        if (group.front().Gate != 0) names[g] = IntToStr(int64_t{group.front().Gate});
        // The order matters later on, since pin numbers are handed out in the order of the group.
        std::stable_sort(group.begin(), group.end(), [](const TEntry& a, const TEntry& b) { return a.Sym < b.Sym; });
    }
    // Both counters run on across the groups, so a number is not given again in another part. The
    // JMP texts do not use them.
    int32_t partCounter = 1, pinCounter = 1;
    for (size_t g = 0; g < groups.size(); ++g) {
        std::vector<TEntry>& group = groups[g];
        if (!group.empty() && group.front().Gate != 0) names[g] = IntToStr(int64_t{partCounter++});
        for (size_t i = 0; i < group.size(); ++i) {
            TOrvelCompPin* pin = group[i].Pin;
            const int32_t e = group[i].Eq;
            if (!names[g].empty()) pin->PartSwap = names[g];
            // Filled in already by an earlier pin of the group with the same equivalence number.
            if (!pin->PinSwap.empty()) continue;
            AnsiString text;
            // In a part named "1" with equivalence numbers 1, 1, 0 the pins get "1", "1", "2":
            // equal numbers share a text and a zero gets one of its own. A negative number such as
            // -3 gives "JMP3". In a group without a name a zero stays empty. Negating as 64-bit
            // keeps the lowest integer from overflowing.
            if (e < 0) text = "JMP" + IntToStr(-int64_t{e});
            else if (e > 0 || !names[g].empty()) text = IntToStr(int64_t{pinCounter++});
            pin->PinSwap = text;
            if (e != 0)
                for (size_t k = i + 1; k < group.size(); ++k)
                    if (group[k].Eq == e) group[k].Pin->PinSwap = text;
        }
    }
}

void TOrvelAttachedSymbol::Load() {
    LoadGroup([&](int32_t token) {
        switch (token) {
            case tkPartNum: PartNum = ReadInteger(); return eRead;
            case tkAltType: {
                const AnsiString word = ReadString();
                // An unknown word counts as normal, so unlike the type tables above this one
                // always sets the value.
                AltType = SameText(word, "IEEE") ? eAltIeee : SameText(word, "DeMorgan") ? eAltDeMorgan : eAltNormal;
                return eRead;
            }
            case tkSymbolName: SymbolName = ReadString(); return eRead;
            default: return eUnknown;
        }
    });
}

void TOrvelSymbolPin::Load() {
    // The default is set before the group is read, because a pin may leave its length out.
    Length = ValueToCoord(300, cUnitsMil);
    LoadGroup([&](int32_t token) {
        switch (token) {
            case tkPinNum: PinNum = ReadInteger(); return eRead;
            case tkPt: At = ReadPoint(); return eRead;
            case tkRotation: Rotation = ReadFloat(); return eRead;
            case tkPinLength: Length = ReadCoord(); return eRead;
            case tkIsFlipped: IsFlipped = ReadBoolean(); return eRead;
            case tkPinDisplay: return eRead;  // its two switches follow as groups of their own
            case tkDispPinDes: ShowDesignator = ReadBoolean(); return eRead;
            case tkDispPinName: ShowName = ReadBoolean(); return eRead;
            // The four places of Symbols are inside, outside, inside edge and outside edge. The
            // token goes along with the word because a word counts only for its own place.
            case tkInsideStyle: Symbols[0] = PinSymbolCode(token, ReadString()); return eRead;
            case tkOutsideStyle: Symbols[1] = PinSymbolCode(token, ReadString()); return eRead;
            case tkInsideEdgeStyle: Symbols[2] = PinSymbolCode(token, ReadString()); return eRead;
            case tkOutsideEdgeStyle: Symbols[3] = PinSymbolCode(token, ReadString()); return eRead;
            case tkPinName:
            case tkPinDes: {
                // The group holds one text group.
                int32_t t = Parser ? Parser->NextToken() : 0;
                // Steps over the opening parenthesis to the keyword. A group that holds something
                // other than text is skipped and the name or designator text keeps its value.
                if (t == cTokenOpen) t = Parser->NextToken();
                if (t != tkText) {
                    SkipGroup(t);
                    return eRead;
                }
                // Only a carrier for the text: its string is copied out and the object is gone at
                // the end of the case. The text group is then closed but the outer one is not,
                // hence eRead.
                TOrvelText text(this);
                text.Load();
                (token == tkPinName ? PinName : PinDesText) = text.Text;
                return eRead;
            }
            case tkPinDesignatorProperty:
            case tkPinNameProperty: {
                TOrvelSkippedObject skipped(this, 0);
                skipped.Load();
                return eChildLoaded;
            }
            default: return eUnknown;
        }
    });
}

int32_t PinSymbolCode(int32_t styleToken, const AnsiString& word) {
    struct TEntry {
        int32_t token;
        const char* word;
        int32_t code;
    };
    static const TEntry table[] = {
        {tkInsideStyle, "Open", 32},          {tkInsideStyle, "OpenHigh", 23},     {tkInsideStyle, "OpenLow", 9},
        {tkInsideStyle, "PassiveUp", 22},     {tkInsideStyle, "PassiveDown", 24},  {tkInsideStyle, "ThreeState", 10},
        {tkInsideStyle, "Amplifier", 11},     {tkInsideStyle, "Generator", 12},    {tkInsideStyle, "Hysteresis", 13},
        {tkInsideStyle, "Postponed", 8},      {tkInsideStyle, "Shift", 30},        {tkOutsideStyle, "FlowIn", 2},
        {tkOutsideStyle, "FlowOut", 33},      {tkOutsideStyle, "FlowBi", 34},      {tkOutsideStyle, "Analog", 5},
        {tkOutsideStyle, "Digital", 25},      {tkOutsideStyle, "NonLogic", 6},     {tkInsideEdgeStyle, "Clock", 3},
        {tkOutsideEdgeStyle, "Dot", 1},       {tkOutsideEdgeStyle, "PolarityIn", 4}, {tkOutsideEdgeStyle, "PolarityOut", 17},
    };
    // Both the place and the word have to match: "Dot" gives 1 as an outside edge style and 0 as
    // an inside style. Case does not count, and 0 stands for no match.
    for (const TEntry& e : table)
        if (e.token == styleToken && SameText(word, e.word)) return e.code;
    return 0;
}

void TOrvelSymbolDef::Load() {
    Name = ReadString();
    LoadGroup([&](int32_t token) {
        switch (token) {
            case tkOriginalName: OriginalName = ReadString(); return eRead;
            case tkPin: {
                auto pin = std::make_unique<TOrvelSymbolPin>(this);
                pin->Load();
                Pins.push_back(std::move(pin));
                return eChildLoaded;
            }
            case tkAttr: {
                auto attr = std::make_unique<TOrvelAttr>(this);
                attr->Load();
                if (IsSimParameterName(attr->Name)) {
                    ++SimAttributeCount();
                    SimAttrs.push_back(std::move(attr));
                } else {
                    Attrs.push_back(std::move(attr));
                }
                return eChildLoaded;
            }
            default: break;
        }
        // Tokens not handled above are tried as drawing objects; only when none can be made is the
        // token unknown. The objects keep their file order.
        std::unique_ptr<TOrvelObject> object = CreateDrawObject(token, this);
        if (!object) return eUnknown;
        object->Load();
        Objects.push_back(std::move(object));
        return eChildLoaded;
    });
    if (OriginalName.empty()) OriginalName = Name;
}

// Looks through Attrs only, so simulation attributes are not found here. The first match wins, and
// case does not count.
const TOrvelAttr* TOrvelSymbolDef::FindAttr(const AnsiString& name) const {
    for (const auto& attr : Attrs)
        if (SameText(attr->Name, name)) return attr.get();
    return nullptr;
}

const TOrvelTextStyleDef* TOrvelLibrary::FindTextStyle(const AnsiString& name) const {
    for (const auto& style : TextStyles)
        if (SameText(style->Name, name)) return style.get();
    return nullptr;
}

void TOrvelLibrary::LoadPatternDefExtended() {
    auto shortString = [](AnsiString text) {
        if (text.size() > 255) text.resize(255);
        return text;
    };
    // Names are cut to 255 characters here, and the joined key below is cut once more. A pattern
    // name that fills all 255 leaves no room for the graphics name in the key.
    const AnsiString pattern = shortString(ReadString());
    std::vector<AnsiString> graphics;
    TOrvelObject group(this);
    group.LoadGroup([&](int32_t token) {
        switch (token) {
            case tkOriginalName:
            case tkPatternGraphicsNameRef: group.ReadString(); return eRead;
            case tkPatternGraphicsDef: {
                // (patternGraphicsNameDef "name") first, the rest skipped.
                AnsiString name;
                // The group's own parenthesis is already open, so the count starts at 1 and depth
                // 2 is a direct child. Name definitions nested deeper are passed over and the
                // first non-empty name stands. ParserDone ends the loop when the file breaks off
                // inside the group.
                int32_t depth = 1;
                while (depth > 0 && !group.ParserDone()) {
                    const int32_t t = Parser->NextToken();
                    if (t == cTokenOpen) ++depth;
                    else if (t == cTokenClose) --depth;
                    else if (t == tkPatternGraphicsNameDef && depth == 2 && name.empty()) name = group.ReadString();
                }
                // Pattern "DIP14" with graphics "Primary" gives "DIP14:Primary"; without a name it
                // is "DIP14:". The key goes into the library's flat list and into the list of this
                // pattern.
                const AnsiString key = shortString(pattern + ":" + shortString(name));
                PatternGraphicsKeys.push_back(key);
                graphics.push_back(key);
                return eChildLoaded;
            }
            default: return eUnknown;
        }
    });
    // A pattern without graphics is recorded too, with an empty list.
    ExtendedPatterns.emplace_back(pattern, std::move(graphics));
}

void TOrvelLibrary::Load() {
    Name = ReadString();
    LoadGroup([&](int32_t token) {
        if (token == tkTextStyleDef) {
            auto style = std::make_unique<TOrvelTextStyleDef>(this);
            style->Load();
            TextStyles.push_back(std::move(style));
            return eChildLoaded;
        }
        if (token == tkPatternDefExtended) {
            LoadPatternDefExtended();
            return eChildLoaded;
        }
        // These definitions are not kept, but their groups still have to be read to the end so
        // that the next token belongs to the library again.
        if (token == tkPatternDef || token == tkPadStyleDef || token == tkViaStyleDef || token == tkPatternAlias) {
            TOrvelSkippedObject skipped(this, 0);
            skipped.Load();
            return eChildLoaded;
        }
        if (token == tkSymbolDef) {
            auto def = std::make_unique<TOrvelSymbolDef>(this);
            def->Load();
            SymbolDefs.push_back(std::move(def));
            return eChildLoaded;
        }
        if (token == tkCompAlias) {
            // Two statements on purpose: as arguments of one call the two reads could run in
            // either order and swap name and alias.
            AnsiString name = ReadString();
            AnsiString alias = ReadString();
            Aliases.emplace_back(std::move(name), std::move(alias));
            return eRead;
        }
        if (token != tkCompDef) return eUnknown;
        auto def = std::make_unique<TOrvelCompDef>(this);
        def->Load();
        CompDefs.push_back(std::move(def));
        return eChildLoaded;
    });
}

const TOrvelSymbolDef* TOrvelLibrary::FindSymbolDef(const AnsiString& name, int32_t pinCount, int32_t& found) const {
    // Meaningful only when nil is answered: -1 says the name is unknown, another value is the pin
    // count of the last definition of that name that did not fit.
    found = -1;
    // The definitions of each name or original name, in file order.
    if (symbolIndexSize_ != SymbolDefs.size()) {
        // The index is rebuilt only when the number of definitions has changed. A definition
        // renamed or exchanged after a lookup is not noticed, so finish such changes first. It
        // holds plain pointers to objects that SymbolDefs owns.
        symbolIndex_.clear();
        for (const auto& def : SymbolDefs) {
            symbolIndex_[def->Name].push_back(def.get());
            // Without this test a definition whose two names are equal would be listed twice.
            if (def->OriginalName != def->Name) symbolIndex_[def->OriginalName].push_back(def.get());
        }
        symbolIndexSize_ = SymbolDefs.size();
    }
    const auto named = symbolIndex_.find(name);
    if (named == symbolIndex_.end()) return nullptr;
    // With definitions of 14 and 16 pins under one name, asking for 16 answers the second, while
    // asking for 8 answers nil and sets found to 16.
    for (const TOrvelSymbolDef* def : named->second) {
        if (static_cast<int32_t>(def->Pins.size()) == pinCount) return def;
        found = static_cast<int32_t>(def->Pins.size());
    }
    return nullptr;
}

TOrvelCompDef* TOrvelLibrary::FindCompDef(const AnsiString& name) const {
    if (defIndexSize_ != CompDefs.size()) {
        defIndex_.clear();
        // The first definition of a name wins, because emplace leaves an existing entry alone.
        // Only Name is indexed here, not OriginalName, and the rebuild goes by the count as in
        // FindSymbolDef.
        for (const auto& def : CompDefs) defIndex_.emplace(def->Name, def.get());
        defIndexSize_ = CompDefs.size();
    }
    const auto found = defIndex_.find(name);
    return found == defIndex_.end() ? nullptr : found->second;
}

}  // namespace lintel
