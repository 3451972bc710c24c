// Integer and floating-point conversions with the original runtime's results.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "SysUtils.h"
#include "SysUtilsFloat.h"

// Converts integers and floating-point values to text and back, and rounds them. ReadInteger and
// ScanFloat do the reading and report where it stops; the Try, Def, throwing and Val forms differ
// in how they pass a failure on. For writing, FloatToDecimal rounds a value once into a record of
// digits, sign and exponent, and the formatting functions lay that record out without further
// arithmetic. FormatSettings is the shared state: the writers take separators and currency layout
// from it, while the readers ignore it and expect ".".
TFormatSettings FormatSettings;

// --- Integers ----------------------------------------------------------------

AnsiString IntToStr(int64_t value) { return std::to_string(value); }

namespace {

AnsiString Hex(uint64_t v, int digits) {
    char buf[32];
    snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(v));
    AnsiString s = buf;
    // digits is a minimum; longer results are not cut.
    if (digits > static_cast<int>(s.size())) s.insert(0, static_cast<size_t>(digits) - s.size(), '0');
    return s;
}

// The integer reader of Val: answers 0 or the 1-based position of the first
// character it could not take. bits is 32 or 64.
int ReadInteger(const AnsiString& s, int bits, int64_t& value) {
    // Stays 0 when reading fails.
    value = 0;
    size_t i = 0, n = s.size();
    while (i < n && s[i] == ' ') ++i;
    bool negative = false;
    if (i < n && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    bool hex = false;
    // "$", "x" and "0x" introduce hexadecimal digits, and a sign may come before them: "-$10" is
    // -16.
    if (i < n && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // An empty string answers 1, and a lone "-" or "$" answers 2, the position just behind the
    // text.
    if (i >= n) return static_cast<int>(i) + 1;  // no digits at all
    const uint64_t limit = bits == 32 ? 0xFFFFFFFFull : ~0ull;
    uint64_t acc = 0;
    for (; i < n; ++i) {
        char c = s[i];
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else return static_cast<int>(i) + 1;
        if (hex) {
            // Tested before the shift, so that no bits fall off the top. With 32 bits a ninth
            // digit is refused unless the ones before it include leading zeros.
            if (acc > (limit >> 4)) return static_cast<int>(i) + 1;
            acc = (acc << 4) | static_cast<uint64_t>(d);
        } else {
            // Decimal values must fit the signed range (one more when negative).
            uint64_t max = (bits == 32 ? 0x7FFFFFFFull : 0x7FFFFFFFFFFFFFFFull) + (negative ? 1 : 0);
            // Rearranged from acc * 10 + d > max so that the test itself cannot overflow. For
            // "2147483648" in 32 bits, acc is 214748364 and the bound 214748363, so position 10 is
            // returned; with a minus sign max is one higher and the number passes.
            if (acc > (max - static_cast<uint64_t>(d)) / 10) return static_cast<int>(i) + 1;
            acc = acc * 10 + static_cast<uint64_t>(d);
        }
    }
    // Hexadecimal digits give the bit pattern; a sign negates it.
    uint64_t bitsValue = negative ? 0 - acc : acc;
    // Going through uint32_t keeps the bit pattern, so "$FFFFFFFF" reads as -1.
    if (bits == 32) value = static_cast<int32_t>(static_cast<uint32_t>(bitsValue));
    else value = static_cast<int64_t>(bitsValue);
    return 0;
}

[[noreturn]] void InvalidInteger(const AnsiString& s) {
    throw EConvertError("'" + s + "' is not a valid integer value");
}

}  // namespace

// The cast to 32 bits comes first, so -1 gives FFFFFFFF and not sixteen digits.
AnsiString IntToHex(int value, int digits) { return Hex(static_cast<uint32_t>(value), digits); }
AnsiString IntToHex(unsigned value, int digits) { return Hex(value, digits); }
// A negative value is sign-extended to 64 bits and gives sixteen digits.
AnsiString IntToHex(long value, int digits) { return Hex(static_cast<uint64_t>(value), digits); }
AnsiString IntToHex(unsigned long value, int digits) { return Hex(value, digits); }
AnsiString IntToHex(long long value, int digits) { return Hex(static_cast<uint64_t>(value), digits); }
AnsiString IntToHex(unsigned long long value, int digits) { return Hex(value, digits); }

// On failure value is left untouched; StrToInt turns that into an exception and StrToIntDef into
// the default.
bool TryStrToInt(const AnsiString& s, int32_t& value) {
    int64_t v;
    if (ReadInteger(s, 32, v) != 0) return false;
    value = static_cast<int32_t>(v);
    return true;
}

int32_t StrToInt(const AnsiString& s) {
    int32_t v;
    if (!TryStrToInt(s, v)) InvalidInteger(s);
    return v;
}

int32_t StrToIntDef(const AnsiString& s, int32_t def) {
    int32_t v;
    return TryStrToInt(s, v) ? v : def;
}

bool TryStrToInt64(const AnsiString& s, int64_t& value) {
    int64_t v;
    if (ReadInteger(s, 64, v) != 0) return false;
    value = v;
    return true;
}

int64_t StrToInt64(const AnsiString& s) {
    int64_t v;
    if (!TryStrToInt64(s, v)) InvalidInteger(s);
    return v;
}

int64_t StrToInt64Def(const AnsiString& s, int64_t def) {
    int64_t v;
    return TryStrToInt64(s, v) ? v : def;
}

// Reports through code: 0 for success, else the 1-based position of the offending character, with
// value set to 0. "12a" gives code 3, and so does "12 ", since trailing blanks are not accepted.
void Val(const AnsiString& s, int32_t& value, int& code) {
    int64_t v;
    code = ReadInteger(s, 32, v);
    value = code == 0 ? static_cast<int32_t>(v) : 0;
}

// --- Reading floating point ---------------------------------------------------

namespace {

// Scans a number "[sign]digits[.digits][(E|e)[sign]digits]" from i; answers
// the end of the longest valid prefix (or i when none), and whether the whole
// of [i, end) is a number.
size_t ScanFloat(const AnsiString& s, size_t i, bool& ok) {
    size_t n = s.size(), start = i;
    ok = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    size_t digits = 0;
    while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    }
    // At least one digit is needed on either side of the point: "5." and ".5" pass, "." does not.
    if (digits == 0) return start;
    // Kept for the case where an "E" has no digits behind it. "1e+" then counts as the number "1"
    // followed by other text, which the callers notice because the end falls short.
    size_t mantissaEnd = i;
    if (i < n && (s[i] == 'E' || s[i] == 'e')) {
        size_t j = i + 1;
        if (j < n && (s[j] == '+' || s[j] == '-')) ++j;
        size_t e = 0;
        while (j < n && s[j] >= '0' && s[j] <= '9') ++j, ++e;
        if (e == 0) {
            ok = true;
            return mantissaEnd;  // the "E" is where reading stops
        }
        i = j;
    }
    ok = true;
    return i;
}

bool ParseFloat(const AnsiString& s, size_t from, size_t to, long double& value) {
    std::string text = s.substr(from, to - from);
    errno = 0;
    char* end = nullptr;
    value = std::strtold(text.c_str(), &end);
    // The whole slice must be consumed; stopping early would mean that strtold and ScanFloat
    // disagree about the number.
    if (end != text.c_str() + text.size()) return false;
    // The extended range is wide; what overflows it is not a number to us.
    return std::isfinite(value);
}

}  // namespace

