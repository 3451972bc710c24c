// The tokenizer of Y-ZAN ASCII files (designs, netlists and libraries).
//
// The whole file is read into memory once and handed out by index. Tokens
// are "(" , ")", quoted strings and words; a word is looked up in the
// keyword table (YZANKeywords.h) by a hash of its length and first eight
// characters. The blank and the line ends are white space; any other
// control character (a tab, say) ends up as a token -1 with empty text,
// which the object model ignores at its own level. Line numbers count from 0; a carriage-return/line-feed pair, a lone
// line feed and a lone carriage return each end one line, so that a file
// saved with other line ends reads whole (a line feed read as a word inside
// a sub-group would skip the rest of that group).
//
// The progress display and the Escape poll run once per block of
// characters, not per character, so that reading stays linear and cheap.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ComBase.h"
#include "RT_Importer.h"
#include "WinStrings.h"

// Token numbers besides the keywords 1..580.
constexpr int32_t cTokenOpen = 10000;
constexpr int32_t cTokenClose = 10001;
constexpr int32_t cTokenString = 10002;
constexpr int32_t cTokenUnknown = -1;

// The value of a number that could not be read.
constexpr int32_t cBadInteger = -32000;
constexpr double cBadFloat = -32000.0;

// Looks for a file: the name itself, next to the host program, in the
// host's System folder, in this library's folder, in the host's per-user
// application-data folder, then along PATH. True with fileName replaced by
// the path found; false with fileName unchanged.
bool LocateFile(AnsiString& fileName);

// Follows the groups and strings of a text given in pieces, to tell whether
// it ends inside a group or a string (a file cut short).
class TGroupFollower {
public:
    void Feed(const char* text, size_t size);
    bool Inside() const { return depth_ > 0 || quoted_; }

private:
    int64_t depth_ = 0;
    bool quoted_ = false;
    bool escaped_ = false;  // the piece ended on a backslash inside a string
};

// True when the text ends inside a group or a string: a file cut short.
bool EndsInsideGroup(const std::string& text);

class TFileReader {
public:
    explicit TFileReader(const AnsiString& fileName) : FileName(fileName) {}
    virtual ~TFileReader() = default;
    TFileReader(const TFileReader&) = delete;
    TFileReader& operator=(const TFileReader&) = delete;

    virtual bool Load() = 0;
    virtual char ReadChar() = 0;

    AnsiString FileName;
    bool Loaded = false;
};

class TTextFileReader : public TFileReader {
public:
    explicit TTextFileReader(const AnsiString& fileName) : TFileReader(fileName) {}

    // Reads the whole file when LocateFile finds it; an open or read error
    // raises (EFOpenError / EReadError) to the caller.
    bool Load() override;
    // Takes the text another reader read from the file found at located,
    // as Load would have read it, instead of reading the file again.
    void Adopt(const AnsiString& located, std::string&& text);
    // Character 0 outside the data.
    char ReadChar() override;
    bool AtEnd() const { return Data.empty() || Position > Size; }
    // Gives the text's memory back once every character has been read: the
    // reader answers from then on what it answers at the end. A text not
    // read to its end is kept.
    void ReleaseText() {
        if (Position > Size) std::string().swap(Data);
    }

    int32_t Position = 1;
    std::string Data;
    int32_t Size = 0;
    int32_t LineNo = 0;
};

class TYZANParser : public TTextFileReader {
public:
    // Loads the file at once; the creator registers the keywords next.
    explicit TYZANParser(const AnsiString& fileName);
    // Takes a text read before from the file found at located (Adopt).
    TYZANParser(const AnsiString& located, std::string&& text);
    ~TYZANParser() override;

    // Ignored when the word (case ignored) is already there.
    void AddKeyword(const AnsiString& word, int32_t token);
    int32_t KeywordCount() const { return static_cast<int32_t>(keywords_.size()); }

