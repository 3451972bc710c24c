#include "YZANParser.h"

#include <dlfcn.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ByteOrderMark.h"
#include "Dialogs.h"
#include "RT_ClientAPI.h"
#include "RT_Runtime.h"
#include "SysUtils.h"
#include "WinFiles.h"
#include "WinUser.h"

namespace {

// Characters read between two progress steps and Escape polls.
constexpr int32_t cBlockSize = 4096;

constexpr bool IsWordChar(unsigned char c) {
    if (c == 0 || c >= 128) return true;  // outside the classes: never a delimiter
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    switch (c) {
        case '!': case '#': case '$': case '%': case '\'': case '-': case '.': case '/': case '?': case '_':
            return true;
        default:
            return false;
    }
}

constexpr bool IsNumberChar(unsigned char c) {
    if (c == 0 || c >= 128) return true;
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    return c == '+' || c == ',' || c == '-' || c == '.';
}

// The classes in one table: bit 1 a word's characters, bit 2 a number's,
// bit 4 the zero byte, bit 8 the characters that end the plain run of a
// string (the quote, the backslash and the zero byte).
constexpr uint8_t cWordChar = 1;
constexpr uint8_t cNumberChar = 2;
constexpr uint8_t cZeroChar = 4;
constexpr uint8_t cStringStop = 8;

struct TCharClasses {
    uint8_t Bits[256] = {};
    constexpr TCharClasses() {
        for (int c = 0; c < 256; ++c)
            Bits[c] = static_cast<uint8_t>((IsWordChar(static_cast<unsigned char>(c)) ? cWordChar : 0) |
                                           (IsNumberChar(static_cast<unsigned char>(c)) ? cNumberChar : 0) |
                                           (c == 0 ? cZeroChar : 0) |
                                           (c == '"' || c == '\\' || c == 0 ? cStringStop : 0));
    }
};

constexpr TCharClasses cCharClasses;

char AsciiUpperChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

AnsiString AsciiUpper(const AnsiString& s) {
    AnsiString u = s;
    for (char& c : u) c = AsciiUpperChar(c);
    return u;
}

// A word's first eight characters (fewer, zeros after them, for a
// shorter word) upper-cased as AsciiUpperChar does, as one number: a
// lower-case letter is a byte from 'a' to 'z' without its top bit, and
// loses 0x20.
[[gnu::always_inline]] inline uint64_t UpperHead(const char* w, size_t n) {
    uint64_t x = 0;
    if (n >= 8) {
        std::memcpy(&x, w, 8);
    } else if (n >= 4) {
        // Two loads of four that overlap where n is below eight.
        uint32_t a, b;
        std::memcpy(&a, w, 4);
        std::memcpy(&b, w + n - 4, 4);
        x = uint64_t(a) | uint64_t(b) << (8 * (n - 4));
    } else if (n > 0) {
        x = uint64_t(static_cast<uint8_t>(w[0])) | uint64_t(static_cast<uint8_t>(w[n / 2])) << (8 * (n / 2)) |
            uint64_t(static_cast<uint8_t>(w[n - 1])) << (8 * (n - 1));
    }
    constexpr uint64_t top = 0x8080808080808080ull;
    const uint64_t low = x & ~top;
    const uint64_t atLeastA = low + 0x1F1F1F1F1F1F1F1Full;  // top bit: at least 'a'
    const uint64_t beyondZ = low + 0x0505050505050505ull;   // top bit: beyond 'z'
    const uint64_t lower = atLeastA & ~beyondZ & ~x & top;
    return x - (lower >> 2);
}

// The slot of a keyword's head and length, mixed.
[[gnu::always_inline]] inline uint32_t KeywordHash(uint64_t head, size_t n) {
    return static_cast<uint32_t>(((head ^ (uint64_t(n) * 0x9E3779B97F4A7C15ull)) * 0xBF58476D1CE4E5B9ull) >> 32);
}

// The text := the characters at from. A text no longer than the one it
// replaces is written over it in place (its length set first); only a
// longer one goes through the general assignment.
[[gnu::always_inline]] inline void SetText(std::string& text, const char* from, size_t length) {
    if (length > text.size() || length > 32) {
        text.assign(from, length);
        return;
    }
    text.resize(length);
    char* const to = text.data();
    for (size_t i = 0; i < length; ++i) to[i] = from[i];
}

// An optional sign and decimal digits, the whole text, within 32 bits.
bool StrictInteger(const AnsiString& text, int32_t& value) {
    if (text.empty()) return false;
    size_t i = (text[0] == '+' || text[0] == '-') ? 1 : 0;
    if (i == text.size()) return false;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
        if (v > int64_t(INT32_MAX) + 1) return false;
    }
    if (text[0] == '-') v = -v;
    if (v > INT32_MAX || v < INT32_MIN) return false;
    value = static_cast<int32_t>(v);
    return true;
}

