// What the DxDesigner wizard's pages do: the folder lists, the button
// protocol and page skips, analysis, the workspace structure, the output
// libraries and the import run.
#include <set>
#include <vector>

#include "DocIconManager_DxDesigner.h"
#include "DxDesignerImporterOption.h"
#include "DxDesignerTranslator.h"
#include "Form_ImporterWizard.h"
#include "Frame_CommonOption.h"
#include "Frame_InstalledLibrary.h"
#include "ImportInterface_DxDesigner.h"
#include "InterfaceAdapters_DxDesigner.h"
#include "LogReport.h"
#include "OutputLibraryFrame.h"
#include "RT_DocumentUtils.h"
#include "RT_Runtime.h"
#include "StatusHandler.h"
#include "SysUtils.h"
#include "WizardControls.h"
#include "XPEdits2.h"
#include "XPExtEdits.h"
#include "XPProgress.h"
#include "XPTabs.h"
#include "XPWizard.h"
#include "dxTL.h"

using namespace wizardui;

namespace {

constexpr const char* kWizardCaption = "DxDesigner Import Wizard";

// Gives a folder one spelling as a key, so that GetLibraryFiles sees "D:/lib" and "D:/lib/" as the
// same folder.
AnsiString WithSlash(const AnsiString& path) { return IncludeTrailingChar(path, '/'); }

// The folder without its trailing separators.
AnsiString BareFolder(AnsiString path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // The last character is kept, so "/" stays "/", while "D:/work//" has become "D:/work". An
    // empty path comes back empty.
    return path;
}

}  // namespace

// Finds the page through its sheet pointer rather than by casting the tab index: in mode 0 there
// is no start page, so tab numbers and enum values differ. An index outside the tabs, or a sheet
// not in Sheets, counts as Finish.
TDxWizardPage TImporterWizardForm::PageAt(int index) const {
    TXPTabSheet* sheet = index >= 0 && index < Pages->PageCount() ? Pages->GetPage(index) : nullptr;
    // Null entries are passed over, otherwise an index out of range, whose sheet is nullptr, would
    // match the absent start page of mode 0.
    for (int i = 0; i < cDxWizardPageCount; ++i)
        if (Sheets[i] && Sheets[i] == sheet) return static_cast<TDxWizardPage>(i);
    return TDxWizardPage::Finish;
}

TDxWizardPage TImporterWizardForm::CurrentPage() const { return PageAt(Pages->TabIndex()); }

// Gives the node the same image whether selected or not. Without an icon manager the index is -1,
// which stands for no image.
void TImporterWizardForm::SetIcon(TdxTreeListNode* node, const AnsiString& name) const {
    TDxDesignerDocIconManager* icons = DxDesignerDocIcons();
    const int index = icons ? icons->GetImageIndex(name) : -1;
    node->SetImageIndex(index);
    node->SetSelectedIndex(index);
}

// ---------------------------------------------------------------------------
// Folders

int32_t TImporterWizardForm::GetDesignFolderCount() const {
    int32_t n = 0;
    for (int i = 0; i < folders_.Count(); ++i) n += static_cast<TDxDesignerFile*>(folders_.Objects(i))->Kind == dxProjectFolder;
    return n;
}

int32_t TImporterWizardForm::GetLibraryFolderCount() const {
    int32_t n = 0;
    for (int i = 0; i < folders_.Count(); ++i) n += static_cast<TDxDesignerFile*>(folders_.Objects(i))->Kind == dxLibraryFolder;
    return n;
}

