/*
 * Floats one combo box over the layer cell of a string grid, so a single control edits whichever
 * row is current. Attach has to come first, because it stores the grid and column and hooks the
 * grid's click and scroll events. ShowOverRow then records the row and places the list, and a
 * later selection passes through Picked to OnPick with that recorded row. Keys travel from the
 * grid through HandleGridKey, and focus returns through KeyDown or DismissList.
 */
#include "LayerGridList.h"

#include <algorithm>

#include "StdCtrls.h"
#include "XPStringGrid.h"

TGridLayerList::TGridLayerList(TComponent* owner) : TXPComboBox(owner) {}

void TGridLayerList::Attach(TXPStringGrid* grid, int layerColumn, TLabel* caption) {
    grid_ = grid;
    column_ = layerColumn;
    SetParent(grid->Parent());
    SetStyle(xcsDropDownList);
    SetDropDownCount(16);
    SetBounds(grid->Left(), grid->Top(), 127, 20);
    SetVisible(false);
    OnSelect = [this](void*) { Picked(); };
    OnChange = [this](void*) { Picked(); };
    grid->OnCellClick = [this](void*, int col, int row) {
        if (col == column_)
            ShowOverRow(row);
        else
            HideList();
    };
    grid->OnTopLeftChanged = [this](void*) { HideList(); };
    if (caption) {
        caption->SetFocusControl(grid);
        caption->OnClick = [this](void*) { FocusGrid(); };
    }
}

void TGridLayerList::ShowOverRow(int row) {
    if (!grid_ || row < 0 || row >= grid_->RowCount()) return;
    editedRow_ = row;
    const int shown = row - grid_->TopRow();
    int left = grid_->Left() + 2;
    for (int c = 0; c < column_; ++c) left += grid_->ColWidth(c);
    // Each row above adds its height plus one pixel: with a row height of 18 and shown at 3, the
    // list sits 57 pixels below the grid's top.
    SetBounds(left, shown * grid_->DefaultRowHeight() + grid_->Top() + shown, grid_->ColWidth(column_) + 2, Height());
    // Selecting the item can fire OnSelect or OnChange, and Picked ignores both while placing_ is
    // set.
    placing_ = true;
    SetItemIndex(std::max(0, ItemOfRow ? ItemOfRow(row) : 0));
    placing_ = false;
    SetVisible(true);
    BringToFront();
}

void TGridLayerList::HideList() { SetVisible(false); }

bool TGridLayerList::DismissList() {
    if (!Visible()) return false;
    HideList();
    FocusGrid();
    return true;
}

bool TGridLayerList::HandleGridKey(WORD& key, TShiftState shift) {
    const bool open = key == VK_F4 || (key == VK_DOWN && shift.Contains(ssAlt));
    if (key != VK_SPACE && !open) return false;
    // The key is taken even if the list cannot be shown, so the grid never acts on it as well.
    key = 0;
    if (!Visible() && grid_) ShowOverRow(grid_->Row());
    if (!Visible() || !CanFocus()) return true;
    SetFocus();
    if (open) SetDroppedDown(true);
    return true;
}

void TGridLayerList::FocusGrid() {
    if (grid_ && grid_->CanFocus()) grid_->SetFocus();
}

void TGridLayerList::Picked() {
    const int index = ItemIndex();
    if (placing_ || index < 0 || editedRow_ < 0 || !Visible()) return;
    if (OnPick) OnPick(editedRow_, Items()->Get(index));
}

void TGridLayerList::WndProc(TMessage& m) {
    TXPComboBox::WndProc(m);
    // Without these flags the dialog would use Tab, Enter and Escape itself and KeyDown would not
    // see them.
    if (m.Msg == WM_GETDLGCODE) m.Result |= DLGC_WANTALLKEYS | DLGC_WANTTAB;
}

void TGridLayerList::KeyDown(WORD& key, TShiftState shift) {
    if ((key == VK_RETURN || key == VK_ESCAPE || key == VK_TAB) && !DroppedDown()) {
        key = 0;
        FocusGrid();
        return;
    }
    TXPComboBox::KeyDown(key, shift);
}
