// What the OrCAD wizard's pages do: the button protocol, page skipping, the
// file lists, analysis, the output structure and the import run.
#include <memory>

#include "CommonDialogs.h"
#include "Menus.h"
#include "OrcadFiles.h"
#include "OrcadImporterOption.h"
#include "OrcadWizardForm.h"
#include "ProjectNameForm.h"
#include "ProjectTreeCommands.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_Runtime.h"
#include "StatusHandler.h"
#include "XPEdits2.h"
#include "XPExtEdits.h"
#include "XPTabs.h"
#include "XPWizard.h"
#include "dxTL.h"

using namespace orcadui;

namespace {

constexpr const char* kWizardCaption = "Orcad Import Wizard";

}  // namespace

// The form gets no owner here, so deleting it is left to the caller. AfterConstruction runs as a
// separate step, once the constructor has returned.
TImporterWizardFormOrcad* CreateOrcadWizardForm(int32_t mode) {
    auto* form = new TImporterWizardFormOrcad(nullptr, mode);
    form->AfterConstruction();
    return form;
}

// Turns a tab index into a page by looking up the sheet's pointer in Sheets, not by casting the
// index: mode 0 has no start page, so tab positions and page values need not agree. An index
// outside the tabs, such as -1, gives Finish.
TOrcadWizardPage TImporterWizardFormOrcad::PageAt(int index) const {
    TXPTabSheet* sheet = index >= 0 && index < Pages->PageCount() ? Pages->GetPage(index) : nullptr;
    // The null test matters when the index was out of range: sheet is then nullptr and would
    // otherwise match the empty start page slot of mode 0.
    for (int i = 0; i < 17; ++i)
        if (Sheets[i] && Sheets[i] == sheet) return static_cast<TOrcadWizardPage>(i);
    return TOrcadWizardPage::Finish;
}

TOrcadWizardPage TImporterWizardFormOrcad::CurrentPage() const { return PageAt(Pages->TabIndex()); }

bool TImporterWizardFormOrcad::Skipped(TOrcadWizardPage page) const { return state_->IsPageSkipped(page); }

// ---------------------------------------------------------------------------
// Buttons and page moves

void TImporterWizardFormOrcad::UpdateButtons() {
    // During a long step the buttons stay disabled, whatever calls this in the meantime.
    if (busy_) return;
    const TOrcadWizardPage page = CurrentPage();
    const bool finish = page == TOrcadWizardPage::Finish;
    bool complete = state_->IsPageComplete(page);
    // The number of unmapped layers is known to the mapping frame, so its answer replaces the
    // state's for this page. The frame reports changes through MappingChanged, which leads back
    // here.
    if (page == TOrcadWizardPage::PCBMapping) complete = Frame_LayerMapping->UnmappedCount() == 0;
    SetPageButtons(Wizard_Orcad, finish, complete);
}

void TImporterWizardFormOrcad::SetBusy(bool busy) {
    // Set before the buttons are touched, because UpdateButtons returns at once while busy_ is
    // still true.
    busy_ = busy;
    if (busy) DisableWizardButtons(Wizard_Orcad);
    else UpdateButtons();
}

// Decides where a move really ends by rewriting newPage. Going back from the project or library
// page asks first, since coming forward again rebuilds that page's output.
void TImporterWizardFormOrcad::PageChanging(int oldPage, int& newPage) {
    const TOrcadWizardPage from = PageAt(oldPage);
    const bool forward = newPage > oldPage;
    if (!forward && (from == TOrcadWizardPage::Project || from == TOrcadWizardPage::IntLib)) {
        const AnsiString what = from == TOrcadWizardPage::Project ? "Project" : "Library";
        if (!ConfirmYesNo(what + " settings, including output directory path, will be reset.\r\nDo you wish to continue?")) {
            // Setting the target back to the old page is how the move is refused.
            newPage = oldPage;
            return;
        }
    }
    const int step = forward ? 1 : -1;
    // Walks on in the direction of the move until a page is wanted. Going forward from 4 with 5
    // and 6 skipped, newPage runs 5, 6, 7 and stays at 7. The first and last tabs end the walk
    // without being tested, so it cannot leave the range.
    while (newPage > 0 && newPage < Pages->PageCount() - 1) {
        const TOrcadWizardPage target = PageAt(newPage);
        // The analysis runs going forward only.
        if ((!forward && target == TOrcadWizardPage::Analyze) || Skipped(target)) newPage += step;
        else break;
    }
}