// Collects into a sorted list keyed by folder with a trailing slash, then copies to the caller's
// list under the plain file names. The result is therefore in key order, and its objects are
// borrowed: they belong to folders_ or to the design folders there, and must not be used after
// RemoveSelectedFolders has deleted those.
void TImporterWizardForm::GetLibraryFiles(TStrings& list) const {
    TStringList byFolder;
    byFolder.SetSorted(true);
    byFolder.SetCaseSensitive(true);
    auto add = [&](TDxDesignerFile* file) {
        const AnsiString key = WithSlash(file->FileName);
        if (byFolder.IndexOf(key) < 0) byFolder.AddObject(key, file);
    };
    // Added folders go in before linked ones, so when a library is both added by the user and
    // linked by a design, the user's own entry with its options is the one kept.
    for (int i = 0; i < folders_.Count(); ++i) {
        auto* file = static_cast<TDxDesignerFile*>(folders_.Objects(i));
        if (file->Kind == dxLibraryFolder) add(file);
    }
    // The cast yields nullptr for entries that are not design folders, which drops them here.
    for (int i = 0; i < folders_.Count(); ++i) {
        auto* design = dynamic_cast<TDxSCHFile*>(static_cast<TDxDesignerFile*>(folders_.Objects(i)));
        if (!design || !design->Option.ImportInstalledLibrary) continue;
        for (int l = 0; l < design->GetLinkedLibraryCount(); ++l) add(design->GetLinkedLibrary(l));
    }
    // Whatever the caller's list held is discarded, so the same list can be passed again.
    list.Clear();
    for (int i = 0; i < byFolder.Count(); ++i) {
        auto* file = static_cast<TDxDesignerFile*>(byFolder.Objects(i));
        list.AddObject(file->FileName, file);
    }
}

int32_t TImporterWizardForm::GetLibraryFileCount() const {
    TStringList files;
    GetLibraryFiles(files);
    return files.Count();
}

// Shared by the button, the folder browser and the shell drop. The file is created first and
// checked by its Kind; only then do the grid, folders_ and the buttons learn of it, so a refused
// folder leaves no trace.
TDxDesignerFile* TImporterWizardForm::AddFolder(const AnsiString& given, bool design) {
    // Trailing separators go before the lookup, so "D:/work/Amp/" is recognised as a duplicate of
    // "D:/work/Amp". The grid text and the key in folders_ are this same string, which
    // RemoveSelectedFolders relies on to find the entry.
    const AnsiString path = BareFolder(given);
    if (folders_.IndexOf(path) >= 0) {
        ShowWarningMessage("Folder '" + path + "' has already been added.", kWizardCaption);
        return nullptr;
    }
    std::unique_ptr<TDxDesignerFile> file = CreateDxDesignerFile(path);
    // A folder of the other kind is refused too: a library folder given on the design page gets
    // the warning, and the unique_ptr deletes the file object on return.
    if (!file || file->Kind != (design ? dxProjectFolder : dxLibraryFolder)) {
        ShowWarningMessage((design ? "Design folder '" : "Library folder '") + path + "' not recognized.",
                           kWizardCaption);
        return nullptr;
    }
    TdxTreeListNode* node = (design ? Grid_Design : Grid_Library)->Add();
    node->SetStrings(0, path);
    // The node only borrows the file; ownership passes to folders_ with the release below.
    node->SetData(file.get());
    SetIcon(node, path);
    folders_.AddObject(path, file.get());
    UpdateButtons();
    return file.release();
}

TDxDesignerFile* TImporterWizardForm::AddDesignFolder(const AnsiString& path) { return AddFolder(path, true); }
TDxDesignerFile* TImporterWizardForm::AddLibraryFolder(const AnsiString& path) { return AddFolder(path, false); }

void TImporterWizardForm::BrowseFolder(bool design) {
    AnsiString folder;
    if (!XPSelectDirectory(design ? "Select DxDesigner Project Folder" : "Select DxDesigner Library Folder",
                           WideString(), folder, this, sdNewStyle))
        return;
    {
        TBusyCursor busy;
        AddFolder(folder, design);
    }
    UpdateButtons();
}

// Deletes the chosen rows together with the files they stand for. The order matters: everything in
// the project tree and workspaces_ that points to a file is cleared before any file is deleted.
void TImporterWizardForm::RemoveSelectedFolders(TdxTreeList* tree) {
    std::vector<TdxTreeListNode*> nodes;
    // The selection is copied first, because deleting nodes changes the tree's selection while it
    // would still be read by index.
    for (int i = 0; i < tree->SelectedCount(); ++i) nodes.push_back(tree->SelectedNodes(i));
    // The structure may show the folders that go: it is rebuilt when its page is entered again.
    TreeList_Project->ClearNodes();
    workspaces_.Clear();
    for (TdxTreeListNode* node : nodes) {
        // The path is read before the node is deleted, as it is the only link from the row to its
        // entry in folders_.
        const int at = folders_.IndexOf(node->Strings(0));
        node->Delete();
        if (at < 0) continue;
        delete static_cast<TDxDesignerFile*>(folders_.Objects(at));
        folders_.Delete(at);
    }
    UpdateButtons();
}

