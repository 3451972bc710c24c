/*
 * Loads the whole input into memory and cuts it into brackets, quoted strings, keywords, plain
 * words and numbers. ReadToken does the cutting with bytes from ReadChar; NextToken and the two
 * number readers call it with different delimiter sets, and the number readers then convert
 * LastText. BuildKeywordTable has to run before the first token is read, otherwise each unquoted
 * word comes back as tkWord. The read position, CurChar, AtEnd and Aborted are shared state, so
 * the order of reads and step-backs matters.
 */
#include "OrvelParser.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "BarbicanPcbApi.h"
#include "ByteOrderMark.h"
#include "Dialogs.h"
#include "WinUser.h"

namespace barbican {
namespace {

bool IsLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }

// Bytes 0 and 128 to 255 are never delimiters, so non-ASCII text stays inside a word.
TCharSet MakeWordDelimiters() {
    TCharSet set;
    for (int c = 1; c <= 127; ++c)
        if (!(std::strchr("!#$%'-./?_", c) || IsDigit(c) || IsLetter(c))) set.set(c);
    return set;
}

// Unlike in the word set, plus and comma stay inside the token, while characters such as / and _
// end it. The text 1,5 therefore arrives whole and is rejected by the number readers instead of
// being read as 1.
TCharSet MakeNumberDelimiters() {
    TCharSet set;
    for (int c = 1; c <= 127; ++c)
        if (!(std::strchr("+,-.", c) || IsDigit(c) || IsLetter(c))) set.set(c);
    return set;
}

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

// Characters past the 255th are dropped but still consumed by the caller, so an overlong token
// does not spill into the next one.
void AppendCut(std::string& text, unsigned char c) {
    if (text.size() < 255) text += static_cast<char>(c);
}

}  // namespace

TOrvelParser::TOrvelParser(const std::string& fileName)
    : wordDelimiters_(MakeWordDelimiters()), numberDelimiters_(MakeNumberDelimiters()) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot open file \"" + fileName + "\"");
    data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) throw std::runtime_error("Cannot read file \"" + fileName + "\"");
    DropUtf8ByteOrderMark(data_);
    // One step per poll in ReadChar: 10000 bytes give 10000 / 4096 + 1 = 3, matching the polls at
    // reads 0, 4096 and 8192.
    const size_t steps = data_.size() / cPollBytes + 1;
    // This comes after everything that can throw: a failed constructor runs no destructor, so a
    // bar started earlier would never be finished.
    PcbApi_Percent_Init("Loading YZAN file " + fileName, static_cast<int32_t>(std::min<size_t>(steps, INT32_MAX)));
}

// A load stopped before the end (Escape) still ends the progress bar.
TOrvelParser::~TOrvelParser() {
    if (!progressFinished_) PcbApi_Percent_Finish();
}

void TOrvelParser::BuildKeywordTable() {
    keywords_.clear();
    keywords_.reserve(cKeywordRegistrationCount);
    for (const TKeywordRegistration& r : KeywordRegistrations) {
        std::string upper = Upper(r.Word);
        // Inserting at the lower bound keeps the table sorted at each step, which the binary
        // search in LookupKeyword relies on.
        auto it = std::lower_bound(keywords_.begin(), keywords_.end(), upper,
                                   [](const Keyword& k, const std::string& w) { return k.upper < w; });
        if (it != keywords_.end() && it->upper == upper) continue;  // the first registration stays
        keywords_.insert(it, Keyword{std::move(upper), r.Token});
    }
}

int32_t TOrvelParser::LookupKeyword(const std::string& word) const {
    if (word.empty()) return tkWord;
    const std::string upper = Upper(word);
    auto it = std::lower_bound(keywords_.begin(), keywords_.end(), upper,
                               [](const Keyword& k, const std::string& w) { return k.upper < w; });
    return it != keywords_.end() && it->upper == upper ? it->token : tkWord;
}

unsigned char TOrvelParser::ReadChar() {
    // Polling counts reads, not positions, so a byte read again after Back counts twice.
    const bool poll = reads_ % cPollBytes == 0;
    ++reads_;
    if (poll && (GetAsyncKeyState(VK_ESCAPE) & 0x8000)) {
        if (MessageDlg("Confirm Abort", mtConfirmation, MsgDlgButtons({mbYes, mbNo}), 0) == mrYes) Aborted = true;
    }
    if (pos_ < data_.size()) {
        CurChar = data_[pos_++];
        if (poll) PcbApi_Percent_Update();
    }
    // AtEnd is set together with the last byte, not by a read beyond it. Callers must still handle
    // the character just returned.
    AtEnd = pos_ >= data_.size();
    if (AtEnd && !progressFinished_) {
        progressFinished_ = true;
        PcbApi_Percent_Finish();
    }
    return CurChar;
}