// Prepares the page just entered. Mapping, project and library contents are built when moving
// forward only, so stepping back onto one of these pages keeps what the user set there.
void TImporterWizardFormOrcad::PageChanged(int oldPage, int newPage) {
    const bool forward = newPage > oldPage;
    switch (PageAt(newPage)) {
        case TOrcadWizardPage::Analyze: PostMessage(Handle(), cOrcadAnalyseMessage, 0, 0); break;
        case TOrcadWizardPage::Output: PostMessage(Handle(), cOrcadImportMessage, 0, 0); break;
        case TOrcadWizardPage::PCBMapping:
            if (forward) LoadLayerMapping();
            break;
        case TOrcadWizardPage::Project:
            if (forward) {
                state_->BuildProjects();
                // Read after BuildProjects, so the edit shows the directory as the build left it.
                Edit_ProjectDirectory->SetText(state_->ProjectOutputDirectory);
                ResetProjectStructure();
            }
            break;
        case TOrcadWizardPage::IntLib:
            if (forward) BuildLibraryOutput();
            break;
        default: break;
    }
    hintPoint_ = TPoint{-1, -1};
    UpdateButtons();
}

void TImporterWizardFormOrcad::WndProc(TMessage& message) {
    // The two private messages are handled completely here and do not reach the base class;
    // everything else does.
    if (message.Msg == cOrcadAnalyseMessage) {
        Analyse();
        return;
    }
    if (message.Msg == cOrcadImportMessage) {
        ExecuteImport();
        return;
    }
    TWizardDialog::WndProc(message);
}

// ---------------------------------------------------------------------------
// File lists

void TImporterWizardFormOrcad::AddFileNode(TdxTreeList* tree, TdxTreeListNode* parent, TOrcadFile* file) {
    // Without a parent the file becomes a top-level node, as in the design and library lists.
    // Under a project it is at level 1 and its outputs at level 2. Other methods tell node kinds
    // apart by these levels.
    TdxTreeListNode* node = parent ? parent->AddChild() : tree->Add();
    node->SetStrings(0, file->FileName);
    // The node holds a bare pointer that drag and drop later casts back to TOrcadFile, so nodes
    // must not be used once their file is gone.
    node->SetData(file);
    SetFileIcon(node, file->FileName);
    for (int i = 0; i < file->Messages.Count(); ++i) {
        TdxTreeListNode* output = node->AddChild();
        output->SetStrings(0, file->Messages.Strings(i));
        SetFileIcon(output, file->Messages.Strings(i));
    }
}

// Rebuilds the whole tree from the list, whose objects must all be TOrcadFile. Nodes held from
// before the call are no longer valid afterwards.
void TImporterWizardFormOrcad::FillFileTree(TdxTreeList* tree, const TStringList& files) {
    tree->BeginUpdate();
    tree->ClearNodes();
    for (int i = 0; i < files.Count(); ++i) AddFileNode(tree, nullptr, static_cast<TOrcadFile*>(files.Objects(i)));
    tree->FullExpand();
    tree->EndUpdate();
}

TOrcadFile* TImporterWizardFormOrcad::AddDesignFile(const AnsiString& path) {
    AnsiString warning;
    TOrcadFile* file = state_->AddDesignFile(path, warning);
    // The warning and the result are handled separately: text is shown if there is any, and the
    // tree is refilled only when a file really came back.
    if (!warning.empty()) ShowWarningMessage(warning, kWizardCaption);
    if (file) FillFileTree(Tree_Design, state_->DesignFiles);
    UpdateButtons();
    return file;
}

TOrcadFile* TImporterWizardFormOrcad::AddLibraryFile(const AnsiString& path) {
    AnsiString warning;
    TOrcadFile* file = state_->AddLibraryFile(path, warning);
    if (!warning.empty()) ShowWarningMessage(warning, kWizardCaption);
    if (file) FillFileTree(Tree_Library, state_->LibraryFiles);
    UpdateButtons();
    return file;
}

