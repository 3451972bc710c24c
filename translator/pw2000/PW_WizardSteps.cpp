// What the Plexwrighter wizard's pages do: the buttons, page moves, the
// design list, analysis, the project structure and the import run.
#include <memory>
#include <vector>

#include "CommonDialogs.h"
#include "DocIconManager.h"
#include "ImporterObject.h"
#include "LogReport.h"
#include "Menus.h"
#include "PW_Import.h"
#include "PW_WizardForm.h"
#include "ProjectNameForm.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_Runtime.h"
#include "RT_Workspace.h"
#include "SelectFilesForm.h"
#include "StatusHandler.h"
#include "SysUtils.h"
#include "WinXPButtons.h"
#include "WizardControls.h"
#include "XPEdits2.h"
#include "XPExtEdits.h"
#include "XPProgress.h"
#include "XPTabs.h"
#include "XPWizard.h"
#include "dxTL.h"

using namespace wizardui;

namespace {

constexpr const char* kWizardCaption = "PW2000 Import Wizard";

// An empty path answers false before the disk is asked, so a blank edit field counts as a folder
// that does not exist.
bool FolderExists(const AnsiString& folder) { return !folder.empty() && DirectoryExists(folder); }

// Both indexes get the same icon, so a row keeps its picture when it is selected. The text need
// not be a path: project names and analysis messages are passed in as well.
void SetIcon(TdxTreeListNode* node, const AnsiString& path) {
    const int index = PW2000PathIconIndex(path);
    node->SetImageIndex(index);
    node->SetSelectedIndex(index);
}

// Runs one import step; what it raises is written into its log section
// ("Exception thrown: ...") and answers false.
bool GuardedStep(ILogSection* section, const std::function<void()>& step) {
    // The text is kept here so that the log is written after the handlers are left, in one place
    // for both kinds of exception.
    AnsiString failure;
    try {
        step();
        return true;
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (...) {
        failure = "unknown exception";
    }
    // Without a section, as in Analyze, the failure text is dropped and the false answer is all
    // the caller gets.
    if (section) section->AddText(cLogError, AnsiToWide("Exception thrown: " + failure));
    return false;
}

// A file whose own report holds errors did not import as a whole.
bool HasErrors(const TPW2000File& file) {
    // The counts start at zero and stay so when the file has no report, so such a file counts as
    // free of errors. Warnings and events are fetched but do not matter here.
    int32_t errors = 0, warnings = 0, events = 0;
    if (file.Report) file.Report->GetCounts(errors, warnings, events);
    return errors > 0;
}

}  // namespace

// AfterConstruction is called once the constructor has returned, when the object is complete. The
// form gets no owner component, so the caller has to delete it.
TImporterWizardFormPW2000* CreatePW2000WizardForm(int32_t mode) {
    auto* form = new TImporterWizardFormPW2000(nullptr, mode);
    form->AfterConstruction();
    return form;
}

// Finds the page by comparing sheet pointers, so the answer follows the tab a sheet really sits
// on. An index outside the tabs, such as -1, gives a null sheet, which matches no filled entry of
// Sheets and ends as Finish.
TPWWizardPage TImporterWizardFormPW2000::PageAt(int index) const {
    TXPTabSheet* sheet = index >= 0 && index < Pages->PageCount() ? Pages->GetPage(index) : nullptr;
    for (int i = 0; i < cPWWizardPageCount; ++i)
        if (Sheets[i] == sheet) return static_cast<TPWWizardPage>(i);
    return TPWWizardPage::Finish;
}

TPWWizardPage TImporterWizardFormPW2000::CurrentPage() const { return PageAt(Pages->TabIndex()); }

bool TImporterWizardFormPW2000::libraryChecked() const {
    return Chkbx_DeviceLib->Checked() || Chkbx_UserLib->Checked();
}

// ---------------------------------------------------------------------------
// Buttons and page moves

void TImporterWizardFormPW2000::UpdateButtons() {
    // Analyze and ExecuteImport disable the buttons while they work. A refresh in that time would
    // switch them on again, so both clear busy_ before they change the page.
    if (busy_) return;
    TXPWizard* w = Wizard_Importer;
    if (!w) return;
    const TPWWizardPage page = CurrentPage();
    bool cancel = true, back = true, next = true, finish = false;
    switch (page) {
        case TPWWizardPage::Finish:
            cancel = back = next = false;
            finish = true;
            break;
        // In mode 0 this is the first page, so there is nothing to go back to.
        case TPWWizardPage::Design: back = mode_ == 1; break;
        case TPWWizardPage::Library:
            // Both library files must exist even when their boxes are clear, because Analyze opens
            // both and goes on only if it recognises both. There must also be something to import:
            // with all paths valid but no design listed and neither box checked, Next stays off.
            next = FileExists(FileEd_DeviceLib->Text()) && FileExists(FileEd_UserLib->Text()) &&
                   FolderExists(DirEd_Model->Text()) && FolderExists(DirEd_ZYPLib->Text()) &&
                   FolderExists(DirEd_ZYPModel->Text()) && (Designs.Count() > 0 || libraryChecked());
            break;
        case TPWWizardPage::Project:
            // With no designs there is nothing to arrange. Otherwise some project must hold a file
            // and the output folder must already exist, so removing the last design from the tree
            // switches Next off.
            next = Designs.Count() == 0 ||
                   (Projects.GetFileCount() > 0 && FolderExists(DirEdit_ProjectDir->Text()));
            break;
        default: break;
    }
    w->SetButtonState(cWizardCancelEnabled, cancel);
    w->SetButtonState(cWizardBackAllowed, back);
    w->SetButtonState(cWizardNextAllowed, next);
    w->SetButtonState(cWizardFinishOnLastPage, finish);
    w->UpdateButtons();
}

// Adjusts a page move before it happens. newPage is changed in place: setting it back to oldPage
// cancels the move, other values redirect it. The question is asked because the next forward entry
// to the project page runs PrepareProjects, which rebuilds the projects and the output folder.
void TImporterWizardFormPW2000::PageChanging(int oldPage, int& newPage) {
    const bool forward = newPage > oldPage;
    if (!forward && PageAt(oldPage) == TPWWizardPage::Project &&
        !ConfirmYesNo("Project settings, including output directory path, will be reset.\r\nDo you wish to continue?")) {
        newPage = oldPage;
        return;
    }
    // Passes over pages that have no use in this direction, testing again after each step; the
    // guard bounds the loop. With the tabs in enum order, going back from Report (4) first aims at
    // Analyze (3) and lands on Library (2), so the analysis does not start again. Without designs,
    // going forward from Report aims at Project (5) and lands on Output (6).
    for (int guard = 0; guard < cPWWizardPageCount; ++guard) {
        const TPWWizardPage target = PageAt(newPage);
        if (!forward && target == TPWWizardPage::Analyze) --newPage;
        else if (target == TPWWizardPage::Project && Designs.Count() == 0) newPage += forward ? 1 : -1;
        else break;
    }
}

void TImporterWizardFormPW2000::PageChanged(int oldPage, int newPage) {
    const bool forward = newPage > oldPage;
    switch (PageAt(newPage)) {
        case TPWWizardPage::Analyze: PostMessage(Handle(), cPWAnalyzeMessage, 0, 0); break;
        case TPWWizardPage::Output: PostMessage(Handle(), cPWImportMessage, 0, 0); break;
        case TPWWizardPage::Project:
            // Coming back from a later page posts nothing, so the arrangement made by the user is
            // kept.
            if (forward) PostMessage(Handle(), cPWPrepareProjectsMessage, 0, 0);
            break;
        default: break;
    }
    hintPoint_ = TPoint{-1, -1};
    UpdateButtons();
}

// The three wizard messages end here whether or not their step runs; all others go on to the base
// class.
void TImporterWizardFormPW2000::WndProc(TMessage& message) {
    // A step posted for a page runs only while that page is still shown.
    switch (message.Msg) {
        case cPWAnalyzeMessage:
            if (CurrentPage() == TPWWizardPage::Analyze) Analyze();
            return;
        case cPWPrepareProjectsMessage:
            if (CurrentPage() == TPWWizardPage::Project) PrepareProjects();
            return;
        case cPWImportMessage:
            if (CurrentPage() == TPWWizardPage::Output) ExecuteImport();
            return;
        default: TWizardDialog::WndProc(message);
    }
}

// ---------------------------------------------------------------------------
// Designs and libraries

TPW2000File* TImporterWizardFormPW2000::AddDesignFile(const AnsiString& path) {
    // A listed path and a rejected file both answer nullptr. A caller that has to tell them apart
    // must look in Designs first, as AddDesigns does.
    if (Designs.IndexOf(path) >= 0) return nullptr;
    // The smart pointer frees a file of the wrong kind on the early return.
    std::unique_ptr<TPW2000File> file(CreatePW2000File(path));
    if (!file || file->Kind != cPW2000KindCircuit) {
        ShowWarningMessage("Design file '" + path + "' not recognized.", kWizardCaption);
        return nullptr;
    }
    // From here the entry in Designs stands for the ownership. The list holds a plain pointer, so
    // whoever removes an entry must delete its file, as RemoveDesigns does.
    TPW2000File* added = file.release();
    Designs.AddObject(path, added);
    FillDesignTree();
    UpdateButtons();
    return added;
}

// Rebuilds every row from Designs, which drops the selection and any node pointer held from
// before. The rows only borrow the file pointers, so the tree must be refilled after a file is
// deleted.
void TImporterWizardFormPW2000::FillDesignTree() {
    Grid_Design->BeginUpdate();
    Grid_Design->ClearNodes();
    for (int i = 0; i < Designs.Count(); ++i) {
        TdxTreeListNode* node = Grid_Design->Add();
        node->SetStrings(0, Designs.Strings(i));
        node->SetData(Designs.Objects(i));
        SetIcon(node, Designs.Strings(i));
    }
    Grid_Design->EndUpdate();
}

void TImporterWizardFormPW2000::SetUserLibPath(const AnsiString& path) { FileEd_UserLib->SetText(path); }

void TImporterWizardFormPW2000::SetDeviceLibPath(const AnsiString& path) { FileEd_DeviceLib->SetText(path); }

void TImporterWizardFormPW2000::AddDesigns() {
    TOpenDialog dialog(nullptr);
    dialog.SetDefaultExt("CKT");
    dialog.SetFilter("PW2000 Design Files (*.CKT)|*.CKT|All Files (*.*)|*.*");
    dialog.SetTitle("Load PW2000 Design Files");
    dialog.SetOptions(TOpenOptions{ofAllowMultiSelect});
    if (!dialog.Execute()) return;
    int added = 0, rejected = 0;
    const int chosen = dialog.Files()->Count();
    {
        TBusyCursor busy;
        for (int i = 0; i < chosen; ++i) {
            const AnsiString path = dialog.Files()->Strings(i);
            // A listed path is counted neither as added nor as rejected; the test after the loop
            // depends on that.
            if (Designs.IndexOf(path) >= 0) continue;
            if (AddDesignFile(path)) ++added;
            else ++rejected;
        }
    }
    // Each rejected file has already had its own warning in AddDesignFile. If two files are chosen
    // and both are rejected, 2 < 2 is false and nothing more is shown; if both were already
    // listed, 0 < 2 holds and this message appears.
    if (added == 0 && rejected < chosen)
        ShowWarningMessage("All the selected files have already been added to the list.", "Warning");
    UpdateButtons();
}

// Works in an order that leaves no tree or project pointing at a deleted file: the project tree
// and the projects are emptied first, then the design rows, and then the files are deleted and the
// rows built anew.
void TImporterWizardFormPW2000::RemoveDesigns() {
    std::vector<TdxTreeListNode*> nodes;
    for (int i = 0; i < Grid_Design->SelectedCount(); ++i)
        if (Grid_Design->SelectedNodes(i)->Level() == 0) nodes.push_back(Grid_Design->SelectedNodes(i));
    // The project tree may show the designs that go: it is rebuilt when its
    // page is entered again.
    TreeList_Project->ClearNodes();
    Projects.Clear();
    // The paths are copied out because ClearNodes ends the life of the collected nodes. Paths also
    // stay valid while entries are deleted, whereas list indexes would shift.
    std::vector<AnsiString> paths;
    for (TdxTreeListNode* node : nodes) paths.push_back(node->Strings(0));
    Grid_Design->ClearNodes();
    for (const AnsiString& path : paths) {
        const int at = Designs.IndexOf(path);
        if (at < 0) continue;
        // The file is deleted while its entry still gives the pointer; after that the entry itself
        // goes.
        delete static_cast<TPW2000File*>(Designs.Objects(at));
        Designs.Delete(at);
    }
    FillDesignTree();
    UpdateButtons();
}

// ---------------------------------------------------------------------------
// Analysis

void TImporterWizardFormPW2000::Analyze() {
    // Kept outside the block so that the warnings and the page move come after the busy cursor is
    // gone and busy_ is cleared. With busy_ still set, UpdateButtons would return at once and the
    // buttons would stay disabled.
    bool bothFound = false;
    {
        TBusyCursor busy;
        busy_ = true;
        DisableWizardButtons(Wizard_Importer);
        ComPtr<IHandler_Status> status = NewProgressBarHandler(Label_AnalyzeStatus, Progress_AnalyzeStep);
        Progress_AnalyzeAll->SetMin(0);
        // The overall bar counts designs only; opening the two libraries below takes no step of
        // it.
        Progress_AnalyzeAll->SetMax(Designs.Count());
        Progress_AnalyzeAll->SetPosition(0);
        for (int i = 0; i < Designs.Count(); ++i) {
            Label_AnalyzeFile->SetCaption(Designs.Strings(i));
            auto* file = static_cast<TPW2000File*>(Designs.Objects(i));
            // A design whose analysis throws does not stop the loop, and the bar still moves on by
            // one. The file stays in the list.
            GuardedStep(nullptr, [&] { file->Analyze(status.get()); });
            Progress_AnalyzeAll->StepBy(1);
            Repaint();
        }
        // Opens a library afresh and fills the slot only if the kind fits, so a user library named
        // in the device library field is refused. On failure the slot is emptied; otherwise a file
        // from an earlier run would pass as the present choice.
        auto recognise = [](const AnsiString& path, uint8_t kind, std::unique_ptr<TPW2000File>& slot) {
            std::unique_ptr<TPW2000File> file(CreatePW2000File(path));
            if (file && file->Kind == kind) slot = std::move(file);
            else slot.reset();
        };
        recognise(FileEd_DeviceLib->Text(), cPW2000KindDeviceLib, DeviceLibFile);
        recognise(FileEd_UserLib->Text(), cPW2000KindUserLib, UserLibFile);
        busy_ = false;
        bothFound = DeviceLibFile && UserLibFile;
    }
    if (!UserLibFile)
        ShowWarningMessage("User Library file '" + FileEd_UserLib->Text() + "' not recognized.", kWizardCaption);
    if (!DeviceLibFile)
        ShowWarningMessage("Device Library file '" + FileEd_DeviceLib->Text() + "' not recognized.", kWizardCaption);
    if (bothFound) {
        // Leaves the analysis page without a click. When a library was refused, the other branch
        // returns to the page where its path can be corrected.
        Wizard_Importer->NextPage();
    } else {
        // The enum value serves directly as the page index here, without the sheet lookup of
        // PageAt, so the tabs must stand in the order of TPWWizardPage.
        Wizard_Importer->SetCurrentPage(static_cast<int>(TPWWizardPage::Library));
        UpdateButtons();
    }
}

// ---------------------------------------------------------------------------
// Projects

void TImporterWizardFormPW2000::PrepareProjects() {
    AnsiString folder;
    for (int i = 0; i < Designs.Count(); ++i) {
        const AnsiString own = ExtractFilePath(Designs.Strings(i));
        if (i == 0) folder = own;
        else if (!SameText(folder, own)) {
            folder.clear();
            break;
        }
    }
    DirEdit_ProjectDir->SetText(folder.size() > 1 ? ExcludeTrailingPathDelimiter(folder) : folder);
    // Comes after the folder is set, because it ends in UpdateButtons, which reads that field.
    ResetProjectStructure();
}

// Project rows are the root level of the tree and carry a borrowed project pointer. The other
// methods rely on the level to know which type to cast the data to.
TdxTreeListNode* TImporterWizardFormPW2000::AddProjectNode(TProject* project) {
    TdxTreeListNode* node = TreeList_Project->Add();
    node->SetStrings(0, project->Name);
    node->SetData(project);
    SetIcon(node, project->Name);
    return node;
}

// Adds the design as a child of its project, with its messages one level deeper. Message rows
// carry no data, so code that casts a node's data must check the level first: 0 is a project, 1 a
// design, 2 a message.
TdxTreeListNode* TImporterWizardFormPW2000::AddDesignNode(TdxTreeListNode* projectNode, TPW2000File* file) {
    TdxTreeListNode* node = projectNode->AddChild();
    node->SetStrings(0, file->FileName);
    node->SetData(file);
    SetIcon(node, file->FileName);
    for (int i = 0; i < file->Messages.Count(); ++i) {
        TdxTreeListNode* message = node->AddChild();
        message->SetStrings(0, file->Messages.Strings(i));
        SetIcon(message, file->Messages.Strings(i));
    }
    return node;
}

void TImporterWizardFormPW2000::ResetProjectStructure() {
    TreeList_Project->BeginUpdate();
    // The rows go before the projects they point to; the reverse order would leave them with
    // dangling pointers for a moment.
    TreeList_Project->ClearNodes();
    Projects.Clear();
    for (int i = 0; i < Designs.Count(); ++i) {
        auto* file = static_cast<TPW2000File*>(Designs.Objects(i));
        const AnsiString base = ChangeFileExt(ExtractFileName(file->FileName), "");
        // Each name is made unique against the projects added so far, so two designs called
        // MAIN.CKT from different folders end up in two projects with different names. BaseName
        // keeps the plain MAIN for both.
        auto* project = static_cast<TPWProject*>(Projects.AddProject(MakeUniqueProjectName(Projects, base)));
        // A design whose project is refused is left out of the tree but stays in Designs, so
        // AddDesignsToProject can still offer it.
        if (!project) continue;
        project->BaseName = base;
        AddFileToProject(project, file);
    }
    // The tree is built from the finished projects, not from Designs, so it shows what each
    // project actually took.
    for (int p = 0; p < Projects.GetProjectCount(); ++p) {
        TProject* project = Projects.GetProject(p);
        TdxTreeListNode* node = AddProjectNode(project);
        for (int f = 0; f < project->GetFileCount(); ++f)
            AddDesignNode(node, static_cast<TPW2000File*>(project->GetFile(f)));
    }
    TreeList_Project->FullExpand();
    TreeList_Project->EndUpdate();
    UpdateButtons();
}

void TImporterWizardFormPW2000::CreateProject() {
    AnsiString name;
    if (!ExecuteProjectNameDialog("Create Project", Projects.Projects, name, Projects.Extension)) return;
    TProject* project = Projects.AddProject(name);
    if (!project) return;
    // The new project gets the focus, which is where AddDesignsToProject looks for its target. An
    // empty project may stay; the import passes over it.
    TreeList_Project->SetFocusedNode(AddProjectNode(project));
    UpdateButtons();
}

void TImporterWizardFormPW2000::RenameProject() {
    TdxTreeListNode* node = TreeList_Project->FocusedNode();
    if (!node || node->Level() != 0) return;
    auto* project = static_cast<TProject*>(node->Data());
    // A copy, since the project's own name is about to change. The row then takes its text from
    // the project, not from what was typed.
    const AnsiString oldName = project->Name;
    AnsiString name;
    if (!ExecuteProjectNameDialog("Rename Project", Projects.Projects, name, Projects.Extension)) return;
    if (!Projects.RenameProject(oldName, name)) return;
    node->SetStrings(0, project->Name);
}

// Selected nodes are gathered before any is deleted, because deleting changes the selection being
// walked. Selected design and message rows are ignored.
void TImporterWizardFormPW2000::RemoveSelectedProjects() {
    std::vector<TdxTreeListNode*> nodes;
    for (int i = 0; i < TreeList_Project->SelectedCount(); ++i)
        if (TreeList_Project->SelectedNodes(i)->Level() == 0) nodes.push_back(TreeList_Project->SelectedNodes(i));
    TreeList_Project->BeginUpdate();
    for (TdxTreeListNode* node : nodes) {
        // The name is copied while the node and the project both exist. A reference into the
        // project would not outlive DeleteProject.
        const AnsiString name = static_cast<TProject*>(node->Data())->Name;
        node->Delete();
        Projects.DeleteProject(name);
    }
    TreeList_Project->EndUpdate();
    UpdateButtons();
}

// Takes designs out of their projects only; the files stay in Designs and can be added again.
void TImporterWizardFormPW2000::RemoveSelectedDesigns() {
    std::vector<TdxTreeListNode*> nodes;
    for (int i = 0; i < TreeList_Project->SelectedCount(); ++i)
        if (TreeList_Project->SelectedNodes(i)->Level() == 1) nodes.push_back(TreeList_Project->SelectedNodes(i));
    for (TdxTreeListNode* node : nodes) {
        // The project is reached through the parent row, so the file must leave the project before
        // its row is deleted.
        static_cast<TProject*>(node->Parent()->Data())->RemoveFile(static_cast<TPW2000File*>(node->Data())->FileName);
        node->Delete();
    }
    UpdateButtons();
}

// Works on the focused project and offers just the designs it can take at this moment. Without an
// icon manager the dialog is not opened and nothing changes.
void TImporterWizardFormPW2000::AddDesignsToProject() {
    TdxTreeListNode* projectNode = TreeList_Project->FocusedNode();
    if (!projectNode || projectNode->Level() != 0) return;
    auto* project = static_cast<TProject*>(projectNode->Data());
    TStringList offered;
    for (int i = 0; i < Designs.Count(); ++i)
        if (project->CanAddFile(static_cast<TPW2000File*>(Designs.Objects(i))))
            offered.AddObject(Designs.Strings(i), Designs.Objects(i));
    TStringList chosen;
    if (!PW2000DocIcons() || !ExecuteSelectFilesDialog("Choose PW2000 Files", *PW2000DocIcons(), offered, chosen)) return;
    for (int i = 0; i < chosen.Count(); ++i) {
        auto* file = static_cast<TPW2000File*>(chosen.Objects(i));
        // Asked again for each file because every addition can change the answer. A wizard project
        // holds at most one circuit, so if two are chosen for an empty project, the first goes in
        // and the second gets the warning.
        if (project->CanAddFile(file)) {
            AddFileToProject(project, file);
            AddDesignNode(projectNode, file);
        } else {
            ShowWarningMessage("Design File '" + chosen.Strings(i) + "' can not be added.", "Warning");
        }
    }
    projectNode->Expand(true);
    UpdateButtons();
}

// Decides whether the focused row may be dropped on the target and answers the receiving project,
// or nullptr to refuse. Only a design row can be dragged, and only onto a project row or another
// design row.
TProject* TImporterWizardFormPW2000::DropTarget(TdxTreeListNode* target) {
    TdxTreeListNode* dragged = TreeList_Project->FocusedNode();
    if (!dragged || dragged->Level() != 1 || !dragged->Data() || !target || target->Level() > 1 || target == dragged)
        return nullptr;
    // A design row stands for the project it belongs to.
    auto* project = static_cast<TProject*>((target->Level() == 0 ? target : target->Parent())->Data());
    const bool copy = KeyboardStateToShiftState().Contains(ssCtrl);
    if (project->CanAddFile(static_cast<TPW2000File*>(dragged->Data()))) return project;
    // A project that cannot take the file may still be the one it comes from. That is allowed as a
    // move within the project, but not as a copy with Ctrl.
    return !copy && project == dragged->Parent()->Data() ? project : nullptr;
}

// Carries out what DropTarget allows: a reorder inside one project, a move to another, or with
// Ctrl a copy, after which both projects refer to the same file object.
void TImporterWizardFormPW2000::Drop(TdxTreeListNode* target) {
    TProject* project = DropTarget(target);
    if (!project) return;
    TdxTreeListNode* dragged = TreeList_Project->FocusedNode();
    auto* file = static_cast<TPW2000File*>(dragged->Data());
    auto* from = static_cast<TProject*>(dragged->Parent()->Data());
    if (project == from) {
        // The dragged row takes the target's place: from index 0 onto 2 it goes after the target,
        // from 2 onto 0 before it. Just the rows move, not the order of files in the project. A
        // drop on the project's own row does nothing.
        if (target->Level() == 1)
            dragged->MoveTo(target, dragged->Index() < target->Index() ? natlInsertAfter : natlInsert);
        return;
    }
    TdxTreeListNode* projectNode = target->Level() == 0 ? target : target->Parent();
    AddFileToProject(project, file);
    TdxTreeListNode* added = AddDesignNode(projectNode, file);
    if (target->Level() == 1) added->MoveTo(target, natlInsert);
    projectNode->Expand(true);
    // The old entry goes last, after the new one stands, because the file and its old project were
    // read from the dragged row.
    if (!KeyboardStateToShiftState().Contains(ssCtrl)) {
        from->RemoveFile(file->FileName);
        dragged->Delete();
    }
    TreeList_Project->SetFocusedNode(added);
    UpdateButtons();
}

// ---------------------------------------------------------------------------
// Import

void TImporterWizardFormPW2000::ExecuteImport() {
    failed_.Clear();
    {
        TBusyCursor busy;
        busy_ = true;
        DisableWizardButtons(Wizard_Importer);
        TPW2000ImporterPreference* preference = PW2000Preferences();
        // Holds default preferences for this run when there are no shared ones; it must live as
        // long as the steps that use the pointer.
        std::unique_ptr<TPW2000ImporterPreference> local;
        if (!preference) {
            local = std::make_unique<TPW2000ImporterPreference>();
            preference = local.get();
        }
        // The form's settings are stored before any step runs, because each step copies its
        // options from the preference.
        StoreOptions(*preference);
        ComPtr<IHandler_Status> status = NewProgressBarHandler(Label_OutputStatus, Progress_OutputStep);
        Label_OutputProject->SetCaption("");
        Label_OutputFile->SetCaption("");
        Progress_OutputAll->SetMin(0);
        // One step for each file in a project and one for each checked library: three files and
        // both libraries make 5. Every step moves the bar once, failed or not. A file copied into
        // two projects counts twice.
        Progress_OutputAll->SetMax(Projects.GetFileCount() + (Chkbx_DeviceLib->Checked() ? 1 : 0) +
                                   (Chkbx_UserLib->Checked() ? 1 : 0));
        Progress_OutputAll->SetPosition(0);
        // A step that fails outside every file (the host refusing a project)
        // ends the run, but never leaves the wizard without its buttons.
        try {
            if (libraryChecked()) ImportLibraries(*preference, status.get(), Progress_OutputAll);
            ImportProjects(*preference, status.get(), Progress_OutputAll);
        } catch (const std::exception& e) {
            // Brackets set this entry apart from the file paths in the warning below.
            failed_.Add(AnsiString("(the import stopped: ") + e.what() + ")");
        }
        // Cleared before NextPage, so that the page change can set the buttons again.
        busy_ = false;
    }
    if (failed_.Count() > 0) {
        AnsiString names;
        for (int i = 0; i < failed_.Count(); ++i) names += "\r\n" + failed_.Strings(i);
        ShowWarningMessage("These files were not imported without errors; their logs say why:" + names, kWizardCaption);
    }
    // The wizard moves on even after failures; they have been listed by then, and failed_ keeps
    // them for FailedFiles.
    Wizard_Importer->NextPage();
    UpdateButtons();
}

void TImporterWizardFormPW2000::ImportLibraries(TPW2000ImporterPreference& preference, IHandler_Status* status,
                                                 TXPProgressBar* overall) {
    const AnsiString folder = IncludeTrailingPathDelimiter(DirEd_ZYPLib->Text());
    const AnsiString projectPath = folder + "PW2000." + Projects.Extension;
    Label_OutputProject->SetCaption(projectPath);
    // True only if this run created the file. A project that is already there is opened as it is
    // and not deleted below.
    const bool made = !FileExists(projectPath) && CreateEmptyFile(projectPath, false);
    ComPtr<IProject> project;
    // Without a workspace the project stays null. The libraries are still imported, but nothing is
    // added to a host project.
    if (ComPtr<IWorkspace> workspace = GetWorkspace())
        project = ComFetch<IProject>([&](IProject*& p) { return workspace->OpenProjectByPath(AnsiToWide(projectPath), 1, p); });
    // The empty file only lets the workspace open the project; it is written
    // at the end.
    if (made && project) DeleteFile(projectPath);
    WideString fullName;
    if (project) project->GetProjectFileName(fullName);
    // Declared before the log interface taken from it, so the interface is released first when the
    // method ends.
    TLogReport report(fullName.empty() ? projectPath : WideToAnsiString(fullName));
    preference.ReportOption->AssignTo(*report.Option);
    ComPtr<ILogReport> log;
    PW2000ImporterManager().GetInterface(&report, log);
    // The device library goes before the user library. The file pointer may be null, so the path
    // from the edit field is kept with it for the caption and the failure list.
    struct Step {
        bool checked;
        TPW2000File* file;
        AnsiString path;
    } const steps[] = {{Chkbx_DeviceLib->Checked(), DeviceLibFile.get(), FileEd_DeviceLib->Text()},
                       {Chkbx_UserLib->Checked(), UserLibFile.get(), FileEd_UserLib->Text()}};
    for (const Step& s : steps) {
        if (!s.checked) continue;
        Label_OutputFile->SetCaption(s.path);
        ComPtr<ILogSection> section;
        if (log) section = ComFetch<ILogSection>([&](ILogSection*& p) { return log->AddSection(AnsiToWide("Document - " + s.path), p); });
        // A library that was not recognised fails here without running the step, which would
        // otherwise follow a null pointer.
        const bool done = s.file && GuardedStep(section.get(), [&] {
                              TPW2000File& file = *s.file;
                              preference.Option.AssignTo(file.Option);
                              // A library file imports the file it was made for.
                              if (file.Kind == cPW2000KindDeviceLib) file.Option.DeviceLibPath = file.FileName;
                              else file.Option.UserLibPath = file.FileName;
                              file.Import(status, section.get(), folder, project.get());
                          });
        // A step can return normally and still leave errors in the file's report, so both are
        // checked.
        if (!done || (s.file && HasErrors(*s.file))) failed_.Add(s.path);
        overall->StepBy(1);
        Repaint();
    }
    // Saved after both steps so that it holds their sections; it lies beside the project as
    // PW2000.LOG. It is added to the project only if it was written.
    const AnsiString logFile = ChangeFileExt(projectPath, ".LOG");
    if (report.SaveToFile(logFile) && project) project->AddGeneratedDocument(AnsiToWide(logFile));
    // Saved last, so that the log just added is part of the stored project.
    SaveProjectDocument(project.get(), true);
}

void TImporterWizardFormPW2000::ImportProjects(TPW2000ImporterPreference& preference, IHandler_Status* status,
                                                TXPProgressBar* overall) {
    const AnsiString output = IncludeTrailingPathDelimiter(DirEdit_ProjectDir->Text());
    for (int p = 0; p < Projects.GetProjectCount(); ++p) {
        TProject* project = Projects.GetProject(p);
        // An empty project gets no import and no log, and it adds nothing to the overall bar.
        if (project->GetFileCount() == 0) continue;
        Label_OutputProject->SetCaption(project->Name);
        std::vector<TProjectFileImport> files;
        for (int f = 0; f < project->GetFileCount(); ++f) {
            auto* file = static_cast<TPW2000File*>(project->GetFile(f));
            // The file is captured by value because its variable ends with each turn of the loop,
            // before the function is called. The rest is captured by reference and lives until
            // ImportFilesAsProject has returned.
            files.push_back({file->FileName, [&, file](ILogSection* section, const AnsiString& folder, IProject* host) {
                                 Label_OutputFile->SetCaption(file->FileName);
                                 // A file that throws is logged and noted as failed, and the
                                 // function returns normally, so the project's other files can
                                 // still be imported.
                                 const bool done = GuardedStep(section, [&] {
                                     preference.Option.AssignTo(file->Option);
                                     file->Import(status, section, folder, host);
                                 });
                                 if (!done || HasErrors(*file)) failed_.Add(file->FileName);
                                 overall->StepBy(1);
                                 Repaint();
                             }});
        }
        // A fresh report for each project keeps the logs apart. As with the libraries, it has to
        // outlive the interface taken from it.
        TLogReport report(project->Name);
        preference.ReportOption->AssignTo(*report.Option);
        ComPtr<ILogReport> log;
        PW2000ImporterManager().GetInterface(&report, log);
        ComPtr<IProject> host;
        AnsiString logFile;
        // This call is not guarded: what it throws itself reaches ExecuteImport and the projects
        // after this one are not tried, unlike a failure inside a single file.
        ImportFilesAsProject(TProjectTarget{project->Name, project->Name, false}, files, nullptr, log.get(), host,
                             output, logFile);
    }
}
