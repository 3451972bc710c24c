// The output-library page of the importer wizards: the libraries to import
// shown as a tree of output projects (project, library files, the documents
// each will produce) below an output folder edit. As one PCB project the
// libraries all go into "Libraries.<PCB project extension>"; as library
// packages they are grouped by name, and the user regroups them with the
// page's menu and by dragging (Ctrl held copies). The wizards that hold it
// are told when the folder or the structure changes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ExtCtrls.h"
#include "FrameChangeNotify.h"
#include "StdCtrls.h"

class TButton;
class TDocIconManager;
class TImporterFile;
class TMenuItem;
class TPopupMenu;
class TProject;
class TProjectManager;
class TXPDirectoryEdit;
class TdxTreeList;
class TdxTreeListNode;

class TOutputLibraryFrame : public TPanel {
public:
    TOutputLibraryFrame(TComponent* owner, TWinControl* parent);
    ~TOutputLibraryFrame() override;

    // Adds a listener told (FrameChanged) when the output folder or the
    // structure changes; not owned.
    void SetWizardForm(IFrameChangeNotify* wizard);
    // Keeps the files (path -> importer file, not owned) and lays them out:
    // groupOutputLibrary 1 groups them by name into library packages (the
    // menu and dragging rearrange them), else one PCB project takes them
    // all. The output folder becomes the files' folder when they share one,
    // else it is emptied. Icons may be nullptr.
    void Setup(int32_t groupOutputLibrary, TDocIconManager* icons, const TStrings& files);
    // One PCB project of every file; the output folder is left as it is.
    void Setup(TDocIconManager* icons, const TStrings& files);
    // The output folder edit names a folder that exists.
    bool IsValid() const;
    bool HasOutputDirectory() const { return IsValid(); }
    // The output folder, and each project of the page as a project of the
    // same name in manager (when the name is free) with the same files.
    void DistributeLibraries(AnsiString& outputFolder, TProjectManager& manager) const;
    // "Libraries.<PCB project extension>".
    static AnsiString LibraryProjectName();

    TLabel* Label_Description;
    TXPDirectoryEdit* DirEdit_LibraryDir;
    TdxTreeList* TreeList_Library;
    // Owned by the frame (the wizards' own project pages use these names too).
    TPanel* Panel_IntLibCommands;
    TButton* Button_ProjectMenu;
    TPopupMenu* PopupMenu_Project;

private:
    void Notify();
    void Layout(int32_t groupOutputLibrary, TDocIconManager* icons, const TStrings& files);
    void GroupByName();
    void RebuildTree();
    TdxTreeListNode* AddProjectNode(TProject* project);
    TdxTreeListNode* AddFileNode(TdxTreeListNode* projectNode, TImporterFile* file);
    TProject* ProjectOfNode(TdxTreeListNode* node) const;
    bool CanDrop(TdxTreeListNode* dragged, TdxTreeListNode* target, bool copy) const;
    void Drop(TdxTreeListNode* dragged, TdxTreeListNode* target, bool copy);
    void CreateProject();
    void RenameProject();
    void RemoveSelectedProjects();
    void ResetStructure();
    void AddLibrariesToProject();
    void RemoveSelectedLibraries();

    std::vector<IFrameChangeNotify*> listeners_;
    TStringList files_;  // path -> importer file
    std::unique_ptr<TProjectManager> projects_;
    TDocIconManager* icons_ = nullptr;
    TMenuItem* rename_ = nullptr;
    TMenuItem* addLibraries_ = nullptr;
    TPoint hintPoint_{-1, -1};
};
