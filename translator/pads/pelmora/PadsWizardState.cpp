/*
 * Keeps the wizard's data and makes its decisions apart from the form: which files are chosen, how
 * they are grouped into projects, which pages are wanted, and how analysis and import run.
 * DesignFiles and LibraryFiles own the file objects; projects and returned vectors borrow
 * pointers, so a file leaves the projects before its list deletes it. Files come in through
 * AddFile, are analysed and take their options in MappingFiles; BuildProjects and
 * BuildLibraryOutput then set the folders that ExecuteImport writes to. A file that fails in
 * analysis or import adds a line to problems and the run goes on.
 */
#include "PadsWizardState.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <exception>
#include <memory>

#include "ImporterObject.h"
#include "LogReport.h"
#include "PadsController.h"
#include "PadsImporterPreferences.h"
#include "PadsLibraryFiles.h"
#include "PadsLoad.h"
#include "ProjectNameForm.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_Workspace.h"

namespace {

// Lookups ignore case, so A.ASC and a.asc are one entry, and adding a duplicate raises an error
// instead of being dropped. The list owns its files: deleting an entry deletes the TPADSFile.
void PrepareFileList(TStringList& list) {
    list.SetSorted(true);
    list.SetDuplicates(dupError);
    list.SetCaseSensitive(false);
    list.SetOwnsObjects<TPADSFile>();
}

void Step(IHandler_Status* status) {
    if (status) OleCheck(status->StepProgress(1));
}

// AddFile sorts files by this test alone: whatever is not a board or a logic file counts as a
// library.
bool IsDesignKind(uint8_t kind) { return kind == cPadsFilePcb || kind == cPadsFileLogic; }

}  // namespace

AnsiString PadsNotRecognizedText(const AnsiString& path, bool design) {
    if (!design) return "Library file '" + path + "' not recognized.";
    const AnsiString joint = "\n\r";
    return "Design file '" + path + "' not recognized." + joint +
           "Please try to import ASCII files created using one of the following programs:" + joint +
           "PADS POWERPCB versions V1, V1.5, V2.0, V3.0, V3.5, V4.0, V5.0, PADS Layout versions V2005.x" + joint +
           "PADS-PCB version V5.0 PADS2000 versions V3.0 and V4.0, PERFORM version V6.";
}

AnsiString PadsLengthText(int32_t value, bool imperial) {
    // Thousandths of a mil, or hundred-thousandths of a millimetre.
    const long long steps = imperial ? std::llround(value / 10.0) : std::llround(value * 254.0 / 1000.0);
    // One unit of value is a ten-thousandth of a mil. With 12500, the imperial branch gives 1250
    // steps and 1.25mil; the metric one gives 3175 steps and 0.03175mm.
    const long long scale = imperial ? 1000 : 100000;
    // The sign is written separately because the whole part can lose it: -500 steps over 1000
    // gives 0, and the text must read -0.5mil.
    AnsiString s = (steps < 0 ? "-" : "") + std::to_string(std::llabs(steps) / scale);
    AnsiString decimals = std::to_string(std::llabs(steps) % scale);
    // Leading zeros are put back before trailing ones are dropped: 50 imperial steps leave 50,
    // which becomes 050 and then 05, so the result is 0.05mil and not 0.5mil.
    decimals.insert(0, (imperial ? 3 : 5) - decimals.size(), '0');
    while (!decimals.empty() && decimals.back() == '0') decimals.pop_back();
    if (!decimals.empty()) s += "." + decimals;
    return s + (imperial ? "mil" : "mm");
}

// ---------------------------------------------------------------------------
// Projects

bool TPadsProject::CanAddFile(TImporterFile* file) {
    auto* pads = static_cast<TPADSFile*>(file);
    return pads && IsDesignKind(pads->Kind) && TProject::CanAddFile(file);
}

TPadsProjectManager::TPadsProjectManager() : TProjectManager(PcbProjectExtension()) {}

// Projects are made as TPadsProject so that BaseName is there; the cast after AddProject in
// ResetProjectStructure relies on it.
TProject* TPadsProjectManager::CreateProject(const AnsiString& name) { return new TPadsProject(name); }

// ---------------------------------------------------------------------------
// Files

