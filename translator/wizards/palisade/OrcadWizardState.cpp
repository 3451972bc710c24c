/*
 * Takes the files picked for an OrCAD import from selection through to finished output projects.
 * Files enter through AddFile, which admits to each list only its own kinds; the lists own the
 * file objects, while the projects merely point at them. Analyse reads the listed files and notes
 * which need PSpice models, BuildProjects and BuildLibraryOutput settle folders and grouping, and
 * ExecuteImport hands each project with files, then the library list, to ImportOneProject. The
 * page tests work from this shared state afresh at each call.
 */
#include "OrcadWizardState.h"

#include <exception>
#include <memory>

#include "ImporterObject.h"
#include "LogReport.h"
#include "OrcadFiles.h"
#include "OrcadImporterOption.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_Workspace.h"

namespace {

// The fallback serves when there is no client or the host answers with an empty extension. A call
// that fails raises through OleCheck instead of falling back.
AnsiString HostExtension(const char16_t* kind, const char* fallback) {
    WideString extension;
    if (ComPtr<IClient> client = GetClient()) OleCheck(client->GetDefaultExtension(kind, extension));
    return extension.empty() ? AnsiString(fallback) : WideToAnsiString(extension);
}

void PrepareFileList(TStringList& list) {
    // The duplicate rule works only on a sorted list, so the two settings belong together. AddFile
    // looks a path up before adding it, which keeps dupError from being reached in normal use.
    list.SetSorted(true);
    list.SetDuplicates(dupError);
    // Paths are compared as the file system compares them.
    list.SetCaseSensitive(true);
}

// One step stands for one file finished. Without a status object the work runs on with no progress
// shown.
void Step(IHandler_Status* status) {
    if (status) OleCheck(status->StepProgress(1));
}

}  // namespace

// ---------------------------------------------------------------------------
// Projects

bool TOrcadProject::CanAddFile(TImporterFile* file) {
    // The cast is unchecked, so whatever is offered to an OrCAD project must really be a
    // TOrcadFile.
    auto* orcad = static_cast<TOrcadFile*>(file);
    if (!orcad || (orcad->Kind != cOrcadKindDSN && orcad->Kind != cOrcadKindMAX)) return false;
    if (!TProject::CanAddFile(file)) return false;
    // Boards are done here, as their number is not limited. A design must also find no other
    // design: a project with A.DSN and B.MAX still takes C.MAX but refuses D.DSN.
    if (orcad->Kind != cOrcadKindDSN) return true;
    for (int i = 0; i < GetFileCount(); ++i)
        if (static_cast<TOrcadFile*>(GetFile(i))->Kind == cOrcadKindDSN) return false;
    return true;
}

TOrcadProjectManager::TOrcadProjectManager() : TProjectManager(HostExtension(u"PCBPROJECT", "PrjPcb")) {}

// ResetProjectStructure and Project() cast to TOrcadProject without a check and rely on this being
// the type made.
TProject* TOrcadProjectManager::CreateProject(const AnsiString& name) { return new TOrcadProject(name); }

// ---------------------------------------------------------------------------
// Files

TOrcadWizardState::TOrcadWizardState() {
    PrepareFileList(DesignFiles);
    PrepareFileList(LibraryFiles);
    // Owning lists free a file when its entry is deleted, so RemoveFile needs no delete of its
    // own.
    DesignFiles.SetOwnsObjects<TOrcadFile>();
    LibraryFiles.SetOwnsObjects<TOrcadFile>();
    PSpiceDirectories.SetSorted(true);
    PSpiceDirectories.SetDuplicates(dupError);
    PSpiceDirectories.SetCaseSensitive(true);
    LogsToShow.SetSorted(true);
    // Adding a log path twice leaves one entry and raises nothing, unlike in the lists above.
    LogsToShow.SetDuplicates(dupIgnore);
}

// The projects only point at the files: they go first.
TOrcadWizardState::~TOrcadWizardState() { Projects.Clear(); }

TOrcadFile* TOrcadWizardState::DesignFile(int32_t index) const { return static_cast<TOrcadFile*>(DesignFiles.Objects(index)); }
TOrcadFile* TOrcadWizardState::LibraryFile(int32_t index) const { return static_cast<TOrcadFile*>(LibraryFiles.Objects(index)); }

