// PADS routing, high-speed and differential-pair rules: topology, priority,
// routing layers, via styles and via counts; lengths, stubs, parallel
// segments, impedance, flight times and matched lengths; and differential
// pairs with their routing rule and the length and width rules of their nets.
#include <cmath>

#include "PadsPadStacks.h"
#include "PadsRules.h"
#include "PadsTranslator.h"
#include "RT_PcbRules.h"

namespace {

// These values are positions in HighSpeed.Values, counted from 0 for hMinLength to 14 for
// hMatchTolerance, so the array needs at least 15 entries. The order here must match the order in
// which the array was filled: inserting or moving a name shifts every later one, and a length
// would then be read as a gap or a delay without any error.
enum : int {
    hMinLength = 0, hMaxLength, hStubLength, hParallelLength, hParallelGap, hTandemLength, hTandemGap, hMinDelay,
    hMaxDelay, hMinCapacitance, hMaxCapacitance, hMinImpedance, hMaxImpedance, hShieldGap, hMatchTolerance
};

// Does no range check of its own, so pass only the enumerators above. The values come back in PADS
// units, and callers convert lengths and gaps with ToBoardLength.
double H(const TPadsRule& r, int index) { return r.HighSpeed.Values[static_cast<size_t>(index)]; }

// Maps the PADS length minimization code to the value that SetTopology takes. Codes 1, 4 and 5 all
// give 0, so the mapping cannot be reversed. Code 0 and any unknown code, such as 9, give 6.
int32_t TopologyOf(int32_t lengthMinimization) {
    switch (lengthMinimization) {
        case 0: return 6;
        case 1: return 0;
        case 2: return 1;
        case 3: return 2;
        case 4: return 0;
        case 5: return 0;
        case 6: return 4;
        default: return 6;
    }
}

}  // namespace

// Makes up to five kinds of board rule from one PADS routing rule. Each block stands alone: if its
// host rule can't be made, or doesn't offer the expected interface, that block is dropped and the
// next one still runs. The name is made unique for each rule, because all of them start from the
// same PADS rule.
void TPadsTranslator::TranslateRoutingRule(TPadsRule& rule) {
    const TPadsRouteValues& v = rule.Route;
    if (ComPtr<IPCB_Rule> host = NewScopedRule(7, rule)) {
        if (ComPtr<IPCB_RoutingTopologyRule> t = RuleAs<IPCB_RoutingTopologyRule>(*host)) {
            AnsiString name = RuleName(rule);
            MakeUniqueRuleName(name);
            host->SetName(AnsiToWide(name));
            t->SetTopology(TopologyOf(v.LengthMinimizationType));
            AddRuleToBoard(*host);
        } else {
            // The host has not been added to the board at this point, so it has to be destroyed
            // explicitly. The same pattern is used wherever a rule is given up in this code.
            DestroyRule(*host);
        }
    }
    if (ComPtr<IPCB_Rule> host = NewScopedRule(8, rule)) {
        if (ComPtr<IPCB_RoutingPriorityRule> p = RuleAs<IPCB_RoutingPriorityRule>(*host)) {
            AnsiString name = RuleName(rule);
            MakeUniqueRuleName(name);
            host->SetName(AnsiToWide(name));
            p->SetRoutingPriority(v.RoutePriority % 100);  // the remainder keeps the sign
            AddRuleToBoard(*host);
        } else {
            DestroyRule(*host);
        }
    }
    CreateRoutingLayersRule(rule);
    CreateViaStyleRules(rule);
    // A count of zero or below makes no via count rule, so the nets in scope get no limit from
    // here.
    if (v.MaxNumberOfVias > 0) {
        if (ComPtr<IPCB_Rule> host = NewScopedRule(18, rule)) {
            if (ComPtr<IPCB_MaxViaCountConstraint> c = RuleAs<IPCB_MaxViaCountConstraint>(*host)) {
                AnsiString name = RuleName(rule);
                MakeUniqueRuleName(name);
                host->SetName(AnsiToWide(name));
                c->SetMaxViaCount(v.MaxNumberOfVias);
                AddRuleToBoard(*host);
            } else {
                DestroyRule(*host);
            }
        }
    }
}