TPadsWizardState::TPadsWizardState() {
    PrepareFileList(DesignFiles);
    PrepareFileList(LibraryFiles);
}

// The projects only point at the files: they go first.
TPadsWizardState::~TPadsWizardState() { Projects.Clear(); }

TPADSFile* TPadsWizardState::DesignFile(int32_t index) const {
    return static_cast<TPADSFile*>(DesignFiles.Objects(index));
}
TPADSFile* TPadsWizardState::LibraryFile(int32_t index) const {
    return static_cast<TPADSFile*>(LibraryFiles.Objects(index));
}

TPADSFile* TPadsWizardState::AddFile(TStringList& list, const AnsiString& path, bool designs, AnsiString& warning) {
    warning.clear();
    // A duplicate ends here without a warning, ahead of AddObject, which would raise an error for
    // it.
    if (list.IndexOf(path) >= 0) return nullptr;
    std::unique_ptr<TPADSFile> file = CreatePadsFile(path);
    if (!file || IsDesignKind(file->Kind) != designs) {
        warning = PadsNotRecognizedText(path, designs);
        return nullptr;
    }
    // The pointer is released after the list has taken it; if AddObject throws, the unique_ptr
    // still deletes the file.
    list.AddObject(path, file.get());
    return file.release();
}

TPADSFile* TPadsWizardState::AddDesignFile(const AnsiString& path, AnsiString& warning) {
    return AddFile(DesignFiles, path, true, warning);
}

TPADSFile* TPadsWizardState::AddLibraryFile(const AnsiString& path, AnsiString& warning) {
    return AddFile(LibraryFiles, path, false, warning);
}

void TPadsWizardState::RemoveFile(const AnsiString& path) {
    // The projects drop their pointers first, since deleting the list entry deletes the file. A
    // path that is in no list is passed over.
    for (int i = 0; i < Projects.GetProjectCount(); ++i) Projects.GetProject(i)->RemoveFile(path);
    for (TStringList* list : {&DesignFiles, &LibraryFiles}) {
        const int index = list->IndexOf(path);
        if (index >= 0) list->Delete(index);
    }
}

bool TPadsWizardState::HasDesignKind(uint8_t kind) const {
    for (int i = 0; i < DesignCount(); ++i)
        if (DesignFile(i)->Kind == kind) return true;
    return false;
}

bool TPadsWizardState::HasLibraryKind(uint8_t kind) const {
    for (int i = 0; i < LibraryCount(); ++i)
        if (LibraryFile(i)->Kind == kind) return true;
    return false;
}

std::vector<TPADSFile*> TPadsWizardState::LibrariesOfKind(uint8_t kind) const {
    std::vector<TPADSFile*> files;
    for (int i = 0; i < LibraryCount(); ++i)
        if (LibraryFile(i)->Kind == kind) files.push_back(LibraryFile(i));
    return files;
}

// ---------------------------------------------------------------------------
// Pages

bool TPadsWizardState::IsPageSkipped(TPadsWizardPage page) const {
    const bool boards = HasDesignKind(cPadsFilePcb);
    switch (page) {
        case TPadsWizardPage::PCBOption:
        // PCB decal libraries have layers to map too, so one of them is enough to keep both pages.
        case TPadsWizardPage::PCBMapping: return !boards && !HasLibraryKind(cPadsFilePcbLib);
        case TPadsWizardPage::PCBBoardOption: return !boards;
        case TPadsWizardPage::Project: return !boards && !HasDesignKind(cPadsFileLogic);
        // A schematic decal library alone does not bring up this page: it feeds the part libraries
        // and is not imported in its own right.
        case TPadsWizardPage::IntLib: return !HasLibraryKind(cPadsFilePcbLib) && !HasLibraryKind(cPadsFilePartLib);
        default: return false;
    }
}

int32_t TPadsWizardState::UnmappedLayerCount(const TPADSFile& file) {
    int32_t count = 0;
    // Entry 0 is not counted, and an empty table gives 0. A table with the layer values 0, 1, 0, 3
    // has one unmapped layer, at index 2.
    for (size_t n = 1; n < file.LayerTable.size(); ++n)
        if (LayerValue(file.LayerTable[n]) == 0) ++count;
    return count;
}

