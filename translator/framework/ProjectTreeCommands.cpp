/*
 * Carries out project commands on the project manager and, for rename and remove, on the tree rows
 * that show its projects. Names come from the project name dialog, which checks them against
 * projects.Projects first. CreateProject touches no row and just returns the new project.
 */
#include "ProjectTreeCommands.h"

#include "ProjectNameForm.h"

namespace projecttree {

TProject* CreateProject(TProjectManager& projects) {
    AnsiString name;
    if (!ExecuteProjectNameDialog("Create Project", projects.Projects, name, projects.Extension)) return nullptr;
    return projects.AddProject(name);
}

void RenameFocusedProject(TdxTreeList* tree, TProjectManager& projects) {
    TdxTreeListNode* node = tree->FocusedNode();
    if (!node || node->Level() != 0) return;
    auto* project = static_cast<TProject*>(node->Data());
    const AnsiString oldName = project->Name;
    AnsiString name = oldName;
    if (!ExecuteProjectNameDialog("Rename Project", projects.Projects, name, projects.Extension)) return;
    // The row is relabelled only after the manager has accepted the new name.
    if (!projects.RenameProject(oldName, name)) return;
    node->SetStrings(0, project->Name);
}

void RemoveSelectedProjects(TdxTreeList* tree, TProjectManager& projects) {
    // Rows are gathered first because deleting one changes the selection being indexed.
    std::vector<TdxTreeListNode*> nodes;
    for (int i = 0; i < tree->SelectedCount(); ++i)
        if (tree->SelectedNodes(i)->Level() == 0) nodes.push_back(tree->SelectedNodes(i));
    for (TdxTreeListNode* node : nodes) {
        // Copied before the delete, since the row is gone when the manager needs the name.
        const AnsiString name = node->Strings(0);
        node->Delete();
        projects.DeleteProject(name);
    }
}

}  // namespace projecttree