// Gathers the allowed signal layers first and makes the board rule afterwards, so a missing layer
// description ends the method before there is a host rule to destroy.
void TPadsTranslator::CreateRoutingLayersRule(TPadsRule& rule) {
    if (rule.Route.ValidLayers.none()) {
        LogMessage("WARNING: No layers defined for: " + rule.RuleName + ".", cPadsWarning);
        return;
    }
    std::vector<TV7_Layer> allowed;
    for (int i = 0; i < Structure->Layers->Count(); ++i) {
        const TPadsLayer* layer = Structure->GetLayer(i);
        if (!layer) {
            LogMessage("Can't create routing layers rule from PADS routing rule: " + rule.RuleName + "." +
                           "No layer description loaded for layer: " + std::to_string(i + 1) + ".",
                       cPadsError);
            return;
        }
        const int32_t number = layer->Number;
        // Layers are walked by list position, but LayerTable and ValidLayers are both indexed by
        // the PADS layer number, which may differ from that position. A number outside the table
        // is skipped without a message.
        if (number < 0 || static_cast<size_t>(number) >= LayerTable.size()) continue;
        const TV7_Layer host = LayerTable[static_cast<size_t>(number)];
        if (!IsSignalLayer(host)) continue;
        // The upper bound is checked before the bit lookup, so a number such as 300 is skipped and
        // never reaches test().
        if (number > 255 || !rule.Route.ValidLayers.test(static_cast<size_t>(number))) continue;
        const AnsiString& d = layer->RoutingDirection;
        // The comparison is case-sensitive. A layer with any other direction text, including an
        // empty one, stays out of the rule even when its bit is set in ValidLayers.
        if (d != "HORIZONTAL" && d != "VERTICAL" && d != "45" && d != "-45" && d != "NO_PREFERENCE") continue;
        allowed.push_back(host);
    }
    ComPtr<IPCB_Rule> host = NewScopedRule(9, rule);
    if (!host) return;
    ComPtr<IPCB_RoutingLayersRule> layers = RuleAs<IPCB_RoutingLayersRule>(*host);
    if (!layers) return DestroyRule(*host);
    AnsiString name = RuleName(rule);
    MakeUniqueRuleName(name);
    host->SetName(AnsiToWide(name));
    // The reset has to come before the loop, because the loop only switches layers on and never
    // off.
    layers->ResetLayers();
    for (TV7_Layer l : allowed) layers->SetLayerEnabled(l, true);
    AddRuleToBoard(*host);
    LogCreated(9, "routing", rule);
}

// Makes at most one via style rule for a PADS rule. It walks the shared ViaTypes list and returns
// after the first via that yields a complete rule. Entries that fail on the way are logged or
// skipped, and the search goes on with the next one.
void TPadsTranslator::CreateViaStyleRules(TPadsRule& rule) {
    const TStringList& types = *Structure->Rules->ViaTypes;
    for (int i = 0; i < types.Count(); ++i) {
        // Each list entry carries its owning rule as the object pointer, and ownership is tested
        // by address. A copy of the rule would therefore match nothing, so the rule passed in must
        // be the very object registered in ViaTypes.
        if (types.Objects(i) != static_cast<void*>(&rule)) continue;
        ComPtr<IPCB_Rule> host = NewScopedRule(11, rule);
        if (!host) continue;
        ComPtr<IPCB_RoutingViaStyleRule> style = RuleAs<IPCB_RoutingViaStyleRule>(*host);
        if (!style) {
            DestroyRule(*host);
            continue;
        }
        const AnsiString viaName = types.Strings(i);
        const TPadsVia* via = Structure->Board->FindVia(viaName);
        if (!via) {
            LogMessage("Can't find PADS via with name: '" + viaName + ". Via won't be added to board.", cPadsError);
            DestroyRule(*host);
            continue;
        }
        AnsiString name = RuleName(rule);
        MakeUniqueRuleName(name);
        host->SetName(AnsiToWide(name));
        style->SetPreferredHoleWidth(ToBoardLength(via->GetHoleSize()));
        style->SetPreferredViaWidth(ToBoardLength(via->GetViaDiameter()));
        // The preferred sizes are read back from the rule and reused as minimum and maximum, so
        // all three agree with what the rule holds, and the style permits a single hole and via
        // size.
        TCoord hole = 0, diameter = 0;
        style->GetPreferredHoleWidth(hole);
        style->SetMinHoleWidth(hole);
        style->SetMaxHoleWidth(hole);
        style->GetPreferredViaWidth(diameter);
        style->SetMinViaWidth(diameter);
        style->SetMaxViaWidth(diameter);
        AddRuleToBoard(*host);
        LogCreated(11, "routing", rule);
        return;
    }
}

