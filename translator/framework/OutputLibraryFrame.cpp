/*
 * Shows the imported libraries as a tree of projects and files and lets the user rearrange them.
 * files_ keeps the offered files, projects_ holds the structure, and the tree mirrors it: level 0
 * nodes point at a TProject, level 1 nodes at a TImporterFile, and deeper nodes carry only text.
 * Setup fills all of this through Layout; the menu and the drag handlers then change projects_ and
 * the nodes side by side, so an edit to one needs the matching edit to the other.
 * DistributeLibraries reads the result from projects_, not from the tree.
 */
#include "OutputLibraryFrame.h"

#include <algorithm>

#include "DocIconManager.h"
#include "ImporterFile.h"
#include "Menus.h"
#include "ProjectManager.h"
#include "ProjectNameForm.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_Runtime.h"
#include "SelectFilesForm.h"
#include "SysUtils.h"
#include "WizardControls.h"
#include "XPExtEdits.h"
#include "dxTL.h"

namespace {

// Both indexes are set so that a node keeps its icon while selected; without an icon manager -1
// leaves it without one.
void SetIcon(TdxTreeListNode* node, TDocIconManager* icons, const AnsiString& name) {
    const int index = icons ? icons->GetImageIndex(name) : -1;
    node->SetImageIndex(index);
    node->SetSelectedIndex(index);
}

// The host's extension for a document kind without its leading dot, so ".abc" becomes "abc". The
// fallback serves when there is no client or the host's answer is empty.
AnsiString DefaultExtension(const char* kind, const char* fallback) {
    WideString extension;
    if (ComPtr<IClient> client = GetClient()) OleCheck(client->GetDefaultExtension(AnsiToWide(kind), extension));
    AnsiString text = WideToAnsiString(extension);
    if (!text.empty() && text[0] == '.') text.erase(0, 1);
    return text.empty() ? AnsiString(fallback) : text;
}

bool CtrlHeld() { return KeyboardStateToShiftState().Contains(ssCtrl); }

}  // namespace

