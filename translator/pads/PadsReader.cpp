// The reader's frame: file, characters, tokens, value readers, logging, the
// header and the section loop.
#include "PadsReader.h"

#include <cctype>

#include <charconv>
#include <cstring>
#include <fstream>

#include "Forms.h"
#include "PadsUtils.h"
#include "RT_ClientAPI.h"

namespace {

struct TSectionKeyword {
    const char* Keyword;
    uint8_t Code;
};
// Keywords are compared whole and with case, so "*PART*" does not catch "*PARTTYPE*" and the order
// of rows does not matter. "*OFFPAGE" stands without a closing star and matches just that
// spelling.
constexpr TSectionKeyword kSections[] = {
    {"*PCB*", scPCB},         {"*TEXT*", scText},           {"*LINES*", scLines},       {"*CLUSTER*", scCluster},
    {"*VIA*", scVia},         {"*PARTDECAL*", scPartDecal}, {"*PARTTYPE*", scPartType}, {"*PART*", scPart},
    {"*JUMPER*", scJumper},   {"*CONNECTION*", scConnection}, {"*ROUTE*", scRoute},     {"*MISC*", scMisc},
    {"*CAM*", scCam},         {"*POUR*", scPour},           {"*TESTPOINT*", scTestPoint}, {"*END*", scEnd},
    {"*SCH*", scSch},         {"*SHT*", scSheet},           {"*CAE*", scCae},           {"*FIELDS*", scFields},
    {"*CAEDECAL*", scCaeDecal}, {"*BUSSES*", scBusses},     {"*OFFPAGE", scOffPage},    {"*TIEDOTS*", scTieDots},
    {"*NETNAMES*", scNetNames}, {"*SHEETS*", scSheets},
};

// Serves two ways: it is the text given to a real line end, and the same eight characters written
// out in a file are read as a line end as well.
constexpr const char* kLineEndText = "**CRLF**";

// A zero byte counts as a blank. Line ends do not, so skipping blanks cannot leave the line.
bool IsBlank(int c) { return c == 0 || c == '\t' || c == ' '; }
// Wider than IsBlank by the line ends and character 26. Character 26 ends a token without being
// skipped as a blank, which is why NextToken has a branch for it.
bool IsTokenDelimiter(int c) { return c <= 0 || c == '\t' || c == '\n' || c == '\r' || c == 26 || c == ' '; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal integer with an optional sign within the 32-bit range.
bool ParseInteger(const AnsiString& s, int32_t& value) {
    const char* b = s.data();
    const char* e = b + s.size();
    // The sign is passed here so that the digit check sees digits alone; "+-5" fails on its second
    // sign, and a lone "-" fails as empty.
    if (b != e && (*b == '+' || *b == '-')) ++b;
    if (b == e) return false;
    for (const char* q = b; q != e; ++q)
        if (!IsDigit(*q)) return false;
    // from_chars accepts a leading minus but no plus, so a plus is dropped and a minus stays for
    // the conversion.
    const char* start = s.data();
    if (*start == '+') ++start;
    // Parsed in 64 bits so that the 32-bit range can be tested afterwards: "3000000000" converts,
    // fails the range test and is then read as a real number. On failure the caller's value is
    // untouched.
    int64_t v = 0;
    const auto r = std::from_chars(start, e, v);
    if (r.ec != std::errc() || r.ptr != e || v < INT32_MIN || v > INT32_MAX) return false;
    value = static_cast<int32_t>(v);
    return true;
}

// A real number: sign, digits with "." as the decimal point, an exponent.
bool IsRealNumber(const AnsiString& s) {
    size_t i = 0, n = s.size();
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    // Counts digits on both sides of the point together, so "5." and ".5" pass while "." alone
    // does not.
    size_t digits = 0;
    while (i < n && IsDigit(s[i])) ++i, ++digits;
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && IsDigit(s[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
        size_t exp = 0;
        while (i < n && IsDigit(s[i])) ++i, ++exp;
        // An exponent mark needs at least one digit behind it: "1e5" passes, "1e" and "1e+" are
        // words.
        if (exp == 0) return false;
    }
    return i == n;
}

// Expects text that IsRealNumber has accepted. from_chars takes the point as decimal mark whatever
// the locale, but refuses a leading plus, so that is stepped over first.
double ParseReal(const AnsiString& s) {
    const char* b = s.data();
    const char* e = b + s.size();
    if (b != e && *b == '+') ++b;
    double v = 0;
    std::from_chars(b, e, v);
    return v;
}

}  // namespace

uint8_t ClassifyPadsSection(const AnsiString& token) {
    // Tokens that do not start with a star leave here, which spares the search through the table
    // for the bulk of a file's numbers and names.
    if (token.empty() || token[0] != '*') return scNone;
    for (const TSectionKeyword& k : kSections)
        if (token == k.Keyword) return k.Code;
    return scNone;
}

bool IsPadsDecalLibraryHeader(const AnsiString& text) {
    return PadsContainsOrEquals("PADS-LIBRARY-PCB-DECALS", text) && PadsContainsOrEquals("V4", text);
}

namespace {

// A version word ("V2", "V2005.0") stands in the text as a word of its own:
// no letter or digit before it, no digit after it, so that V1 is found in
// "V1.5" but not in "V10.0".
bool HasVersionWord(const AnsiString& word, const AnsiString& text) {
    const AnsiString w = UpperCase(word), t = UpperCase(text);
    // An empty word would be found at position 0 of whatever text, so it is made to match empty
    // text alone.
    if (w.empty()) return t.empty();
    // A hit that fails the neighbour test does not end the search. In "REV5-V5.0" the first "V5"
    // has a letter before it, and the second one is accepted.
    for (size_t at = t.find(w); at != AnsiString::npos; at = t.find(w, at + 1)) {
        const bool before = at > 0 && std::isalnum(static_cast<unsigned char>(t[at - 1]));
        const size_t end = at + w.size();
        const bool after = end < t.size() && std::isdigit(static_cast<unsigned char>(t[end]));
        if (!before && !after) return true;
    }
    return false;
}

}  // namespace

AnsiString PadsHeaderVersion(const AnsiString& header) {
    const AnsiString upper = UpperCase(header);
    size_t at = upper.find("POWERPCB");
    // Skips the eight letters of "POWERPCB", so that a "V" in front of them is not taken for the
    // version. Without that word the search starts at the beginning.
    at = at == AnsiString::npos ? 0 : at + 8;
    for (; at < upper.size(); ++at)
        if (upper[at] == 'V' && at + 1 < upper.size() && std::isdigit(static_cast<unsigned char>(upper[at + 1]))) {
            size_t end = at + 1;
            while (end < upper.size() && (std::isdigit(static_cast<unsigned char>(upper[end])) || upper[end] == '.'))
                ++end;
            // Searched in capitals but cut from the original, so the case is kept.
            // "POWERPCB-V9.5-MILS" gives "V9.5": the scan takes digits and points and stops at the
            // hyphen.
            return header.substr(at, end - at);
        }
    return AnsiString();
}

// The tests run from special to general and the first hit decides, so their order is part of the
// result. Words that start with "V" must stand as version words; other words may be found anywhere
// in the header.
uint8_t IdentifyPadsProgram(const AnsiString& header) {
    auto has = [&](const char* word) {
        return word[0] == 'V' ? HasVersionWord(word, header) : PadsContainsOrEquals(word, header);
    };
    if (has("PADS-PCB") && has("V5")) return 5;
    if (has("PADS2000") && has("3")) return 2;
    if (has("PADS2000") && has("V4")) return 3;
    if (has("PERFORM") && has("V6")) return 8;
    // HasVersionWord finds "V1" in "V1.5" as well, so both versions give 12.
    if (has("POWERPCB") && (has("V1") || has("V1.5"))) return 12;
    if (has("POWERPCB") && has("V2") && !has("V2005.0") && !has("V2005.1") && !has("V2005.2")) return 13;
    // Must come before the test for "V3": a point may follow a version word, so "V3" is found in
    // "V3.5" too and would give 14 instead of 15.
    if (has("POWERPCB") && has("V3.5")) return 15;
    if (has("POWERPCB") && has("V3")) return 14;
    if (has("POWERPCB") && has("V4.0")) return 16;
    if (has("POWERPCB") && has("V5.0")) return 17;
    if (has("POWERPCB") && has("V2005.0")) return 18;
    if (has("POWERPCB") && has("V2005.2")) return 20;
    // From here on the program name alone decides, for versions that no line above has caught.
    // Moved further up, these tests would hide the ones with a version.
    if (has("PADS-PCB")) return 4;
    if (has("PADS2000")) return 1;
    if (has("PERFORM")) return 7;
    // PowerPCB with some other version, such as V9.5. ReadHeader warns on this code and uses it to
    // decide on the newer layout.
    if (has("POWERPCB")) return 21;
    if (has("PADS-LOGIC") && has("V2005.0")) return 24;
    if (has("PADS-LOGIC") && has("V2005.2")) return 25;
    // A Logic version newer than the table (V9.0 and the like): the newest
    // Logic layout, named in the log by the header's reader.
    if (has("PADS-LOGIC")) return 25;
    if (has("PowerLogic") && has("V5.2")) return 23;
    if (has("PowerLogic") && has("V5.0")) return 22;
    if (IsPadsDecalLibraryHeader(header.substr(0, 255))) return 6;
    return 0;
}

// ---------------------------------------------------------------------------
// Life cycle and file

TPADSReader::TPADSReader() = default;
TPADSReader::~TPADSReader() { CloseFile(); }

void GetLogKindsKept(ILogSection* log, bool& events, bool& warnings) {
    // Both kinds count as kept until the options say otherwise, so a missing log, report or option
    // object leads to more log lines rather than fewer.
    events = warnings = true;
    if (!log) return;
    ILogReport* rawReport = nullptr;
    if (FAILED(log->GetLogReport(rawReport)) || !rawReport) return;
    ComPtr<ILogReport> report = ComPtr<ILogReport>::attach(rawReport);
    ILogReportOption* rawOption = nullptr;
    if (FAILED(report->GetReportOption(rawOption)) || !rawOption) return;
    ComPtr<ILogReportOption> option = ComPtr<ILogReportOption>::attach(rawOption);
    // The answers go into locals first, so a call that fails cannot disturb the default already in
    // the result.
    bool e = true, w = true;
    if (SUCCEEDED(option->GetLogAllEvents(e))) events = e;
    if (SUCCEEDED(option->GetLogAllWarnings(w))) warnings = w;
}

// The two settings are fetched once per opened file and kept, because the log is asked for nearly
// every token; a change made during reading takes effect with the next file.
void TPADSReader::ReadLogOptions() { GetLogKindsKept(LogSection.get(), eventsKept_, warningsKept_); }

bool TPADSReader::OpenFile(const AnsiString& fileName) {
    CloseFile();
    ReadLogOptions();
    fileName_ = fileName;
    // Binary mode keeps the carriage returns, which ReadLineEndToken looks at, and makes the
    // length equal to the number of bytes read.
    std::ifstream in(fileName, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    // tellg gives -1 on failure, which must not reach resize as a huge unsigned size.
    if (length < 0) return false;
    in.seekg(0, std::ios::beg);
    data_.resize(static_cast<size_t>(length));
    if (length > 0 && !in.read(data_.data(), length)) {
        data_.clear();
        return false;
    }
    size_ = data_.size();
    p_ = 0;
    line_ = 1;
    column_ = 0;
    token_.clear();
    kind_ = 0;
    section_ = scNone;
    endSeen_ = false;
    endOfFileLogged_ = false;
    // Set after the bytes are in memory, so an opening that failed leaves the reader closed and
    // CloseFile has nothing to do.
    fileOpen_ = true;
    SkipBlanks();
    return true;
}

void TPADSReader::CloseFile() {
    // Makes a second call harmless: LoadFile closes at its end, and both OpenFile and the
    // destructor call this again.
    if (!fileOpen_) return;
    fileOpen_ = false;
    data_.clear();
    data_.shrink_to_fit();
    size_ = 0;
    p_ = 0;
}

// ---------------------------------------------------------------------------
// Characters and tokens

void TPADSReader::NextChar() {
    if (p_ >= size_) return;
    // Lines are counted at the line feed alone, so a CR LF pair counts once.
    if (data_[p_] == '\n') {
        ++line_;
        column_ = 0;
    } else {
        ++column_;
    }
    ++p_;
}

void TPADSReader::SkipBlanks() {
    while (p_ < size_ && IsBlank(static_cast<unsigned char>(data_[p_]))) {
        ++column_;
        ++p_;
    }
}

// 0xFFF has its twelve low bits set, so the test holds at every 4096th token. ProcessMessages runs
// whatever events are waiting, so other code of the host can execute between two tokens.
void TPADSReader::Yield() {
    // The host stays responsive during long files; a pass of its message
    // loop per few thousand tokens keeps that without slowing the reading.
    if ((++tokenCount_ & 0xFFF) == 0 && Application) Application->ProcessMessages();
}

void TPADSReader::MarkNonAscii(const char* text, size_t length) {
    // Section codes 1 to 28 map to entries 0 to 27, so the header, read before the first section,
    // leaves no mark.
    if (!structure_ || section_ < 1 || section_ > 28) return;
    bool& mark = structure_->NonAsciiInSection[section_ - 1];
    // One hit is enough for a section; once marked, its further words are not scanned.
    if (mark) return;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 0 || c == '\t' || c == '\n' || c == '\r' || c == 26 || (c >= 32 && c <= 126)) continue;
        mark = true;
        return;
    }
}

// The line end at the current character: a carriage return and the
// character after it ("**CRLF**" when that is a line feed), or a line feed
// alone, so that files written with bare line feeds read as well.
void TPADSReader::ReadLineEndToken() {
    tokenColumn_ = column_;
    kind_ = tkLineEnd;
    token_ = kLineEndText;
    if (Cur() == '\r') {
        NextChar();
        // The carriage return was the last character of the file; this still counts as a line end.
        if (Cur() == -1) return;
        const bool lineFeed = Cur() == '\n';
        NextChar();
        // A carriage return without a line feed is no line end here: the character after it is
        // used up too, and the result is an empty word.
        if (!lineFeed) {
            token_.clear();
            kind_ = tkWord;
        }
    } else if (Cur() == '\n') {
        NextChar();
    }
    // Otherwise the file ended without a line end: the line still ends here.
}

// Guard for loops that run by a count from the file. The caller notes p_ before a record and
// passes it as mark; if it has not moved, further rounds would read nothing either, so false tells
// the caller to stop.
bool TPADSReader::MadeProgress(size_t mark, const char* what) {
    if (p_ != mark) return true;
    Log(AnsiString("Nothing could be read for ") + what + " in line: " + LineText() +
            "; the rest of its count is skipped.",
        2);
    return false;
}

// Stops in front of the line end and does not consume it; callers follow with ReadLineEndToken,
// which does. It moves through NextChar to keep the column right.
void TPADSReader::SkipToLineEnd() {
    while (p_ < size_ && data_[p_] != '\r' && data_[p_] != '\n') NextChar();
}

// Reads one token and classifies it. Afterwards kind_ and token_ describe it, intValue_ holds its
// number if it is an integer, section_ changes if it is a section keyword, and p_ stands behind it
// at the next token or line end.
void TPADSReader::NextToken() {
    SkipBlanks();
    Yield();
    if (p_ >= size_) {
        kind_ = tkEndOfFile;
        token_.clear();
        tokenColumn_ = column_;
        // Running out of text is normal after "*END*". Without it the message appears once,
        // however many parsers still ask for tokens, and the structure is marked incomplete.
        if (!endSeen_) {
            if (!endOfFileLogged_)
                Log("End of file was reached before *END* token, invalid file:  " + fileName_, 2);
            endOfFileLogged_ = true;
            if (structure_) structure_->Incomplete = true;
        }
        // Makes the end of the text look like "*END*", so that loops testing section_ stop even
        // when the keyword is absent.
        section_ = scEnd;
        return;
    }
    const int c = Cur();
    if (c == '\r' || c == '\n') {
        ReadLineEndToken();
    } else {
        // Advances p_ directly instead of through NextChar: line ends are delimiters, so no line
        // can be crossed here, and the column is corrected in one step below.
        const size_t start = p_;
        while (p_ < size_ && !IsTokenDelimiter(static_cast<unsigned char>(data_[p_]))) ++p_;
        if (p_ == start) {
            // A control character that ends tokens but is no blank: step over it.
            ++p_;
            ++column_;
            // The token stays empty and falls through the tests below as an empty word, so the
            // caller still gets a token and reading moves on.
            token_.clear();
        } else {
            token_.assign(data_, start, p_ - start);
            column_ += static_cast<int32_t>(p_ - start);
        }
        // The column has already moved past the token, so its length is taken off again. A token
        // of 4 characters ending at column 10 is reported at position 6.
        tokenColumn_ = column_ - static_cast<int32_t>(token_.size());
        const char first = token_.empty() ? 0 : token_[0];
        const size_t length = token_.size();
        uint8_t code = 0;
        // Length and first character are checked before the text comparison, since this runs for
        // nearly every token of the file.
        if (length == 8 && first == '*' && SameText(token_, "*REMARK*")) {
            const size_t from = p_;
            SkipToLineEnd();
            NoteRemark(from, p_);
            // A remark is handed on as a plain line end, so parsers need no case for it.
            // NoteRemark has seen its text before that.
            ReadLineEndToken();
        } else if (length == 8 && first == '*' && token_ == kLineEndText) {
            kind_ = tkLineEnd;
        } else if (first == '*' && (code = ClassifyPadsSection(token_)) != 0) {
            kind_ = tkSection;
            section_ = code;
            // Values noted from remarks hold within one section; -1 marks them as not given, so
            // they do not leak into the next.
            remarkPieceLineStyle_ = remarkPadCornerRadius_ = -1;
            if (code == scEnd) endSeen_ = true;
        } else if ((length == 8 && first == '*' && SameText(token_, "*SIGNAL*")) ||
                   (length == 6 && (first == 'S' || first == 's') && SameText(token_, "SIGPIN")) ||
                   (length == 3 && (first == 'P' || first == 'p') && SameText(token_, "PAD"))) {
            kind_ = tkSignalKeyword;
        } else if (ParseInteger(token_, intValue_)) {
            // Integers are tested before real numbers because IsRealNumber accepts them too. Whole
            // numbers beyond 32 bits thus become tkNumber.
            kind_ = tkInteger;
        } else if (IsRealNumber(token_)) {
            kind_ = tkNumber;
        } else {
            kind_ = tkWord;
            // Just words need this check: keywords and numbers that matched above consist of ASCII
            // characters.
            MarkNonAscii(token_.data(), token_.size());
        }
    }
    // Skipping blanks now lets ReadRestOfLine start at the next text, without the gap in between.
    SkipBlanks();
}

// Ends the line of the current token. If that token is already the line end nothing happens, so a
// second call does not swallow the following line.
void TPADSReader::SkipRestOfLine() {
    if (kind_ == tkLineEnd || kind_ == tkEndOfFile) return;
    SkipToLineEnd();
    ReadLineEndToken();
    SkipBlanks();
}

// Unlike SkipRestOfLine it also works when the current token is a line end: it then drops the line
// after it.
void TPADSReader::SkipWholeLine() {
    if (kind_ == tkEndOfFile) return;
    // No line is left: the next token is the end of the file.
    if (p_ >= size_) {
        NextToken();
        return;
    }
    SkipToLineEnd();
    ReadLineEndToken();
    SkipBlanks();
}

void TPADSReader::SkipLineEnds() {
    while (kind_ == tkLineEnd) NextToken();
}

void TPADSReader::SkipSection() {
    // Reads before it tests, because the current token usually is the keyword of the section to
    // skip; testing first would stop at once.
    do {
        NextToken();
    } while (kind_ != tkSection && section_ != scEnd && kind_ != tkEndOfFile);
}

bool TPADSReader::TokenIs(const char* word) const {
    // The runtime's text comparison without case (ASCII letters), without
    // making a text of the word first: this runs for most tokens.
    const size_t n = token_.size();
    for (size_t i = 0; i < n; ++i) {
        const char w = word[i];
        // The word is shorter than the token, as with "PAD" against "PADS". Returning here also
        // keeps the loop from reading past the word's end.
        if (w == 0) return false;
        char a = token_[i], b = w;
        if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
        if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 32);
        if (a != b) return false;
    }
    // The token is used up, so they are equal if the word ends here as well; "PAD" does not match
    // the longer word "PADS".
    return word[n] == 0;
}

