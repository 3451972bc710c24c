// The rule step of the PADS translator and what every rule family shares:
// the removal of the board's rules that the import replaces, the scope kinds
// of a PADS rule checked against the host rule kinds, the scope conditions,
// rule names and their uniqueness; and the net classes, from-to classes and
// from-tos that rule scopes refer to.
#include <algorithm>
#include <cctype>

#include "PadsParts.h"
#include "PadsReader.h"
#include "PadsRules.h"
#include "PadsTranslator.h"
#include "RT_PcbRules.h"

namespace {

// Turns the PADS design rules into host rules and creates the net classes, from-to classes and
// from-tos that their scopes name. CreateRules drives the step in a fixed order: classes first,
// then removal of the host rules to be replaced, then sorting, then one translation per rule by
// kind, and the default plane and mask rules last. NewScopedRule makes an empty host rule and lets
// ApplyRuleScope check the PADS scopes and write them as two text expressions; a refused scope
// destroys the rule. Used rule names, registered from-tos and the pin pair index are kept in the
// translator between calls.
AnsiString Upper(const AnsiString& s) {
    AnsiString u = s;
    // The cast matters: std::toupper is undefined for negative values, which a plain char above
    // 127 may hold.
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

AnsiString Trimmed(const AnsiString& s) {
    const size_t a = s.find_first_not_of(" \t");
    // Text of nothing but blanks, or empty text, returns here; otherwise both searches would give
    // npos and substr would throw.
    if (a == AnsiString::npos) return AnsiString();
    const size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

// Indexed by host rule kind, so the position of an entry is its meaning: 0 is the clearance
// constraint and 51 the differential pairs rule. A new entry belongs at the end, together with the
// bound in RuleKindDescription.
const char* const cRuleKindDescriptions[59] = {
    "Clearance Constraint", "Parallel Segment Constraint", "Width Constraint", "Length Constraint",
    "Matched Net Lengths", "Daisy Chain Stub Length", "Power Plane Connect Style", "Routing Topology",
    "Routing Priority", "Routing Layers", "Routing Corners", "Routing Via Style", "Power Plane Clearance",
    "Solder Mask Expansion", "Paste Mask Expansion", "Short-Circuit Constraint", "Un-Routed Net Constraint",
    "Vias Under SMD Constraint", "Maximum Via Count Constraint", "Minimum Annular Ring", "Polygon Connect Style",
    "Acute Angle Constraint", "Room Definition", "SMD To Corner Constraint", "Component Clearance Constraint",
    "Component Orientations Rule", "Permitted Layers Rule", "Nets to Ignore", "Signal Stimulus",
    "Overshoot - Falling Edge", "Overshoot - Rising Edge", "Undershoot - Falling Edge", "Undershoot - Rising Edge",
    "Impedance Constraint", "Signal Top Value", "Signal Base Value", "Flight Time - Rising Edge",
    "Flight Time - Falling Edge", "Layer Stack", "Slope - Rising Edge", "Slope - Falling Edge", "Supply Nets",
    "Hole Size Constraint", "Fabrication Testpoint Style", "Fabrication Testpoint Usage",
    "Un-Connected Pin Constraint", "SMD To Plane Constraint", "SMD Neck-Down Constraint", "Layer Pairs",
    "Fanout Control", "Height Constraint", "Differential Pairs Routing", "Hole To Hole Clearance Constraint",
    "Minimum Solder Mask Sliver Constraint", "Silkscreen Over Component Pads Constraint",
    "Silk To Silk Clearance Constraint", "Net Antennae", "Assembly Testpoint Style", "Assembly Testpoint Usage"};

// Allowed scope object kinds (0..16) per host rule kind, as bit sets.
constexpr uint32_t Bits(std::initializer_list<int> list) {
    // Each listed number sets one bit, so {0, 2} gives 5. Numbers must stay below 32.
    uint32_t b = 0;
    for (int v : list) b |= 1u << v;
    return b;
}
constexpr uint32_t Range(int a, int b) {
    // Both ends are included: Range(4, 6) sets bits 4, 5 and 6, which is 112.
    uint32_t r = 0;
    for (int v = a; v <= b; ++v) r |= 1u << v;
    return r;
}

// The bit numbers are the object kinds that ScopeObjectKind returns, with bit 0 for an
// unrestricted scope. An empty set refuses even that, so no PADS rule can be scoped to kinds 38,
// 49 and 50 or to kinds outside 0 to 51.
uint32_t AllowedScopes(int32_t kind) {
    switch (kind) {
        case 0: return Bits({0}) | Range(2, 15);
        case 1: return Bits({0, 2}) | Range(7, 10);
        case 2: case 9: case 10: case 21: case 23: case 46: case 47: return Bits({0, 2}) | Range(7, 10) | Bits({16});
        case 4: return Bits({7, 9});
        case 6: case 17: case 20: return Bits({0}) | Range(4, 8) | Range(11, 16);
        case 8: case 11: return Bits({0}) | Range(7, 10);
        case 12: return Bits({0}) | Range(3, 8) | Range(11, 16);
        case 13: return Bits({0}) | Range(2, 8) | Range(11, 16);
        case 14: return Bits({0, 2}) | Range(4, 8) | Range(11, 16);
        case 18: return Bits({0, 7, 8, 16});
        case 19: return Bits({0}) | Range(3, 16);
        case 22: return Range(4, 6);
        case 24: case 25: case 26: return Bits({0}) | Range(4, 6);
        case 27: case 41: return Bits({7, 8});
        case 38: case 49: case 50: return 0;
        case 42: return Bits({0}) | Range(7, 11) | Range(14, 16);
        case 43: case 48: return Bits({0});
        case 45: return Bits({0, 2, 11, 12, 14, 15});
        case 51: return Bits({8, 10});
        default: return kind >= 0 && kind <= 51 ? Bits({0, 7, 8}) : 0;
    }
}

// Whether text holds the word "All" at position i (not inside a longer word).
bool IsAllWordAt(const AnsiString& text, size_t i) {
    // The comparison is case-sensitive and simply fails if fewer than three characters remain, so
    // no length test is needed first.
    if (text.compare(i, 3, "All") != 0) return false;
    auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    // Letters, digits and the underscore on either side make it part of a longer word: "Allow" and
    // "All_Nets" do not count, "(All)" does.
    if (i > 0 && word(text[i - 1])) return false;
    if (i + 3 < text.size() && word(text[i + 3])) return false;
    return true;
}

// Whether the expression holds the keyword All outside quoted names.
bool HasAllKeyword(const AnsiString& text) {
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        // Each apostrophe flips the state, so a net that is itself named 'All' is not taken for
        // the keyword.
        if (text[i] == '\'') quoted = !quoted;
        else if (!quoted && IsAllWordAt(text, i)) return true;
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// The rule step

void TPadsTranslator::CreateRules() {
    if (!Structure || !Structure->Rules) return;
    // With none of the three rule sections present, the step ends before RemoveReplacedRules, and
    // the board keeps the rules it has.
    if (!Structure->HasRoutingRules && !Structure->HasHighSpeedRules && !Structure->HasClearanceRules) return;
    TPadsRulesCollection& rules = *Structure->Rules;
    // Classes and from-tos come before the rules because scope conditions refer to them by name.
    CreateNetClasses();
    CreateFromToClasses();
    RemoveReplacedRules();
    // The flag keeps a second run from sorting again. For scope codes 5, 1, 5 in file order the
    // sorted list holds the second rule, then the first, then the third.
    if (rules.RulesSorted == 0) {
        // By scope code; rules of one code keep their file order, so that
        // names and their suffixes come out the same on every run.
        std::unordered_map<const void*, int> order;
        // File positions are noted before sorting starts, since the comparison needs them while
        // entries move. Without them rules of equal code could end up in any order.
        for (int i = 0; i < rules.RuleList->Count(); ++i) order[rules.RuleList->Rule(i)] = i;
        rules.RuleList->SortBy([&order](void* a, void* b) {
            // The list hands out untyped pointers, so the cast goes through TPadsObject first and
            // then down to TPadsRule.
            const auto* ra = static_cast<TPadsRule*>(static_cast<TPadsObject*>(a));
            const auto* rb = static_cast<TPadsRule*>(static_cast<TPadsObject*>(b));
            if (ra->ScopeCode != rb->ScopeCode) return ra->ScopeCode < rb->ScopeCode ? -1 : 1;
            const int ia = order[ra], ib = order[rb];
            return ia < ib ? -1 : ia > ib ? 1 : 0;
        });
        rules.RulesSorted = 1;
    }
    // Starts from an empty index, so no entry of an earlier run remains. The classes of each net
    // are filled in before the first rule is translated.
    ParentIndex = TParentIndex();
    for (int i = 0; i < rules.NetClasses->Count(); ++i)
        if (const auto* netClass = rules.NetClasses->ItemAs<TPadsNetClass>(i))
            for (int n = 0; n < netClass->Nets->Count(); ++n)
                ParentIndex.ClassesOfNet[netClass->Nets->Strings(n)].push_back(netClass->Name);
    for (int i = 0; i < rules.RuleList->Count(); ++i) {
        TPadsRule& rule = *rules.RuleList->Rule(i);
        switch (rule.Kind) {
            case cPadsRuleClearance:
                if (Options->ImportClearanceRules) {
                    TranslateClearanceRule(rule);
                    // The rule enters the index after its own translation, so it cannot be found
                    // there as its own parent. As the list is sorted by scope code, the default
                    // rule (1) and class rules (3) are entered before net rules (5).
                    IndexTranslatedRule(rule, i);
                }
                break;
            case cPadsRuleRoute:
                if (Options->ImportRoutingRules) TranslateRoutingRule(rule);
                break;
            case cPadsRuleHighSpeed:
                if (Options->ImportHighSpeedRules) TranslateHighSpeedRule(rule);
                break;
            case cPadsRuleDiffPair:
                if (Options->ImportDiffPairRules) TranslateDiffPairRule(rule);
                break;
            default: break;
        }
        // Counts rules skipped by an option or of another kind too, so progress follows the length
        // of the list.
        StepProgress(1);
    }
    // These three calls follow the loop and also run if the rule list is empty.
    CreateDefaultPlaneConnectRule();
    CreateCamSolderMaskRule();
    CreateCamPasteMaskRules();
}

// Indexes the default, net class and net scopes that have neither a layer nor a second side. If
// two rules carry the same scope name, the later one replaces the earlier.
void TPadsTranslator::IndexTranslatedRule(const TPadsRule& rule, int position) {
    switch (rule.ScopeCode) {
        case 1: ParentIndex.Default = {position, &rule}; break;
        case 3: ParentIndex.ByClass[rule.ForScope.ScopeName] = {position, &rule}; break;
        case 5: ParentIndex.ByNet[rule.ForScope.ScopeName] = {position, &rule}; break;
        default: break;
    }
}

// Ties each removal to the option that imports the replacement, so a family that is switched off
// leaves the board's rules in place.
bool TPadsTranslator::IsReplacedRuleKind(int32_t kind) const {
    switch (kind) {
        case 0: case 2: case 12: case 23: case 24: case 46: return Options->ImportClearanceRules;
        case 7: case 8: case 9: case 11: return Options->ImportRoutingRules;
        case 1: case 3: case 4: case 5: case 33: case 36: case 37: return Options->ImportHighSpeedRules;
        // Kind 6 goes whatever the options say, matching the unconditional call of
        // CreateDefaultPlaneConnectRule.
        case 6: return true;
        // Solder mask rules, and paste mask rules below, are removed only if the CAM section
        // carries an oversize value for them.
        case 13: return Structure && Structure->CamSection && Structure->CamSection->HasSolderMaskOversize();
        case 14: return Structure && Structure->CamSection && Structure->CamSection->HasPasteMaskOversize();
        default: return false;
    }
}

void TPadsTranslator::RemoveReplacedRules() {
    if (!Board) return;
    // Rules pass through two lists: found collects while iterating, removed holds what was taken
    // off the board until it is destroyed. The references keep the objects alive in between.
    std::vector<ComPtr<IPCB_Rule>> removed;
    IPCB_BoardIterator* raw = nullptr;
    if (SUCCEEDED(Board->BoardIterator_Create(raw)) && raw) {
        ComPtr<IPCB_BoardIterator> it = ComPtr<IPCB_BoardIterator>::attach(raw);
        it->AddFilter_ObjectSet(1u << eRuleObject);
        it->AddFilter_AllLayers();
        std::vector<ComPtr<IPCB_Rule>> found;
        IPCB_Primitive* object = nullptr;
        for (it->FirstPCBObject(object); object; it->NextPCBObject(object)) {
            // attach takes over the reference that the iterator returned, so it is released at the
            // end of each pass.
            ComPtr<IPCB_Primitive> held = ComPtr<IPCB_Primitive>::attach(object);
            if (ComPtr<IPCB_Rule> rule = held.as<IPCB_Rule>()) found.push_back(rule);
        }
        // The iterator is finished before the first rule is removed, so the board does not change
        // underneath it.
        Board->BoardIterator_Destroy(it.get());
        for (ComPtr<IPCB_Rule>& rule : found) {
            // If the kind cannot be read it stays -1, which IsReplacedRuleKind answers with false,
            // and the rule is kept.
            int32_t kind = -1;
            rule->GetRuleKind(kind);
            if (!IsReplacedRuleKind(kind)) continue;
            Board->RemovePCBObject(rule.get());
            removed.push_back(rule);
        }
    }
    for (ComPtr<IPCB_Rule>& rule : removed) DestroyObject(rule.get());
}

// Binary kinds relate two sets of objects. For the others ApplyRuleScope does not check the
// against scope for compatibility.
bool TPadsTranslator::IsBinaryRuleKind(int32_t kind) {
    return kind == 0 || kind == 1 || kind == 15 || kind == 24 || kind == 51;
}

// Translates PADS scope types to the bit numbers of AllowedScopes. An unlisted type becomes 0,
// which ScopeCondition writes as "All".
uint8_t TPadsTranslator::ScopeObjectKind(uint8_t scopeKind) {
    switch (scopeKind) {
        case cPadsScopeNetClass: return 7;
        case cPadsScopeNet: return 8;
        case cPadsScopeGroup: return 9;
        case cPadsScopeConnection: return 10;
        case cPadsScopeLayer: return 2;
        default: return 0;
    }
}

bool TPadsTranslator::IsScopeAllowed(int32_t ruleKind, uint8_t objectKind) {
    // The bound is tested first because shifting a 32-bit value by 32 or more is undefined.
    return objectKind <= 16 && (AllowedScopes(ruleKind) & (1u << objectKind)) != 0;
}

bool TPadsTranslator::IsSignalLayerScope(const AnsiString& layerText) const {
    // No layer text means that the rule is not tied to a layer, which is acceptable.
    if (layerText.empty()) return true;
    char* end = nullptr;
    const long number = std::strtol(layerText.c_str(), &end, 10);
    // The whole text must be a number inside the table: "3" leads to entry 3 if there is one,
    // while "3x" and "-1" are refused.
    if (!end || *end || number < 0 || static_cast<size_t>(number) >= LayerTable.size()) return false;
    const TV7_Layer host = LayerTable[static_cast<size_t>(number)];
    return IsNoLayer(host) || IsSignalLayer(host);
}

void TPadsTranslator::ClearRuleScope(IPCB_Rule& rule) {
    rule.SetScope1Expression(u"");
    rule.SetScope2Expression(u"");
}

AnsiString TPadsTranslator::RuleKindDescription(int32_t kind) {
    return kind >= 0 && kind < 59 ? AnsiString(cRuleKindDescriptions[kind]) : AnsiString();
}

AnsiString TPadsTranslator::ScopeSideWord(const AnsiString& word, const TPadsRule& padsRule, int side) {
    // Compared in upper case, so the markers below are found in any spelling of case and anywhere
    // within the scope name.
    const AnsiString text = Upper(side == 0 ? padsRule.ForScope.ScopeName : padsRule.AgainstScope.ScopeName);
    // Such a class or group is called a net or pin pairs in messages, whatever word the caller
    // passed.
    if (text.find("TOLVAR CREATED NETCLASS") != AnsiString::npos) return "Net";
    if (text.find("TOLVAR CREATED GROUP") != AnsiString::npos) return "PinPairs";
    return word;
}

// Builds text for log messages only; the conditions themselves come from ScopeCondition. Scope
// code 11 with two ordinary classes reads "'Class vs. Class' PADS rule", and an unknown code
// leaves just " PADS rule".
AnsiString TPadsTranslator::ScopeDescription(const TPadsRule& r) {
    const AnsiString c0 = ScopeSideWord("Class", r, 0), c1 = ScopeSideWord("Class", r, 1);
    const AnsiString g0 = ScopeSideWord("Group", r, 0), g1 = ScopeSideWord("Group", r, 1);
    AnsiString d;
    switch (r.ScopeCode) {
        case 1: d = "'Default'"; break;
        case 2: d = "'All on Layer'"; break;
        case 3: d = "'" + c0 + "'"; break;
        case 4: d = "'" + c0 + "on Layer'"; break;
        case 5: d = "'Net'"; break;
        case 6: d = "'Net vs. Layer'"; break;
        case 7: d = "'" + g0 + "'"; break;
        case 8: d = "'" + g0 + " on Layer'"; break;
        case 9: d = "'PinPairs '"; break;
        case 10: d = "'PinPairs vs. Layer'"; break;
        case 11: d = "'" + c0 + " vs. " + c1 + "'"; break;
        case 12: d = "'" + c0 + " vs. " + c1 + " on Layer'"; break;
        case 13: d = "'Net vs. " + c1 + "'"; break;
        case 14: d = "'Net vs. " + c1 + " on Layer'"; break;
        case 15: d = "'Net vs. Net'"; break;
        case 16: d = "'Net vs. Net on Layer'"; break;
        case 17: d = "'" + g0 + " vs. " + c1 + "'"; break;
        case 18: d = "'" + g0 + " vs. " + c1 + " on Layer'"; break;
        case 19: d = "'" + g0 + " vs. Net'"; break;
        case 20: d = "'" + g0 + " vs. Net on Layer'"; break;
        case 21: d = "'" + g0 + " vs. " + g1 + "'"; break;
        case 22: d = "'" + g0 + " vs. " + g1 + " on Layer'"; break;
        case 23: d = "'PinPairs vs. " + c1 + "'"; break;
        case 24: d = "'PinPairs vs. " + c1 + " on Layer'"; break;
        case 25: d = "'PinPairs vs. Net'"; break;
        case 26: d = "'PinPairs vs. Net on Layer'"; break;
        case 27: d = "'PinPairs vs. " + g1 + "'"; break;
        case 28: d = "'PinPairs vs. " + g1 + " on Layer'"; break;
        case 29: d = "'PinPairs vs. PinPairs'"; break;
        case 30: d = "'PinPairs vs. PinPairs on Layer'"; break;
        default: break;
    }
    return d + " PADS rule";
}

// A name already given gets "_" and the next value of the counter that all
// names of this translation share; the result is checked again, so that a
// file name that looks like a suffixed one cannot collide.
void TPadsTranslator::MakeUniqueRuleName(AnsiString& name) {
    // Names are compared in upper case, so two that differ only in case count as the same. If
    // "Clearance" is taken and the counter stands at 4, "clearance" becomes "clearance_5", and the
    // next clash of any name tries suffix 6.
    if (UsedRuleNames.count(Upper(name))) {
        AnsiString candidate;
        do {
            ++RuleNameCounter;
            candidate = name + "_" + std::to_string(RuleNameCounter);
        } while (UsedRuleNames.count(Upper(candidate)));
        name = candidate;
    }
    UsedRuleNames.insert(Upper(name));
}

AnsiString TPadsTranslator::HostLayerName(TV7_Layer layer) const {
    WideString name;
    if (Board) Board->GetLayerName(layer, name);
    // Without a board, or if the board gives no name, the layer's own text form is used.
    return name.empty() ? LayerToString(layer) : WideToAnsiString(name);
}

AnsiString TPadsTranslator::ScopeCondition(int side, const TPadsRule& r) {
    const TPadsRuleScope& scope = side == 0 ? r.ForScope : side == 1 ? r.AgainstScope : r.LayerScope;
    // Side 2 is a layer condition by definition, so the type stored in that scope is not
    // consulted.
    const uint8_t kind = side == 2 ? 2 : ScopeObjectKind(scope.ScopeType);
    switch (kind) {
        case 2: {
            char* end = nullptr;
            const long number = std::strtol(scope.ScopeName.c_str(), &end, 10);
            TV7_Layer layer = NoLayer;
            // Text that is no valid table index leaves NoLayer in place, and the condition is then
            // written with that layer's name.
            if (end && !*end && number >= 0 && static_cast<size_t>(number) < LayerTable.size())
                layer = LayerTable[static_cast<size_t>(number)];
            return ScopeFunction("OnLayer", HostLayerName(layer));
        }
        case 7: return ScopeFunction("InNetClass", scope.ScopeName);
        case 8: return ScopeFunction("InNet", scope.ScopeName);
        case 9: return ScopeFunction("InFromToClass", scope.ScopeName);
        // PADS names a connection by its two pins. The condition needs the from-to's name, which
        // comes from the same FromToNames that CreateFromTo uses, so the two match.
        case 10: return ScopeFunction("InFromTo", ConnectionScopeName(scope.ScopeName));
        default: return "All";
    }
}

void TPadsTranslator::RemoveAllKeyword(AnsiString& e) {
    AnsiString out;
    bool quoted = false;
    for (size_t i = 0; i < e.size(); ++i) {
        if (e[i] == '\'') quoted = !quoted;
        if (!quoted && e[i] != '\'' && IsAllWordAt(e, i)) {
            // Together with the loop's own increment this passes the three letters of the word.
            i += 2;
            continue;
        }
        out += e[i];
    }
    e = Trimmed(out);
    // A joining word left at either end by the removal goes with it.
    for (const char* join : {"And ", "Or "}) {
        // The word is tested with its blank, so a name that merely starts with the same letters
        // stays. "All And X" becomes "And X" after the removal and "X" here.
        const AnsiString j = join;
        if (e.compare(0, j.size(), j) == 0) e = Trimmed(e.substr(j.size()));
        const AnsiString tail = " " + Trimmed(j);
        if (e.size() >= tail.size() && e.compare(e.size() - tail.size(), tail.size(), tail) == 0)
            e = Trimmed(e.substr(0, e.size() - tail.size()));
    }
}

// Adds one condition to one of the two expressions and keeps what earlier calls wrote. Conditions
// are joined with And, so each call narrows the scope further.
void TPadsTranslator::AddScopeCondition(int expression, int side, const TPadsRule& padsRule, IPCB_Rule& rule) {
    const AnsiString c = ScopeCondition(side, padsRule);
    WideString w1, w2;
    rule.GetScope1Expression(w1);
    rule.GetScope2Expression(w2);
    AnsiString e1 = WideToAnsiString(w1), e2 = WideToAnsiString(w2);
    AnsiString& e = expression == 0 ? e1 : e2;
    // A lone "All" restricts nothing, so the new condition replaces it. This happens when a layer
    // condition follows an unrestricted for scope.
    if (!e.empty() && Trimmed(e) == "All") {
        e = c;
    } else if (!e.empty() && HasAllKeyword(e)) {
        // The keyword is taken out before joining, and the condition stands alone if nothing else
        // is left.
        RemoveAllKeyword(e);
        e = e.empty() ? c : e + " And " + c;
    } else if (!e.empty()) {
        e += " And " + c;
    } else {
        e = c;
    }
    // Both texts are written back, though only the chosen one has changed.
    rule.SetScope1Expression(AnsiToWide(e1));
    rule.SetScope2Expression(AnsiToWide(e2));
}

// Checks the PADS scopes against the host rule kind, then writes the conditions. A false return
// leaves the rule without conditions and in the caller's hands, as nothing is written before the
// last check has passed.
bool TPadsTranslator::ApplyRuleScope(IPCB_Rule& rule, TPadsRule& r) {
    int32_t kind = -1;
    if (FAILED(rule.GetRuleKind(kind))) return false;
    // This and the following checks do not return at once, so the log names each mismatch of the
    // rule before it is refused.
    const bool layerOk = IsSignalLayerScope(r.LayerScope.ScopeName);
    if (!layerOk)
        LogMessage("PADS 'Layer scope' for " + ScopeDescription(r) + " is not mapped to signal layer.", cPadsWarning);
    bool scopeOk = true;
    const AnsiString what = " is not compatible with " + RuleKindDescription(kind);
    if (!IsScopeAllowed(kind, ScopeObjectKind(r.ForScope.ScopeType))) {
        LogMessage("PADS 'For Scope' for " + ScopeDescription(r) + what, cPadsWarning);
        scopeOk = false;
    }
    if (IsBinaryRuleKind(kind) && !IsScopeAllowed(kind, ScopeObjectKind(r.AgainstScope.ScopeType))) {
        LogMessage("PADS 'Against Scope' for " + ScopeDescription(r) + what, cPadsWarning);
        scopeOk = false;
    }
    // Object kind 2 is the layer scope. A rule without a layer name skips the test, so kinds that
    // cannot be limited to a layer still take unlayered rules.
    if (!r.LayerScope.ScopeName.empty() && !IsScopeAllowed(kind, 2)) {
        LogMessage("PADS 'Layer Scope' for " + ScopeDescription(r) + what, cPadsWarning);
        scopeOk = false;
    }
    if (!layerOk || !scopeOk) {
        LogMessage(RuleKindDescription(kind) + " can't be created from " + ScopeDescription(r), cPadsWarning);
        return false;
    }
    // A scope naming what the design does not hold would cover nothing (or
    // something else of that name): the rule is not made.
    for (const TPadsRuleScope* scope : {&r.ForScope, &r.AgainstScope}) {
        const AnsiString& n = scope->ScopeName;
        const char* what = nullptr;
        switch (scope->ScopeType) {
            case cPadsScopeNet:
                if (!Structure->Board->FindSignal(n)) what = "net";
                break;
            case cPadsScopeNetClass:
                // "All Nets" is accepted without a matching class in the design.
                if (n != "All Nets" && !Structure->FindNetClass(n)) what = "net class";
                break;
            case cPadsScopeGroup:
                if (!Structure->FindPinPairGroup(n)) what = "group";
                break;
            default: break;
        }
        if (what) {
            LogMessage("PADS rule " + r.RuleName + " names the " + what + " '" + n + "', which is not in the design: " +
                           RuleKindDescription(kind) + " was not created.",
                       cPadsWarning);
            return false;
        }
    }
    const uint8_t code = r.ScopeCode;
    if (r.ForScope.ScopeType == cPadsScopeConnection || r.AgainstScope.ScopeType == cPadsScopeConnection) {
        // Has to come before the conditions are written, since they will name the from-tos made
        // here.
        if (!EnsureFromToForScope(r)) return false;
    }
    // Code 2 covers one layer as a whole, so both expressions hold just the layer condition.
    if (code == 2) {
        AddScopeCondition(0, 2, r, rule);
        AddScopeCondition(1, 2, r, rule);
    } else if (code % 2 == 1) {
        // Odd codes have no layer: the for scope goes into the first expression and the against
        // scope into the second. For code 1 both normally read "All".
        AddScopeCondition(0, 0, r, rule);
        AddScopeCondition(1, 1, r, rule);
    } else if (code >= 4 && code <= 10) {
        // Of codes 4 to 10 only the even ones get here. The layer narrows the first expression
        // alone; for a net on a layer it becomes the net condition, And, the layer condition.
        AddScopeCondition(0, 0, r, rule);
        AddScopeCondition(1, 1, r, rule);
        AddScopeCondition(0, 2, r, rule);
    } else if (code >= 12 && code <= 30) {
        // Code 26 (a net against a connection on one layer) is written like
        // the other layered codes: for, against and layer conditions.
        AddScopeCondition(0, 0, r, rule);
        AddScopeCondition(1, 1, r, rule);
        AddScopeCondition(0, 2, r, rule);
        // With two named sides the layer limits both, so each expression ends with the same layer
        // condition.
        AddScopeCondition(1, 2, r, rule);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Making host rules

ComPtr<IPCB_Rule> TPadsTranslator::NewRule(int32_t kind) {
    if (!server_) return nullptr;
    IPCB_Rule* raw = nullptr;
    if (FAILED(server_->PCBRuleFactory(kind, raw)) || !raw) return nullptr;
    ComPtr<IPCB_Rule> rule = ComPtr<IPCB_Rule>::attach(raw);
    // AddScopeCondition joins to whatever text it finds, so a new rule must start with empty
    // expressions rather than any the factory may have set.
    ClearRuleScope(*rule);
    return rule;
}

// Returns a rule with its scope written but not yet on the board, or null if it could not be made
// or scoped. The caller still has to set its values and pass it to AddRuleToBoard.
ComPtr<IPCB_Rule> TPadsTranslator::NewScopedRule(int32_t kind, TPadsRule& padsRule) {
    ComPtr<IPCB_Rule> rule = NewRule(kind);
    if (!rule) return nullptr;
    if (!ApplyRuleScope(*rule, padsRule)) {
        DestroyRule(*rule);
        return nullptr;
    }
    return rule;
}

void TPadsTranslator::DestroyRule(IPCB_Rule& rule) { DestroyObject(&rule); }

// On false the rule is not on the board, and this method does not destroy it.
bool TPadsTranslator::AddRuleToBoard(IPCB_Rule& rule) {
    if (!IsBoardValid()) return false;
    return SUCCEEDED(Board->AddPCBObject(&rule));
}

void TPadsTranslator::LogCreated(int32_t kind, const char* family, const TPadsRule& padsRule) {
    // Leaves before the message is put together if events are not logged.
    if (!LogsEvents()) return;
    LogMessage("Created " + RuleKindDescription(kind) + " from PADS " + family + " rule: " + padsRule.RuleName + ".",
               cPadsEvent);
}


// ---------------------------------------------------------------------------
// Net classes, from-to classes and from-tos

void TPadsTranslator::CreateNetClasses() {
    if (!server_) return;
    const TPadsRulesCollection& rules = *Structure->Rules;
    // The section flag spares the character check on each name if the section holds no such
    // characters.
    const bool nonAscii = Structure->NonAsciiInSection[scMisc - 1];
    for (int i = 0; i < rules.NetClasses->Count(); ++i) {
        const auto* netClass = rules.NetClasses->ItemAs<TPadsNetClass>(i);
        if (!netClass) continue;
        IPCB_ObjectClass* raw = nullptr;
        // Member kind 0 makes a class of nets; CreateFromToClasses passes 2 for a class of
        // from-tos. A failed factory call skips this class and goes on with the next.
        if (FAILED(server_->PCBClassFactoryByClassMember(0, raw)) || !raw) continue;
        ComPtr<IPCB_ObjectClass> hostClass = ComPtr<IPCB_ObjectClass>::attach(raw);
        hostClass->SetName(AnsiToWide(netClass->Name));
        if (nonAscii && HasUnsupportedCharacters(netClass->Name))
            LogMessage("Unsupported characters found in net class name:" + netClass->Name, cPadsError);
        for (int n = 0; n < netClass->Nets->Count(); ++n) hostClass->AddMemberByName(AnsiToWide(netClass->Nets->Strings(n)));
        // A class that did not reach the board is destroyed here, as nothing else would use it.
        if (!IsBoardValid() || FAILED(Board->AddPCBObject(hostClass.get()))) DestroyObject(hostClass.get());
    }
}

void TPadsTranslator::CreateFromToClasses() {
    if (!server_) return;
    const TPadsRulesCollection& rules = *Structure->Rules;
    const bool nonAscii = Structure->NonAsciiInSection[scMisc - 1];
    for (int i = 0; i < rules.PinPairGroups->Count(); ++i) {
        const auto* group = rules.PinPairGroups->ItemAs<TPadsPinPairGroup>(i);
        if (!group) continue;
        IPCB_ObjectClass* raw = nullptr;
        if (FAILED(server_->PCBClassFactoryByClassMember(2, raw)) || !raw) continue;
        ComPtr<IPCB_ObjectClass> hostClass = ComPtr<IPCB_ObjectClass>::attach(raw);
        hostClass->SetName(AnsiToWide(group->Name));
        if (nonAscii && HasUnsupportedCharacters(group->Name))
            LogMessage("Unsupported characters found in from-to class name:" + group->Name, cPadsError);
        for (int n = 0; n < group->PinPairs->Count(); ++n) {
            const TPadsPinPairConnection* connection =
                ConnectionOfPair(group->PinPairs->Strings(n));
            // A pair without a connection in the design is left out, and the class is still made
            // from the remaining pairs.
            if (!connection) continue;
            // The from-to is created before its name is added, and the returned name is the one
            // the class uses for its member.
            const AnsiString name = CreateFromTo(*connection);
            if (!name.empty()) hostClass->AddMemberByName(AnsiToWide(name));
        }
        if (!IsBoardValid() || FAILED(Board->AddPCBObject(hostClass.get()))) DestroyObject(hostClass.get());
    }
}

// The connection of "PinA,PinB" in either order, as the model finds it (the
// first of the board's signals in order), from an index built once.
const TPadsPinPairConnection* TPadsTranslator::ConnectionOfPair(const AnsiString& text) {
    if (!Structure) return nullptr;
    // Built on the first call and then reused. The entries are plain pointers to connections owned
    // by the signals, so the index must be cleared once those are released.
    if (!connectionIndexBuilt_) {
        connectionIndexBuilt_ = true;
        const TPADSPCBBoard& board = *Structure->Board;
        for (int s = 0; s < board.Signals->Count(); ++s) {
            const TPadsSignal* signal = board.GetSignal(s);
            for (int c = 0; c < signal->ConnectionCount(); ++c) {
                TPadsPinPairConnection* connection = signal->GetConnection(c);
                // The line break keeps different pairs apart: "U1.1" with "2" and "U1." with "12"
                // would otherwise give the same key. emplace leaves an existing entry alone, so
                // the first signal's connection wins.
                connectionIndex_.emplace(connection->PinA + '\n' + connection->PinB, connection);
                connectionIndex_.emplace(connection->PinB + '\n' + connection->PinA, connection);
            }
        }
    }
    AnsiString pinA, pinB;
    SplitPinPair(text, pinA, pinB);
    auto it = connectionIndex_.find(pinA + '\n' + pinB);
    return it == connectionIndex_.end() ? nullptr : it->second;
}

void TPadsTranslator::FromToNames(const TPadsPinPairConnection& connection, AnsiString& fromPad, AnsiString& name,
                                  AnsiString& netName, AnsiString& toPad) {
    auto padName = [](const AnsiString& pin) {
        // Only the first dot separates part and pin: "U1.5" becomes "U1-5" and "U1.A.2" becomes
        // "U1-A.2". Text without a dot gets a leading dash.
        const size_t dot = pin.find('.');
        if (dot == AnsiString::npos) return "-" + pin;
        return pin.substr(0, dot) + "-" + pin.substr(dot + 1);
    };
    fromPad = padName(connection.PinA);
    toPad = padName(connection.PinB);
    connection.GetNetName(netName);
    // For net GND with pins U1.5 and R2.1 the name is "GND (U1-5 : R2-1)". Conditions, class
    // members and the register rely on this exact form.
    name = netName + " (" + fromPad + " : " + toPad + ")";
}

AnsiString TPadsTranslator::CreateFromTo(const TPadsPinPairConnection& connection) {
    TPCBHandle handle = nullptr;
    ComPtr<IPCB_FromTo> fromTo = NewObject<IPCB_FromTo>(eManualFromToObject, handle);
    // The empty name tells CreateFromToClasses to add no member for this pair.
    if (!fromTo) return AnsiString();
    AnsiString fromPad, name, netName, toPad;
    FromToNames(connection, fromPad, name, netName, toPad);
    fromTo->SetFromPad(AnsiToWide(fromPad));
    fromTo->SetToPad(AnsiToWide(toPad));
    fromTo->SetNetName(AnsiToWide(netName));
    if (IsBoardValid()) Board->AddPCBObject(fromTo.get());
    // The upper-case name is the key that EnsureFromToForScope looks up. An entry already present
    // keeps its first handle.
    RegisteredFromTos.emplace(Upper(name), handle);
    return name;
}

AnsiString TPadsTranslator::ConnectionScopeName(const AnsiString& text) {
    const TPadsPinPairConnection* connection = ConnectionOfPair(text);
    // An unknown pair is returned as it stands. For rules this does not arise, because
    // EnsureFromToForScope has already refused them.
    if (!connection) return text;
    AnsiString fromPad, name, netName, toPad;
    FromToNames(*connection, fromPad, name, netName, toPad);
    return name;
}

bool TPadsTranslator::EnsureFromToForScope(const TPadsRule& rule) {
    // Both connection sides get their from-to, so that no condition names a
    // from-to that was never made.
    for (const TPadsRuleScope* scope : {&rule.ForScope, &rule.AgainstScope}) {
        if (scope->ScopeType != cPadsScopeConnection) continue;
        const AnsiString& text = scope->ScopeName;
        const TPadsPinPairConnection* connection = ConnectionOfPair(text);
        if (!connection) {
            LogMessage("WARNING: Connection not found:" + text + " can't create the manual from-To.", cPadsWarning);
            // ApplyRuleScope passes this on as its own failure, so the host rule is not created.
            return false;
        }
        AnsiString fromPad, name, netName, toPad;
        FromToNames(*connection, fromPad, name, netName, toPad);
        // A from-to made earlier for a class or another rule is used again instead of being
        // created twice.
        if (!RegisteredFromTos.count(Upper(name))) CreateFromTo(*connection);
    }
    return true;
}