AnsiString TPadsWizardState::MappingRowText(const TPADSFile& file) {
    const int32_t n = UnmappedLayerCount(file);
    if (n == 0) return file.FileName;
    return file.FileName + " (" + IntToStr(n) + " " + (n == 1 ? "Layer Unmapped)" : "Layers Unmapped)");
}

bool TPadsWizardState::IsNextAllowed(TPadsWizardPage page) const {
    switch (page) {
        case TPadsWizardPage::Library: return DesignCount() > 0 || LibraryCount() > 0;
        case TPadsWizardPage::PCBMapping:
            for (const TStringList* list : {&DesignFiles, &LibraryFiles})
                for (int i = 0; i < list->Count(); ++i) {
                    auto* file = static_cast<TPADSFile*>(list->Objects(i));
                    // One unmapped layer in a board or PCB decal library blocks Next. Both lists
                    // are searched because the decal libraries sit in the second.
                    if ((file->Kind == cPadsFilePcb || file->Kind == cPadsFilePcbLib) && UnmappedLayerCount(*file) > 0)
                        return false;
                }
            return true;
        case TPadsWizardPage::Project:
            return DesignCount() == 0 || (Projects.GetFileCount() > 0 && !ProjectOutputDirectory.empty() &&
                                          DirectoryExists(ProjectOutputDirectory));
        case TPadsWizardPage::IntLib:
            return LibraryCount() == 0 || (!LibraryOutputDirectory.empty() && DirectoryExists(LibraryOutputDirectory));
        default: return true;
    }
}

// ---------------------------------------------------------------------------
// Analysis

void TPadsWizardState::Analyse(IHandler_Status* status, IHandler_Status* overall,
                               const std::function<void(const AnsiString&)>& onFile, TStrings& problems) {
    const std::vector<TPADSFile*> decals = LibrariesOfKind(cPadsFilePcbLib);
    const std::vector<TPADSFile*> parts = LibrariesOfKind(cPadsFilePartLib);
    const std::vector<TPADSFile*> cae = LibrariesOfKind(cPadsFileSchDecalLib);
    std::vector<TPADSFile*> order;
    for (int i = 0; i < DesignCount(); ++i) order.push_back(DesignFile(i));
    order.insert(order.end(), decals.begin(), decals.end());
    // Schematic decal libraries are analysed only for the sake of part libraries, and ahead of
    // them, since each part library is given the list of them. Two boards, one PCB decal library
    // and one schematic decal library, without parts, make an order of three files.
    if (!parts.empty()) {
        order.insert(order.end(), cae.begin(), cae.end());
        order.insert(order.end(), parts.begin(), parts.end());
    }
    std::vector<TPADS_SchDecalLibFile*> caeFiles;
    for (TPADSFile* f : cae) caeFiles.push_back(static_cast<TPADS_SchDecalLibFile*>(f));
    if (overall) OleCheck(overall->StartProgress(static_cast<int32_t>(order.size())));
    for (TPADSFile* file : order) {
        if (onFile) onFile(file->FileName);
        auto* partLib = file->Kind == cPadsFilePartLib ? static_cast<TPADS_PartLibFile*>(file) : nullptr;
        // The vector is a local of this call, so the pointer is taken back after the file, whether
        // its analysis worked or failed.
        if (partLib) partLib->DecalLibraryFiles = &caeFiles;
        try {
            file->Analyze(status);
        } catch (...) {
            problems.Add(file->FileName + ": " + FailureReason(std::current_exception()));
        }
        if (partLib) partLib->DecalLibraryFiles = nullptr;
        Step(overall);
    }
    if (overall) OleCheck(overall->FinishProgress());
}

std::vector<TPADSFile*> TPadsWizardState::MappingFiles(const TPADSImporterOption& defaults) const {
    std::vector<TPADSFile*> files;
    for (int i = 0; i < DesignCount(); ++i)
        if (DesignFile(i)->Kind == cPadsFilePcb) files.push_back(DesignFile(i));
    for (TPADSFile* f : LibrariesOfKind(cPadsFilePcbLib)) files.push_back(f);
    // This writes into the files although the method is const: options set earlier for a single
    // file are replaced by the defaults.
    for (TPADSFile* f : files) defaults.AssignTo(*f->Options);
    return files;
}

