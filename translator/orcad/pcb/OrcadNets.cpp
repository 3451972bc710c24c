// Nets: one host net per OrCAD net record, and the rules each net's own
// constraints become (width, topology, per-layer clearance, routing layers).
#include <unordered_map>

#include "OrcadHost.h"
#include "OrcadTranslator.h"
#include "PCB_Interfaces.h"
#include "RT_PcbBinding.h"
#include "RT_PcbGroups.h"
#include "RT_PcbRules.h"
#include "ReportManager.h"

namespace {

// A new rule of a kind scoped to one net in its first scope.
PcbHandle NewNetRule(uint8_t kind, const AnsiString& name, const AnsiString& scope1, const AnsiString& scope2) {
    // The fetch fills the wrapper first, so fields not set here go back as the host had them. An
    // empty name leaves the host's own. The rule is not on the board yet; the caller adds it.
    TPcbRuleEx rule(Pcb_CreateRuleObject(kind));
    if (!rule.Handle) return nullptr;
    rule.Exchange(cPcbFetch);
    if (!name.empty()) rule.Name = ShortString(name);
    rule.ClearScopes();
    rule.Scope1Expression = ShortString(scope1);
    rule.Scope2Expression = ShortString(scope2);
    rule.Exchange(cPcbStore);
    return rule.Handle;
}

}  // namespace

// The callback's answer steers the walk: it returns false once a net matches, which ends the
// search. Null means no net has exactly this name.
PcbHandle TOrcadTranslator::FindNetByName(const AnsiString& name) const {
    PcbHandle found = nullptr;
    TPcbNet net;
    ForEachBoardObject(boardHandle_, eNetObject, [&](PcbHandle h) {
        net.Handle = h;
        net.Exchange(cPcbFetch);
        if (net.Name.str() == name) found = h;
        return !found;
    });
    return found;
}

bool TOrcadTranslator::TranslateNets() {
    if (Report) Report->StartImportSection(1);
    // The board's nets by name, so that each record finds its net at once;
    // the first net of a name wins, as a walk over the board would find it.
    std::unordered_map<AnsiString, PcbHandle> byName;
    {
        TPcbNet net;
        ForEachBoardObject(boardHandle_, eNetObject, [&](PcbHandle h) {
            net.Handle = h;
            net.Exchange(cPcbFetch);
            byName.emplace(net.Name.str(), h);
            return true;
        });
    }
    for (size_t i = 0; i < model_->Nets.size(); ++i) {
        const TRecordBody& record = model_->Nets[i]->Body;
        const int32_t number = static_cast<int32_t>(i + 1);
        // Passing through ShortString cuts the name as the host's field would, so a long name
        // still matches the key read back from the board.
        const AnsiString name = ShortString(model_->NameAt(I32(&record, 0))).str();
        PcbHandle handle = nullptr;
        // An existing net is reused, and so is one created for an earlier record of the same name,
        // because new nets are entered in the map too.
        if (auto it = byName.find(name); it != byName.end()) {
            handle = it->second;
        } else {
            TPcbNet net(Pcb_CreateObject(eNetObject));
            if (net.Handle) {
                Pcb_AddObjectToContainer(boardHandle_, net.Handle);
                net.Exchange(cPcbFetch);
                net.Name = ShortString(name);
                net.Exchange(cPcbStore);
                if (Report) Report->AddImportEvent(1, net.Handle);
                handle = net.Handle;
                byName.emplace(name, handle);
            }
        }
        // Stored under the record number, counted from 1. When no net could be made the entry is
        // null, and the record gets no rules.
        netHandles_[number] = handle;
        if (handle) {
            AddNetWidthRule(name, OrcadToCoord(I32(&record, 16)), OrcadToCoord(I32(&record, 24)));
            AddNetTopologyRule(name, U8(&record, 31));
            // This bit spares most of the work: without it the attribute list would be searched
            // for each net.
            if (U8(&record, 41) & 0x20) AddNetLayerClearances(name, number);
            // A mask of -1 has all bits set and so restricts nothing; such a net needs no layer
            // rule.
            if (I32(&record, 12) != -1) AddNetRoutingLayers(name, record);
        }
        StepProgress();
    }
    return true;
}

