// What the combined wizard's pages do: the button protocol, page skipping,
// handing the options to the files, the file lists, the analysis, the
// mapping page, the output structure and the import run.
#include <exception>
#include <vector>

#include "CommonDialogs.h"
#include "ImporterObject.h"
#include "LogReport.h"
#include "Menus.h"
#include "ProjectNameForm.h"
#include "SelectFilesForm.h"
#include "OutputLibraryFrame.h"
#include "PADSOrcadDocIcons.h"
#include "PADSOrcadFrames.h"
#include "PADSOrcadImporterOption.h"
#include "PADSOrcadWizardForm.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_ImportHostServices.h"
#include "RT_PCBCoordinates.h"
#include "RT_Runtime.h"
#include "StatusHandler.h"
#include "WinXPButtons.h"
#include "WizardControls.h"
#include "XPEdits2.h"
#include "XPExtEdits.h"
#include "XPTabs.h"
#include "XPWizard.h"
#include "dxTL.h"

using namespace wizardui;

namespace {

// An index of -1 stands for no icon and is used when there is no icon manager. Both indexes get
// the same value, so a row keeps its picture when it is selected.
void SetFileIcon(TdxTreeListNode* node, const AnsiString& path) {
    TPADSOrcadDocIconManager* icons = PADSOrcadDocIcons();
    const int index = icons ? icons->GetImageIndex(path) : -1;
    node->SetImageIndex(index);
    node->SetSelectedIndex(index);
}

}  // namespace

// Turns a tab index into a page identifier by finding the sheet in Sheets, so callers need not
// assume that the two numberings agree. An index out of range or a sheet that is not in Sheets
// gives pgFinish.
int TImporterWizardFormPADSOrcad::PageAt(int index) const {
    TXPTabSheet* sheet = index >= 0 && index < Pages->PageCount() ? Pages->GetPage(index) : nullptr;
    // The test for an empty slot matters: with an invalid index sheet is null, and a null slot in
    // Sheets would otherwise match it.
    for (int i = 0; i < cPADSOrcadPageCount; ++i)
        if (Sheets[i] && Sheets[i] == sheet) return i;
    return pgFinish;
}

int TImporterWizardFormPADSOrcad::CurrentPage() const { return PageAt(Pages->TabIndex()); }

// ---------------------------------------------------------------------------
// Buttons and page moves

bool TImporterWizardFormPADSOrcad::NextAllowed(int page) const {
    switch (page) {
        // Checked on the library page, where designs count too: one accepted file of either sort
        // is enough to go on.
        case pgLibrary: return state_->FileCount() > 0;
        case pgPCBMapping: return state_->AllLayersMapped();
        case pgProject:
            // The state is handed the folder check as a function, so it can apply the rule without
            // calling the host itself.
            return state_->ProjectPageComplete(*projects_, DirEdit_ProjectDir->Text(),
                                               [](const AnsiString& f) { return Host_VFS_DirectoryExists(f); });
        // The output library frame is only asked when there are libraries; without them its
        // settings play no part in the import.
        case pgIntLib: return !state_->HasLibraries() || Frame_OutputLibrary->IsValid();
        default: return true;
    }
}

// Does nothing during a run. The fill and add methods call this freely, and the guard keeps them
// from enabling the buttons that SetBusy disabled.
void TImporterWizardFormPADSOrcad::UpdateButtons() {
    if (busy_) return;
    const int page = CurrentPage();
    SetPageButtons(Wizard_Importer, page == pgFinish, NextAllowed(page));
}

// A plain flag, not a counter, so calls must not be nested: the first SetBusy(false) ends the busy
// state. The flag is stored before UpdateButtons runs, because that method returns early while it
// is still set.
void TImporterWizardFormPADSOrcad::SetBusy(bool busy) {
    busy_ = busy;
    if (busy) DisableWizardButtons(Wizard_Importer);
    else UpdateButtons();
}