void TImporterWizardForm::DoShow() {
    TWizardDialog::DoShow();
    // Registers the window for shell drops, which then arrive in WndProc as WM_DROPFILES. The call
    // needs the window handle.
    DragAcceptFiles(Handle(), true);
}

void TImporterWizardForm::DropFiles(HDROP drop) {
    std::vector<AnsiString> paths;
    // With the index 0xFFFFFFFF the call returns the number of dropped files instead of a name.
    const UINT count = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // Called without a buffer, the function returns the length without the terminating zero,
        // hence the extra character: a path of 11 characters gets a buffer of 12.
        std::vector<char> name(DragQueryFile(drop, i, nullptr, 0) + 1);
        DragQueryFile(drop, i, name.data(), static_cast<UINT>(name.size()));
        paths.emplace_back(name.data());
    }
    // The drop handle is released once the names are copied and before the page is checked, so a
    // drop on a page that takes no folders does not leak it.
    DragFinish(drop);
    const TDxWizardPage page = CurrentPage();
    if (page != TDxWizardPage::Design && page != TDxWizardPage::Library) return;
    {
        TBusyCursor busy;
        for (const AnsiString& path : paths) AddFolder(path, page == TDxWizardPage::Design);
    }
    UpdateButtons();
}

// ---------------------------------------------------------------------------
// Buttons and page moves

void TImporterWizardForm::UpdateButtons() {
    if (busy_) return;
    const TDxWizardPage page = CurrentPage();
    bool next = true;
    if (page == TDxWizardPage::Project && GetDesignFolderCount() > 0) {
        int designs = 0;
        // Level 0 is a workspace, level 1 a folder and level 2 a design project. A tree of one
        // workspace with one folder holding two designs counts 2; a folder without designs adds
        // nothing, and with a count of 0 the wizard cannot go on.
        for (TdxTreeListNode* n = TreeList_Project->TopNode(); n; n = n->GetNext()) designs += n->Level() == 2;
        const AnsiString folder = DirEdit_ProjectDir->Text();
        next = designs > 0 && !folder.empty() && DirectoryExists(folder);
    } else if (page == TDxWizardPage::IntLib && GetLibraryFileCount() > 0) {
        // With library files to write, the output page frame must have its directory before the
        // wizard can move on.
        next = Frame_OutputLibrary->HasOutputDirectory();
    } else if (page == TDxWizardPage::Library && GetDesignFolderCount() == 0) {
        // The design page may be left empty because libraries alone can be imported. Here is the
        // last chance to add a folder, so at least one of either kind is required.
        next = GetLibraryFolderCount() > 0;
    }
    SetPageButtons(Wizard_Importer, page == TDxWizardPage::Finish, next);
}

void TImporterWizardForm::SetBusy(bool busy) {
    // The flag is set before the buttons are touched: on false, UpdateButtons would return at once
    // if busy_ were still true.
    busy_ = busy;
    if (busy) DisableWizardButtons(Wizard_Importer);
    else UpdateButtons();
}

// Runs before the move and may change its target through newPage. Setting it back to oldPage
// cancels the move; otherwise pages that have nothing to show are stepped over in the direction of
// travel.
void TImporterWizardForm::PageChanging(int oldPage, int& newPage) {
    const bool forward = newPage > oldPage;
    // Only going back from the project page asks, since PrepareProjectPage rebuilds the structure
    // and the output directory when the page is next entered forwards.
    if (!forward && PageAt(oldPage) == TDxWizardPage::Project &&
        !ConfirmYesNo("Project settings, including output directory path, will be reset.\r\nDo you wish to continue?")) {
        newPage = oldPage;
        return;
    }
    const int step = forward ? 1 : -1;
    // The first and the last tab are never skipped, which also ends the loop. With only library
    // folders, moving on from the common options passes InstalledLibrary and Project and stops at
    // IntLib.
    while (newPage > 0 && newPage < Pages->PageCount() - 1) {
        const TDxWizardPage target = PageAt(newPage);
        // Analyze is passed over on the way back, because entering it starts the analysis, which
        // then moves the wizard forward again.
        const bool skip = (!forward && target == TDxWizardPage::Analyze) ||
                          ((target == TDxWizardPage::InstalledLibrary || target == TDxWizardPage::Project) &&
                           GetDesignFolderCount() == 0) ||
                          (target == TDxWizardPage::IntLib && GetLibraryFileCount() == 0);
        if (!skip) break;
        newPage += step;
    }
}