bool TPADSReader::TokenIsAfterLineEnds(const char* word) {
    SkipLineEnds();
    return TokenIs(word);
}

// Moves on before comparing, whereas TokenIsAfterLineEnds compares the current token unless that
// is a line end. A mismatch leaves the token in place for another test.
bool TPADSReader::NextTokenIs(const char* word) {
    NextToken();
    SkipLineEnds();
    return TokenIs(word);
}

// Gives the line of the reading position. Once a line end token has been read, this is already the
// following line.
AnsiString TPADSReader::LineText() const { return IntToStr(line_); }

// ---------------------------------------------------------------------------
// Value readers

bool TPADSReader::ReadInteger(int32_t& value) {
    if (kind_ == tkInteger) {
        value = intValue_;
        if (LogsEvents())
            Log("Loaded integer from position " + IntToStr(tokenColumn_) + " in line: " + LineText() + ".", 0);
        NextToken();
        return true;
    }
    Log("Expected integer in line: " + LineText() + " at position " + IntToStr(tokenColumn_), 2);
    // Leaves the reader on the line end, so further reads for the same record fail too, without
    // eating into the next line. The caller's value stays as it was.
    SkipRestOfLine();
    return false;
}

bool TPADSReader::ReadNumber(double& value) {
    if (kind_ == tkInteger || kind_ == tkNumber) {
        // Integer tokens are welcome where a real number is expected, since files write 100 as
        // well as 100.5; their value was parsed by NextToken already.
        value = kind_ == tkInteger ? static_cast<double>(intValue_) : ParseReal(token_);
        if (LogsEvents())
            Log("Loaded number from position " + IntToStr(tokenColumn_) + " in line: " + LineText() + ".", 0);
        NextToken();
        return true;
    }
    if (HasLog())
        Log("Expected number in line: " + LineText() + " at position " + IntToStr(tokenColumn_) +
                " and found this: " + token_,
            2);
    SkipRestOfLine();
    return false;
}

