// What the PADS wizard's pages do: the button protocol, page skipping, the
// file lists, the analysis, the mapping page, the output structure and the
// import run.
#include <vector>

#include "CommonDialogs.h"
#include "LogReport.h"
#include "Menus.h"
#include "PadsDocIcons.h"
#include "PadsImporterPreferences.h"
#include "PadsLoad.h"
#include "PadsWizardForm.h"
#include "ProjectNameForm.h"
#include "ProjectTreeCommands.h"
#include "RT_Runtime.h"
#include "SelectFilesForm.h"
#include "StatusHandler.h"
#include "WizardControls.h"
#include "XPExtEdits.h"
#include "XPTabs.h"
#include "XPWizard.h"
#include "dxTL.h"

using namespace wizardui;

namespace {

constexpr const char* kWizardCaption = "PADS Import Wizard";

// Both image slots get the same index, so the icon does not change when a row is selected. Project
// names and output rows are looked up here like file paths.
void SetFileIcon(TdxTreeListNode* node, const AnsiString& path) {
    const int index = GetPadsDocIconIndex(PadsDocKindOfPath(path));
    node->SetImageIndex(index);
    node->SetSelectedIndex(index);
}

}  // namespace

// Finds the page by the identity of its sheet, so the enum need not follow the order of the tabs.
// An index out of range leaves sheet null, and testing Sheets[i] first keeps an unset entry from
// matching it; both end in Finish.
TPadsWizardPage TImporterWizardFormPads::PageAt(int index) const {
    TXPTabSheet* sheet = index >= 0 && index < Pages->PageCount() ? Pages->GetPage(index) : nullptr;
    for (int i = 0; i < cPadsWizardPageCount; ++i)
        if (Sheets[i] && Sheets[i] == sheet) return static_cast<TPadsWizardPage>(i);
    return TPadsWizardPage::Finish;
}

TPadsWizardPage TImporterWizardFormPads::CurrentPage() const { return PageAt(Pages->TabIndex()); }

// ---------------------------------------------------------------------------
// Buttons and page moves

void TImporterWizardFormPads::UpdateButtons() {
    if (busy_) return;
    const TPadsWizardPage page = CurrentPage();
    SetPageButtons(Wizard_PADS, page == TPadsWizardPage::Finish, state_->IsNextAllowed(page));
}

// The flag is written before either branch: UpdateButtons returns at once while busy_ is set, so
// clearing it later would leave the buttons disabled.
void TImporterWizardFormPads::SetBusy(bool busy) {
    busy_ = busy;
    if (busy) DisableWizardButtons(Wizard_PADS);
    else UpdateButtons();
}

void TImporterWizardFormPads::PageChanging(int oldPage, int& newPage) {
    const TPadsWizardPage from = PageAt(oldPage);
    const bool forward = newPage > oldPage;
    if (!forward && (from == TPadsWizardPage::PCBMapping || from == TPadsWizardPage::Project)) {
        const AnsiString what = from == TPadsWizardPage::PCBMapping
                                    ? "Individual settings will be reset."
                                    : "Project settings, including output directory path, will be reset.";
        if (!ConfirmYesNo(what + "\r\nDo you wish to continue?")) {
            newPage = oldPage;
            return;
        }
    }
    const int step = forward ? 1 : -1;
    // Walks on in the direction of the move until a page is wanted. The first and last tabs are
    // not tested, which keeps the index in range. With one logic file and nothing else, PCBOption,
    // PCBMapping and PCBBoardOption are stepped over.
    while (newPage > 0 && newPage < Pages->PageCount() - 1) {
        const TPadsWizardPage target = PageAt(newPage);
        // Analyze is passed over on the way back because entering it would start the analysis
        // again, and that ends by moving the wizard forward.
        if ((!forward && target == TPadsWizardPage::Analyze) || state_->IsPageSkipped(target)) newPage += step;
        else break;
    }
}