void TImporterWizardFormOrcad::AddFiles(bool designs) {
    TOpenDialog dialog(nullptr);
    dialog.SetDefaultExt(designs ? "DSN" : "OLB");
    dialog.SetFilter(designs ? "Orcad Design Files (*.DSN; *.MAX)|*.DSN; *.MAX|All Files (*.*)|*.*"
                             : "Orcad Library Files (*.OLB; *.LLB)|*.OLB; *.LLB|All Files (*.*)|*.*");
    dialog.SetTitle(designs ? "Load Orcad Design Files" : "Load Orcad Library Files");
    dialog.SetOptions(TOpenOptions{ofAllowMultiSelect});
    if (!dialog.Execute()) return;
    // A reference, not a copy, so the check in the loop also sees files added earlier in the same
    // run.
    const TStringList& listed = designs ? state_->DesignFiles : state_->LibraryFiles;
    bool added = false, alreadyListed = false;
    {
        TBusyCursor busy;
        for (int i = 0; i < dialog.Files()->Count(); ++i) {
            const AnsiString path = dialog.Files()->Strings(i);
            if (listed.IndexOf(path) >= 0) {
                alreadyListed = true;
                continue;
            }
            if (designs ? AddDesignFile(path) : AddLibraryFile(path)) added = true;
        }
    }
    // Stays silent if at least one file went in: with three chosen and one already listed, the two
    // new ones are simply added. The block above has ended, so the busy cursor is gone before the
    // message appears.
    if (!added && alreadyListed) ShowWarningMessage("All the selected files have already been added to the list.", "Warning");
}

void TImporterWizardFormOrcad::RemoveSelectedFiles(TdxTreeList* tree) {
    // Paths are copied out first because the refill below destroys the selected nodes. Only level
    // 0 nodes count, so selecting an output document under a file removes nothing.
    std::vector<AnsiString> paths;
    for (int i = 0; i < tree->SelectedCount(); ++i)
        if (tree->SelectedNodes(i)->Level() == 0) paths.push_back(tree->SelectedNodes(i)->Strings(0));
    // The project tree may show the files that go: it is rebuilt when its page is entered again.
    Tree_Project->ClearNodes();
    for (const AnsiString& path : paths) state_->RemoveFile(path);
    FillFileTree(tree, tree == Tree_Design ? state_->DesignFiles : state_->LibraryFiles);
    UpdateButtons();
}

bool TImporterWizardFormOrcad::AddPSpiceDirectory(const AnsiString& path) {
    AnsiString warning;
    const bool added = state_->AddPSpiceDirectory(path, warning);
    if (!warning.empty()) ShowWarningMessage(warning, kWizardCaption);
    if (added) {
        Tree_PSpice->ClearNodes();
        for (int i = 0; i < state_->PSpiceDirectories.Count(); ++i) Tree_PSpice->Add()->SetStrings(0, state_->PSpiceDirectories.Strings(i));
    }
    UpdateButtons();
    return added;
}

// ---------------------------------------------------------------------------
// Analysis

void TImporterWizardFormOrcad::Analyse() {
    TStringList problems;
    {
        // This scope ends before the warning and the page move, so neither happens under the busy
        // cursor.
        TBusyCursor busy;
        SetBusy(true);
        ComPtr<IHandler_Status> fileStatus = NewProgressBarHandler(Label_AnalyzeStatus, Progress_AnalyzeStep);
        ComPtr<IHandler_Status> overall = NewProgressBarHandler(Label_AnalyzeFile, Progress_AnalyzeOverall);
        state_->Analyse(fileStatus.get(), overall.get(), problems);
        if (state_->ModelsRequired) Label_PSpiceText->SetCaption(state_->PSpicePageText());
        // The outputs found by the analysis show under each file.
        FillFileTree(Tree_Design, state_->DesignFiles);
        FillFileTree(Tree_Library, state_->LibraryFiles);
        SetBusy(false);
    }
    // A file that could not be analysed is named; the others go on.
    if (problems.Count() > 0)
        ShowWarningMessage("These files could not be analysed:\r\n" + problems.Text(), kWizardCaption);
    // Comes after SetBusy(false), as UpdateButtons would do nothing for the next page while the
    // form was still busy.
    Wizard_Orcad->NextPage();
}

// ---------------------------------------------------------------------------
// Layer mapping, projects and libraries

void TImporterWizardFormOrcad::LoadLayerMapping() {
    TStringList files;
    for (const TStringList* list : {&state_->DesignFiles, &state_->LibraryFiles})
        for (int i = 0; i < list->Count(); ++i) {
            auto* file = static_cast<TOrcadFile*>(list->Objects(i));
            // Only MAX and LLB files are passed to the mapping frame; other kinds in the two lists
            // are left out.
            if (file->Kind == cOrcadKindMAX || file->Kind == cOrcadKindLLB) files.AddObject(list->Strings(i), file);
        }
    Frame_LayerMapping->LoadFiles(files);
    // Must follow LoadFiles, because completeness is judged by the frame's count of unmapped
    // layers.
    UpdateButtons();
}

