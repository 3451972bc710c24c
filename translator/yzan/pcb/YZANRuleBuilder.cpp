/*
 * Turns the clearance attributes of a read design and netlist into a list of pending rules and
 * writes that list into the board. BuildRules drives it: the sources are visited from the
 * narrowest (one component) to the widest (the whole design), and their attributes end in AddRule,
 * which folds a rule of the same kind and scopes into the one already listed. The plane rules
 * follow and note the pad classes their scopes name, which are then created on the board. The
 * board-wide defaults are worked out from the finished list, so they come after the other
 * collecting steps. MergeIntoBoard comes last and walks the list backwards.
 */
#include "YZANRuleBuilder.h"

#include <algorithm>
#include <cmath>

#include "OrvelAsciiFile.h"
#include "PCB_Interfaces.h"
#include "RT_PcbBinding.h"
#include "RT_PcbGroups.h"
#include "RT_PcbPrimitives.h"
#include "RT_PcbRules.h"

namespace {

// These are the host's own rule numbers: they go to PCBRuleFactory and are compared with what
// GetRuleKind returns, so they cannot be renumbered here.
constexpr uint8_t cClearanceRule = 0;
constexpr uint8_t cComponentClearanceRule = 24;

// A null Suffix marks a kind without a rule, while an empty one means a rule with no name suffix
// and no object filter. AddRule reads the suffix without a null test, so its check of the kind
// must keep out each null row.
struct TAttrRule {
    const char* Suffix;
    const char* Filter1;
    const char* Filter2;
};

// By attribute rule kind 0..11; kinds 0, 1 and 8 make no rule.
const TAttrRule cAttrRules[12] = {
    {nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr},
    {"", "", ""},
    {"", "", ""},
    {"HoleToHole", "(IsVia Or IsThruPin)", "(IsVia Or IsThruPin)"},
    {"LineToLine", "IsWire", "IsWire"},
    {"PadToLine", "IsPad", "IsWire"},
    {"PadToPad", "IsPad", "IsPad"},
    {nullptr, nullptr, nullptr},
    {"ViaToLine", "IsVia", "IsWire"},
    {"ViaToPad", "IsVia", "IsPad"},
    {"ViaToVia", "IsVia", "IsVia"},
};

const char* HostKindName(uint8_t kind) { return kind == cComponentClearanceRule ? "ComponentClearance" : "Clearance"; }

// The kinds taken from lists that are not wide. Kinds 3 and 4 are left out, so they come from
// layer definitions and the design only, apart from the kind 3 that BuildRules picks from
// components itself. Kinds above 11 pass here and are dropped by AddRule.
bool InObjectSet(int32_t kind) { return kind == 2 || kind == 5 || kind == 6 || kind == 7 || kind >= 9; }

AnsiString InScope(const char* function, const AnsiString& name) {
    return AnsiString(function) + "(" + QuoteScopeName(name) + ")";
}

}  // namespace

void TPowerPlaneClearanceRule::Apply(IPCB_Rule* rule) const {
    // The conversion gives an empty pointer when the rule lacks this interface, and the rule is
    // then left as it is.
    ComPtr<IPCB_PowerPlaneClearanceRule> plane = ComPtr<IPCB_Rule>(rule).as<IPCB_PowerPlaneClearanceRule>();
    if (!plane) return;
    plane->SetScope1Expression(AnsiToWide(Scope1));
    plane->SetClearance(Value);
}

void TPowerPlaneConnectStyleRule::Apply(IPCB_Rule* rule) const {
    ComPtr<IPCB_PowerPlaneConnectStyleRule> plane = ComPtr<IPCB_Rule>(rule).as<IPCB_PowerPlaneConnectStyleRule>();
    if (!plane) return;
    plane->SetScope1Expression(AnsiToWide(Scope1));
    plane->SetConnectStyle(ConnectStyle);
    // The relief values belong to style 0 alone; for a direct or missing connection the rule keeps
    // those it has.
    if (ConnectStyle != 0) return;
    plane->SetReliefEntries(ConductorCount);
    plane->SetReliefConductorWidth(ConductorWidth);
    plane->SetReliefExpansion(Expansion);
    plane->SetReliefAirGap(AirGap);
}

TPCBRuleBuilder::TPCBRuleBuilder(ComPtr<IPCB_Board> board, TOrvelAsciiFile& root) : board_(std::move(board)), root_(root) {}