// [sign] digits [. digits] [e [sign] digits], with at least one digit
// before the exponent; the whole text.
bool StrictFloat(const AnsiString& text, double& value) {
    size_t i = 0, n = text.size();
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        size_t e = 0;
        while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++e;
        if (e == 0) return false;
    }
    if (i != n) return false;
    errno = 0;
    value = std::strtod(text.c_str(), nullptr);
    return errno != ERANGE || value == 0.0 ? true : false;
}

bool PlainFileExists(const AnsiString& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

AnsiString FileNamePart(const AnsiString& name) {
    AnsiString part = Host_ExtractWholeFileNameFromPath(name);
    return part.empty() ? AnsiString(std::filesystem::path(name).filename().string()) : part;
}

AnsiString OwnFolder() {
    Dl_info info{};
    if (!::dladdr(reinterpret_cast<void*>(&LocateFile), &info) || !info.dli_fname) return AnsiString();
    return std::filesystem::path(info.dli_fname).parent_path().string() + "/";
}

// A candidate whose folder names are taken without regard to case, as the
// host's file system did.
bool TryHostCandidate(const AnsiString& candidate, AnsiString& fileName) {
    if (candidate.empty()) return false;
    AnsiString path = candidate;
    if (!Host_ExistSpecific(path)) {
        path = FindFileNoCase(candidate);
        if (path.empty() || !Host_ExistSpecific(path)) return false;
    }
    fileName = path;
    return true;
}

}  // namespace

bool LocateFile(AnsiString& fileName) {
    const AnsiString name = fileName;
    const AnsiString part = FileNamePart(name);
    if (TryHostCandidate(name, fileName)) return true;
    if (TryHostCandidate(Host_ConvertFileNameToExeFileName(name), fileName)) return true;
    if (TryHostCandidate(GetSystemFolder() + name, fileName)) return true;
    if (TryHostCandidate(OwnFolder() + name, fileName)) return true;
    const AnsiString appData = GetApplicationDataFolder();
    if (!appData.empty() && TryHostCandidate(appData + "/" + part, fileName)) return true;
    // The system folders of the original platform have no counterpart here;
    // the search of PATH comes last.
    if (PlainFileExists(name)) {
        fileName = std::filesystem::absolute(name).string();
        return true;
    }
    if (name.find('/') != AnsiString::npos) return false;
    const char* path = std::getenv("PATH");
    if (!path) return false;
    AnsiString folders = path;
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find_first_of(":;", start);
        if (end == AnsiString::npos) end = folders.size();
        AnsiString folder = folders.substr(start, end - start);
        if (!folder.empty()) {
            if (folder.back() != '/') folder += '/';
            if (PlainFileExists(folder + name)) {
                fileName = folder + name;
                return true;
            }
        }
        start = end + 1;
    }
    return false;
}

// ---------------------------------------------------------------------------
// TTextFileReader

