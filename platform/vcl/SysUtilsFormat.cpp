// Format and FormatFloat with the original runtime's results.
#include <cmath>
#include <vector>

#include "SysUtils.h"
#include "SysUtilsFloat.h"

namespace {

// Builds text from a format string and typed arguments, and formats numbers by digit patterns.
// FormatArgs reads its string once from left to right, takes arguments as it meets them, and
// leaves floating-point values to FloatToStrF. FormatFloat splits its pattern into up to three
// sections and picks one by the rounded value; ApplySection then measures that section with Scan,
// rounds the value to fit and walks the pattern again to write it. Separators and currency
// decimals come from the global FormatSettings. A format that does not suit its arguments ends in
// an EConvertError.
[[noreturn]] void InvalidFormat(std::string_view format) {
    throw EConvertError("Format '" + AnsiString(format) + "' invalid or incompatible with argument");
}

[[noreturn]] void MissingArgument(std::string_view format) {
    throw EConvertError("No argument for format '" + AnsiString(format) + "'");
}

// Fills up to width but does not cut longer text. A negative width, possible through "*", changes
// nothing.
AnsiString Pad(AnsiString s, int width, bool left) {
    if (width > static_cast<int>(s.size())) {
        size_t n = static_cast<size_t>(width) - s.size();
        if (left) s.append(n, ' ');
        else s.insert(0, n, ' ');
    }
    return s;
}

// Puts zeros in front: "7" with precision 3 gives "007". The -1 that stands for a missing
// precision leaves the digits alone.
AnsiString MinDigits(AnsiString digits, int precision) {
    if (precision > static_cast<int>(digits.size())) digits.insert(0, static_cast<size_t>(precision) - digits.size(), '0');
    return digits;
}

AnsiString HexDigits(uint64_t v) {
    static const char* d = "0123456789ABCDEF";
    AnsiString r;
    // The test comes last so that 0 still yields one digit.
    do {
        r.insert(r.begin(), d[v & 15]);
        v >>= 4;
    } while (v);
    return r;
}

}  // namespace