// Runs after the move: first the page being left writes its settings into the folder files, then
// the page being entered is filled or its step is posted. That order lets the new page work with
// the settings just made.
void TImporterWizardForm::PageChanged(int oldPage, int newPage) {
    const bool forward = newPage > oldPage;
    const TDxWizardPage from = PageAt(oldPage);
    // The options are stored whether the page is left forwards or backwards. Linked libraries are
    // files of their own outside folders_, so they are given the same options separately.
    if (from == TDxWizardPage::CommonOption) {
        for (int i = 0; i < folders_.Count(); ++i) {
            auto* file = static_cast<TDxDesignerFile*>(folders_.Objects(i));
            Frame_CommonOption->SaveToOption(file->Option);
            if (auto* design = dynamic_cast<TDxSCHFile*>(file))
                for (int l = 0; l < design->GetLinkedLibraryCount(); ++l)
                    Frame_CommonOption->SaveToOption(design->GetLinkedLibrary(l)->Option);
        }
    } else if (from == TDxWizardPage::InstalledLibrary) {
        Frame_InstalledLibrary->ReadBack(folders_);
    }
    switch (PageAt(newPage)) {
        case TDxWizardPage::Analyze: PostMessage(Handle(), cDxAnalyzeMessage, 0, 0); break;
        case TDxWizardPage::InstalledLibrary: Frame_InstalledLibrary->Fill(folders_); break;
        case TDxWizardPage::Project:
            // Coming back from a later page keeps the arrangement the user made; only a forward
            // move rebuilds it. The library page below follows the same rule.
            if (forward) PostMessage(Handle(), cDxPrepareProjectMessage, 0, 0);
            break;
        case TDxWizardPage::IntLib:
            if (forward) PostMessage(Handle(), cDxPrepareLibraryMessage, 0, 0);
            break;
        case TDxWizardPage::Output: PostMessage(Handle(), cDxExecuteImportMessage, 0, 0); break;
        default: break;
    }
    hintPoint_ = TPoint{-1, -1};
    UpdateButtons();
}

void TImporterWizardForm::WndProc(TMessage& message) {
    switch (message.Msg) {
        case cDxAnalyzeMessage: Analyze(); return;
        case cDxPrepareProjectMessage: PrepareProjectPage(); return;
        case cDxPrepareLibraryMessage: PrepareLibraryPage(); return;
        case cDxExecuteImportMessage: ExecuteImport(); return;
        case WM_DROPFILES: DropFiles(reinterpret_cast<HDROP>(message.WParam)); return;
        default: TWizardDialog::WndProc(message);
    }
}

// ---------------------------------------------------------------------------
// Analysis

void TImporterWizardForm::Analyze() {
    TStringList problems;
    {
        TBusyCursor busy;
        SetBusy(true);
        // Shows the progress within one folder; the overall bar below counts whole folders.
        ComPtr<IHandler_Status> status = NewProgressBarHandler(Label_AnalyzeStatus, Progress_AnalyzeStep);
        Label_AnalyzeFolder->SetCaption("");
        Progress_AnalyzeOverall->SetMin(0);
        Progress_AnalyzeOverall->SetMax(folders_.Count());
        Progress_AnalyzeOverall->SetPosition(0);
        // The work runs inside a message handler, so no paint messages are handled meanwhile and
        // the form has to be repainted explicitly.
        Repaint();
        for (int i = 0; i < folders_.Count(); ++i) {
            auto* file = static_cast<TDxDesignerFile*>(folders_.Objects(i));
            SetPathCaption(Label_AnalyzeFolder, file->FileName);
            try {
                file->Analyze(status.get());
            } catch (const std::exception& e) {
                // Marked analysed: the import reports what it cannot read.
                file->Analyzed = true;
                problems.Add(file->FileName + ": " + e.what());
            }
            // Advanced for a failed folder as well, so the bar reaches its maximum: with 3 folders
            // it goes 1, 2, 3.
            Progress_AnalyzeOverall->SetPosition(i + 1);
            Repaint();
        }
        // Must come before NextPage, because the buttons of the next page are set by
        // UpdateButtons, which does nothing while busy_ is true.
        SetBusy(false);
    }
    if (problems.Count() > 0)
        ShowWarningMessage("These folders could not be analysed:\r\n" + problems.Text(), kWizardCaption);
    Wizard_Importer->NextPage();
}