bool TTextFileReader::Load() {
    Data.clear();
    Size = 0;
    Position = 1;
    AnsiString found = FileName;
    if (!LocateFile(found)) return Loaded;
    FileName = found;
    std::ifstream in(FileName, std::ios::binary);
    if (!in) throw EFOpenError("Cannot open file \"" + FileName + "\"");
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    in.seekg(0, std::ios::beg);
    if (length < 0 || length > INT32_MAX) throw EReadError("Cannot read file \"" + FileName + "\"");
    Data.resize(static_cast<size_t>(length));
    if (length > 0 && !in.read(Data.data(), length)) {
        Data.clear();
        throw EReadError("Cannot read file \"" + FileName + "\"");
    }
    DropUtf8ByteOrderMark(Data);
    Size = static_cast<int32_t>(Data.size());
    Loaded = true;
    return true;
}

void TTextFileReader::Adopt(const AnsiString& located, std::string&& text) {
    if (text.size() > static_cast<size_t>(INT32_MAX)) throw EReadError("Cannot read file \"" + located + "\"");
    FileName = located;
    Data = std::move(text);
    DropUtf8ByteOrderMark(Data);
    Size = static_cast<int32_t>(Data.size());
    Position = 1;
    Loaded = true;
}

char TTextFileReader::ReadChar() {
    if (!Loaded || Position < 1 || AtEnd()) return 0;
    return Data[static_cast<size_t>(Position++ - 1)];
}

// ---------------------------------------------------------------------------
// TYZANParser

TYZANParser::TYZANParser(const AnsiString& fileName) : TTextFileReader(fileName) { Load(); }

TYZANParser::TYZANParser(const AnsiString& located, std::string&& text) : TTextFileReader(located) {
    Adopt(located, std::move(text));
}

TYZANParser::~TYZANParser() { DetachStatusHandler(); }

void TYZANParser::AddKeyword(const AnsiString& word, int32_t token) {
    AnsiString key = AsciiUpper(word);
    if (FindKeyword(key) >= 0) return;
    if (!key.empty()) {
        const char first = key[0];
        keywordStarts_[static_cast<uint8_t>(first)] = true;
        if (first >= 'A' && first <= 'Z') keywordStarts_[static_cast<uint8_t>(first - 'A' + 'a')] = true;
    }
    keywordLengths_ |= uint64_t(1) << std::min<size_t>(key.size(), 63);
    AnsiString letters(key.size(), '\0');
    for (size_t i = 0; i < key.size(); ++i)
        if (key[i] >= 'A' && key[i] <= 'Z') letters[i] = 0x20;
    keywordLetters_.push_back(std::move(letters));
    keywords_.emplace_back(std::move(key), token);
    longestKeyword_ = std::max(longestKeyword_, word.size());
    // Kept at most a quarter full, so that a look-up soon meets a free slot.
    if (keywordSlots_.size() < 4 * keywords_.size()) {
        size_t capacity = 64;
        while (capacity < 8 * keywords_.size()) capacity *= 2;
        keywordSlots_.assign(capacity, TKeywordSlot{});
        for (size_t i = 0; i < keywords_.size(); ++i) PlaceKeyword(i);
    } else {
        PlaceKeyword(keywords_.size() - 1);
    }
}

void TYZANParser::PlaceKeyword(size_t index) {
    const size_t mask = keywordSlots_.size() - 1;
    const AnsiString& key = keywords_[index].first;
    const uint64_t head = UpperHead(key.data(), key.size());
    size_t slot = KeywordHash(head, key.size()) & mask;
    while (keywordSlots_[slot].Index != 0) slot = (slot + 1) & mask;
    keywordSlots_[slot] = TKeywordSlot{head, static_cast<uint32_t>(index + 1), static_cast<uint32_t>(key.size())};
}

