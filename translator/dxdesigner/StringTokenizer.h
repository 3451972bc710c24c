// Cuts one ViewDraw record into tokens at a set of delimiter characters
// (blanks by default; a tab is an ordinary character), and reads numbers
// the way the record grammar wants them: decimal, "." as the point, the
// whole token a number, independent of the locale.
#pragma once

#include <bitset>
#include <string_view>

#include "Classes.h"
#include "WinStrings.h"

namespace gable {

class TStringTokenizer {
public:
    TStringTokenizer() { SetDelimiters(" "); }

    // Clears the set and marks each character; an empty set makes the next
    // token the whole rest of the text.
    void SetDelimiters(std::string_view characters);
    // Takes a new text and answers its first token; an empty text leaves
    // the position at -1 and gives an empty token.
    AnsiString StartTokens(const AnsiString& text);
    // Leading delimiters are skipped; a run of them separates like one.
    // Empty at the end of the text.
    AnsiString NextToken();
    // The next token as a number: code 0 on success, the 1-based position of
    // the first bad character otherwise, -1 (value 0) when no token is left.
    double NextNumber(int& code);
    // The next token as a number rounded to the nearest integer (halves to
    // even); false when it is missing, not a number or beyond an integer.
    bool NextInteger(int32_t& value);
    bool NextReal(double& value);
    // The text after the current position (nothing consumed).
    std::string_view Rest() const;
    int Position() const { return position_; }

private:
    bool IsDelimiter(char c) const { return delimiters_[static_cast<unsigned char>(c)]; }

    std::bitset<256> delimiters_;
    AnsiString text_;
    int position_ = -1;  // 1-based index of the next character
    int length_ = 0;
};

// The token's value when the whole token is a decimal number (optional sign,
// fraction and exponent); otherwise code is the 1-based position of the
// first character that does not fit.
double ParseDecimal(std::string_view token, int& code);
// Rounds to the nearest integer, halves to even; false beyond an integer.
bool RoundToInt32(double value, int32_t& out);
// Adds every non-empty token of the text, split at any of the delimiters.
void SplitString(std::string_view text, std::string_view delimiters, TStrings& list);

}  // namespace gable
