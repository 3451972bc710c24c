#include "ViewDrawIniFile.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <cmath>
#include <limits>

#include "DxSymbol.h"
#include "RT_Runtime.h"
#include "StringTokenizer.h"
#include "SysUtils.h"

using gable::TAsciiReader;
using gable::TStringTokenizer;

namespace {

bool IsFolder(const AnsiString& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsPlainFile(const AnsiString& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// Folder texts of the source use "\": here they use the platform's "/".
AnsiString SlashPath(AnsiString path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

// "*" any run, "?" any one character; letters without case.
bool MatchesMask(const char* name, const char* mask) {
    if (!*mask) return !*name;
    if (*mask == '*') {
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

}  // namespace

TViewDrawIniFile::TViewDrawIniFile(const AnsiString& folder) : Folder(folder) {}

bool TViewDrawIniFile::Load() {
    Libraries.Clear();
    TAsciiReader reader;
    if (!reader.OpenFile(IncludeTrailingChar(Folder, '/') + "viewdraw.ini")) return false;
    TStringTokenizer tokens;
    AnsiString line;
    while (reader.ReadLine(line)) {
        if (line.empty() || line[0] == '|') continue;
        tokens.SetDelimiters(" \t");
        const AnsiString key = UpperCase(tokens.StartTokens(line));
        int32_t value = 0;
        if (key == "GRID") {
            if (TryStrToInt(tokens.NextToken(), value)) Grid = value;
        } else if (key == "SHEETSIZE") {
            if (TryStrToInt(tokens.NextToken(), value)) SheetSize = value;
        } else if (key == "DIR") {
            tokens.SetDelimiters(" \t()");
            if (UpperCase(tokens.StartTokens(line)) != "DIR") continue;
            tokens.NextToken();  // the entry's access mode
            AnsiString path = StringReplace(tokens.NextToken(), "\"", "", rfReplaceAll);
            const AnsiString alias = tokens.NextToken();
            if (!path.empty() && !alias.empty()) Libraries.Add(alias + "=" + SlashPath(path));
        }
    }
    return true;
}

bool TViewDrawIniFile::FindLibrary(const AnsiString& alias, AnsiString& path) const {
    for (int i = 0; i < Libraries.Count(); ++i) {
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
        if (path == "." || path == "./") path.clear();
        if (path.empty()) {
            // the project folder
        } else if (path[0] == '.') {
            result = IncludeTrailingChar(Folder, '/') + path;
        } else if (path[0] == '$') {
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
    if (UpperCase(result.substr(0, 7)) == "HTTP://") return result;
    if (result.empty()) return ExcludeTrailingPathDelimiter(ExpandFileName("."));
    return ExcludeTrailingPathDelimiter(ExpandFileName(result));
}

AnsiString TViewDrawIniFile::GetSymbolFolder(const AnsiString& alias) const {
    return IncludeTrailingChar(ResolveLibraryPath(alias), '/') + "sym";
}

int32_t TViewDrawIniFile::ToCoord(double value) const {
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
    if (LogSection) OleCheck(LogSection->AddNote(AnsiToWide(text)));
}

void TViewDrawIniFile::ListFiles(const AnsiString& folder, const AnsiString& mask, TStrings& list) {
    const AnsiString base = IncludeTrailingChar(folder, '/');
    DIR* dir = ::opendir(base.c_str());
    if (!dir) return;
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
    gable::SplitString(names, ",()", pieces);
    for (int i = 0; i < pieces.Count(); ++i) ListFiles(symbolFolder, pieces.Strings(i) + ".*", files);
    for (int i = 0; i < files.Count(); ++i) {
        TDxReader reader(&SymbolFiles);
        if (std::unique_ptr<TDxSymbol> symbol = reader.ReadSymbol(files.Strings(i), GetLogSection()))
            symbols.push_back(std::move(symbol));
    }
}

void TViewDrawIniFile::FindSheetFiles(const AnsiString& sheetName, TDxFileList& files) const {
    TStringList candidates;
    ListFiles(IncludeTrailingChar(Folder, '/') + "sch", sheetName + ".*", candidates);
    for (int i = 0; i < candidates.Count(); ++i) {
        const AnsiString path = candidates.Strings(i);
        AnsiString name;
        int32_t number = 0;
        if (SplitNumberedName(ExtractFileName(path), name, number) && TDxReader::IsViewDrawFile(path)) files.Add(path);
    }
}

void TViewDrawIniFile::CheckLibraries() const {
    for (int i = 0; i < Libraries.Count(); ++i) {
        const AnsiString path = ResolveLibraryPath(Libraries.Names(i));
        if (!IsFolder(path)) {
            LogMessage("Library directory does not exist - " + path);
            continue;
        }
        const AnsiString base = IncludeTrailingChar(path, '/');
        if (!IsFolder(base + "sym")) LogMessage("Sym directory does not exist - " + base + "sym");
        if (IsPlainFile(base + "sym.tbl") && IsPlainFile(base + "sym.lib"))
            LogMessage("Mega library file is not supported - " + base + "sym.lib");
    }
}