// The mapping, project and library pages are filled on a forward move only, so going back to one
// keeps its tree and the user's edits.
void TImporterWizardFormPads::PageChanged(int oldPage, int newPage) {
    const bool forward = newPage > oldPage;
    UINT message = 0;
    switch (PageAt(newPage)) {
        case TPadsWizardPage::Analyze: message = cPadsAnalyseMessage; break;
        case TPadsWizardPage::Output: message = cPadsImportMessage; break;
        case TPadsWizardPage::PCBMapping: message = forward ? cPadsMappingMessage : 0; break;
        case TPadsWizardPage::Project: message = forward ? cPadsProjectsMessage : 0; break;
        case TPadsWizardPage::IntLib: message = forward ? cPadsLibrariesMessage : 0; break;
        default: break;
    }
    // Posted, not called: the work starts from the message loop after this page change has
    // returned. Analyse and RunImport call NextPage themselves, which would otherwise start a
    // second page change inside the first.
    if (message) PostMessage(Handle(), message, 0, 0);
    hintPoint_ = TPoint{-1, -1};
    UpdateButtons();
}

void TImporterWizardFormPads::WndProc(TMessage& message) {
    switch (message.Msg) {
        case cPadsAnalyseMessage: Analyse(); return;
        case cPadsMappingMessage: FillMappingPage(); return;
        case cPadsProjectsMessage: FillProjectPage(); return;
        case cPadsLibrariesMessage: FillLibraryPage(); return;
        case cPadsImportMessage: RunImport(); return;
        default: TWizardDialog::WndProc(message);
    }
}

// ---------------------------------------------------------------------------
// File lists

void TImporterWizardFormPads::AddFileNode(TdxTreeList* tree, TdxTreeListNode* parent, TPADSFile* file,
                                          bool withMessages) {
    TdxTreeListNode* node = parent ? parent->AddChild() : tree->Add();
    node->SetStrings(0, file->FileName);
    node->SetData(file);
    SetFileIcon(node, file->FileName);
    if (!withMessages) return;
    for (int i = 0; i < file->Messages.Count(); ++i) {
        TdxTreeListNode* output = node->AddChild();
        output->SetStrings(0, file->Messages.Strings(i));
        output->SetData(file);
        SetFileIcon(output, file->Messages.Strings(i));
    }
}

void TImporterWizardFormPads::FillFileTree(TdxTreeList* tree, const TStringList& files, bool withMessages) {
    tree->BeginUpdate();
    tree->ClearNodes();
    for (int i = 0; i < files.Count(); ++i)
        AddFileNode(tree, nullptr, static_cast<TPADSFile*>(files.Objects(i)), withMessages);
    tree->FullExpand();
    tree->EndUpdate();
}

// Null comes back both for a file already listed and for one that is not recognised. The warning
// is filled in the second case alone, so a duplicate passes without a message here. The tree is
// rebuilt whole because the list is sorted and the new file can land between existing rows.
TPADSFile* TImporterWizardFormPads::AddDesignFile(const AnsiString& path) {
    AnsiString warning;
    TPADSFile* file = state_->AddDesignFile(path, warning);
    if (!warning.empty()) ShowWarningMessage(warning, kWizardCaption);
    if (file) FillFileTree(Tree_Design, state_->DesignFiles, false);
    UpdateButtons();
    return file;
}

TPADSFile* TImporterWizardFormPads::AddLibraryFile(const AnsiString& path) {
    AnsiString warning;
    TPADSFile* file = state_->AddLibraryFile(path, warning);
    if (!warning.empty()) ShowWarningMessage(warning, kWizardCaption);
    if (file) FillFileTree(Tree_Library, state_->LibraryFiles, false);
    UpdateButtons();
    return file;
}

