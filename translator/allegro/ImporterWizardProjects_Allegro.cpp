// The project page of the Allegro wizard: the default grouping by base name,
// the output folder, the project menu and dragging designs between projects.
#include <vector>

#include "AllegroImporterFile.h"
#include "DocIcons_Allegro.h"
#include "ImporterWizardForm_Allegro.h"
#include "LayerMappingFrame_Allegro.h"
#include "Menus.h"
#include "ProjectNameForm.h"
#include "RT_Runtime.h"
#include "XPExtEdits.h"
#include "dxTL.h"

namespace {

// Keeps the project list and the tree that displays it in step. Level 0 rows carry a project
// pointer, level 1 rows a design pointer, and the rows below them a design's output texts.
// Entering the page rebuilds both sides from the design list; the menu commands and drops then
// change project and rows together. The pointers in the rows are borrowed, so a row has to go
// before the project it points to.
TAllegroProject* ProjectOfNode(TdxTreeListNode* node) {
    if (!node) return nullptr;
    if (node->Level() == 1) node = node->Parent();
    return node && node->Level() == 0 ? static_cast<TAllegroProject*>(node->Data()) : nullptr;
}

// Output rows at level 2 carry the design pointer too, so the level test is what stops them from
// being dragged as if they were the design.
TAllegroPCBFile* DesignOfNode(TdxTreeListNode* node) {
    return node && node->Level() == 1 ? static_cast<TAllegroPCBFile*>(node->Data()) : nullptr;
}

void SetIcon(TdxTreeListNode* node, const AnsiString& text) {
    const int icon = GetFileIconIndex(text);
    node->SetImageIndex(icon);
    node->SetSelectedIndex(icon);
}

}  // namespace

TdxTreeListNode* TImporterWizardFormAllegro::AddProjectNode(TAllegroProject* project) {
    TdxTreeListNode* node = TreeList_Project->Add();
    node->SetStrings(0, project->Name);
    node->SetData(project);
    SetIcon(node, project->Name);
    return node;
}

TdxTreeListNode* TImporterWizardFormAllegro::AddDesignNode(TdxTreeListNode* projectNode, TAllegroPCBFile* design) {
    TdxTreeListNode* node = projectNode->AddChild();
    // Removing and moving a design read this text back as the path for RemoveFile, so it can't be
    // shortened to a bare file name for display.
    node->SetStrings(0, design->FileName);
    node->SetData(design);
    SetIcon(node, design->FileName);
    for (int i = 0; i < design->GetMessageCount(); ++i) {
        TdxTreeListNode* output = node->AddChild();
        output->SetStrings(0, design->GetMessage(i));
        output->SetData(design);
        SetIcon(output, design->GetMessage(i));
    }
    return node;
}

TdxTreeListNode* TImporterWizardFormAllegro::ProjectNodeAtMenuPoint() const {
    // Only a point with both coordinates negative counts as "opened from the button"; rename and
    // add file then do nothing, as they have no row to act on.
    if (ProjectMenuPoint.X < 0 && ProjectMenuPoint.Y < 0) return nullptr;
    TdxTreeListNode* node = TreeList_Project->GetNodeAt(ProjectMenuPoint.X, ProjectMenuPoint.Y);
    return node && node->Level() == 0 ? node : nullptr;
}

void TImporterWizardFormAllegro::SetupProjectPage() {
    // The designs' folder when they share one, else nothing.
    AnsiString folder;
    // The comparison ignores case, and once two folders differ the result stays empty: folders A,
    // B, A give A, then empty, and the third A no longer matches the empty text.
    for (int i = 0; i < Designs.Count(); ++i) {
        const AnsiString own = ExtractFilePath(Designs.Strings(i));
        if (i == 0) folder = own;
        else if (!SameText(own, folder)) folder = AnsiString();
    }
    // An empty folder keeps Next off until the user picks one, because UpdateWizardButtons wants
    // an existing directory here.
    DirEdit_ProjectDir->SetText(folder);
    MenuItem_ReorganizeClick();
    UpdateWizardButtons();
}