TOrcadFile* TOrcadWizardState::AddFile(TStringList& list, const AnsiString& path, bool designs, AnsiString& warning) {
    warning.clear();
    // Looked up before the file object is made, so a listed path costs no second load and leaves
    // the warning empty.
    if (list.IndexOf(path) >= 0) return nullptr;
    std::unique_ptr<TOrcadFile> file(CreateOrcadFile(path));
    // A null file makes this false before its Kind is read.
    const bool belongs = file && (designs ? file->Kind == cOrcadKindDSN || file->Kind == cOrcadKindMAX
                                          : file->Kind == cOrcadKindOLB || file->Kind == cOrcadKindLLB);
    if (!belongs) {
        warning = AnsiString(designs ? "Design" : "Library") + " file '" + path + "' not recognized.";
        // Only a path that gave no file object gets the reason added. A readable file of the other
        // list's kind, such as an OLB offered as a design, gets the first sentence alone.
        if (!file)
            if (const AnsiString reason = OrcadRefusalReason(path); !reason.empty())
                warning += "\r\nThe file is " + reason + ".";
        return nullptr;
    }
    // The list takes the pointer before the unique_ptr lets go of it, so an exception from
    // AddObject still frees the file.
    list.AddObject(path, file.get());
    return file.release();
}

TOrcadFile* TOrcadWizardState::AddDesignFile(const AnsiString& path, AnsiString& warning) {
    return AddFile(DesignFiles, path, true, warning);
}

TOrcadFile* TOrcadWizardState::AddLibraryFile(const AnsiString& path, AnsiString& warning) {
    return AddFile(LibraryFiles, path, false, warning);
}

void TOrcadWizardState::RemoveFile(const AnsiString& path) {
    // Projects let go first, because deleting the list entry below destroys the object they point
    // at.
    for (int i = 0; i < Projects.GetProjectCount(); ++i) Projects.GetProject(i)->RemoveFile(path);
    for (TStringList* list : {&DesignFiles, &LibraryFiles}) {
        const int index = list->IndexOf(path);
        if (index >= 0) list->Delete(index);
    }
}

bool TOrcadWizardState::HasKind(uint8_t kind) const {
    // AddFile keeps the kinds apart, so only one list can hold the kind asked for.
    const TStringList& list = kind == cOrcadKindDSN || kind == cOrcadKindMAX ? DesignFiles : LibraryFiles;
    for (int i = 0; i < list.Count(); ++i)
        if (static_cast<TOrcadFile*>(list.Objects(i))->Kind == kind) return true;
    return false;
}

bool TOrcadWizardState::IsPageSkipped(TOrcadWizardPage page) const {
    const bool dsn = HasKind(cOrcadKindDSN), olb = HasKind(cOrcadKindOLB);
    const bool max = HasKind(cOrcadKindMAX), llb = HasKind(cOrcadKindLLB);
    switch (page) {
        case TOrcadWizardPage::SCHSheetOption:
        case TOrcadWizardPage::SCHObjectOption: return !dsn;
        // With only an OLB listed, this page is shown while the sheet and object pages above are
        // skipped, since those need a design.
        case TOrcadWizardPage::SCHOption: return !dsn && !olb;
        // The flag is set by Analyse, so this page stays skipped until an analysis has found a
        // file that needs models.
        case TOrcadWizardPage::PSpiceOption: return !ModelsRequired;
        case TOrcadWizardPage::PCBOption: return !max;
        case TOrcadWizardPage::PCBMapping:
        case TOrcadWizardPage::PlacementOutlineOption: return !max && !llb;
        case TOrcadWizardPage::Project: return !dsn && !max;
        case TOrcadWizardPage::IntLibOption:
        case TOrcadWizardPage::IntLib: return !olb && !llb;
        default: return false;
    }
}

