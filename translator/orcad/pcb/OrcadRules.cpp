// Board set-up and the design rules every step shares: the board-wide
// rules, rule names, per-layer clearance rules and the drill legend.
#include <algorithm>

#include "OrcadHost.h"
#include "OrcadTranslator.h"
#include "PCB_Interfaces.h"
#include "RT_PcbBinding.h"
#include "RT_PcbGroups.h"
#include "RT_PcbBoard.h"
#include "RT_PcbPrimitives.h"
#include "RT_PcbRules.h"
#include "ReportManager.h"

namespace {

// Sets up the board-wide design rules and adds narrower ones for single layers and pads.
// SetUpBoard finds or makes the rules scoped "All", then places the drill legend and sets the
// grids. The other rule methods look first for a rule with matching values and widen its scope,
// and make a new rule when none can take the addition. New names are numbered through
// ruleNumbers_, which these methods share. SetUpBoard has to run before AddPadPlaneConnectRule,
// which compares pads with the plane rule written there.
bool IsAll(const ShortString& scope) { return scope.str() == "All"; }
bool IsAllNoCase(const ShortString& scope) { return SameText(scope.str(), "All"); }

// The first rule of a kind that the test accepts; nullptr when none.
PcbHandle FindRule(PcbHandle board, uint8_t kind, const std::function<bool(const TPcbRuleEx&)>& accept) {
    PcbHandle found = nullptr;
    TPcbRuleEx rule;
    ForEachBoardObject(board, eRuleObject, [&](PcbHandle h) {
        // One rule object serves the whole walk, so the handle must be set before each fetch.
        rule.Handle = h;
        rule.Exchange(cPcbFetch);
        if (rule.RuleKind == kind && accept(rule)) found = h;
        // Returning false ends the walk, which is what makes this the first match and not the
        // last.
        return !found;
    });
    return found;
}

// A new rule of a kind with both scopes "All", named when a name is given.
PcbHandle NewAllRule(uint8_t kind, const AnsiString& name) {
    TPcbRuleEx rule(Pcb_CreateRuleObject(kind));
    if (!rule.Handle) return nullptr;
    // The fetch loads the new rule's defaults, so the store below changes just the name and the
    // scopes.
    rule.Exchange(cPcbFetch);
    if (!name.empty()) rule.Name = ShortString(name);
    rule.ClearScopes();
    rule.Scope1Expression = "All";
    rule.Scope2Expression = "All";
    rule.Exchange(cPcbStore);
    // The rule is not on the board yet; the caller sets its values and then adds it.
    return rule.Handle;
}

// The text inside the last pair of parentheses of a scope.
AnsiString LastParenthesised(const AnsiString& scope) {
    // "X And (A Or B)" gives "A Or B". Without an opening parenthesis the result is empty, and
    // without a closing one it runs to the end.
    const size_t open = scope.rfind('(');
    if (open == AnsiString::npos) return AnsiString();
    const size_t close = scope.find(')', open);
    return scope.substr(open + 1, close == AnsiString::npos ? AnsiString::npos : close - open - 1);
}

// Adds the words of the kinds in the bit set that the text lacks. Bits 1 to 6 count and others are
// ignored; words are compared without case, so merging the same kinds again changes nothing. "A"
// merged with the kinds for A and B gives "A Or B".
AnsiString MergedKinds(const AnsiString& text, uint8_t kinds) {
    AnsiString out = text;
    const AnsiString upper = UpperCase(text);
    for (int k = 1; k <= 6; ++k) {
        if (!(kinds & (1u << k))) continue;
        const AnsiString word = ScopeKindWords(static_cast<uint8_t>(1u << k));
        if (upper.find(UpperCase(word)) != AnsiString::npos) continue;
        out += (out.empty() ? "" : " Or ") + word;
    }
    return out;
}

}  // namespace

// Does nothing for a null rule, so a failed creation can be passed on. The rule's values should be
// stored before this call.
void TOrcadTranslator::AddRule(PcbHandle rule, bool report) {
    if (!rule) return;
    if (report && Report) Report->AddImportEvent(0, rule);
    Pcb_AddObjectToContainer(boardHandle_, rule);
}