bool TPADSReader::ReadString(AnsiString& value) {
    // Takes whatever the current token is, without a test of its kind. At a line end that would be
    // the text "**CRLF**", hence the check in ReadOptionalString.
    value = token_;
    if (LogsEvents()) Log("Loaded string from position " + IntToStr(tokenColumn_) + " in line: " + LineText() + ".", 0);
    NextToken();
    return true;
}

AnsiString TPADSReader::ReadOptionalString() {
    AnsiString value;
    if (AtLineEnd()) return value;
    ReadString(value);
    return value;
}

int32_t TPADSReader::ReadIntegerOrMax() {
    int32_t value = 0;
    // The largest 32-bit value stands for a failed read, so a caller has to test for it before
    // using the result as a count or index.
    return ReadInteger(value) ? value : 2147483647;
}

AnsiString TPADSReader::ReadRestOfLine() {
    // Starts behind the current token, which is therefore not part of the text; a caller that
    // needs it must save it first.
    const size_t start = p_;
    SkipToLineEnd();
    AnsiString text(data_, start, p_ - start);
    MarkNonAscii(text.data(), text.size());
    ReadLineEndToken();
    SkipBlanks();
    return text;
}

// Returns the line after the current one. If the current token is already the line end,
// SkipRestOfLine does nothing and the position is at that next line.
AnsiString TPADSReader::ReadWholeLine() {
    SkipRestOfLine();
    // Noted beforehand because ReadRestOfLine moves the count on to the next line.
    const int32_t line = line_;
    AnsiString text = ReadRestOfLine();
    if (LogsEvents()) Log("Loaded whole line: " + IntToStr(line) + ".", 0);
    return text;
}

