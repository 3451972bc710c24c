// The Y-ZAN file objects: one file chosen for import, its document kind and
// format, the ASCII file that is parsed (a binary file is converted to a
// temporary one first), its analysis (the host documents it will produce)
// and its import into new host documents of a project folder.
#pragma once

#include <cstdint>
#include <memory>

#include "AbstractObject.h"
#include "Classes.h"
#include "RT_Importer_YZAN.h"
#include "YZANImptPreference.h"
#include "YZANLayerMap.h"

class TOrvelLibrary;

// One footprint-naming example: a component, its pattern and the pattern's
// graphics, as the library's example finders give them.
class TPCBExample : public TAdaptedObject {
    QUORIN_ADAPTED_CLASS(TPCBExample, TAdaptedObject)
public:
    void AssignTo(TPCBExample& destination) const;
    AnsiString ComponentName;
    AnsiString PatternName;
    AnsiString PatternGraphics;
};

// One component-naming example of a library, as the schematic loader fills
// it: the Y-ZAN component, the names of its symbols and the name the new
// schematic component gets.
class TSCHExample : public TAdaptedObject {
    QUORIN_ADAPTED_CLASS(TSCHExample, TAdaptedObject)
public:
    void AssignTo(TSCHExample& destination) const;
    AnsiString ComponentName;
    AnsiString SymbolNames;
    AnsiString NewComponentName;
};

// A temporary converted file on disk. Every file object made from the same
// conversion (a clone shares its original's) holds one reference; the file
// goes when the last holder does.
class TTemporaryAsciiFile {
public:
    explicit TTemporaryAsciiFile(const AnsiString& path) : Path(path) {}
    ~TTemporaryAsciiFile();
    TTemporaryAsciiFile(const TTemporaryAsciiFile&) = delete;
    TTemporaryAsciiFile& operator=(const TTemporaryAsciiFile&) = delete;
    const AnsiString Path;
};

class TYZANAsciiFile : public TAdaptedObject {
    QUORIN_ADAPTED_CLASS(TYZANAsciiFile, TAdaptedObject)
public:
    TYZANAsciiFile(const AnsiString& fileName, uint8_t docKind);
    ~TYZANAsciiFile() override = default;

    // ---- virtual operations
    // The base prepares the ASCII file only.
    virtual void Analyze(IHandler_Status* status);
    // The base does nothing.
    virtual void Import(IHandler_Status* status, IYZANImporter_LogSection* logSection, const AnsiString& folder,
                        IProject* project);
    // Copies into a destination of this object's class; nothing otherwise.
    virtual void AssignTo(TYZANAsciiFile& destination) const;
    virtual std::unique_ptr<TYZANAsciiFile> Clone() const;

    void AddItem(const AnsiString& name) { Items.Add(name); }
    void ClearItems() { Items.Clear(); }
    // Both analyse first; an index outside the list gives an empty text.
    int32_t ItemCount();
    AnsiString GetItem(int32_t index);
    // A plain ASCII name (not owned: never deleted).
    void SetAsciiFileName(const AnsiString& name);
    // Takes ownership of a temporary ASCII file at that path.
    void AdoptTemporaryAsciiFile(const AnsiString& path);
    const AnsiString& GetAsciiFileName() const { return AsciiFileName; }
    void SetFormat(uint8_t format) { Format = format; }
    // The next Analyze prepares (converts) and analyses again.
    void ResetAnalysis() { Prepared = false; }
    // Source nil frees the example of the slot (0 to 2); else the slot takes
    // a copy of its texts.
    void SetExample(const TPCBExample* source, int slot);
    // The examples the library's finders give; a slot whose finder finds
    // none keeps what it had.
    void TakeExamples(const TOrvelLibrary& library);

    AnsiString FileName;
    uint8_t DocKind;
    uint8_t Format = eYZANAscii;
    TStringList Items;
    TOption_Importer ImporterOptions;
    bool Prepared = false;
    std::unique_ptr<TPCBExample> Examples[3];

protected:
    void Prepare(IHandler_Status* status);
    bool SameClass(const TYZANAsciiFile& other) const { return other.ClassType() == ClassType(); }

    AnsiString AsciiFileName;
    std::shared_ptr<TTemporaryAsciiFile> Temporary;
};

class TYZANPCBDesignFile : public TYZANAsciiFile {
    QUORIN_ADAPTED_CLASS(TYZANPCBDesignFile, TYZANAsciiFile)
public:
    explicit TYZANPCBDesignFile(const AnsiString& fileName) : TYZANAsciiFile(fileName, eYZANPcb) {}
    void Analyze(IHandler_Status* status) override;
    void Import(IHandler_Status* status, IYZANImporter_LogSection* logSection, const AnsiString& folder,
                IProject* project) override;
    std::unique_ptr<TYZANAsciiFile> Clone() const override;
    void AssignTo(TYZANAsciiFile& destination) const override;

    TYZANLayerMap LayerMap;
    // The board document written by the last Import.
    AnsiString DocumentPath;
};

class TYZANNetListFile : public TYZANAsciiFile {
    QUORIN_ADAPTED_CLASS(TYZANNetListFile, TYZANAsciiFile)
public:
    explicit TYZANNetListFile(const AnsiString& fileName) : TYZANAsciiFile(fileName, eYZANNetlist) {}
    std::unique_ptr<TYZANAsciiFile> Clone() const override;
};

class TYZANLibraryFile : public TYZANAsciiFile {
    QUORIN_ADAPTED_CLASS(TYZANLibraryFile, TYZANAsciiFile)
public:
    explicit TYZANLibraryFile(const AnsiString& fileName) : TYZANAsciiFile(fileName, eYZANLibrary) {}
    void Analyze(IHandler_Status* status) override;
    void Import(IHandler_Status* status, IYZANImporter_LogSection* logSection, const AnsiString& folder,
                IProject* project) override;
    std::unique_ptr<TYZANAsciiFile> Clone() const override;
    void AssignTo(TYZANAsciiFile& destination) const override;

    // Source nil frees the symbol example of the slot (0 to 2); else the
    // slot takes a copy of its texts.
    void SetSCHExample(const TSCHExample* source, int slot);

    // The library's named layers with their host layers; the import takes
    // the host layer of each mapping back into the library's layer list.
    TYZANLayerMap LayerMap;
    // The symbol-naming examples the schematic loader found; none without it.
    std::unique_ptr<TSCHExample> SCHExamples[3];
    // The PCB library document written by the last Import.
    AnsiString LibraryPath;
};

// The file object for a file: by the converter's binary-file information,
// else by the first whole-text recogniser that accepts it; none otherwise.
std::unique_ptr<TYZANAsciiFile> CreateYZANFileObject(const AnsiString& fileName);

// The host's default extension of a document kind ("PcbDoc" for "PCB").
AnsiString DefaultExtension(const AnsiString& kind);
// folder + name, or, when a file is there already, the first free
// "<base> (n)<extension>" with n = 1, 2, ...: an existing document is never
// written over. A changed name is logged as an event in the section.
AnsiString UniqueDocumentPath(const AnsiString& folder, const AnsiString& name, IYZANImporter_LogSection* log);
// The line that says so.
AnsiString KeptDocumentNote(const AnsiString& name, const AnsiString& path);