// The board is walked once for each base and kind; later names come from the counter. This keeps
// names apart even when an earlier one belongs to a rule that is not on the board yet.
AnsiString TOrcadTranslator::UniqueRuleName(const AnsiString& base, uint8_t ruleKind) const {
    auto known = ruleNumbers_.find({base, ruleKind});
    if (known == ruleNumbers_.end()) {
        int32_t highest = 0;
        TPcbRuleEx rule;
        ForEachBoardObject(boardHandle_, eRuleObject, [&](PcbHandle h) {
            rule.Handle = h;
            rule.Exchange(cPcbFetch);
            AnsiString name = rule.Name.str();
            if (rule.RuleKind != ruleKind || name.find(base) == AnsiString::npos) return true;
            const AnsiString cut = base + "_";
            // Removing "Clearance_" from "Clearance_7" leaves "7", which counts. A plain
            // "Clearance" stays whole, is no number and counts as 0.
            for (size_t at = name.find(cut); at != AnsiString::npos; at = name.find(cut)) name.erase(at, cut.size());
            int32_t n = 0;
            if (!TryStrToInt(Trim(name), n)) n = 0;
            highest = std::max(highest, n);
            return true;
        });
        known = ruleNumbers_.emplace(std::make_pair(base, ruleKind), highest).first;
    }
    // The counter is raised before use: a highest number of 7 gives "_8", and none at all gives
    // "_1". The cut at 255 is the most a ShortString holds.
    return Format("%s_%d", base, ++known->second).substr(0, 255);
}

// Prefers the name the board itself gives the layer, as rule scopes refer to layers by name, and
// falls back to LayerToString when there is no board interface or the call fails.
AnsiString TOrcadTranslator::BoardLayerName(TV7_Layer layer) const {
    WideString name;
    if (boardIntf_ && SUCCEEDED(boardIntf_->GetLayerName(layer, name))) return WideToAnsiString(name);
    return LayerToString(layer);
}

// Plane distances, grids and the legend position come from the file's global record; expansions,
// clearance and widths come from Options. An existing board-wide rule is overwritten and not
// doubled. The result is always true.
bool TOrcadTranslator::SetUpBoard() {
    const TRecordBody* g = model_->GlobalRecord();
    unitsFactor_ = F64(g, 64);
    const PcbHandle board = boardHandle_;

    // Plane connect style: the board-wide rule takes the file's distances.
    {
        // Only scope 1 is tested, and without case, unlike the exact test on both scopes used for
        // expansion, clearance and width.
        PcbHandle h = FindRule(board, 6, [](const TPcbRuleEx& r) { return IsAllNoCase(r.Scope1Expression); });
        const bool made = !h;
        if (made) h = NewAllRule(6, AnsiString());
        if (h) {
            TPcbRuleEx rule(h);
            rule.Exchange(cPcbFetch);
            // Written back in this exact spelling because AddPadPlaneConnectRule compares scope 1
            // with "All" by case.
            rule.Scope1Expression = "All";
            rule.Exchange(cPcbStore);
            // Style 0 and a count of 4 are the same values AddPadPlaneConnectRule expects;
            // changing them here alone would make pads stop matching this rule.
            uint8_t style = 0;
            int32_t a = OrcadToCoord(I32(g, 964)), b = OrcadToCoord(I32(g, 968)), count = 4,
                    c = OrcadToCoord(I32(g, 972));
            Pcb_QueryRulePowerPlaneConnectStyleRule(cPcbStore, h, &style, &a, &b, &count, &c);
            if (Report) Report->AddImportEvent(0, h);
            if (made) Pcb_AddObjectToContainer(board, h);
        }
    }
    // Solder mask and paste expansion.
    auto expansion = [&](uint8_t kind, const char* base, int32_t value, auto query) {
        PcbHandle h = FindRule(board, kind, [](const TPcbRuleEx& r) {
            return IsAll(r.Scope1Expression) && IsAll(r.Scope2Expression);
        });
        const bool made = !h;
        if (made) h = NewAllRule(kind, UniqueRuleName(base, kind));
        if (!h) return;
        query(cPcbStore, h, &value);
        if (made) AddRule(h, true);
    };
    expansion(13, "Solder_Expansion", Options.SolderMaskExpansion, Pcb_QueryRuleSolderMaskExpansionRule);
    expansion(14, "Paste_Expansion", Options.PasteMaskExpansion, Pcb_QueryRulePasteMaskExpansionRule);
    // The board's default topology, read only.
    if (PcbHandle h = FindRule(board, 7, [](const TPcbRuleEx& r) { return IsAllNoCase(r.Scope1Expression); }))
        Pcb_QueryRuleRoutingTopologyRule(cPcbFetch, h, &defaultTopology_);
    // Clearance and width: set on the board-wide rule, made when missing.
    {
        PcbHandle h = FindRule(board, 0, [](const TPcbRuleEx& r) {
            return IsAll(r.Scope1Expression) && IsAll(r.Scope2Expression);
        });
        const bool made = !h;
        if (made) h = NewAllRule(0, UniqueRuleName("Clearance", 0));
        if (h) {
            int32_t gap = Options.Clearance;
            Pcb_QueryRuleClearanceConstraint(cPcbStore, h, &gap);
            // Made without a report entry, unlike the expansion rules; the same holds for the
            // width rule below.
            if (made) AddRule(h, false);
        }
    }
    {
        PcbHandle h = FindRule(board, 2, [](const TPcbRuleEx& r) {
            return IsAll(r.Scope1Expression) && IsAll(r.Scope2Expression);
        });
        const bool made = !h;
        if (made) h = NewAllRule(2, UniqueRuleName("Net_Width", 2));
        if (h) {
            // The preferred width is the minimum width, not a value between the limits.
            int32_t maximum = Options.MaximumWidth, minimum = Options.MinimumWidth, preferred = Options.MinimumWidth;
            Pcb_QueryRuleMaxMinWidthConstraintExt(cPcbStore, h, &maximum, &minimum, &preferred);
            if (made) AddRule(h, false);
        }
    }
    AddDrillLegend(OrcadToCoord(ShiftX(I32(g, 272))), OrcadToCoord(ShiftY(I32(g, 276))));
    if (board_) {
        // Fetching first keeps the board settings not assigned below when the whole record is
        // stored.
        board_->Exchange(cPcbFetch);
        const uint8_t unit = Options.ImperialUnits ? 1 : 0;
        board_->GridByte1 = board_->GridByte2 = board_->GridByte3 = unit;
        board_->GridValue1 = OrcadToCoord(I32(g, 100));
        board_->GridPair1.First = OrcadToCoord(I32(g, 88));
        board_->GridValue4 = OrcadToCoord(I32(g, 80));
        board_->GridPair2.First = OrcadToCoord(I32(g, 84));
        board_->Exchange(cPcbStore);
    }
    if (boardIntf_) boardIntf_->SetDisplayUnit(Options.ImperialUnits ? 1 : 0);
    return true;
}