// Turns each group of high-speed values into its own board rule, and a group whose values are not
// set makes none. The groups don't depend on one another, so a failure in one leaves the others
// untouched.
void TPadsTranslator::TranslateHighSpeedRule(TPadsRule& rule) {
    // Called once for each host, after the cast has succeeded, so no unique name is worked out for
    // a rule that is about to be destroyed.
    auto named = [&](IPCB_Rule& host) {
        AnsiString name = RuleName(rule);
        MakeUniqueRuleName(name);
        host.SetName(AnsiToWide(name));
    };
    // One positive limit is enough to make the rule. Both limits are then written as they stand.
    // The impedance group further down works the same way.
    if (H(rule, hMinLength) > 0 || H(rule, hMaxLength) > 0) {
        if (ComPtr<IPCB_Rule> host = NewScopedRule(3, rule)) {
            if (ComPtr<IPCB_MaxMinLengthConstraint> l = RuleAs<IPCB_MaxMinLengthConstraint>(*host)) {
                named(*host);
                l->SetMinLength(ToBoardLength(H(rule, hMinLength)));
                l->SetMaxLength(ToBoardLength(H(rule, hMaxLength)));
                AddRuleToBoard(*host);
            } else {
                DestroyRule(*host);
            }
        }
    }
    if (H(rule, hStubLength) > 0) {
        if (ComPtr<IPCB_Rule> host = NewScopedRule(5, rule)) {
            if (ComPtr<IPCB_DaisyChainStubLengthConstraint> s = RuleAs<IPCB_DaisyChainStubLengthConstraint>(*host)) {
                named(*host);
                s->SetStubLength(ToBoardLength(H(rule, hStubLength)));
                AddRuleToBoard(*host);
            } else {
                DestroyRule(*host);
            }
        }
    }
    // The same board rule serves both calls, and only the layer relation tells them apart: 0 for
    // the parallel values, 1 for the tandem values. Only the tandem call asks for a log entry.
    if (H(rule, hParallelLength) > 0 || H(rule, hParallelGap) > 0)
        CreateParallelRule(rule, 0, H(rule, hParallelLength), H(rule, hParallelGap), false);
    if (H(rule, hTandemLength) > 0 || H(rule, hTandemGap) > 0)
        CreateParallelRule(rule, 1, H(rule, hTandemLength), H(rule, hTandemGap), true);
    if (H(rule, hMinImpedance) > 0 || H(rule, hMaxImpedance) > 0) {
        if (ComPtr<IPCB_Rule> host = NewScopedRule(33, rule)) {
            if (ComPtr<IPCB_MaxMinImpedanceConstraint> z = RuleAs<IPCB_MaxMinImpedanceConstraint>(*host)) {
                named(*host);
                // Impedances, like the flight time below, are not lengths, so they are passed on
                // without ToBoardLength.
                z->SetImpedanceMin(H(rule, hMinImpedance));
                z->SetImpedanceMax(H(rule, hMaxImpedance));
                AddRuleToBoard(*host);
            } else {
                DestroyRule(*host);
            }
        }
    }
    // One PADS delay yields two board rules, kinds 36 and 37, which share an interface and get the
    // same maximum. If one can't be made, the loop still tries the other.
    if (H(rule, hMaxDelay) > 0) {
        for (int32_t kind : {36, 37}) {
            ComPtr<IPCB_Rule> host = NewScopedRule(kind, rule);
            if (!host) continue;
            if (ComPtr<IPCB_FlightTimeConstraint> f = RuleAs<IPCB_FlightTimeConstraint>(*host)) {
                named(*host);
                f->SetMaximumFlightTime(H(rule, hMaxDelay));
                AddRuleToBoard(*host);
            } else {
                DestroyRule(*host);
            }
        }
    }
    // The test is for non-zero, not for positive, because the sign is dropped later: a tolerance
    // of -5 gives the same rule as 5.
    if (H(rule, hMatchTolerance) != 0) CreateMatchedLengthRule(rule);
}