// Files a rule under its three widths so that AddNetWidthRule can find the earliest usable one
// quickly. Rules for all nets matter by their lowest index alone; the others are grouped by scope
// length, which tells whether another net still fits.
void TOrcadTranslator::IndexWidthRule(size_t index) {
    const TWidthRule& w = widthRules_[index];
    TWidthRuleSet& set = widthRuleSets_[{w.Minimum, w.Preferred, w.Maximum}];
    if (w.All)
        set.FirstAll = std::min(set.FirstAll, index);
    else
        set.ByScopeLength[w.ScopeLength].insert(index);
}

// A net whose limits equal the general ones gets no rule. Otherwise it joins an existing rule with
// the same widths, and a new rule is made when none can take it. The preferred width is the
// minimum throughout.
void TOrcadTranslator::AddNetWidthRule(const AnsiString& net, int32_t minimum, int32_t maximum) {
    if (minimum == Options.MinimumWidth && maximum == Options.MaximumWidth) return;
    // The board's width rules are read once, when the first net needs them. After that the list is
    // kept up to date here, so width rules added elsewhere later would not be noticed.
    if (!widthRulesRead_) {
        widthRulesRead_ = true;
        TPcbRuleEx rule;
        ForEachBoardObject(boardHandle_, eRuleObject, [&](PcbHandle h) {
            rule.Handle = h;
            rule.Exchange(cPcbFetch);
            if (rule.RuleKind != 2) return true;
            TWidthRule w{h, 0, 0, 0, rule.Scope1Expression.size(), rule.Scope1Expression.str() == "All"};
            Pcb_QueryRuleMaxMinWidthConstraintExt(cPcbFetch, h, &w.Maximum, &w.Minimum, &w.Preferred);
            widthRules_.push_back(w);
            IndexWidthRule(widthRules_.size() - 1);
            return true;
        });
    }
    const AnsiString term = " Or " + ScopeInNet(net);
    // The first rule of these widths takes the net: one that covers all
    // nets already does, another one while its scope has room.
    if (auto found = widthRuleSets_.find({minimum, minimum, maximum}); found != widthRuleSets_.end()) {
        TWidthRuleSet& set = found->second;
        size_t first = set.FirstAll;
        for (const auto& [length, rules] : set.ByScopeLength) {
            // A scope holds 255 characters. With a term of 20, a scope of 235 still takes it and
            // one of 236 does not; since lengths run upwards, the longer ones can be skipped too.
            if (length + term.size() >= 256) break;
            if (!rules.empty()) first = std::min(first, *rules.begin());
        }
        // An all-nets rule settles the matter when it comes before every rule with room. If a rule
        // with room comes earlier, that one is extended instead.
        if (first != SIZE_MAX && first == set.FirstAll) return;
        if (first != SIZE_MAX) {
            TWidthRule& w = widthRules_[first];
            TPcbRuleEx rule(w.Handle);
            rule.Exchange(cPcbFetch);
            rule.Scope1Expression = ShortString(rule.Scope1Expression.str() + term);
            rule.Exchange(cPcbStore);
            // The rule has grown, so its index moves to the group of its new length. The old group
            // is there because the index was found in it, and it is dropped when empty.
            auto old = set.ByScopeLength.find(w.ScopeLength);
            old->second.erase(first);
            if (old->second.empty()) set.ByScopeLength.erase(old);
            w.ScopeLength = rule.Scope1Expression.size();
            set.ByScopeLength[w.ScopeLength].insert(first);
            return;
        }
    }
    const AnsiString scope = ScopeInNet(net);
    PcbHandle h = NewNetRule(2, UniqueRuleName("Net_Width", 2), scope, AnsiString());
    if (!h) return;
    if (Report) Report->AddImportEvent(0, h);
    Pcb_AddObjectToContainer(boardHandle_, h);
    int32_t mx = maximum, mn = minimum, pref = minimum;
    Pcb_QueryRuleMaxMinWidthConstraintExt(cPcbStore, h, &mx, &mn, &pref);
    // The recorded length is capped at 255, the most the stored scope can hold, so later room
    // checks agree with the rule itself.
    widthRules_.push_back({h, minimum, maximum, minimum, std::min<size_t>(scope.size(), 255), false});
    IndexWidthRule(widthRules_.size() - 1);
}

