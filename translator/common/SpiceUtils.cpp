/*
 * Converts between numbers and SPICE text, and breaks library text into lines and tokens. The
 * parsers for reals and percentages measure the readable start of a text with FloatPrefix and pass
 * just that to ReadFloat; unreadable text gives 0, not an error. For library text,
 * ReadTextFileLines fills a list, JoinSpiceContinuationLines folds it in place, and NextSpiceToken
 * eats a line from the front. No state is kept between calls.
 */
#include "SpiceUtils.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "ByteOrderMark.h"
#include "Classes.h"
#include "RT_ImportHostServices.h"
#include "SysUtils.h"

namespace {

// The first row whose atLeast is reached wins, so rows must run from large to small. atLeast lies
// just under the divisor so that rounding cannot overflow the digits: 999.96 becomes 0.99996 and
// prints "1.000k", not "1000.0".
struct TScale {
    long double atLeast;
    long double divisor;
    const char* suffix;
};

// Tested from the top: 999.5 already writes as "1.000k".
const TScale kScales[] = {{9.995e17L, 1e18L, "e18"}, {9.995e14L, 1e15L, "e15"}, {9.995e11L, 1e12L, "t"},
                          {9.995e8L, 1e9L, "g"},     {999500.0L, 1e6L, "meg"},  {999.5L, 1e3L, "k"},
                          {0.9995L, 1.0L, ""},       {9.995e-4L, 1e-3L, "m"},   {9.995e-7L, 1e-6L, "u"},
                          {9.995e-10L, 1e-9L, "n"},  {9.995e-13L, 1e-12L, "p"}, {9.995e-16L, 1e-15L, "e-15"},
                          {9.995e-19L, 1e-18L, "e-18"}, {9.995e-22L, 1e-21L, "e-21"}, {9.995e-25L, 1e-24L, "e-24"}};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// How many leading characters read as a floating number (sign, digits, a
// point, an exponent with digits); 0 when no digit is there.
size_t FloatPrefix(const AnsiString& t) {
    size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    size_t digits = 0;
    while (i < t.size() && IsDigit(t[i])) ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && IsDigit(t[i])) ++i, ++digits;
    }
    if (digits == 0) return 0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        // Looks ahead with j, so an "e" without digits is not counted: "2e" gives 1, while
        // "1.5e-3k" gives 6.
        size_t j = i + 1;
        if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
        if (j < t.size() && IsDigit(t[j])) {
            while (j < t.size() && IsDigit(t[j])) ++j;
            i = j;
        }
    }
    return i;
}

// Given a measured prefix, strtold does not get to read "inf", "nan" or hexadecimal: "0x10"
// arrives as "0".
long double ReadFloat(const AnsiString& text) { return std::strtold(text.c_str(), nullptr); }

}  // namespace

AnsiString FormatSpiceValue(long double value) {
    const AnsiString sign = value < 0 ? "-" : "";
    const long double x = std::fabs(value);
    if (x >= 1e21L) return sign + FloatToStrF(x, ffGeneral, 4, 0);
    // Stays 0 when no row fits, so zero and magnitudes below the last row print as "0.000".
    long double m = 0;
    const char* suffix = "";
    for (const TScale& s : kScales) {
        if (x >= s.atLeast) {
            m = x / s.divisor;
            suffix = s.suffix;
            break;
        }
    }
    // Fewer decimals for larger m keep four digits: 4700 gives "4.700k", 47000 "47.00k", 470000
    // "470.0k".
    const int decimals = m >= 100 ? 1 : m >= 10 ? 2 : 3;
    char digits[64];
    std::snprintf(digits, sizeof digits, "%.*Lf", decimals, m);
    return sign + digits + suffix;
}

long double ParseSpiceValue(const AnsiString& text) {
    if (text.empty()) return 0;
    AnsiString t = text;
    size_t p = FloatPrefix(t);
    // A comma where the number stops is taken as the decimal point and the prefix measured again.
    // "1,000" is therefore 1, not a thousand.
    if (p < t.size() && t[p] == ',') {
        t[p] = '.';
        p = FloatPrefix(t);
    }
    if (p == 0) return 0;
    const long double number = ReadFloat(t.substr(0, p));
    if (p >= t.size()) return number;
    // The suffix must follow the number directly: "10k" is 10000, but "10 k" is 10.
    switch (std::toupper(static_cast<unsigned char>(t[p]))) {
        case 'F': return number * 1e-15L;
        case 'P': return number * 1e-12L;
        case 'N': return number * 1e-9L;
        case 'U': return number * 1e-6L;
        case 'K': return number * 1e3L;
        case 'G': return number * 1e9L;
        case 'T': return number * 1e12L;
        // "M" alone is milli; "MEG" must stand right at p, so "10megohm" is 1e7 and "10mV" is
        // 0.01.
        case 'M': return UpperCase(t).find("MEG") == p ? number * 1e6L : number * 1e-3L;
        default: return number;
    }
}

