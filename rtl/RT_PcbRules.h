// Wrappers of the host's design rules at three levels of detail, the rule
// scopes, and the building of scope expressions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "RT_CoordRect.h"
#include "RT_PcbObjects.h"

// The full rule record.
class TPcbRule : public TPCBObject {
public:
    explicit TPcbRule(PcbHandle handle = nullptr);

    uint8_t RuleByte1 = 0, RuleByte2 = 0, RuleByte3 = 0, RuleByte4 = 0, RuleByte5 = 0, RuleByte6 = 0, RuleByte7 = 0;
    ShortString RuleText1, RuleText2, RuleText3, RuleText4;
    uint8_t RuleByte8 = 0, RuleByte9 = 0;
    int32_t RuleValue1 = 0, RuleValue2 = 0, RuleValue3 = 0, RuleValue4 = 0;
    ShortString RuleText5, RuleText6, RuleText7, RuleText8, RuleText9, RuleText10;

    int32_t Exchange(uint8_t direction) override;
};

// A rule with its kind, name and two scope expressions. New rules cover
// "All" in both scopes, on the multi layer.
class TPcbRuleEx : public TPCBObject {
public:
    explicit TPcbRuleEx(PcbHandle handle = nullptr);

    uint8_t RuleKind = 0;
    ShortString Name;
    uint8_t RuleExByte1 = 0;
    int32_t RuleExValue = -1;
    uint8_t RuleExByte2 = 0;
    ShortString Scope1Expression;
    ShortString Scope2Expression;

    // Empties both scope expressions (they are "All" only until then).
    void ClearScopes();

    // The kind record first; its failure (1) ends the exchange before the
    // name is touched.
    int32_t Exchange(uint8_t direction) override;
};

#pragma pack(push, 1)
// One structured part of a rule scope (275 bytes); its fields travel one by
// one.
struct TPcbSubScope {
    uint8_t SubScopeKind = 0;
    PcbShortString SubScopeName{};
    uint8_t SubScopeByte1 = 0;
    uint8_t SubScopeByte2 = 0;
    int32_t SubScopeValue1 = 0;
    int32_t SubScopeValue2 = 0;
    int32_t SubScopeValue3 = 0;
    int32_t SubScopeValue4 = 0;
};
#pragma pack(pop)
static_assert(sizeof(TPcbSubScope) == 275);

// The sub-scopes of one scope of a rule (0 the first scope, 1 the second).
class TPcbScope {
public:
    TPcbScope(PcbHandle rule, uint8_t scopeNumber) : RuleHandle(rule), ScopeNumber(scopeNumber) {}

    PcbHandle RuleHandle;
    uint8_t ScopeNumber;

    size_t Count() const { return items_.size(); }
    TPcbSubScope& Items(size_t i) { return items_[i]; }
    const TPcbSubScope& Items(size_t i) const { return items_[i]; }
    void Add(const TPcbSubScope& subScope) { items_.push_back(subScope); }
    // A sub-scope of a kind naming an object (a class, a net ...), further
    // values 0.
    void Add(uint8_t kind, const ShortString& name);
    void Clear() { items_.clear(); }

    // A store (0 or 2) replaces the host's sub-scopes with these and answers
    // 0; a fetch replaces these with the host's and answers 1 when the host
    // has none.
    int32_t Exchange(uint8_t direction);

private:
    std::vector<TPcbSubScope> items_;
};

// A rule whose two scopes are lists of sub-scopes.
class TPcbRuleExt : public TPCBObject {
public:
    explicit TPcbRuleExt(PcbHandle handle = nullptr);

    uint8_t RuleKind = 0;
    ShortString Name;
    uint8_t RuleExtByte1 = 0;
    uint8_t RuleExtByte2 = 0;
    TPcbScope Scope1;
    TPcbScope Scope2;

    int32_t Exchange(uint8_t direction) override;
};

// The values of a placement-confinement rule (kind 22): a kind value whose
// meaning the host keeps, the area, and the layer. They travel after the
// rule itself as kind, least X, least Y, greatest X, greatest Y, layer.
struct TPcbConfinement {
    uint8_t Kind = 0;
    TCoordRect Area;
    TV7_Layer Layer;
    int32_t Exchange(uint8_t direction, PcbHandle rule);
};

// ---------------------------------------------------------------------------
// Scope expressions
//
// Names come from foreign files and may hold any character. In an expression
// a name is always a quoted literal in which a quote is doubled, so that no
// name can close the literal and change what the rule covers.

// 'name' with each ' doubled.
AnsiString QuoteScopeName(const AnsiString& name);
// function('name'), for instance InNet('GND').
AnsiString ScopeFunction(const AnsiString& function, const AnsiString& name);
inline AnsiString ScopeInNet(const AnsiString& net) { return ScopeFunction("InNet", net); }

// The expressions that together cover a list of nets: InNet('a') Or
// InNet('b') ..., each within the host's 255 characters, as many as the nets
// need. A net whose own term does not fit in one expression cannot be put in
// any and is listed apart.
struct TNetScopeSplit {
    std::vector<ShortString> Expressions;
    std::vector<AnsiString> Unscoped;
    bool Split() const { return Expressions.size() > 1; }
};
TNetScopeSplit BuildNetScopeExpressions(const std::vector<AnsiString>& nets, size_t maxLength = 255);

// The rules made for a list of nets (the importers' road): one rule per
// expression of BuildNetScopeExpressions, each named after the wanted name,
// the second and later with "_2", "_3" ... so that the split shows on the
// board; Message tells the importer what was split or left out.
struct TNetRuleSet {
    std::vector<PcbHandle> Rules;
    std::vector<ShortString> Names;
    std::vector<AnsiString> Unscoped;
    AnsiString Message;
    bool Split() const { return Rules.size() > 1; }
};
// Each rule is created with the kind, fetched, named and scoped (first scope;
// the second stays "All"), stored, given its constraint values by
// storeConstraints (may be empty) and added to the board.
TNetRuleSet CreateNetScopedRules(PcbHandle board, uint8_t ruleKind, const ShortString& name,
                                 const std::vector<AnsiString>& nets,
                                 const std::function<void(PcbHandle rule)>& storeConstraints);