int32_t TYZANParser::FindKeyword(std::string_view word) const {
    if (word.size() > longestKeyword_ || keywordSlots_.empty()) return -1;
    if (!(keywordLengths_ >> std::min<size_t>(word.size(), 63) & 1)) return -1;
    if (!word.empty() && !keywordStarts_[static_cast<uint8_t>(word[0])]) return -1;
    const size_t mask = keywordSlots_.size() - 1;
    const char* const w = word.data();
    const size_t n = word.size();
    const uint64_t head = UpperHead(w, n);
    for (size_t slot = KeywordHash(head, n) & mask; keywordSlots_[slot].Index != 0; slot = (slot + 1) & mask) {
        const TKeywordSlot& entry = keywordSlots_[slot];
        if (entry.Head != head || entry.Length != n) continue;
        const uint32_t index = entry.Index - 1;
        if (n <= 8) return static_cast<int32_t>(index);
        // Past the head, a character matches the key's (upper-cased) one
        // when it is that one, or differs from a letter by the case bit
        // alone; eight at once.
        const char* const k = keywords_[index].first.data();
        const char* const m = keywordLetters_[index].data();
        size_t i = 8;
        uint64_t differ = 0;
        for (; i + 8 <= n && differ == 0; i += 8) {
            uint64_t a, b, c;
            std::memcpy(&a, w + i, 8);
            std::memcpy(&b, k + i, 8);
            std::memcpy(&c, m + i, 8);
            differ = (a ^ b) & ~c;
        }
        for (; i < n && differ == 0; ++i) differ = static_cast<uint8_t>((w[i] ^ k[i]) & ~m[i]);
        if (differ == 0) return static_cast<int32_t>(index);
    }
    return -1;
}

int32_t TYZANParser::LookupKeyword(std::string_view word) const {
    const int32_t index = FindKeyword(word);
    return index >= 0 ? keywords_[static_cast<size_t>(index)].second : cTokenUnknown;
}

void TYZANParser::CheckBlockNow() {
    nextCheck_ = Position + cBlockSize;
    FlushProgress();
    if (::GetAsyncKeyState(VK_ESCAPE) & 0x8000) {
        Abort = MessageDlg("Confirm Abort", mtConfirmation, MsgDlgButtons({mbYes, mbNo}), 0) == mrYes;
    }
}

void TYZANParser::FlushProgress() {
    if (Position > lastStep_ && StatusHandler) StatusHandler->StepProgress(Position - lastStep_);
    lastStep_ = Position;
}

char TYZANParser::NextChar() {
    // The reader's own ReadChar: no reader of this kind reads otherwise.
    CurrentChar = TTextFileReader::ReadChar();
    return CurrentChar;
}

char TYZANParser::PeekAfterBlanks() const {
    int32_t p = Position;
    while (Loaded && p >= 1 && p <= Size) {
        const char c = Data[static_cast<size_t>(p - 1)];
        if (c != ' ') return c;
        ++p;
    }
    return 0;
}

void TYZANParser::SkipToNextLine() {
    while (CurrentChar != '\r' && CurrentChar != '\n' && !AtEnd()) NextChar();
    // CR LF is one line end; so is a lone LF (files saved on other systems)
    // or a lone CR.
    while ((CurrentChar == '\r' || CurrentChar == '\n') && !AtEnd()) {
        const char lineEnd = CurrentChar;
        NextChar();
        if (lineEnd == '\r' && CurrentChar == '\n') {
            if (AtEnd()) break;  // a CR LF that ends the data starts no line
            NextChar();
        } else if (lineEnd == '\r' && !LoneCarriageReturnEndsLine) {
            continue;
        }
        ++LineNo;
    }
    // Read the first character of the next line again. When the data ended
    // inside the line ends there is nothing to read again, and stepping back
    // would read the same line end for ever.
    if (CurrentChar != '\r' && CurrentChar != '\n') --Position;
}