void TImporterWizardFormOrcad::ResetProjectStructure() {
    Tree_Project->BeginUpdate();
    // The nodes go before the state resets its projects, since they hold bare pointers to projects
    // and files.
    Tree_Project->ClearNodes();
    state_->ResetProjectStructure();
    for (int p = 0; p < state_->Projects.GetProjectCount(); ++p) {
        TProject* project = state_->Projects.GetProject(p);
        TdxTreeListNode* node = AddProjectNode(project);
        for (int f = 0; f < project->GetFileCount(); ++f)
            AddFileNode(Tree_Project, node, static_cast<TOrcadFile*>(project->GetFile(f)));
    }
    Tree_Project->FullExpand();
    Tree_Project->EndUpdate();
    UpdateButtons();
}

TdxTreeListNode* TImporterWizardFormOrcad::AddProjectNode(TProject* project) {
    TdxTreeListNode* node = Tree_Project->Add();
    node->SetStrings(0, project->Name);
    node->SetData(project);
    orcadui::SetFileIcon(node, project->Name);
    return node;
}

void TImporterWizardFormOrcad::CreateProject() {
    TProject* project = projecttree::CreateProject(state_->Projects);
    if (!project) return;
    // Focusing the new node lets AddDesignsToProject, which works on the focused project, carry on
    // with it directly.
    Tree_Project->SetFocusedNode(AddProjectNode(project));
    UpdateButtons();
}

void TImporterWizardFormOrcad::RenameProject() { projecttree::RenameFocusedProject(Tree_Project, state_->Projects); }

TProject* TImporterWizardFormOrcad::ProjectDropTarget(TdxTreeListNode* target) {
    return projecttree::DropTarget<TOrcadFile>(Tree_Project, target);
}

// Moves or copies the focused file node to the project under the target. Within one project it
// only reorders; between projects it adds first and then removes the source, unless Ctrl is held.
void TImporterWizardFormOrcad::DropOnProject(TdxTreeListNode* target) {
    TProject* project = ProjectDropTarget(target);
    if (!project) return;
    TdxTreeListNode* dragged = Tree_Project->FocusedNode();
    auto* file = static_cast<TOrcadFile*>(dragged->Data());
    auto* from = static_cast<TProject*>(dragged->Parent()->Data());
    if (project == from) {
        if (target->Level() == 1)
            dragged->MoveTo(target, dragged->Index() < target->Index() ? natlInsertAfter : natlInsert);
        return;
    }
    // The target may be a project or one of its files; either way this is the project's node.
    TdxTreeListNode* projectNode = target->Level() == 0 ? target : target->Parent();
    AddFileToProject(project, file);
    AddFileNode(Tree_Project, projectNode, file);
    // AddFileNode appends, so the last child is the node just made. It is then moved behind the
    // target if the drop was on a file.
    TdxTreeListNode* added = projectNode->Items(projectNode->Count() - 1);
    if (target->Level() == 1) added->MoveTo(target, natlInsertAfter);
    projectNode->Expand(true);
    // With Ctrl held the file stays in its old project as well, making the drop a copy.
    if (!KeyboardStateToShiftState().Contains(ssCtrl)) {
        from->RemoveFile(file->FileName);
        dragged->Delete();
    }
    // The node that had the focus may have just been deleted, so the focus goes to the new one.
    Tree_Project->SetFocusedNode(added);
    UpdateButtons();
}

void TImporterWizardFormOrcad::RemoveSelectedProjects() {
    projecttree::RemoveSelectedProjects(Tree_Project, state_->Projects);
    UpdateButtons();
}

void TImporterWizardFormOrcad::RemoveSelectedDesigns() {
    projecttree::RemoveSelectedFiles<TOrcadFile>(Tree_Project);
    UpdateButtons();
}

void TImporterWizardFormOrcad::AddDesignsToProject() {
    TdxTreeListNode* projectNode = Tree_Project->FocusedNode();
    if (!projectNode || projectNode->Level() != 0) return;
    auto* project = static_cast<TProject*>(projectNode->Data());
    TStringList offered;
    for (int i = 0; i < state_->DesignFiles.Count(); ++i) {
        auto* file = state_->DesignFile(i);
        // Offers just the designs this project can still take.
        if (project->CanAddFile(file)) offered.AddObject(state_->DesignFiles.Strings(i), file);
    }
    TStringList chosen;
    if (!ChooseFiles("Choose Orcad Files", offered, true, chosen)) return;
    for (int i = 0; i < chosen.Count(); ++i) {
        auto* file = static_cast<TOrcadFile*>(chosen.Objects(i));
        // Asked again for each file, because adding one chosen file may change the answer for the
        // next.
        if (project->CanAddFile(file)) {
            AddFileToProject(project, file);
            AddFileNode(Tree_Project, projectNode, file);
        } else {
            ShowWarningMessage("Design File '" + chosen.Strings(i) + "' can not be added.", "Warning");
        }
    }
    projectNode->Expand(true);
    UpdateButtons();
}

