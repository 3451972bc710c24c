/*
 * Converts lengths between 32-bit coordinates, numbers and texts. A text goes through
 * StringToCoord, which drops blanks, has ParseUnitSuffix cut off the unit word, reads the rest as
 * a number and scales it, with RoundToCoord keeping the result in range. The way back starts at
 * CoordToUnitString, which settles the automatic kinds by size before the value is divided,
 * rounded, trimmed and given its suffix. The only data shared between calls are constant tables.
 */
#include "RT_Units.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "SysUtils.h"

namespace {

// Both name tables are indexed by TUnitKind, so their order must follow the kind constants. The
// empty short name makes eUnitTenMils values print without a suffix.
constexpr const char* cShortNames[cLastUnitKind + 1] = {"mil", "mm", "in", "cm", "", "m", "AutoImperial", "AutoMetric"};
constexpr const char* cLongNames[cLastUnitKind + 1] = {"Mils",         "Millimeters", "Inches",        "Centimeters",
                                                       "Zyp Defaults", "Meters",      "Auto-Imperial", "Auto-Metric"};

// Entries are upper case because ParseUnitSuffix upper-cases the text before searching. No word
// stands for eUnitTenMils, so that kind can only come in as a caller's default.
constexpr TUnitWord cUnitWords[] = {
    {"MIL", eUnitMil},
    {"MILS", eUnitMil},
    {"MM", eUnitMM},
    {"MILLIMETER", eUnitMM},
    {"MILLIMETERS", eUnitMM},
    {"MILLIMETRE", eUnitMM},
    {"MILLIMETRES", eUnitMM},
    {"IN", eUnitInch},
    {"INCH", eUnitInch},
    {"INCHES", eUnitInch},
    {"CM", eUnitCM},
    {"CENTIMETER", eUnitCM},
    {"CENTIMETERS", eUnitCM},
    {"CENTIMETRE", eUnitCM},
    {"CENTIMETRES", eUnitCM},
    {"M", eUnitMeter},
    {"METER", eUnitMeter},
    {"METERS", eUnitMeter},
    {"METRE", eUnitMeter},
    {"METRES", eUnitMeter},
    {"AUTOIMPERIAL", eUnitAutoImperial},
    {"AUTOMETRIC", eUnitAutoMetric},
};

// Inches and centimetres are left out on purpose of the search: "5IN" finds no word here, and
// CutPcbUnitWord answers false.
constexpr TUnitWord cPcbUnitWords[] = {
    {"MM", eUnitMM},         {"MILLIMETER", eUnitMM},  {"MILLIMETERS", eUnitMM}, {"MILLIMETRE", eUnitMM},
    {"MILLIMETRES", eUnitMM}, {"MIL", eUnitMil},       {"MILS", eUnitMil},
};

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

AnsiString WithoutBlanks(const AnsiString& text) {
    AnsiString r;
    r.reserve(text.size());
    for (char c : text)
        if (c != ' ') r += c;
    return r;
}

double ReadNumber(const AnsiString& text) {
    double value = 0;
    int code = 0;
    Val(text, value, code);  // a malformed number reads as 0
    return code == 0 ? value : 0;
}

AnsiString Fixed(double value, int decimals) {
    AnsiString s = FloatToStrF(value, ffFixed, 15, decimals);
    return s;
}

// The printed value with its zeros trimmed; a value that rounded to zero
// prints without a sign.
AnsiString TrimmedFixed(double value, int decimals) {
    // With 3 decimals, 1.5 goes from "1.500" to "1.5", and -0.0004 from "-0.000" to "-0", which
    // the next line turns into "0".
    AnsiString s = TrimZeros(Fixed(value, decimals), 0);
    if (s == "-0") s = "0";
    return s;
}

}  // namespace

AnsiString UnitShortName(TUnitKind kind) {
    if (kind < 0 || kind > cLastUnitKind) return {};
    return cShortNames[kind];
}

AnsiString UnitLongName(TUnitKind kind) {
    if (kind < 0 || kind > cLastUnitKind) return {};
    return cLongNames[kind];
}

double RoundToDecimals(double v, int32_t factor) {
    // Beyond this size the cast to int64_t below could overflow, and a double that large has no
    // fraction left to round.
    if (!std::isfinite(v) || std::fabs(v) >= 9.0e18) return v;
    // The whole part and the rounded fraction are integers, as the
    // processor's conversions give them; the fraction is scaled after it has
    // been stored to double precision.
    const int64_t t = static_cast<int64_t>(v);
    // The cast cuts toward zero, so both parts carry the sign of v. For 4.9999 and factor 1000, t
    // is 4 and the scaled fraction 999.9 rounds to 1000, which carries over: 4 + 1 = 5.
    const double f = v - static_cast<double>(t);
    const double scaled = f * factor;
    return static_cast<double>(t) + static_cast<double>(std::llrint(scaled)) / factor;
}