void TImporterWizardFormPads::AddFiles(bool designs) {
    TOpenDialog dialog(nullptr);
    dialog.SetDefaultExt(designs ? "ASC" : "D");
    dialog.SetFilter(designs ? "PADS Design Files (*.ASC)|*.ASC|Pads Logic Files (*.TXT)|*.TXT|All Files (*.*)|*.*"
                             : "PADS Library Files (*.D; *.P; *.C)|*.D; *.P; *.C; *.LLB|All Files (*.*)|*.*");
    dialog.SetTitle(designs ? "Load PADS Design Files" : "Load PADS Library Files");
    dialog.SetOptions(TOpenOptions{ofAllowMultiSelect, ofFileMustExist});
    if (!dialog.Execute()) return;
    const TStringList& listed = designs ? state_->DesignFiles : state_->LibraryFiles;
    bool added = false, alreadyListed = false;
    {
        TBusyCursor busy;
        for (int i = 0; i < dialog.Files()->Count(); ++i) {
            const AnsiString path = dialog.Files()->Strings(i);
            // Tested here because the null from AddDesignFile and AddLibraryFile would not tell a
            // duplicate from an unknown file.
            if (listed.IndexOf(path) >= 0) {
                alreadyListed = true;
                continue;
            }
            if (designs ? AddDesignFile(path) : AddLibraryFile(path)) added = true;
        }
    }
    // One added file is enough to keep this quiet: with two duplicates and one new file, added is
    // true and nothing is shown.
    if (!added && alreadyListed) ShowWarningMessage("All the selected files have already been added to the list.", "Warning");
}

void TImporterWizardFormPads::RemoveSelectedFiles(TdxTreeList* tree) {
    // The paths are copied first, since the selected rows vanish when the tree is refilled. Rows
    // below the top level are passed over.
    std::vector<AnsiString> paths;
    for (int i = 0; i < tree->SelectedCount(); ++i)
        if (tree->SelectedNodes(i)->Level() == 0) paths.push_back(tree->SelectedNodes(i)->Strings(0));
    // The other trees may show the files that go: they are rebuilt when their page is entered again.
    for (TdxTreeList* other : {Tree_PCBMapping, Tree_Project, Tree_IntLib}) other->ClearNodes();
    // This deletes the file objects while the rows of tree still point at them, so nothing may
    // read Data() until FillFileTree has replaced the rows.
    for (const AnsiString& path : paths) state_->RemoveFile(path);
    FillFileTree(tree, tree == Tree_Design ? state_->DesignFiles : state_->LibraryFiles, false);
    UpdateButtons();
}

// ---------------------------------------------------------------------------
// Analysis and mapping

void TImporterWizardFormPads::Analyse() {
    TStringList problems;
    {
        TBusyCursor busy;
        SetBusy(true);
        ComPtr<IHandler_Status> status = NewProgressBarHandler(Label_AnalyzeStatus, Progress_AnalyzeStep);
        ComPtr<IHandler_Status> overall = NewProgressBarHandler(nullptr, Progress_AnalyzeOverall);
        Label_AnalyzeFile->SetCaption("");
        // The callback runs before each file is analysed. Repaint draws at once instead of waiting
        // for a paint message, as this call holds the thread until the last file is done.
        state_->Analyse(status.get(), overall.get(),
                        [this](const AnsiString& path) {
                            SetPathCaption(Label_AnalyzeFile, path);
                            Repaint();
                        },
                        problems);
        // The busy state has to end before NextPage: PageChanged calls UpdateButtons, which does
        // nothing while busy_ is set.
        SetBusy(false);
    }
    if (problems.Count() > 0)
        ShowWarningMessage("These files could not be analysed:\r\n" + problems.Text(), kWizardCaption);
    Wizard_PADS->NextPage();
}

void TImporterWizardFormPads::FillMappingPage() {
    // A temporary preference collects the wizard's current settings, and MappingFiles copies them
    // over the options of each listed file. This is the reset that PageChanging warns about.
    TPADSImporterPreference defaults;
    SaveToPreference(defaults);
    Tree_PCBMapping->BeginUpdate();
    Tree_PCBMapping->ClearNodes();
    for (TPADSFile* file : state_->MappingFiles(*defaults.ImporterOptions))
        AddFileNode(Tree_PCBMapping, nullptr, file, false);
    Tree_PCBMapping->EndUpdate();
    UpdateButtons();
}

void TImporterWizardFormPads::EditMapping() {
    TdxTreeListNode* node = Tree_PCBMapping->FocusedNode();
    auto* file = node ? static_cast<TPADSFile*>(node->Data()) : nullptr;
    if (!file || !PadsMappingEditor) return;
    PadsMappingEditor(*file);
    Tree_PCBMapping->Invalidate();
    UpdateButtons();
}

