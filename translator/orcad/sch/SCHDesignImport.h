// The schematic pages of a Capture design as host sheets: one ".SchDoc" per
// page of every view, named by the page-name manager, set up with the
// page's size, zones, grid and title block, filled by the page importer,
// cleared of its "PARAM" parts (whose shown parameters are the simulation's
// global parameters), saved and closed. The hierarchy pass runs before any
// sheet is made.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "PSpiceModelImport.h"
#include "PSpiceProfileImport.h"
#include "PageNameManager.h"
#include "SCHBaseImport.h"
#include "SCHPageImport.h"

struct IProject;

// The global parameters the "PARAM" parts of the sheets carry, in the
// order they were taken (name, text).
using TPageGlobalParameters = std::vector<std::pair<AnsiString, AnsiString>>;

class TSCHDesignImporter : public TSCHImporter {
public:
    TSCHDesignImporter(TDboDesign* design, const AnsiString& libraryFileName, IOrcadImporterOption* options,
                       IProject* project, const AnsiString& outputFolder, ILogSection* log, int progressAmount,
                       IHandler_Status* status);
    ~TSCHDesignImporter() override;

    void Import() override;
    // For every page, in view and page order, its document name; and the
    // simulation models its parts ask for.
    void ListPageDocuments(IStringsWrapper* documents, IStringsWrapper* models);

    bool PSpiceData() const { return FPSpiceData; }
    const TPageGlobalParameters& GlobalParameters() const { return FGlobals; }
    TPageNameManager& PageNames() { return FPageNames; }
    // The page being imported ("view/page"), empty between pages.
    const AnsiString& CurrentPage() const { return FCurrentPage; }

private:
    void ReservePageNames();
    ComPtr<ISch_Document> CreateSheetDocument(const AnsiString& viewName, TDboPage& page);
    void SetUpSheet(ISch_Document* sheet, TDboPage& page);
    void ImportPage(const AnsiString& viewName, TDboPage& page);
    void CollectGlobalParameters(ISch_Document* sheet);

    AnsiString FLibraryFileName;
    TSCHLibraryComponents FLibraryComponents;  // of every page
    AnsiString FOutputFolder;
    TPageNameManager FPageNames;
    ComPtr<IHandler_Status> FStatus;
    int FPagesShare;
    ComPtr<IProject> FProject;
    std::unique_ptr<TPSpiceModelImportManager> FModels;
    std::unique_ptr<TPSpiceSimulationProfileImportManager> FProfiles;
    bool FPSpiceData = false;
    TPageGlobalParameters FGlobals;
    AnsiString FCurrentPage;
};

// Runs the design import; pspiceData tells whether a part got a simulation
// model from its template. A failure passes on after the importer is freed;
// failedPage then names the page it stopped in ("view/page"), when any.
void ImportDesignSheets(TDboDesign& design, const AnsiString& libraryFileName, IOrcadImporterOption* options,
                        bool& pspiceData, IProject* project, const AnsiString& outputFolder, ILogSection* log,
                        int progressAmount, IHandler_Status* status, AnsiString* failedPage = nullptr,
                        TPageGlobalParameters* globals = nullptr);
void AnalyzeDesignSheets(TDboDesign& design, IStringsWrapper* documents, IStringsWrapper* models);