AnsiString FormatSpiceInteger(int32_t value) {
    // Widened because the smallest int32_t has no positive counterpart in 32 bits.
    const int64_t v = value;
    return (v < 0 ? "-" : "") + std::to_string(v < 0 ? -v : v);
}

// Reads the leading digits and ignores the rest, so "12abc" gives 12 and "1e3" gives 1. A value
// beyond 32 bits gives 0 and is not clamped.
int32_t ParseSpiceInteger(const AnsiString& text) {
    const AnsiString t = Trim(text);
    if (t.empty()) return 0;
    size_t i = 0;
    if (t[i] == '+' || t[i] == '-') ++i;
    const size_t start = i;
    while (i < t.size() && IsDigit(t[i])) ++i;
    if (i == start) return 0;
    // strtoll sets errno on failure but does not clear it, so an old error would otherwise reject
    // a good number.
    errno = 0;
    const long long v = std::strtoll(t.substr(0, i).c_str(), nullptr, 10);
    if (errno != 0 || v > INT32_MAX || v < INT32_MIN) return 0;
    return static_cast<int32_t>(v);
}

AnsiString FormatTolerancePercent(long double fraction) {
    // The empty text parses back as 0, so a negative fraction does not survive a round trip.
    if (fraction < 0) return AnsiString();
    return FloatToStr(fraction * 100) + "%";
}

long double ParseTolerancePercent(const AnsiString& text) {
    const AnsiString t = Trim(text);
    if (t.empty()) return 0;
    const size_t p = FloatPrefix(t);
    if (p == 0) return 0;
    return std::fabs(ReadFloat(t.substr(0, p))) / 100;
}

// Unsigned, so that bytes above 127 do not count as negative and pass for blanks.
bool IsSpiceBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

void ReadTextFileLines(const AnsiString& fileName, TStrings& lines) {
    std::ifstream in(Host_VFSAssign(fileName), std::ios::binary);
    if (!in) throw EInOutError("Cannot open the file " + fileName);
    SkipUtf8ByteOrderMark(in);
    std::string line;
    while (std::getline(in, line)) {
        // The file is read in binary, so the "\r" of a CRLF line end is still there.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.Add(line);
    }
    // Reaching the end sets the fail state too; bad() singles out a real read error. Lines added
    // before it stay in the list.
    if (in.bad()) throw EInOutError("Cannot read the file " + fileName);
}

void StripSpiceComment(AnsiString& line) {
    const size_t semicolon = line.find(';');
    if (semicolon != AnsiString::npos) line.erase(semicolon);
}

void JoinSpiceContinuationLines(TStrings& lines) {
    int i = 0;
    while (i + 1 < lines.Count()) {
        AnsiString next = Trim(lines.Strings(i + 1));
        // The comment must go before the join, or the text of a further "+" line would land behind
        // the ";".
        StripSpiceComment(next);
        if (!next.empty() && next[0] == '+') {
            lines.Put(i, lines.Strings(i) + " " + Trim(next.substr(1)));
            // i stays put after a merge, so a run of "+" lines gathers in one: ".model a", "+
            // b=1", "+ c=2" becomes ".model a b=1 c=2".
            lines.Delete(i + 1);
        } else {
            ++i;
        }
    }
}

// With skipSeparators false, "IS = 1e-14" gives "IS" and leaves "= 1e-14", so the caller can see
// the "="; with true it leaves "1e-14". A parenthesis after the token stays either way. An empty
// token means that nothing but separators was left.
void NextSpiceToken(AnsiString& line, bool skipSeparators, AnsiString& token) {
    auto separator = [](char c) {
        return c == '\t' || c == ' ' || c == '(' || c == ')' || c == ',' || c == '=';
    };
    size_t i = 0;
    while (i < line.size() && separator(line[i])) ++i;
    const size_t start = i;
    while (i < line.size() && !separator(line[i])) ++i;
    token = line.substr(start, i - start);
    while (i < line.size() &&
           (line[i] == '\t' || line[i] == ' ' || (skipSeparators && (line[i] == ',' || line[i] == '='))))
        ++i;
    line.erase(0, i);
}