// ---------------------------------------------------------------------------
// Output structure

TdxTreeListNode* TImporterWizardForm::AddFolderNode(TdxTreeListNode* workspaceNode, TDxDesignerFile* file) {
    TdxTreeListNode* node = workspaceNode->AddChild();
    node->SetStrings(0, file->FileName);
    node->SetData(file);
    SetIcon(node, file->FileName);
    if (auto* design = dynamic_cast<TDxSCHFile*>(file)) {
        for (int d = 0; d < design->GetDesignCount(); ++d) {
            const TDxSCHDesign* made = design->GetDesign(d);
            TdxTreeListNode* project = node->AddChild();
            project->SetStrings(0, made->GetProjectFileName());
            SetIcon(project, made->GetProjectFileName());
            for (int f = 0; f < made->GetFileCount(); ++f) {
                TdxTreeListNode* document = project->AddChild();
                document->SetStrings(0, made->GetFile(f));
                SetIcon(document, made->GetFile(f));
            }
        }
    }
    return node;
}

// Throws away the user's arrangement and gives each design folder a workspace of its own. The
// workspaces are created first and shown afterwards, because the manager's order need not be that
// of the folders.
void TImporterWizardForm::ResetStructure() {
    TreeList_Project->BeginUpdate();
    TreeList_Project->ClearNodes();
    workspaces_.Clear();
    for (int i = 0; i < folders_.Count(); ++i) {
        auto* file = static_cast<TDxDesignerFile*>(folders_.Objects(i));
        if (file->Kind != dxProjectFolder) continue;
        // The name is the last folder name without its extension, so "D:/work/Amp.v2" gives "Amp".
        // Two folders may have the same last name, hence the step that makes it unique among the
        // workspaces so far.
        const AnsiString name = MakeUniqueProjectName(workspaces_, ChangeFileExt(ExtractLastFolderName(file->FileName), ""));
        TProject* workspace = workspaces_.AddProject(name);
        if (!workspace) continue;
        AddFileToProject(workspace, file);
    }
    // Workspaces in the order of their folders.
    for (int i = 0; i < folders_.Count(); ++i) {
        for (int w = 0; w < workspaces_.GetProjectCount(); ++w) {
            TProject* workspace = workspaces_.GetProject(w);
            // At this point a workspace holds at most one file, so its first file tells which
            // folder it belongs to. Empty workspaces must be passed over before GetFile(0) is
            // asked.
            if (workspace->GetFileCount() == 0 || workspace->GetFile(0) != folders_.Objects(i)) continue;
            TdxTreeListNode* node = TreeList_Project->Add();
            node->SetStrings(0, workspace->Name);
            node->SetData(workspace);
            SetIcon(node, workspace->Name);
            AddFolderNode(node, static_cast<TDxDesignerFile*>(workspace->GetFile(0)));
        }
    }
    TreeList_Project->FullExpand();
    TreeList_Project->EndUpdate();
}

void TImporterWizardForm::PrepareProjectPage() {
    std::set<AnsiString> parents;
    for (int i = 0; i < folders_.Count(); ++i) {
        auto* file = static_cast<TDxDesignerFile*>(folders_.Objects(i));
        // ExtractFilePath leaves the separator at the end; it is removed so that the proposed
        // directory reads like the other folder paths.
        if (file->Kind == dxProjectFolder) parents.insert(BareFolder(ExtractFilePath(file->FileName)));
    }
    // A directory is proposed only when it is unambiguous. "D:/work/Amp" and "D:/work/Filter" give
    // "D:/work"; with "E:/old/Psu" added the field stays empty and UpdateButtons holds the user
    // here until one is chosen.
    DirEdit_ProjectDir->SetText(parents.size() == 1 ? *parents.begin() : AnsiString());
    ResetStructure();
    UpdateButtons();
}

