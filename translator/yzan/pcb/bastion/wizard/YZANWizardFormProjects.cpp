// The project page of the Y-ZAN wizard: its tree over the project model,
// the project menu and drag and drop of designs between projects.
#include <vector>

#include "Menus.h"
#include "ProjectNameForm.h"
#include "RT_Runtime.h"
#include "XPExtEdits.h"
#include "YZANChooseFilesForm.h"
#include "YZANWizardForm.h"
#include "YZANWizardNodes.h"
#include "dxTL.h"

using namespace yzanwizard;

namespace {

// Keeps the project tree and the project model in step while the user creates, renames, fills,
// empties and drags projects. A level 0 node carries its TProject in Data and a level 1 node the
// object of a design file, so the level has to be checked before Data is cast. Entering the page
// builds the projects and then the tree; the commands after that change both sides themselves
// instead of building the tree again. Renaming and adding designs act on the project under
// ProjectMenuPoint, removal acts on the selection, and a drop is first judged by DropTarget.
TProject* ProjectOfNode(TdxTreeListNode* node) {
    if (!node) return nullptr;
    if (node->Level() == 1) node = node->Parent();
    return node->Level() == 0 ? static_cast<TProject*>(node->Data()) : nullptr;
}

void AddProjectFileNodes(TdxTreeList* tree, TdxTreeListNode* projectNode, TProject* project) {
    for (int f = 0; f < project->GetFileCount(); ++f)
        AddFileNode(tree, projectNode, project->Files.Strings(f), project->Files.Objects(f), true);
}

}  // namespace

void TImportOptionsFormPcb::EnterProjects() {
    // The folder the designs share, else nothing: the user must choose one.
    try {
        // When this throws, the user sees the reason and the page is still filled from whatever
        // the state holds.
        state_->BuildProjects();
    } catch (const std::exception& e) {
        ShowErrorMessage(e.what(), "Y-ZAN Import Wizard");
    }
    DirEdit_ProjectDir->SetText(state_->ProjectOutputDirectory);
    ResetProjectStructure();
}

void TImportOptionsFormPcb::ResetProjectStructure() {
    TreeList_Project->BeginUpdate();
    // The nodes hold plain TProject pointers, so they go before the state resets the projects they
    // point to.
    TreeList_Project->ClearNodes();
    try {
        state_->ResetProjectStructure();
        for (int p = 0; p < state_->Projects.GetCount(); ++p) {
            TProject* project = state_->Projects.GetProject(p);
            AddProjectFileNodes(TreeList_Project, AddProjectNode(project), project);
        }
    } catch (const std::exception& e) {
        // Caught here so that EndUpdate below still pairs with BeginUpdate; projects listed before
        // the failure stay in the tree.
        ShowErrorMessage(e.what(), "Y-ZAN Import Wizard");
    }
    TreeList_Project->FullExpand();
    TreeList_Project->EndUpdate();
    UpdateWizardButtons();
}

TdxTreeListNode* TImportOptionsFormPcb::AddProjectNode(TProject* project) {
    TdxTreeListNode* node = TreeList_Project->Add();
    node->SetStrings(0, project->Name);
    node->SetData(project);
    SetNodeIcon(node, project->Name);
    return node;
}

TdxTreeListNode* TImportOptionsFormPcb::ProjectNodeAtMenuPoint() const {
    // A click on a design or on empty space gives nullptr, which the callers take as nothing to
    // do.
    TdxTreeListNode* node = TreeList_Project->GetNodeAt(ProjectMenuPoint.X, ProjectMenuPoint.Y);
    return node && node->Level() == 0 ? node : nullptr;
}

void TImportOptionsFormPcb::CreateProject() {
    TStringList names;
    state_->Projects.GetNames(names);
    AnsiString name;
    // The dialog gets the names already in use; a cancel leaves model and tree as they were.
    if (!ExecuteProjectNameDialog("Create Project", names, name)) return;
    TProject* project = state_->Projects.AddProject(name);
    if (!project) return;
    TreeList_Project->SetFocusedNode(AddProjectNode(project));
    UpdateWizardButtons();
}

void TImportOptionsFormPcb::RenameProject() {
    TdxTreeListNode* node = ProjectNodeAtMenuPoint();
    if (!node) return;
    auto* project = static_cast<TProject*>(node->Data());
    // Copied because the rename changes project->Name, while the model looks the project up by its
    // old name.
    const AnsiString oldName = project->Name;
    TStringList names;
    state_->Projects.GetNames(names);
    AnsiString name = oldName;
    if (!ExecuteProjectNameDialog("Rename Project", names, name)) return;
    // The node changes after the model has accepted the name and shows the name as the project now
    // holds it.
    if (state_->Projects.RenameProject(oldName, name)) node->SetStrings(0, project->Name);
}