TOutputLibraryFrame::TOutputLibraryFrame(TComponent* owner, TWinControl* parent) : TPanel(owner) {
    SetName("Frame_OutputLibrary");
    SetParent(parent);
    SetAlign(alClient);
    SetBevelOuter(bvNone);
    SetShowCaption(false);
    SetParentColor(true);
    // The list checks for duplicates only while it is sorted, so ignoring repeated paths depends
    // on both settings.
    files_.SetSorted(true);
    files_.SetDuplicates(dupIgnore);
    projects_ = std::make_unique<TProjectManager>(DefaultExtension("INTEGRATEDLIBRARY", "LibPkg"));

    TPanel* top = wizardui::Sheet(owner, this, "Panel_LibraryTop", alTop);
    // Room for the three lines of the library packages' description.
    top->SetHeight(84);
    // Its text comes with Setup: the label keeps its bounds meanwhile.
    Label_Description = wizardui::Label(owner, top, "Label_LibraryDescription", "", 16, 4, 600, 44);
    Label_Description->SetAutoSize(false);
    Label_Description->SetBounds(16, 4, 600, 44);
    wizardui::Label(owner, top, "Label_LibraryDir", "Output Directory :", 16, 58, 160);
    DirEdit_LibraryDir = wizardui::FolderEdit(owner, top, "DirEdit_LibraryDir", 54);
    // IsValid depends on this folder, so the listeners have to hear of every change to it.
    DirEdit_LibraryDir->OnChange = [this](void*) { Notify(); };

    Panel_IntLibCommands = wizardui::Sheet(this, this, "Panel_IntLibCommands", alBottom);
    Panel_IntLibCommands->SetHeight(36);
    Panel_IntLibCommands->SetVisible(false);
    Button_ProjectMenu = wizardui::Button(this, Panel_IntLibCommands, "Button_ProjectMenu", "Menu ...", 16, 6);

    TreeList_Library = wizardui::Tree(owner, this, "TreeList_Library", {"PCB and Schematic Libraries"}, true, nullptr);
    TreeList_Library->SetAlign(alClient);
    TreeList_Library->SetDragMode(dmAutomatic);
    TreeList_Library->OnMouseMove = [this](void*, TShiftState, int x, int y) {
        wizardui::ShowNodeHint(TreeList_Library, x, y, hintPoint_);
    };
    TreeList_Library->OnDragOver = [this](void* sender, void* source, int x, int y, TDragState, bool& accept) {
        // Comparing sender with source admits only drags that began in this tree. The focused node
        // stands for the dragged one, and CanDrop copes with a null target when the mouse is over
        // no node.
        accept = sender == source && CanDrop(TreeList_Library->FocusedNode(), TreeList_Library->GetNodeAt(x, y), CtrlHeld());
    };
    TreeList_Library->OnDragDrop = [this](void*, void*, int x, int y) {
        // Ctrl is read again on release, so the key's state at that moment decides between copy
        // and move, whatever the last drag-over saw.
        Drop(TreeList_Library->FocusedNode(), TreeList_Library->GetNodeAt(x, y), CtrlHeld());
    };

    PopupMenu_Project = new TPopupMenu(this);
    PopupMenu_Project->SetName("PopupMenu_Project");
    using wizardui::MenuEntry;
    MenuEntry(this, PopupMenu_Project, "Create Project", [this](void*) { CreateProject(); });
    rename_ = MenuEntry(this, PopupMenu_Project, "Rename Project", [this](void*) { RenameProject(); });
    MenuEntry(this, PopupMenu_Project, "Remove Selected Projects", [this](void*) { RemoveSelectedProjects(); });
    MenuEntry(this, PopupMenu_Project, "Reset Structure to Default", [this](void*) { ResetStructure(); });
    MenuEntry(this, PopupMenu_Project, "-", nullptr);
    addLibraries_ =
        MenuEntry(this, PopupMenu_Project, "Add Libraries to Project", [this](void*) { AddLibrariesToProject(); });
    MenuEntry(this, PopupMenu_Project, "Remove Selected Libraries", [this](void*) { RemoveSelectedLibraries(); });
    // Renaming and adding libraries act on the focused project, so both entries are set anew each
    // time the menu opens.
    PopupMenu_Project->OnPopup = [this](void*) {
        TdxTreeListNode* node = TreeList_Library->FocusedNode();
        const bool onProject = node && node->Level() == 0;
        rename_->SetEnabled(onProject);
        addLibraries_->SetEnabled(onProject);
    };
    Button_ProjectMenu->OnClick = [this](void*) { wizardui::PopupBelow(PopupMenu_Project, Button_ProjectMenu); };
}

TOutputLibraryFrame::~TOutputLibraryFrame() {
    // The nodes point at the projects.
    TreeList_Library->ClearNodes();
}

void TOutputLibraryFrame::SetWizardForm(IFrameChangeNotify* wizard) {
    // Null is ignored, and a listener registered twice is kept once, so one change calls it once.
    if (wizard && std::find(listeners_.begin(), listeners_.end(), wizard) == listeners_.end())
        listeners_.push_back(wizard);
}

void TOutputLibraryFrame::Notify() {
    for (IFrameChangeNotify* listener : listeners_) listener->FrameChanged();
}

AnsiString TOutputLibraryFrame::LibraryProjectName() {
    WideString extension;
    if (ComPtr<IClient> client = GetClient()) OleCheck(client->GetDefaultExtension(AnsiToWide("PCBPROJECT"), extension));
    return "Libraries." + WideToAnsiString(extension);
}

// Uses the plain layout with a single project and, unlike the overload below, leaves the output
// folder as it is.
void TOutputLibraryFrame::Setup(TDocIconManager* icons, const TStrings& files) { Layout(0, icons, files); }

