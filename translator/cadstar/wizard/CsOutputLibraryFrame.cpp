/*
 * Groups the import files into output projects and lets the user rearrange them by dragging.
 * SetFiles builds the default projects, proposes an output folder and draws the tree, whose rows
 * hold raw pointers to the projects and files. A drop changes the project and its rows together,
 * so the tree is not rebuilt for it. DistributeLibraries later copies the result into the
 * importer's own project manager. Because of the raw pointers, the tree must be cleared before the
 * projects or files go.
 */
#include "CsOutputLibraryFrame.h"

#include <set>

#include "CsImporterFile.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "SysUtils.h"
#include "WizardControls.h"
#include "XPEdits2.h"
#include "XPExtEdits.h"
#include "dxTL.h"

// An empty answer counts as no answer: the fallback serves both a missing client and a client that
// returns no extension.
AnsiString CsHostExtension(const char* kind, const char* fallback) {
    WideString extension;
    if (ComPtr<IClient> client = GetClient()) client->GetDefaultExtension(AnsiToWide(kind), extension);
    return extension.empty() ? AnsiString(fallback) : WideToAnsiString(extension);
}

TCsOutputLibraryFrame::TCsOutputLibraryFrame(TComponent* owner)
    : TFrame(owner), Projects(std::make_unique<TProjectManager>(CsHostExtension("INTEGRATEDLIBRARY", "LibPkg"))) {
    SetName("Frame_OutputLibrary");
    SetBounds(0, 0, 640, 320);

    Panel_IntLibTop = wizardui::Sheet(this, this, "Panel_IntLibTop", alTop);
    Panel_IntLibTop->SetHeight(56);
    Label_IntLibDesc = wizardui::Label(this, Panel_IntLibTop, "Label_IntLibDesc", "", 16, 4, 600);
    Label_IntLibDir = wizardui::Label(this, Panel_IntLibTop, "Label_IntLibDir", "Output Directory :", 16, 32, 160);
    DirEdit_IntLib = wizardui::FolderEdit(this, Panel_IntLibTop, "DirEdit_IntLib", 28);
    DirEdit_IntLib->OnChange = [this](void*) {
        if (OnChanged) OnChanged();
    };

    Panel_IntLibCommands = wizardui::Sheet(this, this, "Panel_IntLibCommands", alBottom);
    Panel_IntLibCommands->SetHeight(33);
    Panel_IntLibCommands->SetVisible(false);

    Panel_IntLibBorder = wizardui::Sheet(this, this, "Panel_IntLibBorder", alClient);
    Panel_IntLibBorder->SetBorderWidth(1);
    Grid_IntLib = wizardui::Tree(this, Panel_IntLibBorder, "Grid_IntLib", {"Output Structure"}, true, nullptr);
    Grid_IntLib->SetAlign(alClient);
    Grid_IntLib->SetDragMode(dmAutomatic);
    Grid_IntLib->OnMouseMove = [this](void*, TShiftState, int x, int y) {
        wizardui::TreeListHintAtPoint(Grid_IntLib, x, y, hintPoint_);
    };
    Grid_IntLib->OnDragOver = [this](void* sender, void* source, int x, int y, TDragState, bool& accept) {
        // The drag events carry no shift state here, so Ctrl is read from the keyboard, once while
        // hovering and again on the drop.
        const bool copy = KeyboardStateToShiftState().Contains(ssCtrl);
        // Comparing sender with source limits drops to drags that began in this same grid.
        accept = sender == source && CanDrop(Grid_IntLib->FocusedNode(), Grid_IntLib->GetNodeAt(x, y), copy);
    };
    Grid_IntLib->OnDragDrop = [this](void*, void*, int x, int y) {
        const bool copy = KeyboardStateToShiftState().Contains(ssCtrl);
        Drop(Grid_IntLib->FocusedNode(), Grid_IntLib->GetNodeAt(x, y), copy);
    };
}

// The rows point at projects owned by a member, so they are cleared here, before the members are
// destroyed.
TCsOutputLibraryFrame::~TCsOutputLibraryFrame() { Grid_IntLib->ClearNodes(); }

void TCsOutputLibraryFrame::SetFiles(const TStrings& libraries, const TStrings& designs) {
    hintPoint_ = TPoint{-1, -1};
    Libraries.Assign(libraries);
    Designs.Assign(designs);
    // Rows first, then projects: the rows hold project pointers that Clear would leave dangling.
    Grid_IntLib->ClearNodes();
    Projects->Clear();
    Label_IntLibDesc->SetCaption("The imported structure is displayed below.");
    const AnsiString extension = CsHostExtension("PCBPROJECT", "PrjPcb");
    if (Libraries.Count() > 0) {
        TProject* project = Projects->AddProject("Libraries." + extension);
        for (int i = 0; i < Libraries.Count(); ++i)
            AddFileToProject(project, static_cast<TImporterFile*>(Libraries.Objects(i)));
    }
    for (int i = 0; i < Designs.Count(); ++i) {
        // The project is named after the design file: "C:\in\board.cpa" gives "board.PrjPcb" with
        // the fallback extension. "board.csa" gives the same name, so layout and schematic of one
        // design meet in one project.
        const AnsiString name = ChangeFileExt(ExtractFileName(Designs.Strings(i)), "." + extension);
        const int at = Projects->IndexOfProject(name);
        TProject* project = at >= 0 ? Projects->GetProject(at) : Projects->AddProject(name);
        if (project) AddFileToProject(project, static_cast<TImporterFile*>(Designs.Objects(i)));
    }
    SuggestOutputDirectory();
    RebuildTree();
}

