// Clearance and component-spacing rules from the Y-ZAN clearance attributes
// of components, class pairs, nets, net classes, layers and the design,
// merged into the rules the board already has: an existing rule of the same
// kind and scopes keeps the smaller gap.
#pragma once

#include <memory>
#include <set>
#include <vector>

#include "OrvelDesign.h"

class TOrvelAsciiFile;
struct IPCB_Board;

struct IPCB_Rule;

struct TRule {
    virtual ~TRule() = default;
    // The values of the rule beyond kind, name, scopes and gap.
    virtual void Apply(IPCB_Rule*) const {}
    virtual bool Matches(int32_t kind, const AnsiString& scope1, const AnsiString& scope2) const {
        return kind == Kind && SameText(scope1, Scope1) && SameText(scope2, Scope2);
    }

    uint8_t Kind = 0;
    AnsiString Name;
    AnsiString Scope1;
    AnsiString Scope2;
    int32_t Value = 0;
};

// Plane rules have one scope.
struct TUnaryRule : TRule {
    bool Matches(int32_t kind, const AnsiString& scope1, const AnsiString&) const override {
        return kind == Kind && SameText(scope1, Scope1);
    }
};

struct TPowerPlaneClearanceRule : TUnaryRule {
    TPowerPlaneClearanceRule() { Kind = 12; }
    void Apply(IPCB_Rule* rule) const override;
};

struct TPowerPlaneConnectStyleRule : TUnaryRule {
    TPowerPlaneConnectStyleRule() { Kind = 6; }
    void Apply(IPCB_Rule* rule) const override;

    uint8_t ConnectStyle = 2;  // 0 relief, 1 direct, 2 no connect
    int32_t ConductorCount = 0;
    int32_t ConductorWidth = 0;
    int32_t AirGap = 0;
    int32_t Expansion = 0;
};

class TPCBRuleBuilder {
public:
    TPCBRuleBuilder(ComPtr<IPCB_Board> board, TOrvelAsciiFile& root);
    void BuildRules();

    // A then " And " then B; the one that is not empty when the other is.
    static AnsiString JoinScopes(const AnsiString& a, const AnsiString& b);

    std::vector<std::unique_ptr<TRule>> Rules;

private:
    void AddRule(const TOrvelAttr& attr, AnsiString name, const AnsiString& scope2Base, const AnsiString& scope1Base);
    TRule* FindRule(uint8_t kind, const AnsiString& scope1, const AnsiString& scope2) const;
    // Every clearance attribute but "Clearance" itself, then "Clearance".
    void AddAttrs(const TOrvelAttrList& attrs, bool wide, const AnsiString& name, const AnsiString& scope2Base,
                  const AnsiString& scope1Base);
    void AddLayerAttrs(const std::vector<std::unique_ptr<TOrvelLayerAttrs>>& records, const AnsiString& name,
                       const AnsiString& scope2Base, const AnsiString& scope1Base);
    AnsiString HostLayerName(int32_t layerNumber) const;
    void AddPlaneRules();
    void AddPadClasses();
    void AddDefaultRules();
    void MergeIntoBoard();

    ComPtr<IPCB_Board> board_;
    TOrvelAsciiFile& root_;
    std::set<AnsiString> padClassNames_;
};
