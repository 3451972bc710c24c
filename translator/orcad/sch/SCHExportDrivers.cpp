/*
 * Writes a host schematic library or project to a Capture file and reports the outcome as a status
 * code plus a reason. The saver entry starts the schematic server, reads its parameters and hands
 * over to the library or the project routine. Both check the target, clear the state shared
 * between exports, fill a design bound to a temporary name, and then save and rename it. The log
 * is written last, from the lines gathered during that same export. Errors travel as exceptions up
 * to the saver entry, which turns them into the return code.
 */
#include "SCHExportDrivers.h"

#include <unistd.h>

#include <fstream>
#include <string>

#include "DboDesign.h"
#include "FontTableManager.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_Workspace.h"
#include "Rt_Param.h"
#include "Rt_Schematic.h"
#include "SCHExport.h"
#include "WinFiles.h"

namespace {

constexpr size_t kMaxFileNameLength = 255;
// The cast wraps -11 to 65525, its unsigned 16-bit form.
constexpr uint16_t cHourglassCursor = static_cast<uint16_t>(-11);

void StartSchServer() {
    ComPtr<IClient> client = GetClient();
    if (!client) throw Exception("No host client");
    bool started = false;
    OleCheck(client->StartServer(u"SCH", started));
}

// A name beside the target that nothing uses yet, with the target's
// extension (the database header follows it).
AnsiString FreshSiblingName(const AnsiString& target) {
    // With process id 4242, "out/amp.OLB" gives "out/~amp.4242-0.OLB", then "-1" and so on while
    // names are taken. Staying in the target's folder lets the final step be a rename, and cutting
    // the stem to 200 characters leaves room for the added parts.
    const AnsiString folder = ExtractFilePath(target);
    const AnsiString stem = ChangeFileExt(ExtractFileName(target), "");
    const AnsiString ext = ExtractFileExt(target);
    for (int i = 0; i < 1000; ++i) {
        const AnsiString name = folder + "~" + stem.substr(0, 200) + "." + std::to_string(::getpid()) + "-" +
                                std::to_string(i) + ext;
        if (!FileExists(name) && !DirectoryExists(name)) return name;
    }
    throw Exception("No free name for the temporary file beside " + target);
}

// Runs before any export work, so a bad target is refused before shared state is cleared.
void CheckTarget(const AnsiString& fileName) {
    if (fileName.empty()) throw Exception("No file name to save to");
    const AnsiString name = ExtractFileName(fileName);
    // A path that ends in a separator, such as "out/", gets here with an empty name.
    if (name.empty()) throw Exception("The target " + fileName + " names no file");
    // Only the name counts, not its folder: 255 characters pass, 256 are refused.
    if (name.size() > kMaxFileNameLength)
        throw Exception("The file name " + name.substr(0, 40) + "... is longer than 255 characters");
    const AnsiString folder = ExtractFilePath(fileName);
    if (!folder.empty() && !DirectoryExists(folder)) throw Exception("The folder " + folder + " does not exist");
    if (DirectoryExists(fileName)) throw Exception(fileName + " is a folder");
    // Write access to the folder is what matters, because both the temporary file and the rename
    // change its entries. An empty folder part means the current directory.
    if (::access(folder.empty() ? "." : folder.c_str(), W_OK) != 0)
        throw Exception("The folder " + folder + " cannot be written");
}

// Saves the design under a fresh name beside the target, then renames it
// onto the target; the fresh file is removed on any failure.
void SaveBeside(TDboDesign& design, const AnsiString& temporary, const AnsiString& target) {
    // The design must have been constructed with the temporary name, since Save takes none. A
    // failed rename is thrown inside the try, so it goes through the same removal as a failed
    // save.
    try {
        design.Save();
        if (!MoveFileEx(temporary, target, MOVEFILE_REPLACE_EXISTING))
            throw Exception("The written file could not be moved onto " + target);
    } catch (...) {
        if (FileExists(temporary)) DeleteFile(temporary);
        throw;
    }
}

// The first line of an export's log; a log file that does not start with it
// is someone else's and is left alone.
const char* const kLogHeading = "Capture export of ";

bool IsExportLog(const AnsiString& path) {
    std::ifstream in(path);
    std::string first;
    std::getline(in, first);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test. A
    // file that can't be opened leaves the line empty and answers false.
    return first.rfind(kLogHeading, 0) == 0;
}

// The export's log beside the file written: its name with the extension
// ".LOG", or the whole name followed by ".LOG" when a file of the first name
// is not an earlier export's log. False when neither can be written.
bool WriteExportLog(const AnsiString& target) {
    // For "amp.OLB" the candidates are "amp.LOG" and then "amp.OLB.LOG".
    for (const AnsiString& path : {ChangeFileExt(target, ".LOG"), target + ".LOG"}) {
        if ((FileExists(path) && !IsExportLog(path)) || DirectoryExists(path)) continue;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!out) continue;
        out << kLogHeading << ExtractFileName(target) << "\r\n";
        const std::vector<AnsiString>& lines = ExportLog().Lines();
        for (const AnsiString& line : lines) out << line << "\r\n";
        out << (lines.empty() ? AnsiString("Every object was written as the host holds it.")
                              : std::to_string(lines.size()) + " objects or kinds not written as the host holds them.")
            << "\r\n";
        // The flush brings out write errors still hidden in the buffer, such as a full disk,
        // before the result is decided.
        return static_cast<bool>(out.flush());
    }
    return false;
}

}  // namespace