bool TryStrToFloat(const AnsiString& s, long double& value) {
    size_t i = 0, n = s.size();
    while (i < n && s[i] == ' ') ++i;
    bool ok;
    size_t end = ScanFloat(s, i, ok);
    if (!ok) return false;
    // Blanks may follow the number here, unlike in Val and in the integer readers.
    size_t j = end;
    while (j < n && s[j] == ' ') ++j;
    if (j != n) return false;
    return ParseFloat(s, i, end, value);
}

bool TryStrToFloat(const AnsiString& s, double& value) {
    long double v;
    if (!TryStrToFloat(s, v)) return false;
    value = static_cast<double>(v);
    return true;
}

long double StrToFloat(const AnsiString& s) {
    long double v;
    if (!TryStrToFloat(s, v)) throw EConvertError("'" + s + "' is not a valid floating point value");
    return v;
}

long double StrToFloatDef(const AnsiString& s, long double def) {
    long double v;
    return TryStrToFloat(s, v) ? v : def;
}

void Val(const AnsiString& s, long double& value, int& code) {
    value = 0;
    size_t i = 0, n = s.size();
    while (i < n && s[i] == ' ') ++i;
    bool ok;
    size_t end = ScanFloat(s, i, ok);
    if (!ok) {
        // Past a lone sign the reader stops at the next character.
        size_t at = i;
        // For "-x" the answer is position 2; for "x" or an empty string it is 1.
        if (at < n && (s[at] == '+' || s[at] == '-')) ++at;
        code = static_cast<int>(at) + 1;
        return;
    }
    if (end != n) {
        // "1.5 " gives 4, the position of the blank, and "1e" gives 2, the position of the "e".
        code = static_cast<int>(end) + 1;
        return;
    }
    long double v;
    if (!ParseFloat(s, i, end, v)) {
        // The text is well formed but too large, so the position of its last character is reported
        // and value stays 0.
        code = static_cast<int>(end);
        return;
    }
    value = v;
    code = 0;
}

