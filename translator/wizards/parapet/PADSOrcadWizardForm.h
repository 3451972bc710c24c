// The "OrCAD and PADS Import Wizard" form: sixteen pages (fifteen in mode 0,
// after the import manager's own start page) over TPADSOrcadWizardState,
// from the design and library lists through the analysis, the report,
// schematic, PSpice and PCB options, the PADS layer mapping and the output
// structure to the import run. The long steps run from messages the form
// posts to itself once their page is shown.
#pragma once

#include <cstdint>
#include <memory>

#include "ExtCtrls.h"
#include "FrameChangeNotify.h"
#include "PADSOrcadWizardState.h"
#include "Rt_formsDialogs.h"
#include "StdCtrls.h"

class TMenuItem;
class TOutputLibraryFrame;
class TPopupMenu;
class TdxTreeListNode;
class TPADSOrcadImporterPreference;
class TSCHCommonOptionFrame;
class TSCHSheetOptionFrame;
class TXPCheckBox;
class TXPDirectoryEdit;
class TXPEdit;
class TXPPageControl;
class TXPProgressBar;
class TXPRadioButton;
class TXPTabSheet;
class TXPWizard;
class TdxTreeList;

// The form's own messages, handled once the page change is complete.
constexpr UINT cPADSOrcadAnalyseMessage = WM_USER + 1;   // 1025
constexpr UINT cPADSOrcadMappingMessage = WM_USER + 2;   // 1026
constexpr UINT cPADSOrcadProjectsMessage = WM_USER + 3;  // 1027
constexpr UINT cPADSOrcadLibrariesMessage = WM_USER + 4; // 1028
constexpr UINT cPADSOrcadImportMessage = WM_USER + 5;    // 1029

class TImporterWizardFormPADSOrcad : public TWizardDialog {
public:
    // Mode 0 follows the import manager's start page; mode 1 opens alone.
    // The files are made by factory (CreatePADSOrcadFile when none).
    TImporterWizardFormPADSOrcad(TComponent* owner, int32_t mode, TPADSOrcadWizardState::TFactory factory = nullptr);
    ~TImporterWizardFormPADSOrcad() override;

    // The Add buttons' road: a warning for a listed or unrecognised path;
    // true when the file was listed.
    bool AddDesignFile(const AnsiString& path);
    bool AddLibraryFile(const AnsiString& path);
    // An existing folder not yet listed joins the PSpice list; any other
    // that is not listed is warned about.
    void AddPSpiceFolder(const AnsiString& folder);

    void PreferencesToControls(const TPADSOrcadImporterPreference& preference);
    void ControlsToPreferences(TPADSOrcadImporterPreference& preference) const;

    TPADSOrcadWizardState& State() { return *state_; }
    int CurrentPage() const;
    void UpdateButtons();
    int32_t Mode() const { return mode_; }

    TXPWizard* Wizard_Importer;
    TXPPageControl* Pages;
    TXPTabSheet* Sheets[cPADSOrcadPageCount];  // by page; the start page is nullptr in mode 0
    TdxTreeList* Grid_Design;
    TdxTreeList* Grid_Library;
    TdxTreeList* Grid_PSpiceLibDir;
    TdxTreeList* TreeList_PCBMapping;
    TdxTreeList* TreeList_Project;
    TLabel* Label_AnalyzeFile;
    TLabel* Label_AnalyzeStatus;
    TXPProgressBar* Progress_AnalyzeStep;
    TXPProgressBar* Progress_AnalyzeAll;
    TXPCheckBox* CheckBox_LogErrors;
    TXPCheckBox* CheckBox_LogWarnings;
    TXPCheckBox* CheckBox_LogEvents;
    TSCHCommonOptionFrame* Frame_SCHCommonOption;
    TSCHSheetOptionFrame* Frame_SCHSheetOption;
    TLabel* Label_PSpiceOption;
    TXPCheckBox* ChkBx_PadMidValuesToLargest;
    TXPCheckBox* Chkbx_Board[11];  // the PCB page's boxes in their order
    TXPEdit* Edit_PlanePullbackDistance;
    TXPRadioButton* Radio_GroupAsProject;
    TXPRadioButton* Radio_GroupAsPackage;
    TXPCheckBox* CheckBox_CompileAsIntLib;
    TXPDirectoryEdit* DirEdit_ProjectDir;
    TPopupMenu* PopupMenu_Project;
    TOutputLibraryFrame* Frame_OutputLibrary;
    TLabel* Label_OutputProject;
    TLabel* Label_OutputStatus;
    TXPProgressBar* Progress_OutputStep;
    TXPProgressBar* Progress_OutputAll;
    TLabel* Label_FinishText;
    // The logs with errors or warnings, opened at Finish.
    TStringList LogFiles;

protected:
    void WndProc(TMessage& message) override;

private:
    void BuildPages();
    void BuildFilePages();
    void BuildOptionPages();
    void BuildOutputPages();
    TWinControl* PagePanel(int page) const { return pagePanels_[page]; }
    int PageAt(int index) const;
    void PageChanging(int oldPage, int& newPage);
    void PageChanged(int oldPage, int newPage);
    void LeavePage(int page);
    void SetBusy(bool busy);
    void Analyse();
    void FillMappingPage();
    void EditMapping();
    void FillProjectPage();
    void FillLibraryPage();
    void RunImport();
    void Finish();
    void AddFiles(bool designs);
    void RemoveSelectedFiles(TdxTreeList* tree);
    void FillFileList(TdxTreeList* tree, bool designs);
    void ResetProjectStructure();
    TdxTreeListNode* AddProjectNode(TProject* project);
    void AddProjectFileNode(TdxTreeListNode* projectNode, TImporterFile* file);
    void CreateProject();
    void RenameProject();
    void RemoveSelectedProjects();
    void AddDesignsToProject();
    void RemoveSelectedDesigns();
    TProject* ProjectDropTarget(TdxTreeListNode* target);
    void DropOnProject(TdxTreeListNode* target);
    bool NextAllowed(int page) const;

    // Told by the output library frame that its folder changed.
    struct TFrameListener : IFrameChangeNotify {
        explicit TFrameListener(TImporterWizardFormPADSOrcad* form) : Form(form) {}
        HRESULT QueryInterface(REFIID iid, void** out) override {
            if (!out) return E_POINTER;
            *out = nullptr;
            if (iid != IUnknown::IID && iid != IFrameChangeNotify::IID) return E_NOINTERFACE;
            *out = static_cast<IFrameChangeNotify*>(this);
            return S_OK;
        }
        ULONG AddRef() override { return 1; }
        ULONG Release() override { return 1; }
        HRESULT FrameChanged() override {
            Form->UpdateButtons();
            return S_OK;
        }
        TImporterWizardFormPADSOrcad* Form;
    };

    int32_t mode_;
    TFrameListener frameListener_{this};
    TPanel* pagePanels_[cPADSOrcadPageCount] = {};
    std::unique_ptr<TPADSOrcadWizardState> state_;
    std::unique_ptr<TPADSOrcadProjectManager> projects_;
    TStringList pspiceFolders_;
    TPoint hintPoint_{-1, -1};
    bool busy_ = false;
};

// A new wizard form without owner.
TImporterWizardFormPADSOrcad* CreatePADSOrcadWizardForm(int32_t mode, TPADSOrcadWizardState::TFactory factory = nullptr);
