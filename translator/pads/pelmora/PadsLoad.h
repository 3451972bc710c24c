// Pelmora's importer files: one per chosen PADS file, by the file's kind
// (0 PCB design, 1 PCB decal library, 2 Logic design, 3 schematic decal
// library, 4 part-type library), with its options, layer table and the
// structure its analysis read; the header tests and the factories that pick
// the kind.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ImporterFile.h"
#include "PadsImporterPreferences.h"
#include "PadsModel.h"
#include "RT_PCB.h"

enum : uint8_t { cPadsFilePcb = 0, cPadsFilePcbLib = 1, cPadsFileLogic = 2, cPadsFileSchDecalLib = 3, cPadsFilePartLib = 4 };

// The upper-cased first line of a file; false when the file cannot be read.
bool ReadPadsFirstLine(const AnsiString& fileName, AnsiString& line);
// The first line is a PADS PCB design or PCB decal-library header. Besides
// the known versions, a PowerPCB version newer than the reader's table is
// taken (the reader names it in the log).
bool RecognisedPCBFile(const AnsiString& fileName);
bool IsPcbHeaderLine(const AnsiString& upperLine);
bool RecognisedSchFile(const AnsiString& fileName);
// The host's default extension of a document kind (without the dot; empty
// without a host).
AnsiString DefaultExtension(const AnsiString& kind);
// A new sub-section of the log section; nil without one.
ComPtr<ILogSection> SubSection(ILogSection* parent, const char* name);
// base + extension, or the first of base_1, base_2 ... + extension that no
// file has yet: what the imports write never replaces an earlier file.
AnsiString FreeFileName(const AnsiString& base, const AnsiString& extension);

class TPADSFile : public TImporterFile {
    QUORIN_ADAPTED_CLASS(TPADSFile, TImporterFile)
public:
    TPADSFile(const AnsiString& fileName, uint8_t kind);
    ~TPADSFile() override;
    // Adds one layer-map entry per PADS layer number: its number as the name
    // and the host layer of the table.
    void CopyLayerTable(ILayerMap* layerMap) const;

    uint8_t Kind;
    std::unique_ptr<TPADSImporterOption> Options;
    std::vector<TV7_Layer> LayerTable;
    std::unique_ptr<TPadsFileStructure> Structure;
};

// A PCB design (or, with library set, a PCB decal library) rebuilt as one
// host PCB document or PCB library.
class TPADSPCBFile : public TPADSFile {
    QUORIN_ADAPTED_CLASS(TPADSPCBFile, TPADSFile)
public:
    explicit TPADSPCBFile(const AnsiString& fileName, uint8_t kind = cPadsFilePcb);
    // The options step: the PCB options dialog where the plug-in has one;
    // without it the file's own options stand, as if confirmed.
    bool IsValid() override;
    void Analyze(IHandler_Status* status) override;
    void Import(IHandler_Status* status, ILogSection* logSection, const AnsiString& targetFolder,
                IProject* project) override;
    // The document the import writes, in targetFolder.
    AnsiString OutputName() const;
};

class TPADSPCBLibFile : public TPADSPCBFile {
    QUORIN_ADAPTED_CLASS(TPADSPCBLibFile, TPADSPCBFile)
public:
    explicit TPADSPCBLibFile(const AnsiString& fileName) : TPADSPCBFile(fileName, cPadsFilePcbLib) {}
};

// The PCB editor's road: the file read into the board the host opened for
// it (boardHandle, or the current board when 0), with the options dialog;
// teardrops follow when the options ask for them. Raises "Invalid PCB
// Document !" when no open PCB document has the file's name.
bool ImportFileIntoPcb(const AnsiString& fileName, void* boardHandle);

// ".ASC" with a PCB header gives a PCB file (a decal-library header too),
// ".TXT" with a Logic header a Logic file, else the library-header tests.
std::unique_ptr<TPADSFile> CreatePadsFile(const AnsiString& fileName);
std::unique_ptr<TPADSFile> CreatePadsLibraryFile(const AnsiString& fileName);
