// The extract runner: a binary board goes through Allegro's extract tool
// once per view, and the eight outputs are joined into one extract file in
// a temporary folder of the import's own (removed when the import is done).
// The tool is started from an argument vector (no shell sees the board's
// path) and found only on the program search path.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "AllegroImporterFile.h"
#include "Forms.h"
#include "RT_Runtime.h"
#include "WinFiles.h"
#include "WinProcess.h"

const char* const cExtractToolName = "extracta.exe";

namespace {

// Milliseconds, used both as the pause between two looks at the running tool and as the amount
// added to the time waited.
constexpr uint32_t cPollInterval = 50;
// In milliseconds: 300000 is 300 s for each of the eight runs, not for all of them together.
constexpr uint32_t cShippedTimeLimit = 300000;
uint32_t gTimeLimit = cShippedTimeLimit;
// While empty, the tool is looked for on the search path; once set, only this folder is looked in.
AnsiString gToolFolder;
// Process id of the last run that passed the time limit, 0 until one does; a later run that ends
// in time leaves it as it is.
uint32_t gTimedOut = 0;

const char* const cJoinedFileName = "AllegroImportFile.alg";

// Table order is also the order of the parts in the joined file, because RunExtracta and
// PrepareExtract both walk it. The view file is taken from the system folder, the data file is
// written to the extract folder.
const struct {
    const char* status;
    const char* viewFile;
    const char* dataFile;
} cRuns[8] = {
    {"Extracting board data.", "AllegroBoardview.txt", "AllegroBoardData.txt"},
    {"Extracting layer data.", "AllegroLayerview.txt", "AllegroLayerData.txt"},
    {"Extracting connectivity data.", "AllegroConnectivityview.txt", "AllegroConnectivityData.txt"},
    {"Extracting net rules data.", "AllegroNetRulesview.txt", "AllegroNetRulesData.txt"},
    {"Extracting pad stack data.", "AllegroPadStackview.txt", "AllegroPadStackData.txt"},
    {"Extracting geometry data.", "AllegroGeometryview.txt", "AllegroGeometryData.txt"},
    {"Extracting symbol definitions data.", "AllegroSymbolDefinitionsview.txt", "AllegroSymbolDefinitionsData.txt"},
    {"Extracting symbol instances data.", "AllegroSymbolInstancesview.txt", "AllegroSymbolInstancesData.txt"},
};

// The same eight names as the data files of cRuns; a run added there needs its output listed here
// too, or DeleteIntermediateFiles will not clear it.
const char* const cIntermediateFiles[8] = {
    "AllegroBoardData.txt",        "AllegroConnectivityData.txt",      "AllegroGeometryData.txt",
    "AllegroLayerData.txt",        "AllegroNetRulesData.txt",          "AllegroPadStackData.txt",
    "AllegroSymbolDefinitionsData.txt", "AllegroSymbolInstancesData.txt"};

// Gives -1 when the file cannot be opened, which callers must tell apart from 0 for an empty file.
int32_t CountLines(const AnsiString& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return -1;
    int32_t lines = 0;
    // Starting as if after a line end makes an empty file count as 0 lines.
    int previous = '\n';
    for (int c = getc_unlocked(file); c != EOF; c = getc_unlocked(file)) {
        if (c == '\n') ++lines;
        previous = c;
    }
    // A last line without a line end still counts: "a\nb" gives 2, and so does "a\nb\n".
    if (previous != '\n') ++lines;
    std::fclose(file);
    return lines;
}

bool IsExecutableFile(const AnsiString& path) { return FileExists(path) && ::access(path.c_str(), X_OK) == 0; }

}  // namespace

void SetExtractToolFolder(const AnsiString& folder) { gToolFolder = folder; }
void SetExtractTimeLimit(uint32_t milliseconds) { gTimeLimit = milliseconds; }
uint32_t ExtractTimeLimit() { return gTimeLimit; }
uint32_t LastTimedOutExtractProcess() { return gTimedOut; }

