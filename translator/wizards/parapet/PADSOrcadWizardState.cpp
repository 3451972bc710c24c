/*
 * Keeps the files chosen in the wizard and answers what its pages ask: which pages to skip,
 * whether a page is complete, and which folder and projects to propose. Files enter through
 * AddFile, which has the factory create an object and accepts it by its kind. AnalyzeAll then
 * records which files need models, and ResetStructure turns the designs into projects.
 * ImportPADSOrcadProjects imports such projects one after another, each with its own log, and adds
 * to shared totals. The state owns the file objects; lists and projects only borrow them.
 */
#include "PADSOrcadWizardState.h"

#include <exception>
#include <memory>

#include "ImporterObject.h"
#include "LogReport.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_Workspace.h"
#include "SysUtils.h"

TPADSOrcadWizardState::TPADSOrcadWizardState(TFactory factory) : factory_(std::move(factory)) {
    // A caller can supply its own way of creating files; an empty factory falls back to
    // CreatePADSOrcadFile.
    if (!factory_) factory_ = [](const AnsiString& path) { return CreatePADSOrcadFile(path); };
    // Paths are compared without regard to case and kept sorted, so an index returned earlier may
    // mean another file after an addition or removal.
    files_.SetCaseSensitive(false);
    files_.SetSorted(true);
    files_.SetDuplicates(dupError);
}

TPADSOrcadWizardState::~TPADSOrcadWizardState() {
    // The string list does not free its objects. The cast makes the delete run on the file class.
    for (int i = 0; i < files_.Count(); ++i) delete static_cast<TPADSOrcadFile*>(files_.Objects(i));
}

TPADSOrcadFile* TPADSOrcadWizardState::File(int32_t index) const {
    return static_cast<TPADSOrcadFile*>(files_.Objects(index));
}

TPADSOrcadFile* TPADSOrcadWizardState::FindFile(const AnsiString& path) const {
    const int i = files_.IndexOf(path);
    return i < 0 ? nullptr : File(i);
}

AnsiString TPADSOrcadWizardState::AddDesignFile(const AnsiString& path) { return AddFile(path, true); }
AnsiString TPADSOrcadWizardState::AddLibraryFile(const AnsiString& path) { return AddFile(path, false); }

// Returns an empty string on success and otherwise the text to show to the user.
AnsiString TPADSOrcadWizardState::AddFile(const AnsiString& path, bool design) {
    // Checked before anything is created, which also keeps the list from raising its duplicate
    // error. After A.DSN, adding a.dsn is refused.
    if (files_.IndexOf(path) >= 0) return "File '" + path + "' has already been added.";
    std::unique_ptr<TPADSOrcadFile> file(factory_(path));
    // A null result and a file of the wrong kind are refused alike; in the second case the
    // unique_ptr frees the object on return.
    if (file && (design ? IsPADSOrcadDesignKind(file->Kind) : IsPADSOrcadLibraryKind(file->Kind))) {
        files_.AddObject(path, file.release());
        return AnsiString();
    }
    return AnsiString(design ? "Design" : "Library") + " file '" + path + "' not recognized.";
}

void TPADSOrcadWizardState::RemoveFile(const AnsiString& path) {
    const int i = files_.IndexOf(path);
    if (i < 0) return;
    // The object goes first, because File(i) finds it through the entry that the next line
    // deletes.
    delete File(i);
    files_.Delete(i);
}

bool TPADSOrcadWizardState::HasKind(uint8_t kind) const {
    for (int i = 0; i < files_.Count(); ++i)
        if (File(i)->Kind == kind) return true;
    return false;
}

// Appends to the list without clearing it, so callers pass an empty one. The objects stay owned by
// the state.
void TPADSOrcadWizardState::DesignFiles(TStrings& list) const {
    for (int i = 0; i < files_.Count(); ++i)
        if (IsPADSOrcadDesignKind(File(i)->Kind)) list.AddObject(files_.Strings(i), File(i));
}

void TPADSOrcadWizardState::LibraryFiles(TStrings& list) const {
    for (int i = 0; i < files_.Count(); ++i)
        if (IsPADSOrcadLibraryKind(File(i)->Kind)) list.AddObject(files_.Strings(i), File(i));
}