int32_t TYZANParser::ReadToken(TDelimiters delimiters) {
    CheckBlock();
    const char* const d = Data.data();
    char c = ' ';
    if (!AtEnd()) {
        // The position and the size are kept aside while blanks are taken:
        // the next character is d[p - 1].
        const int32_t size = Size;
        int32_t p = Position;
        for (;;) {
            // Blanks are taken in one run; what follows them decides.
            bool blanks = false;
            if (d[p - 1] == ' ') {
                while (p <= size && d[p - 1] == ' ') ++p;
                blanks = true;
                if (p > size) {
                    Position = p;
                    CurrentChar = ' ';
                    break;
                }
            }
            const char next = d[p - 1];
            if (next == '\r' || next == '\n') {
                Position = p;
                if (blanks) CurrentChar = ' ';
                SkipToNextLine();
                p = Position;
                if (p > size) break;
                continue;
            }
            // NextChar, the data being there.
            c = CurrentChar = next;
            Position = p + 1;
            break;
        }
    }
    // A parenthesis is its own text, so that a number read where a
    // parenthesis stands fails instead of taking the text before it.
    if (c == ')') {
        SetText(TokenText, ")", 1);
        return CurrentToken = cTokenClose;
    }
    if (c == '(') {
        SetText(TokenText, "(", 1);
        return CurrentToken = cTokenOpen;
    }
    if (c == '"') return ReadString();
    // A word or number: c was read from d[p - 2]. Its characters run to a
    // delimiter (taken and dropped), to a line end (left for the next
    // call), to a parenthesis (read again next) or to the end of the data.
    const uint8_t own = delimiters == eWordDelimiters ? cWordChar : cNumberChar;
    auto belongs = [own](char ch) { return (cCharClasses.Bits[static_cast<uint8_t>(ch)] & own) != 0; };
    if (!belongs(c)) {
        // A delimiter of its own (a tab, say) gives an empty token; so does
        // the end of the data (c is still the blank then).
        TokenText.clear();
        return CurrentToken = LookupKeyword(TokenText);
    }
    // The line ends belong to neither class.
    const size_t size = static_cast<size_t>(Size);
    const size_t first = static_cast<size_t>(Position) - 2;
    uint8_t seen = cCharClasses.Bits[static_cast<uint8_t>(c)];
    size_t end = first + 1;
    for (uint8_t bits; end < size && ((bits = cCharClasses.Bits[static_cast<uint8_t>(d[end])]) & own) != 0; ++end)
        seen |= bits;
    if (end == size) {
        CurrentChar = d[size - 1];
        Position = static_cast<int32_t>(size + 1);
    } else if (d[end] == '\r' || d[end] == '\n') {
        CurrentChar = d[end - 1];
        Position = static_cast<int32_t>(end + 1);
    } else {
        CurrentChar = d[end];
        Position = static_cast<int32_t>(d[end] == '(' || d[end] == ')' ? end + 1 : end + 2);
    }
    if (seen & cZeroChar) TakeText(first, end, TokenText);
    else SetText(TokenText, d + first, end - first);
    return CurrentToken = LookupKeyword(TokenText);
}

int32_t TYZANParser::ReadString() {
    // The opening quote was read. The string runs to the first quote that
    // no backslash stands before, or to one after two backslashes; the last
    // character of the data never belongs to it. Its characters are at
    // [first, i) and the closing quote, when there is one, at i.
    size_t i = static_cast<size_t>(Position) - 1;  // the next character
    const size_t size = static_cast<size_t>(Size);
    if (i >= size) {
        CurrentChar = 0;
        TokenText.clear();
        return cTokenString;
    }
    const char* const d = Data.data();
    const size_t first = i;
    // A string without backslashes or zero bytes ends at its first quote.
    size_t q = i;
    while (q < size && !(cCharClasses.Bits[static_cast<uint8_t>(d[q])] & cStringStop)) ++q;
    if (q < size && d[q] == '"') {
        Position = static_cast<int32_t>(q + 2);
        CurrentChar = '"';
        SetText(TokenText, d + first, q - first);
        return cTokenString;
    }
    char c = d[i], previous = 0, last = 0, beforeLast = 0;
    size_t kept = 0;  // characters taken, zero bytes aside
    bool plain = true;  // neither backslashes nor zero bytes
    while (i + 1 < size && !(c == '"' && previous != '\\')) {
        if (kept >= 2 && last == '\\' && beforeLast == '\\' && c == '"') break;
        if (c == 0 || c == '\\') plain = false;
        if (c != 0) {
            beforeLast = last;
            last = c;
            ++kept;
        }
        previous = c;
        c = d[++i];
    }
    Position = static_cast<int32_t>(i + 2);
    CurrentChar = c;
    if (plain) {
        SetText(TokenText, d + first, i - first);
    } else {
        TakeText(first, i, scratch_);
        UnescapeString(scratch_, TokenText);
    }
    return cTokenString;
}