AnsiString TPADSReader::ReadWordsToLineEnd() {
    AnsiString text;
    while (!AtLineEnd()) {
        // Words are joined by a single blank, so the spacing of the file is lost; ReadRestOfLine
        // keeps it.
        if (!text.empty()) text += ' ';
        text += token_;
        NextToken();
    }
    return text;
}

// Steps off the current token and then reads. The Read methods already leave the reader on the
// token after their value, so calling a Next method straight after one of them skips a token.
bool TPADSReader::NextString(AnsiString& value) {
    NextToken();
    return ReadString(value);
}

bool TPADSReader::NextNumber(double& value) {
    NextToken();
    return ReadNumber(value);
}

bool TPADSReader::NextInteger(int32_t& value) {
    NextToken();
    return ReadInteger(value);
}

// ---------------------------------------------------------------------------
// Logging

void TPADSReader::Log(const AnsiString& message, int level) {
    if (!LogSection) return;
    // Levels are 0 for events, 1 for warnings and 2 for errors. Errors pass whatever the options
    // say.
    if ((level == 0 && !eventsKept_) || (level == 1 && !warningsKept_)) return;
    const uint8_t kind = level == 2 ? cLogError : level == 1 ? cLogWarning : cLogEvent;
    LogSection->AddText(kind, AnsiToWide(message));
}

