// What the DxDesigner importer calls a file is a folder: a project folder
// has files in "sch/", a library folder files in "sym/" only. This unit
// recognises both and holds the importer files of library folders.
#pragma once

#include <memory>
#include <vector>

#include "DxDesignerImporterOption.h"
#include "ImporterFile.h"

class TDxDesignerLibFile;
class TDxProject;

enum TDxFolderKind : uint8_t { dxProjectFolder = 0, dxLibraryFolder = 1 };

bool IsDxDesignerProjectFolder(const AnsiString& folder);
bool IsDxDesignerLibraryFolder(const AnsiString& folder);
// False for a path that is no DxDesigner folder; a folder with files in
// both "sch/" and "sym/" is a project folder.
bool GetDxDesignerFolderKind(const AnsiString& folder, uint8_t& kind);

class TDxDesignerFile : public TImporterFile {
    QUORIN_ADAPTED_CLASS(TDxDesignerFile, TImporterFile)
public:
    TDxDesignerFile(const AnsiString& path, uint8_t kind) : TImporterFile(path), Kind(kind) {}
    // The folder is still of its kind (the host's import command asks).
    bool IsValid() override;

    uint8_t Kind;
    TDxDesignerImporterOption Option;  // the defaults until the wizard sets them
};

class TDxSCHLibFile : public TDxDesignerFile {
    QUORIN_ADAPTED_CLASS(TDxSCHLibFile, TDxDesignerFile)
public:
    explicit TDxSCHLibFile(const AnsiString& path);
    ~TDxSCHLibFile() override;
    // Once per object: the library document is the one message.
    void Analyze(IHandler_Status* status) override;
    void Import(IHandler_Status* status, ILogSection* logSection, const AnsiString& targetFolder,
                IProject* project) override;

    std::unique_ptr<TDxDesignerLibFile> Library;
};

// One PCB project a project folder makes: a root design and the documents
// it will hold.
class TDxSCHDesign {
public:
    explicit TDxSCHDesign(const AnsiString& name) : Name(name) {}
    // <name>.<PCB project extension>
    AnsiString GetProjectFileName() const;
    int32_t GetFileCount() const { return Files.Count(); }
    AnsiString GetFile(int32_t index) const { return Files.Strings(index); }
    void AddFile(const AnsiString& name) {
        if (Files.IndexOf(name) < 0) Files.Add(name);
    }

    AnsiString Name;
    TStringList Files;
};

// A project folder: its sheets, designs and linked library folders.
class TDxSCHFile : public TDxDesignerFile {
    QUORIN_ADAPTED_CLASS(TDxSCHFile, TDxDesignerFile)
public:
    explicit TDxSCHFile(const AnsiString& path);
    ~TDxSCHFile() override;
    // Once per object: one message per document; the root designs and the
    // linked libraries other than the folder itself.
    void Analyze(IHandler_Status* status) override;
    void Import(IHandler_Status* status, ILogSection* logSection, const AnsiString& targetFolder,
                IProject* project) override;
    // What the file road imports into: "Imported <folder>.PrjGrp" holding
    // the project group (not a host project).
    void ProjectTarget(AnsiString& folderName, AnsiString& projectName) const;

    int32_t GetDesignCount() const { return static_cast<int32_t>(Designs.size()); }
    TDxSCHDesign* GetDesign(int32_t index) const { return Designs.at(static_cast<size_t>(index)).get(); }
    int32_t GetLinkedLibraryCount() const { return static_cast<int32_t>(LinkedLibraries.size()); }
    TDxSCHLibFile* GetLinkedLibrary(int32_t index) const {
        return LinkedLibraries.at(static_cast<size_t>(index)).get();
    }

    std::unique_ptr<TDxProject> Project;
    std::vector<std::unique_ptr<TDxSCHDesign>> Designs;
    std::vector<std::unique_ptr<TDxSCHLibFile>> LinkedLibraries;
};

// The importer file of a folder, or nullptr.
std::unique_ptr<TDxDesignerFile> CreateDxDesignerFile(const AnsiString& folder);
std::unique_ptr<TDxSCHLibFile> CreateDxSCHLibFile(const AnsiString& folder);