void Val(const AnsiString& s, double& value, int& code) {
    long double v;
    // Sets v to 0 on failure, so value is defined in either case.
    Val(s, v, code);
    value = static_cast<double>(v);
}

// --- Writing floating point ---------------------------------------------------

TFloatRec FloatToDecimal(long double value, int precision, int decimals) {
    // The record means 0.Digits times ten to the Exponent: 123.45 has Digits "12345" and Exponent
    // 3. Trailing zeros are not stored, and zero has no digits at all.
    TFloatRec r;
    if (std::isnan(value)) {
        // NaN and infinity also leave Digits empty; callers must test Exponent for these markers
        // before taking the value for zero.
        r.Exponent = kFloatNaN;
        return r;
    }
    if (std::isinf(value)) {
        r.Exponent = kFloatInf;
        r.Negative = value < 0;
        return r;
    }
    if (value == 0) return r;
    if (precision < 1) precision = 1;
    if (precision > 18) precision = 18;
    r.Negative = std::signbit(value);
    // Eighteen significant digits, as the runtime takes them, then rounded
    // again at the requested place with halves going up.
    char buf[64];
    // One digit before the point and 17 after it make the eighteen. The magnitude is printed, as
    // the sign is already recorded.
    snprintf(buf, sizeof buf, "%.17Le", std::fabs(value));
    AnsiString digits;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits += *p;
    // p stands on the "e". One is added because the record's point lies before the first digit:
    // 1.2345e+02 gets exponent 3.
    int exponent = std::atoi(p + 1) + 1;
    int keep = precision;
    // Limits the digits to the wanted places after the point: 123.456 with 2 decimals keeps 3 + 2
    // = 5 digits, "12346". A decimals of 9999 means no such limit.
    if (decimals < 9999 && exponent + decimals < keep) keep = exponent + decimals;
    // The first digit lies at least two places beyond the last one wanted, so the value is under
    // half a unit and becomes zero. With keep = 0 the first digit still decides: 0.06 at one
    // decimal becomes 0.1.
    if (keep < 0) {
        return TFloatRec();
    }
    if (static_cast<size_t>(keep) < digits.size()) {
        bool up = digits[static_cast<size_t>(keep)] >= '5';
        digits.resize(static_cast<size_t>(keep));
        if (up) {
            // Carries leftwards through nines. 9.996 with 2 decimals keeps "999", which turns into
            // "000"; a '1' goes in front and the exponent rises from 1 to 2, giving 10.
            int k = keep - 1;
            while (k >= 0 && digits[static_cast<size_t>(k)] == '9') digits[static_cast<size_t>(k--)] = '0';
            if (k >= 0) {
                ++digits[static_cast<size_t>(k)];
            } else {
                digits.insert(digits.begin(), '1');
                // The inserted digit made the text one longer than keep. At least one digit must
                // remain, or the '1' would be lost when keep is 0.
                digits.resize(static_cast<size_t>(std::max(keep, 1)));
                ++exponent;
            }
        }
    }
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    if (digits.empty()) return TFloatRec();  // rounded to zero: no sign
    r.Digits = digits;
    r.Exponent = exponent;
    return r;
}

