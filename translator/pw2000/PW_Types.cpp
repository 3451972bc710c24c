/*
 * Loads text circuits and library files whole into memory, walks them by position, cuts lines into
 * fields and turns fields into numbers, with marker values for what could not be read. Loading a
 * text also builds the line index that later lets the reader step back by lines. Line and word
 * reads stop in front of a line break; the next read passes over it. A short counted text or a bad
 * four-integer line answers a code and leaves its details in globals, which the next such failure
 * overwrites. The routines at the end keep no state.
 */
#include "PW_Types.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

#include "ByteOrderMark.h"
#include "Classes.h"
#include "PWUtils.h"
#include "RT_FileOwnership.h"
#include "SysUtils.h"

// Test for this marker with ==, which works because, unlike a NaN, it equals itself.
const double cInvalidFloat = std::numeric_limits<double>::denorm_min();
AnsiString ErrorDetailText;
int32_t ErrorDetailNumber = 0;

AnsiString EndOfDataLine() { return AnsiString(1, cEndOfDataChar); }

namespace {

// Binary mode keeps CR LF pairs as they stand in the file, since the line index and the counted
// reads handle them themselves. False means the file did not open or the read broke off.
bool ReadFileBytes(const AnsiString& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The cast matters where char is signed: a byte such as 0xE9 would be negative there, compare
// below the blank and be trimmed like a control character.
bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= ' '; }

AnsiString TrimControls(const AnsiString& s) {
    size_t b = 0, e = s.size();
    while (b < e && IsTrimmed(s[b])) ++b;
    while (e > b && IsTrimmed(s[e - 1])) --e;
    return s.substr(b, e - b);
}

}  // namespace

// ---------------------------------------------------------------------------
// TTextFileReader

TTextFileReader::TTextFileReader(const AnsiString& fileName, uint8_t fileCode) : TFileReader(fileName, fileCode) {}

// Positions are 1-based. Anything outside the text answers '\0', so the scanning loops stop at the
// end without a bounds check of their own; a NUL inside the text stops them too.
char TTextFileReader::At(int32_t position) const {
    if (position < 1 || position > static_cast<int32_t>(Text.size())) return '\0';
    return Text[static_cast<size_t>(position - 1)];
}

bool TTextFileReader::Open() {
    Text.clear();
    Position = 1;
    LineStarts.clear();
    Loaded = false;
    // The search works on a copy, so FileName changes only once the file has been found.
    AnsiString path = FileName;
    if (!FindFile(path)) return false;
    FileName = path;
    std::string bytes;
    if (!ReadFileBytes(path, bytes)) return false;
    // Half the int32_t range leaves room for sums such as Position + 1 and i + 2 without overflow.
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max() / 2)) return false;
    LoadText(bytes);
    return Loaded;
}

// Indexes the line starts in one pass. "A\r\nB" gives LineCount 2 and starts 1 and 4; "A\r\n" also
// gives LineCount 2 but the single start 1, because nothing follows the break.
void TTextFileReader::LoadText(const AnsiString& text) {
    Text = text;
    DropUtf8ByteOrderMark(Text);
    Size = static_cast<int32_t>(Text.size());
    Loaded = true;
    LineCount = 1;
    LineStarts.clear();
    const int32_t n = Size;
    if (n > 0) LineStarts.push_back(1);
    for (int32_t i = 0; i < n; ++i) {
        const char c = Text[static_cast<size_t>(i)];
        if (c != '\r' && c != '\n') continue;
        if (c == '\r' && i + 1 < n && Text[static_cast<size_t>(i + 1)] == '\n') ++i;
        ++LineCount;
        if (i + 1 < n) LineStarts.push_back(i + 2);
    }
    Position = 1;
    // LineNumber counts the lines already read, so it is also the 0-based index in LineStarts of
    // the line to be read next. BackLines depends on this.
    LineNumber = 0;
    Separator = ' ';
}

void TTextFileReader::Reset() {
    Position = 1;
    Text.clear();
    LineCount = Size = LineNumber = CountedLength = SkippedBreaks = 0;
    Separator = ' ';
    Loaded = false;
}