// Corrects the move before it happens by changing newPage. Setting it back to oldPage cancels the
// move; otherwise it is pushed on, in the direction of travel, past pages that the loaded files do
// not need.
void TImporterWizardFormPADSOrcad::PageChanging(int oldPage, int& newPage) {
    const int from = PageAt(oldPage);
    const bool forward = newPage > oldPage;
    // Only going back from these two pages asks, because entering them again from an earlier page
    // refills them and discards what the user set there.
    if (!forward && (from == pgPCBMapping || from == pgProject)) {
        const AnsiString what = from == pgPCBMapping
                                    ? "Individual settings will be reset."
                                    : "Project settings, including output directory path, will be reset.";
        if (!ConfirmYesNo(what + "\r\nDo you wish to continue?")) {
            newPage = oldPage;
            return;
        }
    }
    if (newPage == oldPage) return;
    const int step = forward ? 1 : -1;
    // The first and last tabs are never tested, which bounds the loop at both ends. Going forward
    // to tab 4 when tabs 4 and 5 are skipped ends on tab 6.
    while (newPage > 0 && newPage < Pages->PageCount() - 1 && state_->SkipsPage(PageAt(newPage), forward))
        newPage += step;
}

// Copies the controls of the page being left into the option object of each file the page applies
// to. Every file has its own options, so one setting on the page is written once per matching
// file.
void TImporterWizardFormPADSOrcad::LeavePage(int page) {
    for (int i = 0; i < state_->FileCount(); ++i) {
        TPADSOrcadFile* file = state_->File(i);
        if (auto* orcad = dynamic_cast<TOrcadFile*>(file)) {
            ComPtr<IOrcadImporterOption> option;
            // The option is fetched for these three pages only. For other pages it stays null and
            // the next line moves on to the following file.
            if (page == pgSCHCommonOption || page == pgSCHSheetOption || page == pgPSpiceOption) orcad->GetOption(option);
            if (!option) continue;
            if (page == pgSCHCommonOption) Frame_SCHCommonOption->ApplyToOption(option.get());
            if (page == pgSCHSheetOption) Frame_SCHSheetOption->ApplyToOption(option.get());
            if (page == pgPSpiceOption) {
                // The list is cleared first, so leaving the page a second time replaces the
                // directories instead of adding them again.
                OleCheck(option->ClearPSpiceModelDirectories());
                for (int f = 0; f < pspiceFolders_.Count(); ++f)
                    OleCheck(option->AddPSpiceModelDirectory(AnsiToWide(pspiceFolders_.Strings(f))));
            }
        } else if (auto* pads = dynamic_cast<TPADSFile*>(file)) {
            if (page != pgPADSOption && page != pgPCBOption) continue;
            ComPtr<IPADSImporterOption> option;
            pads->GetOption(option);
            if (!option) continue;
            if (page == pgPADSOption) {
                OleCheck(option->SetPadMidValuesToLargest(ChkBx_PadMidValuesToLargest->Checked()));
                continue;
            }
            // The order of this table must match Chkbx_Board: entry 0 is set from box 0, up to
            // entry 9 from box 9. Box 10 is outside the table and is handled separately below.
            static HRESULT (IPADSImporterOption::*const setters[10])(bool) = {
                &IPADSImporterOption::SetImportClearanceRules, &IPADSImporterOption::SetImportRoutingRules,
                &IPADSImporterOption::SetImportHighSpeedRules, &IPADSImporterOption::SetAddMissingVia,
                &IPADSImporterOption::SetGenerateTeardrops, &IPADSImporterOption::SetGenerateRulesForThermals,
                &IPADSImporterOption::SetChangeLayerNames, &IPADSImporterOption::SetImportPlacementKeepOuts,
                &IPADSImporterOption::SetImportCopperAndTraceKeepOuts,
                &IPADSImporterOption::SetImportCopperPourAndPlaneKeepOuts};
            for (int b = 0; b < 10; ++b) OleCheck((option.get()->*setters[b])(Chkbx_Board[b]->Checked()));
            int32_t distance = 0;
            bool imperial = true;
            // The text is turned into an internal coordinate, and only distance is passed on. The
            // unit reported in imperial is not used.
            StringToCoordPcbclass(ShortString(Edit_PlanePullbackDistance->Text()), distance, imperial);
            OleCheck(option->SetPlanePullbackDistance(distance));
            OleCheck(option->SetRebuildAllPlanes(Chkbx_Board[10]->Checked()));
        }
    }
}

