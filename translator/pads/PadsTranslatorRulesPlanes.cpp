// PADS plane, thermal and mask rules: the board-wide Power Plane Connect
// Style rule, thermal rules per pad stack or via (stacks with equal thermals
// share one), the shared rules of stacks without thermals, plane clearances
// of anti-pads, mask rules from the CAM settings, and the mask expansion or
// tenting of each pad and via.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "PadsPadStacks.h"
#include "PadsRules.h"
#include "PadsTranslator.h"
#include "RT_PcbRules.h"

namespace {

// Tested before a condition is added, so a scope can end up longer: one of 940 characters still
// takes 20 more, and at 960 the next stack opens a new rule.
constexpr size_t cSharedScopeLimit = 950;
const char* const cPadNoThermal = "PAD - No Thermal Connect Rule";
const char* const cViaNoThermal = "VIA - No Thermal Connect Rule";
const char* const cPadPlaneClearance = "PAD - Power Plane Clearance";

AnsiString NameText(const AnsiString& name) {
    AnsiString t = name;
    std::replace(t.begin(), t.end(), '.', '-');
    return t;
}

// Host units as mils, at most 5 decimals, in the general form.
AnsiString MilText(int32_t hostValue) {
    // 10000 host units are one mil, so 200000 gives 20 and 123456 gives 12.3456. The general
    // format leaves out trailing zeros.
    const double mils = std::round(hostValue / 10000.0 * 100000.0) / 100000.0;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", mils);
    return buffer;
}

// Appends " Or <condition>" to the first scope of a shared rule, given as
// the rule has it.
void ExtendScope(IPCB_Rule& rule, const WideString& scope, const AnsiString& condition) {
    rule.SetScope1Expression(AnsiToWide(WideToAnsiString(scope) + " Or " + condition));
}

void ExtendScope(IPCB_Rule& rule, const AnsiString& condition) {
    WideString w;
    rule.GetScope1Expression(w);
    ExtendScope(rule, w, condition);
}

// Both scopes within the limit (a character of the wide text is one of the
// narrow); the first as read.
bool ScopesWithin(IPCB_Rule& rule, size_t limit, WideString& scope1) {
    WideString b;
    rule.GetScope1Expression(scope1);
    rule.GetScope2Expression(b);
    return scope1.size() <= limit && b.size() <= limit;
}

}  // namespace

// 38100 CAM units make one mil, and one mil is 10000 host units: 95250 is 2.5 mils and gives
// 20000, 133350 is 3.5 mils and gives 40000.
int32_t TPadsTranslator::CamValueToHost(double value) {
    // Whole mils, halves to even (the default rounding of nearbyint).
    const double mils = std::nearbyint(value / 38100.0);
    // The limit keeps the product in 32 bits: the largest accepted value, 214747, gives
    // 2147470000. NaN fails the test too, and the callers take the resulting 0 as no rule.
    if (!(std::fabs(mils) < 214748.0)) return 0;
    return static_cast<int32_t>(mils) * 10000;
}

void TPadsTranslator::CreateDefaultPlaneConnectRule() {
    ComPtr<IPCB_Rule> host = NewRule(6);
    if (!host) return;
    ComPtr<IPCB_PowerPlaneConnectStyleRule> p = RuleAs<IPCB_PowerPlaneConnectStyleRule>(*host);
    if (!p) return DestroyRule(*host);
    const int32_t count = Structure->GetThermalSpokeCount();
    const int32_t width = ToBoardLength(Structure->Parameters.ThermalLineWidth);
    const int32_t expansion = 200000;  // the global settings carry no expansion
    AnsiString name = RuleKindDescription(6) + " - from global settings";
    MakeUniqueRuleName(name);
    host->SetName(AnsiToWide(name));
    p->SetReliefConductorWidth(width);
    p->SetReliefExpansion(expansion);
    p->SetReliefEntries(count);
    if (AddRuleToBoard(*host))
        LogMessage("Created default" + RuleKindDescription(6) + ".", cPadsEvent);
    else
        DestroyRule(*host);
}