void TPADSReader::LogSectionFound(const char* keyword) {
    // LogsEvents is asked first to avoid building a text that Log would throw away.
    if (LogsEvents()) Log(AnsiString(keyword) + " fSection Found", 0);
}

void TPADSReader::LogSectionFinished(bool allRead, const char* keyword) {
    if (!LogSection) return;
    if (!allRead)
        Log(AnsiString("Errors encountered while processing of ") + keyword +
                " fSection. Some data might be discarded. Please check the file.",
            2);
    // Written after the error line too, so "Finished" means that the parser has ended, not that
    // everything was read.
    Log(AnsiString("Finished ") + keyword + " fSection.", 0);
}

void TPADSReader::LogExpectedKeyword(const char* keyword) {
    Log(AnsiString("Error, expected keyword: '") + keyword + "'" + " in line: " + LineText(), 2);
}

// ---------------------------------------------------------------------------
// Header

void TPADSReader::ReadUnits(const AnsiString& header) {
    // Decal libraries are set to mils without looking for a unit word. FileVersion must be set
    // before this call.
    if (structure_->FileVersion == cPadsVersionDecalLibrary) {
        structure_->SetFileUnits(cPadsUnitsMils);
        return;
    }
    uint8_t units = cPadsUnitsNone;
    // The first word found decides, so a header with two unit words gets the earlier one of this
    // chain.
    if (PadsContainsOrEquals("BASIC", header))
        units = cPadsUnitsBasic;
    else if (PadsContainsOrEquals("MILS", header))
        units = cPadsUnitsMils;
    else if (PadsContainsOrEquals("METRIC", header))
        units = cPadsUnitsMetric;
    else if (PadsContainsOrEquals("INCHES", header))
        units = cPadsUnitsInches;
    structure_->SetFileUnits(units);
    if (units == cPadsUnitsNone)
        Log("Missing information about file metrics from header data. Mils will be used as default units, unless "
            "display unit info found.",
            1);
    else
        Log("Found file metrics information in header data.", 0);
}

