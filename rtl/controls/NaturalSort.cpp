/*
 * Orders two texts by value when both are numbers, token by token when both contain numeric
 * characters, and otherwise as plain text without regard to case. NaturalCompare drives the rest:
 * NextToken eats its blank-free copies from the front until a pair of tokens differs.
 */
#include "NaturalSort.h"

#include <algorithm>

#include "SysUtils.h"

namespace {

// With "." counted as numeric, "1.25" stays one token; "1.2.3" does too, but fails to parse and is
// compared as text.
bool IsNumericChar(char c) { return (c >= '0' && c <= '9') || c == '.'; }
bool IsSignChar(char c) { return c == '+' || c == '-'; }
int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

}  // namespace

int CompareFloats(double a, double b) {
    if (a > b) return 1;
    if (a < b) return -1;
    return 0;
}

bool TryParseNumber(const AnsiString& text, double& value) {
    if (text.empty()) {
        value = 0;
        return true;
    }
    if (!IsNumericChar(text[0]) && !IsSignChar(text[0])) return false;
    try {
        return TryStrToFloat(text, value);
    } catch (...) {
        return false;
    }
}

bool ContainsNumeric(const AnsiString& text) { return std::any_of(text.begin(), text.end(), IsNumericChar); }

void RemoveBlanks(AnsiString& text) { text.erase(std::remove(text.begin(), text.end(), ' '), text.end()); }

AnsiString NextToken(AnsiString& text, bool allowSign) {
    AnsiString prefix;
    if (allowSign && !text.empty() && IsSignChar(text[0])) {
        prefix = text.substr(0, 1);
        text.erase(0, 1);
    }
    // A sign with nothing after it is a token by itself. Otherwise at least one character is
    // taken, so repeated calls reach the empty text.
    if (text.empty()) return prefix;
    const bool numeric = IsNumericChar(text[0]);
    size_t n = 1;
    while (n < text.size() && IsNumericChar(text[n]) == numeric) ++n;
    AnsiString token = prefix + text.substr(0, n);
    text.erase(0, n);
    return token;
}

int NaturalCompare(const AnsiString& a, const AnsiString& b) {
    if (a == b) return 0;
    double x = 0, y = 0;
    if (TryParseNumber(a, x) && TryParseNumber(b, y)) return CompareFloats(x, y);
    if (ContainsNumeric(a) && ContainsNumeric(b)) {
        AnsiString restA = a, restB = b;
        RemoveBlanks(restA);
        RemoveBlanks(restB);
        AnsiString tokenA, tokenB;
        bool first = true;
        do {
            tokenA = NextToken(restA, first);
            tokenB = NextToken(restB, first);
            first = false;
            // Tokens that differ only in letter case are passed over too, so
            // that "Sheet10" and "sheet9" are still ordered by their numbers.
        } while (AnsiCompareText(tokenA, tokenB) == 0 && !(tokenA.empty() && tokenB.empty()));
        // "R9" and "R10" part at 9 and 10, giving -1. "R 10" and "R10" run out together; two empty
        // tokens count as zero, giving 0.
        if (TryParseNumber(tokenA, x) && TryParseNumber(tokenB, y)) return CompareFloats(x, y);
        return Sign(AnsiCompareText(tokenA, tokenB));
    }
    return Sign(AnsiCompareText(a, b));
}