void TPadsTranslator::CreateMaskRule(int32_t kind, const AnsiString& scope, int32_t value) {
    ComPtr<IPCB_Rule> host = NewRule(kind);
    if (!host) return;
    ComPtr<IPCB_MaskExpansionRule> m = RuleAs<IPCB_MaskExpansionRule>(*host);
    if (!m) return DestroyRule(*host);
    host->SetScope1Expression(AnsiToWide(scope));
    AnsiString name = RuleKindDescription(kind) + " from CAM settings";
    MakeUniqueRuleName(name);
    host->SetName(AnsiToWide(name));
    m->SetMaskExpansion(value);
    if (!AddRuleToBoard(*host)) DestroyRule(*host);
}

void TPadsTranslator::CreateCamSolderMaskRule() {
    if (!Structure->CamSection) return;
    // The oversize is a total over both edges, the rule's expansion counts per edge, hence the
    // half. 152400 becomes 76200, which is 2 mils or 20000 host units. Anything that rounds to
    // zero mils makes no rule.
    const int32_t v = CamValueToHost(Structure->CamSection->SolderMaskOversize() / 2);
    if (v != 0) CreateMaskRule(13, "All", v);
}

void TPadsTranslator::CreateCamPasteMaskRules() {
    if (!Structure->CamSection) return;
    const int32_t top = CamValueToHost(Structure->CamSection->PasteMaskOversize(cPadsLayerTop) / 2);
    const int32_t bottom = CamValueToHost(Structure->CamSection->PasteMaskOversize(cPadsLayerBottom) / 2);
    // Must come before the test for equality, or two zeros would create a rule of zero for all
    // layers. Equal values share one rule; otherwise each side that is not zero gets its own.
    if (top == 0 && bottom == 0) return;
    if (top == bottom) return CreateMaskRule(14, "All", top);
    if (top != 0) CreateMaskRule(14, "OnTopLayer", top);
    if (bottom != 0) CreateMaskRule(14, "OnBottomLayer", bottom);
}

AnsiString TPadsTranslator::PadStackScope(const TPadStack& stack, const AnsiString& nameText, bool isVia) const {
    if (isVia) {
        // The cast holds only because the callers pass isVia as true for a TPadsVia alone. Vias
        // are matched by size, not by name: 240000 and 120000 host units give IsVia And
        // (ViaDiameter=24) And (HoleSize=12), so definitions of equal sizes match the same scope.
        const auto& via = static_cast<const TPadsVia&>(stack);
        return "IsVia And (ViaDiameter=" + MilText(ToBoardLength(via.GetViaDiameter())) +
               ") And (HoleSize=" + MilText(ToBoardLength(via.Drill)) + ")";
    }
    return "(Name=" + QuoteScopeName(nameText) + ")";
}