// Runs once the tab has changed. It stores the options of the page just left, then starts the work
// of the new page through a posted message.
void TImporterWizardFormPADSOrcad::PageChanged(int oldPage, int newPage) {
    const bool forward = newPage > oldPage;
    // Options are applied on forward moves only; going back leaves the files' options as they
    // were.
    if (forward) {
        try {
            LeavePage(PageAt(oldPage));
        } catch (...) {
            // The move has already taken place, so a failure is shown as a warning and the new
            // page is still started.
            ShowWarningMessage(FailureReason(std::current_exception()), cPADSOrcadWizardCaption);
        }
    }
    // Zero means that the page has no work to start.
    UINT message = 0;
    switch (PageAt(newPage)) {
        case pgAnalyze: message = cPADSOrcadAnalyseMessage; break;
        case pgOutput: message = cPADSOrcadImportMessage; break;
        // This page and the next two are filled on forward moves only, so stepping back onto them
        // keeps the choices made there.
        case pgPCBMapping: message = forward ? cPADSOrcadMappingMessage : 0; break;
        case pgProject: message = forward ? cPADSOrcadProjectsMessage : 0; break;
        case pgIntLib: message = forward ? cPADSOrcadLibrariesMessage : 0; break;
        default: break;
    }
    // Posted rather than called directly: the handler returns first and the work starts later from
    // the message loop. Analyse and RunImport finish by calling NextPage, which would otherwise
    // happen inside this page change.
    if (message) PostMessage(Handle(), message, 0, 0);
    hintPoint_ = TPoint{-1, -1};
    UpdateButtons();
}

// Receives the messages posted by PageChanged. The wizard's own messages end here; the rest must
// reach the base class or the dialog stops working as a window.
void TImporterWizardFormPADSOrcad::WndProc(TMessage& message) {
    switch (message.Msg) {
        case cPADSOrcadAnalyseMessage: Analyse(); return;
        case cPADSOrcadMappingMessage: FillMappingPage(); return;
        case cPADSOrcadProjectsMessage: FillProjectPage(); return;
        case cPADSOrcadLibrariesMessage: FillLibraryPage(); return;
        case cPADSOrcadImportMessage: RunImport(); return;
        default: TWizardDialog::WndProc(message);
    }
}

// ---------------------------------------------------------------------------
// File lists

void TImporterWizardFormPADSOrcad::FillFileList(TdxTreeList* tree, bool designs) {
    // Both kinds of list come from the state, already sorted by path, so the tree is rebuilt in
    // full instead of being patched.
    TStringList files;
    if (designs) state_->DesignFiles(files);
    else state_->LibraryFiles(files);
    tree->BeginUpdate();
    tree->ClearNodes();
    for (int i = 0; i < files.Count(); ++i) {
        TdxTreeListNode* node = tree->Add();
        node->SetStrings(0, files.Strings(i));
        // The node borrows the file object, which belongs to the state. Once the state removes a
        // file, its node must go as well.
        node->SetData(files.Objects(i));
        SetFileIcon(node, files.Strings(i));
    }
    tree->EndUpdate();
}

bool TImporterWizardFormPADSOrcad::AddDesignFile(const AnsiString& path) {
    // An empty string means that the file was accepted; any other text is the reason for refusing
    // it, ready to be shown.
    const AnsiString warning = state_->AddDesignFile(path);
    if (!warning.empty()) ShowWarningMessage(warning, cPADSOrcadWizardCaption);
    else FillFileList(Grid_Design, true);
    UpdateButtons();
    return warning.empty();
}

bool TImporterWizardFormPADSOrcad::AddLibraryFile(const AnsiString& path) {
    // Same protocol as for designs: empty text is success, and only then is the library list
    // rebuilt.
    const AnsiString warning = state_->AddLibraryFile(path);
    if (!warning.empty()) ShowWarningMessage(warning, cPADSOrcadWizardCaption);
    else FillFileList(Grid_Library, false);
    UpdateButtons();
    return warning.empty();
}

