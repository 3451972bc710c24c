// What the Y-ZAN import wizard holds and the long steps it runs, apart from
// its pages: the design and library lists, which pages the listed files
// need, the analysis, the output projects and library folders, and the
// import run with one Y-ZAN log report per project or library.
//
// Every file object is made, cloned and freed through the plug-in's server
// and reached as the Y-ZAN importer interfaces only. A file whose analysis
// or import raises is reported (the import in its own log section) and
// passed over: the others still run and the step returns, so the pages can
// give the buttons back.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "Classes.h"
#include "RT_Importer_YZAN.h"
#include "YZANImptPreference.h"
#include "YZANWizardProjects.h"

// The wizard's pages, in order (the welcome page is left out in mode 0).
enum class TYZANWizardPage {
    Start, Design, Library, Analyze, PCBNaming, SCHNaming, Report, PCBMapping, Project, IntLib, Output, Finish
};
constexpr int cYZANWizardPageCount = 12;

// The option controls as the wizard reads them: a temporary preference for
// the previews, the plug-in's own when the import runs.
struct TYZANWizardOptions {
    TOption_Importer Importer;
    TOption_Report Report;
};

// One footprint or component naming example row.
struct TYZANNamingExample {
    AnsiString FileName;
    AnsiString Component;
    AnsiString Source;   // pattern:graphics, or the symbol names
    AnsiString NewName;
    int32_t HelpIndex = 0;
};

// One library on the output-library page.
struct TYZANLibraryOutput {
    AnsiString OutputName;  // file name with the output library's extension
    void* Object = nullptr;
    bool Database = false;
};

// Where the import run shows how far it got (any may be empty).
struct TYZANImportProgress {
    std::function<void(const AnsiString&)> Project;
    std::function<void(const AnsiString&)> File;
    std::function<void()> Repaint;
};

class TYZANWizardState {
public:
    TYZANWizardState();
    // Frees every listed file object through the server, then the projects.
    ~TYZANWizardState();
    TYZANWizardState(const TYZANWizardState&) = delete;
    TYZANWizardState& operator=(const TYZANWizardState&) = delete;

    // A name already listed (letter case ignored) gives empty and no
    // warning. A file the server does not make, or one of another kind
    // (designs: kinds 0 and 1; libraries: kind 3), gives empty and the
    // warning to show.
    ComPtr<IYZANImporter_AsciiFile> AddDesignFile(const AnsiString& fileName, AnsiString& warning);
    ComPtr<IYZANImporter_AsciiFile> AddLibraryFile(const AnsiString& fileName, AnsiString& warning);
    // Frees the listed file of that name (either list); the projects keep
    // their copies.
    void RemoveFile(const AnsiString& fileName);
    bool IsListed(const AnsiString& fileName, bool designs) const;

    int32_t DesignCount() const { return DesignFiles.Count(); }
    int32_t LibraryCount() const { return LibraryFiles.Count(); }
    ComPtr<IYZANImporter_AsciiFile> DesignFile(int32_t index) const;
    ComPtr<IYZANImporter_AsciiFile> LibraryFile(int32_t index) const;
    bool HasDesignKind(uint8_t kind) const;
    bool HasLibraryKind(uint8_t kind) const;

    // Whether the page is passed over in that direction of travel.
    bool IsPageSkipped(TYZANWizardPage page, bool forward) const;
    // Whether Next may leave the page; the mapping page asks the frame.
    bool IsNextAllowed(TYZANWizardPage page, int32_t unmappedLayers) const;

    // Leaving the library page: every library takes the output library type
    // and is analysed again next time.
    void ApplyOutputLibraryType(uint8_t type);
    // Leaving the naming page: every file takes the name pattern (not the
    // output library type).
    void ApplyNamePattern(const TOption_Importer& pattern);

    // Analyses every design, then every library; overall (when given) runs
    // over the file count and onFile is told each file before it runs. A
    // file that raises adds "<file>: <reason>" to problems.
    void Analyse(IHandler_Status* status, IHandler_Status* overall,
                 const std::function<void(const AnsiString&)>& onFile, TStrings& problems);

    // The footprint examples (k = 1..3, libraries first, then boards, then
    // the other designs) and the component examples of the libraries.
    std::vector<TYZANNamingExample> FootprintExamples(const TOption_Importer& pattern) const;
    std::vector<TYZANNamingExample> ComponentExamples() const;

    // The (file name, object) of every board and every library, in list
    // order, as the layer-mapping frame takes them.
    void MappingFiles(TStrings& files) const;

    // The designs' common folder (else empty) and the default structure.
    void BuildProjects();
    void ResetProjectStructure();
    // The libraries' common folder (else empty) and the output names.
    std::vector<TYZANLibraryOutput> BuildLibraryOutput();
    static AnsiString LibraryOutputName(IYZANImporter_AsciiFile* file);
    // "Integrated Libraries", "Database Libraries" or both joined by " and ".
    static AnsiString LibraryColumnCaption(const std::vector<TYZANLibraryOutput>& outputs);

    // Writes the options into the plug-in's preference, then imports every
    // project with files and every library, each into a new "Imported ..."
    // folder of its output folder with its log report. A file that fails is
    // logged in its own section and named in problems; a project the host
    // refused is named there too. Nothing raises out of the run.
    void ExecuteImport(const TYZANWizardOptions& options, IHandler_Status* status, IHandler_Status* overall,
                       const TYZANImportProgress& progress, TStrings& problems);

    // File name -> address of the file object (owned through the server);
    // sorted, letter case ignored.
    TStringList DesignFiles;
    TStringList LibraryFiles;
    yzanwizard::TProjectManager Projects;
    AnsiString ProjectOutputDirectory;
    AnsiString LibraryOutputDirectory;

private:
    ComPtr<IYZANImporter_AsciiFile> AddFile(TStringList& list, const AnsiString& fileName, bool designs,
                                            AnsiString& warning);
    bool HasKind(const TStringList& list, uint8_t kind) const;
};

// The option controls' switches into and out of the plug-in's preference.
void ReadPluginOptions(TYZANWizardOptions& options);
void WritePluginOptions(const TYZANWizardOptions& options);
