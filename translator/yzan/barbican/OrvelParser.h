// The Y-ZAN ASCII tokenizer of the older loader: reads the file byte by
// byte and answers brackets, quoted strings and words looked up in the
// keyword table; counts line breaks, drives the host's progress bar and lets
// the user stop a long load with the Escape key.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "OrvelKeywords.h"

namespace barbican {

using TCharSet = std::bitset<256>;

class TOrvelParser {
public:
    // Opens the file (an error when it cannot be read) and starts the host's
    // progress bar.
    explicit TOrvelParser(const std::string& fileName);
    ~TOrvelParser();
    TOrvelParser(const TOrvelParser&) = delete;
    TOrvelParser& operator=(const TOrvelParser&) = delete;

    void BuildKeywordTable();
    int32_t NextToken();
    void GetLastText(std::string& text) const { text = LastText; }
    int32_t GetCurrentToken() const { return CurrentToken; }
    char PeekNonBlank() const;
    int32_t ReadInteger();
    double ReadFloat();
    int32_t LookupKeyword(const std::string& word) const;
    static std::string ProcessEscapes(const std::string& text);

    int32_t LineNumber = 0;
    bool ValueError = false;
    std::string LastText;
    int32_t CurrentToken = -1;
    unsigned char CurChar = 0;
    bool AtEnd = false;
    bool Aborted = false;

    // The Escape key is sampled and the progress bar advanced once per this
    // many bytes (and on the first and last byte).
    static constexpr size_t cPollBytes = 4096;

private:
    unsigned char ReadChar();
    void SkipLine();
    // A line ends with CR LF, CR or LF alone: a file's line ends never
    // change what is read.
    bool IsLineEnd() const {
        const char c = PeekNonBlank();
        return c == '\r' || c == '\n';
    }
    static bool IsBlank(unsigned char c) { return c == ' ' || c == '\t'; }
    int32_t ReadToken(const TCharSet& delimiters);
    void Back() {
        if (pos_ > 0) --pos_;
    }

    std::vector<unsigned char> data_;
    size_t pos_ = 0;
    size_t reads_ = 0;
    bool progressFinished_ = false;
    TCharSet wordDelimiters_;
    TCharSet numberDelimiters_;
    struct Keyword {
        std::string upper;
        int32_t token;
    };
    std::vector<Keyword> keywords_;  // sorted by upper-cased word
};

}  // namespace barbican
