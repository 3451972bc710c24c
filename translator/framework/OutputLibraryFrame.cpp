#include "OutputLibraryFrame.h"

#include "DocIconManager.h"
#include "ImporterFile.h"
#include "ProjectManager.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_Runtime.h"
#include "SysUtils.h"
#include "WizardControls.h"
#include "XPExtEdits.h"
#include "dxTL.h"

namespace {

void SetIcon(TdxTreeListNode* node, TDocIconManager* icons, const AnsiString& name) {
    const int index = icons ? icons->GetImageIndex(name) : -1;
    node->SetImageIndex(index);
    node->SetSelectedIndex(index);
}

}  // namespace

TOutputLibraryFrame::TOutputLibraryFrame(TComponent* owner, TWinControl* parent) : TPanel(owner) {
    SetName("Frame_OutputLibrary");
    SetParent(parent);
    SetAlign(alClient);
    SetBevelOuter(bvNone);
    SetShowCaption(false);
    SetParentColor(true);
    TPanel* top = wizardui::Sheet(owner, this, "Panel_LibraryTop", alTop);
    top->SetHeight(64);
    Label_Description = wizardui::Label(owner, top, "Label_LibraryDescription", "", 16, 8, 600);
    wizardui::Label(owner, top, "Label_LibraryDir", "Output Directory :", 16, 38, 160);
    DirEdit_LibraryDir = wizardui::FolderEdit(owner, top, "DirEdit_LibraryDir", 34);
    DirEdit_LibraryDir->OnChange = [this](void*) {
        if (wizard_) wizard_->FrameChanged();
    };
    TreeList_Library = wizardui::Tree(owner, this, "TreeList_Library", {"PCB and Schematic Libraries"}, false, nullptr);
    TreeList_Library->SetAlign(alClient);
}

TOutputLibraryFrame::~TOutputLibraryFrame() = default;

AnsiString TOutputLibraryFrame::LibraryProjectName() {
    WideString extension;
    if (ComPtr<IClient> client = GetClient()) OleCheck(client->GetDefaultExtension(AnsiToWide("PCBPROJECT"), extension));
    return "Libraries." + WideToAnsiString(extension);
}

void TOutputLibraryFrame::Setup(TDocIconManager* icons, const TStrings& files) {
    files_.Clear();
    for (int i = 0; i < files.Count(); ++i) files_.AddObject(files.Strings(i), files.Objects(i));
    Label_Description->SetCaption("The imported structure is displayed below.");
    if (icons) TreeList_Library->SetImages(icons->Images());
    TreeList_Library->BeginUpdate();
    TreeList_Library->ClearNodes();
    const AnsiString name = LibraryProjectName();
    TdxTreeListNode* root = TreeList_Library->Add();
    root->SetStrings(0, name);
    SetIcon(root, icons, name);
    for (int i = 0; i < files_.Count(); ++i) {
        auto* file = static_cast<TImporterFile*>(files_.Objects(i));
        TdxTreeListNode* node = root->AddChild();
        node->SetStrings(0, files_.Strings(i));
        node->SetData(file);
        SetIcon(node, icons, files_.Strings(i));
        for (int m = 0; file && m < file->GetMessageCount(); ++m) {
            TdxTreeListNode* document = node->AddChild();
            document->SetStrings(0, file->GetMessage(m));
            SetIcon(document, icons, file->GetMessage(m));
        }
    }
    TreeList_Library->FullExpand();
    TreeList_Library->EndUpdate();
}

bool TOutputLibraryFrame::HasOutputDirectory() const {
    const AnsiString folder = DirEdit_LibraryDir->Text();
    return !folder.empty() && DirectoryExists(folder);
}

void TOutputLibraryFrame::DistributeLibraries(AnsiString& outputFolder, TProjectManager& manager) const {
    outputFolder = DirEdit_LibraryDir->Text();
    const AnsiString name = LibraryProjectName();
    if (!manager.IsProjectNameFree(name)) return;
    TProject* project = manager.AddProject(name);
    for (int i = 0; project && i < files_.Count(); ++i)
        if (auto* file = static_cast<TImporterFile*>(files_.Objects(i))) AddFileToProject(project, file);
}