// Parses "%[index:][-][width][.precision]type". Arguments are consumed in the order width,
// precision, value, so "%*.*f" takes three.
AnsiString FormatArgs(std::string_view format, const TVarRec* args, size_t count) {
    AnsiString out;
    size_t next = 0;  // the next argument
    size_t i = 0, n = format.size();
    auto take = [&]() -> const TVarRec& {
        // The bound is tested here because an index such as "%9:d" can set next to any position.
        if (next >= count) MissingArgument(format);
        return args[next++];
    };
    // Reads an optional number, either digits or a "*" that takes an integer argument. When
    // neither is there it answers false and leaves value as it was, so the caller's default
    // survives.
    auto number = [&](int& value) -> bool {
        if (i < n && format[i] == '*') {
            ++i;
            const TVarRec& a = take();
            if (a.kind() != TVarRec::vtInteger && a.kind() != TVarRec::vtInt64) InvalidFormat(format);
            value = static_cast<int>(a.integer());
            return true;
        }
        if (i >= n || format[i] < '0' || format[i] > '9') return false;
        value = 0;
        while (i < n && format[i] >= '0' && format[i] <= '9') {
            value = value * 10 + (format[i] - '0');
            // Stopping at a million also keeps the multiplication by ten within int.
            if (value > 1000000) InvalidFormat(format);
            ++i;
        }
        return true;
    };
    while (i < n) {
        char c = format[i++];
        if (c != '%') {
            out += c;
            continue;
        }
        if (i < n && format[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // The first number is an index or a width; only a ":" after it tells which. In "%1:5d" it
        // is the index 1, and 5 is read afterwards as the width.
        int first = 0;
        bool haveFirst = number(first);
        if (haveFirst && i < n && format[i] == ':') {
            ++i;
            // Later specifiers go on from here: "%1:s %s" uses arguments 1 and 2, counted from 0.
            next = static_cast<size_t>(first);
            haveFirst = false;
        }
        bool left = false;
        if (i < n && format[i] == '-') {
            left = true;
            ++i;
        }
        int width = 0;
        if (haveFirst) width = first;
        else number(width);
        // -1 means no precision was given, while "%.d" gives 0. The types below choose their
        // defaults by this difference.
        int precision = -1;
        if (i < n && format[i] == '.') {
            ++i;
            precision = 0;
            number(precision);
        }
        if (i >= n) InvalidFormat(format);
        char type = UpCase(format[i++]);
        const TVarRec& a = take();
        bool isInt = a.kind() == TVarRec::vtInteger || a.kind() == TVarRec::vtInt64;
        AnsiString text;
        switch (type) {
            case 'D': {
                if (!isInt) InvalidFormat(format);
                int64_t v = a.integer();
                // Negating in unsigned arithmetic also handles the lowest 64-bit value, whose
                // magnitude does not fit int64_t.
                uint64_t mag = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
                // Precision counts digits without the sign, so -5 with "%.3d" gives "-005".
                text = (v < 0 ? "-" : "") + MinDigits(std::to_string(mag), precision);
                break;
            }
            case 'U': {
                if (!isInt) InvalidFormat(format);
                // A 32-bit argument is cut to 32 bits first: -1 prints as 4294967295 and not as
                // the 64-bit 18446744073709551615.
                uint64_t v = a.kind() == TVarRec::vtInteger ? static_cast<uint32_t>(a.integer())
                                                            : static_cast<uint64_t>(a.integer());
                text = MinDigits(std::to_string(v), precision);
                break;
            }
            case 'X': {
                if (!isInt) InvalidFormat(format);
                // Same narrowing as for "U", so a 32-bit -1 gives FFFFFFFF.
                uint64_t v = a.kind() == TVarRec::vtInteger ? static_cast<uint32_t>(a.integer())
                                                            : static_cast<uint64_t>(a.integer());
                text = MinDigits(HexDigits(v), precision);
                break;
            }
            case 'P': {
                if (a.kind() != TVarRec::vtPointer) InvalidFormat(format);
                uint64_t v = static_cast<uint64_t>(a.integer());
                // Pointers are filled to 8 digits, or to 16 when the value needs more than 32
                // bits.
                text = MinDigits(HexDigits(v), v > 0xFFFFFFFFull ? 16 : 8);
                break;
            }
            case 'S': {
                if (a.kind() != TVarRec::vtString && a.kind() != TVarRec::vtChar) InvalidFormat(format);
                text = a.string();
                // For strings the precision is a maximum length; shorter text is not filled up.
                if (precision >= 0 && static_cast<size_t>(precision) < text.size()) text.resize(static_cast<size_t>(precision));
                break;
            }
            case 'E':
            case 'F':
            case 'G':
            case 'N':
            case 'M': {
                // Integers are not converted, so an integer argument for "%f" raises the error.
                if (a.kind() != TVarRec::vtExtended) InvalidFormat(format);
                long double v = a.extended();
                switch (type) {
                    // For E and G the precision means significant digits, 15 by default; for F, N
                    // and M it means places after the point.
                    case 'E': text = FloatToStrF(v, ffExponent, precision < 0 ? 15 : precision, 3); break;
                    case 'G': text = FloatToStrF(v, ffGeneral, precision < 0 ? 15 : precision, 3); break;
                    case 'F': text = FloatToStrF(v, ffFixed, 18, precision < 0 ? 2 : precision); break;
                    case 'N': text = FloatToStrF(v, ffNumber, 18, precision < 0 ? 2 : precision); break;
                    default:
                        text = FloatToStrF(v, ffCurrency, 18,
                                           precision < 0 ? FormatSettings.CurrencyDecimals : precision);
                        break;
                }
                break;
            }
            default:
                InvalidFormat(format);
        }
        out += Pad(std::move(text), width, left);
    }
    return out;
}

AnsiString Format(std::string_view format, std::initializer_list<TVarRec> args) {
    return FormatArgs(format, args.begin(), args.size());
}

// --- FormatFloat ----------------------------------------------------------------

namespace {

// Quotes stay in the sections because Scan and ApplySection interpret them again. An empty format
// still gives one empty section, so sections[0] exists.
std::vector<AnsiString> SplitSections(const AnsiString& format) {
    std::vector<AnsiString> sections(1);
    char quote = 0;
    for (char c : format) {
        // Inside quotes a semicolon is plain text.
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            if (sections.size() < 3) {
                sections.emplace_back();
                continue;
            }
            // A semicolon after the third section ends the reading, and the rest of the format is
            // ignored.
            break;
        }
        sections.back() += c;
    }
    return sections;
}

// What Scan finds in one section. "#,##0.0#" gives intCount 4, intZeros 1, fracCount 2, fracZeros
// 1 and thousands set.
struct SectionShape {
    int intCount = 0;    // digit places before the decimal point
    int intZeros = 0;    // of those, the mandatory ones (from the first "0")
    int fracCount = 0;   // digit places after the point
    int fracZeros = 0;   // up to the last "0" after the point
    bool thousands = false;
    bool scientific = false;
};

SectionShape Scan(const AnsiString& s) {
    SectionShape shape;
    bool afterPoint = false;
    int firstZero = -1;
    char quote = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        switch (c) {
            case '"':
            case '\'': quote = c; break;
            case '0':
            case '#':
                if (afterPoint) {
                    ++shape.fracCount;
                    if (c == '0') shape.fracZeros = shape.fracCount;
                } else {
                    // Places to the right of the first "0" are mandatory even when written "#":
                    // "#0#" has firstZero 1 and three places, so intZeros is 2.
                    if (c == '0' && firstZero < 0) firstZero = shape.intCount;
                    ++shape.intCount;
                }
                break;
            case '.': afterPoint = true; break;
            case ',': shape.thousands = true; break;
            case 'E':
            case 'e':
                // An "E" without a sign behind it is literal text.
                if (i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
                    shape.scientific = true;
                    // The exponent's digits are not digit places of the number.
                    i += 2;
                    while (i < s.size() && s[i] == '0') ++i;
                    // Steps back because the loop's own increment follows.
                    --i;
                }
                break;
            default: break;
        }
    }
    shape.intZeros = firstZero < 0 ? 0 : shape.intCount - firstZero;
    return shape;
}

// Works in two stages: first the value is rounded into intDigits and fracDigits, then the pattern
// is walked and digits are placed among its literals.
AnsiString ApplySection(const AnsiString& section, long double value, bool withSign) {
    SectionShape shape = Scan(section);
    AnsiString intDigits, fracDigits;
    int exponent = 0;
    bool anyDigits = false;
    if (shape.scientific) {
        // In scientific form the digit places set the precision, held to the 1 to 18 range of
        // FloatToDecimal.
        int precision = std::min(18, std::max(1, shape.intCount + shape.fracCount));
        TFloatRec r = FloatToDecimal(value, precision, 9999);
        anyDigits = !r.Digits.empty();
        AnsiString d = r.Digits;
        // FloatToDecimal drops trailing zeros; this restores them so that the two substr calls
        // have enough digits.
        d.resize(static_cast<size_t>(shape.intCount + shape.fracCount), '0');
        intDigits = d.substr(0, static_cast<size_t>(shape.intCount));
        fracDigits = d.substr(static_cast<size_t>(shape.intCount));
        // The record's point stands before its first digit and moves right by intCount. 1234.5 in
        // "0.00E+00" has digits "123" and exponent 4, so 3 remains: "1.23E+03".
        exponent = anyDigits ? r.Exponent - shape.intCount : 0;
        // Leading zeros of the integer part count as optional places.
        size_t z = 0;
        while (z < intDigits.size() && intDigits[z] == '0' &&
               static_cast<int>(intDigits.size() - z) > shape.intZeros)
            ++z;
        intDigits.erase(0, z);
    } else {
        TFloatRec r = FloatToDecimal(value, 18, shape.fracCount);
        // With more than 18 integer digits the pattern is given up, literals included, and the
        // general form is returned.
        if (r.Exponent > 18) return FloatToStr(value);
        anyDigits = !r.Digits.empty();
        // Below 1 intDigits stays empty, so 0.5 gives ".5" with "#.0"; for "0.0" the zero is added
        // by the intZeros step below.
        if (r.Exponent > 0) {
            for (int k = 0; k < r.Exponent; ++k)
                intDigits += static_cast<size_t>(k) < r.Digits.size() ? r.Digits[static_cast<size_t>(k)] : '0';
        }
        for (int k = 0; k < shape.fracCount; ++k) {
            // A negative index stands for a zero right after the point: 0.05 has digits "5" and
            // exponent -1, so k = 0 gives '0' and k = 1 gives '5'.
            int idx = r.Exponent + k;
            fracDigits += (idx >= 0 && static_cast<size_t>(idx) < r.Digits.size()) ? r.Digits[static_cast<size_t>(idx)] : '0';
        }
    }
    if (static_cast<int>(intDigits.size()) < shape.intZeros)
        intDigits.insert(0, static_cast<size_t>(shape.intZeros) - intDigits.size(), '0');
    while (static_cast<int>(fracDigits.size()) > shape.fracZeros && fracDigits.back() == '0') fracDigits.pop_back();

    AnsiString out;
    // The sign goes before literals as well, so -5 with "$0" gives "-$5". A value rounded to zero
    // has no digits and gets no sign.
    if (withSign && anyDigits && std::signbit(value)) out += '-';
    const int n = static_cast<int>(intDigits.size());
    int intSeen = 0;   // integer places passed
    int emitted = 0;   // integer digits written
    auto emitInt = [&](int upTo) {  // writes integer digits [emitted, upTo)
        for (; emitted < upTo; ++emitted) {
            out += intDigits[static_cast<size_t>(emitted)];
            // A separator follows when the digits still to come are a multiple of three.
            int left = n - emitted - 1;
            if (shape.thousands && left > 0 && left % 3 == 0) out += FormatSettings.ThousandSeparator;
        }
    };
    bool afterPoint = false;
    size_t fracUsed = 0;
    char quote = 0;
    for (size_t i = 0; i < section.size(); ++i) {
        char c = section[i];
        if (quote) {
            if (c == quote) quote = 0;
            else out += c;
            continue;
        }
        switch (c) {
            case '"':
            case '\'': quote = c; break;
            case '0':
            case '#':
                if (!afterPoint) {
                    ++intSeen;
                    // Place k from the right covers digit n - k; the first
                    // place also takes every digit beyond the places.
                    int remaining = shape.intCount - intSeen;
                    // For 1234 with "#0" the first place writes up to digit 3, "123", and the
                    // second writes "4". For 5 with "##0" the bound is negative at first, and max
                    // makes those places write nothing.
                    emitInt(std::max(emitted, n - remaining));
                } else if (fracUsed < fracDigits.size()) {
                    out += fracDigits[fracUsed++];
                }
                break;
            case '.':
                if (!afterPoint) {
                    // Needed when no place stands before the point: 12.5 with ".0" still shows
                    // "12.5".
                    emitInt(n);
                    afterPoint = true;
                    // Without fraction digits the point goes too: 5 with "0.##" gives "5".
                    if (!fracDigits.empty()) out += FormatSettings.DecimalSeparator;
                }
                break;
            case ',': break;
            case 'E':
            case 'e':
                if (shape.scientific && i + 1 < section.size() && (section[i + 1] == '+' || section[i + 1] == '-')) {
                    emitInt(n);
                    bool plus = section[i + 1] == '+';
                    i += 2;
                    // The zeros after the sign give the minimum number of exponent digits.
                    int expDigits = 0;
                    while (i < section.size() && section[i] == '0') ++expDigits, ++i;
                    --i;
                    out += c;
                    if (exponent < 0) out += '-';
                    else if (plus) out += '+';
                    out += MinDigits(std::to_string(std::abs(exponent)), expDigits);
                } else {
                    out += c;
                }
                break;
            default: out += c; break;
        }
    }
    // A pattern with neither integer places nor a point, such as one quoted word, gets its integer
    // digits here, after the text.
    emitInt(n);
    return out;
}

}  // namespace