void TOutputLibraryFrame::Setup(int32_t groupOutputLibrary, TDocIconManager* icons, const TStrings& files) {
    Layout(groupOutputLibrary, icons, files);
    // The output folder guess: the one folder of all the libraries.
    TStringList folders;
    // Sorted, ignoring case and duplicates, the list ends up with one entry per distinct folder.
    // "C:\Lib\" and "c:\lib\" count as one and fill the edit; two different folders leave it
    // empty.
    folders.SetSorted(true);
    folders.SetCaseSensitive(false);
    folders.SetDuplicates(dupIgnore);
    for (int i = 0; i < files_.Count(); ++i) folders.Add(ExtractFilePath(files_.Strings(i)));
    DirEdit_LibraryDir->SetText(folders.Count() == 1 ? folders.Strings(0) : AnsiString());
}

void TOutputLibraryFrame::Layout(int32_t groupOutputLibrary, TDocIconManager* icons, const TStrings& files) {
    hintPoint_ = TPoint{-1, -1};
    // The nodes go first because their data points at the projects that are cleared further down.
    TreeList_Library->ClearNodes();
    files_.Clear();
    for (int i = 0; i < files.Count(); ++i) files_.AddObject(files.Strings(i), files.Objects(i));
    projects_->Clear();
    icons_ = icons;
    if (icons) TreeList_Library->SetImages(icons->Images());
    // Only group 1 gives library packages that can be edited from the menu; any other value puts
    // all files into one project.
    const bool packages = groupOutputLibrary == 1;
    if (packages) {
        Label_Description->SetCaption(
            "The imported structure is displayed below. Every PCB project will reside in a separate directory within "
            "the specified output directory. They can be further customized from the right-click menu and "
            "drag-and-dropping of nodes.");
        TreeList_Library->Columns(0)->SetCaption("Library Packages");
        GroupByName();
    } else {
        Label_Description->SetCaption("The imported structure is displayed below.");
        TreeList_Library->Columns(0)->SetCaption("PCB and Schematic Libraries");
        if (TProject* project = projects_->AddProject(LibraryProjectName()))
            for (int i = 0; i < files_.Count(); ++i)
                if (auto* file = static_cast<TImporterFile*>(files_.Objects(i))) AddFileToProject(project, file);
    }
    TreeList_Library->SetPopupMenu(packages ? PopupMenu_Project : nullptr);
    Panel_IntLibCommands->SetVisible(packages);
    RebuildTree();
}

// Returns to the default grouping, leaving out entries without a file object. Existing nodes may
// still point at the projects cleared here, so RebuildTree has to follow before any node's data is
// used.
void TOutputLibraryFrame::GroupByName() {
    projects_->Clear();
    TStringList files;
    for (int i = 0; i < files_.Count(); ++i)
        if (files_.Objects(i)) files.AddObject(files_.Strings(i), files_.Objects(i));
    DistributeFiles(*projects_, files);
}

void TOutputLibraryFrame::RebuildTree() {
    TreeList_Library->BeginUpdate();
    TreeList_Library->ClearNodes();
    for (int p = 0; p < projects_->GetProjectCount(); ++p) {
        TProject* project = projects_->GetProject(p);
        TdxTreeListNode* node = AddProjectNode(project);
        for (int f = 0; f < project->GetFileCount(); ++f) AddFileNode(node, project->GetFile(f));
    }
    TreeList_Library->FullExpand();
    TreeList_Library->EndUpdate();
}

TdxTreeListNode* TOutputLibraryFrame::AddProjectNode(TProject* project) {
    TdxTreeListNode* node = TreeList_Library->Add();
    node->SetStrings(0, project->Name);
    node->SetData(project);
    SetIcon(node, icons_, project->Name);
    return node;
}

// The file's messages become level 2 nodes without data, which is why the drag and menu code
// checks the level before casting a node's data.
TdxTreeListNode* TOutputLibraryFrame::AddFileNode(TdxTreeListNode* projectNode, TImporterFile* file) {
    TdxTreeListNode* node = projectNode->AddChild();
    node->SetStrings(0, file->FileName);
    node->SetData(file);
    SetIcon(node, icons_, file->FileName);
    for (int m = 0; m < file->GetMessageCount(); ++m) {
        TdxTreeListNode* document = node->AddChild();
        document->SetStrings(0, file->GetMessage(m));
        SetIcon(document, icons_, file->GetMessage(m));
    }
    return node;
}