void TPadsTranslator::CreateThermalRule(const TPadStack& stack, const AnsiString& name, bool isVia) {
    int32_t count = 0;
    double width = 0, gap = 0, expansion = 0;
    if (!stack.GetInnerThermal(count, width, gap, expansion)) return;
    const int32_t w = ToBoardLength(width), g = ToBoardLength(gap);
    int32_t e = ToBoardLength(expansion);
    // A missing expansion becomes 20 mils, as in the default rule. This happens before the
    // comparison below, so a stack without a value and one with 20 mils can share a rule.
    if (e == 0) e = 200000;
    const AnsiString text = NameText(name);
    if (isVia) {
        // A via definition gets its rule once; later calls with the same name stop here. Vias are
        // not compared by value as pads are.
        if (ViaThermalNames.count(name)) return;
    } else {
        // Values are compared in host units, so two stacks match if they convert to the same
        // figures; count, width, gap and expansion must all agree.
        for (const TThermalData& item : ThermalRules) {
            if (item.IsVia || item.Expansion != e || item.ConductorWidth != w || item.AirGap != g ||
                item.ConductorCount != count)
                continue;
            // Equal thermals: the stack joins the rule made for the first.
            if (ComPtr<IPCB_Rule> rule = InterfaceOfHandle<IPCB_Rule>(item.Rule))
                ExtendScope(*rule, "(Name=" + QuoteScopeName(text) + ")");
            return;
        }
    }
    ComPtr<IPCB_Rule> host = NewRule(6);
    if (!host) return;
    ComPtr<IPCB_PowerPlaneConnectStyleRule> p = RuleAs<IPCB_PowerPlaneConnectStyleRule>(*host);
    if (!p) return DestroyRule(*host);
    host->SetScope1Expression(AnsiToWide(PadStackScope(stack, text, isVia)));
    AnsiString ruleName = RuleKindDescription(6) + " for " + text;
    MakeUniqueRuleName(ruleName);
    p->SetReliefExpansion(e);
    p->SetReliefConductorWidth(w);
    p->SetReliefEntries(count);
    p->SetReliefAirGap(g);
    if (!IsBoardValid()) {
        // Nothing to point later stacks at: no thermal item either.
        DestroyRule(*host);
        return;
    }
    host->SetName(AnsiToWide(ruleName));
    AddRuleToBoard(*host);
    TThermalData item;
    item.Name = name;
    item.IsVia = isVia;
    item.Expansion = e;
    item.ConductorWidth = w;
    item.AirGap = g;
    item.ConductorCount = count;
    host->GetHandle(item.Rule);
    ThermalRules.push_back(item);
    if (isVia) ViaThermalNames.insert(name);
    if (LogsEvents()) LogMessage("Created " + RuleKindDescription(6) + " for: " + text + ".", cPadsEvent);
}

ComPtr<IPCB_Rule> TPadsTranslator::OpenSharedRule(TSharedRules& shared, WideString& scope1) {
    // Open moves past rules that are full or can no longer be reached and never goes back. That
    // works because their scopes only grow here, and it saves reading the full ones again for each
    // stack. The first scope is handed back so that the caller can extend it without a second
    // read.
    for (; shared.Open < shared.Rules.size(); ++shared.Open) {
        ComPtr<IPCB_Rule> rule = InterfaceOfHandle<IPCB_Rule>(shared.Rules[shared.Open]);
        if (rule && ScopesWithin(*rule, cSharedScopeLimit, scope1)) return rule;
    }
    return nullptr;
}

void TPadsTranslator::AddToNoThermalRule(const TPadStack& stack, const AnsiString& name, bool isVia) {
    const AnsiString text = NameText(name);
    TSharedRules& shared = isVia ? NoThermalViaRules : NoThermalPadRules;
    WideString scope;
    // Joins the rule that still has room; only when there is none does a new one get made, with
    // this stack as its first condition. Pads and vias keep separate lists, so a shared rule does
    // not mix the two.
    if (ComPtr<IPCB_Rule> rule = OpenSharedRule(shared, scope)) {
        ExtendScope(*rule, scope, isVia ? PadStackScope(stack, text, true) : "(Name=" + QuoteScopeName(text) + ")");
        return;
    }
    ComPtr<IPCB_Rule> host = NewRule(6);
    if (!host) return;
    ComPtr<IPCB_PowerPlaneConnectStyleRule> p = RuleAs<IPCB_PowerPlaneConnectStyleRule>(*host);
    if (!p) return DestroyRule(*host);
    host->SetScope1Expression(AnsiToWide(PadStackScope(stack, text, isVia)));
    AnsiString ruleName = RuleKindDescription(6) + (isVia ? " - vias with no thermal" : " - pads with no thermal");
    MakeUniqueRuleName(ruleName);
    host->SetName(AnsiToWide(ruleName));
    host->SetComment(AnsiToWide(isVia ? cViaNoThermal : cPadNoThermal));
    p->SetConnectStyle(2);
    if (!AddRuleToBoard(*host)) return DestroyRule(*host);
    TPCBHandle handle = nullptr;
    host->GetHandle(handle);
    // The handle is stored only after the board took the rule, so a destroyed one is not offered
    // to later stacks.
    shared.Rules.push_back(handle);
    if (LogsEvents()) LogMessage("Created " + RuleKindDescription(6) + " for: " + text + ".", cPadsEvent);
}

