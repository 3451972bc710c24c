// The PADS design-rule model: the rule collection, rules with their scopes
// and value sets, net classes, pin-pair groups, the scope code that orders
// rules, scope matching and the thermal-rule list of the translators.
#pragma once

#include <bitset>
#include <cstdint>
#include <vector>

#include "PadsModel.h"

// Scope types.
constexpr uint8_t cPadsScopeDefault = 0;
constexpr uint8_t cPadsScopeNetClass = 1;
constexpr uint8_t cPadsScopeNet = 2;
constexpr uint8_t cPadsScopeGroup = 3;
constexpr uint8_t cPadsScopeConnection = 4;
constexpr uint8_t cPadsScopeLayer = 5;

// Rule kinds.
constexpr uint8_t cPadsRuleClearance = 0;
constexpr uint8_t cPadsRuleRoute = 1;
constexpr uint8_t cPadsRuleHighSpeed = 2;
constexpr uint8_t cPadsRuleDiffPair = 3;

struct TPadsRuleScope {
    uint8_t ScopeType = cPadsScopeDefault;
    AnsiString ScopeName;
};

struct TDiffPairScopeLayerGapWidth {
    AnsiString LayerName;
    int32_t Gap = 0;
    int32_t Width = 0;
};

// The 39 clearance values, in the order of their words.
constexpr int cPadsClearanceValueCount = 39;
extern const char* const cPadsClearanceWords[cPadsClearanceValueCount];
struct TPadsClearanceValues {
    std::array<double, cPadsClearanceValueCount> Values{};
};

// A yes/no option of a route rule: given once its word appeared.
struct TPadsRuleFlag {
    uint8_t Given = 0;
    char Letter = 0;
};

constexpr int cPadsRouteFlagCount = 9;
extern const char* const cPadsRouteFlagWords[cPadsRouteFlagCount];
struct TPadsRouteValues {
    int32_t LengthMinimizationType = 0;
    std::array<TPadsRuleFlag, cPadsRouteFlagCount> Flags{};
    int32_t RoutePriority = 0;
    std::bitset<256> ValidLayers;
    int32_t MaxNumberOfVias = 0;
};

constexpr int cPadsHighSpeedValueCount = 15;
extern const char* const cPadsHighSpeedWords[cPadsHighSpeedValueCount];
struct TPadsHighSpeedValues {
    std::array<double, cPadsHighSpeedValueCount> Values{};
    TPadsRuleFlag ShieldNet;
    int32_t MaxNumberOfVias = 0;
};

struct TPadsDiffPairValues {
    double MinLength = 0;
    double MaxLength = 0;
    double Gap = 0;
    double MaxObstacleSize = 0;
    int32_t MaxObstacleNumber = 0;
    int32_t Width = 0;
};

class TPadsRule : public TPADSItem {
public:
    explicit TPadsRule(TPadsRulesCollection* collection);

    // Primary clearance 0..10 (the first ten and COPPER_TO_COPPER); 0 else.
    double GetClearance(int index) const;
    bool AllClearancesEqual() const;
    bool IsSpecificScope() const;
    // 0: the FOR scope, 1: the AGAINST scope.
    TPADSItem* GetScopeObject(int which) const;
    void UpdateScopeCode();
    void ComputeMainClearance();

    uint8_t ScopeCode = 0;
    double MainClearance = 0;
    AnsiString RuleName;
    uint8_t Kind = cPadsRuleClearance;
    TPadsRuleScope ForScope;
    TPadsRuleScope AgainstScope;
    TPadsRuleScope LayerScope;
    std::vector<TDiffPairScopeLayerGapWidth> LayerGapWidths;
    TPadsClearanceValues Clearance;
    TPadsRouteValues Route;
    TPadsHighSpeedValues HighSpeed;
    TPadsDiffPairValues DiffPair;
    bool Translated = false;
};

class TRulesList : public TList_AutoDestructItems {
public:
    // Computes the scope code (and the main clearance of a clearance rule),
    // then appends.
    int AddRule(TPadsRule* rule);
    TPadsRule* Rule(int index) const { return ItemAs<TPadsRule>(index); }
};

class TPadsNetClass : public TPADSItem {
public:
    explicit TPadsNetClass(TPadsRulesCollection* collection);
    ~TPadsNetClass() override;
    bool MatchesScope(const TPadsRuleScope& scope) const override;
    TStringList* Nets;  // owned
};

class TPadsPinPairGroup : public TPADSItem {
public:
    explicit TPadsPinPairGroup(TPadsRulesCollection* collection);
    ~TPadsPinPairGroup() override;
    bool MatchesScope(const TPadsRuleScope& scope) const override;
    bool AllPairsOnNet(const AnsiString& netName) const;
    bool InNetClass(const AnsiString& className) const;
    TStringList* PinPairs;  // owned; "PinA,PinB"
};

class TPadsRulesCollection : public TPADSItem {
public:
    explicit TPadsRulesCollection(TPadsFileStructure* root);
    ~TPadsRulesCollection() override;
    void SetRulesSorted(bool sorted);

    uint8_t RulesSorted = 0;
    TStringList_AutoDestructObjects* NetClasses;
    TStringList_AutoDestructObjects* PinPairGroups;
    TRulesList* RuleList;
    TStringList* ViaTypes;  // via word, rule in the object slot (not owned)
};

// Splits "PinA,PinB" at the first comma; the second part keeps at most 255
// characters.
void SplitPinPair(const AnsiString& pair, AnsiString& pinA, AnsiString& pinB);

// Thermal values the rule translation recorded for a pad stack or via.
class TThermalDataItem : public TPadsObject {
public:
    uint8_t IsVia = 0;
    std::array<int32_t, 4> Values{};
};

class TPadsThermalRulesStringList : public TStringList_AutoDestructObjects {
public:
    TPadsThermalRulesStringList() : TStringList_AutoDestructObjects(false, true) {}
    // Adds the pair when the name is absent; otherwise frees item and
    // answers 0.
    int AddThermalDataItemObject(const AnsiString& name, TThermalDataItem* item);
};
