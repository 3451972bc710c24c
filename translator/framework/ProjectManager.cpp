/*
 * Groups importer files into named projects and turns each group into one host project with its
 * documents and log report. Projects and files sit in sorted lists whose strings are the lookup
 * keys and whose object slots carry the pointers, so an index is good only until the list next
 * changes. The manager owns its projects, while a project merely points at its files.
 * DistributeFiles fills a manager by file name; ImportProject then wraps each file in a callback,
 * and the ImportFilesAsProject that takes a TProjectTarget makes the folder, opens the host
 * project, runs the callbacks and saves, in that order.
 */
#include "ProjectManager.h"

#include <cerrno>
#include <cstring>

#include "ImporterFile.h"
#include "ImporterObject.h"
#include "LogReport.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_Workspace.h"

namespace {

// Find searches by halves and the duplicate rule acts only on a sorted list, so both settings
// belong together. Adding a key twice raises, which is why the adding code below asks first.
void PrepareList(TStringList& list) {
    list.SetSorted(true);
    list.SetDuplicates(dupError);
}

bool IsNameCharacter(char c) {
    // Without the cast a signed char would never reach 0x80, and accented or multibyte letters
    // would count as the end of a name.
    const auto b = static_cast<unsigned char>(c);
    return b >= 0x80 || (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

bool IsProjectKind(const WideString& kind) {
    const AnsiString k = WideToAnsiString(kind);
    return SameText(k, "PCBPROJECT") || SameText(k, "INTEGRATEDLIBRARY");
}

// The project of a new import, made in the host and opened in the workspace
// without a file on disk: what it holds is written once, when the import
// ends (the empty file the workspace would open was removed again at once,
// so no importer ever saw it). nullptr when the host cannot make it so; the
// caller then opens the project through an empty file.
ComPtr<IProject> OpenProjectWithoutFile(IClient* client, const WideString& kindOfFile, const AnsiString& path) {
    ComPtr<IWorkspace> workspace = GetWorkspace();
    if (!client || !workspace || !DirectoryExists(ExtractFileDir(path))) return nullptr;
    const WideString wide = AnsiToWide(path);
    // Any other kind, an empty one included, is opened as a PCB project.
    const WideString kind = IsProjectKind(kindOfFile) ? kindOfFile : WideString(u"PCBPROJECT");
    ComPtr<IServerDocument> document = ComFetch<IServerDocument>(
        [&](IServerDocument*& d) { return client->CreateNewDocument(kind, wide, WideString(), 0, d); });
    if (!document) return nullptr;
    // The workspace finds the document the host holds and focuses it.
    ComPtr<IProject> project =
        ComFetch<IProject>([&](IProject*& p) { return workspace->OpenProjectByPath(wide, 1, p); });
    // The caller's second way opens the same path, so the document must not linger in the host.
    if (!project) client->CloseDocument(document.get());  // nothing of it stays
    return project;
}

}  // namespace

// ---------------------------------------------------------------------------
// TProject

TProject::TProject(const AnsiString& name) : Name(name) { PrepareList(Files); }

// Compares paths, not pointers: a second importer file object with the same path is refused too.
bool TProject::CanAddFile(TImporterFile* file) { return file && IndexOfFile(file->FileName) < 0; }

TImporterFile* TProject::GetFile(int32_t index) const { return static_cast<TImporterFile*>(Files.Objects(index)); }

int32_t TProject::IndexOfFile(const AnsiString& path) const {
    int index = 0;
    // On a miss Find leaves the place for insertion in index, so index counts only when Find
    // answers true.
    return Files.Find(path, index) ? index : -1;
}

void TProject::RemoveFile(const AnsiString& path) {
    const int32_t index = IndexOfFile(path);
    if (index >= 0) Files.Delete(index);
}

// ---------------------------------------------------------------------------
// TProjectManager

TProjectManager::TProjectManager(const AnsiString& extension) : Extension(extension) { PrepareList(Projects); }

TProjectManager::~TProjectManager() { Clear(); }

// AddProject makes its projects through this virtual method, so a derived manager gets its own
// project class into the list.
TProject* TProjectManager::CreateProject(const AnsiString& name) { return new TProject(name); }

TProject* TProjectManager::GetProject(int32_t index) const { return static_cast<TProject*>(Projects.Objects(index)); }

int32_t TProjectManager::GetFileCount() const {
    int32_t count = 0;
    for (int i = 0; i < Projects.Count(); ++i) count += GetProject(i)->GetFileCount();
    return count;
}

void TProjectManager::GetProjectNames(TStrings& list) const { list.Assign(Projects); }

int32_t TProjectManager::IndexOfProject(const AnsiString& name) const {
    int index = 0;
    return Projects.Find(name, index) ? index : -1;
}

TProject* TProjectManager::AddProject(const AnsiString& name) {
    if (!IsProjectNameFree(name)) return nullptr;
    TProject* project = CreateProject(name);
    // Until the list has taken the project nothing else owns it, so a failing AddObject must free
    // it here.
    try {
        Projects.AddObject(name, project);
    } catch (...) {
        delete project;
        throw;
    }
    return project;
}

bool TProjectManager::CanRenameProject(const AnsiString& oldName, const AnsiString& newName) const {
    // The project's own name counts as taken, so a new name that differs only in letter case is
    // refused.
    return IndexOfProject(oldName) >= 0 && IsProjectNameFree(newName);
}

bool TProjectManager::RenameProject(const AnsiString& oldName, const AnsiString& newName) {
    if (!CanRenameProject(oldName, newName)) return false;
    const int32_t index = IndexOfProject(oldName);
    // Name and list key must stay equal. The name is set first because index no longer points at
    // this project once the entry has moved.
    GetProject(index)->Name = newName;
    RenameListEntry(Projects, index, newName);
    return true;
}

void TProjectManager::DeleteProject(const AnsiString& name) {
    const int32_t index = IndexOfProject(name);
    if (index < 0) return;
    // The pointer must be fetched before Delete, which drops the entry but not the project.
    TProject* project = GetProject(index);
    Projects.Delete(index);
    delete project;
}

void TProjectManager::Clear() {
    for (int i = 0; i < Projects.Count(); ++i) delete GetProject(i);
    Projects.Clear();
}

// ---------------------------------------------------------------------------

void AddFileToProject(TProject* project, TImporterFile* file) {
    // A null or a file the project refuses is passed over silently. CanAddFile also keeps
    // AddObject from raising on a duplicate path.
    if (project && file && project->CanAddFile(file)) project->Files.AddObject(file->FileName, file);
}

AnsiString UniqueNumberedName(const AnsiString& base, const AnsiString& extension,
                              const std::function<bool(const AnsiString&)>& isFree) {
    const AnsiString tail = "." + extension;
    AnsiString name = base + tail;
    // With Board.x and Board (1).x taken, n reaches 2 and the answer is Board (2).x. The loop ends
    // only when isFree accepts a name.
    for (int n = 1; !isFree(name); ++n) name = base + " (" + IntToStr(n) + ")" + tail;
    return name;
}

void RenameListEntry(TStringList& list, int32_t index, const AnsiString& newName) {
    // A sorted list does not let a string be changed in place, so the entry is deleted and added
    // again; its object has to be read before that.
    void* object = list.Objects(index);
    list.Delete(index);
    list.AddObject(newName, object);
}

void MakeUniqueProjectName(const TProjectManager& manager, const AnsiString& baseName, AnsiString& name) {
    name = UniqueNumberedName(baseName, manager.Extension,
                              [&](const AnsiString& candidate) { return manager.IndexOfProject(candidate) < 0; });
}

AnsiString MakeUniqueProjectName(const TProjectManager& manager, const AnsiString& baseName) {
    AnsiString name;
    MakeUniqueProjectName(manager, baseName, name);
    return name;
}

bool ProjectTakesFileName(const AnsiString& projectBase, const AnsiString& fileName) {
    // An empty base would be the beginning of every name and take all files.
    if (projectBase.empty() || fileName.size() < projectBase.size()) return false;
    const AnsiString head = AnsiUpperCase(fileName.substr(0, projectBase.size()));
    if (head != AnsiUpperCase(projectBase)) return false;
    // For the base Amp the character at index 3 decides: Amp-left.sch has a hyphen there and is
    // taken, Amp2.sch has a digit and is not.
    return fileName.size() == projectBase.size() || !IsNameCharacter(fileName[projectBase.size()]);
}

void DistributeFiles(TProjectManager& manager, const TStrings& files) {
    for (int i = 0; i < files.Count(); ++i) {
        auto* file = static_cast<TImporterFile*>(files.Objects(i));
        if (!file) continue;
        const AnsiString name = ExtractFileName(file->FileName);
        TProject* target = nullptr;
        // Projects made for earlier files take part, so the order matters: Amp.sch before
        // Amp_2.sch gives one project, the reverse gives two.
        for (int p = 0; p < manager.GetProjectCount() && !target; ++p) {
            TProject* project = manager.GetProject(p);
            if (ProjectTakesFileName(ChangeFileExt(project->Name, ""), name)) target = project;
        }
        if (!target) target = manager.AddProject(MakeUniqueProjectName(manager, ChangeFileExt(name, "")));
        AddFileToProject(target, file);
    }
}

bool ImportProject(TProject* project, IHandler_Status* status, ILogReport* logReport, ComPtr<IProject>& hostProject,
                   IHandler_Status* fileStatus, const AnsiString& outputFolder) {
    hostProject = nullptr;
    if (!project || project->GetFileCount() == 0) return false;
    std::vector<TProjectFileImport> files;
    for (int i = 0; i < project->GetFileCount(); ++i) {
        TImporterFile* file = project->GetFile(i);
        // file and fileStatus are captured by value because the callbacks run after this loop,
        // when the loop's variable is gone.
        files.push_back({file->FileName, [file, fileStatus](ILogSection* section, const AnsiString& folder,
                                                             IProject* host) {
                             file->Import(fileStatus, section, folder, host);
                         }});
    }
    AnsiString logFile;
    return ImportFilesAsProject(project->Name, files, status, logReport, hostProject, outputFolder, logFile);
}

bool ImportFilesAsProject(const AnsiString& projectName, const std::vector<TProjectFileImport>& files,
                          IHandler_Status* status, ILogReport* logReport, ComPtr<IProject>& hostProject,
                          const AnsiString& outputFolder, AnsiString& logFile) {
    return ImportFilesAsProject(TProjectTarget{projectName, projectName, false}, files, status, logReport,
                                hostProject, outputFolder, logFile);
}

bool ImportFilesAsProject(const TProjectTarget& target, const std::vector<TProjectFileImport>& files,
                          IHandler_Status* status, ILogReport* logReport, ComPtr<IProject>& hostProject,
                          const AnsiString& outputFolder, AnsiString& logFile) {
    const AnsiString& projectName = target.ProjectName;
    hostProject = nullptr;
    logFile.clear();
    if (files.empty()) return false;
    if (!logReport) throw Exception("No log report for the project " + projectName);
    if (status) {
        OleCheck(status->PushTexts());
        OleCheck(status->SetText1(AnsiToWide(projectName)));
        OleCheck(status->SetText2(WideString()));
        OleCheck(status->SetText3(WideString()));
    }
    const AnsiString made = CreateImportedFolder(outputFolder, target.FolderName, false);
    // errno must be read at once, since later calls may overwrite it. It only words the message;
    // whether the folder exists decides about failure.
    const int why = errno;  // of the last try to make it
    if (!DirectoryExists(made)) throw EInOutError("cannot make the folder " + made + ": " + std::strerror(why));
    const AnsiString folder = IncludeTrailingPathDelimiter(made);
    const AnsiString projectPath = folder + projectName;

    AnsiString reportName = projectName;
    if (target.FreeDocuments) {
        if (ComPtr<IWorkspace> workspace = GetWorkspace())
            hostProject = ComFetch<IProject>([&](IProject*& p) { return workspace->GetFreeDocumentsProject(p); });
        WideString name;
        if (hostProject && SUCCEEDED(hostProject->GetProjectName(name))) reportName = WideToAnsiString(name);
    } else {
        WideString kind;
        ComPtr<IClient> client = GetClient();
        if (client) OleCheck(client->GetDocumentKindOfFile(AnsiToWide(projectPath), kind));
        // For a project group hostProject stays empty and the callbacks get a null project.
        // Without a client the kind is empty, which leads on to the empty-file way below.
        if (!SameText(WideToAnsiString(kind), "ProjectGroup")) {
            hostProject = OpenProjectWithoutFile(client.get(), kind, projectPath);
            if (!hostProject) {
                CreateEmptyFile(projectPath, true);
                if (ComPtr<IWorkspace> workspace = GetWorkspace()) {
                    hostProject = ComFetch<IProject>(
                        [&](IProject*& p) { return workspace->OpenProjectByPath(AnsiToWide(projectPath), 1, p); });
                }
                // The empty file only lets the workspace open the project; the
                // project is written once, at the end. An import that dies half
                // way must not leave an empty project behind.
                if (hostProject) DeleteFile(projectPath);
            }
        }
    }

    // Must come before the first AddSection, or sections of an earlier project would end up in
    // this report.
    OleCheck(logReport->Clear());
    OleCheck(logReport->SetProjectName(AnsiToWide(reportName)));
    for (const TProjectFileImport& file : files) {
        if (status) OleCheck(status->SetText3(AnsiToWide(file.Path)));
        ComPtr<ILogSection> section = ComFetch<ILogSection>(
            [&](ILogSection*& s) { return logReport->AddSection(AnsiToWide("Document - " + file.Path), s); });
        file.Import(section.get(), folder, hostProject.get());
        if (status) OleCheck(status->StepProgress(1));
    }

    // Board.PrjPcb gives Board.LOG in the same folder.
    logFile = ChangeFileExt(projectPath, ".LOG");
    bool logSaved = false;
    // A file's own writer is used only when it is the sole file; with several, the shared report
    // holds all their sections.
    if (files.size() == 1 && files.front().SaveLog) logSaved = files.front().SaveLog(logFile);
    else OleCheck(logReport->SaveToFile(AnsiToWide(logFile), logSaved));
    if (!logSaved) ReportUnwrittenLog(logFile);
    else if (hostProject && !target.FreeDocuments) OleCheck(hostProject->AddGeneratedDocument(AnsiToWide(logFile)));
    // Saving comes after the log was added, so that the saved project includes it.
    if (!target.FreeDocuments) SaveProjectDocument(hostProject.get(), true);
    if (status) OleCheck(status->PopTexts());
    return logSaved;
}
