// The OrCAD import wizard's form: seventeen pages over TOrcadWizardState,
// from the design and library lists through analysis, options, layer
// mapping and the output structure to the import run. The pages show the
// state and hand the user's choices to it; the long steps run from messages
// the form posts to itself, so that their page is shown first.
#pragma once

#include <cstdint>
#include <memory>

#include "OrcadFrames.h"
#include "OrcadWizardState.h"
#include "Rt_formsDialogs.h"

class TOrcadImporterPreference;
class TXPDirectoryEdit;
class TXPPageControl;
class TXPProgressBar;
class TXPTabSheet;
class TXPWizard;

// Messages the wizard posts to itself when a page with work is entered.
constexpr UINT cOrcadAnalyseMessage = WM_USER + 11;
constexpr UINT cOrcadImportMessage = WM_USER + 12;

class TImporterWizardFormOrcad : public TWizardDialog, public IOrcadMappingListener {
public:
    // Mode 0 follows the import manager's own start page and has no welcome
    // page; mode 1 starts with it.
    TImporterWizardFormOrcad(TComponent* owner, int32_t mode);
    ~TImporterWizardFormOrcad() override;

    // The Add buttons' road: a listed path does nothing, an unrecognised one
    // is warned about; the new file or nullptr.
    TOrcadFile* AddDesignFile(const AnsiString& path);
    TOrcadFile* AddLibraryFile(const AnsiString& path);
    int32_t DesignCount() const { return state_->DesignCount(); }
    int32_t LibraryCount() const { return state_->LibraryCount(); }
    // Warned about when the folder does not exist.
    bool AddPSpiceDirectory(const AnsiString& path);
    void PreferencesToControls(const TOrcadImporterPreference& preferences);
    void ControlsToPreferences(TOrcadImporterPreference& preferences);
    TOrcadWizardState& State() { return *state_; }

    // The page shown now.
    TOrcadWizardPage CurrentPage() const;
    void UpdateButtons();
    void MappingChanged() override { UpdateButtons(); }

    TXPWizard* Wizard_Orcad;
    TXPPageControl* Pages;
    TXPTabSheet* Sheets[17];  // by TOrcadWizardPage; the start page is nullptr in mode 0
    // Lists and trees
    TdxTreeList* Tree_Design;
    TdxTreeList* Tree_Library;
    TdxTreeList* Tree_PSpice;
    TdxTreeList* Tree_Project;
    TdxTreeList* Tree_IntLib;
    // Progress
    TLabel* Label_AnalyzeFile;
    TLabel* Label_AnalyzeStatus;
    TXPProgressBar* Progress_AnalyzeStep;
    TXPProgressBar* Progress_AnalyzeOverall;
    TLabel* Label_OutputProject;
    TLabel* Label_OutputFile;
    TLabel* Label_OutputStatus;
    TXPProgressBar* Progress_OutputStep;
    TXPProgressBar* Progress_OutputOverall;
    TLabel* Label_PSpiceText;
    TLabel* Label_FinishText;
    // Options
    TXPCheckBox* CheckBox_LogErrors;
    TXPCheckBox* CheckBox_LogWarnings;
    TXPCheckBox* CheckBox_LogEvents;
    TXPCheckBox* CheckBox_StripTitleBlocks;
    TXPCheckBox* CheckBox_EnableTitleBlocks;
    TXPComboBox* Combo_TitleBlockStyle;
    TXPEdit* Edit_PinSpacing;
    TXPCheckBox* CheckBox_ResizeSheet;
    TXPCheckBox* CheckBox_AutoPosition;
    TXPCheckBox* CheckBox_UnmarkManual;
    TXPComboBox* Combo_Junctions;
    TXPCheckBox* CheckBox_OrcadColours;
    TXPCheckBox* CheckBox_MaskRules;
    TXPCheckBox* CheckBox_PasteRules;
    TXPCheckBox* CheckBox_ViaUnderPad;
    TXPCheckBox* CheckBox_FreeVias;
    TXPComboBox* Combo_OnlineDRC;
    TSCHOptionFrame* Frame_SCHOption;
    TLayerMappingFrameOrcad* Frame_LayerMapping;
    TOutputLibraryOptionFrameOrcad* Frame_OutputLibraryOption;
    TPlacementOutlineOptionFrame* Frame_PlacementOutlineOption;
    TXPDirectoryEdit* Edit_ProjectDirectory;
    TXPDirectoryEdit* Edit_LibraryDirectory;
    TPopupMenu* Menu_Project;

protected:
    void WndProc(TMessage& message) override;

private:
    void BuildPages();
    // What a page's controls stand on.
    TWinControl* PagePanel(TOrcadWizardPage page) const;
    void BuildFilePages();
    void BuildOptionPages();
    void BuildOutputPages();
    void PageChanging(int oldPage, int& newPage);
    void PageChanged(int oldPage, int newPage);
    bool Skipped(TOrcadWizardPage page) const;
    TOrcadWizardPage PageAt(int index) const;
    void SetBusy(bool busy);
    void Analyse();
    void ExecuteImport();
    void Finish();
    void AddFiles(bool designs);
    void RemoveSelectedFiles(TdxTreeList* tree);
    void LoadLayerMapping();
    void ResetProjectStructure();
    void CreateProject();
    void RenameProject();
    void RemoveSelectedProjects();
    // The project a dragged file node may be dropped into over target (a
    // project or file node), or nullptr when the drop is refused.
    TProject* ProjectDropTarget(TdxTreeListNode* target);
    void DropOnProject(TdxTreeListNode* target);
    void RemoveSelectedDesigns();
    void AddDesignsToProject();
    void BuildLibraryOutput();
    // A node for a file, with its output documents as children.
    void AddFileNode(TdxTreeList* tree, TdxTreeListNode* parent, TOrcadFile* file);
    TdxTreeListNode* AddProjectNode(TProject* project);
    void FillFileTree(TdxTreeList* tree, const TStringList& files);

    int32_t mode_;
    TPanel* pagePanels_[17] = {};
    std::unique_ptr<TOrcadWizardState> state_;
    TPoint hintPoint_{-1, -1};
    bool busy_ = false;
};

// The wizard in a mode, owned by the caller.
TImporterWizardFormOrcad* CreateOrcadWizardForm(int32_t mode);