    int32_t NextToken() { return ReadToken(eWordDelimiters); }
    // Reads tokens until depth falls to 0 (a "(" one deeper, a ")" one
    // less), the data ends or the reading is aborted: the rest of a group
    // passed over. It leaves the reader as reading the tokens one by one
    // would have left it.
    void SkipGroupTokens(int32_t& depth);
    int32_t ReadInteger();
    double ReadFloat();
    const AnsiString& GetTokenText() const { return TokenText; }
    // The next character other than a blank, without taking anything;
    // character 0 at the end.
    char PeekChar() const {
        if (Loaded && Position >= 1 && Position <= Size && Data[static_cast<size_t>(Position - 1)] != ' ')
            return Data[static_cast<size_t>(Position - 1)];
        return PeekAfterBlanks();
    }

    void AttachStatusHandler(IHandler_Status* handler);
    void DetachStatusHandler();

    ComPtr<IHandler_Status> StatusHandler;
    bool NumberError = false;
    AnsiString TokenText;
    int32_t CurrentToken = cTokenUnknown;
    char CurrentChar = 0;
    bool Abort = false;
    // Zero bytes met inside words and strings; they are left out of the
    // token's text (a text holding one would end there in the host).
    int32_t ZeroBytes = 0;
    int32_t FirstZeroByteLine = 0;
    // Whether a carriage return without a line feed ends a line (the
    // schematic loader counts CR LF and a lone LF only).
    bool LoneCarriageReturnEndsLine = true;
    // Set for a reading that serves only the analysis of a design (its
    // documents, layers and name examples): the records none of that looks
    // at are passed over unread (see SkippedForAnalysis).
    bool AnalysisOnly = false;

private:
    enum TDelimiters { eWordDelimiters, eNumberDelimiters };
    char PeekAfterBlanks() const;
    int32_t ReadToken(TDelimiters delimiters);
    // The rest of a string after its opening quote.
    int32_t ReadString();
    // The characters of the data from first to end into text, the zero
    // bytes among them left out (and counted).
    void TakeText(size_t first, size_t end, std::string& text);
    char NextChar();
    void SkipToNextLine();
    // Passes over the plain tokens from the current token boundary (words
    // without zero bytes, strings without escapes or zero bytes, parentheses,
    // blanks and CR LF or LF line ends, none of them at the end of the data)
    // as long as depth stays above 0; stops at the boundary before the first
    // token it leaves to ReadToken, or before a block check is due.
    void PassPlainTokens(int32_t& depth);
    // Steps the progress by what was read since the last step and polls
    // the Escape key; runs when a block of characters was read.
    void CheckBlock() {
        if (Position >= nextCheck_) CheckBlockNow();
    }
    void CheckBlockNow();
    void FlushProgress();
    // The index of a word's entry (case ignored), or -1.
    int32_t FindKeyword(std::string_view word) const;
    void PlaceKeyword(size_t index);
    int32_t LookupKeyword(std::string_view word) const;
    static void UnescapeString(std::string_view raw, AnsiString& out);

    // The keywords, upper-cased, with their tokens, in registration order,
    // and an open-addressed table of their indices (plus one; 0 marks a free
    // slot) by the hash of the word's length and first eight characters
    // upper-cased (its head), which the slot keeps too.
    struct TKeywordSlot {
        uint64_t Head = 0;
        uint32_t Index = 0;
        uint32_t Length = 0;
    };
    std::vector<std::pair<AnsiString, int32_t>> keywords_;
    std::vector<TKeywordSlot> keywordSlots_;
    // For each keyword, 0x20 where its character is a letter, else 0.
    std::vector<AnsiString> keywordLetters_;
    size_t longestKeyword_ = 0;
    // Whether a keyword starts with a character (either case), and whether
    // one has a length (bit n for n characters, the last bit for 63 and
    // more): a word no keyword could be is given up before its hash.
    bool keywordStarts_[256] = {};
    uint64_t keywordLengths_ = 0;
    // A string's characters before its escapes are read, when it has any.
    std::string scratch_;
    int32_t nextCheck_ = 0;
    int32_t lastStep_ = 1;
};
