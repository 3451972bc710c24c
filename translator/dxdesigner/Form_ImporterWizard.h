// The DxDesigner import wizard: project and library folders added (button,
// folder browser or a drop from the shell), analysed, the report and common
// options, linked libraries per project folder, the workspaces and PCB
// projects arranged below an output folder, the output libraries, and the
// import run. The long steps run from messages the form posts to itself,
// so that their page is shown first.
#pragma once

#include <cstdint>
#include <memory>

#include "FrameChangeNotify.h"
#include "ProjectManager_DxDesigner.h"
#include "ExtCtrls.h"
#include "Rt_formsDialogs.h"
#include "StdCtrls.h"

class TCommonOptionFrame;
class TDxDesignerFile;
class TDxDesignerImporterPreference;
class TInstalledLibraryFrame;
class TOutputLibraryFrame;
class TXPCheckBox;
class TXPDirectoryEdit;
class TXPPageControl;
class TXPProgressBar;
class TXPTabSheet;
class TXPWizard;
class TdxTreeList;
class TdxTreeListNode;

// The pages in order.
enum class TDxWizardPage : int {
    Start, Design, Library, Analyze, Report, CommonOption, InstalledLibrary, Project, IntLib, Output, Finish
};
constexpr int cDxWizardPageCount = 11;

// The messages the wizard posts to itself.
constexpr UINT cDxAnalyzeMessage = WM_USER + 1;         // 1025
constexpr UINT cDxPrepareProjectMessage = WM_USER + 3;  // 1027
constexpr UINT cDxPrepareLibraryMessage = WM_USER + 4;  // 1028
constexpr UINT cDxExecuteImportMessage = WM_USER + 5;   // 1029

class TImporterWizardForm : public TWizardDialog, public IFrameChangeNotify {
public:
    // Mode 0 follows the import manager's own start page and has no welcome
    // page; other modes start with it.
    TImporterWizardForm(TComponent* owner, int32_t mode);
    ~TImporterWizardForm() override;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT FrameChanged() override;

    // A listed path or a folder not of the kind is refused with a warning;
    // the new file or nullptr.
    TDxDesignerFile* AddDesignFolder(const AnsiString& path);
    TDxDesignerFile* AddLibraryFolder(const AnsiString& path);
    int32_t GetDesignFolderCount() const;
    int32_t GetLibraryFolderCount() const;
    // Library folders, then the linked libraries of design folders that
    // import theirs, once per folder path (the first wins): path -> file.
    void GetLibraryFiles(TStrings& list) const;
    int32_t GetLibraryFileCount() const;
    void LoadOptions(const TDxDesignerImporterPreference& preference);
    void SaveOptions(TDxDesignerImporterPreference& preference) const;
    void UpdateButtons();
    void Analyze();
    void PrepareProjectPage();
    void PrepareLibraryPage();
    void ExecuteImport();
    void ResetStructure();

    TDxWizardPage CurrentPage() const;
    // The folder files by path (owned).
    const TStringList& Folders() const { return folders_; }
    TDxDesignerProjectManager& Workspaces() { return workspaces_; }
    // The folders whose import failed in the last run.
    const TStringList& FailedFolders() const { return failed_; }

    TXPWizard* Wizard_Importer;
    TXPPageControl* Pages;
    TXPTabSheet* Sheets[cDxWizardPageCount];  // the start page is nullptr in mode 0
    TdxTreeList* Grid_Design;
    TdxTreeList* Grid_Library;
    TdxTreeList* TreeList_Project;
    TXPDirectoryEdit* DirEdit_ProjectDir;
    TLabel* Label_AnalyzeFolder;
    TLabel* Label_AnalyzeStatus;
    TXPProgressBar* Progress_AnalyzeStep;
    TXPProgressBar* Progress_AnalyzeOverall;
    TLabel* Label_OutputProject;
    TLabel* Label_OutputStatus;
    TXPProgressBar* Progress_OutputStep;
    TXPProgressBar* Progress_OutputOverall;
    TXPCheckBox* CheckBox_LogErrors;
    TXPCheckBox* CheckBox_LogWarnings;
    TXPCheckBox* CheckBox_LogEvents;
    TCommonOptionFrame* Frame_CommonOption;
    TInstalledLibraryFrame* Frame_InstalledLibrary;
    TOutputLibraryFrame* Frame_OutputLibrary;

protected:
    void WndProc(TMessage& message) override;
    void DoShow() override;

private:
    void BuildPages();
    void BuildFolderPages();
    void BuildOptionPages();
    void BuildOutputPages();
    TWinControl* PagePanel(TDxWizardPage page) const { return pagePanels_[static_cast<int>(page)]; }
    TDxWizardPage PageAt(int index) const;
    void PageChanging(int oldPage, int& newPage);
    void PageChanged(int oldPage, int newPage);
    TDxDesignerFile* AddFolder(const AnsiString& path, bool design);
    void BrowseFolder(bool design);
    void RemoveSelectedFolders(TdxTreeList* tree);
    void DropFiles(HDROP drop);
    void SetBusy(bool busy);
    void SetIcon(TdxTreeListNode* node, const AnsiString& name) const;
    TdxTreeListNode* AddFolderNode(TdxTreeListNode* workspaceNode, TDxDesignerFile* file);
    // The workspace a dragged folder node may be dropped into over target,
    // or nullptr when the drop is refused.
    TProject* DropTarget(TdxTreeListNode* target, bool copy);
    void DropOnWorkspace(TdxTreeListNode* target);

    int32_t mode_;
    TPanel* pagePanels_[cDxWizardPageCount] = {};
    TPoint hintPoint_{-1, -1};
    TStringList folders_;  // path -> TDxDesignerFile, owned
    TDxDesignerProjectManager workspaces_;
    TStringList failed_;
    bool busy_ = false;
};

// The wizard in a mode, owned by the caller.
TImporterWizardForm* CreateDxDesignerWizardForm(int32_t mode);
