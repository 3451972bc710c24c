// What reaches the schematic loader from outside: the design-file object
// the Y-ZAN PCB plug-in drives through IYZANImporter_AsciiFile, the two file
// checks, the design and library roads of the host's loader convention and
// the core import both share.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "AbstractObject.h"
#include "RT_Importer_YZAN.h"
#include "YZANImptPreference.h"

struct IProject;

namespace lintel {

// One footprint-naming example: component, pattern and pattern graphics.
class TPCBExample : public TAdaptedObject {
    QUORIN_ADAPTED_CLASS(TPCBExample, TAdaptedObject)
public:
    TPCBExample() = default;
    TPCBExample(const AnsiString& component, const AnsiString& pattern, const AnsiString& graphics)
        : ComponentName(component), PatternName(pattern), PatternGraphics(graphics) {}
    AnsiString ComponentName;
    AnsiString PatternName;
    AnsiString PatternGraphics;
};

// The loader's own copy of the Y-ZAN file object.
class TYZANAsciiFile : public TAdaptedObject {
    QUORIN_ADAPTED_CLASS(TYZANAsciiFile, TAdaptedObject)
public:
    TYZANAsciiFile(const AnsiString& fileName, uint8_t docKind);
    ~TYZANAsciiFile() override;

    // Prepares the ASCII file: a binary file is translated into a free
    // temporary one by the plug-in's converter (deleted with this object).
    virtual void Analyze(IHandler_Status* status);
    virtual void Import(IHandler_Status* status, IYZANImporter_LogSection* logSection, const AnsiString& folder,
                        IProject* project);
    virtual void AssignTo(TYZANAsciiFile& destination) const;
    virtual std::unique_ptr<TYZANAsciiFile> Clone() const = 0;

    int32_t ItemCount() const { return static_cast<int32_t>(Items.size()); }
    AnsiString GetItem(int32_t index) const;
    const AnsiString& GetAsciiFileName() const { return AsciiFileName; }

    AnsiString FileName;
    uint8_t DocKind;
    uint8_t Format = eYZANAscii;
    std::vector<AnsiString> Items;
    TOption_Importer ImporterOptions;
    bool Prepared = false;
    std::unique_ptr<TPCBExample> Examples[3];

protected:
    AnsiString AsciiFileName;
    bool OwnsAsciiFile = false;
};

class TYZANSCHDesignFile : public TYZANAsciiFile {
    QUORIN_ADAPTED_CLASS(TYZANSCHDesignFile, TYZANAsciiFile)
public:
    explicit TYZANSCHDesignFile(const AnsiString& fileName) : TYZANAsciiFile(fileName, eYZANSchematic) {}
    void Analyze(IHandler_Status* status) override;
    // Raises with the build's reason after the log and the project are saved.
    void Import(IHandler_Status* status, IYZANImporter_LogSection* logSection, const AnsiString& folder,
                IProject* project) override;
    std::unique_ptr<TYZANAsciiFile> Clone() const override;
};

// Maps the loader's adapters into its adapted-object manager (at load).
void MapLintelAdapters();

// The loader's parsers that exist now: every check and import frees its
// own before it returns, also when its build raised.
int32_t LiveParsers();

bool HasOrvelHeaderLine(const AnsiString& fileName);
bool IsYZANDesignFile(const AnsiString& fileName);
bool IsYZANLibraryFile(const AnsiString& fileName);
// The road of the plug-in's file objects, into the project and folder the
// plug-in made: the reason of a failed load or build, empty when done.
AnsiString ImportIntoProject(const AnsiString& asciiFileName, bool isDesign, IHandler_Status* status,
                             IYZANImporter_LogSection* logSection, const AnsiString& folder, IProject* project,
                             IYZANImporter_ImporterOption* options);
// A step run after the build, before the log is saved, with the document's
// log section; false when it failed.
using TLogStep = std::function<bool(IYZANImporter_LogSection* section)>;
// True when the build (and the step) ended without a failure.
bool ImportAsciiFile(const AnsiString& fileName, bool isDesign, const TLogStep& beforeLogSave = {});
// The two roads; false when the import failed (nothing happens, and true is
// answered, for a file that fails its check or a cancelled dialog).
bool ImportDesignFile(const AnsiString& fileName, const AnsiString& outputDirectory, bool resetPref,
                      const AnsiString& preferences);
bool ImportLibraryFile(const AnsiString& fileName, const AnsiString& outputDirectory, bool resetPref,
                       const AnsiString& preferences);

}  // namespace lintel