// Throws away every project, including those the user made, and groups the designs anew. A design
// joins the first project whose base name starts its file name, otherwise it founds one. The order
// of the list matters: after board.brd, board2.brd joins project "board", but if board2.brd came
// first, each would get its own.
void TImporterWizardFormAllegro::MenuItem_ReorganizeClick() {
    TreeList_Project->BeginUpdate();
    // The rows go first because they point to the projects that the next statement clears.
    TreeList_Project->ClearNodes();
    Projects.Clear();
    for (int i = 0; i < Designs.Count(); ++i) {
        auto* design = static_cast<TAllegroPCBFile*>(Designs.Objects(i));
        const AnsiString fileName = UpperCase(ExtractFileName(Designs.Strings(i)));
        bool placed = false;
        for (int p = 0; p < Projects.GetProjectCount() && !placed; ++p) {
            TAllegroProject* project = Projects.Project(p);
            const AnsiString base = UpperCase(project->BaseName);
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test. An empty base would match every file name, hence the check before it.
            if (!base.empty() && fileName.rfind(base, 0) == 0) {
                project->AddFileIfNew(design);
                placed = true;
            }
        }
        if (placed) continue;
        const AnsiString base = ChangeFileExt(ExtractFileName(Designs.Strings(i)), "");
        auto* project = static_cast<TAllegroProject*>(Projects.AddProject(MakeUniqueProjectName(Projects, base)));
        if (!project) continue;
        // Kept apart from the project name, which was made unique and may differ from the file's
        // stem that later designs are matched against.
        project->BaseName = base;
        project->AddFileIfNew(design);
    }
    for (int p = 0; p < Projects.GetProjectCount(); ++p) {
        TAllegroProject* project = Projects.Project(p);
        TdxTreeListNode* node = AddProjectNode(project);
        for (int f = 0; f < project->GetFileCount(); ++f)
            AddDesignNode(node, static_cast<TAllegroPCBFile*>(project->Files.Objects(f)));
    }
    TreeList_Project->FullExpand();
    TreeList_Project->EndUpdate();
    UpdateWizardButtons();
}

// The new project starts without files, so adding it does not by itself turn Next on.
void TImporterWizardFormAllegro::MenuItem_ProjectAddClick() {
    TStringList names;
    Projects.GetProjectNames(names);
    AnsiString name;
    if (!ExecuteProjectNameDialog("Create Project", names, name)) return;
    auto* project = static_cast<TAllegroProject*>(Projects.AddProject(name));
    if (!project) return;
    TreeList_Project->SetFocusedNode(AddProjectNode(project));
    UpdateWizardButtons();
}

void TImporterWizardFormAllegro::MenuItem_ProjectRenameClick() {
    TdxTreeListNode* node = ProjectNodeAtMenuPoint();
    if (!node) return;
    auto* project = static_cast<TAllegroProject*>(node->Data());
    const AnsiString oldName = project->Name;
    TStringList names;
    Projects.GetProjectNames(names);
    AnsiString name;
    if (!ExecuteProjectNameDialog("Rename Project", names, name)) return;
    Projects.RenameProject(oldName, name);
    // Read back from the project instead of using the typed name, so the row shows the name the
    // project really has after the call.
    node->SetStrings(0, project->Name);
}

void TImporterWizardFormAllegro::MenuItem_ProjectRemoveClick() {
    // Collected beforehand, because deleting a row changes the selection that the loop above walks
    // through.
    std::vector<TdxTreeListNode*> nodes;
    for (int i = 0; i < TreeList_Project->SelectedCount(); ++i)
        if (TreeList_Project->SelectedNodes(i)->Level() == 0) nodes.push_back(TreeList_Project->SelectedNodes(i));
    TreeList_Project->BeginUpdate();
    for (TdxTreeListNode* node : nodes) {
        // The name is copied while the row still leads to the project; the row is then deleted
        // before the project.
        const AnsiString name = static_cast<TAllegroProject*>(node->Data())->Name;
        node->Delete();
        Projects.DeleteProject(name);
    }
    TreeList_Project->EndUpdate();
    UpdateWizardButtons();
}

