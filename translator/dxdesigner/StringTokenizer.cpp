/*
 * Cuts a text into tokens with a cursor that lasts between calls, and turns tokens into numbers.
 * StartTokens has to run first, as it stores the text and sets the cursor; the Next methods then
 * consume one token each. The delimiter set is consulted at every token, so it can change halfway
 * through a text. ParseDecimal and RoundToInt32 hold the number rules and keep no state.
 */
#include "StringTokenizer.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace gable {

void TStringTokenizer::SetDelimiters(std::string_view characters) {
    delimiters_.reset();
    // The cast keeps characters above 127 from turning into huge indexes where char is signed.
    for (char c : characters) delimiters_.set(static_cast<unsigned char>(c));
}

AnsiString TStringTokenizer::StartTokens(const AnsiString& text) {
    text_ = text;
    length_ = static_cast<int>(text_.size());
    position_ = text_.empty() ? -1 : 1;
    return NextToken();
}

AnsiString TStringTokenizer::NextToken() {
    AnsiString token;
    if (position_ < 1) return token;
    // An empty set: the rest of the text is one token.
    const bool none = delimiters_.none();
    while (position_ <= length_) {
        const char c = text_[static_cast<size_t>(position_ - 1)];
        if (!none && IsDelimiter(c)) {
            // The cursor stays on the delimiter that ends a token: "a b" gives "a" and position 2,
            // so Rest then starts with the blank.
            if (!token.empty()) break;
        } else {
            token += c;
        }
        ++position_;
    }
    return token;
}

double TStringTokenizer::NextNumber(int& code) {
    const AnsiString token = NextToken();
    if (token.empty()) {
        code = -1;
        return 0;
    }
    return ParseDecimal(token, code);
}

bool TStringTokenizer::NextReal(double& value) {
    int code = 0;
    value = NextNumber(code);
    return code == 0;
}

bool TStringTokenizer::NextInteger(int32_t& value) {
    double v = 0;
    // On failure value keeps what it held, unlike in NextReal, which stores 0.
    return NextReal(v) && RoundToInt32(v, value);
}

std::string_view TStringTokenizer::Rest() const {
    if (position_ < 1 || position_ > length_) return {};
    return std::string_view(text_).substr(static_cast<size_t>(position_ - 1));
}

double ParseDecimal(std::string_view token, int& code) {
    // The shape first (from_chars alone would take "inf" and "nan").
    size_t i = 0;
    const size_t n = token.size();
    auto bad = [&](size_t at) {
        code = static_cast<int>(at) + 1;
        return 0.0;
    };
    if (i < n && (token[i] == '+' || token[i] == '-')) ++i;
    size_t digits = 0;
    while (i < n && token[i] >= '0' && token[i] <= '9') ++i, ++digits;
    if (i < n && token[i] == '.') {
        ++i;
        while (i < n && token[i] >= '0' && token[i] <= '9') ++i, ++digits;
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, "." fails with code 1.
    if (digits == 0) return bad(i < n ? i : n - 1);
    if (i < n && (token[i] == 'e' || token[i] == 'E')) {
        ++i;
        if (i < n && (token[i] == '+' || token[i] == '-')) ++i;
        size_t exponent = 0;
        while (i < n && token[i] >= '0' && token[i] <= '9') ++i, ++exponent;
        if (exponent == 0) return bad(i < n ? i : n - 1);
    }
    if (i < n) return bad(i);
    // from_chars accepts a minus sign but no plus, so a leading plus is stepped over.
    const size_t from = token[0] == '+' ? 1 : 0;
    double value = 0;
    const auto [end, error] = std::from_chars(token.data() + from, token.data() + n, value);
    if (error == std::errc::result_out_of_range) {
        // Too large for a real: no coordinate of ours.
        return bad(0);
    }
    if (error != std::errc() || end != token.data() + n) return bad(static_cast<size_t>(end - token.data()));
    code = 0;
    return value;
}

bool RoundToInt32(double value, int32_t& out) {
    if (!std::isfinite(value)) return false;
    const double r = std::nearbyint(value);  // the default rounding: halves to even
    // The range is tested after rounding: 2147483647.4 still fits, 2147483647.5 becomes 2147483648
    // and is refused.
    if (r < std::numeric_limits<int32_t>::min() || r > std::numeric_limits<int32_t>::max()) return false;
    out = static_cast<int32_t>(r);
    return true;
}

void SplitString(std::string_view text, std::string_view delimiters, TStrings& list) {
    TStringTokenizer tokens;
    tokens.SetDelimiters(delimiters);
    for (AnsiString t = tokens.StartTokens(AnsiString(text)); !t.empty(); t = tokens.NextToken()) list.Add(t);
}

}  // namespace gable
