// The rule-scope language of the PCB editor: the texts of a rule's first and
// second scope ("All", "InNet('GND') And IsVia", ...). The check accepts the
// conditions the editor knows, joined by " And " and " Or " and grouped by
// parentheses, and lists the names they refer to.
#pragma once

#include <string>
#include <vector>

namespace qelpcb {

struct ScopeReference {
    std::string Kind;  // Net, NetClass, FromTo, FromToClass, DifferentialPair, Layer, Name
    std::string Name;  // unquoted
};

// True when the whole text is one expression of the language; references
// then holds what it names, in text order. An empty text is no expression.
bool ParseScopeExpression(const std::string& text, std::vector<ScopeReference>& references, std::string* error = nullptr);

}  // namespace qelpcb
