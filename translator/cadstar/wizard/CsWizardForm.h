// The CADSTAR import wizard: nine pages from the design and library lists
// through analysis, reporting options, layer mapping and the output
// structure to the import run. The long steps run from messages the form
// posts to itself, so that their page paints first.
#pragma once

#include <cstdint>
#include <vector>

#include "CsImporterFile.h"
#include "ExtCtrls.h"
#include "StdCtrls.h"
#include "Rt_formsDialogs.h"
#include "StringSet.h"

class TCsLayerMappingFrame;
class TCsOutputLibraryFrame;
class TXPCheckBox;
class TXPPageControl;
class TXPProgressBar;
class TXPTabSheet;
class TXPWizard;
class TdxTreeList;

// The messages the wizard posts to itself on entering a page with work.
constexpr UINT cCsAnalyzeMessage = WM_USER + 1;       // 0x401
constexpr UINT cCsLayerMappingMessage = WM_USER + 2;  // 0x402
constexpr UINT cCsOutputMessage = WM_USER + 4;        // 0x404
constexpr UINT cCsImportMessage = WM_USER + 5;        // 0x405

enum class TCsWizardPage { Start, Design, Library, Analyze, Report, PCBMapping, IntLib, Output, Finish };

class TImporterWizardFormCadstar : public TWizardDialog {
public:
    // Mode 0 follows the import manager's own start page and has no welcome
    // page; any other mode starts with it.
    TImporterWizardFormCadstar(TComponent* owner, int32_t mode);
    ~TImporterWizardFormCadstar() override;

    // Lists a file of a kind the page takes (designs: layout and schematic
    // design archives; libraries: PCB and schematic library archives and
    // parts libraries); false for any other kind.
    bool AddDesignFile(const AnsiString& path);
    bool AddLibraryFile(const AnsiString& path);
    // Paths in order: listed ones are skipped, refused ones named in one
    // warning box.
    void AddDesignFiles(const std::vector<AnsiString>& paths);
    void AddLibraryFiles(const std::vector<AnsiString>& paths);
    // The listed file of a path (letter case ignored), or nullptr.
    TCsFile* FindFile(const AnsiString& path) const { return Files.Find(path); }
    // Lists a file object made elsewhere under its path (false when taken).
    bool AddFileObject(std::unique_ptr<TCsFile> file);
    bool HasLayerMapFiles() const;
    void UpdateWizardButtons();
    TCsWizardPage CurrentPage() const;

    TStringSet<TCsFile> Files;

    TXPWizard* Wizard_Importer;
    TXPPageControl* Pages;
    TXPTabSheet* Sheets[9] = {};
    TdxTreeList* Grid_Design;
    TdxTreeList* Grid_Library;
    TLabel* Label_AnalyzeFile;
    TLabel* Label_AnalyzeStatus;
    TXPProgressBar* Progress_AnalyzeStep;
    TXPProgressBar* Progress_AnalyzeAll;
    TXPCheckBox* CheckBox_LogErrors;
    TXPCheckBox* CheckBox_LogWarnings;
    TXPCheckBox* CheckBox_LogEvents;
    TCsLayerMappingFrame* fLayerMappingFrame;
    TCsOutputLibraryFrame* Frame_OutputLibrary;
    TLabel* Label_OutputProject;
    TLabel* Label_OutputStatus;
    TXPProgressBar* Progress_OutputStep;
    TXPProgressBar* Progress_OutputAll;

protected:
    void WndProc(TMessage& message) override;
    void DoShow() override;

private:
    void BuildPages();
    TCsWizardPage PageAt(int index) const;
    void PageChanging(int oldPage, int& newPage);
    void PageChanged(int oldPage, int newPage);
    void AddFiles(bool designs);
    void AddPaths(const std::vector<AnsiString>& paths, bool designs);
    void RemoveSelected(TdxTreeList* grid);
    void FillGrids();
    void DropFiles(HDROP drop);
    void AnalyzeFiles();
    void CollectLayerMapFiles(TStrings& list) const;
    void SetUpOutput();
    void RunImport();

    int32_t mode_;
    TPanel* panels_[9] = {};
    TPoint hintPoint_{-1, -1};
    bool busy_ = false;
};

// The wizard in a mode, owned by the caller.
TImporterWizardFormCadstar* CreateCadstarWizardForm(int32_t mode);