bool TOrcadWizardState::IsPageComplete(TOrcadWizardPage page) const {
    switch (page) {
        case TOrcadWizardPage::Library: return DesignCount() > 0 || LibraryCount() > 0;
        case TOrcadWizardPage::PCBMapping: return UnmappedLayerCount() == 0;
        case TOrcadWizardPage::Project:
            // Listed designs alone are not enough: at least one file must sit in a project, and
            // the folder must already exist. With no designs the page has nothing to hold back.
            return DesignCount() == 0 || (Projects.GetFileCount() > 0 && !ProjectOutputDirectory.empty() &&
                                          DirectoryExists(ProjectOutputDirectory));
        case TOrcadWizardPage::IntLib:
            return LibraryCount() == 0 || (!LibraryOutputDirectory.empty() && DirectoryExists(LibraryOutputDirectory));
        default: return true;
    }
}

int32_t TOrcadWizardState::UnmappedLayerCount() const {
    int32_t count = 0;
    for (const TStringList* list : {&DesignFiles, &LibraryFiles}) {
        for (int i = 0; i < list->Count(); ++i) {
            auto* file = static_cast<TOrcadFile*>(list->Objects(i));
            // This test must stay ahead of the cast below, which is valid only for board and PCB
            // library files. Mappings are counted per file, so a layer left unmapped in two files
            // counts twice.
            if (file->Kind != cOrcadKindMAX && file->Kind != cOrcadKindLLB) continue;
            const TOrcadLayerMap& map = static_cast<TOrcadPCBFile*>(file)->LayerMap;
            for (int m = 0; m < map.Count(); ++m)
                if (IsNoLayer(map.GetMappingObject(m)->Layer)) ++count;
        }
    }
    return count;
}

bool TOrcadWizardState::AddPSpiceDirectory(const AnsiString& path, AnsiString& warning) {
    warning.clear();
    if (PSpiceDirectories.IndexOf(path) >= 0) return false;
    if (path.empty() || !DirectoryExists(path)) {
        warning = "Folder path '" + path + "' is not valid.";
        return false;
    }
    PSpiceDirectories.Add(path);
    return true;
}

// ---------------------------------------------------------------------------
// Analysis

void TOrcadWizardState::Analyse(IHandler_Status* fileStatus, IHandler_Status* overall, TStrings& problems) {
    // The range is the number of listed files, matched by one Step for each, whether its analysis
    // worked or failed.
    if (overall) OleCheck(overall->StartProgress(DesignCount() + LibraryCount()));
    for (const TStringList* list : {&DesignFiles, &LibraryFiles}) {
        for (int i = 0; i < list->Count(); ++i) {
            auto* file = static_cast<TOrcadFile*>(list->Objects(i));
            if (overall) OleCheck(overall->SetText1(AnsiToWide(file->FileName)));
            try {
                file->Analyze(fileStatus);
                if (file->RequiredModels.Count() > 0) {
                    ModelsRequired = true;
                    // The list being walked decides which counter grows; PSpicePageText picks its
                    // wording from the two.
                    ++(list == &DesignFiles ? DesignsNeedingModels : LibrariesNeedingModels);
                }
            } catch (...) {
                problems.Add(file->FileName + ": " + FailureReason(std::current_exception()));
            }
            Step(overall);
        }
    }
    if (overall) OleCheck(overall->FinishProgress());
}

// The singular texts need the one file in need to be the only one in its list. One design in need
// out of three gives "Some imported designs", while one design listed beside libraries that need
// nothing still gives "This design".
AnsiString TOrcadWizardState::PSpicePageText() const {
    if (!ModelsRequired) return AnsiString();
    AnsiString text;
    if (DesignsNeedingModels == 1 && LibrariesNeedingModels == 0 && DesignCount() == 1)
        text = "This design requires PSpice Models. ";
    else if (LibrariesNeedingModels == 1 && DesignsNeedingModels == 0 && LibraryCount() == 1)
        text = "This library requires PSpice Models. ";
    else if (LibrariesNeedingModels == 0)
        text = "Some imported designs require PSpice models. ";
    else if (DesignsNeedingModels > 0)
        text = "Some imported designs/libraries require PSpice models. ";
    else
        text = "Some imported libraries require PSpice models. ";
    return text + "Add PSpice Library directories to the list below for processing. " +
           "These directories will be searched for model library " + "files containing the required PSpice models.";
}