// Sections apply to positive, negative and zero values in that order. An empty or absent one falls
// back to the first.
AnsiString FormatFloat(const AnsiString& format, long double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    if (format.empty()) return FloatToStr(value);
    std::vector<AnsiString> sections = SplitSections(format);
    // Which section: decided by the value as the first section rounds it.
    SectionShape first = Scan(sections[0]);
    TFloatRec r = first.scientific ? FloatToDecimal(value, std::min(18, std::max(1, first.intCount + first.fracCount)), 9999)
                                   : FloatToDecimal(value, 18, first.fracCount);
    size_t index = 0;
    // Looks at the rounded digits, so -0.001 with "0.00;(0.00);none" counts as zero and gives
    // "none". NaN and infinity records have no digits either, hence the exponent tests.
    if (r.Digits.empty() && r.Exponent != kFloatNaN && r.Exponent != kFloatInf) {
        if (sections.size() > 2 && !sections[2].empty()) index = 2;
    } else if (std::signbit(value) && sections.size() > 1 && !sections[1].empty()) {
        index = 1;
    }
    if (index == 0) return ApplySection(sections[0], value, true);
    // The negative section gets the magnitude without a sign and must show the sign itself, for
    // example with parentheses.
    if (index == 1) return ApplySection(sections[1], std::fabs(value), false);
    // Passes an exact zero, because a third section with more places would otherwise show what the
    // first one rounded away.
    return ApplySection(sections[2], 0.0L, false);
}