// Decides from the kinds of the loaded files. With kind 2 alone, both schematic pages and both
// library pages are skipped, while the PADS, board, mapping and project pages remain.
bool TPADSOrcadWizardState::SkipsPage(int page, bool forward) const {
    const bool k0 = HasKind(0), k1 = HasKind(1), k2 = HasKind(2), k3 = HasKind(3);
    switch (page) {
        // Entering this page starts a new analysis, so it is passed over on the way back.
        case pgAnalyze: return !forward;
        case pgSCHCommonOption: return !k0 && !k1;
        case pgSCHSheetOption: return !k0;
        // Known only after AnalyzeAll has run.
        case pgPSpiceOption: return !ModelsRequired;
        case pgPADSOption:
        case pgPCBMapping: return !k2 && !k3;
        case pgPCBOption: return !k2;
        case pgIntLibOption:
        case pgIntLib: return !k1 && !k3;
        case pgProject: return !k0 && !k2;
        default: return false;
    }
}

// Applies the skipping rule to page identifiers. The search stops at firstPage or pgFinish without
// testing them, so there is always a page to land on.
int TPADSOrcadWizardState::SettlePage(int from, int target, int firstPage) const {
    if (target == from) return target;
    const bool forward = target > from;
    const int step = forward ? 1 : -1;
    while (target > firstPage && target < pgFinish && SkipsPage(target, forward)) target += step;
    return target;
}

// True when there are no PADS files, since nothing is left to map.
bool TPADSOrcadWizardState::AllLayersMapped() const {
    for (int i = 0; i < files_.Count(); ++i)
        if (auto* pads = dynamic_cast<TPADSFile*>(File(i)))
            if (pads->UnmappedLayerCount() > 0) return false;
    return true;
}

bool TPADSOrcadWizardState::ProjectPageComplete(const TProjectManager& projects, const AnsiString& folder,
                                                const std::function<bool(const AnsiString&)>& folderExists) const {
    if (!HasDesigns()) return true;
    // The order matters: folderExists is not called with an empty folder.
    return projects.GetFileCount() > 0 && !folder.empty() && folderExists(folder);
}

void TPADSOrcadWizardState::AnalyzeAll(IHandler_Status* status,
                                       const std::function<void(const AnsiString& path)>& starting,
                                       const std::function<void(const AnsiString&, const AnsiString&)>& failed) {
    // A second analysis counts afresh; ModelsRequired stays once set.
    DesignsNeedingModels = 0;
    LibrariesNeedingModels = 0;
    for (int i = 0; i < files_.Count(); ++i) {
        TPADSOrcadFile* file = File(i);
        if (starting) starting(files_.Strings(i));
        // Each file has its own handler, so one failure is reported and the loop goes on with the
        // next file.
        try {
            file->Analyze(status);
            if (auto* orcad = dynamic_cast<TOrcadFile*>(file)) {
                if (orcad->GetRequiredModelCount() > 0) {
                    ModelsRequired = true;
                    // Counts files, not models: a design that needs five models adds 1.
                    if (file->Kind == cPADSOrcadKindOrcadDesign) ++DesignsNeedingModels;
                    else ++LibrariesNeedingModels;
                }
            }
        } catch (...) {
            if (failed) failed(files_.Strings(i), FailureReason(std::current_exception()));
        }
    }
}

AnsiString TPADSOrcadWizardState::ProjectOutputFolder() const {
    TStringList designs;
    DesignFiles(designs);
    // Libraries have no influence on the proposed folder; without designs the result is empty.
    return designs.Count() > 0 ? CommonFolder(designs, true) : AnsiString();
}

// Gives each OrCAD design a project of its own. The boards are collected and distributed last,
// when those projects already exist.
void TPADSOrcadWizardState::ResetStructure(TProjectManager& projects) const {
    projects.Clear();
    TStringList boards;
    for (int i = 0; i < files_.Count(); ++i) {
        TPADSOrcadFile* file = File(i);
        if (file->Kind == cPADSOrcadKindOrcadDesign) {
            // The project is named after the file without folder or extension, so Amp.DSN gives
            // Amp. MakeUniqueProjectName deals with designs of the same name from different
            // folders.
            const AnsiString base = ChangeFileExt(ExtractFileName(file->FileName), "");
            AddFileToProject(projects.AddProject(MakeUniqueProjectName(projects, base)), file);
        } else if (file->Kind == cPADSOrcadKindPADSBoard) {
            boards.AddObject(files_.Strings(i), file);
        }
    }
    DistributeFiles(projects, boards);
}

AnsiString PADSOrcadMappingRowText(const AnsiString& path, int32_t unmapped) {
    // A fully mapped file shows its bare path. Otherwise 1 gives "(1 Layer Unmapped)" and 3 gives
    // "(3 Layers Unmapped)".
    if (unmapped <= 0) return path;
    return path + " (" + IntToStr(unmapped) + " " + (unmapped == 1 ? "Layer Unmapped)" : "Layers Unmapped)");
}

