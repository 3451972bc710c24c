// PADS clearance rules: one rule of 39 distances becomes a main Clearance
// Constraint, Clearance Constraints for the object pairs whose value differs,
// and Width, Power Plane Clearance, SMD To Corner, SMD To Plane, same-net via
// and Component Clearance rules. Narrower scopes only write what differs
// from the rule already translated for the item they name.
#include <algorithm>
#include <cctype>

#include "PadsRules.h"
#include "PadsTranslator.h"

namespace {

// Value indices.
enum : int {
    iCopperToVia = 11, iCopperToPad = 12, iSameNetSmdToVia = 28, iSameNetSmdToCorner = 29, iSameNetViaToVia = 30,
    iMinTrackWidth = 33, iRecTrackWidth = 34, iMaxTrackWidth = 35, iBodyToBody = 37
};

// Object kinds of the pairs.
enum : int { oTrack = 0, oThruPin = 1, oSmdPin = 2, oVia = 3, oFill = 4, oPolygon = 5 };

// Indexed by the object kinds above, so both lists must keep the same order. The track entry has
// its own brackets because AddObjectCondition joins it with And, which would otherwise bind to
// IsArc or IsTrack alone.
const char* const cObjectConditions[6] = {"(IsTrack Or IsArc)", "IsThruPin", "IsSMTPin", "IsVia", "IsFill",
                                          "InPolygon"};

struct TPair {
    int First, Second;
};
// The row number is the pair number passed to GetClearance, so rows must not be reordered on their
// own. Row 4, for example, is through pin to via. Fills appear in no row; they are named only in
// the main rule's scope.
const TPair cPairs[11] = {{oTrack, oTrack},     {oVia, oTrack},      {oVia, oVia},        {oThruPin, oTrack},
                          {oThruPin, oVia},     {oThruPin, oThruPin}, {oSmdPin, oTrack},  {oSmdPin, oVia},
                          {oSmdPin, oThruPin},  {oSmdPin, oSmdPin},  {oPolygon, oPolygon}};

// Rows 0, 2, 5, 9 and 10 pair a kind with itself and need one rule; the other six need one for
// each direction.
bool Symmetric(int pair) { return cPairs[pair].First == cPairs[pair].Second; }

AnsiString Upper(const AnsiString& s) {
    AnsiString u = s;
    // The cast to unsigned char matters: toupper is undefined for negative values, which a plain
    // char above 127 can be.
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}
bool ContainsNoCase(const AnsiString& text, const char* part) { return Upper(text).find(Upper(part)) != AnsiString::npos; }

AnsiString Trimmed(const AnsiString& s) {
    const size_t a = s.find_first_not_of(" \t");
    if (a == AnsiString::npos) return AnsiString();
    const size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

double V(const TPadsRule& r, int index) { return r.Clearance.Values[static_cast<size_t>(index)]; }

}  // namespace

void TPadsTranslator::AddObjectCondition(int objectKind, AnsiString& e) {
    // The All keyword goes first, so that a scope without other conditions becomes just the object
    // condition instead of All And IsVia. A scope such as InNet('A') becomes InNet('A') And IsVia.
    RemoveAllKeyword(e);
    const char* c = cObjectConditions[objectKind];
    if (ContainsNoCase(e, c)) return;
    if (!Trimmed(e).empty()) e += " And ";
    e += c;
}

// Each step decides on its own whether its rule is needed, so one that creates nothing does not
// hold up the others. Translated is set after them even when no board rule came out.
void TPadsTranslator::TranslateClearanceRule(TPadsRule& rule) {
    if (rule.ScopeCode == 1) CreateComponentClearanceRule(rule);
    CreateWidthRule(rule);
    CreatePlaneClearanceRule(rule);
    CreateSameNetViaRule(rule);
    CreateSmdToCornerRule(rule);
    CreateSmdToPlaneRule(rule);
    CreateClearanceRules(rule);
    rule.Translated = true;
}

// The last translated clearance rule of a wider scope that covers the item
// the rule's for scope names. Class and net items are answered from the
// index of translated rules (the list is sorted by scope code, so the last
// match is the one of the highest code); groups and connections ask the
// model.
const TPadsRule* TPadsTranslator::ParentRule(const TPadsRule& rule) const {
    const TPADSItem* item = rule.GetScopeObject(0);
    // Without a scope object there is no parent. The Needs checks take a null parent as a reason
    // to write the rule, whereas CreateInheritedClearanceRules then writes nothing.
    if (!item) return nullptr;
    const TParentIndex& index = ParentIndex;
    if (rule.ForScope.ScopeType == cPadsScopeNetClass) {
        auto it = index.ByClass.find(rule.ForScope.ScopeName);
        return it != index.ByClass.end() ? it->second.second : index.Default.second;
    }
    if (rule.ForScope.ScopeType == cPadsScopeNet) {
        auto net = index.ByNet.find(rule.ForScope.ScopeName);
        if (net != index.ByNet.end()) return net->second.second;
        // With no rule for the net itself, the classes it belongs to compete and the highest scope
        // code wins: codes 3 and 5 give the rule with 5. The start value -1 lets any code from 0
        // up win, and on a tie the class listed first stays. The default rule is the last resort.
        std::pair<int, const TPadsRule*> best{-1, nullptr};
        auto classes = index.ClassesOfNet.find(rule.ForScope.ScopeName);
        if (classes != index.ClassesOfNet.end())
            for (const AnsiString& name : classes->second) {
                auto it = index.ByClass.find(name);
                if (it != index.ByClass.end() && it->second.first > best.first) best = it->second;
            }
        return best.second ? best.second : index.Default.second;
    }
    return item->FindRule(cPadsRuleClearance);
}

bool TPadsTranslator::NeedsWidthRule(const TPadsRule& rule) const {
    const TPadsRule* parent = ParentRule(rule);
    if (!parent) return true;
    return !(V(rule, iMinTrackWidth) == V(*parent, iMinTrackWidth) &&
             V(rule, iRecTrackWidth) == V(*parent, iRecTrackWidth) &&
             V(rule, iMaxTrackWidth) == V(*parent, iMaxTrackWidth));
}

bool TPadsTranslator::NeedsPlaneClearanceRule(const TPadsRule& rule) const {
    const TPadsRule* parent = ParentRule(rule);
    if (!parent) return true;
    return !(V(rule, iCopperToVia) == V(*parent, iCopperToVia) && V(rule, iCopperToPad) == V(*parent, iCopperToPad));
}

bool TPadsTranslator::NeedsValueRule(const TPadsRule& rule, int index) const {
    const TPadsRule* parent = ParentRule(rule);
    return !parent || V(rule, index) != V(*parent, index);
}

// Called for scope code 1 only, and without a parent check. A gap of zero is written as well,
// unlike in the steps that ask for a positive value first.
void TPadsTranslator::CreateComponentClearanceRule(TPadsRule& rule) {
    ComPtr<IPCB_Rule> host = NewScopedRule(24, rule);
    if (!host) return;
    ComPtr<IPCB_ComponentClearanceConstraint> c = RuleAs<IPCB_ComponentClearanceConstraint>(*host);
    if (!c) return DestroyRule(*host);
    AnsiString name = RuleName(rule);
    MakeUniqueRuleName(name);
    host->SetName(AnsiToWide(name));
    c->SetGap(ToBoardLength(V(rule, iBodyToBody)));
    if (AddRuleToBoard(*host)) LogCreated(24, "routing", rule);
}

void TPadsTranslator::CreateWidthRule(TPadsRule& rule) {
    if (!(V(rule, iMaxTrackWidth) > 0 || V(rule, iMinTrackWidth) > 0 || V(rule, iRecTrackWidth) > 0)) return;
    if (!NeedsWidthRule(rule)) return;
    ComPtr<IPCB_Rule> host = NewScopedRule(2, rule);
    if (!host) return;
    ComPtr<IPCB_MaxMinWidthConstraint> w = RuleAs<IPCB_MaxMinWidthConstraint>(*host);
    if (!w) return DestroyRule(*host);
    AnsiString name = RuleName(rule);
    MakeUniqueRuleName(name);
    host->SetName(AnsiToWide(name));
    w->SetMaxWidth(SignalLayersGroup, ToBoardLength(V(rule, iMaxTrackWidth)));
    w->SetMinWidth(SignalLayersGroup, ToBoardLength(V(rule, iMinTrackWidth)));
    w->SetFavoredWidth(SignalLayersGroup, ToBoardLength(V(rule, iRecTrackWidth)));
    if (AddRuleToBoard(*host)) LogCreated(2, "routing", rule);
}

void TPadsTranslator::CreatePlaneClearanceRule(TPadsRule& rule) {
    const double toVia = V(rule, iCopperToVia), toPad = V(rule, iCopperToPad);
    // The comparison with the parent uses both values, though only the larger is written. A rule
    // with 8 and 12 under a parent with 10 and 12 therefore still gets its own board rule, again
    // of 12.
    if (!(toVia > 0 || toPad > 0) || !NeedsPlaneClearanceRule(rule)) return;
    ComPtr<IPCB_Rule> host = NewScopedRule(12, rule);
    if (!host) return;
    ComPtr<IPCB_PowerPlaneClearanceRule> p = RuleAs<IPCB_PowerPlaneClearanceRule>(*host);
    if (!p) return DestroyRule(*host);
    AnsiString name = RuleName(rule);
    MakeUniqueRuleName(name);
    host->SetName(AnsiToWide(name));
    if (toVia != toPad)
        LogMessage("Values for copper-to-via and copper-to-pad clearance are different. Bigger value used!",
                   cPadsWarning);
    p->SetClearance(ToBoardLength(std::max(toVia, toPad)));
    if (AddRuleToBoard(*host)) LogCreated(12, "routing", rule);
}

void TPadsTranslator::CreateSameNetViaRule(TPadsRule& rule) {
    if (!(V(rule, iSameNetViaToVia) > 0) || !NeedsValueRule(rule, iSameNetViaToVia)) return;
    ComPtr<IPCB_Rule> host = NewScopedRule(0, rule);
    if (!host) return;
    ComPtr<IPCB_ClearanceConstraint> c = RuleAs<IPCB_ClearanceConstraint>(*host);
    if (!c) return DestroyRule(*host);
    WideString w1, w2;
    host->GetScope1Expression(w1);
    host->GetScope2Expression(w2);
    AnsiString e1 = WideToAnsiString(w1), e2 = WideToAnsiString(w2);
    // Both sides are narrowed to vias on top of the scopes that NewScopedRule gave, so the gap
    // applies from via to via only. Net scope 1 is set here, while the other clearance rules set
    // 0.
    AddObjectCondition(oVia, e1);
    AddObjectCondition(oVia, e2);
    AnsiString name = RuleName(rule);
    MakeUniqueRuleName(name);
    host->SetName(AnsiToWide(name));
    c->SetGap(ToBoardLength(V(rule, iSameNetViaToVia)));
    host->SetNetScope(1);
    host->SetScope1Expression(AnsiToWide(e1));
    host->SetScope2Expression(AnsiToWide(e2));
    if (AddRuleToBoard(*host)) LogCreated(0, "routing", rule);
}

void TPadsTranslator::CreateSmdToCornerRule(TPadsRule& rule) {
    if (!(V(rule, iSameNetSmdToCorner) > 0) || !NeedsValueRule(rule, iSameNetSmdToCorner)) return;
    ComPtr<IPCB_Rule> host = NewScopedRule(23, rule);
    if (!host) return;
    ComPtr<IPCB_SMDDistanceConstraint> d = RuleAs<IPCB_SMDDistanceConstraint>(*host);
    if (!d) return DestroyRule(*host);
    AnsiString name = RuleName(rule);
    MakeUniqueRuleName(name);
    host->SetName(AnsiToWide(name));
    d->SetSmdDistance(ToBoardLength(V(rule, iSameNetSmdToCorner)));
    if (AddRuleToBoard(*host)) LogCreated(23, "routing", rule);
}

// The board's SMD To Plane distance is taken from the PADS SMD-to-via value. Interface and setter
// are the same as for SMD To Corner, so only the kind number 46 and the value index keep the two
// apart.
void TPadsTranslator::CreateSmdToPlaneRule(TPadsRule& rule) {
    if (!(V(rule, iSameNetSmdToVia) > 0) || !NeedsValueRule(rule, iSameNetSmdToVia)) return;
    ComPtr<IPCB_Rule> host = NewScopedRule(46, rule);
    if (!host) return;
    ComPtr<IPCB_SMDDistanceConstraint> d = RuleAs<IPCB_SMDDistanceConstraint>(*host);
    if (!d) return DestroyRule(*host);
    AnsiString name = RuleName(rule);
    MakeUniqueRuleName(name);
    host->SetName(AnsiToWide(name));
    d->SetSmdDistance(ToBoardLength(V(rule, iSameNetSmdToVia)));
    if (AddRuleToBoard(*host)) LogCreated(46, "routing", rule);
}

void TPadsTranslator::CreateClearanceRules(TPadsRule& rule) {
    const uint8_t code = rule.ScopeCode;
    if (code == 1) {
        CreateMainClearanceRule(rule);
        CreateDeviatingClearanceRules(rule);
    } else if (code == 3 || code == 5 || code == 7 || code == 9) {
        CreateInheritedClearanceRules(rule);
    } else {
        CreateMainClearanceRule(rule);
        if (!rule.AllClearancesEqual()) CreateDeviatingClearanceRules(rule);
    }
}

void TPadsTranslator::CreateInheritedClearanceRules(TPadsRule& rule) {
    const TPadsRule* parent = ParentRule(rule);
    if (!parent) return;
    // Mixed values on either side call for a comparison pair by pair. When both rules are uniform,
    // pair 0 stands for all eleven: 8 against 8 writes nothing, 10 against 8 writes one main rule.
    if (!rule.AllClearancesEqual() || !parent->AllClearancesEqual()) {
        if (rule.MainClearance != parent->MainClearance) CreateMainClearanceRule(rule);
        CreateDifferingClearanceRules(rule, *parent);
    } else if (rule.GetClearance(0) != parent->GetClearance(0)) {
        CreateMainClearanceRule(rule);
    }
}

void TPadsTranslator::CreateMainClearanceRule(TPadsRule& rule) {
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // values.
    if (!(rule.MainClearance > 0)) return;
    ComPtr<IPCB_Rule> host = NewScopedRule(0, rule);
    if (!host) return;
    ComPtr<IPCB_ClearanceConstraint> c = RuleAs<IPCB_ClearanceConstraint>(*host);
    if (!c) return DestroyRule(*host);
    if (rule.ScopeCode != 1) {
        // The second side covers copper objects only.
        WideString w;
        host->GetScope2Expression(w);
        AnsiString e = WideToAnsiString(w);
        RemoveAllKeyword(e);
        AnsiString missing;
        bool all = true;
        for (int k : {oTrack, oThruPin, oSmdPin, oVia, oFill, oPolygon}) {
            if (ContainsNoCase(e, cObjectConditions[k])) continue;
            all = false;
            if (!missing.empty()) missing += " Or ";
            missing += k == oTrack ? "IsTrack Or IsArc" : cObjectConditions[k];
        }
        if (!all) {
            // The brackets keep the Or list one operand of And. A blank scope becomes (IsTrack Or
            // IsArc Or IsThruPin Or ...), and InNet('A') becomes InNet('A') And (IsTrack Or IsArc
            // Or ...); without them the net would limit the first condition only.
            e += Trimmed(e).empty() ? "(" : " And (";
            e += missing + ")";
        }
        host->SetScope2Expression(AnsiToWide(e));
    }
    AnsiString name = RuleName(rule);
    MakeUniqueRuleName(name);
    host->SetName(AnsiToWide(name));
    c->SetGap(ToBoardLength(rule.MainClearance));
    host->SetNetScope(0);
    if (AddRuleToBoard(*host)) LogCreated(0, "clearance", rule);
}

void TPadsTranslator::CreateDeviatingClearanceRules(TPadsRule& rule) {
    for (int p = 0; p <= 10; ++p) {
        const double v = rule.GetClearance(p);
        // With a main clearance of 8, a via-to-via value of 10 gives one rule and a via-to-track
        // value of 10 gives two. Values of zero or less are skipped, not written as a zero gap.
        if (v == rule.MainClearance || !(v > 0)) continue;
        CreateObjectPairClearanceRule(rule, p, 1);
        if (!Symmetric(p)) CreateObjectPairClearanceRule(rule, p, 2);
    }
}

void TPadsTranslator::CreateDifferingClearanceRules(TPadsRule& rule, const TPadsRule& parent) {
    const bool mainDiffers = parent.MainClearance != rule.MainClearance;
    for (int p = 0; p <= 10; ++p) {
        const double v = rule.GetClearance(p);
        if (!(v > 0)) continue;
        // If the main values differ, CreateInheritedClearanceRules has asked for a new main rule
        // first, and pairs equal to it need nothing. If they are the same, no main rule was
        // written and the parent's pairs count: with main 8 in both and a parent pair at 12, a
        // value of 8 must be written, or the parent's 12 would stay in force.
        if (mainDiffers ? v == rule.MainClearance : v == parent.GetClearance(p)) continue;
        CreateObjectPairClearanceRule(rule, p, 1);
        if (!Symmetric(p)) CreateObjectPairClearanceRule(rule, p, 2);
    }
}

void TPadsTranslator::CreateObjectPairClearanceRule(TPadsRule& rule, int pair, int direction) {
    ComPtr<IPCB_Rule> host = NewScopedRule(0, rule);
    if (!host) return;
    ComPtr<IPCB_ClearanceConstraint> c = RuleAs<IPCB_ClearanceConstraint>(*host);
    if (!c) return DestroyRule(*host);
    WideString w1, w2;
    host->GetScope1Expression(w1);
    host->GetScope2Expression(w2);
    AnsiString e1 = WideToAnsiString(w1), e2 = WideToAnsiString(w2);
    const int x = cPairs[pair].First, y = cPairs[pair].Second;
    // Direction 2 swaps the object conditions while the scopes of the item stay in place. For via
    // to track, direction 1 puts IsVia on the first side and the track condition on the second,
    // direction 2 the reverse, so both a via and a track of the item are covered when only one
    // side names it.
    if (direction == 2 && x != y) {
        AddObjectCondition(x, e2);
        AddObjectCondition(y, e1);
    } else {
        AddObjectCondition(x, e1);
        AddObjectCondition(y, e2);
    }
    host->SetScope1Expression(AnsiToWide(e1));
    host->SetScope2Expression(AnsiToWide(e2));
    AnsiString name = RuleName(rule);
    MakeUniqueRuleName(name);
    host->SetName(AnsiToWide(name));
    c->SetGap(ToBoardLength(rule.GetClearance(pair)));
    host->SetNetScope(0);
    if (AddRuleToBoard(*host)) LogCreated(0, "clearance", rule);
}