bool TTextFileReader::Reopen() {
    Reset();
    return Open();
}

void TTextFileReader::Rewind() {
    Position = 1;
    Separator = ' ';
    LineNumber = 0;
}

void TTextFileReader::SkipChars(const char* set) {
    int32_t breaks = 0;
    char previous = '\0';
    for (;;) {
        const char c = At(Position);
        // The '\0' test has to come first: strchr also finds the terminator of the set, so the
        // loop would run on past the end of the text.
        if (c == '\0' || !std::strchr(set, c)) break;
        if (c == '\r' || (c == '\n' && previous != '\r')) ++breaks;
        previous = c;
        ++Position;
    }
    // The first break merely ends the line read before, so the rest are blank lines: "\r\n\r\n"
    // holds two breaks and gives 1. Without a break the old value stays, which is why SkipBlanks
    // clears it first.
    if (breaks > 0) SkippedBreaks = breaks - 1;
}

void TTextFileReader::SkipLineBreaks() { SkipChars("\r\n"); }

void TTextFileReader::SkipBlanks() {
    SkippedBreaks = 0;
    SkipChars("\r\n ");
}

// Leaves Position on the break that ends the line, for the next SkipBlanks to pass over. For
// "A\r\n\r\nB" the first call sets LineNumber to 1 and the second adds one blank line and B
// itself, giving 3. At the end of the data LineNumber stays as it was.
void TTextFileReader::ReadLine(AnsiString& line) {
    line.clear();
    if (!Loaded) return;
    SkipBlanks();
    if (Text.empty() || At(Position) == '\0') {
        line = EndOfDataLine();
        return;
    }
    const int32_t start = Position;
    while (At(Position) != '\0' && At(Position) != '\r' && At(Position) != '\n') ++Position;
    line = TrimControls(Text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(Position - start)));
    LineNumber += SkippedBreaks + 1;
}

void TTextFileReader::ReadWord(AnsiString& word) {
    word.clear();
    if (!Loaded || Position < 1 || Position > Size) return;
    SkipBlanks();
    const int32_t start = Position;
    for (char c; (c = At(Position)) != '\0' && c != '\r' && c != '\n' && c != Separator;) ++Position;
    word = TrimControls(Text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(Position - start)));
    // The word's own line is not finished yet, so just the blank lines are added; a ReadLine that
    // takes the rest of the line counts it.
    LineNumber += SkippedBreaks;
}

uint8_t TTextFileReader::ReadCountedText(AnsiString& text) {
    text.clear();
    if (!Loaded || Position < 1 || Position > Size) return 0;
    AnsiString word;
    ReadWord(word);
    TStringTokenizer fields(word, " ");
    const int32_t n = fields.GetInteger(1, word);
    CountedLength = n;
    // A count that is not an integer gives empty text and code 0, as a zero count does.
    // CountedLength tells them apart, holding cInvalidInteger here.
    if (n == cInvalidInteger) return 0;
    if (n == 0) {
        SkipLineBreaks();
        ++LineNumber;
    }
    if (n <= 0) return 0;
    SkipLineBreaks();
    // One blank separates the count from its text. Further blanks belong to the text and are part
    // of the count.
    if (At(Position) == ' ') ++Position;
    int32_t lines = 1;
    int32_t taken = 0;
    while (taken < n && Position <= Size) {
        const char c = At(Position);
        if (c == '\0') break;
        // A CR LF pair moves Position by two but uses up one of the n characters: a count of 4
        // over "A\r\nBC" takes five bytes and yields "A\nBC".
        if (c == '\r') {
            ++lines;
            if (At(Position + 1) == '\n') {
                text += '\n';
                Position += 2;
            } else {
                text += '\r';
                ++Position;
            }
        } else {
            text += c;
            ++Position;
        }
        ++taken;
    }
    uint8_t code = 0;
    if (static_cast<int32_t>(text.size()) != n) {
        ErrorDetailText = text;
        ErrorDetailNumber = n;
        code = 134;
    }
    // Trimming waits until the length has been checked, because leading blanks were counted.
    text = TrimLeft(text);
    LineNumber += lines;
    return code;
}