void SaveLibraryAsOLB(const AnsiString& sourceFileName, const AnsiString& fileName) {
    CheckTarget(fileName);
    if (!SameText(ExtractFileExt(fileName), ".OLB")) throw Exception("A library is saved as an .OLB file: " + fileName);
    if (!GetSchServer()) throw Exception("The schematic server is not running");
    const AnsiString temporary = FreshSiblingName(fileName);
    // Every export starts from an empty font table, so that one library
    // gives the same file however many exports ran before it.
    FontTableManager().Clear();
    // Cleared before the exporter runs, so the log holds this export's lines only.
    ExportLog().Clear();
    TDboDesign design(temporary);
    TSCHLibraryExporter exporter(&design, sourceFileName);
    if (!exporter.HasLibrary()) throw Exception(sourceFileName + " is not open as a schematic library");
    exporter.SetNoteOrigins(true);
    exporter.Export();
    SaveBeside(design, temporary, fileName);
    if (!WriteExportLog(fileName)) throw Exception("The export's log beside " + fileName + " could not be written");
}

void SaveProjectAsDSN(const AnsiString& projectFileName, const AnsiString& fileName) {
    CheckTarget(fileName);
    if (!SameText(ExtractFileExt(fileName), ".DSN")) throw Exception("A project is saved as a .DSN file: " + fileName);
    if (!GetSchServer()) throw Exception("The schematic server is not running");
    ComPtr<IWorkspace> workspace = GetWorkspace();
    if (!workspace) throw Exception("No workspace");
    // A focused project wins; the file name is used only when none is focused.
    ComPtr<IProject> project = ComFetch<IProject>([&](IProject*& p) { return workspace->GetFocusedProject(p); });
    if (!project && !projectFileName.empty()) {
        IProject* raw = nullptr;
        // A failed open leaves the project null, and the check below raises for it.
        if (SUCCEEDED(workspace->OpenProjectByPath(AnsiToWide(projectFileName), 0, raw)))
            project = ComPtr<IProject>::attach(raw);
    }
    if (!project) throw Exception("No project is open to be saved (" + projectFileName + " is not a project)");
    const AnsiString temporary = FreshSiblingName(fileName);
    FontTableManager().Clear();
    // These resets, like the font table's, must come before the exporter starts, so that nothing
    // carries over from an earlier export.
    ResetGraphicIDs();
    ResetPartSearchIndexes();
    ExportLog().Clear();
    TDboDesign design(temporary);
    TSCHProjectExporter exporter(&design, project.get());
    exporter.Export();
    SaveBeside(design, temporary, fileName);
    if (!WriteExportLog(fileName)) throw Exception("The export's log beside " + fileName + " could not be written");
}

// No exception leaves this function: each failure ends as a reason text and the answer 1.
int OrCad71Save(const char* parameters, AnsiString& reason) {
    reason.clear();
    try {
        StartSchServer();
        AnsiString project, fileName, fileType;
        GetParameterFromString(parameters, "ProjectFileName", project);
        GetParameterFromString(parameters, "FileName", fileName);
        GetParameterFromString(parameters, "FileType", fileType);
        if (fileName.empty() || fileType.empty()) throw Exception("The saver needs FileName and FileType");
        Host_BeginCursor(cHourglassCursor);
        // The inner try pairs the cursor's begin with one end on both paths, then passes the error
        // on to the outer handler.
        try {
            // The type is compared with letter case, so "lib" is refused, while the file
            // extensions are checked without regard to case.
            if (fileType == "LIB") {
                // Without a project name, the target's own name also serves as the source
                // library's.
                SaveLibraryAsOLB(project.empty() ? fileName : project, fileName);
            } else if (fileType == "DSN") {
                SaveProjectAsDSN(project, fileName);
            } else {
                throw Exception("Unknown file type " + fileType);
            }
        } catch (...) {
            Host_EndCursor();
            throw;
        }
        Host_EndCursor();
        return 0;
    } catch (const std::exception& e) {
        reason = e.what();
    } catch (...) {
        reason = "Unknown failure";
    }
    // Reporting to the host may itself throw; swallowing that keeps the answer 1 and the reason
    // already set.
    try {
        Host_SetErrorInfo(u"Pergola", AnsiToWide(reason), nullptr);
    } catch (...) {
    }
    return 1;
}