// ---------------------------------------------------------------------------
// Projects

void TImporterWizardFormPads::FillProjectPage() {
    // Must come first, since it works out the directory that the edit box is given next.
    state_->BuildProjects();
    Edit_ProjectDirectory->SetText(state_->ProjectOutputDirectory);
    ResetProjectStructure();
}

void TImporterWizardFormPads::ResetProjectStructure() {
    Tree_Project->BeginUpdate();
    // Project rows point at objects that the state's reset deletes, so the rows go first.
    Tree_Project->ClearNodes();
    state_->ResetProjectStructure();
    for (int p = 0; p < state_->Projects.GetProjectCount(); ++p) {
        TProject* project = state_->Projects.GetProject(p);
        TdxTreeListNode* node = AddProjectNode(project);
        for (int f = 0; f < project->GetFileCount(); ++f)
            AddFileNode(Tree_Project, node, static_cast<TPADSFile*>(project->GetFile(f)), true);
    }
    Tree_Project->FullExpand();
    Tree_Project->EndUpdate();
    UpdateButtons();
}

// Rows of this tree hold different types: a TProject at level 0, a TPADSFile on the file rows and
// output rows below. Code that casts Data() must know the level, as the pointer itself does not
// tell.
TdxTreeListNode* TImporterWizardFormPads::AddProjectNode(TProject* project) {
    TdxTreeListNode* node = Tree_Project->Add();
    node->SetStrings(0, project->Name);
    node->SetData(project);
    SetFileIcon(node, project->Name);
    return node;
}

void TImporterWizardFormPads::CreateProject() {
    TProject* project = projecttree::CreateProject(state_->Projects);
    if (!project) return;
    Tree_Project->SetFocusedNode(AddProjectNode(project));
    UpdateButtons();
}

void TImporterWizardFormPads::RenameProject() { projecttree::RenameFocusedProject(Tree_Project, state_->Projects); }

TProject* TImporterWizardFormPads::ProjectDropTarget(TdxTreeListNode* target) {
    return projecttree::DropTarget<TPADSFile>(Tree_Project, target);
}

void TImporterWizardFormPads::DropOnProject(TdxTreeListNode* target) {
    TProject* project = ProjectDropTarget(target);
    if (!project) return;
    // The dragged row is taken to be the focused one and to sit directly under a project row; both
    // casts below depend on that.
    TdxTreeListNode* dragged = Tree_Project->FocusedNode();
    auto* file = static_cast<TPADSFile*>(dragged->Data());
    auto* from = static_cast<TProject*>(dragged->Parent()->Data());
    if (project == from) {
        // Within its own project a row is only moved; the list stays sorted.
        TdxTreeListNode* row = target->Level() == 0 ? (target->Count() ? target->Items(target->Count() - 1) : nullptr)
                                                    : target;
        // The row takes the place of the one it is dropped on; the project row stands for its last
        // file. In the order A, B, C, dropping A on C goes down (0 < 2) and inserts after it,
        // giving B, C, A; dropping C on A inserts before it, giving C, A, B.
        if (row && row != dragged) dragged->MoveTo(row, dragged->Index() < row->Index() ? natlInsertAfter : natlInsert);
        return;
    }
    TdxTreeListNode* projectNode = target->Level() == 0 ? target : target->Parent();
    AddFileToProject(project, file);
    AddFileNode(Tree_Project, projectNode, file, true);
    // AddFileNode appends, so the new row is the last child at this point; it must be fetched
    // before the move below.
    TdxTreeListNode* added = projectNode->Items(projectNode->Count() - 1);
    if (target->Level() == 1) added->MoveTo(target, natlInsert);
    projectNode->Expand(true);
    // With Ctrl held the file stays in both projects; otherwise the drop is a move. Leaving the
    // old project does not delete the file, which the state's list owns.
    if (!KeyboardStateToShiftState().Contains(ssCtrl)) {
        from->RemoveFile(file->FileName);
        dragged->Delete();
    }
    Tree_Project->SetFocusedNode(added);
    UpdateButtons();
}

