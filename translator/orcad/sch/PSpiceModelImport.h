// The PSpice models that imported parts ask for: each request is looked up
// in the model libraries (*.lib) of the folders the options name, cut out
// of its library (a .MODEL statement, or a .SUBCKT block with the
// subcircuits it calls) and written as a file of its own into
// "PSpice Models" beside the target project, which gets the file.
//
// The index of the libraries (names only) is kept for the life of the
// loader and rebuilt when the folder list changes; a library whose file
// changed since it was indexed is indexed again.
#pragma once

#include <memory>
#include <vector>

#include "Classes.h"
#include "OrcadImporterIntf.h"

struct IProject;

struct TPSpiceModel {
    AnsiString Name;
    AnsiString Source;  // the library entry the part came from
};

// Requests in arrival order; one equal to another in both fields (ignoring
// case) is not added again.
class TPSpiceModelList {
public:
    bool Add(const AnsiString& name, const AnsiString& source);
    int GetCount() const { return static_cast<int>(FItems.size()); }
    const TPSpiceModel& Get(int index) const { return FItems.at(static_cast<size_t>(index)); }

private:
    std::vector<TPSpiceModel> FItems;
};

class TPSpiceModelFile {
public:
    explicit TPSpiceModelFile(const AnsiString& fileName);

    // Reads the names once; again when the file changed since.
    void BuildIndex();
    // A subcircuit first (isModel false), else a top-level model.
    bool FindModel(const AnsiString& name, bool& isModel) const;
    // The entry's lines, then "*" and each subcircuit it calls (from this
    // file), in the order met.
    void ExtractModel(const AnsiString& name, TStrings& lines) const;
    void ExtractToFile(const AnsiString& name, const AnsiString& fileName) const;

    AnsiString FileName;
    TStringList SubcircuitNames;
    TStringList ModelNames;
    // Set only while the file extracts a model for the manager.
    ComPtr<ILogSection> Log;

private:
    // Appends the raw lines of the model or subcircuit of that name; calls
    // gets the subcircuits it calls.
    bool ExtractEntry(const TStringList& raw, const AnsiString& name, bool isModel, TStrings& lines,
                      std::vector<AnsiString>& calls) const;
    int64_t FStamp = -1;
};

class TPSpiceModelFileList {
public:
    // Rebuilds the index unless the folders are the ones it was built for
    // (same order, ignoring case).
    void SetFolders(const std::vector<AnsiString>& folders);
    TPSpiceModelFile* FindFile(const AnsiString& name, bool& isModel) const;
    int GetCount() const { return static_cast<int>(FFiles.size()); }
    const TPSpiceModelFile& Get(int index) const { return *FFiles.at(static_cast<size_t>(index)); }
    // How often folders were scanned (the index was rebuilt).
    int ScanCount() const { return FScans; }
    void Clear();

private:
    void Scan(const AnsiString& folder, std::vector<AnsiString>& visited);

    std::vector<std::unique_ptr<TPSpiceModelFile>> FFiles;
    std::vector<AnsiString> FFolders;
    bool FBuilt = false;
    int FScans = 0;
};

// The one index of the loader.
TPSpiceModelFileList& PSpiceModelFiles();
// Forgets the index (for tests that change the model folders' files).
void ResetPSpiceModelFiles();

class TPSpiceModelImportManager {
public:
    TPSpiceModelImportManager(IProject* project, ILogSection* log, int progressRange, IHandler_Status* status,
                              IOrcadImporterOption* options);

    void AddModelRequest(const AnsiString& name, const AnsiString& source);
    void ImportModels();

    const AnsiString& OutputFolder() const { return FOutputFolder; }
    const TPSpiceModelList& Requests() const { return FRequests; }

private:
    void Resolve(const TPSpiceModel& request);

    ComPtr<IProject> FProject;
    ComPtr<IHandler_Status> FStatus;
    int FProgressRange;
    ComPtr<IOrcadImporterOption> FOptions;
    ComPtr<ILogSection> FLog;
    AnsiString FOutputFolder;
    bool FIntegratedLibrary = false;
    TPSpiceModelList FRequests;
};

// The project search path the models are found by in an integrated library.
constexpr const char* cPSpiceModelsSearchPath = "PSpice Models/*.*";