void TImporterWizardFormAllegro::MenuItem_ProjectAddFileClick() {
    TdxTreeListNode* projectNode = ProjectNodeAtMenuPoint();
    if (!projectNode) return;
    auto* project = static_cast<TAllegroProject*>(projectNode->Data());
    // Only the target project is asked, so a design that already belongs to another project is
    // offered as well and can be in both.
    TStringList candidates;
    for (int i = 0; i < Designs.Count(); ++i)
        if (project->CanAddFile(static_cast<TAllegroPCBFile*>(Designs.Objects(i))))
            candidates.AddObject(Designs.Strings(i), Designs.Objects(i));
    TStringList chosen;
    if (!ChooseAllegroFiles("Choose Allegro Files", candidates, chosen)) return;
    for (int i = 0; i < chosen.Count(); ++i) {
        auto* design = static_cast<TAllegroPCBFile*>(chosen.Objects(i));
        if (project->AddFileIfNew(design)) AddDesignNode(projectNode, design);
        else ShowWarningMessage("Design File '" + chosen.Strings(i) + "' can not be added.");
    }
    projectNode->Expand(true);
    UpdateWizardButtons();
}

void TImporterWizardFormAllegro::MenuItem_ProjectRemoveFileClick() {
    std::vector<TdxTreeListNode*> nodes;
    for (int i = 0; i < TreeList_Project->SelectedCount(); ++i)
        if (TreeList_Project->SelectedNodes(i)->Level() == 1) nodes.push_back(TreeList_Project->SelectedNodes(i));
    TreeList_Project->BeginUpdate();
    for (TdxTreeListNode* node : nodes) {
        // Project and path both come from the row, so they are read before it is deleted. The
        // design leaves this project only and stays in the wizard's design list.
        TAllegroProject* project = ProjectOfNode(node);
        const AnsiString path = node->Strings(0);
        node->Delete();
        if (project) project->RemoveFile(path);
    }
    TreeList_Project->EndUpdate();
    UpdateWizardButtons();
}

TAllegroProject* TImporterWizardFormAllegro::DropTarget(TdxTreeListNode* dragged, TdxTreeListNode* node,
                                                         bool ctrl) const {
    TAllegroPCBFile* design = DesignOfNode(dragged);
    if (!design || !node || node->Level() > 1) return nullptr;
    TAllegroProject* target = ProjectOfNode(node);
    if (!target) return nullptr;
    if (target->CanAddFile(design)) return target;
    // Reached when the target can't take the design, for instance because it already holds it.
    // Within one project a plain drag is still allowed, as a reorder; with ctrl it would be a
    // second copy and is refused.
    return !ctrl && target == ProjectOfNode(dragged) ? target : nullptr;
}

void TImporterWizardFormAllegro::DropDesign(TdxTreeListNode* dragged, TdxTreeListNode* node, bool ctrl) {
    TAllegroProject* target = DropTarget(dragged, node, ctrl);
    if (!target) return;
    TAllegroPCBFile* design = DesignOfNode(dragged);
    TAllegroProject* source = ProjectOfNode(dragged);
    TdxTreeListNode* projectNode = node->Level() == 0 ? node : node->Parent();
    if (target == source) {
        // Only the rows move: the project keeps its designs by path.
        TdxTreeListNode* onto = node->Level() == 0 ? node->GetFirstChild() : node;
        if (!onto || onto == dragged) return;
        // The dragged row takes the place of the row it is dropped on. Among A B C D, A dropped on
        // C is inserted before D, giving B C A D; D dropped on B is inserted before B, giving A D
        // B C. Dropped on the last row, it has no next sibling to go before and is appended.
        if (dragged->Index() < onto->Index()) {
            TdxTreeListNode* after = onto->GetNextSibling();
            if (after) dragged->MoveTo(after, natlInsert);
            else dragged->MoveTo(projectNode, natlAddChild);
        } else {
            dragged->MoveTo(onto, natlInsert);
        }
        return;
    }
    // The target gets the design before the source gives it up, so a refused add leaves everything
    // as it was.
    if (!target->AddFileIfNew(design)) return;
    TdxTreeListNode* added = AddDesignNode(projectNode, design);
    if (node->Level() == 1) added->MoveTo(node, natlInsert);
    projectNode->Expand(true);
    if (!ctrl) {
        const AnsiString path = dragged->Strings(0);
        dragged->Delete();
        if (source) source->RemoveFile(path);
    }
    TreeList_Project->SetFocusedNode(added);
    UpdateWizardButtons();
}
