#include "YZANParser.h"

#include <dlfcn.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Dialogs.h"
#include "RT_ClientAPI.h"
#include "RT_Runtime.h"
#include "SysUtils.h"
#include "WinFiles.h"
#include "WinUser.h"

namespace {

// Characters read between two progress steps and Escape polls.
constexpr int32_t cBlockSize = 4096;

bool IsWordChar(unsigned char c) {
    if (c == 0 || c >= 128) return true;  // outside the classes: never a delimiter
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    switch (c) {
        case '!': case '#': case '$': case '%': case '\'': case '-': case '.': case '/': case '?': case '_':
            return true;
        default:
            return false;
    }
}

bool IsNumberChar(unsigned char c) {
    if (c == 0 || c >= 128) return true;
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    return c == '+' || c == ',' || c == '-' || c == '.';
}

AnsiString AsciiUpper(const AnsiString& s) {
    AnsiString u = s;
    for (char& c : u)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return u;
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
    Size = static_cast<int32_t>(length);
    Loaded = true;
    return true;
}

char TTextFileReader::ReadChar() {
    if (!Loaded || Position < 1 || AtEnd()) return 0;
    return Data[static_cast<size_t>(Position++ - 1)];
}

// ---------------------------------------------------------------------------
// TYZANParser

TYZANParser::TYZANParser(const AnsiString& fileName) : TTextFileReader(fileName) { Load(); }

TYZANParser::~TYZANParser() { DetachStatusHandler(); }

void TYZANParser::AddKeyword(const AnsiString& word, int32_t token) {
    const AnsiString key = AsciiUpper(word);
    auto it = std::lower_bound(keywords_.begin(), keywords_.end(), key,
                               [](const auto& entry, const AnsiString& k) { return entry.first < k; });
    if (it != keywords_.end() && it->first == key) return;
    keywords_.insert(it, {key, token});
}

int32_t TYZANParser::LookupKeyword(const AnsiString& word) {
    auto it = std::lower_bound(keywords_.begin(), keywords_.end(), word,
                               [](const auto& entry, const AnsiString& k) { return entry.first < k; });
    return it != keywords_.end() && it->first == word ? it->second : cTokenUnknown;
}

bool TYZANParser::IsDelimiter(char c, TDelimiters delimiters) const {
    const unsigned char u = static_cast<unsigned char>(c);
    return delimiters == eWordDelimiters ? !IsWordChar(u) : !IsNumberChar(u);
}

void TYZANParser::CheckBlock() {
    if (Position < nextCheck_) return;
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
    CurrentChar = ReadChar();
    return CurrentChar;
}

char TYZANParser::PeekChar() const {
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
    std::string text;
    char c = ' ';
    while (c == ' ' && !AtEnd()) {
        // Blanks are taken in one run; what follows them decides.
        while (!AtEnd() && Data[static_cast<size_t>(Position - 1)] == ' ') NextChar();
        if (AtEnd()) break;
        const char next = Data[static_cast<size_t>(Position - 1)];
        if (next == '\r' || next == '\n') SkipToNextLine();
        else c = NextChar();
    }
    // A parenthesis is its own text, so that a number read where a
    // parenthesis stands fails instead of taking the text before it.
    if (c == ')') {
        TokenText = ")";
        return CurrentToken = cTokenClose;
    }
    if (c == '(') {
        TokenText = "(";
        return CurrentToken = cTokenOpen;
    }
    if (c == '"') {
        c = NextChar();
        char previous = 0;
        while (!AtEnd() && !(c == '"' && previous != '\\')) {
            if (text.size() >= 2 && text[text.size() - 1] == '\\' && text[text.size() - 2] == '\\' && c == '"') break;
            AppendChar(text, c);
            previous = c;
            c = NextChar();
        }
        TokenText = UnescapeString(text);
        return cTokenString;
    }
    while (!IsDelimiter(c, delimiters) && !AtEnd()) {
        AppendChar(text, c);
        const char next = Data[static_cast<size_t>(Position - 1)];
        if (next == '\r' || next == '\n') c = ' ';  // the line end is left for the next call
        else c = NextChar();
    }
    if (c == '(' || c == ')') --Position;
    else if (!IsDelimiter(c, delimiters)) AppendChar(text, c);
    TokenText = text;
    return CurrentToken = LookupKeyword(AsciiUpper(TokenText));
}

void TYZANParser::AppendChar(std::string& text, char c) {
    if (c != 0) {
        text += c;
        return;
    }
    if (ZeroBytes++ == 0) FirstZeroByteLine = LineNo;
}

AnsiString TYZANParser::UnescapeString(const std::string& raw) {
    AnsiString out;
    out.reserve(raw.size());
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
    return out;
}

int32_t TYZANParser::NextToken() { return ReadToken(eWordDelimiters); }

bool EndsInsideGroup(const std::string& text) {
    int64_t depth = 0;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '\\') ++i;
            else if (c == '"') quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && depth > 0) {
            --depth;
        }
    }
    return depth > 0 || quoted;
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