AnsiString TPCBRuleBuilder::JoinScopes(const AnsiString& a, const AnsiString& b) {
    if (!a.empty() && !b.empty()) return a + " And " + b;
    return a.empty() ? b : a;
}

// Scopes are compared without regard to case but in order: a rule for A against B is not found
// when asking for B against A. The pointer returned still belongs to Rules.
TRule* TPCBRuleBuilder::FindRule(uint8_t kind, const AnsiString& scope1, const AnsiString& scope2) const {
    for (const auto& rule : Rules)
        if (rule->Kind == kind && SameText(rule->Scope1, scope1) && SameText(rule->Scope2, scope2)) return rule.get();
    return nullptr;
}

// For kind 6 on a net GND, the base name Net(GND) becomes Clearance_Net(GND)_PadToLine, scope 1 is
// the InNet term joined with IsPad, and scope 2, whose base is empty, is just IsWire. A scope
// still empty after joining becomes All.
void TPCBRuleBuilder::AddRule(const TOrvelAttr& attr, AnsiString name, const AnsiString& scope2Base,
                              const AnsiString& scope1Base) {
    const int32_t k = attr.GetRuleKind();
    // This keeps the table index in range as well as skipping the kinds without a rule.
    if (k < 2 || k > 11 || k == 8) return;
    const TAttrRule& table = cAttrRules[k];
    const uint8_t hostKind = k == 3 ? cComponentClearanceRule : cClearanceRule;
    if (*table.Suffix) name += "_" + AnsiString(table.Suffix);
    AnsiString scope1 = JoinScopes(scope1Base, table.Filter1), scope2 = JoinScopes(scope2Base, table.Filter2);
    if (scope1.empty()) scope1 = "All";
    if (scope2.empty()) scope2 = "All";
    const int32_t value = attr.GetValueAsCoord();
    // The name plays no part in the search, so the first rule found keeps its name: 10 and then 8
    // for the same scopes leaves one rule of 8 under the first name.
    if (TRule* found = FindRule(hostKind, scope1, scope2)) {
        found->Value = std::min(found->Value, value);  // the smaller clearance wins
        return;
    }
    auto rule = std::make_unique<TRule>();
    rule->Kind = hostKind;
    rule->Name = AnsiString(HostKindName(hostKind)) + "_" + name;
    rule->Scope1 = scope1;
    rule->Scope2 = scope2;
    rule->Value = value;
    Rules.push_back(std::move(rule));
}

// Two passes put the plain clearance (kind 2) behind the more specific kinds of the same list. As
// the merge runs backwards, the plain rule then reaches the board before them. Kind 2 is taken
// whether wide is set or not.
void TPCBRuleBuilder::AddAttrs(const TOrvelAttrList& attrs, bool wide, const AnsiString& name,
                               const AnsiString& scope2Base, const AnsiString& scope1Base) {
    for (const auto& attr : attrs) {
        const int32_t k = attr->GetRuleKind();
        if (k != 2 && k != 0 && (wide || InObjectSet(k))) AddRule(*attr, name, scope2Base, scope1Base);
    }
    for (const auto& attr : attrs)
        if (attr->GetRuleKind() == 2) AddRule(*attr, name, scope2Base, scope1Base);
}

// An empty result stands for each way this can fail, from a missing board or library to a layer
// the host does not know; callers skip the layer then.
AnsiString TPCBRuleBuilder::HostLayerName(int32_t layerNumber) const {
    if (!board_ || !root_.Library) return AnsiString();
    IPCB_LayerStack* rawStack = nullptr;
    if (FAILED(board_->GetLayerStack(rawStack)) || !rawStack) return AnsiString();
    // The call hands over a reference in the raw pointer; attach takes it without adding another,
    // so it is released on return.
    ComPtr<IPCB_LayerStack> stack = ComPtr<IPCB_LayerStack>::attach(rawStack);
    IPCB_LayerObject* rawLayer = nullptr;
    if (FAILED(stack->LayerObject(root_.Library->GetHostLayer(layerNumber), rawLayer)) || !rawLayer) return AnsiString();
    WideString name;
    ComPtr<IPCB_LayerObject>::attach(rawLayer)->GetName(name);
    return WideToAnsiString(name);
}

