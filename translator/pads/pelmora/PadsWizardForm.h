// The PADS import wizard's form: twelve pages (eleven in mode 0, after the
// import manager's own start page) over TPadsWizardState, from the design
// and library lists through the analysis, the report and default options,
// the per-file layer mapping and the output structure to the import run.
// The long steps run from messages the form posts to itself once their page
// is shown.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "ExtCtrls.h"
#include "PadsWizardState.h"
#include "Rt_formsDialogs.h"
#include "StdCtrls.h"

class TMenuItem;
class TPopupMenu;
class TXPCheckBox;
class TXPDirectoryEdit;
class TXPEdit;
class TXPPageControl;
class TXPProgressBar;
class TXPTabSheet;
class TXPWizard;
class TdxTreeList;
class TdxTreeListNode;
class TPADSImporterPreference;

// The wizard's own messages, handled once the page change is complete.
constexpr UINT cPadsAnalyseMessage = WM_USER + 1;
constexpr UINT cPadsMappingMessage = WM_USER + 2;
constexpr UINT cPadsProjectsMessage = WM_USER + 3;
constexpr UINT cPadsLibrariesMessage = WM_USER + 4;
constexpr UINT cPadsImportMessage = WM_USER + 5;

// What "&Edit Mapping" opens for a board or decal library: true on OK, with
// the options and layer table stored into the file. Without one set the
// button does nothing.
// A plain function pointer, set by the plug-in's start-up (see PadsTranslator.h).
using TPadsMappingEditor = bool (*)(TPADSFile& file);
extern TPadsMappingEditor PadsMappingEditor;

class TImporterWizardFormPads : public TWizardDialog {
public:
    TImporterWizardFormPads(TComponent* owner, int32_t mode);
    ~TImporterWizardFormPads() override;

    // The Add buttons' road: a listed path does nothing, an unrecognised one
    // is warned about; the new file or nullptr.
    TPADSFile* AddDesignFile(const AnsiString& path);
    TPADSFile* AddLibraryFile(const AnsiString& path);
    int32_t GetDesignCount() const { return state_->DesignCount(); }
    int32_t GetLibraryCount() const { return state_->LibraryCount(); }

    void LoadFromPreference(const TPADSImporterPreference& preference);
    // Every option through its setter (a locked option keeps its value).
    void SaveToPreference(TPADSImporterPreference& preference) const;

    TPadsWizardState& State() { return *state_; }
    TPadsWizardPage CurrentPage() const;
    void UpdateButtons();

    TXPWizard* Wizard_PADS;
    TXPPageControl* Pages;
    TXPTabSheet* Sheets[cPadsWizardPageCount];  // by TPadsWizardPage; the start page is nullptr in mode 0
    TdxTreeList* Tree_Design;
    TdxTreeList* Tree_Library;
    TdxTreeList* Tree_PCBMapping;
    TdxTreeList* Tree_Project;
    TdxTreeList* Tree_IntLib;
    TLabel* Label_AnalyzeFile;
    TLabel* Label_AnalyzeStatus;
    TXPProgressBar* Progress_AnalyzeStep;
    TXPProgressBar* Progress_AnalyzeOverall;
    TLabel* Label_OutputProject;
    TLabel* Label_OutputFile;
    TLabel* Label_OutputStatus;
    TXPProgressBar* Progress_OutputStep;
    TXPProgressBar* Progress_OutputOverall;
    TXPCheckBox* CheckBox_LogErrors;
    TXPCheckBox* CheckBox_LogWarnings;
    TXPCheckBox* CheckBox_LogEvents;
    TXPCheckBox* CheckBox_PadMidValues;
    // The eleven board options in their order (see the .cpp).
    TXPCheckBox* CheckBox_Board[11];
    TXPEdit* Edit_PullBack;
    TXPDirectoryEdit* Edit_ProjectDirectory;
    TXPDirectoryEdit* Edit_LibraryDirectory;
    TPopupMenu* Menu_Project;

protected:
    void WndProc(TMessage& message) override;

private:
    void BuildPages();
    void BuildFilePages();
    void BuildOptionPages();
    void BuildOutputPages();
    TWinControl* PagePanel(TPadsWizardPage page) const { return pagePanels_[static_cast<int>(page)]; }
    TPadsWizardPage PageAt(int index) const;
    void PageChanging(int oldPage, int& newPage);
    void PageChanged(int oldPage, int newPage);
    void SetBusy(bool busy);
    void Analyse();
    void FillMappingPage();
    void EditMapping();
    void FillProjectPage();
    void FillLibraryPage();
    void RunImport();
    void AddFiles(bool designs);
    void RemoveSelectedFiles(TdxTreeList* tree);
    void AddFileNode(TdxTreeList* tree, TdxTreeListNode* parent, TPADSFile* file, bool withMessages);
    void FillFileTree(TdxTreeList* tree, const TStringList& files, bool withMessages);
    void ResetProjectStructure();
    TdxTreeListNode* AddProjectNode(TProject* project);
    void CreateProject();
    void RenameProject();
    void RemoveSelectedProjects();
    void AddDesignsToProject();
    void RemoveSelectedDesigns();
    TProject* ProjectDropTarget(TdxTreeListNode* target);
    void DropOnProject(TdxTreeListNode* target);

    int32_t mode_;
    TPanel* pagePanels_[cPadsWizardPageCount] = {};
    std::unique_ptr<TPadsWizardState> state_;
    TPoint hintPoint_{-1, -1};
    bool busy_ = false;
};

// The wizard in a mode, owned by the caller.
TImporterWizardFormPads* CreatePadsWizardForm(int32_t mode);
