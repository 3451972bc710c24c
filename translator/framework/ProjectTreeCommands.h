// The project-page commands the import wizards share, over a tree whose
// top rows are the target projects (node data: the TProject) and whose rows
// below them are the projects' files (node data: the importer file).
#pragma once

#include <vector>

#include "Controls.h"
#include "ProjectManager.h"
#include "dxTL.h"

namespace projecttree {

// "Create Project": asks the user for a new, unique name and adds the
// project; nullptr when the user cancels or the name is taken.
TProject* CreateProject(TProjectManager& projects);
// "Rename Project": the project of the focused top row under the name the
// user gives, shown in its row.
void RenameFocusedProject(TdxTreeList* tree, TProjectManager& projects);

// Removes the selected project rows and their projects.
void RemoveSelectedProjects(TdxTreeList* tree, TProjectManager& projects);

// Removes the selected file rows and their files from their projects.
template <class TFile>
void RemoveSelectedFiles(TdxTreeList* tree) {
    std::vector<TdxTreeListNode*> nodes;
    for (int i = 0; i < tree->SelectedCount(); ++i)
        if (tree->SelectedNodes(i)->Level() == 1) nodes.push_back(tree->SelectedNodes(i));
    for (TdxTreeListNode* node : nodes) {
        auto* project = static_cast<TProject*>(node->Parent()->Data());
        project->RemoveFile(static_cast<TFile*>(node->Data())->FileName);
        node->Delete();
    }
}

// The project the focused file row would go to when dropped on target (a
// project row or a file row): its own project when Ctrl is not held (the
// row is only reordered there), else a project that can take the file;
// nullptr when there is none. TFile is the importer file class the rows
// hold.
template <class TFile>
TProject* DropTarget(TdxTreeList* tree, TdxTreeListNode* target) {
    TdxTreeListNode* dragged = tree->FocusedNode();
    if (!dragged || dragged->Level() != 1 || !target || target->Level() > 1 || target == dragged) return nullptr;
    auto* project = static_cast<TProject*>((target->Level() == 0 ? target : target->Parent())->Data());
    const bool copy = KeyboardStateToShiftState().Contains(ssCtrl);
    if (!copy && project == dragged->Parent()->Data()) return project;
    return project->CanAddFile(static_cast<TFile*>(dragged->Data())) ? project : nullptr;
}

}  // namespace projecttree
