// Picks words, quoted texts and numbers out of one record value or text line.
// SetText reads the text in place (it must outlive the tokenizer's use);
// StartTokens keeps a copy of its own. The record readers of several
// formats share it: each chooses its delimiters and the number grammar it
// reads with (the runtime's Val, or the plain decimal grammar).
#pragma once

#include <bitset>
#include <string_view>
#include <vector>

#include "Classes.h"
#include "WinStrings.h"

// The delimiter set of the four archive blanks.
extern const char* const cArchiveBlanks;

class TStringTokenizer {
public:
    TStringTokenizer() = default;
    explicit TStringTokenizer(std::string_view text) { SetText(text); }
    // The text may be the tokenizer's own copy, which a copy of the
    // tokenizer would not point at.
    TStringTokenizer(const TStringTokenizer&) = delete;
    TStringTokenizer& operator=(const TStringTokenizer&) = delete;

    // Clears the set and marks each character; an empty set makes the next
    // token the whole rest of the text.
    void SetDelimiters(std::string_view characters);
    void SetText(std::string_view text);
    // Takes a copy of the text and answers its first token; an empty text
    // leaves the position at -1 and gives an empty token.
    AnsiString StartTokens(const AnsiString& text);
    bool AtEnd() const { return position_ <= 0 || position_ > length_; }
    int Position() const { return position_; }

    // Skips delimiters, then takes characters up to the next delimiter (left
    // unread). Empty at the end.
    AnsiString NextToken();
    // A quoted text whose quote is the current delimiter set; backslash
    // escapes as in archive text.
    AnsiString NextQuoted();
    // code 0 on success, else the 1-based position of the first bad
    // character; -1 (value 0) when there is no token.
    double ReadDouble(int& code);
    int32_t ReadInteger(int& code);
    bool TryReadDouble(double& value);
    bool TryReadInteger(int32_t& value);
    // The next token in the plain decimal grammar (ParseDecimal): code 0 on
    // success, the 1-based position of the first bad character otherwise,
    // -1 (value 0) when no token is left.
    double NextNumber(int& code);
    // The next token as a decimal rounded to the nearest integer (halves to
    // even); false when it is missing, not a number or beyond an integer.
    bool NextInteger(int32_t& value);
    bool NextReal(double& value);
    // The text after the current position (nothing consumed).
    std::string_view Rest() const;
    void Skip(int count);
    void ReadAll(std::vector<AnsiString>& list);

private:
    bool IsDelimiter(char c) const { return delimiters_[static_cast<unsigned char>(c)]; }
    std::bitset<256> delimiters_;
    AnsiString copy_;  // the text of StartTokens
    std::string_view text_;
    int position_ = 0;
    int length_ = 0;
};

// Appends every token of text, split at any of the delimiter characters.
void SplitString(std::string_view text, std::string_view delimiters, std::vector<AnsiString>& list);
void SplitString(std::string_view text, std::string_view delimiters, TStrings& list);

// The token's value when the whole token is a decimal number (optional sign,
// fraction and exponent); otherwise code is the 1-based position of the
// first character that does not fit.
double ParseDecimal(std::string_view token, int& code);
// Rounds to the nearest integer, halves to even; false beyond an integer.
bool RoundToInt32(double value, int32_t& out);