void TPadsTranslator::CreatePadPlaneClearanceRule(const TPadStack& stack, const AnsiString& name) {
    double clearance = 0;
    if (!stack.GetAntiPadClearance(clearance)) return;
    // The list is chosen by the converted value, so clearances that convert to the same host
    // length share rules. The first stack with a clearance finds its list empty and creates the
    // rule.
    const int32_t c = ToBoardLength(clearance);
    const AnsiString text = NameText(name);
    // Only the rules of the same clearance are candidates: one list each.
    TSharedRules& shared = PadPlaneClearanceRules[c];
    WideString scope;
    if (ComPtr<IPCB_Rule> rule = OpenSharedRule(shared, scope)) {
        ExtendScope(*rule, scope, "(Name=" + QuoteScopeName(text) + ")");
        return;
    }
    ComPtr<IPCB_Rule> host = NewRule(12);
    if (!host) return;
    ComPtr<IPCB_PowerPlaneClearanceRule> p = RuleAs<IPCB_PowerPlaneClearanceRule>(*host);
    if (!p) return DestroyRule(*host);
    host->SetScope1Expression(AnsiToWide(PadStackScope(stack, text, false)));
    p->SetClearance(c);
    AnsiString ruleName = RuleKindDescription(12) + " for " + text;
    MakeUniqueRuleName(ruleName);
    host->SetName(AnsiToWide(ruleName));
    host->SetComment(AnsiToWide(cPadPlaneClearance));
    if (!AddRuleToBoard(*host)) return DestroyRule(*host);
    TPCBHandle handle = nullptr;
    host->GetHandle(handle);
    shared.Rules.push_back(handle);
    if (LogsEvents()) LogMessage("Created " + RuleKindDescription(12) + " for: " + text + ".", cPadsEvent);
}

// ---------------------------------------------------------------------------
// What the part and route steps call per pad and per via

void TPadsTranslator::ApplyPadRules(IPCB_Pad& pad, const TPadStack& stack, bool thermal, bool noThermal,
                                    const AnsiString& name) {
    // Rules are the board's: footprints of a library get their masks only.
    if (!Structure->IsDecalLibrary()) {
        // Thermal wins if both flags are set, and with neither set there is no connect rule. The
        // plane clearance does not depend on them.
        if (thermal)
            CreateThermalRule(stack, name, false);
        else if (noThermal)
            AddToNoThermalRule(stack, name, false);
        CreatePadPlaneClearanceRule(stack, name);
    }
    SetPadMasks(pad, stack, name);
}

void TPadsTranslator::CreateViaThermalRule(const TPadsVia& via, const AnsiString& name) {
    CreateThermalRule(via, name, true);
}

void TPadsTranslator::CreateViaNoThermalRule(const TPadsVia& via, const AnsiString& name) {
    AddToNoThermalRule(via, name, true);
}

