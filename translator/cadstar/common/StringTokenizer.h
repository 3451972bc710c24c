// Picks words, quoted texts and numbers out of one record value or text line,
// without copying the text (it must outlive the tokenizer's use).
#pragma once

#include <bitset>
#include <string_view>
#include <vector>

#include "WinStrings.h"

// The delimiter set of the four archive blanks.
extern const char* const cArchiveBlanks;

class TStringTokenizer {
public:
    TStringTokenizer() = default;
    explicit TStringTokenizer(std::string_view text) { SetText(text); }

    void SetDelimiters(std::string_view characters);
    void SetText(std::string_view text);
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
    void Skip(int count);
    void ReadAll(std::vector<AnsiString>& list);

private:
    bool IsDelimiter(char c) const { return delimiters_[static_cast<unsigned char>(c)]; }
    std::bitset<256> delimiters_;
    std::string_view text_;
    int position_ = 0;
    int length_ = 0;
};

// Appends every token of text, split at any of the delimiter characters.
void SplitString(std::string_view text, std::string_view delimiters, std::vector<AnsiString>& list);