// Success vouches for the number of fields alone: a field that is not an integer is stored as
// cInvalidInteger and the answer is still 0. With another number of fields the values stay
// untouched.
uint8_t TTextFileReader::ReadFourIntegers(TFourIntegers& values) {
    AnsiString line;
    if (Loaded && Position >= 1 && Position <= Size) ReadLine(line);
    TStringTokenizer fields(line, " ");
    if (fields.FieldCount == 4) {
        for (int32_t i = 0; i < 4; ++i) values.Values[i] = fields.MoveToField(i + 1) ? fields.TokenAsInteger() : cInvalidInteger;
        return 0;
    }
    ErrorDetailNumber = 4;
    return 56;
}

// Counts filled lines, since ReadLine passes over blank ones, whereas BackLines counts blank lines
// as well.
void TTextFileReader::SkipLines(int32_t count) {
    AnsiString line;
    for (int32_t i = 0; i < count; ++i) ReadLine(line);
}

bool TTextFileReader::AtEnd() const { return Text.empty() || At(Position) == '\0'; }

int32_t TTextFileReader::GetLineStart(int32_t lineIndex) const {
    if (lineIndex < 0 || lineIndex >= static_cast<int32_t>(LineStarts.size())) return 0;
    return LineStarts[static_cast<size_t>(lineIndex)];
}

// After "A\r\n\r\nB" has been read to its end LineNumber is 3; BackLines(1) looks up index 2,
// finds position 6 and leaves LineNumber at 2, so the next ReadLine gives B again.
void TTextFileReader::BackLines(int32_t count) {
    if (count < 0) count = 0;
    Position = GetLineStart(LineNumber - count);
    LineNumber -= count;
}

// ---------------------------------------------------------------------------
// TBinaryFileReader

bool TBinaryFileReader::Open() {
    Loaded = false;
    Stream.clear();
    StreamSize = StreamPosition = 0;
    if (FileName.empty()) return false;
    AnsiString path = FileName;
    if (!FindFile(path)) return false;
    FileName = path;
    std::string bytes;
    if (!ReadFileBytes(path, bytes)) return false;
    Stream.assign(bytes.begin(), bytes.end());
    StreamSize = static_cast<int64_t>(Stream.size());
    // An empty file counts as not opened here, while the text reader accepts one.
    Loaded = StreamSize > 0;
    return Loaded;
}

// A short read still delivers what is there: asking for 10 bytes with 6 left copies 6, moves to
// the end and answers errorCode.
uint8_t TBinaryFileReader::ReadBlock(void* buffer, int64_t count, uint8_t errorCode) {
    if (count < 0) return errorCode;
    const int64_t n = std::min(count, BytesLeft());
    if (buffer && n > 0) std::memcpy(buffer, Stream.data() + StreamPosition, static_cast<size_t>(n));
    StreamPosition += n;
    return n == count ? 0 : errorCode;
}

// The clamp keeps StreamPosition within the data, which the pointer sum in ReadBlock relies on.
void TBinaryFileReader::Seek(int64_t position) { StreamPosition = std::clamp<int64_t>(position, 0, StreamSize); }

// ---------------------------------------------------------------------------
// TStringTokenizer

TStringTokenizer::TStringTokenizer(const AnsiString& text, const AnsiString& separators) : Separators(separators) {
    SetText(text);
}

bool TStringTokenizer::IsSeparator(char c) const { return Separators.find(c) != AnsiString::npos; }

void TStringTokenizer::SetText(const AnsiString& text) {
    FieldIndex = FieldCount = 0;
    Token.clear();
    Offset = 0;
    Text = text;
    Text.push_back('\0');
    TextLength = static_cast<int32_t>(text.size());
    if (text.empty()) return;
    FieldCount = 1;
    // Counts separators, leaving out the last character so that one trailing separator opens no
    // field. Runs are not merged, though NextToken skips them: "a  b" with two blanks has
    // FieldCount 3 but yields two tokens.
    for (int32_t i = 0; i + 1 < TextLength; ++i)
        if (IsSeparator(text[static_cast<size_t>(i)])) ++FieldCount;
}

