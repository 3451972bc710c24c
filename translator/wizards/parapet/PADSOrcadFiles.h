// Parapet's importer files: each wraps a file borrowed from the OrCAD
// importer ("Orcad") or the PADS importer ("PADS"), both reached through the
// import manager's registry, and gives it back to its maker when freed. The
// project classes decide which of these files may share a target project.
#pragma once

#include <cstdint>

#include "ImporterFile.h"
#include "LayerMap.h"
#include "OrcadImporterIntf.h"
#include "PadsImporterIntf.h"
#include "ProjectManager.h"

// Parapet's file kinds: 0 and 2 are designs, 1 and 3 libraries; 0 and 1
// come from the OrCAD importer, 2 and 3 from the PADS importer.
constexpr uint8_t cPADSOrcadKindOrcadDesign = 0;
constexpr uint8_t cPADSOrcadKindOrcadLibrary = 1;
constexpr uint8_t cPADSOrcadKindPADSBoard = 2;
constexpr uint8_t cPADSOrcadKindPADSLibrary = 3;

// The registry names of the two importers Parapet borrows from.
constexpr const char* cOrcadControllerName = "Orcad";
constexpr const char* cPADSControllerName = "PADS";

inline bool IsPADSOrcadDesignKind(uint8_t kind) { return kind == 0 || kind == 2; }
inline bool IsPADSOrcadLibraryKind(uint8_t kind) { return kind == 1 || kind == 3; }

class TPADSOrcadFile : public TImporterFile {
    QUORIN_ADAPTED_CLASS(TPADSOrcadFile, TImporterFile)
public:
    TPADSOrcadFile(const AnsiString& fileName, uint8_t kind) : TImporterFile(fileName), Kind(kind) {}

    const uint8_t Kind;

protected:
    // Copies the borrowed file's messages into this file's.
    void CopyMessages(IImporterFile& borrowed);
    // The borrowed file's Import with the same arguments; a failure raises.
    static void ImportBorrowed(IImporterFile& borrowed, IHandler_Status* status, ILogSection* logSection,
                               const AnsiString& targetFolder, IProject* project);
    // Gives the borrowed file back to the controller of that name when the
    // registry still has it; else only drops the reference.
    template <class I>
    void GiveBack(ComPtr<I>& borrowed, const char* controllerName);

    // The registry the borrowed file was found through.
    ComPtr<IImporterRegistry> Registry;
};

class TOrcadFile : public TPADSOrcadFile {
    QUORIN_ADAPTED_CLASS(TOrcadFile, TPADSOrcadFile)
public:
    // fileName is the name the borrowed file reports; kind is 0 or 1.
    TOrcadFile(IImporterRegistry* registry, ComPtr<IOrcadFile> borrowed, const AnsiString& fileName, uint8_t kind);
    ~TOrcadFile() override;

    void Analyze(IHandler_Status* status) override;
    void Import(IHandler_Status* status, ILogSection* logSection, const AnsiString& targetFolder,
                IProject* project) override;

    // The borrowed file's options (one counted reference in option).
    void GetOption(ComPtr<IOrcadImporterOption>& option);
    int32_t GetRequiredModelCount();
    IOrcadFile* Borrowed() const { return borrowed_.get(); }

private:
    ComPtr<IOrcadFile> borrowed_;
};

class TPADSFile : public TPADSOrcadFile {
    QUORIN_ADAPTED_CLASS(TPADSFile, TPADSOrcadFile)
public:
    // fileName is the name the borrowed file reports; kind is 2 or 3.
    TPADSFile(IImporterRegistry* registry, ComPtr<IPADSFile> borrowed, const AnsiString& fileName, uint8_t kind);
    ~TPADSFile() override;

    // The borrowed file's answer (the PADS importer asks the user for the
    // file's options there); when True the layer map is filled again.
    bool IsValid() override;
    void Analyze(IHandler_Status* status) override;
    void Import(IHandler_Status* status, ILogSection* logSection, const AnsiString& targetFolder,
                IProject* project) override;

    void GetOption(ComPtr<IPADSImporterOption>& option);
    IPADSFile* Borrowed() const { return borrowed_.get(); }
    // Mappings whose host layer is empty, from the second entry on (the
    // first is the PADS layer table's entry 0, which holds no objects).
    int32_t UnmappedLayerCount() const;

    TLayerMap LayerMap;

private:
    void RefillLayerMap();
    ComPtr<IPADSFile> borrowed_;
};

// A new wrapper for the path, or nullptr when neither importer takes it.
// The OrCAD importer is asked first; the PADS importer only when it made
// nothing. A failing status raises. The caller owns the result.
TPADSOrcadFile* CreatePADSOrcadFile(const AnsiString& path);
// The same through the given registry (nullptr: every path is refused).
TPADSOrcadFile* CreatePADSOrcadFile(IImporterRegistry* registry, const AnsiString& path);

// A target project holds at most one OrCAD design.
class TPADSOrcadProject : public TProject {
public:
    using TProject::TProject;
    bool CanAddFile(TImporterFile* file) override;
};

class TPADSOrcadProjectManager : public TProjectManager {
public:
    using TProjectManager::TProjectManager;
    TProject* CreateProject(const AnsiString& name) override;
};

// The plug-in's adapter manager (importer files, log sections and reports,
// options); raises outside start and stop.
TAdaptedObjectManager& PADSOrcadImporterManager();
void StartPADSOrcadImporterManager();
void StopPADSOrcadImporterManager();