// The coordinates are host ones, already shifted and converted by the caller. The text is the
// host's special string for the drill legend, so its spelling matters.
void TOrcadTranslator::AddDrillLegend(int32_t x, int32_t y) {
    TPcbText text(Pcb_CreateObject(eTextObject));
    if (!text.Handle) return;
    text.Exchange(cPcbFetch);
    text.X = x;
    text.Y = y;
    text.Text = ".Legend";
    text.Layer = DrillDrawing;
    text.Exchange(cPcbStore);
    Pcb_AddObjectToContainer(boardHandle_, text.Handle);
}

// A clearance equal to the board-wide one needs no rule of its own. Otherwise the kinds are merged
// into a rule that names the same layer in both scopes and has the same gap, which keeps one rule
// per layer and distance where it can.
void TOrcadTranslator::AddLayerClearanceRule(TV7_Layer layer, uint8_t kinds1, int32_t clearance, uint8_t kinds2) {
    if (clearance == Options.Clearance || !boardHandle_) return;
    const AnsiString onLayer = ScopeFunction("OnLayer", BoardLayerName(layer));
    const AnsiString wanted = UpperCase(onLayer);
    PcbHandle found = FindRule(boardHandle_, 0, [&](const TPcbRuleEx& r) {
        const AnsiString s1 = Trim(r.Scope1Expression.str()), s2 = Trim(r.Scope2Expression.str());
        if (IsAll(r.Scope1Expression) || IsAll(r.Scope2Expression)) return false;
        if (UpperCase(s1).find(wanted) == AnsiString::npos || UpperCase(s2).find(wanted) == AnsiString::npos)
            return false;
        int32_t gap = 0;
        // The gap is not part of the fetched rule record, so it takes a query of its own.
        Pcb_QueryRuleClearanceConstraint(cPcbFetch, r.Handle, &gap);
        return gap == clearance;
    });
    if (found) {
        TPcbRuleEx rule(found);
        rule.Exchange(cPcbFetch);
        // Both scopes are rebuilt from the layer term and the kinds in the last parentheses: "L
        // And (A)" with the kind for B becomes "L And (A Or B)". The rule is already on the board,
        // so it is stored and not added.
        rule.Scope1Expression =
            ShortString(onLayer + " And (" + MergedKinds(LastParenthesised(rule.Scope1Expression.str()), kinds1) + ")");
        rule.Scope2Expression =
            ShortString(onLayer + " And (" + MergedKinds(LastParenthesised(rule.Scope2Expression.str()), kinds2) + ")");
        rule.Exchange(cPcbStore);
        return;
    }
    TPcbRuleEx rule(Pcb_CreateRuleObject(0));
    if (!rule.Handle) return;
    rule.Exchange(cPcbFetch);
    // Shares its counter with the board-wide rule that SetUpBoard may have named, so the numbers
    // run on from there.
    rule.Name = ShortString(UniqueRuleName("Clearance", 0));
    rule.ClearScopes();
    rule.Scope1Expression = ShortString(onLayer + " And (" + ScopeKindWords(kinds1) + ")");
    rule.Scope2Expression = ShortString(onLayer + " And (" + ScopeKindWords(kinds2) + ")");
    rule.Exchange(cPcbStore);
    int32_t gap = clearance;
    Pcb_QueryRuleClearanceConstraint(cPcbStore, rule.Handle, &gap);
    AddRule(rule.Handle, true);
}