void TImporterWizardFormPADSOrcad::AddFiles(bool designs) {
    TOpenDialog dialog(nullptr);
    dialog.SetDefaultExt(designs ? "DSN" : "OLB");
    dialog.SetFilter(designs ? "OrCAD and PADS Design Files (*.DSN; *.ASC)|*.DSN; *.ASC|All Files (*.*)|*.*"
                             : "OrCAD and PADS Library Files (*.OLB)|*.D; *.OLB|All Files (*.*)|*.*");
    dialog.SetTitle(designs ? "Load OrCAD and PADS Design Files" : "Load OrCAD and PADS Library Files");
    dialog.SetOptions(TOpenOptions{ofAllowMultiSelect, ofFileMustExist, ofPathMustExist});
    // Cancelling leaves the lists untouched.
    if (!dialog.Execute()) return;
    {
        TBusyCursor busy;
        // Files are added one by one, so a duplicate or unrecognized file gives its own warning
        // and the remaining ones are still tried.
        for (int i = 0; i < dialog.Files()->Count(); ++i) {
            const AnsiString path = dialog.Files()->Strings(i);
            if (designs) AddDesignFile(path);
            else AddLibraryFile(path);
        }
    }
    UpdateButtons();
}

void TImporterWizardFormPADSOrcad::RemoveSelectedFiles(TdxTreeList* tree) {
    // The paths are copied out of the selection first, so the removal below works from plain
    // strings and not from nodes that are about to be replaced.
    std::vector<AnsiString> paths;
    for (int i = 0; i < tree->SelectedCount(); ++i) paths.push_back(tree->SelectedNodes(i)->Strings(0));
    // The other trees and the projects may show the files that go.
    TreeList_PCBMapping->ClearNodes();
    TreeList_Project->ClearNodes();
    projects_->Clear();
    // This deletes the file objects, so the nodes of this tree hold dead pointers until
    // FillFileList rebuilds it. The projects were emptied beforehand because they refer to the
    // same objects.
    for (const AnsiString& path : paths) state_->RemoveFile(path);
    FillFileList(tree, tree == Grid_Design);
    UpdateButtons();
}

// ---------------------------------------------------------------------------
// Analysis and mapping

void TImporterWizardFormPADSOrcad::Analyse() {
    // Failures are collected here and shown in one message after the run, so that one bad file
    // does not interrupt the others.
    TStringList problems;
    {
        TBusyCursor busy;
        // Must come before the work starts, so that the user cannot change page while files are
        // being analysed.
        SetBusy(true);
        try {
            ComPtr<IHandler_Status> status = NewProgressBarHandler(Label_AnalyzeStatus, Progress_AnalyzeStep);
            ComPtr<IHandler_Status> overall = NewProgressBarHandler(nullptr, Progress_AnalyzeAll);
            Label_AnalyzeFile->SetCaption("");
            // The handler may be missing, hence the test before each use. The range is the number
            // of files, one step for each.
            if (overall) overall->StartProgress(state_->FileCount());
            state_->AnalyzeAll(
                status.get(),
                [&](const AnsiString& path) {
                    // Called before a file is analysed, so the bar counts files started: with
                    // three files it is already at 1 while the first is being read.
                    SetPathCaption(Label_AnalyzeFile, path);
                    if (overall) overall->StepProgress(1);
                    // The analysis occupies this thread and no paint messages are processed
                    // meanwhile, so the window has to be redrawn explicitly.
                    Repaint();
                },
                [&](const AnsiString& path, const AnsiString& reason) { problems.Add(path + ": " + reason); });
            if (overall) overall->FinishProgress();
            // The text depends on the counts that AnalyzeAll has just made. The same flag decides
            // whether the PSpice page is shown at all.
            if (state_->ModelsRequired) {
                TStringList designs, libraries;
                state_->DesignFiles(designs);
                state_->LibraryFiles(libraries);
                Label_PSpiceOption->SetCaption(PADSOrcadPSpiceText(state_->DesignsNeedingModels,
                                                                   state_->LibrariesNeedingModels, designs.Count(),
                                                                   libraries.Count()));
            }
        } catch (...) {
            // The buttons come back whatever failed.
            problems.Add(FailureReason(std::current_exception()));
        }
        // Placed after the handler, so it is reached on success and on failure alike.
        SetBusy(false);
    }
    if (problems.Count() > 0)
        ShowWarningMessage("These files could not be analysed:\r\n" + problems.Text(), cPADSOrcadWizardCaption);
    // The wizard moves on even when files failed. This has to come after the analysis, because
    // choosing the next page depends on ModelsRequired.
    Wizard_Importer->NextPage();
}