bool IsPadsNetlistHeader(const AnsiString& header) {
    // The length test comes first because front and back need a text that is not empty.
    // "*PADS-PCB*" counts as a netlist; a header that opens with "!" does not, even if it names
    // the same program.
    return header.size() > 2 && header.front() == '*' && header.back() == '*' && !IsPadsDecalLibraryHeader(header) &&
           (PadsContainsOrEquals("PADS-PCB", header) || PadsContainsOrEquals("PADS2000", header) ||
            PadsContainsOrEquals("POWERPCB", header));
}

bool TPADSReader::ReadHeader() {
    NextToken();
    // The header is the first token of the file, so it ends at the first blank or line end.
    const AnsiString header = token_;
    const uint8_t code = IdentifyPadsProgram(header);
    // Stored before anything else since ReadUnits and ReadSections choose their way by it.
    structure_->FileVersion = code;
    if (!IsPadsLogicVersion(code)) {
        structure_->Is250LayerFile = header.find("250L") != AnsiString::npos;
        structure_->UpdateLayerCount();
        structure_->UpdateMaxRoutingLayerLimit();
        // From 2007 on (a version the table gives as "any other") pieces and
        // pads carry one value more.
        structure_->NewerLayout = code == 21 && !PadsContainsOrEquals("V2005", header);
    }
    // A PADS netlist ("*PADS-PCB*" and the like: parts and nets only) is no
    // design: refused with one line instead of an error on every record.
    if (code != cPadsVersionDecalLibrary && IsPadsNetlistHeader(header)) {
        Log("The file is a PADS netlist (" + header +
                ": parts and nets only), not a PCB design or decal library. Nothing is imported.",
            2);
        // Taken back to 0 so that the structure does not pass for a recognised design; false makes
        // LoadFile leave out the sections.
        structure_->FileVersion = 0;
        return false;
    }
    bool ok = code != 0;
    if (code == 21) {
        const AnsiString version = PadsHeaderVersion(header);
        Log("PADS PowerPCB version " + (version.empty() ? AnsiString("(none)") : version) +
                " is newer than the versions known to the importer: the file is read with the newest layout.",
            1);
    }
    // Code 25 is given to V2005.2 and also to Logic versions without a row of their own, so the
    // version word is looked up again to tell them apart.
    if (code == 25 && !HasVersionWord("V2005.2", header)) {
        const AnsiString version = PadsHeaderVersion(header);
        Log("PADS Logic version " + (version.empty() ? AnsiString("(none)") : version) +
                " is newer than the versions known to the importer: the file is read with the newest Logic layout.",
            1);
    }
    if (ok)
        Log("Found program name in header data.", 0);
    else
        Log("Error in line: " + LineText() + ". Missing program name or version  from header data.", 2);
    // Logic headers are not searched for units; for them this step is left out.
    if (ok && !IsPadsLogicVersion(code)) ReadUnits(header);
    if (ok)
        Log("Header data loaded.", 0);
    else
        Log("Errors encountered loading header, at line number: " + LineText() +
                ". Header data missing, corrupted or the file is a PADS file version 4.0 or later with 250 layers.",
            2);
    return ok;
}