char TOrvelParser::PeekNonBlank() const {
    size_t p = pos_;
    while (p < data_.size() && IsBlank(data_[p])) ++p;
    return p < data_.size() ? static_cast<char>(data_[p]) : ' ';
}

void TOrvelParser::SkipLine() {
    ++LineNumber;
    while (CurChar != '\r' && CurChar != '\n' && !AtEnd) ReadChar();
    while ((CurChar == '\r' || CurChar == '\n' || CurChar == 20) && !AtEnd) ReadChar();
    // The loop above has already read the first character of the next line, so it is put back for
    // the next token.
    Back();
}

int32_t TOrvelParser::ReadToken(const TCharSet& delimiters) {
    unsigned char ch = ' ';
    while (IsBlank(ch) && !AtEnd && !Aborted) {
        // The line end is detected by peeking past blanks, before it is read, so the loop never
        // receives CR or LF as a token character.
        if (IsLineEnd())
            SkipLine();
        else
            ch = ReadChar();
    }
    if (ch == '(') return CurrentToken = tkOpen;
    if (ch == ')') return CurrentToken = tkClose;
    std::string text;
    if (ch == '"') {
        bool escaped = false;
        ch = ReadChar();
        while (!((ch == '"' && !escaped) || AtEnd)) {
            AppendCut(text, ch);
            // A backslash that is itself escaped does not escape what follows: in "a\\" the second
            // backslash clears the flag and the quote after it closes the string.
            escaped = ch == '\\' && !escaped;
            ch = ReadChar();
        }
        LastText = ProcessEscapes(text);
        return tkString;
    }
    while (!delimiters.test(ch) && !AtEnd) {
        AppendCut(text, ch);
        // A line end counts as a blank here and stays unread, so the next call passes it through
        // SkipLine.
        ch = IsLineEnd() ? ' ' : ReadChar();
    }
    // A bracket that ends a word is a token of its own and is put back; other delimiters are
    // consumed.
    if (ch == '(' || ch == ')')
        Back();
    else if (AtEnd && !delimiters.test(ch))
        AppendCut(text, ch);
    LastText = text;
    return CurrentToken = LookupKeyword(text);
}

int32_t TOrvelParser::NextToken() { return ReadToken(wordDelimiters_); }

std::string TOrvelParser::ProcessEscapes(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // A lone backslash at the end of the text is dropped.
        if (++i >= text.size()) break;
        switch (text[i]) {
            case '\\': out += '\\'; break;
            case '"': out += '"'; break;
            case 'F': case 'f': out += '\f'; break;
            case 'N': case 'n': out += '\n'; break;
            case 'R': case 'r': out += '\r'; break;
            case 'T': case 't': out += '\x0B'; break;
            default: break;  // an unknown escape drops both characters
        }
    }
    if (out.size() > 255) out.resize(255);
    return out;
}

int32_t TOrvelParser::ReadInteger() {
    ReadToken(numberDelimiters_);
    const char* s = LastText.c_str();
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(s, &end, 10);
    // The whole token must convert: 12mm leaves a rest and 2147483648 exceeds the range, so both
    // fail. Callers have to test ValueError, because -32000 is also a valid value.
    if (LastText.empty() || *end || end == s || errno || v < INT32_MIN || v > INT32_MAX || LastText[0] == ' ') {
        ValueError = true;
        return -32000;
    }
    ValueError = false;
    return static_cast<int32_t>(v);
}

double TOrvelParser::ReadFloat() {
    ReadToken(numberDelimiters_);
    const char* s = LastText.c_str();
    char* end = nullptr;
    double v = std::strtod(s, &end);
    // Only plain decimals: no hexadecimal, infinity or not-a-number words.
    bool plain = !LastText.empty() && LastText.find_first_not_of("+-0123456789.eE") == std::string::npos;
    // The character test alone would let 1.2.3 through; strtod stops at the second point, so the
    // check on the rest rejects it.
    if (!plain || *end || end == s) {
        ValueError = true;
        return -32000.0;
    }
    ValueError = false;
    return v;
}

}  // namespace barbican