void TImporterWizardFormPADSOrcad::FillMappingPage() {
    TreeList_PCBMapping->BeginUpdate();
    TreeList_PCBMapping->ClearNodes();
    for (int i = 0; i < state_->FileCount(); ++i) {
        TPADSOrcadFile* file = state_->File(i);
        // Only PADS files have layers to map; OrCAD files are left out.
        if (!dynamic_cast<TPADSFile*>(file)) continue;
        TdxTreeListNode* node = TreeList_PCBMapping->Add();
        node->SetStrings(0, file->FileName);
        // EditMapping casts the node's data back to TPADSFile*, so exactly that pointer type is
        // stored.
        node->SetData(static_cast<TPADSFile*>(file));
        SetFileIcon(node, file->FileName);
    }
    TreeList_PCBMapping->EndUpdate();
    UpdateButtons();
}

void TImporterWizardFormPADSOrcad::EditMapping() {
    TdxTreeListNode* node = TreeList_PCBMapping->FocusedNode();
    // With no row focused, file is null and the method ends without effect.
    auto* file = node ? static_cast<TPADSFile*>(node->Data()) : nullptr;
    if (!file) return;
    try {
        // The result is not used; only an exception is reported. Whatever happens, the rows are
        // redrawn and Next is checked again, since it depends on the number of unmapped layers.
        file->IsValid();
    } catch (...) {
        ShowWarningMessage(FailureReason(std::current_exception()), cPADSOrcadWizardCaption);
    }
    TreeList_PCBMapping->Invalidate();
    UpdateButtons();
}

// ---------------------------------------------------------------------------
// Output structure

void TImporterWizardFormPADSOrcad::FillProjectPage() {
    // Overwrites any folder typed earlier with the one proposed from the locations of the design
    // files.
    DirEdit_ProjectDir->SetText(state_->ProjectOutputFolder());
    ResetProjectStructure();
}

// Rebuilds the proposed projects and the tree that mirrors them. Projects are nodes at level 0,
// their files at level 1 and the files' messages at level 2; the drag, rename and remove methods
// rely on these levels.
void TImporterWizardFormPADSOrcad::ResetProjectStructure() {
    TreeList_Project->BeginUpdate();
    // The nodes point to projects that ResetStructure is about to clear, so they are dropped
    // first.
    TreeList_Project->ClearNodes();
    state_->ResetStructure(*projects_);
    for (int p = 0; p < projects_->GetProjectCount(); ++p) {
        TProject* project = projects_->GetProject(p);
        TdxTreeListNode* node = AddProjectNode(project);
        for (int f = 0; f < project->GetFileCount(); ++f) AddProjectFileNode(node, project->GetFile(f));
    }
    TreeList_Project->FullExpand();
    TreeList_Project->EndUpdate();
    UpdateButtons();
}

TdxTreeListNode* TImporterWizardFormPADSOrcad::AddProjectNode(TProject* project) {
    TdxTreeListNode* node = TreeList_Project->Add();
    node->SetStrings(0, project->Name);
    // The node borrows the project; rename, drop and remove read it back from here.
    node->SetData(project);
    SetFileIcon(node, project->Name);
    return node;
}

