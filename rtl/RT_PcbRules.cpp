/*
 * Carries design rules between the wrapper objects and the host, and turns a list of nets into
 * rules. The rule wrappers hand a direction code and the addresses of their own fields to the
 * host's query calls, so the same code serves fetch and store. A rule with sub-scope lists passes
 * its handle and the direction on to its two scopes. CreateNetScopedRules sits on top: it has the
 * nets packed into expressions of limited length, then creates and fills a rule for an expression
 * through TPcbRuleEx.
 */
#include "RT_PcbRules.h"

#include "RT_PcbBinding.h"
#include "SysUtils.h"

// --- rule ------------------------------------------------------------------

TPcbRule::TPcbRule(PcbHandle handle) : TPCBObject(handle) { ObjectKind = eRuleObject; }

int32_t TPcbRule::Exchange(uint8_t d) {
    ExchangeBitFields(d);
    return Pcb_QueryRule(d, Handle, &RuleByte1, &RuleByte2, &RuleByte3, &RuleByte4, &RuleByte5, &RuleByte6, &RuleByte7,
                         PcbText(RuleText1), PcbText(RuleText2), PcbText(RuleText3), PcbText(RuleText4), &RuleByte8,
                         &RuleByte9, &RuleValue1, &RuleValue2, &RuleValue3, &RuleValue4, PcbText(RuleText5),
                         PcbText(RuleText6), PcbText(RuleText7), PcbText(RuleText8), PcbText(RuleText9),
                         PcbText(RuleText10));
}

TPcbRuleEx::TPcbRuleEx(PcbHandle handle) : TPCBObject(handle), Scope1Expression("All"), Scope2Expression("All") {
    ObjectKind = eRuleObject;
    Layer = MultiLayer;
}

void TPcbRuleEx::ClearScopes() {
    Scope1Expression = "";
    Scope2Expression = "";
}

int32_t TPcbRuleEx::Exchange(uint8_t d) {
    ExchangeBitFields(d);
    int32_t result = Pcb_QueryRuleEx(d, Handle, &RuleKind, &RuleExByte1, &RuleExValue, &RuleExByte2,
                                     PcbText(Scope1Expression), PcbText(Scope2Expression));
    if (result == 1) return 1;
    return Pcb_QueryRuleExtEx(d, Handle, PcbText(Name));
}

// --- scopes ----------------------------------------------------------------

void TPcbScope::Add(uint8_t kind, const ShortString& name) {
    TPcbSubScope s;
    s.SubScopeKind = kind;
    s.SubScopeName.Assign(name.str());
    items_.push_back(s);
}

int32_t TPcbScope::Exchange(uint8_t d) {
    if (d == cPcbStore || d == cPcbStorePlaced) {
        // The host's list is emptied before the adds, so an empty items_ leaves the scope with no
        // sub-scopes at all.
        Pcb_SetState_DeleteAllSubScopes(RuleHandle, ScopeNumber);
        for (const TPcbSubScope& s : items_) {
            // The host call gets the address of this local copy, so the name held in items_ cannot
            // change through it.
            PcbShortString name = s.SubScopeName;
            Pcb_SetState_AddSubscope(RuleHandle, ScopeNumber, s.SubScopeKind, &name, s.SubScopeByte1, s.SubScopeByte2,
                                     s.SubScopeValue1, s.SubScopeValue2, s.SubScopeValue3, s.SubScopeValue4);
        }
    }
    if (d != cPcbFetch) return 0;
    // Clearing before the count is asked means that an answer of 1 also leaves this list empty.
    // The test for n <= 0 must come before reserve, because a negative count cast to size_t would
    // ask for an enormous block.
    items_.clear();
    int32_t n = Pcb_GetState_SubScopesCount(RuleHandle, ScopeNumber);
    if (n <= 0) return 1;
    items_.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        // A new s on each pass starts with zeroed fields, so nothing of the previous sub-scope can
        // carry over.
        TPcbSubScope s;
        Pcb_GetState_SubscopeAt(RuleHandle, ScopeNumber, i, &s.SubScopeKind, &s.SubScopeName, &s.SubScopeByte1,
                                &s.SubScopeByte2, &s.SubScopeValue1, &s.SubScopeValue2, &s.SubScopeValue3,
                                &s.SubScopeValue4);
        items_.push_back(s);
    }
    return 0;
}

TPcbRuleExt::TPcbRuleExt(PcbHandle handle) : TPCBObject(handle), Scope1(handle, 0), Scope2(handle, 1) {
    ObjectKind = eRuleObject;
}