// Gives an empty string when no executable tool is found. On the search path the first folder that
// holds one wins, in the order of the entries.
AnsiString FindExtractTool() {
    if (!gToolFolder.empty()) {
        const AnsiString path = IncludeTrailingPathDelimiter(gToolFolder) + cExtractToolName;
        return IsExecutableFile(path) ? path : AnsiString();
    }
    const char* env = std::getenv("PATH");
    const AnsiString path = env ? env : "";
    size_t start = 0;
    // The end position itself is still allowed, so an empty path is handled as one empty entry.
    // For "/a:/b" the entries start at 0 and 3, then start becomes 6, past the size of 5, and the
    // loop ends.
    while (start <= path.size()) {
        size_t colon = path.find(':', start);
        if (colon == AnsiString::npos) colon = path.size();
        const AnsiString folder = path.substr(start, colon - start);
        start = colon + 1;
        // An empty or relative entry names the current folder (or one below
        // it): a tool planted there must never run.
        if (folder.empty() || folder[0] != '/') continue;
        const AnsiString candidate = IncludeTrailingPathDelimiter(folder) + cExtractToolName;
        if (IsExecutableFile(candidate)) return candidate;
    }
    return AnsiString();
}

// On success extractPath names a readable extract and LineCount holds its lines. On false
// extractPath may already have been written, so only the result tells whether it can be used.
bool TAllegroFile::PrepareExtract(AnsiString& extractPath) {
    LineCount = 0;
    ExtractError.clear();
    // An ASCII extract is read where it lies: no folder is made and JoinedFileIsOurs stays
    // untouched.
    if (IsAsciiSource) {
        if (!FileExists(FileName)) return false;
        extractPath = FileName;
        const int32_t lines = CountLines(FileName);
        if (lines < 0) return false;
        LineCount = lines;
        return true;
    }
    // One extraction per board: the extract this file object made for its
    // analysis is read again by its import.
    if (JoinedFileIsOurs && FileExists(JoinedPath)) {
        const int32_t lines = CountLines(JoinedPath);
        if (lines >= 0) {
            extractPath = JoinedPath;
            LineCount = lines;
            return true;
        }
    }
    // Nothing can be reused from here on, so an earlier folder goes first; ExtractFolder is about
    // to be overwritten and holds the only record of where it is.
    RemoveExtractFolder();
    // The runs write into a folder of this import's own, never beside the
    // board: its folder may be read-only, and two boards of one folder may
    // be imported at once.
    std::string pattern = IncludeTrailingPathDelimiter(GetTempPath()) + "rampart-extract-XXXXXX";
    // mkdtemp replaces the six X in the string itself and creates the folder under that unique
    // name, which is why pattern is not const.
    if (!::mkdtemp(pattern.data())) {
        ExtractError = "Unable to make a temporary folder for the extract of " + FileName + ": " +
                       std::strerror(errno) + ".";
        ShowErrorMessage(ExtractError);
        return false;
    }
    ExtractFolder = IncludeTrailingPathDelimiter(pattern);
    // The order matters: the runs start only in a cleared folder. Both calls have set ExtractError
    // and shown it when they return false.
    if (!DeleteIntermediateFiles() || !RunExtracta()) {
        RemoveExtractFolder();
        return false;
    }

    extractPath = ExtractFolder + cJoinedFileName;
    // Binary mode keeps the "\r\n" written below exactly as it is.
    std::ofstream joined(extractPath, std::ios::binary | std::ios::trunc);
    bool missing = !joined;
    for (const auto& run : cRuns) {
        if (missing) break;
        const AnsiString dataPath = ExtractFolder + run.dataFile;
        std::ifstream data(dataPath, std::ios::binary);
        if (!data) {
            missing = true;
            break;
        }
        std::string line;
        while (std::getline(data, line)) {
            // getline cuts at the line feed, so a carriage return may be left at the end. Dropping
            // it and writing "\r\n" gives all parts the same line ends, and a part whose last line
            // is unfinished cannot run into the next part.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            joined << line << "\r\n";
            ++LineCount;
        }
        // Flushed before the part is deleted, so that the text has left the stream's buffer first.
        // A failed write stays recorded in the stream and is found by the test after the loop.
        joined.flush();
        data.close();
        DeleteFile(dataPath);
    }
    // Closing writes what is still buffered and can fail itself, so the stream is tested only
    // afterwards.
    joined.close();
    if (missing || !joined) {
        // An incomplete extract is never read as the design.
        RemoveExtractFolder();
        LineCount = 0;
        ExtractError = "Unable to convert Allegro binary file " + FileName + " to intermediate ascii format." +
                       "\r\n" + "Make sure the Path variable includes the location for extracta.exe.";
        ShowErrorMessage(ExtractError);
        return false;
    }
    // Set only once the join is complete; together with the path this lets the next call skip the
    // eight runs.
    JoinedFileIsOurs = true;
    JoinedPath = extractPath;
    return true;
}