void TImporterWizardFormPADSOrcad::AddProjectFileNode(TdxTreeListNode* projectNode, TImporterFile* file) {
    TdxTreeListNode* child = projectNode->AddChild();
    child->SetStrings(0, file->FileName);
    child->SetData(file);
    SetFileIcon(child, file->FileName);
    // Message rows sit at level 2 and carry no data. The level checks elsewhere keep them from
    // being dragged or treated as files.
    for (int m = 0; m < file->GetMessageCount(); ++m) {
        TdxTreeListNode* output = child->AddChild();
        output->SetStrings(0, file->GetMessage(m));
        SetFileIcon(output, file->GetMessage(m));
    }
}

void TImporterWizardFormPADSOrcad::CreateProject() {
    AnsiString name;
    // The dialog receives the existing projects along with the extension. Cancelling it, or a null
    // result from AddProject, leaves the tree as it was.
    if (!ExecuteProjectNameDialog("Create Project", projects_->Projects, name, projects_->Extension)) return;
    TProject* project = projects_->AddProject(name);
    if (!project) return;
    TreeList_Project->SetFocusedNode(AddProjectNode(project));
    UpdateButtons();
}

void TImporterWizardFormPADSOrcad::RenameProject() {
    TdxTreeListNode* node = TreeList_Project->FocusedNode();
    // Only project rows can be renamed; a file row's data is not a TProject.
    if (!node || node->Level() != 0) return;
    auto* project = static_cast<TProject*>(node->Data());
    // Kept as a separate copy, because the manager looks the project up by its old name while name
    // receives the new one.
    const AnsiString oldName = project->Name;
    AnsiString name = oldName;
    if (!ExecuteProjectNameDialog("Rename Project", projects_->Projects, name, projects_->Extension)) return;
    if (!projects_->RenameProject(oldName, name)) return;
    // Shows the name that the project holds after the rename, not the text from the dialog.
    node->SetStrings(0, project->Name);
}

// Finds the project that would receive the dragged file, or null when the drop is not allowed. The
// dragged row is the focused one and must be a file; the target may be a project or a file, which
// stands for its parent project.
TProject* TImporterWizardFormPADSOrcad::ProjectDropTarget(TdxTreeListNode* target) {
    TdxTreeListNode* dragged = TreeList_Project->FocusedNode();
    if (!dragged || dragged->Level() != 1 || !target || target->Level() > 1 || target == dragged) return nullptr;
    auto* project = static_cast<TProject*>((target->Level() == 0 ? target : target->Parent())->Data());
    const bool copy = KeyboardStateToShiftState().Contains(ssCtrl);
    // Without Ctrl the file's own project is accepted although it already holds the file;
    // DropOnProject then changes nothing.
    if (!copy && project == dragged->Parent()->Data()) return project;
    return project->CanAddFile(static_cast<TImporterFile*>(dragged->Data())) ? project : nullptr;
}

void TImporterWizardFormPADSOrcad::DropOnProject(TdxTreeListNode* target) {
    TProject* project = ProjectDropTarget(target);
    if (!project) return;
    TdxTreeListNode* dragged = TreeList_Project->FocusedNode();
    auto* file = static_cast<TImporterFile*>(dragged->Data());
    auto* from = static_cast<TProject*>(dragged->Parent()->Data());
    // Dropping onto the same project has no effect, with or without Ctrl.
    if (project == from) return;
    TdxTreeListNode* projectNode = target->Level() == 0 ? target : target->Parent();
    // The file joins the new project before it leaves the old one, and the project list and the
    // tree are changed together so that they stay in step.
    AddFileToProject(project, file);
    AddProjectFileNode(projectNode, file);
    // AddProjectFileNode returns nothing, so the new row is picked up as the last child of the
    // project.
    TdxTreeListNode* added = projectNode->Items(projectNode->Count() - 1);
    projectNode->Expand(true);
    // Without Ctrl this is a move, so the file leaves its old project and its old row goes. With
    // Ctrl both entries remain and refer to the same file object.
    if (!KeyboardStateToShiftState().Contains(ssCtrl)) {
        from->RemoveFile(file->FileName);
        dragged->Delete();
    }
    TreeList_Project->SetFocusedNode(added);
    UpdateButtons();
}