// The layer term is joined to both scopes. For net GND on a layer Top the name is Net(GND)_Top,
// scope 1 asks for the net and the layer, and scope 2 for the layer alone. Layer references are
// resolved through the design, so a netlist without a design gives no rules here.
void TPCBRuleBuilder::AddLayerAttrs(const std::vector<std::unique_ptr<TOrvelLayerAttrs>>& records, const AnsiString& name,
                                    const AnsiString& scope2Base, const AnsiString& scope1Base) {
    const TOrvelPCBDesign* design = root_.OwnedDesign.get();
    if (!design) return;
    for (const auto& record : records) {
        const TOrvelLayerDef* definition = design->FindLayerDef(record->LayerRef);
        if (!definition) continue;
        const AnsiString layerName = HostLayerName(definition->LayerNumber);
        if (layerName.empty()) continue;
        const AnsiString onLayer = InScope("ExistsOnLayer", layerName);
        AddAttrs(record->Attrs, false, name + "_" + layerName, JoinScopes(scope2Base, onLayer),
                 JoinScopes(scope1Base, onLayer));
    }
}

void TPCBRuleBuilder::AddPlaneRules() {
    const TOrvelPCBDesign* design = root_.OwnedDesign.get();
    bool planes = false;
    if (design && design->PlaneLayers) {
        // Starts as true so that a call that leaves it unset counts as no plane layers.
        bool empty = true;
        design->PlaneLayers->IsEmpty(empty);
        planes = !empty;
    }
    std::vector<const TOrvelPadStyleDef*> styles;
    if (design) design->GetUsedPadStyles(styles);
    if (planes)
        for (const TOrvelPadStyleDef* style : styles) {
            // Such a style is covered by the general PlaneClearance rule below.
            if (style->UseGlobalSwell) continue;
            auto rule = std::make_unique<TPowerPlaneClearanceRule>();
            rule->Name = "PadClr_" + style->Name.str();
            rule->Scope1 = InScope("InPadClass", style->Name.str());
            rule->Value = style->LocalSwell;
            // The scope names a pad class that AddPadClasses has yet to create. The set keeps one
            // entry for a style that gets both a clearance and a connect rule.
            padClassNames_.insert(style->Name.str());
            Rules.push_back(std::move(rule));
        }
    // Added even without plane layers or a design; the value is 0 when there is no design header.
    auto clearance = std::make_unique<TPowerPlaneClearanceRule>();
    clearance->Name = "PlaneClearance";
    clearance->Scope1 = "All";
    clearance->Value = design && design->Header ? design->Header->PlaneSwell : 0;
    Rules.push_back(std::move(clearance));
    if (!planes) return;
    for (const TOrvelPadStyleDef* style : styles) {
        // The first shape with layer type 2 decides the connection; a style without one gets no
        // connect rule.
        const TOrvelShapeByLayer* shape = nullptr;
        for (const auto& s : style->Shapes)
            if (s->LayerType == 2) {
                shape = s.get();
                break;
            }
        if (!shape) continue;
        auto rule = std::make_unique<TPowerPlaneConnectStyleRule>();
        rule->Name = "PadTherm_" + style->Name.str();
        rule->Scope1 = InScope("InPadClass", style->Name.str());
        switch (shape->ShapeType) {
            case skThrm2: case skThrm2_90: rule->ConnectStyle = 0, rule->ConductorCount = 2; break;
            case skThrm4: case skThrm4_45: rule->ConnectStyle = 0, rule->ConductorCount = 4; break;
            case skDirect: rule->ConnectStyle = 1; break;
            default: rule->ConnectStyle = 2; break;
        }
        if (rule->ConnectStyle == 0) {
            rule->ConductorWidth = shape->SpokeWidth;
            // Both are differences of diameters halved to give a width on one side. With a hole of
            // 30, an inside diameter of 50 and an outside one of 80, the expansion is 10 and the
            // air gap 15. Dividing by 2.0 keeps the half until nearbyint rounds it.
            rule->Expansion = static_cast<int32_t>(std::nearbyint((shape->InsideDiam - style->HoleDiam) / 2.0));
            rule->AirGap = static_cast<int32_t>(std::nearbyint((shape->OutsideDiam - shape->InsideDiam) / 2.0));
        }
        padClassNames_.insert(style->Name.str());
        Rules.push_back(std::move(rule));
    }
}