bool TStringTokenizer::NextToken() {
    if (Offset < 0) return false;
    if (Offset >= TextLength) {
        Offset = TextLength;
        Token.clear();
        return false;
    }
    // Without separators the rest of the text is a single token.
    if (Separators.empty()) {
        Token = Trim(Text.substr(static_cast<size_t>(Offset), static_cast<size_t>(TextLength - Offset)));
        Offset = TextLength;
        ++FieldIndex;
        return true;
    }
    int32_t i = Offset;
    while (i < TextLength && IsSeparator(Text[static_cast<size_t>(i)])) ++i;
    if (i >= TextLength) {
        Offset = TextLength;
        Token.clear();
        return false;
    }
    int32_t e = i;
    while (e < TextLength && !IsSeparator(Text[static_cast<size_t>(e)])) ++e;
    Token = Trim(Text.substr(static_cast<size_t>(i), static_cast<size_t>(e - i)));
    Offset = e < TextLength ? e + 1 : TextLength;
    ++FieldIndex;
    return true;
}

// Moves forward only. Asking again for the current field succeeds at once, but asking for an
// earlier one runs to the end, clears Token and answers false; SetText starts over.
bool TStringTokenizer::MoveToField(int32_t index) {
    if (index <= 0 || index > FieldCount) return false;
    while (FieldIndex != index)
        if (!NextToken()) return false;
    return true;
}

int32_t TStringTokenizer::TokenAsInteger() const { return TextToInteger(Token); }
double TStringTokenizer::TokenAsFloat() const { return TextToFloat(Token); }

// Starts from the given text on each call, so fields may be fetched in any order, at the price of
// replacing the tokenizer's current text and position.
int32_t TStringTokenizer::GetInteger(int32_t index, const AnsiString& text) {
    SetText(text);
    return MoveToField(index) ? TokenAsInteger() : cInvalidInteger;
}

double TStringTokenizer::GetFloat(int32_t index, const AnsiString& text) {
    SetText(text);
    return MoveToField(index) ? TokenAsFloat() : cInvalidFloat;
}

void TStringTokenizer::GetString(int32_t index, const AnsiString& text, AnsiString& value) {
    value.clear();
    SetText(text);
    if (MoveToField(index)) value = Token;
}

// ---------------------------------------------------------------------------
// TTextFileWriter

bool TTextFileWriter::Write() {
    TStringList lines;
    lines.SetText(Contents);
    try {
        return SaveStringsCheckingOwnership(lines, FileName);
    } catch (const Exception&) {
        return false;  // a file that cannot be created is a failed write, told by the caller
    }
}

// ---------------------------------------------------------------------------
// Small routines

bool IsValidLine(const AnsiString& line) { return !line.empty() && line != EndOfDataLine(); }

namespace {

// The whole trimmed text as a number of type T ('+' allowed in front).
template <class T>
bool ParseWhole(const AnsiString& text, T& value) {
    const AnsiString t = Trim(text);
    if (t.empty()) return false;
    const char* b = t.data();
    const char* e = b + t.size();
    // from_chars does not accept a leading '+', so it is stepped over here.
    if (*b == '+') ++b;
    const auto [end, ec] = std::from_chars(b, e, value);
    // The whole text has to be used up: "12k" fails because parsing stops at the k, and a value
    // too large for T fails through ec.
    return ec == std::errc() && end == e;
}

}  // namespace

double TextToFloat(const AnsiString& text) {
    double value = 0;
    return ParseWhole(text, value) ? value : cInvalidFloat;
}

int32_t TextToInteger(const AnsiString& text) {
    int32_t value = 0;
    return ParseWhole(text, value) ? value : cInvalidInteger;
}

// Both bounds are included. An unreadable number, being cInvalidInteger, falls back to def for any
// higher low bound.
int32_t InRange(int32_t value, int32_t low, int32_t high, int32_t def) {
    return value >= low && value <= high ? value : def;
}

// Removes one mark at most, so "CLK--" becomes "CLK-"; marks other than '-' and '~' leave the text
// alone.
void StripTrailingMark(AnsiString& text, char mark) {
    if ((mark == '-' || mark == '~') && !text.empty() && text.back() == mark) text.pop_back();
}