void TCsOutputLibraryFrame::SuggestOutputDirectory() {
    // The folder set compares without regard to case, so "C:\Jobs\" and "c:\jobs\" count as one
    // folder.
    std::set<AnsiString, std::function<bool(const AnsiString&, const AnsiString&)>> folders(
        [](const AnsiString& a, const AnsiString& b) { return AnsiCompareText(a, b) < 0; });
    for (const TStringList* list : {&Libraries, &Designs})
        for (int i = 0; i < list->Count(); ++i) folders.insert(ExtractFilePath(list->Strings(i)));
    // A folder is proposed only when all files share it. With two or more folders, or no files,
    // the text is cleared and the user has to choose.
    DirEdit_IntLib->SetText(folders.size() == 1 ? *folders.begin() : AnsiString());
}

bool TCsOutputLibraryFrame::IsOutputDirectoryValid() const {
    const AnsiString dir = DirEdit_IntLib->Text();
    return !dir.empty() && DirectoryExists(dir);
}

// Fills a separate manager, so the import works on its own projects while this frame keeps its
// arrangement. The files themselves are shared, not copied. A project the manager does not take is
// skipped with its files.
void TCsOutputLibraryFrame::DistributeLibraries(AnsiString& outputDir, TProjectManager& manager) const {
    outputDir = DirEdit_IntLib->Text();
    for (int p = 0; p < Projects->GetProjectCount(); ++p) {
        TProject* from = Projects->GetProject(p);
        TProject* to = manager.AddProject(from->Name);
        if (!to) continue;
        for (int f = 0; f < from->GetFileCount(); ++f) AddFileToProject(to, from->GetFile(f));
    }
}

void TCsOutputLibraryFrame::AddFileRow(TdxTreeListNode* projectRow, TCsFile* file) {
    TdxTreeListNode* row = projectRow->AddChild();
    row->SetStrings(0, file->FileName);
    row->SetData(file);
    // Each message of the file becomes a child row that also carries the file pointer. These rows
    // are at level 2, which the drag code uses to refuse them.
    for (int i = 0; i < file->GetMessageCount(); ++i) {
        TdxTreeListNode* output = row->AddChild();
        output->SetStrings(0, file->GetMessage(i));
        output->SetData(file);
    }
}

void TCsOutputLibraryFrame::RebuildTree() {
    Grid_IntLib->BeginUpdate();
    Grid_IntLib->ClearNodes();
    for (int p = 0; p < Projects->GetProjectCount(); ++p) {
        TProject* project = Projects->GetProject(p);
        TdxTreeListNode* row = Grid_IntLib->Add();
        row->SetStrings(0, project->Name);
        row->SetData(project);
        for (int f = 0; f < project->GetFileCount(); ++f) AddFileRow(row, static_cast<TCsFile*>(project->GetFile(f)));
    }
    Grid_IntLib->FullExpand();
    Grid_IntLib->EndUpdate();
}

TProject* TCsOutputLibraryFrame::ProjectOfRow(TdxTreeListNode* node) const {
    // Only project rows (level 0) and file rows (level 1) lead to a project; a file row finds it
    // through its parent.
    if (!node || node->Level() > 1) return nullptr;
    return static_cast<TProject*>((node->Level() == 0 ? node : node->Parent())->Data());
}

bool TCsOutputLibraryFrame::CanDrop(TdxTreeListNode* dragged, TdxTreeListNode* target, bool copy) const {
    // A file row alone can be dragged. Dropping it on itself is refused here, so Drop can later
    // delete the dragged row without losing its target.
    if (!dragged || dragged->Level() != 1 || !target || target == dragged) return false;
    auto* file = static_cast<TCsFile*>(dragged->Data());
    TProject* to = ProjectOfRow(target);
    if (!file || !to) return false;
    // Within its own project a file row is only reordered; a copy needs a
    // project that does not hold the file yet.
    return to->CanAddFile(file) || (!copy && to == ProjectOfRow(dragged));
}

void TCsOutputLibraryFrame::Drop(TdxTreeListNode* dragged, TdxTreeListNode* target, bool copy) {
    // Checked again because Ctrl may have changed since the last hover.
    if (!CanDrop(dragged, target, copy)) return;
    auto* file = static_cast<TCsFile*>(dragged->Data());
    TProject* from = ProjectOfRow(dragged);
    TProject* to = ProjectOfRow(target);
    TdxTreeListNode* projectRow = target->Level() == 0 ? target : target->Parent();
    if (to == from) {
        // Only the rows move: the project keeps its files by path.
        TdxTreeListNode* onto = target->Level() == 0 ? (projectRow->Count() ? projectRow->Items(0) : nullptr) : target;
        // The row takes the place of the one it is dropped on. Dragging row 0 onto row 2 inserts
        // after it, as the rows between move up; dragging row 2 onto row 0 inserts before it. A
        // drop on the project row uses its first file row as the target.
        if (onto && onto != dragged)
            dragged->MoveTo(onto, dragged->Index() < onto->Index() ? natlInsertAfter : natlInsert);
        return;
    }
    AddFileToProject(to, file);
    AddFileRow(projectRow, file);
    // AddFileRow appends, so the new row is the last child; it is then moved before the target
    // when that is a file row.
    TdxTreeListNode* added = projectRow->Items(projectRow->Count() - 1);
    if (target->Level() == 1) added->MoveTo(target, natlInsert);
    projectRow->Expand(true);
    if (!copy) {
        // A move takes the file out of the old project only after it has joined the new one. The
        // old row goes last, since its pointers were read above.
        from->RemoveFile(file->FileName);
        dragged->Delete();
    }
    Grid_IntLib->SetFocusedNode(added);
}
