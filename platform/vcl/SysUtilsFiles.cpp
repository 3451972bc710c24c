// File-name helpers, file facts and folder listings of the runtime.
#include <ctime>
#include <vector>

#include "SysUtils.h"

// Works on file names as plain text with "/" as the delimiter, reads file facts, and steps through
// folder listings. The name helpers share one convention: LastDelimiter gives a 1-based position,
// or 0 when nothing is found, and they turn it into a cut point. File times travel either as a
// packed 32-bit local date or as a TDateTime. FindFirst reads a whole folder into a state object
// held by rec.FindHandle, FindNext moves on through that copy, and FindClose drops it.
AnsiString IncludeTrailingPathDelimiter(const AnsiString& s) {
    if (!s.empty() && s.back() == PathDelim) return s;
    return s + PathDelim;
}

AnsiString ExcludeTrailingPathDelimiter(const AnsiString& s) {
    if (!s.empty() && s.back() == PathDelim) return s.substr(0, s.size() - 1);
    return s;
}

// Keeps the final delimiter: "/a/b.txt" gives "/a/". A name without a delimiter yields position 0
// and so an empty path.
AnsiString ExtractFilePath(const AnsiString& fileName) {
    return Copy(fileName, 1, LastDelimiter("/", fileName));
}

AnsiString ExtractFileDir(const AnsiString& fileName) {
    int i = LastDelimiter("/", fileName);
    // Drops the final delimiter, so "/usr/lib/x" gives "/usr/lib". It stays when it is the root,
    // as in "/x", or when another delimiter stands before it, as in "a//b", which gives "a//".
    if (i > 1 && fileName[static_cast<size_t>(i - 1)] == PathDelim && !IsDelimiter("/", fileName, i - 1)) --i;
    return Copy(fileName, 1, i);
}

AnsiString ExtractFileName(const AnsiString& fileName) {
    int i = LastDelimiter("/", fileName);
    // The 1-based position of the delimiter is also the 0-based index of the character after it,
    // so no adjustment is needed; 0 takes the whole name.
    return fileName.substr(static_cast<size_t>(i));
}

AnsiString ExtractFileExt(const AnsiString& fileName) {
    // Searching for both characters keeps a dot in a folder name from counting: in "a.b/c" the
    // last hit is "/", so there is no extension. The result includes its dot.
    int i = LastDelimiter("./", fileName);
    if (i > 0 && fileName[static_cast<size_t>(i - 1)] == '.') return fileName.substr(static_cast<size_t>(i - 1));
    return AnsiString();
}

AnsiString ExtractFileDrive(const AnsiString&) { return AnsiString(); }

AnsiString ChangeFileExt(const AnsiString& fileName, const AnsiString& extension) {
    int i = LastDelimiter("./", fileName);
    // Without an extension the cut point moves past the end, so the new one is appended. "a.txt"
    // has i = 2 and keeps "a". The extension must bring its own dot.
    if (i == 0 || fileName[static_cast<size_t>(i - 1)] != '.') i = static_cast<int>(fileName.size()) + 1;
    return fileName.substr(0, static_cast<size_t>(i - 1)) + extension;
}

