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

struct TRule {
    uint8_t Kind = 0;
    AnsiString Name;
    AnsiString Scope1;
    AnsiString Scope2;
    int32_t Value = 0;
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
    void AddDefaultRules();
    void MergeIntoBoard();

    ComPtr<IPCB_Board> board_;
    TOrvelAsciiFile& root_;
};