TProject* TImporterWizardForm::DropTarget(TdxTreeListNode* target, bool copy) {
    TdxTreeListNode* dragged = TreeList_Project->FocusedNode();
    // Only folder nodes can be dragged, and only onto a workspace or another folder node. Design
    // projects and documents, at level 2 and below, follow from their folder and cannot be moved
    // or dropped on.
    if (!dragged || dragged->Level() != 1 || !target || target->Level() > 1 || target == dragged) return nullptr;
    // Data holds a TProject at level 0 but a file at level 1, so the level must decide which node
    // is read before the cast.
    auto* workspace = static_cast<TProject*>((target->Level() == 0 ? target : target->Parent())->Data());
    // Within its own workspace a folder node only changes its place.
    if (workspace == dragged->Parent()->Data()) return copy || target->Level() != 1 ? nullptr : workspace;
    return workspace->CanAddFile(static_cast<TDxDesignerFile*>(dragged->Data())) ? workspace : nullptr;
}

// Holding Ctrl copies the folder into the other workspace, otherwise it moves. The check by
// DropTarget is made again here, so the drop follows the key state at the moment of release.
void TImporterWizardForm::DropOnWorkspace(TdxTreeListNode* target) {
    const bool copy = KeyboardStateToShiftState().Contains(ssCtrl);
    TProject* workspace = DropTarget(target, copy);
    if (!workspace) return;
    TdxTreeListNode* dragged = TreeList_Project->FocusedNode();
    auto* file = static_cast<TDxDesignerFile*>(dragged->Data());
    auto* from = static_cast<TProject*>(dragged->Parent()->Data());
    if (workspace == from) {
        // The node takes the place of its target in either direction. Of nodes 0, 1 and 2,
        // dragging 0 onto 2 inserts after it and ends at place 2; dragging 2 onto 0 inserts before
        // it and ends at place 0.
        dragged->MoveTo(target, dragged->Index() < target->Index() ? natlInsertAfter : natlInsert);
        return;
    }
    // Dropped on a folder, the node goes into that folder's workspace and is placed right behind
    // it; dropped on the workspace itself, it stays where AddChild put it.
    TdxTreeListNode* workspaceNode = target->Level() == 0 ? target : target->Parent();
    AddFileToProject(workspace, file);
    TdxTreeListNode* added = AddFolderNode(workspaceNode, file);
    if (target->Level() == 1) added->MoveTo(target, natlInsertAfter);
    workspaceNode->Expand(true);
    // The old entry goes only after the new one exists. The file object itself stays in folders_,
    // so a copy means two workspaces sharing one file. A workspace emptied by a move stays in the
    // tree and is passed over by the import.
    if (!copy) {
        from->RemoveFile(file->FileName);
        dragged->Delete();
    }
    TreeList_Project->SetFocusedNode(added);
    UpdateButtons();
}

// ---------------------------------------------------------------------------
// Output libraries

void TImporterWizardForm::PrepareLibraryPage() {
    TStringList files;
    GetLibraryFiles(files);
    // The frame gets borrowed files, collected afresh on each forward entry so that changed
    // folders or options for linked libraries count.
    Frame_OutputLibrary->Setup(DxDesignerDocIcons(), files);
    UpdateButtons();
}

// ---------------------------------------------------------------------------
// Import

namespace {

// The files of a project as the project import takes them: each folder's
// import guarded, so that a folder that fails is logged into its own
// section and the next one still runs.
std::vector<TProjectFileImport> GuardedImports(TProject* project, IHandler_Status* status, TStringList& failed) {
    std::vector<TProjectFileImport> files;
    for (int i = 0; i < project->GetFileCount(); ++i) {
        TImporterFile* file = project->GetFile(i);
        // The callback keeps the file and status pointers and a reference to the failure list, so
        // all three must outlive the returned vector. ExecuteImport uses it up within one call.
        files.push_back({file->FileName, [file, status, &failed](ILogSection* section, const AnsiString& folder,
                                                                IProject* host) {
                             AnsiString failure;
                             // The folder was read on an earlier page and may have changed on disk
                             // since, so it is checked again just before its import.
                             if (!file->IsValid()) {
                                 failure = "Folder '" + file->FileName + "' can no longer be read as a DxDesigner folder.";
                             } else {
                                 try {
                                     file->Import(status, section, folder, host);
                                 } catch (const std::exception& e) {
                                     failure = "The import of " + file->FileName + " failed: " + e.what();
                                 }
                             }
                             if (failure.empty()) return;
                             if (section) section->AddText(0, AnsiToWide(failure));
                             // A folder copied into several workspaces is imported once for each,
                             // but listed only once when it fails.
                             if (failed.IndexOf(file->FileName) < 0) failed.Add(file->FileName);
                         }});
    }
    return files;
}

}  // namespace