AnsiString PADSOrcadPSpiceText(int32_t designsNeeding, int32_t librariesNeeding, int32_t designCount,
                               int32_t libraryCount) {
    AnsiString text;
    // The singular is used only when the file in need is also the only one of its sort. One needy
    // design out of three gives "Some imported designs".
    if (designsNeeding == 1 && librariesNeeding == 0 && designCount == 1)
        text = "This design requires PSpice Models. ";
    else if (designsNeeding == 0 && librariesNeeding == 1 && libraryCount == 1)
        text = "This library requires PSpice Models. ";
    else if (librariesNeeding == 0)
        text = "Some imported designs require PSpice models. ";
    else if (designsNeeding > 0)
        text = "Some imported designs/libraries require PSpice models. ";
    else
        text = "Some imported libraries require PSpice models. ";
    return text + "Add PSpice Library directories to the list below for processing. " +
           "These directories will be searched for model library " + "files containing the required PSpice models.";
}

AnsiString PADSOrcadFinishText(int32_t errors, int32_t warnings) {
    if (errors == 0 && warnings == 0) return "You have successfully completed the wizard.\r\rClick Finish to close it.";
    // Both counts being zero was handled above, so a zero here means that only the other sort
    // occurred: 2 errors and 0 warnings give "Errors were".
    const char* what = errors == 0 ? "Warnings were" : warnings == 0 ? "Errors were" : "Warnings and Errors were";
    return AnsiString("You have completed the wizard. ") + what +
           " generated.\r\rClick Finish to close it and review the log file(s).";
}

void ImportPADSOrcadProjects(const TProjectManager& projects, const AnsiString& outputFolder,
                             const TLogReportOption& logOptions, IHandler_Status* overall, IHandler_Status* step,
                             bool compile, TPADSOrcadImportTotals& totals) {
    for (int32_t p = 0; p < projects.GetProjectCount(); ++p) {
        TProject* project = projects.GetProject(p);
        // A project without files is passed over and leaves no log.
        if (project->GetFileCount() == 0) continue;
        // Declared before reportIntf, so the interface is released before the report it refers to
        // is destroyed.
        TLogReport report(project->Name);
        logOptions.AssignTo(*report.Option);
        ComPtr<ILogReport> reportIntf;
        if (!PADSOrcadImporterManager().GetInterface(&report, reportIntf)) throw Exception("No log report interface");
        std::vector<TProjectFileImport> files;
        for (int32_t f = 0; f < project->GetFileCount(); ++f) {
            TImporterFile* file = project->GetFile(f);
            // The import is only stored here and runs inside ImportFilesAsProject, so file and
            // step are captured by value; a reference to file would outlive the loop variable.
            files.push_back({file->FileName, [file, step](ILogSection* section, const AnsiString& folder, IProject* host) {
                                 try {
                                     file->Import(step, section, folder, host);
                                 } catch (...) {
                                     // The exception stops here and becomes an error line in the
                                     // log section, so the project's other files are still
                                     // imported.
                                     const AnsiString reason = FailureReason(std::current_exception());
                                     if (section)
                                         section->AddText(cLogError, AnsiToWide("The import of " + file->FileName +
                                                                                " failed: " + reason));
                                 }
                             }});
        }
        ComPtr<IProject> hostProject;
        AnsiString logFile;
        ImportFilesAsProject(project->Name, files, overall, reportIntf.get(), hostProject, outputFolder, logFile);
        int32_t errors = 0, warnings = 0, events = 0;
        // Read after the import, when the report has received its entries.
        report.GetCounts(errors, warnings, events);
        // Only logs with something to report are listed, so a project without errors or warnings
        // opens no log at the end.
        if (errors + warnings > 0) totals.LogFiles.Add(logFile);
        totals.Errors += errors;
        totals.Warnings += warnings;
        if (compile && hostProject) CompileProject(hostProject.get());
    }
}

// Returns the extension without its leading dot, so ".abc" becomes "abc". Without a client the
// result is empty and the caller chooses a default; a failing call throws through OleCheck.
AnsiString HostDefaultExtension(const AnsiString& kind) {
    WideString extension;
    if (ComPtr<IClient> client = GetClient()) OleCheck(client->GetDefaultExtension(AnsiToWide(kind), extension));
    AnsiString text = WideToAnsiString(extension);
    if (!text.empty() && text[0] == '.') text.erase(0, 1);
    return text;
}