// ---------------------------------------------------------------------------
// Output structure

void TOrcadWizardState::BuildProjects() {
    ProjectOutputDirectory = CommonFolder(DesignFiles, false);
    ResetProjectStructure();
}

void TOrcadWizardState::ResetProjectStructure() {
    // Any grouping made so far is dropped. The files survive, as the lists own them.
    Projects.Clear();
    std::vector<TOrcadFile*> boards;
    // DesignFiles is sorted by path already.
    for (int i = 0; i < DesignFiles.Count(); ++i) {
        TOrcadFile* file = DesignFile(i);
        if (file->Kind != cOrcadKindDSN) {
            // Boards wait until every design has its project, so a board sorted ahead of its
            // design can still join it.
            boards.push_back(file);
            continue;
        }
        const AnsiString base = ChangeFileExt(ExtractFileName(file->FileName), "");
        auto* project = static_cast<TOrcadProject*>(Projects.AddProject(MakeUniqueProjectName(Projects, base)));
        // The project's name may be altered to make it unique, so the plain base name is kept
        // apart for matching boards: Amp.DSN gives the key "Amp".
        project->Key = base;
        AddFileToProject(project, file);
    }
    for (TOrcadFile* board : boards) {
        const AnsiString name = ExtractFileName(board->FileName);
        TOrcadProject* target = nullptr;
        for (int p = 0; p < Projects.GetProjectCount() && !target; ++p) {
            TOrcadProject* project = Projects.Project(p);
            // A prefix match that ignores case: key "Amp" takes amp_rev2.MAX but not Am.MAX. An
            // empty key is passed over, since it would begin every name.
            if (!project->Key.empty() && name.size() >= project->Key.size() &&
                SameText(name.substr(0, project->Key.size()), project->Key) && project->CanAddFile(board))
                target = project;
        }
        if (!target) {
            const AnsiString base = ChangeFileExt(name, "");
            target = static_cast<TOrcadProject*>(Projects.AddProject(MakeUniqueProjectName(Projects, base)));
            // The key lets later boards join as well: if Amp.MAX opens a project of its own,
            // Amp2.MAX after it lands there too.
            target->Key = base;
        }
        AddFileToProject(target, board);
    }
}

void TOrcadWizardState::BuildLibraryOutput() { LibraryOutputDirectory = CommonFolder(LibraryFiles, false); }

// The name carries its extension because ImportOneProject uses it unchanged as the project's file
// name.
AnsiString TOrcadWizardState::LibraryProjectName(const TOrcadImporterOption& option) {
    return "Orcad Libraries." + (option.GroupOutputLibrary == 1 ? HostExtension(u"INTEGRATEDLIBRARY", "LibPkg")
                                                                 : HostExtension(u"PCBPROJECT", "PrjPcb"));
}

// ---------------------------------------------------------------------------
// Import