// ---------------------------------------------------------------------------
// Output structure

void TPadsWizardState::BuildProjects() {
    ProjectOutputDirectory = CommonFolder(DesignFiles, true);
    ResetProjectStructure();
}

void TPadsWizardState::ResetProjectStructure() {
    Projects.Clear();
    for (int i = 0; i < DesignCount(); ++i) {
        TPADSFile* file = DesignFile(i);
        const AnsiString name = ExtractFileName(file->FileName);
        TPadsProject* target = nullptr;
        for (int p = 0; p < Projects.GetProjectCount() && !target; ++p) {
            TPadsProject* project = Projects.Project(p);
            const AnsiString& base = project->BaseName;
            // The file joins the first project whose base name starts its own name, ignoring case.
            // amp.asc opens a project with the base amp, and amp_sch.txt then joins it if
            // CanAddFile agrees; power.asc gets its own. List order matters, since the shorter
            // name has to come first. An empty base would match every name and is left out.
            if (!base.empty() && name.size() >= base.size() && SameText(name.substr(0, base.size()), base) &&
                project->CanAddFile(file))
                target = project;
        }
        if (!target) {
            const AnsiString base = ChangeFileExt(name, "");
            target = static_cast<TPadsProject*>(Projects.AddProject(MakeUniqueProjectName(Projects, base)));
            // The base is kept apart from the project name, which MakeUniqueProjectName may have
            // changed; matching must go by the file's name.
            target->BaseName = base;
        }
        AddFileToProject(target, file);
    }
}

AnsiString TPadsWizardState::LibraryProjectName() const { return "PADS Libraries." + Projects.Extension; }

std::vector<TPADSFile*> TPadsWizardState::BuildLibraryOutput() {
    std::vector<TPADSFile*> files = LibrariesOfKind(cPadsFilePcbLib);
    for (TPADSFile* f : LibrariesOfKind(cPadsFilePartLib)) files.push_back(f);
    TStringList paths;
    for (TPADSFile* f : files) paths.Add(f->FileName);
    // Sets a member besides returning the files: ExecuteImport reads this directory later.
    LibraryOutputDirectory = CommonFolder(paths, true);
    return files;
}

// ---------------------------------------------------------------------------
// Import

void TPadsWizardState::ImportOneProject(
    const AnsiString& name, const AnsiString& baseFolder, const AnsiString& sectionPrefix,
    const std::vector<std::pair<TPADSFile*, std::function<void(TPADSFile&)>>>& files,
    const TLogReportOption& logOptions, IHandler_Status* status, IHandler_Status* overall,
    const TPadsImportProgress& progress, TStrings& problems) {
    if (progress.Project) progress.Project(name);
    try {
        const AnsiString folder = IncludeTrailingPathDelimiter(CreateImportedFolder(baseFolder, name, false));
        const AnsiString projectPath = folder + name;
        // OpenProjectByPath needs a file to open, so an empty project is written first.
        if (!CreateEmptyFile(projectPath, true)) throw Exception("Cannot create the project " + projectPath);
        ComPtr<IWorkspace> workspace = GetWorkspace();
        if (!workspace) throw Exception("No workspace to open the project " + projectPath + " in");
        ComPtr<IProject> project =
            ComFetch<IProject>([&](IProject*& p) { return workspace->OpenProjectByPath(AnsiToWide(projectPath), 1, p); });
        if (!project) throw Exception("The project " + projectPath + " could not be opened");
        WideString openedName;
        OleCheck(project->GetProjectName(openedName));
        TLogReport report(WideToAnsiString(openedName));
        logOptions.AssignTo(*report.Option);
        for (const auto& [file, prepare] : files) {
            if (progress.File) progress.File(file->FileName);
            TLogSection* section = report.AddSection(sectionPrefix + file->FileName);
            ComPtr<ILogSection> sectionIntf;
            PelmoraObjectManager().GetInterface(section, sectionIntf);
            try {
                // Inside the try, so that a failed preparation is logged against this file and the
                // next file still gets its turn.
                if (prepare) prepare(*file);
                file->Import(status, sectionIntf.get(), folder, project.get());
            } catch (...) {
                const AnsiString reason = FailureReason(std::current_exception());
                section->AddText(cLogError, "The import of " + file->FileName + " failed: " + reason);
                problems.Add(file->FileName + ": " + reason);
            }
            Step(overall);
        }
        const AnsiString logPath = ChangeFileExt(projectPath, ".LOG");
        if (report.SaveToFile(logPath)) OleCheck(project->AddGeneratedDocument(AnsiToWide(logPath)));
        else problems.Add(logPath + ": the log report could not be written");
        // Saved last, so that the log entry added above is part of what is saved.
        SaveProjectDocument(project.get(), true);
    } catch (...) {
        // A failure outside the file loop ends this project alone; ExecuteImport goes on with the
        // next.
        problems.Add(name + ": " + FailureReason(std::current_exception()));
    }
}

