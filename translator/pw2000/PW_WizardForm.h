// The Plexwrighter 2000 import wizard: circuits are listed, the library and
// model paths set, the circuits analysed and arranged into PCB projects
// below an output folder, and imported: first both libraries into one
// library project, then each project with its circuit, each with its log.
// The long steps run from messages the form posts to itself, so that their
// page is shown first.
#pragma once

#include <cstdint>
#include <memory>

#include "ProjectManager.h"
#include "ExtCtrls.h"
#include "Rt_formsDialogs.h"
#include "StdCtrls.h"

class TDocIconManager;
class TPopupMenu;
class TPW2000File;
class TPW2000ImporterPreference;
class TXPCheckBox;
class TXPDirectoryEdit;
class TXPFileNameEdit;
class TXPPageControl;
class TXPProgressBar;
class TXPTabSheet;
class TXPWizard;
class TdxTreeList;
class TdxTreeListNode;

enum class TPWWizardPage { Start, Design, Library, Analyze, Report, Project, Output, Finish };
constexpr int cPWWizardPageCount = 8;

constexpr UINT cPWAnalyzeMessage = 1025;
constexpr UINT cPWPrepareProjectsMessage = 1026;
constexpr UINT cPWImportMessage = 1027;

// A wizard project holds at most one circuit.
class TPWProject : public TProject {
public:
    using TProject::TProject;
    bool CanAddFile(TImporterFile* file) override;
    AnsiString BaseName;
};

class TPWProjectManager : public TProjectManager {
public:
    using TProjectManager::TProjectManager;
    TProject* CreateProject(const AnsiString& name) override { return new TPWProject(name); }
};

class TImporterWizardFormPW2000 : public TWizardDialog {
public:
    // Mode 0 (the import manager's) starts on the design page, mode 1 (one
    // file, and the minimum size) on the welcome page.
    TImporterWizardFormPW2000(TComponent* owner, int32_t mode);
    ~TImporterWizardFormPW2000() override;
    void AfterConstruction() override;

    void LoadOptions(const TPW2000ImporterPreference& preference);
    void StoreOptions(TPW2000ImporterPreference& preference);
    // The Add button's road: a listed path does nothing, a file that is not
    // a circuit is warned about; the new file or nullptr.
    TPW2000File* AddDesignFile(const AnsiString& path);
    void SetUserLibPath(const AnsiString& path);
    void SetDeviceLibPath(const AnsiString& path);

    TPWWizardPage CurrentPage() const;
    void UpdateButtons();
    int32_t Mode() const { return mode_; }
    // The files whose import failed in the last run.
    const TStringList& FailedFiles() const { return failed_; }

    TXPWizard* Wizard_Importer;
    TXPPageControl* Pages;
    TXPTabSheet* Sheets[cPWWizardPageCount] = {};
    TdxTreeList* Grid_Design;
    TXPCheckBox* Chkbx_DeviceLib;
    TXPCheckBox* Chkbx_UserLib;
    TXPCheckBox* Chkbx_Model;
    TXPFileNameEdit* FileEd_DeviceLib;
    TXPFileNameEdit* FileEd_UserLib;
    TXPDirectoryEdit* DirEd_Model;
    TXPDirectoryEdit* DirEd_ZYPLib;
    TXPDirectoryEdit* DirEd_ZYPModel;
    TLabel* Label_AnalyzeFile;
    TLabel* Label_AnalyzeStatus;
    TXPProgressBar* Progress_AnalyzeStep;
    TXPProgressBar* Progress_AnalyzeAll;
    TXPCheckBox* CheckBox_LogErrors;
    TXPCheckBox* CheckBox_LogWarnings;
    TXPCheckBox* CheckBox_LogEvents;
    TXPDirectoryEdit* DirEdit_ProjectDir;
    TdxTreeList* TreeList_Project;
    TPopupMenu* PopupMenu_Project;
    TLabel* Label_OutputProject;
    TLabel* Label_OutputFile;
    TLabel* Label_OutputStatus;
    TXPProgressBar* Progress_OutputStep;
    TXPProgressBar* Progress_OutputAll;

    // Path -> owned circuit file, sorted.
    TStringList Designs;
    std::unique_ptr<TPW2000File> UserLibFile;
    std::unique_ptr<TPW2000File> DeviceLibFile;
    TPWProjectManager Projects;

protected:
    void WndProc(TMessage& message) override;

private:
    void BuildPages();
    void BuildLibraryPage(TWinControl* page);
    void PageChanging(int oldPage, int& newPage);
    void PageChanged(int oldPage, int newPage);
    TPWWizardPage PageAt(int index) const;
    void AddDesigns();
    void RemoveDesigns();
    void FillDesignTree();
    void Analyze();
    void PrepareProjects();
    void ResetProjectStructure();
    TdxTreeListNode* AddProjectNode(TProject* project);
    TdxTreeListNode* AddDesignNode(TdxTreeListNode* projectNode, TPW2000File* file);
    void CreateProject();
    void RenameProject();
    void RemoveSelectedProjects();
    void AddDesignsToProject();
    void RemoveSelectedDesigns();
    TProject* DropTarget(TdxTreeListNode* target);
    void Drop(TdxTreeListNode* target);
    void ExecuteImport();
    void ImportLibraries(TPW2000ImporterPreference& preference, IHandler_Status* status, TXPProgressBar* overall);
    void ImportProjects(TPW2000ImporterPreference& preference, IHandler_Status* status, TXPProgressBar* overall);
    bool libraryChecked() const;

    int32_t mode_;
    TPanel* pagePanels_[cPWWizardPageCount] = {};
    TPoint hintPoint_{-1, -1};
    bool busy_ = false;
    TStringList failed_;
};

// The wizard in a mode, owned by the caller.
TImporterWizardFormPW2000* CreatePW2000WizardForm(int32_t mode);
