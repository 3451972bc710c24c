// The OrCAD importer files: one class per document kind, each turning a
// loader's entries into the framework's analyse-then-import contract; the
// factory that asks the loaders which kind a file is; the string lists the
// loaders append to; and the plug-in's adapter manager.
//
// Palisade reads no OrCAD file itself. An analysis leaves in the file's
// messages the names of the host documents its import will make (and, for
// Capture files, the PSpice models needed); boards and PCB libraries also
// get their layer map filled, which the import then hands to the loader.
#pragma once

#include <cstdint>

#include "ImporterFile.h"
#include "OrcadImporterIntf.h"
#include "OrcadImporterOption.h"
#include "OrcadLayerMap.h"

// A new, empty list held by the caller's reference.
ComPtr<IStringsWrapper> NewStringsWrapper();

class TOrcadFile : public TImporterFile {
    QUORIN_ADAPTED_CLASS(TOrcadFile, TImporterFile)
public:
    TOrcadFile(const AnsiString& fileName, uint8_t kind);

    // Asks the loader of the file's kind again, so that a client that checks
    // a file before its analysis (the host's import command does) is told
    // what the loader says; false when that loader is not bound.
    bool IsValid() override;

    const uint8_t Kind;
    TOrcadImporterOption Option;  // built-in defaults until a caller copies others in
    TStringList RequiredModels;   // PSpice models, from the analysis
    bool ImportFlag = false;      // written by the Capture loader's import

protected:
    // The file's options as the loaders read them.
    ComPtr<IOrcadImporterOption> OptionIntf();
    // Runs a Capture analysis entry: its outputs become the messages, its
    // models are appended to RequiredModels.
    void AnalyzeCapture(TOrcadAnalyzeCapture entry, IHandler_Status* status);
    void ImportCapture(TOrcadImportCapture entry, IHandler_Status* status, ILogSection* logSection,
                       const AnsiString& folder, IProject* project);
};

class TOrcadPCBFile : public TOrcadFile {
    QUORIN_ADAPTED_CLASS(TOrcadPCBFile, TOrcadFile)
public:
    using TOrcadFile::TOrcadFile;

    TOrcadLayerMap LayerMap;

protected:
    void AnalyzePCB(TOrcadAnalyzePCB entry, IHandler_Status* status);
    void ImportPCB(TOrcadImportPCB entry, IHandler_Status* status, ILogSection* logSection,
                   const AnsiString& folder, IProject* project);
};

class TOrcadDSNFile : public TOrcadFile {
    QUORIN_ADAPTED_CLASS(TOrcadDSNFile, TOrcadFile)
public:
    explicit TOrcadDSNFile(const AnsiString& fileName) : TOrcadFile(fileName, cOrcadKindDSN) {}
    void Analyze(IHandler_Status* status) override;
    void Import(IHandler_Status* status, ILogSection* logSection, const AnsiString& folder, IProject* project) override;
};

class TOrcadOLBFile : public TOrcadFile {
    QUORIN_ADAPTED_CLASS(TOrcadOLBFile, TOrcadFile)
public:
    explicit TOrcadOLBFile(const AnsiString& fileName) : TOrcadFile(fileName, cOrcadKindOLB) {}
    void Analyze(IHandler_Status* status) override;
    void Import(IHandler_Status* status, ILogSection* logSection, const AnsiString& folder, IProject* project) override;
};

class TOrcadMAXFile : public TOrcadPCBFile {
    QUORIN_ADAPTED_CLASS(TOrcadMAXFile, TOrcadPCBFile)
public:
    explicit TOrcadMAXFile(const AnsiString& fileName) : TOrcadPCBFile(fileName, cOrcadKindMAX) {}
    void Analyze(IHandler_Status* status) override;
    void Import(IHandler_Status* status, ILogSection* logSection, const AnsiString& folder, IProject* project) override;
};

class TOrcadLLBFile : public TOrcadPCBFile {
    QUORIN_ADAPTED_CLASS(TOrcadLLBFile, TOrcadPCBFile)
public:
    explicit TOrcadLLBFile(const AnsiString& fileName) : TOrcadPCBFile(fileName, cOrcadKindLLB) {}
    void Analyze(IHandler_Status* status) override;
    void Import(IHandler_Status* status, ILogSection* logSection, const AnsiString& folder, IProject* project) override;
};

// A new file of the first kind whose loader takes it (DSN, OLB, MAX, LLB,
// each asked only when bound); nullptr when none does. The caller owns it.
TOrcadFile* CreateOrcadFile(const AnsiString& fileName);
// Why a file that CreateOrcadFile refused is not read, when its loader can
// say more than that it does not recognise it (a Capture file of a header
// version the reader does not know); empty otherwise.
AnsiString OrcadRefusalReason(const AnsiString& fileName);
// "ORCAD7_DSN", "ORCAD7_OLB", "ORCAD7_MAX", "ORCAD7_LLB"; empty for others.
AnsiString OrcadDocKindName(uint8_t kind);

class TOrcadFileAdapter : public TImporterFileAdapterT<IOrcadFile> {
public:
    using TImporterFileAdapterT::TImporterFileAdapterT;
    QUORIN_ADAPTER_INTERFACES(TImporterFileAdapterT<IOrcadFile>, IOrcadFile)

    HRESULT GetKind(uint8_t& kind) override;
    HRESULT GetOption(IOrcadImporterOption*& option) override;
    HRESULT GetRequiredModelCount(int32_t& count) override;
    HRESULT GetImportFlag(bool& flag) override;

private:
    TOrcadFile* OrcadFile() const { return ObjectAs<TOrcadFile>(); }
};

// The plug-in's one adapter manager; made by StartOrcadImporterManager,
// freed by StopOrcadImporterManager.
TAdaptedObjectManager& OrcadImporterManager();
void StartOrcadImporterManager();
void StopOrcadImporterManager();