void TImporterWizardFormPADSOrcad::RemoveSelectedProjects() {
    // Deleting a node changes the selection, so the nodes are gathered before the first one is
    // deleted.
    std::vector<TdxTreeListNode*> nodes;
    for (int i = 0; i < TreeList_Project->SelectedCount(); ++i)
        if (TreeList_Project->SelectedNodes(i)->Level() == 0) nodes.push_back(TreeList_Project->SelectedNodes(i));
    for (TdxTreeListNode* node : nodes) {
        // The name is copied before the node goes, because the project is looked up by it
        // afterwards.
        const AnsiString name = node->Strings(0);
        node->Delete();
        projects_->DeleteProject(name);
    }
    UpdateButtons();
}

// Takes files out of their projects only. The state keeps them, so AddDesignsToProject can offer
// them again.
void TImporterWizardFormPADSOrcad::RemoveSelectedDesigns() {
    std::vector<TdxTreeListNode*> nodes;
    for (int i = 0; i < TreeList_Project->SelectedCount(); ++i)
        if (TreeList_Project->SelectedNodes(i)->Level() == 1) nodes.push_back(TreeList_Project->SelectedNodes(i));
    for (TdxTreeListNode* node : nodes) {
        // The parent and the file are read from the node, so the node itself is deleted last.
        auto* project = static_cast<TProject*>(node->Parent()->Data());
        project->RemoveFile(static_cast<TImporterFile*>(node->Data())->FileName);
        node->Delete();
    }
    UpdateButtons();
}

void TImporterWizardFormPADSOrcad::AddDesignsToProject() {
    TdxTreeListNode* projectNode = TreeList_Project->FocusedNode();
    // The icon manager is required here because the dialog takes it by reference.
    if (!projectNode || projectNode->Level() != 0 || !PADSOrcadDocIcons()) return;
    auto* project = static_cast<TProject*>(projectNode->Data());
    TStringList designs, offered;
    state_->DesignFiles(designs);
    for (int i = 0; i < designs.Count(); ++i)
        if (project->CanAddFile(static_cast<TImporterFile*>(designs.Objects(i))))
            offered.AddObject(designs.Strings(i), designs.Objects(i));
    TStringList chosen;
    if (!ExecuteSelectFilesDialog("Choose OrCAD and PADS Files", *PADSOrcadDocIcons(), offered, chosen)) return;
    for (int i = 0; i < chosen.Count(); ++i) {
        auto* file = static_cast<TImporterFile*>(chosen.Objects(i));
        // Asked again for each choice, because the project changes as earlier choices are added.
        if (project->CanAddFile(file)) {
            AddFileToProject(project, file);
            AddProjectFileNode(projectNode, file);
        } else {
            ShowWarningMessage("Design File '" + chosen.Strings(i) + "' can not be added.", "Warning");
        }
    }
    projectNode->Expand(true);
    UpdateButtons();
}

void TImporterWizardFormPADSOrcad::FillLibraryPage() {
    TStringList libraries;
    // Set before the list is filled, so that the entries are put in order as they arrive.
    libraries.SetSorted(true);
    state_->LibraryFiles(libraries);
    // The page's grouping is the one chosen on the library options page.
    TPADSOrcadImporterPreference choices;
    // Read into a temporary object, so opening this page does not change the shared preferences.
    // RunImport writes those.
    ControlsToPreferences(choices);
    Frame_OutputLibrary->Setup(choices.Option.GroupOutputLibrary, PADSOrcadDocIcons(), libraries);
    UpdateButtons();
}

// ---------------------------------------------------------------------------
// The import