// ---------------------------------------------------------------------------
// Sections

void TPADSReader::RunSection(uint8_t code) {
    // A Logic file is read sheet by sheet; a design without sheet lines
    // holds the sheet's sections at the top level. Other sections are
    // passed over.
    if (IsLogic() && code != scSch && code != scSheet && code != scFields) {
        // False means that the code is not a section which may stand outside a sheet, and it is
        // passed over like an unknown one.
        if (!ReadTopLevelLogicSection(code)) SkipSection();
        return;
    }
    switch (code) {
        case scPCB: LogSectionFound("*PCB*"); ReadHeaderBlock(); break;
        case scText: LogSectionFound("*TEXT*"); ReadTextSection(); break;
        case scLines: LogSectionFound("*LINES*"); ReadLinesSection(); break;
        case scCluster: LogSectionFound("*CLUSTER*"); ReadClusterSection(); break;
        case scVia: LogSectionFound("*VIA*"); ReadViaSection(); break;
        case scPartDecal: LogSectionFound("*DECAL*"); ReadDecalSection(); break;
        case scPartType: LogSectionFound("*PARTTYPE*"); ReadPartTypeSection(); break;
        case scPart: LogSectionFound("*PART*"); ReadPartSection(); break;
        case scJumper: LogSectionFound("*JUMPERS*"); ReadJumperSection(); break;
        case scRoute: LogSectionFound("*ROUTE*"); ReadRouteSection(); break;
        case scMisc: LogSectionFound("*MISC*"); ReadMiscSection(); break;
        case scCam: LogSectionFound("*CAM*"); ReadCamRulesSection(); break;
        case scPour: LogSectionFound("*POURS*"); ReadPourSection(); break;
        case scSch: LogSectionFound("*SCH*"); ReadHeaderBlock(); break;
        case scSheet: LogSectionFound("*SHT*"); ReadSheet(); break;
        case scFields: LogSectionFound("*Fields*"); ReadFieldsSection(); break;
        // Also the way into a file: after the header section_ is still scNone, so this skips ahead
        // to the first section keyword. Sections without a case of their own, such as
        // "*TESTPOINT*", end up here too.
        default: SkipSection(); break;
    }
}