bool TAllegroFile::DeleteIntermediateFiles() {
    // The outputs of an earlier extraction live in its own folder, which is
    // removed with it; only that folder is ever cleared.
    if (ExtractFolder.empty()) return true;
    for (const char* name : cIntermediateFiles) {
        const AnsiString path = ExtractFolder + name;
        if (FileExists(path) && !DeleteFile(path)) {
            ExtractError = "Unable to remove existing file " + path + ".  Please remove file and try again.";
            ShowErrorMessage(ExtractError);
            return false;
        }
    }
    return true;
}

// Forgets the joined file along with its folder, so PrepareExtract cannot offer a path that is
// gone. A second call does nothing, as ExtractFolder is empty by then.
void TAllegroFile::RemoveExtractFolder() {
    JoinedFileIsOurs = false;
    JoinedPath.clear();
    if (ExtractFolder.empty()) return;
    std::error_code ignored;
    // The error_code form does not throw, so a folder that cannot be removed does not disturb the
    // import.
    std::filesystem::remove_all(std::filesystem::path(ExcludeTrailingPathDelimiter(ExtractFolder)), ignored);
    ExtractFolder.clear();
}

// Runs one after another and stops at the first that cannot start or takes too long. A run counts
// as done when its process ends; an output that was not written is noticed when PrepareExtract
// opens it.
bool TAllegroFile::RunExtracta() {
    if (!StatusHandler) throw EAssertionFailed("The extract runs need a status handler (AllegroFile)");
    // Eight steps, one for each entry of cRuns.
    OleCheck(StatusHandler->StartProgress(8));
    OleCheck(StatusHandler->SetText1(u"Extracting data from binary file into intermediate ASCII files."));
    const AnsiString systemFolder = IncludeTrailingPathDelimiter(GetSystemFolder());
    bool ok = true;
    for (const auto& run : cRuns) {
        OleCheck(StatusHandler->SetText2(AnsiToWide(run.status)));
        OleCheck(StatusHandler->StepProgress(1));
        const AnsiString tool = FindExtractTool();
        PROCESS_INFORMATION info;
        if (tool.empty() ||
            !CreateProcess({tool, FileName, systemFolder + run.viewFile, ExtractFolder + run.dataFile}, STARTUPINFO(),
                           info)) {
            ExtractError = AnsiString("The Allegro extract tool ") + cExtractToolName +
                           (tool.empty() ? " was not found on the program search path" : " could not be started") +
                           ", and a binary board (.brd) is read only through it. Install the tool, or export the "
                           "board from Allegro as an extract (.alg) and import that file.";
            ShowErrorMessage(AnsiString("Cadence Allegro Installation Not Found") + "\r\n" +
                             "Importing Cadence Allegro files in Binary format requires Cadence Allegro on this system." +
                             "\r\n" +
                             "Ensure your Path Environment Variable is correct and includes the location of extracta.exe." +
                             "\r\n" + "If Cadence Allegro is not available, please use the ASCII (*.ALG) file format instead.");
            ok = false;
            break;
        }
        uint32_t waited = 0;
        bool timedOut = false;
        // A zero timeout only asks for the state, so the application's messages are handled
        // between looks and the window stays alive during a long run.
        while (WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT) {
            if (Application) Application->ProcessMessages();
            Sleep(cPollInterval);
            // Only the pauses are counted, not the time spent on messages. With the shipped limit
            // 6000 pauses reach 300000 exactly, and the 6001st exceeds it.
            waited += cPollInterval;
            if (waited > gTimeLimit) {
                timedOut = true;
                break;
            }
        }
        // The id is read through the handle, so this has to come before CloseHandle.
        if (timedOut) gTimedOut = GetProcessId(info.hProcess);
        CloseHandle(info.hProcess);
        if (timedOut) {
            ExtractError = "The Allegro extract tool " + tool + " did not end within " +
                           IntToStr(static_cast<int>(gTimeLimit / 1000)) + " s for " + run.status;
            ShowErrorMessage("Cadence Allegro extracta.exe has timed out, unable to continue translation.");
            ok = false;
            break;
        }
    }
    // Reached after a failure as well, since the loop is left by break and not by return.
    OleCheck(StatusHandler->FinishProgress());
    return ok;
}
