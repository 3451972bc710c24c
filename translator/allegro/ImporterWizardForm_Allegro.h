// The Allegro import wizard: nine pages (eight after the import manager's own
// start page) from the design list through the analysis, the report and PCB
// options, the layer mapping and the output projects to the import run. The
// long steps run from messages the form posts to itself once their page is
// shown; while one runs, every button is off and Cancel, closing and further
// step messages are ignored (the extract runs pump messages while they wait).
#pragma once

#include <cstdint>

#include "ExtCtrls.h"
#include "ProjectManager.h"
#include "Rt_formsDialogs.h"
#include "StdCtrls.h"

class TAllegroPCBFile;
class TLayerMappingFrameAllegro;
class TMenuItem;
class TPopupMenu;
class TXPCheckBox;
class TXPDirectoryEdit;
class TXPPageControl;
class TXPProgressBar;
class TXPRadioButton;
class TXPTabSheet;
class TXPWizard;
class TdxTreeList;
class TdxTreeListNode;

constexpr UINT cAllegroAnalyseMessage = WM_USER + 1;
constexpr UINT cAllegroMappingMessage = WM_USER + 2;
constexpr UINT cAllegroProjectMessage = WM_USER + 3;
constexpr UINT cAllegroIdleMessage = WM_USER + 4;
constexpr UINT cAllegroImportMessage = WM_USER + 5;

enum class TAllegroWizardPage { Start, Design, Analyze, Report, PCBOption, PCBMapping, Project, Output, Finish };
constexpr int cAllegroWizardPageCount = 9;

// An output project: BaseName is what the default grouping matches file
// names with (empty for a project the user made).
class TAllegroProject : public TProject {
public:
    using TProject::TProject;
    // An Allegro design (kind below 2) not yet in the project.
    bool CanAddFile(TImporterFile* file) override;
    bool AddFileIfNew(TAllegroPCBFile* design);

    AnsiString BaseName;
};

class TAllegroProjectManager : public TProjectManager {
public:
    TAllegroProjectManager();
    TProject* CreateProject(const AnsiString& name) override;
    TAllegroProject* Project(int32_t index) const { return static_cast<TAllegroProject*>(GetProject(index)); }
};

class TImporterWizardFormAllegro : public TWizardDialog {
public:
    TImporterWizardFormAllegro(TComponent* owner, int32_t mode);
    ~TImporterWizardFormAllegro() override;

    // A listed path does nothing; an unrecognised file is warned about. The
    // new design (owned by the wizard) or nullptr.
    TAllegroPCBFile* AddDesign(const AnsiString& path);
    int32_t GetDesignCount() const { return Designs.Count(); }
    TAllegroWizardPage CurrentPage() const;
    void UpdateWizardButtons();
    void LoadOptions();
    void SaveOptions();
    // True while the analysis or the import runs.
    bool Running() const { return running_; }

    // Path -> TAllegroPCBFile (owned), sorted without case.
    TStringList Designs;
    TAllegroProjectManager Projects;
    TPoint HintPoint{-1, -1};
    // The point the project menu was opened for (tree client coordinates);
    // (-1, -1) when it was opened from the button.
    TPoint ProjectMenuPoint{-1, -1};
    // How many analysis runs started (each step message that was acted on).
    int32_t AnalysisRuns = 0;

    TXPWizard* Wizard_Importer;
    TXPPageControl* Pages;
    TXPTabSheet* Sheets[cAllegroWizardPageCount];  // Sheets[0] is nullptr in mode 0
    TdxTreeList* Grid_Design;
    TLabel* Label_AnalyzeFile;
    TLabel* Label_AnalyzeStatus;
    TXPProgressBar* Progress_AnalyzeStep;
    TXPProgressBar* Progress_AnalyzeAll;
    TXPCheckBox* CheckBox_LogErrors;
    TXPCheckBox* CheckBox_LogWarnings;
    TXPCheckBox* CheckBox_LogEvents;
    TXPRadioButton* Rb_PolygonConnectDirect;
    TXPRadioButton* Rb_PolygonConnectRelief;
    TXPRadioButton* Rb_PlaneConnectDirect;
    TXPRadioButton* Rb_PlaneConnectRelief;
    TXPCheckBox* Xb_ImportAutoCutouts;
    TLayerMappingFrameAllegro* fLayerMappingFrame;
    TXPDirectoryEdit* DirEdit_ProjectDir;
    TdxTreeList* TreeList_Project;
    TButton* Button_ProjectMenu;
    TPopupMenu* PopupMenu_Project;
    TMenuItem* MenuItem_ProjectRename;
    TMenuItem* MenuItem_ProjectAddFile;
    TLabel* Label_OutputProject;
    TLabel* Label_OutputFile;
    TLabel* Label_OutputStatus;
    TXPProgressBar* Progress_OutputStep;
    TXPProgressBar* Progress_OutputAll;

    // The project page (ImporterWizardProjects_Allegro.cpp).
    void SetupProjectPage();
    void MenuItem_ReorganizeClick();
    void MenuItem_ProjectAddClick();
    void MenuItem_ProjectRenameClick();
    void MenuItem_ProjectRemoveClick();
    void MenuItem_ProjectAddFileClick();
    void MenuItem_ProjectRemoveFileClick();
    // The project a dragged design row may go to over node, or nullptr.
    TAllegroProject* DropTarget(TdxTreeListNode* dragged, TdxTreeListNode* node, bool ctrl) const;
    void DropDesign(TdxTreeListNode* dragged, TdxTreeListNode* node, bool ctrl);

protected:
    void WndProc(TMessage& message) override;

private:
    void BuildPages();
    void BuildOptionPages();
    void BuildOutputPages();
    TWinControl* PagePanel(TAllegroWizardPage page) const { return pagePanels_[static_cast<int>(page)]; }
    TAllegroWizardPage PageAt(int index) const;
    int IndexOf(TAllegroWizardPage page) const;
    bool HasPcbDesigns() const;

    void Button_DesignAddClick();
    void Button_DesignRemoveClick();
    void PageChanging(int oldPage, int& newPage);
    void PageChanged(int oldPage, int newPage);
    void AnalyzeDesigns();
    void FillLayerMapping();
    void RunImport();

    TdxTreeListNode* AddProjectNode(TAllegroProject* project);
    TdxTreeListNode* AddDesignNode(TdxTreeListNode* projectNode, TAllegroPCBFile* design);
    TdxTreeListNode* ProjectNodeAtMenuPoint() const;

    int32_t mode_;
    TPanel* pagePanels_[cAllegroWizardPageCount] = {};
    bool running_ = false;
};

// The wizard in a mode, owned by the caller.
TImporterWizardFormAllegro* CreateAllegroWizardForm(int32_t mode);