void TImporterWizardFormPADSOrcad::RunImport() {
    TPADSOrcadImportTotals totals;
    TStringList problems;
    {
        TBusyCursor busy;
        SetBusy(true);
        // Stands in when there are no shared preferences. It is declared outside the try block
        // because preference may point to it until the import ends.
        std::unique_ptr<TPADSOrcadImporterPreference> local;
        TPADSOrcadImporterPreference* preference = PADSOrcadImporterPreferences();
        if (!preference) {
            local = std::make_unique<TPADSOrcadImporterPreference>();
            preference = local.get();
        }
        // Stores the wizard's choices in the shared preferences when they exist, so they are
        // updated even if the import fails later.
        ControlsToPreferences(*preference);
        Repaint();
        ComPtr<IHandler_Status> overall = NewProgressBarHandler(Label_OutputProject, Progress_OutputAll);
        ComPtr<IHandler_Status> step = NewProgressBarHandler(Label_OutputStatus, Progress_OutputStep);
        try {
            AnsiString libraryExtension = HostDefaultExtension("INTEGRATEDLIBRARY");
            // The host's extension for integrated libraries is used, with LibPkg as the fallback
            // when the host gives none.
            TPADSOrcadProjectManager libraryProjects(libraryExtension.empty() ? AnsiString("LibPkg") : libraryExtension);
            AnsiString libraryFolder;
            // Fills both the output folder and the library projects, so it must run before the
            // files are counted and imported.
            if (state_->HasLibraries()) Frame_OutputLibrary->DistributeLibraries(libraryFolder, libraryProjects);
            // One progress range covers both imports: three design files and two library files
            // give a total of 5.
            int32_t total = 0;
            if (state_->HasDesigns()) total += projects_->GetFileCount();
            if (state_->HasLibraries()) total += libraryProjects.GetFileCount();
            if (overall) OleCheck(overall->StartProgress(total));
            if (state_->HasDesigns())
                ImportPADSOrcadProjects(*projects_, IncludeTrailingPathDelimiter(DirEdit_ProjectDir->Text()),
                                        *preference->LogOption, overall.get(), step.get(), false, totals);
            // Design projects are imported without compiling. Library projects are compiled only
            // when GroupOutputLibrary is 1 and CompileAsIntLib is set.
            if (state_->HasLibraries())
                ImportPADSOrcadProjects(libraryProjects, IncludeTrailingPathDelimiter(libraryFolder),
                                        *preference->LogOption, overall.get(), step.get(),
                                        preference->Option.GroupOutputLibrary == 1 && preference->Option.CompileAsIntLib,
                                        totals);
            if (overall) OleCheck(overall->FinishProgress());
        } catch (...) {
            problems.Add(FailureReason(std::current_exception()));
            // Reached when the run itself breaks off; a failure in a single file is handled inside
            // ImportPADSOrcadProjects. Counting it as an error keeps the finish text from
            // reporting success.
            ++totals.Errors;
        }
        // Done after a failure too, so Finish can still open the logs of projects completed before
        // it.
        for (int i = 0; i < totals.LogFiles.Count(); ++i) LogFiles.Add(totals.LogFiles.Strings(i));
        Label_FinishText->SetCaption(PADSOrcadFinishText(totals.Errors, totals.Warnings));
        SetBusy(false);
    }
    if (problems.Count() > 0) ShowWarningMessage("The import failed:\r\n" + problems.Text(), cPADSOrcadWizardCaption);
    Wizard_Importer->NextPage();
}

void TImporterWizardFormPADSOrcad::Finish() {
    // Without a client no logs can be opened, and the dialog simply closes.
    if (ComPtr<IClient> client = GetClient()) {
        for (int i = 0; i < LogFiles.Count(); ++i) {
            const WideString path = AnsiToWide(LogFiles.Strings(i));
            WideString kind;
            // A log that cannot be opened is passed over and the next one is tried.
            if (client->GetDocumentKindOfFile(path, kind) != S_OK) continue;
            IServerDocument* raw = nullptr;
            if (client->OpenDocument(kind, path, raw) == S_OK && raw) {
                // Takes over the reference that OpenDocument returned without adding another, so
                // it is released at the end of the block.
                ComPtr<IServerDocument> document = ComPtr<IServerDocument>::attach(raw);
                client->ShowDocument(document.get());
            }
        }
    }
    SetModalResult(mrOk);
}