// Works from the names AddPlaneRules gathered, so it must run after it. A style that no pad uses
// gets no class.
void TPCBRuleBuilder::AddPadClasses() {
    const TOrvelPCBDesign* design = root_.OwnedDesign.get();
    if (!design || !board_) return;
    TPCBHandle boardHandle = nullptr;
    board_->GetHandle(boardHandle);
    for (const AnsiString& name : padClassNames_) {
        const std::vector<PcbHandle>* pads = design->GetPadsOfStyle(name);
        if (!pads || pads->empty()) continue;
        TPCBObjectClass padClass(Pcb_CreateClassObject(3));
        if (!padClass.Handle) continue;
        padClass.Exchange(cPcbFetch);
        padClass.Name = ShortString(name);
        padClass.Members.Clear();
        for (PcbHandle pad : *pads) {
            TPcbPad wrapper(pad);
            // The pad's name can be read from the wrapper only after this fetch.
            wrapper.Exchange(cPcbFetch);
            padClass.Members.AddObject(wrapper.Name.str(), pad);
        }
        // The name and members were changed in the wrapper only; this writes them to the host
        // object before it joins the board.
        padClass.Exchange(cPcbStore);
        Pcb_AddObjectToContainer(boardHandle, padClass.Handle);
    }
}

// For clearances of 8, 6 and 10 with none scoped All against All, this adds a board-wide rule of
// 6. A kind with no rules gets no default, and one that already has a board-wide rule is left
// alone. The exact comparison with All works because AddRule writes that very spelling.
void TPCBRuleBuilder::AddDefaultRules() {
    for (uint8_t kind : {cClearanceRule, cComponentClearanceRule}) {
        bool any = false, hasDefault = false;
        int32_t smallest = 0;
        for (const auto& rule : Rules) {
            if (rule->Kind != kind) continue;
            smallest = any ? std::min(smallest, rule->Value) : rule->Value;
            any = true;
            hasDefault |= rule->Scope1 == "All" && rule->Scope2 == "All";
        }
        if (!any || hasDefault) continue;
        auto rule = std::make_unique<TRule>();
        rule->Kind = kind;
        rule->Name = HostKindName(kind);
        rule->Scope1 = rule->Scope2 = "All";
        rule->Value = smallest;
        Rules.push_back(std::move(rule));
    }
}

void TPCBRuleBuilder::MergeIntoBoard() {
    ComPtr<IPCB_ServerInterface> server = HostPcbServer();
    if (!board_ || !server) return;
    TPCBHandle boardHandle = nullptr;
    board_->GetHandle(boardHandle);
    // The board's rules are gathered first and the iterator is destroyed before anything is added,
    // so the walk never runs over a changing board.
    std::vector<ComPtr<IPCB_Rule>> existing;
    std::set<AnsiString> names;
    PcbHandle it = Pcb_CreateIterator(boardHandle, eRuleObject, 0, NoLayer);
    for (PcbHandle h = it ? Pcb_GetFirstObject(it) : nullptr; h; h = Pcb_GetNextObject(it))
        if (ComPtr<IPCB_Rule> rule = HostInterfaceOf<IPCB_Rule>(h)) {
            WideString name;
            rule->GetName(name);
            names.insert(UpperCase(WideToAnsiString(name)));
            existing.push_back(std::move(rule));
        }
    if (it) Pcb_DestroyIterator(it);
    // With onlySmaller a gap is lowered but not raised: 10 on the board and 8 in the file gives 8,
    // while 8 and 10 leaves 8. Without it the value is written outright.
    auto setGap = [](IPCB_Rule* rule, int32_t value, bool onlySmaller) {
        if (ComPtr<IPCB_ClearanceConstraint> c = ComPtr<IPCB_Rule>(rule).as<IPCB_ClearanceConstraint>()) {
            TCoord gap = 0;
            c->GetGap(gap);
            if (!onlySmaller || gap > value) c->SetGap(value);
        } else if (ComPtr<IPCB_ComponentClearanceConstraint> cc =
                       ComPtr<IPCB_Rule>(rule).as<IPCB_ComponentClearanceConstraint>()) {
            TCoord gap = 0;
            cc->GetGap(gap);
            if (!onlySmaller || gap > value) cc->SetGap(value);
        }
    };
    // Going backwards, the defaults appended last are handled first and the component rules last.
    for (auto pending = Rules.rbegin(); pending != Rules.rend(); ++pending) {
        const TRule& rule = **pending;
        IPCB_Rule* match = nullptr;
        for (const auto& candidate : existing) {
            int32_t kind = -1;
            WideString s1, s2;
            candidate->GetRuleKind(kind);
            candidate->GetScope1Expression(s1);
            candidate->GetScope2Expression(s2);
            // The comparison is virtual: plane rules look at the kind and the first scope only.
            if (rule.Matches(kind, WideToAnsiString(s1), WideToAnsiString(s2))) {
                match = candidate.get();
                break;
            }
        }
        // An existing rule keeps the smaller gap, the board-wide one too: a
        // file must not loosen what the board already demands.
        if (match) {
            if (rule.Kind == cClearanceRule || rule.Kind == cComponentClearanceRule) setGap(match, rule.Value, true);
            else rule.Apply(match);
            continue;
        }
        IPCB_Rule* raw = nullptr;
        // A rule the host will not create is passed over and the rest still go in.
        if (FAILED(server->PCBRuleFactory(rule.Kind, raw)) || !raw) continue;
        ComPtr<IPCB_Rule> created = ComPtr<IPCB_Rule>::attach(raw);
        AnsiString name = rule.Name;
        // Names are held in upper case, so the test ignores case. If Clearance_Design is taken,
        // Clearance_Design_1 is tried, then Clearance_Design_2, until one is free.
        for (int32_t n = 1; names.count(UpperCase(name)); ++n) name = rule.Name + "_" + IntToStr(n);
        names.insert(UpperCase(name));
        created->SetName(AnsiToWide(name));
        created->SetScope1Expression(AnsiToWide(rule.Scope1));
        created->SetScope2Expression(AnsiToWide(rule.Scope2));
        if (rule.Kind == cClearanceRule) created->SetNetScope(2);
        // A new rule takes the file's value whatever gap the factory gave it.
        if (rule.Kind == cClearanceRule || rule.Kind == cComponentClearanceRule) setGap(created.get(), rule.Value, false);
        else rule.Apply(created.get());
        board_->AddPCBObject(created.get());
        // Later entries of the list are matched against this rule too, so an equal one updates it
        // instead of adding a second.
        existing.push_back(created);
    }
}

