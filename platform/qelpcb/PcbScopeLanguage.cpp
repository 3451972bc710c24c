/*
 * Checks the text of a rule scope by recursive descent and collects the names it quotes.
 * ParseScopeExpression puts a Parser over the text; Run reads one Expression, which alternates
 * Term and Joiner, and a Term in parentheses goes back into Expression. The methods share one read
 * position, at_, and the first error recorded in error_. No tree is built: the result is a yes or
 * no plus the list of names, so And and Or are read from left to right with no precedence.
 */
#include "PcbScopeLanguage.h"

#include <cctype>
#include <cstdlib>

namespace qelpcb {

namespace {

// Compares whole words without regard to case. Both must end together, so InNet does not match
// InNetClass and the order of the tables in Term does not matter.
bool SameWord(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && !b[i];
}

class Parser {
public:
    Parser(const std::string& text, std::vector<ScopeReference>& refs) : s_(text), refs_(refs) {}

    bool Run(std::string& error) {
        SkipBlanks();
        if (!Expression()) {
            error = error_.empty() ? "cannot read the expression at " + std::to_string(at_) : error_;
            return false;
        }
        SkipBlanks();
        // Expression stops at the first text it cannot join, so leftovers mean failure: "IsVia
        // IsTrack" ends after IsVia and is reported from position 6.
        if (at_ != s_.size()) {
            error = "unexpected text at " + std::to_string(at_) + ": " + s_.substr(at_, 20);
            return false;
        }
        return true;
    }

private:
    // Both are references: the text and the list must outlive the parser.
    const std::string& s_;
    std::vector<ScopeReference>& refs_;
    size_t at_ = 0;
    int depth_ = 0;
    std::string error_;

    void SkipBlanks() {
        while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t')) ++at_;
    }
    std::string Word() {
        const size_t start = at_;
        while (at_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[at_])) || s_[at_] == '_')) ++at_;
        return s_.substr(start, at_ - start);
    }
    bool Fail(const std::string& why) {
        // The innermost failure is recorded first and knows the exact position, so callers further
        // out do not overwrite it.
        if (error_.empty()) error_ = why + " at " + std::to_string(at_);
        return false;
    }
    // A joining word between two terms; the position stays when none follows.
    bool Joiner() {
        const size_t keep = at_;
        SkipBlanks();
        if (at_ == keep) return false;
        const std::string w = Word();
        // The word needs a blank before it and a space after it. In "IsVia And" nothing follows
        // And, so the position goes back to 5 and Run reports the word as unexpected text.
        if ((SameWord(w, "And") || SameWord(w, "Or")) && at_ < s_.size() && s_[at_] == ' ') return true;
        at_ = keep;
        return false;
    }
    bool Expression() {
        // Bounds the recursion through Term. The outermost expression counts as 1, so 63 nested
        // parentheses pass and the 64th fails.
        if (++depth_ > 64) return Fail("nested too deeply");
        bool ok = Term();
        while (ok && Joiner()) {
            SkipBlanks();
            ok = Term();
        }
        --depth_;
        return ok;
    }
    bool Quoted(std::string& out) {
        if (at_ >= s_.size() || s_[at_] != '\'') return Fail("a quoted name expected");
        ++at_;
        out.clear();
        while (at_ < s_.size()) {
            if (s_[at_] == '\'') {
                // A doubled quote stands for one quote inside the name: 'A''B' gives A'B. A single
                // one ends the name, so '' alone is an empty name and is accepted.
                if (at_ + 1 < s_.size() && s_[at_ + 1] == '\'') {
                    out += '\'';
                    at_ += 2;
                    continue;
                }
                ++at_;
                return true;
            }
            out += s_[at_++];
        }
        return Fail("an unclosed quoted name");
    }
    bool Number() {
        const size_t start = at_;
        if (at_ < s_.size() && (s_[at_] == '-' || s_[at_] == '+')) ++at_;
        bool digits = false;
        while (at_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[at_])) || s_[at_] == '.' ||
                                   s_[at_] == 'e' || s_[at_] == 'E')) {
            digits = digits || std::isdigit(static_cast<unsigned char>(s_[at_]));
            ++at_;
        }
        if (!digits) {
            at_ = start;
            return Fail("a number expected");
        }
        const std::string n = s_.substr(start, at_ - start);
        char* end = nullptr;
        std::strtod(n.c_str(), &end);
        // The scan above only gathers characters; strtod must use them all. "1.2.3" is gathered
        // whole, but strtod stops at the second point.
        if (!end || *end) return Fail("a bad number");
        // A unit may follow a length.
        const size_t keep = at_;
        const std::string unit = Word();
        // The unit has to follow the digits directly. Another word is left unread for the caller:
        // "HoleSize=10cm" ends at position 11 and Run then reports "cm".
        if (!unit.empty() && !SameWord(unit, "mil") && !SameWord(unit, "mm")) at_ = keep;
        return true;
    }
    bool Term() {
        if (at_ >= s_.size()) return Fail("a condition expected");
        if (s_[at_] == '(') {
            ++at_;
            SkipBlanks();
            if (!Expression()) return false;
            SkipBlanks();
            if (at_ >= s_.size() || s_[at_] != ')') return Fail("a closing parenthesis expected");
            ++at_;
            return true;
        }
        const size_t start = at_;
        const std::string w = Word();
        if (w.empty()) return Fail("a condition expected");
        static const char* const kPlain[] = {"All",   "OnTopLayer", "OnBottomLayer", "IsVia", "IsThruPin",
                                             "IsSMTPin", "IsFill",  "InPolygon",     "IsTrack", "IsArc"};
        for (const char* k : kPlain)
            if (SameWord(w, k)) return true;
        static const struct {
            const char* Function;
            const char* Kind;
        } kFunctions[] = {{"OnLayer", "Layer"},         {"InNetClass", "NetClass"}, {"InNet", "Net"},
                          {"InFromToClass", "FromToClass"}, {"InFromTo", "FromTo"},
                          {"InDifferentialPair", "DifferentialPair"}};
        for (const auto& f : kFunctions) {
            if (!SameWord(w, f.Function)) continue;
            // No blanks are skipped from here to the closing parenthesis, so "InNet ('GND')" is
            // refused.
            if (at_ >= s_.size() || s_[at_] != '(') return Fail("'(' expected after " + w);
            ++at_;
            std::string name;
            if (!Quoted(name)) return false;
            if (at_ >= s_.size() || s_[at_] != ')') return Fail("')' expected after the name");
            ++at_;
            refs_.push_back({f.Kind, name});
            return true;
        }
        // Comparisons: Name='..', ViaDiameter=number, HoleSize=number.
        if (at_ < s_.size() && s_[at_] == '=') {
            ++at_;
            if (SameWord(w, "Name")) {
                std::string name;
                if (!Quoted(name)) return false;
                refs_.push_back({"Name", name});
                return true;
            }
            if (SameWord(w, "ViaDiameter") || SameWord(w, "HoleSize")) return Number();
        }
        // Going back to the start makes the error point at the word itself and not behind it.
        at_ = start;
        return Fail("unknown condition '" + w + "'");
    }
};

}  // namespace

bool ParseScopeExpression(const std::string& text, std::vector<ScopeReference>& references, std::string* error) {
    references.clear();
    std::string why;
    Parser parser(text, references);
    const bool ok = parser.Run(why);
    // Names read before the failure are dropped, so a caller never sees a partial list.
    if (!ok) references.clear();
    if (error) *error = ok ? std::string() : why;
    return ok;
}

}  // namespace qelpcb