// Builds the rule from NewRule and applies the scope itself, after the layer relation has been
// set. If the scope can't be applied, the host is destroyed before any name is taken.
void TPadsTranslator::CreateParallelRule(TPadsRule& rule, int relation, double length, double gap, bool log) {
    ComPtr<IPCB_Rule> host = NewRule(1);
    if (!host) return;
    ComPtr<IPCB_ParallelSegmentConstraint> p = RuleAs<IPCB_ParallelSegmentConstraint>(*host);
    if (!p) return DestroyRule(*host);
    p->SetLayerRelation(relation);
    if (!ApplyRuleScope(*host, rule)) return DestroyRule(*host);
    AnsiString name = RuleName(rule);
    MakeUniqueRuleName(name);
    host->SetName(AnsiToWide(name));
    p->SetParallelLimit(ToBoardLength(length));
    p->SetParallelGap(ToBoardLength(gap));
    AddRuleToBoard(*host);
    if (log) LogCreated(1, "routing", rule);
}

// Borrows the caller's rule and changes its scope for a moment, so the rule must not be read
// elsewhere while this runs.
void TPadsTranslator::CreateMatchedLengthRule(TPadsRule& rule) {
    ComPtr<IPCB_Rule> host = NewRule(4);
    if (!host) return;
    ComPtr<IPCB_MatchedNetLengthsConstraint> m = RuleAs<IPCB_MatchedNetLengthsConstraint>(*host);
    if (!m) return DestroyRule(*host);
    // A default rule covers the class of all nets.
    const bool wasDefault = rule.ForScope.ScopeType == cPadsScopeDefault;
    if (wasDefault) {
        rule.ForScope.ScopeType = cPadsScopeNetClass;
        rule.ForScope.ScopeName = "All Nets";
    }
    const bool ok = ApplyRuleScope(*host, rule);
    // The scope is put back before the result is checked, so the failure path also leaves the rule
    // as a default one. The name restored is the fixed text DEFAULT, not a saved copy.
    if (wasDefault) {
        rule.ForScope.ScopeType = cPadsScopeDefault;
        rule.ForScope.ScopeName = "DEFAULT";
    }
    if (!ok) return DestroyRule(*host);
    AnsiString name = RuleName(rule);
    MakeUniqueRuleName(name);
    host->SetName(AnsiToWide(name));
    m->SetTolerance(std::abs(ToBoardLength(H(rule, hMatchTolerance))));
    AddRuleToBoard(*host);
}

// ---------------------------------------------------------------------------
// Differential pairs

void TPadsTranslator::TranslateDiffPairRule(TPadsRule& rule) {
    // The routing rule comes first because it also creates the pair object. The net rules below
    // are scoped by net and don't need the pair, so they are tried even when it could not be made.
    CreateDiffPairRoutingRule(rule);
    if (rule.DiffPair.MinLength > 0 || rule.DiffPair.MaxLength > 0) CreateDiffPairNetRules(rule, false);
    if (rule.DiffPair.Width > 0) CreateDiffPairNetRules(rule, true);
    // Set whatever the outcome, so it means the rule has been handled, not that board rules exist
    // for it.
    rule.Translated = true;
}