// The folder must already exist; a path that has yet to be created is not accepted.
bool TOutputLibraryFrame::IsValid() const {
    const AnsiString folder = DirEdit_LibraryDir->Text();
    return !folder.empty() && DirectoryExists(folder);
}

void TOutputLibraryFrame::DistributeLibraries(AnsiString& outputFolder, TProjectManager& manager) const {
    outputFolder = DirEdit_LibraryDir->Text();
    for (int p = 0; p < projects_->GetProjectCount(); ++p) {
        TProject* from = projects_->GetProject(p);
        TProject* to = manager.AddProject(from->Name);
        // When the manager answers no project, the condition skips its files and the loop goes on
        // with the next project. The file objects are shared with the target, not copied.
        for (int f = 0; to && f < from->GetFileCount(); ++f) AddFileToProject(to, from->GetFile(f));
    }
}

// ---------------------------------------------------------------------------
// Dragging

TProject* TOutputLibraryFrame::ProjectOfNode(TdxTreeListNode* node) const {
    // A project node answers its own project and a file node its parent's; the message nodes below
    // a file belong to no drop target.
    if (!node || node->Level() > 1) return nullptr;
    return static_cast<TProject*>((node->Level() == 0 ? node : node->Parent())->Data());
}

// Only file nodes can be dragged, onto a project or onto another file. With Ctrl held, a drop
// within the same project depends on CanAddFile alone.
bool TOutputLibraryFrame::CanDrop(TdxTreeListNode* dragged, TdxTreeListNode* target, bool copy) const {
    if (!dragged || dragged->Level() != 1 || !dragged->Data() || !target || target == dragged) return false;
    TProject* to = ProjectOfNode(target);
    if (!to) return false;
    // Within its own project a file is only reordered; a copy needs a
    // project that does not hold it yet.
    return to->CanAddFile(static_cast<TImporterFile*>(dragged->Data())) || (!copy && to == ProjectOfNode(dragged));
}

void TOutputLibraryFrame::Drop(TdxTreeListNode* dragged, TdxTreeListNode* target, bool copy) {
    if (!CanDrop(dragged, target, copy)) return;
    auto* file = static_cast<TImporterFile*>(dragged->Data());
    TProject* from = ProjectOfNode(dragged);
    TProject* to = ProjectOfNode(target);
    TdxTreeListNode* projectNode = target->Level() == 0 ? target : target->Parent();
    if (to == from) {
        // Reordering: the project keeps its files by path, only the node moves.
        TdxTreeListNode* onto = target->Level() == 0 ? projectNode->Items(projectNode->Count() - 1) : target;
        // The node takes the place of the one it is dropped on. In A, B, C, dragging A onto C
        // inserts after and gives B, C, A; dragging C onto A inserts before and gives C, A, B.
        if (onto != dragged) dragged->MoveTo(onto, dragged->Index() < onto->Index() ? natlInsertAfter : natlInsert);
        TreeList_Library->SetFocusedNode(dragged);
        return;
    }
    AddFileToProject(to, file);
    TdxTreeListNode* added = AddFileNode(projectNode, file);
    // AddFileNode appends at the end, so a drop on a file needs this move to put the new node in
    // front of it.
    if (target->Level() == 1) added->MoveTo(target, natlInsert);
    projectNode->Expand(true);
    // A move is a copy followed by removal from the source project; with Ctrl the source keeps
    // both its file and its node.
    if (!copy) {
        from->RemoveFile(file->FileName);
        dragged->Delete();
    }
    TreeList_Library->SetFocusedNode(added);
}

// ---------------------------------------------------------------------------
// The menu