void TImporterWizardFormPads::RemoveSelectedProjects() {
    projecttree::RemoveSelectedProjects(Tree_Project, state_->Projects);
    UpdateButtons();
}

void TImporterWizardFormPads::RemoveSelectedDesigns() {
    projecttree::RemoveSelectedFiles<TPADSFile>(Tree_Project);
    UpdateButtons();
}

void TImporterWizardFormPads::AddDesignsToProject() {
    TdxTreeListNode* projectNode = Tree_Project->FocusedNode();
    // Works on a project row alone, because the cast below reads Data() as a TProject. The icon
    // manager is dereferenced for the dialog, so it must exist.
    if (!projectNode || projectNode->Level() != 0 || !PadsDocIconManager()) return;
    auto* project = static_cast<TProject*>(projectNode->Data());
    TStringList offered;
    for (int i = 0; i < state_->DesignCount(); ++i)
        if (project->CanAddFile(state_->DesignFile(i))) offered.AddObject(state_->DesignFiles.Strings(i), state_->DesignFile(i));
    TStringList chosen;
    if (!ExecuteSelectFilesDialog("Choose PADS Files", *PadsDocIconManager(), offered, chosen)) return;
    for (int i = 0; i < chosen.Count(); ++i) {
        auto* file = static_cast<TPADSFile*>(chosen.Objects(i));
        // Asked again for each file, because the project grows during this loop and its answer may
        // differ from the one given when the list was offered.
        if (project->CanAddFile(file)) {
            AddFileToProject(project, file);
            AddFileNode(Tree_Project, projectNode, file, true);
        } else {
            ShowWarningMessage("Design File '" + chosen.Strings(i) + "' can not be added.", "Warning");
        }
    }
    projectNode->Expand(true);
    UpdateButtons();
}

// ---------------------------------------------------------------------------
// Libraries, import

void TImporterWizardFormPads::FillLibraryPage() {
    Tree_IntLib->BeginUpdate();
    Tree_IntLib->ClearNodes();
    const AnsiString rootName = state_->LibraryProjectName();
    TdxTreeListNode* root = Tree_IntLib->Add();
    root->SetStrings(0, rootName);
    SetFileIcon(root, rootName);
    // BuildLibraryOutput also sets LibraryOutputDirectory, so it has to run before the edit box is
    // filled below.
    for (TPADSFile* file : state_->BuildLibraryOutput()) AddFileNode(Tree_IntLib, root, file, true);
    Edit_LibraryDirectory->SetText(state_->LibraryOutputDirectory);
    Tree_IntLib->FullExpand();
    Tree_IntLib->EndUpdate();
    UpdateButtons();
}

void TImporterWizardFormPads::RunImport() {
    TStringList problems;
    {
        TBusyCursor busy;
        SetBusy(true);
        std::unique_ptr<TPADSImporterPreference> local;
        // The shared preference object is used when there is one, so the choices stay in it after
        // the run. Otherwise a local one serves, declared outside the if so that it lives until
        // the import has finished.
        TPADSImporterPreference* preference = PadsImporterPreferences;
        if (!preference) {
            local = std::make_unique<TPADSImporterPreference>();
            preference = local.get();
        }
        SaveToPreference(*preference);
        ComPtr<IHandler_Status> status = NewProgressBarHandler(Label_OutputStatus, Progress_OutputStep);
        ComPtr<IHandler_Status> overall = NewProgressBarHandler(nullptr, Progress_OutputOverall);
        TPadsImportProgress progress;
        progress.Project = [this](const AnsiString& name) { Label_OutputProject->SetCaption(name); };
        progress.File = [this](const AnsiString& path) {
            SetPathCaption(Label_OutputFile, path);
            Repaint();
        };
        state_->ExecuteImport(*preference->LogOptions, status.get(), overall.get(), progress, problems);
        SetBusy(false);
    }
    if (problems.Count() > 0)
        ShowWarningMessage("These files could not be imported:\r\n" + problems.Text(), kWizardCaption);
    Wizard_PADS->NextPage();
}