void TImportOptionsFormPcb::RemoveSelectedProjects() {
    // Collected first, because deleting a node changes the selection this loop walks through.
    std::vector<TdxTreeListNode*> nodes;
    for (int i = 0; i < TreeList_Project->SelectedCount(); ++i)
        if (TreeList_Project->SelectedNodes(i)->Level() == 0) nodes.push_back(TreeList_Project->SelectedNodes(i));
    for (TdxTreeListNode* node : nodes) {
        // The name is read through the node, so it has to be copied before the node is deleted.
        const AnsiString name = static_cast<TProject*>(node->Data())->Name;
        node->Delete();
        state_->Projects.DeleteProject(name);
    }
    UpdateWizardButtons();
}

void TImportOptionsFormPcb::AddDesignsToProject() {
    TdxTreeListNode* projectNode = ProjectNodeAtMenuPoint();
    if (!projectNode) return;
    auto* project = static_cast<TProject*>(projectNode->Data());
    TStringList candidates;
    // Offers just those listed designs that this project can still take.
    for (int i = 0; i < state_->DesignCount(); ++i)
        if (project->CanAddFile(state_->DesignFile(i).get()))
            candidates.AddObject(state_->DesignFiles.Strings(i), state_->DesignFiles.Objects(i));
    TStringList chosen;
    if (!RunChooseFilesDialog("Choose Y-ZAN Files", candidates, true, chosen)) return;
    for (int i = 0; i < chosen.Count(); ++i) {
        ComPtr<IYZANImporter_AsciiFile> file = FileOfObject(chosen.Objects(i));
        // Asked again for each file, since a design added earlier in this loop may change what the
        // project accepts.
        ComPtr<IYZANImporter_AsciiFile> copy = project->CanAddFile(file.get()) ? project->AddFile(file.get()) : nullptr;
        // The node carries the file that AddFile returned, not the one from the design list.
        if (copy) AddFileNode(TreeList_Project, projectNode, chosen.Strings(i), ObjectOfFile(copy.get()), true);
        else ShowWarningMessage("Design File '" + chosen.Strings(i) + "' can not be added.", "Warning");
    }
    projectNode->Expand(true);
    UpdateWizardButtons();
}

void TImportOptionsFormPcb::RemoveSelectedDesigns() {
    std::vector<TdxTreeListNode*> nodes;
    for (int i = 0; i < TreeList_Project->SelectedCount(); ++i)
        if (TreeList_Project->SelectedNodes(i)->Level() == 1) nodes.push_back(TreeList_Project->SelectedNodes(i));
    for (TdxTreeListNode* node : nodes) {
        // The project is found through the node's parent, so this has to come before the node is
        // deleted.
        TProject* project = ProjectOfNode(node);
        const AnsiString name = node->Strings(0);
        node->Delete();
        if (project) project->RemoveFile(name);
    }
    UpdateWizardButtons();
}

TProject* TImportOptionsFormPcb::DropTarget(TdxTreeListNode* dragged, TdxTreeListNode* node, bool ctrl) const {
    // Just a design can be dragged, and it can land on a project or on another design.
    if (!dragged || dragged->Level() != 1 || !node || node->Level() > 1) return nullptr;
    ComPtr<IYZANImporter_AsciiFile> file = FileOfObject(dragged->Data());
    if (!file) return nullptr;
    TProject* target = ProjectOfNode(node);
    if (!target) return nullptr;
    if (target->CanAddFile(file.get())) return target;
    // A project that cannot take the file is still a target when it is the file's own and ctrl is
    // up: the drop then reorders. With ctrl down, which asks for a copy, the drop is refused.
    return !ctrl && target == ProjectOfNode(dragged) ? target : nullptr;
}

void TImportOptionsFormPcb::DropFile(TdxTreeListNode* dragged, TdxTreeListNode* node, bool ctrl) {
    TProject* target = DropTarget(dragged, node, ctrl);
    if (!target) return;
    TProject* source = ProjectOfNode(dragged);
    TdxTreeListNode* projectNode = node->Level() == 0 ? node : node->Parent();
    if (target == source && !target->CanAddFile(FileOfObject(dragged->Data()).get())) {
        // Within its own project the file is only moved among its siblings.
        if (node == dragged) return;
        if (node->Level() == 0) dragged->MoveTo(node, natlAddChildFirst);
        else dragged->MoveTo(node, dragged->Index() < node->Index() ? natlInsertAfter : natlInsert);
        return;
    }
    // The target takes the file before the source gives it up, so a refused add leaves the source
    // project unchanged.
    ComPtr<IYZANImporter_AsciiFile> copy = target->AddFile(FileOfObject(dragged->Data()).get());
    if (!copy) return;
    TdxTreeListNode* added = AddFileNode(TreeList_Project, projectNode, dragged->Strings(0), ObjectOfFile(copy.get()), true);
    // Dropped on a design, the new node goes in front of it.
    if (node->Level() == 1) added->MoveTo(node, natlInsert);
    projectNode->Expand(true);
    if (!ctrl) {
        // A move: the file leaves its own project.
        const AnsiString name = dragged->Strings(0);
        dragged->Delete();
        if (source) source->RemoveFile(name);
    }
    TreeList_Project->SetFocusedNode(added);
    UpdateWizardButtons();
}