void TOutputLibraryFrame::CreateProject() {
    AnsiString name;
    if (!ExecuteProjectNameDialog("Create Project", projects_->Projects, name, projects_->Extension)) return;
    if (TProject* project = projects_->AddProject(name)) TreeList_Library->SetFocusedNode(AddProjectNode(project));
    Notify();
}

void TOutputLibraryFrame::RenameProject() {
    TdxTreeListNode* node = TreeList_Library->FocusedNode();
    if (!node || node->Level() != 0) return;
    auto* project = static_cast<TProject*>(node->Data());
    const AnsiString oldName = project->Name;
    AnsiString name = oldName;
    if (!ExecuteProjectNameDialog("Rename Project", projects_->Projects, name, projects_->Extension)) return;
    // A name in use is refused and the node keeps its text.
    if (!projects_->RenameProject(oldName, name)) return;
    // Read back from the project, so the node shows the name the manager stored.
    // RemoveSelectedProjects later finds the project by this text.
    node->SetStrings(0, project->Name);
    SetIcon(node, icons_, project->Name);
}

void TOutputLibraryFrame::RemoveSelectedProjects() {
    // Collected first, because deleting nodes changes the selection that the loop walks through.
    std::vector<TdxTreeListNode*> nodes;
    for (int i = 0; i < TreeList_Library->SelectedCount(); ++i)
        if (TreeList_Library->SelectedNodes(i)->Level() == 0) nodes.push_back(TreeList_Library->SelectedNodes(i));
    for (TdxTreeListNode* node : nodes) {
        // The name is copied before the node goes, and the node goes before the project its data
        // points at.
        const AnsiString name = node->Strings(0);
        node->Delete();
        projects_->DeleteProject(name);
    }
    Notify();
}

// Discards every change the user made to the structure and groups the files in files_ afresh.
void TOutputLibraryFrame::ResetStructure() {
    GroupByName();
    RebuildTree();
}

void TOutputLibraryFrame::AddLibrariesToProject() {
    TdxTreeListNode* projectNode = TreeList_Library->FocusedNode();
    if (!projectNode || projectNode->Level() != 0) return;
    auto* project = static_cast<TProject*>(projectNode->Data());
    TStringList offered, chosen;
    // Only files the project can still take are offered, so the list may be empty.
    for (int i = 0; i < files_.Count(); ++i)
        if (auto* file = static_cast<TImporterFile*>(files_.Objects(i)); file && project->CanAddFile(file))
            offered.AddObject(files_.Strings(i), file);
    const AnsiString caption = "Choose OrCAD and PADS Files";
    const bool accepted = icons_ ? ExecuteSelectFilesDialog(caption, *icons_, offered, chosen)
                                 : ChooseFiles(caption, offered, chosen);
    if (!accepted) return;
    for (int i = 0; i < chosen.Count(); ++i) {
        auto* file = static_cast<TImporterFile*>(chosen.Objects(i));
        // Asked again for each file, since one added earlier in this loop may rule out a later
        // one. A refused file brings a warning and the loop goes on.
        if (file && project->CanAddFile(file)) {
            AddFileToProject(project, file);
            AddFileNode(projectNode, file);
        } else {
            ShowWarningMessage("Design File '" + chosen.Strings(i) + "' can not be added.", "Warning");
        }
    }
    projectNode->Expand(true);
    Notify();
}

void TOutputLibraryFrame::RemoveSelectedLibraries() {
    std::vector<TdxTreeListNode*> nodes;
    for (int i = 0; i < TreeList_Library->SelectedCount(); ++i)
        if (TreeList_Library->SelectedNodes(i)->Level() == 1) nodes.push_back(TreeList_Library->SelectedNodes(i));
    for (TdxTreeListNode* node : nodes) {
        // The project and the file name are both reached through the node, so this has to come
        // before its deletion. The file stays in files_ and can be offered again by
        // AddLibrariesToProject.
        static_cast<TProject*>(node->Parent()->Data())->RemoveFile(static_cast<TImporterFile*>(node->Data())->FileName);
        node->Delete();
    }
    Notify();
}
