/*
 * Shows a modal list of files with icons and returns the ones the user picks. RunChooseFilesDialog
 * sets the images, fills the list, and collects the selection only after OK; on cancel the chosen
 * list is left untouched. Long paths are shortened while drawing, and the hint gives the full
 * text.
 */
#include "YZANChooseFilesForm.h"

#include <memory>

#include "Forms.h"
#include "Graphics.h"
#include "RT_Runtime.h"
#include "YZANDocIcons.h"
#include "dxTL.h"

TChooseFilesFormPcb::TChooseFilesFormPcb(TComponent* owner) : TSelectFilesForm(owner), TreeList_Files(Grid_Files) {
    SetName("ChooseFilesFormPcb");
    TreeList_Files->SetName("TreeList_Files");
    TreeList_Files->SetShowHint(true);
    TreeList_Files->OnCustomDrawCell = [this](void*, TdxTreeListCustomDraw& draw) {
        if (draw.Column != Column_Files || !draw.Canvas) return;
        TCanvas* canvas = draw.Canvas;
        // Only the drawn text changes; the node keeps the full path, which the hint reads.
        draw.Text = ShortenPathToWidth(
            draw.Text, [canvas](const AnsiString& text) { return canvas->TextWidth(text); }, draw.Rect.Width() - 4);
    };
    TreeList_Files->OnMouseMove = [this](void*, TShiftState, int x, int y) {
        // Repeated move events at the same point are dropped, since each would cancel the hint and
        // start it again.
        if (x == LastHintPoint.X && y == LastHintPoint.Y) return;
        LastHintPoint = TPoint{x, y};
        Application->CancelHint();
        TdxTreeListNode* node = TreeList_Files->GetNodeAt(x, y);
        TreeList_Files->SetHint(node ? node->Strings(0) : AnsiString());
        if (node) Application->ActivateHint(TreeList_Files->ClientToScreen(LastHintPoint));
    };
}

void TChooseFilesFormPcb::Fill(const TStrings& files, bool multiSelect) {
    // A point outside the list, so the first move after filling is not taken for a repeat.
    LastHintPoint = TPoint{-1, -1};
    TdxTreeListOptions options = TreeList_Files->Options();
    options.Set(aoMultiSelect, multiSelect);
    TreeList_Files->SetOptions(options);
    TreeList_Files->ClearNodes();
    FillFileNodes(TreeList_Files, files,
                  [](const AnsiString& name) { return GetDocIconIndex(YZANDocKindOfFile(name)); });
    if (TdxTreeListNode* first = TreeList_Files->TopNode()) {
        TreeList_Files->SetFocusedNode(first);
        first->SetSelected(true);
    }
}

void TChooseFilesFormPcb::CollectChosen(TStrings& chosen) {
    // The focused row counts as chosen even if its highlight was removed.
    if (TdxTreeListNode* focused = TreeList_Files->FocusedNode()) focused->SetSelected(true);
    CollectSelectedNodes(TreeList_Files, chosen);
}

bool RunChooseFilesDialog(const AnsiString& caption, const TStrings& files, bool multiSelect, TStrings& chosen) {
    std::unique_ptr<TChooseFilesFormPcb> form(CreateForm<TChooseFilesFormPcb>(nullptr));
    form->SetCaption(caption);
    form->TreeList_Files->SetImages(YZANDocIconImages());
    form->Fill(files, multiSelect);
    if (form->ShowModal() != mrOk) return false;
    form->CollectChosen(chosen);
    return true;
}