void TYZANParser::TakeText(size_t first, size_t end, std::string& text) {
    const char* const from = Data.data() + first;
    const size_t length = end - first;
    if (length == 0 || !std::memchr(from, 0, length)) {
        text.assign(from, length);
        return;
    }
    text.clear();
    for (size_t i = 0; i < length; ++i)
        if (from[i] != 0) text += from[i];
    // Zero bytes are left out; the first is reported with its line.
    if (ZeroBytes == 0) FirstZeroByteLine = LineNo;
    ZeroBytes += static_cast<int32_t>(length - text.size());
}

void TYZANParser::UnescapeString(std::string_view raw, AnsiString& out) {
    out.clear();
    int previous = -1;  // none
    for (unsigned char ch : raw) {
        int c = ch;
        if (previous == '\\') {
            switch (c) {
                case '"': out += '"'; break;
                case 'F': case 'f': out += '\f'; break;
                case 'N': case 'n': out += '\n'; break;
                case 'R': case 'r': out += '\r'; break;
                // Character 11 (vertical tab), not the horizontal tab: files
                // written for this reader may rely on that, so it is kept.
                case 'T': case 't': out += '\v'; break;
                case '\\': out += '\\'; c = -1; break;  // forgotten: four backslashes give two
                default: out += '\\'; out += static_cast<char>(c); break;
            }
        } else if (c != '\\') {
            out += static_cast<char>(c);
        }
        previous = c;
    }
}


void TYZANParser::SkipGroupTokens(int32_t& depth) {
    while (depth > 0 && !AtEnd() && !Abort) {
        PassPlainTokens(depth);
        // What is left stands before a token of the data, which is read as
        // any other.
        if (depth == 0) break;
        const int32_t token = NextToken();
        if (token == cTokenOpen) ++depth;
        else if (token == cTokenClose) --depth;
    }
}

