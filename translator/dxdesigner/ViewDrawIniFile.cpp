/*
 * Reads a project's viewdraw.ini into a list of library aliases and paths, turns aliases into
 * folders, and finds and parses the symbol and sheet files there. Load fills the list that
 * ResolveLibraryPath searches, and the symbol folders and library checks build on the folder it
 * answers. The shared symbol searches go through two caches, one of file listings and one of
 * parsed symbols with their log lines, which last until ForgetReadFiles. Messages go to the log
 * section set at that moment and are dropped when there is none.
 */
#include "ViewDrawIniFile.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <algorithm>
#include <cmath>
#include <limits>

#include "DxSymbol.h"
#include "RT_Runtime.h"
#include "StringTokenizer.h"
#include "SysUtils.h"
#include "WinFileNames.h"

using gable::TAsciiReader;

namespace {

// Names are found without regard to case, as the original file system did.
bool IsFolder(const AnsiString& path) {
    struct stat st {};
    // stat follows links, so a link to a folder counts as a folder here and not as a plain file
    // below.
    return ::stat(FileNameOnDisk(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsPlainFile(const AnsiString& path) {
    struct stat st {};
    return ::stat(FileNameOnDisk(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// Folder texts of the source use "\": here they use the platform's "/".
AnsiString SlashPath(AnsiString path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

// "*" any run, "?" any one character; letters without case.
bool MatchesMask(const char* name, const char* mask) {
    // A used-up mask matches only a used-up name, so the mask has to cover the whole name and not
    // just its start.
    if (!*mask) return !*name;
    if (*mask == '*') {
        // The star is tried against each tail of the name, the empty one included. With "u1.*" the
        // name "u1." matches, but "u1" does not, since the point must be there.
        for (const char* n = name;; ++n) {
            if (MatchesMask(n, mask + 1)) return true;
            if (!*n) return false;
        }
    }
    if (!*name) return false;
    if (*mask != '?' && std::tolower(static_cast<unsigned char>(*mask)) != std::tolower(static_cast<unsigned char>(*name)))
        return false;
    return MatchesMask(name + 1, mask + 1);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

AnsiString TrimBlanks(const AnsiString& text) {
    size_t first = 0, last = text.size();
    while (first < last && IsBlank(text[first])) ++first;
    while (last > first && IsBlank(text[last - 1])) --last;
    return text.substr(first, last - first);
}

// A library line: "DIR", the entry's access mode, the path and the alias,
// usually in parentheses. The path is the whole text between the mode and
// the alias, blanks included, with its double quotes removed.
bool ParseLibraryLine(const AnsiString& line, AnsiString& path, AnsiString& alias) {
    size_t at = 0;
    while (at < line.size() && IsBlank(line[at])) ++at;
    if (UpperCase(line.substr(at, 3)) != "DIR") return false;
    at += 3;
    // DIR must end as a word or run into a bracket, so a line starting with "DIRX" is no library
    // line.
    if (at < line.size() && !IsBlank(line[at]) && line[at] != '(' && line[at] != '[') return false;
    // The access mode: a bracketed word, or one word.
    while (at < line.size() && IsBlank(line[at])) ++at;
    if (at < line.size() && (line[at] == '[' || line[at] == '(')) {
        const size_t close = line.find(line[at] == '[' ? ']' : ')', at);
        // A bracket that is never closed takes the whole line as the mode; path and alias then
        // stay empty and the line is refused.
        at = close == AnsiString::npos ? line.size() : close + 1;
    } else {
        while (at < line.size() && !IsBlank(line[at])) ++at;
    }
    AnsiString rest = TrimBlanks(line.substr(std::min(at, line.size())));
    // Quotes around the path keep blanks and parentheses inside it.
    if (!rest.empty() && rest[0] == '"') {
        const size_t close = rest.find('"', 1);
        // An opening quote without a partner falls through to the unquoted forms below, where the
        // quote is removed from the path.
        if (close != AnsiString::npos) {
            path = rest.substr(1, close - 1);
            rest = TrimBlanks(rest.substr(close + 1));
            if (!rest.empty() && rest[0] == '(') {
                const size_t end = rest.find(')');
                alias = TrimBlanks(rest.substr(1, end == AnsiString::npos ? AnsiString::npos : end - 1));
            } else {
                size_t end = 0;
                while (end < rest.size() && !IsBlank(rest[end])) ++end;
                alias = rest.substr(0, end);
            }
            return !path.empty() && !alias.empty();
        }
    }
    if (!rest.empty() && rest.back() == ')') {
        // The last opening parenthesis starts the alias, so the path may have its own: "C:\lib
        // (old) (std)" gives the path "C:\lib (old)" and the alias "std".
        const size_t open = rest.rfind('(');
        if (open == AnsiString::npos) return false;
        alias = TrimBlanks(rest.substr(open + 1, rest.size() - open - 2));
        path = TrimBlanks(rest.substr(0, open));
    } else {
        // Without parentheses the alias is the last word.
        size_t open = rest.size();
        while (open > 0 && !IsBlank(rest[open - 1])) --open;
        alias = rest.substr(open);
        path = TrimBlanks(rest.substr(0, open));
    }
    path = StringReplace(path, "\"", "", rfReplaceAll);
    return !path.empty() && !alias.empty();
}

// A path of another machine's drive ("C:/...") stands for itself.
bool IsDrivePath(const AnsiString& path) {
    return path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
}

}  // namespace

TViewDrawIniFile::TViewDrawIniFile(const AnsiString& folder) : Folder(folder) {}

bool TViewDrawIniFile::Load() {
    // Cleared before the file is opened, so a failed load leaves no libraries from an earlier one,
    // while Grid and SheetSize keep their values.
    Libraries.Clear();
    TAsciiReader reader;
    if (!reader.OpenFile(IncludeTrailingChar(Folder, '/') + "viewdraw.ini")) return false;
    TStringTokenizer tokens;
    AnsiString line;
    while (reader.ReadLine(line)) {
        if (line.empty() || line[0] == '|') continue;
        // The tokenizer splits at blanks only by default; here a tab may follow the key as well.
        tokens.SetDelimiters(" \t");
        const AnsiString key = UpperCase(tokens.StartTokens(line));
        int32_t value = 0;
        if (key == "GRID") {
            // A value that is no integer leaves Grid as it was, at first its default of 10.
            if (TryStrToInt(tokens.NextToken(), value)) Grid = value;
        } else if (key == "SHEETSIZE") {
            if (TryStrToInt(tokens.NextToken(), value)) SheetSize = value;
        } else if (key == "DIR") {
            AnsiString path, alias;
            // The raw line is parsed, not the tokens, because a path may contain blanks.
            // Backslashes are turned before storing, since ResolveLibraryPath looks only for "/".
            if (ParseLibraryLine(line, path, alias)) Libraries.Add(alias + "=" + SlashPath(path));
        }
    }
    return true;
}

bool TViewDrawIniFile::FindLibrary(const AnsiString& alias, AnsiString& path) const {
    for (int i = 0; i < Libraries.Count(); ++i) {
        // When an alias is listed with several paths, the first in list order is the answer.
        if (!SameText(Libraries.Names(i), alias)) continue;
        path = Libraries.ValueFromIndex(i);
        return true;
    }
    path.clear();
    return false;
}

AnsiString TViewDrawIniFile::ResolveLibraryPath(const AnsiString& alias) const {
    AnsiString result = Folder;
    AnsiString path;
    if (FindLibrary(alias, path)) {
        // Emptied so that "." means the project folder itself and does not reach the relative case
        // below.
        if (path == "." || path == "./") path.clear();
        if (path.empty()) {
            // the project folder
        } else if (path[0] == '.') {
            result = path;  // below the project folder
        } else if (path[0] == '$') {
            // The variable's name runs from the dollar sign to the first slash. With LIB set to
            // "/opt/lib", "$LIB/std" becomes "/opt/lib/std"; without a slash the variable's value
            // is the whole path.
            const size_t slash = path.find('/');
            if (slash == AnsiString::npos) {
                result = GetEnvironmentString(path.substr(1));
            } else {
                // An unset variable leaves the rest of the path, relative
                // (not "/rest", which would be the root of the machine).
                const AnsiString value = GetEnvironmentString(path.substr(1, slash - 1));
                result = value.empty() ? path.substr(slash + 1) : value + path.substr(slash);
            }
        } else {
            result = path;
        }
    }
    // Web and drive paths have to leave here: they do not begin with "/", so the step for relative
    // folders would put them below the project.
    if (UpperCase(result.substr(0, 7)) == "HTTP://") return result;
    if (IsDrivePath(result)) return ExcludeTrailingPathDelimiter(result);
    // A relative folder belongs to the project, wherever the import was started.
    if (result.empty() || result[0] != '/') {
        const AnsiString project = ExpandFileName(Folder.empty() ? AnsiString(".") : Folder);
        // A result that is still Folder must not be joined to the project path: a relative Folder
        // "job" would otherwise end in "job/job".
        result = result.empty() || result == Folder ? project : IncludeTrailingChar(project, '/') + result;
    }
    return ExcludeTrailingPathDelimiter(ExpandFileName(result));
}

AnsiString TViewDrawIniFile::GetSymbolFolder(const AnsiString& alias) const {
    return IncludeTrailingChar(ResolveLibraryPath(alias), '/') + "sym";
}

int32_t TViewDrawIniFile::ToCoord(double value) const {
    // With the default Scale of 10 one unit becomes 100000, so 0.5 gives 50000 and 21475 units
    // already pass the upper edge. The range tests below are negated so that a NaN comes out as
    // the lower edge and never reaches the cast.
    const double v = std::nearbyint(value * Scale * 10000.0);
    // A coordinate beyond the host's range is held at its edge.
    if (!(v > std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (!(v < std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v);
}

TLocation TViewDrawIniFile::ToCoordPoint(const TPoint2D& point) const {
    return {ToCoord(point.X), ToCoord(point.Y)};
}

void TViewDrawIniFile::LogMessage(const AnsiString& text) const {
    // OleCheck raises when the section reports a failure, so a failing log interrupts the caller.
    if (LogSection) OleCheck(LogSection->AddNote(AnsiToWide(text)));
}

void TViewDrawIniFile::LogWarning(const AnsiString& text) const {
    if (LogSection) OleCheck(LogSection->AddText(cLogWarning, AnsiToWide(text)));
}

void TViewDrawIniFile::ListFiles(const AnsiString& folder, const AnsiString& mask, TStrings& list) {
    // The folder is found without regard to case ("SYM" for "sym").
    const AnsiString base = IncludeTrailingChar(FileNameOnDisk(folder), '/');
    DIR* dir = ::opendir(base.c_str());
    // A folder that cannot be opened adds nothing, and the caller is not told.
    if (!dir) return;
    // readdir promises no order, which is why the symbol searches collect the paths in a sorted
    // list.
    while (const dirent* entry = ::readdir(dir)) {
        const AnsiString name = entry->d_name;
        if (name == "." || name == ".." || !MatchesMask(name.c_str(), mask.c_str())) continue;
        if (IsPlainFile(base + name)) list.Add(base + name);
    }
    ::closedir(dir);
}

void TViewDrawIniFile::FindSymbolFiles(const AnsiString& names, const AnsiString& symbolFolder,
                                       std::vector<std::unique_ptr<TDxSymbol>>& symbols) const {
    TDxSortedStrings pieces, files;
    // Commas and parentheses all separate names: "A,B(C)" looks for "A.*", "B.*" and "C.*".
    SplitString(names, ",()", pieces);
    for (int i = 0; i < pieces.Count(); ++i) ListFiles(symbolFolder, pieces.Strings(i) + ".*", files);
    for (int i = 0; i < files.Count(); ++i) {
        TDxReader reader(&SymbolFiles);
        // Each call parses anew, so the caller gets symbols of its own to change. A file that
        // yields no symbol is left out.
        if (std::unique_ptr<TDxSymbol> symbol = reader.ReadSymbol(files.Strings(i), GetLogSection()))
            symbols.push_back(std::move(symbol));
    }
}

namespace {

// A log section that keeps the lines given to it.
class TKeptLines final : public ILogSection, public ComRefCount {
public:
    QUORIN_IUNKNOWN_IMPL(ILogSection)
    HRESULT GetLogReport(ILogReport*& report) override {
        report = nullptr;
        return S_OK;
    }
    HRESULT AddSection(const WideString&, ILogSection*& section) override {
        // Subsections are flattened: the caller gets this same object with one more reference, and
        // its lines join the one list in the order they arrive.
        AddRef();
        section = this;
        return S_OK;
    }
    HRESULT AddText(uint8_t kind, const WideString& text) override {
        Lines.emplace_back(kind, text);
        return S_OK;
    }
    HRESULT AddNote(const WideString& text) override {
        Lines.emplace_back(kNote, text);
        return S_OK;
    }
    // Marks the lines that came through AddNote. A kind given to AddText must differ from it, or
    // the line would be replayed as a note.
    static constexpr uint8_t kNote = 0xFF;
    std::vector<std::pair<uint8_t, WideString>> Lines;
};

}  // namespace

std::shared_ptr<TDxSymbol> TViewDrawIniFile::ReadSharedSymbol(const AnsiString& path) const {
    auto found = ParsedSymbols.find(path);
    // The path text is the key, so one file spelled in two ways is parsed twice.
    if (found == ParsedSymbols.end()) {
        ComPtr<TKeptLines> kept(new TKeptLines);
        TDxReader reader(&SymbolFiles);
        TParsedSymbol parsed;
        // A file that is no symbol is kept too, as an empty pointer with its lines, so it is not
        // parsed again but its messages still return.
        parsed.Symbol = std::shared_ptr<TDxSymbol>(reader.ReadSymbol(path, kept.get()));
        parsed.Lines = std::move(kept->Lines);
        // Stored only after the reading is complete, so an exception on the way leaves no
        // half-filled entry.
        found = ParsedSymbols.emplace(path, std::move(parsed)).first;
    }
    // This runs after a first reading as well, because the parse wrote to the kept lines and not
    // to the real log.
    if (ILogSection* log = GetLogSection())
        for (const auto& [kind, text] : found->second.Lines)
            OleCheck(kind == TKeptLines::kNote ? log->AddNote(text) : log->AddText(kind, text));
    return found->second.Symbol;
}

void TViewDrawIniFile::FindSharedSymbolFiles(const AnsiString& names, const AnsiString& symbolFolder,
                                             std::vector<std::shared_ptr<TDxSymbol>>& symbols) const {
    // The line break keeps the two parts apart: folder "ab" with name "c" and folder "a" with name
    // "bc" get different keys.
    const std::string key = symbolFolder + "\n" + names;
    auto listed = SymbolListings.find(key);
    if (listed == SymbolListings.end()) {
        TDxSortedStrings pieces, files;
        SplitString(names, ",()", pieces);
        for (int i = 0; i < pieces.Count(); ++i) ListFiles(symbolFolder, pieces.Strings(i) + ".*", files);
        std::vector<AnsiString> paths;
        for (int i = 0; i < files.Count(); ++i) paths.push_back(files.Strings(i));
        // An empty listing is stored as well. Files that appear in the folder later are not seen
        // until ForgetReadFiles.
        listed = SymbolListings.emplace(key, std::move(paths)).first;
    }
    // ReadSharedSymbol adds to ParsedSymbols only, so the listing walked here does not change
    // underfoot.
    for (const AnsiString& path : listed->second)
        if (std::shared_ptr<TDxSymbol> symbol = ReadSharedSymbol(path)) symbols.push_back(std::move(symbol));
}

void TViewDrawIniFile::FindSheetFiles(const AnsiString& sheetName, TDxFileList& files) const {
    TStringList candidates;
    ListFiles(IncludeTrailingChar(Folder, '/') + "sch", sheetName + ".*", candidates);
    for (int i = 0; i < candidates.Count(); ++i) {
        const AnsiString path = candidates.Strings(i);
        AnsiString name;
        int32_t number = 0;
        // The mask also lets through endings that are no number, such as "bak", so the name has to
        // split into name and number before the file itself is checked.
        if (SplitNumberedName(ExtractFileName(path), name, number) && TDxReader::IsViewDrawFile(path)) files.Add(path);
    }
}

void TViewDrawIniFile::CheckLibraries() const {
    for (int i = 0; i < Libraries.Count(); ++i) {
        const AnsiString path = ResolveLibraryPath(Libraries.Names(i));
        if (!IsFolder(path)) {
            LogWarning("Library directory does not exist - " + path);
            // The checks inside the folder would only repeat the same complaint, so a missing
            // folder gets one warning.
            continue;
        }
        const AnsiString base = IncludeTrailingChar(path, '/');
        if (!IsFolder(base + "sym")) LogWarning("Sym directory does not exist - " + base + "sym");
        // Both files must be there for the note; one alone is passed over in silence.
        if (IsPlainFile(base + "sym.tbl") && IsPlainFile(base + "sym.lib"))
            LogMessage("Mega library file is not supported - " + base + "sym.lib");
    }
}
