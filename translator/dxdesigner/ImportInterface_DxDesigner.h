// What the DxDesigner importer calls a file is a folder: a project folder
// has files in "sch/", a library folder files in "sym/" only. This unit
// recognises both and holds the importer files of library folders.
#pragma once

#include <memory>

#include "DxDesignerImporterOption.h"
#include "ImporterFile.h"

class TDxDesignerLibFile;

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

// The importer file of a folder, or nullptr. Project folders get theirs
// with the sheet translation; until then only library folders make one.
std::unique_ptr<TDxDesignerFile> CreateDxDesignerFile(const AnsiString& folder);
std::unique_ptr<TDxSCHLibFile> CreateDxSCHLibFile(const AnsiString& folder);
