// What the combined wizard decides, apart from its controls: the listed
// files (owned) and the warnings of adding them, which pages a set of files
// skips, when Next is allowed, the analysis of every file, the default
// project structure and the texts the pages show.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Classes.h"
#include "PADSOrcadFiles.h"

// The wizard's pages in order.
enum TPADSOrcadPage : int {
    pgStart, pgDesign, pgLibrary, pgAnalyze, pgReport, pgSCHCommonOption, pgSCHSheetOption, pgPSpiceOption,
    pgPADSOption, pgPCBOption, pgPCBMapping, pgIntLibOption, pgProject, pgIntLib, pgOutput, pgFinish,
    cPADSOrcadPageCount
};

constexpr const char* cPADSOrcadWizardCaption = "OrCAD and PADS Import Wizard";

class TPADSOrcadWizardState {
public:
    // Makes the files through factory (CreatePADSOrcadFile by default).
    using TFactory = std::function<TPADSOrcadFile*(const AnsiString& path)>;
    explicit TPADSOrcadWizardState(TFactory factory = nullptr);
    // Frees every file, which gives its borrowed file back.
    ~TPADSOrcadWizardState();
    TPADSOrcadWizardState(const TPADSOrcadWizardState&) = delete;
    TPADSOrcadWizardState& operator=(const TPADSOrcadWizardState&) = delete;

    // Empty when the file was listed; else the warning to show. A file of
    // the other list's kind, or none, is freed at once.
    AnsiString AddDesignFile(const AnsiString& path);
    AnsiString AddLibraryFile(const AnsiString& path);
    void RemoveFile(const AnsiString& path);

    int32_t FileCount() const { return files_.Count(); }
    TPADSOrcadFile* File(int32_t index) const;  // in path order
    TPADSOrcadFile* FindFile(const AnsiString& path) const;
    bool HasKind(uint8_t kind) const;
    bool HasDesigns() const { return HasKind(0) || HasKind(2); }
    bool HasLibraries() const { return HasKind(1) || HasKind(3); }
    // Files of kinds 0 and 2 (designs) or 1 and 3 (libraries), path ->
    // file, in path order.
    void DesignFiles(TStrings& list) const;
    void LibraryFiles(TStrings& list) const;

    // Whether the page is passed over for the files listed, moving forward
    // or back.
    bool SkipsPage(int page, bool forward) const;
    // Where a move from page towards target lands: skipped pages move it
    // one further in the same direction (never past the first or last page).
    int SettlePage(int from, int target, int firstPage) const;

    // Next on the mapping page: no PADS file has an unmapped layer.
    bool AllLayersMapped() const;
    // Next on the project page: no design, or projects holding files and an
    // output folder that exists (folderExists decides).
    bool ProjectPageComplete(const TProjectManager& projects, const AnsiString& folder,
                             const std::function<bool(const AnsiString&)>& folderExists) const;

    // Analyses every file in path order. A file whose analysis fails is
    // reported to failed (path, reason) and the next one goes on. An OrCAD
    // file that needs PSpice models sets ModelsRequired.
    void AnalyzeAll(IHandler_Status* status, const std::function<void(const AnsiString& path)>& starting,
                    const std::function<void(const AnsiString& path, const AnsiString& reason)>& failed);

    // The folder of every design file when they share one (letter case
    // ignored); else empty.
    AnsiString ProjectOutputFolder() const;
    // A project per OrCAD design (named after it), then the boards grouped
    // by name.
    void ResetStructure(TProjectManager& projects) const;

    bool ModelsRequired = false;
    int32_t DesignsNeedingModels = 0;
    int32_t LibrariesNeedingModels = 0;

private:
    AnsiString AddFile(const AnsiString& path, bool design);
    TFactory factory_;
    TStringList files_;  // path -> file (owned), sorted, letter case ignored
};

class TLogReportOption;

// The host's default extension of a document kind ("PCBPROJECT",
// "INTEGRATEDLIBRARY"), without the point; empty without a host.
AnsiString HostDefaultExtension(const AnsiString& kind);

// What an import run adds up: the errors and warnings of every project's
// log, and the logs that hold any (to open at Finish).
struct TPADSOrcadImportTotals {
    int32_t Errors = 0;
    int32_t Warnings = 0;
    TStringList LogFiles;
};

// Imports every project holding files into its own folder of outputFolder
// with its ".LOG" (one log report a project, with logOptions). A file whose
// import fails writes the reason into its log section and the next one goes
// on. With compile each new host project is compiled (a library package
// becomes an integrated library). Overall steps once per file; the files
// report to step.
void ImportPADSOrcadProjects(const TProjectManager& projects, const AnsiString& outputFolder,
                             const TLogReportOption& logOptions, IHandler_Status* overall, IHandler_Status* step,
                             bool compile, TPADSOrcadImportTotals& totals);

// "<path> (1 Layer Unmapped)", "<path> (3 Layers Unmapped)"; the path alone
// for none.
AnsiString PADSOrcadMappingRowText(const AnsiString& path, int32_t unmapped);
// The PSpice page's text after the analysis.
AnsiString PADSOrcadPSpiceText(int32_t designsNeeding, int32_t librariesNeeding, int32_t designCount,
                               int32_t libraryCount);
// The finish page's text for the counts of the whole import.
AnsiString PADSOrcadFinishText(int32_t errors, int32_t warnings);
