// Target projects: the wizards group the files to import into named
// projects, each of which becomes one host project in an output folder of
// its own ("Imported <project file name>") with its documents, one log
// section per file, the log report and the saved project file.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "Classes.h"
#include "RT_Importer.h"

class TImporterFile;

class TProject {
public:
    explicit TProject(const AnsiString& name);
    TProject(const TProject&) = delete;
    TProject& operator=(const TProject&) = delete;
    // Frees the list, not the files.
    virtual ~TProject() = default;

    // True when the file's path is not in the project yet; formats restrict
    // what a project may hold.
    virtual bool CanAddFile(TImporterFile* file);  // 0

    int32_t GetFileCount() const { return Files.Count(); }
    TImporterFile* GetFile(int32_t index) const;
    int32_t IndexOfFile(const AnsiString& path) const;
    void RemoveFile(const AnsiString& path);

    // File paths (sorted, letter case ignored, duplicates rejected), each
    // with its importer file (not owned).
    TStringList Files;
    // The project's file name with its extension, without folder.
    AnsiString Name;
};

class TProjectManager {
public:
    explicit TProjectManager(const AnsiString& extension);
    TProjectManager(const TProjectManager&) = delete;
    TProjectManager& operator=(const TProjectManager&) = delete;
    virtual ~TProjectManager();

    // A new project of the format's project class.
    virtual TProject* CreateProject(const AnsiString& name);  // 0

    int32_t GetProjectCount() const { return Projects.Count(); }
    TProject* GetProject(int32_t index) const;
    int32_t GetFileCount() const;
    // The names with their projects (the list does not own them).
    void GetProjectNames(TStrings& list) const;
    int32_t IndexOfProject(const AnsiString& name) const;
    bool IsProjectNameFree(const AnsiString& name) const { return IndexOfProject(name) < 0; }
    // nullptr when the name is taken.
    TProject* AddProject(const AnsiString& name);
    bool CanRenameProject(const AnsiString& oldName, const AnsiString& newName) const;
    // Keeps the project's files and sorts it in under the new name.
    bool RenameProject(const AnsiString& oldName, const AnsiString& newName);
    void DeleteProject(const AnsiString& name);
    void Clear();

    // The project file extension without the point.
    AnsiString Extension;
    // Project names (sorted, letter case ignored, duplicates rejected), each
    // with its project, which the manager owns.
    TStringList Projects;
};

void AddFileToProject(TProject* project, TImporterFile* file);
// base.<extension>, or the first of base (1).<extension>, base (2).<extension>,
// ... that isFree takes (extension without the point).
AnsiString UniqueNumberedName(const AnsiString& base, const AnsiString& extension,
                              const std::function<bool(const AnsiString&)>& isFree);
// Moves the entry at index of a sorted list, with its object, to newName's
// place; the caller has made sure that the name is free.
void RenameListEntry(TStringList& list, int32_t index, const AnsiString& newName);
// BaseName.<extension>, or the first free BaseName (1).<extension>,
// BaseName (2).<extension>, ...
void MakeUniqueProjectName(const TProjectManager& manager, const AnsiString& baseName, AnsiString& name);
AnsiString MakeUniqueProjectName(const TProjectManager& manager, const AnsiString& baseName);
// True when a project named projectBase (its name without extension) takes
// the file of that name (without folder): the name begins with projectBase
// (letter case ignored) and ends there or goes on with a character that is
// neither a letter nor a digit. So Board takes Board.pcb and Board_2.pcb but
// not Boardroom.pcb.
bool ProjectTakesFileName(const AnsiString& projectBase, const AnsiString& fileName);
// The default grouping: each file (the list's objects are importer files)
// goes to the first project, in manager order, that takes its name; a file
// no project takes gets a new project named after it.
void DistributeFiles(TProjectManager& manager, const TStrings& files);

// Imports every file of the project into a host project in a new folder
// "Imported <project name>" of outputFolder, one log section per file, then
// writes the log report beside the project file (extension ".LOG"), adds it
// to the host project and saves the project. Status shows the project and
// file (its texts are pushed and popped) and steps once per file; the files
// report to fileStatus. Starting and finishing the overall progress run is
// the caller's. A project without files does nothing. Answers whether the
// log report was written: when it could not be, it is not added to the
// project, the host's message list says so, and the caller must not point
// the user at it. A failing host call raises.
bool ImportProject(TProject* project, IHandler_Status* status, ILogReport* logReport, ComPtr<IProject>& hostProject,
                   IHandler_Status* fileStatus, const AnsiString& outputFolder);

// One file of a project import from any source (also importer files of
// other libraries, reached through IImporterFile): the path its log section
// is named after, and the step that imports it into the folder (with a
// trailing separator) and the host project (empty for a project group).
struct TProjectFileImport {
    AnsiString Path;
    std::function<void(ILogSection* section, const AnsiString& folder, IProject* hostProject)> Import;
    // Optional: the file's own log writer (answers whether the file was
    // written). A project of one file that has one writes its ".LOG" with it
    // instead of with logReport.
    std::function<bool(const AnsiString& logFile)> SaveLog = {};
};
// ImportProject's road for a project named projectName (with extension)
// over those files; logFile receives the path of the log report, whether it
// was written or not (the answer).
bool ImportFilesAsProject(const AnsiString& projectName, const std::vector<TProjectFileImport>& files,
                          IHandler_Status* status, ILogReport* logReport, ComPtr<IProject>& hostProject,
                          const AnsiString& outputFolder, AnsiString& logFile);

// Where a project import goes: the folder "Imported " + FolderName (or the
// first free "Imported (n) " + FolderName) and the project file ProjectName
// inside it. With FreeDocuments no project file is made: the documents go
// into the workspace's free-documents project, and the log report (named
// after ProjectName, ".LOG") is written in the folder but belongs to no
// project.
struct TProjectTarget {
    AnsiString FolderName;
    AnsiString ProjectName;
    bool FreeDocuments = false;
};
bool ImportFilesAsProject(const TProjectTarget& target, const std::vector<TProjectFileImport>& files,
                          IHandler_Status* status, ILogReport* logReport, ComPtr<IProject>& hostProject,
                          const AnsiString& outputFolder, AnsiString& logFile);