void TPadsWizardState::ExecuteImport(const TLogReportOption& logOptions, IHandler_Status* status,
                                     IHandler_Status* overall, const TPadsImportProgress& progress,
                                     TStrings& problems) {
    const std::vector<TPADSFile*> decals = LibrariesOfKind(cPadsFilePcbLib);
    const std::vector<TPADSFile*> parts = LibrariesOfKind(cPadsFilePartLib);
    const std::vector<TPADSFile*> cae = LibrariesOfKind(cPadsFileSchDecalLib);
    int32_t l = 0, p = 0;
    for (TPADSFile* f : decals) l += f->GetMessageCount();
    for (TPADSFile* f : parts) p += f->GetMessageCount();
    // The one added to p stands for the single merge of the schematic decals, which makes a step
    // of its own.
    if (overall) OleCheck(overall->StartProgress(l + (p > 0 ? p + 1 : 0) + Projects.GetFileCount()));
    for (int i = 0; i < Projects.GetProjectCount(); ++i) {
        TProject* project = Projects.GetProject(i);
        // An empty project would otherwise leave a folder and a project file behind with nothing
        // imported into them.
        if (project->GetFileCount() == 0) continue;
        std::vector<std::pair<TPADSFile*, std::function<void(TPADSFile&)>>> files;
        for (int f = 0; f < project->GetFileCount(); ++f)
            files.emplace_back(static_cast<TPADSFile*>(project->GetFile(f)), nullptr);
        ImportOneProject(project->Name, ProjectOutputDirectory, "Document - ", files, logOptions, status, overall,
                         progress, problems);
    }
    if (l > 0 || p > 0) {
        std::vector<std::pair<TPADSFile*, std::function<void(TPADSFile&)>>> files;
        for (TPADSFile* f : decals)
            if (f->GetMessageCount() > 0) files.emplace_back(f, nullptr);
        // The CAE decals of every chosen decal library and the host's pin
        // decals, merged once for all part-type libraries.
        auto collection = std::make_shared<TPadsSchDecalLibrary>();
        bool loaded = false;
        for (TPADSFile* f : parts) {
            if (f->GetMessageCount() == 0) continue;
            files.emplace_back(f, [&, collection](TPADSFile& file) {
                // Merged when the first part library needs it, inside ImportOneProject, while the
                // locals captured by reference still exist. loaded is set after the merge has
                // returned: if it throws, that file is reported and the next part library tries
                // again.
                if (!loaded) {
                    if (progress.File) progress.File("Loading Schematic CAE Files");
                    std::vector<AnsiString> paths;
                    for (TPADSFile* c : cae) paths.push_back(c->FileName);
                    MergeDecalLibraries(paths, *collection, nullptr);
                    loaded = true;
                    Step(overall);
                }
                static_cast<TPADS_PartLibFile&>(file).DecalLibrary = collection.get();
            });
        }
        ImportOneProject(LibraryProjectName(), LibraryOutputDirectory, "Library - ", files, logOptions, status,
                         overall, progress, problems);
        // The part libraries outlive this call and the collection does not, so the borrowed
        // pointers are cleared before the collection is emptied.
        for (TPADSFile* f : parts) static_cast<TPADS_PartLibFile*>(f)->DecalLibrary = nullptr;
        collection->Clear();
    }
    if (overall) OleCheck(overall->FinishProgress());
}