void TPCBRuleBuilder::BuildRules() {
    const TOrvelNetlist* netlist = root_.OwnedNetlist.get();
    if (netlist) {
        for (const auto& instance : netlist->CompInsts) {
            const AnsiString n = instance->Name.str();
            // Only kind 3 is taken from a component, and AddRule is called directly because
            // AddAttrs would drop that kind from a list that is not wide. The empty second scope
            // becomes All: this component against everything.
            for (const auto& attr : instance->Attrs)
                if (attr->GetRuleKind() == 3) AddRule(*attr, "Component(" + n + ")", "", InScope("InComponent", n));
        }
        for (const auto& pair : netlist->ClassToClass) {
            const AnsiString c1 = pair->FirstClass.str(), c2 = pair->SecondClass.str();
            const AnsiString name = "NetClass(" + c1 + ")-NetClass(" + c2 + ")";
            // The records tied to a layer go in ahead of the pair's own attributes, the narrower
            // scope first; nets and net classes below keep the same order.
            AddLayerAttrs(pair->LayerAttrs, name, InScope("InNetClass", c2), InScope("InNetClass", c1));
            AddAttrs(pair->Attrs, false, name, InScope("InNetClass", c2), InScope("InNetClass", c1));
        }
        for (const auto& net : netlist->Nets) {
            const AnsiString n = net->Name.str();
            AddLayerAttrs(net->LayerAttrs, "Net(" + n + ")", "", InScope("InNet", n));
            AddAttrs(net->Attrs, false, "Net(" + n + ")", "", InScope("InNet", n));
        }
        for (const auto& netClass : netlist->NetClasses) {
            const AnsiString c = netClass->Name.str();
            AddLayerAttrs(netClass->LayerAttrs, "NetClass(" + c + ")", "", InScope("InNetClass", c));
            AddAttrs(netClass->Attrs, false, "NetClass(" + c + ")", "", InScope("InNetClass", c));
        }
    }
    if (const TOrvelPCBDesign* design = root_.OwnedDesign.get())
        for (const auto& definition : design->LayerDefs) {
            const AnsiString layerName = HostLayerName(definition->LayerNumber);
            if (layerName.empty()) continue;
            const AnsiString onLayer = InScope("ExistsOnLayer", layerName);
            // Both scopes are the layer itself, and the wide list lets kinds 3 and 4 through.
            AddAttrs(definition->Attrs, true, layerName, onLayer, onLayer);
        }
    // The empty scopes become All, so a plain clearance here is the board-wide rule that spares
    // AddDefaultRules from adding one.
    if (netlist) AddAttrs(netlist->Attrs, true, "Design", "", "");
    AddPlaneRules();
    AddPadClasses();
    AddDefaultRules();
    MergeIntoBoard();
}
