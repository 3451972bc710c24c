// The Y-ZAN import wizard's form: twelve pages (eleven after the import
// manager's own start page) over TYZANWizardState, from the design and
// library lists through the analysis, the naming previews, the report
// options, the layer mapping and the output structure to the import run.
// The long steps run from messages the form posts to itself once their page
// is shown.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "ExtCtrls.h"
#include "FrameChangeNotify.h"
#include "StdCtrls.h"
#include "Rt_formsDialogs.h"
#include "YZANWizardState.h"

class TLayerMappingFrame;
class TdxTreeList;
class TdxTreeListNode;
class TMenuItem;
class TPopupMenu;
class TXPCheckBox;
class TXPComboBox;
class TXPDirectoryEdit;
class TXPPageControl;
class TXPProgressBar;
class TXPTabSheet;
class TXPWizard;

// The wizard's own messages: analysis, layer mapping, projects, libraries
// and the import, handled once the page change is complete.
constexpr UINT cYZANAnalyseMessage = WM_USER + 1;
constexpr UINT cYZANMappingMessage = WM_USER + 2;
constexpr UINT cYZANProjectsMessage = WM_USER + 3;
constexpr UINT cYZANLibrariesMessage = WM_USER + 4;
constexpr UINT cYZANImportMessage = WM_USER + 5;

class TImportOptionsFormPcb : public TWizardDialog, public IFrameChangeNotify {
public:
    // Mode 0 follows the import manager's own start page and has no welcome
    // page; any other mode starts with it.
    TImportOptionsFormPcb(TComponent* owner, int32_t mode);
    ~TImportOptionsFormPcb() override;

    // The form is not counted: it lives as long as its owner keeps it.
    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    // The layer-mapping frame changed a mapping.
    HRESULT FrameChanged() override;

    // One file for page 1 or 2: a name already listed does nothing; a file
    // the server does not make, or one of the wrong kind, is refused with a
    // warning box. The new file, or empty.
    ComPtr<IYZANImporter_AsciiFile> AddDesignFile(const AnsiString& fileName);
    ComPtr<IYZANImporter_AsciiFile> AddLibraryFile(const AnsiString& fileName);
    int32_t DesignFileCount() const { return state_->DesignCount(); }
    int32_t LibraryFileCount() const { return state_->LibraryCount(); }
    ComPtr<IYZANImporter_AsciiFile> GetDesignFile(int32_t index) const { return state_->DesignFile(index); }
    ComPtr<IYZANImporter_LIAFile> GetLibraryFile(int32_t index) const;

    // The option controls into options, and the plug-in's options into them.
    void ReadOptionControls(TYZANWizardOptions& options) const;
    void WriteOptionControls(const TYZANWizardOptions& options);

    TYZANWizardState& State() { return *state_; }
    TYZANWizardPage CurrentPage() const;
    void UpdateWizardButtons();

    TXPWizard* Wizard_YZAN;
    TXPPageControl* PageControl_Wizard;
    TXPTabSheet* Sheets[cYZANWizardPageCount];  // by TYZANWizardPage; Sheet_Start is nullptr in mode 0
    TdxTreeList* TreeList_YZANDesign;
    TdxTreeList* TreeList_YZANLib;
    TXPComboBox* ComboBox_OutputLibType;
    TLabel* Label_AnalyzeFile;
    TLabel* Label_AnalyzeStatus;
    TXPProgressBar* ProgressBar_AnalyzeStep;
    TXPProgressBar* ProgressBar_AnalyzeOverall;
    TXPComboBox* ComboBox_PCBNameHeader;
    TXPComboBox* ComboBox_PCBYZANName1;
    TXPComboBox* ComboBox_PCBNameBody1;
    TXPComboBox* ComboBox_PCBYZANName2;
    TXPComboBox* ComboBox_PCBNameBody2;
    TXPComboBox* ComboBox_PCBYZANName3;
    TXPComboBox* ComboBox_PCBNameFooter;
    TdxTreeList* Grid_PCBNameExample;
    TLabel* Label_PCBNameHelp;
    TLabel* Label_SCHName;
    TdxTreeList* Grid_SCHNameExample;
    TLabel* Label_SCHNameHelp;
    TXPCheckBox* CheckBox_LogAllErrors;
    TXPCheckBox* CheckBox_LogAllWarnings;
    TXPCheckBox* CheckBox_LogAllEvents;
    TXPCheckBox* CheckBox_LogChangedNames;
    TXPCheckBox* CheckBox_LogSkippedTokens;
    TLayerMappingFrame* Frame_PCBMapping;
    TXPDirectoryEdit* DirEdit_ProjectDir;
    TdxTreeList* TreeList_Project;
    TButton* Button_ProjectMenu;
    TPopupMenu* PopupMenu_Project;
    TMenuItem* MenuItem_RenameProject;
    TMenuItem* MenuItem_AddDesigns;
    TXPDirectoryEdit* DirEdit_IntLib;
    TdxTreeList* TreeList_IntLib;
    TLabel* Label_OutputProject;
    TLabel* Label_OutputFile;
    TLabel* Label_OutputStatus;
    TXPProgressBar* ProgressBar_OutputStep;
    TXPProgressBar* ProgressBar_OutputOverall;

    // The point the project menu was opened for (client coordinates of the
    // project tree).
    TPoint ProjectMenuPoint{-1, -1};

protected:
    void WndProc(TMessage& message) override;

private:
    void BuildPages();
    void BuildFilePages();
    void BuildNamingPages();
    void BuildOutputPages();
    TWinControl* PagePanel(TYZANWizardPage page) const { return pagePanels_[static_cast<int>(page)]; }
    TYZANWizardPage PageAt(int index) const;
    int IndexOf(TYZANWizardPage page) const;

    void PageChanging(int oldPage, int& newPage);
    void PageChanged(int oldPage, int newPage);
    // Runs a step of the wizard's own (the analysis, the import) with every
    // button off under the hourglass, names the files it lists in problems,
    // which "could not be " failedWhat, and moves on to the next page.
    void RunStep(const char* failedWhat, const std::function<void(TStrings& problems)>& step);
    void Analyse();
    void LoadLayerMapping();
    void EnterProjects();
    void EnterLibraries();
    void ExecuteImport();

    ComPtr<IYZANImporter_AsciiFile> AddListedFile(const AnsiString& fileName, bool designs);
    void AddFiles(bool designs);
    void RemoveSelectedFiles(bool designs);
    void UpdateFootprintExamples();
    void UpdateComponentExamples();
    void UpdateHelp(TdxTreeList* grid, TLabel* help, bool footprints);

    // The project page (the project structure and its commands).
    void ResetProjectStructure();
    TdxTreeListNode* AddProjectNode(yzanwizard::TProject* project);
    TdxTreeListNode* ProjectNodeAtMenuPoint() const;
    void CreateProject();
    void RenameProject();
    void RemoveSelectedProjects();
    void AddDesignsToProject();
    void RemoveSelectedDesigns();
    // The project a dragged file node may go to over node, or nullptr.
    yzanwizard::TProject* DropTarget(TdxTreeListNode* dragged, TdxTreeListNode* node, bool ctrl) const;
    void DropFile(TdxTreeListNode* dragged, TdxTreeListNode* node, bool ctrl);

    int32_t mode_;
    TPanel* pagePanels_[cYZANWizardPageCount] = {};
    std::unique_ptr<TYZANWizardState> state_;
    TPoint lastHintPoint_{-1, -1};
    bool busy_ = false;
};

// The wizard in a mode, owned by the caller.
TImportOptionsFormPcb* CreateYZANWizardForm(int32_t mode);