// Looks up both nets, links them in a new pair object and adds it to the board. pairName is
// cleared at the start and filled only after the pair is on the board, so a non-empty name goes
// with a true result.
bool TPadsTranslator::CreateDifferentialPair(const TPadsRule& rule, AnsiString& pairName) {
    pairName.clear();
    const TPCBHandle positive = FindNetByName(rule.ForScope.ScopeName);
    const TPCBHandle negative = FindNetByName(rule.AgainstScope.ScopeName);
    ComPtr<IPCB_Net> pNet = InterfaceOfHandle<IPCB_Net>(positive), nNet = InterfaceOfHandle<IPCB_Net>(negative);
    if (!pNet || !nNet) return false;
    // The board's nets are matched exactly.
    WideString pName, nName;
    pNet->GetName(pName);
    nNet->GetName(nName);
    if (WideToAnsiString(pName) != rule.ForScope.ScopeName || WideToAnsiString(nName) != rule.AgainstScope.ScopeName)
        return false;
    TPCBHandle handle = nullptr;
    ComPtr<IPCB_DifferentialPair> pair = NewObject<IPCB_DifferentialPair>(eDifferentialPairObject, handle);
    if (!pair) return false;
    AnsiString name = "DiffPairObj";
    MakeUniqueRuleName(name);
    pair->SetName(AnsiToWide(name));
    pair->SetPositiveNet(pNet.get());
    pair->SetNegativeNet(nNet.get());
    // A pair that never reached the board is destroyed here, as nothing else would refer to it.
    if (!IsBoardValid() || FAILED(Board->AddPCBObject(pair.get()))) {
        DestroyObject(pair.get());
        return false;
    }
    pairName = name;
    return true;
}

// Resolves the layer name of a gap and width entry to board layers. The three bracketed names
// stand for groups: the outer one expands to two separate layers, the other two to one group value
// each. Any other name must be a known signal layer that is imported. An empty result is normal
// and makes the callers' loops write nothing for that entry.
std::vector<TV7_Layer> TPadsTranslator::DiffPairEntryLayers(const AnsiString& name) const {
    if (name == "<Outer Layers>") return {TopLayer, BottomLayer};
    if (name == "<Inner Layers>") return {MidLayersGroup};
    if (name == "<Plane Layers>") return {InternalPlaneLayersGroup};
    const TPadsLayer* layer = Structure->FindLayerByName(name);
    if (!layer || !IsSignalLayerScope(std::to_string(layer->Number))) return {};
    if (layer->Number < 0 || static_cast<size_t>(layer->Number) >= LayerTable.size()) return {};
    // A layer that is not imported takes no values.
    const TV7_Layer host = LayerTable[static_cast<size_t>(layer->Number)];
    if (IsNoLayer(host)) return {};
    return {host};
}

// The pair has to exist before the scope is written, because the scope expression refers to it by
// its unique name.
void TPadsTranslator::CreateDiffPairRoutingRule(TPadsRule& rule) {
    ComPtr<IPCB_Rule> host = NewRule(51);
    if (!host) return;
    ComPtr<IPCB_DifferentialPairsRoutingRule> dp = RuleAs<IPCB_DifferentialPairsRoutingRule>(*host);
    if (!dp) return DestroyRule(*host);
    if (rule.ForScope.ScopeType != cPadsScopeNet) {
        LogMessage("Unsupported differential pair scoping found in " + rule.RuleName +
                       ". Pin Pair scoping not allowed.  Differential Pair was not created.",
                   cPadsError);
        return DestroyRule(*host);
    }
    AnsiString pairName;
    if (!CreateDifferentialPair(rule, pairName)) {
        // A rule on a pair that could not be made would cover nothing.
        LogMessage("Differential pair nets not found on the board for " + rule.RuleName + ": '" +
                       rule.ForScope.ScopeName + "' and '" + rule.AgainstScope.ScopeName +
                       "'. Differential Pairs Routing rule was not created.",
                   cPadsError);
        return DestroyRule(*host);
    }
    AnsiString name = RuleName(rule);
    MakeUniqueRuleName(name);
    host->SetName(AnsiToWide(name));
    ClearRuleScope(*host);
    host->SetScope1Expression(AnsiToWide(ScopeFunction("InDifferentialPair", pairName)));
    host->SetScope2Expression(u"");
    // Minimum, maximum and preferred gap get the same value, which fixes the gap on that layer.
    // Entries are applied in list order, so if an outer layers entry is followed by one naming the
    // top layer, the second is written last for that layer.
    for (const TDiffPairScopeLayerGapWidth& entry : rule.LayerGapWidths) {
        const TCoord gap = ToBoardLength(entry.Gap);
        for (TV7_Layer l : DiffPairEntryLayers(entry.LayerName)) {
            dp->SetMinGap(l, gap);
            dp->SetMaxGap(l, gap);
            dp->SetPreferredGap(l, gap);
        }
    }
    if (AddRuleToBoard(*host)) {
        if (LogsEvents())
            LogMessage("Created " + RuleKindDescription(51) + " from PADS differential pairs rule: " + rule.RuleName +
                           ".",
                       cPadsEvent);
    } else {
        DestroyRule(*host);
    }
}