int32_t TPcbRuleExt::Exchange(uint8_t d) {
    ExchangeBitFields(d);
    if (Pcb_QueryRuleExt(d, Handle, &RuleKind, &RuleExtByte1, &RuleExtByte2) == 1) return 1;
    int32_t result = Pcb_QueryRuleExtEx(d, Handle, PcbText(Name));
    if (result != 1) {
        // The scopes took their handle at construction, when it may still have been null, so it is
        // renewed before they use it. Their own answers are dropped: a fetch that finds no
        // sub-scopes does not make the rule's exchange fail.
        Scope1.RuleHandle = Handle;
        Scope2.RuleHandle = Handle;
        Scope1.Exchange(d);
        Scope2.Exchange(d);
    }
    return result;
}

// --- scope expressions -----------------------------------------------------

int32_t TPcbConfinement::Exchange(uint8_t direction, PcbHandle rule) {
    uint32_t layer = Layer.Value;
    int32_t result =
        Pcb_QueryRuleConfinementConstraint(direction, rule, &Kind, &Area.Left, &Area.Bottom, &Area.Right, &Area.Top, &layer);
    Layer = TV7_Layer(layer);
    return result;
}

AnsiString QuoteScopeName(const AnsiString& name) {
    AnsiString quoted = "'";
    for (char c : name) {
        quoted += c;
        // The name A'B comes out as 'A''B'.
        if (c == '\'') quoted += '\'';
    }
    return quoted + "'";
}

AnsiString ScopeFunction(const AnsiString& function, const AnsiString& name) {
    return function + "(" + QuoteScopeName(name) + ")";
}

TNetScopeSplit BuildNetScopeExpressions(const std::vector<AnsiString>& nets, size_t maxLength) {
    static const AnsiString cOr = " Or ";
    TNetScopeSplit split;
    AnsiString current;
    for (const AnsiString& net : nets) {
        AnsiString term = ScopeInNet(net);
        // InNet('') takes 9 characters by itself, so at a limit of 255 a name without quotes may
        // have up to 246; each quote in it costs one more.
        if (term.size() > maxLength) {
            split.Unscoped.push_back(net);
            continue;
        }
        // Terms are packed in list order. With a limit of 30 and terms of 12, two fit (12 + 4 + 12
        // = 28), and a third would need 44, so it opens the next expression.
        if (!current.empty() && current.size() + cOr.size() + term.size() <= maxLength) {
            current += cOr + term;
            continue;
        }
        if (!current.empty()) split.Expressions.emplace_back(current);
        current = term;
    }
    if (!current.empty()) split.Expressions.emplace_back(current);
    return split;
}

TNetRuleSet CreateNetScopedRules(PcbHandle board, uint8_t ruleKind, const ShortString& name,
                                 const std::vector<AnsiString>& nets,
                                 const std::function<void(PcbHandle rule)>& storeConstraints) {
    TNetRuleSet set;
    TNetScopeSplit split = BuildNetScopeExpressions(nets);
    set.Unscoped = split.Unscoped;
    for (size_t i = 0; i < split.Expressions.size(); ++i) {
        PcbHandle rule = Pcb_CreateRuleObject(ruleKind);
        if (!rule) break;
        AnsiString suffix = i == 0 ? AnsiString() : "_" + IntToStr(static_cast<int64_t>(i + 1));
        // The name is cut before the suffix goes on: with "_2" it keeps at most 253 characters, so
        // the number that tells the rules apart is not lost at 255.
        ShortString ruleName = CutShortString(name, 255 - suffix.size()).str() + suffix;
        TPcbRuleEx wrapper(rule);
        // The fetch fills the wrapper with the new rule's own values; without it the store would
        // write the wrapper's defaults, such as RuleExValue -1, over them.
        wrapper.Exchange(cPcbFetch);
        wrapper.Name = ruleName;
        wrapper.Scope1Expression = split.Expressions[i];
        wrapper.Exchange(cPcbStore);
        if (storeConstraints) storeConstraints(rule);
        Pcb_AddObjectToContainer(board, rule);
        set.Rules.push_back(rule);
        set.Names.push_back(ruleName);
    }
    if (set.Rules.size() > 1)
        set.Message = Format("Rule %s covers %d nets: split into %d rules",
                             {name.str(), static_cast<int64_t>(nets.size()), static_cast<int64_t>(set.Rules.size())});
    for (const AnsiString& net : set.Unscoped) {
        if (!set.Message.empty()) set.Message += "; ";
        set.Message += Format("net name too long for a rule scope of %s: %s", {name.str(), net});
    }
    return set;
}
