/*
 * Cuts single SPICE models out of the libraries that hold them. Requests are queued first; the
 * import then hands the existing model folders to one index shared by the whole process and
 * resolves the requests one by one. The index holds names only, taken from statements with their
 * continuation lines joined, while extraction reads the library again as raw lines, so that the
 * written file keeps the original line breaks and comments. A library object belongs to the index
 * and outlives an import, so the log is lent to it only during an extraction.
 */
#include "PSpiceModelImport.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_FileOwnership.h"
#include "RT_ImportHostServices.h"
#include "RT_Workspace.h"
#include "SCHBaseImport.h"
#include "SpiceUtils.h"
#include "SysUtils.h"

namespace fs = std::filesystem;

namespace {

WideString W(const AnsiString& s) { return AnsiToWide(s); }
AnsiString A(const WideString& s) { return WideToAnsiString(s); }

bool StartsWith(const AnsiString& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The text of a line that counts as a statement: trimmed, upper-cased, its
// ";" comment removed; empty for a "*" comment line.
AnsiString Statement(const AnsiString& line) {
    // Trimming comes first, so an indented "*" line counts as a comment too. The upper-casing
    // below lets callers compare with upper-case keywords only.
    AnsiString t = Trim(line);
    if (!t.empty() && t[0] == '*') return AnsiString();
    StripSpiceComment(t);
    return UpperCase(Trim(t));
}

// How a line changes the nesting of .SUBCKT blocks. Only statements count:
// a comment that mentions ".ENDS" does not end a block.
int DepthChange(const AnsiString& line) {
    // The test is for the whole of ".ENDS", so a plain ".END" line leaves the depth alone.
    const AnsiString s = Statement(line);
    if (StartsWith(s, ".SUBCKT")) return 1;
    if (StartsWith(s, ".ENDS")) return -1;
    return 0;
}

AnsiString SecondToken(const AnsiString& line) {
    // The second call overwrites the keyword that the first one read: ".MODEL D1N4148 D(IS=1n)"
    // gives "D1N4148".
    AnsiString rest = Trim(line), token;
    NextSpiceToken(rest, true, token);
    NextSpiceToken(rest, true, token);
    return token;
}

// A fingerprint that is only compared for equality: write time mixed with size, so a file replaced
// within the clock's resolution is still noticed when its size differs. -1 means that the time
// could not be read.
int64_t FileStamp(const AnsiString& fileName) {
    std::error_code e;
    const auto time = fs::last_write_time(fileName, e);
    if (e) return -1;
    const auto size = fs::file_size(fileName, e);
    return static_cast<int64_t>(time.time_since_epoch().count()) ^ (e ? 0 : static_cast<int64_t>(size) << 1);
}

// Find needs a sorted list, and the case setting must be in place before names are added. A name
// defined twice in a library is kept once.
void MakeNoCaseList(TStringList& list) {
    list.SetCaseSensitive(false);
    list.SetSorted(true);
    list.SetDuplicates(dupIgnore);
}

// The subcircuit a call line names: its last word before "PARAMS:" and
// before a ";" comment.
AnsiString CalledSubcircuit(const AnsiString& line) {
    AnsiString t = line;
    // The search runs on an upper-cased copy, so "params:" is found as well, while the returned
    // name keeps its case: "X1 in out AMP PARAMS: GAIN=2" gives "AMP".
    const size_t params = UpperCase(t).find("PARAMS:");
    if (params != AnsiString::npos) t.erase(params);
    StripSpiceComment(t);
    t = Trim(t);
    size_t last = AnsiString::npos;
    for (size_t i = 0; i < t.size(); ++i)
        if (IsSpiceBlank(t[i])) last = i;
    return last == AnsiString::npos ? t : t.substr(last + 1);
}

// A model name may contain characters that a file name cannot; a slash left in would also point
// into another folder.
AnsiString SafeFileName(const AnsiString& name) {
    AnsiString out = name;
    for (char& c : out)
        if (c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|')
            c = '_';
    return out;
}

// Created on first use by PSpiceModelFiles and kept between imports until ResetPSpiceModelFiles
// deletes it.
TPSpiceModelFileList* gFiles = nullptr;

}  // namespace

// ---------------------------------------------------------------------------
// Requests

bool TPSpiceModelList::Add(const AnsiString& name, const AnsiString& source) {
    // Source only matters for this comparison. Resolve looks up by Name alone.
    for (const TPSpiceModel& m : FItems)
        if (SameText(m.Name, name) && SameText(m.Source, source)) return false;
    FItems.push_back({name, source});
    return true;
}

// ---------------------------------------------------------------------------
// One library file

TPSpiceModelFile::TPSpiceModelFile(const AnsiString& fileName) : FileName(fileName) {
    MakeNoCaseList(SubcircuitNames);
    MakeNoCaseList(ModelNames);
}

void TPSpiceModelFile::BuildIndex() {
    if (!Host_VFSFileExists(FileName)) return;
    const int64_t stamp = FileStamp(FileName);
    // An unreadable stamp (-1) never counts as unchanged, so such a file is indexed again on each
    // call.
    if (stamp == FStamp && stamp != -1) return;
    SubcircuitNames.Clear();
    ModelNames.Clear();
    FStamp = stamp;
    TStringList lines;
    ReadTextFileLines(FileName, lines);
    JoinSpiceContinuationLines(lines);
    for (int i = 0; i < lines.Count(); ++i) {
        const AnsiString s = Statement(lines.Strings(i));
        if (StartsWith(s, ".MODEL")) {
            ModelNames.Add(SecondToken(lines.Strings(i)));
        } else if (StartsWith(s, ".SUBCKT")) {
            SubcircuitNames.Add(SecondToken(lines.Strings(i)));
            // Walks to the matching .ENDS, so that models and subcircuits defined inside the block
            // are not indexed as entries of their own. A nested block takes the depth 1, 2, 1, 0.
            // Without a closing .ENDS the walk stops at the last line.
            int depth = 1;
            while (depth > 0 && i + 1 < lines.Count()) depth += DepthChange(lines.Strings(++i));
        }
    }
}

bool TPSpiceModelFile::FindModel(const AnsiString& name, bool& isModel) const {
    int index = 0;
    if (SubcircuitNames.Find(name, index)) {
        isModel = false;
        return true;
    }
    if (ModelNames.Find(name, index)) {
        isModel = true;
        return true;
    }
    // isModel keeps the caller's value when nothing is found.
    return false;
}

// Returns false when no top-level entry of the wanted kind has the name; the first one that does
// is taken. Lines are appended to what the caller already collected.
bool TPSpiceModelFile::ExtractEntry(const TStringList& raw, const AnsiString& name, bool isModel, TStrings& lines,
                                    std::vector<AnsiString>& calls) const {
    const int n = raw.Count();
    // Moves up over the comment and blank lines directly above an entry, so that its heading is
    // copied along. With ".ENDS" at 2, a "*" line at 3, a blank at 4 and the entry at 5, it
    // returns 3.
    auto firstComment = [&](int i) {
        while (i > 0) {
            const AnsiString above = Trim(raw.Strings(i - 1));
            if (!above.empty() && above[0] != '*') break;
            --i;
        }
        return i;
    };
    auto append = [&](int first, int last) {
        for (int k = first; k <= last; ++k) lines.Add(raw.Strings(k));
    };
    for (int i = 0; i < n; ++i) {
        const AnsiString s = Statement(raw.Strings(i));
        if (StartsWith(s, ".MODEL")) {
            if (!isModel || !SameText(SecondToken(raw.Strings(i)), name)) continue;
            // The statement runs on through "+" lines and through comments between them; a blank
            // line or any other statement ends it.
            int last = i;
            while (last + 1 < n) {
                const AnsiString next = Trim(raw.Strings(last + 1));
                if (next.empty() || (next[0] != '+' && next[0] != '*' && next[0] != ';')) break;
                ++last;
            }
            append(firstComment(i), last);
            return true;
        }
        if (!StartsWith(s, ".SUBCKT")) continue;
        // An unwanted block is still walked to its end, otherwise a nested subcircuit of the
        // wanted name would be taken for a top-level one.
        const bool wanted = !isModel && SameText(SecondToken(raw.Strings(i)), name);
        const int start = i;
        int depth = 1;
        while (depth > 0 && i + 1 < n) {
            const AnsiString& line = raw.Strings(++i);
            depth += DepthChange(line);
            const AnsiString t = Trim(line);
            // In SPICE an element whose name starts with X calls a subcircuit. A call of the entry
            // itself is left out; repeated calls may be pushed, as ExtractModel drops them.
            if (wanted && !t.empty() && (t[0] == 'X' || t[0] == 'x')) {
                const AnsiString called = CalledSubcircuit(t);
                if (!called.empty() && !SameText(called, name)) calls.push_back(called);
            }
        }
        if (wanted) {
            append(firstComment(start), i);
            return true;
        }
    }
    return false;
}

// Works through a list that grows while it is read: each extracted entry appends its own calls. If
// A calls B and C, and B calls C, pending becomes B, C, C and the output is A, B, C. The handled
// names also end circular calls.
void TPSpiceModelFile::ExtractModel(const AnsiString& name, TStrings& lines) const {
    TStringList raw;
    ReadTextFileLines(FileName, raw);
    std::vector<AnsiString> pending;
    // The entry of the kind the index found, so that a name that is both a
    // subcircuit and a model gives the subcircuit its file is named for.
    bool isModel = false;
    if (!FindModel(name, isModel)) isModel = false;
    ExtractEntry(raw, name, isModel, lines, pending);
    std::vector<AnsiString> handled{name};
    for (size_t k = 0; k < pending.size(); ++k) {
        // Must be a copy: ExtractEntry appends to pending, which may move its elements and leave a
        // reference dangling.
        const AnsiString called = pending[k];
        bool seen = false;
        for (const AnsiString& h : handled) seen = seen || SameText(h, called);
        if (seen) continue;
        handled.push_back(called);
        bool calledIsModel = false;
        if (FindModel(called, calledIsModel)) {
            lines.Add("*");
            ExtractEntry(raw, called, calledIsModel, lines, pending);
        } else {
            AddLogText(Log.get(), cDboLogError,
                       "Nested PSpice subckt not found \"" + called + "\".  Required by subckt \"" + name + "\"");
        }
    }
}

void TPSpiceModelFile::ExtractToFile(const AnsiString& name, const AnsiString& fileName) const {
    TStringList lines;
    ExtractModel(name, lines);
    if (!SaveStringsCheckingOwnership(lines, fileName)) AddLogText(Log.get(), cDboLogError, "Cannot write " + fileName);
}

// ---------------------------------------------------------------------------
// The index of the model folders

void TPSpiceModelFileList::Clear() {
    // FScans is left alone, as it counts the scans over all rebuilds.
    FFiles.clear();
    FFolders.clear();
    FBuilt = false;
}

void TPSpiceModelFileList::SetFolders(const std::vector<AnsiString>& folders) {
    // FBuilt tells an empty folder list that was already scanned from one that never was.
    bool same = FBuilt && folders.size() == FFolders.size();
    for (size_t i = 0; same && i < folders.size(); ++i) same = SameText(folders[i], FFolders[i]);
    if (same) {
        // With the same folders nothing is scanned again; each known library only checks its stamp
        // and rereads its names if that changed.
        for (auto& f : FFiles) f->BuildIndex();
        return;
    }
    Clear();
    FFolders = folders;
    FBuilt = true;
    ++FScans;
    // Shared by all the folders, so one that is listed twice, or lies inside another listed one,
    // adds its libraries once.
    std::vector<AnsiString> visited;
    for (const AnsiString& folder : folders)
        if (Host_VFS_DirectoryExists(folder)) Scan(folder, visited);
    for (auto& f : FFiles) f->BuildIndex();
}

void TPSpiceModelFileList::Scan(const AnsiString& folder, std::vector<AnsiString>& visited) {
    // A folder reached twice (through a link) is scanned once.
    std::error_code e;
    // The canonical path has its links resolved, so two routes to one folder compare equal. A
    // folder that cannot be resolved is skipped.
    const AnsiString real = fs::canonical(folder, e).string();
    if (e || std::find(visited.begin(), visited.end(), real) != visited.end()) return;
    visited.push_back(real);
    std::vector<fs::directory_entry> entries;
    for (fs::directory_iterator it(folder, e), end; !e && it != end; it.increment(e)) entries.push_back(*it);
    // A fixed order, so that the first library holding a name is the same
    // on every run.
    std::sort(entries.begin(), entries.end(),
              [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });
    for (const fs::directory_entry& entry : entries) {
        std::error_code se;
        // symlink_status describes the entry itself, so a link to a folder is no directory here.
        // The later status call follows links, which still lets a link to a plain file through.
        const fs::file_status own = entry.symlink_status(se);
        if (se) continue;
        const AnsiString path = entry.path().string();
        // Only a plain folder is entered; a link to a folder is left alone.
        if (fs::is_directory(own)) {
            Scan(path, visited);
            continue;
        }
        // Only plain files are read: a pipe or device named *.lib would
        // stall the import.
        if (!fs::is_regular_file(entry.status(se))) continue;
        if (SameText(ExtractFileExt(path), ".lib")) FFiles.push_back(std::make_unique<TPSpiceModelFile>(path));
    }
}

// Scan order decides: a model in an earlier library wins over a subcircuit of that name in a later
// one. The pointer belongs to the list and is valid until the list is cleared or rebuilt.
TPSpiceModelFile* TPSpiceModelFileList::FindFile(const AnsiString& name, bool& isModel) const {
    for (const auto& f : FFiles)
        if (f->FindModel(name, isModel)) return f.get();
    return nullptr;
}

TPSpiceModelFileList& PSpiceModelFiles() {
    if (!gFiles) gFiles = new TPSpiceModelFileList;
    return *gFiles;
}

void ResetPSpiceModelFiles() {
    delete gFiles;
    gFiles = nullptr;
}

// ---------------------------------------------------------------------------
// The manager

TPSpiceModelImportManager::TPSpiceModelImportManager(IProject* project, ILogSection* log, int progressRange,
                                                     IHandler_Status* status, IOrcadImporterOption* options)
    : FProject(project), FStatus(status), FProgressRange(progressRange), FOptions(options), FLog(log) {
    // Without a project or its file name the output folder stays empty, and Resolve then reports
    // each request as not found.
    if (!FProject) return;
    WideString projectFile;
    OleCheck(FProject->GetProjectFileName(projectFile));
    if (projectFile.empty()) return;
    FOutputFolder = IncludeTrailingPathDelimiter(Host_VFSExtractFileDir(A(projectFile))) + "PSpice Models";
    std::error_code e;
    // A failure does not throw here; Resolve checks that the folder exists before it writes.
    fs::create_directories(FOutputFolder, e);
    WideString kind;
    if (ComPtr<IClient> client = GetClient()) OleCheck(client->GetDocumentKindOfFile(projectFile, kind));
    // An integrated library finds the models through a project search path instead of source
    // documents. The loop below keeps the path from being added again by a later import.
    if (!SameText(A(kind), "INTEGRATEDLIBRARY")) return;
    FIntegratedLibrary = true;
    int32_t count = 0;
    if (FProject->GetSearchPathCount(count) != S_OK) return;
    for (int32_t i = 0; i < count; ++i) {
        WideString path;
        OleCheck(FProject->GetSearchPath(i, path));
        if (SameText(A(path), cPSpiceModelsSearchPath)) return;
    }
    OleCheck(FProject->AddSearchPath(W(cPSpiceModelsSearchPath), true));
}

void TPSpiceModelImportManager::AddModelRequest(const AnsiString& name, const AnsiString& source) {
    FRequests.Add(name, source);
}

void TPSpiceModelImportManager::ImportModels() {
    if (FRequests.GetCount() == 0) return;
    if (FStatus) OleCheck(FStatus->SetText2(u"Importing PSpice Models"));
    ComPtr<ILogSection> section = AddLogSubSection(FLog.get(), "Importing PSpice Models");
    // From here on Resolve and the extraction log into the subsection.
    if (section) FLog = section;
    std::vector<AnsiString> kept;
    // Missing folders are dropped before SetFolders compares the list, so a folder that turns up
    // by the next import changes the list and causes a scan.
    for (const AnsiString& folder : TDboImportOptions(FOptions.get()).PSpiceModelDirectories()) {
        if (Host_VFS_DirectoryExists(folder)) {
            AddLogText(FLog.get(), cDboLogEvent, "Processing library directory - " + folder);
            kept.push_back(folder);
        } else {
            AddLogText(FLog.get(), cDboLogError, "Library directory not found - " + folder);
        }
    }
    PSpiceModelFiles().SetFolders(kept);
    const int n = FRequests.GetCount();
    int advanced = 0;
    for (int k = 0; k < n; ++k) {
        Resolve(FRequests.Get(k));
        // Rounds the running total, not the single step, so the steps add up to the range: for
        // range 10 and three requests the totals 3, 7, 10 give steps of 3, 4, 3.
        const int target = static_cast<int>(std::nearbyint(double(FProgressRange) * (k + 1) / n));
        if (FStatus && target > advanced) OleCheck(FStatus->StepProgress(target - advanced));
        advanced = std::max(advanced, target);
    }
}

void TPSpiceModelImportManager::Resolve(const TPSpiceModel& request) {
    bool isModel = false;
    TPSpiceModelFile* file = PSpiceModelFiles().FindFile(request.Name, isModel);
    if (!file || FOutputFolder.empty() || !Host_VFS_DirectoryExists(FOutputFolder)) {
        AddLogText(FLog.get(), cDboLogError, "PSpice model not found \"" + request.Name + "\"");
        return;
    }
    const AnsiString output =
        IncludeTrailingPathDelimiter(FOutputFolder) + SafeFileName(request.Name + "." + (isModel ? "mdl" : "ckt"));
    // The library object outlives this import, so the log section is taken back on both ways out;
    // otherwise the index would hold on to it.
    file->Log = FLog;
    try {
        file->ExtractToFile(request.Name, output);
    } catch (...) {
        file->Log = nullptr;
        throw;
    }
    file->Log = nullptr;
    if (!FIntegratedLibrary && FProject) OleCheck(FProject->AddSourceDocument(W(output)));
    AddLogText(FLog.get(), cDboLogEvent,
               "PSpice model \"" + request.Name + "\" found in \"" + file->FileName + "\"");
}
