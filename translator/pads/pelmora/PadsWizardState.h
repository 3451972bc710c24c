// What the PADS import wizard holds and the long steps it runs, apart from
// its pages: the design and library lists, which pages the listed files
// need, the analysis, the default options handed to the boards and decal
// libraries, the output projects with their default structure, the library
// output, and the import run with one log report per project.
//
// A file whose analysis or import raises is written into its own log
// section (the import) or named in the problems (both) and passed over: the
// other files still run and the step returns, so the pages can give the
// buttons back.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "Classes.h"
#include "ProjectManager.h"
#include "RT_Importer.h"

class TPADSFile;
class TPADSImporterOption;
class TLogReportOption;
class TPADS_SchDecalLibFile;

// The wizard's pages, in order (the welcome page is left out in mode 0).
enum class TPadsWizardPage {
    Start, Design, Library, Analyze, Report, PCBOption, PCBBoardOption, PCBMapping, Project, IntLib, Output, Finish
};
constexpr int cPadsWizardPageCount = 12;

// A wizard project takes PCB and Logic designs, each path once.
class TPadsProject : public TProject {
public:
    using TProject::TProject;
    bool CanAddFile(TImporterFile* file) override;
    // The file name (without folder and extension) the default structure
    // made the project for; empty for a project the user made.
    AnsiString BaseName;
};

class TPadsProjectManager : public TProjectManager {
public:
    // Projects take the host's extension of "PCBPROJECT".
    TPadsProjectManager();
    TProject* CreateProject(const AnsiString& name) override;
    TPadsProject* Project(int32_t index) const { return static_cast<TPadsProject*>(GetProject(index)); }
};

// Where the import run shows how far it got (any may be empty).
struct TPadsImportProgress {
    std::function<void(const AnsiString&)> Project;
    std::function<void(const AnsiString&)> File;
};

class TPadsWizardState {
public:
    TPadsWizardState();
    ~TPadsWizardState();
    TPadsWizardState(const TPadsWizardState&) = delete;
    TPadsWizardState& operator=(const TPadsWizardState&) = delete;

    // A path already listed (letter case ignored) gives nullptr and no
    // warning. A file of no kind the list takes (designs: PCB and Logic;
    // libraries: decal, CAE decal and part-type libraries) gives nullptr and
    // the warning to show.
    TPADSFile* AddDesignFile(const AnsiString& path, AnsiString& warning);
    TPADSFile* AddLibraryFile(const AnsiString& path, AnsiString& warning);
    // Takes the file out of its list and of every project, and frees it.
    void RemoveFile(const AnsiString& path);
    int32_t DesignCount() const { return DesignFiles.Count(); }
    int32_t LibraryCount() const { return LibraryFiles.Count(); }
    TPADSFile* DesignFile(int32_t index) const;
    TPADSFile* LibraryFile(int32_t index) const;
    bool HasDesignKind(uint8_t kind) const;
    bool HasLibraryKind(uint8_t kind) const;

    // Whether the page has nothing to ask for the files listed.
    bool IsPageSkipped(TPadsWizardPage page) const;
    // Whether Next may leave the page: a file listed (library page), every
    // layer of every mapping row mapped, files in the projects and an
    // existing output folder where there is output.
    bool IsNextAllowed(TPadsWizardPage page) const;
    // The entries of the file's layer table from 1 on that hold no layer.
    static int32_t UnmappedLayerCount(const TPADSFile& file);
    // "<path> (n Layer Unmapped)" / "... Layers Unmapped)", or the path.
    static AnsiString MappingRowText(const TPADSFile& file);

    // Every design, then every PCB decal library; with a part-type library
    // also every CAE decal library and then every part-type library (which
    // takes the CAE decal libraries for its analysis). Overall (when given)
    // runs over the files analysed, onFile is told each one. A file that
    // raises adds "<path>: <reason>" to problems.
    void Analyse(IHandler_Status* status, IHandler_Status* overall,
                 const std::function<void(const AnsiString&)>& onFile, TStrings& problems);

    // The boards (then the decal libraries) the mapping page lists; each
    // takes the default options through its own setters first.
    std::vector<TPADSFile*> MappingFiles(const TPADSImporterOption& defaults) const;

    // The designs' common folder (else empty) and the default structure.
    void BuildProjects();
    // Designs in path order: each joins the first project (in name order)
    // whose base name begins its file name (letter case ignored), or gets a
    // project of its own.
    void ResetProjectStructure();
    // "PADS Libraries." + the project extension.
    AnsiString LibraryProjectName() const;
    // The decal libraries, then the part-type libraries; the library folder
    // is their common folder (else empty).
    std::vector<TPADSFile*> BuildLibraryOutput();

    // Imports every project with files, then the libraries, each into a new
    // "Imported ..." folder of its output folder with its log report
    // (log options applied). A file that fails is logged in its section and
    // named in problems; a project the host refused is named there too.
    void ExecuteImport(const TLogReportOption& logOptions, IHandler_Status* status, IHandler_Status* overall,
                       const TPadsImportProgress& progress, TStrings& problems);

    // Paths with their files (owned), sorted, letter case ignored.
    TStringList DesignFiles;
    TStringList LibraryFiles;
    TPadsProjectManager Projects;
    AnsiString ProjectOutputDirectory;
    AnsiString LibraryOutputDirectory;

private:
    TPADSFile* AddFile(TStringList& list, const AnsiString& path, bool designs, AnsiString& warning);
    std::vector<TPADSFile*> LibrariesOfKind(uint8_t kind) const;
    // One host project in a new folder of baseFolder with its report.
    void ImportOneProject(const AnsiString& name, const AnsiString& baseFolder, const AnsiString& sectionPrefix,
                          const std::vector<std::pair<TPADSFile*, std::function<void(TPADSFile&)>>>& files,
                          const TLogReportOption& logOptions, IHandler_Status* status, IHandler_Status* overall,
                          const TPadsImportProgress& progress, TStrings& problems);
};

// "Design file '<path>' not recognized." and the programs whose files the
// wizard reads (designs), or "Library file '<path>' not recognized.".
AnsiString PadsNotRecognizedText(const AnsiString& path, bool design);
// A host length as the PADS dialogs show it: mils with at most three
// decimals (imperial) or millimetres with at most five, trailing zeros and
// point dropped, then "mil" or "mm".
AnsiString PadsLengthText(int32_t value, bool imperial);
