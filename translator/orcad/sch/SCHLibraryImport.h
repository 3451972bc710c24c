// The host schematic library every Capture import writes first:
// "<file>_Library.SchLib" in the output folder, one host component per
// library component of the database (its parts and packages, pins, aliases,
// graphics, footprint and simulation model) and one per title-block symbol.
// The page import places parts from it by name; the body size it needs
// travels in hidden "Quorin-Right"/"Quorin-Bottom" parameters, which the
// clean-up pass removes once the pages are done.
#pragma once

#include <memory>

#include "PSpiceModelImport.h"
#include "SCHBaseImport.h"

struct IProject;

// The library's file name, without folder, for a design or library file.
AnsiString DesignLibraryFileName(const AnsiString& designFileName);

// Writes the library. libraryFileName is empty when the database holds
// neither components nor symbols; pspiceData tells whether a component got
// a simulation model from its template. withModels extracts the PSpice
// models the components ask for.
void ImportDesignLibrary(TDboDesign& design, IOrcadImporterOption* options, IHandler_Status* status,
                         AnsiString& libraryFileName, bool& pspiceData, bool withModels, IProject* project,
                         const AnsiString& outputFolder, ILogSection* log, int progressAmount);
// The library the import would write (into documents) and the models its
// components ask for (into models, when given).
void AnalyzeDesignLibrary(TDboDesign& design, IStringsWrapper* documents, IStringsWrapper* models);

class TSCHLibraryImporter : public TSCHImporter {
public:
    TSCHLibraryImporter(TDboDesign* design, IOrcadImporterOption* options, ILogSection* log, ISch_Document* library,
                        IHandler_Status* status, int progressAmount, bool withModels, IProject* project);
    ~TSCHLibraryImporter() override;
    void Import() override;
    bool PSpiceData() const { return FPSpiceData; }

private:
    void Advance(int done, int total, int& reached);

    ComPtr<ISch_Document> FDocument;
    ComPtr<ISch_Lib> FLibrary;
    ComPtr<IHandler_Status> FStatus;
    int FProgressShare;
    std::unique_ptr<TPSpiceModelImportManager> FModels;
    bool FPSpiceData = false;
};

// Imports into the library's current component; coordinates as the base
// gives them (Y negated, scaled, no sheet offset).
class TSCHBaseLibraryComponentImporter : public TSCHCommonImporter {
public:
    TSCHBaseLibraryComponentImporter(TDboDesign* design, ISch_Document* library, ILogSection* log,
                                     IOrcadImporterOption* options);
    virtual ComPtr<ISch_Pin> ImportPin(TDboPin& pin, TDboLibPartPin* partPin);

protected:
    void ImportViewPins(TDboLibBaseView& view, TDboLibPart* part);
    void AddPinMarker(TDboPin& pin);
    void OrientPinByBody(ISch_Pin* pin);
    void AddBodySize(const AnsiString& suffix, int16_t right, int16_t bottom);

    ComPtr<ISch_Component> FComponent;
};

class TSCHLibraryComponentImporter : public TSCHBaseLibraryComponentImporter {
public:
    TSCHLibraryComponentImporter(TDboDesign* design, ISch_Document* library, ILogSection* log,
                                 IOrcadImporterOption* options, TDboLibComponent* component,
                                 TPSpiceModelImportManager* models);
    void Import() override;
    bool PSpiceData() const { return FPSpiceData; }

private:
    void ImportPackageViews(TDboLibPart* part, TDboLibPackage& package);
    void AddFootprint(const AnsiString& name, const AnsiString& map, bool current);
    // The footprints, pin maps and current footprint the part info's properties hold.
    void ImportFootprints(TDboLibPartInfo& info);

    TDboLibComponent* FLibComponent;
    TPSpiceModelImportManager* FModels;
    bool FPSpiceData = false;
};

class TSCHLibrarySymbolImporter : public TSCHBaseLibraryComponentImporter {
public:
    TSCHLibrarySymbolImporter(TDboDesign* design, ISch_Document* library, ILogSection* log,
                              IOrcadImporterOption* options, TDboLibSymbol* symbol);
    void Import() override;
    ComPtr<ISch_Pin> ImportPin(TDboPin& pin, TDboLibPartPin* partPin) override;

private:
    TDboLibSymbol* FSymbol;
};
