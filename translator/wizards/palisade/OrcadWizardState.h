// What the OrCAD import wizard holds and the long steps it runs, apart from
// its pages: the design and library file lists, the PSpice model folders,
// the output projects and their default structure, the analysis of every
// file and the import of every project with its log report.
//
// The pages show this state and call these steps; texts the user must be
// told (warnings, failures) come back to the caller, who shows them. A file
// whose analysis or import fails is reported and passed over: the other
// files still run, and the step always returns, so the wizard's buttons can
// be given back.
#pragma once

#include <cstdint>

#include "Classes.h"
#include "ProjectManager.h"
#include "RT_Importer.h"

class TOrcadFile;
class TOrcadImporterOption;
class TOrcadImporterPreference;

// A target project: at most one Capture design (kind 0) and any number of
// boards (kind 2).
class TOrcadProject : public TProject {
public:
    using TProject::TProject;
    bool CanAddFile(TImporterFile* file) override;

    // The base name of the design the project was made for; empty for a
    // project the user made.
    AnsiString Key;
};

class TOrcadProjectManager : public TProjectManager {
public:
    // Projects take the host's extension of "PCBPROJECT".
    TOrcadProjectManager();
    TProject* CreateProject(const AnsiString& name) override;
    TOrcadProject* Project(int32_t index) const { return static_cast<TOrcadProject*>(GetProject(index)); }
};

// The wizard's pages, in order.
enum class TOrcadWizardPage {
    Start, Design, Library, Analyze, Report, SCHOption, SCHSheetOption, SCHObjectOption, PSpiceOption, PCBOption,
    PCBMapping, IntLibOption, PlacementOutlineOption, Project, IntLib, Output, Finish
};

// What an import run gave.
struct TOrcadImportOutcome {
    int32_t Errors = 0;
    int32_t Warnings = 0;
    // Why the run stopped early (the host refused a project); empty when it
    // ran to the end.
    AnsiString Failure;
};

class TOrcadWizardState {
public:
    TOrcadWizardState();
    ~TOrcadWizardState();
    TOrcadWizardState(const TOrcadWizardState&) = delete;
    TOrcadWizardState& operator=(const TOrcadWizardState&) = delete;

    // A path already listed gives nullptr and no warning. A file no loader
    // takes, or one of a kind that belongs to the other list, gives nullptr
    // and the warning to show ("Design file '<path>' not recognized.").
    TOrcadFile* AddDesignFile(const AnsiString& path, AnsiString& warning);
    TOrcadFile* AddLibraryFile(const AnsiString& path, AnsiString& warning);
    // Takes the file out of its list and of every project, and frees it.
    void RemoveFile(const AnsiString& path);
    int32_t DesignCount() const { return DesignFiles.Count(); }
    int32_t LibraryCount() const { return LibraryFiles.Count(); }
    TOrcadFile* DesignFile(int32_t index) const;
    TOrcadFile* LibraryFile(int32_t index) const;
    // Whether a list holds a file of the kind (designs 0 and 2, libraries 1 and 3).
    bool HasKind(uint8_t kind) const;

    // Whether the page has nothing to ask for the files listed (a Capture
    // page without designs, the PCB pages without boards, ...).
    bool IsPageSkipped(TOrcadWizardPage page) const;
    // Whether Next may leave the page: some file listed (library page), every
    // layer mapped, an existing output folder where there is output.
    bool IsPageComplete(TOrcadWizardPage page) const;
    // Layers of the listed boards and PCB libraries that no host layer takes.
    int32_t UnmappedLayerCount() const;

    // False with nothing changed when listed; false with the warning
    // ("Folder path '<path>' is not valid.") when the folder does not exist.
    bool AddPSpiceDirectory(const AnsiString& path, AnsiString& warning);

    // Analyses every design, then every library file. Overall (when given)
    // runs over the file count, file status shows each file's own progress.
    // A failing file adds "<path>: <reason>" to problems.
    void Analyse(IHandler_Status* fileStatus, IHandler_Status* overall, TStrings& problems);
    // The PSpice page's text once models are required, empty before.
    AnsiString PSpicePageText() const;

    // The project output folder (the designs' common folder, else empty)
    // and the default structure.
    void BuildProjects();
    // Every design in a project named after it, each board in the first
    // project (in name order) whose key begins its name, else its own.
    void ResetProjectStructure();
    // The library output folder (the libraries' common folder, else empty).
    void BuildLibraryOutput();
    // "Orcad Libraries." + the extension of a library package (grouping 1)
    // or of a PCB project.
    static AnsiString LibraryProjectName(const TOrcadImporterOption& option);

    // Imports every project with files, then the libraries, each into a new
    // "Imported <name>" folder of its output folder with its log report.
    // The preferences' options are copied into each file first. Logs that
    // counted errors or warnings join LogsToShow.
    TOrcadImportOutcome ExecuteImport(const TOrcadImporterPreference& preferences, IHandler_Status* fileStatus,
                                      IHandler_Status* overall);
    static AnsiString FinishText(int32_t errors, int32_t warnings);

    TStringList DesignFiles;   // paths with their files (owned), sorted
    TStringList LibraryFiles;  // the same for libraries
    TStringList PSpiceDirectories;
    TOrcadProjectManager Projects;
    bool ModelsRequired = false;
    int32_t DesignsNeedingModels = 0;
    int32_t LibrariesNeedingModels = 0;
    TStringList LogsToShow;
    AnsiString ProjectOutputDirectory;
    AnsiString LibraryOutputDirectory;

private:
    TOrcadFile* AddFile(TStringList& list, const AnsiString& path, bool designs, AnsiString& warning);
    // One host project in a new folder of baseFolder; answers false when the
    // host refused it (failure then says why).
    bool ImportOneProject(const AnsiString& name, const TStrings& files, const AnsiString& baseFolder,
                          const AnsiString& sectionPrefix, const TOrcadImporterPreference& preferences,
                          IHandler_Status* fileStatus, IHandler_Status* overall, bool compile,
                          TOrcadImportOutcome& outcome);
};
