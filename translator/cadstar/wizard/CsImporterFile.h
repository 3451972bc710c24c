// The import files of Corbel: one object per CADSTAR source file, owning the
// file's parsed record tree. Analysis parses the file, fills the layer map
// of PCB archives and lists the documents the file will produce; the import
// creates, fills and saves those documents.
#pragma once

#include <memory>

#include "CsLayerMap.h"
#include "CsPart.h"
#include "CsPcbDesignArchive.h"
#include "CsSchDesignArchive.h"
#include "CsSchDesignTranslate.h"
#include "ImporterFile.h"

struct ISch_Document;

class TCsFile : public TImporterFile {
    QUORIN_ADAPTED_CLASS(TCsFile, TImporterFile)
public:
    TCsFile(const AnsiString& fileName, uint8_t kind) : TImporterFile(fileName), Kind(kind) {}
    // Whether the host's file road can import the file on its own: true for
    // the kinds with a road of their own; the others raise their reason.
    bool IsValid() override;
    virtual bool HasLayerMap() const { return false; }  // 3

    uint8_t Kind = 0;  // CADSTAR file kind (cfk...)
    // What the reader could not read, for the import's log.
    std::vector<AnsiString> ReadProblems;

protected:
    // Empty when the file road imports this kind, else why it does not.
    virtual AnsiString RefusalReason() const;
    // The name the import gives the document of the host kind ("PCBLIB",
    // "PCB", "SCHLIB", "SCH"): the source's file name with the host's
    // extension of that kind.
    AnsiString OutputName(const AnsiString& hostKind) const;
    // Reads the file into a node tree and hands the child record of the
    // root name to parse; false when the file cannot be read. Records that
    // follow the root record at the top of the file (its parentheses closed
    // it early) are handed to strays when it is given, else left out; either
    // is a read problem.
    bool ReadArchive(const char* rootName, const std::function<void(TNode&)>& parse,
                     const std::function<void(TNode&)>& strays = nullptr);
    // The reader's problems as warnings in the section.
    void LogReadProblems(ILogSection* section) const;
};

class TLayerMapFile : public TCsFile {
    QUORIN_ADAPTED_CLASS(TLayerMapFile, TCsFile)
public:
    using TCsFile::TCsFile;
    bool HasLayerMap() const override { return true; }
    TCsLayerMap LayerMap;
};

// A PCB library or layout archive: the shared PCB archive road.
class TPcbArchiveFile : public TLayerMapFile {
    QUORIN_ADAPTED_CLASS(TPcbArchiveFile, TLayerMapFile)
public:
    using TLayerMapFile::TLayerMapFile;
    void Analyze(IHandler_Status* status) override;
    virtual TCsPcbArchive& PcbArchive() = 0;

protected:
    AnsiString RefusalReason() const override { return {}; }
    // Creates the host document of the kind for the output name, hands its
    // board or library to translate and saves and closes it.
    void ImportDocument(const char* hostKind, const AnsiString& createText, const AnsiString& saveText,
                        IHandler_Status* status, ILogSection* section, const AnsiString& folder, IProject* project,
                        const std::function<bool(const AnsiString& path)>& translate);
};

class TPcbLibraryArchive : public TPcbArchiveFile {
    QUORIN_ADAPTED_CLASS(TPcbLibraryArchive, TPcbArchiveFile)
public:
    explicit TPcbLibraryArchive(const AnsiString& fileName) : TPcbArchiveFile(fileName, cfkPcbLibrary) {}
    void Import(IHandler_Status* status, ILogSection* logSection, const AnsiString& targetFolder,
                IProject* project) override;
    TCsPcbArchive& PcbArchive() override { return Archive; }
    TCsPcbArchive Archive;
};

class TPcbDesignArchive : public TPcbArchiveFile {
    QUORIN_ADAPTED_CLASS(TPcbDesignArchive, TPcbArchiveFile)
public:
    explicit TPcbDesignArchive(const AnsiString& fileName) : TPcbArchiveFile(fileName, cfkPcbLayout) {}
    void Import(IHandler_Status* status, ILogSection* logSection, const AnsiString& targetFolder,
                IProject* project) override;
    TCsPcbArchive& PcbArchive() override { return Archive; }
    TCsPcbDesignArchive Archive;
};

// A schematic library archive: only a source of symbols for the parts
// libraries of a wizard run; its own import does nothing.
class TSchLibraryArchive : public TCsFile {
    QUORIN_ADAPTED_CLASS(TSchLibraryArchive, TCsFile)
public:
    explicit TSchLibraryArchive(const AnsiString& fileName) : TCsFile(fileName, cfkSchLibrary) {}
    void Analyze(IHandler_Status* status) override;
    TCsSchArchive Archive;

protected:
    AnsiString RefusalReason() const override;
};

class TSchDesignArchive : public TCsFile {
    QUORIN_ADAPTED_CLASS(TSchDesignArchive, TCsFile)
public:
    explicit TSchDesignArchive(const AnsiString& fileName) : TCsFile(fileName, cfkSchDesign) {}
    // Lists one schematic document per sheet.
    void Analyze(IHandler_Status* status) override;
    // One saved schematic sheet per sheet of the archive, in file order.
    void Import(IHandler_Status* status, ILogSection* logSection, const AnsiString& targetFolder,
                IProject* project) override;
    TCsSchDesignArchive Archive;

protected:
    AnsiString RefusalReason() const override { return {}; }

private:
    // The document file names of the sheets, in file order, made unique;
    // with the names of their template documents after them when asked.
    std::vector<AnsiString> SheetFileNames(std::vector<AnsiString>* templates = nullptr) const;
    // The sheet's template document beside it, holding copies of the frame
    // components that the template object kept for the sheet holds.
    void BuildTemplate(TSchSheetTarget& target, const AnsiString& folder, ILogSection* section);
};

// A parts library: its parts become one schematic library once they are
// resolved against the symbol archives of the same wizard run.
class TPartLibrary : public TCsFile {
    QUORIN_ADAPTED_CLASS(TPartLibrary, TCsFile)
public:
    explicit TPartLibrary(const AnsiString& fileName) : TCsFile(fileName, cfkPartsLibrary) {}
    void Analyze(IHandler_Status* status) override;
    // Resolves every part's symbols against the schematic archives and its
    // footprint against the PCB archives (linking the footprint to the
    // part); lists the schematic library when a part resolved.
    void ResolveLibraries(const std::vector<TCsArchive*>& schArchives, const std::vector<TCsPcbArchive*>& pcbArchives);
    // One saved schematic library with a component per resolved part, when
    // any part resolved; nothing otherwise.
    void Import(IHandler_Status* status, ILogSection* logSection, const AnsiString& targetFolder,
                IProject* project) override;
    TCsPartLib PartLib;
    int32_t ResolvedCount = 0;

protected:
    AnsiString RefusalReason() const override;
};

// The import file of a file's CADSTAR kind; none for kind 0 and footprint
// text files.
std::unique_ptr<TCsFile> CreateCsFile(const AnsiString& fileName);
