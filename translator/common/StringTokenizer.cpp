/*
 * Walks a text with a 1-based position and cuts it into tokens, quoted texts and numbers.
 * Delimiters are set first, then SetText or StartTokens supplies the text, and the reading methods
 * share and advance the one position. The number readers are built on NextToken and differ in
 * grammar: the Read methods use Val, while NextNumber, NextReal and NextInteger use ParseDecimal.
 * A token is consumed even when it turns out not to be a number.
 */
#include "StringTokenizer.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "SysUtils.h"

const char* const cArchiveBlanks = " \t\r\n";

void TStringTokenizer::SetDelimiters(std::string_view characters) {
    delimiters_.reset();
    // The cast keeps the index within 0 to 255 where char is signed.
    for (char c : characters) delimiters_.set(static_cast<unsigned char>(c));
}

void TStringTokenizer::SetText(std::string_view text) {
    text_ = text;
    length_ = static_cast<int>(text.size());
    // 0 marks an empty text, as -1 does in StartTokens; AtEnd accepts both.
    position_ = text.empty() ? 0 : 1;
}

AnsiString TStringTokenizer::StartTokens(const AnsiString& text) {
    copy_ = text;
    // The view must point at copy_, not at the argument, which may be gone by the next call.
    text_ = copy_;
    length_ = static_cast<int>(copy_.size());
    position_ = copy_.empty() ? -1 : 1;
    return NextToken();
}

// Runs of delimiters count as one, so "a,,b" split at "," gives "a" and "b". The result is empty
// only when the text is used up, which the loops in ReadAll and SplitString rely on.
AnsiString TStringTokenizer::NextToken() {
    if (AtEnd()) return AnsiString();
    while (position_ <= length_ && IsDelimiter(text_[static_cast<size_t>(position_ - 1)])) ++position_;
    const int start = position_;
    while (position_ <= length_ && !IsDelimiter(text_[static_cast<size_t>(position_ - 1)])) ++position_;
    return AnsiString(text_.substr(static_cast<size_t>(start - 1), static_cast<size_t>(position_ - start)));
}

// Anything before the opening quote is skipped. With ' as the delimiter, x 'a\'b' y gives a'b and
// leaves the position after the closing quote. If that quote is missing, the text runs to the end.
AnsiString TStringTokenizer::NextQuoted() {
    AnsiString out;
    if (AtEnd()) return out;
    auto at = [this](int p) { return text_[static_cast<size_t>(p - 1)]; };
    while (position_ <= length_ && !IsDelimiter(at(position_))) ++position_;
    if (position_ > length_) return out;
    ++position_;  // the opening quote
    while (position_ <= length_) {
        const char c = at(position_++);
        if (IsDelimiter(c)) break;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (position_ > length_) break;  // a final backslash is dropped
        const char e = at(position_++);
        // Tested first, so an escaped quote is taken as a character and does not end the text.
        if (IsDelimiter(e)) {
            out += e;
        } else if (e == 'n' || e == 'N' || e == 'r' || e == 'R') {
            out += '\n';
        } else if (e == 't' || e == 'T') {
            // Archive text has always read "\t" as character 11 (vertical
            // tab), not as a tab: stored designs and the texts built from
            // them depend on that, so it stays so.
            out += '\x0B';
        } else if (e == '\\') {
            out += '\\';
        } else {
            // An unknown escape keeps its backslash: "\q" stays "\q".
            out += '\\';
            out += e;
        }
    }
    return out;
}

double TStringTokenizer::ReadDouble(int& code) {
    const AnsiString token = NextToken();
    if (token.empty()) {
        code = -1;
        return 0.0;
    }
    double value = 0.0;
    Val(token, value, code);
    // A partly read number is not passed on; a nonzero code comes with 0.
    return code == 0 ? value : 0.0;
}

int32_t TStringTokenizer::ReadInteger(int& code) {
    const AnsiString token = NextToken();
    if (token.empty()) {
        code = -1;
        return 0;
    }
    int32_t value = 0;
    Val(token, value, code);
    return code == 0 ? value : 0;
}

bool TStringTokenizer::TryReadDouble(double& value) {
    int code = 0;
    // value is overwritten with 0 on failure, so a default set beforehand is lost.
    value = ReadDouble(code);
    return code == 0;
}

bool TStringTokenizer::TryReadInteger(int32_t& value) {
    int code = 0;
    value = ReadInteger(code);
    return code == 0;
}

double TStringTokenizer::NextNumber(int& code) {
    const AnsiString token = NextToken();
    // Settled here because ParseDecimal needs at least one character.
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
    // Unlike NextReal, this leaves value untouched on failure. "2.5" gives 2 and "3.5" gives 4.
    return NextReal(v) && RoundToInt32(v, value);
}

// Begins at the delimiter that ended the last token: after "a" of "a b" it is " b". The view lasts
// no longer than the text behind it.
std::string_view TStringTokenizer::Rest() const {
    if (position_ < 1 || position_ > length_) return {};
    return text_.substr(static_cast<size_t>(position_ - 1));
}

double ParseDecimal(std::string_view token, int& code) {
    // The shape first (from_chars alone would take "inf" and "nan").
    size_t i = 0;
    const size_t n = token.size();
    // Takes a 0-based index and reports it 1-based: "12x" gives code 3.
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
    if (digits == 0) return bad(i < n ? i : n - 1);
    if (i < n && (token[i] == 'e' || token[i] == 'E')) {
        ++i;
        if (i < n && (token[i] == '+' || token[i] == '-')) ++i;
        size_t exponent = 0;
        while (i < n && token[i] >= '0' && token[i] <= '9') ++i, ++exponent;
        // When the token ends too early, its last character is blamed: "1e" gives code 2.
        if (exponent == 0) return bad(i < n ? i : n - 1);
    }
    if (i < n) return bad(i);
    // from_chars accepts a leading "-" but not a "+", so the plus is stepped over.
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
    // NaN would pass the range test below, since its comparisons are false.
    if (!std::isfinite(value)) return false;
    const double r = std::nearbyint(value);  // the default rounding: halves to even
    // Tested after rounding and before the cast, which is undefined out of range: 2147483647.4
    // passes, 2147483647.5 rounds up and fails.
    if (r < std::numeric_limits<int32_t>::min() || r > std::numeric_limits<int32_t>::max()) return false;
    out = static_cast<int32_t>(r);
    return true;
}

// count may be negative. The position is held between 1 and the last character, so Skip does not
// itself reach the end, and once there it cannot move back.
void TStringTokenizer::Skip(int count) {
    if (AtEnd()) return;
    position_ += count;
    if (position_ < 1) position_ = 1;
    if (position_ > length_) position_ = length_;
}

void TStringTokenizer::ReadAll(std::vector<AnsiString>& list) {
    while (!AtEnd()) {
        AnsiString token = NextToken();
        // Trailing delimiters leave AtEnd false although no token follows; without this test "a "
        // would add an empty entry.
        if (token.empty() && AtEnd()) break;
        list.push_back(std::move(token));
    }
}

void SplitString(std::string_view text, std::string_view delimiters, std::vector<AnsiString>& list) {
    TStringTokenizer t(text);
    t.SetDelimiters(delimiters);
    t.ReadAll(list);
}

void SplitString(std::string_view text, std::string_view delimiters, TStrings& list) {
    TStringTokenizer tokens;
    tokens.SetDelimiters(delimiters);
    // Stops at the first empty token, which NextToken gives only at the end, so no later token is
    // lost.
    for (AnsiString t = tokens.StartTokens(AnsiString(text)); !t.empty(); t = tokens.NextToken()) list.Add(t);
}