void TYZANParser::PassPlainTokens(int32_t& depth) {
    if (!Loaded || Position < 1 || AtEnd() || Abort) return;
    const char* const d = Data.data();
    const size_t size = static_cast<size_t>(Size);
    // The boundary reached: the next character d[at], the line and the
    // character last read there.
    size_t at = static_cast<size_t>(Position) - 1;
    int32_t line = LineNo;
    char current = CurrentChar;
    // The last token passed and the last one that was not a string, as
    // their characters; 0 none, else the token's kind.
    enum : uint8_t { eNone, eOpen, eClose, eWord, eString };
    uint8_t lastKind = eNone, lastOther = eNone;
    size_t lastFirst = 0, lastEnd = 0, otherFirst = 0, otherEnd = 0;
    for (;;) {
        // ReadToken checks the block first, with the boundary's position.
        if (static_cast<int64_t>(at) + 1 >= nextCheck_) break;
        // Blanks and line ends before the token.
        size_t j = at;
        int32_t lines = 0;
        char before = current;
        bool plain = true;
        for (;;) {
            while (j < size && d[j] == ' ') {
                ++j;
                before = ' ';
            }
            if (j >= size || (d[j] != '\r' && d[j] != '\n')) break;
            size_t k = j;
            while (k < size) {
                if (d[k] == '\n') {
                    ++k;
                } else if (d[k] == '\r' && k + 1 < size && d[k + 1] == '\n') {
                    k += 2;
                } else {
                    break;
                }
                ++lines;
            }
            // A lone carriage return, or line ends that reach the data's
            // last character, are read by ReadToken.
            if (k + 1 >= size || d[k] == '\r') {
                plain = false;
                break;
            }
            j = k;
            before = d[k];
        }
        // The token's first character, never the data's last.
        if (!plain || j + 1 >= size) break;
        const char c = d[j];
        size_t next;
        if (c == '(' || c == ')') {
            next = j + 1;
            before = c;
            lastKind = lastOther = c == '(' ? eOpen : eClose;
            lastFirst = otherFirst = j;
            lastEnd = otherEnd = next;
        } else if (c == '"') {
            size_t q = j + 1;
            while (q < size && !(cCharClasses.Bits[static_cast<uint8_t>(d[q])] & cStringStop)) ++q;
            if (q + 1 >= size || d[q] != '"') break;
            next = q + 1;
            before = '"';
            lastKind = eString;
            lastFirst = j + 1;
            lastEnd = q;
        } else {
            uint8_t bits = cCharClasses.Bits[static_cast<uint8_t>(c)];
            if ((bits & cWordChar) == 0 || (bits & cZeroChar) != 0) break;
            size_t end = j + 1;
            while (end < size && ((bits = cCharClasses.Bits[static_cast<uint8_t>(d[end])]) & cWordChar) != 0 &&
                   (bits & cZeroChar) == 0)
                ++end;
            if (end + 1 >= size || d[end] == 0) break;
            const char stop = d[end];
            if (stop == '\r' || stop == '\n') {
                next = end;
                before = d[end - 1];
            } else {
                next = stop == '(' || stop == ')' ? end : end + 1;
                before = stop;
            }
            lastKind = lastOther = eWord;
            lastFirst = otherFirst = j;
            lastEnd = otherEnd = end;
        }
        at = next;
        line += lines;
        current = before;
        if (c == '(') ++depth;
        else if (c == ')' && --depth == 0) break;
    }
    Position = static_cast<int32_t>(at + 1);
    LineNo = line;
    CurrentChar = current;
    // The token texts and number as the last tokens passed left them.
    if (lastKind != eNone) TokenText.assign(d + lastFirst, lastEnd - lastFirst);
    if (lastOther == eWord) CurrentToken = LookupKeyword(std::string_view(d + otherFirst, otherEnd - otherFirst));
    else if (lastOther == eOpen) CurrentToken = cTokenOpen;
    else if (lastOther == eClose) CurrentToken = cTokenClose;
}

void TGroupFollower::Feed(const char* text, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        const char c = text[i];
        if (escaped_) {
            escaped_ = false;
        } else if (quoted_) {
            if (c == '\\') escaped_ = true;
            else if (c == '"') quoted_ = false;
        } else if (c == '"') {
            quoted_ = true;
        } else if (c == '(') {
            ++depth_;
        } else if (c == ')' && depth_ > 0) {
            --depth_;
        }
    }
}

bool EndsInsideGroup(const std::string& text) {
    TGroupFollower follower;
    follower.Feed(text.data(), text.size());
    return follower.Inside();
}

int32_t TYZANParser::ReadInteger() {
    ReadToken(eNumberDelimiters);
    int32_t value = 0;
    NumberError = !StrictInteger(TokenText, value);
    return NumberError ? cBadInteger : value;
}

double TYZANParser::ReadFloat() {
    ReadToken(eNumberDelimiters);
    double value = 0;
    NumberError = !StrictFloat(TokenText, value);
    return NumberError ? cBadFloat : value;
}

void TYZANParser::AttachStatusHandler(IHandler_Status* handler) {
    StatusHandler = ComPtr<IHandler_Status>(handler);
    lastStep_ = Position;
    if (!StatusHandler) return;
    StatusHandler->StartProgress(Size);
    StatusHandler->PushTexts();
    StatusHandler->SetText1(AnsiToWide("Loading Y-ZAN ASCII file : " + FileName));
    StatusHandler->SetText2(AnsiToWide("Parsing Y-ZAN ASCII file"));
}

void TYZANParser::DetachStatusHandler() {
    if (!StatusHandler) return;
    FlushProgress();
    StatusHandler->PopTexts();
    StatusHandler->FinishProgress();
    StatusHandler = nullptr;
}