namespace {

AnsiString ExponentText(int e, int minDigits, bool plus) {
    AnsiString r = "E";
    if (e < 0) r += '-';
    else if (plus) r += '+';
    AnsiString d = std::to_string(e < 0 ? -e : e);
    if (static_cast<int>(d.size()) < minDigits) d.insert(0, static_cast<size_t>(minDigits) - d.size(), '0');
    return r + d;
}

AnsiString GroupThousands(const AnsiString& intDigits) {
    AnsiString r;
    size_t n = intDigits.size();
    for (size_t i = 0; i < n; ++i) {
        r += intDigits[i];
        // Counting from the right places the separators: in "1234567" six digits remain after the
        // "1", so one follows it.
        size_t left = n - i - 1;
        if (left > 0 && left % 3 == 0) r += FormatSettings.ThousandSeparator;
    }
    return r;
}

// Digits of the integer part and the fraction part (fraction exactly
// fracDigits long) of a decimal record.
void SplitFixed(const TFloatRec& r, int fracDigits, AnsiString& intPart, AnsiString& fracPart) {
    const AnsiString& d = r.Digits;
    intPart.clear();
    fracPart.clear();
    // Positions beyond the stored digits are the zeros that were trimmed: digits "12" with
    // exponent 4 give "1200".
    if (r.Exponent > 0) {
        for (int i = 0; i < r.Exponent; ++i)
            intPart += static_cast<size_t>(i) < d.size() ? d[static_cast<size_t>(i)] : '0';
    } else {
        intPart = "0";
    }
    for (int i = 0; i < fracDigits; ++i) {
        // Negative below 0.1, which produces the zeros directly behind the point.
        int k = r.Exponent + i;  // index into digits
        fracPart += (k >= 0 && static_cast<size_t>(k) < d.size()) ? d[static_cast<size_t>(k)] : '0';
    }
}

AnsiString Special(const TFloatRec& r) {
    if (r.Exponent == kFloatNaN) return "NAN";
    return r.Negative ? "-INF" : "INF";
}

}  // namespace

AnsiString FormatGeneralDecimal(const TFloatRec& r, int precision, int digits) {
    if (r.Exponent == kFloatNaN || r.Exponent == kFloatInf) return Special(r);
    if (r.Digits.empty()) return "0";
    AnsiString s = r.Negative ? "-" : "";
    const AnsiString& d = r.Digits;
    // 0.0001 has exponent -3 and stays fixed; 0.00001 has -4 and becomes "1E-5".
    if (r.Exponent > precision || r.Exponent < -3) {
        s += d[0];
        if (d.size() > 1) s += FormatSettings.DecimalSeparator + d.substr(1);
        // One less than the record's exponent, because here the point stands behind the first
        // digit.
        return s + ExponentText(r.Exponent - 1, digits, false);
    }
    if (r.Exponent <= 0) {
        s += '0';
        s += FormatSettings.DecimalSeparator;
        s += AnsiString(static_cast<size_t>(-r.Exponent), '0') + d;
        return s;
    }
    size_t e = static_cast<size_t>(r.Exponent);
    // A whole number: trimmed zeros are put back and no separator is written.
    if (d.size() <= e) return s + d + AnsiString(e - d.size(), '0');
    return s + d.substr(0, e) + FormatSettings.DecimalSeparator + d.substr(e);
}