namespace {

// "(Name = 'U1-1')": the pad of a component by designator and pad name.
AnsiString PadTerm(PcbHandle pad, PcbHandle component) {
    TPcbComponent host(component);
    // The component and the pad both have to be fetched before their names can be read.
    host.Exchange(cPcbFetch);
    TPcbPad p(pad);
    p.Exchange(cPcbFetch);
    return "(Name = " + QuoteScopeName(host.GetName().str() + "-" + p.Name.str()) + ")";
}

// Scope 1 with " Or " and the term, when it still fits a rule's scope.
bool AppendTerm(TPcbRuleEx& rule, const AnsiString& term) {
    const AnsiString scope = rule.Scope1Expression.str();
    // A scope holds 255 characters. With 200 in use, " Or " and a term of 51 make exactly 255 and
    // fit; a term of 52 is refused, and the caller goes on to another rule.
    if (scope.size() + (" Or " + term).size() >= 256) return false;
    rule.Scope1Expression = ShortString(scope + " Or " + term);
    rule.Exchange(cPcbStore);
    return true;
}

}  // namespace

// Gathers pads into shared rules: the term goes to the first rule of this kind that allows vias
// and has room, and a new rule starts when there is none.
void TOrcadTranslator::AddViaUnderPadRule(PcbHandle pad, PcbHandle component) {
    const AnsiString term = PadTerm(pad, component);
    bool done = false;
    TPcbRuleEx rule;
    ForEachBoardObject(boardHandle_, eRuleObject, [&](PcbHandle h) {
        rule.Handle = h;
        rule.Exchange(cPcbFetch);
        if (rule.RuleKind != 17) return true;
        uint8_t allowed = 0;
        Pcb_QueryRuleViasUnderSMDConstraint(cPcbFetch, h, &allowed);
        // The allowed test comes first, so a rule that forbids vias is never widened to take this
        // pad.
        done = allowed && AppendTerm(rule, term);
        return !done;
    });
    if (done) return;
    TPcbRuleEx made(Pcb_CreateRuleObject(17));
    if (!made.Handle) return;
    made.Exchange(cPcbFetch);
    made.Name = ShortString(UniqueRuleName("VIA_UnderSMD", 17));
    made.ClearScopes();
    made.Scope1Expression = ShortString(term);
    made.Exchange(cPcbStore);
    uint8_t allowed = 1;
    Pcb_QueryRuleViasUnderSMDConstraint(cPcbStore, made.Handle, &allowed);
    AddRule(made.Handle, true);
}

void TOrcadTranslator::AddPadPlaneConnectRule(PcbHandle pad, PcbHandle component) {
    const TRecordBody* g = model_->GlobalRecord();
    // These are the pad distances at 976 to 984, separate from the board-wide plane distances at
    // 964 to 972 that SetUpBoard uses.
    const int32_t wantA = OrcadToCoord(I32(g, 976)), wantB = OrcadToCoord(I32(g, 980)), wantC = OrcadToCoord(I32(g, 984));
    const AnsiString term = PadTerm(pad, component);
    bool done = false;
    TPcbRuleEx rule;
    ForEachBoardObject(boardHandle_, eRuleObject, [&](PcbHandle h) {
        rule.Handle = h;
        rule.Exchange(cPcbFetch);
        if (rule.RuleKind != 6) return true;
        uint8_t style = 0;
        int32_t a = 0, b = 0, count = 0, c = 0;
        Pcb_QueryRulePowerPlaneConnectStyleRule(cPcbFetch, h, &style, &a, &b, &count, &c);
        // All five values must agree, since joining a rule gives the pad that rule's whole
        // connection.
        const bool same = style == 0 && count == 4 && a == wantA && b == wantB && c == wantC;
        if (!same) return true;
        // A board-wide rule with the same values already covers the pad, so nothing is written. A
        // matching rule that is full returns false, and the walk goes on to the next.
        done = rule.Scope1Expression.str() == "All" || AppendTerm(rule, term);
        return !done;
    });
    if (done) return;
    TPcbRuleEx made(Pcb_CreateRuleObject(6));
    if (!made.Handle) return;
    made.Exchange(cPcbFetch);
    made.Name = ShortString(UniqueRuleName("Plane_ConnectStyle", 6));
    made.ClearScopes();
    made.Scope1Expression = ShortString(term);
    made.Exchange(cPcbStore);
    uint8_t style = 0;
    // The same style, count and distances as the test above, so the next pad finds this rule and
    // joins it.
    int32_t a = wantA, b = wantB, count = 4, c = wantC;
    Pcb_QueryRulePowerPlaneConnectStyleRule(cPcbStore, made.Handle, &style, &a, &b, &count, &c);
    AddRule(made.Handle, true);
}