// Resolves the name by text alone: it stacks the folder names, drops empty parts and ".", and lets
// ".." take one off. "/a/b/../c" becomes "/a/c". The file need not exist.
AnsiString ExpandFileName(const AnsiString& fileName) {
    AnsiString path = fileName;
    if (path.empty() || path[0] != PathDelim) path = IncludeTrailingPathDelimiter(GetCurrentDirectory()) + path;
    std::vector<AnsiString> parts;
    // Starts behind the leading delimiter, which the path has by now.
    size_t pos = 1;
    while (pos <= path.size()) {
        size_t next = path.find(PathDelim, pos);
        if (next == AnsiString::npos) next = path.size();
        AnsiString part = path.substr(pos, next - pos);
        if (part == "..") {
            // At the root there is nothing to take off, so "/../a" gives "/a".
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        pos = next + 1;
    }
    AnsiString r;
    for (const AnsiString& p : parts) r += PathDelim + p;
    if (r.empty()) r = "/";
    // A final delimiter names a folder; keep it.
    if (fileName.size() > 1 && fileName.back() == PathDelim && r.back() != PathDelim) r += PathDelim;
    return r;
}

namespace {

// Empty parts are skipped, so doubled, leading and trailing delimiters leave no entry. "." and
// ".." are kept as ordinary names.
std::vector<AnsiString> Folders(const AnsiString& path) {
    std::vector<AnsiString> parts;
    size_t pos = 0;
    while (pos < path.size()) {
        size_t next = path.find(PathDelim, pos);
        if (next == AnsiString::npos) next = path.size();
        if (next > pos) parts.push_back(path.substr(pos, next - pos));
        pos = next + 1;
    }
    return parts;
}

}  // namespace

// Drops the folders both paths share, climbs out of the rest of the base and descends to the
// destination. From "/a/b/x" to "/a/c/y" one folder is shared, giving "../c/y". The last part of
// baseName counts as a file, so a base folder must end in a delimiter.
AnsiString ExtractRelativePath(const AnsiString& baseName, const AnsiString& destName) {
    std::vector<AnsiString> base = Folders(ExtractFilePath(baseName));
    std::vector<AnsiString> dest = Folders(ExtractFilePath(destName));
    bool baseAbs = !baseName.empty() && baseName[0] == PathDelim;
    bool destAbs = !destName.empty() && destName[0] == PathDelim;
    // An absolute and a relative path have no known common start, so the destination is returned
    // as it is.
    if (baseAbs != destAbs) return destName;
    size_t common = 0;
    while (common < base.size() && common < dest.size() && SameFileName(base[common], dest[common])) ++common;
    AnsiString r;
    for (size_t i = common; i < base.size(); ++i) r += "../";
    for (size_t i = common; i < dest.size(); ++i) r += dest[i] + PathDelim;
    return r + ExtractFileName(destName);
}

// Compares with case, unlike the mask matching further down.
bool SameFileName(const AnsiString& a, const AnsiString& b) { return a == b; }
int AnsiCompareFileName(const AnsiString& a, const AnsiString& b) { return CompareStr(a, b); }

bool CreateDir(const AnsiString& dir) { return CreateDirectory(dir); }
bool RemoveDir(const AnsiString& dir) { return RemoveDirectory(dir); }
AnsiString GetCurrentDir() { return GetCurrentDirectory(); }
bool SetCurrentDir(const AnsiString& dir) { return SetCurrentDirectory(dir); }

namespace {

int AttributesOf(const FolderEntry& e) {
    int attr = 0;
    if (e.isDirectory) attr |= faDirectory;
    else attr |= faArchive;
    if (e.isReadOnly) attr |= faReadOnly;
    // A leading dot marks a hidden file. "." and ".." are left out of this, or FindFirst would
    // drop them when asked for folders without faHidden.
    if (!e.name.empty() && e.name[0] == '.' && e.name != "." && e.name != "..") attr |= faHidden;
    return attr;
}

// Packs, from the top bit down, 7 bits of year since 1980, then month 4, day 5, hour 5, minute 6
// and half seconds 5. An odd second is lost: 31 is stored as 15 and reads back as 30.
int32_t PackLocalTime(int64_t unixSeconds) {
    time_t t = static_cast<time_t>(unixSeconds);
    tm local{};
    if (!localtime_r(&t, &local)) return -1;
    int year = local.tm_year + 1900;
    // Seven bits hold 0 to 127, hence 1980 to 2107. From 2044 on the top bit is set and valid
    // results are negative, so test for -1 and not for a negative number.
    if (year < 1980 || year > 2107) return -1;
    return static_cast<int32_t>((static_cast<uint32_t>(year - 1980) << 25) |
                                (static_cast<uint32_t>(local.tm_mon + 1) << 21) |
                                (static_cast<uint32_t>(local.tm_mday) << 16) |
                                (static_cast<uint32_t>(local.tm_hour) << 11) |
                                (static_cast<uint32_t>(local.tm_min) << 5) |
                                static_cast<uint32_t>(local.tm_sec / 2));
}

}  // namespace

int FileGetAttr(const AnsiString& fileName) {
    FolderEntry e;
    if (!GetFileInfo(fileName, e)) return -1;
    return AttributesOf(e);
}

int32_t FileAge(const AnsiString& fileName) {
    FolderEntry e;
    // Folders are answered like missing files, with -1.
    if (!GetFileInfo(fileName, e) || e.isDirectory) return -1;
    return PackLocalTime(e.modified);
}

// Unlike the packed form, this one keeps odd seconds and has no 1980 to 2107 limit. On failure
// dateTime is left untouched.
bool FileAge(const AnsiString& fileName, TDateTime& dateTime) {
    FolderEntry e;
    if (!GetFileInfo(fileName, e) || e.isDirectory) return false;
    time_t t = static_cast<time_t>(e.modified);
    tm local{};
    if (!localtime_r(&t, &local)) return false;
    dateTime = EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
               EncodeTime(local.tm_hour, local.tm_min, local.tm_sec, 0);
    return true;
}

TDateTime FileDateToDateTime(int32_t fileDate) {
    // Unsigned, so that shifting a date from 2044 or later brings in zeros and not copies of the
    // sign bit.
    uint32_t v = static_cast<uint32_t>(fileDate);
    int year = static_cast<int>(v >> 25) + 1980;
    int month = static_cast<int>((v >> 21) & 15);
    int day = static_cast<int>((v >> 16) & 31);
    int hour = static_cast<int>((v >> 11) & 31);
    int minute = static_cast<int>((v >> 5) & 63);
    int second = static_cast<int>(v & 31) * 2;
    return EncodeDate(year, month, day) + EncodeTime(hour, minute, second, 0);
}

int32_t DateTimeToFileDate(TDateTime dateTime) {
    int y, m, d, h, n, s, ms;
    DecodeDate(dateTime, y, m, d);
    DecodeTime(dateTime, h, n, s, ms);
    // An unpackable year gives 0 here, whereas PackLocalTime gives -1.
    if (y < 1980 || y > 2107) return 0;
    return static_cast<int32_t>((static_cast<uint32_t>(y - 1980) << 25) | (static_cast<uint32_t>(m) << 21) |
                                (static_cast<uint32_t>(d) << 16) | (static_cast<uint32_t>(h) << 11) |
                                (static_cast<uint32_t>(n) << 5) | static_cast<uint32_t>(s / 2));
}

// --- Folder listings ------------------------------------------------------------

namespace {

// One running search. next is the index of the first entry not yet examined, and exclude holds the
// attribute bits that disqualify an entry.
struct FindState {
    std::vector<FolderEntry> entries;
    size_t next = 0;
    AnsiString mask;
    int exclude = 0;
};

// Matches the rest of the name from i against the rest of the mask from j, ignoring case. "?"
// takes exactly one character.
bool MatchFrom(const AnsiString& name, size_t i, const AnsiString& mask, size_t j) {
    while (j < mask.size()) {
        char m = mask[j];
        if (m == '*') {
            while (j < mask.size() && mask[j] == '*') ++j;
            if (j == mask.size()) return true;
            // Tries each length the star could cover. For "ab.txt" and "*.txt" the rest ".txt"
            // fails at k = 0 and 1 and matches at 2.
            for (size_t k = i; k <= name.size(); ++k)
                if (MatchFrom(name, k, mask, j)) return true;
            return false;
        }
        if (i >= name.size()) return false;
        if (m != '?' && AnsiUpperCase(AnsiString(1, m)) != AnsiUpperCase(AnsiString(1, name[i]))) return false;
        ++i;
        ++j;
    }
    return i == name.size();
}

int NextMatch(TSearchRec& rec) {
    auto* state = static_cast<FindState*>(rec.FindHandle.get());
    if (!state) return ERROR_NO_MORE_FILES;
    while (state->next < state->entries.size()) {
        // Advances before the tests, so that a skipped entry is not looked at again.
        const FolderEntry& e = state->entries[state->next++];
        int attr = AttributesOf(e);
        if (attr & state->exclude) continue;
        if (!MatchesFileMask(e.name, state->mask)) continue;
        rec.Name = e.name;
        rec.Attr = attr;
        rec.Size = e.size;
        rec.Time = PackLocalTime(e.modified);
        return 0;
    }
    return ERROR_NO_MORE_FILES;
}

}  // namespace

bool MatchesFileMask(const AnsiString& name, const AnsiString& mask) {
    // "*.*" also accepts names without a dot, which plain matching would refuse.
    if (mask == "*" || mask == "*.*") return true;
    if (!mask.empty() && mask.back() == '.' && mask.find('.') == mask.size() - 1) {
        // "name." asks for names without an extension.
        if (name.find('.') != AnsiString::npos) return false;
        return MatchFrom(name, 0, mask.substr(0, mask.size() - 1), 0);
    }
    return MatchFrom(name, 0, mask, 0);
}

int FindFirst(const AnsiString& path, int attr, TSearchRec& rec) {
    // Releases a listing still held from an earlier search, so rec can be reused.
    FindClose(rec);
    AnsiString folder = ExtractFilePath(path);
    AnsiString mask = ExtractFileName(path);
    auto state = std::make_shared<FindState>();
    if (!ListFolder(folder.empty() ? AnsiString(".") : folder, state->entries)) return ERROR_PATH_NOT_FOUND;
    if (attr & faDirectory) {
        FolderEntry self, parent;
        self.name = ".";
        parent.name = "..";
        self.isDirectory = parent.isDirectory = true;
        state->entries.insert(state->entries.begin(), {self, parent});
    }
    state->mask = mask;
    // Only these four attributes can exclude an entry, and only when the caller did not ask for
    // them. With attr = faDirectory, ordinary files are therefore still returned beside the
    // folders.
    state->exclude = ~attr & (faHidden | faSysFile | faVolumeID | faDirectory);
    rec.ExcludeAttr = state->exclude;
    rec.FindHandle = state;
    int r = NextMatch(rec);
    if (r != 0) {
        // A failed search leaves no handle behind; a FindNext after it answers
        // ERROR_NO_MORE_FILES.
        FindClose(rec);
        return ERROR_FILE_NOT_FOUND;
    }
    return 0;
}

int FindNext(TSearchRec& rec) { return NextMatch(rec); }

void FindClose(TSearchRec& rec) { rec.FindHandle.reset(); }