bool TOrcadWizardState::ImportOneProject(const AnsiString& name, const TStrings& files, const AnsiString& baseFolder,
                                         const AnsiString& sectionPrefix, const TOrcadImporterPreference& preferences,
                                         IHandler_Status* fileStatus, IHandler_Status* overall, bool compile,
                                         TOrcadImportOutcome& outcome) {
    ComPtr<IProject> project;
    AnsiString projectPath;
    try {
        const AnsiString folder = IncludeTrailingPathDelimiter(CreateImportedFolder(baseFolder, name, false));
        projectPath = folder + name;
        // The host opens the project by path, so an empty file has to be on disk first.
        if (!CreateEmptyFile(projectPath, true)) throw Exception("Cannot create the project " + projectPath);
        ComPtr<IWorkspace> workspace = GetWorkspace();
        if (!workspace) throw Exception("No workspace to open the project " + projectPath + " in");
        project = ComFetch<IProject>([&](IProject*& p) { return workspace->OpenProjectByPath(AnsiToWide(projectPath), 1, p); });
        if (!project) throw Exception("The project " + projectPath + " could not be opened");
        if (overall) OleCheck(overall->SetText2(AnsiToWide(name)));

        WideString openedName;
        OleCheck(project->GetProjectName(openedName));
        TLogReport report(WideToAnsiString(openedName));
        preferences.LogOption->AssignTo(*report.Option);
        for (int i = 0; i < files.Count(); ++i) {
            auto* file = static_cast<TOrcadFile*>(files.Objects(i));
            if (overall) OleCheck(overall->SetText1(AnsiToWide(file->FileName)));
            TLogSection* section = report.AddSection(sectionPrefix + file->FileName);
            ComPtr<ILogSection> sectionIntf;
            OrcadImporterManager().GetInterface(section, sectionIntf);
            // One file that fails is written into its section; the others still run.
            try {
                preferences.Option.Assign(file->Option);
                file->Import(fileStatus, sectionIntf.get(), folder, project.get());
            } catch (...) {
                section->AddText(cLogError, "The import of " + file->FileName + " failed: " + FailureReason(std::current_exception()));
            }
            // Outside the inner try, so a failed file still moves the overall progress on.
            Step(overall);
        }

        const AnsiString logPath = ChangeFileExt(projectPath, ".LOG");
        const bool logSaved = report.SaveToFile(logPath);
        int32_t errors = 0, warnings = 0, events = 0;
        report.GetCounts(errors, warnings, events);
        // The log is attached before the project is saved, so that the saved project includes it,
        // and only if it was really written.
        if (logSaved) OleCheck(project->AddGeneratedDocument(AnsiToWide(logPath)));
        SaveProjectDocument(project.get(), true);
        if (logSaved && errors + warnings > 0) LogsToShow.Add(logPath);
        // A report that could not be written must not end in a success text.
        if (!logSaved) ++errors;
        // The outcome is shared by the whole run, so counts are added up. A project that fails
        // before this point contributes none.
        outcome.Errors += errors;
        outcome.Warnings += warnings;
        if (compile) CompileProject(project.get());
        return true;
    } catch (...) {
        // Only trouble with the project as a whole ends up here, such as a folder or project file
        // that cannot be made; ExecuteImport then stops.
        outcome.Failure = name + ": " + FailureReason(std::current_exception());
        return false;
    }
}

TOrcadImportOutcome TOrcadWizardState::ExecuteImport(const TOrcadImporterPreference& preferences,
                                                     IHandler_Status* fileStatus, IHandler_Status* overall) {
    TOrcadImportOutcome outcome;
    // Files count here by their place in a project: two libraries and three files in projects give
    // a range of 5, and a design left out of every project is neither counted nor imported.
    if (overall) OleCheck(overall->StartProgress(LibraryCount() + Projects.GetFileCount()));
    for (int p = 0; p < Projects.GetProjectCount(); ++p) {
        TProject* project = Projects.GetProject(p);
        // An empty project is passed over before any folder is made for it.
        if (project->GetFileCount() == 0) continue;
        if (!ImportOneProject(project->Name, project->Files, ProjectOutputDirectory, "Document - ", preferences,
                              fileStatus, overall, false, outcome))
            return outcome;
    }
    if (LibraryCount() > 0) {
        const TOrcadImporterOption& option = preferences.Option;
        // Compiling needs the library package grouping as well as the option; libraries put in a
        // PCB project are not compiled.
        const bool compile = option.GroupOutputLibrary == 1 && option.CompileAsIntLib;
        if (!ImportOneProject(LibraryProjectName(option), LibraryFiles, LibraryOutputDirectory, "Library - ",
                              preferences, fileStatus, overall, compile, outcome))
            return outcome;
    }
    if (overall) OleCheck(overall->FinishProgress());
    return outcome;
}

AnsiString TOrcadWizardState::FinishText(int32_t errors, int32_t warnings) {
    if (errors == 0 && warnings == 0) return "You have successfully completed the wizard.\r\rClick Finish to close it.";
    // Both zero has already returned, so a zero here means the other count is not: 0 errors and 3
    // warnings give "Warnings were".
    const AnsiString what = errors == 0 ? "Warnings were" : warnings == 0 ? "Errors were" : "Warnings and Errors were";
    return "You have completed the wizard. " + what + " generated.\r\rClick Finish to close it and review the log file(s).";
}
