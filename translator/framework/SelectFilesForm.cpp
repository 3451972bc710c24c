/*
 * Lets the user pick entries from a list of files in a modal, resizable-layout grid. FillFileNodes
 * turns each entry into a row that carries the entry's object, and CollectSelectedNodes turns the
 * selected rows back into entries. The two dialog functions wrap these steps around ShowModal: one
 * adds icons, the other falls back to the focused row when nothing is selected.
 */
#include "SelectFilesForm.h"

#include <memory>

#include "DocIconManager.h"
#include "ExtCtrls.h"
#include "StdCtrls.h"
#include "XPPanels.h"
#include "dxTL.h"

namespace {

TButton* CommandButton(TComponent* owner, TWinControl* parent, const char* name, const char* caption, int left) {
    auto* button = new TButton(owner);
    button->SetName(name);
    button->SetParent(parent);
    button->SetBounds(left, 8, 75, 25);
    // Anchored to the right but not to the left, so the buttons keep their distance from the right
    // edge when the panel's width changes. Cancel ends at 253 + 75 = 328, which is 10 short of the
    // client width of 338.
    button->SetAnchors(TAnchors{akTop, akRight});
    button->SetCaption(caption);
    return button;
}

}  // namespace

TSelectFilesForm::TSelectFilesForm(TComponent* owner) : TServerDialog(owner) {
    SetName("SelectFilesForm");
    SetCaption("Choose Files");
    SetClientWidth(338);
    SetClientHeight(328);

    Panel_Commands = new TXPExtPanel(this);
    TXPExtPanel* commands = Panel_Commands;
    commands->SetName("Panel_Commands");
    commands->SetParent(this);
    commands->SetAlign(alBottom);
    commands->SetHeight(41);
    commands->SetKind(epkGradient);
    Button_Ok = CommandButton(this, commands, "Button_Ok", "&Ok", 172);
    Button_Ok->SetDefault(true);
    // Both buttons close the form through their modal result with no check, so OK is accepted even
    // with no row selected.
    Button_Ok->SetModalResult(mrOk);
    Button_Cancel = CommandButton(this, commands, "Button_Cancel", "&Cancel", 253);
    Button_Cancel->SetCancel(true);
    Button_Cancel->SetModalResult(mrCancel);

    Panel_Main = new TPanel(this);
    Panel_Main->SetName("Panel_Main");
    Panel_Main->SetParent(this);
    Panel_Main->SetAlign(alClient);
    Panel_Main->SetBevelOuter(bvNone);
    Panel_Main->SetShowCaption(false);
    Panel_Main->SetBorderWidth(10);
    Panel_Main->SetColor(clWindow);
    Panel_FilesBorder = new TPanel(this);
    Panel_FilesBorder->SetName("Panel_FilesBorder");
    Panel_FilesBorder->SetParent(Panel_Main);
    Panel_FilesBorder->SetAlign(alClient);
    Panel_FilesBorder->SetBevelOuter(bvNone);
    Panel_FilesBorder->SetShowCaption(false);
    Panel_FilesBorder->SetBorderWidth(1);

    Grid_Files = new TdxTreeList(this);
    Grid_Files->SetName("Grid_Files");
    Grid_Files->SetParent(Panel_FilesBorder);
    Grid_Files->SetAlign(alClient);
    // Sorting can put the rows in another order than the input list, so a row must be identified
    // by its own text and data, not by its index.
    Grid_Files->SetOptions(TdxTreeListOptions{aoColumnSizing, aoColumnMoving, aoMultiSelect, aoRowSelect, aoAutoWidth,
                                              aoAutoSort, aoShowHeader, aoCaseInsensitive});
    Grid_Files->SetReadOnly(true);
    Column_Files = Grid_Files->CreateColumn();
    Column_Files->SetName("Column_Files");
    Column_Files->SetCaption("File Paths");
    Column_Files->SetReadOnly(true);
}

void FillFileNodes(TdxTreeList* tree, const TStrings& files, const std::function<int(const AnsiString&)>& imageOf) {
    tree->BeginUpdate();
    for (int i = 0; i < files.Count(); ++i) {
        TdxTreeListNode* node = tree->Add();
        node->SetStrings(0, files.Strings(i));
        // An empty imageOf is allowed and gives -1, the usual index for no image.
        const int image = imageOf ? imageOf(files.Strings(i)) : -1;
        node->SetImageIndex(image);
        // The same index is used for both states, so the icon does not change when the row is
        // selected.
        node->SetSelectedIndex(image);
        // Only the object pointer is stored in the row, and CollectSelectedNodes later hands the
        // same pointer on.
        node->SetData(files.Objects(i));
    }
    tree->EndUpdate();
}

void CollectSelectedNodes(const TdxTreeList* tree, TStrings& selected) {
    for (int i = 0; i < tree->SelectedCount(); ++i) {
        TdxTreeListNode* node = tree->SelectedNodes(i);
        // Appends without clearing, so entries the caller already had in the list stay in front.
        selected.AddObject(node->Strings(0), node->Data());
    }
}

bool ExecuteSelectFilesDialog(const AnsiString& caption, TDocIconManager& iconManager, const TStrings& files,
                              TStrings& selected) {
    std::unique_ptr<TSelectFilesForm> form(CreateForm<TSelectFilesForm>(nullptr));
    form->SetCaption(caption);
    // The indexes GetImageIndex returns refer to this image list, so the grid has to use the same
    // manager's images.
    form->Grid_Files->SetImages(iconManager.Images());
    FillFileNodes(form->Grid_Files, files, [&](const AnsiString& name) { return iconManager.GetImageIndex(name); });
    if (form->ShowModal() != mrOk) return false;
    CollectSelectedNodes(form->Grid_Files, selected);
    return true;
}

bool ChooseFiles(const AnsiString& caption, const TStrings& files, TStrings& chosen) {
    std::unique_ptr<TSelectFilesForm> form(CreateForm<TSelectFilesForm>(nullptr));
    form->SetCaption(caption);
    FillFileNodes(form->Grid_Files, files, nullptr);
    if (form->ShowModal() != mrOk) return false;
    // OK with nothing selected means the focused row: with three rows, none selected and the
    // second focused, chosen gains the second. If no row has the focus either, as in an empty
    // list, chosen gains nothing and the answer is still true.
    if (form->Grid_Files->SelectedCount() == 0)
        if (TdxTreeListNode* focused = form->Grid_Files->FocusedNode()) focused->SetSelected(true);
    CollectSelectedNodes(form->Grid_Files, chosen);
    return true;
}