// precision counts significant digits. digits means the minimum exponent length in the general and
// exponent formats, and the places after the point in the other three. Out-of-range values are
// clamped and not refused.
AnsiString FloatToStrF(long double value, TFloatFormat format, int precision, int digits) {
    if (precision < 1) precision = 1;
    if (precision > 18) precision = 18;
    if (digits < 0) digits = 0;
    switch (format) {
        case ffGeneral: {
            if (digits > 4) digits = 4;
            return FormatGeneralDecimal(FloatToDecimal(value, precision, 9999), precision, digits);
        }
        case ffExponent: {
            if (digits > 4) digits = 4;
            TFloatRec r = FloatToDecimal(value, precision, 9999);
            if (r.Exponent == kFloatNaN || r.Exponent == kFloatInf) return Special(r);
            AnsiString d = r.Digits;
            // Zero has no digits, so its exponent is set to 0 here; the filling below then
            // supplies the digit that d[0] reads.
            int e = r.Digits.empty() ? 0 : r.Exponent - 1;
            if (static_cast<int>(d.size()) < precision) d += AnsiString(static_cast<size_t>(precision) - d.size(), '0');
            AnsiString s = r.Negative ? "-" : "";
            s += d[0];
            if (precision > 1) s += FormatSettings.DecimalSeparator + d.substr(1);
            return s + ExponentText(e, digits, true);
        }
        case ffFixed:
        case ffNumber:
        case ffCurrency: {
            if (digits > 18) digits = 18;
            TFloatRec r = FloatToDecimal(value, precision, digits);
            if (r.Exponent == kFloatNaN || r.Exponent == kFloatInf) return Special(r);
            // The integer part has more digits than precision can vouch for, so the general form
            // is used, without grouping or currency text: 1e20 at precision 15 gives "1E20".
            if (r.Exponent > precision)
                return FormatGeneralDecimal(FloatToDecimal(value, precision, 9999), precision, 0);
            AnsiString ip, fp;
            SplitFixed(r, digits, ip, fp);
            if (format != ffFixed) ip = GroupThousands(ip);
            AnsiString number = ip;
            if (digits > 0) number += FormatSettings.DecimalSeparator + fp;
            if (format != ffCurrency) return (r.Negative ? "-" : "") + number;
            const AnsiString& cur = FormatSettings.CurrencyString;
            // The record's sign is used and not the value's, so an amount that rounds to zero
            // takes the positive layout.
            if (!r.Negative) {
                switch (FormatSettings.CurrencyFormat) {
                    case 1: return number + cur;
                    case 2: return cur + " " + number;
                    case 3: return number + " " + cur;
                    default: return cur + number;
                }
            }
            // number carries no sign yet; each layout adds its own minus or parentheses. With "$"
            // as currency text, -5 at 2 decimals and layout 1 gives "-$5.00".
            switch (FormatSettings.NegCurrFormat) {
                case 1: return "-" + cur + number;
                case 2: return cur + "-" + number;
                case 3: return cur + number + "-";
                case 4: return "(" + number + cur + ")";
                case 5: return "-" + number + cur;
                case 6: return number + "-" + cur;
                case 7: return number + cur + "-";
                case 8: return "-" + number + " " + cur;
                case 9: return "-" + cur + " " + number;
                case 10: return number + " " + cur + "-";
                case 11: return cur + " " + number + "-";
                case 12: return cur + " -" + number;
                case 13: return number + "- " + cur;
                case 14: return "(" + cur + " " + number + ")";
                case 15: return "(" + number + " " + cur + ")";
                default: return "(" + cur + number + ")";
            }
        }
    }
    return AnsiString();
}

// Fifteen significant digits hide the binary remainder of values such as 0.1. An exponent is
// written without leading zeros.
AnsiString FloatToStr(long double value) { return FloatToStrF(value, ffGeneral, 15, 0); }

// --- Rounding -----------------------------------------------------------------

int64_t Round(long double value) {
    // The processor's rounding, which is halves to even.
    return std::llrintl(value);
}

// Cuts towards zero, so -1.7 gives -1. The whole part must fit int64_t; Int has no such limit
// because it stays in floating point.
int64_t Trunc(long double value) { return static_cast<int64_t>(value); }
long double Int(long double value) { return std::trunc(value); }
// Keeps the sign of the value: -1.75 gives -0.75.
long double Frac(long double value) { return value - std::trunc(value); }