void TImporterWizardFormOrcad::BuildLibraryOutput() {
    TOrcadImporterPreference current;
    // The options are read from the controls into a temporary object, so the root's name follows
    // what is set on the pages now, without changing the stored preferences.
    ControlsToPreferences(current);
    Tree_IntLib->BeginUpdate();
    Tree_IntLib->ClearNodes();
    const AnsiString rootName = TOrcadWizardState::LibraryProjectName(current.Option);
    TdxTreeListNode* root = Tree_IntLib->Add();
    root->SetStrings(0, rootName);
    SetFileIcon(root, rootName);
    // Runs before the directory and the files' outputs are read, so that the edit and the tree
    // show the state after the build.
    state_->BuildLibraryOutput();
    Edit_LibraryDirectory->SetText(state_->LibraryOutputDirectory);
    for (int i = 0; i < state_->LibraryFiles.Count(); ++i) AddFileNode(Tree_IntLib, root, state_->LibraryFile(i));
    Tree_IntLib->FullExpand();
    Tree_IntLib->EndUpdate();
    UpdateButtons();
}

// ---------------------------------------------------------------------------
// Import and finish

void TImporterWizardFormOrcad::ExecuteImport() {
    TOrcadImportOutcome outcome;
    {
        TBusyCursor busy;
        SetBusy(true);
        TOrcadImporterPreference* preferences = OrcadImporterPreferences();
        // Keeps a fallback object alive to the end of this block, which covers the import, when
        // there are no shared preferences.
        std::unique_ptr<TOrcadImporterPreference> local;
        if (!preferences) {
            local = std::make_unique<TOrcadImporterPreference>();
            preferences = local.get();
        }
        // With shared preferences the user's choices are written into them before the import
        // starts, so they remain there even if it fails.
        ControlsToPreferences(*preferences);
        ComPtr<IHandler_Status> fileStatus = NewProgressBarHandler(Label_OutputStatus, Progress_OutputStep);
        ComPtr<IHandler_Status> overall = NewProgressBarHandler(Label_OutputFile, Progress_OutputOverall);
        outcome = state_->ExecuteImport(*preferences, fileStatus.get(), overall.get());
        // Cleared directly rather than through SetBusy, which would also refresh the buttons. The
        // failure branch refreshes them itself, and success moves on to the next page.
        busy_ = false;
    }
    if (!outcome.Failure.empty()) {
        // The projects imported so far stay; Back and Cancel let the user
        // retry or leave.
        ShowErrorMessage("The import stopped: " + outcome.Failure, kWizardCaption);
        Label_OutputStatus->SetCaption(outcome.Failure);
        UpdateButtons();
        // Has to come after UpdateButtons, which sets the buttons from the page's state and could
        // allow Next again.
        Wizard_Orcad->SetButtonState(cWizardNextAllowed, false);
        Wizard_Orcad->UpdateButtons();
        return;
    }
    Label_FinishText->SetCaption(TOrcadWizardState::FinishText(outcome.Errors, outcome.Warnings));
    Wizard_Orcad->NextPage();
}

void TImporterWizardFormOrcad::Finish() {
    // Without a client the logs are not opened, but the dialog still closes with mrOk.
    if (ComPtr<IClient> client = GetClient()) {
        for (int i = 0; i < state_->LogsToShow.Count(); ++i) {
            const WideString path = AnsiToWide(state_->LogsToShow.Strings(i));
            WideString kind;
            client->GetDocumentKindOfFile(path, kind);
            IServerDocument* raw = nullptr;
            if (client->OpenDocument(kind, path, raw) == S_OK && raw) {
                // Takes over the reference OpenDocument returned without adding another, so it is
                // released once at the end of the block.
                ComPtr<IServerDocument> document = ComPtr<IServerDocument>::attach(raw);
                client->ShowDocument(document.get());
            }
        }
    }
    SetModalResult(mrOk);
}