void TPADSReader::ReadSections() {
    if (structure_->FileVersion == cPadsVersionDecalLibrary) {
        ReadDecalLibraryBody();
    } else {
        // Ends at "*END*" and equally at the end of the text, because NextToken sets scEnd in both
        // cases.
        while (section_ != scEnd) {
            // Position and code are compared after the parser has run. Two sections of the same
            // kind in a row share the code, but the position has moved, so the second one is still
            // read.
            const size_t before = p_;
            const uint8_t code = section_;
            RunSection(code);
            // Every parser ends on a new section keyword; one that stopped
            // anywhere else must not hold the loop.
            if (section_ == code && p_ == before) SkipSection();
        }
    }
    if (structure_->LayersLoaded) MarkPourAndTrackLayers();
}

bool TPADSReader::LoadFile(TPadsFileStructure& structure, const AnsiString& fileName) {
    Host_BeginCursor(static_cast<uint16_t>(-11));
    // The destructor gives the cursor back on every way out, including the early return when the
    // file cannot be opened.
    struct TCursorGuard {
        ~TCursorGuard() { Host_EndCursor(); }
    } cursorGuard;
    if (!OpenFile(fileName)) {
        Log("Error opening file: " + fileName, 2);
        return false;
    }
    structure_ = &structure;
    line_ = 1;
    column_ = 0;
    createdNetClassCounter_ = 1;
    lastLayer_ = 0;
    netClassPending_ = false;
    // The texts pushed here are popped at the end, so the status line shows its former content
    // again. The two progress steps are the header and the sections.
    if (StatusHandler) {
        StatusHandler->PushTexts();
        const WideString text = AnsiToWide(Format("Loading %s ...", {ExtractFileName(fileName)}));
        StatusHandler->SetText1(text);
        StatusHandler->SetText2(text);
        StatusHandler->StartProgress(2);
        StatusHandler->SetText2(W("Loading Header"));
    }
    bool ok = false;
    // The closing steps below run after an error as well. If it happens in the sections, ok is
    // still true from the header, so the caller gets the part that was read.
    try {
        ok = ReadHeader();
        if (StatusHandler) {
            StatusHandler->StepProgress(1);
            StatusHandler->SetText2(W("Loading Sections"));
        }
        if (ok) ReadSections();
        if (StatusHandler) StatusHandler->StepProgress(1);
    } catch (const std::exception& e) {
        // A broken assumption while reading one file leaves what was read;
        // the structure is marked so that its translation warns.
        Log(AnsiString("Error while reading the file: ") + e.what(), 2);
        structure.Incomplete = true;
    }
    CloseFile();
    if (StatusHandler) {
        StatusHandler->FinishProgress();
        StatusHandler->PopTexts();
    }
    // The structure belongs to the caller and may be gone later; methods such as MarkNonAscii test
    // this pointer before use.
    structure_ = nullptr;
    return ok;
}