void TPadsTranslator::SetPadMasks(IPCB_Pad& pad, const TPadStack& stack, const AnsiString& padName) {
    ComPtr<IPCB_PadEx> ex = ComPtr<IPCB_Pad>(&pad).as<IPCB_PadEx>();
    if (!ex) return;
    const int32_t paste = ToBoardLength(stack.GetPasteMaskExpansion() / 2);
    if (paste != 0) {
        TPCBPadCache cache;
        ex->GetPadCache(cache);
        cache.PasteMaskExpansion = paste;
        cache.PasteMaskExpansionMode = 2;
        ex->SetPadCache(cache);
        if (LogsEvents()) LogMessage("Changed 'Paste Mask Expansion' attribute for pad : " + padName + ".", cPadsEvent);
    }
    const int32_t solder = ToBoardLength(stack.GetSolderMaskExpansion() / 2);
    if (solder == 0) return;
    uint8_t mode = 0;
    pad.GetMode(mode);
    int32_t smallest = 0;
    // The shortest side is the limit for a negative expansion. Modes 0 and 1 take the top size for
    // the whole pad; mode 2 looks at the top and bottom layers, not at those between. In any other
    // mode it stays 0, so each negative value tents the pad.
    if (mode == 0 || mode == 1) {
        TCoord x = 0, y = 0;
        pad.GetTopXSize(x);
        pad.GetTopYSize(y);
        smallest = std::min(x, y);
    } else if (mode == 2) {
        TCoord tx = 0, ty = 0, bx = 0, by = 0;
        pad.GetXSizeOnLayer(TopLayer, tx);
        pad.GetYSizeOnLayer(TopLayer, ty);
        pad.GetXSizeOnLayer(BottomLayer, bx);
        pad.GetYSizeOnLayer(BottomLayer, by);
        // A side counts only if both its sizes are positive. Top 600000 by 400000 with an empty
        // bottom gives 400000; with both sides empty the solder mask is left unchanged.
        const bool top = tx > 0 && ty > 0, bottom = bx > 0 && by > 0;
        if (!top && !bottom) return;
        smallest = top && bottom ? std::min({tx, ty, bx, by}) : top ? std::min(tx, ty) : std::min(bx, by);
    }
    // With a shortest side of 400000, -100000 is set as an expansion, while -400000 tents the pad.
    // Positive values are always set.
    if (solder >= 0 || std::abs(solder) < smallest) {
        TPCBPadCache cache;
        // Read again after the paste change, so that writing the cache back keeps the paste values
        // set above and alters the two solder fields only.
        ex->GetPadCache(cache);
        cache.SolderMaskExpansion = solder;
        cache.SolderMaskExpansionMode = 2;
        ex->SetPadCache(cache);
        if (LogsEvents()) LogMessage("Changed 'Solder Mask Expansion' attribute for pad : " + padName + ".", cPadsEvent);
    } else {
        ex->SetTenting(true);
        if (LogsEvents()) LogMessage("Tented pad : " + padName + ".", cPadsEvent);
    }
}

void TPadsTranslator::ApplyViaMask(TPCBHandle handle, const TPadsVia& definition) {
    ComPtr<IPCB_Via> via = InterfaceOfHandle<IPCB_Via>(handle);
    if (!via) return;
    const int32_t v = ToBoardLength(definition.GetSolderMaskExpansion() / 2);
    if (v == 0) return;
    TCoord x = 0, y = 0, size = 0;
    via->GetX(x);
    via->GetY(y);
    via->GetSize(size);
    const AnsiString where = CoordXToText(x) + "; " + CoordYToText(y) + ") .";
    // The same test as for pads, turned round: at size 240000 a value of -240000 tents the via and
    // -100000 is set as its expansion.
    if (v < 0 && std::abs(v) >= size) {
        via->SetTenting(true);
        if (LogsEvents()) LogMessage("Tented via at: " + where, cPadsEvent);
        return;
    }
    TPCBViaCache cache;
    // The cache is read first and written back whole, so fields other than the two changed here
    // keep their values.
    via->GetViaCache(cache);
    cache.SolderMaskExpansion = v;
    cache.SolderMaskExpansionMode = 2;
    via->SetViaCache(cache);
    if (LogsEvents()) LogMessage("Changed 'Solder Mask Expansion' attribute for via at: " + where, cPadsEvent);
}