bool IsLowerLetter(char c) { return c >= 'a' && c <= 'z'; }
bool IsUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return IsLowerLetter(c) || IsUpperLetter(c); }
bool IsLetterOrDigit(char c) { return IsLetter(c) || IsDigit(c); }
bool IsBlank(char c) { return c == ' '; }

// Case carries meaning, 'Q' being NPN and 'q' PNP, so the letter must not be upper-cased
// beforehand. With passives false, R and C answer empty like an unknown letter.
AnsiString SpiceModelKindOfLetter(char letter, bool passives) {
    switch (letter) {
        case 'A': return "SIMCODE";
        case 'C': return passives ? "CAP" : "";
        case 'D': return "DIODE";
        case 'J': return "NJFET";
        case 'M': return "NMOS";
        case 'O': return "LTRA";
        case 'Q': return "NPN";
        case 'R': return passives ? "RESISTOR" : "";
        case 'S': return "SW";
        case 'U': return "URC";
        case 'W': return "CSW";
        case 'Z': return "NMESFET";
        case 'd': return "ZENER";
        case 'j': return "PJFET";
        case 'm': return "PMOS";
        case 'q': return "PNP";
        case 'z': return "PMESFET";
        default: return "";
    }
}

AnsiString QuoteSpiceName(const AnsiString& name) {
    const AnsiString upper = UpperCase(name);
    if (upper.find_first_of(" -") == AnsiString::npos) return upper;
    return "\"" + upper + "\"";
}

// The low 12 bits choose the colour and the bits 0x3000 mark the fill: 0x100C gives colour
// 0x008000 and true. The result is no success flag; colour is set in either case, to 0xFF0000 for
// an unlisted code.
bool ColourOfCode(int32_t code, int32_t& colour) {
    int32_t hex = 0xFF0000;
    switch (code & 0xFFF) {
        case 2: case 10: case 101: case 102: hex = 0x0000FF; break;
        case 11: hex = 0x00FFFF; break;
        case 12: hex = 0x008000; break;
        case 14: hex = 0xFFFF00; break;
        case 15: hex = 0xFF00FF; break;
        case 16: hex = 0xFFFFFF; break;
        case 17: case 19: hex = 0x808080; break;
        case 18: hex = 0xC0C0C0; break;
        case 21: hex = 0xFF8000; break;
        case 22: hex = 0x8000FF; break;
        case 23: hex = 0x0080FF; break;
        case 24: hex = 0x004080; break;
        default: break;
    }
    colour = hex;
    return (code & 0x3000) != 0;
}

AnsiString ReplaceChars(const AnsiString& text, const AnsiString& chars, char replacement) {
    AnsiString out = text;
    for (char& c : out)
        if (chars.find(c) != AnsiString::npos) c = replacement;
    return out;
}

AnsiString ReplaceAllText(const AnsiString& text, const AnsiString& what, const AnsiString& with) {
    // An empty search text would match at the same place for ever.
    if (what.empty()) return text;
    AnsiString out;
    size_t start = 0;
    // The search goes on behind the match in the source text, so a replacement that contains the
    // searched text is not replaced again.
    for (size_t at; (at = text.find(what, start)) != AnsiString::npos; start = at + what.size())
        out += text.substr(start, at - start) + with;
    return out + text.substr(start);
}

// "A,,B" split at ',' gives "A", "" and "B"; an empty text gives one empty part, so the result has
// at least one entry.
std::vector<AnsiString> SplitAtChar(const AnsiString& text, char separator) {
    std::vector<AnsiString> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == AnsiString::npos ? AnsiString::npos : at - start));
        if (at == AnsiString::npos) return parts;
        start = at + 1;
    }
}

std::vector<AnsiString> SplitFields(const AnsiString& text, const char* separators) {
    std::vector<AnsiString> fields;
    AnsiString field;
    for (char c : text) {
        // strchr also matches the terminator of the set, so a NUL in the text separates fields
        // too.
        if (std::strchr(separators, c)) {
            if (!field.empty()) fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    if (!field.empty()) fields.push_back(field);
    return fields;
}