// Makes two rules of the same kind, one for each net of the pair: widths (kind 2) or lengths (kind
// 3). It is both or neither up to the point of adding, so each early exit destroys whichever of
// the two exist.
void TPadsTranslator::CreateDiffPairNetRules(TPadsRule& rule, bool width) {
    const int32_t kind = width ? 2 : 3;
    ComPtr<IPCB_Rule> r1 = NewRule(kind), r2 = NewRule(kind);
    if (!r1 || !r2) {
        if (r1) DestroyRule(*r1);
        if (r2) DestroyRule(*r2);
        return;
    }
    // The scope is rewritten in place to cover a single net, first the For net and then the
    // Against net. The original values are saved here and must be restored on every path, since
    // the caller goes on using the rule.
    const uint8_t againstKind = rule.AgainstScope.ScopeType;
    const AnsiString forText = rule.ForScope.ScopeName, againstText = rule.AgainstScope.ScopeName;
    rule.AgainstScope.ScopeType = cPadsScopeDefault;
    rule.AgainstScope.ScopeName.clear();
    rule.UpdateScopeCode();
    bool ok = ApplyRuleScope(*r1, rule);
    rule.ForScope.ScopeName = againstText;
    // ApplyRuleScope stands on the left of && so that it runs for the second rule even when the
    // first has failed.
    ok = ApplyRuleScope(*r2, rule) && ok;
    // Both names are taken while the temporary scope is still in place, and they start from the
    // same text. Making them unique one after the other below is what sets them apart.
    AnsiString n1 = RuleName(rule), n2 = RuleName(rule);
    rule.ForScope.ScopeName = forText;
    rule.AgainstScope.ScopeName = againstText;
    rule.AgainstScope.ScopeType = againstKind;
    rule.UpdateScopeCode();
    if (!ok) {
        DestroyRule(*r1);
        DestroyRule(*r2);
        return;
    }
    MakeUniqueRuleName(n1);
    MakeUniqueRuleName(n2);
    r1->SetName(AnsiToWide(n1));
    r2->SetName(AnsiToWide(n2));
    for (IPCB_Rule* r : {r1.get(), r2.get()}) {
        if (width) {
            ComPtr<IPCB_MaxMinWidthConstraint> w = RuleAs<IPCB_MaxMinWidthConstraint>(*r);
            if (!w) continue;
            for (const TDiffPairScopeLayerGapWidth& entry : rule.LayerGapWidths) {
                const TCoord v = ToBoardLength(entry.Width);
                for (TV7_Layer l : DiffPairEntryLayers(entry.LayerName)) {
                    w->SetMaxWidth(l, v);
                    w->SetMinWidth(l, v);
                    w->SetFavoredWidth(l, v);
                }
            }
        } else if (ComPtr<IPCB_MaxMinLengthConstraint> l = RuleAs<IPCB_MaxMinLengthConstraint>(*r)) {
            l->SetMinLength(ToBoardLength(rule.DiffPair.MinLength));
            l->SetMaxLength(ToBoardLength(rule.DiffPair.MaxLength));
        }
    }
    if (!IsBoardValid()) {
        DestroyRule(*r1);
        DestroyRule(*r2);
        return;
    }
    for (IPCB_Rule* r : {r1.get(), r2.get()}) {
        AddRuleToBoard(*r);
        if (width) LogCreated(kind, "routing", rule);
    }
}
