// The importer files of Rampart: an Allegro binary board (".brd"), which the
// extract tool turns into extract text first, or an extract file (".alg")
// read as it is. The analysis reads the layers and proposes a host layer for
// each; the import reads the whole extract and writes one host PCB document.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "AllegroFile.h"
#include "ComBase.h"
#include "ImporterFile.h"
#include "LayerMap_Allegro.h"

// Recognition of the two source kinds.
bool IsAllegroBrdFile(const AnsiString& path);
bool IsAllegroAlgFile(const AnsiString& path);
bool IsAllegroExtractByContent(const AnsiString& path);
// Of an extract none of whose views holds the board's placement (a netlist,
// net or component view): why it is refused, naming what it holds; empty
// for an extract that holds a board.
AnsiString AllegroBoardlessExtractReason(const AnsiString& path);

class TAllegroFile : public TImporterFile {
    QUORIN_ADAPTED_CLASS(TAllegroFile, TImporterFile)
public:
    explicit TAllegroFile(const AnsiString& fileName) : TImporterFile(fileName) {}
    ~TAllegroFile() override;

    // Recognised files only are ever made (CreateAllegroFile); a refused
    // one (CreateRefusedAllegroFile) says why.
    bool IsValid() override;
    uint8_t GetDocumentKind() const { return 0; }
    // Appends a copy (name and host layer) of every mapping to target.
    void AssignLayerMapTo(ILayerMap* target) const;

    // The extract text ready to read: the ".alg" itself, or the eight views
    // of a ".brd" run through the extract tool and joined into
    // "AllegroImportFile.alg" in a temporary folder of this file object's
    // own; the analysis's extract is read again by the import, so one board
    // is extracted once. Counts its lines into LineCount. False (the user
    // told why, and ExtractError says it) when there is none.
    bool PrepareExtract(AnsiString& extractPath);
    // Removes what an earlier extraction left in the extract folder; false
    // (and a box naming the file) for a file that cannot be removed.
    bool DeleteIntermediateFiles();
    // Removes the extract folder and all it holds.
    void RemoveExtractFolder();
    // The eight runs of the extract tool.
    bool RunExtracta();
    void SetupLayers(const TAllegroDesign& design) { SetupDefaultLayerMapping(design, *LayerMap); }

    std::unique_ptr<TAllegroDesign> Design;
    int32_t LineCount = 0;
    ComPtr<IHandler_Status> StatusHandler;
    bool AnalyzeSucceeded = false;
    bool IsAsciiSource = false;
    std::unique_ptr<TAllegroLayerMap> LayerMap;
    // The extraction's own folder (with its trailing delimiter; empty when
    // there is none) and the joined extract in it, while it is there.
    AnsiString ExtractFolder;
    AnsiString JoinedPath;
    bool JoinedFileIsOurs = false;
    // Why the last PrepareExtract answered false, for the log and the
    // caller; empty when it did not.
    AnsiString ExtractError;
    // Set for an Allegro extract under a name the importer does not take:
    // the reason IsValid refuses it with.
    AnsiString RefusalReason;
};

class TAllegroPCBFile : public TAllegroFile {
    QUORIN_ADAPTED_CLASS(TAllegroPCBFile, TAllegroFile)
public:
    explicit TAllegroPCBFile(const AnsiString& fileName);
    void Analyze(IHandler_Status* status) override;
    void Import(IHandler_Status* status, ILogSection* logSection, const AnsiString& targetFolder,
                IProject* project) override;
};

// An Allegro importer file as the wizard reaches it.
struct IAllegroFile : IImporterFile {
    static constexpr GUID IID{0x1CF24929, 0xEF98, 0x431E, {0xA5, 0xF4, 0x38, 0xCA, 0xD4, 0x80, 0x74, 0x1D}};
    virtual HRESULT GetDocumentKind(uint8_t& kind) = 0;            // always 0, a PCB design
    virtual HRESULT GetImporterOption(IUnknown*& option) = 0;      // always nil
    virtual HRESULT AssignLayerMapTo(ILayerMap* target) = 0;
};

class TAllegroFileAdapter : public TImporterFileAdapterT<IAllegroFile> {
public:
    using TImporterFileAdapterT::TImporterFileAdapterT;
    QUORIN_ADAPTER_INTERFACES(TImporterFileAdapterT<IAllegroFile>, IAllegroFile)

    HRESULT GetDocumentKind(uint8_t& kind) override {
        kind = 0;
        return Guarded([&] { kind = ObjectAs<TAllegroFile>()->GetDocumentKind(); });
    }
    HRESULT GetImporterOption(IUnknown*& option) override {
        option = nullptr;
        return Guarded([] {});
    }
    HRESULT AssignLayerMapTo(ILayerMap* target) override {
        return Guarded([&] { ObjectAs<TAllegroFile>()->AssignLayerMapTo(target); });
    }
};

// nil when the path is neither a recognised ".brd" nor an extract (by its
// content, under any name) that holds a board.
std::unique_ptr<TAllegroPCBFile> CreateAllegroFile(const AnsiString& path);
// An extract that holds no board: a file object that refuses itself with
// the reason (what the extract holds); nil for any other file.
std::unique_ptr<TAllegroPCBFile> CreateRefusedAllegroFile(const AnsiString& path);
AnsiString AllegroTextExtractReason(const AnsiString& path);

// The extract tool's file name, where it is looked for, and how long one run
// may take. The folder, when set, is used instead of the program search
// path; tests lower the time limit.
extern const char* const cExtractToolName;
void SetExtractToolFolder(const AnsiString& folder);
void SetExtractTimeLimit(uint32_t milliseconds);
uint32_t ExtractTimeLimit();
// The tool on the program search path (or in the set folder); empty when
// it is not there. Relative and empty path entries, which would name the
// current folder, are passed over.
AnsiString FindExtractTool();
// The process id of the last run that timed out (0 when none): it is left
// running, and a test ends its own fake by this id.
uint32_t LastTimedOutExtractProcess();