int32_t RoundToCoord(double v) {
    if (std::isnan(v)) return 0;
    const double r = std::nearbyint(v);
    // The limits are tested before the cast, since converting an out-of-range double to int32_t is
    // undefined. 300 inches would be 3000000000 and becomes 2147483647; infinities end at the
    // limits too.
    if (r >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (r <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(r);
}

AnsiString TrimZeros(const AnsiString& text, int minDecimals) {
    const size_t point = text.find('.');
    if (point == AnsiString::npos) return text;
    AnsiString s = text;
    // For "1.5000" and minDecimals 2, keep is 4 and "1.50" remains. With 0, "10.000" shrinks to
    // "10." and then loses its point; the zeros before the point are never reached.
    const size_t keep = minDecimals > 0 ? point + 1 + static_cast<size_t>(minDecimals) : point + 1;
    while (s.size() > keep && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// On false, position and kind are left untouched. Between words of equal length the earlier table
// entry wins.
bool FindUnitWord(const AnsiString& upper, const TUnitWord* words, size_t count, size_t& position, TUnitKind& kind) {
    // A word that ends the text, the longest first.
    size_t best = count, bestLength = 0;
    for (size_t i = 0; i < count; ++i) {
        const size_t n = std::strlen(words[i].Word);
        if (n == 0 || n > upper.size() || n <= bestLength) continue;
        // Only the tail of the text is compared. "5MM" ends in both "M" and "MM", and the longer
        // one wins whatever the table order.
        if (upper.compare(upper.size() - n, n, words[i].Word) == 0) {
            best = i;
            bestLength = n;
        }
    }
    if (best < count) {
        position = upper.size() - bestLength;
        kind = words[best].Kind;
        return true;
    }
    // Else a word inside the text, the longest first, where it first occurs.
    for (size_t i = 0; i < count; ++i) {
        const size_t n = std::strlen(words[i].Word);
        // bestLength is still 0 here, because the first pass found nothing.
        if (n == 0 || n <= bestLength) continue;
        const size_t at = upper.find(words[i].Word);
        if (at != AnsiString::npos) {
            best = i;
            bestLength = n;
            position = at;
        }
    }
    if (best < count) {
        kind = words[best].Kind;
        return true;
    }
    return false;
}

// The caller must pass upper-case text; nothing is folded here. "12.5MM" becomes "12.5" with
// metric true, and without a unit word both arguments stay as they were.
bool CutPcbUnitWord(AnsiString& upper, bool& metric) {
    size_t position = 0;
    TUnitKind kind = 0;
    if (!FindUnitWord(upper, cPcbUnitWords, std::size(cPcbUnitWords), position, kind)) return false;
    upper.resize(position);
    metric = kind == eUnitMM;
    return true;
}

double CoordToMilsValue(int32_t coord) { return RoundToDecimals(coord / 10000.0, 1000); }
double CoordToTenMilsValue(int32_t coord) { return RoundToDecimals(coord / 100000.0, 1000); }
double CoordToInchesValue(int32_t coord) { return RoundToDecimals(coord / 10000000.0, 1000); }
// The five decimals hide the coordinate's own rounding: 1 mm is stored as 393701, which comes back
// as 1.00000054 and rounds to 1.
double CoordToMMValue(int32_t coord) { return RoundToDecimals(coord * 0.0254 / 10000, 100000); }
double CoordToCMValue(int32_t coord) { return RoundToDecimals(coord * 0.0254 / 100000, 100000); }
double CoordToMetersValue(int32_t coord) { return RoundToDecimals(coord * 0.0254 / 10000000, 100000); }

int32_t MilsToCoordValue(double value) { return RoundToCoord(value * 10000); }
int32_t TenMilsToCoordValue(double value) { return RoundToCoord(value * 10 * 10000); }
int32_t InchesToCoordValue(double value) { return RoundToCoord(value * 1000 * 10000); }
// 25.4 mm gives 10000000, one inch; 1 mm gives 393700.787, rounded to 393701.
int32_t MMToCoordValue(double value) { return RoundToCoord(value * 10000 / 0.0254); }
int32_t CMToCoordValue(double value) { return RoundToCoord(value * 10 * 10000 / 0.0254); }
int32_t MetersToCoordValue(double value) { return RoundToCoord(value * 1000 * 10000 / 0.0254); }

bool ParseUnitSuffix(const AnsiString& text, TUnitKind defaultKind, AnsiString& number, TUnitKind& kind) {
    number = text;
    kind = defaultKind == eUnitAutoImperial ? eUnitMil : defaultKind == eUnitAutoMetric ? eUnitMM : defaultKind;
    size_t position = 0;
    TUnitKind found = 0;
    if (!FindUnitWord(UpperCase(text), cUnitWords, std::size(cUnitWords), position, found)) return false;
    // The position found in the upper-cased copy is used on the original text, so both must have
    // the same length. Whatever follows the unit word is dropped.
    number = text.substr(0, position);
    kind = found;
    return true;
}

bool StringToCoord(const AnsiString& text, int32_t& coord, TUnitKind defaultKind) {
    coord = 0;
    const AnsiString s = WithoutBlanks(text);
    // A unit without a number, such as "mm", is refused here. A malformed number further on is
    // not: it reads as 0 and the answer is true.
    if (s.empty() || IsAsciiLetter(s[0])) return false;
    AnsiString number;
    TUnitKind kind = defaultKind;
    if (!ParseUnitSuffix(s, defaultKind, number, kind)) {
        number = s;
        kind = defaultKind;
    }
    const double value = ReadNumber(number);
    // An automatic kind can arrive here as the default or as a typed word. eUnitAutoMetric counts
    // as millimetres, while eUnitAutoImperial and unknown kinds fall to mils. "0.5 in" gives
    // 5000000.
    switch (kind) {
        case eUnitMM:
        case eUnitAutoMetric: coord = MMToCoordValue(value); break;
        case eUnitInch: coord = InchesToCoordValue(value); break;
        case eUnitCM: coord = CMToCoordValue(value); break;
        case eUnitTenMils: coord = TenMilsToCoordValue(value); break;
        case eUnitMeter: coord = MetersToCoordValue(value); break;
        default: coord = MilsToCoordValue(value); break;
    }
    return true;
}

// The text is for display and can lose detail: coordinate 1000 is 0.00254 mm, which prints as "0"
// in two decimals.
AnsiString CoordToUnitValueText(int32_t coord, TUnitKind kind) {
    switch (kind) {
        case eUnitMM: return TrimmedFixed(CoordToMMValue(coord), 2);
        case eUnitInch: return TrimmedFixed(CoordToInchesValue(coord), 3);
        case eUnitCM: return TrimmedFixed(CoordToCMValue(coord), 2);
        case eUnitTenMils: return TrimmedFixed(CoordToTenMilsValue(coord), 3);
        case eUnitMeter: return TrimmedFixed(CoordToMetersValue(coord), 2);
        default: return TrimmedFixed(CoordToMilsValue(coord), 3);
    }
}

AnsiString CoordToUnitText(int32_t coord, TUnitKind kind) {
    // Value and suffix must use the same kind, so a kind outside the table of plain units becomes
    // mils for both. Automatic kinds have to be settled before this call.
    const TUnitKind k = kind >= eUnitMil && kind <= eUnitMeter ? kind : eUnitMil;
    return CoordToUnitValueText(coord, k) + UnitShortName(k);
}

TUnitKind AutoUnitForCoord(int32_t coord, TUnitKind kind) {
    // Widened first, because the magnitude of the lowest 32-bit value does not fit in 32 bits.
    const int64_t a = std::llabs(static_cast<int64_t>(coord));
    if (IsImperialUnit(kind)) return a < 5000000 ? eUnitMil : eUnitInch;
    if (IsMetricUnit(kind)) {
        // 1 m is 393700787.4 steps and 100 mm is 39370078.7; the limits are cut down to whole
        // steps, so a length entered as exactly 1 m still prints in metres.
        if (a >= 393700787) return eUnitMeter;
        if (a >= 39370078) return eUnitCM;
        return eUnitMM;
    }
    return kind;
}

void CoordToUnitString(int32_t coord, TUnitKind kind, AnsiString& text) {
    // Coordinate 30000000 prints as "3in" for the automatic kind but as "3000mil" when mils are
    // asked for.
    if (kind == eUnitAutoImperial) kind = AutoUnitForCoord(coord, eUnitMil);
    else if (kind == eUnitAutoMetric) kind = AutoUnitForCoord(coord, eUnitMM);
    text = CoordToUnitText(coord, kind);
}

AnsiString CoordToUnitString(int32_t coord, TUnitKind kind) {
    AnsiString text;
    CoordToUnitString(coord, kind, text);
    return text;
}
