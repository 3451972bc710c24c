/*
 * Shows a grid of project folders in which the user decides per folder whether its linked
 * libraries are imported. The constructor sets up the explanatory text and the two columns, Fill
 * makes the rows from the importer files attached to a string list, and ReadBack carries the
 * checks into the options of those files. Between Fill and ReadBack the choices live only in the
 * grid.
 */
#include "Frame_InstalledLibrary.h"

#include "DocIconManager.h"
#include "ImportInterface_DxDesigner.h"
#include "SysUtils.h"
#include "WizardControls.h"
#include "dxTL.h"

using namespace wizardui;

TInstalledLibraryFrame::TInstalledLibraryFrame(TComponent* owner, TWinControl* parent, TDocIconManager* icons)
    : TPanel(owner), icons_(icons) {
    SetName("Frame_InstalledLibrary");
    SetParent(parent);
    SetAlign(alClient);
    SetBevelOuter(bvNone);
    SetShowCaption(false);
    SetParentColor(true);
    // The text takes a strip of 40 at the top; the grid, aligned alClient, gets the remaining
    // space.
    TPanel* top = Sheet(owner, this, "Panel_InstalledLibraryText", alTop);
    top->SetHeight(40);
    Label(owner, top, "Label_InstalledLibrary",
          "Customize for each of the project folders whether linked libraries should be added to the list of "
          "libraries for import.",
          16, 4, 600, 32)
        ->SetWordWrap(true);
    Grid_Design = Tree(owner, this, "Grid_InstalledLibrary", {"DxDesigner Project Folders", "Import"}, false,
                       icons ? icons->Images() : nullptr);
    Grid_Design->SetAlign(alClient);
    // The grid has to be editable for the checks to change. The path column is locked again
    // because ReadBack finds the folder by that text.
    Grid_Design->SetReadOnly(false);
    Column_Folder = Grid_Design->Columns(0);
    Column_Folder->SetReadOnly(true);
    Column_Import = Grid_Design->Columns(1);
    Column_Import->SetCheckValues("True", "False");
    // The check takes little room; long paths are shortened in their middle.
    Column_Folder->SetWidth(540);
    Column_Import->SetWidth(60);
    ShortenPathColumn(Grid_Design, Column_Folder);
}

void TInstalledLibraryFrame::Fill(const TStrings& folders) {
    Grid_Design->BeginUpdate();
    Grid_Design->ClearNodes();
    for (int i = 0; i < folders.Count(); ++i) {
        // The objects of the list must be TDxDesignerFile or null. Library folders and null
        // entries get no row, so row numbers can differ from list positions.
        auto* file = static_cast<TDxDesignerFile*>(folders.Objects(i));
        if (!file || file->Kind != dxProjectFolder) continue;
        TdxTreeListNode* node = Grid_Design->Add();
        node->SetValues(Column_Folder, file->FileName);
        node->SetValues(Column_Import, file->Option.ImportInstalledLibrary ? "True" : "False");
        node->SetData(file);
        const int image = icons_ ? icons_->GetImageIndex(file->FileName) : -1;
        node->SetImageIndex(image);
        node->SetSelectedIndex(image);
    }
    Grid_Design->EndUpdate();
}

void TInstalledLibraryFrame::ReadBack(const TStrings& folders) const {
    for (int r = 0; r < Grid_Design->Count(); ++r) {
        TdxTreeListNode* node = Grid_Design->Items(r);
        // Searches by path, as rows and list positions need not agree. The loop goes on after a
        // hit, so entries whose paths differ only in letter case get the same check.
        for (int i = 0; i < folders.Count(); ++i) {
            auto* file = static_cast<TDxDesignerFile*>(folders.Objects(i));
            if (file && file->Kind == dxProjectFolder && SameText(file->FileName, node->Values(Column_Folder)))
                file->Option.ImportInstalledLibrary = node->Values(Column_Import) == "True";
        }
    }
}