// The flags are tested in a fixed order and the first one set wins: 0x06 has both 0x02 and 0x04
// and gives 2. No flag, or a result equal to the default, adds no rule.
void TOrcadTranslator::AddNetTopologyRule(const AnsiString& net, uint8_t flags) {
    const uint8_t topology = flags & 0x40   ? 3
                             : flags & 0x02 ? 2
                             : flags & 0x04 ? 1
                             : flags & 0x10 ? 0
                                            : defaultTopology_;
    if (topology == defaultTopology_) return;
    PcbHandle h = NewNetRule(7, AnsiString(), ScopeInNet(net), AnsiString());
    if (!h) return;
    if (Report) Report->AddImportEvent(0, h);
    Pcb_AddObjectToContainer(boardHandle_, h);
    uint8_t value = topology;
    Pcb_QueryRuleRoutingTopologyRule(cPcbStore, h, &value);
}

// Picks the attributes with this net's number and one tag of three bytes. Each gives a clearance
// between the net on that layer, in the first scope, and whatever lies on the same layer, in the
// second. Attributes on unmapped layers are skipped.
void TOrcadTranslator::AddNetLayerClearances(const AnsiString& net, int32_t number) {
    for (const auto& a : model_->Attributes) {
        const TRecordBody* b = &a->Body;
        if (U8(b, 0) != 16 || U8(b, 1) != 11 || U8(b, 2) != 6 || I16(b, 4) != number) continue;
        const TV7_Layer layer = MapLayer(I16(b, 6));
        if (IsNoLayer(layer)) continue;
        const AnsiString onLayer = ScopeFunction("OnLayer", LayerToStringById(layer));
        PcbHandle h = NewNetRule(0, AnsiString(), onLayer + " And " + ScopeInNet(net), onLayer);
        if (!h) continue;
        int32_t gap = OrcadToCoord(I32(b, 16));
        Pcb_QueryRuleClearanceConstraint(cPcbStore, h, &gap);
        if (Report) Report->AddImportEvent(0, h);
        Pcb_AddObjectToContainer(boardHandle_, h);
    }
}

// The first net with a mask sets the reference, and its rule applies to all nets; later nets get a
// rule only where their mask differs. Masks 3, 3 and 5 thus give one general rule, nothing, and
// one rule for the third net.
void TOrcadTranslator::AddNetRoutingLayers(const AnsiString& net, const TRecordBody& record) {
    const int32_t mask = I32(&record, 12);
    if (referenceMask_ != -1 && mask == referenceMask_) return;
    ComPtr<IPCB_ServerInterface> server = OrcadPcbServer();
    if (!server) return;
    IPCB_Rule* raw = nullptr;
    if (FAILED(server->PCBRuleFactory(9, raw)) || !raw) return;
    ComPtr<IPCB_Rule> rule = ComPtr<IPCB_Rule>::attach(raw);
    rule->SetScope1Expression(AnsiToWide(referenceMask_ == -1 ? AnsiString("All") : ScopeInNet(net)));
    if (ComPtr<IPCB_RoutingLayersRule> layers = rule.as<IPCB_RoutingLayersRule>()) {
        for (int32_t i = 1; i <= 30; ++i) {
            const TV7_Layer layer = MapLayer(i);
            // Bit 0 stands for layer 1, so mask 5 enables layers 1 and 3. The unsigned cast keeps
            // the sign bit out of the shift.
            if (IsSignalLayer(layer)) layers->SetLayerEnabled(layer, (static_cast<uint32_t>(mask) >> (i - 1)) & 1);
        }
    }
    TPCBHandle handle = nullptr;
    rule->GetHandle(handle);
    if (Report) Report->AddImportEvent(0, handle);
    Pcb_AddObjectToContainer(boardHandle_, handle);
    // Set after the rule is on the board: if the rule could not be made, the next net tries again
    // to become the reference.
    if (referenceMask_ == -1) referenceMask_ = mask;
}