// Saves the options, imports the design workspaces and then the libraries, and moves on to the
// last page whatever the outcome. Failures come from two places: single folders through
// GuardedImports, and whole projects through the checks in importAll.
void TImporterWizardForm::ExecuteImport() {
    failed_.Clear();
    {
        TBusyCursor busy;
        TDxDesignerImporterPreference* preference = DxDesignerPreference();
        // Stands in when there is no shared preference object. It is declared out here because
        // preference is still read below for the report options.
        std::unique_ptr<TDxDesignerImporterPreference> local;
        if (!preference) {
            local = std::make_unique<TDxDesignerImporterPreference>();
            preference = local.get();
        }
        SaveOptions(*preference);
        SetBusy(true);
        Repaint();

        // The library projects exist only for this run, unlike workspaces_; the frame fills both
        // this manager and the output folder.
        TDxDesignerProjectManager libraries(DxDefaultExtension("INTEGRATEDLIBRARY"));
        AnsiString libraryFolder;
        const bool hasLibraries = GetLibraryFileCount() > 0;
        if (hasLibraries) Frame_OutputLibrary->DistributeLibraries(libraryFolder, libraries);
        const bool hasDesigns = GetDesignFolderCount() > 0;

        ComPtr<IHandler_Status> overall = NewProgressBarHandler(Label_OutputProject, Progress_OutputOverall);
        ComPtr<IHandler_Status> step = NewProgressBarHandler(Label_OutputStatus, Progress_OutputStep);
        TLogReport report("");
        preference->ReportOption->AssignTo(*report.Option);
        // Declared after report and therefore released before it.
        ComPtr<ILogReport> log;
        DxDesignerObjectManager().GetInterface(&report, log);
        // One unit is one folder within a project, so a folder copied into two workspaces counts
        // twice.
        const int total = (hasDesigns ? workspaces_.GetFileCount() : 0) + (hasLibraries ? libraries.GetFileCount() : 0);
        overall->StartProgress(total);
        // Imports each project of a manager into one folder. An exception or a log that cannot be
        // written ends only the project concerned, and the loop goes on with the next.
        auto importAll = [&](TProjectManager& manager, const AnsiString& folder) {
            for (int p = 0; p < manager.GetProjectCount(); ++p) {
                TProject* project = manager.GetProject(p);
                if (project->GetFileCount() == 0) continue;
                AnsiString failure;
                try {
                    ComPtr<IProject> host;
                    AnsiString logFile;
                    if (!ImportFilesAsProject(project->Name, GuardedImports(project, step.get(), failed_),
                                              overall.get(), log.get(), host, folder, logFile))
                        failure = "the log " + logFile + " could not be written";
                } catch (const std::exception& e) {
                    failure = e.what();
                }
                // Nothing of it could be kept where it belongs: every folder
                // of the project is named with the reason.
                for (int f = 0; !failure.empty() && f < project->GetFileCount(); ++f) {
                    const AnsiString name = project->GetFile(f)->FileName;
                    // A folder already listed by its own failed import is not repeated with the
                    // reason of the project.
                    if (failed_.IndexOf(name) < 0) failed_.Add(name + " (" + failure + ")");
                }
            }
        };
        if (hasDesigns) importAll(workspaces_, DirEdit_ProjectDir->Text());
        if (hasLibraries) importAll(libraries, libraryFolder);
        overall->FinishProgress();
        // Cleared directly instead of through SetBusy, so the buttons stay disabled while the
        // warning is shown. It must be false before NextPage, or UpdateButtons would leave them
        // disabled on the last page.
        busy_ = false;
    }
    if (failed_.Count() > 0)
        ShowWarningMessage("These folders could not be imported:\r\n" + failed_.Text(), kWizardCaption);
    Wizard_Importer->NextPage();
}
